// A browser with its command list over the test area, and commands that
// record their drop procedure's calls.
#pragma once

#include <string>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace browser_cmd_test {

using namespace tova2;

inline int gDrops = 0;
inline int gWakeUps = 0;
inline void CountDrop(TBrowserCommand*) { ++gDrops; }
inline int32_t CountWakeUp(void*) { return ++gWakeUps; }

class BrowserCmdTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gDrops = gWakeUps = 0;
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
        TBrowser_SetWakeUpCallback(&fBrowser, CountWakeUp, nullptr);
    }
    void TearDown() override
    {
        TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }
    TBrowserCommandList* List() { return &fBrowser.fCommandList; }
    // A notice of code 23 whose state word names it.
    static TBrowserCommand Named(int32_t name, TBrowserCommandDropProc drop = CountDrop)
    {
        TBrowserCommand command;
        TBrowserCommand_Clear(&command);
        command.fCode = TOVA_BROWSER_CMD_WINDOW_DOC_STATE;
        command.fDrop = drop;
        command.fWindow.fState = name;
        return command;
    }
    tova_bool Post(int32_t name, uint32_t mode = 0)
    {
        const TBrowserCommand command = Named(name);
        return TBrowserCommandList_Post(List(), &command, mode) != tova_pix_nil;
    }
    // The queue's names in order, as letters 'A' + name.
    std::string Order()
    {
        std::string names;
        TBrowserCommand command;
        for (int32_t i = 0; TBrowser_CommandPeek(&fBrowser, i, &command); ++i)
            names += char('A' + command.fWindow.fState);
        return names;
    }

    TBrowser fBrowser{};
};

}  // namespace browser_cmd_test
