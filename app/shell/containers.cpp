// Shared pieces of the main program: theme bitmaps, typed arrays, the 24-bit picture and drawing helpers.
#include "app/shell/containers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/shell/strings.h"
#include "common/mbtext.h"
#include "platform/sys/files.h"

namespace sk3 {

namespace {

struct ThemeBitmaps {
    uint32_t full;
    uint32_t preview;
};
// The row number is the theme index, so the order matters and the row count must agree with the
// range in ValidThemeIndex. Index 2 gives 358 in full and 509 as preview; index 9 falls back to
// row 0 and gives 293.
constexpr ThemeBitmaps kThemes[] = {{293, 506}, {354, 508}, {358, 509}, {501, 510},
                                    {502, 511}, {503, 512}, {504, 513}, {505, 514}};

constexpr int32_t kHeaderSize = 40;
constexpr int32_t kFileHeaderSize = 14;
// Pictures larger than this are refused, as the system refuses a section it cannot map.
constexpr int64_t kMaxDibBytes = int64_t{256} << 20;

// Writes the low byte first whatever the machine's own byte order, as bitmap headers require. The
// vector must already reach past `at` + 1, since nothing here grows it.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

}  // namespace

int ValidThemeIndex(int index) { return index >= 0 && index <= 7 ? index : 0; }
uint32_t GetThemeBitmapId(int index) { return kThemes[ValidThemeIndex(index)].full; }
uint32_t GetThemePreviewBitmapId(int index, bool preview)
{
    return preview ? kThemes[ValidThemeIndex(index)].preview : GetThemeBitmapId(index);
}

// ---- CSK3RectArray ----------------------------------------------------------------------------

void CSK3RectArray::Serialize(plat::ui::Archive& ar)
{
    // One method serves both directions, so the two branches must keep the same field order: left,
    // top, right, bottom.
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<uint32_t>(GetSize()));
        for (const CRect& r : *this)
            ar << r.left << r.top << r.right << r.bottom;
        return;
    }
    const uint32_t count = ar.ReadCount();
    // Loading replaces the contents; without this the records read would be appended to those
    // already held.
    RemoveAll();
    for (uint32_t i = 0; i < count; ++i) {
        CRect r;
        ar >> r.left >> r.top >> r.right >> r.bottom;
        Add(r);
    }
}

// ---- CSK3BitmapList --------------------------------------------------------------------------

void CSK3BitmapList::SetEntry(int32_t index, std::unique_ptr<plat::gfx::Surface> bitmap, std::string_view text1,
                              std::string_view text2)
{
    // The picture was passed by value, so a refused one is destroyed when the call returns.
    if (index < 0)
        return;
    // Growing can leave gaps: setting entry 3 of an empty list makes four entries, of which 0 to 2
    // have a null picture and empty texts.
    if (static_cast<size_t>(index) >= entries_.size())
        entries_.resize(static_cast<size_t>(index) + 1);
    entries_[static_cast<size_t>(index)] = {std::move(bitmap), std::string(text1), std::string(text2)};
}

// An index outside the list gives an entry with a null picture, just as a gap does, so callers
// must test the pointer. The texts are copies, but the picture pointer is valid only until that
// entry is set again or the list is cleared.
CSK3BitmapList::Entry CSK3BitmapList::GetAt(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= entries_.size())
        return {};
    const Owned& e = entries_[static_cast<size_t>(index)];
    return {e.bitmap.get(), e.text1, e.text2};
}

// ---- CSK3DibSection ------------------------------------------------------------------------------

bool CSK3DibSection::CreateDib(int32_t width, int32_t height)
{
    // The old picture goes first, so a refused size leaves the object empty rather than with its
    // former picture.
    FreeDib();
    m_nWidth = width;
    m_nHeight = height;
    // Rows are rounded up to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const int64_t stride = (int64_t{width} * 3 + 3) / 4 * 4;
    if (width <= 0 || height <= 0 || stride * height > kMaxDibBytes) {
        m_nWidth = m_nHeight = 0;
        return false;
    }
    m_nBytesPerRow = static_cast<int32_t>(stride);
    const uint32_t imageSize = static_cast<uint32_t>(stride * height);
    m_header.assign(kHeaderSize, 0);
    Put32(m_header, 0, kHeaderSize);
    Put32(m_header, 4, static_cast<uint32_t>(width));
    Put32(m_header, 8, static_cast<uint32_t>(height));  // positive: rows run bottom-up
    Put16(m_header, 12, 1);
    Put16(m_header, 14, 24);
    Put32(m_header, 20, imageSize);
    // Zeroed bits make a new picture black, padding bytes included.
    m_bits.assign(imageSize, 0);
    return true;
}

void CSK3DibSection::FreeDib()
{
    m_header.clear();
    m_bits.clear();
    m_nWidth = m_nHeight = m_nBytesPerRow = 0;
}

// An empty picture has width and height 0, so the range test also keeps this from touching an
// empty buffer.
void CSK3DibSection::SetPixel(int32_t x, int32_t y, plat::gfx::Rgb color)
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    // Rows are stored from the bottom up: in a picture 10 high, y = 0 lies in stored row 9. The
    // stride is used rather than width x 3 because of the row padding.
    uint8_t* p = m_bits.data() + static_cast<size_t>(m_nHeight - 1 - y) * m_nBytesPerRow + static_cast<size_t>(x) * 3;
    // The bytes are stored blue, green, red, the reverse of how 0x00RRGGBB reads; GetPixel puts
    // them back in the same order.
    p[0] = static_cast<uint8_t>(color);
    p[1] = static_cast<uint8_t>(color >> 8);
    p[2] = static_cast<uint8_t>(color >> 16);
}

plat::gfx::Rgb CSK3DibSection::GetPixel(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    const uint8_t* p =
        m_bits.data() + static_cast<size_t>(m_nHeight - 1 - y) * m_nBytesPerRow + static_cast<size_t>(x) * 3;
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

// Each destination pixel takes one source pixel, with no blending. Source positions outside the
// picture are drawn as 0, which is what GetPixel returns there.
void CSK3DibSection::DrawDib(plat::gfx::DrawContext& dc, const CRect& to, const CRect& from) const
{
    // Sizes in 64 bits: a rectangle across the whole coordinate range is
    // wider than 32 bits hold.
    const int64_t toWidth = int64_t{to.right} - to.left, toHeight = int64_t{to.bottom} - to.top;
    const int64_t fromWidth = int64_t{from.right} - from.left, fromHeight = int64_t{from.bottom} - from.top;
    if (m_bits.empty() || toWidth <= 0 || toHeight <= 0 || fromWidth <= 0 || fromHeight <= 0)
        return;
    // Only the pixels that show are walked: a destination far larger than
    // the context would otherwise take as long as its area.
    const CRect shown = plat::gfx::Intersect(dc.clipBox(), to);
    for (int32_t y = shown.top; y < shown.bottom; ++y) {
        // The division rounds down: stretching 2 source rows over 4 destination rows reads rows 0,
        // 0, 1, 1. The offset is counted from the full destination, not from the clipped part, so
        // clipping does not shift the picture.
        const auto sy = static_cast<int32_t>(from.top + (int64_t{y} - to.top) * fromHeight / toHeight);
        for (int32_t x = shown.left; x < shown.right; ++x) {
            const auto sx = static_cast<int32_t>(from.left + (int64_t{x} - to.left) * fromWidth / toWidth);
            dc.plot(x, y, GetPixel(sx, sy));
        }
    }
}

bool CSK3DibSection::SaveBMP(std::string_view path) const
{
    if (m_bits.empty())
        return false;
    // The file header is 14 bytes: the "BM" mark, the whole file's size at 2 and the offset of the
    // pixels at 10, here 54. A 2 x 2 picture has 8-byte rows and makes a file of 14 + 40 + 16 = 70
    // bytes.
    std::vector<uint8_t> file(kFileHeaderSize, 0);
    Put16(file, 0, 0x4D42);
    Put32(file, 2, static_cast<uint32_t>(kHeaderSize + m_bits.size() + kFileHeaderSize));
    Put32(file, 10, kHeaderSize + kFileHeaderSize);
    file.insert(file.end(), m_header.begin(), m_header.end());
    file.insert(file.end(), m_bits.begin(), m_bits.end());
    plat::File out;
    if (!out.open(path, plat::FileAccess::Write, plat::FileCreation::CreateAlways))
        return false;
    // A short write counts as failure, but the partly written file stays on disk.
    return plat::FileWrite(out.handle(), file.data(), file.size()) == static_cast<int64_t>(file.size());
}

// Unlike SaveBMP this leaves out the 14-byte file header. Without a picture the block is empty.
std::vector<uint8_t> CSK3DibSection::CopyToGlobal() const
{
    std::vector<uint8_t> block(m_header);
    block.insert(block.end(), m_bits.begin(), m_bits.end());
    return block;
}

// ---- other functions --------------------------------------------------------------------------

void GetBitmapSize(const plat::gfx::Surface& bitmap, int32_t& width, int32_t& height)
{
    width = bitmap.width();
    height = bitmap.height();
}

void LoadStringToBuffer(uint32_t id, char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    const std::string text = LoadResString(id);
    // One byte is kept back for the terminator, so a buffer of size 1 receives just the zero byte.
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

void LoadFilterString(uint32_t id, char* buffer, size_t size)
{
    LoadStringToBuffer(id, buffer, size);
    if (!buffer || size == 0)
        return;
    // The trail-byte test reads this copy, so the zeros written into the buffer cannot disturb it.
    // A '|' byte that is the second half of a double-byte character has to stay, or that character
    // would be cut.
    const std::string text(buffer);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '|' && !mbtext::StrIsTrailByte(text, static_cast<ptrdiff_t>(i)))
            buffer[i] = '\0';
}

void DrawFrameRect(plat::gfx::DrawContext& dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t thickness, plat::gfx::ColorRef color)
{
    // The band edges in 64 bits, held to the coordinate range: a huge
    // thickness must not wrap a band round to the other side.
    const auto edge = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    const int64_t t = thickness;
    // The top band takes the full width and the others fit beneath and between, so an ordinary
    // frame paints no pixel twice. For (0, 0, 100, 50) and thickness 2 the bands are (0, 0, 100,
    // 2), (0, 2, 2, 50), (98, 2, 100, 50) and (2, 48, 98, 50).
    plat::gfx::FillRect(dc, {left, top, right, edge(top + t)}, color);
    plat::gfx::FillRect(dc, {left, edge(top + t), edge(left + t), bottom}, color);
    plat::gfx::FillRect(dc, {edge(right - t), edge(top + t), right, bottom}, color);
    plat::gfx::FillRect(dc, {edge(left + t), edge(bottom - t), edge(right - t), bottom}, color);
}

}  // namespace sk3
