/*
 * Keeps the scroll position, view and document sizes, scroll bars and canvas background of one
 * browser pane, and hands formatting, drawing and events to the editor it contains. Setup ties it
 * to the pane, Start measures the view and readies the editor, and Stop undoes that; scrolling
 * does nothing in between Stop and the next Start. Jumps to a fragment or a pending position pass
 * through MoveScroll to ScrollBy, which holds them inside the document. The bits of fFlag are
 * shared by nearly all of this: the visible size depends on the scrolling mode and on which bars
 * are shown, so it has to be read again after either changes.
 */
#include "tova/libwww/layout/tova_layout.h"

#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"

#include <climits>
#include <cstring>

namespace tova2 {

namespace {

// These go to the pane as bar numbers and also index fBarSize, where the vertical bar's entry is
// taken off the width. UpdateBarsFrom gets the other bar as 1 - first, so the values must stay 0
// and 1.
constexpr int32_t kVertical = 0;
constexpr int32_t kHorizontal = 1;
constexpr uint32_t kNamedItemDestAnchor = 0x1;

bool Started(const TPageLayout* self) { return (self->fFlag & TOVA_LAYOUT_STARTED) != 0; }

int32_t AtLeastZero(int32_t v) { return v < 0 ? 0 : v; }

// How far a scroll of `delta` may go on one axis without leaving the document.
// Wide sums: a script may ask for any position.
int32_t ClampDelta(int32_t position, int32_t visible, int32_t extent, int64_t delta)
{
    if (position + delta < 0)
        return -position;
    // At position 100 with 400 visible of 600, a delta of 300 would end at 800, so it is cut to
    // 600 - 400 - 100 = 100. A document shorter than the view goes back to position 0.
    if (int64_t(position) + visible + delta > extent)
        return extent < visible ? -position : extent - visible - position;
    return int32_t(delta);
}

// One axis of the scroll-into-view delta (near edge and size of the view and
// of the target).
int32_t AxisDelta(int32_t view_near, int32_t view_size, int32_t near, int32_t size)
{
    // A positive d1 means the target starts before the view, and the view moves back by that much:
    // view at 100, target at 40, result -60.
    const int32_t d1 = view_near - near;
    if (d1 > 0)
        return -d1;
    // d2 is the room between the target's far edge and the view's far edge; it is negative when
    // the target sticks out.
    const int32_t d2 = d1 + (view_size - size);
    if (d1 == 0) {
        TOVA_ASSERT_MSG(d2 >= 0, "diff1 <= 0 && diff2 >= 0");
        return 0;
    }
    if (d2 >= 0)
        return 0;
    // Moves just far enough to show the far edge, but never past the near edge. For a view at 100
    // of size 200 and a target at 350 of size 50, d1 is -250 and d2 is -100, so the move is 100.
    // With size 500, d2 is -550 and the move is 250, which puts the target's start at the view's
    // edge.
    return -(d1 > d2 ? d1 : d2);
}

// Must follow UpdateMetrics, which sets the canvas width used here as the document's first width.
void ClearSizes(TPageLayout* self)
{
    self->fDocWidth = self->fCanvasWidth;
    self->fDocHeight = 0;
}

// The flags have to go with the bars, because VisibleWidth and VisibleHeight read them to decide
// whether a bar takes up room.
void HideBars(TPageLayout* self)
{
    TBrowserPane_ShowScrollBar(self->fPane, kVertical, 0);
    TBrowserPane_ShowScrollBar(self->fPane, kHorizontal, 0);
    self->fFlag &= ~(TOVA_LAYOUT_VBAR | TOVA_LAYOUT_HBAR);
}

// One axis of the scroll-bar check: shows the bar when the document is
// longer than the visible size and hands the shown bar its values.
void UpdateBar(TPageLayout* self, int32_t bar)
{
    if (TPageLayout_ScrollingMode(self) == TOVA_LAYOUT_SCROLL_NO)
        return;
    const bool vertical = bar == kVertical;
    const uint32_t flag = vertical ? TOVA_LAYOUT_VBAR : TOVA_LAYOUT_HBAR;
    const int32_t visible = vertical ? TPageLayout_VisibleHeight(self) : TPageLayout_VisibleWidth(self);
    const int32_t extent = vertical ? self->fDocHeight : self->fDocWidth;
    // Bars are only ever shown here; taking them away is left to HideBars. A bar that is already
    // up still gets new values below, even when the document has become shorter than the view.
    if (visible < extent && !(self->fFlag & flag)) {
        TBrowserPane_ShowScrollBar(self->fPane, bar, 1);
        self->fFlag |= flag;
    }
    if (self->fFlag & flag)
        TBrowserPane_SetScrollBar(self->fPane, bar, vertical ? self->fScrollY : self->fScrollX, visible, extent);
}

// The bars in the order given; showing one can shrink the other axis, which
// is then checked again.
void UpdateBarsFrom(TPageLayout* self, int32_t first)
{
    const int32_t second = 1 - first;
    const uint32_t first_flag = first == kVertical ? TOVA_LAYOUT_VBAR : TOVA_LAYOUT_HBAR;
    const uint32_t second_flag = first == kVertical ? TOVA_LAYOUT_HBAR : TOVA_LAYOUT_VBAR;
    const uint32_t before = self->fFlag;
    UpdateBar(self, first);
    // Take a host 800 wide, bars of 16 and a document 790 wide in the automatic mode. Showing the
    // vertical bar cuts the visible width from 800 to 784, so the horizontal bar is now needed
    // too; that one takes 16 off the height, and the vertical bar must be given the smaller
    // visible size. If the first bar's state does not change, the second is not looked at.
    if ((self->fFlag ^ before) & first_flag) {
        const uint32_t middle = self->fFlag;
        UpdateBar(self, second);
        if ((self->fFlag ^ middle) & second_flag)
            UpdateBar(self, first);
    }
}

// The up to four strips of the visible rectangle that a move by (dx, dy)
// exposes; the count made.
int32_t ExposedStrips(const TRect& visible, int32_t dx, int32_t dy, TRect out[4])
{
    // Each axis that moves adds one strip. For a view of 800 by 600 moved by (10, 20) they are the
    // bottom 20 rows at full width and the right 10 columns of the upper 580 rows. The move must
    // be smaller than the view on both axes, which ScrollBy makes sure of by redrawing everything
    // otherwise.
    int32_t n = 0;
    const int32_t ax = dx < 0 ? -dx : dx;
    const int32_t ay = dy < 0 ? -dy : dy;
    if (dy > 0)
        TRect_SetXYWH(&out[n++], visible.fX, visible.fY + visible.fHeight - ay, visible.fWidth, ay);
    else if (dy < 0)
        TRect_SetXYWH(&out[n++], visible.fX, visible.fY, visible.fWidth, ay);
    // The side strips leave out the rows the top or bottom strip covers.
    const int32_t top = dy < 0 ? visible.fY + ay : visible.fY;
    const int32_t height = visible.fHeight - ay;
    if (dx > 0)
        TRect_SetXYWH(&out[n++], visible.fX + visible.fWidth - ax, top, ax, height);
    else if (dx < 0)
        TRect_SetXYWH(&out[n++], visible.fX, top, ax, height);
    return n;
}

// Paints what is waiting even while painting is held, then puts back just the hold bits that were
// set. ScrollBy calls it before changing the position, so the waiting areas are painted at the old
// one.
void RepaintPending(TBrowserPane* pane)
{
    if (!(pane->fPaneFlag & TOVA_PANE_NEEDS_UPDATE))
        return;
    const uint32_t held = pane->fPaneFlag & TOVA_PANE_PAINT_HOLD;
    pane->fPaneFlag &= ~TOVA_PANE_PAINT_HOLD;
    (void)TBrowserPane_RepaintNow(pane);
    pane->fPaneFlag |= held;
}

// The page y of a block: its top plus its parent's page position; false for
// a block that is not placed.
bool BlockPageY(TPageEditor* editor, tova_pix block, int32_t* out_y)
{
    if (!IsType(editor, block, TOVA_EDITOR_TYPEID_BLOCK))
        return false;
    const TEditorBlockItem record = ReadItem<TEditorBlockItem>(editor, block);
    // INT_MIN marks a block without a place yet, so it must be caught before the parent's position
    // is added to it.
    if (record.fY == INT_MIN)
        return false;
    int32_t x = 0;
    int32_t y = 0;
    (void)TPageEditor_ItemPagePosition(editor, TTree_Parent(&editor->fTree, block), &x, &y);
    *out_y = record.fY + y;
    return true;
}

// Looks at direct children only, not deeper, and gives nil when none has the type.
tova_pix FirstOfType(TPageEditor* editor, tova_pix parent, uint32_t type)
{
    for (tova_pix p = TTree_FirstChild(&editor->fTree, parent); p != tova_pix_nil; p = TTree_Next(&editor->fTree, p))
        if (TPageEditor_ItemTypeID(editor, p) == type)
            return p;
    return tova_pix_nil;
}

// The block under a row's first cell.
tova_pix RowBlock(TPageEditor* editor, tova_pix row)
{
    const tova_pix cell = FirstOfType(editor, row, TOVA_EDITOR_TYPEID_TCELL);
    return cell == tova_pix_nil ? tova_pix_nil : FirstOfType(editor, cell, TOVA_EDITOR_TYPEID_BLOCK);
}

// The page y a fragment's box stands at, by its type; false for a type
// without a position.
bool FragmentY(TPageEditor* editor, tova_pix box, int32_t* out_y)
{
    TTree* tree = &editor->fTree;
    tova_pix block = tova_pix_nil;
    switch (TPageEditor_ItemTypeID(editor, box)) {
    case TOVA_EDITOR_TYPEID_BLOCK:
        block = box;
        break;
    // A table body has no position of its own here, so it stands where the block in the first cell
    // of its first row stands.
    case TOVA_EDITOR_TYPEID_TBODY: {
        const tova_pix row = FirstOfType(editor, box, TOVA_EDITOR_TYPEID_TROW);
        block = row == tova_pix_nil ? tova_pix_nil : RowBlock(editor, row);
        break;
    }
    case TOVA_EDITOR_TYPEID_TROW:
        block = RowBlock(editor, box);
        break;
    // Columns and column groups take the position of the nearest block around them.
    case TOVA_EDITOR_TYPEID_TCOL:
    case TOVA_EDITOR_TYPEID_TCOLGROUP:
        block = TPageEditor_FindAncestorByType(editor, box, TOVA_EDITOR_TYPEID_BLOCK);
        break;
    case TOVA_EDITOR_TYPEID_INLINE:
    case TOVA_EDITOR_TYPEID_LINEBREAK:
        return TPageEditor_LinePageY(editor, box, out_y);
    default:
        return false;
    }
    (void)tree;
    return BlockPageY(editor, block, out_y);
}

// The fragment's name from the content's character set to the page's; false
// when it cannot be converted or does not fit.
bool FragmentToPage(const TBrowserPane* pane, const char* text, int32_t length, char* out, int32_t max,
                    int32_t* out_length)
{
    const TBrowserDocument* document = pane->fDocument;
    const int32_t source = document ? document->fCharSet : TOVA_CHARSET_NONE;
    const int32_t target = document ? document->fInternalCharSet : TOVA_CHARSET_NONE;
    // Without a document, with either character set unset, or with both the same, the bytes are
    // copied as they are.
    if (source == TOVA_CHARSET_NONE || target == TOVA_CHARSET_NONE || source == target) {
        // A length equal to max is refused as well, since the closing zero needs a byte: a buffer
        // of 64 takes a name of 63.
        if (length >= max)
            return false;
        std::memcpy(out, text, size_t(length));
        *out_length = length;
    } else {
        // The size asked first bounds what the conversion writes.
        int32_t consumed = length;
        const int32_t needed = CharSet_TranscodeSS(nullptr, text, &consumed, target, source);
        if (needed < 0 || needed >= max || consumed != length)
            return false;
        // The sizing call wrote to consumed, so it is set again before the real conversion. In
        // both calls a value other than length means that part of the name was not converted.
        consumed = length;
        *out_length = CharSet_TranscodeSS(out, text, &consumed, target, source);
        if (*out_length < 0 || consumed != length)
            return false;
    }
    out[*out_length] = 0;
    return true;
}

// Moves the focus to the anchor only if the owner's word has its lowest bit set and the target is
// focusable and shown. The outcome of the move is dropped, so it has no effect on the scrolling
// already done.
void FocusAnchor(TPageLayout* self, int32_t target)
{
    if (!target || !self->fOwner || !(*self->fOwner & 0x1))
        return;
    TPageDepot* depot = &self->fPane->fPageDepot;
    const TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, tova_pix(target));
    TOVA_ASSERT_MSG(t.fCommon.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET,
                    "ft->uCommon.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET");
    if (t.fCommon.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET && (t.fEventTargetFlag & TOVA_EVENTTARGET_FOCUSABLE) &&
        TPageDepot_IsFocusTargetShown(depot, &t))
        (void)TBrowserWindow_MoveFocusTo(self->fPane->fWindow, self->fPane, target, 0, 0, 0);
}

}  // namespace

// Clears the whole object without freeing anything it held, so a layout in use must be torn down
// first. The owner and pane pointers are kept and must outlive the layout. Without a pane, class
// or browser the editor gets no preferences and no rules.
void TPageLayout_Setup(TPageLayout* self, const uint32_t* in_owner, TBrowserPane* in_pane)
{
    std::memset(static_cast<void*>(self), 0, sizeof(*self));
    self->fOwner = in_owner;
    self->fPane = in_pane;
    // -1 stands for "nothing pending", because 0 is a real position.
    self->fPendingX = self->fPendingY = -1;
    self->fPendingFocusIndex = -1;
    self->fPendingFocusOffset = -1;
    self->fPendingFocusTarget = 0;
    self->fAnchorIndex = -1;
    self->fSelStart = self->fSelEnd = -1;
    self->fSelectedItemKind = -1;
    TPageLayout_ResetBackground(self);
    TBrowser* browser = in_pane && in_pane->fClass ? in_pane->fClass->fBrowser : nullptr;
    TPageEditor_Setup(&self->fEditor, browser ? &browser->fEditorPref : nullptr, in_pane);
    self->fEditor.fRules = browser ? browser->fEditorRules : 0u;
    // A layout of its own (not embedded in the pane) is the one its editor
    // serves.
    self->fEditor.fPageLayout = self;
}

// Stop returns at once for a layout that is not started, so the item stats are freed separately
// and go in either case.
void TPageLayout_Teardown(TPageLayout* self)
{
    TPageEditor_FreeItemStats(&self->fEditor);
    TPageLayout_Stop(self);
}

// Resets the colour and the image only. The flag for a fixed background stays until Stop clears
// it.
void TPageLayout_ResetBackground(TPageLayout* self)
{
    self->fCanvasColor = 0xFFFFFF;
    self->fCanvasStyle.fBack.fBackgroundImage = 0;
}

void TPageLayout_SetBackground(TPageLayout* self, uint32_t in_color, const TEditorBlockExStyle* in_record)
{
    self->fCanvasColor = in_color;
    self->fCanvasStyle = *in_record;
    // A fixed background does not move with the page, so its pixels cannot be shifted on a scroll;
    // with this flag ScrollBy redraws the whole view.
    if (in_record->fBack.fBackgroundAttachment == TOVA_LAYOUT_ATTACHMENT_FIXED)
        self->fFlag |= TOVA_LAYOUT_FIXED_BACKGROUND;
}

void TPageLayout_SetFrameMargins(TPageLayout* self, int32_t in_width, int32_t in_height, int32_t in_mode)
{
    self->fMarginWidth = in_width;
    self->fMarginHeight = in_height;
    self->fFlag = (self->fFlag & ~TOVA_LAYOUT_SCROLLMODE) | (uint32_t(in_mode) & TOVA_LAYOUT_SCROLLMODE);
}

void TPageLayout_GetFrameMargins(const TPageLayout* self, int32_t* out_width, int32_t* out_height, int32_t* out_mode)
{
    *out_width = self->fMarginWidth;
    *out_height = self->fMarginHeight;
    *out_mode = int32_t(self->fFlag & TOVA_LAYOUT_SCROLLMODE);
}

// Stored in the two bits from bit 3, so 2 becomes 0x10; 0 means no override. Stop keeps only the
// frame's mode, so an override has to be set again after Stop, or after a Start that stopped a
// running page.
void TPageLayout_SetScrollOverride(TPageLayout* self, int32_t in_override)
{
    self->fFlag = (self->fFlag & ~TOVA_LAYOUT_SCROLLOVERRIDE) | ((uint32_t(in_override) & 0x3) << 3);
}

int32_t TPageLayout_ScrollingMode(const TPageLayout* self)
{
    switch ((self->fFlag & TOVA_LAYOUT_SCROLLOVERRIDE) >> 3) {
    case 1:
        return TOVA_LAYOUT_SCROLL_AUTO;
    case 2:
        return TOVA_LAYOUT_SCROLL_YES;
    case 3:
        return TOVA_LAYOUT_SCROLL_NO;
    default:
        return int32_t(self->fFlag & TOVA_LAYOUT_SCROLLMODE);
    }
}

// In the automatic mode UpdateMetrics has already taken the bar off fViewWidth, so its width is
// added back while the bar is not shown. With a host 800 wide and a bar of 16, fViewWidth is 784
// and the result is 800 without the vertical bar and 784 with it. In the other modes nothing was
// taken off.
int32_t TPageLayout_VisibleWidth(const TPageLayout* self)
{
    if ((self->fFlag & TOVA_LAYOUT_VBAR) || TPageLayout_ScrollingMode(self) != TOVA_LAYOUT_SCROLL_AUTO)
        return self->fViewWidth;
    return self->fViewWidth + self->fPane->fDisplay.fBarSize[kVertical];
}

int32_t TPageLayout_VisibleHeight(const TPageLayout* self)
{
    if ((self->fFlag & TOVA_LAYOUT_HBAR) || TPageLayout_ScrollingMode(self) != TOVA_LAYOUT_SCROLL_AUTO)
        return self->fViewHeight;
    return self->fViewHeight + self->fPane->fDisplay.fBarSize[kHorizontal];
}

void TPageLayout_VisibleRect(const TPageLayout* self, TRect* out_rect)
{
    TRect_SetXYWH(out_rect, 0, 0, TPageLayout_VisibleWidth(self), TPageLayout_VisibleHeight(self));
}

void TPageLayout_VisibleRectInset(const TPageLayout* self, int32_t in_margin, TRect* out_rect)
{
    TOVA_ASSERT_MSG(in_margin >= 0, "in_margin >= 0");
    // The rect is relative to the view, so the document's origin lies at minus the scroll
    // position.
    if (in_margin == TOVA_LAYOUT_WHOLE_DOCUMENT) {
        TRect_SetXYWH(out_rect, -self->fScrollX, -self->fScrollY, self->fDocWidth, self->fDocHeight);
        return;
    }
    // The margin widens the rect on all sides: 10 around 800 by 600 gives 820 by 620 at (-10,
    // -10). A margin near INT_MAX would overflow when doubled, so the sum is made in 64 bits and
    // held at INT_MAX.
    const auto held = [](int64_t v) { return int32_t(v > INT_MAX ? INT_MAX : v); };
    TRect_SetXYWH(out_rect, -in_margin, -in_margin, held(int64_t(TPageLayout_VisibleWidth(self)) + 2 * int64_t(in_margin)),
                  held(int64_t(TPageLayout_VisibleHeight(self)) + 2 * int64_t(in_margin)));
}

void TPageLayout_UpdateMetrics(TPageLayout* self)
{
    TBrowserPane_HostSize(self->fPane, &self->fViewWidth, &self->fViewHeight);
    const TPaneDisplayState& display = self->fPane->fDisplay;
    // A fixed canvas replaces only the canvas size; the view still follows the host.
    if (display.fFixedCanvas) {
        self->fCanvasWidth = display.fCanvasSize[0];
        self->fCanvasHeight = display.fCanvasSize[1];
    } else {
        self->fCanvasWidth = self->fViewWidth;
        self->fCanvasHeight = self->fViewHeight;
    }
    // Only the automatic mode sets room aside for both bars in advance, shown or not. VisibleWidth
    // and VisibleHeight depend on this and must be changed together with it.
    if (TPageLayout_ScrollingMode(self) != TOVA_LAYOUT_SCROLL_AUTO)
        return;
    self->fViewWidth = AtLeastZero(self->fViewWidth - display.fBarSize[kVertical]);
    self->fCanvasWidth = AtLeastZero(self->fCanvasWidth - display.fBarSize[kVertical]);
    self->fViewHeight = AtLeastZero(self->fViewHeight - display.fBarSize[kHorizontal]);
    self->fCanvasHeight = AtLeastZero(self->fCanvasHeight - display.fBarSize[kHorizontal]);
}

tova_bool TPageLayout_Start(TPageLayout* self)
{
    // A new page of a started view lets the old page's tree go first.
    TPageLayout_Stop(self);
    // The metrics come before ClearSizes, which takes the document's first width from the canvas
    // width.
    TPageLayout_UpdateMetrics(self);
    self->fScrollX = self->fScrollY = 0;
    ClearSizes(self);
    TPageLayout_ResetBackground(self);
    // On failure STARTED stays clear, so drawing falls back to a plain fill and scrolling does
    // nothing.
    if (!TPageEditor_Init(&self->fEditor))
        return 0;
    self->fFlag |= TOVA_LAYOUT_STARTED;
    TRect_SetXYWH(&self->fFrameRect, 0, 0, 0, 0);
    TRect_SetXYWH(&self->fDrawnRect, 0, 0, 0, 0);
    return 1;
}

void TPageLayout_Stop(TPageLayout* self)
{
    if (!Started(self))
        return;
    HideBars(self);
    TPageEditor_Tidy(&self->fEditor);
    // Only the frame's scrolling mode survives; the override, the bar flags, the fixed background
    // and the positioned mark all go. The pending scroll is not held in the flags and stays, so
    // one set before Start is still applied to the new page.
    self->fFlag &= TOVA_LAYOUT_SCROLLMODE;
    TPageLayout_ResetBackground(self);
}

tova_bool TPageLayout_IsStarted(const TPageLayout* self) { return Started(self); }

int32_t TPageLayout_ShowScrollBarsIfForced(TPageLayout* self)
{
    // The bars go up before the measuring below, so that a host size changed by them is the one
    // stored.
    if (TPageLayout_ScrollingMode(self) == TOVA_LAYOUT_SCROLL_YES) {
        TBrowserPane_ShowScrollBar(self->fPane, kVertical, 1);
        TBrowserPane_ShowScrollBar(self->fPane, kHorizontal, 1);
        self->fFlag |= TOVA_LAYOUT_VBAR | TOVA_LAYOUT_HBAR;
    }
    TPageLayout_UpdateMetrics(self);
    return 0;
}

int32_t TPageLayout_FormatStep(TPageLayout* self)
{
    return Started(self) ? TPageEditor_FormatStep(&self->fEditor) : 1;
}

void TPageLayout_Draw(TPageLayout* self, void* in_context, const TRect* in_rect)
{
    // An empty rect means nothing to draw, while a null one stands for the whole view.
    if (in_rect && TRect_IsEmpty(in_rect))
        return;
    const uint32_t start = tovaGetTickCountPeer();
    if (Started(self) && self->fEditor.fTopItem != tova_pix_nil) {
        if (in_context)
            TPageEditor_DrawPage(&self->fEditor, static_cast<TDisplayContext*>(in_context), in_rect);
        else
            TPageEditor_Draw(&self->fEditor, in_rect);
    } else {
        TRect visible;
        TPageLayout_VisibleRect(self, &visible);
        // fDrawnRect holds the requested rect only while the fill runs and the whole visible rect
        // afterwards.
        self->fDrawnRect = in_rect ? *in_rect : visible;
        TBrowserPane_FillRect(self->fPane, 0xFFFFFF, &visible, static_cast<TDisplayContext*>(in_context));
        self->fDrawnRect = visible;
    }
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32.
    const int32_t took = int32_t(tovaGetTickCountPeer() - start);
    TBrowser* browser = self->fPane->fClass ? self->fPane->fClass->fBrowser : nullptr;
    if (browser && took > browser->fLongestDraw)
        browser->fLongestDraw = took;
}

void TPageLayout_MoveScroll(TPageLayout* self, int32_t in_x, int32_t in_y, tova_bool in_redraw)
{
    if (!Started(self) || (in_x == self->fScrollX && in_y == self->fScrollY))
        return;
    // A place far off the view is a move to the document's edge, never one
    // that wraps round.
    const auto delta = [](int32_t to, int32_t from) {
        // The difference of two 32-bit positions may not fit in 32 bits: INT_MIN from position 100
        // is held at INT_MIN, which ScrollBy then cuts to -100.
        const int64_t d = int64_t(to) - from;
        return int32_t(d < INT_MIN ? INT_MIN : d > INT_MAX ? INT_MAX : d);
    };
    TPageLayout_ScrollBy(self, delta(in_x, self->fScrollX), delta(in_y, self->fScrollY), in_redraw);
}

// Holds both deltas inside the document, changes the position, and then either shifts the pixels
// and paints the strips laid bare or redraws the whole view.
void TPageLayout_ScrollBy(TPageLayout* self, int32_t in_dx, int32_t in_dy, tova_bool in_redraw)
{
    if (!Started(self) || (self->fFlag & TOVA_LAYOUT_SCROLLMODE) == TOVA_LAYOUT_SCROLLMODE)
        return;
    const int32_t width = TPageLayout_VisibleWidth(self);
    const int32_t height = TPageLayout_VisibleHeight(self);
    const int32_t dy = ClampDelta(self->fScrollY, height, self->fDocHeight, in_dy);
    const int32_t dx = ClampDelta(self->fScrollX, width, self->fDocWidth, in_dx);
    if (dx == 0 && dy == 0)
        return;
    TBrowserPane* pane = self->fPane;
    RepaintPending(pane);
    self->fScrollX += dx;
    self->fScrollY += dy;
    // Without a redraw only the position changes; the bars, the painting and NotifyViewMoved are
    // left to the caller.
    if (!in_redraw)
        return;
    // Shifting pixels is no use when the move covers the whole view, as nothing on screen would
    // remain, and is not possible when the pane cannot scroll its area.
    const bool full = (self->fFlag & TOVA_LAYOUT_FIXED_BACKGROUND) || (dy < 0 ? -dy : dy) >= height ||
                      (dx < 0 ? -dx : dx) >= width || !TBrowserPane_CanScrollArea(pane);
    TRect visible;
    TPageLayout_VisibleRect(self, &visible);
    if (full) {
        TPageDepot_ResetDrawState(&pane->fPageDepot);
        TPageLayout_UpdateScrollBars(self);
        TPageLayout_UpdateScrollBarsH(self);
        TPageEditor_Draw(&self->fEditor, &visible);
    } else {
        TRect strips[4];
        const int32_t count = ExposedStrips(visible, dx, dy, strips);
        // The pixels move against the scroll: going down by 20 shifts them up by 20 and leaves the
        // bottom 20 rows to be painted.
        TBrowserPane_ScrollArea(pane, nullptr, &visible, -dx, -dy);
        TPageLayout_UpdateScrollBars(self);
        for (int32_t i = 0; i < count; ++i)
            TBrowserPane_InvalidateVisible(pane, &strips[i]);
        (void)TBrowserPane_RepaintNow(pane);
    }
    TPageLayout_NotifyViewMoved(self);
}

void TPageLayout_NotifyViewMoved(TPageLayout* self)
{
    TRect visible;
    TPageLayout_VisibleRect(self, &visible);
    // The depot is told in page coordinates: a view of 800 by 600 scrolled down by 300 is reported
    // as (0, 300) with the same size.
    TRect_Offset(&visible, self->fScrollX, self->fScrollY);
    TPageDepot_ViewMoved(&self->fPane->fPageDepot, &visible);
    TBrowserPane_ViewMoved(self->fPane);
}

// Only stores the request, which ApplyPendingScroll carries out later; a negative y means no
// position is pending. A focus target or offset still waiting from before is dropped.
void TPageLayout_SetPendingScroll(TPageLayout* self, int32_t in_x, int32_t in_y, int32_t in_focus_index)
{
    self->fPendingX = in_x;
    self->fPendingY = in_y;
    self->fPendingFocusIndex = in_focus_index;
    self->fPendingFocusTarget = 0;
    self->fPendingFocusOffset = -1;
}

// The rect is in page coordinates. The view sizes are used instead of the visible ones, so in the
// automatic mode the target also stays clear of the room kept for a bar that is not shown yet.
void TPageLayout_ScrollDelta(const TPageLayout* self, const TRect* in_rect, int32_t* out_dx, int32_t* out_dy)
{
    *out_dy = AxisDelta(self->fScrollY, self->fViewHeight, in_rect->fY, in_rect->fHeight);
    *out_dx = AxisDelta(self->fScrollX, self->fViewWidth, in_rect->fX, in_rect->fWidth);
}

void TPageLayout_ScrollIntoView(TPageLayout* self, const TRect* in_rect)
{
    int32_t dx = 0;
    int32_t dy = 0;
    TPageLayout_ScrollDelta(self, in_rect, &dx, &dy);
    TPageLayout_ScrollBy(self, dx, dy, 1);
}

// Stores a position instead of a delta, so it still holds if the view scrolls before
// ApplyPendingScroll uses it.
void TPageLayout_PendScrollIntoView(TPageLayout* self, const TRect* in_rect)
{
    int32_t dx = 0;
    int32_t dy = 0;
    TPageLayout_ScrollDelta(self, in_rect, &dx, &dy);
    self->fPendingX = self->fScrollX + dx;
    self->fPendingY = self->fScrollY + dy;
}

void TPageLayout_Resize(TPageLayout* self)
{
    TBrowserPane* pane = self->fPane;
    if (!Started(self) || pane->fDisplay.fTearingDown)
        return;
    TPageDepot* depot = &pane->fPageDepot;
    int32_t max_width = INT_MAX;
    int32_t max_height = INT_MAX;
    // The limits are read before the metrics change and again afterwards; if either has shrunk,
    // the scaling kept for images is cleared before the page is formatted again.
    TPageDepot_MaxImageSize(depot, &max_width, &max_height);
    // With the bars gone, the new formatting decides afresh whether they are needed. In the other
    // modes they stay as they are.
    if (TPageLayout_ScrollingMode(self) == TOVA_LAYOUT_SCROLL_AUTO)
        HideBars(self);
    TPageLayout_UpdateMetrics(self);
    ClearSizes(self);
    if (TPageDepot_FitsImages(depot)) {
        int32_t now_width = INT_MAX;
        int32_t now_height = INT_MAX;
        TPageDepot_MaxImageSize(depot, &now_width, &now_height);
        if (now_width < max_width || now_height < max_height)
            TPageDepot_ClearImageScaling(depot);
    }
    TEditorFormatRequest request{};
    request.fMode = 0;
    request.fTimeLeft = -1;
    (void)TPageEditor_FormatAll(&self->fEditor, &request);
}

void TPageLayout_HandleEvent(TPageLayout* self, const TAWSEvent* in_event)
{
    TPageEditor_HandleEvent(&self->fEditor, in_event);
}

void TPageLayout_UpdateScrollBars(TPageLayout* self) { UpdateBarsFrom(self, kVertical); }

void TPageLayout_UpdateScrollBarsH(TPageLayout* self) { UpdateBarsFrom(self, kHorizontal); }

// Returns 1 when it asks for a move. Separately, out_handled tells whether the fragment is
// settled: it stays 0 while formatting is not done or the box has no position, so the caller can
// try again later.
int32_t TPageLayout_ScrollToFragment(TPageLayout* self, tova_bool* out_handled, int32_t* out_target,
                                     tova_bool in_redraw)
{
    TOVA_ASSERT_MSG(Started(self), "(self->fFlag & TOVA_LAYOUT_STARTED) != 0");
    *out_handled = 0;
    *out_target = 0;
    TBrowserPane* pane = self->fPane;
    TPageEditor* editor = &self->fEditor;
    const TContent* content = pane->fContent;
    if (!content || !TContent_FragmentText(content) || !(editor->fEditorFlag & TOVA_EDITOR_FLAG_FORMAT_DONE))
        return 0;
    // The content keeps its fragment escaped, with its '#'.
    const TString fragment = TContent_UnescapedFragment(content);
    if (!fragment)
        return 0;
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(fragment));
    const int32_t length = TString_Length(fragment);
    const int32_t skip = length > 0 && text[0] == '#' ? 1 : 0;
    char name[TOVA_CONTENT_FRAGMENT_MAX];
    int32_t name_length = 0;
    // The text belongs to the locked string, so the name is copied out before the string is
    // unlocked and freed.
    const bool named = FragmentToPage(pane, text + skip, length - skip, name, int32_t(sizeof name), &name_length);
    tova_std_vhandle_unlock(fragment);
    tova_std_vhandle_free(fragment);
    if (!named)
        return 0;
    TPageNamedItem item;
    // A name the page does not have counts as handled and takes the view to the top.
    if (!TPageDepot_FindNamedItem(&pane->fPageDepot, name, name_length, &item)) {
        *out_handled = 1;
        if (self->fScrollX == 0 && self->fScrollY == 0)
            return 0;
        TPageLayout_MoveScroll(self, 0, 0, in_redraw);
        return 1;
    }
    TOVA_ASSERT_MSG(item.fNamedItemType & kNamedItemDestAnchor,
                    "named_item->uObject.fNamedItemType & TOVA_NAMEDITEM_TYPE_FLAG_DESTANCHOR");
    tova_pix box = tova_pix_nil;
    if (item.fElement != tova_pix_nil)
        box = TPageEditor_ElementBoxPix(editor, item.fElement);
    if (box == tova_pix_nil) {
        *out_handled = 1;
        return 0;
    }
    int32_t y = 0;
    // The box exists but has no position that can be used, so the fragment is left unhandled.
    if (!FragmentY(editor, box, &y))
        return 0;
    *out_handled = 1;
    *out_target = item.fFocusTarget;
    if (y == self->fScrollY)
        return 0;
    // Only the vertical position follows the anchor; the horizontal one stays.
    TPageLayout_MoveScroll(self, self->fScrollX, y, in_redraw);
    return 1;
}

int32_t TPageLayout_PositionAtFragment(TPageLayout* self, tova_bool in_redraw)
{
    if (!Started(self))
        return 0;
    if (!TBrowserPane_ContentPositionable(self->fPane)) {
        // Marked as positioned although nothing moved, so that ApplyPendingScroll does not ask
        // again.
        self->fFlag |= TOVA_LAYOUT_POSITIONED;
        return 0;
    }
    // Cleared first, so that the mark afterwards reflects this attempt alone.
    self->fFlag &= ~TOVA_LAYOUT_POSITIONED;
    tova_bool handled = 0;
    int32_t target = 0;
    const int32_t result = TPageLayout_ScrollToFragment(self, &handled, &target, in_redraw);
    if (handled) {
        self->fFlag |= TOVA_LAYOUT_POSITIONED;
        FocusAnchor(self, target);
    }
    TPageDepot_SettleFocus(&self->fPane->fPageDepot);
    return result;
}

// Carries out a waiting scroll request once the document is long enough, or goes to the content's
// fragment when no position is pending. Returns 1 only if the view is to move, and may be called
// repeatedly while the page is being formatted.
int32_t TPageLayout_ApplyPendingScroll(TPageLayout* self, tova_bool in_redraw)
{
    if (self->fPendingFocusOffset >= 0)
        return 0;
    const bool done = (self->fEditor.fEditorFlag & TOVA_EDITOR_FLAG_FORMAT_DONE) != 0;
    if (!self->fPendingFocusTarget && self->fPendingY < 0) {
        const TContent* content = self->fPane->fContent;
        if (content && TContent_FragmentText(content))
            return (self->fFlag & TOVA_LAYOUT_POSITIONED) ? 0 : TPageLayout_PositionAtFragment(self, in_redraw);
        // With neither a position nor a fragment to go to, the page counts as positioned once
        // formatting is done or an anchor index is set, and the focus is settled that one time.
        if (!(self->fFlag & TOVA_LAYOUT_POSITIONED) && (done || self->fAnchorIndex >= 0)) {
            self->fFlag |= TOVA_LAYOUT_POSITIONED;
            TPageDepot_SettleFocus(&self->fPane->fPageDepot);
        }
        return 0;
    }
    if (self->fPendingY < 0)
        return 0;
    const int32_t width = TPageLayout_VisibleWidth(self);
    const int32_t height = TPageLayout_VisibleHeight(self);
    // With 600 visible of 1200, the furthest position is 600, so a pending 1000 waits while
    // formatting goes on. When formatting is done and the page is still too short, the view stays
    // where it is, unless KEEP_PENDING is set; then the request is cut to 600 below.
    if (self->fDocHeight - height < self->fPendingY) {
        if (!done)
            return 0;
        if (!(self->fFlag & TOVA_LAYOUT_KEEP_PENDING)) {
            self->fPendingX = self->fScrollX;
            self->fPendingY = self->fScrollY;
        }
    }
    int32_t x = self->fPendingX;
    int32_t y = self->fPendingY;
    // The request is used up here, after its values were copied, so later calls do not scroll
    // again.
    self->fPendingX = self->fPendingY = -1;
    self->fFlag |= TOVA_LAYOUT_POSITIONED;
    if (x > self->fDocWidth - width)
        x = self->fDocWidth - width;
    if (y > self->fDocHeight - height)
        y = self->fDocHeight - height;
    // For a document shorter than the view the limit above is negative, for example 300 - 600 =
    // -300, and becomes 0 here.
    x = AtLeastZero(x);
    y = AtLeastZero(y);
    // Compared before the move, because MoveScroll changes the position it is compared with.
    const bool moved = x != self->fScrollX || y != self->fScrollY;
    TPageLayout_MoveScroll(self, x, y, in_redraw);
    TPageDepot_SettleFocus(&self->fPane->fPageDepot);
    return moved ? 1 : 0;
}

void TPageLayout_ClearShared(uint32_t* inout_word) { *inout_word = 0; }

}  // namespace tova2
