// Host layer: the inline editor laid over a toolkit text component while it is edited.
//
// At most one edit runs: its container (a plain child of the host window),
// the editor in it and the component are library-wide, on the user-interface
// thread only. What the toolkit and the core must do for the editor goes
// through TInlineHost, set once by the installer.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "application/win32/sk3atx/controls/sk3atx_InlineEdit.h"
#include "tova/libtova/tova_base.h"

namespace plat::text {
class Font;
}

// What the toolkit tells about the component to edit, in the host window's
// coordinates (magnification applied).
struct TInlineComponent {
    const void* component;
    int32_t type;
    int32_t maxLength;
    tova_bool disabled;
    tova_bool readOnly;
    int32_t inputMode;
    const char* format;  // the input format, nil for none
    uint32_t flags;
    const char* value;  // nil for none
    int32_t valueLength;
    THostWindow hostWindow;  // the host window of the component's root pane
    THostRect rect;          // the component
    int32_t fontAscent;
    int32_t fontDescent;
    const plat::text::Font* font;  // the component's own; borrowed for the edit's life
    int32_t magnification;         // the toolkit's, 256 = 1 (0 taken as 1)
};

// The begin and end hooks' out record.
struct TInlineOut {
    int32_t handled;
    THostWindow window;
};

struct TInlineHost {
    void* user;
    void (*focusBrowser)(void* user);
    // The component's new value (CR LF already turned into LF).
    void (*setValue)(void* user, const void* component, const char* text, int32_t length);
    // Escape: the core's focus is set to none and back to the current target.
    void (*retargetFocus)(void* user);
    void (*feedbackKey)(void* user, int32_t key, int32_t down);
    void (*styleState)(void* user, int32_t mode);
    void (*focusedControl)(void* user, THostWindow window);
};

void InlineEdit_SetHost(const TInlineHost* host);  // nil: none
// Forgets a running edit without touching its windows (the installer's start).
void InlineEdit_Clear();

// 1 when an editor was made; 0 when one runs already (it is only moved there) or a window cannot be made.
int32_t InlineEdit_Begin(const TInlineComponent* info, TInlineOut* out);
// 1 when an edit was ended: the cut text becomes the value and the windows go.
int32_t InlineEdit_End(const void* component, TInlineOut* out);
// Keeps the editor over a component whose rectangle (host coordinates) moved:
// only the part inside the visible rectangle inset by 2 and the view shows.
void InlineEdit_Reposition(const void* component, const THostRect* rect, const THostRect* visible,
                           const THostRect* view);
// Shows or hides the container with its component.
void InlineEdit_Show(const void* component, tova_bool show);
// The component goes: the editor and its container with it (no value is set).
void InlineEdit_Dispose(const void* component);

// The component's font as the magnified view shows it: a new font of the
// scaled height that the caller deletes, nil at magnification 1 (the font
// itself serves) or when no face serves the scaled request.
plat::text::Font* InlineEdit_MapFont(const plat::text::Font* font, int32_t magnification);
// The editor's font while an edit runs (the magnified one, or the component's).
const plat::text::Font* InlineEdit_Font();

const void* InlineEdit_Component();
THostWindow InlineEdit_Container();
THostWindow InlineEdit_Editor();
// The input mode and format (empty for none) of the running edit's field.
int32_t InlineEdit_InputMode();
const char* InlineEdit_Format();
// The value the page gave the component shows in its running editor (a
// text area's lines with CR LF); false when no edit of it runs or the tank
// refuses.
tova_bool InlineEdit_SetValue(const void* component, const char* value, int32_t length);
// The editor's text as a value (CR LF as LF) in a new tank block the caller
// frees; nil when no edit of `component` runs or the tank refuses.
char* InlineEdit_ValueCopy(const void* component, int32_t* outLength);
