// Debug output: the debugger channel of the system.
#pragma once

#include <functional>
#include <string_view>

namespace plat {

// Sends a text to the debug channel as it is (no line feed is added). Texts
// are ANSI (CP932) bytes. Safe from any thread; texts never interleave.
void DebugOutput(std::string_view text);

// printf-style form of DebugOutput. A text of any length is written whole.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the channel goes. The default writes to stderr, converted to UTF-8.
// Setting a sink returns the previous one (empty for the default); an empty
// sink restores the default. The sink is called with no lock of the caller
// held but one at a time.
using DebugSink = std::function<void(std::string_view text)>;
DebugSink SetDebugSink(DebugSink sink);

}  // namespace plat
