// Stand-ins of the inline-level style's neighbours (see the header).
#include "tova/libwww/layout/tova_editor_inline_neighbours.h"

#include <climits>

namespace tova2 {

namespace {

// Answers the image, pane and frame-window calls from one state record that tests fill in
// beforehand and read back afterwards. The calls reach it through State(), which resets it on
// first use so that the size limits start at INT32_MAX rather than zero. Image queries look the
// number up with Find(), while the size calls leave their arguments in the record. The plug-in
// registry pointer is held apart and outlives a reset.
TInlineNeighboursState gState;
bool gReady = false;

TInlineNeighboursState& State()
{
    if (!gReady)
        TInlineNeighbours_StandInReset();
    return gState;
}

TInlineNeighboursState::Image* Find(uint32_t image)
{
    // An unused slot holds image number 0, so 0 is refused here; otherwise it would match the
    // first empty slot.
    for (auto& entry : State().fImages)
        if (image != 0 && entry.fImage == image)
            return &entry;
    return nullptr;
}

}  // namespace

TInlineNeighboursState* TInlineNeighbours_StandIn() { return &State(); }

void TInlineNeighbours_StandInReset()
{
    gState = TInlineNeighboursState{};
    gState.fLimitWidth = gState.fLimitHeight = INT32_MAX;
    gReady = true;
}

tova_bool TPageImage_BoxSize(TPageDepot*, uint32_t image, int32_t* out_width, int32_t* out_height)
{
    const auto* entry = Find(image);
    // The placeholder's box is handed out although the answer stays false: an unknown size with a
    // 16 by 16 placeholder gives 16, 16 and tova_false.
    if (entry && (entry->fWidth < 0 || entry->fHeight < 0) && entry->fPlaceholderWidth > 0) {
        *out_width = entry->fPlaceholderWidth;
        *out_height = entry->fPlaceholderHeight;
    }
    if (!entry || entry->fWidth < 0 || entry->fHeight < 0)
        return tova_false;
    *out_width = entry->fWidth;
    *out_height = entry->fHeight;
    return tova_true;
}

tova_bool TPageImage_IsDeferred(TPageDepot*, uint32_t image)
{
    const auto* entry = Find(image);
    return entry && entry->fDeferred;
}

uint32_t TPageImage_InclusionURL(TPageDepot*, uint32_t image)
{
    const auto* entry = Find(image);
    return entry ? entry->fURL : 0;
}

void TPageImage_SetSize(TPageDepot*, uint32_t, int32_t width, int32_t height)
{
    State().fSetWidth = width;
    State().fSetHeight = height;
}

int32_t TPageDepot_NewInlineImage(TPageDepot*, uint32_t url, uint32_t* out_image)
{
    if (State().fFailNewImage)
        return -6;
    ++State().fNewImages;
    *out_image = url;
    return 0;
}

void TPageDepot_LimitImageSize(TPageDepot*, uint32_t, int32_t* inout_width, int32_t* inout_height, int32_t, int32_t)
{
    // Each side is cut on its own, without keeping proportions: 300 by 200 under a width limit of
    // 100 becomes 100 by 200.
    if (*inout_width > State().fLimitWidth)
        *inout_width = State().fLimitWidth;
    if (*inout_height > State().fLimitHeight)
        *inout_height = State().fLimitHeight;
}

uint32_t TBrowserPane_OptionFlags(TBrowserPane*) { return State().fOptionFlags; }

void TPageEditor_SizeFramePane(TBrowserPane*, int32_t width, int32_t height)
{
    State().fFrameWidth = width;
    State().fFrameHeight = height;
    ++State().fFrameSizes;
}

}  // namespace tova2

namespace tova2 {

namespace {
TNSPlugin* gRegistry = nullptr;
}  // namespace

TNSPlugin* TBrowserPane_PluginRegistry(TBrowserPane*) { return gRegistry; }
void TBrowserPane_StandInSetPluginRegistry(TNSPlugin* registry) { gRegistry = registry; }

}  // namespace tova2
