// CSS text of style values: one tuple as text, the texts of parsed
// declarations with their shorthands composed, and a stored style as text.
#include <cstdio>
#include <string>

#include "tova/libwww/css/tests/css_parser_test_support.h"
#include "tova/libwww/css/tests/css_style_test_support.h"
#include "tova/libwww/css/tova_css_keyword_names.h"
#include "tova/libwww/css/tova_csstext.h"

namespace {

// Checks how style values become CSS text at three levels: a single tuple, the declarations of a
// parsed block, and a whole stored style. For a block, Text parses it, puts its declarations into
// a lookup context, sorts them and asks for one property or for all of them. The library returns a
// string handle, which Take copies into a std::string and frees, so a handle must not be used
// after it. Take gives "(nil)" for a nil handle, which keeps a failed composition apart from an
// empty text. The later tests parse the text again and make allocations fail during composition.
std::string Take(TString s)
{
    if (!s) return "(nil)";
    std::string text(static_cast<const char*>(tova_std_vhandle_lock(s)), size_t(TString_Length(s)));
    tova_std_vhandle_unlock(s);
    tova_std_vhandle_free(s);
    return text;
}

// The text is appended through a cookie on an empty string, and the cookie is closed before Take
// reads and frees that string. A refusal gives "(false)", so a row that expects "" proves that the
// call succeeded and wrote nothing.
std::string ValueText(const TStyleTuple& t, bool lenient)
{
    TString s = String_NewSS(nullptr, 0);
    TStringCookie c;
    TStringCookie_Open(s, &c);
    const bool ok = TCSSDict_ValueText(s, &c, &t, lenient) != 0;
    TStringCookie_Close(s, &c);
    const std::string text = Take(s);
    return ok ? text : "(false)";
}

class CSSTextTest : public CSSParserValueTest {
protected:
    // The text of one property (or, with -1, of every declaration) of a parsed block.
    std::string Text(const std::string& block, int32_t property, bool lenient = false)
    {
        // Leniency is chosen before parsing because it decides the scale on which font-size
        // keywords are stored. It stays set on the parser after Text returns, and
        // EveryKeywordReadsBackFromItsText depends on that.
        TCSSParser_SelectLeniency(&fParser, lenient);
        tova_pix list = 0;
        Block(block, &list);
        TCSSLookupContext context;
        TCSSLookupContext_Initialize(&context, &fParser.fDict);
        TCSSLookup_AddDeclarations(&context, list, 0, -1, nullptr, 0);
        TCSSLookup_SortEntries(&context);
        const TString text = property < 0 ? TCSSDict_DeclarationsText(&fParser.fDict, context.fCascade)
                                          : TCSSDict_PropertyText(&fParser.fDict, context.fCascade, property,
                                                                  TCSSParser_LenientFontScale(&fParser));
        // The text is complete by now. The context was filled from the list, so it is tidied
        // before the list is freed.
        TCSSLookupContext_Tidy(&context);
        TCSSParser_FreeDeclList(&fParser, list);
        return Take(text);
    }
};

TEST(CSSValueText, NumbersKeywordsColoursAndForms)
{
    using N = uint8_t;
    constexpr N kWidth = TOVA_STYLE_NAME_WIDTH, kSize = TOVA_STYLE_NAME_FONT_SIZE, kColor = TOVA_STYLE_NAME_COLOR;
    TStyleTuple pair = Tuple(TOVA_STYLE_NAME_BACKGROUND_POSITION, TOVA_STYLE_TUPLE_SCALARPAIR, 0);
    // Float values are kept in thousandths, so 100000 percent with the float bit prints as 100%,
    // while the 10 without that bit is whole pixels.
    TStyleTuple_SetPair(&pair, 100000, 10, TOVA_STYLE_UNIT_PERCENT | TOVA_STYLE_SCALARPAIR_FLOAT, TOVA_STYLE_UNIT_PX);
    TStyleTuple clip = Tuple(TOVA_STYLE_NAME_CLIP, TOVA_STYLE_TUPLE_CLIPRECT, 0);
    const uint8_t edge_flags[4] = {TOVA_STYLE_UNIT_PX, TOVA_STYLE_CLIP_AUTO, TOVA_STYLE_UNIT_EM | TOVA_STYLE_SCALARPAIR_FLOAT,
                                   TOVA_STYLE_UNIT_PX};
    const int32_t edges[4] = {1, 0, 1500, -4};
    for (int32_t e = 0; e < 4; ++e) {
        // The four flag bytes fill the first payload word, so the value of edge e goes into word 1
        // + e. Edge 2, for example, has its flags in byte 2 and its 1500 in word 3, and prints as
        // 1.500em.
        clip.fPayload[e] = edge_flags[e];
        TStyleTuple_SetWord(&clip, 1 + e, edges[e]);
    }
    // Floats print three decimals unless the value is whole: 1050 gives 1.050 and 2000 gives 2.
    // The sign is kept when the whole part is 0, as in -0.500em. A negative pixel font size is a
    // keyword level, not a length, and its meaning depends on the scale: -5 is small when lenient
    // and medium when strict. A level without a keyword gives an empty text. For width, -5 is an
    // ordinary length.
    struct Row {
        const char* name;
        TStyleTuple tuple;
        bool lenient;
        const char* text;
    } rows[] = {
        {"integer px", Tuple(kWidth, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, 0), false, "0px"},
        {"plain integer", Tuple(TOVA_STYLE_NAME_Z_INDEX, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_NONE, -3), false, "-3"},
        {"em fraction", Tuple(kWidth, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_EM, 500), false, "0.500em"},
        {"negative em", Tuple(kWidth, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_EM, -500), false, "-0.500em"},
        {"whole thousandths", Tuple(kWidth, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_NONE, 2000), false, "2"},
        {"plain number", Tuple(TOVA_STYLE_NAME_LINE_HEIGHT, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_NONE, 1500), false,
         "1.500"},
        {"leading zeros", Tuple(kWidth, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_PT, 1050), false, "1.050pt"},
        {"percent", Tuple(kWidth, TOVA_STYLE_TUPLE_FLOAT, TOVA_STYLE_UNIT_PERCENT, 50000), false, "50%"},
        {"origin bits ignored", Tuple(kWidth, TOVA_STYLE_TUPLE_INTEGER, uint8_t(TOVA_STYLE_ORIGIN_AUTHOR) | TOVA_STYLE_UNIT_PX, 7),
         false, "7px"},
        {"level -5 lenient", Tuple(kSize, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, -5), true, "small"},
        {"level -5 strict", Tuple(kSize, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, -5), false, "medium"},
        {"level -1 strict", Tuple(kSize, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, -1), false, ""},
        {"level -8 lenient", Tuple(kSize, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, -8), true, ""},
        {"below every level", Tuple(kSize, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, -9), false, ""},
        {"negative width is no level", Tuple(kWidth, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_UNIT_PX, -5), false, "-5px"},
        {"keyword", Tuple(kWidth, TOVA_STYLE_TUPLE_INTEGER, 0, 0, TOVA_STYLE_ENUM_AUTO), false, "auto"},
        {"keyword with hyphens", Tuple(TOVA_STYLE_NAME_UNICODE_BIDI, TOVA_STYLE_TUPLE_ENUM, 0, 0, 16), false,
         "bidi-override"},
        {"decoration bits", Tuple(TOVA_STYLE_NAME_TEXT_DECORATION, TOVA_STYLE_TUPLE_BITFLAG, 0, 1 | 4), false,
         "underline line-through"},
        {"no decoration", Tuple(TOVA_STYLE_NAME_TEXT_DECORATION, TOVA_STYLE_TUPLE_BITFLAG, 0, 0), false, "none"},
        {"three-digit colour", Tuple(kColor, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_HEX3, 0xFF0000), false, "#ff0000"},
        {"rgb colour", Tuple(kColor, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_RGB, 0x00000A), false, "#00000a"},
        {"transparent", Tuple(TOVA_STYLE_NAME_BACKGROUND_COLOR, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_HEX6,
                              int32_t(TOVA_STYLE_COLOR_TRANSPARENT)),
         false, "transparent"},
        {"named colour", Tuple(kColor, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_HTML, 115), false, "red"},
        {"system colour", Tuple(kColor, TOVA_STYLE_TUPLE_COLOR, TOVA_STYLE_COLOR_SYSTEM, 0), false, "ActiveBorder"},
        {"no string", Tuple(TOVA_STYLE_NAME_FONT_FAMILY, TOVA_STYLE_TUPLE_STRING, 0, 0), false, ""},
        {"position pair", pair, false, "100% 10px"},
        {"clip rectangle", clip, false, "rect(1px, auto, 1.500em, -4px)"},
    };
    // ValueText creates strings, and this plain TEST has no fixture to set up a tank for them.
    ScopedTovaTank tank;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ValueText(r.tuple, r.lenient), r.text);
    }
}

TEST_F(CSSTextTest, StringsAndURLsAndEverySizeKeywordBackOnItsScale)
{
    EXPECT_EQ(Text("font-family: Arial, sans-serif", TOVA_TKID_CSSP_font_family), "Arial, sans-serif");
    const TURLString base = FixedString_NewCS("http://h/s/");
    fParser.fBaseURL = base;
    EXPECT_EQ(Text("background-image: url(a.png)", TOVA_TKID_CSSP_background_image), "url(http://h/s/a.png)");
    // The parser has to let go of the base URL before the test drops its own reference to it.
    fParser.fBaseURL = tova_handle_nil;
    TFixedString_AddRefCount(base, -1);
    // Parsing and writing must use the same scale. A strict medium is level -5, which would come
    // back as small if it were written on the lenient scale.
    for (const char* keyword : {"xx-small", "x-small", "small", "medium", "large", "x-large", "xx-large"})
        for (const bool lenient : {false, true}) {
            SCOPED_TRACE(std::string(keyword) + (lenient ? " lenient" : " strict"));
            EXPECT_EQ(Text(std::string("font-size: ") + keyword, TOVA_TKID_CSSP_font_size, lenient), keyword);
        }
    // The class flag overrules the lenient argument. Text asks TCSSParser_LenientFontScale for the
    // scale instead of reusing its own argument, so medium still comes back as medium.
    fClass.fClassFlags |= TOVA_CSS_CLASS_STRICT_FONT_SCALE;
    EXPECT_EQ(Text("font-size: medium", TOVA_TKID_CSSP_font_size, true), "medium") << "the class's strict scale";
}

TEST_F(CSSTextTest, PropertiesAndShorthandsComposed)
{
    // Box sides shorten only when the dropped ones repeat: 1px 2px 1px 3px keeps all four because
    // left differs from right. A shorthand whose required parts are not all declared gives "", as
    // margin with three sides or font without a family. Border needs four equal sides, so a blue
    // left side empties it while border-left still composes. Longhands leave undeclared font parts
    // out, but a font shorthand sets them, hence the normal entries. With -1, the values a
    // shorthand only reset are not written, so border-top: thin yields its width alone.
    struct Row {
        const char* block;
        int32_t property;
        const char* text;
    } rows[] = {
        {"margin: 0", TOVA_TKID_CSSP_margin, "0px"},
        {"margin: 1px 2px", TOVA_TKID_CSSP_margin, "1px 2px"},
        {"margin: 1px 2px 3px", TOVA_TKID_CSSP_margin, "1px 2px 3px"},
        {"padding: 1px 2px 1px 3px", TOVA_TKID_CSSP_padding, "1px 2px 1px 3px"},
        {"margin-top: 1px; margin-right: 1px; margin-bottom: 1px", TOVA_TKID_CSSP_margin, ""},
        {"border-width: thin", TOVA_TKID_CSSP_border_width, "2px"},
        {"font-size: 12px; font-family: serif; font-weight: bold; line-height: 1.5", TOVA_TKID_CSSP_font,
         "bold 12px/1.500 serif"},
        {"font-size: 12px; font-weight: bold; line-height: 1.5", TOVA_TKID_CSSP_font, ""},
        {"font: italic 10pt Arial", TOVA_TKID_CSSP_font, "italic normal normal 10pt/normal Arial"},
        {"border: 1px solid red", TOVA_TKID_CSSP_border, "1px solid red"},
        {"border: 1px solid red; border-left-color: blue", TOVA_TKID_CSSP_border, ""},
        {"border: 1px solid red; border-left-color: blue", TOVA_TKID_CSSP_border_left, "1px solid blue"},
        // Each side reads its own three parts.
        {"border: 1px solid red; border-right-color: blue; border-bottom-style: dotted", TOVA_TKID_CSSP_border_right,
         "1px solid blue"},
        {"border: 1px solid red; border-right-color: blue; border-bottom-style: dotted", TOVA_TKID_CSSP_border_bottom,
         "1px dotted red"},
        {"border-top: thin", TOVA_TKID_CSSP_border_top, "2px"},
        {"background: #f00", TOVA_TKID_CSSP_background, "#ff0000 none repeat scroll 0% 0%"},
        {"list-style: square inside", TOVA_TKID_CSSP_list_style, "square inside none"},
        {"outline: thick", TOVA_TKID_CSSP_outline, "6px"},
        {"text-decoration: underline blink", TOVA_TKID_CSSP_text_decoration, "underline blink"},
        {"clip: rect(1px, 2px, 3px, auto)", TOVA_TKID_CSSP_clip, "rect(1px, 2px, 3px, auto)"},
        {"color: red", TOVA_TKID_CSSP_width, ""},
        // Every declaration.
        {"color: red !important", -1, "color: red !important; "},
        {"color: #f00; width: 50%", -1, "color: #ff0000; width: 50%; "},
        {"border-top: thin", -1, "border-top-width: 2px; "},
        {"", -1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.block);
        EXPECT_EQ(Text(r.block, r.property), r.text);
    }
    // A nil cascade gives an empty string and not a nil handle, which Take would show as "(nil)".
    EXPECT_EQ(Take(TCSSDict_PropertyText(&fParser.fDict, nullptr, TOVA_TKID_CSSP_margin, tova_false)), "");
    EXPECT_EQ(Take(TCSSDict_DeclarationsText(&fParser.fDict, nullptr)), "");
}

// The declarations written back read as the ones first read: every keyword
// each property accepts, on both scales.
TEST_F(CSSTextTest, EveryKeywordReadsBackFromItsText)
{
    // Flattens a parsed block into one comparable string, with property, type, flags, enum and
    // word for each declaration. Two blocks count as the same when these strings match.
    const auto stored = [this](const std::string& block) {
        std::string out;
        for (const CSSStoredDecl& s : Block(block)) {
            if (s.fDecl.fFlag & TOVA_CSS_DECL_SHORTHAND_DEFAULT) continue;  // never written
            char text[96];
            // A keyword's unit bits carry nothing.
            const bool keyword = s.fTuple.fEnum != TOVA_STYLE_ENUM_ANON;
            snprintf(text, sizeof(text), "%u:%u/%u/%u/%d ", s.fDecl.fPropId, s.fTuple.fType,
                     keyword ? 0u : s.fTuple.fFlag, s.fTuple.fEnum, TStyleTuple_Word(&s.fTuple, 0));
            out += text;
        }
        return out;
    };
    for (int32_t id = 0; id < TOVA_CSS_PROPERTY_COUNT; ++id) {
        const TCSSPropertyEntry* property = CSSToken_PropertyById(id);
        if (!property) continue;
        for (int32_t keyword = 0; keyword < TOVA_CSS_VALUE_KEYWORDS; ++keyword) {
            if (!TCSSPropertyEntry_AcceptsKeyword(property, keyword)) continue;
            const std::string block =
                std::string(CSSToken_PropertyName(property)) + ": " + cTova_CSSValueKeywordNames[keyword];
            for (const bool lenient : {false, true}) {
                SCOPED_TRACE(block + (lenient ? " lenient" : " strict"));
                // Text has to run first, since it selects the leniency under which both calls of
                // stored then parse. Otherwise the first call would use the scale left over from
                // the previous round.
                const std::string text = Text(block, -1, lenient);
                const std::string first = stored(block);
                // Such a block stored nothing but shorthand defaults or nothing at all, so there
                // is nothing to read back.
                if (first.empty()) continue;
                EXPECT_EQ(stored(text), first) << text;
            }
        }
    }
}

TEST_F(CSSTextTest, CompositionWithoutMemoryGivesNilAndLeavesNothing)
{
    // Parsing, lookup and sorting are finished before any allocation is made to fail, so only the
    // composition is put to the test.
    tova_pix list = 0;
    Block("font: bold 12px/14px Arial, sans-serif; margin: 1px 2px", &list);
    TCSSLookupContext context;
    TCSSLookupContext_Initialize(&context, &fParser.fDict);
    TCSSLookup_AddDeclarations(&context, list, 0, -1, nullptr, 0);
    TCSSLookup_SortEntries(&context);
    for (const int32_t property : {int32_t(TOVA_TKID_CSSP_font), int32_t(TOVA_TKID_CSSP_margin), -1}) {
        SCOPED_TRACE(property);
        // Declared outside the callbacks so that the check after a failure sees what the last
        // attempt returned. It must be nil, not a text cut short.
        std::string text;
        TovaFailEachAllocation(
            [&] {
                const TString s = property < 0 ? TCSSDict_DeclarationsText(&fParser.fDict, context.fCascade)
                                               : TCSSDict_PropertyText(&fParser.fDict, context.fCascade, property,
                                                                       TCSSParser_LenientFontScale(&fParser));
                text = Take(s);
                // Take has already freed the string, so only the handle's value is compared here.
                return s != tova_vhandle_nil;
            },
            [&] { EXPECT_EQ(text, "(nil)"); });
        EXPECT_NE(text, "(nil)");
    }
    TCSSLookupContext_Tidy(&context);
    TCSSParser_FreeDeclList(&fParser, list);
}

// Tuples come out in the order they were written, each on a line of its own with two leading
// spaces and a CRLF end. A reference of 0 gives an empty string and not nil.
TEST_F(StyleStoreTest, AStoredStyleAsText)
{
    TElementStyleRef ref = 0;
    ASSERT_TRUE(Write(&ref, {Int(TOVA_STYLE_NAME_MARGIN_TOP, 3), Color(TOVA_STYLE_NAME_COLOR, 0x00FF00),
                             Enum(TOVA_STYLE_NAME_DISPLAY, TOVA_STYLE_ENUM_BLOCK)}));
    EXPECT_EQ(Take(TElementStyle_ToCSSText(&fStore, &ref)),
              "  margin-top: 3px;\r\n  color: #00ff00;\r\n  display: block;\r\n");
    const TElementStyleRef none = 0;
    EXPECT_EQ(Take(TElementStyle_ToCSSText(&fStore, &none)), "");
    TElementStyleRef_Release(&ref, &fStore);
}

}  // namespace
