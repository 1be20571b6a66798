// Front end: the magnified view of a page window, between display and page coordinates.
//
// A window the toolkit draws shows its page scaled by its plate context's
// magnification (256 = 1). Pane input arrives in display coordinates and is
// taken back to the page's; points the core computes (the virtual pointer)
// go the other way. A page the host's own record draws is drawn at the
// display's sizes: its points are the same on both sides.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

// Display to page coordinates, in place; unchanged at magnification 1 or
// without a window the toolkit draws.
void PLDrawMag_ToPageCoordinates(TBrowser* browser, const TBrowserWindow* window, int32_t* x, int32_t* y);
// Page to display coordinates, in place; unchanged as above.
void PLDrawMag_ToDisplayCoordinates(TBrowser* browser, const TBrowserWindow* window, int32_t* x, int32_t* y);
