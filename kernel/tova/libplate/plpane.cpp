// Widget toolkit: the pane: children and chrome, invalid rectangles and repaint, visible parts, scroll bars, focus frame, hit testing.
#include "tova/libplate/plpane.h"

#include <cstring>
#include <initializer_list>

#include "tova/libplate/plcompo_scrollbar.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plpws.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

constexpr uint32_t kMemoryFrom_Pane = TOVA_MEMFROM_TIDE_WND;

using LockedPane = TPLLockedExtension<TPLPaneRec>;

bool IsPane(TPLPlate plate) { return TPLPlate_IsClassId(plate, PLATE_CLASSID_PANE); }

// The copy is taken whole, so fields can be read afterwards without holding the lock. It does not
// follow later changes, which is why code that writes takes a LockedPane instead.
TPLPaneRec Snapshot(TPLPlate self) { return TPLPlate_ReadExtension<TPLPaneRec>(self); }

// Each child in order until `visit` answers false. The list is read one
// step at a time, the pane unlocked between steps, so that a visit may lock
// it again (it must not add or remove children). A walk by index would walk
// the list again for every child: a page of a few thousand controls took
// seconds at each control shown.
template <typename Visit>
void EachChild(TPLPlate self, Visit&& visit)
{
    // A nil position stands for "not started", so the first turn takes the list's first item and
    // later turns take the one after the kept position. That position is held while the pane is
    // unlocked, and would be stale if the visit deleted the item.
    for (tova_pix item = tova_pix_nil;;) {
        TPLPlate child = kPLPlate_Nil;
        {
            LockedPane p(self);
            if (!p)
                return;
            TList* l = &p->fChildren;
            item = item ? TList_Next(l, item) : TList_First(l);
            if (!item)
                return;
            child = TPLPlate{TBag_GetOpaque(&l->fBag, item)};
        }
        if (!visit(child))
            return;
    }
}

// Answers 0 when frames are switched off or there is no toolkit, so a caller can inset by the
// result without asking first whether frames are on.
int32_t FocusFrameWidth(TPLPlate self)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    if (!toolkit || TPLToolkit_ConfigValue(toolkit, kPLConfig_NoFocusFrame) != 0)
        return 0;
    return TPLToolkit_ConfigValue(toolkit, kPLConfig_FocusFrameWidth);
}

bool FocusFramesOn(TPLPlate self)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    return toolkit && TPLToolkit_ConfigValue(toolkit, kPLConfig_NoFocusFrame) == 0;
}

// The scroll-bar callback of both bars: the browser pane scrolls to the
// horizontal bar's position and the vertical bar's.
tova_bool OnScroll(TPLPlate bar, intptr_t user, int32_t position)
{
    // The user word is the pane's id, as NewScrollBar passed it, and is turned back into a plate
    // here.
    const TPLPlate pane{static_cast<uint32_t>(user)};
    const TPLPaneRec rec = Snapshot(pane);
    const bool vertical = bar == rec.fVScrollBar;
    const TPLPlate other = vertical ? rec.fHScrollBar : rec.fVScrollBar;
    // A bar reports just its own new position, while the browser pane scrolls to a pair. The other
    // coordinate is therefore read from the other bar's range, whose first value is the position
    // (see TPLPane_SetScrollBarRange). It stays 0 when there is no other bar or the read fails.
    TPWSAttribute range{PWS_ATTR_SCROLL_RANGE, {}};
    int32_t otherPosition = 0;
    if (other && TPLPlate_GetProperty(other, &range))
        otherPosition = static_cast<int32_t>(range.fValue[0]);
    auto* browserPane = static_cast<TBrowserPane*>(rec.fBrowserPane);
    // With the vertical bar moved to 300 and the horizontal one resting at 40, the pane scrolls to
    // (40, 300). Without a browser pane nothing scrolls, and the callback still answers true.
    if (browserPane)
        TBrowser_PaneScrollTo(TBrowserPane_Browser(browserPane), browserPane, vertical ? otherPosition : position,
                              vertical ? position : otherPosition);
    return tova_true;
}

// Makes a bar that is parented to the pane but starts out invisible; TPLPane_ShowScrollBar turns
// it on later. The bar is not yet in the pane's lists, so the caller has to add it. Answers nil
// when the plate cannot be made.
TPLPlate NewScrollBar(TPLPlate pane, bool vertical, TPL* pl)
{
    const TPLPlate bar = TPLPlate_New(pl, PLATE_CLASSID_SCROLLBAR);
    if (!bar)
        return kPLPlate_Nil;
    TPWSControlDesc info;
    std::memset(&info, 0, sizeof(info));
    info.fKind = 14;
    info.fVertical = vertical ? 1 : 0;
    (void)TPLPlate_SetAttributes(bar, &info);
    TPLPlate_SetParent(bar, pane);
    TPLScrollBar_SetLineStep(bar, 16);
    TPLScrollBar_SetScrollProc(bar, OnScroll, static_cast<intptr_t>(pane.fId));
    TPLPlate_SetPix(bar, tova_pix_nil);
    TPLPlate_SetVisible(bar, tova_false);
    return bar;
}

// ---- Class procedures ------------------------------------------------------------------------------

tova_bool PaneCreate(TPLPlate self)
{
    TPL* pl = TPLPlate_GetPL(self);
    {
        // The lock ends with this block, before the bars are made, because adding them to the
        // lists further down locks the same record again.
        LockedPane p(self);
        TovaMemoryFromScope from(kMemoryFrom_Pane);
        if (!TOpaqueList_Initialize(&p->fChildren))
            return tova_false;
        if (!TOpaqueList_Initialize(&p->fChromes)) {
            TList_Finalize(&p->fChildren);
            return tova_false;
        }
        p->fPaneType = PLATE_PANETYPE_NONE;
        // -1 marks a virtual size that has not been set. TPLPane_GetVirtualSize gives the same
        // value for a pane whose record cannot be locked.
        p->fVirtualWidth = -1;
        p->fVirtualHeight = -1;
        p->fFrameStart = -1;
    }
    const TPLPlate vbar = NewScrollBar(self, true, pl);
    // The horizontal bar is tried only after the vertical one succeeded, so a horizontal bar that
    // is not nil proves that both exist.
    const TPLPlate hbar = vbar ? NewScrollBar(self, false, pl) : kPLPlate_Nil;
    bool ok = hbar != kPLPlate_Nil;
    if (ok) {
        LockedPane p(self);
        p->fVScrollBar = vbar;
        p->fHScrollBar = hbar;
    }
    // A bar goes into both lists: as a child it is found by hit testing, as chrome it is painted
    // by TPLPane_DrawChrome. A nil position from either call ends the chain and makes the creation
    // fail. Being added first, the bars also come before later children in the first-match search
    // of TPLPane_ChildAt.
    ok = ok && TPLPane_AddChild(self, vbar) && TPLPane_AddChrome(self, vbar);
    ok = ok && TPLPane_AddChild(self, hbar) && TPLPane_AddChrome(self, hbar);
    if (!ok) {
        if (vbar)
            TPLPlate_Delete(vbar);
        if (hbar)
            TPLPlate_Delete(hbar);
        LockedPane p(self);
        TList_Finalize(&p->fChildren);
        TList_Finalize(&p->fChromes);
        return tova_false;
    }
    // Both bars take the pane class's scroll-bar settings.
    const int32_t* style = TPLPlate_GetClassStyle(self);
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    const int32_t configured = TPLToolkit_ConfigValue(toolkit, kPLConfig_PaneScrollBarWidth);
    // The toolkit's setting wins unless it is -1, meaning not configured; then the class style
    // decides, and without a style the width is 0. So a setting of 12 gives 12 whatever the style
    // says, and -1 with a style entry of 16 gives 16.
    const int32_t width = configured != -1 ? configured : (style ? style[22] : 0);
    for (const TPLPlate bar : {vbar, hbar}) {
        if (style)
            TPLScrollBar_SetKnobMinSize(bar, style[23] >= 0 ? style[23] : 0);
        TPLScrollBar_SetBarWidth(bar, width);
    }
    return tova_true;
}

void PaneTidy(TPLPlate self)
{
    // Works from a copy because the removals below lock the record themselves. Each bar leaves
    // both lists before it is deleted, so that neither list holds the id of a deleted plate.
    const TPLPaneRec rec = Snapshot(self);
    for (const TPLPlate bar : {rec.fVScrollBar, rec.fHScrollBar}) {
        if (!bar)
            continue;
        TPLPane_RemoveChrome(self, bar);
        TPLPane_RemoveChild(self, bar);
        TPLPlate_Delete(bar);
    }
    if (rec.fFrameSetSchema)
        tova_std_handle_free(rec.fFrameSetSchema);
    // The pane deletes just its own two bars. Other children are dropped from the lists without
    // being deleted, so their lifetime is the business of whoever made them.
    LockedPane p(self);
    TList_Clear(&p->fChildren);
    TList_Clear(&p->fChromes);
    TList_Finalize(&p->fChildren);
    TList_Finalize(&p->fChromes);
    p->fVScrollBar = kPLPlate_Nil;
    p->fHScrollBar = kPLPlate_Nil;
    p->fFrameSetSchema = tova_handle_nil;
}

void PaneShow(TPLPlate self, tova_bool shown)
{
    // The flag has to be set first, since the visible rectangles are worked out from it. Hiding a
    // pane this way also empties the visible rectangles of the panes below it.
    TPLPlate_SetShowFlag(self, shown);
    TPLPane_UpdateVisibleRects(self);
}

void PaneMove(TPLPlate self, int32_t x, int32_t y)
{
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    // The shift is taken from the old bounds and must be computed before they are overwritten.
    const int32_t dx = x - bounds.fX, dy = y - bounds.fY;
    bounds.fX = x;
    bounds.fY = y;
    TPLPane_SetBounds(self, &bounds);
    const int32_t type = TPLPane_GetType(self);
    if (type == PLATE_PANETYPE_IFRAME || TPLPane_IsFrameSet(self)) {
        // Bounds of panes are not relative to their parent pane, so child panes have to be moved
        // along by the same amount. If this pane goes from (10, 20) to (10, 50), a child pane at
        // (15, 40) goes to (15, 70). Children that are not panes have bounds relative to this pane
        // and need no move.
        EachChild(self, [&](TPLPlate child) {
            if (IsPane(child)) {
                TRect c;
                TPLPlate_GetBounds(child, &c);
                TPLPlate_Move(child, c.fX + dx, c.fY + dy);
            }
            return true;
        });
    }
    TPLPane_UpdateVisibleRects(self);
}

void PaneResize(TPLPlate self, int32_t width, int32_t height)
{
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    bounds.fWidth = width;
    bounds.fHeight = height;
    TPLPane_SetBounds(self, &bounds);
    TPLPane_UpdateVisibleRects(self);
}

tova_bool PaneFocus(TPLPlate self)
{
    TPL* pl = TPLPlate_GetPL(self);
    if (!pl)
        return tova_false;
    // There are two focus slots: an embed pane takes the focused control's slot, every other pane
    // takes the focused pane's. Focusing an embed therefore leaves the focused pane as it was.
    if (TPLPane_GetType(self) == PLATE_PANETYPE_EMBED) {
        const TPLPlate old = pl->fFocusedCompo;
        if (old && old != self && TPLPlate_Unfocus(old))
            TPLPlate_Invalidate(old);
        pl->fFocusedCompo = self;
    } else {
        // The old pane is unfocused while the slot still names it, so its blur can clear the slot;
        // the new pane is stored afterwards. Asking for focus again on the same pane skips the
        // blur.
        const TPLPlate old = pl->fFocusedPane;
        if (old && old != self)
            (void)TPLPlate_Unfocus(old);
        pl->fFocusedPane = self;
    }
    return tova_false;
}

tova_bool PaneBlur(TPLPlate self)
{
    TPL* pl = TPLPlate_GetPL(self);
    if (!pl)
        return tova_false;
    if (TPLPane_GetType(self) == PLATE_PANETYPE_EMBED) {
        // The slot is cleared only while it still names this plate, so a late blur does not take
        // the focus away from its successor.
        if (pl->fFocusedCompo == self)
            pl->fFocusedCompo = kPLPlate_Nil;
        return tova_false;
    }
    // A top pane gets no focus frame in TPLPane_DrawChrome, so there is none to erase. For other
    // panes the erase just invalidates the frame's area; the repaint leaves the frame out because
    // the pane is no longer the focused one.
    if (!TPLPane_IsTopPane(self))
        TPLPane_EraseFocusFrame(self);
    if (pl->fFocusedPane == self)
        pl->fFocusedPane = kPLPlate_Nil;
    return tova_false;
}

tova_bool PanePointerPress(TPLPlate self, TPLEvent*)
{
    // Only embed panes handle the pointer at this level, taking focus and capture on a press.
    // Other kinds answer false and change nothing.
    if (TPLPane_GetType(self) != PLATE_PANETYPE_EMBED)
        return tova_false;
    (void)TPLPlate_Focus(self);
    // A second press on the window it already holds (a lost release) must
    // not stack the capture, or one release would leave it held.
    if (TPL* pl = TPLPlate_GetPL(self); pl && TPL_GetCapturing(pl) != self)
        TPL_Capture(pl, self);
    return tova_true;
}

tova_bool PanePointerRelease(TPLPlate self, TPLEvent*)
{
    if (TPLPane_GetType(self) != PLATE_PANETYPE_EMBED)
        return tova_false;
    TPL* pl = TPLPlate_GetPL(self);
    TOVA_ASSERT(pl && TPL_GetCapturing(pl) == self);
    // Tested as well as asserted, so that a capture held by another plate is not released from
    // here.
    if (pl && TPL_GetCapturing(pl) == self)
        TPL_ReleaseCapture(pl);
    return tova_true;
}

// ---- Drawing helpers -------------------------------------------------------------------------------------

void DrawPlateClipped(TPLPlate pane, void* dc, TPLPlate plate, const TRect* rootClip)
{
    // The caller's clip is put back at the end, so one chrome plate's dirty rectangle does not
    // limit the drawing of the next. The drawing plate is likewise set just for the length of the
    // draw.
    TRect saved;
    PWS_SaveClip(pane, dc, &saved);
    PWS_RestoreClip(pane, dc, rootClip);
    TPLPane_SetDrawingPlate(pane, plate);
    TPLPlate_DrawChild(pane, dc, plate);
    TPLPane_SetDrawingPlate(pane, kPLPlate_Nil);
    PWS_RestoreClip(pane, dc, &saved);
}

}  // namespace

// ---- Registration -------------------------------------------------------------------------------------------

tova_bool TPLPane_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = PaneCreate;
    procs.fTidyProc = PaneTidy;
    procs.fShowProc = PaneShow;
    procs.fFocusProc = PaneFocus;
    procs.fBlurProc = PaneBlur;
    procs.fMoveProc = PaneMove;
    procs.fResizeProc = PaneResize;
    procs.fEventProc[PLATE_EVENT_MOUSEDOWN] = PanePointerPress;
    procs.fEventProc[PLATE_EVENT_MOUSEUP] = PanePointerRelease;
    // The extension size given here must be that of TPLPaneRec, because LockedPane and Snapshot
    // read the plate's extension as that type.
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLPaneRec)), PLATE_KIND_PANE, PWS_CONTROLTYPE_NONE,
                               tova_false, tova_false};
    return TPLToolkit_MakeClass(toolkit, &shape, &procs) != nullptr;
}

void TPLPane_UnregisterClass(TPLToolkit*) {}

// ---- Accessors ------------------------------------------------------------------------------------------------

void TPLPane_SetType(TPLPlate self, int32_t type) { TPLPlate_StoreField<&TPLPaneRec::fPaneType>(self, type); }

int32_t TPLPane_GetType(TPLPlate self) { return TPLPlate_LoadField<&TPLPaneRec::fPaneType>(self, PLATE_PANETYPE_NONE); }

void TPLPane_SetDisplay(TPLPlate self, int32_t display) { TPLPlate_StoreField<&TPLPaneRec::fDisplay>(self, display); }

int32_t TPLPane_GetDisplay(TPLPlate self) { return TPLPlate_LoadField<&TPLPaneRec::fDisplay>(self, 0); }

void TPLPane_SetBrowserPane(TPLPlate self, void* browserPane)
{
    TPLPlate_StoreField<&TPLPaneRec::fBrowserPane>(self, browserPane);
}

void* TPLPane_GetBrowserPane(TPLPlate self) { return TPLPlate_LoadField<&TPLPaneRec::fBrowserPane>(self, nullptr); }

tova_handle TPLPane_GetFrameSetSchema(TPLPlate self)
{
    return TPLPlate_LoadField<&TPLPaneRec::fFrameSetSchema>(self, tova_handle_nil);
}

void TPLPane_SetRootPane(TPLPlate self, TPLPlate root) { TPLPlate_StoreField<&TPLPaneRec::fTreeRoot>(self, root); }

TPLPlate TPLPane_GetRootPane(TPLPlate self) { return TPLPlate_LoadField<&TPLPaneRec::fTreeRoot>(self, kPLPlate_Nil); }

TPLPlate TPLPane_RootPane(TPLPlate self) { return TPLPane_GetRootPane(self); }
// The test of self matters for a nil plate: its root would read as nil too, and the comparison
// alone would call it a root.
tova_bool TPLPane_IsRoot(TPLPlate self) { return self && TPLPane_GetRootPane(self) == self; }

void TPLPane_SetEmbed(TPLPlate self, intptr_t embed) { TPLPlate_StoreField<&TPLPaneRec::fEmbed>(self, embed); }

intptr_t TPLPane_GetEmbed(TPLPlate self) { return TPLPlate_LoadField<&TPLPaneRec::fEmbed>(self, 0); }

void TPLPane_SetEmbedTarget(TPLPlate self, TAWSEmbedInterface* target)
{
    TPLPlate_StoreField<&TPLPaneRec::fEmbedTarget>(self, target);
}

TAWSEmbedInterface* TPLPane_GetEmbedTarget(TPLPlate self)
{
    return TPLPlate_LoadField<&TPLPaneRec::fEmbedTarget>(self, nullptr);
}

void TPLPane_SetVirtualSize(TPLPlate self, int32_t width, int32_t height)
{
    LockedPane p(self);
    if (!p)
        return;
    p->fVirtualWidth = width;
    p->fVirtualHeight = height;
}

void TPLPane_GetVirtualSize(TPLPlate self, int32_t* outWidth, int32_t* outHeight)
{
    // Answers -1 by -1 both for a size never set and for a pane that cannot be locked; a caller
    // cannot tell the two apart.
    LockedPane p(self);
    *outWidth = p ? p->fVirtualWidth : -1;
    *outHeight = p ? p->fVirtualHeight : -1;
}

void TPLPane_GetVisibleRect(TPLPlate self, TRect* out)
{
    // The result is in the coordinates that pane bounds use, not relative to this pane.
    // TPLPane_GetVisiblePart gives the pane-relative form.
    LockedPane p(self);
    *out = p ? p->fVisibleRect : TRect{};
}

tova_bool TPLPane_GetVisiblePart(TPLPlate self, TRect* out)
{
    const TPLPaneRec rec = Snapshot(self);
    if (!(rec.fPaneFlags & kPLPaneFlag_Visible) || TRect_IsEmpty(&rec.fVisibleRect)) {
        *out = TRect{};
        return tova_false;
    }
    *out = rec.fVisibleRect;
    // Shifts the stored rectangle by the origin of the pane's bounds. With bounds at (100, 50) and
    // a visible rectangle of (100, 80, 300, 200), the answer is (0, 30, 300, 200).
    TPLPane_RectToLocal(self, out);
    return tova_true;
}

void TPLPane_SetClipRect(TPLPlate self, const TRect* rect)
{
    LockedPane p(self);
    if (!p)
        return;
    p->fClipRect = *rect;
    // The flag tells a rectangle that was set from a zeroed record; until it is set,
    // TPLPane_GetClipRect answers an empty rectangle.
    p->fPaneFlags |= kPLPaneFlag_ClipValid;
}

void TPLPane_GetClipRect(TPLPlate self, TRect* out)
{
    LockedPane p(self);
    *out = p && (p->fPaneFlags & kPLPaneFlag_ClipValid) ? p->fClipRect : TRect{};
}

void TPLPane_SetDrawingPlate(TPLPlate self, TPLPlate plate)
{
    // There is one slot and no stack. The drawing code here sets it before a draw and puts back
    // nil, not the earlier value, so a nested use would clear the outer one.
    TPLPlate_StoreField<&TPLPaneRec::fDrawingPlate>(self, plate);
}

TPLPlate TPLPane_GetDrawingPlate(TPLPlate self)
{
    return TPLPlate_LoadField<&TPLPaneRec::fDrawingPlate>(self, kPLPlate_Nil);
}

tova_bool TPLPane_HasDrawingPlate(TPLPlate self) { return TPLPane_GetDrawingPlate(self) != kPLPlate_Nil; }

TPLPlate TPLPane_GetScrollBar(TPLPlate self, tova_bool vertical)
{
    LockedPane p(self);
    return !p ? kPLPlate_Nil : vertical ? p->fVScrollBar : p->fHScrollBar;
}

int32_t TPLPane_GetInvalRectNum(TPLPlate self) { return TPLPlate_LoadField<&TPLPaneRec::fInvalRectNum>(self, 0); }

void TPLPane_GetInvalRecord(TPLPlate self, int32_t index, TPLInvalRecord* out)
{
    // An index outside the held records gives an empty record rather than a leftover one from an
    // earlier repaint.
    LockedPane p(self);
    *out = p && index >= 0 && index < p->fInvalRectNum ? p->fInvalRect[index] : TPLInvalRecord{};
}

int32_t TPLPane_GetFrameStart(TPLPlate self)
{
    LockedPane p(self);
    return p ? p->fFrameStart : -1;
}

namespace {

tova_pix Append(TPLPlate self, TList TPLPaneRec::*list, TPLPlate plate)
{
    LockedPane p(self);
    if (!p)
        return tova_pix_nil;
    // The built-in ->* needs a plain pointer, hence the explicit operator-> on the lock. Taking
    // the list as a member pointer lets the same code serve children and chrome.
    TList* l = &(p.operator->()->*list);
    TovaMemoryFromScope from(kMemoryFrom_Pane);
    // Only the plate's id is stored, at the end of the list, and no check is made for an id
    // already there. Order matters to callers: hit testing takes the first match and chrome is
    // painted from first to last.
    return TOpaqueList_AppendAfter(l, TList_Last(l), plate.fId);
}

void RemoveFirst(TPLPlate self, TList TPLPaneRec::*list, TPLPlate plate)
{
    LockedPane p(self);
    if (!p)
        return;
    TList* l = &(p.operator->()->*list);
    for (tova_pix item = TList_First(l); item; item = TList_Next(l, item)) {
        // Removes a single entry, so a plate added twice stays in the list once. The walk ends
        // right after the deletion because the item can no longer be used to find the next one. A
        // plate that is not in the list is ignored.
        if (TBag_GetOpaque(&l->fBag, item) == plate.fId) {
            TList_DeleteItem(l, item);
            return;
        }
    }
}

int32_t ListCount(TPLPlate self, TList TPLPaneRec::*list)
{
    LockedPane p(self);
    return p ? TList_Length(&(p.operator->()->*list)) : 0;
}

TPLPlate ListAt(TPLPlate self, TList TPLPaneRec::*list, int32_t index)
{
    LockedPane p(self);
    if (!p)
        return kPLPlate_Nil;
    TList* l = &(p.operator->()->*list);
    const tova_pix item = TList_NthItem(l, index);
    return item ? TPLPlate{TBag_GetOpaque(&l->fBag, item)} : kPLPlate_Nil;
}

}  // namespace

tova_pix TPLPane_AddChild(TPLPlate self, TPLPlate child) { return Append(self, &TPLPaneRec::fChildren, child); }
void TPLPane_RemoveChild(TPLPlate self, TPLPlate child) { RemoveFirst(self, &TPLPaneRec::fChildren, child); }
tova_pix TPLPane_AddChrome(TPLPlate self, TPLPlate chrome) { return Append(self, &TPLPaneRec::fChromes, chrome); }
void TPLPane_RemoveChrome(TPLPlate self, TPLPlate chrome) { RemoveFirst(self, &TPLPaneRec::fChromes, chrome); }
int32_t TPLPane_ChildCount(TPLPlate self) { return ListCount(self, &TPLPaneRec::fChildren); }
TPLPlate TPLPane_ChildAtIndex(TPLPlate self, int32_t index) { return ListAt(self, &TPLPaneRec::fChildren, index); }

// ---- Coordinates ----------------------------------------------------------------------------------------------

void TPLPane_PointToParent(TPLPlate self, int32_t* ioX, int32_t* ioY)
{
    // Pane bounds share one coordinate system down the tree, so a single addition leads out of
    // this pane however deeply it is nested. Adding the parent's origin as well would count it
    // twice.
    TRect b;
    TPLPlate_GetBounds(self, &b);
    *ioX += b.fX;
    *ioY += b.fY;
}

void TPLPane_RectToParent(TPLPlate self, TRect* ioRect) { TPLPane_PointToParent(self, &ioRect->fX, &ioRect->fY); }

void TPLPane_PointToLocal(TPLPlate self, int32_t* ioX, int32_t* ioY)
{
    TRect b;
    TPLPlate_GetBounds(self, &b);
    *ioX -= b.fX;
    *ioY -= b.fY;
}

void TPLPane_RectToLocal(TPLPlate self, TRect* ioRect) { TPLPane_PointToLocal(self, &ioRect->fX, &ioRect->fY); }

void TPLPane_PointToClient(TPLPlate self, int32_t* ioX, int32_t* ioY)
{
    TRect c;
    // Uses the plate's stored content rectangle, not TPLPane_GetContentRect, so the room kept for
    // a focus frame is not counted here.
    TPLPlate_GetContentRect(self, &c);
    *ioX -= c.fX;
    *ioY -= c.fY;
}

// ---- Tests --------------------------------------------------------------------------------------------------------

tova_bool TPLPane_IsFrameSet(TPLPlate self)
{
    const TPLPaneRec rec = Snapshot(self);
    return rec.fFrameSetSchema || rec.fPaneType == PLATE_PANETYPE_FRAMESET;
}

tova_bool TPLPane_IsTopPane(TPLPlate self)
{
    TPL* pl = TPLPlate_GetPL(self);
    if (!pl)
        return tova_false;
    // A selected pane takes over the role of top pane. While one is set, the root itself answers
    // false unless it is the selected pane.
    if (pl->fSelectedPane)
        return pl->fSelectedPane == self;
    return TPLPane_IsRoot(self);
}

tova_bool TPLPane_IsDrawable(TPLPlate self)
{
    const TPLPaneRec rec = Snapshot(self);
    // A frame set counts as drawable while one of its plates is being drawn, even if its visible
    // flag is off. Other panes depend on the flag alone.
    if (TPLPane_IsFrameSet(self) && rec.fDrawingPlate)
        return tova_true;
    return (rec.fPaneFlags & kPLPaneFlag_Visible) != 0;
}

int32_t TPLPane_StateWord(TPLPlate self) { return int32_t(Snapshot(self).fPaneFlags); }

// ---- Invalidation and painting ---------------------------------------------------------------------------------------

void TPLPane_AddInvalRect(TPLPlate self, int32_t kind, TPLPlate target, const TRect* rect)
{
    LockedPane p(self);
    if (!p)
        return;
    TOVA_ASSERT(p->fInvalRectNum < PLATE_CONFIG_INVALRECT_NUM);
    // Folding happens while a slot is still free, so there is room for the new record afterwards.
    // With 8 slots, the eighth request finds 7 records, folds them into one content record around
    // all their rectangles, and is stored as the second. The folded record has no target plate,
    // and it may cover more than was asked for.
    if (p->fInvalRectNum >= PLATE_CONFIG_INVALRECT_NUM - 1) {
        TRect all = p->fInvalRect[0].fRect;
        for (int32_t i = 1; i < p->fInvalRectNum; ++i)
            (void)TRect_UnionRect(&all, &p->fInvalRect[i].fRect, &all);
        p->fInvalRect[0] = TPLInvalRecord{PLATE_INVAL_CONTENT, kPLPlate_Nil, all};
        p->fInvalRectNum = 1;
    }
    for (int32_t i = 0; i < p->fInvalRectNum; ++i) {
        const TPLInvalRecord& held = p->fInvalRect[i];
        // A held content or root record that contains the new rectangle already covers it: with
        // (0, 0, 200, 200) held, (20, 20, 50, 50) adds nothing. Plate records are not considered,
        // since they repaint just their own target.
        if ((held.fInvalKind == PLATE_INVAL_CONTENT || held.fInvalKind == PLATE_INVAL_ROOT) &&
            TRect_IsRectIn(&held.fRect, rect))
            return;
    }
    p->fInvalRect[p->fInvalRectNum++] = TPLInvalRecord{kind, target, *rect};
}

void TPLPane_InvalidateRect(TPLPlate self, const TRect* rect) { TPLPane_AddInvalRect(self, PLATE_INVAL_CONTENT, kPLPlate_Nil, rect); }
void TPLPane_InvalidateRootRect(TPLPlate self, const TRect* rect) { TPLPane_AddInvalRect(self, PLATE_INVAL_ROOT, kPLPlate_Nil, rect); }

void TPLPane_InvalidatePlate(TPLPlate self, TPLPlate plate, const TRect* rect)
{
    TPLPane_AddInvalRect(self, PLATE_INVAL_PLATE, plate, rect);
}

void TPLPane_Update(TPLPlate self)
{
    // The pending records are taken before painting: what the painting
    // invalidates meanwhile is kept for the next repaint.
    const TPLPaneRec rec = Snapshot(self);
    {
        LockedPane p(self);
        if (p)
            p->fInvalRectNum = 0;
    }
    for (int32_t i = 0; i < rec.fInvalRectNum; ++i) {
        const TPLInvalRecord& r = rec.fInvalRect[i];
        // A root record is painted by the tree root's browser pane instead of this pane's own. Its
        // rectangle is relative to this pane and has to be moved out first: for a pane at (100,
        // 50), a record starting at (0, 10) is drawn from (100, 60).
        if (r.fInvalKind == PLATE_INVAL_ROOT) {
            const TPLPlate root = rec.fTreeRoot;
            if (!root)
                continue;
            TRect rootRect = r.fRect;
            TPLPane_RectToParent(self, &rootRect);
            void* dc = TPLPane_BeginDraw(root, &rootRect);
            if (!dc)
                continue;
            TRect saved;
            PWS_SaveClip(root, dc, &saved);
            PWS_SetClip(root, dc, &rootRect);
            if (auto* browserPane = static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(root)))
                TBrowserPane_DrawRect(browserPane, dc, &rootRect);
            PWS_RestoreClip(root, dc, &saved);
            TPLPane_EndDraw(root, dc);
            continue;
        }
        TRect part;
        // Skips records with nothing to paint, such as those of a hidden pane or those lying
        // wholly under the focus frame. Everything below is clipped to the part that remains.
        if (!TPLPane_GetDrawableRect(self, &r.fRect, &part))
            continue;
        void* dc = TPLPane_BeginDraw(self, &part);
        if (!dc)
            continue;
        TRect saved;
        PWS_SaveClip(self, dc, &saved);
        PWS_SetClip(self, dc, &part);
        // An embed pane hands the part to the embed whatever the record's kind, then paints its
        // chrome on top. The other branches do not call TPLPane_DrawChrome themselves.
        if (rec.fPaneType == PLATE_PANETYPE_EMBED) {
            TBrowser_EmbedNotifyPaint(TPLPlate_GetBrowser(self), static_cast<TBrowserPane*>(rec.fBrowserPane),
                                      uintptr_t(rec.fEmbed), &part, dc);
            TPLPane_DrawChrome(self, dc);
        } else if (r.fInvalKind == PLATE_INVAL_PLATE) {
            const int32_t id = TPLPlate_ClassId(r.fTarget);
            // Plate records are meant for chrome that can be drawn by itself without the page
            // content around it, that is, scroll bars and borders.
            TOVA_ASSERT(id == PLATE_CLASSID_SCROLLBAR || id == PLATE_CLASSID_BORDER);
            TPLPane_SetDrawingPlate(self, r.fTarget);
            TPLPlate_DrawChild(self, dc, r.fTarget);
            TPLPane_SetDrawingPlate(self, kPLPlate_Nil);
        } else if (auto* browserPane = static_cast<TBrowserPane*>(rec.fBrowserPane)) {
            // The browser pane gets the record's full rectangle; the clip set above keeps the
            // drawing inside the part that may be painted.
            TBrowserPane_DrawRect(browserPane, dc, &r.fRect);
        }
        PWS_RestoreClip(self, dc, &saved);
        TPLPane_EndDraw(self, dc);
    }
}

void TPLPane_DrawChrome(TPLPlate self, void* dc)
{
    TPL* pl = TPLPlate_GetPL(self);
    // The order is chrome plates, focus frame, drop-down, cursor. Each may lie over those before
    // it, so changing the order changes what ends up on top.
    const int32_t n = ListCount(self, &TPLPaneRec::fChromes);
    for (int32_t i = 0; i < n; ++i) {
        const TPLPlate chrome = ListAt(self, &TPLPaneRec::fChromes, i);
        // Plates on a layer above 0 are passed over, as are hidden ones and those not marked
        // invalid. A bar that should be repainted through here must therefore be marked with
        // TPLPlate_SetInvalid first.
        if (!chrome || TPLPlate_GetLayer(chrome) > 0 || !TPLPlate_IsInvalid(chrome) || !TPLPlate_IsShow(chrome))
            continue;
        TRect dirty;
        TPLPlate_GetInvalRect(chrome, &dirty);
        TPLPlate_AddInvalRect(chrome, nullptr);
        DrawPlateClipped(self, dc, chrome, &dirty);
        TPLPlate_SetInvalid(chrome, tova_false);
    }
    if (!TPLPane_IsTopPane(self) && TPLPane_GetType(self) != PLATE_PANETYPE_EMBED) {
        const int32_t layer = TPLPlate_GetLayer(self);
        // For the frame the pane acts as its own drawing plate and is raised to layer 1. The old
        // layer is kept and put back, so the change lasts just for this draw.
        TPLPane_SetDrawingPlate(self, self);
        TPLPlate_SetLayer(self, 1);
        TPLPane_DrawFocusFrame(self, dc);
        TPLPlate_SetLayer(self, layer);
        TPLPane_SetDrawingPlate(self, kPLPlate_Nil);
    }
    if (pl)
        TPL_DrawDropDown(pl, dc);
    // Limited to the root pane, so that drawing the chrome of nested panes does not paint the
    // cursor as well.
    if (pl && pl->fCursor && TPLPlate_IsShow(pl->fCursor) && TPLPane_IsRoot(self)) {
        TPLPane_SetDrawingPlate(self, pl->fCursor);
        TPLPlate_DrawChild(self, dc, pl->fCursor);
        TPLPane_SetDrawingPlate(self, kPLPlate_Nil);
    }
}

void TPLPane_Clear(TPLPlate self)
{
    TRect visible;
    if (!TPLPane_GetVisiblePart(self, &visible))
        return;
    void* dc = TPLPane_BeginDraw(self, &visible);
    if (!dc)
        return;
    // The pane names itself as drawing plate while it fills its visible part with white. A pane
    // that is not visible, or whose drawing cannot begin, is left untouched.
    TPLPane_SetDrawingPlate(self, self);
    PWS_FillRect(self, dc, &visible, 0xFFFFFF);
    TPLPane_SetDrawingPlate(self, kPLPlate_Nil);
    TPLPane_EndDraw(self, dc);
}

tova_bool TPLPane_GetDrawableRect(TPLPlate self, const TRect* rect, TRect* out)
{
    // The answer starts as the pane's visible part and is cut down twice, by the inside of the
    // focus frame and by the given rectangle. Everything is relative to this pane. A null
    // rectangle skips the last cut, and when nothing is left the output is empty and the answer
    // false.
    TRect area;
    if (!TPLPane_GetVisiblePart(self, &area)) {
        *out = TRect{};
        return tova_false;
    }
    TPL* pl = TPLPlate_GetPL(self);
    const TPLPlate focused = pl ? pl->fFocusedPane : kPLPlate_Nil;
    if (focused && !TPLPane_IsTopPane(focused)) {
        // Inside the focused pane, page content stays clear of its frame.
        bool inside = false;
        // Climbs through the parent panes to see whether this pane is the focused one or lies
        // within it. The comparison comes before the top-pane test, and the climb ends at the top
        // pane or at a parent that is not a pane.
        for (TPLPlate p = self; p && IsPane(p); p = TPLPlate_GetParent(p)) {
            if (p == focused) {
                inside = true;
                break;
            }
            if (TPLPane_IsTopPane(p))
                break;
        }
        if (inside) {
            const int32_t w = FocusFrameWidth(focused);
            TRect frame;
            TPLPlate_GetBounds(focused, &frame);
            TRect own;
            TPLPlate_GetBounds(self, &own);
            // Brings the focused pane's bounds into this pane's coordinates before insetting. With
            // the focused pane at (100, 100, 400, 300), this one at (120, 100) and a frame 3 wide,
            // the frame becomes (-20, 0, 400, 300) and its inside (-17, 3, 394, 294).
            frame.fX -= own.fX;
            frame.fY -= own.fY;
            TRect_Inset(&frame, w, w);
            if (!TRect_IntersectRect(&area, &frame, &area)) {
                *out = TRect{};
                return tova_false;
            }
        }
    }
    if (rect && !TRect_IntersectRect(&area, rect, &area)) {
        *out = TRect{};
        return tova_false;
    }
    *out = area;
    return TRect_IsEmpty(&area) ? tova_false : tova_true;
}

void* TPLPane_BeginDraw(TPLPlate self, const TRect* rect)
{
    // A pane whose display value is not 0 gets no drawing context, so callers must be ready for
    // null. TPLPane_EndDraw accepts that null and does nothing.
    if (TPLPane_GetDisplay(self) != 0)
        return nullptr;
    return PWS_BeginDraw(self, rect);
}

void TPLPane_EndDraw(TPLPlate self, void* dc)
{
    if (dc)
        PWS_EndDraw(self, dc);
}

// ---- Geometry ------------------------------------------------------------------------------------------------------------

void TPLPane_SetBounds(TPLPlate self, const TRect* rect)
{
    // The bounds are stored first because laying out the bars ends in TPLPane_UpdateVisibleRects,
    // which reads them back. The clip rectangle is relative to the pane and so starts at (0, 0).
    TPLPlate_SetBounds(self, rect);
    TPLPane_LayoutScrollBars(self, rect);
    const TRect clip = {0, 0, rect->fWidth, rect->fHeight};
    TPLPane_SetClipRect(self, &clip);
}

void TPLPane_LayoutScrollBars(TPLPlate self, const TRect* bounds)
{
    const TPLPaneRec rec = Snapshot(self);
    const int32_t W = bounds->fWidth, H = bounds->fHeight;
    const int32_t bw = rec.fVScrollBar ? TPLScrollBar_GetBarWidth(rec.fVScrollBar) : 0;
    const int32_t bh = rec.fHScrollBar ? TPLScrollBar_GetBarWidth(rec.fHScrollBar) : 0;
    const bool vShown = rec.fVScrollBar && TPLPlate_IsShow(rec.fVScrollBar);
    const bool hShown = rec.fHScrollBar && TPLPlate_IsShow(rec.fHScrollBar);
    // Bars are placed relative to the pane, hidden or not, while the content rectangle keeps the
    // coordinates of the bounds. For bounds (10, 20, 300, 200) and both bars shown at width 16,
    // the vertical bar is at (284, 0, 16, 200), the horizontal at (0, 184, 300, 16), and the
    // content is (10, 20, 284, 184).
    if (rec.fVScrollBar) {
        const TRect v = {W - bw, 0, bw, H};
        TPLPlate_SetBounds(rec.fVScrollBar, &v);
    }
    if (rec.fHScrollBar) {
        const TRect h = {0, H - bh, W, bh};
        TPLPlate_SetBounds(rec.fHScrollBar, &h);
    }
    TRect client = *bounds;
    if (vShown)
        client.fWidth -= bw;
    if (hShown)
        client.fHeight -= bh;
    // A pane smaller than its bars would otherwise get a negative content size.
    if (client.fWidth < 0)
        client.fWidth = 0;
    if (client.fHeight < 0)
        client.fHeight = 0;
    TPLPlate_SetContentRect(self, &client);
    TPLPane_UpdateVisibleRects(self);
}

void TPLPane_UpdateVisibleRects(TPLPlate self)
{
    TRect visible{};
    bool shown = false;
    if (TPLPlate_IsShow(self)) {
        TPL* pl = TPLPlate_GetPL(self);
        // The top pane shows as much as the display does, or its own bounds when no display
        // rectangle can be had. The panes below it are derived from this one.
        if (TPLPane_IsTopPane(self)) {
            if (!pl || !TPL_GetDisplayRect(pl, &visible))
                TPLPlate_GetBounds(self, &visible);
            shown = true;
        } else if (const TPLPlate parent = TPLPlate_GetParent(self); parent && IsPane(parent)) {
            TRect parentVisible, parentClient, own;
            TPLPane_GetVisibleRect(parent, &parentVisible);
            TPLPlate_GetContentRect(parent, &parentClient);
            TPLPlate_GetBounds(self, &own);
            // A nested pane shows what its parent shows, less the parent's scroll bars, cut to its
            // own bounds. With a parent visible at (0, 0, 800, 600), content 784 wide and own
            // bounds (700, 500, 200, 200), (700, 500, 84, 100) remains.
            shown = TRect_IntersectRect(&parentVisible, &parentClient, &visible) &&
                    TRect_IntersectRect(&visible, &own, &visible) && !TRect_IsEmpty(&visible);
        }
    }
    {
        // The result must be stored before the children are visited, because each child pane reads
        // it from its parent. The block also ends the lock before that walk begins. An empty
        // rectangle stored here makes the child panes come out as not shown.
        LockedPane p(self);
        if (!p)
            return;
        p->fVisibleRect = shown ? visible : TRect{};
        p->fPaneFlags = shown ? (p->fPaneFlags | kPLPaneFlag_Visible) : (p->fPaneFlags & ~kPLPaneFlag_Visible);
    }
    EachChild(self, [](TPLPlate child) {
        if (IsPane(child))
            TPLPane_UpdateVisibleRects(child);
        return true;
    });
}

void TPLPane_GetContentRect(TPLPlate self, TRect* out)
{
    TPLPlate_GetContentRect(self, out);
    TPL* pl = TPLPlate_GetPL(self);
    // Room for a frame is kept only for the focused pane, and only while no pane is selected. In
    // other cases the plate's content rectangle is given as it is.
    if (!FocusFramesOn(self) || !pl || pl->fFocusedPane != self || pl->fSelectedPane)
        return;
    const int32_t w = FocusFrameWidth(self);
    const TPLPaneRec rec = Snapshot(self);
    const int32_t vbar = rec.fVScrollBar && TPLPlate_IsShow(rec.fVScrollBar) ? TPLScrollBar_GetBarWidth(rec.fVScrollBar) : 0;
    const int32_t hbar = rec.fHScrollBar && TPLPlate_IsShow(rec.fHScrollBar) ? TPLScrollBar_GetBarWidth(rec.fHScrollBar) : 0;
    // A shown bar already keeps content away from that edge, so just the part of the frame wider
    // than the bar is added. With a frame of 3 and no bar, a width of 300 becomes 294; with a bar
    // of 16, a width of 284 becomes 281.
    const int32_t r = w - vbar > 0 ? w - vbar : 0;
    // The inset is left out when it would use up the whole width; the height is treated the same
    // way below.
    if (w + r < out->fWidth) {
        out->fX += w;
        out->fWidth -= w + r;
    }
    const int32_t b = w - hbar > 0 ? w - hbar : 0;
    if (w + b < out->fHeight) {
        out->fY += w;
        out->fHeight -= w + b;
    }
}

void TPLPane_MoveComponents(TPLPlate self, int32_t dx, int32_t dy)
{
    EachChild(self, [&](TPLPlate child) {
        // Scroll bars stay at the pane's edges while the rest of the children move, so they are
        // left where they are.
        if (child && !TPLPlate_IsClassId(child, PLATE_CLASSID_SCROLLBAR)) {
            TRect c;
            TPLPlate_GetBounds(child, &c);
            TPLPlate_Move(child, c.fX + dx, c.fY + dy);
        }
        return true;
    });
}

TPLPlate TPLPane_ChildAt(TPLPlate self, int32_t x, int32_t y)
{
    TRect own;
    TPLPlate_GetBounds(self, &own);
    TPLPlate hit = kPLPlate_Nil;
    EachChild(self, [&](TPLPlate child) {
        if (!child || !TPLPlate_IsShow(child))
            return true;
        TRect c;
        TPLPlate_GetBounds(child, &c);
        // Other children have bounds relative to this pane, but child panes do not and are
        // converted before the test. With this pane at (100, 50), a child pane at (150, 90) is
        // tested at (50, 40).
        if (IsPane(child)) {
            c.fX -= own.fX;
            c.fY -= own.fY;
        }
        if (TRect_IsPointIn(&c, x, y))
            hit = child;
        // Stops at the first shown child under the point, so where children overlap, the one added
        // earlier wins.
        return !hit;
    });
    return hit;
}

TPLPlate TPLPane_HitTest(TPLPlate self, int32_t x, int32_t y)
{
    TPLPlate pane = self;
    // Goes down one pane at a time until no child is hit, or until the hit is a control or an
    // embed pane, which is not searched further. A point over bare content gives the innermost
    // pane, not nil.
    for (;;) {
        const TPLPlate hit = TPLPane_ChildAt(pane, x, y);
        if (!hit)
            return pane;
        if (!IsPane(hit) || TPLPane_GetType(hit) == PLATE_PANETYPE_EMBED)
            return hit;
        TRect a, b;
        TPLPlate_GetBounds(pane, &a);
        TPLPlate_GetBounds(hit, &b);
        // The point moves from the outer pane's coordinates to the inner one's. With panes at
        // (100, 50) and (150, 90), the point (60, 45) becomes (10, 5).
        x += a.fX - b.fX;
        y += a.fY - b.fY;
        pane = hit;
    }
}

int32_t TPLPane_CursorAt(TPLPlate, int32_t, int32_t) { return -2; }

// ---- Scroll bars -------------------------------------------------------------------------------------------------------

void TPLPane_SetScrollBarWidth(TPLPlate self, int32_t width)
{
    // -1 is ruled out because the toolkit's setting uses it for "not configured". The bars are not
    // laid out again here, so the content rectangle keeps its size until TPLPane_LayoutScrollBars
    // runs.
    TOVA_ASSERT(width != -1);
    const TPLPaneRec rec = Snapshot(self);
    for (const TPLPlate bar : {rec.fVScrollBar, rec.fHScrollBar})
        if (bar)
            TPLScrollBar_SetBarWidth(bar, width);
}

int32_t TPLPane_GetScrollBarWidth(TPLPlate self)
{
    // The vertical bar speaks for both, as creation and TPLPane_SetScrollBarWidth give the two
    // bars the same width.
    const TPLPlate bar = TPLPane_GetScrollBar(self, tova_true);
    return bar ? TPLScrollBar_GetBarWidth(bar) : 0;
}

void TPLPane_ShowScrollBar(TPLPlate self, tova_bool vertical, tova_bool show)
{
    if (TPLPane_IsFrameSet(self))
        return;
    const TPLPlate bar = TPLPane_GetScrollBar(self, vertical);
    if (!bar)
        return;
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    if (show && !TPLPlate_IsVisible(bar)) {
        TPLPlate_SetVisible(bar, tova_true);
        // The bar must be shown before the layout, which takes room from the content only for
        // shown bars. Marking it invalid afterwards lets TPLPane_DrawChrome paint it. A call that
        // asks for the present state skips all of this.
        TPLPlate_Show(bar, tova_true);
        TPLPane_LayoutScrollBars(self, &bounds);
        TPLPlate_SetInvalid(bar, tova_true);
    } else if (!show && TPLPlate_IsVisible(bar)) {
        TPLPlate_Show(bar, tova_false);
        TPLPlate_SetVisible(bar, tova_false);
        TPLPane_LayoutScrollBars(self, &bounds);
        TPLPlate_SetInvalid(bar, tova_false);
    }
    // Each bar spans the full length of its edge, so two shown bars meet in the lower right
    // corner. Both are told whether that is the case, since showing or hiding one changes it for
    // the other too.
    const TPLPlate vbar = TPLPane_GetScrollBar(self, tova_true), hbar = TPLPane_GetScrollBar(self, tova_false);
    const tova_bool both = vbar && hbar && TPLPlate_IsShow(vbar) && TPLPlate_IsShow(hbar);
    if (vbar)
        TPLScrollBar_SetCorner(vbar, both);
    if (hbar)
        TPLScrollBar_SetCorner(hbar, both);
}

void TPLPane_SetScrollBarRange(TPLPlate self, tova_bool vertical, int32_t position, int32_t visible, int32_t total)
{
    const TPLPlate bar = TPLPane_GetScrollBar(self, vertical);
    if (!bar)
        return;
    // The order is position, visible, total, and OnScroll relies on the position coming first. The
    // range is stored even for a hidden bar, so it is already right when the bar appears.
    TPWSAttribute range{PWS_ATTR_SCROLL_RANGE, {position, visible, total}};
    (void)TPLPlate_SetProperty(bar, &range);
    if (!TPLPlate_IsShow(bar))
        return;
    TRect barBounds, area, overlap;
    TPLPlate_GetBounds(bar, &barBounds);
    // Both rectangles are relative to the pane and can be compared directly. Just the part of the
    // bar in view is invalidated, and a bar scrolled out of view adds no record.
    if (TPLPane_GetVisiblePart(self, &area) && TRect_IntersectRect(&barBounds, &area, &overlap)) {
        TPLPlate_SetInvalid(bar, tova_true);
        TPLPane_InvalidatePlate(self, bar, &overlap);
    }
}

// ---- Focus frame -----------------------------------------------------------------------------------------------------------

int32_t TPLPane_FocusFrameWidth(TPLPlate self) { return FocusFrameWidth(self); }

void TPLPane_DrawFocusFrame(TPLPlate self, void* dc)
{
    TPL* pl = TPLPlate_GetPL(self);
    if (!FocusFramesOn(self) || !pl || pl->fFocusedPane != self)
        return;
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    const int32_t w = FocusFrameWidth(self);
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    const TRect outer = {0, 0, bounds.fWidth, bounds.fHeight};
    TRect inner = outer;
    // The frame is the band between the pane's full size and this inner rectangle, the same area
    // that TPLPane_EraseFocusFrame invalidates. It is drawn within the visible part, so a partly
    // hidden pane shows just part of its frame.
    TRect_Inset(&inner, w, w);
    const int32_t c2 = TPLToolkit_ConfigValue(toolkit, kPLConfig_FocusColor2);
    const int32_t c1 = TPLToolkit_ConfigValue(toolkit, kPLConfig_FocusColor1);
    const int32_t a[4] = {c2, c2, c2, c2};
    const int32_t b[4] = {c1, c1, c1, c1};
    TRect visible;
    if (!TPLPane_GetVisiblePart(self, &visible))
        return;
    TRect saved;
    PWS_SaveClip(self, dc, &saved);
    PWS_SetClip(self, dc, &visible);
    PWS_DrawFrame(self, dc, &outer, &inner, a, b);
    PWS_RestoreClip(self, dc, &saved);
}

void TPLPane_EraseFocusFrame(TPLPlate self)
{
    if (!FocusFramesOn(self))
        return;
    const int32_t w = FocusFrameWidth(self);
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    const int32_t W = bounds.fWidth, H = bounds.fHeight;
    // Left, top, right and bottom strips, which overlap at the corners. For a pane of 300 by 200
    // and a frame 3 wide they are (0, 0, 3, 200), (0, 0, 300, 3), (297, 0, 3, 200) and (0, 197,
    // 300, 3). The middle of the pane is not invalidated.
    const TRect strips[4] = {{0, 0, w, H}, {0, 0, W, w}, {W - w, 0, w, H}, {0, H - w, W, w}};
    for (const TRect& strip : strips)
        PWS_InvalidateRect(self, &strip);
}
