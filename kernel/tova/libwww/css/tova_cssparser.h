// CSS parser: the parser object with its embedded dictionary, its class
// record, and the grammar that the lexer, the value readers and the style
// lookup share.
//
// The parser reads one text at a time, in one call, at fCursor/fRest; nothing
// it hands out points into the text after the reading. A syntax error never
// stops it: it reports, skips a known stretch and goes on.
#pragma once

#include "tova/libwww/css/tova_css_ids.h"

#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/css/tova_cssdict.h"

struct TCSSParser;
struct TCSSParserClass;
struct URLSchemeInfo;

// ---- The owner -------------------------------------------------------------------------------
// What the parser reads of its owner (the page depot). The owner embeds one of
// these and keeps it current; the parser never writes it.
enum : uint32_t {
    TOVA_CSS_OWNER_NO_DEFAULT_SHEET = 0x20,
    TOVA_CSS_OWNER_NO_USER_SHEET = 0x40,
    TOVA_CSS_OWNER_AUTHOR_STYLES_OFF = 0x1000,
    TOVA_CSS_OWNER_IGNORE_DISPLAY_NONE = 0x2000,
    TOVA_CSS_OWNER_LENIENT_MODE = 0x4000,  // the document renders in quirks mode
    TOVA_CSS_OWNER_NO_STYLE_ATTRIBUTES = 0x8000,
};

struct TCSSParserOwner {
    uint32_t fSettings;     // TOVA_CSS_OWNER_*
    uint32_t fMediaTypes;   // bit n: media type n of the media table
    uint32_t fMediaGroups;  // the groups of those types
    int32_t fDocumentCharset;
    const URLSchemeInfo* fSchemes;
    const uint32_t* fSystemColors;  // by system-colour id; nil: the built-in values
    int32_t fMarqueeSpeedFast;
    int32_t fMarqueeSpeedNormal;
    int32_t fMarqueeSpeedSlow;
    TCSSParser* fOwnParser;  // the owner's own parser (its dictionary is filtered); its class is the owner's
    // The browser's spare parser, lent for one style-attribute operation at a time.
    TCSSParser* fSpareParser;
    // Loads a sheet that an @import names: the position of the URL text in the
    // importing text, the importing inclusion, the absolute URL, the media mask
    // and the inclusion flags. 0, -8 for a loop, -6 without memory. May be nil.
    int32_t (*fRequestImport)(TCSSParserOwner* owner, int32_t position, void* inclusion, TURLString url,
                              uint32_t media, uint32_t flags);
    // The dynamic states an element of the tree has now, as pseudo-class
    // state bits (hover, active, focus). May be nil: no element has one.
    uint32_t (*fElementState)(const TCSSParserOwner* owner, TPageOutline* tree, tova_pix element);
    // The link state (:link or :visited, as pseudo-class state bits) an
    // element of the tree is drawn in, its own or its link's; 0 for one in
    // no link. May be nil: every element then reads the rules of both.
    uint32_t (*fLinkState)(const TCSSParserOwner* owner, TPageOutline* tree, tova_pix element);
};

// ---- Class record --------------------------------------------------------------------------------
enum : uint32_t {
    TOVA_CSS_CLASS_PRIVATE_VALUES = 0x1,
    TOVA_CSS_CLASS_START_STRICT = 0x2,
    TOVA_CSS_CLASS_NO_SYSTEM_COLORS = 0x4,
    TOVA_CSS_CLASS_STRICT_FONT_SCALE = 0x8,
    // The BREK08-2nd handsets' values: numbers in 1/256 steps (TCSSLexer_Number),
    // their older keyword set, no content, cursor or outline values, and at most
    // 255 declarations collected for one element.
    TOVA_CSS_CLASS_OLDER_VALUES = 0x10,
};

// Leniency flags (fLeniency); the lexer's flags are the same bits.
enum : uint32_t {
    TOVA_CSS_LENIENT_UNITLESS = 0x1,
    TOVA_CSS_LENIENT_SPACE_BEFORE_UNIT = 0x2,
    TOVA_CSS_LENIENT_ANY_NAME_START = 0x4,
    TOVA_CSS_LENIENT_FOLD_NAMES = 0x8,
    TOVA_CSS_LENIENT_STRING_AS_IDENT = 0x10,
    TOVA_CSS_LENIENT_BARE_HEX = 0x20,
    TOVA_CSS_LENIENT_SKIP_UNKNOWN = 0x40,
    TOVA_CSS_LENIENT_COMMAS = 0x80,
    TOVA_CSS_LENIENT_TRAILING_TEXT = 0x100,
};

// fFlags of the parser.
enum : uint32_t {
    TOVA_CSS_PARSER_ERROR = 0x1,
    TOVA_CSS_PARSER_LENIENT = 0x4,
};

// Notify codes.
enum : int32_t {
    TOVA_CSS_NOTIFY_INITIALIZED = 0,
    TOVA_CSS_NOTIFY_SHEET_BEGIN = 1,
    TOVA_CSS_NOTIFY_SHEET_END = 2,
    TOVA_CSS_NOTIFY_STYLE_ATTRIBUTE = 3,
    TOVA_CSS_NOTIFY_LOOKUP_RESULT = 4,
    TOVA_CSS_NOTIFY_FINALIZE = 5,
    TOVA_CSS_NOTIFY_RESTARTED = 6,
};

inline constexpr int32_t TOVA_CSS_PROPERTY_COUNT = 110;

struct TCSSPropertyEntry;
using TCSSPropertyLookupProc = const TCSSPropertyEntry* (*)(TCSSParser* parser);
// A value reader: reads at the cursor and stores its declarations into the list.
using TCSSValueParserProc = tova_bool (*)(TCSSParser* parser, int32_t property, tova_pix* io_list);
using TCSSDeclarationFilterProc = tova_bool (*)(TCSSDict* dict, const TCSSDecl* decl, const TCSSValue* value);
using TCSSElementFilterProc = tova_bool (*)(TCSSParser* parser, const char* name, int32_t length);
using TCSSSelectorFilterProc = tova_bool (*)(TCSSDict* dict, int32_t origin, tova_pix compounds);
using TCSSNotifyProc = void (*)(TCSSParser* parser, int32_t code, uintptr_t a, uintptr_t b);

struct TCSSParserClass {
    TString fDefaultSheet;  // copies of the sheet texts, or nil
    TString fUserSheet;
    int16_t fDictParam;
    int16_t fThickWidth;
    int16_t fMediumWidth;
    int16_t fThinWidth;
    TCSSPropertyLookupProc PropertyLookup;
    const TCSSValueParserProc* fValueParsers;  // TOVA_CSS_PROPERTY_COUNT slots; nil slot: the generic reader
    uint32_t fClassFlags;
    uint32_t fStrictLeniency;
    uint32_t fLenientLeniency;
    int32_t fLookupWords[4];
    int32_t fUnitDenied[TOVA_CSS_UNIT_COUNT];
    TCSSDeclarationFilterProc DeclarationFilter;
    TCSSDeclFilterProc RuleFilter;
    TCSSElementFilterProc ElementFilter;
    TCSSSelectorFilterProc SelectorFilter;
    int32_t fUnused;
    TCSSDictPrintProc DebugPrint;
    TCSSNotifyProc Notify;
};

// ---- Parser object ---------------------------------------------------------------------------------
struct TCSSParser {
    const TCSSParserClass* fClass;
    TCSSParserOwner* fOwner;
    int16_t fDictParam;
    int16_t fThickWidth;
    int16_t fMediumWidth;
    int16_t fThinWidth;
    TCSSDict fDict;
    TCSSDict* fTarget;  // the dictionary the parser reads into and clears: nil its own, else one it is bound to
    TCSSDictPrintProc fDebugPrint;
    uint32_t fLeniency;
    char* fIdentBuf;  // a fixed block: the unescaped text of the last name token
    TURLString fBaseURL;
    const char* fTextStart;  // the start of the text being read, for the error context
    const char* fCursor;
    int32_t fRest;
    int32_t fCharset;
    int32_t fURLCharset;  // the set a URL's bytes are sent in; TOVA_CHARSET_UNKNOWN: the text's own
    int32_t fOrigin;
    uint32_t fFlags;
    int32_t fDeclCount;
    uint32_t fCurSpecificity;
    uint32_t fPseudoMask;
    int32_t fNesting;  // @media blocks being read, bounded so no sheet can exhaust the stack
};

// The sheet descriptor of TCSSParser_ParseDocumentSheet.
struct TCSSSheetSource {
    void* fInclusion;
    TURLString fBaseURL;
    const char* fText;
    int32_t fLength;
    int32_t fCharset;
    // A sheet written in the page's own text is held in the page's inner set,
    // but its URLs are the page's: they go out in the set the page arrived in.
    int32_t fURLCharset = TOVA_CHARSET_UNKNOWN;
    uint32_t fInclusionFlags;
    tova_bool fImportPass;
    uint32_t fMediaSeen;  // out: the media bits of every @media rule with a valid list
};

inline constexpr int32_t TOVA_CSS_MAX_NESTING = 16;

// ---- Life cycle and driving ------------------------------------------------------------------------
void TCSSParserClass_InitializeForDepot(TCSSParserClass* klass, TCSSPropertyLookupProc lookup);
[[nodiscard]] tova_bool TCSSParserClass_SetDefaultSheet(TCSSParserClass* klass, const char* text, int32_t length);
[[nodiscard]] tova_bool TCSSParserClass_SetUserSheet(TCSSParserClass* klass, const char* text, int32_t length);
void TCSSParserClass_FreeSheets(TCSSParserClass* klass);
void TCSSParserClass_SetHooks(TCSSParserClass* klass, TCSSDictPrintProc debug_print, TCSSNotifyProc notify);
void TCSSParserClass_SetDictParams(TCSSParserClass* klass, const uint8_t params[8]);
tova_bool TCSSParserClass_DepotRuleFilter(TCSSDict* dict, tova_pix decl, uint32_t state_mask, TPageOutline* tree,
                                          tova_pix item);
// The property lookup of the depot's class: the property name at the cursor.
const TCSSPropertyEntry* TCSSParser_LookupProperty(TCSSParser* parser);

[[nodiscard]] tova_bool TCSSParser_Initialize(TCSSParser* parser, const TCSSParserClass* klass,
                                              TCSSParserOwner* owner);
void TCSSParser_Finalize(TCSSParser* parser);
// The dictionary the parser's rules go into.
inline TCSSDict* TCSSParser_Dict(TCSSParser* parser) { return parser->fTarget ? parser->fTarget : &parser->fDict; }
inline const TCSSDict* TCSSParser_Dict(const TCSSParser* parser)
{
    return parser->fTarget ? parser->fTarget : &parser->fDict;
}
// From now on the rules go into `dict` (nil: the parser's own again), which the
// parser's owner keeps; a dictionary lives where it was initialised, so the
// page's dictionary is shared rather than copied.
void TCSSParser_BindDictionary(TCSSParser* parser, TCSSDict* dict);
[[nodiscard]] tova_bool TCSSParser_Restart(TCSSParser* parser);
[[nodiscard]] tova_bool TCSSParser_LoadDefaultSheets(TCSSParser* parser);
void TCSSParser_SelectLeniency(TCSSParser* parser, tova_bool lenient);
void TCSSParser_ParseDocumentSheet(TCSSParser* parser, TCSSSheetSource* sheet);
void TCSSParser_ParseStyleSheet(TCSSParser* parser, TCSSSheetSource* sheet);
// Points the parser at a text (none: the cursor is cleared).
void TCSSParser_SetText(TCSSParser* parser, const char* text, int32_t length, int32_t charset);
tova_bool TCSSParser_MediaMatches(const TCSSParser* parser, uint32_t media_types);

// ---- Grammar ----------------------------------------------------------------------------------------
// A declaration list is a chain of TCSSDecl items, the newest first.
void TCSSParser_ParseDeclarationList(TCSSParser* parser, tova_pix* io_list);
tova_bool TCSSParser_ParseDeclaration(TCSSParser* parser, tova_pix* io_list);
void TCSSParser_FreeDeclList(TCSSParser* parser, tova_pix list);

// ---- Property values --------------------------------------------------------------------------------
tova_bool TCSSParser_ParseGenericProperty(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParseValue(TCSSParser* parser, TCSSValue* value, int32_t property, tova_bool in_shorthand);
struct TCSSToken;
tova_bool TCSSParser_ParseColor(TCSSParser* parser, const TCSSToken* ident, TCSSValue* value);
// Whether the font-size keywords are read and written on the lenient scale
// of size steps: the parser is lenient and its class does not ask for the strict one.
tova_bool TCSSParser_LenientFontScale(const TCSSParser* parser);
void TCSSParser_ParseRGBFunc(TCSSParser* parser, TCSSValue* value);
int32_t TCSSParser_ParseRGBComponent(TCSSParser* parser);
// A media list as the BREK08-2nd handsets read it, up to the terminator
// (left for the caller): each known medium sets bit (id mod 32); an unknown
// one or another delimiter is reported and passed over, one token. False
// when the text ends first.
tova_bool TCSSParser_ParseMediaList(TCSSParser* parser, uint8_t terminator, uint32_t* out_mask);
// An rgb() component as the BREK08-2nd handsets read it (TOVA_CSS_CLASS_OLDER_VALUES),
// 0 to 255: a percentage p is p x 652 / 65536, a number its whole part.
int32_t TCSSParser_ColorComponent(TCSSParser* parser);
// The value readers of the BREK08-2nd handsets for content, cursor and
// outline, which take no value: each drops its declaration (false).
tova_bool TCSSPropVal_Content(TCSSParser* parser, int32_t in_prop_id, tova_pix* io_list);
tova_bool TCSSPropVal_Cursor(TCSSParser* parser, int32_t in_prop_id, tova_pix* io_list);
tova_bool TCSSPropVal_Outline(TCSSParser* parser, int32_t in_prop_id, tova_pix* io_list);
void TCSSParser_MakeNumberValue(int32_t kind, int32_t unit, int32_t integer, int32_t thousandths, TStyleTuple* tuple);
tova_bool TCSSParser_MatchKeyword(TCSSParser* parser, TCSSValue* value, int32_t keyword);
tova_bool TCSSParser_ParseImportant(TCSSParser* parser);
// A declaration and a fresh value of a property, ready to be read and committed.
void TCSSParser_InitDeclaration(TCSSDecl* decl, TCSSValue* value, int32_t property);
tova_bool TCSSParser_CommitDeclarations(TCSSParser* parser, int32_t count, TCSSDecl* decls, TCSSValue* values,
                                        tova_pix* io_list);
tova_bool TCSSParser_AddDeclaration(TCSSParser* parser, TCSSDecl* decl, TCSSValue* value, tova_pix* io_list);
tova_bool TCSSParser_AddDefaultDeclaration(TCSSParser* parser, int32_t property, tova_pix* io_list);
// A rule of one declaration; `element` is an element key (0 none), `simple` one
// simple selector (kind 0: no condition), `specificity` negative to compute it.
tova_bool TCSSParser_AddPresentationalRule(TCSSParser* parser, uint32_t element, const TCSSPreciseSelectorInfo* simple,
                                           const TCSSPropertyEntry* property, const TStyleTuple* tuple,
                                           int32_t specificity);
// Gives a class the page depot's value readers, by property id (nil slots: the generic reader).
void CSSParser_InstallPropValueParsers(TCSSParserClass* klass);

// ---- Shorthand and special properties ------------------------------------------------------------
// Readers of the depot's table; each stores its declarations, or nothing and false.
tova_bool TCSSParser_ParsePropBackground(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropBackgroundPosition(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropBorder(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropBorderSide(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropBorderColor(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropFourSides(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropFont(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropFontFamily(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropListStyle(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParseOutlineCommon(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropTextDecoration(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropClip(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropBorderSpacing(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropCursor(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropContent(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_ParsePropAccesskey(TCSSParser* parser, int32_t property, tova_pix* io_list);
tova_bool TCSSParser_RefuseProperty(TCSSParser* parser, int32_t property, tova_pix* io_list);

// Reads one part's value (TCSSParser_ParseValue's form).
using TCSSPartReaderProc = tova_bool (*)(TCSSParser* parser, TCSSValue* value, int32_t property,
                                         tova_bool in_shorthand);
// Up to four side values, top, right, bottom, left, expanded to four: the
// number of declarations to store, 0 when the value is refused.
int32_t TCSSParser_ParseFourSides(TCSSParser* parser, TCSSValue values[4], const int32_t parts[4],
                                  TCSSPartReaderProc read);
// `parts` holds the widths, then the styles, then the colours, `sides` of each.
tova_bool TCSSParser_ParseBorderCommon(TCSSParser* parser, int32_t sides, const int32_t* parts, TCSSDecl* decls,
                                       TCSSValue* values, tova_pix* io_list);
// One value for a group's first side, copied to the others.
tova_bool TCSSParser_ParseBorderGroup(TCSSParser* parser, int32_t sides, TCSSDecl* decls, TCSSValue* values);
tova_bool TCSSParser_ParseOutlinePart(TCSSParser* parser, TCSSDecl* decl, TCSSValue* value);
// One or two position tokens as a scalar pair; false leaves the cursor.
tova_bool TCSSParser_ParsePosition(TCSSParser* parser, TCSSValue* value);
// The raw text up to the next value terminator as a string value.
tova_bool TCSSParser_ParseFamilyText(TCSSParser* parser, TCSSValue* value);

// The element key of an HTML element token (0 is no key: the universal selector).
inline uint32_t TCSSParser_ElementKey(int32_t token) { return token < 0 ? 0u : uint32_t(token) + 1u; }

// ---- Specificity --------------------------------------------------------------------------------------
// Each count byte saturates at 255, so that a selector of many parts never
// carries into the count above it or into the origin.
void TCSSParser_SetOrigin(uint32_t* io_specificity, int32_t origin);
void TCSSParser_AddSpecificity(uint32_t* io_specificity, int32_t ids, int32_t classes, int32_t elements);

// ---- Scanning -----------------------------------------------------------------------------------------
enum : int32_t {
    TOVA_CSS_SCAN_PEEK = 0,
    TOVA_CSS_SCAN_MORE = 1,
    TOVA_CSS_SCAN_PEEK_INTO = 2,
    TOVA_CSS_SCAN_TEST = 3,
    TOVA_CSS_SCAN_EXPECT = 4,
    TOVA_CSS_SCAN_SKIP = 5,
};
int32_t TCSSParser_ParseChar(TCSSParser* parser, int32_t mode, uint8_t* out, uint8_t c, uint32_t class_mask);
inline void TCSSParser_SkipSpace(TCSSParser* parser)
{
    TCSSParser_ParseChar(parser, TOVA_CSS_SCAN_SKIP, nullptr, 0, TOVA_CTYPE_SPACE);
}
tova_bool TCSSParser_NextSignificantChar(TCSSParser* parser, tova_bool skip_strings, uint8_t* out);
// A place in the text to come back to when a token or value does not fit.
struct TCSSParserMark {
    const char* fCursor;
    int32_t fRest;
};
inline TCSSParserMark TCSSParser_Mark(const TCSSParser* parser) { return {parser->fCursor, parser->fRest}; }
inline void TCSSParser_Rewind(TCSSParser* parser, const TCSSParserMark& mark)
{
    parser->fCursor = mark.fCursor;
    parser->fRest = mark.fRest;
}
// Steps over one character of the text's character set (at least one byte).
void TCSSParser_Advance(TCSSParser* parser, int32_t bytes);
int32_t TCSSParser_CharLength(const TCSSParser* parser);

// ---- Reports -------------------------------------------------------------------------------------------
// "Syntax Error" lines of the grammar ("Parse") and of the lexer ("Lex").
void TCSSParser_ReportError(TCSSParser* parser, const char* family, const char* construct, const char* message);
void TCSSParser_ReportContext(TCSSParser* parser);
void TCSSParser_Trace(TCSSParser* parser, const char* construct, const char* what, const char* text, int32_t length);
