// Operator glue: the browser's PDF viewer plug-in, as the host layer's PDF
// commands reach it.
#include <cstring>

#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/brek_pdf.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"

namespace {

TPDFUtil* LiveViewer(TBrowser* browser) { return browser ? static_cast<TPDFUtil*>(browser->fPDFViewer) : nullptr; }

// The glue's end of a search as the host hears it: 1 nothing found
// anywhere, 2 the end reached after a find; -1 (abandoned, failed) is not told.
int32_t SearchResultForHost(int32_t glueResult)
{
    switch (glueResult) {
    case 0:
        return 0;
    case -5:
        return 1;
    case -9:
        return 2;
    default:
        return -1;
    }
}

// A new viewer reads as the host's configuration says: by ranges where the
// server allows them, within its memory limits.
void Configure(TPDFUtil* viewer, const TBrekPDFConfig& config)
{
    TPDFUtil_SetThresholds(viewer, config.fNMax, config.fRMax, config.fPMax, config.fDMax, config.fCache,
                           config.fSoftLimit);
    if (config.fAbortAction)
        TPDFUtil_EnableAbortAction(viewer);
    if (config.fRangeRequest)
        TPDFUtil_EnableRangeRequests(viewer);
    TPDFUtil_SetPixelType(viewer, config.fPixelType);
    TPDFUtil_SetTimeSlice(viewer, config.fTimeSlice);
    TPDFUtil_SetRedrawDelay(viewer, config.fRedrawDelay);
    TPDFUtil_SetPrefWord2(viewer, config.fPreference2);
}

// The viewer gave up on a server that sends no parts: the user is told, and
// the page that led there comes back.
void NoRange(TPDFUtil* viewer)
{
    TKernelText text{};
    GetGlueText(111, &text);
    (void)CBrowserWnd_ShowMessage(KernelText_Get(&text), 0x1);
    KernelText_Free(&text);
    const auto* instance = viewer->fNPP ? static_cast<const TNSPlugin_Instance*>(viewer->fNPP->ndata) : nullptr;
    if (instance && instance->fPane && instance->fPane->fWindow)
        TBrowser_WindowHistoryBackForw(TBrowserWindow_Browser(instance->fPane->fWindow), instance->fPane->fWindow, -1);
}

}  // namespace

int32_t OperatorGlue_PDFMessage(void* host, TPDFUtil* viewer, const TPDFUtilMessage* message)
{
    if (!message)
        return 0;
    if (message->fCode == TOVA_PDFMES_CREATED) {
        TBrekPDFConfig config{};
        const int32_t answer = TBrowser_BREK_PDFMessageProc(static_cast<TBrowser*>(host), viewer,
                                                            kBrekPDFMessage_Configure, &config, sizeof config);
        if (viewer && answer == 0)
            Configure(viewer, config);
        return answer;
    }
    // What a going viewer left queued names it no more.
    if (message->fCode == TOVA_PDFMES_DESTROYED)
        TBrowser_BREK_PDFDropQueued(viewer);
    return TBrowser_BREK_PDFMessageProc(static_cast<TBrowser*>(host), viewer, message->fCode, message,
                                        static_cast<int32_t>(sizeof *message));
}

void PDFUI_HandleCommand(void* viewer, int32_t code, const void* data, int32_t length)
{
    TPDFUtilMessage message{code, 0, 0};
    if (data && length >= static_cast<int32_t>(sizeof message))
        std::memcpy(&message, data, sizeof message);
    COperatorGlue* glue = OperatorGlue_Get();
    // A viewer no longer shown has no one left to answer.
    if (!viewer || !glue || LiveViewer(glue->fBase.fBrowser) != viewer)
        return;
    switch (code) {
    case TOVA_PDFMES_SEARCH_RESULT:
        if (const int32_t result = SearchResultForHost(message.fValue); result >= 0)
            CBrowserWnd_NotifyPDFSearchResult(result);
        break;
    case TOVA_PDFMES_ERROR_NO_RANGE:
        NoRange(static_cast<TPDFUtil*>(viewer));
        break;
    default:
        tovaDebugPrintfPeer("pdf viewer: message %d (%d, %d)\n", message.fCode, message.fValue,
                            message.fSecondValue);
        break;
    }
}

int32_t OperatorGlue_HandlePDFMessages() { return TBrowser_BREK_PDFHandleQueued(PDFUI_HandleCommand); }

bool OperatorGlue_BrowserPDFShown(TBrowser* browser) { return LiveViewer(browser) != nullptr; }

TPDFUtil* OperatorGlue_BrowserPDFViewer(TBrowser* browser) { return LiveViewer(browser); }

int32_t OperatorGlue_BrowserPDFSearch(TBrowser* browser, const char* text, int32_t flags)
{
    TPDFUtil* viewer = LiveViewer(browser);
    if (!viewer)
        return -1;
    // The dialog's text is the handset's own code page.
    return TPDFUtil_Search(viewer, text ? text : "", text ? static_cast<int32_t>(std::strlen(text)) : 0,
                           TOVA_CHARSET_SHIFT_JIS, flags);
}

int32_t OperatorGlue_BrowserPDFClearSearch(TBrowser* browser)
{
    TPDFUtil* viewer = LiveViewer(browser);
    if (!viewer)
        return -1;
    TPDFUtil_EndSearch(viewer);
    TPDFUtil_ClearSearch(viewer);
    return 0;
}
