// Browser pages of frames: framesets recorded in the depot, each frame's
// pane and page, frames kept over a renovation.
#include "tova/libwww/browser/tests/browser_page_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/dom/tests/dom_page_support.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_frame.h"

namespace {

// A frameset hears in its depot when each frame's load ended: a frame whose
// page is done, one below a nested frameset whose load was aborted, and one
// whose load the host refused (the window's document count taken back).
TEST_F(BrowserPageTest, AFramesetsDepotHearsWhenEachFramesLoadEnded)
{
    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
    RunBrowser();
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    fRoot->fPage.fFlags |= TOVA_PANE_FRAMESET;
    TBrowserPane* frame = nullptr;
    TBrowserPane* nest = nullptr;
    TBrowserPane* inner = nullptr;
    TBrowserPane* refused = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &nest), 0);
    ASSERT_EQ(TBrowserPane_NewFrame(nest, tova_true, &inner), 0);
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &refused), 0);
    nest->fPage.fFlags |= TOVA_PANE_FRAMESET_NEST;
    const tova_pix set = TPageDepot_NewFrameSetItem(depot, 10);
    ASSERT_NE(set, tova_pix_nil);
    TPageDepot_ChainFrameItem(depot, tova_pix_nil, tova_pix_nil, set);
    tova_pix element = 11;
    for (TBrowserPane* pane : {frame, inner, refused}) {
        const tova_pix item = TPageDepot_NewFrameItem(depot, element++);
        ASSERT_NE(item, tova_pix_nil);
        TPageDepot_ChainFrameItem(depot, set, tova_pix_nil, item);
        TPageFrame record = TPageDepot_ReadFrame(depot, item);
        record.fFramePane = pane;
        TPageDepot_WriteFrame(depot, item, record);
        pane->fFramePix = item;
    }
    EXPECT_FALSE(TPageDepot_AllFramesLoaded(depot, tova_false));

    ASSERT_EQ(TBrowserPane_LoadBlank(frame, tova_handle_nil, 0), 1);
    ASSERT_EQ(TBrowserPane_LoadBlank(inner, tova_handle_nil, 0), 1);
    TBrowserPane_AbortNextContent(inner, 0);
    EXPECT_FALSE(TPageDepot_AllFramesLoaded(depot, tova_false)) << "the other frame is still loading";
    TakeNotices();
    const int32_t counted = fWindow->fDocumentProgress;
    TContentRequest request;
    ASSERT_TRUE(PageRequest(fRoot, "http://x.test/refused.html", 0, 0, &request));
    ASSERT_EQ(TBrowserPane_RequestLocation(refused, fRoot, &request, nullptr, nullptr), 0);
    TContentRequest_Tidy(&request);
    EXPECT_EQ(fWindow->fDocumentProgress, counted + 1);
    TBrowserCommand* load = TBrowser_CommandFetch(&fBrowser, nullptr);
    ASSERT_NE(load, nullptr);
    ASSERT_EQ(load->fType, TOVA_BROWSER_CMD_LOAD);
    EXPECT_EQ(AnswerOrDrop(&fBrowser, load, 0, false), 1);
    EXPECT_EQ(fWindow->fDocumentProgress, counted) << "the refused load is counted out";
    EXPECT_EQ(TBrowserPane_NextContent(refused), nullptr);
    RunBrowser();
    ASSERT_TRUE(frame->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_TRUE(TPageDepot_AllFramesLoaded(depot, tova_false));
}

// The frames of a renovated page are kept with their contents and taken up
// again by the frames of the page made again, each keeping its place and
// taking its margins from its frame; a frame whose holder is not renovating
// is loaded again instead (its own content kept when nobody may share it).
TEST_F(BrowserPageTest, TheFramesOfARenovatedPageAreMadeAgainInTheirPlaces)
{
    std::string html = "<html><body>";
    for (int i = 0; i < 80; ++i) html += "<p>filler line</p>";
    html += "</body></html>";
    ASSERT_TRUE(Load("<html><frameset cols='*,*'><frame src=about:a>"
                     "<frame src=about:b marginwidth=7 marginheight=9></frameset></html>"));
    RunBrowser();
    // The depot gives each frame record of the page its pane, as the layout asks it to.
    auto makeFramePanes = [&](TBrowserPane* out[2]) {
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        ASSERT_NE(depot, nullptr);
        const tova_pix set = TTree_FirstChild(&depot->fTree, depot->fFrameRoot);
        ASSERT_NE(set, tova_pix_nil);
        tova_pix frame = TTree_FirstChild(&depot->fTree, set);
        for (int i = 0; i < 2; ++i, frame = TTree_Next(&depot->fTree, frame)) {
            ASSERT_NE(frame, tova_pix_nil);
            ASSERT_TRUE(TPageDepot_SetUpFramePane(depot, frame, 0));
            out[i] = TPageDepot_ReadFrame(depot, frame).fFramePane;
        }
    };
    TBrowserPane* frames[2] = {};
    makeFramePanes(frames);
    for (TBrowserPane* frame : frames) {
        ASSERT_NE(frame, nullptr);
        TBrowserPane_AttachHostPane(&fBrowser, frame, this);
        ASSERT_TRUE(Load(html.c_str(), frame, "about:frame"));
    }
    RunBrowser();
    TContent* shown[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(TBrowserPane_PageLayout(frames[i]), nullptr);
        ASSERT_EQ(TPageLayout_ScrollTo(TBrowserPane_PageLayout(frames[i]), 0, 40 + 20 * i, tova_false), 1);
        shown[i] = frames[i]->fPageContent;
    }

    const TBrowserRenovateParam param{kBrowserRenovate_Charset, 0, {TOVA_CHARSET_EUC_JP, -1}};
    ASSERT_EQ(TBrowser_PostRenovate(&fBrowser, fRoot, &param), 1);
    std::vector<int32_t> codes = RunBrowser();
    for (TBrowserPane* frame : frames)
        EXPECT_TRUE(frame->fPage.fFlags & TOVA_PANE_WAITING_REUSE) << "until the page made again has its frames";
    TBrowserPane* again[2] = {};
    makeFramePanes(again);
    const std::vector<int32_t> more = RunBrowser();
    codes.insert(codes.end(), more.begin(), more.end());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOAD), 0) << "nothing is fetched";
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 3);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(again[i], frames[i]) << "the same pane in the same place";
        EXPECT_EQ(frames[i]->fPageContent, shown[i]);
        EXPECT_TRUE(frames[i]->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
        EXPECT_FALSE(frames[i]->fPage.fFlags & (TOVA_PANE_WAITING_REUSE | TOVA_PANE_RENOVATE_KEEP_POSITION));
        ASSERT_NE(TBrowserPane_PageLayout(frames[i]), nullptr);
        EXPECT_EQ(TBrowserPane_PageLayout(frames[i])->fScrollY, 40 + 20 * i);
        TBrowserPageParts* parts = TBrowserPane_PageParts(frames[i]);
        ASSERT_NE(parts, nullptr);
        ASSERT_NE(parts->fNetDocs.fCurrent, nullptr);
        EXPECT_EQ(TNetDoc_Parser(parts->fNetDocs.fCurrent)->fSniffer.fExplicitCharSet, TOVA_CHARSET_EUC_JP);
    }
    int32_t spacing[3];
    TBrowserPane_GetFrameSpacing(frames[1], &spacing[0], &spacing[1], &spacing[2]);
    EXPECT_EQ(spacing[0], 7);
    EXPECT_EQ(spacing[1], 9);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);

    // The holder's own content came by renovation and it is not renovating
    // (a renovated content replaced its page): its frames are loaded again,
    // a shared content through the host's yes.
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_CONTENT_BY_RENOVATING);
    fRoot->fPageContent->fRequestFlag |= TOVA_CONTENT_BY_MULTICONTENT_ROOT;
    frames[1]->fPageContent->fRequestFlag |= TOVA_CONTENT_BY_NOSHARE;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(TBrowserPane_RenovateFrame(fRoot, frames[i], 0, 0, 0, -1, -1, 0), 0);
    }
    TBrowserCommand load{};
    ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, 0), &load));
    EXPECT_EQ(load.fType, TOVA_BROWSER_CMD_LOAD);
    EXPECT_EQ(load.fPane, frames[0]);
    EXPECT_EQ(load.fRequester, fRoot);
    EXPECT_NE(load.fByFlags & TOVA_CONTENT_BY_MULTICONTENT_ROOT, 0u) << "a renovation load";
    codes = RunBrowser();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), TOVA_BROWSER_CMD_LOAD), 1) << "only the shared content";
    EXPECT_EQ(frames[1]->fPageContent, shown[1]);
    EXPECT_TRUE(frames[1]->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
    EXPECT_EQ(TBrowserWindow_DocumentProgressCount(fWindow), 0);

    // A frame not loaded yet has nothing to renovate.
    TBrowserPane* fresh = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &fresh), 0);
    EXPECT_EQ(TBrowserPane_RenovateFrame(fRoot, fresh, 0, 0, 0, -1, -1, 0), -5);
}

TEST_F(BrowserPageTest, AFramesSpacingIsKeptInItsPagesLayout)
{
    int32_t width = 0, height = 0, scrolling = 1;
    TBrowserPane_SetFrameSpacing(fRoot, 4, 6, 2);
    TBrowserPane_GetFrameSpacing(fRoot, &width, &height, &scrolling);
    EXPECT_EQ(std::make_tuple(width, height, scrolling), std::make_tuple(-1, -1, 0)) << "no page keeps nothing";
    ASSERT_TRUE(Load("<p>a</p>"));
    RunWindow();
    TBrowserPane_GetFrameSpacing(fRoot, &width, &height, &scrolling);
    EXPECT_EQ(std::make_tuple(width, height), std::make_tuple(-1, -1)) << "the canvas margins at first";
    TBrowserPane_SetFrameSpacing(fRoot, 4, 6, 4);
    TBrowserPane_GetFrameSpacing(fRoot, &width, &height, &scrolling);
    EXPECT_EQ(std::make_tuple(width, height, scrolling), std::make_tuple(4, 6, 4));
}

// A frameset page's frames become depot records nested as their framesets
// are, with what their attributes say; a frame's pane takes its margins and
// scrolling to the page shown in it, and no frame shows the page itself.
TEST_F(BrowserPageTest, FramesAreRecordedUnderTheirFramesetsAndTheirPanesTakeTheirMargins)
{
    ASSERT_TRUE(Load("<html><frameset cols='*,*' bordercolor=#102030>"
                     "<frame name=' a ' src=http://x.test/a.html marginwidth=7 marginheight=3 scrolling=No>"
                     "<frameset rows=*><frame src=about:page></frameset></frameset></html>"));
    RunWindow();
    TPageDepot* depot = &TBrowserPane_PageParts(fRoot)->fDepot;
    TTree* tree = &depot->fTree;
    const tova_pix outer = TTree_FirstChild(tree, depot->fFrameRoot);
    ASSERT_NE(outer, tova_pix_nil);
    EXPECT_EQ(TTree_Next(tree, outer), tova_pix_nil);
    EXPECT_TRUE(TPageDepot_ReadFrame(depot, outer).fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMESET);
    const tova_pix a = TTree_FirstChild(tree, outer);
    ASSERT_NE(a, tova_pix_nil);
    const tova_pix inner = TTree_Next(tree, a);
    ASSERT_NE(inner, tova_pix_nil);
    const tova_pix own = TTree_FirstChild(tree, inner);
    ASSERT_NE(own, tova_pix_nil);

    const TPageFrame record = TPageDepot_ReadFrame(depot, a);
    EXPECT_FALSE(record.fFrameFlag & (TOVA_PAGEFRAME_FLAG_FRAMESET | TOVA_PAGEFRAME_FLAG_IFRAME));
    EXPECT_TRUE(TFixedString_IsEqualSS(record.fFrameName, "a", 1));
    ASSERT_TRUE(record.fFrameURL);
    TURLStringText url(record.fFrameURL);
    EXPECT_EQ(std::string(url.Text(), size_t(url.Length())), "http://x.test/a.html");
    EXPECT_EQ(record.fFrameWords[0], 7);
    EXPECT_EQ(record.fFrameWords[1], 3);
    EXPECT_EQ(record.fFrameWord, 4) << "scrolling no";
    EXPECT_EQ(record.fBorderColor, 0x102030u) << "from the frameset";
    EXPECT_FALSE(TPageDepot_ReadFrame(depot, own).fFrameURL) << "a frame never shows its own page";
    EXPECT_EQ(TPageDepot_ReadFrame(depot, inner).fBorderColor, 0x102030u) << "a nested frameset takes its parent's";

    ASSERT_TRUE(TPageDepot_SetUpFramePane(depot, a, 0));
    TBrowserPane* child = TPageDepot_ReadFrame(depot, a).fFramePane;
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->fPage.fParent, fRoot);
    EXPECT_TRUE(TPageDepot_ReadFrame(depot, a).fFrameFlag & TOVA_PAGEFRAME_FLAG_PANE_MADE);
    EXPECT_EQ(TPageDepot_ReadFrame(depot, a).fFrameWidth, -1) << "a frame without a pixel size is left to the layout";
    EXPECT_EQ(TPageDepot_ReadFrame(depot, a).fFrameHeight, -1);
    ASSERT_TRUE(TPageDepot_SetUpFramePane(depot, a, 0));
    EXPECT_EQ(TPageDepot_ReadFrame(depot, a).fFramePane, child) << "made once";
    EXPECT_TRUE(child->fHasFrameSpacing);
    EXPECT_EQ(child->fFrameMargins[0], 7);
    EXPECT_EQ(child->fFrameMargins[1], 3);
    EXPECT_EQ(child->fFrameScrolling, 4);
}

// A page made in a pane that shows a frame lays its body out with the
// frame's margins and scrolls as the frame says.
TEST_F(BrowserPageTest, APageInAFramesPaneTakesTheFramesMarginsAndScrolling)
{
    fRoot->fHasFrameSpacing = tova_true;
    fRoot->fFrameMargins[0] = 7;
    fRoot->fFrameMargins[1] = 3;
    fRoot->fFrameScrolling = 4;
    ASSERT_TRUE(Load("<p>shown in the frame</p>"));
    RunWindow();
    int32_t width = 0, height = 0, scrolling = 0;
    TBrowserPane_GetFrameSpacing(fRoot, &width, &height, &scrolling);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(scrolling, 4);
}

// A display that makes a host pane for every frame and lays out every frameset it is given.
int32_t gFrameHostPanes = 0;
char gFrameHosts[16];
int32_t FakeCreatePane(void*, void*, int32_t* out_word, void** out_pane)
{
    if (out_word) *out_word = 0;
    *out_pane = gFrameHostPanes < 16 ? &gFrameHosts[gFrameHostPanes++] : nullptr;
    return *out_pane ? 1 : 0;
}
int32_t FakeApplySchema(void*, void*, void*, const TFrameSetSchema*, void*, void* const*) { return 1; }
// The host panes the display was told to destroy, in order (the core
// forgets each itself).
std::vector<void*> gDestroyedHosts;
void FakeDestroyPane(void*, void* host) { gDestroyedHosts.push_back(host); }
int32_t FakeSelectPane(void*, void*, void*, int32_t) { return 1; }
// The host panes the display was told to hide.
std::vector<void*> gHiddenHosts;
void FakeShowPane(void* host, void*, void*, int32_t show)
{
    if (!show) gHiddenHosts.push_back(host);
}

// A local parameter of the tests: its head and one value.
struct ValueParam {
    TBrowserLocalParam fHead;
    int32_t fValue;
};

// Every copy of a counted parameter made and every one tidied is counted:
// the difference is what is alive.
int32_t gAliveParams = 0;

int32_t InitCountedParam(ValueParam* param, uintptr_t id)
{
    return TBrowserLocalParam_Initialize(
        &param->fHead, id, [](void*) { --gAliveParams; }, int32_t(sizeof(ValueParam)),
        [](void*, const void*, int32_t) -> tova_bool {
            ++gAliveParams;
            return tova_true;
        });
}

class FramesetPageTest : public BrowserPageTest {
protected:
    // The value of the parameter of the id among the holder's; -1 none.
    int32_t ParamValue(uintptr_t id, tova_pix holder)
    {
        const tova_pix item = TBrowser_FindLocalParam(&fBrowser, id, holder);
        return item ? TTree_ReadItem<ValueParam>(TBrowser_ItemTree(&fBrowser), item).fValue : -1;
    }
    void SetUp() override
    {
        BrowserPageTest::SetUp();
        gFrameHostPanes = 0;
        gDestroyedHosts.clear();
        fPanes.fWords[kAWSSlot_CreatePane] = reinterpret_cast<void*>(FakeCreatePane);
        fPanes.fWords[kAWSSlot_ApplyFrameSetSchema] = reinterpret_cast<void*>(FakeApplySchema);
        fPanes.fWords[kAWSSlot_DestroyPane] = reinterpret_cast<void*>(FakeDestroyPane);
        fPanes.fWords[kAWSSlot_SelectPane] = reinterpret_cast<void*>(FakeSelectPane);
        fSavedPanes = fBrowser.fAWSDisplay[0];
        fBrowser.fAWSDisplay[0] = &fPanes;
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(&fBrowser)));
        fDir = BrowserTestDir();
        Write("one.html", "<html><body><p>one</p></body></html>");
        Write("two.html", "<html><body><p>two</p></body></html>");
        Write("menu.html", "<html><body><a href=two.html target=main>two</a> <a href=two.html target=_top>top</a>"
                           "</body></html>");
    }
    void TearDown() override
    {
        fBrowser.fAWSDisplay[0] = fSavedPanes;
        BrowserPageTest::TearDown();
    }
    void Write(const char* name, const std::string& html)
    {
        FILE* file = std::fopen((fDir + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(html.c_str(), file);
        std::fclose(file);
    }
    void Open(const char* name)
    {
        const std::string url = "file://" + fDir + name;
        ASSERT_TRUE(Visit(url));
    }
    static std::string Shown(const TBrowserPane* pane)
    {
        if (!pane || !pane->fPageContent || !TContent_URL(pane->fPageContent)) return "";
        TURLStringText url(TContent_URL(pane->fPageContent));
        const std::string text(url.Text(), size_t(url.Length()));
        return text.substr(text.rfind('/') + 1);
    }
    static std::string Name(const TBrowserPane* pane)
    {
        if (!pane || !pane->fNameStr) return "";
        const TURLStringText name(pane->fNameStr);
        return std::string(name.Text(), size_t(name.Length()));
    }
    // The pane tree below the root, each pane as name=shown page, children in brackets.
    static std::string Tree(const TBrowserPane* pane)
    {
        std::string text;
        for (const TBrowserPane* child = pane->fFirstChild; child; child = child->fNextSibling) {
            if (!text.empty()) text += " ";
            text += child->fFirstChild ? "[" + Tree(child) + "]" : Name(child) + "=" + Shown(child);
        }
        return text;
    }
    // The select key on the first link of the pane's page, and what it started.
    void FollowFirstLink(TBrowserPane* pane)
    {
        TPageFocusState* state = TPageDepot_FocusState(pane);
        ASSERT_NE(state, nullptr);
        ASSERT_NE(state->fHead[TOVA_EVT_NEXT], nullptr);
        ASSERT_TRUE(TBrowser_SetFocus(&fBrowser, fWindow, pane, state->fHead[TOVA_EVT_NEXT], 0, 0));
        ASSERT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
        (void)RunBrowser();
    }
    // The link's activation, as the pointer's click on it gives.
    void ClickLink(TBrowserPane* pane, const TPageFocusTarget* target)
    {
        TPageDepot* depot = TBrowserPane_PageDepot(pane);
        ASSERT_NE(depot, nullptr);
        const tova_pix link = TPageDepot_TakenTargetPix(pane, target);
        ASSERT_NE(link, tova_pix_nil);
        const uintptr_t element = TPageDepot_ReadEventTarget(depot, link).fLayoutElement;
        ASSERT_EQ(TPageDepot_SendElementEvent(depot, element, TOVA_PAGEEVENT_TYPEID_DOMACTIVATE), 1);
        (void)RunBrowser();
    }
    std::string fDir;
    TAWSInterface fPanes{};
    const TAWSInterface* fSavedPanes = nullptr;
};

// Each frame of a frameset page gets a pane of its own under the frameset
// it belongs to (a nested frameset under a pane of its own), named as the
// frame, showing the frame's page; a frame past the cells has none.
TEST_F(FramesetPageTest, EachFrameShowsItsOwnPageInThePaneTreeOfItsFramesets)
{
    Write("set.html", "<html><frameset rows='20%,*'><frame name=top src=one.html>"
                      "<frameset cols='*,*'><frame name=l src=two.html><frame name=r></frameset>"
                      "<frame name=extra src=two.html></frameset></html>");
    Open("set.html");
    EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_FRAMESET_MADE);
    EXPECT_EQ(Tree(fRoot), "top=one.html [l=two.html r=about:blank]");
    const TBrowserPane* nested = fRoot->fFirstChild->fNextSibling;
    EXPECT_TRUE(nested->fPage.fFlags & TOVA_PANE_FRAMESET_NEST);
    EXPECT_TRUE(nested->fFirstChild->fNextSibling->fPage.fFlags2 & 0x1000u) << "a frame without a URL is blank";
    EXPECT_EQ(TBrowser_PaneCount(&fBrowser), 5);
}

// A page that replaces a frameset has the display destroy each frame's host
// pane once, and never the window's own.
TEST_F(FramesetPageTest, TheFramesHostPanesAreDestroyedWithTheirFramesetAndTheRootsIsNot)
{
    Write("pair.html", "<html><frameset cols='*,*'><frame name=l src=one.html><frame name=r src=two.html>"
                       "</frameset></html>");
    Open("pair.html");
    ASSERT_EQ(Tree(fRoot), "l=one.html r=two.html");
    ASSERT_TRUE(gDestroyedHosts.empty());
    Open("one.html");
    EXPECT_EQ(gDestroyedHosts, (std::vector<void*>{&gFrameHosts[0], &gFrameHosts[1]}));
    EXPECT_EQ(TBrowserPane_HostPane(fRoot), static_cast<void*>(this));
}

// A link of one frame loads the frame its target names and nothing else; back
// shows that frame's page again, and the other frame keeps its page throughout.
TEST_F(FramesetPageTest, ALinkLoadsOnlyTheFrameItNamesAndBackReturnsIt)
{
    Write("set.html", "<html><frameset cols='30%,*'><frame name=menu src=menu.html>"
                      "<frame name=main src=one.html></frameset></html>");
    Open("set.html");
    ASSERT_EQ(Tree(fRoot), "menu=menu.html main=one.html");
    EXPECT_EQ(iTBrowserHistory_IssueRequests(&fWindow->fHistory, fWindow->fHistory.fCurrentEntry, 0, nullptr), -1) << "a step that never recorded its frames";
    TBrowserPane* menu = fRoot->fFirstChild;
    TBrowserPane* main = menu->fNextSibling;
    TContent* menuPage = menu->fPageContent;
    // The menu's link as the select key follows it.
    TPageFocusState* state = TPageDepot_FocusState(menu);
    ASSERT_NE(state, nullptr);
    TPageFocusTarget* link = state->fHead[TOVA_EVT_NEXT];
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(TBrowser_SetFocus(&fBrowser, fWindow, menu, link, 0, 0));
    ASSERT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    (void)RunBrowser();
    EXPECT_EQ(Tree(fRoot), "menu=menu.html main=two.html");
    EXPECT_EQ(menu->fPageContent, menuPage) << "the menu was not loaded again";
    EXPECT_EQ(fRoot->fFirstChild->fNextSibling, main);
    // The frame's step holds its new page from the page's arrival on, not
    // only once the window leaves it.
    {
        const TBrowserHistory& history = fWindow->fHistory;
        const THistoryNodePin node =
            Node(history, iTBrowserHistory_FindPaneNode(&history, Entry(history, history.fCurrentEntry).Get(), main));
        ASSERT_TRUE(node);
        ASSERT_NE(node->fURL, nullptr);
        EXPECT_NE(std::string(node->fURL).find("two.html"), std::string::npos) << node->fURL;
        EXPECT_EQ(node->fPane, main) << "bound to the frame";
    }

    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    (void)RunBrowser();
    EXPECT_EQ(Tree(fRoot), "menu=menu.html main=one.html");
    EXPECT_EQ(menu->fPageContent, menuPage);
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, 1);
    (void)RunBrowser();
    EXPECT_EQ(Tree(fRoot), "menu=menu.html main=two.html");

    // A step back while the link's page is still on its way gives that page
    // up (it is a step only once it arrives): the frame keeps the page it
    // shows, and the steps ahead stay.
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    (void)RunBrowser();
    ASSERT_EQ(Tree(fRoot), "menu=menu.html main=one.html");
    ASSERT_TRUE(TBrowser_SetFocus(&fBrowser, fWindow, menu, link, 0, 0));
    ASSERT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    (void)RunBrowser();
    EXPECT_EQ(Tree(fRoot), "menu=menu.html main=one.html");
    EXPECT_EQ(fWindow->fHistory.fLength, 2);
    EXPECT_EQ(fWindow->fHistory.fCurrentIndex, 0);

    // "_top" names the whole window: the link's page replaces the frameset.
    TPageFocusTarget* top = TPageDepot_FocusState(menu)->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT];
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(TBrowser_SetFocus(&fBrowser, fWindow, menu, top, 0, 0));
    ASSERT_EQ(TBrowser_WindowActivateFocus(&fBrowser, fWindow), 1);
    (void)RunBrowser();
    EXPECT_EQ(Shown(fRoot), "two.html");
    EXPECT_EQ(Tree(fRoot), "");
}

// However the link of a frame is followed, with the select key or as the
// pointer's click does (the anchor's activation), the frameset page gets a
// step of its own: back shows the frame's page before the link, the other
// frame left as it is.
TEST_F(FramesetPageTest, ALinkFollowedInAFrameIsAStepWhateverFollowedIt)
{
    Write("set.html", "<html><frameset rows='30%,*'><frame name=menu src=menu.html>"
                      "<frame name=main src=one.html></frameset></html>");
    const struct {
        const char* name;
        bool byPointer;
    } ways[] = {{"the select key", false}, {"the pointer", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Open("set.html");
        ASSERT_EQ(Tree(fRoot), "menu=menu.html main=one.html");
        TBrowserPane* menu = fRoot->fFirstChild;
        const TContent* menuPage = menu->fPageContent;
        const int32_t at = fWindow->fHistory.fCurrentIndex;
        if (way.byPointer) {
            ASSERT_NO_FATAL_FAILURE(ClickLink(menu, TPageDepot_FocusState(menu)->fHead[TOVA_EVT_NEXT]));
        } else {
            ASSERT_NO_FATAL_FAILURE(FollowFirstLink(menu));
        }
        ASSERT_EQ(Tree(fRoot), "menu=menu.html main=two.html");
        EXPECT_EQ(fWindow->fHistory.fCurrentIndex, at + 1);
        TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
        (void)RunBrowser();
        EXPECT_EQ(fWindow->fHistory.fCurrentIndex, at);
        EXPECT_EQ(Tree(fRoot), "menu=menu.html main=one.html");
        EXPECT_EQ(menu->fPageContent, menuPage) << "the menu was not loaded again";
    }
    // The pointer's link to "_top" replaces the frameset, a step of its own.
    const int32_t at = fWindow->fHistory.fCurrentIndex;
    TBrowserPane* menu = fRoot->fFirstChild;
    ASSERT_NO_FATAL_FAILURE(ClickLink(menu, TPageDepot_FocusState(menu)->fHead[TOVA_EVT_NEXT]->fNeighbor[TOVA_EVT_NEXT]));
    EXPECT_EQ(Shown(fRoot), "two.html");
    EXPECT_EQ(Tree(fRoot), "");
    EXPECT_EQ(fWindow->fHistory.fCurrentIndex, at + 1);
}

// A pane whose frameset page gives way to a page of its own tells the host
// that its frameset ended, while the frames' host panes are still there:
// the host shows the pane's own window again in the frames' place.
std::vector<size_t> gCancelsAfterDestroyed;
TEST_F(FramesetPageTest, APaneLeavingItsFramesetForAPageEndsItBeforeItsFramesGo)
{
    Write("set.html", "<html><frameset rows='30%,*'><frame name=menu src=menu.html>"
                      "<frame name=main src=one.html></frameset></html>");
    fPanes.fWords[kAWSSlot_CancelFrameSetSchema] =
        reinterpret_cast<void*>(+[](void*, void*, void*) { gCancelsAfterDestroyed.push_back(gDestroyedHosts.size()); });
    const struct {
        const char* name;
        bool back;
    } ways[] = {{"a new location", false}, {"a step back", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Open("two.html");
        Open("set.html");
        ASSERT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_FRAMESET_MADE);
        gCancelsAfterDestroyed.clear();
        gDestroyedHosts.clear();
        if (way.back) {
            TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
            (void)RunBrowser();
        } else {
            Open("one.html");
        }
        EXPECT_EQ(Tree(fRoot), "");
        EXPECT_EQ(Shown(fRoot), way.back ? "two.html" : "one.html");
        EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_FRAMESET_MADE);
        EXPECT_EQ(gCancelsAfterDestroyed, std::vector<size_t>{0}) << "once, before a frame's host pane went";
        EXPECT_EQ(gDestroyedHosts.size(), 2u);
    }
}

// A location becomes a step of the history when its page arrives, not when
// it is asked for: until then the window answers the URL asked for, and
// back and forward still start from the page shown.
TEST_F(FramesetPageTest, ALocationIsAStepOnceItsPageArrives)
{
    Open("one.html");
    TBrowserHistory* history = &fWindow->fHistory;
    ASSERT_EQ(history->fLength, 1);
    const std::string two = "file://" + fDir + "two.html";
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, two.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    EXPECT_EQ(history->fLength, 1) << "asked for only";
    EXPECT_EQ(Shown(fRoot), "one.html");
    EXPECT_EQ(std::string(TBrowser_WindowRootPaneURL(&fBrowser, fWindow)), "file://" + fDir + "two.html");
    (void)RunBrowser();
    EXPECT_EQ(history->fLength, 2);
    EXPECT_EQ(history->fCurrentIndex, 1);
    EXPECT_STREQ(Entry(*history, history->fCurrentEntry)->fURL, two.c_str());
    EXPECT_EQ(std::string(TBrowser_WindowRootPaneURL(&fBrowser, fWindow)), two);
    // A page read back into the window by the host's own text is no step.
    ASSERT_TRUE(LoadPageText(fRoot, "<p>written</p>", "about:written"));
    (void)RunBrowser();
    EXPECT_EQ(history->fLength, 2);
    // Back gives the page up again before it is a step; the window stays.
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, two.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    (void)RunBrowser();
    EXPECT_EQ(history->fLength, 2);
    EXPECT_EQ(history->fCurrentIndex, 1);
    EXPECT_EQ(Shown(fRoot), "about:written");
}

// A step back keeps the window on the entry it shows until the step's page
// arrives: a second step meanwhile is refused, a load the host turns down
// leaves the window where it was (and free to step again), and the page's
// arrival moves it. Within a frameset the frame's arrival does the same.
TEST_F(FramesetPageTest, AStepMovesTheWindowOnlyWhenItsPageArrives)
{
    Open("one.html");
    Open("two.html");
    TBrowserHistory* history = &fWindow->fHistory;
    ASSERT_EQ(history->fCurrentIndex, 1);
    const tova_pix first = TBrowserHistory_EntryAt(history, 0);

    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    EXPECT_EQ(history->fCurrentIndex, 1) << "the page left is current while the step's page loads";
    EXPECT_EQ(history->fPendingEntry, first);
    EXPECT_EQ(TBrowserHistory_BackForw(history, -1, 0, nullptr), tova_false) << "one move at a time";
    TBrowserCommand* load = TBrowser_CommandFetch(&fBrowser, nullptr);
    ASSERT_NE(load, nullptr);
    ASSERT_EQ(load->fType, TOVA_BROWSER_CMD_LOAD);
    EXPECT_EQ(AnswerOrDrop(&fBrowser, load, 0, false), 1);
    TBrowser_CommandDrop(&fBrowser, load);
    EXPECT_EQ(history->fCurrentIndex, 1) << "the host said no: the window stays";
    EXPECT_EQ(history->fPendingEntry, tova_pix_nil);
    EXPECT_EQ(Shown(fRoot), "two.html");
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    TBrowser_WindowAbort(&fBrowser, fWindow);
    EXPECT_EQ(history->fPendingEntry, tova_pix_nil) << "a stopped step waits for nothing";
    EXPECT_EQ(history->fCurrentIndex, 1);

    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    EXPECT_EQ(history->fCurrentIndex, 1);
    (void)RunBrowser();
    EXPECT_EQ(Shown(fRoot), "one.html");
    EXPECT_EQ(history->fCurrentIndex, 0);
    EXPECT_EQ(history->fPendingEntry, tova_pix_nil);

    Write("set.html", "<html><frameset cols='30%,*'><frame name=menu src=menu.html>"
                      "<frame name=main src=one.html></frameset></html>");
    Open("set.html");
    TBrowserPane* menu = fRoot->fFirstChild;
    ASSERT_NO_FATAL_FAILURE(FollowFirstLink(menu));
    ASSERT_EQ(Tree(fRoot), "menu=menu.html main=two.html");
    const int32_t at = history->fCurrentIndex;
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    EXPECT_EQ(history->fCurrentIndex, at) << "the frame's page is still on its way";
    int32_t loads = 0;
    for (int32_t i = 0; i < TBrowser_CommandNum(&fBrowser); ++i) {
        TBrowserCommand queued{};
        if (TBrowser_CommandPeek(&fBrowser, TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, i), &queued) &&
            queued.fType == TOVA_BROWSER_CMD_LOAD) {
            ++loads;
            EXPECT_EQ(queued.fPane, menu->fNextSibling);
            EXPECT_EQ(queued.fByFlags & TOVA_CONTENT_BY_HISTORY, TOVA_CONTENT_BY_HISTORY_BACK) << "a step back";
        }
    }
    EXPECT_EQ(loads, 1) << "only the frame that changed";
    EXPECT_EQ(history->fPendingEntry, TBrowserHistory_EntryAt(history, at - 1));
    (void)RunBrowser();
    EXPECT_EQ(Tree(fRoot), "menu=menu.html main=one.html");
    EXPECT_EQ(history->fCurrentIndex, at - 1);
    EXPECT_EQ(history->fPendingEntry, tova_pix_nil);
    // The frames stand for their nodes in the entry now shown; a frame that goes lets its node go.
    TBrowserPane* main = menu->fNextSibling;
    const THistoryNodePin node =
        Node(*history, iTBrowserHistory_FindPaneNode(history, Entry(*history, history->fCurrentEntry).Get(), main));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->fPane, main);
    EXPECT_NE(node->fBase & kHistoryNode_Bound, 0u);
    TBrowserHistory_UnbindPane(history, main);
    EXPECT_EQ(node->fPane, nullptr);
    EXPECT_EQ(node->fBase & kHistoryNode_Bound, 0u);
}

// In a nested frameset too, a step back within the page loads only the frame
// that changed: the frames beside it and around it keep their pages.
TEST_F(FramesetPageTest, AStepWithinANestedFramesetLoadsOnlyTheChangedFrame)
{
    Write("nest.html", "<html><frameset cols='30%,*'><frame name=menu src=menu.html>"
                       "<frameset rows='50%,*'><frame name=main src=one.html><frame name=low src=two.html>"
                       "</frameset></frameset></html>");
    Open("nest.html");
    ASSERT_EQ(Tree(fRoot), "menu=menu.html [main=one.html low=two.html]");
    TBrowserPane* menu = fRoot->fFirstChild;
    TBrowserPane* low = menu->fNextSibling->fFirstChild->fNextSibling;
    TContent* menuPage = menu->fPageContent;
    TContent* lowPage = low->fPageContent;
    ASSERT_NO_FATAL_FAILURE(FollowFirstLink(menu));
    ASSERT_EQ(Tree(fRoot), "menu=menu.html [main=two.html low=two.html]");
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    (void)RunBrowser();
    EXPECT_EQ(Tree(fRoot), "menu=menu.html [main=one.html low=two.html]");
    EXPECT_EQ(menu->fPageContent, menuPage) << "the menu was not loaded again";
    EXPECT_EQ(low->fPageContent, lowPage) << "nor the frame beside the changed one";
}

// The page's local parameters that a new page does not keep come back with
// the page when the window steps back to it.
TEST_F(FramesetPageTest, APagesLocalParametersComeBackWithItsStep)
{
    ValueParam param{};
    ASSERT_EQ(TBrowserLocalParam_Initialize(&param.fHead, 77, nullptr, int32_t(sizeof(ValueParam)), nullptr), 1);
    param.fValue = 5;
    auto value = [&]() { return ParamValue(77, fRoot->fLocalParams); };
    Open("one.html");
    ASSERT_EQ(TBrowserPane_SetLocalParam(fRoot, &param.fHead, tova_false), 1);
    Open("two.html");
    ASSERT_EQ(value(), -1) << "the next page does not keep it";
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    (void)RunBrowser();
    ASSERT_EQ(Shown(fRoot), "one.html");
    EXPECT_EQ(value(), 5);
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, 1);
    (void)RunBrowser();
    EXPECT_EQ(value(), -1) << "the page ahead had none";
}

// A frame's page gets its local parameters back with its step, and the
// copies a step kept go with it.
TEST_F(FramesetPageTest, AFramesLocalParametersComeBackWithItsStep)
{
    int32_t& alive = gAliveParams;
    alive = 0;
    ValueParam param{};
    ASSERT_EQ(InitCountedParam(&param, 79), 1);
    param.fValue = 6;
    Write("set.html", "<html><frameset cols='30%,*'><frame name=menu src=menu.html>"
                      "<frame name=main src=one.html></frameset></html>");
    Open("set.html");
    TBrowserPane* menu = fRoot->fFirstChild;
    TBrowserPane* main = menu->fNextSibling;
    auto value = [&]() { return ParamValue(79, main->fLocalParams); };
    alive = 1;
    ASSERT_EQ(TBrowserPane_SetLocalParam(main, &param.fHead, tova_false), 1);
    ASSERT_NO_FATAL_FAILURE(FollowFirstLink(menu));
    ASSERT_EQ(Tree(fRoot), "menu=menu.html main=two.html");
    EXPECT_EQ(value(), -1) << "the frame's next page does not keep it";
    EXPECT_EQ(alive, 1) << "the step's copy stays";
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    (void)RunBrowser();
    ASSERT_EQ(Tree(fRoot), "menu=menu.html main=one.html");
    EXPECT_EQ(value(), 6);
    TBrowserHistory_DeleteAll(&fWindow->fHistory);
    TBrowser_RemoveLocalParams(&fBrowser, main->fLocalParams);
    EXPECT_EQ(alive, 0) << "every copy went with its step or its page";
}

// The parameters an entry kept go with the entry, whoever deletes it.
TEST_F(FramesetPageTest, AnEntrysKeptLocalParametersGoWithIt)
{
    int32_t& alive = gAliveParams;
    ValueParam param{};
    ASSERT_EQ(InitCountedParam(&param, 78), 1);
    for (const bool embedder : {false, true}) {
        SCOPED_TRACE(embedder);
        const TBrowserHistoryDeleteEntryProc own = [](TBrowserHistory* history, tova_pix entry) {
            const tova_pix next = Entry(*history, entry)->fNext;
            iTBrowserHistory_FreeEntryItem(history, entry);
            return next;
        };
        fWindow->fHistory.fClass->fDeleteEntryProc = embedder ? own : nullptr;
        Open("one.html");
        alive = 1;
        ASSERT_EQ(TBrowserPane_SetLocalParam(fRoot, &param.fHead, tova_false), 1);
        Open("two.html");
        ASSERT_EQ(alive, 1) << "the page's own parameter went, the entry's copy stays";
        TBrowserHistory_Clear(&fWindow->fHistory, tova_true, tova_true);
        EXPECT_EQ(alive, 0) << "the entry's copy went with the entry";
    }
    fWindow->fHistory.fClass->fDeleteEntryProc = nullptr;
}

// Frames beyond the browser's pane limit are refused (the host is told) and
// the page still shows; so is a frameset nested deeper than the panes go.
TEST_F(FramesetPageTest, FramesPastThePaneLimitAreRefusedAndThePageStillShows)
{
    struct Row {
        const char* name;
        std::string html;
    };
    std::string many = "<html><frameset cols='" + std::string(199, '*') + "'>";
    for (int i = 1; i < 199; i += 2) many[many.find('*', 0) + i] = ',';
    for (int i = 0; i < 100; ++i) many += "<frame src=one.html>";
    many += "</frameset></html>";
    std::string deep = "<html>";
    for (int i = 0; i < 10; ++i) deep += "<frameset rows='*,*'>";
    deep += "<frame src=one.html>";
    for (int i = 0; i < 10; ++i) deep += "<frame src=two.html></frameset>";
    deep += "</html>";
    for (const Row& row : {Row{"100 frames", many}, Row{"nested 10 deep", deep}}) {
        SCOPED_TRACE(row.name);
        Write("big.html", row.html);
        Open("big.html");
        EXPECT_TRUE(fRoot->fPage.fFlags & TOVA_PANE_FRAMESET_MADE);
        EXPECT_LE(TBrowser_PaneCount(&fBrowser), kBrowserPaneClass_MaxPanes);
        EXPECT_GT(TBrowser_PaneCount(&fBrowser), 2) << "the frames that fit have their panes";
        EXPECT_TRUE(fRoot->fFirstChild);
    }
}

// An inline frame takes the box its style gives it, as a picture would: an
// atomic inline, or a floated, positioned or block box of its own. One that
// gets no box has its pane hidden; its page still loads in it.
TEST_F(FramesetPageTest, AnInlineFrameTakesTheBoxOfItsStyleAndOneWithoutABoxIsHidden)
{
    struct Row {
        const char* fStyle;
        int32_t fBind;  // 0: no box
    } const rows[] = {
        {"", TOVA_EDITOR_BIND_IFRAME},
        {"float:left", TOVA_EDITOR_BIND_IFRAME + 1},
        {"position:absolute;left:5px", TOVA_EDITOR_BIND_IFRAME + 2},
        {"position:fixed", TOVA_EDITOR_BIND_IFRAME + 2},
        {"display:block", TOVA_EDITOR_BIND_IFRAME + 3},
        {"display:list-item", TOVA_EDITOR_BIND_IFRAME + 3},
        {"display:inline-block", TOVA_EDITOR_BIND_IFRAME},
        {"display:none", 0},
        {"display:table-column", 0},
    };
    fPanes.fWords[kAWSSlot_ShowPane] = reinterpret_cast<void*>(FakeShowPane);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fStyle);
        gHiddenHosts.clear();
        Write("inline.html", std::string("<html><body><p>a<iframe src=one.html style='") + row.fStyle +
                                 "'></iframe>b</p></body></html>");
        Open("inline.html");
        const std::vector<tova_pix> frames = ItemsOf(TOVA_HTML_TAG_IFRAME);
        ASSERT_EQ(frames.size(), 1u);
        TPageEditor* editor = &TBrowserPane_PageParts(fRoot)->fLayout.fEditor;
        const tova_pix box = TPageEditor_ElementBoxPix(editor, frames[0]);
        EXPECT_EQ(box ? TPageEditor_ElementBindType(editor, frames[0]) : 0, row.fBind);
        ASSERT_NE(fRoot->fFirstChild, nullptr) << "the frame has its pane";
        EXPECT_EQ(Shown(fRoot->fFirstChild), "one.html");
        const bool hidden = std::find(gHiddenHosts.begin(), gHiddenHosts.end(), TBrowserPane_HostPane(fRoot->fFirstChild)) !=
                            gHiddenHosts.end();
        EXPECT_EQ(hidden, row.fBind == 0);
        if (box) {
            const tova_pix content = TPageEditor_CopyOf<TEditorInline>(editor, box).fContent;
            EXPECT_EQ(TPageEditor_ItemTypeID(editor, content), TOVA_EDITOR_TYPEID_IFRAME);
        }
    }
}

// A scroll of the page refreshes what shows of the inline frames in it too:
// an inline frame scrolled out of the view stops its blinking text, and
// starts it again once it is back.
TEST_F(FramesetPageTest, AScrollStopsTheTimersOfAnInlineFrameItHidesAndStartsThemOnceItShowsAgain)
{
    Write("blinking.html", "<html><body><p><blink>blinking words</blink></p></body></html>");
    Write("holder.html", "<html><body><iframe src=blinking.html width=100 height=50></iframe>"
                         "<div style=\"height:3000px\"></div><p>end</p></body></html>");
    Open("holder.html");
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(Shown(frame), "blinking.html");
    TPageDepot* depot = TBrowserPane_PageDepot(frame);
    ASSERT_NE(depot, nullptr);
    const tova_pix timer = TPageDepot_FindTimer(depot, TOVA_PAGETIMER_TYPE_BLINK);
    ASSERT_NE(timer, tova_pix_nil);
    // The display here gives the frame no size of its own: the frame's box does.
    const TRect own{0, 0, 100, 50};
    TBrowserPane_SetViewRect(frame, &own);
    TPageLayout_RefreshVisible(TBrowserPane_PageLayout(frame));
    ASSERT_TRUE(TPageDepot_IsTimerScheduled(depot, timer)) << "the frame shows, so its text blinks";

    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 2000), 1);
    EXPECT_FALSE(TPageDepot_IsTimerScheduled(depot, timer)) << "scrolled out of the view with the page holding it";
    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 0), 1);
    EXPECT_TRUE(TPageDepot_IsTimerScheduled(depot, timer)) << "back in the view";
}

// The window's frame moves go round the frames of a frameset page in
// document order, and the chosen frame becomes the window's selected pane.
TEST_F(FramesetPageTest, TheWindowsFrameMovesGoRoundTheFramesAndChooseOne)
{
    Write("set.html", "<html><frameset cols='30%,*'><frame name=menu src=menu.html>"
                      "<frame name=main src=one.html></frameset></html>");
    Open("set.html");
    TBrowserPane* menu = fRoot->fFirstChild;
    ASSERT_NE(menu, nullptr);
    TBrowserPane* main = menu->fNextSibling;
    EXPECT_TRUE(TBrowser_WindowHasNextSplitFrame(&fBrowser, fWindow));
    std::vector<std::string> visited;
    for (int i = 0; i < 3; ++i) {
        TBrowser_WindowNextFrame(&fBrowser, fWindow);
        visited.push_back(Name(TBrowserWindow_FocusedPane(fWindow)));
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"main", "menu", "main"}));
    ASSERT_EQ(TBrowser_WindowSelectPane(&fBrowser, fWindow, main), 1);
    EXPECT_EQ(fWindow->fSelectedPane, main);
}

// A frame shown alone over the window whose link, form or script sends
// another frame to a page gives the window back to the frameset, so that
// the user sees the page arrive; one that loads its own page stays alone.
TEST_F(FramesetPageTest, ASelectedFrameSendingAnotherOnShowsTheFramesetAgain)
{
    Write("side.html", "<html><body><script>var s = 1;</script><a href=two.html target=main>two</a></body></html>");
    const struct Row {
        const char* fName;
        bool fLink;           // the first link followed, else the script below
        const char* fScript;  // run by the selected frame's page
        const char* fTree;
        bool fStaysSelected;
    } rows[] = {
        {"its link into the frame beside", true, nullptr, "side=side.html main=two.html", false},
        {"its script sending the frame beside", false, "parent.main.location = 'two.html'",
         "side=side.html main=two.html", false},
        {"its script sending itself", false, "location = 'two.html'", "side=two.html main=one.html", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Write("set.html", "<html><frameset cols='30%,*'><frame name=side src=side.html>"
                          "<frame name=main src=one.html></frameset></html>");
        Open("set.html");
        TBrowserPane* side = fRoot->fFirstChild;
        ASSERT_NE(side, nullptr);
        ASSERT_EQ(TBrowser_WindowSelectPane(&fBrowser, fWindow, side), 1);
        if (row.fLink) {
            ASSERT_NO_FATAL_FAILURE(FollowFirstLink(side));
        } else {
            ASSERT_NE(side->fScriptContext, nullptr);
            (void)DOMPageRun(side->fScriptContext, row.fScript);
            (void)RunBrowser();
        }
        EXPECT_EQ(Tree(fRoot), row.fTree);
        EXPECT_EQ(fWindow->fSelectedPane, row.fStaysSelected ? side : nullptr);
        (void)TBrowser_WindowSelectPane(&fBrowser, fWindow, nullptr);
    }
}

// Each frame-type element's record is complete once its end was scanned, and
// a frameset is not laid out before it is: its cells go to all its frames.
TEST_F(BrowserPageTest, AFramesetWaitsForItsEndBeforeItIsLaidOut)
{
    ASSERT_TRUE(Load("<html><frameset cols='*,*'><frame src=a.html><frameset rows=*><frame src=b.html>"
                     "</frameset></frameset></html>"));
    RunWindow();
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    TPageDepot* depot = &parts->fDepot;
    int32_t records = 0;
    TPageDepot_EachFrame(depot, [&](tova_pix, const TPageFrame& f) {
        ++records;
        EXPECT_TRUE(f.fFrameFlag & TOVA_PAGEFRAME_FLAG_COMPLETE);
        return false;
    });
    EXPECT_EQ(records, 4);
    const tova_pix outer = TTree_FirstChild(&depot->fTree, depot->fFrameRoot);
    const tova_pix element = TPageDepot_ReadFrame(depot, outer).fFrameElement;
    EXPECT_EQ(THTMLPageMaker_StyleElementStart(&parts->fPageMaker, element), 0);
    // Set up again (the element parsed again) it waits for its end once more.
    ASSERT_EQ(THTMLPageMaker_ScanElementStart(&parts->fPageMaker, element), 0);
    EXPECT_FALSE(TPageDepot_ReadFrame(depot, outer).fFrameFlag & TOVA_PAGEFRAME_FLAG_COMPLETE);
    EXPECT_EQ(THTMLPageMaker_StyleElementStart(&parts->fPageMaker, element), TOVA_E_WOULDBLOCK);
    ASSERT_EQ(THTMLPageMaker_ScanElementEnd(&parts->fPageMaker, element), 0);
    EXPECT_EQ(THTMLPageMaker_StyleElementStart(&parts->fPageMaker, element), 0);
}

// A frameset's onload and onunload act as the page's (listeners on the
// document itself), as a body's do, each listened to once.
TEST_F(BrowserPageTest, AFramesetsLoadAndUnloadHandlersAreThePages)
{
    ASSERT_TRUE(Load("<html><frameset cols='*,*' onload='a()' onunload='b()'><frame src=a.html>"
                     "<frame src=b.html></frameset></html>"));
    RunWindow();
    const TPageScriptContext* scripts = fRoot->fScriptContext;
    ASSERT_NE(scripts, nullptr);
    TPageOutline* outline = &TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fOutline;
    const uint32_t document = uint32_t(TPageOutline_Root(outline));
    auto* context = const_cast<TPageScriptContext*>(scripts);
    for (const int32_t event : {12, 13}) {
        SCOPED_TRACE(event);
        const TPageScriptListener* listener = TPageDepot_FindListener(context, document, 7, event);
        ASSERT_NE(listener, nullptr);
        int32_t count = 0;
        for (const TPageScriptListener* l = scripts->fListeners; l; l = l->fNext)
            count += l->fTarget == document && l->fEvent == event ? 1 : 0;
        EXPECT_EQ(count, 1);
    }
}

// A magnified page's framesets scale their pixel lengths by its
// magnification over 256; an unmagnified page's scale none (0 over 0).
TEST_F(BrowserPageTest, AMagnifiedPagesFramesetsScaleTheirPixelLengths)
{
    struct Row {
        uint32_t fMagFlags;
        int32_t fFactor;
        int32_t fNumerator, fDenominator;
    } const rows[] = {{0, 512, 0, 0}, {1, 512, 512, 256}, {2, 512, 0, 0}, {1, 384, 384, 256}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fFactor * 10 + int32_t(row.fMagFlags));
        fRoot->fPage.fMagFlags = row.fMagFlags;
        fRoot->fPage.fMagFactor[0] = row.fFactor;
        ASSERT_TRUE(Load("<html><frameset cols='100,*'><frame src=a.html><frameset rows=*><frame src=b.html>"
                         "</frameset></frameset></html>"));
        RunWindow();
        TPageDepot* depot = &TBrowserPane_PageParts(fRoot)->fDepot;
        TPageDepot_EachFrame(depot, [&](tova_pix, const TPageFrame& f) {
            if (f.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMESET) {
                EXPECT_EQ(f.fFrameSet.fScaleNumerator, row.fNumerator);
                EXPECT_EQ(f.fFrameSet.fScaleDenominator, row.fDenominator);
            }
            return false;
        });
    }
    fRoot->fPage.fMagFlags = 0;
    fRoot->fPage.fMagFactor[0] = 0;
}

// A frame's record goes among its siblings' where its element stands in the
// document, whatever order the elements are scanned in (a script may open
// one before the frames already scanned): the order gives each frame its cell.
TEST_F(BrowserPageTest, FrameRecordsFollowTheDocumentOrderOfTheirElementsWhateverTheScanOrder)
{
    ASSERT_NE(LaidOut("<html><body><iframe name=a></iframe><p><iframe name=b></iframe></p>"
                      "<iframe name=c></iframe></body></html>"),
              nullptr);
    TBrowserPageParts* parts = TBrowserPane_PageParts(fRoot);
    TPageDepot* depot = &parts->fDepot;
    TPageOutline* outline = &parts->fNetDocs.fCurrent->fOutline;
    std::vector<tova_pix> frames;
    auto collect = [&](auto&& self, tova_pix at) -> void {
        if (TPageOutline_HTMLToken(outline, at) == TOVA_HTML_TAG_IFRAME) frames.push_back(at);
        for (tova_pix c = TTree_FirstChild(&outline->fTree, at); c; c = TTree_Next(&outline->fTree, c)) self(self, c);
    };
    collect(collect, TPageOutline_Root(outline));
    ASSERT_EQ(frames.size(), 3u);
    auto names = [&] {
        std::string out;
        TPageDepot_EachFrame(depot, [&](tova_pix, const TPageFrame& f) {
            if (f.fFrameName) out += TURLStringText(f.fFrameName).Text();
            return false;
        });
        return out;
    };
    ASSERT_EQ(names(), "abc");
    // Each element scanned again as new, the last first: its second record
    // goes right after its first, before the records of the elements after it.
    for (const int32_t nth : {2, 0, 1}) {
        SCOPED_TRACE(nth);
        THTMLPageMaker_SetElementWord(&parts->fPageMaker, frames[size_t(nth)], TOVA_HTML_WORD(uFrameElement.fPageFrame),
                                      0);
        ASSERT_EQ(THTMLPageMaker_ScanElementStart(&parts->fPageMaker, frames[size_t(nth)]), 0);
    }
    EXPECT_EQ(names(), "aabbcc");
}

}  // namespace

namespace {

// A frameset's pane is painted by its toolkit pane, which draws the frames
// and their borders: its own page draws nothing over them. A frame's pane
// paints its page as any pane does.
std::vector<std::pair<uint32_t, TRect>> gFrameSetPaints;
int32_t gPageFills = 0;
TEST_F(FramesetPageTest, AFramesetsPaneIsPaintedByItsToolkitPane)
{
    Write("pair.html", "<html><frameset cols='*,*'><frame name=l src=one.html><frame name=r src=two.html>"
                       "</frameset></html>");
    Open("pair.html");
    ASSERT_TRUE(TBrowserPane_Flags(fRoot) & TOVA_PANE_FRAMESET);
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    TPageLayout* layout = TBrowserPane_PageLayout(fRoot);
    TPageLayout* frame_layout = TBrowserPane_PageLayout(frame);
    ASSERT_NE(layout, nullptr);
    ASSERT_NE(frame_layout, nullptr);
    static const TBrowserWindowToolkitProcs toolkit{
        nullptr, nullptr, nullptr,
        [](tova_handle plate, void*, const TRect* rect) { gFrameSetPaints.emplace_back(plate.fId, *rect); }};
    const TBrowserWindowToolkitProcs* was_toolkit = fBrowser.fWindowToolkitProcs;
    const tova_handle was_plates[2] = {fRoot->fPlate, frame->fPlate};
    fBrowser.fWindowToolkitProcs = &toolkit;
    fRoot->fPlate = tova_handle{7};
    frame->fPlate = tova_handle{8};
    fPanes.fWords[kAWSSlot_FillRect] = reinterpret_cast<void*>(+[](void*, void*, const TRect*, uint32_t) { ++gPageFills; });
    gFrameSetPaints.clear();
    gPageFills = 0;
    int32_t dc = 0;
    const TRect part{5, 6, 30, 20};
    TPageLayout_Paint(layout, &dc, &part);
    TPageLayout_Paint(layout, &dc, nullptr);
    const TRect whole{0, 0, layout->fHostWidth, layout->fHostHeight};
    ASSERT_EQ(gFrameSetPaints.size(), 2u);
    EXPECT_EQ(gFrameSetPaints[0].first, 7u);
    EXPECT_TRUE(TRect_IsEqual(&gFrameSetPaints[0].second, &part));
    EXPECT_TRUE(TRect_IsEqual(&gFrameSetPaints[1].second, &whole));
    EXPECT_EQ(gPageFills, 0) << "nothing of the frameset's own page is drawn over its frames";
    TPageLayout_Paint(frame_layout, &dc, &part);
    EXPECT_EQ(gFrameSetPaints.size(), 2u) << "a frame paints its own page";
    fPanes.fWords[kAWSSlot_FillRect] = nullptr;
    fRoot->fPlate = was_plates[0];
    frame->fPlate = was_plates[1];
    fBrowser.fWindowToolkitProcs = was_toolkit;
}

// A nested frameset's pane tells the host that it started showing frames:
// the notice of a started document, then of a selection for a sub-pane.
TEST_F(FramesetPageTest, ANestedFramesetsPaneTellsTheHostItShowsFrames)
{
    Write("nest.html", "<html><frameset rows='*,*'><frame src=one.html>"
                       "<frameset cols='*,*'><frame src=two.html><frame src=one.html></frameset></frameset></html>");
    fBrowser.fPaneNotices = 1;
    const std::string url = "file://" + fDir + "nest.html";
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, url.c_str(), nullptr, TOVA_CONTENT_BY_LOCATION, -1), 1);
    // The host answers every command as its reply's defaults say and notes the pane notices.
    std::vector<std::pair<TBrowserPane*, int32_t>> notices;
    for (int32_t step = 0; step < 400; ++step) {
        const int32_t wait = TBrowser_AllProgress(&fBrowser);
        const bool answered = AnswerEveryCommand(&fBrowser, [&](TBrowserCommand* command) {
                                  if (command->fType == TOVA_BROWSER_CMD_PANENOTICE)
                                      notices.emplace_back(command->fPane, command->fState);
                              }) > 0;
        if (!answered && wait != 0 && TBrowser_NumOfProgressingWindows(&fBrowser) == 0)
            break;
    }
    fBrowser.fPaneNotices = 0;
    ASSERT_NE(fRoot->fFirstChild, nullptr);
    TBrowserPane* nested = fRoot->fFirstChild->fNextSibling;
    ASSERT_NE(nested, nullptr);
    ASSERT_TRUE(nested->fPage.fFlags & TOVA_PANE_FRAMESET_NEST);
    std::vector<int32_t> own;
    for (const auto& [pane, value] : notices)
        if (pane == nested)
            own.push_back(value);
    EXPECT_EQ(own, (std::vector<int32_t>{0, 3}));
}

}  // namespace

namespace {

// The answer the pane class's frame-load procedure gives, and what it was asked.
int32_t gFrameLoadAnswer = TOVA_E_NOTFOUND;
std::vector<uint32_t> gFrameLoadFlags;
int32_t AnswerFrameLoad(TBrowserPane*, TBrowserPane*, uint32_t flags, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    gFrameLoadFlags.push_back(flags);
    return gFrameLoadAnswer;
}

// Each frame is first offered to the page's pane class as a frame load: a
// frame it loads is left to it, one it does not know loads its own page,
// and one it fails shows an empty page.
TEST_F(FramesetPageTest, AFrameIsOfferedToThePaneClassBeforeItLoadsItsOwnPage)
{
    struct Row {
        const char* name;
        int32_t answer;
        std::string shown;
        bool blank;
    };
    const Row rows[] = {
        {"not handled: the frame's own page", TOVA_E_NOTFOUND, "one.html", false},
        {"handled: nothing more", 0, "", false},
        {"failed: an empty page", -1, "about:blank", true},
    };
    Write("one_frame.html", "<html><frameset cols='*'><frame name=only src=one.html></frameset></html>");
    TBrowserPaneClass* paneClass = TBrowser_PaneClass(&fBrowser);
    const TBrowserPaneRenovateFrameProc saved = paneClass->fRenovateFrame;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gFrameLoadAnswer = row.answer;
        gFrameLoadFlags.clear();
        paneClass->fRenovateFrame = AnswerFrameLoad;
        Open("one_frame.html");
        paneClass->fRenovateFrame = saved;
        ASSERT_EQ(gFrameLoadFlags.size(), 1u);
        EXPECT_TRUE(gFrameLoadFlags[0] & 0x200000u) << "a frame's load";
        ASSERT_NE(fRoot->fFirstChild, nullptr);
        EXPECT_EQ(Shown(fRoot->fFirstChild), row.shown);
        EXPECT_EQ((fRoot->fFirstChild->fPage.fFlags2 & 0x1000u) != 0, row.blank);
    }
}

}  // namespace

namespace {

// An inline frame whose page has a pane takes the focus as a frame; one
// past the pane limit has no pane and stays an ordinary element.
TEST_F(FramesetPageTest, OnlyInlineFramesWithAPaneAreFocusableFrames)
{
    std::string page = "<html><body>";
    for (int i = 0; i < 12; ++i)
        page += "<iframe src=one.html width=20 height=20></iframe>";
    page += "</body></html>";
    Write("iframes.html", page);
    Open("iframes.html");
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    TPageEditor* editor = &TBrowserPane_PageLayout(fRoot)->fEditor;
    int32_t with = 0, without = 0;
    for (tova_pix at = TPageDepot_NextFrame(depot, tova_pix_nil); at; at = TPageDepot_NextFrame(depot, at)) {
        const TPageFrame record = TPageDepot_ReadFrame(depot, at);
        const tova_pix element = TPageEditor_WalkDown(editor, editor->fElementRoot, [&](tova_pix item) {
            return TPageEditor_ItemTypeID(editor, item) == TOVA_EDITOR_TYPEID_ELEMENT &&
                           TPageEditor_Read(editor, item, &TEditorElement::fDocNode) == record.fFrameElement
                       ? 1
                       : 0;
        });
        ASSERT_NE(element, tova_pix_nil);
        const tova_pix target = TPageEditor_FindElementEventTarget(editor, element);
        ASSERT_NE(target, tova_pix_nil);
        const bool frame = (TPageDepot_ReadEventTarget(depot, target).fFlag & TOVA_EVENTTARGET_FRAME) != 0;
        EXPECT_EQ(frame, record.fFramePane != nullptr);
        ++(record.fFramePane ? with : without);
    }
    EXPECT_GT(with, 0);
    EXPECT_GT(without, 0) << "past the pane limit";
}

// A saved frameset page holds its frames' documents only when the make
// takes the sub-panes (a window's make always does): the documents depth
// first from the pane, then the inclusions.
TEST_F(FramesetPageTest, ASavedFramesetHoldsItsFramesOnlyWithTheSubPanes)
{
    Write("saveset.html", "<html><frameset cols='*,*'><frame name=a src=one.html><frame name=b src=two.html>"
                          "</frameset></html>");
    Open("saveset.html");
    ASSERT_EQ(Tree(fRoot), "a=one.html b=two.html");
    auto made = [&](bool window, uint32_t flags) {
        std::vector<std::string> names;
        TBrowserPageSaveInfo info;
        TBrowser_InitializePageSaveInfo(&fBrowser, &info);
        const int32_t result = window ? TBrowser_WindowMakePageSaveInfo(&fBrowser, fWindow, &info, int32_t(flags))
                                      : TBrowser_PaneMakePageSaveInfo(&fBrowser, fRoot, &info, int32_t(flags));
        EXPECT_EQ(result, 0);
        for (int32_t i = 0; i < info.fItems; ++i) {
            TURLStringText url(info.fItem[i].fURL);
            const std::string text(url.Text(), size_t(url.Length()));
            names.push_back(text.substr(text.rfind('/') + 1));
        }
        TBrowser_FinalizePageSaveInfo(&fBrowser, &info);
        return names;
    };
    EXPECT_EQ(made(false, 0), (std::vector<std::string>{"saveset.html"}));
    const std::vector<std::string> all{"saveset.html", "one.html", "two.html"};
    EXPECT_EQ(made(false, TOVA_PAGESAVE_MAKE_SUBPANES), all);
    EXPECT_EQ(made(true, 0), all);
    EXPECT_EQ(TBrowser_WindowMakePageSaveInfo(&fBrowser, nullptr, nullptr, 0), -1);
}

// Each column and row of a frameset takes its border from the last cell
// that lies in it: that cell's frame, or the defaults (silver, a frame
// border, resizable) for a cell without one. The counts are the page's own:
// a frameset of 100,000 by 100,000 cells and two frames is refused as too
// many cells, and its borders are still read once per entry, not per cell.
TEST_F(FramesetPageTest, EachBorderEntryTakesTheLastCellInItsColumnOrRow)
{
    constexpr uint32_t kSilver = 0xC0C0C0;
    std::string huge;
    for (int i = 0; i < 100000; ++i) huge += i ? ",*" : "*";
    const std::string frames = "<frame name=a src=one.html bordercolor=#ff0000 frameborder=0 noresize>"
                               "<frame name=b src=two.html><frame name=c src=one.html>"
                               "<frame name=d src=two.html bordercolor=#0000ff noresize><frame name=e src=one.html>";
    struct Entry {
        uint32_t fColor;
        int32_t fNoResize;
        int32_t fFrameBorder;
        bool operator==(const Entry&) const = default;
    };
    const Entry red{0xFF0000, 1, 0}, blue{0x0000FF, 1, 1}, plain{kSilver, 0, 1}, none{kSilver, 0, 1};
    struct Row {
        const char* fName;
        std::string fSet;
        std::vector<Entry> fColumns, fRows;  // empty: not looked at
        const char* fTree;
    } const rows[] = {
        {"one cell left without a frame", "<frameset cols='*,*,*' rows='*,*'>" + frames,
         {blue, plain, none}, {plain, none}, "a=one.html b=two.html c=one.html d=two.html e=one.html ="},
        {"a cell for each frame", "<frameset cols='*,*' rows='*'><frame name=a frameborder=0 bordercolor=red noresize>"
                                  "<frame name=b noresize>",
         {red, Entry{kSilver, 1, 1}}, {Entry{kSilver, 1, 1}}, "a=about:blank b=about:blank"},
        {"more frames than cells", "<frameset cols='*'>" + frames, {red}, {red}, "a=one.html"},
        {"a huge count", "<frameset cols='" + huge + "' rows='" + huge + "'>" + frames, {}, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Write("borders.html", "<html>" + row.fSet + "</frameset></html>");
        Open("borders.html");
        EXPECT_EQ(Tree(fRoot), row.fTree);
        TPageEditor* editor = &TBrowserPane_PageParts(fRoot)->fLayout.fEditor;
        const tova_pix record = TPageEditor_RootFrameSetRecord(editor);
        ASSERT_NE(record, tova_pix_nil);
        const TFrameSetSpec& spec = TPageDepot_ReadFrame(TBrowserPane_PageDepot(fRoot), record).fFrameSet;
        ASSERT_NE(spec.fEntries, tova_handle_nil);
        const auto* entries = static_cast<const TFrameSetSpecEntry*>(tova_std_handle_lock(spec.fEntries));
        auto read = [&](int32_t from, size_t n) {
            std::vector<Entry> got;
            for (size_t k = 0; k < n; ++k) {
                const TFrameSetSpecEntry& e = entries[from + int32_t(k)];
                got.push_back(Entry{uint32_t(e.fBorderColor), e.fNoResize, e.fFrameBorder});
            }
            return got;
        };
        EXPECT_TRUE(read(0, row.fColumns.size()) == row.fColumns);
        EXPECT_TRUE(read(spec.fCols, row.fRows.size()) == row.fRows);
        if (row.fColumns.empty()) {
            // Every entry of the huge frameset lies past the frames' cells.
            EXPECT_TRUE(read(0, 1) == std::vector<Entry>{none});
            EXPECT_TRUE(read(spec.fCols + spec.fRows - 1, 1) == std::vector<Entry>{none});
        }
        tova_std_handle_unlock(spec.fEntries);
    }
}

// A frameset nested in a page's frameset is part of that page: the parent
// frame of a frame in it is the page's pane, not the nested frameset's pane
// (which shows no page of its own). "_parent" names it, as the scripts'
// `parent` does, so a link to "_parent" replaces the whole frameset.
TEST_F(FramesetPageTest, TheParentOfAFrameInANestedFramesetIsThePageHoldingIt)
{
    Write("up.html", "<html><body><a href=two.html target=_parent>up</a></body></html>");
    Write("nest.html", "<html><frameset cols='*,*'><frame name=a src=one.html><frameset rows='*,*'>"
                       "<frame name=b src=up.html><frame name=c src=one.html></frameset></frameset></html>");
    Open("nest.html");
    ASSERT_EQ(Tree(fRoot), "a=one.html [b=up.html c=one.html]");
    TBrowserPane* a = fRoot->fFirstChild;
    TBrowserPane* nested = a->fNextSibling;
    TBrowserPane* b = nested->fFirstChild;
    struct Row {
        const char* fName;
        TBrowserPane* fFrame;
        TBrowserPane* fParent;
    } const rows[] = {
        {"a frame of the page's frameset", a, fRoot},
        {"a frame of the nested frameset", b, fRoot},
        {"the nested frameset's pane", nested, fRoot},
        {"the page", fRoot, fRoot},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(TBrowserPane_ParentFrame(row.fFrame), row.fParent);
        EXPECT_EQ(TBrowserWindow_FindTargetPane(fWindow, row.fFrame, "_parent"), row.fParent);
    }
    ASSERT_NO_FATAL_FAILURE(FollowFirstLink(b));
    EXPECT_EQ(Shown(fRoot), "two.html");
    EXPECT_EQ(Tree(fRoot), "");
}

// The select key follows a link into the frame its target names, however
// long the name.
TEST_F(FramesetPageTest, ALinkLoadsIntoTheFrameOfALongName)
{
    const std::string name(70, 'n');
    Write("longmenu.html", "<html><body><a href=two.html target=" + name + ">two</a></body></html>");
    Write("longset.html", "<html><frameset cols='*,*'><frame name=menu src=longmenu.html><frame name=" + name +
                              " src=one.html></frameset></html>");
    Open("longset.html");
    ASSERT_EQ(Tree(fRoot), "menu=longmenu.html " + name + "=one.html");
    ASSERT_NO_FATAL_FAILURE(FollowFirstLink(fRoot->fFirstChild));
    EXPECT_EQ(Tree(fRoot), "menu=longmenu.html " + name + "=two.html");
}

}  // namespace

// The BREK08-2nd handsets (the depot class's fFramesOlder) show a frame or
// an inline frame whose source is its own page, where the newest refuse
// it; a page framing itself then stops once it holds itself one level
// deep, instead of nesting until the panes run out and loading itself at
// every level.
TEST_F(FramesetPageTest, AFrameShowingItsOwnPageNestsOnlyOnceOnTheOlderHandsets)
{
    struct Row {
        const char* fPage;
        bool fOlder;
        const char* fTree;
    } const rows[] = {
        {"self.html", false, "a=about:blank b=one.html"},
        {"self.html", true, "[a=about:blank b=one.html] b=one.html"},
        {"iself.html", false, "i=about:blank"},
        {"iself.html", true, "[i=about:blank]"},
    };
    Write("self.html", "<html><frameset rows='*,*'><frame name=a src=self.html><frame name=b src=one.html>"
                       "</frameset></html>");
    Write("iself.html", "<html><body><p>x<iframe name=i src=iself.html></iframe></p></body></html>");
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fPage) + (row.fOlder ? " older" : ""));
        TBrowser_PageDepotClass(&fBrowser)->fFramesOlder = row.fOlder ? tova_true : tova_false;
        Open(row.fPage);
        EXPECT_EQ(Tree(fRoot), row.fTree);
    }
    TBrowser_PageDepotClass(&fBrowser)->fFramesOlder = tova_false;
}

// A frameset's grid holds rows times columns frames on either handsets:
// two rows of one column bind the first two frames, the third gets no pane
// (its record is kept).
TEST_F(FramesetPageTest, AFramesetOfTwoRowsBindsTwoOfItsThreeFrames)
{
    struct Row {
        const char* fFrames;
        const char* fTree;
    } const rows[] = {
        {"<frame name=a src=one.html><frame name=b src=two.html><frame name=c src=one.html>", "a=one.html b=two.html"},
    };
    for (const Row& row : rows) {
        for (const bool older : {false, true}) {
            SCOPED_TRACE(std::string(row.fFrames) + (older ? " older" : ""));
            TBrowser_PageDepotClass(&fBrowser)->fFramesOlder = older ? tova_true : tova_false;
            Write("rows.html", std::string("<html><frameset rows='50%,*'>") + row.fFrames + "</frameset></html>");
            Open("rows.html");
            EXPECT_EQ(Tree(fRoot), row.fTree);
            int32_t records = 0;
            TPageDepot_EachFrame(TBrowserPane_PageDepot(fRoot), [&](tova_pix, const TPageFrame& f) {
                records += (f.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMESET) ? 0 : 1;
                return false;
            });
            EXPECT_EQ(records, 3);
        }
    }
    TBrowser_PageDepotClass(&fBrowser)->fFramesOlder = tova_false;
}

// An inline frame's pane size: the newest handsets take pixel lengths only
// (-1 for the rest); the BREK08-2nd ones take a percentage of the view's
// side and give 0 to a side without a length.
TEST_F(FramesetPageTest, AnInlineFramesSizeOnTheOlderHandsetsTakesPercentagesOfTheView)
{
    struct Row {
        const char* fStyle;
        bool fOlder;
        uint32_t fMagFactor;  // 0: not magnified
        int32_t fWidth, fHeight;
    } const rows[] = {
        {"width:50%", false, 0, -1, -1},
        {"width:50%", true, 0, 120, 0},
        {"width:100px;height:25%", true, 0, 100, -2},
        {"width:auto;height:30px", true, 0, 0, 30},
        {"width:100px;height:30px", true, 512, 200, 60},
        {"width:100px;height:30px", false, 512, 200, 60},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fStyle) + (row.fOlder ? " older" : "") + (row.fMagFactor ? " magnified" : ""));
        TBrowser_PageDepotClass(&fBrowser)->fFramesOlder = row.fOlder ? tova_true : tova_false;
        fRoot->fPage.fMagFlags = row.fMagFactor ? 1 : 0;
        fRoot->fPage.fMagFactor[0] = int32_t(row.fMagFactor ? row.fMagFactor : 256);
        Write("sized.html", std::string("<html><body><p><iframe src=one.html style='") + row.fStyle +
                                "'></iframe></p></body></html>");
        Open("sized.html");
        const TPageLayout* layout = fRoot->fPage.fPageLayout;
        ASSERT_NE(layout, nullptr);
        ASSERT_EQ(layout->fViewWidth, 240) << "the handset's view";
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        ASSERT_NE(depot, nullptr);
        const tova_pix record = TTree_FirstChild(&depot->fTree, depot->fFrameRoot);
        ASSERT_NE(record, tova_pix_nil);
        const TPageFrame frame = TPageDepot_ReadFrame(depot, record);
        EXPECT_EQ(frame.fFrameWidth, row.fWidth);
        EXPECT_EQ(frame.fFrameHeight, row.fHeight == -2 ? layout->fViewHeight / 4 : row.fHeight);
    }
    fRoot->fPage.fMagFlags = 0;
    fRoot->fPage.fMagFactor[0] = 256;
    TBrowser_PageDepotClass(&fBrowser)->fFramesOlder = tova_false;
}
