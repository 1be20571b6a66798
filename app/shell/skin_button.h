// Skin buttons: the handset keys drawn on a skin, their key codes, pressed pictures and hit ranges.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/shell/containers.h"
#include "app/shell/settings_file.h"
#include "platform/gfx/gfx.h"
#include "platform/gfx/region.h"
#include "platform/ui/archive.h"

namespace sk3 {

// A rectangle's width and height as a key file gives its corners, which may
// lie further apart than an int holds; a reversed rectangle has none.
[[nodiscard]] int32_t SkinWidth(const CRect& r);
[[nodiscard]] int32_t SkinHeight(const CRect& r);

// The most buttons a key file gives a skin, and the most ranges it gives a
// button. A count says how many sections or keys to read, and those it lacks
// are filled in, so a count the size of an int would make the program read
// and keep billions of them at every start; a larger count reads as this.
inline constexpr int32_t kMaxSkinCount = 1024;

class CSK3StdSkinButton {
public:
    // Reads a "Button%02d" section into this button: a key the section
    // lacks keeps the button's current value (the sections before it), the
    // ranges excepted. A picture name is joined to the terminal folder.
    void ReadButton(const CSK3SettingsFile& file, std::string_view section, std::string_view folder);
    // True when every value was written.
    bool WriteButton(CSK3SettingsFile& file, std::string_view section) const;
    // The archive record (loading or storing by the archive's direction).
    void Serialize(plat::ui::Archive& ar, std::string_view folder);
    // A range contains (x, y) when left <= x < right and top <= y < bottom.
    [[nodiscard]] bool HitTest(int32_t x, int32_t y) const;
    // One-pixel outlines of the ranges in the settings' range colour, only
    // inside `clip` when one is given.
    void DrawRanges(plat::gfx::DrawContext& dc, const plat::gfx::Region* clip = nullptr) const;
    // Cuts the pressed picture (the image rectangle's size at the position) from the skin bitmap.
    bool MakeImage(const plat::gfx::Surface& skinBitmap);
    void FreeImage() { image.reset(); }

    int32_t action = -1;
    int32_t longAction = -1;  // -2: the button repeats while held
    // The pressed picture; copies of the button share it.
    std::shared_ptr<const plat::gfx::Surface> image;
    std::string imageName;
    CRect imageRect;
    CPoint position;
    CSK3RectArray ranges;
};

// The buttons of a skin.
using CSK3SkinButtonArray = plat::ui::GrowArray<CSK3StdSkinButton>;

}  // namespace sk3
