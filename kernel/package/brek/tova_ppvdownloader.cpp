// The pay-per-view downloader: its one session, the checks of every answer,
// the size rules and the host's notices.
#include "package/brek/tova_ppvdownloader.h"

#include <cstring>

#include "package/brek/tova_bk2dlwindow.h"

#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "package/brek/brek_multicontent.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// Runs one pay-per-view session at a time over TBK2Downloader, as a state machine fed by container
// events on one side and by host calls on the other. Listen receives the events, has headers, data
// and sizes checked, and moves fState before Notify posts the outcome to the host as a browser
// command. A plain run goes from sending to downloaded, then through TPPVDownloader_Continue to
// confirming and done, with a detour for collecting and fetching inclusions. Containers are found
// again through the listener made of the session and Listen, not through a list in the session.
// TPPVDownloader_EndSession frees a session and works only in its resting states. Further
// functions resume or restart a transfer, run the virus checks and recognise the links that start
// a session.
constexpr int32_t kReserveSize = 424;
// The status of a container that has no HTTP status. FinalCheck lets it pass and leaves the
// verdict to the flags and the error code.
constexpr int32_t kStatusNone = -1;
// The error that DownloadedResult may overlook on a ranged content whose header was in order.
constexpr int32_t kNetworkFailure = -187;
// Recorded on a payment content whose partial answer does not fit the range asked for, unless it
// already has an error.
constexpr int32_t kRangeFailure = -194;
// An error code that FinalCheck does not count as a failure.
constexpr int32_t kEmptyStatus = -599;
constexpr int32_t kNotModified = 304;

void Listen(void* user, TBK2DLCont* container, int32_t event, void*);

// This pair is the key by which the downloader tells a session's containers from others, so every
// count, lookup, stop and delete has to build it the same way.
TBK2DLListener ListenerOf(TPPVSession* session) { return {session, Listen}; }

int32_t CountOf(TPPVSession* s)
{
    const TBK2DLListener listener = ListenerOf(s);
    return TBK2Downloader_CountContainers(s->fDownloader->fDownloader, &listener);
}

// Index 0 is the page and the inclusions follow in the order they were fetched.
TBK2DLCont* NthOf(TPPVSession* s, int32_t n)
{
    const TBK2DLListener listener = ListenerOf(s);
    return TBK2Downloader_NthContainer(s->fDownloader->fDownloader, &listener, n);
}

// The page and, once a download window collected them, its inclusions.
int32_t TotalOf(const TPPVSession* s) { return s->fDLWindow ? TBK2DLWindow_InclusionCount(s->fDLWindow) + 1 : 1; }

bool IsRanged(const TBK2DLCont* c) { return TBK2DLCont_HasRangeInfo(c); }

// ---- Notices ----

void ReleaseReserve(TPPVDownloader* d)
{
    // The pointer is cleared because TPPVDownloader_EndSession looks at it to decide whether a new
    // reserve is needed.
    if (d->fReservedMemory) {
        tova_std_memory_free(d->fReservedMemory);
        d->fReservedMemory = nullptr;
    }
}

int32_t AnswerCollected(TBrowser*, TBrowserCommand* command, TBrowserReply* reply);

// Kinds 0 and 1 mark the start and end of the page, 2 and 3 those of the collecting, 4 and 5 those
// of the inclusions, 6 and 7 those of the confirmation. A failed post changes fState to
// TOVA_PPVSESSION_ST_NOTIFYFAILED, so a caller that sets a state after this call has to test for
// it first.
void Notify(TPPVSession* s, int32_t kind, TBK2DLCont* last, TBK2DLCont* payment, int32_t result)
{
    // Just the notice that the collecting is over carries the number of inclusions, and it is also
    // the one whose reply comes back, through AnswerCollected.
    const int32_t inclusions = kind == 3 && s->fDLWindow ? TBK2DLWindow_InclusionCount(s->fDLWindow) : 0;
    const TPPVNotice notice{kind, s, NthOf(s, 0), inclusions, last, payment, result, 0};
    if (TBrowser_PostDataCommand(s->fBrowser, TOVA_PPV_CMD_NOTIFY, 0, nullptr, kind == 3 ? AnswerCollected : nullptr,
                                 nullptr, nullptr, &notice, int32_t(sizeof notice)))
        return;
    // The reserve makes room for the stop that tells the host to end the session.
    s->fState = TOVA_PPVSESSION_ST_NOTIFYFAILED;
    ReleaseReserve(s->fDownloader);
    (void)TBrowser_PostUserCommand(s->fBrowser, TOVA_PPV_CMD_STOP, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Runs when a progress command is disposed of. The URL copy is the only thing the notice owns, the
// session and container pointers are borrowed.
void TidyProgress(TBrowserCommand* command)
{
    auto* progress = static_cast<TPPVProgress*>(command->u.fUser.fData);
    if (progress && progress->fURL)
        TFixedString_Delete(progress->fURL);
}

// Notices and progress reports carry the session pointer and are matched by it. Other commands do
// not match, so the stop that Notify posts after a failure survives a cancel.
tova_bool IsSessionCommand(const TBrowserCommand* command, uintptr_t session)
{
    if (command->fType == TOVA_PPV_CMD_NOTIFY)
        return uintptr_t(static_cast<const TPPVNotice*>(command->u.fUser.fData)->fSession) == session;
    if (command->fType == TOVA_PPV_CMD_PROGRESS)
        return uintptr_t(static_cast<const TPPVProgress*>(command->u.fUser.fData)->fSession) == session;
    return false;
}

// Queued commands hold bare pointers to the session and its containers. They have to go before
// either is freed, or the host would be handed dangling ones.
void CancelCommands(TPPVSession* s)
{
    const TBrowserCommandMatcher matcher{6, uintptr_t(s), uintptr_t(&IsSessionCommand), 0};
    TBrowser_CommandCancel(s->fBrowser, &matcher);
}

void PostProgress(TPPVSession* s, TBK2DLCont* c, int32_t received, int32_t expected)
{
    TURLString url = tova_handle_nil;
    // The report gets its own copy of the URL, as it may be delivered after the container has
    // gone. Without a URL it is still posted with a nil one.
    if (const TContentSpec* spec = TBK2DLCont_ContentSpec(c); spec && spec->fURL)
        (void)TBrowserCommand_CopyURL(spec->fURL, &url);
    TPPVProgress progress{s, url, received, expected, c, CountOf(s), TotalOf(s)};
    // A posted command owns the URL and frees it in TidyProgress. If the post fails the copy is
    // freed here, and the lost report has no other effect on the session.
    if (!TBrowser_PostDataCommand(s->fBrowser, TOVA_PPV_CMD_PROGRESS, 0, nullptr, nullptr, TidyProgress, nullptr,
                                  &progress, int32_t(sizeof progress)) &&
        url)
        TFixedString_Delete(url);
}

// ---- Checks ----

int32_t ParseValues(TPPVSession* s, TString header, bool store)
{
    // The parsed list points into the header text, so the lock has to last until the values have
    // been copied.
    TovaLocked<const char, TString> text(header);
    TPPVXHdrList list;
    TPPVXHdrVals_Parse(text.get(), TString_Length(header), &list, nullptr);
    const char* result = list.fValue[TOVA_BK2PPVXHDR_ETRESULT];
    const int32_t length = list.fLength[TOVA_BK2PPVXHDR_ETRESULT];
    // An answer without the result value makes the session uncharged, whatever store says. In the
    // done state it is an error, and Ended sets that state before it has the confirmation's answer
    // judged.
    if (length == 0) {
        if (s->fState == TOVA_PPVSESSION_ST_DONE)
            return TOVA_PPV_E_CHARGE;
        s->fFlags |= TOVA_PPVSESSION_FLAG_UNCHARGED;
        return TOVA_E_OK;
    }
    // The length is compared too, so "OKAY" is not taken for "OK". Upper and lower case count as
    // the same.
    const bool ok = length == 2 && strncasecmp(result, "OK", 2) == 0;
    const bool ng = length == 2 && strncasecmp(result, "NG", 2) == 0;
    int32_t checked = TOVA_E_OK;
    // This has to come before the flag is set below. A stored value such as "XX" is reported as a
    // charge error the first time and then marks the session uncharged, so a later look at it
    // passes. "NG" never sets the flag and stays an error while the session is charged.
    if (!ok && TPPVDownloader_IsCharged(nullptr, s))
        checked = TOVA_PPV_E_CHARGE;
    if (!ok && !ng && store)
        s->fFlags |= TOVA_PPVSESSION_FLAG_UNCHARGED;
    if (store) {
        // Filled in a local block first, so that a value SetAll refuses leaves the session's
        // earlier values complete.
        TBK2PPVXHdrVals values;
        TPPVXHdrVals_Initialize(&values);
        if (TPPVXHdrVals_SetAll(&values, &list))
            TPPVXHdrVals_Copy(&s->fValues, &values);
    }
    return checked;
}


// Judges an answer by its header: first whether the status fits the kind of request, then the
// range, then the charge values. With store false it is a preview for the header event, with store
// true the values are also kept.
int32_t StatusCheck(TPPVSession* s, TBK2DLCont* c, bool store)
{
    const TString header = TBK2DLCont_HTTPHeader(c);
    if (!header)
        return TOVA_PPV_E_NOHEADER;
    const int32_t status = TBK2DLCont_StatusCode(c);
    const bool ranged = IsRanged(c);
    if (status > 206) {
        // 503 has a result of its own only after the confirmation. During the download it is a
        // status error like any other.
        if (status == 503 && s->fState == TOVA_PPVSESSION_ST_DONE)
            return TOVA_PPV_E_UNAVAILABLE;
        // Above 206 just a 304 to a plain request goes on to the charge values. A ranged one is
        // refused with it.
        if (status != 304 || ranged)
            return TOVA_PPV_E_STATUS;
    } else if (status == 206) {
        // A part of the content that nobody asked for is refused.
        if (!ranged)
            return TOVA_PPV_E_STATUS;
        if (TBK2DLCont_CheckPartialHeader(c, header, false) != TOVA_E_OK)
            return TOVA_PPV_E_RANGE;
        if (!TBK2DLCont_HeaderHasContentRange(header))
            return TOVA_PPV_E_RANGECHECK;
        // The check against the requested position is made at the header event alone: by the end
        // of the transfer Ended has already moved the state on to done.
        if (s->fState == TOVA_PPVSESSION_ST_CONFIRMING) {
            const int32_t position = TBK2DLCont_CheckPartialHeader(c, header, true);
            if (position == TOVA_E_INVAL)
                return TOVA_PPV_E_RANGECHECK;
            if (position != TOVA_E_OK) {
                // An error recorded earlier is kept, as it tells more about the cause than this
                // one.
                if (!TBK2DLCont_IsError(c))
                    TContentSpec_SetErrorCode(TBK2DLCont_ContentSpec(c), kRangeFailure);
                return TOVA_PPV_E_FAILED;
            }
        }
    } else if ((status == 100 && !ranged) || (status == 200 && ranged) || (status != 100 && status != 200)) {
        // Of the remaining codes 200 is right for a plain request and 100 for a ranged one. A
        // ranged request answered with 200 is refused, since the whole content came and not the
        // part.
        return TOVA_PPV_E_STATUS;
    }
    // With three or more containers in the session the charge values are no longer read, so a
    // later inclusion's header cannot change them.
    if (CountOf(s) >= 3)
        return TOVA_E_OK;
    return ParseValues(s, header, store);
}

// A 304 answers a validation only when the channel bound a stored copy to
// the load; one nobody asked for leaves the content without a body.
bool Validated(const TBK2DLCont* c)
{
    const TContentSpec* spec = TBK2DLCont_ContentSpec(c);
    return spec && spec->fCacheType != 0;
}

// Gives the verdict without changing anything, so it can run at every data event. Later tests
// override earlier ones: the status, then the failed flag, then the cancelled flag, then the
// container's error. A cancelled session whose container also has a real error therefore ends as
// failed.
int32_t FinalCheck(const TPPVSession* s, const TBK2DLCont* c)
{
    const int32_t status = TBK2DLCont_StatusCode(c);
    const bool ranged = IsRanged(c);
    int32_t result;
    // Must stand before the general rule below, which accepts a 304 on a plain request.
    if (status == kNotModified && !ranged && !Validated(c))
        result = TOVA_PPV_E_STATUS;
    else if (status == 100 || status == 206)
        result = ranged ? int32_t(TOVA_E_OK) : TOVA_PPV_E_STATUS;
    else if (status == 200 || status == 304)
        result = ranged ? TOVA_PPV_E_STATUS : int32_t(TOVA_E_OK);
    else if (status == kStatusNone)
        result = TOVA_E_OK;
    else if (status == 503 && s->fState == TOVA_PPVSESSION_ST_DONE)
        result = TOVA_PPV_E_UNAVAILABLE;
    else
        result = TOVA_PPV_E_STATUS;
    if (s->fFlags & TOVA_PPVSESSION_FLAG_FAILED)
        result = TOVA_PPV_E_FAILED;
    if (s->fFlags & TOVA_PPVSESSION_FLAG_CANCELLED)
        result = TOVA_PPV_E_CANCELLED;
    const int32_t error = TBK2DLCont_ErrorCode(c);
    // An error code of 0 or kEmptyStatus does not count, even when the container says that it is
    // in error.
    if (TBK2DLCont_IsError(c) && error != 0 && error != kEmptyStatus)
        result = TOVA_PPV_E_FAILED;
    return result;
}

// With one of these codes DownloadedResult reports a failure whatever the other checks gave.
bool IsContainerFailure(int32_t error)
{
    return error == 10016 || error == 10020 || error == 10028 || error == 18 || error == 17;
}

int32_t DownloadedResult(TPPVSession* s, TBK2DLCont* c)
{
    // Both checks run even if the first already failed, because StatusCheck also stores the charge
    // values. Where both object, the final check's answer is the one reported.
    const int32_t final = FinalCheck(s, c);
    const int32_t status = StatusCheck(s, c, true);
    int32_t result = final == TOVA_E_OK ? status : final;
    // A ranged transfer that broke off can still count. After a network failure the header's
    // verdict replaces the failure if it is a success or a range check error, and a cancelled one
    // is a success when its header was in order.
    if (IsRanged(c)) {
        const bool network = TBK2DLCont_ErrorCode(c) == kNetworkFailure;
        if (final == TOVA_PPV_E_FAILED && network && (status == TOVA_E_OK || status == TOVA_PPV_E_RANGECHECK))
            result = status;
        else if (final == TOVA_PPV_E_CANCELLED && status == TOVA_E_OK)
            result = TOVA_E_OK;
    }
    if (IsContainerFailure(TBK2DLCont_ErrorCode(c)))
        result = TOVA_PPV_E_FAILED;
    return result;
}

// The size rules; false when the content is refused.
bool SizeAccepted(TPPVSession* s, TBK2DLCont* c, int32_t* out_received, int32_t* out_expected)
{
    const int32_t received = TContent_CurrentLength(TBK2DLCont_Content(c));
    int32_t size = TBK2DLCont_ExpectedLength(c);
    *out_received = received;
    *out_expected = size;
    int32_t offset = 0, remaining = 0;
    // Counts as ranged only when both the offset and the rest are known. Otherwise the content is
    // measured like a plain one.
    const bool ranged = IsRanged(c) && TBK2DLCont_RangeOffset(c, &offset) == TOVA_E_OK &&
                        TBK2DLCont_RangeRemaining(c, &remaining) == TOVA_E_OK;
    // More than the rest of a range of known size would leave a file longer
    // than the entity: refused as any content over its size.
    bool overlong = false;
    // With an offset of 600 and a rest of 400, an answer of 400 bytes fits, while one of 500 would
    // run past the end and is overlong.
    if (ranged && remaining < size) {
        // The size of the whole is unknown here. The content is neither stopped nor marked with an
        // error, the caller just posts no progress for it.
        if (remaining + offset <= 0)
            return false;
        overlong = true;
    }
    if (ranged) {
        *out_received = offset;
        *out_expected = remaining;
        // The rules below apply to the whole entity and not to the part under way: offset 600 and
        // rest 400 are judged as 1000.
        size = remaining + offset;
    }
    const int32_t type = TBK2DLCont_ContentType(c);
    // A page of unknown type is stopped without the too-large error. Once there are inclusions to
    // fetch this test no longer applies.
    if (!overlong && type == -1 && TotalOf(s) == 1) {
        (void)TBK2DLCont_Stop(c);
        return false;
    }
    // A negative limit, as without a browser, switches the total check off.
    const int32_t limit = s->fBrowser ? s->fBrowser->fBrowserWindowClass.fMaxPageSize : -1;
    bool accepted;
    const TContentClass* klass = s->fDownloader->fDownloader->fContentClass;
    // The first branch that fits decides, so the order matters: the total for the whole page comes
    // before the leave given to a resumed range, and that before the limits by type.
    if (overlong) {
        accepted = false;
    } else if (TotalOf(s) >= 2 && limit >= 0 && int64_t(s->fTotal) + size > limit) {
        // fTotal holds the contents already finished. With a limit of 100000, 80000 fetched and
        // 30000 to come, the sum of 110000 is refused. It is formed in 64 bits so that it cannot
        // overflow.
        accepted = false;
    } else if (ranged && TBK2DLCont_IsResumed(c)) {
        accepted = true;
    } else if (type == TOVA_MIMEID_PDF) {
        accepted = size <= TOVA_PPV_PDF_MAX;
    } else if (klass->fSizeLimitCount == 0) {
        // A content class without any size limits refuses everything that reaches this point.
        accepted = false;
    } else {
        accepted = true;
        // A type without an entry is accepted. If a type is listed twice the last entry decides.
        for (int32_t i = 0; i < klass->fSizeLimitCount; ++i)
            if (klass->fSizeLimitList[i].fType == type)
                accepted = klass->fSizeLimitList[i].fMax >= size;
    }
    if (!accepted) {
        // The code is set before the stop, so that whatever the stop sets off already finds the
        // reason in place.
        TContentSpec_SetErrorCode(TBK2DLCont_ContentSpec(c), TOVA_PPV_E_TOOLARGE);
        (void)TBK2DLCont_Stop(c);
    }
    return accepted;
}

// These results make it pointless to receive more. Failed, cancelled and unavailable are not among
// them and are left for the end event to report.
bool StopsOn(int32_t result, bool header)
{
    return result == TOVA_PPV_E_NOHEADER || result == TOVA_PPV_E_STATUS || result == TOVA_PPV_E_CHARGE ||
           result == TOVA_PPV_E_RANGECHECK || (header && result == TOVA_PPV_E_RANGE);
}

void DataEvent(TPPVSession* s, TBK2DLCont* c)
{
    // The status is looked at again with each piece of data, since flags and errors may have
    // changed since the header.
    if (StopsOn(FinalCheck(s, c), false)) {
        (void)TBK2DLCont_Stop(c);
        return;
    }
    // The answer to a confirmation gets no size check and no progress reports, as it arrives in
    // another state.
    if (s->fState != TOVA_PPVSESSION_ST_SENDING)
        return;
    int32_t received = 0, expected = 0;
    if (SizeAccepted(s, c, &received, &expected))
        PostProgress(s, c, received, expected);
}

int32_t Send(TPPVSession* s, TContentRequest* request, const TRangeInfo* range, bool values);

// The next inclusion the download window collected, asked as the page asked it.
int32_t FetchIncluded(TPPVSession* s, int32_t n)
{
    // n counts inclusions from 0 and leaves the page out, so inclusion n becomes container n + 1.
    const TURLString url = TBK2DLWindow_NthInclusionURL(s->fDLWindow, n);
    if (!url)
        return TOVA_E_INVAL;
    TContentRequest request;
    const int32_t made = TContentRequest_InitWithURL(&request, s->fDownloader->fDownloader->fContentClass, 0,
                                                     TOVA_CONTENT_METHOD_GET, tova_handle_nil, url,
                                                     TBK2DLWindow_Charset(s->fDLWindow), nullptr);
    // Send takes the request over, so there is nothing to tidy here. The charge values are not
    // sent with an inclusion.
    return made != TOVA_E_OK ? made : Send(s, &request, nullptr, false);
}

// Kind 5 takes the last content's final check; an inclusion its container lost fails it.
int32_t IncludedResult(TPPVSession* s, TBK2DLCont* last)
{
    int32_t result = FinalCheck(s, last);
    // Starts at 1 because the page was judged when its own download ended. The two codes found on
    // any inclusion fail the whole set, even if the last one went well.
    for (int32_t i = 1, n = CountOf(s); i < n; ++i) {
        const int32_t error = TBK2DLCont_ErrorCode(NthOf(s, i));
        if (error == 18 || error == 17)
            result = TOVA_PPV_E_FAILED;
    }
    return result;
}

void EndedIncluded(TPPVSession* s, TBK2DLCont* c, int32_t event)
{
    // Counts the page too. With a page and three inclusions TotalOf is 4: when the first inclusion
    // completes, 2 containers exist and index 2 - 1 = 1 is the next to fetch. At 4 nothing is left
    // and the set is reported.
    const int32_t fetched = CountOf(s);
    if (event == TOVA_BK2DL_EVENT_COMPLETED && fetched < TotalOf(s) && FinalCheck(s, c) == TOVA_E_OK) {
        // The state stays at sending from one inclusion to the next, which is why kind 4 is posted
        // for the first of them alone.
        if (FetchIncluded(s, fetched - 1) == TOVA_E_OK)
            return;
        s->fState = TOVA_PPVSESSION_ST_DOWNLOADED;
        s->fResult = TOVA_E_GENERIC;
        Notify(s, 5, c, nullptr, s->fResult);
        return;
    }
    // Reached after the last inclusion, but also when one was aborted, failed or was refused.
    // Those not yet fetched are then left out.
    s->fState = TOVA_PPVSESSION_ST_DOWNLOADED;
    s->fResult = IncludedResult(s, c);
    Notify(s, 5, c, nullptr, s->fResult);
}

// All three ways a transfer can end come here, and the state tells which transfer it was. In other
// states the end of a container is ignored.
void Ended(TPPVSession* s, TBK2DLCont* c, int32_t event)
{
    switch (s->fState) {
    case TOVA_PPVSESSION_ST_SENDING:
        // The page counts as well, so the total limit in SizeAccepted covers the page together
        // with its inclusions.
        s->fTotal += TContent_CurrentLength(TBK2DLCont_Content(c));
        if (TotalOf(s) > 1) {
            EndedIncluded(s, c, event);
            return;
        }
        s->fState = TOVA_PPVSESSION_ST_DOWNLOADED;
        s->fResult = DownloadedResult(s, c);
        Notify(s, 1, nullptr, nullptr, s->fResult);
        return;
    case TOVA_PPVSESSION_ST_CONFIRMING:
        // Set before the result is worked out, because the checks are stricter in the done state:
        // a missing result value becomes a charge error and a 503 becomes unavailable.
        s->fState = TOVA_PPVSESSION_ST_DONE;
        // Kept apart from fResult, which later steps overwrite. TPPVDownloader_MakeUserContent and
        // the clean-up at the end of the session both ask for this one.
        s->fFinalResult = DownloadedResult(s, c);
        s->fResult = s->fFinalResult;
        Notify(s, 7, nullptr, s->fPaymentContent, s->fResult);
        return;
    default: return;
    }
}

// A new container does not say what it is for, the state it opens in does: the page, a
// confirmation, the first inclusion or a resumed transfer.
void Opened(TPPVSession* s, TBK2DLCont* c)
{
    switch (s->fState) {
    case TOVA_PPVSESSION_ST_NONE:
        s->fState = TOVA_PPVSESSION_ST_SENDING;
        Notify(s, 0, nullptr, nullptr, TOVA_E_OK);
        return;
    case TOVA_PPVSESSION_ST_DOWNLOADED:
    case TOVA_PPVSESSION_ST_DONE:
        // A repeated confirmation replaces the earlier one. The comparison keeps the session from
        // deleting the container it is about to store.
        if (s->fPaymentContent && s->fPaymentContent != c)
            TBK2DLCont_Delete(s->fPaymentContent);
        s->fPaymentContent = c;
        s->fState = TOVA_PPVSESSION_ST_CONFIRMING;
        Notify(s, 6, nullptr, c, s->fResult);
        return;
    case TOVA_PPVSESSION_ST_COLLECTED:
        s->fState = TOVA_PPVSESSION_ST_SENDING;
        Notify(s, 4, c, nullptr, TOVA_E_OK);
        return;
    // A resumed transfer goes on without a new start notice, as the host has already had one for
    // it.
    case TOVA_PPVSESSION_ST_SENDING_RANGEDL: s->fState = TOVA_PPVSESSION_ST_SENDING; return;
    default: return;
    }
}

void WindowEvent(TPPVSession* s, int32_t event, TBK2DLWindow* window)
{
    // Events of a window other than the session's own are dropped. For this reason
    // TPPVDownloader_CollectIncluded stores the window before it starts it.
    if (!window || window != s->fDLWindow)
        return;
    if (event == TOVA_BK2DL_EVENT_WINDOW_STARTED) {
        s->fState = TOVA_PPVSESSION_ST_COLLECTING;
        Notify(s, 2, nullptr, nullptr, TOVA_E_OK);
        return;
    }
    s->fState = TOVA_PPVSESSION_ST_COLLECTED;
    // Any failure of the window is reported as the one general error, and AnswerCollected then
    // refuses to fetch.
    s->fResult = TBK2DLWindow_Result(window) != TOVA_E_OK ? int32_t(TOVA_E_GENERIC) : int32_t(TOVA_E_OK);
    // What it collected stays with the window record.
    TBK2DLWindow_CloseWindow(window);
    Notify(s, 3, nullptr, nullptr, s->fResult);
}

// The host's yes to the collected inclusions: the first is fetched, the
// others as each one before it completes.
int32_t AnswerCollected(TBrowser*, TBrowserCommand* command, TBrowserReply* reply)
{
    const auto* notice = static_cast<const TPPVNotice*>(command->u.fUser.fData);
    TPPVSession* s = notice ? notice->fSession : nullptr;
    // A no from the host, or an answer that comes too late, leaves the state as it is. From the
    // collected state the host can still confirm or end the session.
    if (!s || s != s->fDownloader->fSession || s->fState != TOVA_PPVSESSION_ST_COLLECTED || reply->fAnswer == 0 ||
        TotalOf(s) < 2 || s->fResult != TOVA_E_OK)
        return 1;
    // If the first fetch fails no container will report an end, so the closing notice has to be
    // posted from here.
    if (FetchIncluded(s, 0) != TOVA_E_OK) {
        s->fState = TOVA_PPVSESSION_ST_DOWNLOADED;
        s->fResult = TOVA_E_GENERIC;
        Notify(s, 5, nullptr, nullptr, s->fResult);
        return 0;
    }
    TBrowser_WakeUpApplication(s->fBrowser);
    return 1;
}

// The HTTP channel still serving the container's content, none.
THTTPChannel* ChannelOf(const TPPVSession* s, const TBK2DLCont* c)
{
    const TContentSpec* spec = TBK2DLCont_ContentSpec(c);
    const THTTPChannelClass* http = s->fBrowser ? s->fBrowser->fHTTPChannel : nullptr;
    // The class pointer is compared before the cast, since a content may be served by a channel of
    // another kind.
    return spec && http && spec->fChannel && spec->fChannelClass == &http->fBase
               ? static_cast<THTTPChannel*>(spec->fChannel)
               : nullptr;
}

// The one entry point for downloader events. The user pointer is the session given in ListenerOf,
// and object is used as a window for window events alone.
void Listen(void* user, TBK2DLCont* c, int32_t event, void* object)
{
    auto* s = static_cast<TPPVSession*>(user);
    switch (event) {
    case TOVA_BK2DL_EVENT_OPENED: Opened(s, c); return;
    case TOVA_BK2DL_EVENT_HEADER:
        // Done before the status check, which reads the container's header.
        if (THTTPChannel* channel = ChannelOf(s, c))
            TPPVDownloader_StoreNotModifiedHeader(channel);
        // Previews the answer without storing its values. They are taken over when the transfer
        // ends, so a header that is refused here does not replace the ones the session has.
        if (StopsOn(StatusCheck(s, c, false), true))
            (void)TBK2DLCont_Stop(c);
        else
            DataEvent(s, c);
        return;
    case TOVA_BK2DL_EVENT_DATA:
    case TOVA_BK2DL_EVENT_PROGRESS: DataEvent(s, c); return;
    case TOVA_BK2DL_EVENT_ABORTED:
    case TOVA_BK2DL_EVENT_FAILED:
    // The event itself matters only for inclusions, where a completed one leads to the next fetch.
    case TOVA_BK2DL_EVENT_COMPLETED: Ended(s, c, event); return;
    case TOVA_BK2DL_EVENT_WINDOW_STARTED:
    case TOVA_BK2DL_EVENT_WINDOW_DONE: WindowEvent(s, event, static_cast<TBK2DLWindow*>(object)); return;
    default: return;
    }
}

// Sends the request, taken over; the values go with it while the session is charged.
int32_t Send(TPPVSession* s, TContentRequest* request, const TRangeInfo* range, bool values)
{
    // A content the request came with must not stand in for the one asked for.
    if (request->fSrcContent) {
        // Cleared after the delete, so that tidying the request later does not free it a second
        // time.
        TContent_Delete(request->fSrcContent);
        request->fSrcContent = nullptr;
    }
    // A session marked uncharged sends none of its values, even if the caller asks for them.
    if (values && TPPVDownloader_IsCharged(nullptr, s)) {
        // The request may have come without extra headers, so an empty string is made to append
        // to.
        if (!request->fHeaders && !(request->fHeaders = String_NewSS(nullptr, 0))) {
            TContentRequest_Tidy(request);
            return TOVA_E_NOMEM;
        }
        TStringCookie cookie;
        TStringCookie_Open(request->fHeaders, &cookie);
        const bool appended = TPPVXHdrVals_AppendHeaders(&s->fValues, request->fHeaders, &cookie);
        (void)TStringCookie_Close(request->fHeaders, &cookie);
        // The cookie is already closed here. Each failure path tidies the request itself, because
        // callers treat it as gone once they have called.
        if (!appended) {
            TContentRequest_Tidy(request);
            return TOVA_E_NOMEM;
        }
    }
    TBK2DLRequest dl;
    const TBK2DLListener listener = ListenerOf(s);
    (void)TBK2DLRequest_InitByMove(&dl, request, &listener);
    TBK2DLCont* c = nullptr;
    // The request now belongs to dl, which is tidied whether or not the open succeeded. The
    // container returned in c is not used: the session learns of it through the opened event.
    const int32_t opened = TBK2Downloader_Open(s->fDownloader->fDownloader, &dl, range, &c);
    TBK2DLRequest_Tidy(&dl);
    return opened;
}

// A session that failed leaves nothing to be shown again: its contents are
// not kept, and the window's history forgets the first one's page but for
// the entry it shows now, which is fetched anew when returned to.
void Discard(TPPVSession* s)
{
    // Covers the contents of the whole session, while the history below is searched for the first
    // one's URL alone.
    for (int32_t i = 0, n = CountOf(s); i < n; ++i)
        if (TContentSpec* spec = TBK2DLCont_ContentSpec(NthOf(s, i)))
            TContentSpec_DoNotCache(spec);
    auto* window = static_cast<TBrowserWindow*>(s->fWindow);
    const TBK2DLCont* first = NthOf(s, 0);
    const TContentSpec* spec = first ? TBK2DLCont_ContentSpec(first) : nullptr;
    if (!window || !spec || !spec->fURL)
        return;
    const TURLStringText url(spec->fURL);
    TBrowserHistory* history = &window->fHistory;
    for (tova_pix entry = history->fHeadEntry; entry;) {
        // Read before anything is deleted, as the entry may be gone by the time the walk moves on.
        const tova_pix next = iTBrowserHistory_NextEntry(history, entry);
        bool drop = false;
        // The pin ends with this statement. The entry is deleted after it, which is why the
        // decision is carried out in a flag.
        if (const THistoryEntryPin record{history, entry};
            record && iTBrowserHistory_EntryURLIs(record.Get(), url.Text(), url.Length())) {
            if (record->fCurrent)
                record->fNodeFlags |= kBrowserHistoryNode_Reload;
            else
                drop = true;
        }
        // Entries grafted on the one dropped go with it: the walk starts again.
        if (drop)
            iTBrowserHistory_DeleteEntry(history, entry);
        // Starting again from the head still comes to an end, because each restart follows a
        // deletion and leaves fewer entries.
        entry = drop ? history->fHeadEntry : next;
    }
}

// Frees just what the session record owns. Containers and queued commands refer to the record and
// must be gone before, which TPPVDownloader_EndSession sees to.
void DeleteSession(TPPVSession* s)
{
    if (s->fDLWindow)
        TBK2DLWindow_Delete(s->fDLWindow);
    TObjectParamLists_Release(&s->fParams);
    tova_std_memory_free(s);
}

// The session wins when both are given. Null means that there is nowhere to put a value.
TBK2PPVXHdrVals* BlockOf(TPPVStartInfo* start, TPPVSession* session)
{
    return session ? &session->fValues : start ? start->fValues : nullptr;
}

// A session ended at once, as a done one, whatever it was doing.
void EndAsDone(TPPVDownloader* self, TPPVSession* s)
{
    // TPPVDownloader_EndSession refuses a session that is still busy, so the state is forced to
    // one it accepts.
    s->fState = TOVA_PPVSESSION_ST_DONE;
    TPPVDownloader_EndSession(self, s);
}

// A send that failed ends its session; one that went has the application
// woken to run it.
int32_t SentOrEnded(TPPVDownloader* self, TPPVSession* s, int32_t result)
{
    // The session is freed on this path, so a caller must not touch its pointer after a failure.
    if (result != TOVA_E_OK) {
        EndAsDone(self, s);
        return result;
    }
    TBrowser_WakeUpApplication(self->fBrowser);
    return TOVA_E_OK;
}

}  // namespace

// Always answers OK. If the reserve cannot be had the pointer is null, and the end of a session
// tries again.
int32_t TPPVDownloader_Initialize(TPPVDownloader* self, TBrowser* browser, TBK2Downloader* downloader)
{
    *self = TPPVDownloader{browser, downloader, nullptr, tova_std_memory_alloc(kReserveSize)};
    return TOVA_E_OK;
}

void TPPVDownloader_Finalize(TPPVDownloader* self)
{
    // A cancelled session may still be in a state that does not end, so it can be left over after
    // this call.
    if (self->fSession)
        TPPVDownloader_CancelAndEnd(self, self->fSession);
    // A session not in a state that ends is let go with its containers all the same.
    if (TPPVSession* s = self->fSession)
        EndAsDone(self, s);
    // Comes last, because ending a session allocates a new reserve when there is none.
    ReleaseReserve(self);
}

void TPPVStartInfo_Initialize(TPPVStartInfo* self, TBrowser* browser)
{
    *self = TPPVStartInfo{};
    self->fBrowser = browser;
    // No type known yet, the same -1 that the contents use for an unknown type.
    self->fContentTypeId = -1;
}

void TPPVStartInfo_Finalize(TPPVStartInfo* self)
{
    // The flag tells who owns the request. TPPVDownloader_Start clears it when the request passes
    // to Send, and tidying it here as well would free it twice.
    if (self->fRequestInitialized)
        TContentRequest_Tidy(&self->fRequest);
    self->fRequestInitialized = false;
    TRangeInfo_Finalize(&self->fRangeInfo);
    TObjectParamLists_Release(&self->fParams);
    if (self->fValues)
        tova_std_memory_free(self->fValues);
    self->fValues = nullptr;
}

// Builds the session, moves the start record's parameters and request into it and sends. Values
// are copied and stay with the start record, which the caller still has to finalize.
int32_t TPPVDownloader_Start(TPPVDownloader* self, TPPVStartInfo* start, TPPVSession** out_session)
{
    *out_session = nullptr;
    if (!start->fRequestInitialized)
        return TOVA_E_INVAL;
    // There is one session at a time: the earlier one has to be ended first.
    if (self->fSession)
        return TOVA_E_GENERIC;
    // Zeroed memory leaves the flags, the result, the window and the payment content empty. Only
    // the fields set below start with something else.
    auto* s = static_cast<TPPVSession*>(tova_std_memory_zeroalloc(int32_t(sizeof(TPPVSession))));
    if (!s)
        return TOVA_E_NOMEM;
    s->fBrowser = self->fBrowser;
    s->fDownloader = self;
    // Stays unequal to TOVA_E_OK until a confirmation has succeeded, so a session that ends
    // earlier has its contents discarded.
    s->fFinalResult = -1;
    s->fWindow = start->fWindow;
    if (start->fValues)
        TPPVXHdrVals_Copy(&s->fValues, start->fValues);
    // A move in two steps: the structure is copied and the source cleared, so that just one side
    // frees the lists.
    s->fParams = start->fParams;
    TObjectParamLists_Clear(&start->fParams);
    // Set before the send, because TPPVDownloader_EndSession, which cleans up after a failed one,
    // ignores a session that is not the current one.
    self->fSession = s;
    const bool ranged = start->fRangeInfo.fURL != tova_handle_nil;
    int32_t result = ranged ? TRangeInfo_AddRequestHeaders(&start->fRangeInfo, &start->fRequest,
                                                           self->fDownloader->fContentClass,
                                                           TOVA_RANGEINFO_REQUEST_INITIALIZED)
                            : int32_t(TOVA_E_OK);
    if (result == TOVA_E_OK) {
        // Send takes the request over even when it fails, so the start record must give it up
        // before the call. If the range headers could not be added the flag stays set and the
        // start record still owns it.
        start->fRequestInitialized = false;
        result = Send(s, &start->fRequest, ranged ? &start->fRangeInfo : nullptr, true);
    }
    if (result == TOVA_E_OK)
        *out_session = s;
    return SentOrEnded(self, s, result);
}

// Takes the session apart in a fixed order: queued commands, cached traces, containers and at last
// the record itself. A busy session is left alone without a word, so callers who must be rid of it
// cancel first.
void TPPVDownloader_EndSession(TPPVDownloader* self, TPPVSession* session)
{
    if (!session || session != self->fSession)
        return;
    const int32_t state = session->fState;
    if (state != TOVA_PPVSESSION_ST_DONE && state != TOVA_PPVSESSION_ST_DOWNLOADED &&
        state != TOVA_PPVSESSION_ST_SENDING_RANGEDL && state != TOVA_PPVSESSION_ST_COLLECTED &&
        state != TOVA_PPVSESSION_ST_NOTIFYFAILED)
        return;
    CancelCommands(session);
    // fFinalResult is -1 until a confirmation has been judged, so an unconfirmed session is
    // discarded as well. This needs the containers, which are deleted further down.
    if (session->fResult != TOVA_E_OK || session->fFinalResult != TOVA_E_OK)
        Discard(session);
    // Cleared before the containers go, so that TPPVDownloader_FindContent cannot reach one that
    // is being deleted.
    self->fSession = nullptr;
    if (session->fPaymentContent)
        TBK2DLCont_Delete(session->fPaymentContent);
    const TBK2DLListener listener = ListenerOf(session);
    TBK2Downloader_DeleteContainers(self->fDownloader, &listener);
    DeleteSession(session);
    // The reserve is spent when a notice could not be posted. It is renewed here for the next
    // session.
    if (!self->fReservedMemory)
        self->fReservedMemory = tova_std_memory_alloc(kReserveSize);
}

// Asks for a stop but does not end the session. The answer is true for any session given, even
// when there was nothing to stop in its state.
tova_bool TPPVDownloader_Cancel(TPPVDownloader* self, TPPVSession* session)
{
    if (!session)
        return false;
    // FinalCheck turns this flag into the cancelled result when the stopped container reports its
    // end.
    session->fFlags |= TOVA_PPVSESSION_FLAG_CANCELLED;
    const TBK2DLListener listener = ListenerOf(session);
    if (session->fState == TOVA_PPVSESSION_ST_SENDING)
        TBK2Downloader_StopContainers(self->fDownloader, &listener);
    else if (session->fState == TOVA_PPVSESSION_ST_COLLECTING && session->fDLWindow)
        TBK2DLWindow_Stop(session->fDLWindow);
    else if ((session->fState == TOVA_PPVSESSION_ST_CONFIRMING ||
              session->fState == TOVA_PPVSESSION_ST_NOTIFYFAILED) &&
             session->fPaymentContent)
        (void)TBK2DLCont_Stop(session->fPaymentContent);
    return true;
}

void TPPVDownloader_Abort(TPPVDownloader* self, TPPVSession* session)
{
    (void)TPPVDownloader_Cancel(self, session);
    TBrowser_WakeUpApplication(self->fBrowser);
}

// The second step has an effect only if the cancel left the session in a state that can end.
// Otherwise the session stays, as TPPVDownloader_Finalize allows for.
void TPPVDownloader_CancelAndEnd(TPPVDownloader* self, TPPVSession* session)
{
    TPPVDownloader_Abort(self, session);
    TPPVDownloader_EndSession(self, session);
}

// With a next request it confirms a finished download. Without one it repeats a confirmation that
// is already done, at the same URL.
int32_t TPPVDownloader_Continue(TPPVDownloader* self, TPPVSession* session, const TPPVNextRequest* next)
{
    if (!session || session != self->fSession)
        return TOVA_E_INVAL;
    TURLString url = tova_handle_nil;
    if (next) {
        // The host may go straight to the confirmation without fetching the inclusions that were
        // collected.
        if (session->fState == TOVA_PPVSESSION_ST_COLLECTED)
            session->fState = TOVA_PPVSESSION_ST_DOWNLOADED;
        if (session->fState != TOVA_PPVSESSION_ST_DOWNLOADED || !next->fURL)
            return TOVA_E_INVAL;
        // Opened passes this on in the kind 6 notice, so the host sees there whether this was the
        // last request.
        session->fResult = next->fLast ? 1 : 0;
        if (!TPPVDownloader_IsCharged(nullptr, session)) {
            // An uncharged session has nothing to confirm on the server. The host still gets the
            // two notices of a confirmation, one after the other, and no request is sent.
            Notify(session, 6, nullptr, nullptr, session->fResult);
            // If the first notice could not be posted the state says so, and setting it to done
            // would hide that.
            if (session->fState != TOVA_PPVSESSION_ST_NOTIFYFAILED) {
                session->fState = TOVA_PPVSESSION_ST_DONE;
                Notify(session, 7, nullptr, nullptr, session->fResult);
            }
            TBrowser_WakeUpApplication(self->fBrowser);
            return TOVA_E_OK;
        }
        url = next->fURL;
        if (next->fLast &&
            TPPVDownloader_SetXHeaderValue(self, nullptr, session, TOVA_BK2PPVXHDR_ETRESULT, "ER", 2) != TOVA_E_OK)
            return TOVA_E_NOMEM;
    } else {
        if (session->fState != TOVA_PPVSESSION_ST_DONE || !session->fPaymentContent)
            return TOVA_E_INVAL;
        // Borrowed from the payment content, which Opened deletes when the repeated one arrives.
        // The request is built from it before that can happen.
        url = TBK2DLCont_ContentSpec(session->fPaymentContent)->fURL;
        if (TPPVDownloader_SetXHeaderValue(self, nullptr, session, TOVA_BK2PPVXHDR_ETRETRY, "ON", 2) != TOVA_E_OK)
            return TOVA_E_NOMEM;
    }
    TContentRequest request;
    if (TContentRequest_InitWithURL(&request, self->fDownloader->fContentClass, TOVA_PPV_REQUEST_CONTINUED,
                                    TOVA_CONTENT_METHOD_GET, tova_handle_nil, url, 0, nullptr) != TOVA_E_OK)
        return TOVA_E_NOMEM;
    // Unlike in TPPVDownloader_Start, a failed send does not end the session, so the host can try
    // again or end it.
    const int32_t result = Send(session, &request, nullptr, true);
    TBrowser_WakeUpApplication(self->fBrowser);
    return result;
}

int32_t TPPVDownloader_CollectIncluded(TPPVDownloader* self, TPPVSession* session)
{
    // Needs the page alone and no earlier window, so the inclusions of a session are collected
    // once.
    if (!session || session != self->fSession || session->fState != TOVA_PPVSESSION_ST_DOWNLOADED ||
        CountOf(session) != 1 || session->fDLWindow)
        return TOVA_E_INVAL;
    TBK2DLWindow* window = nullptr;
    int32_t result = TBK2Downloader_NewWindow(self->fDownloader, NthOf(session, 0), &window);
    if (result != TOVA_E_OK)
        return result;
    // The window's first step may already tell the document's start.
    session->fDLWindow = window;
    // The window is already stored in the session, as WindowEvent would ignore its first event
    // otherwise.
    result = TBK2DLWindow_Start(window);
    if (result != TOVA_E_OK) {
        // The session lets go of the window before it is deleted, or DeleteSession would delete it
        // again.
        session->fDLWindow = nullptr;
        TBK2DLWindow_Delete(window);
        return result;
    }
    TBrowser_WakeUpApplication(self->fBrowser);
    return TOVA_E_OK;
}

TBK2DLCont* TPPVDownloader_FindContent(TPPVDownloader* self, const TContentSpec* item)
{
    TPPVSession* s = self->fSession;
    if (!s || !item)
        return nullptr;
    // Compares the specification by address, so a copy of it is not found.
    for (int32_t i = 0, n = CountOf(s); i < n; ++i)
        if (TBK2DLCont* c = NthOf(s, i); c && TBK2DLCont_ContentSpec(c) == item)
            return c;
    return nullptr;
}

int32_t TPPVDownloader_NumOfContents(TPPVDownloader*, TPPVSession* session)
{
    const int32_t count = session ? CountOf(session) : 0;
    // A negative count from the downloader is reported as no contents.
    return count < 0 ? 0 : count;
}

// A session counts as charged from the start, until ParseValues finds an answer that says
// otherwise.
tova_bool TPPVDownloader_IsCharged(const void*, const TPPVSession* session)
{
    return !(session->fFlags & TOVA_PPVSESSION_FLAG_UNCHARGED);
}

int32_t TPPVDownloader_Idle() { return 0; }

void TPPVDownloader_StoreNotModifiedHeader(THTTPChannel* channel)
{
    // Only a 304 to a request that validated a stored copy qualifies. For others the content keeps
    // the header it has.
    if (!channel || !THTTPChannel_IsValidating(channel) || channel->fStatusCode != kNotModified || !channel->fStream)
        return;
    TContentSpec* spec = channel->fContentSpec;
    TContentCoreSpec* core = spec ? spec->fCoreSpec : nullptr;
    const TString answer = THTTPStream_GetResponseHeader(channel->fStream);
    if (!core || !answer)
        return;
    // The new copy is made before the old header is freed, so a memory failure leaves the old one
    // in place and is recorded as the content's error.
    const TString copy = String_NewTS(answer);
    if (!copy) {
        TContentSpec_SetErrorCode(spec, TOVA_E_NOMEM);
        return;
    }
    if (core->fHeader)
        tova_std_vhandle_free(core->fHeader);
    core->fHeader = copy;
}

tova_bool TPPVDownloader_HasCleanSession(const TPPVSession* session)
{
    return session && session->fLastWord == 0;
}

int32_t TPPVDownloader_SetXHeaderValue(TPPVDownloader*, TPPVStartInfo* start, TPPVSession* session, int32_t index,
                                       const char* value, int32_t length)
{
    // With a session given, its values are changed and the start record is not looked at.
    TBK2PPVXHdrVals* block = BlockOf(start, session);
    if (!block)
        return TOVA_E_INVAL;
    return TPPVXHdrVals_Replace(block, index, value, length);
}

int32_t TPPVDownloader_ResumeCheck(TBK2DLCont* container)
{
    const TString header = TBK2DLCont_HTTPHeader(container);
    if (!header || !container->fDownloader->fBrowser)
        return -1;
    const int32_t received = TContent_CurrentLength(TBK2DLCont_Content(container));
    int32_t counted = -1;
    if (TStreamContent* stream = TBK2DLCont_StreamContent(container)) {
        const int32_t announced = TStreamContent_ContentLength(stream);
        // What the stream still has to deliver: with 1000 announced and 400 received this is 600.
        // If less was announced than has come the figure is of no use and -1 stands for unknown.
        counted = announced >= received ? announced - received : -1;
    }
    return TRangeDownloader_ResumeDecision(container->fDownloader->fBrowser, TBK2DLCont_ContentType(container),
                                           TBK2DLCont_ContentLength(container), counted, received,
                                           !TBK2DLCont_IsDone(container), header);
}

namespace {

// Confirming and collecting are not among them, as the last container is then not a download that
// could go on.
bool ResumableState(int32_t state)
{
    return state == TOVA_PPVSESSION_ST_SENDING_RANGEDL || state == TOVA_PPVSESSION_ST_SENDING ||
           state == TOVA_PPVSESSION_ST_DONE || state == TOVA_PPVSESSION_ST_DOWNLOADED;
}

TBK2DLCont* LastOf(TPPVSession* s)
{
    const int32_t count = CountOf(s);
    return count > 0 ? NthOf(s, count - 1) : nullptr;
}

// A plain content's range information names its type as the registry does.
int32_t RangeOfLast(TPPVSession* s, TBK2DLCont* c, TRangeInfo* range)
{
    const int32_t result = TBK2DLCont_GetRangeInfo(c, range);
    // A type already in the range information is kept.
    if (result != TOVA_E_OK || range->fType)
        return result;
    const char* name = MIMEInfo_IDToCS(&s->fBrowser->fMIMEInfo, TBK2DLCont_ContentType(c));
    // A type the registry has no name for is no error, the field then stays empty.
    return name && !(range->fType = String_NewCS(name)) ? int32_t(TOVA_E_NOMEM) : int32_t(TOVA_E_OK);
}

// The range request of the last content, with the values its answer gave.
int32_t PrepareResume(TPPVSession* s, TBK2DLCont* c, int32_t value, bool confirm, TRangeInfo* range,
                      TContentRequest* request)
{
    // Fills the caller's range in place, so the caller finalizes it on failure too. The request is
    // different: after a failure there is none left to tidy.
    int32_t result = RangeOfLast(s, c, range);
    if (result != TOVA_E_OK)
        return result;
    (void)TRangeInfo_SetOffset(range, value);
    // A position set through TPPVDownloader_SetRangeStart goes before the caller's value and is
    // used once: with value 400 and a start of 600 the request begins at 600, the next one at its
    // own value.
    if (s->fRangeStart > 0) {
        (void)TRangeInfo_SetOffset(range, s->fRangeStart);
        s->fRangeStart = 0;
    }
    // Values are taken over only when the host confirmed.
    if (const TString header = TBK2DLCont_HTTPHeader(c))
        (void)ParseValues(s, header, confirm);
    TContentClass* klass = s->fDownloader->fDownloader->fContentClass;
    result = TContentRequest_InitWithURL(request, klass, 0, TOVA_CONTENT_METHOD_GET, tova_handle_nil, range->fURL, 0,
                                         nullptr);
    if (result != TOVA_E_OK)
        return result;
    result = TRangeInfo_AddRequestHeaders(range, request, klass, TOVA_RANGEINFO_REQUEST_INITIALIZED);
    // The request was made by the step before, so it has to be given up here.
    if (result != TOVA_E_OK)
        TContentRequest_Tidy(request);
    return result;
}

}  // namespace

namespace {

// The new transfer of a resumption or restart, in place of the session's
// contents; a send that fails ends the session.
int32_t SendAgain(TPPVDownloader* self, TPPVSession* session, TContentRequest* request, const TRangeInfo* range,
                  bool confirm)
{
    // Queued notices refer to the containers deleted below, so they go first.
    CancelCommands(session);
    // The state decides what Opened does with the new container: after a confirmed resumption it
    // just goes on sending, otherwise the host gets a new start notice.
    session->fState = confirm ? TOVA_PPVSESSION_ST_SENDING_RANGEDL : TOVA_PPVSESSION_ST_NONE;
    session->fResult = TOVA_E_OK;
    // Keeps the uncharged mark and clears the rest. An old cancelled or failed flag would make
    // FinalCheck refuse the new transfer at once.
    session->fFlags &= TOVA_PPVSESSION_FLAG_UNCHARGED;
    const TBK2DLListener listener = ListenerOf(session);
    // Deleted before the send, so that the new container becomes number 0 and CountOf starts again
    // from it.
    TBK2Downloader_DeleteContainers(self->fDownloader, &listener);
    return SentOrEnded(self, session, Send(session, request, range, true));
}

// The range record of a restart: the URL from its start position on, under
// the validator given.
int32_t RestartRange(TContentClass* klass, TURLString url, const char* validator, int32_t validator_length,
                     int32_t position, TRangeInfo* range, TContentRequest* request)
{
    // A copy of its own, since the caller frees the URL and the range record frees this one.
    range->fURL = FixedString_NewFS(url);
    // A negative position means from the beginning.
    range->fOffset = position > 0 ? position : 0;
    if (!range->fURL || (validator_length > 0 &&
                         !(range->fIfUnmodifiedSince = String_NewSS(validator, validator_length))))
        return TOVA_E_NOMEM;
    // Passes 0 where the other callers say that the request is initialized, because no request has
    // been set up here before.
    return TRangeInfo_AddRequestHeaders(range, request, klass, 0);
}

}  // namespace

int32_t TPPVDownloader_Resume(TPPVDownloader* self, TPPVSession* session, int32_t value, tova_bool confirm)
{
    if (!session || session != self->fSession || !ResumableState(session->fState))
        return TOVA_E_INVAL;
    TBK2DLCont* c = LastOf(session);
    if (!c)
        return TOVA_E_INVAL;
    TRangeInfo range;
    // Cleared first, so that it can be finalized whatever PrepareResume managed to fill in.
    TRangeInfo_Clear(&range);
    TContentRequest request;
    int32_t result = PrepareResume(session, c, value, confirm, &range, &request);
    if (result != TOVA_E_OK) {
        TRangeInfo_Finalize(&range);
        if (session->fState == TOVA_PPVSESSION_ST_SENDING) {
            // The transfer under way is no longer wanted. With the flag set, its end is reported
            // to the host as failed.
            session->fFlags |= TOVA_PPVSESSION_FLAG_FAILED;
            (void)TBK2DLCont_Stop(c);
        }
        return result;
    }
    // Deletes the old containers, so c must not be used after this call.
    result = SendAgain(self, session, &request, &range, confirm);
    TRangeInfo_Finalize(&range);
    return result;
}

int32_t TPPVDownloader_Restart(TPPVDownloader* self, TPPVSession* session, const char* url, int32_t length,
                               const char* validator, int32_t validator_length, int32_t position)
{
    if (!session || session != self->fSession || !url || length <= 0 ||
        (session->fState != TOVA_PPVSESSION_ST_DONE && session->fState != TOVA_PPVSESSION_ST_DOWNLOADED))
        return TOVA_E_INVAL;
    TContentClass* klass = self->fDownloader->fContentClass;
    // The copy is taken at the start, so url may point into data of a container that SendAgain
    // deletes.
    const TURLString target = FixedString_NewSS(url, length);
    if (!target)
        return TOVA_E_NOMEM;
    TRangeInfo range;
    TRangeInfo_Clear(&range);
    // Zeroed, so that a request left half-made by a failure can be tidied.
    TContentRequest request{};
    // Either a validator or a start position makes it a range request. With neither the URL is
    // simply fetched again from the beginning.
    const bool ranged = validator_length > 0 || position > 0;
    int32_t result = ranged ? RestartRange(klass, target, validator, validator_length, position, &range, &request)
                            : TContentRequest_InitWithURL(&request, klass, TOVA_PPV_REQUEST_CONTINUED,
                                                          TOVA_CONTENT_METHOD_GET, tova_handle_nil, target, 0,
                                                          nullptr);
    TFixedString_Delete(target);
    // SendAgain takes the request over, so it is tidied here only when it was not passed on.
    if (result == TOVA_E_OK)
        result = SendAgain(self, session, &request, ranged ? &range : nullptr, false);
    else
        TContentRequest_Tidy(&request);
    TRangeInfo_Finalize(&range);
    return result;
}

int32_t TPPVDownloader_SetRangeStart(TPPVDownloader*, TPPVSession* session, int32_t position)
{
    if (!session || !ResumableState(session->fState))
        return TOVA_E_INVAL;
    TBK2DLCont* c = LastOf(session);
    if (!c)
        return TOVA_E_INVAL;
    TRangeInfo range;
    const int32_t result = TBK2DLCont_GetRangeInfo(c, &range);
    // A position at or before the present offset is ignored and the call still succeeds. The
    // stored one is used up by the next resumption.
    if (result == TOVA_E_OK && position > range.fOffset)
        session->fRangeStart = position;
    TRangeInfo_Finalize(&range);
    return result;
}

int32_t TPPVDownloader_SetContentType(TPPVDownloader*, TPPVSession* session, int32_t id)
{
    if (id == -1 || !session)
        return TOVA_E_INVAL;
    TBK2DLCont* c = LastOf(session);
    if (!c)
        return TOVA_E_INVAL;
    // The type of a stream content cannot be changed here.
    if (TBK2DLCont_IsStream(c))
        return TOVA_E_GENERIC;
    TContent_SetContentType(TBK2DLCont_Content(c), id, tova_true);
    const char* name = MIMEInfo_IDToCS(&session->fBrowser->fMIMEInfo, id);
    // The range information carries the type as a name. It is changed along with the content, or a
    // later resumption would still give the old one.
    if (c->fRangeInfo && name)
        return TBK2DLCont_SetRangeType(c, name, int32_t(strlen(name)));
    return TOVA_E_OK;
}

// Puts the record together in a local and replaces the caller's only when it is complete, so a
// failure leaves the caller's record as it was.
int32_t TPPVDownloader_GetResumeInfo(TPPVDownloader*, TPPVSession* session, TPPVResumeInfo* out_record)
{
    if (!session || !out_record)
        return TOVA_E_INVAL;
    TBK2DLCont* c = LastOf(session);
    if (!c)
        return TOVA_E_INVAL;
    TPPVResumeInfo record;
    TPPVResumeInfo_Initialize(&record);
    TPPVXHdrVals_Copy(&record.fValues, &session->fValues);
    int32_t result = RangeOfLast(session, c, &record.fRangeInfo);
    if (result == TOVA_E_OK && TObjectParamLists_Copy(&session->fParams, &record.fParams) != TOVA_E_OK)
        result = TOVA_E_NOMEM;
    if (result != TOVA_E_OK) {
        TPPVResumeInfo_Finalize(&record);
        return result;
    }
    // The old contents are freed before the new ones are moved in, so the caller must pass an
    // initialized record.
    TPPVResumeInfo_Finalize(out_record);
    *out_record = record;
    return TOVA_E_OK;
}

// The way back from a saved record to a start record. The request made here is a plain one,
// TPPVDownloader_Start adds the range headers from fRangeInfo.
int32_t TPPVStartInfo_FromResumeInfo(TBrowser* browser, const TPPVResumeInfo* record, TPPVStartInfo* out_start)
{
    if (!record->fRangeInfo.fURL)
        return TOVA_E_INVAL;
    TPPVStartInfo start;
    TPPVStartInfo_Initialize(&start, browser);
    (void)TPPVResumeInfo_ContentTypeId(&browser->fMIMEInfo, record, &start.fContentTypeId);
    // The block belongs to the start record, whose finalizer frees it on the failure path below.
    start.fValues = static_cast<TBK2PPVXHdrVals*>(tova_std_memory_alloc(int32_t(sizeof(TBK2PPVXHdrVals))));
    int32_t result = start.fValues ? int32_t(TOVA_E_OK) : int32_t(TOVA_E_NOMEM);
    if (result == TOVA_E_OK) {
        TPPVXHdrVals_Copy(start.fValues, &record->fValues);
        if (TObjectParamLists_Copy(&record->fParams, &start.fParams) != TOVA_E_OK ||
            TRangeInfo_Copy(&record->fRangeInfo, &start.fRangeInfo) != TOVA_E_OK)
            result = TOVA_E_NOMEM;
    }
    if (result == TOVA_E_OK)
        result = TContentRequest_InitWithURL(&start.fRequest, TBrowser_ContentClass(browser), 0,
                                             TOVA_CONTENT_METHOD_GET, tova_handle_nil, record->fRangeInfo.fURL, 0,
                                             nullptr);
    // Set before the clean-up, so that a request that was never made is not tidied.
    start.fRequestInitialized = result == TOVA_E_OK;
    if (result != TOVA_E_OK) {
        TPPVStartInfo_Finalize(&start);
        return result;
    }
    // As with the resume record, the caller's start record must be initialized because it is
    // finalized first.
    TPPVStartInfo_Finalize(out_start);
    *out_start = start;
    return TOVA_E_OK;
}

namespace {

const TVirusCheckerFactory* FactoryOf(TBrowser* browser)
{
    return browser ? static_cast<const TVirusCheckerFactory*>(TBrowser_VirusCheckerFactory(browser)) : nullptr;
}

// A checker's failure as the checks give it: -6 for memory, else -1.
int32_t CheckerResult(int32_t code)
{
    return code == TOVA_E_OK ? int32_t(TOVA_E_OK) : code == TOVA_E_NOMEM ? int32_t(TOVA_E_NOMEM) : TOVA_E_GENERIC;
}

// A verdict: a log of what was found, 0 for a clean one, -6 or -1 when the
// checker failed.
int32_t Verdict(TVirusChecker* checker, int32_t level, TVirusCheckLog** out_log)
{
    // A positive level means that something was found and a log is made. Zero leaves the log null
    // with an OK result, and a negative level is an error code.
    if (level <= 0)
        return CheckerResult(level);
    return CheckerResult(TVirusChecker_MakeLog(checker, out_log));
}

int32_t NewChecker(const TVirusCheckerFactory* factory, int32_t kind, TVirusChecker** out_checker)
{
    return CheckerResult(TVirusCheckerFactory_NewChecker(factory, kind, out_checker));
}

}  // namespace

// Builds a multiple content from the session's parameters and its contents. It takes a session
// that is done and whose confirmation succeeded.
int32_t TPPVDownloader_MakeUserContent(TPPVDownloader* self, TPPVSession* session, TBK2MultiContent** out_content)
{
    *out_content = nullptr;
    if (!session || !self->fUserContentClass || session->fState != TOVA_PPVSESSION_ST_DONE ||
        session->fFinalResult != TOVA_E_OK || CountOf(session) < 1)
        return TOVA_E_INVAL;
    TBK2MultiContent* made = TBK2MultiContent_New(self->fUserContentClass, kBK2MultiContent_Params);
    if (!made)
        return TOVA_E_NOMEM;
    const TObjectParamLists& params = session->fParams;
    int32_t result = TBK2MultiContent_SetParams(made, params.fCount, params.fNames, params.fValues, params.fTypes);
    // Stops at the first content that is refused. The half-built one is then closed and the
    // caller's pointer stays null.
    for (int32_t i = 0; result == TOVA_E_OK && i < CountOf(session); ++i)
        result = TBK2MultiContent_TakeContent(made, TBK2DLCont_Content(NthOf(session, i)));
    if (result != TOVA_E_OK) {
        TBK2MultiContent_Close(made);
        return result;
    }
    *out_content = made;
    return TOVA_E_OK;
}

// Hands the first content's data to the checker in a single call. Without a checker factory, in
// another state or with fewer than three containers nothing is checked, and the answer is OK with
// no log.
int32_t TPPVDownloader_CheckVirus(TPPVDownloader* self, TPPVSession* session, TVirusCheckLog** out_log)
{
    *out_log = nullptr;
    const TVirusCheckerFactory* factory = FactoryOf(self->fBrowser);
    if (!factory || !session || session->fState != TOVA_PPVSESSION_ST_DOWNLOADED || session->fResult != TOVA_E_OK ||
        CountOf(session) < 3)
        return TOVA_E_OK;
    TBK2DLCont* first = NthOf(session, 0);
    TVirusChecker* checker = nullptr;
    int32_t result = NewChecker(factory, TOVA_VIRUSCHECKER_DATA, &checker);
    if (result != TOVA_E_OK)
        return result;
    const int32_t length = TContent_CurrentLength(TBK2DLCont_Content(first));
    // An empty content is never locked, so data stays null and a length of 0 is passed. The unlock
    // below depends on the same pointer.
    const char* data = length > 0 ? TBK2DLCont_LockData(first) : nullptr;
    // The type the answer named, and the one its bytes show when it named none.
    int32_t type = TBK2DLCont_ContentType(first);
    // The data is looked at only when no type is known, a known one goes to the checker as it is.
    if (type == -1 && data)
        type = MIMEInfo_GuessIDByData(data, length);
    TVirusChecker_SetType(checker, type);
    TVirusChecker_SetLength(checker, length);
    int32_t information = 0;
    const int32_t level = TVirusChecker_Check(checker, data, data ? length : 0, tova_true, &information);
    if (data)
        TBK2DLCont_UnlockData(first);
    // The log is made by the checker, so this has to come before the checker is deleted.
    result = Verdict(checker, level, out_log);
    TVirusChecker_Delete(checker);
    return result;
}

int32_t TPPVDownloader_CheckIncludedURLs(TBrowser* browser, TPPVSession* session, TVirusCheckLog** out_log)
{
    *out_log = nullptr;
    const TVirusCheckerFactory* factory = FactoryOf(browser);
    TBK2DLWindow* window = session ? session->fDLWindow : nullptr;
    if (!factory || session->fState != TOVA_PPVSESSION_ST_COLLECTED || !window ||
        TBK2DLWindow_InclusionCount(window) < 1)
        return TOVA_E_OK;
    TVirusChecker* checker = nullptr;
    int32_t result = NewChecker(factory, TOVA_VIRUSCHECKER_URL, &checker);
    if (result != TOVA_E_OK)
        return result;
    // Ends at the first URL that gives a log or an error, so there is at most one log to return.
    for (int32_t i = 0, n = TBK2DLWindow_InclusionCount(window); i < n && result == TOVA_E_OK && !*out_log; ++i) {
        const TURLStringText url(TBK2DLWindow_NthInclusionURL(window, i));
        result = Verdict(checker,
                         TVirusChecker_CheckURL(checker, url.Text(), url.Length(), TBK2DLWindow_Charset(window)),
                         out_log);
    }
    TVirusChecker_Delete(checker);
    return result;
}

// ---- Charge links ----

namespace {

constexpr char kChargeAttribute[] = "nxchrg";
// A request that moves within the shown document.
constexpr uint32_t kSameDocument = 0x2;

// The charge result of a header: its values when "X-ETRESULT" is "OK".
bool ChargedValues(TString header, TPPVXHdrList* out_list)
{
    if (!header)
        return false;
    // The list receives pointers into the header text and no copies.
    TovaLocked<const char, TString> text(header);
    TPPVXHdrVals_Parse(text.get(), TString_Length(header), out_list, nullptr);
    // Length and letters are both tested, as in ParseValues. A missing value has length 0 and
    // fails.
    return out_list->fLength[TOVA_BK2PPVXHDR_ETRESULT] == 2 &&
           strncasecmp(out_list->fValue[TOVA_BK2PPVXHDR_ETRESULT], "OK", 2) == 0;
}

// Hands out the page's own handle, which callers read but do not free. Nil when there is no pane
// or no page content.
TString PageHeader(const TBrowserPane* pane)
{
    return pane && pane->fPageContent ? TContent_HTTPHeader(pane->fPageContent) : tova_vhandle_nil;
}

// A followed link's command: its page's pane, the anchor and the request.
bool LinkOf(const TBrowserCommand* command, TBrowserPane** out_pane, tova_pix* out_element,
            const TContentRequest** out_request)
{
    // Only a load that carries its request and started from an anchor is a followed link.
    if (!command || command->fType != TOVA_BROWSER_CMD_LOAD || !command->u.fLoad.fCarried ||
        command->fOrigin.fKind != TOVA_ORIGIN_ANCHOR || !command->fOrigin.fItem)
        return false;
    *out_pane = command->fRequester ? command->fRequester : command->fPane;
    // The link's click may have run a script that took the anchor away.
    *out_element = *out_pane && TPageOutline_HoldsItem(TBrowserPane_Outline(*out_pane), command->fOrigin.fItem)
                       ? command->fOrigin.fItem
                       : tova_pix_nil;
    *out_request = &command->u.fLoad.fRequest;
    // The element may be nil here although the link is accepted. TPPVDownloader_HasChargeMarker
    // then answers no.
    return *out_pane != nullptr;
}

}  // namespace

tova_bool TPPVDownloader_HasChargeMarker(TBrowserPane* pane, tova_pix element, const TContentRequest*)
{
    TString value = tova_vhandle_nil;
    // The attribute just has to be present: its value is fetched to find that out and freed
    // unread.
    if (!pane || !element ||
        !TBrowserPane_ElementAttrValue(pane, element, kChargeAttribute, int32_t(sizeof kChargeAttribute - 1), 0, -1,
                                       &value))
        return tova_false;
    if (value)
        tova_std_vhandle_free(value);
    TPPVXHdrList list;
    // The mark on the link is not enough, the page it stands on must itself have been answered
    // with the result "OK".
    return ChargedValues(PageHeader(pane), &list);
}

tova_bool TPPVDownloader_IsChargeLink(TBrowserPane* pane, tova_pix element, const TContentRequest* request)
{
    return request && !(request->fFlag & kSameDocument) && TPPVDownloader_HasChargeMarker(pane, element, request);
}

tova_bool TPPVDownloader_IsChargeCommand(const TBrowserCommand* command, const void* context)
{
    TBrowserPane* pane = nullptr;
    tova_pix element = tova_pix_nil;
    const TContentRequest* request = nullptr;
    if (!LinkOf(command, &pane, &element, &request))
        return tova_false;
    // A move within the document is normally no charge link, but a caller that gives a context has
    // it looked at like any other.
    if ((request->fFlag & kSameDocument) && !context)
        return tova_false;
    return TPPVDownloader_HasChargeMarker(pane, element, request);
}

// Makes a start record out of a followed link: the charge values come from the header of the page,
// the request from the link. The caller's record is touched only after everything else has
// succeeded.
int32_t TPPVDownloader_PrepareStart(int32_t, const TBrowserCommand* command, void* window, TPPVStartInfo* start)
{
    TBrowserPane* pane = nullptr;
    tova_pix element = tova_pix_nil;
    const TContentRequest* request = nullptr;
    if (!LinkOf(command, &pane, &element, &request))
        return TOVA_E_INVAL;
    TPPVXHdrList list;
    const TString header = PageHeader(pane);
    if (!header || !ChargedValues(header, &list))
        return TOVA_E_INVAL;
    auto* values = static_cast<TBK2PPVXHdrVals*>(tova_std_memory_alloc(int32_t(sizeof(TBK2PPVXHdrVals))));
    if (!values)
        return TOVA_E_NOMEM;
    TPPVXHdrVals_Initialize(values);
    // The block belongs to nobody yet, so each failure from here on frees it by hand.
    if (!TPPVXHdrVals_SetAll(values, &list)) {
        tova_std_memory_free(values);
        return TOVA_E_GENERIC;
    }
    TContentRequest copy;
    // The request is built anew from the link's fields, so that the start record owns its own and
    // the command keeps the one it carries.
    if (TContentRequest_InitWithURL(&copy, request->fClass, request->fFlag, request->fMethod, request->fReferer,
                                    request->fURL, request->fURLCharSet, nullptr) != TOVA_E_OK ||
        (request->fPostData && !TContentRequest_AttachPostData(&copy, request->fPostData))) {
        tova_std_memory_free(values);
        return TOVA_E_NOMEM;
    }
    // The record must have been initialized before, as its old contents are freed here. After this
    // the copy and the values belong to it.
    TPPVStartInfo_Finalize(start);
    TPPVStartInfo_Initialize(start, TBrowserPane_Browser(pane));
    start->fRequest = copy;
    start->fRequestInitialized = true;
    start->fValues = values;
    start->fWindow = window;
    return TOVA_E_OK;
}
