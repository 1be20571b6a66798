// Host layer: texts that cross the boundary (BSTRs, out VARIANTs) and the
// small text utilities of the export layer.
#pragma once

#include "common/kernel_exports.h"
#include "tova/libtova/tova_base.h"

// A text kept by the host layer: CP932 bytes in fixed memory of the tank,
// zero-terminated. fText is none for "no text".
struct TKernelText {
    char* fText;
    int32_t fLength;
};

// Copies bytes into a new text; false without memory (the text stays none).
bool KernelText_Set(TKernelText* text, const char* bytes, int32_t length);
void KernelText_Free(TKernelText* text);
// The text's bytes, or "" for none.
inline const char* KernelText_Get(const TKernelText* text) { return text->fText ? text->fText : ""; }

// A text the host set that outlives the core's runs: set before a start and
// read after an end, so it lives in the platform's memory, not the tank.
// Its whole length is kept. fText is none for the empty text.
struct THostText {
    char* fText;
    int32_t fLength;
};
// Copies the zero-terminated text (nil: empty); false without memory, the
// old text then kept.
bool HostText_Set(THostText* text, const char* value);
void HostText_Free(THostText* text);
inline const char* HostText_Get(const THostText* text) { return text->fText ? text->fText : ""; }

// ---- BSTRs ----------------------------------------------------------------------------
// A BSTR is UTF-16 preceded by its byte length and followed by a zero unit.
TAbiBstr KernelBstr_Alloc(const char16_t* units, int32_t count);
void KernelBstr_Free(TAbiBstr bstr);
int32_t KernelBstr_Length(TAbiBstr bstr);  // in UTF-16 units
// A new BSTR from CP932 text; an empty BSTR when the text does not convert;
// none without memory.
TAbiBstr KernelBstr_FromAnsi(const char* text);
// Converts a BSTR the host stored to CP932 into `out` (replacing what it
// held) and frees the BSTR. A BSTR that does not convert gives an empty text.
void KernelText_TakeBstr(TKernelText* out, TAbiBstr* bstr);

// Stores a new BSTR of the text in an out VARIANT (VT_BSTR); nothing for a
// VARIANT of none.
void KernelVariant_SetText(TAbiVariant* variant, const char* text);

// ---- Text utilities ------------------------------------------------------------------
// Double-byte tests on a CP932 text of `length` bytes.
bool IsTrailByteAt(const char* text, int32_t length, int32_t index);
bool IsLeadByteAt(const char* text, int32_t length, int32_t index);
// Every double-byte character as "%XX%XX" (upper-case digits), other bytes
// copied; false without memory.
bool EncodeDoubleByteURL(const char* text, TKernelText* out);
// The same of the first `length` bytes; false also, before any byte is
// read, when the encoding could pass what a kernel text holds (a length
// above a third of the largest).
bool EncodeDoubleByteURL(const char* text, size_t length, TKernelText* out);
// A copy without carriage-return bytes; false without memory.
bool RemoveCarriageReturns(const char* text, int32_t length, TKernelText* out);
// ASCII case-insensitive prefix and suffix tests.
bool TextStartsWithNoCase(const char* text, const char* prefix);
bool TextEndsWithNoCase(const char* text, const char* suffix);

// ---- Cutting texts into pieces -------------------------------------------------------
// A cursor over a zero-terminated text: `Length` bytes of it may be searched.
// The pieces are not copied or ended: the caller copies `PieceLength` bytes.
struct TextCut {
    const char* Text;
    int32_t Length;
    const char* Piece;
    int32_t PieceLength;
};
// Cut the piece before the first pattern (or character) off the front: kind
// 1 leaves the pattern out of both, kind 2 keeps it at the piece's end, other
// kinds keep it at the front of what remains. With exact 0 case is ignored.
// 1 found; 0 not found within `Length` (the whole text becomes the piece).
int32_t TextCut_AtString(TextCut* cursor, const char* pattern, int32_t kind, int32_t exact);
int32_t TextCut_AtChar(TextCut* cursor, char character, int32_t kind, int32_t exact);
// Split at the last occurrence: the head stays in `Text` with its new
// `Length`, the tail becomes the piece; kind 1 drops the character, kind 3
// keeps it at the head's end, other kinds at the tail's front.
int32_t TextCut_AtLastChar(TextCut* cursor, char character, int32_t kind, int32_t exact);

// The offset of the first (last) occurrence regardless of case, -1 for none.
// Only single-byte characters of the code page change case, and matches
// start on character boundaries.
int32_t FindNoCase(const char* text, const char* pattern);
int32_t FindCharNoCase(const char* text, char character);
int32_t FindLastCharNoCase(const char* text, char character);

// Percent escapes decoded into `out` ("%%" is one percent sign; an escape
// that gives the byte 0 keeps the byte after the percent sign; a percent
// sign without two bytes after it is kept). The decoded text, or `text`
// itself when no memory can be had.
const char* DecodePercentText(const char* text, TKernelText* out);
