// Browser pane: the pane records of a browser, their tree and walk, the pane limits, and a pane's content switch.
//
// A window's root pane lives in the window; frames and inline frames are
// panes below it, taken from a pool of four records of the browser before
// the tank is asked. The whole browser holds at most 10 panes. A pane gets a
// next content, and once it has arrived the next content replaces the
// current one after the page's unload handlers ran: the first switch fires
// them (the page-event layer tells the pane when they are through) and
// answers -2, a later one switches.
#pragma once

#include <type_traits>

#include "tova/libwww/browser/tova_browser.h"

inline constexpr int32_t kBrowserPane_Max = 10;
inline constexpr int32_t kBrowserPane_PoolSize = 4;

// Pane flags (the pane's flag word, TBrowserPane_Flags).
enum : uint32_t {
    TOVA_PANE_FREE = 0x1,
    TOVA_PANE_STARTED = 0x2,
    TOVA_PANE_FRAMESET = 0x4,
    TOVA_PANE_FRAMESET_NEST = 0x8,
    TOVA_PANE_IFRAMEROOT = 0x10,
    TOVA_PANE_NEWFRAME = 0x40,
    TOVA_PANE_CONTENT_COUNTED = 0x80,
    TOVA_PANE_NETDOCCHAIN_DONE = 0x100,
    TOVA_PANE_PAGEMAKER_DONE = 0x200,
    TOVA_PANE_UNLOAD_FIRED = 0x400,
    TOVA_PANE_UNLOAD_DONE = 0x800,
    TOVA_PANE_NEXT_BLANK_FOR_NEW = 0x1000,  // in the next flags
    TOVA_PANE_IN_STEP = 0x2000,
    TOVA_PANE_SCRIPTS_ABORTED = 0x4000,
    TOVA_PANE_KEEP_FOCUS_IN_VIEW = 0x8000,  // a focus the view cannot show is dropped
    // Set when the pane's net documents are stopped, ended or rewound: the
    // page will grow no further, so a focus target with nothing after it
    // ends at the document's end, and a picture moved to its loader is not
    // redrawn box by box. The word's 0x100 is the chain-done mark, so this
    // has a bit of its own.
    TOVA_PANE_DOCUMENTS_STOPPED = 0x10000,
    TOVA_PANE_STOP = 0x20000,
    TOVA_PANE_STOP_SCRIPTS = 0x40000,
    TOVA_PANE_ABORT = 0x80000,
    // The page reached the place its view had to go, with the toolkit's pane
    // set up to show it. Invalidation marks the pane with 0x200000, so this
    // has a bit of its own.
    TOVA_PANE_POSITION_REACHED = 0x100000,
    TOVA_PANE_CONTENT_BY_RENOVATING = 0x400000,
    TOVA_PANE_WAITING_REUSE = 0x800000,
    TOVA_PANE_RENOVATE_KEEP_POSITION = 0x1000000,
    // Marks a stop asked while the window reads a document; no pane keeps it
    // (the stop takes only the three stop bits into the flag word).
    TOVA_PANE_STOP_WHILE_READING = 0x80000000u,
};

// ---- Records and limits ------------------------------------------------------------------------
// True when n more panes fit: the browser's count, the window's count and
// the depth below the pane stay within their limits.
tova_bool TBrowserPane_CanMake(const TBrowserPane* pane, int32_t n);
// A new pane under the parent (none: a root); none without room or memory.
TBrowserPane* TBrowserPane_New(TBrowserWindow* window, TBrowserPane* parent, tova_handle displayPane);
// The last step of deleting a pane: its record goes back.
void TBrowserPane_Free(TBrowserPane* pane);
// A frame child of the pane, appended last: 0, -1 when the limits are reached
// (an error notice of kind 3 tells the host) or the front end could not make
// its display pane (kind 2), -6 without memory. Unless `noElement` the pane's
// frame element goes with the display pane and the child.
int32_t TBrowserPane_NewFrame(TBrowserPane* pane, tova_bool noElement, TBrowserPane** outChild);
// The same for an inline frame of the pane's page: its display pane lies
// inside the page's, which moves it where the frame's box is drawn.
int32_t TBrowserPane_NewInlineFramePane(TBrowserPane* pane, TBrowserPane** outChild);
// Deletes the pane's children (their subtrees too).
void TBrowserPane_RemoveChildren(TBrowserPane* pane);
int32_t TBrowser_PaneCount(const TBrowser* browser);

// Counts a window's root pane in and out (the window holds its record).
tova_bool TBrowserPane_CountRoot(TBrowserWindow* window);
void TBrowserPane_UncountRoot(TBrowserWindow* window);

// ---- The tree walk ---------------------------------------------------------------------------------
// Every pane is visited twice: down (direction 1) and back up (0); the walk
// ends at the start pane going up.
struct TPaneTreeVisit {
    TBrowserPane* fPane;
    int16_t fDirection;
    int16_t fVisited;
};
void TPaneTreeVisit_Initialize(TPaneTreeVisit* visit, TBrowserPane* pane, int32_t direction);
tova_bool TPaneTreeVisit_IsDone(const TPaneTreeVisit* visit, const TBrowserPane* pane, int32_t direction);
// 1 moved down, 0 across or the first step, -1 up; panes waiting for reuse
// are passed over when asked.
int32_t TPaneTreeVisit_Next(TPaneTreeVisit* visit, TBrowserPane** outPane, int32_t* outDirection, tova_bool skip);
// Where the walk stands now: the pane and the direction it is passing it in.
void TPaneTreeVisit_Current(const TPaneTreeVisit* visit, TBrowserPane** outPane, int32_t* outDirection);
// The walk does not go below the pane it stands on (on its way down).
void TPaneTreeVisit_SkipChildren(TPaneTreeVisit* visit);
// What a walk over a pane tree does after a step: goes on, keeps out of the
// children of the pane it passes on its way down, or ends.
enum class TPaneWalkStep { kOn, kSkipChildren, kStop };
// Walks the subtree, each pane on the way down (direction 1) and again on the
// way up (0, children first), passing over panes waiting for reuse;
// `step(pane, direction)` answers what the walk does next.
template <typename Step>
void TPaneTreeVisit_Walk(TBrowserPane* start, Step step)
{
    TPaneTreeVisit walk;
    TPaneTreeVisit_Initialize(&walk, start, 1);
    TBrowserPane* pane = nullptr;
    int32_t at = 0;
    do {
        (void)TPaneTreeVisit_Next(&walk, &pane, &at, tova_true);
        const TPaneWalkStep next = step(pane, at);
        if (next == TPaneWalkStep::kStop)
            return;
        if (next == TPaneWalkStep::kSkipChildren && at == 1)
            TPaneTreeVisit_SkipChildren(&walk);
    } while (!TPaneTreeVisit_IsDone(&walk, start, 0));
}
// Visits every pane of the subtree once, on the way down (direction 1) or
// up (0, children first), passing over panes waiting for reuse. On the way
// down a visit that answers true keeps the walk out of the pane's children.
template <typename Visit>
void TPaneTreeVisit_Each(TBrowserPane* start, int32_t direction, Visit visit)
{
    TPaneTreeVisit_Walk(start, [&](TBrowserPane* pane, int32_t at) {
        if (at != direction)
            return TPaneWalkStep::kOn;
        if constexpr (std::is_same_v<decltype(visit(pane)), bool>) {
            return visit(pane) ? TPaneWalkStep::kSkipChildren : TPaneWalkStep::kOn;
        } else {
            visit(pane);
            return TPaneWalkStep::kOn;
        }
    });
}
// Visits the pane and its subtree on the way down, passing over panes waiting for reuse.
template <typename Visit>
void TBrowserPane_EachDown(TBrowserPane* start, Visit visit)
{
    TPaneTreeVisit_Each(start, 1, visit);
}

// ---- Contents and the switch ----------------------------------------------------------------------
TContent* TBrowserPane_NextContent(const TBrowserPane* pane);
// Aborts and deletes the next content, counted out of the window's document progress.
// The handed-over mode leaves its load running for whoever took it.
void TBrowserPane_AbortNextContent(TBrowserPane* pane, int32_t mode);
// With these the window stays on its page: nothing shows the content (3),
// an error answer without a body (4), a helper took it (6).
inline constexpr int32_t TOVA_PANE_ABORTNEXT_UNSHOWN = 3;
inline constexpr int32_t TOVA_PANE_ABORTNEXT_EMPTYANSWER = 4;
inline constexpr int32_t TOVA_PANE_ABORTNEXT_HANDEDOVER = 6;
// Tells the depot that holds a frame's (or inline frame's) record that the
// frame's load ended: its page is done, or its next content went without one.
// The pane whose page holds the frame record of a frame pane: an inline
// frame's parent, a frame's frameset page (past nested framesets); none for a root.
TBrowserPane* TBrowserPane_FrameHolder(TBrowserPane* pane);
void TBrowserPane_NotifyFrameDone(TBrowserPane* pane);
// Makes the content the next content (the one before is aborted); the pane owns it.
void TBrowserPane_SetContent(TBrowserPane* pane, TContent* content);
// Puts another content in the next content's place (aborting the old one
// when asked) without resetting what comes with it; without a next content
// it is TBrowserPane_SetContent.
void TBrowserPane_ReplaceNextContent(TBrowserPane* pane, TContent* content, tova_bool abortOld);
// Ends the current content: its security state told as gone, its count out
// of the window's progress (once), the content aborted.
void TBrowserPane_AbortContent(TBrowserPane* pane);
// How the current content was requested: its by-flags 0xFFF000, 0 without one.
uint32_t TBrowserPane_DocRequestBy(const TBrowserPane* pane);
// An empty document ("<html></html>", text/html) as the next content under
// the URL (none: "about:blank"); 1 or 0.
int32_t TBrowserPane_LoadBlank(TBrowserPane* pane, TFixedString url, uint32_t requestFlags);
// 0 nothing due, 2 a content switch is due (the unload handlers may still run).
int32_t TBrowserPane_CheckNext(TBrowserPane* pane);
// 0 switched, -1 nothing to switch to or the start failed, -2 the unload handlers run first.
int32_t TBrowserPane_SwitchContent(TBrowserPane* pane);
// Why an unload is fired: the page is replaced by another content, by a
// history step, or the window closes (its close-now command follows once the
// handlers are through).
inline constexpr int32_t TOVA_PAGEEVENT_UNLOAD_BY_CHANGECONTENT = 0;
inline constexpr int32_t TOVA_PAGEEVENT_UNLOAD_BY_HISTORY = 1;
inline constexpr int32_t TOVA_PAGEEVENT_UNLOAD_BY_CLOSEWINDOW = 2;
// The unload event as it reaches a page: why it was fired, the window being
// closed and the closer's value (none and 0 otherwise), the page's pane, the
// pane whose unload it is and, for that pane's own page, how many pages were
// sent it. A firer fills the first three; the rest is set per page.
struct TPageUnloadEvent {
    int32_t fFiredBy;
    TBrowserWindow* fWindow;
    int32_t fValue;
    TBrowserPane* fPane;
    TBrowserPane* fStartPane;
    int32_t fCount;
};
struct TPageEditor;
// The page-event layer's entry for unload: the event reaches the unload
// listeners of the page. The pane counts the events it was sent and their
// value, which is all the unload handlers of a page have of it here; the
// handlers' work is the page-event layer's.
void TPageEditor_SendPageEvent(TPageEditor* editor, tova_pix target, const TPageUnloadEvent* event);
// Fires a copy of the event on the pane's started pages that listen for it:
// 1 fired, 0 nothing to fire (the unload is done).
int32_t TBrowserPane_FireUnload(TBrowserPane* pane, const TPageUnloadEvent* event);
// The page-event layer: the unload handlers of the pane are through.
void TBrowserPane_NotifyUnloadDone(TBrowserPane* pane);
// The default action of an unload dispatched to the pane's page: the pane's
// handlers are through, and the pane it was fired over is done once every
// pane it was fired on is. 0 while the pane it was fired over waits for
// others (the dispatch step ends), else 1.
int32_t TBrowserPane_UnloadDefaultAction(TBrowserPane* pane);
// The page editor's count of the unload listeners of the pane's page (its
// page-event layer sets it as listeners come and go).
void TBrowserPane_SetUnloadListeners(TBrowserPane* pane, int32_t count);
// Starts the pane on its current content, caused by `origin` (none: the
// pane's own), which becomes the pane's on success; 1, or 0 with nothing changed.
int32_t TBrowserPane_Start(TBrowserPane* pane, const TRequestOrigin* origin);
// One progress step: 2 a content switch is due, 1 otherwise; the wait in `outWait`.
int32_t TBrowserPane_Progress(TBrowserPane* pane, int32_t* outWait);
// The page is done: counted out of the window's document progress once.
void TBrowserPane_PageDone(TBrowserPane* pane);
// Stops the pane and every pane below it (panes waiting for reuse passed
// over): the bits go into their flags; TOVA_PANE_ABORT aborts the next and
// the current content, TOVA_PANE_STOP ends the page's making; either marks
// a started page done.
void TBrowserPane_StopTree(TBrowserPane* pane, uint32_t bits);
// Makes the pane's page again from its complete content (its sheets chosen
// anew): 1 begun, 0 the pane has no made page or its content is not complete,
// -1 the page could not be started again (the pane shows its content bare).
int32_t TBrowserPane_RemakePage(TBrowserPane* pane);
