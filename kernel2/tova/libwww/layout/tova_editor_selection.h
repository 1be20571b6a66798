// The text selection of a page, set from pointer positions, and the search
// for a text in the page that selects and shows each match.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

namespace tova2 {

struct TBrowser;
struct TBrowserWindow;

enum : uint32_t {
    TOVA_EDITOR_SEARCH_BACKWARD = 0x01,
    TOVA_EDITOR_SEARCH_IGNORECASE = 0x02,
    TOVA_EDITOR_SEARCH_WORD = 0x04,
    TOVA_EDITOR_SEARCH_WRAP = 0x08,
    TOVA_EDITOR_SEARCH_FROMTOP = 0x10,
    TOVA_EDITOR_SEARCH_FROMBOTTOM = 0x20,
};

// Stores the pair (a negative anchor, or two equal offsets: none) and clears
// TOVA_EDITOR_FLAG_FOUND; a change, with redraw, repaints the whole view.
void TPageEditor_SetSelection(TPageEditor* self, int32_t in_anchor, int32_t in_focus, tova_bool in_redraw);
// The pointer went down at the view point: this pane takes the window's
// selection, which starts empty at the text offset there.
void TPageEditor_BeginSelection(TPageEditor* self, int32_t x, int32_t y);
// The text offset at the view point, which becomes the selection's focus;
// negative (nothing changed) when no text is there.
int32_t TPageEditor_ExtendSelection(TPageEditor* self, int32_t x, int32_t y);
// 1 when a match was found, selected and scrolled into view. `in_argument`
// is the matcher's own.
tova_bool TPageEditor_FindText(TPageEditor* self, const char* in_pattern, int32_t in_length, int32_t in_argument,
                               uint32_t in_flags);
// The search on the window's selection pane; 0 without one.
tova_bool TBrowser_WindowSearchText(TBrowser* browser, TBrowserWindow* window, const char* in_pattern,
                                    int32_t in_length, int32_t in_argument, uint32_t in_flags);

}  // namespace tova2
