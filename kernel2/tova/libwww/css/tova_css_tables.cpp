// The style sheets' keyword tables, laid out at build time, and their lookups.
#include "tova/libwww/css/tova_css_tables.h"

#include <iterator>

#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libwww/layout/tova_style.h"
#include "tova/libwww/layout/tova_style_names.h"

#include "kernel/tova/libwww/css/tova_css_color_table.h"

namespace tova2 {

namespace {

// ---- Value keywords ---------------------------------------------------------------------

constexpr const auto& kValueNames = cTova_CSSValueNames;
// A keyword's id is its position in this list, so the list and the enumeration must be equally
// long.
static_assert(std::size(kValueNames) == TOVA_TOKEN_CSSSV_ENUMS);

// Keywords the engine reads by id or not at all: they stand for no enumeration.
constexpr const char* kNotDistinguished[] = {
    "blink", "caption", "icon", "menu", "line-through", "message-box", "overline", "small-caption", "status-bar",
    "transparent", "underline", "landscape", "portrait", "avoid", "crop", "cross", "always", "above", "behind",
    "below", "child", "code", "digits", "far-left", "faster", "female", "high", "higher", "level", "loud", "low",
    "lower", "male", "mix", "once", "silent", "slower", "soft", "x-fast", "x-high", "x-loud", "x-low", "x-slow",
    "x-soft", "center-left", "center-right", "continuous", "far-right", "left-side", "leftwards", "right-side",
    "rightwards", "spell-out", "all"};
// Catches a name dropped from the list or added to it by accident. Change the number together with
// the list.
static_assert(std::size(kNotDistinguished) == 54);

// Stops at the first difference or at the end of a; the texts are equal only if both stand on
// their null there. "bold" against "bolder" stops at the null and 'e', so it fails.
constexpr bool SameText(const char* a, const char* b)
{
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// A keyword names its enumeration upper-cased, hyphens as underscores.
constexpr bool NamesEnum(const char* keyword, const char* name)
{
    // Converts one character at a time: "x-large" is compared as "X_LARGE". Digits pass unchanged.
    // The mismatch test comes before the end test, so reaching a null in the keyword means that
    // the name ends there too.
    for (;; ++keyword, ++name) {
        char k = *keyword == '-' ? '_' : *keyword;
        if (k >= 'a' && k <= 'z') k = char(k - 'a' + 'A');
        if (k != *name) return false;
        if (!k) return true;
    }
}

// The order of the steps matters: the list of exceptions comes first, then "bold", and only then
// the search by name.
constexpr uint8_t EnumOfKeyword(const char* keyword)
{
    for (const char* n : kNotDistinguished)
        if (SameText(n, keyword)) return TOVA_STYLE_ENUM_ANON;
    // "bold" shares the enumeration of the weight 700, so the two are one value once parsed.
    if (SameText(keyword, "bold")) return TOVA_STYLE_ENUM_700;
    // TOVA_STYLE_ENUM_ANON is the upper limit of the search as well as the answer for
    // undistinguished keywords.
    for (int32_t e = 0; e < TOVA_STYLE_ENUM_ANON; ++e)
        if (NamesEnum(keyword, cTova_Style_EnumNames[e])) return uint8_t(e);
    return TOVA_STYLE_ENUM_ABSENT;  // caught below
}

// Lays the names out as a lookup table, then fills in each entry's own data. Entry i belongs to
// name i, which is what lets the id serve as an index later.
constexpr auto kValueData = [] {
    auto t = TTokenTable_LayOut<256, true, TCSSValueKeyword>(kValueNames);
    for (int32_t i = 0; i < TOVA_TOKEN_CSSSV_ENUMS; ++i) {
        const char* name = kValueNames[i];
        // "all" names media only; the weights serve font-face descriptors too.
        t.fEntries[i].fFlags = SameText(name, "all")        ? TOVA_CSS_KEYWORD_FONT_FACE
                               : (i >= 177 && i <= 198)     ? TOVA_CSS_KEYWORD_VALUE | TOVA_CSS_KEYWORD_FONT_FACE
                                                            : TOVA_CSS_KEYWORD_VALUE;
        // For "bold", id 177, this stores TOVA_STYLE_ENUM_700, and the flags above hold both the
        // value and the font-face bit.
        t.fEntries[i].fEnum = EnumOfKeyword(name);
    }
    return t;
}();
// Makes a new keyword without an enumeration a build error. Cure it with an enumeration of the
// same name or an entry in kNotDistinguished.
constexpr bool EveryKeywordHasAnEnum()
{
    for (const TCSSValueKeyword& k : kValueData.fEntries)
        if (k.fEnum == TOVA_STYLE_ENUM_ABSENT) return false;
    return true;
}
static_assert(EveryKeywordHasAnEnum());
// Pins the ends of the id range 177 to 198 used for the flags above. A name inserted before it
// shifts the ids and stops the build here.
static_assert(SameText(kValueNames[177], "bold") && SameText(kValueNames[198], "900"));
static_assert(kValueData.fEntries[TOVA_CSS_KW_INHERIT].fEnum == TOVA_STYLE_ENUM_INHERIT);
// These constants are used as ids, so each must stay on its own word when the list changes.
static_assert(SameText(kValueNames[TOVA_CSS_KW_NORMAL], "normal") && SameText(kValueNames[TOVA_CSS_KW_AUTO], "auto"));
static_assert(SameText(kValueNames[TOVA_CSS_KW_MEDIUM], "medium") && SameText(kValueNames[TOVA_CSS_KW_CENTER], "center"));
constexpr TTokenTable kValueTable = TTokenTable_Of(kValueData);

// ---- Functions, pseudos, units, at-keywords, font-face descriptors ----------------------

constexpr const char* kFunctionNames[] = {"rgb", "rect", "counter", "attr", "url", "format", "local"};
// Kinds and flags run parallel to kFunctionNames; add to all three together. In the flags, url has
// 0xC, which is the 0x4 of the four before it and the 0x8 of the two after it.
constexpr uint8_t kFunctionKinds[] = {7, 13, 12, 11, 14, 0, 0};
constexpr uint8_t kFunctionFlags[] = {0x4, 0x4, 0x4, 0x4, 0xC, 0x8, 0x8};
constexpr auto kFunctionData = [] {
    auto t = TTokenTable_LayOut<8, true, TCSSFunctionKeyword>(kFunctionNames);
    for (size_t i = 0; i < std::size(kFunctionNames); ++i) {
        t.fEntries[i].fKind = kFunctionKinds[i];
        t.fEntries[i].fFlags = kFunctionFlags[i];
    }
    return t;
}();
constexpr TTokenTable kFunctionTable = TTokenTable_Of(kFunctionData);

// The kind is derived from the position, so the names must stay in their three groups, with a new
// one placed inside its group. The higher limit is tested first; the other way round the last
// group would get kind 1.
constexpr const char* kPseudoNames[] = {"first-child", "link",         "visited",    "hover", "active",
                                        "focus",       "lang",         "after",      "before", "first-letter",
                                        "first-line",  "first",        "right",      "left"};
constexpr auto kPseudoData = [] {
    auto t = TTokenTable_LayOut<16, true, TCSSPseudoKeyword>(kPseudoNames);
    for (int32_t i = 0; i < int32_t(std::size(kPseudoNames)); ++i)
        t.fEntries[i].fKind = i >= TOVA_CSS_PSEUDO_FIRST ? 2 : i >= TOVA_CSS_PSEUDO_AFTER ? 1 : 0;
    return t;
}();
constexpr TTokenTable kPseudoTable = TTokenTable_Of(kPseudoData);

constexpr const char* kUnitNames[] = {"em", "ex",  "px",  "in",   "cm", "mm", "pt", "pc",
                                      "deg", "rad", "grad", "ms", "s",  "Hz", "kHz"};
static_assert(std::size(kUnitNames) == TOVA_CSS_UNIT_COUNT);
// One class per unit, in the order of the names. The numbers are positions in the property table's
// list of kinds: 3 length, 0 angle, 6 time, 1 frequency.
constexpr int32_t kUnitClasses[] = {3, 3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 6, 6, 1, 1};
constexpr auto kUnitData = [] {
    auto t = TTokenTable_LayOut<16, true, TCSSUnitKeyword>(kUnitNames);
    for (size_t i = 0; i < std::size(kUnitNames); ++i)
        t.fEntries[i].fClass = kUnitClasses[i];
    return t;
}();
constexpr TTokenTable kUnitTable = TTokenTable_Of(kUnitData);

constexpr const char* kAtNames[] = {"import", "page", "media", "font-face", "charset"};
// These entries carry no data beyond the token, so there is no loop to fill them.
constexpr auto kAtData = TTokenTable_LayOut<8, true, TToken>(kAtNames);
constexpr TTokenTable kAtTable = TTokenTable_Of(kAtData);

constexpr const char* kFontDescriptorNames[] = {
    "ascent",      "baseline",    "bbox",        "cap-height", "centerline", "definition-src", "descent",
    "font-family", "font-size",   "font-stretch", "font-style", "font-variant", "font-weight",  "mathline",
    "panose-1",    "slope",       "src",         "stemh",      "stemv",      "topline",        "unicode-range",
    "units-per-em", "widths",     "x-height"};
static_assert(std::size(kFontDescriptorNames) == 24);
constexpr auto kFontDescriptorData = TTokenTable_LayOut<32, true, TToken>(kFontDescriptorNames);
constexpr TTokenTable kFontDescriptorTable = TTokenTable_Of(kFontDescriptorData);

// ---- Colours: the rows the first line's tables are made of ------------------------------

template <size_t N>
struct ColorNames {
    const char* fNames[N];
};
// The layout takes a plain array of names, while the colour rows hold name and colour together.
// This pulls the names out in row order.
template <size_t N>
constexpr ColorNames<N> NamesOf(const TCSSNamedColor (&rows)[N])
{
    ColorNames<N> n{};
    for (size_t i = 0; i < N; ++i)
        n.fNames[i] = rows[i].fName;
    return n;
}
// The names must come from the same rows, since entry i gets the colour of row i.
template <size_t Buckets, size_t N>
constexpr auto ColorData(const TCSSNamedColor (&rows)[N], const ColorNames<N>& names)
{
    auto t = TTokenTable_LayOut<Buckets, true, TCSSColorKeyword>(names.fNames);
    for (size_t i = 0; i < N; ++i)
        t.fEntries[i].fColor = rows[i].fColor;
    return t;
}
constexpr auto kColorNames = NamesOf(cTova_CSSColorNames);
constexpr auto kColorData = ColorData<256>(cTova_CSSColorNames, kColorNames);
static_assert(std::size(cTova_CSSColorNames) == 142);
constexpr TTokenTable kColorTable = TTokenTable_Of(kColorData);
constexpr auto kSystemColorNames = NamesOf(cTova_CSSSystemColors);
constexpr auto kSystemColorData = ColorData<32>(cTova_CSSSystemColors, kSystemColorNames);
static_assert(std::size(cTova_CSSSystemColors) == 28);
constexpr TTokenTable kSystemColorTable = TTokenTable_Of(kSystemColorData);

// ---- Media groups -----------------------------------------------------------------------

constexpr uint32_t kMediaGroups[] = {0x1FF, 0x18A, 0x1B2, 0x1B1, 0x1E7, 0x145, 0x145, 0x1C6, 0x1A6, 0x1CF};

// Steps in bytes by the table's own entry size, because the table does not know its entry type. T
// must be the type the table was laid out with, and count its real number of names. An id outside
// the range gives null.
template <typename T>
const T* EntryAt(const TTokenTable& table, int32_t id, int32_t count)
{
    return id >= 0 && id < count ? reinterpret_cast<const T*>(static_cast<const char*>(table.fEntries) +
                                                              size_t(id) * size_t(table.fEntrySize))
                                 : nullptr;
}

}  // namespace

const TCSSValueKeyword* TCSSValueKeyword_ById(int32_t id)
{
    return EntryAt<TCSSValueKeyword>(kValueTable, id, TOVA_TOKEN_CSSSV_ENUMS);
}

const TCSSFunctionKeyword* TCSSFunction_ById(int32_t id)
{
    return EntryAt<TCSSFunctionKeyword>(kFunctionTable, id, int32_t(std::size(kFunctionNames)));
}

const TCSSPseudoKeyword* TCSSPseudo_ById(int32_t id)
{
    return EntryAt<TCSSPseudoKeyword>(kPseudoTable, id, int32_t(std::size(kPseudoNames)));
}

const TToken* TCSSAtKeyword_ById(int32_t id) { return EntryAt<TToken>(kAtTable, id, int32_t(std::size(kAtNames))); }

// Property ids here are the row numbers of the property table.
const TToken* TCSSProp_Token(int32_t property_id)
{
    return EntryAt<TToken>(cTova_CSSPropertyTokens, property_id, TOVA_CSS_PROPERTY_COUNT);
}

uint32_t TCSSMedia_Groups(int32_t media_id)
{
    // An unknown id yields 0, a mask that shares no group with any property.
    return media_id >= 0 && media_id < int32_t(std::size(kMediaGroups)) ? kMediaGroups[media_id] : 0;
}

// Bit id of the argument stands for media id. With 0x6, ids 1 and 2 are set, and 0x18A | 0x1B2
// gives 0x1BA. Bits beyond the ten known media are ignored, and 0 gives 0.
uint32_t TCSSMedia_GroupsOfTypes(uint32_t media_types)
{
    uint32_t groups = 0;
    for (int32_t id = 0; id < int32_t(std::size(kMediaGroups)); ++id)
        if (media_types >> id & 1u) groups |= kMediaGroups[id];
    return groups;
}

// The one entrance to all the name tables. The class decides the real type of the entry behind the
// returned TToken, so a caller may cast it only to the type that belongs to that class.
const TToken* TCSSTables_Lookup(int32_t lookup_class, const char* text, int32_t length)
{
    switch (lookup_class) {
    case TOVA_CSS_LEX_PROPERTY:
        return CSSProperty_LookupName(text, length);
    case TOVA_CSS_LEX_VALUE:
    // Both classes search the same table, and the keyword flags are not looked at here. The caller
    // has to test them to tell values from font-face words.
    case TOVA_CSS_LEX_FONT_VALUE:
        return TToken_LookupICS(&kValueTable, text, length);
    case TOVA_CSS_LEX_FUNCTION:
    case TOVA_CSS_LEX_FONT_FUNCTION:
        return TToken_LookupICS(&kFunctionTable, text, length);
    case TOVA_CSS_LEX_SYSTEM_COLOR:
        return TToken_LookupICS(&kSystemColorTable, text, length);
    case TOVA_CSS_LEX_PSEUDO:
        return TToken_LookupICS(&kPseudoTable, text, length);
    case TOVA_CSS_LEX_COLOR:
        return TToken_LookupICS(&kColorTable, text, length);
    case TOVA_CSS_LEX_UNIT:
        return TToken_LookupICS(&kUnitTable, text, length);
    case TOVA_CSS_LEX_AT_KEYWORD:
        return TToken_LookupICS(&kAtTable, text, length);
    case TOVA_CSS_LEX_MEDIA:
        return CSSMedia_LookupName(text, length);
    case TOVA_CSS_LEX_FONT_DESCRIPTOR:
        return TToken_LookupICS(&kFontDescriptorTable, text, length);
    default:
        return nullptr;
    }
}

// The cast is sound because the colour class searches kColorTable, whose entries were laid out as
// TCSSColorKeyword. A null result stays null through the cast.
const TCSSColorKeyword* TColorName_Find(const char* text, int32_t length)
{
    return reinterpret_cast<const TCSSColorKeyword*>(TCSSTables_Lookup(TOVA_CSS_LEX_COLOR, text, length));
}

// System colours have a table of their own but the same entry type, so the result is read like
// that of TColorName_Find.
const TCSSColorKeyword* TCSSSystemColor_Find(const char* text, int32_t length)
{
    return reinterpret_cast<const TCSSColorKeyword*>(TCSSTables_Lookup(TOVA_CSS_LEX_SYSTEM_COLOR, text, length));
}

const TCSSPseudoKeyword* TCSSPseudo_Find(const char* text, int32_t length)
{
    return reinterpret_cast<const TCSSPseudoKeyword*>(TCSSTables_Lookup(TOVA_CSS_LEX_PSEUDO, text, length));
}

const TCSSUnitKeyword* TCSSUnit_Find(const char* text, int32_t length)
{
    return reinterpret_cast<const TCSSUnitKeyword*>(TCSSTables_Lookup(TOVA_CSS_LEX_UNIT, text, length));
}

}  // namespace tova2
