// The operator's markup vocabularies (nxHTML, nxXHTML and the HTML-mail
// dialect nxMHTML), the checks and normalisation of attribute values by
// kind, the dialects' numeric references and the restricted style table.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/token/tova_token.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

enum : int32_t {
    TOVA_BREK2_DIALECT_NXHTML = 0,
    TOVA_BREK2_DIALECT_NXXHTML = 1,
    TOVA_BREK2_DIALECT_NXMHTML = 2,
    TOVA_BREK2_DIALECT_COUNT = 3,
};

// The dialect attributes after the kernel's attribute table.
enum : int32_t {
    TOVA_BREK2_ATTR_NXSTYLE = 142,
    TOVA_BREK2_ATTR_CTI = 143,
    TOVA_BREK2_ATTR_TELBOOK = 144,
    TOVA_BREK2_ATTR_KANA = 145,
    TOVA_BREK2_ATTR_EMAIL = 146,
    TOVA_BREK2_ATTR_RUV = 147,
    TOVA_BREK2_ATTR_NXJAM = 148,
    TOVA_BREK2_ATTR_NXSTA = 149,
    TOVA_BREK2_ATTR_NXLET = 150,
    TOVA_BREK2_ATTR_NXSWF = 151,
    TOVA_BREK2_ATTR_NXRST = 152,
    TOVA_BREK2_ATTR_NXCHRG = 153,
    TOVA_BREK2_ATTR_DUMMY_BASE_URL = 154,
};

// Kinds of attribute values.
enum : int32_t {
    TOVA_BREK2_VALUE_FLAG = 0,     // any value
    TOVA_BREK2_VALUE_KEY = 1,      // one key character
    TOVA_BREK2_VALUE_TEXT = 2,     // free text, not trimmed
    TOVA_BREK2_VALUE_URL = 3,
    TOVA_BREK2_VALUE_NAME = 4,     // name or id
    TOVA_BREK2_VALUE_NUMBER = 5,
    TOVA_BREK2_VALUE_LENGTH = 6,   // number with a unit of the list
    TOVA_BREK2_VALUE_KEYWORD = 7,  // one of the list
    TOVA_BREK2_VALUE_COLOR = 8,
};

struct TBrek2DialectAttr {
    const char* fName;
    int32_t fKind;
    const char* const* fValues;  // nil-terminated, kinds 6 and 7
};

struct TBrek2DialectElement {
    const char* fName;
    const TBrek2DialectAttr* fAttrs;
    int32_t fCount;
};

struct TBrek2Dialect {
    const char* fName;
    const TBrek2DialectElement* fElements;
    int32_t fCount;
};

const TBrek2Dialect* TBrowser_BREK2_Dialect(int32_t which);
// The dialect a parser of the content type reads: 11 nxXHTML, 10005
// nxMHTML, every other type nxHTML.
int32_t TBrowser_BREK2_DialectOfType(int32_t content_type);
// ASCII case ignored; nil when the dialect has no such element or attribute.
const TBrek2DialectElement* TBrek2Dialect_FindElement(const TBrek2Dialect* dialect, const char* name, int32_t length);
const TBrek2DialectAttr* TBrek2DialectElement_FindAttr(const TBrek2DialectElement* element, const char* name,
                                                       int32_t length);

// The dialect attribute records (ids 142 to 154), by name (ASCII case
// ignored; not the internal base-URL record) or by id.
const TToken* TBrowser_BREK2_DialectAttribute(const char* name, int32_t length);
const TToken* TBrowser_BREK2_DialectAttributeByID(int32_t id);

// The schema entries of the three dialects (their languages are named
// "nxHTML", "nxXHTML" and "nxMHTML"); 0 when the registry is full.
tova_bool TBrowser_BREK2_RegisterDialects(TXXMLSchema* schema);
const TXXMLLanguage* TBrowser_BREK2_DialectLanguage(int32_t which);
// The schema entry a parser of the content type reads with (the three are
// registered before any parser starts); nil, reported, when it is missing.
TXXMLSchemaEntry* TBrowser_BREK2_SelectDialect(TXXMLSchema* registry, int32_t content_type);
// The element check of a dialect: the kernel's element that the dialect
// allows, else nil.
const TToken* TBrowser_BREK2_DialectElement(int32_t which, const char* name, int32_t length);
// The attribute lookup of a dialect: the kernel's attribute, else a dialect
// attribute; with an element (its kernel id, -1 none) only one of its list.
// A nil name looks the id up.
const TToken* TBrowser_BREK2_DialectAttr(int32_t which, int32_t element, const char* name, int32_t length);

// What the attribute filter makes of one attribute value.
struct TBrek2AttrVerdict {
    tova_bool fKeep;
    const char* fValue;  // the value to keep: into the caller's text or into fBuffer
    int32_t fLength;
    char fBuffer[16];
};
// A nil value is an attribute written without one.
void TBrowser_BREK2_CheckAttribute(const TBrek2Dialect* dialect, const char* element, int32_t element_length,
                                   const char* name, int32_t name_length, const char* value, int32_t value_length,
                                   TBrek2AttrVerdict* out);

// What the filter appends to or removes from an element once its
// attributes are checked.
enum : uint32_t {
    TOVA_BREK2_HAS_NOSHADE = 0x1,
    TOVA_BREK2_HAS_COLOR = 0x2,
    TOVA_BREK2_HAS_DECLARE = 0x4,
    TOVA_BREK2_HAS_WIDTH = 0x8,
    TOVA_BREK2_HAS_HEIGHT = 0x10,
};
struct TBrek2AttrDefault {
    const char* fName;
    const char* fValue;  // nil: the attribute is removed
};
// The changes in their order (at most three); answers their count.
int32_t TBrowser_BREK2_ElementDefaults(const char* element, int32_t length, uint32_t present,
                                       TBrek2AttrDefault out[3]);

// The attribute filter over an element the parser completed (its name
// given): attributes outside the dialect or failing their kind are logged
// and removed, kept values rewritten, the element's defaults applied. 0 when
// memory runs out (the element keeps what was done so far).
tova_bool TBrowser_BREK2_FilterAttributes(TPageOutline* outline, tova_pix item, int32_t dialect, const char* element,
                                         int32_t element_length);

// The HTML parser class's attribute hook: the same filter over the
// attributes an element is opened with (the parser's content type picks the
// dialect).
struct TTextHTMLParser;
struct TElementInfo;
struct TAttrCollector;
void TBrowser_BREK2_AttributeFilter(TTextHTMLParser* parser, const TElementInfo* info, TAttrCollector* attrs);

// The parser's flag the page-size limit sets when it stopped the document.
inline constexpr uint32_t TOVA_BREK2_PARSER_SIZE_STOP = 1u << 28;
// The HTML (and plain-text) parser's finish: a document the page-size limit
// stopped ends where it is (the flag cleared), any other the standard way.
void TBrowser_BREK2_ParserFinish(TTextHTMLParser* parser);

// A numeric reference of the page: 0 when the standard reading stands, 1
// with the two Shift_JIS bytes of a Shift_JIS page, 2 with the code point
// (U+3000) for a page of any other set.
int32_t TBrowser_BREK2_CharRef(const char* name, int32_t length, int32_t charset, uint8_t out_bytes[2],
                               uint32_t* out_code);

// ---- Style filters -----------------------------------------------------------------------

inline constexpr int32_t TOVA_BREK2_STYLE_MODE_ATTRIBUTE = 2;  // a style attribute's value

// What the declaration filter is told of a value.
enum : uint32_t {
    TOVA_BREK2_STYLE_INHERIT = 0x1,
    TOVA_BREK2_STYLE_TRANSPARENT = 0x2,
    TOVA_BREK2_STYLE_KIND4 = 0x4,  // the value kind the margins refuse
    TOVA_BREK2_STYLE_BLINK = 0x8,  // text-decoration with its blink bit
};
struct TBrek2StyleValue {
    const char* fKeyword;  // nil when the value is no keyword
    int32_t fKeywordLength;
    uint32_t fFlags;
};

tova_bool TBrowser_BREK2_StyleProperty(int32_t mode, const char* property, int32_t length);
// A "-wap-input-format" string value.
tova_bool TBrowser_BREK2_StyleInputFormat(const char* value, int32_t length);
// The text-decoration bits a source of the mode keeps.
uint32_t TBrowser_BREK2_StyleTextDecoration(int32_t mode, uint32_t bits, uint32_t blink_bit);
tova_bool TBrowser_BREK2_StyleDeclaration(int32_t mode, const char* element, int32_t element_length,
                                          const char* property, int32_t property_length, const TBrek2StyleValue* value);
// A colour declaration of another source: marked in its top four bits on
// body or with bits 1 or 2 of the context.
uint32_t TBrowser_BREK2_StyleMarkColor(const char* element, int32_t length, uint32_t context, uint32_t color);
tova_bool TBrowser_BREK2_StyleName(int32_t mode, const char* name, int32_t length);
tova_bool TBrowser_BREK2_StyleRule(int32_t mode, int32_t fourth_field);

}  // namespace tova2
