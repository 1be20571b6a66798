// The ini reader of the sound modules.
#include "sound/tonelib5/tl5_ini.h"

#include <algorithm>
#include <cctype>

#include "platform/sys/files.h"

namespace tl5 {

namespace {

// Finds one key by reading the whole ini file and scanning its lines up to the first match.
// Section headers set the current section, and names and values are trimmed before use. Nothing is
// cached, so each lookup reads the file again.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The casts matter: toupper is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string IniString(std::string_view path, std::string_view section, std::string_view key,
                      std::string_view fallback, size_t maxChars)
{
    const auto text = plat::ReadWholeFile(path);
    std::string_view value = fallback;
    if (text) {
        // Keys above the first header belong to the section with an empty name.
        std::string_view rest = *text, current;
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            std::string_view line = Trim(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
                current = Trim(line.substr(1, line.size() - 2));
                continue;
            }
            // Only the first equals sign splits, so "A=b=c" yields "b=c".
            const size_t equals = line.find('=');
            if (equals != std::string_view::npos && SameName(current, section) &&
                SameName(Trim(line.substr(0, equals)), key)) {
                value = Trim(line.substr(equals + 1));
                break;
            }
        }
    }
    // Copied here because the view may point into the local file text. The cut applies to the
    // fallback too.
    return std::string(value.substr(0, maxChars));
}

}  // namespace tl5
