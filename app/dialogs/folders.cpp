// Folders of the desktop for the main program.
#include "app/dialogs/folders.h"

#include <filesystem>
#include <system_error>

#include "app/shell/message_boxes.h"
#include "app/shell/strings.h"
#include "common/mbtext.h"
#include "platform/com/ansi.h"
#include "platform/sys/debug.h"
#include "platform/sys/files.h"
#include "platform/sys/library.h"
#include "platform/sys/path.h"

namespace sk3 {

namespace {

// A path that has no name in the system's code page becomes an empty string here, and the callers
// treat empty as "no such folder".
std::string SystemPath(const std::string& native) { return plat::SystemPathFromNative(native).value_or(""); }

// The installation's system folder, with the hosts file seeded when it has none yet.
std::string InstallationSystemFolder()
{
    // An installation under a folder the system cannot name has no system
    // folder: joined to nothing it would be one at the root of the drive.
    const std::string folder = PathBelow(SystemPath(plat::ProgramFolder()), kSystemFolderName);
    if (folder.empty())
        return {};
    const std::string hosts = mbtext::JoinPath(folder, "drivers\\etc\\hosts");
    // The hosts file is seeded only while it is missing, so a user's edits survive later calls. If
    // the folders cannot be made the seed is skipped, and the system folder is returned all the
    // same.
    if (!plat::FileExists(hosts) && CreateFolderTree(mbtext::JoinPath(folder, "drivers\\etc"))) {
        // When this machine's hosts file cannot be read, the seed is a single localhost line.
        const auto seed = plat::ReadWholeFile("C:\\etc\\hosts");
        (void)plat::WriteWholeFile(hosts, seed.value_or("127.0.0.1\tlocalhost\n"));
    }
    return folder;
}

}  // namespace

std::string GetSpecialFolderPath(int csidl)
{
    switch (csidl) {
    case CSIDL_PERSONAL: return SystemPath(plat::SpecialFolderPath(plat::SpecialFolder::Documents));
    case CSIDL_APPDATA: return SystemPath(plat::SpecialFolderPath(plat::SpecialFolder::Config));
    case CSIDL_SYSTEM: return InstallationSystemFolder();
    default: return {};
    }
}

std::string PathBelow(std::string_view folder, std::string_view name)
{
    return folder.empty() ? std::string() : mbtext::JoinPath(folder, name);
}

std::string UnnamedUserFolders()
{
    std::string shown;
    for (const plat::SpecialFolder folder : {plat::SpecialFolder::Documents, plat::SpecialFolder::Config}) {
        const std::string native = plat::SpecialFolderPath(folder);
        if (plat::SystemPathFromNative(native))
            continue;
        if (!shown.empty())
            shown += "\n";
        // The exact name has no form in the code page, which is why the folder is listed, so this
        // lossy text is for display and must not be used as a path.
        shown += plat::Utf8ToAnsiLossy(native);
    }
    return shown;
}

void ReportUnnamedUserFolders()
{
    const std::string folders = UnnamedUserFolders();
    if (folders.empty())
        return;
    plat::DebugPrintf("nexasim: these folders cannot be named in the system's code page: %s\n", folders.c_str());
    (void)SK3WarningBox(nullptr, LoadResString(ids::kUserFoldersUnnamed) + "\n\n" + folders);
}

std::string GetMyDocumentsFolder() { return mbtext::StrRemoveBackslash(GetSpecialFolderPath(CSIDL_PERSONAL)); }
std::string GetAppDataFolder() { return GetSpecialFolderPath(CSIDL_APPDATA); }
std::string GetSystemFolder() { return GetSpecialFolderPath(CSIDL_SYSTEM); }

bool ReplaceFile(std::string_view path, const std::function<bool(const std::string&)>& write)
{
    std::string target(path);
    // Links are resolved first because a rename onto a link would replace the link and not the
    // file it names. weakly_canonical accepts a path whose last parts do not exist yet, so a first
    // save works too. If any step fails, the path is used as given.
    if (const auto native = plat::NativePath(path)) {
        std::error_code ec;
        if (const auto real = std::filesystem::weakly_canonical(*native, ec); !ec)
            target = plat::SystemPathFromNative(real.string()).value_or(target);
    }
    // The temporary file sits in the target's own folder, which keeps the rename within one file
    // system.
    const std::string beside = target + ".new";
    // The rename runs only after a complete write. If either fails, the partial file is deleted
    // and the target keeps its old content.
    if (write(beside) && plat::FileRename(beside, target))
        return true;
    (void)plat::FileDelete(beside);
    return false;
}

bool KeepDamagedFile(std::string_view path)
{
    const std::string from(path), kept = from + ".damaged";
    if (!plat::FileRename(from, kept)) {
        plat::DebugPrintf("nexasim: %s could not be read nor kept aside; it is not written over\n", from.c_str());
        return false;
    }
    plat::DebugPrintf("nexasim: %s could not be read and is kept as %s\n", from.c_str(), kept.c_str());
    return true;
}

bool CreateFolderTree(std::string_view path)
{
    // Walk the separators left to right; a root or drive needs no making.
    const std::string full = mbtext::StrRemoveBackslash(path);
    if (full.empty())
        return false;
    // Each separator ends a prefix, and the round with i equal to the size handles the whole path.
    // For "C:\a\b" the prefixes are "C:", which is skipped, then "C:\a" and "C:\a\b". Starting at
    // 1 keeps a leading separator from giving an empty prefix.
    for (size_t i = 1; i <= full.size(); ++i) {
        if (i < full.size() && full[i] != '\\' && full[i] != '/')
            continue;
        // In a double-byte code page the second byte of a character can have the value of a
        // backslash; cutting there would split the character and create a wrongly named folder.
        if (i < full.size() && mbtext::StrIsTrailByte(full, static_cast<ptrdiff_t>(i)))
            continue;
        const std::string prefix = full.substr(0, i);
        if (prefix.size() == 2 && prefix[1] == ':')
            continue;
        if (!plat::FolderExists(prefix) && !plat::CreateFolder(prefix))
            return false;
    }
    // A bare drive such as "C:" creates nothing in the loop, so its result comes from this check
    // alone.
    return plat::FolderExists(full);
}

}  // namespace sk3
