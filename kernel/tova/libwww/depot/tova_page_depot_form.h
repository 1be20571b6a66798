// Page depot: the host controls of the page's form inputs: the description
// the page maker and the form layout fill for a control, the creation record
// the host makes and measures a control from, and the showing and hiding of
// the control as the page is drawn.
#pragma once

#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_base.h"

struct TPageDepot;

// What the page maker reads from a control's element and the form layout
// completes from its styles. Texts are pointer and length, valid for the call.
struct TPageInputInfo {
    tova_pix fElement;
    tova_pix fForm;
    tova_pix fSelect;    // options and option groups: their select
    tova_pix fOptGroup;  // and the group they stand in (nil: the select)
    tova_pix fBefore;    // the input the new one goes before; nil: at the end
    int32_t fInputType;
    int32_t fCharset;
    const char* fAccept;
    int32_t fAcceptLength;
    const char* fName;
    int32_t fNameLength;
    const char* fValue;
    int32_t fValueLength;  // -1: no value given
    int32_t fSize;         // characters; a text area's wrap mode
    int32_t fMaxLength;    // -1: none
    int32_t fInputMode;    // the handset's input mode of a text kind (nxstyle) 1 to 4, -1: none
    tova_bool fDisabled;
    tova_bool fReadOnly;
    int32_t fAccessKey;
    int32_t fTabIndex;
    tova_bool fChecked;
    tova_bool fSelected;
    int32_t fRows;
    int32_t fColumns;
    tova_bool fMultiple;
    const char* fLabel;
    int32_t fLabelLength;
    const char* fOptionText;
    int32_t fOptionTextLength;
    const char* fFormat;  // zero-ended input format, nil none
    tova_bool fRequired;
    uint32_t fTextColor;
    uint32_t fBackColor;  // 0xFF000000: none
    void* fFont;          // the host font of the element's style, nil: the page's default
};

// Zeroes the description; no value, no maximum length, black text on no background.
void TPageInputInfo_Initialize(TPageInputInfo* info, tova_pix form, int32_t charset);

// The control information the host's control is made and measured from
// (the toolkit's record, pltypes.h): kind, the pane's plate (nil while the
// toolkit keeps none for the pane), the input as the page-element handle,
// its value (the input's recorded one, whose bytes stay the depot's), state
// flags, colours, sizes and limits; the input mode is the info word and the
// input format the info string; the creation flag and the right-to-left
// word say that the text runs right to left.
struct TPWSControlDesc;
void TPageDepot_FillControlInfo(TPageDepot* depot, tova_pix input, const TPageInputInfo* info, TPWSControlDesc* desc);
// The caption a submit or reset button without value shows, a new string
// in the charset; nil for other types or without memory.
TString TPageDepot_DefaultButtonCaption(TPageDepot* depot, int32_t type, int32_t charset);
// Has the host make the input's control (none for hidden and image inputs)
// and measure it; both sizes take the answer, 0 when the host made or
// measured nothing. Marks the input made in every case; false when it has no control.
tova_bool TPageDepot_CreateInputControl(TPageDepot* depot, tova_pix input, const TPageInputInfo* info);
// Measures the control again; true when its size changed.
tova_bool TPageDepot_UpdateControlSize(TPageDepot* depot, tova_pix input, const TPageInputInfo* info);
// The control measured again after a change of its size words; true when
// its size changed (the caller then lays the input out again). The depot
// does not read the element's style: a size the style gives is the layout's.
tova_bool TPageDepot_RestyleInputControl(TPageDepot* depot, tova_pix input);
// A text input's size or a select's visible rows (other types ignore it);
// a text area's columns (`which` nonzero) or rows. True when the control's
// size changed.
tova_bool TPageDepot_SetInputSize(TPageDepot* depot, tova_pix input, int32_t size);
tova_bool TPageDepot_SetTextAreaSize(TPageDepot* depot, tova_pix input, int32_t which, int32_t value);
// Gives the control the input's current value (text kinds), check mark or selection.
void TPageDepot_PushInputValue(TPageDepot* depot, tova_pix input);
// Every control that is shown but whose element's box lies outside the
// pane's view (or has no box) is hidden.
void TPageDepot_HideControlsOutOfView(TPageDepot* depot);
// A shown control hidden (it left the view, or its box is not visible).
void TPageDepot_HideInputWidget(TPageDepot* depot, tova_pix input);
// The input's control destroyed; the next layout makes a new one.
void TPageDepot_DestroyInputControl(TPageDepot* depot, tova_pix input);
// Every control of the page destroyed, before the depot lets its records go.
void TPageDepot_TidyForms(TPageDepot* depot);
