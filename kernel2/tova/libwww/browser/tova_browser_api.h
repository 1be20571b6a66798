// The browser's calls for the host: windows, their panes and the input that
// reaches them. Each call checks its arguments, runs one operation of the
// window, pane, page or history code and, where the work it starts needs the
// main loop, wakes the host. A missing window or pane makes a call do
// nothing and answer 0 or none; no call posts an error for it.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/browser/tova_browser_event.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;
struct TContent;
struct TCertList;
struct TContentRequest;

// ---- Window life cycle -------------------------------------------------------------------
// An ordinary window over the host's window value a, display b and third
// value c that inherits the settings of `inherit` (none: the preferences');
// none unless all three are given or without memory.
TBrowserWindow* TBrowser_WindowNewWithInherit(TBrowser* browser, void* a, TDisplayHandle b, TDisplayHandle c,
                                              TBrowserWindow* inherit);
// Stops the window's loading, scripts and plug-ins and deletes it.
void TBrowser_WindowDelete(TBrowser* browser, TBrowserWindow* window);
// Asks the host to close the window (it is deleted when the host answers);
// 1 when the request was posted.
tova_bool TBrowser_WindowDeleteWithEvent(TBrowser* browser, TBrowserWindow* window, int32_t value);
int32_t TBrowser_WindowResize(TBrowser* browser, TBrowserWindow* window);
// The way out of a memory shortage: gives back the browser's reserve and
// shows an empty document under the root pane's URL; 1 done, 0 when the
// reserve is gone already or the root pane shows no content.
tova_bool TBrowser_WindowClear(TBrowser* browser, TBrowserWindow* window);
void TBrowser_WindowSetProgressiveDisplayMode(TBrowser* browser, TBrowserWindow* window, int32_t on);
uint32_t TBrowser_WindowSetQueryRequestInclMask(TBrowser* browser, TBrowserWindow* window, uint32_t mask);
// Deletes every window left in both rings (the browser's tear-down).
void TBrowser_DeleteAllWindows(TBrowser* browser);

// ---- Location and loading ----------------------------------------------------------------
// Request flags the host passes with a typed location.
inline constexpr uint32_t TBROWSER_LOCATION_TYPED = 0x8000;
// The location's URL, escaped and made absolute in the character set the
// request goes out in (charset -1: the language set's archetype; a Unicode
// set: UTF-8), into a new request; TOVA_E_OK, TOVA_E_GENERIC for a text
// that makes no URL with a scheme, or TOVA_E_NOMEM.
int32_t TBrowser_MakeLocationRequest(TBrowser* browser, const char* url, int32_t length, int32_t charset,
                                     uint32_t flags, TContentRequest* out_request);
// The root pane's load result; 0 without root pane, for a URL that cannot
// be made, or an unknown scheme (posting the bad-location notice).
tova_bool TBrowser_WindowSetLocationX(TBrowser* browser, TBrowserWindow* window, const char* url,
                                      TBrowserPane* referrer, uint32_t flags, int32_t charset);
// Mode non-zero: a reload that may use the cache's validation; 0 a full one.
tova_bool TBrowser_WindowReload(TBrowser* browser, TBrowserWindow* window, int32_t mode);
int32_t TBrowser_WindowAbort(TBrowser* browser, TBrowserWindow* window);
int32_t TBrowser_WindowAbortScript(TBrowser* browser, TBrowserWindow* window);
// 1 with out = (0, pane) when the pane's content was loaded from the URL, or
// (1, stream) when a helper stream loads it; else 0.
tova_bool TBrowser_IsURLAlreadyRequestedX(TBrowser* browser, int32_t check, TBrowserPane* pane, const char* url,
                                          intptr_t out[2]);

// ---- URLs, titles, sources, contents -----------------------------------------------------
// A new reference to the URL of the pane's content, with the set it was
// given in; nil without pane or content.
TFixedString TBrowser_PaneMakeI18NURL(TBrowser* browser, TBrowserPane* pane, int32_t* out_charset);
// The same in the archetype set of its set's language set.
TFixedString TBrowser_PaneMakeURL(TBrowser* browser, TBrowserPane* pane);
TFixedString TBrowser_WindowMakeRootPaneI18NURL(TBrowser* browser, TBrowserWindow* window, int32_t* out_charset);
TFixedString TBrowser_WindowMakeRootPaneURL(TBrowser* browser, TBrowserWindow* window);
// A copy of the root pane's title (free it with tova_std_memory_free), or none.
char* TBrowser_WindowMakeRootPaneTitle(TBrowser* browser, TBrowserWindow* window);
// The source's length, its bytes into `buffer` when one is given; -1 when
// there is none to give.
int32_t TBrowser_WindowGetPaneSource(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane, char* buffer);
TContent* TBrowser_PaneContent(TBrowser* browser, TBrowserPane* pane);
int32_t TBrowser_PaneOriginalCharset(TBrowser* browser, TBrowserPane* pane);
int32_t TBrowser_PaneInternalCharset(TBrowser* browser, TBrowserPane* pane);
const TCertList* TBrowser_PaneCertList(TBrowser* browser, TBrowserPane* pane);
tova_bool TBrowser_IsPaneDocSecure(TBrowser* browser, TBrowserPane* pane);
tova_bool TBrowser_IsRootDocSecure(TBrowser* browser, TBrowserWindow* window);

// ---- Layout, scrolling, animations -------------------------------------------------------
int32_t TBrowser_PaneResize(TBrowser* browser, TBrowserPane* pane);
int32_t TBrowser_PaneScrollTo(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y);
int32_t TBrowser_PaneScrollBy(TBrowser* browser, TBrowserPane* pane, int32_t dx, int32_t dy);
int32_t TBrowser_PaneResetAnimation(TBrowser* browser, TBrowserPane* pane);

// ---- Key input ---------------------------------------------------------------------------
int32_t TBrowser_WindowNotifyKeyPress(TBrowser* browser, TBrowserWindow* window, int32_t key, int32_t character,
                                      uint32_t modifiers);
int32_t TBrowser_WindowNotifyKeyRelease(TBrowser* browser, TBrowserWindow* window, int32_t key, int32_t character,
                                        uint32_t modifiers);
// The action key: its press with the line-feed character, then its release.
int32_t TBrowser_WindowNotifyKeyAction(TBrowser* browser, TBrowserWindow* window);
// Activates the element of the focused pane's page bound to the key: its
// result (0 none); the window keeps the key given last.
int32_t TBrowser_WindowNotifyAccessKey(TBrowser* browser, TBrowserWindow* window, int32_t key);
// An action the host prepared: Enter in a form input (or the action key
// without one) and a file button go to the input, any other event to the
// page of its pane or to the window; the window keeps the event given last.
// Without a window the call asserts and does nothing.
void TBrowser_NotifyActionEvent(TBrowser* browser, TBrowserWindow* window, const TBrowserActionEvent* event);

// ---- Mouse, form input and plug-in events ----------------------------------------------
// Each builds its event for the pane's page and wakes; none acts without its
// pane, and the form-input calls answer 0 without the input too.
void TBrowser_PaneNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, uint32_t modifiers);
void TBrowser_PaneNotifyMouseDrag(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, uint32_t modifiers);
void TBrowser_PaneNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                  uint32_t modifiers);
void TBrowser_PaneNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, int32_t button,
                                uint32_t modifiers);
int32_t TBrowser_SendPageInputKey(TBrowser* browser, TBrowserPane* pane, void* input, int32_t kind, int32_t key,
                                  int32_t character, uint32_t modifiers, int32_t option, void* group);
int32_t TBrowser_SendPageInputMouse(TBrowser* browser, TBrowserPane* pane, void* input, int32_t kind, int32_t x,
                                    int32_t y, int32_t button, uint32_t modifiers, int32_t option, void* group);
int32_t TBrowser_PageInputNotifyAction(TBrowser* browser, TBrowserPane* pane, void* input);
int32_t TBrowser_PageInputNotifyKeyAction(TBrowser* browser, TBrowserPane* pane, void* input);
int32_t TBrowser_PageInputNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, void* input, int32_t key,
                                         int32_t character, uint32_t modifiers);
int32_t TBrowser_PageInputNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, void* input, int32_t key,
                                           int32_t character, uint32_t modifiers);
int32_t TBrowser_PageInputNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, void* input, int32_t x, int32_t y,
                                          int32_t button, uint32_t modifiers);
int32_t TBrowser_PageInputNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, void* input, int32_t x, int32_t y,
                                        int32_t button, uint32_t modifiers);
int32_t TBrowser_PageInputNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, void* input, int32_t x, int32_t y,
                                          uint32_t modifiers);
int32_t TBrowser_PageInputNotifyPick(TBrowser* browser, TBrowserPane* pane, void* input);
int32_t TBrowser_OptionNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, void* input, int32_t option, int32_t key,
                                      int32_t character, uint32_t modifiers);
int32_t TBrowser_OptionNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, void* input, int32_t option,
                                        int32_t key, int32_t character, uint32_t modifiers);
int32_t TBrowser_OptionNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, void* input, int32_t option, int32_t x,
                                       int32_t y, int32_t button, uint32_t modifiers);
int32_t TBrowser_OptionNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, void* input, int32_t option, int32_t x,
                                     int32_t y, int32_t button, uint32_t modifiers);
int32_t TBrowser_OptionNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, void* input, int32_t option, int32_t x,
                                       int32_t y, uint32_t modifiers);
int32_t TBrowser_OptGroupNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, void* input, void* group, int32_t key,
                                        int32_t character, uint32_t modifiers);
int32_t TBrowser_OptGroupNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, void* input, void* group,
                                          int32_t key, int32_t character, uint32_t modifiers);
int32_t TBrowser_OptGroupNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, void* input, void* group, int32_t x,
                                         int32_t y, int32_t button, uint32_t modifiers);
int32_t TBrowser_OptGroupNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, void* input, void* group, int32_t x,
                                       int32_t y, int32_t button, uint32_t modifiers);
int32_t TBrowser_OptGroupNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, void* input, void* group, int32_t x,
                                         int32_t y, uint32_t modifiers);
void TBrowser_EmbedNotifyAction(TBrowser* browser, TBrowserPane* pane, void* object);
void TBrowser_EmbedNotifyPaint(TBrowser* browser, TBrowserPane* pane, void* object, const TRect* rect, intptr_t value);
void TBrowser_EmbedNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, void* object, int32_t x, int32_t y,
                                   int32_t button, uint32_t modifiers);
void TBrowser_EmbedNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, void* object, int32_t x, int32_t y,
                                 int32_t button, uint32_t modifiers);
void TBrowser_EmbedNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, void* object, int32_t x, int32_t y,
                                   uint32_t modifiers);
void TBrowser_EmbedNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, void* object, int32_t key, int32_t character,
                                  uint32_t modifiers);
void TBrowser_EmbedNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, void* object, int32_t key,
                                    int32_t character, uint32_t modifiers);

// ---- Focus -------------------------------------------------------------------------------
int32_t TBrowser_SetFocus(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane, int32_t target, int32_t dx,
                          int32_t dy);
int32_t TBrowser_SetFocusAndScrollIn(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane, int32_t target);
// Where a focus move in the direction would go, from the window's focus or
// from a pane; 0 (the info cleared) without window or move.
tova_bool TBrowser_FocusMoveInfo(TBrowser* browser, TBrowserWindow* window, TFocusMoveInfo* out_info, int32_t dx,
                                 int32_t dy);
tova_bool TBrowser_FocusMoveInfoByTarget(TBrowser* browser, TBrowserWindow* window, TFocusMoveInfo* out_info,
                                         TBrowserPane* pane, int32_t dx, int32_t dy);
// From the focused pane's focused target, else its last focused one; with
// neither (and the preferences allowing it, the page not in image-select
// mode) the page's first targets in the two search directions become the
// info's candidates.
tova_bool TBrowser_FocusMoveInfoByLastFocusedTarget(TBrowser* browser, TBrowserWindow* window,
                                                    TFocusMoveInfo* out_info, int32_t dx, int32_t dy);

// ---- Text selection ----------------------------------------------------------------------
// On the window's selection pane; nothing or 0 without one.
int32_t TBrowser_WindowSelectAllText(TBrowser* browser, TBrowserWindow* window);
int32_t TBrowser_WindowSelectTextByRect(TBrowser* browser, TBrowserWindow* window, const TRect* rect, int32_t value);
tova_bool TBrowser_WindowIsTextSelected(TBrowser* browser, TBrowserWindow* window);
int32_t TBrowser_WindowClearTextSelection(TBrowser* browser, TBrowserWindow* window);

// ---- Documents shown again ---------------------------------------------------------------
// Every pane not loading, stopped or a frame set shows its document again
// converted with the character set; wakes.
int32_t TBrowser_WindowChangeCurrentI18NConvParam(TBrowser* browser, TBrowserWindow* window, int32_t charset,
                                                  int32_t value);
// When the root pane has a document, every pane with one remakes its page.
int32_t TBrowser_WindowRenovate(TBrowser* browser, TBrowserWindow* window, int32_t value1, int32_t value2);

// ---- Painting, images and forms ---------------------------------------------------------
void TBrowser_PanePaint(TBrowser* browser, TBrowserPane* pane, void* context, const TRect* rect);
// The images of the pane's page that the page depot counts as loaded.
int32_t TBrowser_PaneImages(TBrowser* browser, TBrowserPane* pane);
// The pane's page in image-select mode or out of it: the mode bit (0 for a
// pane without a page).
int32_t TBrowser_PaneSetImageSelectMode(TBrowser* browser, TBrowserPane* pane, tova_bool on);
// With the page depot's image loading on (flag 0x1): the image at the point
// (or the page's background image when none is there), or the selected
// item's, is loaded with the value; wakes.
int32_t TBrowser_PaneLoadImage(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, intptr_t value);
int32_t TBrowser_PaneLoadSelectedImage(TBrowser* browser, TBrowserPane* pane, intptr_t value);
// In image-select mode, the image of the selected item (kinds 0 and 1); none otherwise.
const void* TBrowser_PaneSelectedImageData(TBrowser* browser, TBrowserPane* pane);
// Stores the window's image-keep limit and has every pane showing a
// document give back its dispensable decoded images; wakes.
int32_t TBrowser_WindowDeleteDispensableImage(TBrowser* browser, TBrowserWindow* window, int32_t limit);
int32_t TBrowser_PaneResetForm(TBrowser* browser, TBrowserPane* pane);
// 1 when a pane's form was changed, the value being edited in the focused
// text input counted in first.
tova_bool TBrowser_WindowIsFormChanged(TBrowser* browser, TBrowserWindow* window);

// ---- History -----------------------------------------------------------------------------
// Starts a move n steps away (the move runs through the host's answer); 0
// without window or when the history refuses.
int32_t TBrowser_WindowHistoryBackForw(TBrowser* browser, TBrowserWindow* window, int32_t steps);
// With an out URL or title: fills them (new references and a block to free
// with tova_std_memory_free) for the entry that many steps away; without
// them only whether the move is possible.
tova_bool TBrowser_WindowHistoryCanBackForw(TBrowser* browser, TBrowserWindow* window, int32_t steps,
                                            TFixedString* out_url, TFixedString* out_title, int32_t* out_value);
int32_t TBrowser_WindowHistoryClear(TBrowser* browser, TBrowserWindow* window, tova_bool back, tova_bool forw);

// ---- Display switches --------------------------------------------------------------------
// Each changes the window's settings, hands them to its panes and wakes.
int32_t TBrowser_WindowSetFitIntoPane(TBrowser* browser, TBrowserWindow* window, tova_bool on);
int32_t TBrowser_WindowSetDisplayTable(TBrowser* browser, TBrowserWindow* window, tova_bool on);
int32_t TBrowser_WindowSetEnableEmbed(TBrowser* browser, TBrowserWindow* window, tova_bool on);
int32_t TBrowser_WindowSetWordWrap(TBrowser* browser, TBrowserWindow* window, tova_bool on);
int32_t TBrowser_WindowSetKinsoku(TBrowser* browser, TBrowserWindow* window, tova_bool on);
int32_t TBrowser_WindowSetSendCookie(TBrowser* browser, TBrowserWindow* window, tova_bool on);
int32_t TBrowser_WindowSetSendReferer(TBrowser* browser, TBrowserWindow* window, tova_bool on);
int32_t TBrowser_WindowSetDisplayImage(TBrowser* browser, TBrowserWindow* window, tova_bool on);
int32_t TBrowser_WindowSetImageRectAlt(TBrowser* browser, TBrowserWindow* window, tova_bool on);
int32_t TBrowser_WindowSetAnimateImage(TBrowser* browser, TBrowserWindow* window, tova_bool on);
int32_t TBrowser_WindowSetAutoSetFocus(TBrowser* browser, TBrowserWindow* window, tova_bool on);
int32_t TBrowser_WindowSetCSSDisables(TBrowser* browser, TBrowserWindow* window, uint32_t bits);
int32_t TBrowser_WindowSetScriptDisables(TBrowser* browser, TBrowserWindow* window, uint32_t bits);
int32_t TBrowser_WindowSetTableLayout(TBrowser* browser, TBrowserWindow* window, int32_t mode);
int32_t TBrowser_WindowSetAutoLoadImageBound(TBrowser* browser, TBrowserWindow* window, int32_t bound);
// The info in the finished state, then, for a window, its panes' sums.
void TBrowser_WindowProgressInfo(TBrowser* browser, TBrowserWindow* window, TBrowserProgressInfo* out_info);

}  // namespace tova2
