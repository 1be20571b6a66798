// Opening a file with the desktop's own program for it (the shell's "open").
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plat {

// Hands the file (a system path) to the desktop's opener and returns at once;
// false when the file does not exist or the desktop has no opener.
bool ShellOpenFile(std::string_view path);

// Tests answer the opening themselves: while set, the hook gets the native
// path instead of the desktop (nullptr restores it).
using ShellOpenHook = std::function<bool(const std::string& nativePath)>;
void ShellOpenSetHook(ShellOpenHook hook);

}  // namespace plat
