// The animation parameters on their way into a page and out of saved pages:
// the `param` children the generated animation page's `object` gets from the
// pane's record, the record read back from a saved page, and the retyping
// that tells a saved page's record part from the animation it belongs to.
#pragma once

#include "tova/libtova/tova_base.h"

#include "package/brek2/package/tova_brek2_animparams.h"

namespace tova2 {

struct THTMLPageMaker;
struct TBrowserPane;
struct TBrowserPageSaveInfo;
struct TBrowserWindow;
struct TPageSaveContent;
struct TBrowserHistory;
struct TContentRequest;
struct TContent;

// A copy of the pane's parameter record (the one of the content it is
// opening first, when it opens one) that shares the stored text: valid until
// the pane's parameters change. 0 when the pane has none.
tova_bool TBrek2AnimParams_OfPane(TBrowserPane* pane, TBrek2AnimParams* out_record);

// Appends a `param` child to the object for the background colour, loop and
// quality of the page pane's record, in that order, each that is present
// (`locked` is the object's item as the caller holds it; not read). 1 when
// the pane has no record or every child was added, 0 when memory ran out.
tova_bool TBrowser_BREK2_AddParamChildren(THTMLPageMaker* maker, tova_pix object, void* locked);

// Finds the record part of the saved page the maker's pane shows (a content
// of core type 10014), reading more of the page once when it is not there
// yet, and makes it the pane's parameter 40001: TOVA_E_OK, TOVA_E_NOTFOUND
// when the pane shows no saved page or the page has no such part (or one
// that is no record), TOVA_E_NOMEM.
int32_t TBrowser_BREK2_ReadSavedParams(THTMLPageMaker* maker);

// After a saved page was read: when its first item is an animation and the
// second has the same URL and data that begins with the record's magic, the
// second becomes the record part (type 10014). 1 when it was retyped.
tova_bool TBrowser_BREK2_RetypeSavedItems(TBrowserPageSaveInfo* info);

// The same over the contents a saved page made of its items (the saved
// page's load-complete step): the second content becomes of type 10014.
tova_bool TBrowser_BREK2_RetypeSavedContents(TPageSaveContent* saved);

// Request flag of a load the saved pages never answer.
inline constexpr uint32_t TOVA_BREK2_LOAD_NOT_SAVED = 0x200000;
// The saved page's load procedure: a request with flag 0x200000 is refused
// (TOVA_E_NOTFOUND); otherwise the standard open, after which the contents
// made so far are retyped.
int32_t TBrowser_BREK2_PageSaveLoad(TPageSaveContent* saved, const TContentRequest* request, TContent** out);
// The load-complete step: the contents made are retyped; 1 when the record
// part was found among them.
tova_bool TBrowser_BREK2_PageSaveLoadComplete(TPageSaveContent* saved);

// The pane's own answer to the pane predicate: local parameter 40002.
inline constexpr int32_t TOVA_BREK2_LOCALPARAM_PANE_ANSWER = 40002;
struct TBrek2PaneAnswer {
    TLocalParamRecord fHead;
    int32_t fValue;
};
// The pane predicate the browser core asks for a pane: the pane's stored
// answer when it has one; else 1 for a pane of a viewer window, a pane
// without content and one whose content is from a saved page; else 0.
int32_t TBrowser_BREK2_PanePredicate(TBrowserPane* pane);

// The history's update procedure: the standard step, then a pane that
// leaves a saved page for another page keeps its history node replaceable,
// unless the window shows a page read by id and the move is a history one
// (request flags 0x30000) or leads off the saved pages with no saved page
// pending; then the node is no longer replaceable.
void TBrowser_BREK2_HistoryUpdate(TBrowserHistory* history, TBrowserPane* pane, const TContentRequest* request);

// The saved-page make procedure: the standard items, then, for a window
// whose root pane shows an animation with a parameter record, one more item
// of type 10014 with the serialised record under the animation's URL.
// TOVA_E_OK, the standard make's failure, TOVA_E_NOMEM (the info then holds
// the standard items only).
int32_t TBrowser_BREK2_PageSaveMake(TBrowserPageSaveInfo* info, TBrowserWindow* window, uint32_t save_flags);
// The saved-page finalize hook: frees the serialised records the make
// procedure added. The items of a page that was read own their data and
// are left to the info.
void TBrowser_BREK2_PageSaveFree(TBrowserPageSaveInfo* info);

}  // namespace tova2
