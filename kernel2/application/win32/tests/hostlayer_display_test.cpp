// The display interface drawn into a headless pane bitmap through the procedures table.
#include "application/win32/hostlayer_Display.h"

#include "tova/libcodec/tests/codec_test_support.h"

#include <cstring>
#include <string>

#include "platform/loop/loop.h"
#include "platform/loop/window.h"

using namespace tova2;

namespace {

// Works on a 12 by 12 pane that has no window, so drawing is judged by reading the pane's own
// bitmap. Some tests call the Display_ functions directly, others go through fProcs and fEmbed,
// which Display_Initialize fills.
class DisplayTest : public CodecTest {
protected:
    void SetUp() override
    {
        CodecTest::SetUp();
        Init(1, 32);
        Display_RebuildPaneBitmap(&fPane, 12, 12);
        Fill(0xFFFFFF);
    }
    void TearDown() override
    {
        // The display layer is finalised before the codec fixture it was set up on top of, the
        // reverse of SetUp.
        Display_Finalize();
        CodecTest::TearDown();
    }
    // Tests call this a second time, with no Display_Finalize between, to get the table for
    // another depth or host language. What was read from fProcs before such a call has to be read
    // again.
    void Init(tova_bool buffered, int32_t depth)
    {
        fHost.fBuffered = buffered;
        fHost.fDepth = depth;
        Display_Initialize(&fHost, &fProcs, &fEmbed);
    }
    void Fill(uint32_t rgb)
    {
        // Goes straight to the memory context and past the Display_ functions. The colour is given
        // as 0xRRGGBB and converted, because the plat calls take a colour with red in the lowest
        // byte.
        plat::gfx::FillRect(fPane.fMemory, {0, 0, 12, 12}, plat::gfx::ColorRefFromRgb(rgb));
        // The rectangle is emptied so that a later check of fDirty sees just what was drawn after
        // the fill.
        fPane.fDirty = {0, 0, 0, 0};
    }
    // Gives the pixel as 0xRRGGBB, the order the Display_ calls take. A plat fill with 0x0000FF
    // therefore reads back here as 0xFF0000.
    uint32_t At(int32_t x, int32_t y) const { return fPane.fBitmap->pixel(x, y); }
    plat::gfx::DrawContext* Dc() { return &fPane.fMemory; }
    // The slot is looked up at each call, not kept, so after Init(1, 12) it gives the 12-bit
    // variant. The table stores untyped entries, so TDrawPixelMapProc has to match the signature
    // of what is stored there.
    TDrawPixelMapProc Slot16() const { return reinterpret_cast<TDrawPixelMapProc>(fProcs.fSlots[kDisplay_DrawPixelMap]); }

    TDisplayHost fHost;
    TAWSDisplayProcs fProcs{};
    TAWSEmbedInterface fEmbed{};
    CDisplayPane fPane;
};

TEST_F(DisplayTest, AnEmptyDestinationDrawsNothingAndLeavesTheDirtyRectangle)
{
    TWWWPixelMap* map = Make(TOVA_WWWPIXMAP_RGB32, 4, 4, {0x000000});
    // No width, no height and a negative width. The last would reach left of x 2 if its sign were
    // ignored, which is why the whole pane is searched afterwards and not just the area right of
    // the origin.
    const TRect empties[] = {{2, 2, 0, 5}, {2, 2, 5, 0}, {2, 2, -3, 4}};
    for (int32_t depth : {12, 16, 32}) {
        Init(1, depth);
        for (const TRect& r : empties) {
            Display_FillRect(&fPane, Dc(), &r, 0x000000);
            Slot16()(&fPane, Dc(), map, &r, 0, 0);
            Display_TilePixelMap(&fPane, Dc(), map, &r, -1, -1, 1, 1);
            Display_Outline(&fPane, Dc(), &r);
        }
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 12; ++x)
                ASSERT_EQ(At(x, y), 0xFFFFFFu) << depth << " " << x << "," << y;
        // An empty rectangle must not be joined either: a join with the origin (2, 2) would make
        // later copies to the window larger than what was drawn.
        EXPECT_EQ(fPane.fDirty.fWidth, 0) << depth;
    }
}

TEST_F(DisplayTest, AlphaPixelsBlendWithTheDestination)
{
    // The top byte is the weight of the destination, not of the source: each channel is (source *
    // (255 - a) + destination * a) / 255. For 0x80FF0000 over white, green is (0 * 127 + 255 *
    // 128) / 255 = 128, or 0x80, and red stays 255.
    struct Case {
        uint32_t pixel, want;
    } cases[] = {
        {0x00123456, 0x123456},  // alpha 0: copied
        {0xFF123456, 0xFFFFFF},  // 255: the destination stays
        {0x80FF0000, 0xFF8080},  // 128 over white
        {0x01000000, 0x010101},  // 1: almost the source
        {0xFE000000, 0xFEFEFE},  // 254: almost the destination
    };
    for (const Case& c : cases) {
        // A fresh white ground for each case, otherwise a case would blend with the result of the
        // one before.
        Fill(0xFFFFFF);
        TWWWPixelMap* map = Make(TOVA_WWWPIXMAP_ARGB32, 1, 1, {c.pixel});
        const TRect r = {3, 3, 1, 1};
        Slot16()(&fPane, Dc(), map, &r, 0, 0);
        EXPECT_EQ(At(3, 3), c.want) << std::hex << c.pixel;
    }
    // The third argument weighs the second colour: green is 255 * 191 / 255 = 0xBF and blue 255 *
    // 64 / 255 = 0x40. In the next check green is (1 * 254 + 129) / 255 = 1.502 and blue 127 / 255
    // = 0.498, which lie just on either side of a half and so tell rounding from truncation.
    EXPECT_EQ(Display_Blend(0x00FF00, 0x0000FF, 64), 0x00BF40u);
    // The rounding: green 1 over 129 at weight 1 gives 2, blue 0 over 127 gives 0.
    EXPECT_EQ(Display_Blend(0x000100, 0x00817F, 1), 0x000200u);
}

TEST_F(DisplayTest, TilesStartWithAPartialTileAtNegativeOrigins)
{
    // Columns 0 to 3 of the tile in four greys.
    TWWWPixelMap* map = Make(TOVA_WWWPIXMAP_RGB32, 4, 2, {0x000000, 0x404040, 0x808080, 0xC0C0C0});
    // The column shown at x is (x - origin) modulo 4, taken as a non-negative remainder. Origin -6
    // gives column 2 at x 0 and 9 mod 4 = 1 at x 3. Origin 5 gives -5 at x 0, which must wrap to
    // column 3; the % of C++ would give -1.
    struct Case {
        int32_t origin;
        tova_bool across;
        uint32_t at0, at3;  // the pixels at x 0 and 3
    } cases[] = {
        {-1, 1, 0x404040, 0x000000},
        {-6, 1, 0x808080, 0x404040},
        {5, 1, 0xC0C0C0, 0x808080},
        {-1, 0, 0x404040, 0xFFFFFF},  // one tile only, shifted left by one
    };
    for (const Case& c : cases) {
        Fill(0xFFFFFF);
        const TRect r = {0, 0, 10, 4};
        // With the last argument 0 the tile is drawn once downwards. It is two rows high, so rows
        // 0 and 1 are covered and row 2 stays white although the rectangle has four rows.
        Display_TilePixelMap(&fPane, Dc(), map, &r, c.origin, 0, c.across, 0);
        EXPECT_EQ(At(0, 0), c.at0) << c.origin;
        EXPECT_EQ(At(3, 1), c.at3) << c.origin;
        EXPECT_EQ(At(0, 2), 0xFFFFFFu) << "no repetition down";
    }
}

TEST_F(DisplayTest, ABorderSideOfNoColourIsSkippedAndStylesShadeTheOthers)
{
    // The inner rectangle leaves a strip three pixels wide on each side. Colours and styles are
    // given in the order top, right, bottom, left, and the sample points lie mid-strip, clear of
    // the corners where two sides meet.
    const TRect outer = {0, 0, 12, 12}, inner = {3, 3, 6, 6};
    const TColor colors[4] = {kBorder_NoSide, 0x00FF00, 0x0000FF, 0xFFFF00};
    const int32_t plain[4] = {0, 0, 0, 0};
    Display_DrawBorders(&fPane, Dc(), &outer, &inner, colors, plain);
    // The top side has no colour, so the white ground shows through; (6, 6) below checks that the
    // inside is left alone as well.
    EXPECT_EQ(At(6, 1), 0xFFFFFFu);
    EXPECT_EQ(At(10, 6), 0x00FF00u);
    EXPECT_EQ(At(6, 10), 0x0000FFu);
    EXPECT_EQ(At(1, 6), 0xFFFF00u);
    EXPECT_EQ(At(6, 6), 0xFFFFFFu);

    const TColor grey[4] = {0x808080, 0x808080, 0x808080, 0x808080};
    const int32_t outset[4] = {kBorder_Outset, kBorder_Outset, kBorder_Outset, kBorder_Outset};
    const int32_t inset[4] = {kBorder_Inset, kBorder_Inset, kBorder_Inset, kBorder_Inset};
    // No Fill is needed before this: all four sides now have a colour and cover the strips drawn
    // above. Outset lightens the top, 0x80 to 191 = 0xBF, and darkens the bottom, 0x80 to 64 =
    // 0x40.
    Display_DrawBorders(&fPane, Dc(), &outer, &inner, grey, outset);
    EXPECT_EQ(At(6, 1), 0xBFBFBFu);  // value (128 + 255) / 2
    EXPECT_EQ(At(6, 10), 0x404040u);  // value / 2
    // Inset turns the shading round, so the left side is now the dark one and the right side the
    // light one.
    Display_DrawBorders(&fPane, Dc(), &outer, &inner, grey, inset);
    EXPECT_EQ(At(1, 6), 0x404040u);
    EXPECT_EQ(At(10, 6), 0xBFBFBFu);
}

TEST_F(DisplayTest, PictogramTellingRowsHaveTheirColours)
{
    // The colour is signed because black, 0x000000, is a real pictogram colour here (0xF8B4).
    // Plain text therefore has to be told by -1 and not by zero.
    struct Case {
        uint32_t code;
        int32_t color;
    } cases[] = {
        {0xF89F, 0xFF0000}, {0xF8A0, 0x0000FF}, {0xF8A2, 0x0000FF}, {0xF8A3, 0xFFC800}, {0xF8A9, 0x00FF00},
        {0xF8B3, 0xFF00FF}, {0xF8B4, 0x000000}, {0xF940, 0x000000}, {0xF944, 0x000000}, {0xF9FB, 0x800080},
        {0xF9FC, 0x800080},
        // Codes between and beside the ranges are text.
        {0xF89E, -1}, {0xF8FD, -1}, {0xF94A, -1}, {0xF953, -1}, {0xF95A, -1}, {0xF97F, -1}, {0xF9FD, -1},
        {0x889F, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Display_PictogramColor(c.code), c.color) << std::hex << c.code;
}

TEST_F(DisplayTest, SixteenAndTwelveBitVariantsDrawTheirKindsAndKeepTheRest)
{
    // A want of white means that the pixel was not drawn. A nonzero mask byte, a set top bit in
    // ARGB16 and a clear bit 5 in RGAB16 all leave the destination, as does a pixel map of a kind
    // the chosen depth does not handle.
    struct Case {
        int32_t depth, type;
        uint32_t pixel;
        uint8_t mask;
        uint32_t want;
    } cases[] = {
        {16, TOVA_WWWPIXMAP_RGB16, 0xF800, 0, 0xFF0000},
        {16, TOVA_WWWPIXMAP_ARGB16, 0x03E0, 0, 0x00FF00},  // 5-5-5 green widened
        {16, TOVA_WWWPIXMAP_ARGB16, 0x83E0, 0, 0xFFFFFF},  // transparency bit
        {16, TOVA_WWWPIXMAP_RGB16MASK, 0x001F, 0, 0x0000FF},
        {16, TOVA_WWWPIXMAP_RGB16MASK, 0x001F, 1, 0xFFFFFF},
        {16, TOVA_WWWPIXMAP_RGAB16, 0xF820, 0, 0xFF0000 | 0x000400},  // opacity bit, also green's lowest
        {16, TOVA_WWWPIXMAP_RGAB16, 0xF800, 0, 0xFFFFFF},
        {15, TOVA_WWWPIXMAP_RGB32, 0x000000, 0, 0xFFFFFF},  // not a kind of the 16-bit display
        {12, TOVA_WWWPIXMAP_RGB12, 0x0F00, 0, 0xFF0000},
        {12, TOVA_WWWPIXMAP_RGB12MASK, 0x00F0, 0, 0x00FF00},
        {12, TOVA_WWWPIXMAP_RGB12MASK, 0x00F0, 7, 0xFFFFFF},
        {12, TOVA_WWWPIXMAP_RGB16, 0x0000, 0, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        Init(1, c.depth);
        Fill(0xFFFFFF);
        const bool masked = c.type == TOVA_WWWPIXMAP_RGB16MASK || c.type == TOVA_WWWPIXMAP_RGB12MASK;
        TWWWPixelMap* map = masked ? Make(c.type, 1, 1, {c.pixel}, {c.mask}) : Make(c.type, 1, 1, {c.pixel});
        const TRect r = {5, 5, 1, 1};
        Slot16()(&fPane, Dc(), map, &r, 0, 0);
        // The comparison keeps the top 5, 6 and 5 bits of red, green and blue, so it does not
        // matter how the low bits are filled on widening: full red may come out as 0xF8 or 0xFF.
        // The 0x04 of green in the RGAB16 case survives the mask and is still checked.
        EXPECT_EQ(At(5, 5) & 0xF8FCF8, c.want & 0xF8FCF8) << c.depth << " " << c.type << " " << std::hex << c.pixel;
    }
}

TEST_F(DisplayTest, ASourceBeyondTheMapLeavesTheDestination)
{
    TWWWPixelMap* map = Make(TOVA_WWWPIXMAP_RGB32, 2, 2, {0x111111, 0x222222, 0x333333, 0x444444});
    // The destination is larger than the map. Starting at source column 1, just one column of two
    // pixels is left: (0, 0) takes source (1, 0) = 0x222222 and (0, 1) takes source (1, 1) =
    // 0x444444.
    const TRect r = {0, 0, 4, 4};
    Slot16()(&fPane, Dc(), map, &r, 1, 0);
    EXPECT_EQ(At(0, 0), 0x222222u);
    EXPECT_EQ(At(0, 1), 0x444444u);
    EXPECT_EQ(At(1, 0), 0xFFFFFFu);  // past the row's end, not the next row
    EXPECT_EQ(At(0, 2), 0xFFFFFFu);
    EXPECT_EQ(At(3, 3), 0xFFFFFFu);
}

TEST_F(DisplayTest, BufferedDrawingJoinsTheDirtyRectangleUntilTheContextIsReleased)
{
    // In buffered mode the slot hands out the pane's memory context itself, so what is drawn
    // through it lands in the bitmap that At reads.
    plat::gfx::DrawContext* dc = reinterpret_cast<plat::gfx::DrawContext* (*)(CDisplayPane*)>(
        fProcs.fSlots[kDisplay_GetContext])(&fPane);
    ASSERT_EQ(dc, Dc());
    // The two rectangles do not touch. Their union runs from x 1 to 6 + 3 = 9 and from y 1 to 4 +
    // 1 = 5, so it is 8 wide and 4 high and takes in pixels that neither fill drew.
    const TRect a = {1, 1, 2, 2}, b = {6, 4, 3, 1};
    Display_FillRect(&fPane, dc, &a, 0);
    Display_FillRect(&fPane, dc, &b, 0);
    EXPECT_EQ(fPane.fDirty.fX, 1);
    EXPECT_EQ(fPane.fDirty.fY, 1);
    EXPECT_EQ(fPane.fDirty.fWidth, 8);
    EXPECT_EQ(fPane.fDirty.fHeight, 4);
    // Releasing ends the collecting: the rectangle is emptied, so the next drawing starts a new
    // one.
    Display_ReleaseContext(&fPane, dc);
    EXPECT_EQ(fPane.fDirty.fWidth, 0);
    // The embed interface's fill leaves no dirty rectangle.
    reinterpret_cast<void (*)(void*, plat::gfx::DrawContext*, const TRect*, TColor)>(
        fEmbed.fWords[kEmbed_FillRect])(nullptr, dc, &a, 0);
    EXPECT_EQ(fPane.fDirty.fWidth, 0);
    EXPECT_EQ(At(2, 2), 0x000000u);
}

TEST_F(DisplayTest, ListMarkersAndOutlines)
{
    const TRect item = {0, 0, 12, 12};
    // Five across from (4, 4) makes (8, 8) the last corner pixel and (9, 9) the first one outside.
    Display_DrawListMarker(&fPane, Dc(), 0, &item, 0x0000FF);  // square at (4, 4), 5 across
    EXPECT_EQ(At(4, 4), 0x0000FFu);
    EXPECT_EQ(At(8, 8), 0x0000FFu);
    EXPECT_EQ(At(9, 9), 0xFFFFFFu);
    Fill(0xFFFFFF);
    // The hollow circle is told from the filled one by its centre: (6, 6) stays white while (6,
    // 4), on the ring, is coloured.
    Display_DrawListMarker(&fPane, Dc(), 21, &item, 0xFF0000);  // hollow circle
    EXPECT_EQ(At(6, 6), 0xFFFFFFu);
    EXPECT_EQ(At(6, 4), 0xFF0000u);
    Fill(0xFFFFFF);
    Display_DrawListMarker(&fPane, Dc(), 33, &item, 0xFF0000);  // filled circle
    EXPECT_EQ(At(6, 6), 0xFF0000u);
    Fill(0xFFFFFF);
    const TRect box = {2, 2, 5, 4};
    // Top and left edges are red, right and bottom edges blue. They lie inside the box: the right
    // edge is at x 2 + 5 - 1 = 6 and the bottom edge at y 2 + 4 - 1 = 5.
    Display_Outline(&fPane, Dc(), &box);
    EXPECT_EQ(At(4, 2), 0xFF0000u);
    EXPECT_EQ(At(2, 4), 0xFF0000u);
    EXPECT_EQ(At(6, 3), 0x0000FFu);
    EXPECT_EQ(At(4, 5), 0x0000FFu);
    EXPECT_EQ(At(4, 4), 0xFFFFFFu);
}

TEST_F(DisplayTest, DefaultCaptionsFollowTheHostLanguage)
{
    const char* text = nullptr;
    int32_t length = 0;
    // The captions are compared by the returned length, so the test does not rely on a terminating
    // zero. A code that has no caption, such as 9 below, gives 0.
    EXPECT_EQ(Display_DefaultCaption(4, 0, &text, &length), 1);
    EXPECT_EQ(std::string(text, size_t(length)), "Submit");
    EXPECT_EQ(Display_DefaultCaption(5, 0, &text, &length), 1);
    EXPECT_EQ(std::string(text, size_t(length)), "Reset");
    EXPECT_EQ(Display_DefaultCaption(9, 0, &text, &length), 0);
    // Changed without another Init: the caption follows the host structure as it is at the time of
    // the call, not as it was at initialisation.
    fHost.fEnglish = 0;
    EXPECT_EQ(Display_DefaultCaption(5, 0, &text, &length), 1);
    EXPECT_EQ(std::string(text, size_t(length)), "\x83\x8A\x83\x5A\x83\x62\x83\x67");
}

}  // namespace

// Gives the pane a real window of the same 12 by 12 size at (10, 5) inside a 40 by 30 parent, so
// that copying to the screen, showing, moving and child panes can be tested. A pane pixel (x, y)
// is found on the parent's surface at (10 + x, 5 + y).
class DisplayPaneTest : public DisplayTest {
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        // The class must exist before a window names it, and is removed in TearDown after the
        // parent window is destroyed.
        plat::WindowClassAdd("Tova2DisplayTestPane", plat::WindowDefaultProcedure);
        plat::CreateInfo info;
        info.className = "Tova2DisplayTestPane";
        info.rect = {0, 0, 40, 30};
        info.visible = true;
        fParent = plat::WindowCreate(info);
        info.parent = fParent;
        // A plat rectangle holds edges, not a size as TRect does: 22 - 10 and 17 - 5 give the 12
        // by 12 of the bitmap. The class and the visible flag are carried over from the parent.
        info.rect = {10, 5, 22, 17};
        fPane.fWindow = plat::WindowCreate(info);
        ASSERT_NE(fPane.fWindow, plat::kNoWindow);
    }
    void TearDown() override
    {
        plat::WindowDestroy(fParent);
        plat::WindowClassRemove("Tova2DisplayTestPane");
        DisplayTest::TearDown();
    }
    plat::WindowHandle fParent = plat::kNoWindow;
};

TEST_F(DisplayPaneTest, ReleasingTheContextCopiesOnlyTheDirtyRectangleToTheWindow)
{
    // A plat colour, so this is red and would read as 0xFF0000 on the screen. The last check looks
    // for that value at (1, 1), outside the dirty rectangle, to show that it was not copied.
    plat::gfx::FillRect(fPane.fMemory, {0, 0, 12, 12}, 0x0000FF);  // drawn without a procedure: not dirty
    const TRect r = {2, 3, 4, 2};
    Display_FillRect(&fPane, Dc(), &r, 0x00FF00);
    Display_ReleaseContext(&fPane, Dc());
    const plat::gfx::Surface* screen = plat::gfx::WindowSurface(fParent);
    ASSERT_NE(screen, nullptr);
    // The first and the last pixel of the rectangle: x runs from 2 to 5 and y from 3 to 4.
    EXPECT_EQ(screen->pixel(10 + 2, 5 + 3), 0x00FF00u);
    EXPECT_EQ(screen->pixel(10 + 5, 5 + 4), 0x00FF00u);
    EXPECT_NE(screen->pixel(10 + 1, 5 + 1), 0xFF0000u);
}

TEST_F(DisplayPaneTest, HidingAPaneValidatesItsAreaInTheParent)
{
    // The whole parent is made invalid first, so the pane's area is certain to be waiting for
    // repaint before the pane is hidden.
    plat::WindowInvalidate(fParent);
    Display_ShowPane(&fPane, 0);
    EXPECT_FALSE(plat::WindowIsVisible(fPane.fWindow));
    // The invalid region comes as a list of rectangles, and none of them may still touch the place
    // of the pane.
    for (const plat::Rect& r : plat::WindowInvalidRegion(fParent))
        EXPECT_TRUE(plat::gfx::IsEmpty(plat::gfx::Intersect(r, {10, 5, 22, 17})));
    Display_ShowPane(&fPane, 1);
    EXPECT_TRUE(plat::WindowIsVisible(fPane.fWindow));
}

TEST_F(DisplayPaneTest, MovingKeepsTheSizeAndResizingKeepsThePlaceAndRebuildsTheBitmap)
{
    // Both calls run before the checks, so the position shows that resizing did not undo the move,
    // and the bitmap size shows that it followed the window.
    Display_MovePane(&fPane, 1, 2);
    Display_ResizePane(&fPane, 7, 8);
    const plat::Rect r = plat::WindowGetRect(fPane.fWindow);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.width(), 7);
    EXPECT_EQ(r.height(), 8);
    EXPECT_EQ(fPane.fBitmap->width(), 7);
    EXPECT_EQ(fPane.fBitmap->height(), 8);
    int32_t w = 0, h = 0;
    Display_ClientSize(&fPane, &w, &h);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 8);
}

TEST_F(DisplayPaneTest, ANewBitmapIsWhiteAndNeverOfNoSize)
{
    // The old bitmap is blackened so that the white found afterwards must come from the rebuild.
    plat::gfx::FillRect(fPane.fMemory, {0, 0, 12, 12}, 0x000000);
    // A width or height of zero or less is replaced by 16, so the pane still has a bitmap to draw
    // in. One pixel is a valid size and is kept, as the second rebuild shows.
    Display_RebuildPaneBitmap(&fPane, 0, -3);
    EXPECT_EQ(fPane.fBitmap->width(), 16);
    EXPECT_EQ(fPane.fBitmap->height(), 16);
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(At(15, 15), 0xFFFFFFu);
    Display_RebuildPaneBitmap(&fPane, 1, 1);
    EXPECT_EQ(fPane.fBitmap->width(), 1);
    EXPECT_EQ(fPane.fBitmap->height(), 1);
}

TEST_F(DisplayPaneTest, ScrollingMovesTheBitmapWithinTheRectangle)
{
    // One black column at x 0. Scrolled by 2 it must appear at x 2, while x 8 lies outside the
    // six-pixel-wide rectangle and must stay as it was.
    plat::gfx::FillRect(fPane.fMemory, {0, 0, 1, 12}, 0x000000);
    const TRect r = {0, 0, 6, 12};
    Display_Scroll(&fPane, Dc(), &r, 2, 0);
    EXPECT_EQ(At(2, 4), 0x000000u);
    EXPECT_EQ(At(8, 4), 0xFFFFFFu);
}

TEST_F(DisplayPaneTest, OnlyTheMainPaneNamesThePage)
{
    // Static because the callback is a plain function pointer: a lambda with captures would not
    // convert to one, but a static can be used without capturing.
    static std::string title;
    fHost.fNotifyPageTitle = [](void*, const char* t) { title = t; };
    Display_PageTitle(&fPane, "frame");
    EXPECT_EQ(title, "");
    fPane.fMain = 1;
    Display_PageTitle(&fPane, "page");
    EXPECT_EQ(title, "page");
}

TEST_F(DisplayTest, TheFontListPutsTheGothicFaceFirstAndAppendsMonospace)
{
    // This slot holds a pointer to data, not to a procedure, so it is cast to the list type and
    // never called.
    const auto* list = static_cast<const TDisplayFontList*>(fProcs.fSlots[kDisplay_FontList]);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->fSizes[0], 24);  // the host's words read last first
    EXPECT_EQ(list->fSizes[7], 8);
    EXPECT_EQ(list->fDefaultSize, list->fSizes[4]);
    ASSERT_EQ(list->fFirstCount, list->fSecondCount);
    ASSERT_GT(list->fFirstCount, 0);
    // Both lists are compared byte by byte at 64 bytes for each descriptor, so they must agree in
    // every field and not just in the font ids.
    EXPECT_EQ(std::memcmp(list->fFirst, list->fSecond, size_t(list->fFirstCount) * 64), 0);
    // Captures list by reference, so after list is reassigned further down the same lambda reads
    // the faces of the new list.
    auto face = [&](int32_t i) { return Display_FontRecord(list->fFirst[i].fFontId)->fFace; };
    // Japanese fonts (language set 1) first, each group led by the Gothic
    // face and closed by its monospace copy.
    int32_t japanese = 0;
    // Counts the leading run of Japanese fonts. The loop below then checks that none turns up
    // later, which together proves that the two groups are not mixed.
    while (japanese < list->fFirstCount && list->fFirst[japanese].fLanguageSet == 1)
        ++japanese;
    ASSERT_GT(japanese, 1);
    ASSERT_LT(japanese, list->fFirstCount);
    for (int32_t i = japanese; i < list->fFirstCount; ++i)
        EXPECT_EQ(list->fFirst[i].fLanguageSet, 4);
    EXPECT_EQ(face(0), "MS Gothic");
    EXPECT_EQ(face(japanese - 1), "monospace");
    EXPECT_EQ(face(japanese), "MS Gothic");
    EXPECT_EQ(face(list->fFirstCount - 1), "monospace");
    // Font ids count from zero, so the number of descriptors is the first id without a record.
    EXPECT_EQ(Display_FontRecord(uint32_t(list->fFirstCount)), nullptr);  // one record per descriptor
    EXPECT_EQ(list->fFirst[0].fNone1, -1);
    EXPECT_EQ(list->fFirst[0].fNone2, -1);

    // A Japanese host leads set 128 with the Japanese name and leaves set 0 alone.
    fHost.fEnglish = 0;
    // The list is built for the host's language at initialisation, so Init has to run again and
    // the pointer has to be fetched anew.
    Init(1, 32);
    list = static_cast<const TDisplayFontList*>(fProcs.fSlots[kDisplay_FontList]);
    EXPECT_EQ(face(0), "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E");
    EXPECT_NE(face(list->fFirstCount - 1), "monospace");
    // On Windows a leading @ marks the variant of a face meant for vertical text; such names must
    // not be offered.
    for (int32_t i = 0; i < list->fFirstCount; ++i)
        EXPECT_NE(face(i)[0], '@');
}

TEST_F(DisplayTest, JapaneseFontsMeasureTheFirstLeadBytesThroughTheTwoByteTable)
{
    const auto* list = static_cast<const TDisplayFontList*>(fProcs.fSlots[kDisplay_FontList]);
    const TDisplayFontStyle style = {0};
    // The fixed-pitch Gothic face of set 128 (the list's first).
    CSK3Font* font = Display_CreateFont(nullptr, &list->fFirst[0], 16, nullptr, &style, nullptr);
    ASSERT_NE(font->fFont, nullptr);
    // One entry more than there are byte values. The extra one holds a known number that would
    // change if the call wrote too far.
    int32_t widths[257];
    widths[256] = 12345;  // past the 256 widths
    ASSERT_EQ(Display_CharWidths(nullptr, font, nullptr, widths), 1);
    EXPECT_EQ(widths[256], 12345);
    // The length is in bytes, so this measures one two-byte character. Lead bytes such as 0x88
    // then have the width of that whole character in the table, not the width of a single byte.
    const int32_t wide = Display_TextWidth(nullptr, font, "\x88\x9F", 2, 1);
    EXPECT_GT(wide, widths['A']);
    EXPECT_EQ(widths[0x85], wide);
    EXPECT_EQ(widths[0x9F], wide);
    EXPECT_EQ(widths[0x88], wide);
    EXPECT_EQ(widths[0xE0], wide);
    // For this lead byte the table holds a marker in place of a width, as the widths of its
    // characters differ by second byte. They are looked up in fWideWidths, where entry 0 belongs
    // to 0x81 0x40, the first character of the row.
    EXPECT_EQ(widths[0x81], kFont_WideMarker);
    ASSERT_NE(font->fWideWidths, nullptr);
    EXPECT_GT(Display_TextWidth(nullptr, font, "\x81\x40", 2, 1), 0);
    EXPECT_EQ(Display_TextWidth(nullptr, font, "\x81\x40", 2, 1), font->fWideWidths[0]);
    TDisplayFontMetrics m;
    Display_FontMetrics(nullptr, font, &m);
    EXPECT_EQ(m.fHeight, m.fAscent + m.fDescent);
    EXPECT_EQ(m.fHalfAscent, m.fAscent / 2);
    Display_DeleteFont(nullptr, font);

    // A western font measures all 256 codes one by one.
    int32_t western = 0;
    // Japanese fonts lead the list, so the first descriptor of another language set is a western
    // one. Such a font gets no table of two-byte widths.
    while (list->fFirst[western].fLanguageSet == 1)
        ++western;
    CSK3Font* latin = Display_CreateFont(nullptr, &list->fFirst[western], 16, nullptr, &style, nullptr);
    EXPECT_EQ(Display_CharWidths(nullptr, latin, nullptr, widths), 1);
    EXPECT_GT(widths['A'], 0);
    EXPECT_EQ(latin->fWideWidths, nullptr);
    Display_DeleteFont(nullptr, latin);

    // Character sets other than 0 and 128 give no widths; a descriptor naming
    // no font still gives a font.
    TDisplayFontDescriptor unknown{};
    unknown.fFontId = 1u << 30;
    CSK3Font* none = Display_CreateFont(nullptr, &unknown, 16, nullptr, &style, nullptr);
    ASSERT_NE(none, nullptr);
    // Set on the finished font, so the refusal below depends on the font's own character set and
    // not on the descriptor it was made from.
    none->fCharSet = 134;
    EXPECT_EQ(Display_CharWidths(nullptr, none, nullptr, widths), 0);
    Display_DeleteFont(nullptr, none);
    // No descriptor: the default face, measured like any other.
    CSK3Font* plain = Display_CreateFont(nullptr, nullptr, 16, nullptr, &style, nullptr);
    ASSERT_NE(plain, nullptr);
    TDisplayFontMetrics plain_metrics{};
    Display_FontMetrics(nullptr, plain, &plain_metrics);
    EXPECT_GT(plain_metrics.fHeight, 0);
    EXPECT_EQ(Display_CharWidths(nullptr, plain, nullptr, widths), 1);
    EXPECT_GT(widths['W'], 0);
    Display_DeleteFont(nullptr, plain);
}

TEST_F(DisplayTest, PictogramsInColouredTextTakeTheirOwnColours)
{
    // A letter in the given blue, then the red pictogram 0xF89F.
    const char text[] = "W\xF8\x9F";
    // The low 24 bits are the text colour, here blue, and the bit above them asks for pictograms
    // in their own colours. The length of 3 counts bytes: one for the letter and two for the
    // pictogram.
    Display_DrawText(&fPane, Dc(), nullptr, text, 3, 0, 0, 0, 12, 12, 0x10000FF);
    // The whole pane is searched because the exact pixels of a glyph depend on the font that is
    // installed.
    bool red = false, blue = false;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            red = red || At(x, y) == 0xFF0000u;
            blue = blue || At(x, y) == 0x0000FFu;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
    auto anyRed = [&] {
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 12; ++x)
                if (At(x, y) == 0xFF0000u)
                    return true;
        return false;
    };
    // The least colour that asks for pictogram colouring.
    Fill(0xFFFFFF);
    // Just the flag bit, with black as the text colour. Any red found can therefore come from the
    // pictogram alone.
    Display_DrawText(&fPane, Dc(), nullptr, text + 1, 2, 0, 0, 0, 12, 12, 0x1000000);
    EXPECT_TRUE(anyRed());
    // A lead byte at the end of the text takes no byte beyond it.
    Fill(0xFFFFFF);
    // The second byte 0x9F still follows in memory, so reading past the given length would
    // complete the pictogram and show red.
    Display_DrawText(&fPane, Dc(), nullptr, text + 1, 1, 0, 0, 0, 12, 12, 0x1000000);
    EXPECT_FALSE(anyRed());
    // The dirty rectangle takes the full width passed to the call, not the width of the glyphs,
    // even when no pictogram is drawn.
    EXPECT_EQ(fPane.fDirty.fWidth, 12);
}

TEST_F(DisplayTest, SlotSeventeenTilesTheCurrentFrameOfADecodedImage)
{
    const tova_handle image = NewImage();
    ASSERT_TRUE(TWWWImage_AppendFirstFrameOfType(image, TOVA_WWWPIXMAP_RGB32, 2, 1));
    // The pixels are written between lock and unlock, and the frame is unlocked again before the
    // display draws it.
    TWWWPixelMap* frame = TWWWImage_LockPixelMap(image, 0);
    SetPixel(frame, 0, 0, 0x000000);
    SetPixel(frame, 1, 0, 0xFF0000);
    TWWWImage_UnlockPixelMap(image, 0);
    using Tile = void (*)(CDisplayPane*, plat::gfx::DrawContext*, tova_handle, const TRect*, int32_t, int32_t,
                          tova_bool, tova_bool);
    const TRect r = {0, 0, 5, 2};
    // Unlike Display_TilePixelMap, which is given a pixel map, this slot is given the image handle
    // and finds the frame itself. The tile is 2 by 1, so x 3 shows column 1 (red), x 4 column 0
    // (black), and row 1 repeats row 0.
    reinterpret_cast<Tile>(fProcs.fSlots[kDisplay_TilePixelMap])(&fPane, Dc(), image, &r, 0, 0, 1, 1);
    EXPECT_EQ(At(0, 1), 0x000000u);
    EXPECT_EQ(At(3, 0), 0xFF0000u);
    EXPECT_EQ(At(4, 1), 0x000000u);
    EXPECT_EQ(At(5, 0), 0xFFFFFFu);
}

TEST_F(DisplayTest, ClipsAndTheFocusRectangle)
{
    const TRect clip = {2, 2, 4, 4}, all = {0, 0, 12, 12};
    Display_SetClip(nullptr, Dc(), &clip);
    TRect got{};
    Display_GetClip(nullptr, Dc(), &got);
    EXPECT_EQ(got.fX, 2);
    EXPECT_EQ(got.fWidth, 4);
    // The fill covers the whole pane but is cut to the clip, which spans 2 to 5 in both
    // directions; (6, 6) is the first pixel beyond its corner.
    Display_FillRect(&fPane, Dc(), &all, 0x000000);
    EXPECT_EQ(At(2, 2), 0x000000u);
    EXPECT_EQ(At(6, 6), 0xFFFFFFu);
    // Setting a clip first removes the one before.
    Display_SetClip(nullptr, Dc(), &all);
    Display_GetClip(nullptr, Dc(), &got);
    // If the second clip had been intersected with the first, the width would still be 4.
    EXPECT_EQ(got.fWidth, 12);

    Fill(0xFFFFFF);
    const TRect focus = {4, 4, 4, 4};
    // Two unusual colours, so the checks at the end can tell restored values from defaults the
    // call might have left behind.
    Dc()->textColor = 0x123456;
    Dc()->backgroundColor = 0x654321;
    Display_FocusRect(nullptr, Dc(), &focus);
    EXPECT_NE(At(3, 3), 0xFFFFFFu);  // one pixel outside the rectangle
    EXPECT_EQ(At(4, 4), 0xFFFFFFu);
    EXPECT_EQ(Dc()->textColor, 0x123456u);  // the colours before
    EXPECT_EQ(Dc()->backgroundColor, 0x654321u);
}

TEST_F(DisplayPaneTest, FramePanesShareTheParentAndGoWithTheirFrameSet)
{
    // Three equal columns and two equal rows, no borders.
    std::vector<int32_t> words = {0, 3, 2, 0};
    // Three columns and two rows take five size entries of seven words each, after the four header
    // words. All have the same relative value, so the space is split evenly.
    for (int i = 0; i < 5; ++i)
        words.insert(words.end(), {1, TOVA_FRAMESIZE_RELATIVE, 0, 0, 0, 0, 0});
    // Points into the vector's storage, so words must not grow from here on. The change to
    // words[1] below is seen through the same pointer.
    const auto* schema = reinterpret_cast<const TFrameSetSchema*>(words.data());
    CDisplayPane* panes[6] = {};
    ASSERT_EQ(Display_CreateFramePanes(nullptr, 0, &fPane, schema, panes), 6);
    ASSERT_EQ(fPane.fChildren.size(), 6u);
    // 12 x 12 in thirds across and halves down.
    const plat::Rect last = plat::WindowGetRect(panes[5]->fWindow);
    EXPECT_EQ(last.left, 8);
    EXPECT_EQ(last.top, 6);
    EXPECT_EQ(last.right, 12);
    EXPECT_EQ(last.bottom, 12);
    EXPECT_EQ(panes[5]->fBitmap->width(), 4);
    EXPECT_TRUE(plat::WindowIsVisible(panes[0]->fWindow));
    // The handle is kept aside because the pane object is not to be used once its frame set is
    // destroyed.
    const plat::WindowHandle first = panes[0]->fWindow;
    Display_DestroyFrameSet(nullptr, &fPane);
    EXPECT_TRUE(fPane.fChildren.empty());
    EXPECT_TRUE(fPane.fSchema.empty());
    EXPECT_EQ(plat::WindowGetUserData(first), 0u);
    // With no columns there are no frames to make, and the call returns 0.
    words[1] = 0;
    EXPECT_EQ(Display_CreateFramePanes(nullptr, 0, &fPane, schema, panes), 0);
}

TEST_F(DisplayPaneTest, ASubWindowIsAHiddenHolderFilledByAVisiblePane)
{
    const TRect r = {2, 3, 5, 4};
    plat::WindowHandle outer = plat::kNoWindow;
    CDisplayPane* pane = nullptr;
    ASSERT_EQ(Display_CreateSubWindow(nullptr, &fPane, &r, &outer, &pane), 1);
    EXPECT_FALSE(plat::WindowIsVisible(outer));
    // The pane is asked whether it is shown, not whether it is visible, since the holder around it
    // is still hidden.
    EXPECT_TRUE(plat::WindowIsShown(pane->fWindow));
    EXPECT_EQ(plat::WindowParent(pane->fWindow), outer);
    EXPECT_EQ(plat::WindowGetRect(outer).left, 2);
    EXPECT_EQ(plat::WindowGetRect(pane->fWindow).width(), 5);
    ASSERT_EQ(fPane.fChildren, std::vector<CDisplayPane*>{pane});
    // It moves and sizes with its holder.
    Display_MovePane(pane, 1, 1);
    Display_ResizePane(pane, 6, 2);
    EXPECT_EQ(plat::WindowGetRect(outer).left, 1);
    EXPECT_EQ(plat::WindowGetRect(outer).width(), 6);
    EXPECT_EQ(plat::WindowGetRect(pane->fWindow).left, 0);
    EXPECT_EQ(plat::WindowGetRect(pane->fWindow).height(), 2);
    // The repaint slot shows what was invalidated at once.
    plat::WindowShow(outer, true);
    plat::gfx::FillRect(pane->fMemory, {0, 0, 6, 2}, 0x00FF00);
    const TRect all{0, 0, 6, 2};
    // The bitmap was filled directly and has no dirty rectangle, so the area is invalidated by
    // hand; the repaint slot then paints without waiting for the message loop.
    reinterpret_cast<void (*)(CDisplayPane*, const TRect*)>(fProcs.fSlots[kDisplay_Invalidate])(pane, &all);
    reinterpret_cast<void (*)(CDisplayPane*)>(fProcs.fSlots[kDisplay_RepaintNow])(pane);
    // The offsets add up from the outside in: the main pane at (10, 5), the holder at (1, 1) in
    // it, and the pixel (2, 1) in the sub-window's pane.
    EXPECT_EQ(plat::gfx::WindowSurface(fParent)->pixel(10 + 1 + 2, 5 + 1 + 1), 0x00FF00u);
    plat::gfx::FillRect(pane->fMemory, {0, 0, 6, 2}, 0xFF0000);
    plat::MessageSend(pane->fWindow, plat::msg::Paint, 0, 0);
    EXPECT_EQ(plat::gfx::WindowSurface(fParent)->pixel(10 + 1 + 2, 5 + 1 + 1), 0x0000FFu);
    // Destroying the pane also takes it off its parent's list of children and destroys the holder
    // window.
    Display_DestroyPane(pane);
    EXPECT_TRUE(fPane.fChildren.empty());
    EXPECT_EQ(plat::WindowParent(outer), plat::kNoWindow);  // gone
}

TEST_F(DisplayPaneTest, ATopPaneFillsTheHostWindow)
{
    fHost.fHostWindow = fParent;
    // Without a place to return the pane the call gives 0.
    EXPECT_EQ(Display_CreateTopPane(0, nullptr), 0);
    CDisplayPane* top = nullptr;
    ASSERT_EQ(Display_CreateTopPane(0, &top), 1);
    EXPECT_EQ(plat::WindowParent(top->fWindow), fParent);
    // The pane takes the 40 by 30 size of the host window, and its bitmap is made to match.
    EXPECT_EQ(plat::WindowGetRect(top->fWindow).width(), 40);
    EXPECT_EQ(top->fBitmap->height(), 30);
    // Kept because top is not to be read after it is destroyed. A handle that no longer names a
    // window has no parent, which is how the last check sees that the window is gone.
    const plat::WindowHandle window = top->fWindow;
    Display_DestroyTopPane(top);
    EXPECT_EQ(plat::WindowParent(window), plat::kNoWindow);
}
