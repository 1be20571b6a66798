// Formatting replaced items and what follows it: element queries, the final sizes handed to
// what shows an object, spacing within the handset's limits, and restarts matching a fresh format.
#include "tova/libwww/layout/tests/editor_format_support.h"

#include <memory>

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace {

TEST_F(EditorFormatTest, ElementQueriesFollowTheFormatting)
{
    Lay(kPage);
    Finish();
    const tova_pix base = LastFloatBase(TOVA_EDITOR_FLOATBASE_ISFLOAT);
    ASSERT_NE(base, tova_pix_nil);
    const tova_pix floated = TTree_FirstChild(&fEditor.fTree, base);
    const tova_pix element = Get<TEditorBlock>(floated).fElement;
    EXPECT_EQ(TPageEditor_ElementContextItem(&fEditor, element), floated);
    EXPECT_FALSE(TPageEditor_IsElementFormatted(&fEditor, element));
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_TRUE(TPageEditor_IsElementFormatted(&fEditor, element));
    EXPECT_TRUE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_LAYOUTBEGUN);

    // A mark anywhere in its context: not final until formatted again.
    TPageEditor_MarkDirty(&fEditor, Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0), 0);
    EXPECT_FALSE(TPageEditor_IsElementFormatted(&fEditor, element));
    fClass.fEditorMaxStayTimeFG = -1;
    Slices();
    EXPECT_TRUE(TPageEditor_IsElementFormatted(&fEditor, element));

    TPageEditor_ResetFloatBaseStates(&fEditor, fEditor.fElementRoot);
    EXPECT_FALSE(Get<TEditorFloatBase>(base).fFlag & TOVA_EDITOR_FLOATBASE_CACHED_LAYOUT);
    Slices();
    EXPECT_TRUE(TPageEditor_InvalidateElementContext(&fEditor, element));
    EXPECT_TRUE(StateOf(RootContext()).fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
    EXPECT_FALSE(TPageEditor_IsElementFormatted(&fEditor, element));

    // A whole format keeps the scroll position within the canvas.
    fLayout.fScrollY = 500;
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    EXPECT_EQ(fLayout.fScrollY, 0);
    // A canvas smaller than the view scrolls nowhere.
    ASSERT_LT(fLayout.fCanvasHeight, fLayout.fViewHeight);
    fLayout.fScrollX = fLayout.fScrollY = 30;
    EXPECT_TRUE(TPageEditor_ClampScrollPosition(&fEditor, 50, 50));
    EXPECT_EQ(std::make_pair(fLayout.fScrollX, fLayout.fScrollY), std::make_pair(0, 0));
    EXPECT_FALSE(TPageEditor_ClampScrollPosition(&fEditor, 0, 0));
}

TEST_F(EditorFormatTest, AChangeBelowTheViewTakesTheSecondTimeSlice)
{
    ASSERT_NO_FATAL_FAILURE(LayFormatted(kPage));
    const tova_pix last = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 4);
    ASSERT_NE(last, tova_pix_nil);
    // Each read of the clock is a millisecond later: the first slice lets a
    // walk take one item, the second one all of them.
    TovaTestClock::Set(1);
    fClass.fEditorMaxStayTimeFG = 0;
    fClass.fEditorMaxStayTimeBG = 100000;
    TPageEditor_MarkDirty(&fEditor, last, fLayout.fViewHeight + 1);
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_EQ(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);  // all done in one slice
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 1);
    TPageEditor_MarkDirty(&fEditor, last, 0);
    EXPECT_EQ(TPageEditor_FormatSlice(&fEditor), 0);
    EXPECT_NE(StateOf(RootContext()).fWalk.fPix, tova_pix_nil);  // one item, more to do
    TovaTestClock::Set(0);
}

// The final size of replaced items in a paragraph, into the inline's style
// that line wrapping reads: an embed of the class's default size shrunk to
// the room with its aspect under fit-to-width, an image within its limits.
TEST_F(EditorFormatTest, ReplacedItemsTakeTheirFinalSizeInTheirInlineStyle)
{
    Lay("<html><body><p>x</p></body></html>");
    const tova_pix paragraph = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0);
    const tova_pix text = Nth(TOVA_EDITOR_TYPEID_TEXT, 0);
    ASSERT_NE(text, tova_pix_nil);
    const tova_pix inline_item = Get<TEditorText>(text).fInline;
    const tova_pix embed = TEditorItem_NewEmbed(&fEditor, inline_item, tova_pix_nil);
    ASSERT_NE(embed, tova_pix_nil);
    TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, embed);
    ASSERT_EQ(std::make_pair(fClass.fReplacedWidth, fClass.fReplacedHeight), std::make_pair(300, 150));
    auto size = [&] {
        const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(&fEditor, inline_item);
        const std::pair<int32_t, int32_t> out{s->fAtomicWidth, s->fAtomicHeight};
        TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
        return out;
    };
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, embed, -1, -1, tova_false, 240));
    EXPECT_EQ(size(), std::make_pair(300, 150));  // fit-to-width is off
    fPane.fOptionWords[0] |= TOVA_EDITOR_WRAP_FITTOWIDTH;
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, embed, -1, -1, tova_false, 240));
    EXPECT_EQ(size(), std::make_pair(240, 120));

    // An image of 200 × 100 under max-width 100 keeps its aspect.
    const tova_pix image = TEditorItem_NewImage(&fEditor, inline_item, tova_pix_nil);
    ASSERT_NE(image, tova_pix_nil);
    TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, image);
    Restyle(Get<TEditorInline>(inline_item).fElement, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}},
            {{TOVA_STYLE_NAME_MAX_WIDTH, 100}});
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, image, 200, 100, tova_true, 240));
    EXPECT_EQ(size(), std::make_pair(100, 50));
    // Without an image in the depot its size stays as it is.
    ASSERT_TRUE(TPageEditor_ApplyImageSize(&fEditor, image, 240));
    EXPECT_EQ(size(), std::make_pair(100, 50));
}

// A paragraph's objects sized from one of its flow items on: the children
// from the one that holds the item, earlier ones as they were.
TEST_F(EditorFormatTest, ParagraphObjectsAreSizedFromTheChildThatHoldsTheGivenItem)
{
    Lay("<html><body><p>x<span>y</span></p></body></html>");
    const tova_pix paragraph = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0);
    const tova_pix first_text = Nth(TOVA_EDITOR_TYPEID_TEXT, 0), second_text = Nth(TOVA_EDITOR_TYPEID_TEXT, 1);
    ASSERT_TRUE(first_text && second_text);
    const tova_pix inlines[2] = {Get<TEditorText>(first_text).fInline, Get<TEditorText>(second_text).fInline};
    ASSERT_NE(inlines[0], inlines[1]);
    tova_pix embeds[2];
    for (int i = 0; i < 2; ++i) {
        embeds[i] = TEditorItem_NewEmbed(&fEditor, inlines[i], tova_pix_nil);
        ASSERT_NE(embeds[i], tova_pix_nil);
        TTree_ChainChildBefore(&fEditor.fTree, paragraph, i == 0 ? second_text : tova_pix_nil, embeds[i]);
    }
    auto width = [&](tova_pix inline_item) {
        const int32_t w = TPageEditor_LocateInlineStyle(&fEditor, inline_item)->fAtomicWidth;
        TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
        return w;
    };
    // A width no sizing gives, so that a sized object shows.
    auto unsize = [&](tova_pix inline_item) {
        TEditorInlineStyle style;
        tova_pix field = Get<TEditorInline>(inline_item).fInlineStyle;
        TPageEditor_CopyStyleEx(&fEditor, field, &style, TOVA_EDITOR_STYLEEX_INLINE);
        style.fAtomicWidth = 7;
        ASSERT_TRUE(TPageEditor_StoreStyleEx(&fEditor, &field, &style));
        Change<TEditorInline>(inline_item, [&](TEditorInline* r) { r->fInlineStyle = field; });
    };
    struct Row {
        const char* fName;
        tova_pix fFrom;
        bool fFirstSized, fSecondSized;
    } const rows[] = {
        {"from the second object", embeds[1], false, true},
        {"from a fragment of the text before it", TTree_FirstChild(&fEditor.fTree, second_text), false, true},
        {"from the paragraph's start", tova_pix_nil, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        for (tova_pix inline_item : inlines) unsize(inline_item);
        ASSERT_TRUE(TPageEditor_ApplyParagraphObjects(&fEditor, paragraph, 240, row.fFrom));
        EXPECT_EQ(width(inlines[0]) != 7, row.fFirstSized);
        EXPECT_EQ(width(inlines[1]) != 7, row.fSecondSized);
    }
}

namespace {

// What the host's side heard of a replaced object's final size: widget
// properties and pane resizes, over a widget that takes at most 100 px.
struct HostRecorder {
    std::vector<std::string> fCalls;
    intptr_t fWidgetSize[2] = {50, 20};
};
HostRecorder* gHost = nullptr;

int32_t SetControlProperty(void* widget, TPWSAttribute* p)
{
    gHost->fCalls.push_back("set " + std::to_string(p->fCode) + " " + std::to_string(p->fValue[0]) +
                            (p->fCode == PWS_ATTR_SIZE ? "x" + std::to_string(p->fValue[1]) : "") + " on " +
                            std::to_string(reinterpret_cast<uintptr_t>(widget)));
    if (p->fCode == PWS_ATTR_SIZE) {
        gHost->fWidgetSize[0] = p->fValue[0] < 100 ? p->fValue[0] : 100;
        gHost->fWidgetSize[1] = p->fValue[1];
    }
    return 1;
}
int32_t GetControlProperty(void*, TPWSAttribute* p)
{
    if (p->fCode != PWS_ATTR_SIZE) return 0;
    p->fValue[0] = gHost->fWidgetSize[0];
    p->fValue[1] = gHost->fWidgetSize[1];
    return 1;
}
void ResizePane(void* view, void*, int32_t width, int32_t height)
{
    gHost->fCalls.push_back("resize " + std::to_string(reinterpret_cast<uintptr_t>(view)) + " " +
                            std::to_string(width) + "x" + std::to_string(height));
}

}  // namespace

// The final size of a form control and an inline frame goes to what shows
// it: the control's host widget (which may keep a size of its own), the
// window of the frame's own pane.
// Objects without such a peer only take their box's size.
TEST_F(EditorFormatTest, ReplacedObjectsHandTheirFinalSizeToWhatShowsThem)
{
    HostRecorder host;
    gHost = &host;
    // The depot's records of the page's objects live in its item bag.
    ASSERT_TRUE(TTree_Initialize(&fDepot.fTree));
    TAWSInterface display;
    TAWSInterface_Init(&display);
    display.fWords[kAWSSlot_SetControlProperty] = reinterpret_cast<void*>(SetControlProperty);
    display.fWords[kAWSSlot_GetControlProperty] = reinterpret_cast<void*>(GetControlProperty);
    display.fWords[kAWSSlot_ResizePane] = reinterpret_cast<void*>(ResizePane);
    auto* browser = new TBrowser{};
    auto* window = new TBrowserWindow{};
    auto* frame_pane = new TBrowserPane{};
    browser->fAWSDisplay[0] = &display;
    window->fBrowser = browser;
    fPane.fWindow = window;
    frame_pane->fWindow = window;
    frame_pane->fPlate.fId = 0x77;
    fLayout.fViewWidth = 240;

    fOwnSheet["p"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK}, {TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER}};
    Lay("<html><body><p>x</p></body></html>");
    const tova_pix paragraph = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0);
    const tova_pix inline_item = Get<TEditorText>(Nth(TOVA_EDITOR_TYPEID_TEXT, 0)).fInline;
    auto size = [&] {
        const TEditorInlineStyle* st = TPageEditor_LocateInlineStyle(&fEditor, inline_item);
        const std::string out = std::to_string(st->fAtomicWidth) + "x" + std::to_string(st->fAtomicHeight);
        TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
        return out;
    };
    // The paragraph's block is 200 wide: the containing block of its frames.
    Change<TEditorBlock>(TPageEditor_AncestorOfType(&fEditor, paragraph, TOVA_EDITOR_TYPEID_BLOCK),
                         [](TEditorBlock* b) { b->fSpecifiedWidth = 200; });
    auto add = [&](tova_pix item) {
        ASSERT_NE(item, tova_pix_nil);
        TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, item);
    };

    // Form controls: the host made one 120 × 30; its widget keeps 100.
    const tova_pix input = TPageDepot_NewInput(&fDepot, 0);
    TPageInput record = TPageDepot_ReadInput(&fDepot, input);
    record.fHostWidget = reinterpret_cast<void*>(0x99);
    record.fWidth = 120;
    record.fHeight = 30;
    TPageDepot_WriteInput(&fDepot, input, record);
    const tova_pix control = TEditorItem_NewInput(&fEditor, inline_item, input);
    add(control);
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, control, -1, -1, tova_false, 240));
    EXPECT_EQ(size(), "100x30");
    const std::vector<std::string> told = {
        "set 17 120x30 on 153", "set 22 " + std::to_string(TOVA_STYLE_ENUM_VISIBLE) + " on 153",
        "set 18 " + std::to_string(TOVA_STYLE_ENUM_CENTER) + " on 153"};
    EXPECT_EQ(host.fCalls, told);
    record = TPageDepot_ReadInput(&fDepot, input);
    EXPECT_EQ(std::make_pair(record.fWidth, record.fHeight), std::make_pair(100, 30)) << "the input keeps the widget's size";
    host.fCalls.clear();
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, control, -1, -1, tova_false, 240));
    EXPECT_EQ(host.fCalls.size(), 2u) << "a widget of the size already is not asked again, only told the styles";
    // Without a host widget the control is only as large as its input says.
    const tova_pix bare_input = TPageDepot_NewInput(&fDepot, 0);
    record = TPageDepot_ReadInput(&fDepot, bare_input);
    record.fWidth = 60;
    record.fHeight = 18;
    TPageDepot_WriteInput(&fDepot, bare_input, record);
    const tova_pix bare = TEditorItem_NewInput(&fEditor, inline_item, bare_input);
    add(bare);
    host.fCalls.clear();
    ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, bare, -1, -1, tova_false, 240));
    EXPECT_EQ(size(), "60x18");
    EXPECT_TRUE(host.fCalls.empty());

    // Inline frames: one in a pane of its own as wide as the view has its
    // window resized (a second layout changes nothing); one in the page's
    // pane filling its containing block keeps its CSS size in its record.
    struct Row {
        const char* fName;
        TBrowserPane* fPane;
        uint32_t fFlags;
        int32_t fOwnHeight;
        const char* fSize;
        std::vector<std::string> fCalls;
        int32_t fBoxWidth;
    } const rows[] = {
        {"own pane, view width", frame_pane, 0x200 | TOVA_PAGEFRAME_FLAG_RESIZE, 90, "240x90", {"resize 119 240x90"}, 240},
        {"page's pane, containing block", &fPane, 0x100, -1, "200x150", {}, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        host.fCalls.clear();
        const tova_pix page_frame = TPageDepot_NewFrameItem(&fDepot, tova_pix_nil);
        TPageFrame frame = TPageDepot_ReadFrame(&fDepot, page_frame);
        frame.fFramePane = row.fPane;
        frame.fFrameFlag |= TOVA_PAGEFRAME_FLAG_IFRAME | row.fFlags;
        frame.fFrameHeight = row.fOwnHeight;
        TPageDepot_WriteFrame(&fDepot, page_frame, frame);
        const tova_pix iframe = TEditorItem_NewIFrame(&fEditor, inline_item, page_frame);
        add(iframe);
        tova_bool changed = tova_false;
        ASSERT_TRUE(TPageEditor_ApplyFrameSize(&fEditor, iframe, 240, &changed));
        EXPECT_TRUE(changed);
        EXPECT_EQ(size(), row.fSize);
        EXPECT_EQ(host.fCalls, row.fCalls);
        frame = TPageDepot_ReadFrame(&fDepot, page_frame);
        EXPECT_FALSE(frame.fFrameFlag & TOVA_PAGEFRAME_FLAG_RESIZE);
        EXPECT_EQ(frame.fBoxWidth, row.fBoxWidth);
        ASSERT_TRUE(TPageEditor_ApplyFrameSize(&fEditor, iframe, 240, &changed));
        EXPECT_FALSE(changed);
        EXPECT_EQ(size(), row.fSize) << "the same size again";
    }

    TTree_Finalize(&fDepot.fTree);
    fDepot.fTree = TTree{};
    fDepot.fFormRoot = fDepot.fEmbedRoot = fDepot.fFrameRoot = tova_pix_nil;
    fPane.fWindow = nullptr;
    delete frame_pane;
    delete window;
    delete browser;
    gHost = nullptr;
}

// The handset's spacing limits bound a replaced item's margins and paddings
// as they bound a block's, in its measuring size as in its final one.
TEST_F(EditorFormatTest, ReplacedItemsKeepTheirSpacingWithinTheHandsetsLimits)
{
    Lay("<html><body><p>x</p></body></html>");
    const tova_pix paragraph = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0);
    const tova_pix inline_item = Get<TEditorText>(Nth(TOVA_EDITOR_TYPEID_TEXT, 0)).fInline;
    const tova_pix embed = TEditorItem_NewEmbed(&fEditor, inline_item, tova_pix_nil);
    ASSERT_NE(embed, tova_pix_nil);
    TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, embed);
    Restyle(Get<TEditorInline>(inline_item).fElement, {},
            {{TOVA_STYLE_NAME_MARGIN_LEFT, 20}, {TOVA_STYLE_NAME_X_MAX_MARGIN_LEFT, 8}, {TOVA_STYLE_NAME_PADDING_LEFT, 6},
             {TOVA_STYLE_NAME_PADDING_TOP, 4}});
    const struct {
        uint32_t fOptions;
        int32_t fMarginLeft, fPaddingLeft, fPaddingTop;
    } rows[] = {
        {0, 20, 6, 4},
        {TOVA_EDITOR_OPTION_LIMIT_HORIZONTAL, 8, 0, 4},
        {TOVA_EDITOR_OPTION_LIMIT_VERTICAL, 20, 6, 0},
    };
    for (const auto& row : rows)
        for (const bool measuring : {true, false}) {
            SCOPED_TRACE(std::to_string(row.fOptions) + (measuring ? " measuring" : ""));
            fPane.fOptionWords[1] = row.fOptions;
            ASSERT_TRUE(measuring ? TPageEditor_MeasureObjectSize(&fEditor, embed, -1, -1, tova_false)
                                  : TPageEditor_ApplyReplacedSize(&fEditor, embed, -1, -1, tova_false, 240));
            const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(&fEditor, inline_item);
            EXPECT_EQ(s->fMargin[TOVA_EDITOR_SIDE_LEFT], row.fMarginLeft);
            EXPECT_EQ(s->fPadding[TOVA_EDITOR_SIDE_LEFT], row.fPaddingLeft);
            EXPECT_EQ(s->fPadding[TOVA_EDITOR_SIDE_TOP], row.fPaddingTop);
            EXPECT_EQ(s->fLineHeight, 150 + row.fPaddingTop);
            TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
        }
}

// Random pages of blocks, floats, positioned boxes, marquees, lists, tables
// (with captions and spans), inline blocks and line breaks: whatever items a mark hits, formatting again from the restart
// point in slices of no time gives the geometry of formatting everything anew.
// A picture that arrives for an image of a wrapped line: a box that stays
// as its lines hold it (the page gives both sides) leaves every line as it
// is; one that changes size marks its paragraph to be wrapped again.
TEST_F(EditorFormatTest, APictureThatLeavesItsImagesBoxAsItWasLeavesTheLinesAlone)
{
    Lay("<html><body><p>above</p><p>aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll</p></body></html>");
    const tova_pix paragraph = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 1);
    const tova_pix text_inline = Get<TEditorText>(Nth(TOVA_EDITOR_TYPEID_TEXT, 1)).fInline;
    const tova_pix p_element = Get<TEditorBlock>(TTree_Parent(&fEditor.fTree, paragraph)).fElement;
    const auto sized = [&](int32_t width, int32_t height) {
        return Written([&](TStyleWriter* w) {
            TStyleWriter_SetEnum(w, TOVA_STYLE_NAME_DISPLAY, 0, TOVA_STYLE_ENUM_INLINE);
            TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, width);
            TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, height);
        });
    };
    TElementStyleRef style = sized(16, 16);
    const tova_pix element = Element(p_element, style);
    const tova_pix image_inline = TPageEditor_NewInline(&fEditor, text_inline, tova_pix_nil);
    ASSERT_NE(image_inline, tova_pix_nil);
    TPageEditor_BindElementInline(&fEditor, element, TOVA_EDITOR_BIND_IMAGE, image_inline);
    ASSERT_TRUE(TPageEditor_ComputeInlineStyle(&fEditor, element, image_inline));
    const tova_pix image = TPageEditor_NewImageItem(&fEditor, paragraph, tova_pix_nil, image_inline, tova_pix_nil);
    ASSERT_NE(image, tova_pix_nil);
    Change<TEditorInline>(image_inline, [&](TEditorInline* i) { i->fContent = image; });
    Finish();
    ASSERT_TRUE(TPageEditor_FormatAll(&fEditor));
    const auto lines = [&] {
        std::vector<tova_pix> out;
        for (tova_pix l = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(paragraph).fLineRoot); l;
             l = TTree_Next(&fEditor.fTree, l))
            out.push_back(l);
        return out;
    };
    const std::vector<tova_pix> made = lines();
    ASSERT_GE(made.size(), 2u) << Geometry();
    EXPECT_EQ(Get<TEditorImage>(image).fItem.fRect.fWidth, 16);

    EXPECT_FALSE(TPageEditor_RelayoutImage(&fEditor, element));
    EXPECT_TRUE(Get<TEditorParagraph>(paragraph).fParaFlag & TOVA_EDITOR_PARA_WRAPPED);
    Slices();
    EXPECT_EQ(lines(), made) << "no line is made again";

    // Neither the paragraph's element nor the paragraph is an image's.
    EXPECT_FALSE(TPageEditor_RelayoutImage(&fEditor, p_element));
    EXPECT_FALSE(TPageEditor_RelayoutImage(&fEditor, paragraph));

    // The page's own size changed: the box grows, the paragraph is wrapped again.
    style = sized(30, 20);
    SetComputedStyle(element, style);
    // A paragraph that waits for its wrap takes the size then: nothing to mark.
    Change<TEditorParagraph>(paragraph, [](TEditorParagraph* p) { p->fParaFlag &= ~uint32_t(TOVA_EDITOR_PARA_WRAPPED); });
    EXPECT_FALSE(TPageEditor_RelayoutImage(&fEditor, element));
    Change<TEditorParagraph>(paragraph, [](TEditorParagraph* p) { p->fParaFlag |= TOVA_EDITOR_PARA_WRAPPED; });
    // On a line below the paragraph's first, the paragraph below another.
    const int32_t image_y = PagePosition(paragraph).second + Get<TEditorImage>(image).fItem.fRect.fY;
    ASSERT_GT(Get<TEditorImage>(image).fItem.fRect.fY, 0);
    ASSERT_GT(PagePosition(paragraph).second, 0);
    EXPECT_TRUE(TPageEditor_RelayoutImage(&fEditor, element));
    EXPECT_EQ(StateOf(RootContext()).fDirtyFromY, image_y) << "the page is formatted again from the image's line";
    EXPECT_FALSE(Get<TEditorParagraph>(paragraph).fParaFlag & TOVA_EDITOR_PARA_WRAPPED);
    Slices();
    EXPECT_EQ(Get<TEditorImage>(image).fItem.fRect.fWidth, 30);
    EXPECT_EQ(Get<TEditorImage>(image).fItem.fRect.fHeight, 20);
}

TEST_F(EditorFormatTest, FormattingFromRestartPointsMatchesFormattingAnew)
{
    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const char* const words[] = {"one", "two words", "a longer run of several words here", "x", "some more text to wrap"};
    // "table": two cells side by side; "grid": a table with a caption, a row span and a column span.
    const char* const tags[] = {"p", "div", "aside", "nav", "marquee", "ul", "li", "header", "table", "kbd", "grid"};
    fOwnSheet["kbd"] = {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE_BLOCK}};
    std::function<std::string(int)> content = [&](int depth) {
        std::string out;
        for (uint32_t n = 1 + next(4); n > 0; --n) {
            const uint32_t pick = next(10);
            if (pick < 4 || depth > 3) {
                out += words[next(5)];
                if (next(4) == 0) out += "<br>";
                out += " ";
            } else {
                const char* tag = tags[next(11)];
                if (std::string(tag) == "grid")
                    out += "<table><caption>" + content(depth + 1) + "</caption><tr><td rowspan=2>" + content(depth + 1) +
                           "</td><td>" + content(depth + 1) + "</td></tr><tr><td colspan=2>" + content(depth + 1) +
                           "</td></tr></table>";
                else if (std::string(tag) == "table")
                    out += "<table><tr><td>" + content(depth + 1) + "</td><td>" + content(depth + 1) + "</td></tr></table>";
                else
                    out += std::string("<") + tag + ">" + content(depth + 1) + "</" + tag + ">";
            }
        }
        return out;
    };
    for (int page = 0; page < 12; ++page) {
        TearDown();
        SetUp();
        const std::string html = "<html><body>" + content(0) + "</body></html>";
        Lay(html);
        Finish();
        ASSERT_TRUE(TPageEditor_FormatAll(&fEditor)) << html;
        std::vector<tova_pix> items;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            const int32_t id = TPageEditor_ItemTypeID(&fEditor, pix);
            if (id == TOVA_EDITOR_TYPEID_BLOCK || id == TOVA_EDITOR_TYPEID_PARAGRAPH) items.push_back(pix);
            return 0;
        });
        ASSERT_FALSE(items.empty());
        for (int round = 0; round < 4; ++round) {
            for (uint32_t marks = 1 + next(2); marks > 0; --marks)
                TPageEditor_MarkDirty(&fEditor, items[next(uint32_t(items.size()))], 0);
            fClass.fEditorMaxStayTimeFG = 0;
            Slices();
            const std::string incremental = Geometry();
            EXPECT_EQ(fEditor.fDirtyContexts, 0) << html;
            TPageEditor_InvalidateContextTree(&fEditor, RootContext());
            fClass.fEditorMaxStayTimeFG = -1;
            Slices();
            ASSERT_EQ(incremental, Geometry()) << html << " round " << round;
        }
    }
}

// Fitted to the screen, a picture or embed in the flow shrinks to its room;
// a positioned one stands out of the flow and keeps its size.
TEST_F(EditorFormatTest, UnderFitToWidthOnlyPicturesAndEmbedsInTheFlowShrink)
{
    const auto [inline_item, element, embed, image] = ObjectsInAParagraph();
    ASSERT_NE(embed, tova_pix_nil);
    ASSERT_NE(image, tova_pix_nil);
    fPane.fOptionWords[0] |= TOVA_EDITOR_WRAP_FITTOWIDTH;
    struct Case {
        const char* fName;
        bool fImage;
        int32_t fBind;
        std::pair<int32_t, int32_t> fSize;
    } cases[] = {
        {"embed in the flow", false, TOVA_EDITOR_BIND_EMBED, {240, 120}},
        {"positioned embed", false, TOVA_EDITOR_BIND_EMBED + 2, {300, 150}},
        {"picture in the flow", true, TOVA_EDITOR_BIND_IMAGE, {240, 120}},
        {"positioned picture", true, TOVA_EDITOR_BIND_IMAGE + 2, {400, 200}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fName);
        Change<TEditorElement>(element, [&](TEditorElement* e) { e->fBindType = k.fBind; });
        if (k.fImage) ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, image, 400, 200, tova_true, 240));
        else ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, embed, -1, -1, tova_false, 240));
        const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(&fEditor, inline_item);
        EXPECT_EQ(std::make_pair(s->fAtomicWidth, s->fAtomicHeight), k.fSize);
        TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
    }
}

// A form control of natural height 20 at height 30% in a cell whose height
// is not known keeps its 20: the base is looked for up to the cell, and the
// view's height beyond it is not taken.
TEST_F(EditorFormatTest, AControlAtAPercentageHeightInACellOfUnknownHeightKeepsItsOwn)
{
    auto browser = std::make_unique<TBrowser>();
    auto window = std::make_unique<TBrowserWindow>();
    window->fBrowser = browser.get();
    window->fTopPane = &fPane;
    fPane.fWindow = window.get();
    Lay("<html><body><table><tr><td>x</td></tr></table></body></html>");
    const tova_pix paragraph = Nth(TOVA_EDITOR_TYPEID_PARAGRAPH, 0);
    const tova_pix inline_item = Get<TEditorText>(Nth(TOVA_EDITOR_TYPEID_TEXT, 0)).fInline;
    const tova_pix input = TEditorItem_NewInput(&fEditor, inline_item, tova_pix_nil);
    ASSERT_NE(input, tova_pix_nil);
    TTree_ChainChildBefore(&fEditor.fTree, paragraph, tova_pix_nil, input);
    SetComputedStyle(Get<TEditorInline>(inline_item).fElement, Written([](TStyleWriter* w) {
        TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, 30000);
    }));
    for (const uint32_t rules : {0u, uint32_t(TOVA_EDITOR_OLDER_REPLACED_MINMAX)}) {
        fClass.fOlderLineRules = rules;
        ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, input, 100, 20, tova_false, 240));
        const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(&fEditor, inline_item);
        EXPECT_EQ(std::make_pair(s->fAtomicWidth, s->fAtomicHeight), std::make_pair(100, 20)) << rules;
        TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
    }
    fClass.fOlderLineRules = 0;
    fPane.fWindow = nullptr;
}

// The older handsets size a picture by its width and height alone and the
// other objects without min-width and max-width; min-height and max-height
// of an object still hold, max-height raised to min-height first. In the
// small-screen mode a picture wider than its room shrinks with its aspect.
TEST_F(EditorFormatTest, TheOlderHandsetsSizeReplacedObjectsWithoutMinimumOrMaximumWidths)
{
    const auto [inline_item, element, embed, image] = ObjectsInAParagraph();
    ASSERT_NE(embed, tova_pix_nil);
    ASSERT_NE(image, tova_pix_nil);
    using Lengths = std::initializer_list<std::pair<int32_t, int32_t>>;
    struct Case {
        const char* fName;
        bool fImage, fSmallScreen;
        std::pair<int32_t, int32_t> fNatural;
        Lengths fLengths;
        std::pair<int32_t, int32_t> fMaster, fOlder;
    } cases[] = {
        {"picture under max-width", true, false, {200, 100}, {{TOVA_STYLE_NAME_MAX_WIDTH, 100}}, {100, 50}, {200, 100}},
        {"picture over min-height", true, false, {200, 100}, {{TOVA_STYLE_NAME_MIN_HEIGHT, 150}}, {300, 150}, {200, 100}},
        {"embed over min-width", false, false, {-1, -1}, {{TOVA_STYLE_NAME_MIN_WIDTH, 400}}, {400, 150}, {300, 150}},
        {"embed under max-width", false, false, {-1, -1}, {{TOVA_STYLE_NAME_MAX_WIDTH, 100}}, {100, 150}, {300, 150}},
        {"embed height 20, min-height 50", false, false, {-1, -1},
         {{TOVA_STYLE_NAME_HEIGHT, 20}, {TOVA_STYLE_NAME_MIN_HEIGHT, 50}}, {300, 50}, {300, 50}},
        {"embed height 20, min-height 50, max-height 10", false, false, {-1, -1},
         {{TOVA_STYLE_NAME_HEIGHT, 20}, {TOVA_STYLE_NAME_MIN_HEIGHT, 50}, {TOVA_STYLE_NAME_MAX_HEIGHT, 10}},
         {300, 50}, {300, 50}},
        {"480 x 320 picture on a small screen", true, true, {480, 320}, {}, {240, 160}, {240, 160}},
    };
    for (const Case& k : cases) {
        for (const uint32_t rules : {0u, uint32_t(TOVA_EDITOR_OLDER_REPLACED_MINMAX)}) {
            SCOPED_TRACE(testing::Message() << k.fName << (rules ? ", older" : ", master"));
            fClass.fOlderLineRules = rules;
            if (k.fSmallScreen) fPane.fOptionWords[0] |= TOVA_EDITOR_WRAP_FITTOWIDTH;
            else fPane.fOptionWords[0] &= ~uint32_t(TOVA_EDITOR_WRAP_FITTOWIDTH);
            Restyle(element, {{TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_INLINE}}, k.fLengths);
            if (k.fImage)
                ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, image, k.fNatural.first, k.fNatural.second, tova_true, 240));
            else ASSERT_TRUE(TPageEditor_ApplyReplacedSize(&fEditor, embed, -1, -1, tova_false, 240));
            const TEditorInlineStyle* s = TPageEditor_LocateInlineStyle(&fEditor, inline_item);
            EXPECT_EQ(std::make_pair(s->fAtomicWidth, s->fAtomicHeight), rules ? k.fOlder : k.fMaster);
            TPageEditor_UnlocateInlineStyle(&fEditor, inline_item);
        }
    }
    fClass.fOlderLineRules = 0;
}

}  // namespace
