// Download windows: the invisible window's commands answered here, the
// inclusions it asks for kept and refused, its document's start and end
// told to the container's listeners.
#include "package/brek/tova_bk2dlwindow.h"

#include <climits>

#include "package/brek/tova_browser_brek.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_inclusion.h"
#include "tova/libwww/browser/tova_browser_null.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_winops.h"

namespace {

constexpr int32_t kNothingPending = INT_MAX;
constexpr int32_t kAllInclusions = 31;
constexpr uint32_t kStopAll = 0xE0000u;
// The error notice a page that could not be made whole gives.
constexpr int32_t kNoticeMode_Pane = 2;
constexpr int32_t kNoticeKind_Incomplete = 3;
constexpr int32_t kStage_Start = 0;
constexpr int32_t kStage_Done = 2;

TBrowser* BrowserOf(const TBK2DLWindow* w) { return w->fDownloader->fBrowser; }

void Listen(void* user, TBK2DLCont*, int32_t event, void*)
{
    auto* w = static_cast<TBK2DLWindow*>(user);
    if (event != TOVA_BK2DL_EVENT_CLOSED)
        return;
    // Forgotten first: the stop's step may end the document, and a container
    // that closes hears of no document any more.
    w->fContainer = nullptr;
    TBK2DLWindow_Stop(w);
}

TBK2DLListener ListenerOf(TBK2DLWindow* w) { return {w, Listen}; }

void DeleteBrowserWindow(TBK2DLWindow* w)
{
    if (!w->fWindow)
        return;
    TBrowserWindow* window = w->fWindow;
    w->fWindow = nullptr;
    w->fClosePending = false;
    TBrowser_CancelWindowCommands(BrowserOf(w), window);
    TBrowser_DeleteNullWindow(BrowserOf(w), window);
}

// A copy of the request the page asked with; false without memory.
bool Collect(TBK2DLWindow* w, const TContentRequest* request)
{
    if (w->fInclusionCount == w->fInclusionCapacity) {
        const int32_t capacity = w->fInclusionCapacity ? w->fInclusionCapacity * 2 : 4;
        auto* grown = static_cast<TContentRequest*>(
            tova_std_memory_alloc(int32_t(sizeof(TContentRequest)) * capacity));
        if (!grown)
            return false;
        for (int32_t i = 0; i < w->fInclusionCount; ++i)
            grown[i] = w->fInclusions[i];
        if (w->fInclusions)
            tova_std_memory_free(w->fInclusions);
        w->fInclusions = grown;
        w->fInclusionCapacity = capacity;
    }
    TContentRequest* copy = &w->fInclusions[w->fInclusionCount];
    if (TContentRequest_InitWithURL(copy, request->fClass, request->fFlag, request->fMethod, request->fReferer,
                                    request->fURL, request->fURLCharSet, nullptr) != TOVA_E_OK)
        return false;
    ++w->fInclusionCount;
    return true;
}

// The page came whole: its document made and its content complete.
bool PageFinished(TBrowserPane* pane)
{
    const TContentSpec* spec = pane->fPageContent ? pane->fPageContent->fContentSpec : nullptr;
    return spec && (spec->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE) &&
           !(spec->fFlag & (TOVA_CONTENTSPEC_FLAG_ERROR | TOVA_CONTENTSPEC_FLAG_ABORT)) &&
           (pane->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE);
}

void Report(TBK2DLWindow* w, int32_t event)
{
    if (w->fContainer)
        TBK2DLCont_Report(w->fContainer, event, w);
}

int32_t HandleCommand(TBrowserCommandHandler* handler, TBrowserCommand* command, TBrowserAnswer* answer)
{
    auto* w = static_cast<TBK2DLWindow*>(handler->fParam);
    int32_t result = TOVA_E_OK;
    int32_t event = 0;
    switch (command->fType) {
    case TOVA_BROWSER_CMD_LOAD: answer->fAnswer = 0; break;
    case TOVA_BROWSER_CMD_INCLUSION:
        answer->fAnswer = 0;
        if (w->fCharset == -1)
            w->fCharset = TBrowser_PaneOriginalCharset(BrowserOf(w), &w->fWindow->fRootPane);
        if (command->u.fInclusion.fCarried && !Collect(w, &command->u.fInclusion.fRequest))
            result = TOVA_E_NOMEM;
        break;
    case TOVA_BROWSER_CMD_DOCPROGRESS:
        if (command->fState == kStage_Start) {
            w->fState = TOVA_BK2DLWINDOW_ST_STARTED;
            event = TOVA_BK2DL_EVENT_WINDOW_STARTED;
        } else if (command->fState == kStage_Done) {
            w->fResult = w->fError != 0                         ? w->fError
                         : !PageFinished(&w->fWindow->fRootPane) ? int32_t(TOVA_E_GENERIC)
                                                                 : int32_t(TOVA_E_OK);
            w->fState = TOVA_BK2DLWINDOW_ST_DONE;
            event = TOVA_BK2DL_EVENT_WINDOW_DONE;
        }
        break;
    case TOVA_BROWSER_CMD_ERRORNOTICE:
        if (command->fNoticeMode == kNoticeMode_Pane && command->fNoticeKind == kNoticeKind_Incomplete)
            w->fError = TOVA_E_GENERIC;
        break;
    default: break;
    }
    (void)TBrowser_ReplyToCommand(handler->fBrowser, command, answer);
    // Listeners hear of the document once the command is answered: they may
    // let the window go.
    if (event)
        Report(w, event);
    return result;
}

// The window's queued commands one by one, until one says stop.
int32_t Dispatch(TBK2DLWindow* w, TBrowserCommandHandler* handler)
{
    int32_t result = TOVA_E_OK;
    while (w->fWindow && !w->fClosePending) {
        const TBrowserCommandMatcher matcher{2, uintptr_t(w->fWindow), 0, 0};
        TBrowserCommand* command = TBrowser_CommandFetchMatched(BrowserOf(w), &matcher);
        if (!command)
            break;
        result = TBrowserCommandHandler_HandleCommand(handler, command);
        TBrowser_CommandDrop(BrowserOf(w), command);
        if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP)
            break;
    }
    return result;
}

bool HasCommands(TBK2DLWindow* w)
{
    const TBrowserCommandMatcher matcher{2, uintptr_t(w->fWindow), 0, 0};
    return TBrowserCommandQueue_Find(&BrowserOf(w)->fCommandQueue, &matcher) != nullptr;
}

}  // namespace

int32_t TBK2Downloader_NewWindow(TBK2Downloader* downloader, TBK2DLCont* container, TBK2DLWindow** out_window)
{
    *out_window = nullptr;
    auto* w = static_cast<TBK2DLWindow*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBK2DLWindow))));
    if (!w)
        return TOVA_E_NOMEM;
    w->fDownloader = downloader;
    w->fContainer = container;
    w->fCharset = -1;
    w->fSerial = ++downloader->fSerial;
    const TBK2DLListener listener = ListenerOf(w);
    if (!container || TBK2DLCont_AddListener(container, &listener) != TOVA_E_OK) {
        tova_std_memory_free(w);
        return TOVA_E_NOMEM;
    }
    w->fNode = TTree_NewZeroItem(&downloader->fTree, int32_t(sizeof(TBK2DLWindow*)));
    if (!w->fNode) {
        TBK2DLCont_RemoveListener(container, &listener);
        tova_std_memory_free(w);
        return TOVA_E_NOMEM;
    }
    TTree_WriteItem(&downloader->fTree, w->fNode, w);
    TTree_ChainChildAfter(&downloader->fTree, downloader->fWindowRoot,
                          TTree_LastChild(&downloader->fTree, downloader->fWindowRoot), w->fNode);
    *out_window = w;
    return TOVA_E_OK;
}

int32_t TBK2DLWindow_Start(TBK2DLWindow* self)
{
    if (!self->fContainer || !TBK2DLCont_Content(self->fContainer))
        return TOVA_E_INVAL;
    TContent* clone = TContent_Clone(TBK2DLCont_Content(self->fContainer));
    if (!clone)
        return TOVA_E_NOMEM;
    TBrowser* browser = BrowserOf(self);
    TBrowserWindow* window = TBrowser_NewNullWindow(browser);
    if (!window) {
        TContent_Delete(clone);
        return TOVA_E_NOMEM;
    }
    // The queries are asked before the page starts, so that no inclusion loads.
    TBrowser_WindowSetQueryRequestInclMask(browser, window, kAllInclusions);
    TBrowserPane_SetContent(&window->fRootPane, clone);
    TBrowser_WindowSetModeBits(browser, window, 0);
    TBrowser_BREK_SetPaneOption(browser, &window->fRootPane, tova_true);
    self->fWindow = window;
    (void)TBK2DLWindow_Progress(self);
    return TOVA_E_OK;
}

int32_t TBK2DLWindow_Progress(TBK2DLWindow* self)
{
    if (!self->fWindow)
        return kNothingPending;
    TBrowserCommandHandler handler;
    if (!TBrowserCommandHandler_Initialize(&handler, BrowserOf(self), HandleCommand, self))
        return kNothingPending;
    ++self->fBusy;
    int32_t wait = kNothingPending;
    int32_t result = HasCommands(self) ? Dispatch(self, &handler) : int32_t(TOVA_E_OK);
    if (result == TOVA_E_OK || result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP) {
        if (self->fWindow && !self->fClosePending)
            wait = TBrowser_WindowProgress(BrowserOf(self), self->fWindow);
        if (self->fWindow && !self->fClosePending && HasCommands(self))
            result = Dispatch(self, &handler);
    }
    TBrowserCommandHandler_Finalize(&handler);
    --self->fBusy;
    if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK && result != TOVA_E_IOSLEEP) {
        TBK2DLWindow_Stop(self);
        wait = kNothingPending;
    } else if (result == TOVA_E_WOULDBLOCK) {
        wait = 0;
    }
    if (self->fClosePending && self->fBusy == 0)
        DeleteBrowserWindow(self);
    return wait;
}

void TBK2DLWindow_Stop(TBK2DLWindow* self)
{
    if (!self->fWindow)
        return;
    TBrowserPane_StopTree(&self->fWindow->fRootPane, kStopAll);
    // Inside a step the step itself goes on with what the stop queued.
    if (self->fBusy == 0)
        (void)TBK2DLWindow_Progress(self);
}

void TBK2DLWindow_CloseWindow(TBK2DLWindow* self)
{
    if (self->fBusy > 0)
        self->fClosePending = true;
    else
        DeleteBrowserWindow(self);
}

void TBK2DLWindow_Delete(TBK2DLWindow* self)
{
    TBK2DLWindow_Stop(self);
    for (int32_t i = 0; i < self->fInclusionCount; ++i)
        TContentRequest_Tidy(&self->fInclusions[i]);
    if (self->fInclusions)
        tova_std_memory_free(self->fInclusions);
    if (self->fContainer) {
        const TBK2DLListener listener = ListenerOf(self);
        TBK2DLCont_RemoveListener(self->fContainer, &listener);
    }
    TTree_Remove(&self->fDownloader->fTree, self->fNode);
    DeleteBrowserWindow(self);
    tova_std_memory_free(self);
}

int32_t TBK2DLWindow_Result(const TBK2DLWindow* self)
{
    if (self->fState == TOVA_BK2DLWINDOW_ST_NONE)
        return TOVA_E_INVAL;
    if (self->fState == TOVA_BK2DLWINDOW_ST_STARTED)
        return TOVA_E_WOULDBLOCK;
    return self->fResult;
}

int32_t TBK2DLWindow_Charset(const TBK2DLWindow* self) { return self->fCharset; }

int32_t TBK2DLWindow_InclusionCount(const TBK2DLWindow* self) { return self->fInclusionCount; }

TURLString TBK2DLWindow_NthInclusionURL(const TBK2DLWindow* self, int32_t n)
{
    return n >= 0 && n < self->fInclusionCount ? self->fInclusions[n].fURL : TURLString(tova_handle_nil);
}

namespace {

TBK2DLWindow* WindowAfter(TBK2Downloader* d, uint32_t serial)
{
    for (tova_pix node = TTree_FirstChild(&d->fTree, d->fWindowRoot); node; node = TTree_Next(&d->fTree, node)) {
        auto* w = TTree_ReadItem<TBK2DLWindow*>(&d->fTree, node);
        if (w->fSerial > serial)
            return w;
    }
    return nullptr;
}

}  // namespace

int32_t TBK2Downloader_WindowsProgress(TBK2Downloader* downloader)
{
    int32_t wait = kNothingPending;
    for (uint32_t serial = 0; TBK2DLWindow* w = WindowAfter(downloader, serial);) {
        serial = w->fSerial;
        const int32_t step = TBK2DLWindow_Progress(w);
        if (step < wait)
            wait = step;
    }
    return wait;
}

namespace {

TBK2DLWindow* WindowOfCommand(TBK2Downloader* d, const TBrowserCommand* command)
{
    if (!command->fWindow)
        return nullptr;
    for (uint32_t serial = 0; TBK2DLWindow* w = WindowAfter(d, serial); serial = w->fSerial)
        if (w->fWindow == command->fWindow)
            return w;
    return nullptr;
}

}  // namespace

tova_bool TBK2Downloader_IsWindowCommand(const TBrowserCommand* command, uintptr_t downloader)
{
    return WindowOfCommand(reinterpret_cast<TBK2Downloader*>(downloader), command) != nullptr;
}

int32_t TBK2Downloader_HandleWindowCommand(TBrowserCommandHandler* handler, TBrowserCommand* command,
                                           TBrowserAnswer* answer)
{
    TBK2DLWindow* w = WindowOfCommand(static_cast<TBK2Downloader*>(handler->fParam), command);
    if (!w)
        return TOVA_E_OK;
    TBrowserCommandHandler own{handler->fBrowser, HandleCommand, w};
    const int32_t result = HandleCommand(&own, command, answer);
    if (result != TOVA_E_OK)
        TBK2DLWindow_Stop(w);
    return TOVA_E_OK;
}

void TBK2Downloader_DeleteWindows(TBK2Downloader* downloader)
{
    while (TBK2DLWindow* w = WindowAfter(downloader, 0))
        TBK2DLWindow_Delete(w);
}
