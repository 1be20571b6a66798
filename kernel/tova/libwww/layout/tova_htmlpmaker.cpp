// HTML page maker: class record, start, the progress state machine with its
// three walks and frontiers, the element-style slot and the page's done step.
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_archetype_text.h"
#include "tova/libwww/layout/tova_editor_frame.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_memory.h"

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_script.h"
#include "tova/libwww/browser/tova_browser_scriptrequest.h"
#include "tova/libwww/css/tova_css_lookup.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_mutation.h"
#include "tova/libwww/layout/tova_htmlpmaker_items.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// Built-in length defaults: dd margin 40 px, list padding 40 px, the rest as listed.
constexpr int32_t kLengths1[TOVA_HTMLPMAKER_LENGTHS1] = {
    40, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,
    1,  1, 1, 1, 1, 1, 40, 0, 0, 40, 0, 0, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19};
constexpr int32_t kLengths2[TOVA_HTMLPMAKER_LENGTHS2] = {4, 0, 0, 3, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                         1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 3, 2, 1, 3, 2, 1,
                                                         1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2, 1};

constexpr int32_t kWord = int32_t(sizeof(uintptr_t));

THTMLPageMakerState* State(THTMLPageMaker* self) { return self->fCurrentState; }

bool SliceOver(uint32_t start, int32_t slice) { return slice >= 0 && int32_t(tovaGetTickCountPeer() - start) >= slice; }

}  // namespace

int32_t THTMLPageMaker_CallHook(THTMLPageMaker* self, const THTMLHookTable* table, tova_pix item, int32_t direction)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    THTMLPageMakerHook hook = nullptr;
    switch (TPageOutline_ItemTypeID(outline, item)) {
    case TOVA_OUTLINE_TYPEID_ROOT:
        hook = direction == TOVA_DOWN ? table->fRootStart : table->fRootEnd;
        break;
    case TOVA_OUTLINE_TYPEID_TEXT:
    case TOVA_OUTLINE_TYPEID_CDATASECTION:
        hook = direction == TOVA_DOWN ? table->fTextStart : table->fTextEnd;
        break;
    case TOVA_OUTLINE_TYPEID_ELEMENT:
    case TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT:
        hook = direction == TOVA_DOWN ? table->fElementStart : table->fElementEnd;
        break;
    default:
        break;
    }
    return hook ? hook(self, item) : 0;
}

namespace {

bool AtPosition(const TTreeTraverse& walk, tova_pix item, int32_t direction)
{
    tova_pix at = tova_pix_nil;
    int32_t dir = TOVA_DOWN;
    TTreeTraverse_LastVisited(&walk, &at, &dir);
    return at != tova_pix_nil && at == item && dir == direction;
}

bool Ended(const TTreeTraverse& walk, tova_pix root) { return AtPosition(walk, root, TOVA_UP); }

enum class WalkEnd { kDone, kFailed };

// One walk up to its limit: the frontier it advances and the hold that stops it.
WalkEnd Walk(THTMLPageMaker* self, TTreeTraverse* walk, const THTMLHookTable* table, const THTMLFrontier& limit,
             THTMLFrontier* frontier, const int32_t* hold, bool layout, uint32_t start, int32_t slice)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    TTree* tree = &outline->fTree;
    const tova_pix root = TPageOutline_Root(outline);
    while (!Ended(*walk, root) && !AtPosition(*walk, limit.fItem, limit.fDirection)) {
        const TTreeTraverse before = *walk;
        tova_pix item = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        (void)TTreeTraverse_Next(walk, tree, &item, &direction);
        if (item == tova_pix_nil)
            return WalkEnd::kFailed;
        const int32_t answer = THTMLPageMaker_CallHook(self, table, item, direction);
        if (answer == TOVA_E_WOULDBLOCK) {
            *walk = before;
            self->fWalkWaited = tova_true;
            return WalkEnd::kDone;
        }
        if (answer == TOVA_E_NOMEM || answer == TOVA_E_GENERIC || (layout && answer != 0))
            return WalkEnd::kFailed;
        if (frontier && *hold <= 0)
            *frontier = THTMLFrontier{item, direction};
        if (SliceOver(start, slice))
            break;
    }
    return WalkEnd::kDone;
}

}  // namespace

tova_bool THTMLPageMaker_BeginPage(THTMLPageMaker* self, THTMLPageMakerState* state)
{
    if (state->fStateFlag & TOVA_HTMLSTATE_BEGUN)
        return tova_true;
    TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    if (doc == nullptr)
        return tova_false;
    TPageOutline* outline = &doc->fOutline;
    if (!(outline->fFlag & TOVA_OUTLINE_DOCTREEREADY)) {
        if (TNetDoc_State(doc) & TOVA_NETDOC_STATE_DONE)
            state->fStateFlag |= TOVA_HTMLSTATE_DONE;
        return tova_false;
    }
    state->fStateFlag |= TOVA_HTMLSTATE_BEGUN | TOVA_HTMLSTATE_NO_TEXT;
    if (outline->fFlag & TOVA_OUTLINE_QUIRKSMODE)
        self->fFlag |= TOVA_HTMLPMAKER_LAYOUT_MODE_A;
    // The editor lays the page out in the document's mode.
    if (TPageEditor* editor = THTMLPageMaker_Editor(self)) {
        editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_LAYOUTMODE_A | TOVA_EDITOR_LAYOUTMODE_B);
        if (outline->fFlag & TOVA_OUTLINE_QUIRKSMODE)
            editor->fEditorFlag |= TOVA_EDITOR_LAYOUTMODE_A;
        if (outline->fFlag & TOVA_OUTLINE_STANDARDSMODE)
            editor->fEditorFlag |= TOVA_EDITOR_LAYOUTMODE_B;
    }
    self->fLastFormatTime = tovaGetTickCountPeer();
    return tova_true;
}

namespace {

// A script the document object model asked to run while the page was being
// made goes to the depot's script queue with the origin of its request; false
// only without memory (the request then waits on).
bool QueuePendingScript(THTMLPageMaker* self)
{
    auto* pane = static_cast<TBrowserPane*>(self->fBase.fPane);
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    TBrowserPendingScript request;
    if (browser == nullptr || !TBrowser_PendingScript(browser, pane, &request))
        return true;
    if (pane->fScriptContext) {
        TPageDepot* depot = THTMLPageMaker_Depot(self);
        const char* text = static_cast<const char*>(tova_std_handle_lock(request.fText)) + TOVA_FIXEDSTRING_TEXT;
        const int32_t length = TFixedString_Length(request.fText);
        const int32_t charset = depot ? TPageDepot_DocumentCharset(depot, 1) : TOVA_CHARSET_UTF_8;
        const TRequestOrigin* origin = request.fOrigin.fKind != 0 ? &request.fOrigin : nullptr;
        TPageThread* thread = nullptr;
        // What the bindings left is a javascript: URL, whose script part is
        // escaped as URLs are; a script's own text goes as it is.
        const int32_t queued =
            tova_ss_iprefix_cs(text, length, "javascript:")
                ? TPageDepot_RunSchemeScript(pane->fScriptContext, text, length, request.fValue, charset, origin,
                                             &thread)
                : TPageDepot_QueueScriptSource(pane->fScriptContext, text, length, request.fValue, charset, origin,
                                               &thread);
        tova_std_handle_unlock(request.fText);
        if (queued == TOVA_E_NOMEM)
            return false;
    }
    TBrowser_DropPendingScript(browser, pane);
    return true;
}

// The layout's end of a page made again after a change: the page itself was
// complete before, and its scripts and the depot were told so then.
bool RemadeDone(THTMLPageMaker* self)
{
    self->fPrimaryState.fStateFlag |= TOVA_HTMLSTATE_DONE;
    if (TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self))
        TPageEditor_FinishPage(editor);
    return true;
}

}  // namespace

tova_bool THTMLPageMaker_Done(THTMLPageMaker* self)
{
    if (self->fDoneOnce)
        return RemadeDone(self) ? tova_true : tova_false;
    // The frame layout finishes for the frames the page brought; a frameset
    // nested in another is finished by the page that holds it.
    if (TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
        editor && (editor->fEditorFlag & TOVA_EDITOR_FRAMESCHANGED)) {
        editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_FRAMESCHANGED);
        const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
        if ((self->fFlag & TOVA_HTMLPMAKER_FRAMESET) && !(pane && (TBrowserPane_Flags(pane) & TOVA_PANE_FRAMESET_NEST)) &&
            (!TPageEditor_FinishFrames(editor) || !TPageEditor_BindFramePanes(editor)))
            return tova_false;
    }
    // A later body tag brought attributes after the body was laid out.
    TPageEditor* laid_out = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    if (laid_out && (laid_out->fEditorFlag & TOVA_EDITOR_ROOTBOXCREATED) &&
        (THTMLPageMaker_Outline(self)->fFlag & TOVA_OUTLINE_BODYATTRS) && !THTMLPageMaker_RestyleBody(self))
        return tova_false;
    if (!TPageMaker_ApplyRefreshHeader(&self->fBase))
        return tova_false;
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    if (depot)
        TPageDepot_RecordDoneTime(depot);
    tovaDebugPrintfPeer("HTMLPageMaker Done.\n");
    THTMLPageMakerState* state = &self->fPrimaryState;
    if (state->fStateFlag & TOVA_HTMLSTATE_DONE)
        return tova_true;
    state->fStateFlag |= TOVA_HTMLSTATE_DONE;
    self->fDoneOnce = tova_true;
    // The refresh that the page's meta elements and its header stored waits from the page's end.
    if (depot)
        TPageDepot_StartRefresh(depot);
    // Nothing more is appended: the editor may finish formatting the page.
    if (TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self))
        TPageEditor_FinishPage(editor);
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    if (cls && cls->fDoneHook)
        cls->fDoneHook(self);
    // The page's scripts hear that it is complete; its images may tell their
    // elements now of the loads and errors they held back.
    if (depot)
        TPageDepot_ScriptsPageDone(depot);
    if (depot && depot->fClass)
        TPageDepot_SendPendingImageEvents(depot);
    return QueuePendingScript(self) ? tova_true : tova_false;
}

namespace {

// The document's html element: the root element when it is one.
tova_pix HTMLElement(THTMLPageMaker* self)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (outline == nullptr)
        return tova_pix_nil;
    TTree* tree = &outline->fTree;
    for (tova_pix at = TTree_FirstChild(tree, TPageOutline_Root(outline)); at != tova_pix_nil; at = TTree_Next(tree, at))
        if (TPageOutline_HTMLToken(outline, at) == TOVA_HTML_TAG_HTML)
            return at;
    return tova_pix_nil;
}

// Whether every sub-resource of the page is in (a page without style operations has none to wait for).
bool SheetsReady(THTMLPageMaker* self) { return THTMLPageMaker_SubresourcesReady(self, tova_false) == 0; }

// A page laid out without its sheets takes them once the body has begun and
// they are all in: from then on every style has them, and what is laid out
// already is made again. False only when that ran out of memory.
bool EndStylesPending(THTMLPageMaker* self)
{
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    if (depot == nullptr || (depot->fStyleFlag & (TOVA_DEPOT_STYLES_PENDING | TOVA_DEPOT_STYLE_BODY_SEEN)) !=
                                (TOVA_DEPOT_STYLES_PENDING | TOVA_DEPOT_STYLE_BODY_SEEN) ||
        !SheetsReady(self))
        return true;
    const uint32_t flags = depot->fStyleFlag;
    depot->fStyleFlag &= ~uint32_t(TOVA_DEPOT_STYLES_PENDING | TOVA_DEPOT_STYLE_RESTYLE | TOVA_DEPOT_STYLE_SHEETS_CHANGED);
    const int32_t made = (flags & TOVA_DEPOT_STYLE_SHEETS_CHANGED) ? THTMLPageMaker_RemakeAll(self, tova_pix_nil, 2)
                                                                  : THTMLPageMaker_RemakeFrom(self, HTMLElement(self), 0);
    return made != TOVA_E_NOMEM;
}

}  // namespace

namespace {

// How far the scan may go: the end of a range made again, which is in the
// tree as a whole, else the last of the document that can be read.
THTMLFrontier ScanLimit(THTMLPageMaker* self, const THTMLPageMakerState* state)
{
    THTMLFrontier limit = {tova_pix_nil, TOVA_DOWN};
    if (state->fPartialEndPix != tova_pix_nil)
        limit = THTMLFrontier{state->fPartialEndPix, TOVA_UP};
    else
        TPageOutline_LastReadable(THTMLPageMaker_Outline(self), &limit.fItem, &limit.fDirection);
    return limit;
}

// Each walk stands where the one before it let it go, the scan at the last
// of the document that can be read: only the document's growing gives more.
bool CaughtUp(THTMLPageMaker* self, const THTMLPageMakerState* state)
{
    // A range made again ends with a step of its own, whatever comes.
    if (state->fPartialEndPix != tova_pix_nil)
        return false;
    const THTMLFrontier limit = ScanLimit(self, state);
    if (!AtPosition(state->fScanWalk, limit.fItem, limit.fDirection))
        return false;
    const THTMLFrontier& scanned = state->fScanFrontier;
    if (scanned.fItem == tova_pix_nil)
        return true;
    if (!AtPosition(state->fStyleWalk, scanned.fItem, scanned.fDirection))
        return false;
    const THTMLFrontier& styled = state->fStyleFrontier;
    return styled.fItem == tova_pix_nil || AtPosition(state->fLayoutWalk, styled.fItem, styled.fDirection);
}

// Where the walks stood when a step began.
struct WalksAt {
    TTreeTraverse fScan;
    TTreeTraverse fStyle;
    TTreeTraverse fLayout;
};

bool Same(const TTreeTraverse& a, const TTreeTraverse& b)
{
    return a.fPix == b.fPix && a.fDirection == b.fDirection && a.fVisited == b.fVisited;
}

// A step whose walks all stand where they stood, one of them held by an
// element waiting for its load, made nothing: stepping again at once would
// make nothing either, until that load moves on.
int32_t Yield(THTMLPageMaker* self, const THTMLPageMakerState* state, const WalksAt& began)
{
    if (CaughtUp(self, state))
        return TOVA_PAGEMAKER_CAUGHT_UP;
    const bool unmoved = Same(began.fScan, state->fScanWalk) && Same(began.fStyle, state->fStyleWalk) &&
                         Same(began.fLayout, state->fLayoutWalk);
    return self->fWalkWaited && unmoved && state->fPartialEndPix == tova_pix_nil ? TOVA_PAGEMAKER_WAITING : 0;
}

}  // namespace

tova_bool THTMLPageMaker_ScanWalk(THTMLPageMaker* self, uint32_t start, int32_t slice)
{
    THTMLPageMakerState* state = State(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    const THTMLFrontier limit = ScanLimit(self, state);
    if (Walk(self, &state->fScanWalk, &THTMLPageMaker_Class(self)->fScan, limit, &state->fScanFrontier,
             &state->fScanHold, false, start, slice) == WalkEnd::kFailed)
        return tova_false;
    if (Ended(state->fScanWalk, TPageOutline_Root(outline)))
        state->fStateFlag |= TOVA_HTMLSTATE_SCAN_COMPLETE;
    return tova_true;
}

tova_bool THTMLPageMaker_StyleWalk(THTMLPageMaker* self, uint32_t start, int32_t slice)
{
    THTMLPageMakerState* state = State(self);
    if (state->fScanFrontier.fItem == tova_pix_nil)
        return tova_true;
    if (!EndStylesPending(self))
        return tova_false;
    return Walk(self, &state->fStyleWalk, &THTMLPageMaker_Class(self)->fStyle, state->fScanFrontier,
               &state->fStyleFrontier, &state->fStyleHold, false, start, slice) == WalkEnd::kDone
               ? tova_true
               : tova_false;
}

tova_bool THTMLPageMaker_LayoutWalk(THTMLPageMaker* self, uint32_t start, int32_t slice)
{
    THTMLPageMakerState* state = State(self);
    if (state->fStyleFrontier.fItem == tova_pix_nil)
        return tova_true;
    return Walk(self, &state->fLayoutWalk, &THTMLPageMaker_Class(self)->fLayout, state->fStyleFrontier, nullptr,
               nullptr, true, start, slice) == WalkEnd::kDone
               ? tova_true
               : tova_false;
}

namespace {

// One step: 0 more work, 1 done, TOVA_PAGEMAKER_CAUGHT_UP, TOVA_PAGEMAKER_WAITING, 3 failed.
// `handed` tells whether the depot holds a state's request origin, for the caller to clear.
int32_t Step(THTMLPageMaker* self, bool* handed)
{
    const int32_t slice = self->fTimeSlice ? *self->fTimeSlice : -1;
    const uint32_t start = tovaGetTickCountPeer();
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    const tova_pix root = TPageOutline_Root(outline);
again:
    THTMLPageMakerState* state = State(self);
    const WalksAt began{state->fScanWalk, state->fStyleWalk, state->fLayoutWalk};
    self->fWalkWaited = tova_false;
    // Changes of scripts come before the making of what is still to come; a
    // range made again finishes first.
    if (state != &self->fPartialState) {
        if (const int32_t mutations = THTMLMutateManager_Step(self); mutations != 0)
            return mutations == TOVA_E_WOULDBLOCK ? 0 : 3;
        // A change made in place runs its range with the partial state now.
        if (State(self) != state)
            goto again;
    }
    if (state->fStateFlag & TOVA_HTMLSTATE_DONE)
        return 1;
    // The requests the walks make carry the origin of the state that runs.
    if (TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
        depot && (state->fRequestOrigin.fKind != 0 || *handed)) {
        *handed = state->fRequestOrigin.fKind != 0;
        TPageDepot_SetRequestOrigin(depot, *handed ? &state->fRequestOrigin : nullptr);
    }
    bool laid_out = false;
    for (;;) {
        switch (state->fPhase) {
        case TOVA_HTMLPHASE_BEGIN:
            // A document that ended without a tree is done from the next step on.
            if (!THTMLPageMaker_BeginPage(self, state))
                return THTMLPageMaker_NetDoc(self) && !(state->fStateFlag & TOVA_HTMLSTATE_DONE)
                           ? TOVA_PAGEMAKER_CAUGHT_UP
                           : 0;
            state->fPhase = TOVA_HTMLPHASE_SCAN;
            break;
        case TOVA_HTMLPHASE_SCAN:
            if (!(state->fStateFlag & TOVA_HTMLSTATE_SCAN_COMPLETE) && !THTMLPageMaker_ScanWalk(self, start, slice))
                return 3;
            if (state->fScanFrontier.fItem == tova_pix_nil)
                return CaughtUp(self, state) ? TOVA_PAGEMAKER_CAUGHT_UP : 0;
            state->fPhase = TOVA_HTMLPHASE_STYLE;
            break;
        case TOVA_HTMLPHASE_STYLE:
            if (!THTMLPageMaker_StyleWalk(self, start, slice))
                return 3;
            state->fPhase = TOVA_HTMLPHASE_LAYOUT;
            break;
        case TOVA_HTMLPHASE_LAYOUT:
            if (!THTMLPageMaker_LayoutWalk(self, start, slice))
                return 3;
            laid_out = true;
            state->fPhase = TOVA_HTMLPHASE_CHECK;
            break;
        case TOVA_HTMLPHASE_CHECK:
            if (Ended(state->fLayoutWalk, root))
                return THTMLPageMaker_Done(self) ? 1 : 3;
            if (state->fPartialEndPix != tova_pix_nil &&
                AtPosition(state->fLayoutWalk, state->fPartialEndPix, TOVA_UP)) {
                if (THTMLPageMaker_EndPartialFormat(self) && !SliceOver(start, slice))
                    goto again;
                return (State(self)->fStateFlag & TOVA_HTMLSTATE_DONE) ? 1 : 0;
            }
            if (THTMLPageMaker_InterimFormat(self) == 0)
                return 3;
            state->fPhase = TOVA_HTMLPHASE_SCAN;
            // A pass that laid out yields, so that the view can be formatted between passes.
            if (laid_out)
                return Yield(self, state, began);
            break;
        default:
            state->fPhase = TOVA_HTMLPHASE_SCAN;
            return 0;
        }
        // A slice over with every walk where it may go leaves nothing to make.
        if (SliceOver(start, slice))
            return Yield(self, state, began);
    }
}

// A made page whose sheets changed what applies after it was laid out is
// made again with them, once they are all in: 1 nothing to do, 0 made again
// or waiting for the sheets, 3 out of memory.
int32_t PendingRestyle(THTMLPageMaker* self)
{
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    const tova_pix html = HTMLElement(self);
    if (depot == nullptr || html == tova_pix_nil)
        return 1;
    // A page made before its sheets came in is not done until it has them.
    constexpr uint32_t kPendingBody = TOVA_DEPOT_STYLES_PENDING | TOVA_DEPOT_STYLE_BODY_SEEN;
    if ((depot->fStyleFlag & kPendingBody) == kPendingBody)
        return !SheetsReady(self) ? 0 : EndStylesPending(self) ? 0 : 3;
    const uint32_t flags = depot->fStyleFlag;
    if (!(flags & (TOVA_DEPOT_STYLE_RESTYLE | TOVA_DEPOT_STYLE_SHEETS_CHANGED)) || (flags & TOVA_DEPOT_STYLES_PENDING))
        return 1;
    // Sheets that joined or left a made page are read again by the pane's
    // step, which restyles with them: made again here, the page would be
    // matched against the sheets as they were.
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    if ((flags & TOVA_DEPOT_STYLE_SHEETS_CHANGED) && pane && (TBrowserPane_Flags(pane) & TOVA_PANE_PAGEMAKER_DONE))
        return 1;
    if (!SheetsReady(self))
        return 0;
    depot->fStyleFlag &= ~uint32_t(TOVA_DEPOT_STYLE_RESTYLE | TOVA_DEPOT_STYLE_SHEETS_CHANGED);
    const int32_t made = (flags & TOVA_DEPOT_STYLE_SHEETS_CHANGED) ? THTMLPageMaker_RemakeAll(self, tova_pix_nil, 2)
                                                                  : THTMLPageMaker_RemakeFrom(self, html, 0);
    return made == TOVA_E_NOMEM ? 3 : 0;
}

}  // namespace

int32_t THTMLPageMaker_Progress(TPageMaker* base)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    if (self->fFlag & TOVA_HTMLPMAKER_FAILED)
        return 3;
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    if (editor)
        editor->fEditorFlag |= TOVA_EDITOR_PAGEMAKING;
    bool handed = false;
    int32_t answer = 0;
    {
        // Making the layout reads the document's elements in order and
        // reaches the layout's newest pages and its open elements' over and
        // over: both stay locked for the step.
        TVarBagHold hold;
        hold.fBag = nullptr;
        if (editor)
            TVarBag_BeginHold(&editor->fTree.fBag, &hold);
        TVarBagHold outline_hold;
        outline_hold.fBag = nullptr;
        if (TPageOutline* outline = THTMLPageMaker_Outline(self))
            TVarBag_BeginHold(&outline->fTree.fBag, &outline_hold);
        answer = Step(self, &handed);
        TVarBag_EndHold(&outline_hold);
        TVarBag_EndHold(&hold);
    }
    if (answer == 1)
        answer = PendingRestyle(self);
    if (handed)
        TPageDepot_SetRequestOrigin(THTMLPageMaker_Depot(self), nullptr);
    if (editor) {
        editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_PAGEMAKING);
        // What the container walks learnt serves one step of the making; the tank gets its room back.
        TPageEditor_ForgetContainerRuns(editor);
    }
    if (answer == 3)
        self->fFlag |= TOVA_HTMLPMAKER_FAILED;
    return answer;
}

tova_bool THTMLPageMaker_Start(TPageMaker* base)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    self->fFlag = 0;
    self->fRemakeWanted = tova_false;
    self->fDoneOnce = tova_false;
    self->fWalkWaited = tova_false;
    self->fFocusHidden = tova_pix_nil;
    self->fContextMark = {};
    self->fBodyMark = {};
    self->fCellMark = {};
    memset(self->fChangePaths, 0, sizeof(self->fChangePaths));
    self->fInPlaceChanges = 0;
    self->fRejoinFormsFrom = tova_pix_nil;
    self->fRebindMaps = tova_false;
    THTMLPageMaker_ReleaseStrings(self);
    if (self->fStore == nullptr)
        if (TPageEditor* editor = THTMLPageMaker_Editor(self))
            self->fStore = TPageEditor_StyleStore(editor);
    // Without the page's fonts the size steps keep the handset's usual heights.
    constexpr int32_t kHeights[8] = {0, 10, 12, 14, 16, 20, 24, 30};
    if (self->fFontHeights[3] <= 0)
        memcpy(self->fFontHeights, kHeights, sizeof(kHeights));
    THTMLPageMaker_InitState(self, &self->fPrimaryState);
    THTMLPageMaker_InitState(self, &self->fPartialState);
    self->fInsertion = THTMLInsertion{tova_pix_nil, tova_pix_nil, tova_pix_nil};
    self->fCurrentState = &self->fPrimaryState;
    if (!THTMLMutateManager_Initialize(&self->fMutations))
        return tova_false;
    return THTMLPageMaker_MakeElementRoot(self);
}

tova_bool THTMLPageMaker_MakeElementRoot(THTMLPageMaker* self)
{
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    return editor == nullptr || editor->fElementRoot || TPageEditor_NewRootElementItem(editor, nullptr) ? tova_true
                                                                                                        : tova_false;
}

namespace {

void THTMLPageMaker_Stop(TPageMaker* base) { HTMLPageMaker_From(base)->fPrimaryState.fStateFlag |= TOVA_HTMLSTATE_DONE; }

void THTMLPageMaker_Tidy(TPageMaker* base)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    THTMLMutateManager_Finalize(&self->fMutations);
    // A script that waited for the page has no page to run in any more.
    if (auto* pane = static_cast<TBrowserPane*>(base->fPane))
        if (TBrowser* browser = TBrowserPane_Browser(pane))
            TBrowser_DropPendingScript(browser, pane);
    THTMLPageMaker_ReleaseStrings(self);
}

// The page maker's words start after the tree's element or text fields.
int32_t WordOffset(THTMLPageMaker* self, tova_pix item, int32_t index)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    const int32_t type = TPageOutline_ItemTypeID(outline, item);
    int32_t base = 0;
    const TMarkupName* name = nullptr;
    const TOutlineItem head = TTree_ReadItem<TOutlineItem>(&outline->fTree, item);
    if (type == TOVA_OUTLINE_TYPEID_ELEMENT) {
        base = TOVA_OUTLINE_SIZE_ELEMENT;
        name = &head.uElement.fName;
    } else if (type == TOVA_OUTLINE_TYPEID_TEXT || type == TOVA_OUTLINE_TYPEID_CDATASECTION) {
        base = TOVA_OUTLINE_SIZE_TEXT;
    } else {
        return -1;
    }
    const int32_t size = outline->fItemSize ? outline->fItemSize(type, name, base) : base;
    const int32_t offset = base + index * kWord;
    return offset + kWord <= size ? offset : -1;
}

}  // namespace

int32_t THTMLPageMaker_TextAppended(TPageMaker* base, tova_pix item, int32_t offset, int32_t length,
                                    int32_t previous_offset, int32_t previous_length)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    const tova_pix node = editor ? tova_pix(THTMLPageMaker_ElementWord(self, item, 0)) : tova_pix_nil;
    if (node == tova_pix_nil || TPageEditor_ItemTypeID(editor, node) != TOVA_EDITOR_TYPEID_TEXTNODE)
        return TOVA_E_OK;
    const tova_pix text = TPageEditor_Read(editor, node, &TEditorTextNode::fBox);
    if (text == tova_pix_nil)
        return TOVA_E_OK;
    // Moved in the document's text, the characters are the same: only where
    // they are read changes. New characters at the end lengthen the text's
    // last fragment to the text's end, and its line is wrapped again.
    const int32_t shift = offset - previous_offset;
    TPageEditor_EditAs<TEditorText>(editor, text, [&](TEditorText* t) {
        t->fStart = offset;
        t->fLength = length;
    });
    TTree* tree = &editor->fTree;
    tova_pix grown = tova_pix_nil;
    bool seen = false;
    for (tova_pix at = TTree_LastChild(tree, text); at != tova_pix_nil; at = TTree_Prev(tree, at)) {
        if (TPageEditor_ItemTypeID(editor, at) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
            continue;
        const bool grows = !seen && length > previous_length;
        seen = true;
        TPageEditor_EditAs<TEditorTextFragment>(editor, at, [&](TEditorTextFragment* f) {
            if (grows)
                f->fLength = length + previous_offset - f->fStart;
            f->fStart += shift;
        });
        if (grows)
            grown = at;
    }
    if (grown == tova_pix_nil)
        return TOVA_E_OK;
    // A text laid out otherwise (in a control, a marquee's bounds) is made again as a replaced one is.
    const tova_pix paragraph = TTree_Parent(tree, text);
    if (TPageEditor_ItemTypeID(editor, paragraph) != TOVA_EDITOR_TYPEID_PARAGRAPH)
        return TPageMaker_TextReplaced(base, item, offset, length, shift, 0);
    // The lines before the one that grew stay as they are, where the wrap allows it.
    int32_t line_y = 0;
    if (!TPageEditor_RewrapFromLine(editor, paragraph, grown, tova_false, &line_y))
        line_y = 0;
    int32_t x = 0, y = 0;
    (void)TPageEditor_ItemPosition(editor, paragraph, &x, &y);
    TPageEditor_MarkDirty(editor, paragraph, y + line_y);
    return TOVA_E_OK;
}

void HTMLPageMaker_Initialize(THTMLPageMakerClass* cls, const int32_t* lengths)
{
    memset(cls, 0, sizeof(*cls));
    PageMaker_Initialize(&cls->fBase);
    cls->fBase.fStart = THTMLPageMaker_Start;
    cls->fBase.fProgress = THTMLPageMaker_Progress;
    cls->fBase.fStop = THTMLPageMaker_Stop;
    cls->fBase.fReset = THTMLPageMaker_Tidy;
    cls->fBase.fItemMoved = THTMLPageMaker_ChainChildNotice;
    cls->fBase.fItemDetached = THTMLPageMaker_DetachItem;
    cls->fBase.fItemDeleted = THTMLPageMaker_ReleaseItem;
    THTMLPageMaker_InstallMutationSlots(&cls->fBase);
    cls->fBase.fTextAppended = THTMLPageMaker_TextAppended;
    memcpy(cls->fLengths1, lengths ? lengths : kLengths1, sizeof(cls->fLengths1));
    memcpy(cls->fLengths2, kLengths2, sizeof(cls->fLengths2));
    cls->fScan.fRootEnd = THTMLPageMaker_ScanRootEnd;
    cls->fStyle.fRootEnd = THTMLPageMaker_StyleRootEnd;
    cls->fScan.fElementStart = THTMLPageMaker_ScanElementStart;
    cls->fScan.fElementEnd = THTMLPageMaker_ScanElementEnd;
    cls->fStyle.fElementStart = THTMLPageMaker_StyleElementStart;
    cls->fStyle.fElementEnd = THTMLPageMaker_StyleElementEnd;
    cls->fLayout.fRootEnd = THTMLPageMaker_LayoutRootEnd;
    cls->fLayout.fTextStart = THTMLPageMaker_LayoutText;
    cls->fLayout.fElementStart = THTMLPageMaker_LayoutElementStart;
    cls->fLayout.fElementEnd = THTMLPageMaker_LayoutElementEnd;
    cls->fPageMakerType = TOVA_PAGEMAKER_HTML_CSS;
    cls->fScriptText = THTMLPageMaker_ScriptText;
    for (THTMLStyleValue& style : cls->fStyleValues)
        style.fValue = -1;
}

void HTMLPageMaker_Finalize(THTMLPageMakerClass*) {}

void HTMLPageMaker_SetStyleValue(THTMLPageMakerClass* cls, int32_t which, int32_t value)
{
    if (which < 0 || which >= TOVA_HTMLPMAKER_STYLE_VALUES || value < 0)
        return;
    cls->fStyleValues[which] = THTMLStyleValue{value, {0, 0}};
}

TNetDoc* THTMLPageMaker_NetDoc(const THTMLPageMaker* self) { return static_cast<TNetDoc*>(self->fBase.fNetDoc); }

TPageEditor* THTMLPageMaker_Editor(const THTMLPageMaker* self)
{
    if (self->fEditor)
        return self->fEditor;
    TPageLayout* layout = TBrowserPane_PageLayout(static_cast<const TBrowserPane*>(self->fBase.fPane));
    return layout ? &layout->fEditor : nullptr;
}

TPageDepot* THTMLPageMaker_Depot(const THTMLPageMaker* self)
{
    TPageEditor* editor = THTMLPageMaker_Editor(self);
    if (editor && editor->fPageDepot)
        return editor->fPageDepot;
    return TBrowserPane_PageDepot(static_cast<const TBrowserPane*>(self->fBase.fPane));
}

TPageOutline* THTMLPageMaker_Outline(const THTMLPageMaker* self)
{
    TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    return doc ? &doc->fOutline : nullptr;
}

void THTMLPageMaker_InitState(THTMLPageMaker* self, THTMLPageMakerState* state)
{
    memset(state, 0, sizeof(*state));
    const tova_pix root = TPageOutline_Root(THTMLPageMaker_Outline(self));
    TTreeTraverse_Initialize(&state->fScanWalk, root, TOVA_DOWN);
    TTreeTraverse_Initialize(&state->fStyleWalk, root, TOVA_DOWN);
    TTreeTraverse_Initialize(&state->fLayoutWalk, root, TOVA_DOWN);
    state->fScanFrontier = THTMLFrontier{tova_pix_nil, TOVA_DOWN};
    state->fStyleFrontier = THTMLFrontier{tova_pix_nil, TOVA_DOWN};
    state->fBaseFontColor = TOVA_STYLE_COLOR_TRANSPARENT;
    state->fBaseFontSize = 3;
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    state->fPageMakerType = cls ? cls->fPageMakerType : TOVA_PAGEMAKER_HTML_CSS;
}

uintptr_t THTMLPageMaker_ElementWord(THTMLPageMaker* self, tova_pix element, int32_t index)
{
    const int32_t offset = WordOffset(self, element, index);
    if (offset < 0)
        return 0;
    TTree* tree = &THTMLPageMaker_Outline(self)->fTree;
    uintptr_t word = 0;
    const auto* data = static_cast<const uint8_t*>(TTree_LockItem(tree, element));
    memcpy(&word, data + offset, sizeof(word));
    TTree_UnlockItem(tree, element);
    return word;
}

void THTMLPageMaker_SetElementWord(THTMLPageMaker* self, tova_pix element, int32_t index, uintptr_t value)
{
    const int32_t offset = WordOffset(self, element, index);
    if (offset < 0)
        return;
    TTree* tree = &THTMLPageMaker_Outline(self)->fTree;
    auto* data = static_cast<uint8_t*>(TTree_LockItem(tree, element));
    memcpy(data + offset, &value, sizeof(value));
    TTree_UnlockItem(tree, element);
}

tova_pix THTMLPageMaker_LayoutItemOf(THTMLPageMaker* self, tova_pix element)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (TPageOutline_ItemTypeID(outline, element) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return tova_pix_nil;
    return TTree_ReadItem<TOutlineItem>(&outline->fTree, element).uElement.fEditorElement;
}

tova_pix THTMLPageMaker_AncestorBox(THTMLPageMaker* self, tova_pix item, tova_pix* out_owner)
{
    TTree* tree = &THTMLPageMaker_Outline(self)->fTree;
    for (tova_pix at = TTree_Parent(tree, item); at != tova_pix_nil; at = TTree_Parent(tree, at)) {
        const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, at);
        if (layout != tova_pix_nil) {
            if (out_owner)
                *out_owner = at;
            return layout;
        }
    }
    if (out_owner)
        *out_owner = tova_pix_nil;
    return tova_pix_nil;
}

tova_bool THTMLPageMaker_HoldsNoContent(THTMLPageMaker* self, tova_pix element)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (element == tova_pix_nil || TPageOutline_ItemTypeID(outline, element) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return tova_false;
    return HTMLElement_HoldsNoContent(TPageOutline_HTMLToken(outline, element));
}

void THTMLPageMaker_HoldScanFrontier(THTMLPageMaker* self, tova_bool raise)
{
    int32_t* hold = &State(self)->fScanHold;
    *hold = raise ? *hold + 1 : (*hold > 0 ? *hold - 1 : 0);
}

void THTMLPageMaker_HoldStyleFrontier(THTMLPageMaker* self, tova_bool raise)
{
    int32_t* hold = &State(self)->fStyleHold;
    *hold = raise ? *hold + 1 : (*hold > 0 ? *hold - 1 : 0);
}

tova_bool THTMLPageMaker_ElementStyle(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer)
{
    const THTMLStyleOps* ops = self->fStyles;
    void* user = ops ? ops->fUser : nullptr;
    const uint32_t match = uint32_t(THTMLPageMaker_ElementWord(self, element, 0));
    auto apply = [&](int32_t low, int32_t high) {
        return !(ops && ops->fApplyByLevel) || ops->fApplyByLevel(user, writer, match, low, high);
    };
    writer->fOrigin = TOVA_STYLE_ORIGIN_DEFAULT;
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    const auto defaults = cls && cls->fElementDefaultStyle ? cls->fElementDefaultStyle : HTMLPageMaker_ApplyDefaultStyle;
    if (!defaults(self, element, writer))
        return tova_false;
    if (ops && ops->fElementDefaults && !ops->fElementDefaults(user, self, element, writer))
        return tova_false;
    // The normal declarations of the default and the user sheet.
    if (!apply(0, 1))
        return tova_false;
    writer->fOrigin = TOVA_STYLE_ORIGIN_PRESENTATION;
    if (!HTMLPageMaker_ApplyAttributeStyle(self, element, writer))
        return tova_false;
    if (ops && ops->fAttributeStyle && !ops->fAttributeStyle(user, self, element, writer))
        return tova_false;
    if (!THTMLPageMaker_StylesPending(self)) {
        // The author sheets, the style attribute and every important declaration.
        if (!apply(2, 113))
            return tova_false;
    } else if (!apply(64, 64) || !apply(113, 113)) {
        // While the page's sheets load, the important declarations of the default and
        // the user sheet still apply: they are asked for by their own levels.
        return tova_false;
    }
    writer->fOrigin = TOVA_STYLE_ORIGIN_CODE;
    THTMLPageMaker_LateDefaults(self, element, writer);
    return tova_true;
}

tova_bool TPageMaker_BuildElementStyle(THTMLPageMaker* self, tova_pix element, TElementStyleRef parent,
                                       TElementStyleRef* out_ref)
{
    TStyleWriter writer;
    if (self->fStore == nullptr || !TStyleWriter_Begin(&writer, self->fStore, out_ref, &parent, TOVA_STYLE_ORIGIN_CODE))
        return tova_false;
    writer.fUser = State(self)->fLinkState;
    const THTMLPageMakerClass* cls = THTMLPageMaker_Class(self);
    const auto style = cls && cls->fElementStyle ? cls->fElementStyle : THTMLPageMaker_ElementStyle;
    if (!style(self, element, &writer)) {
        TStyleWriter_Abort(&writer);
        return tova_false;
    }
    return TStyleWriter_End(&writer);
}

tova_bool HTMLPageMaker_DepotApplyByLevel(void* depot, TStyleWriter* writer, uint32_t match, int32_t low,
                                          int32_t high)
{
    TPageDepot_ApplyPageStylesInRange(static_cast<TPageDepot*>(depot), writer, match, low, high);
    return tova_true;
}

tova_bool HTMLPageMaker_DepotUsesState(void* depot, uint32_t match, int32_t state)
{
    auto* d = static_cast<TPageDepot*>(depot);
    return d->fDictUp && TCSSLookup_DependsOnState(&d->fStyleDict, tova_pix(match), state);
}

struct THTMLKeptString {
    THTMLKeptString* fNext;
    TFixedString fString;
};

TFixedString THTMLPageMaker_KeepString(THTMLPageMaker* self, const char* text, int32_t length)
{
    auto* kept = static_cast<THTMLKeptString*>(tova_std_memory_alloc(int32_t(sizeof(THTMLKeptString))));
    if (kept == nullptr)
        return tova_handle_nil;
    kept->fString = FixedString_NewSS(text, length);
    if (!kept->fString) {
        tova_std_memory_free(kept);
        return tova_handle_nil;
    }
    kept->fNext = self->fKept;
    self->fKept = kept;
    return kept->fString;
}

void THTMLPageMaker_ReleaseStrings(THTMLPageMaker* self)
{
    while (THTMLKeptString* kept = self->fKept) {
        self->fKept = kept->fNext;
        TFixedString_AddRefCount(kept->fString, -1);
        tova_std_memory_free(kept);
    }
}

uint32_t THTMLPageMaker_ContextFlags(THTMLPageMaker* self, tova_pix parent)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    TTree* tree = &outline->fTree;
    uint32_t flags = 0;
    // A frameset's or an object's part hangs on more than the tokens above:
    // the climb is not kept for the next.
    bool by_tokens = true;
    const auto& mark = self->fContextMark;
    for (tova_pix at = parent; at != tova_pix_nil; at = TTree_Parent(tree, at)) {
        if (at == mark.fItem && TTree_AncestorsHold(tree, at, mark.fWhen)) {
            flags |= mark.fFlags;
            break;
        }
        if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT)
            continue;
        const int32_t token = TPageOutline_HTMLToken(outline, at);
        if (token == TOVA_HTML_TAG_FRAMESET || token == TOVA_HTML_TAG_OBJECT || token == TOVA_HTML_TAG_APPLET)
            by_tokens = false;
        switch (token) {
        case TOVA_HTML_TAG_BODY: flags |= TOVA_HTMLSTATE_IN_BODY; break;
        case TOVA_HTML_TAG_HEAD: flags |= TOVA_HTMLSTATE_NO_TEXT | TOVA_HTMLSTATE_IN_HEAD; break;
        case TOVA_HTML_TAG_SCRIPT:
        case TOVA_HTML_TAG_TEXTAREA:
        case TOVA_HTML_TAG_TITLE: flags |= TOVA_HTMLSTATE_NO_TEXT; break;
        case TOVA_HTML_TAG_SELECT: flags |= TOVA_HTMLSTATE_NO_TEXT | TOVA_HTMLSTATE_KEEP_NO_TEXT; break;
        case TOVA_HTML_TAG_FRAMESET:
            flags |= TOVA_HTMLSTATE_NO_TEXT;
            // The page's own frameset stands where its body would.
            if ((self->fFlag & TOVA_HTMLPMAKER_FRAMESET) &&
                TPageOutline_HTMLToken(outline, TTree_Parent(tree, at)) == TOVA_HTML_TAG_HTML)
                flags |= TOVA_HTMLSTATE_IN_BODY;
            break;
        case TOVA_HTML_TAG_OBJECT:
        case TOVA_HTML_TAG_APPLET:
            // What it holds is fallback: the walks pass over it.
            if (htmlitems::ShownOtherwise(self, at, token))
                flags |= TOVA_HTMLSTATE_SCAN_SKIP | TOVA_HTMLSTATE_STYLE_SKIP | TOVA_HTMLSTATE_SKIP_CONTENT;
            break;
        default: break;
        }
    }
    if (by_tokens && parent != tova_pix_nil)
        self->fContextMark = {parent, flags, TTree_Ancestry(tree)};
    if (!(flags & TOVA_HTMLSTATE_IN_BODY))
        flags |= TOVA_HTMLSTATE_NO_TEXT;
    return flags;
}

tova_pix THTMLPageMaker_ContextSkipRoot(THTMLPageMaker* self, tova_pix parent)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    TTree* tree = &outline->fTree;
    tova_pix root = tova_pix_nil;
    if (!TPageOutline_MayHoldHTML(
            outline, {TOVA_HTML_TAG_SELECT, TOVA_HTML_TAG_TEXTAREA, TOVA_HTML_TAG_OBJECT, TOVA_HTML_TAG_APPLET}))
        return root;
    for (tova_pix at = parent; at != tova_pix_nil; at = TTree_Parent(tree, at)) {
        if (TPageOutline_ItemTypeID(outline, at) != TOVA_OUTLINE_TYPEID_ELEMENT)
            continue;
        const int32_t token = TPageOutline_HTMLToken(outline, at);
        if (token == TOVA_HTML_TAG_SELECT || token == TOVA_HTML_TAG_TEXTAREA ||
            ((token == TOVA_HTML_TAG_OBJECT || token == TOVA_HTML_TAG_APPLET) &&
             htmlitems::ShownOtherwise(self, at, token)))
            root = at;
    }
    return root;
}

namespace {

// The layout box that what a partial re-make places goes before: the
// anchor of the first sibling after the range that has one, else that of
// the parent's generated after-content, else an inline parent's close mark;
// nil to add at the end of the parent's box.
// The element item of the content generated after a parent's layout item, nil none.
tova_pix GeneratedAfterChild(TPageEditor* editor, tova_pix parent)
{
    // Content generated after the parent stays last in it; a parent that has
    // none is not searched (a table's rows are many).
    const bool after = TPageEditor_ItemTypeID(editor, parent) == TOVA_EDITOR_TYPEID_ELEMENT &&
                       (TPageEditor_CopyOf<TEditorElement>(editor, parent).fElementFlag & TOVA_EDITOR_ELEM_FLAG_HAS_AFTER);
    for (tova_pix child = after ? TTree_LastChild(&editor->fTree, parent) : tova_pix_nil; child;
         child = TTree_Prev(&editor->fTree, child))
        if (TPageEditor_ItemTypeID(editor, child) == TOVA_EDITOR_TYPEID_ELEMENT &&
            (TPageEditor_ItemVariantFlag(editor, child) & TOVA_EDITOR_ELEMVARIANT_AFTER))
            return child;
    return tova_pix_nil;
}

tova_pix AppendPointOf(THTMLPageMaker* self, TPageEditor* editor, tova_pix end)
{
    TTree* tree = &THTMLPageMaker_Outline(self)->fTree;
    for (tova_pix at = TTree_Next(tree, end); at != tova_pix_nil; at = TTree_Next(tree, at))
        if (const tova_pix anchor = TPageEditor_ElementAnchorItem(editor, THTMLPageMaker_EditorItem(self, at)))
            return anchor;
    const tova_pix parent = THTMLPageMaker_LayoutItemOf(self, TTree_Parent(tree, end));
    if (const tova_pix after = GeneratedAfterChild(editor, parent))
        if (const tova_pix anchor = TPageEditor_ElementAnchorItem(editor, after))
            return anchor;
    if (TPageEditor_ElementBindType(editor, parent) != TOVA_EDITOR_BIND_INLINE)
        return tova_pix_nil;
    const tova_pix open = TPageEditor_Read(editor, TPageEditor_ElementBoxPix(editor, parent), &TEditorInline::fContent);
    return TPageEditor_ItemTypeID(editor, open) == TOVA_EDITOR_TYPEID_OPENINLINE
               ? TPageEditor_Read(editor, open, &TEditorOpenInline::fCloseInline)
               : tova_pix_nil;
}

// The paragraph that ends an item: the item itself, or the last paragraph
// of the boxes the layout tree made without elements of their own (the
// anonymous rows and cells of a table part) that end in it.
tova_pix ParagraphEnding(TPageEditor* editor, tova_pix item)
{
    while (item != tova_pix_nil && TPageEditor_ItemTypeID(editor, item) != TOVA_EDITOR_TYPEID_PARAGRAPH) {
        if (TPageEditor_ItemTypeID(editor, item) != TOVA_EDITOR_TYPEID_TABLE &&
            !(TPageEditor_ItemVariantFlag(editor, item) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS))
            return tova_pix_nil;
        item = TTree_LastChild(&editor->fTree, item);
    }
    return item;
}

// The paragraph that content added at the append box continues: the one
// before the box, or without a box the last of the parent's box; in a table
// part, that of the anonymous cell the content joins.
tova_pix ParagraphBeforeAppend(THTMLPageMaker* self, TPageEditor* editor, tova_pix end)
{
    const tova_pix box = AppendPointOf(self, editor, end);
    tova_pix before = tova_pix_nil;
    if (box != tova_pix_nil) {
        // A box first in an anonymous wrapper (a column in its group) has
        // what goes before it before the wrapper.
        tova_pix at = box;
        while (TTree_Prev(&editor->fTree, at) == tova_pix_nil && TTree_Parent(&editor->fTree, at) != tova_pix_nil &&
               (TPageEditor_ItemVariantFlag(editor, TTree_Parent(&editor->fTree, at)) & TOVA_EDITOR_COMMONVARIANT_ANONYMOUS))
            at = TTree_Parent(&editor->fTree, at);
        before = TTree_Prev(&editor->fTree, at);
    } else {
        const tova_pix parent = THTMLPageMaker_LayoutItemOf(self, TTree_Parent(&THTMLPageMaker_Outline(self)->fTree, end));
        const tova_pix own = TPageEditor_ElementBoxPix(editor, parent);
        if (own != tova_pix_nil && TPageEditor_ItemTypeID(editor, own) != TOVA_EDITOR_TYPEID_INLINE)
            before = TTree_LastChild(&editor->fTree, own);
    }
    return ParagraphEnding(editor, before);
}

void SetParagraphClosed(TPageEditor* editor, tova_pix paragraph, bool closed)
{
    TPageEditor_EditAs<TEditorParagraph>(editor, paragraph, [&](TEditorParagraph* p) {
        p->fParaFlag = closed ? p->fParaFlag | TOVA_EDITOR_PARA_CLOSED : p->fParaFlag & ~uint32_t(TOVA_EDITOR_PARA_CLOSED);
    });
}

}  // namespace

tova_bool THTMLPageMaker_BeginPartialFormat(THTMLPageMaker* self, tova_pix start, tova_pix end,
                                           tova_pix second_parent, tova_bool options_out,
                                           const TRequestOrigin* origin)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (outline == nullptr || start == tova_pix_nil || end == tova_pix_nil ||
        self->fCurrentState != &self->fPrimaryState || self->fPartialState.fPartialStartPix != tova_pix_nil)
        return tova_false;
    TTree* tree = &outline->fTree;
    const tova_pix parent = TTree_Parent(tree, start);
    if (parent == tova_pix_nil || TTree_Parent(tree, end) != parent)
        return tova_false;
    THTMLPageMakerState* state = &self->fPartialState;
    THTMLPageMaker_InitState(self, state);
    TTreeTraverse_Initialize(&state->fScanWalk, start, TOVA_DOWN);
    TTreeTraverse_Initialize(&state->fStyleWalk, start, TOVA_DOWN);
    TTreeTraverse_Initialize(&state->fLayoutWalk, start, TOVA_DOWN);
    // A range made again starts where the page stands: begun, with what its place says.
    state->fStateFlag = TOVA_HTMLSTATE_BEGUN | THTMLPageMaker_ContextFlags(self, parent) |
                        (options_out ? uint32_t(TOVA_HTMLSTATE_OPTIONS_OUT) : 0u);
    state->fPhase = TOVA_HTMLPHASE_SCAN;
    state->fPartialStartPix = start;
    state->fPartialEndPix = end;
    state->fSecondParentPix = second_parent;
    // Inside a select only options and groups are made, as the select's
    // control shows them; inside fallback content nothing.
    if (const tova_pix skipped = (state->fStateFlag & TOVA_HTMLSTATE_IN_BODY) ? THTMLPageMaker_ContextSkipRoot(self, parent)
                                                                              : tova_pix_nil) {
        state->fStateFlag |= TOVA_HTMLSTATE_SKIP_CONTENT;
        state->fSkipRoot = skipped;
    }
    TRequestOrigin_Copy(&state->fRequestOrigin, origin);
    self->fCurrentState = state;
    // What is added continues the paragraph before its place, as it would have been made there.
    if (TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self)) {
        state->fPartialOpenedPix = ParagraphBeforeAppend(self, editor, end);
        SetParagraphClosed(editor, state->fPartialOpenedPix, false);
    }
    return tova_true;
}

tova_bool THTMLPageMaker_EndPartialFormat(THTMLPageMaker* self)
{
    THTMLPageMakerState* state = &self->fPartialState;
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    if (editor && state->fPartialEndPix != tova_pix_nil && state->fPartialOpenedPix != tova_pix_nil)
        SetParagraphClosed(editor, state->fPartialOpenedPix, true);
    bool refreshed = true;
    if (state->fPartialStartPix != tova_pix_nil) {
        TPageOutline* outline = THTMLPageMaker_Outline(self);
        const tova_pix parent = TTree_Parent(&outline->fTree, state->fPartialStartPix);
        const tova_pix second = state->fSecondParentPix;
        const uint32_t flags = state->fStateFlag;
        // The parent's end was passed before the range came: the paragraphs
        // the range made in its box wait for nothing more.
        if (const tova_pix layout = editor ? THTMLPageMaker_LayoutItemOf(self, parent) : tova_pix_nil)
            TPageEditor_CloseBoxAgain(editor, layout);
        // Numbered once the primary walk is current again: it says how far the lists are made.
        self->fCurrentState = &self->fPrimaryState;
        // A range made inside a select changes what the select shows.
        const bool in_select = THTMLPageMaker_EnclosingSelect(self, parent, nullptr) != tova_pix_nil;
        refreshed = THTMLPageMaker_RefreshAround(self, parent, in_select ? tova_true : tova_false,
                                                 state->fPartialStartPix);
        THTMLPageMaker_RenumberLists(self, parent, tova_false);
        if (second != tova_pix_nil && second != parent &&
            TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), second)) {
            refreshed = THTMLPageMaker_RefreshAround(self, second,
                                                     (flags & TOVA_HTMLSTATE_OPTIONS_OUT) ? tova_true : tova_false,
                                                     tova_pix_nil) &&
                        refreshed;
            const tova_pix list = THTMLPageMaker_EnclosingList(self, second);
            if (list != tova_pix_nil && list != THTMLPageMaker_EnclosingList(self, parent))
                THTMLPageMaker_RenumberLists(self, second, tova_false);
        }
    }
    THTMLPageMaker_AbortPartialFormat(self);
    if (!THTMLPageMaker_FinishChangeInPlace(self))
        refreshed = false;
    // Without memory for the select put right the page is no longer whole.
    if (!refreshed)
        self->fFlag |= TOVA_HTMLPMAKER_FAILED;
    return THTMLMutateManager_IsEmpty(&self->fMutations) ? tova_false : tova_true;
}

void THTMLPageMaker_AbortPartialFormat(THTMLPageMaker* self)
{
    THTMLPageMakerState* state = &self->fPartialState;
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    state->fPartialOpenedPix = tova_pix_nil;
    state->fSecondParentPix = tova_pix_nil;
    state->fPartialStartPix = tova_pix_nil;
    state->fPartialEndPix = tova_pix_nil;
    TRequestOrigin_Clear(&state->fRequestOrigin);
    self->fInsertion = THTMLInsertion{tova_pix_nil, tova_pix_nil, tova_pix_nil};
    if (editor) {
        editor->fPlaceBefore = tova_pix_nil;
        editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_REMAKING_RANGE);
    }
    self->fCurrentState = &self->fPrimaryState;
}

tova_pix THTMLPageMaker_FindAppendPoint(THTMLPageMaker* self, tova_pix end)
{
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    return editor && end ? AppendPointOf(self, editor, end) : tova_pix_nil;
}

tova_pix THTMLPageMaker_NextEditorItem(THTMLPageMaker* self, tova_pix item)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    TTree* tree = &outline->fTree;
    for (tova_pix at = TTree_Next(tree, item); at != tova_pix_nil; at = TTree_Next(tree, at))
        if (const tova_pix layout = THTMLPageMaker_EditorItem(self, at))
            return layout;
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    return editor ? GeneratedAfterChild(editor, THTMLPageMaker_LayoutItemOf(self, TTree_Parent(tree, item)))
                  : tova_pix_nil;
}

void THTMLPageMaker_SetInsertion(THTMLPageMaker* self, tova_pix item)
{
    self->fInsertion = THTMLInsertion{tova_pix_nil, tova_pix_nil, tova_pix_nil};
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    const THTMLPageMakerState* state = State(self);
    if (editor) {
        editor->fPlaceBefore = tova_pix_nil;
        editor->fEditorFlag = state->fPartialStartPix != tova_pix_nil ? editor->fEditorFlag | TOVA_EDITOR_REMAKING_RANGE
                                                                      : editor->fEditorFlag & ~uint32_t(TOVA_EDITOR_REMAKING_RANGE);
    }
    if (state->fPartialStartPix == tova_pix_nil)
        return;
    TTree* tree = &THTMLPageMaker_Outline(self)->fTree;
    if (TTree_Parent(tree, item) == TTree_Parent(tree, state->fPartialStartPix))
        self->fInsertion.fNext = THTMLPageMaker_NextEditorItem(self, state->fPartialEndPix);
    if (editor)
        editor->fPlaceBefore = self->fInsertion.fNext;
    // Whatever the range puts into the box its place is in goes before what
    // follows the range there; what goes into boxes of its own is appended.
    const tova_pix parent_layout = THTMLPageMaker_AncestorBox(self, state->fPartialStartPix);
    if (editor == nullptr || parent_layout == tova_pix_nil)
        return;
    const tova_pix before = THTMLPageMaker_FindAppendPoint(self, state->fPartialEndPix);
    if (before == tova_pix_nil)
        return;
    tova_pix content = tova_pix_nil;
    self->fInsertion.fContainer = TPageEditor_FindContainerBlock(editor, parent_layout, &content);
    self->fInsertion.fBefore = before;
}

int32_t THTMLPageMaker_ScriptText(THTMLPageMaker* self, tova_pix element, TPageScript* script, int32_t mode)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (script == nullptr || outline == nullptr)
        return TOVA_E_NOTFOUND;
    TString text = tova_vhandle_nil;
    const int32_t got = TPageOutline_GetText(outline, element, &text, 0);
    if (got != 0)
        return got == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_NOTFOUND;
    const auto* pane = static_cast<const TBrowserPane*>(self->fBase.fPane);
    const int32_t length = TString_Length(text);
    const char* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    const int32_t answer = TPageDepot_SetScriptText(pane ? pane->fScriptContext : nullptr, script, bytes, length,
                                                    TPageOutline_ValueSet(outline), mode);
    tova_std_vhandle_unlock(text);
    tova_std_vhandle_free(text);
    return answer;
}

int32_t THTMLPageMaker_SubresourcesReady(THTMLPageMaker* self, tova_bool skip_deferred)
{
    const THTMLStyleOps* ops = self->fStyles;
    if (ops && ops->fSubresourcesReady)
        return ops->fSubresourcesReady(ops->fUser, skip_deferred);
    return ops && ops->fSheetsReady && ops->fSheetsReady(ops->fUser) != 0 ? TOVA_E_WOULDBLOCK : 0;
}

tova_bool THTMLPageMaker_StylesPending(THTMLPageMaker* self)
{
    if (self->fStyles && self->fStyles->fStylesPending)
        return tova_true;
    const TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    return depot && (depot->fStyleFlag & TOVA_DEPOT_STYLES_PENDING) ? tova_true : tova_false;
}

int32_t THTMLPageMaker_RemakeFrom(THTMLPageMaker* self, tova_pix html, int32_t)
{
    if (html == tova_pix_nil)
        return 0;
    const tova_pix body = TPageOutline_BodyElement(THTMLPageMaker_Outline(self));
    // Before the body is laid out only the matches can be stale: the walks
    // build every style from here on.
    if (body == tova_pix_nil || THTMLPageMaker_LayoutItemOf(self, body) == tova_pix_nil)
        return THTMLPageMaker_MatchAgain(self) ? 0 : TOVA_E_NOMEM;
    const int32_t restyled = THTMLPageMaker_RestyleInPlace(self);
    if (restyled == TOVA_E_NOMEM)
        return TOVA_E_NOMEM;
    if (restyled == 1)
        self->fRemakeWanted = tova_true;
    return 0;
}

int32_t THTMLPageMaker_RemakeAll(THTMLPageMaker* self, tova_pix, int32_t flag)
{
    return THTMLPageMaker_RemakeFrom(self, HTMLElement(self), flag);
}

namespace {

// The editor whose view the interim format formats; nil where it formats
// none: a frameset page the pane does not format meanwhile, a view that
// shows nothing yet.
TPageEditor* InterimEditor(THTMLPageMaker* self)
{
    auto* pane = static_cast<TBrowserPane*>(self->fBase.fPane);
    if ((self->fFlag & TOVA_HTMLPMAKER_FRAMESET) && !(TBrowserPane_Options(pane) & TOVA_PANE_OPTION_FRAMESET_INTERIM))
        return nullptr;
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    TPageLayout* layout = editor ? editor->fPageLayout : nullptr;
    if (layout == nullptr || !(layout->fFlags & TOVA_LAYOUT_STARTED) || layout->fViewWidth <= 0 ||
        layout->fViewHeight <= 0)
        return nullptr;
    return editor;
}

}  // namespace

int32_t THTMLPageMaker_InterimFormatWait(THTMLPageMaker* self)
{
    // What the page maker has yet to lay out of what is parsed, or the
    // layout to format, comes in the next steps.
    TPageEditor* editor = InterimEditor(self);
    THTMLPageMakerState* state = State(self);
    if (!editor || (state->fStateFlag & TOVA_HTMLSTATE_DONE) || !CaughtUp(self, state) ||
        TPageEditor_IsFormatPending(editor))
        return 0;
    const int32_t left = int32_t(self->fLastFormatTime - tovaGetTickCountPeer());
    return left >= 0 ? left + 1 : 0;
}

int32_t THTMLPageMaker_InterimFormat(THTMLPageMaker* self)
{
    auto* pane = static_cast<TBrowserPane*>(self->fBase.fPane);
    TPageEditor* editor = InterimEditor(self);
    if (editor == nullptr)
        return 1;
    TPageLayout* layout = editor->fPageLayout;
    const uint32_t now = tovaGetTickCountPeer();
    if (int32_t(now - self->fLastFormatTime) <= 0)
        return 1;
    const bool force = pane && (pane->fPage.fFlags2 & TOVA_PANE_FLAGS2_FORMAT_FORCE);
    const bool filled = (layout->fFlags & TOVA_LAYOUT_VIEW_CURRENT) &&
                        layout->fScrollY + layout->fViewHeight < layout->fCanvasHeight;
    if (filled && !force)
        return 1;
    self->fLastFormatTime = now + 1000;
    if (pane)
        pane->fPage.fFlags2 &= ~TOVA_PANE_FLAGS2_FORMAT_FORCE;
    // Forced, everything pending is formatted; else the canvas and what
    // follows from it are brought up to what is formatted.
    if (force)
        return TPageEditor_FormatAll(editor) ? 1 : 0;
    (void)TPageEditor_UpdateCanvasSize(editor);
    return 1;
}
