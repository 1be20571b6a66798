// What the window history needs of the windows, panes and contents before
// those modules land: the pane's tree, frame values, documents and history
// fields, the window's root and focused pane, the page's form store, and the
// content snapshots of multi-contents. The records are the simplest form that
// behaves as the real ones will towards the history; the calls carry the
// names the panes and the content layer will give them.
#pragma once

#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_cmd_neighbours.h"

namespace tova2 {

struct TBrowserHistory;

// ---- Page inputs (the depot's form store) -----------------------------------------------
inline constexpr int32_t TOVA_PAGEINPUT_TYPES = 14;
inline constexpr int32_t TOVA_PAGEINPUT_TEXT = 0;
inline constexpr int32_t TOVA_PAGEINPUT_PASSWORD = 1;
inline constexpr int32_t TOVA_PAGEINPUT_CHECKBOX = 2;
inline constexpr int32_t TOVA_PAGEINPUT_RADIO = 3;
inline constexpr int32_t TOVA_PAGEINPUT_FILE = 6;
inline constexpr int32_t TOVA_PAGEINPUT_HIDDEN = 7;
inline constexpr int32_t TOVA_PAGEINPUT_TEXTAREA = 10;
inline constexpr int32_t TOVA_PAGEINPUT_SELECT = 11;
inline constexpr int32_t TOVA_PAGEINPUT_OPTION = 12;
inline constexpr uint32_t TOVA_PAGEINPUT_STATE_CHECKED = 0x10;
inline constexpr uint32_t TOVA_PAGEINPUT_STATE_SELECTED = 0x100;

struct TPageInputInfo {
    int32_t fType;
    TString fValue;   // text kinds; nil: no text
    int32_t fCharSet;
    uint32_t fState;  // 0x10 checked, 0x100 selected
    tova_bool fHasValue;  // options: false when the option has no value
    TPageInputInfo* fOptions;  // a select's option children
    int32_t fOptionCount;
};
struct TPageForm {
    TPageInputInfo* fInputs;
    int32_t fCount;
};

// ---- Multi-contents and their snapshots (counted references) --------------------------------
struct TMultiContent {
    int32_t fRefs;
    int32_t fKey;          // what a snapshot of it matches
    tova_bool fNoSnapshot; // no snapshot can be taken of it
};
struct TContentSnapshot {
    int32_t fRefs;
    TMultiContent* fOf;
    int32_t fKey;
};
// A new snapshot (one reference); nil when none can be taken, *out_nomem set on memory shortage.
TContentSnapshot* TMultiContent_TakeSnapshot(TMultiContent* multi, tova_bool* out_nomem);
tova_bool TContentSnapshot_Equals(const TContentSnapshot* a, const TContentSnapshot* b);
tova_bool TContentSnapshot_MatchesKey(const TContentSnapshot* snapshot, int32_t key);
// The multi-content the snapshot revives (one reference); nil when it cannot.
TMultiContent* TContentSnapshot_Revive(TContentSnapshot* snapshot);
void TContentSnapshot_AddRef(TContentSnapshot* snapshot);
void TContentSnapshot_Release(TContentSnapshot* snapshot);
void TMultiContent_AddRef(TMultiContent* multi);
void TMultiContent_Release(TMultiContent* multi);

// ---- Contents (a pane's document) -----------------------------------------------------------
inline constexpr int32_t TOVA_CONTENT_METHOD_GET = 0;
inline constexpr int32_t TOVA_CONTENT_METHOD_POST = 3;
struct TContent {
    const char* fURL;       // without the fragment
    const char* fFragment;  // nil: none
    int32_t fFragmentCharSet;
    int32_t fMethod;
    uint32_t fLoadFlags;
    const char* fReferrer;  // nil: none
    int32_t fPostKind;
    const char* fPostData;
    int32_t fPostSize;
    int32_t fCharSet;       // the page's character set, -1 none
    tova_bool fInclusion;
    int32_t fSavedPageId;   // 0: not a saved page
    int32_t fScrollX, fScrollY;
    int32_t fFocusIndex;    // the page's focused target, -1 none
    TMultiContent* fMultiContent;
    tova_bool fKeptFormData;
    TPageForm* fForms;
    int32_t fFormCount;
};
// The URL with its fragment ("#" between) and the fragment's character set.
TFixedString TContent_MakeURLWithFragment(const TContent* content, int32_t* out_charset);
tova_bool TContent_IsSavedPage(const TContent* content);

// ---- Panes -----------------------------------------------------------------------------------
inline constexpr uint32_t TOVA_PANE_STARTED = 0x2;
inline constexpr uint32_t TOVA_PANE_KIND_FRAMESET = 0x4;
inline constexpr uint32_t TOVA_PANE_KIND_NESTED = 0x8;
inline constexpr uint32_t TOVA_PANE_KIND_IFRAME = 0x20;
inline constexpr uint32_t TOVA_PANE_ABORT = 0x80000;

TBrowserPane* TBrowserPane_FirstSubPane(const TBrowserPane* pane);
TBrowserPane* TBrowserPane_NextSibling(const TBrowserPane* pane);
uint32_t TBrowserPane_Flags(const TBrowserPane* pane);
const char* TBrowserPane_FrameName(const TBrowserPane* pane);
// Replaces the frame name by a copy (nil: none).
void TBrowserPane_SetFrameName(TBrowserPane* pane, const char* name);
void TBrowserPane_GetFrameMargins(const TBrowserPane* pane, int32_t* width, int32_t* height, int32_t* scrolling);
void TBrowserPane_SetFrameMargins(TBrowserPane* pane, int32_t width, int32_t height, int32_t scrolling);
TContent* TBrowserPane_Content(const TBrowserPane* pane);
TContent* TBrowserPane_PendingContent(const TBrowserPane* pane);
const char* TBrowserPane_Title(const TBrowserPane* pane);
void TBrowserPane_SetTitle(TBrowserPane* pane, const char* title, int32_t charset);
int32_t TBrowserPane_Value(const TBrowserPane* pane);
void TBrowserPane_SetValues(TBrowserPane* pane, int32_t configured, int32_t effective);
tova_pix TBrowserPane_HistoryEntry(const TBrowserPane* pane);
tova_bool TBrowserPane_LoadedFromHistory(const TBrowserPane* pane);
void TBrowserPane_SetHistoryArgs(TBrowserPane* pane, intptr_t argument0, intptr_t argument1);
void TBrowserPane_DeferScroll(TBrowserPane* pane, int32_t x, int32_t y, int32_t anchor);
void TBrowserPane_ApplyStop(TBrowserPane* pane, uint32_t flags);
void TBrowserPane_PrepareRequest(TBrowserPane* pane, TContentRequest* request);
tova_bool TBrowserPane_ShowEmptyPage(TBrowserPane* pane, TFixedString url, uint32_t load_flags);
// Opens the request inside the multi-content as the pane's pending document.
tova_bool TBrowserPane_OpenInMultiContent(TBrowserPane* pane, TMultiContent* multi, const TContentRequest* request);

// ---- Windows ---------------------------------------------------------------------------------
inline constexpr uint32_t TOVA_WINDOW_VIEWER = 0x8;
TBrowserPane* TBrowserWindow_RootPane(const TBrowserWindow* window);
TBrowserPane* TBrowserWindow_FocusedPane(const TBrowserWindow* window);
uint32_t TBrowserWindow_Flags(const TBrowserWindow* window);
int32_t TBrowserWindow_PaneDepthLimit(const TBrowserWindow* window);

// ---- Browser -------------------------------------------------------------------------------
// The setting that turns form saving off.
tova_bool TBrowser_FormSavingOff(const TBrowser* browser);
// The key of the saved-page content class for a data id.
int32_t TBrowser_SavedPageKey(const TBrowser* browser, int32_t data_id);

}  // namespace tova2
