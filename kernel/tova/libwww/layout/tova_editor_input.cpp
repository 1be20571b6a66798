// Page editor: telling the host about an element's form control, and activating it.
#include "tova/libwww/layout/tova_editor_input.h"

#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/layout/tova_editor.h"

namespace {

// The input types whose activation is typing into them.
bool IsTyped(int32_t type) { return type == 0 || type == 1 || type == 6 || type == 7 || type == 10; }

TPageFocusTarget* TargetOf(TBrowserPane* pane, uintptr_t element)
{
    TPageFocusState* state = TPageDepot_FocusState(pane);
    if (!state || !element)
        return nullptr;
    for (int32_t i = 0; i < state->fMadeCount; ++i)
        if (state->fMade[i].fItem == element)
            return &state->fMade[i];
    for (TPageFocusTarget* t = state->fHead[TOVA_EVT_NEXT]; t; t = t->fNeighbor[TOVA_EVT_NEXT])
        if (t->fItem == element)
            return t;
    return nullptr;
}

}  // namespace

void TPageEditor_NotifyElementInput(TPageEditor* editor, uintptr_t element, const TPageEvent* event,
                                    tova_bool activate)
{
    (void)event;
    TBrowserPane* pane = editor ? editor->fPane : nullptr;
    TPageFocusTarget* target = pane ? TargetOf(pane, element) : nullptr;
    if (!target || target->fInputType < 0)
        return;
    const bool click = activate && !IsTyped(target->fInputType) && !(target->fInputFlags & kPageInputFlag_Disabled);
    // A control the host draws without a window of its own is activated all the same.
    if (target->fControl)
        TBrowserPane_AWSFocusControl(pane, target->fControl);
    // The focus handler may end an edit that re-enters the page and remakes
    // its targets: the element's target is looked up again.
    if (click)
        if (TPageFocusTarget* again = TargetOf(pane, element))
            (void)TPageDepot_SendFocusTargetEvent(pane, again, TOVA_PAGEEVENT_TYPEID_CLICK);
}
