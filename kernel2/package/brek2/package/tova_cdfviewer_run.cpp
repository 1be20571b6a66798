// The oldest handsets' certificate-action viewer.
#include "package/brek2/package/tova_cdfviewer_run.h"

#include "package/brek/xtvxca/brek_xtvxca_results.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"

#include <climits>

namespace tova2 {

namespace {

// A step's answers besides a result code: wait, and end the call to be
// called again at once. Neither is a code a page or the host can give (a
// host's failure of either value would otherwise stall the run).
constexpr int32_t kWait = INT32_MIN;
constexpr int32_t kAgain = INT32_MIN + 1;
constexpr int32_t kGoOn = 0;
constexpr int32_t kFailed = -1;
constexpr int32_t kNoMemory = -6;

constexpr char kFieldName[] = "HTMLERR";
// The codes whose names a page's broken rule or the host's failure gives.
constexpr int32_t kFirstNamed = 1;
constexpr int32_t kLastHostNamed = 6;

// A failure code as a step's answer: one that would read as a wait or a
// repeat is a plain failure.
int32_t Failure(int32_t code) { return code == kWait || code == kAgain ? kFailed : code; }

// Reports the loading content's progress code with its address when it is
// new; `final` reports the taken code once a code has been reported.
void ReportStatus(TCDFViewerRun* v, bool final)
{
    if (!v->fLoading)
        return;
    const char* address = v->fOps->fAddress(v->fUser, v->fLoading);
    int32_t code = v->fOps->fProgressCode(v->fUser, v->fLoading);
    if (final && v->fLastProgress != -1)
        code = kCDFRun_ProgressTaken;
    if (!address || code < 0 || code == v->fLastProgress || v->fLastProgress == kCDFRun_ProgressTaken ||
        v->fLastProgress == kCDFRun_ProgressShown)
        return;
    v->fOps->fReportProgress(v->fUser, code, address);
    v->fLastProgress = code;
}

void DropLoading(TCDFViewerRun* v, bool cancel)
{
    if (!v->fLoading)
        return;
    if (cancel)
        v->fOps->fCancel(v->fUser, v->fLoading);
    v->fOps->fFinish(v->fUser, v->fLoading);
    v->fLoading = nullptr;
}

void DropCert(TCDFViewerRun* v)
{
    if (v->fKeptCert)
        v->fOps->fReleaseCert(v->fUser, v->fKeptCert);
    v->fKeptCert = nullptr;
}

void DropContent(TCDFViewerRun* v)
{
    if (v->fContent)
        v->fOps->fReleasePage(v->fUser, v->fContent);
    v->fContent = nullptr;
}

// The result text of a code at the start of the buffer.
int32_t WriteResultName(TCDFViewerRun* v, int32_t code)
{
    const int32_t length =
        TCDFViewer_MakeField(v->fResult, v->fResultCapacity, kFieldName, BREKUtil_XtvxcaResultName(code));
    if (length < 0)
        return kFailed;
    v->fUsedLength = length;
    return kGoOn;
}

// The buffer at `capacity` bytes, what it holds kept; false without memory.
bool Resize(TCDFViewerRun* v, int32_t capacity)
{
    auto* grown = static_cast<char*>(tova_std_memory_realloc(v->fResult, capacity));
    if (!grown)
        return false;
    v->fResult = grown;
    v->fResultCapacity = capacity;
    return true;
}

int32_t WaitForPost(TCDFViewerRun* v)
{
    if (!(v->fFlags & TOVA_CDFRUN_FLAG_POST_STARTED))
        return kWait;
    v->fFlags &= ~(TOVA_CDFRUN_FLAG_POST_STARTED | TOVA_CDFRUN_FLAG_ENDED | TOVA_CDFRUN_FLAG_FAILED);
    ReportStatus(v, false);
    v->fState = TOVA_CDFRUN_WAIT_RESPONSE;
    return kGoOn;
}

int32_t WaitForResponse(TCDFViewerRun* v)
{
    if (!v->fLoading)
        return kFailed;
    ReportStatus(v, false);
    if (!v->fOps->fIsComplete(v->fUser, v->fLoading))
        return kWait;
    v->fOps->fReportToPane(v->fUser, nullptr, kCDFRun_LoadingMode);
    if (v->fOps->fError(v->fUser, v->fLoading) == 0) {
        v->fState = TOVA_CDFRUN_TAKE_PAGE;
        return kGoOn;
    }
    ReportStatus(v, true);
    v->fOps->fReportToPane(v->fUser, v->fLoading, kCDFRun_LoadingMode);
    DropLoading(v, false);
    return kFailed;
}

int32_t TakePage(TCDFViewerRun* v)
{
    TCDFViewerState* page = v->fOps->fNewPage(v->fUser, v->fLoading);
    if (!page)
        return kNoMemory;
    DropContent(v);
    v->fContent = page;
    if (v->fOps->fIsSecure(v->fUser, v->fLoading)) {
        void* cert = v->fOps->fCopyServerCert(v->fUser, v->fLoading);
        if (!cert)
            return kNoMemory;
        DropCert(v);
        v->fKeptCert = cert;
        page->fFlags |= TOVA_CDF_FLAG_XTVXCA_ALLOWED;
    }
    v->fOps->fSetStartPage(v->fUser, page);
    const bool shown = v->fOps->fPaneCanShow(v->fUser, page) != 0;
    if (shown)
        v->fState = TOVA_CDFRUN_CHECK_PAGE;
    v->fOps->fSetProgressCode(v->fUser, v->fLoading, kCDFRun_ProgressTaken);
    v->fOps->fReportToPane(v->fUser, v->fLoading, kCDFRun_LoadingMode);
    DropLoading(v, false);
    return shown ? kGoOn : kFailed;
}

int32_t CheckPage(TCDFViewerRun* v)
{
    if (v->fOps->fPaneBusy(v->fUser))
        return kWait;
    if (v->fKeptCert) {
        v->fOps->fStoreCertInPane(v->fUser, v->fKeptCert);
        v->fKeptCert = nullptr;
    }
    if (!v->fContent)
        return kFailed;
    const int32_t code = v->fContent->fResult;
    const bool action = (v->fContent->fFlags & TOVA_CDF_FLAG_XTVXCA_SEEN) != 0;
    if (code < 0)
        return Failure(code);
    if (!(v->fFlags & TOVA_CDFRUN_FLAG_START_PAGE_VISITED)) {
        // The start page only opens the run: it may carry no action.
        if (code > 0 || action)
            return kFailed;
        v->fState = TOVA_CDFRUN_WAIT_REQUEST;
        v->fFlags |= TOVA_CDFRUN_FLAG_START_PAGE_VISITED;
        return kGoOn;
    }
    if (code == 0) {
        if (action) {
            v->fState = TOVA_CDFRUN_RUN_ACTION;
            return kGoOn;
        }
        v->fState = TOVA_CDFRUN_WAIT_REQUEST;
        return (v->fContent->fFlags & TOVA_CDF_FLAG_FORM_SEEN) ? kGoOn : kCDFRun_ResultPage;
    }
    if (!v->fContent->fXtvxcaInfo.fPKIMethods)
        return kFailed;
    if (WriteResultName(v, code) < 0)
        return kFailed;
    v->fState = TOVA_CDFRUN_POST_RESULT;
    return kGoOn;
}

int32_t RunAction(TCDFViewerRun* v)
{
    if (!v->fAction || !v->fContent || !v->fContent->fXtvxcaInfo.fPKIMethods)
        return kFailed;
    int32_t written = 0, wait = 0;
    const TString data = v->fContent->fXtvxcaInfo.fPKIMethods;
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(data));
    const int32_t result = v->fAction(v->fActionUser, text, v->fResultCapacity - v->fUsedLength,
                                      v->fResult + v->fUsedLength, &written, &wait);
    tova_std_vhandle_unlock(data);
    if (result >= kFirstNamed && result <= kLastHostNamed) {
        if (WriteResultName(v, result) < 0)
            return kFailed;
    } else if (result == kCDFRun_ActionNeedsRoom) {
        // Run again once the buffer holds what the host asked for more.
        if (written <= 0 || written > 0x7FFFFFFF - v->fResultCapacity || !Resize(v, v->fResultCapacity + written))
            return kNoMemory;
        return kAgain;
    } else if (result >= 0 && written > 0) {
        // The host cannot have written past the room it was given.
        v->fUsedLength += written <= v->fResultCapacity - v->fUsedLength ? written : 0;
    }
    if (result < 0)
        return Failure(result);
    v->fState = TOVA_CDFRUN_POST_RESULT;
    return kGoOn;
}

int32_t PostResult(TCDFViewerRun* v)
{
    TCDFRequest* request = v->fOps->fBuildPost(v->fUser, v->fContent, v->fResult, v->fUsedLength);
    if (!request)
        return kNoMemory;
    v->fUsedLength = 0;
    if (v->fResultCapacity != kCDFRun_ResultBufferSize)
        (void)Resize(v, kCDFRun_ResultBufferSize);
    const TCDFPostQuery query{request};
    if (!v->fOps->fPostCommand(v->fUser, TOVA_BRCOMMAND_QUERY_CDF_POST_RESULTS, &query, int32_t(sizeof query))) {
        v->fOps->fReleaseRequest(v->fUser, request);
        return kNoMemory;
    }
    v->fState = TOVA_CDFRUN_WAIT_REQUEST;
    return kGoOn;
}

int32_t RunState(TCDFViewerRun* v)
{
    switch (v->fState) {
    case TOVA_CDFRUN_WAIT_REQUEST: return WaitForPost(v);
    case TOVA_CDFRUN_WAIT_RESPONSE: return WaitForResponse(v);
    case TOVA_CDFRUN_TAKE_PAGE: return TakePage(v);
    case TOVA_CDFRUN_CHECK_PAGE: return CheckPage(v);
    case TOVA_CDFRUN_RUN_ACTION: return RunAction(v);
    case TOVA_CDFRUN_POST_RESULT: return PostResult(v);
    default: return kFailed;
    }
}

// A run's end: the loading content goes (cancelled on a failure) and the
// host learns the code.
void EndRun(TCDFViewerRun* v, int32_t code)
{
    DropLoading(v, code < 0);
    // What a failed step left in the buffer is no part of the next result.
    v->fUsedLength = 0;
    v->fFlags |= code < 0 ? TOVA_CDFRUN_FLAG_FAILED : TOVA_CDFRUN_FLAG_ENDED;
    // A failed run waits for the next posting like a finished one.
    v->fState = TOVA_CDFRUN_WAIT_REQUEST;
    (void)v->fOps->fPostCommand(v->fUser, TOVA_BRCOMMAND_NOTIFY_CDF_RESULT, &code, int32_t(sizeof code));
}

}  // namespace

tova_bool TCDFViewer_Initialize(TCDFViewerRun* viewer, const TCDFViewerOps* ops, void* user)
{
    *viewer = TCDFViewerRun{};
    viewer->fOps = ops;
    viewer->fUser = user;
    viewer->fLastProgress = -1;
    viewer->fResult = static_cast<char*>(tova_std_memory_alloc(kCDFRun_ResultBufferSize));
    if (!viewer->fResult)
        return tova_false;
    viewer->fResultCapacity = kCDFRun_ResultBufferSize;
    viewer->fFlags = TOVA_CDFRUN_FLAG_STARTED;
    return tova_true;
}

void TCDFViewer_Finalize(TCDFViewerRun* viewer)
{
    if (viewer->fOps) {
        DropLoading(viewer, true);
        DropCert(viewer);
        DropContent(viewer);
    }
    if (viewer->fResult)
        tova_std_memory_free(viewer->fResult);
    *viewer = TCDFViewerRun{};
}

void TCDFViewer_SetActionProc(TCDFViewerRun* viewer, TCDFActionProc proc, void* user)
{
    viewer->fAction = proc;
    viewer->fActionUser = user;
}

int32_t TCDFViewer_Step(TCDFViewerRun* viewer)
{
    for (;;) {
        const int32_t result = RunState(viewer);
        if (result == kWait)
            return kCDFRun_NothingPending;
        if (result == kAgain)
            return 0;
        if (result == kGoOn) {
            if (viewer->fState == TOVA_CDFRUN_TAKE_PAGE)
                continue;
            return 0;
        }
        EndRun(viewer, result);
        return 0;
    }
}

int32_t TCDFViewer_StartPost(TCDFViewerRun* viewer, TCDFRequest* request)
{
    if (viewer->fLoading)
        return -1;
    TCDFLoading* loading = nullptr;
    const int32_t opened = viewer->fOps->fOpenRequest(viewer->fUser, request, &loading);
    if (opened != 0)
        return opened;
    viewer->fLoading = loading;
    // The codes of the last response say nothing of this one.
    viewer->fLastProgress = -1;
    viewer->fOps->fReportToPane(viewer->fUser, loading, kCDFRun_LoadingMode);
    viewer->fOps->fReportToPane(viewer->fUser, nullptr, kCDFRun_LoadingMode);
    viewer->fOps->fMarkLoading(viewer->fUser, loading);
    ReportStatus(viewer, false);
    viewer->fFlags |= TOVA_CDFRUN_FLAG_POST_STARTED;
    return 0;
}

int32_t TCDFViewer_MakeField(char* buffer, int32_t capacity, const char* name, const char* value)
{
    const int32_t name_length = tova_strlen(name), value_length = tova_strlen(value);
    const int32_t total = name_length + 1 + value_length;
    if (!buffer || total > capacity)
        return -1;
    tova_mem_copy(buffer, name, name_length);
    buffer[name_length] = '=';
    tova_mem_copy(buffer + name_length + 1, value, value_length);
    return total;
}

}  // namespace tova2
