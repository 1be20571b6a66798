// Steps of a frameset page keep only the frame they differ in; moving along
// the history gives each step its whole tree back.
#include <cstring>
#include <string>
#include <vector>

#include "browser_test_support.h"
#include "page_load_support.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/browser/tova_browser_historysave.h"
#include "tova/libwww/browser/tova_browser_packedblock.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace {

// The URLs a tree's frames recorded, in pre-order ("-" for none; "(" and ")" around sub-frames).
std::string Tree(const TBrowserHistory& history, tova_pix first)
{
    std::string out;
    for (tova_pix pix = first; pix;) {
        const THistoryNodePin node = Node(history, pix);
        out += out.empty() ? "" : " ";
        out += node->fURL ? node->fURL : "-";
        if (node->fFirstSubPane)
            out += "(" + Tree(history, node->fFirstSubPane) + ")";
        pix = node->fNextSibling;
    }
    return out;
}

// The frames of the history's current entry.
std::string CurrentTree(const TBrowserHistory& history)
{
    return Tree(history, iTBrowserHistory_Frames(&history, Entry(history, history.fCurrentEntry).Get()));
}

class HistoryChainTest : public BrowserWithWindowTest {
protected:
    TBrowserHistory& History() { return fWindow->fHistory; }

    TBrowserPane* Frame(TBrowserPane* parent)
    {
        TBrowserPane* frame = nullptr;
        EXPECT_EQ(TBrowserPane_NewFrame(parent, tova_true, &frame), 0);
        if (frame)
            frame->fPage.fFlags &= ~uint32_t(TOVA_PANE_NEWFRAME);
        return frame;
    }
    void Show(TBrowserPane* pane, const char* url)
    {
        ASSERT_TRUE(LoadPageText(pane, "<p>page</p>", url));
        for (int i = 0; i < 50 && pane->fNextContent; ++i)
            (void)TBrowser_WindowProgress(&fBrowser, fWindow);
        ASSERT_NE(pane->fPageContent, nullptr);
        TakeNotices();
    }
    void Step(TBrowserPane* pane, const char* url)
    {
        ASSERT_TRUE(TBrowserWindow_PushHistoryForPane(fWindow, pane, TankCopy(url)));
    }
    // The current entry's frames.
    std::string Shown() { return CurrentTree(History()); }

    // A plain page, then a frameset page whose left frame follows two links
    // and whose right frame follows one: five steps, the last one current.
    void MakeSession()
    {
        Step(fRoot, "http://h/plain");
        Step(fRoot, "http://h/set");
        fLeft = Frame(fRoot);
        fRight = Frame(fRoot);
        Show(fLeft, "about:l1");
        Show(fRight, "about:r1");
        Step(fLeft, "http://h/set");
        Show(fLeft, "about:l2");
        Step(fLeft, "http://h/set");
        Show(fLeft, "about:l3");
        Step(fRight, "http://h/set");
        Show(fRight, "about:r2");
        ASSERT_TRUE(TBrowserHistory_RecordCurrent(&History()));
    }

    TBrowserPane* fLeft = nullptr;
    TBrowserPane* fRight = nullptr;
};

const char* const kWhole[] = {"", "about:l1 about:r1", "about:l2 about:r1", "about:l3 about:r1", "about:l3 about:r2"};

TEST_F(HistoryChainTest, EachStepKeepsOnlyWhereItDiffersAndMovingGivesItsWholeTreeBack)
{
    MakeSession();
    ASSERT_EQ(History().fLength, 5);
    // Seen from the newest step, each older one holds the part it differs in.
    const struct {
        const char* held;
        bool atRoot;
    } diffs[] = {{"", true}, {"about:l1", false}, {"about:l2", false}, {"about:r1", false}};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const THistoryEntryPin entry = Entry(History(), TBrowserHistory_EntryAt(&History(), i));
        EXPECT_FALSE(entry->fCurrent);
        ASSERT_NE(entry->fDiffPaneNode, tova_pix_nil);
        const THistoryNodePin root = Node(History(), entry->fRootNode);
        EXPECT_EQ((root->fBase & kHistoryNode_RootPane) != 0, diffs[i].atRoot);
        if (!diffs[i].atRoot) {
            EXPECT_STREQ(root->fURL, diffs[i].held);
            EXPECT_EQ(root->fNextSibling, tova_pix_nil);
            EXPECT_EQ(root->fPane, nullptr) << "the part left behind stands for no live pane";
        }
    }
    // Back one by one, forward again, and jumps of several steps each way.
    for (int32_t to : {3, 2, 1, 0, 1, 2, 3, 4, 1, 4, 0, 2}) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), to));
        EXPECT_EQ(History().fCurrentEntry, TBrowserHistory_EntryAt(&History(), to));
        EXPECT_TRUE(Entry(History(), History().fCurrentEntry)->fCurrent);
        EXPECT_EQ(Entry(History(), History().fCurrentEntry)->fDiffPaneNode, tova_pix_nil);
        EXPECT_EQ(Shown(), kWhole[to]);
    }
}

TEST_F(HistoryChainTest, AWrittenChainReadsBackWithItsGraftsAndWritesTheSameBytes)
{
    MakeSession();
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 2));
    int32_t result = TOVA_E_GENERIC;
    const std::vector<uint8_t> saved = SaveHistory(&History(), &result);
    ASSERT_EQ(result, TOVA_E_OK);
    EXPECT_EQ(History().fCurrentIndex, 2);
    EXPECT_EQ(Shown(), kWhole[2]) << "the window's history is where it was";

    TBrowserHistory read;
    ASSERT_EQ(LoadHistory(&fBrowser, &read, saved), TOVA_E_OK);
    ASSERT_EQ(read.fLength, 5);
    EXPECT_EQ(read.fCurrentIndex, 0);
    for (int32_t to : {4, 1, 3, 2, 0}) {
        SCOPED_TRACE(to);
        (void)iTBrowserHistory_Move(&read, to - read.fCurrentIndex, tova_false);
        EXPECT_EQ(CurrentTree(read), kWhole[to]);
    }
    EXPECT_EQ(SaveHistory(&read, &result), saved);
    EXPECT_EQ(result, TOVA_E_OK);
    TBrowserHistory_Finalize(&read);
}

// A frame's node keeps the fragment its page was shown at apart from the
// URL; the written history carries it in its own field and reads it back.
TEST_F(HistoryChainTest, AFramesFragmentIsKeptApartAndReadBack)
{
    MakeSession();
    ASSERT_TRUE(TContent_SetFragmentSS(fRight->fPageContent, "#part", 5, TOVA_CHARSET_UTF_8));
    // The node recorded before keeps its fragment (none); a new one takes it.
    ASSERT_TRUE(TBrowserHistory_RecordCurrent(&History()));
    auto rightNode = [&] {
        return iTBrowserHistory_FindPaneNode(&History(), Entry(History(), History().fCurrentEntry).Get(), fRight);
    };
    ASSERT_NE(rightNode(), tova_pix_nil);
    EXPECT_EQ(Node(History(), rightNode())->fFragment, nullptr);
    Show(fRight, "about:r3");
    ASSERT_TRUE(TContent_SetFragmentSS(fRight->fPageContent, "#part", 5, TOVA_CHARSET_UTF_8));
    ASSERT_TRUE(TBrowserHistory_RecordCurrent(&History()));
    {
        const THistoryNodePin right = Node(History(), rightNode());
        ASSERT_TRUE(right);
        EXPECT_STREQ(right->fURL, "about:r3");
        EXPECT_STREQ(right->fFragment, "part");
    }

    int32_t result = TOVA_E_GENERIC;
    const std::vector<uint8_t> saved = SaveHistory(&History(), &result);
    ASSERT_EQ(result, TOVA_E_OK);
    TBrowserHistory read;
    ASSERT_EQ(LoadHistory(&fBrowser, &read, saved), TOVA_E_OK);
    (void)iTBrowserHistory_Move(&read, read.fLength - 1, tova_false);
    {
        const THistoryNodePin back = Node(read, iTBrowserHistory_Frames(&read, Entry(read, read.fCurrentEntry).Get()));
        ASSERT_TRUE(back);
        ASSERT_NE(back->fNextSibling, tova_pix_nil);
        const THistoryNodePin next = Node(read, back->fNextSibling);
        EXPECT_STREQ(next->fURL, "about:r3") << "the URL without the fragment";
        EXPECT_STREQ(next->fFragment, "part");
        EXPECT_EQ(back->fFragment, nullptr);
    }
    EXPECT_EQ(SaveHistory(&read, &result), saved);
    EXPECT_EQ(result, TOVA_E_OK);
    TBrowserHistory_Finalize(&read);
}

TEST_F(HistoryChainTest, AnEntryLeftBehindTakesTheEntriesGraftedOnItsFramesWithIt)
{
    // A frame that holds frames of its own: the older step differs in one of
    // them, the newer one in the frame that holds them.
    Step(fRoot, "http://h/plain");
    Step(fRoot, "http://h/set");
    TBrowserPane* outer = Frame(fRoot);
    TBrowserPane* right = Frame(fRoot);
    TBrowserPane* inner = Frame(outer);
    TBrowserPane* other = Frame(outer);
    Show(inner, "about:i1");
    Show(other, "about:o1");
    Show(right, "about:r1");
    Step(inner, "http://h/set");
    Show(inner, "about:i2");
    Step(outer, "http://h/set");
    TBrowserPane_RemoveChildren(outer);
    Show(outer, "about:flat");
    ASSERT_TRUE(TBrowserHistory_RecordCurrent(&History()));
    ASSERT_EQ(History().fLength, 4);
    EXPECT_EQ(Shown(), "about:flat about:r1");
    EXPECT_EQ(Node(History(), Entry(History(), TBrowserHistory_EntryAt(&History(), 1))->fDiffPaneNode)->fURL,
              std::string("about:i2"))
        << "the older step is grafted inside the frame the newer one replaced";

    iTBrowserHistory_DeleteEntry(&History(), TBrowserHistory_EntryAt(&History(), 2));
    ASSERT_EQ(History().fLength, 2) << "the step grafted on the deleted one goes with it";
    EXPECT_EQ(History().fCurrentIndex, 1);
    EXPECT_STREQ(Entry(History(), History().fHeadEntry)->fURL, "http://h/plain");
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 0));
    EXPECT_EQ(Shown(), "");
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 1));
    EXPECT_EQ(Shown(), "about:flat about:r1");
}

TEST_F(HistoryChainTest, ASameDocumentLoadInAFrameTakesItsStepsPlaceAndKeepsTheStepsAhead)
{
    MakeSession();
    // Back two steps: the frames show that step's pages again.
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 2));
    Show(fLeft, "about:l2");
    Show(fRight, "about:r1");
    ASSERT_TRUE(TBrowserHistory_SetPaneNodeFlags(&History(), fRight, kBrowserHistoryNode_Cleared, tova_true));
    Step(fRight, "http://h/set");
    Show(fRight, "about:r1b");
    ASSERT_TRUE(TBrowserHistory_RecordCurrent(&History()));
    EXPECT_EQ(History().fLength, 5) << "the step left behind went";
    EXPECT_EQ(History().fCurrentIndex, 2);
    EXPECT_EQ(Shown(), "about:l2 about:r1b");
    // The frame's page stays the same document: the steps around that share it show it as it is now.
    const char* const after[] = {"", "about:l1 about:r1b", "about:l2 about:r1b", "about:l3 about:r1b",
                                 "about:l3 about:r2"};
    for (int32_t to : {1, 4, 3, 0, 2}) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), to));
        EXPECT_EQ(Shown(), after[to]);
    }
}

// While a move asks its panes, the target holds the tree; a pane that
// leaves its page then records it into the entry the move leaves.
TEST_F(HistoryChainTest, APageLeftWhileAMoveAsksItsPanesGoesToTheEntryLeft)
{
    MakeSession();
    Show(fLeft, "about:l9");
    TBrowserHistory& history = History();
    (void)iTBrowserHistory_Move(&history, -2, tova_false);
    history.fPendingSteps = -2;
    TContentRequest request;
    const TFixedString url = FixedString_NewCS("about:other");
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, 0, TOVA_CONTENT_METHOD_GET,
                                          tova_handle_nil, url, TOVA_CHARSET_UTF_8, nullptr),
              TOVA_E_OK);
    TBrowserHistory_PanePreLoad(&history, fLeft, &request);
    TContentRequest_Tidy(&request);
    (void)TFixedString_Delete(url);
    EXPECT_EQ(history.fCurrentIndex, 2) << "the target holds the tree again";
    EXPECT_EQ(Shown(), kWhole[2]) << "the target is untouched";
    history.fPendingSteps = 0;
    (void)iTBrowserHistory_Move(&history, 2, tova_false);
    EXPECT_EQ(Shown(), "about:l9 about:r2") << "the entry left took the page its pane left";
}

// A frame that follows a link to the document it shows makes no step of its
// own: the new step takes the old one's place. Another document is a step.
TEST_F(HistoryChainTest, AFrameLinkToItsOwnDocumentTakesItsStepsPlace)
{
    MakeSession();
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 2));
    Show(fLeft, "about:l2");
    Show(fRight, "about:r1");
    const struct {
        const char* url;
        int32_t length;
        int32_t current;
    } rows[] = {{"about:r1", 5, 2}, {"about:other", 4, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        const TFixedString url = FixedString_NewCS(row.url);
        EXPECT_EQ(TBrowser_WindowFrameLocation(&fBrowser, fWindow, fRight, url, nullptr), 1);
        (void)TFixedString_Delete(url);
        EXPECT_EQ(History().fLength, 5) << "no step before the frame's page arrives";
        while (TBrowserCommand* command = TBrowser_CommandFetch(&fBrowser, nullptr))
            TBrowserCommand_Tidy(command);
        Show(fRight, row.url);
        EXPECT_TRUE(TBrowserHistory_AddPaneContent(&History(), fRight));
        EXPECT_EQ(History().fLength, row.length);
        EXPECT_EQ(History().fCurrentIndex, row.current) << "the steps ahead stay only for the same document";
    }
}

// The records the history links: its entries, every node of their trees and
// the kept multi-contents.
int32_t Records(const TBrowserHistory& history)
{
    struct Count {
        static int32_t Nodes(const TBrowserHistory& history, tova_pix pix)
        {
            int32_t count = 0;
            while (pix) {
                const THistoryNodePin node = Node(history, pix);
                count += 1 + Nodes(history, node->fFirstSubPane);
                pix = node->fNextSibling;
            }
            return count;
        }
    };
    int32_t count = 0;
    for (tova_pix e = history.fHeadEntry; e; e = iTBrowserHistory_NextEntry(&history, e))
        count += 1 + Count::Nodes(history, Entry(history, e)->fRootNode);
    for (tova_pix k = history.fKeptMultiContents; k;) {
        const THistoryPin<THistoryKeptMultiContent> kept{&history, k};
        ++count;
        k = kept->fNext;
    }
    return count;
}

// Every record is an item of the history's bag: the bag holds what the
// history links and nothing more, whatever moves, deletions and reads do.
TEST_F(HistoryChainTest, TheBagHoldsEveryEntryAndNodeAndNothingOnceTheHistoryIsEmptied)
{
    EXPECT_EQ(History().fVarBag.fItems, 0) << "a new window keeps no record";
    MakeSession();
    EXPECT_GT(Records(History()), 2 * History().fLength) << "the frames' nodes are records too";
    EXPECT_EQ(History().fVarBag.fItems, Records(History()));
    for (int32_t to : {0, 4, 2}) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), to));
        EXPECT_EQ(History().fVarBag.fItems, Records(History())) << "a move only swaps what the records hold";
    }
    // Written and read back into the window: the records read are the window's.
    const std::vector<uint8_t> saved = WrittenWindowHistory(&fBrowser, fWindow);
    ASSERT_FALSE(saved.empty());
    const int32_t before = History().fVarBag.fItems;
    ASSERT_EQ(TBrowser_WindowDeserializeHistory(&fBrowser, fWindow, saved.data(), int32_t(saved.size())), TOVA_E_OK);
    EXPECT_EQ(History().fLength, 5);
    EXPECT_EQ(History().fVarBag.fItems, Records(History()));
    EXPECT_EQ(History().fVarBag.fItems, before) << "the same records, read";
    const int32_t whole = History().fVarBag.fItems;
    iTBrowserHistory_DeleteEntry(&History(), TBrowserHistory_EntryAt(&History(), 4));
    EXPECT_LT(History().fVarBag.fItems, whole);
    EXPECT_EQ(History().fVarBag.fItems, Records(History()));
    TBrowserHistory_DeleteAll(&History());
    EXPECT_EQ(History().fVarBag.fItems, 0);
}

// The tank moves a page of the bag while none of its items is pinned; the
// session reads the same through the moved records, and is written the same.
TEST_F(HistoryChainTest, RecordsMovedByTheTankWhileUnpinnedKeepTheSession)
{
    // A block made before the session and freed after it leaves room below
    // the bag's pages. The head entry's place is taken before the block goes:
    // where every allocation compacts anyway, the next one moves it down.
    const tova_handle room = tova_std_handle_alloc(16 * 1024);
    ASSERT_NE(room, tova_handle_nil);
    MakeSession();
    const void* at = Entry(History(), History().fHeadEntry).Get();
    tova_std_handle_free(room);
    const std::vector<uint8_t> before = WrittenWindowHistory(&fBrowser, fWindow);
    ASSERT_FALSE(before.empty());
    // Every allocation from here on compacts the tank first.
    tova_std_memory_debug_set_compact_every_alloc(tova_true);
    for (int32_t to : {3, 2, 1, 0, 1, 2, 3, 4, 1, 4, 0, 2}) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), to));
        EXPECT_EQ(Shown(), kWhole[to]);
    }
    ASSERT_TRUE(TBrowserHistory_MoveTo(&History(), 4));
    const std::vector<uint8_t> after = WrittenWindowHistory(&fBrowser, fWindow);
    tova_std_memory_debug_set_compact_every_alloc(TovaCompactEveryAllocRequested() ? tova_true : tova_false);
    EXPECT_EQ(after, before);
    EXPECT_NE(static_cast<const void*>(Entry(History(), History().fHeadEntry).Get()), at) << "the record moved";
}

}  // namespace
