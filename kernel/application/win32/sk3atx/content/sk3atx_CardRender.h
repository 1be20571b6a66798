// Host layer: the snippet-card renderer. The card the snippet-card viewer
// holds, read again from its file, rendered by the card record into pages
// with their decorations, icon and details button, and handed to the mail
// viewer.
#pragma once

#include "application/win32/sk3atx/startup/sk3atx_BrowserGlue.h"

struct TMailViewer;
struct TClipaRecord;

// Hands the card the viewer holds to `viewer` as its pages: 0, 20 when it
// cannot be read, 19 for other failures.
int32_t CardRender_Load(CBrowserGlue* glue, TMailViewer* viewer);
// Forgets the card rendered last: its record, the icon table and its icon.
void CardRender_Clear();
// The card record of the card rendered last.
const TClipaRecord* CardRender_Record();

// A snip text padded with spaces to 100 display columns (five lines of 20;
// a line break fills its line, a pictogram at the end of a line takes one
// column more). False without room.
bool CardRender_PadSnipText(const char* text, char* out, int32_t size);
// A details URL gets the details button when it begins with "http://" in any case.
bool CardRender_HasDetailsButton(const char* url);
// 1 for a version beginning "1.0" (any case), else the colour id as a
// number, 1 when it is none.
int32_t CardRender_Colour(const char* version, const char* colourId);
