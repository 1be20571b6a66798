// Widget toolkit: the form components the toolkit registers (border, button, check box, text, list, choice, file select).
//
// Each class registers with its context, kind, control type and forwarders;
// the components that take keys keep their editing state and ask the host's
// hooks to enter and leave it.
#pragma once

#include "tova/libplate/plcompo_choice.h"
#include "tova/libplate/plcompo_list.h"
#include "tova/libplate/plcompo_text.h"
#include "tova/libplate/plplate.h"

#include <cstdint>

// A size worked out from the page's numbers (columns, rows, a select's
// size), which can be as large as the page likes: it stops at the largest
// length a plate can have rather than wrap.
inline int32_t PLCompo_Length(int64_t length)
{
    return length > INT32_MAX ? INT32_MAX : length < INT32_MIN ? INT32_MIN : static_cast<int32_t>(length);
}

// The pressed look of the check and the button, a bit of their records'
// fFlags: pointer down sets it, pointer up and leave clear it (each with a
// redraw when it changes); down and up reach the page first, leave does not.
template <typename T, uint32_t kPressed>
struct PLCompo_PressLook {
    static bool Is(TPLPlate self) { return (TPLPlate_ReadExtension<T>(self).fFlags & kPressed) != 0; }
    static void Put(TPLPlate self, bool pressed)
    {
        TPLLockedExtension<T> e(self);
        if (e)
            e->fFlags = pressed ? (e->fFlags | kPressed) : (e->fFlags & ~kPressed);
    }
    static tova_bool Down(TPLPlate self, TPLEvent* event)
    {
        (void)TPLPlate_ForwardMouseDown(self, event);
        Put(self, true);
        TPLPlate_Invalidate(self);
        return tova_true;
    }
    static tova_bool Leave(TPLPlate self, TPLEvent*)
    {
        if (Is(self)) {
            Put(self, false);
            TPLPlate_Invalidate(self);
        }
        return tova_true;
    }
    static tova_bool Up(TPLPlate self, TPLEvent* event)
    {
        (void)TPLPlate_ForwardMouseUp(self, event);
        return Leave(self, event);
    }
    static void Install(TPLClassProcs* procs)
    {
        procs->fEventProc[PLATE_EVENT_MOUSEDOWN] = Down;
        procs->fEventProc[PLATE_EVENT_MOUSEUP] = Up;
        procs->fEventProc[PLATE_EVENT_LEAVE] = Leave;
    }
};

tova_bool TPLBorder_RegisterClass(TPLToolkit* toolkit);
// ---- Frameset border ------------------------------------------------------------------------
// The column (vertical border) or row it follows; -1 until its pane sets it.
void TPLBorder_SetIndex(TPLPlate self, int32_t index);
int32_t TPLBorder_GetIndex(TPLPlate self);
uint32_t TPLBorder_Color(TPLPlate self);
// 0x1 vertical, 0x2 frame-border look, 0x4 no-resize.
uint32_t TPLBorder_Flags(TPLPlate self);
tova_bool TPLButton_RegisterClass(TPLToolkit* toolkit);

// ---- Button ------------------------------------------------------------------------------------------
struct TPLButton {
    tova_vhandle fLabel;  // a TString; nil when none was given
    int32_t fCharset;     // -1 until applied
    void* fFont;
    uint32_t fFlags;  // 0x1 pressed
    int32_t fTextHeight;
    int32_t fTextWidth;
    int32_t fControlKind;  // -1 until applied
    int32_t fAlign;        // style keyword placing the label
};
// Disabled before pressed before focused.
int32_t TPLButton_DrawState(TPLPlate button);
void TPLButton_GetStateColors(TPLPlate button, TPWSStateColors* out, int32_t drawType, int32_t state,
                              uint32_t skinColor);
// A button's state colours keep the label shadow in the first state pair's text word.
uint32_t TPLButton_ShadowColor(const TPWSStateColors* colors);
// A copy of the text (empty for nil), measured, and a redraw; false with the
// old label kept when memory runs out.
tova_bool TPLButton_SetLabel(TPLPlate button, const char* text, int32_t length);
tova_vhandle TPLButton_GetLabel(TPLPlate button);
void TPLButton_SetFont(TPLPlate button, void* font);
// The label's size plus the insets.
void TPLButton_GetSize(TPLPlate button, int32_t* outWidth, int32_t* outHeight);
// A text-measuring request's text and font line plus the insets.
void TPLButton_MeasureRequest(TPLPlate button, const TPWSControlDesc* request, int32_t* outWidth, int32_t* outHeight);
tova_bool TPLButton_IsPressed(TPLPlate button);
tova_bool TPLCheck_RegisterClass(TPLToolkit* toolkit);

// ---- Check box and radio button ---------------------------------------------------------------
inline constexpr int32_t kPLCheck_CheckBox = 0;
inline constexpr int32_t kPLCheck_Radio = 1;
struct TPLCheck {
    int32_t fShape;
    uint32_t fFlags;  // 0x1 checked, 0x2 pressed
    void* fFont;
    int32_t fControlKind;  // of the creation record; -1 until applied
};
// Pressed before disabled before focused, with the checked flag added.
int32_t TPLCheck_DrawState(TPLPlate check);
void TPLCheck_GetStateColors(TPLPlate check, TPWSStateColors* out, int32_t drawType, int32_t state,
                             uint32_t skinColor);
// The request font's line height plus the insets on each axis.
void TPLCheck_PreferredSize(TPLPlate check, const TPWSControlDesc* request, int32_t* outWidth, int32_t* outHeight);
tova_bool TPLCheck_IsChecked(TPLPlate check);
tova_bool TPLCheck_IsPressed(TPLPlate check);
int32_t TPLCheck_GetShape(TPLPlate check);
tova_bool TPLList_RegisterClass(TPLToolkit* toolkit);
tova_bool TPLChoice_RegisterClass(TPLToolkit* toolkit);
tova_bool TPLFileSelect_RegisterClass(TPLToolkit* toolkit);

// ---- Text field: plcompo_text.h ----------------------------------------------------------------

// ---- List and choice: plcompo_list.h, plcompo_choice.h ----------------------------------------

// ---- File select ----------------------------------------------------------------------------------------
inline constexpr uint32_t PLFILESELECT_FLAG_ACTIVE = 0x01;
inline constexpr uint32_t PLFILESELECT_FLAG_READONLY = 0x02;
struct TPLFileSelect {
    uint32_t fFlags;
    TPLPlate fText;    // the text field showing the file
    TPLPlate fButton;  // the browse button
    tova_vhandle fValue;    // TStrings, nil for none: the chosen path (what the form sends),
    tova_vhandle fDisplay;  // the text shown when it differs from the path,
    tova_vhandle fSecond;   // the further text of attribute 6
    tova_vhandle fExtra;    // and the creation record's extra text
    // The bytes the host read as the user chose the path, nil for none: what
    // the form uploads, so a path set any other way sends no file's bytes.
    tova_vhandle fChosenBytes;
    int32_t fChosenLength;
    TBrowserWindow* fWindow;
    void* fFont;
    int32_t fControlKind;  // -1 until applied
    int32_t fSize;
};
tova_bool TPLFileSelect_SetValue(TPLPlate select, const char* text);
tova_vhandle TPLFileSelect_GetValue(TPLPlate select);
// The user's choice: the path becomes the value (shown as the display-name
// hook names it) and the bytes read with it what the form uploads. False,
// the component unchanged, when memory runs out.
tova_bool TPLFileSelect_TakeChosenFile(TPLPlate select, const char* path, const char* bytes, int32_t length);
tova_bool TPLFileSelect_SetDisplayText(TPLPlate select, const char* text);
tova_vhandle TPLFileSelect_GetDisplayText(TPLPlate select);
tova_bool TPLFileSelect_SetSecondText(TPLPlate select, const char* text);
tova_vhandle TPLFileSelect_GetSecondText(TPLPlate select);
void TPLFileSelect_SetFont(TPLPlate select, void* font);
tova_bool TPLFileSelect_IsActive(TPLPlate select);
void TPLFileSelect_SetActive(TPLPlate select, tova_bool on);

// A zero-terminated copy of a string in fixed memory, which the caller frees
// (tova_std_memory_free); an empty one for nil; nil when memory runs out.
char* PLCompo_CopyText(tova_vhandle text);
// Components measure text on their window's root pane: a new one has no pane yet.
TPLPlate PLCompo_MeasurePane(TPLPlate plate);

// A component's box in its class style: its fore and back colours, then five
// groups of four sides (top, right, bottom, left) from its margin word on:
// margins, border widths, paddings, border styles, border colours.
struct PLCompoBoxDefaults {
    uint32_t fFore, fBack;
    int32_t fMargin, fBorderWidth, fPadding, fBorderStyle;
    uint32_t fBorderColor;
};
// Whether a class style's words lie as these groups have them.
constexpr bool PLCompo_BoxWordsInOrder(int32_t fore, int32_t margin, int32_t borderWidth, int32_t padding,
                                       int32_t borderStyle, int32_t borderColor)
{
    return margin == fore + 2 && borderWidth == margin + 4 && padding == margin + 8 && borderStyle == margin + 12 &&
           borderColor == margin + 16;
}
// The defaults written from the fore colour's word on, every side alike.
void PLCompo_SetBoxDefaults(int32_t* style, int32_t foreWord, const PLCompoBoxDefaults& box);
// The plate's margins, borders, paddings and border styles from the groups
// that start at the style's margin word.
void PLCompo_ApplyBoxGroups(TPLPlate plate, const int32_t* style, int32_t marginWord);

// A component's scroll bar: its bounds in the coordinates of the component
// whose own bounds are `own`, and a pointer event at (x, y) of the component
// handed to the bar at `barRect` in the bar's coordinates.
TRect PLCompo_BarBoundsIn(TPLPlate bar, const TRect& own);
void PLCompo_RouteToBar(TPLPlate bar, const TRect& barRect, const TPLEvent* event, int32_t x, int32_t y);

// Whether the host set an edit hook (a begin or end hook of editing or of a
// file selection), and the hook's answer for the plate: 0 without one.
bool PLCompo_HasEditHook(TPLPlate plate, int32_t hook);
int32_t PLCompo_CallEditHook(TPLPlate plate, int32_t hook);

// The host's answer to a component entering (begin hook) or leaving (end
// hook) its editing state; entering needs a hook, leaving without one is agreed.
tova_bool PLCompo_AskEditing(TPLPlate plate, int32_t beginHook, int32_t endHook, tova_bool entering);
