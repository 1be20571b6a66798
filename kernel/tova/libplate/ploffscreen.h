// Widget toolkit: off-screen mirrors that repeat the toolkit's drawing, and the window plate (class 3).
//
// A mirror is an off-screen of its own logical and pixel size that receives
// the same fills, pixel maps, frames and borders as the display, and a
// scaled or simplified form of the text. The control interface's drawing
// operations broadcast to every enabled mirror after drawing to the display.
#pragma once

#include "tova/libplate/plcontext.h"
#include "tova/libplate/plplate.h"

struct TPLMirrorFont;

struct TPLOffScreenMirror {
    TPLToolkit* fToolkit;
    tova_bool fEnabled;
    TOffScreen* fOffScreen;
    TPLMirrorFont* fFontCache;  // entries: font, request, character set
    TPLOffScreenMirror* fNext;  // the toolkit's list
};

inline constexpr intptr_t kPLOffScreen_ClassData = 1920000;

tova_bool TPLToolkit_InitOffScreen(TPLToolkit* toolkit);
void TPLToolkit_TidyOffScreen(TPLToolkit* toolkit);
void TPLToolkit_AddMirror(TPLToolkit* toolkit, TPLOffScreenMirror* mirror);
void TPLToolkit_RemoveMirror(TPLToolkit* toolkit, TPLOffScreenMirror* mirror);
tova_bool TPLToolkit_HasMirrors(const TPLToolkit* toolkit);

TPLOffScreenMirror* TPLMirror_New(TPLToolkit* toolkit, int32_t width, int32_t height);
void TPLMirror_Delete(TPLOffScreenMirror* mirror);
void TPLMirror_SetEnabled(TPLOffScreenMirror* mirror, tova_bool enabled);
void TPLMirror_Clear(TPLOffScreenMirror* mirror, uint32_t color);
void TPLMirror_SetLogicalSize(TPLOffScreenMirror* mirror, int32_t width, int32_t height);
void TPLMirror_GetLogicalSize(TPLOffScreenMirror* mirror, int32_t* outWidth, int32_t* outHeight);
void TPLMirror_GetPixelSize(TPLOffScreenMirror* mirror, int32_t* outWidth, int32_t* outHeight);
void TPLMirror_Fill(TPLOffScreenMirror* mirror, const TRect* rect, uint32_t color);
void TPLMirror_Blit(TPLOffScreenMirror* mirror, const TWWWPixelMap* pixmap, int32_t x, int32_t y,
                    const TRect* source);
void TPLMirror_Frame(TPLOffScreenMirror* mirror, const TRect* outer, const TRect* inner, const int32_t a[4],
                     const int32_t b[4]);
void TPLMirror_Border(TPLOffScreenMirror* mirror, const TRect* outer, const TRect* inner, const uint32_t colors[4],
                      intptr_t word);
void TPLMirror_SetClip(TPLOffScreenMirror* mirror, const TRect* rect);
void TPLMirror_GetClip(TPLOffScreenMirror* mirror, TRect* out);
TOffScreen* TPLMirror_OffScreen(TPLOffScreenMirror* mirror);

// Broadcasts to every enabled mirror of the toolkit, in list order.
void TPLToolkit_MirrorFill(TPLToolkit* toolkit, const TRect* rect, uint32_t color);
void TPLToolkit_MirrorDrawPixelMap(TPLToolkit* toolkit, const TWWWPixelMap* pixmap, const TRect* dest,
                                   int32_t sourceX, int32_t sourceY);
void TPLToolkit_MirrorTilePixelMap(TPLToolkit* toolkit, const TWWWPixelMap* pixmap, const TRect* rect,
                                   int32_t originX, int32_t originY, tova_bool repeatX, tova_bool repeatY);
void TPLToolkit_MirrorFrame(TPLToolkit* toolkit, const TRect* outer, const TRect* inner, const int32_t a[4],
                            const int32_t b[4]);
void TPLToolkit_MirrorBorder(TPLToolkit* toolkit, const TRect* outer, const TRect* inner, const uint32_t colors[4],
                             intptr_t word);
void TPLToolkit_MirrorSetLogicalSize(TPLToolkit* toolkit, int32_t width, int32_t height);
void TPLToolkit_MirrorSetClip(TPLToolkit* toolkit, const TRect* rect);
void TPLToolkit_MirrorGetClip(TPLToolkit* toolkit, TRect* out);
void TPLToolkit_MirrorDrawText(TPLToolkit* toolkit, const TAWSInterface* display, const char* text, int32_t length,
                               int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color,
                               intptr_t extra);

// ---- Window plate -----------------------------------------------------------------------------------
tova_bool TPLWindow_RegisterClass(TPLToolkit* toolkit);
void TPLWindow_SetPane(TPLPlate window, TPLPlate pane);
TPLPlate TPLWindow_GetPane(TPLPlate window);
tova_bool TPLWindow_HasNoPane(TPLPlate window);
tova_bool TPLWindow_AddPane(TPLPlate window, TPLPlate pane);
void TPLWindow_RemovePane(TPLPlate window, TPLPlate pane);
