// Stand-ins of what the inline-level style reaches of the page depot's
// images, the pane's options and the frame windows until they are built.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TPageDepot;
struct TBrowserPane;
struct TNSPlugin;

// ---- Page images ---------------------------------------------------------------------
// The natural size of a page image; false while it is not known.
tova_bool TPageImage_BoxSize(TPageDepot* depot, uint32_t image, int32_t* out_width, int32_t* out_height);
// Whether the image's inclusion waits in the DEFERRED state (images loaded
// on demand).
tova_bool TPageImage_IsDeferred(TPageDepot* depot, uint32_t image);
// The URL of the image's inclusion (0 none).
uint32_t TPageImage_InclusionURL(TPageDepot* depot, uint32_t image);
// Records the size the layout gives the image.
void TPageImage_SetSize(TPageDepot* depot, uint32_t image, int32_t width, int32_t height);
// A new page image of an inline image inclusion for the URL, marked used;
// 0 or a negative error (-6 no memory).
int32_t TPageDepot_NewInlineImage(TPageDepot* depot, uint32_t url, uint32_t* out_image);
// The depot's limits on an image's size, with the units the style gave.
void TPageDepot_LimitImageSize(TPageDepot* depot, uint32_t image, int32_t* inout_width, int32_t* inout_height,
                               int32_t in_width_unit, int32_t in_height_unit);

// ---- The pane ------------------------------------------------------------------------------
// The pane's option word (bit 0x2 tested by the image sizing).
uint32_t TBrowserPane_OptionFlags(TBrowserPane* pane);

// ---- Frame windows ----------------------------------------------------------------------
// The frame's pane and its depot frame record get the size; unless the pane
// is being shown, its host window is resized.
void TPageEditor_SizeFramePane(TBrowserPane* frame_pane, int32_t width, int32_t height);

// What the stand-ins hold and were last asked (for tests).
struct TInlineNeighboursState {
    struct Image {
        uint32_t fImage;
        int32_t fWidth, fHeight;  // -1: not known
        tova_bool fDeferred;
        uint32_t fURL;
        // The placeholder's box, handed out while the size is not known
        // (0 none).
        int32_t fPlaceholderWidth, fPlaceholderHeight;
    } fImages[8];
    uint32_t fOptionFlags;
    int32_t fLimitWidth, fLimitHeight;  // INT32_MAX none
    int32_t fNewImages;
    tova_bool fFailNewImage;
    int32_t fFrameWidth, fFrameHeight, fFrameSizes;
    int32_t fSetWidth, fSetHeight;
};
TInlineNeighboursState* TInlineNeighbours_StandIn();
void TInlineNeighbours_StandInReset();

}  // namespace tova2

namespace tova2 {

// ---- The plug-in host ------------------------------------------------------------------
// The browser's plug-in registry that makes the instances of a pane's
// embeds; the stand-in answers the one set for tests (nil none).
TNSPlugin* TBrowserPane_PluginRegistry(TBrowserPane* pane);
void TBrowserPane_StandInSetPluginRegistry(TNSPlugin* registry);

}  // namespace tova2
