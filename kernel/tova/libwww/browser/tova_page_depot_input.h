// Page depot: one record per form control of the page (its page input),
// under the form root: what kind of control it is, the host control that
// shows it (none until the browser makes one) and the size that control takes.
#pragma once

#include "tova/libtova/tova_base.h"

struct TPageDepot;

enum : uint32_t {
    TOVA_PAGEINPUT_FLAG_CREATED = 0x1,
    TOVA_PAGEINPUT_FLAG_SHOWN = 0x2,
    TOVA_PAGEINPUT_FLAG_FOCUS_WHEN_SHOWN = 0x4,
};

// Kinds as the control descriptions name them; hidden and image inputs have no host control.
enum : int32_t { TOVA_PAGEINPUT_KIND_HIDDEN = 7, TOVA_PAGEINPUT_KIND_IMAGE = 8 };

struct TPageInput {
    int32_t fInputKind;
    uint32_t fInputFlag;
    void* fHostWidget;    // nil: the control has no host widget
    uint32_t fColors[2];  // text and background colour as last given to the control
    int32_t fWidth;       // the control's size; -1 until it is known
    int32_t fHeight;
};

// A record of no size and no host widget, last under the form root; nil when memory runs out.
tova_pix TPageDepot_NewInput(TPageDepot* depot, int32_t kind);
TPageInput TPageDepot_ReadInput(TPageDepot* depot, tova_pix input);
void TPageDepot_WriteInput(TPageDepot* depot, tova_pix input, const TPageInput& record);
