// The load events of a frameset whose frames hold a page with a picture and
// a page with an inline frame, heard by test listeners on the pages' element
// roots and frame elements as the loads of the documents are let through one
// by one; and the unload of the pages in the order the pane tree is walked.
#include <map>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_contentload.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/browser/tests/gif_writer_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tests/load_listen_support.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace {

// ---- A network whose loads wait until the test lets them through ----------------------------
struct HeldDocument {
    std::string fType;
    std::string fBody;
    bool fReleased = false;
};
std::map<std::string, HeldDocument> gDocuments;

struct HeldChannel {
    TContentChannelClass* fClass;
    bool fFirstHalf;  // the first half of the body is in: the rest comes a few calls later
    int32_t fPause;
};

void* HeldOpen(TContentChannelClass* klass, TContentSpec*, uint32_t)
{
    auto* channel = static_cast<HeldChannel*>(tova_std_memory_zeroalloc(int32_t(sizeof(HeldChannel))));
    if (channel)
        channel->fClass = klass;
    return channel;
}

void HeldClose(void* channel, TContentSpec*) { tova_std_memory_free(channel); }
void HeldAbort(void*, TContentSpec*) {}

int32_t HeldProgress(void* channel, TContentSpec* spec, int32_t* out_sleep)
{
    *out_sleep = 0;
    TURLStringText url(spec->fURL);
    const auto found = gDocuments.find(std::string(url.Text(), size_t(url.Length())));
    if (found == gDocuments.end()) {
        TContentSpec_SetStatusCode(spec, 404);
        return TOVA_CONTENT_SIGDONE | TOVA_CONTENT_SIGERROR;
    }
    if (!found->second.fReleased)
        return 0;
    // The body comes in two halves, so that the page exists a step before it is done.
    auto* held = static_cast<HeldChannel*>(channel);
    if (held->fFirstHalf && held->fPause-- > 0)
        return 0;
    const HeldDocument& document = found->second;
    const int32_t half = int32_t(document.fBody.size() / 2);
    const int32_t from = held->fFirstHalf ? half : 0;
    const int32_t count = held->fFirstHalf ? int32_t(document.fBody.size()) - half : half;
    if (!held->fFirstHalf) {
        const std::string header = "Content-Type: " + document.fType + "\r\n";
        TContentCoreSpec_SetHeader(spec->fCoreSpec, String_NewSS(header.data(), int32_t(header.size())));
        TContentSpec_SetStatusCode(spec, 200);
        TContentSpec_BeginWrite(spec, int32_t(document.fBody.size()));
    }
    int32_t room = 0;
    void* buffer = TContentSpec_GetWriteBuffer(spec, count, &room);
    if (buffer && room >= count)
        memcpy(buffer, document.fBody.data() + from, size_t(count));
    TContentSpec_CommitWrite(spec, buffer && room >= count ? count : 0);
    if (!held->fFirstHalf) {
        held->fFirstHalf = true;
        held->fPause = 3;
        return 0;
    }
    TContentSpec_EndWrite(spec);
    return TOVA_CONTENT_SIGDONE;
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A display that makes a host pane for every frame and lays out every frameset.
char gHosts[16];
int32_t gHostCount = 0;
int32_t CreatePane(void*, void*, int32_t* out_word, void** out_pane)
{
    if (out_word)
        *out_word = 0;
    *out_pane = gHostCount < 16 ? &gHosts[gHostCount++] : nullptr;
    return *out_pane ? 1 : 0;
}
int32_t ApplySchema(void*, void*, void*, const TFrameSetSchema*, void*, void* const*) { return 1; }
// The pane forgets its host pane itself when it goes.
void DestroyPane(void*, void*) {}
int32_t SelectPane(void*, void*, void*, int32_t) { return 1; }

class LoadEventTest : public BrowserWithShownPageTest {
protected:
    void SetUp() override
    {
        BrowserWithShownPageTest::SetUp();
        gDocuments.clear();
        ForgetLoadListeners();
        gHostCount = 0;
        TAWSInterface_Init(&fPanes);
        fPanes.fWords[kAWSSlot_CreatePane] = reinterpret_cast<void*>(CreatePane);
        fPanes.fWords[kAWSSlot_ApplyFrameSetSchema] = reinterpret_cast<void*>(ApplySchema);
        fPanes.fWords[kAWSSlot_DestroyPane] = reinterpret_cast<void*>(DestroyPane);
        fPanes.fWords[kAWSSlot_SelectPane] = reinterpret_cast<void*>(SelectPane);
        fSavedPanes = fBrowser.fAWSDisplay[0];
        fBrowser.fAWSDisplay[0] = &fPanes;
        TContentChannelClass_Initialize(&fNetwork, &fBrowser.fMIMEInfo, &fBrowser.fURLSchemeInfo);
        fNetwork.fOpen = HeldOpen;
        fNetwork.fClose = HeldClose;
        fNetwork.fProgress = HeldProgress;
        fNetwork.fAbort = HeldAbort;
        ASSERT_TRUE(TBrowser_RegisterChannel(&fBrowser, TOVA_URLSCHEME_HTTP, &fNetwork));
        TBrowser_PageDepotClass(&fBrowser)->fOperatorDepotFlags |= TOVA_DEPOT_SUBRESOURCES_ALLOWED;
    }
    void TearDown() override
    {
        fBrowser.fAWSDisplay[0] = fSavedPanes;
        BrowserWithShownPageTest::TearDown();
        gDocuments.clear();
        ForgetLoadListeners();
    }

    // Steps the browser, answering its commands as their defaults say, and
    // gives every page that is there its listeners.
    void Run(int32_t steps = 60)
    {
        for (int32_t step = 0; step < steps; ++step) {
            (void)TBrowser_AllProgress(&fBrowser);
            (void)AnswerEveryCommand(&fBrowser);
            Listen(fRoot, "page");
        }
    }
    void Release(const char* url)
    {
        gDocuments[url].fReleased = true;
        Run();
    }

    // A listener of load and unload on the page's element root and on its
    // frame, inline frame and picture elements (each named after the page,
    // then the element's place), made once per element; then the frames' pages.
    void Listen(TBrowserPane* pane, const std::string& name)
    {
        TPageDepot* depot = TBrowserPane_PageDepot(pane);
        TPageLayout* layout = TBrowserPane_PageLayout(pane);
        if (depot && layout && layout->fEditor.fElementRoot && (depot->fFlag & TOVA_DEPOT_STARTED)) {
            TPageEditor* editor = &layout->fEditor;
            Give(depot, editor, editor->fElementRoot, name);
            int32_t frames = 0;
            int32_t images = 0;
            (void)TPageEditor_WalkDown(editor, editor->fElementRoot, [&](tova_pix pix) {
                if (TPageEditor_ItemTypeID(editor, pix) != TOVA_EDITOR_TYPEID_ELEMENT)
                    return 0;
                const int32_t bind = TPageEditor_ElementBindType(editor, pix);
                if (bind == TOVA_EDITOR_BIND_FRAME || bind == TOVA_EDITOR_BIND_IFRAME)
                    Give(depot, editor, pix, name + ".frame" + std::to_string(frames++));
                else if (bind == TOVA_EDITOR_BIND_IMAGE)
                    Give(depot, editor, pix, name + ".img" + std::to_string(images++));
                return 0;
            });
        }
        int32_t child = 0;
        for (TBrowserPane* frame = pane->fFirstChild; frame; frame = frame->fNextSibling)
            Listen(frame, name + "/" + std::to_string(child++));
    }
    void Give(TPageDepot* depot, TPageEditor* editor, tova_pix element, const std::string& name)
    {
        ASSERT_TRUE(ListenForLoads(depot, editor, element, name));
    }

    // Everything heard so far in this test.
    const std::vector<std::string>& Heard()
    {
        for (std::string& line : TakeLoadEvents())
            fHeard.push_back(std::move(line));
        return fHeard;
    }

    std::vector<std::string> fHeard;
    TAWSInterface fPanes{};
    const TAWSInterface* fSavedPanes = nullptr;
    TContentChannelClass fNetwork{};
};

// A page's load waits for its inline frame, and that frame's page for its
// own: each frame's page loads, then its element in the page above hears
// it, then that page loads, up to the top. Pictures that come later fire
// their own loads after.
TEST_F(LoadEventTest, AnInlineFrameLoadsBeforeItsElementAndThePageThatHoldsIt)
{
    gDocuments["http://x.test/p.gif"] = {"image/gif", Text(Gif(4, 4, 1, 0))};
    gDocuments["http://x.test/c.html"] = {
        "text/html", "<html><body><p>c <img src=c.gif width=2 height=2></p><iframe src=d.html></iframe></body></html>"};
    gDocuments["http://x.test/c.gif"] = {"image/gif", Text(Gif(2, 2, 1, 0))};
    gDocuments["http://x.test/d.html"] = {"text/html", "<html><body>d</body></html>"};
    ASSERT_TRUE(LoadPageText(fRoot,
                             "<html><body><p>p <img src=p.gif width=4 height=4></p><iframe src=c.html></iframe></body></html>",
                             "http://x.test/p.html"));
    Run();
    EXPECT_EQ(Heard(), std::vector<std::string>{}) << "its frame still loads";
    Release("http://x.test/c.html");
    EXPECT_EQ(Heard(), std::vector<std::string>{}) << "the frame's page waits for its own frame";

    Release("http://x.test/d.html");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"load page/0/0", "load page/0.frame0", "load page/0", "load page.frame0",
                                                 "load page"}));
    Release("http://x.test/c.gif");
    Release("http://x.test/p.gif");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"load page/0/0", "load page/0.frame0", "load page/0", "load page.frame0",
                                                 "load page", "load page/0.img0", "load page.img0"}));
    Run();
    EXPECT_EQ(Heard().size(), 7u) << "each load goes once";

    // The page's own unload goes first, then its frames' down the tree.
    fHeard.clear();
    TBrowserPane* frame = fRoot->fFirstChild;
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->fFirstChild, nullptr);
    for (TBrowserPane* pane : {fRoot, frame, frame->fFirstChild})
        TBrowserPane_SetUnloadListeners(pane, 1);
    TPageUnloadEvent unload{};
    ASSERT_EQ(TBrowserPane_FireUnload(fRoot, &unload), 1);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"unload page", "unload page/0", "unload page/0/0"}));
    // Once every page's handlers are through, the pane it was fired over may
    // let its content go; until then it waits.
    EXPECT_TRUE(TBrowserPane_Flags(fRoot) & TOVA_PANE_UNLOAD_DONE);
    for (TBrowserPane* pane : {fRoot, frame, frame->fFirstChild})
        TBrowserPane_ChangeFlags(pane, 0, TOVA_PANE_UNLOAD_FIRED | TOVA_PANE_UNLOAD_DONE);
    TBrowserPane_SetUnloadListeners(fRoot, 0);
    ASSERT_EQ(TBrowserPane_FireUnload(fRoot, &unload), 1);
    EXPECT_TRUE(TBrowserPane_Flags(frame) & TOVA_PANE_UNLOAD_DONE);
    EXPECT_TRUE(TBrowserPane_Flags(fRoot) & TOVA_PANE_UNLOAD_DONE) << "only its frames listened";
    EXPECT_EQ(fRoot->fUnloadPending, 0);
}

// Pictures in before the page is finished fire their loads as it is
// finished, ahead of the page's own load.
TEST_F(LoadEventTest, PicturesInBeforeThePageIsFinishedLoadFirst)
{
    gDocuments["http://x.test/c.html"] = {"text/html", "<html><body><p>c</p></body></html>"};
    gDocuments["http://x.test/1.gif"] = {"image/gif", Text(Gif(4, 4, 1, 0)), true};
    gDocuments["http://x.test/2.gif"] = {"image/gif", Text(Gif(3, 3, 1, 0)), true};
    ASSERT_TRUE(LoadPageText(
        fRoot, "<html><body><img src=1.gif width=4 height=4><img src=2.gif width=3 height=3><iframe src=c.html></iframe>"
               "</body></html>",
        "http://x.test/p.html"));
    Run();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"load page.img0", "load page.img1"}));
    Release("http://x.test/c.html");
    EXPECT_EQ(Heard(),
        (std::vector<std::string>{"load page.img0", "load page.img1", "load page/0", "load page.frame0", "load page"}));
}

// A frameset's frames: each frame's page loads before its frame element
// in the frameset hears it, and the frameset's own load waits for both; a
// frame's page waits for its own inline frame like any page.
TEST_F(LoadEventTest, AFramesetLoadsAfterEachFrameAndItsElement)
{
    gDocuments["http://x.test/a.html"] = {"text/html", "<html><body>a</body></html>"};
    gDocuments["http://x.test/b.html"] = {"text/html", "<html><body>b <iframe src=d.html></iframe></body></html>", true};
    gDocuments["http://x.test/d.html"] = {"text/html", "<html><body>d</body></html>"};
    ASSERT_TRUE(LoadPageText(fRoot, "<html><frameset cols='*,*'><frame src=a.html><frame src=b.html></frameset></html>",
                             "http://x.test/set.html"));
    Run();
    TPageDepot* frameset = TBrowserPane_PageDepot(fRoot);
    EXPECT_EQ(Heard(), std::vector<std::string>{}) << "b waits for its inline frame, a still loads";
    EXPECT_FALSE(TPageDepot_AllFramesLoaded(frameset, tova_false));
    Release("http://x.test/d.html");
    // The frameset's frame element of b hears its frame's load too.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"load page/1/0", "load page/1.frame0", "load page/1", "load page.frame1"}));
    EXPECT_FALSE(TPageDepot_AllFramesLoaded(frameset, tova_false)) << "a still loads";
    Release("http://x.test/a.html");
    EXPECT_TRUE(TPageDepot_AllFramesLoaded(frameset, tova_false));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"load page/1/0", "load page/1.frame0", "load page/1", "load page.frame1",
                                                 "load page/0", "load page.frame0", "load page"}));
}

// A frame inside a nested frameset: its record lies in the outer frameset's
// depot, whose frame element hears the frame's load.
TEST_F(LoadEventTest, AFrameOfANestedFramesetLoadsThroughTheOuterFrameset)
{
    gDocuments["http://x.test/a.html"] = {"text/html", "<html><body>a <iframe src=d.html></iframe></body></html>", true};
    gDocuments["http://x.test/d.html"] = {"text/html", "<html><body>d</body></html>"};
    ASSERT_TRUE(LoadPageText(fRoot, "<html><frameset cols='*,*'><frame src=about:blank>"
                                    "<frameset rows='*'><frame src=a.html></frameset></frameset></html>",
                             "http://x.test/set.html"));
    Run();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"load page/0", "load page.frame0"})) << "only the blank frame is in";
    fHeard.clear();
    Release("http://x.test/d.html");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"load page/1/0/0", "load page/1/0.frame0", "load page/1/0",
                                                 "load page.frame1", "load page"}));
}

// An inline frame a script takes out of the page while its page still loads
// (the script may keep the element to put it back) is no frame of the page
// any more: the page's load waits for it no longer. One moved within the
// page is still waited for; one out of the page that got no pane (the
// browser's panes ran out) goes as quietly.
TEST_F(LoadEventTest, APageLoadsWithoutTheInlineFrameTakenOutOfIt)
{
    constexpr int32_t kMorePanes = 12;
    struct Row {
        const char* fName;
        int32_t fFrames;
        bool fPaneless;  // the frame acted on is one without a pane
        bool fMoved;     // else taken out
        bool fLoads;
    } const rows[] = {
        {"taken out", 1, false, false, true},
        {"moved within the page", 1, false, true, false},
        {"taken out without a pane", kMorePanes, true, false, false},
    };
    gDocuments["http://x.test/c.html"] = {"text/html", "<html><body><p>c</p></body></html>"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fHeard.clear();
        std::string page = "<html><body><p>p</p>";
        for (int32_t i = 0; i < row.fFrames; ++i)
            page += "<iframe src=c.html></iframe>";
        ASSERT_TRUE(LoadPageText(fRoot, (page + "</body></html>").c_str(), "http://x.test/p.html"));
        Run();
        EXPECT_EQ(Heard(), std::vector<std::string>{}) << "its frames still load";
        TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
        tova_pix element = tova_pix_nil;
        TPageDepot_EachFrame(depot, [&](tova_pix, const TPageFrame& frame) {
            if ((frame.fFramePane == nullptr) == row.fPaneless)
                element = frame.fFrameElement;
            return element != tova_pix_nil;
        });
        ASSERT_NE(element, tova_pix_nil) << "no such frame";
        TNetDoc* doc = TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent;
        TTree* tree = &doc->fOutline.fTree;
        const tova_pix parent = TTree_Parent(tree, element);
        ASSERT_EQ(row.fMoved ? TNetDoc_InsertNodes(doc, parent, TTree_FirstChild(tree, parent), element, element, 0)
                             : TNetDoc_RemoveNodes(doc, parent, element, element, 0),
                  0);
        Run();
        EXPECT_EQ(TPageDepot_AllFramesLoaded(depot, tova_false) != 0, row.fLoads);
        EXPECT_EQ(Heard(), row.fLoads ? std::vector<std::string>{"load page"} : std::vector<std::string>{});
    }
}

}  // namespace

namespace {

using PageRefreshTest = BrowserWithShownPageTest;

// A page's own refresh (its meta element) waits from the page's end for its
// delay, then asks for its page.
TEST_F(PageRefreshTest, APageThatAsksForARefreshAsksForItsURLOnceItsDelayHasPassed)
{
    TovaTestClock::Set(0);
    ASSERT_TRUE(LoadShown("<meta http-equiv=refresh content='1; url=http://h/next.html'><p>x</p>"));
    const TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    ASSERT_NE(depot, nullptr);
    ASSERT_EQ(depot->fRefreshDelay, 1000);
    EXPECT_NE(depot->fFlag & TOVA_DEPOT_REFRESH_ARMED, 0u) << "the finished page arms its refresh";
    EXPECT_EQ(TakeLoadsFor(fRoot), 0);
    TovaTestClock::Advance(1001);
    (void)TBrowser_WindowProgress(&fBrowser, fWindow);
    EXPECT_EQ(TakeLoadsFor(fRoot), 1) << "the refresh asked for its page";
    EXPECT_EQ(depot->fFlag & TOVA_DEPOT_REFRESH_ARMED, 0u);
}

}  // namespace
