// Stand-ins for what windows and panes reach of the modules not built yet:
// contents and their requests' records, the document chain, the page depot,
// the page maker, the page layout, the visited-link store and
// the host's display interface. Each is the simplest form that behaves
// towards the panes as its module will: a content is complete once written,
// a document is built in one step, nothing is scrolled or drawn.
#pragma once

#include "tova/libwww/browser/tova_page_layout_neighbours.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/browser/tova_aws_display.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/util/tova_mimeinfo.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libwww/browser/tova_browser_cmd_neighbours.h"
#include "tova/libwww/browser/tova_browser_focus.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace tova2 {

struct TBrowserPane;
struct TBrowserWindow;

// ---- Contents (the record is tova_content_standin.h's; its types are the registry's) --------
// The registry's flag 16: types whose documents are rebuilt for a fragment
// (their URLs compare without fragments).
inline constexpr uint32_t TOVA_MIME_FLAG_REBUILD = TOVA_MIMEFLAG_WML;

// The network's opener in its simplest form: a done content of the request's
// URL over a load of its own, which takes the request's method and body;
// without the browser's words, as the network's contents come. 0, or -6
// without memory.
int32_t TContent_OpenForRequest(TContentHub* hub, TContentRequest* request, TContent** out_content);
// Into the content's load, as the network's contents write; 0 when the text
// cannot be written (no memory).
tova_bool TContent_WriteText(TContent* content, const char* text, int32_t length);
void TContent_FinishWrite(TContent* content);
void TContent_Abort(TContent* content);
// The request's fragment (kept without its "#"; none when it has none) as
// the content's, in the request's URL set; 0 without memory.
tova_bool TContent_StoreRequestFragment(TContent* content, const TContentRequest* request);

// ---- Document chain, page depot, page maker, page layout ---------------------------------
inline constexpr int32_t TOVA_PARSER_NONE = 0;
inline constexpr int32_t TOVA_PARSER_HTML = 1;
inline constexpr int32_t TOVA_PARSER_SMALLHTML = 2;
inline constexpr int32_t TOVA_PARSER_MODE_SELECTOR = 3;
inline constexpr int32_t TOVA_PARSER_OTHER = 4;
inline constexpr uint32_t TOVA_DOC_FOCUSABLE = 0x100000;

struct TNetDocChain {
    TBrowserPane* fPane;
    TContent* fContent;  // opened, none when closed
    int32_t fParser;     // TOVA_PARSER_*
    uint32_t fDocFlags;
    int32_t fCharSet;          // the document's own
    int32_t fInternalCharSet;  // the one its text is kept in
    int32_t fConvParam[2];     // the character conversion, -1 -1 none
    int32_t fRestarts;
    tova_bool fHasRootElement;  // the page has a document element
};
void TNetDocChain_Initialize(TNetDocChain* self, TBrowserPane* pane);
// Parses the content with the evaluator's parser (its first word, a TOVA_PARSER_*).
tova_bool TNetDocChain_Open(TNetDocChain* self, TContent* content, const intptr_t evaluator[2]);
// Bit 0x1: done.
int32_t TNetDocChain_Progress(TNetDocChain* self);
void TNetDocChain_Stop(TNetDocChain* self);
void TNetDocChain_Reset(TNetDocChain* self);
// Parses the content again for a rebuilt page.
void TNetDocChain_Restart(TNetDocChain* self);
void TNetDocChain_StopScripts(TNetDocChain* self);

using TPageMakerRequestFilterProc = int32_t (*)(TBrowserPane* pane, const TContentRequest* request);
struct TPageMakerClass {
    TPageMakerRequestFilterProc fRequestFilterProc;
};
struct TPageMaker {
    const TPageMakerClass* fClass;  // none until the document chain installs one
    tova_bool fDone;
    tova_bool fStopped;
};
int32_t TPageMaker_Progress(TPageMaker* self);
void TPageMaker_Stop(TPageMaker* self);
void TPageMaker_Finalize(TPageMaker* self, int32_t mode);
void TPageMaker_Restart(TBrowserPane* pane);

void TPageLayout_ClearSelection(TPageLayout* self);
void TPageLayout_DispatchKey(TPageLayout* self, const void* key_event);
// Restarts the page's animations from their first frames.
void TPageLayout_ResetAnimation(TPageLayout* self);
// An input event for the plug-in host of the page for its object.
void TPageLayout_HandlePluginEvent(TPageLayout* self, const void* object, const TAWSEvent* event);
// Activates the element of the page bound to the access key: 1 when one is.
int32_t TPageLayout_ActivateAccessKey(TPageLayout* self, int32_t key);
// The image the page item at the point names, itself or the first of its
// parents that does (an element with an image source, or an image, input,
// object or embed item); none when none does.
const void* TPageLayout_ImageItemAt(TPageLayout* self, int32_t x, int32_t y);
const void* TPageLayout_BackgroundImage(TPageLayout* self);
// The selected item's kind (-1 none) and the image it names.
int32_t TPageLayout_SelectedItem(TPageLayout* self, const void** out_image);
// Asks the page depot to load the image with the value.
void TPageDepot_LoadImage(TPageLayout* self, const void* image, intptr_t value);
// The page's forms back to their first values; the value being edited in
// the focused text input into its form; whether a form was changed.
void TPageEditor_ResetForms(TPageLayout* self);
void TPageEditor_CommitEditedInput(TPageLayout* self);
tova_bool TPageEditor_IsFormChanged(const TPageLayout* self);
// The images of the page the depot counts as loaded, and the decoded images
// it may give back (forced: also those it would keep).
int32_t TPageDepot_LoadedImageCount(const TPageLayout* self);
void TPageDepot_DeleteDispensableImage(TPageLayout* self, int32_t limit, tova_bool force);

// ---- The browser's step over a window's panes ----------------------------------------------
// One progress step of every pane of the window; a pane whose pending content
// is ready switches to it as an HTML document; then the window's progress
// tick. The wait the window wants: 0 while a document is under way.
int32_t TBrowserWindow_PanesProgress(TBrowser* browser, TBrowserWindow* window);

// ---- Page editor ------------------------------------------------------------------------
enum : int32_t {
    TOVA_PAGEEVENT_UNLOAD_BY_CHANGECONTENT = 0,
    TOVA_PAGEEVENT_UNLOAD_BY_HISTORY = 1,
    TOVA_PAGEEVENT_UNLOAD_BY_CLOSEWINDOW = 2,
};
struct TPageEvent {
    int32_t fReason;
    TBrowserPane* fTarget;  // the pane whose document element is the target
    TBrowserPane* fFiringPane;
    int32_t fCount;  // on the firing pane's own event: the events dispatched
};
// Queues the event for the page's handlers; its completion is TPageEditor_CompleteUnload.
void TPageEditor_DispatchEvent(TBrowserPane* pane, const TPageEvent* event);
// The handlers of the firing pane's unload events have run.
void TPageEditor_CompleteUnload(TBrowserPane* firing_pane);

// ---- Visited links ----------------------------------------------------------------------
struct TVisitedStore {
    int32_t fValue;
    int32_t fRecorded;
    tova_bool fReady;
};
tova_bool TVisitedStore_Initialize(TVisitedStore* self, int32_t value);
void TVisitedStore_Finalize(TVisitedStore* self);
void TVisitedStore_Record(TVisitedStore* self, TFixedString url, const char* title, int32_t charset,
                          tova_bool root);

// ---- The host's display interface, by slot ----------------------------------------------
// The procedures of the slots the windows and panes call, by name, until the
// browser's display calls reach the host's slot table (hostlayer_Display.h);
// the browser's interface slot must hold this record till then.
struct TBrowserDisplayInterface {
    // 12: the pane of a host pane window.
    void (*fSetPane)(TDisplayHandle pane_handle, TBrowserPane* pane);
    // 20: a new browser window for the URL; 1 with *out set.
    tova_bool (*fNewWindow)(void* host_window, const char* url, TBrowserWindow** out);
    // 22: the pane's title.
    void (*fSetTitle)(TDisplayHandle pane_handle, const char* title, int32_t value);
    // 26: destroy a pane window.
    void (*fDestroyPane)(TDisplayHandle pane_handle);
    // 27: select (1) or deselect (0) a sub-pane; 1 when the host agreed.
    tova_bool (*fSelectPane)(void* host_window, TDisplayHandle root_window, TDisplayHandle root_pane, TDisplayHandle parent_pane,
                             TDisplayHandle window_handle, TDisplayHandle pane_handle, int32_t select);
    // 29: destroy an inline frame's windows.
    void (*fDestroyInlineFrame)(TDisplayHandle window_handle, TDisplayHandle pane_handle);
};

}  // namespace tova2
