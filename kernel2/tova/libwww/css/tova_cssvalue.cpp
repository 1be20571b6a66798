// The style-sheet grammar's declarations and values: declaration blocks, one
// value of a property, colours, rgb() and numbers as tuples.
#include <cstring>

#include "tova/libwww/css/tova_css_values.h"
#include "tova/libwww/css/tova_css_reading.h"
#include "tova/libwww/css/tova_cssdict.h"
#include "tova/libwww/css/tova_cssparser.h"

namespace tova2 {

using namespace css_reading;

namespace {

// Turns style-sheet text into style tuples. The declaration loop finds a property, checks that it
// may be used in the current media group and pseudo element, and hands the value to the parse
// procedure in the property's table entry. The single-value reader tries strings, URLs, numbers,
// colours, functions and keywords against what such an entry allows. They share one cursor, the
// parser's fText and fRemain, so a reader that gives up a guess goes back to a saved mark before
// the next one. Numbers travel as fixed point with 8 fraction bits, so 12 is carried as 3072.
bool IsQuote(uint8_t c) { return c == '"' || c == '\''; }

}  // namespace

// ---- Declaration blocks ---------------------------------------------------------------------

tova_bool TCSSParser_ParseDeclarationList(TCSSParser* parser, tova_pix* inout_list)
{
    if (!Accept(parser, '{')) {
        TCSSParser_ParseError(parser, "DeclarationList", "'{' is required");
        return tova_false;
    }
    // A declaration that fails does not fail the block: the loop drops the rest of it and goes on
    // with the next, so the result is false only when a brace is absent. Stray semicolons are
    // eaten first, which makes empty declarations such as ";;" harmless.
    while (AnyLeft(parser) && !Look(parser, '}')) {
        if (Accept(parser, ';')) continue;
        if (TCSSParser_ParseDeclaration(parser, inout_list)) continue;
        TCSSSpan skipped{};
        // A quoted string at the point of failure is taken as one token before the plain skip is
        // tried, so that a ';' or '}' inside the quotes is not mistaken for the end of the
        // declaration.
        if (IsQuote(TCSSParser_PeekChar(parser)) && TCSSParser_LexTokenString(parser, &skipped)) continue;
        TCSSParser_ParseChar(parser, TOVA_CSS_CHAR_SKIP_UNTIL, nullptr, 0, TOVA_CSS_CLASS_DECL_END);
    }
    if (!Accept(parser, '}')) {
        TCSSParser_ParseError(parser, "DeclarationList", "'}' is required");
        return tova_false;
    }
    return tova_true;
}

tova_bool TCSSParser_ParseDeclaration(TCSSParser* parser, tova_pix* inout_list)
{
    // The settings may bring their own property lookup, which then replaces the built-in one
    // completely. A null property gives a null entry, so one test below covers both an unknown
    // name and a property without an entry.
    const TToken* property = parser->fSettings->fPropertyLookupProc ? parser->fSettings->fPropertyLookupProc(parser)
                                                                    : TCSSParser_LookupProperty(parser);
    const TCSSPropEntry* entry = property ? TCSSProp_Entry(property->fID) : nullptr;
    if (!entry) {
        TCSSParser_ParseError(parser, "Declaration", "no property or unknown property");
        return tova_false;
    }
    if (!Accept(parser, ':')) {
        TCSSParser_ParseError(parser, "Declaration", "No ':'");
        return tova_false;
    }
    // The two group masks need one bit in common. A refusal here is traced and not reported as a
    // parse error, since the text is well formed; the cursor stays at the value, which the block
    // loop then skips.
    if (!(entry->fMediaGroups & parser->fSettings->fMediaGroups)) {
        TCSSParser_Trace(parser, "Declaration", "property cannot be used in this media group");
        return tova_false;
    }
    // The shift binds tighter than the '&', so this tests one bit of fPseudo. With both the
    // first-line and the first-letter bit set, a property has to carry both flags to pass.
    if ((parser->fPseudo >> TOVA_CSS_PSEUDO_FIRST_LINE & 1u) && !(entry->fFlags & TOVA_CSS_PROP_FIRST_LINE)) {
        TCSSParser_Trace(parser, "Declaration", "property cannot be used in first-line pseudo");
        return tova_false;
    }
    if ((parser->fPseudo >> TOVA_CSS_PSEUDO_FIRST_LETTER & 1u) && !(entry->fFlags & TOVA_CSS_PROP_FIRST_LETTER)) {
        TCSSParser_Trace(parser, "Declaration", "property cannot be used in first-letter pseudo");
        return tova_false;
    }
    TCSSParser_TraceToken(parser, "Declaration", "property", property);
    if (!entry->fParseProc(parser, property->fID, inout_list)) {
        TCSSParser_ParseError(parser, "Declaration", "Prop value parse error");
        return tova_false;
    }
    // White space after the value is dropped here so that the block loop finds the ';' or '}'
    // directly at the cursor.
    TCSSParser_SkipWhite(parser);
    return tova_true;
}

tova_bool TCSSParser_ParseImportant(TCSSParser* parser)
{
    if (!TCSSParser_LexTokenImportant(parser)) return tova_false;
    TCSSParser_SkipWhite(parser);
    return tova_true;
}

// ---- Numbers and colours --------------------------------------------------------------------

void TCSSParser_NumberToTuple(int32_t kind, int32_t unit, int32_t value, TStyleTuple* inout_tuple)
{
    // The value comes in 256ths and the kind decides whether the fraction survives. A real 1.5
    // arrives as 384 and is stored as 384 in a float tuple, while 50% arrives as 12800 and is
    // stored as the integer 50. The division truncates toward zero, so -1.5 as a plain integer
    // becomes -1.
    inout_tuple->fEnum = TOVA_STYLE_ENUM_ANON;
    switch (kind) {
    case TOVA_CSS_KIND_REAL:
        inout_tuple->fType = TOVA_STYLE_TUPLE_FLOAT;
        SetUnit(inout_tuple, TOVA_STYLE_UNIT_NONE);
        inout_tuple->uObject.fInteger = value;
        return;
    case TOVA_CSS_KIND_PERCENT:
        inout_tuple->fType = TOVA_STYLE_TUPLE_INTEGER;
        SetUnit(inout_tuple, TOVA_STYLE_UNIT_PERCENT);
        inout_tuple->uObject.fInteger = value / 256;
        return;
    case TOVA_CSS_KIND_LENGTH:
        // Sizes relative to the font keep their 256ths, so 1.5em is stored as 384. Other lengths
        // lose the fraction and are marked as pixels whatever the unit argument says: 640 becomes
        // 2.
        if (unit == TOVA_CSS_UNIT_EM || unit == TOVA_CSS_UNIT_EX) {
            inout_tuple->fType = TOVA_STYLE_TUPLE_FLOAT;
            SetUnit(inout_tuple, unit == TOVA_CSS_UNIT_EM ? TOVA_STYLE_UNIT_EM : TOVA_STYLE_UNIT_EX);
            inout_tuple->uObject.fInteger = value;
            return;
        }
        inout_tuple->fType = TOVA_STYLE_TUPLE_INTEGER;
        SetUnit(inout_tuple, TOVA_STYLE_UNIT_PX);
        inout_tuple->uObject.fInteger = value / 256;
        return;
    default:
        inout_tuple->fType = TOVA_STYLE_TUPLE_INTEGER;
        SetUnit(inout_tuple, TOVA_STYLE_UNIT_NONE);
        inout_tuple->uObject.fInteger = value / 256;
        return;
    }
}

tova_bool TCSSParser_LexHexColor(TCSSParser* parser, TCSSSpan* text, TStyleTuple* inout_tuple)
{
    // The span itself is advanced past the '#' and the digits, which is how a caller learns where
    // the colour ended. On failure the tuple is untouched but the span has still moved.
    if (text->fLength > 0 && *text->fText == '#') {
        ++text->fText;
        --text->fLength;
    }
    uint32_t value = 0;
    int32_t digits = 0;
    for (uint32_t step = 0; TCSSParser_LexHexDigits(text, 1, &step) == 1; ++digits)
        value = value * 16 + step;
    // Multiplying a digit by 17 doubles it, so "1AF" gives 0x11, 0xAA and 0xFF, the same as
    // "11AAFF". Strict parsing takes three or six digits; otherwise one digit or more will do, and
    // the mask below keeps the low 24 bits, so "12345678" ends as 0x345678.
    if (digits == 3) {
        value = (value >> 8 & 0xF) * 17 << 16 | (value >> 4 & 0xF) * 17 << 8 | (value & 0xF) * 17;
    } else if (digits < 1 || (Strict(parser) && digits != 6)) {
        return tova_false;
    }
    inout_tuple->fType = TOVA_STYLE_TUPLE_COLOR;
    inout_tuple->fEnum = TOVA_STYLE_ENUM_ANON;
    inout_tuple->uObject.fInteger = int32_t(value & 0xFFFFFF);
    return tova_true;
}

int32_t TCSSParser_ParseRGBComponent(TCSSParser* parser)
{
    TCSSParser_SkipWhite(parser);
    int32_t kind = 0;
    int32_t value = 0;
    int32_t unit = 0;
    int32_t c = 0;
    const Mark before = Save(parser);
    if (TCSSParser_LexDimension(parser, &kind, &value, &unit)) {
        // Plain numbers drop their 256ths. A percentage is scaled to the byte range: 50% is 12800,
        // and 12800 * 652 / 65536 gives 127. The product is made in 64 bits because a large
        // percentage would overflow 32.
        if (kind == TOVA_CSS_KIND_INTEGER || kind == TOVA_CSS_KIND_REAL) c = value / 256;
        else if (kind == TOVA_CSS_KIND_PERCENT) c = int32_t(int64_t(value) * 652 / 65536);
        else c = value;
    } else {
        // Text that is not a number leaves the cursor where it was and counts as 0. The clamp
        // below then holds the result to 0..255, which the packing in the rgb() reader depends on.
        Restore(parser, before);
    }
    TCSSParser_SkipWhite(parser);
    return c < 0 ? 0 : c > 255 ? 255 : c;
}

tova_bool TCSSParser_ParseRGBFunc(TCSSParser* parser, TStyleTuple* inout_tuple)
{
    // The commas are optional, as the results of accepting them are ignored. An absent ')' is
    // reported, yet the colour read so far is kept and the call succeeds.
    const int32_t red = TCSSParser_ParseRGBComponent(parser);
    TCSSParser_AcceptChar(parser, ',');
    const int32_t green = TCSSParser_ParseRGBComponent(parser);
    TCSSParser_AcceptChar(parser, ',');
    const int32_t blue = TCSSParser_ParseRGBComponent(parser);
    if (!TCSSParser_AcceptChar(parser, ')'))
        TCSSParser_ParseError(parser, "RGBFunc", "rgb function is not treminated by ')'");
    inout_tuple->fType = TOVA_STYLE_TUPLE_COLOR;
    inout_tuple->fEnum = TOVA_STYLE_ENUM_ANON;
    inout_tuple->uObject.fInteger = red * 65536 + green * 256 + blue;
    return tova_true;
}

tova_bool TCSSParser_ParseColor(TCSSParser* parser, const TCSSSpan* ident_span, TStyleTuple* inout_tuple)
{
    auto color = [inout_tuple](uint32_t rgb) {
        inout_tuple->fType = TOVA_STYLE_TUPLE_COLOR;
        inout_tuple->fEnum = TOVA_STYLE_ENUM_ANON;
        inout_tuple->uObject.fInteger = int32_t(rgb);
        return tova_true;
    };
    // The caller has already lexed the identifier, so the cursor stands behind it. An empty span
    // means that no identifier was found and the colour has to be read as hex digits from the
    // cursor itself.
    if (ident_span->fLength > 0) {
        const TCSSSpan& id = *ident_span;
        const bool rgb = id.fLength == 3 && (id.fText[0] | 0x20) == 'r' && (id.fText[1] | 0x20) == 'g' &&
                         (id.fText[2] | 0x20) == 'b';
        if (rgb && TCSSParser_AcceptChar(parser, '(')) return TCSSParser_ParseRGBFunc(parser, inout_tuple);
        // Names go before bare hex digits, so a colour name that starts with letters from a to f
        // is still taken as a name. System colours come next, from the host's table, indexed by
        // the keyword's id, when the settings have one.
        if (const TCSSColorKeyword* named = TColorName_Find(id.fText, id.fLength)) return color(named->fColor);
        if (!(parser->fSettings->fFlags & TOVA_CSS_SETTINGS_NO_SYSTEM_COLORS))
            if (const TCSSColorKeyword* system = TCSSSystemColor_Find(id.fText, id.fLength))
                return color(parser->fSettings->fSystemColors ? parser->fSettings->fSystemColors[system->fToken.fID]
                                                              : system->fColor);
        // The top byte sets transparent apart from the colours read as hex digits, which are
        // masked to 24 bits.
        if (id.fLength == 11 && tova_ss_iequal_ss(id.fText, 11, "transparent", 11)) return color(0xFF000000u);
        if (Strict(parser)) return tova_false;
        TCSSSpan digits = id;
        return TCSSParser_LexHexColor(parser, &digits, inout_tuple);
    }
    if (Strict(parser) && TCSSParser_PeekChar(parser) != '#') return tova_false;
    // Digits are read through a copy of the cursor, and the parser moves on only when they made a
    // colour.
    TCSSSpan rest{parser->fText, parser->fRemain};
    const tova_bool ok = TCSSParser_LexHexColor(parser, &rest, inout_tuple);
    if (ok) {
        parser->fText = rest.fText;
        parser->fRemain = rest.fLength;
    }
    return ok;
}

// ---- One value ------------------------------------------------------------------------------

namespace {

bool Allows(const TCSSPropEntry* e, int32_t bit) { return TCSSPropEntry_Allows(e, bit); }

// The kind a number is read as when its own kind is not allowed; -1 for none.
int32_t KindForNumber(const TCSSPropEntry* e, int32_t kind)
{
    // A number whose own kind is allowed keeps it. Percentages, lengths and other numbers with a
    // unit are not converted, whereas a plain number takes the first allowed kind in kOrder: for a
    // property that takes lengths and percentages, 10 is read as a length.
    if (Allows(e, kind)) return kind;
    if (kind == TOVA_CSS_KIND_REAL) kind = TOVA_CSS_KIND_INTEGER;
    if (kind != TOVA_CSS_KIND_INTEGER) return -1;
    static constexpr int32_t kOrder[] = {TOVA_CSS_KIND_INTEGER, TOVA_CSS_KIND_REAL,  TOVA_CSS_KIND_LENGTH,
                                         TOVA_CSS_KIND_ANGLE,   TOVA_CSS_KIND_TIME,  TOVA_CSS_KIND_FREQUENCY,
                                         TOVA_CSS_KIND_PERCENT};
    for (int32_t k : kOrder)
        if (Allows(e, k)) return k;
    return -1;
}

// The unit a plain number takes when read as the kind.
int32_t UnitForKind(int32_t kind)
{
    switch (kind) {
    case TOVA_CSS_KIND_ANGLE: return TOVA_CSS_UNIT_DEG;
    case TOVA_CSS_KIND_TIME: return TOVA_CSS_UNIT_MS;
    case TOVA_CSS_KIND_FREQUENCY: return TOVA_CSS_UNIT_HZ;
    default: return TOVA_CSS_UNIT_PX;
    }
}

bool IsPropertyOf(int32_t id, const int32_t* list, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (list[i] == id) return true;
    return false;
}

}  // namespace

tova_bool TCSSParser_ParseValue(TCSSParser* parser, TStyleTuple* inout_tuple, int32_t property_id, tova_bool in_list)
{
    const TCSSPropEntry* e = TCSSProp_Entry(property_id);
    if (!e || !AnyLeft(parser)) return tova_false;
    const Mark start = Save(parser);
    enum { kNone, kString, kURL, kDone } found = kNone;
    TCSSSpan text{};

    if (Allows(e, TOVA_CSS_KIND_STRING) && IsQuote(TCSSParser_PeekChar(parser)) &&
        TCSSParser_LexTokenString(parser, &text))
        found = kString;
    if (found == kNone && Allows(e, TOVA_CSS_FUNCTION_BIT + TOVA_CSS_FUNC_URL)) {
        if (TCSSParser_LexTokenURL(parser, &text)) found = kURL;
        else Restore(parser, start);
    }
    if (found == kNone) {
        int32_t kind = 0;
        int32_t value = 0;
        int32_t unit = 0;
        // A negative number for a property that forbids it is treated as no number at all, and the
        // text is tried again as an identifier or a colour.
        if (TCSSParser_LexDimension(parser, &kind, &value, &unit) &&
            (value >= 0 || !(e->fFlags & TOVA_CSS_PROP_NO_NEGATIVE))) {
            const int32_t as = KindForNumber(e, kind);
            if (as >= 0) {
                if (as != kind) {
                    // A real that is read as another kind loses its fraction first: 2.5 is 640,
                    // becomes 512, and as a length ends as 2 pixels.
                    if (kind == TOVA_CSS_KIND_REAL) value = value / 256 * 256;
                    unit = UnitForKind(as);
                }
                TCSSParser_NumberToTuple(as, unit, value, inout_tuple);
                found = kDone;
            }
        }
        // Going back also matters when a number was lexed but no kind fits. For a property that
        // takes colours and no numbers, "123456" is then read again as hex digits.
        if (found == kNone) Restore(parser, start);
    }
    if (found == kNone) {
        TCSSSpan ident{};
        if (!TCSSParser_LexIdent(parser, &ident)) ident = TCSSSpan{parser->fText, 0};
        if (Allows(e, TOVA_CSS_KIND_COLOR) && TCSSParser_ParseColor(parser, &ident, inout_tuple)) {
            found = kDone;
        } else if (ident.fLength == 0) {
            Restore(parser, start);
            return tova_false;
        } else if (TCSSParser_PeekChar(parser) == '(') {
            // The cast relies on the token being the first member of the keyword record. The
            // function must be marked as a value function and be allowed by the property.
            const TToken* f = TCSSTables_Lookup(TOVA_CSS_LEX_FUNCTION, ident.fText, ident.fLength);
            const auto* fn = reinterpret_cast<const TCSSFunctionKeyword*>(f);
            if (!fn || !(fn->fFlags & TOVA_CSS_FUNCTION_VALUE) || !Allows(e, TOVA_CSS_FUNCTION_BIT + f->fID)) {
                Restore(parser, start);
                return tova_false;
            }
            TCSSParser_AcceptChar(parser, '(');
            const char* arg = parser->fText;
            // What is kept is the bare argument up to the first ')', without the function's name;
            // it becomes a string tuple below.
            while (parser->fRemain > 0 && *parser->fText != ')') {
                ++parser->fText;
                --parser->fRemain;
            }
            text = TCSSSpan{arg, int32_t(parser->fText - arg)};
            if (!TCSSParser_AcceptChar(parser, ')')) {
                TCSSParser_ParseError(parser, "Value", "this function is not treminated by ')'");
                return tova_false;
            }
            found = kString;
        } else {
            const auto* k = reinterpret_cast<const TCSSValueKeyword*>(
                TCSSTables_Lookup(TOVA_CSS_LEX_VALUE, ident.fText, ident.fLength));
            if (k && (k->fFlags & TOVA_CSS_KEYWORD_VALUE) && Allows(e, TOVA_CSS_KEYWORD_BIT + k->fToken.fID)) {
                if (k->fEnum == TOVA_STYLE_ENUM_ANON) {
                    Restore(parser, start);
                    return tova_false;
                }
                const int32_t id = k->fToken.fID;
                static constexpr int32_t kWidths[] = {TOVA_TKID_CSSP_border_top_width, TOVA_TKID_CSSP_border_right_width,
                                                      TOVA_TKID_CSSP_border_bottom_width,
                                                      TOVA_TKID_CSSP_border_left_width, TOVA_TKID_CSSP_outline_width};
                int32_t size = 0;
                bool sized = false;
                // The property is tested before the keyword because medium means different things:
                // -5 for a font size, and the parser's fMediumWidth for a border or outline width.
                // Sized keywords are stored as integers with the pixel unit instead of as an enum.
                if (property_id == TOVA_TKID_CSSP_font_size) {
                    static constexpr struct {
                        int32_t fKeyword;
                        int32_t fSize;
                    } kSizes[] = {{TOVA_CSS_KW_XX_SMALL, -8}, {TOVA_CSS_KW_X_SMALL, -7}, {TOVA_CSS_KW_SMALL, -6},
                                  {TOVA_CSS_KW_MEDIUM, -5},   {TOVA_CSS_KW_LARGE, -4},   {TOVA_CSS_KW_X_LARGE, -3},
                                  {TOVA_CSS_KW_XX_LARGE, -2}};
                    for (const auto& s : kSizes)
                        if (s.fKeyword == id) size = s.fSize, sized = true;
                    if (!sized) SetUnit(inout_tuple, TOVA_STYLE_UNIT_NONE);
                } else if (IsPropertyOf(property_id, kWidths, 5)) {
                    if (id == TOVA_CSS_KW_THIN) size = parser->fThinWidth, sized = true;
                    if (id == TOVA_CSS_KW_MEDIUM) size = parser->fMediumWidth, sized = true;
                    if (id == TOVA_CSS_KW_THICK) size = parser->fThickWidth, sized = true;
                }
                if (sized) {
                    inout_tuple->fType = TOVA_STYLE_TUPLE_INTEGER;
                    SetUnit(inout_tuple, TOVA_STYLE_UNIT_PX);
                    inout_tuple->fEnum = TOVA_STYLE_ENUM_ANON;
                    inout_tuple->uObject.fInteger = size;
                } else {
                    // Only fEnum is written for an ordinary keyword; the type and the value stay
                    // as the caller had them.
                    inout_tuple->fEnum = k->fEnum;
                }
                found = kDone;
            } else if (Allows(e, TOVA_CSS_KIND_IDENT)) {
                text = ident;
                found = kString;
            } else {
                Restore(parser, start);
                return tova_false;
            }
        }
    }
    if (found == kString || found == kURL) {
        const uint32_t handle = found == kString ? TCSSParser_SpanToString(parser, &text).fId
                                                 : TCSSParser_SpanToURL(parser, &text).fId;
        if (!handle) {
            TCSSParser_ParseError(parser, "Value", "no memory");
            return tova_false;
        }
        inout_tuple->fType = found == kString ? TOVA_STYLE_TUPLE_STRING : TOVA_STYLE_TUPLE_URL;
        inout_tuple->fEnum = TOVA_STYLE_ENUM_ANON;
        inout_tuple->uObject.fInteger = int32_t(handle);
    }
    TCSSParser_SkipWhite(parser);
    // Outside a list, strict parsing lets a value be followed only by the end of the text, '!',
    // ';' or '}'. The tuple has been filled by then, so a caller must go by the result and not by
    // the tuple.
    if (Strict(parser) && !in_list && parser->fRemain > 0) {
        const uint8_t c = TCSSParser_PeekChar(parser);
        if (c != '!' && c != ';' && c != '}') return tova_false;
    }
    return tova_true;
}

}  // namespace tova2
