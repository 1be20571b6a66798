// DOM bindings: progress entries.
#include "tova/libwww/dom/tova_dom_progress.h"

#include <climits>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser.h"

namespace {

// Each binding gets its own slice, so one pass over three busy windows can take about 600 ms, or
// more if a step overruns its deadline.
constexpr int32_t kSlice = 200;

int32_t Now() { return int32_t(tovaGetTickCountPeer()); }

// A tick comparison that survives the counter's wrap.
bool Past(int32_t now, int32_t deadline) { return int32_t(uint32_t(now) - uint32_t(deadline)) > 0; }

// Leaves the entry linked and allocated; unlinking is left to the caller, because a running round
// still needs its link.
void Finish(TDOMBind* bind, TDOMProgressEntry* entry, int32_t result)
{
    if (entry->fFlags & TOVA_DOM_PROGRESS_FINISHED)
        return;
    // Set before the routine runs, so a nested finish of the same entry returns at once instead of
    // reporting a second result.
    entry->fFlags |= TOVA_DOM_PROGRESS_FINISHED;
    if (entry->fFinish)
        entry->fFinish(bind, entry, result);
}

// Unchained and freed; a cursor on it goes back to the entry before.
void Remove(TDOMBind* bind, TDOMProgressEntry* entry)
{
    TDOMProgressEntry* before = nullptr;
    for (TDOMProgressEntry** at = &bind->fProgressEntries; *at; before = *at, at = &(*at)->fNext)
        if (*at == entry) {
            *at = entry->fNext;
            break;
        }
    // With A, B, C and the cursor on B, removing B puts it on A, so the next round still resumes
    // at C. Removing the head leaves null, which starts from the front.
    if (bind->fProgressCursor == entry)
        bind->fProgressCursor = before;
    tova_std_memory_free(entry);
}

}  // namespace

TDOMProgressEntry* TDOMBind_AddProgressEntry(TDOMBind* bind, TDOMProgressStep step, TDOMProgressFinish finish,
                                             uintptr_t owner)
{
    TDOMProgressEntry* entry;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TDOMBIND);
        entry = static_cast<TDOMProgressEntry*>(tova_std_memory_zeroalloc(int32_t(sizeof(TDOMProgressEntry))));
    }
    if (!entry)
        return nullptr;
    entry->fStep = step;
    entry->fFinish = finish;
    entry->fOwner = owner;
    TDOMProgressEntry** at = &bind->fProgressEntries;
    // Appending keeps service in the order of adding, and lets a running round still reach an
    // entry that one of its steps adds.
    while (*at)
        at = &(*at)->fNext;
    *at = entry;
    if (TBrowser* browser = bind->fPane ? TBrowserPane_Browser(bind->fPane) : nullptr)
        browser->fBrowserFlag |= TOVA_BROWSER_RUN_AGAIN;
    return entry;
}

// The finish routine runs while the entry is still linked; the pointer is dead once this returns.
void TDOMBind_FinishProgressEntry(TDOMBind* bind, TDOMProgressEntry* entry, int32_t result)
{
    Finish(bind, entry, result);
    Remove(bind, entry);
}

void TDOMBind_FinishAllProgressEntries(TDOMBind* bind, int32_t result)
{
    // A finish routine may finish another entry: take them from the head.
    while (TDOMProgressEntry* entry = bind->fProgressEntries)
        TDOMBind_FinishProgressEntry(bind, entry, result);
}

int32_t TDOMBind_RunProgressEntries(TDOMBind* bind, int32_t slice)
{
    const int32_t deadline = Now() + slice;
    int32_t least = INT_MAX;
    TDOMProgressEntry* const first = bind->fProgressEntries;
    TDOMProgressEntry* cursor = bind->fProgressCursor;
    // Resuming after the entry served last, the round wraps once and ends
    // with it; from the first entry it is one pass.
    TDOMProgressEntry* entry = cursor && cursor->fNext ? cursor->fNext : first;
    // Also true when the cursor was on the last entry. Clearing the local cursor turns off both
    // the stop and the wrap below.
    if (entry == first) {
        cursor = nullptr;
        bind->fProgressCursor = nullptr;
    }
    bool wrapped = false;
    while (entry) {
        if (!(entry->fFlags & TOVA_DOM_PROGRESS_FINISHED)) {
            // A step that sets no wait leaves the least unchanged.
            int32_t wait = INT_MAX;
            const int32_t result = entry->fStep(bind, entry, deadline, &wait);
            if (wait < least)
                least = wait;
            if (result != TOVA_DOM_PROGRESS_WOULDBLOCK && result != TOVA_DOM_PROGRESS_IOSLEEP)
                Finish(bind, entry, result);
        }
        // Checked after the step, so even a zero slice serves an unfinished entry it lands on. If
        // time runs out at B of A, B, C, the next round goes C, A, B.
        if (Past(Now(), deadline)) {
            bind->fProgressCursor = entry;
            break;
        }
        if (entry == cursor)
            break;
        entry = entry->fNext;
        if (!entry && cursor && !wrapped) {
            wrapped = true;
            entry = bind->fProgressEntries;
        }
    }
    // Finished entries are freed only now, since the loop above follows their links; Remove also
    // corrects the saved cursor.
    for (TDOMProgressEntry* at = bind->fProgressEntries; at;) {
        TDOMProgressEntry* next = at->fNext;
        if (at->fFlags & TOVA_DOM_PROGRESS_FINISHED)
            Remove(bind, at);
        at = next;
    }
    return least;
}

int32_t TDOMBindClass_RunProgressEntries(TDOMBindClass* klass)
{
    // Stays the largest value for a null class or when no binding has work to run.
    int32_t least = INT_MAX;
    for (TDOMWindowEntry* window = klass ? klass->fWindowList : nullptr; window; window = window->fNext) {
        TDOMBind* bind = window->fBind;
        // Each binding once, through its own window; a held pane's work waits.
        if (!bind || bind->fSelfWindowPix != window || !bind->fProgressEntries || !bind->fSelfPane ||
            (bind->fSelfPane->fPage.fFlags & TOVA_PANE_SCRIPTS_ABORTED))
            continue;
        const int32_t wait = TDOMBind_RunProgressEntries(bind, kSlice);
        if (wait < least)
            least = wait;
    }
    return least;
}
