// Element style store: sharing of equal lists, writer rules, equality, references, failure.
#include <cstring>
#include <string>
#include <vector>

#include "css_style_test_support.h"

namespace {

// Exercises the store that keeps element styles as shared lists of tuples, where a reference of 0
// means no style. A test writes through the fixture's Write, or drives a writer by hand from Begin
// through its setters to End or Abort, then opens a reader and checks the tuples. Since End can
// hand back a list that is already stored, many tests watch the stored count and the reference
// count beside the values. Readers sit in inner blocks or are unlocked by hand, so they are closed
// before the reference they read is released.
constexpr int32_t kColor = TOVA_STYLE_NAME_COLOR;
constexpr int32_t kDisplay = TOVA_STYLE_NAME_DISPLAY;
constexpr int32_t kMarginTop = TOVA_STYLE_NAME_MARGIN_TOP;
constexpr int32_t kWidth = TOVA_STYLE_NAME_WIDTH;

// Lists are compared in the order they were written. In the first row the second End finds the
// list of the first: one item is stored, a equals b and the count is 2. In the second row the same
// two values come in another order, so two items are stored and the count of a stays 1.
TEST_F(StyleStoreTest, EqualListsAreStoredOnceAndOrderMatters)
{
    const std::vector<StyleDecl> colorThenMargin = {Color(kColor, 0xFF0000), Int(kMarginTop, 4)};
    const std::vector<StyleDecl> marginThenColor = {Int(kMarginTop, 4), Color(kColor, 0xFF0000)};
    struct Row {
        const char* name;
        std::vector<StyleDecl> first, second;
        int32_t stored, countOfFirst;
    } rows[] = {
        {"same order", colorThenMargin, colorThenMargin, 1, 2},
        {"other order", colorThenMargin, marginThenColor, 2, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TElementStyleRef a = 0, b = 0;
        ASSERT_TRUE(Write(&a, row.first));
        ASSERT_TRUE(Write(&b, row.second));
        EXPECT_EQ(ElementStyle_StoredCount(&fStore), row.stored);
        EXPECT_EQ(a == b, row.stored == 1);
        EXPECT_EQ(TElementStyleRef_Count(a, &fStore), row.countOfFirst);
        // Release also sets the caller's reference to 0. In the shared row the first release only
        // lowers the count from 2 to 1 and the second removes the item. The next row relies on the
        // empty store this leaves.
        TElementStyleRef_Release(&a, &fStore);
        TElementStyleRef_Release(&b, &fStore);
        EXPECT_EQ(a, 0u);
        EXPECT_EQ(ElementStyle_StoredCount(&fStore), 0);
    }
}

// An empty list is not stored: End reports success and leaves the reference at 0. Success has to
// be read from End's result, because a reference of 0 is a valid outcome.
TEST_F(StyleStoreTest, AnEmptyEndLeavesNoStyle)
{
    TElementStyleRef ref = 0;
    ASSERT_TRUE(Write(&ref, {}));
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(ElementStyle_StoredCount(&fStore), 0);

    // A writer over an existing style that removes its only tuple releases it.
    ASSERT_TRUE(Write(&ref, {Int(kMarginTop, 1)}));
    ASSERT_NE(ref, 0u);
    TStyleWriter w;
    const TElementStyleRef none = 0;
    ASSERT_TRUE(TStyleWriter_Begin(&w, &fStore, &ref, &none, TOVA_STYLE_ORIGIN_AUTHOR));
    TStyleWriter_RemoveTuple(&w, kMarginTop);
    ASSERT_TRUE(TStyleWriter_End(&w));
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(ElementStyle_StoredCount(&fStore), 0);
}

// Tuples lie back to back, an integer taking 8 bytes and an enum 4, so a second write of a name
// can reuse its place only when the size is the same. The refusal of a final tuple is an ordinary
// null result, while a change of size also asserts.
TEST_F(StyleStoreTest, WriterOverwritesInPlaceAndKeepsFinalTuples)
{
    TElementStyleRef ref = 0;
    const TElementStyleRef none = 0;
    TStyleWriter w;
    ASSERT_TRUE(TStyleWriter_Begin(&w, &fStore, &ref, &none, TOVA_STYLE_ORIGIN_AUTHOR));
    TStyleWriter_SetInteger(&w, kMarginTop, 0, TOVA_STYLE_ENUM_ANON, 1);
    TStyleWriter_SetEnum(&w, kDisplay, TOVA_STYLE_FLAG_FINAL, 17);
    TStyleWriter_SetInteger(&w, kMarginTop, 0, TOVA_STYLE_ENUM_ANON, 9);  // second write of the first name
    EXPECT_EQ(TStyleWriter_SetEnum(&w, kDisplay, 0, 95), nullptr);         // final survives
    {
        TovaExpectAsserts asserts;  // another size in place would shift the list
        EXPECT_EQ(TStyleWriter_SetEnum(&w, kMarginTop, 0, 14), nullptr);
        EXPECT_TRUE(asserts.Saw("another size"));
    }
    ASSERT_TRUE(TStyleWriter_End(&w));
    {
        ScopedReader r(&ref, &fStore);
        // Margin-top is read by position instead of by name, which proves that its second write
        // did not move it behind display.
        const TStyleTuple* first = reinterpret_cast<const TStyleTuple*>(r->fTuples);
        EXPECT_EQ(first->fName, kMarginTop);
        EXPECT_EQ(TStyleTuple_Word(first, 0), 9);
        EXPECT_EQ(first->fFlag & TOVA_STYLE_ORIGINMASK, TOVA_STYLE_ORIGIN_AUTHOR);
        EXPECT_EQ(TStyleReader_Display(r.get()), 17);
        // The stored length counts the terminator: 8 for the margin-top integer, 4 for the display
        // enum and 4 for the end, 16 in all. A second margin-top appended to the list would give
        // 24.
        EXPECT_EQ(r->fStyle->fTupleLength, 8 + 4 + 4);
    }
    // RemoveTuple takes out even a final tuple; the mask bit stays.
    ASSERT_TRUE(TStyleWriter_Begin(&w, &fStore, &ref, &none, TOVA_STYLE_ORIGIN_AUTHOR));
    TStyleWriter_RemoveTuple(&w, kDisplay);
    EXPECT_EQ(TStyleWriter_FindTuple(&w, kDisplay), nullptr);
    ASSERT_TRUE(TStyleWriter_End(&w));
    {
        ScopedReader r(&ref, &fStore);
        EXPECT_EQ(TStyleReader_FindTuple(r.get(), kDisplay), nullptr);
        // A set mask bit means only that a tuple may be present, so a lookup still has to search
        // the list.
        EXPECT_NE(r->fMask & (1u << kDisplay), 0u);
    }
    TElementStyleRef_Release(&ref, &fStore);
}

TEST_F(StyleStoreTest, WorkBufferRefusesWhatWouldNotFit)
{
    TElementStyleRef ref = 0;
    TStyleWriter w;
    ASSERT_TRUE(BeginWithRoom(&w, &ref, TOVA_STYLE_ORIGIN_AUTHOR, 8));
    EXPECT_NE(TStyleWriter_SetInteger(&w, 1, 0, TOVA_STYLE_ENUM_ANON, 1), nullptr);  // exactly fits
    EXPECT_EQ(TStyleWriter_SetEnum(&w, 2, 0, 14), nullptr);                             // 4 more do not
    // This writer must not reach End: its length was set by hand and counts bytes that were never
    // written as tuples. Abort leaves ref at 0, so there is nothing to release.
    TStyleWriter_Abort(&w);
    EXPECT_EQ(ref, 0u);
}

TEST_F(StyleStoreTest, SettersCopiesAndTakes)
{
    constexpr int32_t kDecor = TOVA_STYLE_NAME_TEXT_DECORATION;
    TElementStyleRef ref = 0, other = 0;
    ASSERT_TRUE(Write(&other, {Int(TOVA_STYLE_NAME_PADDING_TOP, 6)}));
    const TElementStyleRef none = 0;
    TStyleWriter w;
    ASSERT_TRUE(TStyleWriter_Begin(&w, &fStore, &ref, &none, TOVA_STYLE_ORIGIN_USER));
    // SetBitFlags changes only the bits it is given and keeps the rest of the word. Underline and
    // overline go on, underline comes off, line-through goes on, which leaves overline and
    // line-through.
    TStyleWriter_SetBitFlags(&w, kDecor, 0, TOVA_STYLE_TEXTDECOR_UNDERLINE | TOVA_STYLE_TEXTDECOR_OVERLINE, tova_true);
    TStyleWriter_SetBitFlags(&w, kDecor, 0, TOVA_STYLE_TEXTDECOR_UNDERLINE, tova_false);
    TStyleWriter_SetBitFlags(&w, kDecor, 0, TOVA_STYLE_TEXTDECOR_LINETHROUGH, tova_true);
    const TStyleTuple* color = TStyleWriter_SetColor(&w, kColor, 0, TOVA_STYLE_ENUM_ANON, 0x010203);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->fFlag & TOVA_STYLE_COLORMASK, TOVA_STYLE_COLOR_HEX6);  // anonymous kind 0 becomes hex
    // The source lies in the writer's own buffer and the copy lands on the same tuple, so
    // CopyTuple has to work when source and target are one. The origin passed here goes into the
    // tuple in place of the writer's USER.
    const TStyleTuple* copy = TStyleWriter_CopyTuple(&w, color, TOVA_STYLE_ORIGIN_STYLE_ATTR);
    EXPECT_EQ(copy, color);  // the same name is overwritten in place
    EXPECT_EQ(copy->fFlag & TOVA_STYLE_ORIGINMASK, TOVA_STYLE_ORIGIN_STYLE_ATTR);
    TStyleWriter_SetPair(&w, TOVA_STYLE_NAME_BORDER_SPACING, 0, TOVA_STYLE_ENUM_ANON, 2, 3, 0, 0);
    TStyleWriter_SetInteger(&w, TOVA_STYLE_NAME_PADDING_LEFT, 0, TOVA_STYLE_ENUM_ANON, 1);
    {
        ScopedReader from(&other, &fStore);
        TStyleWriter_TakeFrom(&w, TOVA_STYLE_NAME_PADDING_TOP, from.get());   // present: copied
        TStyleWriter_TakeFrom(&w, TOVA_STYLE_NAME_PADDING_LEFT, from.get());  // absent: removed
    }
    {
        TovaExpectAsserts asserts;
        // The word under this name is a colour, not a set of flags. Setting bit 1 in it would
        // change the colour, so the call has to refuse.
        EXPECT_EQ(TStyleWriter_SetBitFlags(&w, kColor, 0, 1, tova_true), nullptr);
        EXPECT_TRUE(asserts.Saw("bit-flag"));
    }
    ASSERT_TRUE(TStyleWriter_End(&w));
    {
        ScopedReader r(&ref, &fStore);
        uint32_t word = 0;
        EXPECT_TRUE(TStyleReader_GetBitFlags(r.get(), kDecor, &word));
        EXPECT_EQ(word, TOVA_STYLE_TEXTDECOR_OVERLINE | TOVA_STYLE_TEXTDECOR_LINETHROUGH);
        int32_t x = 0, y = 0;
        EXPECT_TRUE(TStyleReader_GetPair(r.get(), TOVA_STYLE_NAME_BORDER_SPACING, &x, &y));
        // Folding the pair into one number catches swapped halves: 2 and 3 give 23, the other way
        // round 32.
        EXPECT_EQ(x * 10 + y, 23);
        int32_t value = 0, unit = -1;
        EXPECT_TRUE(TStyleReader_GetWord(r.get(), TOVA_STYLE_NAME_PADDING_TOP, &value, &unit));
        EXPECT_EQ(value, 6);
        // The source style was written with the AUTHOR origin, yet the taken tuple has USER:
        // TakeFrom stamps the origin of the writer.
        EXPECT_EQ(TStyleReader_FindTuple(r.get(), TOVA_STYLE_NAME_PADDING_TOP)->fFlag & TOVA_STYLE_ORIGINMASK,
                  TOVA_STYLE_ORIGIN_USER);
        EXPECT_EQ(TStyleReader_FindTuple(r.get(), TOVA_STYLE_NAME_PADDING_LEFT), nullptr);
        TFixedString s;
        TovaExpectAsserts asserts;
        EXPECT_FALSE(TStyleReader_GetString(r.get(), kColor, &s));
        EXPECT_TRUE(asserts.Saw("string getter"));
    }
    // A writer that changes nothing ends on the same stored style.
    const TElementStyleRef before = ref;
    ASSERT_TRUE(TStyleWriter_Begin(&w, &fStore, &ref, &none, TOVA_STYLE_ORIGIN_USER));
    ASSERT_TRUE(TStyleWriter_End(&w));
    EXPECT_EQ(ref, before);
    // End finds the very item that ref already holds. If it took a new reference without giving up
    // the old one, the count would be 2 and the release below would not free the item.
    EXPECT_EQ(TElementStyleRef_Count(ref, &fStore), 1);
    TElementStyleRef_Release(&ref, &fStore);
    TElementStyleRef_Release(&other, &fStore);
}

// The string and URL getters read a tuple of their own type; a name without
// a tuple is no fault, a tuple of another type is.
TEST_F(StyleStoreTest, StringAndURLGettersReadOnlyTheirOwnType)
{
    TElementStyleRef ref = 0;
    ASSERT_TRUE(Write(&ref, {{TOVA_STYLE_NAME_FONT_FAMILY, TOVA_STYLE_TUPLE_STRING, 0, TOVA_STYLE_ENUM_ANON, 77},
                             {TOVA_STYLE_NAME_BACKGROUND_IMAGE, TOVA_STYLE_TUPLE_URL, 0, 5, 88}}));
    {
        ScopedReader r(&ref, &fStore);
        TovaExpectAsserts asserts;
        TFixedString s{0};
        EXPECT_TRUE(TStyleReader_GetString(r.get(), TOVA_STYLE_NAME_FONT_FAMILY, &s));
        EXPECT_EQ(s.fId, 77u);
        int32_t e = -1;
        tova_handle url{0};
        EXPECT_TRUE(TStyleReader_GetURL(r.get(), TOVA_STYLE_NAME_BACKGROUND_IMAGE, &e, &url));
        EXPECT_EQ(e, 5);
        EXPECT_EQ(url.fId, 88u);
        EXPECT_FALSE(TStyleReader_GetString(r.get(), TOVA_STYLE_NAME_LIST_STYLE_IMAGE, &s));
        EXPECT_FALSE(TStyleReader_GetURL(r.get(), TOVA_STYLE_NAME_LIST_STYLE_IMAGE, &e, &url));
        // This count has to be read before the next call, which asserts on purpose.
        EXPECT_EQ(asserts.Count(), 0u);
        EXPECT_FALSE(TStyleReader_GetURL(r.get(), TOVA_STYLE_NAME_FONT_FAMILY, &e, &url));
        EXPECT_TRUE(asserts.Saw("URL getter"));
    }
    TElementStyleRef_Release(&ref, &fStore);
}

// A system colour is stored as an index, here 15, and becomes RGB only when it is read. The same
// open reader therefore gives the built-in value while the page has no table, and 0x445566 once
// the page points to one, with no change to the stored style.
TEST_F(StyleStoreTest, SystemColoursComeFromTheHost)
{
    uint32_t host[TOVA_STYLE_SYSTEM_COLORS] = {};
    host[15] = 0x445566;
    TElementStyleRef ref = 0;
    ASSERT_TRUE(Write(&ref, {Color(kColor, 15, TOVA_STYLE_COLOR_SYSTEM)}));
    {
        ScopedReader r(&ref, &fStore);
        EXPECT_EQ(TStyleReader_Color(r.get()), 0xFFFFE7u);  // the built-in value
        fPage.fSystemColors = host;
        EXPECT_EQ(TStyleReader_Color(r.get()), 0x445566u);
        // The table is a local array, so the page has to drop its pointer before the test returns.
        fPage.fSystemColors = nullptr;
    }
    TElementStyleRef_Release(&ref, &fStore);
}

TEST_F(StyleStoreTest, ValueEquality)
{
    auto tuple = [](int32_t type, int32_t flag, int32_t e, int32_t word) {
        TStyleTuple t;
        // Clearing the whole tuple keeps payload bytes behind the first word from holding garbage
        // that could sway a comparison.
        memset(&t, 0, sizeof(t));
        t.fName = kWidth;
        t.fType = uint8_t(type);
        t.fFlag = uint8_t(flag);
        t.fEnum = uint8_t(e);
        TStyleTuple_SetWord(&t, 0, word);
        return t;
    };
    const int32_t I = TOVA_STYLE_TUPLE_INTEGER, F = TOVA_STYLE_TUPLE_FLOAT, C = TOVA_STYLE_TUPLE_COLOR;
    const int32_t A = TOVA_STYLE_ENUM_ANON;
    // A unit matters only for a number other than zero: 0px equals 0em, but 1px differs from 1em.
    // Origin bits and the inherited flag do not count, so 128 equals 160, but 224 is told apart
    // from 128. Hex and rgb() colours are compared by their RGB word, whatever the notation. A
    // named colour is not resolved first: id 115 differs from 0xFF0000, and id 7 differs from the
    // RGB word 7, because an id and an RGB word mean different things.
    struct Row {
        const char* name;
        TStyleTuple a, b;
        bool equal;
    } rows[] = {
        {"0px = 0em", tuple(I, TOVA_STYLE_UNIT_PX, A, 0), tuple(I, TOVA_STYLE_UNIT_EM, A, 0), true},
        {"0 float px = 0 float %", tuple(F, TOVA_STYLE_UNIT_PX, A, 0), tuple(F, TOVA_STYLE_UNIT_PERCENT, A, 0), true},
        {"1px != 1em", tuple(I, TOVA_STYLE_UNIT_PX, A, 1), tuple(I, TOVA_STYLE_UNIT_EM, A, 1), false},
        {"origins do not count", tuple(I, 128, A, 5), tuple(I, 160 | TOVA_STYLE_FLAG_INHERITED, A, 5), true},
        {"weak default != author", tuple(I, 224, A, 5), tuple(I, 128, A, 5), false},
        {"hex = rgb()", tuple(C, TOVA_STYLE_COLOR_HEX6, A, 0xFF0000), tuple(C, TOVA_STYLE_COLOR_RGB, A, 0xFF0000), true},
        {"hex3 = hex6", tuple(C, TOVA_STYLE_COLOR_HEX3, A, 0x112233), tuple(C, TOVA_STYLE_COLOR_HEX6, A, 0x112233),
         true},
        {"name != rgb", tuple(C, TOVA_STYLE_COLOR_HTML, A, 115), tuple(C, TOVA_STYLE_COLOR_RGB, A, 0xFF0000), false},
        {"name id != same word as rgb", tuple(C, TOVA_STYLE_COLOR_HTML, A, 7), tuple(C, TOVA_STYLE_COLOR_HEX6, A, 7),
         false},
        {"enums differ", tuple(TOVA_STYLE_TUPLE_ENUM, 0, 14, 0), tuple(TOVA_STYLE_TUPLE_ENUM, 0, 95, 0), false},
        {"types differ", tuple(I, 0, A, 3), tuple(F, 0, A, 3), false},
    };
    for (const Row& row : rows) {
        // Both orders are tried, so that a rule which looks at one side only is caught.
        EXPECT_EQ(bool(ElementStyle_CheckStyleEquality(&fStore, &row.a, &row.b)), row.equal) << row.name;
        EXPECT_EQ(bool(ElementStyle_CheckStyleEquality(&fStore, &row.b, &row.a)), row.equal) << row.name;
    }
}

TEST_F(StyleStoreTest, HasEqualValueFallsBackToTheInitialValue)
{
    TElementStyleRef ref = 0;
    ASSERT_TRUE(Write(&ref, {Int(kMarginTop, 4)}));
    TStyleTuple probe, scratch;
    memset(&probe, 0, sizeof(probe));
    probe.fName = TOVA_STYLE_NAME_MARGIN_LEFT;  // absent: initial 0
    probe.fType = TOVA_STYLE_TUPLE_INTEGER;
    probe.fFlag = TOVA_STYLE_UNIT_EM;
    probe.fEnum = TOVA_STYLE_ENUM_ANON;
    // The probe is 0em and margin-left has no tuple, so it is compared with the initial 0, and
    // zero is equal whatever the unit.
    EXPECT_TRUE(TElementStyle_HasEqualValue(&ref, &fStore, &probe, &scratch));
    probe.fName = kMarginTop;  // present: 4px
    EXPECT_FALSE(TElementStyle_HasEqualValue(&ref, &fStore, &probe, &scratch));
    TStyleTuple_SetWord(&probe, 0, 4);
    probe.fFlag = TOVA_STYLE_UNIT_PX;
    EXPECT_TRUE(TElementStyle_HasEqualValue(&ref, &fStore, &probe, &scratch));
    probe.fName = TOVA_STYLE_NAME_BORDER_TOP_WIDTH;  // absent and no initial value
    // The probe still holds 4px but there is nothing to compare it with, and that counts as
    // unequal.
    EXPECT_FALSE(TElementStyle_HasEqualValue(&ref, &fStore, &probe, &scratch));
    TElementStyleRef_Release(&ref, &fStore);
}

TEST_F(StyleStoreTest, ReferencesCountAndReleaseUnhashes)
{
    TElementStyleRef a = 0, b = 0;
    ASSERT_TRUE(Write(&a, {Int(kMarginTop, 2)}));
    ASSERT_TRUE(TElementStyleRef_Assign(&b, &a, &fStore));
    EXPECT_EQ(TElementStyleRef_Count(a, &fStore), 2);
    ASSERT_TRUE(TElementStyleRef_Assign(&a, &a, &fStore));  // self-assignment keeps it alive
    EXPECT_EQ(TElementStyleRef_Count(a, &fStore), 2);
    TElementStyleRef_Release(&a, &fStore);
    TElementStyleRef_Release(&b, &fStore);
    EXPECT_EQ(ElementStyle_StoredCount(&fStore), 0);
    // The bucket heads must be empty too. A head still pointing at the freed item would mislead
    // the next lookup with the same hash, which is the write that follows.
    for (uint32_t head : fStore.fStyleBuckets) EXPECT_EQ(head, 0u);
    // Interning the same list again makes a new item with count 1.
    ASSERT_TRUE(Write(&a, {Int(kMarginTop, 2)}));
    EXPECT_EQ(TElementStyleRef_Count(a, &fStore), 1);
    TElementStyleRef_Release(&a, &fStore);
}

// A box style computed as the layout computes it: the parent's inherited
// values, then the element's specified style merged over them.
bool ComputeStyle(TElementStyleStore* store, TElementStyleRef* out, const TElementStyleRef* parent,
                  const TElementStyleRef* specified)
{
    TStyleWriter w;
    if (!TStyleWriter_Begin(&w, store, out, parent, TOVA_STYLE_ORIGIN_CODE)) return false;
    // Inheriting has to come before the merge. The merge can replace an inherited tuple by the
    // element's own value, whereas inheriting afterwards would meet the element's own values
    // already in the list.
    TStyleWriter_InheritAll(&w);
    TStyleWriter_MergeStyle(&w, specified);
    return TStyleWriter_End(&w) != tova_false;
}

TEST_F(StyleStoreTest, InheritanceAndMerging)
{
    TElementStyleRef parent = 0, specified = 0, computed = 0;
    ASSERT_TRUE(Write(&parent, {Color(kColor, 0x123456), Int(kMarginTop, 7), Enum(TOVA_STYLE_NAME_TEXT_ALIGN, 25)}));
    // Specified: display from a weak element default, width inherit, text-align author.
    ASSERT_TRUE(Write(&specified, {Enum(kDisplay, 17), Enum(kWidth, TOVA_STYLE_ENUM_INHERIT)}, nullptr,
                      TOVA_STYLE_ORIGIN_WEAK_DEFAULT));
    ASSERT_TRUE(ComputeStyle(&fStore, &computed, &parent, &specified));
    {
        ScopedReader r(&computed, &fStore);
        const TStyleTuple* color = TStyleReader_FindTuple(r.get(), kColor);
        ASSERT_NE(color, nullptr);
        EXPECT_NE(color->fFlag & TOVA_STYLE_FLAG_INHERITED, 0);
        EXPECT_EQ(color->fFlag & TOVA_STYLE_ORIGINMASK, TOVA_STYLE_ORIGIN_AUTHOR);  // the parent's origin stays
        EXPECT_EQ(TStyleReader_Color(r.get()), 0x123456u);
        EXPECT_EQ(TStyleReader_FindTuple(r.get(), kMarginTop), nullptr);  // not an inherited name
        EXPECT_EQ(TStyleReader_TextAlign(r.get()), 25);
        const TStyleTuple* display = TStyleReader_FindTuple(r.get(), kDisplay);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->fFlag & TOVA_STYLE_ORIGINMASK, TOVA_STYLE_ORIGIN_CODE);  // weak default lands as 6
        // The inherit keyword is resolved during the merge. With no width in the parent there is
        // nothing to copy, and the keyword itself is not stored either.
        EXPECT_EQ(TStyleReader_FindTuple(r.get(), kWidth), nullptr);              // parent has no width
    }
    // A weak default does not override a value that a sheet set.
    TElementStyleRef second = 0;
    ASSERT_TRUE(Write(&second, {Enum(kDisplay, 137)}));
    TStyleWriter w;
    // This writer starts from a style that already has display 137 with the AUTHOR origin, so the
    // weak default 17 from the merge meets a stronger value. In the computed style above, 17 found
    // no display and was taken.
    ASSERT_TRUE(TStyleWriter_Begin(&w, &fStore, &second, &parent, TOVA_STYLE_ORIGIN_CODE));
    TStyleWriter_MergeStyle(&w, &specified);
    ASSERT_TRUE(TStyleWriter_End(&w));
    {
        ScopedReader r(&second, &fStore);
        EXPECT_EQ(TStyleReader_Display(r.get()), 137);
    }
    for (TElementStyleRef* ref : {&parent, &specified, &computed, &second}) TElementStyleRef_Release(ref, &fStore);
}

// An element's own keyword takes the place of an inherited value of another
// form, as a form control's "no family" does under a parent's family name.
TEST_F(StyleStoreTest, AnOwnValueReplacesAnInheritedOneOfAnotherSize)
{
    // Colour stands before text-align in the parent on purpose: replacing the 8-byte colour by a
    // 4-byte keyword can move what lies behind it. A plain setter refuses such a change of size,
    // but the merge has to carry it out and keep text-align readable.
    TElementStyleRef parent = 0, specified = 0, computed = 0;
    ASSERT_TRUE(Write(&parent, {Color(kColor, 0x123456), Enum(TOVA_STYLE_NAME_TEXT_ALIGN, 25)}));
    ASSERT_TRUE(Write(&specified, {Enum(kColor, TOVA_STYLE_ENUM_NONE)}));
    ASSERT_TRUE(ComputeStyle(&fStore, &computed, &parent, &specified));
    {
        ScopedReader r(&computed, &fStore);
        const TStyleTuple* color = TStyleReader_FindTuple(r.get(), kColor);
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->fType, TOVA_STYLE_TUPLE_ENUM);
        EXPECT_EQ(color->fEnum, TOVA_STYLE_ENUM_NONE);
        // The keyword is the element's own, so the inherited flag of the tuple it replaced must
        // not survive.
        EXPECT_EQ(color->fFlag & TOVA_STYLE_FLAG_INHERITED, 0);
        EXPECT_EQ(TStyleReader_TextAlign(r.get()), 25);  // the tuples after it are whole
    }
    for (TElementStyleRef* ref : {&parent, &specified, &computed}) TElementStyleRef_Release(ref, &fStore);
}

TEST_F(StyleStoreTest, CopyInheritedRefusesATupleWithoutAName)
{
    TElementStyleRef ref = 0;
    const TElementStyleRef none = 0;
    TStyleWriter w;
    ASSERT_TRUE(TStyleWriter_Begin(&w, &fStore, &ref, &none, TOVA_STYLE_ORIGIN_CODE));
    TStyleTuple bad;
    memset(&bad, 0, sizeof(bad));
    struct Row {
        const char* name;
        uint8_t style_name, type;
    } rows[] = {
        {"no style name", TOVA_STYLE_NAME_ANON, TOVA_STYLE_TUPLE_INTEGER},
        {"unknown type", uint8_t(kColor), 11},
        {"terminator", uint8_t(kColor), TOVA_STYLE_TUPLE_EOL},
    };
    // The rows share one writer, so a refused tuple must leave it untouched for the next row. The
    // mask is checked as well as the length, because a bit set before the refusal would announce a
    // tuple that is not there.
    for (const Row& row : rows) {
        bad.fName = row.style_name;
        bad.fType = row.type;
        TovaExpectAsserts asserts;
        TStyleWriter_CopyInherited(&w, &bad);
        EXPECT_EQ(TStyleWriter_ListLength(&w), 0) << row.name;
        EXPECT_EQ(reinterpret_cast<const TElementStyle*>(w.fBuffer)->fMask, 0u) << row.name;
        EXPECT_EQ(asserts.Count(), 1u) << row.name;
    }

    // A tuple already in the buffer is overwritten only by one of its own size.
    ASSERT_NE(TStyleWriter_SetInteger(&w, kColor, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, 5), nullptr);
    TStyleTuple wide;
    memset(&wide, 0, sizeof(wide));
    wide.fName = uint8_t(kColor);
    wide.fType = TOVA_STYLE_TUPLE_SCALARPAIR;
    {
        TovaExpectAsserts asserts;
        TStyleWriter_CopyInherited(&w, &wide);
        EXPECT_EQ(asserts.Count(), 1u);
    }
    // ListLength leaves out the terminator, unlike the stored fTupleLength: one integer tuple
    // gives 8, not 12.
    EXPECT_EQ(TStyleWriter_ListLength(&w), 8);
    EXPECT_EQ(TStyleWriter_FindTuple(&w, kColor)->fType, TOVA_STYLE_TUPLE_INTEGER);
    TStyleTuple same;
    memset(&same, 0, sizeof(same));
    same.fName = uint8_t(kColor);
    same.fType = TOVA_STYLE_TUPLE_COLOR;
    // The copy drops the final flag, which would otherwise shut out the element's own value set
    // later, and gains the inherited flag. The colour notation bits pass through unchanged.
    same.fFlag = TOVA_STYLE_COLOR_HEX6 | TOVA_STYLE_FLAG_FINAL;
    same.fEnum = TOVA_STYLE_ENUM_ANON;
    TStyleWriter_CopyInherited(&w, &same);
    const TStyleTuple* copied = TStyleWriter_FindTuple(&w, kColor);
    EXPECT_EQ(copied->fType, TOVA_STYLE_TUPLE_COLOR);
    EXPECT_EQ(copied->fFlag, TOVA_STYLE_COLOR_HEX6 | TOVA_STYLE_FLAG_INHERITED);
    EXPECT_EQ(TStyleWriter_ListLength(&w), 8);
    TStyleWriter_Abort(&w);
}

// The two writes share one item, so an edit of b must not write into it, or a would change as
// well. Commit stores the edited copy as a second item. Its tuple list is still the same, so only
// the font keeps the two apart.
TEST_F(StyleStoreTest, TheFontIsPartOfEquality)
{
    TElementStyleRef a = 0, b = 0;
    ASSERT_TRUE(Write(&a, {Int(kMarginTop, 2)}));
    ASSERT_TRUE(Write(&b, {Int(kMarginTop, 2)}));
    ASSERT_EQ(a, b);
    TStyleEdit edit;
    TStyleEdit_Open(&edit, &b, &fStore);
    edit.fRead.fFont = 77;
    ASSERT_TRUE(TStyleEdit_Commit(&edit));
    EXPECT_NE(a, b);
    EXPECT_EQ(ElementStyle_StoredCount(&fStore), 2);
    TStyleReader r;
    TStyleReader_Lock(&r, &b, &fStore);
    EXPECT_EQ(r.fFont, 77u);
    EXPECT_NE(TStyleReader_FindTuple(&r, kMarginTop), nullptr);
    TStyleReader_Unlock(&r);
    TElementStyleRef_Release(&a, &fStore);
    TElementStyleRef_Release(&b, &fStore);
}

TEST_F(StyleStoreTest, OutOfMemoryKeepsTheOldStyle)
{
    TElementStyleRef ref = 0, other = 0;
    ASSERT_TRUE(Write(&ref, {Int(kMarginTop, 1)}));
    // A second reference to the same item makes damage visible: if a failed write had already
    // released ref, the count would be 1 instead of 2.
    ASSERT_TRUE(Write(&other, {Int(kMarginTop, 1)}));
    const TElementStyleRef before = ref;
    // The first callback is repeated with allocations made to fail until it succeeds, and the
    // second checks the state after a failure. A result above 0 shows that a failure was really
    // forced.
    EXPECT_GT(TovaFailEachAllocation(
        [&] { return Write(&ref, {Int(kMarginTop, 5), Color(kColor, 0xABCDEF)}); },
        [&] {
            EXPECT_EQ(ref, before);
            EXPECT_EQ(TElementStyleRef_Count(ref, &fStore), 2);
            EXPECT_EQ(ElementStyle_StoredCount(&fStore), 1);
        }), 0);
    EXPECT_NE(ref, before);
    EXPECT_EQ(ElementStyle_StoredCount(&fStore), 2);

    // An edit whose copy cannot be made must not replace the style by an empty one.
    const TElementStyleRef edited = ref;
    EXPECT_GT(TovaFailEachAllocation(
        [&] {
            // The edit is declared inside the callback, so each attempt begins with a fresh one.
            // The font is set even if no copy could be made, and Commit's result alone tells
            // whether the edit took effect.
            TStyleEdit edit;
            TStyleEdit_Open(&edit, &ref, &fStore);
            edit.fRead.fFont = 5;
            return bool(TStyleEdit_Commit(&edit));
        },
        [&] {
            EXPECT_EQ(ref, edited);
            EXPECT_EQ(ElementStyle_StoredCount(&fStore), 2);
        }), 0);
    {
        ScopedReader r(&ref, &fStore);
        // The font comes from the edit and the margin-top of 5 from the write before it, which
        // shows that the edit carried the tuple list over.
        EXPECT_EQ(r->fFont, 5u);
        int32_t unit = -1;
        int32_t value = 0;
        EXPECT_TRUE(TStyleReader_GetWord(r.get(), kMarginTop, &value, &unit));
        EXPECT_EQ(value, 5);
    }
    TElementStyleRef_Release(&ref, &fStore);
    TElementStyleRef_Release(&other, &fStore);
}

}  // namespace
