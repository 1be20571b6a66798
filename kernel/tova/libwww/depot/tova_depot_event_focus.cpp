// Page depot: the focus targets of a pane's page (least form).
#include "tova/libwww/depot/tova_depot_event.h"

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

// The records of the panes that have one, on the user-interface thread.
struct FocusRow {
    FocusRow* fNext;
    const TBrowserPane* fPane;
    TPageFocusState fState;
};
FocusRow* gRows;

}  // namespace

TPageFocusState* TPageDepot_KeptFocusState(const TBrowserPane* pane)
{
    for (FocusRow* row = pane ? gRows : nullptr; row; row = row->fNext)
        if (row->fPane == pane)
            return &row->fState;
    return nullptr;
}

TPageFocusState* TPageDepot_FocusState(TBrowserPane* pane)
{
    if (!pane)
        return nullptr;
    if (TPageFocusState* kept = TPageDepot_KeptFocusState(pane))
        return kept;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* row = static_cast<FocusRow*>(tova_std_memory_zeroalloc(sizeof(FocusRow)));
    if (!row)
        return nullptr;
    row->fPane = pane;
    row->fState.fSavedIndex = -1;
    row->fState.fSavedSource = -1;
    row->fState.fTrackingSource = -1;
    row->fNext = gRows;
    gRows = row;
    return &row->fState;
}

void TPageDepot_ForgetFocusState(const TBrowserPane* pane)
{
    for (FocusRow** link = &gRows; *link; link = &(*link)->fNext) {
        if ((*link)->fPane == pane) {
            FocusRow* row = *link;
            *link = row->fNext;
            if (row->fState.fMade)
                tova_std_memory_free(row->fState.fMade);
            tova_std_memory_free(row);
            return;
        }
    }
}

tova_bool TPageFocusTarget_Participates(const TPageFocusTarget* target)
{
    return target && (target->fStateFlags & kPageFocusTarget_ParticipationMask) == kPageFocusTarget_Participates
               ? tova_true
               : tova_false;
}

tova_bool TPageDepot_IsFocusTargetVisible(TBrowserPane*, const TPageFocusTarget* target)
{
    return target && !target->fHidden ? tova_true : tova_false;
}

tova_bool TPageDepot_IsFocusTargetInView(TBrowserPane* pane, const TPageFocusTarget* target, int32_t dx, int32_t dy,
                                         TRect* outRect)
{
    if (!target)
        return tova_false;
    if (outRect)
        *outRect = target->fRect;
    if (!TPageDepot_IsFocusTargetVisible(pane, target))
        return tova_false;
    TRect view;
    TBrowserPane_PageView(pane, &view);
    view.fX += dx;
    view.fY += dy;
    TRect meet;
    return TRect_IntersectRect(&view, &target->fRect, &meet);
}

// A target with a page input answers from its record; one without (a
// control the page knows only by its target) from the edits counted on it.
void TPageDepot_SaveInputState(TBrowserPane* pane, TPageFocusTarget* target)
{
    if (!target)
        return;
    target->fSavedSerial = target->fValueSerial;
    if (TPageDepot* depot = target->fPageInput ? TBrowserPane_PageDepot(pane) : nullptr)
        TPageDepot_SaveInputState(depot, target->fPageInput);
}

tova_bool TPageDepot_IsInputChanged(TBrowserPane* pane, const TPageFocusTarget* target)
{
    if (!target)
        return tova_false;
    if (TPageDepot* depot = target->fPageInput ? TBrowserPane_PageDepot(pane) : nullptr)
        return TPageDepot_IsInputChanged(depot, target->fPageInput);
    return target->fValueSerial != target->fSavedSerial ? tova_true : tova_false;
}

void TPageDepot_NoteInputEdited(TPageFocusTarget* target)
{
    if (target)
        ++target->fValueSerial;
}
