// Style-sheet keyword tables: value keywords, functions, at-rules, media types,
// font-face descriptors and units, with their lookups.
#include <iterator>

#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_style_enum_texts.h"

namespace {

// ---- Value keywords ----------------------------------------------------------------------------

constexpr bool SameKeyword(const char* keyword, const char* enum_text)
{
    // The store writes some hyphens as underscores and drops the vendor dash.
    if (*keyword == '-') ++keyword;
    // Hyphen and underscore count as the same character on both sides, and equality is reached at
    // the common NUL. With the leading dash gone, "-wap-marquee" matches a store text
    // "wap_marquee".
    for (;; ++keyword, ++enum_text) {
        const char a = *keyword == '-' ? '_' : *keyword;
        const char b = *enum_text == '-' ? '_' : *enum_text;
        if (a != b) return false;
        if (!a) return true;
    }
}

// Keywords that no style value can hold: decorations and system fonts that
// other properties read, page and aural keywords.
constexpr const char* kNoEnum[] = {
    "blink",      "caption",      "icon",        "menu",       "line-through", "message-box", "overline",
    "small-caption", "status-bar", "transparent", "underline",  "landscape",    "portrait",    "avoid",
    "crop",       "cross",        "always",      "above",      "behind",       "below",       "child",
    "code",       "digits",       "far-left",    "faster",     "female",       "high",        "higher",
    "level",      "loud",         "low",         "lower",      "male",         "mix",         "once",
    "silent",     "slower",       "soft",        "x-fast",     "x-high",       "x-loud",      "x-low",
    "x-slow",     "x-soft",       "center-left", "center-right", "continuous", "far-right",   "left-side",
    "leftwards",  "right-side",   "rightwards",  "spell-out"};

constexpr bool InList(const char* name, const char* const* list, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (SameKeyword(name, list[i])) return true;
    return false;
}

constexpr uint8_t EnumOf(const char* keyword)
{
    // The exclusion list is asked first, so a keyword on it gets the anonymous enum even if the
    // style store has a text of the same name. After that the first matching store text gives the
    // enum.
    if (InList(keyword, kNoEnum, std::size(kNoEnum))) return TOVA_STYLE_ENUM_ANON;
    for (int32_t e = 0; e < TOVA_STYLE_ENUM_COUNT; ++e)
        if (SameKeyword(keyword, cTova_StyleEnumTexts[e])) return uint8_t(e);
    return TOVA_STYLE_ENUM_UNDEFINED;  // caught below: every other keyword has its enum
}

constexpr int32_t kAllId = CSSKeyword_ValueId("all", 3);
constexpr int32_t kBoldId = CSSKeyword_ValueId("bold", 4);
constexpr int32_t kNineHundredId = CSSKeyword_ValueId("900", 3);

// The range test needs "bold" to "900" to stay one unbroken run in the name list, because a
// keyword inserted there would also be accepted in font-face rules. "all" is marked for font-face
// use alone, so a lookup for ordinary values refuses it.
constexpr uint8_t UsageOf(int32_t id)
{
    if (id == kAllId) return TOVA_CSS_KEYWORD_FONT_FACE;
    if (id >= kBoldId && id <= kNineHundredId) return TOVA_CSS_KEYWORD_VALUE | TOVA_CSS_KEYWORD_FONT_FACE;
    return TOVA_CSS_KEYWORD_VALUE;
}

// Two parallel arrays, where index i holds the name and the entry of keyword id i. The table
// generator takes them as a pair.
struct ValueSource {
    const char* fNames[TOVA_CSS_VALUE_KEYWORDS];
    TCSSValueKeyword fEntries[TOVA_CSS_VALUE_KEYWORDS];
};
// Built by a lambda at compile time, so the enum search over the store texts costs nothing at run
// time and the assertions below can inspect the result.
constexpr ValueSource kValueSource = [] {
    ValueSource s{};
    for (int32_t i = 0; i < TOVA_CSS_VALUE_KEYWORDS; ++i) {
        s.fNames[i] = cTova_CSSValueKeywordNames[i];
        s.fEntries[i].fToken.fID = int16_t(i);
        s.fEntries[i].fUsage = UsageOf(i);
        s.fEntries[i].fEnum = EnumOf(cTova_CSSValueKeywordNames[i]);
    }
    return s;
}();
constexpr bool EveryKeywordHasItsEnum()
{
    for (const TCSSValueKeyword& k : kValueSource.fEntries)
        if (k.fEnum == TOVA_STYLE_ENUM_UNDEFINED) return false;
    return true;
}
// Stops the build when a new value keyword is neither on the exclusion list nor among the store
// texts, instead of letting it reach the parser with an undefined enum.
static_assert(EveryKeywordHasItsEnum(), "a value keyword without a style enum of its name");
// These three pin cases where the name match could slip: a leading dash, "fast" beside the
// excluded "faster", and a keyword made of digits.
static_assert(kValueSource.fEntries[CSSKeyword_ValueId("-wap-marquee", 12)].fEnum == 167);
static_assert(kValueSource.fEntries[CSSKeyword_ValueId("fast", 4)].fEnum == TOVA_STYLE_ENUM_FAST);
static_assert(kValueSource.fEntries[CSSKeyword_ValueId("100", 3)].fEnum == TOVA_STYLE_ENUM_100);

constexpr auto kValueTable =
    TToken_Generate<256, TToken_PoolBytes(kValueSource.fNames), true>(kValueSource.fNames, kValueSource.fEntries);

// ---- Functions, at-rules, media, descriptors, units ---------------------------------------------

constexpr const char* kFunctionNames[] = {"rgb", "rect", "counter", "attr", "url", "format", "local"};
// The fourth number of each token is the function id; it runs from 0 to 6 in the order of
// kFunctionNames and equals the TOVA_CSS_FUNC constants. The last field says where a function may
// stand: "url" works in both places, "format" and "local" in font-face rules alone.
constexpr TCSSFunctionKeyword kFunctionEntries[] = {
    {{0, 0, 0, 0, 0}, 7, TOVA_CSS_FUNCTION_VALUE},
    {{0, 0, 0, 1, 0}, 13, TOVA_CSS_FUNCTION_VALUE},
    {{0, 0, 0, 2, 0}, 12, TOVA_CSS_FUNCTION_VALUE},
    {{0, 0, 0, 3, 0}, 11, TOVA_CSS_FUNCTION_VALUE},
    {{0, 0, 0, 4, 0}, 14, TOVA_CSS_FUNCTION_VALUE | TOVA_CSS_FUNCTION_FONT_FACE},
    {{0, 0, 0, 5, 0}, 0, TOVA_CSS_FUNCTION_FONT_FACE},
    {{0, 0, 0, 6, 0}, 0, TOVA_CSS_FUNCTION_FONT_FACE},
};
constexpr auto kFunctionTable =
    TToken_Generate<8, TToken_PoolBytes(kFunctionNames), true>(kFunctionNames, kFunctionEntries);

// The order gives the ids of the TOVA_CSS_AT constants, from "import" as 0 to "charset" as 4, so a
// new rule belongs at the end.
constexpr const char* kAtRuleNames[] = {"import", "page", "media", "font-face", "charset"};
constexpr auto kAtRuleTable = TToken_Generate<8, TToken_PoolBytes(kAtRuleNames), true>(kAtRuleNames);

constexpr const char* kMediaNames[] = {"all",   "aural",      "braille", "embossed", "handheld",
                                       "print", "projection", "screen",  "tty",      "tv"};
// The token ids follow kMediaNames, and the id is also the bit number of the type in a media mask.
// The second field is the set of media groups the type belongs to.
constexpr TCSSMediaKeyword kMediaEntries[] = {
    {{0, 0, 0, 0, 0}, 0x1FF}, {{0, 0, 0, 1, 0}, 0x18A}, {{0, 0, 0, 2, 0}, 0x1B2}, {{0, 0, 0, 3, 0}, 0x1B1},
    {{0, 0, 0, 4, 0}, 0x1E7}, {{0, 0, 0, 5, 0}, 0x145}, {{0, 0, 0, 6, 0}, 0x145}, {{0, 0, 0, 7, 0}, 0x1C6},
    {{0, 0, 0, 8, 0}, 0x1A6}, {{0, 0, 0, 9, 0}, 0x1CF},
};
constexpr auto kMediaTable = TToken_Generate<16, TToken_PoolBytes(kMediaNames), true>(kMediaNames, kMediaEntries);

constexpr const char* kFontDescriptorNames[] = {
    "ascent",      "baseline",    "bbox",        "cap-height",   "centerline",   "definition-src",
    "descent",     "font-family", "font-size",   "font-stretch", "font-style",   "font-variant",
    "font-weight", "mathline",    "panose-1",    "slope",        "src",          "stemh",
    "stemv",       "topline",     "unicode-range", "units-per-em", "widths",     "x-height"};
constexpr auto kFontDescriptorTable =
    TToken_Generate<32, TToken_PoolBytes(kFontDescriptorNames), true>(kFontDescriptorNames);

constexpr const char* kUnitNames[] = {"em",  "ex",  "px",   "in", "cm", "mm", "pt", "pc",
                                      "deg", "rad", "grad", "ms", "s",  "Hz", "kHz"};
// The ids match the TOVA_CSS_UNIT constants. They index the conversion tables of the lexer and the
// denied-unit list of a parser class, so names, entries and constants have to change together. The
// second field becomes the kind of a lexed dimension.
constexpr TCSSUnitKeyword kUnitEntries[] = {
    {{0, 0, 0, 0, 0}, TOVA_CSS_KIND_LENGTH},     {{0, 0, 0, 1, 0}, TOVA_CSS_KIND_LENGTH},
    {{0, 0, 0, 2, 0}, TOVA_CSS_KIND_LENGTH},     {{0, 0, 0, 3, 0}, TOVA_CSS_KIND_LENGTH},
    {{0, 0, 0, 4, 0}, TOVA_CSS_KIND_LENGTH},     {{0, 0, 0, 5, 0}, TOVA_CSS_KIND_LENGTH},
    {{0, 0, 0, 6, 0}, TOVA_CSS_KIND_LENGTH},     {{0, 0, 0, 7, 0}, TOVA_CSS_KIND_LENGTH},
    {{0, 0, 0, 8, 0}, TOVA_CSS_KIND_ANGLE},      {{0, 0, 0, 9, 0}, TOVA_CSS_KIND_ANGLE},
    {{0, 0, 0, 10, 0}, TOVA_CSS_KIND_ANGLE},     {{0, 0, 0, 11, 0}, TOVA_CSS_KIND_TIME},
    {{0, 0, 0, 12, 0}, TOVA_CSS_KIND_TIME},      {{0, 0, 0, 13, 0}, TOVA_CSS_KIND_FREQUENCY},
    {{0, 0, 0, 14, 0}, TOVA_CSS_KIND_FREQUENCY},
};
constexpr auto kUnitTable = TToken_Generate<16, TToken_PoolBytes(kUnitNames), true>(kUnitNames, kUnitEntries);

// ---- Extension tables -----------------------------------------------------------------------------
// Registered once at start-up by the browser extensions; lookups only read them.
constexpr int32_t kMaxExtensions = 4;
// Filled from the front without gaps; the first empty slot marks the end for the lookup.
TCSSExtensionLookupProc gExtensions[kMaxExtensions] = {};

}  // namespace

const TCSSValueKeyword* CSSKeyword_FindValue(const char* name, int32_t length)
{
    return kValueTable.EntryOf(kValueTable.FindICS(name, length));
}

const TCSSValueKeyword* TCSSParser_FindValueKeyword(const TCSSParser* parser, const char* name, int32_t length)
{
    const TCSSValueKeyword* k = CSSKeyword_FindValue(name, length);
    // Parsers that don't use the older values get the full table. For the older ones, the keywords
    // listed below are treated as unknown, though the table holds them.
    if (!k || !CSSLex_OlderValues(parser)) return k;
    // The keywords that came after the BREK08-2nd handsets.
    static constexpr int32_t kNewer[] = {
        CSSKeyword_ValueId("inline-block", 12), CSSKeyword_ValueId("pre-line", 8),
        CSSKeyword_ValueId("pre-wrap", 8),      CSSKeyword_ValueId("progress", 8),
        CSSKeyword_ValueId("alias", 5),         CSSKeyword_ValueId("all-scroll", 10),
        CSSKeyword_ValueId("border-box", 10),   CSSKeyword_ValueId("cell", 4),
        CSSKeyword_ValueId("col-resize", 10),   CSSKeyword_ValueId("content-box", 11),
        CSSKeyword_ValueId("context-menu", 12), CSSKeyword_ValueId("copy", 4),
        CSSKeyword_ValueId("ew-resize", 9),     CSSKeyword_ValueId("nesw-resize", 11),
        CSSKeyword_ValueId("no-drop", 7),       CSSKeyword_ValueId("not-allowed", 11),
        CSSKeyword_ValueId("ns-resize", 9),     CSSKeyword_ValueId("nwse-resize", 11),
        CSSKeyword_ValueId("row-resize", 10),   CSSKeyword_ValueId("vertical-text", 13),
        CSSKeyword_ValueId("hand", 4),          CSSKeyword_ValueId("grab", 4),
        CSSKeyword_ValueId("grabbing", 8),      CSSKeyword_ValueId("zoom-in", 7),
        CSSKeyword_ValueId("zoom-out", 8),
    };
    // Ties the list to the table size: 248 keywords less these 25 leaves 223. A keyword added to
    // the table breaks the build here until someone decides whether older parsers know it.
    static_assert(TOVA_CSS_VALUE_KEYWORDS - int32_t(sizeof(kNewer) / sizeof(kNewer[0])) == 223);
    for (int32_t id : kNewer)
        if (k->fToken.fID == id) return nullptr;
    return k;
}

const TCSSValueKeyword* CSSKeyword_ValueById(int32_t id)
{
    // Ids index the entries directly, so an id outside the table gives nil instead of reading
    // beyond it.
    return id >= 0 && id < TOVA_CSS_VALUE_KEYWORDS ? &kValueTable.fEntries[id] : nullptr;
}

const TCSSFunctionKeyword* CSSKeyword_FindFunction(const char* name, int32_t length)
{
    return kFunctionTable.EntryOf(kFunctionTable.FindICS(name, length));
}

const TToken* CSSKeyword_FindAtRule(const char* name, int32_t length) { return kAtRuleTable.FindICS(name, length); }

const TToken* CSSKeyword_AtRuleById(int32_t id)
{
    // The address matters as well as the content, because TCSSParser_LexAtKeyword compares
    // at-rules by pointer.
    return id >= 0 && id < int32_t(std::size(kAtRuleNames)) ? &kAtRuleTable.fEntries[id] : nullptr;
}

const TCSSMediaKeyword* CSSKeyword_FindMedia(const char* name, int32_t length)
{
    return kMediaTable.EntryOf(kMediaTable.FindICS(name, length));
}

const TToken* CSSKeyword_FindFontDescriptor(const char* name, int32_t length)
{
    return kFontDescriptorTable.FindICS(name, length);
}

const TCSSUnitKeyword* CSSKeyword_FindUnit(const char* name, int32_t length)
{
    return kUnitTable.EntryOf(kUnitTable.FindICS(name, length));
}

uint32_t CSSMedia_GroupsOfTypes(uint32_t media_types)
{
    uint32_t groups = 0;
    // Joins the groups of the types whose bit is set. For "print" (bit 5) and "screen" (bit 7)
    // that is 0x145 | 0x1C6 = 0x1C7; an empty mask gives 0, and bits above the last type are
    // ignored.
    for (int32_t i = 0; i < int32_t(std::size(kMediaEntries)); ++i)
        if (media_types & (1u << i)) groups |= kMediaEntries[i].fGroups;
    return groups;
}

tova_bool CSSKeyword_RegisterExtension(TCSSExtensionLookupProc lookup)
{
    for (TCSSExtensionLookupProc& slot : gExtensions) {
        // Registering the same procedure twice succeeds without taking a second slot. With four
        // different ones in place a fifth is refused.
        if (slot == lookup) return tova_true;
        if (!slot) {
            slot = lookup;
            return tova_true;
        }
    }
    return tova_false;
}

void CSSKeyword_ClearExtensions()
{
    for (TCSSExtensionLookupProc& slot : gExtensions) slot = nullptr;
}

const TToken* CSSKeyword_FindExtension(const char* name, int32_t length)
{
    // Procedures are asked in the order they were registered, and the first that knows the name
    // wins.
    for (TCSSExtensionLookupProc slot : gExtensions) {
        if (!slot) break;
        if (const TToken* t = slot(name, length)) return t;
    }
    return nullptr;
}
