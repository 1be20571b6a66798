// Host layer: what the browser client reaches of the browser core's windows
// and panes, of the host core and host window, and of the operator package.
// The services are procedure tables that the host core fills with the real
// operations, or the simplest answers where those are not built yet (and
// the tests with recording fakes).
#pragma once

#include "tova/libtova/tova_base.h"

#include "application/win32/hostlayer_PDFHost.h"
#include "platform/loop/messages.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

namespace tova2 {

// ---- what the client asks of the browser core ------------------------------------------

// The content-type ids the client tells apart.
inline constexpr int32_t TOVA_CONTENT_PDF = 29;
inline constexpr int32_t TOVA_CONTENT_PDF_2 = 10015;
inline constexpr int32_t TOVA_CONTENT_PDF_3 = 10016;
inline constexpr int32_t TOVA_CONTENT_ANIMATION = 33;
inline constexpr int32_t TOVA_CONTENT_VIEWER = 50;

// The core's plug-in slots the host looks through for an animation.
inline constexpr int32_t TOVA_BROWSER_PLUGIN_SLOTS = 10;

struct TBrowserCoreProcs {
    int32_t (*fReplyToCommand)(TBrowser* browser, TBrowserCommand* command, TBrowserReply* reply);
    tova_bool (*fIsRootDocSecure)(TBrowser* browser, TBrowserWindow* window);
    tova_bool (*fURLIsHTTPS)(const char* url);
    // 0 when the leading 6 URL parts are equal.
    int32_t (*fURLCompareUS)(const char* url1, const char* url2);
    tova_bool (*fRequestNeedsNetwork)(const TContentRequest* request);
    void (*fCloseAllKeepAlive)(TBrowser* browser);
    // The window's previous and current documents' URLs; nullptr where none.
    const char* (*fPreviousDocURL)(TBrowser* browser, TBrowserWindow* window);
    const char* (*fCurrentDocURL)(TBrowser* browser, TBrowserWindow* window);
    int32_t (*fWindowSavedPageType)(TBrowser* browser, TBrowserWindow* window);
    int32_t (*fWindowSavedPageDataID)(TBrowser* browser, TBrowserWindow* window);
    int32_t (*fNumOfProgressingWindows)(TBrowser* browser);
    TBrowserWindow* (*fCurrentWindow)(TBrowser* browser);
    TBrowserPane* (*fRootPane)(TBrowser* browser, TBrowserWindow* window);
    // The root pane's URL; nullptr when none.
    const char* (*fRootPaneURL)(TBrowser* browser, TBrowserWindow* window);
    tova_bool (*fPaneHasContent)(TBrowser* browser, TBrowserPane* pane);
    int32_t (*fPaneContentType)(TBrowser* browser, TBrowserPane* pane);
    int32_t (*fPaneContentLength)(TBrowser* browser, TBrowserPane* pane);
    const char* (*fPaneURL)(TBrowser* browser, TBrowserPane* pane);
    void (*fPaneResetForm)(TBrowser* browser, TBrowserPane* pane);
    void (*fWindowClear)(TBrowser* browser, TBrowserWindow* window);
    void (*fWindowSetDisplayWordBit)(TBrowser* browser, TBrowserWindow* window, uint32_t bit);
    // True when the move gave some element the focus.
    tova_bool (*fFocusMoveInfo)(TBrowser* browser, TBrowserWindow* window);
    // The plug-in instance in slot `index` (nullptr: unused) and whether its animation state is valid.
    void* (*fPluginSlot)(TBrowser* browser, int32_t index);
    tova_bool (*fPluginAnimationValid)(TBrowser* browser, void* instance);
};

// ---- what the client asks of the host core, the host window and its neighbours ---------

// The host's message-box answers.
inline constexpr int32_t kKernelBox_OK = 1;
inline constexpr int32_t kKernelBox_Cancel = 2;
inline constexpr int32_t kKernelBox_Yes = 6;
inline constexpr int32_t kKernelBox_No = 7;

struct TKernelHostProcs {
    // Callback slot 0; answers 1, 2, 6 or 7.
    int32_t (*fShowMessageBox)(void* host, const char* text, const char* caption, uint32_t flags);
    // Callback slot 11: 0 secure, 1 not secure.
    void (*fNotifySSLState)(void* host, int32_t state);
    // Callback slot 6.
    void (*fNotifyCurrentURL)(void* host, const char* url);
    // Busy 1, idle 0.
    void (*fSetProgressState)(void* host, int32_t busy);
    void (*fNotifyAnchorEvent)(void* host, int32_t type, const char* text);
    // The page report: a record per URL, a state number (1, 2, 4) and a ready mark.
    void (*fPageReportRecord)(void* host, const char* url);
    void (*fPageReportState)(void* host, int32_t state);
    void (*fPageReportMarkReady)(void* host);
    // Whether the window asks for its URLs in the page report.
    tova_bool (*fWindowLogsURLs)(void* host, TBrowserWindow* window);
    void (*fRecordRootDocument)(void* host, int32_t content_length, TBrowserPane* pane);
    void (*fResetDisplay)(void* host);
    tova_bool (*fFormControlHookInstalled)(void* host);
    tova_bool (*fAnimationDownloadPending)(void* host);
    tova_bool (*fAnimationTextInputMode)(void* host);
    void (*fPointAnimationHost)(void* host, void* instance);
    // The operator package: no SSL page for the browser.
    tova_bool (*fOperatorNoSSLPage)(void* host);
    // Link schemes and PDF notices: the scheme check of a location, link
    // followed, the operator anchor of user command 102, the queued PDF notice.
    void (*fCheckScheme)(void* host, TBrowserCommand* command);
    int32_t (*fOnLinkFollowed)(void* host, TBrowserCommand* command, TBrowserReply* reply);
    int32_t (*fOnOperatorAnchor)(void* host, TBrowserCommand* command, TBrowserReply* reply);
    int32_t (*fPDFHandleCommand)(void* host, TBrowserCommand* command, TBrowserReply* reply);
    // The base client's own services: script dialogs and cookies (codes 10 to
    // 15, 17, 25), the authentication prompt (slot 17; it answers the command
    // and gives 1 when the user gave a name and password, else 2) and the
    // file download; all answer the command themselves.
    int32_t (*fBaseCommand)(void* host, TBrowserCommand* command, TBrowserReply* reply);
    int32_t (*fAuthenticationPrompt)(void* host, TBrowserCommand* command, TBrowserReply* reply);
    int32_t (*fFileDownload)(void* host, TBrowserCommand* command, TBrowserReply* reply);
    // Row `index` of the host's text table in its language.
    const char* (*fText)(void* host, int32_t index);
    // The host core's capture tasks end at their next poll (none: no tasks).
    void (*fAbortCaptureTasks)(void* host);
};

// The host core's words the client reads and sets.
struct TKernelHostWords {
    TPDFHostCore* fPDF;  // its PDF mode (1: PDF_SetPDFMode) and PDF-ready word; none: no PDF host
    int32_t fLoading;
    int32_t fPageEnded;
};

}  // namespace tova2
