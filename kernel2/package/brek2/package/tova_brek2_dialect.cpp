// The operator dialects' lookups, the attribute filter's value checks, the
// numeric references and the style filters.
//
// What a page carries outside its dialect never reaches the layout: the
// handsets drop it while parsing, and so does this package, so that a page
// looks as it does on the handset.
#include "package/brek2/package/tova_brek2_dialect.h"

#include <initializer_list>

#include "kernel/package/brek/charref/tova_brek2_charref.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/string/tova_clib_format.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "package/brek2/package/tova_brek2_neighbours.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libwww/css/tova_css_tables.h"
#include "tova/libwww/netdoc/tova_parser_html.h"

namespace tova2 {

namespace {

// The word has to end in a nul, the text only needs its length. A nil text matches nothing, not
// even an empty word, so names that could not be read fall through every lookup built on this.
bool Is(const char* text, int32_t length, const char* word)
{
    return text != nullptr && tova_ss_iequal_ss(text, length, word, tova_strlen(word)) != 0;
}

// Compares exactly and needs a nul at the end of both. CheckNumber uses it on the attribute names
// of the dialect tables; names from the page go through Is.
bool Same(const char* a, const char* b) { return tova_ss_equal_cs(a, tova_strlen(a), b) != 0; }


// The list must end in nil, since no count is passed. A nil list holds nothing, so a keyword
// attribute without a list refuses each value.
bool InList(const char* const* list, const char* text, int32_t length)
{
    for (; list != nullptr && *list != nullptr; ++list)
        if (Is(text, length, *list)) return true;
    return false;
}

// ---- Dialect attributes ----

constexpr int16_t kChainEnd = TOVA_TOKEN_CHAIN_END;
// The ids run without a gap from 142 to 154 in table order, because
// TBrowser_BREK2_DialectAttributeByID indexes the table with the id less the first one: first + 3
// is KANA. A new record goes at the matching place, with its name's length as the last number.
constexpr TToken kDialectAttrs[] = {
    {"NXSTYLE", 0, kChainEnd, 142, 7}, {"CTI", 0, kChainEnd, 143, 3},   {"TELBOOK", 0, kChainEnd, 144, 7},
    {"KANA", 0, kChainEnd, 145, 4},    {"EMAIL", 0, kChainEnd, 146, 5}, {"RUV", 0, kChainEnd, 147, 3},
    {"NXJAM", 0, kChainEnd, 148, 5},   {"NXSTA", 0, kChainEnd, 149, 5}, {"NXLET", 0, kChainEnd, 150, 5},
    {"NXSWF", 0, kChainEnd, 151, 5},   {"NXRST", 0, kChainEnd, 152, 5}, {"NXCHRG", 0, kChainEnd, 153, 6},
    {"DUMMY_BASE_URL", 0, kChainEnd, 154, 14},
};
constexpr int32_t kDialectAttrFirst = TOVA_BREK2_ATTR_NXSTYLE;
// The lookup by name stops after these 12, so a page that writes dummy_base_url does not reach the
// 13th record, while the lookup by id covers the whole table. A new named attribute must stand
// before that record and raise this count.
constexpr int32_t kNamedDialectAttrs = 12;  // the base-URL record is the package's own

// ---- Schema entries ----

TXXMLLanguage gLanguages[TOVA_BREK2_DIALECT_COUNT] = {{"nxHTML", 9}, {"nxXHTML", 8}, {"nxMHTML", 9}};

// The schema's callbacks have no argument for the dialect, so each dialect gets a function of its
// own with the index fixed in it.
const TToken* ElementNXHTML(const char* t, int32_t n) { return TBrowser_BREK2_DialectElement(0, t, n); }
const TToken* ElementNXXHTML(const char* t, int32_t n) { return TBrowser_BREK2_DialectElement(1, t, n); }
const TToken* ElementNXMHTML(const char* t, int32_t n) { return TBrowser_BREK2_DialectElement(2, t, n); }
// The first argument is not used: the dialect's index is all these need to reach their table.
const TToken* AttrNXHTML(void*, int32_t e, const char* t, int32_t n) { return TBrowser_BREK2_DialectAttr(0, e, t, n); }
const TToken* AttrNXXHTML(void*, int32_t e, const char* t, int32_t n) { return TBrowser_BREK2_DialectAttr(1, e, t, n); }
const TToken* AttrNXMHTML(void*, int32_t e, const char* t, int32_t n) { return TBrowser_BREK2_DialectAttr(2, e, t, n); }

// Registration reads gLanguages and both lookup tables with the same index, so the three must keep
// one order; otherwise a language would be checked against another dialect's elements.
constexpr TXXMLElementLookup kElementLookups[] = {ElementNXHTML, ElementNXXHTML, ElementNXMHTML};
constexpr TXXMLAttrLookup kAttrLookups[] = {AttrNXHTML, AttrNXXHTML, AttrNXMHTML};

// ---- Attribute values ----

void Keep(TBrek2AttrVerdict* out, const char* value, int32_t length)
{
    // Only the address is kept. It points into the caller's value, at a literal or into the
    // verdict's own fBuffer, so a verdict copied elsewhere would still point into the first one's
    // buffer.
    out->fKeep = tova_true;
    out->fValue = value;
    out->fLength = length;
}

void KeepNumber(TBrek2AttrVerdict* out, int64_t n, bool percent)
{
    // The narrowing loses nothing: ParseNumber gives at most nine digits, and a caller adds no
    // more than 3 to that.
    int32_t at = tova_format_dec(out->fBuffer, int32_t(n));
    if (percent) out->fBuffer[at++] = '%';
    Keep(out, out->fBuffer, at);
}

bool IsHexColor(const char* v, int32_t n)
{
    // The length is tested first, so v[0] is not read from an empty value. The short form "#fff"
    // is refused, as it has four characters.
    if (n != 7 || v[0] != '#') return false;
    for (int32_t i = 1; i < 7; ++i) {
        const char c = v[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// What ParseNumber read. The other fields can be partly filled when fValid is false, so callers
// look at fValid before they use the value.
struct TNumber {
    bool fValid;   // digits, and a unit the kind allows
    bool fSigned;  // written with "+" or "-"
    bool fPercent;
    int64_t fValue;
};

// Reads an optional sign, digits and an optional unit. The whole value has to be used up: "12x" is
// not valid unless the attribute is a length and "x" is in its unit list.
TNumber ParseNumber(const char* v, int32_t n, const TBrek2DialectAttr& attr)
{
    TNumber r{false, false, false, 0};
    int32_t at = 0;
    bool negative = false;
    if (at < n && (v[at] == '+' || v[at] == '-')) r.fSigned = true, negative = v[at] == '-', ++at;
    const int32_t digits = at;
    // From 100000000 on, further digits are passed over but not added, which keeps the value in
    // range and still brings `at` to the unit. "12345678901" gives 123456789.
    for (; at < n && v[at] >= '0' && v[at] <= '9'; ++at)
        if (r.fValue < 100000000) r.fValue = r.fValue * 10 + (v[at] - '0');
    // A sign or a unit alone, such as "+" or "%", is no number.
    if (at == digits) return r;
    if (negative) r.fValue = -r.fValue;
    if (at < n) {
        // For lengths, fValues is the list of units, and the rest must equal one of them in full.
        // Units other than percent leave no trace in the result, so KeepNumber writes a bare
        // number for them.
        if (attr.fKind != TOVA_BREK2_VALUE_LENGTH || !InList(attr.fValues, v + at, n - at)) return r;
        r.fPercent = v[at] == '%';
    }
    r.fValid = true;
    return r;
}

// The cases for single elements come before the general rule at the end, which drops whatever is
// below 1. A kept number is written afresh, so "007" becomes "7" and a plain "+5" becomes "5".
void CheckNumber(const char* element, int32_t element_length, const TBrek2DialectAttr& attr, const char* v,
                 int32_t n, TBrek2AttrVerdict* out)
{
    // An attribute with an empty value or none stays as it is, before any rule for its element is
    // asked.
    if (n == 0) return Keep(out, v, n);
    const TNumber num = ParseNumber(v, n, attr);
    const char* name = attr.fName;
    const auto named = [&](const char* e, const char* a) { return Is(element, element_length, e) && Same(name, a); };
    if (named("li", "value")) {
        // A list item keeps the attribute but loses text that is no number: value="abc" becomes an
        // empty value.
        if (!num.fValid) return Keep(out, v, 0);
        // Item numbers start at 1, so "0" and "-3" both become "1".
        return KeepNumber(out, num.fValue < 1 ? 1 : num.fValue, false);
    }
    // A border that is present but unreadable still means a border: "yes" becomes "1". This has to
    // precede the next test, which drops other values that are no numbers.
    if (named("table", "border") && !num.fValid) return KeepNumber(out, 1, false);
    if (!num.fValid) return;
    int64_t value = num.fValue;
    if (named("font", "size")) {
        // A signed size is relative to 3: "+1" gives 4, "-1" gives 2, and "+9" gives 12, which is
        // then cut to 7. An unsigned "5" stays 5.
        if (num.fSigned) value += 3;
        return KeepNumber(out, value < 1 ? 1 : value > 7 ? 7 : value, false);
    }
    if (Is(element, element_length, "hr")) {
        const bool size = Same(name, "size");
        // Zero is allowed for size only; a width of 0 is dropped, and so is any negative value.
        if (value < 1 && !(size && value == 0)) return;
        // A size of 25 is written as 10, while a width has no upper limit here.
        if (size && value > 10) value = 10;
        return KeepNumber(out, value, num.fPercent);
    }
    if (Is(element, element_length, "img")) {
        if (value < 1) return;
        const bool box = Same(name, "height") || Same(name, "width");
        // Only percentages of the two box attributes are capped: "150%" becomes "100%", but 150
        // without a unit stays.
        if (box && num.fPercent && value > 100) value = 100;
        return KeepNumber(out, value, num.fPercent);
    }
    // Large counts are cut to 16, the same count ElementDefaults gives a marquee without a loop.
    // Zero and negative counts pass, as this returns before the test for values below 1.
    if (named("marquee", "loop")) return KeepNumber(out, value > 16 ? 16 : value, false);
    // Must stay above the general test, which would drop border="0".
    if (named("table", "border")) return KeepNumber(out, value, false);
    if (value < 1) return;
    KeepNumber(out, value, num.fPercent);
}

void CheckURL(const char* element, int32_t element_length, const char* v, int32_t n, TBrek2AttrVerdict* out)
{
    // The three prefixes are refused for base alone; on other elements an address of this kind is
    // kept.
    if (Is(element, element_length, "base") &&
        (tova_ss_iprefix_cs(v, n, "tel:") || tova_ss_iprefix_cs(v, n, "tel-av:") || tova_ss_iprefix_cs(v, n, "mailto:")))
        return;
    // Tests the pointer, not the length: a form attribute without a value is dropped, one with an
    // empty value is kept. For img the next line drops both.
    if (Is(element, element_length, "form") && v == nullptr) return;
    if (Is(element, element_length, "img") && n == 0) return;
    Keep(out, v, n);
}

// ---- Restricted style table ----

constexpr const char* kStyleProperties[] = {
    "-wap-input-format", "-wap-marquee-style", "-wap-marquee-dir", "-wap-marquee-loop", "background",
    "background-color", "background-image", "border", "border-top", "border-bottom", "border-left", "border-right",
    "border-color", "border-top-color", "border-right-color", "border-bottom-color", "border-left-color",
    "border-style", "border-top-style", "border-right-style", "border-bottom-style", "border-left-style", "clear",
    "color", "display", "float", "font-size", "height", "list-style", "list-style-type", "margin", "margin-top",
    "margin-right", "margin-bottom", "margin-left", "text-align", "text-decoration", "vertical-align", "width",
    nullptr,
};
// 39 names and the nil that ends them for InList. The list also holds shorthands such as
// background, border and margin, which no element's table has: StyleProperty lets them pass, but
// StyleDeclaration refuses them under these names.
static_assert(sizeof(kStyleProperties) / sizeof(kStyleProperties[0]) == 40);

// One property an element may carry. With a keyword list the value must be in it, except where
// StyleDeclaration has a rule of its own for the property.
struct TStyleProperty {
    const char* fName;
    const char* const* fKeywords;  // nil: no keyword list
};
// Joins elements to a property table that ends with a nil name; the search runs until that entry,
// so a table without it would be read past its end.
struct TStyleRow {
    const char* fElements;  // blank-separated
    const TStyleProperty* fProperties;
};

constexpr const char* kVertical3[] = {"top", "middle", "bottom", nullptr};
// Table cells and rows also take baseline; the other elements with vertical-align use the list of
// three.
constexpr const char* kVertical4[] = {"top", "middle", "bottom", "baseline", nullptr};
constexpr const char* kClearKw[] = {"both", "left", "right", nullptr};
constexpr const char* kTextAlign[] = {"left", "center", "right", nullptr};
constexpr const char* kFontSize[] = {"smaller", "larger", nullptr};
constexpr const char* kBlink[] = {"blink", nullptr};
constexpr const char* kMarqueeStyle[] = {"scroll", "slide", "alternate", nullptr};
constexpr const char* kMarqueeDir[] = {"rtl", "ltr", nullptr};
// The one display value that passes. Values such as none or block are refused on div and span, the
// two elements that list the property.
constexpr const char* kMarqueeDisplay[] = {"-wap-marquee", nullptr};
constexpr const char* kSolid[] = {"solid", nullptr};
constexpr const char* kFloat[] = {"none", "left", "right", nullptr};
// Holds the markers of both list kinds, since an item may stand in either; ol and ul each take
// their own three.
constexpr const char* kLiStyle[] = {"disc", "circle", "square", "decimal", "lower-alpha", "upper-alpha", nullptr};
constexpr const char* kOlStyle[] = {"decimal", "lower-alpha", "upper-alpha", nullptr};
constexpr const char* kUlStyle[] = {"disc", "circle", "square", nullptr};

// Expands to four entries joined by commas, with none at the end, so it can stand between other
// entries of a table. The sides have no keyword list and so take any colour value that is not
// refused earlier.
#define BREK2_SIDE_COLORS {"border-top-color", nullptr}, {"border-right-color", nullptr}, \
    {"border-bottom-color", nullptr}, {"border-left-color", nullptr}
constexpr TStyleProperty kStyleA[] = {{"vertical-align", kVertical3}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleClear[] = {{"clear", kClearKw}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleBody[] = {
    {"background-image", nullptr}, {"background-color", nullptr}, {"color", nullptr}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleDiv[] = {
    {"background-color", nullptr}, {"clear", kClearKw}, {"color", nullptr}, {"font-size", kFontSize},
    {"text-decoration", kBlink}, {"-wap-marquee-style", kMarqueeStyle}, {"-wap-marquee-dir", kMarqueeDir},
    {"-wap-marquee-loop", nullptr}, {"display", kMarqueeDisplay}, {"text-align", kTextAlign}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleSpan[] = {
    {"background-color", nullptr}, {"clear", kClearKw}, {"color", nullptr}, {"font-size", kFontSize},
    {"text-decoration", kBlink}, {"-wap-marquee-style", kMarqueeStyle}, {"-wap-marquee-dir", kMarqueeDir},
    {"-wap-marquee-loop", nullptr}, {"display", kMarqueeDisplay}, {"vertical-align", kVertical3}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleHeading[] = {{"clear", kClearKw}, {"text-align", kTextAlign}, {nullptr, nullptr}};
// The only table with border styles, each limited to solid.
constexpr TStyleProperty kStyleHr[] = {
    {"border-top-style", kSolid}, {"border-right-style", kSolid}, {"border-bottom-style", kSolid},
    {"border-left-style", kSolid}, {"clear", kClearKw}, BREK2_SIDE_COLORS, {"height", nullptr}, {"width", nullptr},
    {"background-color", nullptr}, {"float", kFloat}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleImg[] = {
    {"float", kFloat}, {"margin-top", nullptr}, {"margin-right", nullptr}, {"margin-bottom", nullptr},
    {"margin-left", nullptr}, {"vertical-align", kVertical3}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleInput[] = {
    {"vertical-align", kVertical3}, {"-wap-input-format", nullptr}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleSelect[] = {{"vertical-align", kVertical3}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleLi[] = {{"list-style-type", kLiStyle}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleOl[] = {{"clear", kClearKw}, {"list-style-type", kOlStyle}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleUl[] = {{"clear", kClearKw}, {"list-style-type", kUlStyle}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleTable[] = {
    {"background-color", nullptr}, BREK2_SIDE_COLORS, {"height", nullptr}, {"width", nullptr}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleCell[] = {
    {"background-color", nullptr}, BREK2_SIDE_COLORS, {"height", nullptr}, {"text-align", kTextAlign},
    {"vertical-align", kVertical4}, {"width", nullptr}, {nullptr, nullptr}};
constexpr TStyleProperty kStyleTr[] = {
    {"background-color", nullptr}, BREK2_SIDE_COLORS, {"text-align", kTextAlign}, {"vertical-align", kVertical4},
    {nullptr, nullptr}};
#undef BREK2_SIDE_COLORS

// Each element may stand in one row only, because the search ends at the first row that names it.
// An element in no row, such as marquee, can carry no property in attribute mode.
constexpr TStyleRow kStyleRows[] = {
    {"a", kStyleA},
    {"blockquote dl form pre", kStyleClear},
    {"body", kStyleBody},
    {"div", kStyleDiv},
    {"span", kStyleSpan},
    {"h1 h2 h3 h4 h5 h6 p", kStyleHeading},
    {"hr", kStyleHr},
    {"img", kStyleImg},
    {"input textarea", kStyleInput},
    {"select", kStyleSelect},
    {"li", kStyleLi},
    {"ol", kStyleOl},
    {"ul", kStyleUl},
    {"table", kStyleTable},
    {"td th", kStyleCell},
    {"tr", kStyleTr},
};

// Compares whole words, so "h" does not match the row "h1 h2 h3 h4 h5 h6 p". An empty word list
// matches nothing.
bool InWords(const char* words, const char* text, int32_t length)
{
    while (*words) {
        int32_t n = 0;
        while (words[n] && words[n] != ' ')
            ++n;
        if (tova_ss_iequal_ss(words, n, text, length)) return true;
        // Steps over the word and its blank, or just over the last word to the nul that ends the
        // loop. In "td th" the steps are 3 and then 2.
        words += words[n] ? n + 1 : n;
    }
    return false;
}

const TStyleProperty* StyleProperty(const char* element, int32_t element_length, const char* property,
                                    int32_t property_length)
{
    for (const TStyleRow& row : kStyleRows) {
        if (!InWords(row.fElements, element, element_length)) continue;
        for (const TStyleProperty* p = row.fProperties; p->fName != nullptr; ++p)
            if (Is(property, property_length, p->fName)) return p;
        // The element's row was found and lacks the property, so later rows need no look.
        return nullptr;
    }
    return nullptr;
}

// Accepted for font-size beside smaller and larger. They are kept apart from kFontSize, the list
// the div and span tables carry.
constexpr const char* kAbsoluteSizes[] = {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large",
                                          nullptr};

}  // namespace

// Every type but the two tested ones gets nxHTML, including the 0 that the attribute filter passes
// for a parser without content.
int32_t TBrowser_BREK2_DialectOfType(int32_t content_type)
{
    if (content_type == 11) return TOVA_BREK2_DIALECT_NXXHTML;
    if (content_type == 10005) return TOVA_BREK2_DIALECT_NXMHTML;
    return TOVA_BREK2_DIALECT_NXHTML;
}

// Returns a pointer into the dialect's table, not a copy. Nil in gives nil out, here and in
// TBrek2DialectElement_FindAttr, so the two can be nested without a test between them.
const TBrek2DialectElement* TBrek2Dialect_FindElement(const TBrek2Dialect* dialect, const char* name, int32_t length)
{
    if (dialect == nullptr || name == nullptr) return nullptr;
    for (int32_t i = 0; i < dialect->fCount; ++i)
        if (Is(name, length, dialect->fElements[i].fName)) return &dialect->fElements[i];
    return nullptr;
}

const TBrek2DialectAttr* TBrek2DialectElement_FindAttr(const TBrek2DialectElement* element, const char* name,
                                                       int32_t length)
{
    if (element == nullptr || name == nullptr) return nullptr;
    for (int32_t i = 0; i < element->fCount; ++i)
        if (Is(name, length, element->fAttrs[i].fName)) return &element->fAttrs[i];
    return nullptr;
}

const TToken* TBrowser_BREK2_DialectAttribute(const char* name, int32_t length)
{
    if (name == nullptr) return nullptr;
    for (int32_t i = 0; i < kNamedDialectAttrs; ++i)
        if (Is(name, length, kDialectAttrs[i].fName)) return &kDialectAttrs[i];
    return nullptr;
}

// Checked against the whole table, so the base-URL record is found here too. Ids outside the range
// give nil, and DialectAttr then asks the HTML schema.
const TToken* TBrowser_BREK2_DialectAttributeByID(int32_t id)
{
    const int32_t i = id - kDialectAttrFirst;
    return i >= 0 && i < int32_t(sizeof(kDialectAttrs) / sizeof(kDialectAttrs[0])) ? &kDialectAttrs[i] : nullptr;
}

// Has to run on a registry before TBrowser_BREK2_SelectDialect can find anything in it. It stops
// at the first failure and does not take back the languages added before.
tova_bool TBrowser_BREK2_RegisterDialects(TXXMLSchema* schema)
{
    if (schema == nullptr) return tova_false;
    for (int32_t i = 0; i < TOVA_BREK2_DIALECT_COUNT; ++i) {
        TXXMLSchemaEntry entry;
        TXXMLSchema_InitEntry(&entry, &gLanguages[i], kElementLookups[i], kAttrLookups[i], nullptr, nullptr);
        if (!TXXMLSchema_AddName(schema, &entry)) return tova_false;
    }
    return tova_true;
}

const TXXMLLanguage* TBrowser_BREK2_DialectLanguage(int32_t which)
{
    return which >= 0 && which < TOVA_BREK2_DIALECT_COUNT ? &gLanguages[which] : nullptr;
}

// Goes from content type to dialect to language, and finds the entry registered under that
// language.
TXXMLSchemaEntry* TBrowser_BREK2_SelectDialect(TXXMLSchema* registry, int32_t content_type)
{
    TXXMLSchemaEntry* entry = nullptr;
    const bool found = registry != nullptr &&
                       TXXMLSchema_Find(registry, TOVA_XXMLSCHEMA_FIND_LANGUAGE,
                                        TBrowser_BREK2_DialectLanguage(TBrowser_BREK2_DialectOfType(content_type)), 0,
                                        &entry) != 0;
    TOVA_ASSERT_MSG(found, "the dialect's schema is registered");
    // Where the assertion does not stop the program, a missing registry or language gives nil, so
    // callers still need to expect it.
    return found ? entry : nullptr;
}

// The HTML schema finds the token first, and the dialect is then searched by the token's own name.
// This also works when the name is nil and the length carries an element id.
const TToken* TBrowser_BREK2_DialectElement(int32_t which, const char* name, int32_t length)
{
    const TToken* token = HTMLSchema_ElementLookup(name, length);
    if (token == nullptr) return nullptr;
    return TBrek2Dialect_FindElement(TBrowser_BREK2_Dialect(which), token->fName, token->fLength) ? token : nullptr;
}

// Follows the schema's convention that a nil name means the length holds an id. The lookup by id
// asks no element; only a lookup by name is limited to what the dialect allows on the element.
const TToken* TBrowser_BREK2_DialectAttr(int32_t which, int32_t element, const char* name, int32_t length)
{
    if (name == nullptr) {
        const TToken* own = TBrowser_BREK2_DialectAttributeByID(length);
        return own != nullptr ? own : HTMLSchema_AttrLookup(nullptr, length, nullptr, 0);
    }
    const TToken* token = HTMLSchema_AttrLookup(nullptr, element, name, length);
    // HTML's own attributes go first, the dialect's extra names are a second try.
    if (token == nullptr) token = TBrowser_BREK2_DialectAttribute(name, length);
    // A negative element means that none is known, so the token is returned without the check
    // against the dialect.
    if (token == nullptr || element < 0) return token;
    const TToken* e = HTMLSchema_ElementLookup(nullptr, element);
    if (e == nullptr) return nullptr;
    const TBrek2DialectElement* allowed = TBrek2Dialect_FindElement(TBrowser_BREK2_Dialect(which), e->fName, e->fLength);
    return TBrek2DialectElement_FindAttr(allowed, token->fName, token->fLength) ? token : nullptr;
}

// Decides one attribute without changing anything. Callers compare fValue and fLength with what
// they passed in: the same pointer and length mean the value stands, anything else is a rewrite.
void TBrowser_BREK2_CheckAttribute(const TBrek2Dialect* dialect, const char* element, int32_t element_length,
                                   const char* name, int32_t name_length, const char* value, int32_t value_length,
                                   TBrek2AttrVerdict* out)
{
    // Starts as refused, so each plain return below drops the attribute; an unknown element or
    // attribute ends that way too.
    out->fKeep = tova_false;
    out->fValue = value;
    out->fLength = value != nullptr ? value_length : 0;
    const TBrek2DialectAttr* attr =
        TBrek2DialectElement_FindAttr(TBrek2Dialect_FindElement(dialect, element, element_length), name, name_length);
    if (attr == nullptr) return;
    const char* v = value;
    int32_t n = out->fLength;
    // Moves only the local pointer and length. A value with blanks around it therefore comes back
    // as a rewrite that points into the original bytes; text values keep their blanks.
    if (attr->fKind != TOVA_BREK2_VALUE_TEXT) tova_ss_strip(&v, &n);
    switch (attr->fKind) {
    case TOVA_BREK2_VALUE_FLAG:
    case TOVA_BREK2_VALUE_TEXT:
    case TOVA_BREK2_VALUE_NAME: return Keep(out, v, n);
    case TOVA_BREK2_VALUE_KEY:
        // Exactly one key: "5" and "#" pass, "12" and an empty value are dropped.
        if (n == 1 && ((v[0] >= '0' && v[0] <= '9') || v[0] == '*' || v[0] == '#')) Keep(out, v, n);
        return;
    case TOVA_BREK2_VALUE_URL: return CheckURL(element, element_length, v, n, out);
    case TOVA_BREK2_VALUE_NUMBER:
    case TOVA_BREK2_VALUE_LENGTH: return CheckNumber(element, element_length, *attr, v, n, out);
    case TOVA_BREK2_VALUE_KEYWORD:
        // Keeps the page's own spelling, not the one in the list.
        if (InList(attr->fValues, v, n)) return Keep(out, v, n);
        // Unknown media must never apply, and a style without any applies to all.
        if (Is(element, element_length, "style") && Same(attr->fName, "media"))
            Keep(out, n > 0 ? "dummy" : "all", n > 0 ? 5 : 3);
        return;
    case TOVA_BREK2_VALUE_COLOR:
        // Takes "#rrggbb" or a name from the colour table; an empty value is dropped.
        if (n > 0 && (IsHexColor(v, n) || TColorName_Find(v, n) != nullptr)) Keep(out, v, n);
        return;
    default: return;
    }
}

// Lists changes to apply in order once the element's attributes are filtered; a nil value means
// removal. `present` must hold only attributes that were kept. Three entries are the most any
// element gives.
int32_t TBrowser_BREK2_ElementDefaults(const char* element, int32_t length, uint32_t present, TBrek2AttrDefault out[3])
{
    int32_t n = 0;
    if (Is(element, length, "hr")) {
        if ((present & TOVA_BREK2_HAS_NOSHADE) && !(present & TOVA_BREK2_HAS_COLOR)) out[n++] = {"color", "black"};
    } else if (Is(element, length, "marquee")) {
        // Offered without regard to a loop already there; both callers leave an existing one
        // alone. The same holds for the media of style.
        out[n++] = {"loop", "16"};
    } else if (Is(element, length, "object")) {
        const uint32_t box = present & (TOVA_BREK2_HAS_WIDTH | TOVA_BREK2_HAS_HEIGHT);
        // An object needs both sides or neither. With only a width the entries are: remove width,
        // width 100%, height 100%. The removal comes first because the parser's collector does not
        // replace a name it holds.
        if (!(present & TOVA_BREK2_HAS_DECLARE) && box != (TOVA_BREK2_HAS_WIDTH | TOVA_BREK2_HAS_HEIGHT)) {
            if (box == TOVA_BREK2_HAS_WIDTH) out[n++] = {"width", nullptr};
            if (box == TOVA_BREK2_HAS_HEIGHT) out[n++] = {"height", nullptr};
            out[n++] = {"width", "100%"};
            out[n++] = {"height", "100%"};
        }
    } else if (Is(element, length, "style")) {
        out[n++] = {"media", "all"};
    }
    return n;
}

namespace {

// The text of an attribute name, locked for a text name until Unlock.
struct TNameText {
    const TAttrName* fName;
    const char* fText = nullptr;
    int32_t fLength = 0;
    // True only after a successful lock, so the destructor never unlocks a token's name or a
    // failed lock.
    bool fLocked = false;

    explicit TNameText(const TAttrName* name) : fName(name)
    {
        if (const TToken* token = TAttrName_Entry(name)) {
            fText = token->fName, fLength = token->fLength;
        } else if (TAttrName_LockText(name, &fText, &fLength)) {
            fLocked = true;
        }
    }
    ~TNameText()
    {
        if (fLocked) TAttrName_UnlockText(fName);
    }
    // A copy would unlock the same name a second time.
    TNameText(const TNameText&) = delete;
    TNameText& operator=(const TNameText&) = delete;
};

// Gives 0 for any name that ElementDefaults does not ask about. FilterAttributes also uses it to
// tell which defaults may replace a value.
uint32_t PresenceOf(const char* name, int32_t length)
{
    if (Is(name, length, "noshade")) return TOVA_BREK2_HAS_NOSHADE;
    if (Is(name, length, "color")) return TOVA_BREK2_HAS_COLOR;
    if (Is(name, length, "declare")) return TOVA_BREK2_HAS_DECLARE;
    if (Is(name, length, "width")) return TOVA_BREK2_HAS_WIDTH;
    if (Is(name, length, "height")) return TOVA_BREK2_HAS_HEIGHT;
    return 0;
}

// What the caller has to do: end the walk, go on, remove the attribute or store the copied value.
// Decide itself does not change the list.
enum class TStep { kDone, kKept, kRemove, kRewrite };

// Reads attribute `index` and decides it; a rewritten value is copied into
// *out_copy (tova_std_memory_free).
TStep Decide(TPageOutline* outline, tova_pix item, int32_t index, const TBrek2Dialect* dialect, const char* element,
             int32_t element_length, TAttrName* out_name, char** out_copy, int32_t* out_length, uint32_t* io_present)
{
    TAttrListReader reader;
    if (!TAttrListReader_Begin(&reader, outline, TPageOutline_AttrListOf(outline, item))) return TStep::kDone;
    const TAttrName* name = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    bool found = true;
    // Each call opens a new reader and steps index + 1 times from the start, so no reader is open
    // while the caller edits the list.
    for (int32_t i = 0; i <= index && found; ++i)
        found = TAttrListReader_Next(&reader, &name, &value, &length) != 0;
    TStep step = TStep::kDone;
    if (found && TAttrName_IsSet(name) && TAttrName_Copy(out_name, name)) {
        // Lives to the end of this block, so the name is unlocked before the reader is closed.
        const TNameText text(name);
        TBrek2AttrVerdict verdict;
        TBrowser_BREK2_CheckAttribute(dialect, element, element_length, text.fText, text.fLength, value, length,
                                      &verdict);
        if (!verdict.fKeep) {
            BREK2HTMLDebugDumpPeer(2, element, element_length, text.fText, text.fLength, value, length);
            step = TStep::kRemove;
        } else if (verdict.fValue == value && verdict.fLength == length) {
            *io_present |= PresenceOf(text.fText, text.fLength);
            step = TStep::kKept;
        } else {
            *io_present |= PresenceOf(text.fText, text.fLength);
            *out_copy = static_cast<char*>(tova_std_memory_alloc(verdict.fLength > 0 ? verdict.fLength : 1));
            // The verdict and its buffer end with this block, so the text has to be copied out. At
            // least one byte is asked for, so nil means a failed allocation and not an emptied
            // value.
            if (*out_copy != nullptr) tova_mem_copy(*out_copy, verdict.fValue, verdict.fLength);
            *out_length = verdict.fLength;
            step = TStep::kRewrite;
        }
        // For a kept attribute the caller needs no name, so it is released here; for a removal or
        // a rewrite the caller releases it.
        if (step == TStep::kKept) TAttrName_Tidy(out_name);
    } else if (found) {
        step = TStep::kKept;  // a slot removed earlier
    }
    TAttrListReader_End(&reader);
    return step;
}

// A known name is removed by its id, a text name by its text, which stays locked during the call.
void RemoveNamed(TPageOutline* outline, tova_pix item, const TAttrName* name)
{
    const tova_pix list = TPageOutline_AttrListOf(outline, item);
    if (const TToken* token = TAttrName_Entry(name)) return TAttrList_Remove(outline, list, nullptr, 0, token->fID, name->fLanguage);
    const TNameText text(name);
    TAttrList_Remove(outline, list, text.fText, text.fLength, 0, name->fLanguage);
}

}  // namespace

// Filters an outline item in place, then adds the defaults. On a failure it returns false and
// leaves the changes made so far.
tova_bool TBrowser_BREK2_FilterAttributes(TPageOutline* outline, tova_pix item, int32_t which, const char* element,
                                         int32_t element_length)
{
    const TBrek2Dialect* dialect = TBrowser_BREK2_Dialect(which);
    if (outline == nullptr || !item || dialect == nullptr) return tova_false;
    uint32_t present = 0;
    // The index goes up after a removal too: a removed attribute leaves an empty slot, which
    // Decide reports as kept.
    for (int32_t index = 0;; ++index) {
        TAttrName name{};
        char* copy = nullptr;
        int32_t length = 0;
        const TStep step =
            Decide(outline, item, index, dialect, element, element_length, &name, &copy, &length, &present);
        if (step == TStep::kDone) break;
        tova_bool ok = tova_true;
        if (step == TStep::kRemove) RemoveNamed(outline, item, &name);
        if (step == TStep::kRewrite)
            ok = copy != nullptr && TOutlineItem_SetAttr(outline, item, &name, copy, length, tova_false);
        if (copy != nullptr) tova_std_memory_free(copy);
        if (step != TStep::kKept) TAttrName_Tidy(&name);
        // Tested only after the copy and the name are released, so a failed store leaks neither.
        if (!ok) return tova_false;
    }
    TBrek2AttrDefault defaults[3];
    const int32_t n = TBrowser_BREK2_ElementDefaults(element, element_length, present, defaults);
    for (int32_t i = 0; i < n; ++i) {
        const TToken* token = HTMLAttr_LookupName(defaults[i].fName, tova_strlen(defaults[i].fName));
        TAttrName name{};
        if (token == nullptr || !TAttrName_InitKnown(&name, cTova_LangHTML, token)) return tova_false;
        const tova_pix list = TPageOutline_AttrListOf(outline, item);
        // An existing loop or media is left alone. Names with a presence bit are written even when
        // present, which is how an object's lone width gives way to 100%.
        const bool has = TAttrList_IndexOf(outline, list, defaults[i].fName, tova_strlen(defaults[i].fName), 0,
                                           cTova_LangHTML) >= 0;
        tova_bool ok = tova_true;
        if (defaults[i].fValue == nullptr) RemoveNamed(outline, item, &name);
        else if (!has || PresenceOf(defaults[i].fName, tova_strlen(defaults[i].fName)) != 0)
            ok = TOutlineItem_SetAttr(outline, item, &name, defaults[i].fValue, tova_strlen(defaults[i].fValue),
                                      tova_false);
        TAttrName_Tidy(&name);
        if (!ok) return tova_false;
    }
    return tova_true;
}

namespace {

// What a kept value points to while the parser's collector holds it: the
// value's own bytes where the rewritten text is among them, else a text of
// this table; nil when neither holds it.
const char* StableValue(const TBrek2AttrVerdict& verdict, const char* value, int32_t length)
{
    // The text then lies in the page's value or is a literal such as "dummy", and both outlive the
    // verdict.
    if (verdict.fValue != verdict.fBuffer) return verdict.fValue;
    // A rewrite is often a piece of the original: "+5" finds "5" at offset 1, "12px" finds "12" at
    // 0. The bound keeps the comparison inside the value.
    for (int32_t at = 0; value != nullptr && at + verdict.fLength <= length; ++at)
        if (tova_mem_compare(value + at, verdict.fBuffer, verdict.fLength) == 0) return value + at;
    // Results of clamping that the page need not contain: font sizes 1 to 7, rule size 10, loop 16
    // and 100%. A rule size of "25" becomes "10", which is found only here. Being static, the
    // texts stay valid after the return.
    static constexpr const char* kRewritten[] = {"1", "2", "3", "4", "5", "6", "7", "10", "16", "100%"};
    for (const char* text : kRewritten)
        if (tova_ss_equal_cs(verdict.fBuffer, verdict.fLength, text)) return text;
    return nullptr;
}

}  // namespace

// Does for the parser's collector what FilterAttributes does for an outline, with the same checks
// and defaults, but without allocating: a changed value has to point at bytes that already exist.
void TBrowser_BREK2_AttributeFilter(TTextHTMLParser* parser, const TElementInfo* info, TAttrCollector* attrs)
{
    if (parser == nullptr || info == nullptr || attrs == nullptr) return;
    const int32_t type = parser->fContent != nullptr ? TContent_ContentType(parser->fContent) : 0;
    const TBrek2Dialect* dialect = TBrowser_BREK2_Dialect(TBrowser_BREK2_DialectOfType(type));
    const char* element = info->fToken.fName;
    const int32_t element_length = info->fToken.fLength;
    uint32_t present = 0;
    for (int32_t i = 0; i < attrs->fCount; ++i) {
        TAttrCollectorEntry* e = &attrs->fEntries[i];
        if (!TAttrName_IsSet(&e->fName)) continue;
        bool keep = false;
        {
            // The inner block ends the lock before RemoveAt takes away the entry that the name
            // belongs to.
            const TNameText name(&e->fName);
            TBrek2AttrVerdict verdict;
            TBrowser_BREK2_CheckAttribute(dialect, element, element_length, name.fText, name.fLength, e->fValue,
                                          e->fLength, &verdict);
            const bool same = verdict.fValue == e->fValue && verdict.fLength == e->fLength;
            const char* stable = verdict.fKeep && !same ? StableValue(verdict, e->fValue, e->fLength) : nullptr;
            // A rewrite without stable text is treated like a refusal, since its only copy goes
            // with the verdict.
            if (verdict.fKeep && (same || stable != nullptr)) {
                keep = true;
                present |= PresenceOf(name.fText, name.fLength);
                if (!same) e->fValue = stable, e->fLength = verdict.fLength;
            } else {
                BREK2HTMLDebugDumpPeer(2, element, element_length, name.fText, name.fLength, e->fValue, e->fLength);
            }
        }
        if (!keep) TAttrCollector_RemoveAt(attrs, i);
    }
    TBrek2AttrDefault defaults[3];
    const int32_t n = TBrowser_BREK2_ElementDefaults(element, element_length, present, defaults);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t name_length = tova_strlen(defaults[i].fName);
        if (defaults[i].fValue == nullptr) {
            // A nil default is offered only when the presence bit is set, so the name was kept
            // above. It has to go before the new value is added, or Add would refuse that.
            TAttrCollector_RemoveAt(attrs, TAttrCollector_Find(attrs, defaults[i].fName, name_length, nullptr, nullptr));
            continue;
        }
        // A name already collected keeps its own value (the parser refuses a second one).
        (void)TAttrCollector_Add(attrs, defaults[i].fName, name_length, defaults[i].fValue,
                                 tova_strlen(defaults[i].fValue));
    }
}

void TBrowser_BREK2_ParserFinish(TTextHTMLParser* parser)
{
    if (parser == nullptr) return;
    // The size stop skips one finish only: the flag is cleared here, so the next call finishes the
    // parser.
    if (parser->fFlag & TOVA_BREK2_PARSER_SIZE_STOP) {
        parser->fFlag &= ~TOVA_BREK2_PARSER_SIZE_STOP;
        return;
    }
    TTextHTMLParser_Finish(parser);
}

// Returns 0 when the name is no decimal reference, 1 when out_bytes is filled and 2 when out_code
// is; the output that does not belong to the result is left untouched.
int32_t TBrowser_BREK2_CharRef(const char* name, int32_t length, int32_t charset, uint8_t out_bytes[2],
                               uint32_t* out_code)
{
    const int32_t value = ::TBrowser_BREK2_DecimalReference(name, length);
    if (value < 0) return 0;
    if (charset == TOVA_CHARSET_SHIFT_JIS) {
        const int32_t code = ::TBrowser_BREK2_ShiftJISReference(value);
        // High byte first: a code of 0x82A0 gives 0x82 and then 0xA0.
        out_bytes[0] = uint8_t(code >> 8);
        out_bytes[1] = uint8_t(code);
        return 1;
    }
    *out_code = 0x3000;
    // In the other charsets each accepted reference gives this one code, whatever its number.
    return 2;
}

// The list applies to style attributes only; in other modes every property passes. Whether the
// element may carry it is decided later by StyleDeclaration.
tova_bool TBrowser_BREK2_StyleProperty(int32_t mode, const char* property, int32_t length)
{
    if (mode != TOVA_BREK2_STYLE_MODE_ATTRIBUTE) return tova_true;
    return InList(kStyleProperties, property, length) ? tova_true : tova_false;
}

// The value must equal one of the four texts exactly; blanks around it are not stripped.
tova_bool TBrowser_BREK2_StyleInputFormat(const char* value, int32_t length)
{
    for (const char* f : {"*<ja:h>", "*<ja:hk>", "*<ja:en>", "*<ja:n>"})
        if (tova_ss_equal_cs(value, length, f)) return tova_true;
    return tova_false;
}

uint32_t TBrowser_BREK2_StyleTextDecoration(int32_t mode, uint32_t bits, uint32_t blink_bit)
{
    // In a style attribute only blink survives, so a value without it becomes 0.
    return mode == TOVA_BREK2_STYLE_MODE_ATTRIBUTE ? bits & blink_bit : bits;
}

// In attribute mode the element's table must list the property; the rules for single properties
// come next, and the table's keyword list is asked last. Other modes accept everything.
tova_bool TBrowser_BREK2_StyleDeclaration(int32_t mode, const char* element, int32_t element_length,
                                          const char* property, int32_t property_length, const TBrek2StyleValue* value)
{
    if (mode != TOVA_BREK2_STYLE_MODE_ATTRIBUTE) return tova_true;
    const TStyleProperty* p = StyleProperty(element, element_length, property, property_length);
    if (p == nullptr || value == nullptr || (value->fFlags & TOVA_BREK2_STYLE_INHERIT)) return tova_false;
    const char* keyword = value->fKeyword;
    const int32_t n = value->fKeywordLength;
    if (Is(property, property_length, "text-decoration")) return (value->fFlags & TOVA_BREK2_STYLE_BLINK) != 0;
    // A value without a keyword is refused, so a font size passes only as one of the nine words.
    if (Is(property, property_length, "font-size"))
        return keyword != nullptr && (InList(kFontSize, keyword, n) || InList(kAbsoluteSizes, keyword, n));
    // Is compares the whole name, so a transparent background-color is not caught here.
    if (Is(property, property_length, "color") && (value->fFlags & TOVA_BREK2_STYLE_TRANSPARENT)) return tova_false;
    // The prefix covers all four sides as well as the shorthand.
    if (tova_ss_iprefix_cs(property, property_length, "margin") && (value->fFlags & TOVA_BREK2_STYLE_KIND4))
        return tova_false;
    // Without a list any value that got this far is accepted, such as a width or a
    // background-color.
    if (p->fKeywords != nullptr) return keyword != nullptr && InList(p->fKeywords, keyword, n);
    return tova_true;
}

uint32_t TBrowser_BREK2_StyleMarkColor(const char* element, int32_t length, uint32_t context, uint32_t color)
{
    // Applies to body, or when either of the bits 0x2 and 0x4 is set in the context. The top four
    // bits are replaced and the other 28 kept: 0x00112233 becomes 0xF0112233.
    if (Is(element, length, "body") || (context & 0x6)) return (color & 0x0FFFFFFFu) | 0xF0000000u;
    return color;
}

tova_bool TBrowser_BREK2_StyleName(int32_t mode, const char* name, int32_t length)
{
    // Only modes 2 and 4 are limited, and there the single element name that passes is "a".
    if (mode != 2 && mode != 4) return tova_true;
    return Is(name, length, "a") ? tova_true : tova_false;
}

tova_bool TBrowser_BREK2_StyleRule(int32_t mode, int32_t fourth_field)
{
    // The same two modes as in StyleName; there a rule passes only with a zero in this field.
    if (mode != 2 && mode != 4) return tova_true;
    return fourth_field == 0 ? tova_true : tova_false;
}

}  // namespace tova2
