// The multi-contents a window's history keeps alive, so that a page served
// from a saved page or a multipart document can be shown again without
// making the multi-content anew.
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_history.h"

namespace {

// Drops the record's two references, leaving it empty for reuse.
void ReleaseReferences(THistoryKeptMultiContent* kept)
{
    TMultiContentReviver_Delete(kept->fReviver);
    TMultiContent_Delete(kept->fMultiContent);
    kept->fReviver = nullptr;
    kept->fMultiContent = nullptr;
}

THistoryKeptMultiContent* PopOldest(TBrowserHistory* history)
{
    THistoryKeptMultiContent* oldest = history->fKeptMultiContents;
    history->fKeptMultiContents = oldest->fNext;
    oldest->fNext = nullptr;
    --history->fNumOfMultiContents;
    ReleaseReferences(oldest);
    return oldest;
}

// A record for one more multi-content: a new one below the maximum, else the
// last of the oldest ones let go. None without memory.
THistoryKeptMultiContent* FreeRecord(TBrowserHistory* history, int32_t max)
{
    if (history->fNumOfMultiContents < max) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSERHISTORY);
        return static_cast<THistoryKeptMultiContent*>(
            tova_std_memory_zeroalloc(int32_t(sizeof(THistoryKeptMultiContent))));
    }
    THistoryKeptMultiContent* reused = PopOldest(history);
    while (history->fNumOfMultiContents >= max) {
        tova_std_memory_free(reused);
        reused = PopOldest(history);
    }
    return reused;
}

}  // namespace

int32_t iTBrowserHistory_KeepMultiContent(TBrowserHistory* history, TMultiContent* multi,
                                          TMultiContentReviver* reviver)
{
    const int32_t max = history->fClass ? history->fClass->fMaxMultiContents : 0;
    if (max <= 0) {
        TBrowserHistory_ReleaseKeptMultiContents(history);
        return 1;
    }
    THistoryKeptMultiContent** link = &history->fKeptMultiContents;
    for (; *link; link = &(*link)->fNext)
        if (TMultiContentReviver_Equals((*link)->fReviver, reviver))
            break;
    THistoryKeptMultiContent* kept = *link;
    const bool fresh = kept == nullptr;
    if (fresh && !(kept = FreeRecord(history, max)))
        return 0;
    // The new references first: the old ones may be the last of the same records.
    TMultiContent* old_multi = kept->fMultiContent;
    TMultiContentReviver* old_reviver = kept->fReviver;
    kept->fMultiContent = TMultiContent_AddRef(multi);
    kept->fReviver = TMultiContentReviver_AddRef(reviver);
    TMultiContentReviver_Delete(old_reviver);
    TMultiContent_Delete(old_multi);
    if (fresh) {
        THistoryKeptMultiContent** end = &history->fKeptMultiContents;
        while (*end)
            end = &(*end)->fNext;
        *end = kept;
        ++history->fNumOfMultiContents;
    }
    return 1;
}

void TBrowserHistory_ReleaseKeptMultiContents(TBrowserHistory* history)
{
    while (history->fKeptMultiContents)
        tova_std_memory_free(PopOldest(history));
    TOVA_ASSERT_MSG(history->fNumOfMultiContents == 0, "self->fNumOfMultiContents == 0");
    history->fNumOfMultiContents = 0;
}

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
    if (!iTBrowserHistory_KeepMultiContent(history, multi, reviver)) {
        TMultiContentReviver_Delete(reviver);
        return tova_false;
    }
    *inout_reviver = reviver;
    return tova_true;
}

TMultiContent* iTBrowserHistory_ReviveMultiContent(TBrowserHistory* history, TMultiContentReviver* reviver)
{
    for (THistoryKeptMultiContent* kept = history->fKeptMultiContents; kept; kept = kept->fNext)
        if (TMultiContentReviver_Equals(kept->fReviver, reviver))
            return TMultiContent_AddRef(kept->fMultiContent);
    TMultiContent* multi = nullptr;
    return TMultiContentReviver_Revive(reviver, &multi) == TOVA_E_OK ? multi : nullptr;
}
