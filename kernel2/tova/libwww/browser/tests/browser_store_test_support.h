// The texts of the stores' strings, and a window with a history to store,
// for the visit and stored-data tests.
#pragma once

#include <string>

#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_pane.h"

inline std::string StoreText(tova2::TFixedString fixed)
{
    const auto* block = static_cast<const tova2::TFixedStringBlock*>(tova2::tova_std_handle_lock(fixed));
    std::string text(block->fText, size_t(block->fLength));
    tova2::tova_std_handle_unlock(fixed);
    return text;
}

// "<none>" for a missing string.
inline std::string StoreText(tova2::TString string)
{
    if (!string)
        return "<none>";
    std::string text(static_cast<const char*>(tova2::tova_std_vhandle_lock(string)));
    tova2::tova_std_vhandle_unlock(string);
    return text;
}

// A window of the browser whose history holds the one page it showed; the
// caller deletes it.
inline tova2::TBrowserWindow* StoreWindowWithAPage(tova2::TBrowser* browser)
{
    using namespace tova2;
    TBrowserWindow* window = TBrowser_WindowNew(browser, browser, 1, 2);
    if (!window)
        return nullptr;
    TBrowserPane* root = window->fRootPane;
    const TFixedString url = FixedString_NewCS("http://a/");
    root->fContent = TBrowserContent_NewForURL(nullptr, url, TOVA_MIME_TEXT_HTML, 0);
    TFixedString_Delete(url);
    root->fPaneFlag |= TOVA_PANE_DONE | TOVA_PANE_CONTENT_COUNTED;  // shown whole before
    TBrowserHistory_PaneAdd(&window->fHistory, root);
    return window;
}
