// Widget toolkit: the toolkit record of a browser and the plate context (layer) of each browser window.
//
// The toolkit record exists once per kernel: the class registry, the host's
// display and embed interfaces per device and the plate interfaces built
// over them, the configuration, the host hooks and the colour records. The
// platform-widget layer calls it the global context. A plate context keeps
// what is focused, selected, capturing and pointed at in one window, owns
// the cursor plate and the window's magnification.
#pragma once

#include "tova/libplate/plclass.h"
#include "tova/liboffsc/tova_offscreen.h"
#include "tova/libtova/coll/tova_coll_bag.h"
#include "tova/libwww/browser/tova_browser_aws.h"

struct TPLOffScreenMirror;

// ---- Configuration ------------------------------------------------------------------------
// Fourteen values, each with a set flag; applying copies only the flagged ones.
enum : int32_t {
    kPLConfig_NoFocusFrame = 0,
    kPLConfig_FocusFrameWidth = 1,
    kPLConfig_FocusColor1 = 2,  // the frame's line style (a style keyword, 131 solid)
    kPLConfig_Value3 = 3,
    kPLConfig_FocusColor2 = 4,  // the frame's colour
    kPLConfig_TextMaxLength = 5,  // bytes
    kPLConfig_TextMaxChars = 6,
    kPLConfig_ListSkipLabels = 7,    // entry flag 0x02
    kPLConfig_ListSkipDisabled = 8,  // entry flag 0x20
    kPLConfig_ListEntryLines = 9,
    kPLConfig_SelectCaption = 10,  // a string, fCaption
    kPLConfig_PaneScrollBarWidth = 11,
    kPLConfig_IFrameScrollBarWidth = 12,
    kPLConfig_Value13 = 13,  // the off-screen text-size threshold
    kPLConfig_Count = 14,
};

struct TPLConfig {
    int32_t fValue[kPLConfig_Count];
    tova_bool fSet[kPLConfig_Count];
    char* fCaption;  // fixed memory owned by the record, nil for none
};

void TPLConfig_Initialize(TPLConfig* self);
void TPLConfig_Finalize(TPLConfig* self);
// A negative width is refused (reported; none of the four values flagged).
void TPLConfig_SetFocusFrame(TPLConfig* self, int32_t width, int32_t color2, int32_t color1);
void TPLConfig_SetPaneScrollBarWidth(TPLConfig* self, int32_t width);
void TPLConfig_SetIFrameScrollBarWidth(TPLConfig* self, int32_t width);
// Only -1 or a positive value is taken; any other value clears the flag.
void TPLConfig_SetTextMaxLength(TPLConfig* self, int32_t value);
void TPLConfig_SetTextMaxChars(TPLConfig* self, int32_t value);
void TPLConfig_SetListSkipLabels(TPLConfig* self, int32_t value);
void TPLConfig_SetListSkipDisabled(TPLConfig* self, int32_t value);
void TPLConfig_SetListEntryLines(TPLConfig* self, int32_t value);
// The record keeps its own copy (nil: none); false without memory.
tova_bool TPLConfig_SetSelectCaption(TPLConfig* self, const char* caption);
void TPLConfig_SetValue13(TPLConfig* self, int32_t value);

// ---- Hooks ------------------------------------------------------------------------------------
using TPLEditHook = int32_t (*)(TPLPlate plate, void* user);
using TPLDisplayNameHook = char* (*)(TPLPlate plate, const char* path, void* user);
// Activation change (the enter-control notification): a component of the
// pane becomes active (given) or stops being active (nil).
using TPLActiveChangeHook = void (*)(TPLPlate pane, TPLPlate component, void* user);
using TPLCaretMovedHook = void (*)(TBrowserWindow* window, TBrowserPane* pane, TPLPlate plate, void* user);
// The host's drawing procedure of the off-screen text (13 arguments ending in a rectangle).
using TPLOffScreenProc = void (*)(void* plate, void* map, void* font, const char* text, int32_t length,
                                  int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height,
                                  uint32_t color, int32_t ignored, const TRect* clip);
struct TPLStyleColorRequest {
    int32_t fControlType;
    int32_t fState;
    int32_t fDrawType;
    uint32_t fTextColor;
    uint32_t fBackColor;
    uint32_t fSkinColor;
};
using TPLStyleColorHook = void (*)(TPLPlate plate, TPWSStateColors* out, const TPLStyleColorRequest* request,
                                   void* user);
using TPLListChangeHook = void (*)(void* awsWindow, void* displayPane, TPLPlate list, void* user);
struct TPLDrawInfo;
using TPLControlDrawHook = void (*)(TPLPlate plate, const TPWSControlColors* colors, const TPLDrawInfo* info,
                                    void* user);

enum : int32_t {
    kPLHook_BeginEdit = 0,
    kPLHook_EndEdit,
    kPLHook_BeginFileSelect,
    kPLHook_EndFileSelect,
    kPLHook_DisplayName,
    kPLHook_ActiveChange,
    kPLHook_CaretMoved,
    kPLHook_OffScreen,
    kPLHook_StyleColor,
    kPLHook_ListChange,
    kPLHook_ControlDraw,
    kPLHook_Count,
};
struct TPLHook {
    void* fProc;
    void* fUser;
};

// ---- The toolkit record ---------------------------------------------------------------------------
inline constexpr int32_t kPL_DeviceCount = 3;

// A browser pane of a host that keeps its own panes, and the native pane
// plate its controls are components of, while it has any (pltoolkit.h).
struct TPLHostPane {
    TBrowserPane* fPane;
    TPLPlate fPlate;
    int32_t fControls;
};
inline constexpr int32_t kPL_HostPaneCount = 16;

struct TPLToolkit {
    TBrowser* fBrowser;
    // The plate interfaces the browser is given, per device.
    TAWSInterface fDisplay[kPL_DeviceCount];
    TAWSEmbedInterface fEmbed[kPL_DeviceCount];
    // The class registry.
    int32_t fClassNum;
    TPLClass* fClassTable[PLATE_CLASS_NUM_MAX];
    TPLSkinManager* fSkinManager;
    TPLStyleManager* fStyleManager;
    tova_bool fDefaultStyleInUse;
    // The host's interfaces, per device, as handed over.
    const TAWSInterface* fHostDisplay[kPL_DeviceCount];
    const TAWSEmbedInterface* fHostEmbed[kPL_DeviceCount];
    // The stored configuration (caption: fixed memory, owned).
    int32_t fConfig[kPLConfig_Count];
    char* fCaption;
    TPLHook fHooks[kPLHook_Count];
    int32_t fUserWord;
    TPWSStateColors fStateColors;
    TPWSControlColors fControlColors;
    // The off-screen mirrors (fixed memory, in the order added) and their class.
    TPLOffScreenMirror* fMirrors;
    TOffScreenClass fOffScreenClass;
    // The host's record the components draw through, and the panes holding
    // them, when the host keeps its own panes.
    TAWSInterface fHostCopy;
    TPLHostPane fHostPanes[kPL_HostPaneCount];
    // The host's editor of text components (pltoolkit.h), nil for none.
    int32_t (*fHostEditProc)(void* user, void* component, tova_bool begin);
    void* fHostEditUser;
    // The host's file selection of file-select components (pltoolkit.h), nil for none.
    int32_t (*fHostFileSelectProc)(void* user, void* component);
    void* fHostFileSelectUser;
};
// The platform-widget layer's name of the same record.
using TPWSGlobalContext = TPLToolkit;

// Links the record to the browser, sets up the registry and registers the
// classes (ids 0 to 12), clears the hooks and applies the default
// configuration; false (nothing left registered) when memory runs out.
tova_bool TPLToolkit_Initialize(TPLToolkit* self, TBrowser* browser);
void TPLToolkit_Finalize(TPLToolkit* self);
void TPLToolkit_ApplyConfig(TPLToolkit* self, const TPLConfig* config);
int32_t TPLToolkit_ConfigValue(const TPLToolkit* self, int32_t index);
const char* TPLToolkit_SelectCaption(const TPLToolkit* self);
TBrowser* TPLToolkit_GetBrowser(const TPLToolkit* self);
void TPLToolkit_SetHook(TPLToolkit* self, int32_t hook, void* proc, void* user);
void TPLToolkit_GetHook(const TPLToolkit* self, int32_t hook, void** outProc, void** outUser);
template <typename F>
inline F TPLToolkit_HookProc(const TPLToolkit* self, int32_t hook)
{
    return self ? reinterpret_cast<F>(self->fHooks[hook].fProc) : nullptr;
}
inline void* TPLToolkit_HookUser(const TPLToolkit* self, int32_t hook)
{
    return self ? self->fHooks[hook].fUser : nullptr;
}

// ---- The plate context -----------------------------------------------------------------------------
struct TPLMagFontEntry;

struct TPL {
    TPLToolkit* fGlobal;
    TBrowserWindow* fWindow;
    TPLPlate fRootPane;
    TPLPlate fFocusedCompo;  // a component, or an embed-window pane
    TPLPlate fFocusedPane;
    TPLPlate fSelectedPane;
    TPLPlate fCapturing;
    TPLPlate fPreCapturing;
    TPLPlate fCursor;
    TPLPlate fDropDownList;
    TPLPlate fPointedCompo;
    tova_bool fCaptureActive;  // an off-screen capture surface draws in place of the host
    int32_t fCursorHotX;
    int32_t fCursorHotY;
    tova_bool fCaptureRectSet;  // the display rectangle: when set, the top pane's visible rectangle
    TRect fCaptureRect;
    tova_bool fPointerCursor;  // the pointer is shown with the cursor plate too
    // Magnified drawing.
    int32_t fMagnification;  // 1/256 units
    TPLMagFontEntry* fMagFonts;  // newest first, fixed memory
    int32_t fMagFontCount;
    struct TPLMagDrawEntry* fMagDraws;  // one per draw procedure, newest first, fixed memory
    int32_t fMagDrawCount;
    // Off-screen mirror of the window (nil until the front end makes one).
    TPLOffScreenMirror* fMirror;
};

// Takes the toolkit and the window, makes the cursor plate (level 3,
// hidden), magnification 100 %, the magnified-font list; false (nothing
// left) without memory.
tova_bool TPL_Initialize(TPL* self, TPLToolkit* toolkit, TBrowserWindow* window);
void TPL_Finalize(TPL* self);

TPLToolkit* TPL_GetToolkit(const TPL* self);
TBrowserWindow* TPL_GetWindow(const TPL* self);
TPLPlate TPL_GetRootPane(const TPL* self);
void TPL_SetRootPane(TPL* self, TPLPlate pane);
TPLPlate TPL_GetFocusedCompo(const TPL* self);
void TPL_SetFocusedCompo(TPL* self, TPLPlate plate);
TPLPlate TPL_GetFocusedPane(const TPL* self);
void TPL_SetFocusedPane(TPL* self, TPLPlate pane);
TPLPlate TPL_GetSelectedPane(const TPL* self);
void TPL_SetSelectedPane(TPL* self, TPLPlate pane);
TPLPlate TPL_GetCapturing(const TPL* self);
void TPL_Capture(TPL* self, TPLPlate plate);
void TPL_ReleaseCapture(TPL* self);
TPLPlate TPL_GetCursor(const TPL* self);
TPLPlate TPL_GetDropDownList(const TPL* self);
void TPL_SetDropDownList(TPL* self, TPLPlate list);
TPLPlate TPL_GetPointedCompo(const TPL* self);
// A pane is refused (reported).
void TPL_SetPointedCompo(TPL* self, TPLPlate plate);
// The top pane: the selected pane, or the root pane when none is selected.
TPLPlate TPL_GetTopPane(const TPL* self);
void TPL_SetDisplayRect(TPL* self, const TRect* rect);
tova_bool TPL_GetDisplayRect(const TPL* self, TRect* out);

void TPL_CloseDropDown(TPL* self);
void TPL_MarkDropDownDirty(TPL* self, TPLPlate pane, const TRect* rootRect);
void TPL_DrawDropDown(TPL* self, void* dc);
void TPL_ResizeRoot(TPL* self, TBrowserWindow* window, TBrowserPane* pane);
void TPL_LayoutRoot(TPL* self, TBrowserWindow* window, TBrowserPane* pane);
void TPL_ShowCursor(TPL* self, tova_bool show);
void TPL_MoveCursor(TPL* self, int32_t x, int32_t y);
void TPL_SetCursorShape(TPL* self, int32_t shape);
TPLPlate TPL_FindScrollTarget(TPL* self, int32_t x, int32_t y);
