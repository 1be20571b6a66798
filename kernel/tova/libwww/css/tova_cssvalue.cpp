// CSS property values: the generic value reader, colours, numbers as tuples,
// the declaration store with its important marking, presentational rules.
#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_cssparser.h"

namespace {

// Reads CSS value text at the parser's cursor into a TCSSValue tuple and stores it as a
// declaration record in the parser's dictionary. A plain property runs from
// TCSSParser_ParseGenericProperty through TCSSParser_ParseValue to ParseValueAt, then through
// TCSSParser_CommitDeclarations, which reads the important marking, to TCSSParser_AddDeclaration,
// which links the record into the caller's list. Presentational rules bring a finished tuple, so
// they enter at TCSSParser_AddDeclaration and then wrap the list in a selector and a rule. The
// steps share the cursor, which is marked and rewound between attempts, and the parser's current
// specificity and declaration count, which are stamped into stored declarations.
void Error(TCSSParser* p, const char* construct, const char* message)
{
    TCSSParser_ReportError(p, "Parse", construct, message);
}

void SkipSpace(TCSSParser* p) { TCSSParser_ParseChar(p, TOVA_CSS_SCAN_SKIP, nullptr, 0, TOVA_CTYPE_SPACE); }

// One shared bit is enough, so a mask of two kinds asks for either of them, and a mask of 0 is
// refused for every property.
bool Accepts(const TCSSPropertyEntry* p, uint32_t what) { return (p->fValues & what) != 0; }

// The accepted-value bit of a function of the function table.
uint32_t FunctionBit(int32_t function)
{
    // The 0 for other functions makes Accepts fail, which is how ParseValueAt turns down a
    // function that has no value bit.
    switch (function) {
    case TOVA_CSS_FUNC_RGB: return TOVA_CSSV_RGB;
    case TOVA_CSS_FUNC_RECT: return TOVA_CSSV_RECT;
    case TOVA_CSS_FUNC_COUNTER: return TOVA_CSSV_COUNTER;
    case TOVA_CSS_FUNC_ATTR: return TOVA_CSSV_ATTR;
    case TOVA_CSS_FUNC_URL: return TOVA_CSSV_URL;
    default: return 0;
    }
}

void SetWord(TStyleTuple* t, int32_t value) { TStyleTuple_SetWord(t, 0, value); }

// Leaves fEnum alone, so a caller must set it to TOVA_STYLE_ENUM_ANON itself to mark the tuple as
// a number and not a keyword.
void SetPixels(TStyleTuple* t, int32_t px)
{
    t->fType = TOVA_STYLE_TUPLE_INTEGER;
    t->fFlag = TOVA_STYLE_UNIT_PX;
    SetWord(t, px);
}

// The size keywords of font-size as size steps, strict and lenient.
bool FontSizeStep(int32_t keyword, bool strict, int32_t* out_step)
{
    // Steps are negative on both scales: "medium" is -5 strict and -4 lenient, "xx-large" is -2
    // and -1. They are stored as pixel integers, so the sign is what tells a step from a real
    // pixel size.
    static constexpr struct {
        const char* fName;
        int32_t fStrict;
    } kSizes[] = {{"xx-small", -8}, {"x-small", -7}, {"small", -6}, {"medium", -5},
                  {"large", -4},    {"x-large", -3}, {"xx-large", -2}};
    for (const auto& s : kSizes)
        if (CSSKeyword_ValueId(s.fName, int32_t(strlen(s.fName))) == keyword) {
            *out_step = strict ? s.fStrict : s.fStrict + 1;
            return true;
        }
    return false;
}

bool IsBorderWidth(int32_t property)
{
    return property == TOVA_TKID_CSSP_border_top_width || property == TOVA_TKID_CSSP_border_right_width ||
           property == TOVA_TKID_CSSP_border_bottom_width || property == TOVA_TKID_CSSP_border_left_width ||
           property == TOVA_TKID_CSSP_outline_width;
}

// Step 8's keyword: its enum, with the size and width keywords as numbers.
bool TakeKeyword(TCSSParser* p, const TCSSValueKeyword* k, int32_t property, TCSSValue* value)
{
    // A keyword without a style enum cannot be held in a tuple, so the whole value fails here;
    // ParseValueAt does not go on to try it as a free name.
    if (k->fEnum == TOVA_STYLE_ENUM_ANON) return false;
    TStyleTuple& t = value->fTuple;
    const int32_t id = k->fToken.fID;
    int32_t step = 0;
    if (property == TOVA_TKID_CSSP_font_size) {
        // With the lenient scale "small" gives -5, with the strict one -6. Keywords outside the
        // size table keep their enum below, with no unit.
        if (FontSizeStep(id, !TCSSParser_LenientFontScale(p), &step)) {
            t.fEnum = TOVA_STYLE_ENUM_ANON;
            SetPixels(&t, step);
            return true;
        }
        t.fEnum = k->fEnum;
        t.fFlag = TOVA_STYLE_UNIT_NONE;
        return true;
    }
    if (IsBorderWidth(property)) {
        // -1 stands for "not a width keyword". The test further down is for 0 or more, so a parser
        // width of 0 is still taken as a number, while other keywords keep their enum.
        int32_t width = -1;
        if (id == CSSKeyword_ValueId("thick", 5)) width = p->fThickWidth;
        if (id == CSSKeyword_ValueId("medium", 6)) width = p->fMediumWidth;
        if (id == CSSKeyword_ValueId("thin", 4)) width = p->fThinWidth;
        if (width >= 0) {
            t.fEnum = TOVA_STYLE_ENUM_ANON;
            SetPixels(&t, width);
            return true;
        }
    }
    t.fEnum = k->fEnum;
    return true;
}

// Puts the string or URL into the tuple as a handle in payload word 0, because a tuple holds
// 32-bit words and no addresses. Function bodies and free names come through here too, as plain
// strings.
bool StringValue(TCSSParser* p, const TCSSToken* text, bool url, TCSSValue* value)
{
    TStyleTuple& t = value->fTuple;
    t.fType = url ? TOVA_STYLE_TUPLE_URL : TOVA_STYLE_TUPLE_STRING;
    t.fEnum = TOVA_STYLE_ENUM_ANON;
    t.fFlag = 0;
    const uint32_t handle = (url ? TCSSParser_LexURLValue(p, text) : TCSSParser_LexFixedString(p, text)).fId;
    if (!handle) Error(p, "Value", "no memory");
    SetWord(&t, int32_t(handle));
    return true;
}

// Step 10: the value must stand alone unless the caller reads more.
bool Ends(TCSSParser* p, bool in_shorthand)
{
    SkipSpace(p);
    // In a shorthand the text that follows belongs to the next part, so it is not looked at.
    // Elsewhere "12px;" passes, while "12px 3px" fails at the '3' unless trailing text is
    // tolerated.
    if (in_shorthand || (p->fLeniency & TOVA_CSS_LENIENT_TRAILING_TEXT) || p->fRest <= 0) return true;
    const uint8_t c = uint8_t(p->fCursor[0]);
    return c == ';' || c == '}' || TCSSParser_LexTokenImportant(p, tova_true);
}

// Tries the forms in a fixed order: quoted string, url(), number, colour, function, keyword, free
// name. The order matters, since a property that takes free names would otherwise swallow its own
// keywords as strings. On failure the cursor and the value may be left half changed;
// TCSSParser_ParseValue hides that by passing a copy and rewinding.
bool ParseValueAt(TCSSParser* p, TCSSValue* value, int32_t property, bool in_shorthand)
{
    if (p->fRest <= 0) return false;
    const TCSSPropertyEntry* prop = CSSToken_PropertyById(property);
    if (!prop) return false;
    const TCSSParserMark start = TCSSParser_Mark(p);
    const uint8_t b = uint8_t(p->fCursor[0]);
    TCSSToken text{};
    if (Accepts(prop, TOVA_CSSV_STRING) && (b == '"' || b == '\'')) {
        // Once a quote has opened a string for a property that takes strings, no other form can
        // fit, so a string that cannot be read fails the value at once.
        if (!TCSSParser_LexTokenString(p, &text)) return false;
        StringValue(p, &text, false, value);
        return Ends(p, in_shorthand);
    }
    if (Accepts(prop, TOVA_CSSV_URL) && (b == 'u' || b == 'U') && TCSSParser_LexPrefixI(p, "url(", 4)) {
        // The prefix test only decides the branch; the URL reader has to start from the 'u' again.
        TCSSParser_Rewind(p, start);
        if (!TCSSParser_LexTokenURL(p, &text)) return false;
        StringValue(p, &text, true, value);
        return Ends(p, in_shorthand);
    }
    TCSSNumber n{};
    if (TCSSParser_LexDimension(p, &n)) {
        // Pixel lengths are stored as whole numbers and other numbers mostly in thousandths. Sign
        // and zero are therefore judged on the field that suits the kind: 0.5em counts as nonzero
        // through its 500 thousandths.
        const bool by_integer = n.fKind == TOVA_CSS_KIND_LENGTH && n.fUnit == TOVA_CSS_UNIT_PX;
        const int32_t magnitude = by_integer ? n.fInteger : n.fThousandths;
        const bool negative = magnitude < 0, nonzero = magnitude != 0;
        // A negative number where none is allowed skips all the number steps and goes on to the
        // name steps below.
        if (!(negative && (prop->fFlags & TOVA_CSSP_NO_NEGATIVE))) {
            // The number kinds double as bit positions in fValues, so a kind's number and its
            // accepted-value bit have to stay in step.
            if (prop->fValues & (1u << n.fKind)) {
                TCSSParser_MakeNumberValue(n.fKind, n.fUnit, n.fInteger, n.fThousandths, &value->fTuple);
                return Ends(p, in_shorthand);
            }
            if (property == TOVA_TKID_CSSP_font_weight) {
                if (n.fKind == TOVA_CSS_KIND_INTEGER && n.fInteger >= 100 && n.fInteger <= 900 &&
                    n.fInteger % 100 == 0) {
                    // 700 gives TOVA_STYLE_ENUM_100 + 7 - 1 = 6. A weight such as 650 or 1000 ends
                    // in the failure below and is not rounded.
                    value->fTuple.fEnum = uint8_t(TOVA_STYLE_ENUM_100 + n.fInteger / 100 - 1);
                    return Ends(p, in_shorthand);
                }
                return false;
            }
            const bool unitless = n.fKind == TOVA_CSS_KIND_INTEGER || n.fKind == TOVA_CSS_KIND_REAL;
            if (unitless) {
                // A number without a unit is fitted to what the property takes: integers first,
                // then reals. Failing both, a zero, or another number under the lenient flag, gets
                // the base unit of the first kind accepted in kOrder, so "0" for a length property
                // becomes 0px.
                int32_t as = -1;
                if (Accepts(prop, TOVA_CSSV_INTEGER))
                    as = TOVA_CSS_KIND_INTEGER;
                else if (Accepts(prop, TOVA_CSSV_NUMBER))
                    as = TOVA_CSS_KIND_REAL;
                else if (!nonzero || (p->fLeniency & TOVA_CSS_LENIENT_UNITLESS)) {
                    static constexpr int32_t kOrder[] = {TOVA_CSS_KIND_LENGTH, TOVA_CSS_KIND_ANGLE, TOVA_CSS_KIND_TIME,
                                                         TOVA_CSS_KIND_FREQUENCY, TOVA_CSS_KIND_PERCENT};
                    for (int32_t k : kOrder)
                        if (prop->fValues & (1u << k)) {
                            as = k;
                            break;
                        }
                }
                if (as >= 0) {
                    // Indexed by kind, so the entries must follow the numbering of the
                    // TOVA_CSS_KIND_ constants. TCSSParser_MakeNumberValue looks at the unit for
                    // lengths only.
                    static constexpr int32_t kBaseUnit[7] = {TOVA_CSS_UNIT_DEG, TOVA_CSS_UNIT_HZ, TOVA_CSS_UNIT_NONE,
                                                             TOVA_CSS_UNIT_PX,  TOVA_CSS_UNIT_NONE, TOVA_CSS_UNIT_NONE,
                                                             TOVA_CSS_UNIT_MS};
                    TCSSParser_MakeNumberValue(as, kBaseUnit[as], n.fInteger, n.fThousandths, &value->fTuple);
                    return Ends(p, in_shorthand);
                }
            }
        }
    }
    // Step 5: a name.
    TCSSParser_Rewind(p, start);
    TCSSToken ident{};
    // A missing name is not yet a failure, because a colour such as "#fc0" does not start with
    // one.
    const bool have_ident = TCSSParser_LexTokenIdent(p, &ident) != 0;
    if (Accepts(prop, TOVA_CSSV_COLOR | TOVA_CSSV_RGB)) {
        const TCSSParserMark after_ident = TCSSParser_Mark(p);
        // The colour goes into a copy, so that one refused below leaves the value as it was for
        // the keyword steps.
        TCSSValue color = *value;
        if (TCSSParser_ParseColor(p, have_ident ? &ident : nullptr, &color)) {
            const bool transparent = have_ident && color.fTuple.fFlag == TOVA_STYLE_COLOR_HEX6 &&
                                     uint32_t(TStyleTuple_Word(&color.fTuple, 0)) == TOVA_STYLE_COLOR_TRANSPARENT;
            // The properties color and outline-color do not take "transparent" as a colour; the
            // name is then left to the keyword steps, which decide by the property's own list.
            if (!(transparent && (property == TOVA_TKID_CSSP_color || property == TOVA_TKID_CSSP_outline_color))) {
                *value = color;
                return Ends(p, in_shorthand);
            }
        }
        // Back to just after the name and not to the start, since the steps below still use the
        // name already read.
        TCSSParser_Rewind(p, after_ident);
    }
    if (!have_ident) return false;
    // A name followed by '(' is a function and nothing else; when it is unknown, not usable as a
    // value or not accepted by the property, the value fails without a try at the keywords.
    if (TCSSParser_LexPeekChar(p) == '(') {
        const TCSSFunctionKeyword* f = CSSKeyword_FindFunction(ident.fText, ident.fLength);
        if (!f || !(f->fUsage & TOVA_CSS_FUNCTION_VALUE) || !Accepts(prop, FunctionBit(f->fToken.fID))) return false;
        TCSSParser_Advance(p, 1);
        // The body is kept as raw text up to the first ')', without being parsed here: attr(title)
        // is stored as the string "title".
        const char* raw = p->fCursor;
        int32_t length = 0;
        while (length < p->fRest && raw[length] != ')') ++length;
        TCSSParser_Advance(p, length);
        if (!TCSSParser_LexChar(p, ')')) {
            Error(p, "Value", "this function is not treminated by ')'");
            return false;
        }
        const TCSSToken body{raw, length};
        StringValue(p, &body, false, value);
        return Ends(p, in_shorthand);
    }
    const TCSSValueKeyword* k = TCSSParser_FindValueKeyword(p, ident.fText, ident.fLength);
    // Knowing the word is not enough: it must be usable as a value and also stand in this
    // property's own keyword list.
    if (k && (k->fUsage & TOVA_CSS_KEYWORD_VALUE) && TCSSPropertyEntry_AcceptsKeyword(prop, k->fToken.fID)) {
        if (!TakeKeyword(p, k, property, value)) return false;
        // The BREK08-2nd handsets keep the weights "normal" and "bold" as 400 and 700.
        if (property == TOVA_TKID_CSSP_font_weight && CSSLex_OlderValues(p)) {
            if (value->fTuple.fEnum == TOVA_STYLE_ENUM_NORMAL) value->fTuple.fEnum = TOVA_STYLE_ENUM_400;
            // TOVA_STYLE_ENUM_400 + 3 is 6, the same enum that the number 700 gets in
            // ParseValueAt.
            if (value->fTuple.fEnum == TOVA_STYLE_ENUM_BOLD) value->fTuple.fEnum = uint8_t(TOVA_STYLE_ENUM_400 + 3);
        }
        return Ends(p, in_shorthand);
    }
    if (Accepts(prop, TOVA_CSSV_IDENT)) {
        StringValue(p, &ident, false, value);
        return Ends(p, in_shorthand);
    }
    return false;
}

void FreeValueChain(TCSSDict* dict, tova_pix chain) { TCSSDict_FreeValues(dict, chain); }

}  // namespace

// ---- Reading values -------------------------------------------------------------------------------

tova_bool TCSSParser_LenientFontScale(const TCSSParser* parser)
{
    // A strict-scale class overrides the lenient flag; a parser without a class goes by its flag
    // alone.
    return (parser->fFlags & TOVA_CSS_PARSER_LENIENT) &&
           !(parser->fClass && (parser->fClass->fClassFlags & TOVA_CSS_CLASS_STRICT_FONT_SCALE));
}

tova_bool TCSSParser_ParseValue(TCSSParser* parser, TCSSValue* value, int32_t property, tova_bool in_shorthand)
{
    const TCSSParserMark start = TCSSParser_Mark(parser);
    // Read into a copy, so the caller's value changes only on success and its preset fields
    // survive a failed attempt.
    TCSSValue read = *value;
    if (ParseValueAt(parser, &read, property, in_shorthand != 0)) {
        *value = read;
        return tova_true;
    }
    // A value that does not fit leaves the cursor where it began, so that the
    // shorthands can try the next part there.
    TCSSParser_Rewind(parser, start);
    return tova_false;
}

// Writes everything in the tuple except its name, which TCSSParser_AddDeclaration fills in. Whole
// pixels and integers go in as they are, the rest in thousandths: 12px is stored as the integer
// 12, 1.5em as a float word of 1500, 50% as 50000.
void TCSSParser_MakeNumberValue(int32_t kind, int32_t unit, int32_t integer, int32_t thousandths, TStyleTuple* tuple)
{
    tuple->fEnum = TOVA_STYLE_ENUM_ANON;
    switch (kind) {
    case TOVA_CSS_KIND_INTEGER:
        tuple->fType = TOVA_STYLE_TUPLE_INTEGER;
        tuple->fFlag = TOVA_STYLE_UNIT_NONE;
        SetWord(tuple, integer);
        return;
    case TOVA_CSS_KIND_PERCENT:
        tuple->fType = TOVA_STYLE_TUPLE_FLOAT;
        tuple->fFlag = TOVA_STYLE_UNIT_PERCENT;
        SetWord(tuple, thousandths);
        return;
    case TOVA_CSS_KIND_LENGTH:
        if (unit == TOVA_CSS_UNIT_PX) {
            SetPixels(tuple, integer);
            return;
        }
        tuple->fType = TOVA_STYLE_TUPLE_FLOAT;
        // A length that is not in px, em or ex is marked as points, so its thousandths must
        // already be in points when it gets here.
        tuple->fFlag = unit == TOVA_CSS_UNIT_EM   ? TOVA_STYLE_UNIT_EM
                       : unit == TOVA_CSS_UNIT_EX ? TOVA_STYLE_UNIT_EX
                                                  : TOVA_STYLE_UNIT_PT;
        SetWord(tuple, thousandths);
        return;
    // The unit is not recorded for these kinds, so a reader of the tuple has only the bare
    // thousandths.
    default:  // plain reals, angles, times and frequencies
        tuple->fType = TOVA_STYLE_TUPLE_FLOAT;
        tuple->fFlag = TOVA_STYLE_UNIT_NONE;
        SetWord(tuple, thousandths);
        return;
    }
}

// Expects a name, if there is one, to have been read already, with the cursor just behind it;
// without a name only a '#' colour can match. It does not rewind on failure, which is left to the
// caller.
tova_bool TCSSParser_ParseColor(TCSSParser* parser, const TCSSToken* ident, TCSSValue* value)
{
    TStyleTuple& t = value->fTuple;
    uint8_t kind = 0;
    uint32_t rgb = 0;
    auto set = [&](uint8_t k, uint32_t v) {
        t.fType = TOVA_STYLE_TUPLE_COLOR;
        t.fEnum = TOVA_STYLE_ENUM_ANON;
        t.fFlag = k;
        SetWord(&t, int32_t(v));
        return tova_true;
    };
    if (!ident || ident->fLength == 0) {
        if (TCSSParser_LexHashColor(parser, nullptr, &kind, &rgb)) return set(kind, rgb);
        return tova_false;
    }
    if (TCSSParser_LexPeekChar(parser) == '(' && tova_ss_istreq_cs(ident->fText, ident->fLength, "rgb")) {
        TCSSParser_ParseRGBFunc(parser, value);
        return tova_true;
    }
    // Named and system colours are stored as table ids, not as RGB; the colour kind in fFlag tells
    // a reader which table to resolve the id through.
    if (const TCSSColorKeyword* named = CSSColorName_Lookup(ident->fText, ident->fLength))
        return set(TOVA_STYLE_COLOR_HTML, uint32_t(named->fToken.fID));
    // When the class rules out system colours, such a name is not refused here but passes on to
    // the tests below.
    if (!(parser->fClass && (parser->fClass->fClassFlags & TOVA_CSS_CLASS_NO_SYSTEM_COLORS)))
        if (const TCSSColorKeyword* system = CSSSystemColor_Lookup(ident->fText, ident->fLength))
            return set(TOVA_STYLE_COLOR_SYSTEM, uint32_t(system->fToken.fID));
    // The marker word 0xFF000000 lies above 0xFFFFFF, the largest value of six hex digits, so it
    // cannot be confused with a written colour. ParseValueAt recognises "transparent" by this kind
    // and word together.
    if (tova_ss_istreq_cs(ident->fText, ident->fLength, "transparent"))
        return set(TOVA_STYLE_COLOR_HEX6, TOVA_STYLE_COLOR_TRANSPARENT);
    // Hex digits without the '#' come last, so a word that names a colour is not taken for digits.
    if ((parser->fLeniency & TOVA_CSS_LENIENT_BARE_HEX) && TCSSParser_LexHashColor(parser, ident, &kind, &rgb))
        return set(kind, rgb);
    return tova_false;
}

// Gives a colour whatever the text: a component that cannot be read counts as 0, a missing comma
// is passed over, and a missing ')' is reported but does not stop the value.
void TCSSParser_ParseRGBFunc(TCSSParser* parser, TCSSValue* value)
{
    TCSSParser_LexChar(parser, '(');
    int32_t c[3];
    for (int32_t i = 0; i < 3; ++i) {
        if (i > 0) {
            SkipSpace(parser);
            TCSSParser_LexChar(parser, ',');
        }
        c[i] = TCSSParser_ParseRGBComponent(parser);
    }
    if (!TCSSParser_LexChar(parser, ')')) Error(parser, "RGBFunc", "rgb function is not treminated by ')'");
    TStyleTuple& t = value->fTuple;
    t.fType = TOVA_STYLE_TUPLE_COLOR;
    t.fEnum = TOVA_STYLE_ENUM_ANON;
    t.fFlag = TOVA_STYLE_COLOR_RGB;
    // Each component is already held to 0 to 255, so the shifts need no masks: rgb(255, 128, 0)
    // packs to 0xFF8000.
    SetWord(&t, int32_t(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[2])));
}

// Reads a component the way the older handsets do, from a number in 256ths, and drops the
// fraction. A dimension of another kind, such as a length, leaves the component at 0.
int32_t TCSSParser_ColorComponent(TCSSParser* parser)
{
    SkipSpace(parser);
    const TCSSParserMark start = TCSSParser_Mark(parser);
    int32_t unit = TOVA_CSS_UNIT_NONE, value = 0, kind = 0, v = 0;
    // 100% arrives as 25600, and 25600 * 652 / 65536 is 254.7, cut to 254. The product is taken in
    // 64 bits because a huge percentage would overflow 32.
    if (TCSSLexer_Dimension(parser, &unit, &value, &kind)) {
        // The handsets scale a percentage by 652/65536, so 100% is 254.
        if (kind == TOVA_CSS_KIND_PERCENT)
            v = int32_t(int64_t(value) * 652 / 65536);
        else if (kind == TOVA_CSS_KIND_INTEGER || kind == TOVA_CSS_KIND_REAL)
            v = value / 256;
    } else {
        TCSSParser_Rewind(parser, start);
    }
    SkipSpace(parser);
    // Clamped at the end, after scaling, so negative input becomes 0 and 300 becomes 255.
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

int32_t TCSSParser_ParseRGBComponent(TCSSParser* parser)
{
    // The two readers differ in result as well as in number format: 100% is 254 for the older
    // values and 255 below.
    if (CSSLex_OlderValues(parser)) return TCSSParser_ColorComponent(parser);
    SkipSpace(parser);
    const TCSSParserMark start = TCSSParser_Mark(parser);
    TCSSNumber n{};
    int32_t v = 0;
    if (TCSSParser_LexDimension(parser, &n)) {
        // The limits are tested before the multiplication, so only 1 to 99999 thousandths reach
        // it: 20% is 255 * 20000 / 100000 = 51.
        if (n.fKind == TOVA_CSS_KIND_PERCENT)
            v = n.fThousandths <= 0 ? 0 : n.fThousandths >= 100000 ? 255 : WWWUtil_MulDiv(255, n.fThousandths, 100000);
        else if (n.fKind == TOVA_CSS_KIND_INTEGER || n.fKind == TOVA_CSS_KIND_REAL)
            v = n.fInteger < 0 ? 0 : n.fInteger > 255 ? 255 : n.fInteger;
    } else {
        TCSSParser_Rewind(parser, start);
    }
    SkipSpace(parser);
    return v;
}

// Consumes the name only when it is the wanted keyword; otherwise the cursor goes back, so callers
// can test one keyword after another. The value may be null for a pure test, and when given only
// its enum is written.
tova_bool TCSSParser_MatchKeyword(TCSSParser* parser, TCSSValue* value, int32_t keyword)
{
    const TCSSParserMark start = TCSSParser_Mark(parser);
    TCSSToken ident{};
    if (TCSSParser_LexTokenIdent(parser, &ident)) {
        const TCSSValueKeyword* k = TCSSParser_FindValueKeyword(parser, ident.fText, ident.fLength);
        if (k && k->fToken.fID == keyword) {
            if (value) value->fTuple.fEnum = k->fEnum;
            return tova_true;
        }
    }
    TCSSParser_Rewind(parser, start);
    return tova_false;
}

tova_bool TCSSParser_ParseImportant(TCSSParser* parser)
{
    if (!TCSSParser_LexTokenImportant(parser, tova_false)) return tova_false;
    SkipSpace(parser);
    return tova_true;
}

// ---- Storing declarations -------------------------------------------------------------------------

void TCSSParser_InitDeclaration(TCSSDecl* decl, TCSSValue* value, int32_t property)
{
    TCSSDecl_Init(decl, CSSToken_PropertyById(property));
    TCSSValue_Init(value, decl);
}

// One important marking after the text covers all the declarations of a shorthand, so it is read
// once, before the first is stored. A failure part way stops the loop and leaves the earlier
// declarations in the list.
tova_bool TCSSParser_CommitDeclarations(TCSSParser* parser, int32_t count, TCSSDecl* decls, TCSSValue* values,
                                        tova_pix* io_list)
{
    SkipSpace(parser);
    const bool important = TCSSParser_ParseImportant(parser) != 0;
    for (int32_t i = 0; i < count; ++i) {
        if (important) TCSSDecl_SetImportant(&decls[i], parser->fOrigin);
        if (!TCSSParser_AddDeclaration(parser, &decls[i], &values[i], io_list)) return tova_false;
    }
    return tova_true;
}

// Keeps at most one declaration per property in the list: a new one replaces the old unless a
// normal one meets an important one. True means the declaration was dealt with, which includes
// being dropped by the filter or by that rule; false means an unsupported property or no memory.
tova_bool TCSSParser_AddDeclaration(TCSSParser* parser, TCSSDecl* decl, TCSSValue* value, tova_pix* io_list)
{
    TCSSDict* dict = TCSSParser_Dict(parser);
    const TCSSPropertyEntry* prop = CSSToken_PropertyById(int32_t(decl->fPropId));
    if (!prop || prop->fStyleName == TOVA_STYLE_NAME_ANON) {
        if (parser->fDebugPrint) parser->fDebugPrint("Property %s is not supported yet\n", CSSToken_PropertyName(prop));
        return tova_false;
    }
    // The bits are added to those already in the declaration, so the important marking set before
    // the call has to survive this step.
    decl->fSpecificity |= parser->fCurSpecificity;
    value->fTuple.fName = prop->fStyleName;
    // A shorthand default carries no value: the filter is given null and the record is stored with
    // a value pix of 0.
    const bool is_default = (decl->fFlag & TOVA_CSS_DECL_SHORTHAND_DEFAULT) != 0;
    if (parser->fClass && parser->fClass->DeclarationFilter &&
        !parser->fClass->DeclarationFilter(dict, decl, is_default ? nullptr : value))
        return tova_true;

    // An important declaration already there keeps its place against a normal one.
    tova_pix old = 0, before_old = 0;
    // The search can stop at the first match because every insertion removes the earlier
    // declaration of its property. The previous pix is kept along the way, since the list is
    // linked in one direction only.
    for (tova_pix d = *io_list, prev = 0; d;) {
        TCSSDecl existing;
        TCSSDict_Read(dict, d, &existing, int32_t(sizeof(existing)));
        if (existing.fPropId == decl->fPropId) {
            old = d;
            before_old = prev;
            if (!(decl->fFlag & TOVA_CSS_DECL_IMPORTANT) && (existing.fFlag & TOVA_CSS_DECL_IMPORTANT)) return tova_true;
            break;
        }
        prev = d;
        d = existing.fNextDecl;
    }

    // Everything is made before anything is unlinked, so a failure leaves the list as it was.
    const tova_pix pix = TCSSDict_NewRecord(dict, int32_t(sizeof(TCSSDecl)));
    if (!pix) {
        Error(parser, "AllocDecl", "no memory");
        return tova_false;
    }
    tova_pix value_pix = 0;
    if (!is_default) {
        value->fLink = 0;
        // With private values each declaration owns its value record; otherwise equal values are
        // shared. That is why the replacement below frees the old value only in the private case,
        // as a shared one may still serve other declarations.
        if (dict->fPrivateValues) {
            value_pix = TCSSDict_NewRecord(dict, int32_t(sizeof(TCSSValue)));
            if (value_pix) TCSSDict_Write(dict, value_pix, value, int32_t(sizeof(TCSSValue)));
        } else {
            value_pix = TCSSDict_InternValue(dict, value);
        }
        if (!value_pix) {
            // Only the new, still unlinked record has to go; the list has not been touched yet.
            TVarBag_DeleteItem(&dict->fBag, pix);
            Error(parser, "AllocDecl", "no memory");
            return tova_false;
        }
    }
    if (old) {
        TCSSDecl existing;
        TCSSDict_Read(dict, old, &existing, int32_t(sizeof(existing)));
        // Without a predecessor the old declaration is the list's head, so the caller's list
        // variable is moved on instead of a record.
        if (before_old) {
            TCSSDecl prev;
            TCSSDict_Read(dict, before_old, &prev, int32_t(sizeof(prev)));
            prev.fNextDecl = existing.fNextDecl;
            TCSSDict_Write(dict, before_old, &prev, int32_t(sizeof(prev)));
        } else {
            *io_list = existing.fNextDecl;
        }
        if (dict->fPrivateValues && !(existing.fFlag & TOVA_CSS_DECL_SHORTHAND_DEFAULT) && existing.fValue)
            FreeValueChain(dict, existing.fValue);
        TVarBag_DeleteItem(&dict->fBag, old);
    }
    // Set after the unlinking, because the head may just have changed. New declarations go in
    // front, so the list runs from newest to oldest, and the caller finds the new one at its head.
    decl->fNextDecl = *io_list;
    // The order field has 16 bits, so the count is clamped: the 40000th declaration gets 32767, as
    // do all after it. Only stored declarations advance the count, which stops at its maximum and
    // does not wrap.
    decl->fOrder = int16_t(parser->fDeclCount > 32767 ? 32767 : parser->fDeclCount < -32768 ? -32768 : parser->fDeclCount);
    if (parser->fDeclCount < 0x7FFFFFFF) ++parser->fDeclCount;
    decl->fValue = value_pix;
    TCSSDict_Write(dict, pix, decl, int32_t(sizeof(TCSSDecl)));
    *io_list = pix;
    return tova_true;
}

tova_bool TCSSParser_ParseGenericProperty(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    TCSSDecl decl;
    TCSSValue value;
    TCSSParser_InitDeclaration(&decl, &value, property);
    if (!TCSSParser_ParseValue(parser, &value, property, tova_false)) return tova_false;
    // With the default flag still set, TCSSParser_AddDeclaration would store the declaration
    // without the value just read.
    decl.fFlag &= uint16_t(~TOVA_CSS_DECL_SHORTHAND_DEFAULT);
    return TCSSParser_CommitDeclarations(parser, 1, &decl, &value, io_list);
}

// Leaves the flag and the value as TCSSParser_InitDeclaration set them and reads no text, so the
// cursor stays put and no important marking is looked for.
tova_bool TCSSParser_AddDefaultDeclaration(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    TCSSDecl decl;
    TCSSValue value;
    TCSSParser_InitDeclaration(&decl, &value, property);
    return TCSSParser_AddDeclaration(parser, &decl, &value, io_list);
}

// Builds a complete rule without CSS text: one declaration, one compound selector made from an
// element and an optional simple selector, and the rule joining them. A negative specificity asks
// for it to be worked out from the origin and the selector; 0 or more is used as given.
tova_bool TCSSParser_AddPresentationalRule(TCSSParser* parser, uint32_t element, const TCSSPreciseSelectorInfo* simple,
                                           const TCSSPropertyEntry* property, const TStyleTuple* tuple,
                                           int32_t specificity)
{
    TCSSDict* dict = TCSSParser_Dict(parser);
    uint32_t word = 0;
    if (specificity >= 0) {
        word = uint32_t(specificity);
    } else {
        TCSSParser_SetOrigin(&word, parser->fOrigin);
        const uint32_t kind = simple ? simple->fType : 0;
        // An id counts in the first place, selector types 2 to 8 in the second and an element in
        // the third, so an element with a class gives 0, 1, 1.
        TCSSParser_AddSpecificity(&word, kind == TOVA_CSS_SEL_ID ? 1 : 0, kind >= 2 && kind <= 8 ? 1 : 0,
                                  element ? 1 : 0);
    }
    // The pseudo's number becomes a bit position in a 32-bit word, so it must lie between 0 and
    // 31.
    const uint32_t pseudo = simple && simple->fType == TOVA_CSS_SEL_PSEUDO ? 1u << simple->fVal[0] : 0;

    TCSSDecl decl;
    TCSSValue value;
    TCSSDecl_Init(&decl, property);
    TCSSValue_Init(&value, &decl);
    memcpy(&value.fTuple, tuple, sizeof(TStyleTuple));
    decl.fFlag &= uint16_t(~TOVA_CSS_DECL_SHORTHAND_DEFAULT);
    const uint32_t saved = parser->fCurSpecificity;
    // TCSSParser_AddDeclaration takes the specificity from the parser, so this rule's word is lent
    // to it for one call and put back before any return, leaving a style sheet being parsed
    // undisturbed.
    parser->fCurSpecificity = word;
    tova_pix list = 0;
    const tova_bool added = TCSSParser_AddDeclaration(parser, &decl, &value, &list);
    parser->fCurSpecificity = saved;
    // The list can be empty even after success, when the class's filter dropped the declaration;
    // there is then nothing to make a rule from.
    if (!added || !list) return tova_false;
    TCSSDecl stored;
    TCSSDict_Read(dict, list, &stored, int32_t(sizeof(stored)));
    // With a count from 0 up, the order moves to the range -32767 to 0: 5 becomes -32762. This
    // puts it beneath the usual orders and still fits 16 bits.
    stored.fOrder = int16_t(stored.fOrder - 32767);
    TCSSDict_Write(dict, list, &stored, int32_t(sizeof(stored)));

    // Each record of the rule is written as it is made; short of room, what
    // was made so far goes with the declaration list.
    const auto made = [dict](const auto& record) {
        const tova_pix pix = TCSSDict_NewRecord(dict, int32_t(sizeof(record)));
        if (pix) TCSSDict_Write(dict, pix, &record, int32_t(sizeof(record)));
        return pix;
    };
    // Takes the outermost record made so far and the free function for its kind. The pieces are
    // built from the inside out, each holding the pix of the one before, so the function to pass
    // changes at every stage.
    const auto short_of_room = [dict, parser, list](void (*free_made)(TCSSDict*, tova_pix), tova_pix made_so_far) {
        free_made(dict, made_so_far);
        TCSSParser_FreeDeclList(parser, list);
        return tova_false;
    };
    tova_pix info = 0;
    if (simple && simple->fType != TOVA_CSS_SEL_NONE) {
        TCSSPreciseSelectorInfo copy = *simple;
        // Only this one simple selector belongs to the rule, so whatever the caller's record was
        // linked to is cut off in the copy.
        copy.fNextPrecSelInfo = 0;
        info = made(copy);
        if (!info) return short_of_room(TCSSDict_FreePreciseInfos, 0);
    }
    TCSSPreciseSelector compound;
    TCSSPreciseSelector_Init(&compound);
    compound.fSelId = element;
    compound.fPrecSelInfo = info;
    // 1 marks an id and 2 a class; the selector repeats the same flags below, so the two must
    // agree.
    compound.fCompoundFlags = uint16_t(simple && simple->fType == TOVA_CSS_SEL_ID   ? 1
                                       : simple && simple->fType == TOVA_CSS_SEL_CLASS ? 2
                                                                                       : 0);
    const tova_pix compound_pix = made(compound);
    if (!compound_pix) return short_of_room(TCSSDict_FreePreciseInfos, info);
    TCSSSelector selector;
    TCSSSelector_Init(&selector);
    selector.fSpecificity = word;
    selector.fPseudo = pseudo;
    selector.fSelFlags = compound.fCompoundFlags;
    selector.fPrecSel = compound_pix;
    const tova_pix selector_pix = made(selector);
    if (!selector_pix) return short_of_room(TCSSDict_FreePreciseSelectors, compound_pix);
    tova_pix rule = 0;
    // Until this succeeds the selector and the declaration list still belong to this function, so
    // a failure frees both.
    if (!TCSSDict_AddRule(dict, selector_pix, list, 0, &rule))
        return short_of_room(TCSSDict_FreeSelectors, selector_pix);
    // Sent only once the rule is in the dictionary, so the class finds it there when it is told.
    if (parser->fClass && parser->fClass->Notify) parser->fClass->Notify(parser, TOVA_CSS_NOTIFY_SHEET_END, 0, 0);
    return tova_true;
}
