// The program's log: where the debug output of the program, the control and the browser goes.
//
// The debug channel of the platform layer (which the kernels' print and
// assertion procedures write to) goes to one log file per user, written
// anew at each start, and to the terminal only when asked for ("--verbose").
// Nothing the user did not ask for reaches the terminal otherwise.
#pragma once

#include <string>

namespace sk3 {

// $XDG_STATE_HOME/nexasim/nexasim.log, or ~/.local/state/nexasim/nexasim.log.
[[nodiscard]] std::string DebugLogPath();

// Sends the debug channel to the log file (created with its folder; left out
// when it cannot be written) and, when `terminal` is set, to standard error too.
void StartDebugLog(bool terminal);

}  // namespace sk3
