// The property value procedures: storing declarations, the single-value
// procedure, the shorthands and the properties with a syntax of their own.
#include <cstring>
#include <initializer_list>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/css/tova_css_values.h"
#include "tova/libwww/css/tova_css_reading.h"
#include "tova/libwww/css/tova_cssdict.h"

namespace tova2 {

using namespace css_reading;

namespace {

// At ";", "}" or "!": the value text has ended.
bool AtValueEnd(TCSSParser* p)
{
    // Peeking consumes nothing, so the caller still finds the terminator in place. Counting "!" as
    // an end makes a shorthand loop stop in front of "!important", which TCSSParser_AllocDecls
    // reads afterwards for all the longhands together.
    const uint8_t c = TCSSParser_PeekChar(p);
    return p->fRemain <= 0 || c == ';' || c == '}' || c == '!';
}

// Templates of n longhands, all shorthand defaults.
void InitAll(int32_t n, const int32_t* ids, TCSSDecl* decls, TStyleTuple* tuples)
{
    // The declaration has to be set up before its tuple, because TCSSValue_Init looks up the tuple
    // type through decl->fPropId. A longhand the shorthand never mentions keeps this state and is
    // stored as a default, without a value.
    for (int32_t i = 0; i < n; ++i) {
        TCSSDecl_Init(&decls[i], ids[i]);
        TCSSValue_Init(&decls[i], &tuples[i]);
    }
}

// Only fEnum changes; each tuple keeps the type its own property gave it in InitAll, so that must
// have run first. Marking every declaration as having a value makes the inherit get stored rather
// than dropped as a default.
void InheritAll(int32_t n, TCSSDecl* decls, TStyleTuple* tuples)
{
    for (int32_t i = 0; i < n; ++i) {
        tuples[i].fEnum = TOVA_STYLE_ENUM_INHERIT;
        TCSSDecl_SetHasValue(&decls[i]);
    }
}

// A match consumes the word, so the caller can go straight on to storing. Otherwise the read
// position is unchanged and the normal value loop starts from the same place.
bool IsInherit(TCSSParser* p) { return TCSSParser_ParseKeywordValue(p, nullptr, TOVA_CSS_KW_INHERIT) != 0; }

// The format may hold one %s, filled by `a`. Without settings or a message procedure the message
// is dropped silently.
void Message(TCSSParser* p, const char* format, const char* a)
{
    if (p->fSettings && p->fSettings->fMessageProc) p->fSettings->fMessageProc(format, a);
}

}  // namespace

// ---- Templates and storing ------------------------------------------------------------------

void TCSSDecl_Init(TCSSDecl* decl, int32_t property_id)
{
    // A fresh declaration is a default one: flag set, no value, specificity, order and list link
    // all zero. TCSSDecl_SetHasValue is what later turns it into a declaration that carries its
    // tuple.
    std::memset(decl, 0, sizeof *decl);
    decl->fPropId = int16_t(property_id);
    decl->fFlag = TOVA_CSS_DECL_DEFAULT;
}

void TCSSDecl_SetImportant(TCSSDecl* decl, int32_t origin)
{
    // The origin is folded into the top bits of the specificity. Read as unsigned numbers, an
    // important user declaration (0x5...) ranks above one from the remaining origins (0x4...),
    // which ranks above one from the default sheet (0x3...). The bits are ORed in, so the
    // specificity added by TCSSParser_ParseAllocDecl is combined with them, whichever comes first.
    decl->fFlag |= TOVA_CSS_DECL_IMPORTANT;
    decl->fSpecificity |= origin == TOVA_CSS_ORIGIN_DEFAULT ? 0x30000000u
                          : origin == TOVA_CSS_ORIGIN_USER  ? 0x50000000u
                                                            : 0x40000000u;
}

void TCSSValue_Init(const TCSSDecl* decl, TStyleTuple* tuple)
{
    // The property id must already be set, so TCSSDecl_Init comes first.
    TOVA_ASSERT(decl->fPropId != TOVA_CSS_NO_TOKEN && "in_decl->fPropId != TOVA_CSS_NO_TOKEN");
    std::memset(tuple, 0, sizeof *tuple);
    const TCSSPropEntry* e = TCSSProp_Entry(decl->fPropId);
    // The property table decides how uObject will be interpreted. An id without an entry gets the
    // EOL type, and such a declaration is later refused by TCSSParser_ParseAllocDecl.
    tuple->fType = e ? e->fTupleType : uint8_t(TOVA_STYLE_TUPLE_EOL);
    tuple->fEnum = TOVA_STYLE_ENUM_ANON;
}

// Tries to read one given keyword. The whole identifier is compared without regard to case, so
// "INHERIT" matches inherit but "inherited" does not. On success the word is consumed and, if a
// tuple was passed, its fEnum is set; a null tuple makes this a plain test. On failure the
// position is put back, which lets callers try one keyword after another.
tova_bool TCSSParser_ParseKeywordValue(TCSSParser* parser, TStyleTuple* inout_tuple, int32_t keyword_id)
{
    TOVA_ASSERT(0 <= keyword_id && "0<=in_value_id");
    TOVA_ASSERT(keyword_id < TOVA_TOKEN_CSSSV_ENUMS && "in_value_id<TOVA_TOKEN_CSSSV_ENUMS");
    const TCSSValueKeyword* k = TCSSValueKeyword_ById(keyword_id);
    if (!k) return tova_false;
    const Mark start = Save(parser);
    TCSSSpan ident{};
    if (TCSSParser_LexIdent(parser, &ident) &&
        tova_ss_iequal_ss(ident.fText, ident.fLength, k->fToken.fName, k->fToken.fLength)) {
        if (inout_tuple) inout_tuple->fEnum = k->fEnum;
        return tova_true;
    }
    Restore(parser, start);
    return tova_false;
}

// Puts one declaration at the head of the list, replacing an earlier one for the same property. A
// true result does not mean that something was stored: a declaration turned down by the filter, or
// one that loses to an important one, also returns true, so that the caller carries on. False
// means an unsupported property or no memory.
tova_bool TCSSParser_ParseAllocDecl(TCSSParser* parser, TCSSDecl* decl, TStyleTuple* tuple, tova_pix* inout_list)
{
    TCSSDict* dict = &parser->fDict;
    const TCSSPropEntry* e = TCSSProp_Entry(decl->fPropId);
    // A property can be known to the parser and still have no style to write to; it is reported by
    // name and refused before the list is touched.
    if (!e || e->fStyleName == TOVA_STYLE_NAME_ANON) {
        const TToken* name = TCSSProp_Token(decl->fPropId);
        Message(parser, "Property %s is not supported yet", name ? name->fName : "");
        return tova_false;
    }
    // Specificity and style name are filled in before the filter runs, so the filter sees the
    // declaration nearly as it will be stored. Both are written to the caller's own objects.
    decl->fSpecificity |= parser->fSpecificity;
    tuple->fName = uint8_t(e->fStyleName);
    // The DEFAULT flag decides the record size and whether a value record exists at all. The
    // filter, the allocation and the final copy below all have to agree on it.
    const bool has_value = !(decl->fFlag & TOVA_CSS_DECL_DEFAULT);
    // The filter gets a null tuple for a default declaration. Its refusal skips this declaration
    // without failing the property. fSettings must be set by this point; unlike in Message, it is
    // not tested here.
    if (parser->fSettings->fDeclarationFilterProc &&
        !parser->fSettings->fDeclarationFilterProc(dict, decl, has_value ? tuple : nullptr))
        return tova_true;
    // At most one declaration per property in a list.
    tova_pix prev = 0;
    for (tova_pix d = *inout_list; d;) {
        // Only the part without fValue is read, because a default declaration was allocated
        // without room for one. fNextDecl lies inside that part, which is why the walk can rely on
        // it.
        TCSSDecl old{};
        TVarBag_CopyOut(&dict->fBag, d, 0, TOVA_CSS_DECL_SIZE_NO_VALUE, &old);
        if (old.fPropId == decl->fPropId) {
            // An important declaration is not displaced by a later normal one: after "color: red
            // !important", a following "color: blue" in the same list is dropped. Two important or
            // two normal ones fall through, and the later wins.
            if ((old.fFlag & TOVA_CSS_DECL_IMPORTANT) && !(decl->fFlag & TOVA_CSS_DECL_IMPORTANT)) return tova_true;
            // Unlinking rewrites just the link field of the previous record, or the list head when
            // the match is the first record.
            if (prev) TVarBag_CopyIn(&dict->fBag, prev, offsetof(TCSSDecl, fNextDecl), sizeof(tova_pix), &old.fNextDecl);
            else *inout_list = old.fNextDecl;
            // With the unshared setting the value record belongs to this declaration and is freed
            // along with it. Otherwise the interned value stays in the dictionary. The value's
            // position has to be fetched separately, since `old` was read without it.
            if ((parser->fSettings->fFlags & TOVA_CSS_SETTINGS_UNSHARED) && !(old.fFlag & TOVA_CSS_DECL_DEFAULT)) {
                tova_pix value = 0;
                TVarBag_CopyOut(&dict->fBag, d, offsetof(TCSSDecl, fValue), sizeof value, &value);
                TCSSDict_Free(dict, value);
            }
            TCSSDict_Free(dict, d);
            // Stopping at the first match is enough, as each insertion through here removes the
            // previous declaration of that property.
            break;
        }
        prev = d;
        d = old.fNextDecl;
    }
    // The record is allocated before the value is interned, so that a failure there only has to
    // release the record. Default declarations take the shorter size, and the copy at the end must
    // use the same one.
    const tova_pix record = TCSSDict_Alloc(dict, has_value ? int32_t(sizeof(TCSSDecl)) : TOVA_CSS_DECL_SIZE_NO_VALUE);
    if (!record) {
        TCSSParser_ParseError(parser, "AllocDecl", "no memory");
        return tova_false;
    }
    TCSSDecl stored = *decl;
    if (has_value) {
        stored.fValue = TCSSDict_InternValue(dict, tuple);
        if (!stored.fValue) {
            TCSSDict_Free(dict, record);
            TCSSParser_ParseError(parser, "AllocDecl", "no memory");
            return tova_false;
        }
    }
    // New records go in front, so the list runs from newest to oldest. The relative age is kept in
    // fOrder as well.
    stored.fNextDecl = *inout_list;
    // fOrder has 16 bits, so the counter is capped instead of wrapping to a negative number:
    // declaration 32768 and later ones are all stored as 32767 and can no longer be told apart by
    // it.
    stored.fOrder = int16_t(parser->fDeclCounter > 32767 ? 32767 : parser->fDeclCounter);
    ++parser->fDeclCounter;
    TVarBag_CopyIn(&dict->fBag, record, 0, has_value ? int32_t(sizeof stored) : TOVA_CSS_DECL_SIZE_NO_VALUE, &stored);
    *inout_list = record;
    return tova_true;
}

// The common last step of the property procedures: the read position must be just behind the
// value, where an optional "!important" may follow.
tova_bool TCSSParser_AllocDecls(TCSSParser* parser, int32_t count, TCSSDecl* decls, TStyleTuple* tuples,
                                tova_pix* inout_list)
{
    TCSSParser_SkipWhite(parser);
    // The mark is read once and applied to every longhand before the first is stored, because
    // TCSSParser_ParseAllocDecl compares importance with what is already in the list. "margin: 0
    // !important" thus gives four important declarations.
    if (TCSSParser_ParseImportant(parser))
        for (int32_t i = 0; i < count; ++i)
            TCSSDecl_SetImportant(&decls[i], parser->fOrigin);
    // Storing stops at the first failure. Longhands stored before it stay in the list.
    for (int32_t i = 0; i < count; ++i)
        if (!TCSSParser_ParseAllocDecl(parser, &decls[i], &tuples[i], inout_list)) return tova_false;
    return tova_true;
}

// ---- The single-value procedure -------------------------------------------------------------

namespace {

// One declaration of the property, its value read by `read` into the template tuple.
template <typename Read>
tova_bool StoreOne(TCSSParser* parser, int32_t property_id, tova_pix* inout_list, Read&& read)
{
    // A failed read returns before anything is allocated, so a bad value leaves the list as it
    // was. The reader gets a tuple that already has the property's type and only needs to fill in
    // what differs.
    TCSSDecl decl{};
    TStyleTuple tuple{};
    TCSSDecl_Init(&decl, property_id);
    TCSSValue_Init(&decl, &tuple);
    if (!read(&tuple)) return tova_false;
    TCSSDecl_SetHasValue(&decl);
    return TCSSParser_AllocDecls(parser, 1, &decl, &tuple, inout_list);
}

}  // namespace

// Serves properties whose whole syntax is one value that TCSSParser_ParseValue can check from the
// property id alone.
tova_bool TCSSParser_ParsePropGeneric(TCSSParser* parser, int32_t property_id, tova_pix* inout_list)
{
    return StoreOne(parser, property_id, inout_list, [&](TStyleTuple* tuple) {
        return TCSSParser_ParseValue(parser, tuple, property_id, tova_false);
    });
}

// ---- One to four sides ----------------------------------------------------------------------

int32_t TCSSParser_ParseBoxValues(TCSSParser* parser, TStyleTuple* tuples, const int32_t* property_ids)
{
    // Inherit stands for all four sides and cannot be mixed with other values. Returning 4 tells
    // the caller that every tuple is filled, and skips the copying below.
    if (TCSSParser_ParseKeywordValue(parser, &tuples[0], TOVA_CSS_KW_INHERIT)) {
        for (int32_t i = 1; i < 4; ++i)
            tuples[i].fEnum = TOVA_STYLE_ENUM_INHERIT;
        return 4;
    }
    int32_t n = 0;
    while (n < 4) {
        if (!TCSSParser_ParseValue(parser, &tuples[n], property_ids[n], tova_true)) {
            if (Strict(parser) && n > 0 && AnyLeft(parser)) {
                TCSSParser_SkipWhite(parser);
                if (TCSSParser_PeekChar(parser) != ';') --n;
            }
            break;
        }
        ++n;
        TCSSParser_SkipWhite(parser);
        // Outside strict mode a comma between the values is tolerated, so "1px, 2px" reads like
        // "1px 2px".
        if (!Strict(parser) && TCSSParser_AcceptChar(parser, ',')) TCSSParser_SkipWhite(parser);
    }
    // Missing sides are copied in the order top, right, bottom, left: left takes right, bottom
    // takes top, and right takes top. "1px 2px" gives 1px 2px 1px 2px, and "1px 2px 3px" gives
    // left 2px. With four values nothing is copied, and with none the caller refuses the property.
    // fName is copied too, but it is set anew for each property when stored.
    switch (n) {
    case 1: tuples[1] = tuples[2] = tuples[3] = tuples[0]; break;
    case 2: tuples[2] = tuples[0]; tuples[3] = tuples[1]; break;
    case 3: tuples[3] = tuples[1]; break;
    default: break;
    }
    return n;
}

namespace {

// The ids must be in the order top, right, bottom, left, since TCSSParser_ParseBoxValues fills
// missing sides by index. After a successful read each side has a value, whether written or
// copied, so none is stored as a default.
tova_bool ParseFour(TCSSParser* parser, const int32_t (&ids)[4], tova_pix* inout_list)
{
    TCSSDecl decls[4];
    TStyleTuple tuples[4];
    InitAll(4, ids, decls, tuples);
    if (TCSSParser_ParseBoxValues(parser, tuples, ids) <= 0) return tova_false;
    for (TCSSDecl& d : decls)
        TCSSDecl_SetHasValue(&d);
    return TCSSParser_AllocDecls(parser, 4, decls, tuples, inout_list);
}

}  // namespace

tova_bool TCSSParser_ParsePropBorderColor(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    return ParseFour(parser, {TOVA_TKID_CSSP_border_top_color, TOVA_TKID_CSSP_border_right_color,
                              TOVA_TKID_CSSP_border_bottom_color, TOVA_TKID_CSSP_border_left_color}, inout_list);
}

tova_bool TCSSParser_ParsePropBorderStyle(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    return ParseFour(parser, {TOVA_TKID_CSSP_border_top_style, TOVA_TKID_CSSP_border_right_style,
                              TOVA_TKID_CSSP_border_bottom_style, TOVA_TKID_CSSP_border_left_style}, inout_list);
}

tova_bool TCSSParser_ParsePropBorderWidth(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    return ParseFour(parser, {TOVA_TKID_CSSP_border_top_width, TOVA_TKID_CSSP_border_right_width,
                              TOVA_TKID_CSSP_border_bottom_width, TOVA_TKID_CSSP_border_left_width}, inout_list);
}

tova_bool TCSSParser_ParsePropMargin(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    return ParseFour(parser, {TOVA_TKID_CSSP_margin_top, TOVA_TKID_CSSP_margin_right, TOVA_TKID_CSSP_margin_bottom,
                              TOVA_TKID_CSSP_margin_left}, inout_list);
}

tova_bool TCSSParser_ParsePropPadding(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    return ParseFour(parser, {TOVA_TKID_CSSP_padding_top, TOVA_TKID_CSSP_padding_right, TOVA_TKID_CSSP_padding_bottom,
                              TOVA_TKID_CSSP_padding_left}, inout_list);
}

// ---- Borders --------------------------------------------------------------------------------

tova_bool TCSSParser_ParseBorderGroup(TCSSParser* parser, int32_t n, TCSSDecl* decls, TStyleTuple* tuples)
{
    // The value is read into a copy, so a refused attempt leaves the templates as they were and
    // the caller can try the next group. It is checked against the first property only, which is
    // why the n declarations must all be of one kind, such as four widths.
    TStyleTuple value = tuples[0];
    if (!TCSSParser_ParseValue(parser, &value, decls[0].fPropId, tova_true)) return tova_false;
    for (int32_t i = 0; i < n; ++i) {
        // Each side keeps its own style name while the rest of the tuple is taken over from the
        // value just read.
        const uint8_t name = tuples[i].fName;
        tuples[i] = value;
        tuples[i].fName = name;
        TCSSDecl_SetHasValue(&decls[i]);
    }
    return tova_true;
}

namespace {

// Widths, styles and colours of the n sides from `first` on (top, right, bottom, left).
tova_bool ParseBorderCommon(TCSSParser* parser, int32_t first, int32_t n, tova_pix* inout_list)
{
    // The rows are the groups in the order they are tried: width, style, colour. The columns are
    // the sides, and `first + n` must not go beyond 4.
    static constexpr int32_t kSides[3][4] = {
        {TOVA_TKID_CSSP_border_top_width, TOVA_TKID_CSSP_border_right_width, TOVA_TKID_CSSP_border_bottom_width,
         TOVA_TKID_CSSP_border_left_width},
        {TOVA_TKID_CSSP_border_top_style, TOVA_TKID_CSSP_border_right_style, TOVA_TKID_CSSP_border_bottom_style,
         TOVA_TKID_CSSP_border_left_style},
        {TOVA_TKID_CSSP_border_top_color, TOVA_TKID_CSSP_border_right_color, TOVA_TKID_CSSP_border_bottom_color,
         TOVA_TKID_CSSP_border_left_color}};
    int32_t ids[12];
    // Lays the ids out group by group, n to a group, so group g starts at g * n. For the bottom
    // border alone (first 2, n 1) the three ids are bottom width, bottom style and bottom colour;
    // for all sides the colours start at index 8.
    for (int32_t g = 0; g < 3; ++g)
        for (int32_t i = 0; i < n; ++i)
            ids[g * n + i] = kSides[g][first + i];
    TCSSDecl decls[12];
    TStyleTuple tuples[12];
    InitAll(3 * n, ids, decls, tuples);
    if (IsInherit(parser)) {
        InheritAll(3 * n, decls, tuples);
    } else {
        // Clears what earlier properties may have left, so the test after the loop sees only
        // syntax errors raised while reading this value.
        parser->fErrorFlags &= ~TOVA_CSS_ERROR_SYNTAX;
        // The components may come in any order, and each pass must be taken by one of the three
        // groups. A component given twice overwrites the first. One left out stays a default: "1px
        // solid" stores widths and styles with values and the colours without, so the shorthand
        // also replaces an earlier border colour.
        while (AnyLeft(parser)) {
            TCSSParser_SkipWhite(parser);
            if (AtValueEnd(parser)) break;
            bool taken = false;
            for (int32_t g = 0; g < 3 && !taken; ++g)
                taken = TCSSParser_ParseBorderGroup(parser, n, &decls[g * n], &tuples[g * n]);
            if (!taken) {
                TCSSParser_ParseError(parser, "BorderCommon", "unknown token type");
                return tova_false;
            }
        }
        // A component can have been taken and still have raised a syntax error on the way; in that
        // case nothing is stored.
        if (parser->fErrorFlags & TOVA_CSS_ERROR_SYNTAX) return tova_false;
    }
    return TCSSParser_AllocDecls(parser, 3 * n, decls, tuples, inout_list);
}

}  // namespace

tova_bool TCSSParser_ParsePropBorder(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    return ParseBorderCommon(parser, 0, 4, inout_list);
}

tova_bool TCSSParser_ParsePropBorderTop(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    return ParseBorderCommon(parser, 0, 1, inout_list);
}

tova_bool TCSSParser_ParsePropBorderRight(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    return ParseBorderCommon(parser, 1, 1, inout_list);
}

tova_bool TCSSParser_ParsePropBorderBottom(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    return ParseBorderCommon(parser, 2, 1, inout_list);
}

tova_bool TCSSParser_ParsePropBorderLeft(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    return ParseBorderCommon(parser, 3, 1, inout_list);
}

// ---- Background -----------------------------------------------------------------------------

tova_bool TCSSParser_ParseBackgroundPositionValue(TCSSParser* parser, TStyleTuple* tuple)
{
    // Converts one number through a scratch tuple, because TCSSParser_NumberToTuple writes a whole
    // tuple while the pair needs a unit and a value for each axis.
    auto axis = [](int32_t kind, int32_t unit, int32_t value, uint16_t* out_flag, int32_t* out_value) {
        TStyleTuple t{};
        TCSSParser_NumberToTuple(kind, unit, value, &t);
        *out_flag = uint16_t(t.fFlag & TOVA_STYLE_UNITMASK);
        *out_value = t.uObject.fInteger;
    };
    tuple->fType = TOVA_STYLE_TUPLE_INTEGERPAIR;
    tuple->fEnum = TOVA_STYLE_ENUM_ANON;
    auto& pair = tuple->uObject.fPair;
    const Mark start = Save(parser);
    int32_t kind = 0;
    int32_t value = 0;
    int32_t unit = 0;
    if (TCSSParser_LexDimension(parser, &kind, &value, &unit)) {
        axis(kind, unit, value, &pair.fFlagX, &pair.fX);
        TCSSParser_SkipWhite(parser);
        const Mark second = Save(parser);
        if (TCSSParser_LexDimension(parser, &kind, &value, &unit)) {
            axis(kind, unit, value, &pair.fFlagY, &pair.fY);
        } else {
            Restore(parser, second);
            // A lone length or percentage is the horizontal position, and the vertical one is then
            // centred: "10px" becomes 10px 50%. The rewind leaves whatever follows, such as a
            // colour in the background shorthand, for the caller.
            pair.fFlagY = TOVA_STYLE_UNIT_PERCENT;
            pair.fY = 50;
        }
        TCSSParser_SkipWhite(parser);
        return tova_true;
    }
    Restore(parser, start);
    // Accepts only the five position words. Any other token is put back, so in "center red" the
    // second call fails and red remains to be read as a colour.
    auto keyword = [parser](int32_t* out) {
        const Mark m = Save(parser);
        const TToken* k = TCSSParser_LexKeyword(parser, TOVA_CSS_LEX_VALUE);
        const int32_t id = k ? k->fID : -1;
        if (id == TOVA_CSS_KW_TOP || id == TOVA_CSS_KW_BOTTOM || id == TOVA_CSS_KW_LEFT || id == TOVA_CSS_KW_RIGHT ||
            id == TOVA_CSS_KW_CENTER) {
            *out = id;
            return true;
        }
        Restore(parser, m);
        return false;
    };
    int32_t k1 = -1;
    int32_t k2 = -1;
    if (!keyword(&k1)) return tova_false;
    TCSSParser_SkipWhite(parser);
    int32_t x = 50;
    int32_t y = 50;
    // Two keywords may be written in either order. Swapping them so that the earlier initial comes
    // first (bottom, center, left, right, top) halves the cases below: "top left" and "left top"
    // both arrive as left, top and give 0% 0%.
    if (keyword(&k2)) {
        // The keyword whose name has the later first letter decides second.
        if (TCSSValueKeyword_ById(k1)->fToken.fName[0] > TCSSValueKeyword_ById(k2)->fToken.fName[0]) {
            const int32_t t = k1;
            k1 = k2;
            k2 = t;
        }
        switch (k1) {
        // Center yields to its partner's axis: with left or right it is the vertical middle, with
        // top the horizontal one. "top center" gives 50% 0%, "center right" gives 100% 50%. Bottom
        // never shows up as k2 here, since it sorts before center.
        case TOVA_CSS_KW_CENTER:
            x = k2 == TOVA_CSS_KW_LEFT ? 0 : k2 == TOVA_CSS_KW_RIGHT ? 100 : 50;
            y = k2 == TOVA_CSS_KW_TOP ? 0 : 50;
            break;
        case TOVA_CSS_KW_BOTTOM:
            y = 100;
            if (k2 == TOVA_CSS_KW_LEFT) x = 0;
            else if (k2 == TOVA_CSS_KW_CENTER) x = 50;
            else if (k2 == TOVA_CSS_KW_RIGHT) x = 100;
            else x = y = 0;
            break;
        case TOVA_CSS_KW_LEFT:
            x = y = 0;
            break;
        case TOVA_CSS_KW_RIGHT:
            x = k2 == TOVA_CSS_KW_TOP ? 100 : 0;
            y = 0;
            break;
        // Only "top top" gets here, because any other word paired with top sorts in front of it.
        // Both words are given back.
        default:
            Restore(parser, start);
            return tova_false;
        }
    } else {
        // A single keyword fixes its own axis and centres the other: left gives 0% 50%, bottom
        // gives 50% 100%, center gives 50% 50%.
        x = k1 == TOVA_CSS_KW_LEFT ? 0 : k1 == TOVA_CSS_KW_RIGHT ? 100 : 50;
        y = k1 == TOVA_CSS_KW_TOP ? 0 : k1 == TOVA_CSS_KW_BOTTOM ? 100 : 50;
    }
    pair.fFlagX = pair.fFlagY = TOVA_STYLE_UNIT_PERCENT;
    pair.fX = x;
    pair.fY = y;
    TCSSParser_SkipWhite(parser);
    return tova_true;
}

tova_bool TCSSParser_ParsePropBackgroundPosition(TCSSParser* parser, int32_t property_id, tova_pix* inout_list)
{
    return StoreOne(parser, property_id, inout_list, [parser](TStyleTuple* tuple) {
        if (TCSSParser_ParseKeywordValue(parser, tuple, TOVA_CSS_KW_INHERIT) ||
            TCSSParser_ParseBackgroundPositionValue(parser, tuple))
            return true;
        TCSSParser_ParseError(parser, "PropBackgroundPosition", "unknown token type");
        return false;
    });
}

tova_bool TCSSParser_ParsePropBackground(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    // The position is last because it is tried separately; the loop over single values covers only
    // indexes 0 to 3.
    static constexpr int32_t kIds[] = {TOVA_TKID_CSSP_background_image, TOVA_TKID_CSSP_background_attachment,
                                       TOVA_TKID_CSSP_background_color, TOVA_TKID_CSSP_background_repeat,
                                       TOVA_TKID_CSSP_background_position};
    TCSSDecl decls[5];
    TStyleTuple tuples[5];
    InitAll(5, kIds, decls, tuples);
    if (IsInherit(parser)) {
        InheritAll(5, decls, tuples);
    } else {
        while (AnyLeft(parser)) {
            TCSSParser_SkipWhite(parser);
            if (AtValueEnd(parser)) break;
            // Position goes first since it can take two tokens in one pass; on refusal it restores
            // the read position, so the other four longhands start at the same token.
            if (TCSSParser_ParseBackgroundPositionValue(parser, &tuples[4])) {
                TCSSDecl_SetHasValue(&decls[4]);
                continue;
            }
            bool taken = false;
            for (int32_t i = 0; i < 4 && !taken; ++i) {
                TStyleTuple value = tuples[i];
                if (TCSSParser_ParseValue(parser, &value, kIds[i], tova_true)) {
                    tuples[i] = value;
                    TCSSDecl_SetHasValue(&decls[i]);
                    taken = true;
                }
            }
            // Nothing has been stored yet, so one unknown component rejects the whole shorthand
            // and leaves the list unchanged.
            if (!taken) {
                TCSSParser_ParseError(parser, "PropBackground", "unknown token type");
                return tova_false;
            }
        }
    }
    return TCSSParser_AllocDecls(parser, 5, decls, tuples, inout_list);
}

// ---- Fonts ----------------------------------------------------------------------------------

tova_bool TCSSParser_ParseFontWeightValue(TCSSParser* parser, TStyleTuple* tuple)
{
    if (!TCSSParser_ParseValue(parser, tuple, TOVA_TKID_CSSP_font_weight, tova_true)) return tova_false;
    // Normal is turned into its number, so "normal" and "400" end up as the same stored weight.
    if (tuple->fEnum == TOVA_STYLE_ENUM_NORMAL) tuple->fEnum = TOVA_STYLE_ENUM_400;
    return tova_true;
}

// Takes the rest of the value as one string instead of splitting it into families. White space in
// front should have been skipped by the caller, because the span starts at the current position.
tova_bool TCSSParser_ParseFontFamilyText(TCSSParser* parser, TStyleTuple* tuple)
{
    const char* start = parser->fText;
    const char* end = start;
    while (parser->fRemain > 0) {
        TCSSParser_ParseChar(parser, TOVA_CSS_CHAR_PEEK, nullptr, 0, 0);  // steps over comments
        if (parser->fRemain <= 0) break;
        const uint8_t c = TCSSParser_PeekChar(parser);
        if (c == ';' || c == '}' || c == '!') break;
        // A backslash takes the next character with it, so an escaped ";" does not end the value.
        // The test on fRemain keeps a backslash at the very end of the input from stepping past
        // it.
        const int32_t n = c == '\\' && parser->fRemain > 1 ? 2 : 1;
        const bool blank = TCSSClass_Is(uint8_t(*parser->fText), TOVA_CSS_CLASS_WHITE);
        parser->fText += n;
        parser->fRemain -= n;
        // `end` moves only past characters that are not blank, which trims trailing white space
        // while keeping the blanks between words: "Times New Roman  ;" yields "Times New Roman".
        // If there is nothing but blanks, `end` stays at `start` and the value is refused.
        if (!blank) end = parser->fText;
    }
    if (end == start) return tova_false;
    const TCSSSpan span{start, int32_t(end - start)};
    const TFixedString s = TCSSParser_SpanToString(parser, &span);
    if (!s) return tova_false;
    tuple->fType = TOVA_STYLE_TUPLE_STRING;
    tuple->fEnum = TOVA_STYLE_ENUM_ANON;
    tuple->uObject.fInteger = int32_t(s.fId);
    return tova_true;
}

tova_bool TCSSParser_ParsePropFontFamily(TCSSParser* parser, int32_t property_id, tova_pix* inout_list)
{
    return StoreOne(parser, property_id, inout_list, [parser](TStyleTuple* tuple) {
        // Inherit must be tried first, as the text reader accepts any word and would store it as a
        // family name.
        return TCSSParser_ParseKeywordValue(parser, tuple, TOVA_CSS_KW_INHERIT) ||
               TCSSParser_ParseFontFamilyText(parser, tuple);
    });
}

tova_bool TCSSParser_ParsePropFontWeight(TCSSParser* parser, int32_t property_id, tova_pix* inout_list)
{
    return StoreOne(parser, property_id, inout_list,
                    [parser](TStyleTuple* tuple) { return TCSSParser_ParseFontWeightValue(parser, tuple); });
}

tova_bool TCSSParser_ParsePropFont(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    enum { kStyle, kVariant, kWeight, kSize, kLineHeight, kFamily, kStretch, kSizeAdjust, kCount };
    static constexpr int32_t kIds[kCount] = {TOVA_TKID_CSSP_font_style,   TOVA_TKID_CSSP_font_variant,
                                             TOVA_TKID_CSSP_font_weight,  TOVA_TKID_CSSP_font_size,
                                             TOVA_TKID_CSSP_line_height,  TOVA_TKID_CSSP_font_family,
                                             TOVA_TKID_CSSP_font_stretch, TOVA_TKID_CSSP_font_size_adjust};
    TCSSDecl decls[kCount];
    TStyleTuple tuples[kCount];
    InitAll(kCount, kIds, decls, tuples);
    const Mark start = Save(parser);
    // Looks at the first keyword only. Inherit and the system font names make up the whole value;
    // any other word is given back by the rewind below and read as an ordinary component.
    if (const TToken* k = TCSSParser_LexKeyword(parser, TOVA_CSS_LEX_VALUE)) {
        if (k->fID == TOVA_CSS_KW_INHERIT) {
            InheritAll(kCount, decls, tuples);
            return TCSSParser_AllocDecls(parser, kCount, decls, tuples, inout_list);
        }
        // A system font name stores all eight longhands as defaults, without values; which name it
        // was is not recorded.
        if (k->fID == TOVA_CSS_KW_CAPTION || k->fID == TOVA_CSS_KW_ICON || k->fID == TOVA_CSS_KW_MENU ||
            k->fID == TOVA_CSS_KW_MESSAGE_BOX || k->fID == TOVA_CSS_KW_SMALL_CAPTION || k->fID == TOVA_CSS_KW_STATUS_BAR)
            return TCSSParser_AllocDecls(parser, kCount, decls, tuples, inout_list);
    }
    Restore(parser, start);
    bool normal = false;
    auto take = [&](int32_t i, const TStyleTuple& value) {
        tuples[i] = value;
        TCSSDecl_SetHasValue(&decls[i]);
    };
    // Reads style, variant and weight in any order up to the size, which ends the loop because
    // only line-height and family may follow it.
    while (AnyLeft(parser)) {
        TCSSParser_SkipWhite(parser);
        if (AtValueEnd(parser)) break;
        bool taken = false;
        for (int32_t i : {int32_t(kStyle), int32_t(kVariant)}) {
            TStyleTuple value = tuples[i];
            if (!taken && TCSSParser_ParseValue(parser, &value, kIds[i], tova_true)) {
                // Normal fits style, variant and weight alike, so here it is only noted. It is
                // assigned after the loop, when it is known which of them were given explicitly.
                if (value.fEnum == TOVA_STYLE_ENUM_NORMAL) normal = true;
                else take(i, value);
                taken = true;
            }
        }
        if (taken) continue;
        // Weight is tried before size so that a bare number such as 700 in "700 12px Arial" is
        // offered as a weight first.
        TStyleTuple value = tuples[kWeight];
        if (TCSSParser_ParseFontWeightValue(parser, &value)) {
            take(kWeight, value);
            continue;
        }
        value = tuples[kSize];
        if (TCSSParser_ParseValue(parser, &value, kIds[kSize], tova_true)) {
            take(kSize, value);
            break;
        }
        TCSSParser_ParseError(parser, "PropFont", "unknown token type");
        return tova_false;
    }
    // Gives normal to those of the three that are still defaults. In "normal bold 12px Arial"
    // style and variant become normal while weight keeps bold; an unset weight would get 400, as
    // in TCSSParser_ParseFontWeightValue.
    if (normal) {
        for (int32_t i : {int32_t(kStyle), int32_t(kVariant), int32_t(kWeight)}) {
            if (!(decls[i].fFlag & TOVA_CSS_DECL_DEFAULT)) continue;
            TStyleTuple value = tuples[i];
            value.fEnum = i == kWeight ? TOVA_STYLE_ENUM_400 : TOVA_STYLE_ENUM_NORMAL;
            take(i, value);
        }
    }
    TCSSParser_SkipWhite(parser);
    // Line-height is recognised only after a slash, as in "12px/14px Arial". Without one it
    // remains a default and is reset by the shorthand.
    if (TCSSParser_AcceptChar(parser, '/')) {
        TCSSParser_SkipWhite(parser);
        TStyleTuple value = tuples[kLineHeight];
        if (TCSSParser_ParseValue(parser, &value, kIds[kLineHeight], tova_true)) take(kLineHeight, value);
    }
    TCSSParser_SkipWhite(parser);
    // The family is required and has to be last, since its reader takes everything up to the end
    // of the value. Stretch and size-adjust cannot be written here; they are stored as defaults,
    // which resets them.
    TStyleTuple family = tuples[kFamily];
    if (!TCSSParser_ParseFontFamilyText(parser, &family)) {
        TCSSParser_ParseError(parser, "PropFont", "font-family is required");
        return tova_false;
    }
    take(kFamily, family);
    return TCSSParser_AllocDecls(parser, kCount, decls, tuples, inout_list);
}

// ---- Lists, decorations, clip, spacing ------------------------------------------------------

tova_bool TCSSParser_ParsePropListStyle(TCSSParser* parser, int32_t, tova_pix* inout_list)
{
    static constexpr int32_t kIds[] = {TOVA_TKID_CSSP_list_style_type, TOVA_TKID_CSSP_list_style_position,
                                       TOVA_TKID_CSSP_list_style_image};
    TCSSDecl decls[3];
    TStyleTuple tuples[3];
    InitAll(3, kIds, decls, tuples);
    if (IsInherit(parser)) {
        InheritAll(3, decls, tuples);
        return TCSSParser_AllocDecls(parser, 3, decls, tuples, inout_list);
    }
    if (!AnyLeft(parser)) return tova_false;
    bool none = false;
    bool any = false;
    while (AnyLeft(parser)) {
        TCSSParser_SkipWhite(parser);
        if (AtValueEnd(parser)) break;
        // None is valid for both the type and the image, so it is caught before either can claim
        // it and is handed out after the loop.
        if (TCSSParser_ParseKeywordValue(parser, nullptr, TOVA_CSS_KW_NONE)) {
            none = any = true;
            TCSSParser_SkipWhite(parser);
            continue;
        }
        bool taken = false;
        for (int32_t i = 0; i < 3 && !taken; ++i) {
            TStyleTuple value = tuples[i];
            if (TCSSParser_ParseValue(parser, &value, kIds[i], tova_true)) {
                tuples[i] = value;
                TCSSDecl_SetHasValue(&decls[i]);
                taken = any = true;
            }
        }
        if (!taken) {
            TCSSParser_ParseError(parser, "PropListStyle", "unknown token type");
            return tova_false;
        }
    }
    // None goes to the type and the image only where they were not given. "square none" keeps
    // square and sets the image to none; "none" alone sets both. The position, index 1, is never
    // affected.
    if (none)
        for (int32_t i : {0, 2})
            if (decls[i].fFlag & TOVA_CSS_DECL_DEFAULT) {
                tuples[i].fEnum = TOVA_STYLE_ENUM_NONE;
                TCSSDecl_SetHasValue(&decls[i]);
            }
    // Reached without a component when the value ended at once; unlike in the border and
    // background shorthands, an empty value is refused.
    if (!any) return tova_false;
    return TCSSParser_AllocDecls(parser, 3, decls, tuples, inout_list);
}

tova_bool TCSSParser_ParsePropTextDecoration(TCSSParser* parser, int32_t property_id, tova_pix* inout_list)
{
    TCSSDecl decl{};
    TStyleTuple tuple{};
    TCSSDecl_Init(&decl, property_id);
    TCSSValue_Init(&decl, &tuple);
    TCSSDecl_SetHasValue(&decl);
    tuple.uObject.fInteger = 0;
    // Inherit sets only fEnum and leaves the bit set at zero. It is accepted only as the first
    // word, since the loop below does not know it.
    if (TCSSParser_ParseKeywordValue(parser, &tuple, TOVA_CSS_KW_INHERIT))
        return TCSSParser_AllocDecls(parser, 1, &decl, &tuple, inout_list);
    static constexpr struct {
        int32_t fKeyword;
        uint32_t fBit;
    } kWords[] = {{TOVA_CSS_KW_NONE, 0},
                  {TOVA_CSS_KW_UNDERLINE, TOVA_STYLE_TEXTDECOR_UNDERLINE},
                  {TOVA_CSS_KW_OVERLINE, TOVA_STYLE_TEXTDECOR_OVERLINE},
                  {TOVA_CSS_KW_LINE_THROUGH, TOVA_STYLE_TEXTDECOR_LINETHROUGH},
                  {TOVA_CSS_KW_BLINK, TOVA_STYLE_TEXTDECOR_BLINK}};
    while (AnyLeft(parser)) {
        TCSSParser_SkipWhite(parser);
        if (AtValueEnd(parser)) break;
        bool known = false;
        // Each pass takes one word; once `known` is set, the remaining entries are skipped, so
        // that a second word waits for the next pass and its white space is skipped first.
        for (const auto& w : kWords) {
            if (known || !TCSSParser_ParseKeywordValue(parser, nullptr, w.fKeyword)) continue;
            known = true;
            // The words add up as bits, and none, with bit 0, clears those gathered so far:
            // "underline overline" sets both bits, "underline none overline" leaves only overline.
            tuple.uObject.fInteger = w.fBit ? int32_t(uint32_t(tuple.uObject.fInteger) | w.fBit) : 0;
        }
        if (known) continue;
        TCSSParser_ParseError(parser, "PropTextDecoration", "unknown token type");
        // Strict mode refuses the property. Otherwise one character is dropped and reading goes
        // on, so the loop always advances; AtValueEnd has already made sure that at least one is
        // left.
        if (Strict(parser)) return tova_false;
        ++parser->fText;
        --parser->fRemain;
    }
    return TCSSParser_AllocDecls(parser, 1, &decl, &tuple, inout_list);
}

tova_bool TCSSParser_ParsePropClip(TCSSParser* parser, int32_t property_id, tova_pix* inout_list)
{
    TCSSDecl decl{};
    TStyleTuple tuple{};
    TCSSDecl_Init(&decl, property_id);
    TCSSValue_Init(&decl, &tuple);
    const Mark start = Save(parser);
    TCSSSpan ident{};
    // A probe only: each accepted form starts with an identifier, so its absence is reported as a
    // missing value. The rewind lets the tests below read the word themselves.
    if (!TCSSParser_LexIdent(parser, &ident)) {
        TCSSParser_ParseError(parser, "PropClip", "no value");
        return tova_false;
    }
    Restore(parser, start);
    auto& rect = tuple.uObject.fRect;
    // Nothing to do in this branch, because the call has already put inherit into the tuple.
    if (TCSSParser_ParseKeywordValue(parser, &tuple, TOVA_CSS_KW_INHERIT)) {
    } else if (TCSSParser_ParseKeywordValue(parser, nullptr, TOVA_CSS_KW_AUTO)) {
        // Auto as the whole value is stored as an all-zero rectangle, with fEnum left at ANON.
        std::memset(&rect, 0, sizeof rect);
    } else if (TCSSParser_LexIdent(parser, &ident) && tova_ss_iequal_ss(ident.fText, ident.fLength, "rect", 4) &&
               TCSSParser_AcceptChar(parser, '(')) {
        // The four arguments are kept in the order written, with unit and value at the same index.
        // A comma is required before each one but the first.
        for (int32_t side = 0; side < 4; ++side) {
            if (side > 0 && !Accept(parser, ',')) {
                TCSSParser_ParseError(parser, "PropClip", "rect function argument should be separated by ','");
                return tova_false;
            }
            TCSSParser_SkipWhite(parser);
            // The arguments borrow the syntax of the `top` property, which has no declaration
            // here, so the tuple is prepared by hand rather than by TCSSValue_Init.
            TStyleTuple value{};
            value.fType = TOVA_STYLE_TUPLE_INTEGER;
            value.fEnum = TOVA_STYLE_ENUM_ANON;
            const bool ok = TCSSParser_ParseValue(parser, &value, TOVA_TKID_CSSP_top, tova_true);
            const uint8_t unit = value.fFlag & TOVA_STYLE_UNITMASK;
            // What the `top` syntax lets through is narrowed to a length or auto: percentages and
            // other keywords, inherit among them, are refused.
            if (!ok || (value.fEnum != TOVA_STYLE_ENUM_ANON && value.fEnum != TOVA_STYLE_ENUM_AUTO) ||
                (value.fEnum == TOVA_STYLE_ENUM_ANON && unit == TOVA_STYLE_UNIT_PERCENT)) {
                TCSSParser_ParseError(parser, "PropClip", "rect function argument should be length or auto");
                return tova_false;
            }
            // An auto side is stored as 0 px, the same as a written "0px"; the stored rectangle
            // does not keep them apart.
            const bool automatic = value.fEnum == TOVA_STYLE_ENUM_AUTO;
            rect.fUnit[side] = automatic ? uint8_t(TOVA_STYLE_UNIT_PX) : unit;
            rect.fValue[side] = automatic ? 0 : value.uObject.fInteger;
        }
        if (!TCSSParser_AcceptChar(parser, ')')) {
            TCSSParser_ParseError(parser, "PropClip", "rect function should be closed by ')'");
            return tova_false;
        }
    } else {
        TCSSParser_ParseError(parser, "PropClip", "unexpected value");
        return tova_false;
    }
    TCSSDecl_SetHasValue(&decl);
    return TCSSParser_AllocDecls(parser, 1, &decl, &tuple, inout_list);
}

tova_bool TCSSParser_ParsePropBorderSpacing(TCSSParser* parser, int32_t property_id, tova_pix* inout_list)
{
    TCSSDecl decl{};
    TStyleTuple tuple{};
    TCSSDecl_Init(&decl, property_id);
    TCSSValue_Init(&decl, &tuple);
    if (!TCSSParser_ParseKeywordValue(parser, &tuple, TOVA_CSS_KW_INHERIT)) {
        auto& pair = tuple.uObject.fPair;
        // Reads one distance. A token that is not a dimension is put back, which is how the
        // missing second value is noticed.
        auto read = [parser](uint16_t* out_flag, int32_t* out_value) {
            const Mark m = Save(parser);
            int32_t kind = 0;
            int32_t value = 0;
            int32_t unit = 0;
            if (!TCSSParser_LexDimension(parser, &kind, &value, &unit)) {
                Restore(parser, m);
                return false;
            }
            TStyleTuple t{};
            if (kind == TOVA_CSS_KIND_LENGTH) {
                TCSSParser_NumberToTuple(kind, unit, value, &t);
            } else {
                // A number that is not a length is taken as points. The lexed value is divided by
                // 256 and the fraction dropped, so 512 gives 2 pt and 640 also gives 2 pt.
                SetUnit(&t, TOVA_STYLE_UNIT_PT);
                t.uObject.fInteger = value / 256;
            }
            *out_flag = uint16_t(t.fFlag & TOVA_STYLE_UNITMASK);
            *out_value = t.uObject.fInteger;
            TCSSParser_SkipWhite(parser);
            return true;
        };
        if (!read(&pair.fFlagX, &pair.fX)) {
            TCSSParser_SkipWhite(parser);
            return tova_true;
        }
        // With one distance given, it serves both axes: "2px" is stored as 2px 2px. Unit and value
        // have to be copied together.
        if (!read(&pair.fFlagY, &pair.fY)) {
            pair.fFlagY = pair.fFlagX;
            pair.fY = pair.fX;
        }
    }
    TCSSDecl_SetHasValue(&decl);
    return TCSSParser_AllocDecls(parser, 1, &decl, &tuple, inout_list);
}

// ---- Properties recognised and always refused -----------------------------------------------

tova_bool TCSSParser_ParsePropContent(TCSSParser*, int32_t, tova_pix*) { return tova_false; }
// These procedures return false without reading a character or touching the list, so the parser
// still stands at the start of the value when they return.
tova_bool TCSSParser_ParsePropCounterIncrement(TCSSParser*, int32_t, tova_pix*) { return tova_false; }
tova_bool TCSSParser_ParsePropCounterReset(TCSSParser*, int32_t, tova_pix*) { return tova_false; }
tova_bool TCSSParser_ParsePropCursor(TCSSParser*, int32_t, tova_pix*) { return tova_false; }
tova_bool TCSSParser_ParsePropMarks(TCSSParser*, int32_t, tova_pix*) { return tova_false; }
tova_bool TCSSParser_ParsePropOutline(TCSSParser*, int32_t, tova_pix*) { return tova_false; }
tova_bool TCSSParser_ParsePropQuotes(TCSSParser*, int32_t, tova_pix*) { return tova_false; }
tova_bool TCSSParser_ParsePropSize(TCSSParser*, int32_t, tova_pix*) { return tova_false; }
tova_bool TCSSParser_ParsePropTextShadow(TCSSParser*, int32_t, tova_pix*) { return tova_false; }

}  // namespace tova2
