#include "tova/noredist/pdf/nppdf/tova_pdfplugin.h"

#include <strings.h>

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"

namespace {

constexpr char kName[] = "pdf plugin name";
constexpr char kDescription[] = "pdf plugin description";
constexpr uint16_t kNormalStream = 1;
constexpr uint32_t kPaneRefusesViewer = 0x1;
constexpr uint32_t kHistoryPDF = 0x08;
constexpr int32_t kExtensionTypeLength = int32_t(sizeof(kPDFPlugin_ExtensionType) - 1);

tova_bool ClassInitProc(TNSPlugin*, tova_pix, TNSPlugin_Class*) { return TPDFPlugin_ClassInit(); }
void ClassFinProc(TNSPlugin*, tova_pix, TNSPlugin_Class*) { TPDFPlugin_ClassFin(); }

constexpr NPPluginFuncs kFuncs = {
    uint16_t(sizeof(NPPluginFuncs)), 0,     TPDFPlugin_New,    TPDFPlugin_Destroy,     TPDFPlugin_SetWindow,
    TPDFPlugin_NewStream,            TPDFPlugin_DestroyStream, TPDFPlugin_StreamAsFile, TPDFPlugin_WriteReady,
    TPDFPlugin_Write,                nullptr,                  TPDFPlugin_HandleEvent, nullptr,
    nullptr,                         TPDFPlugin_GetValue,      nullptr,
};

TPDFUtil* Viewer(NPP npp) { return npp ? static_cast<TPDFUtil*>(npp->pdata) : nullptr; }

constexpr int32_t kPointerDown = 3, kPointerUp = 4, kPointerMove = 5;

// A viewer that no host window was made for draws into the pane it is
// painted in, at the size of its box there.
void AdoptPaintWindow(TPDFUtil* viewer, const TRect* box)
{
    if (viewer->fWindow && viewer->fWindow->window && viewer->fWindow != &viewer->fPaintWindow) return;
    TBrowserPane* pane = TNPNFunc_InstancePane(viewer->fNPP);
    if (!pane || !pane->fHostPane || box->fWidth <= 0 || box->fHeight <= 0) return;
    NPWindow& window = viewer->fPaintWindow;
    const bool same = viewer->fWindow == &window && window.width == uint32_t(box->fWidth) &&
                      window.height == uint32_t(box->fHeight);
    window = NPWindow{pane->fHostPane, box->fX, box->fY, uint32_t(box->fWidth), uint32_t(box->fHeight), {}, 0};
    if (same) return;
    (void)TPDFPlugin_SetWindow(viewer->fNPP, &window);
}

void LogSelectedText(TPDFUtil* viewer)
{
    TString text{};
    int32_t charset = 0;
    if (TPDFUtil_MakeSelectedText(viewer, 1, &text, &charset) != TOVA_E_OK || !text) return;
    tovaDebugPrintfPeer("selected string = %s\n", static_cast<const char*>(tova_std_vhandle_lock(text)));
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
}

}  // namespace

const NPPluginFuncs* TPDFPlugin_NPPFuncs() { return &kFuncs; }

tova_bool TPDFPlugin_RegisterClass(TNSPlugin* registry, const TPDFPluginHostRecord* host, const char* mime_types,
                                   const char* suffixes, const char* file_open_names)
{
    TPDFPlugin_Class cls{};
    cls.fBase.fSize = uint32_t(sizeof(TPDFPlugin_Class));
    cls.fBase.fName = String_NewCS(kName);
    cls.fBase.fDescription = String_NewCS(kDescription);
    cls.fBase.fMIMEType = String_NewCS(mime_types);
    cls.fBase.fSuffixes = String_NewCS(suffixes);
    cls.fBase.fFileOpenName = String_NewCS(file_open_names);
    cls.fBase.fClassInitProc = ClassInitProc;
    cls.fBase.fClassFinProc = ClassFinProc;
    cls.fBase.fNPPFuncs = kFuncs;
    // The host's class entry gives the registrar's word back to each viewer.
    cls.fBase.fClassData = reinterpret_cast<uintptr_t>(host);
    if (host) {
        cls.fHostData = host->fHostData;
        cls.fMessageProc = host->fMessageProc;
        cls.fWakeProc = host->fWakeProc;
    }
    const TString strings[] = {cls.fBase.fName, cls.fBase.fDescription, cls.fBase.fMIMEType, cls.fBase.fSuffixes,
                               cls.fBase.fFileOpenName};
    bool made = true;
    for (const TString s : strings) made = made && s;
    if (made && registry && TNSPlugin_RegisterClass(registry, &cls.fBase)) return tova_true;
    for (const TString s : strings)
        if (s) tova_std_vhandle_free(s);
    return tova_false;
}

tova_bool TPDFPlugin_RegisterPDFClass(TNSPlugin* registry, const TPDFPluginHostRecord* host)
{
    return TPDFPlugin_RegisterClass(registry, host, "application/pdf", "pdf", "Acrobat (*.pdf)");
}

NPError TPDFPlugin_New(NPMIMEType, NPP npp, uint16_t, int16_t, char*[], char*[], NPSavedData*)
{
    const auto* instance = npp ? static_cast<const TNSPlugin_Instance*>(npp->ndata) : nullptr;
    if (instance && instance->fPane && (instance->fPane->fPage.fFlags & kPaneRefusesViewer)) return NPERR_GENERIC_ERROR;
    const auto* host = reinterpret_cast<const TPDFPluginHostRecord*>(TNPNFunc_ClassData(npp));
    TPDFUtil* viewer = TPDFUtil_BREK_New(host ? reinterpret_cast<void*>(host->fHostData) : nullptr,
                                         host ? host->fMessageProc : nullptr);
    if (!viewer) return NPERR_OUT_OF_MEMORY_ERROR;
    npp->pdata = viewer;
    viewer->fNPP = npp;
    if (instance) {
        viewer->fHostRegistry = instance->fNSPlugin;
        viewer->fHostInstance = instance->fNPInstancePix;
    }
    if (host) viewer->fWakeProc = host->fWakeProc;
    TBrowser* browser = instance ? TNPNFunc_InstanceBrowser(npp) : nullptr;
    if (browser) browser->fPDFViewer = viewer;
    TDocJoin_SetNotifyProc(viewer->fHandle, viewer, nullptr);
    // The host may refuse a viewer it cannot show (one document at a time).
    if (TPDFUtil_NotifyCode(viewer, TOVA_PDFMES_CREATED) != 0) {
        TPDFUtil_Delete(viewer);
        npp->pdata = nullptr;
        if (browser) browser->fPDFViewer = nullptr;
        return NPERR_GENERIC_ERROR;
    }
    // The viewer draws into the page's own port, over what lies below it.
    if (instance) TNSPlugin_BrowserFuncs()->setvalue(npp, NPPVpluginWindowBool, reinterpret_cast<void*>(1));
    // The page's history entry remembers that it showed a PDF.
    if (instance && instance->fPane && instance->fPane->fWindow)
        (void)TBrowserHistory_SetPaneNodeFlags(&instance->fPane->fWindow->fHistory, instance->fPane, kHistoryPDF,
                                               tova_true);
    return NPERR_NO_ERROR;
}

NPError TPDFPlugin_Destroy(NPP npp, NPSavedData**)
{
    TPDFUtil* viewer = Viewer(npp);
    if (viewer) TPDFUtil_NotifyCode(viewer, TOVA_PDFMES_DESTROYED);
    const auto* instance = npp ? static_cast<const TNSPlugin_Instance*>(npp->ndata) : nullptr;
    TBrowser* browser = instance && viewer ? TNPNFunc_InstanceBrowser(npp) : nullptr;
    if (browser && browser->fPDFViewer == viewer) browser->fPDFViewer = nullptr;
    TPDFUtil_Delete(viewer);
    if (npp) npp->pdata = nullptr;
    return NPERR_NO_ERROR;
}

NPError TPDFPlugin_SetWindow(NPP npp, NPWindow* window)
{
    if (TPDFUtil* viewer = Viewer(npp)) {
        viewer->fWindow = window;
        if (window && window->window) {
            TPDFUtil_LayoutComponents(viewer);
            TPDFUtil_Schedule(viewer);
            TPDFUtil_RequestRedraw(viewer);
        }
    }
    return NPERR_NO_ERROR;
}

NPError TPDFPlugin_NewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool, uint16_t* stype)
{
    if (stype) *stype = kNormalStream;
    TPDFUtil* viewer = Viewer(npp);
    if (!viewer || !stream) return NPERR_NO_ERROR;
    viewer->fNPStream = stream;
    const bool extension = type && strncasecmp(type, kPDFPlugin_ExtensionType, size_t(kExtensionTypeLength)) == 0;
    // An extension file is read once it has arrived; the operator layer is not there to read it yet.
    stream->pdata = reinterpret_cast<void*>(uintptr_t(extension ? 1 : 0));
    if (extension) return NPERR_NO_ERROR;
    // Failures reach the user as the viewer's messages.
    const int32_t started = TPDFUtil_Start(viewer, stream);
    if (started == TOVA_E_WOULDBLOCK || started == TOVA_E_IOSLEEP) TPDFUtil_Schedule(viewer);
    return NPERR_NO_ERROR;
}

NPError TPDFPlugin_DestroyStream(NPP npp, NPStream* stream, NPError)
{
    TPDFUtil* viewer = Viewer(npp);
    if (viewer && viewer->fNPStream == stream) viewer->fNPStream = nullptr;
    return NPERR_NO_ERROR;
}

void TPDFPlugin_StreamAsFile(NPP, NPStream*, const char*) {}

int32_t TPDFPlugin_WriteReady(NPP, NPStream*) { return kPDFPlugin_WriteReady; }

// The body is read from the stream's content, not from these calls.
int32_t TPDFPlugin_Write(NPP, NPStream*, int32_t, int32_t length, void*) { return length; }

int16_t TPDFPlugin_HandleEvent(NPP npp, void* event)
{
    TPDFUtil* viewer = Viewer(npp);
    const auto* aws = static_cast<const TAWSEvent*>(event);
    if (!viewer || !aws) return 1;
    switch (aws->fType) {
    case kPointerDown:
        TPDFUtil_PointerDown(viewer, aws->fX, aws->fY);
        break;
    case kPointerUp:
        if (viewer->fLinkMode == TOVA_PDFLINKMODE_TEXT && viewer->fSelectionAnchor != -1) LogSelectedText(viewer);
        TPDFUtil_PointerUp(viewer, aws->fX, aws->fY);
        break;
    case kPointerMove:
        TPDFUtil_PointerMove(viewer, aws->fX, aws->fY);
        break;
    case TOVA_AWSEVENT_PAINT:
        AdoptPaintWindow(viewer, &aws->fRect);
        TPDFUtil_Paint(viewer, aws->fUserData, &aws->fRect);
        break;
    default:
        break;
    }
    return 1;
}

NPError TPDFPlugin_GetValue(NPP, int32_t, void*) { return NPERR_NO_ERROR; }
