// Host layer: what the form controls, the inline editor and the snippet
// buttons keep during one run of the core.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/controls/sk3atx_SnippetButton.h"
#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "platform/loop/window.h"
#include "tova/libplate/tova_plate_components.h"

namespace plat::gfx {
class Surface;
}
namespace plat::text {
class Font;
}
struct TNativeControl;
struct TNativeControlHost;
struct TInlineHost;
struct TSnipHost;
struct TPlateHookHost;

// The inline editor while it is laid over a text component.
struct TInlineState {
    THostWindow container = 0;
    THostWindow editor = 0;
    const void* component = nullptr;
    int32_t maxLength = 0;
    int32_t inputMode = -1;
    bool textArea = false;  // its lines shown with CR LF
    char format[256] = {};  // the field's input format, empty for none or one too long to keep
    plat::WindowProcedure classProc = nullptr;
    plat::text::Font* magnified = nullptr;  // owned: goes with the editor
    const plat::text::Font* font = nullptr;
};

struct TControlsArea {
    // Native controls: those made and not yet disposed (the window's user
    // word is the core's handle, so the record is found here), and the ids
    // their windows get.
    const TNativeControlHost* fNativeHost = nullptr;
    TNativeControl* fNativeList = nullptr;
    uint32_t fNativeNextId = 0x4000;
    char fAccept[256] = {};  // the accept attribute last read for a file input
    // The keypad's letter being chosen in a text control: the control, the
    // key pressed last and how often in a row.
    THostWindow fTapWindow = 0;
    int32_t fTapKey = -1;
    int32_t fTapCount = 0;
    int32_t fTapLength = 0;  // bytes of the character the last press typed
    // Where the caret and the text's end stood after it: anything else that
    // reached the control since (a line break, a typed character) moved them.
    uint32_t fTapCaret = 0;
    size_t fTapTextSize = 0;
    TInlineState fInline;
    const TInlineHost* fInlineHost = nullptr;
    // Snippet buttons: the table of buttons, their window class's own
    // procedure and the ids their windows get.
    TSnipTable fSnipTable = {};
    const TSnipHost* fSnipHost = nullptr;
    plat::WindowProcedure fSnipButtonProc = nullptr;
    uint32_t fSnipNextId = 0x5000;
    const TPlateHookHost* fPlateHost = nullptr;
    // The snippet-card page's switch and details button, and the toolkit's
    // procedures of the display words the hooks wrap, kept at the patch.
    bool fSnipSwitch = false;
    int32_t fCardWidth = 0;
    int32_t fCardHeight = 0;
    const plat::gfx::Surface* fCardBitmap = nullptr;
    void* fSavedWords[kPWSDisplay_WordCount] = {};
};
