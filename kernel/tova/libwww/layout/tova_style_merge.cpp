// The style writer's merge of one value: applies it to the work buffer and
// classifies the change against what the buffer held.
#include <cstring>

#include "tova/libwww/layout/tova_style_change.h"

namespace {

bool ValidTuple(const TStyleTuple* t)
{
    return t->fName < TOVA_STYLE_NAME_COUNT && t->fType > TOVA_STYLE_TUPLE_EOL && t->fType < TOVA_STYLE_TUPLE_TYPES;
}

uint8_t NameFlags(int32_t name) { return cTova_Style_NameInfo[name].fFlags; }

// The box geometry that the work buffer describes now.
void FillFromBuffer(const TStyleWriter* writer, TStyleBoxInfo* info, int32_t border_scale)
{
    TStyleBoxInfo_FromTupleList(info, TStyleWriter_List(writer), TStyleWriter_ListLength(writer), border_scale);
}

// The level of writing `t` over `held` (nil when the buffer lacks the name).
int32_t LevelInBuffer(TStyleWriter* writer, const TStyleTuple* t, const TStyleTuple* held, tova_bool inline_item,
                      uint32_t* in_out_flags, int32_t border_scale)
{
    if (t->fName == TOVA_STYLE_NAME_OVERFLOW) {
        if (t->fEnum == TOVA_STYLE_ENUM_INHERIT || t->fEnum == TOVA_STYLE_ENUM_VISIBLE || !held)
            return TOVA_STYLE_CHANGE_REMAKE;
        const int32_t old = held->fEnum;
        if (old != TOVA_STYLE_ENUM_HIDDEN && old != TOVA_STYLE_ENUM_SCROLL && old != TOVA_STYLE_ENUM_AUTO)
            return TOVA_STYLE_CHANGE_REMAKE;
        return TOVA_STYLE_CHANGE_REFORMAT;
    }
    const uint8_t flags = NameFlags(t->fName);
    if (flags & TOVA_STYLE_INFO_BOX_GEOMETRY) {
        TStyleBoxInfo before;
        FillFromBuffer(writer, &before, border_scale);
        TStyleBoxInfo_NoteChange(&before, t);
        if (!before.fChanged) return TOVA_STYLE_CHANGE_NONE;
        TStyleBoxInfo after = before;
        TStyleBoxInfo_SetTuple(&after, t);
        TStyleOutlineInfo_SetTuple(&after.fOutline, t);
        return TStyleBoxInfo_Compare(&before, &after, inline_item, writer->fStore, in_out_flags);
    }
    if (t->fName == TOVA_STYLE_NAME_Z_INDEX) *in_out_flags |= TOVA_STYLE_CHANGE_ZINDEX;
    if (t->fName == TOVA_STYLE_NAME_OUTLINE_COLOR) *in_out_flags |= TOVA_STYLE_CHANGE_OUTLINE_REPAINT;
    if (flags & TOVA_STYLE_INFO_REBUILD) return TOVA_STYLE_CHANGE_REMAKE;
    if (flags & TOVA_STYLE_INFO_REFORMAT) return TOVA_STYLE_CHANGE_REFORMAT;
    return TOVA_STYLE_CHANGE_REDRAW;
}

}  // namespace

int32_t TStyleWriter_MergeTuple(TStyleWriter* writer, const TStyleTuple* tuple, tova_bool inline_item,
                                uint32_t* out_flags, int32_t border_scale)
{
    *out_flags = 0;
    if (!ValidTuple(tuple)) {
        TOVA_ASSERT_MSG(false, "style tuple with a bad name or type");
        return TOVA_STYLE_CHANGE_NONE;
    }
    // The tuple may lie in this writer's own buffer; work on a copy.
    TStyleTuple t;
    memset(&t, 0, sizeof(t));
    const int32_t size = TStyleTuple_Size(tuple);
    memcpy(&t, tuple, size_t(size));

    const TStyleTuple* held = TStyleWriter_FindTuple(writer, t.fName);
    bool decided = false;
    int32_t level = TOVA_STYLE_CHANGE_NONE;
    if (!held) {
        if (!TStyleWriter_HasRoomFor(writer, t.fType)) return TOVA_STYLE_CHANGE_NONE;
        TStyleTuple scratch;
        decided = TElementStyle_HasEqualValue(writer->fOutRef, writer->fStore, &t, &scratch);
    } else {
        if (held->fFlag & TOVA_STYLE_FLAG_FINAL) return TOVA_STYLE_CHANGE_NONE;
        if (TStyleTuple_Size(held) != size) {
            // Writing another size in place would shift every later tuple's bytes.
            TOVA_ASSERT_MSG(false, "style tuple overwritten with another size");
            return TOVA_STYLE_CHANGE_NONE;
        }
        if (ElementStyle_CheckStyleEquality(writer->fStore, held, &t)) return TOVA_STYLE_CHANGE_NONE;
    }
    if (!decided) {
        const TStyleTuple* display = TStyleWriter_FindTuple(writer, TOVA_STYLE_NAME_DISPLAY);
        const bool undisplayed = display && display->fEnum == TOVA_STYLE_ENUM_NONE;
        if (!undisplayed || t.fName == TOVA_STYLE_NAME_DISPLAY)
            level = LevelInBuffer(writer, &t, held, inline_item, out_flags, border_scale);
    }

    TStyleTuple* slot = TStyleWriter_SetTuple(writer, t.fName, t.fType, t.fFlag, t.fEnum);
    if (!slot) {
        *out_flags = 0;
        return TOVA_STYLE_CHANGE_NONE;
    }
    memcpy(slot, &t, size_t(size));  // its own flag, not the writer's origin
    return level;
}
