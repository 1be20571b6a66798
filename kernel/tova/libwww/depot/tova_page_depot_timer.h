// Page depot: page timers and marquees. One queue of timers ordered by
// expiry, run by the depot's progress step: the page's blink timer, which
// shows and hides its blinking text, and one timer per marquee, which moves
// the marquee's content (and the event targets inside it) step by step.
//
// Records are items of the depot's bag, copied in and out whole: the tank
// may move them at any allocating call, and the layout and the host are
// called between reads.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/depot/tova_page_depot.h"

// ---- Timers ----------------------------------------------------------------------------------
enum : int32_t {
    TOVA_PAGETIMER_TYPE_BLINK = 0,
    TOVA_PAGETIMER_TYPE_MARQUEE = 3,
};
enum : uint32_t {
    TOVA_PAGETIMER_FLAG_SCHEDULED = 0x1,
    TOVA_PAGETIMER_FLAG_PERIODIC = 0x2,  // a negative time-out uses the period
};

// The head of every timer under the queue root.
struct TPageTimer {
    int32_t fTimerType;
    uint32_t fTimerFlag;
    uint32_t fExpiry;  // tick, compared as signed differences
    int32_t fPeriod;   // ms
};

struct TPageMarqueeTimer {
    int32_t fTimerType;  // TOVA_PAGETIMER_TYPE_MARQUEE
    uint32_t fTimerFlag;
    uint32_t fExpiry;
    int32_t fScrollStart;  // in the place of the period: marquee timers are never periodic
    int32_t fScrollEnd;
    int32_t fScrollX;  // the content's current offsets
    int32_t fScrollY;
    int32_t fLoopsLeft;  // -1 without limit, 0 stopped
    int32_t fDirection;  // 82, 119, 173 or 174
    uintptr_t fMarqueeElement;  // the document-tree element
    int32_t fInset;      // the redraw rectangle grows by this on every side
    tova_pix fRecord;    // the marquee record the timer moves
};

// The browser's speeds for a marquee's "fast", "normal" and "slow" delays, ms.
inline constexpr int32_t TOVA_MARQUEE_SPEED_FAST = 40;
inline constexpr int32_t TOVA_MARQUEE_SPEED_NORMAL = 85;
inline constexpr int32_t TOVA_MARQUEE_SPEED_SLOW = 200;

// Schedules (or schedules again) the timer, behind the timers due no later;
// returns its expiry. A negative time-out is only for a periodic timer.
uint32_t TPageDepot_ScheduleTimer(TPageDepot* depot, tova_pix timer, int32_t timeout);
void TPageDepot_UnscheduleTimer(TPageDepot* depot, tova_pix timer);
tova_bool TPageDepot_IsTimerScheduled(TPageDepot* depot, tova_pix timer);
// The first timer of the type in the queue, nil when none.
tova_pix TPageDepot_FindTimer(TPageDepot* depot, int32_t type);
// The page's blink timer, made unscheduled at the depot's start; nil without memory.
tova_pix TPageDepot_NewBlinkTimer(TPageDepot* depot);
// Runs the first timer when it is due; the delay until the next one is due
// (INT_MAX when none is scheduled).
int32_t TPageDepot_RunTimers(TPageDepot* depot);
TPageTimer TPageDepot_Timer(TPageDepot* depot, tova_pix timer);
TPageMarqueeTimer TPageDepot_MarqueeTimer(TPageDepot* depot, tova_pix timer);

// ---- Blinking text ---------------------------------------------------------------------------
enum : uint32_t {
    TOVA_TIMEDTEXT_SHOWN_OUT = 0x1,  // its show time ran out
    TOVA_TIMEDTEXT_SUSPENDED = 0x2,
};

struct TPageTimedText {
    uintptr_t fElement;  // the document-tree element
    TRect fBounds;       // page coordinates
    uint32_t fFlags;
    int32_t fShowEnd;  // tick
    tova_pix fLayoutElement;  // the layout's element item of it
};

// The element's record, found or new, its suspension lifted; nil when the
// depot is not started or memory runs out. The layout element is the item
// whose boxes bound the text and whose subtree takes the blink phase.
tova_pix TPageDepot_RegisterTimedText(TPageDepot* depot, uintptr_t element, tova_pix layout_element = tova_pix_nil);
// Sets the suspension of the element's record and empties its bounds.
void TPageDepot_SuspendTimedText(TPageDepot* depot, uintptr_t element);
// The element's record, nil when it has none.
tova_pix TPageDepot_FindTimedText(TPageDepot* depot, uintptr_t element);
// A copy of the record (zeros for nil).
TPageTimedText TPageDepot_TimedText(TPageDepot* depot, tova_pix record);
// Blinking text that meets the rectangle (page coordinates; nil: none)
// starts blinking again; without any the blink timer stops.
void TPageDepot_StartVisibleTimers(TPageDepot* depot, const TRect* rect);
// Every record takes the bounds of its element's boxes again.
void TPageDepot_RebindPageTimers(TPageDepot* depot);

// ---- Marquees --------------------------------------------------------------------------------
// Where the layout leaves a marquee's content when it formats the marquee:
// off the box's edge, until the marquee's update puts it where its timer is.
inline constexpr int32_t TOVA_MARQUEE_CONTENT_PARKED_X = 0x7fff;

enum : uint32_t {
    TOVA_MARQUEE_START_PENDING = 0x1,  // until first drawn
    TOVA_MARQUEE_STOPPED = 0x2,
    // The element's end tag was read: its content is all there.
    TOVA_MARQUEE_COMPLETE = 0x8,
    // Updated by the drawing under way (TPageDepot_DrawMarquees).
    TOVA_MARQUEE_DRAWN = 0x10,
    // Its timer's inset was found by the rebinding under way (TPageDepot_RebindMarquees).
    TOVA_MARQUEE_INSET_FOUND = 0x20,
};

struct TPageMarquee {
    uintptr_t fElement;  // the document-tree element
    tova_pix fTimer;
    uint32_t fFlags;
    tova_pix fLayoutElement;  // the layout element bound to the marquee's inner block
};

// Update modes: 0 after formatting, 1 keeps a running marquee as it is, 2
// from drawing (starts a marquee waiting to be shown), 3 only (re)schedules.
enum : int32_t {
    TOVA_MARQUEE_UPDATE_FORMAT = 0,
    TOVA_MARQUEE_UPDATE_KEEP = 1,
    TOVA_MARQUEE_UPDATE_DRAW = 2,
    TOVA_MARQUEE_UPDATE_SCHEDULE = 3,
};

// The element's record, found or new with a new timer, its stop lifted; nil
// when the depot is not started or memory runs out.
tova_pix TPageDepot_RegisterMarquee(TPageDepot* depot, uintptr_t element, tova_pix layout_element = tova_pix_nil);
tova_pix TPageDepot_FindMarquee(TPageDepot* depot, uintptr_t element);
TPageMarquee TPageDepot_Marquee(TPageDepot* depot, tova_pix record);
void TPageDepot_StopMarquee(TPageDepot* depot, tova_pix record);
// Stops a running marquee, or lets a stopped one run on (a press on it).
void TPageDepot_ToggleMarquee(TPageDepot* depot, tova_pix record);
// The layout closed the marquee's element; registering it again (its
// content made again) takes the mark back.
void TPageDepot_CompleteMarquee(TPageDepot* depot, tova_pix record);
void TPageDepot_UpdateMarquee(TPageDepot* depot, tova_pix record, int32_t mode);
// Updates every running marquee that meets the rectangle (page coordinates;
// nil: all) and the marquees inside it, each once; returns how many it updated.
int32_t TPageDepot_DrawMarquees(TPageDepot* depot, int32_t mode, const TRect* rect);
void TPageDepot_RebindMarquees(TPageDepot* depot);
// Puts the content at (x, y); the event targets inside move with it.
void TPageDepot_ScrollMarquee(TPageDepot* depot, tova_pix record, int32_t x, int32_t y);

// The marquee's box went: its record and timer go with it (a box made
// again registers a new one).
void TPageDepot_ReleaseMarquee(TPageDepot* depot, tova_pix record);
// The layout frees the element: its blinking text and marquee go.
void TPageDepot_ForgetElement(TPageDepot* depot, uintptr_t element);
