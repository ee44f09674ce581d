#pragma once
// `orvo script FILE`: reads and checks the script, keeps the control library registered,
// plays the script as the host program and tears everything down.
#include <iosfwd>
#include <string>

#include "common/exit_status.h"

namespace orvo {

// Runs the script in `file` ("-" reads standard input). What happens goes to `out`,
// messages about bad lines and fatal errors to `err`.
int RunScript(const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace orvo
