// Host layer: the native form-control windows through which page inputs show.
//
// The core never draws a form input: it creates, fills, reads, moves, shows,
// focuses and destroys one native child window of its pane per input through
// display slots 33 to 49. Each window object keeps what the core's record
// gave it (input identifier, limit, input mode and format, the widest option)
// and reports Enter, the file button, keys, focus and the input mode back to
// the core and the host through TFormControlHost.
#pragma once

#include <cstdint>
#include <string>

#include "application/win32/hostlayer_Display.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/messages.h"
#include "platform/loop/window.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_neighbours.h"

#include "kernel/tova/libwww/depot/tova_page_input_types.h"

namespace tova2 {

// Property kinds of the set and get requests.
enum : int32_t {
    TOVA_PAGEINPUT_VALUE_TEXT = 0,
    TOVA_PAGEINPUT_VALUE_RECT = 1,
    TOVA_PAGEINPUT_VALUE_CHECKED = 2,
    TOVA_PAGEINPUT_VALUE_SELECTED = 3,
    TOVA_PAGEINPUT_VALUE_OPTIONTEXT = 4,
    TOVA_PAGEINPUT_VALUE_DISABLED = 7,
    TOVA_PAGEINPUT_VALUE_ACCEPTED = 8,
    TOVA_PAGEINPUT_VALUE_READONLY = 10,
    TOVA_PAGEINPUT_VALUE_MAXLENGTH = 11,
    TOVA_PAGEINPUT_VALUE_SELECTALL = 12,
    TOVA_PAGEINPUT_VALUE_PREFERREDSIZE = 15,
};

// The form controls fill the display slots kDisplay_CreateInput to
// kDisplay_ClearFocusedControl (tova_aws_display.h).

// Action kinds the windows send to the core.
inline constexpr int32_t kAction_EnterInField = 4106;
inline constexpr int32_t kAction_FileButton = 4107;

// The format a password field keeps when the page gave it any format.
inline constexpr char kPageInput_PasswordFormat[] = "*<ja:n>";
inline constexpr int32_t kPageInput_PasswordMode = 4;

// The core's creation record, as far as the host reads it.
struct TPageInputCreateInfo {
    int32_t fInputType;
    TString fValue;  // nil for none
    CDisplayPane* fParent;
    plat::WindowHandle fOwner;  // its window class makes the file selector's container; none: the layer's own
    CSK3Font* fFont;  // nil: the control's default face
    int32_t fSize;  // text, file: characters; selection: rows; kind 9: inner width in pixels
    int32_t fMaxLength;  // -1: no limit
    tova_bool fOn;
    int32_t fColumns;
    int32_t fRows;
    tova_bool fMultiple;
    tova_bool fDisabled;
    tova_bool fReadOnly;
    int32_t fInputId;
    int32_t fInputMode;  // 1 to 4
    TString fInputFormat;  // nil for none
};

// A property request. Set: fValue holds the value words (kind 1: x, y,
// width, height; kind 3: index, select flag; kind 4: index) and fText the
// text of kinds 0 and 4 (nil for none). Get: fValue[0] is the asked index
// (kinds 3 and 4); the answer comes in fValue (kind 1: x, y, width, height;
// kinds 2 and 3: fValue[1] for 3, fValue[0] for 2; kind 15: width, height)
// or as a new string in fText that the caller frees.
struct TPageInputProperty {
    int32_t fKind;
    int32_t fValue[4];
    TString fText;
};

struct TPageInputOption {
    TString fText;  // nil for an empty option
    uintptr_t fData;
    tova_bool fSelected;
};

// The browser core, the host callbacks and the host object as the windows
// use them (each procedure gets fUser; every one may be nil: that part is
// then left out).
struct TFormControlHost {
    void* fUser;
    // TBrowser_NotifyActionEvent: the event names the owning core pane.
    void (*fNotifyActionEvent)(void* user, const TBrowserActionEvent* action);
    // TBrowser_PaneScrollBy.
    void (*fPaneScrollBy)(void* user, void* core_pane, int32_t dx, int32_t dy);
    // TBrowser_NumOfProgressingWindows.
    int32_t (*fProgressingWindows)(void* user);
    // NXHTMLExt_NotifyFeedbackKeyEvent, NXHTMLExt_NotifyNxStyleState and
    // NXHTMLExt_NotifyCurrentFocusedControl (none: kNoWindow).
    void (*fFeedbackKey)(void* user, int32_t key, int32_t down);
    void (*fNxStyleState)(void* user, int32_t state);
    void (*fFocusedControl)(void* user, plat::WindowHandle window);
    // The host window, which takes the focus for buttons, and the
    // application's main window, which Escape gives it to.
    plat::WindowHandle (*fHostWindow)(void* user);
    plat::WindowHandle (*fMainWindow)(void* user);
    // The host core's button face bitmap, nil when none is set.
    const plat::gfx::Surface* (*fButtonFace)(void* user);
};
void FormControls_SetHost(const TFormControlHost* host);  // nil: none

// The window classes of the input windows.
enum class PageInputClass : int32_t { Text, Button, List, Combo, File };

// An input window (the object create returns).
struct CPageInputWnd {
    PageInputClass fClass;
    plat::WindowHandle fWindow;
    plat::WindowHandle fField;  // a file selector's field
    plat::WindowHandle fButton;  // a file selector's button
    plat::WindowHandle fLabel;  // a CJpnButton's caption label
    CDisplayPane* fPane;
    int32_t fLineHeight;  // of the page font
    int32_t fRows;  // a list's visible rows
    int32_t fMaxLength;
    int32_t fInputMode;
    std::string fFormat;
    bool fHasFormat;
    int32_t fWidest;  // -1: not measured
    const plat::text::Font* fOwnFont;  // a list's Gothic face
    int32_t fItemHeight;
    plat::WindowProcedure fClassProc;
    CPageInputWnd* fNext;
};

// The nx-style state notice of an input mode: 1..4 give 0..3, others -1.
int32_t FormControl_NxStyleState(int32_t inputMode);

// ---- The display slots ------------------------------------------------------------------
CPageInputWnd* FormControl_CreateInput(const TPageInputCreateInfo* info, int32_t* out_width, int32_t* out_height);
tova_bool FormControl_SetInputProperty(CPageInputWnd* input, TPageInputProperty* request);
tova_bool FormControl_GetInputProperty(CPageInputWnd* input, TPageInputProperty* request);
tova_bool FormControl_AddOption(CPageInputWnd* input, const TPageInputOption* option);
tova_bool FormControl_RemoveOption(CPageInputWnd* input, int32_t index);
void FormControl_ShowInput(CPageInputWnd* input, tova_bool show);
void FormControl_MoveInput(CPageInputWnd* input, int32_t x, int32_t y);
void FormControl_DestroyInput(CPageInputWnd* input);
// 0, or the count of loading windows when the request was refused.
int32_t FormControl_FocusInput(CPageInputWnd* input);
void FormControl_ClearFocusedControl();

// Fills slots 33 to 49 of the table.
void FormControls_FillSlots(TAWSDisplayProcs* procs);

// The input window a window stands for (a file selector's for its
// children), nil for none.
CPageInputWnd* FormControl_FromWindow(plat::WindowHandle window);

}  // namespace tova2
