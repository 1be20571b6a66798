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
    // The state the page gave the control, which a reset gives back: its
    // value (a child item of the record, -1 long when the page gave none)
    // in its character set, and whether it starts checked.
    int32_t fInitialLength;
    int32_t fInitialCharset;
    tova_bool fInitialChecked;
    // What the host control is made and measured from (the page maker's description).
    int32_t fSize;  // characters, a select's rows; a text area's wrap mode
    int32_t fMaxLength;
    int32_t fRows;
    int32_t fColumns;
    tova_bool fMultiple;
    tova_bool fDisabled;
    tova_bool fReadOnly;
};

// Kinds whose state is a check mark; text kinds (text, password, file select, text area) hold a value.
enum : int32_t {
    TOVA_PAGEINPUT_KIND_TEXT = 0,
    TOVA_PAGEINPUT_KIND_PASSWORD = 1,
    TOVA_PAGEINPUT_KIND_CHECKBOX = 2,
    TOVA_PAGEINPUT_KIND_RADIO = 3,
    TOVA_PAGEINPUT_KIND_FILE = 6,
    TOVA_PAGEINPUT_KIND_TEXTAREA = 10,
};

// The page's forms are the children of the form root: the first holds the
// controls that stand in no form, each later one is a form of the page
// holding its own controls.
// A form, last under the form root (made with the group of loose controls
// when it is the first); nil when memory runs out.
tova_pix TPageDepot_NewForm(TPageDepot* depot);
// A record of no size and no host widget, last in the form (nil: among the
// loose controls); nil when memory runs out.
tova_pix TPageDepot_NewFormInput(TPageDepot* depot, tova_pix form, int32_t kind);
// The same among the loose controls.
tova_pix TPageDepot_NewInput(TPageDepot* depot, int32_t kind);
// Records the value (length -1: none) and check mark the page gives the
// control, replacing those before; false without memory (nothing changed).
tova_bool TPageDepot_SetInputInitialState(TPageDepot* depot, tova_pix input, const char* text, int32_t length,
                                          int32_t charset, tova_bool checked);
// Copies the recorded value into the buffer (at most `size` bytes); its
// length, -1 when the page gave none.
int32_t TPageDepot_InputInitialValue(TPageDepot* depot, tova_pix input, char* buffer, int32_t size);
// Every control of the form gets the state its page gave it back through
// its host widget (a text its value, a check box or radio button its
// check mark; controls without a widget or a recorded state keep theirs),
// and what was edited before no longer counts as a change.
void TPageDepot_ResetForm(TPageDepot* depot, tova_pix form);
TPageInput TPageDepot_ReadInput(TPageDepot* depot, tova_pix input);
void TPageDepot_WriteInput(TPageDepot* depot, tova_pix input, const TPageInput& record);
