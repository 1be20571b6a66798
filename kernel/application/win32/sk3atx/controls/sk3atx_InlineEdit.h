// Host layer: inline editing of the toolkit's text components: styles, limits and value texts.
#pragma once

#include <cstdint>

#include "tova/libtova/tova_base.h"

// Edit styles of the inline editor (the platform's drawn edit reads the same bits).
inline constexpr uint32_t kInline_Disabled = 0x08000000;
inline constexpr uint32_t kInline_Multiline = 0x0004;
inline constexpr uint32_t kInline_Password = 0x0020;
inline constexpr uint32_t kInline_AutoHScroll = 0x0080;
inline constexpr uint32_t kInline_ReadOnly = 0x0800;
inline constexpr uint32_t kInline_Right = 0x0002;
inline constexpr uint32_t kInline_VScroll = 0x00200000;
inline constexpr uint32_t kInline_HScroll = 0x00100000;
inline constexpr uint32_t kInline_ExClientEdge = 0x0200;
inline constexpr uint32_t kInline_ExRight = 0x1000;
inline constexpr uint32_t kInline_ExLeftScrollBar = 0x4000;

// The editor's style and extended style for a component of `type` (0 text,
// 1 password, 10 text area, others), bit 0 of `flags` asking for right alignment.
uint32_t InlineEdit_Style(int32_t type, uint32_t flags, tova_bool disabled, tova_bool readOnly, uint32_t* exStyle);
// The editor's limit: the component's, or the largest int when it has none (0 or negative).
int32_t InlineEdit_MaxLength(int32_t componentMaxLength);
// The least height of the editor for a font.
int32_t InlineEdit_MinHeight(int32_t ascent, int32_t descent);

// The characters of CP932 text (a double-byte character counts once).
int32_t InlineEdit_WideLength(const char* text, int32_t length);
// Whether a key press or character reaches the edit: Tab never; Backspace,
// End, Home, the arrows, Insert and Delete always; any other key only while
// the text is shorter than the limit.
tova_bool InlineEdit_TakesKey(uint32_t virtualKey, int32_t wideLength, int32_t maxLength);
tova_bool InlineEdit_TakesChar(uint32_t code, int32_t wideLength, int32_t maxLength);

// The bytes of the editor's text that become the value: the whole text
// within the limit, else the limit, one byte less where that would split a
// double-byte character.
int32_t InlineEdit_CutLength(const char* text, int32_t length, int32_t maxLength);

// A text area's value as the editor shows it: line feeds as CR LF, tabs as
// spaces. Measure-then-write: with a nil `out` the bytes needed (no zero).
int32_t InlineEdit_TextAreaText(const char* value, int32_t length, char* out, int32_t outSize);
// The editor's text as the component's value: CR LF as LF. Same convention.
int32_t InlineEdit_ValueText(const char* text, int32_t length, char* out, int32_t outSize);
