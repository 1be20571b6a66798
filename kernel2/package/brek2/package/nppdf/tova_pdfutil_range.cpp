// The viewer's byte-range requests under the data limit.
#include "tova_pdfutil_range.h"

#include "tova_scatter_content.h"

namespace tova2 {

namespace {

// An action that needs network bytes is dropped in abort mode while a jump
// or a destination waits, so that the view is not held up by it.
tova_bool AbortsAction(TPDFUtil* self)
{
    if (!(self->fOption & TOVA_PDFUTIL_OPTION_ABORT)) return tova_false;
    if (!(self->fFlag & TOVA_PDFUTIL_PENDING_DESTINATION) && !(self->fAbortPending & TOVA_PDFUTIL_ABORT_PENDING_JUMP))
        return tova_false;
    self->fFlag |= TOVA_PDFUTIL_ABORT_ACTION;
    return tova_true;
}

int32_t MissingTotal(TByteRangeList* list)
{
    int64_t total = 0;
    for (tova_pix entry = list->fHead; entry; entry = TList_Next(list, entry))
        total += TByteRangeList_Get(list, entry).len;
    return total > TOVA_INT_MAX ? TOVA_INT_MAX : int32_t(total);
}

}  // namespace

void TPDFUtil_StopWith(TPDFUtil* self, int32_t code)
{
    if (!(self->fNmax == 0 && (code == TOVA_PDFMES_CONFIRM_NO_LENGTH || code == TOVA_PDFMES_ERROR_NO_RANGE)))
        TPDFUtil_LeaveFetchMode(self);
    TPDFUtil_Notify(self, code);
    self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
    self->fState = TOVA_PDFSTATE_DONE;
}

int32_t TPDFUtil_RequestByteRange(TPDFUtil* self, int32_t priority, TByteRangeList* list)
{
    if (self->fFlag & TOVA_PDFUTIL_STOP_PROGRESS) return -3;
    TScatterContent* store = self->fScatterContent;
    if (!store) return -1;
    if (!TScatterContent_SubtractAvailable(store, list)) return TOVA_E_NOMEM;
    if (!list->fHead) return TOVA_E_OK;
    if (AbortsAction(self)) return -1;
    if (self->fFlag & TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION) return -1;

    const int32_t current = TScatterContent_CurrentLength(store);
    const int32_t requested = MissingTotal(list);
    if (int64_t(current) + requested > self->fDmax) {
        if (self->fFlag & TOVA_PDFUTIL_PURGE_REFUSED) return -1;
        if (!(self->fFlag & TOVA_PDFUTIL_PURGE_PERMITTED)) {
            self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
            TPDFUtil_Notify(self, TOVA_PDFMES_CONFIRM_PURGE);
            return -3;
        }
        const int32_t after = TScatterContent_Purge(store);
        // What was dropped may have held a structure: fetch it again when needed.
        self->fFlag &= ~TOVA_PDFUTIL_RECEIVED_ALL;
        tovaDebugPrintfPeer("purge(Dmax): %d -> %d, request = %d\n", current, after, requested);
        if (int64_t(after) + requested > self->fDmax) {
            TPDFUtil_Notify(self, TOVA_PDFMES_ERROR_FULL_DATA);
            tovaDebugPrintfPeer("full data\n");
            return -1;
        }
    }

    int64_t budget = self->fRmax;
    for (tova_pix entry = list->fHead; entry && budget > 0; entry = TList_Next(list, entry)) {
        const TByteRange range = TByteRangeList_Get(list, entry);
        tovaDebugPrintfPeer("[%d %d]\n", range.off, range.len);
        int32_t length = range.len;
        if (length > budget) {
            if (budget < TOVA_PDFUTIL_REQUEST_ALIGN) break;
            length = int32_t(budget / TOVA_PDFUTIL_REQUEST_ALIGN * TOVA_PDFUTIL_REQUEST_ALIGN);
        }
        if (!TScatterContent_AddRange(store, range.off, length, priority == 1)) return TOVA_E_NOMEM;
        budget -= int64_t(length) + TOVA_PDFUTIL_RANGE_OVERHEAD;
    }
    if (!TScatterContent_SendRequests(store)) return TOVA_E_NOMEM;
    self->fFlag |= TOVA_PDFUTIL_REQUEST_SENT;
    return -3;
}

void PDFUtil_NotifyNoBlockProc(TPDFUtil* self, int32_t offset)
{
    TScatterContent* store = self->fScatterContent;
    if (!store || !self->fDoc || offset < 0) return;
    const int32_t content_length = TScatterContent_ContentLength(store);
    if (content_length >= 0 && offset >= content_length) return;
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE) return;
    if (self->fFlag & TOVA_PDFUTIL_IN_GLUE_CALL) return;
    if (AbortsAction(self)) return;
    if (self->fFlag & TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION) return;
    if (TScatterContent_FindBlock(store, offset) || TScatterContent_IsRequested(store, offset)) return;

    const int32_t start = offset / TOVA_PDFUTIL_REQUEST_ALIGN * TOVA_PDFUTIL_REQUEST_ALIGN;
    int32_t bound = TOVA_INT_MAX;
    const int32_t xref = TDocJoin_XRefOffset(self->fDoc);
    if (xref == -1 || offset < xref) {
        const int32_t first_page = TDocJoin_FirstPageSize(self->fDoc);
        const int64_t first_end =
            (int64_t(first_page) + TOVA_PDFUTIL_REQUEST_ALIGN - 1) / TOVA_PDFUTIL_REQUEST_ALIGN * TOVA_PDFUTIL_REQUEST_ALIGN;
        bound = offset < first_page ? int32_t(first_end - start) : TOVA_PDFUTIL_REQUEST_ALIGN;
    }
    int32_t length = bound;
    if (content_length >= 0 && content_length - start < length) length = content_length - start;

    if (int64_t(length) + TScatterContent_CurrentLength(store) > self->fDmax) {
        if (self->fFlag & TOVA_PDFUTIL_PURGE_REFUSED) return;
        if (!(self->fFlag & TOVA_PDFUTIL_PURGE_PERMITTED)) {
            if (bound == TOVA_INT_MAX) {
                TPDFUtil_StopWith(self, TOVA_PDFMES_CONFIRM_OUT_OF_RANGE);
            } else {
                self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
                TPDFUtil_Notify(self, TOVA_PDFMES_CONFIRM_PURGE);
            }
            return;
        }
        const int32_t before = TScatterContent_CurrentLength(store);
        const int32_t after = TScatterContent_Purge(store);
        tovaDebugPrintfPeer("purge(Dmax): %d -> %d\n", before, after);
        if (int64_t(length) + after > self->fDmax) {
            if (bound == TOVA_INT_MAX) {
                TPDFUtil_StopWith(self, TOVA_PDFMES_CONFIRM_OUT_OF_RANGE);
                return;
            }
            tovaDebugPrintfPeer("full data\n");
        }
    }
    if (!TScatterContent_AddRange(store, start, length < self->fRmax ? length : self->fRmax, tova_false)) return;
    if (!TScatterContent_SendRequests(store)) return;
    self->fFlag |= TOVA_PDFUTIL_REQUEST_SENT;
}

}  // namespace tova2
