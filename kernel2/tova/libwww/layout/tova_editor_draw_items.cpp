// The items of one line: text with the focused-link highlight, the
// selection and decorations; replaced objects and the host windows they
// place; inline-box backgrounds; list markers; focus outlines.
#include <climits>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/layout/tova_draw_neighbours.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_editor_draw_private.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_lines_neighbours.h"

namespace tova2 {

namespace {

constexpr uint32_t kWindowNoBlink = 0x01;  // the window keeps blinking text shown
// Outline widths of the depot class by kind, and the flags that allow them.
constexpr int32_t kOutlineImage = 0, kOutlinePlugin = 1, kOutlineControl = 2, kOutlineIFrame = 3;
// An image has no flag here: DrawImage asks for its outline unconditionally, while controls,
// iframes and plugins each need their bit in the depot class.
constexpr uint32_t kOutlineControls = 0x10, kOutlineIFrames = 0x20, kOutlinePlugins = 0x40;

// Returns a full copy of the inline's style. An item with no inline passes the nil pix instead, so
// no caller has to test fInline first.
TEditorInlineStyle InlineStyle(TPageEditor* self, const TEditorDrawCookie* cookie)
{
    TEditorInlineStyle style;
    TPageEditor_CopyStyleEx(self, cookie->fInline ? cookie->fInline->fStyle : tova_pix_nil, &style,
                            TOVA_EDITOR_STYLEEX_INLINE);
    return style;
}

// The inline's box style; false when it has none.
bool InlineBox(TPageEditor* self, const TEditorDrawCookie* cookie, TEditorInlineBoxStyle* out)
{
    // On false the output is left untouched, so a caller must either stop or fill the style
    // itself, as Boxes does.
    if (!cookie->fInline || !cookie->fInline->fBoxStyle)
        return false;
    TPageEditor_CopyStyleEx(self, cookie->fInline->fBoxStyle, out, TOVA_EDITOR_STYLEEX_INLINEBOX);
    return true;
}

// True while blinking text is in its hidden phase. That takes the blink bit without the done bit,
// the depot's phase flag, and no window flag that forbids it; a missing pane or window does not
// stop the blinking. fInline is read without a test, so the cookie must already be filled by
// DrawLineItem.
bool BlinkHidden(TPageEditor* self, const TEditorDrawCookie* cookie)
{
    const uint32_t decor = cookie->fInline->fDisplayStyle.fTextDecor;
    if (!(decor & TOVA_STYLE_TEXTDECOR_BLINK) || (decor & TOVA_STYLE_TEXTDECOR_BLINKDONE))
        return false;
    if (!self->fPageDepot || !(self->fPageDepot->fFlag & TOVA_DEPOT_BLINK_PHASE))
        return false;
    const TBrowserPane* pane = self->fPane;
    return !(pane && pane->fWindow && (pane->fWindow->fWindowFlag & kWindowNoBlink));
}

// A negative anchor means no selection, and an anchor equal to the focus is an empty one. The
// focus may lie before the anchor; DrawSelectedText sorts the two.
bool HasSelection(const TPageEditor* self)
{
    return self->fSelectAnchor >= 0 && self->fSelectAnchor != self->fSelectFocus;
}

// A decoration line is a fill one unit high across the whole item, whatever part of the text is
// selected.
void HLine(TPageEditor* self, const TEditorDrawCookie* cookie, int32_t y, uint32_t color)
{
    const TRect line{cookie->fItemRect.fX, y, cookie->fItemRect.fWidth, 1};
    TBrowserPane_FillRect(self->fPane, color, &line, cookie->fContext);
}

// Only x and width come from the caller, so that one fragment can be painted in several pieces;
// the vertical placement and the character set are those of the item.
void PaintRun(TPageEditor* self, const TEditorDrawCookie* cookie, CSK3Font* font, const char* text, int32_t length,
              int32_t x, int32_t width, uint32_t color)
{
    const TRect& r = cookie->fItemRect;
    TBrowserPane_PaintText(self->fPane, cookie->fContext, font, text, length, cookie->fCharSet, x, r.fY, width,
                           r.fHeight, color);
}

CSK3Font* HostFont(TPageEditor* self, const TEditorInlineStyle& style)
{
    return TPageDepot_HostFont(self->fPageDepot, style.fFontHandle);
}

// The content rectangle and the border box of a replaced item.
struct ReplacedBoxes {
    // The words as the layout stored them: the position in fRect lacks the cookie's origin, and
    // its size still includes the margins.
    TEditorReplacedWords fWords;
    TRect fContent;
    TRect fBorderBox;
    TEditorInlineStyle fStyle;
    TEditorInlineBoxStyle fBox;
};

// Works out once the geometry and styles that the image, input, iframe and embed drawers share. It
// relies on fItemRect, which DrawLineItem has already moved by the origin.
ReplacedBoxes Boxes(TPageEditor* self, const TEditorDrawCookie* cookie)
{
    ReplacedBoxes b{};
    // All four replaced kinds are read through the iframe layout, so fReplaced must lie at the
    // same place in each of their item types.
    const TEditorIFrameItem item = TEditorDraw_Read<TEditorIFrameItem>(self, cookie->fItemPix);
    b.fWords = item.fReplaced;
    const TRect& r = cookie->fItemRect;
    b.fContent = TRect{TEditorDraw_Place(r.fX, b.fWords.fEdgeLeft), TEditorDraw_Place(r.fY, b.fWords.fEdgeTop),
                       b.fWords.fContentWidth, b.fWords.fContentHeight};
    b.fStyle = InlineStyle(self, cookie);
    b.fBorderBox = r;
    const int32_t* m = b.fStyle.fMargin;
    // The edges go in the order top, right, bottom, left. Taking the margins off the item
    // rectangle leaves the border box.
    TRect_InsetEdges(&b.fBorderBox, m[TOVA_STYLE_TOP], m[TOVA_STYLE_RIGHT], m[TOVA_STYLE_BOTTOM], m[TOVA_STYLE_LEFT]);
    // Without a box style the nil style is copied, so fBox is filled either way and the fill and
    // border code can read it without a test.
    if (!InlineBox(self, cookie, &b.fBox))
        TPageEditor_CopyStyleEx(self, tova_pix_nil, &b.fBox, TOVA_EDITOR_STYLEEX_INLINEBOX);
    return b;
}

void FillBorderBox(TPageEditor* self, const TEditorDrawCookie* cookie, const ReplacedBoxes& b)
{
    if (b.fBox.fBack.fBackgroundColor != TOVA_STYLE_NO_COLOR)
        TBrowserPane_FillRect(self->fPane, b.fBox.fBack.fBackgroundColor, &b.fBorderBox, cookie->fContext);
}

// The border between the border box and the padding box, drawn when the
// object has borders or paddings (its content is smaller than its box).
void ReplacedBorder(TPageEditor* self, const TEditorDrawCookie* cookie, const ReplacedBoxes& b)
{
    // fRect is the size with margins, so an object that has margins but no border or padding can
    // get past this test as well.
    if (b.fWords.fContentWidth == b.fWords.fRect[2] && b.fWords.fContentHeight == b.fWords.fRect[3])
        return;
    // The padding box is found from the inside out: negative insets grow the content rectangle.
    // Content at x 20 and 50 wide, with 4 of padding left and right, gives an inner box at x 16
    // and 58 wide.
    TRect inner = b.fContent;
    const int32_t* p = b.fStyle.fPadding;
    TRect_InsetEdges(&inner, -p[TOVA_STYLE_TOP], -p[TOVA_STYLE_RIGHT], -p[TOVA_STYLE_BOTTOM], -p[TOVA_STYLE_LEFT]);
    TColor colors[4];
    for (int32_t side = 0; side < 4; ++side)
        colors[side] = b.fBox.fBack.fBorderColor[side];
    TBrowserPane_PaintPolygon(self->fPane, cookie->fContext, &b.fBorderBox, &inner, colors, b.fBox.fBack.fBorderStyle);
}

// Tells whether any of the rectangle meets the visible part of the page. Without a layout the
// answer is false, so the image drawers then request no load.
bool InView(TPageEditor* self, const TRect& rect)
{
    if (!self->fPageLayout)
        return false;
    TRect view;
    TPageLayout_VisibleRect(self->fPageLayout, &view);
    return TEditorDraw_Meets(rect, view);
}

// With no depot or no class the flags are 0, which turns off the outlines of controls, iframes and
// plugins but not those of images.
uint32_t OutlineFlags(const TPageEditor* self)
{
    return self->fPageDepot && self->fPageDepot->fClass ? self->fPageDepot->fClass->fFlag : 0;
}

// Iframes, inputs and plugins show through host windows that outlive one paint, so leaving out the
// drawing is not enough to make them vanish. The other item types have no window and need nothing
// here.
void HideItem(TPageEditor* self, uint32_t type, tova_pix pix)
{
    TPageDepot* depot = self->fPageDepot;
    switch (type) {
    case TOVA_EDITOR_TYPEID_IFRAME: {
        TBrowserPane* frame = nullptr;
        uint32_t record = 0;
        TPageEditor_IFrameParts(self, pix, &frame, &record);
        if (!frame)
            return;
        TBrowserWindow* window = self->fPane ? self->fPane->fWindow : nullptr;
        // The frame must stop being the window's selected pane before its window is hidden, or the
        // selection would stay on a pane nobody can see.
        if (window && window->fSelectedPane == frame)
            (void)TBrowser_WindowSelectPane(window->fBrowser, window, nullptr);
        TPageDepot_HideFrameWindow(depot, frame);
        return;
    }
    case TOVA_EDITOR_TYPEID_INPUT: {
        const uint32_t input = TEditorDraw_Read<TEditorInputItem>(self, pix).fPageInput;
        // Zero means that the item has no input record, hence no window to hide.
        if (input)
            TPageInput_HideWindow(depot, input);
        return;
    }
    case TOVA_EDITOR_TYPEID_EMBED:
        if (TNSPlugin* plugin = TPageDepot_EmbedPlugin(depot, TEditorDraw_Read<TEditorEmbedItem>(self, pix).fPageEmbed))
            TNSPlugin_HideWindow(plugin);
        return;
    default:
        return;
    }
}

}  // namespace

// ---- Line items -------------------------------------------------------------------------------

void TPageEditor_DrawLineItem(TPageEditor* self, TEditorDrawCookie* in_cookie, tova_pix in_pix)
{
    // Works in three steps: the first switch reads the item's rectangle and inline by type, the
    // middle part fills the cookie from them, and the second switch calls the drawer. The drawers
    // take their place and style from the cookie, so they depend on this order. A type not listed
    // returns before the cookie is changed.
    const uint32_t type = TPageEditor_ItemTypeID(self, in_pix);
    TRect rect{};
    tova_pix inline_pix = tova_pix_nil;
    int32_t text_offset = 0, text_length = 0;
    switch (type) {
    case TOVA_EDITOR_TYPEID_IFRAME:
    case TOVA_EDITOR_TYPEID_IMAGE:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_EMBED: {
        const TEditorReplacedWords words = TEditorDraw_Read<TEditorIFrameItem>(self, in_pix).fReplaced;
        rect = TRect{words.fRect[0], words.fRect[1], words.fRect[2], words.fRect[3]};
        inline_pix = words.fInline;
        break;
    }
    case TOVA_EDITOR_TYPEID_SYMBOLMARKER:
    case TOVA_EDITOR_TYPEID_IMAGEMARKER: {
        // Both marker kinds are read through the symbol marker layout, so fRect and fInline must
        // sit at the same place in the image marker item.
        const auto marker = TEditorDraw_Read<TEditorSymbolMarkerItem>(self, in_pix);
        rect = TRect{marker.fRect[0], marker.fRect[1], marker.fRect[2], marker.fRect[3]};
        inline_pix = marker.fInline;
        break;
    }
    case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
        const auto fragment = TEditorDraw_Read<TEditorFragmentItem>(self, in_pix);
        rect = TRect{fragment.fX, fragment.fY, fragment.fWidth, fragment.fHeight};
        // A fragment does not store its inline; the text item that is its parent in the tree does.
        inline_pix = TEditorDraw_Read<TEditorTextItem>(self, TTree_Parent(&self->fTree, in_pix)).fInline;
        text_offset = fragment.fOffset;
        text_length = fragment.fLength;
        break;
    }
    case TOVA_EDITOR_TYPEID_OPENINLINE: {
        const auto open = TEditorDraw_Read<TEditorOpenInlineItem>(self, in_pix);
        // INT_MIN in fBoxEndX means that the box does not end on this line, and the stored width
        // is used. Otherwise the width runs to the end: a box from x 10 with fBoxEndX 70 is 60
        // wide.
        const bool ends = open.fCloseInline && open.fBoxEndX != INT_MIN;
        rect = TRect{open.fRect[0], open.fRect[1], ends ? open.fBoxEndX - open.fRect[0] : open.fRect[2],
                     open.fRect[3]};
        inline_pix = open.fInline;
        break;
    }
    case TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK: {
        // The mark only points at its close item, which holds the geometry. The piece runs from
        // fBoxStartX to the right edge of the close item: start 5 and a close item at x 80 that is
        // 6 wide give a width of 81.
        const tova_pix close_pix = TEditorDraw_Read<TEditorCloseInlineBGMarkItem>(self, in_pix).fCloseInline;
        const auto close = TEditorDraw_Read<TEditorCloseInlineItem>(self, close_pix);
        rect = TRect{close.fBoxStartX, close.fRect[1], close.fRect[0] + close.fRect[2] - close.fBoxStartX,
                     close.fRect[3]};
        inline_pix = close.fInline;
        break;
    }
    case TOVA_EDITOR_TYPEID_LINEBGMARK: {
        // The mark covers the full width of its line, moved down by fWord. The line height set
        // here is provisional: DrawInlineBackgroundMark replaces it with one made from the
        // inline's own style.
        const auto mark = TEditorDraw_Read<TEditorLineBGMarkItem>(self, in_pix);
        const TEditorLine line = TPageEditor_ReadLine(self, mark.fLine);
        rect = TRect{line.fRect[0], line.fRect[1] + mark.fWord, line.fRect[2], line.fRect[3]};
        inline_pix = mark.fInline;
        break;
    }
    default:
        return;
    }
    // Up to here the rectangle lacks the cookie's origin; from here on fItemRect is in the
    // coordinates the painting calls use.
    TRect_Offset(&rect, in_cookie->fOriginX, in_cookie->fOriginY);
    in_cookie->fItemPix = in_pix;
    in_cookie->fItemRect = rect;
    const auto inline_item = TEditorDraw_Read<TEditorInlineItem>(self, inline_pix);
    TEditorDrawInline& in = in_cookie->fInlineRecord;
    in.fPix = inline_pix;
    in.fDisplayStyle = TEditorDisplayStyle{uint32_t(inline_item.fDisplayStyle[0]),
                                           uint32_t(inline_item.fDisplayStyle[1]),
                                           uint32_t(inline_item.fDisplayStyle[2])};
    in.fStyle = inline_item.fStyle;
    in.fBoxStyle = inline_item.fBoxStyle;
    // The pointer refers to the cookie's own record, which the next item overwrites, so nothing
    // may keep it beyond this item.
    in_cookie->fInline = &in;

    TEditorInlineBoxStyle box;
    // Anything other than visible counts as hidden. An inline without a box style has no
    // visibility to test and is drawn.
    if (InlineBox(self, in_cookie, &box) && box.fVisibility != TOVA_STYLE_ENUM_VISIBLE) {
        HideItem(self, type, in_pix);
        return;
    }
    switch (type) {
    case TOVA_EDITOR_TYPEID_IFRAME: TPageEditor_DrawIFrame(self, in_cookie); break;
    case TOVA_EDITOR_TYPEID_TEXTFRAGMENT:
        // The offset is passed along with the text pointer because the selection bounds are
        // compared with it, not with positions inside the fragment.
        TPageEditor_DrawTextFragment(self, in_cookie, in_cookie->fTextBase + text_offset, text_offset, text_length);
        break;
    case TOVA_EDITOR_TYPEID_IMAGE: TPageEditor_DrawImage(self, in_cookie); break;
    case TOVA_EDITOR_TYPEID_INPUT: TPageEditor_DrawInput(self, in_cookie); break;
    case TOVA_EDITOR_TYPEID_EMBED: TPageEditor_DrawEmbed(self, in_cookie); break;
    case TOVA_EDITOR_TYPEID_OPENINLINE: TPageEditor_DrawInlineBox(self, in_cookie); break;
    case TOVA_EDITOR_TYPEID_SYMBOLMARKER: TPageEditor_DrawSymbolMarker(self, in_cookie); break;
    case TOVA_EDITOR_TYPEID_IMAGEMARKER: TPageEditor_DrawImageMarker(self, in_cookie); break;
    // Only the two background marks can get here, since the first switch has returned for every
    // type it does not know.
    default: TPageEditor_DrawInlineBackgroundMark(self, in_cookie); break;
    }
}

// ---- Text ---------------------------------------------------------------------------------------

void TPageEditor_DrawTextFragment(TPageEditor* self, TEditorDrawCookie* in_cookie, const char* in_text,
                                  int32_t in_offset, int32_t in_length)
{
    if (in_length < 1)
        return;
    const TEditorDisplayStyle& display = in_cookie->fInline->fDisplayStyle;
    // In select-image mode a focused link is drawn like plain text, just as DrawFocusOutline draws
    // nothing in that mode.
    const bool highlight = !TEditorDraw_SelectImageMode(self) && (display.fTextDecor & TOVA_STYLE_TEXTDECOR_FOCUSLINK);
    uint32_t text_color = display.fColor;
    if (highlight) {
        text_color = TOVA_EDITOR_FOCUSLINK_TEXT;
        uint32_t back = TOVA_EDITOR_FOCUSLINK_BACK;
        // The hook gets the default colours by address and may replace both. A back colour of
        // TOVA_STYLE_NO_COLOR leaves out the fill.
        TPageEditor_FocusColorHook(self, in_cookie->fInline->fPix, &text_color, &back);
        if (back != TOVA_STYLE_NO_COLOR)
            TBrowserPane_FillRect(self->fPane, back, &in_cookie->fItemRect, in_cookie->fContext);
    }
    // This test comes after the highlight fill, so a focused blinking link keeps its background
    // while its text and lines are hidden.
    if (BlinkHidden(self, in_cookie))
        return;
    if (HasSelection(self)) {
        TPageEditor_DrawSelectedText(self, in_cookie, in_text, in_offset, in_length, text_color);
    } else {
        // With no selection the fragment is painted in one piece at the width the layout gave it,
        // and nothing is measured.
        const TEditorInlineStyle style = InlineStyle(self, in_cookie);
        PaintRun(self, in_cookie, HostFont(self, style), in_text, in_length, in_cookie->fItemRect.fX,
                 in_cookie->fItemRect.fWidth, text_color);
    }
    // The lines are drawn after the text and over the whole item. They take the highlight colour
    // on a focused link but never the selection colour.
    const TRect& r = in_cookie->fItemRect;
    if (display.fUnderlineColor != TOVA_STYLE_NO_COLOR) {
        TOVA_ASSERT(in_cookie->fInline->fDisplayStyle.fTextDecor & TOVA_STYLE_TEXTDECOR_UNDERLINE);
        // The underline takes the last row of the item: y 20 and height 16 put it at 35.
        HLine(self, in_cookie, r.fY + r.fHeight - 1, highlight ? text_color : display.fUnderlineColor);
    }
    TEditorInlineBoxStyle box;
    // The overline and line-through colours live in the box style, unlike the underline colour, so
    // without a box style there is nothing more to draw.
    if (!InlineBox(self, in_cookie, &box))
        return;
    if (box.fOverlineColor != TOVA_STYLE_NO_COLOR) {
        TOVA_ASSERT(in_cookie->fInline->fDisplayStyle.fTextDecor & TOVA_STYLE_TEXTDECOR_OVERLINE);
        HLine(self, in_cookie, r.fY, highlight ? text_color : box.fOverlineColor);
    }
    if (box.fLineThroughColor != TOVA_STYLE_NO_COLOR) {
        TOVA_ASSERT(in_cookie->fInline->fDisplayStyle.fTextDecor & TOVA_STYLE_TEXTDECOR_LINETHROUGH);
        // Integer halving places the line: y 20 and height 16 give row 28.
        HLine(self, in_cookie, r.fY + r.fHeight / 2, highlight ? text_color : box.fLineThroughColor);
    }
}

void TPageEditor_DrawSelectedText(TPageEditor* self, TEditorDrawCookie* in_cookie, const char* in_text,
                                  int32_t in_offset, int32_t in_length, uint32_t in_text_color)
{
    uint32_t selected_text = TOVA_EDITOR_SELECTION_TEXT;
    uint32_t selected_back = TOVA_EDITOR_SELECTION_BACK;
    TPageEditor_SelectionColorHook(self, in_cookie->fInline->fPix, &selected_text, &selected_back);
    const int32_t anchor = self->fSelectAnchor, focus = self->fSelectFocus;
    // The user may select backwards, so the bounds are sorted into s and e, with e itself outside
    // the selection.
    const int32_t s = anchor < focus ? anchor : focus;
    const int32_t e = anchor < focus ? focus : anchor;
    const int32_t b = in_offset, d = in_offset + in_length;
    struct Run {
        int32_t fFrom, fTo;
        bool fSelected;
    };
    // Three runs are the most there can be: before, inside and after the selection. A fragment
    // covering 10 to 20 with a selection from 13 to 17 gives 10-13 plain, 13-17 selected and 17-20
    // plain. Empty outer runs are left out.
    Run runs[3];
    int32_t count = 0;
    // Both ranges are half-open, so touching is not overlapping: a selection that ends at 10
    // leaves a fragment that starts at 10 plain.
    if (b >= e || d <= s) {
        runs[count++] = {b, d, false};
    } else {
        const int32_t from = b < s ? s : b;
        const int32_t to = e < d ? e : d;
        if (b < from)
            runs[count++] = {b, from, false};
        runs[count++] = {from, to, true};
        if (to < d)
            runs[count++] = {to, d, false};
    }
    const TEditorInlineStyle style = InlineStyle(self, in_cookie);
    CSK3Font* font = HostFont(self, style);
    const TRect& r = in_cookie->fItemRect;
    int32_t x = r.fX;
    for (int32_t i = 0; i < count; ++i) {
        const Run& run = runs[i];
        // in_text already points at offset b, so b is taken off the run's start, which counts from
        // the same base as the selection.
        const char* text = in_text + (run.fFrom - b);
        const int32_t length = run.fTo - run.fFrom;
        // Only fragments that a selection bound crosses are measured.
        const int32_t width =
            count == 1 ? r.fWidth : TPageEditor_TextWidth(self, style.fFontHandle, text, length);
        // The background is filled run by run, just before its text, so it covers only the
        // selected part.
        if (run.fSelected && selected_back != TOVA_STYLE_NO_COLOR) {
            const TRect fill{x, r.fY, width, r.fHeight};
            TBrowserPane_FillRect(self->fPane, selected_back, &fill, in_cookie->fContext);
        }
        PaintRun(self, in_cookie, font, text, length, x, width, run.fSelected ? selected_text : in_text_color);
        // Each run starts where the previous one ended, so the runs must stay in text order.
        x = TEditorDraw_Place(x, width);
    }
}

// ---- Replaced items -------------------------------------------------------------------------------

void TPageEditor_DrawImage(TPageEditor* self, TEditorDrawCookie* in_cookie)
{
    const ReplacedBoxes b = Boxes(self, in_cookie);
    const uint32_t image = TEditorDraw_Read<TEditorImageItem>(self, in_cookie->fItemPix).fPageImage;
    // Loading is requested only for an image that meets the visible area, and before the draw
    // call. An image outside it is still passed to TPageImage_Draw, but causes no load here.
    if (InView(self, b.fContent)) {
        TPageImage_Load(self->fPageDepot, image);
        TPageImage_Unrelease(self->fPageDepot, image);
    }
    // The order sets what lies on top: background, image, border, then the focus outline.
    FillBorderBox(self, in_cookie, b);
    TPageImage_Draw(self->fPageDepot, image, self->fPane, in_cookie->fContext, &b.fContent);
    ReplacedBorder(self, in_cookie, b);
    TPageEditor_DrawFocusOutline(self, in_cookie);
}

void TPageEditor_DrawInput(TPageEditor* self, TEditorDrawCookie* in_cookie)
{
    const ReplacedBoxes b = Boxes(self, in_cookie);
    // When the content is as large as the border box there is no border or padding for the
    // background to show through, so the fill is skipped.
    if (b.fContent.fWidth != b.fBorderBox.fWidth || b.fContent.fHeight != b.fBorderBox.fHeight)
        FillBorderBox(self, in_cookie, b);
    const uint32_t input = TEditorDraw_Read<TEditorInputItem>(self, in_cookie->fItemPix).fPageInput;
    TPageInputView view;
    // With no record, or one that cannot be read, no control is placed, but the border and outline
    // are still drawn.
    if (input && TPageDepot_ReadInput(self->fPageDepot, input, &view)) {
        const bool refocus = (view.fFlag & TOVA_PAGEINPUT_FLAG_REFOCUS) != 0;
        // The refocus request is good for one draw: the bit is cleared here and written back below
        // even if the focus was not restored.
        view.fFlag &= ~TOVA_PAGEINPUT_FLAG_REFOCUS;
        if (view.fWindow) {
            TBrowserPane* pane = self->fPane;
            // Zero stands for no focused control. It can never equal view.fWindow below, because
            // this branch runs only for a nonzero window.
            uintptr_t focused = 0;
            if (TEditorDraw_PaneFocused(self) && pane->fFocusedEventTarget)
                focused = TPageEditor_ElementControl(self, pane->fFocusedEventTarget);
            TBrowserPane_MoveControl(pane, view.fWindow, b.fContent.fX, b.fContent.fY);
            TBrowserPane_ShowControl(pane, view.fWindow);
            // The focus is restored only if this control belongs to the element that has the
            // pane's focus and a refocus was asked for.
            if (focused == view.fWindow && refocus)
                TBrowserPane_RestoreControlFocus(pane, view.fWindow);
            view.fFlag |= TOVA_PAGEINPUT_FLAG_SHOWN;
        }
        // One write stores both changes, the cleared refocus bit and the shown bit; an input
        // without a window gets only the first.
        TPageDepot_WriteInputFlag(self->fPageDepot, input, view.fFlag);
    }
    ReplacedBorder(self, in_cookie, b);
    if (OutlineFlags(self) & kOutlineControls)
        TPageEditor_DrawFocusOutline(self, in_cookie);
}

void TPageEditor_DrawIFrame(TPageEditor* self, TEditorDrawCookie* in_cookie)
{
    const ReplacedBoxes b = Boxes(self, in_cookie);
    FillBorderBox(self, in_cookie, b);
    ReplacedBorder(self, in_cookie, b);
    TBrowserPane* frame = nullptr;
    uint32_t record = 0;
    TPageEditor_IFrameParts(self, in_cookie->fItemPix, &frame, &record);
    // Both the frame's pane and its depot record are needed: the pane to place the window, the
    // record to mark it as shown.
    if (frame && record) {
        const TBrowserWindow* window = self->fPane ? self->fPane->fWindow : nullptr;
        // The selected pane is shown but not moved, so its window keeps its place during a redraw.
        // Every other frame is moved to the content corner before it is shown.
        if (!window || window->fSelectedPane != frame)
            TBrowserPane_MoveFrameWindow(self->fPane, frame, b.fContent.fX, b.fContent.fY);
        TBrowserPane_ShowFrameWindow(self->fPane, frame);
        TPageDepot_MarkFrameShown(self->fPageDepot, record);
    }
    if (OutlineFlags(self) & kOutlineIFrames)
        TPageEditor_DrawFocusOutline(self, in_cookie);
}

void TPageEditor_DrawEmbed(TPageEditor* self, TEditorDrawCookie* in_cookie)
{
    const ReplacedBoxes b = Boxes(self, in_cookie);
    FillBorderBox(self, in_cookie, b);
    ReplacedBorder(self, in_cookie, b);
    const uint32_t embed = TEditorDraw_Read<TEditorEmbedItem>(self, in_cookie->fItemPix).fPageEmbed;
    // An embed may lack a plugin, and a plugin may lack a window. In either case just the
    // background, the border and perhaps the outline are drawn.
    if (TNSPlugin* plugin = TPageDepot_EmbedPlugin(self->fPageDepot, embed)) {
        if (void* window = TNSPlugin_InstanceWindow(plugin)) {
            TNSPlugin_ShowWindowAt(self->fPane, window, b.fContent.fX, b.fContent.fY);
            TNSPlugin_MarkWindowShown(plugin);
        }
    }
    if (OutlineFlags(self) & kOutlinePlugins)
        TPageEditor_DrawFocusOutline(self, in_cookie);
}

void TPageEditor_DrawFocusOutline(TPageEditor* self, TEditorDrawCookie* in_cookie)
{
    const uint32_t decor = in_cookie->fInline->fDisplayStyle.fTextDecor;
    // Either focus bit is enough, so an object inside a focused link gets an outline as well as
    // one that is focused itself.
    if (!(decor & (TOVA_STYLE_TEXTDECOR_FOCUSLINK | TOVA_STYLE_TEXTDECOR_FOCUSOBJECT)) ||
        TEditorDraw_SelectImageMode(self))
        return;
    const TEditorReplacedWords words = TEditorDraw_Read<TEditorIFrameItem>(self, in_cookie->fItemPix).fReplaced;
    // An object with an empty content area gets no frame, even if borders or padding give it some
    // size.
    if (words.fContentWidth <= 0 || words.fContentHeight <= 0)
        return;
    const TEditorInlineStyle style = InlineStyle(self, in_cookie);
    TRect rect = in_cookie->fItemRect;
    const int32_t* m = style.fMargin;
    // The frame follows the border box, found by taking the margins off as Boxes does.
    TRect_InsetEdges(&rect, m[TOVA_STYLE_TOP], m[TOVA_STYLE_RIGHT], m[TOVA_STYLE_BOTTOM], m[TOVA_STYLE_LEFT]);
    // Image is the starting kind, and any item type the switch does not name keeps it.
    int32_t kind = kOutlineImage;
    switch (TPageEditor_ItemTypeID(self, in_cookie->fItemPix)) {
    case TOVA_EDITOR_TYPEID_IFRAME: kind = kOutlineIFrame; break;
    case TOVA_EDITOR_TYPEID_INPUT: kind = kOutlineControl; break;
    case TOVA_EDITOR_TYPEID_EMBED: kind = kOutlinePlugin; break;
    default: break;
    }
    const TPageDepot* depot = self->fPageDepot;
    // Without a depot or class the frame is 1 wide.
    const int32_t width = depot && depot->fClass ? depot->fClass->fFocusFrameWidths[kind] : 1;
    // For images alone the rectangle is passed by address, so the call may change it before the
    // frame is painted.
    if (kind == kOutlineImage)
        TPageEditor_ImageFocusRect(self, in_cookie->fItemPix, width, &rect, nullptr);
    TBrowserPane_PaintFocusFrame(self->fPane, in_cookie->fContext, &rect, width);
}

// ---- Inline boxes ---------------------------------------------------------------------------------

void TPageEditor_DrawInlineBox(TPageEditor* self, TEditorDrawCookie* in_cookie)
{
    // Draws the piece of an inline box that starts at the open item. Pieces on later lines come
    // from DrawInlineBackgroundMark, and both end in TEditorDraw_PaintBox.
    TEditorInlineBoxStyle box;
    if (!InlineBox(self, in_cookie, &box))
        return;
    const TEditorInlineStyle style = InlineStyle(self, in_cookie);
    TRect outer = in_cookie->fItemRect;
    TRect_InsetEdges(&outer, 0, 0, 0, style.fMargin[TOVA_STYLE_LEFT]);
    // The right border belongs to this line only when the box ends on it.
    const auto open = TEditorDraw_Read<TEditorOpenInlineItem>(self, in_cookie->fItemPix);
    bool whole = false;
    // The box is whole only if it ends on this line and its close item has INT_MAX in fBoxStartX,
    // which here means that no separate closing piece starts there.
    if (open.fCloseInline && open.fBoxEndX != INT_MIN)
        whole = TEditorDraw_Read<TEditorCloseInlineItem>(self, open.fCloseInline).fBoxStartX == INT_MAX;
    const int32_t* w = style.fBorderWidth;
    TRect inner = outer;
    // With borders of 2 left and right, an outer width of 100 leaves 96 inside a whole box but 98
    // in a piece that goes on, whose right side stays open.
    TRect_InsetEdges(&inner, w[TOVA_STYLE_TOP], whole ? w[TOVA_STYLE_RIGHT] : 0, w[TOVA_STYLE_BOTTOM],
                     w[TOVA_STYLE_LEFT]);
    TEditorDraw_PaintBox(self, in_cookie, outer, inner, box.fBack);
}

void TPageEditor_DrawInlineBackgroundMark(TPageEditor* self, TEditorDrawCookie* in_cookie)
{
    TEditorInlineBoxStyle box;
    if (!InlineBox(self, in_cookie, &box))
        return;
    const TEditorInlineStyle style = InlineStyle(self, in_cookie);
    // Tells the last piece of a box from a middle one that spans a full line; the two differ in
    // width, height and right border.
    const bool closing = TPageEditor_ItemTypeID(self, in_cookie->fItemPix) == TOVA_EDITOR_TYPEID_CLOSEINLINEBGMARK;
    TRect outer = in_cookie->fItemRect;
    const int32_t* w = style.fBorderWidth;
    const int32_t* p = style.fPadding;
    // The closing piece reaches to the end of the close item and must give up the right margin. A
    // middle piece has no side margins, but its height has to come from the style: borders 1 and
    // 1, padding 2 and 2, ascent 12 and descent 4 make 22.
    if (closing)
        outer.fWidth -= style.fMargin[TOVA_STYLE_RIGHT];
    else
        outer.fHeight = w[TOVA_STYLE_TOP] + w[TOVA_STYLE_BOTTOM] + p[TOVA_STYLE_TOP] + p[TOVA_STYLE_BOTTOM] +
                        style.fAscent + style.fDescent;
    TRect inner = outer;
    // The left inset is 0 for both kinds, because the left border is drawn once, by DrawInlineBox.
    // The right border appears only on the closing piece.
    TRect_InsetEdges(&inner, w[TOVA_STYLE_TOP], closing ? w[TOVA_STYLE_RIGHT] : 0, w[TOVA_STYLE_BOTTOM], 0);
    TEditorDraw_PaintBox(self, in_cookie, outer, inner, box.fBack);
}

// ---- List markers -----------------------------------------------------------------------------------

void TPageEditor_DrawSymbolMarker(TPageEditor* self, TEditorDrawCookie* in_cookie)
{
    // The marker blinks together with the text of its inline.
    if (BlinkHidden(self, in_cookie))
        return;
    // DrawImageMarker also ends up here when it cannot draw its image, so the item may be an image
    // marker read through the symbol layout.
    const auto marker = TEditorDraw_Read<TEditorSymbolMarkerItem>(self, in_cookie->fItemPix);
    const TRect rect{in_cookie->fItemRect.fX, in_cookie->fItemRect.fY, marker.fRect[2], marker.fRect[3]};
    const uint32_t color = in_cookie->fInline->fDisplayStyle.fColor;
    switch (marker.fListStyleType) {
    case TOVA_STYLE_ENUM_CIRCLE:
    case TOVA_STYLE_ENUM_DISC:
    case TOVA_STYLE_ENUM_SQUARE:
        // These three styles are painted as shapes and need no font; every other style is turned
        // into text below.
        TBrowserPane_PaintShape(self->fPane, in_cookie->fContext, marker.fListStyleType, &rect, color);
        return;
    default:
        break;
    }
    char text[32];
    int32_t length = 0;
    TPageEditor_FormatListMarker(self, marker.fListStyleType, marker.fMarkerValue, text, &length);
    const TEditorInlineStyle style = InlineStyle(self, in_cookie);
    // The marker text is painted as ISO 8859-1 whatever character set the cookie carries for the
    // page's text.
    TBrowserPane_PaintText(self->fPane, in_cookie->fContext, HostFont(self, style), text, length,
                           TOVA_CHARSET_ISO_8859_1, rect.fX, rect.fY, rect.fWidth, rect.fHeight, color);
}

void TPageEditor_DrawImageMarker(TPageEditor* self, TEditorDrawCookie* in_cookie)
{
    const auto marker = TEditorDraw_Read<TEditorImageMarkerItem>(self, in_cookie->fItemPix);
    const TRect rect{in_cookie->fItemRect.fX, in_cookie->fItemRect.fY, marker.fRect[2], marker.fRect[3]};
    // The same rule as in DrawImage: only a marker in view asks for its image to be loaded.
    if (InView(self, rect)) {
        TPageImage_Load(self->fPageDepot, marker.fPageImage);
        TPageImage_Unrelease(self->fPageDepot, marker.fPageImage);
    }
    // When the image could not be drawn, the list style kept in the same item supplies a symbol or
    // number, so the list entry still gets a marker.
    if (!TPageImage_DrawMarker(self->fPageDepot, marker.fPageImage, self->fPane, in_cookie->fContext, &rect))
        TPageEditor_DrawSymbolMarker(self, in_cookie);
}

}  // namespace tova2
