// Page depot: the panes that frames show their documents in.
//
// A frame's pane is made under the page's pane, with the host pane the display
// makes for it; loading the frame's document into it and showing it are the
// frameset loading's. What the frame's attributes ask of its pages (body
// margins, scrolling) goes with the pane to every page it shows.
#pragma once

#include "tova/libwww/css/tova_style.h"

struct TPageDepot;
struct TBrowserPane;

// The frame's pane: a child of the page's pane that already shows this frame
// is taken again, else a new one is made. 1 with the pane; 0 without one
// (the pane limits were reached or memory ran out; the host is told).
int32_t TPageDepot_MakeFramePane(TPageDepot* depot, tova_pix frame, int32_t width, int32_t height,
                                 TBrowserPane** out_pane);
// Gives a frame its pane once, sized by the frame element's computed width
// and height in pixels (magnified with the pane); 1, or 0 without a pane.
// `markup`: the frame is one of the page's markup (the BREK08-2nd sizing
// below applies), not one the browser shows its own content in.
tova_bool TPageDepot_SetUpFramePane(TPageDepot* depot, tova_pix frame, TElementStyleRef style,
                                    tova_bool markup = tova_true);
// One side of an inline frame as the BREK08-2nd handsets size it (the
// class's fFramesOlder): a whole percentage of the view's side `view`, a length
// magnified with the pane, 0 when unset, auto or of no unit.
int32_t TPageDepot_IFrameSide(const TStyleReader* reader, bool width, const TBrowserPane* pane, int32_t view);
// What a pane's frame asks of a page laid out in it.
void TBrowserPane_ApplyFrameSpacing(TBrowserPane* pane);
