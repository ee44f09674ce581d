// orvo: the host program of the panorama viewer control.
#include <cstring>
#include <iostream>
#include <string>

#include "container.h"

namespace {

constexpr const char* kVersion = "1.06";

void Usage(std::ostream& s) {
    s << "usage: orvo script FILE    play a test script (FILE - reads standard input)\n"
         "       orvo --help         this text\n"
         "       orvo --version      the version\n"
         "\n"
         "ORVO_REGISTRY names the registry file (default: the user's data folder).\n"
         "See apps/orvo/README.md for the script commands.\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        Usage(std::cerr);
        return orvo::kExitFatal;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        Usage(std::cout);
        return orvo::kExitOk;
    }
    if (command == "--version") {
        std::cout << "orvo " << kVersion << "\n";
        return orvo::kExitOk;
    }
    if (command == "script") {
        if (argc != 3) {
            std::cerr << "orvo: usage: orvo script FILE\n";
            return orvo::kExitFatal;
        }
        return orvo::RunScript(argv[2], std::cout, std::cerr);
    }
    std::cerr << "orvo: unknown command '" << command << "'\n";
    Usage(std::cerr);
    return orvo::kExitFatal;
}
