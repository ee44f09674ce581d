#pragma once
// The command line of orvo: one subcommand for each thing the host program does, each with
// its own --help. Bad arguments get one message naming what is wrong.
#include <iosfwd>

namespace orvo {

// Parses `argv` and runs the command. Returns the exit status: that of the command, 1 for a
// missing or unknown command and for a bad `script` line, 2 for bad arguments of the others.
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace orvo
