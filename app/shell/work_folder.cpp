// The work folder.
#include "app/shell/work_folder.h"

#include <filesystem>
#include <system_error>

#include "app/dialogs/folders.h"
#include "common/mbtext.h"
#include "platform/sys/files.h"
#include "platform/sys/path.h"

namespace sk3 {

std::string GetWorkFolderPath() { return PathBelow(GetMyDocumentsFolder(), "TVXnxHTLMSimTmp"); }

bool CreateWorkFolder(std::string_view path)
{
    std::string t(path);
    while (!t.empty() && t.back() == '\\')
        t.pop_back();
    t += '\\';
    if (t.size() == 1)
        return false;
    bool last = false;
    for (size_t p = 1; p < t.size(); ++p) {
        if (t[p] != '\\' || mbtext::StrIsTrailByte(t, static_cast<ptrdiff_t>(p)))
            continue;
        const std::string q = t.substr(0, p);
        const bool bareDrive = q.size() == 2 && q[1] == ':';
        if (!plat::FileExists(q) && !bareDrive)
            last = plat::CreateFolder(q);
    }
    return last;
}

bool DeleteWorkFolder(std::string_view path)
{
    const auto native = plat::NativePath(mbtext::StrRemoveBackslash(path));
    std::error_code ec;
    if (!native || !std::filesystem::is_directory(*native, ec))
        return false;
    for (const auto& entry : std::filesystem::directory_iterator(*native, ec)) {
        const auto system = plat::SystemPathFromNative(entry.path().string());
        if (!system)
            continue;
        // A link goes as a link: what it points at is not in the folder.
        if (entry.is_symlink(ec)) {
            plat::FileDelete(*system);
            continue;
        }
        if (entry.is_directory(ec)) {
            DeleteWorkFolder(*system);
            continue;
        }
        // A file with the read-only attribute stays, as the system's delete refuses it.
        using std::filesystem::perms;
        const auto mode = entry.status(ec).permissions();
        if ((mode & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none)
            continue;
        plat::FileDelete(*system);
    }
    return std::filesystem::remove(*native, ec) && !ec;
}

std::string DownloadFileName(std::string_view suggested)
{
    // A name with folders in it ("..\..\x", "/etc/x") must not lead the file
    // out of the work folder. The separators are looked for character by
    // character: in a double-byte name a trail byte may be the backslash's.
    const std::string text(suggested);
    std::string name = mbtext::MbsGetFileName(text.c_str());
    // A drive prefix ("C:x") names another folder too.
    if (name.size() >= 2 && name[1] == ':')
        name = name.substr(2);
    if (name.empty() || name == "." || name == "..")
        name = "download";
    return name;
}

}  // namespace sk3
