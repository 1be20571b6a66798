// The input events the browser hands to windows, pages and plug-ins.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TBrowserPane;

enum : int32_t {
    TAWS_EVENT_KEY_PRESS = 1,
    TAWS_EVENT_KEY_RELEASE = 2,
    TAWS_EVENT_MOUSE_DOWN = 3,
    TAWS_EVENT_MOUSE_UP = 4,
    TAWS_EVENT_MOUSE_MOVE = 5,
    TAWS_EVENT_PAINT = 7,
    TAWS_EVENT_KEY_ACTION = 0x100A,
    TAWS_EVENT_ACTION = 0x100B,
    TAWS_EVENT_PICK = 0x100E,
};
inline constexpr int32_t TAWS_KEY_ACTION = 0x1000A;
inline constexpr int32_t TAWS_CHAR_ACTION = 10;
inline constexpr int32_t TAWS_CHAR_NONE = 0xFFFF;
inline constexpr uint32_t TAWS_MODIFIER_DRAG = 0x10;
struct TAWSEvent {
    int32_t fKind;
    TBrowserPane* fPane;
    int32_t fKey;
    int32_t fChar;
    uint32_t fModifiers;
    int32_t fX, fY;
    int32_t fButton;
    void* fInput;  // the form input
    int32_t fOption;
    void* fGroup;  // the option group
    TRect fRect;   // what a paint covers
    intptr_t fValue;
};
inline constexpr int32_t TAWS_BUTTON_NONE = -1;

}  // namespace tova2
