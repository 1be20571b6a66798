// Stand-ins of the page depot's form controls (see the header).
#include "tova/libwww/layout/tova_editor_form_neighbours.h"

#include "tova/libwww/browser/tova_page_depot_event.h"

namespace tova2 {

namespace {

TFormNeighboursInput gInputs[8];
TFormNeighboursState gState;

TFormNeighboursInput* Entry(uint32_t input) { return input >= 1 && input <= 8 ? &gInputs[input - 1] : nullptr; }

}  // namespace

TFormNeighboursInput* TFormNeighbours_StandInInput(uint32_t input) { return Entry(input); }

void TFormNeighbours_StandInReset()
{
    for (auto& entry : gInputs)
        entry = TFormNeighboursInput{};
    gState = TFormNeighboursState{};
}

TFormNeighboursState* TFormNeighbours_StandIn() { return &gState; }

void TPageDepot_CountTabIndex(TPageDepot*) { ++gState.fTabIndexCount; }

void TPageDepot_SetTargetFocus(TPageDepot* depot, uint32_t target, int32_t access_key, int32_t tab_index,
                               uint32_t flags)
{
    // The depot's own target keeps the tab index and the control's flags;
    // its record has no word for the access key.
    if (depot && target) {
        TDepotEventTarget record = TPageDepot_ReadEventTarget(depot, tova_pix(target));
        if (tab_index > 0)
            record.fTabIndex = tab_index;
        record.fEventTargetFlag |= flags;
        TPageDepot_WriteEventTarget(depot, tova_pix(target), &record);
    }
    gState.fTarget = target;
    gState.fAccessKey = access_key;
    gState.fTabIndex = tab_index;
    gState.fTargetFlags = flags;
}

tova_bool TPageInput_GetSize(TPageDepot*, uint32_t input, int32_t* out_width, int32_t* out_height)
{
    const auto* entry = Entry(input);
    if (!entry)
        return tova_false;
    *out_width = entry->fWidth;
    *out_height = entry->fHeight;
    return tova_true;
}

void TPageInput_SetSize(TPageDepot*, uint32_t input, int32_t width, int32_t height)
{
    if (auto* entry = Entry(input)) {
        entry->fWidth = width;
        entry->fHeight = height;
    }
}

uintptr_t TPageInput_Window(TPageDepot*, uint32_t input) { return Entry(input) ? input : 0; }

void TBrowserPane_GetControlProperty(TBrowserPane*, uintptr_t window, int32_t, int32_t* out_a, int32_t* out_b)
{
    const auto* entry = Entry(uint32_t(window));
    *out_a = entry ? entry->fWindowWidth : 0;
    *out_b = entry ? entry->fWindowHeight : 0;
}

tova_bool TBrowserPane_SetControlProperty(TBrowserPane*, uintptr_t window, int32_t property, int32_t a, int32_t b)
{
    auto* entry = Entry(uint32_t(window));
    if (!entry)
        return tova_false;
    if (property == TOVA_CONTROL_PROPERTY_SIZE)
        ++entry->fSets;
    if (entry->fRefuses)
        return tova_false;
    if (property == TOVA_CONTROL_PROPERTY_SIZE) {
        entry->fWindowWidth = a;
        entry->fWindowHeight = b;
    } else {
        entry->fLastProperty = property;
        entry->fPropertyA = a;
    }
    return tova_true;
}

}  // namespace tova2
