// The multi-contents a window's history keeps alive, so that a page served
// from a saved page or a multipart document can be shown again without
// making the multi-content anew.
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_history.h"

namespace {

using TKeptPin = THistoryPin<THistoryKeptMultiContent>;

// Drops the record's two references, leaving it empty for reuse.
void ReleaseReferences(THistoryKeptMultiContent* kept)
{
    TMultiContentReviver_Delete(kept->fReviver);
    TMultiContent_Delete(kept->fMultiContent);
    kept->fReviver = nullptr;
    kept->fMultiContent = nullptr;
}

// Unlinks the head of the list, which is the oldest record because new ones are linked at the
// tail. The record itself stays allocated in the bag: the caller either deletes it or fills it
// again. The list must not be empty.
tova_pix PopOldest(TBrowserHistory* history)
{
    const tova_pix oldest = history->fKeptMultiContents;
    const TKeptPin kept{history, oldest};
    history->fKeptMultiContents = kept->fNext;
    kept->fNext = tova_pix_nil;
    --history->fNumOfMultiContents;
    ReleaseReferences(kept.Get());
    return oldest;
}

tova_pix NewRecord(TBrowserHistory* history)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
    return iTBrowserHistory_NewRecord(history, int32_t(sizeof(THistoryKeptMultiContent)));
}

// A record for one more multi-content: a new one below the maximum, else the
// last of the oldest ones let go. Nil without memory.
tova_pix FreeRecord(TBrowserHistory* history, int32_t max)
{
    if (history->fNumOfMultiContents < max)
        return NewRecord(history);
    // The record popped last is handed back, the ones before it are deleted. With five kept and a
    // maximum of 3, the first pop leaves 4, two more leave 2, and the caller's append brings the
    // count back to 3. This path allocates nothing, so it cannot run out of memory.
    tova_pix reused = PopOldest(history);
    while (history->fNumOfMultiContents >= max) {
        TVarBag_DeleteItem(&history->fVarBag, reused);
        reused = PopOldest(history);
    }
    return reused;
}

tova_pix NextKept(const TBrowserHistory* history, tova_pix pix)
{
    const TKeptPin kept{history, pix};
    return kept ? kept->fNext : tova_pix_nil;
}

// A nil `pix` stands for the list head, so linking into an empty list needs no separate case in
// the callers.
void SetNextKept(TBrowserHistory* history, tova_pix pix, tova_pix next)
{
    if (const TKeptPin kept{history, pix})
        kept->fNext = next;
    else
        history->fKeptMultiContents = next;
}

}  // namespace

// Returns 0 only when no record could be made. The history takes references of its own; the caller
// keeps those it passed in.
int32_t iTBrowserHistory_KeepMultiContent(TBrowserHistory* history, TMultiContent* multi,
                                          TMultiContentReviver* reviver)
{
    const int32_t max = history->fClass ? history->fClass->fMaxMultiContents : 0;
    // A class that allows none, or no class at all, empties the list and still counts as success,
    // so a return of 1 does not prove that the multi-content is kept.
    if (max <= 0) {
        TBrowserHistory_ReleaseKeptMultiContents(history);
        return 1;
    }
    tova_pix found = history->fKeptMultiContents;
    for (; found; found = NextKept(history, found)) {
        const TKeptPin kept{history, found};
        // An equal reviver means the same record is refreshed. It keeps its place in the list, so
        // records are let go in the order they were first added, not by last use.
        if (TMultiContentReviver_Equals(kept->fReviver, reviver))
            break;
    }
    const bool fresh = found == tova_pix_nil;
    if (fresh && !(found = FreeRecord(history, max)))
        return 0;
    {
        const TKeptPin kept{history, found};
        // The new references first: the old ones may be the last of the same records.
        TMultiContent* old_multi = kept->fMultiContent;
        TMultiContentReviver* old_reviver = kept->fReviver;
        kept->fMultiContent = TMultiContent_AddRef(multi);
        kept->fReviver = TMultiContentReviver_AddRef(reviver);
        TMultiContentReviver_Delete(old_reviver);
        TMultiContent_Delete(old_multi);
    }
    if (fresh) {
        tova_pix last = tova_pix_nil;
        // The record is not linked yet, so this walk cannot meet it. With an empty list `last`
        // stays nil and the record becomes the head.
        for (tova_pix at = history->fKeptMultiContents; at; at = NextKept(history, at))
            last = at;
        SetNextKept(history, last, found);
        // Only linking raises the count: NewRecord leaves it alone and PopOldest has already
        // lowered it for a reused record.
        ++history->fNumOfMultiContents;
    }
    return 1;
}

void TBrowserHistory_ReleaseKeptMultiContents(TBrowserHistory* history)
{
    while (history->fKeptMultiContents)
        TVarBag_DeleteItem(&history->fVarBag, PopOldest(history));
    TOVA_ASSERT_MSG(history->fNumOfMultiContents == 0, "self->fNumOfMultiContents == 0");
    history->fNumOfMultiContents = 0;
}

// Hands the whole list over in its order, all or nothing. On failure `from` is unchanged and `to`
// is empty again.
tova_bool iTBrowserHistory_MoveKeptMultiContents(TBrowserHistory* from, TBrowserHistory* to)
{
    TOVA_ASSERT_MSG(!to->fKeptMultiContents, "to->fKeptMultiContents == tova_pix_nil");
    // Every copy is made before any record goes, so that none is lost without memory.
    tova_pix last = tova_pix_nil;
    for (tova_pix at = from->fKeptMultiContents; at; at = NextKept(from, at)) {
        const tova_pix copy = NewRecord(to);
        if (!copy) {
            // The copies hold the same pointers as the sources without references of their own.
            // They are deleted without ReleaseReferences, which would drop references `from` still
            // owns.
            while (const tova_pix made = to->fKeptMultiContents) {
                to->fKeptMultiContents = NextKept(to, made);
                TVarBag_DeleteItem(&to->fVarBag, made);
            }
            return tova_false;
        }
        {
            const TKeptPin source{from, at};
            const TKeptPin target{to, copy};
            *target = *source;
            // The copied link names a record in the other history's bag and means nothing in this
            // one.
            target->fNext = tova_pix_nil;
        }
        SetNextKept(to, last, copy);
        last = copy;
    }
    // Ownership passes here: the source records go, but their references live on in the copies, so
    // PopOldest must not be used.
    while (const tova_pix gone = from->fKeptMultiContents) {
        from->fKeptMultiContents = NextKept(from, gone);
        TVarBag_DeleteItem(&from->fVarBag, gone);
    }
    to->fNumOfMultiContents = from->fNumOfMultiContents;
    from->fNumOfMultiContents = 0;
    return tova_true;
}

// Makes a reviver for a page's multi-content and keeps the two together in the history. False
// means memory ran out; a multi-content that gives no reviver is only marked, and later calls
// return early on that mark.
tova_bool iTBrowserHistory_RecordReviver(TBrowserHistory* history, TMultiContent* multi,
                                         TMultiContentReviver** inout_reviver, uint32_t* inout_marks)
{
    if (!multi || (*inout_marks & kBrowserHistoryNode_NotToKeep) || (multi->fClass && multi->fClass->fHistoryByURL))
        return tova_true;
    TMultiContentReviver_Delete(*inout_reviver);
    *inout_reviver = nullptr;
    TMultiContentReviver* reviver = nullptr;
    const int32_t made = TMultiContent_NewReviver(multi, &reviver);
    if (made != TOVA_E_OK || !reviver) {
        *inout_marks |= kBrowserHistoryNode_NotToKeep;
        return made == TOVA_E_NOMEM ? tova_false : tova_true;
    }
    // The kept record adds its own reference, so the one made above passes to `inout_reviver`, or
    // is dropped here on failure. In that case the caller's reviver stays null and the mark is not
    // set, so a later call tries again.
    if (!iTBrowserHistory_KeepMultiContent(history, multi, reviver)) {
        TMultiContentReviver_Delete(reviver);
        return tova_false;
    }
    *inout_reviver = reviver;
    return tova_true;
}

// The caller owns the reference returned on either path and must delete it, as
// iTBrowserHistory_OpenRevived does.
TMultiContent* iTBrowserHistory_ReviveMultiContent(TBrowserHistory* history, TMultiContentReviver* reviver)
{
    for (tova_pix at = history->fKeptMultiContents; at; at = NextKept(history, at)) {
        const TKeptPin kept{history, at};
        if (TMultiContentReviver_Equals(kept->fReviver, reviver))
            return TMultiContent_AddRef(kept->fMultiContent);
    }
    // Not kept, or let go since: the reviver makes it anew. The result is not added to the list
    // here.
    TMultiContent* multi = nullptr;
    return TMultiContentReviver_Revive(reviver, &multi) == TOVA_E_OK ? multi : nullptr;
}
