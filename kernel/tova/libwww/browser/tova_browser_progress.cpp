// Browser windows: document-progress counts, progress figures and their percentage.
#include "tova/libwww/browser/tova_browser_progress.h"

#include <climits>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"

namespace {

// The count of figures under way: a load's content spec it has taken in
// is not taken again (a load several inclusions share counts once). A new
// content spec has taken part in none. Counts keep below kRunMark: a mark with it names a run.
constexpr uint32_t kRunMark = 0x80000000u;
uint32_t gCount = 1;

// The runs of pages' first inclusions whose figures are kept summed
// (TPageDepotCountedRun), each in a slot its mark names: a load it holds is
// marked with its token, and counts of that run's figures pass it by. A run
// holds what it marked while its slot's epoch is the current one: a load
// counted where no run stands in for it (another window's count, a page
// not counted this time) can no longer be left to the run, and the epoch
// moves on, making every run learn its page again.
constexpr uint32_t kRunSlots = 64;
struct RunSlot {
    uint32_t fToken;      // 0: free
    uint32_t fEpoch;
    uint32_t fCountedIn;  // the count that took the run's sums in
};
RunSlot gRuns[kRunSlots];
uint32_t gEpoch = 1;
uint32_t gRunSerial = 0;

RunSlot& SlotOf(uint32_t token) { return gRuns[token % kRunSlots]; }

// Whether a run that takes part in the count under way holds the load.
bool CountedByRun(uint32_t mark)
{
    return (mark & kRunMark) && SlotOf(mark).fToken == mark && SlotOf(mark).fCountedIn == gCount;
}

// Whether a run still standing holds the load.
bool HeldByRun(uint32_t mark)
{
    return (mark & kRunMark) && SlotOf(mark).fToken == mark && SlotOf(mark).fEpoch == gEpoch;
}

bool RunStands(const TPageDepot* depot)
{
    const TPageDepotCountedRun& run = depot->fCountedRun;
    return run.fToken && HeldByRun(run.fToken) && run.fRoot == depot->fInclusionRoot;
}

// A run for the depot in a free slot (or one of a run no longer standing
// and not in the count under way, whose sums it has taken in); false when
// there is none.
bool StartRun(TPageDepot* depot)
{
    for (uint32_t i = 0; i < kRunSlots; ++i) {
        RunSlot& slot = gRuns[i];
        if (slot.fToken && (slot.fEpoch == gEpoch || slot.fCountedIn == gCount))
            continue;
        // The serial in the token tells a slot's runs apart; once it wraps
        // an old mark could name a new run, and the runs start over.
        if (++gRunSerial >= (kRunMark / kRunSlots)) {
            gRunSerial = 1;
            ++gEpoch;
        }
        slot = RunSlot{kRunMark | (gRunSerial * kRunSlots) | i, gEpoch, gCount};
        depot->fCountedRun = TPageDepotCountedRun{};
        depot->fCountedRun.fRoot = depot->fInclusionRoot;
        depot->fCountedRun.fToken = slot.fToken;
        return true;
    }
    return false;
}

// The figures are 32-bit words of the progress notice: sums of large pages stop at the largest.
void AddSaturated(int32_t* sum, int32_t value)
{
    const int64_t total = int64_t(*sum) + value;
    *sum = total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : int32_t(total);
}

int32_t Clamped(int64_t value) { return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value); }

void Assert(bool condition, const char* text, int line)
{
    if (!condition)
        tovaDebugAssertFailPeer(text, __FILE__, line, nullptr, nullptr);
}

// The progress notice carries a copy of the figures.
int32_t PostProgress(TBrowser* browser, TBrowserWindow* window)
{
    return TBrowser_PostProgressInfo(browser, window);
}

// Adds figures summed elsewhere (a run's, or one load's) to the figures.
template <typename Sums>
void AddFigures(TBrowserProgress* progress, const Sums& sums)
{
    AddSaturated(&progress->fSendTotal, Clamped(sums.fSendTotal));
    AddSaturated(&progress->fSentBytes, Clamped(sums.fSentBytes));
    AddSaturated(&progress->fAnnouncedCount, sums.fAnnouncedCount);
    AddSaturated(&progress->fAnnouncedReceived, Clamped(sums.fAnnouncedReceived));
    AddSaturated(&progress->fAnnouncedLength, Clamped(sums.fAnnouncedLength));
    AddSaturated(&progress->fUnannouncedCount, sums.fUnannouncedCount);
    AddSaturated(&progress->fUnannouncedReceived, Clamped(sums.fUnannouncedReceived));
}

// The pane's page counts its inclusions this time.
TPageDepot* CountedDepot(TBrowserPane* pane)
{
    if (pane->fNextContent || !pane->fPageContent || !pane->fPageContent->fContentSpec)
        return nullptr;
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    return depot && depot->fInclusionRoot ? depot : nullptr;
}

// The standing run of the pane's page takes part in the count; one no longer
// standing is forgotten.
void CountRun(TBrowserProgress* progress, TBrowserPane* pane)
{
    TPageDepot* depot = CountedDepot(pane);
    if (!depot || !depot->fCountedRun.fToken)
        return;
    if (!RunStands(depot)) {
        TBrowserWindow_ForgetCountedRun(depot);
        return;
    }
    SlotOf(depot->fCountedRun.fToken).fCountedIn = gCount;
    AddFigures(progress, depot->fCountedRun);
}

// Takes a load of an inclusion that joins the run into it: counted already
// (this time, not by a run) it joins the run's sums alone.
void TakeIntoRun(TBrowserProgress* progress, TPageDepotCountedRun* run, TContentSpec* spec)
{
    if (CountedByRun(spec->fCountedIn))
        return;
    const bool counted = spec->fCountedIn == gCount;
    TBrowserProgress alone;
    std::memset(&alone, 0, sizeof(alone));
    spec->fCountedIn = 0;
    TBrowserWindow_CountSpec(&alone, spec);
    if (!counted)
        AddFigures(progress, alone);
    spec->fCountedIn = run->fToken;
    run->fSendTotal += alone.fSendTotal;
    run->fSentBytes += alone.fSentBytes;
    run->fAnnouncedCount += alone.fAnnouncedCount;
    run->fAnnouncedReceived += alone.fAnnouncedReceived;
    run->fAnnouncedLength += alone.fAnnouncedLength;
    run->fUnannouncedCount += alone.fUnannouncedCount;
    run->fUnannouncedReceived += alone.fUnannouncedReceived;
}

// Counts the loads of the inclusions of the pane's page (its style sheets,
// scripts, images and objects) past its run, and takes those whose figures
// can no longer change into the run as long as they follow it unbroken.
void CountInclusions(TBrowserProgress* progress, TBrowserPane* pane)
{
    TPageDepot* depot = CountedDepot(pane);
    if (!depot)
        return;
    TPageDepotCountedRun* run = &depot->fCountedRun;
    const bool counted = run->fToken && CountedByRun(run->fToken);
    if (!counted && run->fToken)
        TBrowserWindow_ForgetCountedRun(depot);
    // The walk locks each page of the tree once, not once for each move.
    const TTreeHold hold(&depot->fTree);
    TTree* tree = &depot->fTree;
    bool joining = true;
    for (tova_pix at = counted ? TTree_Next(tree, run->fLast) : TTree_FirstChild(tree, depot->fInclusionRoot); at;
         at = TTree_Next(tree, at)) {
        auto* record = static_cast<TPageInclusion*>(TTree_LockItem(tree, at));
        TContent* content = record->fInclusionFlag & TOVA_PAGEINCL_FLAG_NOT_COUNTED ? nullptr : record->fContent;
        TContentSpec* spec = content ? content->fContentSpec : nullptr;
        // A load whose end was counted off keeps its figures; one that another
        // run still standing holds is left to that one.
        joining = joining && (!content || (spec && (record->fInclusionFlag & TOVA_PAGEINCL_FLAG_DONE))) &&
                  !(spec && !CountedByRun(spec->fCountedIn) && HeldByRun(spec->fCountedIn)) &&
                  (run->fToken || StartRun(depot));
        if (joining) {
            record->fInclusionFlag |= TOVA_PAGEINCL_FLAG_COUNTED_RUN;
            run->fLast = at;
        }
        TTree_UnlockItem(tree, at);
        if (joining && spec)
            TakeIntoRun(progress, run, spec);
        else if (!joining && content)
            TBrowserWindow_CountSpec(progress, spec);
    }
}

// Counts a pane's share of the figures; false when the pane has nothing to count.
bool CountPaneContent(TBrowserProgress* progress, TBrowserPane* pane)
{
    // A content waiting to replace the document is what the pane loads now.
    if (TContent* next = pane->fNextContent) {
        progress->fFlags &= ~0x7;
        TBrowserWindow_CountSpec(progress, next->fContentSpec);
        return true;
    }
    TContent* content = pane->fPageContent;
    if (!content || !content->fContentSpec)
        return false;
    if (!TContent_CheckDone(content))
        progress->fFlags &= ~0x1;
    else if (!(pane->fPage.fFlags & TOVA_PANE_PAGEMAKER_DONE))
        progress->fFlags &= ~0x2;
    TBrowserWindow_CountSpec(progress, content->fContentSpec);
    // What the page includes loads for the window too; a content shared by several counts once.
    CountInclusions(progress, pane);
    return true;
}

// The window's panes whose contents count, depth first from the root.
template <typename Visit>
void EachCountedPane(TBrowserWindow* window, Visit visit)
{
    TBrowserPane_EachDown(&window->fRootPane, [&](TBrowserPane* pane) {
        if (!(pane->fPage.fFlags & TOVA_PANE_FRAMESET_NEST))
            visit(pane);
    });
}

}  // namespace

void TBrowserWindow_ResetProgress(TBrowserProgress* progress)
{
    std::memset(progress, 0, sizeof(*progress));
    progress->fFlags = 7;
    progress->fPercentage = 100;
}

void TBrowserWindow_CountSpec(TBrowserProgress* progress, TContentSpec* spec)
{
    if (!spec || spec->fCountedIn == gCount || CountedByRun(spec->fCountedIn))
        return;
    // Counted here, a load cannot be left to the run that holds it.
    if (HeldByRun(spec->fCountedIn))
        ++gEpoch;
    spec->fCountedIn = gCount;
    AddSaturated(&progress->fSendTotal, spec->fSendTotal);
    AddSaturated(&progress->fSentBytes, spec->fSentBytes);
    const int32_t current = spec->fCoreSpec ? spec->fCoreSpec->fCurrentLength : 0;
    const int32_t announced = spec->fCoreSpec ? spec->fCoreSpec->fEntityLength : -1;
    Assert(current >= 0, "current_length >= 0", __LINE__);
    if (announced >= 0) {
        ++progress->fAnnouncedCount;
        AddSaturated(&progress->fAnnouncedReceived, current);
        AddSaturated(&progress->fAnnouncedLength, announced);
    } else {
        ++progress->fUnannouncedCount;
        AddSaturated(&progress->fUnannouncedReceived, current);
    }
}

int32_t TBrowserWindow_ProgressPercentage(const TBrowserProgress* progress)
{
    const int64_t total = progress->fAnnouncedLength;
    if (progress->fAnnouncedCount > 0 && total > 0) {
        int64_t scale = 1;
        for (int64_t rest = total / 100; rest >= 10; rest /= 10)
            scale *= 10;
        const int64_t counted = int64_t(progress->fAnnouncedCount) + progress->fUnannouncedCount;
        const int64_t divisor = (total / scale) * counted;
        if (divisor <= 0)
            return 0;
        const int64_t percent =
            (int64_t(progress->fAnnouncedReceived) / scale) * progress->fAnnouncedCount * 99 / divisor;
        return int32_t(percent > 99 ? 99 : percent < 0 ? 0 : percent);
    }
    return progress->fAnnouncedReceived > 0 || progress->fUnannouncedReceived > 0 ? 1 : 0;
}

void TBrowserWindow_ProgressInfo(TBrowserWindow* window, TBrowserProgress* progress)
{
    if (!window)
        return;
    TBrowserProgress figures;
    TBrowserWindow_ResetProgress(&figures);
    std::memset(&figures.fSendTotal, 0, sizeof(figures) - sizeof(figures.fFlags));
    // A count of its own: what the last one took in counts again, with no
    // walk to clear it at every step.
    if (++gCount >= kRunMark)
        gCount = 1;
    // The runs first: a load one of them holds is passed by wherever else it is met.
    EachCountedPane(window, [&](TBrowserPane* pane) { CountRun(&figures, pane); });
    bool counted = false;
    EachCountedPane(window, [&](TBrowserPane* pane) { counted = CountPaneContent(&figures, pane) || counted; });
    if (!counted)
        return;
    figures.fPercentage = TBrowserWindow_ProgressPercentage(&figures);
    *progress = figures;
}

namespace {

// A stop applied to the root: its abort bit without a next content (a load
// that starts sets the bit while its content is the next one).
bool RootIsAborting(const TBrowserWindow* window)
{
    const TBrowserPane* root = &window->fRootPane;
    return (root->fPage.fFlags & TOVA_PANE_ABORT) && !root->fNextContent;
}

void FreshProgress(TBrowserWindow* window, TBrowserProgress* figures)
{
    TBrowserWindow_ResetProgress(figures);
    TBrowserWindow_ClassProgressInfo(window, figures);
}

// A page over the size limit is cut, not lost: a document on its way
// stops arriving and its readers see no more than the limit of it (frames'
// documents what came of each), so that it is shown as far as the handset
// would show it, the error notice having told the host why; a page already
// shown stops loading what it includes.
void CutAtSizeLimit(TBrowserWindow* window)
{
    window->fWindowFlags |= kBrowserWindow_CutAtSizeLimit;
    const int32_t limit = window->fMaxPageSize;
    TBrowserPane_EachDown(&window->fRootPane, [limit](TBrowserPane* pane) {
        TContent* cut = TBrowserPane_ArrivingDocument(pane);
        if (!cut || !cut->fContentSpec) {
            TBrowserPane_ApplyStop(pane, TOVA_PANE_ABORT, tova_false);
            return;
        }
        if (!TContent_CheckDone(cut))
            TContentSpec_Fail(cut->fContentSpec);
        const int32_t arrived = TContent_CurrentLength(cut);
        TContent_SetCheckDone(cut, arrived < limit ? arrived : limit, tova_true);
    });
}

// Whether a document of the window is on its way to replace what a pane shows.
bool DocumentArrives(TBrowserWindow* window)
{
    bool arrives = false;
    TBrowserPane_EachDown(&window->fRootPane, [&arrives](TBrowserPane* pane) { arrives |= pane->fNextContent != nullptr; });
    return arrives;
}

}  // namespace

tova_bool TBrowserWindow_UpdateProgress(TBrowserWindow* window)
{
    TBrowser* browser = window ? window->fBrowser : nullptr;
    if (!browser)
        return tova_true;
    const bool notify = (browser->fBrowserFlag & TOVA_BROWSER_FLAG_NOTIFY_WINDOWPROGRESSINFO) != 0;
    // From the time a document arrives until the window's loading is done,
    // as for a document read from the network; local files count too, as
    // the simulator stands in for the network with them.
    if (window->fMaxPageSize >= 0 && window->fDocumentProgress > 0 && DocumentArrives(window))
        window->fWindowFlags |= kBrowserWindow_DocumentArrived;
    const bool limited = window->fMaxPageSize >= 0 &&
                         ((window->fWindowFlags & (0x10 | kBrowserWindow_DocumentArrived)) ||
                          window->fDocumentReadingCount > 0);
    if (!notify && !limited)
        return tova_true;
    TBrowserProgress figures;
    FreshProgress(window, &figures);
    if (limited) {
        const int64_t received = int64_t(figures.fAnnouncedReceived) + figures.fUnannouncedReceived;
        if (received > window->fMaxPageSize && !RootIsAborting(window) &&
            !(window->fWindowFlags & kBrowserWindow_CutAtSizeLimit)) {
            const int32_t posted = TBrowser_PostErrorNotice(browser, 1, &window->fRootPane, 4, 0, 0);
            CutAtSizeLimit(window);
            if (!posted)
                return tova_false;
            FreshProgress(window, &figures);
        }
    }
    if (figures.fPercentage == window->fProgress.fPercentage &&
        figures.fAnnouncedCount == window->fProgress.fAnnouncedCount)
        return tova_true;
    window->fProgress = figures;
    if (!notify)
        return tova_true;
    return PostProgress(browser, window) ? tova_true : tova_false;
}

void TBrowserWindow_CountDocumentProgress(TBrowserWindow* window, int32_t delta, TBrowserPane* pane,
                                          TContent* content, int32_t flag)
{
    Assert(delta != 0, "in_n != 0", __LINE__);
    if (!window || delta == 0)
        return;
    TBrowser* browser = window->fBrowser;
    TContentSpec* spec = content ? content->fContentSpec : nullptr;
    if (delta > 0) {
        if (window->fDocumentProgress == 0) {
            tovaDebugPrintfPeer("Document Start\n");
            (void)TBrowser_PostDocProgress(browser, window, 0);
            TBrowserWindow_ResetProgress(&window->fProgress);
            window->fProgress.fFlags = 0;
            window->fProgress.fPercentage = 0;
            (void)PostProgress(browser, window);
        }
        window->fDocumentProgress += delta;
        if (spec && (spec->fAttrFlag & TOVA_CONTENTSPEC_ATTR_NETWORK) && spec->fCacheType == 0 &&
            !TContent_CheckDone(content))
            content->fFlag |= 0x1;
        if (content && (content->fFlag & 0x1)) {
            if (window->fDocumentReadingCount == 0 && !(window->fWindowFlags & 0x10)) {
                window->fWindowFlags |= 0x10;
                (void)TBrowser_PostDocProgress(browser, window, 1);
            }
            window->fDocumentReadingCount += delta;
        }
    } else {
        window->fDocumentProgress += delta;
        // An inclusion's failure is told only while the browser reports them.
        const bool told = !(flag & kCountProgress_Inclusion) ||
                          (browser && TBrowser_PrefInteger(browser, kBrowserPref_ReportInclusionErrors) != 0);
        if (spec && spec->fErrorCode != 0 && !(flag & kCountProgress_NoError) && told) {
            // The host names the failed address and the request's kind to the user.
            (void)TBrowser_PostLoadError(browser, pane, spec->fErrorCode, spec->fStatusCode, spec->fURL,
                                         TContent_By(content), flag & (kCountProgress_Inclusion | kCountProgress_Passed),
                                         tova_false);
        }
        if (content && !(flag & kCountProgress_Inclusion))
            (void)TBrowser_PostContentChanged(browser, pane, 2);
        if (content && (content->fFlag & 0x1)) {
            window->fDocumentReadingCount += delta;
            Assert(window->fDocumentReadingCount >= 0, "self->fDocumentReadingCount>=0", __LINE__);
            content->fFlag &= ~0x1u;
        }
        if (window->fDocumentProgress == 0) {
            tovaDebugPrintfPeer("Document Done\n");
            window->fWindowFlags &= ~(0x10u | kBrowserWindow_CutAtSizeLimit | kBrowserWindow_DocumentArrived);
            if (window->fProgress.fPercentage < 100 || window->fProgress.fFlags != 7) {
                FreshProgress(window, &window->fProgress);
                window->fProgress.fFlags = 7;
                window->fProgress.fPercentage = 100;
                (void)PostProgress(browser, window);
            }
            (void)TBrowser_PostDocProgress(browser, window, 2);
            Assert(window->fDocumentReadingCount == 0, "self->fDocumentReadingCount==0", __LINE__);
            window->fDocumentReadingCount = 0;
        }
    }
    Assert(window->fDocumentProgress >= 0, "self->fDocumentProgressCount >= 0", __LINE__);
    if (window->fDocumentProgress < 0)
        window->fDocumentProgress = 0;
}

void TBrowserWindow_ForgetCountedRun(TPageDepot* depot)
{
    TPageDepotCountedRun& run = depot->fCountedRun;
    if (!run.fToken)
        return;
    // Other runs may have left to it loads they share with it.
    if (HeldByRun(run.fToken))
        ++gEpoch;
    if (SlotOf(run.fToken).fToken == run.fToken)
        SlotOf(run.fToken).fToken = 0;
    run = TPageDepotCountedRun{};
}

int32_t TBrowserWindow_DocumentProgressCount(const TBrowserWindow* window)
{
    return window ? window->fDocumentProgress : 0;
}
