// Host layer: the plug-in embed window: handset keys, scroll indicators, splash placement, temporary files.
#pragma once

#include <cstdint>

#include "tova/libtova/tova_base.h"

// Core key codes a plug-in receives.
inline constexpr int32_t kEmbedKey_Select = 0x1000A;
inline constexpr int32_t kEmbedKey_Up = 0x10026;
inline constexpr int32_t kEmbedKey_Down = 0x10028;
inline constexpr int32_t kEmbedKey_Digit0 = 0x10030;
inline constexpr int32_t kEmbedKey_Star = 0x10097;
inline constexpr int32_t kEmbedKey_Hash = 0x10208;
inline constexpr int32_t kEmbedKey_SoftD = 0x10061;
inline constexpr int32_t kEmbedKey_SoftC = 0x10063;

// The key code of a platform virtual key for a plug-in of `contentType`;
// C and D are the soft keys only in the vector-animation display mode 3 or
// for an animation. 1 when the key maps.
tova_bool EmbedKey_Map(uint32_t virtualKey, int32_t* code, int32_t contentType, int32_t displayMode);

// The key a press stands for after the Shift remaps: 8 as 0xBA with a
// nonzero OS locale; then, for an animation outside display mode 2, 3 as
// hash (0x23) and 0xBA as star (0x2A). `forPress` false gives the release's
// (the locale remap only).
uint32_t EmbedKey_Remap(uint32_t virtualKey, tova_bool shift, int32_t osLocale, int32_t contentType,
                        int32_t displayMode, tova_bool forPress);

// The soft-key event the players get for C (99) and D (97) in display mode
// 3; 0 for any other key or mode.
int32_t EmbedKey_SoftKeyEvent(uint32_t virtualKey, int32_t displayMode);

// Whether a mouse move reaches the plug-in of an animation: not a repeat
// of the last handled position (shared by every plug-in window; remembered).
tova_bool EmbedMouse_AnimationMoveIsNew(int32_t x, int32_t y);

// The browser window's four scroll indicators (up, down, left, right) from
// the viewer's view rectangle and document extent; the page extents stand
// in for the document's with flags 0x100 (height) and 0x200 (width).
void EmbedPaint_ScrollIndicators(int32_t viewLeft, int32_t viewTop, int32_t viewRight, int32_t viewBottom,
                                 int32_t documentWidth, int32_t documentHeight, int32_t pageWidth,
                                 int32_t pageHeight, uint32_t flags, tova_bool out[4]);

// Where the splash image lands: centred in an update-sized rectangle at
// (0, 0), cut to the update rectangle; the source point is the cut's offset
// into the image. False when nothing of it shows.
tova_bool EmbedPaint_SplashPlace(int32_t updateLeft, int32_t updateTop, int32_t updateRight, int32_t updateBottom,
                                 int32_t imageWidth, int32_t imageHeight, int32_t outRect[4], int32_t* sourceX,
                                 int32_t* sourceY);

// A new, empty temporary file for a plug-in, made exclusively with an
// unpredictable name "np…" in the user's private temporary folder (mode 0700,
// owned by the user, no symbolic link), its path in the system's form in `out`.
// False when no such file could be made or the path does not fit.
tova_bool Embed_MakeTempFile(char* out, int32_t outSize);
// The embed record's temporary-name and free procedures (words 15 and 16,
// the pane's host data first): a name "np…" in the private folder whose file
// does not exist yet, as the core creates it itself, exclusively. The name
// lives in the memory tank and is freed by the second (which takes nil).
char* Embed_TempFileNameProc(void* hostData);
void Embed_FreeProc(void* hostData, char* name);
