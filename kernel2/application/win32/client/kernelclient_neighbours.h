// Host layer: what the browser client reaches of the browser core, the host
// core and host window, and the operator package, none of which is built for
// this kernel yet. The least form: the command record holds the fields the
// host reads, and the services are procedure tables that the host core fills
// with the real operations (and the tests with recording fakes).
#pragma once

#include "tova/libtova/tova_base.h"

#include "platform/loop/messages.h"

namespace tova2 {

struct TBrowser;
struct TBrowserWindow;
struct TBrowserPane;
struct TContentRequest;

// ---- browser commands and replies (browser core) --------------------------------------

inline constexpr int32_t TOVA_BROWSER_COMMAND_CANCELLED = 0x1;
inline constexpr int32_t TOVA_BROWSER_COMMAND_COPIED_DATA = 0x2;
inline constexpr int32_t TOVA_BROWSER_COMMAND_USER = 0x4;

struct TBrowserCommand {
    int32_t fCode;
    int32_t fValue;  // code-specific: pane and progress states, SSL event details, content types
    int32_t fFlags;
    TBrowserWindow* fWindow;
    TBrowserPane* fPane;
    const char* fURL;     // the URL of the command; a redirect's old URL
    const char* fNewURL;  // a redirect's new URL
    TContentRequest* fContentRequest;
    uint32_t fRequestFlags;  // the request's by-flags (0x4000: a redirect the operator package checks)
    int32_t fErrorCode;
    int32_t fDetail;          // HTTP status or count
    uint32_t fErrorFlags;     // 0x100000: no box
    int32_t fQuiet;           // only the errors that always count are shown
    uint32_t fCertificateResult;
    const char* fRealm;
    int32_t fRetry;  // 1: a repeated authentication request; of errors, the times tried
    tova_bool fDigest;
    const char* fProxyHost;
    int32_t fProxyPort;
    void* fData;  // user commands: the copied data
};

// The host's answer: r0 and four more words.
struct TBrowserReply {
    intptr_t fValue;
    intptr_t fWords[4];
};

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
    // The URL of the history entry `step` places away from the window's current one; nullptr when none.
    const char* (*fHistoryStepURL)(TBrowser* browser, TBrowserWindow* window, int32_t step);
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
    // 15, 17, 25), the authentication prompt (slot 17; 1 OK with the user
    // name and password in the reply, which the client sends) and the file
    // download; the others answer the command themselves.
    int32_t (*fBaseCommand)(void* host, TBrowserCommand* command, TBrowserReply* reply);
    int32_t (*fAuthenticationPrompt)(void* host, TBrowserCommand* command, TBrowserReply* reply);
    int32_t (*fFileDownload)(void* host, TBrowserCommand* command, TBrowserReply* reply);
    // Row `index` of the host's text table in its language.
    const char* (*fText)(void* host, int32_t index);
};

// The host core's words the client sets.
struct TKernelHostWords {
    int32_t fPDFMode;      // 1: PDF mode (PDF_SetPDFMode)
    int32_t fPDFReady;
    int32_t fLoading;
    int32_t fPageEnded;
};

}  // namespace tova2
