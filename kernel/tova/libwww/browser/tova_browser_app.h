// Browser application: what the host's form controls, inline editor and plug-in windows tell the core.
//
// The least form of the browser's page-input and embedded-object operations:
// the page machinery is not there yet, so the notices are counted for whoever
// inspects them, and the attributes of the focused element are what the page
// stand-in declares.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_browser.h"

// A key of the page's input: press and release (browser, input, key code, character, ...).
void TBrowser_PageInputNotifyKeyPress(TBrowser* browser, uintptr_t input, int32_t a, int32_t b, int32_t c, int32_t d);
void TBrowser_PageInputNotifyKeyRelease(TBrowser* browser, uintptr_t input, int32_t a, int32_t b, int32_t c,
                                        int32_t d);
struct TPageInputKeyNotices {
    int32_t fPresses;
    int32_t fReleases;
    uintptr_t fLast;
    int32_t fLastWords[4];
};
const TPageInputKeyNotices* TBrowser_PageInputKeyNotices();
void TBrowser_ResetPageInputKeyNotices();

// The value of an attribute of the pane's focused element, copied into
// `out` (cut to fit, zero-ended); its length, or -1 when the element has no
// such attribute.
int32_t TBrowser_PaneElementAttrValToStringX(TBrowser* browser, TBrowserPane* pane, const char* name, char* out,
                                             int32_t outSize);
// Stand-in of the page machinery: an attribute of the pane's focused element
// (nil value: removed); false when the table is full or a text does not fit.
tova_bool TBrowserPane_SetFocusedElementAttr(TBrowserPane* pane, const char* name, const char* value);

// A plug-in paints a rectangle of its window into a drawing context.
void TBrowser_EmbedNotifyPaint(TBrowser* browser, void* instance, void* data, const TRect* rect, void* dc);
int32_t TBrowser_EmbedPaintCount();
// Mouse and key input of a plug-in window, for its plug-in.
void TBrowser_EmbedNotifyMouseDown(TBrowser* browser, void* instance, void* data, int32_t x, int32_t y, int32_t a,
                                   int32_t b, int32_t clicks);
void TBrowser_EmbedNotifyMouseUp(TBrowser* browser, void* instance, void* data, int32_t x, int32_t y, int32_t a,
                                 int32_t b, int32_t clicks);
void TBrowser_EmbedNotifyMouseMove(TBrowser* browser, void* instance, void* data, int32_t x, int32_t y, int32_t a);
void TBrowser_EmbedNotifyKeyPress(TBrowser* browser, void* instance, void* data, int32_t code, int32_t character,
                                  int32_t modifiers);
void TBrowser_EmbedNotifyKeyRelease(TBrowser* browser, void* instance, void* data, int32_t code, int32_t character,
                                    int32_t modifiers);
struct TEmbedNotices {
    int32_t fDowns;
    int32_t fUps;
    int32_t fMoves;
    int32_t fPresses;
    int32_t fReleases;
    int32_t fLastX;
    int32_t fLastY;
    int32_t fLastCode;
};
const TEmbedNotices* TBrowser_EmbedNotices();
void TBrowser_ResetEmbedNotices();
