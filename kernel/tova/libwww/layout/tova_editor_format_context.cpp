// Formatting contexts: the context search, slices of a context's walk under a time budget,
// restart points and dirty marks.
#include <climits>
#include <initializer_list>

#include "tova/libinet/content/tova_contentload.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_marquee.h"
#include "tova/libwww/layout/tova_editor_floatband.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style_box.h"
#include "tova/libwww/layout/tova_editor_style_marquee.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_style_replaced.h"
#include "tova/libwww/layout/tova_editor_format_table.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_format_walk.h"

using namespace formatwalk;

namespace {

// The float bands of every float base above the restart point hold again
// only the floats before it; false when a band cannot be made.
bool RebuildFloatBands(TPageEditor* e, tova_pix context, tova_pix restart)
{
    const tova_pix top = FloatBaseOfContext(e, context);
    tova_pix below = restart;
    for (tova_pix p = Parent(e, restart); p; p = Parent(e, p)) {
        const int32_t id = TypeOf(e, p);
        if (IsContext(id)) break;
        if (id != TOVA_EDITOR_TYPEID_FLOATBASE) continue;
        TPageEditor_EditAs<TEditorFloatBase>(e, p, [](TEditorFloatBase* f) { f->fFlag &= ~uint32_t(0x200); });
        ResetBands(e, p);
        if (!ReplaceFloatsBefore(e, p, below)) return false;
        if (p == top) break;
        below = p;
    }
    return true;
}

// Whether the running walk is left alone: content only appended is reached
// by it anyway, and a change after where it stands as well.
bool LiesAhead(TPageEditor* e, tova_pix restart, bool changed)
{
    if (!changed) return true;
    const TTreeTraverse& walk = e->fFormatCtx.fWalk;
    const int32_t order = TTree_CompareOrder(&e->fTree, restart, TOVA_DOWN, walk.fPix,
                                             walk.fDirection == kEnter ? TOVA_DOWN : TOVA_UP);
    TOVA_ASSERT_MSG(order != TOVA_TREE_ORDER_NONE, "a restart point outside its context");
    return order == TOVA_TREE_ORDER_SECOND;
}

// Rewinds the begun context to its restart point unless the change lies
// ahead of its running walk; false when the float bands cannot be rebuilt.
bool TakeMarks(TPageEditor* e, tova_pix context)
{
    TPageEditorFormatCtx& s = e->fFormatCtx;
    const uint32_t marks = TOVA_EDITOR_FORMATCTX_DIRTY | TOVA_EDITOR_FORMATCTX_NEEDFORMAT | TOVA_EDITOR_FORMATCTX_APPENDED;
    if (!(s.fFlag & marks)) return true;
    const tova_pix restart = TPageEditor_RestartPoint(e, context);
    const bool changed = (s.fFlag & (TOVA_EDITOR_FORMATCTX_DIRTY | TOVA_EDITOR_FORMATCTX_NEEDFORMAT)) != 0;
    if (s.fWalk.fPix && (!restart || LiesAhead(e, restart, changed))) {
        s.fFlag &= ~uint32_t(TOVA_EDITOR_FORMATCTX_DIRTY | TOVA_EDITOR_FORMATCTX_NEEDFORMAT);
        return true;
    }
    ResetWalk(e);
    if (!restart) return true;  // nothing left to format
    s.fWalk = {restart, kEnter, 0};
    // The walk goes on from there to the end: a table it stood in lies after the restart point.
    TPageEditor_FreeTableInfos(e, FloatBaseOfContext(e, context));
    return RebuildFloatBands(e, context, restart);
}

bool NeedsWork(TPageEditor* e, tova_pix context)
{
    const TPageEditorFormatCtx s = TPageEditor_Read(e, context, &TEditorContext::fFormatCtx);
    return s.fWalk.fPix || (s.fFlag & (TOVA_EDITOR_FORMATCTX_DIRTY | TOVA_EDITOR_FORMATCTX_NEEDFORMAT |
                                       TOVA_EDITOR_FORMATCTX_APPENDED));
}

// Codes of a context's slice walk and of the context search.
enum : int32_t { kStepFinished = 1, kStepTimeUsed = 2, kStepFailed = 3 };

// The CONTEXTs in document order while the visit answers true; false when it stopped.
template <typename Visit>
bool ForEachContext(TPageEditor* e, tova_pix context, Visit&& visit)
{
    bool stopped = false;
    TPageEditor_ForEachContextItem(e, context, [&](tova_pix c, int32_t id) {
        stopped = id == TOVA_EDITOR_TYPEID_CONTEXT && !visit(c);
        return !stopped;
    });
    return !stopped;
}

bool IsContextItem(TPageEditor* e, tova_pix pix)
{
    const int32_t id = TypeOf(e, pix);
    return id >= TOVA_EDITOR_TYPEID_CONTEXT && id <= TOVA_EDITOR_TYPEID_INLINECONTEXT;
}

// The contexts ForEachContext visits after `from`, from the next on: a
// search that goes on from the context formatted last steps over each once,
// where one from the root would pass all those before it again, each of a
// page's thousands of positioned boxes.
template <typename Visit>
void ForEachContextAfter(TPageEditor* e, tova_pix from, Visit&& visit)
{
    const tova_pix root = e->fContextRoot;
    for (tova_pix p = from; p;) {
        tova_pix next = tova_pix_nil;
        for (tova_pix c = TTree_FirstChild(&e->fTree, p); c && !next; c = TTree_Next(&e->fTree, c))
            if (IsContextItem(e, c)) next = c;
        for (tova_pix q = p; !next && q && q != root; q = Parent(e, q))
            for (tova_pix s = TTree_Next(&e->fTree, q); s && !next; s = TTree_Next(&e->fTree, s))
                if (IsContextItem(e, s)) next = s;
        p = next;
        if (p && TypeOf(e, p) == TOVA_EDITOR_TYPEID_CONTEXT && !visit(p)) return;
    }
}

// Runs the walk of the context begun until it ends or the deadline passes;
// false on failure.
bool Run(TPageEditor* e, tova_pix context, int32_t budget, uint32_t started, bool* out_done)
{
    const tova_pix base = FloatBaseOfContext(e, context);
    Step step = Step::kGoOn;
    *out_done = false;
    for (;;) {
        const int32_t left = budget < 0 ? -1 : Max(0, budget - int32_t(tovaGetTickCountPeer() - started));
        if (!WalkStep(e, &e->fFormatCtx.fWalk, base, left, nullptr, &step)) {
            *out_done = true;
            break;
        }
        if (step == Step::kFailed) return false;
        if (step == Step::kSuspend) break;
        if (budget >= 0 && int32_t(tovaGetTickCountPeer() - started) >= budget) {
            e->fSliceOutOfTime = tova_true;
            break;
        }
    }
    // Content appended while the walk ran stays counted: the next search
    // finds whether the walk reached it.
    return true;
}

// The class's first time slice while the change of the context begun lies
// in or above the view, its second one for a change below the view's bottom.
int32_t TimeSlice(TPageEditor* e)
{
    if (!e->fClass) return 0;
    const TPageLayout* layout = e->fPageLayout;
    const int32_t dirty = e->fFormatCtx.fDirtyFromY;
    const int64_t from = dirty == INT_MAX ? (layout ? layout->fCanvasHeight : 0) : dirty;
    const int64_t bottom = layout ? int64_t(layout->fViewHeight) + layout->fScrollY : 0;
    return bottom < from ? e->fClass->fEditorMaxStayTimeBG : e->fClass->fEditorMaxStayTimeFG;
}

// The browser window's flag word of the pane (0 without a pane or window).
uint32_t WindowFlags(TPageEditor* e)
{
    const TBrowserPane* pane = e->fPane;
    return pane && pane->fWindow ? pane->fWindow->fWindowFlags : 0;
}

// The pane shows no content: a pane without one has nothing to format.
bool PaneWithoutContent(TPageEditor* e) { return e->fPane && !TBrowser_PaneContent(nullptr, e->fPane); }

// A window without progressive display shows a page once it is all there;
// a page a script writes after loading is all there whenever the script
// stops writing, and is never all there while no script closes it.
bool ShownOnlyWhole(TPageEditor* e)
{
    if (!(WindowFlags(e) & kBrowserWindow_NoProgressiveDisplay) || (e->fEditorFlag & TOVA_EDITOR_PAGEFINISHED))
        return false;
    const TContent* content = e->fPane ? TBrowser_PaneContent(nullptr, e->fPane) : nullptr;
    const bool written = content && (content->fFlag & TOVA_CONTENT_FLAG_PROGRAM_WRITTEN) &&
                         TContentSpec_IsWriteOpen(TContent_Spec(content));
    return !written;
}

// What follows every format pass: the depot's inputs, inclusions and
// plug-ins, the scroll bars (a bar no longer needed goes only when
// `hide_allowed`), the view drawn again and what shows of it refreshed.
void AfterFormatUpdates(TPageEditor* e, bool hide_allowed)
{
    if (e->fPageDepot) TPageDepot_UpdateAfterFormat(e->fPageDepot);
    TPageLayout* layout = e->fPageLayout;
    if (!layout) return;
    TPageLayout_UpdateScrollbarsV(layout, hide_allowed ? tova_true : tova_false);
    TPageLayout_UpdateScrollbarsH(layout, hide_allowed ? tova_true : tova_false);
    (void)TPageEditor_DrawAfresh(e);
    TPageLayout_RefreshVisible(layout);
}

// The depot's bounds, timers and marquees follow the new boxes, and the view
// keeps its place (pending position, fragment, tracked target).
void FollowFormat(TPageEditor* e)
{
    if (TPageDepot* depot = e->fPageDepot; depot && (depot->fFlag & TOVA_DEPOT_STARTED)) {
        // A page all formatted before changed in place: what it shows or
        // hides now may be focus targets the keys have to find, so the pane
        // takes its targets again; while the page comes in, the layout has it
        // take them once all is formatted.
        if ((e->fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE) && e->fPane)
            TBrowserPane_UpdateFocusTargets(e->fPane);
        else
            TPageDepot_UpdateAllBounds(depot);
        TPageDepot_RebindPageTimers(depot);
        TPageDepot_RebindMarquees(depot);
    }
    if (e->fPageLayout) (void)TPageLayout_KeepPosition(e->fPageLayout, tova_false);
}

// The end of a slice that changed the page; 0, as a slice that has more to
// report next time.
int32_t ReportSlice(TPageEditor* e)
{
    (void)TPageEditor_UpdateCanvasSize(e);
    FollowFormat(e);
    AfterFormatUpdates(e, false);
    return 0;
}

// One slice walk of the context begun within the budget, which it lowers by
// the time it took (never below 0): 1 finished, 2 time used up, 3 failed.
int32_t FormatStep(TPageEditor* e, tova_pix context, int32_t* io_budget)
{
    const uint32_t started = tovaGetTickCountPeer();
    bool done = false;
    const bool ok = Run(e, context, *io_budget, started, &done);
    const int32_t used = int32_t(tovaGetTickCountPeer() - started);
    *io_budget = *io_budget == INT_MAX ? INT_MAX : Max(0, *io_budget - used);
    if (!ok) return kStepFailed;
    return done ? kStepFinished : kStepTimeUsed;
}

}  // namespace

tova_bool TPageEditor_LayoutSubtree(TPageEditor* editor, tova_pix pix)
{
    tova_pix sized = pix;
    TTreeTraverse walk{pix, kEnter, 0};
    Step step = Step::kGoOn;
    bool ok = true;
    while (ok && WalkStep(editor, &walk, pix, -1, &sized, &step)) ok = step == Step::kGoOn;
    if (!ok) TPageEditor_ResetTableState(editor, pix, nullptr);
    TPageEditor_ResetTableState(editor, tova_pix_nil, nullptr);
    return ok ? tova_true : tova_false;
}

tova_bool TPageEditor_FormatSubtreeNow(TPageEditor* editor, tova_pix pix)
{
    const int32_t id = TypeOf(editor, pix);
    TOVA_ASSERT_MSG(id == TOVA_EDITOR_TYPEID_TABLE || id == TOVA_EDITOR_TYPEID_FLOATBASE,
                    "a subtree formatted at once that is no table or float base");
    if (!SizeAtOnce(editor, pix, WidthPassOf(editor, pix))) return tova_false;
    return TPageEditor_LayoutSubtree(editor, pix);
}

tova_bool TPageEditor_FormatContext(TPageEditor* editor, tova_pix context)
{
    BeginContext(editor, context);
    Restart(editor, context);
    bool done = false;
    // The page's finished content has nothing to wait for: wrapping takes no budget.
    const bool ok = Run(editor, context, -1, tovaGetTickCountPeer(), &done);
    if (!ok) Abandon(editor, context);
    EndContext(editor, context);
    return ok ? tova_true : tova_false;
}

tova_bool TPageEditor_FormatAll(TPageEditor* editor)
{
    if (!editor->fContextRoot || TypeOf(editor, editor->fContextRoot) != TOVA_EDITOR_TYPEID_CONTEXT) return tova_true;
    // Fixed boxes stand in the view: the page is formatted unscrolled, and
    // the scroll position comes back within the new canvas.
    TPageLayout* layout = editor->fPageLayout;
    const int32_t scroll_x = layout ? layout->fScrollX : 0, scroll_y = layout ? layout->fScrollY : 0;
    if (layout) layout->fScrollX = layout->fScrollY = 0;
    bool ok = true;
    ForEachContext(editor, editor->fContextRoot, [&](tova_pix context) {
        ok = TPageEditor_FormatContext(editor, context) != 0;
        return ok;
    });
    (void)TPageEditor_UpdateCanvasSize(editor);
    if (layout) {
        layout->fScrollX = scroll_x;
        layout->fScrollY = scroll_y;
    }
    (void)TPageEditor_ClampScrollPosition(editor, scroll_x, scroll_y);
    if ((editor->fEditorFlag & TOVA_EDITOR_PAGEFINISHED) && editor->fDirtyContexts <= 0)
        TPageEditor_SetFormatAppendedDone(editor);
    // A suspended window neither scrolls nor draws at the end of a page.
    if (!(WindowFlags(editor) & kBrowserWindow_Suspended)) {
        FollowFormat(editor);
        AfterFormatUpdates(editor, true);
    }
    if (layout && (editor->fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE)) layout->fFlags &= ~TOVA_LAYOUT_FORMAT_PENDING;
    return ok ? tova_true : tova_false;
}

tova_bool TPageEditor_FinishFrames(TPageEditor* editor)
{
    if (editor->fContextRoot) return TPageEditor_FormatAll(editor);
    // The frames divide the pane and lay out nothing of the page's own: its
    // canvas is empty and the view stands at its origin.
    TPageLayout* layout = editor->fPageLayout;
    if (!layout) return tova_true;
    layout->fCanvasWidth = layout->fCanvasHeight = 0;
    (void)TPageEditor_ClampScrollPosition(editor, layout->fScrollX, layout->fScrollY);
    AfterFormatUpdates(editor, true);
    return tova_true;
}

int32_t TPageEditor_NextContextToFormat(TPageEditor* editor, tova_pix* io_context)
{
    const tova_pix after = *io_context;
    const bool from_root = !after;
    const bool waiting = editor->fDirtyContexts > 0;
    const uint32_t marks = TOVA_EDITOR_FORMATCTX_DIRTY | TOVA_EDITOR_FORMATCTX_NEEDFORMAT | TOVA_EDITOR_FORMATCTX_APPENDED;
    bool failed = false;
    tova_pix found = tova_pix_nil;
    const auto look = [&](tova_pix context) {
        BeginContext(editor, context);
        const TPageEditorFormatCtx& s = editor->fFormatCtx;
        if (editor->fEditorFlag & TOVA_EDITOR_TOPTABLE_WIDTHPASS) {
            // A table sized in slices holds the formatting until its width pass ends.
            if (s.fTopTablePix) found = context;
        } else {
            if ((s.fFlag & marks) && !TakeMarks(editor, context)) failed = true;
            if (!failed && s.fWalk.fPix) found = context;
        }
        EndContext(editor, context);
        return !found && !failed;
    };
    if (from_root) ForEachContext(editor, editor->fContextRoot, look);
    else ForEachContextAfter(editor, after, look);
    *io_context = found;
    if (failed) return kStepFailed;
    if (found) return 0;
    if (editor->fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE) return 1;
    if (editor->fEditorFlag & TOVA_EDITOR_PAGEFINISHED) {
        TPageEditor_SetFormatAppendedDone(editor);
        if (waiting && from_root && editor->fPageLayout && TPageLayout_KeepPosition(editor->fPageLayout, tova_false))
            AfterFormatUpdates(editor, false);
    }
    return 0;
}

int32_t TPageEditor_FormatSlice(TPageEditor* editor)
{
    // Blocked formatting is held only for the moment: the next slice may go on.
    editor->fSliceOutOfTime = (editor->fEditorFlag & TOVA_EDITOR_FORMAT_BLOCKED) ? tova_true : tova_false;
    if (editor->fEditorFlag & TOVA_EDITOR_FORMAT_BLOCKED) return 0;
    const uint32_t window = WindowFlags(editor);
    if ((window & kBrowserWindow_Suspended) || PaneWithoutContent(editor)) return 1;
    const bool finished = (editor->fEditorFlag & TOVA_EDITOR_PAGEFINISHED) != 0;
    if (!editor->fContextRoot) return finished ? 1 : 0;
    if (TypeOf(editor, editor->fContextRoot) != TOVA_EDITOR_TYPEID_CONTEXT) return 1;
    // Without progressive display the page is formatted once it is all there, at once.
    const bool whole = (window & kBrowserWindow_NoProgressiveDisplay) != 0;
    if (ShownOnlyWhole(editor)) return 0;
    int32_t budget = INT_MAX;
    bool changed = editor->fPageDepot && (editor->fPageDepot->fFlag & TOVA_DEPOT_FOCUS_STALE);
    tova_pix context = tova_pix_nil;
    int32_t code = TPageEditor_NextContextToFormat(editor, &context);
    if (code != kStepFailed && !context) {
        if (changed) return ReportSlice(editor);
        if (code != 1) return 0;
        TPageLayout* layout = editor->fPageLayout;
        const bool moved = layout && TPageEditor_ClampScrollPosition(editor, layout->fScrollX, layout->fScrollY);
        if (!moved && !(layout && TPageLayout_ScrollbarsStale(layout))) return 1;
        AfterFormatUpdates(editor, true);
        return 1;
    }
    while (code != kStepFailed) {
        BeginContext(editor, context);
        if (!whole) budget = Min(budget, TimeSlice(editor));
        editor->fFormatCtx.fDirtyFromY = INT_MAX;
        const tova_pix walked = editor->fFormatCtx.fWalk.fPix;
        code = FormatStep(editor, context, &budget);
        if (code == kStepFailed) Abandon(editor, context);
        // Every walk takes at least one item: it changed the page.
        changed = changed || walked;
        EndContext(editor, context);
        if (code != kStepFinished && code != kStepTimeUsed) break;
        // A walk stopped at its paragraph's open line, which waits for
        // content, leaves what the budget has left to the contexts after it,
        // each of which takes at least a step: else a slice spent there
        // would leave them for ever.
        const bool waits_open = code == kStepTimeUsed && !editor->fSliceOutOfTime;
        if (budget <= 0 && !waits_open) {
            // The contexts after it, not looked at, are the next slice's.
            editor->fSliceOutOfTime = tova_true;
            break;
        }
        if (TPageEditor_NextContextToFormat(editor, &context) == kStepFailed) {
            code = kStepFailed;
            break;
        }
        if (!context) {
            code = kStepFinished;
            break;
        }
    }
    if (code == kStepFailed) {
        TPageEditor_ResetContextStates(editor, editor->fContextRoot);
        editor->fEditorFlag |= TOVA_EDITOR_FORMAT_FAILED;
    }
    // A failure leaves what failed as far as it got, until it is marked again.
    if (code == kStepFailed || (code == kStepFinished && budget > 0 && finished && editor->fDirtyContexts <= 0)) {
        TPageEditor_SetFormatAppendedDone(editor);
        changed = true;
    }
    return changed ? ReportSlice(editor) : 0;
}

tova_bool TPageEditor_IsFormatPending(TPageEditor* editor)
{
    // A page shown only whole has nothing a slice could format before it
    // is finished: its finishing, not the layout, brings the next step.
    if (ShownOnlyWhole(editor))
        return tova_false;
    if (editor->fFormatCtx.fWalk.fPix) return tova_true;
    bool pending = false;
    ForEachContext(editor, editor->fContextRoot, [&](tova_pix context) {
        pending = NeedsWork(editor, context);
        return !pending;
    });
    return pending ? tova_true : tova_false;
}

tova_pix TPageEditor_RestartPoint(TPageEditor* editor, tova_pix context)
{
    const TPageEditorFormatCtx s = context == editor->fFormattingContext
                                       ? editor->fFormatCtx
                                       : TPageEditor_Read(editor, context, &TEditorContext::fFormatCtx);
    const tova_pix base = FloatBaseOfContext(editor, context);
    if (!base || (s.fFlag & TOVA_EDITOR_FORMATCTX_NEEDFORMAT)) return base;
    // The first block or paragraph not formatted, inside the candidates open around it.
    tova_pix outer = tova_pix_nil, stop = tova_pix_nil;
    int32_t depth = 0;
    tova_pix pix = base;
    int16_t direction = kEnter;
    while (pix) {
        const int32_t id = TypeOf(editor, pix);
        if (direction == kEnter) {
            bool skip = false;
            if (id == TOVA_EDITOR_TYPEID_BLOCK &&
                !(TPageEditor_Read(editor, pix, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_FORMATTED)) {
                stop = pix;
                break;
            }
            if (id == TOVA_EDITOR_TYPEID_PARAGRAPH) {
                if (!(TPageEditor_Read(editor, pix, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_WRAPPED)) {
                    stop = pix;
                    break;
                }
                skip = true;
            }
            // Rows the table step does not walk hold nothing the walk would redo.
            if (id == TOVA_EDITOR_TYPEID_TABLE && !TPageEditor_TableRowsWalked(editor, pix)) skip = true;
            if (IsRestartCandidate(editor, pix, id) && depth++ == 0) outer = pix;
            const tova_pix first = skip ? tova_pix_nil : TTree_FirstChild(&editor->fTree, pix);
            if (first) pix = first;
            else direction = kLeave;
            continue;
        }
        if (IsRestartCandidate(editor, pix, id)) {
            TOVA_ASSERT_MSG(depth > 0, "a candidate closed below nesting 0");
            if (depth > 0) --depth;
        }
        if (pix == base) break;
        const tova_pix next = TTree_Next(&editor->fTree, pix);
        if (next) {
            pix = next;
            direction = kEnter;
        } else {
            pix = Parent(editor, pix);
        }
    }
    if (!stop) return tova_pix_nil;
    auto bfc_root = [&](tova_pix block) {
        return TypeOf(editor, block) == TOVA_EDITOR_TYPEID_BLOCK &&
               (TPageEditor_Read(editor, block, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_BFCROOT);
    };
    if (depth > 0) {
        const int32_t id = TypeOf(editor, outer);
        if (id == TOVA_EDITOR_TYPEID_TABLE || id == TOVA_EDITOR_TYPEID_MARQUEE || bfc_root(outer)) return Parent(editor, outer);
        return outer;
    }
    return bfc_root(stop) ? Parent(editor, stop) : stop;
}

void TPageEditor_MarkDirty(TPageEditor* editor, tova_pix pix, int32_t y)
{
    TOVA_ASSERT_MSG(TypeOf(editor, pix) != TOVA_EDITOR_TYPEID_CONTEXT, "a context marked dirty itself");
    // What is formatted again may stand anywhere before the walk.
    TPixTable_Clear(&editor->fContentBottoms);
    TPixTable_Clear(&editor->fNestMeasures);
    for (tova_pix p = pix; p; p = Parent(editor, p)) {
        const int32_t id = TypeOf(editor, p);
        if (id == TOVA_EDITOR_TYPEID_FLOATBASE) {
            TPageEditor_EditAs<TEditorFloatBase>(editor, p, [](TEditorFloatBase* f) {
                f->fFlag &= ~uint32_t(TOVA_EDITOR_FLOATBASE_CACHED_LAYOUT);
            });
        } else if (id == TOVA_EDITOR_TYPEID_BLOCK) {
            // A block marked itself changed: its restart point lies at it at the latest.
            const bool itself = p == pix;
            TPageEditor_EditAs<TEditorBlock>(editor, p, [&](TEditorBlock* b) {
                if (itself || (b->fBlockFlag & (TOVA_EDITOR_BLOCK_AUTOWIDTH | TOVA_EDITOR_BLOCK_REPEATBOX)))
                    b->fBlockFlag &= ~uint32_t(TOVA_EDITOR_BLOCK_FORMATTED);
            });
        } else if (id == TOVA_EDITOR_TYPEID_PARAGRAPH) {
            TPageEditor_EditAs<TEditorParagraph>(editor, p,
                                                 [](TEditorParagraph* para) { para->fParaFlag &= ~uint32_t(TOVA_EDITOR_PARA_WRAPPED); });
        } else if (id == TOVA_EDITOR_TYPEID_CONTEXT && p != pix) {
            auto mark = [&](TPageEditorFormatCtx* s) {
                s->fFlag |= TOVA_EDITOR_FORMATCTX_DIRTY;
                if (y < s->fDirtyFromY) s->fDirtyFromY = y;
            };
            if (p == editor->fFormattingContext) mark(&editor->fFormatCtx);
            TPageEditor_EditAs<TEditorContext>(editor, p, [&](TEditorContext* c) { mark(&c->fFormatCtx); });
            if (editor->fPageLayout) editor->fPageLayout->fFlags |= TOVA_LAYOUT_FORMAT_PENDING;
            return;
        }
    }
}

void TPageEditor_InvalidateContextTree(TPageEditor* editor, tova_pix context)
{
    ForEachContext(editor, context, [&](tova_pix c) {
        TPageEditor_EditAs<TEditorContext>(editor, c,
                                           [](TEditorContext* r) { r->fFormatCtx.fFlag |= TOVA_EDITOR_FORMATCTX_NEEDFORMAT; });
        return true;
    });
    if (editor->fPageLayout) editor->fPageLayout->fFlags |= TOVA_LAYOUT_FORMAT_PENDING;
}

void TPageEditor_ResetFormatContexts(TPageEditor* editor, tova_pix context)
{
    TOVA_ASSERT_MSG(!editor->fFormattingContext, "contexts reset while one is formatted");
    ForEachContext(editor, context, [&](tova_pix c) {
        TPageEditor_EditAs<TEditorContext>(editor, c, [&](TEditorContext* r) {
            if ((r->fFormatCtx.fFlag & TOVA_EDITOR_FORMATCTX_APPENDED) && editor->fDirtyContexts > 0)
                --editor->fDirtyContexts;
            r->fFormatCtx = TPageEditorFormatCtx{};
            r->fFormatCtx.fFlag = TOVA_EDITOR_FORMATCTX_NEEDFORMAT;
            r->fFormatCtx.fDirtyFromY = INT_MAX;
        });
        return true;
    });
    if (editor->fPageLayout) editor->fPageLayout->fFlags |= TOVA_LAYOUT_FORMAT_PENDING;
}
tova_pix TPageEditor_ElementContextItem(TPageEditor* editor, tova_pix element)
{
    for (tova_pix e = element; e && e != editor->fElementRoot; e = Parent(editor, e)) {
        if (TypeOf(editor, e) != TOVA_EDITOR_TYPEID_ELEMENT) break;
        tova_pix box = TPageEditor_ElementBoxPix(editor, e);
        if (TypeOf(editor, box) == TOVA_EDITOR_TYPEID_INLINE) box = TPageEditor_Read(editor, box, &TEditorInline::fContent);
        if (box) return box;
    }
    return tova_pix_nil;
}

tova_bool TPageEditor_IsElementFormatted(TPageEditor* editor, tova_pix element)
{
    const tova_pix item = TPageEditor_ElementContextItem(editor, element);
    for (tova_pix p = item; p; p = Parent(editor, p)) {
        const int32_t id = TypeOf(editor, p);
        if (id == TOVA_EDITOR_TYPEID_BLOCK &&
            !(TPageEditor_Read(editor, p, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_FORMATTED))
            return tova_false;
        if (id == TOVA_EDITOR_TYPEID_PARAGRAPH &&
            !(TPageEditor_Read(editor, p, &TEditorParagraph::fParaFlag) & TOVA_EDITOR_PARA_WRAPPED))
            return tova_false;
        if (id != TOVA_EDITOR_TYPEID_CONTEXT) continue;
        const TPageEditorFormatCtx s =
            p == editor->fFormattingContext ? editor->fFormatCtx : TPageEditor_Read(editor, p, &TEditorContext::fFormatCtx);
        if (s.fFlag & (TOVA_EDITOR_FORMATCTX_DIRTY | TOVA_EDITOR_FORMATCTX_NEEDFORMAT)) return tova_false;
        if (s.fWalk.fPix && TTree_CompareOrder(&editor->fTree, item, TOVA_DOWN, s.fWalk.fPix,
                                               s.fWalk.fDirection == kEnter ? TOVA_DOWN : TOVA_UP) ==
                                TOVA_TREE_ORDER_SECOND)
            return tova_false;
        return tova_true;
    }
    return tova_true;
}

tova_bool TPageEditor_InvalidateElementContext(TPageEditor* editor, tova_pix element)
{
    // The element root has no box of its own: its context is the page's.
    const tova_pix from = element != tova_pix_nil && element == editor->fElementRoot
                              ? editor->fContextRoot
                              : TPageEditor_ElementContextItem(editor, element);
    const auto& mark = editor->fContextDropMark;
    // A formatting pass under way may cache layouts again at any step.
    const bool keeps = !editor->fFormattingContext;
    const bool known = keeps && mark.fPix && mark.fFormats == editor->fFormatsBegun &&
                       TTree_AncestorsHold(&editor->fTree, mark.fPix, mark.fWhen);
    for (tova_pix p = from; p; p = Parent(editor, p)) {
        // Above the mark the float bases were dropped already and no
        // formatting has cached their layout again.
        if (known && p == mark.fPix) {
            TPageEditor_InvalidateContextTree(editor, mark.fContext);
            editor->fContextDropMark = {from, mark.fContext, editor->fFormatsBegun, TTree_Ancestry(&editor->fTree)};
            break;
        }
        const int32_t id = TypeOf(editor, p);
        if (id == TOVA_EDITOR_TYPEID_FLOATBASE)
            TPageEditor_EditAs<TEditorFloatBase>(editor, p, [](TEditorFloatBase* f) {
                f->fFlag &= ~uint32_t(TOVA_EDITOR_FLOATBASE_CACHED_LAYOUT);
            });
        if (id == TOVA_EDITOR_TYPEID_CONTEXT) {
            TPageEditor_InvalidateContextTree(editor, p);
            if (keeps)
                editor->fContextDropMark = {from, p, editor->fFormatsBegun, TTree_Ancestry(&editor->fTree)};
            break;
        }
    }
    return tova_true;
}