#pragma once
// What every orvo host does before it creates a control, and how it words a failure: the
// control library beside the program is kept registered, and a failed call is worded for
// the user (only `orvo script`, a developer's tool, prints statuses).
#include <iosfwd>
#include <string>

#include "com/core/error.h"

namespace orvo {

// The control library beside the running program.
std::string LibraryBesideProgram();

// Keeps that library registered (EnsureRegistered). Throws com::Error when the registry
// cannot be read or the library cannot register itself.
void KeepControlLibraryRegistered();
// The same for a host that stops there: false, with "orvo: REASON" on `err`.
bool KeepControlLibraryRegistered(std::ostream& err);

// A failed call as a user reads it: what went wrong in words, without its status code or
// the name of the member that raised it ("Could not read the registry file ...").
std::string DescribeFailure(const com::Error& e);

}  // namespace orvo
