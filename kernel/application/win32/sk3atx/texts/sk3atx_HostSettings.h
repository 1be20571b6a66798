// Host layer: the settings that only the host layer and the operator glue
// read, and the scrolling of an enlarged page.
#pragma once

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"

// The fraction of a zoom rate 0 to 6 (800% to 25%); 1/1 for another value.
void HostSettings_ZoomFraction(int32_t zoomRate, int32_t* numerator, int32_t* denominator);
// An enlarged page (zoom rate 0 to 2) scrolls its frame by -dx and its root
// pane by dy; at other rates nothing moves.
void HostSettings_SetScroll(CBrowserGlue* glue, int32_t dx, int32_t dy);
// The root pane's vertical scroll values while enlarged; the outputs are
// left alone otherwise.
void HostSettings_GetVScrollInfo(CBrowserGlue* glue, int32_t* position, int32_t* extent);

// Result codes of the content queries.
enum : int32_t { kHostSettings_OK = 0, kHostSettings_NoSource = 22 };

// The source text of the active window's current pane: 0 with the text, 22
// without an active window or source.
int32_t HostSettings_ContentSourceText(CBrowserGlue* glue, TKernelText* out);
// Shows a snippet card (10015) or HTML mail (10008) that a download saved in
// `file`, coming from the page window `from`; other kinds do nothing. 1.
int32_t HostSettings_ShowDownloadedContent(CBrowserGlue* glue, const char* url, const char* file, int32_t kind,
                                           CGlueWindow* from);
// Closes the card viewer's view while it holds a card and the mail box's
// view while it shows a mail (the first step of EndBrowser).
void HostSettings_CloseViewers(CBrowserGlue* glue);
