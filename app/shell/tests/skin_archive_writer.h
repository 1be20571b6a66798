// A writer of skin archives for the tests: the program only reads them, a tool of the tests makes them.
#pragma once

#include <string>
#include <string_view>

#include "app/shell/skin.h"
#include "common/mbtext.h"
#include "platform/sys/files.h"
#include "platform/ui/archive.h"

namespace shelltest {

// The archive's values in table order; picture names without their folder.
struct ArchiveWriter {
    plat::ui::Archive& ar;
    void text(const char*, const std::string& v, bool picture) { ar.WriteString(picture ? mbtext::GetFileName(v) : v); }
    void integer(const char*, int32_t v, const sk3::SkinRule&) { ar << v; }
    void point(const char*, sk3::CPoint v) { ar << v.x << v.y; }
    void size(const char*, sk3::CSize v) { ar << v.cx << v.cy; }
    void rect(const char*, const sk3::CRect& v) { ar << v.left << v.top << v.right << v.bottom; }
};

// Writes a skin as an archive; `buttonCount` (when not -1) replaces the
// count written before the records, so that damaged archives can be made.
inline bool WriteSkinArchive(sk3::CSK3StdSkin& skin, std::string_view path, std::string_view version,
                             std::string_view distinction, int32_t buttonCount = -1, size_t buttonsWritten = ~size_t{0})
{
    plat::File file;
    if (!file.open(path, plat::FileAccess::Write, plat::FileCreation::CreateAlways))
        return false;
    plat::ui::Archive ar(file, plat::ui::Archive::Mode::Store);
    ar.Write("SK3Skin2", 8);
    ar.WriteString(version);
    ar.WriteString(distinction);
    ar.WriteString(skin.GetSkinText());
    ArchiveWriter writer{ar};
    sk3::VisitSkinProperties(skin.Properties(), writer);
    ar << (buttonCount == -1 ? skin.GetButtonCount() : buttonCount);
    for (int32_t i = 0; i < skin.GetButtonCount() && static_cast<size_t>(i) < buttonsWritten; ++i) {
        sk3::CSK3StdSkinButton b = skin.GetButton(i);
        b.Serialize(ar, "");
    }
    ar.Close();
    return true;
}

}  // namespace shelltest
