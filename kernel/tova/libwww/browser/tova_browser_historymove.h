// Browser core: history moves the host confirms, and the frames of a page
// shown from the history.
//
// A move asks only the panes whose recorded page differs from the one they
// show: between two steps of one frameset page, only the frames that changed
// load; a frameset page loaded again asks each frame it makes for what its
// node recorded.
#pragma once

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_history.h"

// The memory cache commands pin entries in: an entry found for a URL (its
// method, POST data and serial are the other keys) stays pinned until released.
struct TBrowserMemoryCache {
    const void* (*fAcquire)(void* data, TFixedString url, int32_t method, TPostData* post, int32_t requestID);
    void (*fRelease)(void* data, const void* entry);
    void* fData;
};
// The pinned entry for the URL, or none (also without a memory cache).
const void* TBrowser_AcquireCacheEntry(TBrowser* browser, TFixedString url, int32_t method, TPostData* post,
                                       int32_t requestID);
void TBrowser_ReleaseCacheEntry(TBrowser* browser, const void* entry);

// A load a history move makes: the pane, the cache entry pinned for what it
// will show, and the request flags it is asked with.
struct TBrowserHistoryPaneEntry {
    TBrowserPane* fPane;
    const void* fCacheEntry;
    uint32_t fRequestFlags;
};

// The entry n steps away from the current one (negative back, 0 the current
// one); none while the history is busy (a move waits for the host, it is
// being written or read), without a current entry, or past either end.
tova_pix TBrowserHistory_CanBackForw(TBrowserWindow* window, int32_t n);
// Starts a move of n steps: the page left is recorded, the changed procedure
// hears 1 and the host is asked (command 2), whose answer runs
// TBrowserHistory_Go. Refused (0, nothing posted) while busy, past either end
// or while another move runs or waits for its pages ("History transition is
// already running" in the log).
tova_bool TBrowserHistory_BackForw(TBrowserHistory* history, int32_t n, uint32_t options,
                                   const TRequestOrigin* origin);
// Whether the entry is another step of the frameset page the window shows
// (the same page, its frames made): only frames load for it.
tova_bool TBrowserHistory_IsFramesStep(const TBrowserWindow* window, tova_pix target);
// The loads a move by n would make: counted without a list, else written to
// it (as many as counted before): the frames that differ on a step of the
// frameset page shown, else the root pane. Request flags: 0x4000 back, 0x8000
// forward; option 0x1 adds 0x2000, 0x2 adds 0x40000.
int32_t TBrowserHistory_CollectMoveRequests(TBrowserWindow* window, int32_t n, uint32_t options,
                                            TBrowserHistoryPaneEntry* list);
// The host's answer to a move: 0 leaves the history where it is (1); else
// the class's go procedure or iTBrowserHistory_GoDefault runs; 0 when it could not.
int32_t TBrowserHistory_Go(TBrowserWindow* window, int32_t n, int32_t count, const TBrowserHistoryPaneEntry* list,
                           const TRequestOrigin* origin, int32_t answer);
// The window goes n steps and the listed panes load what the target
// recorded; a move that needs no load leaves the target current at once.
// The changed procedure hears 1 once the loads are asked for.
int32_t iTBrowserHistory_GoDefault(TBrowserHistory* history, int32_t n, int32_t count,
                                   const TBrowserHistoryPaneEntry* list, const TRequestOrigin* origin);
// A new frame of a page shown from the history: asks it for what it showed
// in the window's current step, as a history load with the request flags.
// 0 requested, -5 nothing recorded for it, -1 the request failed.
int32_t TBrowserHistory_RequestFramePane(TBrowserWindow* window, TBrowserPane* frame, uint32_t requestFlags,
                                         const TRequestOrigin* origin);
// A frameset pane of a page shown from the history has made its frames:
// they learn their places in the window's current step (a nested
// frameset's frames learn theirs with the outermost one's). Each frame
// finds its node in the step's pane tree when it asks (above), so nothing
// is bound ahead.
void TBrowserHistory_BindSubPanes(TBrowserWindow* window, TBrowserPane* pane);

// May the window move n steps in its history (code 2)? The command carries
// the loads the move would make, each with its cache entry pinned, the two
// nodes' URLs, and the target's cache entry only when one of the loads uses
// it. 1 posted (the window's move mark set), 0 not.
// Mode bits of a node's request: 0x1 posts a load command that carries the
// entry (the window moves to it when the page arrives), else the pane asks
// for the URL as for a link.
// Mode 0x2: a move's step, whose request flags may name the content
// class options to use (with 0x20000000).
enum : uint32_t { kHistoryRequest_PostLoad = 0x1, kHistoryRequest_KeepClassOptions = 0x2 };
// Asks the pane for the content the node recorded: a blank page is shown at
// once, anything else is requested by the node's method, referer and POST
// body. False when nothing could be asked.
tova_bool iTBrowserHistory_RequestPaneNode(TBrowserHistory* history, tova_pix node, TBrowserPane* pane,
                                           uint32_t requestFlags, uint32_t modeBits, const TRequestOrigin* origin,
                                           tova_pix entry);
// Opens the request inside the multi-content the reviver stands for (the
// kept one, else one made again) as the pane's next content, a load that
// goes to the entry. False when neither could be had or the open failed.
tova_bool iTBrowserHistory_OpenRevived(TBrowserHistory* history, TMultiContentReviver* reviver,
                                       TContentRequest* request, TBrowserPane* pane, tova_pix entry,
                                       const TRequestOrigin* origin);
// The node's page for the pane (its frames come with that page's document);
// out: 1 asked, 0 the node recorded none. False when the request failed.
tova_bool iTBrowserHistory_RequestSubtree(TBrowserHistory* history, tova_pix node, TBrowserPane* pane,
                                          uint32_t requestFlags, const TRequestOrigin* origin, int32_t* out_issued);
// The entry is another step of the frameset page the window shows: only the
// frames that show something else than the entry recorded load its pages,
// each as a load that carries the entry, so that the window stays on its
// current entry until one of them arrives. The number of frames asked (0:
// the target can be current at once), or -1 when the entry records no
// frames or a request failed (the window stays where it is).
int32_t iTBrowserHistory_IssueRequests(TBrowserHistory* history, tova_pix entry, uint32_t requestFlags,
                                       const TRequestOrigin* origin, const TBrowserHistoryPaneEntry* list = nullptr,
                                       int32_t count = 0);
// The request flags of the pane's record in a move's list, else `fallback`.
uint32_t iTBrowserHistory_MoveFlagsFor(const TBrowserHistoryPaneEntry* list, int32_t count, const TBrowserPane* pane,
                                       uint32_t fallback);
int32_t TBrowser_PostHistoryMove(TBrowser* browser, TBrowserWindow* window, int32_t step, uint32_t options,
                                 const TRequestOrigin* origin);
int32_t TBrowser_AnswerHistoryMove(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply);
void TBrowserCommand_TidyHistoryMove(TBrowserCommand* command);
// Whether a history move loads the pane; dropping the pane (it is deleted)
// gives its entry's cache entry back and leaves the move to the other panes.
tova_bool TBrowserCommand_HistoryMoveHasPane(const TBrowserCommand* command, const TBrowserPane* pane);
void TBrowserCommand_DropHistoryMovePane(TBrowserCommand* command, const TBrowserPane* pane);
