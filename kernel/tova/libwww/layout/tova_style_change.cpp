// Style change classification: change levels between two stored styles, the
// box-geometry records, and the equivalence tests of the page depot.
#include "tova/libwww/layout/tova_style_change.h"

#include <cstring>
#include <utility>

namespace {

constexpr int32_t kNames = TOVA_STYLE_NAME_COUNT;

// A name outside 0 to kNames - 1 never indexes the table; it gets no flags, which LevelOfName then
// turns into a redraw.
uint8_t NameFlags(int32_t name) { return name >= 0 && name < kNames ? cTova_Style_NameInfo[name].fFlags : 0; }

// What a changed value of a name costs before any detailed comparison; 0
// leaves the decision to the box-geometry records.
int32_t LevelOfName(int32_t name)
{
    const uint8_t flags = NameFlags(name);
    // The geometry flag is tested first, so it wins over the rebuild and reformat flags if a name
    // carries several. CompareOneWay reads the NONE returned here as the signal to note the change
    // in the record.
    if (flags & TOVA_STYLE_INFO_BOX_GEOMETRY) return TOVA_STYLE_CHANGE_NONE;
    if (flags & TOVA_STYLE_INFO_REBUILD) return TOVA_STYLE_CHANGE_REMAKE;
    if (flags & TOVA_STYLE_INFO_REFORMAT) return TOVA_STYLE_CHANGE_REFORMAT;
    return TOVA_STYLE_CHANGE_REDRAW;
}

// Builds a tuple in the record with the same layout as a stored one. Only integer tuples get a
// payload word; for an enum the value is complete in the head.
void SetSlot(TStyleTuple* slot, int32_t name, int32_t type, int32_t style_enum, int32_t value = 0)
{
    memset(slot, 0, sizeof(*slot));
    slot->fName = uint8_t(name);
    slot->fType = uint8_t(type);
    slot->fFlag = TOVA_STYLE_UNIT_PX;
    slot->fEnum = uint8_t(style_enum);
    if (type == TOVA_STYLE_TUPLE_INTEGER) TStyleTuple_SetWord(slot, 0, value);
}
void SetInteger(TStyleTuple* slot, int32_t name, int32_t value)
{
    SetSlot(slot, name, TOVA_STYLE_TUPLE_INTEGER, TOVA_STYLE_ENUM_ANON, value);
}
void SetEnum(TStyleTuple* slot, int32_t name, int32_t style_enum)
{
    SetSlot(slot, name, TOVA_STYLE_TUPLE_ENUM, style_enum);
}

// Copies the head, and the first payload word unless `head_only`; never more
// than the tuple's own size, so that a 4-byte tuple at the end of a list is
// not read past.
void CopyIntoSlot(TStyleTuple* slot, const TStyleTuple* tuple, bool head_only)
{
    memset(slot, 0, sizeof(*slot));
    // Whatever lies past the copied bytes stays 0 from the memset: a 4-byte tuple fills only the
    // head, and one longer than 8 bytes is cut after its first payload word.
    const int32_t size = TStyleTuple_Size(tuple);
    const int32_t wanted = head_only ? 4 : 8;
    memcpy(slot, tuple, size_t(size < wanted ? size : wanted));
}

// Sides run top, right, bottom, left in both the records and the names.
constexpr int32_t kBorderStyle0 = TOVA_STYLE_NAME_BORDER_TOP_STYLE;
// The code adds a side number 0 to 3 to these bases, or subtracts the base to get an array index,
// so the four names of each group must be numbered consecutively in side order.
constexpr int32_t kBorderWidth0 = TOVA_STYLE_NAME_BORDER_TOP_WIDTH;
constexpr int32_t kMargin0 = TOVA_STYLE_NAME_MARGIN_TOP;
constexpr int32_t kPadding0 = TOVA_STYLE_NAME_PADDING_TOP;

// Finds the slot of `info` that holds the given name, or nil for a name that the box part does not
// keep. Outline names also give nil here; TStyleOutlineInfo_SetTuple handles them. Border styles
// ask for a head-only copy because their value is the enum in the head.
TStyleTuple* BoxSlot(TStyleBoxInfo* info, int32_t name, bool* out_head_only)
{
    *out_head_only = false;
    if (name >= kMargin0 && name < kMargin0 + 4) return &info->fMargin[name - kMargin0];
    if (name >= kBorderWidth0 && name < kBorderWidth0 + 4) return &info->fBorderWidth[name - kBorderWidth0];
    if (name >= kPadding0 && name < kPadding0 + 4) return &info->fPadding[name - kPadding0];
    if (name >= kBorderStyle0 && name < kBorderStyle0 + 4) {
        *out_head_only = true;
        return &info->fBorderStyle[name - kBorderStyle0];
    }
    switch (name) {
    case TOVA_STYLE_NAME_WIDTH: return &info->fWidth;
    case TOVA_STYLE_NAME_HEIGHT: return &info->fHeight;
    case TOVA_STYLE_NAME_MAX_WIDTH: return &info->fMaxWidth;
    case TOVA_STYLE_NAME_MIN_WIDTH: return &info->fMinWidth;
    case TOVA_STYLE_NAME_MAX_HEIGHT: return &info->fMaxHeight;
    case TOVA_STYLE_NAME_MIN_HEIGHT: return &info->fMinHeight;
    case TOVA_STYLE_NAME_LEFT: return &info->fLeft;
    case TOVA_STYLE_NAME_RIGHT: return &info->fRight;
    case TOVA_STYLE_NAME_TOP: return &info->fTop;
    case TOVA_STYLE_NAME_BOTTOM: return &info->fBottom;
    default: return nullptr;
    }
}

// Maps a name to its bit in fChanged. All four border sides share one bit per property, so the
// comparison must look at every side again. Names without a bit, such as margins, paddings and
// width, give 0, and noting them leaves no trace.
uint32_t ChangeBit(int32_t name)
{
    if (name >= kBorderStyle0 && name < kBorderStyle0 + 4) return TOVA_STYLE_BOX_BORDER_STYLE;
    if (name >= kBorderWidth0 && name < kBorderWidth0 + 4) return TOVA_STYLE_BOX_BORDER_WIDTH;
    switch (name) {
    case TOVA_STYLE_NAME_TOP: return TOVA_STYLE_BOX_TOP;
    case TOVA_STYLE_NAME_RIGHT: return TOVA_STYLE_BOX_RIGHT;
    case TOVA_STYLE_NAME_BOTTOM: return TOVA_STYLE_BOX_BOTTOM;
    case TOVA_STYLE_NAME_LEFT: return TOVA_STYLE_BOX_LEFT;
    case TOVA_STYLE_NAME_OUTLINE_STYLE: return TOVA_STYLE_BOX_OUTLINE_STYLE;
    case TOVA_STYLE_NAME_OUTLINE_WIDTH: return TOVA_STYLE_BOX_OUTLINE_WIDTH;
    case TOVA_STYLE_NAME_OUTLINE_OFFSET: return TOVA_STYLE_BOX_OUTLINE_OFFSET;
    default: return 0;
    }
}

// Both enums mean that the side draws nothing and takes no width, so Compare treats them alike.
bool NoBorder(const TStyleTuple* style)
{
    return style->fEnum == TOVA_STYLE_ENUM_NONE || style->fEnum == TOVA_STYLE_ENUM_HIDDEN;
}
bool IsInherit(const TStyleTuple* t) { return t->fEnum == TOVA_STYLE_ENUM_INHERIT; }
// Inherit counts as auto because the record holds only the enum, not the value that would be
// inherited.
bool AutoOrInherit(const TStyleTuple* t) { return t->fEnum == TOVA_STYLE_ENUM_AUTO || IsInherit(t); }

// Walks a tuple list of `length` bytes (terminator optional), stopping at a
// terminator or at a tuple that does not fit.
template <typename Visit>
void ForEachTuple(const uint8_t* list, int32_t length, Visit visit)
{
    // At least a 4-byte head must remain before it is read. With length 10, a tuple of 8 bytes at
    // offset 0 is visited, then the walk ends because 8 + 4 exceeds 10. A nil list visits nothing.
    for (int32_t at = 0; list && at + 4 <= length;) {
        const TStyleTuple* t = reinterpret_cast<const TStyleTuple*>(list + at);
        // The type must be checked before it indexes the size table. The walk also depends on the
        // table giving a nonzero size for each type that passes, since that size is the only
        // advance.
        if (t->fType == TOVA_STYLE_TUPLE_EOL || t->fType >= TOVA_STYLE_TUPLE_TYPES) break;
        const int32_t size = cTova_Style_TupleSizeTable[t->fType];
        if (at + size > length) break;
        visit(t);
        at += size;
    }
}

void CaptureTuple(TStyleBoxInfo* info, const TStyleTuple* t)
{
    // Each tuple goes to both setters without a flag test, because each setter ignores names it
    // has no slot for. Position has no slot and is kept as a bare enum.
    TStyleBoxInfo_SetTuple(info, t);
    TStyleOutlineInfo_SetTuple(&info->fOutline, t);
    if (t->fName == TOVA_STYLE_NAME_POSITION) info->fPosition = t->fEnum;
}

}  // namespace

// ---- Box-geometry records -------------------------------------------------------------------------

void TStyleOutlineInfo_Initialize(TStyleOutlineInfo* outline)
{
    SetEnum(&outline->fOutlineStyle, TOVA_STYLE_NAME_OUTLINE_STYLE, TOVA_STYLE_ENUM_NONE);
    SetInteger(&outline->fOutlineWidth, TOVA_STYLE_NAME_OUTLINE_WIDTH, 0);
    SetInteger(&outline->fOutlineOffset, TOVA_STYLE_NAME_OUTLINE_OFFSET, 0);
}

void TStyleBoxInfo_Initialize(TStyleBoxInfo* info, int32_t border_scale)
{
    // 4 px at the layout's scale, rounded to the nearest pixel.
    const int64_t scaled = 4 * int64_t(border_scale);
    // Integer division truncates toward zero, so negative scales are rounded on their magnitude. A
    // scale of 256 gives (1024 + 128) / 256 = 4, a scale of 300 gives 1328 / 256 = 5, and a scale
    // of -160 gives -3. The product is 64-bit because four times a large scale can exceed 32 bits.
    const int32_t border = int32_t(scaled >= 0 ? (scaled + 128) / 256 : -((-scaled + 128) / 256));
    for (int32_t side = 0; side < 4; ++side) {
        SetInteger(&info->fMargin[side], kMargin0 + side, 0);
        // The initial width is not 0 although the initial style is none. It takes effect once a
        // style is set without a width; until then Compare replaces it with 0.
        SetInteger(&info->fBorderWidth[side], kBorderWidth0 + side, border);
        SetInteger(&info->fPadding[side], kPadding0 + side, 0);
        SetEnum(&info->fBorderStyle[side], kBorderStyle0 + side, TOVA_STYLE_ENUM_NONE);
    }
    SetEnum(&info->fWidth, TOVA_STYLE_NAME_WIDTH, TOVA_STYLE_ENUM_AUTO);
    SetEnum(&info->fHeight, TOVA_STYLE_NAME_HEIGHT, TOVA_STYLE_ENUM_AUTO);
    SetEnum(&info->fMaxWidth, TOVA_STYLE_NAME_MAX_WIDTH, TOVA_STYLE_ENUM_NONE);
    SetInteger(&info->fMinWidth, TOVA_STYLE_NAME_MIN_WIDTH, 0);
    SetEnum(&info->fMaxHeight, TOVA_STYLE_NAME_MAX_HEIGHT, TOVA_STYLE_ENUM_NONE);
    SetInteger(&info->fMinHeight, TOVA_STYLE_NAME_MIN_HEIGHT, 0);
    SetEnum(&info->fLeft, TOVA_STYLE_NAME_LEFT, TOVA_STYLE_ENUM_AUTO);
    SetEnum(&info->fRight, TOVA_STYLE_NAME_RIGHT, TOVA_STYLE_ENUM_AUTO);
    SetEnum(&info->fTop, TOVA_STYLE_NAME_TOP, TOVA_STYLE_ENUM_AUTO);
    SetEnum(&info->fBottom, TOVA_STYLE_NAME_BOTTOM, TOVA_STYLE_ENUM_AUTO);
    TStyleOutlineInfo_Initialize(&info->fOutline);
    // Initializing also resets position and change bits, so a caller that has already gathered
    // either must save it and put it back, as CompareOneWay does for the position and
    // CompareStyles for both.
    info->fPosition = TOVA_STYLE_ENUM_STATIC;
    info->fChanged = 0;
}

void TStyleBoxInfo_SetTuple(TStyleBoxInfo* info, const TStyleTuple* tuple)
{
    bool head_only;
    TStyleTuple* slot = BoxSlot(info, tuple->fName, &head_only);
    if (slot) CopyIntoSlot(slot, tuple, head_only);
}

void TStyleOutlineInfo_SetTuple(TStyleOutlineInfo* outline, const TStyleTuple* tuple)
{
    switch (tuple->fName) {
    case TOVA_STYLE_NAME_OUTLINE_STYLE: CopyIntoSlot(&outline->fOutlineStyle, tuple, true); break;
    case TOVA_STYLE_NAME_OUTLINE_WIDTH: CopyIntoSlot(&outline->fOutlineWidth, tuple, false); break;
    case TOVA_STYLE_NAME_OUTLINE_OFFSET: CopyIntoSlot(&outline->fOutlineOffset, tuple, false); break;
    default: break;
    }
}

// Takes no length, so the terminator has to end the walk; the bound passed below is only an upper
// limit and may reach beyond the real list.
void TStyleBoxInfo_FromTuples(TStyleBoxInfo* info, const uint8_t* tuple_list, int32_t border_scale)
{
    // A stored list is terminated and holds each of the names at most once.
    TStyleBoxInfo_FromTupleList(info, tuple_list, kNames * int32_t(sizeof(TStyleTuple)) + 4, border_scale);
}

void TStyleBoxInfo_FromTupleList(TStyleBoxInfo* info, const uint8_t* tuple_list, int32_t length, int32_t border_scale)
{
    // Initializing first gives every name missing from the list its initial value. If a name
    // occurs twice, the later tuple overwrites the earlier one.
    TStyleBoxInfo_Initialize(info, border_scale);
    ForEachTuple(tuple_list, length, [&](const TStyleTuple* t) { CaptureTuple(info, t); });
}

void TStyleBoxInfo_NoteChange(TStyleBoxInfo* info, const TStyleTuple* tuple)
{
    info->fChanged |= ChangeBit(tuple->fName);
}

int32_t TStyleBoxInfo_Compare(TStyleBoxInfo* info1, TStyleBoxInfo* info2, tova_bool inline_item,
                              TElementStyleStore* store, uint32_t* in_out_flags)
{
    // Each record notes only changes of names that its own style holds. A value present in just
    // one style is therefore noted on one side only, and the union is needed to see it.
    const uint32_t c = info1->fChanged | info2->fChanged;
    int32_t level = TOVA_STYLE_CHANGE_REDRAW;

    if (c & (TOVA_STYLE_BOX_BORDER_STYLE | TOVA_STYLE_BOX_BORDER_WIDTH)) {
        for (int32_t side = 0; side < 4; ++side) {
            TStyleTuple* style1 = &info1->fBorderStyle[side];
            TStyleTuple* style2 = &info2->fBorderStyle[side];
            // An inherited value cannot be weighed against an explicit one here, as the records do
            // not know what it resolves to, so the costlier level is returned.
            if (IsInherit(style1) != IsInherit(style2)) return TOVA_STYLE_CHANGE_REFORMAT;
            // A side without a border has no width, whatever its width says.
            bool zeroed = false;
            for (TStyleBoxInfo* info : {info1, info2}) {
                if (NoBorder(&info->fBorderStyle[side])) {
                    // A change from solid 3 px to none 3 px becomes 3 against 0 and reformats. If
                    // both sides have no border, both widths become 0 and compare equal. This must
                    // run before the width tests below, which read the replaced values.
                    SetInteger(&info->fBorderWidth[side], kBorderWidth0 + side, 0);
                    zeroed = true;
                }
            }
            const TStyleTuple* width1 = &info1->fBorderWidth[side];
            const TStyleTuple* width2 = &info2->fBorderWidth[side];
            if (IsInherit(width1) != IsInherit(width2)) return TOVA_STYLE_CHANGE_REFORMAT;
            // A change between two visible styles, such as solid to dashed, with no width change
            // noted leaves this false, and the level stays at redraw.
            const bool compare = zeroed || (c & TOVA_STYLE_BOX_BORDER_WIDTH);
            if (compare && !ElementStyle_CheckStyleEquality(store, width1, width2)) return TOVA_STYLE_CHANGE_REFORMAT;
        }
    }

    // A change of position itself is a rebuild and never reaches here, so both
    // records carry the same position.
    switch (info1->fPosition) {
    // Offsets only shift a relatively positioned box, so its size is never in question here.
    case TOVA_STYLE_ENUM_RELATIVE:
        if (c & (TOVA_STYLE_BOX_TOP | TOVA_STYLE_BOX_RIGHT | TOVA_STYLE_BOX_BOTTOM | TOVA_STYLE_BOX_LEFT))
            level = TOVA_STYLE_CHANGE_REPOSITION;
        break;
    // Offsets have no effect on a static box, so changed edges do not raise the level.
    case TOVA_STYLE_ENUM_STATIC:
        break;
    default: {  // absolute and fixed
        // Moving one edge of a box whose size follows from both edges resizes it.
        const bool stretch_x = AutoOrInherit(&info1->fWidth) && !inline_item;
        const bool stretch_y = AutoOrInherit(&info1->fHeight) && !inline_item;
        // When both edges of an axis changed, the box is reformatted even if its size on that axis
        // is fixed.
        if ((c & TOVA_STYLE_BOX_LEFT) && (c & TOVA_STYLE_BOX_RIGHT)) return TOVA_STYLE_CHANGE_REFORMAT;
        if (c & (TOVA_STYLE_BOX_LEFT | TOVA_STYLE_BOX_RIGHT)) {
            // Moving left from 10 to 20 with an auto width changes the width, so it reformats;
            // with a fixed width, or for an inline item, the box just moves.
            if (stretch_x) return TOVA_STYLE_CHANGE_REFORMAT;
            level = TOVA_STYLE_CHANGE_REPOSITION;
        }
        if ((c & TOVA_STYLE_BOX_TOP) && (c & TOVA_STYLE_BOX_BOTTOM)) return TOVA_STYLE_CHANGE_REFORMAT;
        if (c & (TOVA_STYLE_BOX_TOP | TOVA_STYLE_BOX_BOTTOM)) {
            if (stretch_y) return TOVA_STYLE_CHANGE_REFORMAT;
            level = TOVA_STYLE_CHANGE_REPOSITION;
        }
        break;
    }
    }

    const TStyleOutlineInfo* o1 = &info1->fOutline;
    const TStyleOutlineInfo* o2 = &info2->fOutline;
    if (c & TOVA_STYLE_BOX_OUTLINE_STYLE) {
        // Going to or from none makes the outline appear or vanish, which changes the area it
        // covers. A switch between two visible styles repaints the same area.
        const bool none1 = o1->fOutlineStyle.fEnum == TOVA_STYLE_ENUM_NONE;
        const bool none2 = o2->fOutlineStyle.fEnum == TOVA_STYLE_ENUM_NONE;
        *in_out_flags |= none1 != none2 ? TOVA_STYLE_CHANGE_OUTLINE_EXTENT : TOVA_STYLE_CHANGE_OUTLINE_REPAINT;
    }
    if (c & (TOVA_STYLE_BOX_OUTLINE_WIDTH | TOVA_STYLE_BOX_OUTLINE_OFFSET)) {
        *in_out_flags |= TOVA_STYLE_CHANGE_OUTLINE_SIZE;
        // Once the extent is known to have changed, comparing sums could add nothing.
        if (!(*in_out_flags & TOVA_STYLE_CHANGE_OUTLINE_EXTENT)) {
            // Width plus offset is how far the outline reaches. Width 2 with offset 3 and width 3
            // with offset 2 both reach 5, so only a repaint is flagged; width 4 with offset 3
            // reaches 7 and flags the extent. The sum is 64-bit so that two large words cannot
            // overflow.
            const int64_t extent1 = int64_t(TStyleTuple_Word(&o1->fOutlineWidth, 0)) +
                                    TStyleTuple_Word(&o1->fOutlineOffset, 0);
            const int64_t extent2 = int64_t(TStyleTuple_Word(&o2->fOutlineWidth, 0)) +
                                    TStyleTuple_Word(&o2->fOutlineOffset, 0);
            *in_out_flags |= extent1 != extent2 ? TOVA_STYLE_CHANGE_OUTLINE_EXTENT : TOVA_STYLE_CHANGE_OUTLINE_REPAINT;
        }
    }
    return level;
}

// ---- Comparing stored styles ------------------------------------------------------------------------

int32_t TElementStyle_CompareOverflow(const TElementStyleRef* b, TElementStyleStore* store, const TStyleTuple* a_tuple)
{
    // A style without an overflow value counts as visible, so adding an explicit visible to it is
    // no change.
    int32_t b_enum = TOVA_STYLE_ENUM_VISIBLE;
    TStyleReader r;
    TStyleReader_Lock(&r, b, store);
    // The enum is copied out because the tuple must not be used after the unlock.
    if (const TStyleTuple* t = TStyleReader_FindTuple(&r, TOVA_STYLE_NAME_OVERFLOW)) b_enum = t->fEnum;
    TStyleReader_Unlock(&r);
    const int32_t a_enum = a_tuple->fEnum;
    // Hidden to scroll gives a reformat, hidden to visible a remake. The test is symmetric, so
    // both passes of CompareStyles agree when both styles hold the name.
    if (a_enum == b_enum) return TOVA_STYLE_CHANGE_NONE;
    // Whether the box clips at all decides its layout; which way it clips only its format.
    for (int32_t e : {a_enum, b_enum})
        if (e == TOVA_STYLE_ENUM_VISIBLE || e == TOVA_STYLE_ENUM_INHERIT) return TOVA_STYLE_CHANGE_REMAKE;
    return TOVA_STYLE_CHANGE_REFORMAT;
}

// Walks the values of A, looks each one up in B and returns the highest level found. A name that
// only B holds goes unseen, which is why CompareStyles calls this again with the styles swapped.
// On the way it collects A's geometry in `info`.
int32_t TElementStyle_CompareOneWay(const TElementStyleRef* a, const TElementStyleRef* b, TElementStyleStore* store,
                                    TStyleBoxInfo* info, uint32_t* in_out_flags, tova_bool* in_out_need_init,
                                    int32_t border_scale)
{
    int32_t position = TOVA_STYLE_ENUM_STATIC;
    bool display_none = false;
    int32_t max_level = TOVA_STYLE_CHANGE_NONE;
    if (*in_out_need_init) info->fChanged = 0;

    // A stays locked for the walk; nothing below allocates.
    TStyleReader r;
    TStyleReader_Lock(&r, a, store);
    const auto capture = [&](const TStyleTuple* t) {
        if (*in_out_need_init) {
            // The position may have been set by the caller and Initialize would reset it to
            // static.
            const int32_t kept = info->fPosition;
            TStyleBoxInfo_Initialize(info, border_scale);
            info->fPosition = kept;
            *in_out_need_init = tova_false;
        }
        TStyleBoxInfo_SetTuple(info, t);
        TStyleOutlineInfo_SetTuple(&info->fOutline, t);
    };
    ForEachTuple(r.fTuples, r.fStyle ? r.fStyle->fTupleLength : 0, [&](const TStyleTuple* t) {
        const uint8_t flags = NameFlags(t->fName);
        // Geometry is captured whether or not it changed, because Compare also needs unchanged
        // values: a moved left edge, for instance, is judged by the width.
        if (flags & (TOVA_STYLE_INFO_BOX_INFO | TOVA_STYLE_INFO_OUTLINE_INFO)) capture(t);
        int32_t level = LevelOfName(t->fName);
        TStyleTuple scratch;
        // Overflow cannot be judged by its flags alone, since its level depends on the pair of
        // values.
        if (t->fName == TOVA_STYLE_NAME_OVERFLOW) {
            level = TElementStyle_CompareOverflow(b, store, t);
        } else if (TElementStyle_HasEqualValue(b, store, t, &scratch)) {
            level = TOVA_STYLE_CHANGE_NONE;
            if (t->fName == TOVA_STYLE_NAME_DISPLAY && t->fEnum == TOVA_STYLE_ENUM_NONE) display_none = true;
            // Only a position equal in both styles is recorded; otherwise `position` stays static.
            if (t->fName == TOVA_STYLE_NAME_POSITION) position = t->fEnum;
        } else {
            // NONE at this point means a geometry name whose value differs. It adds nothing to the
            // level yet; the noted bit makes CompareStyles run the box comparison later.
            if (level == TOVA_STYLE_CHANGE_NONE) TStyleBoxInfo_NoteChange(info, t);
            if (t->fName == TOVA_STYLE_NAME_Z_INDEX) *in_out_flags |= TOVA_STYLE_CHANGE_ZINDEX;
            if (t->fName == TOVA_STYLE_NAME_OUTLINE_COLOR) *in_out_flags |= TOVA_STYLE_CHANGE_OUTLINE_REPAINT;
        }
        if (level > max_level) max_level = level;
    });
    TStyleReader_Unlock(&r);

    // Nothing of a box that stays undisplayed can show.
    if (display_none) {
        // Display none was found equal in both styles, so everything gathered is dropped,
        // including flags that an earlier pass left in the shared word.
        info->fPosition = TOVA_STYLE_ENUM_STATIC;
        info->fChanged = 0;
        *in_out_flags = 0;
        return TOVA_STYLE_CHANGE_NONE;
    }
    info->fPosition = position;
    return max_level;
}

// Runs one pass in each direction, then the box comparison if geometry changed, and returns the
// highest level. The flags gather in a local word and reach the caller only at the end, so a
// remake leaves `out_flags` at 0.
int32_t TElementStyle_CompareStyles(const TElementStyleRef* old_ref, const TElementStyleRef* new_ref,
                                    TElementStyleStore* store, tova_bool inline_item, uint32_t* out_flags,
                                    int32_t border_scale)
{
    TOVA_ASSERT_MSG(*new_ref, "comparison with no new style");
    *out_flags = 0;
    // The records are filled only when a geometry name occurs; until then only
    // their position and change bits are kept.
    TStyleBoxInfo info1, info2;
    tova_bool need1 = tova_true, need2 = tova_true;
    info1.fPosition = info2.fPosition = TOVA_STYLE_ENUM_STATIC;
    info1.fChanged = info2.fChanged = 0;
    uint32_t acc = 0;

    int32_t level = TElementStyle_CompareOneWay(old_ref, new_ref, store, &info1, &acc, &need1, border_scale);
    // No level is higher than a remake, so the second pass could not alter the result.
    if (level == TOVA_STYLE_CHANGE_REMAKE) return level;
    const int32_t level2 = TElementStyle_CompareOneWay(new_ref, old_ref, store, &info2, &acc, &need2, border_scale);
    if (level2 > level) level = level2;
    if (level == TOVA_STYLE_CHANGE_REMAKE) return level;

    // The box comparison returns at most a reformat, so it is skipped once that level is reached;
    // the outline flags it would set are then not computed either.
    if (level < TOVA_STYLE_CHANGE_REFORMAT && (info1.fChanged || info2.fChanged)) {
        // A record still unfilled belongs to a style without geometry values:
        // its initial contents are its geometry, at the position its pass found.
        for (auto [info, need] : {std::pair{&info1, need1}, std::pair{&info2, need2}}) {
            if (!need) continue;
            // Initialize overwrites both fields, yet the comparison below depends on what the
            // passes stored in them.
            const int32_t position = info->fPosition;
            const uint32_t changed = info->fChanged;
            TStyleBoxInfo_Initialize(info, border_scale);
            info->fPosition = position;
            info->fChanged = changed;
        }
        const int32_t box = TStyleBoxInfo_Compare(&info1, &info2, inline_item, store, &acc);
        if (box > level) level = box;
    }
    if (level < TOVA_STYLE_CHANGE_REMAKE) *out_flags |= acc;
    return level;
}

// ---- Equivalence --------------------------------------------------------------------------------

tova_bool TElementStyle_IsCoveredBy(const TElementStyleRef* a, const TElementStyleRef* b, TElementStyleStore* store)
{
    if (!b) return tova_true;
    bool covered = true;
    TStyleReader r;
    TStyleReader_Lock(&r, a, store);
    ForEachTuple(r.fTuples, r.fStyle ? r.fStyle->fTupleLength : 0, [&](const TStyleTuple* t) {
        // Returning leaves only this visit, not the walk. After the first mismatch the remaining
        // tuples are stepped over without a lookup, and the reader is still unlocked in the normal
        // way.
        if (!covered || t->fName == TOVA_STYLE_NAME_X_TEXT_STATE) return;
        TStyleTuple scratch;
        if (!TElementStyle_HasEqualValue(b, store, t, &scratch)) covered = false;
    });
    TStyleReader_Unlock(&r);
    return covered;
}

tova_bool TElementStyle_IsEquivalent(const TElementStyleRef* a, const TElementStyleRef* b, TElementStyleStore* store)
{
    // One direction is not enough. If B holds everything in A plus a width, A is covered by B, but
    // the styles are equivalent only if that width equals the initial value A falls back to.
    return TElementStyle_IsCoveredBy(a, b, store) && TElementStyle_IsCoveredBy(b, a, store);
}
