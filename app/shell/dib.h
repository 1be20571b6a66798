// The bitmap file loader: a ".bmp" file read whole, its logical palette, and drawing it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/gfx.h"

namespace sk3 {

// A logical palette: entries of red, green, blue (and flags, always 0).
struct CPalette {
    uint16_t version = 0x300;
    std::vector<plat::gfx::Rgb> entries;  // 0x00RRGGBB
};

class CSK3StdDib {
public:
    CSK3StdDib() = default;
    ~CSK3StdDib() = default;
    CSK3StdDib(const CSK3StdDib&) = delete;
    CSK3StdDib& operator=(const CSK3StdDib&) = delete;

    // Reads the file whole; the picture itself is only decoded when drawn.
    bool LoadFile(std::string_view path);
    // Draws the whole picture with its top-left corner at (x, y); top-down
    // and compressed pictures are handed to the drawing call as they are.
    void Draw(plat::gfx::DrawContext& dc, int32_t x, int32_t y) const;
    // The picture as the drawing call makes it; nothing when it refuses the bits.
    [[nodiscard]] std::unique_ptr<plat::gfx::Surface> Decode() const;

    [[nodiscard]] int32_t GetWidth() const { return m_nWidth; }
    [[nodiscard]] int32_t GetHeight() const { return m_nHeight; }
    [[nodiscard]] const CPalette* GetPalette() const { return m_pPalette.get(); }
    [[nodiscard]] const std::string& GetErrorText() const { return m_strError; }
    [[nodiscard]] bool IsLoaded() const { return m_bLoaded != 0; }

private:
    bool ReadData(std::string_view path);
    void Prepare();
    [[nodiscard]] uint32_t GetColorCount() const;
    void MakePalette(uint32_t colors);
    void MakeCubePalette();

    std::vector<uint8_t> m_data;
    int32_t m_nLength = 0;
    size_t m_infoHeader = 0;  // offsets into the data
    size_t m_pixels = 0;
    std::unique_ptr<CPalette> m_pPalette;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_bLoaded = 0;
    std::string m_strError;
};

}  // namespace sk3
