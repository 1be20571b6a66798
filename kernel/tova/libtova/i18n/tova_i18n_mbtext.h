// Multi-byte text: walking, counting, cutting, copying, case and comparison of
// text in any built-in character set, and one character as an integer value.
//
// Nothing here allocates; scans and iterators live in the caller's frame.
#pragma once

#include "tova/libtova/clib/tova_clib_split.h"
#include "tova/libtova/i18n/tova_charset_decode.h"

// Declares text operations built around a scan, which ties a byte range to a character set, and an
// iterator that points back at its scan and keeps its own position. A scan is initialised first
// from text, length and set id, then handed to the calls that count, measure, copy or test it. An
// iterator is initialised from such a scan, so the scan has to outlive it. The text itself is held
// by pointer and must stay in place meanwhile. Calls that take text, length and id directly ask
// for no scan from their caller.
struct TCharSetScan {
    const char* fText;
    int32_t fLength;
    int32_t fCount;  // -1 until counted
    const TCharSetInfo* fCharSetInfo;
};

struct TCharSetIterator {
    TCharSetScan* fString;
    int32_t fByteOffset;
    int32_t fCharIndex;
    int32_t fCurBytes;  // -1 not measured, 0 no further complete character
    bool fCurInvalid;   // the measured current sequence is invalid
    bool fPlain;
    bool fAsciiSafe;
    uint32_t fLeadClass;
    uint32_t fTrailClass;
    TCharSetLengthProc fLengthProc;
    TCharSetChar fChar;
    // In ISO-2022 an escape sequence changes the meaning of the bytes after it, so a byte offset
    // alone is not enough to resume decoding.
    TISO2022State fState;
};

// Bits that combine: the string splitter passes 0x3 to ask whether a text begins with a pattern,
// ignoring case.
enum : int32_t {
    TOVA_CHARSET_COMPARE_NOCASE = 0x1,
    TOVA_CHARSET_COMPARE_PREFIX = 0x2,
    TOVA_CHARSET_COMPARE_UNICODE = 0x10,
};

void TCharSetScan_Initialize(TCharSetScan* scan, const char* text, int32_t length, int32_t id);
// Needs an initialised scan, since the id is read back from the set's info record.
inline int32_t TCharSetScan_ID(const TCharSetScan* scan) { return scan->fCharSetInfo->fBase.fID; }

void TCharSetIterator_Initialize(TCharSetScan* scan, TCharSetIterator* it);
void TCharSetIterator_DecodeCurrent(TCharSetIterator* it);
int32_t TCharSetIterator_Next(TCharSetIterator* it, tova_bool stop_on_invalid);
int32_t TCharSetIterator_Advance(TCharSetIterator* it, int32_t n, int32_t* out_passed, tova_bool by_chars,
                                 tova_bool stop_on_invalid);

using TCharSetCharProc = int32_t (*)(const TCharSetChar* ch, void* user);
int32_t CharSet_ForEachChar(TCharSetScan* scan, TCharSetCharProc proc, void* user, tova_bool stop_on_invalid);

int32_t TCharSetScan_CharCount(TCharSetScan* scan);
int32_t CharSet_CountChars(const char* text, int32_t length, int32_t id);
int32_t TCharSetScan_ValidLength(TCharSetScan* scan, int32_t* out_chars);
int32_t CharSet_BoundaryLength(const char* text, int32_t length, int32_t* out_chars, int32_t id);
// With by_chars true, n counts characters and the splitter uses the result as their length in
// bytes. Both out pointers may then be null.
int32_t TCharSetScan_Measure(TCharSetScan* scan, int32_t n, int32_t* out_chars, int32_t* out_bytes,
                             tova_bool by_chars);
int32_t CharSet_SplitUnits(TSplitCursor* cursor, int32_t n, int32_t id, tova_bool by_chars);
int32_t CharSet_SplitChars(TSplitCursor* cursor, int32_t n, int32_t id);
int32_t CharSet_SplitBytes(TSplitCursor* cursor, int32_t n, int32_t id);
tova_bool TCharSetScan_IsPrintableAscii(TCharSetScan* scan);
int32_t TCharSetScan_MaxConvertedSize(TCharSetScan* scan, int32_t* out_length, int32_t target_id);

int32_t CharSet_CopyReplacingInvalid(TCharSetScan* scan, int32_t* out_consumed, char* buffer);
int32_t CharSet_CopyValid(char* buffer, TTextSlice* span, int32_t id);
int32_t TCharSetScan_CopyChangeCase(TCharSetScan* scan, int32_t* out_consumed, char* buffer, tova_bool upper);
int32_t CharSet_CopyChangeCase(const char* text, int32_t length, char* buffer, int32_t id, tova_bool upper);
int32_t CharSet_ChangeCaseFirst(const char* text, int32_t length, char* buffer, int32_t id, tova_bool upper);
int32_t CharSet_UpperCaseFirst(const char* text, int32_t length, char* buffer, int32_t id);
int32_t CharSet_LowerCaseFirst(const char* text, int32_t length, char* buffer, int32_t id);
// Each side carries its own set id. The splitter reads 0 as a match and out_matched as a number of
// characters of s, not bytes.
int32_t CharSet_CompareSS(const char* s, int32_t s_length, int32_t s_id, const char* t, int32_t t_length,
                          int32_t t_id, int32_t* out_matched, int32_t flags);

void CharSetChar_ChangeCase(TCharSetChar* io_ch, tova_bool upper);
// Works in place, so a caller that still needs the original character converts a copy.
tova_bool CharSetChar_Convert(TCharSetChar* io_ch, int32_t target_id);
int32_t CharSetChar_Compare(const TCharSetChar* a, const TCharSetChar* b, int32_t flags);

// ---- Wide characters ----------------------------------------------------------------------
int32_t WChar_ToBytes(int32_t value, uint8_t* out);
int32_t WChar_ToUnicode(int32_t value, int32_t id);
int32_t WChar_FromUnicode(int32_t ucs2, int32_t id);
int32_t WChar_ChangeCaseUnicode(int32_t ucs2, tova_bool upper);
int32_t WChar_ChangeCase(int32_t value, tova_bool upper, int32_t id);
