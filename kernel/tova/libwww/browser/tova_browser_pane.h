// Browser pane: what the core does with the display interface and its panes.
//
// The core draws and measures only through the display record the toolkit
// gives it (index 0). These are the pane operations the host layer's drawing
// panes call back into: painting, scrolling, re-layout, the element under the
// pointer and the form inputs of native controls. This is their least form:
// the page machinery is not there yet, so a pane paints its background, links
// are areas that the page stand-in declares, and each call is counted for
// whoever inspects it.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_browser.h"

// The display record's words that the core calls here.
enum : int32_t {
    kCoreAWS_GetDC = 14,
    kCoreAWS_ReleaseDC = 15,
    kCoreAWS_AttachWindow = 17,
    kCoreAWS_GetPaneSize = 18,
    kCoreAWS_FillRect = 22,
    kCoreAWS_InvalidateRect = 25,
    kCoreAWS_Update = 26,
    kCoreAWS_SetTitle = 29,
    kCoreAWS_FocusControl = 58,
};

// The display record the core draws through (a record of procedure words),
// none until the toolkit gives one.
void TBrowser_SetAWSInterfaceX(TBrowser* browser, int32_t index, void* const* display);
void* const* TBrowser_AWSInterface(TBrowser* browser);

// Attaches a host drawing pane to a core pane: stores it and tells the host
// through the attach procedure, which prepares the pane's event listener.
// (The pane's host window word stays the host's window object.)
void TBrowserPane_AttachHostPane(TBrowser* browser, TBrowserPane* pane, void* hostPane);
void* TBrowserPane_HostPane(const TBrowserPane* pane);
// A host pane that goes is forgotten by every core pane it was attached to.
void TBrowserPane_ForgetHostPane(const void* hostPane);

// Paints a rectangle of the pane's page into a drawing context of the host.
void TBrowser_PanePaint(TBrowser* browser, TBrowserPane* pane, void* dc, const TRect* rect);
// Scrolls to a position (never before the start) and repaints the pane.
void TBrowser_PaneScrollTo(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y);
// Lays the pane out again at its host pane's size.
void TBrowser_PaneResize(TBrowser* browser, TBrowserPane* pane);
int32_t TBrowserPane_ResizeCount(const TBrowserPane* pane);

// The element under a page point: 1 and a link (flag bit 1) with its URL in
// fixed memory (TPageElementInfo_Tidy frees it), 0 when nothing is there.
int32_t TBrowser_PanePageElementInfo(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y,
                                     TPageElementInfo* info);
// Moves the focus to the element; 1 when it took it.
int32_t TBrowser_SetFocus(TBrowser* browser, TBrowserPane* pane, const TPageElementInfo* info);
// Moves the window's focus to a target of the page window (nil: none) and
// hands it to the display record's focus word, as the core does when its
// focus moves. A target is what that word takes: the toolkit's form
// components (the only targets the stand-in records), or the host's native
// controls while the core draws through the host's record. 1, or 0 without
// a page window.
int32_t TBrowser_SetFocus(TBrowser* browser, TBrowserWindow* window, TBrowserPane* page, void* target,
                          int32_t reserved1, int32_t reserved2);
// The page window's focus target (what TBrowser_FocusMoveInfo reports), none until set.
void* TBrowserPane_FocusTarget(const TBrowserPane* page);
// Records the focus target without handing it on (the toolkit, when it
// focuses a component itself).
void TBrowserPane_NoteFocusTarget(const TBrowserPane* page, void* target);
// A target that goes is forgotten by every page window.
void TBrowser_ForgetFocusTarget(const void* target);
// Stand-in of the page machinery: a link area of a pane (an empty URL removes
// it); false when the table is full or the URL does not fit.
tova_bool TBrowserPane_SetLinkArea(TBrowserPane* pane, const TRect* area, const char* url);
// The URL the focus went to last, empty when none.
const char* TBrowserPane_FocusedLink(const TBrowserPane* pane);

// The page window's current frame (none when no frame is chosen) and whether
// its frames scroll (the view size then decides the frame sizes).
TBrowserPane* TBrowser_WindowCurrentFrame(TBrowser* browser, TBrowserWindow* window);
tova_bool TBrowser_PaneFramesScroll(TBrowser* browser, TBrowserPane* pane);
void TBrowserPane_SetFramesScroll(TBrowserPane* pane, tova_bool scroll);

// The window's magnification, fixed point with 256 = 1 (from the
// magnification preference), and its view flags (bit value 4: the toolkit's
// view size stands, not the pane window's client size).
int32_t TBrowser_WindowMagnification(TBrowser* browser, const TBrowserWindow* window);
uint32_t TBrowser_WindowViewFlags(TBrowser* browser, const TBrowserWindow* window);
void TBrowserWindow_SetViewFlags(TBrowserWindow* window, uint32_t flags);

// Form inputs of native controls (the object a control keeps in its user word).
void TBrowser_PageInputNotifyPick(TBrowser* browser, uintptr_t input);
void TBrowser_PageInputNotifyMouseDown(TBrowser* browser, uintptr_t input, int32_t a, int32_t b, int32_t c, int32_t d);
void TBrowser_PageInputNotifyMouseUp(TBrowser* browser, uintptr_t input, int32_t a, int32_t b, int32_t c, int32_t d);
// What reached the inputs so far: picks, downs, ups, and the last input.
struct TPageInputNotices {
    int32_t fPicks;
    int32_t fDowns;
    int32_t fUps;
    uintptr_t fLast;
    int32_t fLastWords[4];
};
const TPageInputNotices* TBrowser_PageInputNotices();
void TBrowser_ResetPageInputNotices();
