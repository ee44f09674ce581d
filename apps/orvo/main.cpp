// orvo: the host program of the panorama viewer control.
#include <iostream>

#include "command_line.h"

int main(int argc, char** argv) { return orvo::RunCommandLine(argc, argv, std::cout, std::cerr); }
