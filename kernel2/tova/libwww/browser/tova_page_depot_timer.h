// The page depot's timers: one list ordered by expiry that the depot's
// progress step runs one due timer of at a time, the page's blink timer and
// blinking items, its marquees with their timers, and the page's refresh.
//
// Timers, blink and marquee items are items of the depot's tree, copied in
// and out whole around every call that may move them.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_page_depot.h"

namespace tova2 {

// ---- Timers ----------------------------------------------------------------------------------
enum : int32_t {
    TOVA_PAGETIMER_TYPE_BLINK = 0,
    TOVA_PAGETIMER_TYPE_MARQUEE = 3,
};
enum : uint32_t {
    TOVA_PAGETIMER_FLAG_SCHEDULED = 0x1,
    TOVA_PAGETIMER_FLAG_PERIODIC = 0x2,  // a negative time-out means the period
};

struct TDepotTimer {
    int32_t fTimerType;
    uint32_t fTimerFlag;
    int32_t fExpiry;  // tick; compared by signed difference, so the counter may wrap
    int32_t fPeriod;  // only with TOVA_PAGETIMER_FLAG_PERIODIC
};

struct TDepotMarqueeTimer {
    TDepotTimer fTimer;
    int32_t fStartOffset;  // absolute once computed
    int32_t fEndOffset;
    int32_t fCurrentX;
    int32_t fCurrentY;
    int32_t fCurrentLoop;  // -1 at creation, 0 stopped, below 0 without end
    int32_t fDirection;
    tova_pix fElementItem;  // the layout item of the marquee's content
    int32_t fInset;         // 0: the redraw is clipped to the marquee's box
};

// Marquee style values (keyword ids of the style's keyword table).
enum : int32_t {
    TOVA_MARQUEE_DISPLAY = 146,  // "-wap-marquee": the only display that moves
    TOVA_MARQUEE_SLIDE = 147,
    TOVA_MARQUEE_ALTERNATE = 148,
    TOVA_MARQUEE_XSCROLL = 156,
    TOVA_MARQUEE_XSLIDE = 157,
    TOVA_MARQUEE_DIR_LTR = 71,  // moves toward the right
    TOVA_MARQUEE_DIR_RTL = 99,  // the default: toward the left
    TOVA_MARQUEE_DIR_UP = 152,
    TOVA_MARQUEE_DIR_DOWN = 153,
};

// The new expiry tick.
int32_t TPageDepot_ScheduleTimer(TPageDepot* depot, tova_pix timer, int32_t timeout);
void TPageDepot_UnscheduleTimer(TPageDepot* depot, tova_pix timer);
tova_bool TPageDepot_IsTimerScheduled(TPageDepot* depot, tova_pix timer);
// The wait until the first scheduled timer, TOVA_DEPOT_NO_WAIT for none.
int32_t TPageDepot_RunDueTimer(TPageDepot* depot);
void TPageDepot_FireTimer(TPageDepot* depot, tova_pix timer, const TDepotTimer* record);
tova_pix TPageDepot_FindTimer(TPageDepot* depot, int32_t type);
// The depot's one blink timer (kept over a rebuild); none without memory.
tova_pix TPageDepot_NewBlinkTimer(TPageDepot* depot);
// A copy of the timer's head, or of the marquee timer (zeros for none).
TDepotTimer TPageDepot_ReadTimer(TPageDepot* depot, tova_pix timer);
TDepotMarqueeTimer TPageDepot_ReadMarqueeTimer(TPageDepot* depot, tova_pix timer);

// ---- Blinking ---------------------------------------------------------------------------------
enum : uint32_t { TOVA_BLINKITEM_NOT_RUNNING = 0x1 };
struct TDepotBlinkItem {
    tova_pix fItem;  // the layout item
    TRect fRect;     // page coordinates
    uint32_t fFlag;
    int32_t fEndTick;
};
tova_pix TPageDepot_NewBlinkItem(TPageDepot* depot, tova_pix layout_item);
// After the view changed; none: no item starts.
void TPageDepot_StartBlinkInRect(TPageDepot* depot, const TRect* rect);
// After formatting: every item takes its rectangle again.
void TPageDepot_RebindBlinkItems(TPageDepot* depot);
TDepotBlinkItem TPageDepot_ReadBlinkItem(TPageDepot* depot, tova_pix item);

// ---- Marquees ---------------------------------------------------------------------------------
enum : uint32_t { TOVA_MARQUEEITEM_NOT_STARTED = 0x1 };
// Its children are one-word records: the event targets inside the marquee.
struct TDepotMarqueeItem {
    tova_pix fTimer;
    uint32_t fFlag;
};
// Modes of TPageDepot_MarqueeTimerStep.
enum : int32_t {
    TOVA_MARQUEESTEP_COMPUTE = 0,
    TOVA_MARQUEESTEP_KEEP = 1,  // a running marquee keeps its place
    TOVA_MARQUEESTEP_EVENT = 2,
    TOVA_MARQUEESTEP_START = 3,
    TOVA_MARQUEESTEP_RESCHEDULE = 4,
};
tova_pix TPageDepot_NewMarqueeTimer(TPageDepot* depot, tova_pix element_item);
tova_pix TPageDepot_NewMarqueeItem(TPageDepot* depot, tova_pix timer);
tova_bool TPageDepot_AddMarqueeTarget(TPageDepot* depot, tova_pix marquee_item, tova_pix event_target);
void TPageDepot_MarqueeTimerStep(TPageDepot* depot, tova_pix marquee_item, int32_t mode);
// The timer's move when it fires.
void TPageDepot_MarqueeMove(TPageDepot* depot, tova_pix timer);
// none: every marquee.
void TPageDepot_StepMarqueesInRect(TPageDepot* depot, int32_t mode, const TRect* rect);
// The marquee's inner box in page coordinates; 0 when the layout has none.
tova_bool TPageDepot_MarqueeRect(TPageDepot* depot, tova_pix marquee_item, TRect* out);
void TPageDepot_MoveMarqueeContent(TPageDepot* depot, tova_pix marquee_item, int32_t x, int32_t y);
void TPageDepot_RefreshMarqueeInsets(TPageDepot* depot);
TDepotMarqueeItem TPageDepot_ReadMarqueeItem(TPageDepot* depot, tova_pix item);

// ---- Refresh ------------------------------------------------------------------------------------
// After the page maker stored the delay and URL.
void TPageDepot_StartRefresh(TPageDepot* depot);
// The progress step's: loads the refresh URL into the pane.
void TPageDepot_RunRefresh(TPageDepot* depot);

}  // namespace tova2
