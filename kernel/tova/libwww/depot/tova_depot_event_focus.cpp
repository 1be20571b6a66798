// Page depot: the focus targets of a pane's page, their record in the pane and
// the edits kept on them.
#include "tova/libwww/depot/tova_depot_event.h"

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

}  // namespace

TPageFocusState* TPageDepot_KeptFocusState(const TBrowserPane* pane) { return pane ? pane->fFocusState : nullptr; }

TPageFocusState* TPageDepot_FocusState(TBrowserPane* pane)
{
    if (!pane)
        return nullptr;
    if (pane->fFocusState)
        return pane->fFocusState;
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* state = static_cast<TPageFocusState*>(tova_std_memory_zeroalloc(sizeof(TPageFocusState)));
    if (!state)
        return nullptr;
    state->fSavedIndex = -1;
    state->fSavedSource = -1;
    state->fTrackingSource = -1;
    pane->fFocusState = state;
    return state;
}

void TPageDepot_ForgetFocusState(TBrowserPane* pane)
{
    TPageFocusState* state = pane ? pane->fFocusState : nullptr;
    if (!state)
        return;
    pane->fFocusState = nullptr;
    if (state->fMade)
        tova_std_memory_free(state->fMade);
    tova_std_memory_free(state);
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
    // The host's move may be any int32: a view moved past the range's end stays there.
    view.fX = editorsteps::Clamp(int64_t{view.fX} + dx);
    view.fY = editorsteps::Clamp(int64_t{view.fY} + dy);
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
