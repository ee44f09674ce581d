// orvo: the host program of the panorama viewer control.
#include <cstring>
#include <iostream>
#include <string>

#include <vector>

#include "container.h"
#include "snapshot.h"

namespace {

constexpr const char* kVersion = "1.06";

void Usage(std::ostream& s) {
    s << "usage: orvo script FILE    play a test script (FILE - reads standard input)\n"
         "       orvo snapshot PICTURE -o OUT.png [--size WxH] [--angle DEGREES] [--height H]\n"
         "                           one view of a panorama picture, headless, as a PNG file\n"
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
    if (command == "snapshot") {
        std::string error;
        const auto options =
            orvo::ParseSnapshotArguments(std::vector<std::string>(argv + 2, argv + argc), error);
        if (!options) {
            std::cerr << "orvo: snapshot: " << error << "\n";
            Usage(std::cerr);
            return orvo::kExitScriptError;
        }
        return orvo::RunSnapshot(*options, std::cerr);
    }
    std::cerr << "orvo: unknown command '" << command << "'\n";
    Usage(std::cerr);
    return orvo::kExitFatal;
}
