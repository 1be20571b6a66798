// A window with a root pane (and optionally two frames) over a history, pages
// made on demand, and the pane switches the pane code will make.
#pragma once

#include <deque>
#include <tuple>
#include <vector>
#include <string>

#include "tova/libwww/browser/tests/browser_cmd_test_support.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_history_pin.h"
#include "tova/libwww/browser/tova_browser_neighbours.h"

namespace browser_history_test {

using namespace tova2;

inline std::string Text(TFixedString s)
{
    if (!s)
        return "<none>";
    const auto* b = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(s));
    std::string t(b->fText, size_t(b->fLength));
    tova2::tova_std_handle_unlock(s);
    return t;
}
inline std::string Text(TString s)
{
    if (!s)
        return "<none>";
    std::string t(static_cast<const char*>(tova2::tova_std_vhandle_lock(s)));
    tova2::tova_std_vhandle_unlock(s);
    return t;
}

class BrowserHistoryTest : public browser_cmd_test::BrowserCmdTest {
protected:
    void SetUp() override
    {
        BrowserCmdTest::SetUp();
        fRoot.fWindow = &fWindow;
        fRoot.fFlags = TOVA_PANE_STARTED;
        fWindow.fRootPane = &fRoot;
        fWindow.fFocusedPane = &fRoot;
        TBrowserHistoryClass_SetDefaults(&fClass, nullptr);
        ASSERT_TRUE(TBrowserHistory_Initialize(&fHistory, &fClass, &fBrowser, &fWindow));
    }
    void TearDown() override
    {
        TBrowserHistory_Finalize(&fHistory);
        BrowserCmdTest::TearDown();
    }
    // Two frames under the root, which becomes a frame set.
    void MakeFrames()
    {
        fRoot.fFlags |= TOVA_PANE_KIND_FRAMESET;
        fRoot.fFirstSubPane = &fFrame[0];
        fFrame[0].fNextSibling = &fFrame[1];
        for (int i = 0; i < 2; ++i) {
            fFrame[i].fWindow = &fWindow;
            fFrame[i].fFlags = TOVA_PANE_STARTED;
            std::snprintf(fFrame[i].fFrameName, sizeof fFrame[i].fFrameName, "f%d", i + 1);
        }
    }
    TContent* Page(const char* url, uint32_t flags = 0, const char* fragment = nullptr)
    {
        fUrls.emplace_back(url);
        TContent& c = fPages.emplace_back();
        c.fURL = fUrls.back().c_str();
        c.fFragment = fragment;
        c.fLoadFlags = flags;
        c.fCharSet = -1;
        c.fFocusIndex = -1;
        return &c;
    }
    // The switch of the pane code: update, take the document, then restore or add.
    void Switch(TBrowserPane* pane, TContent* content, const TContentRequest* request = nullptr)
    {
        pane->fPendingContent = content;
        TBrowserHistory_PaneUpdate(&fHistory, pane, request);
        pane->fContent = content;
        pane->fPendingContent = nullptr;
        if (pane->fPendingHistoryEntry)
            TBrowserHistory_PaneRestore(&fHistory, pane);
        else
            TBrowserHistory_PaneAdd(&fHistory, pane);
        pane->fPendingHistoryEntry = tova_pix_nil;
    }
    void Visit(const char* url, uint32_t flags = 0) { Switch(&fRoot, Page(url, flags)); }
    std::string UrlAt(int32_t n)
    {
        TFixedString url;
        TString title;
        int32_t charset;
        if (!TBrowserHistory_EntryInfo(&fHistory, n, &url, &title, &charset))
            return "<no entry>";
        std::string t = Text(url);
        if (url)
            TFixedString_Delete(url);
        if (title)
            tova2::tova_std_vhandle_free(title);
        return t;
    }
    // The posted history move, answered as the host answers; each pane whose
    // load was opened is switched to the page named by `pages` (pane, url).
    tova_bool Answer(tova_bool confirmed)
    {
        TBrowserCommand command;
        for (int32_t i = 0; TBrowser_CommandPeek(&fBrowser, i, &command); ++i)
            if (command.fCode == TOVA_BROWSER_CMD_HISTORY_MOVE) {
                const TBrowserCmdHistoryMove& m = command.fHistoryMove;
                const tova_bool r = TBrowserHistory_MoveReply(&fHistory, m.fSteps, m.fCount, m.fEntries, m.fArgs[0],
                                                              m.fArgs[1], confirmed);
                TBrowserCommand* taken = TBrowser_CommandFetch(&fBrowser, i);
                TBrowserCommand_Release(taken);
                return r;
            }
        ADD_FAILURE() << "no history move posted";
        return tova_false;
    }
    // Back or forward with the host confirming, the loaded panes switching to `page`.
    void Move(int32_t n, TBrowserPane* pane, TContent* page)
    {
        ASSERT_TRUE(TBrowserHistory_BackForw(&fHistory, n, 1, 0, 0));
        ASSERT_TRUE(Answer(tova_true));
        ASSERT_TRUE(pane->fPendingHistoryEntry);
        Switch(pane, page);
    }
    int32_t Notices(int32_t kind, int32_t reason)
    {
        int32_t n = 0;
        TBrowserCommand command;
        for (int32_t i = 0; TBrowser_CommandPeek(&fBrowser, i, &command); ++i)
            if (command.fCode == TOVA_BROWSER_CMD_ERROR_NOTICE && command.fErrorNotice.fKind == kind &&
                command.fErrorNotice.fReason == reason)
                ++n;
        return n;
    }

    TBrowserWindow fWindow{};
    TBrowserPane fRoot{};
    TBrowserPane fFrame[2]{};
    TBrowserHistoryClass fClass{};
    TBrowserHistory fHistory{};
    std::deque<std::string> fUrls;
    std::deque<TContent> fPages;
};

}  // namespace browser_history_test
