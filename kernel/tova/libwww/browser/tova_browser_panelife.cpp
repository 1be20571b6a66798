// Browser pane: tree links, closing and resetting panes, framesets and inline frames.
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_dombind.h"

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"

namespace {

void Assert(bool condition, const char* text, int line)
{
    if (!condition)
        tovaDebugAssertFailPeer(text, __FILE__, line, nullptr, nullptr);
}

uint32_t& Flags(TBrowserPane* pane) { return pane->fPage.fFlags; }
bool IsRootPane(const TBrowserPane* pane) { return pane->fWindow && pane == &pane->fWindow->fRootPane; }

constexpr uint32_t kPane_ClearedOnClose = 0x8000;
// Nested framesets and placeholders are made anew with their frameset; frames wait to be taken up again.
constexpr uint32_t kPane_MadeWithFrameset = uint32_t(TOVA_PANE_DUMMYPANE) | uint32_t(TOVA_PANE_FRAMESET_NEST);

void ClearFrameItems(TBrowserPane* pane)
{
    pane->fFramePix = tova_pix_nil;
    pane->fPageFramePix = tova_pix_nil;
}

// The depot record's pane word goes with the pane's frame items, so the depot never names a pane it lost.
void DetachFrameRecord(TBrowserPane* pane)
{
    TBrowserPane* parent = pane->fPage.fParent;
    TPageDepot* depot = parent ? TBrowserPane_PageDepot(parent) : nullptr;
    if (depot && pane->fPageFramePix) {
        TPageFrame record = TPageDepot_ReadFrame(depot, pane->fPageFramePix);
        if (record.fFramePane == pane) {
            // The record may ask for a pane again.
            record.fFramePane = nullptr;
            record.fFrameFlag &= ~uint32_t(TOVA_PAGEFRAME_FLAG_PANE_MADE);
            TPageDepot_WriteFrame(depot, pane->fPageFramePix, record);
        }
    }
    ClearFrameItems(pane);
}

void FreeSubtree(TBrowserPane* pane)
{
    while (TBrowserPane* child = pane->fFirstChild) {
        FreeSubtree(child);
        TBrowserPane_Unlink(child, kBrowserPaneUnlink_FromParent);
        TBrowserPane_Free(child);
    }
}

}  // namespace

// ---- The tree ------------------------------------------------------------------------------------

void TBrowserPane_SetDepth(TBrowserPane* pane)
{
    pane->fDepth = pane->fPage.fParent ? pane->fPage.fParent->fDepth + 1 : 1;
    for (TBrowserPane* child = pane->fFirstChild; child; child = child->fNextSibling)
        TBrowserPane_SetDepth(child);
}

tova_bool TBrowserPane_IsInside(const TBrowserPane* pane, const TBrowserPane* ancestor)
{
    for (const TBrowserPane* at = pane; at; at = at->fPage.fParent)
        if (at == ancestor)
            return tova_true;
    return tova_false;
}

void TBrowserPane_Unlink(TBrowserPane* pane, int32_t how)
{
    TBrowserPane* parent = pane->fPage.fParent;
    if (!parent)
        return;
    TBrowserPane** link = &parent->fFirstChild;
    while (*link && *link != pane)
        link = &(*link)->fNextSibling;
    Assert(*link == pane, "prev != tova_nil", __LINE__);
    if (*link != pane)
        return;
    TBrowserPane* after = pane->fNextSibling;
    if (how & kBrowserPaneUnlink_Children) {
        // The children stand where the pane stood, in their order.
        TBrowserPane* first = pane->fFirstChild;
        if (first) {
            TBrowserPane* last = first;
            for (TBrowserPane* at = first; at; at = at->fNextSibling) {
                at->fPage.fParent = parent;
                TBrowserPane_SetDepth(at);
                last = at;
            }
            last->fNextSibling = after;
            after = first;
        }
        pane->fFirstChild = nullptr;
    }
    if (how & kBrowserPaneUnlink_FromParent) {
        *link = after;
        pane->fNextSibling = nullptr;
        pane->fPage.fParent = nullptr;
    } else {
        pane->fNextSibling = after;
    }
}

void TBrowserPane_InsertChild(TBrowserPane* parent, TBrowserPane* previous, TBrowserPane* child)
{
    Assert(!previous || previous->fPage.fParent == parent,
           "in_prev_pane == tova_nil || in_prev_pane->fParent == self", __LINE__);
    if (previous && previous->fPage.fParent != parent)
        return;
    if (child->fPage.fParent == parent && (previous ? previous->fNextSibling == child : parent->fFirstChild == child))
        return;
    TBrowserPane_Unlink(child, kBrowserPaneUnlink_FromParent);
    TBrowserPane** link = previous ? &previous->fNextSibling : &parent->fFirstChild;
    child->fNextSibling = *link;
    *link = child;
    child->fPage.fParent = parent;
    TBrowserPane_SetDepth(child);
}

// ---- Closing ----------------------------------------------------------------------------------------

namespace {

// A page ended while it is still made keeps what was laid out: its open
// paragraphs are closed, and its page maker lays out nothing more, or what
// the parse still ends or adds would go after the paragraphs just closed.
// Its documents read no further either: a parse held by a script whose load
// the stop ends would go on with what came after it, running its scripts.
void CutPageBeingMade(TBrowserPane* pane)
{
    TBrowserPageParts* parts = pane->fParts;
    if ((Flags(pane) & TOVA_PANE_PAGEMAKER_DONE) || !parts)
        return;
    if (parts->fState & kBrowserPage_NetDocStarted)
        TNetDocChain_Stop(&parts->fNetDocs);
    TPageMaker_Stop(&parts->fPageMaker.fBase);
    TPageEditor_CutPage(&parts->fLayout.fEditor);
}

}  // namespace

void TBrowserPane_Close(TBrowserPane* pane, int32_t mode)
{
    if (mode == kBrowserPaneClose_WaitReuse && (Flags(pane) & TOVA_PANE_WAITING_REUSE))
        return;
    TBrowser* browser = TBrowserPane_Browser(pane);
    const TBrowserPaneClass* paneClass = TBrowser_PaneClass(browser);
    if (Flags(pane) & TOVA_PANE_STARTED) {
        CutPageBeingMade(pane);
        TBrowserPane_PageDone(pane);
    }
    if (paneClass && paneClass->fCloseHook)
        paneClass->fCloseHook(pane, mode);
    if (browser)
        TPageScriptEngineClass_ClosePaneWindows(&browser->fScriptEngineClass, pane,
                                                mode == kBrowserPaneClose_Delete ? tova_true : tova_false);
    Flags(pane) &= ~kPane_ClearedOnClose;
    // The page machinery stops: the layout, the network documents and the
    // depot. A pane left waiting keeps their record, its alternative string
    // and its image value for the page it is taken up for.
    const TFixedString keptAlt = mode == kBrowserPaneClose_WaitReuse ? pane->fAltString : tova_handle_nil;
    const int32_t keptImageValue = pane->fImageValue;
    if (keptAlt)
        (void)TFixedString_AddRefCount(keptAlt, 1);
    if (mode == kBrowserPaneClose_WaitReuse)
        TBrowserPane_ResetPage(pane);
    else
        TBrowserPane_EndPage(pane);
    if (mode == kBrowserPaneClose_WaitReuse) {
        TBrowserPane_SetAltString(pane, keptAlt);
        if (keptAlt)
            (void)TFixedString_AddRefCount(keptAlt, -1);
        pane->fImageValue = keptImageValue;
    } else {
        pane->fImageValue = paneClass ? paneClass->fDefaultImageValue : kBrowserPaneClass_DefaultImageValue;
        TBrowserPane_SetAltString(pane, tova_handle_nil);
    }
    TBrowserPane_SetBaseString(pane, tova_handle_nil);
    Flags(pane) &= ~uint32_t(TOVA_PANE_STARTED);
    if (mode != kBrowserPaneClose_WaitReuse && pane->fPageContent) {
        TBrowserPane_AbortContent(pane);
        TBrowserPane_SetCurrentContent(pane, nullptr);
        TRequestOrigin_Clear(&pane->fOrigin);
    }
    if (mode == kBrowserPaneClose_Clear && pane->fNextContent && (pane->fNextContent->fFlag & (TOVA_CONTENT_BY_RELOAD | TOVA_CONTENT_BY_MULTICONTENT_ROOT)) &&
        pane->fLocalParams && pane->fNextLocalParams) {
        // What the current content keeps goes on with the next one.
        const tova_pix kept = TBrowserPane_CopyLocalParams(pane, pane->fLocalParams, tova_true);
        if (kept)
            TBrowserPane_MergeLocalParams(pane, kept, pane->fNextLocalParams, tova_false);
    }
    if (mode != kBrowserPaneClose_WaitReuse && pane->fLocalParams)
        TBrowser_RemoveLocalParams(browser, pane->fLocalParams);
    if (mode == kBrowserPaneClose_Delete) {
        TBrowserPane_AbortNextContent(pane, 0);
        if (Flags(pane) & TOVA_PANE_FRAMESET_MADE)
            TBrowserPane_EndFrameset(pane);
    }
    if (mode == kBrowserPaneClose_WaitReuse) {
        Flags(pane) = (Flags(pane) & ~uint32_t(TOVA_PANE_FRAMESET)) | TOVA_PANE_WAITING_REUSE;
        DetachFrameRecord(pane);
    }
    TBrowser_CancelPaneCommands(browser, pane, mode);
    // The focus goes with the page; the place saved for a reload stays for
    // the page that replaces it, unless the pane itself goes.
    if (mode == kBrowserPaneClose_Delete)
        TPageDepot_ForgetFocusState(pane);
    else if (TPageDepot_KeptFocusState(pane))
        TPageDepot_DropFocusTargets(pane);
    if (mode == kBrowserPaneClose_WaitReuse) {
        TBrowserPane_SetTitleString(pane, nullptr, -1);
    } else {
        TBrowserPane_SetTitle(pane, nullptr, 0, -1);
    }
    if (mode == kBrowserPaneClose_Delete) {
        if (pane->fNameStr)
            (void)TFixedString_Delete(pane->fNameStr);
        pane->fNameStr = tova_handle_nil;
        if (pane->fSourceURL)
            (void)TFixedString_Delete(pane->fSourceURL);
        pane->fSourceURL = tova_handle_nil;
    } else if (pane->fWindow) {
        pane->fSettings = pane->fWindow->fSettings;
    }
    for (int32_t& duration : pane->fStepDurations)
        duration = 0;
    // Positions kept by a renovating reset are for the page it makes again, not for another.
    pane->fKeptPositionSet = 0;
    pane->fKeptLayoutFlags = 0;
}

// ---- Resetting a tree ------------------------------------------------------------------------------

namespace {

struct ResetWalk {
    TBrowserPane* fStart;
    int32_t fMode;
};

bool Renovates(int32_t mode) { return mode == kBrowserPaneClose_WaitReuse || mode == kBrowserPaneReset_RenovateRenovated; }

void StopAutoReload(TBrowserPane* pane, int32_t mode)
{
    pane->fReloadState = 0;
    if (!Renovates(mode)) {
        pane->fReloadDelay = -1;
        pane->fReloadMode = 0;
    }
}

// What a renovating reset reads of a started pane's layout before the close
// resets it: both pending positions (mode 3 the first only) and the
// position-pending bit, put back for the page made again.
struct KeptPositions {
    int32_t fPending[2][3];
    uint32_t fSet;
    uint32_t fLayoutFlags;
};

KeptPositions ReadPositions(TBrowserPane* pane, int32_t mode)
{
    KeptPositions kept{};
    const TPageLayout* layout = (Flags(pane) & TOVA_PANE_STARTED) ? TBrowserPane_PageLayout(pane) : nullptr;
    if (!layout || !Renovates(mode))
        return kept;
    const int32_t count = mode == kBrowserPaneReset_RenovateRenovated ? 1 : 2;
    for (int32_t which = 0; which < count; ++which) {
        for (int32_t i = 0; i < 3; ++i)
            kept.fPending[which][i] = layout->fPendingScroll[which][i];
        kept.fSet |= layout->fPendingSet & (1u << which);
    }
    kept.fLayoutFlags = layout->fFlags & TOVA_LAYOUT_POSITION_PENDING;
    return kept;
}

void PutBackPositions(TBrowserPane* pane, const KeptPositions& kept)
{
    for (int32_t which = 0; which < 2; ++which)
        for (int32_t i = 0; i < 3; ++i)
            pane->fKeptPositions[which][i] = kept.fPending[which][i];
    pane->fKeptPositionSet = kept.fSet;
    pane->fKeptLayoutFlags = kept.fLayoutFlags;
}

// Steps 1 to 3, children first.
void ClosePanesBelow(const ResetWalk& walk, TBrowserPane* pane)
{
    for (TBrowserPane* child = pane->fFirstChild; child; child = child->fNextSibling)
        ClosePanesBelow(walk, child);
    if (Renovates(walk.fMode) && pane != walk.fStart)
        TBrowserPane_Unselect(pane, tova_false);
    StopAutoReload(pane, walk.fMode);
    if (pane == walk.fStart)
        return;
    if (Renovates(walk.fMode) && !(Flags(pane) & kPane_MadeWithFrameset)) {
        const KeptPositions kept = ReadPositions(pane, walk.fMode);
        TBrowserPane_Close(pane, kBrowserPaneClose_WaitReuse);
        TBrowserPane_ForgetInWindow(pane);
        PutBackPositions(pane, kept);
    } else {
        TBrowserPane_Close(pane, kBrowserPaneClose_Delete);
    }
}

// Step 5 for modes 2 and 3: nested framesets and placeholders go, their
// frames standing in their places.
void DropMadeWithFrameset(TBrowserPane* pane)
{
    TBrowserPane* child = pane->fFirstChild;
    while (child) {
        DropMadeWithFrameset(child);
        TBrowserPane* next = child->fNextSibling;
        if (Flags(child) & kPane_MadeWithFrameset) {
            next = child->fFirstChild ? child->fFirstChild : next;
            TBrowserPane_Unlink(child, kBrowserPaneUnlink_FromParent | kBrowserPaneUnlink_Children);
            TBrowserPane_Free(child);
        }
        child = next;
    }
}

}  // namespace

void TBrowserPane_ResetTree(TBrowserPane* pane, int32_t mode)
{
    const ResetWalk walk{pane, mode};
    ClosePanesBelow(walk, pane);
    const KeptPositions kept = ReadPositions(pane, mode);
    // A pane cleared for a new content loses its frames: the host hears it
    // while their host panes still stand, and shows the pane's own window
    // in their place again (else the new page draws into a hidden window).
    if (mode == kBrowserPaneClose_Clear && (Flags(pane) & TOVA_PANE_FRAMESET_MADE))
        TBrowserPane_EndFrameset(pane);
    TBrowserPane_Close(pane, mode == kBrowserPaneReset_RenovateRenovated ? kBrowserPaneClose_Clear : mode);
    Flags(pane) &= ~uint32_t(TOVA_PANE_WAITING_REUSE);
    if (mode != kBrowserPaneClose_Delete)
        PutBackPositions(pane, kept);
    TBrowserWindow* window = pane->fWindow;
    if (mode == kBrowserPaneClose_Delete || mode == kBrowserPaneClose_Clear) {
        FreeSubtree(pane);
        if (mode == kBrowserPaneClose_Delete) {
            if (!IsRootPane(pane)) {
                TBrowserPane_Unlink(pane, kBrowserPaneUnlink_FromParent);
                TBrowserPane_Free(pane);
            }
            return;
        }
    } else {
        DropMadeWithFrameset(pane);
        if ((Flags(pane) & kPane_MadeWithFrameset) && pane->fPage.fParent)
            TBrowserPane_Unlink(pane, kBrowserPaneUnlink_Children);
    }
    if (!window)
        return;
    if (!window->fFirstFocusPane &&
        (!window->fSelectedPane || TBrowserPane_IsInside(window->fSelectedPane, pane)))
        window->fFirstFocusPane = pane;
    // The framesets above remember which of their cells holds the pane.
    for (TBrowserPane* at = pane; at->fPage.fParent && (Flags(at) & TOVA_PANE_FRAMESET_MEMBER);
         at = at->fPage.fParent) {
        int32_t index = 0;
        for (TBrowserPane* sibling = at->fPage.fParent->fFirstChild; sibling && sibling != at;
             sibling = sibling->fNextSibling)
            ++index;
        at->fPage.fParent->fChildIndex = index;
    }
    if (!window->fTopPane)
        window->fTopPane = pane;
}

void TBrowserPane_PutBackFrameItems(TBrowserPane* pane, tova_pix framePix, tova_pix pageFramePix)
{
    pane->fFramePix = framePix;
    pane->fPageFramePix = pageFramePix;
    TBrowserPane* parent = pane->fPage.fParent;
    TPageDepot* depot = parent ? TBrowserPane_PageDepot(parent) : nullptr;
    if (!depot || !pageFramePix)
        return;
    TPageFrame record = TPageDepot_ReadFrame(depot, pageFramePix);
    if (!record.fFramePane) {
        record.fFramePane = pane;
        TPageDepot_WriteFrame(depot, pageFramePix, record);
    }
}

void TBrowserPane_Remove(TBrowserPane* pane)
{
    if (pane->fWindow) {
        TBrowserPane_ForgetHistoryLoad(pane);
        TBrowserHistory_UnbindPane(&pane->fWindow->fHistory, pane);
    }
    DetachFrameRecord(pane);
    TBrowserPane_Unselect(pane, tova_true);
    TBrowserPane_ForgetInWindow(pane);
    if (!IsRootPane(pane))
        TBrowserPane_Unlink(pane, kBrowserPaneUnlink_FromParent);
    TBrowserPane_ResetTree(pane, kBrowserPaneClose_Delete);
}

int32_t TBrowserPane_Restart(TBrowserPane* pane)
{
    if (!(Flags(pane) & TOVA_PANE_STARTED) || !pane->fPageContent)
        return 0;
    // The page goes and is made again from the content, which stays.
    TBrowserPane_EndPage(pane);
    if (!(Flags(pane) & TOVA_PANE_PAGEMAKER_DONE))
        TBrowserWindow_CountDocumentProgress(pane->fWindow, -1, pane, nullptr, 0);
    Flags(pane) &= ~uint32_t(TOVA_PANE_STARTED | TOVA_PANE_PAGEMAKER_DONE | TOVA_PANE_UNLOAD_FIRED |
                             TOVA_PANE_UNLOAD_DONE | TOVA_PANE_STOP | TOVA_PANE_STOP_SCRIPTS);
    Flags(pane) |= TOVA_PANE_PAGEMAKER_DONE;
    pane->fReloadState = 0;
    return TBrowserPane_Start(pane, &pane->fOrigin);
}

TContent* TBrowserPane_ArrivingDocument(const TBrowserPane* pane)
{
    if (pane->fNextContent)
        return pane->fNextContent;
    const uint32_t flags = pane->fPage.fFlags;
    if (pane->fPageContent && (flags & TOVA_PANE_STARTED) && !(flags & TOVA_PANE_PAGEMAKER_DONE))
        return pane->fPageContent;
    return nullptr;
}

void TBrowserPane_ApplyStop(TBrowserPane* pane, uint32_t bits, tova_bool keepPage)
{
    bits &= TOVA_PANE_STOP | TOVA_PANE_STOP_SCRIPTS | TOVA_PANE_ABORT;
    Flags(pane) |= bits;
    // What arrived of a page cut at the size limit is all there is to
    // come: a stop (the host's, on hearing of the cut) leaves it to be shown.
    // So does it leave a page the class keeps, such as the page that says
    // why a load failed, which the host's stop on hearing of the failure
    // would otherwise take away before it is made.
    const TBrowserWindow* window = pane->fWindow;
    const TContent* arriving = TBrowserPane_ArrivingDocument(pane);
    const TBrowser* browser = window ? window->fBrowser : nullptr;
    const bool kept = window && arriving && TContent_CheckDone(arriving) &&
                      ((window->fWindowFlags & kBrowserWindow_CutAtSizeLimit) ||
                       (browser && browser->fPaneClass.fKeepOnStop &&
                        browser->fPaneClass.fKeepOnStop(pane, const_cast<TContent*>(arriving))));
    if ((bits & TOVA_PANE_ABORT) && !kept)
        TBrowserPane_AbortNextContent(pane, 0);
    if (!pane->fPageContent)
        return;
    if (kept && arriving == pane->fPageContent) {
        // Only what the page includes stops; the page is made of what came.
        if (TPageDepot* depot = TBrowserPane_PageDepot(pane))
            TPageDepot_Stop(depot, bits);
        return;
    }
    // A page stopped while it is still made (a script holding up its parse)
    // ends with what was laid out; a page kept is only not marked done.
    if ((Flags(pane) & TOVA_PANE_STARTED) && (bits & (TOVA_PANE_ABORT | TOVA_PANE_STOP)))
        CutPageBeingMade(pane);
    if ((bits & TOVA_PANE_STOP) && !keepPage && (Flags(pane) & TOVA_PANE_STARTED))
        TBrowserPane_PageDone(pane);
    if (bits & TOVA_PANE_ABORT) {
        TContent_Abort(pane->fPageContent);
        if (Flags(pane) & TOVA_PANE_STARTED)
            TBrowserPane_PageDone(pane);
    }
    if (TPageDepot* depot = TBrowserPane_PageDepot(pane))
        TPageDepot_Stop(depot, bits);
}

// ---- Framesets and inline frames ----------------------------------------------------------------------

namespace {

// More cells than this make no frameset: no pane could hold them all.
constexpr int32_t kFramesetCells_Max = 1024;

// What the display knows the pane by: its plate, else the host's pane.
void* DisplayPaneOf(const TBrowserPane* pane)
{
    if (pane->fPlate.fId)
        return reinterpret_cast<void*>(uintptr_t(pane->fPlate.fId));
    return TBrowserPane_HostPane(pane);
}

// The placeholder filling a cell that shows no frame: a frame child that
// never loads. None once the pane limits are reached: the cell stays empty.
TBrowserPane* NewPlaceholder(TBrowserPane* pane)
{
    TBrowserPane* cell = nullptr;
    if (!TBrowserPane_CanMake(pane, 1) || TBrowserPane_NewFrame(pane, tova_true, &cell) != 0 || !cell)
        return nullptr;
    TBrowserPane_Unlink(cell, kBrowserPaneUnlink_FromParent);
    Flags(cell) |= TOVA_PANE_DUMMYPANE;
    cell->fNextFlag |= TOVA_PANE_DUMMYPANE;
    return cell;
}

struct FramesetCells {
    TBrowserPane** fPanes = nullptr;
    void** fPlates = nullptr;
    ~FramesetCells()
    {
        if (fPanes)
            tova_std_memory_free(fPanes);
        if (fPlates)
            tova_std_memory_free(fPlates);
    }
};

}  // namespace

int32_t TBrowserPane_MakeFrameset(TBrowserPane* pane, TPageDepot* depot, tova_pix framesetItem)
{
    if (!depot || !framesetItem)
        return -1;
    TTree* tree = &depot->fTree;
    const TPageFrame set = TPageDepot_ReadFrame(depot, framesetItem);
    // Counts the page did not give: one column of all its children.
    int32_t children = 0;
    for (tova_pix at = TTree_FirstChild(tree, framesetItem); at; at = TTree_Next(tree, at))
        ++children;
    const int32_t cols = set.fFrameSet.fCols > 0 ? set.fFrameSet.fCols : 1;
    const int32_t rows = set.fFrameSet.fRows > 0 ? set.fFrameSet.fRows : (children > 0 ? children : 1);
    const int64_t wanted = int64_t(cols) * rows;  // the page's counts may be large enough to overflow
    if (wanted > kFramesetCells_Max)
        return -1;
    const int32_t count = int32_t(wanted);
    FramesetCells cells;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
        cells.fPanes = static_cast<TBrowserPane**>(tova_std_memory_zeroalloc(count * int32_t(sizeof(TBrowserPane*))));
        cells.fPlates = static_cast<void**>(tova_std_memory_zeroalloc(count * int32_t(sizeof(void*))));
    }
    if (!cells.fPanes || !cells.fPlates)
        return -6;
    // The first rows times columns children, frames and nested framesets
    // alike, in document order; inline frames have no cell.
    int32_t found = 0;
    for (tova_pix at = TTree_FirstChild(tree, framesetItem); at && found < count; at = TTree_Next(tree, at)) {
        const TPageFrame record = TPageDepot_ReadFrame(depot, at);
        if (record.fFrameFlag & TOVA_PAGEFRAME_FLAG_IFRAME)
            continue;
        // A frame with a pane but no display pane leaves everything as it was.
        if (record.fFramePane && !DisplayPaneOf(record.fFramePane))
            return 0;
        cells.fPanes[found++] = record.fFramePane;
    }
    bool made[kFramesetCells_Max] = {};
    for (int32_t i = 0; i < count; ++i) {
        if (!cells.fPanes[i] && (cells.fPanes[i] = NewPlaceholder(pane)) != nullptr)
            made[i] = true;
        cells.fPlates[i] = cells.fPanes[i] ? DisplayPaneOf(cells.fPanes[i]) : nullptr;
    }
    auto dropPlaceholders = [&] {
        for (int32_t i = 0; i < count; ++i)
            if (made[i])
                TBrowserPane_Free(cells.fPanes[i]);
    };
    TFrameSetSchema* schema = TFrameSetSchema_New(&set.fFrameSet);
    const int32_t applied = schema ? TBrowserPane_ApplyFrameSetSchema(pane, schema, cells.fPlates) : 0;
    if (schema)
        tova_std_memory_free(schema);
    if (!schema || !applied) {
        dropPlaceholders();
        if (schema)
            (void)TBrowser_PostErrorNotice(TBrowserPane_Browser(pane), 2, pane, 2, 0, 1);
        return schema ? -1 : -6;
    }
    Flags(pane) |= TOVA_PANE_FRAMESET_MADE;
    TBrowserPane* previous = nullptr;
    TBrowserPane* first = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        TBrowserPane* cell = cells.fPanes[i];
        if (!cell)
            continue;
        Flags(cell) = (Flags(cell) & ~uint32_t(TOVA_PANE_WAITING_REUSE)) | TOVA_PANE_FRAMESET_MEMBER;
        TBrowserPane_InsertChild(pane, previous, cell);
        previous = cell;
        first = first ? first : cell;
    }
    if (TBrowserWindow* window = pane->fWindow; window && first) {
        const bool selectedInside = !window->fSelectedPane || TBrowserPane_IsInside(window->fSelectedPane, pane);
        if ((!window->fFirstFocusPane || window->fFirstFocusPane == pane) && selectedInside)
            window->fFirstFocusPane = first;
        if (!window->fTopPane || window->fTopPane == pane)
            window->fTopPane = first;
        // The keys move the focus in the first frame until another is chosen.
        if (!window->fFocusedPane || window->fFocusedPane == pane)
            window->fFocusedPane = first;
    }
    return 0;
}

void TBrowserPane_EndFrameset(TBrowserPane* pane)
{
    Assert((Flags(pane) & (TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST | TOVA_PANE_FRAMESET_MADE)) != 0,
           "TBrowserPane_IsFrameSet(self)", __LINE__);
    TBrowserPane_CancelFrameSetSchema(pane);
    Flags(pane) &= ~uint32_t(TOVA_PANE_FRAMESET_MADE);
    for (TBrowserPane* child = pane->fFirstChild; child; child = child->fNextSibling)
        Flags(child) &= ~uint32_t(TOVA_PANE_FRAMESET_MEMBER);
}

void TBrowserPane_DropNewFrames(TBrowserPane* pane)
{
    Assert((Flags(pane) & (TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST | TOVA_PANE_FRAMESET_MADE)) != 0,
           "TBrowserPane_IsFrameSet(self)", __LINE__);
    TBrowserPane* child = pane->fFirstChild;
    while (child) {
        TBrowserPane* next = child->fNextSibling;
        if (!(Flags(child) & TOVA_PANE_FRAMESET_MEMBER)) {
            DetachFrameRecord(child);
            if ((Flags(child) & (TOVA_PANE_NEWFRAME | TOVA_PANE_WAITING_REUSE)) == TOVA_PANE_NEWFRAME) {
                Assert(!child->fFirstChild, "child->fFirstChild == tova_nil", __LINE__);
                FreeSubtree(child);
                TBrowserPane_Unlink(child, kBrowserPaneUnlink_FromParent);
                TBrowserPane_Close(child, kBrowserPaneClose_Delete);
                TBrowserPane_Free(child);
            }
        }
        child = next;
    }
}

TBrowserPane* TBrowserPane_FindReusableFrame(TBrowserPane* pane, tova_pix frameItem)
{
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    const bool inlineItem = depot && frameItem &&
                            (TPageDepot_ReadFrame(depot, frameItem).fFrameFlag & TOVA_PAGEFRAME_FLAG_IFRAME);
    for (TBrowserPane* child = pane->fFirstChild; child; child = child->fNextSibling) {
        if (!(Flags(child) & TOVA_PANE_WAITING_REUSE) || child->fFramePix || child->fPageFramePix)
            continue;
        const bool inlineChild = (Flags(child) & TOVA_PANE_IFRAMEROOT) != 0;
        // The display turns a waiting pane into the kind of frame it is taken up for.
        if (inlineItem && !inlineChild && (Flags(child) & TOVA_PANE_HAS_FRAME_ELEMENT))
            Flags(child) |= TOVA_PANE_IFRAMEROOT;
        else if (!inlineItem && inlineChild)
            Flags(child) &= ~uint32_t(TOVA_PANE_IFRAMEROOT);
        else if (inlineItem && !inlineChild)
            continue;
        return child;
    }
    return nullptr;
}

TBrowserPane* TBrowserPane_NewInlineFrame(TBrowserPane* pane, tova_pix elementItem, tova_handle displayPane)
{
    TBrowserPane* child = TBrowserPane_New(pane->fWindow, pane, displayPane);
    if (!child)
        return nullptr;
    TBrowserPane_SetFrameSpacing(child, -1, -1, 0);
    Flags(pane) |= TOVA_PANE_HAS_IFRAMES;
    TBrowserPane* last = pane->fFirstChild;
    while (last && last->fNextSibling)
        last = last->fNextSibling;
    TBrowserPane_InsertChild(pane, last, child);
    child->fFrameElementPix = elementItem;
    Flags(child) |= uint32_t(TOVA_PANE_HAS_FRAME_ELEMENT) | TOVA_PANE_NEWFRAME | TOVA_PANE_IFRAMEROOT;
    child->fNextFlag |= uint32_t(TOVA_PANE_HAS_FRAME_ELEMENT) | TOVA_PANE_IFRAMEROOT;
    return child;
}
