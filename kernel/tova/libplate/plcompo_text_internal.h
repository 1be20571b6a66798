// Widget toolkit: what the text component's two modules share: its class style words, keyword ids and class procedures.
#pragma once

#include "tova/libplate/plcompo_text.h"

// Class style words: the colours, four box groups, the scroll bars' width
// and knob size, then the field's state colours.
inline constexpr int32_t kPLTextStyle_Fore = 0;
inline constexpr int32_t kPLTextStyle_Back = 1;
inline constexpr int32_t kPLTextStyle_Margin = 2;
inline constexpr int32_t kPLTextStyle_BorderWidth = 6;
inline constexpr int32_t kPLTextStyle_Padding = 10;
inline constexpr int32_t kPLTextStyle_EdgeColor = 14;
inline constexpr int32_t kPLTextStyle_BorderColor = 18;
inline constexpr int32_t kPLTextStyle_BarWidth = 22;
inline constexpr int32_t kPLTextStyle_DisabledFore = 24;
inline constexpr int32_t kPLTextStyle_FocusedFore = 25;
inline constexpr int32_t kPLTextStyle_FocusedBack = 29;

inline constexpr int32_t kPLText_AlignLeft = 74;
inline constexpr int32_t kPLText_AlignRight = 116;
inline constexpr int32_t kPLText_OverflowAuto = 14;
inline constexpr int32_t kPLText_OverflowHidden = 57;
inline constexpr int32_t kPLText_OverflowScroll = 122;
inline constexpr int32_t kPLText_OverflowVisible = 159;

void TPLText_Draw(TPLPlate text, void* dc, TPLPlate pane);
void TPLText_Move(TPLPlate text, int32_t x, int32_t y);
void TPLText_Resize(TPLPlate text, int32_t width, int32_t height);
tova_bool TPLText_OnVScroll(TPLPlate bar, intptr_t text, int32_t position);
tova_bool TPLText_OnHScroll(TPLPlate bar, intptr_t text, int32_t position);
