// Pixel maps drawn at every depth: blends, conversions, tiling and text into maps.
#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_Font.h"
#include "application/win32/sk3atx/display/sk3atx_PixelMap.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "sk3atx_display_test.h"

namespace {

namespace gfx = plat::gfx;

// A map over test-owned pixels (and mask).
struct TestMap {
    // The map is initialised against this module, so both live together in the struct.
    TWWWPixelMapModule module{};
    TWWWPixelMap map{};
    // The map is given pointers into these vectors, so they must not be resized once the
    // constructor has run.
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> mask;
    TestMap(int32_t type, int32_t width, int32_t height)
    {
        // The order matters: the module comes first, then the map bound to it, then type and size,
        // because the row bytes used for the allocation depend on both.
        WWWPixelMap_Initialize(&module);
        TWWWPixelMap_Initialize(&map, &module);
        TWWWPixelMap_SetType(&map, type);
        TWWWPixelMap_SetSize(&map, width, height);
        // Sized from the map's own row bytes, so any padding at the end of a row is included.
        pixels.assign(static_cast<size_t>(map.fRowBytes) * height, 0);
        // Only masked types get a mask, one byte a pixel. For the rest it stays empty and the map
        // is given a null mask.
        if (WWWPixelMap_IsMaskedType(type))
            mask.assign(static_cast<size_t>(width) * height, 0);
        TWWWPixelMap_SetStaticPixels(&map, pixels.data(), mask.empty() ? nullptr : mask.data(), nullptr);
    }
    // Finds the pixel from the width times four bytes, which suits only the four-byte types. The
    // value is stored in the machine's byte order.
    void Set32(int32_t x, int32_t y, uint32_t v) { std::memcpy(&pixels[(static_cast<size_t>(y) * map.fWidth + x) * 4], &v, 4); }
    // Uses the row bytes rather than the width, so a padded row is stepped over correctly, and
    // stores the low byte first.
    void Set16(int32_t x, int32_t y, uint16_t v)
    {
        const size_t at = static_cast<size_t>(y) * map.fRowBytes + static_cast<size_t>(x) * 2;
        pixels[at] = static_cast<uint8_t>(v);
        pixels[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    // The inverse of Set16, with the same offset and byte order.
    uint16_t Get16(int32_t x, int32_t y) const
    {
        const size_t at = static_cast<size_t>(y) * map.fRowBytes + static_cast<size_t>(x) * 2;
        return static_cast<uint16_t>(pixels[at] | pixels[at + 1] << 8);
    }
};

struct OnePixelRow {
    const char* name;
    TDrawPixelMapProc draw;
    // The depth of the target surface, which need not equal the number in the draw procedure's
    // name: the 12-bit procedure draws on a 16-bit canvas.
    int32_t canvasBits;
    int32_t type;
    // For two-byte types only the low 16 bits are used.
    uint32_t pixel;
    // Ignored unless the type carries a mask.
    uint8_t mask;
    uint32_t expect;  // what the canvas reads back (0x00RRGGBB)
};

TEST(PixelMapDraw, OnePixelAtEveryDepth)
{
    // The top byte of ARGB32 and the type 26 mask measure transparency: 128 with black over white
    // leaves 255 * 128 / 255 = 0x80, and 255 keeps the background. RGB16 0x0841 holds red 1, green
    // 2 and blue 1, which shift to 8, 8 and 8; the embed variant also sets the freed low bits,
    // giving 0x0F, 0x0B and 0x0F. The RGAB16 opaque bit 0x0020 is written along with the pixel and
    // reads back as the lowest green bit, 0x04.
    const OnePixelRow rows[] = {
        {"ARGB32 half black over white blends to 0x808080", Win32GUI_DrawPixelMap32, 32, TOVA_WWWPIXMAP_ARGB32, 0x80000000, 0, 0x808080},
        {"ARGB32 transparent keeps white", Win32GUI_DrawPixelMap32, 32, TOVA_WWWPIXMAP_ARGB32, 0xFF000000, 0, 0xFFFFFF},
        {"ARGB32 opaque copies", Win32GUI_DrawPixelMap32, 32, TOVA_WWWPIXMAP_ARGB32, 0x00123456, 0, 0x123456},
        {"direct ARGB32 blends the same", Win32GUI_DrawPixelMapDirect, 32, TOVA_WWWPIXMAP_ARGB32, 0x80000000, 0, 0x808080},
        {"RGB32 copies without its top byte", Win32GUI_DrawPixelMap32, 32, TOVA_WWWPIXMAP_RGB32, 0xFF123456, 0, 0x123456},
        {"RGB16 white is white", Win32GUI_DrawPixelMap32, 32, TOVA_WWWPIXMAP_RGB16, 0xFFFF, 0, 0xFFFFFF},
        {"RGB16 0x0841 truncates to 0x080808", Win32GUI_DrawPixelMap32, 32, TOVA_WWWPIXMAP_RGB16, 0x0841, 0, 0x080808},
        {"type 26 mask 128 blends", Win32GUI_DrawPixelMap32, 32, TOVA_WWWPIXMAP_SPECIAL32MASK, 0x000000, 128, 0x808080},
        {"type 26 mask 255 keeps", Win32GUI_DrawPixelMap32, 32, TOVA_WWWPIXMAP_SPECIAL32MASK, 0x000000, 255, 0xFFFFFF},
        {"32-bit surface: other types are black", Win32GUI_DrawPixelMap32, 32, TOVA_WWWPIXMAP_RGB12, 0x0FFF, 0, 0x000000},
        {"direct: RGB16 is black", Win32GUI_DrawPixelMapDirect, 32, TOVA_WWWPIXMAP_RGB16, 0xFFFF, 0, 0x000000},
        {"16-bit RGAB16 opaque bit writes", Win32GUI_DrawPixelMap16, 16, TOVA_WWWPIXMAP_RGAB16, 0x0020, 0, 0x000400},
        {"16-bit RGAB16 without it keeps", Win32GUI_DrawPixelMap16, 16, TOVA_WWWPIXMAP_RGAB16, 0x0000, 0, 0xFFFFFF},
        {"16-bit ARGB16 moves red and green up", Win32GUI_DrawPixelMap16, 16, TOVA_WWWPIXMAP_ARGB16, 0x7C00, 0, 0xFF0000},
        {"16-bit ARGB16 transparent keeps", Win32GUI_DrawPixelMap16, 16, TOVA_WWWPIXMAP_ARGB16, 0x8000, 0, 0xFFFFFF},
        {"16-bit RGB16MASK masked keeps", Win32GUI_DrawPixelMap16, 16, TOVA_WWWPIXMAP_RGB16MASK, 0x0000, 1, 0xFFFFFF},
        {"16-bit other types keep the background", Win32GUI_DrawPixelMap16, 16, TOVA_WWWPIXMAP_ARGB32, 0, 0, 0xFFFFFF},
        {"12-bit RGB12 widens", Win32GUI_DrawPixelMap12, 16, TOVA_WWWPIXMAP_RGB12, 0x0F00, 0, 0xFF0000},
        {"embed RGB16 0x0841 fills low bits", Win32GUI_EmbedDrawPixelMap, 32, TOVA_WWWPIXMAP_RGB16, 0x0841, 0, 0x0F0B0F},
        {"embed RGB16 white", Win32GUI_EmbedDrawPixelMap, 32, TOVA_WWWPIXMAP_RGB16, 0xFFFF, 0, 0xFFFFFF},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestMap m(row.type, 1, 1);
        // Picks the writer by pixel size, since a four-byte store would overrun the buffer of a
        // two-byte map.
        if (TWWWPixelMap_Class(&m.map)->fBytesPerPixel == 4)
            m.Set32(0, 0, row.pixel);
        else
            m.Set16(0, 0, static_cast<uint16_t>(row.pixel));
        if (!m.mask.empty())
            m.mask[0] = row.mask;
        WhiteCanvas c(3, 3, row.canvasBits);
        // The rectangle is left, top, width and height, so this one covers exactly the middle
        // pixel of the canvas.
        const TRect r{1, 1, 1, 1};
        row.draw(nullptr, &c.dc, &m.map, &r, 0, 0);
        EXPECT_EQ(c.surface->pixel(1, 1), row.expect);
        EXPECT_EQ(c.surface->pixel(0, 0), 0xFFFFFFu);  // nothing outside the rectangle
    }
}

// Pixels that end where an unreadable page begins: a read past the map's
// last byte faults.
struct GuardedPixels {
    // Must be declared before base, because members are initialised in declaration order and the
    // mapping size uses it.
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Two adjacent pages: the first holds the pixels, the second becomes the barrier.
    uint8_t* base = static_cast<uint8_t*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    // Runs after both members are set, and takes all access away from the second page.
    GuardedPixels() { mprotect(base + page, page, PROT_NONE); }
    ~GuardedPixels() { munmap(base, 2 * page); }
    // Places a buffer so that its final byte is the last one of the readable page. The size must
    // not exceed one page.
    uint8_t* last(size_t bytes) { return base + page - bytes; }
};

// A row of 64 one-byte pixels takes far less than 64 two-byte reads would need. A procedure that
// read this map as 16-bit would cross into the barrier page on the last row and crash the test, so
// passing means the type is checked before any pixel is read.
TEST(PixelMapDraw, SixteenBitTargetsReadNothingOfTypesTheyDoNotDraw)
{
    const TDrawPixelMapProc procs[] = {Win32GUI_DrawPixelMap16, Win32GUI_DrawPixelMap12};
    for (const TDrawPixelMapProc draw : procs) {
        TWWWPixelMapModule module{};
        TWWWPixelMap map{};
        WWWPixelMap_Initialize(&module);
        TWWWPixelMap_Initialize(&map, &module);
        TWWWPixelMap_SetType(&map, TOVA_WWWPIXMAP_CLUT8);  // one byte a pixel
        TWWWPixelMap_SetSize(&map, 64, 2);
        GuardedPixels guarded;
        const size_t bytes = static_cast<size_t>(map.fRowBytes) * 2;
        std::memset(guarded.last(bytes), 0, bytes);
        TWWWPixelMap_SetStaticPixels(&map, guarded.last(bytes), nullptr, nullptr);
        WhiteCanvas c(64, 2, 16);
        const TRect r{0, 0, 64, 2};
        draw(nullptr, &c.dc, &map, &r, 0, 0);
        EXPECT_EQ(c.surface->pixel(63, 1), 0xFFFFFFu);  // the background stays
    }
}

TEST(PixelMapDraw, SourcePointsAtTheEndsOfTheRangeDrawNothingOfTheMap)
{
    const TDrawPixelMapProc procs[] = {Win32GUI_DrawPixelMapDirect, Win32GUI_DrawPixelMap32, Win32GUI_DrawPixelMap16,
                                       Win32GUI_EmbedDrawPixelMap};
    // Goes with procs by index: the first two are four-byte types, the others two-byte, which is
    // what k < 2 below selects.
    const int32_t types[] = {TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_ARGB32, TOVA_WWWPIXMAP_RGB16, TOVA_WWWPIXMAP_RGB16};
    for (int32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        TestMap m(types[k], 2, 2);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 2; ++x)
                k < 2 ? m.Set32(x, y, 0xFF0000) : m.Set16(x, y, 0xF800);  // opaque red
        WhiteCanvas c(4, 4, 32);
        const TRect r{0, 0, 4, 4};
        // Adding even one column or row to INT32_MAX overflows, so the clipping has to notice that
        // the source point lies outside the map before stepping from it.
        procs[k](nullptr, &c.dc, &m.map, &r, INT32_MAX, INT32_MAX);
        // Only red is ruled out, because the test leaves open what else the canvas may show.
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_NE(c.surface->pixel(x, y), 0xFF0000u) << x << "," << y;
    }
}

TEST(PixelMapDraw, NothingPastTheMapsLastColumnOrRowIsRead)
{
    // Two by two pixels over a buffer of three rows, all red: the rows and
    // columns past the map must not show.
    const TDrawPixelMapProc procs[] = {Win32GUI_DrawPixelMap32, Win32GUI_DrawPixelMap16};
    const int32_t types[] = {TOVA_WWWPIXMAP_RGB32, TOVA_WWWPIXMAP_RGB16};
    for (int32_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        // Allocates three rows so that the row after the map is real memory filled with red;
        // reading too far then shows up as a wrong colour instead of passing unnoticed.
        TestMap m(types[k], 2, 3);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 2; ++x)
                k == 0 ? m.Set32(x, y, 0xFF0000) : m.Set16(x, y, 0xF800);
        // Shrinks the map to two rows while the pixel buffer keeps all three. A read at column 2
        // of row 0 would likewise land on the first red pixel of row 1.
        TWWWPixelMap_SetSize(&m.map, 2, 2);
        WhiteCanvas c(4, 4, k == 0 ? 32 : 16);
        const TRect r{0, 0, 4, 4};
        procs[k](nullptr, &c.dc, &m.map, &r, 0, 0);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(c.surface->pixel(x, y) == 0xFF0000u, x < 2 && y < 2) << x << "," << y;
    }
}

TEST(PixelMapDraw, BlendFormulaRoundsRedAndTheOthersAlike)
{
    // The last argument is the weight of the second colour out of 255. A weight of 128 gives 255 *
    // 128 / 255 = 0x80 in each channel, and a weight of 1 leaves 255 * 254 / 255 = 0xFE of the
    // first colour. Blending equal colours must return them exactly, whatever the weight.
    EXPECT_EQ(PixelMap_Blend(0x000000, 0xFFFFFF, 128), 0x808080u);
    EXPECT_EQ(PixelMap_Blend(0xFFFFFF, 0x000000, 1), 0xFEFEFEu);
    EXPECT_EQ(PixelMap_Blend(0x204060, 0x204060, 77), 0x204060u);
}

struct ModeRow {
    int32_t offscreen;
    int32_t depth;
    TDrawPixelMapProc expect;
};

TEST(PixelMapDraw, WordTwentyThreeFollowsModeAndDepth)
{
    // Without offscreen drawing the direct procedure is chosen at both depths tried. Offscreen,
    // depth 15 shares the 16-bit procedure, and depth 8, which has none of its own, falls back to
    // the direct one.
    const ModeRow rows[] = {
        {0, 32, Win32GUI_DrawPixelMapDirect}, {0, 16, Win32GUI_DrawPixelMapDirect},
        {1, 32, Win32GUI_DrawPixelMap32},     {1, 16, Win32GUI_DrawPixelMap16},
        {1, 15, Win32GUI_DrawPixelMap16},     {1, 12, Win32GUI_DrawPixelMap12},
        {1, 8, Win32GUI_DrawPixelMapDirect},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PixelMap_ProcFor(row.offscreen, row.depth), row.expect) << row.offscreen << "/" << row.depth;
}

struct TileRow {
    const char* name;
    int32_t offsetX;
    int32_t repeatX;
    int32_t firstColumn;  // the canvas column that shows map column 0 first
};

TEST(PixelMapTile, OffsetsAreBroughtIntoOneTile)
{
    // The map is 10 columns wide. Offset -3 shows column 0 again at -3 + 10 = 7; offset 13 is
    // reduced to 3, with the tile before it starting at -7. INT32_MIN leaves -8 after division by
    // 10, so column 0 first shows at 2; merely negating that offset would overflow.
    const TileRow rows[] = {
        {"offset -3 starts 3 before", -3, 1, 7},
        {"offset 13 starts 7 before", 13, 1, 3},
        {"offset 0 starts at the edge", 0, 1, 0},
        {"no repeat: one column at the offset", 4, 0, 4},
        {"the smallest offset is brought in like any other", INT32_MIN, 1, 2},
    };
    // Offscreen at depth 32 is the pairing for which the 32-bit procedure is chosen, matching the
    // canvas. The tile tests set the mode themselves, so none depends on which ran earlier.
    Display_SetMode(1, 32);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestMap m(TOVA_WWWPIXMAP_RGB32, 10, 1);
        for (int32_t x = 0; x < 10; ++x)
            m.Set32(x, 0, static_cast<uint32_t>(x + 1));  // column x reads x + 1
        WhiteCanvas c(40, 1, 32);
        // Stops at 30 of the canvas's 40 columns, leaving room to see anything drawn past the
        // right edge.
        const TRect r{0, 0, 30, 1};
        Win32GUI_TilePixelMap(nullptr, &c.dc, &m.map, &r, row.offsetX, 0, row.repeatX, 0);
        // The canvas column where map column 0 appears first.
        int32_t first = -1;
        for (int32_t x = 0; x < 30 && first < 0; ++x)
            if (c.surface->pixel(x, 0) == 1)
                first = x;
        EXPECT_EQ(first, row.firstColumn);
        EXPECT_EQ(c.surface->pixel(30, 0), 0xFFFFFFu);  // nothing past the rectangle
        // A second tile would begin 10 columns further on, so column 14 staying white proves that
        // the map was drawn once.
        if (!row.repeatX) {
            EXPECT_EQ(c.surface->pixel(row.firstColumn + 10, 0), 0xFFFFFFu);
        }
    }
}

TEST(PixelMapTile, APageLongRectangleDrawsOnlyWhatShows)
{
    // A one-pixel map over the tallest rectangle: each visible pixel drawn,
    // the rest of the walk not made (it took minutes and then wrapped round).
    Display_SetMode(1, 32);
    TestMap m(TOVA_WWWPIXMAP_RGB32, 1, 1);
    m.Set32(0, 0, 0x123456);
    WhiteCanvas c(4, 4, 32);
    // Starts 1000 rows above the canvas and reaches far below it, while only rows 0 to 3 are
    // visible. The work must therefore be limited to the visible part before the tiles are walked.
    const TRect r{0, -1000, 3, INT32_MAX};
    Win32GUI_TilePixelMap(nullptr, &c.dc, &m.map, &r, 0, 0, 1, 1);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(c.surface->pixel(x, y), 0x123456u) << x << "," << y;
        // Column 3 is on the canvas but outside the rectangle's width of 3.
        EXPECT_EQ(c.surface->pixel(3, y), 0xFFFFFFu);
    }
}

TEST(PixelMapTile, WithoutRepeatTheOneRowStaysWhereItsOffsetPutsIt)
{
    // A map of two rows, shown five rows above the rectangle: nothing of it shows.
    Display_SetMode(1, 32);
    TestMap m(TOVA_WWWPIXMAP_RGB32, 1, 2);
    m.Set32(0, 0, 0x123456);
    m.Set32(0, 1, 0x123456);
    WhiteCanvas c(2, 8, 32);
    const TRect r{0, 0, 1, 8};
    // The last two arguments repeat the map across but not down. Reducing the offset -5 by the map
    // height of 2, as is right for a repeating axis, would give -1 and put the second row on
    // canvas row 0. Left alone, the map covers rows -5 and -4.
    Win32GUI_TilePixelMap(nullptr, &c.dc, &m.map, &r, 0, -5, 1, 0);
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_EQ(c.surface->pixel(0, y), 0xFFFFFFu) << y;
}

TEST(PixelMapText, TextIntoAnArgb16MapMakesItsAreaOpaque)
{
    TestMap m(TOVA_WWWPIXMAP_ARGB16, 8, 4);
    // In this type a set top bit means transparent, so every pixel starts with it set.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            m.Set16(x, y, 0xFFFF);  // transparent white
    // Covers the left half of the map only, so the right half shows whether the clip is respected.
    const TRect clip{0, 0, 4, 4};
    Win32GUI_DrawTextIntoPixelMap(nullptr, &m.map, nullptr, "-", 1, 1, 0, 0, 8, 4, 0x000000, 0, &clip);
    for (int32_t y = 0; y < 4; ++y) {
        // The top bit must be cleared over the whole clipped area, including pixels the dash does
        // not touch, not just under its ink.
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(m.Get16(x, y) & 0x8000, 0) << x << "," << y;
        EXPECT_EQ(m.Get16(5, y), 0xFFFF);  // outside the clip: unchanged
    }
}

}  // namespace

// UTF-8 text: a byte that does not open a well-formed character draws as one
// replacement character and takes nothing after it along.
TEST(PixelMapText, MalformedUtf8DrawsAsReplacementCharacters)
{
// A macro, so that it joins with neighbouring string literals at compile time.
#define REPLACEMENT "\xEF\xBF\xBD"
    // Each byte that cannot open a character yields its own replacement, so the four-byte sequence
    // gives four and the three-byte surrogate three. Some literals are split because a hex escape
    // would otherwise absorb a following A or B as a digit.
    const struct {
        const char* name;
        std::string text;
        std::string same;  // well-formed UTF-8 of the same picture
    } rows[] = {
        {"lead byte before ASCII", "\xC3" "AB", REPLACEMENT "AB"},
        {"stray continuation byte", "A\x80" "B", "A" REPLACEMENT "B"},
        {"past the last code point", "\xF7\xBF\xBF\xBF", REPLACEMENT REPLACEMENT REPLACEMENT REPLACEMENT},
        {"encoded surrogate", "\xED\xA0\x80" "A", REPLACEMENT REPLACEMENT REPLACEMENT "A"},
    };
#undef REPLACEMENT
    // Draws on a fresh white map and returns a copy of its pixels, so two strings can be compared
    // as pictures without looking inside the decoder.
    auto draw = [](const std::string& text) {
        TestMap m(TOVA_WWWPIXMAP_RGB32, 96, 20);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 96; ++x)
                m.Set32(x, y, 0xFFFFFF);
        const TRect clip{0, 0, 96, 20};
        Win32GUI_DrawTextIntoPixelMap(nullptr, &m.map, nullptr, text.data(), static_cast<int32_t>(text.size()), 32, 0,
                                      0, 96, 20, 0x000000, 0, &clip);
        return m.pixels;
    };
    for (const auto& row : rows) {
        const std::vector<uint8_t> expected = draw(row.same);
        // Without this check two blank pictures would compare equal and the row would pass with
        // nothing drawn.
        EXPECT_TRUE(expected != draw("")) << row.name << ": the picture has ink";
        EXPECT_TRUE(draw(row.text) == expected) << row.name;
    }
}

TEST(PixelMapText, Utf8TextOfMoreThan2048UnitsDrawsNothing)
{
    std::string pairs;  // characters outside the first plane take two units each
    // Gives 1024 * 2 = 2048 units in 4096 bytes.
    for (int32_t i = 0; i < 1024; ++i)
        pairs += "\xF0\x9F\x98\x80";
    // The limit counts units, not bytes or characters: dropping one four-byte character leaves
    // 1023 * 2 units, and two letters bring it back to 2048, which still draws although it takes
    // 4094 bytes. One letter before the full string makes 2049, and then nothing is drawn, not
    // even the part that would fit.
    const struct {
        const char* name;
        std::string text;
        bool ink;
    } rows[] = {
        {"2048 one-unit characters", std::string(2048, 'W'), true},
        {"2049 one-unit characters", std::string(2049, 'W'), false},
        {"2048 units with two-unit characters", "WW" + pairs.substr(4), true},
        {"2049 units with two-unit characters", "W" + pairs, false},
    };
    for (const auto& row : rows) {
        // Sixteen columns are enough, since only the start of the text has to leave ink.
        TestMap m(TOVA_WWWPIXMAP_RGB32, 16, 20);
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 16; ++x)
                m.Set32(x, y, 0xFFFFFF);
        const TRect clip{0, 0, 16, 20};
        Win32GUI_DrawTextIntoPixelMap(nullptr, &m.map, nullptr, row.text.data(), static_cast<int32_t>(row.text.size()),
                                      32, 0, 0, 16, 20, 0x000000, 0, &clip);
        // Black text on white darkens all channels alike, so looking at one byte of each pixel is
        // enough.
        bool ink = false;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ink = ink || (m.pixels[(static_cast<size_t>(y) * 16 + x) * 4] != 0xFF);
        EXPECT_EQ(ink, row.ink) << row.name;
    }
}
