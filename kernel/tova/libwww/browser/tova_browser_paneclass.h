// Browser pane: the pane class (one per browser) with the procedures a host or mode puts in place of the panes' defaults.
//
// Every hook is optional except the default-settings filter and the frame
// renovation, which the class installs itself. A hook is called on the
// user-interface thread in the middle of a pane operation: it must not free
// the pane it is given.
#pragma once

#include <cstdint>

#include "tova/libtova/tova_base.h"

struct TBrowser;
struct TBrowserPane;
struct TBrowserWindow;
struct TContent;
struct TContentRequest;
struct TRect;

using TBrowserPaneAllocProc = TBrowserPane* (*)(TBrowser* browser, int32_t size);
using TBrowserPaneFreeProc = void (*)(TBrowser* browser, TBrowserPane* pane);
using TBrowserPaneCloseProc = void (*)(TBrowserPane* pane, int32_t mode);
using TBrowserPaneSettingsProc = void (*)(TBrowserPane* pane);
using TBrowserPaneRequestSetupProc = void (*)(TBrowserPane* pane, TContentRequest* request);
using TBrowserPaneAbortNextProc = void (*)(TBrowserPane* pane, int32_t mode);
// A next content that would show nothing (an error answer without a body)
// may be replaced: the content to show in its place, none to keep the page.
using TBrowserPaneReplaceEmptyProc = TContent* (*)(TBrowserPane* pane, TContent* answer);
// Answers as the content module's open does (0 and the content, or an error).
using TBrowserPaneOpenRequestProc = int32_t (*)(TBrowserPane* pane, TContentRequest* request, TContent** outContent);
using TBrowserPaneRenovateFrameProc = int32_t (*)(TBrowserPane* holder, TBrowserPane* frame, uint32_t byFlags,
                                                  int32_t unused1, int32_t unused2, int32_t marginWidth,
                                                  int32_t marginHeight, int32_t scrolling);
// Moves the rectangle from the pane's coordinates into its parent's; true when it could.
using TBrowserPanePositionProc = tova_bool (*)(TBrowserPane* pane, TRect* inOut);
// A javascript: URL asked of the pane (by the requester's page, nil none):
// `out_not_handled` set leaves it to the pane's own script run; else the
// answer is the load's (0, or -6).
using TBrowserPaneScriptURLProc = int32_t (*)(struct TPageScriptContext* scripts, TBrowserPane* pane,
                                              TBrowserPane* requester, TContentRequest* request,
                                              const struct TRequestOrigin* origin, tova_bool* out_not_handled);
// True when the pane shows the multi-part content itself.
using TBrowserPaneMultiContentProc = tova_bool (*)(TBrowserPane* pane, TContent* content);
// True when the content on its way to the pane is to be shown even though
// the pane is stopped (a page that says why its load failed, which loads
// nothing more: the stop the failure brings must not take it away).
using TBrowserPaneKeepOnStopProc = tova_bool (*)(TBrowserPane* pane, TContent* content);
// The core's own decision over the pane's next content (its MIME handlers):
// true when the pane takes it.
using TBrowserPaneDispatchProc = tova_bool (*)(TBrowserPane* pane);
// Decides first what becomes of the next content arriving in the pane: 1
// when the pane takes it and 0 when not (the answer of `dispatch`, which
// the procedure may run), -1 to keep the pane's page and drop the content,
// -2 to decide again when more of it has arrived.
using TBrowserPaneArrivalProc = int32_t (*)(TBrowserPane* pane, TContent* content, TBrowserPaneDispatchProc dispatch);

// What the front end does with the display panes of frames. A class without
// these gives a frame no display pane of its own: it draws into its window's.
struct TBrowserDisplayPaneHooks {
    void* fData;
    // Makes the display pane of a new frame of `parent` (element nil: none);
    // false when it could not.
    tova_bool (*fMakeFrame)(void* data, TBrowserPane* parent, tova_pix element, tova_handle* outDisplayPane);
    // Gives back a display pane made for a frame whose pane could not be made.
    void (*fDrop)(void* data, TBrowserWindow* window, tova_handle displayPane);
    // Deletes the display pane of a pane being freed (inline: an inline frame's).
    void (*fDelete)(void* data, TBrowserPane* pane, tova_handle displayPane, tova_bool inlineFrame);
};

inline constexpr int32_t kBrowserPaneClass_MaxPanes = 10;
inline constexpr int32_t kBrowserPaneClass_PoolSize = 4;
inline constexpr int32_t kBrowserPaneClass_DefaultImageValue = 195;

struct TBrowserPaneClass {
    TBrowser* fBrowser;
    int32_t fMaxPanes;
    TBrowserPaneAllocProc fAlloc;  // none: the tank
    TBrowserPaneFreeProc fFree;
    TBrowserPaneCloseProc fCloseHook;
    TBrowserPaneSettingsProc fAfterSettings;
    TBrowserPaneSettingsProc fBeforeSettings;
    TBrowserPaneSettingsProc fDefaultSettings;  // TBrowserPane_PlainSettings
    TBrowserPaneRequestSetupProc fRequestSetup;
    TBrowserPaneAbortNextProc fAbortNext;
    TBrowserPaneReplaceEmptyProc fReplaceEmpty;
    TBrowserPaneOpenRequestProc fOpenRequest;
    TBrowserPaneRenovateFrameProc fRenovateFrame;  // TBrowserPane_RenovateFrame
    TBrowserPanePositionProc fPosition;
    // What each new pane's parts are made with; none: the browser's own.
    const void* fContentModule;
    const void* fNetDocChainClass;
    const void* fDepotClass;
    const void* fLayoutClass;
    const void* fFurtherClass;
    TBrowserPane* fPool;  // kBrowserPaneClass_PoolSize records; a free one has TOVA_PANE_FREE
    int32_t fDefaultImageValue;
    TBrowserPaneMultiContentProc fMultiContent;
    const TBrowserDisplayPaneHooks* fDisplayPanes;  // none: frames share their window's display pane
    TBrowserPaneScriptURLProc fScriptURL;  // none: every javascript: URL runs in the pane
    TBrowserPaneKeepOnStopProc fKeepOnStop;  // none: a stop takes every content
    TBrowserPaneArrivalProc fArrival;        // none: the MIME handlers decide alone
};

// Zeroes the class, sets the limit of 10 panes, marks the pool's records
// free, installs the default-settings filter and the frame renovation, and
// the default image value 195.
void TBrowserPaneClass_Initialize(TBrowserPaneClass* paneClass, TBrowser* browser, TBrowserPane* pool,
                                  const void* contentModule, const void* netDocChainClass, const void* layoutClass,
                                  const void* furtherClass);
TBrowserPaneClass* TBrowser_PaneClass(TBrowser* browser);
