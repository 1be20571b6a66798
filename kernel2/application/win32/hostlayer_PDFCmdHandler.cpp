// Host layer: the PDF viewer's notices and what the host does about them
// (module PDFCmdHandler), the set-up of new viewers with the splash, and
// saving a document to a temporary PDF file.
#include <cstdio>
#include <cstring>
#include <string>

#include "application/win32/hostlayer_PDFHost.h"
#include "application/win32/hostlayer_PDFViewer_standin.h"
#include "platform/sys/codepage.h"
#include "tova/libcodec/tova_decoder.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2 {

namespace {

#include "application/win32/hostlayer_PDFSplash.inc"

// Receives the PDF viewer's notices and turns them into message boxes, viewer calls and host
// callbacks. PDFHost_OnNotice handles creation and deletion at once; other notices are copied,
// posted as a user command and come back through PDFHost_HandleQueued to PDFUI_HandleCommand. They
// share gHost and gCore, which PDFHost_SetHost must set first, since without a host a notice is
// dropped with TOVA_E_OK. Creation makes the viewer the core's current one, and later commands act
// on that one.
constexpr int32_t kSplashWidth = 168;
constexpr int32_t kSplashHeight = 224;
constexpr int32_t kBoxQuestion = 2052;
constexpr int32_t kBoxWarning = 257;
constexpr int32_t kBoxNotice = 1;
constexpr int32_t kAnswerYes = 6;
// Upper bound on the password length given to the viewer; a 40-byte entry is passed with length
// 32.
constexpr int32_t kPasswordBytes = 32;
constexpr int32_t kLimits[] = {0, 204800, 716800, 2147483647, 2147483647, 2097152, 262144, 512000};
constexpr int32_t kOptionTableBytes = 855;
// The viewer's option table travels with the host; the viewer package gives its rows meaning.
constexpr uint8_t kOptionTable[kOptionTableBytes] = {};

// Plain pointers that are not freed here: both objects must stay alive until PDFHost_SetHost
// replaces them.
const TPDFHostSide* gHost;
TPDFHostCore* gCore;

// Built at the first splash and kept for later ones; fReady tells whether the three parts have
// been initialised.
struct TSplashDecoding {
    bool fReady;
    TWWWPixelMapOptions fOptions;
    TWWWImageSettings fSettings;
    TImageDecoderClass fJPEG;
};
TSplashDecoding gSplash;

// Nil without a host or without viewer operations. PDFUI_HandleCommand and PDFHost_OnViewerCreated
// test this first, which is why the helpers they call use the result unchecked.
const TPDFViewerHost* Ops() { return gHost ? gHost->fViewerOps : nullptr; }

int32_t Box(int32_t text, int32_t flags)
{
    // Without a message box the answer is 0, which differs from kAnswerYes, so each question then
    // counts as declined.
    if (!gHost || !gHost->fMessageBox)
        return 0;
    const char* words = gHost->fText ? gHost->fText(gHost->fUser, text) : nullptr;
    return gHost->fMessageBox(gHost->fUser, words ? words : "", flags);
}

void StepBack(TPDFHostCore* core)
{
    if (gHost && gHost->fHistoryBack)
        (void)gHost->fHistoryBack(gHost->fUser);
    core->fHistoryBack = true;
}

bool StartsWith(const char* text, const char* prefix)
{
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void Copy(char* out, size_t size, const std::string& text)
{
    // Cuts text that does not fit and always ends it: "abcdef" into 4 bytes gives "abc". The size
    // must be at least 1.
    const size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// The view saved in the viewer, or its default view.
void RestoreOrDefault(void* viewer)
{
    const TPDFViewerHost* ops = Ops();
    TPDFSavedView view{};
    if (ops->fSavedView && ops->fSavedView(viewer, &view)) {
        // The saved view numbers its zoom types as the DDF does, so the type is translated before
        // the view goes back to the viewer.
        view.fZoomType = PDFHost_ZoomTypeFromDDF(view.fZoomType);
        if (ops->fRestoreView)
            ops->fRestoreView(viewer, &view);
    } else if (ops->fDefaultView) {
        ops->fDefaultView(viewer);
    }
}

void UseExtensionData(void* viewer)
{
    if (Ops()->fUseExtensionData)
        Ops()->fUseExtensionData(viewer);
    RestoreOrDefault(viewer);
}

// A "file:" location's path: without "file://" and the slash that may follow it.
std::string LocalPath(const char* location)
{
    std::string path(location + 5);
    if (path.rfind("//", 0) == 0)
        path.erase(0, path.size() > 2 && path[2] == '/' ? 3 : 2);
    return path;
}

// Chooses where the extension data comes from once it is reported loaded. A page that is not a
// local file uses what the viewer has; a local one goes by the extension name and by the answer of
// fLoadLocalDDF, where 0 means nothing was found unless the name starts with "ext:".
void DocumentReady(TPDFHostCore* core, void* viewer)
{
    const TPDFViewerHost* ops = Ops();
    const char* location = gHost->fPageLocation ? gHost->fPageLocation(gHost->fUser) : nullptr;
    if (!StartsWith(location, "file:")) {
        UseExtensionData(viewer);
        return;
    }
    const char* given = ops->fExtensionName ? ops->fExtensionName(viewer) : nullptr;
    std::string name = given ? given : "";
    char pdfPath[kPDFFile_PathBytes];
    Copy(pdfPath, sizeof pdfPath, LocalPath(location));
    const int32_t answer =
        gHost->fLoadLocalDDF ? gHost->fLoadLocalDDF(gHost->fUser, name.c_str(), pdfPath, sizeof pdfPath) : 0;
    const bool external = StartsWith(name.c_str(), "ext:");
    if (answer == 0 && !external) {
        UseExtensionData(viewer);
        return;
    }
    if (external) {
        const size_t start = plat::AnsiNameStart(pdfPath);
        // Takes the folder without its closing separator: for "C:\docs\a.pdf" the name starts at
        // 8, so 7 characters remain. With the name "ext:notes.ddf" the viewer is given
        // "C:\docs/notes.ddf".
        const std::string folder(pdfPath, start > 0 ? start - 1 : 0);
        if (ops->fTakeExtensionData)
            ops->fTakeExtensionData(viewer, (folder + "/" + name.substr(4)).c_str());
        return;
    }
    // The comparison is case-sensitive: a name ending in ".bdf" goes on to the last branch
    // instead.
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".Bdf") == 0) {
        if (ops->fDownloadInto)
            ops->fDownloadInto(viewer, name.c_str(), "download.pdf");
        Copy(core->fPDFPath, sizeof core->fPDFPath, "download.pdf");
        return;
    }
    RestoreOrDefault(viewer);
    if (ops->fHandExtensionFile)
        ops->fHandExtensionFile(viewer, name.c_str(), '\\');
}

// Logs an error code once per viewer: the list of reported codes is emptied when a new viewer is
// created.
void ErrorNotice(TPDFHostCore* core, void* viewer, int32_t code)
{
    if (PDFHost_ErrorReported(core, code))
        return;
    // Text numbers follow the codes from 31 on, so 31 gives 102 and 35 gives 106; code 30 stands
    // apart with 121.
    const int32_t number = code == 30 ? 121 : 102 + (code - 31);
    const char* text = gHost->fText ? gHost->fText(gHost->fUser, number) : nullptr;
    const char* location = Ops()->fLocation ? Ops()->fLocation(viewer) : nullptr;
    std::string message;
    if (location && *location) {
        // Only the part after the last slash is shown: a location ending in "/docs/a.pdf" is
        // logged as "PDF Error [a.pdf] : " and the text.
        const char* slash = std::strrchr(location, '/');
        message = std::string("PDF Error [") + (slash ? slash + 1 : location) + "] : " + (text ? text : "");
    } else {
        message = std::string("PDF Error : ") + (text ? text : "");
    }
    if (gHost->fAddLog)
        gHost->fAddLog(gHost->fUser, "", message.c_str());
    // When the list is full the code is not remembered, so a repeat of it is logged again.
    if (core->fReportedCount < kPDF_ReportedCapacity)
        core->fReported[core->fReportedCount++] = code;
}

// Goes along with each posted block as its release function, and matches the tova_std_memory_alloc
// in PDFHost_OnNotice.
void ReleaseQueued(void* block) { tova_std_memory_free(block); }

}  // namespace

const TPDFHostSide* PDFHost_Side() { return gHost; }

namespace {
TPDFFilesViewer* gTable = nullptr;
TPDFTableFiller gFillTable = nullptr;
}  // namespace

void PDFHost_SetViewerTable(TPDFFilesViewer* table, TPDFTableFiller fill)
{
    gTable = table;
    gFillTable = fill;
}

void PDFHost_SetHost(const TPDFHostSide* host, TPDFHostCore* core)
{
    gHost = host;
    gCore = core;
}

int32_t PDFHost_OnNotice(void* viewer, const TPDFNotice* notice)
{
    if (!notice || !gHost)
        return TOVA_E_OK;
    // Not queued: PDFUI_HandleCommand does nothing until the viewer is stored in the core, and a
    // deleted viewer must leave the core before queued notices are handled.
    if (notice->fCode == TOVA_PDFMES_NOTIFY_CREATED)
        return PDFHost_OnViewerCreated(viewer);
    if (notice->fCode == TOVA_PDFMES_NOTIFY_DESTROYED)
        return PDFHost_OnViewerDeleted(viewer);
    // The host is told at once, and the notice still goes on into the queue like the others.
    if (notice->fCode == TOVA_PDFMES_NOTIFY_DRAW_RESET && gHost->fDispStateChanged)
        gHost->fDispStateChanged(gHost->fUser);
    // The notice is copied because it is handled after this call has returned, when the caller's
    // record may be gone.
    auto* block = static_cast<TPDFQueuedNotice*>(tova_std_memory_alloc(sizeof(TPDFQueuedNotice)));
    if (!block)
        return TOVA_E_NOMEM;
    *block = TPDFQueuedNotice{viewer, *notice};
    // Once posted, the block belongs to the queue and is not touched here again. If posting fails
    // or is not available, it is freed here.
    if (!gHost->fPostUserCommand || !gHost->fPostUserCommand(gHost->fUser, kPDF_UserCommand, block, ReleaseQueued)) {
        tova_std_memory_free(block);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

void PDFHost_HandleQueued(const TPDFQueuedNotice* queued)
{
    // The block is not freed here, since its release function does that. The core is the one set
    // now, not the one at the time of posting.
    if (queued)
        (void)PDFUI_HandleCommand(gCore, queued->fViewer, &queued->fNotice);
}

int32_t PDFUI_HandleCommand(TPDFHostCore* core, void* viewer, const TPDFNotice* notice)
{
    // The notice may name a viewer that went while it waited in the queue:
    // the host acts on the viewer it holds.
    (void)viewer;
    if (!core || !core->fViewer || !notice || !gHost || !Ops())
        return TOVA_E_OK;
    void* v = core->fViewer;
    const TPDFViewerHost* ops = Ops();
    const int32_t word1 = notice->fWord1;
    switch (notice->fCode) {
    case TOVA_PDFMES_REQUEST_PASSWORD:
    case TOVA_PDFMES_REQUEST_PASSWORD_AGAIN: {
        char password[kPDFFile_PathBytes] = {};
        // One byte less than the buffer is offered, so the zeroed last byte keeps strlen within
        // it. An answer of 0 means a password was entered; anything else, or no password callback,
        // cancels the opening.
        if (gHost->fPassword && gHost->fPassword(gHost->fUser, password, sizeof password - 1) == 0) {
            const size_t length = std::strlen(password);
            if (ops->fSetPassword)
                ops->fSetPassword(v, password, int32_t(length < kPasswordBytes ? length : kPasswordBytes));
        } else if (ops->fCancelOpen) {
            ops->fCancelOpen(v);
        }
        break;
    }
    case TOVA_PDFMES_CONFIRM_NO_LENGTH:
        if (Box(93, kBoxQuestion) == kAnswerYes)
            (void)PDFHost_SaveToTempPDF(v);
        break;
    case TOVA_PDFMES_CONFIRM_LARGE: {
        const bool yes = Box(95, kBoxQuestion) == kAnswerYes;
        // Unlike the neighbouring questions, a No is passed on as well, because the viewer is told
        // the answer either way.
        if (ops->fContentLengthAnswer)
            ops->fContentLengthAnswer(v, yes);
        break;
    }
    case TOVA_PDFMES_CONFIRM_NOT_VIEWABLE:
    case TOVA_PDFMES_CONFIRM_OUT_OF_RANGE:
        if (Box(94, kBoxQuestion) == kAnswerYes)
            (void)PDFHost_SaveToTempPDF(v);
        break;
    case TOVA_PDFMES_ERROR_NO_RANGE:
        (void)Box(101, kBoxNotice);
        StepBack(core);
        break;
    case TOVA_PDFMES_ERROR_TOO_LARGE:
    case TOVA_PDFMES_ERROR_FULL_DATA: (void)Box(96, kBoxWarning); break;
    case TOVA_PDFMES_NOTIFY_FIRSTPAGE_ONLY: (void)Box(97, kBoxWarning); break;
    case TOVA_PDFMES_ERROR_PASSWORD: (void)Box(98, kBoxWarning); break;
    case TOVA_PDFMES_ERROR_DOCUMENT:
    case TOVA_PDFMES_ERROR_DDF:
        (void)Box(98, kBoxWarning);
        StepBack(core);
        break;
    case TOVA_PDFMES_ERROR_RESPONSE:
        if (ops->fContinueDrawing)
            ops->fContinueDrawing(v);
        break;
    case TOVA_PDFMES_CONFIRM_FIRSTPAGE_PURGE:
    case TOVA_PDFMES_CONFIRM_PURGE:
        if (ops->fRestartProgress)
            ops->fRestartProgress(v);
        core->fSearchPending = true;
        break;
    case TOVA_PDFMES_DOWNLOAD_PROGRESS:
        if (word1 == 0 && ops->fStoreState) {
            // Works on a copy, so the core's own path keeps its forward slashes.
            std::string path(core->fExtensionPath);
            for (char& c : path)
                if (c == '/')
                    c = '\\';
            ops->fStoreState(v, path.c_str());
        }
        break;
    case TOVA_PDFMES_LOAD_PROGRESS:
        if (word1 == 0 && gHost->fWakeUp)
            gHost->fWakeUp(gHost->fUser);
        break;
    case TOVA_PDFMES_NOTIFY_SEARCH_RESULT: {
        // Translates the viewer's result for the host: 0 stays 0, -5 becomes 1 and -9 becomes 2.
        // Any other word becomes -1 and is not reported.
        const int32_t result = word1 == 0 ? 0 : word1 == -5 ? 1 : word1 == -9 ? 2 : -1;
        if (result >= 0 && gHost->fSearchResult)
            gHost->fSearchResult(gHost->fUser, result);
        break;
    }
    case TOVA_PDFMES_NOTIFY_READY_FOR_SEARCH:
        // A viewer that becomes ready without a search text in the core starts no search.
        if (word1 == 0 && core->fSearchLength > 0 && gHost->fStartSearch)
            gHost->fStartSearch(gHost->fUser, core->fSearchText, core->fSearchLength);
        break;
    case TOVA_PDFMES_NOTIFY_READY_FOR_NAVIGATION:
        if (word1 == 0 && ops->fFinishPageChange)
            ops->fFinishPageChange(v);
        break;
    case TOVA_PDFMES_NOTIFY_DDF_LOADED: DocumentReady(core, v); break;
    default:
        // Codes in this range that have a case above never get here; the rest are only logged,
        // without a box.
        if (notice->fCode >= TOVA_PDFMES_LINK_FAILED && notice->fCode <= TOVA_PDFMES_GLUE_LAST)
            ErrorNotice(core, v, notice->fCode);
        break;
    }
    return TOVA_E_OK;
}

int32_t PDFHost_OnViewerCreated(void* viewer)
{
    // Comes before the check for a core and viewer operations, so the table serves the new viewer
    // even when the rest of the set-up is left out.
    if (gTable && gFillTable)
        gFillTable(gTable, viewer);
    TPDFHostCore* core = gCore;
    const TPDFViewerHost* ops = Ops();
    if (!core || !ops)
        return TOVA_E_OK;
    if (ops->fSetLimits)
        ops->fSetLimits(viewer, kLimits, int32_t(sizeof kLimits / sizeof kLimits[0]));
    if (ops->fSetOptions)
        ops->fSetOptions(viewer, 300, 300, 3, 10, kOptionTable, kOptionTableBytes);
    // From here on queued commands act on this viewer, even those an earlier viewer sent.
    core->fViewer = viewer;
    core->fSearchPending = false;
    core->fHistoryBack = false;
    // A request without a path is left standing, since the flag is cleared only when there was a
    // path to open.
    if (core->fOpenRequested && core->fPendingPath[0]) {
        if (ops->fOpenPath)
            ops->fOpenPath(viewer, core->fPendingPath);
        core->fOpenRequested = false;
    }
    if (core->fSplashRequested) {
        // The result may be nil when the picture cannot be decoded. The timer is still set,
        // because PDFHost_SplashTimer is also what lets the viewer resume.
        core->fSplash = PDFUtil_BREK2_SplashStartSK3Viewer(kPDFSplashJPEG, int32_t(sizeof kPDFSplashJPEG),
                                                           kSplashWidth, kSplashHeight);
        if (gHost->fSetTimer)
            gHost->fSetTimer(gHost->fUser, kPDF_SplashTimer, kPDF_SplashMilliseconds, PDFHost_SplashTimer);
        core->fSplashRequested = false;
    }
    if (ops->fSetHostWord)
        ops->fSetHostWord(viewer, &core->fViewer, 12);
    if (core->fPDFMode) {
        if (ops->fStart)
            ops->fStart(viewer);
    } else {
        std::string path(core->fPendingPath);
        // Looks for the extension file beside the document by swapping the last four characters:
        // "C:/a.pdf" becomes "C:/a.ddf". The old ending is not checked, and a shorter path is left
        // as it is.
        if (path.size() >= 4)
            path.replace(path.size() - 4, 4, ".ddf");
        char unescaped[kPDFFile_PathBytes];
        // Unescaping never lengthens the text.
        const int32_t n = path.size() < sizeof unescaped
                              ? tova_url_format_unescape_ss(unescaped, path.c_str(), int32_t(path.size()))
                              : 0;
        // A failed or empty conversion gives an empty name. The terminator fits because only paths
        // shorter than the buffer are converted.
        unescaped[n > 0 ? n : 0] = '\0';
        // An answer of 0 means the extension file was loaded and the viewer can start; otherwise
        // just the saved or default view is set.
        if (ops->fLoadExtensionFile && ops->fLoadExtensionFile(viewer, unescaped) == 0) {
            if (ops->fStart)
                ops->fStart(viewer);
        } else {
            RestoreOrDefault(viewer);
        }
    }
    // Cleared only now because the extension file's name is derived from it above.
    core->fPendingPath[0] = '\0';
    if (gHost->fRefreshPDFState)
        gHost->fRefreshPDFState(gHost->fUser);
    core->fReportedCount = 0;
    core->fReady = true;
    return TOVA_E_OK;
}

int32_t PDFHost_OnViewerDeleted(void* viewer)
{
    // A viewer that ends after a newer one took its place must not clear the newer one from the
    // core.
    if (gCore && gCore->fViewer == viewer)
        gCore->fViewer = nullptr;
    // Only the viewer the table serves empties it: an older one ending
    // after a newer one was created leaves the newer in place.
    if (gTable && gFillTable && gTable->fViewer == viewer)
        gFillTable(gTable, nullptr);
    return TOVA_E_OK;
}

// Ends the splash: frees the picture, stops its own timer so that it runs once, and lets the
// viewer go on. The viewer may have gone in the meantime, so it is checked again.
void PDFHost_SplashTimer()
{
    if (!gCore || !gHost)
        return;
    if (gCore->fSplash)
        TWWWImage_Delete(gCore->fSplash);
    gCore->fSplash = tova_handle_nil;
    if (gHost->fKillTimer)
        gHost->fKillTimer(gHost->fUser, kPDF_SplashTimer);
    if (gCore->fViewer && Ops() && Ops()->fResumeAfterSplash)
        Ops()->fResumeAfterSplash(gCore->fViewer);
    if (gHost->fWakeUp)
        gHost->fWakeUp(gHost->fUser);
}

// Decodes a complete JPEG held in memory and returns the image, which the caller must delete, or
// nil. Failure at any stage frees what was made so far.
tova_handle PDFUtil_BREK2_SplashStartSK3Viewer(const uint8_t* data, int32_t length, int32_t width, int32_t height)
{
    if (!data || length <= 0)
        return tova_handle_nil;
    if (!gSplash.fReady) {
        WWWPixelMap_Initialize(&gSplash.fOptions);
        WWWImage_Initialize(&gSplash.fSettings, &gSplash.fOptions);
        IJGJPEGDecoder_Initialize(&gSplash.fJPEG);
        gSplash.fReady = true;
    }
    tova_handle image = WWWImage_New(&gSplash.fSettings);
    if (!image)
        return tova_handle_nil;
    tova_handle decoder = ImageDecoder_New(&gSplash.fJPEG);
    if (!decoder) {
        TWWWImage_Delete(image);
        return tova_handle_nil;
    }
    // The whole picture is there: each call decodes on until the end, and a
    // call that still asks for data means the picture is broken.
    int32_t answer = 0;
    do
        answer = TImageDecoder_Progress(decoder, image, data, length, length, width, height);
    while (!(answer & TOVA_DECODER_ENDED) && (answer & TOVA_DECODER_NEEDDATA) == 0);
    // The decoder is no longer needed whatever the outcome; only the image outlives this function.
    TImageDecoder_Delete(decoder);
    // The failure mask includes the ended bit, so equality with that bit alone means the decoder
    // ended with no failure bit set. Stopping for more data leaves the ended bit clear and counts
    // as failure too.
    if ((answer & TOVA_DECODER_FAILED) != TOVA_DECODER_ENDED) {
        TWWWImage_Delete(image);
        return tova_handle_nil;
    }
    return image;
}

tova_bool PDFHost_TempFileName(const char* location, const char* serverName, char* out, int32_t size)
{
    std::string name;
    // The server's name takes precedence; the last part of the location is used only when that
    // name is nil or empty.
    if (serverName && *serverName) {
        name = serverName;
    } else if (location) {
        const char* slash = std::strrchr(location, '/');
        name = slash ? slash + 1 : location;
    }
    // The server's name may carry folders ("..\..\x"): only its last part is a file name here.
    name.erase(0, plat::AnsiNameStart(name, true));
    // Only the last ending is replaced: "form.cgi" becomes "form.pdf" and "report.v2.doc" becomes
    // "report.v2.pdf". A name without a dot just gains the ending.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    name += ".pdf";
    // Equal length is refused as well, because the terminator needs a byte. The name is refused
    // rather than cut, and out stays untouched.
    if (!out || size <= 0 || name.size() >= size_t(size))
        return false;
    Copy(out, size_t(size), name);
    return true;
}

int32_t PDFHost_SaveToTempPDF(void* viewer)
{
    TPDFHostCore* core = gCore;
    const TPDFViewerHost* ops = Ops();
    if (!core || !ops)
        return TOVA_E_GENERIC;
    // Set before the checks, so it holds even when the save is refused or fails.
    core->fHistoryBack = true;
    if (ops->fMaySave && !ops->fMaySave(viewer)) {
        (void)Box(98, kBoxWarning);
        return TOVA_E_GENERIC;
    }
    char name[kPDFFile_PathBytes], folder[kPDFFile_PathBytes] = {};
    const char* location = ops->fLocation ? ops->fLocation(viewer) : nullptr;
    const char* server = ops->fServerName ? ops->fServerName(viewer) : nullptr;
    if (!PDFHost_TempFileName(location, server, name, sizeof name) || !gHost->fTemporaryPath ||
        !gHost->fTemporaryPath(gHost->fUser, folder, sizeof folder))
        return TOVA_E_GENERIC;
    const std::string path = std::string(folder) + "\\" + name;
    const int32_t result = ops->fSave ? ops->fSave(viewer, path.c_str()) : TOVA_E_GENERIC;
    // The core's path changes only after a successful save, so it does not name a file that was
    // not written.
    if (result == TOVA_E_OK)
        Copy(core->fPDFPath, sizeof core->fPDFPath, path);
    return result;
}

int32_t PDFHost_ZoomTypeFromDDF(int32_t zoomType)
{
    // Types 1 to 4 become 3 to 6; anything else, such as 0 or 5, becomes 2.
    return zoomType >= 1 && zoomType <= 4 ? zoomType + 2 : 2;
}

int32_t PDFHost_ErrorReported(const TPDFHostCore* core, int32_t code)
{
    // Without a core nothing counts as reported.
    if (!core)
        return 0;
    for (int32_t i = 0; i < core->fReportedCount; ++i)
        if (core->fReported[i] == code)
            return 1;
    return 0;
}

TPDFHostCore* PDFHost_Core() { return gCore; }

}  // namespace tova2
