// Framesets: the page's description of columns and rows, the layout record
// handed to the display interface, and the sharing of a pane's width and
// height among the frames.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"

// One entry of the description's table, columns first then rows.
struct TFrameSetSpecEntry {
    int32_t fBorderColor;  // 0xRRGGBB
    int32_t fNoResize;
    int32_t fFrameBorder;
};
static_assert(sizeof(TFrameSetSpecEntry) == 12);

struct TFrameSetSpec {
    TFixedString fRowsStr;
    TFixedString fColsStr;
    int32_t fCols;
    int32_t fRows;
    int32_t fBorder;
    int32_t fScaleNumerator;  // both 0: no scaling
    int32_t fScaleDenominator;
    tova_handle fEntries;  // fCols + fRows TFrameSetSpecEntry, or nil
};

enum : int32_t {
    TOVA_FRAMESET_PIXELS = 0,
    TOVA_FRAMESET_PERCENT = 1,
    TOVA_FRAMESET_RELATIVE = 2,
};

struct TFrameSetSchemaEntry {
    int32_t fLength;
    int32_t fKind;
    int32_t fBorderColor;
    int32_t fNoResize;
    int32_t fFrameBorder;
    int32_t fVirtualSize;
    int32_t fSize;
};
static_assert(sizeof(TFrameSetSchemaEntry) == 28);

// One memory block: this header, then the column entries, then the row entries.
struct TFrameSetSchema {
    int32_t fResizing;  // set by the host while a border is dragged
    int32_t fCols;
    int32_t fRows;
    int32_t fBorder;
};
static_assert(sizeof(TFrameSetSchema) == 16);

inline TFrameSetSchemaEntry* TFrameSetSchema_Entries(TFrameSetSchema* schema)
{
    return reinterpret_cast<TFrameSetSchemaEntry*>(schema + 1);
}

void TFrameSetSpec_Clear(TFrameSetSpec* spec, tova_bool reset_only);
void TFrameSetSpec_Move(TFrameSetSpec* target, TFrameSetSpec* source);
tova_bool TFrameSetSpec_Copy(TFrameSetSpec* target, const TFrameSetSpec* source);

// 0 for counts that are negative or too large for one block.
int32_t TFrameSetSchema_SizeFor(int32_t rows, int32_t cols);
int32_t TFrameSetSchema_StructSize(const TFrameSetSchema* schema);
// The place `size` and then `gap` after `at`, held at the largest place: a
// page's border width may be as large as a number holds.
int32_t TFrameSetSchema_Advance(int32_t at, int32_t size, int32_t gap);
// A new layout record (free it with tova_std_memory_free), nil when memory runs out.
[[nodiscard]] TFrameSetSchema* TFrameSetSchema_New(const TFrameSetSpec* spec);
void TFrameSetSchema_ToPixelSizeX(TFrameSetSchema* schema, int32_t width, int32_t height, int32_t virtual_width,
                                  int32_t virtual_height);
tova_bool TFrameSetSchema_RepartitionX(TFrameSetSchema* schema, int32_t index, int32_t delta, int32_t real_extent,
                                       int32_t virtual_extent, tova_bool columns);
void TFrameSetSchema_ToAbstractSizeX(TFrameSetSchema* schema, int32_t ignored1, int32_t ignored2,
                                     tova_bool columns);
