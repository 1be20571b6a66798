// Layout styles: block widths, margins, borders, paddings and heights from the computed style.
#include "tova/libwww/layout/tova_editor_style_box.h"

#include <climits>
#include <initializer_list>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_editor_style_positioned.h"
#include "tova/libwww/layout/tova_editor_table.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"

namespace {

constexpr int32_t kSideLeft = TOVA_EDITOR_SIDE_LEFT, kSideRight = TOVA_EDITOR_SIDE_RIGHT;
// The medium border width before magnification.
constexpr int32_t kMediumBorder = 4;

using editorsteps::Max;
using editorsteps::Min;
int32_t Percent(int32_t base, int32_t thousandths) { return TPageEditor_PercentOf(base, thousandths); }

TPageEditorBoxValue& Slot(TPageEditorBoxDesc* d, int32_t i) { return d->fSlot[i]; }
// A plain pixel length with origin 0. Replacing a slot with Px therefore forgets which style sheet
// gave the value; BlockWidth keeps an untouched copy of the description for that reason.
TPageEditorBoxValue Px(int32_t v) { return {v, TOVA_STYLE_UNIT_PX, 0, 0, 0}; }
// The value is -1 as well as the auto mark being set, so the solvers, which also take a width of
// -1 as automatic, agree on it.
TPageEditorBoxValue Auto() { return {-1, TOVA_STYLE_UNIT_PX, 1, 0, 0}; }

// One tuple of the style as a box value: a number (percentages in
// thousandths), "auto" or "none", or the fallback.
TPageEditorBoxValue Read(const TStyleReader* r, int32_t name, TPageEditorBoxValue fallback)
{
    const TStyleTuple* t = TStyleReader_FindTuple(r, name);
    if (!t) return fallback;
    if (t->fEnum == TOVA_STYLE_ENUM_AUTO || t->fEnum == TOVA_STYLE_ENUM_NONE) {
        TPageEditorBoxValue v = Auto();
        v.fOrigin = t->fFlag & TOVA_STYLE_ORIGINMASK;
        return v;
    }
    // A keyword other than auto or none, or a tuple of another type, gives the fallback. This is
    // how a border width of "thin" turns into the caller's medium width.
    if (t->fEnum != TOVA_STYLE_ENUM_ANON || (t->fType != TOVA_STYLE_TUPLE_INTEGER && t->fType != TOVA_STYLE_TUPLE_FLOAT))
        return fallback;
    const uint8_t unit = t->fFlag & TOVA_STYLE_UNITMASK;
    int32_t value = TStyleTuple_Word(t, 0);
    // Integer tuples hold whole numbers, float tuples thousandths. Percentages are brought to
    // thousandths and lengths to whole pixels: integer 50% gives 50000, float 12.5% stays 12500,
    // and a float length of 3500 gives 3. Any other unit is labelled as pixels, so lengths must
    // already be in pixels in the computed style.
    if (unit == TOVA_STYLE_UNIT_PERCENT) {
        if (t->fType == TOVA_STYLE_TUPLE_INTEGER) value *= 1000;
    } else if (t->fType == TOVA_STYLE_TUPLE_FLOAT) {
        value /= 1000;
    }
    return {value, uint8_t(unit == TOVA_STYLE_UNIT_PERCENT ? TOVA_STYLE_UNIT_PERCENT : TOVA_STYLE_UNIT_PX), 0,
            uint8_t(t->fFlag & TOVA_STYLE_ORIGINMASK), 0};
}

bool IsPercent(const TPageEditorBoxValue& v) { return !v.fAuto && v.fUnit == TOVA_STYLE_UNIT_PERCENT; }

}  // namespace

int32_t TPageEditor_PercentOf(int32_t base, int32_t thousandths)
{
    // The product is formed in 64 bits and then held to the largest CSS number in both directions,
    // so a huge base cannot wrap round. 50% of 400 is 400 * 50000 / 100000 = 200; fractions are
    // cut toward zero, so 33.333% of 100 is 33.
    const int64_t share = int64_t(base) * thousandths / 100000;
    return int32_t(share > TOVA_CSS_LARGEST_NUMBER ? TOVA_CSS_LARGEST_NUMBER
                   : share < -TOVA_CSS_LARGEST_NUMBER ? -TOVA_CSS_LARGEST_NUMBER
                                                      : share);
}

int32_t TPageEditor_MediumBorder(TPageEditor* editor)
{
    const TBrowserPane* pane = editor->fPane;
    // The factor counts only when the pane's magnification flag is set and the factor is positive;
    // otherwise the border keeps its plain width.
    if (pane && (pane->fPage.fMagFlags & 0x1) && pane->fPage.fMagFactor[0] > 0)
        return TPageEditor_Magnify(kMediumBorder, pane->fPage.fMagFactor[0]);
    return kMediumBorder;
}

// Copies the block's box record and puts the borders and paddings of the description into the
// copy. Nothing is stored: the answer is the handle of the held record, which the caller passes to
// TPageEditor_StoreStyleEx. Paddings are taken as bare numbers, so percentages must have been
// resolved before.
tova_pix TPageEditor_ReadBlockBoxEdges(TPageEditor* editor, tova_pix block, const TPageEditorBoxDesc* desc,
                                       TEditorBlockBoxStyle* out_box)
{
    const tova_pix held = TPageEditor_Read(editor, block, &TEditorBlock::fBoxStyle);
    TPageEditor_CopyStyleEx(editor, held, out_box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    for (int32_t side = 0; side < 4; ++side) {
        out_box->fBorderWidth[side] = desc->fSlot[TOVA_EDITOR_BOXDESC_BORDER + side].fValue;
        out_box->fPadding[side] = desc->fSlot[TOVA_EDITOR_BOXDESC_PADDING + side].fValue;
    }
    return held;
}

// Collects the style's values as they are: percentages and autos stay in the slots until
// TPageEditor_ResolveBoxPercentages and a width solver replace them. The medium border comes from
// the caller, already magnified.
void TPageEditor_ReadBoxDescription(const TStyleReader* reader, int32_t medium, TPageEditorBoxDesc* d)
{
    // Adding the side to the name of the top property works only while the style names and the
    // slots list the four sides in the same order.
    for (int32_t side = 0; side < 4; ++side) {
        Slot(d, TOVA_EDITOR_BOXDESC_MARGIN + side) = Read(reader, TOVA_STYLE_NAME_MARGIN_TOP + side, Px(0));
        Slot(d, TOVA_EDITOR_BOXDESC_PADDING + side) = Read(reader, TOVA_STYLE_NAME_PADDING_TOP + side, Px(0));
        // A keyword width (thin, medium, thick) counts as medium.
        Slot(d, TOVA_EDITOR_BOXDESC_BORDER + side) = Read(reader, TOVA_STYLE_NAME_BORDER_TOP_WIDTH + side, Px(medium));
        // Stays none when the style names no border style; the border then loses its width when
        // the percentages are resolved.
        int32_t style = TOVA_STYLE_ENUM_NONE;
        (void)TStyleReader_FindEnum(reader, TOVA_STYLE_NAME_BORDER_TOP_STYLE + side, &style);
        Slot(d, TOVA_EDITOR_BOXDESC_BORDERSTYLE + side) = {style, 0, 0, 0, 0};
    }
    Slot(d, TOVA_EDITOR_BOXDESC_WIDTH) = Read(reader, TOVA_STYLE_NAME_WIDTH, Auto());
    Slot(d, TOVA_EDITOR_BOXDESC_HEIGHT) = Read(reader, TOVA_STYLE_NAME_HEIGHT, Auto());
    Slot(d, TOVA_EDITOR_BOXDESC_MAXWIDTH) = Read(reader, TOVA_STYLE_NAME_MAX_WIDTH, Auto());
    Slot(d, TOVA_EDITOR_BOXDESC_MINWIDTH) = Read(reader, TOVA_STYLE_NAME_MIN_WIDTH, Px(0));
    Slot(d, TOVA_EDITOR_BOXDESC_MAXHEIGHT) = Read(reader, TOVA_STYLE_NAME_MAX_HEIGHT, Auto());
    Slot(d, TOVA_EDITOR_BOXDESC_MINHEIGHT) = Read(reader, TOVA_STYLE_NAME_MIN_HEIGHT, Px(0));
    // No size is below 0, so a negative limit limits nothing: read as unset,
    // not as a maximum that leaves the box no room at all.
    for (int32_t limit : {TOVA_EDITOR_BOXDESC_MAXWIDTH, TOVA_EDITOR_BOXDESC_MAXHEIGHT})
        if (!Slot(d, limit).fAuto && Slot(d, limit).fValue < 0) Slot(d, limit) = Auto();
    // An auto minimum holds -1, so this step also turns it into a plain 0. The code that follows
    // can then read a minimum without asking for auto.
    for (int32_t limit : {TOVA_EDITOR_BOXDESC_MINWIDTH, TOVA_EDITOR_BOXDESC_MINHEIGHT})
        if (Slot(d, limit).fValue < 0) Slot(d, limit) = Px(0);
    Slot(d, TOVA_EDITOR_BOXDESC_LEFT) = Read(reader, TOVA_STYLE_NAME_LEFT, Auto());
    Slot(d, TOVA_EDITOR_BOXDESC_RIGHT) = Read(reader, TOVA_STYLE_NAME_RIGHT, Auto());
    Slot(d, TOVA_EDITOR_BOXDESC_TOP) = Read(reader, TOVA_STYLE_NAME_TOP, Auto());
    Slot(d, TOVA_EDITOR_BOXDESC_BOTTOM) = Read(reader, TOVA_STYLE_NAME_BOTTOM, Auto());
    d->fBorderBox = TStyleReader_BoxSizing(reader, TOVA_STYLE_ENUM_CONTENT_BOX) == TOVA_STYLE_ENUM_BORDER_BOX
                        ? tova_true
                        : tova_false;
}

TEditorOutline TPageEditor_ReadOutline(const TStyleReader* reader)
{
    TEditorOutline o{0, TStyleReader_OutlineStyle(reader), 0, TStyleReader_OutlineOffset(reader)};
    (void)TStyleReader_OutlineColor(reader, &o.fColor);
    // An outline without a style takes no room, whatever width the style gives it.
    o.fWidth = o.fStyle == TOVA_STYLE_ENUM_NONE ? 0 : TStyleReader_OutlineWidth(reader);
    return o;
}

// Turns the percentages of margins, paddings and size limits into pixels, and tells whether there
// were any. Auto margins, the width, the height and the four offsets are left for later steps. A
// negative H means the height is not known. Callers without a room pass 0 and -1, which makes
// percentage margins and paddings 0.
tova_bool TPageEditor_ResolveBoxPercentages(TPageEditorBoxDesc* d, int32_t W, int32_t H)
{
    bool any = false;
    for (int32_t side = 0; side < 4; ++side) {
        const int32_t style = Slot(d, TOVA_EDITOR_BOXDESC_BORDERSTYLE + side).fValue;
        // A border of style none or hidden has no width. Without this step an unset border would
        // count with the medium width that ReadBoxDescription uses as its fallback.
        if (style == TOVA_STYLE_ENUM_NONE || style == TOVA_STYLE_ENUM_HIDDEN)
            Slot(d, TOVA_EDITOR_BOXDESC_BORDER + side) = Px(0);
        for (int32_t group : {TOVA_EDITOR_BOXDESC_MARGIN, TOVA_EDITOR_BOXDESC_PADDING}) {
            TPageEditorBoxValue& v = Slot(d, group + side);
            if (!IsPercent(v)) continue;
            // W is the base for the top and bottom sides too, as CSS has it: with W 400 a top
            // margin of 10% is 40, whatever the height.
            v = Px(Percent(W, v.fValue));
            any = true;
        }
    }
    TPageEditorBoxValue& min_w = Slot(d, TOVA_EDITOR_BOXDESC_MINWIDTH);
    TPageEditorBoxValue& max_w = Slot(d, TOVA_EDITOR_BOXDESC_MAXWIDTH);
    TPageEditorBoxValue& min_h = Slot(d, TOVA_EDITOR_BOXDESC_MINHEIGHT);
    TPageEditorBoxValue& max_h = Slot(d, TOVA_EDITOR_BOXDESC_MAXHEIGHT);
    if (IsPercent(min_w)) min_w = Px(Percent(W, min_w.fValue)), any = true;
    if (IsPercent(max_w)) max_w = Px(Percent(W, max_w.fValue)), any = true;
    if (max_w.fAuto) max_w = Px(INT_MAX);
    // Against an unknown height a percentage limit must limit nothing, so the minimum becomes 0
    // and, below, the maximum INT_MAX.
    if (IsPercent(min_h)) min_h = Px(H >= 0 ? Percent(H, min_h.fValue) : 0), any = true;
    if (IsPercent(max_h)) max_h = Px(H >= 0 ? Percent(H, max_h.fValue) : INT_MAX), any = true;
    if (max_h.fAuto) max_h = Px(INT_MAX);
    // The minimum wins where the two conflict: a minimum of 300 with a maximum of 200 gives a
    // maximum of 300. Later clamps may then rely on the maximum being no less than the minimum.
    max_w.fValue = Max(max_w.fValue, min_w.fValue);
    max_h.fValue = Max(max_h.fValue, min_h.fValue);
    return any ? tova_true : tova_false;
}

// Solves margins + borders + paddings + width = W for the side margins and the width, writes all
// three back as pixels and answers the content width. Borders, paddings and given margins must be
// in pixels by now. It knows nothing of minimum and maximum widths: BlockWidth checks those and
// calls again. The out flag is set for an auto width but not cleared otherwise, so the caller has
// to start it at false.
int32_t TPageEditor_ResolveBlockWidth(TPageEditor* editor, int32_t W, int32_t align, TPageEditorBoxDesc* d,
                                      tova_bool* out_width_was_auto)
{
    TOVA_ASSERT_MSG(W >= 0, "in_parent_width >= 0");
    if (W < 0) W = 0;
    TPageEditorBoxValue& ml = Slot(d, TOVA_EDITOR_BOXDESC_MARGIN + kSideLeft);
    TPageEditorBoxValue& mr = Slot(d, TOVA_EDITOR_BOXDESC_MARGIN + kSideRight);
    TPageEditorBoxValue& w = Slot(d, TOVA_EDITOR_BOXDESC_WIDTH);
    const bool left_auto = ml.fAuto, right_auto = mr.fAuto, width_auto = w.fAuto || w.fValue == -1;
    if (width_auto && out_width_was_auto) *out_width_was_auto = tova_true;
    // Wide: a page's margins, borders and paddings may each be near the
    // largest length, and their sums must not wrap round.
    const int64_t bp = int64_t(Slot(d, TOVA_EDITOR_BOXDESC_BORDER + kSideLeft).fValue) +
                       Slot(d, TOVA_EDITOR_BOXDESC_BORDER + kSideRight).fValue +
                       Slot(d, TOVA_EDITOR_BOXDESC_PADDING + kSideLeft).fValue +
                       Slot(d, TOVA_EDITOR_BOXDESC_PADDING + kSideRight).fValue;
    // A border-box width already holds the borders and paddings, so it is solved against the whole
    // of W and they come off at the end. With W 500, edges of 20, width 200, left 0 and right
    // auto, the right margin is 300 and the content 180, and 180 + 20 + 300 is 500 again.
    const int64_t available = d->fBorderBox ? W : W - bp;
    int64_t left = left_auto ? 0 : ml.fValue, right = right_auto ? 0 : mr.fValue, width = width_auto ? 0 : w.fValue;
    const int32_t autos = int32_t(left_auto) + int32_t(right_auto) + int32_t(width_auto);

    // Nothing is auto, so the values rarely add up to W and the remainder goes into the margins by
    // the parent's alignment. For W 500 and width 200 without margins, centring gives 150 on both
    // sides. An alignment that is none of the three X_ values falls back to the store's default.
    if (autos == 0) {
        const int64_t rest = available - (width + left + right);
        int32_t side = TOVA_STYLE_ENUM_LEFT;
        // A box wider than its room is not aligned: the side stays left, and the negative
        // remainder goes to the right margin, so the box sticks out on the right.
        if (rest >= 0) {
            if (align == TOVA_STYLE_ENUM_X_CENTER)
                side = TOVA_STYLE_ENUM_CENTER;
            else if (align == TOVA_STYLE_ENUM_X_RIGHT)
                side = TOVA_STYLE_ENUM_RIGHT;
            else if (align != TOVA_STYLE_ENUM_X_LEFT) {
                const TElementStyleStore* store = TPageEditor_StyleStore(editor);
                side = store ? store->fDefaults.fTextAlign : TOVA_STYLE_ENUM_LEFT;
            }
        }
        if (side == TOVA_STYLE_ENUM_CENTER) {
            left += rest / 2;
            // The right side takes the odd pixel: a remainder of 301 becomes 150 and 151, and the
            // sum stays exact.
            right += rest - rest / 2;
        } else if (side == TOVA_STYLE_ENUM_RIGHT) {
            left += rest;
        } else {
            right += rest;
        }
    } else if (autos == 1) {
        if (width_auto) width = available - left - right;
        else if (left_auto) left = available - width - right;
        else right = available - width - left;
    } else if (width_auto) {
        // With an auto width, auto margins count as 0 and the width takes the whole room.
        width = available - left - right;
    } else {
        // Both margins are auto and the width is given: the block is centred. If it is wider than
        // its room both margins are 0, so it starts at the left edge.
        const int64_t rest = available - width;
        left = rest > 0 ? rest / 2 : 0;
        right = rest > 0 ? rest - rest / 2 : 0;
    }
    // Holds for given and auto widths alike, since both were solved with the borders and paddings
    // inside.
    if (d->fBorderBox) width -= bp;
    if (width < 0) width = 0;
    // Brings the 64-bit results back into range by clamping; the lower end is -INT_MAX, so that
    // negating a result cannot overflow.
    auto fit = [](int64_t v) { return int32_t(v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : v); };
    ml = Px(fit(left));
    mr = Px(fit(right));
    w = Px(fit(width));
    return fit(width);
}

int32_t TPageEditor_ScalePercent(int32_t base, int32_t percent, int32_t divisor)
{
    return WWWUtil_MulDiv(base, percent, divisor);
}

// Drops the fraction of a percentage while keeping its scale: 33333 becomes 33000.
int32_t TPageEditor_WholePercent(int32_t thousandths) { return thousandths / 1000 * 1000; }

// The solver that BlockWidth uses for the older boxes. It differs from
// TPageEditor_ResolveBlockWidth in that it ignores alignment, lets the right margin take the
// remainder, and applies the width limits itself after the margins are settled. Borders, paddings
// and percentage margins must be resolved before the call.
int32_t TPageEditor_SolveBlockWidth(int32_t W, tova_bool parent_auto, int32_t min_width, int32_t max_width,
                                    TPageEditorBoxDesc* d, tova_bool* out_auto)
{
    TPageEditorBoxValue& ml = Slot(d, TOVA_EDITOR_BOXDESC_MARGIN + kSideLeft);
    TPageEditorBoxValue& mr = Slot(d, TOVA_EDITOR_BOXDESC_MARGIN + kSideRight);
    TPageEditorBoxValue& w = Slot(d, TOVA_EDITOR_BOXDESC_WIDTH);
    if (out_auto) *out_auto = tova_false;
    // A parent whose own width is automatic offers no room to solve against. An auto or percentage
    // width is answered as -1, still unknown, and auto margins become 0; a given width is passed
    // through without the limits being applied.
    if (parent_auto) {
        if (w.fAuto || w.fValue == -1 || IsPercent(w)) {
            w = Px(-1);
            if (out_auto) *out_auto = tova_true;
        }
        if (ml.fAuto) ml = Px(0);
        if (mr.fAuto) mr = Px(0);
        return w.fValue;
    }
    if (W < 0) W = 0;
    // The fraction of the percentage is cut first: 33.333% of 600 is taken as 33% and gives 198.
    if (IsPercent(w)) w = Px(TPageEditor_ScalePercent(W, w.fValue / 1000, 100));
    const bool left_auto = ml.fAuto, right_auto = mr.fAuto, width_auto = w.fAuto || w.fValue == -1;
    const int64_t bp = int64_t(Slot(d, TOVA_EDITOR_BOXDESC_BORDER + kSideLeft).fValue) +
                       Slot(d, TOVA_EDITOR_BOXDESC_BORDER + kSideRight).fValue +
                       Slot(d, TOVA_EDITOR_BOXDESC_PADDING + kSideLeft).fValue +
                       Slot(d, TOVA_EDITOR_BOXDESC_PADDING + kSideRight).fValue;
    int64_t left = left_auto ? 0 : ml.fValue, right = right_auto ? 0 : mr.fValue, width = width_auto ? 0 : w.fValue;
    // A border-box width holds the borders and paddings.
    if (d->fBorderBox && !width_auto) width = width > bp ? width - bp : 0;
    const int64_t E = W - bp;
    const int32_t autos = int32_t(left_auto) + int32_t(right_auto) + int32_t(width_auto);
    // The right margin takes what is left, even when the style gave it a value. With W 500, no
    // edges, left 10, width 200 and right 50, the right margin ends at 290.
    if (autos == 0 || (autos == 1 && right_auto)) {
        right = E - left - width;
    } else if (autos == 1 && left_auto) {
        left = E - right - width;
    } else if (width_auto) {
        left = left_auto ? 0 : left;
        right = right_auto ? 0 : right;
        width = E - left - right;
    } else {
        // Centres the block between two auto margins. If the block is too wide, both halves come
        // out negative or 0 and are put at 0, so it starts at the left edge of its room.
        const int64_t rest = E - width;
        left = rest / 2;
        right = rest - left;
        if (left < 0) left = 0;
        if (right < 0) right = 0;
    }
    if (width < 0) width = 0;
    // The margins stay as solved: a block held to its max-width keeps its
    // place at the left.
    if (width > max_width) width = max_width;
    // Comes after the maximum so that the minimum wins if the two conflict.
    if (width < min_width) width = min_width;
    auto fit = [](int64_t v) { return int32_t(v > INT_MAX ? INT_MAX : v < -INT_MAX ? -INT_MAX : v); };
    ml = Px(fit(left));
    mr = Px(fit(right));
    w = Px(fit(width));
    if (out_auto && width_auto) *out_auto = tova_true;
    return fit(width);
}

// Fits the left and right edges of a box into the room beside its wanted content and answers the
// width the content gets. Borders are served first, then paddings, then margins, so margins are
// the first to shrink. With W 100, wanted 80, allowed 50, borders 5+5, paddings 10+10 and margins
// 10+10, 20 pixels are left: the borders keep 10, the paddings share 10 as 5+5, and the margins go
// to 0. The arrays are changed in place; their top and bottom entries are not touched.
int32_t TPageEditor_ShrinkBoxSpacing(TPageEditor* editor, int32_t W, tova_bool width_is_auto, int32_t wanted,
                                     int32_t allowed, int32_t borders[4], int32_t paddings[4], int32_t margins[4])
{
    // Wide: each side may be near the largest length, and two of them must
    // not wrap round.
    const int64_t room = int64_t(W) - wanted;
    // The edges get what the wanted width leaves free, but no more than allowed, and not less than
    // 0.
    int64_t s = room < allowed ? room : allowed;
    if (s < 0) s = 0;
    // Shares s in proportion to the two sides. The right side takes the remainder, so the two add
    // up to exactly s. The total is a divisor, which is why the callers test for at least 1 first.
    auto split = [&](int32_t sides[4], int64_t total) {
        const int64_t left = s * sides[kSideLeft] / total;
        sides[kSideLeft] = int32_t(left);
        sides[kSideRight] = int32_t(s - left);
    };
    auto clear = [](int32_t sides[4]) { sides[kSideLeft] = sides[kSideRight] = 0; };
    auto both = [](const int32_t sides[4]) { return int64_t(sides[kSideLeft]) + sides[kSideRight]; };
    const int64_t b = both(borders), p = both(paddings), m = both(margins);
    bool shrunk = true;
    if (b >= 1 && s < b) {
        // Each side keeps a border it had.
        if (s < 2) s = borders[kSideLeft] > 0 && borders[kSideRight] > 0 ? 2 : 1;
        int32_t left = int32_t(s * borders[kSideLeft] / b);
        // Rounding down can lose a thin left border: 1 and 9 sharing 5 would give 0 and 5, and
        // this makes it 1 and 4. The right side needs no such step, as a left share rounded down
        // stays below s while the right border is above 0.
        if (left < 2 && borders[kSideLeft] > 0) left = Max(left, 1);
        borders[kSideLeft] = left;
        borders[kSideRight] = int32_t(s - left);
        clear(paddings);
        clear(margins);
    } else {
        s -= b;
        if (p >= 1 && s < p) {
            split(paddings, p);
            clear(margins);
        } else {
            s -= p;
            // If the margins fit as well, nothing had to shrink and the compact option below must
            // not drop the spacing.
            if (m >= 1 && s < m) split(margins, m);
            else shrunk = false;
        }
    }
    const TBrowser* browser = static_cast<const TBrowser*>(editor->fBrowserWord);
    // With this browser option a box that had to shrink at all loses its side paddings and margins
    // entirely; the borders stay, and the width below gains the room.
    if (shrunk && browser && browser->fCompactDropsSideSpacing) {
        clear(paddings);
        clear(margins);
    }
    const int64_t width = int64_t(W) - (both(borders) + both(paddings) + both(margins));
    const int32_t fitted = int32_t(width > INT_MAX ? INT_MAX : width < -INT_MAX ? -INT_MAX : width);
    // A given width narrower than the room is kept; a wider one is cut to the room, and an
    // automatic one takes the whole room.
    return !width_is_auto && wanted < fitted ? wanted : fitted;
}

// Mode 1 makes a width a lower bound: width 300 with minimum 100 becomes automatic with minimum
// 300 and no maximum. An automatic width, passed as -1, leaves the minimum as it was. Other modes
// change nothing.
void TPageEditor_ApplyWidthMode(int32_t mode, int32_t* io_width, int32_t* io_min_width, int32_t* io_max_width)
{
    if (mode != 1) return;
    *io_min_width = Max(*io_min_width, *io_width);
    *io_width = -1;
    *io_max_width = INT_MAX;
}

namespace {

// The modes lie in one option word as fields of four bits. Without a pane the answer is 0, a mode
// that leaves widths and heights alone.
int32_t PaneModeBits(const TPageEditor* e, int32_t shift)
{
    return e->fPane ? int32_t((e->fPane->fOptionWords[TOVA_PANE_HEIGHT_OPTION_WORD] >> shift) & 0xF) : 0;
}

}  // namespace

int32_t TPageEditor_PaneWidthMode(const TPageEditor* editor) { return PaneModeBits(editor, TOVA_PANE_WIDTH_MODE_SHIFT); }

int32_t TPageEditor_PaneHeightMode(const TPageEditor* editor) { return PaneModeBits(editor, 0); }

int32_t TPageEditor_PaneLineHeightMode(const TPageEditor* editor)
{
    return PaneModeBits(editor, TOVA_PANE_LINEHEIGHT_MODE_SHIFT);
}

// h, n and x are the height, its minimum and its maximum. Mode 1 drops given heights, mode 2 turns
// them into minimums, and mode 3 does the latter for a block with a background image and the
// former for one without. For height 200 and minimum 50, mode 2 gives minimum 200 and mode 1
// minimum 0; both leave the height automatic and the maximum open.
void TPageEditor_ApplyHeightMode(int32_t mode, tova_bool background_image, int32_t* h, int32_t* n, int32_t* x)
{
    const bool drop = mode == 1 || (mode == 3 && !background_image);
    const bool keep_minimum = mode == 2 || (mode == 3 && background_image);
    if (!drop && !keep_minimum) return;
    // A box with maximum 0 and no minimum is held shut by its style, and it stays so: neither
    // branch touches it. With a height of 0, or none, and a positive maximum, just the maximum is
    // lifted.
    if (*n > 0 || (*h > 0 && *x > 0)) {
        *n = keep_minimum ? Max(*n, *h) : 0;
        *h = -1;
        *x = INT_MAX;
    } else if (*x > 0) {
        *x = INT_MAX;
    }
}

namespace {

TElementStyleRef ComputedOf(TPageEditor* e, tova_pix element)
{
    return TPageEditor_Read(e, element, &TEditorElement::fComputedStyle);
}


// Finds the block whose width and height serve as the base for this one. Items that are neither
// blocks nor float bases are passed over. At a float base the climb ends: its direct parent is the
// answer if it is a block, and otherwise there is none.
tova_pix ParentBlock(TPageEditor* e, tova_pix block)
{
    for (tova_pix p = TTree_Parent(&e->fTree, block); p; p = TTree_Parent(&e->fTree, p)) {
        const int32_t id = TPageEditor_ItemTypeID(e, p);
        if (id == TOVA_EDITOR_TYPEID_BLOCK) return p;
        if (id == TOVA_EDITOR_TYPEID_FLOATBASE) {
            // The content block of a float base lies in the block that holds its float base.
            const tova_pix holder = TTree_Parent(&e->fTree, p);
            if (TPageEditor_ItemTypeID(e, holder) == TOVA_EDITOR_TYPEID_BLOCK) return holder;
            return tova_pix_nil;
        }
    }
    return tova_pix_nil;
}

// A relatively positioned block's offsets against its containing width and height.
void RelativeOffsets(TPageEditor* e, tova_pix block, const TPageEditorBoxDesc& desc, int32_t W, int32_t H,
                     TEditorBlockBoxStyle* io_box)
{
    const bool relative = TPageEditor_Read(e, block, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_RELATIVE;
    // The first side wins when both are given; the second is used with its sign turned, so a right
    // offset of 20 moves the block by -20. A percentage of an unknown size (-1) is 0, as is a pair
    // of autos.
    auto offset = [&](int32_t first, int32_t second, int32_t base) {
        const TPageEditorBoxValue* v = &desc.fSlot[first];
        int32_t sign = 1;
        if (v->fAuto) v = &desc.fSlot[second], sign = -1;
        if (v->fAuto) return 0;
        if (v->fUnit == TOVA_STYLE_UNIT_PERCENT) return base >= 0 ? sign * Percent(base, v->fValue) : 0;
        return sign * v->fValue;
    };
    if (TPageEditor_OlderBoxes(e, TOVA_EDITORCLASS_BOXES_BLOCKS)) {
        // Left and top alone, their numbers taken as pixels whatever the unit.
        auto own = [&](int32_t slot) {
            const TPageEditorBoxValue& v = desc.fSlot[slot];
            if (!relative || v.fAuto) return 0;
            // Dropping the scale of thousandths yields the bare number: 25% counts as 25 pixels
            // here.
            return v.fUnit == TOVA_STYLE_UNIT_PERCENT ? v.fValue / 1000 : v.fValue;
        };
        io_box->fOffsetX = own(TOVA_EDITOR_BOXDESC_LEFT);
        io_box->fOffsetY = own(TOVA_EDITOR_BOXDESC_TOP);
        return;
    }
    // A block that is not relative gets 0, which also clears offsets left from an earlier style.
    io_box->fOffsetX = relative ? offset(TOVA_EDITOR_BOXDESC_LEFT, TOVA_EDITOR_BOXDESC_RIGHT, W) : 0;
    io_box->fOffsetY = relative ? offset(TOVA_EDITOR_BOXDESC_TOP, TOVA_EDITOR_BOXDESC_BOTTOM, H) : 0;
}

// The content width and height of the block that holds `block` (0 and -1 without one).
void ContainingSize(TPageEditor* e, tova_pix block, int32_t* out_width, int32_t* out_height)
{
    *out_width = 0;
    *out_height = -1;
    const tova_pix parent = ParentBlock(e, block);
    if (!parent) return;
    *out_width = Max(TPageEditor_Read(e, parent, &TEditorBlock::fSpecifiedWidth), 0);
    // The located record is read between Locate and Unlocate; the height is copied out and the
    // pointer not used after that.
    const TEditorBlockBoxStyle* pbox = TPageEditor_LocateBlockBoxStyle(e, parent);
    *out_height = pbox->fHeight;
    TPageEditor_UnlocateBlockBoxStyle(e, parent);
}

}  // namespace

void TPageEditor_BlockRelativeOffsets(TPageEditor* editor, tova_pix block, const TPageEditorBoxDesc* desc, int32_t W,
                                      int32_t H, TEditorBlockBoxStyle* io_box)
{
    RelativeOffsets(editor, block, *desc, W, H, io_box);
}

// Finds the size that an element's percentages refer to; -1 stands for a size not known. The table
// parts from caption to column answer false, a test that relies on their binding values lying
// together. An element without a box, or without a block around it, still answers true, with both
// sizes -1 and a nil block, so callers must check the sizes too.
tova_bool TPageEditor_ContainingBlockSize(TPageEditor* editor, tova_pix element, int32_t* out_width,
                                          int32_t* out_height, tova_pix* out_block)
{
    *out_width = *out_height = -1;
    if (out_block) *out_block = tova_pix_nil;
    const int32_t bind = TPageEditor_ElementBindType(editor, element);
    if (bind >= TOVA_EDITOR_BIND_TCAPTION && bind <= TOVA_EDITOR_BIND_TCOL) return tova_false;
    const tova_pix box = TPageEditor_ElementBoxPix(editor, element);
    if (!box) return tova_true;
    // The "+ 2" terms rely on the order of each object's binding values, so a value inserted among
    // them would break this test.
    const bool positioned = bind == TOVA_EDITOR_BIND_POSITIONEDBLOCK || bind == TOVA_EDITOR_BIND_POSITIONEDTABLE ||
                            bind == TOVA_EDITOR_BIND_POSITIONEDMARQUEE || bind == TOVA_EDITOR_BIND_EMBED + 2 ||
                            bind == TOVA_EDITOR_BIND_IMAGE + 2 || bind == TOVA_EDITOR_BIND_INPUT + 2 ||
                            bind == TOVA_EDITOR_BIND_IMAGEINPUT + 2 || bind == TOVA_EDITOR_BIND_IFRAME + 2;
    if (positioned) {
        // The float base that places the box: the nearest absolute or fixed one above it.
        for (tova_pix p = TTree_Parent(&editor->fTree, box); p; p = TTree_Parent(&editor->fTree, p)) {
            if (TPageEditor_ItemTypeID(editor, p) != TOVA_EDITOR_TYPEID_FLOATBASE) continue;
            const uint32_t kind = TPageEditor_Read(editor, p, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK;
            // Ordinary floats, table cells and the like do not place a positioned box, so the
            // climb goes on past them. If no absolute or fixed base is found, the search below for
            // the nearest block applies.
            if (kind != TOVA_EDITOR_FLOATBASE_ISABSOLUTE && kind != TOVA_EDITOR_FLOATBASE_HASFIXEDPOS) continue;
            const tova_pix block = TPageEditor_FloatBaseAvailableSize(editor, p, out_width, out_height);
            if (out_block) *out_block = block;
            return tova_true;
        }
    }
    // A block's root inline hangs from no item: the element above gives the block.
    tova_pix block = tova_pix_nil;
    // For an inline, the block it lies in is asked for first; if there is none, the box of the
    // nearest block element above is used.
    if (TPageEditor_ItemTypeID(editor, box) != TOVA_EDITOR_TYPEID_INLINE) block = ParentBlock(editor, box);
    else if (!(block = TPageEditor_BlockAboveInline(editor, box)))
        if (const tova_pix above = TPageEditor_BlockElementAncestor(editor, element))
            block = TPageEditor_ElementBoxPix(editor, above);
    if (!block) return tova_true;
    if (out_block) *out_block = block;
    const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(editor, block);
    *out_width = b.fSpecifiedWidth < 0 ? -1 : b.fSpecifiedWidth;
    const TEditorBlockBoxStyle* pbox = TPageEditor_LocateBlockBoxStyle(editor, block);
    *out_height = pbox->fHeight;
    // A page's margins may each be as large as a number holds.
    const int64_t edges = int64_t(b.fMargin[TOVA_EDITOR_SIDE_TOP]) + b.fMargin[TOVA_EDITOR_SIDE_BOTTOM] +
                          pbox->fBorderWidth[TOVA_EDITOR_SIDE_TOP] + pbox->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM];
    TPageEditor_UnlocateBlockBoxStyle(editor, block);
    // The block that spans the pane is as high as the view.
    if ((b.fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK) == TOVA_EDITOR_BOX_DISPLAY_ROOT && editor->fPageLayout) {
        // With a view 600 high and margins of 8 above and below, the height is 584. Edges taller
        // than the view give 0, and large negative margins are held to INT32_MAX.
        const int64_t height = int64_t(editor->fPageLayout->fViewHeight) - edges;
        *out_height = height <= 0 ? 0 : height >= INT32_MAX ? INT32_MAX : int32_t(height);
    }
    return tova_true;
}

// Styles the block that carries a floated or separately placed object. Both records are built
// afresh from a nil handle, so nothing of an earlier style survives but the clear and visibility
// values read here.
tova_bool TPageEditor_ApplyFloatBaseStyle(TPageEditor* editor, tova_pix element, tova_pix block)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store || !block) return store ? tova_true : tova_false;
    const TElementStyleRef computed = ComputedOf(editor, element);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    const int32_t clear = TStyleReader_Clear(&reader);
    const int32_t visibility = TStyleReader_Visibility(&reader);
    TStyleReader_Close(&reader);
    // The object's margins, borders and paddings are its inline's: the block carries it and nothing more.
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(editor, tova_pix_nil, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    box.fClear = clear;
    TEditorBlockExStyle ex;
    TPageEditor_CopyStyleEx(editor, tova_pix_nil, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    ex.fVisibility = visibility;
    // The handles now held are passed to the store call, which may change them; the block then
    // takes over whatever they have become.
    tova_pix box_field = TPageEditor_Read(editor, block, &TEditorBlock::fBoxStyle);
    tova_pix ex_field = TPageEditor_Read(editor, block, &TEditorBlock::fExStyle);
    const tova_bool stored =
        TPageEditor_StoreStyleEx(editor, &box_field, &box) && TPageEditor_StoreStyleEx(editor, &ex_field, &ex) ? tova_true
                                                                                                               : tova_false;
    // Directly inside a float base the block's width comes from its content. The flag is added
    // here and not taken away, so a block elsewhere keeps the flag if it had it.
    const bool in_float_base = TPageEditor_ItemTypeID(editor, TTree_Parent(&editor->fTree, block)) == TOVA_EDITOR_TYPEID_FLOATBASE;
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) {
        b->fBoxStyle = box_field;
        b->fExStyle = ex_field;
        b->fSpecifiedWidth = -1;
        for (int32_t side = 0; side < 4; ++side) b->fMargin[side] = 0;
        // The width of -1 set above stands for a width not yet known.
        b->fBlockFlag |= TOVA_EDITOR_BLOCK_REPEATBOX | (in_float_base ? uint32_t(TOVA_EDITOR_BLOCK_AUTOWIDTH) : 0u);
    });
    return stored;
}

// Sets the relative offsets and the width of an object's carrying block. The binding decides: one
// group spans the containing block, the other gets -1 and shrinks to the object, and any other
// binding is refused with false.
tova_bool TPageEditor_ApplyFloatBaseWidth(TPageEditor* editor, tova_pix element, tova_pix block)
{
    const int32_t bind = TPageEditor_ElementBindType(editor, element);
    const bool own = bind == 10 || bind == 24 || bind == 28 || bind == 32 || bind == 36;
    const bool floated = bind == 8 || bind == 22 || bind == 26 || bind == 30 || bind == 34;
    TOVA_ASSERT_MSG(own || floated, "tova_false");
    if (!own && !floated) return tova_false;
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store || !block) return store ? tova_true : tova_false;
    int32_t W = 0, H = -1;
    ContainingSize(editor, block, &W, &H);
    const TElementStyleRef computed = ComputedOf(editor, element);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    TPageEditorBoxDesc desc;
    TPageEditor_ReadBoxDescription(&reader, TPageEditor_MediumBorder(editor), &desc);
    TStyleReader_Close(&reader);
    TEditorBlockBoxStyle box;
    tova_pix field = TPageEditor_Read(editor, block, &TEditorBlock::fBoxStyle);
    TPageEditor_CopyStyleEx(editor, field, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    // The description still holds percentages here. That is fine, as the offsets resolve their own
    // against W and H, and nothing else of it is used.
    RelativeOffsets(editor, block, desc, W, H, &box);
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &box);
    // A floated object's block shrinks to the object; one of its own spans its containing block.
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) {
        b->fBoxStyle = field;
        b->fSpecifiedWidth = own ? W : -1;
    });
    return stored;
}

namespace {

// The first styling step of a block, before any room is known: borders, clear, alignment,
// overflow, box sizing and the extension record. Widths, margins, paddings and heights follow in
// BlockWidth, which needs the parent's width. A missing style store is a failure, a nil block is
// not.
tova_bool BlockBasics(TPageEditor* editor, tova_pix element, tova_pix block, bool positioned)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store || !block) return store ? tova_true : tova_false;
    const TElementStyleRef computed = ComputedOf(editor, element);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    TPageEditorBoxDesc desc;
    TPageEditor_ReadBoxDescription(&reader, TPageEditor_MediumBorder(editor), &desc);
    // Kept as the style gives it, to decide further down whether a float base must measure its
    // content. The resolving call that follows is needed for its border step alone, which removes
    // the width of borders without a style; its percentage results are not stored.
    const TPageEditorBoxValue width = desc.fSlot[TOVA_EDITOR_BOXDESC_WIDTH];
    (void)TPageEditor_ResolveBoxPercentages(&desc, 0, -1);
    // A box out of the flow has no floats to clear.
    const int32_t clear = positioned ? int32_t(TOVA_STYLE_ENUM_NONE) : TStyleReader_Clear(&reader);
    const int32_t align = TStyleReader_TextAlign(&reader);
    const int32_t overflow = TStyleReader_Overflow(&reader);
    // A positioned box's width is its content's, whatever its box-sizing says.
    if (positioned)
        TPageEditor_EditAs<TEditorBlock>(editor, block,
                                         [](TEditorBlock* b) { b->fBlockFlag &= ~uint32_t(TOVA_EDITOR_BLOCK_BORDERBOX); });
    else
        TPageEditor_ReadBoxSizing(editor, block, &reader);
    TStyleReader_Close(&reader);

    TEditorBlockBoxStyle box;
    const tova_pix held = TPageEditor_Read(editor, block, &TEditorBlock::fBoxStyle);
    TPageEditor_CopyStyleEx(editor, held, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    for (int32_t side = 0; side < 4; ++side) box.fBorderWidth[side] = desc.fSlot[TOVA_EDITOR_BOXDESC_BORDER + side].fValue;
    box.fClear = clear;
    box.fTextAlign = align;
    // Offsets of an earlier style must not linger; the width step works them out again.
    box.fOffsetX = box.fOffsetY = 0;
    tova_pix field = held;
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &box);
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) {
        b->fBoxStyle = field;
        if (overflow == TOVA_STYLE_ENUM_VISIBLE) b->fBlockFlag &= ~uint32_t(TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED);
        else b->fBlockFlag |= TOVA_EDITOR_BLOCK_OVERFLOW_CLIPPED;
    });
    // The box of a float base whose width is not a length of its own takes
    // the widths of its content: they are measured before it is laid out.
    // The pane's width mode turns a float's width into a minimum; a
    // positioned box keeps the width its equations give it.
    const tova_pix base = TTree_Parent(&editor->fTree, block);
    if (base && TPageEditor_ItemTypeID(editor, base) == TOVA_EDITOR_TYPEID_FLOATBASE) {
        const bool width_mode = !positioned && TPageEditor_PaneWidthMode(editor) == 1;
        // An auto or percentage width makes the float base measure its content, while 200px does
        // not. In width mode 1 even 200px does, unless the box is positioned.
        const bool sizes_itself = width_mode || width.fAuto || IsPercent(width);
        TPageEditor_EditAs<TEditorFloatBase>(editor, base, [&](TEditorFloatBase* f) {
            if (sizes_itself) f->fFlag |= TOVA_EDITOR_FLOATBASE_SIZESITSELF;
            else f->fFlag &= ~uint32_t(TOVA_EDITOR_FLOATBASE_SIZESITSELF);
        });
    }
    // This step reads the block's flags and writes the whole word back, so the flag changes above
    // must be finished before it starts. It is skipped if the box record could not be stored.
    return stored && TPageEditor_ApplyBlockExStyle(editor, element, block, tova_false) ? tova_true : tova_false;
}

}  // namespace

tova_bool TPageEditor_ApplyBlockStyle(TPageEditor* editor, tova_pix element, tova_pix block)
{
    return BlockBasics(editor, element, block, false);
}

tova_bool TPageEditor_ApplyPositionedStyle(TPageEditor* editor, tova_pix element, tova_pix block)
{
    return BlockBasics(editor, element, block, true);
}

// Reads eight limits in a row, the four margins and then the four paddings, in the order in which
// TPageEditor_LimitBoxSpacing indexes them. It relies on the style names being numbered in that
// same order.
void TPageEditor_ReadSpacingLimits(const TStyleReader* reader, int32_t out_limits[8])
{
    // Unset limits are 0: the spacing they bound goes.
    for (int32_t i = 0; i < 8; ++i) {
        const TPageEditorBoxValue v = Read(reader, TOVA_STYLE_NAME_X_MAX_MARGIN_TOP + i, Px(0));
        // An auto or percentage limit counts as 0, just like an unset one.
        out_limits[i] = v.fAuto || IsPercent(v) ? 0 : v.fValue;
    }
}

// Holds margins and paddings down to the limits, for the directions switched on in the options.
// Percentages must be resolved first, because a value in thousandths would be compared with a
// limit in pixels.
void TPageEditor_LimitBoxSpacing(uint32_t options, const int32_t limits[8], TPageEditorBoxDesc* desc)
{
    for (int32_t side = 0; side < 4; ++side) {
        const bool vertical = side == TOVA_EDITOR_SIDE_TOP || side == TOVA_EDITOR_SIDE_BOTTOM;
        if (!(options & (vertical ? TOVA_EDITOR_OPTION_LIMIT_VERTICAL : TOVA_EDITOR_OPTION_LIMIT_HORIZONTAL))) continue;
        for (int32_t group = 0; group < 2; ++group) {
            TPageEditorBoxValue& v = desc->fSlot[(group ? TOVA_EDITOR_BOXDESC_PADDING : TOVA_EDITOR_BOXDESC_MARGIN) + side];
            // Auto margins pass through, for the width solver to settle.
            if (v.fAuto) continue;
            const int32_t limit = limits[group * 4 + side];
            // With a limit of 10, a margin of 40 becomes 10, one of 6 stays, and a negative one
            // becomes 0.
            v.fValue = v.fValue < 1 ? 0 : Min(v.fValue, limit);
        }
    }
}

namespace {

// The start margin an outside list marker needs beside its item, in the
// item's font: an em for a glyph, half of one without a marker, two and a
// half for a number; 0 for any block that is no list item of that kind.
int32_t MarkerRoom(TPageEditor* editor, tova_pix block, const TStyleReader* reader)
{
    if (!(TPageEditor_Read(editor, block, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_LISTITEM)) return 0;
    if (TStyleReader_ListStylePosition(reader) != TOVA_STYLE_ENUM_OUTSIDE) return 0;
    const int32_t type = TStyleReader_ListStyleType(reader);
    const int32_t em = TPageEditor_FontPixels(editor, reader);
    if (type == TOVA_STYLE_ENUM_DISC || type == TOVA_STYLE_ENUM_CIRCLE || type == TOVA_STYLE_ENUM_SQUARE) return em;
    if (type == TOVA_STYLE_ENUM_NONE) return em / 2;
    // Multiplying first keeps the half: an em of 15 gives 37, where 5 / 2 taken first would give
    // 30.
    return em * 5 / 2;
}

// A block's widths, margins, edges and heights from its computed style; a
// floated one (or an inline block) keeps no auto margin, never takes the
// alignment, and leaves an auto width to the formatter's shrink-to-fit (-1).
tova_bool BlockWidth(TPageEditor* editor, tova_pix element, tova_pix block, bool floated, int32_t room);

}  // namespace

// Sets or clears the flag to match the style, so a block that returns to content-box sizing loses
// it again.
void TPageEditor_ReadBoxSizing(TPageEditor* editor, tova_pix block, const TStyleReader* reader)
{
    const bool border_box = TStyleReader_BoxSizing(reader, TOVA_STYLE_ENUM_CONTENT_BOX) == TOVA_STYLE_ENUM_BORDER_BOX;
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) {
        if (border_box) b->fBlockFlag |= TOVA_EDITOR_BLOCK_BORDERBOX;
        else b->fBlockFlag &= ~uint32_t(TOVA_EDITOR_BLOCK_BORDERBOX);
    });
}

// Measures an element from its style alone, without a block or a room. On false, for a missing
// store or element, neither result is written.
tova_bool TPageEditor_ReadBoxMetrics(TPageEditor* editor, tova_pix element, TPageEditorBlockWidths* out_metrics,
                                     TPageEditorBlockBoxInfo* out_spacing)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store || !element) return tova_false;
    const TElementStyleRef computed = ComputedOf(editor, element);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    TPageEditorBoxDesc desc;
    TPageEditor_ReadBoxDescription(&reader, TPageEditor_MediumBorder(editor), &desc);
    int32_t limits[8];
    TPageEditor_ReadSpacingLimits(&reader, limits);
    TStyleReader_Close(&reader);
    const TPageEditorBoxValue width = desc.fSlot[TOVA_EDITOR_BOXDESC_WIDTH];
    // The limits are copied before the percentages are resolved. Afterwards a 50% maximum would
    // look like a real length of 0, while the copy still shows it as a percentage, to be reported
    // as no limit.
    const TPageEditorBoxValue min_w = desc.fSlot[TOVA_EDITOR_BOXDESC_MINWIDTH];
    const TPageEditorBoxValue max_w = desc.fSlot[TOVA_EDITOR_BOXDESC_MAXWIDTH];
    // Without a room a percentage is nothing yet.
    (void)TPageEditor_ResolveBoxPercentages(&desc, 0, -1);
    TPageEditor_LimitBoxSpacing(editor->fPane ? editor->fPane->fOptionWords[1] : 0, limits, &desc);
    *out_metrics = TPageEditorBlockWidths{};
    // An auto or percentage width is reported as -1. A percentage minimum likewise becomes 0 and a
    // percentage maximum INT_MAX, so an unknown room does not narrow the box.
    out_metrics->fWidth = width.fAuto || IsPercent(width) ? -1 : width.fValue;
    out_metrics->fMinWidth = min_w.fAuto || IsPercent(min_w) ? 0 : min_w.fValue;
    out_metrics->fMaxWidth = max_w.fAuto || IsPercent(max_w) ? INT_MAX : Max(max_w.fValue, out_metrics->fMinWidth);
    // Applied after the maximum has been raised to the minimum, as mode 1 may replace all three: a
    // width of 300 comes out as -1 with a minimum of 300.
    TPageEditor_ApplyWidthMode(TPageEditor_PaneWidthMode(editor), &out_metrics->fWidth, &out_metrics->fMinWidth,
                               &out_metrics->fMaxWidth);
    *out_spacing = TPageEditorBlockBoxInfo{};
    for (int32_t side = 0; side < 4; ++side) {
        const TPageEditorBoxValue& m = desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + side];
        // An auto margin holds -1 as its number, which must not leak out as a margin of -1.
        out_spacing->fMargin[side] = m.fAuto ? 0 : m.fValue;
        out_spacing->fBorderWidth[side] = desc.fSlot[TOVA_EDITOR_BOXDESC_BORDER + side].fValue;
        out_spacing->fPadding[side] = desc.fSlot[TOVA_EDITOR_BOXDESC_PADDING + side].fValue;
    }
    out_spacing->fBorderBox = desc.fBorderBox;
    return tova_true;
}

// Margins as TPageEditor_ReadBoxMetrics reports them: auto ones and percentages are 0, and the
// pane's spacing limits are applied. On failure the output is left alone.
tova_bool TPageEditor_OwnBlockMargins(TPageEditor* editor, tova_pix element, int32_t out_margins[4])
{
    TPageEditorBlockWidths metrics;
    TPageEditorBlockBoxInfo spacing;
    if (!TPageEditor_ReadBoxMetrics(editor, element, &metrics, &spacing)) return tova_false;
    for (int32_t side = 0; side < 4; ++side) out_margins[side] = spacing.fMargin[side];
    return tova_true;
}

tova_bool TPageEditor_ApplyBlockWidth(TPageEditor* editor, tova_pix element, tova_pix block)
{
    // A room of -1 tells BlockWidth to use the parent block's own width.
    return BlockWidth(editor, element, block, false, -1);
}

tova_bool TPageEditor_ApplyBlockWidthIn(TPageEditor* editor, tova_pix element, tova_pix block, int32_t room)
{
    // A negative room is put at 0, because BlockWidth would otherwise take it as the sign to use
    // the parent's width.
    return BlockWidth(editor, element, block, false, room < 0 ? 0 : room);
}

tova_bool TPageEditor_ApplyFloatWidth(TPageEditor* editor, tova_pix element, tova_pix block)
{
    // The floated path gives a width to a box with a usable length of its own; an auto width stays
    // -1 until the content is measured.
    return BlockWidth(editor, element, block, true, -1);
}

namespace {

constexpr int32_t kHeightSlots[] = {TOVA_EDITOR_BOXDESC_HEIGHT, TOVA_EDITOR_BOXDESC_MINHEIGHT,
                                    TOVA_EDITOR_BOXDESC_MAXHEIGHT};

// Top and bottom borders and paddings (and margins) of a block's kept records.
int32_t VerticalEdges(TPageEditor* e, tova_pix block, bool margins)
{
    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(e, block);
    int32_t sum = box->fBorderWidth[TOVA_EDITOR_SIDE_TOP] + box->fBorderWidth[TOVA_EDITOR_SIDE_BOTTOM] +
                  box->fPadding[TOVA_EDITOR_SIDE_TOP] + box->fPadding[TOVA_EDITOR_SIDE_BOTTOM];
    TPageEditor_UnlocateBlockBoxStyle(e, block);
    if (margins) {
        const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(e, block);
        sum += b.fMargin[TOVA_EDITOR_SIDE_TOP] + b.fMargin[TOVA_EDITOR_SIDE_BOTTOM];
    }
    return sum;
}

// Compact mode: a box too wide for its room W gives up its side spacing,
// borders first, then paddings, then margins; an automatic width keeps at
// least half the room. Answers the content width.
int32_t CompactBlock(TPageEditor* editor, int32_t W, bool width_auto, int32_t width, int32_t max_w, TPageEditorBoxDesc* d)
{
    // Example: W 100, an automatic width, borders 2+2, paddings 8+8 and margins 20+20. The edges D
    // are 60, more than half of W, so 50 are allowed. Borders and paddings keep their 20, the
    // margins shrink to 15+15, and the content gets 50.
    int32_t borders[4] = {}, paddings[4] = {}, margins[4] = {};
    for (const int32_t side : {kSideLeft, kSideRight}) {
        TPageEditorBoxValue& margin = Slot(d, TOVA_EDITOR_BOXDESC_MARGIN + side);
        // Sharing out the room needs sides that are not negative. This change is kept in the
        // description even when the box turns out to fit.
        if (margin.fValue < 0) margin = Px(0);
        borders[side] = Slot(d, TOVA_EDITOR_BOXDESC_BORDER + side).fValue;
        paddings[side] = Slot(d, TOVA_EDITOR_BOXDESC_PADDING + side).fValue;
        margins[side] = margin.fValue;
    }
    int64_t D = 0;
    for (const int32_t side : {kSideLeft, kSideRight}) D += int64_t(borders[side]) + paddings[side] + margins[side];
    // Two cases need squeezing: the edges and the content together exceed the room, or the edges
    // of an automatic width take more than half of it. Otherwise the width stays as solved.
    if (!((W >= 0 && W < D + width) || (width_auto && W / 2 < D))) return width;
    const int64_t allowed = width_auto ? (D < W / 2 ? D : W / 2) : D;
    int32_t content = TPageEditor_ShrinkBoxSpacing(editor, W, width_auto ? tova_true : tova_false, width,
                                                   int32_t(allowed > INT_MAX ? INT_MAX : allowed), borders, paddings,
                                                   margins);
    if (content > max_w) content = max_w;
    for (const int32_t side : {kSideLeft, kSideRight}) {
        // The new edges go back into the description, from which the caller stores them; without
        // that they would no longer add up with the narrower content width.
        Slot(d, TOVA_EDITOR_BOXDESC_BORDER + side) = Px(borders[side]);
        Slot(d, TOVA_EDITOR_BOXDESC_PADDING + side) = Px(paddings[side]);
        Slot(d, TOVA_EDITOR_BOXDESC_MARGIN + side) = Px(margins[side]);
    }
    return content;
}

// The second styling step, run once the parent's width is known. The order matters: percentages
// become pixels, then the spacing limits and the marker's room apply, then the width is solved and
// held to its own limits, then a box too wide for a compact page is squeezed. Heights come after
// that, since a border-box height needs the final borders and paddings. The results go to the box
// record and to the block's margins and width.
tova_bool BlockWidth(TPageEditor* editor, tova_pix element, tova_pix block, bool floated, int32_t room)
{
    TElementStyleStore* store = TPageEditor_StyleStore(editor);
    if (!store || !block) return store ? tova_true : tova_false;
    const tova_pix parent = ParentBlock(editor, block);
    int32_t W = 0, H = -1, align = TOVA_STYLE_ENUM_LEFT;
    if (parent) {
        // The parent must have its width before its children are styled: one with an automatic
        // width has no number to solve against.
        TOVA_ASSERT_MSG(!(TPageEditor_Read(editor, parent, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_AUTOWIDTH),
                        "!(in_parent->fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH)");
        // A room given by the caller replaces the parent's width, but height and alignment still
        // come from the parent. An unknown parent width of -1 counts as 0.
        W = room >= 0 ? room : Max(TPageEditor_Read(editor, parent, &TEditorBlock::fSpecifiedWidth), 0);
        const TEditorBlockBoxStyle* pbox = TPageEditor_LocateBlockBoxStyle(editor, parent);
        H = pbox->fHeight;
        align = pbox->fTextAlign;
        TPageEditor_UnlocateBlockBoxStyle(editor, parent);
    }
    const TElementStyleRef computed = ComputedOf(editor, element);
    TStyleReader reader;
    TStyleReader_Open(&reader, &computed, store);
    TPageEditorBoxDesc desc;
    TPageEditor_ReadBoxDescription(&reader, TPageEditor_MediumBorder(editor), &desc);
    int32_t indent_unit = TOVA_STYLE_UNIT_PX;
    const int32_t indent = TStyleReader_TextIndent(&reader, &indent_unit);
    int32_t limits[8];
    TPageEditor_ReadSpacingLimits(&reader, limits);
    const uint32_t options = editor->fPane ? editor->fPane->fOptionWords[1] : 0;
    // Worked out while the reader is open, as it needs the item's font and list style. Without the
    // horizontal limit the margins are not cut, and no room has to be restored.
    const int32_t marker_room = (options & TOVA_EDITOR_OPTION_LIMIT_HORIZONTAL) ? MarkerRoom(editor, block, &reader) : 0;
    TStyleReader_Close(&reader);
    const bool older = TPageEditor_OlderBoxes(editor, TOVA_EDITORCLASS_BOXES_BLOCKS);
    // Older boxes use whole percents. The cut is made before the raw copy is taken, so the height
    // step sees the shortened number too.
    if (older)
        for (int32_t slot : {TOVA_EDITOR_BOXDESC_WIDTH, TOVA_EDITOR_BOXDESC_HEIGHT})
            if (IsPercent(desc.fSlot[slot])) desc.fSlot[slot].fValue = TPageEditor_WholePercent(desc.fSlot[slot].fValue);
    // The heights resolve their percentages themselves, maybe of an ancestor's height.
    const TPageEditorBoxDesc raw = desc;
    (void)TPageEditor_ResolveBoxPercentages(&desc, W, H);
    // Follows the resolving step because the limits are in pixels: for W 400 and a limit of 10, a
    // margin of 5% is first 20 and then 10.
    TPageEditor_LimitBoxSpacing(options, limits, &desc);
    // Margins held down to the screen still leave an outside marker its room.
    TPageEditorBoxValue& start = desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + kSideLeft];
    // For a disc in a 16 pixel font, a start margin limited to 10 is raised to 16. An auto margin
    // is left to the solver.
    if (marker_room > 0 && !start.fAuto && start.fValue < marker_room) start.fValue = marker_room;

    TPageEditorBoxValue& width = desc.fSlot[TOVA_EDITOR_BOXDESC_WIDTH];
    // A float made before its containing block is laid out cannot size by a percentage yet.
    const bool width_unknown = floated && IsPercent(width) && (!parent || TPageEditor_Read(editor, parent, &TEditorBlock::fSpecifiedWidth) < 0);
    // Done after width_unknown has been set, as the width no longer shows that it was a percentage
    // once it is in pixels.
    if (IsPercent(width))
        width = Px(older ? TPageEditor_ScalePercent(W, width.fValue / 1000, 100) : Percent(W, width.fValue));
    int32_t min_w = desc.fSlot[TOVA_EDITOR_BOXDESC_MINWIDTH].fValue;
    int32_t max_w = desc.fSlot[TOVA_EDITOR_BOXDESC_MAXWIDTH].fValue;
    // Under the pane's width mode a width is only a minimum: the block fills its room.
    if (TPageEditor_PaneWidthMode(editor) == 1 && !width_unknown) {
        // Mode 1 moves a given width into the minimum and makes the width auto for the solver. A
        // float whose percentage has no base is left out, since its resolved number means nothing.
        int32_t given = width.fAuto ? -1 : width.fValue;
        TPageEditor_ApplyWidthMode(1, &given, &min_w, &max_w);
        width.fAuto = 1;
        desc.fSlot[TOVA_EDITOR_BOXDESC_MINWIDTH].fValue = min_w;
        desc.fSlot[TOVA_EDITOR_BOXDESC_MAXWIDTH] = Px(max_w);
    }
    // The solver overwrites both margins, autos included. These copies let a second solve start
    // from what the style asked for.
    const TPageEditorBoxValue margin_left = desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + kSideLeft];
    const TPageEditorBoxValue margin_right = desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + kSideRight];
    tova_bool was_auto = tova_false;
    int32_t content = -1;
    if (floated) {
        for (int32_t side = 0; side < 4; ++side)
            if (desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + side].fAuto) desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + side] = Px(0);
        // A given width is held to its limits first, and a border-box then loses its edges: width
        // 300, maximum 200 and edges of 20 give a content of 180. Any other float keeps -1.
        if (!width.fAuto && width.fValue >= 0 && !width_unknown) {
            const int32_t bp = desc.fSlot[TOVA_EDITOR_BOXDESC_BORDER + kSideLeft].fValue +
                               desc.fSlot[TOVA_EDITOR_BOXDESC_BORDER + kSideRight].fValue +
                               desc.fSlot[TOVA_EDITOR_BOXDESC_PADDING + kSideLeft].fValue +
                               desc.fSlot[TOVA_EDITOR_BOXDESC_PADDING + kSideRight].fValue;
            content = Min(Max(width.fValue, min_w), max_w);
            if (desc.fBorderBox) content = Max(content - bp, 0);
        }
    } else if (older) {
        content = TPageEditor_SolveBlockWidth(W, tova_false, min_w, max_w, &desc, &was_auto);
    } else {
        content = TPageEditor_ResolveBlockWidth(editor, W, align, &desc, &was_auto);
    }
    // The limits are applied by solving again with the limit as the given width, so that the
    // margins fit the final width. With W 500, auto width, maximum 300 and auto margins, the first
    // pass gives 500 and no margins; the second gives 300 with 100 on both sides. Had the margins
    // not been put back, they would be the first pass's zeros and the block would not be centred.
    if (!floated && !older && (content < min_w || content > max_w)) {
        desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + kSideLeft] = margin_left;
        desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + kSideRight] = margin_right;
        width = Px(content < min_w ? min_w : max_w);
        // The width now counts as given, so CompactBlock does not treat it as an automatic one.
        was_auto = tova_false;
        content = TPageEditor_ResolveBlockWidth(editor, W, align, &desc, &was_auto);
    }
    // The width solvers settle the side margins alone; an auto margin above or below is 0.
    for (int32_t side : {TOVA_EDITOR_SIDE_TOP, TOVA_EDITOR_SIDE_BOTTOM})
        if (desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + side].fAuto) desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + side] = Px(0);
    // A float's automatic width is only known from its content.
    if (TPageEditor_FitToWidth(editor) && content >= 0)
        content = CompactBlock(editor, W, was_auto != 0, content, max_w, &desc);

    TEditorBlockBoxStyle box;
    // Must follow CompactBlock, which may have changed the borders and paddings that are copied
    // here.
    const tova_pix held = TPageEditor_ReadBlockBoxEdges(editor, block, &desc, &box);
    box.fMaxWidth = max_w;
    box.fMinWidth = min_w;
    // The resolving step has already turned the height limits into pixels of H, but percentages
    // may have to refer to an ancestor's height instead. The raw slots bring them back; borders
    // and paddings stay resolved, as the border-box step needs pixels.
    for (int32_t slot : kHeightSlots) desc.fSlot[slot] = raw.fSlot[slot];
    // A float takes its percentages from H as it is and does not search its ancestors for a
    // height.
    TPageEditor_ResolveBlockHeights(editor, block, floated ? tova_false : tova_true, H, &desc, &box);
    box.fTextIndent = indent_unit != TOVA_STYLE_UNIT_PERCENT ? indent
                      : older ? TPageEditor_ScalePercent(W, indent / 1000, 100)
                              : Percent(W, indent);
    RelativeOffsets(editor, block, desc, W, H, &box);
    tova_pix field = held;
    const tova_bool stored = TPageEditor_StoreStyleEx(editor, &field, &box);
    // A text block's vertical margins that only the browser's own sheet gave
    // are soft: they give way where the page's own margins or a container's
    // top stand.
    const auto soft = [&](int32_t side) {
        // The raw copy is asked because a slot rebuilt as pixels has lost its origin.
        return raw.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + side].fOrigin == TOVA_STYLE_ORIGIN_DEFAULT;
    };
    TPageEditor_EditAs<TEditorBlock>(editor, block, [&](TEditorBlock* b) {
        b->fBoxStyle = field;
        for (int32_t side = 0; side < 4; ++side) b->fMargin[side] = desc.fSlot[TOVA_EDITOR_BOXDESC_MARGIN + side].fValue;
        b->fSpecifiedWidth = content;
        // Leaves the lambda only; margins and width are already set at this point. Blocks other
        // than text blocks keep their soft margin flags as they are.
        if (!(b->fBlockFlag & TOVA_EDITOR_BLOCK_TEXTBLOCK)) return;
        b->fBlockFlag &= ~uint32_t(TOVA_EDITOR_BLOCK_SOFTMARGINTOP | TOVA_EDITOR_BLOCK_SOFTMARGINBOTTOM);
        if (soft(TOVA_EDITOR_SIDE_TOP)) b->fBlockFlag |= TOVA_EDITOR_BLOCK_SOFTMARGINTOP;
        if (soft(TOVA_EDITOR_SIDE_BOTTOM)) b->fBlockFlag |= TOVA_EDITOR_BLOCK_SOFTMARGINBOTTOM;
    });
    return stored;
}

}  // namespace

// Answers the height a block's percentages refer to, or -1 for none. In turn: the pixel height of
// the table cell around the block; outside the old layout mode, the height passed in; and
// otherwise the nearest usable height found by climbing, down to the view's height at the root
// block.
int32_t TPageEditor_PercentHeightBase(TPageEditor* editor, tova_pix block, int32_t height)
{
    const tova_pix parent = TTree_Parent(&editor->fTree, block);
    // A cell's own pixel height is what its content's percentages take.
    if (TPageEditor_ItemTypeID(editor, parent) == TOVA_EDITOR_TYPEID_BLOCK &&
        (TPageEditor_Read(editor, parent, &TEditorBlock::fBlockType) & TOVA_EDITOR_BOX_DISPLAYMASK) ==
            TOVA_EDITOR_BOX_DISPLAY_TCELL) {
        for (tova_pix p = TTree_Parent(&editor->fTree, parent); p; p = TTree_Parent(&editor->fTree, p)) {
            if (TPageEditor_ItemTypeID(editor, p) != TOVA_EDITOR_TYPEID_TCELL) continue;
            if (uint32_t(TPageEditor_CellWord(editor, p, TOVA_EDITOR_TCELL_FLAGWORD)) & TOVA_EDITOR_TCELL_FLAG_HEIGHTPX)
                return TPageEditor_CellWord(editor, p, TOVA_EDITOR_TCELL_SPECHEIGHT);
            // The nearest cell alone decides. If it has no pixel height of its own, an outer cell
            // is not asked and the rules below apply.
            break;
        }
    }
    // Only an old-style page looks through auto heights to an ancestor's.
    if (!(editor->fEditorFlag & TOVA_EDITOR_LAYOUTMODE_A)) return height;
    // Collects the margins, borders and paddings of the root and body blocks passed on the way,
    // which come off the view's height. For a view of 600 and a body with margins of 8 above and
    // below, the base is 584.
    int32_t spent = 0;
    bool passed_body = false;
    for (tova_pix p = parent; p; p = TTree_Parent(&editor->fTree, p)) {
        const int32_t id = TPageEditor_ItemTypeID(editor, p);
        if (id == TOVA_EDITOR_TYPEID_FLOATBASE) {
            const uint32_t kind = TPageEditor_Read(editor, p, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK;
            if (kind == TOVA_EDITOR_FLOATBASE_ISMARQUEE || kind == TOVA_EDITOR_FLOATBASE_ISSCROLL) continue;
            // A positioned box, a table cell or a caption ends the search without a height. So
            // does any other float base met before the body; once the body is passed, such a base
            // is skipped.
            if (kind == TOVA_EDITOR_FLOATBASE_ISABSOLUTE || kind == TOVA_EDITOR_FLOATBASE_HASFIXEDPOS ||
                kind == TOVA_EDITOR_FLOATBASE_ISTABLECELL || kind == TOVA_EDITOR_FLOATBASE_ISTABLECAPTION || !passed_body)
                return -1;
            continue;
        }
        if (id != TOVA_EDITOR_TYPEID_BLOCK) continue;
        const TEditorBlock b = TPageEditor_CopyOf<TEditorBlock>(editor, p);
        const int32_t display = b.fBlockType & TOVA_EDITOR_BOX_DISPLAYMASK;
        if (display == TOVA_EDITOR_BOX_DISPLAY_MARQUEE_INNER || display == TOVA_EDITOR_BOX_DISPLAY_SCROLL_INNER) continue;
        if (b.fBlockFlag & TOVA_EDITOR_BLOCK_ROOTORBODY) {
            spent += VerticalEdges(editor, p, true);
            passed_body = true;
        }
        // Tested after the sum above, so a root block flagged as root or body has its own edges
        // taken off as well.
        if (display == TOVA_EDITOR_BOX_DISPLAY_ROOT) {
            const int32_t view = editor->fPageLayout ? editor->fPageLayout->fViewHeight : 0;
            return Max(view - spent, 0);
        }
        // A block sized by its content gives its children no height to refer to, so the climb goes
        // on.
        if (b.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) continue;
        const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, p);
        // The style's height tells whether the block has one at all; the base itself is the
        // block's own height less its borders and paddings.
        const bool known = box->fHeight >= 0;
        TPageEditor_UnlocateBlockBoxStyle(editor, p);
        if (known) return Max(b.fHeight - VerticalEdges(editor, p, false), 0);
    }
    return -1;
}

// Turns the three height slots into pixels and applies border-box sizing and the pane's height
// mode. The caller passes the slots with their percentages intact, and borders and paddings
// already in pixels.
void TPageEditor_ResolveBlockHeights(TPageEditor* editor, tova_pix block, tova_bool search_ancestors, int32_t H,
                                     const TPageEditorBoxDesc* desc, TEditorBlockBoxStyle* io_box)
{
    const auto percent = [&](int32_t slot) { return IsPercent(desc->fSlot[slot]); };
    if (search_ancestors &&
        (percent(TOVA_EDITOR_BOXDESC_HEIGHT) || percent(TOVA_EDITOR_BOXDESC_MINHEIGHT) || percent(TOVA_EDITOR_BOXDESC_MAXHEIGHT)))
        H = TPageEditor_PercentHeightBase(editor, block, H);
    // Where no number can be had, the slot's neutral value is used: -1 for the height, 0 for the
    // minimum, INT_MAX for the maximum. So 50% gives 100 with H 200, but no height at all with H
    // -1.
    const auto value = [&](int32_t slot, int32_t unknown) {
        const TPageEditorBoxValue& v = desc->fSlot[slot];
        if (v.fAuto) return unknown;
        if (v.fUnit == TOVA_STYLE_UNIT_PERCENT) return H >= 0 ? Percent(H, v.fValue) : unknown;
        return v.fValue;
    };
    int32_t height = value(TOVA_EDITOR_BOXDESC_HEIGHT, -1);
    int32_t min_h = value(TOVA_EDITOR_BOXDESC_MINHEIGHT, 0);
    int32_t max_h = value(TOVA_EDITOR_BOXDESC_MAXHEIGHT, INT_MAX);
    if (desc->fBorderBox) {
        // The "+ 2" slots pair with the first ones as bottom with top, which rests on the order of
        // the sides.
        const int32_t v = desc->fSlot[TOVA_EDITOR_BOXDESC_BORDER].fValue + desc->fSlot[TOVA_EDITOR_BOXDESC_PADDING].fValue +
                          desc->fSlot[TOVA_EDITOR_BOXDESC_BORDER + 2].fValue +
                          desc->fSlot[TOVA_EDITOR_BOXDESC_PADDING + 2].fValue;
        // A height of 100 with edges of 12 leaves 88 for the content. An automatic height (-1) is
        // not touched, and below, neither is an open maximum, which must stay exactly INT_MAX to
        // mean no limit.
        if (height > 0) height = Max(height - v, 0);
        if (min_h > 0) min_h = Max(min_h - v, 0);
        if (max_h > 0 && max_h != INT_MAX) max_h = Max(max_h - v, 0);
    }
    // Scroll boxes are exempt: the pane's height mode would otherwise take away the fixed height
    // they scroll within.
    if (!(TPageEditor_Read(editor, block, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_SCROLLBOX)) {
        const int32_t mode = TPageEditor_PaneHeightMode(editor);
        // This flag is set along with the extension record, so a block must go through that step
        // first; otherwise mode 3 would decide by an outdated image.
        const bool image = TPageEditor_Read(editor, block, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_HAS_BGIMAGE;
        TPageEditor_ApplyHeightMode(mode, image ? tova_true : tova_false, &height, &min_h, &max_h);
    }
    io_box->fHeight = height;
    io_box->fMinHeight = min_h;
    // Raised once more because the border-box and height mode steps may have changed both limits;
    // the minimum wins.
    io_box->fMaxHeight = Max(max_h, min_h);
}
