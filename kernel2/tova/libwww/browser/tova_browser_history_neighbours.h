// What the window history needs of the modules not built yet: the page's
// form store (the depot's page inputs), the multi-contents of generated pages
// and their snapshots, a content's URL with its fragment, and two browser
// settings. Each is the simplest form that behaves towards the history as the
// real one will; the calls carry the names those modules will give them.
#pragma once

#include "kernel/tova/libwww/depot/tova_page_input_types.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_cmd_neighbours.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace tova2 {

struct TBrowserPane;
struct TPageDepot;

// ---- Page inputs (the depot's form store; the types are both lines') ----------------------
inline constexpr uint32_t TOVA_PAGEINPUT_STATE_CHECKED = 0x10;
inline constexpr uint32_t TOVA_PAGEINPUT_STATE_SELECTED = 0x100;

struct TPageInputStore {
    int32_t fType;
    TString fValue;  // text kinds; nil: no text
    int32_t fCharSet;
    uint32_t fState;           // 0x10 checked, 0x100 selected
    tova_bool fHasValue;       // options: false when the option has no value
    TPageInputStore* fOptions;  // a select's option children
    int32_t fOptionCount;
};
struct TPageFormStore {
    TPageInputStore* fInputs;
    int32_t fCount;
};
// The forms of the page the pane's depot builds, in document order.
const TPageFormStore* TPageDepot_Forms(const TPageDepot* depot, int32_t* out_count);

// ---- Multi-contents and their snapshots (counted references) ------------------------------
// The network's multi-contents are built beside the history (their revivers
// are its snapshots) but reach the kernels with the contents' records; until
// then a multi-content is its reference count and the key its snapshots match.
struct TMultiContent {
    int32_t fRefs;
    int32_t fKey;           // what a snapshot of it matches
    tova_bool fNoSnapshot;  // no snapshot can be taken of it
};
struct TContentSnapshot {
    int32_t fRefs;
    TMultiContent* fOf;
    int32_t fKey;
};
void TMultiContent_AddRef(TMultiContent* multi);
void TMultiContent_Release(TMultiContent* multi);
// A new snapshot (one reference); nil when none can be taken, *out_nomem set on memory shortage.
TContentSnapshot* TMultiContent_TakeSnapshot(TMultiContent* multi, tova_bool* out_nomem);
tova_bool TContentSnapshot_Equals(const TContentSnapshot* a, const TContentSnapshot* b);
tova_bool TContentSnapshot_MatchesKey(const TContentSnapshot* snapshot, int32_t key);
// The multi-content the snapshot revives (one reference); nil when it cannot.
TMultiContent* TContentSnapshot_Revive(TContentSnapshot* snapshot);
void TContentSnapshot_AddRef(TContentSnapshot* snapshot);
void TContentSnapshot_Release(TContentSnapshot* snapshot);
// Opens the request inside the multi-content as the pane's pending document.
tova_bool TBrowserPane_OpenInMultiContent(TBrowserPane* pane, TMultiContent* multi, const TContentRequest* request);

// ---- Contents ------------------------------------------------------------------------------
// The URL with the fragment of that length appended ("#" between); a new
// reference on the URL when the fragment is empty, nil without memory.
TFixedString FixedString_WithFragment(TFixedString url, const char* fragment, int32_t length);

// ---- Browser -------------------------------------------------------------------------------
// The setting that turns form saving off.
tova_bool TBrowser_FormSavingOff(const TBrowser* browser);
// The key of the saved-page content class for a data id.
int32_t TBrowser_SavedPageKey(const TBrowser* browser, int32_t data_id);

}  // namespace tova2
