// Float bands: band lookup, clearance, free intervals, splitting and the placement of floats.
#include "tova/libwww/layout/tova_editor_floatband.h"

#include <climits>

#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"

namespace {

// Keeps the room beside floats as a list of bands from top to bottom, each with a left and a right
// edge that hold over its height. TPageEditor_FindFloatPosition only computes where a float goes;
// TPageEditor_AddFloat then cuts bands at the float's top and bottom and narrows those between. A
// band of negative height has no end and is not narrowed, so a narrowed band has one below it,
// which the clearance and next-change lookups rely on. Bands are read as copies, so changes go
// through EditBand.
TEditorFloatBand ReadBand(TPageEditor* e, tova_pix band) { return TPageEditor_CopyOf<TEditorFloatBand>(e, band); }

template <typename Change>
void EditBand(TPageEditor* e, tova_pix band, Change edit)
{
    TPageEditor_EditAs<TEditorFloatBand>(e, band, edit);
}

// The end of a band in 64 bits: the first band may start at INT_MIN with a
// height of up to INT_MAX.
int64_t BandEnd(const TEditorFloatBand& b) { return int64_t(b.fTop) + b.fHeight; }
// The top is not tested, so the caller must already know that the band starts at or above y. The
// end itself belongs to the next band.
bool Contains(const TEditorFloatBand& b, int32_t y) { return b.fHeight < 0 || int64_t(y) < BandEnd(b); }

tova_pix FirstBand(TPageEditor* e, tova_pix float_base)
{
    const tova_pix root = TPageEditor_Read(e, float_base, &TEditorFloatBase::fFloatRoot);
    return root ? TTree_FirstChild(&e->fTree, root) : tova_pix_nil;
}

uint32_t ClearMask(int32_t clear)
{
    switch (clear) {
    case TOVA_STYLE_ENUM_LEFT: return TOVA_EDITOR_BAND_LEFT;
    case TOVA_STYLE_ENUM_RIGHT: return TOVA_EDITOR_BAND_RIGHT;
    case TOVA_STYLE_ENUM_BOTH: return TOVA_EDITOR_BAND_LEFT | TOVA_EDITOR_BAND_RIGHT;
    default: return 0;
    }
}

// A float's side narrows a band: the left edge moves to the float's right
// side, or the right edge to its left side.
void Narrow(TEditorFloatBand* b, const TRect* rect, int32_t side)
{
    // The edge is set without comparing it with the old one, so the float added last decides it. A
    // left float at 10 with width 100 puts the left edge at 110.
    if (side == TOVA_EDITOR_FLOAT_SIDE_LEFT) {
        b->fBandFlag |= TOVA_EDITOR_BAND_LEFT;
        b->fLeft = rect->fX + rect->fWidth;
    } else {
        b->fBandFlag |= TOVA_EDITOR_BAND_RIGHT;
        b->fRight = rect->fX;
    }
}

}  // namespace

tova_pix TPageEditor_BandAt(TPageEditor* editor, tova_pix float_base, int32_t y)
{
    for (tova_pix band = FirstBand(editor, float_base); band; band = TTree_Next(&editor->fTree, band))
        if (Contains(ReadBand(editor, band), y)) return band;
    TOVA_ASSERT_MSG(false, "a float base whose bands end");
    return tova_pix_nil;
}

void TPageEditor_BandEdgesAt(TPageEditor* editor, tova_pix float_base, int32_t y, int32_t* out_left, int32_t* out_right)
{
    const tova_pix band = TPageEditor_BandAt(editor, float_base, y);
    const TEditorFloatBand b = band ? ReadBand(editor, band) : TEditorFloatBand{{}, 0, INT_MIN, INT_MAX, INT_MIN, -1};
    *out_left = b.fLeft;
    *out_right = b.fRight;
}

int32_t TPageEditor_Clearance(TPageEditor* editor, tova_pix float_base, int32_t y, int32_t clear)
{
    const uint32_t mask = ClearMask(clear);
    if (!mask) return 0;
    const tova_pix root = TPageEditor_Read(editor, float_base, &TEditorFloatBase::fFloatRoot);
    if (!root) return 0;
    // The walk goes upward from the last band, so the first hit is the lowest band with a float on
    // that side. If it ends at 150, y = 120 gives 30 and y = 200 gives 0.
    for (tova_pix band = TTree_LastChild(&editor->fTree, root); band; band = TTree_Prev(&editor->fTree, band)) {
        if (!(ReadBand(editor, band).fBandFlag & mask)) continue;
        const tova_pix below = TTree_Next(&editor->fTree, band);
        TOVA_ASSERT_MSG(below, "a float band without a band below it");
        if (!below) return 0;
        // A distance farther than a position holds is as far as it goes.
        const int64_t distance = int64_t(ReadBand(editor, below).fTop) - y;
        return distance <= 0 ? 0 : distance > INT_MAX ? INT_MAX : int32_t(distance);
    }
    return 0;
}

void TPageEditor_LineInterval(TPageEditor* editor, tova_pix block, int32_t y, int32_t* out_left, int32_t* out_right)
{
    // The point (0, y) of the block goes in and comes back as a point in the float base; dx later
    // turns band edges into block coordinates.
    int32_t dx = 0, dy = y;
    TPageEditor_OffsetInFloatBase(editor, block, &dx, &dy);
    int32_t band_left = INT_MIN, band_right = INT_MAX;
    const tova_pix base = TPageEditor_AncestorOfType(editor, block, TOVA_EDITOR_TYPEID_FLOATBASE);
    if (base) TPageEditor_BandEdgesAt(editor, base, dy, &band_left, &band_right);
    // An unlimited edge is left alone, as shifting it could overflow or turn it into a real limit.
    // With dx = 20 an edge at 110 becomes 90.
    if (band_left != INT_MIN) band_left -= dx;
    if (band_right != INT_MAX) band_right -= dx;

    const TEditorBlockBoxStyle* box = TPageEditor_LocateBlockBoxStyle(editor, block);
    const int32_t content_left = box->fBorderWidth[TOVA_EDITOR_SIDE_LEFT] + box->fPadding[TOVA_EDITOR_SIDE_LEFT];
    const int32_t inset_right = box->fBorderWidth[TOVA_EDITOR_SIDE_RIGHT] + box->fPadding[TOVA_EDITOR_SIDE_RIGHT];
    TPageEditor_UnlocateBlockBoxStyle(editor, block);
    const int32_t content_right = TPageEditor_Read(editor, block, &TEditorBlock::fWidth) - inset_right;

    const int32_t left = band_left > content_left ? band_left : content_left;
    int32_t right = band_right < content_right ? band_right : content_right;
    // Crossed edges give an empty interval at the left edge, not a negative width.
    if (right < left) right = left;
    *out_left = left;
    *out_right = right;
}

// The new band takes the part above y and the old one keeps the part below, so a caller's walk
// goes on from the same band. Splitting 0 to 100 at 30 returns 0 to 30 and leaves 30 to 100.
tova_pix TPageEditor_SplitBand(TPageEditor* editor, tova_pix band, int32_t y)
{
    const TEditorFloatBand old = ReadBand(editor, band);
    TOVA_ASSERT_MSG(old.fTop < y && Contains(old, y), "a band split outside the band");
    const tova_pix upper = TEditorItem_NewFloatBand(editor);
    if (!upper) return tova_pix_nil;
    const int64_t span = int64_t(y) - old.fTop;
    // A band from INT_MIN split at 0 spans 2147483648, one more than a height holds. The upper
    // band then starts at -2147483647 instead, so that its bottom still meets y.
    const int32_t height = span > INT_MAX ? INT_MAX : int32_t(span);
    const int32_t top = span > INT_MAX ? int32_t(int64_t(y) - INT_MAX) : old.fTop;
    EditBand(editor, upper, [&](TEditorFloatBand* b) {
        b->fBandFlag = old.fBandFlag;
        b->fLeft = old.fLeft;
        b->fRight = old.fRight;
        b->fTop = top;
        b->fHeight = height;
    });
    EditBand(editor, band, [&](TEditorFloatBand* b) {
        b->fTop = y;
        if (b->fHeight >= 0) b->fHeight -= height;
    });
    TTree_ChainChildBefore(&editor->fTree, TTree_Parent(&editor->fTree, band), band, upper);
    return upper;
}

tova_bool TPageEditor_AddFloat(TPageEditor* editor, tova_pix float_base, const TRect* rect, int32_t side)
{
    // 1. Every band wholly above the float is closed to later floats.
    tova_pix band = FirstBand(editor, float_base);
    while (band && !Contains(ReadBand(editor, band), rect->fY)) {
        EditBand(editor, band, [](TEditorFloatBand* b) { b->fBandFlag |= TOVA_EDITOR_BAND_ABOVE; });
        band = TTree_Next(&editor->fTree, band);
    }
    TOVA_ASSERT_MSG(band, "a float base whose bands end");
    if (!band) return tova_false;
    // Cutting here lets the float begin on a band edge. The split returns the part above, and the
    // current band now starts at the float's top.
    if (ReadBand(editor, band).fTop < rect->fY) {
        const tova_pix upper = TPageEditor_SplitBand(editor, band, rect->fY);
        if (!upper) return tova_false;
        EditBand(editor, upper, [](TEditorFloatBand* b) { b->fBandFlag |= TOVA_EDITOR_BAND_ABOVE; });
    }
    // 2. The bands the float covers wholly. A float reaching past the largest
    // height ends there: the band below it must still start at its bottom.
    const int64_t reach = int64_t(rect->fY) + rect->fHeight;
    const int64_t bottom = reach > INT_MAX ? INT_MAX : reach;
    for (; band; band = TTree_Next(&editor->fTree, band)) {
        const TEditorFloatBand b = ReadBand(editor, band);
        // A float from 100 to 150 on a single endless band stops here at once; step 3 then cuts at
        // 150 and narrows the upper part, leaving the endless rest as it was.
        if (b.fHeight < 0 || BandEnd(b) > bottom) break;
        EditBand(editor, band, [&](TEditorFloatBand* r) { Narrow(r, rect, side); });
    }
    // 3. The band that the float's bottom cuts.
    if (band && ReadBand(editor, band).fTop < bottom) {
        const tova_pix upper = TPageEditor_SplitBand(editor, band, int32_t(bottom));
        if (!upper) return tova_false;
        EditBand(editor, upper, [&](TEditorFloatBand* r) { Narrow(r, rect, side); });
    }
    return tova_true;
}

void TPageEditor_FindFloatPosition(TPageEditor* editor, tova_pix float_base, int32_t left_limit, int32_t right_limit,
                                   TRect* io_rect, int32_t side, int32_t clear, tova_bool* out_fills)
{
    int32_t y = io_rect->fY;
    if (clear != TOVA_STYLE_ENUM_NONE) y += TPageEditor_Clearance(editor, float_base, y, clear);
    io_rect->fY = y;

    const tova_pix first = TPageEditor_BandAt(editor, float_base, y);
    int32_t left = left_limit, right = right_limit;
    for (tova_pix band = first; band; band = TTree_Next(&editor->fTree, band)) {
        const TEditorFloatBand b = ReadBand(editor, band);
        left = b.fLeft > left_limit ? b.fLeft : left_limit;
        right = b.fRight < right_limit ? b.fRight : right_limit;
        const bool unnarrowed = left == left_limit && right == right_limit;
        // The endless band takes any float. Another band must not be closed and must be wide
        // enough, unless no edge narrows it, since a float wider than the limits would find no
        // more room below. Between limits 0 and 500, a left edge of 110 leaves 390, too little for
        // a width of 400.
        const bool acceptable = b.fHeight < 0 || (!(b.fBandFlag & TOVA_EDITOR_BAND_ABOVE) &&
                                                  (int64_t(right) - left >= io_rect->fWidth || unnarrowed));
        if (!acceptable) continue;
        // In the first band the float keeps its own y; in a lower one it starts at the band's top.
        if (band != first) io_rect->fY = b.fTop;
        break;
    }
    if (side == TOVA_EDITOR_FLOAT_SIDE_LEFT) {
        io_rect->fX = left;
    } else {
        const int32_t x = right - io_rect->fWidth;
        // A right float too wide for the space starts at the left limit and sticks out on the
        // right: with right = 500 and width 600, x would be -100.
        io_rect->fX = x < left_limit ? left_limit : x;
    }
    if (out_fills) *out_fills = int64_t(io_rect->fWidth) >= int64_t(right) - left ? tova_true : tova_false;
}

int32_t TPageEditor_NextBandChange(TPageEditor* editor, tova_pix float_base, int32_t y, int32_t left_limit,
                                   int32_t right_limit, int32_t* out_left, int32_t* out_right)
{
    *out_left = left_limit;
    *out_right = right_limit;
    const tova_pix band = TPageEditor_BandAt(editor, float_base, y);
    if (!band) return 0;
    const TEditorFloatBand b = ReadBand(editor, band);
    // No float narrows the band at y, so the result is 0 and the outputs stay at the limits.
    if (b.fLeft == INT_MIN && b.fRight == INT_MAX) return 0;
    const tova_pix next = TTree_Next(&editor->fTree, band);
    TOVA_ASSERT_MSG(next, "a float band without a band below it");
    if (!next) return 0;
    // The edges handed out are those of the next band, not of the one at y. For y = 120 in a band
    // that ends at 150 the result is 30.
    const TEditorFloatBand n = ReadBand(editor, next);
    *out_left = n.fLeft > left_limit ? n.fLeft : left_limit;
    *out_right = n.fRight < right_limit ? n.fRight : right_limit;
    return n.fTop - y;
}

tova_pix TPageEditor_ParentIfFirstInFlow(TPageEditor* editor, tova_pix item)
{
    for (tova_pix p = TTree_Prev(&editor->fTree, item); p; p = TTree_Prev(&editor->fTree, p)) {
        // A block, paragraph or delayed format mark before the item means it is not first, which
        // gives nil; other siblings are passed over.
        const int32_t id = TPageEditor_ItemTypeID(editor, p);
        if (id == TOVA_EDITOR_TYPEID_BLOCK || id == TOVA_EDITOR_TYPEID_PARAGRAPH ||
            id == TOVA_EDITOR_TYPEID_DELAYEDFORMATMARK)
            return tova_pix_nil;
    }
    return TTree_Parent(&editor->fTree, item);
}
