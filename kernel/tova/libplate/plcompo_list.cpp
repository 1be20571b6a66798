// Widget toolkit: the list component, a select element shown as a list box (and the choice's drop-down list).
#include <initializer_list>

#include "tova/libplate/plcompo.h"

namespace {

// Registers the list component class and connects it to the shared list code.
// TPLList_RegisterClass fills a table of procs through which the toolkit reaches the handlers
// here; these pass their calls to TPLList_Common functions, and those that can change the picture
// let Redrawn invalidate the plate. Editing is switched on by ListActivate or TPLList_SetActive
// and off by ListBlur, while the state itself is a flag in the list record. The public TPLList
// functions assert the plate's class, then delegate in the same way.
bool IsList(TPLPlate self) { return TPLPlate_IsClassId(self, PLATE_CLASSID_LIST); }

// Invalidates only for a call that was used, and hands the answer on, so a handler can redraw and
// return in one expression. A refused key or attribute costs no repaint.
tova_bool Redrawn(TPLPlate self, tova_bool used)
{
    if (used)
        TPLPlate_Invalidate(self);
    return used;
}

// The common create clears the whole record, so the colour block can only be set after it. A class
// without a style leaves the block null.
tova_bool ListCreate(TPLPlate self)
{
    if (!TPLList_Common_Create(self))
        return tova_false;
    const int32_t* style = TPLPlate_GetClassStyle(self);
    TPLList_Common_SetColorBlock(self, style ? reinterpret_cast<const uint32_t*>(style + kPLListStyle_Block) : nullptr);
    return tova_true;
}

// A blur while not editing changes nothing, yet still answers true. Otherwise a pending close
// request is dropped along with the editing state, so it cannot carry over into the next
// activation.
tova_bool ListBlur(TPLPlate self)
{
    if (TPLList_Common_IsEditing(self)) {
        TPLList_Common_SetEditing(self, tova_false);
        TPLPlate_Invalidate(self);
        TPLList_Common_SetCloseRequest(self, tova_false);
    }
    return tova_true;
}

void ListActivate(TPLPlate self)
{
    if (TPLList_Common_IsEditing(self))
        return;
    TPLList_Common_SetEditing(self, tova_true);
    TPLPlate_Invalidate(self);
}

int32_t ListCursor(TPLPlate, int32_t, int32_t) { return 0; }

// Codes outside this set are refused before the common code sees them. Reading accepts a narrower
// set, plus the measure code.
tova_bool ListSetAttribute(TPLPlate self, TPWSAttribute* a)
{
    switch (a->fCode) {
    case PWS_ATTR_OPTION_SELECTED:
    case PWS_ATTR_OPTION_TEXT:
    case PWS_ATTR_GROUP_LABEL:
    case PWS_ATTR_DISABLED:
    case PWS_ATTR_OPTION_DISABLED:
    case PWS_ATTR_GROUP_DISABLED:
    case PWS_ATTR_COLORS:
    case PWS_ATTR_FONT:
    case PWS_ATTR_SIZE:
    case PWS_ATTR_ALIGN:
        return Redrawn(self, TPLList_Common_SetAttribute(self, a));
    default:
        return tova_false;
    }
}

tova_bool ListGetAttribute(TPLPlate self, TPWSAttribute* a)
{
    switch (a->fCode) {
    case PWS_ATTR_OPTION_SELECTED:
    case PWS_ATTR_OPTION_TEXT:
    case PWS_ATTR_GROUP_LABEL:
    case PWS_ATTR_MEASURE:
        return TPLList_Common_GetAttribute(self, a);
    default:
        return tova_false;
    }
}

// The event is forwarded before the list acts on it. For a drop-down list, target and focus stay
// with the owning choice, which the asserts hold callers to. A key without a handler answers false
// and causes no redraw.
tova_bool ListKeyPress(TPLPlate self, TPLEvent* event)
{
    if (TPLList_Common_IsDropDownList(self)) {
        const TPLPlate owner = TPLList_Common_GetOwnerChoice(self);
        TOVA_ASSERT(event->fTarget == owner);
        TOVA_ASSERT(TPLPlate_IsFocused(owner));
    }
    TPLList_Common_ForwardKeyEvent(self, event);
    const TPLListKeyHandler handler = TPLList_Common_KeyHandler(static_cast<int32_t>(event->fWords[0]));
    return Redrawn(self, handler ? handler(self, event) : tova_false);
}

tova_bool ListKeyRelease(TPLPlate self, TPLEvent* event)
{
    TPLList_Common_ForwardKeyEvent(self, event);
    return Redrawn(self, TPLList_Common_OnKeyUp(self, event));
}

// These kinds count as used whether or not the scroll bar took them, so its answer is dropped.
tova_bool ListPointerForwarded(TPLPlate self, TPLEvent* event)
{
    (void)TPLList_Common_PreparePointerEvent(self, event);
    return tova_true;
}

// A press taken by the scroll bar ends here; going on would hand the same press to the list's own
// handler as well.
tova_bool ListPointerDown(TPLPlate self, TPLEvent* event)
{
    if (TPLList_Common_PreparePointerEvent(self, event))
        return tova_true;
    return Redrawn(self, TPLList_Common_OnPointerDown(self, event));
}

tova_bool ListHostKind6(TPLPlate self, TPLEvent* event) { return TPLList_Common_PreparePointerEvent(self, event); }

tova_bool ListHostKind7(TPLPlate self, TPLEvent* event)
{
    if (TPLList_Common_PreparePointerEvent(self, event))
        return tova_true;
    return Redrawn(self, TPLList_Common_OnHostKind7(self, event));
}

// PLCompo_SetBoxDefaults writes one run of words from the foreground word on, so the groups must
// lie in this order or defaults would land in the wrong words.
static_assert(PLCompo_BoxWordsInOrder(kPLListStyle_Fore, kPLListStyle_Margin, kPLListStyle_BorderWidth, kPLListStyle_Padding,
                                      kPLListStyle_BorderStyle, kPLListStyle_BorderColor));

void SetDefaultStyle(TPLClass* cls)
{
    int32_t* style = TPLClass_GetStyle(cls);
    if (!style)
        return;
    PLCompo_SetBoxDefaults(style, kPLListStyle_Fore, {0x000000, 0xFFFFFF, 0, 2, 0, 65, 0xAAAAAA});
    // These two words are the scroll bar's width and the knob's smallest size, which
    // TPLList_Common_Create reads from the class style.
    style[kPLListStyle_Block] = 0;
    style[kPLListStyle_Block + 1] = 0;
    TPLListColors_SetDefault(reinterpret_cast<uint32_t*>(style + kPLListStyle_Block));
}

}  // namespace

tova_bool TPLList_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = ListCreate;
    procs.fTidyProc = TPLList_Common_Tidy;
    procs.fDrawProc = TPLList_Common_Draw;
    procs.fShowProc = TPLList_Common_Show;
    procs.fBlurProc = ListBlur;
    procs.fActivateProc = ListActivate;
    procs.fMoveProc = TPLList_Common_Move;
    procs.fResizeProc = TPLList_Common_Resize;
    procs.fSetDisabledProc = TPLList_Common_SetDisabled;
    procs.fGetNavigationProc = TPLList_Common_GetNavigationMask;
    procs.fCursorProc = ListCursor;
    procs.fApplyInfoProc = TPLList_Common_ApplyInfo;
    procs.fGetInfoProc = TPLList_Common_ReadInfo;
    procs.fSetAttributeProc = ListSetAttribute;
    procs.fGetAttributeProc = ListGetAttribute;
    procs.fEventProc[PLATE_EVENT_KEYPRESS] = ListKeyPress;
    procs.fEventProc[PLATE_EVENT_KEYRELEASE] = ListKeyRelease;
    for (int32_t kind : {PLATE_EVENT_MOUSEMOVE, PLATE_EVENT_MOUSEDRAG, PLATE_EVENT_MOUSEUP, PLATE_EVENT_HOSTKIND8,
                         PLATE_EVENT_HOSTKIND9})
        procs.fEventProc[kind] = ListPointerForwarded;
    procs.fEventProc[PLATE_EVENT_MOUSEDOWN] = ListPointerDown;
    procs.fEventProc[PLATE_EVENT_HOSTKIND6] = ListHostKind6;
    procs.fEventProc[PLATE_EVENT_HOSTKIND7] = ListHostKind7;
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLList)), PLATE_KIND_COMPONENT, PWS_CONTROLTYPE_LIST,
                                 tova_false, tova_false};
    return PLCompo_MakeStyledClass(toolkit, &shape, &procs, SetDefaultStyle);
}

tova_bool TPLList_IsActive(TPLPlate self)
{
    TOVA_ASSERT(IsList(self));
    return TPLList_Common_IsEditing(self);
}

void TPLList_SetActive(TPLPlate self, tova_bool on)
{
    TOVA_ASSERT(IsList(self));
    TPLList_Common_SetEditing(self, on);
    TPLPlate_Invalidate(self);
}

tova_bool TPLList_AddOption(TPLPlate self, const TPWSControlInfo* info, const TPWSOptionPlace* place)
{
    TOVA_ASSERT(IsList(self));
    tova_bool select = tova_false;
    int32_t position = -1;
    if (!TPLList_Common_AddOption(self, info, place, &select, &position))
        return tova_false;
    // No pick event goes out for a selection that comes from adding an option. The caret then
    // moves to the option and scrolls it into view.
    if (select) {
        TPLList_Common_SelectAt(self, position, tova_true, tova_false);
        (void)TPLList_Common_SetCaret(self, position, 1);
    }
    return tova_true;
}

tova_bool TPLList_RemoveOption(TPLPlate self, tova_pix pageInput, int32_t position)
{
    TOVA_ASSERT(IsList(self));
    return TPLList_Common_RemoveOption(self, pageInput, position);
}

tova_bool TPLList_AddOptGroup(TPLPlate self, const TPWSControlInfo* info, const TPWSOptionPlace* place,
                              tova_pix* outGroup)
{
    TOVA_ASSERT(IsList(self));
    return TPLList_Common_AddOptGroup(self, info, place, outGroup);
}

tova_bool TPLList_RemoveOptGroup(TPLPlate self, tova_pix pageInput, tova_pix group)
{
    TOVA_ASSERT(IsList(self));
    return TPLList_Common_RemoveOptGroup(self, pageInput, group);
}

void TPLList_SetCloseRequest(TPLPlate self, tova_bool on)
{
    TOVA_ASSERT(IsList(self));
    TPLList_Common_SetCloseRequest(self, on);
}

TPLPlate TPLList_GetOwnerChoice(TPLPlate self)
{
    TOVA_ASSERT(IsList(self));
    return TPLList_Common_GetOwnerChoice(self);
}
