// Page depot: the timer queue, blinking text and marquees.
#include "tova/libwww/depot/tova_page_depot_timer.h"

#include <climits>
#include <cstring>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_marquee.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// Browser preferences the timers read: the blink show time (-1: text never
// stops blinking) and the blink off and on times.
constexpr int32_t kPrefBlinkShowTime = 6;
constexpr int32_t kPrefBlinkOffTime = 7;
constexpr int32_t kPrefBlinkOnTime = 8;
// Pane option: marquees stand still.
constexpr uint32_t kPaneNoMarquees = 0x4000;
constexpr int32_t kWindowSuspended = 0x1;
// Marquee behaviours and directions (style store keywords).
constexpr int32_t kSlide = 168, kAlternate = 169, kBehaviour187 = 187, kBehaviour188 = 188;
constexpr int32_t kLTR = 82, kRTL = 119, kUp = 173, kDown = 174;
constexpr int32_t kMarqueeState = 167;

// Items of the bag need not be aligned for a pointer-sized field: records are copied in and out whole.
template <typename T>
T Load(TPageDepot* depot, tova_pix pix)
{
    T copy{};
    if (!pix) return copy;
    memcpy(&copy, TTree_LockItem(&depot->fTree, pix), sizeof(copy));
    TTree_UnlockItem(&depot->fTree, pix);
    return copy;
}

template <typename T>
void Store(TPageDepot* depot, tova_pix pix, const T& value)
{
    memcpy(TTree_LockItem(&depot->fTree, pix), &value, sizeof(value));
    TTree_UnlockItem(&depot->fTree, pix);
}

tova_pix NewItem(TPageDepot* depot, int32_t size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    return TTree_NewZeroItem(&depot->fTree, size);
}

bool Started(const TPageDepot* depot) { return (depot->fFlag & TOVA_DEPOT_STARTED) != 0; }

uint32_t Now() { return tovaGetTickCountPeer(); }

TPageEditor* EditorOf(TPageDepot* depot)
{
    TPageLayout* layout = depot->fPane ? depot->fPane->fPage.fPageLayout : nullptr;
    return layout ? &layout->fEditor : nullptr;
}

int32_t Pref(TPageDepot* depot, int32_t index, int32_t fallback)
{
    const TBrowser* browser = TBrowserPane_Browser(depot->fPane);
    return browser ? TBrowser_PrefInteger(browser, index) : fallback;
}

// A blink time as the timer takes it: the browser keeps a preference as it
// was given, and a negative time is none.
int32_t BlinkTime(TPageDepot* depot, int32_t index, int32_t fallback)
{
    const int32_t time = Pref(depot, index, fallback);
    return time < 0 ? 0 : time;
}

// With no time in either turn text cannot blink: turning at once both ways,
// its timer would be due again at every step of the pane.
bool BlinkHasNoTime(TPageDepot* depot)
{
    return BlinkTime(depot, kPrefBlinkOnTime, 1500) == 0 && BlinkTime(depot, kPrefBlinkOffTime, 800) == 0;
}

// The browser offers no setting that starts marquees only once they are
// shown: they start when laid out.
bool MarqueesStartWhenShown(TPageDepot*) { return false; }

bool WindowSuspended(TPageDepot* depot)
{
    const TBrowserWindow* window = depot->fPane ? depot->fPane->fWindow : nullptr;
    return window && (window->fState & kWindowSuspended);
}

bool MarqueesOff(TPageDepot* depot)
{
    return (TBrowserPane_Options(depot->fPane) & kPaneNoMarquees) || WindowSuspended(depot);
}

bool BlinkingOff(TPageDepot* depot)
{
    return (depot->fPane && (depot->fPane->fPage.fFlags2 & TOVA_PANE_FLAGS2_NOBLINK)) || WindowSuspended(depot);
}

// The pane's visible rectangle in page coordinates; false when nothing shows.
bool VisiblePageRect(TPageDepot* depot, TRect* out)
{
    *out = TRect{0, 0, 0, 0};
    if (!depot->fPane || !TBrowserPane_VisibleRect(depot->fPane, out)) return false;
    TRect_Offset(out, depot->fPane->fScrollX, depot->fPane->fScrollY);
    return !TRect_IsEmpty(out);
}

// Invalidates a page rectangle of the pane.
void InvalidatePageRect(TPageDepot* depot, TRect rect)
{
    if (!depot->fPane) return;
    TRect_Offset(&rect, -depot->fPane->fScrollX, -depot->fPane->fScrollY);
    TBrowserPane_InvalidateRect(depot->fPane, &rect);
}

bool Meets(const TRect& a, const TRect& b) { return TRect_IntersectRect(&a, &b, nullptr) != tova_false; }

// ---- The queue ---------------------------------------------------------------------------------

bool Scheduled(TPageDepot* depot, tova_pix timer)
{
    return timer && (Load<TPageTimer>(depot, timer).fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED);
}

// The queue keeps its scheduled timers first, in the order they are due,
// the others after them; `timer`, flagged scheduled where it stood, is
// being moved. The last scheduled one but `timer`, where the depot's note
// of it still holds (a scheduled timer of the queue with no scheduled one
// after it), else the queue's last timer.
tova_pix LastScheduledOrLast(TPageDepot* depot, tova_pix timer)
{
    TTree* tree = &depot->fTree;
    const tova_pix last = depot->fLastScheduledTimer;
    if (last && last != timer && TTree_Parent(tree, last) == depot->fTimerQueueRoot && Scheduled(depot, last)) {
        tova_pix next = TTree_Next(tree, last);
        if (next == timer) next = TTree_Next(tree, next);
        if (!Scheduled(depot, next)) return last;
    }
    return TTree_LastChild(tree, depot->fTimerQueueRoot);
}

void ChainScheduled(TPageDepot* depot, tova_pix timer, uint32_t expiry)
{
    TTree* tree = &depot->fTree;
    // From the end: the last scheduled timer due no later, so that equal
    // expiries keep their order. The unscheduled ones after the last
    // scheduled are not walked: a page of a thousand marquees would walk
    // them for each.
    const tova_pix start = LastScheduledOrLast(depot, timer);
    tova_pix after = tova_pix_nil;
    bool past_last = false;  // whether a scheduled timer other than this one was met
    for (tova_pix p = start; p; p = TTree_Prev(tree, p)) {
        if (p == timer) continue;
        const TPageTimer t = Load<TPageTimer>(depot, p);
        if (!(t.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED)) continue;
        if (!past_last) depot->fLastScheduledTimer = p;
        past_last = true;
        if (TPageDepot_TickDiff(expiry, t.fExpiry) >= 0) {
            after = p;
            break;
        }
    }
    // Due after every other: it is the last scheduled now.
    if (after && after == depot->fLastScheduledTimer) depot->fLastScheduledTimer = timer;
    else if (!past_last) depot->fLastScheduledTimer = timer;
    TTree_Unchain(tree, timer);
    TTree_ChainChildAfter(tree, depot->fTimerQueueRoot, after, timer);
}

void BlinkStep(TPageDepot* depot, tova_pix timer);
void MarqueeStep(TPageDepot* depot, tova_pix timer);

// ---- Marquees ----------------------------------------------------------------------------------

struct Limits {
    int32_t fStart, fEnd;
};

int32_t Positive(int32_t v) { return v > 0 ? v : 0; }
int32_t Negative(int32_t v) { return v < 0 ? v : 0; }

// The offsets between which the content moves along one axis: `room` is the
// box's inner size, `size` the content's; `forward` for 174 and 82.
Limits AxisLimits(int32_t behaviour, bool forward, int32_t room, int32_t size)
{
    switch (behaviour) {
    case kSlide: return forward ? Limits{-size, Positive(room - size)} : Limits{Negative(room - size), room};
    case kAlternate: return Limits{Negative(room - size), Positive(room - size)};
    case kBehaviour187: return Limits{size < room ? 0 : -size, 0};
    case kBehaviour188: return Limits{Negative(room - size), 0};
    default: return Limits{-size, room};
    }
}

bool Vertical(int32_t direction) { return direction == kUp || direction == kDown; }
bool Forward(int32_t direction) { return direction == kDown || direction == kLTR; }
int32_t Reversed(int32_t direction)
{
    switch (direction) {
    case kLTR: return kRTL;
    case kRTL: return kLTR;
    case kUp: return kDown;
    case kDown: return kUp;
    default: return direction;
    }
}

// The box with its place on the page only when `placed`: the place is found
// by climbing every box around the marquee, which a nest of marquees would
// pay once per marquee at every update.
tova_bool MarqueeBoxOf(TPageDepot* depot, const TPageMarquee& m, TPageEditorMarqueeBox* out, bool placed)
{
    TPageEditor* editor = EditorOf(depot);
    if (!editor || !m.fLayoutElement) {
        *out = TPageEditorMarqueeBox{};
        return tova_false;
    }
    return placed ? TPageEditor_MarqueeBox(editor, m.fLayoutElement, out)
                  : TPageEditor_MarqueeBoxUnplaced(editor, m.fLayoutElement, out);
}


// Calls visit(target) for the event target of every element inside the
// marquee, those of the marquees nested in it too: they all move with its
// content. Walked at each use rather than kept with the marquee, as a nest
// of marquees would keep each target once for every marquee around it, a
// tank's worth for a page of a few thousand.
template <typename Visit>
void EachTarget(TPageDepot* depot, const TPageMarquee& m, Visit visit)
{
    TPageEditor* editor = EditorOf(depot);
    if (!editor || !m.fLayoutElement) return;
    (void)TPageEditor_WalkDown(editor, m.fLayoutElement, [&](tova_pix pix) -> int32_t {
        if (TPageEditor_ItemTypeID(editor, pix) != TOVA_EDITOR_TYPEID_ELEMENT) return 2;
        if (pix == m.fLayoutElement) return 0;
        if (const tova_pix target = TPageEditor_Read(editor, pix, &TEditorElement::fEventTarget)) visit(target);
        return 0;
    });
}

int32_t DelayOf(const TPageEditorMarqueeBox& box) { return box.fDelay > 0 ? box.fDelay : TOVA_MARQUEE_SPEED_NORMAL; }

void RemoveMarquee(TPageDepot* depot, tova_pix record)
{
    const TPageMarquee m = Load<TPageMarquee>(depot, record);
    if (m.fTimer) {
        TOVA_ASSERT_MSG(TPageDepot_Timer(depot, m.fTimer).fTimerType == TOVA_PAGETIMER_TYPE_MARQUEE,
                        "a marquee's timer of another type");
        TTree_Remove(&depot->fTree, m.fTimer);
    }
    TPageDepotTally_Remove(&depot->fMarqueeKeys, TPageDepotTally_KeyOf(m.fElement));
    TTree_Remove(&depot->fTree, record);
}

}  // namespace

// ---- Timer queue -------------------------------------------------------------------------------

TPageTimer TPageDepot_Timer(TPageDepot* depot, tova_pix timer) { return Load<TPageTimer>(depot, timer); }

TPageMarqueeTimer TPageDepot_MarqueeTimer(TPageDepot* depot, tova_pix timer)
{
    return Load<TPageMarqueeTimer>(depot, timer);
}

uint32_t TPageDepot_ScheduleTimer(TPageDepot* depot, tova_pix timer, int32_t timeout)
{
    TOVA_ASSERT_MSG(timer != tova_pix_nil, "a missing timer handle");
    if (!timer || !depot->fTimerQueueRoot) return 0;
    TPageTimer t = Load<TPageTimer>(depot, timer);
    const bool periodic = (t.fTimerFlag & TOVA_PAGETIMER_FLAG_PERIODIC) != 0;
    TOVA_ASSERT_MSG(timeout >= 0 || periodic, "a negative time-out for a timer that is not periodic");
    if (timeout < 0 && !periodic) timeout = 0;
    t.fTimerFlag |= TOVA_PAGETIMER_FLAG_SCHEDULED;
    t.fExpiry = Now() + uint32_t(timeout < 0 ? t.fPeriod : timeout);
    Store(depot, timer, t);
    ChainScheduled(depot, timer, t.fExpiry);
    return t.fExpiry;
}

void TPageDepot_UnscheduleTimer(TPageDepot* depot, tova_pix timer)
{
    if (!timer || !depot->fTimerQueueRoot) return;
    TPageTimer t = Load<TPageTimer>(depot, timer);
    t.fTimerFlag &= ~TOVA_PAGETIMER_FLAG_SCHEDULED;
    Store(depot, timer, t);
    TTree_ChainChildBefore(&depot->fTree, depot->fTimerQueueRoot, tova_pix_nil, timer);
}

tova_bool TPageDepot_IsTimerScheduled(TPageDepot* depot, tova_pix timer)
{
    return timer && (Load<TPageTimer>(depot, timer).fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED) ? tova_true : tova_false;
}

tova_pix TPageDepot_FindTimer(TPageDepot* depot, int32_t type)
{
    if (!Started(depot) || !depot->fTimerQueueRoot) return tova_pix_nil;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fTimerQueueRoot); p; p = TTree_Next(&depot->fTree, p))
        if (Load<TPageTimer>(depot, p).fTimerType == type) return p;
    return tova_pix_nil;
}

tova_pix TPageDepot_NewBlinkTimer(TPageDepot* depot)
{
    if (!depot->fTimerQueueRoot) return tova_pix_nil;
    const tova_pix timer = NewItem(depot, int32_t(sizeof(TPageTimer)));
    if (!timer) return tova_pix_nil;
    Store(depot, timer, TPageTimer{TOVA_PAGETIMER_TYPE_BLINK, 0, 0, 0});
    TTree_ChainChildBefore(&depot->fTree, depot->fTimerQueueRoot, tova_pix_nil, timer);
    return timer;
}

int32_t TPageDepot_RunTimers(TPageDepot* depot)
{
    if (!Started(depot) || !depot->fTimerQueueRoot) return INT_MAX;
    tova_pix first = TTree_FirstChild(&depot->fTree, depot->fTimerQueueRoot);
    TPageTimer t = Load<TPageTimer>(depot, first);
    if (first && (t.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED) && TPageDepot_TickDiff(Now(), t.fExpiry) >= 0) {
        TPageDepot_UnscheduleTimer(depot, first);
        if (t.fTimerType == TOVA_PAGETIMER_TYPE_BLINK) BlinkStep(depot, first);
        else if (t.fTimerType == TOVA_PAGETIMER_TYPE_MARQUEE) MarqueeStep(depot, first);
    }
    first = TTree_FirstChild(&depot->fTree, depot->fTimerQueueRoot);
    t = Load<TPageTimer>(depot, first);
    if (!first || !(t.fTimerFlag & TOVA_PAGETIMER_FLAG_SCHEDULED)) return INT_MAX;
    const int32_t delay = TPageDepot_TickDiff(t.fExpiry, Now());
    return delay > 0 ? delay : 0;
}

// ---- Blinking text -----------------------------------------------------------------------------

TPageTimedText TPageDepot_TimedText(TPageDepot* depot, tova_pix record) { return Load<TPageTimedText>(depot, record); }

tova_pix TPageDepot_FindTimedText(TPageDepot* depot, uintptr_t element)
{
    if (!Started(depot) || !depot->fTimedTextRoot) return tova_pix_nil;
    for (tova_pix item = TTree_FirstChild(&depot->fTree, depot->fTimedTextRoot); item;
         item = TTree_Next(&depot->fTree, item))
        if (TPageDepot_TimedText(depot, item).fElement == element) return item;
    return tova_pix_nil;
}

tova_pix TPageDepot_RegisterTimedText(TPageDepot* depot, uintptr_t element, tova_pix layout_element)
{
    if (!Started(depot) || !depot->fTimedTextRoot) return tova_pix_nil;
    tova_pix item = TPageDepot_FindTimedText(depot, element);
    TPageTimedText record = TPageDepot_TimedText(depot, item);
    if (!item) {
        item = NewItem(depot, int32_t(sizeof(TPageTimedText)));
        if (!item) return tova_pix_nil;
        record.fElement = element;
        // Blinking text shows for the browser's show time from its first layout.
        const int32_t show = Pref(depot, kPrefBlinkShowTime, -1);
        record.fShowEnd = int32_t(Now() + uint32_t(show < 0 ? 0 : show));
        TTree_ChainChildBefore(&depot->fTree, depot->fTimedTextRoot, tova_pix_nil, item);
    }
    if (layout_element) record.fLayoutElement = layout_element;
    record.fFlags &= ~uint32_t(TOVA_TIMEDTEXT_SUSPENDED);
    Store(depot, item, record);
    return item;
}

void TPageDepot_SuspendTimedText(TPageDepot* depot, uintptr_t element)
{
    const tova_pix item = TPageDepot_FindTimedText(depot, element);
    if (!item) return;
    TPageTimedText record = TPageDepot_TimedText(depot, item);
    record.fFlags |= TOVA_TIMEDTEXT_SUSPENDED;
    record.fBounds = TRect{0, 0, 0, 0};
    Store(depot, item, record);
}

namespace {

void BlinkStep(TPageDepot* depot, tova_pix timer)
{
    // Stays unscheduled: the next visible start schedules it again.
    if (BlinkingOff(depot)) return;
    const bool phase_on = !(depot->fFlag & TOVA_DEPOT_BLINK_PHASE);
    if (phase_on && (depot->fFlag & TOVA_DEPOT_BLINK_HELD)) return;
    // Hidden text is shown once more and then left shown.
    if (phase_on && BlinkHasNoTime(depot)) return;
    depot->fFlag ^= TOVA_DEPOT_BLINK_PHASE;

    const uint32_t now = Now();
    const int32_t show = Pref(depot, kPrefBlinkShowTime, -1);
    TPageEditor* editor = EditorOf(depot);
    TRect visible;
    const bool any_visible = VisiblePageRect(depot, &visible);
    bool invalidated = false;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fTimedTextRoot); p; p = TTree_Next(&depot->fTree, p)) {
        TPageTimedText r = TPageDepot_TimedText(depot, p);
        if (r.fFlags & TOVA_TIMEDTEXT_SUSPENDED) continue;
        bool ran_out = false;
        if (show != -1 && !(r.fFlags & TOVA_TIMEDTEXT_SHOWN_OUT) && phase_on &&
            TPageDepot_TickDiff(now, uint32_t(r.fShowEnd)) > 0) {
            r.fFlags |= TOVA_TIMEDTEXT_SHOWN_OUT;
            Store(depot, p, r);
            if (editor && r.fLayoutElement) TPageEditor_SetBlinkPhase(editor, r.fLayoutElement, TOVA_EDITOR_TEXTDECOR_BLINKPHASE);
            ran_out = true;
        }
        // Text whose show time just ran out is drawn once more, shown for good.
        if ((ran_out || !(r.fFlags & TOVA_TIMEDTEXT_SHOWN_OUT)) && any_visible && Meets(r.fBounds, visible)) {
            InvalidatePageRect(depot, r.fBounds);
            invalidated = true;
        }
    }
    if (invalidated && depot->fPane) TBrowserPane_UpdateDisplay(depot->fPane);
    if (phase_on)
        (void)TPageDepot_ScheduleTimer(depot, timer, BlinkTime(depot, kPrefBlinkOnTime, 1500));
    else if (invalidated)
        (void)TPageDepot_ScheduleTimer(depot, timer, BlinkTime(depot, kPrefBlinkOffTime, 800));
}

}  // namespace

void TPageDepot_StartVisibleTimers(TPageDepot* depot, const TRect* rect)
{
    if (!Started(depot) || !depot->fTimedTextRoot) return;
    const int32_t show = Pref(depot, kPrefBlinkShowTime, -1);
    TPageEditor* editor = EditorOf(depot);
    bool visible = false;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fTimedTextRoot); rect && p; p = TTree_Next(&depot->fTree, p)) {
        TPageTimedText r = TPageDepot_TimedText(depot, p);
        if ((r.fFlags & TOVA_TIMEDTEXT_SUSPENDED) || !Meets(r.fBounds, *rect)) continue;
        visible = true;
        if (!(r.fFlags & TOVA_TIMEDTEXT_SHOWN_OUT)) continue;
        if (show != -1) r.fShowEnd = int32_t(Now() + uint32_t(show));
        r.fFlags &= ~TOVA_TIMEDTEXT_SHOWN_OUT;
        Store(depot, p, r);
        if (editor && r.fLayoutElement) TPageEditor_SetBlinkPhase(editor, r.fLayoutElement, 0);
    }
    const tova_pix timer = TPageDepot_FindTimer(depot, TOVA_PAGETIMER_TYPE_BLINK);
    if (!visible)
        TPageDepot_UnscheduleTimer(depot, timer);
    else if (timer && !TPageDepot_IsTimerScheduled(depot, timer) && !BlinkHasNoTime(depot))
        (void)TPageDepot_ScheduleTimer(depot, timer, BlinkTime(depot, kPrefBlinkOffTime, 800));
}

void TPageDepot_RebindPageTimers(TPageDepot* depot)
{
    if (!Started(depot) || !depot->fTimedTextRoot) return;
    TPageEditor* editor = EditorOf(depot);
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fTimedTextRoot); p; p = TTree_Next(&depot->fTree, p)) {
        TPageTimedText r = TPageDepot_TimedText(depot, p);
        if (r.fFlags & TOVA_TIMEDTEXT_SUSPENDED) continue;
        r.fBounds = TRect{0, 0, 0, 0};
        if (editor && r.fLayoutElement) (void)TPageEditor_ElementBlockBounds(editor, r.fLayoutElement, &r.fBounds);
        Store(depot, p, r);
    }
}

// ---- Marquees ----------------------------------------------------------------------------------

TPageMarquee TPageDepot_Marquee(TPageDepot* depot, tova_pix record) { return Load<TPageMarquee>(depot, record); }

tova_pix TPageDepot_FindMarquee(TPageDepot* depot, uintptr_t element)
{
    if (!Started(depot) || !depot->fMarqueeRoot) return tova_pix_nil;
    if (!TPageDepotTally_MayHold(&depot->fMarqueeKeys, TPageDepotTally_KeyOf(element))) return tova_pix_nil;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fMarqueeRoot); p; p = TTree_Next(&depot->fTree, p))
        if (Load<TPageMarquee>(depot, p).fElement == element) return p;
    return tova_pix_nil;
}

tova_pix TPageDepot_RegisterMarquee(TPageDepot* depot, uintptr_t element, tova_pix layout_element)
{
    if (!Started(depot) || !depot->fMarqueeRoot || !depot->fTimerQueueRoot) return tova_pix_nil;
    tova_pix record = TPageDepot_FindMarquee(depot, element);
    if (!record) {
        const tova_pix timer = NewItem(depot, int32_t(sizeof(TPageMarqueeTimer)));
        if (!timer) return tova_pix_nil;
        record = NewItem(depot, int32_t(sizeof(TPageMarquee)));
        if (!record || !TPageDepotTally_Add(&depot->fMarqueeKeys, TPageDepotTally_KeyOf(element))) {
            if (record) TTree_Remove(&depot->fTree, record);
            TTree_Remove(&depot->fTree, timer);
            return tova_pix_nil;
        }
        TPageMarqueeTimer t{};
        t.fTimerType = TOVA_PAGETIMER_TYPE_MARQUEE;
        t.fMarqueeElement = element;
        t.fLoopsLeft = -1;
        t.fRecord = record;
        Store(depot, timer, t);
        TTree_ChainChildBefore(&depot->fTree, depot->fTimerQueueRoot, tova_pix_nil, timer);
        Store(depot, record,
              TPageMarquee{element, timer, MarqueesStartWhenShown(depot) ? uint32_t(TOVA_MARQUEE_START_PENDING) : 0u,
                           layout_element});
        TTree_ChainChildBefore(&depot->fTree, depot->fMarqueeRoot, tova_pix_nil, record);
    }
    TPageMarquee m = Load<TPageMarquee>(depot, record);
    m.fFlags &= ~uint32_t(TOVA_MARQUEE_STOPPED | TOVA_MARQUEE_COMPLETE);
    if (layout_element) m.fLayoutElement = layout_element;
    Store(depot, record, m);
    return record;
}

void TPageDepot_StopMarquee(TPageDepot* depot, tova_pix record)
{
    if (!record) return;
    TPageMarquee m = Load<TPageMarquee>(depot, record);
    m.fFlags |= TOVA_MARQUEE_STOPPED;
    Store(depot, record, m);
    TPageDepot_UnscheduleTimer(depot, m.fTimer);
}

void TPageDepot_ToggleMarquee(TPageDepot* depot, tova_pix record)
{
    if (!record) return;
    TPageMarquee m = Load<TPageMarquee>(depot, record);
    if (!(m.fFlags & TOVA_MARQUEE_STOPPED)) return TPageDepot_StopMarquee(depot, record);
    // It goes on from where it stood, with the loops it had left.
    m.fFlags &= ~uint32_t(TOVA_MARQUEE_STOPPED);
    Store(depot, record, m);
    TPageDepot_UpdateMarquee(depot, record, TOVA_MARQUEE_UPDATE_SCHEDULE);
}

void TPageDepot_CompleteMarquee(TPageDepot* depot, tova_pix record)
{
    if (!record) return;
    TPageMarquee m = Load<TPageMarquee>(depot, record);
    m.fFlags |= TOVA_MARQUEE_COMPLETE;
    Store(depot, record, m);
}

void TPageDepot_ScrollMarquee(TPageDepot* depot, tova_pix record, int32_t x, int32_t y)
{
    if (!record) return;
    const TPageMarquee m = Load<TPageMarquee>(depot, record);
    TPageEditorMarqueeBox box;
    if (!MarqueeBoxOf(depot, m, &box, false)) return;
    TPageEditor_SetMarqueeOffset(EditorOf(depot), box.fContent, x, y);
    // Content the layout has just parked off the edge had no targets placed
    // at it: the focus bounds that follow the format place them.
    const bool parked = box.fX == TOVA_MARQUEE_CONTENT_PARKED_X;
    const int32_t dx = parked ? 0 : x - box.fX, dy = parked ? 0 : y - box.fY;
    if (dx || dy) EachTarget(depot, m, [&](tova_pix target) { TPageDepot_OffsetTargetBounds(depot, target, dx, dy); });
    TPageMarqueeTimer t = Load<TPageMarqueeTimer>(depot, m.fTimer);
    t.fScrollX = x;
    t.fScrollY = y;
    Store(depot, m.fTimer, t);
}

void TPageDepot_UpdateMarquee(TPageDepot* depot, tova_pix record, int32_t mode)
{
    if (!Started(depot) || !record) return;
    TPageMarquee m = Load<TPageMarquee>(depot, record);
    TOVA_ASSERT_MSG(m.fTimer != tova_pix_nil, "a marquee without its timer");
    TPageEditorMarqueeBox box;
    if (!m.fTimer || !MarqueeBoxOf(depot, m, &box, false)) return;
    TPageEditor* editor = EditorOf(depot);

    // 1. A marquee that does not run shows its content at its natural place.
    if (box.fLoop == 0 || box.fState != kMarqueeState || MarqueesOff(depot)) {
        TPageDepot_ScrollMarquee(depot, record, box.fLeft, box.fTop);
        TPageEditor_SetMarqueeOffset(editor, box.fContent, box.fLeft, box.fTop);
        TPageDepot_UnscheduleTimer(depot, m.fTimer);
        return;
    }
    TPageMarqueeTimer t = Load<TPageMarqueeTimer>(depot, m.fTimer);
    // 2. Whether it may run.
    const bool allowed = !(depot->fFlag & TOVA_DEPOT_MARQUEES_HELD) && !(mode == TOVA_MARQUEE_UPDATE_DRAW && t.fLoopsLeft == 0);
    bool scheduled = TPageDepot_IsTimerScheduled(depot, m.fTimer) != tova_false;
    auto schedule = [&] {
        if (allowed && !TPageDepot_IsTimerScheduled(depot, m.fTimer)) (void)TPageDepot_ScheduleTimer(depot, m.fTimer, DelayOf(box));
    };
    if (!(m.fFlags & TOVA_MARQUEE_START_PENDING)) {
        if (mode == TOVA_MARQUEE_UPDATE_DRAW) return schedule();
    } else {
        if (mode != TOVA_MARQUEE_UPDATE_DRAW) return;
        TOVA_ASSERT_MSG(!scheduled, "restarting a marquee whose timer is scheduled");
        m.fFlags &= ~TOVA_MARQUEE_START_PENDING;
        Store(depot, record, m);
    }
    // 3.
    if (mode == TOVA_MARQUEE_UPDATE_KEEP && scheduled) return;
    if (mode == TOVA_MARQUEE_UPDATE_SCHEDULE) return schedule();
    const bool hidden_still = depot->fClass && (depot->fClass->fFlag & TOVA_DEPOTCLASS_STILL_HIDDEN_MARQUEES) && !box.fShown;
    const bool reset = !scheduled || hidden_still;

    // 4. The limits of the content's offset. The loops and the direction
    // start again only with the position: a marquee formatted again while
    // it runs keeps its way and the loops it has left.
    if (reset) {
        t.fLoopsLeft = box.fLoop;
        t.fDirection = box.fDirection;
    }
    const bool vertical = Vertical(t.fDirection);
    const Limits limits = vertical ? AxisLimits(box.fBehaviour, Forward(t.fDirection), box.fHeight, box.fContentHeight)
                                   : AxisLimits(box.fBehaviour, Forward(t.fDirection), box.fWidth, box.fContentWidth);
    const int32_t origin = vertical ? box.fTop : box.fLeft;
    t.fScrollStart = limits.fStart + origin;
    t.fScrollEnd = limits.fEnd + origin;
    // A marquee formatted again while it runs goes on from where its timer is.
    int32_t x = t.fScrollX, y = t.fScrollY;
    if (reset) {
        const int64_t back = box.fBehaviour == kAlternate ? box.fAmount : 0;
        const int64_t from = Forward(t.fDirection) ? t.fScrollStart - back : t.fScrollEnd + back;
        const int32_t at = int32_t(from < -INT32_MAX ? -INT32_MAX : from > INT32_MAX ? INT32_MAX : from);
        if (vertical) y = at;
        else x = at;
    }
    if (vertical) x = box.fLeft;
    else y = box.fTop;
    Store(depot, m.fTimer, t);
    TPageDepot_ScrollMarquee(depot, record, x, y);
    // The content stands where the timer says even when its targets could not be collected.
    TPageEditor_SetMarqueeOffset(editor, box.fContent, x, y);
    t = Load<TPageMarqueeTimer>(depot, m.fTimer);
    t.fScrollX = x;
    t.fScrollY = y;
    Store(depot, m.fTimer, t);
    // 5.
    scheduled = TPageDepot_IsTimerScheduled(depot, m.fTimer) != tova_false;
    if (allowed && !scheduled) (void)TPageDepot_ScheduleTimer(depot, m.fTimer, DelayOf(box));
}

namespace {

void MarqueeStep(TPageDepot* depot, tova_pix timer)
{
    TPageMarqueeTimer t = Load<TPageMarqueeTimer>(depot, timer);
    if ((depot->fFlag & TOVA_DEPOT_MARQUEES_HELD) || t.fLoopsLeft == 0) return;
    const tova_pix record = t.fRecord;
    const TPageMarquee m = Load<TPageMarquee>(depot, record);
    TPageEditor* editor = EditorOf(depot);
    if (!editor || !m.fLayoutElement) return;
    const int32_t bind = TPageEditor_ElementBindType(editor, m.fLayoutElement);
    if (bind != TOVA_EDITOR_BIND_MARQUEE && bind != TOVA_EDITOR_BIND_POSITIONEDMARQUEE) return;
    TPageEditorMarqueeBox box;
    if (!TPageEditor_MarqueeBox(editor, m.fLayoutElement, &box)) return;

    int32_t x = t.fScrollX, y = t.fScrollY;
    const bool vertical = Vertical(t.fDirection);
    if (MarqueesOff(depot)) {
        if (vertical) y = t.fScrollStart;
        else x = t.fScrollStart;
        TPageDepot_ScrollMarquee(depot, record, x, y);
        return;
    }
    if (depot->fClass && (depot->fClass->fFlag & TOVA_DEPOTCLASS_STILL_HIDDEN_MARQUEES) && !box.fShown) return;

    int32_t& offset = vertical ? y : x;
    bool at_limit = false;
    // The move is reckoned beyond the offset's own range, so that the
    // largest amount still stops at the limit.
    if (Forward(t.fDirection)) {
        at_limit = offset >= t.fScrollEnd;
        const int64_t moved = int64_t(offset) + box.fAmount;
        offset = moved < t.fScrollEnd ? int32_t(moved) : t.fScrollEnd;
    } else {
        at_limit = offset <= t.fScrollStart;
        const int64_t moved = int64_t(offset) - box.fAmount;
        offset = moved > t.fScrollStart ? int32_t(moved) : t.fScrollStart;
    }
    if (at_limit) {
        if (t.fLoopsLeft > 0) --t.fLoopsLeft;
        if (t.fLoopsLeft != 0) {
            // An alternating marquee turns back at the limit it reached.
            if (box.fBehaviour == kAlternate) t.fDirection = Reversed(t.fDirection);
            offset = Forward(t.fDirection) ? t.fScrollStart : t.fScrollEnd;
        } else if (box.fFlag & TOVA_EDITOR_MARQUEEFLAG_STOP_NATURAL) {
            x = box.fLeft;
            y = box.fTop;
        } else {
            offset = Forward(t.fDirection) ? t.fScrollEnd : t.fScrollStart;
        }
    }
    Store(depot, timer, t);
    TPageDepot_ScrollMarquee(depot, record, x, y);
    if (box.fShown) {
        TRect rect = box.fRect;
        if (t.fInset) TRect_Inset(&rect, -t.fInset, -t.fInset);
        InvalidatePageRect(depot, rect);
        if (depot->fPane) TBrowserPane_UpdateDisplay(depot->fPane);
    }
    TRect visible;
    if (t.fLoopsLeft != 0 && (!MarqueesStartWhenShown(depot) || (VisiblePageRect(depot, &visible) && Meets(box.fRect, visible))))
        (void)TPageDepot_ScheduleTimer(depot, timer, DelayOf(box));
}

}  // namespace

int32_t TPageDepot_DrawMarquees(TPageDepot* depot, int32_t mode, const TRect* rect)
{
    if (!Started(depot) || !depot->fMarqueeRoot) return 0;
    TPageEditor* editor = EditorOf(depot);
    int32_t updated = 0;
    // Once per marquee: a marquee nested in one that moved was updated with
    // it, and so were those nested in it, its ancestor's targets holding theirs.
    auto update = [&](tova_pix record) {
        TPageMarquee m = Load<TPageMarquee>(depot, record);
        if (m.fFlags & TOVA_MARQUEE_DRAWN) return false;
        m.fFlags |= TOVA_MARQUEE_DRAWN;
        Store(depot, record, m);
        TPageDepot_UpdateMarquee(depot, record, mode);
        ++updated;
        return true;
    };
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fMarqueeRoot); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageMarquee m = Load<TPageMarquee>(depot, p);
        // One the marquee around it has updated is not placed again.
        if (m.fFlags & (TOVA_MARQUEE_STOPPED | TOVA_MARQUEE_DRAWN)) continue;
        TPageEditorMarqueeBox box;
        if (!MarqueeBoxOf(depot, m, &box, rect != nullptr)) continue;
        if (rect && !Meets(box.fRect, *rect)) continue;
        if (!update(p)) continue;
        // Marquees inside this one move with it.
        EachTarget(depot, m, [&](tova_pix c) {
            const TPageEventTarget target = TPageDepot_ReadEventTarget(depot, c);
            const tova_pix nested = editor ? TPageEditor_MarqueeRecord(editor, tova_pix(target.fLayoutElement)) : tova_pix_nil;
            if (nested && nested != p) (void)update(nested);
        });
    }
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fMarqueeRoot); p; p = TTree_Next(&depot->fTree, p)) {
        TPageMarquee m = Load<TPageMarquee>(depot, p);
        if (!(m.fFlags & TOVA_MARQUEE_DRAWN)) continue;
        m.fFlags &= ~TOVA_MARQUEE_DRAWN;
        Store(depot, p, m);
    }
    return updated;
}

void TPageDepot_RebindMarquees(TPageDepot* depot)
{
    if (!Started(depot) || !depot->fMarqueeRoot) return;
    TPageEditor* editor = EditorOf(depot);
    // Last first: a marquee nested in another is registered after it, and
    // the one around takes the inset found for it instead of walking it again.
    struct Found {
        TPageDepot* fDepot;
        TPageEditor* fEditor;
    } found{depot, editor};
    auto known = [](void* user, tova_pix inner) -> int32_t {
        const Found& f = *static_cast<Found*>(user);
        const tova_pix record = TPageEditor_MarqueeRecord(f.fEditor, inner);
        if (!record) return -1;
        const TPageMarquee m = Load<TPageMarquee>(f.fDepot, record);
        if (!(m.fFlags & TOVA_MARQUEE_INSET_FOUND) || m.fLayoutElement != inner) return -1;
        return Load<TPageMarqueeTimer>(f.fDepot, m.fTimer).fInset;
    };
    for (tova_pix p = TTree_LastChild(&depot->fTree, depot->fMarqueeRoot); p; p = TTree_Prev(&depot->fTree, p)) {
        TPageMarquee m = Load<TPageMarquee>(depot, p);
        if ((m.fFlags & TOVA_MARQUEE_STOPPED) || !m.fTimer) continue;
        TPageMarqueeTimer t = Load<TPageMarqueeTimer>(depot, m.fTimer);
        t.fInset = editor && m.fLayoutElement ? TPageEditor_FocusRingExtentKnowing(editor, m.fLayoutElement, known, &found) : 0;
        Store(depot, m.fTimer, t);
        m.fFlags |= TOVA_MARQUEE_INSET_FOUND;
        Store(depot, p, m);
    }
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fMarqueeRoot); p; p = TTree_Next(&depot->fTree, p)) {
        TPageMarquee m = Load<TPageMarquee>(depot, p);
        if (!(m.fFlags & TOVA_MARQUEE_INSET_FOUND)) continue;
        m.fFlags &= ~uint32_t(TOVA_MARQUEE_INSET_FOUND);
        Store(depot, p, m);
    }
}

void TPageDepot_ReleaseMarquee(TPageDepot* depot, tova_pix record)
{
    if (record && depot->fMarqueeRoot && TTree_Parent(&depot->fTree, record) == depot->fMarqueeRoot)
        RemoveMarquee(depot, record);
}

void TPageDepot_ForgetElement(TPageDepot* depot, uintptr_t element)
{
    if (const tova_pix text = TPageDepot_FindTimedText(depot, element)) TTree_Remove(&depot->fTree, text);
    if (const tova_pix marquee = TPageDepot_FindMarquee(depot, element)) RemoveMarquee(depot, marquee);
}
