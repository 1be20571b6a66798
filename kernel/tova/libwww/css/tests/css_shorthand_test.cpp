// CSS shorthand and special properties: which declarations a shorthand
// stores, the values of the parts it leaves out, and what it refuses.
#include <cstdio>
#include <string>

#include "tova/libwww/css/tests/css_parser_test_support.h"

namespace {

// Writes the stored number unrounded together with its unit. With thousandths set, 1.5em appears
// as 1500/1000em, so a row shows both the scaling and the storage form that the parser picked.
std::string Number(int32_t value, bool thousandths, int32_t unit)
{
    // The low three bits of a flag select the unit, so eight entries cover every index whatever
    // the higher bits hold. A question mark makes an unexpected unit show up as a mismatch.
    static constexpr const char* kUnits[8] = {"px", "em", "ex", "pt", "%", "", "?", "?"};
    // The longest result is a negative ten-digit number, /1000 and a two-letter unit: 18
    // characters, well inside the buffer.
    char text[48];
    if (thousandths)
        snprintf(text, sizeof(text), "%d/1000%s", value, kUnits[unit & 7]);
    else
        snprintf(text, sizeof(text), "%d%s", value, kUnits[unit & 7]);
    return text;
}

// Copies the characters behind a string handle and puts quotes around them. The quotes are added
// here, so a family text that itself starts with a quote prints two, as in ''a;b', serif'.
std::string Text(uint32_t handle)
{
    // Handle zero returns before any lock is taken and prints the same as an empty string.
    if (!handle) return "''";
    const TFixedString fs{handle};
    // The characters begin TOVA_FIXEDSTRING_TEXT bytes into the locked block. They are copied
    // while the lock is held, because the pointer must not be used after the unlock.
    std::string text = static_cast<const char*>(tova_std_handle_lock(fs)) + TOVA_FIXEDSTRING_TEXT;
    tova_std_handle_unlock(fs);
    return "'" + text + "'";
}

// A stored declaration as "property=value", written from its record alone.
std::string Render(const CSSStoredDecl& s)
{
    // The name comes from the declaration's property id, not from the tuple, so the output shows
    // the property under which the value was stored.
    std::string out = CSSToken_PropertyName(CSSToken_PropertyById(int32_t(s.fDecl.fPropId)));
    out += '=';
    const TStyleTuple& t = s.fTuple;
    // Word 0 is the value of integer, float, bit flag, colour, string and URL tuples. Pairs and
    // clip rectangles read their numbers separately below.
    const int32_t word = TStyleTuple_Word(&t, 0);
    // Tested before the tuple, so a part marked as left out prints default whatever its tuple
    // holds. In "border: solid" this applies to the widths and colours, but not to the styles.
    if (s.fDecl.fFlag & TOVA_CSS_DECL_SHORTHAND_DEFAULT) {
        out += "default";
    } else if (t.fEnum != TOVA_STYLE_ENUM_ANON) {
        // A keyword takes precedence over the tuple type, so clip=auto prints its keyword and no
        // rectangle is read.
        out += CSSKeyword_OfStyleEnum(t.fEnum);
    } else {
        switch (t.fType) {
        // The flag carries the unit for both number forms, and only the type separates whole
        // numbers from thousandths: 12px is the integer 12, while 1em is a float holding 1000.
        case TOVA_STYLE_TUPLE_INTEGER: out += Number(word, false, t.fFlag); break;
        case TOVA_STYLE_TUPLE_FLOAT: out += Number(word, true, t.fFlag); break;
        // Decorations are printed as a combined mask: underline alone gives 1, underline with
        // overline gives 3, and a later none brings it back to 0.
        case TOVA_STYLE_TUPLE_BITFLAG: out += "bits " + std::to_string(word); break;
        case TOVA_STYLE_TUPLE_COLOR: {
            char text[32];
            // The low three bits of the flag tell which kind of colour the word holds. The name
            // red stays an index, hex 73, and is not turned into RGB here, while transparent is
            // stored as 3:ff000000.
            snprintf(text, sizeof(text), "colour %d:%x", t.fFlag & 7, uint32_t(word));
            out += text;
            break;
        }
        case TOVA_STYLE_TUPLE_STRING: out += Text(uint32_t(word)); break;
        // The prefix keeps a URL tuple distinct from a string tuple with the same text.
        case TOVA_STYLE_TUPLE_URL: out += "url" + Text(uint32_t(word)); break;
        case TOVA_STYLE_TUPLE_SCALARPAIR:
            for (int32_t which = 0; which < 2; ++which) {
                // The two halves have separate flags, so "2px 1.5em" can hold a whole number and a
                // number in thousandths in one tuple. Their values are words 1 and 2, not word 0.
                const uint16_t flag = TStyleTuple_PairFlag(&t, which);
                out += (which ? " " : "") +
                       Number(TStyleTuple_Word(&t, 1 + which), (flag & TOVA_STYLE_SCALARPAIR_FLOAT) != 0, flag);
            }
            break;
        case TOVA_STYLE_TUPLE_CLIPRECT:
            out += "rect(";
            for (int32_t edge = 0; edge < 4; ++edge) {
                // The auto bit is checked before the number, so an auto edge never prints whatever
                // value lies beside it.
                const uint8_t flag = TStyleTuple_EdgeFlag(&t, edge);
                out += edge ? " " : "";
                out += (flag & TOVA_STYLE_CLIP_AUTO) ? std::string("auto")
                                                      : Number(TStyleTuple_EdgeValue(&t, edge),
                                                               (flag & TOVA_STYLE_SCALARPAIR_FLOAT) != 0, flag);
            }
            out += ")";
            break;
        // A type without a case still produces text, so it fails the comparison with its number
        // shown.
        default: out += "type " + std::to_string(t.fType); break;
        }
    }
    // Appended per declaration, so "margin: 1px !important" must have marked all four sides to
    // match its row.
    if (s.fDecl.fFlag & TOVA_CSS_DECL_IMPORTANT) out += " !";
    return out;
}

// Compares the complete list of stored parts for one declaration per row. Omitted parts are
// handled in different ways: border and outline store them marked as default, while background,
// font and list-style store explicit values such as background-repeat=repeat. The four-sided
// shorthands repeat what was given: for "1px 2px 3px" the left side takes the 2px of the right.
TEST_F(CSSParserValueTest, ShorthandsStoreEveryPart)
{
    // Rows may also give a raw mask. With 0x40 an unknown word ends the value but what was read is
    // kept: "margin: 1px 2px x" stores only top and right, without the copies for bottom and left.
    // With 0x80 a comma between the sides is accepted.
    constexpr uint32_t kStrict = 0, kLenient = 0x2d;
    struct Row {
        const char* decl;
        uint32_t leniency;
        const char* stored;  // nullptr: refused, nothing stored
        // Some fragments include a function name and so also pin which reader refused the value. A
        // row without a message does not check the printed text.
        const char* message = nullptr;
    } rows[] = {
        // Four sides and their expansion.
        {"margin: 1px", kStrict, "margin-top=1px margin-right=1px margin-bottom=1px margin-left=1px"},
        {"margin: 1px 2px", kStrict, "margin-top=1px margin-right=2px margin-bottom=1px margin-left=2px"},
        {"margin: 1px 2px 3px", kStrict, "margin-top=1px margin-right=2px margin-bottom=3px margin-left=2px"},
        {"padding: 1px 2px 3px 4px", kStrict,
         "padding-top=1px padding-right=2px padding-bottom=3px padding-left=4px"},
        {"margin: 1px 2px 3px 4px x", kStrict, nullptr},
        {"margin: 1px 2px x", 0x40, "margin-top=1px margin-right=2px"},
        {"margin: 1px, 2px", 0x80, "margin-top=1px margin-right=2px margin-bottom=1px margin-left=2px"},
        {"margin: 1px, 2px", kStrict, nullptr},
        {"margin: 1px !important", kStrict,
         "margin-top=1px ! margin-right=1px ! margin-bottom=1px ! margin-left=1px !"},
        {"padding: inherit", kStrict,
         "padding-top=inherit padding-right=inherit padding-bottom=inherit padding-left=inherit"},
        {"border-width: thin thick", kStrict,
         "border-top-width=2px border-right-width=6px border-bottom-width=2px border-left-width=6px"},
        {"border-color: red transparent", kStrict,
         "border-top-color=colour 1:73 border-right-color=colour 3:ff000000 border-bottom-color=colour 1:73 "
         "border-left-color=colour 3:ff000000"},
        // Borders: the groups in any order, each once.
        {"border: 1px solid red", kStrict,
         "border-top-width=1px border-right-width=1px border-bottom-width=1px border-left-width=1px "
         "border-top-style=solid border-right-style=solid border-bottom-style=solid border-left-style=solid "
         "border-top-color=colour 1:73 border-right-color=colour 1:73 border-bottom-color=colour 1:73 "
         "border-left-color=colour 1:73"},
        {"border: solid", kStrict,
         "border-top-width=default border-right-width=default border-bottom-width=default "
         "border-left-width=default border-top-style=solid border-right-style=solid border-bottom-style=solid "
         "border-left-style=solid border-top-color=default border-right-color=default "
         "border-bottom-color=default border-left-color=default"},
        {"border: solid dotted", kStrict, nullptr, "unknown token type\" in TCSSParser_ParseBorderCommon"},
        {"border-top: thin red", kStrict, "border-top-width=2px border-top-style=default border-top-color=colour 1:73"},
        {"border-left: red 3px dashed", kStrict,
         "border-left-width=3px border-left-style=dashed border-left-color=colour 1:73"},
        {"outline: 2px dotted invert", kStrict, "outline-color=invert outline-style=dotted outline-width=2px"},
        {"outline: thick", kStrict, "outline-color=default outline-style=default outline-width=6px"},
        {"outline: red blue", kStrict, nullptr, "unknown token type\" in TCSSParser_ParseOutlineCommon"},
        // Background and positions.
        {"background: red", kStrict,
         "background-image=none background-attachment=scroll background-color=colour 1:73 "
         "background-repeat=repeat background-position=0/1000% 0/1000%"},
        {"background: url(a.png) no-repeat right 10px", kStrict,
         "background-image=url'http://h/s/a.png' background-attachment=scroll background-color=colour 3:ff000000 "
         "background-repeat=no-repeat background-position=100000/1000% 10px"},
        {"background: red blue", kStrict, nullptr, "unknown token type\" in TCSSParser_ParsePropBackground"},
        {"background-position: top left", kStrict, "background-position=0/1000% 0/1000%"},
        {"background-position: left top", kStrict, "background-position=0/1000% 0/1000%"},
        {"background-position: center left", kStrict, "background-position=0/1000% 50000/1000%"},
        {"background-position: bottom", kStrict, "background-position=50000/1000% 100000/1000%"},
        {"background-position: 10px", kStrict, "background-position=10px 50000/1000%"},
        {"background-position: 1em 20%", kStrict, "background-position=1000/1000em 20000/1000%"},
        {"background-position: 10px bottom", kStrict, "background-position=10px 100000/1000%"},
        {"background-position: top 10px", kStrict, nullptr, "unknown token type"},
        {"background-position: left right", kStrict, nullptr},
        {"background-position: 10", kStrict, nullptr},
        {"background-position: 10", kLenient, "background-position=10px 50000/1000%"},
        // Fonts.
        {"font: bold 12px/14px Arial, sans-serif", kStrict,
         "font-style=normal font-variant=normal font-weight=bold font-size=12px line-height=14px "
         "font-family='Arial, sans-serif' font-stretch=normal font-size-adjust=none"},
        {"font: italic normal small-caps 1em serif", kStrict,
         "font-style=italic font-variant=small-caps font-weight=normal font-size=1000/1000em line-height=normal "
         "font-family='serif' font-stretch=normal font-size-adjust=none"},
        {"font: 12px", kStrict, nullptr, "font-family is required"},
        {"font: menu", kStrict,
         "font-style=default font-variant=default font-weight=default font-size=default line-height=default "
         "font-family=default font-stretch=default font-size-adjust=default"},
        {"font: bold bold", kStrict, nullptr, "font-family is required"},
        {"font-family: 'a;b', serif", kStrict, "font-family=''a;b', serif'"},
        {"font-family: inherit", kStrict, "font-family=inherit"},
        // Comments between the words are no part of the family text; inside quotes they are.
        {"font-family: Arial /* the face */, serif /* last */", kStrict, "font-family='Arial , serif'"},
        {"font-family: 'a/*b*/c', d", kStrict, "font-family=''a/*b*/c', d'"},
        {"font: 12px serif /* x */", kStrict,
         "font-style=normal font-variant=normal font-weight=normal font-size=12px line-height=normal "
         "font-family='serif' font-stretch=normal font-size-adjust=none"},
        {"font-family: a /* unterminated", kStrict, "font-family='a'"},
        {"font-family: a\\/* b", kStrict, "font-family='a/* b'"},
        // Lists and decorations.
        {"list-style: none", kStrict, "list-style-type=none list-style-position=outside list-style-image=none"},
        {"list-style: square inside", kStrict,
         "list-style-type=square list-style-position=inside list-style-image=none"},
        {"list-style: url(b.png) circle", kStrict,
         "list-style-type=circle list-style-position=outside list-style-image=url'http://h/s/b.png'"},
        {"list-style: square circle", kStrict, nullptr, "unknown token type\" in TCSSParser_ParsePropListStyle"},
        {"text-decoration: underline overline", kStrict, "text-decoration=bits 3"},
        {"text-decoration: underline none", kStrict, "text-decoration=bits 0"},
        {"text-decoration: blink line-through", kStrict, "text-decoration=bits 12"},
        {"text-decoration: inherit", kStrict, "text-decoration=inherit"},
        {"text-decoration: underline wavy", kStrict, nullptr, "unknown token type"},
        {"text-decoration: underline wavy", 0x40, "text-decoration=bits 1"},
        // Clip, spacing, cursor, content, access key, refused properties.
        {"clip: rect(1px 2px 3px 4px)", kStrict, "clip=rect(1px 2px 3px 4px)"},
        {"clip: rect(1px, auto, 1.5em, 0)", kStrict, "clip=rect(1px auto 1500/1000em 0px)"},
        {"clip: rect(1px, 2%, 3px, 4px)", kStrict, nullptr, "rect function argument should be length or auto"},
        {"clip: rect(1px 2px 3px 4px", kStrict, nullptr, "rect function should be closed by ')'"},
        {"clip: auto", kStrict, "clip=auto"},
        {"clip: 5px", kStrict, nullptr, "no value"},
        {"clip: square", kStrict, nullptr, "unexpected value"},
        {"border-spacing: 2px", kStrict, "border-spacing=2px 2px"},
        {"border-spacing: 2px 1.5em", kStrict, "border-spacing=2px 1500/1000em"},
        {"border-spacing: 2", kStrict, nullptr},
        {"border-spacing: -2px", kStrict, nullptr},
        {"border-spacing: 2px -0.5em", kStrict, nullptr},
        {"border-spacing: 0 -0px", kStrict, "border-spacing=0px 0px"},
        {"cursor: url(a.cur), pointer", kStrict, "cursor=pointer"},
        {"cursor: url(a.cur) 3 4, url(b.cur), wait", kStrict, "cursor=wait"},
        {"cursor: url(a.cur)", kStrict, nullptr},
        {"cursor: url(a.cur) 3px 4px, pointer", kStrict, nullptr},
        {"content: \"x\"", kStrict, "content='x'"},
        {"-wap-accesskey: 1 ", kStrict, "-wap-accesskey='1'"},
        {"-wap-accesskey: none", kStrict, "-wap-accesskey=none"},
        {"-wap-accesskey: 1 /* key */", kStrict, "-wap-accesskey='1'"},
        {"quotes: none", kStrict, nullptr, "Prop value parse error"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.decl);
        // The rows share one parser, so leniency is set again for each. A raw mask is written
        // after this call so that it has the last word; a kLenient row keeps what the call chose.
        TCSSParser_SelectLeniency(&fParser, r.leniency == kLenient);
        if (r.leniency != kLenient) fParser.fLeniency = r.leniency;
        const TURLString base = FixedString_NewCS("http://h/s/");
        fParser.fBaseURL = base;
        // Cleared per row, so that a message printed for an earlier row cannot satisfy this one.
        CSSPrinted().clear();
        std::string got;
        // The parts are joined in the order they were stored, so the comparison also catches a
        // changed order, a duplicate or an extra part. Outline, for example, yields colour, style,
        // width although the row writes the width first.
        for (const CSSStoredDecl& s : Block(r.decl)) got += (got.empty() ? "" : " ") + Render(s);
        // The parser's field is emptied before the reference is dropped, so it is not left holding
        // a handle to a released string.
        fParser.fBaseURL = tova_handle_nil;
        TFixedString_AddRefCount(base, -1);
        // A refused row must give an empty list. A shorthand that stored some sides before it met
        // the bad word would fail here.
        EXPECT_EQ(got, r.stored ? r.stored : "");
        if (r.message) {
            EXPECT_NE(CSSPrinted().find(r.message), std::string::npos) << CSSPrinted();
        }
    }
}

// Repeats a shorthand with a class filled in by hand, to show that the lookup and the installed
// readers are enough without the fixture's own class.
TEST_F(CSSParserValueTest, AClassOfItsOwnReadsShorthandsOnceTheReadersAreInstalled)
{
    // The parser is already in use by the fixture, so it is finalized before it is initialized
    // with another class.
    TCSSParser_Finalize(&fParser);
    // The braces clear the class first, so it holds nothing but the lookup set by hand and what
    // the installer adds.
    TCSSParserClass own{};
    own.PropertyLookup = TCSSParser_LookupProperty;
    CSSParser_InstallPropValueParsers(&own);
    ASSERT_TRUE(TCSSParser_Initialize(&fParser, &own, &fOwner));
    std::string got;
    // The second declaration is refused, so only the four margins are expected; it must neither
    // add a part nor discard those already stored.
    for (const CSSStoredDecl& s : Block("margin: 1px 2px; quotes: none")) got += (got.empty() ? "" : " ") + Render(s);
    EXPECT_EQ(got, "margin-top=1px margin-right=2px margin-bottom=1px margin-left=2px");
    // Done while the local class is still in scope, since the parser was initialized with a
    // pointer to it.
    TCSSParser_Finalize(&fParser);
    ASSERT_TRUE(TCSSParser_Initialize(&fParser, &fClass, &fOwner));  // the parser outlives `own`
}

}  // namespace
