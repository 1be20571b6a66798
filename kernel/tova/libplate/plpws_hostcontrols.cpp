// Widget toolkit: the form controls of a host that keeps its own panes, made toolkit components.
//
// The host's display record takes its own panes where the plate interface
// takes plates, so the core keeps drawing pages through it; only its control
// words become the toolkit's. Each browser pane that holds controls gets a
// native pane plate over the host's pane, made with its first control and
// deleted with its last, so the components draw into the host's pane through
// the host's own drawing words. The core names the pane by the host's pane
// in these words, where the plate procedures take the pane plate.
#include <cstring>
#include <initializer_list>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_text.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plevent.h"
#include "tova/libplate/pldrawmag.h"
#include "tova/libplate/plpane.h"
#include "tova/libplate/plpws.h"
#include "tova/libplate/pltoolkit.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace {

// The toolkit whose components the host's control words make: one at a
// time, as the host runs one browser.
TPLToolkit* gControlsToolkit = nullptr;

using PlateCreate = void* (*)(const TPWSControlDesc* desc);
using PlateShow = int32_t (*)(void* pane, void* dc, void* control, void* ignored, int32_t show);
using PlateDestroy = void (*)(void* pane, void* control, int32_t kind);
using PlateFocus = void (*)(void* pane, void* control);

TPLToolkit* ToolkitOf(TBrowser* browser)
{
    TPLToolkit** holder = browser ? TBrowser_ToolkitHolder(browser) : nullptr;
    return holder ? *holder : nullptr;
}

template <typename F>
F PlateWord(const TPLToolkit* toolkit, int32_t slot)
{
    return reinterpret_cast<F>(toolkit->fDisplay[0].fWords[slot]);
}

// The browser pane of the window whose host pane is given, nil for none.
TBrowserPane* PaneOfHostPane(TBrowserWindow* window, const void* hostPane)
{
    TBrowserPane* found = nullptr;
    if (!window || !hostPane)
        return nullptr;
    TBrowserPane_EachDown(&window->fRootPane, [&](TBrowserPane* pane) {
        if (!found && TBrowserPane_HostPane(pane) == hostPane)
            found = pane;
        return found != nullptr;
    });
    return found;
}

TPLHostPane* RowOf(TPLToolkit* toolkit, const TBrowserPane* pane)
{
    for (TPLHostPane& row : toolkit->fHostPanes)
        if (row.fPlate && row.fPane == pane)
            return &row;
    return nullptr;
}

TPLHostPane* RowOfPlate(TPLToolkit* toolkit, TPLPlate plate)
{
    if (!plate)
        return nullptr;
    for (TPLHostPane& row : toolkit->fHostPanes)
        if (row.fPlate == plate)
            return &row;
    return nullptr;
}

// The pane plate takes the host pane's size now, as the host's pane may
// have been resized since: the components are cut to it.
void FitToHostPane(TPLPlate pane)
{
    int32_t width = 0, height = 0;
    PWS_GetWindowSize(pane, &width, &height);
    const TRect bounds = {0, 0, width, height};
    TPLPane_SetBounds(pane, &bounds);
}

// The native pane plate of the browser pane, made when it has none; nil
// without memory or a free row.
TPLPlate HostPanePlate(TPLToolkit* toolkit, TBrowserPane* pane)
{
    if (TPLHostPane* row = RowOf(toolkit, pane))
        return row->fPlate;
    TPL* pl = pane->fWindow ? pane->fWindow->fPL : nullptr;
    TPLHostPane* free = nullptr;
    for (TPLHostPane& row : toolkit->fHostPanes)
        if (!row.fPlate && !free)
            free = &row;
    if (!pl || !free)
        return kPLPlate_Nil;
    const TPLPlate plate = TPLPlate_New(pl, PLATE_CLASSID_PANE);
    if (!plate)
        return kPLPlate_Nil;
    TPLPlate_SetHostWindow(plate, TBrowserPane_HostPane(pane));
    TPLPane_SetRootPane(plate, plate);
    TPLPane_SetType(plate, PLATE_PANETYPE_ROOT);
    TPLPane_SetDisplay(plate, pane->fWindow->fDisplayDevice);
    TPLPane_SetBrowserPane(plate, pane);
    // The components measure and realise their fonts on the context's root
    // pane: in a frame set only the frames hold controls, so a frame's pane
    // serves until the window's own root pane has one.
    if (pane == &pane->fWindow->fRootPane || !TPL_GetRootPane(pl))
        TPL_SetRootPane(pl, plate);
    FitToHostPane(plate);
    TPLPlate_Show(plate, tova_true);
    *free = TPLHostPane{pane, plate, 0};
    return plate;
}

void ReleaseHostPane(TPLToolkit* toolkit, TPLHostPane* row)
{
    if (--row->fControls > 0)
        return;
    TPL* pl = TPLPlate_GetPL(row->fPlate);
    if (pl && TPL_GetRootPane(pl) == row->fPlate) {
        TPLPlate next = kPLPlate_Nil;
        for (const TPLHostPane& other : toolkit->fHostPanes)
            if (&other != row && other.fPlate && TPLPlate_GetPL(other.fPlate) == pl && !next)
                next = other.fPlate;
        TPL_SetRootPane(pl, next);
    }
    TPLPlate_Delete(row->fPlate);
    *row = TPLHostPane{};
}

// ---- The control words in the core's form --------------------------------------------------------------

// Word 43 (host pane, control information, font height).
void* CreateControl(void* hostPane, const TPWSControlDesc* desc, int32_t)
{
    TPLToolkit* toolkit = desc && desc->fWindow ? ToolkitOf(desc->fWindow->fBrowser) : nullptr;
    TBrowserPane* pane = toolkit ? PaneOfHostPane(desc->fWindow, hostPane) : nullptr;
    const TPLPlate owner = pane ? HostPanePlate(toolkit, pane) : kPLPlate_Nil;
    if (!owner)
        return nullptr;
    TPLHostPane* row = RowOfPlate(toolkit, owner);
    TPWSControlDesc placed = *desc;
    placed.fOwnerPane = owner;
    ++row->fControls;
    void* control = PlateWord<PlateCreate>(toolkit, kAWSSlot_CreateControl)(&placed);
    if (!control)
        ReleaseHostPane(toolkit, row);
    return control;
}

TPLToolkit* ToolkitOfControl(TPLPlate control)
{
    TPL* pl = control ? TPLPlate_GetPL(control) : nullptr;
    return pl ? pl->fGlobal : nullptr;
}

// Word 50 (host pane, drawing context, control, ignored, show).
int32_t ShowControl(void*, void* dc, void* controlWord, void* ignored, int32_t show)
{
    const TPLPlate control = PWS_WordPlate(controlWord);
    TPLToolkit* toolkit = ToolkitOfControl(control);
    if (!toolkit)
        return 0;
    const TPLPlate pane = TPLPlate_GetParent(control);
    if (show)
        FitToHostPane(pane);
    return PlateWord<PlateShow>(toolkit, kAWSSlot_ShowControl)(PWS_PlateWord(pane), dc, controlWord, ignored, show);
}

// Word 52 (host pane, control, kind): the pane plate goes with its last control.
void DestroyControl(void*, void* controlWord, int32_t kind)
{
    const TPLPlate control = PWS_WordPlate(controlWord);
    TPLToolkit* toolkit = ToolkitOfControl(control);
    if (!toolkit)
        return;
    const TPLPlate pane = TPLPlate_GetParent(control);
    PlateWord<PlateDestroy>(toolkit, kAWSSlot_DestroyControl)(PWS_PlateWord(pane), controlWord, kind);
    if (TPLHostPane* row = RowOfPlate(toolkit, pane))
        ReleaseHostPane(toolkit, row);
}

// A control redrawn where it shows in its pane: one laid out of sight (or
// not yet laid out) has nothing to redraw.
void InvalidateInPane(TPLPlate control)
{
    const TPLPlate pane = TPLPlate_GetParent(control);
    TRect content, bounds;
    TPLPlate_GetContentRect(pane, &content);
    TPLPane_RectToLocal(pane, &content);
    TPLPlate_GetBounds(control, &bounds);
    if (TRect_IntersectRect(&bounds, &content, &bounds))
        TPLPlate_Invalidate(control);
}

// Word 58 (host pane, control or nil).
void FocusControl(void* hostPane, void* controlWord)
{
    TPLToolkit* toolkit = gControlsToolkit;
    const TPLPlate control = PWS_WordPlate(controlWord);
    TPLPlate pane = control ? TPLPlate_GetParent(control) : kPLPlate_Nil;
    if (toolkit && !pane)
        for (const TPLHostPane& row : toolkit->fHostPanes)
            if (!pane && row.fPlate && TPLPlate_GetHostWindow(row.fPlate) == hostPane)
                pane = row.fPlate;
    // Only a text field takes the keys as it takes the focus, as the host's
    // own fields do: a choice or list that the focus opened would keep every
    // key, the focus could not move on.
    if (control && !TPLPlate_IsClassId(control, PLATE_CLASSID_TEXT)) {
        if (!TPLPlate_IsShow(control) || TPWS_IsEditing(control))
            return;
        // Focused again, as the select key asks, a choice opens and a list
        // box takes the keys; the first time it is only drawn focused,
        // whatever its class's focus answers.
        if (TPLPlate_IsFocused(control)) {
            TPLPlate_Activate(control);
        } else {
            (void)TPLPlate_Focus(control);
            InvalidateInPane(control);
        }
        return;
    }
    // A pane without controls has no component to let go.
    if (toolkit && pane)
        PlateWord<PlateFocus>(toolkit, kAWSSlot_FocusControl)(PWS_PlateWord(pane), controlWord);
}

// ---- The host's editor -------------------------------------------------------------------------------

int32_t CallHostEditor(TPLPlate text, void* user, tova_bool begin)
{
    auto* toolkit = static_cast<TPLToolkit*>(user);
    return toolkit && toolkit->fHostEditProc ? toolkit->fHostEditProc(toolkit->fHostEditUser, PWS_PlateWord(text), begin)
                                             : 0;
}

int32_t BeginEdit(TPLPlate text, void* user) { return CallHostEditor(text, user, tova_true); }
int32_t EndEdit(TPLPlate text, void* user) { return CallHostEditor(text, user, tova_false); }

int32_t BeginFileSelect(TPLPlate select, void* user)
{
    auto* toolkit = static_cast<TPLToolkit*>(user);
    return toolkit && toolkit->fHostFileSelectProc
               ? toolkit->fHostFileSelectProc(toolkit->fHostFileSelectUser, PWS_PlateWord(select))
               : 0;
}

using PlateMove = void (*)(void* pane, void* control, int32_t kind, int32_t x, int32_t y);

// Word 51 (host pane, control, kind, x, y): the field the host's editor
// edits takes the editor along as the page scrolls; asked to begin again,
// the editor only moves.
void MoveControl(void* hostPane, void* controlWord, int32_t kind, int32_t x, int32_t y)
{
    const TPLPlate control = PWS_WordPlate(controlWord);
    TPLToolkit* toolkit = ToolkitOfControl(control);
    if (!toolkit)
        return;
    PlateWord<PlateMove>(toolkit, kAWSSlot_MoveControl)(hostPane, controlWord, kind, x, y);
    if (TPLPlate_IsClassId(control, PLATE_CLASSID_TEXT) && TPWS_IsEditing(control))
        (void)CallHostEditor(control, toolkit, tova_true);
}

// A string copied with a zero into `out` when `size` leaves room (nil as
// the empty one); its length either way.
int32_t CopyOut(tova_vhandle string, char* out, int32_t size)
{
    const int32_t length = string ? TString_Length(string) : 0;
    if (out && size > length) {
        if (length > 0) {
            std::memcpy(out, tova_std_vhandle_lock(string), static_cast<size_t>(length));
            tova_std_vhandle_unlock(string);
        }
        out[length] = 0;
    }
    return length;
}

}  // namespace

void TPLToolkit_SetHostEditor(TBrowser* browser, TPLHostEditProc proc, void* user)
{
    TPLToolkit* toolkit = ToolkitOf(browser);
    if (!toolkit)
        return;
    toolkit->fHostEditProc = proc;
    toolkit->fHostEditUser = user;
    TPLToolkit_SetHook(toolkit, kPLHook_BeginEdit, proc ? reinterpret_cast<void*>(&BeginEdit) : nullptr, toolkit);
    TPLToolkit_SetHook(toolkit, kPLHook_EndEdit, proc ? reinterpret_cast<void*>(&EndEdit) : nullptr, toolkit);
}

void TPLToolkit_SetHostFileSelect(TBrowser* browser, TPLHostFileSelectProc proc, void* user)
{
    TPLToolkit* toolkit = ToolkitOf(browser);
    if (!toolkit)
        return;
    toolkit->fHostFileSelectProc = proc;
    toolkit->fHostFileSelectUser = user;
    TPLToolkit_SetHook(toolkit, kPLHook_BeginFileSelect, proc ? reinterpret_cast<void*>(&BeginFileSelect) : nullptr,
                       toolkit);
}

void* TPLToolkit_HostPaneOf(void* component)
{
    const TPLPlate control = PWS_WordPlate(component);
    const TPLPlate pane = control ? TPLPlate_GetParent(control) : kPLPlate_Nil;
    return pane ? TPLPlate_GetHostWindow(pane) : nullptr;
}

int32_t TPLToolkit_CopyChosenPath(void* component, char* out, int32_t size)
{
    const TPLPlate select = PWS_WordPlate(component);
    if (!TPLPlate_IsClassId(select, PLATE_CLASSID_FILESELECT))
        return -1;
    return CopyOut(TPLFileSelect_GetValue(select), out, size);
}

tova_bool TPLToolkit_ChooseFile(void* component, const char* path, const char* bytes, int32_t length)
{
    const TPLPlate select = PWS_WordPlate(component);
    return TPLPlate_IsClassId(select, PLATE_CLASSID_FILESELECT)
               ? TPLFileSelect_TakeChosenFile(select, path, bytes, length)
               : tova_false;
}

tova_bool TPLToolkit_ReadHostEdit(void* component, TPLHostEdit* out)
{
    const TPLPlate text = PWS_WordPlate(component);
    *out = TPLHostEdit{};
    if (!TPLPlate_IsClassId(text, PLATE_CLASSID_TEXT))
        return tova_false;
    const TPLText t = TPLPlate_ReadExtension<TPLText>(text);
    out->fType = t.fInputType;
    out->fMaxLength = t.fMaxChars;
    out->fDisabled = TPLPlate_IsDisabled(text) ? tova_true : tova_false;
    out->fReadOnly = (t.fTextFlags & PLTEXT_FLAG_READONLY) ? tova_true : tova_false;
    out->fInputMode = t.fInfoWord;
    out->fRightAligned = (t.fTextFlags & PLTEXT_FLAG_CREATEFLAG) ? tova_true : tova_false;
    out->fFont = t.fFont;
    out->fHostPane = TPLToolkit_HostPaneOf(component);
    TPWS_GetControlRect(text, &out->fRect);
    if (TPL* pl = TPLPlate_GetPL(text))
        TPL_RectToDevice(pl, &out->fRect);
    return tova_true;
}

int32_t TPLToolkit_CopyHostEditText(void* component, int32_t which, char* out, int32_t size)
{
    const TPLPlate text = PWS_WordPlate(component);
    if (!TPLPlate_IsClassId(text, PLATE_CLASSID_TEXT))
        return -1;
    const TPLText t = TPLPlate_ReadExtension<TPLText>(text);
    const tova_vhandle string = which ? t.fInfoString : t.fTextValue;
    return string ? CopyOut(string, out, size) : -1;
}

tova_bool TPLToolkit_SetEditedValue(void* component, const char* text, int32_t length)
{
    const TPLPlate field = PWS_WordPlate(component);
    return TPLPlate_IsClassId(field, PLATE_CLASSID_TEXT) ? TPLText_SetValueAndRedraw(field, text, length) : tova_false;
}

tova_bool TPLToolkit_TakeHostKey(TBrowser* browser, tova_bool press, int32_t key, int32_t modifiers)
{
    TPLToolkit* toolkit = ToolkitOf(browser);
    if (!toolkit || toolkit != gControlsToolkit)
        return tova_false;
    for (const TPLHostPane& row : toolkit->fHostPanes) {
        TPL* pl = row.fPlate ? TPLPlate_GetPL(row.fPlate) : nullptr;
        const TPLPlate component = pl ? pl->fFocusedCompo : kPLPlate_Nil;
        // A text field's keys are the host editor's.
        if (!component || TPLPlate_IsClassId(component, PLATE_CLASSID_TEXT) || !TPWS_IsEditing(component))
            continue;
        TPLEvent event;
        if (press)
            TPLEvent_InitKey(&event, component, key, 0, modifiers, 0);
        else
            TPLEvent_InitKeyRelease(&event, component, key, 0, modifiers, 0);
        (void)TPLEvent_Dispatch(&event);
        return tova_true;
    }
    return tova_false;
}

void TPLToolkit_DrawHostOverlay(TBrowser* browser, void* hostPane, void* dc)
{
    TPLToolkit* toolkit = ToolkitOf(browser);
    if (!toolkit || toolkit != gControlsToolkit || !hostPane)
        return;
    for (const TPLHostPane& row : toolkit->fHostPanes) {
        if (!row.fPlate || TPLPlate_GetHostWindow(row.fPlate) != hostPane)
            continue;
        TPL* pl = TPLPlate_GetPL(row.fPlate);
        const TPLPlate list = pl ? pl->fDropDownList : kPLPlate_Nil;
        if (!list || TPLPlate_GetParent(list) != row.fPlate || !TPLPlate_IsShow(list))
            return;
        // The page's paint covered the list where it lies over the page.
        TPLPane_SetDrawingPlate(row.fPlate, list);
        TPLPlate_DrawChild(row.fPlate, dc, list);
        TPLPane_SetDrawingPlate(row.fPlate, kPLPlate_Nil);
        return;
    }
}

tova_bool TPLToolkit_TakeControls(TBrowser* browser, TAWSInterface* coreRecord)
{
    TPLToolkit* toolkit = ToolkitOf(browser);
    if (!toolkit || !coreRecord)
        return tova_false;
    // The components draw through the host's record as it stands now.
    toolkit->fHostCopy = *coreRecord;
    TPLToolkit** holder = TBrowser_ToolkitHolder(browser);
    TPWSGlobalContext_SetHostInterfaceX(holder, 0, &toolkit->fHostCopy, toolkit->fHostEmbed[0]);
    TPWS_BuildInterfaces(toolkit, 0);
    std::memset(toolkit->fHostPanes, 0, sizeof(toolkit->fHostPanes));
    void** words = coreRecord->fWords;
    const TAWSInterface& plate = toolkit->fDisplay[0];
    words[kAWSSlot_CreateControl] = reinterpret_cast<void*>(&CreateControl);
    for (int32_t slot : {kAWSSlot_SetControlProperty, kAWSSlot_GetControlProperty, kAWSSlot_Option46,
                         kAWSSlot_Option47, kAWSSlot_Option48, kAWSSlot_Option49})
        words[slot] = plate.fWords[slot];
    words[kAWSSlot_MoveControl] = reinterpret_cast<void*>(&MoveControl);
    words[kAWSSlot_ShowControl] = reinterpret_cast<void*>(&ShowControl);
    words[kAWSSlot_DestroyControl] = reinterpret_cast<void*>(&DestroyControl);
    words[kAWSSlot_FocusControl] = reinterpret_cast<void*>(&FocusControl);
    gControlsToolkit = toolkit;
    return tova_true;
}

void TPLToolkit_ReleaseControls(TBrowser* browser)
{
    if (gControlsToolkit && gControlsToolkit == ToolkitOf(browser))
        gControlsToolkit = nullptr;
}
