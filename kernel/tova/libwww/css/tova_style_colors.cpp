// Colour names and system colours that colour tuples of kinds 1 and 2 index.
#include "tova/libwww/css/tova_css_color_table.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_style.h"

#include "tova/libtova/coll/tova_coll_token_gen.h"

namespace {

using NamedColor = TCSSNamedColor;
// Row position is the colour id here and in the system table below, so the order of rows in both
// arrays is part of the stored data's meaning.
constexpr const auto& kHTMLColors = cTova_CSSColorNames;
constexpr const auto& kSystemColors = cTova_CSSSystemColors;
static_assert(sizeof(kHTMLColors) / sizeof(kHTMLColors[0]) == TOVA_STYLE_HTML_COLORS);
// Catches a row added or removed ahead of 115 even when the total count still matches.
static_assert(kHTMLColors[115].fColor == 0xFF0000, "red is colour 115");

static_assert(sizeof(kSystemColors) / sizeof(kSystemColors[0]) == TOVA_STYLE_SYSTEM_COLORS);

// The style-sheet lexer finds colour names in token tables made of the same rows.
template <size_t N>
struct ColorSource {
    const char* fNames[N];
    TCSSColorKeyword fEntries[N];
};
// Splits the rows into parallel name and entry arrays, the form TToken_Generate takes. It runs at
// compile time.
template <size_t N>
constexpr ColorSource<N> MakeColorSource(const NamedColor (&rows)[N])
{
    ColorSource<N> s{};
    for (size_t i = 0; i < N; ++i) {
        s.fNames[i] = rows[i].fName;
        // The token id is the row number, so an id found by name can go straight to
        // ElementStyle_HTMLColorValue or its system counterpart. The cast limits a table to 32768
        // rows.
        s.fEntries[i].fToken.fID = int16_t(i);
        s.fEntries[i].fColor = rows[i].fColor;
    }
    return s;
}
constexpr auto kHTMLColorSource = MakeColorSource(kHTMLColors);
constexpr auto kHTMLColorTable =
    TToken_Generate<64, TToken_PoolBytes(kHTMLColorSource.fNames), true>(kHTMLColorSource.fNames, kHTMLColorSource.fEntries);
constexpr auto kSystemColorSource = MakeColorSource(kSystemColors);
constexpr auto kSystemColorTable = TToken_Generate<16, TToken_PoolBytes(kSystemColorSource.fNames), true>(
    kSystemColorSource.fNames, kSystemColorSource.fEntries);

}  // namespace

// An id outside the table yields an empty text, not null, and does not assert, unlike the value
// getter.
const char* ElementStyle_HTMLColorName(int32_t id)
{
    return id >= 0 && id < TOVA_STYLE_HTML_COLORS ? kHTMLColors[id].fName : "";
}

// An id outside the table asserts and then reads as 0, which is also the value of black, so the
// result cannot signal failure.
uint32_t ElementStyle_HTMLColorValue(int32_t id)
{
    TOVA_ASSERT(id >= 0 && id < TOVA_STYLE_HTML_COLORS);
    return id >= 0 && id < TOVA_STYLE_HTML_COLORS ? kHTMLColors[id].fColor : 0;
}

const char* ElementStyle_SystemColorName(int32_t id)
{
    return id >= 0 && id < TOVA_STYLE_SYSTEM_COLORS ? kSystemColors[id].fName : "";
}

uint32_t ElementStyle_SystemColorValue(int32_t id)
{
    TOVA_ASSERT(id >= 0 && id < TOVA_STYLE_SYSTEM_COLORS);
    return id >= 0 && id < TOVA_STYLE_SYSTEM_COLORS ? kSystemColors[id].fColor : 0;
}

// A match gives the entry with both row number and RGB value, so no second table access is needed.
const TCSSColorKeyword* CSSColorName_Lookup(const char* name, int32_t length)
{
    return kHTMLColorTable.EntryOf(kHTMLColorTable.FindICS(name, length));
}

const TCSSColorKeyword* CSSSystemColor_Lookup(const char* name, int32_t length)
{
    return kSystemColorTable.EntryOf(kSystemColorTable.FindICS(name, length));
}
