// The certificate-authority viewer's checks: the server it talks to must
// hold a certificate of the operator's authority, and its requests go in the
// character set the browser's setting names.
#pragma once

#include <cstdint>

#include "tova/libssl/tova_ssl_hooks.h"

// The common name of the operator's certificate authority: eight characters
// of a PrintableString, a setting of the system. False for another length.
inline constexpr int32_t kCDFViewer_AuthorityNameLength = 8;
tova_bool TCDFViewer_SetAuthorityName(const char* name, int32_t length);
// The DER the check looks for among the leading certificate's issuer name
// components: the common-name type, then [0] around the PrintableString.
inline constexpr int32_t kCDFViewer_MarkerLength = 17;
void TCDFViewer_AuthorityMarker(uint8_t out[kCDFViewer_MarkerLength]);

// 1 when the first certificate of the list was issued under the operator's
// authority, 0 for another issuer, -1 for an empty list or one that does not decode.
int32_t TCDFViewer_IssuedByAuthority(TCertList* list);
// 0 when the first certificate of the list was issued under the operator's
// authority; TOVA_CERT_VERIFY_FAILED for an empty list, one that does not
// decode or any other issuer.
uint32_t TCDFViewer_CheckServerCert(TCertList* list);

// The charset id of the viewer's requests for the browser's character-set
// setting (0-15); -1 for any other.
int32_t TCDFViewer_RequestCharset(int32_t setting);

// ---- The viewer -----------------------------------------------------------------------------
//
// A small browser of its own for the operator's certificate-authority site:
// it loads the start page into its window, fetches the pages the user
// navigates to, and when a page carries an x-tvxca element runs its methods
// and, once the host agrees, posts their results to the element's action.
// While a viewer exists only servers of the operator's authority are
// accepted over secure connections.

#include "package/brek/tova_cdfparser.h"
#include "package/brek/tova_cdfrequests.h"
#include "package/brek/tova_xtvxcaengine.h"
#include "tova/libinet/content/tova_contentrequest.h"

struct TBrowser;
struct TBrowserWindow;
struct TBrowserCommand;
struct TBrowserReply;
struct TContent;
struct TContentClass;

enum : uint32_t {
    TOVA_CDF_FLAG_STARTED = 0x1,
    TOVA_CDF_FLAG_LOAD_STARTED = 0x2,  // a load waits for the step machine
    TOVA_CDF_FLAG_ENDED = 0x4,
    TOVA_CDF_FLAG_FAILED = 0x8,
    TOVA_CDF_FLAG_VISIT_START_PAGE = 0x10,  // the start page has been shown
};
// The host's notices: the post of a page's results waits for its consent;
// an operation's end carries its result.
enum : int32_t {
    TOVA_BRCOMMAND_QUERY_CDF_POST_RESULTS = 105,
    TOVA_BRCOMMAND_CDF_RESULT = 106,
};
enum : int32_t {
    kCDFViewer_NoWindow = -1001,
    kCDFViewer_NoStartURL = -1002,
    kCDFViewer_AlreadyStarted = -1003,
    // A page after the start page with neither a form nor an x-tvxca element.
    kCDFViewer_ResultPage = 21,
};
inline constexpr int32_t kCDFViewer_ResultBufferSize = 16384;
// The MIME id the viewer gives its pages so that its own parser reads them.
inline constexpr int32_t kCDFViewer_PageType = 10001;

struct TCDFViewer {
    TBrowser* fBrowser;
    TBrowserWindow* fWindow;
    TContentClass* fContentClass;
    TCDFViewerContentClass fViewerContentClass;
    TCDFViewerContent* fContent;  // the page shown
    TContent* fRawContent;        // the page being loaded, nil none
    TCertList* fCertList;         // the loaded page's chain until the page is shown
    char* fResult;                // the form body the engine writes
    int32_t fResultCapacity;
    int32_t fUsedLength;
    int32_t fStep;  // 0 idle, 1 loading, 2 showing, 3 checking, 4 running, 5 posting
    uint32_t fFlag;
    int32_t fReportedSecure;  // -1 none
    int32_t fWait;            // what the running step asked for
    TURLString fStartURL;
    TXtvxcaEngine fEngine;
    TCDFRequestHost fHost;  // also the mark of the viewer's post questions
    const TXtvxcaPKIProcs* fProcs;
    TCDFParserClass fParser;
    const TContentParserClass* fPreviousParser;
    TSSLServerCertCheckProc fPreviousCheck;
};

// 1, or 0 when the content, the parser or its registration cannot be made.
int32_t TCDFViewer_Initialize(TCDFViewer* viewer, TBrowser* browser);
// The viewer must have been stopped (TCDFViewer_Stop).
void TCDFViewer_Finalize(TCDFViewer* viewer);
// 0, -8 for an empty text, -6 or the URL's error.
int32_t TCDFViewer_SetStartURL(TCDFViewer* viewer, const char* url, int32_t length);
void TCDFViewer_SetWindow(TCDFViewer* viewer, TBrowserWindow* window);
int32_t TCDFViewer_Start(TCDFViewer* viewer);
// The wait in milliseconds: 0 again at once, the largest value nothing to do.
uint32_t TCDFViewer_Progress(TCDFViewer* viewer);
// 1 when the viewer took the navigation (a deferred set-location of its
// window), 0 otherwise.
int32_t TCDFViewer_HandleCommand(TCDFViewer* viewer, const TBrowserCommand* command, const TBrowserReply* reply);
void TCDFViewer_Stop(TCDFViewer* viewer);
void TCDFViewer_End(TCDFViewer* viewer);
// A handler in place of the built-in one of its type, bound to the viewer's
// request posters and the engine's result procedures.
struct TCDFHostProcs {
    TXtvxcaAPDUProc fAPDU;
    TXtvxcaReadPubKeyProc fReadPubKey;
    TXtvxcaSignProc fSign;
    TXtvxcaCertCacheRefreshProc fCertCacheRefresh;
};
struct TCDFHandlerRegistration {
    int32_t fType;
    TXtvxcaStepProc fStep;
    TXtvxcaResetProc fReset;
    void (*fBind)(void* handler, const TCDFHostProcs* host, void* user, const TXtvxcaPKIProcs* results);
};
void TCDFViewer_RegisterHandler(TCDFViewer* viewer, void* handler, const TCDFHandlerRegistration* registration);
// The viewer's page content of a parse, nil for any other content.
TCDFViewerContent* TCDFViewer_ContentOf(void* viewer, TContent* content);
