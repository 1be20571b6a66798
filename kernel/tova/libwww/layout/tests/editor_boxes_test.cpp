// Replaced element sizes and the fit-to-width shrink, and the equations of
// positioned boxes.
#include <climits>

#include "tova/libwww/layout/tests/editor_test_support.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"

namespace {

// A given length: the third field, the auto flag, is 0, so the solver has to keep the value unless
// the axis is over-constrained or a limit cuts it.
TPageEditorBoxValue Px(int32_t v) { return {v, TOVA_STYLE_UNIT_PX, 0, 0, 0}; }
// Percentages are carried in thousandths of a percent: Pc(50) holds 50000 and comes out as 150 of
// 300.
TPageEditorBoxValue Pc(int32_t percent) { return {percent * 1000, TOVA_STYLE_UNIT_PERCENT, 0, 0, 0}; }
// An auto value: the flag is set and the number is -1, which the solver replaces with what the
// other values leave.
TPageEditorBoxValue Au() { return {-1, TOVA_STYLE_UNIT_PX, 1, 0, 0}; }

// One axis before and after solving. fOut has the order of fIn; fMin and fMax are the content's
// measured widths, -1 while unmeasured. fDepends is the solver's answer: it is false in the first
// case, where start and size are given and only the end follows from the room.
struct AxisCase {
    const char* fName;
    TPageEditorBoxValue fIn[5];  // start margin, end margin, size, start, end
    int32_t fAvailable, fMin, fMax;
    int32_t fOut[5];
    bool fDepends;
};

TEST(PositionAxisTest, TheEquationsOfOneAxis)
{
    // A solved axis adds up to its room where the box fits: 0 + 0 + 100 + 10 + 190 = 300. Two auto
    // margins halve what is left, (300 - 100 - 10 - 10) / 2 = 90; a single auto margin takes all
    // 180, and the start margin of 5 falls to 0. Two auto sides centre the box, (300 - 100) / 2 =
    // 100, but a box of 400 gets 0 and 0, not -50 each. Shrinking to fit with content from 50 to
    // 400 wide stops at the room, 300.
    const AxisCase cases[] = {
        {"left and width give right", {Px(0), Px(0), Px(100), Px(10), Au()}, 300, -1, -1, {0, 0, 100, 10, 190}, false},
        {"both sides auto centre the box", {Px(0), Px(0), Px(100), Au(), Au()}, 300, -1, -1, {0, 0, 100, 100, 100}, true},
        {"auto margins share the rest", {Au(), Au(), Px(100), Px(10), Px(10)}, 300, -1, -1, {90, 90, 100, 10, 10}, true},
        {"an over-constrained box drops its start margin", {Px(5), Au(), Px(100), Px(10), Px(10)}, 300, -1, -1,
         {0, 180, 100, 10, 10}, true},
        {"all auto shrink to fit", {Px(0), Px(0), Au(), Au(), Au()}, 300, 50, 400, {0, 0, 300, 0, 0}, true},
        {"all auto unmeasured wait for the content", {Px(0), Px(0), Au(), Au(), Au()}, 300, -1, -1, {0, 0, -1, 0, 0},
         false},
        {"right and width give left", {Px(0), Px(0), Px(100), Au(), Px(20)}, 300, -1, -1, {0, 0, 100, 180, 20}, true},
        {"left and right give the width", {Px(0), Px(0), Au(), Px(10), Px(20)}, 300, -1, -1, {0, 0, 270, 10, 20}, true},
        {"percentages of the base", {Px(0), Px(0), Pc(50), Pc(10), Au()}, 300, -1, -1, {0, 0, 150, 30, 120}, true},
        {"a box wider than the room keeps no negative side", {Px(0), Px(0), Px(400), Au(), Au()}, 300, -1, -1,
         {0, 0, 400, 0, 0}, true},
        {"page lengths near the limit do not wrap around", {Px(0), Px(0), Px(INT_MAX), Px(INT_MAX), Au()}, 300, -1, -1,
         {0, 0, INT_MAX, INT_MAX, 0}, false},
    };
    for (const AxisCase& c : cases) {
        TPageEditorPositionAxis axis;
        for (int i = 0; i < 5; ++i) axis.fValue[i] = c.fIn[i];
        // The room and the second width are both 300 in these cases, so 10 percent reads as 30
        // whichever of the two it is taken of.
        const bool depends = TPageEditor_SolvePositionAxis(c.fAvailable, 300, c.fMin, c.fMax, &axis) != 0;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(axis.fValue[i].fValue, c.fOut[i]) << c.fName << " value " << i;
            // The auto flag has to go from all five values, even from a size that stays -1 because
            // its content is not measured yet.
            EXPECT_FALSE(axis.fValue[i].fAuto) << c.fName;
        }
        EXPECT_EQ(depends, c.fDepends) << c.fName;
    }
}

TEST(PositionAxisTest, TheWidthIsBoundedAndTheAxisSolvedAgain)
{
    TPageEditorBoxDesc desc{};
    // Slots not named below stay at 0 px, which is a given length and not auto. The maximum height
    // has to be auto, since 0 px there would be a real limit.
    for (int i = 0; i < TOVA_EDITOR_BOXDESC_SLOTS; ++i) desc.fSlot[i] = Px(0);
    for (int i : {TOVA_EDITOR_BOXDESC_LEFT, TOVA_EDITOR_BOXDESC_RIGHT, TOVA_EDITOR_BOXDESC_TOP, TOVA_EDITOR_BOXDESC_BOTTOM,
                  TOVA_EDITOR_BOXDESC_HEIGHT, TOVA_EDITOR_BOXDESC_MAXHEIGHT})
        desc.fSlot[i] = Au();
    desc.fSlot[TOVA_EDITOR_BOXDESC_LEFT] = Px(10);
    desc.fSlot[TOVA_EDITOR_BOXDESC_WIDTH] = Px(200);
    desc.fSlot[TOVA_EDITOR_BOXDESC_MAXWIDTH] = Px(150);
    desc.fSlot[TOVA_EDITOR_BOXDESC_PADDING + TOVA_EDITOR_SIDE_LEFT] = Px(5);
    TPageEditorPositionedBox box;
    TPageEditor_ResolvePositionedBox(&desc, 300, 100, -1, -1, &box);
    EXPECT_EQ(box.fX.fValue[TOVA_EDITOR_AXIS_SIZE].fValue, 150);
    // The width of 200 would leave an end of 85. Cut to its maximum of 150, the axis is solved
    // again and the end grows to 135; the left padding of 5 counts in that sum.
    EXPECT_EQ(box.fX.fValue[TOVA_EDITOR_AXIS_END].fValue, 300 - 5 - 10 - 150);
    EXPECT_FALSE(box.fHorizontalAuto);
    // Top and bottom are both auto here, while the horizontal axis has its left side given. The
    // auto height stays -1 until there is content to measure.
    EXPECT_TRUE(box.fVerticalAuto);
    EXPECT_EQ(box.fY.fValue[TOVA_EDITOR_AXIS_SIZE].fValue, -1);
}

// ---- Replaced sizes ----------------------------------------------------------------------------------

struct SizeCase {
    const char* fName;
    int32_t fIntrinsic[2];
    bool fKeep;
    int32_t fWidth, fHeight, fMinW, fMaxW, fMinH, fMaxH;
    int32_t fOut[2];
};

TEST(ReplacedSizeTest, SizesLimitsAndTheAspectRatio)
{
    // With both limits, 200 x 100 would become 100 x 50 for the width and 40 x 20 for the height,
    // and the smaller result meets both. Without a ratio, cutting the width to 100 leaves the
    // height at 100. At 0 x 0 there is nothing to scale by, so the width comes from its minimum,
    // 10. The bound is 1 << 24, or 16777216, and a square whose height is held there gets the same
    // width through its ratio.
    const SizeCase cases[] = {
        {"max-width keeps the ratio", {200, 100}, true, -1, -1, 0, 100, 0, INT_MAX, {100, 50}},
        {"max-height keeps the ratio", {200, 100}, true, -1, -1, 0, INT_MAX, 0, 40, {80, 40}},
        {"min-width keeps the ratio", {200, 100}, true, -1, -1, 400, INT_MAX, 0, INT_MAX, {400, 200}},
        {"both limits: the tighter wins", {200, 100}, true, -1, -1, 0, 100, 0, 20, {40, 20}},
        {"both sizes given ignore the ratio", {200, 100}, true, 80, 80, 0, INT_MAX, 0, INT_MAX, {80, 80}},
        {"only a height gives the width", {200, 100}, true, -1, 50, 0, INT_MAX, 0, INT_MAX, {100, 50}},
        {"only a width gives the height", {200, 100}, true, 50, -1, 0, INT_MAX, 0, INT_MAX, {50, 25}},
        {"without a ratio each side is bounded", {200, 100}, false, -1, -1, 0, 100, 0, INT_MAX, {100, 100}},
        {"an object of no size has no ratio", {0, 0}, true, -1, 40, 10, INT_MAX, 0, INT_MAX, {10, 40}},
        {"a side at the integer limit is held at the bound", {32, 32}, true, -1, INT_MAX, 0, INT_MAX, 0, INT_MAX,
         {1 << 24, 1 << 24}},
        {"both sides given are each held", {32, 32}, true, INT_MAX, 30, 0, INT_MAX, 0, INT_MAX, {1 << 24, 30}},
        {"a minimum past the bound is held too", {32, 32}, false, -1, -1, INT_MAX, INT_MAX, 0, INT_MAX,
         {1 << 24, 32}},
    };
    for (const SizeCase& c : cases) {
        TPageEditorReplacedSize s{};
        s.fIntrinsicWidth = c.fIntrinsic[0];
        s.fIntrinsicHeight = c.fIntrinsic[1];
        s.fKeepAspect = c.fKeep ? tova_true : tova_false;
        s.fWidth = {c.fWidth, TOVA_STYLE_UNIT_PX};
        s.fHeight = {c.fHeight, TOVA_STYLE_UNIT_PX};
        s.fMinWidth = {c.fMinW, TOVA_STYLE_UNIT_PX};
        s.fMaxWidth = {c.fMaxW, TOVA_STYLE_UNIT_PX};
        s.fMinHeight = {c.fMinH, TOVA_STYLE_UNIT_PX};
        s.fMaxHeight = {c.fMaxH, TOVA_STYLE_UNIT_PX};
        // The call gets no editor; the lengths of these cases are all in px. It works in place, so
        // the results replace the given width and height.
        TPageEditor_ResolveReplacedSize(nullptr, &s);
        EXPECT_EQ(s.fWidth.fValue, c.fOut[0]) << c.fName;
        EXPECT_EQ(s.fHeight.fValue, c.fOut[1]) << c.fName;
    }
}

// An empty fixture that gives these tests a suite name of their own on top of the plain editor.
class ReplacedFitTest : public EditorTest {};

TEST_F(ReplacedFitTest, AnObjectWiderThanItsRoomShrinks)
{
    // An embedded object keeps its aspect, a form control its height.
    for (const auto& [type, height] : {std::pair{TOVA_EDITOR_TYPEID_EMBED, 120}, std::pair{TOVA_EDITOR_TYPEID_INPUT, 200}}) {
        TEditorInlineStyle s{};
        // Both sizes are written in place, so each pass starts over from 400 x 200. With no
        // margins to give way the width drops to 240, and the embed's height follows: 200 * 240 /
        // 400 = 120.
        int32_t w = 400, h = 200;
        EXPECT_TRUE(TPageEditor_FitObjectWidth(&fEditor, tova_pix_nil, type, 240, &w, &h, &s));
        EXPECT_EQ(w, 240);
        EXPECT_EQ(h, height);
    }
    // Spacing gives way before the width: margins of 20 each leave 200 of 240.
    TEditorInlineStyle s{};
    s.fMargin[TOVA_EDITOR_SIDE_LEFT] = s.fMargin[TOVA_EDITOR_SIDE_RIGHT] = 20;
    int32_t w = 230, h = 115;
    // 230 and 40 of margins are 30 over the room, so the margins shrink to 10 together and the
    // size is left alone. The answer is false because the width did not change, although the style
    // did. Only the sum of the margins is checked, not how the cut is split between the sides.
    EXPECT_FALSE(TPageEditor_FitObjectWidth(&fEditor, tova_pix_nil, TOVA_EDITOR_TYPEID_EMBED, 240, &w, &h, &s));
    EXPECT_EQ(w, 230);
    EXPECT_EQ(h, 115);
    EXPECT_EQ(s.fMargin[TOVA_EDITOR_SIDE_LEFT] + s.fMargin[TOVA_EDITOR_SIDE_RIGHT], 10);
    // What fits stays.
    w = 100, h = 50;
    // The style still holds the 10 of margins left by the call before: 110 of 240 needs no change.
    EXPECT_FALSE(TPageEditor_FitObjectWidth(&fEditor, tova_pix_nil, TOVA_EDITOR_TYPEID_EMBED, 240, &w, &h, &s));
    EXPECT_EQ(w, 100);
}

TEST_F(ReplacedFitTest, AnEmbedOfNoWidthWithMarginsWiderThanTheRoomIsNoDivisionByZero)
{
    TEditorInlineStyle s{};
    s.fMargin[TOVA_EDITOR_SIDE_LEFT] = s.fMargin[TOVA_EDITOR_SIDE_RIGHT] = 300;
    // A width of 0 gives no ratio to scale the height by, since that would divide by the old
    // width. The margins ask for 600 and are cut to the whole room, 240.
    int32_t w = 0, h = 150;
    (void)TPageEditor_FitObjectWidth(&fEditor, tova_pix_nil, TOVA_EDITOR_TYPEID_EMBED, 240, &w, &h, &s);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 150);  // no ratio to keep
    EXPECT_EQ(s.fMargin[TOVA_EDITOR_SIDE_LEFT] + s.fMargin[TOVA_EDITOR_SIDE_RIGHT], 240);
}

}  // namespace
