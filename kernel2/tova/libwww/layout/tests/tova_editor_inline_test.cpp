// Inline-level style: line metrics and baselines, inherited decorations,
// vertical alignment, list markers and the sizes of images, form controls
// and embedded objects.
#include "tova/libwww/layout/tova_editor_inline.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"
#include "tova/libwww/layout/tova_editor_form_neighbours.h"
#include "tova/libwww/layout/tova_editor_inline_neighbours.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_layout.h"

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/layout/tests/layout_depot_fonts.h"
#include "tova/libwww/browser/tova_aws_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace tova2;

namespace {

// The default font of the stand-in depot is 16 pixels: ascent 12, descent 4.
constexpr int32_t kAscent = 12;
// Together with the ascent this gives the 16 pixel font height that the expected line heights and
// baselines below are worked out from.
constexpr int32_t kDescent = 4;

// Fixture that wires one editor to a zeroed pane, a 100 by 300 layout, a style store and the test
// fonts. Tests build two linked structures in the same tree: elements, which carry the styles, and
// inlines, which receive the resulting style records. A test styles an element, calls the editor
// and then reads the records back through the inline.
class EditorInlineTest : public Tova2MemoryTest {
protected:
    // The neighbour state lives outside the fixture, so it is reset before anything else. The
    // store, pane, depot and layout are hooked into the editor before the root is created, and the
    // helpers can be used only after that, as they chain new items under fRoot.
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TInlineNeighbours_StandInReset();
        TFormNeighbours_StandInReset();
        ASSERT_TRUE(TElementStyleStore_Initialize(&fStyles, nullptr, nullptr));
        ASSERT_TRUE(TPageEditor_InitItems(&fEditor));
        fEditor.fElementStyles = &fStyles;
        fEditor.fNetDoc = &fNetDoc;
        fPane = std::make_unique<TBrowserPane>();
        // Clears the whole record as raw bytes, so fields a test doesn't set read as zero. The
        // settings must be filled in after this line, or they would be wiped.
        std::memset(static_cast<void*>(fPane.get()), 0, sizeof(TBrowserPane));
        // At a magnification of one, a style length keeps its number in the records: a margin of 6
        // style pixels is expected back as 6.
        fPane->fSettings.fMag = TOVA_MAG_ONE;
        fPane->fSettings.fTextMag = TOVA_MAG_ONE;
        fEditor.fPane = fPane.get();
        fEditor.fPageDepot = fFonts.Start(fPane.get());
        fLayout = std::make_unique<TPageLayout>();
        std::memset(static_cast<void*>(fLayout.get()), 0, sizeof(TPageLayout));
        // The canvas is the base for percentages and for fitting to the screen. 50 percent of the
        // width is 50 and 10 percent of the height is 30, and the expected sizes in the tests
        // depend on both.
        fLayout->fCanvasWidth = 100;
        fLayout->fCanvasHeight = 300;
        fEditor.fPageLayout = fLayout.get();
        fRoot = TPageEditor_CreateRootItem(&fEditor);
    }
    // Takes things down in reverse order of need: style references first, while the tree and the
    // store still exist, then the items, the store and the fonts. The memory test base comes last,
    // after everything the fixture set up has been given back.
    void TearDown() override
    {
        for (tova_pix element : fElements) {
            auto* r = static_cast<TEditorElementItem*>(TTree_LockItem(&fEditor.fTree, element));
            // The computed reference is copied out before the field is set to nil, so the item no
            // longer names a style by the time that style is released, after the unlock.
            tova_pix computed = r->fComputedStyle;
            r->fComputedStyle = tova_pix_nil;
            // Cleared without a release, because the references that Style() made are held in
            // fRefs and released in the next loop. Releasing here too would give back the same
            // reference twice.
            r->fStyle = tova_pix_nil;
            TTree_UnlockItem(&fEditor.fTree, element);
            TElementStyle_Release(&computed, &fStyles);
        }
        for (tova_pix& ref : fRefs)
            TElementStyle_Release(&ref, &fStyles);
        TPageEditor_TidyItems(&fEditor);
        // Has to follow the release loops and the tidying of the items, since a release works on
        // this store.
        TElementStyleStore_Finalize(&fStyles);
        fFonts.Stop();
        Tova2MemoryTest::TearDown();
    }

    // Makes a style from nothing, with no base style, by running the body between begin and end of
    // an edit. The fixture owns the reference, so a test can pass the result on and never release
    // it.
    tova_pix Style(const std::function<void(TElementStyleEdit*)>& body)
    {
        tova_pix ref = 0;
        TElementStyleEdit edit{};
        EXPECT_TRUE(TElementStyle_BeginEdit(&edit, &fStyles, &ref, tova_pix_nil));
        body(&edit);
        EXPECT_TRUE(TElementStyle_EndEdit(&edit));
        fRefs.push_back(ref);
        return ref;
    }
    // The ANON enum marks the value as a number rather than a keyword. Keyword values go through
    // TElementStyle_SetEnum instead.
    static void Px(TElementStyleEdit* e, int32_t name, int32_t value)
    {
        TElementStyle_SetInteger(e, name, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, value);
    }
    static void Percent(TElementStyleEdit* e, int32_t name, int32_t value)
    {
        TElementStyle_SetInteger(e, name, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, value);
    }
    // Takes the wanted lines joined with OR in one call, for example underline and blink together.
    static void Decor(TElementStyleEdit* e, uint32_t bits)
    {
        TElementStyle_SetBits(e, TOVA_STYLE_NAME_TEXT_DECORATION, 0, TOVA_STYLE_ENUM_ANON, bits);
    }
    static void Color(TElementStyleEdit* e, uint32_t color)
    {
        TElementStyle_SetColor(e, TOVA_STYLE_NAME_COLOR, 0, TOVA_STYLE_ENUM_ANON, color);
    }

    // An ELEMENT under `parent` (the root for nil) with its computed style.
    tova_pix Element(tova_pix own, tova_pix parent = tova_pix_nil, int32_t bind = 0)
    {
        // The element is created loose, then chained after the last child so that siblings stay in
        // creation order. Parent and bind type are both in place before the style is prepared,
        // because the computed style is made for the element where it stands.
        const tova_pix element = TPageEditor_CreateElementItem(&fEditor, own, tova_pix_nil);
        const tova_pix under = parent != tova_pix_nil ? parent : fRoot;
        TTree_ChainChildAfter(&fEditor.fTree, under, TTree_LastChild(&fEditor.fTree, under), element);
        Edit<TEditorElementItem>(element, [&](TEditorElementItem* r) { r->fBindType = bind; });
        // Recorded before the style is prepared, so TearDown handles the element even when that
        // step fails; EXPECT_TRUE reports the failure and carries on.
        fElements.push_back(element);
        EXPECT_TRUE(TPageEditor_PrepareElementStyle(&fEditor, element));
        return element;
    }
    // An INLINE of the element (its box when `bound`) under a parent inline.
    tova_pix Inline(tova_pix element, tova_pix parent_inline, bool bound = true)
    {
        const tova_pix pix = TPageEditor_CreateInlineItem(&fEditor);
        const tova_pix under = parent_inline != tova_pix_nil ? parent_inline : fRoot;
        TTree_ChainChildAfter(&fEditor.fTree, under, TTree_LastChild(&fEditor.fTree, under), pix);
        // Link from the inline to its element. The inline tree is chained separately from the
        // element tree, so this field is what ties the two together.
        Edit<TEditorInlineItem>(pix, [&](TEditorInlineItem* r) { r->fElement = element; });
        // The way back from element to inline. Calls such as TPageEditor_ApplyInlineStyle are
        // given only the element, so inlines meant for them are bound. Calls that are handed the
        // inline can work with an unbound one.
        if (bound)
            Edit<TEditorElementItem>(element, [&](TEditorElementItem* r) { r->fBox = pix; });
        return pix;
    }
    // A paragraph in a block of its own (bit 0x2) holding the inline's item.
    void InParagraph(tova_pix inline_pix, tova_pix item)
    {
        // Builds root, block, paragraph, item as a chain of its own, so the item's grandparent is
        // the block. The edges test relies on that depth when it climbs two parents to set the
        // content width. The inline itself stays where it was and is joined to the item only by
        // fParaItem.
        const tova_pix block = TPageEditor_CreateBlockItem(&fEditor, 0);
        TTree_ChainChildAfter(&fEditor.fTree, fRoot, TTree_LastChild(&fEditor.fTree, fRoot), block);
        Edit<TEditorBlockItem>(block, [](TEditorBlockItem* r) { r->fBlockFlag |= 0x2; });
        const tova_pix para = TPageEditor_CreateParagraphItem(&fEditor, tova_pix_nil);
        TTree_ChainChildAfter(&fEditor.fTree, block, tova_pix_nil, para);
        TTree_ChainChildAfter(&fEditor.fTree, para, tova_pix_nil, item);
        Edit<TEditorInlineItem>(inline_pix, [&](TEditorInlineItem* r) { r->fParaItem = item; });
    }

    // Returns a copy of the bytes, so nothing stays locked and later changes to the item don't
    // show in it. Record must be trivially copyable and must match the kind of item, as nothing
    // here checks the type.
    template <typename Record>
    Record Read(tova_pix pix)
    {
        Record record;
        std::memcpy(&record, TTree_LockItem(&fEditor.fTree, pix), sizeof(Record));
        TTree_UnlockItem(&fEditor.fTree, pix);
        return record;
    }
    // Runs the callback between lock and unlock, and the pointer is good only inside it. Record
    // can't be deduced from a lambda passed as a std::function, so callers spell it out, as in
    // Edit<TEditorBlockItem>.
    template <typename Record>
    void Edit(tova_pix pix, const std::function<void(Record*)>& edit)
    {
        edit(static_cast<Record*>(TTree_LockItem(&fEditor.fTree, pix)));
        TTree_UnlockItem(&fEditor.fTree, pix);
    }
    // Looks up fStyle afresh on each call. A test that runs a further layout step must call this
    // again, since a copy taken earlier keeps the old numbers.
    TEditorInlineStyle StyleOf(tova_pix inline_pix)
    {
        TEditorInlineStyle s;
        TPageEditor_CopyStyleEx(&fEditor, Read<TEditorInlineItem>(inline_pix).fStyle, &s, TOVA_EDITOR_STYLEEX_INLINE);
        return s;
    }
    // The box record is separate from the inline style and has its own key in the item. It holds
    // the overline and line-through colours and the background, while the underline colour is in
    // the item's fDisplayStyle[1].
    TEditorInlineBoxStyle BoxOf(tova_pix inline_pix)
    {
        TEditorInlineBoxStyle s;
        TPageEditor_CopyStyleEx(&fEditor, Read<TEditorInlineItem>(inline_pix).fBoxStyle, &s,
                                TOVA_EDITOR_STYLEEX_INLINEBOX);
        return s;
    }
    // A block's own inline for the element, under the root.
    tova_pix BlockInline(tova_pix element)
    {
        // Left unbound, so the element's fBox isn't set; the inline is passed to the editor
        // directly instead.
        const tova_pix pix = Inline(element, tova_pix_nil, false);
        EXPECT_TRUE(TPageEditor_ApplyBlockInlineStyle(&fEditor, element, pix));
        return pix;
    }

    TElementStyleStore fStyles{};
    TPageEditor fEditor{};
    TNetDoc fNetDoc{};
    layout_depot_fonts::DepotFonts fFonts;
    std::unique_ptr<TBrowserPane> fPane;
    std::unique_ptr<TPageLayout> fLayout;
    tova_pix fRoot = tova_pix_nil;
    // References made by Style(), each released once in TearDown.
    std::vector<tova_pix> fRefs;
    // Elements whose computed styles TearDown must release before the tree is tidied.
    std::vector<tova_pix> fElements;
};

// The baseline is stored as a negative number: minus the ascent, minus half of what the line
// height leaves over the 16 pixel font. A line shorter than the font gives a negative half, so 13
// comes to -12 + 1 = -11.
TEST_F(EditorInlineTest, ABlockInlineCentresItsFontInTheLineHeight)
{
    struct Case {
        int32_t line_height;  // pixels, 0 none, -150 the number 1.5
        int32_t want_line, want_baseline;
    } cases[] = {
        {20, 20, -14},  // - 12 - (20 - 16) / 2
        {13, 13, -11},  // - 12 - (13 - 16) / 2, the half truncated toward zero
        {-150, 24, -16},
    };
    for (const Case& c : cases) {
        // A negative case value is a plain number in hundredths, converted to 256ths for the float
        // setter: -150 becomes 150 * 256 / 100 = 384, which is 1.5. Times the 16 pixel font that
        // is a line of 24, with the baseline at -12 - 4 = -16.
        const tova_pix own = Style([&](TElementStyleEdit* e) {
            if (c.line_height > 0)
                Px(e, TOVA_STYLE_NAME_LINE_HEIGHT, c.line_height);
            else
                TElementStyle_SetFloat(e, TOVA_STYLE_NAME_LINE_HEIGHT, TOVA_STYLE_UNIT_NONE, TOVA_STYLE_ENUM_ANON,
                                       -c.line_height * 256 / 100);
        });
        const TEditorInlineStyle s = StyleOf(BlockInline(Element(own)));
        EXPECT_EQ(s.fLineHeight, c.want_line) << c.line_height;
        EXPECT_EQ(s.fBaseline, c.want_baseline) << c.line_height;
        // The line height moves the baseline but leaves the font's own ascent and descent as they
        // are.
        EXPECT_EQ(s.fAscent, kAscent);
        EXPECT_EQ(s.fDescent, kDescent);
        // The style sets neither direction nor bidi, so these are the defaults.
        EXPECT_EQ(s.fDirection, TOVA_STYLE_ENUM_LTR);
        EXPECT_EQ(s.fUnicodeBidi, TOVA_STYLE_ENUM_NORMAL);
    }
}

// Reads three slots of fDisplayStyle: [0] is the element's own text colour, [1] the colour of the
// underline, [2] the decoration bits gathered from the element and its ancestors.
TEST_F(EditorInlineTest, ABlockInlineTakesDecorationsFromItsAncestors)
{
    const uint32_t red = 0xFF0000, blue = 0x0000FF;
    const tova_pix top = Element(Style([&](TElementStyleEdit* e) {
        Decor(e, TOVA_STYLE_TEXTDECOR_UNDERLINE | TOVA_STYLE_TEXTDECOR_BLINK);
        Color(e, red);
    }));
    // A float table between stops the blink from above, not the underline.
    const tova_pix table = Element(Style([](TElementStyleEdit*) {}), top, TOVA_EDITOR_BIND_FLOATTABLE);
    // Sets a colour but no decoration, so any line it shows must have come from above. Its blue
    // also differs from the red of the underlining ancestor, which tells slots 0 and 1 apart.
    const tova_pix inner = Element(Style([&](TElementStyleEdit* e) { Color(e, blue); }), table);
    const tova_pix in_table = BlockInline(inner);
    const TEditorInlineItem a = Read<TEditorInlineItem>(in_table);
    // Compares the whole set of bits, so this also shows that the blink was dropped at the table.
    EXPECT_EQ(a.fDisplayStyle[2], TOVA_STYLE_TEXTDECOR_UNDERLINE);
    // The mask keeps the three colour bytes; the top byte isn't part of the check.
    EXPECT_EQ(uint32_t(a.fDisplayStyle[1]) & 0xFFFFFF, red);
    EXPECT_EQ(uint32_t(a.fDisplayStyle[0]) & 0xFFFFFF, blue);

    // Without the table the blink comes down too; the nearest underlining
    // ancestor gives the colour.
    const tova_pix middle = Element(Style([&](TElementStyleEdit* e) {
        Decor(e, TOVA_STYLE_TEXTDECOR_UNDERLINE);
        Color(e, blue);
    }), top);
    // Has only an overline of its own. The underline comes from the middle element and the blink
    // from the top one, two levels up.
    const tova_pix leaf = Element(Style([&](TElementStyleEdit* e) { Decor(e, TOVA_STYLE_TEXTDECOR_OVERLINE); }), middle);
    const tova_pix plain = BlockInline(leaf);
    const TEditorInlineItem b = Read<TEditorInlineItem>(plain);
    EXPECT_EQ(b.fDisplayStyle[2], TOVA_STYLE_TEXTDECOR_UNDERLINE | TOVA_STYLE_TEXTDECOR_BLINK |
                                      TOVA_STYLE_TEXTDECOR_OVERLINE);
    // Both ancestors underline, red at the top and blue in the middle, and the nearer one wins.
    EXPECT_EQ(uint32_t(b.fDisplayStyle[1]) & 0xFFFFFF, blue);
    // Only its own overline gets a colour in the box record; no background.
    const TEditorInlineBoxStyle box = BoxOf(plain);
    EXPECT_NE(box.fOverlineColor, TOVA_STYLE_NO_COLOR);
    // Nothing on the way up sets a line-through, so the colour stays at the no-colour mark rather
    // than falling back to the text colour.
    EXPECT_EQ(box.fLineThroughColor, TOVA_STYLE_NO_COLOR);
    EXPECT_EQ(box.fBack.fBackgroundColor, TOVA_STYLE_NO_COLOR);
}

// The span's decorations come from two places in the parent inline: the item's fDisplayStyle for
// bits and underline colour, and the box record for the line-through colour.
TEST_F(EditorInlineTest, AnInlineElementAlignsAndInheritsFromItsParentInline)
{
    const uint32_t green = 0x00FF00;
    const tova_pix block = Element(Style([&](TElementStyleEdit* e) {
        Decor(e, TOVA_STYLE_TEXTDECOR_UNDERLINE | TOVA_STYLE_TEXTDECOR_LINETHROUGH);
        Color(e, green);
    }));
    // Styled before the spans, because their expected values are compared with what this inline
    // holds.
    const tova_pix parent_inline = BlockInline(block);
    // The block's line-through colour lives in its own box record.
    const TEditorInlineBoxStyle parent_box = BoxOf(parent_inline);
    // A percentage alignment is taken of the element's own line height, so 50 percent of 30 is 15.
    // A pixel length is kept as it is, and a keyword is stored in the enum field with a value of
    // 0.
    struct Case {
        int32_t align, unit, value;
        int32_t want_enum, want_value;
    } cases[] = {
        {TOVA_STYLE_ENUM_ANON, TOVA_STYLE_UNIT_PERCENT, 50, TOVA_STYLE_ENUM_ANON, 15},  // of 30
        {TOVA_STYLE_ENUM_ANON, TOVA_STYLE_UNIT_PX, 7, TOVA_STYLE_ENUM_ANON, 7},
        {TOVA_STYLE_ENUM_MIDDLE, 0, 0, TOVA_STYLE_ENUM_MIDDLE, 0},
    };
    for (const Case& c : cases) {
        const tova_pix span = Element(Style([&](TElementStyleEdit* e) {
            Px(e, TOVA_STYLE_NAME_LINE_HEIGHT, 30);
            // ANON selects a numeric alignment with its unit; anything else is a keyword and takes
            // the enum setter.
            if (c.align == TOVA_STYLE_ENUM_ANON)
                TElementStyle_SetInteger(e, TOVA_STYLE_NAME_VERTICAL_ALIGN, c.unit, TOVA_STYLE_ENUM_ANON, c.value);
            else
                TElementStyle_SetEnum(e, TOVA_STYLE_NAME_VERTICAL_ALIGN, 0, c.align);
            // In CSS a border with no style has no width, so the solid style on the next line goes
            // with the 3 pixels checked below.
            Px(e, TOVA_STYLE_NAME_BORDER_TOP_WIDTH, 3);
            TElementStyle_SetEnum(e, TOVA_STYLE_NAME_BORDER_TOP_STYLE, 0, TOVA_STYLE_ENUM_SOLID);
            Decor(e, TOVA_STYLE_TEXTDECOR_OVERLINE);
        }), block);
        // Must be bound, as the call that follows is given only the span.
        const tova_pix pix = Inline(span, parent_inline);
        ASSERT_TRUE(TPageEditor_ApplyInlineStyle(&fEditor, span));
        const TEditorInlineStyle s = StyleOf(pix);
        EXPECT_EQ(s.fLineHeight, 30);
        EXPECT_EQ(s.fVerticalAlignEnum, c.want_enum);
        EXPECT_EQ(s.fVerticalAlign, c.want_value);
        EXPECT_EQ(s.fBorderWidth[TOVA_STYLE_TOP], 3);
        const TEditorInlineItem item = Read<TEditorInlineItem>(pix);
        // Its own overline; the parent's underline colour and bits.
        EXPECT_EQ(item.fDisplayStyle[1], Read<TEditorInlineItem>(parent_inline).fDisplayStyle[1]);
        const TEditorInlineBoxStyle box = BoxOf(pix);
        // The span sets no line-through itself, so the colour is carried over from the parent's
        // box record.
        EXPECT_EQ(box.fLineThroughColor, parent_box.fLineThroughColor);
        // The overline is the span's own, so it is drawn in the span's text colour, which is slot
        // 0.
        EXPECT_EQ(box.fOverlineColor, uint32_t(item.fDisplayStyle[0]));
        // The union of the span's overline and the two lines set on the block.
        EXPECT_EQ(item.fDisplayStyle[2], TOVA_STYLE_TEXTDECOR_OVERLINE | TOVA_STYLE_TEXTDECOR_UNDERLINE |
                                             TOVA_STYLE_TEXTDECOR_LINETHROUGH);
    }
}

// Edges are set in two steps. The first stores pixel lengths and leaves percentages at 0; the
// second, at wrap, works the percentages out from the block's content width.
TEST_F(EditorInlineTest, InlineEdgesTakePercentagesOfTheBlockAtWrapOnly)
{
    const tova_pix block_el = Element(Style([](TElementStyleEdit*) {}));
    const tova_pix parent_inline = BlockInline(block_el);
    const tova_pix span = Element(Style([](TElementStyleEdit* e) {
        Px(e, TOVA_STYLE_NAME_MARGIN_LEFT, 6);
        Percent(e, TOVA_STYLE_NAME_PADDING_RIGHT, 10);
    }), block_el);
    const tova_pix pix = Inline(span, parent_inline);
    const tova_pix text = TPageEditor_CreateTextItem(&fEditor, pix, 0, 0);
    InParagraph(pix, text);
    // Up from the text to its paragraph and from there to the block, as InParagraph built them.
    const tova_pix block = TTree_Parent(&fEditor.fTree, TTree_Parent(&fEditor.fTree, text));
    // The width is set before the first step on purpose: the padding of 0 below then shows that
    // the step leaves percentages alone, not that there was no width to use.
    Edit<TEditorBlockItem>(block, [](TEditorBlockItem* r) { r->fContentWidth = 200; });
    ASSERT_TRUE(TPageEditor_SetInlineEdges(&fEditor, span));
    EXPECT_EQ(StyleOf(pix).fMargin[TOVA_STYLE_LEFT], 6);
    EXPECT_EQ(StyleOf(pix).fPadding[TOVA_STYLE_RIGHT], 0);
    ASSERT_TRUE(TPageEditor_ResolveInlineEdges(&fEditor, span));
    EXPECT_EQ(StyleOf(pix).fMargin[TOVA_STYLE_LEFT], 6);
    // 10 percent of the block's 200.
    EXPECT_EQ(StyleOf(pix).fPadding[TOVA_STYLE_RIGHT], 20);
}

// With one length given, the other follows the natural 100 by 50: a width of 50 gives 50 * 50 /
// 100 = 25, and a height of 10 gives 10 * 100 / 50 = 20. With both given the natural size is
// ignored, and with neither it is used whole.
TEST_F(EditorInlineTest, AnImageFollowsItsNaturalAspect)
{
    struct Case {
        int32_t width, height;  // style pixels, -1 none
        bool deferred, option;
        int32_t natural_w, natural_h;  // -1 unknown
        int32_t want_w, want_h;
    } cases[] = {
        {50, -1, false, false, 100, 50, 50, 25},
        {-1, 10, false, false, 100, 50, 20, 10},
        {-1, -1, false, false, 100, 50, 100, 50},
        {30, 40, false, false, 100, 50, 30, 40},
        // Images loaded on demand ignore the style until the pane allows it.
        {30, 40, true, false, -1, -1, -1, -1},
        {30, 40, true, true, -1, -1, 30, 40},
    };
    // A new number for each case, so one case can't pick up anything kept for the image of the
    // case before.
    uint32_t image = 1;
    for (const Case& c : cases) {
        TInlineNeighbours_StandIn()->fImages[0] = {image, c.natural_w, c.natural_h, c.deferred, 0};
        TInlineNeighbours_StandIn()->fOptionFlags = c.option ? TOVA_PANE_OPTION_DEFERRED_SIZE : 0;
        const tova_pix block = Element(Style([](TElementStyleEdit*) {}));
        const tova_pix parent_inline = BlockInline(block);
        const tova_pix img = Element(Style([&](TElementStyleEdit* e) {
            if (c.width >= 0)
                Px(e, TOVA_STYLE_NAME_WIDTH, c.width);
            if (c.height >= 0)
                Px(e, TOVA_STYLE_NAME_HEIGHT, c.height);
            // A top margin that shows up in the ascent, which is checked as height plus 2.
            Px(e, TOVA_STYLE_NAME_MARGIN_TOP, 2);
        }), block, TOVA_EDITOR_BIND_IMAGE);
        const tova_pix pix = Inline(img, parent_inline);
        const tova_pix item = TPageEditor_CreateImageItem(&fEditor, pix, image);
        InParagraph(pix, item);
        ASSERT_TRUE(TPageEditor_ApplyInlineImageStyle(&fEditor, img, pix));
        // Read before any size is resolved, so these flags are the work of the styling step alone.
        const int32_t flags = Read<TEditorImageItem>(item).fWord;
        EXPECT_EQ((flags & TOVA_EDITOR_IMAGE_NATURAL_KNOWN) != 0, c.natural_w >= 0);
        // The flag needs both lengths, and for an image loaded on demand also the pane's option.
        // With 30 by 40 but no option it stays clear.
        EXPECT_EQ((flags & TOVA_EDITOR_IMAGE_SIZE_GIVEN) != 0, c.width >= 0 && c.height >= 0 && (!c.deferred || c.option));
        ASSERT_TRUE(TPageEditor_ResolveImageSize(&fEditor, img));
        TEditorInlineStyle s = StyleOf(pix);
        EXPECT_EQ(s.fWidth, c.want_w) << c.width << "x" << c.height;
        EXPECT_EQ(s.fHeight, c.want_h) << c.width << "x" << c.height;
        // Holds for an unknown size too: the height is then -1, and the ascent comes to 1.
        EXPECT_EQ(s.fAscent, c.want_h + 2);
        // At format time an image of no known size is 0 by 0 until it arrives.
        ASSERT_TRUE(TPageEditor_FormatImageSize(&fEditor, img));
        // Has to be read again, since the copy in s is from before the format step.
        s = StyleOf(pix);
        // Sizes already known pass through unchanged; only the -1 of an unknown length turns into
        // 0.
        EXPECT_EQ(s.fWidth, std::max(c.want_w, 0));
        EXPECT_EQ(s.fHeight, std::max(c.want_h, 0));
        ++image;
    }
}

// The older handsets size an inline image by what is known at this layout:
// the aspect is kept only by an arrived picture (a placeholder's box is no
// ratio), a percentage is the natural length, and nothing is remembered of
// an earlier layout.
TEST_F(EditorInlineTest, OlderHandsetsSizeAnImageByWhatIsKnownNow)
{
    // Each row is laid out twice, with the rule bit clear (master) and set (older). For half of
    // the height, older keeps the natural 80 by 40, while master takes 50 percent of 300 = 150 and
    // a width of 150 * 80 / 40 = 300. When 200 by 100 is fitted before the picture arrives, older
    // cuts only the width to 100, and master halves both.
    struct Case {
        const char* name;
        int32_t width, height;         // style, -1 none
        bool percent;                  // the given lengths are percentages
        int32_t natural_w, natural_h;  // -1 not arrived
        int32_t want_w, want_h;        // older handsets
        int32_t master_w, master_h;
        bool fit = false;              // the pane fits pages to the screen (100 wide)
    } cases[] = {
        {"width before the picture", 50, -1, false, -1, -1, 50, 20, 50, 20},
        {"width after the picture", 50, -1, false, 100, 40, 50, 20, 50, 20},
        {"height with a natural height of 0", -1, 10, false, 100, 0, 100, 10, 100, 10},
        {"half of the line", 50, -1, true, 80, 40, 80, 40, 80, 40},
        {"half of the height", -1, 50, true, 80, 40, 80, 40, 300, 150},  // the newer: of the 300-high view
        {"both given", 30, 70, false, 100, 50, 30, 70, 30, 70},
        {"neither given", -1, -1, false, -1, -1, 32, 20, 32, 20},
        // Fitted to the screen, the master keeps the ratio the style gave.
        {"both given, fitted before the picture", 200, 100, false, -1, -1, 100, 100, 100, 50, true},
        {"both given, fitted after the picture", 200, 100, false, 40, 40, 100, 50, 100, 50, true},
    };
    uint32_t image = 1;
    // The whole table runs under one rule setting before the other, and image numbers go on
    // counting, so the two passes share no image.
    for (const bool older : {false, true}) {
        fEditor.fRules = older ? TOVA_EDITOR_RULE_IMAGE_SIZE_NOW : 0u;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (older ? " older" : " master"));
            if (c.fit)
                fPane->fSettings.fFlagA |= TOVA_SETTINGS_FIT;
            else
                fPane->fSettings.fFlagA &= ~uint32_t(TOVA_SETTINGS_FIT);
            // The last two values are the placeholder's box. It fills in a length that the style
            // leaves open while no picture has arrived: a width of 50 is then 20 high, and with
            // neither length given the result is 32 by 20.
            TInlineNeighbours_StandIn()->fImages[0] = {image, c.natural_w, c.natural_h, false, 0, 32, 20};
            const tova_pix block = Element(Style([](TElementStyleEdit*) {}));
            const tova_pix parent_inline = BlockInline(block);
            const tova_pix img = Element(Style([&](TElementStyleEdit* e) {
                // Handles width and height alike. A length of -1 is left out of the style
                // altogether, and the percent flag applies to whichever lengths are present.
                for (const auto& [name, value] : {std::pair{TOVA_STYLE_NAME_WIDTH, c.width},
                                                  std::pair{TOVA_STYLE_NAME_HEIGHT, c.height}}) {
                    if (value >= 0 && c.percent)
                        Percent(e, name, value);
                    else if (value >= 0)
                        Px(e, name, value);
                }
            }), block, TOVA_EDITOR_BIND_IMAGE);
            const tova_pix pix = Inline(img, parent_inline);
            const tova_pix item = TPageEditor_CreateImageItem(&fEditor, pix, image);
            InParagraph(pix, item);
            ASSERT_TRUE(TPageEditor_ApplyInlineImageStyle(&fEditor, img, pix));
            // The format step runs straight after styling, with no resolve step between, so the
            // sizes below come from it alone.
            ASSERT_TRUE(TPageEditor_FormatImageSize(&fEditor, img));
            const TEditorInlineStyle s = StyleOf(pix);
            EXPECT_EQ(s.fWidth, older ? c.want_w : c.master_w);
            EXPECT_EQ(s.fHeight, older ? c.want_h : c.master_h);
            ++image;
        }
    }
    fPane->fSettings.fFlagA &= ~uint32_t(TOVA_SETTINGS_FIT);
    fEditor.fRules = 0;
}

TEST_F(EditorInlineTest, APercentImageWidthIsTakenOfTheLayoutAtFormatTime)
{
    // The number 7 has to match the one given to the image item below, as it is how the item finds
    // its natural size.
    TInlineNeighbours_StandIn()->fImages[0] = {7, 80, 40, false, 0};
    const tova_pix block = Element(Style([](TElementStyleEdit*) {}));
    const tova_pix parent_inline = BlockInline(block);
    const tova_pix img = Element(Style([](TElementStyleEdit* e) { Percent(e, TOVA_STYLE_NAME_WIDTH, 50); }),
                                block, TOVA_EDITOR_BIND_IMAGE);
    const tova_pix pix = Inline(img, parent_inline);
    const tova_pix item = TPageEditor_CreateImageItem(&fEditor, pix, 7);
    InParagraph(pix, item);
    ASSERT_TRUE(TPageEditor_ApplyInlineImageStyle(&fEditor, img, pix));
    // Without a containing block a percentage is the natural width.
    ASSERT_TRUE(TPageEditor_ResolveImageSize(&fEditor, img));
    // Half of the 100 wide layout would be 50, so 80 shows that the layout was not used as a base
    // here.
    EXPECT_EQ(StyleOf(pix).fWidth, 80);
    EXPECT_EQ(StyleOf(pix).fHeight, 40);
}

using TSizeProc = void (*)(void*, int32_t*, int32_t*, int32_t*);
// Its answers differ from the font's 12 and 4 and from the image's 30 by 40, so the results show
// which source measured the marker.
void SymbolSize(void*, int32_t* w, int32_t* a, int32_t* d)
{
    *w = 7;
    *a = 20;
    *d = 6;
}

// Three sources can give the size: the display procedure for symbols, the font for numbers, and
// the image when its size is known. An image of known size wins over the list type. One whose size
// isn't known leaves the symbol's size in place, and the call returns false.
TEST_F(EditorInlineTest, AListMarkerIsMeasuredByItsKind)
{
    TAWSDisplayProcs procs{};
    // The slots are untyped, so the function goes in through a cast. Its signature has to be the
    // one the caller casts back to.
    procs.fSlots[kDisplay_ListMarkerSize] = reinterpret_cast<void*>(&SymbolSize);
    fEditor.fDisplayProcs = &procs;
    TInlineNeighbours_StandIn()->fImages[0] = {5, 30, 40, false, 99};
    TInlineNeighbours_StandIn()->fImages[1] = {6, -1, -1, false, 98};
    struct Case {
        int32_t type;
        uint32_t image;
        int32_t want_w, want_a, want_d;
        tova_bool want_result, want_known;
    } cases[] = {
        {TOVA_STYLE_ENUM_DISC, 0, 7, 20, 6, tova_true, tova_false},
        {TOVA_STYLE_ENUM_DECIMAL, 0, 16, kAscent, kDescent, tova_true, tova_false},  // "3." at 8 a byte
        {TOVA_STYLE_ENUM_DECIMAL, 5, 30, 40, 0, tova_true, tova_true},
        {TOVA_STYLE_ENUM_SQUARE, 6, 7, 20, 6, tova_false, tova_false},  // the image's size is not known yet
    };
    uint32_t family = 0;
    TElementFontStyle request;
    TElementStyle_DefaultFontStyle(&fStyles, &family, &request);
    // Only the decimal marker without an image is measured with this font: "3." is two bytes at 8
    // pixels, 16 wide.
    const uint32_t font = TPageDepot_GetFont(fEditor.fPageDepot, TFixedString{family}, &request, 0);
    for (const Case& c : cases) {
        // The 3 is the item's number. The three sizes and the known flag start at zero, so what is
        // checked below was written by the call.
        TEditorListMarker m{c.type, 3, font, c.image, 0, 0, 0, tova_false};
        EXPECT_EQ(TPageEditor_MeasureListMarker(&fEditor, &m), c.want_result);
        EXPECT_EQ(m.fWidth, c.want_w);
        EXPECT_EQ(m.fAscent, c.want_a);
        EXPECT_EQ(m.fDescent, c.want_d);
        EXPECT_EQ(m.fImageSizeKnown, c.want_known);
    }
    // The table is a local variable, so the editor must let go of it before the test returns and
    // TearDown runs.
    fEditor.fDisplayProcs = nullptr;
}

// The marker starts out with no size of its own and takes the image's 30 by 40. The inline around
// it then grows from the font's ascent of 12 to the image's 40.
TEST_F(EditorInlineTest, AMarkerInlineGrowsToItsImage)
{
    TInlineNeighbours_StandIn()->fImages[0] = {5, 30, 40, false, 5};
    const tova_pix li = Element(Style([](TElementStyleEdit* e) {
        TElementStyle_SetEnum(e, TOVA_STYLE_NAME_LIST_STYLE_TYPE, 0, TOVA_STYLE_ENUM_DECIMAL);
        TElementStyle_SetURL(e, TOVA_STYLE_NAME_LIST_STYLE_IMAGE, 0, TOVA_STYLE_ENUM_ANON, 5);
    }));
    const tova_pix parent_inline = BlockInline(li);
    // A second inline for the same list item, below its block inline. It is unbound because the
    // marker call is handed the inline itself.
    const tova_pix marker_inline = Inline(li, parent_inline, false);
    const tova_pix marker = TPageEditor_CreateImageMarkerItem(&fEditor, marker_inline, TOVA_STYLE_ENUM_DISC, 0, 2, 5);
    // Joined by hand rather than through InParagraph, so this marker stands in no paragraph or
    // block.
    Edit<TEditorInlineItem>(marker_inline, [&](TEditorInlineItem* r) { r->fParaItem = marker; });
    ASSERT_TRUE(TPageEditor_ApplyMarkerStyle(&fEditor, li, marker_inline));
    const TEditorImageMarkerItem m = Read<TEditorImageMarkerItem>(marker);
    EXPECT_EQ(m.fRect[2], 30);
    EXPECT_EQ(m.fRect[3], 40);
    EXPECT_EQ(m.fWord, 1);
    EXPECT_EQ(m.fPageImage, 5u) << "the image of the same URL stays";
    // No new image was requested, which agrees with the old one being kept.
    EXPECT_EQ(TInlineNeighbours_StandIn()->fNewImages, 0);
    const TEditorInlineStyle s = StyleOf(marker_inline);
    EXPECT_EQ(s.fAscent, 40);
    EXPECT_EQ(s.fDescent, kDescent);
    // The image's 40 above the baseline plus the font's descent of 4.
    EXPECT_EQ(s.fLineHeight, 44);
    EXPECT_EQ(s.fVerticalAlign, 40);
}

// The size is settled in three steps: styling leaves the width unknown, measuring takes the
// style's width or else the control's own, and layout offers that to the window and stores what
// the window accepts.
TEST_F(EditorInlineTest, AFormControlKeepsTheSizeItsWindowReports)
{
    struct Case {
        int32_t style_width;  // -1 none
        tova_bool refuses;
        int32_t want_measured_w, want_w, want_h;
    } cases[] = {
        {-1, tova_false, 60, 60, 20},
        {80, tova_false, 80, 80, 20},
        {80, tova_true, 80, 50, 18},  // the window keeps its own size
    };
    for (const Case& c : cases) {
        // Reset per case, because layout writes the final size into the input and the next case
        // would start from it.
        TFormNeighbours_StandInReset();
        *TFormNeighbours_StandInInput(1) = {60, 20, 50, 18, c.refuses, 0};
        const tova_pix block = Element(Style([](TElementStyleEdit*) {}));
        const tova_pix parent_inline = BlockInline(block);
        const tova_pix input = Element(Style([&](TElementStyleEdit* e) {
            if (c.style_width >= 0)
                Px(e, TOVA_STYLE_NAME_WIDTH, c.style_width);
            Px(e, TOVA_STYLE_NAME_PADDING_TOP, 1);
            Px(e, TOVA_STYLE_NAME_PADDING_BOTTOM, 1);
        }), block, 25);
        const tova_pix pix = Inline(input, parent_inline);
        const tova_pix item = TPageEditor_CreateInputItem(&fEditor, pix, 1);
        InParagraph(pix, item);
        ASSERT_TRUE(TPageEditor_ApplyInputStyle(&fEditor, input));
        // Unknown at this point even when the style gives 80; the width is filled in by the
        // measuring step.
        EXPECT_EQ(StyleOf(pix).fWidth, -1);
        ASSERT_TRUE(TPageEditor_MeasureInput(&fEditor, input));
        EXPECT_EQ(StyleOf(pix).fWidth, c.want_measured_w);
        // The measured height of 20 plus one pixel of padding above and one below.
        EXPECT_EQ(StyleOf(pix).fAscent, 22);
        ASSERT_TRUE(TPageEditor_LayoutInput(&fEditor, input));
        // Read after layout, when the window has answered. In the refusing case the measured 80 by
        // 20 has become 50 by 18.
        const TEditorInlineStyle s = StyleOf(pix);
        EXPECT_EQ(s.fWidth, c.want_w);
        EXPECT_EQ(s.fHeight, c.want_h);
        // The two pixels are again the padding, now added to the window's final height.
        EXPECT_EQ(s.fLineHeight, c.want_h + 2);
        EXPECT_EQ(TFormNeighbours_StandInInput(1)->fWidth, c.want_w) << "the page input holds the window's size";
    }
}

// The embed asks for 200 by 100 in a layout 100 wide. The width is cut to 100 and the height
// follows in proportion, 100 * 100 / 200 = 50.
TEST_F(EditorInlineTest, AnEmbedFitToTheScreenKeepsItsAspect)
{
    fPane->fSettings.fFlagA |= TOVA_SETTINGS_FIT;
    const tova_pix block = Element(Style([](TElementStyleEdit*) {}));
    const tova_pix parent_inline = BlockInline(block);
    const tova_pix embed = Element(Style([](TElementStyleEdit* e) {
        Px(e, TOVA_STYLE_NAME_WIDTH, 200);
        Px(e, TOVA_STYLE_NAME_HEIGHT, 100);
    }), block, 21);
    const tova_pix pix = Inline(embed, parent_inline);
    const tova_pix item = TPageEditor_CreateEmbedItem(&fEditor, pix, 3);
    InParagraph(pix, item);
    ASSERT_TRUE(TPageEditor_StyleEmbed(&fEditor, embed));
    ASSERT_TRUE(TPageEditor_LayoutEmbed(&fEditor, embed));
    const TEditorInlineStyle s = StyleOf(pix);
    EXPECT_EQ(s.fWidth, 100) << "the layout's width";
    EXPECT_EQ(s.fHeight, 50);
}

TEST_F(EditorInlineTest, AnInlineThatRunsOutOfMemoryKeepsItsRecords)
{
    const tova_pix block = Element(Style([](TElementStyleEdit* e) { Decor(e, TOVA_STYLE_TEXTDECOR_UNDERLINE); }));
    const tova_pix span = Element(Style([](TElementStyleEdit* e) {
        Px(e, TOVA_STYLE_NAME_LINE_HEIGHT, 25);
        Px(e, TOVA_STYLE_NAME_BORDER_TOP_WIDTH, 2);
    }), block);
    // Built with Inline rather than BlockInline, because BlockInline would style it at once, and
    // that styling has to happen inside the body under test.
    const tova_pix parent_inline = Inline(block, tova_pix_nil, false);
    const tova_pix pix = Inline(span, parent_inline);
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      // The span is styled only when its parent succeeded, since it inherits from
                      // the parent's records.
                      const bool ok = TPageEditor_ApplyBlockInlineStyle(&fEditor, block, parent_inline) &&
                                      TPageEditor_ApplyInlineStyle(&fEditor, span);
                      // Puts both inlines back to the default records, whether or not the styling
                      // succeeded, so a further run starts from the same state and no styled
                      // record is left held.
                      for (tova_pix p : {pix, parent_inline}) {
                          // Works on a copy, so the item isn't locked while records are stored.
                          // The store call updates the keys in the copy, and the edit below writes
                          // them back to the item.
                          auto r = Read<TEditorInlineItem>(p);
                          TPageEditor_StoreStyleEx(&fEditor, &r.fStyle,
                                                   TPageEditor_DefaultStyleEx(TOVA_EDITOR_STYLEEX_INLINE));
                          TPageEditor_StoreStyleEx(&fEditor, &r.fBoxStyle,
                                                   TPageEditor_DefaultStyleEx(TOVA_EDITOR_STYLEEX_INLINEBOX));
                          Edit<TEditorInlineItem>(p, [&](TEditorInlineItem* w) {
                              w->fStyle = r.fStyle;
                              w->fBoxStyle = r.fBoxStyle;
                          });
                      }
                      // Returned only after the records are put back, so a failed run cleans up
                      // like a successful one.
                      return ok;
                  },
                  [] {}),
              0);
}

}  // namespace

namespace {

// The base of a percentage depends on the object and on the step. For an embed, 50 percent of the
// width is 50 of 100, and 10 percent of the height is 30 of 300. For an image at wrap, the
// percentage stands for the natural 40.
TEST_F(EditorInlineTest, ObjectPercentagesHaveTheirOwnBases)
{
    struct Case {
        bool image;
        int32_t width, width_unit, height, height_unit;  // -1 none
        bool fit;
        int32_t want_w, want_h;
    } cases[] = {
        // An embed's percentage is of the layout without a containing block.
        {false, 50, TOVA_STYLE_UNIT_PERCENT, 30, TOVA_STYLE_UNIT_PX, false, 50, 30},
        {false, 40, TOVA_STYLE_UNIT_PX, 10, TOVA_STYLE_UNIT_PERCENT, false, 40, 30},  // of the layout's 300
        // At wrap an image's percentage height is its natural height.
        {true, -1, 0, 50, TOVA_STYLE_UNIT_PERCENT, false, 80, 40},
        // Fit to the screen, an image keeps its aspect in the layout's width.
        {true, 200, TOVA_STYLE_UNIT_PX, -1, 0, true, 100, 50},  // 200 by 100, halved
    };
    TInlineNeighbours_StandIn()->fImages[0] = {9, 80, 40, false, 0};
    for (const Case& c : cases) {
        // Set or cleared for each case, as the pane is shared by all of them and the flag would
        // otherwise carry over.
        if (c.fit)
            fPane->fSettings.fFlagA |= TOVA_SETTINGS_FIT;
        else
            fPane->fSettings.fFlagA &= ~uint32_t(TOVA_SETTINGS_FIT);
        const tova_pix block = Element(Style([](TElementStyleEdit*) {}));
        const tova_pix parent_inline = BlockInline(block);
        const tova_pix el = Element(Style([&](TElementStyleEdit* e) {
            if (c.width >= 0)
                TElementStyle_SetInteger(e, TOVA_STYLE_NAME_WIDTH, c.width_unit, TOVA_STYLE_ENUM_ANON, c.width);
            if (c.height >= 0)
                TElementStyle_SetInteger(e, TOVA_STYLE_NAME_HEIGHT, c.height_unit, TOVA_STYLE_ENUM_ANON, c.height);
        }), block, c.image ? TOVA_EDITOR_BIND_IMAGE : 21);
        const tova_pix pix = Inline(el, parent_inline);
        const tova_pix item = c.image ? TPageEditor_CreateImageItem(&fEditor, pix, 9)
                                      : TPageEditor_CreateEmbedItem(&fEditor, pix, 0);
        InParagraph(pix, item);
        if (c.image) {
            ASSERT_TRUE(TPageEditor_ApplyInlineImageStyle(&fEditor, el, pix));
            // The step matters to the result. Fitting is checked at format time: a width of 200
            // gives a height of 100 from the natural 80 by 40, then both are halved. The
            // percentage height uses the resolve step, because at format time it would be taken of
            // the 300 high layout instead.
            ASSERT_TRUE(c.fit ? TPageEditor_FormatImageSize(&fEditor, el) : TPageEditor_ResolveImageSize(&fEditor, el));
        } else {
            // Styling comes first, since layout works from the lengths it leaves behind.
            ASSERT_TRUE(TPageEditor_StyleEmbed(&fEditor, el));
            ASSERT_TRUE(TPageEditor_LayoutEmbed(&fEditor, el));
        }
        const TEditorInlineStyle s = StyleOf(pix);
        EXPECT_EQ(s.fWidth, c.want_w) << c.width << "/" << c.height;
        EXPECT_EQ(s.fHeight, c.want_h) << c.width << "/" << c.height;
    }
}

}  // namespace
