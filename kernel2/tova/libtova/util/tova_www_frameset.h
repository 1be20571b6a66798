// Framesets: the rows and cols of a FRAMESET, the layout record whose sizes
// the browser hands to the display, and the dragging of a frame divider.
#pragma once

#include "tova/libtova/string/tova_fixed_string.h"

namespace tova2 {

// Kinds of a parsed length.
enum : int32_t {
    TOVA_FRAMELEN_PIXELS = 0,
    TOVA_FRAMELEN_PERCENT = '%',
    TOVA_FRAMELEN_RELATIVE = '*',
};

// A parsed length of the lengths handle.
struct TFrameLength {
    int32_t fValue;
    int32_t fKind;
    int32_t fSpare;
};
static_assert(sizeof(TFrameLength) == 12);

// Embedded in the frameset element's data.
struct TFrameSetLengths {
    TFixedString fRows;   // nil when none
    TFixedString fCols;   // nil when none
    int32_t fRowCount;
    int32_t fColCount;
    tova_handle fLengths;  // TFrameLength entries, nil when none
    int32_t fSpare[2];
};
static_assert(sizeof(TFrameSetLengths) == 28);

// Without `keep` lets go of both texts and frees the lengths first; then clears all.
void TFrameSetLengths_Reset(TFrameSetLengths* lengths, tova_bool keep);
// The source's texts and lengths move into the target (which is reset first).
void TFrameSetLengths_Move(TFrameSetLengths* target, TFrameSetLengths* source);

// Comma- and space-separated lengths: "N" pixels, "N%" percent, "N*" a
// relative share (no number or 0 is a share of 1), numbers clamped to
// 0..32767. No entry at all is one share. The count; nil arrays only count.
int32_t WWWUtil_ParseFrameLengths(const char* text, int32_t length, int32_t* out_values, int32_t* out_kinds);

// Kinds of a layout entry.
enum : int32_t {
    TOVA_FRAMESIZE_PIXELS = 0,
    TOVA_FRAMESIZE_PERCENT = 1,
    TOVA_FRAMESIZE_RELATIVE = 2,
};

struct TFrameSetSchemaEntry {
    int32_t fLength;
    int32_t fKind;
    int32_t fUnused[3];
    int32_t fLayoutSize;  // in layout pixels
    int32_t fScreenSize;  // in screen pixels
};
static_assert(sizeof(TFrameSetSchemaEntry) == 28);

// The caller's block: this header, the horizontal entries (widths, from the
// cols), then the vertical ones (heights, from the rows).
struct TFrameSetSchema {
    int32_t fFixed;  // non-zero: the sizes are left as they are
    int32_t fHorizontalCount;
    int32_t fVerticalCount;
    int32_t fSpacing;  // pixels between two neighbouring frames
};
static_assert(sizeof(TFrameSetSchema) == 16);

inline TFrameSetSchemaEntry* TFrameSetSchema_Entries(TFrameSetSchema* schema)
{
    return reinterpret_cast<TFrameSetSchemaEntry*>(schema + 1);
}

int32_t TFrameSetSchema_StructSize(const TFrameSetSchema* schema);
// Both size columns of every entry for a screen and a layout area.
void TFrameSetSchema_ToPixelSizeX(TFrameSetSchema* schema, int32_t screen_width, int32_t screen_height,
                                  int32_t layout_width, int32_t layout_height);
// Every entry of one group becomes a pixel length of its layout size.
void TFrameSetSchema_ToAbstractSizeX(TFrameSetSchema* schema, int32_t ignored1, int32_t ignored2,
                                     tova_bool horizontal);
// Moves the divider after entry `index` of a group by `delta` screen pixels;
// false, with nothing changed, when a frame would vanish.
tova_bool TFrameSetSchema_RepartitionX(TFrameSetSchema* schema, int32_t index, int32_t delta, int32_t screen_size,
                                       int32_t layout_size, tova_bool horizontal);

}  // namespace tova2
