// Widget toolkit: the list's geometry (client rectangle, scroll bar) and its drawing, plain and skinned.
#include <cstring>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_scrollbar.h"
#include "tova/libplate/plgraph.h"
#include "tova/libplate/plpws.h"
#include "tova/libtova/string/tova_string.h"

namespace {

// Keeps the list's client rectangle and scroll bar in step with its bounds, and paints its frame,
// rows and bar. Size changes run in a fixed direction: bounds first, then the client rectangle,
// which gives up the visible bar's width, then the bar's own place. Drawing works on a copy of the
// list record, turns frame and row states into skins or colours, and walks the entries from the
// scrolled top until the client rectangle is full. A drop-down list takes its skins and style
// words from the choice that owns it.
constexpr uint32_t kRowLineColor = 0xAAAAAA;

// Indexed by the values of kPairOfRowState: 0 disabled, 1 selected, 2 caret, 3 caret and selected,
// 4 disabled with caret, 5 disabled and selected, 6 all three. Reordering one table means
// reordering the others.
constexpr uint32_t kDefaultBack[7] = {0xFFFFFF, 0x9DADFF, 0x3C3CFF, 0x213183, 0x3C3CFF, 0x9DADFF, 0x213183};
constexpr uint32_t kDefaultFore[7] = {0x7F7F7F, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x7F7F7F, 0x7F7F7F, 0x7F7F7F};

// The state colour pair of a row state (disabled 1 + caret 2 + selected 4),
// 0 for the normal pair.
constexpr int32_t kPairOfRowState[8] = {-1, 0, 2, 4, 1, 5, 3, 6};

TPLList Read(TPLPlate self) { return TPLPlate_ReadExtension<TPLList>(self); }

int32_t BarWidth(TPLPlate bar) { return bar ? TPLScrollBar_GetBarWidth(bar) : 0; }

bool BarVisible(TPLPlate bar) { return bar && TPLPlate_IsVisible(bar); }

// The class whose skins and style a list draws with: its owner choice's for a drop-down list.
TPLClass* StyleClass(TPLPlate self)
{
    // A drop-down list with no owner choice falls through to its own class.
    if (TPLList_Common_IsDropDownList(self))
        if (const TPLPlate choice = TPLList_Common_GetOwnerChoice(self))
            return TPLPlate_GetClass(choice);
    return TPLPlate_GetClass(self);
}

void DrawRowText(TPLPlate self, void* dc, TPLPlate pane, const TPLList& l, tova_pix item, const TRect& row,
                 uint32_t color)
{
    const uint32_t flags = TPLList_Common_ItemFlags(self, item);
    const int32_t lineHeight = TPLList_Common_ItemLineHeight(self, item);
    const int32_t lines = TPLList_Common_ItemLineCount(self, item);
    // Zeroed so that a list without entries leaves fText null and returns below, before the clip
    // is changed.
    TPLListItem it{};
    if (l.fEntries)
        TBag_GetSpec(&l.fEntries->fBag, item, &it);
    if (!it.fText)
        return;
    TRect saved;
    // From here on the function must run through to PWS_RestoreClip; a return in between would
    // leave later rows clipped to this one.
    PLPlate_ClipTo(self, dc, &row, &saved);
    // Only the members of a group are indented; the group's label stays flush with ungrouped
    // entries.
    const int32_t indent = (flags & PLLIST_ITEMFLAG_OPTGROUP_ITEM) && !(flags & PLLIST_ITEMFLAG_OPTGROUP_LABEL)
                               ? kPLList_GroupIndent
                               : 0;
    const int32_t x = row.fX + kPLList_ItemMargin + indent;
    const bool label = (flags & PLLIST_ITEMFLAG_OPTGROUP_LABEL) != 0;
    // The indent comes off the width as well as moving x, so the right margin holds. With a margin
    // of 2 and an indent of 10, a row 200 wide gives text 186 wide starting 12 in.
    const int32_t width = row.fWidth - 2 * kPLList_ItemMargin - indent;
    const int32_t whole = TString_Length(it.fText);
    // With one line configured, the whole text is drawn once and ItemLine is not consulted;
    // otherwise each pass draws the slice ItemLine reports for line k.
    const bool multiLine = TPLToolkit_ConfigValue(TPLPlate_GetGlobalContext(self), kPLConfig_ListEntryLines) > 1;
    for (int32_t k = 0; k < (multiLine ? lines : 1); ++k) {
        int32_t start = 0, length = whole;
        if (multiLine && !TPLList_Common_ItemLine(self, item, k, &start, &length))
            break;
        const int32_t y = row.fY + kPLList_ItemMargin + k * lineHeight;
        // Locked afresh for each line; bytes may be used only up to the unlock at the end of the
        // pass.
        const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(it.fText));
        if (bytes && length > 0) {
            // A label is drawn twice, first one pixel to the right and then in place, which
            // thickens its strokes without a second font.
            if (label)
                TPLPlate_DrawTextAligned(self, l.fAlign, pane, dc, it.fFont, bytes + start, length, l.fCharset, x + 1,
                                         y, width, lineHeight - 2 * kPLList_ItemMargin, color, 0);
            TPLPlate_DrawTextAligned(self, l.fAlign, pane, dc, it.fFont, bytes + start, length, l.fCharset, x, y,
                                     width, lineHeight - 2 * kPLList_ItemMargin, color, 0);
        }
        tova_std_vhandle_unlock(it.fText);
    }
    PWS_RestoreClip(self, dc, &saved);
}

}  // namespace

// Fills words 2 to 8 with the back colours and 9 to 15 with the fore colours, so the block must
// hold at least 16 words. Words 0 and 1 are left as they were.
void TPLListColors_SetDefault(uint32_t* block)
{
    for (int32_t i = 0; i < 7; ++i) {
        block[2 + i] = kDefaultBack[i];
        block[9 + i] = kDefaultFore[i];
    }
}

// ---- Geometry ------------------------------------------------------------------------------------------

void TPLList_Common_UpdateClientRect(TPLPlate self)
{
    // Starting from the updated content rectangle keeps the bar's width from being taken off again
    // on each call.
    TPLPlate_UpdateContentRect(self);
    TRect r;
    TPLPlate_GetContentRect(self, &r);
    const TPLPlate bar = TPLList_Common_GetScrollBar(self);
    if (BarVisible(bar)) {
        r.fWidth -= BarWidth(bar);
        // When mirrored the bar stands on the left, so the rows also start further right: x 0,
        // width 200 and a bar of 16 give x 16, width 184.
        if (TPLPlate_IsMirrored(self))
            r.fX += BarWidth(bar);
    }
    TPLPlate_SetContentRectWithin(self, r);
}

// Works from the outer bounds less margin and border, not from the client rectangle, which has
// already lost the bar's width. Index 0 is the top side, 1 the right and 2 the bottom.
void TPLList_Common_PlaceScrollBar(TPLPlate self)
{
    const TPLPlate bar = TPLList_Common_GetScrollBar(self);
    if (!bar)
        return;
    TRect b;
    TPLPlate_GetBounds(self, &b);
    int32_t margin[4], border[4];
    {
        // The block copies the sides out and ends the lock before the bar is measured, moved and
        // resized.
        TPLLockedPlate p(self);
        if (!p)
            return;
        std::memcpy(margin, p->fMargin, sizeof(margin));
        std::memcpy(border, p->fBorderWidth, sizeof(border));
    }
    const int32_t width = BarWidth(bar);
    int32_t x = b.fX + b.fWidth - width - margin[1] - border[1];
    const int32_t y = b.fY + margin[0] + border[0];
    const int32_t height = b.fHeight - margin[0] - margin[2] - border[0] - border[2];
    // Reflects x inside the bounds. With bounds at 10, 200 wide, a bar of 16 and 3 of margin and
    // border, x is 191 and becomes 13, which is 3 in from the left edge.
    if (TPLPlate_IsMirrored(self))
        x = 2 * b.fX + b.fWidth - width - x;
    TPLPlate_Move(bar, x, y);
    TPLPlate_Resize(bar, width, height < 0 ? 0 : height);
}

// The size stays the same, so unlike Resize this needs no new wrapping and keeps the scroll
// position.
void TPLList_Common_Move(TPLPlate self, int32_t x, int32_t y)
{
    TRect b;
    TPLPlate_GetBounds(self, &b);
    b.fX = x;
    b.fY = y;
    TPLPlate_SetBounds(self, &b);
    TPLList_Common_UpdateClientRect(self);
    TPLList_Common_PlaceScrollBar(self);
}

// The order matters: the entries wrap to the client width, which is known only after
// UpdateClientRect, and scrolling is reset last because it counts in wrapped lines.
void TPLList_Common_Resize(TPLPlate self, int32_t width, int32_t height)
{
    TPLPlate_SetSize(self, width, height);
    TPLList_Common_UpdateClientRect(self);
    TPLList_Common_PlaceScrollBar(self);
    TRect client;
    TPLPlate_GetContentRect(self, &client);
    (void)TPLList_Common_WrapAll(self, client.fWidth);
    TPLList_Common_ResetScroll(self);
}

void TPLList_Common_Show(TPLPlate self, tova_bool shown)
{
    TPLPlate_SetShowFlag(self, shown);
    const TPLPlate bar = TPLList_Common_GetScrollBar(self);
    if (BarVisible(bar))
        TPLPlate_Show(bar, shown);
}

// The bar gets the flag even while hidden. PreparePointerEvent tests it on the bar itself before
// routing a pointer there.
void TPLList_Common_SetDisabled(TPLPlate self, tova_bool disabled)
{
    TPLPlate_SetDisabledFlag(self, disabled);
    if (const TPLPlate bar = TPLList_Common_GetScrollBar(self))
        TPLPlate_SetDisabledFlag(bar, disabled);
}

// ---- States and colours ------------------------------------------------------------------------------------

int32_t TPLList_Common_FrameState(TPLPlate self)
{
    // Yields a single state, the first that applies: disabled beats focused, and focused beats
    // editing.
    if (TPLPlate_IsDisabled(self))
        return PWS_STATEFLAG_DISABLED;
    if (TPLPlate_IsFocused(self))
        return PWS_STATEFLAG_FOCUSED;
    if (TPLList_Common_IsEditing(self))
        return PWS_STATEFLAG_ACTIVE;
    return PWS_STATEFLAG_NORMAL;
}

// Unlike the frame's state, these flags add up, and the sum indexes kPairOfRowState, so it must
// stay within 0 to 7. The caret counts only while the list is being edited.
int32_t TPLList_Common_RowState(TPLPlate self, tova_pix item)
{
    const TPLList l = Read(self);
    const uint32_t flags = TPLList_Common_ItemFlags(self, item);
    int32_t state = 0;
    if (TPLPlate_IsDisabled(self) || (flags & PLLIST_ITEMFLAG_DISABLED))
        state |= PWS_STATEFLAG_DISABLED;
    if ((l.fFlags & PLLIST_FLAG_EDITING) && l.fCaret == item)
        state |= PWS_STATEFLAG_FOCUSED;
    if (flags & PLLIST_ITEMFLAG_SELECTED)
        state |= PWS_STATEFLAG_ACTIVE;
    return state;
}

// Handed to TPLPlate_PrepareStateColors as a callback by the drawing code; fills the record that
// Draw then reads.
void TPLList_Common_GetStateColors(TPLPlate self, TPWSStateColors* out, int32_t, int32_t state, uint32_t)
{
    const int32_t* style = TPLPlate_GetClassStyle(self);
    int32_t fore = kPLListStyle_Fore, back = kPLListStyle_Back, edge = kPLListStyle_BorderColor,
            block = kPLListStyle_Block;
    // The choice's style goes with the choice's word offsets, so all five variables must switch
    // together.
    if (TPLList_Common_IsDropDownList(self))
        if (const TPLPlate choice = TPLList_Common_GetOwnerChoice(self)) {
            style = TPLPlate_GetClassStyle(choice);
            fore = kPLChoiceStyle_ListFore;
            back = kPLChoiceStyle_ListBack;
            edge = kPLChoiceStyle_ListBorderColor;
            block = kPLChoiceStyle_ListBlock;
        }
    // Zeroed so that a class without a style gives zero colours instead of stray memory.
    uint32_t words[kPLClass_StyleWords] = {};
    if (style)
        std::memcpy(words, style, sizeof(words));
    const auto* b = reinterpret_cast<const TPLListColors*>(words + block);
    const uint32_t overFore = TPLPlate_GetTextColor(self), overBack = TPLPlate_GetBackColor(self);
    // A back colour set on the plate also holds while it is disabled, but a text colour does not:
    // disabled text takes fFore[0].
    const uint32_t disabledBack = overBack != kPL_NoColor ? overBack : b->fBack[0];
    if (state == PWS_STATEFLAG_DISABLED) {
        out->fText = b->fFore[0];
        out->fBack = disabledBack;
    } else {
        out->fText = overFore != kPL_NoColor ? overFore : words[fore];
        out->fBack = overBack != kPL_NoColor ? overBack : words[back];
    }
    for (int32_t i = 0; i < 4; ++i)
        out->fEdge[i] = words[edge + i];
    // Pair 0 is set apart because its back may come from the plate's override; the other six come
    // straight from the style.
    out->fStates[0][0] = b->fFore[0];
    out->fStates[0][1] = disabledBack;
    for (int32_t i = 1; i < 7; ++i) {
        out->fStates[i][0] = b->fFore[i];
        out->fStates[i][1] = b->fBack[i];
    }
}

// ---- Drawing ---------------------------------------------------------------------------------------------------

void TPLList_Common_Draw(TPLPlate self, void* dc, TPLPlate pane)
{
    const TPLList l = Read(self);
    const int32_t drawType = TPLPlate_GetDrawType(self);
    const bool skinned = drawType == PWS_CONTROL_DRAWTYPE_SKIN;
    if (l.fScrollBar)
        TPLScrollBar_SetDrawType(l.fScrollBar, skinned ? 0 : PWS_CONTROL_DRAWTYPE_PLAIN);
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    const TPLClass* cls = StyleClass(self);
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    const int32_t frameState = TPLList_Common_FrameState(self);
    TPLSkin* frameSkin = skinned ? TPLToolkit_GetSkin(toolkit, cls, frameState, 1, bounds.fHeight) : nullptr;
    TPLPlate_PrepareStateColors(self, drawType, frameState, frameSkin, TPLList_Common_GetStateColors);
    const TPWSStateColors* record = TPLPlate_GetStateColors(self);
    if (!record)
        return;
    // A copy, so frame and rows share one set of colours whatever later calls do to the record.
    const TPWSStateColors colors = *record;
    // Tests the skin found, not the draw type, so a skinned list without a frame skin still gets a
    // plain box.
    if (frameSkin)
        PLPlate_DrawSkin(self, dc, frameSkin, &bounds);
    else
        PLPlate_DrawEdgedBox(self, dc, &bounds, colors.fEdge, colors.fBack);

    TRect client;
    TPLPlate_GetContentRect(self, &client);
    TRect saved;
    PLPlate_ClipTo(self, dc, &client, &saved);
    const bool multiLine = TPLToolkit_ConfigValue(toolkit, kPLConfig_ListEntryLines) > 1;
    int32_t y = client.fY;
    tova_pix item = TPLList_Common_ItemAt(self, l.fTopPos);
    // fTopLine counts lines from the start of the list, so the lines before the top entry are
    // summed to see how far it is scrolled. With entries of 2 and 3 lines, the second on top and
    // fTopLine 3, first is 2 and y starts one line above the client rectangle.
    if (multiLine && item) {
        int32_t first = 0;
        for (tova_pix p = TPLList_Common_ItemAt(self, 0); p && p != item; p = TPLList_Common_NextItem(self, p))
            first += TPLList_Common_ItemLineCount(self, p);
        y -= (l.fTopLine - first) * TPLList_Common_ItemLineHeight(self, item);
    }
    for (; item && y - client.fY < client.fHeight; item = TPLList_Common_NextItem(self, item)) {
        const int32_t h = TPLList_Common_ItemHeight(self, item);
        const TRect row = {client.fX, y, client.fWidth, h};
        const int32_t state = TPLList_Common_RowState(self, item);
        // State 0 must be caught here, as its table entry is -1. A row with caret and selection is
        // state 6, which picks pair 3.
        const uint32_t fore = state == 0 ? colors.fText : colors.fStates[kPairOfRowState[state]][0];
        const uint32_t back = state == 0 ? colors.fBack : colors.fStates[kPairOfRowState[state]][1];
        if (skinned) {
            if (TPLSkin* skin = TPLToolkit_GetSkin(toolkit, cls, state, 0, h))
                PLPlate_DrawSkin(self, dc, skin, &row);
        } else if (h > 0) {
            // The row's last pixel line is the separator and the back fills the rest: a height of
            // 20 gives 19 of back, a height of 1 only the line.
            const TRect line = {row.fX, row.fY + h - 1, row.fWidth, 1};
            PLPlate_FillRect(self, dc, &line, kRowLineColor);
            const TRect rest = {row.fX, row.fY, row.fWidth, h - 1};
            if (rest.fHeight > 0)
                PLPlate_FillRect(self, dc, &rest, back);
        }
        if (h > 2 * kPLList_ItemMargin)
            DrawRowText(self, dc, pane, l, item, row, fore);
        y += h;
    }
    // The clip must be undone before the bar is drawn, since the client rectangle leaves the bar's
    // strip out.
    PWS_RestoreClip(self, dc, &saved);
    if (l.fScrollBar && TPLPlate_IsShow(l.fScrollBar))
        TPLPlate_DrawChild(pane, dc, l.fScrollBar);
}
