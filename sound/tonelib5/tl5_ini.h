// Ini files as the sound modules read them: "[SECTION]" headers and
// "KEY=value" lines, names compared without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace tl5 {

// The value of `key` in `section`, cut to `maxChars` characters, or
// `fallback` when the file, the section or the key is missing.
std::string IniString(std::string_view path, std::string_view section, std::string_view key,
                      std::string_view fallback, size_t maxChars);

}  // namespace tl5
