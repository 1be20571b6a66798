// Browser pane: what the core does with the display interface and its panes,
// and what the documents of a pane ask of it.
//
// The core draws and measures only through the display record the toolkit
// gives it (index 0). These are the pane operations the host layer's drawing
// panes call back into: painting, scrolling, re-layout, the element under the
// pointer and the form inputs of native controls. A pane paints its
// background and then its laid-out page; resizes are counted for whoever
// inspects them.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_aws.h"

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
// A host pane that goes is forgotten by the core pane it was attached to
// (nothing when the core pane shows another).
void TBrowserPane_ForgetHostPane(TBrowserPane* pane, const void* hostPane);
// A core pane that goes lets its host pane go: the host hears the attach
// procedure with no core pane, so that none of its events reach the pane's
// record, which goes back to a pool; the pane's host-pane words start afresh.
void TBrowserPane_DetachHostPane(TBrowserPane* pane);

// Paints a rectangle of the pane's page into a drawing context of the host.
void TBrowser_PanePaint(TBrowser* browser, TBrowserPane* pane, void* dc, const TRect* rect);
// What a pane shows where its page paints nothing: an empty page is white.
inline constexpr uint32_t TOVA_PANE_PAINT_COLOR = 0xFFFFFF;
// Scrolls to a position (never before the start) and repaints the pane.
void TBrowser_PaneScrollTo(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y);
// Has the host paint the whole pane again (nothing without a host pane).
void TBrowserPane_RedrawAll(TBrowser* browser, TBrowserPane* pane);
// Lays the pane out again at its host pane's size.
void TBrowser_PaneResize(TBrowser* browser, TBrowserPane* pane);
int32_t TBrowserPane_ResizeCount(const TBrowserPane* pane);

// The page element under a view point of the pane's page (view coordinates:
// the layout adds its own scroll position): 1 with the record filled when
// there is one, 0 with it empty (also without a layout). TPageElementInfo_Tidy
// gives back what the record holds.
int32_t TBrowser_PanePageElementInfo(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y,
                                     TPageElementInfo* info);
// Moves the window's focus to the element's target; 1 when the target holds
// it, 0 when the element has none to focus.
int32_t TBrowser_SetFocus(TBrowser* browser, TBrowserPane* pane, const TPageElementInfo* info);
// Moves the window's focus to a target of the pane (none clears it), the
// view moved by (dx, dy) and not scrolled to the target, through the
// window's focus change (which wakes the host); a pane of no window, or no
// pane, is the window's root pane. The focused form control then takes the
// keys: a page input's control through the pane's display (slot 58), a
// control a host's own target carries through the core's focus word; each
// of the two hears none otherwise. 1, or 0 (nothing done) without a window
// or without memory.
int32_t TBrowser_SetFocus(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane, TPageFocusTarget* target,
                          int32_t dx, int32_t dy);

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


// ---- What the page depot and the layout use of a pane and its browser ---------------
// The answers come from the pane's page record (tova_browser.h), its shown
// content and a few browser words.
struct TContent;
struct TContentRequest;
struct TPageFontDatabase;
struct TPageFontEntry;
struct TStyleFontKey;

TBrowser* TBrowserPane_Browser(const TBrowserPane* pane);
TBrowserPane* TBrowserPane_ParentPane(const TBrowserPane* pane);
TPageDepot* TBrowserPane_PageDepot(const TBrowserPane* pane);
TPageLayout* TBrowserPane_PageLayout(const TBrowserPane* pane);
uint32_t TBrowserPane_Options(const TBrowserPane* pane);
// The kinds of pictures the pane's settings turn off (inline 0x1, backgrounds 0x2, list markers 0x4).
uint32_t TBrowserPane_ImageSwitches(const TBrowserPane* pane);
uint32_t TBrowserPane_Flags(const TBrowserPane* pane);
uint32_t TBrowserPane_RequestOptions(const TBrowserPane* pane);
int32_t TBrowserPane_DocContentBy(const TBrowserPane* pane);
uint32_t TBrowserPane_LayoutOptions(const TBrowserPane* pane);
// 0 without a style hook object, 1 when it is present but empty, 2 otherwise.
int32_t TBrowserPane_StyleHookState(const TBrowserPane* pane);
tova_bool TBrowserPane_ExemptsVirusCheck(const TBrowserPane* pane);
// The URL of the pane's document (an interned URL string, no new reference), 0 none.
uint32_t TBrowserPane_DocURL(const TBrowserPane* pane);
// Whether the browser window showing the pane has a host window.
tova_bool TBrowserPane_HasHostWindow(const TBrowserPane* pane);
// Completes a request the pane's page makes (its options, the referrer).
void TBrowserPane_SetupContentRequest(TBrowserPane* pane, TContentRequest* request);
// Asks the host whether the pane may load the request as a new document (the
// load command, carrying what caused the request); the request stays the
// caller's, emptied when it was handed on. A window that defers its loads
// (flag 0x8, viewers) posts the set-location command instead: the host loads
// the URL itself and the request stays whole. 0, or -6 when the command
// cannot be posted.
int32_t TBrowserPane_RequestLocation(TBrowserPane* pane, TBrowserPane* requester, TContentRequest* request, void* item,
                                     const TRequestOrigin* origin);
// The host's own load of a location a deferring window handed over: the URL
// goes to the pane as a load command (with the request flags), past the
// window's deferral. The method word says what becomes of form data: POST
// sends it as the body; any other method sends a GET with the data made the
// URL's query, as a form of that method would. 0, -6 when the request or the
// command cannot be made, -8 for no pane or URL.
int32_t TBrowserPane_LoadLocation(TBrowserPane* pane, TFixedString url, int32_t method, struct TPostData* post,
                                  uint32_t flags);
// Asks the host to open (or find) the target window for the request (the
// open-window command, code 15, of the window kind); the request is handed
// on (the caller's left empty). 0, or -6 when the command cannot be posted.
int32_t TBrowserPane_RequestLocationInTarget(TBrowserPane* pane, const char* target, int32_t kind,
                                             TContentRequest* request, void* item);
// The host allowed the load: the request's content becomes the pane's next
// content (`outTaken` 1), the origin its next origin. 0, or the error of
// opening it, which is also posted as a load error.
int32_t TBrowserPane_StartRequest(TBrowserPane* pane, TContentRequest* request, const TRequestOrigin* origin,
                                  tova_pix historyEntry, tova_bool* outTaken);
// Tells the host when the security state of the pane's current or next
// content changed (code 24). With force a state already told becomes 6
// (the content went); after 6, 7 or 8 the content is told nothing more.
void TBrowserPane_ReportSecurity(TBrowserPane* pane, tova_bool ofNext, tova_bool force);
// The security state of a content as the host hears it: -1 not known yet,
// 0 not secure, 1 secure (a certificate chain came with it).
int32_t TBrowserPane_ContentSecurityState(const TContent* content);
// Whether the request names the document the pane shows, at another place
// of it: the load then moves within the document instead of fetching it.
tova_bool TBrowserPane_IsSameDocument(TBrowserPane* pane, const TContentRequest* request);
// The move to the request's fragment in the shown document: the content
// takes the fragment, the window's history a step, the view the named
// element. 0, or -6 without memory.
int32_t TBrowserPane_MoveInDocument(TBrowserPane* pane, TContentRequest* request);
// The older handsets' steps of such a move (the browser's
// TOVA_PANE_STEPS_OLDER), once the fragment and flags are taken: a deck (a
// type of MIME flag WML) made again keeps its history step, a step through
// the history reaches its entry and stores the view there, any other move is
// a new entry; a deck is then made again at the pane's place with the
// focused target's index, any other page told changed and placed again (at
// the fragment's place, or by the positioning step after a history step).
int32_t TBrowserPane_MoveInDocumentOlder(TBrowserPane* pane, TContentRequest* request);
// The place the content's fragment names is shown once the page is made
// (CheckFragment), or now (ScrollToFragment; the top when it names none).
void TBrowserPane_CheckFragment(TBrowserPane* pane);
void TBrowserPane_ScrollToFragment(TBrowserPane* pane);
// A new current entry of the window's history for the request's URL and
// fragment (the entries ahead go); nothing new when it is the current one,
// unless the request sends a form. A form sent by POST keeps its data
// (`post`, a request whose own data went to its content) with the entry.
// False without memory.
tova_bool TBrowserWindow_AddHistoryEntry(TBrowserWindow* window, const TContentRequest* request,
                                         struct TPostData* post = nullptr);
// Takes the URL (fixed memory) as the window's new current history entry;
// the entries ahead go, the oldest when the history is full, and the page
// left keeps its title and position. False without memory (the URL freed).
tova_bool TBrowserWindow_PushHistory(TBrowserWindow* window, char* url);
// The same for the new content of one of the window's panes (a frame's
// step keeps the frameset page's URL); the class's record procedure, when
// it has one, takes the pane instead.
tova_bool TBrowserWindow_PushHistoryForPane(TBrowserWindow* window, TBrowserPane* pane, char* url);
// A frame goes to another page (a link, a form): the frameset page the
// window shows becomes a new step, so that back shows the frames as they
// were. True with no current entry (nothing to step from); false without memory.
tova_bool TBrowserWindow_AddFrameStep(TBrowserWindow* window, TBrowserPane* frame);
// The URL of the history entry at an index, none outside the history.
const char* TBrowserWindow_HistoryURL(const TBrowserWindow* window, int32_t index);
// A history load reached its entry: it becomes the current one.
void TBrowserWindow_GoToHistoryEntry(TBrowserWindow* window, tova_pix entry);
// The pane's history load ends without reaching its entry (and so does the window's).
void TBrowserPane_ForgetHistoryLoad(TBrowserPane* pane);
// The loads counted in the window's document progress (+1 or -1).
void TBrowserWindow_CountDocumentProgress(TBrowserWindow* window, int32_t delta, TBrowserPane* pane,
                                          TContent* content, int32_t flag);
int32_t TBrowserWindow_DocumentProgressCount(const TBrowserWindow* window);

// The browser's language set (0 to 15; 1 Japanese at set-up).
int32_t TBrowser_LanguageSet(const TBrowser* browser);
// The charset a location's text is read in (the given one; for -1 the default
// of the browser's language set) and, in *out_url_charset, the one its URL is
// made in (UTF-8 for the Unicode charsets).
int32_t TBrowser_LocationCharSets(const TBrowser* browser, int32_t charset, int32_t* out_url_charset);
// The virus-checker factory, none when nothing is checked.
const void* TBrowser_VirusCheckerFactory(const TBrowser* browser);
const void* TBrowser_SetVirusCheckerFactory(TBrowser* browser, const void* factory);

// Notices for the user, posted as browser commands (32 an error notice, 36 a
// virus found, 37 a check log, 38 a check error); 0 when they cannot be posted.
// An error notice's scope (mode) is 0 the application, 1 the window of the
// (root) pane given, 2 or 3 the pane; a URL given (a fixed string's id) must
// be had, for it is what the notice is about.
int32_t TBrowser_PostErrorNotice(TBrowser* browser, int32_t mode, TBrowserPane* pane, int32_t code, uint32_t url,
                                 int32_t value);
// The host's answer to the virus found in the pane's document (or in the
// one reading `content`): the document stops waiting for it.
void TBrowserPane_AnswerDocumentVirus(TBrowserPane* pane, const TContent* content, int32_t answer);
int32_t TBrowser_PostVirusDetected(TBrowser* browser, int32_t mode, TBrowserPane* pane, TContent* content,
                                   uint32_t url, int32_t level);
int32_t TBrowser_PostVirusCheckError(TBrowser* browser, int32_t kind, TBrowserPane* pane, TContent* content,
                                     uint32_t url, int32_t code);
int32_t TBrowser_PostVirusCheck(TBrowser* browser, int32_t kind, TBrowserPane* pane, TContent* content, void* log);

// The host's fonts as the page fonts reach them: the handset's font database
// and the display interface's font procedures, installed on the browser.
// Without them there is no database and every width is 0.
struct TBrowserFontProcs {
    const TPageFontDatabase* fDatabase;
    uintptr_t (*fMake)(void* user, const TPageFontEntry* entry, int32_t pixel_size, const char* family,
                       int32_t family_length, const TStyleFontKey* request, int32_t charset);
    void (*fRelease)(void* user, uintptr_t font);
    void (*fMetrics)(void* user, uintptr_t font, int32_t out_metrics[5]);
    tova_bool (*fWidthTable)(void* user, uintptr_t font, int32_t charset, int16_t out_table[256]);
    int32_t (*fMeasure)(void* user, uintptr_t font, const char* text, int32_t length, int32_t charset);
    void* fUser;
};
void TBrowser_SetFontProcs(TBrowser* browser, const TBrowserFontProcs* procs);
const TPageFontDatabase* TBrowserPane_FontDatabase(const TBrowserPane* pane);
uintptr_t TBrowserPane_MakeFont(TBrowserPane* pane, const TPageFontEntry* entry, int32_t pixel_size,
                                const char* family, int32_t family_length, const TStyleFontKey* request,
                                int32_t charset);
void TBrowserPane_ReleaseFont(TBrowserPane* pane, uintptr_t font);
void TBrowserPane_FontMetrics(TBrowserPane* pane, uintptr_t font, int32_t out_metrics[5]);
tova_bool TBrowserPane_FontWidthTable(TBrowserPane* pane, uintptr_t font, int32_t charset, int16_t out_table[256]);
int32_t TBrowserPane_MeasureText(TBrowserPane* pane, uintptr_t font, const char* text, int32_t length,
                                 int32_t charset);
// The pane's magnification: its flags (bit 0 the magnification, bit 1 the
// text magnification) and a length scaled by either factor or back; a
// non-zero length never becomes 0.
uint32_t TBrowserPane_MagFlags(const TBrowserPane* pane);
int32_t TBrowserPane_ScaleByMag(const TBrowserPane* pane, int32_t length);
int32_t TBrowserPane_UnscaleByMag(const TBrowserPane* pane, int32_t length);
int32_t TBrowserPane_ScaleByTextMag(const TBrowserPane* pane, int32_t length);
int32_t TBrowserPane_UnscaleByTextMag(const TBrowserPane* pane, int32_t length);
// The pane's font size limits in pixels: 0 and INT_MAX when it sets none.
void TBrowserPane_FontSizeLimits(const TBrowserPane* pane, int32_t* out_min, int32_t* out_max);

// The browser's content class for the page's requests, and its URL settings:
// the scheme registry its pages' URLs are made and compared with (the
// schemes registered at start and the URL preferences); none without a
// browser, and URLs then go by the built-in schemes alone.
struct TContentClass;
struct URLSchemeInfo;
TContentClass* TBrowser_ContentClass(const TBrowser* browser);
const URLSchemeInfo* TBrowser_URLSettings(const TBrowser* browser);
// The queued loads of a pane's inclusions (command 1) and sub-panes (14):
// posting one (0 without memory), and cancelling them by setting their state
// nibble (flag bits 8 to 11) to 6, all of a kind for the pane or the one of an
// inclusion.
void TBrowser_CancelPaneLoadsOfCode(TBrowser* browser, const TBrowserPane* pane, int32_t code);
void TBrowser_CancelInclusionCommand(TBrowser* browser, const TBrowserPane* pane, uint32_t inclusion);

// ---- What the documents of a pane ask of it ---------------------------------------------
// The pane owns its current content; a program-written content made here
// becomes its next content and is switched in as any loaded one.

// A new program-written content for the URL and type, with the text (none: empty)
// written into it, made the pane's next content; false on failure (nothing changes).
tova_bool TBrowserPane_LoadString(TBrowserPane* pane, TFixedString url, int32_t mime_type, tova_vhandle text,
                                  int32_t charset, uint32_t content_flags);
// Makes the content the pane's current content; the pane owns it from now on.
void TBrowserPane_SetCurrentContent(TBrowserPane* pane, TContent* content);
// Releases what the pane owns.
void TBrowserPane_Tidy(TBrowserPane* pane);

enum : uint32_t { TOVA_BROWSERPANE_KEEP_TITLE = 0x2000000 };
// Sets (nil clears) the pane's title; ignored while the pane refuses title changes.
void TBrowserPane_SetTitle(TBrowserPane* pane, const char* title, int32_t length, int32_t charset);
// 1: a frameset document, 0: none; false on failure.
tova_bool TBrowserPane_SetFrameMode(TBrowserPane* pane, int32_t frameset);
// Asks the pane to load a URL; false when out of memory.
tova_bool TBrowserPane_RequestLocation(TBrowserPane* pane, const char* url, int32_t length);
// ---- What the front end reads and writes of windows, panes and the browser ----

// Pane flags the front end touches.
enum : uint32_t {
    TOVA_PANE_SHOWN = 0x2,                  // the pane is shown (it has a host pane)
    TOVA_PANE_NEEDS_UPDATE = 0x200000,      // set by invalidation
    TOVA_PANE_FRAMESET_APPLIED = 0x4000000, // a frameset schema is applied
};

// ---- Windows --------------------------------------------------------------------------------
inline TBrowser* TBrowserWindow_Browser(const TBrowserWindow* window) { return window ? window->fBrowser : nullptr; }
inline TBrowserPane* TBrowserWindow_RootPane(TBrowserWindow* window) { return window ? &window->fRootPane : nullptr; }
// The focused pane; the root pane when no other pane has the focus.
inline TBrowserPane* TBrowserWindow_FocusedPane(TBrowserWindow* window)
{
    return !window ? nullptr : window->fFocusedPane ? window->fFocusedPane : &window->fRootPane;
}
inline TBrowserPane* TBrowserWindow_SelectedPane(TBrowserWindow* window)
{
    return window ? window->fSelectedPane : nullptr;
}
inline TPL* TBrowserWindow_PL(const TBrowserWindow* window) { return window ? window->fPL : nullptr; }
inline void TBrowserWindow_SetPL(TBrowserWindow* window, TPL* pl)
{
    if (window)
        window->fPL = pl;
}

// ---- Panes -------------------------------------------------------------------------------------
inline TBrowserWindow* TBrowserPane_Window(const TBrowserPane* pane) { return pane ? pane->fWindow : nullptr; }
inline tova_handle TBrowserPane_Plate(const TBrowserPane* pane) { return pane ? pane->fPlate : tova_handle_nil; }
inline void TBrowserPane_SetPlate(TBrowserPane* pane, tova_handle plate)
{
    if (pane)
        pane->fPlate = plate;
}
// The state word of the pane's toolkit pane; 0 while the toolkit has none for it.
inline int32_t TBrowserPane_ToolkitStateWord(const TBrowserPane* pane)
{
    const TBrowser* browser = pane ? TBrowserWindow_Browser(pane->fWindow) : nullptr;
    const TBrowserWindowToolkitProcs* toolkit = browser ? browser->fWindowToolkitProcs : nullptr;
    return toolkit && toolkit->fPaneStateWord && pane->fPlate ? toolkit->fPaneStateWord(pane->fPlate) : 0;
}
// Has the pane's toolkit pane paint its frameset (frames and borders) within
// the rectangle; false when the toolkit has no pane for it.
inline tova_bool TBrowserPane_ToolkitPaintFrameSet(const TBrowserPane* pane, void* dc, const TRect* rect)
{
    const TBrowser* browser = pane ? TBrowserWindow_Browser(pane->fWindow) : nullptr;
    const TBrowserWindowToolkitProcs* toolkit = browser ? browser->fWindowToolkitProcs : nullptr;
    if (!toolkit || !toolkit->fPaintFrameSet || !pane->fPlate)
        return tova_false;
    toolkit->fPaintFrameSet(pane->fPlate, dc, rect);
    return tova_true;
}
// Sets and clears bits of the pane's flags (TBrowserPane_Flags).
inline void TBrowserPane_ChangeFlags(TBrowserPane* pane, uint32_t set, uint32_t clear)
{
    if (pane)
        pane->fPage.fFlags = (pane->fPage.fFlags & ~clear) | set;
}
// The view size the pane asks for (-1 for a side it leaves to the display).
inline void TBrowserPane_WantedViewSize(const TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight)
{
    *outWidth = pane ? pane->fWantedViewWidth : -1;
    *outHeight = pane ? pane->fWantedViewHeight : -1;
}
inline tova_bool TBrowserPane_IsViewChangePending(const TBrowserPane* pane)
{
    return pane ? pane->fViewChangePending : tova_false;
}

// Paints the rectangle of the pane's page (pane coordinates) into a drawing context.
void TBrowserPane_DrawRect(TBrowserPane* pane, void* dc, const TRect* rect);

// ---- The browser ---------------------------------------------------------------------------------
inline TPLToolkit** TBrowser_ToolkitHolder(const TBrowser* browser)
{
    return browser ? browser->fToolkitHolder : nullptr;
}
inline void TBrowser_SetToolkitHolder(TBrowser* browser, TPLToolkit** holder)
{
    if (browser)
        browser->fToolkitHolder = holder;
}
inline void TBrowser_SetDrawMagnificationProc(TBrowser* browser,
                                              void (*proc)(TBrowserWindow* window, int32_t numerator,
                                                           int32_t denominator))
{
    if (browser)
        browser->fDrawMagnificationProc = proc;
}
inline TWWWPixelMapModule* TBrowser_PixelMapModule(const TBrowser* browser)
{
    return browser ? browser->fPixelMapModule : nullptr;
}
// The native pixel type that stands for a pixel type (1 or 2), or the type itself.
int32_t TBrowser_NativePixelMapType(const TBrowser* browser, int32_t type);
// Stores the display and embed interfaces of a device; 1, or 0 for a device outside 0 to 2.
int32_t TBrowser_SetAWSInterfaceX(TBrowser* browser, int32_t device, const TAWSInterface* display,
                                  const TAWSEmbedInterface* embed);
// The same for the display device (index 0).
int32_t TBrowser_SetAWSInterface(TBrowser* browser, const TAWSInterface* display, const TAWSEmbedInterface* embed);
const TAWSInterface* TBrowser_DisplayInterfaceOf(const TBrowser* browser, int32_t device);
// Keeps the front end's host records of a device (none forgets them); 1, or 0 for a device outside 0 to 2.
int32_t TBrowser_SetDeviceHostRecords(TBrowser* browser, int32_t device, const TAWSInterface* hostDisplay,
                                      const TAWSEmbedInterface* hostEmbed);
// Builds the device's interfaces into the two tables, which hold the device's
// defaults: every word the host records fill replaces the default. The tables
// become the device's interfaces. 1; 0 for a device outside 0 to 2 or without
// a host display record, and then nothing changes.
int32_t TBrowser_InstallDeviceInterfaces(TBrowser* browser, int32_t device, TAWSInterface* display,
                                         TAWSEmbedInterface* embed);
// The display and embed interfaces of the window's device, as the browser holds them now.
const TAWSInterface* TBrowserWindow_DisplayInterface(const TBrowserWindow* window);
const TAWSEmbedInterface* TBrowserWindow_EmbedInterface(const TBrowserWindow* window);
