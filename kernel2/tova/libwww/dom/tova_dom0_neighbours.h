// What the level-0 members take from the browser core and the plug-in host,
// which the DOM does not reach yet, in their simplest working form under
// their owners' names: the browser pane's and browser window's fields that
// scripts read and change, the window's history, and the host's plug-in and
// MIME-type lists.
#pragma once

#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/browser/tova_depot_script.h"  // the record types (TOVA_PAGESCRIPT_*)
#include "tova/libwww/dom/tova_dom_neighbours.h"

namespace tova2 {

// Pane flags of the level-0 members (the pane's fFlags).
enum : uint32_t {
    TOVA_DOM_PANE_FRAMESET = 0x4,
    TOVA_DOM_PANE_FIXED_NAME = 0xC,  // pane kinds whose name scripts cannot set
    TOVA_DOM_PANE_FROZEN = 0x4000,
};

// A window's history as the browser keeps it: the URLs of its entries,
// oldest first, and the current one.
struct TDOMBrowserHistory {
    const char* const* fURLs;
    int32_t fCount;
    int32_t fCurrent;
};
// True when an entry exists at the signed offset from the current one (0:
// the current one), its URL into *out_url when given.
tova_bool TDOMBrowserHistory_PeekRelative(const TDOMBrowserHistory* history, int32_t offset, const char** out_url);

// The browser's commands as the DOM posts them; each answers 1 when queued.
// The browser's continuations answer through TDOMBind_DialogAnswered.
struct TDOMBrowserWindow;
struct TDOMBrowserCommands {
    void* fHost;
    // Kinds 0 alert, 1 confirm, 2 prompt (with the default text).
    tova_bool (*fDialog)(void* host, TDOMBrowserWindow* window, TDOMBind* bind, int32_t kind, const char* message,
                         const char* default_text, int32_t origin, uint32_t mask);
    // `url` nil: no content request.
    tova_bool (*fOpenWindow)(void* host, TDOMBrowserWindow* window, TDOMPane* pane, const char* name,
                             const char* features, int32_t kind, const char* url, TDOMBind* bind, int32_t origin,
                             uint32_t mask);
    tova_bool (*fClose)(void* host, TDOMBrowserWindow* window, TDOMPane* pane, int32_t mode, int32_t origin,
                        uint32_t mask);
    tova_bool (*fLoad)(void* host, TDOMBrowserWindow* window, TDOMPane* pane, TDOMPane* calling, const char* url,
                       uint32_t flags, const char* referrer, int32_t origin, uint32_t mask);
    tova_bool (*fHistory)(void* host, TDOMBrowserHistory* history, int32_t move, int32_t mode, int32_t origin,
                          uint32_t mask);
    // A window in the in-place mode loads into the pane at once.
    tova_bool (*fLoadInPlace)(void* host, TDOMPane* pane, const char* url, uint32_t flags, const char* referrer);
};

// The browser window of a pane: its root pane, history and status texts
// (blocks of the memory manager, nil when none, owned by the window).
struct TDOMBrowserWindow {
    TDOMPane* fRootPane;
    TDOMBrowserHistory* fHistory;
    char* fStatus;
    char* fDefaultStatus;
    uint32_t fFlags;  // 1 stops timers, 8 in-place loads
    const TDOMBrowserCommands* fCommands;
    const char* fHomeURL;  // nil: none set
    // The host's handle of the window and the host's procedure for a window
    // a script opened whose script object could not be made; nil: none.
    void* fHostHandle;
    void (*fNoWindowObject)(void* host_handle);
};
enum : uint32_t {
    TOVA_DOM_WINDOW_STOPS_TIMERS = 0x1,
    TOVA_DOM_WINDOW_IN_PLACE = 0x8,
};
void TDOMBrowserWindow_Finalize(TDOMBrowserWindow* window);

// The page layout of a pane as the style attributes reach it: the layout's
// style reader (TPageEditor_ReadStyle), its tree, and the change of style
// (the style system's value parser for the property over the text, each
// declaration applied by the layout, which re-formats the page).
struct TStyleTuple;
struct TDOMPageLayout {
    void* fLayout;
    tova_bool (*fReadStyle)(void* layout, tova_pix item, TStyleTuple* inout_buffer);
    tova_pix (*fParent)(void* layout, tova_pix item);
    void (*fChangeStyle)(void* layout, tova_pix item, int32_t property, int32_t name, const char* text, int32_t length,
                         const char* base, int32_t origin);
    // The stacking change walks the item tree itself: each item's layout
    // type id, an element's box (an image's inner box), an element's own
    // style (TPageEditor_ReadStyle over the element's style, not the
    // computed one), a float base's flags and its stacking item, that
    // item's z-index, and the repaint of the visible area.
    TTree* fItems;  // nil: not reached
    uint32_t (*fKind)(void* layout, tova_pix item);
    tova_pix (*fBox)(void* layout, tova_pix item);
    tova_bool (*fReadOwnStyle)(void* layout, tova_pix element, TStyleTuple* inout_buffer);
    uint32_t (*fBaseFlags)(void* layout, tova_pix base, tova_pix* out_stacking);
    int32_t (*fZIndex)(void* layout, tova_pix stacking);
    void (*fSetZIndex)(void* layout, tova_pix stacking, int32_t value);
    void (*fInvalidate)(void* layout, int32_t width, int32_t height);
};

// The head of a page script record (TPageScript) of the depot: a URL
// script (fType TOVA_PAGESCRIPT_SCHEME) holds whether a request record came
// with it and that record's third word.
struct TDOMPageScriptWords {
    int32_t fType;
    int32_t fNoRequest;
    uint32_t fRequestWord;
};
inline constexpr int32_t TOVA_DOM_EVENT_SCRIPT_SCHEME = 26;

// The browser pane's fields behind a TDOMPane.
struct TDOMPaneBrowser {
    TFixedString fWindowName;  // one reference, nil when none
    TDOMPane* fParent;         // nil for a root pane
    TDOMPane* fOpener;         // nil when none
    TDOMBrowserWindow* fWindow;
    tova_bool fRequestUnderWay;  // the pane waits for its document
    int32_t fVisibleWidth;       // of its page layout
    int32_t fVisibleHeight;
    int32_t fStops;              // how often loading was stopped, the last flags
    uint32_t fStopFlags;
    const TDOMPageLayout* fLayout;  // nil: no page layout yet
    // The depot's queued event whose script record runs the state's code
    // (TPageDepot_FindScriptEvent over the event type ids of the mask, a bit
    // per id): its type id and the record's first words; false for none.
    tova_bool (*fFindScriptEvent)(TDOMPane* pane, TJSThread* state, uint32_t type_mask, int32_t* out_type,
                                  TDOMPageScriptWords* out_script);
};
void TDOMPaneBrowser_Finalize(TDOMPaneBrowser* pane);

tova_bool TBrowser_CommandDialog(TDOMBrowserWindow* window, TDOMBind* bind, int32_t kind, const char* message,
                                 const char* default_text, int32_t origin, uint32_t mask);
tova_bool TBrowser_CommandOpenWindow(TDOMBrowserWindow* window, TDOMPane* pane, const char* name,
                                     const char* features, int32_t kind, const char* url, TDOMBind* bind,
                                     int32_t origin, uint32_t mask);
tova_bool TBrowser_CommandClose(TDOMBrowserWindow* window, TDOMPane* pane, int32_t mode, int32_t origin,
                                uint32_t mask);
// Without a browser window the pane's own navigation (fNavigate) takes the URL.
tova_bool TBrowser_CommandLoad(TDOMBrowserWindow* window, TDOMPane* pane, TDOMPane* calling, const char* url,
                               uint32_t flags, const char* referrer, int32_t origin, uint32_t mask);
tova_bool TBrowserPane_LoadInPlace(TDOMBrowserWindow* window, TDOMPane* pane, const char* url, uint32_t flags,
                                    const char* referrer);
tova_bool TBrowser_CommandHistory(TDOMBrowserWindow* window, int32_t move, int32_t mode, int32_t origin,
                                  uint32_t mask);
// The pane of the window whose name is the text; nil when none.
TDOMPane* TBrowser_PaneByName(TDOMBrowserWindow* window, const char* name, int32_t length);
void TDOMPane_ScrollTo(TDOMPane* pane, int32_t x, int32_t y);
void TDOMPane_ScrollBy(TDOMPane* pane, int32_t dx, int32_t dy);

// ---- The host's plug-in lists -----------------------------------------------------------
enum : uint32_t { TOVA_PLUGINHOST_MIME_NO_PLUGIN = 0x1 };
struct TPluginHostMimeType {
    const char* fType;
    const char* fDescription;  // nil: none
    const char* fSuffixes;
    uint32_t fFlags;
};
struct TPluginHostPlugin {
    const char* fFileName;
    const char* fName;
    const char* fDescription;
    const TPluginHostMimeType* fMimeTypes;
    int32_t fMimeTypeCount;
};
struct TPluginHostList {
    const TPluginHostPlugin* fPlugins;
    int32_t fCount;
    int32_t fRefreshes;  // how often the list was re-read
    tova_bool fLastReload;
};
int32_t TPluginHost_PluginCount(const TPluginHostList* list);
int32_t TPluginHost_MimeTypeCountOf(const TPluginHostList* list, int32_t plugin);
int32_t TPluginHost_MimeTypeCount(const TPluginHostList* list);
// The plug-in entry at the index, nil when none.
const TPluginHostPlugin* TPluginHost_PluginAt(const TPluginHostList* list, int32_t plugin);
// The MIME-type entry at the index over all plug-ins, its plug-in's index into *out_plugin; nil when none.
const TPluginHostMimeType* TPluginHost_MimeTypeAt(const TPluginHostList* list, int32_t index, int32_t* out_plugin);
// The index of the plug-in of a MIME-type entry; -1 when the entry is marked as having none.
int32_t TPluginHost_PluginOfMimeType(const TPluginHostList* list, int32_t mime_type);
void TPlugins_Refresh(TPluginHostList* list, tova_bool reload);

}  // namespace tova2
