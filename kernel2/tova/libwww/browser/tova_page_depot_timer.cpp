// The page depot's timer list, blinking text, marquees and refresh.
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_page_depot_timer.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/browser/tova_page_layout_neighbours.h"

namespace tova2 {

namespace {

// Layout item types the blink and marquee walks look for.
constexpr uint32_t kBlockType = 10;
constexpr uint32_t kParagraphType = 18;
constexpr uint32_t kMarqueeType = 37;

constexpr int32_t kBlinkDurationPref = 6;
constexpr int32_t kBlinkOffPref = 7;
constexpr int32_t kBlinkOnPref = 8;
constexpr int32_t kShowSteadily = 32;

int32_t Now() { return int32_t(tovaGetTickCountPeer()); }

int32_t BlinkSetting(TPageDepot* depot, int32_t index, int32_t fallback)
{
    const TBrowser* browser = DepotBrowser(depot);
    return browser ? browser->fPref.fValue[index] : fallback;
}
int32_t BlinkDuration(TPageDepot* depot) { return BlinkSetting(depot, kBlinkDurationPref, -1); }

tova_bool MarqueeWhileVisible() { return gTova2DepotSettings && gTova2DepotSettings->fMarqueeWhileVisible; }

// The window's flag 0x1 stops every blink and marquee of its panes.
bool WindowStopsMotion(const TPageDepot* depot)
{
    return depot->fPane && depot->fPane->fWindow && (depot->fPane->fWindow->fWindowFlag & 0x1);
}

const TDepotLayoutProcs* Layout() { return gTova2DepotLayout; }

bool MarqueeBox(TPageDepot* depot, tova_pix element_item, TDepotMarqueeBox* out)
{
    *out = TDepotMarqueeBox{};
    return Layout() && Layout()->fMarqueeBox && Layout()->fMarqueeBox(depot->fPane, element_item, out);
}

void VisibleRect(TPageDepot* depot, TRect* out)
{
    TRect_SetXYWH(out, 0, 0, depot->fPane ? depot->fPane->fDisplay.fVisibleWidth : 0,
                  depot->fPane ? depot->fPane->fDisplay.fVisibleHeight : 0);
}

// Page to pane coordinates.
void ToPane(TPageDepot* depot, TRect* rect)
{
    if (depot->fPane)
        TRect_Offset(rect, -depot->fPane->fPageLayout.fScrollX, -depot->fPane->fPageLayout.fScrollY);
}

bool Intersects(const TRect& a, const TRect& b) { return TRect_IntersectRect(&a, &b, nullptr); }

bool IsVertical(int32_t direction) { return direction == TOVA_MARQUEE_DIR_UP || direction == TOVA_MARQUEE_DIR_DOWN; }

// v when it is at least 1, else 0.
int32_t AtLeastZero(int32_t v) { return v >= 1 ? v : 0; }
int32_t AtMostZero(int32_t v) { return v < 0 ? v : 0; }

tova_pix MarqueeItemOfTimer(TPageDepot* depot, tova_pix timer)
{
    for (tova_pix pix = depot->fMarqueeRoot ? TTree_FirstChild(&depot->fTree, depot->fMarqueeRoot) : tova_pix_nil;
         pix; pix = TTree_Next(&depot->fTree, pix)) {
        TDepotMarqueeItem item;
        if (DepotItem_Read(depot, pix, &item) && item.fTimer == timer)
            return pix;
    }
    return tova_pix_nil;
}

void ChainLast(TPageDepot* depot, tova_pix root, tova_pix pix)
{
    TTree_ChainChildBefore(&depot->fTree, root, tova_pix_nil, pix);
}

// ---- The blink step -----------------------------------------------------------------------------
void BlinkStep(TPageDepot* depot, tova_pix timer)
{
    if (WindowStopsMotion(depot))
        return;
    depot->fFlag ^= TOVA_DEPOT_BLINK_PHASE;
    if ((depot->fFlag & TOVA_DEPOT_BLINK_PHASE) && (depot->fFlag & TOVA_DEPOT_BLINK_OFF)) {
        depot->fFlag &= ~TOVA_DEPOT_BLINK_PHASE;
        return;
    }
    const bool phase = (depot->fFlag & TOVA_DEPOT_BLINK_PHASE) != 0;
    const int32_t now = Now();
    const bool finite = BlinkDuration(depot) >= 0;
    TRect visible;
    VisibleRect(depot, &visible);
    bool invalidated = false;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fBlinkRoot); pix; pix = TTree_Next(&depot->fTree, pix)) {
        TDepotBlinkItem item;
        if (!DepotItem_Read(depot, pix, &item) || (item.fFlag & TOVA_BLINKITEM_NOT_RUNNING))
            continue;
        if (finite && phase && now - item.fEndTick >= 0) {
            item.fFlag |= TOVA_BLINKITEM_NOT_RUNNING;
            DepotItem_Write(depot, pix, &item);
            if (Layout() && Layout()->fSetBlinkState)
                Layout()->fSetBlinkState(depot->fPane, item.fItem, kShowSteadily);
            continue;
        }
        TRect rect = item.fRect;
        ToPane(depot, &rect);
        if (depot->fPane && Intersects(rect, visible)) {
            TBrowserPane_InvalidateVisible(depot->fPane, &rect);
            invalidated = true;
        }
    }
    if (invalidated)
        TBrowserPane_RepaintNow(depot->fPane);
    if (phase)
        TPageDepot_ScheduleTimer(depot, timer, BlinkSetting(depot, kBlinkOffPref, 800));
    else if (invalidated)
        TPageDepot_ScheduleTimer(depot, timer, BlinkSetting(depot, kBlinkOnPref, 1500));
}

// ---- The marquee path ----------------------------------------------------------------------------
struct Path {
    int32_t fStart;
    int32_t fEnd;
};

Path MarqueePath(const TDepotMarqueeBox& box)
{
    const bool vertical = IsVertical(box.fDirection);
    const int32_t room = vertical ? box.fInnerHeight : box.fInnerWidth;
    const int32_t size = vertical ? box.fContentHeight : box.fContentWidth;
    const bool forward = box.fDirection == TOVA_MARQUEE_DIR_DOWN || box.fDirection == TOVA_MARQUEE_DIR_LTR;
    switch (box.fBehaviour) {
    case TOVA_MARQUEE_SLIDE:
        return forward ? Path{-size, AtLeastZero(room - size)} : Path{AtMostZero(room - size), room};
    case TOVA_MARQUEE_ALTERNATE:
        return {AtMostZero(room - size), AtLeastZero(room - size)};
    case TOVA_MARQUEE_XSCROLL:
        return {size < room ? 0 : -size, 0};
    case TOVA_MARQUEE_XSLIDE:
        return {AtMostZero(room - size), 0};
    default:
        return {-size, room};
    }
}

// The union of two content rectangles, widened by the inset or clipped to the box.
TRect RedrawRect(const TDepotMarqueeTimer& t, const TDepotMarqueeBox& box, int32_t old_x, int32_t old_y)
{
    TRect before, after, rect;
    TRect_SetXYWH(&before, box.fPageX + old_x, box.fPageY + old_y, box.fContentWidth, box.fContentHeight);
    TRect_SetXYWH(&after, box.fPageX + t.fCurrentX, box.fPageY + t.fCurrentY, box.fContentWidth,
                  box.fContentHeight);
    TRect_UnionRect(&before, &after, &rect);
    if (t.fInset != 0)
        TRect_Inset(&rect, -t.fInset, -t.fInset);
    else if (!TRect_IntersectRect(&rect, &box.fBoxRect, &rect))
        TRect_SetXYWH(&rect, 0, 0, 0, 0);
    return rect;
}

}  // namespace

// ---- Timers ----------------------------------------------------------------------------------
TDepotTimer TPageDepot_ReadTimer(TPageDepot* depot, tova_pix timer)
{
    TDepotTimer record{};
    DepotItem_Read(depot, timer, &record);
    return record;
}

TDepotMarqueeTimer TPageDepot_ReadMarqueeTimer(TPageDepot* depot, tova_pix timer)
{
    TDepotMarqueeTimer record{};
    DepotItem_Read(depot, timer, &record);
    return record;
}

int32_t TPageDepot_ScheduleTimer(TPageDepot* depot, tova_pix timer, int32_t timeout)
{
    TDepotTimer record;
    if (!DepotItem_Read(depot, timer, &record))
        return 0;
    TTree_Unchain(&depot->fTree, timer);
    record.fTimerFlag |= TOVA_PAGETIMER_FLAG_SCHEDULED;
    const int32_t now = Now();
    if (record.fTimerFlag & TOVA_PAGETIMER_FLAG_PERIODIC) {
        record.fExpiry = now + (timeout < 0 ? record.fPeriod : timeout);
    } else {
        TOVA_ASSERT_MSG(timeout >= 0, "in_timeout >= 0");
        record.fExpiry = now + (timeout < 0 ? 0 : timeout);
    }
    DepotItem_Write(depot, timer, &record);
    // Behind the last timer due no later, so that equal expiries keep their order.
    tova_pix after = TTree_LastChild(&depot->fTree, depot->fTimerRoot);
    for (; after; after = TTree_Prev(&depot->fTree, after)) {
        const TDepotTimer other = TPageDepot_ReadTimer(depot, after);
        if ((other.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED) && other.fExpiry - record.fExpiry < 1)
            break;
    }
    TTree_ChainChildAfter(&depot->fTree, depot->fTimerRoot, after, timer);
    return record.fExpiry;
}

void TPageDepot_UnscheduleTimer(TPageDepot* depot, tova_pix timer)
{
    TDepotTimer record;
    if (!DepotItem_Read(depot, timer, &record))
        return;
    record.fTimerFlag &= ~TOVA_PAGETIMER_FLAG_SCHEDULED;
    DepotItem_Write(depot, timer, &record);
    TTree_Unchain(&depot->fTree, timer);
    ChainLast(depot, depot->fTimerRoot, timer);
}

tova_bool TPageDepot_IsTimerScheduled(TPageDepot* depot, tova_pix timer)
{
    TOVA_ASSERT_MSG(timer != tova_pix_nil, "in_timer_pix");
    return (TPageDepot_ReadTimer(depot, timer).fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED) ? tova_true : tova_false;
}

void TPageDepot_FireTimer(TPageDepot* depot, tova_pix timer, const TDepotTimer* record)
{
    if (record->fTimerType == TOVA_PAGETIMER_TYPE_BLINK)
        BlinkStep(depot, timer);
    else if (record->fTimerType == TOVA_PAGETIMER_TYPE_MARQUEE)
        TPageDepot_MarqueeMove(depot, timer);
}

int32_t TPageDepot_RunDueTimer(TPageDepot* depot)
{
    if (!depot->fTimerRoot)
        return TOVA_DEPOT_NO_WAIT;
    tova_pix first = TTree_FirstChild(&depot->fTree, depot->fTimerRoot);
    if (!first)
        return TOVA_DEPOT_NO_WAIT;
    TDepotTimer record = TPageDepot_ReadTimer(depot, first);
    if ((record.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED) && Now() - record.fExpiry >= 0) {
        TPageDepot_UnscheduleTimer(depot, first);
        record.fTimerFlag &= ~TOVA_PAGETIMER_FLAG_SCHEDULED;
        TPageDepot_FireTimer(depot, first, &record);
    }
    first = TTree_FirstChild(&depot->fTree, depot->fTimerRoot);
    record = TPageDepot_ReadTimer(depot, first);
    if (!first || !(record.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED))
        return TOVA_DEPOT_NO_WAIT;
    const int32_t wait = record.fExpiry - Now();
    return wait > 0 ? wait : 0;
}

tova_pix TPageDepot_FindTimer(TPageDepot* depot, int32_t type)
{
    for (tova_pix pix = depot->fTimerRoot ? TTree_FirstChild(&depot->fTree, depot->fTimerRoot) : tova_pix_nil; pix;
         pix = TTree_Next(&depot->fTree, pix))
        if (TPageDepot_ReadTimer(depot, pix).fTimerType == type)
            return pix;
    return tova_pix_nil;
}

tova_pix TPageDepot_NewBlinkTimer(TPageDepot* depot)
{
    const TDepotTimer record{TOVA_PAGETIMER_TYPE_BLINK, 0, 0, 0};
    return DepotItem_Append(depot, depot->fTimerRoot, &record);
}

// ---- Blinking ---------------------------------------------------------------------------------
TDepotBlinkItem TPageDepot_ReadBlinkItem(TPageDepot* depot, tova_pix item)
{
    TDepotBlinkItem record{};
    DepotItem_Read(depot, item, &record);
    return record;
}

tova_pix TPageDepot_NewBlinkItem(TPageDepot* depot, tova_pix layout_item)
{
    if (!TPageDepot_IsStarted(depot))
        return tova_pix_nil;
    // A finite blink waits until its item comes into view.
    const TDepotBlinkItem item{layout_item, {}, BlinkDuration(depot) >= 0 ? TOVA_BLINKITEM_NOT_RUNNING : 0u, 0};
    return DepotItem_Append(depot, depot->fBlinkRoot, &item);
}

void TPageDepot_StartBlinkInRect(TPageDepot* depot, const TRect* rect)
{
    const tova_pix timer = TPageDepot_FindTimer(depot, TOVA_PAGETIMER_TYPE_BLINK);
    if (!timer)
        return;
    if (rect) {
        const int32_t duration = BlinkDuration(depot);
        bool any = false;
        for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fBlinkRoot); pix;
             pix = TTree_Next(&depot->fTree, pix)) {
            TDepotBlinkItem item;
            if (!DepotItem_Read(depot, pix, &item) || !Intersects(item.fRect, *rect))
                continue;
            any = true;
            if ((item.fFlag & TOVA_BLINKITEM_NOT_RUNNING) && duration >= 0) {
                item.fFlag &= ~TOVA_BLINKITEM_NOT_RUNNING;
                item.fEndTick = Now() + duration;
                DepotItem_Write(depot, pix, &item);
                if (Layout() && Layout()->fSetBlinkState)
                    Layout()->fSetBlinkState(depot->fPane, item.fItem, 0);
            }
        }
        if (!any) {
            TPageDepot_UnscheduleTimer(depot, timer);
            return;
        }
    }
    if (!TPageDepot_IsTimerScheduled(depot, timer))
        TPageDepot_ScheduleTimer(depot, timer, BlinkSetting(depot, kBlinkOnPref, 1500));
}

void TPageDepot_RebindBlinkItems(TPageDepot* depot)
{
    const TDepotLayoutProcs* layout = Layout();
    if (!layout || !layout->fElementBoxPix || !layout->fBlinkRect)
        return;
    TBrowserPane* pane = depot->fPane;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fBlinkRoot); pix; pix = TTree_Next(&depot->fTree, pix)) {
        TDepotBlinkItem item;
        if (!DepotItem_Read(depot, pix, &item))
            continue;
        tova_pix element = item.fItem;
        tova_pix box = layout->fElementBoxPix(pane, element);
        if (box && layout->fItemTypeID && layout->fItemTypeID(pane, box) == kParagraphType) {
            const tova_pix paragraph = layout->fParagraphOf ? layout->fParagraphOf(pane, box) : tova_pix_nil;
            TOVA_ASSERT_MSG(paragraph != tova_pix_nil, "paragraph_pix");
            if (paragraph)
                box = paragraph;
        }
        // Text inside a marquee blinks over the whole block that holds the marquee.
        while (box && layout->fFindAncestorByType && layout->fItemTypeID) {
            const tova_pix marquee = layout->fFindAncestorByType(pane, box, kMarqueeType);
            if (!marquee)
                break;
            const tova_pix block = layout->fFindAncestorByType(pane, marquee, kBlockType);
            TOVA_ASSERT_MSG(block != tova_pix_nil, "box_pix");
            if (!block)
                break;
            TOVA_ASSERT_MSG(layout->fItemTypeID(pane, block) == kBlockType,
                            "block->fType->fID == TOVA_EDITOR_TYPEID_BLOCK");
            element = layout->fBoxElement ? layout->fBoxElement(pane, block) : tova_pix_nil;
            box = block;
        }
        layout->fBlinkRect(pane, element, &item.fRect);
        DepotItem_Write(depot, pix, &item);
    }
}

// ---- Marquees ---------------------------------------------------------------------------------
TDepotMarqueeItem TPageDepot_ReadMarqueeItem(TPageDepot* depot, tova_pix item)
{
    TDepotMarqueeItem record{};
    DepotItem_Read(depot, item, &record);
    return record;
}

tova_pix TPageDepot_NewMarqueeTimer(TPageDepot* depot, tova_pix element_item)
{
    if (!TPageDepot_IsStarted(depot))
        return tova_pix_nil;
    TDepotMarqueeTimer timer{};
    timer.fTimer.fTimerType = TOVA_PAGETIMER_TYPE_MARQUEE;
    timer.fCurrentLoop = -1;
    timer.fElementItem = element_item;
    return DepotItem_Append(depot, depot->fTimerRoot, &timer);
}

tova_pix TPageDepot_NewMarqueeItem(TPageDepot* depot, tova_pix timer)
{
    if (!TPageDepot_IsStarted(depot) || !timer)
        return tova_pix_nil;
    const TDepotMarqueeItem item{timer, MarqueeWhileVisible() ? TOVA_MARQUEEITEM_NOT_STARTED : 0u};
    return DepotItem_Append(depot, depot->fMarqueeRoot, &item);
}

tova_bool TPageDepot_AddMarqueeTarget(TPageDepot* depot, tova_pix marquee_item, tova_pix event_target)
{
    if (!marquee_item)
        return tova_false;
    return DepotItem_Append(depot, marquee_item, &event_target) ? tova_true : tova_false;
}

void TPageDepot_MarqueeTimerStep(TPageDepot* depot, tova_pix marquee_item, int32_t mode)
{
    TDepotMarqueeItem item;
    if (!DepotItem_Read(depot, marquee_item, &item))
        return;
    TDepotMarqueeTimer t = TPageDepot_ReadMarqueeTimer(depot, item.fTimer);
    TDepotMarqueeBox box;
    if (!MarqueeBox(depot, t.fElementItem, &box))
        return;
    if (WindowStopsMotion(depot) || box.fDisplay != TOVA_MARQUEE_DISPLAY) {
        TPageDepot_MoveMarqueeContent(depot, marquee_item, box.fOriginX, box.fOriginY);
        TPageDepot_UnscheduleTimer(depot, item.fTimer);
        return;
    }
    if ((depot->fFlag & TOVA_DEPOT_MARQUEES_FROZEN) || (mode == TOVA_MARQUEESTEP_START && t.fCurrentLoop == 0))
        return;
    const bool scheduled = (t.fTimer.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED) != 0;
    bool compute = false;
    if (item.fFlag & TOVA_MARQUEEITEM_NOT_STARTED) {
        if (mode != TOVA_MARQUEESTEP_START)
            return;
        TOVA_ASSERT_MSG(!scheduled, "!(timer->fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED)");
        item.fFlag &= ~TOVA_MARQUEEITEM_NOT_STARTED;
        DepotItem_Write(depot, marquee_item, &item);
        compute = true;
    } else if (mode == TOVA_MARQUEESTEP_EVENT) {
        if (scheduled)
            return;
        compute = true;
    } else if (mode == TOVA_MARQUEESTEP_COMPUTE || mode == TOVA_MARQUEESTEP_KEEP) {
        compute = true;
    }
    if (compute) {
        const Path path = MarqueePath(box);
        const bool vertical = IsVertical(box.fDirection);
        const int32_t base = vertical ? box.fOriginY : box.fOriginX;
        t.fStartOffset = path.fStart + base;
        t.fEndOffset = path.fEnd + base;
        t.fCurrentLoop = box.fLoop;
        t.fDirection = box.fDirection;
        DepotItem_Write(depot, item.fTimer, &t);
        if (!(mode == TOVA_MARQUEESTEP_KEEP && scheduled)) {
            const bool from_start = box.fDirection == TOVA_MARQUEE_DIR_LTR || box.fDirection == TOVA_MARQUEE_DIR_DOWN;
            int32_t placed = from_start ? t.fStartOffset : t.fEndOffset;
            if (box.fBehaviour == TOVA_MARQUEE_ALTERNATE)
                placed += from_start ? -box.fScrollAmount : box.fScrollAmount;
            if (vertical)
                TPageDepot_MoveMarqueeContent(depot, marquee_item, box.fOriginX, placed);
            else
                TPageDepot_MoveMarqueeContent(depot, marquee_item, placed, box.fOriginY);
        }
    }
    if ((compute || mode == TOVA_MARQUEESTEP_START || mode == TOVA_MARQUEESTEP_RESCHEDULE) &&
        !TPageDepot_IsTimerScheduled(depot, item.fTimer))
        TPageDepot_ScheduleTimer(depot, item.fTimer, box.fScrollDelay);
}

void TPageDepot_MarqueeMove(TPageDepot* depot, tova_pix timer)
{
    TDepotMarqueeTimer t = TPageDepot_ReadMarqueeTimer(depot, timer);
    if ((depot->fFlag & TOVA_DEPOT_MARQUEES_FROZEN) || t.fCurrentLoop == 0)
        return;
    const tova_pix marquee_item = MarqueeItemOfTimer(depot, timer);
    TDepotMarqueeBox box;
    if (!marquee_item || !MarqueeBox(depot, t.fElementItem, &box))
        return;
    const int32_t old_x = t.fCurrentX, old_y = t.fCurrentY;
    int32_t x = t.fCurrentX, y = t.fCurrentY;
    const bool vertical = IsVertical(t.fDirection);
    if (WindowStopsMotion(depot)) {
        (vertical ? y : x) = t.fStartOffset;
        TPageDepot_MoveMarqueeContent(depot, marquee_item, x, y);
        return;
    }
    const int32_t d = box.fScrollAmount;
    bool at_limit;
    switch (t.fDirection) {
    case TOVA_MARQUEE_DIR_LTR:
        at_limit = x >= t.fEndOffset;
        x = x + d < t.fEndOffset ? x + d : t.fEndOffset;
        break;
    case TOVA_MARQUEE_DIR_DOWN:
        at_limit = y >= t.fEndOffset;
        y = y + d < t.fEndOffset ? y + d : t.fEndOffset;
        break;
    case TOVA_MARQUEE_DIR_UP:
        at_limit = y <= t.fStartOffset;
        y = y - d > t.fStartOffset ? y - d : t.fStartOffset;
        break;
    default:
        at_limit = x <= t.fStartOffset;
        x = x - d > t.fStartOffset ? x - d : t.fStartOffset;
        break;
    }
    if (at_limit) {
        const bool over = t.fCurrentLoop == 1;
        if (over)
            t.fCurrentLoop = 0;
        else if (t.fCurrentLoop > 1)
            --t.fCurrentLoop;
        if (!over && box.fBehaviour == TOVA_MARQUEE_ALTERNATE) {
            switch (t.fDirection) {
            case TOVA_MARQUEE_DIR_LTR: t.fDirection = TOVA_MARQUEE_DIR_RTL; break;
            case TOVA_MARQUEE_DIR_UP: t.fDirection = TOVA_MARQUEE_DIR_DOWN; break;
            case TOVA_MARQUEE_DIR_DOWN: t.fDirection = TOVA_MARQUEE_DIR_UP; break;
            default: t.fDirection = TOVA_MARQUEE_DIR_LTR; break;
            }
        }
        // Another loop restarts where the direction begins; the last ends where it ends.
        const bool at_start = over ? (t.fDirection == TOVA_MARQUEE_DIR_UP ||
                                      (!vertical && t.fDirection != TOVA_MARQUEE_DIR_LTR))
                                   : (t.fDirection == TOVA_MARQUEE_DIR_LTR || t.fDirection == TOVA_MARQUEE_DIR_DOWN);
        (IsVertical(t.fDirection) ? y : x) = at_start ? t.fStartOffset : t.fEndOffset;
    }
    DepotItem_Write(depot, timer, &t);
    TPageDepot_MoveMarqueeContent(depot, marquee_item, x, y);
    t = TPageDepot_ReadMarqueeTimer(depot, timer);
    TRect redraw = RedrawRect(t, box, old_x, old_y);
    ToPane(depot, &redraw);
    if (depot->fPane && !TRect_IsEmpty(&redraw)) {
        TBrowserPane_InvalidateVisible(depot->fPane, &redraw);
        TBrowserPane_RepaintNow(depot->fPane);
    }
    if (t.fCurrentLoop == 0)
        return;
    TRect visible;
    VisibleRect(depot, &visible);
    if (!MarqueeWhileVisible() || Intersects(redraw, visible))
        TPageDepot_ScheduleTimer(depot, timer, box.fScrollDelay);
}

tova_bool TPageDepot_MarqueeRect(TPageDepot* depot, tova_pix marquee_item, TRect* out)
{
    TRect_SetXYWH(out, 0, 0, 0, 0);
    TDepotMarqueeItem item;
    TDepotMarqueeBox box;
    if (!DepotItem_Read(depot, marquee_item, &item) ||
        !MarqueeBox(depot, TPageDepot_ReadMarqueeTimer(depot, item.fTimer).fElementItem, &box))
        return tova_false;
    *out = box.fInnerRect;
    return tova_true;
}

void TPageDepot_MoveMarqueeContent(TPageDepot* depot, tova_pix marquee_item, int32_t x, int32_t y)
{
    TDepotMarqueeItem item;
    if (!DepotItem_Read(depot, marquee_item, &item))
        return;
    TDepotMarqueeTimer t = TPageDepot_ReadMarqueeTimer(depot, item.fTimer);
    TDepotMarqueeBox box;
    const bool has_box = MarqueeBox(depot, t.fElementItem, &box);
    const int32_t dx = x - (has_box ? box.fContentX : t.fCurrentX);
    const int32_t dy = y - (has_box ? box.fContentY : t.fCurrentY);
    if (has_box && Layout()->fMoveContent)
        Layout()->fMoveContent(depot->fPane, t.fElementItem, x, y);
    t.fCurrentX = x;
    t.fCurrentY = y;
    DepotItem_Write(depot, item.fTimer, &t);
    if (dx == 0 && dy == 0)
        return;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, marquee_item); pix; pix = TTree_Next(&depot->fTree, pix)) {
        tova_pix target = tova_pix_nil;
        if (DepotItem_Read(depot, pix, &target))
            TPageDepot_MoveTarget(depot, target, dx, dy);
    }
}

void TPageDepot_StepMarqueesInRect(TPageDepot* depot, int32_t mode, const TRect* rect)
{
    if (!depot->fMarqueeRoot)
        return;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fMarqueeRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        TRect inner;
        if (rect && (!TPageDepot_MarqueeRect(depot, pix, &inner) || !Intersects(inner, *rect)))
            continue;
        TPageDepot_MarqueeTimerStep(depot, pix, mode);
        // A marquee inside this one moves on with it.
        for (tova_pix child = TTree_FirstChild(&depot->fTree, pix); child; child = TTree_Next(&depot->fTree, child)) {
            tova_pix target = tova_pix_nil;
            DepotItem_Read(depot, child, &target);
            const tova_pix listener =
                TPageDepot_FirstListenerOfType(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_MARQUEE);
            if (!listener)
                continue;
            if (Layout() && Layout()->fItemTypeID)
                TOVA_ASSERT_MSG(Layout()->fItemTypeID(depot->fPane, TPageDepot_ReadEventTarget(depot, target).fLayoutItem) ==
                                    kMarqueeType,
                                "marquee->fType->fID == TOVA_EDITOR_TYPEID_MARQUEE");
            const tova_pix nested = tova_pix(TPageDepot_ReadListener(depot, listener).fValue1);
            if (nested && nested != pix)
                TPageDepot_MarqueeTimerStep(depot, nested, mode);
        }
    }
}

void TPageDepot_RefreshMarqueeInsets(TPageDepot* depot)
{
    if (!depot->fMarqueeRoot || !Layout() || !Layout()->fMarqueeInset)
        return;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fMarqueeRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        const TDepotMarqueeItem item = TPageDepot_ReadMarqueeItem(depot, pix);
        TDepotMarqueeTimer t = TPageDepot_ReadMarqueeTimer(depot, item.fTimer);
        t.fInset = Layout()->fMarqueeInset(depot->fPane, t.fElementItem);
        DepotItem_Write(depot, item.fTimer, &t);
    }
}

// ---- Refresh ------------------------------------------------------------------------------------
void TPageDepot_StartRefresh(TPageDepot* depot)
{
    if (depot->fRefreshDelay < 0)
        return;
    // The automatic browsing mode holds the countdown, where there are modes.
    const TBrowserPane* pane = depot->fPane;
    const TBrowser* browser = pane && pane->fClass ? pane->fClass->fBrowser : nullptr;
    if (pane && pane->fBrowsingMode == 2 && !(browser && (browser->fRules & TOVA_BROWSER_RULE_NO_MODES)))
        return;
    depot->fFlag |= TOVA_DEPOT_REFRESH_PENDING;
    depot->fRefreshStart = Now();
}

void TPageDepot_RunRefresh(TPageDepot* depot)
{
    depot->fFlag &= ~TOVA_DEPOT_REFRESH_PENDING;
    TBrowserPane* pane = depot->fPane;
    if (!pane || !depot->fRefreshURL)
        return;
    const int32_t length = TFixedString_Length(depot->fRefreshURL);
    char* text = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (!text)
        return;
    tova_format_fixed_string(text, depot->fRefreshURL);
    const TBrowser* browser = DepotBrowser(depot);
    TURLString resolved = tova_handle_nil;
    int32_t charset = 0;
    const int32_t internal = TBrowserPane_DocCharSet(pane, 1);
    int32_t result = WWWUtil_ResolveURL(TBrowserPane_ContentURL(pane), text, length, internal,
                                        browser ? &browser->fSchemes : nullptr, pane, &resolved, &charset);
    tova_std_memory_free(text);
    if (result != TOVA_E_OK)
        return;
    const uint32_t flags = (depot->fFlag & TOVA_DEPOT_REFRESH_VARIANT) ? 0x20040C00u : 0x40C00u;
    TContentRequest request{};
    result = TPageDepot_SetupRequest(depot, &request, resolved, flags, charset);
    TFixedString_Delete(resolved);
    // A request that cannot be built is dropped.
    if (result == TOVA_E_OK)
        TBrowserPane_LoadRequest(pane, pane, &request);
    TContentRequest_Clear(&request);
}

}  // namespace tova2
