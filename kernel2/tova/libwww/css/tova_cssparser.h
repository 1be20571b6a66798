// Style sheets: the parser record, its settings, the rule dictionary it
// fills, the lexer the grammar reads through and the grammar itself.
//
// There is no token stream: every grammar routine asks the lexer for the
// token it expects at fText and either consumes it or fails. Dictionary
// records are items of one variable bag, addressed by handles; they hold no
// addresses, so they are read in place while located.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/coll/tova_coll_vbag.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/util/tova_chainhash.h"
#include "tova/libtova/util/tova_www_neighbours.h"
#include "tova/libwww/layout/tova_style.h"
#include "tova/libwww/layout/tova_style_names.h"
#include "tova/libwww/css/tova_css_tables.h"

namespace tova2 {

struct TCSSParser;
struct TCSSDict;

// A token: bytes of the sheet, or of the parser's unescaped copy.
struct TCSSSpan {
    const char* fText;
    int32_t fLength;
};

// {offset, length} of a text in the dictionary's selector-text buffer.
struct TCSSTextRef {
    uint32_t fOffset;
    uint32_t fLength;
};

using TCSSMessageProc = void (*)(const char* format, ...);
using TCSSDeclarationFilterProc = tova_bool (*)(TCSSDict* dict, const struct TCSSDecl* decl, const TStyleTuple* value);
using TCSSElementNameProc = tova_bool (*)(TCSSParser* parser, const char* name, int32_t length);
using TCSSSelectorFilterProc = tova_bool (*)(TCSSDict* dict, int32_t origin, tova_pix chain);
using TCSSProgressProc = void (*)(TCSSParser* parser, int32_t stage, const void* a, const void* b);
using TCSSMatchFilterProc = tova_bool (*)(TCSSDict* dict, const struct TCSSDecl* decl, uint32_t pseudo, void* tree,
                                         tova_pix element);

enum : uint32_t {
    TOVA_CSS_SETTINGS_UNSHARED = 0x1,  // every declaration owns its value
    TOVA_CSS_SETTINGS_STRICT = 0x2,
    TOVA_CSS_SETTINGS_NO_SYSTEM_COLORS = 0x4,
    // The older handsets' lexer: the url function only as "url" or "URL".
    TOVA_CSS_SETTINGS_LITERAL_URL = 0x8,
};

struct TCSSParserSettings {
    uint32_t fMediaTypes;
    uint32_t fMediaGroups;
    TString fDefaultStyleSheet;
    TString fUserStyleSheet;
    uint16_t fDPI;
    uint16_t fThickWidth;
    uint16_t fMediumWidth;
    uint16_t fThinWidth;
    const TToken* (*fPropertyLookupProc)(TCSSParser* parser);
    uint32_t fFlags;
    uint32_t fUnitDisabled[TOVA_CSS_UNIT_COUNT];
    TCSSDeclarationFilterProc fDeclarationFilterProc;
    TCSSMatchFilterProc fMatchFilterProc;
    TCSSElementNameProc fElementNameProc;
    TCSSSelectorFilterProc fSelectorFilterProc;
    const uint32_t* fSystemColors;  // 28 RGB words by system-colour id, or nil
    TCSSMessageProc fMessageProc;
    TCSSProgressProc fProgressProc;
};

// ---- Rule dictionary records (items of the dictionary's bag) ----------------------------

enum : uint16_t {
    TOVA_CSS_SEL_HTML = 1,  // fSelId is an element id, TOVA_CSS_ANY_ELEMENT for any
    TOVA_CSS_SEL_XML = 2,   // fSelId is a fixed-string name, nil for any
};
inline constexpr int32_t TOVA_CSS_ANY_ELEMENT = -1;

enum : uint16_t {
    TOVA_CSS_COMBINATOR_DESCENDANT = 0,
    TOVA_CSS_COMBINATOR_SIBLING = 1,
    TOVA_CSS_COMBINATOR_CHILD = 2,
};

enum : uint32_t {
    TOVA_CSS_SIMPLE_ID = 1,
    TOVA_CSS_SIMPLE_ATTR = 2,
    TOVA_CSS_SIMPLE_ATTR_EQUAL = 3,
    TOVA_CSS_SIMPLE_ATTR_INCLUDE = 4,
    TOVA_CSS_SIMPLE_ATTR_DASH = 5,
    TOVA_CSS_SIMPLE_PSEUDO = 6,
    TOVA_CSS_SIMPLE_PSEUDO_FUNC = 7,
};

enum : uint16_t {
    TOVA_CSS_DECL_IMPORTANT = 0x1,
    TOVA_CSS_DECL_DEFAULT = 0x2,  // a shorthand default: no value
};

struct TCSSRuleEntry {
    int32_t fSelId;
    uint16_t fKind;
    uint16_t fPad;
    tova_pix fSel;
    TChainHashEntry fHashNext;
};

struct TCSSSelector {
    uint32_t fSpecificity;
    uint32_t fPseudo;
    uint32_t fPedigree;
    uint32_t fClassFilter;
    tova_pix fPrecSel;
    tova_pix fDeclList;
    tova_pix fNextSel;
    uint32_t fSignature;
    TChainHashEntry fHashNext;
};

struct TCSSCompound {
    int32_t fSelId;
    uint16_t fKind;
    uint16_t fCombinator;
    tova_pix fPrecSelInfo;
    tova_pix fNextPrecSel;
};

struct TCSSSimpleSelector {
    uint32_t fType;
    // id: fFirst the id text; attributes: fFirst the name, fSecond the value;
    // pseudo: fFirst.fOffset the pseudo id, fFirst.fLength the second word;
    // pseudo function: fFirst.fOffset the pseudo id, fSecond the argument.
    TCSSTextRef fFirst;
    TCSSTextRef fSecond;
    tova_pix fNextPrecSelInfo;
};

struct TCSSDeclList {
    tova_pix fDecl;
    tova_pix fNextDeclList;
};

struct TCSSDecl {
    int16_t fPropId;
    uint16_t fFlag;
    uint32_t fSpecificity;
    int16_t fOrder;
    int16_t fPad;
    tova_pix fNextDecl;
    tova_pix fValue;  // absent from a stored shorthand default
};
inline constexpr int32_t TOVA_CSS_DECL_SIZE_NO_VALUE = int32_t(offsetof(TCSSDecl, fValue));

// A shared value: the value table's link word and the tuple.
struct TCSSValue {
    TChainHashEntry fHashNext;
    TStyleTuple fTuple;
};

enum : uint32_t {
    TOVA_CSS_RESOURCE_STRING = 0,
    TOVA_CSS_RESOURCE_URL = 1,
    TOVA_CSS_RESOURCE_RELEASED = 2,
};

struct TCSSResource {
    tova_pix fNext;
    uint32_t fKind;
    uint32_t fHandle;  // the id of a fixed string or of a URL string
};

inline constexpr int32_t TOVA_CSS_RULE_BUCKETS = 89;
inline constexpr int32_t TOVA_CSS_SELECTOR_BUCKETS = 59;
inline constexpr int32_t TOVA_CSS_VALUE_BUCKETS = 23;
inline constexpr int32_t TOVA_CSS_RESULT_BUCKETS = 23;

enum : uint32_t {
    TOVA_CSS_DICT_XML = 0x1,
    TOVA_CSS_DICT_PEDIGREE = 0x2,
};

struct TCSSDict {
    TVarBag fBag;
    const TCSSParserSettings* fSettings;
    uint32_t fFlags;
    tova_pix fResources;
    tova_vhandle fSelectorText;
    uint32_t fSelectorTextUsed;
    uint32_t fSelectorTextSize;
    TChainHash fRules;
    TChainHashEntry fRuleBuckets[TOVA_CSS_RULE_BUCKETS];
    TChainHash fSelectors;
    TChainHashEntry fSelectorBuckets[TOVA_CSS_SELECTOR_BUCKETS];
    TChainHash fValues;
    TChainHashEntry fValueBuckets[TOVA_CSS_VALUE_BUCKETS];
    TChainHash fResults;
    TChainHashEntry fResultBuckets[TOVA_CSS_RESULT_BUCKETS];
    TCSSMessageProc fMessageProc;
};

// ---- The parser ---------------------------------------------------------------------------

// The page the parser serves, as the parser sees it.
struct TCSSParserOwner {
    uint32_t fStyleSwitches;  // TOVA_CSS_PAGE_IGNORE_*
    tova_bool fXML;           // element names are case-sensitive strings
    const URLSchemeInfo* fSchemes;  // the browser's link schemes, for url() values
};

enum : uint32_t {
    TOVA_CSS_PAGE_IGNORE_DEFAULT = 0x8,
    TOVA_CSS_PAGE_IGNORE_USER = 0x10,
    TOVA_CSS_PAGE_IGNORE_AUTHOR = 0x80,
    TOVA_CSS_PAGE_IGNORE_STYLE_ATTR = 0x100,
};

enum : int32_t {
    TOVA_CSS_ORIGIN_DEFAULT = 0,
    TOVA_CSS_ORIGIN_USER = 1,
    TOVA_CSS_ORIGIN_AUTHOR = 2,
};

enum : uint32_t {
    TOVA_CSS_ERROR_SYNTAX = 0x1,
    TOVA_CSS_ERROR_XML = 0x2,
};

struct TCSSParser {
    const TCSSParserSettings* fSettings;
    const TCSSParserOwner* fOwner;
    uint16_t fDPI;
    uint16_t fThickWidth;
    uint16_t fMediumWidth;
    uint16_t fThinWidth;
    TCSSDict fDict;
    char* fEscapedText;  // the unescaped copy of the last escaped name, a fixed block
    TURLString fBase;
    const char* fTextStart;  // where the text being parsed begins (for the context line)
    const char* fText;
    int32_t fRemain;
    int32_t fCharSet;
    int32_t fOrigin;
    uint32_t fErrorFlags;
    int32_t fDeclCounter;
    uint32_t fSpecificity;
    uint32_t fPseudo;
};

// ---- Specificity --------------------------------------------------------------------------
// Origin in the top byte, then ids, classes and element names; counts are
// not saturated, so a carry runs into the next field.
uint32_t TCSSSpecificity_Init(int32_t origin);
uint32_t TCSSSpecificity_Add(uint32_t specificity, uint32_t ids, uint32_t classes, uint32_t elements);

// ---- Settings -----------------------------------------------------------------------------
void TCSSParserSettings_Initialize(TCSSParserSettings* settings, uint32_t media_types,
                                   const TToken* (*property_lookup_proc)(TCSSParser*));
void TCSSParserSettings_Finalize(TCSSParserSettings* settings);
void TCSSParserSettings_SetMediaTypes(TCSSParserSettings* settings, uint32_t media_types);
tova_bool TCSSParserSettings_SetDefaultStyleSheet(TCSSParserSettings* settings, const char* text, int32_t length);
tova_bool TCSSParserSettings_SetUserStyleSheet(TCSSParserSettings* settings, const char* text, int32_t length);
tova_bool TCSSParserSettings_MediaMatches(const TCSSParserSettings* settings, uint32_t media_types);

// ---- Lexer: characters --------------------------------------------------------------------
uint8_t TCSSParser_PeekChar(TCSSParser* parser);
tova_bool TCSSParser_AcceptChar(TCSSParser* parser, uint8_t c);
tova_bool TCSSParser_NextAsciiChar(TCSSParser* parser, uint8_t* out_c);
tova_bool TCSSParser_LexMatchText(TCSSParser* parser, const char* text, int32_t n, tova_bool exact);

enum : int32_t {
    TOVA_CSS_CHAR_PEEK = 0,
    TOVA_CSS_CHAR_ANY_LEFT = 1,
    TOVA_CSS_CHAR_GET = 2,
    TOVA_CSS_CHAR_LOOK = 3,
    TOVA_CSS_CHAR_ACCEPT = 4,
    TOVA_CSS_CHAR_SKIP_CLASS = 5,
    TOVA_CSS_CHAR_SKIP_UNTIL = 6,
};
int32_t TCSSParser_ParseChar(TCSSParser* parser, int32_t mode, uint8_t* out_c, uint8_t c, uint32_t class_mask);
inline void TCSSParser_SkipWhite(TCSSParser* parser)
{
    TCSSParser_ParseChar(parser, TOVA_CSS_CHAR_SKIP_CLASS, nullptr, 0, TOVA_CSS_CLASS_WHITE);
}

// ---- Lexer: tokens ------------------------------------------------------------------------
tova_bool TCSSParser_LexIdent(TCSSParser* parser, TCSSSpan* out_span);
tova_bool TCSSParser_LexNameChars(TCSSParser* parser, int32_t min_length, TCSSSpan* out_span, uint32_t* inout_flags);
tova_bool TCSSParser_LexEscape(TCSSParser* parser);
tova_bool TCSSParser_LexTokenString(TCSSParser* parser, TCSSSpan* out_span);
tova_bool TCSSParser_LexTokenURL(TCSSParser* parser, TCSSSpan* out_span);
tova_bool TCSSParser_LexTokenHash(TCSSParser* parser, TCSSSpan* out_span);
tova_bool TCSSParser_LexTokenImportant(TCSSParser* parser);
tova_bool TCSSParser_LexAtKeyword(TCSSParser* parser, const TToken* expected_entry);
const TToken* TCSSParser_LexKeyword(TCSSParser* parser, int32_t lookup_class);
tova_bool TCSSParser_LexNumber(TCSSParser* parser, int32_t* out_kind, int32_t* out_value);
tova_bool TCSSParser_LexDimension(TCSSParser* parser, int32_t* out_kind, int32_t* out_value, int32_t* out_unit);
int32_t TCSSParser_LexHexDigits(TCSSSpan* span, int32_t max_digits, uint32_t* out_value);
void TCSSParser_SkipMarkupDelimiters(TCSSParser* parser);

// ---- Lexer: token text --------------------------------------------------------------------
tova_bool TCSSParser_Unescape(const TCSSSpan* span, int32_t charset, char** out_text, int32_t* out_length);
tova_bool TCSSParser_UnescapedSpan(TCSSParser* parser, TCSSSpan* inout_span);
TFixedString TCSSParser_SpanToString(TCSSParser* parser, const TCSSSpan* span);
TURLString TCSSParser_SpanToURL(TCSSParser* parser, const TCSSSpan* span);
tova_bool TCSSParser_SpanToSelectorText(TCSSParser* parser, const TCSSSpan* span, TCSSTextRef* out_ref);

// ---- Lexer: messages ----------------------------------------------------------------------
void TCSSParser_PrintContext(TCSSParser* parser);
// The syntax error of a lexer routine ("Lex") or a grammar routine ("Parse").
void TCSSParser_LexError(TCSSParser* parser, const char* where, const char* message);
void TCSSParser_ParseError(TCSSParser* parser, const char* where, const char* message);
void TCSSParser_Trace(TCSSParser* parser, const char* where, const char* what);
void TCSSParser_TraceSpan(TCSSParser* parser, const char* where, const char* what, const TCSSSpan* span);
void TCSSParser_TraceToken(TCSSParser* parser, const char* where, const char* what, const TToken* entry);

// ---- Parser -------------------------------------------------------------------------------
// 0 when the dictionary cannot be made or a built-in rule added.
tova_bool TCSSParser_Initialize(TCSSParser* parser, const TCSSParserSettings* settings, const TCSSParserOwner* owner);
void TCSSParser_ParseText(TCSSParser* parser, TURLString base, const TCSSSpan* span, int32_t charset);
void TCSSParser_Tidy(TCSSParser* parser);
const TToken* TCSSParser_LookupProperty(TCSSParser* parser);
// A rule made in code: one compound of the element (TOVA_CSS_ANY_ELEMENT for
// any) with one simple selector (or none); a negative specificity is computed.
tova_bool TCSSParser_AddRule(TCSSParser* parser, int32_t element_id, const TCSSSimpleSelector* simple,
                             int32_t property_id, const TStyleTuple* value, int32_t specificity);

// Grammar routines; each answers non-zero on success.
tova_bool TCSSParser_ParseStyleSheet(TCSSParser* parser);
tova_bool TCSSParser_ParseCharset(TCSSParser* parser);
tova_bool TCSSParser_ParseImport(TCSSParser* parser);
tova_bool TCSSParser_ParseMediaList(TCSSParser* parser, uint8_t terminator, tova_bool* out_applies);
tova_bool TCSSParser_ParseMedia(TCSSParser* parser);
tova_bool TCSSParser_ParsePage(TCSSParser* parser);
tova_bool TCSSParser_ParseFontFace(TCSSParser* parser);
tova_bool TCSSParser_ParseRuleset(TCSSParser* parser, tova_bool do_not_store);
// The selectors of a list, last first, chained by fNextSel; nil for none.
tova_pix TCSSParser_ParseSelectorList(TCSSParser* parser);
// The compound chain of one selector, subject first; nil when it is dropped.
tova_pix TCSSParser_ParseSelector(TCSSParser* parser, uint32_t* out_pedigree);
tova_bool TCSSParser_ParseSelectorId(TCSSParser* parser, tova_pix* io_simple);
tova_bool TCSSParser_ParseSelectorClass(TCSSParser* parser, tova_pix* io_simple);
tova_bool TCSSParser_ParseSelectorAttr(TCSSParser* parser, tova_pix* io_simple);
tova_bool TCSSParser_ParseSelectorPseudo(TCSSParser* parser, tova_pix* io_simple);
tova_bool TCSSParser_ParseDeclarationList(TCSSParser* parser, tova_pix* inout_list);
tova_bool TCSSParser_ParseDeclaration(TCSSParser* parser, tova_pix* inout_list);
tova_bool TCSSParser_ParseImportant(TCSSParser* parser);
tova_bool TCSSParser_ParseValue(TCSSParser* parser, TStyleTuple* inout_tuple, int32_t property_id, tova_bool in_list);
tova_bool TCSSParser_ParseColor(TCSSParser* parser, const TCSSSpan* ident_span, TStyleTuple* inout_tuple);
tova_bool TCSSParser_LexHexColor(TCSSParser* parser, TCSSSpan* text, TStyleTuple* inout_tuple);
tova_bool TCSSParser_ParseRGBFunc(TCSSParser* parser, TStyleTuple* inout_tuple);
int32_t TCSSParser_ParseRGBComponent(TCSSParser* parser);
void TCSSParser_NumberToTuple(int32_t kind, int32_t unit, int32_t value, TStyleTuple* inout_tuple);

// ---- Property value procedures (the property table's fParseProc) ------------------------
tova_bool TCSSParser_ParsePropGeneric(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropBackground(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropBackgroundPosition(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropBorder(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropBorderTop(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropBorderRight(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropBorderBottom(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropBorderLeft(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropBorderColor(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropBorderStyle(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropBorderWidth(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropMargin(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropPadding(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropFont(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropFontFamily(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropFontWeight(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropListStyle(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropTextDecoration(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropClip(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropBorderSpacing(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropContent(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropCounterIncrement(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropCounterReset(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropCursor(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropMarks(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropOutline(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropQuotes(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropSize(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);
tova_bool TCSSParser_ParsePropTextShadow(TCSSParser* parser, int32_t property_id, tova_pix* inout_list);

}  // namespace tova2
