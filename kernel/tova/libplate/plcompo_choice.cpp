// Widget toolkit: the choice component, a closed select box with its drop-down list.
//
// The list holds the entries, the caret and the selection and tells the page
// of changes; the choice draws the closed box, forwards keys and item
// operations to the list, and places the list over the page when it opens.
// Closing selects the list's selection again with notification: that is how
// the page learns the choice's new value.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_scrollbar.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plgraph.h"
#include "tova/libplate/plpane.h"
#include "tova/libplate/plpws.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// Counts lines, not entries: an entry that wraps to three lines uses three of these rows.
// TPLChoice_DropDownHeight applies the limit.
constexpr int32_t kMaxDropDownRows = 100;
constexpr int32_t kStyleId_Left = 74;
constexpr int32_t kStyleId_Right = 116;
constexpr int32_t kStyleId_Outset = 104;
constexpr int32_t kStyleId_Solid = 131;
constexpr int32_t kKey_Select = 0x1000A;
constexpr int32_t kKey_Escape = 0x1001B;
// A browser pane that lays its controls out wider than its view.
constexpr uint32_t kBrowserPane_Flags2_WideControls = 0x04;

// One set of button colours per look. TPLChoice_GetDrawInfo picks the set by state, and a page's
// colour overrides do not change it.
struct ButtonColors {
    uint32_t fBorder, fFace, fArrow, fShadow;
};
constexpr ButtonColors kButtonNormal = {0xDDDFE9, 0xDDDFE9, 0x2D3049, 0xFCFCFD};
constexpr ButtonColors kButtonDisabled = {0xF9F9FB, 0xF1F2F6, 0xABABB6, 0xFEFEFE};
constexpr ButtonColors kButtonFocused = {0x99A5FE, 0x99A5FE, 0x03055F, 0xC8CFFF};

using LockedChoice = TPLLockedExtension<TPLChoice>;

bool IsChoice(TPLPlate self) { return TPLPlate_IsClassId(self, PLATE_CLASSID_CHOICE); }

// Returns a copy of the choice's data. Writing to the copy changes nothing in the plate, so
// changes go through LockedChoice, and a copy taken before such a change is out of date after it.
TPLChoice Read(TPLPlate self) { return TPLPlate_ReadExtension<TPLChoice>(self); }

// Flips the flag and nothing else; showing the list, capture and notification belong to
// TPLChoice_SetEditing. The lock ends with this function, so it is not held while the list is
// worked on.
void PutOpen(TPLPlate self, bool open)
{
    LockedChoice c(self);
    if (c)
        c->fFlags = open ? (c->fFlags | PLCHOICE_FLAG_OPEN) : (c->fFlags & ~PLCHOICE_FLAG_OPEN);
}

TPLPlate ListOf(TPLPlate self) { return Read(self).fDropDown; }

bool IsOpen(TPLPlate self) { return (Read(self).fFlags & PLCHOICE_FLAG_OPEN) != 0; }

// A class without a style block reads as 0 for each word, so colours become 0 and the button gets
// no width instead of a null pointer being followed.
uint32_t StyleWord(TPLPlate self, int32_t word)
{
    const int32_t* style = TPLPlate_GetClassStyle(self);
    return style ? static_cast<uint32_t>(style[word]) : 0;
}

int32_t ButtonWidth(TPLPlate self) { return static_cast<int32_t>(StyleWord(self, kPLChoiceStyle_ButtonWidth)); }

// The list's margins and border widths, top and bottom together.
int32_t ListFrameHeight(TPLPlate list)
{
    TPLLockedPlate p(list);
    return p ? p->fMargin[0] + p->fMargin[2] + p->fBorderWidth[0] + p->fBorderWidth[2] : 0;
}

// Besides closing, drops the close request that a key press left on the list. If it stayed set,
// the next time the choice was open the first release of the select or escape key would close it,
// whatever the press had done.
void Close(TPLPlate self)
{
    TPLChoice_SetEditing(self, tova_false);
    TPLList_Common_SetCloseRequest(ListOf(self), tova_false);
}

// Events reach the page through the list's listener for the whole control;
// while the list is open the list itself has them. The pointer moving over
// an open choice is expected (its handlers then serve the list); any other
// event of an open choice is reported.
void ForwardEvent(TPLPlate self, TPLEvent* event)
{
    if (IsOpen(self)) {
        if (event->fKind != PLATE_EVENT_MOUSEMOVE && event->fKind != PLATE_EVENT_ENTER)
            tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "event of an open choice");
        return;
    }
    TPLList_Common_ForwardKeyEvent(ListOf(self), event);
}

// Called after the list is hidden; its bounds still tell which place it covered. The rectangle
// goes from the pane's coordinates through the parent's to the root's, because an open list may
// have covered more than its own pane and the root has to repaint that too.
void RepaintUnderList(TPLPlate list)
{
    const TPLPlate pane = TPLPlate_GetParent(list);
    if (!pane)
        return;
    TRect r;
    TPLPlate_GetBounds(list, &r);
    TPLPane_RectToParent(pane, &r);
    const TPLPlate root = TPLPane_RootPane(pane);
    if (!root)
        return;
    TPLPane_RectToLocal(root, &r);
    PWS_InvalidateRect(root, &r);
}

// The list's present place is to be painted again by its pane: drawn from
// the root when the browser pane repaints itself and the list reaches out
// of the pane, else as the pane's own content.
void QueueListPlace(TPLPlate list)
{
    const TPLPlate pane = TPLPlate_GetParent(list);
    if (!pane || !TPLPane_IsDrawable(pane))
        return;
    auto* browserPane = static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(pane));
    if (browserPane)
        TBrowserPane_ChangeFlags(browserPane, TOVA_PANE_NEEDS_UPDATE, 0);
    TRect bounds, own;
    TPLPlate_GetBounds(list, &bounds);
    TPLPlate_GetBounds(pane, &own);
    // The list's bounds count from the pane's corner, so the pane's own rectangle is moved to 0,0
    // before the two are compared. In a pane of 300 by 200, a list at 10,150 that is 120 high ends
    // at 270 and so reaches outside.
    own.fX = own.fY = 0;
    const bool outside = browserPane && (TBrowserPane_Flags(browserPane) & kPLBrowserPane_DeferredPaint) &&
                         TPLPlate_IsShow(list) && !TRect_IsRectIn(&own, &bounds);
    TPLPane_AddInvalRect(pane, outside ? PLATE_INVAL_ROOT : PLATE_INVAL_CONTENT, kPLPlate_Nil, &bounds);
}

// Takes the button's width off the text area, on the side where ButtonRect puts the button. With a
// content width of 100 and a button of 10, text gets 90; when mirrored, the area also starts 10
// further right. It has to run again after each change of size.
void UpdateContentRect(TPLPlate self)
{
    TPLPlate_UpdateContentRect(self);
    TRect r;
    TPLPlate_GetContentRect(self, &r);
    r.fWidth -= ButtonWidth(self);
    if (TPLPlate_IsMirrored(self))
        r.fX += ButtonWidth(self);
    TPLPlate_SetContentRectWithin(self, r);
}

// The drop-down button: the width of the style at the inner box's right edge (left when mirrored). A box
// narrower than that (a select styled a few pixels wide) cuts the button to what it has, so that it never
// reaches out over the page; a box with no room leaves it empty.
TRect ButtonRect(TPLPlate self)
{
    TRect inner;
    TPLPlate_GetBorderBox(self, &inner);
    {
        TPLLockedPlate p(self);
        if (p)
            TRect_InsetEdges(&inner, p->fBorderWidth[0], p->fBorderWidth[1], p->fBorderWidth[2], p->fBorderWidth[3]);
    }
    // Example: an inner box at x 10, 50 wide, with a button width of 10 gives a button at x 50, or
    // at x 10 when mirrored. An inner box only 6 wide gives a button 6 wide at x 10. Negative
    // sizes, left when the borders are wider than the box, become 0, and the drawing code then
    // skips the button.
    const int32_t room = std::max(inner.fWidth, 0);
    const int32_t w = std::min(ButtonWidth(self), room);
    const int32_t x = TPLPlate_IsMirrored(self) ? inner.fX : inner.fX + room - w;
    return TRect{x, inner.fY, w, std::max(inner.fHeight, 0)};
}

// The arrow is cut to the button: a button narrower or lower than the arrow shows only its part.
void DrawArrow(TPLPlate self, void* dc, const TRect& button, const TPWSControlColors& colors)
{
    // Centres a space 6 wide and 6 high in the button, then goes down 2 because the arrow fills
    // only the lower part of it. A button at 0,0 of 10 by 20 gives x 2 and y 9.
    const int32_t x = button.fX + (button.fWidth - 6) / 2;
    const int32_t y = button.fY + (button.fHeight - 6) / 2 + 2;
    auto fill = [&](const TRect& r, uint32_t color) {
        TRect part;
        if (TRect_IntersectRect(&r, &button, &part))
            PLPlate_FillRect(self, dc, &part, color);
    };
    // Each row is 2 shorter than the one above: 6, 4 and 2 wide. The shadow of a row lies one line
    // lower and the next row is painted over its middle, so one shadow pixel stays at each side,
    // plus the full shadow below the tip. Drawing all arrow rows before the shadows would cover
    // the arrow.
    for (int32_t row = 0; row < 3; ++row) {
        fill({x + row, y + row, 6 - 2 * row, 1}, colors.fArrow);
        fill({x + row, y + row + 1, 6 - 2 * row, 1}, colors.fArrowShadow);
    }
}

// An open choice shows the entry under the caret, so the box follows the keys before anything is
// selected; a closed one shows the selected entry. With no entries, no position or no text the box
// stays blank.
void DrawText(TPLPlate self, void* dc, TPLPlate pane, const TPWSControlColors& colors)
{
    const TPLPlate list = ListOf(self);
    const int32_t position =
        IsOpen(self) ? TPLList_Common_GetCaretPos(list) : TPLList_Common_GetSelectedPos(list);
    const TString text = TPLList_Common_ItemTextAt(list, position);
    if (TPLList_Common_GetItemNum(list) <= 0 || position < 0 || !text)
        return;
    const TPLChoice c = Read(self);
    TRect content, saved;
    TPLPlate_GetContentRect(self, &content);
    // Long text is cut at the content rectangle and so does not run under the button. The old clip
    // is saved here and has to be put back before returning, or later drawing on the same context
    // would be cut as well.
    PLPlate_ClipTo(self, dc, &content, &saved);
    const int32_t length = TString_Length(text);
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(text));
    // The lock can give null; the text is then left out, but the unlock and the clip restore below
    // still run.
    if (bytes)
        TPLPlate_DrawTextAligned(self, c.fAlign, pane, dc, TPLList_Common_GetItemFontAt(list, position), bytes, length,
                                 c.fCharset, content.fX + 2, content.fY + 2, content.fWidth, content.fHeight,
                                 colors.fText, 0);
    tova_std_vhandle_unlock(text);
    PWS_RestoreClip(self, dc, &saved);
}

// Paints from back to front: the edged box, the button's frame and face, the arrow, then the text.
// The frame turns from outset to solid while the list is open, which is how a plain button looks
// pressed.
void DrawPlain(TPLPlate self, void* dc, TPLPlate pane, const TPWSControlColors& colors)
{
    TRect box;
    TPLPlate_GetBorderBox(self, &box);
    PLPlate_DrawEdgedBox(self, dc, &box, colors.fBorder, colors.fBack);
    const TRect button = ButtonRect(self);
    if (button.fWidth > 0 && button.fHeight > 0) {
        TRect face = button;
        // The frame takes 2 pixels on each side, so a button 4 or less wide or high has no face
        // left, and only the frame and the arrow are drawn.
        TRect_InsetEdges(&face, 2, 2, 2, 2);
        const int32_t look = IsOpen(self) ? kStyleId_Solid : kStyleId_Outset;
        const int32_t lookStyles[4] = {look, look, look, look};
        const int32_t border = static_cast<int32_t>(colors.fButtonBorder);
        const int32_t borders[4] = {border, border, border, border};
        PWS_DrawFrame(self, dc, &button, &face, borders, lookStyles);
        if (face.fWidth > 0 && face.fHeight > 0)
            PLPlate_FillRect(self, dc, &face, colors.fButtonFace);
        DrawArrow(self, dc, button, colors);
    }
    DrawText(self, dc, pane, colors);
}

// Each part asks for a skin by its own state and height, and a part without a skin is left
// undrawn. The text comes last, so that the body skin does not cover it. Of the colours, only the
// text colour is used here, through DrawText.
void DrawSkinned(TPLPlate self, void* dc, TPLPlate pane, const TPWSControlColors& colors)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    const TPLClass* cls = TPLPlate_GetClass(self);
    TRect bounds, box;
    TPLPlate_GetBounds(self, &bounds);
    TPLPlate_GetBorderBox(self, &box);
    const TRect button = ButtonRect(self);
    if (TPLPlate_HasMargin(self))
        if (TPLSkin* skin = TPLToolkit_GetSkin(toolkit, cls, TPLChoice_MarginState(self), 3, bounds.fHeight))
            PLPlate_DrawSkin(self, dc, skin, &bounds);
    if (TPLSkin* skin = TPLToolkit_GetSkin(toolkit, cls, TPLChoice_BodyState(self), 2, box.fHeight))
        PLPlate_DrawSkin(self, dc, skin, &box);
    if (button.fWidth > 0 && button.fHeight > 0)
        if (TPLSkin* skin = TPLToolkit_GetSkin(toolkit, cls, TPLChoice_ButtonState(self), 4, button.fHeight))
            PLPlate_DrawSkin(self, dc, skin, &button);
    DrawText(self, dc, pane, colors);
}

// ---- Class procedures -------------------------------------------------------------------------------------------

tova_bool ChoiceCreate(TPLPlate self)
{
    const TPLPlate list = TPLPlate_New(TPLPlate_GetPL(self), PLATE_CLASSID_LIST);
    if (!list)
        return tova_false;
    const int32_t* style = TPLPlate_GetClassStyle(self);
    TPLList_Common_SetDropDownList(list, tova_true);
    TPLPlate_SetVisible(list, tova_false);
    TPLList_Common_SetOwnerChoice(list, self);
    // The list takes its colours from a block inside the choice's class style, so a drop-down list
    // can look different from a list that stands alone on the page.
    TPLList_Common_SetColorBlock(list, style ? reinterpret_cast<const uint32_t*>(style + kPLChoiceStyle_ListBlock)
                                             : nullptr);
    {
        LockedChoice c(self);
        if (!c) {
            // The list is not yet recorded in the choice, so ChoiceTidy could not find it; it has
            // to be deleted here or it would leak.
            TPLPlate_Delete(list);
            return tova_false;
        }
        *c.get() = TPLChoice{0, -1, nullptr, list, -1, 0, kStyleId_Left};
    }
    TPLPlate_SetLayer(list, 2);
    TPLPlate_SetPix(list, tova_pix_nil);
    if (style) {
        // Only the first word of each box group is passed; the rest are found by their order in
        // the style. The static asserts above SetDefaultStyle guard that order.
        PLCompo_ApplyBoxGroups(self, style, kPLChoiceStyle_Margin);
        PLCompo_ApplyBoxGroups(list, style, kPLChoiceStyle_ListMargin);
    }
    return tova_true;
}

// Closes before deleting: closing still uses the list, and it takes the list out of the toolkit's
// drop-down and capture fields, which would otherwise name a deleted plate. The handle is set to
// nil last, so that a later ListOf does not return the dead list.
void ChoiceTidy(TPLPlate self)
{
    if (IsOpen(self))
        TPLChoice_SetEditing(self, tova_false);
    if (const TPLPlate list = ListOf(self))
        TPLPlate_Delete(list);
    LockedChoice c(self);
    if (c)
        c->fDropDown = kPLPlate_Nil;
}

// Settles state, skin and colours once, then hands over to the plain or the skinned drawing. The
// skin is looked up before the hook test because the host's own drawing is given it too.
void ChoiceDraw(TPLPlate self, void* dc, TPLPlate pane)
{
    const int32_t drawType = TPLPlate_GetDrawType(self);
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    TRect box;
    TPLPlate_GetBorderBox(self, &box);
    const int32_t state = TPLChoice_BodyState(self);
    const TPLSkin* skin = drawType == PWS_CONTROL_DRAWTYPE_SKIN
                              ? TPLToolkit_GetSkin(toolkit, TPLPlate_GetClass(self), state, 2, box.fHeight)
                              : nullptr;
    // The host draws the control itself when it has a control-draw hook.
    if (TPLToolkit_HookProc<TPLControlDrawHook>(toolkit, kPLHook_ControlDraw)) {
        TPLPlate_DrawControl(self, drawType, state, skin, nullptr);
        return;
    }
    uint32_t overrides[6];
    TPLPlate_GetColors(self, overrides);
    const TPLDrawInfo info = {TPLPlate_GetControlType(self), state, drawType, overrides,
                              TPLPlate_GetSkinColor(self, skin)};
    TPWSControlColors colors{};
    TPLChoice_GetDrawInfo(self, &colors, &info);
    if (drawType == PWS_CONTROL_DRAWTYPE_PLAIN)
        DrawPlain(self, dc, pane, colors);
    else if (drawType == PWS_CONTROL_DRAWTYPE_SKIN)
        DrawSkinned(self, dc, pane, colors);
    else
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "draw type");
}

// The list follows the choice's shown flag even while closed. Its visible flag is a separate one,
// which TPLChoice_SetEditing turns on and off.
void ChoiceShow(TPLPlate self, tova_bool shown)
{
    TPLPlate_SetShowFlag(self, shown);
    TPLPlate_Show(ListOf(self), shown);
}

tova_bool ChoiceUnfocus(TPLPlate self)
{
    if (IsOpen(self))
        Close(self);
    return tova_true;
}

void ChoiceActivate(TPLPlate self)
{
    if (!IsOpen(self))
        TPLChoice_SetEditing(self, tova_true);
}

void ChoiceEndEditing(TPLPlate self)
{
    if (IsOpen(self))
        TPLChoice_SetEditing(self, tova_false);
}

// Bounds, content rectangle and list all move by the same distance, so the list keeps its place
// relative to the box. A choice going from 10,20 to 15,20 takes a list at 10,40 to 15,40. The list
// is not placed afresh here, so it is not fitted to the view again.
void ChoiceMove(TPLPlate self, int32_t x, int32_t y)
{
    TRect bounds, content;
    TPLPlate_GetBounds(self, &bounds);
    TPLPlate_GetContentRect(self, &content);
    const int32_t dx = x - bounds.fX, dy = y - bounds.fY;
    bounds.fX += dx;
    bounds.fY += dy;
    content.fX += dx;
    content.fY += dy;
    TPLPlate_SetBounds(self, &bounds);
    TPLPlate_SetContentRect(self, &content);
    const TPLPlate list = ListOf(self);
    const bool open = IsOpen(self);
    if (open)
        QueueListPlace(list);
    TRect at;
    TPLPlate_GetBounds(list, &at);
    TPLPlate_Move(list, at.fX + dx, at.fY + dy);
    if (open)
        TPLPlate_InvalidateAll(list);
}

// Keeps the position and changes only the size. The content rectangle is then worked out again,
// since the button takes its width from the new box.
void ChoiceResize(TPLPlate self, int32_t width, int32_t height)
{
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    bounds.fWidth = width;
    bounds.fHeight = height;
    TPLPlate_SetBounds(self, &bounds);
    UpdateContentRect(self);
}

// Closes first, so that the selection is reported while choice and list are both still enabled;
// only then do the two get the flag.
void ChoiceSetDisabled(TPLPlate self, tova_bool disabled)
{
    if (IsOpen(self))
        TPLChoice_SetEditing(self, tova_false);
    TPLPlate_SetDisabledFlag(self, disabled);
    TPLPlate_SetDisabled(ListOf(self), disabled);
}

// Being disabled wins over being open. An open choice answers with the flags of its list, which is
// what takes input then.
int32_t ChoiceInputFlags(TPLPlate self)
{
    if (TPLPlate_IsDisabled(self))
        return 0;
    return IsOpen(self) ? TPLPlate_GetInputFlags(ListOf(self)) : 16;
}

int32_t ChoiceQueryPoint(TPLPlate, int32_t, int32_t) { return 0; }

// The list is asked first. If it refuses the description, the function returns 0 before anything
// in the choice has changed.
int32_t ChoiceSetAttributes(TPLPlate self, const TPWSControlDesc* desc)
{
    const TPLPlate list = ListOf(self);
    if (!TPLPlate_SetAttributes(list, desc))
        return 0;
    {
        LockedChoice c(self);
        if (!c)
            return 0;
        c->fCharset = desc->fCharset;
        c->fKind = desc->fKind;
        c->fSize = desc->fSize;
        c->fFont = desc->fFont;
    }
    {
        LockedChoice c(self);
        // The alignment starts from the reading direction each time a description is applied, so a
        // value set earlier through PWS_ATTR_ALIGN is replaced.
        if (c)
            c->fAlign = TPLPlate_IsMirrored(self) ? kStyleId_Right : kStyleId_Left;
    }
    TPLPlate_SetColorOverrides(self, desc->fForeColor, desc->fBackColor);
    TPLPlate_SetColorOverrides(list, desc->fForeColor, desc->fBackColor);
    return 1;
}

// Fills in four fields and leaves the rest of the description as the caller set it. Whether
// several entries may be selected is known only to the list, so it is asked.
void ChoiceGetAttributes(TPLPlate self, TPWSControlDesc* desc)
{
    const TPLChoice c = Read(self);
    desc->fFont = c.fFont;
    desc->fKind = c.fKind;
    desc->fSize = c.fSize;
    desc->fMultiple = TPLList_Common_IsMultiple(c.fDropDown) ? 1 : 0;
}

// Attributes of entries go to the list; those of the whole control are applied to both plates, so
// that box and list keep the same look. An unknown code returns at once without a repaint.
tova_bool ChoiceSetProperty(TPLPlate self, TPWSAttribute* a)
{
    const TPLPlate list = ListOf(self);
    tova_bool handled = tova_false;
    switch (a->fCode) {
    case PWS_ATTR_OPTION_SELECTED:
    case PWS_ATTR_OPTION_TEXT:
    case PWS_ATTR_GROUP_LABEL:
    case PWS_ATTR_OPTION_DISABLED:
    case PWS_ATTR_GROUP_DISABLED:
        handled = TPLList_Common_SetAttribute(list, a);
        break;
    case PWS_ATTR_DISABLED:
        // Both sides are turned into true or false before comparing, so 1 and another non-zero
        // value count as equal. Setting the state the choice already has does nothing and does not
        // close an open list.
        if ((TPLPlate_IsDisabled(self) != 0) != (a->fValue[0] != 0))
            ChoiceSetDisabled(self, a->fValue[0] != 0);
        handled = tova_true;
        break;
    case PWS_ATTR_COLORS:
        TPLPlate_SetColorOverrides(self, static_cast<uint32_t>(a->fValue[0]), static_cast<uint32_t>(a->fValue[1]));
        TPLPlate_SetColorOverrides(list, static_cast<uint32_t>(a->fValue[0]), static_cast<uint32_t>(a->fValue[1]));
        handled = tova_true;
        break;
    case PWS_ATTR_FONT: {
        void* font = reinterpret_cast<void*>(a->fValue[0]);
        (void)TPLList_Common_SetFont(list, font);
        LockedChoice c(self);
        if (c)
            c->fFont = font;
        handled = tova_true;
        break;
    }
    case PWS_ATTR_SIZE:
        TPLPlate_Resize(self, static_cast<int32_t>(a->fValue[0]), static_cast<int32_t>(a->fValue[1]));
        handled = tova_true;
        break;
    case PWS_ATTR_ALIGN: {
        (void)TPLList_Common_SetAttribute(list, a);
        LockedChoice c(self);
        if (c)
            c->fAlign = static_cast<int32_t>(a->fValue[0]);
        handled = tova_true;
        break;
    }
    default:
        return tova_false;
    }
    if (handled) {
        TPLPlate_Invalidate(self);
        // A closed list is not on screen and needs no repaint, except after a change of selection,
        // where it is marked in any case.
        if (IsOpen(self) || a->fCode == PWS_ATTR_OPTION_SELECTED)
            TPLPlate_Invalidate(list);
    }
    return handled;
}

tova_bool ChoiceGetProperty(TPLPlate self, TPWSAttribute* a)
{
    switch (a->fCode) {
    case PWS_ATTR_OPTION_SELECTED:
    case PWS_ATTR_OPTION_TEXT:
    case PWS_ATTR_GROUP_LABEL:
        return TPLList_Common_GetAttribute(ListOf(self), a);
    // The first value carries a pointer to the control description, which may be null; the width
    // and height come back in the second and third.
    case PWS_ATTR_MEASURE: {
        int32_t w = 0, h = 0;
        TPLChoice_PreferredSize(self, reinterpret_cast<const TPWSControlDesc*>(a->fValue[0]), &w, &h);
        a->fValue[1] = w;
        a->fValue[2] = h;
        return tova_true;
    }
    default:
        return tova_false;
    }
}

// ---- Events -----------------------------------------------------------------------------------------------------

tova_bool ChoiceKeyPress(TPLPlate self, TPLEvent* event)
{
    const TPLPlate list = ListOf(self);
    TPLList_Common_ForwardKeyEvent(list, event);
    const int32_t key = static_cast<int32_t>(event->fWords[0]);
    const TPLListKeyHandler handler = TPLList_Common_KeyHandler(key);
    if (!handler)
        return tova_false;
    // The list's select key expects an open list.
    tova_bool used = key == kKey_Select && !TPLList_Common_IsEditing(list) ? tova_false : handler(list, event);
    // The press only asks for closing; ChoiceKeyRelease does it when the key comes up. The choice
    // is therefore still open when that release arrives, and uses it up.
    if (used && (key == kKey_Select || key == kKey_Escape))
        TPLList_Common_SetCloseRequest(list, tova_true);
    if (used) {
        TPLPlate_Invalidate(self);
        if (IsOpen(self))
            TPLList_Common_Repaint(list);
    }
    return used;
}

// While a close request stands, the release of any key is used up, but only select or escape
// closes. With select held down, letting go of an arrow key leaves the list open; letting go of
// select then closes it. A closed choice does not use the release.
tova_bool ChoiceKeyRelease(TPLPlate self, TPLEvent* event)
{
    const TPLPlate list = ListOf(self);
    TPLList_Common_ForwardKeyEvent(list, event);
    tova_bool result = tova_false;
    if (IsOpen(self) && TPLList_Common_IsCloseRequested(list)) {
        const int32_t key = static_cast<int32_t>(event->fWords[0]);
        if (key == kKey_Select || key == kKey_Escape)
            Close(self);
        result = tova_true;
    } else if (IsOpen(self)) {
        result = TPLList_Common_OnKeyUp(list, event);
    }
    if (result)
        TPLPlate_Invalidate(self);
    return result;
}

tova_bool ChoiceMouseDown(TPLPlate self, TPLEvent* event)
{
    // Goes first, while the choice is still closed: once opened, ForwardEvent would report this
    // event instead of passing it on.
    ForwardEvent(self, event);
    if (!IsOpen(self)) {
        // A choice without entries stays closed, since TPLChoice_SetEditing refuses to open it.
        // The event counts as used all the same.
        TPLChoice_SetEditing(self, tova_true);
        TPLPlate_Invalidate(self);
    }
    return tova_true;
}

// Copies the event, aims it at the list and shifts its point from the choice's origin to the
// list's. With the choice at 10,20 and the list at 10,40, the point 5,30 becomes 5,10. The
// caller's event is not changed.
TPLEvent InListCoordinates(TPLPlate self, const TPLEvent* event)
{
    TRect own, list;
    TPLPlate_GetBounds(self, &own);
    TPLPlate_GetBounds(ListOf(self), &list);
    TPLEvent e = *event;
    e.fTarget = ListOf(self);
    e.fWords[0] += own.fX - list.fX;
    e.fWords[1] += own.fY - list.fY;
    return e;
}

// Matters only when the choice itself holds the capture, as it does if it already had it on
// opening. The moves then reach the choice, and the list gets them in its own coordinates. The
// result is false in every case, so the event is not claimed.
tova_bool ChoiceMouseMove(TPLPlate self, TPLEvent* event)
{
    ForwardEvent(self, event);
    TPL* pl = TPLPlate_GetPL(self);
    if (!IsOpen(self) || !pl || pl->fCapturing != self)
        return tova_false;
    TPLEvent e = InListCoordinates(self, event);
    (void)TPLList_Common_PreparePointerEvent(ListOf(self), &e);
    return tova_false;
}

// This event closes an open choice and is used up by that. With a closed choice it is left for
// others to handle.
tova_bool ChoiceWheel(TPLPlate self, TPLEvent* event)
{
    ForwardEvent(self, event);
    if (!IsOpen(self))
        return tova_false;
    Close(self);
    TPLPlate_Invalidate(self);
    return tova_true;
}

tova_bool ChoiceEnter(TPLPlate self, TPLEvent* event)
{
    ForwardEvent(self, event);
    const TPLPlate list = ListOf(self);
    // Read before the list's handler runs: a request made by the handler itself does not close the
    // choice on this event, only one that was already standing.
    const bool pressed = TPLList_Common_IsCloseRequested(list);
    TPLEvent e = InListCoordinates(self, event);
    const bool ran = TPLList_Common_OnHostKind7(list, &e);
    if (ran && IsOpen(self) && pressed)
        Close(self);
    if (ran)
        TPLPlate_Invalidate(self);
    return tova_true;
}

tova_bool ChoiceForwardOnly(TPLPlate self, TPLEvent* event)
{
    ForwardEvent(self, event);
    return tova_true;
}

// PLCompo_SetBoxDefaults and PLCompo_ApplyBoxGroups are given only the first index of a group and
// rely on the others following in a fixed order. Moving a style word out of that order stops the
// build here instead of giving the box wrong margins or colours.
static_assert(PLCompo_BoxWordsInOrder(kPLChoiceStyle_Fore, kPLChoiceStyle_Margin, kPLChoiceStyle_BorderWidth,
                                      kPLChoiceStyle_Padding, kPLChoiceStyle_BorderStyle, kPLChoiceStyle_BorderColor));
static_assert(PLCompo_BoxWordsInOrder(kPLChoiceStyle_ListFore, kPLChoiceStyle_ListMargin, kPLChoiceStyle_ListBorderWidth,
                                      kPLChoiceStyle_ListPadding, kPLChoiceStyle_ListBorderStyle,
                                      kPLChoiceStyle_ListBorderColor));

// Fills the class style that all choices share: first the box and the button, then the list's
// colour block and the list's own box. A class without a style is left alone, and StyleWord then
// answers 0.
void SetDefaultStyle(TPLClass* cls)
{
    int32_t* style = TPLClass_GetStyle(cls);
    if (!style)
        return;
    PLCompo_SetBoxDefaults(style, kPLChoiceStyle_Fore, {0x000000, 0xFFFFFF, 0, 2, 0, 65, 0xAAAAAA});
    style[kPLChoiceStyle_ButtonWidth] = 10;
    style[kPLChoiceStyle_DisabledBack] = 0xF9F9FB;
    style[kPLChoiceStyle_FocusedBack] = 0x3C3CFF;
    style[kPLChoiceStyle_DisabledFore] = 0x7F7F7F;
    style[kPLChoiceStyle_FocusedFore] = 0xFFFFFD;
    style[kPLChoiceStyle_ListBlock] = 0;
    style[kPLChoiceStyle_ListBlock + 1] = 0;
    TPLListColors_SetDefault(reinterpret_cast<uint32_t*>(style + kPLChoiceStyle_ListBlock));
    PLCompo_SetBoxDefaults(style, kPLChoiceStyle_ListFore, {0x000000, 0xFFFFFF, 0, 2, 0, kStyleId_Solid, 0xAAAAAA});
}

}  // namespace

// Joins the procedures above to the class. The table is cleared first, so that a procedure not set
// here does not hold stray memory. Each plate of the class gets room for one TPLChoice.
tova_bool TPLChoice_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = ChoiceCreate;
    procs.fTidyProc = ChoiceTidy;
    procs.fDrawProc = ChoiceDraw;
    procs.fShowProc = ChoiceShow;
    procs.fBlurProc = ChoiceUnfocus;
    procs.fActivateProc = ChoiceActivate;
    procs.fDeactivateProc = ChoiceEndEditing;
    procs.fMoveProc = ChoiceMove;
    procs.fResizeProc = ChoiceResize;
    procs.fSetDisabledProc = ChoiceSetDisabled;
    procs.fGetNavigationProc = ChoiceInputFlags;
    procs.fCursorProc = ChoiceQueryPoint;
    procs.fApplyInfoProc = ChoiceSetAttributes;
    procs.fGetInfoProc = ChoiceGetAttributes;
    procs.fSetAttributeProc = ChoiceSetProperty;
    procs.fGetAttributeProc = ChoiceGetProperty;
    procs.fEventProc[PLATE_EVENT_KEYPRESS] = ChoiceKeyPress;
    procs.fEventProc[PLATE_EVENT_KEYRELEASE] = ChoiceKeyRelease;
    procs.fEventProc[PLATE_EVENT_MOUSEMOVE] = ChoiceMouseMove;
    procs.fEventProc[PLATE_EVENT_MOUSEDOWN] = ChoiceMouseDown;
    procs.fEventProc[PLATE_EVENT_HOSTKIND6] = ChoiceWheel;
    procs.fEventProc[PLATE_EVENT_ENTER] = ChoiceEnter;
    for (int32_t kind : {PLATE_EVENT_MOUSEDRAG, PLATE_EVENT_MOUSEUP, PLATE_EVENT_LEAVE, PLATE_EVENT_HOSTKIND8})
        procs.fEventProc[kind] = ChoiceForwardOnly;
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLChoice)), PLATE_KIND_COMPONENT,
                                 PWS_CONTROLTYPE_CHOICE, tova_false, tova_false};
    return PLCompo_MakeStyledClass(toolkit, &shape, &procs, SetDefaultStyle);
}

tova_bool TPLChoice_IsEditing(TPLPlate self)
{
    TOVA_ASSERT(IsChoice(self));
    return IsOpen(self) ? tova_true : tova_false;
}

TPLPlate TPLChoice_GetDropDownList(TPLPlate self)
{
    TOVA_ASSERT(IsChoice(self));
    return ListOf(self);
}

// Disabled comes before all else, then open together with focused, then either one alone.
// TPLChoice_GetDrawInfo has to know each value returned here, since it reports any other; a new
// state needs a case there too.
int32_t TPLChoice_BodyState(TPLPlate self)
{
    if (TPLPlate_IsDisabled(self))
        return PWS_STATEFLAG_DISABLED;
    const bool open = IsOpen(self), focused = TPLPlate_IsFocused(self);
    if (open && focused)
        return PWS_STATEFLAG_FOCUSED | PWS_STATEFLAG_ACTIVE;
    return open || focused ? PWS_STATEFLAG_FOCUSED : PWS_STATEFLAG_NORMAL;
}

int32_t TPLChoice_MarginState(TPLPlate self)
{
    if (TPLPlate_IsDisabled(self))
        return PWS_STATEFLAG_DISABLED;
    return IsOpen(self) || TPLPlate_IsFocused(self) ? PWS_STATEFLAG_FOCUSED : PWS_STATEFLAG_NORMAL;
}

// Unlike the body, the button looks pressed whenever the list is open, with or without the focus.
int32_t TPLChoice_ButtonState(TPLPlate self)
{
    if (TPLPlate_IsDisabled(self))
        return PWS_STATEFLAG_DISABLED;
    if (IsOpen(self))
        return PWS_STATEFLAG_PRESSED;
    return TPLPlate_IsFocused(self) ? PWS_STATEFLAG_FOCUSED : PWS_STATEFLAG_NORMAL;
}

// Turns a state into colours. The page's text colour counts only in the normal state; when
// disabled or focused the text is derived from the page's background or, without one, taken from
// the style. A page that sets only red text gets red normally and the style's focused text colour
// under focus.
void TPLChoice_GetDrawInfo(TPLPlate self, TPWSControlColors* out, const TPLDrawInfo* info)
{
    TOVA_ASSERT(IsChoice(self));
    const uint32_t c0 = info->fColors ? info->fColors[0] : kPL_NoColor;
    const uint32_t c1 = info->fColors ? info->fColors[1] : kPL_NoColor;
    // A page background with no text colour keeps the style's text.
    const uint32_t text = c0 != kPL_NoColor ? c0 : StyleWord(self, kPLChoiceStyle_Fore);
    ButtonColors button = kButtonNormal;
    switch (info->fState) {
    case PWS_STATEFLAG_NORMAL:
        out->fText = text;
        out->fBack = c1 != kPL_NoColor ? c1 : StyleWord(self, kPLChoiceStyle_Back);
        break;
    case PWS_STATEFLAG_DISABLED:
        out->fText = c1 != kPL_NoColor ? PLPlate_DarkenColor(c1) : StyleWord(self, kPLChoiceStyle_DisabledFore);
        out->fBack = c1 != kPL_NoColor ? c1 : StyleWord(self, kPLChoiceStyle_DisabledBack);
        button = kButtonDisabled;
        break;
    case PWS_STATEFLAG_FOCUSED:
    case PWS_STATEFLAG_FOCUSED | PWS_STATEFLAG_ACTIVE:
        out->fText = c1 != kPL_NoColor ? PLPlate_SelectionTextColor(c1) : StyleWord(self, kPLChoiceStyle_FocusedFore);
        out->fBack = c1 != kPL_NoColor ? c1 : StyleWord(self, kPLChoiceStyle_FocusedBack);
        button = kButtonFocused;
        break;
    default:
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "choice draw state");
        out->fText = text;
        out->fBack = c1 != kPL_NoColor ? c1 : StyleWord(self, kPLChoiceStyle_Back);
        break;
    }
    for (int32_t i = 0; i < 4; ++i)
        out->fBorder[i] = StyleWord(self, kPLChoiceStyle_BorderColor + i);
    out->fButtonBorder = button.fBorder;
    out->fButtonFace = button.fFace;
    out->fArrow = button.fArrow;
    out->fArrowShadow = button.fShadow;
}

// Opens or closes the choice; the other ways in, such as keys, the mouse, disabling and tidying,
// end here. Asking for the state it already has only repaints. On a real change the editing
// notification goes out last, when list, capture and toolkit already agree with the new state.
void TPLChoice_SetEditing(TPLPlate self, tova_bool editing)
{
    TOVA_ASSERT(IsChoice(self));
    const bool was = IsOpen(self);
    // Set before the steps below, so that code asking TPLChoice_IsEditing while they run gets the
    // new state. While the selection is reported on closing, the choice already counts as closed.
    PutOpen(self, editing != 0);
    const TPLPlate list = ListOf(self);
    TPL* pl = TPLPlate_GetPL(self);
    if (was != (editing != 0)) {
        if (editing) {
            // Nothing to show or no toolkit to show it: the flag is taken back and the call
            // returns without notifying anyone.
            if (TPLList_Common_GetItemNum(list) <= 0 || !pl) {
                PutOpen(self, false);
                return;
            }
            TPL_SetDropDownList(pl, list);
            TPLChoice_PlaceDropDown(self);
            // If the choice already holds the capture it keeps it, and ChoiceMouseMove passes the
            // pointer on to the list. Otherwise the list takes the capture and gets the events
            // itself.
            if (pl->fCapturing != self)
                TPL_Capture(pl, list);
            TPLPlate_SetVisible(list, tova_true);
            if (TPLPlate_IsShow(self)) {
                TPLPlate_Show(list, tova_true);
                TPLPlate_SetInvalid(list, tova_true);
            }
            TPLList_Common_SetEditing(list, tova_true);
        } else {
            // The selection is reported only while the list is still in editing, so that one
            // opening is not reported twice. The editing state is ended after the report.
            if (TPLList_Common_IsEditing(list)) {
                // With nothing selected the page hears the first option the
                // user may choose; a group label or a disabled option is none.
                int32_t selected = TPLList_Common_GetSelectedPos(list);
                if (selected < 0)
                    selected = TPLList_Common_FirstSelectablePos(list);
                if (selected >= 0)
                    TPLList_Common_SelectAt(list, selected, tova_true, tova_true);
                TPLList_Common_SetEditing(list, tova_false);
            }
            TPLPlate_Show(list, tova_false);
            TPLPlate_SetVisible(list, tova_false);
            TPLPlate_SetInvalid(list, tova_false);
            if (pl) {
                // Both fields are cleared only if they name this list, so that another choice's
                // open list or another plate's capture is left as it is.
                if (pl->fDropDownList == list)
                    TPL_SetDropDownList(pl, kPLPlate_Nil);
                if (pl->fCapturing == list)
                    TPL_ReleaseCapture(pl);
            }
            RepaintUnderList(list);
        }
        TPLPlate_Invalidate(self);
        TPLPlate_NotifyEditing(self, editing);
    }
    if (IsOpen(self))
        TPLList_Common_Repaint(list);
    TPLPlate_Invalidate(self);
}

// Adds up lines until avail or the row limit is reached, and also stores the number of rows in the
// list. An avail of -1 means no height limit. The frame is added after the loop, so avail bounds
// the lines alone. An empty list gives 0, without a frame.
int32_t TPLChoice_DropDownHeight(TPLPlate self, int32_t avail)
{
    const TPLPlate list = ListOf(self);
    const int32_t total = TPLList_Common_GetLineNum(list);
    const int32_t cap = total < kMaxDropDownRows ? total : kMaxDropDownRows;
    int32_t h = 0, rows = 0;
    for (tova_pix item = TPLList_Common_ItemAt(list, 0); item; item = TPLList_Common_NextItem(list, item)) {
        const int32_t lines = TPLList_Common_ItemLineCount(list, item);
        const int32_t lineHeight = TPLList_Common_ItemLineHeight(list, item);
        if (avail != -1 && h + lines * lineHeight > avail) {
            for (int32_t k = 0; k < lines && h + lineHeight <= avail && rows < cap; ++k) {
                h += lineHeight;
                ++rows;
            }
            break;
        }
        // The row limit can also cut an entry: at 98 rows of 100, an entry of five lines adds two.
        if (rows + lines > cap) {
            h += (cap - rows) * lineHeight;
            rows = cap;
            break;
        }
        h += lines * lineHeight;
        rows += lines;
    }
    if (h > 0)
        h += ListFrameHeight(list);
    TPLList_Common_SetSize(list, rows);
    return h;
}

// Picks the list's width, wraps its text to that, measures the height and then chooses the place.
// The sums are done in the coordinates TPLPane_RectToParent gives, and the result is turned back
// into the pane's own at the end, because the list is moved within that pane.
void TPLChoice_PlaceDropDown(TPLPlate self)
{
    const TPLPlate list = ListOf(self);
    const TPLPlate pane = TPLPlate_GetParent(self);
    TPLPlate area = kPLPlate_Nil;
    // Climbs through the unbroken chain of panes and keeps the last shown one, so the list may use
    // the view of the outermost shown pane and not just that of a small inner one.
    for (TPLPlate p = pane; p && TPLPlate_IsClassId(p, PLATE_CLASSID_PANE); p = TPLPlate_GetParent(p))
        if (TPLPlate_IsShow(p))
            area = p;
    if (!area) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "no shown pane");
        return;
    }
    TRect view;
    TPLPane_GetVisibleRect(area, &view);
    const int32_t W = view.fWidth, H = view.fHeight;
    TRect r;
    TPLPlate_GetBounds(self, &r);
    TPLPane_RectToParent(pane, &r);
    int32_t x = r.fX < 0 ? 0 : r.fX;
    const int32_t y = r.fY < 0 ? 0 : r.fY;
    int32_t width = 0, preferredHeight = 0;
    TPLList_Common_GetPreferredSize(list, &width, &preferredHeight);
    // At least as wide as the box, at most as wide as the view, and pushed left if it would pass
    // the right edge. In a view 800 wide, a list of 150 at x 700 starts at 650.
    if (width < r.fWidth)
        width = r.fWidth;
    if (width > W)
        width = W;
    if (x + width > W)
        x = W - width;
    int32_t e[4];
    TPLPlate_GetEdgeTotals(list, e);
    (void)TPLList_Common_WrapAll(list, width - e[1] - e[3]);
    const int32_t d = TPLChoice_DropDownHeight(self, H);
    int32_t top = y;
    // With a view 600 high and a box 20 high at y 500, a list of 200 does not fit below; it ends
    // at the box's lower edge, 520, and starts at 320. If it fits neither way, the box's place
    // decides: in a view of 300 with a list of 250, a box at y 100 gives top 50, against the lower
    // edge, and one at y 200 gives top 0.
    if (d >= H - y) {
        const int32_t bottom = y + r.fHeight;
        if (d >= bottom && bottom < H / 2)
            top = H - d;
        else
            top = d > bottom ? 0 : bottom - d;
    }
    TRect at = {x, top, width, d};
    TPLPane_RectToLocal(pane, &at);
    // Follows TPLChoice_DropDownHeight, which has just given the list its number of rows.
    TPLList_Common_UpdateScrollBar(list);
    TPLPlate_Move(list, at.fX, at.fY);
    TPLPlate_Resize(list, width, d);
}

// Sizes the closed box so that its entries fit: the list's width, with the button in place of the
// scroll bar. A list width of 100, a button of 10 and a bar of 15 give 95. The description may be
// null; the width is then not limited to the view.
void TPLChoice_PreferredSize(TPLPlate self, const TPWSControlDesc* desc, int32_t* outWidth, int32_t* outHeight)
{
    const TPLPlate list = ListOf(self);
    int32_t listWidth = 0, listHeight = 0;
    TPLList_Common_GetPreferredSize(list, &listWidth, &listHeight);
    int32_t own[4], theirs[4];
    TPLPlate_GetEdgeTotals(self, own);
    TPLPlate_GetEdgeTotals(list, theirs);
    const TPLPlate bar = TPLList_Common_GetScrollBar(list);
    int32_t width = listWidth + ButtonWidth(self) - (bar ? TPLScrollBar_GetBarWidth(bar) : 0);
    // Only edges larger than the list's add width: 6 against 4 adds 2, while 4 against 6 takes
    // nothing away.
    if (own[1] + own[3] > theirs[1] + theirs[3])
        width += own[1] + own[3] - theirs[1] - theirs[3];
    const TPLPlate pane = desc && desc->fOwnerPane ? desc->fOwnerPane : PLCompo_MeasurePane(self);
    int32_t height = TPLPlate_GetLineHeight(pane, desc ? desc->fFont : nullptr) + 2 * kPLList_ItemMargin;
    if (height < TPLList_Common_GetItemHeight(list))
        height = TPLList_Common_GetItemHeight(list);
    height += own[0] + own[2];
    // A page whose panes the host draws names no pane plate; the choice's
    // own pane is then the one it is laid out in.
    TPLPlate owner = desc ? desc->fOwnerPane : kPLPlate_Nil;
    if (!owner && desc && TPLPlate_IsClassId(TPLPlate_GetParent(self), PLATE_CLASSID_PANE))
        owner = TPLPlate_GetParent(self);
    if (owner) {
        const TPLPlate root = TPLPane_RootPane(owner);
        const auto* browserPane = root ? static_cast<const TBrowserPane*>(TPLPane_GetBrowserPane(root)) : nullptr;
        // The limit to the root pane's view holds only for a browser pane without the
        // wide-controls flag. With the flag, or without a browser pane, the full width stands.
        if (browserPane && !(browserPane->fPage.fFlags2 & kBrowserPane_Flags2_WideControls)) {
            TRect view;
            TPLPane_GetVisibleRect(root, &view);
            if (width > view.fWidth)
                width = view.fWidth;
        }
    }
    *outWidth = width;
    *outHeight = height;
}

tova_bool TPLChoice_AddItem(TPLPlate self, const TPWSControlInfo* info, const TPWSOptionPlace* place)
{
    TOVA_ASSERT(IsChoice(self));
    const TPLPlate list = ListOf(self);
    if (!TPLList_AddOption(list, info, place))
        return tova_false;
    // The list has selected the new option and put the caret on it; the page
    // gave that selection, so it is not told of it again.
    if (IsOpen(self) && info->fSelected)
        TPLChoice_PlaceDropDown(self);
    TPLPlate_Invalidate(self);
    return tova_true;
}

tova_bool TPLChoice_RemoveItem(TPLPlate self, tova_pix item, int32_t caretHint)
{
    TOVA_ASSERT(IsChoice(self));
    const tova_bool removed = TPLList_RemoveOption(ListOf(self), item, caretHint);
    // Repaints whatever the result was, as the closed box may have been showing the text of the
    // removed entry.
    TPLPlate_Invalidate(self);
    return removed;
}

tova_bool TPLChoice_AddGroup(TPLPlate self, const TPWSControlInfo* info, const TPWSOptionPlace* place,
                             tova_pix* outGroup)
{
    TOVA_ASSERT(IsChoice(self));
    return TPLList_AddOptGroup(ListOf(self), info, place, outGroup);
}

tova_bool TPLChoice_RemoveGroup(TPLPlate self, tova_pix pageInput, tova_pix group)
{
    TOVA_ASSERT(IsChoice(self));
    return TPLList_RemoveOptGroup(ListOf(self), pageInput, group);
}
