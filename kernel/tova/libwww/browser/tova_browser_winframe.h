// Browser core: public operations on a window's frames and on its page as a
// whole: frame focus moves and the searches behind them, making the page
// again (renovation, another character set), showing a user content, and the
// size the window's magnified drawing is made for.
//
// The frame operations come in two families over one walk: the plain ones go
// round every frame of the root pane's tree, the "split" ones only round the
// frames of the inline frame (or root) the focus is in. A missing window or
// pane does nothing and gives 0 or none.
#pragma once

#include "tova/libwww/browser/tova_browser.h"

struct TUserContent;

// ---- Frame focus -------------------------------------------------------------------------
// Move the window's focus to the parent, next or previous frame; nothing when there is none.
void TBrowser_WindowParentFrame(TBrowser* browser, TBrowserWindow* window);
void TBrowser_WindowNextFrame(TBrowser* browser, TBrowserWindow* window);
void TBrowser_WindowPrevFrame(TBrowser* browser, TBrowserWindow* window);
void TBrowser_WindowNextSplitFrame(TBrowser* browser, TBrowserWindow* window);
void TBrowser_WindowPrevSplitFrame(TBrowser* browser, TBrowserWindow* window);
// Whether a next-frame move exists from the focused pane.
tova_bool TBrowser_WindowHasNextFrame(TBrowser* browser, TBrowserWindow* window);
tova_bool TBrowser_WindowHasNextSplitFrame(TBrowser* browser, TBrowserWindow* window);
// The pane such a move from the given pane would reach; none when there is
// none or the pane is not one of the window's.
TBrowserPane* TBrowser_WindowSearchParentFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* from);
TBrowserPane* TBrowser_WindowSearchNextFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* from);
TBrowserPane* TBrowser_WindowSearchPrevFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* from);
TBrowserPane* TBrowser_WindowSearchNextSplitFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* from);
TBrowserPane* TBrowser_WindowSearchPrevSplitFrame(TBrowser* browser, TBrowserWindow* window, TBrowserPane* from);

// ---- Making the page again -----------------------------------------------------------------
// The window's flag that a re-make of its pages is pending (a settings change waits for one).
enum : uint32_t { kBrowserWindow_RemakePending = 0x40 };
// Only for a root pane that shows a content: the current history entry keeps
// the page's place, and the re-make command (code 18) is posted with the mode
// and value; mode 1 (a reload of the contents) also clears the pending
// re-make. 1 when posted, else 0. Wakes the host when posted.
int32_t TBrowser_WindowRenovate(TBrowser* browser, TBrowserWindow* window, int32_t mode, int32_t value);
// Only for a root pane that shows a content: the current history entry is
// brought up to date and the pages are made again from their contents, read
// in the character set (with the conversion data as the sniffers' second
// value) and keeping their places. 1 when posted, else 0. Wakes the host.
int32_t TBrowser_WindowChangeCurrentI18NConvParam(TBrowser* browser, TBrowserWindow* window, int32_t charset,
                                                  int32_t data);

// ---- User contents -------------------------------------------------------------------------
// Opens the user content's root item (its first without one) as the root
// pane's next content, which the next steps show. The content must be a
// user content with at least one item. 1, or 0 when it is none, empty, not
// a user content or cannot be opened. Wakes the host.
int32_t TBrowser_WindowReadUserContent(TBrowser* browser, TBrowserWindow* window, TUserContent* content);

// ---- Magnified drawing ---------------------------------------------------------------------
// The window's magnified-drawing object (TBrowserMagDraw, the window's
// fMagDraw) takes the size and the root pane's paint rectangles.
// The front end's side of it: each procedure is told after the object took
// the value; none (or a none procedure): nobody is told.
struct TBrowserMagDrawProcs {
    void (*fSetSize)(TBrowserWindow* window, int32_t width, int32_t height);
    void (*fSetPaintRect)(TBrowserWindow* window, const TRect* rect);
};
void TBrowser_SetMagDrawProcs(TBrowser* browser, const TBrowserMagDrawProcs* procs);
void TBrowserMagDraw_SetSize(TBrowserWindow* window, int32_t width, int32_t height);
void TBrowserMagDraw_SetPaintRect(TBrowserWindow* window, const TRect* rect);
// When both are above 0: the size of the window's magnified drawing, then
// the root pane redraws as a resize makes it. Wakes the host.
void TBrowser_WindowSetMagnifiedSize(TBrowser* browser, TBrowserWindow* window, int32_t width, int32_t height);
