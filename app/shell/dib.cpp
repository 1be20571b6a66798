// The bitmap file loader.
#include "app/shell/dib.h"

#include "platform/gfx/region.h"
#include "platform/sys/files.h"

namespace sk3 {

namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;

// Built byte by byte, so the pointer needs no alignment and the result does not depend on the
// machine's byte order.
uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t Le32(const uint8_t* p) { return Le16(p) | (Le16(p + 2) << 16); }

}  // namespace

// The first open only tests that the file can be read; ReadData then reads it by path. If that
// test fails, the picture loaded before stays usable. Past it the old data is dropped, so a later
// failure leaves nothing loaded.
bool CSK3StdDib::LoadFile(std::string_view path)
{
    m_strError.clear();
    plat::File file;
    // Other readers (another copy of the program) may have the picture open too.
    if (!file.open(path, plat::FileAccess::Read, plat::FileCreation::OpenExisting, plat::FileShare::Read)) {
        m_strError = "File not found";
        return false;
    }
    file.close();
    m_bLoaded = 0;
    m_data.clear();
    m_pPalette.reset();
    if (!ReadData(path))
        return false;
    Prepare();
    m_bLoaded = 1;
    return true;
}

bool CSK3StdDib::ReadData(std::string_view path)
{
    // The file's length is what is read: a device has none, and reading it
    // to its end might never end.
    auto content = plat::FileLength(path) < 0 ? std::optional<std::string>(std::string()) : plat::ReadWholeFile(path);
    if (!content) {
        m_strError = "fail to allocate memory";
        return false;
    }
    // 19778 is 0x4D42, the "BM" mark read low byte first. The size test comes first and guarantees
    // the 54 header bytes that Prepare and GetColorCount read unchecked. A path without a length
    // arrives here as empty text and is refused too.
    if (content->size() < kFileHeader + kInfoHeader || Le16(reinterpret_cast<const uint8_t*>(content->data())) != 19778) {
        m_strError = "Invalid bitmap file";
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(content->data());
    m_data.assign(bytes, bytes + content->size());
    m_nLength = static_cast<int32_t>(m_data.size());
    return true;
}

// Runs only after ReadData has succeeded. A missing palette sets the error text but does not fail
// the load, so LoadFile can return true with GetErrorText not empty.
void CSK3StdDib::Prepare()
{
    m_infoHeader = kFileHeader;
    // The offset is taken from the file as it stands; Decode checks it against the data before
    // using it.
    m_pixels = Le32(m_data.data() + 10);
    const uint8_t* info = m_data.data() + m_infoHeader;
    m_nWidth = static_cast<int32_t>(Le32(info + 4));
    // Signed, because a top-down bitmap stores a negative height; GetHeight passes that sign on.
    m_nHeight = static_cast<int32_t>(Le32(info + 8));
    const uint32_t colors = GetColorCount();
    if (colors > 0)
        MakePalette(colors);
    else
        MakeCubePalette();
    if (!m_pPalette)
        m_strError = "fail to make pallet";
}

// A colour count given in the header wins over the one implied by the bit depth. 0 means no colour
// table, for example 24 bits with no count, and makes Prepare build the cube palette instead.
uint32_t CSK3StdDib::GetColorCount() const
{
    const uint8_t* info = m_data.data() + m_infoHeader;
    if (const uint32_t used = Le32(info + 32); used != 0)
        return used;
    switch (Le16(info + 14)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

void CSK3StdDib::MakePalette(uint32_t colors)
{
    // The colour table follows the information header; a table that runs
    // past the file makes no palette.
    const size_t table = m_infoHeader + Le32(m_data.data() + m_infoHeader);
    if (colors > 0x10000 || table + size_t{colors} * 4 > m_data.size()) {
        m_strError = "fail to Alloc LPLOGPALETTE";
        m_pPalette.reset();
        return;
    }
    auto palette = std::make_unique<CPalette>();
    for (uint32_t i = 0; i < colors; ++i) {
        const uint8_t* e = m_data.data() + table + 4 * size_t{i};
        // Table entries are stored blue, green, red and a fourth byte, which is dropped.
        palette->entries.push_back((uint32_t{e[2]} << 16) | (uint32_t{e[1]} << 8) | e[0]);
    }
    m_pPalette = std::move(palette);
}

void CSK3StdDib::MakeCubePalette()
{
    auto palette = std::make_unique<CPalette>();
    for (uint32_t i = 0; i < 6; ++i)
        for (uint32_t j = 0; j < 6; ++j)
            for (uint32_t k = 0; k < 6; ++k)
                palette->entries.push_back((i * 255 / 6) << 16 | j << 8 | k);
    m_pPalette = std::move(palette);
}

std::unique_ptr<plat::gfx::Surface> CSK3StdDib::Decode() const
{
    // The offset must lie within the data, or the subtraction in the last line would wrap to a
    // huge length.
    if (!m_bLoaded || m_pixels > m_data.size())
        return nullptr;
    const uint8_t* info = m_data.data() + m_infoHeader;
    // The information part runs up to the pixels and so includes the colour table: with pixels at
    // 1078 it is 1064 bytes. If the offset does not lie past the header's start, everything after
    // the file header is passed.
    const size_t infoSize = (m_pixels > m_infoHeader ? m_pixels : m_data.size()) - m_infoHeader;
    return plat::gfx::DibDecode(info, infoSize, m_data.data() + m_pixels, m_data.size() - m_pixels);
}

// The file is decoded afresh on each call, so repeated drawing repeats that work. When Decode
// gives nothing, nothing is drawn and no error text is set.
void CSK3StdDib::Draw(plat::gfx::DrawContext& dc, int32_t x, int32_t y) const
{
    // A true-colour display draws the picture's own colours; the palette
    // only matters on displays of 256 colours or fewer.
    auto picture = Decode();
    if (!picture)
        return;
    plat::gfx::DrawContext from(picture.get(), {}, picture->bounds());
    plat::gfx::BitBlt(dc, x, y, picture->width(), picture->height(), from, 0, 0);
}

}  // namespace sk3
