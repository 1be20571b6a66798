// Page depot: a pane's pictures against its view, loaded as they come near it
// and given back when they lie far from it.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

// With the window's image-load margin at 0 or more, the not yet requested
// pictures of the inclusion (nil: of every one) that lie in the pane's view
// widened by that margin are requested.
void TBrowserPane_LoadImagesInView(TBrowserPane* pane, tova_pix inclusion);
// The decoded pictures of the inclusion (nil: of every one) against the view
// widened by the window's dispensable-image bound: those far from it give
// back their frames, those near it may decode on. With `whole_page` the
// margin is the whole page when the window's third value word is 0, else
// none. A bound that is not set has no edge: nothing lies outside it; any
// other negative bound leaves the pictures as they are. Only for a pane whose
// depot holds a page.
void TBrowserPane_RefreshImagesInView(TBrowserPane* pane, tova_pix inclusion, tova_bool whole_page);
