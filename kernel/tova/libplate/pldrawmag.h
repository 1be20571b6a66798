// Widget toolkit: magnified drawing: the window's factor, coordinate and rectangle conversions, magnified fonts.
//
// A page is laid out in logical pixels; every drawing call of the window's
// plate context is scaled to device pixels by one factor in 1/256 units
// (256 = 100 %). A font of the scaled size is made on first use and dropped
// when the factor changes.
#pragma once

#include "tova/libplate/plcontext.h"

struct TBrowserPlateFontProcs;

inline constexpr int32_t kPL_MagnificationUnit = 256;

// The factor numer × 256 / denom. A numerator or denominator that is not
// positive is reported and leaves the factor as it was; a factor that would
// come out 0 is 1, so no conversion ever divides by zero.
void TPL_SetMagnification(TPL* pl, int32_t numer, int32_t denom);
int32_t TPL_Magnification(const TPL* pl);
int32_t TPL_MagnificationUnit(const TPL* pl);
int32_t TPL_ToDevice(const TPL* pl, int32_t value, tova_bool roundUp);
int32_t TPL_ToLogical(const TPL* pl, int32_t value, tova_bool roundUp);
void TPL_RectToDevice(const TPL* pl, TRect* rect);
void TPL_RectToDeviceOuter(const TPL* pl, TRect* rect);
void TPL_RectToLogical(const TPL* pl, TRect* rect);
// Scales a rectangle drawn inside another so that rounding never makes the
// inner one touch the outer one's edge where they had a gap.
void TPL_RectPairToDevice(const TPL* pl, TRect* outer, TRect* inner);

// ---- Magnified fonts --------------------------------------------------------------------------------
struct TPLMagFontEntry {
    void* fFont;
    void* fMagFont;
    tova_bool fRealized;
    const void* fFace;
    int32_t fSize;
    char* fName;  // fixed memory, nil for none
    uint8_t fStyle[12];
    intptr_t fExtra;
    TPLMagFontEntry* fNext;
};

tova_bool TPL_InitMagFonts(TPL* pl);
void TPL_FinishMagFonts(TPL* pl);
TPLMagFontEntry* TPL_FindMagFont(TPL* pl, void* font);
tova_bool TPL_AddMagFont(TPL* pl, void* font, const void* face, int32_t size, const char* name, const void* style,
                         intptr_t extra);
void* TPL_MagFont(TPL* pl, void* font);
void TPL_RemoveMagFont(TPL* pl, TPLMagFontEntry* entry);
void TPL_UnrealizeMagFont(TPL* pl, TPLMagFontEntry* entry);
void TPL_SetMagnificationAndFonts(TPL* pl, int32_t numer, int32_t denom);
int32_t TPL_MagFontCount(TPL* pl);

// ---- Magnified drawing list -----------------------------------------------------------------------------
// The drawings the display interface made into a layer's plates, one entry
// per draw procedure with the arguments of its first drawing (a copy of at
// most kPL_MagDrawArgBytes bytes).
inline constexpr int32_t kPL_MagDrawArgBytes = 64;
struct TPLMagDrawEntry {
    void* fProc;
    int32_t fSize;
    uint8_t fArgs[kPL_MagDrawArgBytes];
    TPLMagDrawEntry* fNext;
};
void TPLMagDraw_Initialize(TPL* pl);
void TPLMagDraw_Finalize(TPL* pl);
TPLMagDrawEntry* TPLMagDraw_Find(TPL* pl, void* proc);
// After a drawing into the plate: records the procedure with its arguments
// unless its layer has an entry for it already. False without memory, for
// arguments larger than an entry holds, or for a plate without a layer.
tova_bool PLDrawMag_RecordDraw(TPLPlate plate, void* proc, const void* args, int32_t size);

// ---- The forms the rest of the system calls, on a window's plate context ------------------------------
int32_t TPL_MagnificationOf(const TPL* pl);
int32_t TPL_MagnificationUnitOf(const TPL* pl);
void TPL_PointToDevice(const TPL* pl, int32_t* ioX, int32_t* ioY);
void TPL_RectToDeviceOf(const TPL* pl, TRect* rect);
void TPL_PointToLogical(const TPL* pl, int32_t* ioX, int32_t* ioY);
void TPL_RectToLogicalOf(const TPL* pl, TRect* rect);
// The record's first word is a font; it is replaced by the magnified one, which is returned.
void* TPL_MagFontOf(TPL* pl, void** fontRecord);
void TPL_RemoveMagFontOf(TPLPlate pane, void* font);
// Registers a display font made for the plate with the plate's context
// (once; false without memory or for a plate without a context).
tova_bool TPL_AddMagFontOf(TPLPlate plate, void* font, const void* face, int32_t size, const char* name,
                           const void* style, intptr_t extra);
// The two above as the browser reaches them.
extern const TBrowserPlateFontProcs kPL_PlateFontProcs;
