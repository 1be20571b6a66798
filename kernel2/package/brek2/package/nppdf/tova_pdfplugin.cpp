// The PDF plug-in class and the entry procedures of its instances.
#include "tova_pdfplugin.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"

#include "tova_pdf_compo.h"
#include "tova_pdf_download.h"
#include "tova_pdf_link.h"
#include "tova_pdfutil_brek2.h"

namespace tova2 {

namespace {

// Connects the plug-in host to a viewer per instance. The table kFuncs goes into the registered
// class, and the host then calls in with an NPP whose pdata holds the viewer: TPDFPlugin_New
// stores it, TPDFPlugin_Destroy clears it, and the procedures between fetch it through ViewerOf
// and do nothing when it is nil. Window changes lead to layout, streams to the download or the
// extension reader, and events to the link functions, the key commands or painting. The string
// procedures at the end serve the glue.
constexpr int32_t kUCS2CharSet = 33;
// Bit 0 of the browser window's flags: no plug-in may start in it.
constexpr uint32_t kWindowNoPlugins = 0x1;
// The history mark of a pane that shows a plug-in document.
constexpr uint32_t kHistoryPluginMark = 32;
// A tag kept in a stream's pdata, not an address: TPDFPlugin_NewStream writes it and
// TPDFPlugin_DestroyStream tests for it.
constexpr uintptr_t kStreamExtensionFile = 1;

TPDFUtil* ViewerOf(NPP npp) { return npp ? static_cast<TPDFUtil*>(npp->pdata) : nullptr; }

// Does nothing, as an extension file is read from the host's stream data in
// TPDFPlugin_DestroyStream and not from the path given here.
void AsFile(NPP, NPStream*, const char*) {}

// Fills both the get-value and the set-value slot of kFuncs, which works because the two share one
// signature.
NPError GetValue(NPP, int32_t, void*) { return NPERR_NO_ERROR; }

// The entries are positional and must stay in the order of the NPAPI table. The nil slots are
// printing, URL notification and the Java class.
const NPPluginFuncs kFuncs{
    60,      0,
    TPDFPlugin_New,        TPDFPlugin_Destroy,       TPDFPlugin_SetWindow,   TPDFPlugin_NewStream,
    TPDFPlugin_DestroyStream, AsFile,                TPDFPlugin_WriteReady,  TPDFPlugin_Write,
    nullptr,               TPDFPlugin_HandleEvent,   nullptr,                nullptr,
    GetValue,              GetValue,
};


// Folds ASCII letters only. The loop stops where the shorter string ends, and the last comparison
// then tells equal strings from a mere prefix: "ab" against "abc" compares 0 with 'c' and fails.
tova_bool IEquals(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        const char x = *a >= 'A' && *a <= 'Z' ? char(*a - 'A' + 'a') : *a;
        const char y = *b >= 'A' && *b <= 'Z' ? char(*b - 'A' + 'a') : *b;
        if (x != y) return tova_false;
    }
    return *a == *b;
}

// The keys that try the viewer's link and file commands out in the simulator.
void HandleKey(TPDFUtil* viewer, int32_t key, int32_t character)
{
    // A character of 0xFFFF means the key has none; the key code less 65536 is used instead, so
    // key 65549 becomes 13 and follows the selected link.
    const int32_t code = character != 0xFFFF ? character : key - 65536;
    const int32_t upper = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
    switch (upper) {
    case 10:
    case 13:
        if (viewer->fLinkMode == TOVA_PDFLINK_MODE_LINK) (void)TPDFLink_FollowSelected(viewer);
        break;
    // Toggles link selection: from link mode back to pan, and from the other modes into link mode.
    case 'L':
        (void)TPDFLink_SetMode(viewer, viewer->fLinkMode == TOVA_PDFLINK_MODE_LINK ? TOVA_PDFLINK_MODE_PAN
                                                                                  : TOVA_PDFLINK_MODE_LINK);
        tovaDebugPrintfPeer("visible link = %d\n", int(TPDFLink_AnyVisible(viewer)));
        break;
    case 'N':
    case 'P':
        if (viewer->fLinkMode == TOVA_PDFLINK_MODE_LINK) {
            TPDFLink_MoveSelection(viewer, upper == 'P' ? TOVA_PDFLINK_PREVIOUS : 1);
            // Asked after the move, so the printed flags describe the new selection.
            tova_bool prev = tova_false, next = tova_false;
            TPDFLink_Neighbours(viewer, &prev, &next);
            tovaDebugPrintfPeer("prev = %d, next = %d\n", int(prev), int(next));
        }
        break;
    case 'S': {
        tova_bool allowed = tova_false;
        const int32_t checked = TPDFUtil_BREK_GetRedistributionFlag(viewer, &allowed);
        tovaDebugPrintfPeer("re-distributable = %d %d\n", int(checked), int(allowed));
        const int32_t saved = TPDFUtil_SaveState(viewer, "pdf.dat", tova_true);
        tovaDebugPrintfPeer("output file = %s, err = %d\n", "pdf.dat", int(saved));
        break;
    }
    // Cycles pan, text, zoom and back to pan; link mode is not in the cycle and also leads to pan.
    case 'T': {
        const int32_t mode = viewer->fLinkMode;
        (void)TPDFLink_SetMode(viewer, mode == TOVA_PDFLINK_MODE_PAN    ? TOVA_PDFLINK_MODE_TEXT
                                       : mode == TOVA_PDFLINK_MODE_TEXT ? TOVA_PDFLINK_MODE_ZOOM
                                                                        : TOVA_PDFLINK_MODE_PAN);
        break;
    }
    default:
        break;
    }
}

}  // namespace

const NPPluginFuncs* TPDFPlugin_NPPFuncs() { return &kFuncs; }

tova_bool TPDFPlugin_RegisterClass(TNSPlugin* registry, const uintptr_t host_words[3], const char* mime_types,
                                   const char* suffixes, const char* file_open_name)
{
    TPDFPlugin_Class cls{};
    // The size is that of the whole record with its host words, although registration receives a
    // pointer to the base, its first member.
    cls.fBase.fSize = sizeof cls;
    TString* strings[] = {&cls.fBase.fPluginName, &cls.fBase.fDescription, &cls.fBase.fMIMEType,
                          &cls.fBase.fSuffixes, &cls.fBase.fFileOpenName};
    const char* texts[] = {"pdf plugin name", "pdf plugin description", mime_types, suffixes, file_open_name};
    tova_bool made = tova_true;
    // Stops at the first string that cannot be made. The later ones are still nil from the cleared
    // record, so the cleanup below passes over them.
    for (int32_t i = 0; i < 5 && made; ++i) made = (*strings[i] = String_NewCS(texts[i])) != tova_vhandle_nil;
    cls.fBase.fClassInitProc = TPDFPlugin_ClassInit;
    cls.fBase.fClassFinProc = TPDFPlugin_ClassFin;
    cls.fBase.fNPPFuncs = kFuncs;
    if (host_words)
        for (int32_t i = 0; i < 3; ++i) cls.fHostWords[i] = host_words[i];
    // On success the strings are left alone, as the registered class goes on using them; they are
    // freed here only when making or registering failed.
    if (made && TNSPlugin_RegisterClass(registry, &cls.fBase)) return tova_true;
    for (TString* s : strings)
        if (*s) tova_std_vhandle_free(*s);
    return tova_false;
}

NPError TPDFPlugin_New(NPMIMEType, NPP npp, uint16_t, int16_t, char*[], char*[], NPSavedData*)
{
    TBrowserPane* pane = TNPNFunc_InstancePane(npp);
    TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    // Refused before a viewer exists, so there is nothing to undo.
    if (window && (window->fFlags & kWindowNoPlugins)) return NPERR_GENERIC_ERROR;
    TPDFUtil* viewer = TPDFUtil_BREK_NewViewer();
    if (!viewer) return NPERR_OUT_OF_MEMORY_ERROR;
    npp->pdata = viewer;
    viewer->fNPP = npp;
    viewer->fGlueNotifyProc = TPDFPlugin_GlueNotify;
    // Sent once instance and viewer point at each other, so both are in place for its receiver. A
    // non-zero answer refuses the instance: the viewer is deleted and pdata cleared, so that later
    // calls for this instance find no viewer.
    if (TPDFUtil_NotifyCode(viewer, TOVA_PDFMES_NOTIFY_CREATED) != 0) {
        TPDFUtil_Delete(viewer);
        npp->pdata = nullptr;
        return NPERR_GENERIC_ERROR;
    }
    (void)TNSPlugin_BrowserFuncs()->setvalue(npp, TOVA_NPNV_DRAWING_MODE, reinterpret_cast<void*>(uintptr_t(1)));
    if (window) TBrowserHistory_MarkPaneNode(&window->fHistory, pane, kHistoryPluginMark, tova_true);
    return NPERR_NO_ERROR;
}

NPError TPDFPlugin_Destroy(NPP npp, NPSavedData**)
{
    TPDFUtil* viewer = ViewerOf(npp);
    if (!viewer) return NPERR_NO_ERROR;
    (void)TPDFUtil_NotifyCode(viewer, TOVA_PDFMES_NOTIFY_DESTROYED);
    // Deleted after the destroyed notice, which still needs the viewer. Clearing pdata makes a
    // second call return at the check above.
    TPDFUtil_Delete(viewer);
    npp->pdata = nullptr;
    return NPERR_NO_ERROR;
}

NPError TPDFPlugin_SetWindow(NPP npp, NPWindow* window)
{
    TPDFUtil* viewer = ViewerOf(npp);
    if (!viewer) return NPERR_NO_ERROR;
    viewer->fWindow = window;
    // A nil window, or one without a native window, is just recorded; buffer, layout and
    // scheduling wait for a call that brings one.
    if (window && window->window) {
        (void)TPDFUtil_AllocOffScreen(viewer);
        TPDFCompo_Layout(viewer);
        TPDFUtil_Schedule(viewer);
    }
    return NPERR_NO_ERROR;
}

NPError TPDFPlugin_NewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool, uint16_t* stype)
{
    if (stype) *stype = NP_EMBED;
    TPDFUtil* viewer = ViewerOf(npp);
    if (!viewer || !stream) return NPERR_NO_ERROR;
    viewer->fNPStream = stream;
    // What an extension file's object URI is taken relative to.
    if (!viewer->fFirstStreamURL && stream->url) viewer->fFirstStreamURL = FixedString_NewCS(stream->url);
    // Case does not matter in the type, and a stream without a type is treated as a document.
    if (type && IEquals(type, kTova2PDFExtensionType)) {
        // Read once it has arrived whole.
        stream->pdata = reinterpret_cast<void*>(kStreamExtensionFile);
        return NPERR_NO_ERROR;
    }
    stream->pdata = nullptr;
    // Either of the two results tested below means the work is still pending, so the viewer is
    // scheduled to carry on later.
    const int32_t result = TPDFUtil_StartStream(viewer, stream);
    if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP) TPDFUtil_Schedule(viewer);
    return NPERR_NO_ERROR;
}

NPError TPDFPlugin_DestroyStream(NPP npp, NPStream* stream, NPError reason)
{
    TPDFUtil* viewer = ViewerOf(npp);
    if (!viewer || !stream) return NPERR_NO_ERROR;
    // The extension reader finds its data through fNPStream, so the field must still name the
    // stream at this point. A document stream, or an extension file that ended with an error, just
    // has the field cleared.
    if (reinterpret_cast<uintptr_t>(stream->pdata) == kStreamExtensionFile && reason == NPERR_NO_ERROR)
        (void)TPDFUtil_BREK2_ReadDDExtFile(viewer);
    else
        viewer->fNPStream = nullptr;
    return NPERR_NO_ERROR;
}

// The same allowance for each call: TPDFPlugin_Write keeps nothing, so there is no buffer to fill
// up.
int32_t TPDFPlugin_WriteReady(NPP, NPStream*) { return TOVA_PDFPLUGIN_WRITE_READY; }

// The viewer reads the document through the stream's content and its own
// requests: what the host writes is not kept.
int32_t TPDFPlugin_Write(NPP, NPStream*, int32_t, int32_t length, void*) { return length; }

int16_t TPDFPlugin_HandleEvent(NPP npp, void* event)
{
    TPDFUtil* viewer = ViewerOf(npp);
    const auto* e = static_cast<const TNSPluginEvent*>(event);
    // Answers 1 here too, as it does for kinds the switch does not know.
    if (!viewer || !e) return 1;
    switch (e->fKind) {
    case TOVA_PDFPLUGIN_EVENT_POINTER_DOWN:
        (void)TPDFLink_PointerDown(viewer, e->fValues[0], e->fValues[1]);
        break;
    case TOVA_PDFPLUGIN_EVENT_POINTER_MOVE:
        (void)TPDFLink_PointerMove(viewer, e->fValues[0], e->fValues[1]);
        break;
    case TOVA_PDFPLUGIN_EVENT_POINTER_UP:
        (void)TPDFLink_PointerUp(viewer, e->fValues[0], e->fValues[1]);
        break;
    case TOVA_PDFPLUGIN_EVENT_KEY:
        HandleKey(viewer, e->fValues[0], e->fValues[1]);
        break;
    case TOVA_PDFPLUGIN_EVENT_PAINT: {
        const TRect dirty{e->fValues[0], e->fValues[1], e->fValues[2], e->fValues[3]};
        (void)TPDFUtil_Paint(viewer, e->fContext, &dirty);
        break;
    }
    default:
        break;
    }
    return 1;
}

// Status 1 maps types 17 to 19 onto codes 31 to 33 and other types onto 34. Status 0 maps types 1
// to 13 onto 35 to 47, 14 to 16 onto 48 and the rest onto 49. Any other status goes back unchanged
// and nothing is sent.
int32_t TPDFPlugin_GlueNotify(TPDFUtil* viewer, int32_t status, intptr_t, int32_t type)
{
    int32_t code = 0;
    if (status == 1)
        code = type >= 17 && type <= 19 ? type + 14 : 34;
    else if (status == 0)
        code = type >= 1 && type <= 13 ? 34 + type : type >= 14 && type <= 16 ? 48 : 49;
    else
        return status;
    return TPDFUtil_NotifyCode(viewer, code);
}

void* TPDFPlugin_AllocGlueString(int32_t length)
{
    // Four bytes for the length word and two beyond the text: a length of 10 asks for 16 bytes.
    // The sign is tested first because the cast would turn a negative length into a huge one.
    return length < 0 ? nullptr : TNSPlugin_MemAlloc(uint32_t(length) + 6);
}

void TPDFPlugin_FreeGlueString(void* pointer) { TNSPlugin_MemFree(pointer); }

// Transcodes in two passes, the first to measure and the second to write into a string of that
// size. The caller owns the string; nil means that transcoding or allocation failed, with the
// character set left at -1.
TString TPDFPlugin_ConvertGlueString(const void* glue_string, int32_t charset, int32_t wanted, int32_t* out_charset)
{
    *out_charset = -1;
    uint32_t stored = 0;
    // Copied bytewise, so the glue string need not be aligned for a 32-bit read.
    tova_mem_copy(&stored, glue_string, 4);
    const int32_t length = int32_t(stored);
    const char* bytes = static_cast<const char*>(glue_string) + 4;
    const auto* u = reinterpret_cast<const uint8_t*>(bytes);
    // The length is tested first, so a text under two bytes is not searched for its mark. Only the
    // big-endian mark FE FF counts; a text starting FF FE is handed back as it stands.
    if (charset == kUCS2CharSet && (length < 2 || u[0] != 0xFE || u[1] != 0xFF))
        return String_NewSS(bytes, length);
    int32_t consumed = length;
    const int32_t needed = CharSet_TranscodeSS(nullptr, bytes, &consumed, wanted, charset);
    if (needed < 0) return tova_vhandle_nil;
    // Two closing zeros end a two-byte text as well.
    const TString string = tova_std_vhandle_alloc(needed + 2);
    if (!string) return tova_vhandle_nil;
    auto* out = static_cast<char*>(tova_std_vhandle_lock(string));
    // The count is an in-out argument that the measuring pass may have changed, so it is set again
    // before the second pass.
    consumed = length;
    const int32_t written = CharSet_TranscodeSS(out, bytes, &consumed, wanted, charset);
    // After a failed pass the zeros go to the start, which keeps the index from being negative;
    // the string is freed once it is unlocked.
    const int32_t end = written < 0 ? 0 : written;
    out[end] = out[end + 1] = 0;
    tova_std_vhandle_unlock(string);
    if (written < 0) {
        tova_std_vhandle_free(string);
        return tova_vhandle_nil;
    }
    *out_charset = wanted;
    return string;
}

// Forgets the handle without freeing it, which suits a record that owns nothing yet. For one that
// holds a string, TPDFPlugin_FreeStringRecord frees it first.
void TPDFPlugin_ClearStringRecord(TString* record) { *record = TString{}; }

void TPDFPlugin_FreeStringRecord(TString* record)
{
    if (*record) tova_std_vhandle_free(*record);
    *record = TString{};
}

const TDDExtElement* TPDFPlugin_LookupDDExtToken(const char* name, int32_t length)
{
    return TDDExtElement_Lookup(name, length);
}

}  // namespace tova2
