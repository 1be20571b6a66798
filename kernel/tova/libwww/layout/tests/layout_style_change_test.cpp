// Style change classification: levels and side flags between two styles, the
// box-geometry record, equivalence, and the writer's merge of one value.
#include <cstring>
#include <vector>

#include "tova/libwww/css/tests/css_parser_test_support.h"
#include "tova/libwww/css/tests/css_style_test_support.h"
#include "tova/libwww/layout/tova_style_change.h"

namespace {

using Decls = std::vector<StyleDecl>;

// Writes small styles into a style store and checks how the difference between two of them is
// graded: a level from 0 to 4, and side flags for z-index and outline. The grading is reached in
// two ways, by comparing two stored styles and by merging one value into a writer's work buffer,
// and both tables hold many of the same cases. Other tests cover equivalence, the box record, a
// full buffer and failed allocations. The last part grades styles made from parsed declaration
// blocks. The styles a test writes are released to the store they came from.
constexpr int32_t kScale = 256;
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

constexpr int32_t kColor = TOVA_STYLE_NAME_COLOR;
constexpr int32_t kDisplay = TOVA_STYLE_NAME_DISPLAY;
constexpr int32_t kPosition = TOVA_STYLE_NAME_POSITION;
constexpr int32_t kLeft = TOVA_STYLE_NAME_LEFT;
constexpr int32_t kRight = TOVA_STYLE_NAME_RIGHT;
constexpr int32_t kTop = TOVA_STYLE_NAME_TOP;
constexpr int32_t kWidth = TOVA_STYLE_NAME_WIDTH;
constexpr int32_t kHeight = TOVA_STYLE_NAME_HEIGHT;
constexpr int32_t kFontSize = TOVA_STYLE_NAME_FONT_SIZE;
constexpr int32_t kMarginTop = TOVA_STYLE_NAME_MARGIN_TOP;
constexpr int32_t kBorderTopStyle = TOVA_STYLE_NAME_BORDER_TOP_STYLE;
constexpr int32_t kBorderTopWidth = TOVA_STYLE_NAME_BORDER_TOP_WIDTH;
constexpr int32_t kOverflow = TOVA_STYLE_NAME_OVERFLOW;
constexpr int32_t kZIndex = TOVA_STYLE_NAME_Z_INDEX;
constexpr int32_t kOutlineColor = TOVA_STYLE_NAME_OUTLINE_COLOR;
constexpr int32_t kOutlineStyle = TOVA_STYLE_NAME_OUTLINE_STYLE;
constexpr int32_t kOutlineWidth = TOVA_STYLE_NAME_OUTLINE_WIDTH;
constexpr int32_t kOutlineOffset = TOVA_STYLE_NAME_OUTLINE_OFFSET;

constexpr int32_t kNone = TOVA_STYLE_ENUM_NONE;
constexpr int32_t kSolid = TOVA_STYLE_ENUM_SOLID;
constexpr int32_t kRelative = TOVA_STYLE_ENUM_RELATIVE;
constexpr int32_t kAbsolute = TOVA_STYLE_ENUM_ABSOLUTE;
constexpr int32_t kDotted = 43;

// kSize goes with a changed outline width or offset. kExtent goes with an outline that reaches
// further or less far, kRepaint with one that changes but reaches as far as before.
constexpr uint32_t kZFlag = TOVA_STYLE_CHANGE_ZINDEX, kSize = TOVA_STYLE_CHANGE_OUTLINE_SIZE,
                   kRepaint = TOVA_STYLE_CHANGE_OUTLINE_REPAINT, kExtent = TOVA_STYLE_CHANGE_OUTLINE_EXTENT;

StyleDecl Bits(int32_t name, uint32_t word)
{
    // The cast only carries the word through the signed value field; its bits stay the same.
    return {name, TOVA_STYLE_TUPLE_BITFLAG, 0, TOVA_STYLE_ENUM_ANON, int32_t(word)};
}

// A tuple as a caller hands it to the merge, stamped with its own origin.
TStyleTuple TupleOf(const StyleDecl& d, uint8_t origin = TOVA_STYLE_ORIGIN_STYLE_ATTR)
{
    TStyleTuple t;
    // The merge test compares tuples with memcmp, so bytes not set below must have a known value.
    memset(&t, 0, sizeof(t));
    t.fName = uint8_t(d.name);
    t.fType = uint8_t(d.type);
    // The low five bits are the declaration's own flags and the origin sits above them; the mask
    // keeps a flag from spilling into the origin.
    t.fFlag = uint8_t((d.flag & 0x1F) | origin);
    t.fEnum = uint8_t(d.style_enum);
    // A colour value that names no form of its own gets one here, since the form is part of the
    // tuple and takes part in comparisons.
    if (d.type == TOVA_STYLE_TUPLE_COLOR && d.style_enum == TOVA_STYLE_ENUM_ANON && !(d.flag & TOVA_STYLE_COLORMASK))
        t.fFlag |= TOVA_STYLE_COLOR_HEX6;
    // A tuple of 4 bytes is all header, as an enum value is, and has no word to write.
    if (TStyleTuple_Size(&t) > 4) TStyleTuple_SetWord(&t, 0, d.value);
    return t;
}

class StyleChangeTest : public StyleStoreTest {};

// The rows show the scale: 1 for a change of looks, 2 for a box that only moves, 3 for one whose
// size may change, 4 for a change of display or position. A new left on an absolute box is 2 when
// its width is fixed, but 3 when it is auto, since the width may follow; an inline item gets 2
// there. Borders count by the width they use: 2 to 5 on a side without a style is only 1. At level
// 4 the side flags are dropped, so z-index 1 to 2 reports 0 there.
TEST_F(StyleChangeTest, LevelsAndFlagsBetweenTwoStyles)
{
    const StyleDecl relative = Enum(kPosition, kRelative), absolute = Enum(kPosition, kAbsolute);
    struct Row {
        const char* name;
        Decls before, after;
        bool inline_item;
        int32_t level;
        uint32_t flags;
    } rows[] = {
        {"same style", {Color(kColor, kRed)}, {Color(kColor, kRed)}, false, 0, 0},
        {"color only", {Color(kColor, kRed)}, {Color(kColor, kBlue)}, false, 1, 0},
        {"font-size", {Int(kFontSize, 12)}, {Int(kFontSize, 16)}, false, 3, 0},
        {"margin", {Int(kMarginTop, 1)}, {Int(kMarginTop, 2)}, false, 3, 0},
        {"display", {Enum(kDisplay, TOVA_STYLE_ENUM_BLOCK)}, {Enum(kDisplay, TOVA_STYLE_ENUM_INLINE)}, false, 4, 0},
        {"position", {Color(kColor, kRed)}, {Color(kColor, kRed), relative}, false, 4, 0},
        {"side flags dropped on a remake", {Int(kZIndex, 1), Enum(kDisplay, TOVA_STYLE_ENUM_BLOCK)},
         {Int(kZIndex, 2)}, false, 4, 0},
        {"left of a relative box", {relative, Int(kLeft, 10)}, {relative, Int(kLeft, 20)}, false, 2, 0},
        {"left taken from a relative box", {relative, Int(kLeft, 10)}, {relative}, false, 2, 0},
        {"left given to a relative box", {relative}, {relative, Int(kLeft, 10)}, false, 2, 0},
        {"left of a static box", {Int(kLeft, 10)}, {Int(kLeft, 20)}, false, 1, 0},
        {"left of an absolute box of fixed width", {absolute, Int(kWidth, 100), Int(kLeft, 10)},
         {absolute, Int(kWidth, 100), Int(kLeft, 20)}, false, 2, 0},
        {"left of an absolute box of auto width", {absolute, Int(kLeft, 10)}, {absolute, Int(kLeft, 20)}, false, 3, 0},
        {"the same, inline", {absolute, Int(kLeft, 10)}, {absolute, Int(kLeft, 20)}, true, 2, 0},
        {"left and right of an absolute box", {absolute, Int(kWidth, 100), Int(kLeft, 10), Int(kRight, 5)},
         {absolute, Int(kWidth, 100), Int(kLeft, 20), Int(kRight, 6)}, false, 3, 0},
        {"top of an absolute box of fixed height", {absolute, Int(kHeight, 50), Int(kTop, 1)},
         {absolute, Int(kHeight, 50), Int(kTop, 2)}, false, 2, 0},
        {"border style none to solid, no width", {Color(kColor, kRed)}, {Enum(kBorderTopStyle, kSolid)}, false, 3,
         0},
        {"border style changed, same width", {Enum(kBorderTopStyle, kSolid), Int(kBorderTopWidth, 2)},
         {Enum(kBorderTopStyle, TOVA_STYLE_ENUM_DASHED), Int(kBorderTopWidth, 2)}, false, 1, 0},
        {"border width of a side without border", {Int(kBorderTopWidth, 2)}, {Int(kBorderTopWidth, 5)}, false, 1,
         0},
        {"border width of a solid side", {Enum(kBorderTopStyle, kSolid), Int(kBorderTopWidth, 2)},
         {Enum(kBorderTopStyle, kSolid), Int(kBorderTopWidth, 5)}, false, 3, 0},
        {"overflow hidden to scroll", {Enum(kOverflow, TOVA_STYLE_ENUM_HIDDEN)},
         {Enum(kOverflow, TOVA_STYLE_ENUM_SCROLL)}, false, 3, 0},
        {"overflow visible to hidden", {Color(kColor, kRed)}, {Enum(kOverflow, TOVA_STYLE_ENUM_HIDDEN)}, false, 4,
         0},
        {"anything under display none",
         {Enum(kDisplay, kNone), Color(kColor, kRed), Int(kZIndex, 1), Enum(kOutlineStyle, kSolid)},
         {Enum(kDisplay, kNone), Color(kColor, kBlue), Int(kZIndex, 2), absolute}, false, 0, 0},
        {"z-index", {Int(kZIndex, 1)}, {Int(kZIndex, 2)}, false, 1, kZFlag},
        {"outline colour", {Color(kOutlineColor, kRed)}, {Color(kOutlineColor, kBlue)}, false, 1, kRepaint},
        {"outline style between visible styles", {Enum(kOutlineStyle, kDotted)}, {Enum(kOutlineStyle, kSolid)}, false,
         1, kRepaint},
        {"outline width and offset, same extent",
         {Enum(kOutlineStyle, kSolid), Int(kOutlineWidth, 2), Int(kOutlineOffset, 1)},
         {Enum(kOutlineStyle, kSolid), Int(kOutlineWidth, 3), Int(kOutlineOffset, 0)}, false, 1, kSize | kRepaint},
        {"outline wider", {Enum(kOutlineStyle, kSolid), Int(kOutlineWidth, 2)},
         {Enum(kOutlineStyle, kSolid), Int(kOutlineWidth, 3)}, false, 1, kSize | kExtent},
        {"visible outline made none", {Enum(kOutlineStyle, kSolid), Int(kOutlineWidth, 2)},
         {Enum(kOutlineStyle, kNone), Int(kOutlineWidth, 2)}, false, 1, kExtent},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TElementStyleRef before = 0, after = 0;
        ASSERT_TRUE(Write(&before, row.before));
        ASSERT_TRUE(Write(&after, row.after));
        ASSERT_NE(after, 0u);
        // A value no row expects, so the comparison has to write the flags even when there are
        // none.
        uint32_t flags = 0xDEAD;
        // Classification runs inside layout passes that hold addresses: it must not allocate.
        TovaFailAllocationAt(1);
        EXPECT_EQ(TElementStyle_CompareStyles(&before, &after, &fStore, row.inline_item, &flags, kScale), row.level);
        // With the first allocation set to fail, a failure not delivered means that none was
        // attempted.
        EXPECT_FALSE(TovaAllocationFailureDelivered());
        // Disarmed before the releases and the next row's writes, which must not meet the failure.
        TovaFailAllocationAt(0);
        EXPECT_EQ(flags, row.flags);
        TElementStyleRef_Release(&before, &fStore);
        TElementStyleRef_Release(&after, &fStore);
    }
}

// A property left out stands for its initial value, so display: inline equals no style at all,
// while a colour of 0x123456 does not. Zero is the same length in any unit, and the order of the
// values does not count.
TEST_F(StyleChangeTest, EquivalenceIgnoresTextStateAndSpelledOutInitialValues)
{
    struct Row {
        const char* name;
        Decls a, b;
        bool equivalent;
    } rows[] = {
        {"only x-text-state differs", {Color(kColor, kRed), Bits(TOVA_STYLE_NAME_X_TEXT_STATE, 1)},
         {Color(kColor, kRed), Bits(TOVA_STYLE_NAME_X_TEXT_STATE, 2)}, true},
        {"initial value spelled out", {Enum(kDisplay, TOVA_STYLE_ENUM_INLINE)}, {}, true},
        {"0px and 0em", {Int(kMarginTop, 0)}, {Int(kMarginTop, 0, TOVA_STYLE_UNIT_EM)}, true},
        {"another order", {Color(kColor, kRed), Int(kMarginTop, 2)}, {Int(kMarginTop, 2), Color(kColor, kRed)}, true},
        {"colour differs", {Color(kColor, kRed)}, {Color(kColor, kBlue)}, false},
        {"a value against no style", {Color(kColor, 0x123456)}, {}, false},
        {"a value more", {Color(kColor, kRed)}, {Color(kColor, kRed), Int(kMarginTop, 2)}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TElementStyleRef a = 0, b = 0;
        ASSERT_TRUE(Write(&a, row.a));
        ASSERT_TRUE(Write(&b, row.b));
        EXPECT_EQ(bool(TElementStyle_IsEquivalent(&a, &b, &fStore)), row.equivalent);
        // Asked both ways round, because a value that only one side has must be found from either
        // of them.
        EXPECT_EQ(bool(TElementStyle_IsEquivalent(&b, &a, &fStore)), row.equivalent);
        // Holds for every row, whatever the style contains: with no second style given, the first
        // counts as covered.
        EXPECT_TRUE(TElementStyle_IsCoveredBy(&a, nullptr, &fStore));
        TElementStyleRef_Release(&a, &fStore);
        TElementStyleRef_Release(&b, &fStore);
    }
}

TEST_F(StyleChangeTest, BoxInfoScalesTheBorderAndReadsAList)
{
    // The default border width is 4 at a scale of 256, which leaves lengths as they are. 384 gives
    // 4 * 384 / 256 = 6, 200 gives 3.125 and so 3, and 160 gives 2.5, which rounds up to 3.
    const struct {
        int32_t scale, border;
    } scales[] = {{256, 4}, {384, 6}, {200, 3}, {160, 3}, {0, 0}};
    for (const auto& s : scales) {
        TStyleBoxInfo info;
        TStyleBoxInfo_Initialize(&info, s.scale);
        for (const TStyleTuple& w : info.fBorderWidth) EXPECT_EQ(TStyleTuple_Word(&w, 0), s.border) << s.scale;
    }

    TElementStyleRef ref = 0;
    ASSERT_TRUE(Write(&ref, {Color(kColor, kRed), Enum(kPosition, kRelative), Int(kLeft, 7),
                             Enum(kBorderTopStyle, kSolid), Int(kOutlineWidth, 3)}));
    TStyleBoxInfo info;
    {
        // The reader ends with this block, before the reference is released. The record is read
        // after that, so it has to hold its values itself.
        ScopedReader r(&ref, &fStore);
        TStyleBoxInfo_FromTuples(&info, r->fTuples, kScale);
    }
    EXPECT_EQ(info.fPosition, kRelative);
    // A record filled from one list has nothing to compare with, so no change is marked.
    EXPECT_EQ(info.fChanged, 0u);
    EXPECT_EQ(TStyleTuple_Word(&info.fLeft, 0), 7);
    // What the list leaves out keeps its initial value: right is auto and the other border sides
    // are none.
    EXPECT_EQ(info.fRight.fEnum, TOVA_STYLE_ENUM_AUTO);
    EXPECT_EQ(info.fBorderStyle[0].fEnum, kSolid);
    EXPECT_EQ(info.fBorderStyle[1].fEnum, kNone);
    EXPECT_EQ(TStyleTuple_Word(&info.fOutline.fOutlineWidth, 0), 3);
    // A width alone does not give the outline a style.
    EXPECT_EQ(info.fOutline.fOutlineStyle.fEnum, kNone);
    TElementStyleRef_Release(&ref, &fStore);
}

// The level compares with the style the output reference holds, while writing is a matter of the
// work buffer, so the two can differ. The initial colour on an empty style is level 0 and still
// written, and so is a colour under display none. An equal value and one marked final are level 0
// and not written.
TEST_F(StyleChangeTest, MergeTupleLevelsAndWrites)
{
    const StyleDecl relative = Enum(kPosition, kRelative), absolute = Enum(kPosition, kAbsolute);
    // Taken from the store's defaults, so that the row for the initial colour holds whatever that
    // colour is.
    const uint32_t initial_color = fStore.fDefaults.fColor;
    struct Row {
        const char* name;
        Decls start;     // the output reference's style before the writer begins
        int32_t removed; // a name taken out of the work buffer first, or -1
        StyleDecl merged;
        bool inline_item;
        int32_t level;
        uint32_t flags;
        bool written;
    } rows[] = {
        {"new colour", {}, -1, Color(kColor, kRed), false, 1, 0, true},
        {"the initial colour", {}, -1, Color(kColor, initial_color), false, 0, 0, true},
        {"taken out of the buffer but held by the style", {Color(kColor, kRed)}, kColor, Color(kColor, kRed), false, 0,
         0, true},
        {"equal value", {Int(kMarginTop, 4)}, -1, Int(kMarginTop, 4), false, 0, 0, false},
        {"final value", {Enum(kDisplay, TOVA_STYLE_ENUM_BLOCK, TOVA_STYLE_FLAG_FINAL)}, -1,
         Enum(kDisplay, TOVA_STYLE_ENUM_INLINE), false, 0, 0, false},
        {"under display none", {Enum(kDisplay, kNone)}, -1, Color(kColor, kRed), false, 0, 0, true},
        {"display none lifted", {Enum(kDisplay, kNone)}, -1, Enum(kDisplay, TOVA_STYLE_ENUM_BLOCK), false, 4, 0, true},
        {"font-size", {Int(kFontSize, 12)}, -1, Int(kFontSize, 16), false, 3, 0, true},
        {"overflow hidden to scroll", {Enum(kOverflow, TOVA_STYLE_ENUM_HIDDEN)}, -1,
         Enum(kOverflow, TOVA_STYLE_ENUM_SCROLL), false, 3, 0, true},
        {"overflow set first", {}, -1, Enum(kOverflow, TOVA_STYLE_ENUM_HIDDEN), false, 4, 0, true},
        {"overflow back to visible", {Enum(kOverflow, TOVA_STYLE_ENUM_HIDDEN)}, -1,
         Enum(kOverflow, TOVA_STYLE_ENUM_VISIBLE), false, 4, 0, true},
        {"left of a relative box", {relative, Int(kLeft, 10)}, -1, Int(kLeft, 20), false, 2, 0, true},
        {"left of an absolute box of auto width", {absolute, Int(kLeft, 10)}, -1, Int(kLeft, 20), false, 3, 0, true},
        {"the same, inline", {absolute, Int(kLeft, 10)}, -1, Int(kLeft, 20), true, 2, 0, true},
        {"left of a static box", {}, -1, Int(kLeft, 5), false, 1, 0, true},
        {"border style without width", {}, -1, Enum(kBorderTopStyle, kSolid), false, 3, 0, true},
        {"z-index", {}, -1, Int(kZIndex, 3), false, 1, kZFlag, true},
        {"outline colour", {}, -1, Color(kOutlineColor, kRed), false, 1, kRepaint, true},
        {"outline wider", {Enum(kOutlineStyle, kSolid), Int(kOutlineWidth, 2)}, -1, Int(kOutlineWidth, 3), false, 1,
         kSize | kExtent, true},
        {"outline made none", {Enum(kOutlineStyle, kSolid), Int(kOutlineWidth, 2)}, -1, Enum(kOutlineStyle, kNone),
         false, 1, kExtent, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TElementStyleRef ref = 0;
        ASSERT_TRUE(Write(&ref, row.start));
        const TElementStyleRef none = 0;
        TStyleWriter w;
        ASSERT_TRUE(TStyleWriter_Begin(&w, &fStore, &ref, &none, TOVA_STYLE_ORIGIN_CODE));
        // Takes the value out of the buffer only. The reference still has it, so merging the same
        // colour again is level 0, yet it must be written back.
        if (row.removed >= 0) TStyleWriter_RemoveTuple(&w, row.removed);
        // Carries the style attribute's origin, while the writer was begun with the code origin;
        // the bytes compared below show which tuple the buffer holds.
        const TStyleTuple t = TupleOf(row.merged);
        uint32_t flags = 0xDEAD;
        EXPECT_EQ(TStyleWriter_MergeTuple(&w, &t, row.inline_item, &flags, kScale), row.level);
        EXPECT_EQ(flags, row.flags);
        const TStyleTuple* held = TStyleWriter_FindTuple(&w, t.fName);
        // A merge that wrote leaves the tuple as handed in, origin included. For an equal value
        // the buffer keeps the tuple it had, which differs in its origin and so counts as not
        // written.
        const bool written = held && memcmp(held, &t, size_t(TStyleTuple_Size(&t))) == 0;
        EXPECT_EQ(written, row.written);
        // The merge is only looked at, never stored: the reference keeps its starting style, and
        // one release is enough.
        TStyleWriter_Abort(&w);
        TElementStyleRef_Release(&ref, &fStore);
    }
}

TEST_F(StyleChangeTest, MergeTupleRefusesWhatWouldNotFit)
{
    TElementStyleRef ref = 0;
    TStyleWriter w;
    // Leaves the buffer room for 4 bytes, the size of a tuple without a value word.
    ASSERT_TRUE(BeginWithRoom(&w, &ref, TOVA_STYLE_ORIGIN_CODE, 4));
    const TStyleTuple wide = TupleOf(Int(kMarginTop, 1));
    uint32_t flags = 0xDEAD;
    // A length needs its word as well and does not fit. The refusal reads like no change: level 0,
    // flags cleared, and the name not in the buffer.
    EXPECT_EQ(TStyleWriter_MergeTuple(&w, &wide, tova_false, &flags, kScale), 0);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(TStyleWriter_FindTuple(&w, kMarginTop), nullptr);
    const TStyleTuple narrow = TupleOf(Enum(kDisplay, TOVA_STYLE_ENUM_BLOCK));
    // An enum value takes the 4 bytes exactly, which also shows that the refused merge used up
    // none of the room.
    EXPECT_EQ(TStyleWriter_MergeTuple(&w, &narrow, tova_false, &flags, kScale), 4);  // exactly fits
    TStyleWriter_Abort(&w);
    // After an abort the reference is still empty, though a value was merged.
    EXPECT_EQ(ref, 0u);
}

TEST_F(StyleChangeTest, MergedStyleSurvivesEachFailedAllocation)
{
    TElementStyleRef ref = 0;
    ASSERT_TRUE(Write(&ref, {Enum(kPosition, kRelative), Int(kLeft, 10)}));
    // The reference's value as it was, to see that a failed run neither replaces nor clears it.
    const TElementStyleRef before = ref;
    const TStyleTuple left = TupleOf(Int(kLeft, 20));
    EXPECT_GT(TovaFailEachAllocation(
                  [&] {
                      const TElementStyleRef none = 0;
                      TStyleWriter w;
                      // Begin may be what fails. Nothing has been merged by then, and the run just
                      // reports the failure.
                      if (!TStyleWriter_Begin(&w, &fStore, &ref, &none, TOVA_STYLE_ORIGIN_CODE)) return false;
                      uint32_t flags = 0;
                      // The level is expected in each run that gets past Begin, so a failed
                      // allocation shows in the result of End and not in the merge.
                      EXPECT_EQ(TStyleWriter_MergeTuple(&w, &left, tova_false, &flags, kScale), 2);
                      return bool(TStyleWriter_End(&w));
                  },
                  [&] {
                      // After a failed run the old style is still there, held once, and no
                      // half-made style is left in the store.
                      EXPECT_EQ(ref, before);
                      EXPECT_EQ(TElementStyleRef_Count(ref, &fStore), 1);
                      EXPECT_EQ(ElementStyle_StoredCount(&fStore), 1);
                  }),
              0);
    // Still one style after the run that succeeded: the new one took the place of the old, which
    // had no other holder.
    EXPECT_EQ(ElementStyle_StoredCount(&fStore), 1);
    {
        ScopedReader r(&ref, &fStore);
        int32_t value = 0;
        EXPECT_TRUE(TStyleReader_GetWord(r.get(), kLeft, &value, nullptr));
        // The merged 20 has replaced the 10 the style started with.
        EXPECT_EQ(value, 20);
    }
    TElementStyleRef_Release(&ref, &fStore);
}

}  // namespace

// ---- Parsed declarations --------------------------------------------------------------------

// Styles made from what the page's parser stores for declaration blocks, in a
// store whose owner is that parser.
class ParsedStyleChangeTest : public CSSParserValueTest {
protected:
    void SetUp() override
    {
        // The base sets the parser up first, because the store is given that parser as its owner.
        CSSParserValueTest::SetUp();
        ASSERT_TRUE(ElementStyle_InitializeStore(&fStore, &fParser, nullptr));
    }
    void TearDown() override
    {
        // The other way round from SetUp: the store goes while its owner is still there.
        ElementStyle_FinalizeStore(&fStore);
        CSSParserValueTest::TearDown();
    }
    // Parses the block and copies its stored tuples into a writer in the order the parser gives
    // them, with the author origin. The caller owns the resulting reference and must release it.
    bool StyleOf(const char* block, TElementStyleRef* ref)
    {
        const TElementStyleRef none = 0;
        TStyleWriter w;
        // With a failed Begin there is no writer to fill, so the reference is left to the caller
        // as it was.
        if (!TStyleWriter_Begin(&w, &fStore, ref, &none, TOVA_STYLE_ORIGIN_AUTHOR)) return false;
        for (const CSSStoredDecl& d : Block(block)) TStyleWriter_CopyTuple(&w, &d.fTuple, TOVA_STYLE_ORIGIN_AUTHOR);
        return TStyleWriter_End(&w);
    }
    TElementStyleStore fStore;
};

TEST_F(ParsedStyleChangeTest, LevelsOfParsedDeclarations)
{
    // Chosen before any block is parsed, so that all rows are read by the same strict rules.
    TCSSParser_SelectLeniency(&fParser, tova_false);
    struct Row {
        const char* before;
        const char* after;
        int32_t level;
    } rows[] = {
        {"color: red", "color: blue", 1},
        {"color: red", "color: #f00", 1},  // another form of the same colour is another value
        {"font-size: 12px", "font-size: 14px", 3},
        {"font-size: small", "font-size: medium", 3},
        {"display: block", "display: inline", 4},
        {"position: relative; left: 1px", "position: relative; left: 2px", 2},
        {"position: absolute; left: 1px", "position: absolute; left: 2px", 3},
        {"position: absolute; width: 5em; left: 1px", "position: absolute; width: 5em; left: 2px", 2},
        {"border: 1px solid red", "border: 1px solid blue", 1},
        {"color: red", "border-top-style: solid", 3},  // the owner's medium width against none
    };
    // Only the level is checked here. The border shorthand from red to blue changes nothing but
    // colour and is 1. A width of 5em counts as fixed, so a new left on that absolute box is 2,
    // against 3 without the width.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.before) + " -> " + row.after);
        TElementStyleRef before = 0, after = 0;
        ASSERT_TRUE(StyleOf(row.before, &before));
        ASSERT_TRUE(StyleOf(row.after, &after));
        uint32_t flags = 0;
        EXPECT_EQ(TElementStyle_CompareStyles(&before, &after, &fStore, tova_false, &flags, kScale), row.level);
        TElementStyleRef_Release(&before, &fStore);
        TElementStyleRef_Release(&after, &fStore);
    }
    // A border without width is as wide as the parser's medium keyword.
    TElementStyleRef solid = 0;
    // The shorthand gives all four sides a style and no width, so each side has to fall back on
    // the default width.
    ASSERT_TRUE(StyleOf("border-style: solid", &solid));
    int32_t widths[4] = {};
    {
        // The widths are copied out as plain numbers, so they outlast the reader, which must be
        // gone before the release.
        ScopedReader r(&solid, &fStore);
        TStyleReader_BorderWidths(r.get(), widths, kScale);
    }
    for (const int32_t w : widths) EXPECT_EQ(w, fParser.fMediumWidth);
    // Pins the number itself: the loop above would also pass if the parser's width and the sides'
    // widths changed together. At kScale the 4 comes through unscaled.
    EXPECT_EQ(fParser.fMediumWidth, 4);
    TElementStyleRef_Release(&solid, &fStore);
}
