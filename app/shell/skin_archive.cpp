// The skin archive: one binary file holding every value of a key file and the skin's buttons.
#include <algorithm>
#include <cstring>

#include "app/shell/skin.h"
#include "common/mbtext.h"
#include "platform/sys/files.h"
#include "platform/ui/archive.h"

namespace sk3 {

namespace {

constexpr char kMagic[8] = {'S', 'K', '3', 'S', 'k', 'i', 'n', '2'};

using plat::ui::Archive;
using plat::ui::ArchiveException;

// Items 5 to 120 read into the values, each after its read rule; the
// rectangles are kept as stored.
struct ArchiveReader {
    Archive& ar;
    std::string folder;
    void text(const char*, std::string& v, bool picture)
    {
        std::string read = ar.ReadString();
        if (picture && !read.empty())
            read = mbtext::JoinPath(folder, read);
        v = mbtext::StrTrim(read);
    }
    void integer(const char*, int32_t& v, const SkinRule& rule)
    {
        int32_t read = 0;
        ar >> read;
        v = ApplySkinRule(rule, read);
    }
    void point(const char*, CPoint& v)
    {
        ar >> v.x >> v.y;
        v = {std::max(0, v.x), std::max(0, v.y)};
    }
    void size(const char*, CSize& v)
    {
        ar >> v.cx >> v.cy;
        v = {std::max(0, v.cx), std::max(0, v.cy)};
    }
    void rect(const char*, CRect& v) { ar >> v.left >> v.top >> v.right >> v.bottom; }
};

}  // namespace

bool CSK3StdSkinArchive::IsSkinArchive(std::string_view path)
{
    plat::File file;
    if (!file.open(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read))
        return false;
    Archive ar(file, Archive::Mode::Load);
    char magic[8] = {};
    return ar.ReadUpTo(magic, sizeof magic) == sizeof magic && std::memcmp(magic, kMagic, sizeof magic) == 0;
}

bool CSK3StdSkinArchive::ReadSkin(CSK3StdSkin& skin, std::string_view path, std::string& distinction,
                                  std::string& error)
{
    plat::File file;
    if (!file.open(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read))
        return false;
    m_strFolder = mbtext::GetFolderPart(path);
    skin.SetFolderPath(m_strFolder);
    skin.SetSkinName(mbtext::GetFileTitle(mbtext::StrRemoveBackslash(m_strFolder)));
    skin.SetTemplateName("");
    // Every failure below but a wrong version leaves exactly this text.
    skin.ReportBroken(error, path);
    try {
        Archive ar(file, Archive::Mode::Load);
        char magic[8] = {};
        ar.Read(magic, sizeof magic);
        if (std::memcmp(magic, kMagic, sizeof magic) != 0)
            return false;
        const std::string version = ar.ReadString();
        if (!skin.IsValidVersion(version)) {
            skin.ReportBadVersion(error, path);
            return false;
        }
        skin.SetVersionText(version);
        const std::string found = ar.ReadString();
        if (!distinction.empty()) {
            if (!skin.IsSameDistinction(distinction, found))
                return false;
        } else {
            distinction = found;
            if (distinction.empty())
                return false;
        }
        skin.SetDistinction(distinction);
        skin.SetSkinText(ar.ReadString());

        SkinProperties values = skin.Properties();
        ArchiveReader reader{ar, m_strFolder};
        VisitSkinProperties(values, reader);
        // Through the setters: the texts are trimmed as every setter trims them.
#define SK3_ARCHIVE_TEXT(name, def, picture) skin.Set##name(values.name);
#define SK3_ARCHIVE_VALUE(name, ...) skin.Set##name(values.name);
        SK3_SKIN_PROPERTIES(SK3_ARCHIVE_TEXT, SK3_ARCHIVE_VALUE, SK3_ARCHIVE_VALUE, SK3_ARCHIVE_VALUE, SK3_ARCHIVE_VALUE,
                            SK3_ARCHIVE_VALUE)
#undef SK3_ARCHIVE_TEXT
#undef SK3_ARCHIVE_VALUE

        int32_t count = 0;
        ar >> count;
        // A negative count has no meaning, and a huge one must not size the
        // array before its records are there: buttons are added as they are read.
        if (count < 0)
            return false;
        CSK3SkinButtonArray& buttons = skin.Buttons();
        buttons.RemoveAll();
        for (int32_t i = 0; i < count; ++i) {
            CSK3StdSkinButton fresh;
            fresh.Serialize(ar, m_strFolder);
            buttons.Add(fresh);
        }
    } catch (const ArchiveException&) {
        return false;
    }
    error.clear();
    return true;
}

}  // namespace sk3
