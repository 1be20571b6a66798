// Inline-level style: the records of INLINE items at build time and the
// sizes and edges of their content at wrap and format time.
#include "tova/libwww/layout/tova_editor_inline.h"

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_aws_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_depot_font.h"
#include "tova/libwww/layout/tova_draw_neighbours.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_form_neighbours.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_inline_neighbours.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_width.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_layout_neighbours.h"
#include "tova/libwww/layout/tova_lines_neighbours.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

#include <algorithm>
#include <climits>

namespace tova2 {

namespace {

// Starting value of the ancestor mask in TPageEditor_ApplyBlockInlineStyle: with every bit set, an
// ancestor's decorations pass unchanged until a table on the way up clears one.
constexpr uint32_t kAllDecorations = 0xFFFFFFFFu;

// False without a pane, so a page laid out outside a pane keeps the sizes its style asks for. The
// flag is read anew at each call, and the sizing functions below ask it separately for the
// containing width and for the fitting.
bool PaneFit(const TPageEditor* self)
{
    return self->fPane != nullptr && (self->fPane->fSettings.fFlagA & TOVA_SETTINGS_FIT) != 0;
}

bool DeferredSizeAllowed(TPageEditor* self)
{
    return (TBrowserPane_OptionFlags(self->fPane) & TOVA_PANE_OPTION_DEFERRED_SIZE) != 0;
}

// Both canvas sizes are 0 without a page layout. They are the last resort when a containing size
// is unknown, so callers may still end up with 0 after falling back to them.
int32_t LayoutWidth(const TPageEditor* self) { return self->fPageLayout ? self->fPageLayout->fCanvasWidth : 0; }
int32_t LayoutHeight(const TPageEditor* self) { return self->fPageLayout ? self->fPageLayout->fCanvasHeight : 0; }

// Only reports a missing parent; control returns to the caller, which goes on. That is why the
// callers still test the parent for nil before they read its display words.
void ParentPixCheck(tova_pix parent)
{
    if (parent == tova_pix_nil)
        tovaDebugAssertFailPeer("parent_pix", __FILE__, __LINE__, nullptr, nullptr);
}

// The INLINE's records copied out, edited and stored back.
struct InlineRecords {
    TEditorInlineItem fItem;
    TEditorInlineStyle fStyle;
    TEditorInlineBoxStyle fBox;
};

// The result is a detached copy: changes to it reach the page only through StoreStyle, StoreBox
// and StoreDisplay. A function that returns before those calls leaves the inline's style and box
// records as they were.
InlineRecords ReadInline(TPageEditor* self, tova_pix in_inline)
{
    InlineRecords r;
    r.fItem = ReadItem<TEditorInlineItem>(self, in_inline);
    TPageEditor_CopyStyleEx(self, r.fItem.fStyle, &r.fStyle, TOVA_EDITOR_STYLEEX_INLINE);
    TPageEditor_CopyStyleEx(self, r.fItem.fBoxStyle, &r.fBox, TOVA_EDITOR_STYLEEX_INLINEBOX);
    return r;
}

// For callers that need the style record alone. A nil inline is turned into a nil style reference,
// so the item is never read through nil.
TEditorInlineStyle InlineStyleOf(TPageEditor* self, tova_pix in_inline)
{
    TEditorInlineStyle style;
    const tova_pix ref = in_inline != tova_pix_nil ? ReadItem<TEditorInlineItem>(self, in_inline).fStyle : tova_pix_nil;
    TPageEditor_CopyStyleEx(self, ref, &style, TOVA_EDITOR_STYLEEX_INLINE);
    return style;
}

TEditorInlineBoxStyle InlineBoxOf(TPageEditor* self, tova_pix in_inline)
{
    TEditorInlineBoxStyle box;
    const tova_pix ref =
        in_inline != tova_pix_nil ? ReadItem<TEditorInlineItem>(self, in_inline).fBoxStyle : tova_pix_nil;
    TPageEditor_CopyStyleEx(self, ref, &box, TOVA_EDITOR_STYLEEX_INLINEBOX);
    return box;
}

// A record that cannot be stored leaves the previous one and answers false:
// the inline would otherwise be laid out with another element's style.
bool StoreStyle(TPageEditor* self, tova_pix in_inline, const TEditorInlineStyle& style)
{
    // The reference is taken into a local because the store gets its address and may change it;
    // the inline is then pointed at whatever the store left there, on success and on failure
    // alike.
    tova_pix ref = ReadItem<TEditorInlineItem>(self, in_inline).fStyle;
    const bool stored = TPageEditor_StoreStyleExChecked(self, &ref, &style);
    EditItem<TEditorInlineItem>(self, in_inline, [&](TEditorInlineItem* r) { r->fStyle = ref; });
    return stored;
}

bool StoreBox(TPageEditor* self, tova_pix in_inline, const TEditorInlineBoxStyle& box)
{
    tova_pix ref = ReadItem<TEditorInlineItem>(self, in_inline).fBoxStyle;
    const bool stored = TPageEditor_StoreStyleExChecked(self, &ref, &box);
    EditItem<TEditorInlineItem>(self, in_inline, [&](TEditorInlineItem* r) { r->fBoxStyle = ref; });
    return stored;
}

// The three display words lie in the INLINE item itself, not in a referenced style record, so
// writing them needs no style storage and has no failure to report. Inlines inside this one read
// them as their parent's decorations, so parents have to be styled before their children.
void StoreDisplay(TPageEditor* self, tova_pix in_inline, const int32_t display[3])
{
    EditItem<TEditorInlineItem>(self, in_inline, [&](TEditorInlineItem* r) {
        for (int32_t i = 0; i < 3; ++i)
            r->fDisplayStyle[i] = display[i];
    });
}

// Indexes into fDisplayStyle. Parent and child inlines exchange decorations through these
// positions, so the order must be the same wherever the words are read.
enum { kColor = 0, kUnderlineColor = 1, kTextDecor = 2 };

// Starts from a zeroed record: font 0 or a missing depot yields metrics of 0 rather than stale
// values, and the line height worked out from them by percentage becomes 0 too.
TPageFont FontItemOf(TPageEditor* self, uint32_t font)
{
    TPageFont item{};
    if (font && self->fPageDepot)
        TPageDepot_ReadFont(self->fPageDepot, font, &item);
    return item;
}

// The line metrics every inline operation sets from the computed style.
void SetLineMetrics(TPageEditor* self, const TElementStyleView* view, TEditorInlineStyle* style)
{
    // A line height comes back either in pixels or, with px left at -1, as a percentage of the
    // font's third metric. With that metric at 20 and 120 percent the line height is 24; with px
    // at 30 it is 30 whatever the font.
    const TPageFont font = FontItemOf(self, view->fFont);
    int32_t px = -1;
    int32_t percent = 100;
    TElementStyle_LineHeight(view, &px, &percent);
    style->fLineHeight = px != -1 ? px : WWWUtil_ScaleRatio(font.fMetrics[2], percent, 100);
    style->fFont = view->fFont;
    style->fFontHandle = view->fFont;
    style->fAscent = font.fMetrics[0];
    style->fDescent = font.fMetrics[1];
}

// Gives the fields that these operations do not take from the computed style a fixed value, so
// nothing remains of what the record held before it was copied out.
void SetPlainRest(TEditorInlineStyle* style)
{
    style->fLetterSpacing = 0;
    style->fWordSpacing = 0;
    style->fDirection = TOVA_STYLE_ENUM_LTR;
    style->fUnicodeBidi = TOVA_STYLE_ENUM_NORMAL;
}

// A percentage length of vertical-align is taken of the line height.
void SetVerticalAlign(const TElementStyleView* view, TEditorInlineStyle* style)
{
    // The line height must already be in the style when this runs. With a line height of 24, 50
    // percent becomes 12; a pixel length or a keyword is stored as it came. For replaced content
    // SetContentSize has by then made the line height the outer height, so the percentage is of
    // that.
    int32_t e = 0, value = 0, unit = 0;
    TElementStyle_VerticalAlign(view, &e, &value, &unit);
    if (e == TOVA_STYLE_ENUM_ANON && unit == TOVA_STYLE_UNIT_PERCENT)
        value = WWWUtil_ScaleRatio(style->fLineHeight, value, 100);
    style->fVerticalAlignEnum = e;
    style->fVerticalAlign = value;
}

// Border widths are not part of this record; they stay in the inline style. With every border
// style at none and no background colour, the inline draws no box of its own.
void ResetBackground(TEditorStyleExBackground* back)
{
    back->fBackgroundAttachment = TOVA_STYLE_ENUM_SCROLL;
    back->fBackgroundImage = 0;
    back->fBackgroundPosition[0] = back->fBackgroundPosition[1] = 0;
    back->fBackgroundPositionUnit[0] = back->fBackgroundPositionUnit[1] = 0;
    back->fBackgroundRepeat = TOVA_STYLE_ENUM_REPEAT;
    back->fBackgroundColor = TOVA_STYLE_NO_COLOR;
    for (int32_t side = 0; side < 4; ++side) {
        back->fBorderColor[side] = 0;
        back->fBorderStyle[side] = TOVA_STYLE_ENUM_NONE;
    }
}

// Every background field but the image, which the caller requests.
void ReadBackground(const TElementStyleView* view, TEditorStyleExBackground* back)
{
    // The image word is left untouched, so a caller must set it afterwards; otherwise the record
    // keeps the image of the style it held before.
    back->fBackgroundAttachment = TElementStyle_BackgroundAttachment(view);
    back->fBackgroundColor = TElementStyle_BackgroundColor(view);
    for (int32_t axis = TOVA_STYLE_X; axis <= TOVA_STYLE_Y; ++axis)
        back->fBackgroundPosition[axis] =
            TElementStyle_BackgroundPosition(view, axis, &back->fBackgroundPositionUnit[axis]);
    back->fBackgroundRepeat = TElementStyle_BackgroundRepeat(view);
    TElementStyle_BorderColors(view, back->fBorderColor);
    TElementStyle_BorderStyles(view, back->fBorderStyle);
}

// The box record of a block's or marker's own inline: no background or
// borders, decoration colours of its own bits.
void ResetInlineBox(TPageEditor* self, const TElementStyleView* view, uint32_t own_decor, uint32_t color,
                    TEditorInlineBoxStyle* box)
{
    // The line colours double as switches: a colour means the inline has that line by its own
    // style, and TOVA_STYLE_NO_COLOR means it has not. Ancestors are not looked at here, unlike in
    // TPageEditor_ApplyInlineStyle, which falls back to the parent's box.
    ResetBackground(&box->fBack);
    box->fOverlineColor = (own_decor & TOVA_STYLE_TEXTDECOR_OVERLINE) ? color : TOVA_STYLE_NO_COLOR;
    box->fLineThroughColor = (own_decor & TOVA_STYLE_TEXTDECOR_LINETHROUGH) ? color : TOVA_STYLE_NO_COLOR;
    box->fVisibility = TPageEditor_VisibilityHook(self, view);
}

template <typename Body>
auto WithView(TPageEditor* self, tova_pix in_element, Body body)
{
    // The view is locked only while the body runs, so anything needed later has to be copied out
    // through captured variables. A return inside the body leaves the body alone and the unlock
    // still follows. The body must return a value, since the result is held in a variable; bodies
    // with nothing to tell return 0.
    tova_pix style = ReadItem<TEditorElementItem>(self, in_element).fComputedStyle;
    TElementStyleView view;
    TElementStyle_LockView(&view, &style, self->fElementStyles);
    const auto result = body(&view);
    TElementStyle_UnlockView(&view);
    return result;
}

// The word holds the item made for the element, which is not an INLINE in every case: for an
// inline block it is the BLOCK, as TPageEditor_ApplyInlineBlockStyle relies on. Callers that
// cannot be sure compare it with the inline they came from.
tova_pix ElementInline(TPageEditor* self, tova_pix in_element)
{
    return ReadItem<TEditorElementItem>(self, in_element).fBox;
}

// The object or marker that the inline stands for in its paragraph. Nil in gives nil out, so the
// callers can chain it straight to a type test.
tova_pix ParaItemOf(TPageEditor* self, tova_pix in_inline)
{
    return in_inline != tova_pix_nil ? ReadItem<TEditorInlineItem>(self, in_inline).fParaItem : tova_pix_nil;
}

// The outer height of replaced content.
int32_t OuterHeight(const TEditorInlineStyle& s, int32_t height)
{
    // A content height of 100 with margins of 5, borders of 1 and padding of 2 on both top and
    // bottom gives 100 + 10 + 2 + 4 = 116.
    return height + s.fMargin[TOVA_STYLE_TOP] + s.fMargin[TOVA_STYLE_BOTTOM] + s.fBorderWidth[TOVA_STYLE_TOP] +
           s.fBorderWidth[TOVA_STYLE_BOTTOM] + s.fPadding[TOVA_STYLE_TOP] + s.fPadding[TOVA_STYLE_BOTTOM];
}

int32_t HorizontalEdges(const TEditorInlineStyle& s)
{
    return s.fMargin[TOVA_STYLE_LEFT] + s.fMargin[TOVA_STYLE_RIGHT] + s.fBorderWidth[TOVA_STYLE_LEFT] +
           s.fBorderWidth[TOVA_STYLE_RIGHT] + s.fPadding[TOVA_STYLE_LEFT] + s.fPadding[TOVA_STYLE_RIGHT];
}

void SetContentSize(TEditorInlineStyle* s, int32_t width, int32_t height)
{
    // The margins, borders and padding must be final before this, as they go into the outer
    // height. Ascent and line height both become that height, which together with the descent of 0
    // set by the style step stands the whole box on the baseline.
    s->fWidth = width;
    s->fHeight = height;
    s->fLineHeight = s->fAscent = OuterHeight(*s, height);
}

// Gives 0 for an item of another type, so the wrong record is never read as an INPUT.
uint32_t PageInputOf(TPageEditor* self, tova_pix item)
{
    return IsType(self, item, TOVA_EDITOR_TYPEID_INPUT) ? ReadItem<TEditorInputItem>(self, item).fPageInput : 0;
}

void IntrinsicSize(TPageEditor* self, tova_pix item, uint32_t in_type, int32_t* out_width, int32_t* out_height)
{
    *out_width = *out_height = 0;
    // Only an INPUT has a size of its own here; an IFRAME or EMBED without a usable style size
    // gets 0 by 0. The outputs are cleared again when the query fails, in case it wrote one of
    // them before failing.
    if (in_type == TOVA_EDITOR_TYPEID_INPUT && !TPageInput_GetSize(self->fPageDepot, PageInputOf(self, item),
                                                                  out_width, out_height))
        *out_width = *out_height = 0;
}

// The nearest TCELL above the item, and the width of its first block.
int32_t CellBlockWidth(TPageEditor* self, tova_pix from)
{
    // The search ends at the nearest cell even if that one has no usable block, so an outer cell
    // of a nested table never supplies the width. The answer is -1 without a cell or when the
    // cell's first child is not a BLOCK; 0 is a real width.
    for (tova_pix p = TTree_Parent(&self->fTree, from); p != tova_pix_nil; p = TTree_Parent(&self->fTree, p)) {
        if (TPageEditor_ItemTypeID(self, p) != TOVA_EDITOR_TYPEID_TCELL)
            continue;
        const tova_pix block = TTree_FirstChild(&self->fTree, p);
        return IsType(self, block, TOVA_EDITOR_TYPEID_BLOCK) ? ReadItem<TEditorBlockItem>(self, block).fWidth : -1;
    }
    return -1;
}

// Tells whether a cell stands anywhere above the item, not just directly around it; the item
// itself is not tested.
bool InsideCell(TPageEditor* self, tova_pix from)
{
    for (tova_pix p = TTree_Parent(&self->fTree, from); p != tova_pix_nil; p = TTree_Parent(&self->fTree, p))
        if (TPageEditor_ItemTypeID(self, p) == TOVA_EDITOR_TYPEID_TCELL)
            return true;
    return false;
}

// The containing size of a replaced element; in fit mode the free width at
// its line, unless its block is one of its own (bit 0x2).
struct Containing {
    // A width below 1 counts as unknown for the users of this struct, and each has its own
    // fallback for it. The block and paragraph are kept so that FitWidth can search further for a
    // width.
    int32_t fWidth, fHeight;
    tova_pix fBlock;
    tova_pix fItem;
    tova_pix fParagraph;
};

Containing ContainingOf(TPageEditor* self, tova_pix in_element, tova_pix item)
{
    Containing c{};
    TPageEditor_ElementContainingSize(self, in_element, &c.fWidth, &c.fHeight, &c.fBlock);
    // The item may be nil, and then paragraph and paragraph block stay nil as well. The type test
    // on the block below fails for them, and the width remains the one from the containing size.
    c.fItem = item;
    c.fParagraph = item != tova_pix_nil ? TTree_Parent(&self->fTree, item) : tova_pix_nil;
    const tova_pix para_block = c.fParagraph != tova_pix_nil ? TTree_Parent(&self->fTree, c.fParagraph) : tova_pix_nil;
    // The free width at the line replaces the containing width, so content beside a float is
    // fitted to the space the float leaves. Percentage widths and edges are then taken of this
    // narrower width too.
    if (PaneFit(self) && IsType(self, para_block, TOVA_EDITOR_TYPEID_BLOCK) &&
        (ReadItem<TEditorBlockItem>(self, para_block).fBlockFlag & 0x2) == 0)
        c.fWidth = TPageEditor_ReplacedAvailWidth(self, para_block, item);
    return c;
}

// Fit to screen: the width the content may take, shrinking its edges first.
int32_t FitWidth(TPageEditor* self, const Containing& c, int32_t width, TEditorInlineStyle* s)
{
    // Widths are tried in order: the containing width, the limit of its block, the first block of
    // the nearest cell, the canvas. Each is used only when those before it gave less than 1; a
    // block limit of INT_MAX means no limit and is turned into -1 to go on.
    int32_t avail = c.fWidth;
    if (avail < 1 && IsType(self, c.fBlock, TOVA_EDITOR_TYPEID_BLOCK)) {
        const int32_t limit = TPageEditor_BlockWidthLimit(self, c.fBlock);
        avail = limit == INT_MAX ? -1 : limit;
    }
    if (avail < 1) {
        const int32_t cell = c.fParagraph != tova_pix_nil ? CellBlockWidth(self, c.fParagraph) : -1;
        avail = cell >= 0 ? cell : LayoutWidth(self);
    }
    // Content that fits along with its edges keeps its width: 160 wide with edges of 20 fits in
    // 200. At 190 the sum is 210, so the edges in the style are shrunk and the content gets what
    // the call returns; without edges it simply gets the available width.
    const int32_t edges = HorizontalEdges(*s);
    if (avail >= width + edges)
        return width;
    if (edges != 0)
        avail = TPageEditor_ShrinkEdges(self, avail, width, 0x7FFFFFFF, s->fBorderWidth, s->fPadding, s->fMargin);
    return avail;
}

bool FinishReplaced(TPageEditor* self, tova_pix inline_pix, const TElementStyleView* view, TEditorInlineStyle* s,
                    int32_t width, int32_t height, bool with_offset)
{
    // The order matters: the content size sets the line height, the vertical alignment takes its
    // percentage of that, and the offset needs the finished alignment. The measuring pass leaves
    // the offset out, and the layout pass stores the style again with it.
    SetContentSize(s, width, height);
    SetVerticalAlign(view, s);
    if (with_offset)
        TPageEditor_ComputeVerticalOffset(self, s, TTree_Parent(&self->fTree, inline_pix));
    return StoreStyle(self, inline_pix, *s);
}

// The object follows its new size; the size it ends up with.
void FollowSize(TPageEditor* self, tova_pix item, uint32_t in_type, int32_t* inout_width, int32_t* inout_height)
{
    // The sizes are both input and output because a control need not take the size asked for. It
    // must therefore run before FinishReplaced, so that the line reserves room for the size really
    // on screen.
    if (in_type == TOVA_EDITOR_TYPEID_IFRAME) {
        TBrowserPane* pane = nullptr;
        uint32_t frame = 0;
        TPageEditor_IFrameParts(self, item, &pane, &frame);
        // The pane is given the size as it stands, and nothing is read back; an IFRAME item
        // without a pane just keeps its computed size in the line.
        if (pane)
            TPageEditor_SizeFramePane(pane, *inout_width, *inout_height);
    } else if (in_type == TOVA_EDITOR_TYPEID_INPUT) {
        const uint32_t input = PageInputOf(self, item);
        const uintptr_t window = TPageInput_Window(self->fPageDepot, input);
        // Without a window there is no control to ask, so the computed size stands and the page
        // input's recorded size is not changed.
        if (window == 0)
            return;
        int32_t w = 0, h = 0;
        TBrowserPane_GetControlProperty(self->fPane, window, TOVA_CONTROL_PROPERTY_SIZE, &w, &h);
        // The control is resized only when its size differs, then asked again. If 200 by 30 is
        // requested and the control settles at 200 by 24, then 200 by 24 goes back to the caller
        // and into the page input.
        if (w != *inout_width || h != *inout_height) {
            TBrowserPane_SetControlProperty(self->fPane, window, TOVA_CONTROL_PROPERTY_SIZE, *inout_width,
                                            *inout_height);
            TBrowserPane_GetControlProperty(self->fPane, window, TOVA_CONTROL_PROPERTY_SIZE, &w, &h);
        }
        *inout_width = w;
        *inout_height = h;
        TPageInput_SetSize(self->fPageDepot, input, w, h);
    } else if (in_type == TOVA_EDITOR_TYPEID_EMBED && IsType(self, item, TOVA_EDITOR_TYPEID_EMBED)) {
        const uint32_t embed = ReadItem<TEditorEmbedItem>(self, item).fPageEmbed;
        if (TNSPlugin* plugins = TPageDepot_EmbedPlugin(self->fPageDepot, embed))
            TNSPlugin_ResizeInstance(plugins, tova_pix(embed), *inout_width, *inout_height);
    }
}

}  // namespace

// ---- Build time ------------------------------------------------------------------------
tova_bool TPageEditor_ApplyBlockInlineStyle(TPageEditor* self, tova_pix in_element, tova_pix in_inline)
{
    InlineRecords r = ReadInline(self, in_inline);
    int32_t display[3];
    uint32_t own_decor = 0;
    uint32_t color = 0;
    WithView(self, in_element, [&](const TElementStyleView* view) {
        SetLineMetrics(self, view, &r.fStyle);
        const TPageFont font = FontItemOf(self, view->fFont);
        // Half of the extra line height goes above the text, and the value is negative because it
        // counts upwards. With an ascent of 16, a line height of 30 and a third metric of 20 it is
        // -16 - 5 = -21.
        r.fStyle.fBaseline = -r.fStyle.fAscent - (r.fStyle.fLineHeight - font.fMetrics[2]) / 2;
        color = TElementStyle_Color(view);
        own_decor = TElementStyle_TextDecoration(view);
        SetPlainRest(&r.fStyle);
        ResetInlineBox(self, view, own_decor, color, &r.fBox);
        return 0;
    });
    // Bits add up over the ancestors, but the underline colour comes from the nearest element that
    // underlines, the element itself first. This holds because the decor bits are tested before
    // the ancestor's own are merged in.
    uint32_t decor = own_decor;
    uint32_t underline = (own_decor & TOVA_STYLE_TEXTDECOR_UNDERLINE) ? color : TOVA_STYLE_NO_COLOR;
    // A float or positioned table stops blinking from above it, not the other lines.
    uint32_t mask = kAllDecorations;
    // The walk ends at the first parent that is not an ELEMENT.
    for (tova_pix p = TTree_Parent(&self->fTree, in_element); IsType(self, p, TOVA_EDITOR_TYPEID_ELEMENT);
         p = TTree_Parent(&self->fTree, p)) {
        // The mask is narrowed before the table's own bits are read, so the table's own blink is
        // dropped along with that of everything above it. Blink from elements between the table
        // and this block has already been merged and stays.
        const int32_t bind = ReadItem<TEditorElementItem>(self, p).fBindType;
        if (bind == TOVA_EDITOR_BIND_FLOATTABLE || bind == TOVA_EDITOR_BIND_POSITIONEDTABLE)
            mask &= ~uint32_t(TOVA_STYLE_TEXTDECOR_BLINK);
        uint32_t bits = 0, ancestor_color = 0;
        WithView(self, p, [&](const TElementStyleView* view) {
            bits = TElementStyle_TextDecoration(view) & mask;
            ancestor_color = TElementStyle_Color(view);
            return 0;
        });
        if ((bits & TOVA_STYLE_TEXTDECOR_UNDERLINE) && !(decor & TOVA_STYLE_TEXTDECOR_UNDERLINE))
            underline = ancestor_color;
        decor |= bits;
    }
    display[kColor] = int32_t(color);
    display[kUnderlineColor] = int32_t(underline);
    display[kTextDecor] = int32_t(decor);
    StoreDisplay(self, in_inline, display);
    // The box is stored only if the style was; either failure answers false. The display words
    // have been written by then in both cases.
    return StoreStyle(self, in_inline, r.fStyle) && StoreBox(self, in_inline, r.fBox) ? tova_true : tova_false;
}

// Decorations are inherited from the parent inline's stored words and box, which already hold what
// came from further up, so no ancestor walk is needed. It works only if the parent inline has been
// styled first.
tova_bool TPageEditor_ApplyInlineStyle(TPageEditor* self, tova_pix in_element)
{
    const tova_pix inline_pix = ElementInline(self, in_element);
    const tova_pix parent = TTree_Parent(&self->fTree, inline_pix);
    ParentPixCheck(parent);
    InlineRecords r = ReadInline(self, inline_pix);
    const TEditorInlineItem parent_item =
        parent != tova_pix_nil ? ReadItem<TEditorInlineItem>(self, parent) : TEditorInlineItem{};
    const TEditorInlineBoxStyle parent_box = InlineBoxOf(self, parent);
    int32_t display[3];
    const bool stored = WithView(self, in_element, [&](const TElementStyleView* view) {
        SetLineMetrics(self, view, &r.fStyle);
        const uint32_t color = TElementStyle_Color(view);
        const uint32_t decor = TElementStyle_TextDecoration(view);
        display[kColor] = int32_t(color);
        // Own decorations are added to the parent's, never taken away. An own underline brings its
        // own colour; otherwise the parent's underline colour is handed on, so a red underline
        // stays red under blue text.
        display[kTextDecor] = int32_t(decor | uint32_t(parent_item.fDisplayStyle[kTextDecor]));
        display[kUnderlineColor] = (decor & TOVA_STYLE_TEXTDECOR_UNDERLINE) ? int32_t(color)
                                                                           : parent_item.fDisplayStyle[kUnderlineColor];
        SetVerticalAlign(view, &r.fStyle);
        TElementStyle_BorderWidths(view, r.fStyle.fBorderWidth);
        SetPlainRest(&r.fStyle);
        // Stored before the background image is requested, so that no image is asked for on behalf
        // of an inline whose style could not be kept.
        if (!StoreStyle(self, inline_pix, r.fStyle))
            return false;
        ReadBackground(view, &r.fBox.fBack);
        uint32_t image = 0;
        // Only the result -6 ends the styling as a failure. With any other the image word is
        // stored as it is, which is 0 unless the request filled it in.
        if (TPageEditor_RequestBackgroundImage(self, view, inline_pix, inline_pix, &image) == -6)
            return false;
        r.fBox.fBack.fBackgroundImage = image;
        r.fBox.fOverlineColor = (decor & TOVA_STYLE_TEXTDECOR_OVERLINE) ? color : parent_box.fOverlineColor;
        r.fBox.fLineThroughColor = (decor & TOVA_STYLE_TEXTDECOR_LINETHROUGH) ? color : parent_box.fLineThroughColor;
        r.fBox.fVisibility = TPageEditor_VisibilityHook(self, view);
        return true;
    });
    // The display words are complete before the first point at which the body can give up, so they
    // may be written even when the rest failed.
    StoreDisplay(self, inline_pix, display);
    return stored && StoreBox(self, inline_pix, r.fBox) ? tova_true : tova_false;
}

// Build-time style shared by images, inputs, frames and embeds. It leaves the size open and the
// line height and ascent unset, since those follow from the content size found later by the
// measuring and layout functions.
tova_bool TPageEditor_ApplyReplacedInlineStyle(TPageEditor* self, tova_pix in_element, uint32_t in_type)
{
    const tova_pix inline_pix = ElementInline(self, in_element);
    const tova_pix parent = TTree_Parent(&self->fTree, inline_pix);
    ParentPixCheck(parent);
    InlineRecords r = ReadInline(self, inline_pix);
    const int32_t parent_decor =
        parent != tova_pix_nil ? ReadItem<TEditorInlineItem>(self, parent).fDisplayStyle[kTextDecor] : 0;
    const tova_pix item = r.fItem.fParaItem;
    const bool image = in_type == TOVA_EDITOR_TYPEID_IMAGE && IsType(self, item, TOVA_EDITOR_TYPEID_IMAGE);
    const uint32_t page_image = image ? ReadItem<TEditorImageItem>(self, item).fPageImage : 0;
    int32_t display[3];
    int32_t flags_given = 0;
    WithView(self, in_element, [&](const TElementStyleView* view) {
        r.fStyle.fFont = r.fStyle.fFontHandle = view->fFont;
        r.fStyle.fDescent = 0;
        TElementStyle_BorderWidths(view, r.fStyle.fBorderWidth);
        SetPlainRest(&r.fStyle);
        // -1 marks the size as not yet worked out; FinishReplaced overwrites both in a later pass.
        r.fStyle.fWidth = r.fStyle.fHeight = -1;
        display[kColor] = int32_t(TElementStyle_Color(view));
        // The parent's decoration bits are carried on, but without line colours: the object itself
        // has no underline, overline or line-through of its own to draw.
        display[kUnderlineColor] = int32_t(TOVA_STYLE_NO_COLOR);
        display[kTextDecor] = parent_decor;
        ReadBackground(view, &r.fBox.fBack);
        r.fBox.fBack.fBackgroundImage = 0;
        r.fBox.fOverlineColor = r.fBox.fLineThroughColor = TOVA_STYLE_NO_COLOR;
        r.fBox.fVisibility = TPageEditor_VisibilityHook(self, view);
        int32_t wunit = 0, hunit = 0;
        // True only when the style has both a width and a height, in any unit. It is kept outside
        // the body because the image record is edited after the view has been unlocked.
        flags_given = TElementStyle_Width(view, &wunit) != -1 && TElementStyle_Height(view, &hunit) != -1;
        return 0;
    });
    if (image) {
        int32_t w = 0, h = 0;
        const bool known = TPageImage_BoxSize(self->fPageDepot, page_image, &w, &h);
        const bool deferred = TPageImage_IsDeferred(self->fPageDepot, page_image) && !DeferredSizeAllowed(self);
        EditItem<TEditorImageItem>(self, item, [&](TEditorImageItem* rec) {
            // Both bits are cleared first so that a changed style or image leaves no answer from
            // an earlier pass. The given-size bit stays off for a deferred image, since
            // ReadImageSize ignores the style's sizes for one and expects no aspect to be kept.
            rec->fWord &= ~(TOVA_EDITOR_IMAGE_SIZE_GIVEN | TOVA_EDITOR_IMAGE_NATURAL_KNOWN);
            if (known)
                rec->fWord |= TOVA_EDITOR_IMAGE_NATURAL_KNOWN;
            if (!deferred && flags_given)
                rec->fWord |= TOVA_EDITOR_IMAGE_SIZE_GIVEN;
        });
    }
    StoreDisplay(self, inline_pix, display);
    return StoreStyle(self, inline_pix, r.fStyle) && StoreBox(self, inline_pix, r.fBox) ? tova_true : tova_false;
}

tova_bool TPageEditor_ApplyInlineImageStyle(TPageEditor* self, tova_pix in_element, tova_pix)
{
    return TPageEditor_ApplyReplacedInlineStyle(self, in_element, TOVA_EDITOR_TYPEID_IMAGE);
}

tova_bool TPageEditor_ApplyInlineBlockStyle(TPageEditor* self, tova_pix in_element)
{
    // The way to the inline goes up and back down: from the element's block to its float base,
    // from there to the mark that stands in the text, and from the mark to the inline. A missing
    // link means there is no inline to style, which counts as success.
    const tova_pix block = ElementInline(self, in_element);
    const tova_pix base = block != tova_pix_nil ? TTree_Parent(&self->fTree, block) : tova_pix_nil;
    if (!IsType(self, base, TOVA_EDITOR_TYPEID_FLOATBASE))
        return tova_true;
    const tova_pix mark = ReadItem<TEditorFloatBaseItem>(self, base).fFloatMark;
    if (!IsType(self, mark, TOVA_EDITOR_TYPEID_INLINEBLOCKMARK))
        return tova_true;
    const tova_pix inline_pix =
        tova_pix(ReadItem<TEditorInlineBlockMarkItem>(self, mark).fWords[TOVA_EDITOR_MARK_INLINE_WORD]);
    if (inline_pix == tova_pix_nil)
        return tova_true;
    const tova_pix parent = TTree_Parent(&self->fTree, inline_pix);
    ParentPixCheck(parent);
    TEditorInlineStyle style = InlineStyleOf(self, inline_pix);
    WithView(self, in_element, [&](const TElementStyleView* view) {
        // A percentage is taken of the line height already in the stored record, as this function
        // sets none itself. Only the fields assigned here change; the rest of the style is kept.
        SetVerticalAlign(view, &style);
        style.fFont = style.fFontHandle = view->fFont;
        style.fDescent = 0;
        style.fDirection = TOVA_STYLE_ENUM_LTR;
        style.fUnicodeBidi = TOVA_STYLE_ENUM_NORMAL;
        return 0;
    });
    const int32_t display[3] = {
        0, int32_t(TOVA_STYLE_NO_COLOR),
        parent != tova_pix_nil ? ReadItem<TEditorInlineItem>(self, parent).fDisplayStyle[kTextDecor] : 0};
    StoreDisplay(self, inline_pix, display);
    return StoreStyle(self, inline_pix, style) ? tova_true : tova_false;
}

// ---- List markers ------------------------------------------------------------------------
tova_bool TPageEditor_MeasureListMarker(TPageEditor* self, TEditorListMarker* inout_marker)
{
    // A marker image with a known size is used alone and stands wholly on the baseline. Otherwise
    // the list style type is measured, also for a marker that has an image, so that the item has
    // some room until the image size is known.
    TEditorListMarker& m = *inout_marker;
    int32_t w = 0, h = 0;
    m.fImageSizeKnown = tova_false;
    if (m.fPageImage != 0 && TPageImage_BoxSize(self->fPageDepot, m.fPageImage, &w, &h)) {
        m.fWidth = w;
        m.fAscent = h;
        m.fDescent = 0;
        m.fImageSizeKnown = tova_true;
        return tova_true;
    }
    const int32_t type = m.fListStyleType;
    if (type == TOVA_STYLE_ENUM_CIRCLE || type == TOVA_STYLE_ENUM_DISC || type == TOVA_STYLE_ENUM_SQUARE) {
        using TSizeProc = void (*)(void*, int32_t*, int32_t*, int32_t*);
        // Circle, disc and square are sized by the display's procedure. Without a procedure table
        // or that slot the marker measures 0, which is why the three sizes are cleared first.
        const auto* procs = static_cast<const TAWSDisplayProcs*>(self->fDisplayProcs);
        m.fWidth = m.fAscent = m.fDescent = 0;
        if (procs && procs->fSlots[kDisplay_ListMarkerSize])
            reinterpret_cast<TSizeProc>(procs->fSlots[kDisplay_ListMarkerSize])(
                reinterpret_cast<void*>(self->fDisplay), &m.fWidth, &m.fAscent, &m.fDescent);
    } else {
        // Other types are measured as the text they show for this ordinal, so the width grows with
        // the number of characters while ascent and descent depend on the font alone.
        char text[16];
        int32_t length = 0;
        TPageEditor_FormatListMarker(self, type, m.fOrdinal, text, &length);
        m.fWidth = TPageEditor_TextWidth(self, m.fFont, text, length);
        const TPageFont font = FontItemOf(self, m.fFont);
        m.fAscent = font.fMetrics[0];
        m.fDescent = font.fMetrics[1];
    }
    // False only when there is an image whose size is not known yet; the sizes then belong to the
    // substitute marker.
    return m.fPageImage == 0 ? tova_true : tova_false;
}

tova_bool TPageEditor_ApplyMarkerStyle(TPageEditor* self, tova_pix in_element, tova_pix in_marker_inline)
{
    const tova_pix parent = TTree_Parent(&self->fTree, in_marker_inline);
    ParentPixCheck(parent);
    InlineRecords r = ReadInline(self, in_marker_inline);
    const tova_pix marker = r.fItem.fParaItem;
    // Any other item in the inline is left alone and counts as success, so callers need not check
    // the marker's type beforehand.
    const bool image_marker = IsType(self, marker, TOVA_EDITOR_TYPEID_IMAGEMARKER);
    if (!image_marker && !IsType(self, marker, TOVA_EDITOR_TYPEID_SYMBOLMARKER))
        return tova_true;
    int32_t display[3];
    int32_t type = 0, position = 0;
    uint32_t url = 0, own_decor = 0;
    WithView(self, in_element, [&](const TElementStyleView* view) {
        SetLineMetrics(self, view, &r.fStyle);
        const uint32_t color = TElementStyle_Color(view);
        own_decor = TElementStyle_TextDecoration(view);
        display[kColor] = int32_t(color);
        display[kTextDecor] = int32_t(own_decor);
        display[kUnderlineColor] =
            (own_decor & TOVA_STYLE_TEXTDECOR_UNDERLINE) ? int32_t(color) : int32_t(TOVA_STYLE_NO_COLOR);
        type = TElementStyle_ListStyleType(view);
        position = TElementStyle_ListStylePosition(view);
        url = TElementStyle_ListStyleImage(view);
        ResetInlineBox(self, view, own_decor, color, &r.fBox);
        return 0;
    });
    // The symbol and image markers share their words up to the ordinal.
    EditItem<TEditorSymbolMarkerItem>(self, marker, [&](TEditorSymbolMarkerItem* rec) {
        rec->fListStyleType = int16_t(type);
        rec->fListStylePosition = int16_t(position);
    });
    const int32_t ordinal = ReadItem<TEditorSymbolMarkerItem>(self, marker).fMarkerValue;
    uint32_t page_image = 0;
    if (image_marker) {
        page_image = ReadItem<TEditorImageMarkerItem>(self, marker).fPageImage;
        // An image is made only if the marker has none or its image came from another URL, so
        // styling the marker repeatedly does not pile up images. If making it fails, the function
        // ends before the inline's style, box and display words are written.
        if (url != 0 && (page_image == 0 || TPageImage_InclusionURL(self->fPageDepot, page_image) != url)) {
            uint32_t made = 0;
            if (TPageDepot_NewInlineImage(self->fPageDepot, url, &made) < 0)
                return tova_false;
            // Ties the new image to the marker item before the marker records the image, so that
            // each can be found from the other.
            TPageDepot_SetImageItem(self->fPageDepot, made, marker);
            page_image = made;
            EditItem<TEditorImageMarkerItem>(self, marker, [&](TEditorImageMarkerItem* rec) { rec->fPageImage = made; });
        }
    }
    // The three sizes start at 0 and are filled by the measuring below. Its result is not needed
    // here, because fImageSizeKnown carries what the marker has to remember.
    TEditorListMarker m{type, ordinal, r.fStyle.fFont, page_image, 0, 0, 0, tova_false};
    TPageEditor_MeasureListMarker(self, &m);
    EditItem<TEditorSymbolMarkerItem>(self, marker, [&](TEditorSymbolMarkerItem* rec) {
        rec->fRect[2] = m.fWidth;
        rec->fRect[3] = m.fAscent + m.fDescent;
    });
    if (image_marker)
        EditItem<TEditorImageMarkerItem>(self, marker,
                                         [&](TEditorImageMarkerItem* rec) { rec->fWord = m.fImageSizeKnown ? 1 : 0; });
    r.fStyle.fVerticalAlign = m.fAscent;
    TOVA_ASSERT_MSG(r.fStyle.fVerticalAlignEnum != TOVA_STYLE_ENUM_ANON,
                    "p_style_ex->fVerticalAlignEnum != TOVA_STYLE_ENUM_ANON");
    const TPageFont font = FontItemOf(self, r.fStyle.fFont);
    // The line must hold both the marker and the font. A marker of 16 above and 0 below with a
    // font of 12 and 4 gives 16 and 4, and a line height of 18 is raised to 20. The baseline is
    // then -16; with a line height of 26 it would be -16 - 3 = -19.
    const int32_t a = std::max(m.fAscent, font.fMetrics[0]);
    const int32_t d = std::max(m.fDescent, font.fMetrics[1]);
    r.fStyle.fLineHeight = std::max(r.fStyle.fLineHeight, a + d);
    r.fStyle.fAscent = a;
    r.fStyle.fDescent = d;
    r.fStyle.fBaseline = -a - (r.fStyle.fLineHeight - a - d) / 2;
    r.fStyle.fDirection = TOVA_STYLE_ENUM_LTR;
    r.fStyle.fUnicodeBidi = TOVA_STYLE_ENUM_NORMAL;
    // Must follow the final ascent, descent and line height, which are in the record passed to it.
    TPageEditor_ComputeVerticalOffset(self, &r.fStyle, parent);
    // Only the parent's decoration bits are added; the underline colour remains the one of the
    // marker's own style.
    display[kTextDecor] |=
        parent != tova_pix_nil ? ReadItem<TEditorInlineItem>(self, parent).fDisplayStyle[kTextDecor] : 0;
    StoreDisplay(self, in_marker_inline, display);
    return StoreStyle(self, in_marker_inline, r.fStyle) && StoreBox(self, in_marker_inline, r.fBox) ? tova_true
                                                                                                       : tova_false;
}

// ---- Edges ---------------------------------------------------------------------------------
tova_bool TPageEditor_SetInlineEdges(TPageEditor* self, tova_pix in_element)
{
    // Build-time edges, read without a containing width. TPageEditor_ResolveInlineEdges reads both
    // sets again once the block's content width can be used for percentages.
    const tova_pix inline_pix = ElementInline(self, in_element);
    TEditorInlineStyle style = InlineStyleOf(self, inline_pix);
    WithView(self, in_element, [&](const TElementStyleView* view) {
        TPageEditor_ReadFourLengths(view, style.fMargin, TOVA_STYLE_NAME_MARGIN_TOP);
        TPageEditor_ReadFourLengths(view, style.fPadding, TOVA_STYLE_NAME_PADDING_TOP);
        return 0;
    });
    return StoreStyle(self, inline_pix, style) ? tova_true : tova_false;
}

tova_bool TPageEditor_ResolveInlineEdges(TPageEditor* self, tova_pix in_element)
{
    const tova_pix inline_pix = ElementInline(self, in_element);
    TEditorInlineStyle style = InlineStyleOf(self, inline_pix);
    const tova_pix para_item = ParaItemOf(self, inline_pix);
    // The base is the content width of the nearest BLOCK above the paragraph item, and a negative
    // width counts as 0. It also stays 0 when the inline has no paragraph item or no block is
    // found. One base serves all four sides, so top and bottom percentages follow the width too.
    int32_t base = 0;
    for (tova_pix p = para_item != tova_pix_nil ? TTree_Parent(&self->fTree, para_item) : tova_pix_nil;
         p != tova_pix_nil; p = TTree_Parent(&self->fTree, p))
        if (TPageEditor_ItemTypeID(self, p) == TOVA_EDITOR_TYPEID_BLOCK) {
            base = std::max(ReadItem<TEditorBlockItem>(self, p).fContentWidth, 0);
            break;
        }
    WithView(self, in_element, [&](const TElementStyleView* view) {
        TPageEditor_ReadFourLengthsPct(view, style.fMargin, base, TOVA_STYLE_NAME_MARGIN_TOP);
        TPageEditor_ReadFourLengthsPct(view, style.fPadding, base, TOVA_STYLE_NAME_PADDING_TOP);
        return 0;
    });
    // Worked out again because the offset is part of the style that has just been given new edges.
    TPageEditor_ComputeVerticalOffset(self, &style, TTree_Parent(&self->fTree, inline_pix));
    return StoreStyle(self, inline_pix, style) ? tova_true : tova_false;
}

// ---- Replaced content ------------------------------------------------------------------
tova_bool TPageEditor_MeasureReplacedSize(TPageEditor* self, tova_pix in_element, uint32_t in_type)
{
    // The measuring pass has no containing size, so only pixel lengths count; a percentage is
    // treated like a missing length and gives way to the intrinsic size. An IFRAME with a width of
    // 50 percent therefore measures 0 wide, and an INPUT as wide as its control wants.
    const tova_pix inline_pix = ElementInline(self, in_element);
    TEditorInlineStyle s = InlineStyleOf(self, inline_pix);
    int32_t iw = 0, ih = 0;
    IntrinsicSize(self, ParaItemOf(self, inline_pix), in_type, &iw, &ih);
    const bool ok = WithView(self, in_element, [&](const TElementStyleView* view) {
        int32_t wunit = 0, hunit = 0;
        const int32_t sw = TElementStyle_Width(view, &wunit);
        const int32_t sh = TElementStyle_Height(view, &hunit);
        const int32_t width = sw != -1 && wunit == TOVA_STYLE_UNIT_PX ? sw : iw;
        const int32_t height = sh != -1 && hunit == TOVA_STYLE_UNIT_PX ? sh : ih;
        TPageEditor_ReadFourLengths(view, s.fMargin, TOVA_STYLE_NAME_MARGIN_TOP);
        TPageEditor_ReadFourLengths(view, s.fPadding, TOVA_STYLE_NAME_PADDING_TOP);
        return FinishReplaced(self, inline_pix, view, &s, width, height, false);
    });
    return ok ? tova_true : tova_false;
}

int32_t TPageEditor_ReplacedAvailWidth(TPageEditor* self, tova_pix in_block, tova_pix in_item)
{
    // The item is read below through the INPUT record, which is valid only for the four types
    // sharing those words. Another type, or a parent that is not a PARAGRAPH, is reported and
    // answered with 0.
    const uint32_t type = TPageEditor_ItemTypeID(self, in_item);
    if (type != TOVA_EDITOR_TYPEID_IFRAME && type != TOVA_EDITOR_TYPEID_IMAGE && type != TOVA_EDITOR_TYPEID_INPUT &&
        type != TOVA_EDITOR_TYPEID_EMBED) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, nullptr);
        return 0;
    }
    const tova_pix para = TTree_Parent(&self->fTree, in_item);
    if (!IsType(self, para, TOVA_EDITOR_TYPEID_PARAGRAPH)) {
        tovaDebugAssertFailPeer("item->uObject.fType->fID == TOVA_EDITOR_TYPEID_PARAGRAPH", __FILE__, __LINE__,
                                nullptr, nullptr);
        return 0;
    }
    const TEditorParagraphItem p = ReadItem<TEditorParagraphItem>(self, para);
    // IMAGE, INPUT, EMBED and IFRAME share their leading replaced words.
    const TEditorInputItem item = ReadItem<TEditorInputItem>(self, in_item);
    // INT_MIN marks an item that has no line yet; it is then taken to stand below the lines made
    // so far. In a paragraph at y 40 with a height of 60, an unplaced item asks for the span at
    // 100, and one at y 20 for the span at 60.
    const int32_t item_y = item.fReplaced.fRect[1];
    const int32_t y = p.fY + (item_y == INT_MIN ? p.fHeight : item_y);
    int32_t left = 0, right = 0;
    TPageEditor_LineSpanAt(self, in_block, y, &left, &right);
    return right - left;
}

tova_bool TPageEditor_ResolveReplacedSize(TPageEditor* self, tova_pix in_element, uint32_t in_type)
{
    const tova_pix inline_pix = ElementInline(self, in_element);
    const tova_pix item = ParaItemOf(self, inline_pix);
    TEditorInlineStyle s = InlineStyleOf(self, inline_pix);
    // Taken before the style view is locked; in fit mode its width is already the free span at the
    // item's line.
    const Containing c = ContainingOf(self, in_element, item);
    int32_t iw = 0, ih = 0;
    IntrinsicSize(self, item, in_type, &iw, &ih);
    const bool ok = WithView(self, in_element, [&](const TElementStyleView* view) {
        int32_t wunit = 0, hunit = 0;
        int32_t width = TElementStyle_Width(view, &wunit);
        if (width == -1)
            width = iw;
        else if (wunit == TOVA_STYLE_UNIT_PERCENT)
            width = WWWUtil_ScaleRatio(c.fWidth < 1 ? LayoutWidth(self) : c.fWidth, width, 100);
        const int32_t ch = c.fHeight < 1 ? LayoutHeight(self) : c.fHeight;
        int32_t height = TElementStyle_Height(view, &hunit);
        if (height == -1)
            height = ih;
        else if (hunit == TOVA_STYLE_UNIT_PERCENT)
            height = WWWUtil_ScaleRatio(ch, height, 100);
        // INT_MAX stands for no maximum and must not be scaled as a percentage. The minimum wins
        // over a smaller maximum: with a minimum of 100, a maximum of 80 and a height of 50, the
        // maximum is raised to 100 and the height becomes 100.
        int32_t unit = 0;
        int32_t min_h = TElementStyle_MinHeight(view, &unit);
        if (unit == TOVA_STYLE_UNIT_PERCENT)
            min_h = WWWUtil_ScaleRatio(ch, min_h, 100);
        int32_t max_h = TElementStyle_MaxHeight(view, &unit);
        if (max_h != INT_MAX && unit == TOVA_STYLE_UNIT_PERCENT)
            max_h = WWWUtil_ScaleRatio(ch, max_h, 100);
        max_h = std::max(max_h, min_h);
        height = std::max(std::min(height, max_h), min_h);
        // Percentage edges do not use the canvas fallback of the width; an unknown containing
        // width gives them a base of 0.
        const int32_t base = std::max(c.fWidth, 0);
        TPageEditor_ReadFourLengthsPct(view, s.fMargin, base, TOVA_STYLE_NAME_MARGIN_TOP);
        TPageEditor_ReadFourLengthsPct(view, s.fPadding, base, TOVA_STYLE_NAME_PADDING_TOP);
        if (PaneFit(self)) {
            // The edges have to be read before this, because fitting may shrink them in the style.
            // They are not read again afterwards, or the shrinking would be lost.
            const int32_t fitted = FitWidth(self, c, width, &s);
            if (fitted != width) {
                TOVA_ASSERT_MSG(width > 0, "width > 0");
                // Only an EMBED keeps its proportions: 400 by 300 fitted to 200 becomes 200 by
                // 150. An IFRAME or INPUT keeps its height and merely gets narrower.
                if (in_type == TOVA_EDITOR_TYPEID_EMBED && width > 0)
                    height = WWWUtil_ScaleRatio(height, fitted, width);
                width = fitted;
            }
        }
        // Comes after fitting so that the object is resized once, to the fitted size, and before
        // the style is finished so that an INPUT's real size is the one stored.
        FollowSize(self, item, in_type, &width, &height);
        return FinishReplaced(self, inline_pix, view, &s, width, height, true);
    });
    return ok ? tova_true : tova_false;
}

// ---- Images --------------------------------------------------------------------------------
namespace {

struct ImageSize {
    // Working state of one sizing run. Width and height start as the style's values, in the unit
    // beside them, and end as pixels; fIW and fIH are the natural size, and fKnown says whether
    // the depot could give it.
    uint32_t fImage;
    int32_t fIW, fIH;
    bool fKnown;
    bool fKeepAspect;
    int32_t fWidth, fHeight;  // -1 missing
    int32_t fWUnit, fHUnit;
    bool fDeferred;
};

// Steps shared by both image sizings: the natural size and the style's.
ImageSize ReadImageSize(TPageEditor* self, tova_pix item, const TElementStyleView* view)
{
    ImageSize z{};
    z.fImage = IsType(self, item, TOVA_EDITOR_TYPEID_IMAGE) ? ReadItem<TEditorImageItem>(self, item).fPageImage : 0;
    z.fKnown = TPageImage_BoxSize(self->fPageDepot, z.fImage, &z.fIW, &z.fIH);
    // With this rule the aspect depends only on the natural size known at this moment, and the
    // image item is neither read for it nor changed.
    const bool now = (self->fRules & TOVA_EDITOR_RULE_IMAGE_SIZE_NOW) != 0;
    if (now)
        z.fKeepAspect = z.fKnown;  // nothing remembered of an earlier layout
    else if (IsType(self, item, TOVA_EDITOR_TYPEID_IMAGE))
        EditItem<TEditorImageItem>(self, item, [&](TEditorImageItem* r) {
            // The item remembers whether the natural size was known at the last sizing. The aspect
            // is kept when it is known now, or when the style gave both width and height, as noted
            // at build time.
            if (z.fKnown)
                r->fWord |= TOVA_EDITOR_IMAGE_NATURAL_KNOWN;
            else
                r->fWord &= ~TOVA_EDITOR_IMAGE_NATURAL_KNOWN;
            z.fKeepAspect = z.fKnown || (r->fWord & TOVA_EDITOR_IMAGE_SIZE_GIVEN) != 0;
        });
    z.fDeferred = TPageImage_IsDeferred(self->fPageDepot, z.fImage) && !DeferredSizeAllowed(self);
    // A deferred image takes nothing from the style: both lengths are missing and the units stay
    // 0, so no percentage step applies and the callers complete the size from the natural one.
    if (z.fDeferred) {
        z.fWidth = z.fHeight = -1;
        TOVA_ASSERT_MSG(now || !z.fKeepAspect, "!keep_aspect");
        return z;
    }
    z.fWidth = TElementStyle_Width(view, &z.fWUnit);
    z.fHeight = TElementStyle_Height(view, &z.fHUnit);
    TOVA_ASSERT_MSG(z.fWidth == -1 || z.fWUnit == TOVA_STYLE_UNIT_PX || z.fWUnit == TOVA_STYLE_UNIT_PERCENT,
                    "width == -1 || wunit == TOVA_STYLE_UNIT_PX || wunit == TOVA_STYLE_UNIT_PERCENT");
    TOVA_ASSERT_MSG(z.fHeight == -1 || z.fHUnit == TOVA_STYLE_UNIT_PX || z.fHUnit == TOVA_STYLE_UNIT_PERCENT,
                    "height == -1 || hunit == TOVA_STYLE_UNIT_PX || hunit == TOVA_STYLE_UNIT_PERCENT");
    return z;
}

int32_t ScaledBy(int32_t value, int32_t numerator, int32_t denominator)
{
    // A denominator of 0 returns the value unscaled, which keeps a natural size or a recorded pass
    // width of 0 from being divided by.
    return denominator != 0 ? WWWUtil_ScaleRatio(value, numerator, denominator) : value;
}

// The older handsets' completion of the used size: a percentage is the
// natural length (never the containing block's share), and the aspect is
// kept only by a natural size known now; nothing when the natural width is
// none.
void CompleteImageSizeNow(ImageSize* z)
{
    // Percentages are replaced first, so the completion below deals with pixels or -1 only. If the
    // natural length is itself -1, the percentage turns into a missing length.
    if (z->fWidth != -1 && z->fWUnit == TOVA_STYLE_UNIT_PERCENT)
        z->fWidth = z->fIW;
    if (z->fHeight != -1 && z->fHUnit == TOVA_STYLE_UNIT_PERCENT)
        z->fHeight = z->fIH;
    if (z->fIW == -1)
        return;
    // With a natural size of 200 by 100, a height of 50 alone gives a width of 100, and a width of
    // 50 alone gives a height of 25. Two given lengths are kept even if they distort the image.
    if (z->fWidth == -1 && z->fHeight == -1) {
        z->fWidth = z->fIW;
        z->fHeight = z->fIH;
    } else if (z->fWidth == -1) {
        z->fWidth = z->fKnown && z->fIH != 0 ? WWWUtil_ScaleRatio(z->fHeight, z->fIW, z->fIH) : z->fIW;
    } else if (z->fHeight == -1) {
        z->fHeight = z->fKnown && z->fIW != 0 ? WWWUtil_ScaleRatio(z->fWidth, z->fIH, z->fIW) : z->fIH;
    }
}

}  // namespace

// The image's size for the measuring pass, before any containing width is asked for. A percentage
// therefore counts as the natural length here; TPageEditor_FormatImageSize takes the real share
// later.
tova_bool TPageEditor_ResolveImageSize(TPageEditor* self, tova_pix in_element)
{
    const tova_pix inline_pix = ElementInline(self, in_element);
    const tova_pix item = ParaItemOf(self, inline_pix);
    TEditorInlineStyle s = InlineStyleOf(self, inline_pix);
    const bool ok = WithView(self, in_element, [&](const TElementStyleView* view) {
        ImageSize z = ReadImageSize(self, item, view);
        if (z.fWidth != -1 && z.fWUnit == TOVA_STYLE_UNIT_PERCENT)
            z.fWidth = z.fIW;
        if (z.fHeight != -1 && z.fHUnit == TOVA_STYLE_UNIT_PERCENT)
            z.fHeight = z.fIH;
        // Missing lengths are filled in only from a known natural size; while it is unknown, -1 is
        // passed on to the limiting step as it is.
        if (z.fKnown) {
            if (z.fWidth == -1 && z.fHeight == -1) {
                z.fWidth = z.fIW;
                z.fHeight = z.fIH;
            } else if (z.fWidth == -1) {
                z.fWidth = z.fKeepAspect && z.fIH != 0 ? ScaledBy(z.fHeight, z.fIW, z.fIH) : z.fIW;
            } else if (z.fHeight == -1) {
                z.fHeight = z.fKeepAspect && z.fIW != 0 ? ScaledBy(z.fWidth, z.fIH, z.fIW) : z.fIH;
            }
        }
        // Limits the completed size, so it must come after the missing side has been worked out;
        // the units are passed along with the lengths.
        TPageDepot_LimitImageSize(self->fPageDepot, z.fImage, &z.fWidth, &z.fHeight, z.fWUnit, z.fHUnit);
        TPageEditor_ReadFourLengths(view, s.fMargin, TOVA_STYLE_NAME_MARGIN_TOP);
        TPageEditor_ReadFourLengths(view, s.fPadding, TOVA_STYLE_NAME_PADDING_TOP);
        return FinishReplaced(self, inline_pix, view, &s, z.fWidth, z.fHeight, true);
    });
    return ok ? tova_true : tova_false;
}

// The image's final size, in steps that depend on one another: percentages, the missing side, the
// depot's limit, the edges, then fitting to the screen. Each works on the size the previous one
// left.
tova_bool TPageEditor_FormatImageSize(TPageEditor* self, tova_pix in_element)
{
    const tova_pix inline_pix = ElementInline(self, in_element);
    const tova_pix item = ParaItemOf(self, inline_pix);
    TEditorInlineStyle s = InlineStyleOf(self, inline_pix);
    const Containing c = ContainingOf(self, in_element, item);
    const bool ok = WithView(self, in_element, [&](const TElementStyleView* view) {
        ImageSize z = ReadImageSize(self, item, view);
        int32_t cw = c.fWidth, ch = c.fHeight;
        const bool now = (self->fRules & TOVA_EDITOR_RULE_IMAGE_SIZE_NOW) != 0;
        // Noted before any length changes, because the unit stays at percent even after a length
        // has become pixels. Under the immediate-size rule both are false, since
        // CompleteImageSizeNow has dealt with percentages.
        const bool wpct = !now && z.fWidth != -1 && z.fWUnit == TOVA_STYLE_UNIT_PERCENT;
        bool hpct = !now && z.fHeight != -1 && z.fHUnit == TOVA_STYLE_UNIT_PERCENT;
        if (now)
            CompleteImageSizeNow(&z);
        // A percentage of an unknown width counts as a missing width, so it is completed from the
        // height or the natural size. The percentage step further down is not reached, as it
        // stands in the branch for a width that is present.
        if (wpct && cw < 1)
            z.fWidth = -1;
        if (hpct && ch == -1) {
            // In a table cell a percentage height without a containing height is dropped, since
            // the cell gives nothing to measure against. Elsewhere it is taken of the canvas
            // height.
            if (c.fParagraph != tova_pix_nil && InsideCell(self, c.fParagraph)) {
                z.fHeight = -1;
                hpct = false;
            } else {
                ch = LayoutHeight(self);
            }
        }
        // The height is resolved before the width because a missing width is scaled from it. With
        // a containing height of 400, 50 percent is 200, and a natural size of 300 by 100 then
        // gives a width of 600.
        if (hpct && z.fHeight != -1)
            z.fHeight = WWWUtil_ScaleRatio(ch, z.fHeight, 100);
        if (now) {
            // Completed above.
        } else if (z.fWidth == -1) {
            if (z.fHeight == -1) {
                z.fWidth = z.fIW;
                z.fHeight = z.fIH;
            } else {
                z.fWidth = z.fKeepAspect && z.fIH > 0 ? ScaledBy(z.fHeight, z.fIW, z.fIH) : z.fIW;
            }
        } else {
            // The reverse case: 50 percent of a containing width of 320 is 160, and with a natural
            // size of 200 by 100 a missing height becomes 80. Without a kept aspect the natural
            // height is used.
            if (wpct)
                z.fWidth = WWWUtil_ScaleRatio(cw, z.fWidth, 100);
            if (z.fHeight == -1)
                z.fHeight = z.fKeepAspect && z.fIW > 0 ? ScaledBy(z.fWidth, z.fIH, z.fIW) : z.fIH;
        }
        // The page image is told the size before the limit and the fitting are applied, so it may
        // differ from the size stored in the inline.
        TPageImage_SetSize(self->fPageDepot, z.fImage, z.fWidth, z.fHeight);
        TPageDepot_LimitImageSize(self->fPageDepot, z.fImage, &z.fWidth, &z.fHeight, z.fWUnit, z.fHUnit);
        const int32_t base = std::max(cw, 0);
        TPageEditor_ReadFourLengthsPct(view, s.fMargin, base, TOVA_STYLE_NAME_MARGIN_TOP);
        TPageEditor_ReadFourLengthsPct(view, s.fPadding, base, TOVA_STYLE_NAME_PADDING_TOP);
        if (PaneFit(self)) {
            const int32_t fitted = FitWidth(self, c, z.fWidth, &s);
            // A deferred image takes the fitted width but keeps its height.
            if (!z.fDeferred) {
                int32_t* pass = self->fTablePass;
                // The first image that reaches the width in pass[2], while the cell flag is set,
                // is scaled by the recorded pair of fitted and original width. Entries still at -1
                // are filled from this image: 400 by 200 fitted to 100 records 100 and 400 and
                // gets a height of 50. Entries already set are used as they are.
                if ((self->fEditorFlag & TOVA_EDITOR_FLAG_CELL_PENDING) &&
                    fitted + HorizontalEdges(s) >= pass[2]) {
                    if (pass[0] == -1)
                        pass[0] = fitted;
                    if (pass[1] == -1)
                        pass[1] = z.fWidth;
                    z.fHeight = ScaledBy(z.fHeight, pass[0], pass[1]);
                    // Cleared so that the recorded ratio is applied to one image only; later ones
                    // take the ordinary branch until the flag is set again.
                    self->fEditorFlag &= ~uint32_t(TOVA_EDITOR_FLAG_CELL_PENDING);
                } else if (fitted != z.fWidth && z.fKeepAspect) {
                    // Must run while z.fWidth still holds the unfitted width, the denominator
                    // here: 300 by 150 fitted to 200 gets a height of 100.
                    z.fHeight = ScaledBy(z.fHeight, fitted, z.fWidth);
                }
            }
            z.fWidth = fitted;
        }
        return FinishReplaced(self, inline_pix, view, &s, z.fWidth, z.fHeight, true);
    });
    return ok ? tova_true : tova_false;
}

// ---- Wrappers --------------------------------------------------------------------------------
tova_bool TPageEditor_ApplyInputStyle(TPageEditor* self, tova_pix in_element)
{
    // The wrappers from here on differ only in the type id they pass. It decides whether there is
    // an intrinsic size, which object follows the new size and whether fitting scales the height.
    return TPageEditor_ApplyReplacedInlineStyle(self, in_element, TOVA_EDITOR_TYPEID_INPUT);
}
tova_bool TPageEditor_MeasureInput(TPageEditor* self, tova_pix in_element)
{
    return TPageEditor_MeasureReplacedSize(self, in_element, TOVA_EDITOR_TYPEID_INPUT);
}
tova_bool TPageEditor_LayoutInput(TPageEditor* self, tova_pix in_element)
{
    return TPageEditor_ResolveReplacedSize(self, in_element, TOVA_EDITOR_TYPEID_INPUT);
}
tova_bool TPageEditor_StyleIFrame(TPageEditor* self, tova_pix in_element)
{
    return TPageEditor_ApplyReplacedInlineStyle(self, in_element, TOVA_EDITOR_TYPEID_IFRAME);
}
tova_bool TPageEditor_MeasureIFrame(TPageEditor* self, tova_pix in_element)
{
    return TPageEditor_MeasureReplacedSize(self, in_element, TOVA_EDITOR_TYPEID_IFRAME);
}
tova_bool TPageEditor_LayoutIFrame(TPageEditor* self, tova_pix in_element)
{
    return TPageEditor_ResolveReplacedSize(self, in_element, TOVA_EDITOR_TYPEID_IFRAME);
}
tova_bool TPageEditor_StyleEmbed(TPageEditor* self, tova_pix in_element)
{
    return TPageEditor_ApplyReplacedInlineStyle(self, in_element, TOVA_EDITOR_TYPEID_EMBED);
}
tova_bool TPageEditor_MeasureEmbed(TPageEditor* self, tova_pix in_element)
{
    return TPageEditor_MeasureReplacedSize(self, in_element, TOVA_EDITOR_TYPEID_EMBED);
}
tova_bool TPageEditor_LayoutEmbed(TPageEditor* self, tova_pix in_element)
{
    return TPageEditor_ResolveReplacedSize(self, in_element, TOVA_EDITOR_TYPEID_EMBED);
}

// ---- What line wrapping asks -------------------------------------------------------------
namespace {

// The element of an object item, through its inline; nil without one.
tova_pix ObjectElement(TPageEditor* self, tova_pix in_pix)
{
    // Read through the INPUT record, whose leading replaced words the object types share. The link
    // must hold both ways: an element whose box is another item does not own this inline, and
    // sizing by it would change the wrong record.
    const tova_pix inline_pix = ReadItem<TEditorInputItem>(self, in_pix).fReplaced.fInline;
    if (!IsType(self, inline_pix, TOVA_EDITOR_TYPEID_INLINE))
        return tova_pix_nil;
    const tova_pix element = ReadItem<TEditorInlineItem>(self, inline_pix).fElement;
    if (!IsType(self, element, TOVA_EDITOR_TYPEID_ELEMENT) || ElementInline(self, element) != inline_pix)
        return tova_pix_nil;
    return element;
}

}  // namespace

// Layout sizing of one object, with percentages and fitting. An object without an element of its
// own keeps the size it has. Images go their own way because they have a natural size and an
// aspect to keep.
void TPageEditor_LayoutObject(TPageEditor* self, tova_pix in_pix)
{
    const tova_pix element = ObjectElement(self, in_pix);
    if (element == tova_pix_nil)
        return;
    const uint32_t type = TPageEditor_ItemTypeID(self, in_pix);
    if (type == TOVA_EDITOR_TYPEID_IMAGE)
        TPageEditor_FormatImageSize(self, element);
    else
        TPageEditor_ResolveReplacedSize(self, element, type);
}

// The counterpart for measuring: the same choice by type, but with the sizings that need no
// containing width.
void TPageEditor_MeasureObject(TPageEditor* self, tova_pix in_pix)
{
    const tova_pix element = ObjectElement(self, in_pix);
    if (element == tova_pix_nil)
        return;
    const uint32_t type = TPageEditor_ItemTypeID(self, in_pix);
    if (type == TOVA_EDITOR_TYPEID_IMAGE)
        TPageEditor_ResolveImageSize(self, element);
    else
        TPageEditor_MeasureReplacedSize(self, element, type);
}

void TPageEditor_LayoutInlineBox(TPageEditor* self, tova_pix in_inline)
{
    // Edges are resolved only for an inline that is its element's own box. Other inlines, such as
    // one kept by a block, are passed over, since TPageEditor_ResolveInlineEdges would look up the
    // element's box and write to that instead.
    const tova_pix element = ReadItem<TEditorInlineItem>(self, in_inline).fElement;
    if (IsType(self, element, TOVA_EDITOR_TYPEID_ELEMENT) && ElementInline(self, element) == in_inline)
        TPageEditor_ResolveInlineEdges(self, element);
}

void TPageEditor_LayoutMarkerImage(TPageEditor* self, tova_pix in_marker)
{
    // Runs the whole marker style again, so that an image size that has become known replaces the
    // substitute measures. The image itself is reused while its URL is unchanged. The element's
    // box is not compared with the inline here, because the marker's inline is handed over
    // explicitly.
    const tova_pix inline_pix = ReadItem<TEditorImageMarkerItem>(self, in_marker).fInline;
    if (!IsType(self, inline_pix, TOVA_EDITOR_TYPEID_INLINE))
        return;
    const tova_pix element = ReadItem<TEditorInlineItem>(self, inline_pix).fElement;
    if (IsType(self, element, TOVA_EDITOR_TYPEID_ELEMENT))
        TPageEditor_ApplyMarkerStyle(self, element, inline_pix);
}

}  // namespace tova2
