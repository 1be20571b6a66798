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
#include "tova/libinet/content/tova_content_neighbours.h"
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

// ---- Multi-contents (tova_content_neighbours.h) ------------------------------------------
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
