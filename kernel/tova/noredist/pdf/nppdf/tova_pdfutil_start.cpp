// A document from its first bytes to its first page: the viewer's states, and
// the instance timer that gives the store and the glue their time slices.
#include <strings.h>

#include <climits>

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"

namespace {

// Drives a document from its first bytes to a shown page as a state machine run in timer slices,
// and paints the result. A start call makes the scatter store and records a first state; Advance
// then runs steps until one has to wait, stops or fails. Schedule arms the timer, and IdleProc
// runs a slice and either rearms the timer, ends the work or aborts. Questions to the user set the
// stop flag, and the answering calls clear it and schedule again. The state, the flag words and
// the store are shared by all these steps.
constexpr NPError kUserBreak = 2;

void StopAt(TPDFUtil* self, int32_t code)
{
    // The flag and the final state are in place before the notification, so a listener that looks
    // at the viewer finds it already stopped. A negative code stops without a message.
    self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
    if (code >= 0) TPDFUtil_NotifyCode(self, code);
}

constexpr uint32_t kOpenErrorReported = 0x1;  // message flag
constexpr uint32_t kNoPasswordRequests = 0x40000;  // display bit: an open error was reported
constexpr int32_t kPasswordMax = 32;

// These two results mean that work is still under way; IdleProc does not abort on them.
bool Pending(int32_t result) { return result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP; }

bool RangeCapable(TContent* content)
{
    const TURLString url = TContent_ContentSpec(content)->fURL;
    if (!url) return false;
    TovaLocked<const char, TFixedString> block(url);
    const char* p = block.get() ? block.get() + TOVA_FIXEDSTRING_TEXT : nullptr;
    // Case is ignored in the scheme. Both tests are needed, as "https:" differs from "http:" at
    // the fifth character. The lock stays in scope until the comparison is done, because p points
    // into the locked block.
    return p && (strncasecmp(p, "http:", 5) == 0 || strncasecmp(p, "https:", 6) == 0);
}

// The glue opens the document with the kept password held still.
int32_t NewDocument(TPDFUtil* self)
{
    return TDocJoin_NewDocScatterContent(self->fHandle, self->fScatterContent);
}

int32_t OpenWholeContent(TPDFUtil* self)
{
    // An incomplete store that is idle will not fill up any more, so that is a failure; one still
    // loading is worth waiting for.
    if (!TScatterContent_IsComplete(self->fScatterContent))
        return TScatterContent_IsIdle(self->fScatterContent) ? TOVA_E_GENERIC : TOVA_E_IOSLEEP;
    const int32_t result = NewDocument(self);
    if (result != 0) {
        TPDFUtil_GlueResult(self, result);
        return result;
    }
    // The glue may have reported the document opened already.
    if (self->fState == TOVA_PDFSTATE_WHOLE_CONTENT) TPDFUtil_RecordState(self, TOVA_PDFSTATE_OPENED);
    return TOVA_E_OK;
}

// A document the glue took but could not read has no pages once the glue is
// idle (nor has one whose page tree is empty or missing, which the kit reads
// as none); left alone it would end as if shown.
int32_t CheckPage(TPDFUtil* self)
{
    const int32_t count = TDocJoin_NumPages(self->fHandle);
    if (count <= 0) {
        // While this bit is set a missing page count proves nothing yet. The state stays as it is
        // and the next slice asks again.
        if (TDocJoin_Flag(self->fHandle) & 0x4) return TOVA_E_WOULDBLOCK;
        TPDFUtil_GlueResult(self, -14);
        return TOVA_E_OK;
    }
    // Pages count from 0: with 5 pages a pending page 5 is dropped, and the document's own first
    // page is taken instead.
    if (count > 0 && self->fPendingPage >= count) self->fPendingPage = -1;
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_DISPLAY);
    return TOVA_E_OK;
}

// Picks the page asked for earlier, else the document's first page, else page 0, and requests its
// data. Until the page is ready the state stays at DISPLAY, so a later slice comes back here.
int32_t RequestFirstPage(TPDFUtil* self)
{
    const int32_t asked = self->fPendingPage;
    int32_t page = asked;
    if (page < 0) page = TDocJoin_FirstPage(self->fHandle);
    if (page < 0) page = 0;
    const int32_t requested = TPDFUtil_RequestPage(self, page);
    if (requested != TOVA_E_OK) return requested;
    tova_bool ready = tova_false;
    // Only a clear "not ready" waits; if the check itself fails, the page is shown anyway.
    if (TPDFUtil_IsPageReady(self, page, &ready) == 0 && !ready) return TOVA_E_IOSLEEP;
    // A page asked for before the document opened is shown once its data is
    // here; otherwise the page the view moved to stays.
    if (asked >= 0 && page != TDocJoin_CurrentPage(self->fHandle)) TDocJoin_SetCurrentPage(self->fHandle, page);
    // Later pages pass here again after each move; only the document's first is the layer's cue.
    const bool first_page = !(self->fVisitedStates & (1u << TOVA_PDFSTATE_DISPLAY));
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
    if (first_page && self->fCommandProc) (void)self->fCommandProc(self, TOVA_PDFCOMMAND_FIRSTPAGE_READY);
    if ((self->fFlag & TOVA_PDFUTIL_RECEIVED_NAMEDDESTS) && (self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS)) {
        // The end of display is reported only when no display is nested. The wait bit is dropped
        // in either case, so this branch does not repeat the message on a later page.
        if (self->fDisplayNesting == 0) {
            TPDFUtil_NotifyCode(self, TOVA_PDFMES_DISPLAY_END);
            self->fFlag &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_ACTIVITY);
            self->fDisplayBits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_BEGIN_SENT);
        }
        self->fDisplayBits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_WAIT_NAMEDDESTS);
    }
    // The state is DONE by now, but this answer keeps IdleProc from taking the slice for a
    // failure.
    return TOVA_E_WOULDBLOCK;
}

int32_t CheckContentLength(TPDFUtil* self)
{
    const int32_t length = TScatterContent_ContentLength(self->fScatterContent);
    // The hard limit is tested before the soft one. With a soft limit of 10 and a hard one of 50,
    // a length of 60 is refused, 20 asks the user and 5 goes on. Both stops answer TOVA_E_OK,
    // which ends the loop in Advance.
    if (length > self->fDMax) {
        TPDFUtil_StopWith(self, TOVA_PDFMES_ERROR_TOO_LARGE);
        return TOVA_E_OK;
    }
    if (length > self->fSoftLimit) {
        TPDFUtil_StopWith(self, TOVA_PDFMES_CONFIRM_LARGE_CONTENT);
        return TOVA_E_OK;
    }
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_FIRSTPAGE_SIZE);
    return TOVA_E_WOULDBLOCK;
}

int32_t FirstPageSize(TPDFUtil* self)
{
    int32_t size = -1;
    const int32_t sized = TDocJoin_FirstPageSize0(self->fHandle, self->fScatterContent, &size);
    if (sized != 0) {
        TPDFUtil_GlueResult(self, sized);
        return sized;
    }
    // Recorded before the glue is called, so that a state reported from inside NewDocument is not
    // overwritten afterwards.
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_OPENING);
    if (size > self->fDMax) TPDFUtil_StopWith(self, TOVA_PDFMES_WARN_FIRSTPAGE_TOO_LARGE);
    const int32_t opened = NewDocument(self);
    if (opened == 0) return TOVA_E_WOULDBLOCK;
    TPDFUtil_GlueResult(self, opened);
    return opened;
}

// The server sends the whole body: read on only when first-page reading applies.
int32_t NoRange(TPDFUtil* self)
{
    const int32_t length = TScatterContent_ContentLength(self->fScatterContent);
    TOVA_ASSERT(length >= 0);
    // A limit of 0 turns first-page reading off. With a limit of 300, a body of 200 ends in the
    // no-range error, while one of 300 goes on to read its first page.
    if (self->fNMax == 0 || length < self->fNMax) {
        TPDFUtil_ReleaseStream(self);
        TPDFUtil_AbortContent(self);
        TPDFUtil_Stop(self, TOVA_PDFMES_ERROR_NO_RANGE);
        return TOVA_E_OK;
    }
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_READ_ONLY_FIRSTPAGE);
    return TOVA_E_WOULDBLOCK;
}

int32_t ReadOnlyFirstPage(TPDFUtil* self)
{
    int32_t size = -1;
    const int32_t sized = TDocJoin_FirstPageSize0(self->fHandle, self->fScatterContent, &size);
    // A result of -17 is let through because only the first page's size matters here. If the glue
    // left the size unset it is still -1, and the next test stops the reading.
    if (sized != 0 && sized != -17) {
        TPDFUtil_GlueResult(self, sized);
        return sized;
    }
    if (size < 0 || size > self->fDMax) {
        TPDFUtil_ReleaseStream(self);
        TPDFUtil_AbortContent(self);
        TPDFUtil_StopWith(self, TOVA_PDFMES_ERROR_TOO_LARGE);
        return TOVA_E_OK;
    }
    TDocJoin_FirstPageOnly(self->fHandle);
    // The last byte stands for the whole first page: a size of 1000 looks for offset 999. If that
    // byte is missing but requested, the step sleeps and is repeated; if nothing has requested it,
    // waiting would not end. A size of 0 has no last byte to look for.
    if (size > 0 && !TScatterContent_FindBlock(self->fScatterContent, size - 1))
        return TScatterContent_FindRequested(self->fScatterContent, size - 1) ? TOVA_E_IOSLEEP : TOVA_E_GENERIC;
    // The page is held by now, so the rest of the body is cut off before the document is opened
    // from what is stored.
    TPDFUtil_ReleaseStream(self);
    TPDFUtil_AbortContent(self);
    TPDFUtil_NotifyCode(self, TOVA_PDFMES_NOTIFY_FIRSTPAGE_ONLY);
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY;
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_OPEN_FIRSTPAGE);
    return TOVA_E_WOULDBLOCK;
}

int32_t OpenFirstPage(TPDFUtil* self)
{
    const int32_t opened = NewDocument(self);
    if (opened != 0) {
        TPDFUtil_GlueResult(self, opened);
        return opened;
    }
    // A page asked for earlier is forgotten, since only the first page was read.
    self->fPendingPage = -1;
    const int32_t first = TDocJoin_FirstPage(self->fHandle);
    TOVA_ASSERT(first >= 0);
    TDocJoin_SetCurrentPage(self->fHandle, first < 0 ? 0 : first);
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_DISPLAY);
    return TOVA_E_WOULDBLOCK;
}

// Opens the document by name and moves to the given state. OPENED leads through the page count
// check in CheckPage; DISPLAY goes straight to the page request.
int32_t OpenFile(TPDFUtil* self, int32_t next)
{
    // The lock must outlive the call to the glue, because name points into the locked string.
    TovaLocked<const char, TFixedString> block(TScatterContent_URL(self->fScatterContent));
    const char* name = block.get() ? block.get() + TOVA_FIXEDSTRING_TEXT : "";
    const int32_t opened = TDocJoin_NewDocFilename(self->fHandle, self->fScatterContent, name, self->fDMax);
    if (opened != 0) {
        TPDFUtil_GlueResult(self, opened);
        return opened;
    }
    TPDFUtil_RecordState(self, next);
    return TOVA_E_WOULDBLOCK;
}

void RequestPassword(TPDFUtil* self, int32_t result)
{
    TOVA_ASSERT(!(self->fFlag & TOVA_PDFUTIL_STOP_PROGRESS));
    // Set before asking: a listener may answer from inside the notification, and SetPassword must
    // then find the flag set and clear it.
    self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
    const int32_t code = result == -20 ? TOVA_PDFMES_REQUEST_PASSWORD_AGAIN : TOVA_PDFMES_REQUEST_PASSWORD;
    // A nonzero answer means the request was not taken up, so the viewer gives up rather than stay
    // stopped.
    if (TPDFUtil_NotifyCode(self, code) != 0) TPDFUtil_GiveUpPassword(self);
}

}  // namespace

int32_t TPDFUtil_Start(TPDFUtil* self, NPStream* stream)
{
    TContent* content = TNPNFunc_StreamContent(self->fNPP, stream);
    if (!content) return TOVA_E_GENERIC;
    // Kept so that ReleaseStream can later end the stream in the browser.
    self->fNPStream = stream;
    return TPDFUtil_StartContent(self, content);
}

// Makes the viewer's single store. A negative length means that the length is not known yet. The
// store is attached only after every step that can fail, so an error leaves the viewer without
// one.
int32_t TPDFUtil_NewScatterContent(TPDFUtil* self, TURLString url, int32_t length)
{
    TOVA_ASSERT(!self->fScatterContent);
    // Repeats the assertion as a run-time test, so that a build without assertions does not
    // replace a store in use.
    if (self->fScatterContent) return TOVA_E_GENERIC;
    TScatterContent* store = TScatterContent_New(nullptr, nullptr);
    if (!store) return TOVA_E_NOMEM;
    if (url) {
        const TFixedString copy = FixedString_NewFS(url);
        if (!copy) {
            TScatterContent_Delete(store);
            return TOVA_E_NOMEM;
        }
        TScatterContent_SetURL(store, copy);
    }
    if (length >= 0) TScatterContent_SetContentLength(store, length);
    self->fScatterContent = store;
    TPDFUtil_SetLocalMode(self);
    return TOVA_E_OK;
}

int32_t TPDFUtil_StartContent(TPDFUtil* self, TContent* content)
{
    const int32_t made = TPDFUtil_NewScatterContent(self, TContent_ContentSpec(content)->fURL, -1);
    if (made != TOVA_E_OK) return made;
    if ((self->fDisplayFlag & TOVA_PDFUTIL_DISPLAYFLAG_RANGE) && RangeCapable(content)) {
        // The first response's headers decide how the rest is read.
        self->fStreamContent = content;
        TPDFUtil_RecordState(self, TOVA_PDFSTATE_CHECK_HTTPHEADER);
        return TPDFUtil_Advance(self);
    }
    const TContentSpec* spec = TContent_ContentSpec(content);
    // The owner is set before the content is adopted, so the store knows its class and pane when
    // it takes the content over.
    TScatterContent_SetOwner(self->fScatterContent, spec ? spec->fClass : nullptr,
                             self->fNPP ? TNPNFunc_InstancePane(self->fNPP) : nullptr);
    const int32_t adopted = TScatterContent_AdoptContent(self->fScatterContent, content);
    if (adopted != TOVA_E_OK) return adopted;
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_WHOLE_CONTENT);
    return TPDFUtil_Advance(self);
}

// Runs the step for the current state and repeats while steps move on. For most steps WOULDBLOCK
// means "moved on, run the next state"; the cases that return directly use it for real waiting.
int32_t TPDFUtil_Advance(TPDFUtil* self)
{
    for (;;) {
        int32_t result = TOVA_E_OK;
        switch (self->fState) {
        case TOVA_PDFSTATE_CHECK_HTTPHEADER:
            result = TPDFUtil_CheckHTTPHeader(self);
            // Here WOULDBLOCK can mean either waiting or progress, so the state decides: unchanged
            // means that the headers are still awaited.
            if (result != TOVA_E_WOULDBLOCK || self->fState == TOVA_PDFSTATE_CHECK_HTTPHEADER) return result;
            continue;
        case TOVA_PDFSTATE_CHECK_CONTENT_LENGTH:
            result = CheckContentLength(self);
            break;
        case TOVA_PDFSTATE_FIRSTPAGE_SIZE:
            return FirstPageSize(self);
        case TOVA_PDFSTATE_OPENING:
        case TOVA_PDFSTATE_WAIT_OPEN:
            return TOVA_E_WOULDBLOCK;
        case TOVA_PDFSTATE_LINEARIZATION_KNOWN:
            TPDFUtil_RecordState(self, TOVA_PDFSTATE_WAIT_OPEN);
            return TOVA_E_WOULDBLOCK;
        case TOVA_PDFSTATE_NO_RANGE:
            result = NoRange(self);
            break;
        case TOVA_PDFSTATE_READ_ONLY_FIRSTPAGE:
            result = ReadOnlyFirstPage(self);
            break;
        case TOVA_PDFSTATE_OPEN_FIRSTPAGE:
            result = OpenFirstPage(self);
            break;
        case TOVA_PDFSTATE_WHOLE_CONTENT:
            result = OpenWholeContent(self);
            if (result != TOVA_E_OK) return result;
            continue;
        case TOVA_PDFSTATE_OPEN_FILE:
            result = OpenFile(self, TOVA_PDFSTATE_OPENED);
            break;
        case TOVA_PDFSTATE_OPEN_FILE_PAGE:
            result = OpenFile(self, TOVA_PDFSTATE_DISPLAY);
            break;
        case TOVA_PDFSTATE_OPENED:
            result = CheckPage(self);
            // CheckPage answers TOVA_E_OK both for a document to display and for one just stopped
            // as unreadable; the DONE state tells them apart.
            if (result != TOVA_E_OK || self->fState == TOVA_PDFSTATE_DONE) return result;
            continue;
        case TOVA_PDFSTATE_DISPLAY:
            return RequestFirstPage(self);
        default:
            return TOVA_E_OK;
        }
        // A step that moved on goes on at once; one that stayed answers.
        if (result != TOVA_E_WOULDBLOCK) return result;
    }
}

// Turns a result of the glue into a message and a state. Results -18 and -20 ask for a password,
// -17 offers a download, -15 ends the password attempts, and other nonzero results end as a failed
// open.
void TPDFUtil_GlueResult(TPDFUtil* self, int32_t result)
{
    switch (result) {
    case 0:
        return;
    case -18:
    case -20:
        // Once -17 has been reported, later password requests are dropped; ClearForFile lifts this
        // for the next file.
        if (self->fDisplayBits & kNoPasswordRequests) return;
        tovaDebugPrintfPeer("request password\n");
        RequestPassword(self, result);
        return;
    case -17:
        self->fMessageFlags |= kOpenErrorReported;
        self->fDisplayBits |= kNoPasswordRequests;
        TPDFUtil_Stop(self, TOVA_PDFMES_CONFIRM_DOWNLOAD);
        return;
    case -15:
        // The order matters: GiveUpPassword clears the stop flag, so the flag has to be set again
        // after it.
        TPDFUtil_GiveUpPassword(self);
        TPDFUtil_SetStopProgress(self);
        TPDFUtil_NotifyCode(self, TOVA_PDFMES_ERROR_PASSWORD);
        TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
        return;
    case -14:
        break;
    default:
        tovaDebugPrintfPeer("failed to newdoc\n");
        break;
    }
    StopAt(self, TOVA_PDFMES_ERROR_NEWDOC);
}

void TPDFUtil_SetStopProgress(TPDFUtil* self) { self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS; }

int32_t TPDFUtil_SetPassword(TPDFUtil* self, const char* text, int32_t length)
{
    // A new password lifts both the stop and an earlier refusal, so the scheduled slice can go on
    // with the opening.
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_STOP_PROGRESS | TOVA_PDFUTIL_PASSWORD_GIVEN_UP);
    // The length is forced into 0 to 32 before it is used: 40 becomes 32 and -1 becomes 0. The
    // kept copy and the glue get the same length.
    if (length > kPasswordMax) length = kPasswordMax;
    if (length < 0) length = 0;
    if (self->fPassword) tova_std_vhandle_free(self->fPassword);
    self->fPassword = String_NewSS(text, length);
    if (!self->fPassword) {
        TPDFUtil_GiveUpPassword(self);
        return TOVA_E_NOMEM;
    }
    TDocJoin_SetPassword(self->fHandle, text, length);
    TPDFUtil_Schedule(self);
    return TOVA_E_OK;
}

void TPDFUtil_GiveUpPassword(TPDFUtil* self)
{
    TDocJoin_GiveUpPassword(self->fHandle);
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_STOP_PROGRESS);
    self->fFlag |= TOVA_PDFUTIL_PASSWORD_GIVEN_UP;
    TPDFUtil_Schedule(self);
}

void TPDFUtil_AnswerContentLength(TPDFUtil* self, tova_bool yes)
{
    TOVA_ASSERT(self->fState == TOVA_PDFSTATE_CHECK_CONTENT_LENGTH);
    // A yes goes directly to FIRSTPAGE_SIZE, so CheckContentLength does not ask the same question
    // again. A no ends the document with nothing scheduled.
    TPDFUtil_RecordState(self, yes ? TOVA_PDFSTATE_FIRSTPAGE_SIZE : TOVA_PDFSTATE_DONE);
    if (!yes) return;
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
}

void TPDFUtil_AllowPurge(TPDFUtil* self)
{
    self->fFlag = (self->fFlag & ~uint32_t(TOVA_PDFUTIL_STOP_PROGRESS)) | TOVA_PDFUTIL_PURGE_ALLOWED |
                  TOVA_PDFUTIL_WORK_PENDING;
    TPDFUtil_Schedule(self);
}

void TPDFUtil_RefusePurge(TPDFUtil* self)
{
    self->fFlag = (self->fFlag & ~uint32_t(TOVA_PDFUTIL_STOP_PROGRESS)) | TOVA_PDFUTIL_PURGE_REFUSED;
    TPDFUtil_Schedule(self);
}

void TPDFUtil_SetThresholds(TPDFUtil* self, int32_t nmax, int32_t rmax, int32_t pmax, int32_t dmax, int32_t cache,
                            int32_t soft)
{
    // A bad order of the limits is only logged; the values are stored as given.
    if (pmax != dmax || !(rmax <= nmax && nmax <= dmax)) tovaDebugPrintfPeer("thresholds: %d %d %d %d\n", nmax, rmax, pmax, dmax);
    self->fNMax = nmax;
    self->fRMax = rmax;
    self->fPMax = pmax;
    self->fDMax = dmax;
    self->fCacheLimit = cache;
    self->fSoftLimit = soft;
    // The lower mark is three quarters of the limit: 1000 gives 750. Dividing first keeps the
    // product within range for a large limit. The call takes no handle, so the limit is not tied
    // to this viewer.
    DocJoin_SetCacheLimit(cache, cache / 4 * 3);
}

void TPDFUtil_EnableRangeRequests(TPDFUtil* self) { self->fDisplayFlag |= TOVA_PDFUTIL_DISPLAYFLAG_RANGE; }

void TPDFUtil_EnableAbortAction(TPDFUtil* self) { self->fDisplayFlag |= TOVA_PDFUTIL_DISPLAYFLAG_ABORT_ACTION; }

void TPDFUtil_SetPixelType(TPDFUtil* self, int32_t type)
{
    // The same mid grey in each pixel layout. In 565 the parts are 16, 32 and 16, which pack to
    // 0x8410; in 555 they are 16, 16 and 16, which pack to 0x4210.
    uint32_t background = 0x808080;
    if (type == TDOCJOIN_PIXELTYPE_565) {
        background = 0x8410;
    } else if (type == TDOCJOIN_PIXELTYPE_555) {
        background = 0x4210;
    } else if (type != TDOCJOIN_PIXELTYPE_32) {
        tovaDebugPrintfPeer("pixel type %d is not supported; 32-bit pixels are used\n", type);
        type = TDOCJOIN_PIXELTYPE_32;
    }
    self->fPixelType = type;
    self->fBackgroundColor = background;
}

void TPDFUtil_SetTimeSlice(TPDFUtil* self, int32_t milliseconds) { self->fTimeSlice = milliseconds; }

void TPDFUtil_SetRedrawDelay(TPDFUtil* self, int32_t milliseconds) { self->fRedrawDelay = milliseconds; }

void TPDFUtil_SetPrefWord2(TPDFUtil* self, int32_t value) { self->fGluePref.fWords[1] = value; }

void TPDFUtil_SetMemoryThresholds(TPDFUtil* self, int32_t soft, int32_t quantum, int32_t hard)
{
    TDocJoin_SetMemoryThresholds(self->fHandle, soft, quantum, hard);
}

void TPDFUtil_InhibitNetworkConnection(TPDFUtil* self)
{
    (void)TDocJoin_InhibitNetworkConnection(self->fHandle);
    TPDFUtil_Resume(self);
    // Abort does not clear this bit with the others, so the setting outlasts the teardown that
    // follows.
    self->fFlag |= TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION;
    TPDFUtil_Abort(self);
}

void TPDFUtil_PermitNetworkConnection(TPDFUtil* self)
{
    (void)TDocJoin_PermitNetworkConnection(self->fHandle);
    TPDFUtil_Resume(self);
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION);
    TPDFUtil_Abort(self);
}

// Examines a file with a temporary store of its own, without a viewer. The return value tells
// whether the check could be made, and out_valid holds the verdict.
int32_t TPDFUtil_IsValidPDFFile(const char* file_name, tova_bool* out_valid)
{
    *out_valid = tova_false;
    const int32_t size = TPDFUtil_FileSize(file_name);
    if (size < 0) return TOVA_E_GENERIC;
    TScatterContent* store = TScatterContent_New(nullptr, nullptr);
    if (!store) return TOVA_E_NOMEM;
    TScatterContent_SetContentLength(store, size);
    constexpr int32_t kExamined = 0x200000;
    int32_t valid = 0;
    int32_t result = DocJoin_IsValidPDF(store, file_name, kExamined, &valid);
    // The glue's "not a PDF" is an answer, not a failure.
    if (result == -14) {
        valid = 0;
        result = TOVA_E_OK;
    }
    *out_valid = result == TOVA_E_OK && valid != 0;
    TScatterContent_Delete(store);
    return result;
}

namespace {

// Resets what the previous document left behind: display nesting, counters and the block on
// password requests.
void ClearForFile(TPDFUtil* self)
{
    self->fDisplayBits &= ~uint32_t(kNoPasswordRequests | TOVA_PDFUTIL_DISPLAY_BEGIN_SENT);
    self->fBusyCount = self->fTickCount = self->fDisplayNesting = 0;
}

int32_t NewFileContent(TPDFUtil* self, const char* file_name, int32_t size)
{
    const TURLString name = FixedString_NewCS(file_name);
    if (!name) return TOVA_E_NOMEM;
    const int32_t made = TPDFUtil_NewScatterContent(self, name, size);
    // NewScatterContent works from its own copy of the name, so this reference is dropped whether
    // or not it succeeded.
    TFixedString_AddRefCount(name, -1);
    if (made != TOVA_E_OK) return made;
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_FILE_CONTENT;
    return TOVA_E_OK;
}

}  // namespace

// Opens a file whose size is read from disk and starts at OPEN_FILE, so the page count is checked
// before display. The state is recorded before scheduling, so the first slice finds it.
int32_t TPDFUtil_OpenLocalFile(TPDFUtil* self, const char* file_name)
{
    const int32_t size = TPDFUtil_FileSize(file_name);
    if (size < 0) return TOVA_E_GENERIC;
    const int32_t made = NewFileContent(self, file_name, size);
    if (made != TOVA_E_OK) return made;
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_OPEN_FILE);
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_LOCAL_FILE;
    ClearForFile(self);
    TPDFUtil_Schedule(self);
    TPDFUtil_RequestRedraw(self);
    return TOVA_E_OK;
}

// Takes the size from the caller and starts at OPEN_FILE_PAGE, which goes to display without the
// page count check.
int32_t TPDFUtil_OpenFile(TPDFUtil* self, const char* file_name, int32_t size)
{
    const int32_t made = NewFileContent(self, file_name, size);
    if (made != TOVA_E_OK) return made;
    TPDFUtil_RecordState(self, TOVA_PDFSTATE_OPEN_FILE_PAGE);
    ClearForFile(self);
    TPDFUtil_Schedule(self);
    return TOVA_E_OK;
}

void TPDFUtil_ReleaseStream(TPDFUtil* self)
{
    if (!self->fNPStream) return;
    // The browser is told that the user broke off the stream. Clearing the field afterwards makes
    // a second release do nothing.
    TNSPlugin_BrowserFuncs()->destroystream(self->fNPP, self->fNPStream, kUserBreak);
    self->fNPStream = nullptr;
}

// Ends transfers, search, loading, stream, notifications and timer in one locked pass, then clears
// the activity flags. The store itself stays attached.
void TPDFUtil_Abort(TPDFUtil* self)
{
    TPDFUtil_LockInstance(self);
    TPDFDownload_EndTransfers(self, tova_true);
    TPDFUtil_EndSearch(self);
    if (self->fScatterContent) {
        TScatterContent_StopLoading(self->fScatterContent);
        TDocJoin_NotifyContentAbort(self->fHandle);
    }
    TPDFUtil_CancelWanted(self);
    // A document that has been shown keeps its state; one still waiting for headers or not yet
    // shown is finished here.
    if (self->fState == TOVA_PDFSTATE_CHECK_HTTPHEADER || !(self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN))
        TPDFUtil_RecordState(self, TOVA_PDFSTATE_DONE);
    TPDFUtil_ReleaseStream(self);
    TPDFUtil_EndNotifications(self, tova_true);
    if (self->fStopProc) self->fStopProc(self);
    TNPNFunc_ClearTimer(self->fNPP);
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_ACTIVITY | TOVA_PDFUTIL_LINK_PENDING |
                             TOVA_PDFUTIL_OUTLINE_PENDING);
    self->fAbortWord = 0;
    self->fDisplayNesting = 0;
    self->fDisplayBits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_BEGIN_SENT);
    TPDFUtil_FinishRedraw(self);
    TPDFUtil_UnlockInstance(self);
}

void TPDFUtil_Schedule(TPDFUtil* self)
{
    // Set even without a plugin instance, where no timer can be armed. Inside a slice, this bit is
    // how IdleProc learns that more work came in.
    self->fFlag |= TOVA_PDFUTIL_WORK_PENDING;
    if (!self->fNPP) return;
    TNPNFunc_SetTimer(self->fNPP, 0, TPDFUtil_IdleProc);
    if (self->fWakeProc) self->fWakeProc(reinterpret_cast<uintptr_t>(self->fHost));
}

void TPDFUtil_IdleProc(NPP npp)
{
    auto* self = npp ? static_cast<TPDFUtil*>(npp->pdata) : nullptr;
    if (!self) return;
    // Cleared before the step runs, so that a Schedule call made during the step is seen
    // afterwards.
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_WORK_PENDING);
    // INT_MAX stands for "no further slice wanted"; the step lowers it when it needs another one.
    int32_t delay = INT_MAX;
    const int32_t result = TPDFUtil_Step(self, &delay);
    // New work wins over a failed result: the next slice runs at once and the viewer is not
    // aborted.
    if (self->fFlag & TOVA_PDFUTIL_WORK_PENDING)
        delay = 0;
    else if (result != TOVA_E_OK && !Pending(result))
        TPDFUtil_Abort(self);
    TPDFUtil_InvalidateWindow(self);
    if (delay == INT_MAX) {
        TPDFUtil_EndNotifications(self, tova_false);
        if (self->fStopProc) self->fStopProc(self);
        TNPNFunc_ClearTimer(npp);
    } else {
        TNPNFunc_SetTimer(npp, delay, TPDFUtil_IdleProc);
    }
    // Done last, so that a timer set while moving to the first page is not cleared or replaced by
    // the lines above.
    if (result == TOVA_E_FIRSTPAGE) (void)TPDFUtil_GoFirstPage(self);
}

namespace {

constexpr uint32_t kGrey = 0x808080;

}  // namespace

// The view is drawn where the page host puts the window's origin: the glue's
// buffer where it has one, grey where it has none yet.
namespace {

void BlitToExternal(TPDFUtil* self)
{
    TDocJoinRect device{};
    const auto* buffer = static_cast<const TWWWPixelMap*>(TDocJoin_GetBufferPtr(self->fHandle, &device));
    // Without a buffer or a target map nothing is copied, and the map keeps what it had.
    if (!buffer || !self->fExternalPixelMap) return;
    const TRect whole{device.x, device.y, device.width, device.height};
    TWWWPixelMap_BitBltToSameType(buffer, 0, 0, self->fExternalPixelMap, &whole);
}

}  // namespace

// Switches drawing to a map of the host, or back to the window when map is null. It is refused
// until a document has been shown.
int32_t TPDFUtil_SetExternalPixelMap(TPDFUtil* self, TWWWPixelMap* map)
{
    if (!(self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN)) return TOVA_E_GENERIC;
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_ACTIVITY);
    self->fExternalPixelMap = map;
    if (map) {
        self->fFlag |= TOVA_PDFUTIL_EXTERNAL_DRAWING;
        // The viewer's own size is kept for the way back to the window.
        TDocJoin_SetDeviceSize(self->fHandle, map->fWidth, map->fHeight);
        // Copies the current buffer at once, so the map need not wait for the next slice.
        BlitToExternal(self);
    } else {
        self->fFlag &= ~uint32_t(TOVA_PDFUTIL_EXTERNAL_DRAWING);
        TDocJoin_SetDeviceSize(self->fHandle, self->fDeviceWidth, self->fDeviceHeight);
    }
    TPDFUtil_Schedule(self);
    return TOVA_E_OK;
}

int32_t TPDFUtil_DrawView(TPDFUtil* self, void* port, const TRect* origin, const TRect* rect)
{
    // While the host's map is in use, the picture goes there and the window area is only filled
    // with grey.
    if (self->fFlag & TOVA_PDFUTIL_EXTERNAL_DRAWING) {
        BlitToExternal(self);
        TPDFUtil_FillRect(self, port, rect, kGrey);
        return 0;
    }
    int32_t width = 0, height = 0;
    TDocJoin_DeviceSize(self->fHandle, &width, &height);
    const TRect device{origin->fX + self->fViewRect.fX, origin->fY + self->fViewRect.fY, width, height};
    TDocJoinRect buffer{};
    // The glue reports its geometry only once the view moves: a document it
    // has shown is drawn from its buffer before that.
    const uint32_t drawable = TOVA_PDFUTIL_DISPLAY_GEOMETRY_KNOWN | TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN;
    void* map = (self->fDisplayBits & drawable) ? TDocJoin_GetBufferPtr(self->fHandle, &buffer) : nullptr;
    TRect part{};
    if (width <= 0 || height <= 0 || !TRect_IntersectRect(&device, rect, &part)) return 0;
    // The source offset is the distance from the view's corner. With the window at 100 and the
    // view at 20 inside it, the device starts at 120, so a part starting at 150 is read from
    // column 30.
    if (map)
        TPDFUtil_DrawPixelMap(self, port, map, &part, part.fX - device.fX, part.fY - device.fY);
    else
        TPDFUtil_FillRect(self, port, &part, kGrey);
    return 0;
}

int32_t TPDFUtil_Paint(TPDFUtil* self, void* port, const TRect* rect)
{
    if (!self->fWindow || !self->fWindow->window || !rect) return TOVA_E_GENERIC;
    // The corner of rect is taken as the window's origin, while the size comes from the plugin
    // window.
    const TRect window{rect->fX, rect->fY, int32_t(self->fWindow->width), int32_t(self->fWindow->height)};
    const TRect view{window.fX + self->fViewRect.fX, window.fY + self->fViewRect.fY, self->fViewRect.fWidth,
                     self->fViewRect.fHeight};
    TRect part{};
    int32_t drawn = 0;
    if (TRect_IntersectRect(&view, rect, &part)) {
        drawn = TPDFUtil_DrawView(self, port, &window, &part);
        // The hook runs after the view and before the components, so the components lie on top of
        // what it draws.
        if (drawn == 0 && self->fAfterPaintProc) self->fAfterPaintProc(self, port, &window, &part);
    }
    // Runs even when the view lies outside rect, since components may cover other parts of the
    // window.
    TPDFUtil_DrawComponents(self, port, &window, rect);
    return drawn;
}
