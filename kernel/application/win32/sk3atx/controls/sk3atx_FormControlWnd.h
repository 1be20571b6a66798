// Host layer: the native form-control windows over the platform's drawn controls.
//
// One record per control the core made: the window (a file control's
// container with its edit and browse button), the pane it lives in, and what
// the host keeps for it (limit, input mode, format, widest option). The
// window's user data is the core's handle of the input (controlId), which
// the pane hands back to the core; the record is found by its windows.
// What the controls need from the glue and the core goes through the
// procedures of TNativeControlHost, set once by the glue.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/controls/sk3atx_FormControl.h"
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "tova/libtova/tova_base.h"

namespace plat::text {
class Font;
}

enum class NativeWndKind : int32_t { Edit, Button, File, List, Combo };

struct TNativeControl {
    NativeWndKind kind;
    int32_t type;
    THostWindow window;  // the control; a file control's container
    THostWindow edit;    // a file control's edit
    THostWindow button;  // a file control's browse button
    THostWindow label;   // a button's label window (CJpnButton)
    THostWindow pane;
    int32_t controlId;
    int32_t fontHeight;
    int32_t maxLength;
    int32_t inputMode;
    char* format;    // owned, nil for none
    int32_t widest;  // widest option text; -1: measure again
    // Lists and drop-downs draw their items in a Gothic face of their own.
    const plat::text::Font* ownFont;  // borrowed from the platform's cache
    int32_t itemHeight;
    THostWndProc classProc;  // the control class's procedure under the host's
    TNativeControl* next;    // the library's list of controls
};

// What the creation procedure needs besides the core's record.
struct TNativeCreate {
    THostWindow pane;
    int32_t fontHeight;  // ascent + descent of the core's font
    const plat::text::Font* font;  // borrowed; nil: the control's default
    int32_t paneClientWidth;
    int32_t paneClientHeight;
};

// A property exchange. Set reads text (textLength bytes; nil for none) or
// number; get writes number, or outText (a new zero-terminated tank block of
// outLength bytes that the caller frees with tova_std_memory_free).
// Property 16 reads record, metrics and captionWidth and writes index and
// secondIndex.
struct TNativeValue {
    int32_t property;
    const char* text;
    int32_t textLength;
    int32_t number;
    int32_t index;
    int32_t secondIndex;
    char* outText;
    int32_t outLength;
    const NativeControlRecord* record;
    NativeFontMetrics metrics;
    int32_t captionWidth;
};

// What the glue and the core provide (every procedure may be nil: that part
// is then left out). Each gets `user`.
struct TNativeControlHost {
    void* user;
    int32_t language;
    int32_t (*progressingWindows)(void* user);
    void (*focusBrowser)(void* user);
    THostWindow (*mainWindow)(void* user);
    tova_bool (*snippetMode)(void* user);
    void (*setUploadError)(void* user);
    // Host callbacks: feedback key (key, down), style state, focused control.
    void (*feedbackKey)(void* user, int32_t key, int32_t down);
    void (*styleState)(void* user, int32_t mode);
    void (*focusedControl)(void* user, THostWindow window);
    // The core's page input: the select key as mouse down (0) or up (1) on a
    // control, or as key press (2) or release (3).
    void (*pageInput)(void* user, THostWindow pane, int32_t controlId, int32_t event);
    // Gives the core's focus to the element at (x, y) of a pane, when there is one.
    void (*focusAt)(void* user, THostWindow pane, int32_t x, int32_t y);
    // Scrolls the page of a pane by `amount` pixels vertically.
    void (*scrollPane)(void* user, THostWindow pane, int32_t amount);
    // File selection: whether the glue has a current browser window, the
    // limited processing switch, and the choice's own procedures (as in
    // TFileInputHost).
    tova_bool (*hasBrowser)(void* user);
    void (*limitedProcess)(void* user, tova_bool on);
    int32_t (*budget)(void* user);
    const char* (*accept)(void* user);
    int32_t (*readAndCheck)(void* user, const char* path, int64_t length);
    void (*message)(void* user, const char* text, const char* title, int32_t flags);
    // The open-file dialog; nil runs the platform's (NativeFile_RunDialog).
    tova_bool (*runDialog)(void* user, THostWindow owner, const char* filter, char* path, int32_t pathSize);
};

void NativeControl_SetHost(const TNativeControlHost* host);  // nil: none
const TNativeControlHost* NativeControl_Host();
// The window classes of this copy of the library, registered with the first
// control, go with the display's end: a kernel unloaded after its run may
// leave no class behind whose procedure is gone.
void NativeControl_UnregisterClasses();

// The control a window stands for (its container for a file control's
// children), nil for none.
TNativeControl* NativeControl_FromWindow(THostWindow window);

// A handset key typed into the text control that has the focus: a
// numeric field (its input mode or format asks for digits only) takes the
// digit; any other takes letters, the same key pressed again in a row
// stepping the letter just typed through the key's letters. A left or
// right key ends the letter and moves the caret. False when the focus is no text control or
// the key types nothing (the caller handles it as a page key).
tova_bool NativeText_TypeHandsetKey(THostWindow focus, int32_t code);
// The same typing into the inline editor of a toolkit field, in the field's
// input mode and format (nil for none).
tova_bool NativeText_TypeEditorKey(THostWindow editor, int32_t inputMode, const char* format, int32_t code);
// A key sent to the browser window while a text control has the focus, as
// the handset key it stands for: a digit key, A the star, S the hash, left
// and right (`virtualKey` after the glue's adjustment of the number pad and
// Shift). The skin's keypad and the host's handset keys arrive this way, so
// they type as NativeText_TypeHandsetKey types, into the inline editor
// while one runs and the focus is no native control; false for any other key.
tova_bool NativeText_TypeWindowKey(THostWindow focus, int32_t virtualKey);

// fCreateControlProc: nil for types that make no window here, when the
// record cannot be allocated or the window cannot be made.
TNativeControl* NativeControl_Create(const NativeControlRecord* record, const TNativeCreate* create);
// fSetControlValueProc and fGetControlValueProc: 1 for the properties they know.
int32_t NativeControl_SetValue(TNativeControl* control, const TNativeValue* value);
int32_t NativeControl_GetValue(TNativeControl* control, TNativeValue* value);
// fAddOptionProc and fRemoveOptionProc.
int32_t NativeControl_AddOption(TNativeControl* control, const char* text, int32_t length, tova_bool selected,
                                uintptr_t data, int32_t position);
int32_t NativeControl_RemoveOption(TNativeControl* control, int32_t index);
// fShowControlProc: the visibility after the call.
tova_bool NativeControl_Show(TNativeControl* control, tova_bool show);
// fMoveControlProc: keeps the size.
void NativeControl_Move(TNativeControl* control, int32_t type, int32_t x, int32_t y);
// fDisposeControlProc (takes nil).
void NativeControl_Dispose(TNativeControl* control);
// fFocusControlProc.
void NativeControl_Focus(THostWindow pageWindow, TNativeControl* control);

// The widest option text, measured again when the cache says so.
int32_t NativeControl_Widest(TNativeControl* control);

// Chooses a file for a file control through the host's dialog.
FileInputOutcome FileInput_Browse(TNativeControl* control);
// The platform's modal open-file dialog with a filter; false when cancelled
// or the path does not fit.
tova_bool NativeFile_RunDialog(void* user, THostWindow owner, const char* filter, char* path, int32_t pathSize);
// The host's open-file dialog (its own, else the platform's) over the main
// window, which takes no input while it runs; false when it was cancelled.
tova_bool NativeFile_RunHostDialog(const TNativeControlHost* host, const char* filter, char* path, int32_t pathSize);

// The glue's and the core's sources of what the control records ask for
// (snippet mode, upload error, page input, focus at a point, budget, accept,
// read-and-check; the inline editor's set-value and focus retarget; the
// snippet button's press; the scroll indicators), filled into records that
// the glue installs. Parts the records already have are left as they are.
struct CBrowserGlue;
struct TInlineHost;
struct TSnipHost;
struct TPlateHookHost;
void FormControl_FillHosts(CBrowserGlue* glue, TNativeControlHost* native, TInlineHost* inlineHost, TSnipHost* snip,
                           TPlateHookHost* plate);
// The host's hooks of the toolkit's components: the inline editor edits its
// text fields, whose values it then sets, and the host's file choice chooses
// for its file selects.
void Win32GUI_InstallToolkitHooks(CBrowserGlue* glue);
