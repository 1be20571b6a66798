// Style-sheet lexer: the token operations the CSS parser calls at its cursor,
// the value makers, and the keyword tables of the style-sheet vocabulary.
//
// There is no token stream: each operation looks at the parser's cursor and
// either consumes one token or fails. Text tokens point into the sheet, or
// into the parser's scratch block when escapes had to be resolved; either is
// good only until the next name token.
#pragma once

#include "tova/libwww/css/tova_css_ids.h"

#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libwww/css/tova_css_keyword_names.h"
#include "tova/libwww/css/tova_cssparser.h"

// ---- Tokens ------------------------------------------------------------------------------------
struct TCSSToken {
    const char* fText;
    int32_t fLength;
};


struct TCSSNumber {
    int32_t fKind;         // TOVA_CSS_KIND_*
    int32_t fInteger;      // the integer part (after conversion for converted units)
    int32_t fThousandths;  // 0 for px
    int32_t fUnit;         // TOVA_CSS_UNIT_*; px for a number without unit, NONE for a percentage
};

// ---- Keyword tables ---------------------------------------------------------------------------
enum : int32_t {
    TOVA_CSS_LEX_PROPERTY = 1,
    TOVA_CSS_LEX_VALUE = 2,
    TOVA_CSS_LEX_FUNCTION = 3,
    TOVA_CSS_LEX_SYSTEM_COLOR = 4,
    TOVA_CSS_LEX_PSEUDO = 5,
    TOVA_CSS_LEX_COLOR = 6,
    TOVA_CSS_LEX_UNIT = 7,
    TOVA_CSS_LEX_EXTENSION = 8,
    TOVA_CSS_LEX_AT_RULE = 9,
    TOVA_CSS_LEX_MEDIA = 10,
    TOVA_CSS_LEX_FONT_DESCRIPTOR = 11,
    TOVA_CSS_LEX_FONT_VALUE = 12,
    TOVA_CSS_LEX_FONT_FUNCTION = 13,
};

enum : uint8_t {
    TOVA_CSS_KEYWORD_VALUE = 1,      // usable as a property value
    TOVA_CSS_KEYWORD_FONT_FACE = 2,  // usable as a font-face descriptor value
};
enum : uint8_t {
    TOVA_CSS_FUNCTION_VALUE = 4,      // rgb, rect, counter, attr, url
    TOVA_CSS_FUNCTION_FONT_FACE = 8,  // url, format, local
};

struct TCSSValueKeyword {
    TToken fToken;
    uint8_t fUsage;
    uint8_t fEnum;  // the style enum, TOVA_STYLE_ENUM_ANON for none
};
struct TCSSFunctionKeyword {
    TToken fToken;
    uint8_t fKind;  // the value kind it makes: 7 rgb, 13 rect, 12 counter, 11 attr, 14 url, 0
    uint8_t fUsage;
};
struct TCSSMediaKeyword {
    TToken fToken;
    uint32_t fGroups;
};
struct TCSSUnitKeyword {
    TToken fToken;
    int32_t fClass;  // TOVA_CSS_KIND_* of the unit
};
struct TCSSColorKeyword {
    TToken fToken;
    uint32_t fColor;  // its built-in RGB
};

inline constexpr int32_t TOVA_CSS_VALUE_KEYWORDS = 248;
// The largest whole number a sheet can write: a length of any unit is held
// to it, which leaves the layout's sums of lengths room in 32 bits.
inline constexpr int32_t TOVA_CSS_LARGEST_NUMBER = 134217727;
// A length from outside the sheets (an attribute, a host's preference) held
// to what a sheet can write.
inline int32_t TCSS_HeldToSheetLength(int32_t n) { return n > TOVA_CSS_LARGEST_NUMBER ? TOVA_CSS_LARGEST_NUMBER : n; }


const TCSSValueKeyword* CSSKeyword_FindValue(const char* name, int32_t length);
const TCSSValueKeyword* CSSKeyword_ValueById(int32_t id);
const TCSSFunctionKeyword* CSSKeyword_FindFunction(const char* name, int32_t length);
const TToken* CSSKeyword_FindAtRule(const char* name, int32_t length);
const TToken* CSSKeyword_AtRuleById(int32_t id);
const TCSSMediaKeyword* CSSKeyword_FindMedia(const char* name, int32_t length);
const TToken* CSSKeyword_FindFontDescriptor(const char* name, int32_t length);
const TCSSUnitKeyword* CSSKeyword_FindUnit(const char* name, int32_t length);
// The named colours (ids index the colour tuples of kind 1) and the system colours (kind 2).
const TCSSColorKeyword* CSSColorName_Lookup(const char* name, int32_t length);
const TCSSColorKeyword* CSSSystemColor_Lookup(const char* name, int32_t length);
// The media groups of a set of media types (bit n: type n); `all` alone is every group.
uint32_t CSSMedia_GroupsOfTypes(uint32_t media_types);

// Tables that browser extensions add; LexKeyword kind 8 asks them in order.
using TCSSExtensionLookupProc = const TToken* (*)(const char* name, int32_t length);
tova_bool CSSKeyword_RegisterExtension(TCSSExtensionLookupProc lookup);
void CSSKeyword_ClearExtensions();
const TToken* CSSKeyword_FindExtension(const char* name, int32_t length);

// ---- Position-level operations ----------------------------------------------------------------
uint8_t TCSSParser_LexPeekChar(TCSSParser* parser);
tova_bool TCSSParser_LexChar(TCSSParser* parser, uint8_t c);
tova_bool TCSSParser_LexPrefix(TCSSParser* parser, const char* text, int32_t length);
tova_bool TCSSParser_LexPrefixI(TCSSParser* parser, const char* text, int32_t length);
void TCSSParser_LexSkipMarkers(TCSSParser* parser);

// ---- Token operations -------------------------------------------------------------------------
tova_bool TCSSParser_LexTokenIdent(TCSSParser* parser, TCSSToken* out);
const TToken* TCSSParser_LexKeyword(TCSSParser* parser, int32_t kind);
tova_bool TCSSParser_LexTokenString(TCSSParser* parser, TCSSToken* out);
tova_bool TCSSParser_LexTokenURL(TCSSParser* parser, TCSSToken* out);
tova_bool TCSSParser_LexTokenHash(TCSSParser* parser, TCSSToken* out);
tova_bool TCSSParser_LexTokenImportant(TCSSParser* parser, tova_bool peek);
tova_bool TCSSParser_LexAtKeyword(TCSSParser* parser, const TToken* at_rule);
tova_bool TCSSParser_LexNumber(TCSSParser* parser, TCSSNumber* out);
tova_bool TCSSParser_LexDimension(TCSSParser* parser, TCSSNumber* out);

// The BREK08-2nd handsets' numbers, which a class with
// TOVA_CSS_CLASS_OLDER_VALUES reads (its record then gives thousandths of
// these values): value x 256 with two decimals at most, the whole part
// within -32768 to 32767, any run of signs first. Kind 2 integer, 4 real.
tova_bool TCSSLexer_Number(TCSSParser* parser, int32_t* out_kind, int32_t* out_value);
// A number with its unit (TOVA_CSS_UNIT_*, NONE for none and for a
// percentage), converted: absolute lengths to inches, kind 2 as plain
// numbers; rad and grad to deg, s to ms, kHz to Hz; a unit's kind is its id,
// a percentage's 5.
tova_bool TCSSLexer_Dimension(TCSSParser* parser, int32_t* out_unit, int32_t* out_value, int32_t* out_kind);
inline bool CSSLex_OlderValues(const TCSSParser* parser)
{
    return parser->fClass && (parser->fClass->fClassFlags & TOVA_CSS_CLASS_OLDER_VALUES);
}
// A value keyword by name as the parser's class knows it: a class with
// TOVA_CSS_CLASS_OLDER_VALUES lacks the 25 newer ones (inline-block,
// pre-wrap, the newer cursor shapes...).
const TCSSValueKeyword* TCSSParser_FindValueKeyword(const TCSSParser* parser, const char* name, int32_t length);
// At the cursor (text nil) or over a given text that must be used up.
tova_bool TCSSParser_LexHashColor(TCSSParser* parser, const TCSSToken* text, uint8_t* out_kind, uint32_t* out_value);

// ---- Value makers -----------------------------------------------------------------------------
tova_bool TCSSParser_LexStoreString(TCSSParser* parser, const TCSSToken* text, uint32_t* out_offset,
                                    uint32_t* out_length);
TFixedString TCSSParser_LexFixedString(TCSSParser* parser, const TCSSToken* text);
TURLString TCSSParser_LexURLValue(TCSSParser* parser, const TCSSToken* text);
TFixedString TCSSParser_LexStoreName(TCSSParser* parser, const TCSSToken* text, uint32_t* out_offset,
                                     uint32_t* out_length);

// Resolves the escapes of a text into a new NUL-terminated fixed block (free it
// with tova_std_memory_free) and answers 1; 0 with the text itself when it has
// no backslash; TOVA_E_NOMEM when memory runs out (no text: nil and 0).
// The bytes of the character at the start of the text in the set (1 for a
// malformed one, 0 for none): a byte of a multibyte character is no quote,
// backslash or bracket of a style text.
int32_t CSSLex_CharLength(const char* text, int32_t length, int32_t charset);
int32_t CSSLex_Unescape(const char* text, int32_t length, int32_t charset, char** out_text, int32_t* out_length);
// The text without its comments (those inside quotes are text) and without
// the white space they leave at its end, into a new fixed block as
// CSSLex_Unescape makes one: 1, 0 with the text itself when it has no comment,
// TOVA_E_NOMEM (both with no text: nil and 0).
int32_t CSSLex_StripComments(const char* text, int32_t length, int32_t charset, char** out_text,
                             int32_t* out_length);
