// Fuzz target of the text a page hands the display: CP932 and UTF-8 runs of
// any bytes (cut characters, unassigned pairs, stray continuation bytes,
// pictograms) decoded, measured and drawn in a font of any height and style
// into a small surface at any place around it.
//
// Input: an options byte (bit 0 the text is UTF-8, else CP932; bit 1 bold;
// bit 2 italic; bit 3 a 16-bit surface, else 32 bits), the font height as a
// signed byte (negative: the character height, positive: the cell, 0: the
// default), the pen's x and y as signed bytes, then the text. The pen must
// advance by exactly the extent the same text measures, or the core's layout
// and its drawing part ways; else the target aborts. A crash, a sanitizer
// report or a hang is a finding too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include "platform/gfx/gfx.h"
#include "platform/text/text.h"

namespace {

namespace gfx = plat::gfx;
namespace text = plat::text;

// The last font is kept for the next input that asks for the same one:
// fontconfig's matching is slow, and a font of every request kept with its
// glyphs would outgrow the fuzzer's memory.
const text::Font* FontFor(int32_t height, bool bold, bool italic)
{
    static std::unique_ptr<text::Font> font;
    static std::tuple<int32_t, bool, bool> key;
    const std::tuple<int32_t, bool, bool> wanted{height, bold, italic};
    if (!font || key != wanted) {
        font.reset();
        font = text::Font::Create({.face = "MS Gothic",
                                   .height = height,
                                   .weight = bold ? 700 : 400,
                                   .italic = italic,
                                   .charset = text::kCharsetShiftJis});
        key = wanted;
    }
    return font.get();
}

}  // namespace

// fontconfig keeps blocks of its configuration unreachable for the life of
// the process; they are not the fonts' leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    text::SetPictogramFontFile(NX_SOURCE_DIR "/skins/common/pictogram.bdf");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const uint8_t options = data[0];
    const int32_t height = static_cast<int8_t>(data[1]);
    const int32_t x = static_cast<int8_t>(data[2]), y = static_cast<int8_t>(data[3]);
    const char* bytes = reinterpret_cast<const char*>(data + 4);
    const size_t length = size - 4;
    const text::Font* font = FontFor(height, (options & 2) != 0, (options & 4) != 0);
    if (!font)
        return 0;
    const std::u16string wide = (options & 1) ? text::DecodeUtf8(bytes, length) : text::DecodeAnsi(bytes, length);
    auto surface = gfx::Surface::Create(64, 32, (options & 8) ? 16 : 32);
    if (!surface)
        abort();
    gfx::DrawContext dc;
    dc.select(surface.get());
    const int32_t extent = font->extentUtf16(wide.data(), wide.size());
    const int32_t advance = font->drawUtf16(dc, x, y, wide.data(), wide.size(), 0x02000000);
    if (advance != extent) {
        fprintf(stderr, "the pen advanced %d but the text measures %d\n", advance, extent);
        abort();
    }
    if (!(options & 1) && font->extentAnsi(bytes, length) != extent) {
        fprintf(stderr, "the bytes measure otherwise than their decoded text\n");
        abort();
    }
    return 0;
}
