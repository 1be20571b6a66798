// The viewer's step over its stages.
#include "tova_pdfutil_step.h"

#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

#include "tova_docjoin.h"
#include "tova_pdf_download.h"
#include "tova_pdf_link.h"
#include "tova_pdfutil_draw.h"
#include "tova_pdfutil_range.h"
#include "tova_pdfutil_run.h"
#include "tova_pdfutil_standin.h"
#include "tova_pdfutil_text.h"
#include "tova_pdfutil_view.h"
#include "tova_scatter_content.h"

namespace tova2 {

namespace {

bool Pending(int32_t result) { return result == TOVA_E_WOULDBLOCK || result == TOVA_E_IOSLEEP; }

void LowerIfPending(int32_t result, int32_t* io_next)
{
    if (Pending(result)) *io_next = 0;
}

uint32_t Budget(const TPDFUtil* self) { return self->fTimeSlice > 0 ? uint32_t(self->fTimeSlice) : 0u; }

int32_t DownloadModeStep(TPDFUtil* self, int32_t* io_next)
{
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOADING) {
        TScatterContent* store = self->fScatterContent;
        if (store) {
            LowerIfPending(TScatterContent_WriteReceivedData(store), io_next);
            if (TScatterContent_LastOffset(store) > self->fDmax) {
                tovaDebugPrintfPeer("download: last_offset=%d content_len=%d\n", TScatterContent_LastOffset(store),
                                    TScatterContent_ContentLength(store));
                TPDFUtil_CancelRequests(self);
                TPDFUtil_Notify(self, TOVA_PDFMES_ERROR_TOO_LARGE);
                self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR;
            }
        }
        const int32_t result = TPDFUtil_DownloadStep(self, Budget(self));
        LowerIfPending(result, io_next);
        return result;
    }
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SAVING) {
        const int32_t result = TPDFUtil_SaveStep(self, Budget(self));
        if (result == TOVA_E_WOULDBLOCK) *io_next = 0;
        return result;
    }
    const int32_t result = TPDFUtil_LoadStep(self, Budget(self));
    if (result == TOVA_E_WOULDBLOCK || result == TOVA_E_OK) *io_next = 0;
    return result;
}

// After an aborted action the view goes back to the first page, when that
// page can be shown without the network that abort mode keeps shut.
int32_t RecoverFromAbort(TPDFUtil* self, int32_t* io_next, tova_bool* out_done)
{
    *out_done = tova_false;
    if ((self->fFlag & TOVA_PDFUTIL_PENDING_DESTINATION) || !(self->fAbortPending & 0x80000000u) ||
        !(self->fFlag & TOVA_PDFUTIL_ABORT_ACTION))
        return TOVA_E_OK;
    TPDFUtil_Notify(self, TOVA_PDFMES_NOTIFY_ABORT_ACTION);
    self->fAbortPending &= ~0x80000000u;
    self->fFlag &= ~TOVA_PDFUTIL_ABORT_ACTION;
    int32_t ready = 0;
    const bool reachable = !(self->fFlag & TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION) ||
                           (TPDFUtil_IsPageReady(self, 0, &ready) == TOVA_E_OK && ready == 1);
    if (!reachable || !TPDFUtil_JumpToPage(self, 0)) return TOVA_E_OK;
    self->fPendingPage = 0;
    self->fPendingKind = 0;
    self->fPendingX = -1;
    self->fPendingY = -1;
    self->fScale = 50;
    self->fRotation = 0;
    *io_next = 0;
    *out_done = tova_true;
    return TOVA_E_WOULDBLOCK;
}

}  // namespace

tova_bool TPDFUtil_CheckDrawing(TPDFUtil* self)
{
    return self->fDrawPage >= 0 ||
           (self->fFlag & (TOVA_PDFUTIL_DIRTY | TOVA_PDFUTIL_REDRAW_PENDING | TOVA_PDFUTIL_START_DRAW)) != 0;
}

int32_t TPDFUtil_Step(TPDFUtil* self, int32_t* io_next)
{
    constexpr uint32_t kModes =
        TOVA_PDFUTIL_MODEFLAG_DOWNLOADING | TOVA_PDFUTIL_MODEFLAG_SAVING | TOVA_PDFUTIL_MODEFLAG_LOADING;
    if (self->fModeFlag & kModes) return DownloadModeStep(self, io_next);
    if (self->fFlag & (TOVA_PDFUTIL_STOP_PROGRESS | TOVA_PDFUTIL_PASSWORD_GIVEN_UP)) return TOVA_E_OK;

    if (self->fScatterContent) {
        const int32_t stored = TScatterContent_WriteReceivedData(self->fScatterContent);
        if (Pending(stored))
            *io_next = 0;
        else if (stored != TOVA_E_OK)
            return stored;
    }
    if (self->fFlag & TOVA_PDFUTIL_REQUEST_ALL) {
        const int32_t result = TPDFUtil_RunStructureRequests(self);
        if (Pending(result)) {
            *io_next = 0;
            return result;
        }
        if (result != TOVA_E_OK) return result;
    }
    if (self->fWaitPage != -1) {
        const int32_t result = TPDFUtil_EnsurePage(self, self->fWaitPage);
        if (Pending(result)) {
            *io_next = 0;
            return result;
        }
        if (result != TOVA_E_OK) return result;
    }
    if (self->fFlag & TOVA_PDFUTIL_PENDING_DESTINATION) LowerIfPending(TPDFLink_Perform(self), io_next);
    (void)TPDFUtil_SearchStep(self, io_next);
    LowerIfPending(TPDFUtil_Run(self), io_next);

    tova_bool recovered = tova_false;
    const int32_t recovery = RecoverFromAbort(self, io_next, &recovered);
    if (recovered) return recovery;

    const int32_t result = TPDFUtil_Draw(self, io_next);
    LowerIfPending(result, io_next);
    if ((self->fFlag & TOVA_PDFUTIL_FIRST_DRAWN) && !TPDFUtil_CheckDrawing(self)) {
        TPDFUtil_Notify(self, TOVA_PDFMES_NOTIFY_DRAW_RESET);
        self->fDrawSerial = TOVA_INT_MAX;
        self->fFlag &= ~TOVA_PDFUTIL_FIRST_DRAWN;
        TPDFUtil_ClearPreview(self);
    }
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOADING) *io_next = 0;
    return result;
}

void TPDFUtil_TimerProc(::NPP npp)
{
    TPDFUtil* self = npp ? static_cast<TPDFUtil*>(npp->pdata) : nullptr;
    if (!self) return;
    const uint32_t start = tovaGetTickCountPeer();
    int32_t next = TOVA_INT_MAX;
    self->fFlag &= ~TOVA_PDFUTIL_REQUEST_SENT;
    const int32_t result = TPDFUtil_Step(self, &next);
    if (self->fFlag & TOVA_PDFUTIL_REQUEST_SENT)
        next = 0;
    else if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK && result != TOVA_E_IOSLEEP)
        TPDFUtil_Stop(self);
    constexpr uint32_t kModes =
        TOVA_PDFUTIL_MODEFLAG_DOWNLOADING | TOVA_PDFUTIL_MODEFLAG_SAVING | TOVA_PDFUTIL_MODEFLAG_LOADING;
    if (!(self->fModeFlag & kModes)) tovaDebugPrintfPeer("[stay %d]\n", int32_t(tovaGetTickCountPeer() - start));
    TPDFUtil_InvalidateWindow(self, nullptr);
    if (self->fFlag & TOVA_PDFUTIL_NEED_UPDATE) {
        TPDFUtil_UpdateWindow(self);
        self->fFlag &= ~TOVA_PDFUTIL_NEED_UPDATE;
    }
    if (next == TOVA_INT_MAX)
        TNPNFunc_ClearTimer(npp);
    else
        (void)TNPNFunc_SetTimer(npp, next, TPDFUtil_TimerProc);
    if (result == TOVA_DOCJOIN_E_DAMAGED) (void)TPDFUtil_GoFirstPage(self);
}

}  // namespace tova2
