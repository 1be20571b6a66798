// Operator extensions: what file inputs ask of the operator and pane selection notices.
#include "package/brek/brek_upload.h"

#include <cstring>

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_UIText.h"
#include "package/brek/brek_operator_glue.h"

namespace {

COperatorState& State() { return OperatorGlue_Get()->fState; }

void ShowThroughHost(const char* text, const char* title, int32_t flags)
{
    (void)CBrowserWnd_NotifyShowMessageBox(text, title, flags);
}

}  // namespace

int32_t OperatorUpload_FormFilesTotal(TBrowser* browser, TBrowserPane* pageWindow)
{
    (void)browser;
    (void)pageWindow;
    return State().fFormFilesTotal;
}

void OperatorUpload_SetFormFilesTotal(int32_t total) { State().fFormFilesTotal = total; }

int32_t OperatorUpload_MayBeSent(const void* data, int32_t length)
{
    const size_t n = std::strlen(State().fRestrictedPrefix);
    if (!n || !data || length < static_cast<int32_t>(n))
        return 1;
    return std::memcmp(data, State().fRestrictedPrefix, n) != 0;
}

void OperatorUpload_SetRestrictedPrefix(const char* prefix)
{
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
    State().fUploadError = false;
    if (show)
        show(UIText_Get(157, language), "Exception", 1);
    return tova_true;
}

tova_bool OperatorUpload_OnLoadEnd(CBrowserGlue* glue)
{
    return OperatorUpload_End(glue ? glue->fLanguage : 0, ShowThroughHost);
}

void OperatorPane_NotifySelection(TBrowserPane* pane, tova_bool selected)
{
    if (selected)
        State().fSelectedPane = pane;
    else if (State().fSelectedPane == pane)
        State().fSelectedPane = nullptr;
}

TBrowserPane* OperatorPane_Selected() { return State().fSelectedPane; }
