// Layout styles: the computed style of an element, its inheritance and the resolution of font sizes,
// font weights and lengths.
#include <climits>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_wrap.h"

namespace {

uint8_t UnitOf(const TStyleTuple* t) { return t->fFlag & TOVA_STYLE_UNITMASK; }
void SetUnitPx(TStyleTuple* t) { t->fFlag = uint8_t((t->fFlag & ~TOVA_STYLE_UNITMASK) | TOVA_STYLE_UNIT_PX); }
bool Inherited(const TStyleTuple* t) { return (t->fFlag & TOVA_STYLE_FLAG_INHERITED) != 0; }
bool Numeric(const TStyleTuple* t)
{
    return t->fEnum == TOVA_STYLE_ENUM_ANON && (t->fType == TOVA_STYLE_TUPLE_INTEGER || t->fType == TOVA_STYLE_TUPLE_FLOAT);
}

void SetInteger(TStyleTuple* t, int32_t value)
{
    t->fType = TOVA_STYLE_TUPLE_INTEGER;
    TStyleTuple_SetWord(t, 0, value);
    SetUnitPx(t);
}

// The value in thousandths, whatever the tuple's type.
int64_t Milli(const TStyleTuple* t)
{
    const int32_t v = TStyleTuple_Word(t, 0);
    return t->fType == TOVA_STYLE_TUPLE_FLOAT ? v : int64_t(v) * 1000;
}

int32_t Saturate(int64_t v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int32_t(v)); }

// A number of thousandths times a / x, truncated to whole pixels.
int32_t TruncatedPixels(int64_t milli, int64_t a, int64_t x)
{
    if (x == 0) return 0;
    return Saturate(milli * a / x / 1000);
}

// The em size of a font basis in px, with the denominator of a fixed-point size.
void EmOf(const TPageEditorFontBasis* f, bool ex, int32_t* out_a, int32_t* out_x)
{
    const int32_t known = ex ? f->fEx : f->fEm;
    if (known >= 0) {
        *out_a = known;
        *out_x = 1;
        return;
    }
    *out_a = f->fSize;
    *out_x = (f->fMilli ? 1000 : 1) * (ex ? 2 : 1);
}

// The length step's magnification truncates, and a non-zero length never becomes 0.
int32_t MagnifyTruncated(int32_t length, int32_t mag)
{
    if (length == 0) return 0;
    const int32_t scaled = Saturate(int64_t(length) * mag / 256);
    return scaled == 0 ? (length > 0 ? 1 : -1) : scaled;
}

int32_t SizeOfKeyword(const TPageEditorLengthContext* c, int32_t keyword)
{
    const int32_t index = -keyword - 1;
    return index >= 0 && index < 8 ? c->fSizes[index] : c->fSizes[3];
}

// A keyword's size, or a size in px, as px.
int32_t PixelSize(const TPageEditorLengthContext* c, const TPageEditorFontBasis* f)
{
    if (f->fSize < 0) return SizeOfKeyword(c, f->fSize);
    return f->fMilli ? f->fSize / 1000 : f->fSize;
}

void SetKeyword(TStyleTuple* t, int32_t keyword)
{
    t->fEnum = TOVA_STYLE_ENUM_ANON;
    SetInteger(t, keyword);
}

// The pixel size clamped to the pane's limits; keywords are never clamped.
void ClampFontSize(const TPageEditorLengthContext* c, TStyleTuple* t)
{
    if (c->fMinFontSize <= 0 && c->fMaxFontSize == INT_MAX) return;
    if (!Numeric(t) || UnitOf(t) != TOVA_STYLE_UNIT_PX) return;
    const int32_t whole = t->fType == TOVA_STYLE_TUPLE_FLOAT ? TStyleTuple_Word(t, 0) / 1000 : TStyleTuple_Word(t, 0);
    if (t->fType == TOVA_STYLE_TUPLE_INTEGER && whole < 0) return;  // a keyword index
    if (c->fMinFontSize > 0 && whole < c->fMinFontSize) SetInteger(t, c->fMinFontSize);
    else if (whole > c->fMaxFontSize) SetInteger(t, c->fMaxFontSize);
}

}  // namespace

void TStyleTuple_ScaleByRatio(TStyleTuple* tuple, int32_t a, int32_t x)
{
    if (a == 0 || x == 0) {
        SetInteger(tuple, 0);
        return;
    }
    const int64_t milli = Milli(tuple);
    const int32_t scaled = WWWUtil_MulDiv(Saturate(milli), a, x);
    if (scaled % 1000 == 0) {
        SetInteger(tuple, scaled / 1000);
        return;
    }
    tuple->fType = TOVA_STYLE_TUPLE_FLOAT;
    TStyleTuple_SetWord(tuple, 0, scaled);
    SetUnitPx(tuple);
}

int32_t TPageEditor_Magnify(int32_t length, int32_t mag)
{
    if (length == 0) return 0;
    const int32_t scaled = WWWUtil_MulDiv(length, mag, 256);
    return scaled == 0 ? (length > 0 ? 1 : -1) : scaled;
}

int32_t TPageEditor_FontSizeKeyword(const TPageEditorLengthContext* context, const TPageEditorFontBasis* basis)
{
    if (basis->fSize < 0) return basis->fSize;
    const int32_t px = PixelSize(context, basis);
    // The table runs from the largest (-1) to the smallest (-8).
    for (int32_t keyword = -8; keyword <= -1; ++keyword)
        if (SizeOfKeyword(context, keyword) >= px) return keyword;
    return 0;
}

void TPageEditor_ResolveFontSize(const TPageEditorLengthContext* context, const TPageEditorFontBasis* parent,
                                 TStyleTuple* tuple)
{
    if (Inherited(tuple)) return;  // the parent's own, already resolved
    if (Numeric(tuple)) {
        // A parent sized by a keyword is scaled from the keyword's table size,
        // never from the keyword's own (negative) number.
        TPageEditorFontBasis measured = *parent;
        if (measured.fSize < 0) {
            measured.fSize = SizeOfKeyword(context, measured.fSize);
            measured.fMilli = tova_false;
        }
        int32_t a = 1, x = 1;
        switch (UnitOf(tuple)) {
        case TOVA_STYLE_UNIT_PT:
            TStyleTuple_ScaleByRatio(tuple, context->fDpi, 72);
            [[fallthrough]];
        case TOVA_STYLE_UNIT_PX:
            if (TStyleTuple_Word(tuple, 0) >= 0) {
                if (context->fMagFlags & 0x1) TStyleTuple_ScaleByRatio(tuple, context->fMag, 256);
                if (context->fMagFlags & 0x2) TStyleTuple_ScaleByRatio(tuple, context->fSecondMag, 256);
            }
            break;
        case TOVA_STYLE_UNIT_EM: EmOf(&measured, false, &a, &x); TStyleTuple_ScaleByRatio(tuple, a, x); break;
        case TOVA_STYLE_UNIT_EX: EmOf(&measured, true, &a, &x); TStyleTuple_ScaleByRatio(tuple, a, x); break;
        case TOVA_STYLE_UNIT_PERCENT:
            EmOf(&measured, false, &a, &x);
            TStyleTuple_ScaleByRatio(tuple, a, x * 100);
            break;
        default: break;
        }
        ClampFontSize(context, tuple);
        return;
    }
    const int32_t p = parent->fSize;
    switch (tuple->fEnum) {
    case TOVA_STYLE_ENUM_LARGER:
    case TOVA_STYLE_ENUM_SMALLER: {
        const bool larger = tuple->fEnum == TOVA_STYLE_ENUM_LARGER;
        const bool by_ratio = p >= 0 || (larger ? p >= -2 : p == -8);
        if (!by_ratio) {
            SetKeyword(tuple, larger ? p + 1 : p - 1);
            return;
        }
        const int32_t num = larger ? context->fLargerNum : context->fSmallerNum;
        const int32_t den = larger ? context->fLargerDen : context->fSmallerDen;
        tuple->fEnum = TOVA_STYLE_ENUM_ANON;
        SetInteger(tuple, PixelSize(context, parent));
        // Applied in thousandths, the result whole pixels.
        SetInteger(tuple, den ? WWWUtil_MulDiv(TStyleTuple_Word(tuple, 0), num, den) : TStyleTuple_Word(tuple, 0));
        ClampFontSize(context, tuple);
        return;
    }
    case TOVA_STYLE_ENUM_X_LARGER: {
        const int32_t k = TPageEditor_FontSizeKeyword(context, parent);
        SetKeyword(tuple, k < -6 ? -6 : (k < -1 ? k + 1 : -1));
        return;
    }
    case TOVA_STYLE_ENUM_X_SMALLER: {
        const int32_t k = TPageEditor_FontSizeKeyword(context, parent);
        SetKeyword(tuple, k < -6 ? -7 : k - 1);
        return;
    }
    default: return;
    }
}

void TPageEditor_ResolveFontWeight(int32_t parent_weight, TStyleTuple* tuple)
{
    if (Inherited(tuple)) return;
    const int32_t p = parent_weight >= TOVA_STYLE_ENUM_100 && parent_weight <= TOVA_STYLE_ENUM_900 ? parent_weight
                                                                                                 : TOVA_STYLE_ENUM_400;
    constexpr int32_t k600 = TOVA_STYLE_ENUM_400 + 2, k700 = TOVA_STYLE_ENUM_400 + 3;
    switch (tuple->fEnum) {
    case TOVA_STYLE_ENUM_BOLD: tuple->fEnum = uint8_t(k700); break;
    case TOVA_STYLE_ENUM_BOLDER:
        tuple->fEnum = uint8_t(p == TOVA_STYLE_ENUM_900 ? TOVA_STYLE_ENUM_900 : (p < k600 ? k600 : p + 1));
        break;
    case TOVA_STYLE_ENUM_LIGHTER:
        tuple->fEnum = uint8_t(p == TOVA_STYLE_ENUM_100 ? TOVA_STYLE_ENUM_100
                                                        : (p > TOVA_STYLE_ENUM_400 ? TOVA_STYLE_ENUM_400 + 1 : p - 1));
        break;
    case TOVA_STYLE_ENUM_NORMAL: tuple->fEnum = TOVA_STYLE_ENUM_400; break;
    default: break;
    }
    TOVA_ASSERT_MSG(tuple->fEnum >= TOVA_STYLE_ENUM_100 && tuple->fEnum <= TOVA_STYLE_ENUM_900,
                    "tuple->fEnum >= TOVA_STYLE_ENUM_100 && tuple->fEnum <= TOVA_STYLE_ENUM_900");
}

namespace {

// A length of `unit`, in thousandths, as whole pixels; false when it is none
// that becomes pixels here (a percentage of a box, a plain number).
bool PixelsOf(const TPageEditorLengthContext* context, const TPageEditorFontBasis* font, int32_t name, bool inherited,
              int64_t milli, int32_t unit, int32_t* out_px)
{
    int32_t px = 0;
    int32_t a = 1, x = 1;
    switch (unit) {
    case TOVA_STYLE_UNIT_PT:
    case TOVA_STYLE_UNIT_PX:
        px = unit == TOVA_STYLE_UNIT_PT ? TruncatedPixels(milli, context->fDpi, 72) : TruncatedPixels(milli, 1, 1);
        if (!inherited && (context->fMagFlags & 0x1) && name != TOVA_STYLE_NAME_FONT_SIZE &&
            name != TOVA_STYLE_NAME_TEXT_DECORATION)
            px = MagnifyTruncated(px, context->fMag);
        if (!inherited && (context->fMagFlags & 0x2) && name == TOVA_STYLE_NAME_LINE_HEIGHT)
            px = MagnifyTruncated(px, context->fSecondMag);
        break;
    case TOVA_STYLE_UNIT_EM: EmOf(font, false, &a, &x); px = TruncatedPixels(milli, a, x); break;
    case TOVA_STYLE_UNIT_EX: EmOf(font, true, &a, &x); px = TruncatedPixels(milli, a, x); break;
    case TOVA_STYLE_UNIT_PERCENT:
        if (name != TOVA_STYLE_NAME_LINE_HEIGHT) return false;  // a percentage of a box stays one
        EmOf(font, false, &a, &x);
        px = TruncatedPixels(milli, a, int64_t(x) * 100);
        break;
    default: return false;
    }
    *out_px = px;
    return true;
}

// A component of a pair or of a clip rectangle: its flag holds the unit and
// whether the value is in thousandths.
int64_t ComponentMilli(uint32_t flag, int32_t value)
{
    return (flag & TOVA_STYLE_SCALARPAIR_FLOAT) ? value : int64_t(value) * 1000;
}

}  // namespace

void TPageEditor_ResolveLength(const TPageEditorLengthContext* context, const TPageEditorFontBasis* font,
                               int32_t name, TStyleTuple* tuple)
{
    const bool inherited = Inherited(tuple);
    if (tuple->fEnum != TOVA_STYLE_ENUM_ANON) return;
    int32_t px = 0;
    if (tuple->fType == TOVA_STYLE_TUPLE_SCALARPAIR) {
        // Each value of a pair counts on its own; the drawing takes anything
        // but a percentage as pixels.
        int32_t values[2];
        uint16_t flags[2];
        for (int32_t which = 0; which < 2; ++which) {
            flags[which] = TStyleTuple_PairFlag(tuple, which);
            values[which] = TStyleTuple_Word(tuple, 1 + which);
            if (PixelsOf(context, font, name, inherited, ComponentMilli(flags[which], values[which]),
                         flags[which] & TOVA_STYLE_UNITMASK, &px)) {
                values[which] = px;
                flags[which] = uint16_t((flags[which] & ~(TOVA_STYLE_UNITMASK | TOVA_STYLE_SCALARPAIR_FLOAT)) |
                                        TOVA_STYLE_UNIT_PX);
            }
        }
        TStyleTuple_SetPair(tuple, values[0], values[1], flags[0], flags[1]);
        return;
    }
    if (tuple->fType == TOVA_STYLE_TUPLE_CLIPRECT) {
        // The clip is read as whole pixels side by side; an auto side stays.
        for (int32_t edge = 0; edge < 4; ++edge) {
            const uint8_t flag = TStyleTuple_EdgeFlag(tuple, edge);
            if (flag & TOVA_STYLE_CLIP_AUTO) continue;
            if (!PixelsOf(context, font, name, inherited, ComponentMilli(flag, TStyleTuple_EdgeValue(tuple, edge)),
                          flag & TOVA_STYLE_UNITMASK, &px))
                continue;
            tuple->fPayload[edge] = uint8_t((flag & ~(TOVA_STYLE_UNITMASK | TOVA_STYLE_SCALARPAIR_FLOAT)) |
                                            TOVA_STYLE_UNIT_PX);
            TStyleTuple_SetWord(tuple, 1 + edge, px);
        }
        return;
    }
    if (!Numeric(tuple)) return;
    if (PixelsOf(context, font, name, inherited, Milli(tuple), UnitOf(tuple), &px)) SetInteger(tuple, px);
}

void TPageEditor_LengthContext(TPageEditor* editor, TPageEditorLengthContext* out)
{
    *out = TPageEditorLengthContext{0, 256, 256, 96, 0, INT_MAX, 150, 100, 100, 150, {32, 24, 20, 16, 14, 12, 10, 8}};
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (store) {
        const TElementStyleDefaults& d = store->fDefaults;
        if (d.fLargerDen) out->fLargerNum = d.fLargerNum, out->fLargerDen = d.fLargerDen;
        if (d.fSmallerDen) out->fSmallerNum = d.fSmallerNum, out->fSmallerDen = d.fSmallerDen;
    }
    const TBrowserPane* pane = editor->fPane;
    if (!pane) return;
    if (pane->fPage.fFontSizeMin > 0) out->fMinFontSize = pane->fPage.fFontSizeMin;
    if (pane->fPage.fFontSizeMax > 0) out->fMaxFontSize = pane->fPage.fFontSizeMax;
    out->fMagFlags = TBrowserPane_MagFlags(pane);
    // The pane's factors in 1/256 units, as its own scaling applies them.
    if (out->fMagFlags & 0x1) out->fMag = TBrowserPane_ScaleByMag(pane, 256);
    if (out->fMagFlags & 0x2) out->fSecondMag = TBrowserPane_ScaleByTextMag(pane, 256);
    if (const TPageFontDatabase* database = TBrowserPane_FontDatabase(pane))
        for (int32_t i = 0; i < 8; ++i)
            if (database->fSizes[i] > 0) out->fSizes[i] = database->fSizes[i];
}

tova_bool TPageEditor_HasFontContext(TPageEditor* editor)
{
    const TPageDepot* depot = editor->fPageDepot;
    return depot && depot->fFontRoot && TBrowserPane_FontDatabase(editor->fPane) ? tova_true : tova_false;
}

tova_pix TPageEditor_FindFont(TPageEditor* editor, const TStyleReader* reader)
{
    if (!TPageEditor_HasFontContext(editor)) return tova_pix_nil;
    TFixedString family = tova_handle_nil;
    TStyleFontKey key;
    int32_t milli = 0;
    TStyleReader_Font(reader, &family, &key, &milli);
    TPageDepot* depot = editor->fPageDepot;
    const int32_t charset = editor->fTextSource ? editor->fTextSource->fCharset : TPageDepot_DocumentCharset(depot, 1);
    return TPageDepot_FindOrMakeFont(depot, family, &key, milli % 1000 != 0 ? milli : 0, charset);
}

namespace {

// A page font's em and ex sizes; a font the host told nothing of leaves
// them unknown, and the font size stands for them.
void MeasureFont(TPageEditor* editor, tova_pix font_pix, TPageEditorFontBasis* basis)
{
    basis->fEm = basis->fEx = -1;
    TPageDepot* depot = editor->fPageDepot;
    // A style of another page's making names no font of this one.
    if (!font_pix || !depot || !depot->fFontRoot || TTree_Parent(&depot->fTree, font_pix) != depot->fFontRoot) return;
    // A size step the font database has no size for is made at no true
    // size: the step's own size stands for the font.
    const TPageFontDatabase* database = TBrowserPane_FontDatabase(editor->fPane);
    if (basis->fSize < 0 && (!database || basis->fSize < -8 || database->fSizes[-basis->fSize - 1] <= 0)) return;
    const auto* font = static_cast<const TPageFont*>(TTree_LockItem(&depot->fTree, font_pix));
    if (font->fMetrics[2] > 0) basis->fEm = font->fMetrics[2];
    if (font->fMetrics[3] > 0) basis->fEx = font->fMetrics[3];
    TTree_UnlockItem(&depot->fTree, font_pix);
}

// The font basis of a computed style: its size tuple (the store's default
// size without one), its weight, and the metrics of the page font it carries.
TPageEditorFontBasis BasisOf(TPageEditor* editor, TElementStyleStore* store, const TElementStyleRef* ref,
                             tova_pix* out_font)
{
    TPageEditorFontBasis basis{store->fDefaults.fFontSize, tova_false, -1, -1, TOVA_STYLE_ENUM_400};
    TStyleReader reader;
    TStyleReader_Open(&reader, ref, store);
    const TStyleTuple* size = TStyleReader_FindTuple(&reader, TOVA_STYLE_NAME_FONT_SIZE);
    if (size && Numeric(size)) {
        basis.fSize = TStyleTuple_Word(size, 0);
        basis.fMilli = size->fType == TOVA_STYLE_TUPLE_FLOAT ? tova_true : tova_false;
    }
    int32_t weight = TOVA_STYLE_ENUM_400;
    if (TStyleReader_FindEnum(&reader, TOVA_STYLE_NAME_FONT_WEIGHT, &weight)) basis.fWeight = weight;
    const tova_pix font = reader.fStyle ? tova_pix(reader.fFont) : tova_pix_nil;
    TStyleReader_Close(&reader);
    MeasureFont(editor, font, &basis);
    *out_font = font;
    return basis;
}

// The root's parent stands for the style store's initial font: its family
// and size, weight 400, style and variant normal.
TPageEditorFontBasis InitialBasis(TPageEditor* editor, TElementStyleStore* store)
{
    TPageEditorFontBasis basis{store->fDefaults.fFontSize, tova_false, -1, -1, TOVA_STYLE_ENUM_400};
    if (!TPageEditor_HasFontContext(editor)) return basis;
    TFixedString family;
    TStyleFontKey key;
    ElementStyle_DefaultFont(store, &family, &key);
    TPageDepot* depot = editor->fPageDepot;
    const int32_t charset = editor->fTextSource ? editor->fTextSource->fCharset : TPageDepot_DocumentCharset(depot, 1);
    MeasureFont(editor, TPageDepot_FindOrMakeFont(depot, family, &key, 0, charset), &basis);
    return basis;
}

// The root's font is the page's own: text and controls without a font of
// their own are drawn and measured in it.
void RecordRootFont(TPageEditor* editor, tova_pix font_pix)
{
    TPageDepot* depot = editor->fPageDepot;
    if (!font_pix) return;
    depot->fDefaultFontPix = font_pix;
    const auto* font = static_cast<const TPageFont*>(TTree_LockItem(&depot->fTree, font_pix));
    depot->fDefaultFontMetrics = font->fFontHandle;
    TTree_UnlockItem(&depot->fTree, font_pix);
}

tova_bool Compute(TPageEditor* editor, tova_pix element, bool root)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store) return tova_false;
    const tova_pix parent = TTree_Parent(&editor->fTree, element);
    const bool has_parent = !root && parent && TPageEditor_ItemTypeID(editor, parent) == TOVA_EDITOR_TYPEID_ELEMENT;
    const TElementStyleRef base = has_parent ? TPageEditor_Read(editor, parent, &TEditorElement::fComputedStyle) : 0;
    const TElementStyleRef declared = TPageEditor_Read(editor, element, &TEditorElement::fDeclaredStyle);
    TPageEditor_EditAs<TEditorElement>(editor, element,
                                       [&](TEditorElement* e) { TElementStyleRef_Release(&e->fComputedStyle, store); });

    TPageEditorLengthContext context;
    TPageEditor_LengthContext(editor, &context);
    tova_pix parent_font_pix = tova_pix_nil;
    const TPageEditorFontBasis parent_font =
        root ? InitialBasis(editor, store) : BasisOf(editor, store, &base, &parent_font_pix);

    TElementStyleRef computed = 0;
    TStyleWriter writer;
    if (!TStyleWriter_Begin(&writer, store, &computed, &base, TOVA_STYLE_ORIGIN_NONE)) return tova_false;
    TStyleWriter_InheritAll(&writer);
    TStyleWriter_MergeStyle(&writer, &declared);

    TPageEditorFontBasis own = parent_font;
    if (TStyleTuple* size = TStyleWriter_FindTuple(&writer, TOVA_STYLE_NAME_FONT_SIZE)) {
        TPageEditor_ResolveFontSize(&context, &parent_font, size);
        if (Numeric(size)) {
            own.fSize = TStyleTuple_Word(size, 0);
            own.fMilli = size->fType == TOVA_STYLE_TUPLE_FLOAT ? tova_true : tova_false;
        }
    }
    if (TStyleTuple* weight = TStyleWriter_FindTuple(&writer, TOVA_STYLE_NAME_FONT_WEIGHT))
        TPageEditor_ResolveFontWeight(parent_font.fWeight, weight);
    TStyleReader peek;
    TStyleWriter_Peek(&writer, &peek);
    const int32_t cursor = TStyleReader_Cursor(&peek);

    // Lengths count by the font the page will draw the element in; a layout
    // with no fonts counts by the font size, a keyword by its table size.
    tova_bool ok = tova_true;
    own.fEm = own.fEx = -1;
    tova_pix font = tova_pix_nil;
    if (TPageEditor_HasFontContext(editor)) {
        font = TPageEditor_FindFont(editor, &peek);
        ok = font ? tova_true : tova_false;
        MeasureFont(editor, font, &own);
    }
    if (own.fSize < 0) {
        own.fSize = SizeOfKeyword(&context, own.fSize);
        own.fMilli = tova_false;
    }
    if (ok) {
        for (int32_t name = 0; name < TOVA_STYLE_NAME_COUNT; ++name) {
            if (name == TOVA_STYLE_NAME_FONT_SIZE) continue;
            if (TStyleTuple* t = TStyleWriter_FindTuple(&writer, name)) TPageEditor_ResolveLength(&context, &own, name, t);
        }
        TStyleWriter_SetFont(&writer, font);
    } else {
        // Without the font its lengths cannot be known: they stay as written
        // and the style keeps the parent's font.
        TStyleWriter_SetFont(&writer, parent_font_pix);
    }
    if (!TStyleWriter_End(&writer)) return tova_false;

    TPageEditor_EditAs<TEditorElement>(editor, element, [&](TEditorElement* e) {
        e->fComputedStyle = computed;  // the writer's reference moves into the item
        e->fCursor = uint8_t(cursor);
    });
    if (ok && root) RecordRootFont(editor, font);
    return ok;
}

}  // namespace

tova_bool TPageEditor_ComputeElementStyle(TPageEditor* editor, tova_pix element) { return Compute(editor, element, false); }

tova_bool TPageEditor_ComputeRootStyle(TPageEditor* editor, tova_pix element)
{
    return Compute(editor, element, true);
}
