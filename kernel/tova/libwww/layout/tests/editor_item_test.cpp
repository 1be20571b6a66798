// Layout items: every type made, typed and read; creation values; box style records; overhangs; statistics.
#include <functional>
#include <string>

#include "tova/libwww/layout/tests/editor_test_support.h"

namespace {

using EditorItemTest = EditorTest;
// Serves twice in the table of cases: as the flag handed to a constructor and as the variant that
// the made item must then report.
constexpr uint32_t kAnon = TOVA_EDITOR_COMMONVARIANT_ANONYMOUS;

// Each row makes one item and checks its type number, variant, name, empty label and count.
// Several types have more than one row, one for each variant, so the array of seen types at the
// end is what proves that no type number was left out. A new type number without a row here fails
// that last loop.
TEST_F(EditorItemTest, EveryTypeIsMadeTypedAndCounted)
{
    // The lambdas below capture this pointer by reference. They run inside this function, so the
    // reference still holds when they are called.
    TPageEditor* e = &fEditor;
    struct Case {
        // Compared with the descriptor's own name, not just used as a trace label. The three TEXT
        // rows therefore share one name, while the relative inline has a name of its own.
        const char* name;
        // Creation is put off until the loop calls it, so that the count of the type can be read
        // just before the item exists.
        std::function<tova_pix()> make;
        // Also the index into the item counts and into the array of seen types, so it must stay
        // below TOVA_EDITOR_TYPEID_COUNT.
        int32_t type;
        uint32_t variant;
    };
    // Filler for the LINE row. The loop checks only what it checks for all types, so none of these
    // eight numbers is read back.
    const TEditorLineRecord line = {1, 2, 3, 4, 5, 6, 7, 8};
    // The rows run in order of type number, 0 to 43. The flag asked for and the variant reported
    // can differ: the paragraph is made with 0 and still reports the anonymous variant, and a
    // generated element made with 8 reports 1, with 7 it reports 2.
    const Case cases[] = {
        {"ROOT", [&] { return TEditorItem_NewRoot(e); }, 0, 0},
        {"ELEMENT", [&] { return TEditorItem_NewElement(e, nullptr, nullptr); }, 1, 0},
        {"ELEMENT", [&] { return TEditorItem_NewGeneratedElement(e, nullptr, nullptr, 8); }, 1, 1},
        {"ELEMENT", [&] { return TEditorItem_NewGeneratedElement(e, nullptr, nullptr, 7); }, 1, 2},
        {"TEXTNODE", [&] { return TEditorItem_NewTextNode(e); }, 2, 0},
        {"CONTEXT", [&] { return TEditorItem_NewContext(e, 0, 0, 0); }, 3, 0},
        {"FLOATCONTEXT", [&] { return TEditorItem_NewFloatContext(e, 2, 0, 0); }, 4, 0},
        {"BLOCKCONTEXT", [&] { return TEditorItem_NewBlockContext(e, 1, 0, 0, 0); }, 5, 0},
        {"INLINECONTEXT", [&] { return TEditorItem_NewInlineContext(e, 1, 0, 0, 0, 0); }, 6, 0},
        {"FRAMESET", [&] { return TEditorItem_NewFrameset(e, 1); }, 7, 0},
        {"FRAME", [&] { return TEditorItem_NewFrame(e, 1); }, 8, 0},
        {"IFRAME", [&] { return TEditorItem_NewIFrame(e, 0, 0); }, 9, 0},
        {"FLOATBASE", [&] { return TEditorItem_NewFloatBase(e, 0, 0, 1); }, 10, 0},
        {"FLOATBASE-ANON", [&] { return TEditorItem_NewFloatBase(e, 0, kAnon, 0x26); }, 10, kAnon},
        {"FLOATROOT", [&] { return TEditorItem_NewFloatRoot(e); }, 11, 0},
        {"FLOATBAND", [&] { return TEditorItem_NewFloatBand(e); }, 12, 0},
        {"BLOCK", [&] { return TEditorItem_NewBlock(e, 0x10, 0); }, 13, 0},
        {"BLOCK-ANON", [&] { return TEditorItem_NewBlock(e, 0x60, kAnon); }, 13, kAnon},
        {"TABLE", [&] { return TEditorItem_NewTable(e, 0); }, 14, 0},
        {"TABLE-ANON", [&] { return TEditorItem_NewTable(e, kAnon); }, 14, kAnon},
        {"TCAPTION", [&] { return TEditorItem_NewTCaption(e); }, 15, 0},
        {"TBODY", [&] { return TEditorItem_NewTBody(e, 0); }, 16, 0},
        {"TBODY-ANON", [&] { return TEditorItem_NewTBody(e, kAnon); }, 16, kAnon},
        {"TROW", [&] { return TEditorItem_NewTRow(e, 0); }, 17, 0},
        {"TROW-ANON", [&] { return TEditorItem_NewTRow(e, kAnon); }, 17, kAnon},
        {"TCELL", [&] { return TEditorItem_NewTCell(e, 0); }, 18, 0},
        {"TCELL-ANON", [&] { return TEditorItem_NewTCell(e, kAnon); }, 18, kAnon},
        {"TCOL", [&] { return TEditorItem_NewTCol(e, nullptr); }, 19, 0},
        {"TCOLGROUP", [&] { return TEditorItem_NewTColGroup(e, nullptr, 0); }, 20, 0},
        {"TCOLGROUP-ANON", [&] { return TEditorItem_NewTColGroup(e, nullptr, kAnon); }, 20, kAnon},
        {"PARAGRAPH", [&] { return TEditorItem_NewParagraph(e, 0); }, 21, kAnon},
        {"INLINE", [&] { return TEditorItem_NewInline(e); }, 22, 0},
        {"INLINE-RELATIVE", [&] { return TEditorItem_NewRelativeInline(e); }, 22, 1},
        {"TEXT", [&] { return TEditorItem_NewText(e, 0, 0, 3); }, 23, 0},
        {"TEXT", [&] { return TEditorItem_NewTextVariant1(e, 0, 0, 3); }, 23, 1},
        {"TEXT", [&] { return TEditorItem_NewTextVariant2(e, 0, 0, 3); }, 23, 2},
        {"TEXTFRAGMENT", [&] { return TEditorItem_NewTextFragment(e, 0, 3); }, 24, 0},
        {"IMAGE", [&] { return TEditorItem_NewImage(e, 0, 0); }, 25, 0},
        {"INPUT", [&] { return TEditorItem_NewInput(e, 0, 0); }, 26, 0},
        {"EMBED", [&] { return TEditorItem_NewEmbed(e, 0, 0); }, 27, 0},
        {"FLOATMARK", [&] { return TEditorItem_NewFloatMark(e, 2); }, 28, 0},
        {"ABSOLUTEMARK", [&] { return TEditorItem_NewAbsoluteMark(e); }, 29, 0},
        {"DELAYEDFORMATMARK", [&] { return TEditorItem_NewDelayedFormatMark(e, 1); }, 30, 0},
        {"LINEBREAK", [&] { return TEditorItem_NewLineBreak(e, 0, TOVA_STYLE_ENUM_NONE); }, 31, 0},
        {"OPENINLINE", [&] { return TEditorItem_NewOpenInline(e, 0); }, 32, 0},
        {"CLOSEINLINE", [&] { return TEditorItem_NewCloseInline(e, 0); }, 33, 0},
        {"CLOSEINLINEBGMARK", [&] { return TEditorItem_NewCloseInlineBGMark(e, 1); }, 34, 0},
        {"LINEBGMARK", [&] { return TEditorItem_NewLineBGMark(e, 1); }, 35, 0},
        {"INLINEBGGAP", [&] { return TEditorItem_NewInlineBGGap(e, 1, 2); }, 36, 0},
        {"INLINEBLOCKMARK", [&] { return TEditorItem_NewInlineBlockMark(e); }, 37, 0},
        {"MARKER", [&] { return TEditorItem_NewMarker(e, 0, 3, 0); }, 38, 0},
        {"MARKERMARK", [&] { return TEditorItem_NewMarkerMark(e, 1); }, 39, 0},
        {"LINEROOT", [&] { return TEditorItem_NewLineRoot(e); }, 40, 0},
        {"LINE", [&] { return TEditorItem_NewLine(e, &line); }, 41, 0},
        {"MARQUEE", [&] { return TEditorItem_NewMarquee(e, nullptr); }, 42, 0},
        {"SCROLL", [&] { return TEditorItem_NewScroll(e); }, 43, 0},
    };
    bool seen[TOVA_EDITOR_TYPEID_COUNT] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken afresh for each row instead of expecting 0, because the fixture's editor may
        // already hold items. The statistics test below finds one ROOT it did not make.
        const uint32_t before = fEditor.fItemCounts[c.type];
        const tova_pix pix = c.make();
        // Fatal, unlike the checks after it, because they all read the item through this pix.
        ASSERT_NE(pix, tova_pix_nil);
        EXPECT_EQ(TPageEditor_ItemTypeID(e, pix), c.type);
        EXPECT_EQ(TPageEditor_ItemVariantFlag(e, pix), c.variant);
        EXPECT_STREQ(TPageEditor_ItemType(e, pix)->fName, c.name);
        EXPECT_STREQ(TPageEditor_ItemLabel(e, pix), "");
        EXPECT_EQ(fEditor.fItemCounts[c.type], before + 1);
        // Making an item does not put it in the tree. Chaining is a step of its own, as the child
        // blocks of the recompute test show.
        EXPECT_FALSE(TTree_IsChained(&fEditor.fTree, pix));
        // Creation counts an item and this call takes it out again. The count must come back to
        // exactly its earlier value, and the next row of the same type starts from there.
        TPageEditor_UncountItem(e, pix);
        EXPECT_EQ(fEditor.fItemCounts[c.type], before);
        seen[c.type] = true;
    }
    // Streams the number, so a failure names the type that no row made.
    for (int32_t t = 0; t < TOVA_EDITOR_TYPEID_COUNT; ++t) EXPECT_TRUE(seen[t]) << t;
}

// An item names its descriptor and its label by number in a header of two
// 32-bit words, whatever the width of an address.
TEST_F(EditorItemTest, TheHeaderNamesTheDescriptorAndTheLabelByNumber)
{
    // Goes from number to descriptor and back, then finds the same descriptor by type and variant.
    // The last check compares pointers, so two descriptors with the same pair of type and variant
    // would fail it. Adding a descriptor moves both this bound and the 58 below.
    for (uint32_t n = 1; n <= 57; ++n) {
        const TEditorItemType* type = TEditorItem_TypeOfNumber(n);
        ASSERT_NE(type, nullptr) << n;
        EXPECT_EQ(TEditorItem_TypeNumber(type), n);
        EXPECT_EQ(TEditorItem_Type(type->fID, type->fVariantFlag), type);
    }
    // Numbering starts at 1, which leaves 0 to mean no descriptor. Both ends of the range are
    // probed, and a null descriptor maps back to 0.
    EXPECT_EQ(TEditorItem_TypeOfNumber(0), nullptr);
    EXPECT_EQ(TEditorItem_TypeOfNumber(58), nullptr);
    EXPECT_EQ(TEditorItem_TypeNumber(nullptr), 0u);

    const tova_pix block = TEditorItem_NewBlock(&fEditor, 0x10, 0);
    ASSERT_NE(block, tova_pix_nil);
    const std::string copy = "TABLE";  // the same name from another text is the same label
    TPageEditor_SetItemLabel(&fEditor, block, "TABLE");
    // Reads the raw header field, because the label text alone would not show that the item keeps
    // a number.
    const uint32_t number = TPageEditor_Read(&fEditor, block, &TEditorItemHeader::fLabel);
    EXPECT_NE(number, 0u);
    EXPECT_EQ(TEditorItem_LabelNumber(copy.c_str()), number);
    EXPECT_STREQ(TPageEditor_ItemLabel(&fEditor, block), "TABLE");
    // A null label clears the old one. The reader then gets an empty string, not a null pointer,
    // so label text can be compared without a check first.
    TPageEditor_SetItemLabel(&fEditor, block, nullptr);
    EXPECT_STREQ(TPageEditor_ItemLabel(&fEditor, block), "");
    // A label number that was never given out also reads as the empty string.
    EXPECT_STREQ(TEditorItem_LabelOfNumber(100000), "");
    TPageEditor_UncountItem(&fEditor, block);
}

// Each item is read straight after it is made, before it is chained or formatted, so the values
// are the constructor's alone. Many of them are markers for a value not yet known, and code that
// tests for such a marker depends on the exact number.
TEST_F(EditorItemTest, ItemsStartWithTheirCreationValues)
{
    TPageEditor* e = &fEditor;
    // Declared without a reference, so this is a copy of the item. It stays usable while the lines
    // below make further items.
    const auto band = Get<TEditorFloatBand>(TEditorItem_NewFloatBand(e));
    // The band starts with the widest span the integers allow. Its height is -1, which keeps a
    // real height of 0 apart from one not yet set.
    EXPECT_EQ(band.fLeft, INT_MIN);
    EXPECT_EQ(band.fRight, INT_MAX);
    EXPECT_EQ(band.fTop, INT_MIN);
    EXPECT_EQ(band.fHeight, -1);
    const auto cell = Get<TEditorTCell>(TEditorItem_NewTCell(e, 0));
    // Spans start at 1, not 0: a plain cell takes up one row and one column.
    EXPECT_EQ(TEditorTCell_Word(&cell, TOVA_EDITOR_TCELL_ROWSPAN), 1);
    EXPECT_EQ(TEditorTCell_Word(&cell, TOVA_EDITOR_TCELL_COLSPAN), 1);
    // 1 is a body group. The older table parts tests read the same field as an index into head,
    // body and foot.
    EXPECT_EQ(Get<TEditorTBody>(TEditorItem_NewTBody(e, 0)).fGroupKind, 1);
    // Without a template record a column gets span 1 and width -1. With one, the record's own
    // values are used: the 40 given below comes back as the width.
    const auto column = Get<TEditorColumn>(TEditorItem_NewTCol(e, nullptr));
    EXPECT_EQ(column.fColumn.fSpan, 1);
    EXPECT_EQ(column.fColumn.fWidth, -1);
    const TEditorColumnRecord templ = {5, 3, 40};
    EXPECT_EQ(Get<TEditorColumn>(TEditorItem_NewTColGroup(e, &templ, 0)).fColumn.fWidth, 40);
    const auto image = Get<TEditorImage>(TEditorItem_NewImage(e, 7, 9));
    // The two numbers passed land in different fields, 7 as the inline and 9 as the page image.
    // Using two different values catches a swap.
    EXPECT_EQ(image.fItem.fInline, 7u);
    // An image starts with a Y of INT_MIN, whereas the marker below starts at 0.
    EXPECT_EQ(image.fItem.fRect.fY, INT_MIN);
    EXPECT_EQ(image.fPageImage, 9u);
    EXPECT_EQ(Get<TEditorTextFragment>(TEditorItem_NewTextFragment(e, 4, 2)).fLineY, INT_MIN);
    // The open item's background end and the close item's background start begin at opposite
    // extremes, so the two must not be given one common default.
    EXPECT_EQ(Get<TEditorOpenInline>(TEditorItem_NewOpenInline(e, 1)).fBackgroundEnd, INT_MIN);
    EXPECT_EQ(Get<TEditorCloseInline>(TEditorItem_NewCloseInline(e, 1)).fBackgroundStart, INT_MAX);
    const auto marker = Get<TEditorMarker>(TEditorItem_NewMarker(e, 1, 12, 0));
    EXPECT_EQ(marker.fListStyleType, TOVA_STYLE_ENUM_DISC);
    EXPECT_EQ(marker.fOrdinal, 12);
    EXPECT_EQ(marker.fRect.fY, 0);
    EXPECT_EQ(Get<TEditorMarquee>(TEditorItem_NewMarquee(e, nullptr)).fMarquee.fWords[4], 6);
    const auto element = Get<TEditorElement>(TEditorItem_NewElement(e, nullptr, nullptr));
    EXPECT_EQ(element.fCursor, TOVA_STYLE_ENUM_AUTO);
    EXPECT_EQ(element.fBindType, TOVA_EDITOR_BIND_NONE);
    EXPECT_EQ(Get<TEditorBlock>(TEditorItem_NewBlock(e, 0x1C, 0)).fBlockType, 0x1C);
    EXPECT_EQ(Get<TEditorContext>(TEditorItem_NewContext(e, 0, 3, 0)).fFormatCtx.fDirtyFromY, INT_MAX);
    EXPECT_EQ(Get<TEditorLineBreak>(TEditorItem_NewLineBreak(e, 2, TOVA_STYLE_ENUM_NONE)).fClear, TOVA_STYLE_ENUM_NONE);
}

// Bad input is reported through the assertion hook and still gets a defined answer, either a
// fallback descriptor or nil. The hook object must be in place before the first call so that the
// reports are caught.
TEST_F(EditorItemTest, UnknownPseudoElementAndTextVariantAreReported)
{
    TovaExpectAsserts asserts;
    const tova_pix element = TEditorItem_NewGeneratedElement(&fEditor, nullptr, nullptr, 3);
    EXPECT_EQ(TPageEditor_ItemVariantFlag(&fEditor, element), uint32_t(TOVA_EDITOR_ELEMVARIANT_AFTER));
    EXPECT_EQ(asserts.Count(), 1u);
    // 3 has the bits of both variants set, and variant 1 wins. 2 alone gives variant 2, and 0
    // gives the plain descriptor.
    EXPECT_EQ(TPageEditor_TextItemType(TOVA_EDITOR_TYPEID_TEXT, 3)->fVariantFlag, 1u);
    EXPECT_EQ(TPageEditor_TextItemType(TOVA_EDITOR_TYPEID_TEXT, 2)->fVariantFlag, 2u);
    EXPECT_EQ(TPageEditor_TextItemType(TOVA_EDITOR_TYPEID_TEXT, 0)->fVariantFlag, 0u);
    // A type that is no text has no text descriptor, so the answer is null and not a fallback.
    EXPECT_EQ(TPageEditor_TextItemType(TOVA_EDITOR_TYPEID_BLOCK, 0), nullptr);
    // 4 has neither known bit. The plain descriptor is returned, and the assertion about the
    // variant flag is reported.
    EXPECT_EQ(TPageEditor_TextItemType(TOVA_EDITOR_TYPEID_TEXT, 4)->fVariantFlag, 0u);
    EXPECT_TRUE(asserts.Saw("in_var_flag == TOVA_FLAG_NONE"));
    const tova_pix block = TEditorItem_NewBlock(&fEditor, 0x10, 0);
    // A block is not an element, so asking for its box is reported and gives nil.
    EXPECT_EQ(TPageEditor_ElementBoxPix(&fEditor, block), tova_pix_nil);
    EXPECT_TRUE(asserts.Saw("TPageEditor_ElementBoxPix(): Not an element."));
}

// Follows the reference count of one style through its whole life: 1 for the local variable, 3
// once the element holds it as both declared and computed style, and then all three are given
// back.
TEST_F(EditorItemTest, ElementItemsHoldOneReferenceOnEachStyle)
{
    TElementStyleStore* store = &fDepot.fElementStyle;
    TElementStyleRef style = 0;
    TStyleWriter w;
    // A zero reference stands for a style without a parent.
    const TElementStyleRef no_parent = 0;
    ASSERT_TRUE(TStyleWriter_Begin(&w, store, &style, &no_parent, TOVA_STYLE_ORIGIN_AUTHOR));
    TStyleWriter_SetEnum(&w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_BLOCK);
    ASSERT_TRUE(TStyleWriter_End(&w));
    EXPECT_EQ(TElementStyleRef_Count(style, store), 1);
    const tova_pix element = TEditorItem_NewElement(&fEditor, &style, &style);
    // The same style passed twice is counted twice, 1 + 2 = 3. The two fields are released
    // separately later, so each needs a reference of its own.
    EXPECT_EQ(TElementStyleRef_Count(style, store), 3);
    const auto record = Get<TEditorElement>(element);
    EXPECT_EQ(record.fDeclaredStyle, style);
    EXPECT_EQ(record.fComputedStyle, style);
    // The element's two references are released through its own fields, inside the change of the
    // item. That leaves the local one, released last.
    Change<TEditorElement>(element, [&](TEditorElement* r) {
        TElementStyleRef_Release(&r->fDeclaredStyle, store);
        TElementStyleRef_Release(&r->fComputedStyle, store);
    });
    TElementStyleRef_Release(&style, store);
}

TEST_F(EditorItemTest, ElementLabelGoesToItsBoxToo)
{
    const tova_pix element = TEditorItem_NewElement(&fEditor, nullptr, nullptr);
    const tova_pix block = TEditorItem_NewBlock(&fEditor, 0x10, 0);
    // The link from element to box is set by hand here, since neither constructor was told of the
    // other item. Both the label call and the box type query below go through it.
    Change<TEditorElement>(element, [&](TEditorElement* r) { r->fBox = block; });
    TPageEditor_SetElementLabel(&fEditor, element, "BODY");
    EXPECT_STREQ(TPageEditor_ItemLabel(&fEditor, element), "BODY");
    EXPECT_STREQ(TPageEditor_ItemLabel(&fEditor, block), "BODY");
    EXPECT_EQ(TPageEditor_ElementBoxTypeID(&fEditor, element), TOVA_EDITOR_TYPEID_BLOCK);
}

// ---- Box style records ----------------------------------------------------------------------

TEST_F(EditorItemTest, ItemsWithoutRecordsReadTheSharedDefaults)
{
    // An item without a record of its own is given a pointer to the class's shared default for
    // that kind. Each Locate or Lock is paired with its Unlocate or Unlock before the next kind is
    // read.
    const tova_pix block = TEditorItem_NewBlock(&fEditor, 0x10, 0);
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(&fEditor, block);
    // Compares addresses, not contents: the default itself is handed out. Writing through such a
    // pointer would change what all items without a record read.
    EXPECT_EQ(box, reinterpret_cast<const TEditorBlockBoxStyle*>(fClass.fDefaultStyleEx[TOVA_EDITOR_STYLEEX_BLOCKBOX]));
    EXPECT_EQ(box->fHeight, -1);
    EXPECT_EQ(box->fMaxWidth, INT_MAX);
    EXPECT_EQ(box->fClear, TOVA_STYLE_ENUM_NONE);
    EXPECT_EQ(box->fTextAlign, TOVA_STYLE_ENUM_LEFT);
    TPageEditor_UnlocateBlockBoxStyle(&fEditor, block);
    const TEditorBlockExStyle* ex = TPageEditor_LockBlockExStyle(&fEditor, block);
    EXPECT_EQ(ex->fBack.fColor, TOVA_STYLE_COLOR_TRANSPARENT);
    EXPECT_EQ(ex->fBack.fPositionUnit[0], TOVA_STYLE_UNIT_PERCENT);
    EXPECT_EQ(ex->fVisibility, TOVA_STYLE_ENUM_VISIBLE);
    TPageEditor_UnlockBlockExStyle(&fEditor, block);
    const tova_pix inline_item = TEditorItem_NewInline(&fEditor);
    EXPECT_EQ(TPageEditor_LocateInlineStyle(&fEditor, inline_item)->fAtomicWidth, -1);
    TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
    EXPECT_EQ(TPageEditor_LocateInlineBoxStyle(&fEditor, inline_item)->fBackdropColor, 0xFFFFFFu);
    TPageEditor_UnlocateInlineBoxStyle(&fEditor, inline_item);
    const tova_pix cell = TEditorItem_NewTCell(&fEditor, 0);
    EXPECT_EQ(TPageEditor_LocateCellBoxStyle(&fEditor, cell)->fVerticalAlign, TOVA_STYLE_ENUM_MIDDLE);
    TPageEditor_UnlocateCellBoxStyle(&fEditor, cell);
    // Fails if one of the reads above kept its hold on the memory, for instance through a missing
    // Unlocate.
    EXPECT_TRUE(TovaMemoryMutexIsFree());

    TovaExpectAsserts asserts;
    // An item of the wrong type is reported, and the default inline record is returned in place of
    // null.
    EXPECT_EQ(TPageEditor_LocateInlineStyle(&fEditor, block),
              reinterpret_cast<const TEditorInlineStyle*>(fClass.fDefaultStyleEx[TOVA_EDITOR_STYLEEX_INLINE]));
    EXPECT_TRUE(asserts.Saw("inline_item->fType->fID == TOVA_EDITOR_TYPEID_INLINE"));
}

TEST_F(EditorItemTest, EqualRecordsAreSharedAndDefaultsAreNeverStored)
{
    tova_pix a = tova_pix_nil, b = tova_pix_nil;
    TEditorBlockBoxStyle style;
    // Copying from nil fills the local record with the defaults, so one changed field is then the
    // only difference from them.
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &style, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &a, &style));
    EXPECT_EQ(a, tova_pix_nil);  // equal to the default: nothing stored

    style.fPadding[TOVA_EDITOR_SIDE_LEFT] = 4;
    // Left padding 4 makes the record differ from the default, so it is stored. Storing the same
    // contents through a second field finds the first record again: a equals b, with two
    // references and one record.
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &a, &style));
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &b, &style));
    EXPECT_NE(a, tova_pix_nil);
    EXPECT_EQ(b, a);
    EXPECT_EQ(TPageEditorStyleEx_RefCount(&fEditor.fStyleEx, a), 2);
    EXPECT_EQ(TPageEditorStyleEx_StoredCount(&fEditor.fStyleEx), 1);

    // A copy of a stored record changed back to the default leaves its field nil.
    TEditorBlockBoxStyle copy;
    TPageEditor_CopyStyleEx(&fEditor, b, &copy, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    EXPECT_EQ(copy.fPadding[TOVA_EDITOR_SIDE_LEFT], 4);
    copy.fPadding[TOVA_EDITOR_SIDE_LEFT] = 0;
    // Storing the default contents drops the reference that b held and sets b to nil. The count
    // goes from 2 to 1, and the record lives on for a.
    ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &b, &copy));
    EXPECT_EQ(b, tova_pix_nil);
    EXPECT_EQ(TPageEditorStyleEx_RefCount(&fEditor.fStyleEx, a), 1);
    // The last reference goes, and the record leaves the store with it.
    TPageEditorStyleEx_Release(&fEditor.fStyleEx, &a);
    EXPECT_EQ(TPageEditorStyleEx_StoredCount(&fEditor.fStyleEx), 0);
}

TEST_F(EditorItemTest, RecordThatCannotBeStoredLeavesTheDefault)
{
    TEditorCellBoxStyle style;
    TPageEditor_CopyStyleEx(&fEditor, tova_pix_nil, &style, TOVA_EDITOR_STYLEEX_CELLBOX);
    // The default is MIDDLE, so TOP forces a real record. With the default left in place nothing
    // would be stored, and there would be no allocation to fail.
    style.fVerticalAlign = TOVA_STYLE_ENUM_TOP;
    tova_pix field = tova_pix_nil;
    TovaClearDebugText();
    // The first lambda tells the helper whether the store succeeded, and the second checks that a
    // failed try left the field nil. A caller can therefore go on with the default after a
    // failure.
    TovaFailEachAllocation([&] { return TPageEditor_StoreStyleEx(&fEditor, &field, &style) != 0; },
                           [&] { EXPECT_EQ(field, tova_pix_nil); });
    // The text was cleared just before, so a trace found here comes from the failed stores.
    EXPECT_NE(TovaDebugText().find("[Trace] "), std::string::npos);
    // Gives back the record left in the field by the store that went through.
    TPageEditorStyleEx_Release(&fEditor.fStyleEx, &field);
}

// ---- Overhangs ----------------------------------------------------------------------------------

TEST_F(EditorItemTest, OverhangSettersReportOldValuesAndShrinking)
{
    const tova_pix block = TEditorItem_NewBlock(&fEditor, 0x10, 0);
    TPageEditorHangChange change;
    ASSERT_TRUE(TPageEditor_SetBlockOverhangWidth(&fEditor, block, 0, &change));
    EXPECT_EQ(Get<TEditorBlock>(block).fOverhang, tova_pix_nil);  // 0 needs no record
    // An old value of -1 means that the call changed nothing, which keeps it apart from a real old
    // value of 0.
    EXPECT_EQ(change.fOld[TOVA_EDITOR_HANG_RIGHT], -1);
    EXPECT_EQ(change.fShrunk[TOVA_EDITOR_HANG_RIGHT], 0);

    struct Step {
        int32_t value;
        int32_t old;
        int32_t shrunk;
    };
    // The steps build on each other and cannot be reordered. From 0 the width grows to 10, shrinks
    // to 4 with the old 10 reported, grows back to 10 from 4, and the second 10 is no change, so
    // its old value is -1.
    const Step steps[] = {{10, 0, 0}, {4, 10, 1}, {10, 4, 0}, {10, -1, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        ASSERT_TRUE(TPageEditor_SetBlockOverhangWidth(&fEditor, block, s.value, &change));
        EXPECT_EQ(change.fOld[TOVA_EDITOR_HANG_RIGHT], s.old);
        EXPECT_EQ(change.fShrunk[TOVA_EDITOR_HANG_RIGHT], s.shrunk);
    }
    // All the setters worked on one record: it is made when first needed and then reused.
    EXPECT_EQ(fEditor.fItemCounts[TOVA_EDITOR_STATS_BLOCKINFOEX], 1u);

    ASSERT_TRUE(TPageEditor_SetBlockOverhangHeight(&fEditor, block, 5, &change));
    // 5 - 20 would be -15, but a height overhang stops at 0. The width of 10 in the same record is
    // untouched.
    ASSERT_TRUE(TPageEditor_AddBlockOverhangHeight(&fEditor, block, -20));
    TPageEditorBlockInfoEx hangs;
    TPageEditor_ItemOverhangs(&fEditor, block, &hangs);
    EXPECT_EQ(hangs.fOverhangHeight, 0);
    EXPECT_EQ(hangs.fOverhangWidth, 10);

    const tova_pix paragraph = TEditorItem_NewParagraph(&fEditor, 0);
    // Each of the two heights keeps its own maximum. (3, 7) followed by (2, 9) gives 3 and 9,
    // taken from different calls.
    ASSERT_TRUE(TPageEditor_RaiseParagraphLineHangs(&fEditor, paragraph, 3, 7));
    ASSERT_TRUE(TPageEditor_RaiseParagraphLineHangs(&fEditor, paragraph, 2, 9));
    const auto info = Get<TPageEditorParaInfoEx>(Get<TEditorParagraph>(paragraph).fOverhang);
    EXPECT_EQ(info.fMaxLineUnderhangHeight, 3);
    EXPECT_EQ(info.fMaxLineOverhangHeight, 9);
}

// The scan over the children ends as soon as one reaches the old maximum handed in, on the ground
// that nothing can exceed it. The caller must therefore pass the true old value: too small a
// number ends the scan early, as the first half shows.
TEST_F(EditorItemTest, RecomputeStopsAtTheOldMaximumAndSkipsRelativeBlocks)
{
    const tova_pix block = TEditorItem_NewBlock(&fEditor, 0x10, 0);
    Change<TEditorBlock>(block, [](TEditorBlock* b) {
        b->fWidth = 100;
        b->fHeight = 50;
    });
    auto add_child = [&](int32_t x, int32_t width, uint32_t flag) {
        const tova_pix child = TEditorItem_NewBlock(&fEditor, 0x10, 0);
        Change<TEditorBlock>(child, [&](TEditorBlock* b) {
            b->fX = x;
            b->fY = 0;
            b->fWidth = width;
            b->fHeight = 10;
            b->fBlockFlag = flag;
        });
        // A nil sibling appends the child at the end, so the children stand in the order of the
        // calls. The early stop depends on that order.
        TTree_ChainChildBefore(&fEditor.fTree, block, tova_pix_nil, child);
        return child;
    };
    add_child(0, 130, TOVA_EDITOR_BLOCK_RELATIVE);  // reaches 30 out, but it is relative
    add_child(0, 115, 0);                           // 15 out
    const tova_pix last = add_child(0, 125, 0);     // 25 out, after the old maximum was met
    (void)last;

    // Only the first side is marked as shrunk, with 15 as its old value. The relative child is
    // skipped, the second child reaches 115 - 100 = 15 and ends the scan, and the third with its
    // 25 is not looked at.
    TPageEditorHangChange change = {{15, -1, -1, -1}, {1, 0, 0, 0}};
    ASSERT_TRUE(TPageEditor_RecomputeBlockOverhangs(&fEditor, block, &change));
    TPageEditorBlockInfoEx hangs;
    TPageEditor_ItemOverhangs(&fEditor, block, &hangs);
    EXPECT_EQ(hangs.fOverhangWidth, 15);

    // With 30 as the old maximum no counted child reaches it, so all are visited and the largest,
    // 125 - 100 = 25, is the result.
    TPageEditorHangChange all = {{30, -1, -1, -1}, {1, 0, 0, 0}};
    ASSERT_TRUE(TPageEditor_RecomputeBlockOverhangs(&fEditor, block, &all));
    TPageEditor_ItemOverhangs(&fEditor, block, &hangs);
    EXPECT_EQ(hangs.fOverhangWidth, 25);
}

TEST_F(EditorItemTest, StatisticsDumpRoundsEachLineDown)
{
    // These blocks are left counted on purpose, since the dump below must show three of them.
    for (int32_t i = 0; i < 3; ++i) (void)TEditorItem_NewBlock(&fEditor, 0x10, 0);
    int32_t size = 0;
    EXPECT_STREQ(TPageEditor_ItemStatisticsName(TOVA_EDITOR_TYPEID_BLOCK, &size), "BLOCK");
    // 44 follows the last type number and names the overhang record, which is counted but is no
    // item. The size pointer may be null.
    EXPECT_STREQ(TPageEditor_ItemStatisticsName(44, nullptr), "BLOCKINFOEX");
    EXPECT_STREQ(TPageEditor_ItemStatisticsName(45, &size), "????????????????????");
    // The size still held the block's value from the first call, so 0 shows that the unknown
    // number overwrites it.
    EXPECT_EQ(size, 0);
    TovaClearDebugText();
    TPageEditor_DumpItemStatistics(&fEditor);
    const std::string text = TovaDebugText();
    int32_t block_size = 0;
    TPageEditor_ItemStatisticsName(TOVA_EDITOR_TYPEID_BLOCK, &block_size);
    char line[128];
    // Three blocks come to less than one KB, and rounding down prints 0 for the line. The block
    // size is asked for, not written out, so the test holds when the struct changes.
    snprintf(line, sizeof(line), "  BLOCK               , 3 * (%d + 16) = (0 KB)\n", block_size);
    EXPECT_NE(text.find("Editor Items\n"), std::string::npos);
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // This test makes no root, so the one counted here comes from the fixture.
    EXPECT_NE(text.find("  ROOT                , 1 * ("), std::string::npos);
    EXPECT_EQ(text.find("TABLE"), std::string::npos);  // no count, no line
    EXPECT_NE(text.find("  Total 0 KB\n"), std::string::npos);
}

TEST_F(EditorItemTest, ReplacedBindTypes)
{
    // Walks past both ranges, 7 to 10 and 21 to 36, so their outer neighbours 6, 11, 20 and 37 are
    // tested too.
    for (int32_t t = 0; t <= 44; ++t) {
        const bool replaced = (t >= 7 && t <= 10) || (t >= 21 && t <= 36);
        EXPECT_EQ(TPageEditor_IsReplacedBindType(t) != 0, replaced) << t;
    }
}

}  // namespace
