// Operator extensions: what file inputs ask of the operator and pane selection notices.
#include "package/brek/brek_upload.h"

#include <climits>
#include <cstring>

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "package/brek/brek_operator_glue.h"
#include "platform/sys/files.h"
#include "tova/libplate/pltypes.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

namespace {

// Measures the files a form would send, checks data against a restricted prefix, and remembers an
// upload error and the selected pane, all in the one operator state. An error set during an upload
// stays until OperatorUpload_End, which OperatorUpload_OnLoadEnd calls with the host's message
// box, clears and reports it.
COperatorState& State() { return OperatorGlue_Get()->fState; }

void ShowThroughHost(const char* text, const char* title, int32_t flags)
{
    (void)CBrowserWnd_NotifyShowMessageBox(text, title, flags);
}

}  // namespace

int32_t OperatorUpload_FormFilesTotal(TBrowser*, TBrowserPane* pageWindow)
{
    // A total of 0 or more that was set beforehand wins; a negative one has the files measured
    // here.
    if (State().fFormFilesTotal >= 0)
        return State().fFormFilesTotal;
    const TPageFocusTarget* target = pageWindow ? TBrowserPane_FocusedTarget(pageWindow) : nullptr;
    TPageDepot* depot = pageWindow ? TBrowserPane_PageDepot(pageWindow) : nullptr;
    if (!target || !depot || !target->fPageInput)
        return 0;
    // A page input lives under its form (the default form when it has none),
    // beside the form's other controls.
    TTree* tree = &depot->fTree;
    // Summed in 64 bits and clamped on return: two files of 1500000000 bytes make 3000000000,
    // which comes back as INT32_MAX.
    int64_t total = 0;
    for (tova_pix at = TTree_FirstChild(tree, TTree_Parent(tree, target->fPageInput)); at; at = TTree_Next(tree, at)) {
        const TPageInput record = TPageDepot_ReadInput(depot, at);
        // The path is read from the control, so a file input without a host widget has nothing to
        // measure.
        if (record.fInputType != TOVA_PAGEINPUT_FILE || !record.fHostWidget)
            continue;
        TPWSAttribute value{};
        value.fCode = PWS_ATTR_VALUE;
        if (!TBrowserPane_AWSGetControlValue(pageWindow, record.fHostWidget, &value))
            continue;
        char* path = TPWSAttribute_Text(&value);
        // A path that names no readable file sends nothing and costs nothing.
        const int64_t length = path && path[0] ? plat::FileLength(path) : -1;
        if (length > 0)
            total += length;
        // The text is this function's to free, even when it is empty.
        if (path)
            tova_std_memory_free(path);
    }
    return total > INT32_MAX ? INT32_MAX : int32_t(total);
}

void OperatorUpload_SetFormFilesTotal(int32_t total) { State().fFormFilesTotal = total; }

int32_t OperatorUpload_MayBeSent(const void* data, int32_t length)
{
    const size_t n = std::strlen(State().fRestrictedPrefix);
    // With no prefix set everything may be sent, and data shorter than the prefix cannot begin
    // with it: 3 bytes against a prefix of 4 give 1.
    if (!n || !data || length < static_cast<int32_t>(n))
        return 1;
    return std::memcmp(data, State().fRestrictedPrefix, n) != 0;
}

void OperatorUpload_SetRestrictedPrefix(const char* prefix)
{
    // Cleared first, so a null prefix or one that does not fit with its closing zero lifts the
    // restriction instead of leaving the old one or a cut one.
    State().fRestrictedPrefix[0] = 0;
    if (prefix && std::strlen(prefix) < sizeof(State().fRestrictedPrefix))
        std::strcpy(State().fRestrictedPrefix, prefix);
}

void OperatorUpload_SetError() { State().fUploadError = true; }
tova_bool OperatorUpload_HasError() { return State().fUploadError ? tova_true : tova_false; }

tova_bool OperatorUpload_End(int32_t language, void (*show)(const char* text, const char* title, int32_t flags))
{
    if (!State().fUploadError)
        return tova_false;
    // Cleared before the message is shown, so a call that arrives while it is open does not report
    // the same error again.
    State().fUploadError = false;
    if (show)
        show(UIText_Get(157, language), "Exception", 1);
    return tova_true;
}

tova_bool OperatorUpload_OnLoadEnd(CBrowserGlue* glue)
{
    return OperatorUpload_End(glue ? glue->fLanguage : 0, ShowThroughHost);
}

// Deselecting clears the record only for the pane it names. If B is selected before A reports its
// loss, B stays selected.
void OperatorPane_NotifySelection(TBrowserPane* pane, tova_bool selected)
{
    if (selected)
        State().fSelectedPane = pane;
    else if (State().fSelectedPane == pane)
        State().fSelectedPane = nullptr;
}

TBrowserPane* OperatorPane_Selected() { return State().fSelectedPane; }
