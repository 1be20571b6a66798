// Browser core: the public text-selection and in-page search operations of a
// window and its panes.
//
// The window's forms work on its text pane: the pane that the last pane
// search was made in, or the root pane until there was one. Each checks its
// arguments and hands the work to the pane's page layout; those that change
// what is shown wake the host when they ran. A missing window, pane or a pane
// without a started page does nothing and answers 0 or none.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser.h"

// The layout editor of a pane whose page is started and laid out, else none.
TPageEditor* TBrowserPane_StartedPageEditor(TBrowserPane* pane);
// The pane the window's text operations use; none without a window.
TBrowserPane* TBrowserWindow_TextPane(TBrowserWindow* window);
// Text is selected in one pane of a window at a time: a pane starting a
// selection clears its own and that of the pane that selected before it
// (both painted again) and becomes the window's selecting pane.
void TBrowserWindow_SetSelectingPane(TBrowserWindow* window, TBrowserPane* pane);

// 1 when the text pane's selection was cleared (wakes), else 0.
int32_t TBrowser_WindowClearTextSelection(TBrowser* browser, TBrowserWindow* window);
// 1 when the text pane has text selected (its ends differ), else 0.
int32_t TBrowser_WindowIsTextSelected(TBrowser* browser, TBrowserWindow* window);
// The text pane's selected text in a new string the caller frees, in the
// character set asked for (negative: the page's own set); paragraphs and
// lines end in a line feed. With a byte limit (negative: none) it ends at
// the last whole character within it. None when nothing is selected or
// memory runs out.
TString TBrowser_WindowMakeSelectedTextString(TBrowser* browser, TBrowserWindow* window, int32_t charset);
TString TBrowser_WindowMakeSelectedTextStringWithLimit(TBrowser* browser, TBrowserWindow* window, int32_t charset,
                                                       int32_t limit);
// Selects all text of the text pane's page; 1 when it ran (wakes), else 0.
int32_t TBrowser_WindowSelectAllText(TBrowser* browser, TBrowserWindow* window);
// Selects the text that a rectangle of the pane's view meets, the window's
// form in its text pane; 1 when it ran (wakes), else 0.
int32_t TBrowser_WindowSelectTextByRect(TBrowser* browser, TBrowserWindow* window, const TRect* rect);
int32_t TBrowser_PaneSelectTextByRect(TBrowser* browser, TBrowserPane* pane, const TRect* rect);
// Finds the pattern in the page and selects it (TPageEditor_Find: `length`
// in bytes, negative up to its NUL; `charset` the pattern's, negative the
// page's; the find flags). The pane form makes the pane the window's text
// pane. 1 when found (wakes), else 0.
int32_t TBrowser_WindowSearchText(TBrowser* browser, TBrowserWindow* window, const char* pattern, int32_t length,
                                  int32_t charset, uint32_t flags);
int32_t TBrowser_PaneSearchText(TBrowser* browser, TBrowserPane* pane, const char* pattern, int32_t length,
                                int32_t charset, uint32_t flags);
