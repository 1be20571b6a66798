// Host layer: what the wrappers of the toolkit's display words do after the toolkit.
//
// Each wrapper of the glue calls the toolkit's own procedure of its word and
// then the matching function here, which keeps the inline editor, the
// snippet buttons and the scroll indicators in step with the component.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/controls/sk3atx_FormControl.h"
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButtonWnd.h"
#include "tova/libtova/tova_base.h"

struct TPlateHookHost {
    void* user;
    // A scroll indicator (0 up, 1 down) of a host window, and the browser window's recomputation.
    void (*setIndicator)(void* user, THostWindow hostWindow, int32_t which, tova_bool on);
    void (*recomputeIndicators)(void* user);
    // The glue's snippet-button mode for a component's page (MIME id 10015 and the switch on).
    tova_bool (*snippetMode)(void* user, const void* component);
    void (*focusBrowser)(void* user);
};

void PlateHook_SetHost(const TPlateHookHost* host);  // nil: none

// Words 30 and 31, bit 0x100 being the vertical bar.
void PlateHook_AfterShowScrollBar(THostWindow rootHostWindow, int32_t bars, tova_bool show);
void PlateHook_AfterSetScrollBar(THostWindow rootHostWindow, int32_t bars, int32_t position, int32_t page,
                                 int32_t total);
// Word 43: a snippet button for the new component in snippet-button mode,
// recorded when the table has room; 0 for none.
THostWindow PlateHook_AfterCreateControl(const TSnipCreate* create);
// Word 45 before the toolkit: property 6 with a path that names a known
// kind gives that type (1). -1: the toolkit answers.
int32_t PlateHook_FileMimeType(const char* path, const char** outType);
// Word 45 after the toolkit: the snippet button's size for properties 16 and 17 (1), else `toolkitResult`.
int32_t PlateHook_AfterGetControlValue(const void* component, int32_t property, int32_t* value, int32_t* index,
                                       int32_t* secondIndex, int32_t toolkitResult);
// Word 50: true when the toolkit shows the component itself (no snippet button shows for it).
tova_bool PlateHook_ShowControl(const void* component, tova_bool show);
// Word 51: the y the toolkit moves the component to (2 above a snippet button).
int32_t PlateHook_MoveControl(const void* component, int32_t type, int32_t x, int32_t y);
// Word 52 after the toolkit: the editor and the snippet button go with the component.
void PlateHook_AfterDisposeControl(const void* component);
// Word 58 after the toolkit: a component with a snippet button hands the focus to the browser window.
void PlateHook_AfterFocusControl(const void* component);

// The glue's start: no edit runs and no snippet button is recorded.
void PlateHook_Reset();
// A toolkit file component's choice: as a native file control's, with the
// component's current file counted out of the budget (unreadable: no
// choice) and read errors passing without a message. Always 0.
int32_t PlateFile_Browse(const TFileInputHost* host);
