// Session history: the order of a window's steps, the limit the preferences set, and failure without memory.
#include <cstring>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_historymove.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// Pushes URLs into a window's history, moves within it and reads the whole list back as text with
// the current step in brackets. Steps also checks the list's own bookkeeping at each reading: the
// current index must name the current entry, and the length must equal the number of entries
// walked. SetLimit changes the limit through the browser's preferences, as a host would, and the
// cases then look at which steps are left.
class BrowserHistoryTest : public BrowserWithWindowTest {
protected:
    bool Push(const std::string& url) { return PushHistoryURL(fWindow, url); }
    // The URLs from the oldest, the current one in brackets.
    std::vector<std::string> Steps() const
    {
        std::vector<std::string> steps;
        const TBrowserHistory& history = fWindow->fHistory;
        int32_t index = 0;
        for (tova_pix e = history.fHeadEntry; e; e = iTBrowserHistory_NextEntry(&history, e), ++index) {
            EXPECT_EQ(e == history.fCurrentEntry, index == history.fCurrentIndex);
            const std::string url = Entry(history, e)->fURL;
            steps.push_back(e == history.fCurrentEntry ? "[" + url + "]" : url);
        }
        EXPECT_EQ(int32_t(steps.size()), history.fLength);
        return steps;
    }
    void SetLimit(int32_t limit)
    {
        TBrowserPrefSet set;
        TBrowserPrefSet_Initialize(&set, 0);
        ASSERT_TRUE(TBrowserPrefSet_SetInteger(&set, 91, limit));
        // The limit takes hold inside this call: callers read the steps straight afterwards, with
        // no page pushed in between.
        TBrowser_SetPref(&fBrowser, &set);
        TBrowserPrefSet_Finalize(&set);
    }
};

TEST_F(BrowserHistoryTest, TheLimitKeepsTheNewestStepsAndNeverTheCurrentOneOut)
{
    EXPECT_EQ(fBrowser.fHistoryClass.fMaxEntries, 10) << "the default";
    for (int32_t i = 0; i < 12; ++i)
        ASSERT_TRUE(Push("p" + std::to_string(i)));
    // Twelve pushes against a limit of ten: p0 and p1, the oldest, have gone.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "[p11]"}));

    // Back three steps, then a new page: the steps ahead go.
    ASSERT_TRUE(TBrowserHistory_MoveTo(&fWindow->fHistory, 6));
    // Index 6 is p8, as the list now begins with p2. The push drops p9, p10 and p11 and puts n
    // after p8, which leaves eight steps.
    ASSERT_TRUE(Push("n"));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"p2", "p3", "p4", "p5", "p6", "p7", "p8", "[n]"}));

    // A lower limit takes the oldest at once; with the current one the oldest, the newest ahead go.
    ASSERT_TRUE(TBrowserHistory_MoveTo(&fWindow->fHistory, 1));
    // Five of the eight steps must go while p3 is current. Only p2 is older, so it goes first;
    // then n, p8, p7 and p6 are taken from the far end, which leaves three.
    SetLimit(3);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[p3]", "p4", "p5"}));
}

TEST_F(BrowserHistoryTest, SwitchedOffItEmptiesOnTheNextPageAndStillTellsThePageShown)
{
    int32_t changes = 0;
    // The changed procedure is a plain function pointer, so its lambda can capture nothing and
    // reaches the local count through this static pointer.
    static int32_t* counter;
    counter = &changes;
    BrowserHistoryClass_SetChangedProc(&fBrowser.fHistoryClass, [](TBrowserHistory*, int32_t busy) {
        if (busy == 0)
            ++*counter;
    });
    ASSERT_TRUE(Push("a"));
    ASSERT_TRUE(Push("b"));
    ASSERT_TRUE(TBrowserHistory_MoveTo(&fWindow->fHistory, 0));
    SetLimit(0);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[a]"})) << "the limit alone drops no page shown";
    // The pushes, the move and the new limit may have been counted already; from here only the
    // next push counts.
    changes = 0;
    ASSERT_TRUE(Push("q"));
    EXPECT_EQ(Steps(), std::vector<std::string>{});
    EXPECT_EQ(changes, 1);
    // With no entry left the window still knows its page, so the URL told here cannot come from
    // the list of steps.
    EXPECT_STREQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), "q");
    EXPECT_EQ(TBrowserHistory_CanBackForw(fWindow, 0), tova_pix_nil);

    // A page a form sent has no step to keep its body in, and needs none.
    TContentRequest request;
    TFixedString url = FixedString_NewCS("http://example.test/form");
    ASSERT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, 0, TOVA_CONTENT_METHOD_POST,
                                          tova_handle_nil, url, 0, nullptr),
              TOVA_E_OK);
    (void)TFixedString_Delete(url);
    ASSERT_TRUE(TContentRequest_SetPostData(&request, TOVA_CONTENT_POST_URLENCODED, "a=1", 3));
    // Succeeds although no entry is made: with the history off, having nowhere to keep the form's
    // body is no failure.
    EXPECT_TRUE(TBrowserWindow_AddHistoryEntry(fWindow, &request));
    TContentRequest_Tidy(&request);
    EXPECT_EQ(Steps(), std::vector<std::string>{});
    EXPECT_STREQ(TBrowser_WindowRootPaneURL(&fBrowser, fWindow), "http://example.test/form");

    SetLimit(2);
    ASSERT_TRUE(Push("c"));
    EXPECT_EQ(Steps(), (std::vector<std::string>{"[c]"})) << "switched on again, it records from the next page";
    // The procedure writes to a local variable of this test through the static pointer, so it must
    // be unset before the test returns.
    BrowserHistoryClass_SetChangedProc(&fBrowser.fHistoryClass, nullptr);
}

// The page shown asked for again is no step of its own; a form sent to
// its own address is.
TEST_F(BrowserHistoryTest, OnlyAFormMakesAStepOfThePageShown)
{
    ASSERT_TRUE(Push("http://example.test/p"));
    // Both requests have the same URL and method and differ only in the form flag. The length is
    // read anew in each round, so it goes from 1 to 1 and then to 2.
    for (const bool form : {false, true}) {
        SCOPED_TRACE(form);
        const int32_t length = fWindow->fHistory.fLength;
        TContentRequest request;
        TFixedString url = FixedString_NewCS("http://example.test/p");
        ASSERT_EQ(TContentRequest_InitWithURL(&request, &fBrowser.fContentClass, form ? uint32_t(TOVA_CONTENT_FLAG_FORM) : 0u,
                                              TOVA_CONTENT_METHOD_GET, tova_handle_nil, url, 0, nullptr),
                  TOVA_E_OK);
        (void)TFixedString_Delete(url);
        EXPECT_TRUE(TBrowserWindow_AddHistoryEntry(fWindow, &request));
        TContentRequest_Tidy(&request);
        EXPECT_EQ(fWindow->fHistory.fLength, length + (form ? 1 : 0));
    }
}

TEST_F(BrowserHistoryTest, AStepWithoutMemoryLeavesTheHistoryAsItWas)
{
    ASSERT_TRUE(Push("a"));
    ASSERT_TRUE(Push("b"));
    // With "a" current and "b" ahead, a push has a step to drop. A failed push must not have
    // dropped "b" already, which the check after each failure would show.
    ASSERT_TRUE(TBrowserHistory_MoveTo(&fWindow->fHistory, 0));
    TovaFailEachAllocation([&] { return Push("c"); },
                           [&] { EXPECT_EQ(Steps(), (std::vector<std::string>{"[a]", "b"})); });
    // The push that finally gets its memory does both parts: "b" goes and "c" becomes current.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"a", "[c]"}));
}

}  // namespace
