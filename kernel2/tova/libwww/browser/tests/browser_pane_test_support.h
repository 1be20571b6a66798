// A browser with its window and pane classes, a display interface that
// records what the panes ask of the host, and helpers that grow pane trees.
#pragma once

#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tests/browser_cmd_test_support.h"
#include "tova/libwww/browser/tests/browser_display_test_support.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace browser_pane_test {

using namespace tova2;

// The content's fragment as it keeps it ("<none>" without one).
inline std::string FragmentOf(const tova2::TContent* content)
{
    const tova2::TString fragment = tova2::TContent_FragmentText(content);
    if (!fragment)
        return "<none>";
    std::string text(static_cast<const char*>(tova2::tova_std_vhandle_lock(fragment)),
                     size_t(tova2::TString_Length(fragment)));
    tova2::tova_std_vhandle_unlock(fragment);
    return text;
}
inline std::vector<std::string> gHost;  // the display calls, in order
inline tova_bool gSelectAnswer = 1;
inline int32_t gFramesMade = 0;                 // what the host's frame set makes
inline std::vector<int32_t> gSchema;            // the last schema's words
inline tova2::TBrowserWindow* gNewWindow = nullptr;  // what the host's new window answers

// The host's display table (drawing kept as browser_display_test keeps it):
// its frame maker answers gFramesMade panes 900, 901, ...
inline const TAWSDisplayProcs kHostDisplay = [] {
    TAWSDisplayProcs d = browser_display_test::MakeHostDisplay();
    d.fSlots[kDisplay_CreateFramePanes] = reinterpret_cast<void*>(
        +[](void*, TDisplayHandle, CDisplayPane*, const TFrameSetSchema* schema, CDisplayPane** panes) -> int32_t {
            const auto* words = reinterpret_cast<const int32_t*>(schema);
            gSchema.assign(words, words + TFrameSetSchema_StructSize(schema) / 4);
            for (int32_t i = 0; i < gFramesMade; ++i)
                panes[i] = reinterpret_cast<CDisplayPane*>(uintptr_t(900 + i));
            return gFramesMade;
        });
    return d;
}();

inline const TBrowserDisplayInterface kDisplay{
    .fSetPane = nullptr,
    .fNewWindow = [](void*, const char*, TBrowserWindow** out) -> tova_bool {
        *out = gNewWindow;
        return gNewWindow != nullptr;
    },
    .fSetTitle = nullptr,
    .fDestroyPane = [](TDisplayHandle pane) { gHost.push_back("destroy " + std::to_string(pane)); },
    .fSelectPane = [](void*, TDisplayHandle, TDisplayHandle, TDisplayHandle, TDisplayHandle, TDisplayHandle pane, int32_t select) -> tova_bool {
        gHost.push_back((select == 1 ? "select " : select == 0 ? "deselect " : "? ") + std::to_string(pane));
        return gSelectAnswer;
    },
    .fDestroyInlineFrame = nullptr,
};

class PaneTest : public browser_cmd_test::BrowserCmdTest {
protected:
    void SetUp() override
    {
        BrowserCmdTest::SetUp();
        gHost.clear();
        gSelectAnswer = 1;
        gFramesMade = 0;
        gSchema.clear();
        gNewWindow = nullptr;
        browser_display_test::gHostCalls.clear();
        fBrowser.fFlags |= TBROWSER_FLAG_PROGRESS_NOTICES;
        TBrowser_SetAWSInterface(&fBrowser, &kHostDisplay, nullptr);
        TBrowser_SetWindowDisplayInterface(&fBrowser, 0, &kDisplay);
        TBrowserPaneClass_Initialize(&fPaneClass, &fBrowser, fPreallocated, &fBrowser.fContentHub, 0);
        ASSERT_TRUE(TBrowserWindowClass_Initialize(&fClass, &fPaneClass, 0));
        fWindow = NewWindow();
        ASSERT_NE(fWindow, nullptr);
        fRoot = fWindow->fRootPane;
    }
    void TearDown() override
    {
        while (fClass.fBrowserWindow)
            TBrowserWindow_Delete(fClass.fBrowserWindow);
        TBrowserWindowClass_Finalize(&fClass);
        TBrowserPaneClass_Finalize(&fPaneClass);
        BrowserCmdTest::TearDown();
    }
    TBrowserWindow* NewWindow()
    {
        return TBrowserWindow_New(&fClass, &fBrowser, this, 1, ++fHandle, nullptr, 0);
    }
    // A sub-pane appended to the parent with the extra flags.
    TBrowserPane* Child(TBrowserPane* parent, uint32_t flags = 0)
    {
        TBrowserPane* pane = TBrowserPane_New(&fPaneClass, parent->fWindow, parent, ++fHandle);
        if (!pane)
            return nullptr;
        pane->fPaneFlag |= flags;
        TBrowserPane** at = &parent->fFirstChild;
        while (*at)
            at = &(*at)->fNext;
        *at = pane;
        return pane;
    }
    // Gives the pane a parsed document that takes the focus (kept out of the window's counts).
    static void Show(TBrowserPane* pane, int32_t parser = TOVA_PARSER_OTHER)
    {
        pane->fContent = TBrowserContent_NewForURL(nullptr, tova_handle_nil, TOVA_MIME_TEXT_HTML, TOVA_CONTENT_NOT_COUNTED);
        pane->fDocChain.fParser = parser;
        pane->fDocChain.fDocFlags = TOVA_DOC_FOCUSABLE;
        // A pane that shows a page holds it in its depot.
        if (!TPageDepot_IsStarted(&pane->fPageDepot)) {
            ASSERT_TRUE(TPageDepot_Setup(&pane->fPageDepot, tova_false));
        }
    }
    void Name(TBrowserPane* pane, const char* name) { pane->fNameStr = FixedString_NewCS(name); }
    // The queued commands of the code.
    std::vector<TBrowserCommand> Queued(int32_t code)
    {
        std::vector<TBrowserCommand> found;
        TBrowserCommand command;
        for (int32_t i = 0; TBrowser_CommandPeek(&fBrowser, i, &command); ++i)
            if (command.fCode == code)
                found.push_back(command);
        return found;
    }
    std::vector<int32_t> DocStates()
    {
        std::vector<int32_t> states;
        for (const TBrowserCommand& c : Queued(TOVA_BROWSER_CMD_WINDOW_DOC_STATE))
            states.push_back(c.fWindow.fState);
        return states;
    }

    TBrowserPane fPreallocated[TOVA_PANE_PREALLOCATED]{};
    TBrowserPaneClass fPaneClass{};
    TBrowserWindowClass fClass{};
    TBrowserWindow* fWindow = nullptr;
    TBrowserPane* fRoot = nullptr;
    uint32_t fHandle = 100;
};

}  // namespace browser_pane_test
