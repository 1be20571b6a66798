// Widget toolkit: the choice, the one-line select box that opens its own drop-down list over the page.
#pragma once

#include "tova/libplate/plplate.h"

// Words of the choice class style: the closed box, then the drop-down list's own.
inline constexpr int32_t kPLChoiceStyle_Fore = 0;
inline constexpr int32_t kPLChoiceStyle_Back = 1;
inline constexpr int32_t kPLChoiceStyle_Margin = 2;
inline constexpr int32_t kPLChoiceStyle_BorderWidth = 6;
inline constexpr int32_t kPLChoiceStyle_Padding = 10;
inline constexpr int32_t kPLChoiceStyle_BorderStyle = 14;
inline constexpr int32_t kPLChoiceStyle_BorderColor = 18;
inline constexpr int32_t kPLChoiceStyle_ButtonWidth = 22;
inline constexpr int32_t kPLChoiceStyle_DisabledBack = 23;
inline constexpr int32_t kPLChoiceStyle_FocusedBack = 24;
inline constexpr int32_t kPLChoiceStyle_DisabledFore = 25;
inline constexpr int32_t kPLChoiceStyle_FocusedFore = 26;
inline constexpr int32_t kPLChoiceStyle_ListBlock = 27;
inline constexpr int32_t kPLChoiceStyle_ListFore = 43;
inline constexpr int32_t kPLChoiceStyle_ListBack = 44;
inline constexpr int32_t kPLChoiceStyle_ListMargin = 45;
inline constexpr int32_t kPLChoiceStyle_ListBorderWidth = 49;
inline constexpr int32_t kPLChoiceStyle_ListPadding = 53;
inline constexpr int32_t kPLChoiceStyle_ListBorderStyle = 57;
inline constexpr int32_t kPLChoiceStyle_ListBorderColor = 61;

inline constexpr uint32_t PLCHOICE_FLAG_OPEN = 0x01;

struct TPLChoice {
    uint32_t fFlags;
    int32_t fCharset;  // -1 until applied
    void* fFont;
    TPLPlate fDropDown;
    int32_t fKind;  // -1 until applied
    int32_t fSize;
    int32_t fAlign;
};

tova_bool TPLChoice_IsEditing(TPLPlate choice);
// Opens (the list becomes the context's drop-down list, over the page) or closes the list.
void TPLChoice_SetEditing(TPLPlate choice, tova_bool editing);
TPLPlate TPLChoice_GetDropDownList(TPLPlate choice);
void TPLChoice_GetDrawInfo(TPLPlate choice, TPWSControlColors* out, const TPLDrawInfo* info);
int32_t TPLChoice_BodyState(TPLPlate choice);
int32_t TPLChoice_MarginState(TPLPlate choice);
int32_t TPLChoice_ButtonState(TPLPlate choice);
// The rows the drop-down list takes within `avail` pixels (-1: no bound), its height.
int32_t TPLChoice_DropDownHeight(TPLPlate choice, int32_t avail);
void TPLChoice_PlaceDropDown(TPLPlate choice);
void TPLChoice_PreferredSize(TPLPlate choice, const TPWSControlDesc* desc, int32_t* outWidth, int32_t* outHeight);
tova_bool TPLChoice_AddItem(TPLPlate choice, const TPWSControlInfo* info, const TPWSOptionPlace* place);
tova_bool TPLChoice_RemoveItem(TPLPlate choice, tova_pix item, int32_t caretHint);
tova_bool TPLChoice_AddGroup(TPLPlate choice, const TPWSControlInfo* info, const TPWSOptionPlace* place,
                             tova_pix* outGroup);
tova_bool TPLChoice_RemoveGroup(TPLPlate choice, tova_pix pageInput, tova_pix group);
