// Browser core: fetching and tidying queued commands, their matchers and handlers, the progress steps and the wake-up callback, the least form.
//
// The main loop takes the commands the core queues one at a time, offers each
// to the handlers whose matcher accepts it, and runs the progress of the
// whole browser when the queue is empty. In this least form a fetched command
// stays in a holder of the browser until it is tidied, a handler's answer
// tidies the command it was given, and the matchers know the window, pane and
// predicate kinds; the browser core's own issue completes the queue behind
// these names.
#pragma once

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libwww/browser/tova_browser.h"

// A command's code once it is tidied, and its cancelled flag.
inline constexpr int32_t kBrowserCommand_Tidied = -1;
inline constexpr uint32_t kBrowserCommand_Cancelled = 0x01;

// Takes the oldest queued command out of the queue into a holder of the
// browser; none when the queue is empty. The holder is given back once the
// command is tidied.
TBrowserCommand* TBrowser_CommandFetch(TBrowser* browser, TBrowserCommand* none);
tova_bool TBrowserCommand_IsTidied(const TBrowserCommand* command);
// Releases what the command holds and marks it tidied.
void TBrowserCommand_Tidy(TBrowserCommand* command);
// Calls the command's own free procedure, unless it is tidied, cancelled or has none.
void TBrowserCommand_CallFreeProc(TBrowserCommand* command);

// What a handler is registered for: kind 0 every command, 1 the commands of
// a pane (key), 2 and 8 those of a window (key), 6 those a predicate
// (key 2, called with the command and key 1) accepts.
struct TBrowserCommandMatcher {
    int32_t fKind;
    uintptr_t fKey;
    uintptr_t fKey2;
    uintptr_t fKey3;
};
using TBrowserCommandPredicate = tova_bool (*)(const TBrowserCommand* command, uintptr_t key);
tova_bool TBrowserCommand_IsMatched(const TBrowserCommand* command, const TBrowserCommandMatcher* matcher);
tova_bool TBrowserCommandMatcher_IsEqual(const TBrowserCommandMatcher* a, const TBrowserCommandMatcher* b);

// Hands the command to the handler's procedure and finishes the answer: the
// command is tidied. The procedure's result comes back (-2 and -3 are the
// main loop's stop codes). A handler without a procedure is reported and
// leaves the command as it was.
int32_t TBrowserCommandHandler_Handle(TBrowserCommandHandler* handler, TBrowserCommand* command);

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

// Gives back every holder, tidied or not (the browser ends).
void TBrowser_FreeCommandHolders(TBrowser* browser);
