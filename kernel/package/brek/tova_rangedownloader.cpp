// The ranged downloader: its one session, the checks of every answer and the host's notices.
#include "package/brek/tova_rangedownloader.h"

#include <cstdint>
#include <cstring>

#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libwww/browser/tova_helperapp.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// Size of the block held back so that a notice can still be posted when memory has run out.
constexpr int32_t kReserveSize = 424;
// Set by Cancel and cleared by Restart; while it is set StatusCheck answers with the stopped
// result.
constexpr uint32_t kStopAsked = 0x1;
// The status of a container without an answer so far, which StatusCheck lets pass.
constexpr int32_t kStatusNone = -1;
constexpr int32_t kNetworkFailure = -187;
// Put on a content whose last range check failed when it carries no error of its own.
constexpr int32_t kRangeFailure = -194;
constexpr int32_t kTooLarge = -600;

void Listen(void* user, TBK2DLCont* container, int32_t event, void*);

// The pair of session and function is the key under which the session's containers are opened,
// found, stopped and deleted, so it must be built the same way each time.
TBK2DLListener ListenerOf(TRangeSession* session) { return {session, Listen}; }

TContentClass* ClassOf(const TRangeDownloader* d) { return d->fDownloader->fContentClass; }


// ---- Checks ----

int32_t HeaderCheck(TBK2DLCont* c, tova_bool final)
{
    const TString header = TBK2DLCont_HTTPHeader(c);
    if (!header)
        return TOVA_RANGESESSION_E_NOHEADER;
    const int32_t status = TBK2DLCont_StatusCode(c);
    if (status == 100)
        return TBK2DLCont_HeaderHasContentRange(header) ? int32_t(TOVA_E_OK) : int32_t(TOVA_RANGESESSION_E_NORANGE);
    // The request asks for a part, so a plain 200 with the whole content is refused like an error
    // status. Of the others only 401 may go on.
    if (status != 206) {
        if (status != 401)
            return TOVA_RANGESESSION_E_STATUS;
        // A 401 is passed while the transfer runs, since an answer with credentials may follow.
        // Once the transfer is done it is the final answer and a failure.
        if (TBK2DLCont_IsDone(c))
            return TOVA_RANGESESSION_E_FAILED;
        // An authentication retry answers again: its header is to be heard anew.
        TBK2DLCont_RewindHeader(c);
        return TOVA_E_OK;
    }
    if (TBK2DLCont_CheckPartialHeader(c, header, false) != TOVA_E_OK)
        return TOVA_RANGESESSION_E_RANGE;
    if (!TBK2DLCont_HeaderHasContentRange(header))
        return TOVA_RANGESESSION_E_NORANGE;
    // While data still arrives the header alone is judged. The stricter check below waits for the
    // end of the transfer.
    if (!final)
        return TOVA_E_OK;
    const int32_t checked = TBK2DLCont_CheckPartialHeader(c, header, true);
    if (checked == TOVA_E_OK)
        return TOVA_E_OK;
    // An invalid header is reported as a range error, any other fault as a failure of the content.
    if (checked == TOVA_E_INVAL)
        return TOVA_RANGESESSION_E_RANGE;
    if (!TBK2DLCont_IsError(c))
        TContentSpec_SetErrorCode(TBK2DLCont_ContentSpec(c), kRangeFailure);
    return TOVA_RANGESESSION_E_FAILED;
}

// The stop request is looked at after the status but wins over it: a 404 gives the status error,
// and the same 404 after Cancel gives the stopped result. The content's own error counts only when
// neither applies.
int32_t StatusCheck(const TRangeSession* session, TBK2DLCont* c)
{
    const int32_t status = TBK2DLCont_StatusCode(c);
    int32_t result = TOVA_E_OK;
    if (status == 401) {
        // An unfinished 401 is no fault yet. A finished one is told apart by whether a header came
        // at all.
        if (TBK2DLCont_IsDone(c))
            result = TBK2DLCont_HTTPHeader(c) ? TOVA_RANGESESSION_E_FAILED : TOVA_RANGESESSION_E_NOHEADER;
    } else if (status != 100 && status != 206 && status != kStatusNone) {
        result = TOVA_RANGESESSION_E_STATUS;
    }
    if (session->fFlags & kStopAsked)
        return TOVA_RANGESESSION_E_STOPPED;
    if (result == TOVA_E_OK && TBK2DLCont_IsError(c) && TBK2DLCont_ErrorCode(c) != 0 && TBK2DLCont_ErrorCode(c) != TOVA_CONTENT_E_EMPTYSTATUS)
        return TOVA_RANGESESSION_E_FAILED;
    return result;
}

// ---- Notices ----

void TidyDataNotice(TBrowserCommand* command)
{
    // The data notice owns a reference to the URL. This runs as the command's tidy routine, so the
    // reference is given back with the command.
    auto* notice = static_cast<TRangeDataNotice*>(command->u.fUser.fData);
    if (notice && notice->fURL)
        TFixedString_Delete(notice->fURL);
}

// The posted notices hold the session as a bare pointer, which is compared here. The command that
// reports a lost notice carries no data and is not matched.
tova_bool IsSessionNotice(const TBrowserCommand* command, uintptr_t session)
{
    if (command->fType == TOVA_RANGESESSION_CMD_STATE)
        return uintptr_t(static_cast<const TRangeStateNotice*>(command->u.fUser.fData)->fSession) == session;
    if (command->fType == TOVA_RANGESESSION_CMD_DATA)
        return uintptr_t(static_cast<const TRangeDataNotice*>(command->u.fUser.fData)->fSession) == session;
    return false;
}

// To be called before the session or its containers are freed, since queued notices point at both.
void CancelNotices(TRangeDownloader* d, TRangeSession* session)
{
    const TBrowserCommandMatcher matcher{6, uintptr_t(session), uintptr_t(&IsSessionNotice), 0};
    TBrowser_CommandCancel(d->fBrowser, &matcher);
}

// Kind 0 tells that the transfer opened, kind 1 that it ended. The session's result is read here,
// so it must be set before the call.
void PostState(TRangeSession* session, TBK2DLCont* c, int32_t kind)
{
    TRangeDownloader* d = session->fDownloader;
    const TRangeStateNotice notice{kind, session, c, session->fResult};
    if (TBrowser_PostDataCommand(d->fBrowser, TOVA_RANGESESSION_CMD_STATE, 0, nullptr, nullptr, nullptr, nullptr,
                                 &notice, int32_t(sizeof notice)))
        return;
    // The reserve makes room for the notice that says one was lost.
    session->fState = TOVA_RANGESESSION_ST_NOTICE_LOST;
    // The reserve serves once. It is allocated again when a session ends or a restart fails.
    if (d->fReservedMemory) {
        tova_std_memory_free(d->fReservedMemory);
        d->fReservedMemory = nullptr;
    }
    (void)TBrowser_PostUserCommand(d->fBrowser, TOVA_RANGESESSION_CMD_LOST, 0, nullptr, nullptr, nullptr, nullptr,
                                   nullptr);
}

// The data notice, then the size check; false when the transfer is to stop.
bool NoticeData(TRangeSession* session, TBK2DLCont* c)
{
    TRangeDownloader* d = session->fDownloader;
    TRangeInfo info;
    // Without a range record there is nothing to tell and no size to judge, so the transfer goes
    // on.
    if (TBK2DLCont_GetRangeInfo(c, &info) != TOVA_E_OK)
        return true;
    TRangeDataNotice notice{session, info.fURL, info.fOffset, info.fSize, c};
    info.fURL = tova_handle_nil;  // the notice's reference now
    TRangeInfo_Finalize(&info);
    // A lost data notice does not stop the transfer, but its URL reference must then be released
    // here.
    if (!TBrowser_PostDataCommand(d->fBrowser, TOVA_RANGESESSION_CMD_DATA, 0, nullptr, nullptr, TidyDataNotice,
                                  nullptr, &notice, int32_t(sizeof notice)) &&
        notice.fURL)
        TFixedString_Delete(notice.fURL);

    int32_t expected = TBK2DLCont_ExpectedLength(c);
    int32_t offset = 0, remaining = 0;
    // Expected counts from the range's start, so the offset is added to get the size of the whole.
    // With offset 1000, expected 500 and remaining 500 the whole is 1500. If only 400 remained in
    // the range, the answer would promise more than was asked and is stopped.
    if (TBK2DLCont_RangeOffset(c, &offset) == TOVA_E_OK && TBK2DLCont_RangeRemaining(c, &remaining) == TOVA_E_OK) {
        if (remaining < expected)
            return false;
        expected += offset;
    }
    const int32_t type = TBK2DLCont_ContentType(c);
    if (type < 0)
        return false;
    if (TBK2DLCont_IsDone(c))
        return true;
    const TContentClass* klass = ClassOf(d);
    // A class with no limits at all stops the transfer, while a type merely missing from a filled
    // list passes below.
    if (klass->fSizeLimitCount == 0)
        return false;
    for (int32_t i = 0; i < klass->fSizeLimitCount; ++i) {
        if (klass->fSizeLimitList[i].fType != type)
            continue;
        // The limit is inclusive and the first entry for the type decides. A whole of 1500 passes
        // a limit of 1500; with 1499 the content gets the too-large error and stops.
        if (klass->fSizeLimitList[i].fMax >= expected)
            return true;
        TContentSpec_SetErrorCode(TBK2DLCont_ContentSpec(c), kTooLarge);
        return false;
    }
    return true;
}

void Ended(TRangeSession* session, TBK2DLCont* c)
{
    // Set ahead of the notice, because PostState overwrites the state when the notice cannot be
    // posted.
    session->fState = TOVA_RANGESESSION_ST_DOWNLOADED;
    // Both checks run whatever the first one says, since the header's verdict can soften the
    // status below. The status is taken first because the final header check may itself put an
    // error on the content.
    const int32_t status = StatusCheck(session, c);
    const int32_t header = HeaderCheck(c, true);
    int32_t result = status;
    if (status != TOVA_E_OK) {
        // A network failure after a good partial header counts as success: what has arrived is
        // usable and the rest can be asked for by Restart. A stop asked for by the host is treated
        // the same way. Without a good header the fault stays.
        const bool network = TBK2DLCont_ErrorCode(c) == kNetworkFailure;
        if (status == TOVA_RANGESESSION_E_FAILED && header == TOVA_E_OK && network)
            result = TOVA_E_OK;
        else if (status == TOVA_RANGESESSION_E_FAILED && header == TOVA_RANGESESSION_E_RANGE && network)
            result = TOVA_RANGESESSION_E_RANGE;
        else if (status == TOVA_RANGESESSION_E_STOPPED && header == TOVA_E_OK)
            result = TOVA_E_OK;
    } else {
        result = header;
        if (header == TOVA_RANGESESSION_E_FAILED)
            (void)TBK2DLCont_Stop(c);
    }
    // PostState copies the result into the notice, so it is stored first.
    session->fResult = result;
    PostState(session, c, 1);
}

void Listen(void* user, TBK2DLCont* c, int32_t event, void*)
{
    auto* session = static_cast<TRangeSession*>(user);
    switch (event) {
    case TOVA_BK2DL_EVENT_OPENED:
        // Only a fresh or restarted session may open. A further opened event must not reset the
        // result or send a second notice.
        if (session->fState != TOVA_RANGESESSION_ST_NONE)
            return;
        session->fState = TOVA_RANGESESSION_ST_DOWNLOADING;
        session->fResult = TOVA_E_OK;
        PostState(session, c, 0);
        return;
    case TOVA_BK2DL_EVENT_HEADER:
        // The header check comes first because it also rewinds the header of a 401, so that the
        // retry's answer is heard.
        if (HeaderCheck(c, false) != TOVA_E_OK || StatusCheck(session, c) != TOVA_E_OK)
            (void)TBK2DLCont_Stop(c);
        return;
    case TOVA_BK2DL_EVENT_DATA:
    case TOVA_BK2DL_EVENT_PROGRESS:
        // The status is checked again with each piece of data, which is how a stop request or a
        // late error ends the transfer. Notices go out only in the downloading state.
        if (StatusCheck(session, c) != TOVA_E_OK)
            (void)TBK2DLCont_Stop(c);
        else if (session->fState == TOVA_RANGESESSION_ST_DOWNLOADING && !NoticeData(session, c))
            (void)TBK2DLCont_Stop(c);
        return;
    // The three endings share one path, as Ended reads from the container what happened.
    case TOVA_BK2DL_EVENT_ABORTED:
    case TOVA_BK2DL_EVENT_FAILED:
    case TOVA_BK2DL_EVENT_COMPLETED: Ended(session, c); return;
    default: return;
    }
}

int32_t TypeOf(TRangeDownloader* d, TString type)
{
    // No type name gives -1, which ApplyType takes as nothing to set.
    if (!type)
        return -1;
    TovaLocked<const char, TString> text(type);
    return MIMEInfo_IDFindByX(&d->fBrowser->fMIMEInfo, text.get(), TString_Length(type), TOVA_MIMEFIND_NAME);
}

void ApplyType(TRangeDownloader* d, TBK2DLCont* c, int32_t id)
{
    // A stream is left alone, and so is a container without a range record.
    if (id < 0 || !TBK2DLCont_HasRangeInfo(c) || TBK2DLCont_IsStream(c))
        return;
    TContent* content = TBK2DLCont_Content(c);
    // Both the requested type and the current one are set, so they agree.
    content->fRequestedType = id;
    TContent_SetContentType(content, id, tova_true);
    (void)d;
}

// Opens the session's transfer over the request, taken over.
int32_t Open(TRangeDownloader* d, TRangeSession* session, TContentRequest* request, const TRangeInfo* range)
{
    TBK2DLRequest dl;
    const TBK2DLListener listener = ListenerOf(session);
    (void)TBK2DLRequest_InitByMove(&dl, request, &listener);
    TBK2DLCont* c = nullptr;
    const int32_t opened = TBK2Downloader_Open(d->fDownloader, &dl, range, &c);
    // The request was moved into this record, so it is gone for the caller whether or not the
    // opening succeeded. Callers reset their request flags for that reason.
    TBK2DLRequest_Tidy(&dl);
    return opened;
}

TBK2DLCont* ContainerOf(TRangeDownloader* d, TRangeSession* session)
{
    const TBK2DLListener listener = ListenerOf(session);
    // A session works with one container at a time, so the first one is its own. Null when there
    // is none.
    return TBK2Downloader_NthContainer(d->fDownloader, &listener, 0);
}

// The session is taken off the downloader, then its containers go, then its notices. Cancelling
// after the deletion also catches a notice posted during it. The memory is freed last because the
// listener key and the notices refer to it.
void ReleaseSession(TRangeDownloader* d, TRangeSession* session)
{
    const TBK2DLListener listener = ListenerOf(session);
    if (d->fSession == session)
        d->fSession = nullptr;
    TBK2Downloader_DeleteContainers(d->fDownloader, &listener);
    CancelNotices(d, session);
    TObjectParamLists_Release(&session->fParams);
    TContentRequest_Tidy(&session->fRequest);
    tova_std_memory_free(session);
}

}  // namespace

// ---- Start records ----

namespace {

// The start record takes the owner, the range record and the parameters made for it.
void Replace(TRangeStartInfo* start, uint32_t owner, TRangeInfo* range, TObjectParamLists* params)
{
    // The old range and parameters are released, so the record must be initialized. The new ones
    // are moved in and the caller must not release them. The request and its flags are left alone,
    // which keeps headers added earlier.
    start->fOwner = owner;
    TRangeInfo_Finalize(&start->fRangeInfo);
    start->fRangeInfo = *range;
    TObjectParamLists_Release(&start->fParams);
    start->fParams = *params;
}

}  // namespace

void TRangeStartInfo_Initialize(TRangeStartInfo* self)
{
    *self = TRangeStartInfo{};
    TRangeInfo_Clear(&self->fRangeInfo);
    TObjectParamLists_Clear(&self->fParams);
}

// The flag tells whether the request was ever set up; one that was not must not be tidied.
// Clearing the flags keeps a second call from tidying it twice.
void TRangeStartInfo_Finalize(TRangeStartInfo* self)
{
    TRangeInfo_Finalize(&self->fRangeInfo);
    TObjectParamLists_Release(&self->fParams);
    if (self->fRequestFlags & TOVA_RANGEINFO_REQUEST_INITIALIZED)
        TContentRequest_Tidy(&self->fRequest);
    self->fRequestFlags = 0;
}

// Both the URL and the validator are required, as a range without a validator could join parts of
// two different versions. A size of 0 or less is stored as 0, unknown. The record is changed only
// after every copy succeeded.
int32_t TRangeStartInfo_InitWithURL(uint32_t owner, const char* url, int32_t url_length, const char* validator,
                                    int32_t validator_length, int32_t size, const TObjectParamLists* params,
                                    TRangeStartInfo* out_start)
{
    if (!url || url_length <= 0 || !validator || validator_length <= 0)
        return TOVA_E_INVAL;
    TRangeInfo range;
    TRangeInfo_Clear(&range);
    range.fURL = FixedString_NewSS(url, url_length);
    range.fIfUnmodifiedSince = String_NewSS(validator, validator_length);
    range.fSize = size > 0 ? size : 0;
    TObjectParamLists copy;
    TObjectParamLists_Clear(&copy);
    if (!range.fURL || !range.fIfUnmodifiedSince || (params && TObjectParamLists_Copy(params, &copy) != TOVA_E_OK)) {
        TRangeInfo_Finalize(&range);
        return TOVA_E_NOMEM;
    }
    Replace(out_start, owner, &range, &copy);
    return TOVA_E_OK;
}

// Everything is copied, so the session info stays the caller's to finalize. On failure the start
// record keeps its old contents.
int32_t TRangeStartInfo_InitFromSessionInfo(uint32_t owner, const TRangeSessionInfo* info, TRangeStartInfo* out_start)
{
    TRangeInfo range;
    TObjectParamLists params;
    TObjectParamLists_Clear(&params);
    if (TRangeInfo_Copy(&info->fRangeInfo, &range) != TOVA_E_OK)
        return TOVA_E_NOMEM;
    if (TObjectParamLists_Copy(&info->fParams, &params) != TOVA_E_OK) {
        TRangeInfo_Finalize(&range);
        return TOVA_E_NOMEM;
    }
    Replace(out_start, owner, &range, &params);
    return TOVA_E_OK;
}

int32_t TRangeStartInfo_SetSize(void*, TRangeInfo* range, int32_t size)
{
    // The size is that of the whole, not of the part, so it must lie above the offset: with offset
    // 1000 a size of 1000 is refused and 1001 is taken.
    if (size <= 0 || size <= range->fOffset)
        return TOVA_E_INVAL;
    range->fSize = size;
    return TOVA_E_OK;
}

void TRangeSessionInfo_Finalize(TRangeSessionInfo* self)
{
    TObjectParamLists_Release(&self->fParams);
    TRangeInfo_Finalize(&self->fRangeInfo);
}

int32_t TRangeSessionInfo_ContentType(TBrowser* browser, const TRangeSessionInfo* info, int32_t* out_id)
{
    // Without a type the id is left unset, so the result must be checked before it is used.
    if (!info->fRangeInfo.fType)
        return TOVA_E_GENERIC;
    TovaLocked<const char, TString> text(info->fRangeInfo.fType);
    *out_id = MIMEInfo_IDFindByX(&browser->fMIMEInfo, text.get(), TString_Length(info->fRangeInfo.fType),
                                 TOVA_MIMEFIND_NAME);
    return TOVA_E_OK;
}

// ---- The downloader ----

int32_t TRangeDownloader_Initialize(TRangeDownloader* self, TBrowser* browser, TBK2Downloader* downloader)
{
    *self = TRangeDownloader{browser, downloader, nullptr, tova_std_memory_alloc(kReserveSize)};
    // Also returned when the reserve could not be allocated. The code that uses it checks for
    // null.
    return TOVA_E_OK;
}

void TRangeDownloader_Finalize(TRangeDownloader* self)
{
    if (self->fSession)
        TRangeDownloader_CancelAndEnd(self, self->fSession);
    // The call above releases the session only if the stop brought it to the downloaded state. Any
    // other session is released here, so that none outlives the downloader.
    if (self->fSession)
        ReleaseSession(self, self->fSession);
    if (self->fReservedMemory)
        tova_std_memory_free(self->fReservedMemory);
    self->fReservedMemory = nullptr;
}

int32_t TRangeDownloader_Start(TRangeDownloader* self, TRangeStartInfo* start, TRangeSession** out_session)
{
    *out_session = nullptr;
    // There is one session at a time. The former one must be ended before another can start.
    if (self->fSession)
        return TOVA_E_GENERIC;
    if (!start->fRangeInfo.fURL)
        return TOVA_E_INVAL;
    auto* session = static_cast<TRangeSession*>(tova_std_memory_zeroalloc(int32_t(sizeof(TRangeSession))));
    if (!session)
        return TOVA_E_NOMEM;
    session->fDownloader = self;
    session->fOwner = start->fOwner;
    session->fParams = start->fParams;
    // The parameters now belong to the session; clearing them here keeps the start record from
    // releasing them too. They are not given back if the start fails.
    TObjectParamLists_Clear(&start->fParams);
    self->fSession = session;
    int32_t result = TRangeInfo_AddRequestHeaders(&start->fRangeInfo, &start->fRequest, ClassOf(self),
                                                  start->fRequestFlags);
    // Set before the result is looked at, so that a request whose headers could not all be added
    // is still tidied below.
    start->fRequestFlags |= TOVA_RANGEINFO_REQUEST_INITIALIZED;
    const int32_t type = TypeOf(self, start->fRangeInfo.fType);
    if (result == TOVA_E_OK) {
        result = Open(self, session, &start->fRequest, &start->fRangeInfo);
        // Open took the request over, on failure too, so the start record must no longer count it
        // as its own.
        start->fRequestFlags = 0;
    }
    // Two failures meet here. If adding headers failed, the request is still the start record's
    // and is tidied; if Open failed, the flags are 0 and only the session is left to release.
    if (result != TOVA_E_OK) {
        if (start->fRequestFlags & TOVA_RANGEINFO_REQUEST_INITIALIZED)
            TContentRequest_Tidy(&start->fRequest);
        start->fRequestFlags = 0;
        ReleaseSession(self, session);
        return result;
    }
    *out_session = session;
    if (TBK2DLCont* c = ContainerOf(self, session))
        ApplyType(self, c, type);
    TBrowser_WakeUpHost(self->fBrowser);
    return TOVA_E_OK;
}

int32_t TRangeDownloader_Cancel(TRangeDownloader* self, TRangeSession* session)
{
    TBrowser_WakeUpHost(self->fBrowser);
    // The flag goes up before the containers are stopped, so that events raised by the stop
    // already report it as asked for.
    session->fFlags |= kStopAsked;
    const TBK2DLListener listener = ListenerOf(session);
    // A session whose notice was lost has left the downloading state but may still have a running
    // container, which is stopped directly. In the other states only the flag is set.
    if (session->fState == TOVA_RANGESESSION_ST_DOWNLOADING)
        TBK2Downloader_StopContainers(self->fDownloader, &listener);
    else if (session->fState == TOVA_RANGESESSION_ST_NOTICE_LOST)
        if (TBK2DLCont* c = ContainerOf(self, session))
            (void)TBK2DLCont_Stop(c);
    return 1;
}

// Does nothing for a session that is not the current one or has not reached the downloaded state.
// After a release the pointer is dead.
void TRangeDownloader_End(TRangeDownloader* self, TRangeSession* session)
{
    if (session != self->fSession || session->fState != TOVA_RANGESESSION_ST_DOWNLOADED)
        return;
    ReleaseSession(self, session);
    // The session's memory has just been given back, which is a good moment to renew a spent
    // reserve.
    if (!self->fReservedMemory)
        self->fReservedMemory = tova_std_memory_alloc(kReserveSize);
}

void TRangeDownloader_CancelAndEnd(TRangeDownloader* self, TRangeSession* session)
{
    (void)TRangeDownloader_Cancel(self, session);
    // Takes effect only if the stop has already brought the session to the downloaded state;
    // otherwise the session stays and must be ended later.
    TRangeDownloader_End(self, session);
}

int32_t TRangeDownloader_Restart(TRangeDownloader* self, TRangeSession* session, int32_t offset)
{
    if (session->fState != TOVA_RANGESESSION_ST_DOWNLOADED)
        return TOVA_E_INVAL;
    TBK2DLCont* c = ContainerOf(self, session);
    if (!c)
        return TOVA_E_INVAL;
    TRangeStartInfo start;
    TRangeStartInfo_Initialize(&start);
    start.fOwner = session->fOwner;
    // The range record lives in the container, so it is copied out, with the new offset, before
    // the container is deleted. A failure up to here leaves the session as it was.
    int32_t result = TBK2DLCont_GetRangeInfo(c, &start.fRangeInfo);
    if (result == TOVA_E_OK)
        result = TRangeInfo_SetOffset(&start.fRangeInfo, offset);
    if (result != TOVA_E_OK) {
        TRangeStartInfo_Finalize(&start);
        return result;
    }
    const int32_t type = TypeOf(self, start.fRangeInfo.fType);
    const TBK2DLListener listener = ListenerOf(session);
    TBK2Downloader_DeleteContainers(self->fDownloader, &listener);
    // Notices about the containers just deleted would name freed records.
    CancelNotices(self, session);
    // Listen accepts the opened event only in this state, and a stop asked for earlier must not
    // end the new transfer.
    session->fState = TOVA_RANGESESSION_ST_NONE;
    session->fResult = TOVA_E_OK;
    session->fFlags = 0;
    if (!start.fRangeInfo.fURL) {
        TRangeStartInfo_Finalize(&start);
        return TOVA_E_INVAL;
    }
    // The session's own request is used, so headers added to the session since the last transfer
    // go out with this one.
    result = TRangeInfo_AddRequestHeaders(&start.fRangeInfo, &session->fRequest, ClassOf(self),
                                          session->fRequestFlags);
    if (result == TOVA_E_OK)
        result = Open(self, session, &session->fRequest, &start.fRangeInfo);
    if (result != TOVA_E_OK) {
        TRangeStartInfo_Finalize(&start);
        session->fState = TOVA_RANGESESSION_ST_DOWNLOADED;
        // When the new transfer cannot be opened the session is freed, and the caller must drop
        // its pointer.
        ReleaseSession(self, session);
        if (!self->fReservedMemory)
            self->fReservedMemory = tova_std_memory_alloc(kReserveSize);
        return result;
    }
    // The request went with the transfer. The next AddHeader for this session sets up a new one.
    session->fRequestFlags = 0;
    if (TBK2DLCont* opened = ContainerOf(self, session))
        ApplyType(self, opened, type);
    TBrowser_WakeUpHost(self->fBrowser);
    TRangeStartInfo_Finalize(&start);
    return TOVA_E_OK;
}

int32_t TRangeDownloader_SessionInfo(TRangeDownloader* self, TRangeSession* session, TRangeSessionInfo* out_info)
{
    // Cleared before any check, so the caller can finalize the info whatever is returned.
    TObjectParamLists_Clear(&out_info->fParams);
    TRangeInfo_Clear(&out_info->fRangeInfo);
    TBK2DLCont* c = ContainerOf(self, session);
    if (session->fState != TOVA_RANGESESSION_ST_DOWNLOADED || !c)
        return TOVA_E_INVAL;
    int32_t result = TBK2DLCont_GetRangeInfo(c, &out_info->fRangeInfo);
    if (result != TOVA_E_OK)
        return result;
    result = TObjectParamLists_Copy(&session->fParams, &out_info->fParams);
    // A range record without a type gets the name of the container's current one, so a later start
    // can look it up again.
    if (result == TOVA_E_OK && !out_info->fRangeInfo.fType) {
        const char* name = MIMEInfo_IDToCS(&self->fBrowser->fMIMEInfo, TBK2DLCont_ContentType(c));
        out_info->fRangeInfo.fType = String_NewCS(name);
        if (!out_info->fRangeInfo.fType)
            result = TOVA_E_NOMEM;
    }
    if (result != TOVA_E_OK)
        TRangeSessionInfo_Finalize(out_info);
    return result;
}

int32_t TRangeDownloader_SetContentType(TRangeDownloader* self, TRangeSession* session, int32_t id)
{
    if (id == -1)
        return TOVA_E_INVAL;
    TBK2DLCont* c = ContainerOf(self, session);
    if (!c || TBK2DLCont_IsStream(c))
        return TOVA_E_GENERIC;
    TContent* content = TBK2DLCont_Content(c);
    content->fRequestedType = id;
    TContent_SetContentType(content, id, tova_true);
    // The range record is kept in step because Restart takes the type from it; otherwise the old
    // type would come back.
    if (TBK2DLCont_HasRangeInfo(c)) {
        const char* name = MIMEInfo_IDToCS(&self->fBrowser->fMIMEInfo, id);
        return TBK2DLCont_SetRangeType(c, name, int32_t(strlen(name)));
    }
    return TOVA_E_OK;
}

// Adds a header to a request not yet sent, and copies a range or validator into the range record
// so that the two agree. A session goes before a start record when both are given. For a session
// the header serves the next Restart, as the running transfer has already taken its request.
int32_t TRangeDownloader_AddHeader(TRangeDownloader* self, TRangeStartInfo* start, TRangeSession* session,
                                   const char* name, int32_t name_length, const char* value, int32_t value_length)
{
    if (!name || name_length <= 0 || !value)
        return TOVA_E_INVAL;
    TContentRequest* request = nullptr;
    uint32_t* flags = nullptr;
    TRangeInfo* range = nullptr;
    TBK2DLCont* c = nullptr;
    if (session) {
        request = &session->fRequest;
        flags = &session->fRequestFlags;
        c = ContainerOf(self, session);
    } else if (start) {
        request = &start->fRequest;
        flags = &start->fRequestFlags;
        range = &start->fRangeInfo;
    } else {
        return TOVA_E_INVAL;
    }
    TURLString url = range ? range->fURL : c && TBK2DLCont_Content(c) ? TContent_URL(TBK2DLCont_Content(c))
                                                                       : tova_handle_nil;
    // The first header added sets the request up, and the flag keeps later ones from wiping it.
    if (!(*flags & TOVA_RANGEINFO_REQUEST_INITIALIZED)) {
        if (TContentRequest_InitWithURL(request, ClassOf(self), (1u << 28) | (1u << 9), TOVA_CONTENT_METHOD_GET,
                                        tova_handle_nil, url, 0, nullptr) != TOVA_E_OK)
            return TOVA_E_INVAL;
        *flags |= TOVA_RANGEINFO_REQUEST_INITIALIZED;
    }
    if (!TContentRequest_AddHTTPHeaderX(request, name, 0, name_length, value, value_length))
        return TOVA_E_INVAL;
    // The name trimmed, then compared exactly.
    while (name_length > 0 && (*name == ' ' || *name == '\t'))
        ++name, --name_length;
    while (name_length > 0 && (name[name_length - 1] == ' ' || name[name_length - 1] == '\t'))
        --name_length;
    const auto is = [&](const char* word) {
        const int32_t n = int32_t(strlen(word));
        // The name may end in a colon: "Range:" has 6 characters, one more than the word, and
        // still matches.
        return (name_length == n || (name_length == n + 1 && name[n] == ':')) && memcmp(name, word, size_t(n)) == 0;
    };
    int32_t first = -1, last = -1;
    uint32_t added = 0;
    const char* validator = nullptr;
    int32_t validator_length = 0;
    if (is("Range")) {
        const char* eq = static_cast<const char*>(memchr(value, '=', size_t(value_length)));
        const char* dash = eq ? static_cast<const char*>(memchr(eq, '-', size_t(value + value_length - eq))) : nullptr;
        if (eq && dash && tova_ss_istreq_ss(value, int32_t(eq - value), "bytes", 5) &&
            !(value + value_length - eq == 2 && eq[1] == '*')) {
            const char* rest = nullptr;
            int32_t rest_length = 0;
            tova_bool overflow = tova_false;
            // For "bytes=100-499" first is 100 and last is 499, giving offset 100 and size 500. An
            // open end such as "bytes=100-" or a suffix such as "bytes=-500" leaves one side at
            // -1, and the range record is not changed.
            first = tova_ss_to_long(eq + 1, int32_t(dash - eq - 1), &rest, &rest_length, 10, &overflow);
            if (rest_length != 0 || dash == eq + 1 || overflow)
                first = -1;
            last = tova_ss_to_long(dash + 1, int32_t(value + value_length - dash - 1), &rest, &rest_length, 10,
                                   &overflow);
            if (rest_length != 0 || dash + 1 == value + value_length || overflow)
                last = -1;
            // The size is last + 1 and must lie above the offset: a range the
            // record cannot hold leaves it as it was.
            if (last == INT32_MAX || last < first)
                first = last = -1;
            // The flag is raised for an unusable range too, since the header itself is already in
            // the request.
            added = TOVA_RANGEINFO_REQUEST_RANGE;
        }
    } else if (is("If-Unmodified-Since")) {
        validator = value;
        validator_length = value_length;
        added = TOVA_RANGEINFO_REQUEST_VALIDATOR;
    }
    *flags |= added;
    // Both ends are needed. A session's range is kept in its container, a start record's in the
    // record itself.
    if (first >= 0 && last >= 0) {
        if (session) {
            if (c)
                (void)TBK2DLCont_SetRange(c, first, last);
        } else {
            range->fOffset = first;
            range->fSize = last + 1;
        }
    }
    // An empty validator raises its flag but leaves the stored one in place.
    if (validator && validator_length > 0) {
        if (session) {
            if (c && TBK2DLCont_SetRangeValidator(c, validator, validator_length) != TOVA_E_OK)
                return TOVA_E_NOMEM;
        } else {
            if (range->fIfUnmodifiedSince)
                tova_std_vhandle_free(range->fIfUnmodifiedSince);
            range->fIfUnmodifiedSince = String_NewSS(validator, validator_length);
            if (!range->fIfUnmodifiedSince)
                return TOVA_E_NOMEM;
        }
    }
    return TOVA_E_OK;
}

// ---- Helper applications ----

namespace {

// One above the largest length, so that a 3GPP content of exactly 512000 bytes still needs no
// resuming.
constexpr int32_t kMaxUnknown3GPP = 512001;

TStreamContent* HelperStreamOf(const TBrowserCommand* command, THelperApp* helpers)
{
    // Only these two commands are taken to name a helper's stream, so the field is not read for
    // others.
    if (!command || !helpers ||
        (command->fType != TOVA_BROWSER_CMD_HELPERSTART && command->fType != TOVA_BROWSER_CMD_HELPERDONE))
        return nullptr;
    return THelperApp_StreamContent(helpers, tova_pix(command->fHelperStream));
}

bool TypeIs(const char* name, const char* const* types, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (tova_ss_istreq_ss(name, int32_t(strlen(name)), types[i], int32_t(strlen(types[i]))))
            return true;
    return false;
}


}  // namespace

int32_t TRangeStartInfo_InitFromHelperApp(TBrowser* browser, const TBrowserCommand* command, void*,
                                          const TObjectParamLists* params, TRangeStartInfo* out_start)
{
    // Narrower than the lookup below, which also takes the done command: a start record is made
    // only as the helper starts.
    if (!command || command->fType != TOVA_BROWSER_CMD_HELPERSTART)
        return TOVA_E_INVAL;
    TStreamContent* stream = HelperStreamOf(command, &browser->fHelperApp);
    if (!stream)
        return TOVA_E_INVAL;
    TRangeInfo range;
    TRangeInfo_Clear(&range);
    TObjectParamLists copy;
    TObjectParamLists_Clear(&copy);
    int32_t result = TRangeInfo_FromStreamContent(&range, stream);
    if (result == TOVA_E_OK) {
        // The stream's type is written into the record by name, since that is how Start looks it
        // up.
        const char* name = MIMEInfo_IDToCS(&browser->fMIMEInfo, TStreamContent_ContentType(stream));
        range.fType = String_NewCS(name);
        if (!range.fType || (params && TObjectParamLists_Copy(params, &copy) != TOVA_E_OK))
            result = TOVA_E_NOMEM;
    }
    if (result != TOVA_E_OK) {
        TRangeInfo_Finalize(&range);
        return result;
    }
    // The owner already in the start record is kept, as the command names none.
    Replace(out_start, out_start->fOwner, &range, &copy);
    return TOVA_E_OK;
}

TBK2DLCont* TRangeDownloader_FindContainer(TRangeDownloader* self, const THTTPStream* stream)
{
    if (!self->fSession || !stream || !self->fBrowser->fHTTPChannel)
        return nullptr;
    const TBK2DLListener listener = ListenerOf(self->fSession);
    for (int32_t n = 0; TBK2DLCont* c = TBK2Downloader_NthContainer(self->fDownloader, &listener, n); ++n) {
        const TContentSpec* spec = TBK2DLCont_ContentSpec(c);
        // The channel is cast only after its class proved to be the browser's HTTP channel. The
        // match is by the stream's address.
        if (spec && spec->fChannel && spec->fChannelClass == &self->fBrowser->fHTTPChannel->fBase &&
            static_cast<const THTTPChannel*>(spec->fChannel)->fStream == stream)
            return c;
    }
    return nullptr;
}

int32_t TRangeDownloader_ResumeDecision(const TBrowser* browser, int32_t type, int32_t length, int32_t expected,
                                        int32_t received, tova_bool unfinished, TString header)
{
    // With the length unknown but the rest announced, the two together give the full size.
    // Otherwise it is just what has arrived.
    const int32_t held = length < 0 && expected >= 0 ? received + expected : received;
    if (length == 0)
        return -1;
    // The type and size rules apply only to an unfinished transfer. A finished one is judged by
    // its header alone.
    if (unfinished) {
        // The operator's own types are in the registry from the start-up on.
        const char* name = MIMEInfo_IDToCS(&browser->fMIMEInfo, type);
        static const char* const k3GPP[] = {"video/3gpp", "audio/3gpp"};
        static const char* const kFree[] = {"application/x-jam", "application/x-ucf-package"};
        static const char* const kKnownOnly[] = {"application/x-tvx-fullmusic", "application/x-character-overlay"};
        if (TypeIs(name, k3GPP, 2)) {
            // For 3GPP two unknowns mean a transfer of unknown length. A known length up to
            // 512000, or a known remainder, needs no resuming; a longer one goes on to the limits
            // below.
            if (length < 0 && expected < 0)
                return 1;
            if ((length > 0 && length < kMaxUnknown3GPP) || (length < 0 && expected >= 0))
                return 3;
        } else if (TypeIs(name, kKnownOnly, 2)) {
            if (length < 0)
                return -1;
        } else if (!TypeIs(name, kFree, 2)) {
            // For types in none of the lists an unknown length ends here, with 3 if the remainder
            // is known and -1 if not.
            if (length < 0 && expected >= 0)
                return 3;
            if (length < 0)
                return -1;
        }
        const TContentClass* klass = &browser->fContentClass;
        if (klass->fSizeLimitCount == 0)
            return -1;
        for (int32_t i = 0; i < klass->fSizeLimitCount; ++i) {
            if (klass->fSizeLimitList[i].fType == type) {
                // Compared with the length of the whole: a limit of 500000 gives 2 for 600000
                // bytes and lets 500000 pass. A type without an entry passes as well.
                if (klass->fSizeLimitList[i].fMax < length)
                    return 2;
                break;
            }
        }
        // Everything announced has arrived, for example 2000 of 2000 bytes, so nothing is left to
        // ask for.
        if (length > 0 && length == held)
            return 3;
    }
    if (!header)
        return -1;
    TovaLocked<const char, TString> text(header);
    TInetHeaderScan scan{{text.get(), TString_Length(header)}, {}, {}};
    // Only an outright "none" rules ranges out. A header without the field counts as resumable.
    if (tova_inet_find_header_field(&scan, "Accept-Ranges", 13) &&
        tova_ss_istreq_ss(scan.fValue.s, scan.fValue.len, "none", 4))
        return -1;
    return 0;
}

int32_t TRangeDownloader_CheckDownload(const TBrowserCommand* command, THelperApp* helpers)
{
    TStreamContent* stream = HelperStreamOf(command, helpers);
    if (!stream)
        return -1;
    // The HTTP stream's count of bytes still expected is known only as the
    // announced length less what arrived.
    const int32_t entity = TStreamContent_EntityLength(stream);
    const int32_t announced = TStreamContent_ContentLength(stream);
    const int32_t received = TStreamContent_CurrentLength(stream);
    // With 5000 announced and 1200 received 3800 are expected. No announced length, or more
    // received than announced, gives -1 for unknown.
    const int32_t expected = announced >= 0 && announced >= received ? announced - received : -1;
    // The start command stands for an unfinished transfer; with the done command the type and size
    // rules are skipped.
    return TRangeDownloader_ResumeDecision(helpers->fBrowser, TStreamContent_ContentType(stream), entity, expected,
                                           received, command->fType == TOVA_BROWSER_CMD_HELPERSTART,
                                           TStreamContent_HTTPHeader(stream));
}
