// Character sets of the second-line core library: the 37 built-in sets and
// their lookup, the document's character-set context, character stepping,
// case, comparison and guessing.
//
// A character is a TI18NChar record: the set that decoded it, its kind, a
// sub-kind, its signed byte length (0: the text ends inside it; -n: n bytes
// that are no character, stepped over) and its bytes. The record is the one
// the first line's decoders fill, so that both lines read the same bytes
// alike; the ids in it are this line's.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/clib/tova_clib.h"

#include "kernel/tova/libtova/i18n/tova_charset_chars.h"
#include "tova/libtova/token/tova_token.h"

namespace tova2 {

using TI18NChar = ::TCharSetChar;
using TISO2022State = ::TISO2022State;

enum : int32_t {
    TOVA_CHARSET_NONE = -1,
    TOVA_CHARSET_US_ASCII = 0,
    TOVA_CHARSET_SHIFT_JIS = 1,
    TOVA_CHARSET_EUC_JP = 2,
    TOVA_CHARSET_ISO_2022_JP = 3,
    TOVA_CHARSET_ISO_8859_1 = 4,
    TOVA_CHARSET_WINDOWS_1252 = 5,
    TOVA_CHARSET_EUC_KR = 6,
    TOVA_CHARSET_GBK = 8,
    TOVA_CHARSET_KOI8_R = 17,
    TOVA_CHARSET_WINDOWS_874 = 22,
    TOVA_CHARSET_UTF_8 = 30,
    TOVA_CHARSET_UTF_16BE = 31,
    TOVA_CHARSET_UTF_16LE = 32,
    TOVA_CHARSET_UCS_2 = 33,
    TOVA_CHARSET_UCS_2_LE = 34,
    TOVA_CHARSET_UCS_4 = 35,
    TOVA_CHARSET_UCS_4_LE = 36,
    TOVA_CHARSET_COUNT = 37,
};

enum : int32_t {
    TOVA_I18N_LANGSET_WESTERN = 0,
    TOVA_I18N_LANGSET_JAPANESE = 1,
    TOVA_I18N_LANGSET_UNIVERSAL = 15,
    TOVA_I18N_LANGSET_COUNT = 16,
};

// Flags of a set.
enum : uint8_t {
    TOVA_CHARSET_FLAG_ISO2022 = 1,
    TOVA_CHARSET_FLAG_NOT_ASCII_TRANSPARENT = 2,
    TOVA_CHARSET_FLAG_MULTIBYTE = 4,
};

struct TCharSetInfo {
    TToken fBase;
    int32_t fLangSet;
    uint8_t fFixedWidth;  // bytes of every character, 0 when they vary
    uint8_t fMaxBytes;    // 0: no bound (escape sequences travel with the characters)
    uint8_t fMinBytes;
    uint8_t fFlags;
    const uint32_t* fMasks;  // lead and trail classes of the two-byte quick test, or nil
};

using TI18NDecodeProc = void (*)(const char* data, int32_t length, TI18NChar* out);
using TI18NLengthProc = int32_t (*)(const char* data, int32_t length, int32_t* out_kind);
// A language set's converter: bytes written (or needed, nil buffer); the
// consumed length goes back into *io_length.
using TI18NConvertProc = int32_t (*)(char* buffer, const char* data, int32_t* io_length, int32_t target,
                                     int32_t source);
using TI18NGuessProc = int32_t (*)(const char* data, int32_t length, tova_bool force, int32_t* out_confidence);

struct TCharSetCodec {
    TI18NDecodeProc fDecode;
    TI18NLengthProc fLength;
};

struct TLangSetCodec {
    TI18NConvertProc fConvert;
    TI18NGuessProc fGuess;
};

// ---- The table ------------------------------------------------------------------------------

const TCharSetInfo* CharSetInfo_IDToInfo(int32_t id);
int32_t CharSetInfo_GetLangSet(int32_t id);
tova_bool TCharSetInfo_DoesUseISO2022(const TCharSetInfo* info);
const TCharSetInfo* CharSetInfo_Lookup(const char* name, int32_t length);
// The name table alone (no aliases).
const TCharSetInfo* CharSetInfo_LookupToken(const char* name, int32_t length);
// The first entry of each of the 8 buckets (32767: none).
int16_t CharSetInfo_BucketHead(int32_t bucket);
int32_t CharSet_LangSetDefault(int32_t langset);
// The byte-class word of a byte.
uint32_t CharSet_ByteClass(uint8_t byte);
const TCharSetCodec* CharSet_IDToCodec(int32_t id);
const TLangSetCodec* CharSet_LangSetCodec(int32_t langset);

struct TCharSetContext {
    int32_t* fPreferredLangSet;
    int32_t fAnnounced;
    int16_t fCurrent;
    int16_t fLangSet;
};

void TCharSetContext_Initialize(int32_t* preferred_langset, TCharSetContext* context);
void TCharSetContext_SetCharSet(TCharSetContext* context, int32_t id);
int32_t CharSetInfo_LangSetDefault(const TCharSetContext* context);
int32_t TCharSetContext_ToArchetype(const TCharSetContext* context, char* buffer, const char* data,
                                    int32_t* io_length);

// ---- Decoders of single-byte sets -----------------------------------------------------------

void CharSet_Decode7Bit(const char* data, int32_t length, TI18NChar* out);
void CharSet_DecodeLatin1(const char* data, int32_t length, TI18NChar* out);  // stamped 4
void CharSet_DecodeCP1252(const char* data, int32_t length, TI18NChar* out);  // the same, stamped 5
int32_t CharSet_KindLatin1(const char* data, int32_t length, int32_t* out_kind);
void CharSet_DecodeASCII(const char* data, int32_t length, TI18NChar* out);  // stamped -1
void CharSet_DecodeASCIIAs(const char* data, int32_t length, TI18NChar* out, int32_t id);
int32_t CharSet_KindASCII(const char* data, int32_t length, int32_t* out_kind);

// ---- Texts and cursors ----------------------------------------------------------------------

struct TCharSetText {
    const char* fData;
    int32_t fLength;
    int32_t fCharCount;  // -1 until counted
    const TCharSetInfo* fCharSetInfo;
};

struct TCharSetCursor {
    TCharSetText* fString;
    int32_t fPosition;
    int32_t fIndex;
    int32_t fPending;  // -1 unknown, 0 end or incomplete, else the character's byte length
    tova_bool fNotISO2022;
    tova_bool fAsciiTransparent;
    const uint32_t* fMasks;
    TI18NLengthProc fLengthProc;
    TI18NChar fChar;
    TISO2022State fState;
};

enum : int32_t {
    TOVA_CHARSET_E_END = -2,
    TOVA_CHARSET_E_INVALID = -8,
};

void TCharSetText_Initialize(TCharSetText* text, const char* data, int32_t length, int32_t id);
int32_t TCharSetText_CharCount(TCharSetText* text);
int32_t CharSet_CharCount(const char* data, int32_t length, int32_t id);
void TCharSetCursor_Initialize(TCharSetText* text, TCharSetCursor* cursor);
void TCharSetCursor_Decode(TCharSetCursor* cursor);
int32_t TCharSetCursor_Next(TCharSetCursor* cursor, tova_bool report_invalid);
int32_t TCharSetCursor_Skip(TCharSetCursor* cursor, int32_t n, int32_t* out_count, tova_bool by_chars,
                            tova_bool stop_at_invalid);
int32_t CharSet_SkipChars(TCharSetText* text, int32_t n, int32_t* out_chars, int32_t* out_bytes, tova_bool by_chars);
int32_t CharSet_ValidPrefix(TCharSetText* text, int32_t* out_chars);
int32_t CharSet_ValidPrefixSS(const char* data, int32_t length, int32_t* out_chars, int32_t id);
// The cut state of the cut operations: [0] the rest, [1] the piece cut last.
void CharSet_CutChars(tova_slice* cut, int32_t n, int32_t id);
// Decodes the characters of a text one after the other in one set, an
// ISO-2022 set through its shift state.
struct TCharSetDecoder {
    int32_t fID;
    TI18NDecodeProc fDecode;  // nil for an ISO-2022 set
    TISO2022State fState;
};
void TCharSetDecoder_Initialize(TCharSetDecoder* decoder, int32_t id);
void TCharSetDecoder_Decode(TCharSetDecoder* decoder, const char* data, int32_t length, TI18NChar* out);

// Walks a text character by character, stepping over invalid sequences, to
// its end or to a character it ends inside: visit(character, offset) for
// each character. Returns the bytes passed (the length consumed).
template <class Visit>
int32_t CharSet_Walk(TCharSetDecoder* decoder, const char* data, int32_t length, Visit&& visit)
{
    int32_t at = 0;
    while (at < length) {
        TI18NChar ch;
        TCharSetDecoder_Decode(decoder, data + at, length - at, &ch);
        if (ch.fBytes == 0) break;
        if (ch.fBytes > 0) visit(ch, at);
        at += ch.fBytes < 0 ? -ch.fBytes : ch.fBytes;
    }
    return at;
}

// Appends a record's bytes at *io_total (counted only, with a nil buffer).
inline void CharSet_AppendChar(char* buffer, int32_t* io_total, const TI18NChar& ch)
{
    if (ch.fBytes <= 0) return;
    if (buffer != nullptr) tova_mem_copy(buffer + *io_total, ch.fData, ch.fBytes);
    *io_total += ch.fBytes;
}

int32_t CharSet_CopySS(TCharSetText* text, int32_t* out_consumed, char* buffer);
int32_t CharSet_CopyValidSS(char* buffer, const char* data, int32_t* io_length, int32_t id);

struct TCharSetVisitor {
    int32_t fMode;  // 0 copy (procedure optional), 1 call until the procedure answers non-zero
    int32_t fChars;
    int32_t fBytes;
    int32_t (*fProc)(const TI18NChar* ch, void* buffer);
    void* fBuffer;
};
int32_t CharSet_ForEachChar(TCharSetText* text, TCharSetVisitor* visitor, tova_bool stop_at_invalid);
tova_bool CharSet_IsPrintableASCII(TCharSetText* text);

int32_t CharSet_CaseSS(TCharSetText* text, int32_t* out_consumed, char* buffer, tova_bool to_upper);
int32_t CharSet_CaseTextSS(char* buffer, const char* data, int32_t* io_length, int32_t id, tova_bool to_upper);
int32_t CharSet_CaseChar(const char* data, int32_t length, char* buffer, int32_t id, tova_bool to_upper);
int32_t CharSet_UpperChar(const char* data, int32_t length, char* buffer, int32_t id);
int32_t CharSet_LowerChar(const char* data, int32_t length, char* buffer, int32_t id);
int32_t CharSet_NextChar(TI18NChar* out, const char* data, int32_t length, int32_t id);
int32_t CharSet_CharSize(const char* data, int32_t length, int32_t id);

enum : int32_t {
    TOVA_CHARSET_CMP_IGNORE_CASE = 1,
    TOVA_CHARSET_CMP_PREFIX = 2,
    TOVA_CHARSET_CMP_UCS2 = 0x10,
};
int32_t CharSet_CompareSS(const char* a, int32_t a_length, int32_t a_id, const char* b, int32_t b_length,
                          int32_t b_id, int32_t* out_chars, int32_t flags);
void TI18NChar_ChangeCase(TI18NChar* ch, tova_bool to_upper);
tova_bool TI18NChar_Convert(TI18NChar* ch, int32_t id);
int32_t TI18NChar_Compare(const TI18NChar* a, const TI18NChar* b, int32_t flags);

// A set id, or -2 when the text decides nothing, -1 for a language set
// without a guesser; the confidence is a percentage.
int32_t CharSet_Guess(int32_t langset, const char* data, int32_t length, tova_bool force, int32_t* out_confidence);
// The operator's guess dispatch behind CharSet_Guess.
int32_t CharSet_GuessDispatch(int32_t langset, const char* data, int32_t length, tova_bool force,
                              int32_t* out_confidence);

}  // namespace tova2
