// The browser without a display: what the null interfaces answer, how the
// crawler answers its window's commands and gathers links, and a download
// stepped to its end with nobody to ask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_null.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace {

using namespace tova2;

// Entry n of a table of untyped pointers, called as the type F the caller names. The cast checks
// nothing, so F has to be spelled out for the slot at each call.
template <typename F>
F Slot(const void* const* table, int32_t n)
{
    return reinterpret_cast<F>(const_cast<void*>(table[n]));
}

TEST(NullDisplay, EveryScreenQueryAnswers640By480)
{
    const void* const* d = TBrowser_NullDisplayProcs();
    using Size = void (*)(void*, int32_t*, int32_t*);
    for (int32_t slot : {13, 14}) {
        int32_t width = 0, height = 0;
        // The display argument is null, so the size cannot depend on a display object. Both
        // outputs start at 0, which makes 640 and 480 the call's own work.
        Slot<Size>(d, slot)(nullptr, &width, &height);
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 480);
    }
    TRect clip{};
    Slot<void (*)(void*, void*, TRect*)>(d, 44)(nullptr, nullptr, &clip);
    EXPECT_EQ(clip.fX, 0);
    EXPECT_EQ(clip.fY, 0);
    EXPECT_EQ(clip.fWidth, 640);
    EXPECT_EQ(clip.fHeight, 480);
}

TEST(NullDisplay, FixedAnswers)
{
    const void* const* d = TBrowser_NullDisplayProcs();
    // The first two entries hold no function, so a caller has to test them before calling. Entry 2
    // is filled.
    EXPECT_EQ(d[0], nullptr);
    EXPECT_EQ(d[1], nullptr);
    EXPECT_NE(d[2], nullptr);
    using Word = intptr_t (*)();
    for (int32_t slot : {3, 27, 35})
        EXPECT_EQ(Slot<Word>(d, slot)(), 0) << slot;
    for (int32_t slot : {34, 36, 37, 39, 54})
        EXPECT_EQ(Slot<Word>(d, slot)(), 1) << slot;
    EXPECT_NE(Slot<const void* (*)()>(d, 9)(), nullptr);

    struct Grid {
        int32_t fRows, fColumns;
    } grid{2, 3};
    // One word more than the 2 by 3 grid needs: the call fills 2 * 3 = 6 words with 1, and the
    // seventh must stay 0, which shows it does not write past rows times columns.
    intptr_t panes[7] = {};
    EXPECT_EQ((Slot<int32_t (*)(void*, void*, void*, const Grid*, intptr_t*)>(d, 25)(nullptr, nullptr, nullptr, &grid,
                                                                                    panes)),
              1);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(panes[i], 1);
    EXPECT_EQ(panes[6], 0);

    intptr_t window = 0, pane = 0;
    EXPECT_EQ((Slot<int32_t (*)(void*, void*, const void*, intptr_t*, intptr_t*)>(d, 28)(nullptr, nullptr, nullptr,
                                                                                       &window, &pane)),
              1);
    EXPECT_EQ(window, 1);
    EXPECT_EQ(pane, 1);
    // Starts at 7 so that the 0 expected below must have been written by the call; the return
    // value 1 alone would not show that. The marker words below start at 7 for the same reason.
    int32_t reported = 7;
    EXPECT_EQ(Slot<int32_t (*)(void*, int32_t*)>(d, 38)(nullptr, &reported), 1);
    EXPECT_EQ(reported, 0);
    int32_t marker[3] = {7, 7, 7};
    Slot<void (*)(void*, int32_t*, int32_t*, int32_t*)>(d, 50)(nullptr, &marker[0], &marker[1], &marker[2]);
    EXPECT_EQ(marker[0], 1);
    EXPECT_EQ(marker[1], 1);
    EXPECT_EQ(marker[2], 0);

    const void* const* e = TBrowser_NullEmbedInterface();
    // The first entry of the embed interface is the display table itself, so the display
    // procedures can be reached from either table.
    EXPECT_EQ(e[0], static_cast<const void*>(d));
    for (int32_t slot : {2, 8, 15})
        EXPECT_EQ(Slot<Word>(e, slot)(), 0) << slot;
}

TEST(NullDisplay, FontAndPaneCallsAssert)
{
    const void* const* d = TBrowser_NullDisplayProcs();
    // These slots assert when called but still return, so the result is checked as well. A result
    // of -1 selects the call through a void type, where there is no value to compare.
    struct Case {
        int32_t slot;
        intptr_t result;  // -1: none
    } const cases[] = {{4, 0}, {8, 0}, {20, 0}, {7, 1}, {6, -1}, {21, -1}};
    for (const Case& c : cases) {
        // A new collector for each case, so the count of 1 belongs to that one call. It goes out
        // of scope before the next case opens its own.
        TovaExpectAsserts asserts;
        if (c.result < 0)
            Slot<void (*)()>(d, c.slot)();
        else
            EXPECT_EQ(Slot<intptr_t (*)()>(d, c.slot)(), c.result) << c.slot;
        EXPECT_EQ(asserts.Count(), 1u) << c.slot;
    }
    // Slot 21 is called once more for the text of its assertion; the loop above looks at the
    // counts alone.
    TovaExpectAsserts asserts;
    Slot<void (*)()>(d, 21)();
    EXPECT_TRUE(asserts.Saw("no display behind the null interface"));
}

// Gives each crawler test a freshly initialized browser. Crawlers are made by the tests themselves
// and must be finalized before TearDown, because they work on fBrowser.
class CrawlerTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
    }
    void TearDown() override
    {
        // The reverse of SetUp: the browser goes while the base fixture is still in place.
        TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }
    // Runs a command through the crawler's default answers without a queue or a crawler object.
    // The reply is initialized from the command first, since TWWWAutoCrawler_DefaultReply then
    // works on that prepared reply.
    static TBrowserReply Reply(const TBrowserCommand& command)
    {
        TBrowserReply reply{};
        TBrowserReply_Initialize(&reply, &command);
        TWWWAutoCrawler_DefaultReply(&command, &reply);
        return reply;
    }
    TBrowser fBrowser{};
};

TEST_F(CrawlerTest, SetUpInstallsTheNullInterfacesInSlotTwo)
{
    // No crawler exists yet: TBrowser_StandardInitialize alone has put both tables in the slot.
    EXPECT_EQ(fBrowser.fAWS[TBROWSER_AWS_NULL_SLOT].fDisplay, static_cast<const void*>(TBrowser_NullDisplayProcs()));
    EXPECT_EQ(fBrowser.fAWS[TBROWSER_AWS_NULL_SLOT].fInput, static_cast<const void*>(TBrowser_NullEmbedInterface()));
}

TEST_F(CrawlerTest, DefaultReplies)
{
    struct Case {
        int32_t code;
        // An index into fR, because the answer is not in the same word for all codes:
        // TOVA_BROWSER_CMD_OPEN_TARGET is checked in word 1, the others in word 0.
        int32_t word;  // the reply word checked
        intptr_t value;
    } const cases[] = {
        {TOVA_BROWSER_CMD_HISTORY_MOVE, 0, 0},
        {TOVA_BROWSER_CMD_CLOSE_WINDOW, 0, 0},
        {TOVA_BROWSER_CMD_SERVER_CERT, 0, 0},  // nobody looked at the certificate
        {TOVA_BROWSER_CMD_OPEN_TARGET, 1, 0},
        {TOVA_BROWSER_CMD_AUTH, 0, 0},         // the store holds nothing
        {TOVA_BROWSER_CMD_LOAD, 0, 1},         // the code's own default
    };
    for (const Case& c : cases) {
        TBrowserCommand command;
        TBrowserCommand_Clear(&command);
        command.fCode = c.code;
        EXPECT_EQ(Reply(command).fR[c.word], c.value) << c.code;
    }

    TBrowserCommand auth;
    TBrowserCommand_Clear(&auth);
    auth.fCode = TOVA_BROWSER_CMD_AUTH;
    // Plain numbers stand in the string handles. They are just carried into the reply, word 0
    // saying 1 for an answer and words 1 to 4 holding 11, 12, 13 and 14, so no string is made or
    // freed here.
    auth.fAuth.fUser = TString{11};
    auth.fAuth.fPassword = TString{12};
    auth.fAuth.fArgs[0] = 13;
    auth.fAuth.fArgs[1] = 14;
    const TBrowserReply stored = Reply(auth);
    EXPECT_EQ(stored.fR[0], 1);
    EXPECT_EQ(stored.fR[1], 11);
    EXPECT_EQ(stored.fR[2], 12);
    EXPECT_EQ(stored.fR[3], 13);
    EXPECT_EQ(stored.fR[4], 14);
    // With the user still set, a missing password is enough to turn the answer from 1 to 0.
    auth.fAuth.fPassword = tova_vhandle_nil;
    EXPECT_EQ(Reply(auth).fR[0], 0);
}

TEST_F(CrawlerTest, ServerCertificateRefusedWhileDownloading)
{
    TSSLConnection connection{};
    // Queues the certificate question as a browser command; the download step below has to take it
    // from the queue and answer it.
    ASSERT_TRUE(TBrowser_ServerCertProc(&fBrowser, &connection, 3, nullptr));
    TContent* content = TContent_New();
    ASSERT_NE(content, nullptr);
    int32_t wait = -1;
    EXPECT_EQ(TBrowser_DownloadProgress(&fBrowser, content, &wait), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(wait, 0);
    // The count is needed beside the answer: the connection starts zeroed, so fAnswer == 0 alone
    // would also hold if nobody had answered.
    EXPECT_EQ(connection.fAnswers, 1);
    EXPECT_EQ(connection.fAnswer, 0);
    EXPECT_EQ(TBrowser_CommandNum(&fBrowser), 0);
    TContent_Release(content);
}

// The script and its position, shared with ScriptedProgress. A test fills the steps and sets gStep
// to 0 first. The index is not checked, so the load must end by the third entry with a negative
// wait.
int32_t gSteps[3];
int32_t gStep = 0;
// A channel stepping through gSteps: waiting that long, finished at the
// wait of -1, where it marks the load done as the hub's turn would.
int32_t ScriptedProgress(intptr_t, TContentSpec* spec, int32_t* out_sleep)
{
    // The increment also counts the channel's calls, which the test reads back from gStep.
    const int32_t wait = gSteps[gStep++];
    *out_sleep = wait;
    if (wait < 0) {
        TContentSpec_ChangeFlag(spec, TOVA_SPEC_DONE, 1);
        return TOVA_CHANNEL_FINISHED;
    }
    return TOVA_CHANNEL_WAITING;
}

TEST_F(CrawlerTest, DownloadStepsToItsEnd)
{
    TContent* content = TContent_New();
    ASSERT_NE(content, nullptr);
    TContentChannel channel{};
    channel.fProgress = ScriptedProgress;
    // The channel is a local of the test with just fProgress set, so it is taken out of the spec
    // again before the content is released.
    content->fSpec->fChannel = &channel;
    content->fSpec->fChannelState = 1;
    gSteps[0] = 40, gSteps[1] = 0, gSteps[2] = -1;
    gStep = 0;
    int32_t wait = -1;
    // The wait picks the result: 40 gives TOVA_E_IOSLEEP with 40 passed on, 0 gives
    // TOVA_E_WOULDBLOCK, and the finished step gives TOVA_E_OK.
    EXPECT_EQ(TBrowser_DownloadProgress(&fBrowser, content, &wait), TOVA_E_IOSLEEP);
    EXPECT_EQ(wait, 40);
    EXPECT_EQ(TBrowser_DownloadProgress(&fBrowser, content, &wait), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(TBrowser_DownloadProgress(&fBrowser, content, &wait), TOVA_E_OK);
    // A further call on a finished download answers from the done state without stepping the
    // channel: gStep stays at 3, and the wait becomes idle.
    EXPECT_EQ(TBrowser_DownloadProgress(&fBrowser, content, &wait), TOVA_E_OK);
    EXPECT_EQ(wait, TBROWSER_WAIT_IDLE);
    EXPECT_EQ(gStep, 3);
    content->fSpec->fChannel = nullptr;
    TContent_Release(content);
}

// The step's finished bit ends the download before the hub marks the load done.
TEST_F(CrawlerTest, DownloadEndsAtTheLoadsFinishedBit)
{
    TContent* content = TContent_New();
    ASSERT_NE(content, nullptr);
    TContentChannel channel{};
    channel.fProgress = [](intptr_t, TContentSpec*, int32_t* out_sleep) {
        *out_sleep = 30;
        // Unlike ScriptedProgress, this channel leaves TOVA_SPEC_DONE alone. The returned bit has
        // to end the download by itself, and it wins over the sleep of 30 set just before.
        return TOVA_CHANNEL_FINISHED;
    };
    content->fSpec->fChannel = &channel;
    content->fSpec->fChannelState = 1;
    int32_t wait = -1;
    EXPECT_EQ(TBrowser_DownloadProgress(&fBrowser, content, &wait), TOVA_E_OK);
    // Still not done, which proves that the TOVA_E_OK above did not come from the done flag.
    EXPECT_FALSE(TContent_CheckDone(content));
    content->fSpec->fChannel = nullptr;
    TContent_Release(content);
}

TEST_F(CrawlerTest, ModeWordKeptForTheBrowsersOwnKinds)
{
    // The mode given to the crawler and the browser's mode word while that crawler lives. Modes 0,
    // 0x400 and 0x1c00 leave the 0x77 in place; 0x20 replaces it until the crawler is finalized.
    struct Case {
        uint32_t mode;
        uint32_t during;
    } const cases[] = {{0, 0x77}, {0x400, 0x77}, {0x1c00, 0x77}, {0x20, 0x20}};
    for (const Case& c : cases) {
        fBrowser.fMode = 0x77;
        TWWWAutoCrawler crawler;
        ASSERT_TRUE(TWWWAutoCrawler_Initialize(&crawler, &fBrowser, c.mode));
        EXPECT_EQ(fBrowser.fMode, c.during) << c.mode;
        // The window stands on constant words of 1 for the host's windows.
        EXPECT_EQ(crawler.fWindow->fFrame, 1u);
        EXPECT_EQ(crawler.fWindow->fPane, 1u);
        // fHolder is a pointer to a word holding 1, whereas fFrame and fPane are the value 1
        // themselves.
        EXPECT_EQ(*static_cast<const int32_t*>(crawler.fWindow->fHolder), 1);
        TWWWAutoCrawler_Finalize(&crawler);
        EXPECT_EQ(fBrowser.fMode, 0x77u);
    }
}

TEST_F(CrawlerTest, GathersEachLinkOnceWithoutFragment)
{
    TWWWAutoCrawler crawler;
    ASSERT_TRUE(TWWWAutoCrawler_Initialize(&crawler, &fBrowser, 0));
    TBrowserDocument document{};
    TBrowserPane root{}, frame{};
    root.fWindow = frame.fWindow = crawler.fWindow;
    root.fFirstChild = &frame;
    frame.fParent = &root;
    // The hand-made panes live on the stack, so the window's own root is kept here and put back
    // before the crawler is finalized.
    TBrowserPane* const own_root = crawler.fWindow->fRootPane;
    crawler.fWindow->fRootPane = &root;
    const char* const urls[] = {"http://a.jp/x", "http://a.jp/x#top", "http://a.jp/y#1", "http://a.jp/x", nullptr};
    TDepotLinkView listeners[5];
    // Entry 3 gets type 1 in place of the link type and entry 4 has no URL, so neither may add a
    // link. Of the rest, x and x#top fall together once the fragment is cut, and y#1 becomes y.
    for (int i = 0; i < 5; ++i)
        listeners[i] = {i == 3 ? 1 : TDEPOT_LISTENER_LINK, urls[i] ? FixedString_NewCS(urls[i]) : tova_handle_nil};
    TPageDepotClass depot_class;
    TPageDepotClass_Initialize(&depot_class, 128, 0, 0);
    for (TBrowserPane* pane : {&root, &frame}) {
        // Each depot is bound to its pane and set up before listeners are added to it.
        TPageDepot_Bind(&pane->fPageDepot, &depot_class, pane);
        ASSERT_TRUE(TPageDepot_Setup(&pane->fPageDepot, tova_false));
    }
    // The first two listeners go to the root and the other three to its child, so y can be found
    // only by going down the pane tree.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(TPageDepot_AddListener(i < 2 ? &root.fPageDepot : &frame.fPageDepot, listeners[i].fType,
                                           listeners[i].fURL));
    root.fDocument = frame.fDocument = &document;

    // Nothing is done yet.
    EXPECT_EQ(TWWWAutoCrawler_Progress(&crawler), TOVA_E_WOULDBLOCK);
    // State 1 marks the root's document as shown, and the window's state 2 marks the load as done.
    // The next step takes in both but still answers TOVA_E_WOULDBLOCK with a wait of 0; the step
    // after it ends with the links.
    ASSERT_TRUE(TBrowser_PostPaneDocState(&fBrowser, &root, 1));
    ASSERT_TRUE(TBrowser_PostWindowDocState(&fBrowser, crawler.fWindow, 2));
    EXPECT_EQ(TWWWAutoCrawler_Progress(&crawler), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(crawler.fWait, 0);
    EXPECT_EQ(TWWWAutoCrawler_Progress(&crawler), TOVA_E_OK);

    std::vector<std::string> gathered;
    for (tova_pix pix = crawler.fLinks.fHead; pix; pix = TList_Next(&crawler.fLinks, pix)) {
        const TFixedString url{TBag_GetOpaque(&crawler.fLinks.fBag, pix)};
        // The text is copied into a std::string while the handle is locked, as the pointer is not
        // to be used after the unlock.
        gathered.emplace_back(static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(url))->fText);
        tova2::tova_std_handle_unlock(url);
    }
    EXPECT_EQ(gathered, (std::vector<std::string>{"http://a.jp/x", "http://a.jp/y"}));

    // Order matters from here: the crawler is finalized on its own root, then the depots are
    // tidied, then their class goes, and last the strings the test made.
    crawler.fWindow->fRootPane = own_root;
    TWWWAutoCrawler_Finalize(&crawler);
    for (TBrowserPane* pane : {&root, &frame})
        TPageDepot_Tidy(&pane->fPageDepot, tova_false);
    TPageDepotClass_Finalize(&depot_class);
    for (const TDepotLinkView& listener : listeners)
        if (listener.fURL)
            TFixedString_Delete(listener.fURL);
}

TEST_F(CrawlerTest, SetLocationLoadsTheRootPane)
{
    TWWWAutoCrawler crawler;
    ASSERT_TRUE(TWWWAutoCrawler_Initialize(&crawler, &fBrowser, 0));
    TBrowserPane root{};
    root.fWindow = crawler.fWindow;
    TBrowserPane* const own_root = crawler.fWindow->fRootPane;
    crawler.fWindow->fRootPane = nullptr;
    EXPECT_EQ(TWWWAutoCrawler_SetLocationX(&crawler, 1, "http://a.jp/", 12, tova_handle_nil, -1, tova_vhandle_nil, 0),
              TOVA_E_GENERIC);  // no root pane
    crawler.fWindow->fRootPane = &root;
    const TFixedString referrer = FixedString_NewCS("http://r.jp/");
    struct Case {
        const char* url;
        int32_t method;
        int32_t result;
        const char* loaded;  // nil: nothing new loaded
    } const cases[] = {
        {"http://a.jp/a b", 1, TOVA_E_OK, "http://a.jp/a%20b"},
        {"http://a.jp/form", kHTTPMethod_Post, TOVA_E_OK, "http://a.jp/form"},
        {"no scheme here", 1, TOVA_E_GENERIC, nullptr},
    };
    for (const Case& c : cases) {
        // Both marks are set beforehand so that the checks below prove they were reset. That also
        // holds for the URL that is refused.
        crawler.fShown = crawler.fDone = 1;
        // Forgets the previous case's load; otherwise its URL would still be there when the
        // refused one is checked for having loaded nothing.
        TContentRequest_Clear(&root.fLastLoad);
        EXPECT_EQ(TWWWAutoCrawler_SetLocationX(&crawler, c.method, c.url, int32_t(std::string(c.url).size()), referrer, -1, tova_vhandle_nil, 0x4000),
                  c.result)
            << c.url;
        EXPECT_FALSE(crawler.fShown);
        EXPECT_FALSE(crawler.fDone);
        if (!c.loaded) {
            EXPECT_FALSE(root.fLastLoad.fURL) << c.url;
            continue;
        }
        ASSERT_TRUE(root.fLastLoad.fURL);
        EXPECT_TRUE(TFixedString_EqualsSS(root.fLastLoad.fURL, c.loaded, int32_t(std::string(c.loaded).size())));
        EXPECT_EQ(root.fLastLoad.fMethod, c.method);
        EXPECT_EQ(root.fLastLoad.fFlags, 0x4000u);
        // The charset argument was -1, so the load falls back to the default charset of the
        // browser's language set.
        EXPECT_EQ(root.fLastLoad.fURLCharset, CharSet_LangSetDefault(fBrowser.fLangSet));
        EXPECT_EQ(root.fLastReferrer, referrer);
    }
    // A document charset of the Unicode language set sends its URLs in UTF-8.
    ASSERT_EQ(CharSetInfo_GetLangSet(tova2::TOVA_CHARSET_UTF_16BE), 15);
    ASSERT_EQ(TWWWAutoCrawler_SetLocationX(&crawler, 1, "http://a.jp/u", 13, referrer, tova2::TOVA_CHARSET_UTF_16BE,
                                           tova_vhandle_nil, 0),
              TOVA_E_OK);
    EXPECT_EQ(root.fLastLoad.fURLCharset, tova2::TOVA_CHARSET_UTF_8);
    // The pane is a local, so the test itself clears the request and the referrer that the loads
    // left in it, then deletes its own referrer.
    TContentRequest_Clear(&root.fLastLoad);
    TFixedString_Delete(root.fLastReferrer);
    TFixedString_Delete(referrer);
    crawler.fWindow->fRootPane = own_root;
    TWWWAutoCrawler_Finalize(&crawler);
}

TEST_F(CrawlerTest, DocumentNeverShownEndsWithoutLinks)
{
    TWWWAutoCrawler crawler;
    ASSERT_TRUE(TWWWAutoCrawler_Initialize(&crawler, &fBrowser, 0));
    TBrowserPane root{};
    root.fWindow = crawler.fWindow;
    TBrowserPane* const own_root = crawler.fWindow->fRootPane;
    crawler.fWindow->fRootPane = &root;
    // A pane document state other than shown, then the window's done state.
    ASSERT_TRUE(TBrowser_PostPaneDocState(&fBrowser, &root, 2));
    ASSERT_TRUE(TBrowser_PostWindowDocState(&fBrowser, crawler.fWindow, 2));
    EXPECT_EQ(TWWWAutoCrawler_Progress(&crawler), TOVA_E_WOULDBLOCK);
    // The window is done but the root was never marked shown, so the second step fails, where the
    // same sequence with pane state 1 ends in TOVA_E_OK.
    EXPECT_EQ(TWWWAutoCrawler_Progress(&crawler), TOVA_E_GENERIC);
    crawler.fWindow->fRootPane = own_root;
    TWWWAutoCrawler_Finalize(&crawler);
}

}  // namespace
