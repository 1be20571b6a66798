// Markup utilities: attribute texts turned into the values that page making,
// layout, forms and the document object model use.
//
// Texts come as pointer and byte length; an absent attribute is a nil
// pointer. Keyword comparisons ignore ASCII case and values are trimmed of
// white space first unless a routine says otherwise.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libxml/tova_xml_tokenizer.h"
#include "kernel/tova/libtova/util/text/tova_www_text.h"

// ---- Style keyword ids ---------------------------------------------------------------
enum : int32_t {
    TOVA_KW_BASELINE = 15,
    TOVA_KW_BIDI_OVERRIDE = 16,
    TOVA_KW_BOTH = 21,
    TOVA_KW_BOTTOM = 22,
    TOVA_KW_CENTER = 25,
    TOVA_KW_EMBED = 46,
    TOVA_KW_JUSTIFY = 69,
    TOVA_KW_LEFT = 74,
    TOVA_KW_MIDDLE = 85,
    TOVA_KW_NONE = 95,
    TOVA_KW_RIGHT = 116,
    TOVA_KW_RTL = 119,
    TOVA_KW_TEXT_BOTTOM = 147,
    TOVA_KW_TEXT_TOP = 148,
    TOVA_KW_TOP = 151,
    TOVA_KW_BLOCK_CENTER = 182,
    TOVA_KW_BLOCK_LEFT = 184,
    TOVA_KW_BLOCK_RIGHT = 185,
    TOVA_KW_NO_KEYWORD = 207,
};

inline constexpr uint32_t TOVA_NO_COLOR = 0xFF000000u;

// ---- Numbers -------------------------------------------------------------------------
int32_t WWWUtil_ParseInt(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length);
// a * b / x rounded half up, saturating at 0x7FFFFFFF (a, b >= 0, x > 0).
int32_t WWWUtil_MulDivU(int32_t a, int32_t b, int32_t x);
// The signed form; x must not be 0 (reported, and 0 is returned).
int32_t WWWUtil_MulDiv(int32_t v, int32_t a, int32_t x);

enum : int32_t { TOVA_LENGTH_PIXELS = 0, TOVA_LENGTH_PERCENT = 1 };
// 1 with the value (percent in thousandths) and kind, or 0 for no length.
tova_bool WWWUtil_ParseLength(const char* text, int32_t length, tova_bool refuse_star, int32_t* out_value,
                              int32_t* out_kind);
// Comma- and space-separated lengths; kinds '%', '*' or 0. Nil arrays only count.
int32_t WWWUtil_ParseMultiLength(const char* text, int32_t length, int32_t* out_values, uint8_t* out_kinds);
// The same writing at most `capacity` items (the count is that of the whole list).
int32_t WWWUtil_ParseMultiLengthN(const char* text, int32_t length, int32_t* out_values, uint8_t* out_kinds,
                                  int32_t capacity);

// ---- Colours and keywords --------------------------------------------------------------
uint32_t WWWUtil_ParseColor(const char* text, int32_t length);
uint32_t WWWUtil_ParseKeywordSet(const char* text, int32_t length);
int32_t WWWUtil_VAlignID(const char* text, int32_t length);
int32_t WWWUtil_AlignID(const char* text, int32_t length, tova_bool block);
int32_t WWWUtil_ClearID(const char* text, int32_t length);
int32_t WWWUtil_BidiFlags(int32_t direction, int32_t unicode_bidi);

// The first listed character set (names cut at spaces and commas) whose id is
// `preferred`, else the first listed one known at all, else nil.
struct TCharSetInfo;
const TCharSetInfo* WWWUtil_ChooseCharset(const char* text, int32_t length, int32_t preferred);


// ---- Attribute texts -------------------------------------------------------------------
using TWWWAttrScan = TXMLAttrCursor;
void WWWUtil_BeginAttrScan(const char* text, int32_t length, TWWWAttrScan* out_scan);
tova_bool WWWUtil_NextAttr(TWWWAttrScan* io_scan);
tova_bool WWWUtil_FindAttr(const char* text, int32_t length, const char* name, const char** out_value,
                           int32_t* out_value_length);

// ---- Character references --------------------------------------------------------------
enum : int32_t {
    TOVA_DECODE_TO_BUFFER = 0,
    TOVA_DECODE_TO_STRING = 1,
    TOVA_DECODE_TO_FIXEDSTRING = 2,
};
// The mode that reads character references as the page maker reads an
// attribute value's.
inline constexpr int32_t TOVA_DECODE_MODE_REFERENCES = 5;
// Kind 0: a NUL-terminated fixed block (free with tova_std_memory_free); kind 1:
// a TString; kind 2: a TFixedString. Nil on a decoding error or no memory.
uintptr_t WWWUtil_Decode(const char* text, int32_t length, void* owner, int32_t target_charset,
                         int32_t source_charset, int32_t mode, int32_t kind);
char* WWWUtil_DecodeToBuffer(const char* text, int32_t length, void* owner, int32_t target_charset,
                             int32_t source_charset, int32_t mode);
TString WWWUtil_DecodeToString(const char* text, int32_t length, void* owner, int32_t target_charset,
                               int32_t source_charset, int32_t mode);
TFixedString WWWUtil_DecodeToFixedString(const char* text, int32_t length, void* owner, int32_t target_charset,
                                         int32_t source_charset, int32_t mode);

// ---- Input format masks ----------------------------------------------------------------
extern const uint8_t WWWUtil_Latin1Categories[256];
enum : uint8_t {
    TOVA_LATIN1_UPPER = 1,
    TOVA_LATIN1_LOWER = 2,
    TOVA_LATIN1_DIGIT = 4,
    TOVA_LATIN1_PUNCT = 8,
    TOVA_LATIN1_SYMBOL = 16,
    TOVA_LATIN1_SPACE = 32,
};
// The characters the mask stands for, -1 when it is malformed.
int32_t WWWUtil_InputFormatLength(const char* mask, int32_t length);
tova_bool WWWUtil_CheckInputFormat(TString text, const char* mask, int32_t length, int32_t charset);
// The BREK08-2nd handsets' check: the mask goes over the text's bytes, one
// a position; only ASCII bytes fit a letter, and N takes digits alone.
tova_bool WWWUtil_CheckInputFormatBytes(TString text, const char* mask, int32_t length);
