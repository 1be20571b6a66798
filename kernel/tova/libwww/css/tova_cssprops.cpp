// CSS property and pseudo-class tables, built at compile time from rows that
// name their keywords.
#include "tova/libwww/css/tova_cssprops.h"

#include <iterator>

#include "tova/libtova/coll/tova_coll_token_gen.h"
#include "tova/libwww/css/tova_css_keyword_names.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/css/tova_style.h"

namespace {

// Marks rows without a style name of their own: shorthands such as border and margin, and
// paged-media rows such as orphans. Zero could not serve for this, as background-attachment uses 0
// as its style name.
constexpr uint8_t ANON = TOVA_STYLE_NAME_ANON;
// One-letter forms for the fType column, which keep each row on one line. A row takes a single one
// of these, or 0 as background and font do, whose parts have different types.
constexpr uint8_t E = TOVA_STYLE_TUPLE_ENUM, I = TOVA_STYLE_TUPLE_INTEGER, B = TOVA_STYLE_TUPLE_BITFLAG,
                  C = TOVA_STYLE_TUPLE_COLOR, S = TOVA_STYLE_TUPLE_STRING, U = TOVA_STYLE_TUPLE_URL,
                  P = TOVA_STYLE_TUPLE_SCALARPAIR, R = TOVA_STYLE_TUPLE_CLIPRECT;
// Bits for the fFlags column, joined with |. For example, font-size carries all three, while
// padding-top has NN and margin-top does not, since a margin may be negative.
constexpr uint8_t NN = TOVA_CSSP_NO_NEGATIVE, LN = TOVA_CSSP_FIRST_LINE, LT = TOVA_CSSP_FIRST_LETTER;
// Bits for the fValues column: the kinds of value a property takes besides its keywords. They are
// joined with |, so LEN|PCT on width stands for a length or a percentage, and a row with 0, such
// as border-style, lists keywords alone.
constexpr uint32_t LEN = TOVA_CSSV_LENGTH, PCT = TOVA_CSSV_PERCENT, COL = TOVA_CSSV_COLOR, RGB = TOVA_CSSV_RGB,
                   URL = TOVA_CSSV_URL, INT = TOVA_CSSV_INTEGER, NUM = TOVA_CSSV_NUMBER, STR = TOVA_CSSV_STRING,
                   IDT = TOVA_CSSV_IDENT, RCT = TOVA_CSSV_RECT, CNT = TOVA_CSSV_COUNTER, ATR = TOVA_CSSV_ATTR;

// The written form of one property, filled by position, so the order of these members has to match
// the columns of kRows. kPropertySource copies the numbers over and turns the keyword text into
// bits.
struct Row {
    const char* fName;
    uint16_t fMedia;
    uint8_t fStyleName;
    uint8_t fType;
    uint8_t fFlags;
    uint32_t fValues;
    const char* fKeywords;  // value keywords separated by single spaces
};

// A row's position becomes the property's id, so inserting or moving a row renumbers the ones
// after it. The style name is a separate number and does not follow the row order:
// background-color is row 2 with style name 1. Keyword order within a string has no effect,
// because each word ends up as one bit.
constexpr Row kRows[] = {
    {"background", 0x4, ANON, 0, 0, LEN|PCT|COL|RGB|URL, "inherit bottom fixed repeat-x repeat-y scroll top no-repeat transparent none center repeat left right"},
    {"background-attachment", 0x4, 0, E, LN|LT, 0, "inherit fixed scroll"},
    {"background-color", 0x4, 1, C, LN|LT, COL|RGB, "inherit transparent"},
    {"background-image", 0x4, 2, U, LN|LT, URL, "inherit none"},
    {"background-position", 0x4, 3, P, LN|LT, LEN|PCT, "inherit bottom top center left right"},
    {"background-repeat", 0x4, 4, E, LN|LT, 0, "inherit repeat-x repeat-y no-repeat repeat"},
    {"border", 0x4, ANON, C, 0, LEN|COL|RGB, "inherit none dashed dotted double groove hidden inset outset ridge solid thick thin medium"},
    {"border-bottom", 0x4, ANON, C, 0, LEN|COL|RGB, "inherit none dashed dotted double groove hidden inset outset ridge solid thick thin medium"},
    {"border-bottom-width", 0x4, 17, I, NN|LT, LEN, "inherit thick thin medium"},
    {"border-color", 0x4, ANON, C, 0, COL|RGB, "inherit transparent"},
    {"border-left", 0x4, ANON, C, 0, LEN|COL|RGB, "inherit none dashed dotted double groove hidden inset outset ridge solid thick thin medium"},
    {"border-left-width", 0x4, 18, I, NN|LT, LEN, "inherit thick thin medium"},
    {"border-right", 0x4, ANON, C, 0, LEN|COL|RGB, "inherit none dashed dotted double groove hidden inset outset ridge solid thick thin medium"},
    {"border-right-width", 0x4, 16, I, NN|LT, LEN, "inherit thick thin medium"},
    {"border-style", 0x4, ANON, E, 0, 0, "inherit none dashed dotted double groove hidden inset outset ridge solid"},
    {"border-top", 0x4, ANON, C, 0, LEN|COL|RGB, "inherit none dashed dotted double groove hidden inset outset ridge solid thick thin medium"},
    {"border-top-width", 0x4, 15, I, NN|LT, LEN, "inherit thick thin medium"},
    {"border-width", 0x4, ANON, I, 0, LEN, "inherit thick thin medium"},
    {"color", 0x4, 24, C, LN|LT, COL|RGB, "inherit"},
    {"font", 0x4, ANON, 0, 0, INT|LEN|NUM|PCT|STR, "inherit bolder caption icon large larger lighter menu small smaller x-large x-small xx-large xx-small message-box small-caption status-bar medium bold italic normal oblique small-caps"},
    {"font-family", 0x4, 33, S, LN|LT, STR, "inherit"},
    {"font-size", 0x4, 34, I, NN|LN|LT, LEN|PCT, "inherit large larger small smaller x-large x-small xx-large xx-small medium"},
    {"font-style", 0x4, 37, E, LN|LT, 0, "inherit italic normal oblique"},
    {"font-variant", 0x4, 38, E, LN|LT, 0, "inherit normal small-caps"},
    {"font-weight", 0x4, 39, E, LN|LT, 0, "inherit bolder lighter bold normal 100 200 300 400 500 600 700 800 900"},
    {"height", 0x4, 41, I, NN, LEN|PCT, "inherit auto"},
    {"list-style", 0x4, ANON, S, 0, URL, "inherit circle decimal disc hebrew inside outside square armenian cjk-ideographic decimal-leading-zero georgian hiragana hiragana-iroha katakana katakana-iroha lower-alpha lower-greek lower-latin lower-roman upper-alpha upper-latin upper-roman none"},
    {"list-style-image", 0x4, 45, U, 0, URL, "inherit none"},
    {"list-style-position", 0x4, 46, E, 0, 0, "inherit inside outside"},
    {"list-style-type", 0x4, 47, E, 0, 0, "inherit circle decimal disc hebrew square armenian cjk-ideographic decimal-leading-zero georgian hiragana hiragana-iroha katakana katakana-iroha lower-alpha lower-greek lower-latin lower-roman upper-alpha upper-latin upper-roman none"},
    {"margin", 0x4, ANON, I, 0, LEN|PCT, "inherit auto"},
    {"margin-bottom", 0x4, 50, I, LT, LEN|PCT, "inherit auto"},
    {"margin-left", 0x4, 51, I, LT, LEN|PCT, "inherit auto"},
    {"margin-right", 0x4, 49, I, LT, LEN|PCT, "inherit auto"},
    {"margin-top", 0x4, 48, I, LT, LEN|PCT, "inherit auto"},
    {"padding", 0x4, ANON, I, 0, LEN|PCT, "inherit"},
    {"padding-bottom", 0x4, 67, I, NN|LT, LEN|PCT, "inherit"},
    {"padding-left", 0x4, 68, I, NN|LT, LEN|PCT, "inherit"},
    {"padding-right", 0x4, 66, I, NN|LT, LEN|PCT, "inherit"},
    {"padding-top", 0x4, 65, I, NN|LT, LEN|PCT, "inherit"},
    {"text-align", 0x4, 73, E, 0, 0, "inherit justify center left right"},
    {"text-decoration", 0x4, 74, B, LN|LT, 0, "inherit blink line-through overline underline none"},
    {"text-indent", 0x4, 75, I, 0, LEN|PCT, "inherit"},
    {"text-transform", 0x4, 77, E, LN|LT, 0, "inherit capitalize lowercase uppercase none"},
    {"vertical-align", 0x4, 80, I, LN|LT, LEN|PCT, "inherit bottom middle sub super text-top top baseline text-bottom"},
    {"white-space", 0x4, 82, E, 0, 0, "inherit nowrap pre pre-line pre-wrap normal"},
    {"width", 0x4, 83, I, NN, LEN|PCT, "inherit auto"},
    {"display", 0x1ff, 30, E, 0, 0, "inherit block compact inline marker run-in table inline-block inline-table list-item table-caption table-cell table-column table-row table-column-group table-footer-group table-header-group table-row-group none -wap-marquee"},
    {"clear", 0x4, 22, E, LN|LT, 0, "inherit both none left right"},
    {"float", 0x4, 32, E, LT, 0, "inherit none left right"},
    {"letter-spacing", 0x4, 43, I, LN, LEN, "inherit normal"},
    {"line-height", 0x4, 44, I, NN|LN|LT, LEN|NUM|PCT, "inherit normal"},
    {"word-spacing", 0x4, 84, I, LN, LEN, "inherit normal"},
    {"border-bottom-color", 0x4, 9, C, LT, COL|RGB, "inherit"},
    {"border-bottom-style", 0x4, 13, E, LT, 0, "inherit none dashed dotted double groove hidden inset outset ridge solid"},
    {"border-left-color", 0x4, 10, C, LT, COL|RGB, "inherit"},
    {"border-left-style", 0x4, 14, E, LT, 0, "inherit none dashed dotted double groove hidden inset outset ridge solid"},
    {"border-right-color", 0x4, 8, C, LT, COL|RGB, "inherit"},
    {"border-right-style", 0x4, 12, E, LT, 0, "inherit none dashed dotted double groove hidden inset outset ridge solid"},
    {"border-top-color", 0x4, 7, C, LT, COL|RGB, "inherit"},
    {"border-top-style", 0x4, 11, E, LT, 0, "inherit none dashed dotted double groove hidden inset outset ridge solid"},
    {"font-size-adjust", 0x4, 35, I, LN|LT, NUM, "inherit none"},
    {"font-stretch", 0x4, 36, E, LN|LT, 0, "inherit wider narrower condensed expanded extra-condensed extra-expanded normal semi-condensed semi-expanded ultra-condensed ultra-expanded"},
    {"-wap-marquee-style", 0x4, 97, E, 0, 0, "scroll slide alternate"},
    {"-wap-marquee-loop", 0x4, 98, I, 0, INT, "infinite"},
    {"-wap-marquee-dir", 0x4, 99, E, 0, 0, "ltr rtl"},
    {"-wap-marquee-speed", 0x4, 100, I, NN, 0, "fast slow normal"},
    {"-wap-accesskey", 0x80, 101, S, 0, STR, "none"},
    {"-wap-input-format", 0x80, 102, S, 0, STR, ""},
    {"-wap-input-required", 0x80, 103, E, 0, 0, "true false"},
    {"bottom", 0x4, 19, I, 0, LEN|PCT, "inherit auto"},
    {"clip", 0x4, 23, R, 0, RCT, "inherit auto"},
    {"left", 0x4, 42, I, 0, LEN|PCT, "inherit auto"},
    {"overflow", 0x4, 62, E, 0, 0, "inherit scroll visible hidden auto"},
    {"position", 0x4, 69, E, 0, 0, "inherit fixed static absolute relative"},
    {"right", 0x4, 71, I, 0, LEN|PCT, "inherit auto"},
    {"top", 0x4, 78, I, 0, LEN|PCT, "inherit auto"},
    {"visibility", 0x4, 81, E, 0, 0, "inherit visible collapse hidden"},
    {"z-index", 0x4, 96, I, 0, INT, "inherit auto"},
    {"border-collapse", 0x4, 5, E, 0, 0, "inherit collapse separate"},
    {"border-spacing", 0x4, 6, P, NN, LEN, "inherit"},
    {"caption-side", 0x4, 21, E, 0, 0, "inherit bottom top left right"},
    {"direction", 0x4, 29, E, 0, 0, "inherit ltr rtl"},
    {"empty-cells", 0x4, 31, E, 0, 0, "inherit hide show"},
    {"marker-offset", 0x4, 52, I, 0, LEN, "inherit auto"},
    {"max-height", 0x4, 53, I, 0, LEN|PCT, "inherit none"},
    {"max-width", 0x4, 54, I, 0, LEN|PCT, "inherit none"},
    {"min-height", 0x4, 55, I, 0, LEN|PCT, "inherit"},
    {"min-width", 0x4, 56, I, 0, LEN|PCT, "inherit"},
    {"quotes", 0x4, 70, S, 0, STR, "inherit none"},
    {"table-layout", 0x4, 72, E, 0, 0, "inherit fixed auto"},
    {"text-shadow", 0x4, 76, C, LN|LT, LEN|COL|RGB, "inherit none"},
    {"unicode-bidi", 0x4, 79, E, 0, 0, "inherit embed bidi-override normal"},
    {"cursor", 0x84, 28, S, 0, URL, "inherit none auto default e-resize help move n-resize pointer progress s-resize text w-resize wait crosshair ne-resize nw-resize se-resize sw-resize alias all-scroll cell col-resize context-menu copy ew-resize nesw-resize no-drop not-allowed ns-resize nwse-resize row-resize vertical-text hand grab grabbing zoom-in zoom-out"},
    {"outline", 0x84, ANON, C, 0, LEN|COL|RGB, "inherit none dashed dotted double groove hidden inset outset ridge solid thick thin medium invert"},
    {"outline-color", 0x84, 58, C, 0, COL|RGB, "inherit invert"},
    {"outline-style", 0x84, 59, E, 0, 0, "inherit none dashed dotted double groove inset outset ridge solid auto"},
    {"outline-width", 0x84, 60, I, NN, LEN, "inherit thick thin medium"},
    {"marks", 0x5, ANON, E, 0, 0, "inherit none crop cross"},
    {"orphans", 0x5, ANON, I, 0, INT, "inherit"},
    {"page", 0x5, ANON, S, 0, IDT, "auto"},
    {"page-break-after", 0x5, ANON, E, 0, 0, "inherit auto left right avoid always"},
    {"page-break-before", 0x5, ANON, E, 0, 0, "inherit auto left right avoid always"},
    {"page-break-inside", 0x5, ANON, E, 0, 0, "inherit auto avoid"},
    {"size", 0x5, ANON, I, 0, LEN, "inherit auto landscape portrait"},
    {"widows", 0x5, ANON, I, 0, INT, "inherit"},
    {"content", 0x1ff, 25, S, 0, STR|CNT|ATR|URL, "inherit close-quote no-close-quote no-open-quote open-quote none normal"},
    {"counter-increment", 0x1ff, 26, S, 0, INT|IDT, "inherit none"},
    {"counter-reset", 0x1ff, 27, S, 0, INT|IDT, "inherit none"},
    {"box-sizing", 0x4, 20, E, 0, 0, "inherit border-box content-box"},
};
// The loop, the arrays and the id check below are all sized by the constant and not by kRows, so a
// row added or removed without changing the constant has to stop the build here.
static_assert(std::size(kRows) == TOVA_CSS_PROPERTY_COUNT);

// The input for the table generator, as two parallel arrays: fNames[i] is the name of fEntries[i].
struct PropertySource {
    const char* fNames[TOVA_CSS_PROPERTY_COUNT];
    TCSSPropertyEntry fEntries[TOVA_CSS_PROPERTY_COUNT];
    // Carries a failed keyword lookup out of the lambda, so that the static_assert after it can
    // turn it into a build error.
    bool fUnknownKeyword;
};

constexpr PropertySource kPropertySource = [] {
    // The braces zero everything, which the keyword bits depend on, since they are only ever added
    // with |= below.
    PropertySource s{};
    for (int32_t i = 0; i < TOVA_CSS_PROPERTY_COUNT; ++i) {
        const Row& r = kRows[i];
        s.fNames[i] = r.fName;
        TCSSPropertyEntry& e = s.fEntries[i];
        // The id is the row index, which CSSToken_PropertyById later uses as a direct index. Only
        // the id is set in the token here; the name offset that CSSToken_PropertyName reads
        // belongs to the generated table.
        e.fToken.fID = int16_t(i);
        e.fMediaGroups = r.fMedia;
        e.fStyleName = r.fStyleName;
        e.fTupleType = r.fType;
        e.fFlags = r.fFlags;
        e.fValues = r.fValues;
        // Takes one word per pass. For "inherit auto", n is 7 for the first word, the space is
        // skipped, n is 4 for the second, and the terminator ends the loop. A string must not
        // start with a space, as the first word would then be empty.
        for (const char* k = r.fKeywords; *k;) {
            int32_t n = 0;
            while (k[n] && k[n] != ' ') ++n;
            // The word is passed with its length because it ends at a space and not at a
            // terminator.
            const int32_t id = CSSKeyword_ValueId(k, n);
            // The keyword set is an array of 32-bit words: id >> 5 picks the word and id & 31 the
            // bit, so id 37 is bit 5 of word 1. A negative id must not reach that indexing, so it
            // just raises the flag and the walk goes on.
            if (id < 0) s.fUnknownKeyword = true;
            else e.fKeywords[id >> 5] |= 1u << (id & 31);
            // n stops at a space or at the terminator, so this step cannot carry k past the end of
            // the string.
            k += n;
            while (*k == ' ') ++k;
        }
    }
    return s;
}();
// Catches a misspelt keyword, or one missing from the keyword names, while building. The message
// does not say which row is at fault, so look first at the row changed last.
static_assert(!kPropertySource.fUnknownKeyword, "a property names an unknown keyword");

// The pool size is computed from the same names that are passed in, so it follows along when a
// property is added or renamed. CSSToken_PropertyById relies on the entries staying in the order
// given here.
constexpr auto kPropertyTable = TToken_Generate<128, TToken_PoolBytes(kPropertySource.fNames), true>(
    kPropertySource.fNames, kPropertySource.fEntries);

// The position of a name is its id and ties it to the entry at the same position in
// kPseudoEntries, so both arrays must grow and be reordered together.
constexpr const char* kPseudoNames[] = {"first-child", "link",         "visited",    "hover", "active",
                                        "focus",       "lang",         "after",      "before", "first-letter",
                                        "first-line",  "first",        "right",      "left"};
// The running number in each token equals the entry's position and has to stay that way. Ids 0-6
// are classes, 7-10 elements and 11-13 page selectors: "first-line" is at position 10, so its
// entry holds 10 and TOVA_CSS_PSEUDO_ELEMENT.
constexpr TCSSPseudoEntry kPseudoEntries[] = {
    {{0, 0, 0, 0, 0}, TOVA_CSS_PSEUDO_CLASS},   {{0, 0, 0, 1, 0}, TOVA_CSS_PSEUDO_CLASS},
    {{0, 0, 0, 2, 0}, TOVA_CSS_PSEUDO_CLASS},   {{0, 0, 0, 3, 0}, TOVA_CSS_PSEUDO_CLASS},
    {{0, 0, 0, 4, 0}, TOVA_CSS_PSEUDO_CLASS},   {{0, 0, 0, 5, 0}, TOVA_CSS_PSEUDO_CLASS},
    {{0, 0, 0, 6, 0}, TOVA_CSS_PSEUDO_CLASS},   {{0, 0, 0, 7, 0}, TOVA_CSS_PSEUDO_ELEMENT},
    {{0, 0, 0, 8, 0}, TOVA_CSS_PSEUDO_ELEMENT}, {{0, 0, 0, 9, 0}, TOVA_CSS_PSEUDO_ELEMENT},
    {{0, 0, 0, 10, 0}, TOVA_CSS_PSEUDO_ELEMENT}, {{0, 0, 0, 11, 0}, TOVA_CSS_PSEUDO_PAGE},
    {{0, 0, 0, 12, 0}, TOVA_CSS_PSEUDO_PAGE},   {{0, 0, 0, 13, 0}, TOVA_CSS_PSEUDO_PAGE},
};
// A table apart from the properties, so names found in both, such as "left" and "right", do not
// collide. Its name offsets count from its own pool.
constexpr auto kPseudoTable =
    TToken_Generate<16, TToken_PoolBytes(kPseudoNames), true>(kPseudoNames, kPseudoEntries);

}  // namespace

// FindICS gives a position and EntryOf turns it into an entry. The entry lies in a constant table
// that lives as long as the program, so callers may keep the pointer and must not free it.
const TCSSPropertyEntry* CSSToken_FindProperty(const char* name, int32_t length)
{
    return kPropertyTable.EntryOf(kPropertyTable.FindICS(name, length));
}

const TCSSPropertyEntry* CSSToken_PropertyById(int32_t id)
{
    // Ids are row positions, so 0 is "background" and 1 is "background-attachment". A negative id,
    // or one equal to the count, gives null and does not index outside the table.
    return id >= 0 && id < TOVA_CSS_PROPERTY_COUNT ? &kPropertyTable.fEntries[id] : nullptr;
}

// Works like CSSToken_FindProperty, on the pseudo table. The entry's kind tells the caller whether
// the name is a class, an element or a page selector.
const TCSSPseudoEntry* CSSToken_FindPseudo(const char* name, int32_t length)
{
    return kPseudoTable.EntryOf(kPseudoTable.FindICS(name, length));
}

const TCSSPseudoEntry* CSSToken_PseudoById(int32_t id)
{
    // The bound comes from the name list, so with 14 names the ids 0 to 13 are accepted. The cast
    // keeps the comparison signed.
    return id >= 0 && id < int32_t(std::size(kPseudoNames)) ? &kPseudoTable.fEntries[id] : nullptr;
}

// Takes null, so the result of CSSToken_PropertyById can be passed straight in, and an id out of
// range then prints as an empty name. The text belongs to the table's pool and must not be freed.
const char* CSSToken_PropertyName(const TCSSPropertyEntry* entry)
{
    return entry ? kPropertyTable.fPool + entry->fToken.fNameOffset : "";
}

const char* CSSToken_PseudoName(const TCSSPseudoEntry* entry)
{
    // The offset has meaning only against the pool of the table that the entry came from, so entry
    // must be one handed out by CSSToken_FindPseudo or CSSToken_PseudoById.
    return entry ? kPseudoTable.fPool + entry->fToken.fNameOffset : "";
}
