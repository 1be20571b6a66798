// What is wrong with the page that the command line names.
#include "app/shell/start_location.h"

#include <cctype>
#include <charconv>
#include <filesystem>

#include "app/shell/terminal_list.h"
#include "common/mbtext.h"
#include "platform/sys/codepage.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"

namespace sk3 {

namespace {

// The scheme of an address ("gopher" of "gopher://a"); "" for none. A single
// letter before the colon is a drive, not a scheme.
std::string_view SchemeOf(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '+' || text[i] == '-' ||
                               text[i] == '.'))
        ++i;
    if (i < 2 || i >= text.size() || text[i] != ':' || !std::isalpha(static_cast<unsigned char>(text[0])))
        return {};
    return text.substr(0, i);
}

// The system path of a file: address, its escapes decoded.
std::string FileURLPath(std::string_view url)
{
    std::string_view rest = url.substr(5);
    while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\'))
        rest.remove_prefix(1);
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        unsigned byte = 0;
        const char* digits = rest.data() + i + 1;
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(digits[0])) &&
            std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2) {
            path += static_cast<char>(byte);
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // "C|/a" is the kernels' form of "C:/a"; a path without a drive is from the root.
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && (path[1] == '|' || path[1] == ':'))
        path[1] = ':';
    else
        path.insert(path.begin(), '/');
    return path;
}

}  // namespace

std::string StartLocationProblem(std::string_view given, std::string_view location, bool accepted,
                                 std::string_view schemes)
{
    const std::string shown = plat::AnsiToUtf8Lossy(given);
    if (accepted) {
        if (!mbtext::StartsWithNoCase(location, "file:"))
            return {};
        const std::string path = FileURLPath(location);
        const auto native = plat::NativePath(path);
        std::error_code ec;
        if (native && std::filesystem::is_regular_file(*native, ec))
            return {};
        if (native && std::filesystem::is_directory(*native, ec))
            return "\"" + shown + "\" is a folder, not a page";
        return "no such file: " + (native ? *native : shown);
    }
    // A shortcut file that is there: what it leads to is the problem.
    if (IsShortcutName(location) && plat::FileLength(location) >= 0) {
        const std::string url = ReadShortcutURL(location);
        if (url.empty())
            return "the shortcut \"" + shown + "\" holds no address (URL= in its [InternetShortcut] section)";
        return "the shortcut \"" + shown + "\" leads to \"" + plat::AnsiToUtf8Lossy(url) +
               "\", which the handset's browser does not open; it opens " + std::string(schemes);
    }
    const std::string_view scheme = SchemeOf(given);
    if (!scheme.empty())
        return "the handset's browser does not open " + std::string(scheme) + ": addresses (\"" + shown +
               "\"); it opens " + std::string(schemes);
    return "\"" + shown + "\" is neither an address (http://..., file://...) nor a file that exists";
}

std::string AbsoluteFilePath(std::string_view given)
{
    if (given.empty() || !SchemeOf(given).empty())
        return {};
    const auto native = plat::AnsiToUtf8(given);
    std::error_code ec;
    if (!native || !std::filesystem::is_regular_file(*native, ec))
        return {};
    const std::filesystem::path absolute = std::filesystem::absolute(*native, ec);
    if (ec)
        return {};
    return plat::Utf8ToAnsi(absolute.lexically_normal().string()).value_or("");
}

}  // namespace sk3
