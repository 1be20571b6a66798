// Widget toolkit: style resources ("PWSS", version 258), read into class styles, draw types and skins.
//
// A resource is a block of 32-bit little-endian words: a 16-byte header,
// eight sections (button, text, two check-box parts, list, choice, scroll
// bar, pane) and a pixel-map area. Pixel maps of a native type are used in
// place, so the owner of the data keeps it alive while it is attached.
#pragma once

#include "tova/libplate/pltypes.h"

inline constexpr int32_t kPLStyle_Version = 258;
inline constexpr int32_t kPLStyle_HeaderBytes = 16;
inline constexpr int32_t kPLStyle_SkinEntryBytes = 36;
inline constexpr int32_t kPLStyle_PixelMapHeaderBytes = 44;
inline constexpr int32_t kPLStyle_DefaultBytes = 192604;

struct TPLStyleReadHead {
    tova_bool fReading;
    int32_t fOffset;
};

struct TPLStyleManager {
    TPLToolkit* fToolkit;
    const uint8_t* fData;
    int32_t fSize;  // -1 would mean unbounded
    int32_t fPixelBase;
    int32_t fWord;
    TPLStyleReadHead fReadHead;
};

TPLStyleManager* TPLStyleManager_New(TPLToolkit* toolkit);
void TPLStyleManager_Delete(TPLStyleManager* self);
// Refuses data that does not start on a multiple of 4.
tova_bool TPLStyleManager_Attach(TPLStyleManager* self, const void* data, int32_t size);
// Applies the attached resource; false on a wrong magic or version, a cut
// resource or a failing skin (what came before the failure stays applied).
tova_bool TPLStyleManager_Read(TPLStyleManager* self);
// Resets the toolkit's skins and hands the data back.
const void* TPLStyleManager_Detach(TPLStyleManager* self);

// The built-in resource.
extern const uint8_t* const cTova_DefaultStyle;
