// The simplest working forms of what the window history needs of panes,
// windows, contents and snapshots (tova_browser_history_neighbours.h).
#include "tova/libwww/browser/tova_browser_history_neighbours.h"

#include <cstdio>
#include <cstring>

#include "tova/libwww/browser/tova_browser_neighbours.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {

TContentSnapshot* TMultiContent_TakeSnapshot(TMultiContent* multi, tova_bool* out_nomem)
{
    *out_nomem = tova_false;
    if (!multi || multi->fNoSnapshot)
        return nullptr;
    auto* s = static_cast<TContentSnapshot*>(tova_std_memory_alloc(int32_t(sizeof(TContentSnapshot))));
    if (!s) {
        *out_nomem = tova_true;
        return nullptr;
    }
    *s = TContentSnapshot{1, multi, multi->fKey};
    return s;
}
tova_bool TContentSnapshot_Equals(const TContentSnapshot* a, const TContentSnapshot* b)
{
    return a && b && a->fOf == b->fOf && a->fKey == b->fKey;
}
tova_bool TContentSnapshot_MatchesKey(const TContentSnapshot* snapshot, int32_t key)
{
    return snapshot && snapshot->fKey == key;
}
TMultiContent* TContentSnapshot_Revive(TContentSnapshot* snapshot)
{
    if (!snapshot || !snapshot->fOf)
        return nullptr;
    TMultiContent_AddRef(snapshot->fOf);
    return snapshot->fOf;
}
void TContentSnapshot_AddRef(TContentSnapshot* snapshot) { ++snapshot->fRefs; }
void TContentSnapshot_Release(TContentSnapshot* snapshot)
{
    if (snapshot && --snapshot->fRefs == 0)
        tova_std_memory_free(snapshot);
}
void TMultiContent_AddRef(TMultiContent* multi) { ++multi->fRefs; }
void TMultiContent_Release(TMultiContent* multi) { --multi->fRefs; }

TFixedString TContent_MakeURLWithFragment(const TContent* content, int32_t* out_charset)
{
    *out_charset = content->fFragment ? content->fFragmentCharSet : -1;
    if (!content->fURL)
        return tova_handle_nil;
    if (!content->fFragment)
        return FixedString_NewCS(content->fURL);
    char text[1024];
    std::snprintf(text, sizeof text, "%s#%s", content->fURL, content->fFragment);
    return FixedString_NewCS(text);
}
tova_bool TContent_IsSavedPage(const TContent* content) { return content && content->fSavedPageId != 0; }

TBrowserPane* TBrowserPane_FirstSubPane(const TBrowserPane* pane) { return pane->fFirstSubPane; }
TBrowserPane* TBrowserPane_NextSibling(const TBrowserPane* pane) { return pane->fNextSibling; }
uint32_t TBrowserPane_Flags(const TBrowserPane* pane) { return pane->fFlags; }
const char* TBrowserPane_FrameName(const TBrowserPane* pane) { return pane->fFrameName; }
void TBrowserPane_SetFrameName(TBrowserPane* pane, const char* name)
{
    std::snprintf(pane->fFrameName, sizeof pane->fFrameName, "%s", name ? name : "");
}
void TBrowserPane_GetFrameMargins(const TBrowserPane* pane, int32_t* width, int32_t* height, int32_t* scrolling)
{
    *scrolling = pane->fScrolling;
    *width = pane->fMarginWidth;
    *height = pane->fMarginHeight;
}
void TBrowserPane_SetFrameMargins(TBrowserPane* pane, int32_t width, int32_t height, int32_t scrolling)
{
    pane->fScrolling = scrolling;
    pane->fMarginWidth = width;
    pane->fMarginHeight = height;
}
TContent* TBrowserPane_Content(const TBrowserPane* pane) { return pane->fContent; }
TContent* TBrowserPane_PendingContent(const TBrowserPane* pane) { return pane->fPendingContent; }
const char* TBrowserPane_Title(const TBrowserPane* pane) { return pane->fTitle[0] ? pane->fTitle : nullptr; }
void TBrowserPane_SetTitle(TBrowserPane* pane, const char* title, int32_t charset)
{
    std::snprintf(pane->fTitle, sizeof pane->fTitle, "%s", title ? title : "");
    pane->fTitleCharSet = charset;
}
int32_t TBrowserPane_Value(const TBrowserPane* pane) { return pane->fValue; }
void TBrowserPane_SetValues(TBrowserPane* pane, int32_t configured, int32_t effective)
{
    pane->fValue = configured;
    pane->fEffectiveValue = effective;
}
tova_pix TBrowserPane_HistoryEntry(const TBrowserPane* pane) { return pane->fPendingHistoryEntry; }
tova_bool TBrowserPane_LoadedFromHistory(const TBrowserPane* pane) { return pane->fLoadedFromHistory; }
void TBrowserPane_SetHistoryArgs(TBrowserPane* pane, intptr_t argument0, intptr_t argument1)
{
    pane->fHistoryArgs[0] = argument0;
    pane->fHistoryArgs[1] = argument1;
}
void TBrowserPane_DeferScroll(TBrowserPane* pane, int32_t x, int32_t y, int32_t anchor)
{
    pane->fDeferredScroll[0] = x;
    pane->fDeferredScroll[1] = y;
    pane->fDeferredScroll[2] = anchor;
}
void TBrowserPane_ApplyStop(TBrowserPane* pane, uint32_t flags) { pane->fFlags |= flags; }
void TBrowserPane_PrepareRequest(TBrowserPane*, TContentRequest*) {}
tova_bool TBrowserPane_ShowEmptyPage(TBrowserPane* pane, TFixedString, uint32_t)
{
    ++pane->fEmptyShown;
    return tova_true;
}
tova_bool TBrowserPane_OpenInMultiContent(TBrowserPane* pane, TMultiContent*, const TContentRequest*)
{
    ++pane->fMultiOpened;
    return pane->fOpenResult >= 0;
}

TBrowserPane* TBrowserWindow_RootPane(const TBrowserWindow* window) { return window->fRootPane; }
TBrowserPane* TBrowserWindow_FocusedPane(const TBrowserWindow* window) { return window->fFocusedPane; }
uint32_t TBrowserWindow_Flags(const TBrowserWindow* window) { return window->fFlags; }
int32_t TBrowserWindow_PaneDepthLimit(const TBrowserWindow* window) { return window->fPaneDepthLimit; }

tova_bool TBrowser_FormSavingOff(const TBrowser*) { return tova_false; }
int32_t TBrowser_SavedPageKey(const TBrowser*, int32_t data_id) { return data_id; }

}  // namespace tova2
