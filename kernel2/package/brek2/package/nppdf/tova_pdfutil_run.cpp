// The viewer's opening: which bytes come first, when the host is asked,
// and when the document is opened and its first page shown.
#include "tova_pdfutil_run.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_string.h"
#include "tova_pdfutil_glue.h"
#include "tova_scatter_content.h"

namespace tova2 {

namespace {

void StopNotify(TPDFUtil* self, int32_t code)
{
    self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_Notify(self, code);
}

// The handled error has been told to the host: the step goes on quietly.
// The kit answers -3 when it read a byte not yet in the store: that byte is
// asked for, and the state runs again once it is in.
int32_t OpenFailed(TPDFUtil* self, int32_t error)
{
    if (error == TOVA_E_IOSLEEP) return TOVA_E_IOSLEEP;
    TPDFUtil_HandleOpenError(self, error);
    return TOVA_E_OK;
}

int32_t RequestFirstPage(TPDFUtil* self)
{
    if (!TScatterContent_IsIdle(self->fScatterContent)) return -3;
    TByteRangeList list;
    if (!TByteRangeList_Init(&list)) return TOVA_E_NOMEM;
    int32_t result = PDFUtil_Glue().ByteRangeForFirstPage(self->fDoc, self->fScatterContent, &list);
    if (result == TOVA_E_OK) result = TPDFUtil_RequestByteRange(self, 1, &list);
    TByteRangeList_Tidy(&list);
    return result;
}

// The kit takes the password as a NUL-terminated text, nil none.
int32_t OpenDocument(TPDFUtil* self, tova_bool first_page_only)
{
    const TString password = self->fPassword;
    const char* text = password ? static_cast<const char*>(tova_std_vhandle_lock(password)) : nullptr;
    const int32_t result =
        PDFUtil_Glue().NewDocScatterContent(self->fDoc, self->fScatterContent, text, first_page_only);
    if (password) tova_std_vhandle_unlock(password);
    return result;
}

// Whole-content mode: the first page is shown once its last byte is in.
int32_t WaitFirstPage(TPDFUtil* self)
{
    TScatterContent* store = self->fScatterContent;
    int32_t size = -1;
    const int32_t result = PDFUtil_Glue().FirstPageSize0(self->fDoc, store, &size);
    // Not linearised: no first page can be told apart; the whole file is read.
    if (result == -14) {
        TPDFUtil_EnterState(self, TOVA_PDFSTATE_WAIT_WHOLE);
        return 1;
    }
    if (result != TOVA_E_OK) return OpenFailed(self, result);
    if (size <= 0 || size > self->fDmax) {
        TPDFUtil_CloseStream(self);
        TPDFUtil_CancelRequests(self);
        StopNotify(self, TOVA_PDFMES_ERROR_TOO_LARGE);
        return TOVA_E_OK;
    }
    if (!TScatterContent_FindBlock(store, size - 1)) return TScatterContent_IsRequested(store, size - 1) ? -3 : -1;
    TPDFUtil_CloseStream(self);
    TPDFUtil_CancelRequests(self);
    TPDFUtil_Notify(self, TOVA_PDFMES_NOTIFY_FIRSTPAGE_ONLY);
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY;
    TPDFUtil_EnterState(self, TOVA_PDFSTATE_NORANGE_OPEN_FIRSTPAGE);
    return 1;
}

int32_t ShowPage(TPDFUtil* self)
{
    int32_t page = self->fPendingPage;
    if (page < 0) {
        page = PDFUtil_Glue().FirstPage(self->fDoc);
        if (page < 0) page = 0;
    }
    const int32_t ensured = TPDFUtil_EnsurePage(self, page);
    if (ensured != TOVA_E_OK) return ensured;
    const int32_t built = PDFUtil_Glue().BuildPageTable(self->fDoc, page);
    if (built == TOVA_E_IOSLEEP) return built;  // the kit waits for bytes: build again
    TPDFUtil_EnterState(self, TOVA_PDFSTATE_DONE);
    switch (built) {
    case TOVA_E_OK:
        return -2;
    case -18:
        self->fPendingPage = -1;
        TPDFUtil_Notify(self, TOVA_PDFMES_ERROR_DOCUMENT);
        return -18;
    case -1:
        TPDFUtil_Notify(self, TOVA_PDFMES_ERROR_DOCUMENT);
        return -1;
    default:
        return built;
    }
}

// One state's work: 1 to run the next state, else the machine's result.
int32_t RunState(TPDFUtil* self)
{
    TScatterContent* store = self->fScatterContent;
    TDocJoin* doc = self->fDoc;
    switch (self->fState) {
    case TOVA_PDFSTATE_CHECK_CONTENT_LENGTH: {
        const int32_t length = TScatterContent_ContentLength(store);
        if (length > self->fDmax) {
            StopNotify(self, TOVA_PDFMES_ERROR_TOO_LARGE);
            return TOVA_E_OK;
        }
        if (length > self->fConfirmSize) {
            StopNotify(self, TOVA_PDFMES_CONFIRM_LARGE);
            return TOVA_E_OK;
        }
        TPDFUtil_EnterState(self, TOVA_PDFSTATE_CHECK_FIRSTPAGE_SIZE);
        return 1;
    }
    case TOVA_PDFSTATE_CHECK_FIRSTPAGE_SIZE: {
        int32_t size = -1;
        const int32_t result = PDFUtil_Glue().FirstPageSize0(doc, store, &size);
        if (result != TOVA_E_OK) return OpenFailed(self, result);
        TPDFUtil_EnterState(self, TOVA_PDFSTATE_REQUEST_FIRSTPAGE);
        if (size > self->fDmax) {
            StopNotify(self, TOVA_PDFMES_CONFIRM_FIRSTPAGE_PURGE);
            return TOVA_E_OK;
        }
        return 1;
    }
    case TOVA_PDFSTATE_REQUEST_FIRSTPAGE: {
        const int32_t result = RequestFirstPage(self);
        if (result != TOVA_E_OK) return result;
        TPDFUtil_EnterState(self, TOVA_PDFSTATE_OPEN_FIRSTPAGE);
        return 1;
    }
    case TOVA_PDFSTATE_OPEN_FIRSTPAGE: {
        const int32_t result = OpenDocument(self, tova_true);
        if (result != TOVA_E_OK) return OpenFailed(self, result);
        TPDFUtil_EnterState(self, TOVA_PDFSTATE_SELECT_PAGE);
        return 1;
    }
    case TOVA_PDFSTATE_NORANGE_CHECK_LENGTH: {
        const int32_t length = TScatterContent_ContentLength(store);
        TOVA_ASSERT_MSG(length >= 0, "content length >= 0");
        if (self->fNmax == 0 || length < self->fNmax) {
            TPDFUtil_CloseStream(self);
            TPDFUtil_CancelRequests(self);
            TPDFUtil_StopWith(self, TOVA_PDFMES_ERROR_NO_RANGE);
            return TOVA_E_OK;
        }
        TPDFUtil_EnterState(self, TOVA_PDFSTATE_NORANGE_WAIT_FIRSTPAGE);
        return 1;
    }
    case TOVA_PDFSTATE_NORANGE_WAIT_FIRSTPAGE:
        return WaitFirstPage(self);
    case TOVA_PDFSTATE_NORANGE_OPEN_FIRSTPAGE: {
        const int32_t result = OpenDocument(self, tova_true);
        if (result != TOVA_E_OK) return OpenFailed(self, result);
        self->fPendingPage = -1;
        const int32_t first = PDFUtil_Glue().FirstPage(doc);
        TOVA_ASSERT_MSG(first >= 0, "first page >= 0");
        self->fCurrentPage = first < 0 ? 0 : first;
        TPDFUtil_EnterState(self, TOVA_PDFSTATE_SHOW_PAGE);
        return 1;
    }
    case TOVA_PDFSTATE_WAIT_WHOLE: {
        if (!TScatterContent_IsComplete(store)) return TScatterContent_IsIdle(store) ? -1 : -3;
        const int32_t result = OpenDocument(self, tova_false);
        if (result != TOVA_E_OK) return OpenFailed(self, result);
        TPDFUtil_EnterState(self, TOVA_PDFSTATE_SELECT_PAGE);
        return 1;
    }
    case TOVA_PDFSTATE_SELECT_PAGE:
        if (self->fPendingPage < 0) {
            const int32_t result = PDFUtil_Glue().OpenAction(doc);
            if (result != TOVA_E_OK) return result;
        } else if (self->fPendingPage >= PDFUtil_Glue().NumPages(doc)) {
            self->fPendingPage = -1;
        }
        TPDFUtil_EnterState(self, TOVA_PDFSTATE_SHOW_PAGE);
        return 1;
    case TOVA_PDFSTATE_SHOW_PAGE:
        return ShowPage(self);
    default:
        return TOVA_E_OK;
    }
}

}  // namespace

int32_t TPDFUtil_Run(TPDFUtil* self)
{
    if (!self->fScatterContent || !self->fDoc) return TOVA_E_OK;
    int32_t result = 1;
    while (result == 1) result = RunState(self);
    return result;
}

void TPDFUtil_HandleOpenError(TPDFUtil* self, int32_t error)
{
    switch (error) {
    case TOVA_E_OK:
        return;
    case -15:
    case -17:
        tovaDebugPrintfPeer("request password\n");
        self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
        if (TPDFUtil_NotifyCode(self, error == -17 ? TOVA_PDFMES_REQUEST_PASSWORD_AGAIN : TOVA_PDFMES_REQUEST_PASSWORD))
            TPDFUtil_GiveUpPassword(self);
        return;
    case -14:
        TPDFUtil_StopWith(self, TOVA_PDFMES_CONFIRM_NOT_VIEWABLE);
        return;
    case -12:
        TPDFUtil_GiveUpPassword(self);
        TPDFUtil_Notify(self, TOVA_PDFMES_ERROR_PASSWORD);
        TPDFUtil_EnterState(self, TOVA_PDFSTATE_DONE);
        return;
    case -11:
        break;
    default:
        tovaDebugPrintfPeer("failed to newdoc\n");
        break;
    }
    self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_EnterState(self, TOVA_PDFSTATE_DONE);
    TPDFUtil_Notify(self, TOVA_PDFMES_ERROR_DOCUMENT);
}

int32_t TPDFUtil_SetPassword(TPDFUtil* self, const char* bytes, int32_t length)
{
    self->fFlag &= ~(TOVA_PDFUTIL_STOP_PROGRESS | TOVA_PDFUTIL_PASSWORD_GIVEN_UP);
    if (self->fPassword) tova_std_vhandle_free(self->fPassword);
    self->fPassword = TString{};
    if (length < 0) length = 0;
    const TString kept = String_NewSS(bytes ? bytes : "", length < TOVA_PDFUTIL_PASSWORD_MAX ? length : TOVA_PDFUTIL_PASSWORD_MAX);
    if (!kept) {
        TPDFUtil_GiveUpPassword(self);
        return TOVA_E_NOMEM;
    }
    self->fPassword = kept;
    TPDFUtil_Schedule(self);
    return TOVA_E_OK;
}

void TPDFUtil_GiveUpPassword(TPDFUtil* self)
{
    self->fFlag = (self->fFlag & ~TOVA_PDFUTIL_STOP_PROGRESS) | TOVA_PDFUTIL_PASSWORD_GIVEN_UP;
}

void TPDFUtil_AnswerContentLength(TPDFUtil* self, tova_bool accept)
{
    if (self->fState != TOVA_PDFSTATE_CHECK_CONTENT_LENGTH) return;
    if (!accept) {
        TPDFUtil_EnterState(self, TOVA_PDFSTATE_DONE);
        return;
    }
    TPDFUtil_EnterState(self, TOVA_PDFSTATE_CHECK_FIRSTPAGE_SIZE);
    self->fFlag &= ~TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
}

void TPDFUtil_PermitPurge(TPDFUtil* self)
{
    self->fFlag = (self->fFlag & ~TOVA_PDFUTIL_STOP_PROGRESS) | TOVA_PDFUTIL_PURGE_PERMITTED |
                  TOVA_PDFUTIL_REQUEST_SENT | TOVA_PDFUTIL_RELAYOUT;
    TPDFUtil_Schedule(self);
}

void TPDFUtil_InhibitNetwork(TPDFUtil* self)
{
    self->fFlag &= ~TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_Resume(self);
    self->fFlag |= TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION;
    TPDFUtil_Stop(self);
}

void TPDFUtil_SetThresholds(TPDFUtil* self, int32_t nmax, int32_t rmax, int32_t pmax, int32_t, int32_t,
                            int32_t dmax, int32_t cache_limit, int32_t confirm_size)
{
    // Checked only: the host's own values break both and are kept as given.
    TOVA_ASSERT_MSG(dmax == pmax, "in_dmax == in_pmax");
    TOVA_ASSERT_MSG(rmax <= nmax && nmax <= dmax, "in_rmax <= in_nmax && in_nmax <= in_dmax");
    self->fNmax = nmax;
    self->fRmax = rmax;
    self->fPmax = pmax;
    self->fDmax = dmax;
    self->fCacheLimit = cache_limit;
    self->fConfirmSize = confirm_size;
    PDFUtil_Glue().SetCacheLimit(cache_limit, cache_limit / 4 * 3);
}

void TPDFUtil_EnableRangeRequests(TPDFUtil* self) { self->fOption |= TOVA_PDFUTIL_OPTION_RANGE; }
void TPDFUtil_EnableAbortAction(TPDFUtil* self) { self->fOption |= TOVA_PDFUTIL_OPTION_ABORT; }
void TPDFUtil_SetProgressMapSize(TPDFUtil* self, int32_t size) { self->fProgressMapSize = size; }

int32_t TPDFUtil_ContentLength(TPDFUtil* self)
{
    return self->fScatterContent ? TScatterContent_ContentLength(self->fScatterContent) : -1;
}

int32_t TPDFUtil_ProgressPercent(TPDFUtil* self)
{
    if (!self->fScatterContent) return -1;
    int32_t active = 0, known = 0, total = 0, received = 0;
    TScatterContent_Progress(self->fScatterContent, &active, &known, &total, &received);
    if (active == 0) return 100;
    if (known < active) return 1;
    if (total <= 0) return 1;
    return int32_t(int64_t(received) * 98 / total) + 1;
}

int32_t TPDFUtil_InitializePackage() { return DocJoin_Initialize(); }

void TPDFUtil_FinalizePackage() { DocJoin_Finalize(); }

}  // namespace tova2
