// Session history: the class's procedures, the marks that keep or drop an
// entry when the window leaves it, and the start of a move the host confirms.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "browser_page_support.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_formvalues.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_historysave.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

std::vector<int32_t> gChanged;
std::vector<std::string> gDeleted;

// Pages written for one test and read through the file channel: their
// URLs, the files removed with the helper.
class FilePages {
public:
    explicit FilePages(TBrowser* browser)
        : fRegistered(TBrowser_RegisterChannel(browser, TOVA_URLSCHEME_FILE, TBrowser_SecondChannel(browser)) != 0)
    {
    }
    ~FilePages()
    {
        for (const std::string& path : fPaths)
            std::remove(path.c_str());
    }
    FilePages(const FilePages&) = delete;
    FilePages& operator=(const FilePages&) = delete;
    bool Registered() const { return fRegistered; }
    std::string Add(const std::string& name, const std::string& html)
    {
        fPaths.push_back(WriteTempFile(name, html));
        return "file://" + fPaths.back();
    }

private:
    bool fRegistered;
    std::vector<std::string> fPaths;
};

class HistoryOpsTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        gChanged.clear();
        gDeleted.clear();
    }
    TBrowserHistory& History() { return fWindow->fHistory; }
    bool Push(const std::string& url) { return PushHistoryURL(fWindow, url); }
    // The URLs from the oldest, the current one in brackets.
    std::vector<std::string> Steps()
    {
        std::vector<std::string> steps;
        int32_t index = 0;
        for (tova_pix e = History().fHeadEntry; e; e = iTBrowserHistory_NextEntry(&History(), e), ++index) {
            EXPECT_EQ(e == History().fCurrentEntry, index == History().fCurrentIndex);
            const tova_pix next = iTBrowserHistory_NextEntry(&History(), e);
            EXPECT_EQ(next ? iTBrowserHistory_PrevEntry(&History(), next) : tova_pix_nil, next ? e : tova_pix_nil);
            const std::string url = Entry(History(), e)->fURL;
            steps.push_back(e == History().fCurrentEntry ? "[" + url + "]" : url);
        }
        EXPECT_EQ(int32_t(steps.size()), History().fLength);
        return steps;
    }
    void Drain()
    {
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
            TBrowser_CommandDrop(&fBrowser, command);
    }
    void Answer(int32_t answer)
    {
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr)) {
            TBrowserReply reply{};
            TBrowserReply_Initialize(&reply, command);
            reply.fAnswer = answer;
            (void)TBrowser_ReplyToCommand(&fBrowser, command, &reply);
            TBrowser_CommandDrop(&fBrowser, command);
        }
    }
};

TEST_F(HistoryOpsTest, TheChangedProcedureHearsEachRecordClearAndMoveStart)
{
    BrowserHistoryClass_SetChangedProc(History().fClass, [](TBrowserHistory*, int32_t busy) {
        gChanged.push_back(busy);
    });
    ASSERT_TRUE(Push("a"));
    ASSERT_TRUE(Push("b"));
    EXPECT_EQ(gChanged, (std::vector<int32_t>{0, 0}));
    ASSERT_TRUE(TBrowserHistory_BackForw(&History(), -1, 0, nullptr));
    EXPECT_EQ(gChanged.back(), 1) << "a move starts";
    EXPECT_NE(History().fFlag & kBrowserHistory_MoveRunning, 0u);
    Drain();
    EXPECT_EQ(History().fFlag & kBrowserHistory_MoveRunning, 0u) << "a dropped command ends the move";
    TBrowserHistory_Clear(&History(), tova_true, tova_false);
    EXPECT_EQ(gChanged.back(), 0);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[b]"}));
    BrowserHistoryClass_SetChangedProc(History().fClass, nullptr);
}

TEST_F(HistoryOpsTest, AMoveIsRefusedWhileAnotherRunsOrTheHistoryIsBusy)
{
    for (const char* url : {"a", "b", "c"})
        ASSERT_TRUE(Push(url));
    const struct {
        const char* name;
        uint32_t flag;
        bool pending;
        int32_t n;
        bool started;
    } rows[] = {
        {"back one", 0, false, -1, true},
        {"no step ahead", 0, false, 1, false},
        {"no step of 0", 0, false, 0, false},
        {"being written", TOVA_BRHISTORY_SERIALIZING, false, -1, false},
        {"being read", TOVA_BRHISTORY_DESERIALIZING, false, -1, false},
        {"a move runs", kBrowserHistory_MoveRunning, false, -1, false},
        {"a move waits for its pages", 0, true, -1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        History().fFlag = row.flag;
        History().fPendingEntry = row.pending ? History().fHeadEntry : tova_pix_nil;
        EXPECT_EQ(bool(TBrowserHistory_BackForw(&History(), row.n, 0, nullptr)), row.started);
        EXPECT_EQ(TBrowser_CommandNum(&fBrowser), row.started ? 1 : 0) << "nothing is posted when refused";
        Drain();
        History().fFlag = 0;
        History().fPendingEntry = tova_pix_nil;
    }
    // Busy, the history tells no entry, not even the current one.
    EXPECT_EQ(TBrowserHistory_CanBackForw(fWindow, 0), History().fCurrentEntry);
    History().fFlag = TOVA_BRHISTORY_SERIALIZING;
    EXPECT_EQ(TBrowserHistory_CanBackForw(fWindow, 0), tova_pix_nil);
    History().fFlag = 0;
}

// The host's question whether a step exists is the history's: steps of any
// size count from the current entry without wrapping round, and a history
// being written or read has none.
TEST_F(HistoryOpsTest, TheHostIsToldOfAStepAsTheHistoryKnowsIt)
{
    for (const char* url : {"a", "b", "c"})
        ASSERT_TRUE(Push(url));
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 1));
    struct Row {
        uint32_t flag;
        int32_t steps;
        int32_t exists;
    } const rows[] = {
        {0, -1, 1}, {0, 1, 1}, {0, 0, 1}, {0, -2, 0}, {0, 2, 0},
        {0, INT32_MAX, 0}, {0, INT32_MIN, 0}, {0, INT32_MAX - 1, 0},
        {TOVA_BRHISTORY_SERIALIZING, -1, 0}, {TOVA_BRHISTORY_DESERIALIZING, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps);
        History().fFlag = row.flag;
        EXPECT_EQ(TBrowser_WindowHistoryCanBackForw(&fBrowser, fWindow, row.steps), row.exists);
        History().fFlag = 0;
    }
}

TEST_F(HistoryOpsTest, TheHostsNoLeavesTheHistoryAndAMoveWithoutLoadsTakesTheTargetAtOnce)
{
    for (const char* url : {"a", "b", "c"})
        ASSERT_TRUE(Push(url));
    ASSERT_TRUE(TBrowserHistory_BackForw(&History(), -2, 0, nullptr));
    Answer(0);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"a", "b", "[c]"}));
    EXPECT_EQ(History().fFlag & kBrowserHistory_MoveRunning, 0u);

    // A root pane waiting for reuse loads nothing: the target is current at once.
    fRoot->fPage.fFlags |= TOVA_PANE_WAITING_REUSE;
    ASSERT_TRUE(TBrowserHistory_BackForw(&History(), -2, 0, nullptr));
    Answer(1);
    fRoot->fPage.fFlags &= ~uint32_t(TOVA_PANE_WAITING_REUSE);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[a]", "b", "c"}));
}

TEST_F(HistoryOpsTest, TheClassesGoProcedureTakesTheHostsYes)
{
    static int32_t gSteps = 0;
    gSteps = 0;
    History().fClass->fGoProc = [](TBrowserHistory*, int32_t steps, int32_t, const TBrowserHistoryPaneEntry*,
                                   const TRequestOrigin*) -> int32_t {
        gSteps = steps;
        return 1;
    };
    ASSERT_TRUE(Push("a"));
    ASSERT_TRUE(Push("b"));
    ASSERT_TRUE(TBrowserHistory_BackForw(&History(), -1, 0, nullptr));
    Answer(1);
    History().fClass->fGoProc = nullptr;
    EXPECT_EQ(gSteps, -1);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"a", "[b]"})) << "the procedure moved nothing";
}

// A record procedure takes every new content in place of the history's own
// step: the root pane's page and a frame's, each by its pane.
TEST_F(HistoryOpsTest, TheClassesRecordProcedureTakesEachPanesNewContent)
{
    static std::vector<TBrowserPane*> gRecorded;
    static tova_bool gAnswer = tova_true;
    gRecorded.clear();
    ASSERT_TRUE(Push("a"));
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    History().fClass->fRecordProc = [](TBrowserHistory*, TBrowserPane* pane) -> tova_bool {
        gRecorded.push_back(pane);
        return gAnswer;
    };
    for (const tova_bool answer : {tova_true, tova_false}) {
        gAnswer = answer;
        EXPECT_EQ(Push("b"), answer == tova_true);
        EXPECT_EQ(TBrowserWindow_AddFrameStep(fWindow, frame), answer);
    }
    // A page a form sent by POST is the procedure's too: its body is not
    // kept in the entry of the page shown before.
    gAnswer = tova_true;
    TContentRequest request;
    const TFixedString url = FixedString_NewCS("http://example.test/form");
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, TOVA_CONTENT_FLAG_FORM,
                                          TOVA_CONTENT_METHOD_POST, tova_handle_nil, url, 0, nullptr),
              TOVA_E_OK);
    (void)TFixedString_Delete(url);
    ASSERT_TRUE(TContentRequest_SetPostData(&request, TOVA_CONTENT_POST_URLENCODED, "a=1", 3));
    EXPECT_TRUE(TBrowserWindow_AddHistoryEntry(fWindow, &request));
    TContentRequest_Tidy(&request);
    EXPECT_EQ(Entry(History(), History().fCurrentEntry)->fPostData, nullptr);
    History().fClass->fRecordProc = nullptr;
    EXPECT_EQ(gRecorded, (std::vector<TBrowserPane*>{fRoot, frame, fRoot, frame, fRoot}));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[a]"})) << "the procedure made no step";
    EXPECT_TRUE(TBrowserWindow_AddFrameStep(fWindow, frame));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"a", "[a]"})) << "a frame's step keeps the frameset page's URL";
}

TEST_F(HistoryOpsTest, AnEntryNotToKeepGoesWhenLeftAndKeepForwardLeavesTheStepsAhead)
{
    for (const char* url : {"a", "b", "c", "d"})
        ASSERT_TRUE(Push(url));
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 1));
    // Same-document marks: the next page takes b's place, c and d stay.
    ASSERT_TRUE(TBrowserHistory_SetPaneNodeFlags(&History(), fRoot, kBrowserHistoryNode_Cleared, tova_true));
    ASSERT_TRUE(Push("b2"));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"a", "[b2]", "c", "d"}));
    // Keep-forward is read once: the next page drops the steps ahead.
    ASSERT_TRUE(Push("e"));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"a", "b2", "[e]"}));

    // Not to keep alone: a step away deletes it, and the index still names the target.
    ASSERT_TRUE(TBrowserHistory_SetPaneNodeFlags(&History(), fRoot, kBrowserHistoryNode_NotToKeep, tova_true));
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 0));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[a]", "b2"}));
    // The history's own mark drops the current entry when it is left, once.
    History().fFlag |= kBrowserHistory_DropCurrentWhenLeft;
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 1));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[b2]"}));
    EXPECT_EQ(History().fFlag & kBrowserHistory_DropCurrentWhenLeft, 0u);

    // An entry that is not (or no longer) the history's is never touched.
    ASSERT_TRUE(Push("f"));
    const tova_pix foreign = iTBrowserHistory_NewEntry(&History());
    ASSERT_NE(foreign, tova_pix_nil);
    Entry(History(), foreign)->fNodeFlags = kBrowserHistoryNode_NotToKeep;
    iTBrowserHistory_PurgeMarked(&History(), foreign);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"b2", "[f]"}));
    iTBrowserHistory_FreeEntryItem(&History(), foreign);
}

TEST_F(HistoryOpsTest, TrimmingWithStepsAheadKeepsTheEntryBeforeTheCurrentOne)
{
    History().fClass->fMaxEntries = 3;
    for (const char* url : {"a", "b", "c"})
        ASSERT_TRUE(Push(url));
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 0));
    ASSERT_TRUE(TBrowserHistory_SetPaneNodeFlags(&History(), fRoot, kBrowserHistoryNode_KeepForward, tova_true));
    ASSERT_TRUE(Push("x"));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"a", "[x]", "b", "c"})) << "a stays: back must lead somewhere";
    ASSERT_TRUE(Push("y"));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"a", "x", "[y]"}));
    ASSERT_TRUE(Push("z"));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"x", "y", "[z]"}));
}

TEST_F(HistoryOpsTest, DeleteAllAndTheDeleteProcedureAndDistance)
{
    for (const char* url : {"a", "b", "c"})
        ASSERT_TRUE(Push(url));
    const tova_pix a = History().fHeadEntry;
    const tova_pix c = History().fCurrentEntry;
    EXPECT_EQ(iTBrowserHistory_Distance(&History(), a, c), 2);
    EXPECT_EQ(iTBrowserHistory_Distance(&History(), c, a), -2);
    EXPECT_EQ(iTBrowserHistory_Distance(&History(), c, tova_pix_nil), 0);
    // A load still on its way to an entry forgets it when the entry goes.
    fRoot->fHistoryEntry = a;
    History().fClass->fDeleteEntryProc = [](TBrowserHistory* history, tova_pix entry) -> tova_pix {
        gDeleted.push_back(Entry(*history, entry)->fURL);
        const tova_pix next = Entry(*history, entry)->fNext;
        iTBrowserHistory_FreeEntryItem(history, entry);
        return next;
    };
    TBrowserHistory_DeleteAll(&History());
    History().fClass->fDeleteEntryProc = nullptr;
    EXPECT_EQ(gDeleted, (std::vector<std::string>{"a", "b", "c"})) << "oldest first";
    EXPECT_EQ(fRoot->fHistoryEntry, tova_pix_nil);
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(History().fCurrentEntry, tova_pix_nil);
    EXPECT_EQ(History().fCurrentIndex, -1);
    ASSERT_TRUE(Push("d"));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[d]"}));
}

TEST_F(HistoryOpsTest, RecordingWithoutFormsDropsTheValuesOfTheEntryAndItsFrames)
{
    ASSERT_TRUE(Push("a"));
    {
        const THistoryEntryPin entry = Entry(History(), History().fCurrentEntry);
        entry->fForms =
            static_cast<TBrowserHistoryForm*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserHistoryForm))));
        ASSERT_NE(entry->fForms, nullptr);
        EXPECT_TRUE(TBrowserHistory_RecordCurrent(&History()));
        EXPECT_NE(entry->fForms, nullptr) << "recording keeps them";
        EXPECT_TRUE(TBrowserHistory_RecordCurrentWithoutForms(&History()));
        EXPECT_EQ(entry->fForms, nullptr);
    }
    TBrowserHistory_DeleteAll(&History());
    EXPECT_FALSE(TBrowserHistory_RecordCurrent(&History())) << "no current entry";
}

// The pre-load hook on real pages: a page the network said not to share is
// no step back, a same-document load takes its entry's place.
TEST_F(BrowserPageTest, APageNotToShareIsNoStepBackAndTheSameLocationTakesItsOwnPlace)
{
    FilePages files(&fBrowser);
    ASSERT_TRUE(files.Registered());
    const std::string a = files.Add("historyops_a.html", "<html><body>a</body></html>");
    const std::string b = files.Add("historyops_b.html", "<html><body>b</body></html>");
    const std::string c = files.Add("historyops_c.html", "<html><body>c</body></html>");
    auto steps = [&] {
        std::vector<std::string> out;
        const TBrowserHistory& history = fWindow->fHistory;
        for (tova_pix e = history.fHeadEntry; e; e = iTBrowserHistory_NextEntry(&history, e)) {
            const std::string url = Entry(history, e)->fURL;
            out.push_back(e == history.fCurrentEntry ? "[" + url + "]" : url);
        }
        return out;
    };
    ASSERT_TRUE(Visit(a));
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, b.c_str(), nullptr,
                                          TOVA_CONTENT_BY_LOCATION | TOVA_CONTENT_BY_NOSHARE, -1),
              1);
    RunBrowser();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    ASSERT_NE(TContent_By(fRoot->fPageContent) & TOVA_CONTENT_BY_NOSHARE, 0u);
    ASSERT_TRUE(Visit(c));
    EXPECT_EQ(steps(), (std::vector<std::string>{a, "[" + c + "]"})) << "b went when it was left";
    // Back to a, then a asked for again: it takes its own place and c stays ahead.
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    RunBrowser();
    ASSERT_EQ(steps(), (std::vector<std::string>{"[" + a + "]", c}));
    ASSERT_TRUE(Visit(a));
    EXPECT_EQ(steps(), (std::vector<std::string>{"[" + a + "]", c}));
}

// The page a step back leaves hears of it only as the target's content
// takes the pane (no request of its own asks for the move's page): a page
// not to share is dropped then too.
TEST_F(BrowserPageTest, APageNotToShareIsDroppedWhenAStepBackLeavesIt)
{
    FilePages files(&fBrowser);
    ASSERT_TRUE(files.Registered());
    const std::string a = files.Add("historyops_back_a.html", "<html><body>a</body></html>");
    const std::string b = files.Add("historyops_back_b.html", "<html><body>b</body></html>");
    ASSERT_TRUE(Visit(a));
    ASSERT_EQ(TBrowser_WindowSetLocationX(&fBrowser, fWindow, b.c_str(), nullptr,
                                          TOVA_CONTENT_BY_LOCATION | TOVA_CONTENT_BY_NOSHARE, -1),
              1);
    RunBrowser();
    ASSERT_EQ(fWindow->fHistory.fLength, 2);
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    RunBrowser();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    TURLStringText shown(TContent_URL(fRoot->fPageContent));
    EXPECT_EQ(std::string(shown.Text(), size_t(shown.Length())), a);
    EXPECT_EQ(fWindow->fHistory.fLength, 1) << "b is no step forward either";
    ASSERT_NE(fWindow->fHistory.fCurrentEntry, tova_pix_nil);
    EXPECT_EQ(std::string(Entry(fWindow->fHistory, fWindow->fHistory.fCurrentEntry)->fURL), a);
}

// A page replaced in place without a step (a text the host shows under
// the page's own address) is no same-document load: its entry stays a
// step back once the window goes on.
TEST_F(BrowserPageTest, APageReplacedWithoutAStepKeepsItsEntryWhenTheWindowGoesOn)
{
    FilePages files(&fBrowser);
    ASSERT_TRUE(files.Registered());
    const std::string a = files.Add("historyops_replaced_a.html", "<html><body>a</body></html>");
    const std::string b = files.Add("historyops_replaced_b.html", "<html><body>b</body></html>");
    ASSERT_TRUE(Visit(a));
    ASSERT_TRUE(LoadPageText(fRoot, "<html><body>a again</body></html>", a.c_str()));
    RunBrowser();
    ASSERT_EQ(fRoot->fNextContent, nullptr);
    ASSERT_EQ(fWindow->fHistory.fLength, 1);
    uint32_t marks = ~0u;
    ASSERT_TRUE(TBrowserHistory_PaneNodeFlags(&fWindow->fHistory, fRoot, &marks));
    EXPECT_EQ(marks & kBrowserHistoryNode_Cleared, 0u);
    ASSERT_TRUE(Visit(b));
    ASSERT_EQ(fWindow->fHistory.fLength, 2) << "a is still a step back";
    EXPECT_EQ(std::string(Entry(fWindow->fHistory, fWindow->fHistory.fHeadEntry)->fURL), a);
}

// A history read back loads its current entry: the page the window showed
// before is no page that entry leaves, and its title must not take the
// place of the one read back.
TEST_F(BrowserPageTest, AHistoryReadBackKeepsItsTitleWhenItsPageArrives)
{
    FilePages files(&fBrowser);
    ASSERT_TRUE(files.Registered());
    const std::string a = files.Add("historyops_read_a.html", "<title>A</title><body>a</body>");
    const std::string c = files.Add("historyops_read_c.html", "<title>C</title><body>c</body>");
    ASSERT_TRUE(Visit(a));
    ASSERT_TRUE(TBrowserHistory_RecordCurrent(&fWindow->fHistory));
    ASSERT_STREQ(Entry(fWindow->fHistory, fWindow->fHistory.fCurrentEntry)->fTitle, "A");
    const std::vector<uint8_t> saved = WrittenWindowHistory(&fBrowser, fWindow);
    ASSERT_FALSE(saved.empty());
    ASSERT_TRUE(Visit(c));
    ASSERT_EQ(TBrowser_WindowDeserializeHistory(&fBrowser, fWindow, saved.data(), int32_t(saved.size())), TOVA_E_OK);
    // (Without set converters the title in the document's set is written without its title.)
    const char* read = Entry(fWindow->fHistory, fWindow->fHistory.fCurrentEntry)->fTitle;
    const std::string title = read ? read : "(none)";
    ASSERT_NE(fRoot->fPageContent, nullptr) << "c is shown until a arrives";
    RunBrowser();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    TURLStringText shown(TContent_URL(fRoot->fPageContent));
    ASSERT_EQ(std::string(shown.Text(), size_t(shown.Length())), a);
    ASSERT_EQ(fWindow->fHistory.fLength, 1);
    read = Entry(fWindow->fHistory, fWindow->fHistory.fCurrentEntry)->fTitle;
    EXPECT_EQ(read ? read : "(none)", title) << "not the title of c";
}

// A recorded blank page comes back blank at once, without a request.
TEST_F(BrowserPageTest, ABlankPageFromTheHistoryIsShownWithoutARequest)
{
    FilePages files(&fBrowser);
    ASSERT_TRUE(files.Registered());
    const std::string b = files.Add("historyops_blank_b.html", "<html><body>b</body></html>");
    ASSERT_TRUE(PushHistoryURL(fWindow, "about:blank"));
    ASSERT_TRUE(Visit(b));
    ASSERT_EQ(fWindow->fHistory.fLength, 2);
    ASSERT_STREQ(Entry(fWindow->fHistory, fWindow->fHistory.fHeadEntry)->fURL, "about:blank");
    TBrowser_WindowHistoryBackForw(&fBrowser, fWindow, -1);
    for (int32_t i = 0; TBrowserCommandItem* item = TBrowserCommandQueue_ItemAt(&fBrowser.fCommandQueue, i); ++i) {
        TBrowserCommand peeked{};
        ASSERT_TRUE(TBrowser_CommandPeek(&fBrowser, item, &peeked));
        EXPECT_NE(peeked.fType, TOVA_BROWSER_CMD_LOAD) << "no load to ask the host about";
    }
    RunBrowser();
    ASSERT_NE(fRoot->fPageContent, nullptr);
    TURLStringText shown(TContent_URL(fRoot->fPageContent));
    EXPECT_EQ(std::string(shown.Text(), size_t(shown.Length())), "about:blank");
    EXPECT_NE(TContent_By(fRoot->fPageContent) & TOVA_CONTENT_BY_HISTORY, 0u);
    EXPECT_EQ(fWindow->fHistory.fCurrentEntry, fWindow->fHistory.fHeadEntry);
    EXPECT_EQ(fWindow->fHistory.fPendingEntry, tova_pix_nil);
    EXPECT_EQ(fRoot->fHistoryEntry, tova_pix_nil);
    EXPECT_EQ(fWindow->fHistory.fLength, 2) << "the step forward stays";
}

}  // namespace
