// The oldest handsets' certificate-action viewer: after a card page has
// loaded it runs the page's x-tvxca action through the host (or turns the
// rule the page broke into a result name), asks the host whether the result
// may be sent, and posts it to the element's action address as the form
// field "HTMLERR" or as the host's own text.
//
// The viewer is a step machine the browser's idle poll drives. What it needs
// of the browser, its pane, the request context and the loading content
// goes through TCDFViewerOps, which the browser fills (the viewer holds no
// such record of its own).
#pragma once

#include "package/brek2/package/tova_cdfviewer_state.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

// Browser commands of the viewer: the host's consent to a posting (the
// command's data a TCDFPostQuery), and the end of a run (a 4-byte code).
enum : int32_t {
    TOVA_BRCOMMAND_QUERY_CDF_POST_RESULTS = 105,
    TOVA_BRCOMMAND_NOTIFY_CDF_RESULT = 106,
};

enum : uint32_t {
    TOVA_CDFRUN_FLAG_STARTED = 0x01,
    TOVA_CDFRUN_FLAG_POST_STARTED = 0x02,  // the host agreed and the request is open
    TOVA_CDFRUN_FLAG_ENDED = 0x04,
    TOVA_CDFRUN_FLAG_FAILED = 0x08,
    TOVA_CDFRUN_FLAG_START_PAGE_VISITED = 0x10,
};

// The viewer's states.
enum : int32_t {
    TOVA_CDFRUN_WAIT_REQUEST = 0,
    TOVA_CDFRUN_WAIT_RESPONSE = 1,
    TOVA_CDFRUN_TAKE_PAGE = 2,
    TOVA_CDFRUN_CHECK_PAGE = 3,
    TOVA_CDFRUN_RUN_ACTION = 4,
    TOVA_CDFRUN_POST_RESULT = 5,
};

inline constexpr int32_t kCDFRun_ResultBufferSize = 0x4000;
// A page after the start page with neither an action nor a form.
inline constexpr int32_t kCDFRun_ResultPage = 21;
// The host procedure's answer: the buffer lacks the bytes written.
inline constexpr int32_t kCDFRun_ActionNeedsRoom = 22;
// The progress code of a page the viewer has taken, and of a page shown.
inline constexpr int32_t kCDFRun_ProgressTaken = 6;
inline constexpr int32_t kCDFRun_ProgressShown = 7;
inline constexpr int32_t kCDFRun_LoadingMode = 2;
inline constexpr int32_t kCDFRun_MethodPost = 3;
inline constexpr int32_t kCDFRun_NothingPending = 0x7FFFFFFF;

// The host's certificate action: 1 to 6 a failure of that result name, 22
// the buffer too small (the bytes written tell how many more it needs),
// another non-negative value success with the bytes written, negative a
// failure.
using TCDFActionProc = int32_t (*)(void* user, const char* action_data, int32_t free_bytes, char* write_at,
                                   int32_t* out_written, int32_t* out_wait);

// A response being loaded and a request being built are the browser's;
// the viewer only passes them back.
struct TCDFLoading;
struct TCDFRequest;

// What command 105 carries: the prepared request, which the host's answer
// opens (TCDFViewer_StartPost) or releases.
struct TCDFPostQuery {
    TCDFRequest* fRequest;
};

struct TCDFViewerOps {
    // The loading content: complete, its error (0 none), its address and
    // progress code (nil / -1 none), whether it came over a secure
    // connection; its progress code set; marked as loading; finished
    // (released) or cancelled.
    tova_bool (*fIsComplete)(void* user, TCDFLoading* loading);
    int32_t (*fError)(void* user, TCDFLoading* loading);
    const char* (*fAddress)(void* user, TCDFLoading* loading);
    int32_t (*fProgressCode)(void* user, TCDFLoading* loading);
    tova_bool (*fIsSecure)(void* user, TCDFLoading* loading);
    void (*fSetProgressCode)(void* user, TCDFLoading* loading, int32_t code);
    void (*fMarkLoading)(void* user, TCDFLoading* loading);
    void (*fFinish)(void* user, TCDFLoading* loading);
    void (*fCancel)(void* user, TCDFLoading* loading);
    // A copy of the response's server certificate (nil: no memory) and its
    // release; the pane takes one over.
    void* (*fCopyServerCert)(void* user, TCDFLoading* loading);
    void (*fReleaseCert)(void* user, void* cert);
    // A new certificate-action content with the response loaded into it
    // (nil: no memory); released when the viewer drops it.
    TCDFViewerState* (*fNewPage)(void* user, TCDFLoading* loading);
    void (*fReleasePage)(void* user, TCDFViewerState* page);
    // The pane: its progress report (the loading content or nil, a loading
    // mode), the page as the start page, whether it can show the page,
    // whether it is busy, and the certificate handed over.
    void (*fReportToPane)(void* user, TCDFLoading* loading, int32_t mode);
    void (*fSetStartPage)(void* user, TCDFViewerState* page);
    tova_bool (*fPaneCanShow)(void* user, TCDFViewerState* page);
    tova_bool (*fPaneBusy)(void* user);
    void (*fStoreCertInPane)(void* user, void* cert);
    // The browser: a progress code with the address, and a command posted
    // with its data (false: not posted).
    void (*fReportProgress)(void* user, int32_t code, const char* address);
    tova_bool (*fPostCommand)(void* user, int32_t code, const void* data, int32_t size);
    // The request context: a POST of the body (copied) to the action address
    // resolved against the page, for the page's content type (nil: no
    // memory); its release; and its opening as the loading content (0, or
    // the error of opening).
    TCDFRequest* (*fBuildPost)(void* user, const TCDFViewerState* page, const char* body, int32_t length);
    void (*fReleaseRequest)(void* user, TCDFRequest* request);
    int32_t (*fOpenRequest)(void* user, TCDFRequest* request, TCDFLoading** out_loading);
};

struct TCDFViewerRun {
    const TCDFViewerOps* fOps;
    void* fUser;
    TCDFViewerState* fContent;  // the page shown, nil none
    TCDFLoading* fLoading;      // the response being loaded, nil none
    void* fKeptCert;            // the last secure response's server certificate, nil none
    char* fResult;              // the result buffer (kernel memory)
    int32_t fResultCapacity;
    int32_t fUsedLength;
    int32_t fState;  // TOVA_CDFRUN_*
    uint32_t fFlags;
    int32_t fLastProgress;  // -1 none
    TCDFActionProc fAction;  // nil: the action step fails
    void* fActionUser;
};

// False without memory for the result buffer.
tova_bool TCDFViewer_Initialize(TCDFViewerRun* viewer, const TCDFViewerOps* ops, void* user);
void TCDFViewer_Finalize(TCDFViewerRun* viewer);
void TCDFViewer_SetActionProc(TCDFViewerRun* viewer, TCDFActionProc proc, void* user);
// The time until the next call in milliseconds: 0 at once,
// kCDFRun_NothingPending when nothing is pending.
int32_t TCDFViewer_Step(TCDFViewerRun* viewer);
// The host's yes to command 105: 0, -1 when a response is already loading,
// or the error of opening the request (which is then the caller's to
// release).
int32_t TCDFViewer_StartPost(TCDFViewerRun* viewer, TCDFRequest* request);
// Writes `name`, "=" and `value` at the start of the buffer (no terminator,
// no escaping): the total length, or -1 when it does not fit.
int32_t TCDFViewer_MakeField(char* buffer, int32_t capacity, const char* name, const char* value);

}  // namespace tova2
