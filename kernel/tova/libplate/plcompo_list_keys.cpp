// Widget toolkit: the list's keys, pointer and attributes.
//
// The list record is read as a copy and written back field by field, as in
// the rest of the list: a handler's call out to the host may move the plate.
#include "tova/libplate/plcompo_list.h"
#include "tova/libplate/plcompo_list_private.h"

#include <cstring>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_scrollbar.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plpane.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_pane.h"

using namespace plcompo_list;

// ---- Keys ------------------------------------------------------------------------------------------------------

tova_bool TPLList_Common_OnSelectKey(TPLPlate self, TPLEvent*)
{
    const TPLList l = Read(self);
    // Where the assertion is compiled out, the test below still turns the key away.
    TOVA_ASSERT(l.fFlags & PLLIST_FLAG_EDITING);
    if (!(l.fFlags & PLLIST_FLAG_EDITING))
        return tova_false;
    // Without a caret there is nothing to choose, so the key only asks to close.
    if (l.fCaretPos < 0) {
        TPLList_Common_SetCloseRequest(self, tova_true);
        return tova_true;
    }
    // The caret can stand on a disabled entry or a group label; the key is then consumed but
    // changes nothing and the list stays open.
    if (!IsSelectable(GetItem(l, l.fCaret).fFlags))
        return tova_true;
    // With multiple selection the key toggles and leaves the list open for more; single selection
    // goes on to request a close.
    if (l.fFlags & PLLIST_FLAG_MULTIPLE) {
        TPLList_Common_ToggleAt(self, l.fCaretPos, tova_true);
        return tova_true;
    }
    TPLList_Common_SelectAt(self, l.fCaretPos, tova_true, tova_true);
    TPLList_Common_SetCloseRequest(self, tova_true);
    return tova_true;
}

// Only records the request. Editing ends later, in OnKeyUp when the key is released or in
// OnHostKind7.
tova_bool TPLList_Common_OnEscapeKey(TPLPlate self, TPLEvent*)
{
    if (!TPLList_Common_IsEditing(self))
        return tova_false;
    TPLList_Common_SetCloseRequest(self, tova_true);
    return tova_true;
}

tova_bool TPLList_Common_OnPageUp(TPLPlate self, TPLEvent*) { return PageKey(self, kBackward); }
tova_bool TPLList_Common_OnPageDown(TPLPlate self, TPLEvent*) { return PageKey(self, kForward); }

// Consumes the key even if the caret was already at the first entry.
tova_bool TPLList_Common_OnHomeKey(TPLPlate self, TPLEvent*)
{
    if (!ActsOnKeys(self))
        return tova_false;
    (void)TPLList_Common_SetCaret(self, 0, kForward);
    TPLList_Common_UpdateScrollBar(self);
    return tova_true;
}

tova_bool TPLList_Common_OnEndKey(TPLPlate self, TPLEvent*)
{
    if (!ActsOnKeys(self))
        return tova_false;
    // On an empty list this is -1, which equals the position of an absent caret, so the key is
    // consumed without a move.
    const int32_t last = TPLList_Common_GetItemNum(self) - 1;
    if (TPLList_Common_GetCaretPos(self) != last) {
        (void)TPLList_Common_SetCaret(self, last, kBackward);
        TPLList_Common_UpdateScrollBar(self);
    }
    return tova_true;
}

tova_bool TPLList_Common_OnUpKey(TPLPlate self, TPLEvent*)
{
    if (!ActsOnKeys(self))
        return tova_false;
    const TPLList l = Read(self);
    if (l.fCaretPos < 0)
        return KeyMove(self, 0, tova_false, kBackward);
    // At the first entry the caret cannot go further, but a wrapped entry may still have lines
    // above the view. If it has 3 lines and fTopLine is 2, the move is forced to scroll; at
    // fTopLine 0 the key is returned unhandled.
    if (l.fCaretPos == 0)
        return l.fTopLine > 0 ? KeyMove(self, 0, tova_true, kBackward) : tova_false;
    return KeyMove(self, l.fCaretPos - 1, tova_false, kBackward);
}

// Mirror of OnUpKey: from the last entry it forces a move while fTopLine is below LargestTopLine,
// and then lets the key go unhandled.
tova_bool TPLList_Common_OnDownKey(TPLPlate self, TPLEvent*)
{
    if (!ActsOnKeys(self))
        return tova_false;
    const TPLList l = Read(self);
    const int32_t last = l.fItemNum - 1;
    if (l.fCaretPos < 0)
        return KeyMove(self, 0, tova_false, kForward);
    if (l.fCaretPos == last)
        return l.fTopLine < LargestTopLine(self) ? KeyMove(self, last, tova_true, kForward) : tova_false;
    return KeyMove(self, l.fCaretPos + 1, tova_false, kForward);
}

// Left and right follow list order, not screen direction, so they act alike in a mirrored list.
tova_bool TPLList_Common_OnLeftKey(TPLPlate self, TPLEvent* event) { return TPLList_Common_OnUpKey(self, event); }
tova_bool TPLList_Common_OnRightKey(TPLPlate self, TPLEvent* event) { return TPLList_Common_OnDownKey(self, event); }

tova_bool TPLList_Common_OnKeyUp(TPLPlate self, TPLEvent* event)
{
    const TPLList l = Read(self);
    const int32_t key = KeyCode(event);
    // The codes are those of select and escape in kKeys. Acting on release, and only after a
    // request, pairs the close with the earlier key press; a change of code must be made in both
    // places.
    if (!(l.fFlags & PLLIST_FLAG_EDITING) || !(l.fFlags & PLLIST_FLAG_CLOSE_REQUEST) ||
        (key != 0x1000A && key != 0x1001B))
        return tova_false;
    TPLList_Common_SetEditing(self, tova_false);
    // Cleared so that the next time the list is edited, a release of either key does not close it
    // at once.
    TPLList_Common_SetCloseRequest(self, tova_false);
    return tova_true;
}

// Returns null for a key the list does not handle, so the caller must test the result before
// calling it.
TPLListKeyHandler TPLList_Common_KeyHandler(int32_t key)
{
    struct Row {
        int32_t fKey;
        TPLListKeyHandler fHandler;
    };
    static constexpr Row kKeys[] = {
        {0x1000A, TPLList_Common_OnSelectKey}, {0x1001B, TPLList_Common_OnEscapeKey},
        {0x10021, TPLList_Common_OnPageUp},    {0x10022, TPLList_Common_OnPageDown},
        {0x10023, TPLList_Common_OnEndKey},    {0x10024, TPLList_Common_OnHomeKey},
        {0x10025, TPLList_Common_OnLeftKey},   {0x10026, TPLList_Common_OnUpKey},
        {0x10027, TPLList_Common_OnRightKey},  {0x10028, TPLList_Common_OnDownKey},
    };
    for (const Row& row : kKeys)
        if (row.fKey == key)
            return row.fHandler;
    return nullptr;
}

// ---- Pointer ----------------------------------------------------------------------------------------------------

int32_t TPLList_Common_ItemAtPoint(TPLPlate self, int32_t x, int32_t y)
{
    // The point comes from the plate's corner, the rows are drawn from the
    // client rectangle's: measured from the corner, a tap on a row's last
    // pixels (a frame's width of them) picked the row below it.
    TRect client, bounds;
    TPLPlate_GetContentRect(self, &client);
    TPLPlate_GetBounds(self, &bounds);
    x -= client.fX - bounds.fX;
    y -= client.fY - bounds.fY;
    if (x < 0 || x > client.fWidth || y < 0 || y > client.fHeight)
        return -1;
    const TPLList l = Read(self);
    const tova_pix topItem = Nth(l, l.fTopPos);
    int32_t rowTop = -(l.fTopLine - FirstLineOf(l, l.fTopPos)) * GetItem(l, topItem).fLineHeight;
    int32_t p = l.fTopPos;
    // Rows below the point cannot hold it.
    for (tova_pix item = topItem; item && rowTop <= y; item = Step(l, item, kForward), ++p) {
        const int32_t h = HeightOf(GetItem(l, item));
        // The lower edge is exclusive, so neighbours never both match: with rows 20 high from 0, y
        // 19 is in the first and y 20 in the second.
        if (y >= rowTop && y < rowTop + h)
            return p;
        rowTop += h;
    }
    // Reached when the point lies below the last entry, or when there is no top entry at all.
    return -1;
}

// Moves the caret without selecting. The position is returned even for a label or disabled entry,
// where the caret stays put; -1 means no entry was hit or the list is not being edited.
int32_t TPLList_Common_PickAtPoint(TPLPlate self, int32_t x, int32_t y)
{
    if (!TPLList_Common_IsEditing(self))
        return -1;
    const int32_t position = TPLList_Common_ItemAtPoint(self, x, y);
    if (position >= 0 && IsSelectable(TPLList_Common_ItemFlagsAt(self, position)))
        (void)TPLList_Common_SetCaret(self, position, kForward);
    return position;
}

void TPLList_Common_ForwardKeyEvent(TPLPlate self, TPLEvent* event)
{
    const TPLList l = Read(self);
    // The listener must be pointed at its entry before it is fetched below. Outside editing the
    // position is -1, so no entry is named.
    PointListenerAt(self, (l.fFlags & PLLIST_FLAG_EDITING) ? l.fCaretPos : -1);
    TAWSEventListener listener;
    TPLPlate_GetListener(self, &listener);
    TPLPlate_ForwardToListener(&listener, event);
}

// The listener sees the event first, whether it hit a row or the bar. The result is true only when
// the event was also routed to an enabled bar.
tova_bool TPLList_Common_PreparePointerEvent(TPLPlate self, TPLEvent* event)
{
    const int32_t x = static_cast<int32_t>(event->fWords[0]), y = static_cast<int32_t>(event->fWords[1]);
    const TPLPlate bar = Read(self).fScrollBar;
    TRect own, barRect{};
    TPLPlate_GetBounds(self, &own);
    bool onBar = false;
    if (bar && TPLPlate_IsShow(bar)) {
        barRect = PLCompo_BarBoundsIn(bar, own);
        onBar = TRect_IsPointIn(&barRect, x, y);
    }
    // A point on the bar is not looked up among the rows.
    int32_t position = onBar ? -1 : TPLList_Common_ItemAtPoint(self, x, y);
    // A disabled entry is reported as no entry; a group label that is not disabled keeps its
    // position.
    if (position >= 0 && (TPLList_Common_ItemFlagsAt(self, position) & PLLIST_ITEMFLAG_DISABLED))
        position = -1;
    PointListenerAt(self, position);
    TAWSEventListener listener;
    TPLPlate_GetListener(self, &listener);
    TPLPlate_ForwardToListener(&listener, event);
    // onBar can be true only if bar is set, so the order of this test keeps a null bar out of
    // TPLPlate_IsDisabled.
    if (!onBar || TPLPlate_IsDisabled(bar))
        return tova_false;
    PLCompo_RouteToBar(bar, barRect, event, x, y);
    return tova_true;
}

tova_bool TPLList_Common_OnPointerDown(TPLPlate self, TPLEvent* event)
{
    if (TPLPlate_IsDisabled(self))
        return tova_false;
    // Editing starts even if the press then hits no entry.
    if (!TPLList_Common_IsEditing(self))
        TPLList_Common_SetEditing(self, tova_true);
    const int32_t position = TPLList_Common_ItemAtPoint(self, static_cast<int32_t>(event->fWords[0]),
                                                        static_cast<int32_t>(event->fWords[1]));
    const bool dropDown = TPLList_Common_IsDropDownList(self);
    // A press off the entries asks a drop-down list to close and is returned unhandled; an
    // ordinary list just leaves it unhandled.
    if (position < 0) {
        if (dropDown)
            TPLList_Common_SetCloseRequest(self, tova_true);
        return tova_false;
    }
    // A press on a label or disabled entry is consumed without effect, so a drop-down list stays
    // open.
    if (IsSelectable(TPLList_Common_ItemFlagsAt(self, position))) {
        if (TPLList_Common_IsMultiple(self))
            TPLList_Common_ToggleAt(self, position, tova_true);
        else
            TPLList_Common_SelectAt(self, position, tova_true, tova_true);
        (void)TPLList_Common_SetCaret(self, position, kForward);
        // Unlike the select key, a press closes a drop-down list even when it allows multiple
        // selection.
        if (dropDown)
            TPLList_Common_SetCloseRequest(self, tova_true);
    }
    return tova_true;
}

// Finishes a requested close: the list and, for a drop-down, its owner choice both leave editing,
// then the request is dropped. Without a request it does nothing and returns false.
tova_bool TPLList_Common_OnHostKind7(TPLPlate self, TPLEvent*)
{
    if (!TPLList_Common_IsCloseRequested(self))
        return tova_false;
    TPLList_Common_SetEditing(self, tova_false);
    if (TPLList_Common_IsDropDownList(self))
        if (const TPLPlate choice = TPLList_Common_GetOwnerChoice(self))
            TPLChoice_SetEditing(choice, tova_false);
    TPLList_Common_SetCloseRequest(self, tova_false);
    return tova_true;
}

// Bit 16 is set whenever the list is enabled. While editing, 1 and 4 are added if it can go
// backward, 2 and 8 if forward; with fTopLine 0, no stop before the caret and one after it, the
// mask is 26.
int32_t TPLList_Common_GetNavigationMask(TPLPlate self)
{
    if (TPLPlate_IsDisabled(self))
        return 0;
    const TPLList l = Read(self);
    if (!(l.fFlags & PLLIST_FLAG_EDITING))
        return 16;
    int32_t mask = 16;
    // Scrolling counts as well as a caret stop, so lines of a tall entry or labels above the first
    // stop stay reachable.
    if (l.fTopLine > 0 || NextStop(self, l, l.fCaretPos, kBackward) >= 0)
        mask |= 1 | 4;
    if (l.fTopLine < LargestTopLine(self) || NextStop(self, l, l.fCaretPos, kForward) >= 0)
        mask |= 2 | 8;
    return mask;
}

// ---- Attributes ----------------------------------------------------------------------------------------------------

tova_bool TPLList_Common_SetAttribute(TPLPlate self, TPWSAttribute* a)
{
    const TPLList l = Read(self);
    // Narrows to 32 bits, so it suits flags, keys and sizes; the text and font pointers below are
    // read from fValue in full.
    const auto word = [&](int32_t i) { return static_cast<int32_t>(a->fValue[i]); };
    switch (a->fCode) {
    case PWS_ATTR_OPTION_SELECTED: {
        const int32_t position = TPLList_Common_FindOption(self, word(1), nullptr);
        if (position < 0)
            return tova_false;
        // The last argument is false here, while the key and pointer handlers pass true.
        TPLList_Common_SelectAt(self, position, word(0) != 0, tova_false);
        // Clearing an option leaves the caret where it is.
        if (word(0)) {
            (void)TPLList_Common_SetCaret(self, position, kForward);
            TPLList_Common_UpdateScrollBar(self);
        }
        return tova_true;
    }
    case PWS_ATTR_OPTION_TEXT:
    case PWS_ATTR_GROUP_LABEL: {
        // The new text must be in the list's own charset, as nothing here converts it; a mismatch
        // is refused before the entry is looked up.
        if (word(1) != l.fCharset) {
            (void)tovaDebugPrintfPeer("TPLList: Charset mismatch");
            return tova_false;
        }
        const int32_t position =
            a->fCode == PWS_ATTR_OPTION_TEXT ? TPLList_Common_FindOption(self, word(2), nullptr)
                                             : TPLList_Common_FindOptGroup(self, static_cast<tova_pix>(word(2)));
        const auto* text = reinterpret_cast<const char*>(a->fValue[0]);
        return position >= 0 && TPLList_Common_SetItemText(self, position, text, -1) ? tova_true : tova_false;
    }
    case PWS_ATTR_DISABLED:
        // Both sides are reduced to a truth value first, so 1 against another non-zero value is no
        // change. Setting the same state again still reports success.
        if ((TPLPlate_IsDisabled(self) != 0) != (word(0) != 0))
            TPLList_Common_SetDisabled(self, word(0) != 0);
        return tova_true;
    case PWS_ATTR_OPTION_DISABLED:
    case PWS_ATTR_GROUP_DISABLED: {
        // An option is found by key, which fills item in. A group's value is itself the entry
        // handle and is used only once FindOptGroup confirms it; otherwise item stays nil and the
        // call fails.
        tova_pix item = tova_pix_nil;
        if (a->fCode == PWS_ATTR_OPTION_DISABLED)
            (void)TPLList_Common_FindOption(self, word(1), &item);
        else if (TPLList_Common_FindOptGroup(self, static_cast<tova_pix>(a->fValue[1])) >= 0)
            item = static_cast<tova_pix>(a->fValue[1]);
        if (!item)
            return tova_false;
        SetItemFlag(self, item, PLLIST_ITEMFLAG_DISABLED, word(0) != 0);
        return tova_true;
    }
    case PWS_ATTR_COLORS:
        TPLPlate_SetColorOverrides(self, static_cast<uint32_t>(a->fValue[0]), static_cast<uint32_t>(a->fValue[1]));
        return tova_true;
    case PWS_ATTR_FONT:
        return TPLList_Common_SetFont(self, reinterpret_cast<void*>(a->fValue[0]));
    case PWS_ATTR_SIZE:
        TPLPlate_Resize(self, word(0), word(1));
        return tova_true;
    case PWS_ATTR_ALIGN:
        // Only stored here; DrawRowText passes it on when the entries are next drawn.
        Edit(self, [&](TPLList& r) { r.fAlign = word(0); });
        return tova_true;
    default:
        return tova_false;
    }
}

tova_bool TPLList_Common_GetAttribute(TPLPlate self, TPWSAttribute* a)
{
    const TPLList l = Read(self);
    switch (a->fCode) {
    case PWS_ATTR_OPTION_SELECTED: {
        tova_pix item = tova_pix_nil;
        // A negative position means no such option, and fValue[0] is left untouched.
        if (TPLList_Common_FindOption(self, static_cast<int32_t>(a->fValue[1]), &item) < 0)
            return tova_false;
        a->fValue[0] = TPLList_Common_IsItemSelected(self, item) ? 1 : 0;
        return tova_true;
    }
    case PWS_ATTR_OPTION_TEXT:
    case PWS_ATTR_GROUP_LABEL: {
        const auto key = static_cast<int32_t>(a->fValue[2]);
        const int32_t position = a->fCode == PWS_ATTR_OPTION_TEXT
                                     ? TPLList_Common_FindOption(self, key, nullptr)
                                     : TPLList_Common_FindOptGroup(self, static_cast<tova_pix>(key));
        // The copy is neither kept nor freed here, so it passes to the caller through fValue[0]. A
        // missing entry or a failed copy both give null and return false before the attribute is
        // changed.
        char* copy = position >= 0 ? PLCompo_CopyText(TPLList_Common_ItemTextAt(self, position)) : nullptr;
        if (!copy)
            return tova_false;
        a->fValue[0] = reinterpret_cast<intptr_t>(copy);
        a->fValue[1] = l.fCharset;
        return tova_true;
    }
    case PWS_ATTR_MEASURE: {
        int32_t w = 0, h = 0;
        TPLList_Common_GetPreferredSize(self, &w, &h);
        // The sizes go in words 1 and 2; word 0 is not written.
        a->fValue[1] = w;
        a->fValue[2] = h;
        return tova_true;
    }
    default:
        return tova_false;
    }
}
