// Shared pieces of the main program: theme bitmaps, typed arrays, the 24-bit picture and small drawing helpers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/settings_file.h"
#include "platform/gfx/gfx.h"
#include "platform/ui/archive.h"
#include "platform/ui/collections.h"

namespace sk3 {

// ---- theme bitmaps ------------------------------------------------------------------------
// An index outside 0 to 7 counts as 0.
[[nodiscard]] uint32_t GetThemeBitmapId(int index);
[[nodiscard]] uint32_t GetThemePreviewBitmapId(int index, bool preview);
[[nodiscard]] int ValidThemeIndex(int index);

// ---- typed arrays ----------------------------------------------------------------------------

// The hit ranges of a skin button.
class CSK3RectArray : public plat::ui::GrowArray<CRect> {
public:
    void SetAtGrow(int32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        plat::ui::GrowArray<CRect>::SetAtGrow(index, CRect{left, top, right, bottom});
    }
    // The count in the archive's count form, then 16 bytes per record.
    void Serialize(plat::ui::Archive& ar);
};

// One copy of the program in the single-instance table.
struct CWhoAreYouEntry {
    plat::WindowHandle window = plat::kNoWindow;
    uint32_t value = 0;
    std::string name;
    std::string detail;
};
using CWhoAreYouEntryArray = plat::ui::GrowArray<CWhoAreYouEntry>;

// Captured pictures with the page URL and title; the list owns the pictures.
class CSK3BitmapList {
public:
    struct Entry {
        const plat::gfx::Surface* bitmap = nullptr;  // owned by the list
        std::string text1;
        std::string text2;
    };
    ~CSK3BitmapList() { ClearList(); }
    // Sets entry `index` (growing the list), taking the picture; a picture
    // already there is deleted.
    void SetEntry(int32_t index, std::unique_ptr<plat::gfx::Surface> bitmap, std::string_view text1,
                  std::string_view text2);
    [[nodiscard]] Entry GetAt(int32_t index) const;
    [[nodiscard]] int32_t GetSize() const { return static_cast<int32_t>(entries_.size()); }
    void ClearList() { entries_.clear(); }

private:
    struct Owned {
        std::unique_ptr<plat::gfx::Surface> bitmap;
        std::string text1;
        std::string text2;
    };
    std::vector<Owned> entries_;
};

// ---- the 24-bit picture ------------------------------------------------------------------

// A bottom-up 24-bit device-independent bitmap: a 40-byte information
// header and rows of width x 3 bytes padded to 4.
class CSK3DibSection {
public:
    [[nodiscard]] bool CreateDib(int32_t width, int32_t height);
    void FreeDib();
    // Stretches a source rectangle of the picture (top-down coordinates)
    // onto a destination rectangle of the context (plain copy).
    void DrawDib(plat::gfx::DrawContext& dc, const CRect& destination, const CRect& source) const;
    [[nodiscard]] bool SaveBMP(std::string_view path) const;
    // The header followed by the bits: the clipboard's picture form.
    [[nodiscard]] std::vector<uint8_t> CopyToGlobal() const;

    [[nodiscard]] int32_t Width() const { return m_nWidth; }
    [[nodiscard]] int32_t Height() const { return m_nHeight; }
    [[nodiscard]] int32_t BitsPerPixel() const { return 24; }
    [[nodiscard]] int32_t BytesPerRow() const { return m_nBytesPerRow; }
    [[nodiscard]] const std::vector<uint8_t>& Header() const { return m_header; }
    [[nodiscard]] uint8_t* Bits() { return m_bits.empty() ? nullptr : m_bits.data(); }
    // Pixels in top-down coordinates, 0x00RRGGBB; outside reads 0 and writes nothing.
    void SetPixel(int32_t x, int32_t y, plat::gfx::Rgb color);
    [[nodiscard]] plat::gfx::Rgb GetPixel(int32_t x, int32_t y) const;

private:
    std::vector<uint8_t> m_header;
    std::vector<uint8_t> m_bits;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nBytesPerRow = 0;
};

// ---- other functions -----------------------------------------------------------------------

void GetBitmapSize(const plat::gfx::Surface& bitmap, int32_t& width, int32_t& height);
// String resource `id` cut to size - 1 bytes and terminated; empty when missing.
void LoadStringToBuffer(uint32_t id, char* buffer, size_t size);
// The same, with every "|" (a whole character) turned into a zero byte, so
// that "description|pattern||" becomes a double-zero-terminated filter list.
void LoadFilterString(uint32_t id, char* buffer, size_t size);
// Four bands of the thickness and colour inside (left, top, right, bottom).
void DrawFrameRect(plat::gfx::DrawContext& dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   int32_t thickness, plat::gfx::ColorRef color);
// now - start modulo 2^32: the milliseconds between two tick counts, also across a wrap.
[[nodiscard]] constexpr uint32_t ElapsedTicks(uint32_t start, uint32_t now) { return now - start; }

}  // namespace sk3
