// Page depot: page timers and marquees, the least form the layout's restyle
// needs: the records of blinking text under the timed-text root.
//
// The blink timer, its queue and the marquee records come with the depot's
// timers; until then a record only says that an element blinks, so that a
// restyle that starts or stops blinking leaves the depot knowing it.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_page_depot.h"

enum : uint32_t {
    TOVA_TIMEDTEXT_SHOWN_OUT = 0x1,  // its show time ran out
    TOVA_TIMEDTEXT_SUSPENDED = 0x2,
};

struct TPageTimedText {
    uintptr_t fElement;  // the document-tree element
    TRect fBounds;       // page coordinates
    uint32_t fFlags;
    int32_t fShowEnd;  // tick
};

struct TPageEditor;

// Where the layout leaves a marquee's content when it enters the marquee:
// off the box's edge, so that nothing shows before the marquee is updated.
inline constexpr int32_t TOVA_MARQUEE_CONTENT_PARKED_X = 0x7fff;

// The update of a layout MARQUEE item after its height is known. Until the
// marquee timers run this is their stopped form: content still waiting off
// the edge is put at its start, the left and top insets (borders and
// paddings) of the block around the marquee. A marquee already placed keeps
// its place whatever the mode.
void TPageDepot_UpdateMarquee(TPageDepot* depot, TPageEditor* editor, tova_pix marquee, int32_t mode);

// The element's record, found or new, its suspension lifted; nil when the
// depot is not started or memory runs out.
tova_pix TPageDepot_RegisterTimedText(TPageDepot* depot, uintptr_t element);
// Sets the suspension of the element's record and empties its bounds.
void TPageDepot_SuspendTimedText(TPageDepot* depot, uintptr_t element);
// The element's record, nil when it has none.
tova_pix TPageDepot_FindTimedText(TPageDepot* depot, uintptr_t element);
// A copy of the record (zeros for nil).
TPageTimedText TPageDepot_TimedText(TPageDepot* depot, tova_pix record);
