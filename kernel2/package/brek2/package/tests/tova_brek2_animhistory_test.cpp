// The history step of a pane that leaves a saved page, over the window's
// real history.
#include <gtest/gtest.h>

#include "package/brek2/package/tova_brek2_animpage.h"
#include "tova/libwww/browser/tests/browser_history_test_support.h"
#include "tova/libwww/browser/tests/page_save_test_support.h"
#include "tova/libwww/browser/tova_page_save_content.h"

namespace tova2 {
namespace {

// Drives the package's history step by hand and checks whether the pane's node in the current
// history entry is still marked replaceable. SetUp installs the step as the window's update
// procedure and builds a one-item saved page from a small archive. The tests then point the root
// pane at a current content, a next content and perhaps a pending saved page, call the step with a
// request, and read the mark back through Replaceable. The pane fields are borrowed pointers, so a
// test puts them back before teardown deletes what they point to.
class Brek2HistoryTest : public browser_history_test::BrowserHistoryTest {
protected:
    void SetUp() override
    {
        BrowserHistoryTest::SetUp();
        fHC->fUpdateProc = TBrowser_BREK2_HistoryUpdate;
        TPageSaveContentClass_Initialize(&fSaveClass, nullptr);
        const std::string archive = "SK32PS00" + PageSaveWord(1) + Record() + "http://s/" + "<p>";
        TBrowserPageSaveInfo_Initialize(&fInfo);
        ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&fInfo, TOVA_PAGESAVE_FORMAT, archive.data(),
                                                   int32_t(archive.size())),
                  int32_t(archive.size()));
        // The closing call with no bytes has to answer 0 before a saved page is made from the
        // info.
        ASSERT_EQ(TBrowserPageSaveInfo_Deserialize(&fInfo, TOVA_PAGESAVE_FORMAT, nullptr, 0), 0);
        fSaved = TPageSaveContent_NewInMemory(&fSaveClass, &fInfo);
        ASSERT_TRUE(fSaved);
    }
    void TearDown() override
    {
        // The saved page goes first because it was made from fInfo, and the base fixture goes
        // last.
        TPageSaveContent_Delete(fSaved);
        TBrowserPageSaveInfo_Finalize(&fInfo);
        BrowserHistoryTest::TearDown();
    }
    static std::string Record()
    {
        std::string r;
        for (int32_t w : {0, 9, 0, 0, 3, 3, 0, 9, 10, 0, 0, 0, 0})
            r += PageSaveWord(w);
        return r;
    }
    bool Replaceable()
    {
        // Looks the node up again on each call, from the root of the current entry, so a test
        // needs a Visit beforehand.
        const tova_pix root = history_detail::RootOf(fHistory, fHistory->fCurrentEntry);
        const tova_pix node = history_detail::FindPaneNode(fHistory, root, fRoot);
        EXPECT_TRUE(node);
        THistoryPin<THistoryPaneNode> n(&fHistory->fVarBag, node);
        return (n->fBase & THISTORYNODE_REPLACE) != 0;
    }
    TPageSaveContentClass fSaveClass{};
    TBrowserPageSaveInfo fInfo{};
    TPageSaveContent* fSaved = nullptr;
};

TEST_F(Brek2HistoryTest, LeavingASavedPageKeepsItsNodeReplaceableButForPagesReadById)
{
    Visit("http://a/1");
    TContent* shown = fRoot->fContent;
    TContent* next = Page("http://a/2");
    TContent* saved_next = fSaved->fContents[0];
    struct Case {
        const char* fName;
        bool fById;
        uint32_t fRequestFlags;
        TContent* fNext;
        bool fPending;
        bool fReplaceable;
    };
    // Leaving a page read from memory keeps the node replaceable even for a history move. Leaving
    // one read by id keeps it only if another saved page is pending or the next content belongs to
    // a saved page, and the history move in the second of these rows loses it even so.
    const Case cases[] = {
        {"a page read from memory", false, 0, next, false, true},
        {"a history move from memory", false, 0x10000, next, false, true},
        {"by id, a history move", true, 0x20000, saved_next, false, false},
        {"by id, off the saved pages", true, 0, next, false, false},
        {"by id, another saved page pending", true, 0, next, true, true},
        {"by id, to another saved page", true, 0, saved_next, false, true},
    };
    const TFixedString id = FixedString_NewCS("saved-1");
    for (const Case& c : cases) {
        fSaved->fKind = c.fById ? TOVA_PAGESAVE_CONTENT_BY_ID : TOVA_PAGESAVE_CONTENT_IN_MEMORY;
        fSaved->fDataID = c.fById ? id : tova_handle_nil;
        fRoot->fContent = fSaved->fContents[0];
        fRoot->fNextContent = c.fNext;
        fRoot->fNextSavedPage = c.fPending ? fSaved : nullptr;
        // The mark starts as the opposite of what the case expects, so a step that does nothing
        // fails in all six rows.
        TBrowserHistory_MarkPaneNode(fHistory, fRoot, THISTORYNODE_REPLACE, c.fReplaceable ? tova_false : tova_true);
        TContentRequest request{};
        request.fFlags = c.fRequestFlags;
        TBrowser_BREK2_HistoryUpdate(fHistory, fRoot, &request);
        EXPECT_EQ(Replaceable(), c.fReplaceable) << c.fName;
    }
    fSaved->fKind = TOVA_PAGESAVE_CONTENT_IN_MEMORY;
    // The id leaves the saved page before its string is deleted, so teardown does not meet a dead
    // handle.
    fSaved->fDataID = tova_handle_nil;
    TFixedString_Delete(id);
    fRoot->fNextSavedPage = nullptr;
    fRoot->fNextContent = nullptr;
    fRoot->fContent = shown;
}

TEST_F(Brek2HistoryTest, APageFromTheNetworkIsLeftAsTheStandardStepMarksIt)
{
    Visit("http://a/1");
    fRoot->fNextContent = Page("http://a/2");
    // Starting from both states shows that the step neither sets nor clears the mark when the page
    // being left is no saved page.
    for (const bool before : {true, false}) {
        TBrowserHistory_MarkPaneNode(fHistory, fRoot, THISTORYNODE_REPLACE, before ? tova_true : tova_false);
        TContentRequest request{};
        TBrowser_BREK2_HistoryUpdate(fHistory, fRoot, &request);
        EXPECT_EQ(Replaceable(), before);
    }
    fRoot->fNextContent = nullptr;
}

}  // namespace
}  // namespace tova2
