// Widget toolkit: the text component: one-line, password and multi-line fields, their value limits, wrapping, scrolling and drawing.
//
// The field keeps, cuts, wraps, scrolls and draws its value; the host's
// editor, opened through the begin-editing hook, does the typing.
#pragma once

#include "tova/libplate/plplate.h"

inline constexpr uint32_t PLTEXT_FLAG_EDITING = 0x01;
inline constexpr uint32_t PLTEXT_FLAG_ROUTING = 0x02;  // a pointer event is on its way to a scroll bar
inline constexpr uint32_t PLTEXT_FLAG_CHANGED = 0x04;
inline constexpr uint32_t PLTEXT_FLAG_READONLY = 0x08;
inline constexpr uint32_t PLTEXT_FLAG_PASSWORD = 0x10;
inline constexpr uint32_t PLTEXT_FLAG_LINES_VALID = 0x20;
inline constexpr uint32_t PLTEXT_FLAG_MULTILINE = 0x40;
inline constexpr uint32_t PLTEXT_FLAG_CREATEFLAG = 0x100;

inline constexpr int32_t kPLText_LinesPerBlock = 20;

struct TPLTextLine {
    int32_t fStart;  // byte offset in the value
    int32_t fLen;    // bytes, without the line feed that ends the line
};

struct TPLText {
    uint32_t fTextFlags;
    tova_vhandle fTextValue;  // a TString, nil until set
    int32_t fInputType;       // 0 text, 1 password, 10 multi-line; -1 until applied
    int32_t fCharset;
    void* fFont;
    int32_t fInfoWord;
    tova_vhandle fInfoString;  // a TString copy, nil for none
    int32_t fZero;
    int32_t fMaxChars;
    int32_t fFrontWords[3];  // the front end's; the toolkit never reads them
    int32_t fMaxLength;
    int32_t fDefaultMaxChars;
    int32_t fCols;
    int32_t fHOffset;
    int32_t fTotalCols;
    int32_t fCharWidth;
    int32_t fRows;
    int32_t fFieldSize;
    tova_vhandle fLineTable;  // TPLTextLine entries, kPLText_LinesPerBlock per block
    int32_t fLineBlocks;
    int32_t fTopLine;
    int32_t fLineNum;
    int32_t fLineHeight;
    TPLPlate fVScrollBar;
    TPLPlate fHScrollBar;
    int32_t fAlign;     // style keyword: 74 left, 116 right, 25 center, 182 x_center, 185 x_right
    int32_t fOverflow;  // TOVA_STYLE_ENUM_AUTO, _HIDDEN, _SCROLL or _VISIBLE
    int32_t fConvert;   // 1: limits count Shift_JIS
};

tova_bool TPLText_RegisterClass(TPLToolkit* toolkit);

// ---- Value ------------------------------------------------------------------------------------------
// The text (nil: empty; a negative length: up to its zero) cut to the
// field's byte and character limits; false with the old value kept when
// memory runs out.
tova_bool TPLText_SetValue(TPLPlate text, const char* value, int32_t length = -1);
tova_bool TPLText_SetValueAndRedraw(TPLPlate text, const char* value, int32_t length = -1);
// The field's own string (nil until a value is set); valid until the next change.
tova_vhandle TPLText_GetValue(TPLPlate text);
// The bytes of the text kept under a byte limit and a character limit
// (negative: none), counted whole characters of the character set.
int32_t TPLText_CountKeepBytes(const char* text, int32_t length, int32_t charset, int32_t byteLimit,
                               int32_t charLimit);
void TPLText_SetMaxChars(TPLPlate text, int32_t maxChars);
int32_t TPLText_GetMaxChars(TPLPlate text);
void TPLText_SetFont(TPLPlate text, void* font);

// ---- Editing ---------------------------------------------------------------------------------------------
tova_bool TPLText_IsEditing(TPLPlate text);
// The editing flag; a change tells the activation-change hook.
void TPLText_SetEditing(TPLPlate text, tova_bool editing);
TPLPlate TPLText_GetScrollBar(TPLPlate text, tova_bool vertical);

// ---- Lines, scrolling, geometry, drawing -----------------------------------------------------------------------
tova_bool TPLText_BuildLines(TPLPlate text);
// One more block of entries; when it cannot be had the table is freed.
tova_bool TPLText_GrowLines(TPLPlate text);
int32_t TPLText_CountChars(TPLPlate text);
// The line table's entry, false outside it.
tova_bool TPLText_GetLine(TPLPlate text, int32_t line, TPLTextLine* out);
void TPLText_SetTopLine(TPLPlate text, int32_t line);
void TPLText_SetHOffset(TPLPlate text, int32_t column);
void TPLText_UpdateScrollBars(TPLPlate text);
void TPLText_UpdateClientRect(TPLPlate text);
void TPLText_PlaceScrollBars(TPLPlate text);
void TPLText_PreferredSize(TPLPlate text, const TPWSControlDesc* info, int32_t* outWidth, int32_t* outHeight);
// Disabled before focused.
int32_t TPLText_GetState(TPLPlate text);
void TPLText_ResolveColors(TPLPlate text, TPWSStateColors* out, int32_t drawType, int32_t state, uint32_t skinColor);
