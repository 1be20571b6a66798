// The HTML page maker's named steps: the three walks run one after the other
// up to their frontiers, the page's end runs once, the start of a network
// document's maker, an element's style-sheet matches and attribute values,
// and which of meta, title and script get a box.
#include <string>

#include "tova/libwww/layout/tests/htmlpmaker_editor_support.h"
#include "tova/libwww/layout/tova_pmaker.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// Lets a test run the scan, style and layout walks by hand, one call at a time, so it can look at
// the frontiers between them. StartParsed needs a page already given to Parse. Its ASSERT_TRUE
// failures return from the helper alone, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE
// to end the test too.
class StepsTest : public HTMLPageMakerEditorTest {
protected:
    // Starts the maker on the parsed page without a progress step.
    void StartParsed()
    {
        // A fresh value clears whatever an earlier start left. The editor has to be set before
        // TPageMaker_Initialize, because that call already makes the element root in it.
        fMaker = THTMLPageMaker{};
        fMaker.fEditor = &fEditor;
        ASSERT_TRUE(TPageMaker_Initialize(&fMaker.fBase, &fClass.fBase, fPage.Doc(), fPage.Pane()));
        // Comes after the initialize call, which is what sets fCurrentState.
        ASSERT_TRUE(THTMLPageMaker_BeginPage(&fMaker, fMaker.fCurrentState));
    }
};

// Counted at namespace scope because the done hook is a plain function pointer, so its lambda can
// capture nothing. The test that uses it sets it to zero first.
int gDoneHooks = 0;

TEST_F(StepsTest, EachWalkStopsAtTheFrontierOfTheOneBeforeIt)
{
    Parse("<html><body><p>a</p><p>b</p></body></html>");
    ASSERT_NO_FATAL_FAILURE(StartParsed());
    THTMLPageMakerState* state = fMaker.fCurrentState;
    const tova_pix root = TPageOutline_Root(Outline());
    // Nothing scanned: neither later walk has anywhere to go.
    EXPECT_TRUE(THTMLPageMaker_StyleWalk(&fMaker, 0, -1));
    // A walk that has nowhere to go still answers true, so the answer alone does not show
    // progress. The frontier and the missing layout item do.
    EXPECT_TRUE(THTMLPageMaker_LayoutWalk(&fMaker, 0, -1));
    EXPECT_EQ(state->fStyleFrontier.fItem, tova_pix_nil);
    EXPECT_EQ(LayoutOf(Nth("p")), tova_pix_nil);

    ASSERT_TRUE(THTMLPageMaker_ScanWalk(&fMaker, 0, -1));
    EXPECT_TRUE(state->fStateFlag & TOVA_HTMLSTATE_SCAN_COMPLETE);
    EXPECT_EQ(state->fScanFrontier.fItem, root) << "the scan passed the document's end";
    // A frontier is an item together with a direction. The root with TOVA_UP is the last position
    // of the walk: everything below the root has been entered and left.
    EXPECT_EQ(state->fScanFrontier.fDirection, int32_t(TOVA_UP));
    // The scan is complete here, yet the layout walk makes nothing: it is bounded by the style
    // frontier, not by the scan frontier.
    EXPECT_TRUE(THTMLPageMaker_LayoutWalk(&fMaker, 0, -1));
    EXPECT_EQ(LayoutOf(Nth("p")), tova_pix_nil) << "the style walk has not let the layout walk on";

    ASSERT_TRUE(THTMLPageMaker_StyleWalk(&fMaker, 0, -1));
    EXPECT_EQ(state->fStyleFrontier.fItem, root);
    ASSERT_TRUE(THTMLPageMaker_LayoutWalk(&fMaker, 0, -1));
    EXPECT_NE(LayoutOf(Nth("p", 0)), tova_pix_nil);
    EXPECT_NE(LayoutOf(Nth("p", 1)), tova_pix_nil);
    // Each element's layout item names the element it was made for.
    for (const char* tag : {"body", "p"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(Get<TEditorElement>(LayoutOf(Nth(tag))).fDocNode, Nth(tag));
    }
}

TEST_F(StepsTest, ThePagesEndRunsItsHookOnceAndAMadeAgainPageOnlyFinishes)
{
    fClass.fDoneHook = [](THTMLPageMaker*) { ++gDoneHooks; };
    gDoneHooks = 0;
    Parse("<html><body><p>a</p></body></html>");
    ASSERT_NO_FATAL_FAILURE(StartParsed());
    // The walks go in this order because each stops at the frontier of the one before; style or
    // layout run first would find nothing to do.
    ASSERT_TRUE(THTMLPageMaker_ScanWalk(&fMaker, 0, -1));
    ASSERT_TRUE(THTMLPageMaker_StyleWalk(&fMaker, 0, -1));
    ASSERT_TRUE(THTMLPageMaker_LayoutWalk(&fMaker, 0, -1));
    // Finishing all three walks does not mark the page done; that takes the call to
    // THTMLPageMaker_Done.
    EXPECT_FALSE(fMaker.fPrimaryState.fStateFlag & TOVA_HTMLSTATE_DONE);
    ASSERT_TRUE(THTMLPageMaker_Done(&fMaker));
    EXPECT_TRUE(fMaker.fPrimaryState.fStateFlag & TOVA_HTMLSTATE_DONE);
    EXPECT_EQ(gDoneHooks, 1);
    // Clears the done bit alone and leaves the rest of the state, as for a page made again. The
    // second call sets the bit once more but the hook count stays at 1.
    fMaker.fPrimaryState.fStateFlag &= ~uint32_t(TOVA_HTMLSTATE_DONE);
    ASSERT_TRUE(THTMLPageMaker_Done(&fMaker));
    EXPECT_TRUE(fMaker.fPrimaryState.fStateFlag & TOVA_HTMLSTATE_DONE);
    EXPECT_EQ(gDoneHooks, 1) << "a page made again was complete before";
}

TEST_F(StepsTest, TheLayoutWalksEndOfTheDocumentIsAHookOfItsOwn)
{
    // The class's layout table holds the function itself, so the end of the document is reached
    // through the table like other visits. The direct call below is made on a finished page and
    // answers 0.
    EXPECT_EQ(fClass.fLayout.fRootEnd, &THTMLPageMaker_LayoutRootEnd);
    ASSERT_EQ(Make("<html><body><p>a</p></body></html>"), 1);
    EXPECT_EQ(THTMLPageMaker_LayoutRootEnd(&fMaker, TPageOutline_Root(Outline())), 0);
}

TEST_F(StepsTest, ANetworkDocumentStartsThePanesMakerOnItsKindsClass)
{
    TPageMakerKind kind{};
    HTMLPageMakerKind_Init(&kind, &fClass.fBase);
    EXPECT_EQ(kind.fStartProc, &THTMLPageMaker_StartForDocument);
    Parse("<p>a</p>");
    // With no page maker to start, the answer is false rather than a crash.
    EXPECT_FALSE(THTMLPageMaker_StartForDocument(&kind, fPage.Doc(), nullptr, fPage.Pane()));
    fMaker = THTMLPageMaker{};
    fMaker.fEditor = &fEditor;
    // The class is not passed here: it comes from the kind, which was given it in
    // HTMLPageMakerKind_Init.
    ASSERT_TRUE(THTMLPageMaker_StartForDocument(&kind, fPage.Doc(), &fMaker.fBase, fPage.Pane()));
    EXPECT_EQ(fMaker.fBase.fClass, &fClass.fBase);
    EXPECT_EQ(fMaker.fBase.fNetDoc, fPage.Doc());
    // The current state points into the maker itself, so a started maker must not be copied or
    // moved: the copy would still point at the first one's primary state.
    EXPECT_EQ(fMaker.fCurrentState, &fMaker.fPrimaryState);
}

// The number of the hook that ran last, or -1 when none has since the reset.
int gHook = -1;

TEST_F(StepsTest, AVisitCallsTheHookOfItsItemsTypeAndDirection)
{
    Parse("<p>a</p>");
    // No start runs in this test, so the document is set by hand.
    fMaker.fBase.fNetDoc = fPage.Doc();
    THTMLHookTable table{};
    // Each hook stores its own number and also returns it, so one row checks both that the right
    // hook ran and that its answer is handed back. For example, the text item with TOVA_UP must
    // run fTextEnd and give 3.
    table.fRootStart = [](THTMLPageMaker*, tova_pix) { return gHook = 0; };
    table.fRootEnd = [](THTMLPageMaker*, tova_pix) { return gHook = 1; };
    table.fTextStart = [](THTMLPageMaker*, tova_pix) { return gHook = 2; };
    table.fTextEnd = [](THTMLPageMaker*, tova_pix) { return gHook = 3; };
    table.fElementStart = [](THTMLPageMaker*, tova_pix) { return gHook = 4; };
    table.fElementEnd = [](THTMLPageMaker*, tova_pix) { return gHook = 5; };
    const tova_pix root = TPageOutline_Root(Outline());
    const tova_pix p = Nth("p");
    const tova_pix text = TTree_FirstChild(&Outline()->fTree, p);
    struct Row {
        tova_pix item;
        int32_t direction;
        int hook;
    };
    const Row rows[] = {{root, TOVA_DOWN, 0}, {root, TOVA_UP, 1}, {text, TOVA_DOWN, 2},
                        {text, TOVA_UP, 3},   {p, TOVA_DOWN, 4},   {p, TOVA_UP, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hook);
        // Reset for each row, so a hook that did not run cannot pass on the number left by the row
        // before.
        gHook = -1;
        EXPECT_EQ(THTMLPageMaker_CallHook(&fMaker, &table, row.item, row.direction), row.hook);
        EXPECT_EQ(gHook, row.hook);
    }
    // An empty slot answers 0, which is also what fRootStart answers above; gHook staying at -1 is
    // what shows that nothing was called.
    const THTMLHookTable none{};
    gHook = -1;
    EXPECT_EQ(THTMLPageMaker_CallHook(&fMaker, &none, p, TOVA_DOWN), 0);
    EXPECT_EQ(gHook, -1);
}

// The handle the matching row's lambda gives out; it is read through a global since the lambda has
// no captures.
uint32_t gMatch = 0;

TEST_F(StepsTest, AnElementsMatchesComeFromTheStyleOperations)
{
    Parse("<p>a</p>");
    const tova_pix p = Nth("p");
    ASSERT_NE(p, tova_pix_nil);
    THTMLStyleOps ops{};
    struct Row {
        const char* name;
        const THTMLStyleOps* styles;
        tova_bool (*match)(void*, tova_pix, uint32_t*);
        int32_t answer;
        uint32_t handle;
    };
    const Row rows[] = {
        {"no style operations", nullptr, nullptr, TOVA_E_NOTFOUND, 0},
        {"no matcher", &ops, nullptr, TOVA_E_NOTFOUND, 0},
        {"rules that match", &ops,
            [](void*, tova_pix, uint32_t* out) -> tova_bool {
                *out = gMatch;
                return tova_true;
            },
            TOVA_E_OK, 7},
        {"no memory", &ops,
            [](void*, tova_pix, uint32_t* out) -> tova_bool {
                *out = 9;
                // The matcher has written 9 before failing. The row expects 0, so a handle from a
                // failed match must not reach the caller.
                return tova_false;
            },
            TOVA_E_NOMEM, 0},
    };
    gMatch = 7;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one operations table, so its matcher is replaced before each call.
        ops.fMatch = row.match;
        fMaker.fStyles = row.styles;
        // Starts at a value no row expects. The rows that expect 0 thus prove that the handle is
        // written even when there is no match to give.
        uint32_t handle = 123;
        EXPECT_EQ(THTMLPageMaker_ElementStyleMatch(&fMaker, p, &handle), row.answer);
        EXPECT_EQ(handle, row.handle);
    }
}

TEST_F(StepsTest, AnAttributeIsFoundByItsTokenOnHTMLElementsOnly)
{
    Parse("<body><p id=\"one\" title=\"\" hidden>a</p><blink id=\"two\">b</blink><x-y id=\"three\">c</x-y></body>");
    fMaker.fEditor = &fEditor;
    fMaker.fBase.fNetDoc = fPage.Doc();
    struct Row {
        const char* tag;
        int32_t attribute;
        bool found;
        const char* value;
    };
    // An empty value and no attribute both read as an empty string, so found tells them apart:
    // title="" is found with length 0, while hidden, written without a value, is not found. The id
    // on x-y is in the markup but is not answered for that element.
    const Row rows[] = {
        {"p", TOVA_HTML_ATTR_ID, true, "one"},
        {"p", TOVA_HTML_ATTR_TITLE, true, ""},
        {"p", TOVA_HTML_ATTR_HREF, false, ""},
        {"p", TOVA_HTML_ATTR_HIDDEN, false, ""},
        {"x-y", TOVA_HTML_ATTR_ID, false, ""},
        {"p", -1, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.tag) + " " + std::to_string(row.attribute));
        const tova_pix element = Nth(row.tag);
        ASSERT_NE(element, tova_pix_nil);
        // The string below is built for rows that are not found too, so the call must write both
        // numbers even when it answers false. A length left at -1 would turn into a huge size_t.
        int32_t offset = -1, length = -1;
        EXPECT_EQ(TPageMaker_HTMLAttribute(&fMaker, element, row.attribute, &offset, &length) != 0, row.found);
        // Offsets count from the start of the outline's content, which stays locked while the
        // pointer is in use. The comparison is finished before the unlock.
        const char* text = TPageOutline_LockContent(Outline());
        EXPECT_EQ(std::string(text + offset, size_t(length)), row.value);
        TPageOutline_UnlockContent(Outline());
    }
    int32_t offset = 0, length = 0;
    EXPECT_FALSE(TPageMaker_HTMLAttribute(&fMaker, TTree_FirstChild(&Outline()->fTree, Nth("p")), TOVA_HTML_ATTR_ID,
        &offset, &length))
        << "a text item is no element";
}

TEST_F(StepsTest, MetaTitleAndScriptGetABoxInTheBodyOnly)
{
    ASSERT_EQ(Make("<html><head><title>T</title><meta name=\"a\" content=\"b\"><script>h</script></head>"
                   "<body><title>t</title><meta name=\"c\" content=\"d\"><script>s</script>z</body></html>"),
        1);
    const tova_pix body = LayoutOf(Nth("body"));
    ASSERT_NE(body, tova_pix_nil);
    // The head's title, meta and script come first in the document, so index 0 names those in the
    // checks below, while this list holds the ones in the body.
    EXPECT_EQ(Elements(body), "title,meta,script");
    EXPECT_EQ(LayoutOf(Nth("title", 0)), tova_pix_nil);
    EXPECT_EQ(LayoutOf(Nth("meta", 0)), tova_pix_nil);
    EXPECT_EQ(Texts(), std::vector<std::string>({"z"})) << "neither title nor script text is laid out";
}

// The parser's characters added to a text already laid out reach its layout;
// a text moved in the document's text is read from its new place.
TEST_F(StepsTest, TextAppendedOrMovedAfterItWasLaidOutShowsAsItIsNow)
{
    ASSERT_EQ(Make("<p>abc</p>"), 1);
    const tova_pix text = TTree_FirstChild(&Outline()->fTree, Nth("p"));
    ASSERT_EQ(TPageOutline_ItemTypeID(Outline(), text), TOVA_OUTLINE_TYPEID_TEXT);
    ASSERT_EQ(Texts(), std::vector<std::string>({"abc"}));
    // The pane has to know the page maker for the appended characters to reach the layout through
    // the document.
    fPage.Pane()->fPageMaker = &fMaker.fBase;
    ASSERT_EQ(TNetDoc_AppendText(fPage.Doc(), text, "def", 3, 0), TOVA_E_OK);
    EXPECT_EQ(Texts(), std::vector<std::string>({"abcdef"}));

    ASSERT_TRUE(FormatWithFixedText());
    // The word kept for the text item is its layout node; that node's fBox is the laid-out text,
    // whose first child is the fragment made by formatting.
    const tova_pix node = tova_pix(THTMLPageMaker_ElementWord(&fMaker, text, 0));
    const tova_pix laid_out = Get<TEditorTextNode>(node).fBox;
    const tova_pix fragment = TTree_FirstChild(&fEditor.fTree, laid_out);
    ASSERT_NE(fragment, tova_pix_nil) << "formatted, the text has its fragment";
    // The old range is read before TPageOutline_SetTextRange replaces it, since
    // TPageMaker_TextAppended needs both the new and the old one.
    int32_t old_offset = 0, old_length = 0;
    ASSERT_TRUE(TPageOutline_TextRange(Outline(), text, &old_offset, &old_length));
    EXPECT_EQ(Get<TEditorTextFragment>(fragment).fStart, old_offset);
    int32_t offset = 0, length = 0;
    // Six characters, as many as in "abcdef", so the text changes its place but not its length.
    // The offsets must differ, or the check of the fragment's start would prove nothing.
    ASSERT_TRUE(TPageOutline_StoreString(Outline(), "uvwxyz", 6, TOVA_OUTLINE_STORE_KEEPSPACE, &offset, &length));
    ASSERT_NE(offset, old_offset);
    TPageOutline_SetTextRange(Outline(), text, offset, length, nullptr, nullptr);
    EXPECT_EQ(TPageMaker_TextAppended(&fMaker.fBase, text, offset, length, old_offset, old_length), 0);
    EXPECT_EQ(Texts(), std::vector<std::string>({"uvwxyz"}));
    EXPECT_EQ(Get<TEditorTextFragment>(fragment).fStart, offset) << "its fragment reads from the new place too";
    const tova_pix paragraph = TTree_Parent(&fEditor.fTree, laid_out);
    // The wrapped flag from the earlier formatting is still set: a move from 6 characters to 6
    // shifts the fragment's start without sending the paragraph back to be wrapped.
    EXPECT_TRUE(Get<TEditorParagraph>(paragraph).fParaFlag & TOVA_EDITOR_PARA_WRAPPED)
        << "the same characters elsewhere need no new lines";
    // Takes the fixture's maker out of the pane again, so the pane does not keep a pointer to it
    // past the test.
    fPage.Pane()->fPageMaker = nullptr;
}

}  // namespace
