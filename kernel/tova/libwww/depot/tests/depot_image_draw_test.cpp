// Drawing page images and backgrounds: direct, whole and banded scaling under
// the budget, pre-tiled small backgrounds, positions and fixed attachment.
#include "tova/libwww/depot/tests/depot_image_support.h"
#include "tova/libwww/depot/tova_depot_image_draw.h"
#include "tova/libwww/depot/tova_depot_image_record.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_layout.h"

#include <cstring>

#include "common/kernel_generation.h"

namespace {

// One blit the pane was asked for: the map's size, the source part and where.
struct Blit {
    int32_t map_w, map_h, sx, sy, w, h, x, y;
    bool operator==(const Blit&) const = default;
};

class DepotImageDrawTest : public DepotImageTest {
protected:
    void SetUp() override
    {
        DepotImageTest::SetUp();
        fProcs.fBlit = [](void* user, const TWWWPixelMap* map, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x,
                          int32_t y) {
            static_cast<std::vector<Blit>*>(user)->push_back({map->fWidth, map->fHeight, sx, sy, w, h, x, y});
        };
        fContext = {&fProcs, &fBlits, {0, 0, 400, 400}, {0, 0, 400, 400}};
    }

    // A decoded still image of that size, with a page image of the kind.
    tova_pix Decoded(int32_t w, int32_t h, bool background, const char* url)
    {
        const tova_pix inclusion = Image(url, Gif(w, h, 1, -1));
        const tova_pix page_image = background ? TPageDepot_AddBackgroundPageImage(&fDepot, inclusion, 0x77, tova_false)
                                               : TPageDepot_AddPageImage(&fDepot, inclusion, 0, 0, tova_false);
        Steps();
        EXPECT_EQ(Part(inclusion).fState, TOVA_IMAGEINC_NONE);
        EXPECT_TRUE(Part(inclusion).fFlag & TOVA_IMAGEINC_HASFRAME);
        return page_image;
    }

    TPageDrawProcs fProcs{};
    TPageDrawContext fContext{};
    std::vector<Blit> fBlits;
};

TEST_F(DepotImageDrawTest, ScalingBudgetChoosesDirectWholeOrBandedDrawing)
{
    const tova_pix image = Decoded(100, 100, false, "http://example.test/sq.gif");
    struct Case {
        const char* name;
        int32_t budget;
        TRect rect;
        std::vector<int32_t> band_rows;  // the height of each blit
    };
    const Case cases[] = {
        {"no limit: one blit", 0, {0, 0, 100, 100}, {100}},
        {"positive: direct at its own size", 1000, {0, 0, 100, 100}, {100}},
        {"negative, area within: direct", -10000, {0, 0, 100, 100}, {100}},
        {"negative, area above: bands of 10 rows", -1000, {0, 0, 100, 100}, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},
        {"scaled down, bands of 20 rows", -1000, {10, 10, 50, 50}, {20, 20, 10}},
        {"half out of the clip: bands of the visible part", -1000, {0, 350, 100, 100}, {10, 10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        fBlits.clear();
        fDepot.fImageSettings.fScalingBudget = c.budget;
        EXPECT_EQ(TPageDepot_DrawPageImage(&fDepot, &fContext, image, &c.rect), TOVA_E_OK) << c.name;
        std::vector<int32_t> rows;
        int32_t y = c.rect.fY;
        for (const Blit& b : fBlits) {
            rows.push_back(b.h);
            EXPECT_EQ(b.y, y) << c.name;  // bands follow each other down the rectangle
            EXPECT_EQ(b.x, c.rect.fX) << c.name;
            EXPECT_LE(int64_t(b.map_w) * b.map_h, c.budget < 0 && c.band_rows.size() > 1 ? -c.budget : INT64_MAX)
                << c.name;
            y += b.h;
        }
        EXPECT_EQ(rows, c.band_rows) << c.name;
    }
}

// Without a budget a picture is scaled whole; a box whose whole copy cannot
// be made (a small picture given 5000 pixels a side) still shows its visible
// part, scaled from a copy of that part alone. It drew nothing.
TEST_F(DepotImageDrawTest, ABoxTooLargeForItsWholeCopyShowsItsVisiblePart)
{
    const tova_pix image = Decoded(4, 4, false, "http://example.test/small.gif");
    fDepot.fImageSettings.fScalingBudget = 0;
    struct Case {
        const char* name;
        TRect rect;
        Blit blit;
    } cases[] = {
        {"fits: the whole copy, cut to the clip", {0, 300, 200, 200}, {200, 200, 0, 0, 200, 100, 0, 300}},
        {"5000 a side", {0, 0, 5000, 5000}, {400, 400, 0, 0, 400, 400, 0, 0}},
        {"5000 wide, starting left of the pane", {-2000, 100, 5000, 5000}, {400, 300, 0, 0, 400, 300, 0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fBlits.clear();
        EXPECT_EQ(TPageDepot_DrawPageImage(&fDepot, &fContext, image, &c.rect), TOVA_E_OK);
        EXPECT_EQ(fBlits, std::vector<Blit>{c.blit});
    }
}

TEST_F(DepotImageDrawTest, SmallRepeatingBackgroundDrawsFromAPreTiledCopy)
{
    TPageBackgroundStyle style{tova_false, Decoded(8, 8, true, "http://example.test/dot.gif"), 0, 0,
                               TOVA_BGUNIT_PIXELS, TOVA_BGUNIT_PIXELS, TOVA_BGREPEAT_X};
    const TRect box{0, 20, 200, 8};
    TPageDepot_DrawBackgroundImage(&fDepot, &fContext, &box, &box, &style);
    ASSERT_EQ(fBlits.size(), 7u);
    for (size_t i = 0; i < fBlits.size(); ++i) {
        EXPECT_EQ(fBlits[i].map_w, 32);  // four copies side by side
        EXPECT_EQ(fBlits[i].x, int32_t(i) * 32);
        EXPECT_EQ(fBlits[i].y, 20);
    }
    EXPECT_EQ(fBlits.back().w, 200 - 6 * 32);
    EXPECT_NE(TPageDepot_ReadPageImage(&fDepot, style.fPageImage).fCopy, tova_handle_nil);  // kept for the next draw

    // 17 pixels is not small: the image itself is tiled.
    fBlits.clear();
    style.fPageImage = Decoded(17, 8, true, "http://example.test/wide.gif");
    TPageDepot_DrawBackgroundImage(&fDepot, &fContext, &box, &box, &style);
    ASSERT_EQ(fBlits.size(), 12u);
    EXPECT_EQ(fBlits[0].map_w, 17);
    EXPECT_EQ(fBlits[1].x, 17);
    EXPECT_EQ(TPageDepot_ReadPageImage(&fDepot, style.fPageImage).fCopy, tova_handle_nil);

    // An animation keeps no copy: its frame is pre-tiled for each draw, up
    // to 16 pixels wide. It was drawn a blit for every repetition.
    for (int32_t side : {8, 16}) {
        SCOPED_TRACE(side);
        fBlits.clear();
        const std::string url = "http://example.test/blink" + std::to_string(side) + ".gif";
        const tova_pix animated = Image(url.c_str(), Gif(side, 8, 2, 0));
        style.fPageImage = TPageDepot_AddBackgroundPageImage(&fDepot, animated, 0x78, tova_false);
        Steps();
        ASSERT_TRUE(Part(animated).fFlag & TOVA_IMAGEINC_HASFRAME);
        TPageDepot_DrawBackgroundImage(&fDepot, &fContext, &box, &box, &style);
        ASSERT_EQ(fBlits.size(), 7u);
        EXPECT_EQ(fBlits[0].map_w, 32);
        EXPECT_EQ(fBlits[6].x, 6 * 32);
        EXPECT_EQ(TPageDepot_ReadPageImage(&fDepot, style.fPageImage).fCopy, tova_handle_nil);
    }
}

TEST_F(DepotImageDrawTest, PositionPlacesTheImageInItsBoxAndFixedInTheView)
{
    TPageBackgroundStyle style{tova_false, Decoded(50, 50, true, "http://example.test/p.gif"), 50000, 10,
                               TOVA_BGUNIT_PERCENT, TOVA_BGUNIT_PIXELS, TOVA_BGREPEAT_NONE};
    const TRect box{20, 30, 200, 100};
    TPageDepot_DrawBackgroundImage(&fDepot, &fContext, &box, &box, &style);
    EXPECT_EQ(fBlits, (std::vector<Blit>{{50, 50, 0, 0, 50, 50, 20 + 75, 30 + 10}}));

    // A fixed background keeps its place in the view wherever the box is.
    style.fFixed = tova_true;
    fContext.fView = {0, 0, 200, 300};
    for (int32_t scrolled : {0, 120}) {
        fBlits.clear();
        const TRect moved{0, -scrolled, 200, 1000};
        TPageDepot_DrawBackgroundImage(&fDepot, &fContext, &moved, &moved, &style);
        ASSERT_EQ(fBlits.size(), 1u);
        EXPECT_EQ(fBlits[0].x, 75);
        EXPECT_EQ(fBlits[0].y, 10);
    }
}

// A position far outside the coordinates (a hostile style) places the tiles
// as exact arithmetic would: it wrapped round and shifted a repeating image.
TEST_F(DepotImageDrawTest, AFarOffPositionKeepsTheTilesWhereTheyBelong)
{
    struct Case {
        const char* name;
        int32_t x;
        int32_t repeat;
    };
    const Case cases[] = {
        {"far right, repeating", INT32_MAX - 10, TOVA_BGREPEAT_X},
        {"far left, repeating", INT32_MIN + 5, TOVA_BGREPEAT_X},
        {"a pixel right of the box, repeating", 1, TOVA_BGREPEAT_X},
        {"far right, one tile", INT32_MAX, TOVA_BGREPEAT_NONE},
        {"far left, one tile", INT32_MIN, TOVA_BGREPEAT_NONE},
    };
    const TRect box{20, 30, 200, 100};
    const tova_pix page_image = Decoded(50, 50, true, "http://example.test/far.gif");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPageBackgroundStyle style{tova_false, page_image, c.x, 0, TOVA_BGUNIT_PIXELS, TOVA_BGUNIT_PIXELS,
                                         c.repeat};
        fBlits.clear();
        TPageDepot_DrawBackgroundImage(&fDepot, &fContext, &box, &box, &style);
        if (c.repeat == TOVA_BGREPEAT_NONE) {
            EXPECT_TRUE(fBlits.empty());
            continue;
        }
        const int64_t origin = int64_t(box.fX) + c.x;
        int64_t covered = 0;
        for (const Blit& b : fBlits) {
            EXPECT_EQ(((int64_t(b.x) - b.sx - origin) % 50 + 50) % 50, 0) << "a tile starts at " << b.x - b.sx;
            covered += b.w;
        }
        EXPECT_EQ(covered, box.fWidth);
    }
}

// A background tile larger than the budget is scaled in bands, and only where
// the pane shows it: a tile far larger than the pane scaled every row of it,
// each row wider than the budget.
TEST_F(DepotImageDrawTest, ABandedBackgroundScalesOnlyTheTilePartsInTheClipWithinTheBudget)
{
    struct Case {
        const char* name;
        int32_t side;
        int32_t repeat;
        int32_t x;
        TRect box;
        TRect clip;
        int32_t budget;
    };
    const Case cases[] = {
        {"a tile larger than the pane", 1200, TOVA_BGREPEAT_NONE, 0, {0, 0, 1200, 1200}, {0, 0, 400, 400}, -1000},
        {"the clip runs into the next tile", 300, TOVA_BGREPEAT_X, 200, {0, 0, 400, 300}, {0, 0, 250, 400}, -1000},
        {"a clip narrower than the budget's row", 300, TOVA_BGREPEAT_BOTH, 0, {0, 0, 300, 300}, {10, 10, 40, 300},
         -1000},
        {"a row wider than the budget: pieces of a row", 300, TOVA_BGREPEAT_NONE, 0, {0, 0, 300, 300},
         {0, 0, 250, 20}, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fDepot.fImageSettings.fScalingBudget = c.budget;
        const std::string url = "http://example.test/big" + std::to_string(c.side) + ".gif";
        TPageBackgroundStyle style{tova_false, Decoded(c.side, c.side, true, url.c_str()), c.x, 0,
                                   TOVA_BGUNIT_PIXELS, TOVA_BGUNIT_PIXELS, c.repeat};
        fContext.fClip = c.clip;
        fBlits.clear();
        TPageDepot_DrawBackgroundImage(&fDepot, &fContext, &c.box, &c.box, &style);
        TRect shown;
        ASSERT_TRUE(TRect_IntersectRect(&c.box, &c.clip, &shown));
        int64_t blitted = 0, scaled = 0;
        for (const Blit& b : fBlits) {
            EXPECT_LE(int64_t(b.map_w) * b.map_h, -c.budget);
            EXPECT_GE(b.x, shown.fX);
            EXPECT_LE(b.x + b.w, shown.fX + shown.fWidth);
            blitted += int64_t(b.w) * b.h;
            scaled += int64_t(b.map_w) * b.map_h;
        }
        EXPECT_EQ(blitted, int64_t(shown.fWidth) * shown.fHeight);
        EXPECT_EQ(scaled, blitted);
    }
    fContext.fClip = {0, 0, 400, 400};
}

TEST_F(DepotImageDrawTest, TilesAlignToTheirOriginAndASingleTileCutsTheArea)
{
    int32_t ox = 5, oy = 25;
    TRect area{40, 30, 100, 100};
    ASSERT_EQ(TPageDepot_ClipBackgroundTiles(&fContext, 16, 16, tova_true, tova_false, &ox, &oy, &area), 1);
    EXPECT_EQ(ox, 37);  // the tile that covers the area's left edge
    EXPECT_EQ(oy, 25);
    EXPECT_EQ(area.fY, 30);
    EXPECT_EQ(area.fHeight, 25 + 16 - 30);  // only the single row of tiles
    ox = 300;
    oy = 0;
    area = {0, 0, 100, 100};
    EXPECT_EQ(TPageDepot_ClipBackgroundTiles(&fContext, 16, 16, tova_false, tova_false, &ox, &oy, &area), 0);
}

TEST_F(DepotImageDrawTest, FixedBackgroundsAreCountedAndTheCountNeverGoesBelowZero)
{
    fDepot.fFlag |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    // The page layout keeps the count: scrolling copies no pixels while it is above 0.
    static TPageLayout layout{};
    fPane->fPage.fPageLayout = &layout;
    const int32_t& count = layout.fFixedPosBGImages;
    const TURLString url = FixedString_NewCS("http://example.test/bg.gif");
    tova_pix a = tova_pix_nil, b = tova_pix_nil, again = tova_pix_nil;
    ASSERT_EQ(TPageDepot_AddBackgroundImage(&fDepot, url, 0x100, tova_true, &a), TOVA_E_OK);
    ASSERT_EQ(TPageDepot_AddBackgroundImage(&fDepot, url, 0x200, tova_false, &b), TOVA_E_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(TTree_Parent(&fDepot.fTree, a), TTree_Parent(&fDepot.fTree, b));  // one inclusion per URL
    EXPECT_TRUE(Part(TTree_Parent(&fDepot.fTree, a)).fFlag & TOVA_IMAGEINC_NATURALDECODE);
    // The same box again: the same page image, now scrolling with the page.
    ASSERT_EQ(TPageDepot_AddBackgroundImage(&fDepot, url, 0x100, tova_false, &again), TOVA_E_OK);
    EXPECT_EQ(again, a);
    EXPECT_EQ(count, 0);
    // The view is drawn whole once more: the background stood still in the last picture.
    EXPECT_TRUE(layout.fFlags & TOVA_LAYOUT_FULL_REDRAW);
    layout.fFlags = 0;
    ASSERT_EQ(TPageDepot_AddBackgroundImage(&fDepot, url, 0x200, tova_true, &again), TOVA_E_OK);
    EXPECT_EQ(count, 1);
    TPageDepot_RemoveBackgroundImage(&fDepot, b);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(layout.fFlags & TOVA_LAYOUT_FULL_REDRAW);
    layout.fFlags = 0;
    TPageDepot_RemoveBackgroundImage(&fDepot, a);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(layout.fFlags & TOVA_LAYOUT_FULL_REDRAW);  // it scrolled with the page
    fPane->fPage.fPageLayout = nullptr;
    // List markers of a URL share one page image.
    const tova_pix marker = TPageDepot_AddListStyleImage(&fDepot, url);
    ASSERT_NE(marker, tova_pix_nil);
    EXPECT_EQ(TPageDepot_AddListStyleImage(&fDepot, url), marker);
    EXPECT_EQ(TPageDepot_ReadPageImage(&fDepot, marker).fKind, TOVA_PAGEIMAGE_LISTSTYLE);
    TFixedString_AddRefCount(url, -1);
}

// With pictures deferred to the view, a background has no line that asks for
// it: the box drawn in the view is what fetches it, unless backgrounds are off.
TEST_F(DepotImageDrawTest, ADeferredBackgroundIsFetchedOnceItsBoxIsDrawnInTheView)
{
    fDepot.fFlag |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    fDepot.fImageSettings.fRequestMargin = 0;
    const struct {
        const char* url;
        uint32_t off;
        TRect paint;
        bool fetched;
    } rows[] = {
        {"http://example.test/far.gif", 0, {0, 900, 100, 50}, false},
        {"http://example.test/near.gif", 0, {0, 300, 100, 50}, true},
        {"http://example.test/off.gif", 0x2, {0, 300, 100, 50}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        fOpenLog.fURLs.clear();
        fDepot.fImageSettings.fImagesOff = row.off;
        const TURLString url = FixedString_NewCS(row.url);
        tova_pix page_image = tova_pix_nil;
        ASSERT_EQ(TPageDepot_AddBackgroundImage(&fDepot, url, 0x100, tova_false, &page_image), TOVA_E_OK);
        TFixedString_AddRefCount(url, -1);
        ASSERT_EQ(Part(TTree_Parent(&fDepot.fTree, page_image)).fState, TOVA_IMAGEINC_NEEDOPEN);
        TPageBackgroundStyle style{tova_false, page_image, 0, 0, TOVA_BGUNIT_PIXELS, TOVA_BGUNIT_PIXELS,
                                   TOVA_BGREPEAT_BOTH};
        TPageDepot_DrawBackgroundImage(&fDepot, &fContext, &row.paint, &row.paint, &style);
        EXPECT_EQ(!fOpenLog.fURLs.empty(), row.fetched);
        EXPECT_EQ(Part(TTree_Parent(&fDepot.fTree, page_image)).fState == TOVA_IMAGEINC_OPEN, row.fetched);
    }
    // A fixed one fetched so stays counted as fixed until it goes.
    static TPageLayout layout{};
    fPane->fPage.fPageLayout = &layout;
    fDepot.fImageSettings.fImagesOff = 0;
    const TURLString url = FixedString_NewCS("http://example.test/fixed.gif");
    tova_pix fixed = tova_pix_nil;
    ASSERT_EQ(TPageDepot_AddBackgroundImage(&fDepot, url, 0x200, tova_true, &fixed), TOVA_E_OK);
    TFixedString_AddRefCount(url, -1);
    TPageBackgroundStyle style{tova_true, fixed, 0, 0, TOVA_BGUNIT_PIXELS, TOVA_BGUNIT_PIXELS, TOVA_BGREPEAT_BOTH};
    const TRect paint{0, 0, 100, 50};
    TPageDepot_DrawBackgroundImage(&fDepot, &fContext, &paint, &paint, &style);
    ASSERT_EQ(Part(TTree_Parent(&fDepot.fTree, fixed)).fState, TOVA_IMAGEINC_OPEN);
    EXPECT_TRUE(Part(TTree_Parent(&fDepot.fTree, fixed)).fFlag & TOVA_IMAGEINC_NATURALDECODE);
    EXPECT_EQ(layout.fFixedPosBGImages, 1);
    TPageDepot_RemoveBackgroundImage(&fDepot, fixed);
    EXPECT_EQ(layout.fFixedPosBGImages, 0);
    fPane->fPage.fPageLayout = nullptr;
}

class DepotPlaceholderTest : public DepotImageDrawTest {
protected:
    void SetUp() override
    {
        DepotImageDrawTest::SetUp();
        fProcs.fText = [](void* user, const char* text, int32_t length, int32_t, int32_t x, int32_t y,
                          const TRect* clip, uint32_t) {
            (void)user;
            gSelf->fTexts.push_back({std::string(text, size_t(length)), x, y, *clip});
        };
        fProcs.fBorder = [](void*, const TRect* box, const TRect* inner, const uint32_t colours[4], const TRect* clip) {
            gSelf->fBorders.push_back({*box, *inner, colours[0], colours[1], *clip});
        };
        gSelf = this;
    }
    void TearDown() override
    {
        gSelf = nullptr;
        DepotImageDrawTest::TearDown();
    }
    // The loading icon of the class: a 16 x 16 image.
    void GiveLoadingIcon()
    {
        const TWWWImage icon = WWWImage_New(&fClass.fImageModule);
        ASSERT_TRUE(TWWWImage_AppendFirstFrame(icon, TOVA_WWWPIXMAP_RGB32, 16, 16));
        TWWWPixelMap* map = TWWWImage_LockPixelMap(icon, 0);
        map->fValidRows = 16;
        TWWWImage_UnlockPixelMap(icon, 0);
        fClass.fSpecialImages[0] = icon;
    }
    struct Text {
        std::string fText;
        int32_t fX, fY;
        TRect fClip;
    };
    struct Border {
        TRect fBox, fInner;
        uint32_t fFirst, fSecond;
        TRect fClip;
    };
    // A 40 x 40 picture whose header is read and whose decoder has begun its
    // frame, none of its rows written yet.
    tova_pix SlowImage(TWWWImage* out_decoded)
    {
        const tova_pix inclusion = Image("http://example.test/slow.gif", GifHeader(40, 40), false);
        const tova_pix image = TPageDepot_AddPageImage(&fDepot, inclusion, 0, 0, tova_false);
        Steps(3);
        *out_decoded = Part(inclusion).fImage;
        EXPECT_TRUE(TWWWImage_AppendFirstFrame(*out_decoded, TOVA_WWWPIXMAP_RGB32, 40, 40));
        return image;
    }
    static void SetValidRows(TWWWImage decoded, int32_t rows)
    {
        TWWWPixelMap* map = TWWWImage_LockPixelMap(decoded, 0);
        map->fValidRows = rows;
        TWWWImage_UnlockPixelMap(decoded, 0);
    }
    // In a depot that hides loading placeholders: a picture on its way, and
    // one never asked for (pictures turned off).
    void LoadingAndNotAskedFor(tova_pix* loading, tova_pix* off)
    {
        fDepot.fFlag |= TOVA_DEPOT_NO_LOADING_PLACEHOLDER | TOVA_DEPOT_SUBRESOURCES_ALLOWED;
        *loading = Image("http://example.test/late.gif", GifHeader(40, 40), false);
        fDepot.fImageSettings.fImagesOff = 0x1;
        const TURLString url = FixedString_NewCS("http://example.test/off.gif");
        ASSERT_EQ(TPageDepot_RequestImage(&fDepot, url, 1, TOVA_DEPOT_REQIMG_SHARE, off), TOVA_E_OK);
        TFixedString_AddRefCount(url, -1);
        ASSERT_EQ(Part(*off).fState, TOVA_IMAGEINC_NEEDOPEN);
    }
    static inline DepotPlaceholderTest* gSelf = nullptr;
    std::vector<Text> fTexts;
    std::vector<Border> fBorders;
};

TEST_F(DepotPlaceholderTest, BoxOfAnImageWithoutSizeFitsIconTextAndMargins)
{
    const tova_pix inclusion = Image("http://example.test/wait.gif", GifHeader(30, 20), false);
    const tova_pix image = TPageDepot_AddPageImage(&fDepot, inclusion, 0, 0, tova_false);
    struct Case {
        const char* name;
        bool icon;
        const char* alt;
        int32_t w, h;
        uint32_t flags;
    };
    // The fixture's font: 7 px a byte, 12 px a line.
    const Case cases[] = {
        {"no icon, no text", false, nullptr, 2, 14, 0},
        {"no icon, text", false, "abc", 2 + 21, 14, TOVA_PLACEHOLDER_TEXT},
        {"icon, no text", true, nullptr, 16 + 4, 16 + 4, TOVA_PLACEHOLDER_ICON},
        {"icon, empty text", true, "", 16 + 4, 16 + 4, TOVA_PLACEHOLDER_ICON},
        {"icon and text", true, "abc", 16 + 21 + 6, 16 + 4, TOVA_PLACEHOLDER_ICON | TOVA_PLACEHOLDER_TEXT},
    };
    for (const Case& c : cases) {
        if (c.icon && !fClass.fSpecialImages[0]) GiveLoadingIcon();
        TPageDepot_SetImageAltText(&fDepot, image, c.alt, c.alt ? int32_t(strlen(c.alt)) : 0);
        int32_t w = 0, h = 0;
        EXPECT_EQ(TPageDepot_ImagePlaceholderSize(&fDepot, image, &w, &h, tova_false), c.flags) << c.name;
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
    }
    // The class's own text stands for the page image's.
    static TFixedString own_text;
    own_text = FixedString_NewCS("abcdef");
    fClass.fAltTextProc = [](TPageDepot*, tova_pix, int32_t* out_charset) -> TFixedString {
        *out_charset = TOVA_CHARSET_SHIFT_JIS;
        return own_text;
    };
    int32_t w = 0, h = 0;
    EXPECT_EQ(TPageDepot_ImagePlaceholderSize(&fDepot, image, &w, &h, tova_false),
              uint32_t(TOVA_PLACEHOLDER_ICON | TOVA_PLACEHOLDER_TEXT));
    EXPECT_EQ(w, 16 + 42 + 6);
    fClass.fAltTextProc = nullptr;
    TFixedString_AddRefCount(own_text, -1);
    // Once the header is read, the natural size is the box.
    Steps(2);
    EXPECT_TRUE(TPageDepot_ImagePlaceholderSize(&fDepot, image, &w, &h, tova_false) & TOVA_PLACEHOLDER_NATURAL);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
}

TEST_F(DepotPlaceholderTest, PartlyDecodedImageShowsItsRowsAndThePlaceholderBelow)
{
    GiveLoadingIcon();
    // The decoder has written the first 10 of 40 rows.
    TWWWImage decoded = tova_handle_nil;
    const tova_pix image = SlowImage(&decoded);
    TPageDepot_SetImageAltText(&fDepot, image, "abc", 3);
    SetValidRows(decoded, 10);
    const TRect box{0, 0, 40, 40};
    const uint32_t shows = TOVA_IMAGEBOX_ICON | TOVA_IMAGEBOX_TEXT;
    EXPECT_EQ(TPageDepot_DrawInlineImage(&fDepot, &fContext, image, &box, shows, 0x000000), TOVA_E_OK);
    // The icon's rows below row 10, then the decoded rows of the image.
    ASSERT_EQ(fBlits.size(), 2u);
    EXPECT_EQ(fBlits[0], (Blit{16, 16, 0, 8, 16, 8, 2, 10}));
    EXPECT_EQ(fBlits[1].y, 0);
    EXPECT_EQ(fBlits[1].h, 10);
    ASSERT_EQ(fTexts.size(), 1u);
    EXPECT_EQ(fTexts[0].fText, "abc");
    EXPECT_EQ(fTexts[0].fX, 2 + 16 + 2);
    EXPECT_EQ(fTexts[0].fClip.fY, 10);
    ASSERT_EQ(fBorders.size(), 1u);
    EXPECT_EQ(fBorders[0].fInner.fX, 1);
    EXPECT_EQ(fBorders[0].fFirst, 0x808080u);
    EXPECT_EQ(fBorders[0].fSecond, 0xC0C0C0u);
    EXPECT_EQ(fBorders[0].fClip.fY, 10);
    EXPECT_EQ(fBorders[0].fClip.fHeight, 30);

    // Fully decoded, the placeholder is gone; a box too small for it never shows one.
    fBlits.clear();
    fBorders.clear();
    SetValidRows(decoded, 40);
    EXPECT_EQ(TPageDepot_DrawInlineImage(&fDepot, &fContext, image, &box, TOVA_IMAGEBOX_ICON, 0x000000), TOVA_E_OK);
    EXPECT_EQ(fBlits.size(), 1u);
    EXPECT_TRUE(fBorders.empty());
}

// A picture that stopped with an error shows the rows it made and its broken
// placeholder below them only. The placeholder covered the whole box, its
// text drawn under the rows.
TEST_F(DepotPlaceholderTest, APictureStoppedByAnErrorShowsItsRowsAndTheBrokenPlaceholderBelow)
{
    GiveLoadingIcon();
    const Bytes gif = Gif(40, 40, 1, -1);
    const tova_pix inclusion =
        Image("http://example.test/stopped.gif", Bytes(gif.begin(), gif.begin() + long(gif.size() / 2)));
    const tova_pix image = TPageDepot_AddPageImage(&fDepot, inclusion, 0, 0, tova_false);
    TPageDepot_SetImageAltText(&fDepot, image, "abc", 3);
    Steps();
    ASSERT_EQ(Part(inclusion).fFlag & (TOVA_IMAGEINC_DECODEERROR | TOVA_IMAGEINC_FAILED), TOVA_IMAGEINC_DECODEERROR);
    const TWWWPixelMap* map = TWWWImage_LockPixelMap(Part(inclusion).fImage, 0);
    const int32_t rows = map->fValidRows;
    TWWWImage_UnlockPixelMap(Part(inclusion).fImage, 0);
    ASSERT_GT(rows, 0);
    ASSERT_LT(rows, 40);
    const TRect box{0, 0, 40, 40};
    EXPECT_EQ(TPageDepot_DrawInlineImage(&fDepot, &fContext, image, &box, TOVA_IMAGEBOX_ICON | TOVA_IMAGEBOX_TEXT,
                                         0x000000),
              TOVA_E_OK);
    ASSERT_EQ(fBorders.size(), 1u);
    EXPECT_EQ(fBorders[0].fClip.fY, rows);
    EXPECT_TRUE(fTexts.empty()) << "its line lies under the rows";
    ASSERT_FALSE(fBlits.empty());
    EXPECT_EQ(fBlits.back().h, rows) << "the rows it made";
}

// The placeholder draws the alternative text only where its box was sized
// with it: a pane that shows no text gets none, also in a box larger than
// the placeholder (its size given by the page or read from the header).
TEST_F(DepotPlaceholderTest, APlaceholderDrawsItsTextOnlyWhenItsBoxWasSizedWithIt)
{
    GiveLoadingIcon();
    const tova_pix inclusion = Image("http://example.test/late.gif", GifHeader(40, 40), false);
    const tova_pix image = TPageDepot_AddPageImage(&fDepot, inclusion, 0, 0, tova_false);
    TPageDepot_SetImageAltText(&fDepot, image, "abc", 3);
    const struct {
        const char* name;
        uint32_t options;
        bool text;
    } cases[] = {{"the pane shows the text", 0, true}, {"the pane shows no text", 0x8, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fDepot.fImageSettings.fPlaceholderOptions = c.options;
        int32_t w = 0, h = 0;
        const uint32_t flags = TPageDepot_ImagePlaceholderSize(&fDepot, image, &w, &h, tova_true);
        EXPECT_EQ((flags & TOVA_PLACEHOLDER_TEXT) != 0, c.text);
        fTexts.clear();
        fBorders.clear();
        const TRect box{0, 0, 60, 40};
        TPageDepot_DrawImagePlaceholder(&fDepot, &fContext, image, &box, flags, 0x000000);
        EXPECT_EQ(fTexts.size(), c.text ? 1u : 0u);
        EXPECT_EQ(fBorders.size(), 1u) << "the placeholder itself is drawn";
    }
    fDepot.fImageSettings.fPlaceholderOptions = 0;
}

// The class may decide whether a placeholder is drawn, over the pane's
// options either way; its box must still be large enough.
TEST_F(DepotPlaceholderTest, TheClassDecidesWhetherAPlaceholderIsDrawn)
{
    const tova_pix inclusion = Image("http://example.test/late.gif", GifHeader(40, 40), false);
    const tova_pix image = TPageDepot_AddPageImage(&fDepot, inclusion, 0, 0, tova_false);
    TPageDepot_SetImageAltText(&fDepot, image, "abc", 3);
    static tova_bool answer = tova_false;
    struct Case {
        const char* name;
        TPageDepotPlaceholderProc decide;
        tova_bool answer;
        uint32_t options;
        TRect box;
        bool drawn;
    } cases[] = {
        {"the options", nullptr, tova_false, 0, {0, 0, 40, 40}, true},
        {"the options say no", nullptr, tova_false, 0x10 | 0x20, {0, 0, 40, 40}, false},
        {"the class says no", [](TPageDepot*, tova_pix) { return answer; }, tova_false, 0, {0, 0, 40, 40}, false},
        {"the class says yes over the options", [](TPageDepot*, tova_pix) { return answer; }, tova_true, 0x10 | 0x20,
         {0, 0, 40, 40}, true},
        {"yes, but too small a box", [](TPageDepot*, tova_pix) { return answer; }, tova_true, 0, {0, 0, 2, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fClass.fPlaceholderProc = c.decide;
        answer = c.answer;
        fDepot.fImageSettings.fPlaceholderOptions = c.options;
        fBorders.clear();
        TPageDepot_DrawImagePlaceholder(&fDepot, &fContext, image, &c.box, 0, 0x000000);
        EXPECT_EQ(!fBorders.empty(), c.drawn);
    }
    fClass.fPlaceholderProc = nullptr;
    fDepot.fImageSettings.fPlaceholderOptions = 0;
}

// A depot that hides the placeholders of pictures on their way still shows
// one for a picture never asked for (pictures turned off): its frame and
// alternative text. It left a blank gap, as it picks the loading icon too.
TEST_F(DepotPlaceholderTest, APictureNotAskedForShowsItsPlaceholderWhereLoadingOnesShowNone)
{
    GiveLoadingIcon();
    tova_pix loading = tova_pix_nil, off = tova_pix_nil;
    LoadingAndNotAskedFor(&loading, &off);
    const struct {
        const char* name;
        tova_pix inclusion;
        uint32_t options;
        bool drawn;
    } cases[] = {
        {"on its way", loading, 0, false},
        {"not asked for", off, 0, true},
        {"not asked for, where the pane shows none for those", off, 0x100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tova_pix image = TPageDepot_AddPageImage(&fDepot, c.inclusion, 0, 0, tova_false);
        TPageDepot_SetImageAltText(&fDepot, image, "abc", 3);
        fDepot.fImageSettings.fPlaceholderOptions = c.options;
        fTexts.clear();
        fBorders.clear();
        const TRect box{0, 0, 60, 30};
        TPageDepot_DrawImagePlaceholder(&fDepot, &fContext, image, &box, TOVA_IMAGEBOX_ICON | TOVA_IMAGEBOX_TEXT,
                                        0x000000);
        EXPECT_EQ(fBorders.size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(fTexts.size(), c.drawn ? 1u : 0u);
    }
    fDepot.fImageSettings.fPlaceholderOptions = 0;
}

// The BREK06-2nd build's placeholders: fixed padding and frame, the same
// icons; the master's (the kind 0 of every other build) beside them.
class DepotFixedPlaceholderTest : public DepotPlaceholderTest {
protected:
    // A square icon of the side into the class's slot: the blit's map size tells which was drawn.
    void GiveIcon(int32_t slot, int32_t side)
    {
        const TWWWImage icon = WWWImage_New(&fClass.fImageModule);
        ASSERT_TRUE(TWWWImage_AppendFirstFrame(icon, TOVA_WWWPIXMAP_RGB32, side, side));
        TWWWPixelMap* map = TWWWImage_LockPixelMap(icon, 0);
        map->fValidRows = side;
        TWWWImage_UnlockPixelMap(icon, 0);
        fClass.fSpecialImages[slot] = icon;
    }
    void TearDown() override
    {
        for (TWWWImage& icon : fClass.fSpecialImages) {
            if (icon) TWWWImage_Delete(icon);
            icon = tova_handle_nil;
        }
        DepotPlaceholderTest::TearDown();
    }
};

TEST_F(DepotFixedPlaceholderTest, ThePlaceholderOfAnImageWithoutSizeHasAPaddingOfFive)
{
    fDepot.fImageSettings.fPlaceholderMargin = 2;
    const tova_pix inclusion = Image("http://example.test/wait.gif", GifHeader(30, 20), false);
    const tova_pix image = TPageDepot_AddPageImage(&fDepot, inclusion, 0, 0, tova_false);
    struct Case {
        const char* name;
        int32_t kind;
        bool icon;
        const char* alt;
        int32_t magnification, w, h;
    };
    // The fixture's font: 7 px a byte, 12 px a line; the icon 16 x 16.
    const Case cases[] = {
        {"no icon, no text", KERNEL_PLACEHOLDER_FIXED, false, nullptr, 256, 10, 22},
        {"no icon, no text (master)", KERNEL_PLACEHOLDER_MASTER, false, nullptr, 256, 2, 14},
        {"text", KERNEL_PLACEHOLDER_FIXED, false, "abc", 256, 21 + 15, 22},
        {"icon", KERNEL_PLACEHOLDER_FIXED, true, nullptr, 256, 16 + 10, 16 + 10},
        {"icon and text", KERNEL_PLACEHOLDER_FIXED, true, "abc", 256, 16 + 21 + 15, 16 + 10},
        {"icon and text (master)", KERNEL_PLACEHOLDER_MASTER, true, "abc", 256, 16 + 21 + 6, 16 + 4},
        {"icon and text, zoomed twice", KERNEL_PLACEHOLDER_FIXED, true, "abc", 512, 2 * 52, 2 * 26},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fClass.fPlaceholderKind = c.kind;
        fDepot.fImageSettings.fMagnification = c.magnification;
        if (c.icon && !fClass.fSpecialImages[0]) GiveIcon(0, 16);
        TPageDepot_SetImageAltText(&fDepot, image, c.alt, c.alt ? int32_t(strlen(c.alt)) : 0);
        int32_t w = 0, h = 0;
        const uint32_t flags = TPageDepot_ImagePlaceholderSize(&fDepot, image, &w, &h, tova_false);
        EXPECT_EQ(flags & TOVA_PLACEHOLDER_NATURAL, 0u);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
    // Its own size, once the header told it, is the box unless the caller
    // asks past it; zoomed with the page.
    fClass.fPlaceholderKind = KERNEL_PLACEHOLDER_FIXED;
    Steps(2);
    ASSERT_TRUE(Part(inclusion).fFlag & TOVA_IMAGEINC_SIZEKNOWN);
    int32_t w = 0, h = 0;
    EXPECT_EQ(TPageDepot_ImagePlaceholderSize(&fDepot, image, &w, &h, tova_false), uint32_t(TOVA_PLACEHOLDER_NATURAL));
    EXPECT_EQ(w, 60);
    EXPECT_EQ(h, 40);
    fDepot.fImageSettings.fMagnification = 256;
    // An image that has its picture gets no placeholder size at all.
    const tova_pix decoded = Decoded(8, 8, false, "http://example.test/here.gif");
    EXPECT_EQ(TPageDepot_ImagePlaceholderSize(&fDepot, decoded, &w, &h, tova_true), 0u);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

// The icon at (5, 5) in its own size and the text 10 pixels after it, its
// top at most 5 pixels down, whatever the zoom and the box's item flags; a
// frame of one pixel. The master takes its margin and frame from the
// settings, zoomed.
TEST_F(DepotFixedPlaceholderTest, TheIconTextAndFrameSitAtFixedOffsets)
{
    fDepot.fImageSettings.fPlaceholderMargin = 2;
    GiveIcon(0, 16);
    const tova_pix inclusion = Image("http://example.test/late.gif", GifHeader(40, 40), false);
    const tova_pix image = TPageDepot_AddPageImage(&fDepot, inclusion, 0, 0, tova_false);
    TPageDepot_SetImageAltText(&fDepot, image, "abc", 3);
    const uint32_t shows = TOVA_IMAGEBOX_ICON | TOVA_IMAGEBOX_TEXT;
    struct Case {
        const char* name;
        int32_t kind, magnification;
        bool icon;
        uint32_t item_flags;
        int32_t box_h;
        Blit icon_blit;
        int32_t text_x, text_y, inset;
    } const cases[] = {
        {"fixed", KERNEL_PLACEHOLDER_FIXED, 256, true, shows, 40, {16, 16, 0, 0, 16, 16, 5, 5}, 26, 5, 1},
        {"fixed, zoomed", KERNEL_PLACEHOLDER_FIXED, 512, true, shows, 40, {16, 16, 0, 0, 16, 16, 5, 5}, 26, 5, 1},
        {"fixed, no item flags", KERNEL_PLACEHOLDER_FIXED, 256, true, 0, 40, {16, 16, 0, 0, 16, 16, 5, 5}, 26, 5, 1},
        {"fixed, low box", KERNEL_PLACEHOLDER_FIXED, 256, true, shows, 16, {16, 16, 0, 0, 16, 11, 5, 5}, 26, 2, 1},
        {"fixed, box lower than the font", KERNEL_PLACEHOLDER_FIXED, 256, true, shows, 10,
         {16, 16, 0, 0, 16, 5, 5, 5}, 26, 0, 1},
        {"fixed, no icon", KERNEL_PLACEHOLDER_FIXED, 256, false, shows, 40, {}, 10, 5, 1},
        {"master", KERNEL_PLACEHOLDER_MASTER, 256, true, shows, 40, {16, 16, 0, 0, 16, 16, 2, 2}, 20, 2, 1},
        {"master, zoomed", KERNEL_PLACEHOLDER_MASTER, 512, true, shows, 40, {16, 16, 0, 0, 16, 16, 4, 4}, 40, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fClass.fPlaceholderKind = c.kind;
        fDepot.fImageSettings.fMagnification = c.magnification;
        if (!c.icon) std::swap(fClass.fSpecialImages[0], fClass.fSpecialImages[1]);
        fBlits.clear();
        fTexts.clear();
        fBorders.clear();
        const TRect box{0, 0, 60, c.box_h};
        TPageDepot_DrawImagePlaceholder(&fDepot, &fContext, image, &box, c.item_flags, 0x000000);
        if (!c.icon) std::swap(fClass.fSpecialImages[0], fClass.fSpecialImages[1]);
        if (c.icon) {
            ASSERT_EQ(fBlits.size(), 1u);
            EXPECT_EQ(fBlits[0].x, c.icon_blit.x);
            EXPECT_EQ(fBlits[0].y, c.icon_blit.y);
            if (c.kind == KERNEL_PLACEHOLDER_FIXED) {
                EXPECT_EQ(fBlits[0], c.icon_blit);
            }
        } else {
            EXPECT_TRUE(fBlits.empty());
        }
        ASSERT_EQ(fTexts.size(), 1u);
        EXPECT_EQ(fTexts[0].fX, c.text_x);
        EXPECT_EQ(fTexts[0].fY, c.text_y);
        if (c.kind == KERNEL_PLACEHOLDER_FIXED) {
            EXPECT_EQ(fTexts[0].fClip.fY, c.text_y);
            EXPECT_EQ(fTexts[0].fClip.fX + fTexts[0].fClip.fWidth, 60) << "over the rest of the box";
            EXPECT_EQ(fTexts[0].fClip.fHeight, c.box_h - c.text_y);
        }
        ASSERT_EQ(fBorders.size(), 1u);
        EXPECT_EQ(fBorders[0].fBox.fWidth, 60);
        EXPECT_EQ(fBorders[0].fInner.fX, c.inset);
        EXPECT_EQ(fBorders[0].fInner.fWidth, 60 - 2 * c.inset);
        EXPECT_EQ(fBorders[0].fInner.fY, c.inset);
        EXPECT_EQ(fBorders[0].fInner.fHeight, c.box_h - 2 * c.inset);
        EXPECT_EQ(fBorders[0].fFirst, 0x808080u);
        EXPECT_EQ(fBorders[0].fSecond, 0xC0C0C0u);
    }
    // No text without a colour.
    fClass.fPlaceholderKind = KERNEL_PLACEHOLDER_FIXED;
    fDepot.fImageSettings.fMagnification = 256;
    fTexts.clear();
    const TRect box{0, 0, 60, 40};
    TPageDepot_DrawImagePlaceholder(&fDepot, &fContext, image, &box, shows, 0xFF000000u);
    EXPECT_TRUE(fTexts.empty());
}

// Which icon, and whether a placeholder shows at all: the depot's flag
// hides only the loading icon's, also for a picture never asked for; the
// class's hook decides, else it shows; no pane option and no minimum size.
TEST_F(DepotFixedPlaceholderTest, TheIconChoiceAndTheDepotFlagOrTheHookDecideWhetherItShows)
{
    fClass.fPlaceholderKind = KERNEL_PLACEHOLDER_FIXED;
    const tova_pix inclusion = Image("http://example.test/late.gif", GifHeader(40, 40), false);
    const tova_pix image = TPageDepot_AddPageImage(&fDepot, inclusion, 0, 0, tova_false);
    static tova_bool answer = tova_true;
    const TPageDepotPlaceholderProc hook = [](TPageDepot*, tova_pix) { return answer; };
    struct Case {
        const char* name;
        std::vector<int32_t> icon_sides;  // slots 0, 1, 2; 0 none
        uint32_t inclusion_flags, page_image_flags, depot_flags, options;
        TPageDepotPlaceholderProc hook;
        tova_bool answer;
        TRect box;
        int32_t drawn_icon;  // its side; 0 none; -1 no placeholder
    } const cases[] = {
        {"loading", {16, 8, 4}, 0, 0, 0, 0, nullptr, tova_true, {0, 0, 40, 40}, 16},
        {"no source", {16, 8, 4}, TOVA_IMAGEINC_NOSOURCE, 0, 0, 0, nullptr, tova_true, {0, 0, 40, 40}, 4},
        {"no source, no icon 2", {16, 8, 0}, TOVA_IMAGEINC_NOSOURCE, 0, 0, 0, nullptr, tova_true, {0, 0, 40, 40}, 16},
        {"no source and failed, no icon 2", {16, 8, 0}, TOVA_IMAGEINC_NOSOURCE | TOVA_IMAGEINC_FAILED, 0, 0, 0,
         nullptr, tova_true, {0, 0, 40, 40}, 8},
        {"failed", {16, 8, 4}, TOVA_IMAGEINC_FAILED, 0, 0, 0, nullptr, tova_true, {0, 0, 40, 40}, 8},
        {"decode error", {16, 8, 4}, TOVA_IMAGEINC_DECODEERROR, 0, 0, 0, nullptr, tova_true, {0, 0, 40, 40}, 8},
        {"copy failed", {16, 8, 4}, 0, TOVA_PAGEIMAGE_COPYFAILED, 0, 0, nullptr, tova_true, {0, 0, 40, 40}, 8},
        {"failed, no icon 1", {16, 0, 4}, TOVA_IMAGEINC_FAILED, 0, 0, 0, nullptr, tova_true, {0, 0, 40, 40}, 16},
        {"no icons", {0, 0, 0}, TOVA_IMAGEINC_FAILED, 0, 0, 0, nullptr, tova_true, {0, 0, 40, 40}, 0},
        {"loading, hidden by the depot", {16, 8, 4}, 0, 0, TOVA_DEPOT_NO_LOADING_PLACEHOLDER, 0, nullptr, tova_true,
         {0, 0, 40, 40}, -1},
        {"failed, not hidden by the depot", {16, 8, 4}, TOVA_IMAGEINC_FAILED, 0, TOVA_DEPOT_NO_LOADING_PLACEHOLDER, 0,
         nullptr, tova_true, {0, 0, 40, 40}, 8},
        {"no icon 0, not hidden by the depot", {0, 8, 4}, 0, 0, TOVA_DEPOT_NO_LOADING_PLACEHOLDER, 0, nullptr,
         tova_true, {0, 0, 40, 40}, 0},
        {"the hook says no", {16, 8, 4}, 0, 0, 0, 0, hook, tova_false, {0, 0, 40, 40}, -1},
        {"the hook says yes", {16, 8, 4}, 0, 0, 0, 0, hook, tova_true, {0, 0, 40, 40}, 16},
        {"the pane's options are not read", {16, 8, 4}, 0, 0, 0, 0x10 | 0x20 | 0x200, nullptr, tova_true,
         {0, 0, 40, 40}, 16},
        {"a tiny box still shows its frame", {16, 8, 4}, 0, 0, 0, 0, nullptr, tova_true, {0, 0, 2, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t slot = 0; slot < 3; slot++) {
            if (fClass.fSpecialImages[slot]) TWWWImage_Delete(fClass.fSpecialImages[slot]);
            fClass.fSpecialImages[slot] = tova_handle_nil;
            if (c.icon_sides[size_t(slot)]) GiveIcon(slot, c.icon_sides[size_t(slot)]);
        }
        const uint32_t shown = TOVA_IMAGEINC_NOSOURCE | TOVA_IMAGEINC_FAILED | TOVA_IMAGEINC_DECODEERROR;
        depot_image::SetFlags(&fDepot, inclusion, c.inclusion_flags, shown & ~c.inclusion_flags);
        TPageImage record = TPageDepot_ReadPageImage(&fDepot, image);
        record.fPageImageFlag = (record.fPageImageFlag & ~uint32_t(TOVA_PAGEIMAGE_COPYFAILED)) | c.page_image_flags;
        TTree_WriteItem(&fDepot.fTree, image, record);
        const uint32_t was = fDepot.fFlag;
        fDepot.fFlag |= c.depot_flags;
        fDepot.fImageSettings.fPlaceholderOptions = c.options;
        fClass.fPlaceholderProc = c.hook;
        answer = c.answer;
        fBlits.clear();
        fBorders.clear();
        TPageDepot_DrawImagePlaceholder(&fDepot, &fContext, image, &c.box, 0, 0x000000);
        fDepot.fFlag = was;
        EXPECT_EQ(fBorders.size(), c.drawn_icon < 0 ? 0u : 1u);
        if (c.drawn_icon > 0) {
            ASSERT_EQ(fBlits.size(), 1u);
            EXPECT_EQ(fBlits[0].map_w, c.drawn_icon);
        } else {
            EXPECT_TRUE(fBlits.empty());
        }
    }
    fClass.fPlaceholderProc = nullptr;
    fDepot.fImageSettings.fPlaceholderOptions = 0;
}

// Pictures turned off wear the loading icon too, but are not on their way:
// the depot's flag does not hide them. They left a blank gap without their
// alternative text.
TEST_F(DepotFixedPlaceholderTest, APictureNotAskedForShowsItsPlaceholderWhereLoadingOnesShowNone)
{
    fClass.fPlaceholderKind = KERNEL_PLACEHOLDER_FIXED;
    GiveIcon(0, 16);
    tova_pix loading = tova_pix_nil, off = tova_pix_nil;
    LoadingAndNotAskedFor(&loading, &off);
    for (const auto& [inclusion, drawn] : {std::pair{loading, false}, std::pair{off, true}}) {
        SCOPED_TRACE(drawn ? "not asked for" : "on its way");
        const tova_pix image = TPageDepot_AddPageImage(&fDepot, inclusion, 0, 0, tova_false);
        TPageDepot_SetImageAltText(&fDepot, image, "abc", 3);
        fTexts.clear();
        fBorders.clear();
        const TRect box{0, 0, 60, 30};
        TPageDepot_DrawImagePlaceholder(&fDepot, &fContext, image, &box, 0, 0x000000);
        EXPECT_EQ(fBorders.size(), drawn ? 1u : 0u);
        EXPECT_EQ(fTexts.size(), drawn ? 1u : 0u);
    }
}

// A partly decoded image shows its rows; the placeholder (icon, frame) only
// below them, and none once every row is there.
TEST_F(DepotFixedPlaceholderTest, APartlyDecodedImageShowsThePlaceholderBelowItsRows)
{
    fClass.fPlaceholderKind = KERNEL_PLACEHOLDER_FIXED;
    GiveIcon(0, 16);
    TWWWImage decoded = tova_handle_nil;
    const tova_pix image = SlowImage(&decoded);
    SetValidRows(decoded, 10);
    // Drawn at twice its height: 10 of 40 rows cover 20 of 80.
    const TRect box{0, 0, 80, 80};
    EXPECT_EQ(TPageDepot_DrawInlineImage(&fDepot, &fContext, image, &box, 0, 0x000000), TOVA_E_OK);
    ASSERT_EQ(fBlits.size(), 1u + 1u);
    EXPECT_EQ(fBlits[0], (Blit{16, 16, 0, 15, 16, 1, 5, 20})) << "the icon's rows below row 20";
    ASSERT_EQ(fBorders.size(), 1u);
    EXPECT_EQ(fBorders[0].fClip.fY, 20);
    EXPECT_EQ(fBorders[0].fClip.fHeight, 60);

    // One row of 40 in a box of 41 covers a part of its second row.
    fBorders.clear();
    SetValidRows(decoded, 1);
    const TRect odd{0, 0, 80, 41};
    TPageDepot_DrawImagePlaceholder(&fDepot, &fContext, image, &odd, 0, 0x000000);
    ASSERT_EQ(fBorders.size(), 1u);
    EXPECT_EQ(fBorders[0].fClip.fY, 2);

    fBlits.clear();
    fBorders.clear();
    SetValidRows(decoded, 40);
    TPageDepot_DrawImagePlaceholder(&fDepot, &fContext, image, &box, 0, 0x000000);
    EXPECT_TRUE(fBlits.empty());
    EXPECT_TRUE(fBorders.empty());
}

}  // namespace

namespace {

// The depot counts its image entries by key, so that a key none has is not
// looked for: keys that fold to one count, and entries of one key, are found
// until the last of them goes.
TEST_F(DepotImageDrawTest, AnEntryIsFoundByItsKeyUntilTheLastEntryOfTheKeyGoes)
{
    const uintptr_t kOne = uintptr_t(sizeof(uintptr_t) > 4 ? 0x100000002ull : 0x12), kFolded =
        uintptr_t(sizeof(uintptr_t) > 4 ? 0x200000001ull : 0x13);
    auto find = [&](uintptr_t key) { return TPageDepot_FindImageEntry(&fDepot, key, TOVA_PAGEIMAGEENTRY_FIND_KEY); };
    const tova_pix first = TPageDepot_NewImageEntry(&fDepot, TOVA_PAGEIMAGEENTRY_IMAGE, kOne, tova_pix_nil);
    const tova_pix second = TPageDepot_NewImageEntry(&fDepot, TOVA_PAGEIMAGEENTRY_IMAGE, kOne, tova_pix_nil);
    const tova_pix folded = TPageDepot_NewImageEntry(&fDepot, TOVA_PAGEIMAGEENTRY_PLUGIN, kFolded, tova_pix_nil);
    ASSERT_TRUE(first && second && folded);
    EXPECT_EQ(find(kOne), first);
    EXPECT_EQ(find(kFolded), folded);
    TPageDepot_RemoveImageEntry(&fDepot, first);
    EXPECT_EQ(find(kOne), second);
    TPageDepot_RemoveImageEntry(&fDepot, folded);
    EXPECT_EQ(find(kFolded), tova_pix_nil);
    EXPECT_EQ(find(kOne), second) << "the key folded alike is still held";
    TPageDepot_RemoveImageEntry(&fDepot, second);
    EXPECT_EQ(find(kOne), tova_pix_nil);
}

// An element finds its page image again through the depot's image entries:
// one entry per key, pointed at the newest page image of the key; the entry
// goes with its page image or embed, and the current entry with it.
TEST_F(DepotImageDrawTest, ImageEntriesFindAnElementsPageImageUntilItGoes)
{
    fDepot.fFlag |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    const tova_pix inclusion = Image("http://example.test/a.gif", Gif(4, 4, 1, -1));
    const tova_pix other = Image("http://example.test/b.gif", Gif(4, 4, 1, -1));
    constexpr uintptr_t kElement = 0x51, kKey = 0x61;
    fTree.At(kElement).fTarget = 77;
    EXPECT_EQ(TPageDepot_FindImageEntry(&fDepot, kKey, TOVA_PAGEIMAGEENTRY_FIND_KEY), tova_pix_nil);
    const tova_pix image = TPageDepot_AddPageImage(&fDepot, inclusion, kElement, kKey, tova_false);
    ASSERT_NE(image, tova_pix_nil);
    const tova_pix entry = TPageDepot_FindImageEntry(&fDepot, kKey, TOVA_PAGEIMAGEENTRY_FIND_KEY);
    ASSERT_NE(entry, tova_pix_nil);
    EXPECT_EQ(TPageDepot_FindImageEntry(&fDepot, image, TOVA_PAGEIMAGEENTRY_FIND_IMAGE), entry);
    EXPECT_EQ(TPageDepot_FindImageEntry(&fDepot, image, TOVA_PAGEIMAGEENTRY_FIND_PLUGIN), tova_pix_nil);
    EXPECT_EQ(TPageDepot_ImageEntryGet(&fDepot, entry, TOVA_PAGEIMAGEENTRY_GET_IMAGE), image);
    EXPECT_EQ(TPageDepot_ImageEntryGet(&fDepot, entry, TOVA_PAGEIMAGEENTRY_GET_LAYOUTITEM), kElement);
    EXPECT_EQ(TPageDepot_ImageEntryGet(&fDepot, entry, TOVA_PAGEIMAGEENTRY_GET_ELEMENT), kElement);
    EXPECT_EQ(TPageDepot_ImageEntryGet(&fDepot, entry, TOVA_PAGEIMAGEENTRY_GET_EVENTTARGET), 77u);

    // The same key made again in another inclusion: the one entry follows it.
    const tova_pix moved = TPageDepot_AddPageImage(&fDepot, other, kElement, kKey, tova_false);
    ASSERT_NE(moved, tova_pix_nil);
    EXPECT_EQ(TPageDepot_FindImageEntry(&fDepot, kKey, TOVA_PAGEIMAGEENTRY_FIND_KEY), entry);
    EXPECT_EQ(TPageDepot_ImageEntryGet(&fDepot, entry, TOVA_PAGEIMAGEENTRY_GET_IMAGE), moved);
    EXPECT_EQ(TPageDepot_FindImageEntry(&fDepot, image, TOVA_PAGEIMAGEENTRY_FIND_IMAGE), tova_pix_nil);

    // Forgetting a page image clears the current entry only when it is that image's.
    fDepot.fCurrentImageEntry = entry;
    TPageDepot_ForgetImageEntry(&fDepot, image);
    EXPECT_EQ(fDepot.fCurrentImageEntry, entry);
    TPageDepot_ForgetImageEntry(&fDepot, moved);
    EXPECT_EQ(fDepot.fCurrentImageEntry, tova_pix_nil);

    fDepot.fCurrentImageEntry = entry;
    TPageDepot_RemovePageImage(&fDepot, moved);
    EXPECT_EQ(TPageDepot_FindImageEntry(&fDepot, kKey, TOVA_PAGEIMAGEENTRY_FIND_KEY), tova_pix_nil);
    EXPECT_EQ(fDepot.fCurrentImageEntry, tova_pix_nil);
    // A page image without a key or element has no entry, and forgetting it
    // leaves the current entry alone.
    const tova_pix plain = TPageDepot_AddPageImage(&fDepot, inclusion, 0, 0, tova_false);
    EXPECT_EQ(TPageDepot_FindImageEntry(&fDepot, plain, TOVA_PAGEIMAGEENTRY_FIND_IMAGE), tova_pix_nil);
    const tova_pix other_entry = TPageDepot_NewImageEntry(&fDepot, TOVA_PAGEIMAGEENTRY_IMAGE, 0x99, tova_pix_nil);
    fDepot.fCurrentImageEntry = other_entry;
    TPageDepot_ForgetImageEntry(&fDepot, plain);
    EXPECT_EQ(fDepot.fCurrentImageEntry, other_entry);
    TPageDepot_RemoveImageEntry(&fDepot, other_entry);
    // A key first made without an element gets its entry once an element takes the page image.
    constexpr uintptr_t kLateKey = 0x62;
    const tova_pix late = TPageDepot_AddPageImage(&fDepot, inclusion, 0, kLateKey, tova_false);
    EXPECT_EQ(TPageDepot_FindImageEntry(&fDepot, kLateKey, TOVA_PAGEIMAGEENTRY_FIND_KEY), tova_pix_nil);
    EXPECT_EQ(TPageDepot_AddPageImage(&fDepot, inclusion, kElement, kLateKey, tova_false), late);
    const tova_pix late_entry = TPageDepot_FindImageEntry(&fDepot, kLateKey, TOVA_PAGEIMAGEENTRY_FIND_KEY);
    ASSERT_NE(late_entry, tova_pix_nil);
    EXPECT_EQ(TPageDepot_ImageEntryGet(&fDepot, late_entry, TOVA_PAGEIMAGEENTRY_GET_IMAGE), late);

    // A plug-in's entry goes with its embed; a plug-in entry answers no image question.
    const tova_pix embed = TPageDepot_NewEmbed(&fDepot, 40);
    ASSERT_NE(embed, tova_pix_nil);
    const tova_pix plugin = TPageDepot_NewImageEntry(&fDepot, TOVA_PAGEIMAGEENTRY_PLUGIN, 0x71, embed);
    ASSERT_NE(plugin, tova_pix_nil);
    EXPECT_EQ(TPageDepot_FindImageEntry(&fDepot, embed, TOVA_PAGEIMAGEENTRY_FIND_PLUGIN), plugin);
    EXPECT_EQ(TPageDepot_ImageEntryGet(&fDepot, plugin, TOVA_PAGEIMAGEENTRY_GET_IMAGE), 0u);
    fDepot.fCurrentImageEntry = plugin;
    TPageDepot_RemoveEmbed(&fDepot, embed);
    EXPECT_EQ(TPageDepot_FindImageEntry(&fDepot, embed, TOVA_PAGEIMAGEENTRY_FIND_PLUGIN), tova_pix_nil);
    EXPECT_EQ(fDepot.fCurrentImageEntry, tova_pix_nil);
}

}  // namespace
