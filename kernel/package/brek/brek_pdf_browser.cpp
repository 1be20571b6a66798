// Operator glue: the browser's PDF viewer plug-in, as the host layer's PDF
// commands reach it.
#include <strings.h>

#include <cstring>
#include <memory>
#include <string>

#include "application/win32/sk3atx/display/sk3atx_EmbedWindowWnd.h"
#include "application/win32/sk3atx/services/sk3atx_PDF.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/brek_pdf.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"
#include "platform/gfx/gfx.h"

namespace {

constexpr int32_t kGlueText_FileOpenError = 100;  // "file open error."
constexpr int32_t kGlueText_NotSupported = 103;   // "The data is not supported.\nUnable to display."
constexpr int32_t kGlueText_LargeContent = 105;   // "Content length exceeds 500KB.\nDownload?"
constexpr int32_t kGlueText_TooLarge = 106;       // "Unable to download.\nData exceeds maximun size."
constexpr int32_t kGlueText_NoRangeServer = 111;  // "Server does not support PDF file."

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
    TPDFUtil_SetDebugBar(viewer, config.fDebugBarWidth);
    TPDFUtil_SetScrollBarWidth(viewer, config.fScrollBarWidth);
    TPDFUtil_SetDisplayFlags(viewer, config.fDisplayFlags);
}

// The viewer stopped on a document: the user is told why.
void Tell(int32_t text_number, uint32_t box_flags)
{
    TKernelText text{};
    GetGlueText(text_number, &text);
    (void)CBrowserWnd_ShowMessage(KernelText_Get(&text), box_flags);
    KernelText_Free(&text);
}

// The viewer gave up on a document: the user is told why, and the page that
// led there comes back.
void GiveUp(TPDFUtil* viewer, int32_t text_number, uint32_t box_flags)
{
    Tell(text_number, box_flags);
    const auto* instance = viewer->fNPP ? static_cast<const TNSPlugin_Instance*>(viewer->fNPP->ndata) : nullptr;
    if (instance && instance->fPane && instance->fPane->fWindow)
        TBrowser_WindowHistoryBackForw(TBrowserWindow_Browser(instance->fPane->fWindow), instance->fPane->fWindow, -1);
}

// The viewer waits for the user's answer: a password goes on with the
// opening (the viewer keeps at most 32 bytes of it), a refusal ends it.
void AskPassword(TPDFUtil* viewer)
{
    TKernelText password{};
    if (CBrowserWnd_NotifyPDFPassword(&password) == 0)
        (void)TPDFUtil_SetPassword(viewer, KernelText_Get(&password), password.fLength);
    else
        TPDFUtil_GiveUpPassword(viewer);
    KernelText_Free(&password);
}

// A document longer than the soft limit waits for the user's word before
// any more of it is fetched. A host that only acknowledges the box agrees.
// The question may have outlived its opening: only a viewer still waiting
// is asked.
void AskLargeContent(TPDFUtil* viewer)
{
    if (viewer->fState != TOVA_PDFSTATE_CHECK_CONTENT_LENGTH)
        return;
    TKernelText text{};
    GetGlueText(kGlueText_LargeContent, &text);
    const int32_t result = CBrowserWnd_ShowMessage(KernelText_Get(&text), 0x804);
    KernelText_Free(&text);
    TPDFUtil_AnswerContentLength(viewer, result == kIDYES || result == kIDOK ? tova_true : tova_false);
}

constexpr int32_t kDDFileRead = 51;  // an extension file was read: the host checks it

// The viewer stopped on a failed load of its document: a network error, an
// answer it could not read (error -1), or only an HTTP status it cannot use
// (error 0: the server sent no content of the document). The host hears of
// it as of any failed load, naming the document, unless the window keeps
// its errors to itself.
void TellLoadFailed(TPDFUtil* viewer, int32_t error)
{
    const auto* instance = viewer->fNPP ? static_cast<const TNSPlugin_Instance*>(viewer->fNPP->ndata) : nullptr;
    if (instance && instance->fPane && instance->fPane->fWindow && (instance->fPane->fWindow->fState & 1u))
        return;
    const TURLString url = TPDFUtil_ContentURL(viewer);
    const std::string address = url ? std::string(TURLStringText(url).Text(), size_t(TURLStringText(url).Length()))
                                     : std::string();
    CBrowserWnd_NotifyBrowserError(0, BrekOperator_HostErrorId(error != 0 ? error : TOVA_CONTENT_E_EMPTYSTATUS),
                                   address.c_str());
}

// A URL's text; the reference is let go.
std::string TakeURLText(TURLString url)
{
    if (!url)
        return std::string();
    std::string text;
    {
        TovaLocked<const char, TFixedString> locked(url);
        text.assign(locked.get() + TOVA_FIXEDSTRING_TEXT, size_t(TFixedString_Length(url)));
    }
    TFixedString_AddRefCount(url, -1);
    return text;
}

// An extension file the viewer read names a document: the host is asked
// where it is. Left to the viewer, it is fetched from the address the file
// gives; a local file the user chose opens in its place.
void AskWhereTheDocumentIs(TPDFUtil* viewer)
{
    TURLString file_url{}, document_url{};
    if (TPDFUtil_BREK_CheckedDDFile(viewer, &file_url, &document_url) != 0) {
        (void)TPDFUtil_BREK_ReplyCheckDDFile(viewer, tova_false);
        return;
    }
    const std::string file = TakeURLText(file_url), document = TakeURLText(document_url);
    // A local extension file is named to the host by its path.
    const bool local = file.size() >= 5 && strncasecmp(file.c_str(), "file:", 5) == 0;
    TKernelText path{};
    if (!KernelText_Set(&path, document.c_str(), static_cast<int32_t>(document.size()))) {
        (void)TPDFUtil_BREK_ReplyCheckDDFile(viewer, tova_false);
        return;
    }
    const bool chosen = CBrowserWnd_NotifyPDFLoadLocalDDF(local ? PDF_LocalPath(file.c_str()) : file.c_str(), &path) != 0;
    const std::string location = std::string("file://") + KernelText_Get(&path);
    KernelText_Free(&path);
    (void)TPDFUtil_BREK_ReplyCheckDDFile(viewer, chosen ? tova_false : tova_true);
    COperatorGlue* glue = OperatorGlue_Get();
    if (chosen && glue)
        PDFService_LoadLocal(&glue->fBase, location.c_str());
}

// The splash shows over the first viewer made after the host asked for it,
// for a moment; meanwhile the viewer answers no PDF to the host.
constexpr uint32_t kSplashMilliseconds = 1500;
constexpr int32_t kSplashWidth = 168;
constexpr int32_t kSplashHeight = 224;

std::unique_ptr<plat::gfx::Surface>& SplashPicture()
{
    static std::unique_ptr<plat::gfx::Surface> picture;
    return picture;
}

// A sheet with a turned corner and a red band, on the handset's grey.
std::unique_ptr<plat::gfx::Surface> MakeSplashPicture()
{
    auto picture = plat::gfx::Surface::Create(kSplashWidth, kSplashHeight, 32);
    if (!picture)
        return nullptr;
    plat::gfx::DrawContext dc(picture.get(), {0, 0}, picture->bounds());
    plat::gfx::FillRect(dc, {0, 0, kSplashWidth, kSplashHeight}, 0x606060);
    plat::gfx::FillRect(dc, {24, 24, kSplashWidth - 24, kSplashHeight - 24}, 0xFFFFFF);
    plat::gfx::FillRect(dc, {kSplashWidth - 56, 24, kSplashWidth - 24, 56}, 0xC0C0C0);
    plat::gfx::FillRect(dc, {24, 96, kSplashWidth - 24, 128}, 0x0000D0);  // a COLORREF: red
    for (int32_t line = 0; line < 4; ++line)
        plat::gfx::FillRect(dc, {40, 144 + line * 12, kSplashWidth - 40, 148 + line * 12}, 0xA0A0A0);
    return picture;
}

void StartSplash()
{
    TOperatorPDFState* op = OperatorGlue_PDFState();
    if (!op->fShowSplash || op->fSplashShowing)
        return;
    SplashPicture() = MakeSplashPicture();
    if (!SplashPicture()) {
        // Without a picture there is nothing to wait for.
        op->fShowSplash = 0;
        return;
    }
    op->fSplashShowing = 1;
    // A splash that could never end would keep the document from the host.
    if (!CBrowserWnd_StartSplashTimer(kSplashMilliseconds, OperatorGlue_EndPDFSplash)) {
        OperatorGlue_EndPDFSplash();
        return;
    }
    EmbedWnd_SetSplashImage(SplashPicture().get());
}

}  // namespace

void OperatorGlue_EndPDFSplash()
{
    TOperatorPDFState* op = OperatorGlue_PDFState();
    if (!op->fSplashShowing)
        return;
    EmbedWnd_SetSplashImage(nullptr);
    SplashPicture().reset();
    op->fSplashShowing = 0;
    op->fShowSplash = 0;
    COperatorGlue* glue = OperatorGlue_Get();
    if (TPDFUtil* viewer = glue ? LiveViewer(glue->fBase.fBrowser) : nullptr)
        TPDFUtil_InvalidateWindow(viewer);
}

int32_t OperatorGlue_PDFMessage(void* host, TPDFUtil* viewer, const TPDFUtilMessage* message)
{
    if (!message)
        return 0;
    if (message->fCode == TOVA_PDFMES_CREATED) {
        TBrekPDFConfig config{};
        const int32_t answer = TBrowser_BREK_PDFMessageProc(static_cast<TBrowser*>(host), viewer,
                                                            kBrekPDFMessage_Configure, &config, sizeof config);
        if (viewer && answer == 0) {
            Configure(viewer, config);
            StartSplash();
            OperatorGlue_PDFState()->fMemoryFullTold = nullptr;
        }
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
    case TOVA_PDFMES_REQUEST_PASSWORD:
    case TOVA_PDFMES_REQUEST_PASSWORD_AGAIN:
        AskPassword(static_cast<TPDFUtil*>(viewer));
        break;
    case TOVA_PDFMES_CONFIRM_LARGE_CONTENT:
        AskLargeContent(static_cast<TPDFUtil*>(viewer));
        break;
    case kDDFileRead:
        AskWhereTheDocumentIs(static_cast<TPDFUtil*>(viewer));
        break;
    case TOVA_PDFMES_ERROR_NO_RANGE:
        GiveUp(static_cast<TPDFUtil*>(viewer), kGlueText_NoRangeServer, 0x1);
        break;
    case TOVA_PDFMES_ERROR_HTTP:
        TellLoadFailed(static_cast<TPDFUtil*>(viewer), message.fValue);
        break;
    case TOVA_PDFMES_ERROR_NO_LENGTH:
        // A body without a usable length (or one sent encoded) cannot be read
        // by parts, and the viewer has let its stream go: nothing will show.
        Tell(kGlueText_NotSupported, 0x201);
        break;
    case TOVA_PDFMES_CONFIRM_DOWNLOAD:
        // The glue cannot open this document from parts (it is not laid out
        // for reading by pages) and the viewer stopped: nothing will show.
        Tell(kGlueText_NotSupported, 0x201);
        break;
    case TOVA_PDFMES_ERROR_MEMORY_FULL:
        // What the view needs does not fit the memory limit even after the
        // viewer let go of what it could: that part stays unshown.
        if (OperatorGlue_PDFState()->fMemoryFullTold != viewer) {
            OperatorGlue_PDFState()->fMemoryFullTold = viewer;
            Tell(kGlueText_TooLarge, 0x201);
        }
        break;
    case TOVA_PDFMES_CONFIRM_PURGE:
        // What the viewer holds passed its memory limit: it may let go of
        // what it can fetch again and read on.
        TPDFUtil_AllowPurge(static_cast<TPDFUtil*>(viewer));
        break;
    case TOVA_PDFMES_ERROR_TOO_LARGE:
        // A document past the memory limit is never shown: the warning sign
        // (0x200) as for a failed open; the view stays where it is.
        Tell(kGlueText_TooLarge, 0x201);
        break;
    case TOVA_PDFMES_ERROR_NEWDOC:
        // Whole but unreadable: nothing more will come to show, so the box
        // carries the warning sign of a failure (0x200).
        GiveUp(static_cast<TPDFUtil*>(viewer), kGlueText_FileOpenError, 0x201);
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

int32_t OperatorGlue_PDFHeldMarking(TPDFUtil* viewer)
{
    TScatterContent* store = viewer ? viewer->fScatterContent : nullptr;
    if (!store)
        return -1;
    // The first 1024 bytes, or all of a shorter document, from the blocks
    // that hold them one after the other.
    const int32_t length = TScatterContent_ContentLength(store);
    const int32_t needed = length >= 0 && length < kPDFMarking_Window ? length : kPDFMarking_Window;
    char start[kPDFMarking_Window];
    int32_t held = 0;
    while (held < needed) {
        const tova_pix pix = TScatterContent_FindBlock(store, held);
        if (!pix)
            return -1;
        uint8_t* data = nullptr;
        const TScatterBlock* block = TScatterContent_LockBlock(store, pix, &data);
        const int32_t end = block ? block->fRange.off + block->fRange.len : held;
        const int32_t count = (end < needed ? end : needed) - held;
        if (data && count > 0)
            std::memcpy(start + held, data + (held - block->fRange.off), size_t(count));
        TScatterContent_UnlockBlock(store, pix);
        if (!data || count <= 0)
            return -1;
        held += count;
    }
    return PDFMarking_Find(start, size_t(held)) >= 0 ? 1 : 0;
}
