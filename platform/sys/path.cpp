// The system's path texts mapped to this machine's file system, and the special folders.
#include "platform/sys/path.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/sys/codepage.h"

namespace plat {

namespace {

constexpr std::string_view kSystemFolder = "C:\\Windows\\System32";
// Below drive C:, in native form with '/' separators, compared without case
// as the system compares its folder names.
constexpr std::string_view kHostsFolderFromRoot = "windows/system32/drivers/etc";
constexpr std::string_view kHostsFolderNative = "/etc";

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool StartsWithNoCase(std::string_view text, std::string_view head)
{
    if (text.size() < head.size())
        return false;
    for (size_t i = 0; i < head.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(head[i])))
            return false;
    return true;
}

// True when `path` is `folder` itself or lies below it.
bool IsAtOrBelow(std::string_view path, std::string_view folder)
{
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// '\' becomes '/', and runs of separators become one.
std::string NormaliseSeparators(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (IsSeparator(c)) {
            if (out.empty() || out.back() != '/')
                out += '/';
        } else {
            out += c;
        }
    }
    return out;
}

std::string EnvironmentFolder(const char* variable)
{
    const char* value = std::getenv(variable);
    // The folder variables must hold absolute paths; others are ignored.
    if (value && value[0] == '/')
        return value;
    return {};
}

std::string HomeFolder()
{
    std::string home = EnvironmentFolder("HOME");
    if (!home.empty())
        return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string DrivesBase() { return SpecialFolderPath(SpecialFolder::UserData) + "/nexasim/drives/"; }

// Native form of a path below the root of drive C: (`rest` without leading '/').
std::string OnDriveC(std::string_view rest)
{
    if (StartsWithNoCase(rest, kHostsFolderFromRoot) &&
        (rest.size() == kHostsFolderFromRoot.size() || rest[kHostsFolderFromRoot.size()] == '/'))
        return std::string(kHostsFolderNative) + std::string(rest.substr(kHostsFolderFromRoot.size()));
    return "/" + std::string(rest);
}

}  // namespace

std::optional<std::string> NativePath(std::string_view systemPath)
{
    if (systemPath.empty())
        return std::nullopt;
    // Converting first means every '\', '/', ':' and '|' left is a character
    // of its own, never the trail byte of a double-byte character.
    auto utf8 = AnsiToUtf8(systemPath);
    if (!utf8)
        return std::nullopt;
    std::string_view text = *utf8;

    char drive = 0;
    auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    if (text.size() >= 2 && isLetter(text[0]) && (text[1] == ':' || text[1] == '|')) {
        drive = text[0];
        text.remove_prefix(2);
    } else if (text.size() >= 3 && IsSeparator(text[0]) && isLetter(text[1]) && text[2] == '|') {
        drive = text[1];
        text.remove_prefix(3);
    }

    std::string rest = NormaliseSeparators(text);
    if (!drive) {
        if (rest.empty() || rest.front() != '/')
            return rest;  // relative to the current folder
        return OnDriveC(std::string_view(rest).substr(1));
    }
    // "X:name" (relative to the drive's current folder on the system) is
    // taken from the drive's root: there is one current folder here.
    std::string_view below = rest;
    if (!below.empty() && below.front() == '/')
        below.remove_prefix(1);
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    if (drive == 'C')
        return OnDriveC(below);
    std::string root = DriveFolder(drive);
    if (below.empty())
        return root;
    return root + "/" + std::string(below);
}

std::optional<std::string> SystemPathFromNative(std::string_view nativePath)
{
    std::string text(nativePath);
    std::string prefix;
    if (!text.empty() && text.front() == '/') {
        const std::string drives = DrivesBase();
        if (text.size() > drives.size() && text.starts_with(drives) &&
            std::isupper(static_cast<unsigned char>(text[drives.size()])) &&
            (text.size() == drives.size() + 1 || text[drives.size() + 1] == '/')) {
            prefix = std::string(1, text[drives.size()]) + ":";
            text.erase(0, drives.size() + 1);
        } else if (IsAtOrBelow(text, kHostsFolderNative)) {
            prefix = std::string(kSystemFolder) + "\\drivers\\etc";
            text.erase(0, kHostsFolderNative.size());
        } else {
            prefix = "C:";
        }
        if (text.empty())
            text = "/";
        if (prefix.size() > 2 && text == "/")
            text.clear();
    }
    std::string out = prefix;
    for (char c : text)
        out += c == '/' ? '\\' : c;
    return Utf8ToAnsi(out);
}

std::string SystemFolder() { return std::string(kSystemFolder); }

std::string DriveFolder(char letter)
{
    if (!std::isalpha(static_cast<unsigned char>(letter)))
        return {};
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (upper == 'C')
        return "/";
    return DrivesBase() + upper;
}

namespace {

// The folder the user's "user-dirs.dirs" names for a variable (what
// xdg-user-dir answers): VARIABLE="$HOME/name" or an absolute path.
std::string UserDirsEntry(std::string_view variable)
{
    std::string config = EnvironmentFolder("XDG_CONFIG_HOME");
    if (config.empty())
        config = HomeFolder() + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        std::string_view text = line;
        if (text.substr(0, variable.size()) != variable || text.substr(variable.size(), 2) != "=\"")
            continue;
        text.remove_prefix(variable.size() + 2);
        const size_t end = text.find('"');
        if (end == std::string_view::npos)
            return {};
        text = text.substr(0, end);
        if (text.substr(0, 5) == "$HOME")
            return HomeFolder() + std::string(text.substr(5));
        return text.substr(0, 1) == "/" ? std::string(text) : std::string();
    }
    return {};
}

}  // namespace

std::string SpecialFolderPath(SpecialFolder folder)
{
    std::string path;
    switch (folder) {
    case SpecialFolder::UserData:
        path = EnvironmentFolder("XDG_DATA_HOME");
        if (path.empty())
            path = HomeFolder() + "/.local/share";
        break;
    case SpecialFolder::Config:
        path = EnvironmentFolder("XDG_CONFIG_HOME");
        if (path.empty())
            path = HomeFolder() + "/.config";
        break;
    case SpecialFolder::Documents:
        path = EnvironmentFolder("XDG_DOCUMENTS_DIR");
        if (path.empty())
            path = UserDirsEntry("XDG_DOCUMENTS_DIR");
        if (path.empty())
            path = HomeFolder() + "/Documents";
        break;
    case SpecialFolder::Temp:
        path = EnvironmentFolder("TMPDIR");
        if (path.empty())
            path = "/tmp";
        break;
    }
    return WithoutTrailingSeparators(std::move(path));
}

namespace {

// A per-user folder for named objects, or empty when `folder` cannot be one.
std::string PrivateFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // Another user could have made the folder first (under /tmp): the objects
    // in it would then be theirs to see and to hold. Refuse anything but a
    // real folder of our own.
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return {};
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0)
        return {};
    return folder;
}

}  // namespace

std::string RuntimeFolder()
{
    // A runtime folder that is named but missing (a stale environment) must
    // not leave the process without named objects: fall back to /tmp.
    const std::string base = EnvironmentFolder("XDG_RUNTIME_DIR");
    if (!base.empty()) {
        if (std::string folder = PrivateFolder(WithoutTrailingSeparators(base) + "/nexasim"); !folder.empty())
            return folder;
    }
    return PrivateFolder("/tmp/nexasim-" + std::to_string(getuid()));
}

}  // namespace plat
