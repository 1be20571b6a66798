// The viewer's byte-range requests under the data limit.
#include "tova_pdfutil_range.h"

#include "application/win32/sk3atx/pdfpeer/tova_pdf_peer.h"

#include "tova/libwww/browser/tova_content_standin.h"
#include "tova_pdfutil_glue.h"
#include "tova_scatter_content.h"
#include "tova_scatter_content_neighbours.h"

namespace tova2 {

namespace {

// An action that needs network bytes is dropped in abort mode while a jump
// or a destination waits, so that the view is not held up by it.
tova_bool AbortsAction(TPDFUtil* self)
{
    if (!(self->fOption & TOVA_PDFUTIL_OPTION_ABORT)) return tova_false;
    if (!(self->fFlag & TOVA_PDFUTIL_PENDING_DESTINATION) && !(self->fAbortPending & TOVA_PDFUTIL_ABORT_PENDING_JUMP))
        return tova_false;
    // Leaves a mark that an action was dropped; both callers then return without adding a range.
    self->fFlag |= TOVA_PDFUTIL_ABORT_ACTION;
    return tova_true;
}

// Summed in 64 bits and capped, so a long list cannot wrap to a small or negative total and slip
// under the data limit.
int32_t MissingTotal(TByteRangeList* list)
{
    int64_t total = 0;
    for (tova_pix entry = list->fHead; entry; entry = TList_Next(list, entry))
        total += TByteRangeList_Get(list, entry).len;
    return total > TOVA_INT_MAX ? TOVA_INT_MAX : int32_t(total);
}

// These adapters turn the store's untyped user pointer back into the viewer, so SetNotifyProcs
// must be given the viewer itself. DataNeeded serves range mode and may start a request; its
// no-range counterpart adds none.
void DataNeeded(void* user, int32_t offset) { PDFUtil_NotifyNoBlockProc(static_cast<TPDFUtil*>(user), offset); }
void NoRangeDataNeeded(void* user, int32_t offset)
{
    (void)TPDFUtil_NoRangeNoBlockProc(static_cast<TPDFUtil*>(user), offset);
}
void ResponseDone(void* user, TContent* content) { TPDFUtil_RangeResponseProc(static_cast<TPDFUtil*>(user), content); }
void BlockChanged(void* user, int32_t offset, int32_t length, int32_t total, int32_t delta)
{
    TPDFUtil_ProgressMapProc(static_cast<TPDFUtil*>(user), offset, length, total, delta);
}

// Drawing cut short for want of bytes is tried again now they came.
void MovePendingDraw(TPDFUtil* self) { TPDFUtil_RedrawPendingArea(self); }

// The stop flag and the final state are in place before the notice goes out; from then on
// TPDFUtil_RequestByteRange answers -3 without touching the store.
void FailWith(TPDFUtil* self, int32_t error, int32_t status)
{
    self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_EnterState(self, TOVA_PDFSTATE_DONE);
    TPDFUtil_NotifyRecord(self, TOVA_PDFMES_ERROR_RESPONSE, error, status);
}

}  // namespace

void TPDFUtil_EnterState(TPDFUtil* self, int32_t state)
{
    self->fState = state;
    // Keeps a history with one bit for each state, so entering state 5 sets 0x20. The range test
    // keeps the shift defined; a state outside 0 to 31 is stored but leaves no bit.
    if (state >= 0 && state < 32) self->fVisitedStates |= uint32_t(1) << state;
}

void TPDFUtil_StopWith(TPDFUtil* self, int32_t code)
{
    // With fNmax 0 these two codes keep the fetch mode and its store procedures; any other stop
    // removes them.
    if (!(self->fNmax == 0 && (code == TOVA_PDFMES_CONFIRM_NO_LENGTH || code == TOVA_PDFMES_ERROR_NO_RANGE)))
        TPDFUtil_LeaveFetchMode(self);
    TPDFUtil_Notify(self, code);
    self->fFlag |= TOVA_PDFUTIL_STOP_PROGRESS;
    TPDFUtil_EnterState(self, TOVA_PDFSTATE_DONE);
}

// Asks for the bytes of list that the store lacks. Answers 0 when nothing is missing, -3 when
// requests went out or progress is stopped, -1 when the request is refused, or a memory error. The
// caller's list is reduced in place.
int32_t TPDFUtil_RequestByteRange(TPDFUtil* self, int32_t priority, TByteRangeList* list)
{
    if (self->fFlag & TOVA_PDFUTIL_STOP_PROGRESS) return -3;
    TScatterContent* store = self->fScatterContent;
    if (!store) return -1;
    // Must come before MissingTotal, otherwise bytes already held would count a second time
    // against the data limit.
    if (!TScatterContent_SubtractAvailable(store, list)) return TOVA_E_NOMEM;
    // Tested before the abort and network checks, so data already in the store is usable even when
    // no connection may be made.
    if (!list->fHead) return TOVA_E_OK;
    if (AbortsAction(self)) return -1;
    if (self->fFlag & TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION) return -1;

    const int32_t current = TScatterContent_CurrentLength(store);
    const int32_t requested = MissingTotal(list);
    // The total may be TOVA_INT_MAX, hence the 64-bit sum. With fDmax 1000000, 900000 bytes held
    // and 150000 missing, the sum of 1050000 leads to the purge path.
    if (int64_t(current) + requested > self->fDmax) {
        if (self->fFlag & TOVA_PDFUTIL_PURGE_REFUSED) return -1;
        // Without an answer from the host yet, nothing is dropped: progress stops, the host is
        // asked, and no range is added.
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

    // One call asks for about fRmax bytes at most. Ranges that no longer fit are left out, and the
    // answer is still -3.
    int64_t budget = self->fRmax;
    for (tova_pix entry = list->fHead; entry && budget > 0; entry = TList_Next(list, entry)) {
        const TByteRange range = TByteRangeList_Get(list, entry);
        tovaDebugPrintfPeer("[%d %d]\n", range.off, range.len);
        int32_t length = range.len;
        if (length > budget) {
            // A range too long for the budget is cut to whole alignment units. If the unit were
            // 1024 and 2500 bytes were left, a range of 4000 would be cut to 2048; with under 1024
            // left the loop ends, so no empty range is added.
            if (budget < TOVA_PDFUTIL_REQUEST_ALIGN) break;
            length = int32_t(budget / TOVA_PDFUTIL_REQUEST_ALIGN * TOVA_PDFUTIL_REQUEST_ALIGN);
        }
        if (!TScatterContent_AddRange(store, range.off, length, priority == 1)) return TOVA_E_NOMEM;
        // Each range also pays a fixed overhead, so many small ranges use up the budget sooner
        // than their bytes alone. It may fall below zero, which ends the loop.
        budget -= int64_t(length) + TOVA_PDFUTIL_RANGE_OVERHEAD;
    }
    if (!TScatterContent_SendRequests(store)) return TOVA_E_NOMEM;
    self->fFlag |= TOVA_PDFUTIL_REQUEST_SENT;
    return -3;
}

// Fetches the block round one offset found missing. It returns nothing: a request that went out
// shows only as TOVA_PDFUTIL_REQUEST_SENT.
void PDFUtil_NotifyNoBlockProc(TPDFUtil* self, int32_t offset)
{
    TScatterContent* store = self->fScatterContent;
    if (!store || !self->fDoc || offset < 0) return;
    const int32_t content_length = TScatterContent_ContentLength(store);
    // A negative content length means the size is unknown, and then neither this test nor the
    // later cut to the file's end applies.
    if (content_length >= 0 && offset >= content_length) return;
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE) return;
    if (self->fFlag & TOVA_PDFUTIL_IN_GLUE_CALL) return;
    if (AbortsAction(self)) return;
    if (self->fFlag & TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION) return;
    // An offset already held or on its way must not be asked for twice.
    if (TScatterContent_FindBlock(store, offset) || TScatterContent_IsRequested(store, offset)) return;

    const int32_t start = offset / TOVA_PDFUTIL_REQUEST_ALIGN * TOVA_PDFUTIL_REQUEST_ALIGN;
    int32_t bound = TOVA_INT_MAX;
    const int32_t xref = PDFUtil_Glue().XRefOffset(self->fDoc);
    // Before the cross-reference offset, or when that is unknown (-1), an offset within the first
    // page fetches through the page's rounded end, and a later one fetches one unit. From the
    // cross-reference offset on, the bound stays open and the rest of the file is wanted.
    if (xref == -1 || offset < xref) {
        const int32_t first_page = PDFUtil_Glue().FirstPageSize(self->fDoc);
        const int64_t first_end =
            (int64_t(first_page) + TOVA_PDFUTIL_REQUEST_ALIGN - 1) / TOVA_PDFUTIL_REQUEST_ALIGN * TOVA_PDFUTIL_REQUEST_ALIGN;
        // If the unit were 1024 and the first page 5000 bytes, offset 2100 would start at 2048 and
        // run to 5120, a length of 3072; offset 6000 would start at 5120 with length 1024.
        bound = offset < first_page ? int32_t(first_end - start) : TOVA_PDFUTIL_REQUEST_ALIGN;
    }
    int32_t length = bound;
    if (content_length >= 0 && content_length - start < length) length = content_length - start;

    if (int64_t(length) + TScatterContent_CurrentLength(store) > self->fDmax) {
        if (self->fFlag & TOVA_PDFUTIL_PURGE_REFUSED) return;
        if (!(self->fFlag & TOVA_PDFUTIL_PURGE_PERMITTED)) {
            // An open bound marks the tail of the file: it stops the viewer with its own question,
            // while a smaller block asks for permission to purge.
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

int32_t TPDFUtil_NoRangeNoBlockProc(TPDFUtil* self, int32_t offset)
{
    if (!self->fDoc) return -1;
    const int32_t first_page = PDFUtil_Glue().FirstPageSize(self->fDoc);
    // Adds no range. It only marks the bytes as awaited when the offset lies in the first page or
    // that page's size is unknown.
    if (first_page < 0 || offset < first_page) self->fFlag |= TOVA_PDFUTIL_REQUEST_SENT;
    return first_page;
}

void TPDFUtil_FailResponse(TPDFUtil* self, TContent* content)
{
    if (!content) {
        FailWith(self, 0, -1);
        return;
    }
    // The first word carries an error code only for a network failure; for a plain bad status it
    // is 0 and the second word tells the status.
    FailWith(self, TScatterNet_HasNetworkError(content) ? TContent_ErrorCode(content) : 0, TContent_StatusCode(content));
}

void TPDFUtil_RangeResponseProc(TPDFUtil* self, TContent* content)
{
    TPDFUtil_CallResponseProc(self, content);
    const int32_t status = TContent_StatusCode(content);
    // A network error is handled before the status, so a status that came with it cannot be taken
    // for a success.
    if (TScatterNet_HasNetworkError(content)) {
        FailWith(self, TContent_ErrorCode(content), status);
        return;
    }
    switch (status) {
    case 206:
        MovePendingDraw(self);
        break;
    case 200:
    case 416:
        // Once in no-range mode a 200 is the expected answer and only retries the drawing; without
        // this test each one would start the change of mode again.
        if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE) {
            MovePendingDraw(self);
            tovaDebugPrintfPeer("********** %d **********\n", status);
            break;
        }
        // The server ignored or refused the range: the whole file comes.
        if (self->fNmax == 0 && (self->fModeFlag & TOVA_PDFUTIL_REQUEST_ALL)) TPDFUtil_CancelRequests(self);
        TPDFUtil_EnterState(self, TOVA_PDFSTATE_NORANGE_CHECK_LENGTH);
        TPDFUtil_EnterNoRangeMode(self);
        tovaDebugPrintfPeer("********** %d **********, change to no range mode\n", status);
        break;
    case -1:
        tovaDebugPrintfPeer("ErrorCode = %d, StatusCode = %d\n", 0, -1);
        break;
    default:
        FailWith(self, 0, status);
        break;
    }
}

void TPDFUtil_EnterRangeMode(TPDFUtil* self)
{
    // No-range mode wins: a viewer that has fallen back to the whole file does not return to
    // ranges until TPDFUtil_LeaveFetchMode clears the bit.
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_NO_RANGE) return;
    self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_RANGE;
    TScatterContent* store = self->fScatterContent;
    if (!store) return;
    TScatterContent_SetOwner(store, self->fBrowser, self->fPane);
    TScatterContent_SetNotifyProcs(store, self, DataNeeded, ResponseDone);
    TScatterContent_SetBlockProc(store, BlockChanged);
}

void TPDFUtil_EnterNoRangeMode(TPDFUtil* self)
{
    self->fModeFlag = (self->fModeFlag & ~TOVA_PDFUTIL_MODEFLAG_RANGE) | TOVA_PDFUTIL_MODEFLAG_NO_RANGE;
    if (TScatterContent* store = self->fScatterContent) {
        // Swapping the procedure is what stops missing bytes from turning into new range requests.
        TScatterContent_SetNotifyProcs(store, self, NoRangeDataNeeded, ResponseDone);
        TScatterContent_SetBlockProc(store, BlockChanged);
    }
    if (self->fDoc) PDFUtil_Glue().Refresh(self->fDoc);
    self->fFlag |= TOVA_PDFUTIL_RELAYOUT;
}

void TPDFUtil_LeaveFetchMode(TPDFUtil* self)
{
    self->fModeFlag &= ~(TOVA_PDFUTIL_MODEFLAG_RANGE | TOVA_PDFUTIL_MODEFLAG_NO_RANGE);
    if (TScatterContent* store = self->fScatterContent) {
        TScatterContent_SetNotifyProcs(store, self, nullptr, nullptr);
        // The block procedure stays set, so blocks that change after the mode is left still reach
        // the progress map.
        TScatterContent_SetBlockProc(store, BlockChanged);
    }
}

void TPDFUtil_ProgressMapProc(TPDFUtil* self, int32_t offset, int32_t length, int32_t total, int32_t delta)
{
    // An unknown (negative) total maps nowhere.
    if (self->fProgressMapSize <= 0 || total <= 0 || !self->fDoc) return;
    int64_t from = offset;
    int64_t to = int64_t(offset) + length;
    int64_t whole = total;
    // Files above 1 MiB are mapped in KiB: for a total of 3145728, offset 1048576 with length
    // 65536 becomes 1024 to 1088 of 3072.
    if (whole > 0x100000) {
        from /= 1024;
        to /= 1024;
        whole /= 1024;
    }
    if (to > TOVA_INT_MAX) to = TOVA_INT_MAX;
    TDocJoin_AddProgress(&self->fDoc->fProgress, int32_t(from), int32_t(to), int32_t(whole), delta);
}

int32_t TPDFUtil_FileSize(const char* path)
{
    const tova_file file = TPDFPeer_FileOpen(path, 1);
    if (file == tova_file_nil) return -1;
    const int32_t size = TPDFPeer_FileSeek(file, 0, 2);
    TPDFPeer_FileClose(file);
    return size;
}

int32_t TPDFUtil_CreateContentStore(TPDFUtil* self, TFixedString url)
{
    TOVA_ASSERT_MSG(!self->fScatterContent, "self->fScatterContent == nil");
    if (self->fScatterContent) return TOVA_E_INVAL;
    TScatterContent* store = TScatterContent_New(self->fBrowser, self->fPane);
    if (!store) return TOVA_E_NOMEM;
    // The store is given its own copy of the address. If copying fails, the new store is deleted
    // and the viewer is left as it was.
    TFixedString copy = url ? FixedString_NewFS(url) : TFixedString{};
    if (url && !copy) {
        TScatterContent_Delete(store);
        return TOVA_E_NOMEM;
    }
    TScatterContent_SetURL(store, copy);
    // Must precede TPDFUtil_LeaveFetchMode, which reads this field to set the procedures on the
    // new store.
    self->fScatterContent = store;
    TPDFUtil_LeaveFetchMode(self);
    return TOVA_E_OK;
}

void TPDFUtil_EndStructureRequests(TPDFUtil* self, int32_t result)
{
    const uint32_t bits = self->fModeFlag;
    // The bits are saved and cleared before the notices, so a request the host makes while
    // answering one is not wiped out here.
    self->fModeFlag &= ~TOVA_PDFUTIL_REQUEST_ALL;
    if (bits & TOVA_PDFUTIL_REQUEST_LOGSTRUCT) TPDFUtil_NotifyRecord(self, TOVA_PDFMES_NOTIFY_READY_FOR_SEARCH, result, 0);
    if (bits & TOVA_PDFUTIL_REQUEST_INFODICT) TPDFUtil_NotifyRecord(self, TOVA_PDFMES_NOTIFY_READY_FOR_INFO, result, 0);
    if (bits & TOVA_PDFUTIL_REQUEST_NAVIGATION)
        TPDFUtil_NotifyRecord(self, TOVA_PDFMES_NOTIFY_READY_FOR_NAVIGATION, result, 0);
}

void TPDFUtil_CancelRequests(TPDFUtil* self)
{
    // The store's requests are finished first; then each structure still asked for is reported as
    // cancelled with -1, and no page is waited for.
    if (self->fScatterContent) TScatterContent_FinishAll(self->fScatterContent);
    TPDFUtil_EndStructureRequests(self, -1);
    self->fWaitPage = -1;
}

}  // namespace tova2
