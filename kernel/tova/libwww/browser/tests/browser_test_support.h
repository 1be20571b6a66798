// Test support of the browser core: a browser set up with one window.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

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
