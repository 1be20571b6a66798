// HTML page maker: what presentational attributes such as align, bgcolor,
// size, border and frame mean (written at origin 96), and the body's link
// colours.
//
// Attribute values are copied out of the document tree before they are
// written: storing a font family may move the tree's content string.
#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_cssparser.h"
#include "tova/libwww/css/tova_style_enum_texts.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_htmlpmaker_stylewrite.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_html_parser.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

using namespace htmlstyle;

namespace {

// ---- Presentational attributes ------------------------------------------------------------------

constexpr int32_t kFirstAttrs = 32;
constexpr int32_t kShortValue = 256;

struct Attr {
    int32_t fToken;
    bool fHasValue;
    int32_t fLength;
    const char* fValue;  // fShort, or a block of its own for a longer value
    char* fLong;
    char fShort[kShortValue];
};

// The element's HTML attributes in document order, values copied whole.
struct Attrs {
    Attr fFirst[kFirstAttrs];
    Attr* fList = fFirst;  // fFirst, or a block of its own once an element has more
    int32_t fCapacity = kFirstAttrs;
    int32_t fCount = 0;
    Attrs() = default;
    Attrs(const Attrs&) = delete;
    Attrs& operator=(const Attrs&) = delete;
    ~Attrs()
    {
        for (int32_t i = 0; i < fCount; ++i)
            if (fList[i].fLong)
                tova_std_memory_free(fList[i].fLong);
        if (fList != fFirst)
            tova_std_memory_free(fList);
    }
    // Room for one more; false when there is no memory for it.
    bool MakeRoom()
    {
        if (fCount < fCapacity)
            return true;
        if (fCapacity > INT32_MAX / 2 / int32_t(sizeof(Attr)))
            return false;
        const int32_t capacity = fCapacity * 2;
        auto* list = static_cast<Attr*>(tova_std_memory_alloc(capacity * int32_t(sizeof(Attr))));
        if (list == nullptr)
            return false;
        memcpy(list, fList, size_t(fCount) * sizeof(Attr));
        // A short value lives inside its entry: it moved with it.
        for (int32_t i = 0; i < fCount; ++i)
            if (list[i].fLong == nullptr)
                list[i].fValue = list[i].fShort;
        if (fList != fFirst)
            tova_std_memory_free(fList);
        fList = list;
        fCapacity = capacity;
        return true;
    }
    // False when a long value found no memory.
    bool Read(TPageOutline* outline, tova_pix element)
    {
        TOutlineAttrIter iter;
        if (!TOutlineAttrIter_Begin(&iter, outline, TPageOutline_AttrListPix(outline, element)))
            return true;
        TOutlineAttr* entry = nullptr;
        const char* value = nullptr;
        int32_t length = 0;
        bool read = true;
        while (TOutlineAttrIter_Next(&iter, &entry, &value, &length)) {
            const THTMLAttrInfo* info = TOutlineAttr_GetHTMLAttrInfo(entry);
            if (info == nullptr || info->fToken.fID < 0)
                continue;
            if (!MakeRoom()) {
                read = false;
                break;
            }
            Attr& a = fList[fCount];
            a.fToken = info->fToken.fID;
            a.fHasValue = value != nullptr;
            a.fLength = value && length > 0 ? length : 0;
            a.fLong = nullptr;
            char* copy = a.fShort;
            if (a.fLength >= kShortValue) {
                a.fLong = static_cast<char*>(tova_std_memory_alloc(a.fLength + 1));
                copy = a.fLong;
            }
            if (copy == nullptr) {
                read = false;
                break;
            }
            if (a.fLength > 0)
                memcpy(copy, value, size_t(a.fLength));
            copy[a.fLength] = '\0';
            a.fValue = copy;
            ++fCount;
        }
        TOutlineAttrIter_End(&iter);
        return read;
    }
    const Attr* Last(int32_t token) const
    {
        for (int32_t i = fCount - 1; i >= 0; --i)
            if (fList[i].fToken == token)
                return &fList[i];
        return nullptr;
    }
};

// A list is large: it lives in the tank, not on the kernel's stack.
Attrs* NewAttrs()
{
    void* space = tova_std_memory_alloc(int32_t(sizeof(Attrs)));
    return space ? new (space) Attrs : nullptr;
}

void DeleteAttrs(Attrs* attrs)
{
    attrs->~Attrs();
    tova_std_memory_free(attrs);
}

bool Is(const Attr& a, const char* word) { return tova_ss_istreq_cs(a.fValue, a.fLength, word) != 0; }

bool Number(const Attr& a, int32_t* out)
{
    const char* p = a.fValue;
    const char* end = p + a.fLength;
    while (p < end && uint8_t(*p) <= 0x20)
        ++p;
    const char* rest = nullptr;
    int32_t rest_length = 0;
    const int32_t value = WWWUtil_ParseNonNegative(p, int32_t(end - p), &rest, &rest_length);
    if (rest == p)
        return false;
    *out = value;
    return true;
}

// An attribute's number of pixels is held to the largest length a style
// sheet can write: the layout adds a table's border, spacing or padding
// once per column and row, and places what follows a box below it, and
// the sheets' limit is what leaves those sums room in 32 bits.
int32_t TableNumber(const Attr& a, int32_t unset)
{
    int32_t n = unset;
    (void)Number(a, &n);
    return TCSS_HeldToSheetLength(n);
}

void Length(TStyleWriter* w, int32_t name, const Attr& a, bool refuse_star = false)
{
    int32_t value = 0, kind = 0;
    if (!WWWUtil_ParseLength(a.fValue, a.fLength, refuse_star, &value, &kind))
        return;
    if (kind == TOVA_LENGTH_PERCENT)
        TStyleWriter_SetFloat(w, name, TOVA_STYLE_UNIT_PERCENT, TOVA_STYLE_ENUM_ANON, value);
    else
        Px(w, name, TCSS_HeldToSheetLength(value));
}

bool ColorOf(const Attr& a, uint32_t* out)
{
    const uint32_t rgb = WWWUtil_ParseColor(a.fValue, a.fLength);
    if (rgb == TOVA_NO_COLOR)
        return false;
    *out = rgb;
    return true;
}

void ColorAttr(TStyleWriter* w, int32_t name, const Attr& a)
{
    uint32_t rgb = 0;
    if (ColorOf(a, &rgb))
        Color(w, name, rgb);
}

int32_t TextAlign(const Attr& a)
{
    if (Is(a, "left"))
        return E("x_left");
    if (Is(a, "right"))
        return E("x_right");
    if (Is(a, "center"))
        return E("x_center");
    if (Is(a, "justify"))
        return E("justify");
    return -1;
}

int32_t VerticalAlign(const Attr& a)
{
    if (Is(a, "middle") || Is(a, "absmiddle"))
        return TOVA_STYLE_ENUM_MIDDLE;
    if (Is(a, "top"))
        return E("top");
    if (Is(a, "texttop"))
        return E("text_top");
    if (Is(a, "bottom"))
        return TOVA_STYLE_ENUM_BOTTOM;
    if (Is(a, "absbottom"))
        return E("text_bottom");
    if (Is(a, "baseline"))
        return TOVA_STYLE_ENUM_BASELINE;
    return -1;
}

// Held as a sheet's lengths are: a picture's place adds both its margins to
// its side, and two of the largest number would leave it no box between them.
void Margins(TStyleWriter* w, const Attr& a, int32_t first, int32_t second)
{
    int32_t n = 0;
    if (!Number(a, &n))
        return;
    n = TCSS_HeldToSheetLength(n);
    Px(w, first, n);
    Px(w, second, n);
}

// The room an embedded object or an image keeps around it: hspace on both
// sides, vspace above and below.
void SpaceMargins(const Attrs& attrs, TStyleWriter* w)
{
    if (const Attr* h = attrs.Last(TOVA_HTML_ATTR_HSPACE))
        Margins(w, *h, TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_NAME_MARGIN_LEFT);
    if (const Attr* v = attrs.Last(TOVA_HTML_ATTR_VSPACE))
        Margins(w, *v, TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_NAME_MARGIN_BOTTOM);
}

tova_bool BaseFontAttrs(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter*)
{
    if (const Attr* size = attrs.Last(TOVA_HTML_ATTR_SIZE)) {
        int32_t n = 0;
        if (Number(*size, &n))
            self->fCurrentState->fBaseFontSize = n <= 0 ? 1 : (n > 7 ? 7 : n);
    }
    return tova_true;
}

tova_bool FontAttrs(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter* w)
{
    for (int32_t i = 0; i < attrs.fCount; ++i) {
        const Attr& a = attrs.fList[i];
        switch (a.fToken) {
        case TOVA_HTML_ATTR_COLOR: {
            uint32_t rgb = 0;
            if (ColorOf(a, &rgb)) {
                Color(w, TOVA_STYLE_NAME_COLOR, rgb);
                if (ModeA(self))
                    Color(w, TOVA_STYLE_NAME_X_LINE_COLOR, rgb);
            }
            break;
        }
        case TOVA_HTML_ATTR_FACE: {
            const TFixedString family = THTMLPageMaker_KeepString(self, a.fValue, a.fLength);
            if (!family)
                return tova_false;
            TStyleWriter_SetString(w, TOVA_STYLE_NAME_FONT_FAMILY, 0, TOVA_STYLE_ENUM_ANON, family);
            break;
        }
        case TOVA_HTML_ATTR_SIZE: {
            const char* p = a.fValue;
            const char* end = p + a.fLength;
            while (p < end && uint8_t(*p) <= 0x20)
                ++p;
            const bool relative = p < end && (*p == '+' || *p == '-');
            const char* digits = relative ? p + 1 : p;
            const char* rest = nullptr;
            int32_t rest_length = 0;
            int32_t n = WWWUtil_ParseNonNegative(digits, int32_t(end - digits), &rest, &rest_length);
            if (rest == digits)
                break;
            // The number saturates at INT_MAX: add in 64 bits, not to wrap to the smallest size.
            if (relative) {
                const int64_t base = self->fCurrentState->fBaseFontSize;
                const int64_t size = *p == '+' ? base + n : base - n;
                n = size > 7 ? 7 : (size < 0 ? 0 : int32_t(size));
            }
            // Seven handset sizes: size n is step n - 8, clamped to -8 .. -1.
            const int32_t step = n <= 0 ? -8 : (n >= 7 ? -1 : n - 8);
            Px(w, TOVA_STYLE_NAME_FONT_SIZE, step);
            break;
        }
        default:
            break;
        }
    }
    return tova_true;
}

tova_bool BackgroundAttr(THTMLPageMaker* self, TStyleWriter* w, const Attr& a)
{
    return HTMLPageMaker_BackgroundImageStyle(self, w, a.fValue, a.fLength);
}

tova_bool BlockAlignAttrs(THTMLPageMaker*, const Attrs& attrs, TStyleWriter* w)
{
    if (const Attr* align = attrs.Last(TOVA_HTML_ATTR_ALIGN)) {
        const int32_t value = TextAlign(*align);
        if (value >= 0)
            Enum(w, TOVA_STYLE_NAME_TEXT_ALIGN, value);
    }
    return tova_true;
}

tova_bool BodyAttrs(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter* w)
{
    for (int32_t i = 0; i < attrs.fCount; ++i) {
        const Attr& a = attrs.fList[i];
        switch (a.fToken) {
        case TOVA_HTML_ATTR_BACKGROUND:
            if (!BackgroundAttr(self, w, a))
                return tova_false;
            break;
        case TOVA_HTML_ATTR_BGCOLOR: ColorAttr(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, a); break;
        case TOVA_HTML_ATTR_TEXT: ColorAttr(w, TOVA_STYLE_NAME_COLOR, a); break;
        case TOVA_HTML_ATTR_BGPROPERTIES:
            if (Is(a, "fixed"))
                Enum(w, TOVA_STYLE_NAME_BACKGROUND_ATTACHMENT, TOVA_STYLE_ENUM_FIXED);
            break;
        case TOVA_HTML_ATTR_BOTTOMMARGIN: Margins(w, a, TOVA_STYLE_NAME_MARGIN_BOTTOM, TOVA_STYLE_NAME_MARGIN_BOTTOM); break;
        case TOVA_HTML_ATTR_TOPMARGIN: Margins(w, a, TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_NAME_MARGIN_TOP); break;
        case TOVA_HTML_ATTR_LEFTMARGIN: Margins(w, a, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_NAME_MARGIN_LEFT); break;
        case TOVA_HTML_ATTR_RIGHTMARGIN: Margins(w, a, TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_NAME_MARGIN_RIGHT); break;
        case TOVA_HTML_ATTR_SCROLL:
            Enum(w, TOVA_STYLE_NAME_OVERFLOW,
                 Is(a, "yes") ? TOVA_STYLE_ENUM_SCROLL : Is(a, "no") ? TOVA_STYLE_ENUM_HIDDEN : TOVA_STYLE_ENUM_AUTO);
            break;
        default: break;
        }
    }
    // The second pass: margin pairs.
    if (const Attr* height = attrs.Last(TOVA_HTML_ATTR_MARGINHEIGHT))
        Margins(w, *height, TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_NAME_MARGIN_BOTTOM);
    if (const Attr* width = attrs.Last(TOVA_HTML_ATTR_MARGINWIDTH))
        Margins(w, *width, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_NAME_MARGIN_RIGHT);
    return tova_true;
}

tova_bool BreakAttrs(THTMLPageMaker*, const Attrs& attrs, TStyleWriter* w)
{
    if (const Attr* clear = attrs.Last(TOVA_HTML_ATTR_CLEAR)) {
        int32_t value = -1;
        if (Is(*clear, "left"))
            value = TOVA_STYLE_ENUM_LEFT;
        else if (Is(*clear, "right"))
            value = TOVA_STYLE_ENUM_RIGHT;
        else if (Is(*clear, "all") || Is(*clear, "both"))
            value = TOVA_STYLE_ENUM_BOTH;
        else if (Is(*clear, "none"))
            value = TOVA_STYLE_ENUM_NONE;
        if (value >= 0)
            Enum(w, TOVA_STYLE_NAME_CLEAR, value);
    }
    return tova_true;
}

tova_bool RuleAttrs(THTMLPageMaker*, const Attrs& attrs, TStyleWriter* w)
{
    bool left = false, right = false, shaded = false, has_color = false;
    uint32_t rgb = kBorderGrey;
    for (int32_t i = 0; i < attrs.fCount; ++i) {
        const Attr& a = attrs.fList[i];
        switch (a.fToken) {
        case TOVA_HTML_ATTR_ALIGN:
            left = left || Is(a, "left");
            right = right || Is(a, "right");
            break;
        case TOVA_HTML_ATTR_COLOR:
            has_color = ColorOf(a, &rgb) || has_color;
            break;
        case TOVA_HTML_ATTR_NOSHADE: shaded = true; break;
        case TOVA_HTML_ATTR_SIZE: Length(w, TOVA_STYLE_NAME_HEIGHT, a); break;
        case TOVA_HTML_ATTR_WIDTH: Length(w, TOVA_STYLE_NAME_WIDTH, a); break;
        default: break;
        }
    }
    // A rule with no side to keep to is centred, as a narrow one should be.
    if (left)
        Keyword(w, TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_ENUM_AUTO);
    if (right)
        Keyword(w, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_ENUM_AUTO);
    if (!left && !right) {
        Keyword(w, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_ENUM_AUTO);
        Keyword(w, TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_ENUM_AUTO);
    }
    if (has_color || shaded) {
        Color(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, rgb);
        for (const auto& side : kSides) {
            Color(w, side[2], rgb);
            Enum(w, side[1], TOVA_STYLE_ENUM_SOLID);
        }
    }
    return tova_true;
}

tova_bool ListTypeAttrs(THTMLPageMaker*, const Attrs& attrs, TStyleWriter* w)
{
    const Attr* type = attrs.Last(TOVA_HTML_ATTR_TYPE);
    if (type == nullptr)
        return tova_true;
    int32_t value = -1;
    if (Is(*type, "square"))
        value = TOVA_STYLE_ENUM_SQUARE;
    else if (Is(*type, "circle"))
        value = TOVA_STYLE_ENUM_CIRCLE;
    else if (Is(*type, "disc"))
        value = TOVA_STYLE_ENUM_DISC;
    else if (type->fLength == 1) {
        switch (type->fValue[0]) {
        case '1': value = TOVA_STYLE_ENUM_DECIMAL; break;
        case 'a': value = TOVA_STYLE_ENUM_LOWER_ALPHA; break;
        case 'A': value = E("upper_alpha"); break;
        case 'i': value = TOVA_STYLE_ENUM_LOWER_ROMAN; break;
        case 'I': value = E("upper_roman"); break;
        default: break;
        }
    }
    if (value >= 0)
        Enum(w, TOVA_STYLE_NAME_LIST_STYLE_TYPE, value);
    return tova_true;
}

tova_bool TableAttrs(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter* w)
{
    bool bordered = false;
    for (int32_t i = 0; i < attrs.fCount; ++i) {
        const Attr& a = attrs.fList[i];
        switch (a.fToken) {
        case TOVA_HTML_ATTR_BACKGROUND:
            if (!BackgroundAttr(self, w, a))
                return tova_false;
            break;
        case TOVA_HTML_ATTR_ALIGN:
            if (Is(a, "center")) {
                Keyword(w, TOVA_STYLE_NAME_MARGIN_LEFT, TOVA_STYLE_ENUM_AUTO);
                Keyword(w, TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_ENUM_AUTO);
            } else if (Is(a, "left")) {
                Enum(w, TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_LEFT);
            } else if (Is(a, "right")) {
                Enum(w, TOVA_STYLE_NAME_FLOAT, TOVA_STYLE_ENUM_RIGHT);
            }
            break;
        case TOVA_HTML_ATTR_BGCOLOR: ColorAttr(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, a); break;
        case TOVA_HTML_ATTR_BORDER: {
            BorderWidthsAndStyle(w, E("outset"), TableNumber(a, 1));
            BorderColors(w, kBorderGrey);
            bordered = true;
            break;
        }
        case TOVA_HTML_ATTR_CELLSPACING: {
            const int32_t n = TableNumber(a, 2);
            TStyleWriter_SetPair(w, TOVA_STYLE_NAME_BORDER_SPACING, TOVA_STYLE_UNIT_PX, TOVA_STYLE_ENUM_ANON, n, n,
                                 TOVA_STYLE_UNIT_PX, TOVA_STYLE_UNIT_PX);
            break;
        }
        case TOVA_HTML_ATTR_HEIGHT: Length(w, TOVA_STYLE_NAME_HEIGHT, a); break;
        case TOVA_HTML_ATTR_WIDTH: {
            int32_t value = 0, kind = 0;
            if (WWWUtil_ParseLength(a.fValue, a.fLength, tova_false, &value, &kind) && value > 0)
                Length(w, TOVA_STYLE_NAME_WIDTH, a);
            break;
        }
        default: break;
        }
    }
    // The second pass: border colour and frame.
    if (const Attr* color = attrs.Last(TOVA_HTML_ATTR_BORDERCOLOR)) {
        uint32_t rgb = 0;
        if (ColorOf(*color, &rgb))
            BorderColors(w, rgb);
    }
    if (const Attr* frame = attrs.Last(TOVA_HTML_ATTR_FRAME)) {
        if (!bordered)
            AllBorders(w, E("outset"), 1);
        if (Is(*frame, "void"))
            TableFrameSides(w, false, false, false, false);
        else if (Is(*frame, "above"))
            TableFrameSides(w, true, false, false, false);
        else if (Is(*frame, "below"))
            TableFrameSides(w, false, false, true, false);
        else if (Is(*frame, "hsides"))
            TableFrameSides(w, true, false, true, false);
        else if (Is(*frame, "lhs"))
            TableFrameSides(w, false, false, false, true);
        else if (Is(*frame, "rhs"))
            TableFrameSides(w, false, true, false, false);
        else if (Is(*frame, "vsides"))
            TableFrameSides(w, false, true, false, true);
    }
    return tova_true;
}

void PartAttr(TStyleWriter* w, const Attr& a)
{
    switch (a.fToken) {
    case TOVA_HTML_ATTR_ALIGN: {
        int32_t value = TextAlign(a);
        if (value < 0) {
            value = VerticalAlign(a);
            if (value == TOVA_STYLE_ENUM_MIDDLE)
                value = TOVA_STYLE_ENUM_CENTER;
        }
        if (value >= 0)
            Enum(w, TOVA_STYLE_NAME_TEXT_ALIGN, value);
        break;
    }
    case TOVA_HTML_ATTR_BGCOLOR: ColorAttr(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, a); break;
    case TOVA_HTML_ATTR_HEIGHT: Length(w, TOVA_STYLE_NAME_HEIGHT, a); break;
    case TOVA_HTML_ATTR_VALIGN: {
        const int32_t value = VerticalAlign(a);
        if (value == TOVA_STYLE_ENUM_BASELINE || value == TOVA_STYLE_ENUM_BOTTOM || value == TOVA_STYLE_ENUM_MIDDLE ||
            value == E("top"))
            Keyword(w, TOVA_STYLE_NAME_VERTICAL_ALIGN, value);
        break;
    }
    default: break;
    }
}

tova_bool RowAttrs(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter* w)
{
    // Of the table parts only rows take a background image.
    const bool row = TPageOutline_HTMLToken(Outline(self), self->fAttrElement) == TOVA_HTML_TAG_TR;
    for (int32_t i = 0; i < attrs.fCount; ++i) {
        if (attrs.fList[i].fToken == TOVA_HTML_ATTR_BACKGROUND) {
            if (row && !BackgroundAttr(self, w, attrs.fList[i]))
                return tova_false;
            continue;
        }
        PartAttr(w, attrs.fList[i]);
    }
    return tova_true;
}

tova_bool CellAttrs(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter* w)
{
    // What the table and the row give their cells.
    TPageOutline* outline = Outline(self);
    TTree* tree = &outline->fTree;
    const tova_pix element = self->fAttrElement;
    const tova_pix row = TTree_Parent(tree, element);
    const tova_pix group = row ? TTree_Parent(tree, row) : tova_pix_nil;
    const tova_pix table = group ? TTree_Parent(tree, group) : tova_pix_nil;
    if (table && TPageOutline_HTMLToken(outline, table) == TOVA_HTML_TAG_TABLE) {
        Attrs of_table;
        if (!of_table.Read(outline, table))
            return tova_false;
        if (const Attr* color = of_table.Last(TOVA_HTML_ATTR_BORDERCOLOR)) {
            uint32_t rgb = 0;
            if (ColorOf(*color, &rgb))
                BorderColors(w, rgb);
        }
        if (const Attr* padding = of_table.Last(TOVA_HTML_ATTR_CELLPADDING)) {
            const int32_t n = TableNumber(*padding, 0);
            Px(w, TOVA_STYLE_NAME_PADDING_TOP, n);
            Px(w, TOVA_STYLE_NAME_PADDING_RIGHT, n);
            Px(w, TOVA_STYLE_NAME_PADDING_BOTTOM, n);
            Px(w, TOVA_STYLE_NAME_PADDING_LEFT, n);
        }
    }
    if (row && TPageOutline_HTMLToken(outline, row) == TOVA_HTML_TAG_TR) {
        Attrs of_row;
        if (!of_row.Read(outline, row))
            return tova_false;
        if (const Attr* color = of_row.Last(TOVA_HTML_ATTR_BORDERCOLOR)) {
            uint32_t rgb = 0;
            if (ColorOf(*color, &rgb))
                BorderColors(w, rgb);
        }
    }
    bool pixel_width = false;
    for (int32_t i = 0; i < attrs.fCount; ++i) {
        const Attr& a = attrs.fList[i];
        switch (a.fToken) {
        case TOVA_HTML_ATTR_BACKGROUND:
            if (!BackgroundAttr(self, w, a))
                return tova_false;
            break;
        case TOVA_HTML_ATTR_BORDERCOLOR: {
            uint32_t rgb = 0;
            if (ColorOf(a, &rgb))
                BorderColors(w, rgb);
            break;
        }
        case TOVA_HTML_ATTR_WIDTH: {
            int32_t value = 0, kind = 0;
            if (WWWUtil_ParseLength(a.fValue, a.fLength, tova_false, &value, &kind)) {
                Length(w, TOVA_STYLE_NAME_WIDTH, a);
                pixel_width = kind == TOVA_LENGTH_PIXELS;
            }
            break;
        }
        default: PartAttr(w, a); break;
        }
    }
    if (attrs.Last(TOVA_HTML_ATTR_NOWRAP) && !pixel_width)
        Enum(w, TOVA_STYLE_NAME_WHITE_SPACE, E("nowrap"));
    return tova_true;
}


tova_bool SizeAttrs(THTMLPageMaker*, const Attrs& attrs, TStyleWriter* w)
{
    if (const Attr* height = attrs.Last(TOVA_HTML_ATTR_HEIGHT))
        Length(w, TOVA_STYLE_NAME_HEIGHT, *height);
    if (const Attr* width = attrs.Last(TOVA_HTML_ATTR_WIDTH))
        Length(w, TOVA_STYLE_NAME_WIDTH, *width);
    return tova_true;
}

tova_bool EmbedAttrs(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter* w)
{
    (void)SizeAttrs(self, attrs, w);
    SpaceMargins(attrs, w);
    return tova_true;
}

tova_bool ButtonAttrs(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter* w)
{
    Color(w, TOVA_STYLE_NAME_COLOR,
          HTMLPageMaker_SystemColor(self, attrs.Last(TOVA_HTML_ATTR_DISABLED) ? "GrayText" : "ButtonText"));
    return tova_true;
}

int32_t HorizontalAlign(const Attr& a)
{
    if (Is(a, "left"))
        return TOVA_STYLE_ENUM_LEFT;
    if (Is(a, "right"))
        return TOVA_STYLE_ENUM_RIGHT;
    if (Is(a, "center"))
        return TOVA_STYLE_ENUM_CENTER;
    if (Is(a, "justify"))
        return E("justify");
    return -1;
}

tova_bool CaptionAttrs(THTMLPageMaker*, const Attrs& attrs, TStyleWriter* w)
{
    const Attr* align = attrs.Last(TOVA_HTML_ATTR_ALIGN);
    if (align == nullptr)
        return tova_true;
    const int32_t vertical = VerticalAlign(*align);
    if (vertical == E("top") || vertical == TOVA_STYLE_ENUM_BOTTOM) {
        Enum(w, TOVA_STYLE_NAME_CAPTION_SIDE, vertical);
    } else if (vertical == TOVA_STYLE_ENUM_MIDDLE) {
        Enum(w, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER);
    } else {
        const int32_t horizontal = HorizontalAlign(*align);
        if (horizontal >= 0)
            Enum(w, TOVA_STYLE_NAME_TEXT_ALIGN, horizontal);
    }
    return tova_true;
}

void ColumnAttr(TStyleWriter* w, const Attr& a)
{
    switch (a.fToken) {
    case TOVA_HTML_ATTR_BGCOLOR: ColorAttr(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, a); break;
    case TOVA_HTML_ATTR_VALIGN: PartAttr(w, a); break;
    case TOVA_HTML_ATTR_WIDTH: Length(w, TOVA_STYLE_NAME_WIDTH, a, true); break;
    default: break;
    }
}

tova_bool ColumnAttrs(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter* w)
{
    for (int32_t i = 0; i < attrs.fCount; ++i) {
        const Attr& a = attrs.fList[i];
        if (a.fToken == TOVA_HTML_ATTR_ALIGN) {
            const int32_t value = TextAlign(a);
            if (value >= 0)
                Enum(w, TOVA_STYLE_NAME_TEXT_ALIGN, value);
        } else {
            ColumnAttr(w, a);
        }
    }
    // A col without a width takes the width of its colgroup.
    TPageOutline* outline = Outline(self);
    const tova_pix parent = TTree_Parent(&outline->fTree, self->fAttrElement);
    const bool col = TPageOutline_HTMLToken(outline, self->fAttrElement) == TOVA_HTML_TAG_COL;
    if (col && attrs.Last(TOVA_HTML_ATTR_WIDTH) == nullptr && parent &&
        TPageOutline_HTMLToken(outline, parent) == TOVA_HTML_TAG_COLGROUP) {
        Attrs* group = NewAttrs();
        if (group == nullptr)
            return tova_false;
        const bool read = group->Read(outline, parent);
        if (const Attr* width = read ? group->Last(TOVA_HTML_ATTR_WIDTH) : nullptr)
            Length(w, TOVA_STYLE_NAME_WIDTH, *width, true);
        DeleteAttrs(group);
        if (!read)
            return tova_false;
    }
    return tova_true;
}

tova_bool ColumnGroupAttrs(THTMLPageMaker*, const Attrs& attrs, TStyleWriter* w)
{
    for (int32_t i = 0; i < attrs.fCount; ++i)
        ColumnAttr(w, attrs.fList[i]);
    return tova_true;
}

// The align of replaced elements: centred, floated (the answer is the side) or vertical.
int32_t ReplacedAlign(TStyleWriter* w, const Attr& a, int32_t side)
{
    if (Is(a, "center")) {
        Keyword(w, TOVA_STYLE_NAME_VERTICAL_ALIGN, TOVA_STYLE_ENUM_MIDDLE);
    } else if (Is(a, "left") || Is(a, "right")) {
        side = Is(a, "left") ? TOVA_STYLE_ENUM_LEFT : TOVA_STYLE_ENUM_RIGHT;
        Enum(w, TOVA_STYLE_NAME_FLOAT, side);
    } else {
        int32_t value = VerticalAlign(a);
        if (value == TOVA_STYLE_ENUM_BOTTOM)
            value = TOVA_STYLE_ENUM_BASELINE;
        if (value >= 0)
            Keyword(w, TOVA_STYLE_NAME_VERTICAL_ALIGN, value);
    }
    return side;
}

tova_bool InlineFrameAttrs(THTMLPageMaker*, const Attrs& attrs, TStyleWriter* w)
{
    int32_t side = -1;
    bool border = true;
    for (int32_t i = 0; i < attrs.fCount; ++i) {
        const Attr& a = attrs.fList[i];
        switch (a.fToken) {
        case TOVA_HTML_ATTR_ALIGN:
            side = ReplacedAlign(w, a, side);
            break;
        case TOVA_HTML_ATTR_FRAMEBORDER: border = WWWUtil_ParseBool(a.fValue, a.fLength) != 0; break;
        case TOVA_HTML_ATTR_HEIGHT: Length(w, TOVA_STYLE_NAME_HEIGHT, a); break;
        case TOVA_HTML_ATTR_WIDTH: Length(w, TOVA_STYLE_NAME_WIDTH, a); break;
        default: break;
        }
    }
    if (border)
        AllBorders(w, TOVA_STYLE_ENUM_INSET, 1);
    if (side >= 0)
        Px(w, side == TOVA_STYLE_ENUM_LEFT ? TOVA_STYLE_NAME_MARGIN_RIGHT : TOVA_STYLE_NAME_MARGIN_LEFT, 3);
    return tova_true;
}

// Input types by the ids the markup utilities give them.
enum : int32_t { kInputSubmit = 4, kInputReset = 5, kInputImage = 8, kInputButton = 9 };


tova_bool ImageAttrs(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter* w);

tova_bool InputAttrs(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter* w)
{
    const Attr* type = attrs.Last(TOVA_HTML_ATTR_TYPE);
    const int32_t id = type ? WWWUtil_InputTypeID(type->fValue, type->fLength) : -1;
    if (id == kInputImage)
        return ImageAttrs(self, attrs, w);
    if (id == kInputSubmit || id == kInputReset || id == kInputButton)
        Enum(w, TOVA_STYLE_NAME_TEXT_ALIGN, TOVA_STYLE_ENUM_CENTER);
    return tova_true;
}

tova_bool ImageAttrs(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter* w)
{
    int32_t side = -1;
    for (int32_t i = 0; i < attrs.fCount; ++i) {
        const Attr& a = attrs.fList[i];
        switch (a.fToken) {
        case TOVA_HTML_ATTR_ALIGN:
            side = ReplacedAlign(w, a, side);
            break;
        case TOVA_HTML_ATTR_BORDER: {
            int32_t n = 0;
            if (Number(a, &n))
                BorderWidthsAndStyle(w, TOVA_STYLE_ENUM_SOLID, n);
            break;
        }
        case TOVA_HTML_ATTR_HEIGHT: Length(w, TOVA_STYLE_NAME_HEIGHT, a); break;
        case TOVA_HTML_ATTR_WIDTH: Length(w, TOVA_STYLE_NAME_WIDTH, a); break;
        default: break;
        }
    }
    if (side >= 0 && ModeA(self))
        Px(w, side == TOVA_STYLE_ENUM_LEFT ? TOVA_STYLE_NAME_MARGIN_RIGHT : TOVA_STYLE_NAME_MARGIN_LEFT, 3);
    SpaceMargins(attrs, w);
    return tova_true;
}

tova_bool MarqueeAttrs(THTMLPageMaker*, const Attrs& attrs, TStyleWriter* w)
{
    for (int32_t i = 0; i < attrs.fCount; ++i) {
        const Attr& a = attrs.fList[i];
        int32_t n = 0;
        switch (a.fToken) {
        case TOVA_HTML_ATTR_BGCOLOR: ColorAttr(w, TOVA_STYLE_NAME_BACKGROUND_COLOR, a); break;
        case TOVA_HTML_ATTR_HEIGHT: Length(w, TOVA_STYLE_NAME_HEIGHT, a); break;
        case TOVA_HTML_ATTR_WIDTH: Length(w, TOVA_STYLE_NAME_WIDTH, a); break;
        case TOVA_HTML_ATTR_HSPACE: Margins(w, a, TOVA_STYLE_NAME_MARGIN_RIGHT, TOVA_STYLE_NAME_MARGIN_LEFT); break;
        case TOVA_HTML_ATTR_VSPACE: Margins(w, a, TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_NAME_MARGIN_BOTTOM); break;
        case TOVA_HTML_ATTR_BEHAVIOR:
            if (Is(a, "slide") || Is(a, "alternate"))
                Enum(w, TOVA_STYLE_NAME_WAP_MARQUEE_STYLE, E(Is(a, "slide") ? "slide" : "alternate"));
            break;
        case TOVA_HTML_ATTR_DIRECTION:
            if (Is(a, "right"))
                Enum(w, TOVA_STYLE_NAME_WAP_MARQUEE_DIR, TOVA_STYLE_ENUM_LTR);
            else if (Is(a, "down") || Is(a, "up"))
                Enum(w, TOVA_STYLE_NAME_WAP_MARQUEE_DIR, E(Is(a, "down") ? "down" : "up"));
            break;
        case TOVA_HTML_ATTR_LOOP:
            if (Number(a, &n) && n > 0)
                TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_WAP_MARQUEE_LOOP, TOVA_STYLE_UNIT_NONE,
                                        TOVA_STYLE_ENUM_ANON, n);
            break;
        case TOVA_HTML_ATTR_SCROLLDELAY:
            if (Number(a, &n) && n > 0)
                TStyleWriter_SetInteger(w, TOVA_STYLE_NAME_WAP_MARQUEE_SPEED, TOVA_STYLE_UNIT_NONE,
                                        TOVA_STYLE_ENUM_ANON, n);
            break;
        default: break;
        }
    }
    return tova_true;
}

using TAttrProc = tova_bool (*)(THTMLPageMaker* self, const Attrs& attrs, TStyleWriter* w);

constexpr TAttrProc AttributeProc(int32_t token)
{
    switch (token) {
    case TOVA_HTML_TAG_APPLET: return SizeAttrs;
    case TOVA_HTML_TAG_BASEFONT: return BaseFontAttrs;
    case TOVA_HTML_TAG_BUTTON: return ButtonAttrs;
    case TOVA_HTML_TAG_CAPTION: return CaptionAttrs;
    case TOVA_HTML_TAG_COL: return ColumnAttrs;
    case TOVA_HTML_TAG_COLGROUP: return ColumnGroupAttrs;
    case TOVA_HTML_TAG_EMBED: return EmbedAttrs;
    case TOVA_HTML_TAG_IFRAME: return InlineFrameAttrs;
    case TOVA_HTML_TAG_INPUT: return InputAttrs;
    case TOVA_HTML_TAG_OBJECT: return ImageAttrs;
    case TOVA_HTML_TAG_BODY: return BodyAttrs;
    case TOVA_HTML_TAG_BR: return BreakAttrs;
    case TOVA_HTML_TAG_DIV: case TOVA_HTML_TAG_P: case TOVA_HTML_TAG_H1: case TOVA_HTML_TAG_H2:
    case TOVA_HTML_TAG_H3: case TOVA_HTML_TAG_H4: case TOVA_HTML_TAG_H5: case TOVA_HTML_TAG_H6: return BlockAlignAttrs;
    case TOVA_HTML_TAG_FONT: return FontAttrs;
    case TOVA_HTML_TAG_HR: return RuleAttrs;
    case TOVA_HTML_TAG_IMG: return ImageAttrs;
    case TOVA_HTML_TAG_LI: case TOVA_HTML_TAG_OL: case TOVA_HTML_TAG_UL: case TOVA_HTML_TAG_DIR:
    case TOVA_HTML_TAG_MENU: return ListTypeAttrs;
    case TOVA_HTML_TAG_MARQUEE: return MarqueeAttrs;
    case TOVA_HTML_TAG_TABLE: return TableAttrs;
    case TOVA_HTML_TAG_TBODY: case TOVA_HTML_TAG_TFOOT: case TOVA_HTML_TAG_THEAD: case TOVA_HTML_TAG_TR: return RowAttrs;
    case TOVA_HTML_TAG_TD: case TOVA_HTML_TAG_TH: return CellAttrs;
    default: return nullptr;
    }
}

constexpr auto kAttributeProcs =
    MakeTable<TAttrProc>(AttributeProc, std::make_index_sequence<TOVA_HTML_ELEMENT_COUNT>{});

}  // namespace

tova_bool HTMLPageMaker_BackgroundImageStyle(THTMLPageMaker* self, TStyleWriter* w, const char* value, int32_t length)
{
    TPageDepot* depot = TBrowserPane_PageDepot(Pane(self));
    const TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    if (depot == nullptr || doc == nullptr)
        return tova_true;
    const TURLString base = doc->fBaseURL ? doc->fBaseURL : (doc->fContent ? TContent_URL(doc->fContent)
                                                                          : tova_handle_nil);
    uint32_t url = 0;
    const int32_t made = TPageDepot_KeepResolvedURL(depot, base.fId, value, length, &url);
    if (made == TOVA_E_NOMEM)
        return tova_false;
    if (made == TOVA_E_OK)
        TStyleWriter_SetURL(w, TOVA_STYLE_NAME_BACKGROUND_IMAGE, 0, TOVA_STYLE_ENUM_ANON, tova_handle{url});
    return tova_true;
}

void HTMLPageMaker_AttributeStyleHook(THTMLPageMaker*, tova_pix, TStyleWriter*, int32_t) {}

tova_bool HTMLPageMaker_ApplyAttributeStyle(THTMLPageMaker* self, tova_pix element, TStyleWriter* writer)
{
    const int32_t token = TPageOutline_HTMLToken(Outline(self), element);
    HTMLPageMaker_AttributeStyleHook(self, element, writer, token);
    if (token < 0 || token >= TOVA_HTML_ELEMENT_COUNT || kAttributeProcs[size_t(token)] == nullptr)
        return tova_true;
    Attrs* attrs = NewAttrs();
    if (attrs == nullptr)
        return tova_false;
    if (!attrs->Read(Outline(self), element)) {
        DeleteAttrs(attrs);
        return tova_false;
    }
    self->fAttrElement = element;
    const tova_bool done = kAttributeProcs[size_t(token)](self, *attrs, writer);
    self->fAttrElement = tova_pix_nil;
    DeleteAttrs(attrs);
    return done;
}

// ---- The body's link colours --------------------------------------------------------------------

namespace {

// The link colours of an element as page rules, and with `base` the base
// font colour of the head as the body's.
tova_bool LinkRules(THTMLPageMaker* self, tova_pix element, bool base)
{
    TPageDepot* depot = THTMLPageMaker_Depot(self);
    if (depot == nullptr || !depot->fDictUp)
        return tova_true;
    Attrs* attrs = NewAttrs();
    if (attrs == nullptr)
        return tova_false;
    if (!attrs->Read(Outline(self), element)) {
        DeleteAttrs(attrs);
        return tova_false;
    }
    // Each rule has the page sheets' origin and is ordered before their rules
    // of the same weight, so that any rule of the page's own sheets wins.
    constexpr uint32_t kPlain = 0x02000000, kOnePseudo = 0x02000100;
    THTMLColorRule rules[5];
    int32_t count = 0;
    const uint32_t base_color = self->fCurrentState->fBaseFontColor;
    if (base && base_color != TOVA_STYLE_COLOR_TRANSPARENT)
        rules[count++] = {TOVA_HTML_TAG_BODY, -1, TOVA_TKID_CSSP_color, base_color, kPlain};
    uint32_t rgb = 0;
    if (const Attr* link = attrs->Last(TOVA_HTML_ATTR_LINK); link && ColorOf(*link, &rgb))
        rules[count++] = {TOVA_HTML_TAG_A, TOVA_CSS_PSEUDO_LINK, TOVA_TKID_CSSP_color, rgb, kPlain};
    if (const Attr* vlink = attrs->Last(TOVA_HTML_ATTR_VLINK); vlink && ColorOf(*vlink, &rgb))
        rules[count++] = {TOVA_HTML_TAG_A, TOVA_CSS_PSEUDO_VISITED, TOVA_TKID_CSSP_color, rgb, kPlain};
    if (const Attr* alink = attrs->Last(TOVA_HTML_ATTR_ALINK); alink && ColorOf(*alink, &rgb)) {
        rules[count++] = {TOVA_HTML_TAG_A, TOVA_CSS_PSEUDO_ACTIVE, TOVA_TKID_CSSP_color, rgb, kOnePseudo};
        rules[count++] = {TOVA_HTML_TAG_A, TOVA_CSS_PSEUDO_FOCUS, TOVA_TKID_CSSP_color, rgb, kOnePseudo};
    }
    DeleteAttrs(attrs);
    return HTMLPageMaker_AddColorRules(self, rules, count);
}

}  // namespace

tova_bool HTMLPageMaker_AddColorRules(THTMLPageMaker* self, const THTMLColorRule* rules, int32_t count)
{
    TPageDepot* depot = THTMLPageMaker_Depot(self);
    if (depot == nullptr || !depot->fDictUp || count == 0)
        return tova_true;
    // The rules go into the page's dictionary through a parser bound to it.
    // A parser is large: it lives in the tank, not on the kernel's stack.
    auto* parser = static_cast<TCSSParser*>(tova_std_memory_alloc(int32_t(sizeof(TCSSParser))));
    if (parser == nullptr)
        return tova_false;
    if (!TCSSParser_Initialize(parser, nullptr, nullptr)) {
        tova_std_memory_free(parser);
        return tova_false;
    }
    TCSSParser_BindDictionary(parser, &depot->fStyleDict);
    parser->fOrigin = 2;
    bool ok = true;
    for (int32_t i = 0; ok && i < count; ++i) {
        const TCSSPropertyEntry* property = CSSToken_PropertyById(rules[i].fProperty);
        TCSSPreciseSelectorInfo simple;
        TCSSPreciseSelectorInfo_Init(&simple);
        if (rules[i].fPseudo >= 0) {
            simple.fType = TOVA_CSS_SEL_PSEUDO;
            simple.fVal[0] = uint32_t(rules[i].fPseudo);
        }
        TStyleTuple tuple;
        memset(&tuple, 0, sizeof(tuple));
        tuple.fName = property->fStyleName;
        tuple.fType = TOVA_STYLE_TUPLE_COLOR;
        tuple.fFlag = TOVA_STYLE_COLOR_HEX6;
        tuple.fEnum = TOVA_STYLE_ENUM_ANON;
        TStyleTuple_SetWord(&tuple, 0, int32_t(rules[i].fColor));
        ok = TCSSParser_AddPresentationalRule(parser, TCSSParser_ElementKey(rules[i].fElement),
                                              rules[i].fPseudo >= 0 ? &simple : nullptr, property, &tuple,
                                              int32_t(rules[i].fSpecificity)) != 0;
    }
    TCSSParser_BindDictionary(parser, nullptr);
    TCSSParser_Finalize(parser);
    tova_std_memory_free(parser);
    return ok ? tova_true : tova_false;
}

tova_bool HTMLPageMaker_BodyLinkRules(THTMLPageMaker* self, tova_pix body) { return LinkRules(self, body, true); }

tova_bool HTMLPageMaker_LinkColorRules(THTMLPageMaker* self, tova_pix element)
{
    return LinkRules(self, element, false);
}
