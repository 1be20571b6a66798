// Snippet cards: the built-in card pictures. The decoration bitmaps of the
// card face (card body, snip body, header and footer, and the details
// button in the card's colour) as Windows bitmap files, the table of
// category icons, and the placeholder icon.
#pragma once

#include "kernel/package/brek/cardart/brek_cardart.h"
#include "tova/libtova/tova_base.h"

namespace plat::gfx {
class Surface;
}

enum : int32_t {
    kClipaDecoration_CardBody = 0,
    kClipaDecoration_SnipBody = 1,
    kClipaDecoration_SnipHeader = 2,
    kClipaDecoration_SnipFooter = 3,
    kClipaDecoration_Button = 4,
};
// The size the host shows the details button at (the picture is half of it).
inline constexpr int32_t kClipaButton_Width = 140;
inline constexpr int32_t kClipaButton_Height = 44;
void ClipaViewer_ButtonSize(int32_t* width, int32_t* height);

// The bitmap file of a decoration (kind above) in a colour set (0 to 9;
// others are set 1): tank memory in `*data`, its length in `*size`. 1 with
// it, 0 for a kind outside 0-4 or without memory.
int32_t ClipaBitmaps_Get(int32_t kind, uint8_t** data, int32_t* size, int32_t colour);
// The size of a decoration's picture.
void ClipaDecoration_Size(int32_t kind, int32_t* width, int32_t* height);
// A details button's bitmap file decoded and doubled to the size the host
// shows it at: a new 32-bit surface that the caller frees with
// plat::gfx::SurfaceDelete; nil when it is no button's picture or memory
// runs out.
plat::gfx::Surface* ClipaButton_NewSurface(const void* bmp, int32_t length);

// ---- Category icons ---------------------------------------------------------------------
// 253 entries: entry 0 is empty, entries 1-252 are "0001.gif" to
// "0252.gif", 30 x 30 GIF89a pictures. The table reads them from one packed
// block (per entry a 32-bit name length, the name, a 32-bit data size and
// the data, little-endian), which it owns.
inline constexpr int32_t kClipaImageTable_Count = kClipaIconTable_Count;
inline constexpr int32_t kClipaIcon_Size = kClipaIconPicture_Size;
struct TClipaImageEntry {
    char fName[16];
    const uint8_t* fData;  // into the packed block; nil: no data
    int32_t fSize;
};
struct TClipaImageTable {
    uint8_t* fBlock;  // fixed memory of the tank
    int32_t fBlockSize;
    TClipaImageEntry fEntries[kClipaImageTable_Count];
};
// 1, or 0 without memory (the table is then empty).
int32_t ClipaImageTable_Build(TClipaImageTable* table);
void ClipaImageTable_Clear(TClipaImageTable* table);
// 1 when the index is inside the table and the entry has data, else 0.
int32_t ClipaImageTable_GetName(const TClipaImageTable* table, int32_t index, const char** name);
int32_t ClipaImageTable_GetData(const TClipaImageTable* table, int32_t index, const uint8_t** data, int32_t* size);
// ClipaCat_Index: see brek_cardart.h.

// The placeholder icon: a 49-byte GIF89a picture of 10 x 10 pixels, two
// colours, colour 0 transparent.
inline constexpr int32_t kClipaPlaceholder_Size = 49;
void ClipaPlaceholder_Get(uint8_t (&out)[kClipaPlaceholder_Size]);

// Whether bytes are a GIF or JPEG picture whose decoder reads its header
// (the sniffed types 14 and 15).
bool ClipaImage_IsDecodable(const void* data, int32_t length);
