/*
 * Turns computed widths, heights, margins, borders, paddings and offsets into pixel values in the
 * block records. The formatting functions copy the records of a block and its container, fill a
 * box frame from the style, resolve it against the containing size and store the copies back. A
 * width that only the content can decide is marked by the AUTOWIDTH flag, and children of such a
 * block work from its stored width limit in place of its content width. A parent therefore has to
 * be formatted before its children. Positioned boxes also place their float base, some of them
 * only after the container is laid out.
 */
#include "tova/libwww/layout/tova_editor_width.h"
#include "tova/libwww/layout/tova_editor_tuple.h"

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_geometry.h"
#include "tova/libwww/layout/tova_editor_private.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_layout.h"

#include <climits>

namespace tova2 {

namespace {

// These constants index the side arrays of frames and records. The name tables in FillBoxFrame and
// the array in ParentMargin are listed as top, right, bottom, left and must agree with them.
constexpr int32_t kTop = TOVA_STYLE_TOP;
constexpr int32_t kRight = TOVA_STYLE_RIGHT;
constexpr int32_t kBottom = TOVA_STYLE_BOTTOM;
constexpr int32_t kLeft = TOVA_STYLE_LEFT;
// Border width used when the style names none; it takes effect only if the side also has a visible
// border style.
constexpr int32_t kMediumBorder = 4;
// The browser preference that drops paddings and margins of fitted boxes.
constexpr int32_t kPrefNoFitEdges = 32;
constexpr int32_t kBlockTypeRoot = 0x40;

// Reports a broken assumption. Callers such as ContainingBlockSize still test the value afterwards
// and return.
void Check(bool holds, const char* expression)
{
    if (!holds)
        tovaDebugAssertFailPeer(expression, __FILE__, __LINE__, nullptr, nullptr);
}

using namespace tuple;


// Resolves a percentage against the reference or takes the parent's value
// for inherit; true for a percentage.
bool ResolveLength(TPageEditor* self, TStyleTuple* t, int32_t reference, int32_t inherited)
{
    // Afterwards the tuple is in plain pixels, except that a keyword such as auto stays for the
    // caller to solve. A percentage has to be recognised first, because setting the value drops
    // its unit.
    if (IsPercent(*t)) {
        Scale(self, t, reference);
        return true;
    }
    if (IsInherit(*t))
        Set(t, inherited);
    else if (IsValue(*t))
        Set(t, Value(*t));
    return false;
}

// No parent counts as zero margins, so an inherited margin then becomes 0.
int32_t ParentMargin(const TEditorBlockItem* p, int32_t side)
{
    if (!p)
        return 0;
    const int32_t margins[4] = {p->fMarginTop, p->fMarginRight, p->fMarginBottom, p->fMarginLeft};
    return margins[side];
}

void CopyTuple(const TElementStyleView* view, int32_t id, TStyleTuple* out)
{
    const TStyleTuple* found = view ? TElementStyle_FindTuple(view, id) : nullptr;
    // When the style has no such tuple the output keeps what the caller put there, which is how
    // the defaults of FillBoxFrame survive.
    if (!found)
        return;
    const uint8_t name = out->fName;
    *out = TStyleTuple{};
    out->fName = name;
    out->fType = found->fType;
    out->fFlag = found->fFlag;
    out->fEnum = found->fEnum;
    out->uObject.fInteger = found->uObject.fInteger;
}

// Returns a copy of the box record; changes to it reach the page only through StoreBox.
TEditorBlockBoxStyle BoxOf(TPageEditor* self, tova_pix ref)
{
    TEditorBlockBoxStyle box;
    TPageEditor_CopyStyleEx(self, ref, &box, TOVA_EDITOR_STYLEEX_BLOCKBOX);
    return box;
}

TEditorBlockExStyle ExOf(TPageEditor* self, tova_pix ref)
{
    TEditorBlockExStyle ex;
    TPageEditor_CopyStyleEx(self, ref, &ex, TOVA_EDITOR_STYLEEX_BLOCKEX);
    return ex;
}

// Storing the box can yield another reference, so that comes first and the new reference is
// written with the block. The whole block record is replaced: anything else written to the item
// since the copy was read would be lost.
void StoreBox(TPageEditor* self, tova_pix block, TEditorBlockItem* record, const TEditorBlockBoxStyle* box)
{
    tova_pix ref = record->fBoxStyle;
    TPageEditor_StoreStyleEx(self, &ref, box);
    record->fBoxStyle = ref;
    EditItem<TEditorBlockItem>(self, block, [&](TEditorBlockItem* r) { *r = *record; });
}

// Margins live in the block item, borders and paddings in its box record. Solve auto margins
// before calling this, since a keyword reads as 0.
void CopyEdges(const TEditorBoxFrame& f, TEditorBlockItem* block, TEditorBlockBoxStyle* box)
{
    block->fMarginTop = Value(f.fMargin[kTop]);
    block->fMarginRight = Value(f.fMargin[kRight]);
    block->fMarginBottom = Value(f.fMargin[kBottom]);
    block->fMarginLeft = Value(f.fMargin[kLeft]);
    for (int32_t side = 0; side < 4; ++side) {
        box->fBorderWidth[side] = Value(f.fBorderWidth[side]);
        box->fPadding[side] = Value(f.fPadding[side]);
    }
}

int32_t HorizontalEdges(const TEditorBoxFrame& f)
{
    return Value(f.fBorderWidth[kLeft]) + Value(f.fBorderWidth[kRight]) + Value(f.fPadding[kLeft]) +
           Value(f.fPadding[kRight]);
}

// Without a pane the page is not fitted to the screen.
bool FitsToScreen(TPageEditor* self)
{
    return self->fPane && (self->fPane->fSettings.fFlagA & TOVA_SETTINGS_FIT) != 0;
}

int32_t BrowserPref(TPageEditor* self, int32_t index)
{
    // Any missing link from pane to browser makes the preference read as 0.
    const TBrowser* browser = self->fPane && self->fPane->fClass ? self->fPane->fClass->fBrowser : nullptr;
    return browser ? browser->fPref.fValue[index] : 0;
}

// The nearest BLOCK above the item.
tova_pix ParentBlock(TPageEditor* self, tova_pix pix)
{
    const tova_pix parent = TPageEditor_FindAncestorByType(self, pix, TOVA_EDITOR_TYPEID_BLOCK);
    Check(parent != tova_pix_nil, "parent_block_pix");
    return parent;
}

tova_pix FloatBaseOf(TPageEditor* self, tova_pix pix)
{
    return TPageEditor_FindAncestorByType(self, pix, TOVA_EDITOR_TYPEID_FLOATBASE);
}

int32_t LayoutHeight(TPageEditor* self)
{
    return self->fPageLayout ? self->fPageLayout->fCanvasHeight : 0;
}

// Height of the root block's box against which percentages are taken.
int32_t RootHeight(TPageEditor* self, const TEditorBlockItem& root)
{
    const TEditorBlockBoxStyle box = BoxOf(self, root.fBoxStyle);
    // Margins and borders come off the canvas height but the padding stays in, so the result is
    // the padding box. It is never negative.
    const int32_t h = LayoutHeight(self) - root.fMarginTop - root.fMarginBottom - box.fBorderWidth[kTop] -
                      box.fBorderWidth[kBottom];
    return h < 0 ? 0 : h;
}

// The paragraph that holds an item and the box height of its block.
void ParagraphSize(TPageEditor* self, tova_pix item, int32_t* out_width, int32_t* out_height)
{
    *out_width = *out_height = -1;
    // Both sizes stay -1 without a paragraph. The height is the one kept in the block's box
    // record, not its laid-out height, so it is -1 when the style left it automatic.
    const tova_pix para = TPageEditor_FindAncestorByType(self, item, TOVA_EDITOR_TYPEID_PARAGRAPH);
    if (para == tova_pix_nil)
        return;
    *out_width = ReadItem<TEditorParagraphItem>(self, para).fWidth;
    const tova_pix block = TPageEditor_FindAncestorByType(self, para, TOVA_EDITOR_TYPEID_BLOCK);
    if (block != tova_pix_nil)
        *out_height = BoxOf(self, ReadItem<TEditorBlockItem>(self, block).fBoxStyle).fHeight;
}

}  // namespace

// Every field gets a default first and the style then overrides what it names. Nothing is resolved
// yet: percentages, auto and inherit stay as they are. A null view gives the defaults alone.
void TPageEditor_FillBoxFrame(TPageEditor*, const TElementStyleView* in_view, TEditorBoxFrame* out_frame)
{
    TEditorBoxFrame& f = *out_frame;
    static const uint8_t kMargins[4] = {TOVA_STYLE_NAME_MARGIN_TOP, TOVA_STYLE_NAME_MARGIN_RIGHT,
                                        TOVA_STYLE_NAME_MARGIN_BOTTOM, TOVA_STYLE_NAME_MARGIN_LEFT};
    static const uint8_t kBorders[4] = {TOVA_STYLE_NAME_BORDER_TOP_WIDTH, TOVA_STYLE_NAME_BORDER_RIGHT_WIDTH,
                                        TOVA_STYLE_NAME_BORDER_BOTTOM_WIDTH, TOVA_STYLE_NAME_BORDER_LEFT_WIDTH};
    static const uint8_t kStyles[4] = {TOVA_STYLE_NAME_BORDER_TOP_STYLE, TOVA_STYLE_NAME_BORDER_RIGHT_STYLE,
                                       TOVA_STYLE_NAME_BORDER_BOTTOM_STYLE, TOVA_STYLE_NAME_BORDER_LEFT_STYLE};
    static const uint8_t kPaddings[4] = {TOVA_STYLE_NAME_PADDING_TOP, TOVA_STYLE_NAME_PADDING_RIGHT,
                                         TOVA_STYLE_NAME_PADDING_BOTTOM, TOVA_STYLE_NAME_PADDING_LEFT};
    for (int32_t side = 0; side < 4; ++side) {
        f.fMargin[side] = Px(kMargins[side], 0);
        f.fBorderWidth[side] = Px(kBorders[side], kMediumBorder);
        f.fPadding[side] = Px(kPaddings[side], 0);
        f.fBorderStyle[side] = TOVA_STYLE_ENUM_NONE;
    }
    f.fWidth = Auto(TOVA_STYLE_NAME_WIDTH);
    f.fHeight = Auto(TOVA_STYLE_NAME_HEIGHT);
    // A maximum of INT_MAX and a minimum of 0 let later clamps run without asking whether the
    // style set a limit.
    f.fMaxWidth = Px(TOVA_STYLE_NAME_MAX_WIDTH, INT_MAX);
    f.fMinWidth = Px(TOVA_STYLE_NAME_MIN_WIDTH, 0);
    f.fMaxHeight = Px(TOVA_STYLE_NAME_MAX_HEIGHT, INT_MAX);
    f.fMinHeight = Px(TOVA_STYLE_NAME_MIN_HEIGHT, 0);
    f.fLeft = Auto(TOVA_STYLE_NAME_LEFT);
    f.fRight = Auto(TOVA_STYLE_NAME_RIGHT);
    f.fTop = Auto(TOVA_STYLE_NAME_TOP);
    f.fBottom = Auto(TOVA_STYLE_NAME_BOTTOM);
    if (!in_view)
        return;
    for (int32_t side = 0; side < 4; ++side) {
        CopyTuple(in_view, kMargins[side], &f.fMargin[side]);
        CopyTuple(in_view, kBorders[side], &f.fBorderWidth[side]);
        CopyTuple(in_view, kPaddings[side], &f.fPadding[side]);
        int32_t keyword = 0;
        if (TElementStyle_TupleEnum(in_view, kStyles[side], &keyword))
            f.fBorderStyle[side] = keyword;
    }
    TStyleTuple* sizes[] = {&f.fWidth, &f.fHeight, &f.fMaxWidth, &f.fMinWidth, &f.fMaxHeight,
                            &f.fMinHeight, &f.fLeft, &f.fRight, &f.fTop, &f.fBottom};
    for (TStyleTuple* t : sizes)
        CopyTuple(in_view, t->fName, t);
}

// Brings borders, paddings and size limits to pixels, and margins unless they are auto. Width,
// height and the four offsets are left to the caller because they depend on the kind of box. The
// answer tells whether any percentage was used, so that the result depends on the containing size.
tova_bool TPageEditor_ResolveBoxFrame(TPageEditor* self, TEditorBoxFrame* inout_frame, int32_t in_width,
                                      int32_t in_height, const TEditorBlockItem* in_parent,
                                      const TEditorBlockBoxStyle* in_parent_box)
{
    TEditorBoxFrame& f = *inout_frame;
    TEditorBlockBoxStyle none{};
    const TEditorBlockBoxStyle& pb = in_parent_box ? *in_parent_box : none;
    bool percent = false;
    for (int32_t side = 0; side < 4; ++side) {
        // A side whose style is none or hidden takes no room, whatever width is named; this also
        // removes the default width of sides without a border.
        if (f.fBorderStyle[side] == TOVA_STYLE_ENUM_NONE || f.fBorderStyle[side] == TOVA_STYLE_ENUM_HIDDEN)
            Set(&f.fBorderWidth[side], 0);
        else if (IsInherit(f.fBorderWidth[side]))
            Set(&f.fBorderWidth[side], pb.fBorderWidth[side]);
        // Percentages on all four sides refer to the width, so a top margin of 10 percent in a 300
        // by 100 container is 30. Auto margins stay, as flow and positioned boxes solve them
        // differently.
        if (!IsAuto(f.fMargin[side]))
            percent |= ResolveLength(self, &f.fMargin[side], in_width, ParentMargin(in_parent, side));
        percent |= ResolveLength(self, &f.fPadding[side], in_width, pb.fPadding[side]);
    }
    percent |= ResolveLength(self, &f.fMinWidth, in_width, pb.fMinWidth);
    percent |= ResolveLength(self, &f.fMaxWidth, in_width, pb.fMaxWidth);
    percent |= ResolveLength(self, &f.fMinHeight, in_height, pb.fMinHeight);
    percent |= ResolveLength(self, &f.fMaxHeight, in_height, pb.fMaxHeight);
    // The minimum wins over a smaller maximum: max 100 with min 150 gives 150 for both.
    // ResolvePositionedBox needs this order for its clamping to settle.
    if (Value(f.fMaxWidth) < Value(f.fMinWidth))
        Set(&f.fMaxWidth, Value(f.fMinWidth));
    if (Value(f.fMaxHeight) < Value(f.fMinHeight))
        Set(&f.fMaxHeight, Value(f.fMinHeight));
    return percent;
}

// Solves the width of a box in normal flow: margins, borders, paddings and content together fill
// the parent's content width. The answer is whether the width was automatic, which also decides
// how the box is fitted to a narrow screen.
tova_bool TPageEditor_ResolveFlowBox(TPageEditor* self, const TElementStyleView* in_view, TEditorBlockItem* inout_block,
                                     TEditorBlockBoxStyle* inout_box, const TEditorBlockItem* in_parent,
                                     const TEditorBlockBoxStyle* in_parent_box, tova_pix in_parent_pix)
{
    TEditorBoxFrame f;
    TPageEditor_FillBoxFrame(self, in_view, &f);
    const int32_t parent_width = in_parent->fContentWidth;
    (void)TPageEditor_ResolveBoxFrame(self, &f, parent_width, in_parent_box->fHeight, in_parent, in_parent_box);
    // The flag may be left from an earlier pass, so it is cleared and set again only when the
    // parent's width is still open.
    inout_block->fBlockFlag &= ~TOVA_EDITOR_BLOCK_AUTOWIDTH;
    bool automatic = false;
    int32_t available = parent_width;
    TStyleTuple& ml = f.fMargin[kLeft];
    TStyleTuple& mr = f.fMargin[kRight];
    int32_t width = 0;
    // A parent of automatic width has no content width to measure against. Widths that would need
    // it become -1 with the flag set, only a width with its own number stands, and the parent's
    // width limit serves as the available room.
    if (in_parent->fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) {
        available = TPageEditor_ParentAvailableWidth(self, in_parent_pix);
        if (IsPercent(f.fWidth) || IsInherit(f.fWidth) || IsAuto(f.fWidth)) {
            width = -1;
            inout_block->fBlockFlag |= TOVA_EDITOR_BLOCK_AUTOWIDTH;
            automatic = true;
        } else {
            width = Value(f.fWidth);
        }
        if (IsAuto(ml))
            Set(&ml, 0);
        if (IsAuto(mr))
            Set(&mr, 0);
    } else {
        Check(parent_width >= 0, "parent_width >= 0");
        const bool width_auto = IsAuto(f.fWidth);
        if (IsPercent(f.fWidth))
            Scale(self, &f.fWidth, parent_width);
        else if (IsInherit(f.fWidth))
            Set(&f.fWidth, parent_width);
        automatic = width_auto;
        const int32_t edges = HorizontalEdges(f);
        // The number of unknowns in the width equation picks the case below: none, exactly one, or
        // two and more.
        const int32_t autos = int32_t(IsAuto(ml)) + int32_t(IsAuto(mr)) + int32_t(width_auto);
        const int32_t room = parent_width - edges;
        // Nothing is free, so the right margin gives way and the named one is ignored. In a parent
        // of 500 with edges 20, left margin 10 and width 300, it becomes 480 - 10 - 300 = 170, and
        // it may turn negative.
        if (autos == 0) {
            width = Value(f.fWidth);
            Set(&mr, room - Value(ml) - width);
        } else if (autos == 1) {
            if (width_auto)
                width = room - Value(ml) - Value(mr);
            else if (IsAuto(ml))
                width = Value(f.fWidth), Set(&ml, room - Value(mr) - width);
            else
                width = Value(f.fWidth), Set(&mr, room - Value(ml) - width);
        } else if (width_auto) {
            // An automatic width takes all the room, so auto margins beside it count as zero.
            if (IsAuto(ml))
                Set(&ml, 0);
            if (IsAuto(mr))
                Set(&mr, 0);
            width = room - Value(ml) - Value(mr);
        } else {
            width = Value(f.fWidth);
            // Both margins are auto and the box is centred, the odd pixel going right: a rest of 5
            // gives 2 and 3. A box wider than the room gets 0 on both sides.
            const int32_t rest = room - width;
            const int32_t left = rest / 2;
            Set(&ml, left < 0 ? 0 : left);
            Set(&mr, rest - left < 0 ? 0 : rest - left);
        }
        // Edges and margins larger than the parent would leave a negative width, and negative
        // values are kept for widths not yet known.
        if (width < 0)
            width = 0;
    }
    if (IsAuto(f.fMargin[kTop]))
        Set(&f.fMargin[kTop], 0);
    if (IsAuto(f.fMargin[kBottom]))
        Set(&f.fMargin[kBottom], 0);
    // A percentage of an unknown parent height has no meaning, so the height becomes automatic.
    // This must precede the scaling below.
    if (IsPercent(f.fHeight) && in_parent_box->fHeight < 1)
        f.fHeight = Auto(TOVA_STYLE_NAME_HEIGHT);
    CopyEdges(f, inout_block, inout_box);
    inout_block->fContentWidth = width;
    inout_box->fMaxWidth = Value(f.fMaxWidth);
    inout_box->fMinWidth = Value(f.fMinWidth);
    inout_box->fMaxHeight = Value(f.fMaxHeight);
    inout_box->fMinHeight = Value(f.fMinHeight);
    // Fitting comes after the edges and limits are copied, because it works on the records and
    // reads the maximum width from them.
    if (FitsToScreen(self))
        TPageEditor_FitBlockToWidth(self, available, automatic, inout_block, inout_box);
    if (IsAuto(f.fHeight))
        inout_box->fHeight = -1;
    else if (IsPercent(f.fHeight))
        Scale(self, &f.fHeight, in_parent_box->fHeight), inout_box->fHeight = Value(f.fHeight);
    else
        inout_box->fHeight = Value(f.fHeight);
    return automatic;
}

// Solves a float's box. Unlike a flow box it does not fill its parent: auto margins are zero and
// an automatic width shrinks to the content. The given sizes stand in for an automatic width or
// height and are passed as -1 when there are none.
void TPageEditor_ResolveFloatBox(TPageEditor* self, const TElementStyleView* in_view, TEditorBlockItem* inout_block,
                                 TEditorBlockBoxStyle* inout_box, const TEditorBlockItem* in_parent,
                                 const TEditorBlockBoxStyle* in_parent_box, tova_pix in_parent_pix,
                                 int32_t in_given_width, int32_t in_given_height)
{
    TEditorBoxFrame f;
    TPageEditor_FillBoxFrame(self, in_view, &f);
    const int32_t parent_width = in_parent->fContentWidth;
    (void)TPageEditor_ResolveBoxFrame(self, &f, parent_width, in_parent_box->fHeight, in_parent, in_parent_box);
    for (TStyleTuple& m : f.fMargin)
        if (IsAuto(m))
            Set(&m, 0);
    inout_block->fBlockFlag &= ~TOVA_EDITOR_BLOCK_AUTOWIDTH;
    bool automatic = false;
    int32_t available = parent_width;
    int32_t width = 0;
    // Content decides the width, so the block starts at 0 with the flag set; a flow box uses -1 in
    // the same situation.
    const auto shrink = [&] {
        width = 0;
        inout_block->fBlockFlag |= TOVA_EDITOR_BLOCK_AUTOWIDTH;
        automatic = true;
    };
    // Under a parent of open width only a width with its own number counts. The given width is not
    // looked at in this branch.
    if (in_parent->fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) {
        available = TPageEditor_ParentAvailableWidth(self, in_parent_pix);
        if (IsPercent(f.fWidth) || IsInherit(f.fWidth) || IsAuto(f.fWidth))
            shrink();
        else
            width = Value(f.fWidth);
    } else if (IsPercent(f.fWidth)) {
        Scale(self, &f.fWidth, parent_width);
        width = Value(f.fWidth);
    } else if (IsAuto(f.fWidth)) {
        if (in_given_width > 0)
            width = in_given_width;
        else
            shrink();
    } else if (IsInherit(f.fWidth)) {
        width = parent_width;
    } else {
        width = Value(f.fWidth);
    }
    CopyEdges(f, inout_block, inout_box);
    inout_block->fContentWidth = width;
    inout_box->fMaxWidth = Value(f.fMaxWidth);
    inout_box->fMinWidth = Value(f.fMinWidth);
    inout_box->fMaxHeight = Value(f.fMaxHeight);
    inout_box->fMinHeight = Value(f.fMinHeight);
    if (FitsToScreen(self))
        TPageEditor_FitBlockToWidth(self, available, automatic, inout_block, inout_box);
    // A float's percentage height is kept as the number given.
    if (!IsAuto(f.fHeight))
        inout_box->fHeight = f.fHeight.uObject.fInteger;
    else
        inout_box->fHeight = in_given_height >= 1 ? in_given_height : -1;
}

// Solves one axis so that near offset, near margin, size, far margin and far offset add up to
// in_available, which excludes the box's borders and paddings. On return all five are in pixels,
// with -1 as the size when the content must decide. fDepends is raised where the container's size
// matters and is never cleared here.
void TPageEditor_SolvePositionEquation(int32_t in_available, int32_t in_reference, TEditorPositionEquation* inout_eq)
{
    TEditorPositionEquation& e = *inout_eq;
    TStyleTuple* parts[] = {e.fNearOffset, e.fNearMargin, e.fSize, e.fFarMargin, e.fFarOffset};
    // Percentages refer to in_reference, not to the smaller in_available. They must be pixels
    // before the sums below, where Value would ignore the unit.
    for (TStyleTuple* t : parts) {
        if (IsPercent(*t)) {
            const int64_t scaled = int64_t(Value(*t)) * in_reference / 100;
            Set(t, int32_t(scaled));
            e.fDepends = 1;
        }
    }
    const bool near_auto = IsAuto(*e.fNearOffset);
    const bool size_auto = IsAuto(*e.fSize);
    const bool far_auto = IsAuto(*e.fFarOffset);
    // Nothing fixes the box on this axis. Offsets of 0 are placeholders: the caller notes
    // beforehand that both were auto and leaves the float base's coordinate alone.
    if (near_auto && size_auto && far_auto) {
        Set(e.fNearOffset, 0);
        Set(e.fFarOffset, 0);
        Set(e.fSize, -1);
        if (IsAuto(*e.fNearMargin))
            Set(e.fNearMargin, 0);
        if (IsAuto(*e.fFarMargin))
            Set(e.fFarMargin, 0);
        return;
    }
    const auto at_least_zero = [](int32_t v) { return v < 0 ? 0 : v; };
    // At least one of offset or size is free to close the sum, so auto margins have nothing to
    // absorb and become 0.
    if (near_auto || size_auto || far_auto) {
        if (IsAuto(*e.fNearMargin))
            Set(e.fNearMargin, 0);
        if (IsAuto(*e.fFarMargin))
            Set(e.fFarMargin, 0);
        const int32_t room = in_available - Value(*e.fNearMargin) - Value(*e.fFarMargin);
        // The far side holds the box but its size is still unknown, so 0 is provisional.
        // AnchorPositionedBlock moves the box once it has been laid out.
        if (near_auto && size_auto) {
            Set(e.fNearOffset, 0);
            Set(e.fSize, -1);
            e.fDepends = 1;
        } else if (near_auto && far_auto) {
            // Offsets both auto with a known size put the box in the middle: room 101 and size 50
            // leave 51, split into 25 and 26.
            const int32_t spare = at_least_zero(room - Value(*e.fSize));
            Set(e.fNearOffset, spare / 2);
            Set(e.fFarOffset, spare - spare / 2);
        } else if (size_auto && far_auto) {
            Set(e.fFarOffset, 0);
            Set(e.fSize, -1);
        } else if (near_auto) {
            // One unknown takes what the others leave, never below 0. With 400 available, margins
            // of 10 and 10, far offset 30 and size 100, the near offset is 250.
            Set(e.fNearOffset, at_least_zero(room - Value(*e.fFarOffset) - Value(*e.fSize)));
            e.fDepends = 1;
        } else if (size_auto) {
            Set(e.fSize, at_least_zero(room - Value(*e.fFarOffset) - Value(*e.fNearOffset)));
            e.fDepends = 1;
        } else {
            // The near offset and the size already fix the box, so the derived far offset does not
            // raise fDepends.
            Set(e.fFarOffset, at_least_zero(room - Value(*e.fNearOffset) - Value(*e.fSize)));
        }
        return;
    }
    e.fDepends = 1;
    // Both offsets and the size are fixed, so only the margins can close the sum. The margins are
    // left out here, which makes `rest` the amount for both together.
    const int32_t rest = in_available - Value(*e.fFarOffset) - Value(*e.fNearOffset) - Value(*e.fSize);
    if (IsAuto(*e.fNearMargin)) {
        if (IsAuto(*e.fFarMargin)) {
            // Two auto margins centre the box between its offsets; a rest of 51 becomes 25 and 26.
            Set(e.fNearMargin, rest / 2);
            Set(e.fFarMargin, rest - rest / 2);
        } else {
            Set(e.fNearMargin, rest);
        }
    } else {
        Set(e.fNearMargin, 0);
        Set(e.fFarMargin, rest);
    }
}

// Resolves a positioned box on both axes. The two auto flags have to be taken before solving,
// since the solver overwrites the offsets with pixels. in_width and in_height are the containing
// block's padding box.
void TPageEditor_ResolvePositionedBox(TPageEditor* self, const TElementStyleView* in_view,
                                      const TEditorBlockItem* in_parent, const TEditorBlockBoxStyle* in_parent_box,
                                      int32_t in_width, int32_t in_height, TEditorBoxFrame* out_frame,
                                      tova_bool* out_horizontal_auto, tova_bool* out_vertical_auto,
                                      tova_bool* out_depends)
{
    TEditorBoxFrame& f = *out_frame;
    TPageEditor_FillBoxFrame(self, in_view, &f);
    bool depends = TPageEditor_ResolveBoxFrame(self, &f, in_width, in_height, in_parent, in_parent_box);
    *out_horizontal_auto = IsAuto(f.fLeft) && IsAuto(f.fRight);
    *out_vertical_auto = IsAuto(f.fTop) && IsAuto(f.fBottom);
    // One axis in the terms of the solver, so that a single loop can treat left to right and top
    // to bottom alike.
    struct Axis {
        TStyleTuple *near_margin, *far_margin, *size, *near_offset, *far_offset;
        int32_t available, reference, max, min;
    };
    const int32_t h_edges = HorizontalEdges(f);
    const int32_t v_edges = Value(f.fBorderWidth[kTop]) + Value(f.fBorderWidth[kBottom]) + Value(f.fPadding[kTop]) +
                            Value(f.fPadding[kBottom]);
    // The box's own borders and paddings come off the available length, while percentages still
    // refer to the full containing size.
    const Axis axes[2] = {
        {&f.fMargin[kLeft], &f.fMargin[kRight], &f.fWidth, &f.fLeft, &f.fRight, in_width - h_edges, in_width,
         Value(f.fMaxWidth), Value(f.fMinWidth)},
        {&f.fMargin[kTop], &f.fMargin[kBottom], &f.fHeight, &f.fTop, &f.fBottom, in_height - v_edges, in_height,
         Value(f.fMaxHeight), Value(f.fMinHeight)},
    };
    for (const Axis& a : axes) {
        // The min/max loop solves a copy again from the axis's own values.
        const TStyleTuple start[5] = {*a.near_margin, *a.far_margin, *a.size, *a.near_offset, *a.far_offset};
        // With offsets 0, auto width and margins, 800 available and a maximum of 500, the first
        // round gives 800. The second starts again with the size fixed at 500 and splits the
        // remaining 300 into margins of 150. A size of -1 is not raised to the minimum, as it is
        // not yet a length.
        for (int32_t round = 0; round < 3; ++round) {
            TEditorPositionEquation eq{a.near_margin, a.far_margin, a.size, a.near_offset, a.far_offset, 0};
            TPageEditor_SolvePositionEquation(a.available, a.reference, &eq);
            depends |= eq.fDepends != 0;
            const int32_t size = Value(*a.size);
            int32_t fixed = -1;
            if (size > a.max)
                fixed = a.max;
            else if (size >= 0 && size < a.min)
                fixed = a.min;
            if (fixed < 0)
                break;
            *a.near_margin = start[0];
            *a.far_margin = start[1];
            *a.size = Px(start[2].fName, fixed);
            *a.near_offset = start[3];
            *a.far_offset = start[4];
        }
    }
    *out_depends = depends;
}

// Records how wide a block of automatic width may become; any other block gets INT_MAX, meaning no
// limit. Its children later read the value through ParentAvailableWidth, so it must be set before
// they are formatted.
tova_bool TPageEditor_SetWidthLimit(TPageEditor* self, tova_pix in_block, const TEditorBlockItem* in_record,
                                    tova_pix in_parent, int32_t in_extra_left, int32_t in_extra_right)
{
    if (!(in_record->fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH))
        return TPageEditor_SetBlockWidthLimit(self, in_block, INT_MAX);
    int32_t limit = INT_MAX;
    if (in_parent != tova_pix_nil) {
        // A parent that is itself open passes on its own limit, because its content width is not
        // known yet.
        const auto parent = ReadItem<TEditorBlockItem>(self, in_parent);
        limit = (parent.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) ? TPageEditor_ParentAvailableWidth(self, in_parent)
                                                                   : parent.fContentWidth;
    }
    // An unlimited parent must be handled before the subtraction; INT_MAX less some edges would
    // look like a real limit.
    if (limit == INT_MAX)
        return TPageEditor_SetBlockWidthLimit(self, in_block, INT_MAX);
    if (in_record->fBoxStyle != tova_pix_nil) {
        const TEditorBlockBoxStyle box = BoxOf(self, in_record->fBoxStyle);
        limit -= box.fBorderWidth[kLeft] + box.fBorderWidth[kRight] + box.fPadding[kLeft] + box.fPadding[kRight];
    }
    // What remains is for the content alone. A parent of 300 with borders 1 and 1, paddings 5 and
    // 5 and a left margin of 10 leaves 278. The extra values are the offsets of a positioned box.
    limit -= in_record->fMarginLeft + in_record->fMarginRight + in_extra_left + in_extra_right;
    return TPageEditor_SetBlockWidthLimit(self, in_block, limit);
}

// Reads what SetWidthLimit stored for the parent; no parent means no limit.
int32_t TPageEditor_ParentAvailableWidth(TPageEditor* self, tova_pix in_parent)
{
    return in_parent == tova_pix_nil ? INT_MAX : TPageEditor_BlockWidthLimit(self, in_parent);
}

// Narrows a block to the available width of a fitted page by cutting its edges first and its
// content last. It changes the caller's records only, so they must still be stored.
void TPageEditor_FitBlockToWidth(TPageEditor* self, int32_t in_available, tova_bool in_automatic,
                                 TEditorBlockItem* inout_block, TEditorBlockBoxStyle* inout_box)
{
    TEditorBlockItem& b = *inout_block;
    TEditorBlockBoxStyle& box = *inout_box;
    // Negative margins are removed even when the block fits, because this comes before the early
    // return.
    if (b.fMarginLeft < 0)
        b.fMarginLeft = 0;
    if (b.fMarginRight < 0)
        b.fMarginRight = 0;
    int32_t edges = box.fPadding[kLeft] + box.fPadding[kRight] + box.fBorderWidth[kLeft] + box.fBorderWidth[kRight] +
                    b.fMarginLeft + b.fMarginRight;
    const int32_t half = in_available / 2;
    // A block is left alone when it fits or the available width is unknown. If its width is
    // automatic, its edges must also stay within half: with 200 available, edges of 120 are cut
    // even around an empty box.
    if ((in_available < 0 || in_available >= edges + b.fContentWidth) && (!in_automatic || half >= edges))
        return;
    int32_t wanted = b.fContentWidth;
    // An automatic width gives no useful wish of its own, so the block asks for at least one line
    // height of its inline item, within its maximum width, and its edges may use at most half of
    // the room.
    if (in_automatic) {
        int32_t line = 0;
        if (b.fInline != tova_pix_nil) {
            TEditorInlineStyle style;
            TPageEditor_CopyStyleEx(self, ReadItem<TEditorInlineItem>(self, b.fInline).fStyle, &style,
                                    TOVA_EDITOR_STYLEEX_INLINE);
            line = style.fLineHeight;
        }
        if (wanted < line)
            wanted = line;
        if (wanted > box.fMaxWidth)
            wanted = box.fMaxWidth;
        if (edges > half)
            edges = half;
    }
    // Borders and paddings are changed in place in the box, but margins are separate fields and go
    // through this array; only left and right are written back.
    int32_t margins[4] = {b.fMarginTop, b.fMarginRight, b.fMarginBottom, b.fMarginLeft};
    b.fContentWidth =
        TPageEditor_ShrinkEdges(self, in_available, wanted, edges, box.fBorderWidth, box.fPadding, margins);
    b.fMarginRight = margins[kRight];
    b.fMarginLeft = margins[kLeft];
    // The content still decides the width of such a block, so the computed number is dropped and
    // only the smaller edges remain.
    if (b.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH)
        b.fContentWidth = 0;
}

// Cuts left and right edges to the room beside the wanted content width and answers the content
// width that results. Borders are kept longest, then paddings, then margins. Top and bottom keep
// their values unless the preference below clears nothing but left and right as well.
int32_t TPageEditor_ShrinkEdges(TPageEditor* self, int32_t in_available, int32_t in_wanted, int32_t in_max_edges,
                                int32_t inout_borders[4], int32_t inout_paddings[4], int32_t inout_margins[4])
{
    // The edges may use what the content leaves, between 0 and in_max_edges.
    int32_t room = in_available - in_wanted;
    if (room > in_max_edges)
        room = in_max_edges;
    if (room < 0)
        room = 0;
    int32_t* border = inout_borders;
    int32_t* padding = inout_paddings;
    int32_t* margin = inout_margins;
    const auto clear = [&](int32_t* pair) { pair[kLeft] = pair[kRight] = 0; };
    const int32_t borders = border[kLeft] + border[kRight];
    // Even the borders do not fit, so paddings and margins go and the borders shrink in
    // proportion. Borders of 4 and 4 in a room of 5 become 2 and 3. Where both sides have a
    // border, each keeps at least one pixel, even if the content must give way.
    if (borders > 0 && room < borders) {
        if (room <= 1)
            room = border[kLeft] != 0 && border[kRight] != 0 ? 2 : 1;
        int32_t left = int32_t(int64_t(border[kLeft]) * room / borders);
        if (left < 1)
            left = 1;
        border[kLeft] = left;
        border[kRight] = room - left;
        clear(padding);
        clear(margin);
    } else {
        room -= borders;
        const int32_t paddings = padding[kLeft] + padding[kRight];
        const int32_t gaps = margin[kLeft] + margin[kRight];
        // Borders fit but the paddings do not: the margins go and the paddings share the rest.
        // Paddings of 15 and 5 in a room of 10 become 7 and 3.
        if (paddings > 0 && room < paddings) {
            padding[kLeft] = int32_t(int64_t(room) * padding[kLeft] / paddings);
            padding[kRight] = room - padding[kLeft];
            clear(margin);
        } else if (gaps >= 1 && room - paddings < gaps) {
            // Only the margins are too wide, so they split what borders and paddings leave in
            // their old proportion.
            margin[kLeft] = int32_t(int64_t(room - paddings) * margin[kLeft] / gaps);
            margin[kRight] = room - paddings - margin[kLeft];
        }
    }
    // The preference removes horizontal paddings and margins altogether. It is applied before the
    // rest is measured, so the content can use the width gained.
    if (BrowserPref(self, kPrefNoFitEdges) != 0) {
        clear(padding);
        clear(margin);
    }
    const int32_t rest = in_available - border[kLeft] - border[kRight] - padding[kLeft] - padding[kRight] -
                         margin[kLeft] - margin[kRight];
    // The content gets its wish or whatever the remaining edges leave, whichever is smaller.
    return in_wanted < rest ? in_wanted : rest;
}

void TPageEditor_SetRelativeOffsets(TPageEditor*, const TEditorBlockItem* in_block, const TElementStyleView* in_view,
                                    TEditorBlockExStyle* inout_record)
{
    // The offsets are zeroed first, so a block that is no longer relative does not keep those of
    // an earlier pass.
    inout_record->fOffsetLeft = 0;
    inout_record->fOffsetTop = 0;
    if (in_block->fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE) {
        inout_record->fOffsetLeft = TElementStyle_Left(in_view, nullptr);
        inout_record->fOffsetTop = TElementStyle_Top(in_view, nullptr);
    }
}

namespace {

// The records of a block and of its nearest BLOCK ancestor, read in.
struct BlockInParent {
    tova_pix fBlockPix;
    tova_pix fParentPix;
    TEditorBlockItem fBlock;
    TEditorBlockItem fParent;
    TEditorBlockBoxStyle fBox;
    TEditorBlockBoxStyle fParentBox;
};

// Runs `work` on the element's block and its parent with the element's
// computed style open; 1 without a parent block.
template <typename Work>
tova_bool WithBlockInParent(TPageEditor* self, tova_pix in_element, tova_pix in_block, Work work)
{
    BlockInParent b;
    b.fBlockPix = in_block;
    b.fParentPix = ParentBlock(self, in_block);
    // Without a parent there is no width to resolve against; the block is left as it is and the
    // pass goes on.
    if (b.fParentPix == tova_pix_nil)
        return tova_true;
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        b.fBlock = ReadItem<TEditorBlockItem>(self, b.fBlockPix);
        b.fParent = ReadItem<TEditorBlockItem>(self, b.fParentPix);
        b.fBox = BoxOf(self, b.fBlock.fBoxStyle);
        b.fParentBox = BoxOf(self, b.fParent.fBoxStyle);
        return work(view, b);
    });
}

// The relative offsets into the block's extended record, stored again.
void StoreRelativeOffsets(TPageEditor* self, TEditorBlockItem* block, const TElementStyleView* view)
{
    // The new reference is put only into the caller's copy of the block, so this has to run before
    // StoreBox writes that copy back.
    TEditorBlockExStyle ex = ExOf(self, block->fExStyle);
    TPageEditor_SetRelativeOffsets(self, block, view, &ex);
    tova_pix ref = block->fExStyle;
    TPageEditor_StoreStyleEx(self, &ref, &ex);
    block->fExStyle = ref;
}

// The float base of a positioned box takes the resolved left and top unless
// both offsets of the axis were auto.
void PlaceFloatBase(TPageEditor* self, tova_pix fb, bool h_auto, int32_t left, bool v_auto, int32_t top,
                    bool delay_absolute)
{
    EditItem<TEditorFloatBaseItem>(self, fb, [&](TEditorFloatBaseItem* r) {
        // The low four bits of the flag hold the kind of positioning. Only an absolute base is
        // marked for delayed formatting.
        if (delay_absolute && (r->fFlag & 0xF) == TOVA_EDITOR_FLOATBASE_ABSOLUTE)
            r->fFlag |= TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT;
        // A resolved coordinate replaces the item the base was placed against, so that reference
        // is cleared with it. When both offsets were auto, the coordinate and its reference stay,
        // and the box remains where the flow put it.
        if (!h_auto) {
            r->fX = left;
            r->fCoordRelativeToX = tova_pix_nil;
        }
        if (!v_auto) {
            r->fY = top;
            r->fCoordRelativeToY = tova_pix_nil;
        }
    });
}

int32_t TextIndent(TPageEditor* self, const TElementStyleView* view, int32_t reference)
{
    // Without a tuple, or with inherit, the indent is 0.
    TStyleTuple t = Px(TOVA_STYLE_NAME_TEXT_INDENT, 0);
    CopyTuple(view, TOVA_STYLE_NAME_TEXT_INDENT, &t);
    (void)ResolveLength(self, &t, reference, 0);
    return Value(t);
}

}  // namespace

// The parent's record must already hold this pass's width. The relative offsets go in before the
// block is stored, and the width limit comes last because it is computed from the finished margins
// and edges.
tova_bool TPageEditor_FormatFlowBlockStyle(TPageEditor* self, tova_pix in_element)
{
    const tova_pix block_pix = ReadItem<TEditorElementItem>(self, in_element).fBox;
    return WithBlockInParent(self, in_element, block_pix, [&](const TElementStyleView* view, BlockInParent& b) {
        (void)TPageEditor_ResolveFlowBox(self, view, &b.fBlock, &b.fBox, &b.fParent, &b.fParentBox, b.fParentPix);
        b.fBox.fTextIndent = TextIndent(self, view, b.fParent.fContentWidth);
        StoreRelativeOffsets(self, &b.fBlock, view);
        StoreBox(self, b.fBlockPix, &b.fBlock, &b.fBox);
        return TPageEditor_SetWidthLimit(self, b.fBlockPix, &b.fBlock, b.fParentPix, 0, 0);
    });
}

// No replacement sizes exist for a plain float, hence -1 for both, so an automatic width shrinks
// to the content. Text indent and relative offsets are not touched here.
tova_bool TPageEditor_FormatFloatBlockStyle(TPageEditor* self, tova_pix in_element)
{
    const tova_pix block_pix = ReadItem<TEditorElementItem>(self, in_element).fBox;
    return WithBlockInParent(self, in_element, block_pix, [&](const TElementStyleView* view, BlockInParent& b) {
        TPageEditor_ResolveFloatBox(self, view, &b.fBlock, &b.fBox, &b.fParent, &b.fParentBox, b.fParentPix, -1, -1);
        StoreBox(self, b.fBlockPix, &b.fBlock, &b.fBox);
        return TPageEditor_SetWidthLimit(self, b.fBlockPix, &b.fBlock, b.fParentPix, 0, 0);
    });
}

// Finds the block a positioned box is measured against and the size of its padding box. Results
// stay -1 and nil when there is no such block.
void TPageEditor_ContainingBlockSize(TPageEditor* self, tova_pix in_float_base, int32_t* out_width,
                                     int32_t* out_height, tova_pix* out_block)
{
    *out_width = *out_height = -1;
    *out_block = tova_pix_nil;
    // A float base without its own reference is measured against the topmost one.
    tova_pix cb = ReadItem<TEditorFloatBaseItem>(self, in_float_base).fCoordRelativeTo;
    if (cb == tova_pix_nil)
        cb = TPageEditor_TopFloatBase(self);
    Check(cb != tova_pix_nil, "cont_pix");
    if (cb == tova_pix_nil)
        return;
    // A float base only places a block; the size belongs to the block that is its first child.
    if (TPageEditor_ItemTypeID(self, cb) == TOVA_EDITOR_TYPEID_FLOATBASE) {
        cb = TTree_FirstChild(&self->fTree, cb);
        if (cb == tova_pix_nil)
            return;
    } else {
        Check(TPageEditor_ItemTypeID(self, cb) == TOVA_EDITOR_TYPEID_BLOCK,
              "item->uObject.fType->fID == TOVA_EDITOR_TYPEID_BLOCK");
        // An absolute box directly in the page takes the page root block as
        // its containing block, which is not relatively positioned.
        const TEditorBlockItem held = ReadItem<TEditorBlockItem>(self, cb);
        Check(held.fBlockType == kBlockTypeRoot || (held.fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE) != 0,
              "item->uBlock.fBlockFlag & TOVA_EDITOR_BLOCK_RELATIVE");
    }
    if (TPageEditor_ItemTypeID(self, cb) != TOVA_EDITOR_TYPEID_BLOCK)
        return;
    const auto block = ReadItem<TEditorBlockItem>(self, cb);
    const TEditorBlockBoxStyle box = BoxOf(self, block.fBoxStyle);
    // The root block's size comes from its content width and the canvas, so it is known before
    // layout. An open root width stays -1 and is not padded into a seeming length.
    if (block.fBlockType == kBlockTypeRoot) {
        *out_width = block.fContentWidth < 0 ? -1 : block.fContentWidth + box.fPadding[kLeft] + box.fPadding[kRight];
        *out_height = RootHeight(self, block);
    } else {
        // Any other container is measured by its laid-out size without borders, so the numbers are
        // right only after it has been laid out. This is why boxes that depend on it are formatted
        // later. Borders wider than the box give 0.
        const int32_t w = block.fWidth - box.fBorderWidth[kLeft] - box.fBorderWidth[kRight];
        const int32_t h = block.fHeight - box.fBorderWidth[kTop] - box.fBorderWidth[kBottom];
        *out_width = w < 0 ? 0 : w;
        *out_height = h < 0 ? 0 : h;
    }
    *out_block = cb;
}

// Finds the size an element's percentages refer to, choosing the route by how the element is bound
// to its box. Unknown sizes stay -1, and the item is set only where a containing block is found.
void TPageEditor_ElementContainingSize(TPageEditor* self, tova_pix in_element, int32_t* out_width,
                                       int32_t* out_height, tova_pix* out_item)
{
    *out_width = *out_height = -1;
    *out_item = tova_pix_nil;
    const auto element = ReadItem<TEditorElementItem>(self, in_element);
    const int32_t kind = element.fBindType;
    const tova_pix box = element.fBox;
    if (box == tova_pix_nil)
        return;
    switch (kind) {
    case 5:
    case 14: {
        // The box stands under its own float base, which leads straight to the containing block.
        const tova_pix fb = FloatBaseOf(self, box);
        if (fb != tova_pix_nil)
            TPageEditor_ContainingBlockSize(self, fb, out_width, out_height, out_item);
        return;
    }
    case 8:
    case 21:
    case 25:
    case 29:
    case 11:
    case 24:
    case 28:
    case 32:
        // The box lies in a line of text, so the paragraph gives the width and no containing item
        // is reported.
        ParagraphSize(self, box, out_width, out_height);
        return;
    case 9:
    case 22:
    case 26:
    case 30: {
        const tova_pix fb = FloatBaseOf(self, box);
        // A float is taken out of the text, but its mark stays where it was anchored; the
        // paragraph around the mark gives the size.
        const tova_pix mark = fb == tova_pix_nil ? tova_pix_nil : ReadItem<TEditorFloatBaseItem>(self, fb).fFloatMark;
        if (mark != tova_pix_nil)
            ParagraphSize(self, mark, out_width, out_height);
        return;
    }
    case 10:
    case 23:
    case 27:
    case 31: {
        // The search starts from the block around the box and goes up from there to the float base
        // that holds it.
        const tova_pix block = TPageEditor_FindAncestorByType(self, box, TOVA_EDITOR_TYPEID_BLOCK);
        const tova_pix fb = block == tova_pix_nil ? tova_pix_nil : FloatBaseOf(self, block);
        if (fb != tova_pix_nil)
            TPageEditor_ContainingBlockSize(self, fb, out_width, out_height, out_item);
        return;
    }
    case 13: {
        const tova_pix fb = FloatBaseOf(self, box);
        const tova_pix mark = fb == tova_pix_nil ? tova_pix_nil : ReadItem<TEditorFloatBaseItem>(self, fb).fFloatMark;
        const tova_pix holder =
            mark == tova_pix_nil ? tova_pix_nil : TPageEditor_FindAncestorByType(self, mark, TOVA_EDITOR_TYPEID_BLOCK);
        if (holder == tova_pix_nil)
            return;
        // Measured against the block that holds the float's mark, with its paddings included in
        // the width. A height below 1 is unknown and reported as -1, except for the root, which
        // uses the canvas.
        const auto block = ReadItem<TEditorBlockItem>(self, holder);
        const TEditorBlockBoxStyle b = BoxOf(self, block.fBoxStyle);
        *out_width = block.fContentWidth + b.fPadding[kLeft] + b.fPadding[kRight];
        *out_height = block.fBlockType == kBlockTypeRoot ? RootHeight(self, block) : (b.fHeight < 1 ? -1 : b.fHeight);
        *out_item = holder;
        return;
    }
    default:
        Check(false, "tova_false");
        return;
    }
}

// Formats the block of a positioned element and places its float base. A box that depends on its
// container goes through here twice: the first call only marks it, the second does the work.
tova_bool TPageEditor_FormatPositionedBlockStyle(TPageEditor* self, tova_pix in_element)
{
    const tova_pix block_pix = ReadItem<TEditorElementItem>(self, in_element).fBox;
    Check(TPageEditor_ItemTypeID(self, block_pix) == TOVA_EDITOR_TYPEID_BLOCK,
          "TPageEditor_ItemTypeID(self, block_pix) == TOVA_EDITOR_TYPEID_BLOCK");
    const tova_pix parent_element = TPageEditor_ParentBlockElement(self, in_element);
    Check(parent_element != tova_pix_nil, "parent_elem_pix");
    const tova_pix fb = TTree_Parent(&self->fTree, block_pix);
    int32_t width = -1;
    int32_t height = -1;
    tova_pix cb = tova_pix_nil;
    TPageEditor_ElementContainingSize(self, in_element, &width, &height, &cb);
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, block_pix);
        TEditorBlockItem none{};
        // If no containing block was found, a zeroed record serves as the parent.
        const TEditorBlockItem parent = cb != tova_pix_nil ? ReadItem<TEditorBlockItem>(self, cb) : none;
        const TEditorBlockBoxStyle parent_box = BoxOf(self, parent.fBoxStyle);
        TEditorBoxFrame f;
        tova_bool h_auto = 0;
        tova_bool v_auto = 0;
        tova_bool depends = 0;
        TPageEditor_ResolvePositionedBox(self, view, &parent, &parent_box, width, height, &f, &h_auto, &v_auto,
                                         &depends);
        auto base = ReadItem<TEditorFloatBaseItem>(self, fb);
        // The container's size may not be final yet, so an absolute box that needs it gets the
        // delay mark and returns before anything is stored. Once the mark is set, the next call
        // passes this test and formats the box.
        if (depends && (base.fFlag & 0xF) == TOVA_EDITOR_FLOATBASE_ABSOLUTE &&
            !(base.fFlag & TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT)) {
            EditItem<TEditorFloatBaseItem>(self, fb,
                                           [](TEditorFloatBaseItem* r) { r->fFlag |= TOVA_EDITOR_FLOATBASE_DELAYEDFORMAT; });
            return tova_true;
        }
        TEditorBlockBoxStyle box = BoxOf(self, block.fBoxStyle);
        CopyEdges(f, &block, &box);
        block.fContentWidth = Value(f.fWidth);
        box.fHeight = Value(f.fHeight);
        // The solver's -1 means that the content decides the width, so the flag must match it in
        // both directions.
        if (block.fContentWidth < 0)
            block.fBlockFlag |= TOVA_EDITOR_BLOCK_AUTOWIDTH;
        else
            block.fBlockFlag &= ~TOVA_EDITOR_BLOCK_AUTOWIDTH;
        PlaceFloatBase(self, fb, h_auto, Value(f.fLeft), v_auto, Value(f.fTop), false);
        // This puts a new reference into the local block, which StoreBox then writes with the
        // rest.
        StoreRelativeOffsets(self, &block, view);
        StoreBox(self, block_pix, &block, &box);
        // The offsets reduce the limit of an automatic width: in a container of 400 with left 20
        // and right 30, 350 remain for margins, edges and content.
        return TPageEditor_SetWidthLimit(self, block_pix, &block, cb, Value(f.fLeft), Value(f.fRight));
    });
}

// Places a positioned element whose box is an inline item. Its size has already been settled in
// the inline style, so only the position is solved and only the float base changes.
tova_bool TPageEditor_FormatPositionedReplacedStyle(TPageEditor* self, tova_pix in_element)
{
    const tova_pix inline_pix = ReadItem<TEditorElementItem>(self, in_element).fBox;
    if (!IsType(self, inline_pix, TOVA_EDITOR_TYPEID_INLINE))
        return tova_true;
    const tova_pix para = ReadItem<TEditorInlineItem>(self, inline_pix).fParaItem;
    // The inline must sit in a paragraph inside two nested blocks under a float base. Any other
    // arrangement is left unchanged and counts as success.
    const tova_pix block = para == tova_pix_nil ? tova_pix_nil : TTree_Parent(&self->fTree, para);
    const tova_pix positioned = block == tova_pix_nil ? tova_pix_nil : TTree_Parent(&self->fTree, block);
    const tova_pix fb = positioned == tova_pix_nil ? tova_pix_nil : TTree_Parent(&self->fTree, positioned);
    if (fb == tova_pix_nil || !IsType(self, fb, TOVA_EDITOR_TYPEID_FLOATBASE))
        return tova_true;
    int32_t width = -1;
    int32_t height = -1;
    tova_pix cb = tova_pix_nil;
    TPageEditor_ElementContainingSize(self, in_element, &width, &height, &cb);
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        TEditorBoxFrame f;
        // Just the four offsets are taken from the style; its width and margins are already
        // contained in the inline record.
        TPageEditor_FillBoxFrame(self, nullptr, &f);
        CopyTuple(view, TOVA_STYLE_NAME_LEFT, &f.fLeft);
        CopyTuple(view, TOVA_STYLE_NAME_RIGHT, &f.fRight);
        CopyTuple(view, TOVA_STYLE_NAME_TOP, &f.fTop);
        CopyTuple(view, TOVA_STYLE_NAME_BOTTOM, &f.fBottom);
        TEditorInlineStyle istyle;
        TPageEditor_CopyStyleEx(self, ReadItem<TEditorInlineItem>(self, inline_pix).fStyle, &istyle,
                                TOVA_EDITOR_STYLEEX_INLINE);
        // The size is the outer one, with margins, borders and paddings. The frame's margins are
        // therefore zero and the full container width is passed as available, or the edges would
        // count twice.
        Set(&f.fWidth, istyle.fWidth + istyle.fMargin[kLeft] + istyle.fMargin[kRight] + istyle.fBorderWidth[kLeft] +
                           istyle.fBorderWidth[kRight] + istyle.fPadding[kLeft] + istyle.fPadding[kRight]);
        Set(&f.fHeight, istyle.fHeight + istyle.fMargin[kTop] + istyle.fMargin[kBottom] +
                            istyle.fBorderWidth[kTop] + istyle.fBorderWidth[kBottom] + istyle.fPadding[kTop] +
                            istyle.fPadding[kBottom]);
        // This has to be read before solving, which turns auto offsets into numbers.
        const bool h_auto = IsAuto(f.fLeft) && IsAuto(f.fRight);
        const bool v_auto = IsAuto(f.fTop) && IsAuto(f.fBottom);
        for (int32_t side = 0; side < 4; ++side)
            Set(&f.fMargin[side], 0);
        TEditorPositionEquation h{&f.fMargin[kLeft], &f.fMargin[kRight], &f.fWidth, &f.fLeft, &f.fRight, 0};
        TPageEditor_SolvePositionEquation(width, width, &h);
        TEditorPositionEquation v{&f.fMargin[kTop], &f.fMargin[kBottom], &f.fHeight, &f.fTop, &f.fBottom, 0};
        TPageEditor_SolvePositionEquation(height, height, &v);
        Check(cb != tova_pix_nil, "cont_pix != tova_pix_nil");
        PlaceFloatBase(self, fb, h_auto, Value(f.fLeft), v_auto, Value(f.fTop), true);
        return tova_true;
    });
}

// Moves a positioned block that is held by its right or bottom side. It uses the block's finished
// width and height, so it can run only after the block is laid out.
void TPageEditor_AnchorPositionedBlock(TPageEditor* self, tova_pix in_float_base)
{
    const tova_pix block_pix = TTree_FirstChild(&self->fTree, in_float_base);
    if (!IsType(self, block_pix, TOVA_EDITOR_TYPEID_BLOCK))
        return;
    const auto block = ReadItem<TEditorBlockItem>(self, block_pix);
    if (block.fElement == tova_pix_nil)
        return;
    const TEditorBlockBoxStyle box = BoxOf(self, block.fBoxStyle);
    (void)ReadComputedStyle(self, block.fElement, [&](const TElementStyleView* view) -> tova_bool {
        TEditorBoxFrame f;
        TPageEditor_FillBoxFrame(self, view, &f);
        // Only a shrinking width with a right offset and no left one is held by its right side;
        // by_bottom is the same on the vertical axis, with a negative height for automatic. In
        // other cases the first solution already stands.
        const bool by_right = (block.fBlockFlag & TOVA_EDITOR_BLOCK_AUTOWIDTH) && IsAuto(f.fLeft) && !IsAuto(f.fRight);
        const bool by_bottom = box.fHeight < 0 && IsAuto(f.fTop) && !IsAuto(f.fBottom);
        if (!by_right && !by_bottom)
            return tova_true;
        int32_t width = -1;
        int32_t height = -1;
        tova_pix cb = tova_pix_nil;
        TPageEditor_ElementContainingSize(self, block.fElement, &width, &height, &cb);
        Check(cb != tova_pix_nil, "cont_pix != tova_pix_nil");
        if (cb == tova_pix_nil)
            return tova_true;
        const auto container = ReadItem<TEditorBlockItem>(self, cb);
        const TEditorBlockBoxStyle cbox = BoxOf(self, container.fBoxStyle);
        // Only pixels and percentages are understood; a keyword or another unit counts as an
        // offset of 0.
        const auto offset = [](const TStyleTuple& t, int32_t reference) {
            const int32_t unit = t.fFlag & TOVA_STYLE_UNITMASK;
            if (!IsValue(t) || (unit != TOVA_STYLE_UNIT_PX && unit != TOVA_STYLE_UNIT_PERCENT))
                return 0;
            return unit == TOVA_STYLE_UNIT_PERCENT ? int32_t(int64_t(Value(t)) * reference / 100) : Value(t);
        };
        EditItem<TEditorFloatBaseItem>(self, in_float_base, [&](TEditorFloatBaseItem* r) {
            if (by_right) {
                const int32_t w = width + container.fMarginLeft + container.fMarginRight +
                                  cbox.fBorderWidth[kLeft] + cbox.fBorderWidth[kRight];
                // With a container 400 wide without margins or borders, a block 100 wide with
                // margins 5 and 5 and a right offset of 10 percent, x is 400 - 10 - 100 - 40 =
                // 250.
                r->fX = w - block.fMarginLeft - block.fMarginRight - block.fWidth - offset(f.fRight, width);
            }
            if (by_bottom) {
                const int32_t h = height + container.fMarginTop + container.fMarginBottom +
                                  cbox.fBorderWidth[kTop] + cbox.fBorderWidth[kBottom];
                r->fY = h - block.fMarginTop - block.fMarginBottom - block.fHeight - offset(f.fBottom, height);
            }
        });
        return tova_true;
    });
}

// Solves a flow block again for the width left between floats at its own height on the page. The
// block's fY must be set already, as the free span is looked up there.
tova_bool TPageEditor_FormatBesideFloatsStyle(TPageEditor* self, tova_pix in_element)
{
    tova_pix block_pix = ReadItem<TEditorElementItem>(self, in_element).fBox;
    if (IsType(self, block_pix, TOVA_EDITOR_TYPEID_BLOCK) &&
        ReadItem<TEditorBlockItem>(self, block_pix).fBlockType == 0xA0) {
        // A marquee's outer block stands three levels above its inner one.
        for (int i = 0; i < 3 && block_pix != tova_pix_nil; ++i)
            block_pix = TTree_Parent(&self->fTree, block_pix);
    }
    // The climb above changes block_pix only for a marquee, so a difference from the element's own
    // box tells that the outer block is meant.
    const bool marquee = block_pix != ReadItem<TEditorElementItem>(self, in_element).fBox;
    if (!IsType(self, block_pix, TOVA_EDITOR_TYPEID_BLOCK))
        return tova_true;
    const tova_pix parent_pix = ParentBlock(self, block_pix);
    if (parent_pix == tova_pix_nil)
        return tova_true;
    return ReadComputedStyle(self, in_element, [&](const TElementStyleView* view) -> tova_bool {
        TEditorBlockItem block = ReadItem<TEditorBlockItem>(self, block_pix);
        TEditorBlockItem parent = ReadItem<TEditorBlockItem>(self, parent_pix);
        int32_t left = 0;
        int32_t right = 0;
        TPageEditor_LineSpanAt(self, parent_pix, block.fY, &left, &right);
        // The parent's copy is narrowed to the free span and never stored, so ResolveFlowBox takes
        // the gap between the floats for the parent's width.
        parent.fContentWidth = right - left;
        TEditorBlockBoxStyle box = BoxOf(self, block.fBoxStyle);
        const TEditorBlockBoxStyle parent_box = BoxOf(self, parent.fBoxStyle);
        (void)TPageEditor_ResolveFlowBox(self, view, &block, &box, &parent, &parent_box, parent_pix);
        box.fTextIndent = TextIndent(self, view, right - left);
        // The solved margin counts from the start of the span: with a span from 120 to 400 and a
        // left margin of 10, x is 130.
        block.fX = block.fMarginLeft + left;
        // The full border-box width is set here as well, so it has to be built from the values
        // just solved.
        block.fWidth = box.fBorderWidth[kLeft] + box.fBorderWidth[kRight] + block.fContentWidth + box.fPadding[kLeft] +
                       box.fPadding[kRight];
        // The paddings are cleared only after they were counted in fWidth, so the outer block
        // keeps its full width while its own record holds none.
        if (marquee)
            for (int32_t& p : box.fPadding)
                p = 0;
        StoreBox(self, block_pix, &block, &box);
        return tova_true;
    });
}

}  // namespace tova2
