// CSS text of style values: tuples, declarations and composed shorthands as
// text, and the text of one property of an element's style attribute.
#include "tova/libwww/css/tova_csstext.h"

#include <cstring>

#include "tova/libwww/css/tova_cssprops.h"

namespace {

bool Append(TString s, TStringCookie* c, const char* text) { return TStringCookie_AppendCS(s, c, text) != 0; }

// The keyword enum of a font-size level, -1 when the level writes nothing.
int32_t LevelKeyword(int32_t level, bool lenient)
{
    static constexpr int32_t kKeywords[7] = {166, 164, 128, 84, 72, 163, 165};  // xx-small ... xx-large
    const int32_t index = level + (lenient ? 7 : 8);
    return index >= 0 && index < 7 ? kKeywords[index] : -1;
}

bool AppendNumber(TString s, TStringCookie* c, int32_t value, bool thousandths, int32_t unit)
{
    const bool ok = thousandths ? TCSSDict_AppendFixedPoint(s, c, value) : TStringCookie_AppendInt(s, c, value);
    return ok && TCSSDict_AppendUnit(s, c, unit);
}

bool AppendFixedString(TString s, TStringCookie* c, uint32_t handle)
{
    return !handle || TStringCookie_AppendFS(s, c, TFixedString{handle});
}

TString NewText() { return String_NewSS(nullptr, 0); }

// A new string written by `write` through a cookie; nil when it cannot be made or grow.
template <typename Write>
TString Written(Write write)
{
    TString s = NewText();
    if (!s) return tova_vhandle_nil;
    TStringCookie cookie;
    TStringCookie_Open(s, &cookie);
    const bool ok = write(s, &cookie);
    TStringCookie_Close(s, &cookie);
    if (!ok) {
        tova_std_vhandle_free(s);
        return tova_vhandle_nil;
    }
    return s;
}

void FreeTexts(TString* texts, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (texts[i]) tova_std_vhandle_free(texts[i]);
}

bool LenientScale(const TCSSDict* dict) { return dict->fOwner && TCSSParser_LenientFontScale(dict->fOwner); }

bool ReadDecl(TCSSDict* dict, tova_pix pix, TCSSDecl* out_decl, TStyleTuple* out_tuple)
{
    TCSSDict_Read(dict, pix, out_decl, int32_t(sizeof(*out_decl)));
    if ((out_decl->fFlag & TOVA_CSS_DECL_SHORTHAND_DEFAULT) || !out_decl->fValue) return false;
    TCSSValue value;
    TCSSDict_Read(dict, out_decl->fValue, &value, int32_t(sizeof(value)));
    *out_tuple = value.fTuple;
    return true;
}

// The texts of several properties, each from its first declaration; false
// (with nothing left to free) when memory ran out.
bool PartTexts(TCSSDict* dict, const TCSSCascade* list, const int32_t* properties, int32_t count, TString* out,
               tova_bool lenient_scale)
{
    for (int32_t i = 0; i < count; ++i) {
        out[i] = TCSSDict_SinglePropertyText(dict, list, properties[i], lenient_scale);
        if (!out[i]) {
            FreeTexts(out, i);
            return false;
        }
    }
    return true;
}

TString JoinProperties(TCSSDict* dict, const TCSSCascade* list, const int32_t* properties, int32_t count,
                       const char* separators, tova_bool lenient_scale)
{
    TString texts[8];
    if (!PartTexts(dict, list, properties, count, texts, lenient_scale)) return tova_vhandle_nil;
    const TString joined = TCSSDict_JoinTexts(texts, count, separators);
    FreeTexts(texts, count);
    return joined;
}

bool Empty(TString s) { return TString_Length(s) == 0; }

constexpr int32_t kBorderWidths[4] = {TOVA_TKID_CSSP_border_top_width, TOVA_TKID_CSSP_border_right_width,
                                      TOVA_TKID_CSSP_border_bottom_width, TOVA_TKID_CSSP_border_left_width};
constexpr int32_t kBorderStyles[4] = {TOVA_TKID_CSSP_border_top_style, TOVA_TKID_CSSP_border_right_style,
                                      TOVA_TKID_CSSP_border_bottom_style, TOVA_TKID_CSSP_border_left_style};
constexpr int32_t kBorderColors[4] = {TOVA_TKID_CSSP_border_top_color, TOVA_TKID_CSSP_border_right_color,
                                      TOVA_TKID_CSSP_border_bottom_color, TOVA_TKID_CSSP_border_left_color};

TString BorderSideText(TCSSDict* dict, const TCSSCascade* list, int32_t side, tova_bool lenient_scale)
{
    const int32_t parts[3] = {kBorderWidths[side], kBorderStyles[side], kBorderColors[side]};
    return TCSSDict_ThreePartText(dict, list, parts, lenient_scale);
}

}  // namespace

// ---- One value ---------------------------------------------------------------------------------------

tova_bool TCSSDict_AppendFixedPoint(TString string, TStringCookie* cookie, int32_t thousandths)
{
    const int64_t magnitude = thousandths < 0 ? -int64_t(thousandths) : int64_t(thousandths);
    if (thousandths < 0 && !TStringCookie_AppendChar(string, cookie, '-')) return tova_false;
    if (!TStringCookie_AppendRadix(string, cookie, uint32_t(magnitude / 1000), 10, '0', 0, tova_false))
        return tova_false;
    const uint32_t fraction = uint32_t(magnitude % 1000);
    if (!fraction) return tova_true;
    return TStringCookie_AppendChar(string, cookie, '.') &&
           TStringCookie_AppendRadix(string, cookie, fraction, 10, '0', 3, tova_false);
}

tova_bool TCSSDict_AppendUnit(TString string, TStringCookie* cookie, int32_t unit)
{
    static constexpr const char* kSuffixes[8] = {"px", "em", "ex", "pt", "%", "", "", ""};
    return Append(string, cookie, kSuffixes[unit & TOVA_STYLE_UNITMASK]);
}

tova_bool TCSSDict_AppendClipRect(TString string, TStringCookie* cookie, const TStyleTuple* tuple)
{
    if (!Append(string, cookie, "rect(")) return tova_false;
    for (int32_t edge = 0; edge < 4; ++edge) {
        const uint8_t flag = TStyleTuple_EdgeFlag(tuple, edge);
        const bool ok = (flag & TOVA_STYLE_CLIP_AUTO)
                            ? Append(string, cookie, "auto")
                            : AppendNumber(string, cookie, TStyleTuple_EdgeValue(tuple, edge),
                                           (flag & TOVA_STYLE_SCALARPAIR_FLOAT) != 0, flag);
        if (!ok || !Append(string, cookie, edge < 3 ? ", " : ")")) return tova_false;
    }
    return tova_true;
}

tova_bool TCSSDict_AppendTextDecoration(TString string, TStringCookie* cookie, uint32_t bits)
{
    bits &= 15;
    if (!bits) return Append(string, cookie, "none");
    static constexpr const char* kWords[4] = {"underline", "overline", "line-through", "blink"};
    bool first = true;
    for (int32_t i = 0; i < 4; ++i) {
        if (!(bits & (1u << i))) continue;
        if ((!first && !Append(string, cookie, " ")) || !Append(string, cookie, kWords[i])) return tova_false;
        first = false;
    }
    return tova_true;
}

tova_bool TCSSDict_AppendColor(TString string, TStringCookie* cookie, const TStyleTuple* tuple)
{
    TOVA_ASSERT(tuple->fType == TOVA_STYLE_TUPLE_COLOR);
    const uint32_t word = uint32_t(TStyleTuple_Word(tuple, 0));
    switch (tuple->fFlag & TOVA_STYLE_COLORMASK) {
    case TOVA_STYLE_COLOR_HTML: return Append(string, cookie, ElementStyle_HTMLColorName(int32_t(word)));
    case TOVA_STYLE_COLOR_SYSTEM: return Append(string, cookie, ElementStyle_SystemColorName(int32_t(word)));
    case TOVA_STYLE_COLOR_HEX6:
    case TOVA_STYLE_COLOR_HEX3:
    case TOVA_STYLE_COLOR_RGB:
        if (word == TOVA_STYLE_COLOR_TRANSPARENT) return Append(string, cookie, "transparent");
        return TStringCookie_AppendChar(string, cookie, '#') &&
               TStringCookie_AppendRadix(string, cookie, word & 0xFFFFFFu, 16, '0', 6, tova_false);
    default:
        TOVA_ASSERT_MSG(false, "a colour of no known kind");
        return tova_false;
    }
}

tova_bool TCSSDict_ValueText(TString string, TStringCookie* cookie, const TStyleTuple* tuple,
                             tova_bool lenient_scale)
{
    const TStyleTuple* t = tuple;
    int32_t style_enum = t->fEnum;
    const int32_t word = TStyleTuple_Word(t, 0);
    if (t->fName == TOVA_STYLE_NAME_FONT_SIZE && style_enum == TOVA_STYLE_ENUM_ANON &&
        t->fType == TOVA_STYLE_TUPLE_INTEGER && (t->fFlag & TOVA_STYLE_UNITMASK) == TOVA_STYLE_UNIT_PX && word < 0) {
        style_enum = LevelKeyword(word, lenient_scale != 0);
        if (style_enum < 0) return tova_true;
    }
    if (style_enum != TOVA_STYLE_ENUM_ANON) return Append(string, cookie, CSSKeyword_OfStyleEnum(style_enum));
    const int32_t unit = t->fFlag & TOVA_STYLE_UNITMASK;
    switch (t->fType) {
    case TOVA_STYLE_TUPLE_INTEGER: return AppendNumber(string, cookie, word, false, unit);
    case TOVA_STYLE_TUPLE_FLOAT: return AppendNumber(string, cookie, word, true, unit);
    case TOVA_STYLE_TUPLE_BITFLAG:
        TOVA_ASSERT_MSG(t->fName == TOVA_STYLE_NAME_TEXT_DECORATION, "bit flags of another name than text-decoration");
        return t->fName == TOVA_STYLE_NAME_TEXT_DECORATION ? TCSSDict_AppendTextDecoration(string, cookie, uint32_t(word))
                                                           : tova_true;
    case TOVA_STYLE_TUPLE_COLOR: return TCSSDict_AppendColor(string, cookie, t);
    case TOVA_STYLE_TUPLE_STRING: return AppendFixedString(string, cookie, uint32_t(word));
    case TOVA_STYLE_TUPLE_URL:
        return Append(string, cookie, "url(") && AppendFixedString(string, cookie, uint32_t(word)) &&
               Append(string, cookie, ")");
    case TOVA_STYLE_TUPLE_SCALARPAIR:
        for (int32_t which = 0; which < 2; ++which) {
            const uint16_t flag = TStyleTuple_PairFlag(t, which);
            if ((which && !Append(string, cookie, " ")) ||
                !AppendNumber(string, cookie, TStyleTuple_Word(t, 1 + which), (flag & TOVA_STYLE_SCALARPAIR_FLOAT) != 0,
                              flag))
                return tova_false;
        }
        return tova_true;
    case TOVA_STYLE_TUPLE_CLIPRECT: return TCSSDict_AppendClipRect(string, cookie, t);
    default:
        TOVA_ASSERT_MSG(false, "a value that has no text");
        return tova_true;
    }
}

// ---- Declarations and properties ----------------------------------------------------------------------

TString TCSSDict_DeclarationsText(TCSSDict* dict, const TCSSCascade* list)
{
    const bool lenient = LenientScale(dict);
    return Written([&](TString s, TStringCookie* c) {
        for (int32_t i = 0; list && i < list->fCount; ++i) {
            TCSSDecl decl;
            TStyleTuple tuple;
            if (!ReadDecl(dict, list->fEntries[i].fDecl, &decl, &tuple)) continue;
            if (!Append(s, c, CSSToken_PropertyName(CSSToken_PropertyById(int32_t(decl.fPropId)))) ||
                !Append(s, c, ": ") || !TCSSDict_ValueText(s, c, &tuple, lenient) ||
                ((decl.fFlag & TOVA_CSS_DECL_IMPORTANT) && !Append(s, c, " !important")) || !Append(s, c, "; "))
                return false;
        }
        return true;
    });
}

TString TCSSDict_TupleText(const TStyleTuple* tuple, tova_bool lenient_scale)
{
    return Written([&](TString s, TStringCookie* c) { return TCSSDict_ValueText(s, c, tuple, lenient_scale) != 0; });
}

TString TCSSDict_SinglePropertyText(TCSSDict* dict, const TCSSCascade* list, int32_t property,
                                    tova_bool lenient_scale)
{
    // A sorted cascade holds one entry of a property for each state its rules
    // name (none, :link, ...), weakest first: the one that wins is the last.
    return Written([&](TString s, TStringCookie* c) {
        for (int32_t i = list ? list->fCount - 1 : -1; i >= 0; --i) {
            TCSSDecl decl;
            TStyleTuple tuple;
            if (ReadDecl(dict, list->fEntries[i].fDecl, &decl, &tuple) && int32_t(decl.fPropId) == property)
                return TCSSDict_ValueText(s, c, &tuple, lenient_scale) != 0;
        }
        return true;
    });
}

TString TCSSDict_JoinTexts(const TString* texts, int32_t count, const char* separators)
{
    return Written([&](TString s, TStringCookie* c) {
        bool written = false;
        for (int32_t i = 0; i < count; ++i) {
            if (Empty(texts[i])) continue;
            if (written && !TStringCookie_AppendChar(s, c, separators ? uint8_t(separators[i]) : ' ')) return false;
            if (!TStringCookie_AppendTS(s, c, texts[i])) return false;
            written = true;
        }
        return true;
    });
}

TString TCSSDict_ThreePartText(TCSSDict* dict, const TCSSCascade* list, const int32_t properties[3],
                               tova_bool lenient_scale)
{
    return JoinProperties(dict, list, properties, 3, nullptr, lenient_scale);
}

TString TCSSDict_FourSidesText(TCSSDict* dict, const TCSSCascade* list, const int32_t properties[4],
                               tova_bool lenient_scale)
{
    TString sides[4];
    if (!PartTexts(dict, list, properties, 4, sides, lenient_scale)) return tova_vhandle_nil;
    int32_t count = 0;
    if (!Empty(sides[0]) && !Empty(sides[1]) && !Empty(sides[2]) && !Empty(sides[3])) {
        count = 4;
        if (TString_IsEqualTS(sides[1], sides[3])) {
            count = 3;
            if (TString_IsEqualTS(sides[0], sides[2])) {
                count = 2;
                if (TString_IsEqualTS(sides[0], sides[1])) count = 1;
            }
        }
    }
    const TString text = TCSSDict_JoinTexts(sides, count, nullptr);
    FreeTexts(sides, 4);
    return text;
}

TString TCSSDict_BackgroundText(TCSSDict* dict, const TCSSCascade* list, tova_bool lenient_scale)
{
    static constexpr int32_t kParts[5] = {TOVA_TKID_CSSP_background_color, TOVA_TKID_CSSP_background_image,
                                          TOVA_TKID_CSSP_background_repeat, TOVA_TKID_CSSP_background_attachment,
                                          TOVA_TKID_CSSP_background_position};
    return JoinProperties(dict, list, kParts, 5, nullptr, lenient_scale);
}

TString TCSSDict_FontText(TCSSDict* dict, const TCSSCascade* list, tova_bool lenient_scale)
{
    enum { kStyle, kVariant, kWeight, kSize, kLineHeight, kFamily, kParts };
    static constexpr int32_t kIds[kParts] = {TOVA_TKID_CSSP_font_style,  TOVA_TKID_CSSP_font_variant,
                                             TOVA_TKID_CSSP_font_weight, TOVA_TKID_CSSP_font_size,
                                             TOVA_TKID_CSSP_line_height, TOVA_TKID_CSSP_font_family};
    TString texts[kParts];
    if (!PartTexts(dict, list, kIds, kParts, texts, lenient_scale)) return tova_vhandle_nil;
    // The size and the line height are written "size/line-height".
    const TString text = Empty(texts[kSize]) || Empty(texts[kFamily]) ? NewText()
                                                                      : TCSSDict_JoinTexts(texts, kParts, "    / ");
    FreeTexts(texts, kParts);
    return text;
}

TString TCSSDict_BorderText(TCSSDict* dict, const TCSSCascade* list, tova_bool lenient_scale)
{
    TString sides[4];
    for (int32_t side = 0; side < 4; ++side) {
        sides[side] = BorderSideText(dict, list, side, lenient_scale);
        if (!sides[side]) {
            FreeTexts(sides, side);
            return tova_vhandle_nil;
        }
    }
    const bool same = TString_IsEqualTS(sides[0], sides[1]) && TString_IsEqualTS(sides[0], sides[2]) &&
                      TString_IsEqualTS(sides[0], sides[3]);
    const TString text = same ? String_NewTS(sides[0]) : NewText();
    FreeTexts(sides, 4);
    return text;
}

TString TCSSDict_PropertyText(TCSSDict* dict, const TCSSCascade* list, int32_t property, tova_bool lenient_scale)
{
    switch (property) {
    case TOVA_TKID_CSSP_background: return TCSSDict_BackgroundText(dict, list, lenient_scale);
    case TOVA_TKID_CSSP_border: return TCSSDict_BorderText(dict, list, lenient_scale);
    case TOVA_TKID_CSSP_border_top: return BorderSideText(dict, list, 0, lenient_scale);
    case TOVA_TKID_CSSP_border_right: return BorderSideText(dict, list, 1, lenient_scale);
    case TOVA_TKID_CSSP_border_bottom: return BorderSideText(dict, list, 2, lenient_scale);
    case TOVA_TKID_CSSP_border_left: return BorderSideText(dict, list, 3, lenient_scale);
    case TOVA_TKID_CSSP_border_width: return TCSSDict_FourSidesText(dict, list, kBorderWidths, lenient_scale);
    case TOVA_TKID_CSSP_border_style: return TCSSDict_FourSidesText(dict, list, kBorderStyles, lenient_scale);
    case TOVA_TKID_CSSP_border_color: return TCSSDict_FourSidesText(dict, list, kBorderColors, lenient_scale);
    case TOVA_TKID_CSSP_margin: {
        static constexpr int32_t kSides[4] = {TOVA_TKID_CSSP_margin_top, TOVA_TKID_CSSP_margin_right,
                                              TOVA_TKID_CSSP_margin_bottom, TOVA_TKID_CSSP_margin_left};
        return TCSSDict_FourSidesText(dict, list, kSides, lenient_scale);
    }
    case TOVA_TKID_CSSP_padding: {
        static constexpr int32_t kSides[4] = {TOVA_TKID_CSSP_padding_top, TOVA_TKID_CSSP_padding_right,
                                              TOVA_TKID_CSSP_padding_bottom, TOVA_TKID_CSSP_padding_left};
        return TCSSDict_FourSidesText(dict, list, kSides, lenient_scale);
    }
    case TOVA_TKID_CSSP_font: return TCSSDict_FontText(dict, list, lenient_scale);
    case TOVA_TKID_CSSP_list_style: {
        static constexpr int32_t kParts[3] = {TOVA_TKID_CSSP_list_style_type, TOVA_TKID_CSSP_list_style_position,
                                              TOVA_TKID_CSSP_list_style_image};
        return TCSSDict_ThreePartText(dict, list, kParts, lenient_scale);
    }
    case TOVA_TKID_CSSP_outline: {
        static constexpr int32_t kParts[3] = {TOVA_TKID_CSSP_outline_color, TOVA_TKID_CSSP_outline_style,
                                              TOVA_TKID_CSSP_outline_width};
        return TCSSDict_ThreePartText(dict, list, kParts, lenient_scale);
    }
    default: return TCSSDict_SinglePropertyText(dict, list, property, lenient_scale);
    }
}

TString TElementStyle_ToCSSText(TElementStyleStore* store, const TElementStyleRef* style)
{
    const bool lenient = store->fStyleOwner && TCSSParser_LenientFontScale(store->fStyleOwner);
    TStyleReader reader;
    TStyleReader_Open(&reader, style, store);
    const TString text = Written([&](TString s, TStringCookie* c) {
        const int32_t length = reader.fStyle ? reader.fStyle->fTupleLength : 0;
        for (int32_t at = 0; at + 4 <= length;) {
            TStyleTuple t;
            memset(&t, 0, sizeof(t));
            memcpy(&t, reader.fTuples + at, 4);
            const int32_t size = TStyleTuple_Size(&t);
            if (t.fType == TOVA_STYLE_TUPLE_EOL || at + size > length) break;
            memcpy(&t, reader.fTuples + at, size_t(size));
            if (!Append(s, c, "  ") || !Append(s, c, ElementStyle_NameText(t.fName)) || !Append(s, c, ": ") ||
                !TCSSDict_ValueText(s, c, &t, lenient) || !Append(s, c, ";\r\n"))
                return false;
            at += size;
        }
        return true;
    });
    TStyleReader_Close(&reader);
    return text;
}

// ---- Style attribute ----------------------------------------------------------------------------------------

int32_t TCSSParser_GetStyleAttributeProperty(TCSSParserOwner* depot, const TCSSStyleDocument* document,
                                             tova_pix element, int32_t property, TString* out_text)
{
    *out_text = tova_vhandle_nil;
    TCSSParser* parser = depot->fSpareParser;
    if (!parser) return TOVA_E_NOMEM;
    const TCSSParserClass* klass = depot->fOwnParser ? depot->fOwnParser->fClass : nullptr;
    if (!TCSSParser_Initialize(parser, klass, depot)) return TOVA_E_NOMEM;
    TCSSParser_SelectLeniency(parser, document->fLenient);
    parser->fCharset = depot->fDocumentCharset;
    TCSSLookupContext context;
    TCSSLookupContext_Initialize(&context, TCSSParser_Dict(parser));
    const TURLString base = document->fBaseURL ? document->fBaseURL : document->fURL;
    constexpr int32_t kMaxLists = 16;
    tova_pix lists[kMaxLists] = {};
    int32_t list_count = 0;
    TString text = tova_vhandle_nil;
    if (TCSSLookup_ReadStyleAttribute(parser, document->fTree, base, element, nullptr, lists, &list_count,
                                      kMaxLists)) {
        if (list_count > 0 && lists[0])
            TCSSLookup_AddDeclarations(&context, lists[0], 0, -1, document->fTree, element);
        TCSSLookup_SortEntries(&context);
        text = TCSSDict_PropertyText(TCSSParser_Dict(parser), context.fCascade, property,
                                     TCSSParser_LenientFontScale(parser));
    }
    TCSSLookupContext_Tidy(&context);
    for (int32_t i = 0; i < list_count; ++i) TCSSParser_FreeDeclList(parser, lists[i]);
    TCSSParser_Finalize(parser);
    *out_text = text;
    return text ? TOVA_E_OK : TOVA_E_NOMEM;
}
