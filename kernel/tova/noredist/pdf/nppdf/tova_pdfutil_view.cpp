#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"

namespace {

constexpr uint32_t kPointerHeld = 0x80;
constexpr int32_t kProgressSlice = 50;

bool Displayed(const TPDFUtil* self) { return self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN; }

void ClearActions(TPDFUtil* self, bool links)
{
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_OUTLINE_PENDING | TOVA_PDFUTIL_ABORT_ACTION);
    if (links) self->fFlag &= ~uint32_t(TOVA_PDFUTIL_LINK_PENDING);
    TDocJoin_SetAbortAction(self->fHandle, 0);
}

void RefreshTail(TPDFUtil* self)
{
    TPDFUtil_Resume(self);
    TPDFUtil_Schedule(self);
    TPDFUtil_RequestRedraw(self);
}

// The glue's moves answer non-zero when they moved.
int32_t AfterMove(TPDFUtil* self, int32_t result)
{
    if (result) RefreshTail(self);
    return result;
}

}  // namespace

void TPDFUtil_RecordState(TPDFUtil* self, int32_t state)
{
    if (self->fState >= 0 && self->fState < 32) self->fVisitedStates |= 1u << self->fState;
    self->fState = state;
}

void TPDFUtil_Resume(TPDFUtil* self)
{
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_STOP_PROGRESS);
    if (self->fState == TOVA_PDFSTATE_DONE && !(TDocJoin_Flag(self->fHandle) & 0x2) && self->fVisitedStates) {
        self->fState = TOVA_PDFSTATE_DISPLAY;
        self->fPendingPage = -1;
    }
}

int32_t TPDFUtil_RequestRedraw(TPDFUtil* self)
{
    if (!(self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED)) {
        self->fDisplayBits |= TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED;
        self->fDisplayBits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_IDLE_IN_REDRAW);
    }
    return 1;
}

tova_bool TPDFUtil_ProgressSlice(TPDFUtil* self)
{
    TDocJoin_Progress(self->fHandle, kProgressSlice);
    return (self->fDisplayBits & TOVA_PDFUTIL_DISPLAY_BEGUN) ? tova_true : tova_false;
}

tova_bool TPDFUtil_IsWhollyAvailable(TPDFUtil* self)
{
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_LOCAL_FILE) return tova_true;
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_ENDED)
        return (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_DOWNLOAD_CONTENT_ERROR) ? tova_false : tova_true;
    return self->fScatterContent && TScatterContent_IsComplete(self->fScatterContent) ? tova_true : tova_false;
}

int32_t TPDFUtil_NumPages(TPDFUtil* self)
{
    const int32_t count = TDocJoin_NumPages(self->fHandle);
    return count < 0 ? -1 : count;
}

int32_t TPDFUtil_MostVisiblePage(TPDFUtil* self) { return TDocJoin_GetMostVisiblePage(self->fHandle); }

int32_t TPDFUtil_GoToPage(TPDFUtil* self, int32_t page)
{
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY) return 0;
    if (Displayed(self) && page == TPDFUtil_MostVisiblePage(self)) return 0;
    ClearActions(self, false);
    if (!TDocJoin_SetCurrentPage(self->fHandle, page)) return 0;
    TPDFUtil_Resume(self);
    if (TPDFUtil_IsWhollyAvailable(self) && !TPDFUtil_ProgressSlice(self)) return 0;
    // A search would ask for the pages left behind; the new page's data comes first.
    if (self->fModeFlag & (uint32_t(TOVA_PDFUTIL_MODEFLAG_RANGE) | TOVA_PDFUTIL_MODEFLAG_NO_RANGE))
        TPDFUtil_EndSearch(self);
    self->fModeFlag &= ~kPointerHeld;
    if (self->fFlag & (TOVA_PDFUTIL_LAYOUT_COLUMN | TOVA_PDFUTIL_LAYOUT_FACING)) self->fPendingPage = page;
    TPDFUtil_Schedule(self);
    TPDFUtil_RequestRedraw(self);
    return 1;
}

int32_t TPDFUtil_GoPage(TPDFUtil* self, int32_t delta)
{
    ClearActions(self, true);
    if (delta == -1) {
        if (Displayed(self) && !TDocJoin_CanPrevPage(self->fHandle)) return 0;
        return AfterMove(self, TDocJoin_GotoPrevPage(self->fHandle));
    }
    if (delta == 1) {
        if (Displayed(self) && !TDocJoin_CanNextPage(self->fHandle)) return 0;
        return AfterMove(self, TDocJoin_GotoNextPage(self->fHandle));
    }
    int32_t base = TDocJoin_GetFirstVisiblePage(self->fHandle);
    if (self->fFlag & TOVA_PDFUTIL_LAYOUT_FACING) {
        base -= delta <= 0 ? 2 : 1;
        if (base < 0) base = 0;
    } else if (base < 0) {
        base = TDocJoin_CurrentPage(self->fHandle);
    }
    return TPDFUtil_GoToPage(self, base + delta);
}

int32_t TPDFUtil_GoFirstPage(TPDFUtil* self)
{
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY) return 0;
    ClearActions(self, true);
    if (Displayed(self) && !TDocJoin_CanFirstPage(self->fHandle)) return 0;
    return AfterMove(self, TDocJoin_GotoFirstPage(self->fHandle));
}

int32_t TPDFUtil_GoLastPage(TPDFUtil* self)
{
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY) return 0;
    ClearActions(self, true);
    if (Displayed(self) && !TDocJoin_CanLastPage(self->fHandle)) return 0;
    return AfterMove(self, TDocJoin_GotoLastPage(self->fHandle));
}

int32_t TPDFUtil_SetScale(TPDFUtil* self, int32_t scale)
{
    if (scale < self->fMinScale) scale = self->fMinScale;
    if (scale > self->fMaxScale) scale = self->fMaxScale;
    if (scale == TDocJoin_Scale(self->fHandle)) return 0;
    TDocJoin_SetMinMaxFixedScale(self->fHandle, self->fMinScale, self->fMaxScale);
    self->fFlag |= TOVA_PDFUTIL_ZOOM_CHANGED;
    TDocJoin_SetScale(self->fHandle, scale);
    TPDFUtil_Resume(self);
    if (TPDFUtil_IsWhollyAvailable(self) && !TPDFUtil_ProgressSlice(self)) return 0;
    TPDFUtil_Schedule(self);
    TPDFUtil_RequestRedraw(self);
    return 1;
}

void TPDFUtil_SetRotation(TPDFUtil* self, int32_t degrees)
{
    TDocJoin_SetRotation(self->fHandle, degrees);
    TPDFUtil_Resume(self);
    TPDFUtil_RequestRedraw(self);
    TPDFUtil_Schedule(self);
}

void TPDFUtil_RotateBy(TPDFUtil* self, int32_t delta) { TPDFUtil_SetRotation(self, TDocJoin_Rotation(self->fHandle) + delta); }

int32_t TPDFUtil_Scale(TPDFUtil* self) { return TDocJoin_Scale(self->fHandle); }

namespace {

int32_t Scrolled(TPDFUtil* self)
{
    RefreshTail(self);
    return 1;
}

}  // namespace

int32_t TPDFUtil_ScrollDown(TPDFUtil* self, int32_t amount)
{
    ClearActions(self, false);
    TDocJoin_VScroll(self->fHandle, amount);
    return Scrolled(self);
}

int32_t TPDFUtil_ScrollUp(TPDFUtil* self, int32_t amount) { return TPDFUtil_ScrollDown(self, -amount); }

int32_t TPDFUtil_ScrollDownOnly(TPDFUtil* self, int32_t amount)
{
    ClearActions(self, false);
    TDocJoin_VScrollOnly(self->fHandle, amount);
    return Scrolled(self);
}

int32_t TPDFUtil_ScrollRight(TPDFUtil* self, int32_t amount)
{
    ClearActions(self, false);
    TDocJoin_HScroll(self->fHandle, amount);
    return Scrolled(self);
}

int32_t TPDFUtil_ScrollLeft(TPDFUtil* self, int32_t amount) { return TPDFUtil_ScrollRight(self, -amount); }

void TPDFUtil_SetDeviceSize(TPDFUtil* self, int32_t width, int32_t height)
{
    self->fDeviceWidth = width;
    self->fDeviceHeight = height;
    TDocJoin_SetDeviceSize(self->fHandle, width, height);
}

void TPDFUtil_ClearRedraw(TPDFUtil* self)
{
    self->fFlag &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_ACTIVITY);
    self->fDisplayBits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_BEGUN | TOVA_PDFUTIL_DISPLAY_ENDED_UNSHOWN);
}

void TPDFUtil_FinishRedraw(TPDFUtil* self)
{
    uint32_t& bits = self->fDisplayBits;
    if (!(bits & TOVA_PDFUTIL_DISPLAY_IDLE_IN_REDRAW)) return;
    if (!(bits & TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED)) {
        TPDFUtil_ClearRedraw(self);
        return;
    }
    // A redraw the glue drew without a display activity of its own still
    // shows the host a beginning and an end.
    if (!(bits & TOVA_PDFUTIL_DISPLAY_BEGUN)) {
        if (bits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN) {
            if (!(bits & TOVA_PDFUTIL_DISPLAY_BEGIN_SENT)) TPDFUtil_NotifyCode(self, TOVA_PDFMES_DISPLAY_BEGIN);
            bits |= TOVA_PDFUTIL_DISPLAY_SOMETHING_SHOWN;
            TPDFUtil_NotifyCode(self, TOVA_PDFMES_DISPLAY_END);
            bits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_BEGIN_SENT);
            self->fDisplayNesting = 0;
        } else {
            bits |= TOVA_PDFUTIL_DISPLAY_REDRAWN_UNSHOWN;
        }
    }
    bits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED | TOVA_PDFUTIL_DISPLAY_IDLE_IN_REDRAW);
    TPDFUtil_ClearRedraw(self);
}

void TPDFUtil_EndNotifications(TPDFUtil* self, tova_bool final)
{
    uint32_t& bits = self->fDisplayBits;
    if (!(bits & TOVA_PDFUTIL_DISPLAY_DESTROYED) && (bits & TOVA_PDFUTIL_DISPLAY_SOMETHING_SHOWN)) {
        bits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_REDRAWN_UNSHOWN);
        TPDFUtil_NotifyCode(self, TOVA_PDFMES_DISPLAY_DONE);
        return;
    }
    if (!(bits & TOVA_PDFUTIL_DISPLAY_REDRAWN_UNSHOWN)) return;
    if (bits & TOVA_PDFUTIL_DISPLAY_DOCUMENT_SHOWN) {
        TPDFUtil_NotifyCode(self, TOVA_PDFMES_DISPLAY_BEGIN);
        if (final) {
            TPDFUtil_NotifyCode(self, TOVA_PDFMES_DISPLAY_DONE);
        } else {
            TPDFUtil_NotifyCode(self, TOVA_PDFMES_DISPLAY_END);
        }
        bits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_BEGIN_SENT);
        self->fDisplayNesting = 0;
        if (!final) TPDFUtil_NotifyCode(self, TOVA_PDFMES_DISPLAY_DONE);
    }
    bits &= ~uint32_t(TOVA_PDFUTIL_DISPLAY_REDRAWN_UNSHOWN);
}
