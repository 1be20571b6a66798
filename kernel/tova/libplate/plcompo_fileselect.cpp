// Widget toolkit: the file-select component, a text field showing the chosen file beside a browse button.
//
// The component chooses no file itself: activating it asks the host to start
// its own selection (begin-file-selection hook); the host then sets the path
// as the value and the display-name hook may turn it into the name shown.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcontext.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Button text used when TPLToolkit_SelectCaption gives nil; an empty caption from the toolkit is
// not nil and is kept as it is.
constexpr const char* kDefaultCaption = "select";

using LockedSelect = TPLLockedExtension<TPLFileSelect>;

bool IsFileSelect(TPLPlate self) { return TPLPlate_IsClassId(self, PLATE_CLASSID_FILESELECT); }

// Returns a copy of the record: writing to it changes nothing, and the handles in it are the
// record's own, so a handle read before StoreText replaces that text is stale afterwards.
TPLFileSelect Read(TPLPlate self) { return TPLPlate_ReadExtension<TPLFileSelect>(self); }

void PutFlag(TPLPlate self, uint32_t flag, bool on)
{
    LockedSelect f(self);
    if (f)
        f->fFlags = on ? (f->fFlags | flag) : (f->fFlags & ~flag);
}

bool IsReadOnly(TPLPlate self) { return (Read(self).fFlags & PLFILESELECT_FLAG_READONLY) != 0; }

// Replaces one of the record's texts with a copy (none for nil); false, the
// old text kept, when memory runs out.
bool StoreText(TPLPlate self, tova_vhandle TPLFileSelect::*field, const char* text, bool emptyForNil)
{
    // The copy is made before the record is touched, which is what lets a failed allocation leave
    // the old text in place. A nil text becomes an empty string with emptyForNil (the path) and a
    // nil handle without it (the display, second and extra texts).
    TString copy = tova_vhandle_nil;
    if (text || emptyForNil) {
        copy = String_NewCS(text ? text : "");
        if (!copy)
            return false;
    }
    // The old handle is only swapped out under the lock and is freed once the lock has ended. If
    // the lock fails, the new copy has no owner yet and is freed instead.
    tova_vhandle old = tova_vhandle_nil;
    {
        LockedSelect f(self);
        if (!f) {
            if (copy)
                tova_std_vhandle_free(copy);
            return false;
        }
        old = f.get()->*field;
        f.get()->*field = copy;
    }
    if (old)
        tova_std_vhandle_free(old);
    return true;
}

// The first child left to right: the text field, or the button in a right-to-left plate.
void Children(TPLPlate self, TPLPlate* first, TPLPlate* second)
{
    const TPLFileSelect f = Read(self);
    const bool rtl = TPLPlate_IsMirrored(self);
    *first = rtl ? f.fButton : f.fText;
    *second = rtl ? f.fText : f.fButton;
}

// Puts the pair side by side without a gap, using the first child's current width: with the first
// 140 wide and x at 10, the second goes to 150. Any width change must therefore come before this
// call.
void Place(TPLPlate self, int32_t x, int32_t y)
{
    TPLPlate first, second;
    Children(self, &first, &second);
    TPLPlate_Move(first, x, y);
    TRect r;
    TPLPlate_GetBounds(first, &r);
    TPLPlate_Move(second, x + r.fWidth, y);
}

// The display-name hook's name for a path, or nil; the caller frees it.
char* DisplayName(TPLPlate self, const char* path)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    auto hook = TPLToolkit_HookProc<TPLDisplayNameHook>(toolkit, kPLHook_DisplayName);
    return hook ? hook(self, path, TPLToolkit_HookUser(toolkit, kPLHook_DisplayName)) : nullptr;
}

// The text field shown the text, as a value attribute.
bool ShowInField(TPLPlate self, const char* text)
{
    // The field's current charset is read back and sent along with the text, so that showing
    // another name leaves the charset as it was.
    const TPLPlate field = Read(self).fText;
    TPWSControlDesc info{};
    TPLPlate_GetAttributes(field, &info);
    TPWSAttribute value{PWS_ATTR_VALUE, {reinterpret_cast<intptr_t>(text ? text : ""), info.fCharset, 0}};
    return TPLPlate_SetProperty(field, &value) != 0;
}

// The bytes of the user's choice let go; they stay with the path they were read for.
void DropChosenBytes(TPLPlate self)
{
    // Handle and length are cleared together under one lock, because the file-data attribute takes
    // a non-nil handle as the sign that fChosenLength is valid.
    tova_vhandle old = tova_vhandle_nil;
    {
        LockedSelect f(self);
        if (!f)
            return;
        old = f->fChosenBytes;
        f->fChosenBytes = tova_vhandle_nil;
        f->fChosenLength = 0;
    }
    if (old)
        tova_std_vhandle_free(old);
}

bool SamePath(TPLPlate self, const char* path, int32_t length)
{
    const tova_vhandle value = Read(self).fValue;
    // A path never set is not the same as an empty one: with a nil value even length 0 gives
    // false. Lengths are compared first, so memcmp stays within both texts.
    if (!value || TString_Length(value) != length)
        return false;
    const bool same = length == 0 || std::memcmp(tova_std_vhandle_lock(value), path, static_cast<size_t>(length)) == 0;
    tova_std_vhandle_unlock(value);
    return same;
}

// Where the host reads the file as the user chooses it, a path that is not
// the chosen one (one the history kept) names bytes nobody read: the field
// shows no file rather than one the form could not send.
bool NamesUnreadFile(TPLPlate self, const char* path, int32_t length)
{
    const TPLToolkit* toolkit = TPLPlate_GetGlobalContext(self);
    // With "a.txt" chosen, "b.txt" counts as unread and "a.txt" does not. An empty path names no
    // file, and a toolkit without fHostFileSelectProc reads nothing ahead, so both give false.
    return toolkit && toolkit->fHostFileSelectProc && length > 0 && !SamePath(self, path, length);
}

// A new path: stored, turned into the shown name when the host has one, and shown.
bool TakePath(TPLPlate self, const char* path)
{
    // Only a failure to store the path fails the call. The path goes in before the hook runs, so a
    // hook that asks for the value already gets the new one.
    if (!StoreText(self, &TPLFileSelect::fValue, path, true))
        return false;
    char* name = DisplayName(self, path ? path : "");
    (void)ShowInField(self, name ? name : (path ? path : ""));
    if (name)
        tova_std_memory_free(name);
    return true;
}

// ---- Class procedures ---------------------------------------------------------------------------------

tova_bool SelectCreate(TPLPlate self)
{
    TPL* pl = TPLPlate_GetPL(self);
    // Both children are made before the record is filled; if the button can't be made, the field
    // is deleted again, so a failed creation leaves no lone child behind.
    const TPLPlate field = pl ? TPLPlate_New(pl, PLATE_CLASSID_TEXT) : kPLPlate_Nil;
    if (!field)
        return tova_false;
    const TPLPlate button = TPLPlate_New(pl, PLATE_CLASSID_BUTTON);
    if (!button) {
        TPLPlate_Delete(field);
        return tova_false;
    }
    LockedSelect f(self);
    if (!f)
        return tova_false;
    *f.get() = TPLFileSelect{};
    f->fText = field;
    f->fButton = button;
    // No control kind has been applied yet; SelectApplyInfo replaces the -1 with the page's kind.
    f->fControlKind = -1;
    return tova_true;
}

void SelectTidy(TPLPlate self)
{
    // The record is copied out and emptied first, so whatever reads it while the children are
    // being deleted finds nil handles instead of ones about to be freed. The font and window
    // pointers are not freed, as the record only borrows them.
    TPLFileSelect f;
    {
        LockedSelect l(self);
        if (!l)
            return;
        f = *l.get();
        *l.get() = TPLFileSelect{};
    }
    for (TPLPlate child : {f.fText, f.fButton})
        if (child)
            TPLPlate_Delete(child);
    for (tova_vhandle text : {f.fValue, f.fDisplay, f.fSecond, f.fExtra, f.fChosenBytes})
        if (text)
            tova_std_vhandle_free(text);
}

void SelectDraw(TPLPlate self, void* dc, TPLPlate pane)
{
    const TPLFileSelect f = Read(self);
    TPL* pl = TPLPlate_GetPL(self);
    // Read once before the loop, since the loop itself moves fFocusedCompo from child to child.
    const bool focused = TPLPlate_IsFocused(self);
    TRect field;
    TPLPlate_GetBounds(f.fText, &field);
    // Each child draws its focused look while the file select holds the focus.
    for (TPLPlate child : {f.fText, f.fButton}) {
        // SelectResize gives the field zero width when the box is too narrow for both; then only
        // the button is drawn.
        if (child == f.fText && field.fWidth <= 0)
            continue;
        if (focused && pl)
            pl->fFocusedCompo = child;
        TPLPlate_DrawChild(pane, dc, child);
    }
    // The focus belongs to the file select, not to its children; without this, the last child
    // drawn would remain the focused component after painting.
    if (focused && pl)
        pl->fFocusedCompo = self;
}

void SelectShow(TPLPlate self, tova_bool shown)
{
    TPLPlate_SetShowFlag(self, shown);
    const TPLFileSelect f = Read(self);
    TPLPlate_Show(f.fText, shown);
    TPLPlate_Show(f.fButton, shown);
}

// Ends the host's selection. The select becomes inactive only when the end hook returns non-zero;
// a zero answer, a read-only select or a missing hook leaves the state as it was.
void SelectDeactivate(TPLPlate self)
{
    if (IsReadOnly(self) || !PLCompo_HasEditHook(self, kPLHook_EndFileSelect))
        return;
    if (PLCompo_CallEditHook(self, kPLHook_EndFileSelect) != 0) {
        TPLFileSelect_SetActive(self, tova_false);
        TPLPlate_Invalidate(self);
    }
}

tova_bool SelectBlur(TPLPlate self)
{
    if (TPLFileSelect_IsActive(self)) {
        SelectDeactivate(self);
        // Leaving the component ends the active state even where the hook refused or is missing.
        // If SelectDeactivate already cleared it, this call returns early and sends no second
        // notice.
        TPLFileSelect_SetActive(self, tova_false);
    }
    return tova_true;
}

void SelectActivate(TPLPlate self)
{
    if (IsReadOnly(self) || !PLCompo_HasEditHook(self, kPLHook_BeginFileSelect))
        return;
    // The begin hook's answer decides the state: non-zero means the host started its selection and
    // the select is active, zero leaves it inactive.
    TPLFileSelect_SetActive(self, PLCompo_CallEditHook(self, kPLHook_BeginFileSelect) != 0);
}

void SelectMove(TPLPlate self, int32_t x, int32_t y)
{
    TRect bounds, content;
    TPLPlate_GetBounds(self, &bounds);
    TPLPlate_GetContentRect(self, &content);
    // The content rectangle keeps its offset within the bounds, so the shift is taken from the old
    // position before bounds is overwritten: bounds at 10 and content at 12, moved to 30, puts the
    // content at 32.
    content.fX += x - bounds.fX;
    content.fY += y - bounds.fY;
    bounds.fX = x;
    bounds.fY = y;
    TPLPlate_SetBounds(self, &bounds);
    TPLPlate_SetContentRect(self, &content);
    Place(self, x, y);
}

void SelectResize(TPLPlate self, int32_t width, int32_t height)
{
    const TPLFileSelect f = Read(self);
    int32_t buttonWidth = 0, buttonHeight = 0;
    // The button keeps its own width as far as the box allows, and the field gets the rest.
    TPLButton_GetSize(f.fButton, &buttonWidth, &buttonHeight);
    if (buttonWidth > width)
        buttonWidth = width;
    int32_t e[4];
    TPLPlate_GetEdgeTotals(f.fText, e);
    // The field stays only if the rest is wider than its edges. With a 60 wide button and edges of
    // 6 in total, a width of 200 gives the field 140; a width of 64 leaves 4, so the field
    // collapses and the button takes all 64.
    if (e[1] + e[3] < width - buttonWidth) {
        TPLPlate_Resize(f.fText, width - buttonWidth, height);
    } else {
        buttonWidth = width;
        TRect field;
        TPLPlate_GetBounds(f.fText, &field);
        // Only the size is zeroed. The field's position stays, because it is the origin read back
        // below when the field is the first child.
        field.fWidth = field.fHeight = 0;
        TPLPlate_SetBounds(f.fText, &field);
        TPLPlate_SetContentRect(f.fText, &field);
    }
    TPLPlate_Resize(f.fButton, buttonWidth, height);
    TPLPlate first, second;
    Children(self, &first, &second);
    TRect at;
    // The first child's corner is the component's own corner in either direction, so it serves as
    // the origin for the new bounds.
    TPLPlate_GetBounds(first, &at);
    const TRect own = {at.fX, at.fY, width, height};
    TPLPlate_SetBounds(self, &own);
    TPLPlate_SetContentRect(self, &own);
    // The second child follows the first one's new width.
    Place(self, at.fX, at.fY);
}

void SelectSetDisabled(TPLPlate self, tova_bool disabled)
{
    TPLPlate_SetDisabledFlag(self, disabled);
    const TPLFileSelect f = Read(self);
    TPLPlate_SetDisabled(f.fText, disabled);
    TPLPlate_SetDisabled(f.fButton, disabled);
}

int32_t SelectCursor(TPLPlate self, int32_t x, int32_t y)
{
    const TPLFileSelect f = Read(self);
    TRect field;
    TPLPlate_GetBounds(f.fText, &field);
    // A collapsed field has width 0, so points from x 0 on go to the button unshifted.
    if (x < field.fWidth)
        return TPLPlate_QueryPoint(f.fText, x, y);
    return TPLPlate_QueryPoint(f.fButton, x - field.fWidth, y);
}

int32_t SelectApplyInfo(TPLPlate self, const TPWSControlInfo* info)
{
    const TPLFileSelect f = Read(self);
    const char* caption = TPLToolkit_SelectCaption(TPLPlate_GetGlobalContext(self));
    // The button gets the page's settings with its own caption in place of the value and without
    // the page's colours, which go to the field alone. Length -1 means the text ends at its zero
    // byte.
    TPWSControlInfo forButton = *info;
    forButton.fKind = 9;
    forButton.fForeColor = forButton.fBackColor = kPL_NoColor;
    forButton.fValue = caption ? caption : kDefaultCaption;
    forButton.fValueLength = -1;
    TPLPlate_SetParent(f.fButton, info->fOwnerPane);
    if (!TPLPlate_SetAttributes(f.fButton, &forButton))
        return 0;
    TString shownCopy = tova_vhandle_nil;
    const char* shown = "";
    char* name = nullptr;
    const int32_t length = !info->fValue                ? 0
                           : info->fValueLength >= 0 ? info->fValueLength
                                                     : static_cast<int32_t>(std::strlen(info->fValue));
    if (info->fValue && info->fValue[0] && !NamesUnreadFile(self, info->fValue, length)) {
        const TString value = String_NewSS(info->fValue, length);
        if (!value)
            return 0;
        {
            LockedSelect l(self);
            if (l) {
                if (l->fValue)
                    tova_std_vhandle_free(l->fValue);
                l->fValue = value;
            }
        }
        // The hook and the field work from a second string, so the bytes they read stay put even
        // if the stored path is replaced meanwhile.
        shownCopy = String_NewTS(value);
        if (!shownCopy)
            return 0;
        shown = static_cast<const char*>(tova_std_vhandle_lock(shownCopy));
        name = DisplayName(self, shown);
        if (name && !StoreText(self, &TPLFileSelect::fDisplay, name, false)) {
            tova_std_memory_free(name);
            tova_std_vhandle_unlock(shownCopy);
            tova_std_vhandle_free(shownCopy);
            return 0;
        }
    }
    // The value may point into the locked shownCopy or at the hook's name, so both are released
    // only after the field has taken its attributes.
    TPWSControlInfo forField = *info;
    forField.fKind = 0;
    forField.fValue = name ? name : shown;
    forField.fValueLength = -1;
    TPLPlate_SetParent(f.fText, info->fOwnerPane);
    const int32_t applied = TPLPlate_SetAttributes(f.fText, &forField);
    if (name)
        tova_std_memory_free(name);
    if (shownCopy) {
        tova_std_vhandle_unlock(shownCopy);
        tova_std_vhandle_free(shownCopy);
    }
    if (!applied)
        return 0;
    // Clears the mirrored flag on the field alone; the order of field and button follows the
    // component's own direction and is not changed by this.
    TPLPlate_SetLayoutFlags(f.fText, TPLPlate_GetLayoutFlags(f.fText) & ~PLATE_LAYOUT_MIRRORED);
    // A chosen path is shown whole, whatever limit the page set.
    TPLText_SetMaxChars(f.fText, -1);
    TPLFileSelect_SetFont(self, info->fFont);
    if (!StoreText(self, &TPLFileSelect::fExtra, info->fExtraText, false))
        return 0;
    // Locked last, because TPLFileSelect_SetFont and StoreText above take their own lock on the
    // same record.
    LockedSelect l(self);
    if (!l)
        return 0;
    l->fFlags = info->fReadOnly ? (l->fFlags | PLFILESELECT_FLAG_READONLY) : (l->fFlags & ~PLFILESELECT_FLAG_READONLY);
    l->fWindow = info->fWindow;
    l->fControlKind = info->fKind;
    l->fSize = info->fSize;
    return 1;
}

void SelectReadInfo(TPLPlate self, TPWSControlInfo* info)
{
    const TPLFileSelect f = Read(self);
    TPWSControlDesc field{};
    TPLPlate_GetAttributes(f.fText, &field);
    info->fReadOnly = (f.fFlags & PLFILESELECT_FLAG_READONLY) ? 1 : 0;
    info->fWindow = f.fWindow;
    info->fFont = f.fFont;
    info->fKind = f.fControlKind;
    info->fSize = f.fSize;
    info->fCharset = field.fCharset;
    // The texts stay in their strings (TPLFileSelect_GetValue): a relocatable
    // block's address must not outlive this call.
    info->fExtraText = nullptr;
    info->fValue = nullptr;
    // Length -1 tells that no path was ever stored; an empty path gives 0.
    info->fValueLength = f.fValue ? TString_Length(f.fValue) : -1;
}

tova_bool SelectSetAttribute(TPLPlate self, TPWSAttribute* a)
{
    const auto* text = reinterpret_cast<const char*>(a->fValue[0]);
    switch (a->fCode) {
    // Refused, because the shown text may be a name from the host while the form needs the path;
    // the path comes in through PWS_ATTR_PATH.
    case PWS_ATTR_VALUE:
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "a file select's value is its path");
        return tova_false;
    case PWS_ATTR_PATH:
        // The page gives back the path it keeps, or none on a reset: only
        // another path than the chosen one parts it from its bytes.
        if (NamesUnreadFile(self, text, static_cast<int32_t>(std::strlen(text ? text : ""))))
            text = "";
        // Must run before TakePath: once the new path is stored, the comparison would always match
        // and the old file's bytes would stay beside it. Giving back the chosen path keeps them.
        if (!SamePath(self, text ? text : "", static_cast<int32_t>(std::strlen(text ? text : ""))))
            DropChosenBytes(self);
        if (!TakePath(self, text))
            return tova_false;
        TPLPlate_Invalidate(self);
        return tova_true;
    case PWS_ATTR_SECOND_TEXT:
        return TPLFileSelect_SetSecondText(self, text);
    case PWS_ATTR_DISABLED:
        // Both sides are reduced to true or false, so any non-zero value counts as disabled and an
        // unchanged state causes no redraw.
        if ((TPLPlate_IsDisabled(self) != 0) != (a->fValue[0] != 0)) {
            SelectSetDisabled(self, a->fValue[0] != 0);
            TPLPlate_Invalidate(self);
        }
        return tova_true;
    case PWS_ATTR_READONLY:
        PutFlag(self, PLFILESELECT_FLAG_READONLY, a->fValue[0] != 0);
        return tova_true;
    case PWS_ATTR_COLORS:
    // Only the field takes colours and alignment; the result is tova_false whatever the field
    // answered.
    case PWS_ATTR_ALIGN:
        (void)TPLPlate_SetProperty(Read(self).fText, a);
        return tova_false;
    case PWS_ATTR_FONT:
        TPLFileSelect_SetFont(self, reinterpret_cast<void*>(a->fValue[0]));
        return tova_true;
    case PWS_ATTR_SIZE:
        TPLPlate_Resize(self, static_cast<int32_t>(a->fValue[0]), static_cast<int32_t>(a->fValue[1]));
        TPLPlate_Invalidate(self);
        return tova_true;
    default:
        return tova_false;
    }
}

tova_bool SelectGetAttribute(TPLPlate self, TPWSAttribute* a)
{
    const TPLFileSelect f = Read(self);
    tova_vhandle text = tova_vhandle_nil;
    switch (a->fCode) {
    case PWS_ATTR_VALUE:
        // The host's display name wins; without one the path itself is given.
        text = f.fDisplay ? f.fDisplay : f.fValue;
        break;
    case PWS_ATTR_PATH:
        text = f.fValue;
        break;
    case PWS_ATTR_SECOND_TEXT:
        text = f.fSecond;
        break;
    case PWS_ATTR_FILE_DATA: {
        // The form's caller frees the block; the length goes beside it, as
        // the bytes may hold zeros.
        if (!f.fChosenBytes)
            return tova_false;
        // One byte more than the file for a closing zero, so an empty chosen file still yields a
        // block, with length 0. That sets it apart from no chosen file, which returned tova_false
        // above.
        auto* copy = static_cast<char*>(tova_std_memory_alloc(f.fChosenLength + 1));
        if (!copy)
            return tova_false;
        std::memcpy(copy, tova_std_vhandle_lock(f.fChosenBytes), static_cast<size_t>(f.fChosenLength));
        tova_std_vhandle_unlock(f.fChosenBytes);
        copy[f.fChosenLength] = 0;
        a->fValue[0] = reinterpret_cast<intptr_t>(copy);
        a->fValue[1] = f.fChosenLength;
        return tova_true;
    }
    case PWS_ATTR_MEASURE: {
        // A path the field will not show takes no room, in the field or as
        // the button's text.
        const auto* asked = reinterpret_cast<const TPWSControlDesc*>(a->fValue[0]);
        TPWSControlDesc shown{};
        if (asked && asked->fValue &&
            NamesUnreadFile(self, asked->fValue,
                            asked->fValueLength >= 0 ? asked->fValueLength
                                                     : static_cast<int32_t>(std::strlen(asked->fValue)))) {
            shown = *asked;
            shown.fValue = nullptr;
            shown.fValueLength = 0;
            asked = &shown;
        }
        // Measured through a copy, because asked may point at the local shown: the caller's
        // fValue[0] must not be left with an address that dies with this block.
        TPWSAttribute measure = *a;
        measure.fValue[0] = reinterpret_cast<intptr_t>(asked);
        if (!TPLPlate_GetProperty(f.fText, &measure))
            measure.fValue[1] = measure.fValue[2] = 0;
        int32_t width = static_cast<int32_t>(measure.fValue[1]), height = static_cast<int32_t>(measure.fValue[2]);
        // Widths add up and the larger height wins: a field of 150 by 20 with a button of 60 by 24
        // gives 210 by 24. The sum is made in 64 bits so that two large widths can't overflow. A
        // button without a label adds nothing.
        if (TPLButton_GetLabel(f.fButton)) {
            int32_t bw = 0, bh = 0;
            TPLButton_MeasureRequest(f.fButton, asked, &bw, &bh);
            width = PLCompo_Length(int64_t{width} + bw);
            height = bh > height ? bh : height;
        }
        a->fValue[1] = width;
        a->fValue[2] = height;
        return tova_true;
    }
    default:
        return tova_false;
    }
    // The text goes out as a copy, not as the record's string; nothing here keeps the pointer, so
    // it passes to the caller.
    char* copy = PLCompo_CopyText(text);
    if (!copy)
        return tova_false;
    a->fValue[0] = reinterpret_cast<intptr_t>(copy);
    return tova_true;
}

}  // namespace

tova_bool TPLFileSelect_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    // Clearing comes first, so that procedures not set below are empty rather than stack
    // leftovers.
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = SelectCreate;
    procs.fTidyProc = SelectTidy;
    procs.fDrawProc = SelectDraw;
    procs.fShowProc = SelectShow;
    procs.fBlurProc = SelectBlur;
    procs.fActivateProc = SelectActivate;
    procs.fDeactivateProc = SelectDeactivate;
    procs.fMoveProc = SelectMove;
    procs.fResizeProc = SelectResize;
    procs.fSetDisabledProc = SelectSetDisabled;
    procs.fGetNavigationProc = TPLPlate_EnabledInputFlags;
    procs.fCursorProc = SelectCursor;
    procs.fApplyInfoProc = SelectApplyInfo;
    procs.fGetInfoProc = SelectReadInfo;
    procs.fSetAttributeProc = SelectSetAttribute;
    procs.fGetAttributeProc = SelectGetAttribute;
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLFileSelect)), PLATE_KIND_COMPONENT,
                                 PWS_CONTROLTYPE_NONE, tova_true, tova_true};
    TPLClass* cls = TPLToolkit_MakeClass(toolkit, &shape, &procs);
    if (!cls)
        return tova_false;
    TPLClass_SetDrawType(cls, PWS_CONTROL_DRAWTYPE_SKIN);
    return tova_true;
}

// Changes the stored path only; the text in the field and the chosen bytes stay as they are,
// unlike with PWS_ATTR_PATH.
tova_bool TPLFileSelect_SetValue(TPLPlate self, const char* text)
{
    TOVA_ASSERT(IsFileSelect(self));
    if (!StoreText(self, &TPLFileSelect::fValue, text, true))
        return tova_false;
    TPLPlate_Invalidate(self);
    return tova_true;
}

// Takes a path together with the bytes read for it, copying both. The steps that can run out of
// memory come first, so on such a failure the earlier path and its bytes stay together.
tova_bool TPLFileSelect_TakeChosenFile(TPLPlate self, const char* path, const char* bytes, int32_t length)
{
    TOVA_ASSERT(IsFileSelect(self));
    // INT32_MAX is refused because length + 1 below would overflow. Nil bytes are fine for an
    // empty file, and the extra byte gives even that file a block of its own.
    if (length < 0 || length == INT32_MAX || (length > 0 && !bytes))
        return tova_false;
    const tova_vhandle kept = tova_std_vhandle_alloc(length + 1);
    if (!kept)
        return tova_false;
    if (length > 0) {
        std::memcpy(tova_std_vhandle_lock(kept), bytes, static_cast<size_t>(length));
        tova_std_vhandle_unlock(kept);
    }
    if (!TakePath(self, path)) {
        tova_std_vhandle_free(kept);
        return tova_false;
    }
    DropChosenBytes(self);
    {
        LockedSelect f(self);
        if (f) {
            f->fChosenBytes = kept;
            f->fChosenLength = length;
        } else {
            tova_std_vhandle_free(kept);
        }
    }
    TPLPlate_Invalidate(self);
    return tova_true;
}

// Hands out the record's own handle, nil before any path is set. The caller must not free it, nor
// keep it past the next change of path, which frees it.
tova_vhandle TPLFileSelect_GetValue(TPLPlate self)
{
    TOVA_ASSERT(IsFileSelect(self));
    return Read(self).fValue;
}

tova_bool TPLFileSelect_SetDisplayText(TPLPlate self, const char* text)
{
    TOVA_ASSERT(IsFileSelect(self));
    const TString copy = String_NewCS(text ? text : "");
    if (!copy)
        return tova_false;
    const auto* bytes = static_cast<const char*>(tova_std_vhandle_lock(copy));
    // The field is updated first and the record only if that worked, so fDisplay does not name a
    // text the field refused.
    const bool taken = ShowInField(self, bytes);
    tova_std_vhandle_unlock(copy);
    if (!taken) {
        tova_std_vhandle_free(copy);
        return tova_false;
    }
    tova_vhandle old = tova_vhandle_nil;
    {
        LockedSelect f(self);
        if (f) {
            old = f->fDisplay;
            f->fDisplay = copy;
        }
    }
    if (old)
        tova_std_vhandle_free(old);
    TPLPlate_Invalidate(self);
    return tova_true;
}

tova_vhandle TPLFileSelect_GetDisplayText(TPLPlate self)
{
    TOVA_ASSERT(IsFileSelect(self));
    return Read(self).fDisplay;
}

tova_bool TPLFileSelect_SetSecondText(TPLPlate self, const char* text)
{
    TOVA_ASSERT(IsFileSelect(self));
    (void)StoreText(self, &TPLFileSelect::fSecond, text, false);
    // Tells whether a second text is now present, so clearing it with nil gives tova_false.
    return Read(self).fSecond != tova_vhandle_nil;
}

tova_vhandle TPLFileSelect_GetSecondText(TPLPlate self)
{
    TOVA_ASSERT(IsFileSelect(self));
    return Read(self).fSecond;
}

void TPLFileSelect_SetFont(TPLPlate self, void* font)
{
    // The font is kept as a bare pointer and passed to both children after the record's lock has
    // ended; it is never freed here.
    TOVA_ASSERT(IsFileSelect(self));
    {
        LockedSelect f(self);
        if (f)
            f->fFont = font;
    }
    const TPLFileSelect f = Read(self);
    TPWSAttribute attribute{PWS_ATTR_FONT, {reinterpret_cast<intptr_t>(font)}};
    (void)TPLPlate_SetProperty(f.fText, &attribute);
    TPLButton_SetFont(f.fButton, font);
}

tova_bool TPLFileSelect_IsActive(TPLPlate self)
{
    TOVA_ASSERT(IsFileSelect(self));
    return (Read(self).fFlags & PLFILESELECT_FLAG_ACTIVE) != 0;
}

void TPLFileSelect_SetActive(TPLPlate self, tova_bool on)
{
    TOVA_ASSERT(IsFileSelect(self));
    // Only a real change goes on, so listeners get one notice per switch. The flag is set before
    // the notice, and a listener that calls TPLFileSelect_IsActive sees the new state.
    if ((TPLFileSelect_IsActive(self) != 0) == (on != 0))
        return;
    PutFlag(self, PLFILESELECT_FLAG_ACTIVE, on != 0);
    TPLPlate_NotifyEditing(self, on);
}
