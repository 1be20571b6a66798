// Test support of the browser core: a browser set up with one window.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

// A host's handling of a fetched command: answered with the code's defaults
// and the answer word given, or (`drop`) left unanswered as the main loop
// drops it. The reply's result, 1 when dropped.
inline int32_t AnswerOrDrop(TBrowser* browser, TBrowserCommand* command, int32_t answer, bool drop)
{
    if (drop) {
        TBrowser_CommandDrop(browser, command);
        return 1;
    }
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, command);
    reply.fAnswer = answer;
    return TBrowser_ReplyToCommand(browser, command, &reply);
}

class BrowserWithWindowTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        fWindow = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(fWindow, nullptr);
        fRoot = TBrowser_WindowRootPane(&fBrowser, fWindow);
    }
    void TearDown() override
    {
        TBrowser_StandardFinalize(&fBrowser);
        FixedString_Finalize();
        TovaTankTest::TearDown();
    }
    // The commands the browser posted, taken and tidied, so none outlives the test.
    void TakeNotices()
    {
        TBrowserCommand command;
        while (TBrowser_CommandTake(&fBrowser, nullptr, &command))
            TBrowserCommand_Tidy(&command);
    }

    TBrowser fBrowser{};
    TBrowserWindow* fWindow = nullptr;
    TBrowserPane* fRoot = nullptr;
};
