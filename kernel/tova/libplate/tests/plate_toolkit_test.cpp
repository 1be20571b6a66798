// Tests of the toolkit's own parts: the built-in style resource, skin look-up, nine-part skins, graphics,
// the scroll bar, pane invalidation, off-screen mirrors and the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "plate_test_support.h"
#include "tova/libplate/plcompo_scrollbar.h"
#include "tova/libplate/plevent.h"
#include "tova/libplate/plgraph.h"
#include "tova/libplate/ploffscreen.h"
#include "tova/libplate/plskin.h"
#include "tova/libplate/plstyle.h"
#include "tova/liboffsc/tova_offscreen.h"

namespace {

using Box = std::tuple<int32_t, int32_t, int32_t, int32_t>;
Box BoxOf(const TRect& r) { return {r.fX, r.fY, r.fWidth, r.fHeight}; }

class ToolkitTest : public PlateTest {
protected:
    void TearDown() override
    {
        for (TPLStyleManager* m : fStyles) {
            (void)TPLStyleManager_Detach(m);
            TPLStyleManager_Delete(m);
        }
        PlateTest::TearDown();
    }
    TPLSkin* Register(int32_t classId, int32_t state, int32_t part, int32_t smallest, int32_t largest,
                      TWWWPixelMap* map)
    {
        TPLSkin* skin = TPLToolkit_RegisterSkin(fGlobal, TPLToolkit_GetClass(fGlobal, classId), state, part,
                                                smallest, largest, map);
        EXPECT_NE(skin, nullptr);
        if (skin)
            TPLSkin_SetPixelMapReleaseProc(skin, PLPixelMap_Delete);
        return skin;
    }
    // Reads a copy of the built-in resource, changed by `edit`, of `size` bytes.
    // The copy is just `size` bytes long, so that a read past it trips the sanitizer.
    tova_bool ReadStyle(int32_t size, const std::function<void(uint8_t* bytes)>& edit = {})
    {
        fCopy.assign(static_cast<size_t>(size), 0);
        std::memcpy(fCopy.data(), cTova_DefaultStyle, std::min(size, kPLStyle_DefaultBytes));
        if (edit)
            edit(fCopy.data());
        TPLStyleManager* m = TPLStyleManager_New(fGlobal);
        fStyles.push_back(m);
        EXPECT_TRUE(TPLStyleManager_Attach(m, fCopy.data(), size));
        return TPLStyleManager_Read(m);
    }
    int32_t Skins() { return TPLSkinManager_SkinCount(fGlobal->fSkinManager); }
    std::set<Box> Draws()
    {
        std::set<Box> out;
        for (const HostCall& c : gRecorder.fHost)
            if (c.fSlot == kAWSSlot_DrawPixelMap || c.fSlot == kAWSSlot_DrawPixelMapAt)
                out.insert(BoxOf(c.fRect));
        return out;
    }

    std::vector<Box> Tiles(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        std::vector<Box> out;
        for (const HostCall& c : gRecorder.fHost) {
            const TRect& r = c.fRect;
            if ((c.fSlot == kAWSSlot_DrawPixelMap || c.fSlot == kAWSSlot_DrawPixelMapAt) && r.fX >= x &&
                r.fY >= y && r.fX + r.fWidth <= x + w && r.fY + r.fHeight <= y + h)
                out.push_back(BoxOf(r));
        }
        return out;
    }
    // The bounding box of the draws that lie inside an area.
    Box Bounds(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        int32_t l = INT32_MAX, t = INT32_MAX, r = INT32_MIN, b = INT32_MIN;
        for (const auto& [bx, by, bw, bh] : Tiles(x, y, w, h)) {
            l = std::min(l, bx);
            t = std::min(t, by);
            r = std::max(r, bx + bw);
            b = std::max(b, by + bh);
        }
        return l > r ? Box{} : Box{l, t, r - l, b - t};
    }
    int64_t Area()
    {
        int64_t area = 0;
        for (const HostCall& c : gRecorder.fHost)
            if (c.fSlot == kAWSSlot_DrawPixelMap || c.fSlot == kAWSSlot_DrawPixelMapAt)
                area += int64_t{c.fRect.fWidth} * c.fRect.fHeight;
        return area;
    }

    std::vector<uint8_t> fCopy;  // word-aligned by the allocator, as a resource must be
    std::vector<TPLStyleManager*> fStyles;
};

constexpr int32_t kScrollSectionStart = 2904;

TEST_F(ToolkitTest, TheBuiltInResourceReadsToItsPixelBaseWithSeventySkinsAndSkinnedDrawing)
{
    ASSERT_EQ(TPLToolkit_ResetSkins(fGlobal), tova_true);
    ASSERT_TRUE(ReadStyle(kPLStyle_DefaultBytes));
    EXPECT_EQ(fStyles.back()->fPixelBase, 3632);
    EXPECT_EQ(fStyles.back()->fReadHead.fOffset, 3632);
    EXPECT_EQ(Skins(), 70);
    for (int32_t id : {PLATE_CLASSID_BUTTON, PLATE_CLASSID_TEXT, PLATE_CLASSID_CHECK, PLATE_CLASSID_LIST,
                       PLATE_CLASSID_CHOICE, PLATE_CLASSID_SCROLLBAR})
        EXPECT_EQ(TPLClass_GetDrawType(TPLToolkit_GetClass(fGlobal, id)), PWS_CONTROL_DRAWTYPE_SKIN) << id;
    // A picture already in the native type is drawn from the resource's own bytes.
    TPLSkin* button = TPLToolkit_GetSkin(fGlobal, TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_BUTTON), 0, 0, 0);
    ASSERT_NE(button, nullptr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(fCopy.data());
    const TWWWPixelMap* picture = TPLSkin_GetPixelMap(button);
    const auto* pixels = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(picture, nullptr, nullptr));
    EXPECT_TRUE(pixels >= bytes && pixels < bytes + kPLStyle_DefaultBytes);
    TWWWPixelMap_UnlockPixel(picture);
    EXPECT_EQ(fGlobal->fClassNum, 13);
}

// A text field that no host editor covers (a read-only one holding the
// focus) shows its text on its skin: the built-in face of each state must
// let the style's text colour of that state read on it (a disabled field's
// faintly).
TEST_F(ToolkitTest, TheBuiltInTextFieldFacesLetEachStatesTextRead)
{
    ASSERT_EQ(TPLToolkit_ResetSkins(fGlobal), tova_true);
    ASSERT_TRUE(ReadStyle(kPLStyle_DefaultBytes));
    TPLClass* text = TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_TEXT);
    const int32_t* style = TPLClass_GetStyle(text);
    ASSERT_NE(style, nullptr);
    const auto luma = [](uint32_t c) {
        return (299 * int32_t((c >> 16) & 0xFF) + 587 * int32_t((c >> 8) & 0xFF) + 114 * int32_t(c & 0xFF)) / 1000;
    };
    const struct {
        int32_t fState;
        int32_t fTextWord;  // the style word of the state's text colour
        int32_t fContrast;  // the least difference of lightness
    } cases[] = {{PWS_STATEFLAG_NORMAL, 0, 70}, {PWS_STATEFLAG_FOCUSED, 25, 70}, {PWS_STATEFLAG_DISABLED, 24, 30}};
    for (const auto& c : cases) {
        TPLSkin* skin = TPLToolkit_GetSkin(fGlobal, text, c.fState, 0, 26);
        ASSERT_NE(skin, nullptr) << c.fState;
        const TWWWPixelMap* picture = TPLSkin_GetPixelMap(skin);
        const auto* pixels = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(picture, nullptr, nullptr));
        ASSERT_NE(pixels, nullptr);
        uint32_t face = 0;
        std::memcpy(&face, pixels + (picture->fHeight / 2) * picture->fRowBytes + (picture->fWidth / 2) * 4, 4);
        TWWWPixelMap_UnlockPixel(picture);
        EXPECT_GE(std::abs(luma(face & 0xFFFFFF) - luma(uint32_t(style[c.fTextWord]))), c.fContrast)
            << "state " << c.fState << ": face " << std::hex << face << ", text " << style[c.fTextWord];
    }
}

TEST_F(ToolkitTest, AResourceIsRefusedForItsVersionAndAbsentOrCutEntriesAreHandled)
{
    ASSERT_EQ(TPLToolkit_ResetSkins(fGlobal), tova_true);
    EXPECT_FALSE(ReadStyle(kPLStyle_DefaultBytes, [](uint8_t* b) {
        const uint32_t v = 257;
        std::memcpy(b + 4, &v, 4);
    }));
    EXPECT_EQ(Skins(), 0);

    // The first button entry is absent: its 36 bytes are passed over.
    ASSERT_TRUE(ReadStyle(kPLStyle_DefaultBytes, [](uint8_t* b) { std::memset(b + 128, 0, 4); }));
    const TPLClass* button = TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_BUTTON);
    EXPECT_EQ(TPLToolkit_GetSkin(fGlobal, button, 0, 0, 0), nullptr);
    EXPECT_NE(TPLToolkit_GetSkin(fGlobal, button, 2, 0, 0), nullptr);
    EXPECT_EQ(Skins(), 69);
    (void)TPLStyleManager_Detach(fStyles.back());

    // Cut in the scroll-bar section: the sections before it are read (their
    // pictures, which the cut resource no longer holds, left out), then false.
    ASSERT_EQ(Skins(), 0);
    TPLToolkit_SetClassDrawType(fGlobal, TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_CHOICE), 1);
    TovaExpectAsserts asserts;
    EXPECT_FALSE(ReadStyle(kScrollSectionStart + 40));
    EXPECT_TRUE(asserts.Saw("the skin's picture lies inside the resource"));
    EXPECT_EQ(TPLClass_GetDrawType(TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_CHOICE)), PWS_CONTROL_DRAWTYPE_SKIN);
    EXPECT_EQ(Skins(), 0);
}

uint32_t WordAt(const uint8_t* bytes, int32_t offset)
{
    uint32_t word;
    std::memcpy(&word, bytes + offset, 4);
    return word;
}

TEST_F(ToolkitTest, APictureWhoseRowsAreShorterThanItsTypeNeedsIsLeftOut)
{
    // The first button picture (26 × 26) claims rows of 4 bytes, and the
    // resource ends right after the 26 rows it claims (the later pictures lie
    // past the end and are left out too).
    const auto* builtIn = cTova_DefaultStyle;
    const int32_t header = 3632 + static_cast<int32_t>(WordAt(builtIn, 128 + 32));
    const int32_t pixels = header + kPLStyle_PixelMapHeaderBytes + static_cast<int32_t>(WordAt(builtIn, header + 36));
    ASSERT_EQ(WordAt(builtIn, header + 12), 26u);
    ASSERT_EQ(WordAt(builtIn, header + 16), 26u);
    for (const int32_t type : {int32_t{TOVA_WWWPIXMAP_ARGB32}, int32_t{TOVA_WWWPIXMAP_CLUT4}}) {
        ASSERT_EQ(TPLToolkit_ResetSkins(fGlobal), tova_true);
        TovaExpectAsserts asserts;
        EXPECT_TRUE(ReadStyle(pixels + 4 * 26, [&](uint8_t* b) {
            const uint32_t rowBytes = 4, pixelType = static_cast<uint32_t>(type);
            std::memcpy(b + header + 20, &rowBytes, 4);
            std::memcpy(b + header, &pixelType, 4);
        })) << type;
        const TPLClass* button = TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_BUTTON);
        EXPECT_EQ(TPLToolkit_GetSkin(fGlobal, button, 0, 0, 0), nullptr) << type;
        (void)TPLStyleManager_Detach(fStyles.back());
    }
}

TEST_F(ToolkitTest, ALookUpTakesTheSkinWhoseRangeIsNearestAndTheEarlierOnATie)
{
    TPLSkin* small = Register(PLATE_CLASSID_SCROLLBAR, 0, 1, 0, 0, NewMap(4, 4));
    TPLSkin* large = Register(PLATE_CLASSID_SCROLLBAR, 0, 1, 20, 40, NewMap(4, 4));
    const TPLClass* bar = TPLToolkit_GetClass(fGlobal, PLATE_CLASSID_SCROLLBAR);
    EXPECT_EQ(TPLToolkit_GetSkin(fGlobal, bar, 0, 1, 10), small);
    EXPECT_EQ(TPLToolkit_GetSkin(fGlobal, bar, 0, 1, 25), large);
    EXPECT_EQ(TPLToolkit_GetSkin(fGlobal, bar, 0, 1, 60), large);
    EXPECT_EQ(TPLToolkit_GetSkin(fGlobal, bar, 0, 2, 10), nullptr);  // a part never registered
    EXPECT_EQ(TPLToolkit_GetSkin(fGlobal, bar, 1, 1, 10), nullptr);
}

TEST_F(ToolkitTest, NinePartSkinsKeepTheirCornersAndDropTheMiddleWhenThereIsNoRoom)
{
    TPLSkin* skin = Register(PLATE_CLASSID_BUTTON, 0, 0, 0, 0, NewMap(26, 26));
    TPLSkin_SetType(skin, PLATE_SKIN_TYPE_SEPARATE);
    ASSERT_TRUE(TPLSkin_SetSeparate(skin, 4, 4, 4, 4));
    TRect centre;
    TPLSkin_GetPartSourceRect(skin, 8, &centre);
    EXPECT_EQ(BoxOf(centre), Box(4, 4, 18, 18));

    // Every pixel of the rectangle is drawn once; the corners are the
    // picture's, the edges and centre tiled from its parts.
    void* dc = reinterpret_cast<void*>(uintptr_t{0xDC});
    const TRect wide = {0, 0, 100, 30};
    PLPlate_DrawSeparateSkin(fRoot, dc, skin, &wide);
    EXPECT_EQ(Area(), 100 * 30);
    for (const Box& corner : {Box{0, 0, 4, 4}, Box{96, 0, 4, 4}, Box{0, 26, 4, 4}, Box{96, 26, 4, 4}})
        EXPECT_TRUE(Draws().count(corner));
    EXPECT_EQ(Bounds(4, 4, 92, 22), Box(4, 4, 92, 22));  // the centre
    EXPECT_EQ(Bounds(4, 0, 92, 4), Box(4, 0, 92, 4));    // the top edge
    EXPECT_EQ(Bounds(0, 4, 4, 22), Box(0, 4, 4, 22));    // the left edge
    const auto centreTiles = Tiles(4, 4, 92, 22);
    EXPECT_TRUE(std::all_of(centreTiles.begin(), centreTiles.end(),
                            [](const Box& b) { return std::get<2>(b) <= 18 && std::get<3>(b) <= 18; }));

    gRecorder.Clear();
    const TRect narrow = {0, 0, 6, 30};
    PLPlate_DrawSeparateSkin(fRoot, dc, skin, &narrow);
    EXPECT_EQ(Area(), 6 * 30);
    for (const Box& corner : {Box{0, 0, 3, 4}, Box{3, 0, 3, 4}, Box{0, 26, 3, 4}, Box{3, 26, 3, 4}})
        EXPECT_TRUE(Draws().count(corner));
    EXPECT_EQ(Bounds(0, 4, 3, 22), Box(0, 4, 3, 22));  // the left edge, 3 wide
    EXPECT_EQ(Bounds(3, 4, 3, 22), Box(3, 4, 3, 22));  // the right edge from x + 3
}

// A control the page sized far beyond the screen is drawn in what the clip
// shows, each of those pixels once, and its tiling neither wraps round at
// the end of the coordinates nor lays the cells nobody sees. The clip ends
// where a row and a column of the 18-pixel centre cells would start.
TEST_F(ToolkitTest, ASkinFarLargerThanTheClipTilesOnlyWhatTheClipShows)
{
    TPLSkin* skin = Register(PLATE_CLASSID_BUTTON, 0, 0, 0, 0, NewMap(26, 26));
    ASSERT_TRUE(TPLSkin_SetSeparate(skin, 4, 4, 4, 4));
    void* dc = reinterpret_cast<void*>(uintptr_t{0xDC});
    const TRect kept = gRecorder.fClip;
    gRecorder.fClip = {0, 0, 94, 40};
    const struct {
        const char* name;
        TRect rect;
    } rows[] = {
        {"tall", {0, 0, 100, 2000000000}},
        {"to the end of the coordinates", {0, 0, INT32_MAX, INT32_MAX}},
        {"from far above and left of the clip", {-1000000007, -1000000003, 2000000000, 2000000000}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gRecorder.Clear();
        PLPlate_DrawSeparateSkin(fRoot, dc, skin, &row.rect);
        const std::vector<const HostCall*> draws = gRecorder.Slot(kAWSSlot_DrawPixelMap);
        EXPECT_LT(draws.size(), 100u);
        int64_t shown = 0;
        int32_t unseen = 0;
        for (const HostCall* c : draws) {
            TRect seen;
            if (TRect_IntersectRect(&c->fRect, &gRecorder.fClip, &seen))
                shown += int64_t{seen.fWidth} * seen.fHeight;
            else
                ++unseen;
        }
        EXPECT_EQ(shown, 94 * 40) << "every pixel the clip shows, once";
        EXPECT_LE(unseen, 4) << "only corners, which are drawn whole, may lie outside the clip";
    }
    gRecorder.fClip = kept;
}

TEST_F(ToolkitTest, MarginsThatCrossInThePictureTileNothingOfTheirNegativeParts)
{
    // 20 + 20 on a 26-wide picture: the top, bottom and centre parts are
    // -14 wide. Tiling them would never end.
    TPLSkin* skin = Register(PLATE_CLASSID_BUTTON, 0, 0, 0, 0, NewMap(26, 26));
    ASSERT_TRUE(TPLSkin_SetSeparate(skin, 20, 20, 4, 4));
    void* dc = reinterpret_cast<void*>(uintptr_t{0xDC});
    const TRect wide = {0, 0, 100, 30};
    PLPlate_DrawSkin(fRoot, dc, skin, &wide);
    EXPECT_EQ(Bounds(20, 0, 60, 30), Box());
    EXPECT_EQ(Bounds(0, 4, 20, 22), Box(0, 4, 20, 22));  // the left edge

    TWWWPixelMap* target = NewMap(6, 3, 0xFF000000);
    const TRect dest = {0, 0, 6, 3}, negative = {2, 0, -1, 2};
    TovaExpectAsserts asserts;
    PLPlate_TileIntoPixelMap(target, TPLSkin_GetPixelMap(skin), &dest, &negative, tova_true, tova_true);
    PLPixelMap_Delete(target);
}

TEST_F(ToolkitTest, AnOddExcessShrinksTheLeftAndTopCornersByTheSmallerHalf)
{
    // The 26 x 26 skin with margins 4: one pixel too few across, down or
    // both. The left and top corners keep their outer halves (here all of
    // them), the right and bottom ones lose their first column or row.
    TPLSkin* skin = Register(PLATE_CLASSID_BUTTON, 0, 0, 0, 0, NewMap(26, 26));
    TPLSkin_SetType(skin, PLATE_SKIN_TYPE_SEPARATE);
    ASSERT_TRUE(TPLSkin_SetSeparate(skin, 4, 4, 4, 4));
    using Corner = std::tuple<Box, int32_t, int32_t>;  // destination, source x and y
    struct Row {
        const char* name;
        TRect rect;
        std::vector<Corner> corners;
    } rows[] = {
        {"7 across",
         {0, 0, 7, 30},
         {{{0, 0, 4, 4}, 0, 0}, {{4, 0, 3, 4}, 23, 0}, {{0, 26, 4, 4}, 0, 22}, {{4, 26, 3, 4}, 23, 22}}},
        {"7 down",
         {0, 0, 100, 7},
         {{{0, 0, 4, 4}, 0, 0}, {{96, 0, 4, 4}, 22, 0}, {{0, 4, 4, 3}, 0, 23}, {{96, 4, 4, 3}, 22, 23}}},
        {"7 both ways, away from the origin",
         {10, 20, 7, 7},
         {{{10, 20, 4, 4}, 0, 0}, {{14, 20, 3, 4}, 23, 0}, {{10, 24, 4, 3}, 0, 23}, {{14, 24, 3, 3}, 23, 23}}},
    };
    void* dc = reinterpret_cast<void*>(uintptr_t{0xDC});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gRecorder.Clear();
        PLPlate_DrawSeparateSkin(fRoot, dc, skin, &row.rect);
        EXPECT_EQ(Area(), int64_t{row.rect.fWidth} * row.rect.fHeight) << "every pixel is drawn once";
        std::vector<Corner> drawn;
        for (const HostCall* c : gRecorder.Slot(kAWSSlot_DrawPixelMap))
            drawn.emplace_back(BoxOf(c->fRect), c->fA, c->fB);
        for (const Corner& corner : row.corners)
            EXPECT_NE(std::find(drawn.begin(), drawn.end(), corner), drawn.end())
                << "corner at " << std::get<0>(std::get<0>(corner)) << ", " << std::get<1>(std::get<0>(corner));
    }
}

TEST_F(ToolkitTest, ColourRulesClampEachChannelAndKeepTextReadable)
{
    struct Sum {
        const char* name;
        uint32_t got, expected;
    } sums[] = {
        {"each channel clamped on its own", PLPlate_AddColor(0x102030, 5, -0x30, 0xF0), 0x1500FF},
        {"the top byte dropped", PLPlate_AddColor(0xAB102030, 0, 0, 0), 0x102030},
        {"grey for a disabled control", PLPlate_AddGray(0x101010, 128), 0x909090},
        {"grey up to white", PLPlate_AddGray(0x808080, 128), 0xFFFFFF},
        {"darker by 40", PLPlate_DarkenColor(0x305070), 0x082848},
        {"darker down to black", PLPlate_DarkenColor(0x201010), 0x000000},
        {"selection: less red and green, more blue", PLPlate_SelectionColor(0x8080C0), 0x4444E8},
        {"selection clamped", PLPlate_SelectionColor(0x2020F0), 0x0000FF},
        {"no colour stays", PLPlate_ContrastTextColor(0xFF000000, 0x000000), 0xFF000000},
        {"black on near black turns white", PLPlate_ContrastTextColor(0x000000, 0x101010), 0xFFFFFF},
        {"black on light grey turns black", PLPlate_ContrastTextColor(0x000000, 0xC0C0C0), 0x000000},
        {"blue on white stays", PLPlate_ContrastTextColor(0x0000FF, 0xFFFFFF), 0x0000FF},
        {"a difference of 70 stays", PLPlate_ContrastTextColor(0x000000, 0x464646), 0x000000},
        {"a difference of 69 changes", PLPlate_ContrastTextColor(0x000000, 0x454545), 0xFFFFFF},
        {"on a luminance of 124 white", PLPlate_ContrastTextColor(0x7D7D7D, 0x7C7C7C), 0xFFFFFF},
        {"on a luminance of 125 black", PLPlate_ContrastTextColor(0x7C7C7C, 0x7D7D7D), 0x000000},
        {"red weighs 299: 76 from black", PLPlate_ContrastTextColor(0xFF0000, 0x000000), 0xFF0000},
        {"blue weighs 114: 29 from black", PLPlate_ContrastTextColor(0x0000FF, 0x000000), 0xFFFFFF},
        {"green weighs 587: 149 from black", PLPlate_ContrastTextColor(0x00FF00, 0x3C3C3C), 0x00FF00},
        {"green 250 is 146, 69 from grey 77", PLPlate_ContrastTextColor(0x00FA00, 0x4D4D4D), 0xFFFFFF},
        {"white on a dark selection stays", PLPlate_SelectionTextColor(0x8080C0), 0xFFFFFF},
        {"white on a light selection turns black", PLPlate_SelectionTextColor(0xFFFFFF), 0x000000},
    };
    for (const Sum& sum : sums)
        EXPECT_EQ(sum.got, sum.expected) << sum.name;
}

TEST_F(ToolkitTest, SkinPartsAreDrawnFromTheirOwnPlaceInThePictureAndNoCutsCentreIt)
{
    TPLSkin* skin = Register(PLATE_CLASSID_BUTTON, 0, 0, 0, 0, NewMap(26, 26));
    TPLSkin_SetType(skin, PLATE_SKIN_TYPE_SEPARATE);
    ASSERT_TRUE(TPLSkin_SetSeparate(skin, 4, 4, 4, 4));
    void* dc = reinterpret_cast<void*>(uintptr_t{0xDC});
    const TRect wide = {0, 0, 100, 30};
    PLPlate_DrawSeparateSkin(fRoot, dc, skin, &wide);
    // Each draw of an edge or the centre reads the picture's part of the same place.
    int32_t seen = 0;
    for (const HostCall* c : gRecorder.Slot(kAWSSlot_DrawPixelMap)) {
        const TRect& r = c->fRect;
        const bool left = r.fX < 4, right = r.fX >= 96, top = r.fY < 4, bottom = r.fY >= 26;
        SCOPED_TRACE(testing::Message() << "draw at " << r.fX << ", " << r.fY);
        EXPECT_EQ(c->fA, left ? 0 : right ? 22 : c->fA) << "the columns of the left and right parts";
        EXPECT_EQ(c->fB, top ? 0 : bottom ? 22 : c->fB) << "the rows of the top and bottom parts";
        if (!left && !right) {
            EXPECT_TRUE(c->fA >= 4 && c->fA + r.fWidth <= 22) << "the middle columns";
        }
        if (!top && !bottom) {
            EXPECT_TRUE(c->fB >= 4 && c->fB + r.fHeight <= 22) << "the middle rows";
        }
        ++seen;
    }
    EXPECT_GE(seen, 9);

    // Cuts all at 0 (the right and bottom margins the whole picture) draw the
    // picture once, centred and cut to the rectangle.
    TPLSkin* plain = Register(PLATE_CLASSID_BUTTON, 1, 0, 0, 0, NewMap(10, 6));
    TPLSkin_SetType(plain, PLATE_SKIN_TYPE_SEPARATE);
    ASSERT_TRUE(TPLSkin_SetSeparate(plain, 0, 10, 0, 6));
    for (const auto& [rect, drawn, source] :
         {std::tuple{TRect{5, 5, 21, 11}, Box{10, 7, 10, 6}, std::pair{0, 0}},
          std::tuple{TRect{5, 5, 4, 4}, Box{5, 5, 4, 4}, std::pair{3, 1}}}) {
        gRecorder.Clear();
        PLPlate_DrawSeparateSkin(fRoot, dc, plain, &rect);
        const auto draws = gRecorder.Slot(kAWSSlot_DrawPixelMap);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(BoxOf(draws[0]->fRect), drawn);
        EXPECT_EQ(std::pair(draws[0]->fA, draws[0]->fB), source);
    }
}

TEST_F(ToolkitTest, IntegerRootsAreTheirFloorEverywhereAndPixelTypesMapToTheirFamily)
{
    const auto floorRoot = [](int64_t n) {
        int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
        while (r * r > n)
            --r;
        while ((r + 1) * (r + 1) <= n)
            ++r;
        return r;
    };
    std::vector<int32_t> values;
    for (int32_t n = 0; n <= 70000; ++n)
        values.push_back(n);
    for (const int32_t n : {1 << 20, (1 << 20) - 1, 123456789, 2147395599, 2147395600, INT32_MAX})
        values.push_back(n);
    int32_t wrong = 0;
    for (const int32_t n : values)
        if (PLPlate_ISqrt(n) != floorRoot(n) && ++wrong < 5)
            ADD_FAILURE() << "the root of " << n << " is " << floorRoot(n) << ", not " << PLPlate_ISqrt(n);
    EXPECT_EQ(wrong, 0);
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(PLPlate_ISqrt(0), 0);
        EXPECT_EQ(asserts.Count(), 0u) << "0 is no misuse";
        EXPECT_EQ(PLPlate_ISqrt(-9), 0);
        EXPECT_EQ(asserts.Count(), 1u);
    }

    const std::pair<int32_t, int32_t> families[] = {{1, 1},   {2, 1},   {4, 4},   {8, 4},   {5, 5},   {9, 5},
                                                    {6, 6},   {10, 10}, {11, 11}, {13, 11}, {25, 25}, {26, 25},
                                                    {27, 27}, {28, 27}};
    for (const auto& [type, family] : families) {
        TovaExpectAsserts asserts;
        EXPECT_EQ(PLPlate_PixelTypeSameType(type), family) << type;
        EXPECT_EQ(asserts.Count(), 0u) << type;
    }
    for (const int32_t type : {0, 3, 7, 12, 29}) {
        TovaExpectAsserts asserts;
        EXPECT_EQ(PLPlate_PixelTypeSameType(type), type);
        EXPECT_TRUE(asserts.Saw("Invalid PixelMapType!")) << type;
    }
}

TEST_F(ToolkitTest, IntegerRootsAndDiscRows)
{
    for (const auto& [n, root] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {255, 15}, {256, 16}, {1000000, 1000}})
        EXPECT_EQ(PLPlate_ISqrt(n), root) << n;

    PLPlate_FillDisc(fRoot, reinterpret_cast<void*>(uintptr_t{0xDC}), 50, 50, 5, 1, 0xFF0000);
    std::vector<int32_t> widths;
    for (const HostCall* c : gRecorder.Slot(kAWSSlot_FillRect)) {
        EXPECT_EQ(c->fRect.fHeight, 1);
        widths.push_back(c->fRect.fWidth);
    }
    EXPECT_EQ(widths, (std::vector<int32_t>{6, 8, 8, 8, 10, 8, 8, 8, 6}));  // the row at dy = -5 is empty

    // A radio button as large as a page may make it: the radius squared
    // passes 32 bits, and the row through the centre is still the diameter.
    gRecorder.Clear();
    PLPlate_FillDisc(fRoot, reinterpret_cast<void*>(uintptr_t{0xDC}), 50, 50, 60000, 1, 0xFF0000);
    const auto rows = gRecorder.Slot(kAWSSlot_FillRect);
    const auto centre = std::find_if(rows.begin(), rows.end(), [](const HostCall* c) { return c->fRect.fY == 50; });
    ASSERT_NE(centre, rows.end());
    EXPECT_EQ(BoxOf((*centre)->fRect), Box(50 - 60000, 50, 120000, 1));

    // Of a disc far larger than the clip only the rows the clip shows are
    // filled, each across the whole clip; the rows above it are passed over
    // at once, not one by one.
    const TRect kept = gRecorder.fClip;
    gRecorder.fClip = {0, 0, 240, 320};
    for (const int32_t radius : {1073741823, INT32_MAX}) {
        SCOPED_TRACE(radius);
        gRecorder.Clear();
        PLPlate_FillDisc(fRoot, reinterpret_cast<void*>(uintptr_t{0xDC}), 120, 160, radius, 1, 0xFF0000);
        std::vector<int32_t> across;  // the rows filled across the whole clip
        for (const HostCall* c : gRecorder.Slot(kAWSSlot_FillRect))
            if (c->fRect.fX <= 0 && int64_t{c->fRect.fX} + c->fRect.fWidth >= 240 && c->fRect.fHeight == 1)
                across.push_back(c->fRect.fY);
        std::vector<int32_t> shown(320);
        std::iota(shown.begin(), shown.end(), 0);
        EXPECT_EQ(across, shown);
        EXPECT_LE(gRecorder.Slot(kAWSSlot_FillRect).size(), 321u);
    }
    gRecorder.fClip = kept;
}

// ---- The scroll bar ------------------------------------------------------------------------------------------

class ScrollBarTest : public ToolkitTest {
protected:
    void Range(TPLPlate bar, int32_t position, int32_t page, int32_t total)
    {
        TPWSAttribute a{PWS_ATTR_SCROLL_RANGE, {position, page, total}};
        EXPECT_EQ(TPLPlate_SetProperty(bar, &a), 1);
    }
    // A vertical bar 10 × 100 without arrows whose callback keeps what it
    // is handed in gPositions (emptied here).
    TPLPlate NewRecordingBar()
    {
        gPositions.clear();
        const TPLPlate bar = NewControl(14, {0, 0, 10, 100}, kPLPlate_Nil, 0x400, 1);
        TPLScrollBar_SetBarWidth(bar, 10);
        TPLScrollBar_SetArrows(bar, tova_false);
        TPLScrollBar_SetScrollProc(bar, [](TPLPlate, intptr_t, int32_t position) -> tova_bool {
            gPositions.push_back(position);
            return tova_true;
        }, 0);
        return bar;
    }
    static inline std::vector<int32_t> gPositions;
};

TEST_F(ScrollBarTest, TheKnobTakesItsShareOfTheTrackAndNeverLessThanItsMinimum)
{
    const TPLPlate bar = NewControl(14, {0, 0, 10, 100});
    struct Row {
        int32_t fPosition, fPage, fTotal, fMinimum, fOffset, fLength;
    };
    for (const Row& r : {Row{0, 100, 300, 0, 0, 33}, Row{200, 100, 300, 0, 67, 33}, Row{0, 10, 10000, 5, 0, 5},
                         Row{9990, 10, 10000, 5, 96, 5}, Row{0, 10, 10000, 100, 0, 100}}) {
        Range(bar, r.fPosition, r.fPage, r.fTotal);
        TPWSAttribute back{PWS_ATTR_SCROLL_RANGE, {}};
        EXPECT_EQ(TPLPlate_GetProperty(bar, &back), 1);
        EXPECT_EQ(std::vector<intptr_t>(back.fValue, back.fValue + 3),
                  (std::vector<intptr_t>{r.fPosition, r.fPage, r.fTotal}));
        TPLScrollBar_SetKnobMinSize(bar, r.fMinimum);
        int32_t offset = -1, length = -1;
        ASSERT_TRUE(TPLScrollBar_GetKnob(bar, 100, &offset, &length)) << r.fPosition;
        EXPECT_EQ(offset, r.fOffset) << r.fPosition;
        EXPECT_EQ(length, r.fLength) << r.fPosition;
    }
    Range(bar, 0, 300, 300);  // everything visible: no knob
    int32_t offset = 0, length = 0;
    EXPECT_FALSE(TPLScrollBar_GetKnob(bar, 100, &offset, &length));
}

// A new bar takes its width, knob minimum and colours from its class style,
// whose colours the class registration gives their defaults.
TEST_F(ScrollBarTest, ANewBarTakesItsClassStyleAndTheDefaultColours)
{
    TPLClass* cls = TPLPlate_GetClass(NewControl(14, {0, 0, 10, 100}));
    ASSERT_TRUE(cls);
    cls->fStyle[25] = 11;  // as a style resource gives them
    cls->fStyle[26] = 7;
    const TPLPlate bar = NewControl(14, {0, 0, 10, 100}, kPLPlate_Nil, 0x400, 1);
    const TPLScrollBar b = TPLPlate_ReadExtension<TPLScrollBar>(bar);
    EXPECT_EQ(b.fBarWidth, 11);
    EXPECT_EQ(b.fKnobMinSize, 7);
    EXPECT_EQ(b.fScrollFlags, PLSCROLL_FLAG_ARROWS | PLSCROLL_FLAG_VERTICAL);
    // Corner, face, inner shadow, outer shadow, inner highlight, outer highlight, glyph, track, skinned corner.
    const uint32_t defaults[9] = {0xECE9D8, 0xECE9D8, 0xACA899, 0x716F64, 0xFFFFFF,
                                  0xECE9D8, 0x000000, 0xB4B4B0, 0xECE9D8};
    for (int32_t word = 29; word <= 37; ++word)
        EXPECT_EQ(b.fColors[word - 28], defaults[word - 29]) << "style word " << word;
}

TEST_F(ScrollBarTest, ShortBarsShareTheirLengthBetweenTheArrows)
{
    // A horizontal bar leaves the corner square to the vertical one.
    struct Row {
        const char* fName;
        TRect fBounds;
        int32_t fVertical, fWithCorner;
        Box fFirst, fSecond, fTrack, fCorner;
    };
    for (const Row& r : {
             Row{"vertical 9 x 12", {0, 0, 9, 12}, 1, 0, Box(0, 0, 9, 6), Box(0, 6, 9, 6), Box(0, 6, 9, 0), Box(0, 0, 0, 0)},
             Row{"horizontal 12 x 9", {0, 0, 12, 9}, 0, 0, Box(0, 0, 6, 9), Box(6, 0, 6, 9), Box(6, 0, 0, 9), Box(0, 0, 0, 0)},
             Row{"horizontal 20 x 9", {0, 0, 20, 9}, 0, 0, Box(0, 0, 9, 9), Box(11, 0, 9, 9), Box(9, 0, 2, 9), Box(0, 0, 0, 0)},
             Row{"vertical with a corner", {0, 0, 9, 40}, 1, 1, Box(0, 0, 9, 9), Box(0, 22, 9, 9), Box(0, 9, 9, 13),
                 Box(0, 31, 9, 9)},
             Row{"horizontal with a corner", {0, 0, 40, 9}, 0, 1, Box(0, 0, 9, 9), Box(22, 0, 9, 9), Box(9, 0, 13, 9),
                 Box(0, 0, 0, 0)},
         }) {
        SCOPED_TRACE(r.fName);
        const TPLPlate bar = NewControl(14, r.fBounds, kPLPlate_Nil, 0x400, r.fVertical);
        TPLScrollBar_SetBarWidth(bar, 9);
        TPLScrollBar_SetArrows(bar, tova_true);
        TPLScrollBar_SetCorner(bar, r.fWithCorner);
        TRect first, second, track, corner;
        TPLScrollBar_Layout(bar, &first, &second, &track, &corner);
        EXPECT_EQ(BoxOf(first), r.fFirst);
        EXPECT_EQ(BoxOf(second), r.fSecond);
        EXPECT_EQ(BoxOf(track), r.fTrack);
        EXPECT_EQ(BoxOf(corner), r.fCorner);
    }
}

TEST_F(ScrollBarTest, APressAboveTheKnobPagesBackAndAMoveWithoutAPressIsNotHandled)
{
    const TPLPlate bar = NewRecordingBar();
    Range(bar, 20, 50, 200);
    TRect first, second, track, corner;
    TPLScrollBar_Layout(bar, &first, &second, &track, &corner);
    int32_t offset = 0, length = 0;
    ASSERT_TRUE(TPLScrollBar_GetKnob(bar, track.fHeight, &offset, &length));
    ASSERT_GT(offset, 2);
    TPLEvent down;
    TPLEvent_InitMouseDown(&down, bar, 5, track.fY + offset - 2, 0, 0, 1, 0);
    EXPECT_TRUE(TPLEvent_Dispatch(&down));
    EXPECT_EQ(gPositions, (std::vector<int32_t>{-30}));  // the position less the page, even below 0
    TPLEvent move;
    TPLEvent_InitMouseDrag(&move, bar, 5, 50, 0, 0);
    EXPECT_FALSE(TPLEvent_Dispatch(&move));
}

// The knob follows the pointer by the track's share of the total while the
// bar holds the capture; letting go, or hiding the bar, ends the drag.
TEST_F(ScrollBarTest, DraggingTheKnobMovesByTheTrackShareUntilReleaseOrHiding)
{
    const TPLPlate bar = NewRecordingBar();
    enum class End { Release, Hide };
    for (const End end : {End::Release, End::Hide}) {
        gPositions.clear();
        TPLPlate_Show(bar, tova_true);
        Range(bar, 40000, 50000, 200000);  // knob 20 to 45 of the 100-long track
        TPLEvent e;
        TPLEvent_InitMouseDown(&e, bar, 5, 20, 0, 0, 1, 0);  // the knob's first pixel
        EXPECT_TRUE(TPLEvent_Dispatch(&e));
        EXPECT_TRUE(gPositions.empty());  // grabbing the knob moves nothing
        EXPECT_TRUE(TPLScrollBar_IsDragging(bar));
        EXPECT_EQ(TPL_GetCapturing(fPL), bar);
        for (const int32_t y : {30, 15, -10}) {
            TPLEvent_InitMouseMove(&e, bar, 5, y, 0, 0);
            EXPECT_TRUE(TPLEvent_Dispatch(&e));
        }
        // 2000 positions a pixel from where the knob was grabbed, below 0 unclamped.
        EXPECT_EQ(gPositions, (std::vector<int32_t>{60000, 30000, -20000}));
        if (end == End::Release) {
            TPLEvent_InitMouseUp(&e, bar, 5, 0, 0, 0, 1, 0);
            EXPECT_TRUE(TPLEvent_Dispatch(&e));
        } else {
            TPLPlate_Show(bar, tova_false);
        }
        EXPECT_FALSE(TPLScrollBar_IsDragging(bar));
        EXPECT_EQ(TPL_GetCapturing(fPL), kPLPlate_Nil);
        TPLEvent_InitMouseMove(&e, bar, 5, 60, 0, 0);
        EXPECT_FALSE(TPLEvent_Dispatch(&e));
        EXPECT_EQ(gPositions.size(), 3u);
    }
}

// A second press on the knob the bar already holds (its release was lost)
// starts the drag again from there; one release then lets the pointer go.
TEST_F(ScrollBarTest, ASecondPressOnTheHeldKnobNeedsOnlyOneRelease)
{
    const TPLPlate bar = NewRecordingBar();
    Range(bar, 40000, 50000, 200000);  // knob 20 to 45 of the 100-long track
    TPLEvent e;
    for (const int32_t y : {20, 30}) {
        TPLEvent_InitMouseDown(&e, bar, 5, y, 0, 0, 1, 0);
        EXPECT_TRUE(TPLEvent_Dispatch(&e));
    }
    TPLEvent_InitMouseMove(&e, bar, 5, 35, 0, 0);
    EXPECT_TRUE(TPLEvent_Dispatch(&e));
    EXPECT_EQ(gPositions, (std::vector<int32_t>{50000}));  // 5 pixels from the second press
    TPLEvent_InitMouseUp(&e, bar, 5, 35, 0, 0, 1, 0);
    EXPECT_TRUE(TPLEvent_Dispatch(&e));
    EXPECT_FALSE(TPLScrollBar_IsDragging(bar));
    EXPECT_EQ(TPL_GetCapturing(fPL), kPLPlate_Nil);
}

// A plain vertical bar 9 wide over 40: arrows in 3D boxes with their
// triangles, the knob's box at the top of the 13-long track, the track's
// rest, and the corner square. Disabled, every colour but the corner's is
// lightened by 128 a channel.
TEST_F(ScrollBarTest, APlainBarDrawsBoxedArrowsTheKnobTheTrackAndTheCorner)
{
    const TPLPlate bar = NewControl(14, {0, 0, 9, 40}, kPLPlate_Nil, 0x400, 1);
    TPLScrollBar_SetBarWidth(bar, 9);
    TPLScrollBar_SetArrows(bar, tova_true);
    TPLScrollBar_SetCorner(bar, tova_true);
    TPLScrollBar_SetKnobMinSize(bar, 0);
    TPLScrollBar_SetDrawType(bar, PWS_CONTROL_DRAWTYPE_PLAIN);
    TPLPlate_Show(bar, tova_true);
    Range(bar, 0, 10, 20);
    // Outer highlight, glyph, corner, outer shadow, face, inner highlight, inner shadow.
    TPWSAttribute colors{PWS_ATTR_SCROLL_COLORS, {1, 2, 3, 4, 5, 6, 7}};
    ASSERT_EQ(TPLPlate_SetProperty(bar, &colors), 1);
    const std::vector<std::string> picture = {
        "OOOOOOOOS", "OhhhhhhsS", "OhfffffsS", "OhffgffsS", "OhfgggfsS", "OhgggggsS", "OhfffffsS", "OsssssssS",
        "SSSSSSSSS",  // the up arrow
        "OOOOOOOOS", "OhhhhhhsS", "OhfffffsS", "OhfffffsS", "OsssssssS", "SSSSSSSSS",  // the knob
        "ttttttttt", "ttttttttt", "ttttttttt", "ttttttttt", "ttttttttt", "ttttttttt", "ttttttttt",
        "OOOOOOOOS", "OhhhhhhsS", "OhfffffsS", "OhgggggsS", "OhfgggfsS", "OhffgffsS", "OhfffffsS", "OsssssssS",
        "SSSSSSSSS",  // the down arrow
        "ccccccccc", "ccccccccc", "ccccccccc", "ccccccccc", "ccccccccc", "ccccccccc", "ccccccccc", "ccccccccc",
        "ccccccccc",
    };
    for (const bool disabled : {false, true}) {
        SCOPED_TRACE(disabled);
        TPWSAttribute off{PWS_ATTR_DISABLED, {disabled}};
        (void)TPLPlate_SetProperty(bar, &off);
        const uint32_t gray = disabled ? 0x808080 : 0;
        gRecorder.Clear();
        TPLPlate_DrawChild(fRoot, reinterpret_cast<void*>(uintptr_t{0xDC}), bar);
        EXPECT_EQ(Painted({0, 0, 9, 40}, {{gray | 1, 'O'}, {gray | 2, 'g'}, {3, 'c'}, {gray | 4, 'S'},
                                          {gray | 5, 'f'}, {gray | 6, 'h'}, {gray | 7, 's'},
                                          {disabled ? 0xFFFFFFu : 0xB4B4B0u, 't'}}),
                  picture);
    }
}

// Turned on its side the bar points its triangles left and right; with
// everything visible there is no knob and the whole track is filled.
TEST_F(ScrollBarTest, APlainHorizontalBarPointsItsArrowsSideways)
{
    const TPLPlate bar = NewControl(14, {0, 0, 40, 9});
    TPLScrollBar_SetBarWidth(bar, 9);
    TPLScrollBar_SetArrows(bar, tova_true);
    TPLScrollBar_SetDrawType(bar, PWS_CONTROL_DRAWTYPE_PLAIN);
    TPLPlate_Show(bar, tova_true);
    Range(bar, 0, 20, 20);
    TPWSAttribute colors{PWS_ATTR_SCROLL_COLORS, {1, 2, 3, 4, 5, 6, 7}};
    ASSERT_EQ(TPLPlate_SetProperty(bar, &colors), 1);
    const std::vector<std::string> left = {"OOOOOOOOS", "OhhhhhhsS", "OhfffgfsS", "OhffggfsS", "OhfgggfsS",
                                           "OhffggfsS", "OhfffgfsS", "OsssssssS", "SSSSSSSSS"};
    const std::vector<std::string> right = {"OOOOOOOOS", "OhhhhhhsS", "OhfgfffsS", "OhfggffsS", "OhfgggfsS",
                                            "OhfggffsS", "OhfgfffsS", "OsssssssS", "SSSSSSSSS"};
    std::vector<std::string> picture;
    for (size_t row = 0; row < 9; ++row)
        picture.push_back(left[row] + std::string(22, 't') + right[row]);
    gRecorder.Clear();
    TPLPlate_DrawChild(fRoot, reinterpret_cast<void*>(uintptr_t{0xDC}), bar);
    EXPECT_EQ(Painted({0, 0, 40, 9}, {{1, 'O'}, {2, 'g'}, {4, 'S'}, {5, 'f'}, {6, 'h'}, {7, 's'}, {0xB4B4B0, 't'}}),
              picture);
}

// An arrow no longer than half the bar's width is a box without a triangle.
TEST_F(ScrollBarTest, ArrowsTooShortForATriangleAreBareBoxes)
{
    for (const int32_t height : {8, 10}) {
        SCOPED_TRACE(height);
        const TPLPlate bar = NewControl(14, {0, 0, 9, height}, kPLPlate_Nil, 0x400, 1);
        TPLScrollBar_SetBarWidth(bar, 9);
        TPLScrollBar_SetArrows(bar, tova_true);
        TPLScrollBar_SetDrawType(bar, PWS_CONTROL_DRAWTYPE_PLAIN);
        TPLPlate_Show(bar, tova_true);
        TPWSAttribute colors{PWS_ATTR_SCROLL_COLORS, {1, 2, 3, 4, 5, 6, 7}};
        ASSERT_EQ(TPLPlate_SetProperty(bar, &colors), 1);
        gRecorder.Clear();
        TPLPlate_DrawChild(fRoot, reinterpret_cast<void*>(uintptr_t{0xDC}), bar);
        int32_t glyphs = 0;
        for (const std::string& row : Painted({0, 0, 9, height}, {{2, 'g'}}))
            glyphs += static_cast<int32_t>(std::count(row.begin(), row.end(), 'g'));
        EXPECT_EQ(glyphs > 0, height / 2 > 4);  // arrows of 4 bare, of 5 with their triangles
    }
}

// The control interface gets the bar's rectangles in its pane's parent's
// coordinates.
TEST_F(ScrollBarTest, TheGeometryIsMovedByThePaneOrigin)
{
    const TPLPlate pane = NewFramePane({20, 30, 100, 100});
    ASSERT_TRUE(pane);
    TPLPane_SetScrollBarWidth(pane, 9);
    const TRect bounds = {20, 30, 100, 100};
    TPLPane_SetBounds(pane, &bounds);  // the vertical bar at (91, 0, 9, 100) in the pane
    const TPLPlate bar = TPLPane_GetScrollBar(pane, tova_true);
    TPLScrollBar_SetKnobMinSize(bar, 0);
    Range(bar, 0, 10, 20);
    TPWSScrollBarGeometry g;
    TPLScrollBar_GetGeometry(bar, &g);
    EXPECT_TRUE(g.fVertical);
    EXPECT_EQ(BoxOf(g.fFirstArrow), Box(111, 30, 9, 9));
    EXPECT_EQ(BoxOf(g.fSecondArrow), Box(111, 121, 9, 9));
    EXPECT_EQ(BoxOf(g.fTrack), Box(111, 39, 9, 82));
    EXPECT_EQ(BoxOf(g.fKnob), Box(111, 39, 9, 41));
}

// ---- Panes, mirrors and the cursor ---------------------------------------------------------------------------

TEST_F(ToolkitTest, AFifthInvalidationFoldsThePendingOnesIntoOneContentRecord)
{
    TPLPane_Update(fRoot);  // nothing pending
    for (int32_t i = 0; i < 4; ++i) {
        const TRect r = {10 * i, 0, 5, 5};
        TPLPane_AddInvalRect(fRoot, PLATE_INVAL_CONTENT, kPLPlate_Nil, &r);
    }
    ASSERT_EQ(TPLPane_GetInvalRectNum(fRoot), 4);
    const TRect fifth = {0, 100, 5, 5};
    TPLPane_AddInvalRect(fRoot, PLATE_INVAL_CONTENT, kPLPlate_Nil, &fifth);
    ASSERT_EQ(TPLPane_GetInvalRectNum(fRoot), 2);
    TPLInvalRecord first, second;
    TPLPane_GetInvalRecord(fRoot, 0, &first);
    TPLPane_GetInvalRecord(fRoot, 1, &second);
    EXPECT_EQ(first.fInvalKind, PLATE_INVAL_CONTENT);
    EXPECT_EQ(BoxOf(first.fRect), Box(0, 0, 35, 5));
    EXPECT_EQ(BoxOf(second.fRect), Box(0, 100, 5, 5));
    // A rectangle inside a pending content record adds nothing.
    const TRect inside = {1, 1, 2, 2};
    TPLPane_AddInvalRect(fRoot, PLATE_INVAL_CONTENT, kPLPlate_Nil, &inside);
    EXPECT_EQ(TPLPane_GetInvalRectNum(fRoot), 2);
}

// What is invalidated while the pending records are painted (a scroll bar
// whose range the painting changed) waits for the next repaint.
TEST_F(ToolkitTest, ARectangleInvalidatedWhileThePaneRepaintsIsKeptForTheNext)
{
    static TPLPlate gPane;
    static int32_t gFills;
    gPane = fRoot;
    gFills = 0;
    fHost.fWords[kAWSSlot_FillRect] = reinterpret_cast<void*>(+[](void*, void*, const TRect*, uint32_t) {
        if (gFills++ == 0) {
            const TRect late = {0, 200, 5, 5};
            TPLPane_AddInvalRect(gPane, PLATE_INVAL_CONTENT, kPLPlate_Nil, &late);
        }
    });
    // The browser paints the root pane's page background through the plate.
    fBrowser.fCoreDisplay = Plate()->fWords;
    fWindow.fRootPane.fHostPane = PWS_PlateWord(fRoot);
    const TRect first = {0, 0, 5, 5};
    TPLPane_AddInvalRect(fRoot, PLATE_INVAL_CONTENT, kPLPlate_Nil, &first);
    TPLPane_Update(fRoot);
    ASSERT_EQ(gFills, 1);
    ASSERT_EQ(TPLPane_GetInvalRectNum(fRoot), 1);
    TPLInvalRecord kept;
    TPLPane_GetInvalRecord(fRoot, 0, &kept);
    EXPECT_EQ(BoxOf(kept.fRect), Box(0, 200, 5, 5));
    TPLPane_Update(fRoot);
    EXPECT_EQ(gFills, 2);
    EXPECT_EQ(TPLPane_GetInvalRectNum(fRoot), 0);
}

TEST_F(ToolkitTest, MirrorTilesStartFromTheOriginAndAreCutToTheRectangle)
{
    TPLOffScreenMirror* mirror = TPLMirror_New(fGlobal, 240, 20);
    ASSERT_NE(mirror, nullptr);
    TPLMirror_SetEnabled(mirror, tova_true);
    TPLToolkit_AddMirror(fGlobal, mirror);
    TPLMirror_Clear(mirror, 0x000000);
    // A 10 × 1 picture whose first column alone is red.
    TWWWPixelMap* map = NewMap(10, 1, 0xFF000000);
    const uint32_t red = 0xFFFF0000;
    std::memcpy(TWWWPixelMap_LockPixel(map, nullptr, nullptr), &red, 4);
    TWWWPixelMap_UnlockPixel(map);
    const TRect rect = {100, 0, 30, 1};
    TPLToolkit_MirrorTilePixelMap(fGlobal, map, &rect, 13, 0, tova_true, tova_false);
    TOffScreen* surface = TPLMirror_OffScreen(mirror);
    for (int32_t x : {103, 113, 123})
        EXPECT_EQ(TOffScreen_PixelAt(surface, x, 0) & 0xFFFFFF, 0xFF0000u) << x;
    for (int32_t x : {99, 100, 102, 104, 130})
        EXPECT_EQ(TOffScreen_PixelAt(surface, x, 0) & 0xFFFFFF, 0u) << x;
    TPLToolkit_RemoveMirror(fGlobal, mirror);
    TPLMirror_Delete(mirror);
    PLPixelMap_Delete(map);
}

// A page can tile a small picture over an element far larger than any
// mirror: the mirror takes the cells it shows, the same as for a rectangle
// of its own size, and the tiling ends.
TEST_F(ToolkitTest, TilingAMirrorOverAHugeRectangleLaysOnlyTheCellsItShows)
{
    TPLOffScreenMirror* mirror = TPLMirror_New(fGlobal, 240, 20);
    ASSERT_NE(mirror, nullptr);
    TPLMirror_SetEnabled(mirror, tova_true);
    TPLToolkit_AddMirror(fGlobal, mirror);
    // A 3 × 2 picture with one red pixel, so that a misplaced cell shows.
    TWWWPixelMap* map = NewMap(3, 2, 0xFF000000);
    const uint32_t red = 0xFFFF0000;
    std::memcpy(static_cast<uint8_t*>(TWWWPixelMap_LockPixel(map, nullptr, nullptr)) + map->fRowBytes + 4, &red, 4);
    TWWWPixelMap_UnlockPixel(map);
    TOffScreen* surface = TPLMirror_OffScreen(mirror);
    auto picture = [&](const TRect& rect, int32_t ox, int32_t oy) {
        TPLMirror_Clear(mirror, 0x0000FF);
        TPLToolkit_MirrorTilePixelMap(fGlobal, map, &rect, ox, oy, tova_true, tova_true);
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 240; ++x)
                pixels.push_back(TOffScreen_PixelAt(surface, x, y) & 0xFFFFFF);
        return pixels;
    };
    const struct {
        const char* name;
        TRect huge, own;
        int32_t ox, oy;
    } rows[] = {
        {"from the origin", {0, 0, 2000000000, 2000000000}, {0, 0, 240, 20}, 0, 0},
        {"to the end of the coordinates", {5, 4, INT32_MAX, INT32_MAX}, {5, 4, 235, 16}, 7, 5},
        // Both rectangles start on the same cells: -999,999,999 is a multiple of 3, -10^9 of 2.
        {"from far above and left", {-999999999, -1000000000, 2000000000, 2000000000}, {0, 0, 240, 20}, 1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<uint32_t> own = picture(row.own, row.ox, row.oy);
        EXPECT_EQ(picture(row.huge, row.ox, row.oy), own);
        EXPECT_NE(std::count(own.begin(), own.end(), 0xFF0000u), 0);
    }
    // The least origin lies on the same cells as 1, 0 (-2^31 is 1 more than a multiple of 3, and even).
    const TRect own = {0, 0, 240, 20};
    EXPECT_EQ(picture(own, INT32_MIN, INT32_MIN), picture(own, 1, 0));
    TPLToolkit_RemoveMirror(fGlobal, mirror);
    TPLMirror_Delete(mirror);
    PLPixelMap_Delete(map);
}

TEST_F(ToolkitTest, ATiledSkinIsOneTiledDrawOverItsWholeRectangle)
{
    // The host repeats the 10 × 6 picture; it is asked once, for the whole rectangle.
    TPLSkin* skin = Register(PLATE_CLASSID_BUTTON, 0, 0, 0, 0, NewMap(10, 6));
    TPLSkin_SetType(skin, PLATE_SKIN_TYPE_TILE);
    void* dc = reinterpret_cast<void*>(uintptr_t{0xDC});
    const TRect rect = {0, 0, 25, 12};
    PLPlate_DrawSkin(fRoot, dc, skin, &rect);
    EXPECT_EQ(Draws(), std::set<Box>{Box(0, 0, 25, 12)});
    EXPECT_EQ(Area(), 25 * 12);
}

TEST_F(ToolkitTest, TilingIntoAPictureRepeatsTheSourceFromTheRectanglesCornerAsAsked)
{
    // A 2 × 2 source whose top-left pixel alone is red, tiled into a black
    // 6 × 3 picture from (1, 0) to its right edge.
    const uint32_t red = 0xFFFF0000, grey = 0xFF808080;
    TWWWPixelMap* source = NewMap(2, 2, grey);
    std::memcpy(TWWWPixelMap_LockPixel(source, nullptr, nullptr), &red, 4);
    TWWWPixelMap_UnlockPixel(source);
    struct Case {
        const char* name;
        tova_bool repeatX, repeatY;
        const char* rows[3];  // per pixel: '.' untouched, 'r' red, 'g' grey
    } cases[] = {
        {"both ways", tova_true, tova_true, {".rgrgr", ".ggggg", ".rgrgr"}},
        {"across only", tova_true, tova_false, {".rgrgr", ".ggggg", "......"}},
        {"once", tova_false, tova_false, {".rg...", ".gg...", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWWWPixelMap* target = NewMap(6, 3, 0xFF000000);
        const TRect dest = {1, 0, 5, 3}, part = {0, 0, 2, 2};
        PLPlate_TileIntoPixelMap(target, source, &dest, &part, c.repeatX, c.repeatY);
        const auto* pixels = static_cast<const uint8_t*>(TWWWPixelMap_LockPixel(target, nullptr, nullptr));
        for (int32_t y = 0; y < 3; ++y) {
            std::string row;
            for (int32_t x = 0; x < 6; ++x) {
                uint32_t v = 0;
                std::memcpy(&v, pixels + y * target->fRowBytes + 4 * x, 4);
                row += v == red ? 'r' : v == grey ? 'g' : v == 0xFF000000 ? '.' : '?';
            }
            EXPECT_EQ(row, c.rows[y]) << "row " << y;
        }
        TWWWPixelMap_UnlockPixel(target);
        PLPixelMap_Delete(target);
    }
    PLPixelMap_Delete(source);
}

TEST_F(ToolkitTest, ACursorOfShapeSixteenDrawsNothingAndTheSameShapeDoesNotRedraw)
{
    Register(PLATE_CLASSID_CURSOR, 0, 16, 0, 0, NewMap(4, 4));
    Register(PLATE_CLASSID_CURSOR, 0, 2, 0, 0, NewMap(4, 4));
    const TRect size = {0, 0, 4, 4};
    TPLPlate_SetBounds(fPL->fCursor, &size);
    TPL_SetCursorShape(fPL, 16);
    TPL_ShowCursor(fPL, tova_true);
    TPL_MoveCursor(fPL, 10, 10);
    // The cursor is drawn with the root pane's chrome, over the page.
    void* dc = reinterpret_cast<void*>(uintptr_t{0xDC});
    gRecorder.Clear();
    TPLPane_DrawChrome(fRoot, dc);
    EXPECT_TRUE(Draws().empty());
    int32_t hx = 0, hy = 0;
    EXPECT_FALSE(TPLCursor_GetHotSpot(fPL->fCursor, &hx, &hy));
    EXPECT_EQ(hx, -1);
    EXPECT_EQ(hy, -1);

    TPL_SetCursorShape(fPL, 2);
    EXPECT_FALSE(gRecorder.Slot(kAWSSlot_InvalidateRect).empty());
    gRecorder.Clear();
    TPLPane_DrawChrome(fRoot, dc);
    EXPECT_EQ(Draws(), (std::set<Box>{{11, 11, 4, 4}}));  // at the point less the unknown hot spot (-1, -1)
    gRecorder.Clear();
    TPL_SetCursorShape(fPL, 2);
    EXPECT_TRUE(gRecorder.Slot(kAWSSlot_InvalidateRect).empty());
    TPL_ShowCursor(fPL, tova_false);
}

}  // namespace
