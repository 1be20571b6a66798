// Skin buttons: reading and writing their sections and archive records, hit tests, pictures, outlines.
#include "app/shell/skin_button.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/shell/settings.h"
#include "common/mbtext.h"

namespace sk3 {

// Keeps a button's key codes, picture name, rectangles and ranges in two stored forms: a settings
// section, through ReadButton and WriteButton, and an archive record, through Serialize. Both
// store just the picture's file name and join it to the folder again on loading. HitTest and
// DrawRanges work from the ranges. MakeImage cuts the pressed picture from the skin bitmap, so it
// needs imageRect and position loaded first.
int32_t SkinWidth(const CRect& r)
{
    // The subtraction is done in 64 bits: corners at -2000000000 and 2000000000 lie 4000000000
    // apart, which reads as INT32_MAX, while left 10 and right 4 give -6, which reads as 0.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.right} - r.left, 0, INT32_MAX));
}

int32_t SkinHeight(const CRect& r)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{r.bottom} - r.top, 0, INT32_MAX));
}

namespace {

std::string RangeKey(int32_t i)
{
    char key[24];
    // Two digits is a minimum width: 7 gives Range07 and 100 gives Range100.
    std::snprintf(key, sizeof key, "Range%02d", i);
    return key;
}

std::string Joined(std::string_view folder, std::string_view name)
{
    // An empty name is kept empty, so that it does not turn into a path.
    return name.empty() ? std::string() : mbtext::JoinPath(folder, name);
}

}  // namespace

void CSK3StdSkinButton::ReadButton(const CSK3SettingsFile& f, std::string_view s, std::string_view folder)
{
    action = f.GetInt(s, "Action", action);
    longAction = f.GetInt(s, "ActionLong", longAction);
    const std::string name = f.GetString(s, "ImageName", imageName);
    imageName = Joined(folder, name);
    imageRect = f.GetRect(s, "Image", imageRect);
    position = f.GetPoint(s, "Position", position);
    const int32_t count = std::min(f.GetInt(s, "RangeCount", 0), kMaxSkinCount);
    // A negative count passes the cap above and becomes 0 here, and the loop below then does not
    // run. A section without RangeCount also clears the ranges of an earlier section.
    ranges.SetSize(count > 0 ? count : 0);
    for (int32_t i = 0; i < count; ++i)
        ranges[i] = f.GetRect(s, RangeKey(i), CRect{});
}

bool CSK3StdSkinButton::WriteButton(CSK3SettingsFile& f, std::string_view s) const
{
    bool ok = f.SetInt(s, "Action", action);
    // The call stands before && ok, so a failed write does not keep the later keys from being
    // tried.
    ok = f.SetInt(s, "ActionLong", longAction) && ok;
    ok = f.SetString(s, "ImageName", mbtext::GetFileName(imageName)) && ok;
    ok = f.SetRect(s, "Image", imageRect.left, imageRect.top, imageRect.right, imageRect.bottom) && ok;
    ok = f.SetPoint(s, "Position", position.x, position.y) && ok;
    ok = f.SetInt(s, "RangeCount", ranges.GetSize()) && ok;
    for (int32_t i = 0; i < ranges.GetSize(); ++i) {
        const CRect& r = ranges[i];
        ok = f.SetRect(s, RangeKey(i), r.left, r.top, r.right, r.bottom) && ok;
    }
    return ok;
}

void CSK3StdSkinButton::Serialize(plat::ui::Archive& ar, std::string_view folder)
{
    if (ar.IsStoring()) {
        ar << action << longAction;
        ar.WriteString(mbtext::GetFileName(imageName));
        ar << imageRect.left << imageRect.top << imageRect.right << imageRect.bottom << position.x << position.y;
        ar << ranges.GetSize();
        for (const CRect& r : ranges)
            ar << r.left << r.top << r.right << r.bottom;
        return;
    }
    // The order must match the storing branch exactly, as the record holds no field names.
    ar >> action >> longAction;
    imageName = Joined(folder, ar.ReadString());
    ar >> imageRect.left >> imageRect.top >> imageRect.right >> imageRect.bottom >> position.x >> position.y;
    int32_t count = 0;
    ar >> count;
    // A negative count has no meaning; the record is damaged.
    if (count < 0)
        throw plat::ui::ArchiveException(plat::ui::ArchiveException::Cause::BadFormat, "skin: negative range count");
    ranges.RemoveAll();
    // kMaxSkinCount is not applied here; the array grows by one for each record read.
    for (int32_t i = 0; i < count; ++i) {
        CRect r;
        ar >> r.left >> r.top >> r.right >> r.bottom;
        ranges.Add(r);
    }
}

bool CSK3StdSkinButton::HitTest(int32_t x, int32_t y) const
{
    for (const CRect& r : ranges)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    return false;
}

void CSK3StdSkinButton::DrawRanges(plat::gfx::DrawContext& dc, const plat::gfx::Region* clip) const
{
    CSK3CNTSettings* settings = GetSettings();
    const auto color = static_cast<plat::gfx::ColorRef>(settings ? settings->GetButtonRangeColor() : 255);
    // The ranges stand as the key file gives them, edges at the ends of an
    // int included: the bars are worked out wide, and a clipped bar is only
    // walked where its region lies.
    const auto bar = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
        const auto fit = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
        CRect box{fit(l), fit(t), fit(r), fit(b)};
        if (!clip) {
            plat::gfx::FillRect(dc, box, color);
            return;
        }
        box = plat::gfx::Intersect(box, clip->Bounds());
        for (int32_t y = box.top; y < box.bottom; ++y)
            for (int32_t x = box.left; x < box.right; ++x)
                if (clip->Contains(x, y))
                    dc.plot(x, y, plat::gfx::RgbFromColorRef(color));
    };
    for (const CRect& r : ranges) {
        // Widened before the + 1 below, which would overflow an int at INT32_MAX; bar clamps the
        // result back.
        const int64_t left = r.left, top = r.top, right = r.right, bottom = r.bottom;
        // For {10, 10, 20, 20} the bars cover rows 10 and 20 for x 10 to 19, column 10 for y 10 to
        // 19, and column 20 for y 10 to 20, which adds the corner (20, 20). The right and bottom
        // lines thus lie just outside what HitTest accepts.
        bar(left, top, right, top + 1);
        bar(left, bottom, right, bottom + 1);
        bar(left, top, left + 1, bottom);
        bar(right, top, right + 1, bottom + 1);
    }
}

bool CSK3StdSkinButton::MakeImage(const plat::gfx::Surface& skinBitmap)
{
    image.reset();
    // The cut holds what the skin bitmap has at the position, and no more: a
    // key's rectangle comes from the key file and may be as large as any
    // picture, for every button that inherits it.
    const auto within = [](int32_t length, int32_t at, int32_t side) {
        // On a skin 256 wide, a length of 80 at 200 is cut to 56; at 300 the difference of -44
        // becomes 0.
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{side} - at, 0, length));
    };
    const int32_t w = within(SkinWidth(imageRect), position.x, skinBitmap.width());
    const int32_t h = within(SkinHeight(imageRect), position.y, skinBitmap.height());
    // A cut with no area still asks for a 1 by 1 surface, and the copy below is skipped.
    auto cut = plat::gfx::Surface::Create(std::max(1, w), std::max(1, h), 32);
    if (cut && w > 0 && h > 0) {
        plat::gfx::DrawContext to(cut.get(), {}, cut->bounds());
        const plat::gfx::DrawContext from(const_cast<plat::gfx::Surface*>(&skinBitmap), {}, skinBitmap.bounds());
        plat::gfx::BitBlt(to, 0, 0, w, h, from, position.x, position.y);
    }
    image = std::move(cut);
    return true;
}

}  // namespace sk3
