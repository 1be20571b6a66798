// CSS shorthand and special properties: the value readers of the page depot's
// class for the properties the generic reader does not read. A shorthand
// stores one declaration per part; a part the text leaves out is stored as a
// shorthand default or with its initial value.
#include <cstring>
#include <initializer_list>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_cssparser.h"

namespace {

// The length is counted by hand so that the whole lookup can run in a constant expression; the
// keyword constants and tables below are thereby fixed at compile time and cost no search while
// parsing.
constexpr int32_t Keyword(const char* name)
{
    int32_t n = 0;
    while (name[n]) ++n;
    return CSSKeyword_ValueId(name, n);
}

constexpr int32_t kInherit = Keyword("inherit"), kNone = Keyword("none"), kNormal = Keyword("normal"),
                  kLeft = Keyword("left"), kRight = Keyword("right"),
                  kTop = Keyword("top"), kBottom = Keyword("bottom"), kCenter = Keyword("center");

// Percentages in a scalar pair are held in thousandths, marked by the float bit: 50% is the value
// 50000 with this flag. Code that writes a percentage with this flag has to multiply by 1000
// first.
constexpr uint16_t kPercentThousandths = TOVA_STYLE_UNIT_PERCENT | TOVA_STYLE_SCALARPAIR_FLOAT;

void Error(TCSSParser* p, const char* construct, const char* message)
{
    TCSSParser_ReportError(p, "Parse", construct, message);
}

void SkipSpace(TCSSParser* p) { TCSSParser_SkipSpace(p); }

// Whether the value ends here: the end of the text or one of "!;}" after white space.
bool AtTerminator(TCSSParser* p)
{
    // Skipping white space is a wanted side effect: when the answer is false, the cursor stands on
    // the next token, and the part loops read from there without skipping again. A "!" counts as
    // an end because it starts the priority, which is not part of the value.
    SkipSpace(p);
    if (p->fRest <= 0) return true;
    const uint8_t c = uint8_t(p->fCursor[0]);
    return c == '!' || c == ';' || c == '}';
}

// A declaration that keeps this bit goes to the store marked as a shorthand default. A reader
// therefore calls this for each part that is to be stored as an ordinary value. The cast is needed
// because the complement is computed as an int.
void ClearDefault(TCSSDecl* decl) { decl->fFlag &= uint16_t(~TOVA_CSS_DECL_SHORTHAND_DEFAULT); }

void InitParts(TCSSDecl* decls, TCSSValue* values, const int32_t* parts, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) TCSSParser_InitDeclaration(&decls[i], &values[i], parts[i]);
}

// Every part at its default, then `inherit` for every part, the parts
// stored as ordinary values: true when the text is `inherit`, with what the
// store answered.
bool StartParts(TCSSParser* p, TCSSDecl* decls, TCSSValue* values, const int32_t* parts, int32_t count,
                tova_pix* io_list, tova_bool* out_stored)
{
    // The parts are set up before the test for the keyword because the caller goes on with them
    // when this returns false. Property ids, tuple types and default flags are then already in
    // place.
    InitParts(decls, values, parts, count);
    // The keyword is matched without a value to fill, since a single word here stands for all the
    // parts; the loop below writes the enum into each of them.
    if (!TCSSParser_MatchKeyword(p, nullptr, kInherit)) return false;
    for (int32_t i = 0; i < count; ++i) {
        values[i].fTuple.fEnum = TOVA_STYLE_ENUM_INHERIT;
        ClearDefault(&decls[i]);
    }
    *out_stored = TCSSParser_CommitDeclarations(p, count, decls, values, io_list);
    // True means only that the text was taken as `inherit`. The store may still have refused it,
    // so callers return the stored answer and must not read on.
    return true;
}

const TCSSValueKeyword* KeywordAt(TCSSParser* p)
{
    // Null has two causes: no identifier at the cursor, or an identifier that is no value keyword.
    // In the second case the word has already been read, so a caller that wants to try something
    // else must take a mark first and rewind.
    TCSSToken ident{};
    if (!TCSSParser_LexTokenIdent(p, &ident)) return nullptr;
    return TCSSParser_FindValueKeyword(p, ident.fText, ident.fLength);
}

// An explicit keyword value of a part (its enum, the part's own tuple type).
void SetKeyword(TCSSDecl* decl, TCSSValue* value, uint8_t style_enum)
{
    value->fTuple.fEnum = style_enum;
    ClearDefault(decl);
}

// The flag of a scalar-pair or clip component made from a number tuple.
uint16_t ComponentFlag(const TStyleTuple& t)
{
    // Inside a pair or a clip rectangle the tuple type names the whole value, so it can no longer
    // tell a whole number from thousandths. That difference moves into the float bit here, next to
    // the unit bits.
    return uint16_t((t.fFlag & TOVA_STYLE_UNITMASK) | (t.fType == TOVA_STYLE_TUPLE_FLOAT ? TOVA_STYLE_SCALARPAIR_FLOAT : 0));
}

// A number of the kinds a position or spacing takes (unitless ones as pixels,
// non-zero only under leniency 0x1) as a component; false leaves the cursor.
// A property that refuses negative numbers refuses a negative component.
bool ReadComponent(TCSSParser* p, bool percent_ok, bool negative_ok, uint16_t* out_flag, int32_t* out_value)
{
    // Each refusal below goes back to this mark, so a caller can try another reading at the same
    // place without taking a mark of its own.
    const TCSSParserMark start = TCSSParser_Mark(p);
    TCSSNumber n{};
    if (!TCSSParser_LexDimension(p, &n)) {
        TCSSParser_Rewind(p, start);
        return false;
    }
    TStyleTuple t{};
    switch (n.fKind) {
    case TOVA_CSS_KIND_INTEGER:
    case TOVA_CSS_KIND_REAL:
        // A zero needs no unit and passes in either mode. With the leniency bit, "5" is read as
        // 5px; without it the number is refused and the cursor returns to where it was.
        if (n.fThousandths != 0 && !(p->fLeniency & TOVA_CSS_LENIENT_UNITLESS)) {
            TCSSParser_Rewind(p, start);
            return false;
        }
        // The kind is changed from a plain number to a length in pixels, so the component comes
        // out with a unit, the same as if "px" had been written.
        TCSSParser_MakeNumberValue(TOVA_CSS_KIND_LENGTH, TOVA_CSS_UNIT_PX, n.fInteger, n.fThousandths, &t);
        break;
    case TOVA_CSS_KIND_PERCENT:
        if (!percent_ok) {
            TCSSParser_Rewind(p, start);
            return false;
        }
        [[fallthrough]];
    case TOVA_CSS_KIND_LENGTH:
        TCSSParser_MakeNumberValue(n.fKind, n.fUnit, n.fInteger, n.fThousandths, &t);
        break;
    // The other kinds of number, such as angles and times, have no meaning as a distance and are
    // refused, even when the value is zero.
    default:
        TCSSParser_Rewind(p, start);
        return false;
    }
    // The sign is tested on the converted word, which works the same for whole numbers and
    // thousandths. The outputs are written after this test, so a refused number leaves the
    // caller's variables as they were.
    if (!negative_ok && TStyleTuple_Word(&t, 0) < 0) {
        TCSSParser_Rewind(p, start);
        return false;
    }
    *out_flag = ComponentFlag(t);
    *out_value = TStyleTuple_Word(&t, 0);
    return true;
}

// The raw value text from the cursor to the next value terminator, strings
// taken whole so that a terminator inside quotes does not end it, trailing
// white space left out.
TCSSToken RawText(TCSSParser* p)
{
    SkipSpace(p);
    const char* start = p->fCursor;
    uint8_t c = 0;
    while (TCSSParser_NextSignificantChar(p, tova_true, &c) && c != '!' && c != ';' && c != '}')
        TCSSParser_Advance(p, 1);
    // Only the length shrinks in the loop below; the cursor stays at the terminator, behind the
    // trailing white space. The length comes from the cursor's movement, so comments passed on the
    // way are still inside the text, and RawTextString takes them out.
    int32_t length = int32_t(p->fCursor - start);
    while (length > 0 && (tova_ctype_table[uint8_t(start[length - 1])] & TOVA_CTYPE_SPACE)) --length;
    // The token points into the text being parsed and is no copy, so it can be used only as long
    // as that text is there.
    return {start, length};
}

// The string value of a raw text: its comments are no part of it.
TFixedString RawTextString(TCSSParser* p, const TCSSToken& text)
{
    char* plain = nullptr;
    int32_t length = 0;
    // The result tells three cases apart: below zero is a failure and gives the nil string, 1
    // means a buffer was allocated that has to be freed here, and other values leave nothing to
    // free.
    const int32_t r = CSSLex_StripComments(text.fText, text.fLength, p->fCharset, &plain, &length);
    if (r < 0) return tova_handle_nil;
    const TCSSToken stripped{plain, length};
    // The string has to be made before the buffer is freed, because the token handed over still
    // points into that buffer.
    const TFixedString string = TCSSParser_LexFixedString(p, &stripped);
    if (r == 1) tova_std_memory_free(plain);
    return string;
}

// The type is set as well as the enum, because the declaration may have been set up with another
// tuple type. The tuple holds the string by its id alone, in payload word 0.
void SetString(TCSSValue* value, TFixedString string)
{
    value->fTuple.fType = TOVA_STYLE_TUPLE_STRING;
    value->fTuple.fEnum = TOVA_STYLE_ENUM_ANON;
    value->fTuple.fFlag = 0;
    TStyleTuple_SetWord(&value->fTuple, 0, int32_t(string.fId));
}

// One declaration of `property` made and stored by `read`.
template <typename Read>
tova_bool StoreOne(TCSSParser* p, int32_t property, tova_pix* io_list, Read read)
{
    // Declaration and value live on the stack for this one call. The reader must clear the default
    // flag itself if the value is to count as an ordinary one; when it returns false, nothing
    // reaches the store.
    TCSSDecl decl;
    TCSSValue value;
    TCSSParser_InitDeclaration(&decl, &value, property);
    if (!read(&decl, &value)) return tova_false;
    return TCSSParser_CommitDeclarations(p, 1, &decl, &value, io_list);
}

// ---- Part lists --------------------------------------------------------------------------------

constexpr int32_t kMarginParts[4] = {TOVA_TKID_CSSP_margin_top, TOVA_TKID_CSSP_margin_right,
                                     TOVA_TKID_CSSP_margin_bottom, TOVA_TKID_CSSP_margin_left};
constexpr int32_t kPaddingParts[4] = {TOVA_TKID_CSSP_padding_top, TOVA_TKID_CSSP_padding_right,
                                      TOVA_TKID_CSSP_padding_bottom, TOVA_TKID_CSSP_padding_left};
// The border's groups: widths, styles, colours, each by side top, right, bottom, left.
constexpr int32_t kBorderParts[12] = {
    TOVA_TKID_CSSP_border_top_width,  TOVA_TKID_CSSP_border_right_width, TOVA_TKID_CSSP_border_bottom_width,
    TOVA_TKID_CSSP_border_left_width, TOVA_TKID_CSSP_border_top_style,   TOVA_TKID_CSSP_border_right_style,
    TOVA_TKID_CSSP_border_bottom_style, TOVA_TKID_CSSP_border_left_style, TOVA_TKID_CSSP_border_top_color,
    TOVA_TKID_CSSP_border_right_color, TOVA_TKID_CSSP_border_bottom_color, TOVA_TKID_CSSP_border_left_color};

// The three border shorthands share one table: its first four entries are the widths, offset 4
// starts the styles and offset 8 the colours. Each returned pointer therefore leads to four ids in
// the order top, right, bottom, left, which ParseFourSides counts on. Null means the property has
// no four sides.
const int32_t* FourSideParts(int32_t property)
{
    switch (property) {
    case TOVA_TKID_CSSP_margin: return kMarginParts;
    case TOVA_TKID_CSSP_padding: return kPaddingParts;
    case TOVA_TKID_CSSP_border_width: return kBorderParts;
    case TOVA_TKID_CSSP_border_style: return kBorderParts + 4;
    case TOVA_TKID_CSSP_border_color: return kBorderParts + 8;
    default: return nullptr;
    }
}

// The number is an index into a group of kBorderParts, so it must follow the order of that table.
// Ids other than the three named ones count as the left side, so this is meant only for the four
// border side properties.
int32_t SideOf(int32_t property)
{
    switch (property) {
    case TOVA_TKID_CSSP_border_top: return 0;
    case TOVA_TKID_CSSP_border_right: return 1;
    case TOVA_TKID_CSSP_border_bottom: return 2;
    default: return 3;
    }
}

// ---- Position ------------------------------------------------------------------------------------

// A position keyword's axis (0 horizontal, 1 vertical, 2 centre) and percentage.
bool PositionKeyword(int32_t id, int32_t* out_axis, int32_t* out_percent)
{
    // The outputs are written only when the word is a position keyword. The percentage is a whole
    // number here; ParsePosition multiplies it by 1000 when it builds the pair.
    if (id == kLeft || id == kRight) {
        *out_axis = 0;
        *out_percent = id == kLeft ? 0 : 100;
    } else if (id == kTop || id == kBottom) {
        *out_axis = 1;
        *out_percent = id == kTop ? 0 : 100;
    } else if (id == kCenter) {
        *out_axis = 2;
        *out_percent = 50;
    } else {
        return false;
    }
    return true;
}

// fNumber decides which of the other fields count. For a number the axis stays 0, which would
// otherwise mean horizontal, so fNumber has to be tested before fAxis is looked at.
struct PositionToken {
    bool fNumber;
    int32_t fAxis, fPercent;  // keywords
    uint16_t fFlag;           // numbers
    int32_t fValue;
};

bool ReadPositionToken(TCSSParser* p, PositionToken* out)
{
    *out = {};
    // The number is tried first and needs no mark here, as ReadComponent puts the cursor back
    // itself. A position takes percentages as well as negative values, hence the two true
    // arguments.
    if (ReadComponent(p, true, true, &out->fFlag, &out->fValue)) {
        out->fNumber = true;
        return true;
    }
    // The keyword attempt does need a mark, because KeywordAt may have read a word that turns out
    // not to name a position, such as "repeat" in a background.
    const TCSSParserMark start = TCSSParser_Mark(p);
    const TCSSValueKeyword* k = KeywordAt(p);
    if (k && PositionKeyword(k->fToken.fID, &out->fAxis, &out->fPercent)) return true;
    TCSSParser_Rewind(p, start);
    return false;
}

}  // namespace

// ---- Support operations ----------------------------------------------------------------------------

int32_t TCSSParser_ParseFourSides(TCSSParser* parser, TCSSValue values[4], const int32_t parts[4],
                                  TCSSPartReaderProc read)
{
    // The answer is the number of leading values ready to be stored: 4 after a full expansion,
    // fewer when unknown text cut the list short under leniency, and 0 when the text is refused.
    TCSSParser* p = parser;
    if (TCSSParser_MatchKeyword(p, nullptr, kInherit)) {
        for (int32_t i = 0; i < 4; ++i) values[i].fTuple.fEnum = TOVA_STYLE_ENUM_INHERIT;
        return 4;
    }
    int32_t count = 0;
    // The terminator is tested before each read, so a short list ends without calling the reader
    // on nothing. A fifth value is not read by this loop; it is left over and judged as remaining
    // text below.
    while (count < 4 && !AtTerminator(p) && read(p, &values[count], parts[count], tova_true)) {
        ++count;
        SkipSpace(p);
        if ((p->fLeniency & TOVA_CSS_LENIENT_COMMAS) && TCSSParser_LexChar(p, ',')) SkipSpace(p);
    }
    SkipSpace(p);
    // Text is left over when the cursor is neither at the end, nor at ";" or "}", nor at a
    // priority. Reading may have stopped there because a value was unknown or because four sides
    // were already full.
    const bool rest = p->fRest > 0 && p->fCursor[0] != ';' && p->fCursor[0] != '}' &&
                      !TCSSParser_LexTokenImportant(p, tova_true);
    // For "1px 2px foo" three outcomes are possible. With leniency for trailing text, the two
    // values are expanded to four sides. With leniency for unknown text alone, the answer is 2 and
    // only top and right are stored. With neither, the answer is 0 and nothing is stored.
    if (rest && !(p->fLeniency & TOVA_CSS_LENIENT_TRAILING_TEXT))
        return (p->fLeniency & TOVA_CSS_LENIENT_SKIP_UNKNOWN) ? count : 0;
    // A missing side copies the opposite one, and a missing right side copies the top. "1px 2px"
    // becomes 1, 2, 1, 2 and "1px 2px 3px" becomes 1, 2, 3, 2, in the order top, right, bottom,
    // left.
    switch (count) {
    case 0: return 0;
    case 1: values[1] = values[2] = values[3] = values[0]; break;
    case 2:
        values[2] = values[0];
        values[3] = values[1];
        break;
    case 3: values[3] = values[1]; break;
    default: break;
    }
    return 4;
}

tova_bool TCSSParser_ParseBorderGroup(TCSSParser* parser, int32_t sides, TCSSDecl* decls, TCSSValue* values)
{
    // The text holds one value for the whole group, so it is read once, under the property id of
    // the first side. The declarations must already be initialised, since that id comes from them.
    // On failure the flags are untouched and the group still counts as not given.
    if (!TCSSParser_ParseValue(parser, &values[0], int32_t(decls[0].fPropId), tova_true)) return tova_false;
    for (int32_t s = 0; s < sides; ++s) {
        ClearDefault(&decls[s]);
        if (s > 0) values[s] = values[0];
    }
    return tova_true;
}

tova_bool TCSSParser_ParseBorderCommon(TCSSParser* parser, int32_t sides, const int32_t* parts, TCSSDecl* decls,
                                       TCSSValue* values, tova_pix* io_list)
{
    TCSSParser* p = parser;
    // Widths, styles and colours lie one after the other, each group `sides` long. With 4 sides,
    // the styles start at index 4 and the colours at 8; with 1 side, they start at 1 and 2. The
    // caller's arrays must have room for this many entries.
    const int32_t count = 3 * sides;
    tova_bool stored = tova_false;
    if (StartParts(p, decls, values, parts, count, io_list, &stored)) return stored;
    // The error bit is cleared here so that the test after the loop sees only errors raised while
    // this shorthand was being read.
    p->fFlags &= ~TOVA_CSS_PARSER_ERROR;
    bool given[3] = {false, false, false};
    while (!AtTerminator(p)) {
        bool read = false;
        // The parts may come in any order, so each piece of text is offered to the groups not yet
        // filled. A group takes one value only: in "1px 2px" the second width finds no group left
        // to take it, and the whole declaration is refused.
        for (int32_t g = 0; g < 3 && !read; ++g)
            if (!given[g] && TCSSParser_ParseBorderGroup(p, sides, decls + g * sides, values + g * sides))
                read = given[g] = true;
        if (!read) {
            Error(p, "BorderCommon", "unknown token type");
            return tova_false;
        }
    }
    // A group's reader may have raised an error even though another group then took the text, so
    // the bit is tested once more before anything is stored.
    if (p->fFlags & TOVA_CSS_PARSER_ERROR) return tova_false;
    // All parts go to the store, including those the text left out. "border: solid" stores twelve
    // declarations: four styles as ordinary values, and the widths and colours still marked as
    // shorthand defaults.
    return TCSSParser_CommitDeclarations(p, count, decls, values, io_list);
}

tova_bool TCSSParser_ParseOutlinePart(TCSSParser* parser, TCSSDecl* decl, TCSSValue* value)
{
    // This is the border group for a single declaration. The flag is cleared after a successful
    // read only, so a failed try leaves the part at its default for the next piece of text.
    if (!TCSSParser_ParseValue(parser, value, int32_t(decl->fPropId), tova_true)) return tova_false;
    ClearDefault(decl);
    return tova_true;
}

tova_bool TCSSParser_ParsePosition(TCSSParser* parser, TCSSValue* value)
{
    TCSSParser* p = parser;
    // Two marks are kept: this one undoes the whole position when its two words contradict each
    // other, the later one undoes just the search for a second word.
    const TCSSParserMark start = TCSSParser_Mark(p);
    PositionToken a, b;
    if (!ReadPositionToken(p, &a)) return tova_false;
    // The mark lies before the white space, so when no second token follows, the cursor ends
    // directly behind the first one.
    const TCSSParserMark after_first = TCSSParser_Mark(p);
    SkipSpace(p);
    const bool two = ReadPositionToken(p, &b);
    if (!two) TCSSParser_Rewind(p, after_first);

    // Both axes start at 50%, so an axis the text does not mention ends up centred. "left" gives x
    // 0 and y 50000; "10px" gives x 10px and y 50%.
    uint16_t fx = kPercentThousandths, fy = kPercentThousandths;
    int32_t x = 50000, y = 50000;
    bool ok = true;
    if (a.fNumber && (!two || b.fNumber)) {
        fx = a.fFlag;
        x = a.fValue;
        if (two) {
            fy = b.fFlag;
            y = b.fValue;
        }
    } else if (a.fNumber) {
        // A number, then the vertical keyword.
        ok = b.fAxis != 0;
        // The first number is the horizontal offset, so the keyword after it may name the vertical
        // axis or the centre. "10px bottom" gives x 10px and y 100000, while "10px left" is
        // refused.
        fx = a.fFlag;
        x = a.fValue;
        y = b.fPercent * 1000;
    } else if (two && b.fNumber) {
        // The horizontal keyword, then a number.
        ok = a.fAxis != 1;
        // The same rule the other way round: the keyword has to fit the horizontal axis because
        // the number behind it is the vertical offset. "right 20px" gives x 100000 and y 20px;
        // "top 20px" is refused.
        x = a.fPercent * 1000;
        fy = b.fFlag;
        y = b.fValue;
    } else {
        // Keywords only, in either order; a centre fills the other axis.
        const PositionToken* h = nullptr;
        const PositionToken* v = nullptr;
        for (const PositionToken* k : {&a, two ? &b : nullptr}) {
            // A centre needs no slot, as the 50% for its axis is already in place. That is why
            // "center top" and "top center" come out the same, with x 50000 and y 0.
            if (!k || k->fAxis == 2) continue;
            const PositionToken*& slot = k->fAxis == 0 ? h : v;
            // Two words for the same axis, as in "left right" or "top top", make the position
            // invalid; otherwise the second would silently replace the first.
            if (slot) ok = false;
            slot = k;
        }
        if (h) x = h->fPercent * 1000;
        if (v) y = v->fPercent * 1000;
    }
    if (!ok) {
        TCSSParser_Rewind(p, start);
        return tova_false;
    }
    // The value is written only after all checks have passed. The background reader depends on
    // this: it tries a position on text that may belong to another part, and a failed try must
    // leave its value alone.
    TStyleTuple& t = value->fTuple;
    t.fType = TOVA_STYLE_TUPLE_SCALARPAIR;
    t.fEnum = TOVA_STYLE_ENUM_ANON;
    t.fFlag = 0;
    TStyleTuple_SetPair(&t, x, y, fx, fy);
    return tova_true;
}

tova_bool TCSSParser_ParseFamilyText(TCSSParser* parser, TCSSValue* value)
{
    const TCSSParserMark start = TCSSParser_Mark(parser);
    // The list of families is not split: everything up to the terminator, commas and quotes
    // included, becomes one string.
    const TCSSToken text = RawText(parser);
    if (text.fLength == 0) {
        TCSSParser_Rewind(parser, start);
        return tova_false;
    }
    SetString(value, RawTextString(parser, text));
    return tova_true;
}

// ---- Four sides -------------------------------------------------------------------------------------

tova_bool TCSSParser_ParsePropFourSides(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    const int32_t* parts = FourSideParts(property);
    if (!parts) return tova_false;
    TCSSDecl decls[4];
    TCSSValue values[4];
    InitParts(decls, values, parts, 4);
    // The flags are cleared before anything is read, because the expansion leaves no side at a
    // default: a side that is stored has a value from the text.
    for (TCSSDecl& d : decls) ClearDefault(&d);
    const int32_t count = TCSSParser_ParseFourSides(parser, values, parts, TCSSParser_ParseValue);
    if (count == 0) return tova_false;
    // The count may be below 4 when the reader stopped early under leniency. Only that many
    // leading declarations are then stored, and the other sides are left out.
    return TCSSParser_CommitDeclarations(parser, count, decls, values, io_list);
}

tova_bool TCSSParser_ParsePropBorderColor(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    return TCSSParser_ParsePropFourSides(parser, property, io_list);
}

// ---- Borders and outline ------------------------------------------------------------------------------

tova_bool TCSSParser_ParsePropBorder(TCSSParser* parser, int32_t, tova_pix* io_list)
{
    TCSSDecl decls[12];
    TCSSValue values[12];
    return TCSSParser_ParseBorderCommon(parser, 4, kBorderParts, decls, values, io_list);
}

tova_bool TCSSParser_ParsePropBorderSide(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    const int32_t side = SideOf(property);
    // One entry is picked from each group of the border table. For the right border, side 1, these
    // are the entries 1, 5 and 9: its width, its style and its colour, in the order
    // ParseBorderCommon expects.
    const int32_t parts[3] = {kBorderParts[side], kBorderParts[4 + side], kBorderParts[8 + side]};
    TCSSDecl decls[3];
    TCSSValue values[3];
    return TCSSParser_ParseBorderCommon(parser, 1, parts, decls, values, io_list);
}

tova_bool TCSSParser_ParseOutlineCommon(TCSSParser* parser, int32_t, tova_pix* io_list)
{
    TCSSParser* p = parser;
    static constexpr int32_t kParts[3] = {TOVA_TKID_CSSP_outline_color, TOVA_TKID_CSSP_outline_style,
                                          TOVA_TKID_CSSP_outline_width};
    TCSSDecl decls[3];
    TCSSValue values[3];
    tova_bool stored = tova_false;
    if (StartParts(p, decls, values, kParts, 3, io_list, &stored)) return stored;
    // From here on the outline is read like a border with one side: the error bit starts clean,
    // each part is taken once in any order, and an error raised on the way stops the store.
    p->fFlags &= ~TOVA_CSS_PARSER_ERROR;
    bool given[3] = {false, false, false};
    while (!AtTerminator(p)) {
        bool read = false;
        for (int32_t i = 0; i < 3 && !read; ++i)
            if (!given[i] && TCSSParser_ParseOutlinePart(p, &decls[i], &values[i])) read = given[i] = true;
        if (!read) {
            Error(p, "OutlineCommon", "unknown token type");
            return tova_false;
        }
    }
    if (p->fFlags & TOVA_CSS_PARSER_ERROR) return tova_false;
    // A part that was not given goes to the store with its default flag still set, unlike in the
    // background and font readers, which clear the flag for every part.
    return TCSSParser_CommitDeclarations(p, 3, decls, values, io_list);
}

// ---- Background -----------------------------------------------------------------------------------------

tova_bool TCSSParser_ParsePropBackground(TCSSParser* parser, int32_t, tova_pix* io_list)
{
    TCSSParser* p = parser;
    // The position stands last among the parts because it has its own reader; the loop over the
    // parts for the generic reader simply stops before it.
    enum { kImage, kAttachment, kColor, kRepeat, kPosition, kParts };
    static constexpr int32_t kIds[kParts] = {TOVA_TKID_CSSP_background_image, TOVA_TKID_CSSP_background_attachment,
                                             TOVA_TKID_CSSP_background_color, TOVA_TKID_CSSP_background_repeat,
                                             TOVA_TKID_CSSP_background_position};
    TCSSDecl decls[kParts];
    TCSSValue values[kParts];
    tova_bool stored = tova_false;
    if (StartParts(p, decls, values, kIds, kParts, io_list, &stored)) return stored;
    bool given[kParts] = {};
    while (!AtTerminator(p)) {
        bool read = false;
        // The position is tried first, and on failure the text goes on to the other four. This
        // works because ParsePosition restores the cursor and leaves the value alone when it
        // fails. Once a position is given, a second one finds no taker and the declaration is
        // refused.
        if (!given[kPosition] && TCSSParser_ParsePosition(p, &values[kPosition])) {
            read = given[kPosition] = true;
        } else {
            for (int32_t i = kImage; i < kPosition && !read; ++i)
                if (!given[i] && TCSSParser_ParseValue(p, &values[i], kIds[i], tova_true)) read = given[i] = true;
        }
        if (!read) {
            Error(p, "PropBackground", "unknown token type");
            return tova_false;
        }
    }
    // From here each part the text left out gets its initial value explicitly. "background: red"
    // thus also resets image, attachment, repeat and position, and does not leave them to an
    // earlier declaration.
    if (!given[kImage]) values[kImage].fTuple.fEnum = TOVA_STYLE_ENUM_NONE;
    if (!given[kAttachment]) values[kAttachment].fTuple.fEnum = TOVA_STYLE_ENUM_SCROLL;
    if (!given[kColor]) {
        TStyleTuple& t = values[kColor].fTuple;
        t.fType = TOVA_STYLE_TUPLE_COLOR;
        t.fFlag = TOVA_STYLE_COLOR_HEX6;
        TStyleTuple_SetWord(&t, 0, int32_t(TOVA_STYLE_COLOR_TRANSPARENT));
    }
    if (!given[kRepeat]) values[kRepeat].fTuple.fEnum = TOVA_STYLE_ENUM_REPEAT;
    if (!given[kPosition]) {
        TStyleTuple& t = values[kPosition].fTuple;
        t.fType = TOVA_STYLE_TUPLE_SCALARPAIR;
        // A position left out altogether is 0% 0%, the top left corner. This differs from a
        // position with just one word, where ParsePosition centres the other axis.
        TStyleTuple_SetPair(&t, 0, 0, kPercentThousandths, kPercentThousandths);
    }
    // With the initial values filled in, no part is a mere default any longer, so all five are
    // stored as ordinary values.
    for (TCSSDecl& d : decls) ClearDefault(&d);
    return TCSSParser_CommitDeclarations(p, kParts, decls, values, io_list);
}

tova_bool TCSSParser_ParsePropBackgroundPosition(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    return StoreOne(parser, property, io_list, [parser](TCSSDecl* decl, TCSSValue* value) {
        // As a property of its own, the position must be the whole value, so the end is tested
        // too: "left foo" is an error here. In the shorthand the same text would leave "foo" for
        // the other parts.
        if (TCSSParser_MatchKeyword(parser, value, kInherit) ||
            (TCSSParser_ParsePosition(parser, value) && AtTerminator(parser))) {
            ClearDefault(decl);
            return true;
        }
        Error(parser, "PropBackgroundPosition", "unknown token type");
        return false;
    });
}

// ---- Fonts ------------------------------------------------------------------------------------------------

tova_bool TCSSParser_ParsePropFont(TCSSParser* parser, int32_t, tova_pix* io_list)
{
    TCSSParser* p = parser;
    enum { kStyle, kVariant, kWeight, kSize, kLineHeight, kFamily, kStretch, kSizeAdjust, kParts };
    // Stretch and size adjustment cannot be written in the shorthand, but they are in the list so
    // that a font declaration resets them along with the rest.
    static constexpr int32_t kIds[kParts] = {
        TOVA_TKID_CSSP_font_style,  TOVA_TKID_CSSP_font_variant, TOVA_TKID_CSSP_font_weight,
        TOVA_TKID_CSSP_font_size,   TOVA_TKID_CSSP_line_height,  TOVA_TKID_CSSP_font_family,
        TOVA_TKID_CSSP_font_stretch, TOVA_TKID_CSSP_font_size_adjust};
    static constexpr int32_t kSystemFonts[] = {Keyword("caption"),       Keyword("icon"),       Keyword("menu"),
                                               Keyword("message-box"),   Keyword("small-caption"),
                                               Keyword("status-bar")};
    TCSSDecl decls[kParts];
    TCSSValue values[kParts];
    tova_bool stored = tova_false;
    if (StartParts(p, decls, values, kIds, kParts, io_list, &stored)) return stored;
    const TCSSParserMark start = TCSSParser_Mark(p);
    if (const TCSSValueKeyword* k = KeywordAt(p)) {
        // A system font puts every font property back to its initial value.
        for (int32_t id : kSystemFonts)
            if (k->fToken.fID == id) return TCSSParser_CommitDeclarations(p, kParts, decls, values, io_list);
    }
    // The word just read may be an ordinary part, such as "bold", so the cursor goes back and the
    // loop reads it again.
    TCSSParser_Rewind(p, start);

    bool given[kParts] = {};
    bool size = false;
    // The size ends this loop, since what follows it can only be a line height or the family. If
    // the text ends before a size is found, the loop stops as well, and the missing family below
    // then refuses the declaration.
    while (!size && !AtTerminator(p)) {
        // "normal" is taken and leaves style, variant and weight as they are.
        if (TCSSParser_MatchKeyword(p, nullptr, kNormal)) continue;
        bool read = false;
        // These three are tried before the size, so a text that both weight and size would accept
        // goes to the weight. A part may come twice here, and the later value replaces the earlier
        // one.
        for (int32_t i = kStyle; i <= kWeight && !read; ++i)
            if (TCSSParser_ParseValue(p, &values[i], kIds[i], tova_true)) read = given[i] = true;
        if (!read && TCSSParser_ParseValue(p, &values[kSize], kIds[kSize], tova_true)) read = size = given[kSize] = true;
        if (!read) {
            Error(p, "PropFont", "unknown token type");
            return tova_false;
        }
    }
    SkipSpace(p);
    // In "12px/1.5 serif" the loop has stopped after 12px; the slash is taken here, 1.5 becomes
    // the line height and "serif" is left as the family.
    if (TCSSParser_LexChar(p, '/')) {
        SkipSpace(p);
        // A text after the slash that is no line height is left to the family.
        given[kLineHeight] = TCSSParser_ParseValue(p, &values[kLineHeight], kIds[kLineHeight], tova_true) != 0;
    }
    SkipSpace(p);
    // The family is the last part and takes all the remaining text, so it has to be read after
    // everything else.
    if (!TCSSParser_ParseFamilyText(p, &values[kFamily])) {
        Error(p, "PropFont", "font-family is required");
        return tova_false;
    }
    // The size is missing from this list because the code cannot get here without one: text that
    // ends before a size has no family either and was refused above.
    for (int32_t i : {kStyle, kVariant, kWeight, kLineHeight, kStretch})
        if (!given[i]) values[i].fTuple.fEnum = TOVA_STYLE_ENUM_NORMAL;
    values[kSizeAdjust].fTuple.fEnum = TOVA_STYLE_ENUM_NONE;
    for (TCSSDecl& d : decls) ClearDefault(&d);
    return TCSSParser_CommitDeclarations(p, kParts, decls, values, io_list);
}

tova_bool TCSSParser_ParsePropFontFamily(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    return StoreOne(parser, property, io_list, [parser](TCSSDecl* decl, TCSSValue* value) {
        // `inherit` has to be tested first. The family reader accepts any text that is not empty
        // and would otherwise store the word as the name of a font.
        if (!TCSSParser_MatchKeyword(parser, value, kInherit) && !TCSSParser_ParseFamilyText(parser, value))
            return false;
        ClearDefault(decl);
        return true;
    });
}

// ---- Lists and decorations ----------------------------------------------------------------------------------

tova_bool TCSSParser_ParsePropListStyle(TCSSParser* parser, int32_t, tova_pix* io_list)
{
    TCSSParser* p = parser;
    enum { kType, kPosition, kImage, kParts };
    static constexpr int32_t kIds[kParts] = {TOVA_TKID_CSSP_list_style_type, TOVA_TKID_CSSP_list_style_position,
                                             TOVA_TKID_CSSP_list_style_image};
    TCSSDecl decls[kParts];
    TCSSValue values[kParts];
    tova_bool stored = tova_false;
    if (StartParts(p, decls, values, kIds, kParts, io_list, &stored)) return stored;
    bool given[kParts] = {};
    bool none = false, any = false;
    while (!AtTerminator(p)) {
        int32_t part = -1;
        TCSSValue read;
        for (int32_t i = kType; i < kParts && part < 0; ++i) {
            // Each try works on a copy of the part's initialised value. A reader that fails
            // halfway, or a word that is refused afterwards, then leaves the real value as it was.
            read = values[i];
            if (TCSSParser_ParseValue(p, &read, kIds[i], tova_true)) part = i;
        }
        // Besides unknown text, this refuses a part that comes twice and an `inherit` among other
        // words. That keyword is valid only on its own, and StartParts has already dealt with that
        // case.
        if (part < 0 || given[part] || read.fTuple.fEnum == TOVA_STYLE_ENUM_INHERIT) {
            Error(p, "PropListStyle", "unknown token type");
            return tova_false;
        }
        any = true;
        if (read.fTuple.fEnum == TOVA_STYLE_ENUM_NONE) {
            none = true;
        } else {
            values[part] = read;
            given[part] = true;
        }
    }
    // An empty value stores nothing and reports no error.
    if (!any) return tova_false;
    if (none) {
        SetKeyword(&decls[kType], &values[kType], TOVA_STYLE_ENUM_NONE);
        SetKeyword(&decls[kImage], &values[kImage], TOVA_STYLE_ENUM_NONE);
        given[kType] = given[kImage] = true;
    }
    if (!given[kType]) values[kType].fTuple.fEnum = TOVA_STYLE_ENUM_DISC;
    if (!given[kPosition]) values[kPosition].fTuple.fEnum = TOVA_STYLE_ENUM_OUTSIDE;
    if (!given[kImage]) values[kImage].fTuple.fEnum = TOVA_STYLE_ENUM_NONE;
    for (TCSSDecl& d : decls) ClearDefault(&d);
    return TCSSParser_CommitDeclarations(p, kParts, decls, values, io_list);
}

tova_bool TCSSParser_ParsePropTextDecoration(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    return StoreOne(parser, property, io_list, [parser](TCSSDecl* decl, TCSSValue* value) {
        TCSSParser* p = parser;
        TStyleTuple& t = value->fTuple;
        // The type is set before the first keyword test, so the value is a bit flag tuple on each
        // path that succeeds.
        t.fType = TOVA_STYLE_TUPLE_BITFLAG;
        if (TCSSParser_MatchKeyword(p, value, kInherit)) {
            ClearDefault(decl);
            return true;
        }
        static constexpr struct {
            int32_t fKeyword;
            uint32_t fBit;
        } kWords[] = {{Keyword("underline"), TOVA_STYLE_TEXTDECOR_UNDERLINE},
                      {Keyword("overline"), TOVA_STYLE_TEXTDECOR_OVERLINE},
                      {Keyword("line-through"), TOVA_STYLE_TEXTDECOR_LINETHROUGH},
                      {Keyword("blink"), TOVA_STYLE_TEXTDECOR_BLINK}};
        // The words add up: "underline overline" sets both bits. If the only word is "none", the
        // result is 0, which still counts as a value given by the text.
        uint32_t bits = 0;
        while (!AtTerminator(p)) {
            const TCSSParserMark start = TCSSParser_Mark(p);
            TCSSToken ident{};
            // The length is tested too, so an identifier read with no text does not count as a
            // word. This matters for the leniency below, which may pass over a word but needs one
            // to have been read.
            const bool have_ident = TCSSParser_LexTokenIdent(p, &ident) && ident.fLength > 0;
            const TCSSValueKeyword* k = have_ident ? TCSSParser_FindValueKeyword(parser, ident.fText, ident.fLength) : nullptr;
            const int32_t id = k ? k->fToken.fID : -1;
            bool known = id == kNone;
            if (known) bits = 0;
            for (const auto& w : kWords)
                if (id == w.fKeyword) {
                    bits |= w.fBit;
                    known = true;
                }
            // Leniency skips unknown words but not other text such as numbers or punctuation.
            // Besides being wrong, such text might not move the cursor, and the loop would then
            // never end.
            if (!known && !(have_ident && (p->fLeniency & TOVA_CSS_LENIENT_SKIP_UNKNOWN))) {
                TCSSParser_Rewind(p, start);
                Error(p, "PropTextDecoration", "unknown token type");
                return false;
            }
            // The flag is cleared only for a known word. If leniency skipped everything in the
            // value, the declaration keeps its default mark.
            if (known) ClearDefault(decl);
        }
        TStyleTuple_SetWord(&t, 0, int32_t(bits));
        return true;
    });
}

// ---- Clip, spacing, cursor, content, access key --------------------------------------------------------------

tova_bool TCSSParser_ParsePropClip(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    return StoreOne(parser, property, io_list, [parser](TCSSDecl* decl, TCSSValue* value) {
        TCSSParser* p = parser;
        TCSSToken ident{};
        if (!TCSSParser_LexTokenIdent(p, &ident) || ident.fLength == 0) {
            Error(p, "PropClip", "no value");
            return false;
        }
        TStyleTuple& t = value->fTuple;
        // The word counts as the function only with an opening bracket after it. A bare "rect"
        // falls through the keyword tests and ends as an unexpected value.
        if (tova_ss_istreq_cs(ident.fText, ident.fLength, "rect") && TCSSParser_LexChar(p, '(')) {
            uint8_t flags[4];
            int32_t edges[4];
            for (int32_t edge = 0; edge < 4; ++edge) {
                if (edge > 0) {
                    // The comma between edges is optional: its absence costs no more than a debug
                    // message, so "rect(1px 2px 3px 4px)" is read like the form with commas.
                    SkipSpace(p);
                    if (!TCSSParser_LexChar(p, ',') && p->fDebugPrint)
                        p->fDebugPrint("TCSSParser_ParsePropClip: Commas can be ommited\n");
                }
                SkipSpace(p);
                TCSSValue part;
                TCSSDecl part_decl;
                // An edge accepts nearly what the property `top` accepts, so it is read by the
                // generic reader under that id. The declaration is a throwaway, needed only
                // because value and declaration are initialised together.
                TCSSParser_InitDeclaration(&part_decl, &part, TOVA_TKID_CSSP_top);
                const bool read = TCSSParser_ParseValue(p, &part, TOVA_TKID_CSSP_top, tova_true) != 0;
                const TStyleTuple& c = part.fTuple;
                const bool is_auto = read && c.fEnum == TOVA_STYLE_ENUM_AUTO;
                // `top` takes more than an edge may have. The test for the anonymous enum keeps
                // out keywords such as `inherit`, and the unit test keeps out percentages.
                const bool length = read && c.fEnum == TOVA_STYLE_ENUM_ANON &&
                                    (c.fFlag & TOVA_STYLE_UNITMASK) != TOVA_STYLE_UNIT_PERCENT;
                if (!is_auto && !length) {
                    Error(p, "PropClip", "rect function argument should be length or auto");
                    return false;
                }
                flags[edge] = is_auto ? uint8_t(TOVA_STYLE_CLIP_AUTO) : uint8_t(ComponentFlag(c));
                edges[edge] = is_auto ? 0 : TStyleTuple_Word(&c, 0);
            }
            SkipSpace(p);
            if (!TCSSParser_LexChar(p, ')')) {
                Error(p, "PropClip", "rect function should be closed by ')'");
                return false;
            }
            t.fType = TOVA_STYLE_TUPLE_CLIPRECT;
            t.fEnum = TOVA_STYLE_ENUM_ANON;
            t.fFlag = 0;
            // The payload holds one flag byte per edge at its start, then one word per edge. Edge
            // 2 has its flag in byte 2 and its length in word 3; word 0 is covered by the four
            // flag bytes, hence the 1 added to the index.
            memset(t.fPayload, 0, sizeof(t.fPayload));
            for (int32_t edge = 0; edge < 4; ++edge) {
                t.fPayload[edge] = flags[edge];
                TStyleTuple_SetWord(&t, 1 + edge, edges[edge]);
            }
        } else if (tova_ss_istreq_cs(ident.fText, ident.fLength, "inherit")) {
            t.fEnum = TOVA_STYLE_ENUM_INHERIT;
        } else if (tova_ss_istreq_cs(ident.fText, ident.fLength, "auto")) {
            t.fEnum = TOVA_STYLE_ENUM_AUTO;
        } else {
            Error(p, "PropClip", "unexpected value");
            return false;
        }
        ClearDefault(decl);
        return true;
    });
}

tova_bool TCSSParser_ParsePropBorderSpacing(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    TCSSParser* p = parser;
    TCSSDecl decl;
    TCSSValue value;
    TCSSParser_InitDeclaration(&decl, &value, property);
    if (!TCSSParser_MatchKeyword(p, &value, kInherit)) {
        uint16_t fx = 0, fy = 0;
        int32_t x = 0, y = 0;
        TCSSNumber probe{};
        const TCSSParserMark start = TCSSParser_Mark(p);
        const bool number = TCSSParser_LexDimension(p, &probe) != 0;
        TCSSParser_Rewind(p, start);
        // Text that does not begin with a number stores nothing.
        if (!number) return tova_true;
        // Whether negative spacing is allowed comes from the property table and is not fixed here.
        // The entry is used without a test, so the property id must be one the table knows.
        const bool negative_ok = !(CSSToken_PropertyById(property)->fFlags & TOVA_CSSP_NO_NEGATIVE);
        if (!ReadComponent(p, false, negative_ok, &fx, &x)) return tova_false;
        SkipSpace(p);
        const TCSSParserMark second = TCSSParser_Mark(p);
        // The look ahead separates two cases. If a number follows, it must be a valid second
        // spacing, so "2px 10%" is refused as a whole. If none follows, the first spacing counts
        // for both axes: "2px" is stored as 2px and 2px.
        if (TCSSParser_LexDimension(p, &probe)) {
            TCSSParser_Rewind(p, second);
            if (!ReadComponent(p, false, negative_ok, &fy, &y)) return tova_false;
        } else {
            TCSSParser_Rewind(p, second);
            fy = fx;
            y = x;
        }
        // Type and enum are written together with the pair, which is laid out as horizontal
        // spacing first, vertical second.
        value.fTuple.fType = TOVA_STYLE_TUPLE_SCALARPAIR;
        value.fTuple.fEnum = TOVA_STYLE_ENUM_ANON;
        TStyleTuple_SetPair(&value.fTuple, x, y, fx, fy);
    }
    ClearDefault(&decl);
    return TCSSParser_CommitDeclarations(p, 1, &decl, &value, io_list);
}

tova_bool TCSSParser_ParsePropCursor(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    return StoreOne(parser, property, io_list, [parser, property](TCSSDecl* decl, TCSSValue* value) {
        TCSSParser* p = parser;
        const TCSSParserMark start = TCSSParser_Mark(p);
        const TCSSPropertyEntry* entry = CSSToken_PropertyById(property);
        // Each round reads one entry of the list. An image leads to another round, a keyword ends
        // the reader with success, and leaving the loop by break means failure.
        for (;;) {
            SkipSpace(p);
            TCSSToken url{};
            if (TCSSParser_LexPeekChar(p) == 'u' || TCSSParser_LexPeekChar(p) == 'U') {
                const TCSSParserMark before = TCSSParser_Mark(p);
                // This test moves the cursor past the bracket, while the URL reader wants the
                // whole token from its first letter, hence the rewind. A word that merely starts
                // with "u" is rewound too and tried as a keyword.
                if (TCSSParser_LexPrefixI(p, "url(", 4)) {
                    TCSSParser_Rewind(p, before);
                    if (!TCSSParser_LexTokenURL(p, &url)) break;
                    // An optional hot spot of two unitless numbers.
                    bool numbers_ok = true;
                    for (int32_t i = 0; i < 2; ++i) {
                        SkipSpace(p);
                        TCSSNumber n{};
                        const TCSSParserMark at = TCSSParser_Mark(p);
                        if (!TCSSParser_LexDimension(p, &n)) {
                            TCSSParser_Rewind(p, at);
                            break;
                        }
                        // A number with a unit makes the hot spot invalid, but reading goes on;
                        // the verdict falls after the loop.
                        if (n.fKind != TOVA_CSS_KIND_INTEGER && n.fKind != TOVA_CSS_KIND_REAL) numbers_ok = false;
                    }
                    SkipSpace(p);
                    // An image must be followed by a comma and another entry, so a list that ends
                    // with an image is refused. Image and hot spot are checked but not kept:
                    // "url(a.cur) 4 4, pointer" stores just the keyword.
                    if (!numbers_ok || !TCSSParser_LexChar(p, ',')) break;
                    continue;
                }
                TCSSParser_Rewind(p, before);
            }
            const TCSSValueKeyword* k = KeywordAt(p);
            // Being a known word is not enough: it has to be usable as a value, have a style enum
            // of its own, and be among the keywords that the table lists for this property.
            if (!k || !(k->fUsage & TOVA_CSS_KEYWORD_VALUE) || k->fEnum == TOVA_STYLE_ENUM_ANON ||
                !TCSSPropertyEntry_AcceptsKeyword(entry, k->fToken.fID))
                break;
            value->fTuple.fType = TOVA_STYLE_TUPLE_ENUM;
            value->fTuple.fEnum = k->fEnum;
            ClearDefault(decl);
            return true;
        }
        // Success returns from inside the loop, so this point is reached on failure only. The
        // cursor goes back to the start of the value and nothing is stored.
        TCSSParser_Rewind(p, start);
        return false;
    });
}

tova_bool TCSSParser_ParsePropContent(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    return StoreOne(parser, property, io_list, [parser](TCSSDecl* decl, TCSSValue* value) {
        TCSSToken text{};
        TFixedString string = tova_handle_nil;
        const uint8_t c = TCSSParser_LexPeekChar(parser);
        if (c == '"' || c == '\'') {
            // Once a quote has been seen, the string must be readable and its handle must not be
            // nil; otherwise the declaration is dropped.
            if (!TCSSParser_LexTokenString(parser, &text)) return false;
            string = TCSSParser_LexFixedString(parser, &text);
            if (!string) return false;
        }
        // Any other text is left where it is for the declaration reader.
        SetString(value, string);
        ClearDefault(decl);
        return true;
    });
}

tova_bool TCSSParser_ParsePropAccesskey(TCSSParser* parser, int32_t property, tova_pix* io_list)
{
    return StoreOne(parser, property, io_list, [parser](TCSSDecl* decl, TCSSValue* value) {
        // The flag is cleared at once because each path below succeeds, and the value then counts
        // as given by the text.
        ClearDefault(decl);
        if (TCSSParser_MatchKeyword(parser, value, kNone)) return true;
        TCSSToken text{};
        const uint8_t c = TCSSParser_LexPeekChar(parser);
        // The peek comes first, so the string reader is called only on a quote. If it fails, the
        // text is taken raw up to the terminator instead.
        const bool quoted = (c == '"' || c == '\'') && TCSSParser_LexTokenString(parser, &text);
        if (!quoted) text = RawText(parser);
        // Empty text gives the nil string without a call. Text without quotes goes through
        // RawTextString because comments may still be in it, whereas the contents of a quoted
        // string are used as they are.
        SetString(value, text.fLength == 0 ? TFixedString(tova_handle_nil)
                         : quoted          ? TCSSParser_LexFixedString(parser, &text)
                                           : RawTextString(parser, text));
        return true;
    });
}

// This reader fails without touching the parser, so a property whose slot points here stores
// nothing. The parameters are there to fit the table's reader type.
tova_bool TCSSParser_RefuseProperty(TCSSParser*, int32_t, tova_pix*) { return tova_false; }

// ---- The depot's table --------------------------------------------------------------------------------------

namespace {

// The table is built at compile time and indexed by property id. It starts zeroed, so an id not
// named below has a null slot and no special reader. An id outside the table would stop the build,
// as constant evaluation does not allow the write.
constexpr auto kDepotValueParsers = [] {
    struct Table {
        TCSSValueParserProc fSlots[TOVA_CSS_PROPERTY_COUNT];
    } t{};
    // Several ids can share one reader, which then tells them apart by the property id it is
    // passed. If an id is named twice, the later call wins.
    auto set = [&t](std::initializer_list<int32_t> ids, TCSSValueParserProc reader) {
        for (int32_t id : ids) t.fSlots[id] = reader;
    };
    set({TOVA_TKID_CSSP_background}, TCSSParser_ParsePropBackground);
    set({TOVA_TKID_CSSP_background_position}, TCSSParser_ParsePropBackgroundPosition);
    set({TOVA_TKID_CSSP_border}, TCSSParser_ParsePropBorder);
    set({TOVA_TKID_CSSP_border_top, TOVA_TKID_CSSP_border_right, TOVA_TKID_CSSP_border_bottom,
         TOVA_TKID_CSSP_border_left},
        TCSSParser_ParsePropBorderSide);
    set({TOVA_TKID_CSSP_border_color}, TCSSParser_ParsePropBorderColor);
    set({TOVA_TKID_CSSP_border_style, TOVA_TKID_CSSP_border_width, TOVA_TKID_CSSP_margin, TOVA_TKID_CSSP_padding},
        TCSSParser_ParsePropFourSides);
    set({TOVA_TKID_CSSP_font}, TCSSParser_ParsePropFont);
    set({TOVA_TKID_CSSP_font_family}, TCSSParser_ParsePropFontFamily);
    set({TOVA_TKID_CSSP_list_style}, TCSSParser_ParsePropListStyle);
    set({TOVA_TKID_CSSP_outline}, TCSSParser_ParseOutlineCommon);
    set({TOVA_TKID_CSSP_text_decoration}, TCSSParser_ParsePropTextDecoration);
    set({TOVA_TKID_CSSP_clip}, TCSSParser_ParsePropClip);
    set({TOVA_TKID_CSSP_border_spacing}, TCSSParser_ParsePropBorderSpacing);
    set({TOVA_TKID_CSSP_cursor}, TCSSParser_ParsePropCursor);
    set({TOVA_TKID_CSSP_content}, TCSSParser_ParsePropContent);
    set({TOVA_TKID_CSSP__wap_accesskey}, TCSSParser_ParsePropAccesskey);
    set({TOVA_TKID_CSSP_counter_increment, TOVA_TKID_CSSP_counter_reset, TOVA_TKID_CSSP_marks,
         TOVA_TKID_CSSP_quotes, TOVA_TKID_CSSP_size, TOVA_TKID_CSSP_text_shadow},
        TCSSParser_RefuseProperty);
    return t;
}();

}  // namespace

// The class gets a pointer to the constant table, not a copy. The table lasts as long as the
// program, so the class must not free it, and several classes can share it.
void CSSParser_InstallPropValueParsers(TCSSParserClass* klass) { klass->fValueParsers = kDepotValueParsers.fSlots; }
