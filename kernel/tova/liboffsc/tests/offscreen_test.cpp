// Tests of off-screen drawing in both back ends against plain pictures written out here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>
#include <functional>
#include <utility>

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/liboffsc/tova_offscreen.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

constexpr uint32_t kRed = 0x00FF0000, kGreen = 0x0000FF00, kBlue = 0x000000FF, kGrey = 0x00808080;

uint16_t W565(uint32_t c) { return uint16_t(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x1F)); }

struct Depth {
    const char* name;
    int32_t type;
};
constexpr Depth kDepths[] = {{"32-bit", TOVA_WWWPIXMAP_ARGB32}, {"16-bit", TOVA_WWWPIXMAP_RGB16}};

class OffScreenTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        WWWPixelMap_Initialize(&fModule);
    }
    void TearDown() override
    {
        for (TOffScreen* o : fMade)
            fClass.fDisposeProc(o);
        WWWPixelMap_Finalize(&fModule);
        TovaTankTest::TearDown();
    }
    TOffScreen* Make(int32_t type, int32_t lw, int32_t lh, int32_t pw, int32_t ph)
    {
        EXPECT_TRUE(TOffScreenClass_Initialize(&fClass, 0, type));
        TOffScreen* o = fClass.fCreateProc(&fClass, lw, lh, pw, ph);
        EXPECT_NE(o, nullptr);
        fMade.push_back(o);
        fType = type;
        return o;
    }
    // The stored form of a colour in the current back end.
    uint32_t Stored(uint32_t c) const { return fType == TOVA_WWWPIXMAP_RGB16 ? W565(c) : c; }
    // Compares the whole buffer with a picture: one string per row, '.' untouched (0),
    // other letters through `colours`.
    void ExpectPicture(TOffScreen* o, const std::vector<std::string>& rows, const std::string& keys,
                       const std::vector<uint32_t>& colours)
    {
        int32_t pw = 0, ph = 0;
        fClass.fGetPixelSizeProc(o, &pw, &ph);
        int32_t wrong = 0;
        std::string first;
        for (int32_t y = 0; y < ph; ++y)
            for (int32_t x = 0; x < pw; ++x) {
                const char key = y < int32_t(rows.size()) && x < int32_t(rows[size_t(y)].size()) ? rows[size_t(y)][size_t(x)] : '.';
                const uint32_t want = key == '.' ? 0 : Stored(colours[keys.find(key)]);
                const uint32_t got = TOffScreen_PixelAt(o, x, y);
                if (got != want && wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got) + " for " +
                            std::to_string(want);
            }
        EXPECT_EQ(wrong, 0) << "first wrong pixel " << first;
    }

    // The key of the colour at (x, y): '.' untouched, '?' none of the colours.
    char KeyAt(TOffScreen* o, int32_t x, int32_t y, const std::string& keys, const uint32_t* colours) const
    {
        const uint32_t pixel = TOffScreen_PixelAt(o, x, y);
        for (size_t k = 0; k < keys.size(); ++k)
            if (pixel == Stored(colours[k]))
                return keys[k];
        return pixel == 0 ? '.' : '?';
    }

    TWWWPixelMapModule fModule{};
    TOffScreenClass fClass{};
    int32_t fType = 0;
    std::vector<TOffScreen*> fMade;
};

// A square of `from`..`to` (inclusive) in both directions.
std::vector<std::string> Square(int32_t size, int32_t from, int32_t to)
{
    std::vector<std::string> rows(size_t(size), std::string(size_t(size), '.'));
    for (int32_t y = from; y <= to; ++y)
        for (int32_t x = from; x <= to; ++x)
            rows[size_t(y)][size_t(x)] = 'R';
    return rows;
}

TEST_F(OffScreenTest, FillsConvertLogicalEdgesByTheEdgeMode)
{
    struct Row {
        const char* name;
        int32_t logical, edge, from, to;
    } rows[] = {
        {"ratio 2, reduce", 100, TOVA_OFFSCREEN_REDUCE_EDGE, 20, 29},
        {"ratio 2, stretch", 100, TOVA_OFFSCREEN_STRETCH_EDGE, 20, 29},
        {"ratio 666, reduce", 300, TOVA_OFFSCREEN_REDUCE_EDGE, 6, 8},
        {"ratio 666, stretch", 300, TOVA_OFFSCREEN_STRETCH_EDGE, 6, 9},
    };
    for (const Depth& d : kDepths)
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(d.name) + ", " + r.name);
            TOffScreen* o = Make(d.type, r.logical, r.logical, 200, 200);
            const TRect rect = {10, 10, 5, 5};
            fClass.fFillProc(o, &rect, kRed, r.edge);
            ExpectPicture(o, Square(200, r.from, r.to), "R", {kRed});
        }
}

TEST_F(OffScreenTest, FillsTransparencyAndBadEdgeModes)
{
    for (const Depth& d : kDepths) {
        SCOPED_TRACE(d.name);
        TOffScreen* o = Make(d.type, 8, 8, 8, 8);
        const TRect rect = {1, 1, 2, 2};
        fClass.fFillProc(o, &rect, 0xFF123456, TOVA_OFFSCREEN_REDUCE_EDGE);
        ExpectPicture(o, {}, "", {});
        {
            TovaExpectAsserts asserts;
            fClass.fFillProc(o, &rect, kRed, 2);
            EXPECT_TRUE(asserts.Saw("in_edge == TOVA_OFFSCREEN_REDUCE_EDGE") || asserts.Count() == 1);
        }
        ExpectPicture(o, {}, "", {});
        fClass.fFillProc(o, &rect, 0x80123456, TOVA_OFFSCREEN_REDUCE_EDGE);
        ExpectPicture(o, {"........", ".XX", ".XX"}, "X", {0x80123456});
        // Empty logical size: nothing is drawn.
        fClass.fSetLogicalSizeProc(o, 0, 8);
        const TRect all = {0, 0, 8, 8};
        fClass.fFillProc(o, &all, kBlue, TOVA_OFFSCREEN_REDUCE_EDGE);
        ExpectPicture(o, {"........", ".XX", ".XX"}, "X", {0x80123456});
    }
}

TEST_F(OffScreenTest, FramesAndClips)
{
    for (const Depth& d : kDepths) {
        SCOPED_TRACE(d.name);
        TOffScreen* o = Make(d.type, 16, 16, 16, 16);
        const TRect rect = {10, 10, 4, 4};
        fClass.fFrameProc(o, &rect, kGreen, 2);
        std::vector<std::string> want(16, std::string(16, '.'));
        for (int32_t y = 8; y <= 15; ++y)
            for (int32_t x = 8; x <= 15; ++x)
                if (x < 10 || x > 13 || y < 10 || y > 13)
                    want[size_t(y)][size_t(x)] = 'G';
        ExpectPicture(o, want, "G", {kGreen});

        // A clip keeps a fill inside it, and the logical clip is kept as given.
        const TRect clip = {1, 1, 3, 2};
        fClass.fSetLogicalClipProc(o, &clip);
        TRect back{};
        fClass.fGetLogicalClipProc(o, &back);
        EXPECT_EQ(back.fX, 1);
        EXPECT_EQ(back.fWidth, 3);
        const TRect all = {0, 0, 16, 16};
        fClass.fFillProc(o, &all, kBlue, TOVA_OFFSCREEN_REDUCE_EDGE);
        std::vector<std::string> clipped = want;
        clipped[1].replace(1, 3, "BBB");
        clipped[2].replace(1, 3, "BBB");
        ExpectPicture(o, clipped, "GB", {kGreen, kBlue});
        // A new logical size resets the clip to the whole of it.
        fClass.fSetLogicalSizeProc(o, 16, 16);
        fClass.fGetLogicalClipProc(o, &back);
        EXPECT_EQ(back.fWidth, 16);
        EXPECT_EQ(back.fHeight, 16);
    }
}

// The clip a new logical size sets goes through the class's clip procedure,
// so that a class that replaced it hears of it.
TEST_F(OffScreenTest, ANewLogicalSizeSetsItsClipThroughTheClass)
{
    static std::vector<TRect> heard;
    static void (*own)(TOffScreen*, const TRect*) = nullptr;
    heard.clear();
    TOffScreen* o = Make(TOVA_WWWPIXMAP_RGB32, 16, 16, 16, 16);
    own = fClass.fSetLogicalClipProc;
    fClass.fSetLogicalClipProc = [](TOffScreen* self, const TRect* rect) {
        heard.push_back(*rect);
        own(self, rect);
    };
    fClass.fSetLogicalSizeProc(o, 8, 4);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].fWidth, 8);
    EXPECT_EQ(heard[0].fHeight, 4);
    TRect back{};
    fClass.fGetLogicalClipProc(o, &back);
    EXPECT_EQ(back.fWidth, 8);
}

TEST_F(OffScreenTest, BorderSidesMeetOnTheCornerDiagonals)
{
    const std::vector<std::string> want = {
        "TTTTTTTTTT", "LTTTTTTTTR", "LL......RR", "LL......RR", "LL......RR",
        "LL......RR", "LL......RR", "LL......RR", "LLBBBBBBRR", "LBBBBBBBBR",
    };
    for (const Depth& d : kDepths) {
        SCOPED_TRACE(d.name);
        TOffScreen* o = Make(d.type, 10, 10, 10, 10);
        const TRect outer = {0, 0, 10, 10}, inner = {2, 2, 6, 6};
        const uint32_t colours[4] = {kRed, kGreen, kBlue, kGrey};  // top, right, bottom, left
        fClass.fBorderProc(o, &outer, &inner, colours);
        ExpectPicture(o, want, "TRBL", {kRed, kGreen, kBlue, kGrey});
    }
}

TEST_F(OffScreenTest, BorderEdgesConvertByTheBackEnd)
{
    // Logical 30 on 20 pixels (ratio 666): the inner edges 4 and 26 fall
    // between pixels. The 32-bit back end turns every edge down; the 16-bit
    // one turns the near edges up and the far ones down, so its top and left
    // sides are a pixel wider. Through the middle of the box:
    struct Row {
        const char* name;
        int32_t type;
        const char* column;  // x = 10, top to bottom
        const char* row;     // y = 10, left to right
    } rows[] = {
        {"32-bit", TOVA_WWWPIXMAP_ARGB32, "TT...............BB.", "LL...............RR."},
        {"16-bit", TOVA_WWWPIXMAP_RGB16, "TTT..............BB.", "LLL..............RR."},
    };
    const std::string keys = "TRBL";
    const uint32_t colours[4] = {kRed, kGreen, kBlue, kGrey};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TOffScreen* o = Make(r.type, 30, 30, 20, 20);
        const TRect outer = {0, 0, 30, 30}, inner = {4, 4, 22, 22};
        fClass.fBorderProc(o, &outer, &inner, colours);
        std::string column, row;
        for (int32_t i = 0; i < 20; ++i) {
            column += KeyAt(o, 10, i, keys, colours);
            row += KeyAt(o, i, 10, keys, colours);
        }
        EXPECT_EQ(column, r.column);
        EXPECT_EQ(row, r.row);
    }
}

TEST_F(OffScreenTest, CornerDiagonalsTruncateTheFirstRowInTheClipAndRoundTheRest)
{
    // A 3 x 2 corner box (slope 1.5 pixels a row): its second row meets the
    // diagonal at 1.5, which rounds to 2 when the row follows another in the
    // clip, and truncates to 1 when it is the first row the clip lets in.
    struct Row {
        const char* name;
        TRect clip;
        const char* start;  // the first three pixels of pixel row 1
    } rows[] = {
        {"whole box", {0, 0, 10, 10}, "LLT"},
        {"clip from row 1", {0, 1, 10, 9}, "LTT"},
    };
    const uint32_t colours[4] = {kRed, kGreen, kBlue, kGrey};
    for (const Depth& d : kDepths)
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(d.name) + ", " + r.name);
            TOffScreen* o = Make(d.type, 10, 10, 10, 10);
            fClass.fSetLogicalClipProc(o, &r.clip);
            const TRect outer = {0, 0, 10, 10}, inner = {3, 2, 4, 6};
            fClass.fBorderProc(o, &outer, &inner, colours);
            std::string start;
            for (int32_t x = 0; x < 3; ++x)
                start += KeyAt(o, x, 1, "TRBL", colours);
            EXPECT_EQ(start, r.start);
        }
}

// A source map over caller pixels.
struct Source {
    TWWWPixelMap map;
    Source(TWWWPixelMapModule* module, int32_t type, int32_t w, int32_t h, void* pixels, void* mask = nullptr)
    {
        TWWWPixelMap_Initialize(&map, module);
        TWWWPixelMap_SetType(&map, type);
        TWWWPixelMap_SetSize(&map, w, h);
        TWWWPixelMap_SetStaticPixels(&map, pixels, mask, nullptr);
    }
    ~Source() { TWWWPixelMap_Finalize(&map); }
};

TEST_F(OffScreenTest, PixelMapsCopyWithAllOrNothingTransparency)
{
    // 32-bit back end: ARGB32 pixels with top byte 0xFF are skipped, others copied as they are.
    TOffScreen* o = Make(TOVA_WWWPIXMAP_ARGB32, 4, 4, 4, 4);
    uint32_t clear[16];
    std::fill(std::begin(clear), std::end(clear), 0xFF00FF00u);
    Source all(&fModule, TOVA_WWWPIXMAP_ARGB32, 4, 4, clear);
    const TRect s44 = {0, 0, 4, 4};
    fClass.fBlitProc(o, 0, 0, &all.map, &s44);
    ExpectPicture(o, {}, "", {});
    uint32_t mixed[4] = {0x00FF0000, 0xFF00FF00, 0x7F0000FF, 0x00808080};
    Source two(&fModule, TOVA_WWWPIXMAP_ARGB32, 2, 2, mixed);
    const TRect s22 = {0, 0, 2, 2};
    fClass.fBlitProc(o, 1, 1, &two.map, &s22);
    ExpectPicture(o, {"....", ".R.", ".BG"}, "RBG", {0x00FF0000, 0x7F0000FF, 0x00808080});
    // A source rectangle reaching past the map draws only what the map has.
    const TRect past = {1, 1, 2, 1};
    fClass.fBlitProc(o, 0, 3, &two.map, &past);
    ExpectPicture(o, {"....", ".R.", ".BG", "G"}, "RBG", {0x00FF0000, 0x7F0000FF, 0x00808080});
    {
        uint16_t p16[4] = {};
        Source wrong(&fModule, TOVA_WWWPIXMAP_RGB16, 2, 2, p16);
        TovaExpectAsserts asserts;
        fClass.fBlitProc(o, 0, 0, &wrong.map, &s22);
        EXPECT_EQ(asserts.Count(), 1u);
    }

    // 16-bit back end: each 16-bit source type has its own transparency test.
    struct Row {
        const char* name;
        int32_t type;
        uint16_t pixels[2];
        uint8_t mask[2];
        const char* picture;
    } rows[] = {
        {"RGB16", TOVA_WWWPIXMAP_RGB16, {0x1234, 0x8001}, {0, 0}, "AB"},
        {"ARGB16, bit 15 transparent", TOVA_WWWPIXMAP_ARGB16, {0x1234, 0x8001}, {0, 0}, "A."},
        {"RGAB16, bit 5 opaque", TOVA_WWWPIXMAP_RGAB16, {0x0020, 0x8001}, {0, 0}, "A."},
        {"RGB16MASK", TOVA_WWWPIXMAP_RGB16MASK, {0x1234, 0x8001}, {255, 0}, ".B"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TOffScreen* p = Make(TOVA_WWWPIXMAP_RGB16, 2, 1, 2, 1);
        uint16_t pixels[2] = {r.pixels[0], r.pixels[1]};
        uint8_t mask[2] = {r.mask[0], r.mask[1]};
        Source src(&fModule, r.type, 2, 1, pixels, mask);
        const TRect s21 = {0, 0, 2, 1};
        fClass.fBlitProc(p, 0, 0, &src.map, &s21);
        for (int32_t x = 0; x < 2; ++x) {
            const uint32_t want = r.picture[x] == '.' ? 0 : r.pixels[x];
            EXPECT_EQ(TOffScreen_PixelAt(p, x, 0), want) << x;
        }
    }
}

TEST_F(OffScreenTest, PixelMapsScaleByRowAndColumnFactors)
{
    // Logical 10 × 10 on 20 × 20 pixels: a 2 × 2 source covers 4 × 4 pixels;
    // rows take source rows 0, 1, 1 and then 2, which is past the map and skipped.
    for (const Depth& d : kDepths) {
        SCOPED_TRACE(d.name);
        TOffScreen* o = Make(d.type, 10, 10, 20, 20);
        uint32_t p32[4] = {kRed, kGreen, kBlue, kGrey};
        uint16_t p16[4] = {W565(kRed), W565(kGreen), W565(kBlue), W565(kGrey)};
        Source src(&fModule, d.type == TOVA_WWWPIXMAP_RGB16 ? TOVA_WWWPIXMAP_RGB16 : TOVA_WWWPIXMAP_RGB32, 2, 2,
                   d.type == TOVA_WWWPIXMAP_RGB16 ? static_cast<void*>(p16) : static_cast<void*>(p32));
        const TRect s = {0, 0, 2, 2};
        fClass.fBlitProc(o, 0, 0, &src.map, &s);
        ExpectPicture(o, {"RRGG", "BBLL", "BBLL"}, "RGBL", {kRed, kGreen, kBlue, kGrey});
    }
}

TEST_F(OffScreenTest, RowAccessWalksTheRectangle)
{
    for (const Depth& d : kDepths) {
        SCOPED_TRACE(d.name);
        TOffScreen* o = Make(d.type, 8, 6, 8, 6);
        const int32_t bpp = d.type == TOVA_WWWPIXMAP_RGB16 ? 2 : 4;
        TOffScreenAccess whole;
        TOffScreen_BeginAccess(o, &whole);
        EXPECT_EQ(whole.fBytesPerPixel, bpp);
        EXPECT_EQ(whole.fBytesPerLine, 8 * bpp);
        EXPECT_EQ(whole.fRect.fHeight, 6);
        auto* origin = static_cast<uint8_t*>(TOffScreenAccess_PixelAddress(&whole, 0, 0));
        TOffScreen_EndAccess(o, &whole);

        const TRect rect = {2, 3, 4, 2};
        TOffScreenAccess a;
        TOffScreen_BeginRectAccess(o, &rect, &a);
        EXPECT_EQ(a.fNextRow, 3);
        auto* p = static_cast<uint8_t*>(TOffScreenAccess_PixelAddress(&a, 1, 1));
        EXPECT_EQ(p - origin, (4 * 8 + 3) * bpp);
        EXPECT_EQ(static_cast<uint8_t*>(TOffScreenAccess_NextRow(&a)) - origin, (3 * 8 + 2) * bpp);
        EXPECT_EQ(static_cast<uint8_t*>(TOffScreenAccess_NextRow(&a)) - origin, (4 * 8 + 2) * bpp);
        EXPECT_EQ(TOffScreenAccess_NextRow(&a), nullptr);
        TOffScreen_EndRectAccess(o, &a);

        TOffScreen_BeginRectAccess(o, &rect, &a);
        int32_t rowsLeft = 0, pixels = 0;
        EXPECT_EQ(static_cast<uint8_t*>(TOffScreenAccess_NextRun(&a, &rowsLeft, &pixels)) - origin, (3 * 8 + 2) * bpp);
        EXPECT_EQ(rowsLeft, 2);
        EXPECT_EQ(pixels, 4);
        EXPECT_EQ(TOffScreenAccess_NextRun(&a, &rowsLeft, &pixels), nullptr);
        // Written through the access, read back as drawn.
        TOffScreenAccess_PixelAddress(&a, 0, 0);
        if (bpp == 2)
            *static_cast<uint16_t*>(TOffScreenAccess_PixelAddress(&a, 0, 0)) = 0x1234;
        else
            *static_cast<uint32_t*>(TOffScreenAccess_PixelAddress(&a, 0, 0)) = 0x1234;
        TOffScreen_EndRectAccess(o, &a);
        EXPECT_EQ(TOffScreen_PixelAt(o, 2, 3), 0x1234u);
    }
}

TEST_F(OffScreenTest, ClassesExistForThreeColourTypes)
{
    TOffScreenClass cls;
    for (int32_t type : {1, 2, 4})
        EXPECT_TRUE(TOffScreenClass_Initialize(&cls, 0, type)) << type;
    TovaClearDebugText();
    EXPECT_FALSE(TOffScreenClass_Initialize(&cls, 0, 3));
    EXPECT_NE(TovaDebugText().find("TOffScreenClass_Initialize: Not Implemented Color Type!: 3"), std::string::npos);
    for (int32_t type : {0, 31}) {
        TovaExpectAsserts asserts;
        EXPECT_FALSE(TOffScreenClass_Initialize(&cls, 0, type));
        EXPECT_EQ(asserts.Count(), 1u);
    }
    EXPECT_NE(TovaDebugText().find("Illigal Color Type!: 0x1f"), std::string::npos);
    ASSERT_TRUE(TOffScreenClass_Initialize(&cls, 0, TOVA_WWWPIXMAP_RGB16));
    EXPECT_EQ(cls.fCreateProc(&cls, 0, 0, 0, 5), nullptr);
    // Two negative sizes multiply to a positive count of bytes, but give no buffer either.
    EXPECT_EQ(cls.fCreateProc(&cls, 5, 5, -5, -5), nullptr);
    EXPECT_EQ(cls.fCreateProc(&cls, 5, 5, -5, 5), nullptr);
    TOffScreenGlobals g{};
    OffScreen_Initialize(&g);
    EXPECT_EQ(g.fWord1, -1);
    OffScreen_Finalize(&g);
}

// Rectangles whose far edges lie past the largest 32-bit coordinate (a clip
// meaning "everything", a frame as thick as can be) still cover what of them
// falls in the buffer, at one and two pixels a logical unit.
TEST_F(OffScreenTest, RectanglesReachingPastTheLargestCoordinateDrawWhatFallsInTheBuffer)
{
    struct Row {
        const char* name;
        int32_t logical;  // on 8 x 4 pixels
        int32_t op;       // 0 fill, 1 clip then fill, 2 frame
        TRect rect;
        std::vector<std::string> want;
    } rows[] = {
        {"fill to the far edge, ratio 1", 8, 0, {3, 1, INT32_MAX, INT32_MAX}, {"........", "...RRRRR", "...RRRRR", "...RRRRR"}},
        {"fill to the far edge, ratio 2", 4, 0, {1, 1, INT32_MAX, INT32_MAX}, {"........", "........", "..RRRRRR", "..RRRRRR"}},
        {"clip of everything, ratio 1", 8, 1, {0, 0, INT32_MAX, INT32_MAX}, {"RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR"}},
        {"clip of everything, ratio 2", 4, 1, {0, 0, INT32_MAX, INT32_MAX}, {"RRRRRRRR", "RRRRRRRR", "RRRRRRRR", "RRRRRRRR"}},
        {"clip from the middle on, ratio 2", 4, 1, {2, 1, INT32_MAX, INT32_MAX}, {"........", "........", "....RRRR", "....RRRR"}},
        {"frame of any thickness, ratio 1", 8, 2, {2, 1, 3, 2}, {"RRRRRRRR", "RR...RRR", "RR...RRR", "RRRRRRRR"}},
        {"frame of any thickness, ratio 2", 4, 2, {1, 0, 1, 1}, {"RR..RRRR", "RR..RRRR", "RRRRRRRR", "RRRRRRRR"}},
    };
    for (const Depth& d : kDepths)
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(d.name) + ", " + r.name);
            TOffScreen* o = Make(d.type, r.logical, r.logical / 2, 8, 4);
            const TRect all = {0, 0, r.logical, r.logical / 2};
            if (r.op == 0) {
                fClass.fFillProc(o, &r.rect, kRed, TOVA_OFFSCREEN_STRETCH_EDGE);
            } else if (r.op == 1) {
                fClass.fSetLogicalClipProc(o, &r.rect);
                fClass.fFillProc(o, &all, kRed, TOVA_OFFSCREEN_STRETCH_EDGE);
            } else {
                fClass.fFrameProc(o, &r.rect, kRed, INT32_MAX);
            }
            ExpectPicture(o, r.want, "R", {kRed});
        }
}

// A row access lends only addresses inside the buffer: a rectangle reaching
// past it is walked over the part inside, and a pixel outside has no address.
TEST_F(OffScreenTest, RowAccessLendsNothingOutsideTheBuffer)
{
    struct Row {
        const char* name;
        TRect rect;
        int32_t x, y, width, height;  // the part inside the 8 x 6 buffer, 0 x 0 for none
    } rows[] = {
        {"over the top-left corner", {-2, -1, 4, 3}, 0, 0, 2, 2},
        {"over the bottom-right corner", {6, 4, 5, 5}, 6, 4, 2, 2},
        {"wider than the buffer", {-100, 2, 1000, 1}, 0, 2, 8, 1},
        {"wholly outside", {20, 20, 3, 3}, 0, 0, 0, 0},
        {"of a negative size", {2, 2, -3, -3}, 0, 0, 0, 0},
    };
    for (const Depth& d : kDepths)
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(d.name) + ", " + r.name);
            TOffScreen* o = Make(d.type, 8, 6, 8, 6);
            const int32_t bpp = d.type == TOVA_WWWPIXMAP_RGB16 ? 2 : 4;
            TOffScreenAccess a;
            TOffScreen_BeginRectAccess(o, &r.rect, &a);
            const uint8_t* origin = a.fPageAddress;
            for (int32_t row = 0; row < r.height; ++row) {
                auto* p = static_cast<uint8_t*>(TOffScreenAccess_NextRow(&a));
                EXPECT_EQ(p - origin, ((r.y + row) * 8 + r.x) * bpp) << row;
            }
            EXPECT_EQ(TOffScreenAccess_NextRow(&a), nullptr);
            for (const auto& [x, y] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{r.width, 0}, std::pair{0, r.height}})
                EXPECT_EQ(TOffScreenAccess_PixelAddress(&a, x, y), nullptr) << x << "," << y;
            TOffScreen_EndRectAccess(o, &a);
            TOffScreen_BeginRectAccess(o, &r.rect, &a);
            int32_t runRows = 0, pixels = 0;
            void* run = TOffScreenAccess_NextRun(&a, &runRows, &pixels);
            EXPECT_EQ(run != nullptr, r.height > 0);
            if (run) {
                EXPECT_EQ(runRows, r.height);
                EXPECT_EQ(pixels, r.width);
            }
            TOffScreen_EndRectAccess(o, &a);
        }
}

// Every procedure given no off-screen reports it and does nothing, as the
// drawing ones do for no rectangle.
TEST_F(OffScreenTest, NoOffScreenOrRectangleIsReportedAndDoesNothing)
{
    ASSERT_TRUE(TOffScreenClass_Initialize(&fClass, 0, TOVA_WWWPIXMAP_ARGB32));
    const TRect r = {0, 0, 2, 2};
    const uint32_t colours[4] = {kRed, kRed, kRed, kRed};
    int32_t w = 7, h = 7;
    TRect clip{};
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"set logical size", [&] { fClass.fSetLogicalSizeProc(nullptr, 4, 4); }},
        {"get logical size", [&] { fClass.fGetLogicalSizeProc(nullptr, &w, &h); }},
        {"get pixel size", [&] { fClass.fGetPixelSizeProc(nullptr, &w, &h); }},
        {"fill", [&] { fClass.fFillProc(nullptr, &r, kRed, TOVA_OFFSCREEN_REDUCE_EDGE); }},
        {"frame", [&] { fClass.fFrameProc(nullptr, &r, kRed, 1); }},
        {"border", [&] { fClass.fBorderProc(nullptr, &r, &r, colours); }},
        {"set clip", [&] { fClass.fSetLogicalClipProc(nullptr, &r); }},
        {"get clip", [&] { fClass.fGetLogicalClipProc(nullptr, &clip); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        TovaExpectAsserts asserts;
        call();
        EXPECT_TRUE(asserts.Saw("self != tova_nil"));
    }
    TOffScreen* o = Make(TOVA_WWWPIXMAP_ARGB32, 4, 4, 4, 4);
    const std::pair<const char*, std::function<void()>> nils[] = {
        {"fill", [&] { fClass.fFillProc(o, nullptr, kRed, TOVA_OFFSCREEN_REDUCE_EDGE); }},
        {"frame", [&] { fClass.fFrameProc(o, nullptr, kRed, 1); }},
        {"border without the outer", [&] { fClass.fBorderProc(o, nullptr, &r, colours); }},
        {"border without the inner", [&] { fClass.fBorderProc(o, &r, nullptr, colours); }},
        {"set clip", [&] { fClass.fSetLogicalClipProc(o, nullptr); }},
        {"get clip", [&] { fClass.fGetLogicalClipProc(o, nullptr); }},
    };
    for (const auto& [name, call] : nils) {
        SCOPED_TRACE(name);
        TovaExpectAsserts asserts;
        call();
        EXPECT_GE(asserts.Count(), 1u);
    }
    ExpectPicture(o, {}, "", {});
}

// What a draw-through procedure was handed, and its drawing: every pixel of
// the map it is given, found through the map's own row bytes.
struct DrawnThrough {
    int32_t calls = 0;
    intptr_t values[12] = {};
    int32_t type = 0, width = 0, height = 0;
    TRect clip{};
};
DrawnThrough gThrough;

void PaintThrough(intptr_t v0, TWWWPixelMap* map, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4, intptr_t v5,
                  intptr_t v6, intptr_t v7, intptr_t v8, intptr_t v9, intptr_t v10, intptr_t v11, const TRect* clip)
{
    ++gThrough.calls;
    const intptr_t values[12] = {v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11};
    std::copy(std::begin(values), std::end(values), gThrough.values);
    gThrough.type = map->fPixelMapType;
    gThrough.width = map->fWidth;
    gThrough.height = map->fHeight;
    gThrough.clip = *clip;
    auto* base = static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr));
    for (int32_t y = 0; y < map->fHeight; ++y)
        for (int32_t x = 0; x < map->fWidth; ++x) {
            uint8_t* row = base + size_t(y) * size_t(map->fRowBytes);
            if (map->fPixelMapType == TOVA_WWWPIXMAP_RGB16)
                reinterpret_cast<uint16_t*>(row)[x] = uint16_t(W565(kRed));
            else
                reinterpret_cast<uint32_t*>(row)[x] = kRed;
        }
    TWWWPixelMap_UnlockPixel(map);
}

// The procedure draws into the page itself, laid out as the off-screen lays
// it out, whatever its width; it gets the values and the pixel clip.
TEST_F(OffScreenTest, DrawingThroughHandsTheProcedureThePageAsItIsLaidOut)
{
    for (const Depth& d : kDepths)
        for (int32_t width : {4, 3}) {
            SCOPED_TRACE(std::string(d.name) + ", width " + std::to_string(width));
            ASSERT_TRUE(TOffScreenClass_Initialize(&fClass, reinterpret_cast<intptr_t>(PaintThrough), d.type));
            fType = d.type;
            TOffScreen* o = fClass.fCreateProc(&fClass, width, 3, width, 3);
            ASSERT_NE(o, nullptr);
            fMade.push_back(o);
            const TRect clip = {1, 1, 2, 1};
            fClass.fSetLogicalClipProc(o, &clip);
            gThrough = {};
            {
                TovaExpectAsserts asserts;
                fClass.fDrawThroughProc(o, &fModule, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21);
                EXPECT_EQ(asserts.Count(), 0u);
            }
            EXPECT_EQ(gThrough.calls, 1);
            for (int32_t k = 0; k < 12; ++k)
                EXPECT_EQ(gThrough.values[k], 10 + k) << k;
            EXPECT_EQ(gThrough.type, d.type);
            EXPECT_EQ(gThrough.width, width);
            EXPECT_EQ(gThrough.height, 3);
            EXPECT_TRUE(TRect_IsEqual(&gThrough.clip, &clip));
            ExpectPicture(o, std::vector<std::string>(3, std::string(size_t(width), 'R')), "R", {kRed});
        }
    // Without a procedure the call is reported and draws nothing.
    ASSERT_TRUE(TOffScreenClass_Initialize(&fClass, 0, TOVA_WWWPIXMAP_ARGB32));
    TOffScreen* o = Make(TOVA_WWWPIXMAP_ARGB32, 2, 2, 2, 2);
    TovaExpectAsserts asserts;
    fClass.fDrawThroughProc(o, &fModule, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(asserts.Count(), 1u);
    ExpectPicture(o, {}, "", {});
}

// Far from the origin the edges still convert exactly: 2000 pixels in, at
// ratios 2 and 666 thousandths.
TEST_F(OffScreenTest, FarCoordinatesConvertByTheSameRounding)
{
    struct Row {
        const char* name;
        int32_t logical, edge, x, width, from, to;  // pixels from..to filled
    } rows[] = {
        {"ratio 2, reduce", 1050, TOVA_OFFSCREEN_REDUCE_EDGE, 1000, 5, 2000, 2009},
        {"ratio 2, stretch", 1050, TOVA_OFFSCREEN_STRETCH_EDGE, 1000, 5, 2000, 2009},
        {"ratio 666, reduce", 3150, TOVA_OFFSCREEN_REDUCE_EDGE, 3000, 4, 1998, 1999},
        {"ratio 666, stretch", 3150, TOVA_OFFSCREEN_STRETCH_EDGE, 3000, 4, 1998, 2000},
    };
    for (const Depth& d : kDepths)
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(d.name) + ", " + r.name);
            TOffScreen* o = Make(d.type, r.logical, 1, 2100, 1);
            const TRect rect = {r.x, 0, r.width, 1};
            fClass.fFillProc(o, &rect, kRed, r.edge);
            std::string row(2100, '.');
            row.replace(size_t(r.from), size_t(r.to - r.from + 1), size_t(r.to - r.from + 1), 'R');
            ExpectPicture(o, {row}, "R", {kRed});
        }
}

// A source rectangle past the map's right edge takes none of the bytes that
// follow a row (the next row's first pixel here).
TEST_F(OffScreenTest, ASourcePastTheMapsRightEdgeTakesNothingAfterItsRows)
{
    TOffScreen* o = Make(TOVA_WWWPIXMAP_ARGB32, 4, 2, 4, 2);
    uint32_t pixels[4] = {kRed, kGreen, kBlue, kGrey};  // two rows of two
    Source two(&fModule, TOVA_WWWPIXMAP_ARGB32, 2, 2, pixels);
    ASSERT_EQ(two.map.fRowBytes, 8);
    const TRect past = {1, 0, 3, 1};
    fClass.fBlitProc(o, 0, 0, &two.map, &past);
    ExpectPicture(o, {"G"}, "G", {kGreen});
}

}  // namespace

