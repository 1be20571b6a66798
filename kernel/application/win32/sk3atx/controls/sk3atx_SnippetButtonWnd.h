// Host layer: the snippet-button windows that stand for form components on snippet-card pages.
#pragma once

#include <cstdint>

#include "application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "application/win32/sk3atx/controls/sk3atx_SnippetButton.h"
#include "tova/libtova/tova_base.h"

namespace plat::gfx {
class Surface;
}

// What a press needs from the glue and the core.
struct TSnipHost {
    void* user;
    // Gives the core's focus to the element at (x, y) of the component's pane
    // (the component's position plus the press point), when there is one.
    void (*focusAt)(void* user, const void* component, int32_t x, int32_t y);
    // The browser window's key path: Enter with repeat 1.
    void (*enterKey)(void* user);
};

void SnipButton_SetHost(const TSnipHost* host);  // nil: none
// The library's table of buttons.
TSnipTable* SnipButton_Table();

// What SnipButton_Create reads: the snippet-card size and the glue's bitmap
// (nil, or a width or height below 1: no button).
struct TSnipCreate {
    const void* component;
    int32_t controlId;
    THostWindow hostWindow;  // of the component's pane
    int32_t width;
    int32_t height;
    const plat::gfx::Surface* bitmap;  // borrowed: the glue keeps it while buttons live
};
// A hidden bitmap button of the card's size, the control id as its user
// data; 0 without size or bitmap or when no window can be made. The size
// goes to the out values.
THostWindow SnipButton_Create(const TSnipCreate* create, int32_t* outWidth, int32_t* outHeight);
// The component a button stands for (its table entry), nil for none.
const void* SnipButton_Component(THostWindow button);
