// Tests of magnified drawing: the factor, the conversions and their rounding, and magnified fonts.
#include <gtest/gtest.h>

#include <cstring>

#include "plate_test_support.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace {

using MagnifiedDrawingTest = PlateTest;

TEST_F(MagnifiedDrawingTest, FactorsAndConversionsRoundAsTheyShould)
{
    // The factor is kept in 256ths, so 3/2 is 256 * 3 / 2 = 384.
    TPL_SetMagnification(fPL, 3, 2);
    EXPECT_EQ(TPL_Magnification(fPL), 384);
    struct Row {
        int32_t fValue;
        tova_bool fUp;
        int32_t fDevice;
        int32_t fLogical;
    };
    // Each row gives a value, whether to round up, and the result in both directions. 10 becomes
    // 15 device pixels and 6.67 logical ones, cut to 6. 1 becomes 1.5, so 1 or, rounded up, 2. The
    // negative rows hold the results below zero, where rounding up gives 0 both ways.
    const Row rows[] = {
        {10, 0, 15, 6}, {1, 0, 1, 0}, {1, 1, 2, 1}, {-1, 0, -1, -1}, {-1, 1, 0, 0}, {0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fValue * 10 + r.fUp);
        EXPECT_EQ(TPL_ToDevice(fPL, r.fValue, r.fUp), r.fDevice);
        EXPECT_EQ(TPL_ToLogical(fPL, r.fValue, r.fUp), r.fLogical);
    }
}

TEST_F(MagnifiedDrawingTest, RectanglesScaleByTheirCornersAndPairsKeepTheirGaps)
{
    // At half size the far corner (1, 1) falls on 0.5. Rounded down it meets the origin and the
    // rectangle vanishes; the outer form rounds it up, so a thin shape keeps one pixel.
    TPL_SetMagnification(fPL, 1, 2);
    TRect r = {0, 0, 1, 1};
    TPL_RectToDevice(fPL, &r);
    EXPECT_EQ(r.fX, 0);
    EXPECT_EQ(r.fWidth, 0);
    EXPECT_EQ(r.fHeight, 0);
    TRect outerForm = {0, 0, 1, 1};
    TPL_RectToDeviceOuter(fPL, &outerForm);
    EXPECT_EQ(outerForm.fWidth, 1);
    EXPECT_EQ(outerForm.fHeight, 1);

    // Scaled alone, the inner corners 1 and 9 would go to 0 and 4 against an outer 0 and 5,
    // closing the gap on the left and top. Converting the two together keeps a gap of 1 on all
    // four sides.
    TRect outer = {0, 0, 10, 10}, inner = {1, 1, 8, 8};
    TPL_RectPairToDevice(fPL, &outer, &inner);
    EXPECT_EQ(inner.fY - outer.fY, 1);
    EXPECT_EQ(inner.fX - outer.fX, 1);
    EXPECT_EQ((outer.fX + outer.fWidth) - (inner.fX + inner.fWidth), 1);
    EXPECT_EQ((outer.fY + outer.fHeight) - (inner.fY + inner.fHeight), 1);

    TPL_SetMagnification(fPL, 1, 1);
    TRect same = {3, 4, 5, 6};
    TPL_RectToDevice(fPL, &same);
    TPL_RectToLogical(fPL, &same);
    EXPECT_EQ(same.fX, 3);
    EXPECT_EQ(same.fWidth, 5);
}

// The handset's factor would come out 0 (and the logical conversions divide
// by it) for tiny ratios, and a zero denominator divides at once: neither
// may happen.
TEST_F(MagnifiedDrawingTest, TheFactorNeverComesOutZeroNorDividesByZero)
{
    // A factor other than the default, so that the check for 384 below proves the two refused
    // calls changed nothing.
    TPL_SetMagnification(fPL, 3, 2);
    {
        TovaExpectAsserts asserts;
        TPL_SetMagnification(fPL, 1, 0);
        EXPECT_TRUE(asserts.Saw("denom > 0"));
        TPL_SetMagnification(fPL, 0, 5);
        EXPECT_TRUE(asserts.Saw("numer > 0"));
    }
    EXPECT_EQ(TPL_Magnification(fPL), 384);
    // 256 / 1000 is 0 in whole numbers, so the factor is held at its least value, 1. The logical
    // conversion then gives 3 * 256 / 1 = 768.
    TPL_SetMagnification(fPL, 1, 1000);
    EXPECT_EQ(TPL_Magnification(fPL), 1);
    EXPECT_EQ(TPL_ToLogical(fPL, 3, tova_false), 768);
}

TEST_F(MagnifiedDrawingTest, MagnifiedFontsAreMadeOnceAndDroppedWhenTheFactorChanges)
{
    void* font = reinterpret_cast<void*>(uintptr_t{0x55});
    const uint8_t style[12] = {};
    ASSERT_TRUE(TPL_AddMagFont(fPL, font, nullptr, 12, "IPAGothic", style, 0));
    EXPECT_EQ(TPL_MagFont(fPL, font), font);  // 100 %: the font itself
    TPL_SetMagnificationAndFonts(fPL, 2, 1);
    void* big = TPL_MagFont(fPL, font);
    EXPECT_NE(big, font);
    // The second lookup must return the font already made; the creation count of 1 below confirms
    // it.
    EXPECT_EQ(TPL_MagFont(fPL, font), big);
    EXPECT_EQ(gRecorder.fFontsMade, 1);
    ASSERT_EQ(gRecorder.Slot(kAWSSlot_CreateFont).size(), 1u);
    EXPECT_EQ(gRecorder.Slot(kAWSSlot_CreateFont)[0]->fA, 24);  // the font height 12, doubled

    // Changing the factor releases the font made for the old one at once, but its replacement is
    // made only when the next lookup asks for it, at 12 * 3 = 36.
    TPL_SetMagnificationAndFonts(fPL, 3, 1);
    EXPECT_EQ(gRecorder.fFontsReleased, 1);
    (void)TPL_MagFont(fPL, font);
    EXPECT_EQ(gRecorder.Slot(kAWSSlot_CreateFont).back()->fA, 36);
    // Removing the entry also releases the font made at 3/1, the second release. The original font
    // is not among those counted.
    TPL_RemoveMagFontOf(fRoot, font);
    EXPECT_EQ(TPL_MagFontCount(fPL), 0);
    EXPECT_EQ(gRecorder.fFontsReleased, 2);
}

// The browser reaches a window's context through the toolkit it started.
TEST_F(MagnifiedDrawingTest, AWindowsDrawMagnificationReachesItsContext)
{
    TBrowserWindow_SetDrawMagnification(&fWindow, 2, 1);
    EXPECT_EQ(TPL_Magnification(fPL), 512);
    // A zero or negative term leaves the factor at 512, which is 2 * 256.
    TBrowserWindow_SetDrawMagnification(&fWindow, 0, 1);
    TBrowserWindow_SetDrawMagnification(&fWindow, 3, -1);
    EXPECT_EQ(TPL_Magnification(fPL), 512) << "both terms must be positive";
}

TEST_F(MagnifiedDrawingTest, ANameThatCannotBeCopiedLeavesNoEntry)
{
    const uint8_t style[12] = {};
    // While any allocation fails the count must stay 0, so an entry is never listed without its
    // name; the run that succeeds adds exactly one.
    TovaFailEachAllocation(
        [&] { return TPL_AddMagFont(fPL, reinterpret_cast<void*>(uintptr_t{1}), nullptr, 10, "name", style, 0) != 0; },
        [&] { EXPECT_EQ(TPL_MagFontCount(fPL), 0); });
    EXPECT_EQ(TPL_MagFontCount(fPL), 1);
}

TEST_F(MagnifiedDrawingTest, TheDrawingListKeepsTheFirstDrawingOfEachProcedure)
{
    // These values serve only as keys that tell procedures apart; they are never called.
    void* draw = reinterpret_cast<void*>(uintptr_t{0x10});
    void* other = reinterpret_cast<void*>(uintptr_t{0x20});
    const int32_t first[3] = {1, 2, 3}, second[3] = {4, 5, 6};
    ASSERT_TRUE(PLDrawMag_RecordDraw(fRoot, draw, first, int32_t(sizeof first)));
    // A repeat for a known procedure still reports success, but the stored arguments stay those of
    // the first call and the count does not grow.
    ASSERT_TRUE(PLDrawMag_RecordDraw(fRoot, draw, second, int32_t(sizeof second)));
    ASSERT_TRUE(PLDrawMag_RecordDraw(fRoot, other, second, int32_t(sizeof second)));
    EXPECT_EQ(fPL->fMagDrawCount, 2);
    const TPLMagDrawEntry* entry = TPLMagDraw_Find(fPL, draw);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fSize, int32_t(sizeof first));
    EXPECT_EQ(std::memcmp(entry->fArgs, first, sizeof first), 0) << "the first drawing stays";
    // One byte more than an entry can hold: the drawing is refused whole, not cut to fit.
    const uint8_t large[kPL_MagDrawArgBytes + 1] = {};
    EXPECT_FALSE(PLDrawMag_RecordDraw(fRoot, draw, large, int32_t(sizeof large)));
    EXPECT_FALSE(PLDrawMag_RecordDraw(kPLPlate_Nil, draw, first, int32_t(sizeof first)));
    // A key not yet in the list is needed here, because only a new entry raises the count from 2
    // to 3.
    TovaFailEachAllocation([&] { return PLDrawMag_RecordDraw(fRoot, reinterpret_cast<void*>(uintptr_t{0x30}), first, 4) != 0; },
                           [&] { EXPECT_EQ(fPL->fMagDrawCount, 2); });
    EXPECT_EQ(fPL->fMagDrawCount, 3);
}

}  // namespace
