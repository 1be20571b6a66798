// Widget toolkit: the toolkit record (set-up, configuration, hooks) and the plate context of a window.
#include "tova/libplate/plcontext.h"

#include <cstring>
#include <initializer_list>

#include "tova/libplate/pldrawmag.h"
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcompo_scrollbar.h"
#include "tova/libplate/plcompo_text.h"
#include "tova/libplate/plevent.h"
#include "tova/libplate/ploffscreen.h"
#include "tova/libplate/plpane.h"
#include "tova/libplate/plpws.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// Tags the caption copies made in these functions with the memory source they are charged to.
constexpr uint32_t kMemoryFrom_Context = TOVA_MEMFROM_TIDE_WND;

// The copy belongs to the caller, who releases it with tova_std_memory_free. The callers treat a
// nil result as running out of memory.
char* CopyText(const char* text) { return tova_std_memory_copy_text(text, kMemoryFrom_Context); }

// Value and flag are written together because TPLToolkit_ApplyConfig skips an entry whose flag is
// clear, whatever its value. The index is not checked, so callers pass one of the kPLConfig_
// constants.
void Put(TPLConfig* self, int32_t index, int32_t value)
{
    self->fValue[index] = value;
    self->fSet[index] = tova_true;
}

// Only -1 or a positive value is taken; any other clears the flag.
void PutLimit(TPLConfig* self, int32_t index, int32_t value)
{
    if (value == -1 || value > 0) {
        Put(self, index, value);
        return;
    }
    tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "a limit is -1 or positive");
    // Clearing the flag also withdraws a limit accepted earlier. After 200 and then 0, fValue
    // still holds 200, but applying the record leaves the toolkit's own limit unchanged.
    self->fSet[index] = tova_false;
}

// The classes in registration order: the id is the index plus 2.
struct Registration {
    tova_bool (*fRegister)(TPLToolkit* toolkit);
};
// Position matters here: the last entry has index 10 and so id 12. Inserting or moving an entry
// shifts the ids of the classes after it, so a new class belongs at the end.
constexpr Registration kRegistrations[] = {
    {TPLPane_RegisterClass},      {TPLWindow_RegisterClass}, {TPLBorder_RegisterClass},
    {TPLScrollBar_RegisterClass}, {TPLCursor_RegisterClass}, {TPLButton_RegisterClass},
    {TPLCheck_RegisterClass},     {TPLText_RegisterClass},   {TPLList_RegisterClass},
    {TPLChoice_RegisterClass},    {TPLFileSelect_RegisterClass},
};

// The values are matched to the fields of TPWSControlColors by position, so a change in the order
// of that structure has to be repeated here.
constexpr TPWSControlColors kDefaultControlColors = {
    0x000000, 0xFFFFFF, {0x808080, 0x808080, 0x808080, 0x808080}, 0x707070, 0xECE9D8, 0x000000, 0xACA899,
};

}  // namespace

// ---- Configuration ---------------------------------------------------------------------------------

void TPLConfig_Initialize(TPLConfig* self) { std::memset(self, 0, sizeof(*self)); }

// The record is left as TPLConfig_Initialize makes it, so a second call finds no caption and frees
// nothing.
void TPLConfig_Finalize(TPLConfig* self)
{
    if (self->fCaption)
        tova_std_memory_free(self->fCaption);
    std::memset(self, 0, sizeof(*self));
}

// The four entries are flagged or unflagged as a group, so applying the record cannot mix a new
// width with old colours. Note the parameter order: color2 comes before color1. Width 0 is
// accepted.
void TPLConfig_SetFocusFrame(TPLConfig* self, int32_t width, int32_t color2, int32_t color1)
{
    if (width < 0) {
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "a focus frame width is not negative");
        for (int32_t index : {kPLConfig_NoFocusFrame, kPLConfig_FocusFrameWidth, kPLConfig_FocusColor2,
                              kPLConfig_FocusColor1})
            self->fSet[index] = tova_false;
        return;
    }
    // Giving a frame also resets the "no frame" entry, which an earlier configuration may have
    // left set in the toolkit.
    Put(self, kPLConfig_NoFocusFrame, 0);
    Put(self, kPLConfig_FocusFrameWidth, width);
    Put(self, kPLConfig_FocusColor2, color2);
    Put(self, kPLConfig_FocusColor1, color1);
}

// Unlike the two text limits, the width is stored unchecked; -1 is the default that
// TPLToolkit_Initialize applies.
void TPLConfig_SetPaneScrollBarWidth(TPLConfig* self, int32_t width) { Put(self, kPLConfig_PaneScrollBarWidth, width); }
void TPLConfig_SetIFrameScrollBarWidth(TPLConfig* self, int32_t width)
{
    Put(self, kPLConfig_IFrameScrollBarWidth, width);
}
void TPLConfig_SetTextMaxLength(TPLConfig* self, int32_t value) { PutLimit(self, kPLConfig_TextMaxLength, value); }
void TPLConfig_SetTextMaxChars(TPLConfig* self, int32_t value) { PutLimit(self, kPLConfig_TextMaxChars, value); }
void TPLConfig_SetListSkipLabels(TPLConfig* self, int32_t value) { Put(self, kPLConfig_ListSkipLabels, value); }
void TPLConfig_SetListSkipDisabled(TPLConfig* self, int32_t value) { Put(self, kPLConfig_ListSkipDisabled, value); }
void TPLConfig_SetListEntryLines(TPLConfig* self, int32_t value) { Put(self, kPLConfig_ListEntryLines, value); }
void TPLConfig_SetValue13(TPLConfig* self, int32_t value) { Put(self, kPLConfig_Value13, value); }

tova_bool TPLConfig_SetSelectCaption(TPLConfig* self, const char* caption)
{
    // The copy is made before the old caption is freed. A failed copy therefore leaves the record
    // as it was, and passing the record's own caption works too.
    char* copy = caption ? CopyText(caption) : nullptr;
    if (caption && !copy)
        return tova_false;
    if (self->fCaption)
        tova_std_memory_free(self->fCaption);
    self->fCaption = copy;
    // The flag is set for a nil caption as well, so that applying the record removes the toolkit's
    // caption instead of leaving it.
    self->fSet[kPLConfig_SelectCaption] = tova_true;
    return tova_true;
}

// ---- Toolkit ---------------------------------------------------------------------------------------------

tova_bool TPLToolkit_Initialize(TPLToolkit* self, TBrowser* browser)
{
    // A nil browser is accepted; the record is then set up without the link for the font
    // procedures.
    self->fBrowser = browser;
    // The display fonts the browser's panes make are registered with their view plates.
    if (browser)
        browser->fPlateFontProcs = &kPL_PlateFontProcs;
    // The plate interfaces start out initialised, and the host's stay nil until the host hands
    // them over.
    for (int32_t d = 0; d < kPL_DeviceCount; ++d) {
        TAWSInterface_Init(&self->fDisplay[d]);
        TAWSEmbedInterface_Init(&self->fEmbed[d]);
        self->fHostDisplay[d] = nullptr;
        self->fHostEmbed[d] = nullptr;
    }
    if (!TPLClassRegistry_Initialize(self))
        return tova_false;
    // Registration stops at the first class that fails, and the registry is tidied before
    // returning.
    for (const Registration& r : kRegistrations) {
        if (!r.fRegister(self)) {
            // The empty unregistration steps of the modules need no undoing;
            // the registry frees the classes that made it in.
            TPLClassRegistry_Tidy(self);
            return tova_false;
        }
    }
    // This step comes after the classes, so its failure has to undo their registration as well.
    if (!TPLToolkit_InitOffScreen(self)) {
        TPLClassRegistry_Tidy(self);
        return tova_false;
    }
    for (TPLHook& hook : self->fHooks)
        hook = TPLHook{};
    // Everything is zeroed first because the defaults below do not flag kPLConfig_Value3 or the
    // caption; those two stay 0 and nil.
    std::memset(self->fConfig, 0, sizeof(self->fConfig));
    self->fCaption = nullptr;
    self->fUserWord = 0;
    self->fControlColors = kDefaultControlColors;
    std::memset(&self->fStateColors, 0, sizeof(self->fStateColors));

    // The defaults take the same route as a host's configuration, through a temporary record and
    // TPLToolkit_ApplyConfig, so the same checks and flags hold for both.
    TPLConfig config;
    TPLConfig_Initialize(&config);
    // The second argument is the frame's colour and the third its line style: 0x83 is 131, the
    // solid keyword.
    TPLConfig_SetFocusFrame(&config, 2, 0xFF0000, 0x000083);
    TPLConfig_SetTextMaxLength(&config, -1);
    TPLConfig_SetTextMaxChars(&config, -1);
    TPLConfig_SetListSkipLabels(&config, 1);
    TPLConfig_SetListSkipDisabled(&config, 1);
    TPLConfig_SetListEntryLines(&config, -1);
    TPLConfig_SetPaneScrollBarWidth(&config, -1);
    TPLConfig_SetIFrameScrollBarWidth(&config, -1);
    TPLConfig_SetValue13(&config, -1);
    TPLToolkit_ApplyConfig(self, &config);
    TPLConfig_Finalize(&config);
    return tova_true;
}

// The caption and the off-screen part are released before the class registry, the reverse of the
// order in which TPLToolkit_Initialize sets up the registry and the off-screen part.
void TPLToolkit_Finalize(TPLToolkit* self)
{
    // The browser's font procedures are withdrawn only while they are still the toolkit's own; a
    // set installed by someone else stays.
    if (self->fBrowser && self->fBrowser->fPlateFontProcs == &kPL_PlateFontProcs)
        self->fBrowser->fPlateFontProcs = nullptr;
    if (self->fCaption)
        tova_std_memory_free(self->fCaption);
    self->fCaption = nullptr;
    TPLToolkit_TidyOffScreen(self);
    TPLClassRegistry_Tidy(self);
}

// Merges the record into the stored configuration: flagged entries overwrite, the others keep
// their present value. The caption is copied, so the caller still owns the record and has to
// finalize it.
void TPLToolkit_ApplyConfig(TPLToolkit* self, const TPLConfig* config)
{
    for (int32_t i = 0; i < kPLConfig_Count; ++i) {
        if (!config->fSet[i])
            continue;
        if (i != kPLConfig_SelectCaption) {
            self->fConfig[i] = config->fValue[i];
            continue;
        }
        // A flagged entry with a nil caption is a request to remove the stored one.
        if (!config->fCaption) {
            if (self->fCaption)
                tova_std_memory_free(self->fCaption);
            self->fCaption = nullptr;
            continue;
        }
        // Without memory for the copy the old caption stays.
        if (char* copy = CopyText(config->fCaption)) {
            if (self->fCaption)
                tova_std_memory_free(self->fCaption);
            self->fCaption = copy;
        }
    }
}

// A nil toolkit or an index outside 0 to 13 gives 0. The caption's index gives 0 too, since its
// text is held in fCaption and not in fConfig.
int32_t TPLToolkit_ConfigValue(const TPLToolkit* self, int32_t index)
{
    return self && index >= 0 && index < kPLConfig_Count ? self->fConfig[index] : 0;
}

const char* TPLToolkit_SelectCaption(const TPLToolkit* self) { return self ? self->fCaption : nullptr; }
TBrowser* TPLToolkit_GetBrowser(const TPLToolkit* self) { return self ? self->fBrowser : nullptr; }

// The procedure is stored untyped and cast back by TPLToolkit_HookProc, so its signature must be
// the hook type that belongs to this index. An index out of range is ignored.
void TPLToolkit_SetHook(TPLToolkit* self, int32_t hook, void* proc, void* user)
{
    if (hook < 0 || hook >= kPLHook_Count)
        return;
    self->fHooks[hook].fProc = proc;
    self->fHooks[hook].fUser = user;
}

// Either output may be nil when the caller does not want it. For a nil toolkit or a bad index the
// requested outputs are set to nil, so they are never left unwritten.
void TPLToolkit_GetHook(const TPLToolkit* self, int32_t hook, void** outProc, void** outUser)
{
    const bool valid = self && hook >= 0 && hook < kPLHook_Count;
    if (outProc)
        *outProc = valid ? self->fHooks[hook].fProc : nullptr;
    if (outUser)
        *outUser = valid ? self->fHooks[hook].fUser : nullptr;
}

// ---- Plate context ------------------------------------------------------------------------------------------

tova_bool TPL_Initialize(TPL* self, TPLToolkit* toolkit, TBrowserWindow* window)
{
    // Zeroing makes all plates nil and the flags false, so only the fields that start with another
    // value are set below.
    std::memset(self, 0, sizeof(*self));
    self->fGlobal = toolkit;
    self->fWindow = window;
    // Negative in both directions means the hot spot has not been read yet; TPL_MoveCursor tests
    // for this and asks the cursor plate.
    self->fCursorHotX = -1;
    self->fCursorHotY = -1;
    self->fCursor = TPLPlate_New(self, PLATE_CLASSID_CURSOR);
    if (!self->fCursor)
        return tova_false;
    TPLPlate_SetLayer(self->fCursor, 3);
    TPL_SetMagnification(self, 100, 100);
    TPLMagDraw_Initialize(self);
    if (!TPL_InitMagFonts(self)) {
        // The cursor plate already exists at this point, so it is deleted here and the field
        // cleared; a later TPL_Finalize then does not delete it twice.
        TPLPlate_Delete(self->fCursor);
        self->fCursor = kPLPlate_Nil;
        return tova_false;
    }
    return tova_true;
}

// The toolkit record must still exist when this runs, because the mirror is taken off its list. Of
// the plates, only the cursor is deleted here.
void TPL_Finalize(TPL* self)
{
    if (self->fMirror) {
        // The mirror leaves the toolkit's list before it is deleted, so that the list does not
        // keep a pointer to freed memory.
        TPLToolkit_RemoveMirror(self->fGlobal, self->fMirror);
        TPLMirror_Delete(self->fMirror);
        self->fMirror = nullptr;
    }
    TPL_FinishMagFonts(self);
    TPLMagDraw_Finalize(self);
    if (self->fCursor)
        TPLPlate_Delete(self->fCursor);
    self->fCursor = kPLPlate_Nil;
}

// The getters accept a nil context and answer nil, while the setters need a real one.
TPLToolkit* TPL_GetToolkit(const TPL* self) { return self ? self->fGlobal : nullptr; }
TBrowserWindow* TPL_GetWindow(const TPL* self) { return self ? self->fWindow : nullptr; }
TPLPlate TPL_GetRootPane(const TPL* self) { return self ? self->fRootPane : kPLPlate_Nil; }
void TPL_SetRootPane(TPL* self, TPLPlate pane) { self->fRootPane = pane; }
TPLPlate TPL_GetFocusedCompo(const TPL* self) { return self ? self->fFocusedCompo : kPLPlate_Nil; }
void TPL_SetFocusedCompo(TPL* self, TPLPlate plate) { self->fFocusedCompo = plate; }
TPLPlate TPL_GetFocusedPane(const TPL* self) { return self ? self->fFocusedPane : kPLPlate_Nil; }
void TPL_SetFocusedPane(TPL* self, TPLPlate pane) { self->fFocusedPane = pane; }
TPLPlate TPL_GetSelectedPane(const TPL* self) { return self ? self->fSelectedPane : kPLPlate_Nil; }
void TPL_SetSelectedPane(TPL* self, TPLPlate pane) { self->fSelectedPane = pane; }
TPLPlate TPL_GetCapturing(const TPL* self) { return self ? self->fCapturing : kPLPlate_Nil; }
TPLPlate TPL_GetCursor(const TPL* self) { return self ? self->fCursor : kPLPlate_Nil; }
TPLPlate TPL_GetDropDownList(const TPL* self) { return self ? self->fDropDownList : kPLPlate_Nil; }
void TPL_SetDropDownList(TPL* self, TPLPlate list) { self->fDropDownList = list; }
TPLPlate TPL_GetPointedCompo(const TPL* self) { return self ? self->fPointedCompo : kPLPlate_Nil; }

TPLPlate TPL_GetTopPane(const TPL* self)
{
    return !self ? kPLPlate_Nil : self->fSelectedPane ? self->fSelectedPane : self->fRootPane;
}

// Captures nest two deep. Capturing A and then B keeps A in fPreCapturing; releasing once makes A
// capture again, and releasing twice leaves none. A third capture while A is still saved trips the
// assertion.
void TPL_Capture(TPL* self, TPLPlate plate)
{
    TOVA_ASSERT(self->fPreCapturing == tova_handle_nil);
    self->fPreCapturing = self->fCapturing;
    self->fCapturing = plate;
}

void TPL_ReleaseCapture(TPL* self)
{
    self->fCapturing = self->fPreCapturing;
    self->fPreCapturing = kPLPlate_Nil;
}

// When a pane is given, the plate pointed at before stays in place. Nil is accepted and clears it.
void TPL_SetPointedCompo(TPL* self, TPLPlate plate)
{
    if (plate && TPLPlate_IsClassId(plate, PLATE_CLASSID_PANE)) {
        tovaDebugAssertFailPeer("in_compo == tova_nil || !TPLPlate_IsClassId(in_compo, PLATE_CLASSID_PANE)", __FILE__,
                                __LINE__, nullptr, nullptr);
        return;
    }
    self->fPointedCompo = plate;
}

// A nil rectangle switches the override off, after which TPL_GetDisplayRect answers false.
void TPL_SetDisplayRect(TPL* self, const TRect* rect)
{
    self->fCaptureRectSet = rect ? tova_true : tova_false;
    self->fCaptureRect = rect ? *rect : TRect{};
}

// When no rectangle is set the output is left untouched, so the caller has to check the result
// before using it.
tova_bool TPL_GetDisplayRect(const TPL* self, TRect* out)
{
    if (!self || !self->fCaptureRectSet)
        return tova_false;
    *out = self->fCaptureRect;
    return tova_true;
}

// ---- Drop-down list -----------------------------------------------------------------------------------------

void TPL_CloseDropDown(TPL* self)
{
    const TPLPlate list = self->fDropDownList;
    if (!list)
        return;
    // A list opened by a choice component first has that component's editing state ended and its
    // own close request withdrawn.
    if (const TPLPlate choice = TPLList_GetOwnerChoice(list)) {
        TPLChoice_SetEditing(choice, tova_false);
        TPLList_SetCloseRequest(list, tova_false);
    }
    // The field is compared again because the calls above may have changed it; only a list that is
    // still the current one is hidden and cleared here.
    if (self->fDropDownList == list) {
        TPLPlate_Show(list, tova_false);
        self->fDropDownList = kPLPlate_Nil;
    }
}

// Records which part of the open list was painted over, for TPL_DrawDropDown to repaint later. A
// pane that is drawing the list itself is skipped, since its output would otherwise mark the list
// dirty again.
void TPL_MarkDropDownDirty(TPL* self, TPLPlate pane, const TRect* rootRect)
{
    const TPLPlate list = self->fDropDownList;
    if (!list || (pane && TPLPane_GetDrawingPlate(pane) == list))
        return;
    TRect bounds;
    TPLPlate_GetBounds(list, &bounds);
    // The list's bounds are relative to its parent, so they are converted before being compared
    // with the rectangle in root coordinates.
    if (const TPLPlate parent = TPLPlate_GetParent(list))
        TPLPane_RectToParent(parent, &bounds);
    TRect part;
    // With converted bounds at (40,100) sized 80 by 60 and a painted rectangle at (0,120) sized
    // 200 by 20, the part to repaint is at (40,120), sized 80 by 20.
    if (!TRect_IntersectRect(&bounds, rootRect, &part) || TRect_IsEmpty(&part))
        return;
    TPLPlate_AddInvalRect(list, &part);
    TPLPlate_SetInvalid(list, tova_true);
}

// Does nothing unless the list has been marked invalid. A list without a parent pane stays marked,
// so a later call can still draw it.
void TPL_DrawDropDown(TPL* self, void* dc)
{
    const TPLPlate list = self->fDropDownList;
    if (!list || !TPLPlate_IsInvalid(list))
        return;
    const TPLPlate pane = TPLPlate_GetParent(list);
    if (!pane)
        return;
    TRect saved, dirty;
    PWS_SaveClip(pane, dc, &saved);
    // The dirty rectangle is read out before the next call passes nil for it, because it becomes
    // the clip for the drawing below.
    TPLPlate_GetInvalRect(list, &dirty);
    TPLPlate_AddInvalRect(list, nullptr);
    PWS_RestoreClip(pane, dc, &dirty);
    // While this is set, TPL_MarkDropDownDirty ignores painting reported for the pane. It has to
    // be reset after the drawing, or later damage to the list would go unnoticed.
    TPLPane_SetDrawingPlate(pane, list);
    TPLPlate_DrawChild(pane, dc, list);
    TPLPane_SetDrawingPlate(pane, kPLPlate_Nil);
    // The caller's clip is put back, as the device context goes on being used after the list is
    // drawn.
    PWS_RestoreClip(pane, dc, &saved);
    TPLPlate_SetInvalid(list, tova_false);
}

// ---- Root pane size -----------------------------------------------------------------------------------------

void TPL_ResizeRoot(TPL* self, TBrowserWindow* window, TBrowserPane* pane)
{
    TOVA_ASSERT((TBrowserWindow_RootPane(window) == pane));
    const TPLPlate root = self->fRootPane;
    if (!root)
        return;
    int32_t width = 0, height = 0;
    PWS_GetWindowSize(root, &width, &height);
    // An open drop-down list is closed before its surroundings change size.
    TPL_CloseDropDown(self);
    TPLPlate_Resize(root, width, height);
    // The selected pane follows the root's size and takes over its virtual size, so that both
    // cover the window alike.
    if (const TPLPlate selected = self->fSelectedPane) {
        TPLPlate_Resize(selected, width, height);
        int32_t vw = 0, vh = 0;
        PWS_GetVirtualSize(root, &vw, &vh);
        TPLPane_SetVirtualSize(selected, vw, vh);
    }
}

// Lays out the frames of the top pane only, using the bounds it has now; a size change has to go
// through TPL_ResizeRoot first.
void TPL_LayoutRoot(TPL* self, TBrowserWindow* window, TBrowserPane* pane)
{
    TOVA_ASSERT((TBrowserWindow_RootPane(window) == pane));
    const TPLPlate top = TPL_GetTopPane(self);
    if (!top)
        return;
    TRect bounds;
    TPLPlate_GetBounds(top, &bounds);
    TPLPane_LayoutFrameSet(top, bounds.fWidth, bounds.fHeight);
}

// ---- Cursor --------------------------------------------------------------------------------------------------

namespace {

// Repaints the area of the cursor plate in the selected pane or, when none is selected, in the
// cursor's parent. Callers make sure that the cursor exists.
void RedrawCursor(TPL* self)
{
    const TPLPlate cursor = self->fCursor;
    const TPLPlate pane = self->fSelectedPane ? self->fSelectedPane : TPLPlate_GetParent(cursor);
    if (!pane)
        return;
    TRect bounds;
    TPLPlate_GetBounds(cursor, &bounds);
    PWS_InvalidateRect(pane, &bounds);
    PWS_Update(pane);
}

// If the cursor plate cannot tell its hot spot, the earlier values stay in place.
void RefreshHotSpot(TPL* self)
{
    int32_t x = -1, y = -1;
    if (TPLCursor_GetHotSpot(self->fCursor, &x, &y)) {
        self->fCursorHotX = x;
        self->fCursorHotY = y;
    }
}

}  // namespace

void TPL_ShowCursor(TPL* self, tova_bool show)
{
    if (!self->fCursor)
        return;
    // The visibility changes before the redraw, so the same repaint either draws the cursor or
    // uncovers what was beneath it.
    TPLPlate_Show(self->fCursor, show);
    RedrawCursor(self);
}

void TPL_MoveCursor(TPL* self, int32_t x, int32_t y)
{
    const TPLPlate cursor = self->fCursor;
    if (!cursor)
        return;
    const TPLPlate target = self->fSelectedPane ? self->fSelectedPane : TPLPlate_GetParent(cursor);
    // The hot spot is read on the first move; after a successful read the stored values are
    // reused.
    if (self->fCursorHotX < 0 && self->fCursorHotY < 0)
        RefreshHotSpot(self);
    const bool shown = TPLPlate_IsShow(cursor);
    TRect bounds;
    TPLPlate_GetBounds(cursor, &bounds);
    // The old place is invalidated before the bounds change, and the new place after. One update
    // then handles both, so no trace of the cursor is left behind.
    if (shown && target)
        PWS_InvalidateRect(target, &bounds);
    // The hot spot, not the plate's corner, lands on the given point: with a hot spot of (4,2),
    // moving to (100,50) puts the corner at (96,48). A hidden cursor is moved as well, so it is in
    // the right place when shown.
    bounds.fX = x - self->fCursorHotX;
    bounds.fY = y - self->fCursorHotY;
    TPLPlate_SetBounds(cursor, &bounds);
    if (shown && target) {
        PWS_InvalidateRect(target, &bounds);
        PWS_Update(target);
    }
}

void TPL_SetCursorShape(TPL* self, int32_t shape)
{
    const TPLPlate cursor = self->fCursor;
    // A negative shape is ignored, and asking for the current shape again causes no repaint.
    if (!cursor || shape < 0 || TPLCursor_GetShape(cursor) == shape)
        return;
    TPLCursor_SetShape(cursor, shape);
    // Each shape can have its own hot spot, so it is read again here and applied to the plate's
    // position by the next TPL_MoveCursor.
    RefreshHotSpot(self);
    if (TPLPlate_IsShow(cursor))
        RedrawCursor(self);
}

// ---- The scroll bar under a point -----------------------------------------------------------------------------

namespace {

// Takes the point in root coordinates and brings the plate's bounds into them through its parent
// pane.
bool InRootBounds(TPLPlate plate, int32_t x, int32_t y)
{
    TRect bounds;
    TPLPlate_GetBounds(plate, &bounds);
    if (const TPLPlate parent = TPLPlate_GetParent(plate))
        TPLPane_RectToParent(parent, &bounds);
    return TRect_IsPointIn(&bounds, x, y) != 0;
}

// Takes the point in the list's own coordinates, unlike InRootBounds. A nil or hidden bar holds no
// point.
bool ShownBarHolds(TPLPlate bar, TPLPlate owner, int32_t x, int32_t y)
{
    if (!bar || !TPLPlate_IsShow(bar))
        return false;
    TRect bounds;
    TPLPlate_GetBounds(bar, &bounds);
    (void)owner;
    return TRect_IsPointIn(&bounds, x, y) != 0;
}

}  // namespace

// Answers the scroll bar that should react at a root point, or nil. A capturing plate is asked
// first; if it does not settle the matter, the plate under the point in the top pane decides.
TPLPlate TPL_FindScrollTarget(TPL* self, int32_t x, int32_t y)
{
    if (const TPLPlate capturing = self->fCapturing) {
        switch (TPLPlate_ClassId(capturing)) {
        // While a border captures the pointer, no scroll bar is to react, even if one lies under
        // the point.
        case PLATE_CLASSID_BORDER:
            return kPLPlate_Nil;
        // A capturing bar wins only while the point is over it; elsewhere the search goes on with
        // the normal hit test.
        case PLATE_CLASSID_SCROLLBAR:
            if (InRootBounds(capturing, x, y))
                return capturing;
            break;
        case PLATE_CLASSID_LIST: {
            int32_t lx = 0, ly = 0;
            TPLPlate_PointToLocal(capturing, x, y, &lx, &ly);
            const TPLPlate bar = TPLList_Common_GetScrollBar(capturing);
            if (ShownBarHolds(bar, capturing, lx, ly))
                return bar;
            break;
        }
        default:
            break;
        }
    }
    const TPLPlate start = TPL_GetTopPane(self);
    if (!start)
        return kPLPlate_Nil;
    int32_t px = x, py = y;
    // The hit test works in the pane's coordinates, so copies are converted and the original x and
    // y are kept for the root-coordinate tests below.
    TPLPane_PointToLocal(start, &px, &py);
    const TPLPlate target = TPLPane_HitTest(start, px, py);
    TOVA_ASSERT(target);
    if (!target)
        return kPLPlate_Nil;
    int32_t tx = 0, ty = 0;
    TPLPlate_PointToLocal(target, x, y, &tx, &ty);
    switch (TPLPlate_ClassId(target)) {
    case PLATE_CLASSID_SCROLLBAR:
        return target;
    case PLATE_CLASSID_TEXT:
        // A field's bars stand beside it in its pane.
        for (const tova_bool vertical : {tova_true, tova_false}) {
            // The vertical bar is tried first. Since the bars are not inside the field, they are
            // tested in root coordinates and not with the local point used for lists.
            const TPLPlate bar = TPLText_GetScrollBar(target, vertical);
            if (bar && TPLPlate_IsShow(bar) && InRootBounds(bar, x, y))
                return bar;
        }
        return kPLPlate_Nil;
    case PLATE_CLASSID_LIST: {
        const TPLPlate bar = TPLList_Common_GetScrollBar(target);
        // A point on the list but off its bar gives nil, so hitting the entries does not count as
        // hitting the bar.
        return ShownBarHolds(bar, target, tx, ty) ? bar : kPLPlate_Nil;
    }
    default:
        return kPLPlate_Nil;
    }
}
