// Unicode conversions: one character of any set to a UCS-2 record and back,
// texts among the Unicode encodings, and case through Unicode.
//
// Every character converter takes (input record, output record) and writes
// only the output. An output with fBytes 0 has no result (the character
// disappears); fBytes below 0 asks the caller for the target's replacement.
#pragma once

#include "tova/libtova/i18n/tova_i18n_mbtext.h"

using TUCSCharProc = void (*)(const TCharSetChar* in, TCharSetChar* out);

struct TUCSConverter {
    TUCSCharProc fToUCS;    // one character of the set -> UCS-2 big-endian record
    TUCSCharProc fFromUCS;  // UCS-2 record -> one character of the set
    int32_t fSrcPivot;      // the id a text must be in before it can go to Unicode
    int32_t fDstPivot;      // the id a text comes out in from Unicode
};

// The row of an id; every id outside 0 to 38 shares an empty row (-1 pivots).
const TUCSConverter* UCSConverter_IDToConverter(int32_t id);

// ---- Unicode forms ---------------------------------------------------------------------
// Converts a whole text between two Unicode encodings through UCS-4 records;
// returns the bytes written (or needed, with a nil buffer) and rewrites the
// span's length to the bytes consumed.
int32_t Unicode_ConvertSS(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id);

// ---- Japanese (Shift_JIS is the hub) ---------------------------------------------------
// The character a resolved numeric reference (`name` as written after the
// ampersand, "#63647") of a page in `page_charset` stands for: sites for the
// handsets write a pictogram of a Shift_JIS page as the decimal number of its
// Shift_JIS code (&#63647; for F89F), which read as a character would be one
// no font has; any other reference keeps its `code`.
uint32_t Pictogram_ReferenceCode(const char* name, int32_t length, int32_t page_charset, uint32_t code);
void SJISChar_ToUCS2(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToSJIS(const TCharSetChar* in, TCharSetChar* out);
void EUCJPChar_ToUCS2(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToEUCJP(const TCharSetChar* in, TCharSetChar* out);

// ---- Chinese ---------------------------------------------------------------------------
int32_t GBK_ToUnicode(const uint8_t* bytes, int32_t count);
int32_t GB18030_ToUnicode(const uint8_t* bytes, int32_t count);
int32_t Unicode_ToGBK(int32_t value, uint8_t* out_bytes);
int32_t Unicode_ToGB18030(int32_t value, uint8_t* out_bytes);
int32_t Big5_ToUnicode(const uint8_t* bytes, int32_t count);
int32_t Unicode_ToBig5(int32_t value, uint8_t* out_bytes);
void GBChar_ToUCS2(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToGB(const TCharSetChar* in, TCharSetChar* out, int32_t target_id);
void UCS2Char_ToGB2312(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToGBK(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToGB18030(const TCharSetChar* in, TCharSetChar* out);
void Big5Char_ToUCS2(const TCharSetChar* in, TCharSetChar* out);
void UCS2Char_ToBig5(const TCharSetChar* in, TCharSetChar* out);

// ---- Case through Unicode --------------------------------------------------------------
// The simple case mapping of a UCS-2 code unit in the mapped blocks; any
// other unit is returned as it is.
int32_t Unicode_ChangeCase(int32_t unit, tova_bool upper);
void CharSetChar_ChangeCaseUnicode(TCharSetChar* io_ch, tova_bool upper);
