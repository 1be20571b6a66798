// kernelhost's reading of a page's communication log: whether the page's load failed.
#pragma once

#include <string_view>

namespace kernelhost {

// A page's log as the kernel writes it (its code page): when it says that
// the page's contents could not be loaded whole (a load that failed, or one
// the tank could hold only in part), says so on stderr and answers true.
// Every such log is told, one line each, whichever way the log came: the
// tests read the line of each failed load.
bool NoteLoadLog(std::string_view text);

}  // namespace kernelhost
