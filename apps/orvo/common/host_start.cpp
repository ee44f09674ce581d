#include "common/host_start.h"

#include <cstdio>
#include <ostream>

#include "common/registration.h"

namespace orvo {

std::string LibraryBesideProgram() { return ExecutableFolder() + "/" + kControlLibraryFile; }

void KeepControlLibraryRegistered() { EnsureRegistered(LibraryBesideProgram()); }

bool KeepControlLibraryRegistered(std::ostream& err) {
    try {
        KeepControlLibraryRegistered();
        return true;
    } catch (const com::Error& e) {
        err << "orvo: " << e.description() << "\n";
        return false;
    }
}

std::string DescribeFailure(const com::Error& e) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(e.hr()));
    return std::string(code) + " " + e.description();
}

}  // namespace orvo
