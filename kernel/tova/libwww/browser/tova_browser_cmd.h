// Browser core: the command queue, its matchers and handlers, replies' defaults, progress steps and wake-ups.
//
// The core never calls its host for a decision: it posts a command and the
// main loop fetches it, offers it to the handlers whose matcher accepts it
// and drops it when nobody answered. Ordinary commands are served first in,
// first out; urgent ones go to the head, the last posted first. While any
// queued item is locked nothing is fetched or removed: urgent posts are
// parked and cancelled commands stay in place until the last unlock.
// A handler may post and cancel while it handles a command: the handled
// command lives in a holder, outside the queue.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libwww/browser/tova_browser.h"

// A command's code once it is tidied.
inline constexpr int32_t kBrowserCommand_Tidied = -1;

// Post flags.
enum : uint32_t {
    kBrowserPost_Urgent = 0x1,
    kBrowserPost_Reserve0 = 0x2,
    kBrowserPost_Reserve1 = 0x4,
};

// ---- The command record ----------------------------------------------------------------------
void TBrowserCommand_Initialize(TBrowserCommand* command);
tova_bool TBrowserCommand_IsTidied(const TBrowserCommand* command);
tova_bool TBrowserCommand_IsCode(const TBrowserCommand* command, int32_t code);
// Releases what the payload owns, zeroes the record and marks it tidied.
void TBrowserCommand_Tidy(TBrowserCommand* command);
// Runs the cancel procedure once: not for a tidied or already cancelled
// command; the command is marked cancelled afterwards.
void TBrowserCommand_CallCancel(TBrowserCommand* command);

// ---- Matchers ------------------------------------------------------------------------------------
// kind 0 every command; 1 the commands about a pane (key); 2 and 8 those of a
// window (key); 3 those a pane's scripts caused; 4 those of an HTTP channel;
// 5 those of a secure connection; 6 those a predicate (key 2, called with the
// command and key 1) accepts; 7 a pane's, narrowed by a mode (key 2: 0
// deleted, 1 cleared, 2 kept for reuse); 9 the history loads of a window
// (key 1), pane (key 2, or none) and history entry (key 3); 10 those of a
// helper stream; 11 the inclusion load of a pane (key 1) for an inclusion
// (key 2). Kinds above 11 accept nothing.
struct TBrowserCommandMatcher {
    int32_t fKind;
    uintptr_t fKey;
    uintptr_t fKey2;
    uintptr_t fKey3;
};
using TBrowserCommandPredicate = tova_bool (*)(const TBrowserCommand* command, uintptr_t key);
tova_bool TBrowserCommand_IsMatched(const TBrowserCommand* command, const TBrowserCommandMatcher* matcher);
tova_bool TBrowserCommandMatcher_IsEqual(const TBrowserCommandMatcher* a, const TBrowserCommandMatcher* b);

// ---- Replies -------------------------------------------------------------------------------------
// Sets the defaults of the command's code; the words it does not set stay.
void TBrowserReply_Initialize(TBrowserReply* reply, const TBrowserCommand* command);
void TBrowserReply_Finalize(TBrowserReply* reply);

// ---- The queue ----------------------------------------------------------------------------------
tova_bool TBrowserCommandQueue_Initialize(TBrowserCommandQueue* queue, TBrowser* browser);
void TBrowserCommandQueue_Finalize(TBrowserCommandQueue* queue);
// The new item, or none when the command is tidied or cancelled, a requested
// reserve is empty or no item can be had.
TBrowserCommandItem* TBrowserCommandQueue_Post(TBrowserCommandQueue* queue, const TBrowserCommand* command,
                                               uint32_t flags);
int32_t TBrowserCommandQueue_Count(const TBrowserCommandQueue* queue);
TBrowserCommandItem* TBrowserCommandQueue_ItemAt(const TBrowserCommandQueue* queue, int32_t n);
TBrowserCommand* TBrowserCommandQueue_LockItem(TBrowserCommandQueue* queue, TBrowserCommandItem* item);
void TBrowserCommandQueue_UnlockItem(TBrowserCommandQueue* queue, TBrowserCommandItem* item);
// The fetched command, held until it is tidied or remanded; none while locked.
TBrowserCommand* TBrowserCommandQueue_Fetch(TBrowserCommandQueue* queue, TBrowserCommandItem* item);
// 1, or 0 while locked; with `tidy` the command is cancelled and tidied first.
tova_bool TBrowserCommandQueue_Remove(TBrowserCommandQueue* queue, TBrowserCommandItem* item, tova_bool tidy);
TBrowserCommandItem* TBrowserCommandQueue_Remand(TBrowserCommandQueue* queue, TBrowserCommand* command);
TBrowserCommandItem* TBrowserCommandQueue_Find(const TBrowserCommandQueue* queue,
                                               const TBrowserCommandMatcher* matcher);
void TBrowserCommandQueue_Cancel(TBrowserCommandQueue* queue, const TBrowserCommandMatcher* matcher);
// Whether a command that the pane's scripts caused (a load, a dialog, a
// request) waits in the browser's queue: the pane's next script waits for it.
tova_bool TBrowser_ScriptCommandWaits(const TBrowser* browser, const TBrowserPane* pane);

// ---- The browser's queue operations --------------------------------------------------------------
// Posts with post flags; 1 or 0. Wakes the host unless a step runs or the
// post goes into a reserve.
tova_bool TBrowser_PostCommandX(TBrowser* browser, const TBrowserCommand* command, uint32_t flags);
// The queued command of an item (none: the first), pinned until unlocked.
TBrowserCommand* TBrowser_CommandLock(TBrowser* browser, TBrowserCommandItem* item);
void TBrowser_CommandUnlock(TBrowser* browser, TBrowserCommandItem* item);
tova_bool TBrowser_CommandPeek(TBrowser* browser, TBrowserCommandItem* item, TBrowserCommand* out);
// Takes the command of the item (none: the first) out of the queue into a
// holder; none when the queue is empty or locked.
TBrowserCommand* TBrowser_CommandFetch(TBrowser* browser, TBrowserCommandItem* item);
TBrowserCommand* TBrowser_CommandFetchMatched(TBrowser* browser, const TBrowserCommandMatcher* matcher);
tova_bool TBrowser_CommandTake(TBrowser* browser, TBrowserCommandItem* item, TBrowserCommand* out);
tova_bool TBrowser_CommandRemand(TBrowser* browser, TBrowserCommand* command);
void TBrowser_CommandCancel(TBrowser* browser, const TBrowserCommandMatcher* matcher);
// Ends a command that no handler answered. A script-permission or
// virus-found command has no cancel procedure and nobody else could answer
// it, so it is answered with a refusal, lest the scripts or the document wait
// for ever; every other command has its cancel procedure run and is tidied.
void TBrowser_CommandDrop(TBrowser* browser, TBrowserCommand* command);

// The cancellations of the engine parts that go away.
void TBrowser_CancelWindowCommands(TBrowser* browser, const TBrowserWindow* window);
void TBrowser_CancelScriptCommands(TBrowser* browser, const TBrowserPane* pane);
void TBrowser_CancelChannelCommands(TBrowser* browser, const void* channel);
void TBrowser_CancelSecureCommands(TBrowser* browser, const void* connection);
void TBrowser_CancelHelperStreamCommands(TBrowser* browser, int32_t stream);
void TBrowser_CancelInclusionRequest(TBrowser* browser, const TBrowserPane* pane, uintptr_t inclusion);
// The history loads of the window (of the pane, when one is given) for the
// entry, replaced by another history or refresh load; nothing without an entry.
void TBrowser_CancelHistoryLoads(TBrowser* browser, const TBrowserWindow* window, const TBrowserPane* pane,
                                 tova_pix entry);
// Cancels a pane's commands for its deletion (mode 0), clearing (1) or reuse (2).
void TBrowser_CancelPaneCommands(TBrowser* browser, const TBrowserPane* pane, int32_t mode);

// Whether a command that the pane's scripts caused (matcher kind 3) still
// waits in the queue, ordinary or urgent; a cancelled one that waits only for
// its purge does not count. The pane's next script waits until it has gone.
tova_bool TBrowser_PaneScriptCommandWaits(const TBrowser* browser, const TBrowserPane* pane);

// Hands the command to the handler's procedure with a reply holding the
// code's defaults; the procedure's result comes back (-2 and -3 are the main
// loop's stop codes). The procedure answers the command (it ends tidied) or
// leaves it for the next handler. A handler without a procedure is reported.
int32_t TBrowserCommandHandler_HandleCommand(TBrowserCommandHandler* handler, TBrowserCommand* command);

// The network's part of a step: the least of the content module's wait (and
// how many contents are pending), the HTTP connections' keep-alive time-out
// and the secure connections' wait (0 while the TLS library holds read data
// no socket event will announce).
int32_t TBrowser_ContentProgress(TBrowser* browser, int32_t* outPending);

// One progress step of the whole browser (every window): the wait in ms
// until the next step, 0 while commands are queued, 2147483647 when idle.
int32_t TBrowser_AllProgress(TBrowser* browser);
// The step allowed while the host runs a modal dialog: the windows' progress
// without looking at the queue.
int32_t TBrowser_AllSafeProgress(TBrowser* browser);

// The procedure the browser calls when it needs the host's loop to run (a
// command was queued, the focus or the view moved).
using TBrowserWakeUpProc = void (*)(void* argument);
void TBrowser_SetWakeUpCallback(TBrowser* browser, TBrowserWakeUpProc proc, void* argument);
void TBrowser_WakeUpHost(TBrowser* browser);
inline void TBrowser_WakeUpApplication(TBrowser* browser) { TBrowser_WakeUpHost(browser); }
