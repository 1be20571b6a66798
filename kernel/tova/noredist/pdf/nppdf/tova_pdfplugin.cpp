/*
 * Puts a PDF viewer behind the Netscape plug-in interface: a table of NPP entry points is
 * registered as a plug-in class, and the host calls them for each instance. New hangs a TPDFUtil
 * on npp->pdata, the stream, window and event entries fetch it from there, and Destroy takes it
 * away again. New also settles whether the instance is a full viewer, which starts its document in
 * NewStream, or an icon, which leaves the stream unread and paints one cached picture. Painting
 * needs a window, which comes from SetWindow or, when the host gave none, is made from the first
 * paint event.
 */
#include "tova/noredist/pdf/nppdf/tova_pdfplugin.h"

#include <strings.h>

#include "generation.h"

#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libcodec/tova_decoder.h"
#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"

namespace {

constexpr char kName[] = "pdf plugin name";
constexpr char kDescription[] = "pdf plugin description";
constexpr uint16_t kNormalStream = 1;
constexpr NPError kStreamDone = 0;  // the reason of a stream that arrived whole
constexpr uint32_t kPaneRefusesViewer = 0x1;
constexpr uint32_t kHistoryPDF = 0x08;
// The terminating zero is left out so that the compare in NewStream is a prefix test: a type with
// parameters after it still matches.
constexpr int32_t kExtensionTypeLength = int32_t(sizeof(kPDFPlugin_ExtensionType) - 1);

// Both hooks drop the registry's arguments, so the set-up and tear-down they call cannot tell
// which class entry they run for.
tova_bool ClassInitProc(TNSPlugin*, tova_pix, TNSPlugin_Class*) { return TPDFPlugin_ClassInit(); }
void ClassFinProc(TNSPlugin*, tova_pix, TNSPlugin_Class*) { TPDFPlugin_ClassFin(); }

// The entries are positional and must keep the order of NPPluginFuncs. The empty slots are print,
// URL notification, the Java class and setvalue, so a host has to test a slot before calling
// through it.
constexpr NPPluginFuncs kFuncs = {
    uint16_t(sizeof(NPPluginFuncs)), 0,     TPDFPlugin_New,    TPDFPlugin_Destroy,     TPDFPlugin_SetWindow,
    TPDFPlugin_NewStream,            TPDFPlugin_DestroyStream, TPDFPlugin_StreamAsFile, TPDFPlugin_WriteReady,
    TPDFPlugin_Write,                nullptr,                  TPDFPlugin_HandleEvent, nullptr,
    nullptr,                         TPDFPlugin_GetValue,      nullptr,
};

// Null for a null npp, and also after Destroy or a refusal by the host in New, since both clear
// pdata. Callers test the result before using it.
TPDFUtil* Viewer(NPP npp) { return npp ? static_cast<TPDFUtil*>(npp->pdata) : nullptr; }

// Both event handlers share these pointer numbers; they differ in how they number the other
// events.
constexpr int32_t kPointerDown = 3, kPointerUp = 4, kPointerMove = 5;
// The BREK08-2nd handsets number their key and paint events so; a key
// field of 0xFFFF means the character field holds the code over 0x10000.
constexpr int32_t kBrek2Key = 1, kBrek2Paint = 7;
constexpr int32_t kBrek2CharacterKey = 0xFFFF;

// The operator's own document type: shown in full wherever it is.
constexpr int32_t kOperatorDocumentType = 10013;
constexpr uint32_t kContentHeld = 0x4;
constexpr int32_t kIconPicture = 2;
constexpr int32_t kOperatorIconPicture = 4;
// Pixels between the icon box's top left corner and the operator's picture, the same on both axes.
constexpr int32_t kIconInset = 5;

// An operator pane's icon, 16 x 16 GIF89a in 4 colours: a sheet with a
// folded corner, lines and a red band on light grey.
constexpr uint8_t kOperatorIcon[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x10, 0x00, 0x10, 0x00, 0x81, 0x00, 0x00, 0xC0, 0xC0, 0xC0,
    0xFF, 0xFF, 0xFF, 0x40, 0x40, 0x40, 0xC8, 0x20, 0x20, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
    0x10, 0x00, 0x00, 0x02, 0x91, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x00, 0x01, 0x02, 0x04, 0x28,
    0x51, 0xA2, 0x44, 0x89, 0x02, 0x01, 0x02, 0x04, 0xA8, 0x30, 0x61, 0xC2, 0x84, 0x12, 0x01, 0x02,
    0x04, 0xA8, 0x30, 0x61, 0xC2, 0x84, 0x0A, 0x05, 0x02, 0x04, 0xA8, 0x30, 0x61, 0xC2, 0x84, 0x12,
    0x25, 0x02, 0x04, 0xA8, 0x30, 0x61, 0xC2, 0x84, 0x09, 0x23, 0x02, 0x04, 0xA8, 0x50, 0xA2, 0x44,
    0x89, 0x09, 0x23, 0x02, 0x04, 0xA8, 0x30, 0x61, 0xC2, 0x84, 0x09, 0x23, 0x02, 0x04, 0xA8, 0x71,
    0xE3, 0xC6, 0x8D, 0x1B, 0x27, 0x02, 0x04, 0xA8, 0x71, 0xE3, 0xC6, 0x8D, 0x1B, 0x27, 0x02, 0x04,
    0xA8, 0x30, 0x61, 0xC2, 0x84, 0x09, 0x23, 0x02, 0x04, 0xA8, 0x50, 0xA2, 0x44, 0x89, 0x12, 0x23,
    0x02, 0x04, 0xA8, 0x30, 0x61, 0xC2, 0x84, 0x09, 0x23, 0x02, 0x04, 0xA8, 0x50, 0xA2, 0x44, 0x89,
    0x09, 0x23, 0x02, 0x04, 0x28, 0x51, 0xA2, 0x44, 0x89, 0x12, 0x25, 0x02, 0x04, 0x08, 0x10, 0x20,
    0x40, 0x80, 0x00, 0x01, 0x02, 0x05, 0x00, 0x3B,
};
constexpr uint32_t kIconBackground = 0xFFFFFF;

// Asks for the aux record only when the viewer has user data, so the result is null for no viewer
// and for one without such data. The delete procedure is fetched only because the call wants
// somewhere to put it.
BREKPDFAux* IconAux(TPDFUtil* viewer)
{
    void (*delete_proc)(void*) = nullptr;
    return viewer && TPDFUtil_UserData(viewer, &delete_proc) ? TPDFUtil_BREK_Aux(viewer, "TPDFPlugin") : nullptr;
}

// A viewer without an aux record counts as an ordinary viewer, not as an icon.
bool InIconMode(TPDFUtil* viewer)
{
    const BREKPDFAux* aux = IconAux(viewer);
    return aux && aux->fIconMode;
}

// No operator application runs in a pane of this system, so its panes are
// never the operator's.
tova_bool TPDFPlugin_IsOperatorPane(NPP) { return tova_false; }

// An instance without a page depot counts as embedded, which in New leads to an icon.
bool FullPageInstance(const TNSPlugin_Instance* instance)
{
    return instance && instance->fPageDepot && (instance->fPageDepot->fFlag & TOVA_DEPOT_FULLPAGE_PLUGIN);
}

// A content still held by its flag 0x4 is aborted once more without it.
void TPDFPlugin_AbortEmbedContent(TContent* content)
{
    // New passes on whatever source content the instance has, which may be none.
    if (!content) return;
    TContent_Abort(content);
    if (content->fFlag & kContentHeld) TContent_ChangeFlag(content, kContentHeld, tova_true);
    TContent_Abort(content);
}

// The icon is painted as one picture: the page host draws pictures into
// any window, and the host's placeholder is drawn into it once per size.
void IconFill(void* map, const TRect* rect, uint32_t colour)
{
    TWWWPixelMap_FillRect(static_cast<TWWWPixelMap*>(map), rect, colour);
}

}  // namespace

const NPPluginFuncs* TPDFPlugin_NPPFuncs() { return &kFuncs; }

// The image belongs to the caller: New keeps it in fOperatorIcon and Destroy deletes it.
tova_handle TPDFPlugin_DecodeOperatorIcon(TBrowser* browser)
{
    return TBrowser_DecodeImage(browser, TOVA_MIMEID_GIF, kOperatorIcon, int32_t(sizeof kOperatorIcon));
}

// Only chooses the picture; the pixels are made at the first DrawIcon, when the size of the box is
// known. Index 4 stays 4 if an operator icon was decoded and otherwise becomes 2; 0 to 2 are kept,
// and anything else, such as -1, becomes 2.
bool TPDFPlugin_MakeIconPixelMap(BREKPDFAux* aux, int32_t index)
{
    if (index == kOperatorIconPicture && aux->fOperatorIcon)
        aux->fIconPicture = index;
    else
        aux->fIconPicture = index < 0 || index > 2 ? kIconPicture : index;
    // The paint event draws no icon until this is set.
    aux->fIconReady = tova_true;
    return true;
}

// Both rectangles are in the port's coordinates: window is the whole icon box, update the part to
// be painted. The picture is kept in aux->fIcon between paints.
void TPDFPlugin_DrawIcon(TPDFUtil* viewer, BREKPDFAux* aux, void* port, const TRect* window, const TRect* update)
{
    TWWWPixelMap& map = aux->fIcon;
    if (window->fWidth <= 0 || window->fHeight <= 0) return;
    // The kept picture is good for one size only; at any other size the old pixels are freed
    // before the map is set up again, or they would be lost.
    if (map.fWidth != window->fWidth || map.fHeight != window->fHeight) {
        TPDFUtil_BREK_FreeIcon(aux);
        TWWWPixelMap_Initialize(&map, TPDFUtil_PixelMapModule());
        TWWWPixelMap_SetType(&map, TDOCJOIN_PIXELTYPE_32);
        TWWWPixelMap_SetSize(&map, window->fWidth, window->fHeight);
        // A failed allocation leaves an emptied map. Its width of 0 can't match a box, whose sides
        // are above 0 here, so the next paint tries again.
        if (!TWWWPixelMap_AllocPixels(&map)) {
            TWWWPixelMap_Finalize(&map);
            map = TWWWPixelMap{};
            return;
        }
        map.fValidRows = window->fHeight;
        const TRect box{0, 0, window->fWidth, window->fHeight};
        TNSPlugin_DrawPlaceholderWith(IconFill, &map, &box, &box, kIconBackground, aux->fIconPicture);
    }
    TRect part{};
    // Returns before the lock is taken, so the lock and unlock below stay paired. The last two
    // arguments of the draw are the offset into the picture: with the box at x 100 and an update
    // from x 130, drawing starts at picture column 30.
    if (!TRect_IntersectRect(window, update, &part)) return;
    TPDFUtil_LockInstance(viewer);
    TPDFUtil_DrawPixelMap(viewer, port, &map, &part, part.fX - window->fX, part.fY - window->fY);
    // The operator's picture goes over the host's in the icon's corner, as
    // much of it as the box and the update hold.
    TWWWPixelMap* picture = aux->fIconPicture == kOperatorIconPicture && aux->fOperatorIcon
                                ? TWWWImage_LockPixelMap(aux->fOperatorIcon, 0)
                                : nullptr;
    // The image is unlocked only if its lock gave a pixel map. Clipping goes against part, already
    // cut to box and update, so a picture larger than the box does not spill out of it.
    if (picture) {
        const TRect corner{window->fX + kIconInset, window->fY + kIconInset, picture->fWidth, picture->fHeight};
        TRect shown{};
        if (TRect_IntersectRect(&corner, &part, &shown))
            TPDFUtil_DrawPixelMap(viewer, port, picture, &shown, shown.fX - corner.fX, shown.fY - corner.fY);
        TWWWImage_UnlockPixelMap(aux->fOperatorIcon, 0);
    }
    TPDFUtil_UnlockInstance(viewer);
}

void TPDFPlugin_DrawSplash(TPDFUtil* viewer, BREKPDFAux* aux, void* port, const TRect* rect)
{
    if (!aux->fSplash) return;
    // A lock that gives no map leaves nothing to draw and nothing to unlock; past this point each
    // path must reach the unlock at the end.
    TWWWPixelMap* map = TWWWImage_LockPixelMap(aux->fSplash, 0);
    if (!map) return;
    const int32_t width = TWWWImage_Width(aux->fSplash), height = TWWWImage_Height(aux->fSplash);
    // Centres the picture in the view, counted from the corner of rect. With rect at x 0, a view
    // 240 wide and a picture of 100, it starts at x 70; a picture of 300 starts at -30, and the
    // clipping below then skips its first 30 columns.
    const TRect picture{rect->fX + (viewer->fViewRect.fWidth - width) / 2,
                        rect->fY + (viewer->fViewRect.fHeight - height) / 2, width, height};
    // A picture larger than the view would spill over the page beside the box.
    TRect part{};
    if (TRect_IntersectRect(&picture, rect, &part)) {
        TPDFUtil_LockInstance(viewer);
        TPDFUtil_DrawPixelMap(viewer, port, map, &part, part.fX - picture.fX, part.fY - picture.fY);
        TPDFUtil_UnlockInstance(viewer);
    }
    TWWWImage_UnlockPixelMap(aux->fSplash, 0);
}

namespace {

// A viewer that no host window was made for draws into the pane it is
// painted in, at the size of its box there.
void AdoptPaintWindow(TPDFUtil* viewer, const TRect* box)
{
    // A real window from the host wins. The viewer's own fPaintWindow passes this test so that
    // later paints can move or resize it.
    if (viewer->fWindow && viewer->fWindow->window && viewer->fWindow != &viewer->fPaintWindow) return;
    TBrowserPane* pane = TNPNFunc_InstancePane(viewer->fNPP);
    if (!pane || !pane->fHostPane || box->fWidth <= 0 || box->fHeight <= 0) return;
    NPWindow& window = viewer->fPaintWindow;
    // Compared before the record is overwritten, because the viewer's window pointer may already
    // point at this same record.
    const bool same = viewer->fWindow == &window && window.width == uint32_t(box->fWidth) &&
                      window.height == uint32_t(box->fHeight);
    window = NPWindow{pane->fHostPane, box->fX, box->fY, uint32_t(box->fWidth), uint32_t(box->fHeight), {}, 0};
    // A box that only moved needs no more, as the viewer sees the new position through the pointer
    // it holds. Calling SetWindow at every paint would ask for a redraw each time and so keep the
    // painting going without end.
    if (same) return;
    (void)TPDFPlugin_SetWindow(viewer->fNPP, &window);
}

// The selected text printed; the brek2 handsets also say when the document
// forbids copying it.
void LogSelectedText(TPDFUtil* viewer, bool tell_refusal = false)
{
    // The text handle is this function's to free whenever one comes back, even with a result other
    // than TOVA_E_OK; only a good result is printed. A refusal is told before the check for a
    // missing text, so it shows in either case.
    TString text{};
    int32_t charset = 0;
    const int32_t made = TPDFUtil_MakeSelectedText(viewer, 1, &text, &charset);
    if (tell_refusal && made == kPDFPlugin_BREK2_CopyRefused) tovaDebugPrintfPeer("extract string is not permitted\n");
    if (!text) return;
    if (made == TOVA_E_OK) {
        tovaDebugPrintfPeer("selected string = %s\n", static_cast<const char*>(tova_std_vhandle_lock(text)));
        tova_std_vhandle_unlock(text);
    }
    tova_std_vhandle_free(text);
}

}  // namespace

// Returns true only if all five strings were made and the registry took the class. On success the
// strings stay with the registered class; on any failure, a null registry included, they are freed
// here.
tova_bool TPDFPlugin_RegisterClass(TNSPlugin* registry, const TPDFPluginHostRecord* host, const char* mime_types,
                                   const char* suffixes, const char* file_open_names)
{
    // The record is passed on through its base, so fSize has to carry the size of the whole
    // derived record, host fields included.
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
    // These fields are copies, but New reads the host record again through the class data, so that
    // record must live as long as the class does. Without a host they stay null.
    if (host) {
        cls.fHostData = host->fHostData;
        cls.fMessageProc = host->fMessageProc;
        cls.fWakeProc = host->fWakeProc;
    }
    const TString strings[] = {cls.fBase.fName, cls.fBase.fDescription, cls.fBase.fMIMEType, cls.fBase.fSuffixes,
                               cls.fBase.fFileOpenName};
    bool made = true;
    // Checks all the strings at once, so the clean-up below has to cope with a mixture of made and
    // missing ones.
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

// Makes the viewer, picks icon or full mode, and then either readies the icon or tells the host of
// the new viewer. An error return leaves no viewer behind.
NPError TPDFPlugin_New(NPMIMEType, NPP npp, uint16_t mode, int16_t, char*[], char*[], NPSavedData*)
{
    const auto* instance = npp ? static_cast<const TNSPlugin_Instance*>(npp->ndata) : nullptr;
    // Tested before anything is allocated, so a refusal has nothing to undo.
    if (instance && instance->fPane && (instance->fPane->fPage.fFlags & kPaneRefusesViewer)) return NPERR_GENERIC_ERROR;
    // Null when the class was registered without a host; the viewer then gets no user data and no
    // message procedure.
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
    // The browser remembers one viewer, the latest made; Destroy allows for that.
    TBrowser* browser = instance ? TNPNFunc_InstanceBrowser(npp) : nullptr;
    if (browser) browser->fPDFViewer = viewer;
    // A document placed inside a page shows only its icon: it is not loaded.
    TContent* content = instance ? TNPNFunc_SourceContent(npp) : nullptr;
    const int32_t content_type = content ? TContent_ContentType(content) : 0;
    const tova_bool special = TPDFPlugin_IsOperatorPane(npp);
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "TPDFPlugin_New");
    // The operator's document type always gets a full viewer. Otherwise that takes both mode
    // NP_FULL and a depot marked as a full-page plug-in: an NP_EMBED instance becomes an icon, and
    // so does an NP_FULL one whose depot lacks the flag.
    const bool icon_mode = content_type != kOperatorDocumentType &&
                           (special || mode != NP_FULL || !FullPageInstance(instance));
    // Without an aux record there is nowhere to keep the icon state, so such an instance goes on
    // as an ordinary viewer and is announced to the host below.
    if (aux && icon_mode) {
        aux->fIconMode = tova_true;
        TPDFPlugin_AbortEmbedContent(content);
    }
    TDocJoin_SetNotifyProc(viewer->fHandle, viewer, nullptr);
    if (aux && icon_mode) {
        // An operator pane shows its own picture, the host's when it does not decode.
        if (special) aux->fOperatorIcon = TPDFPlugin_DecodeOperatorIcon(browser);
        (void)TPDFPlugin_MakeIconPixelMap(aux, aux->fOperatorIcon ? kOperatorIconPicture : kIconPicture);
    } else if (TPDFUtil_NotifyCode(viewer, TOVA_PDFMES_CREATED) != 0) {
        // The host may refuse a viewer it cannot show (one document at a time).
        TPDFUtil_Delete(viewer);
        // Both pointers to the deleted viewer must go, or a later Destroy or a user of the
        // browser's field would reach freed memory.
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

// The icon or the host notification is dealt with first, then the browser's pointer, and the
// viewer is deleted last because the earlier steps still use it.
NPError TPDFPlugin_Destroy(NPP npp, NPSavedData**)
{
    TPDFUtil* viewer = Viewer(npp);
    if (BREKPDFAux* aux = IconAux(viewer); aux && aux->fIconMode) {
        // The host was never told of an icon's viewer.
        TPDFUtil_BREK_FreeIcon(aux);
        if (aux->fOperatorIcon) TWWWImage_Delete(aux->fOperatorIcon);
        aux->fOperatorIcon = tova_handle_nil;
        aux->fIconReady = tova_false;
        // An icon sends no DESTROYED message, so the viewer is marked here directly.
        viewer->fDisplayBits |= TOVA_PDFUTIL_DISPLAY_DESTROYED;
    } else if (viewer) {
        TPDFUtil_NotifyCode(viewer, TOVA_PDFMES_DESTROYED);
    }
    const auto* instance = npp ? static_cast<const TNSPlugin_Instance*>(npp->ndata) : nullptr;
    TBrowser* browser = instance && viewer ? TNPNFunc_InstanceBrowser(npp) : nullptr;
    // Cleared only if it still names this viewer: a viewer made later in the same browser has put
    // itself there and must stay.
    if (browser && browser->fPDFViewer == viewer) browser->fPDFViewer = nullptr;
    TPDFUtil_Delete(viewer);
    if (npp) npp->pdata = nullptr;
    return NPERR_NO_ERROR;
}

NPError TPDFPlugin_SetWindow(NPP npp, NPWindow* window)
{
    if (TPDFUtil* viewer = Viewer(npp)) {
        // The pointer is kept, not a copy, so the NPWindow must stay valid until another call
        // replaces it. A null window, or one without a native handle, is recorded but starts no
        // layout or painting.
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
    // Set before the viewer is looked up, so the host gets a stream type even when there is no
    // viewer.
    if (stype) *stype = kNormalStream;
    TPDFUtil* viewer = Viewer(npp);
    if (!viewer || !stream) return NPERR_NO_ERROR;
    viewer->fNPStream = stream;
    // The type may be null, which counts as an ordinary document. Letter case is ignored.
    const bool extension = type && strncasecmp(type, kPDFPlugin_ExtensionType, size_t(kExtensionTypeLength)) == 0;
    // An extension file is read once it has arrived whole.
    stream->pdata = reinterpret_cast<void*>(uintptr_t(extension && !TPDFPlugin_IsOperatorPane(npp) ? 1 : 0));
    // An icon's content was stopped at creation: there is nothing to read.
    if (extension || InIconMode(viewer)) return NPERR_NO_ERROR;
    // Failures reach the user as the viewer's messages.
    const int32_t started = TPDFUtil_Start(viewer, stream);
    // These two results mean that the start is waiting for data, so the viewer is scheduled to
    // carry on later.
    if (started == TOVA_E_WOULDBLOCK || started == TOVA_E_IOSLEEP) TPDFUtil_Schedule(viewer);
    return NPERR_NO_ERROR;
}

// The mark NewStream left in stream->pdata tells an extension file from a document. An extension
// that did not arrive whole is not read and takes the second branch, like a document's stream.
NPError TPDFPlugin_DestroyStream(NPP npp, NPStream* stream, NPError reason)
{
    TPDFUtil* viewer = Viewer(npp);
    if (viewer && stream && stream->pdata && reason == kStreamDone) {
        // The reader is given only the viewer and has to find the stream there; another stream may
        // have taken the field since NewStream.
        viewer->fNPStream = stream;
        (void)TPDFUtil_BREK2_ReadDDExtFile(viewer);
    } else if (viewer && viewer->fNPStream == stream) {
        // Forgotten only if it is the viewer's current stream, so the end of an older stream does
        // not cut off a newer one.
        viewer->fNPStream = nullptr;
    }
    return NPERR_NO_ERROR;
}

void TPDFPlugin_StreamAsFile(NPP, NPStream*, const char*) {}

// The offer can be constant because Write accepts any length at once and stores nothing.
int32_t TPDFPlugin_WriteReady(NPP, NPStream*) { return kPDFPlugin_WriteReady; }

// The body is read from the stream's content, not from these calls.
int32_t TPDFPlugin_Write(NPP, NPStream*, int32_t, int32_t length, void*) { return length; }

// Events of unknown types, and those that come without a viewer, are answered with 1 as well, so
// the result tells the host nothing about what was done.
int16_t TPDFPlugin_HandleEvent(NPP npp, void* event)
{
    // Must come before the switch, as the brek2 handsets give key and paint events other numbers.
    if (Kernel_Generation().fOperatorPackageBrek2) return TPDFPlugin_BREK2_HandleEvent(npp, event);
    TPDFUtil* viewer = Viewer(npp);
    const auto* aws = static_cast<const TAWSEvent*>(event);
    if (!viewer || !aws) return 1;
    switch (aws->fType) {
    case kPointerDown:
        TPDFUtil_PointerDown(viewer, aws->fX, aws->fY);
        break;
    case kPointerUp:
        // The text is taken before PointerUp is passed on, while the selection is still as the
        // last move left it. An anchor of -1 means there is no selection to print.
        if (viewer->fLinkMode == TOVA_PDFLINKMODE_TEXT && viewer->fSelectionAnchor != -1) LogSelectedText(viewer);
        TPDFUtil_PointerUp(viewer, aws->fX, aws->fY);
        break;
    case kPointerMove:
        TPDFUtil_PointerMove(viewer, aws->fX, aws->fY);
        break;
    case TOVA_AWSEVENT_PAINT:
        // Must run before anything is drawn, as it may supply the window whose size the drawing
        // below uses.
        AdoptPaintWindow(viewer, &aws->fRect);
        if (BREKPDFAux* aux = IconAux(viewer); aux && aux->fIconMode) {
            // The window can still be missing here, when the instance has no host pane or the box
            // is empty.
            if (aux->fIconReady && viewer->fWindow) {
                const TRect window{aws->fRect.fX, aws->fRect.fY, int32_t(viewer->fWindow->width),
                                   int32_t(viewer->fWindow->height)};
                TPDFPlugin_DrawIcon(viewer, aux, aws->fUserData, &window, &aws->fRect);
            }
        } else {
            TPDFUtil_Paint(viewer, aws->fUserData, &aws->fRect);
            // Drawn after the document so that the splash lies on top of it.
            if (aux && viewer->fWindow) TPDFPlugin_DrawSplash(viewer, aux, aws->fUserData, &aws->fRect);
        }
        break;
    default:
        break;
    }
    return 1;
}

int16_t TPDFPlugin_BREK2_HandleEvent(NPP npp, void* event)
{
    TPDFUtil* viewer = Viewer(npp);
    const auto* aws = static_cast<const TAWSEvent*>(event);
    if (!viewer || !aws) return 1;
    switch (aws->fType) {
    case kBrek2Key:
        // For example, a key field of 0xFFFF with a character field of 0x10041 gives key 0x41; any
        // other key field is passed on unchanged.
        TPDFPlugin_BREK2_HandleKey(viewer, npp,
                                   aws->fKeyCode == kBrek2CharacterKey ? aws->fCharacter - 0x10000 : aws->fKeyCode);
        break;
    case kPointerDown:
        TPDFUtil_PointerDown(viewer, aws->fX, aws->fY);
        break;
    case kPointerUp:
        // Differs from the other handler in that a forbidden copy is reported too.
        if (viewer->fLinkMode == TOVA_PDFLINKMODE_TEXT && viewer->fSelectionAnchor != -1) LogSelectedText(viewer, true);
        TPDFUtil_PointerUp(viewer, aws->fX, aws->fY);
        break;
    case kPointerMove:
        TPDFUtil_PointerMove(viewer, aws->fX, aws->fY);
        break;
    case kBrek2Paint:
        AdoptPaintWindow(viewer, &aws->fRect);
        TPDFUtil_Paint(viewer, aws->fUserData, &aws->fRect);
        break;
    default:
        break;
    }
    return 1;
}

NPError TPDFPlugin_GetValue(NPP, int32_t, void*) { return NPERR_NO_ERROR; }
