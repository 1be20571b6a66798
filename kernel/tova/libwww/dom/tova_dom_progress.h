// DOM bindings: progress entries: long work of a binding (a script's
// asynchronous requests) stepped in turn within time slices, each entry
// resuming after the one served last, so that one cannot starve the others.
#pragma once

#include "tova/libwww/dom/tova_dom_bind.h"

struct TDOMProgressEntry;
// A step before the deadline (a tick): -2 or -3 while the work goes on,
// with the wait it asks for in `out_wait`; any other result ends it.
using TDOMProgressStep = int32_t (*)(TDOMBind* bind, TDOMProgressEntry* entry, int32_t deadline, int32_t* out_wait);
// The work ended with the result (-1: the page's scripts stopped).
using TDOMProgressFinish = void (*)(TDOMBind* bind, TDOMProgressEntry* entry, int32_t result);

enum : uint32_t { TOVA_DOM_PROGRESS_FINISHED = 0x1 };
enum : int32_t {
    TOVA_DOM_PROGRESS_WOULDBLOCK = -2,
    TOVA_DOM_PROGRESS_IOSLEEP = -3,
};
struct TDOMProgressEntry {
    TDOMProgressEntry* fNext;
    uint32_t fFlags;
    TDOMProgressStep fStep;
    TDOMProgressFinish fFinish;
    uintptr_t fOwner;  // the owner's word
};

// A new entry last in the binding's list, the browser told to run again;
// nil when memory is short.
TDOMProgressEntry* TDOMBind_AddProgressEntry(TDOMBind* bind, TDOMProgressStep step, TDOMProgressFinish finish,
                                             uintptr_t owner);
// The entry ends now: finished with the result unless it was, and removed.
void TDOMBind_FinishProgressEntry(TDOMBind* bind, TDOMProgressEntry* entry, int32_t result);
void TDOMBind_FinishAllProgressEntries(TDOMBind* bind, int32_t result);
// One slice of the binding's entries: the least wait they ask for, or the
// largest 32-bit value for none.
int32_t TDOMBind_RunProgressEntries(TDOMBind* bind, int32_t slice);
// A slice of 200 milliseconds for each binding of the class whose pane runs
// its scripts; the least wait.
int32_t TDOMBindClass_RunProgressEntries(TDOMBindClass* klass);
