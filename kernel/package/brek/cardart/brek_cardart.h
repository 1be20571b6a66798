// Snippet cards: what both kernel lines draw and count alike. The category
// icons (one packed block of 253 entries), the picture files the card faces
// are made of, the four hexadecimal digits of a category, and the display
// cells of a snip's text. Nothing here allocates: callers pass the room,
// and a nil output asks for the size.
#pragma once

#include <cstdint>

// ---- Category icons ---------------------------------------------------------------------
// 253 entries: entry 0 is empty, entries 1-252 are "0001.gif" to
// "0252.gif", 30 x 30 GIF89a pictures; per entry a 32-bit name length, the
// name, a 32-bit data size and the data, little-endian.
inline constexpr int32_t kClipaIconTable_Count = 253;
inline constexpr int32_t kClipaIconPicture_Size = 30;
// The scratch the icon coder needs: coded bytes and its string table.
inline constexpr int32_t kClipaIconScratch_Bytes = kClipaIconPicture_Size * kClipaIconPicture_Size * 2 + 16;
inline constexpr int32_t kClipaIconChild_Count = 4096 * 4;
// The size of the packed block; it is written when `out` is given.
int32_t ClipaIcons_Pack(uint8_t* out, uint8_t* scratch, int16_t* child);

// ---- Picture files ----------------------------------------------------------------------
// A 24-bit bottom-up BMP of one face colour (0x00RRGGBB) with a frame of
// half its brightness, `fileSize` bytes (at least the header and rows; what
// follows the rows is zero). False when the size cannot hold the picture.
bool ClipaBitmap_Write(uint8_t* out, int32_t width, int32_t height, int32_t fileSize, uint32_t face);
// A GIF89a of four colours (palette 0x00RRGGBB, colour 0 transparent) with
// the same framed face, padded to `fileSize` bytes by a comment block. The
// scratch holds width x height x 3 + 16 bytes, `child` kClipaIconChild_Count
// entries. The size written, or 0 when the picture does not fit the size.
int32_t ClipaGif_WriteFace(uint8_t* out, int32_t width, int32_t height, int32_t fileSize, const uint32_t (&palette)[4],
                           uint8_t* scratch, int16_t* child);

// ---- Texts ------------------------------------------------------------------------------
// The entry a Cat text selects: exactly four hexadecimal digits (either
// case) read as a number; -1 for any other text.
int32_t ClipaCat_Index(const char* cat, int32_t length);
// Whether two bytes make one character of two cells: the operator's
// pictographs (F8 9F-FC, F9 40-7E and 80-FC), or a Shift_JIS double-byte
// character.
bool ClipaText_IsTwoByte(const uint8_t* p, int32_t left);
// The cells a text takes on the handset's screen: lines of 20.
int32_t ClipaViewer_DisplayCells(const char* text, int32_t length);
