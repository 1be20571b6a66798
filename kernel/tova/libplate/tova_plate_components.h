// Widget toolkit: form components, the toolkit's display and embed records built over the host's, and the host hooks.
//
// In the standard start-up the toolkit draws form components itself and the
// core calls the toolkit's own display record, made here from the host's:
// the host's words are kept, and the words of scroll bars, pane selection,
// form components and rectangle scrolls are the toolkit's. The host may
// replace those words with wrappers that call the toolkit's procedure first
// (TPWSToolkit_Procedure gives it). Five hooks of the global context let the
// host edit text components in place, choose files and draw text into pixel
// maps. One toolkit at a time (the glue's); user-interface thread only.
#pragma once

#include "tova/libplate/tova_plate.h"

// ---- Form components ------------------------------------------------------------------------
// What the core gives the create word: the control record of the component.
struct TPLControlRecord {
    int32_t fType;  // the native control types: 0 text, 1 password, 6 file, 10 text area, ...
    const char* fValue;  // nil for none
    int32_t fValueLength;
    TBrowserPane* fPane;
    void* fFont;  // the core's font (the host's font object)
    int32_t fMaxLength;  // negative: none
    int32_t fDisabled;
    int32_t fReadOnly;
    int32_t fInputMode;
    const char* fFormat;  // nil for none
    uint32_t fFlags;      // bit 0: right-aligned
    int32_t fControlId;
    int32_t fWidth;
    int32_t fHeight;
};

struct TPLComponent {
    int32_t fType;
    TBrowserPane* fPane;
    void* fFont;
    int32_t fMaxLength;
    int32_t fDisabled;
    int32_t fReadOnly;
    int32_t fInputMode;
    uint32_t fFlags;
    int32_t fControlId;
    char* fValue;  // fixed memory of the tank, nil for none
    int32_t fValueLength;
    char* fPath;    // a file component's chosen file, nil for none
    char* fFormat;  // nil for none
    int32_t fX;
    int32_t fY;
    int32_t fWidth;
    int32_t fHeight;
    int32_t fVisible;
    int32_t fEditing;  // an inline edit runs over it
};

// The get-value word's record (property ids as for native controls: 0
// value, 5 file path, 6 file MIME type, 16 preferred size, 17 size). A text
// result is a new zero-terminated tank block that the caller frees.
struct TPLControlValue {
    int32_t fProperty;
    intptr_t fValue;
    int32_t fIndex;
    int32_t fSecondIndex;
    char* fText;
    int32_t fTextLength;
};

// Replaces the value (copied; CR LF is the caller's business); false without memory, the old value then kept.
tova_bool TPLComponent_SetValue(TPLComponent* component, const char* text, int32_t length);
tova_bool TPLComponent_SetPath(TPLComponent* component, const char* path);
tova_bool TPLComponent_IsEditing(const TPLComponent* component);
// The root pane of the component's window and the host window object attached to it (none when unset).
TBrowserPane* TPLComponent_RootPane(const TPLComponent* component);
void* TPLComponent_RootHostWindow(const TPLComponent* component);

// ---- Host hooks ---------------------------------------------------------------------------------
struct TPLInlineOut {
    int32_t fHandled;
    void* fWindow;
};
using TPWSFileBrowseHook = int32_t (*)(void* data, TPLComponent* component);
using TPWSAcceptHook = tova_bool (*)(void* data, const TUIEvent* event);
using TPWSInlineEditHook = int32_t (*)(void* data, TPLComponent* component, TPLInlineOut* out);
using TPWSDrawTextIntoPixelMapProc = void (*)(void* plate, void* map, void* font, const char* text, int32_t length,
                                              int32_t charset, int32_t x, int32_t y, int32_t width, int32_t height,
                                              uint32_t colour, int32_t ignored, const void* clip);
struct TPWSHooks {
    TPWSFileBrowseHook fFileBrowse;
    TPWSAcceptHook fAccept;
    TPWSInlineEditHook fBeginInlineEdit;
    TPWSInlineEditHook fEndInlineEdit;
    TPWSDrawTextIntoPixelMapProc fDrawTextIntoPixelMap;
};
// The hooks installed into a context (TPWSGlobalContext_SetHooks with a TPWSHooks), none when unset.
const TPWSHooks* TPWSGlobalContext_Hooks(const TPWSGlobalContext* context);

// The toolkit's own triggers: a text component takes the focus (begin), loses
// it (end), a file component is activated (browse). Each asks the host's hook
// and answers what it answers; 0 without a hook.
int32_t TPLComponent_BeginEdit(TPWSGlobalContext* context, TPLComponent* component);
int32_t TPLComponent_EndEdit(TPWSGlobalContext* context, TPLComponent* component);
int32_t TPLComponent_Browse(TPWSGlobalContext* context, TPLComponent* component);

// ---- The toolkit's display and embed records ------------------------------------------------
enum : int32_t {
    kPWSDisplay_WordCount = 69,
    kPWSEmbed_WordCount = 17,
    kPWSDisplay_ShowScrollBar = 30,
    kPWSDisplay_SetScrollBar = 31,
    kPWSDisplay_SelectPane = 36,
    kPWSDisplay_CreateControl = 43,
    kPWSDisplay_GetControlValue = 45,
    kPWSDisplay_ShowControl = 50,
    kPWSDisplay_MoveControl = 51,
    kPWSDisplay_DisposeControl = 52,
    kPWSDisplay_FocusControl = 58,
    kPWSDisplay_ScrollRect = 62,
    kPWSEmbed_ShowWindow = 4,
};
// The toolkit's procedures of those words. The scroll-bar words take the
// pane's display word (TBrowserPane_DisplayWord), as the core calls them.
using TPWSShowScrollBarProc = void (*)(void* paneWord, int32_t bars, int32_t show);
using TPWSSetScrollBarProc = void (*)(void* paneWord, int32_t bars, int32_t position, int32_t page, int32_t total);
using TPWSSelectPaneProc = int32_t (*)(TBrowser* browser, TBrowserPane* pane, int32_t selected);
using TPWSCreateControlProc = TPLComponent* (*)(const TPLControlRecord* record);
using TPWSGetControlValueProc = int32_t (*)(TPLComponent* component, TPLControlValue* value);
using TPWSShowControlProc = int32_t (*)(TBrowserPane* pane, void* dc, TPLComponent* component, void* ignored,
                                        int32_t show);
using TPWSMoveControlProc = void (*)(TBrowserPane* pane, TPLComponent* component, int32_t type, int32_t x, int32_t y);
using TPWSDisposeControlProc = void (*)(TBrowserPane* pane, TPLComponent* component, int32_t type);
using TPWSFocusControlProc = void (*)(TBrowserPane* pane, TPLComponent* component);
using TPWSScrollRectProc = void (*)(TBrowserPane* pane, void* dc, const void* rect, int32_t dx, int32_t dy);
using TPWSShowEmbedProc = void (*)(TBrowserPane* pane, void* dc, void* embedWindow, int32_t show);

// Builds the records over the context's host records (TPWSGlobalContext_SetInterfaces);
// false without host records. The core is given the display record
// (TBrowser_SetAWSInterfaceX, index 0); the release takes it back.
tova_bool TPWSToolkit_Build(TPWSGlobalContext* context);
void TPWSToolkit_Release(TPWSGlobalContext* context);
// The browser's toolkit-built records (the ones the core calls), none before the build.
void** TPWSToolkit_DisplayInterface(TBrowser* browser);
void** TPWSToolkit_EmbedInterface(TBrowser* browser);
// The toolkit's own procedure of a display word (whatever now stands in the record).
void* TPWSToolkit_Procedure(int32_t word);
// The toolkit's own show of an embedded window: records the visibility; the
// shown window has the plug-in paint through TBrowser_EmbedNotifyPaint.
void TPWSToolkit_ShowEmbed(TBrowserPane* pane, void* dc, void* embedWindow, int32_t show);
tova_bool TPWSToolkit_EmbedVisible(const void* embedWindow);
// The toolkit's scroll bars of a pane: which are shown (0x80 horizontal,
// 0x100 vertical) and each bar's position, page and total (index 0
// horizontal, 1 vertical). False for a pane the toolkit keeps no bars for.
// The state is kept in the pane's record (tova_browser.h).
enum : int32_t { kPWSScrollBar_Horizontal = 0x80, kPWSScrollBar_Vertical = 0x100 };
tova_bool TPWSToolkit_ScrollBars(const TBrowserPane* pane, TPWSScrollBarState* out);
// What the scroll-bar words do for the pane their word names: the bars
// shown, and a bar's page and total with its position kept within them.
void TPWSToolkit_ShowPaneScrollBar(TBrowserPane* pane, int32_t bars, int32_t show);
void TPWSToolkit_SetPaneScrollBar(TBrowserPane* pane, int32_t bars, int32_t position, int32_t page, int32_t total);
// The component the toolkit's focus is on, none when none; moving it.
TPLComponent* TPWSToolkit_FocusedComponent();
void TPWSToolkit_Focus(TPLComponent* component);
// Toolkit focus for an embedded window (or, without one, the focusable plate).
void TPWSToolkit_FocusEmbed(TBrowser* browser, void* embedWindow);
const void* TPWSToolkit_FocusedEmbed();
