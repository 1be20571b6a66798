// Browser core: the page fonts taken from the display interface.
//
// The display record offers the handset's fonts as a table of faces by
// character set with eight step sizes (its font-information word), and makes,
// measures and disposes of fonts through five procedures. The browser turns
// that into the font database and font procedures its pages measure with.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

// Takes the fonts of a display record (its words), once the record offers a
// font table and the font procedures; a record without them changes nothing.
// False without memory (the fonts in use stay).
tova_bool TBrowser_UseDisplayFonts(TBrowser* browser, void* const* display);
// The step sizes again from the display record (the host scales them with the zoom).
void TBrowser_RefreshDisplayFontSizes(TBrowser* browser);
void TBrowser_ReleaseDisplayFonts(TBrowser* browser);
