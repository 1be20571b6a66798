// The BREK08-2nd handsets' default element styles (TOVA_HTMLPMAKER_PIXEL_DEFAULTS)
// against the master's on one standards page: headings by size step,
// block and button spacings in plain pixels, nested list bullets.
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Plain values copied out of one laid-out page, so that readings taken under different flags can
// be compared side by side. Lengths read from a computed style hold INT32_MIN when the style has
// no such tuple, and enum fields hold -1. Fields that Read doesn't reach stay zero or false.
struct Looks {
    int32_t fH1Size, fH6Size;  // the font-size tuple: a size step when negative
    int32_t fParagraphTop;
    int32_t fButtonPaddingLeft;
    // The bullets are style enums, while fInnerTop is a margin in pixels from the nested list's
    // box.
    int32_t fOuterBullet, fInnerBullet, fInnerTop;
    int32_t fTableWeight;  // of a table in bold text
    int32_t fQuote[4];     // a block quote's margins: top, right, bottom, left
    int32_t fListTop, fListBottom, fTermsTop;
    int32_t fButtonPadding[3];  // top, right, bottom
    bool fMaximum[4];  // a paragraph, a heading, a rule, the body: each has the page flags' largest top margin
};

class OlderStylesTest : public BrowserPageTest {
protected:
    // With `maxima` the pane's page flag of largest vertical margins (which
    // the layout then also holds its margins to).
    Looks Read(bool older, bool maxima = false)
    {
        // The bit is cleared as well as set, because one test reads with and without it and an
        // earlier reading must not carry over. The other option bits keep their values.
        fRoot->fOptionWords[1] = maxima ? fRoot->fOptionWords[1] | 0x4 : fRoot->fOptionWords[1] & ~0x4u;
        // A reference into the browser's page classes, not the pane: the change stays for later
        // pages until the next Read writes it. It is written before LaidOut so that the page is
        // made under it.
        uint32_t& flag = fBrowser.fPageClasses->fPageMaker.fMakerFlag;
        flag = older ? flag | TOVA_HTMLPMAKER_PIXEL_DEFAULTS : flag & ~uint32_t(TOVA_HTMLPMAKER_PIXEL_DEFAULTS);
        // The strict document type matters for the table: in quirks mode a table doesn't inherit
        // the bold weight around it, in standards mode it does. The second list sits inside an
        // item of the first, which gives an outer and an inner bullet.
        TPageEditor* editor = LaidOut("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                                      "\"http://www.w3.org/TR/html4/strict.dtd\">"
                                      "<html><body><h1>a</h1><h6>f</h6><p>t</p><button>b</button>"
                                      "<hr><blockquote>q</blockquote><dl><dt>t</dt></dl>"
                                      "<ul><li>x<ul><li>y</li></ul></li></ul><b><table><tr><td>c</td></tr></table></b>"
                                      "</body></html>");
        EXPECT_NE(editor, nullptr);
        Looks looks{};
        // EXPECT_NE records the failure but goes on, and ASSERT macros can't be used in a function
        // that returns a value, so the null case leaves by hand here.
        if (!editor) return looks;
        // Looks a tuple up by name in the element's computed style and returns its first word, or
        // INT32_MIN when there is none. Keyword values are in the tuple's enum instead, handed out
        // through out_enum. Both are copied before the reader is closed, so the tuple pointer
        // isn't used after that.
        const auto word = [&](tova_pix element, int32_t name, int32_t* out_enum = nullptr) {
            TElementStyleRef style = TPageEditor_Read(editor, element, &TEditorElement::fComputedStyle);
            TStyleReader reader;
            TStyleReader_Open(&reader, &style, TPageEditor_StyleStore(editor));
            const TStyleTuple* t = TStyleReader_FindTuple(&reader, name);
            const int32_t value = t ? TStyleTuple_Word(t, 0) : INT32_MIN;
            if (out_enum) *out_enum = t ? t->fEnum : -1;
            TStyleReader_Close(&reader);
            return value;
        };
        // Returns a copy of the element's layout box. Its margins are what the layout arrived at,
        // whereas `word` gives what the style says.
        const auto block = [&](tova_pix element) {
            return TPageEditor_CopyOf<TEditorBlock>(editor, TPageEditor_Read(editor, element, &TEditorElement::fBox));
        };
        // at(0) throws when the page has no such element, so a missing one fails the test instead
        // of reading past the vector.
        looks.fH1Size = word(ItemsOf(TOVA_HTML_TAG_H1).at(0), TOVA_STYLE_NAME_FONT_SIZE);
        looks.fH6Size = word(ItemsOf(TOVA_HTML_TAG_H6).at(0), TOVA_STYLE_NAME_FONT_SIZE);
        looks.fParagraphTop = block(ItemsOf(TOVA_HTML_TAG_P).at(0)).fMargin[TOVA_EDITOR_SIDE_TOP];
        const tova_pix button = ItemsOf(TOVA_HTML_TAG_BUTTON).at(0);
        looks.fButtonPaddingLeft = word(button, TOVA_STYLE_NAME_PADDING_LEFT);
        looks.fButtonPadding[0] = word(button, TOVA_STYLE_NAME_PADDING_TOP);
        looks.fButtonPadding[1] = word(button, TOVA_STYLE_NAME_PADDING_RIGHT);
        looks.fButtonPadding[2] = word(button, TOVA_STYLE_NAME_PADDING_BOTTOM);
        const TEditorBlock quote = block(ItemsOf(TOVA_HTML_TAG_BLOCKQUOTE).at(0));
        looks.fQuote[0] = quote.fMargin[TOVA_EDITOR_SIDE_TOP];
        looks.fQuote[1] = quote.fMargin[TOVA_EDITOR_SIDE_RIGHT];
        looks.fQuote[2] = quote.fMargin[TOVA_EDITOR_SIDE_BOTTOM];
        looks.fQuote[3] = quote.fMargin[TOVA_EDITOR_SIDE_LEFT];
        looks.fTermsTop = block(ItemsOf(TOVA_HTML_TAG_DL).at(0)).fMargin[TOVA_EDITOR_SIDE_TOP];
        // The order must match that of fMaximum. Only the tuple's presence is recorded, not its
        // value.
        const int32_t kTags[4] = {TOVA_HTML_TAG_P, TOVA_HTML_TAG_H1, TOVA_HTML_TAG_HR, TOVA_HTML_TAG_BODY};
        for (int32_t i = 0; i < 4; ++i)
            looks.fMaximum[i] = word(ItemsOf(kTags[i]).at(0), TOVA_STYLE_NAME_X_MAX_MARGIN_TOP) != INT32_MIN;
        // The weight is a keyword, so only the enum is kept and the returned word is dropped.
        word(ItemsOf(TOVA_HTML_TAG_TABLE).at(0), TOVA_STYLE_NAME_FONT_WEIGHT, &looks.fTableWeight);
        const std::vector<tova_pix> lists = ItemsOf(TOVA_HTML_TAG_UL);
        EXPECT_EQ(lists.size(), 2u);
        // The code below indexes both lists, so with another count the list fields keep their
        // zeros.
        if (lists.size() != 2) return looks;
        word(lists[0], TOVA_STYLE_NAME_LIST_STYLE_TYPE, &looks.fOuterBullet);
        word(lists[1], TOVA_STYLE_NAME_LIST_STYLE_TYPE, &looks.fInnerBullet);
        looks.fInnerTop = block(lists[1]).fMargin[TOVA_EDITOR_SIDE_TOP];
        looks.fListTop = block(lists[0]).fMargin[TOVA_EDITOR_SIDE_TOP];
        looks.fListBottom = block(lists[0]).fMargin[TOVA_EDITOR_SIDE_BOTTOM];
        return looks;
    }
};

TEST_F(OlderStylesTest, HeadingsListsParagraphsAndButtons)
{
    const Looks older = Read(true);
    EXPECT_EQ(older.fH1Size, -2);
    EXPECT_EQ(older.fH6Size, -7);
    EXPECT_EQ(older.fParagraphTop, 19);
    EXPECT_EQ(older.fButtonPaddingLeft, 16);
    EXPECT_EQ(older.fButtonPadding[0], 2);
    EXPECT_EQ(older.fButtonPadding[1], 16);
    EXPECT_EQ(older.fButtonPadding[2], 2);
    // The settings' 1 em is the default size step's height (14 px in this
    // host's fonts); their 40 px stay.
    EXPECT_EQ(older.fQuote[0], 14);
    EXPECT_EQ(older.fQuote[1], 40);
    EXPECT_EQ(older.fQuote[2], 14);
    EXPECT_EQ(older.fQuote[3], 40);
    EXPECT_EQ(older.fListTop, 14);
    EXPECT_EQ(older.fListBottom, 14);
    EXPECT_EQ(older.fTermsTop, 14);
    // A reading of its own, because the flag also alters the margins the layout uses; those above
    // are checked without it. Even when the page asks for largest margins, the older defaults give
    // none of the four elements one.
    const Looks older_maxima = Read(true, true);
    for (const bool has : older_maxima.fMaximum) EXPECT_FALSE(has);
    EXPECT_EQ(older.fOuterBullet, TOVA_STYLE_ENUM_DISC);
    EXPECT_EQ(older.fInnerBullet, TOVA_STYLE_ENUM_CIRCLE);
    EXPECT_EQ(older.fInnerTop, 0);
    EXPECT_EQ(older.fTableWeight, TOVA_STYLE_ENUM_400) << "a table starts its text afresh";

    const Looks master = Read(false);
    EXPECT_GT(master.fH1Size, 0) << "an em size";
    // These two pin only that the master differs from the older pixel values, not what its own
    // values are.
    EXPECT_NE(master.fParagraphTop, 19);
    EXPECT_NE(master.fButtonPaddingLeft, 16);
    const Looks master_maxima = Read(false, true);
    for (const bool has : master_maxima.fMaximum) EXPECT_TRUE(has);
    EXPECT_EQ(master.fInnerBullet, TOVA_STYLE_ENUM_CIRCLE);
    EXPECT_NE(master.fTableWeight, TOVA_STYLE_ENUM_400) << "a standards page's table inherits its weight";
}

}  // namespace

namespace {

// The older handsets' pane layout record: a relative scroll before the page's
// start stops at it, and the visible area with a margin is the whole page.
TEST_F(BrowserPageTest, TheOlderPaneLayoutScrollsFromItsStartAndSeesTheWholePage)
{
    std::string page = "<html><body>";
    // A hundred paragraphs make the page taller than the view, which the downward scrolls and the
    // height comparison below need.
    for (int i = 0; i < 100; ++i) page += "<p>line</p>";
    ASSERT_TRUE(Load((page + "</body></html>").c_str()));
    RunWindow();
    TPageLayout* layout = &TBrowserPane_PageParts(fRoot)->fLayout;
    ASSERT_EQ(layout->fScrollX, 0);
    ASSERT_EQ(layout->fScrollY, 0);
    // With the third argument false the offsets are added to the position: x would be -10 and
    // stops at 0, while y moves to 5. The call still returns 1 though one axis was held.
    EXPECT_EQ(TPageLayout_ScrollView(layout, -10, 5, tova_false, tova_false), 1);
    EXPECT_EQ(layout->fScrollX, 0);
    EXPECT_EQ(layout->fScrollY, 5);
    EXPECT_EQ(TPageLayout_ScrollView(layout, 0, 3, tova_false, tova_false), 1);
    EXPECT_EQ(layout->fScrollY, 8);
    // With the third argument true the offsets are a position, so y goes from 8 to 3, not to 11.
    EXPECT_EQ(TPageLayout_ScrollView(layout, 0, 3, tova_true, tova_false), 1);
    EXPECT_EQ(layout->fScrollY, 3);
    // 3 - 20 would be -17, so y stops at 0.
    EXPECT_EQ(TPageLayout_ScrollView(layout, 0, -20, tova_false, tova_false), 1);
    EXPECT_EQ(layout->fScrollY, 0);

    TRect master{}, older{};
    ASSERT_TRUE(TPageLayout_VisibleRectWithMargin(layout, 0, &master));
    // The flag is set on a local copy of the class, so it reaches this layout alone.
    TPageLayoutClass klass = *layout->fClass;
    klass.fFlags |= TOVA_LAYOUTCLASS_PAGE_AREA;
    const TPageLayoutClass* saved = layout->fClass;
    layout->fClass = &klass;
    ASSERT_TRUE(TPageLayout_VisibleRectWithMargin(layout, 0, &older));
    EXPECT_EQ(older.fX, 0);
    EXPECT_EQ(older.fY, 0);
    EXPECT_EQ(older.fWidth, TPageLayout_Width(layout));
    EXPECT_EQ(older.fHeight, TPageLayout_Height(layout));
    EXPECT_GT(older.fHeight, master.fHeight) << "the page is longer than its view";
    // The margin is added on both sides: x is 0 - 3, and the height grows by 3 + 3 = 6.
    ASSERT_TRUE(TPageLayout_VisibleRectWithMargin(layout, 3, &older));
    EXPECT_EQ(older.fX, -3);
    EXPECT_EQ(older.fHeight, TPageLayout_Height(layout) + 6);
    layout->fClass = saved;
}

// A page counts the bars it shows in its size; a pane whose mode has no
// bars counts none.
TEST_F(BrowserPageTest, APaneWithoutBarsCountsNoneInItsPagesSize)
{
    std::string page = "<html><body>";
    for (int i = 0; i < 100; ++i) page += "<p>line</p>";
    ASSERT_TRUE(Load((page + "</body></html>").c_str()));
    RunWindow();
    TPageLayout* layout = &TBrowserPane_PageParts(fRoot)->fLayout;
    // The expected sizes below rest on this state: a vertical bar to count and no horizontal one.
    ASSERT_TRUE(layout->fFlags & TOVA_LAYOUT_VBAR_SHOWN) << "a long page shows its vertical bar";
    ASSERT_FALSE(layout->fFlags & TOVA_LAYOUT_HBAR_SHOWN) << "a narrow one no horizontal bar";
    ASSERT_NE(layout->fDisplay, nullptr);
    // A local copy with bar sizes chosen for the test. 7 and 5 differ, so counting the wrong bar
    // would show in the result.
    TPageLayoutDisplay display = *layout->fDisplay;
    display.fBarWidth = 7;
    display.fBarHeight = 5;
    const TPageLayoutDisplay* saved = layout->fDisplay;
    layout->fDisplay = &display;
    const uint32_t flags = layout->fFlags;
    struct Row {
        int32_t mode;
        bool bars;
    } rows[] = {{TOVA_LAYOUT_MODE_AUTO, true},
                {TOVA_LAYOUT_MODE_ALWAYS, true},
                {TOVA_LAYOUT_MODE_NEVER, false},
                {TOVA_LAYOUT_MODE_NONE, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        // Each row starts from the saved flags and replaces only the mode bits. The bar found
        // after loading is thus still marked as shown under every mode, and the mode alone decides
        // whether it counts.
        layout->fFlags = (flags & ~TOVA_LAYOUT_MODEMASK) | uint32_t(r.mode);
        // A vertical bar takes room in the width: the canvas plus 7 where the mode has bars, the
        // bare canvas where it has none. The height never gains the 5.
        EXPECT_EQ(TPageLayout_Width(layout), layout->fCanvasWidth + (r.bars ? 7 : 0));
        EXPECT_EQ(TPageLayout_Height(layout), layout->fCanvasHeight) << "no horizontal bar is shown";
    }
    // Only EXPECT checks stand between the swap and here, so the flags and the display are put
    // back even when a row fails.
    layout->fFlags = flags;
    layout->fDisplay = saved;
}

}  // namespace
