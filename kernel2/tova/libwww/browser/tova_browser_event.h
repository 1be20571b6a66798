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

// Clear the event and fill it as a key (mouse) event with no option and no
// group; 1.
int32_t TAWSEvent_InitKeyEvent(TAWSEvent* event, int32_t kind, int32_t key, int32_t character, uint32_t modifiers);
int32_t TAWSEvent_InitMouseEvent(TAWSEvent* event, int32_t kind, int32_t x, int32_t y, uint32_t modifiers,
                                 int32_t button);

// ---- Event listeners --------------------------------------------------------------------
// The host keeps one listener per window, pane, form input and embedded
// object, and forwards its raw input through it to the API call the
// target's kind (and a form input's option mode) takes.
struct TBrowser;
struct TBrowserWindow;
enum : int32_t {
    TOVA_AWSEVL_TYPE_WINDOW = 0,
    TOVA_AWSEVL_TYPE_PANE = 1,
    TOVA_AWSEVL_TYPE_PAGEINPUT = 2,
    TOVA_AWSEVL_TYPE_EMBED = 3,
};
enum : int32_t {
    TOVA_AWSEVL_OPTION_NONE = 0,   // the input itself
    TOVA_AWSEVL_OPTION_INDEX = 1,  // one option
    TOVA_AWSEVL_OPTION_GROUP = 2,  // one option group
};
struct TAWSEventListenerBase {
    int32_t fType;
};
struct TAWSEventListener {
    TAWSEventListenerBase uBase;
    TBrowser* fBrowser;
    TBrowserWindow* fWindow;  // kind 0
    TBrowserPane* fPane;      // kinds 1 to 3
    void* fObject;            // the form input or the embedded object
    int32_t fOptionMode;
    int32_t fOptionIndex;  // mode 1
    void* fOptGroup;       // mode 2
};

// Each answers 0 when its target is missing, else 1.
int32_t TAWSWindowEventListener_Initialize(TAWSEventListener* self, TBrowserWindow* window);
int32_t TAWSPaneEventListener_Initialize(TAWSEventListener* self, TBrowserPane* pane);
int32_t TAWSPageInputEventListener_Initialize(TAWSEventListener* self, TBrowserPane* pane, void* input);
int32_t TAWSEmbedWindowEventListener_Initialize(TAWSEventListener* self, TBrowserPane* pane, void* object);
// A negative index (no group) sends the input's events to the input itself
// again; the index (the group) otherwise.
int32_t TAWSPageInputEventListener_SetOptionIndex(TAWSEventListener* self, int32_t index);
void TAWSPageInputEventListener_SetOptGroup(TAWSEventListener* self, void* group);

void TAWSEventListener_OnKeyPress(const TAWSEventListener* self, int32_t key, int32_t character, uint32_t modifiers);
void TAWSEventListener_OnKeyRelease(const TAWSEventListener* self, int32_t key, int32_t character, uint32_t modifiers);
void TAWSEventListener_OnMouseMove(const TAWSEventListener* self, int32_t x, int32_t y, uint32_t modifiers);
// A move with a button held: a move with the drag bit.
void TAWSEventListener_OnMouseDrag(const TAWSEventListener* self, int32_t x, int32_t y, uint32_t modifiers);
void TAWSEventListener_OnMouseDown(const TAWSEventListener* self, int32_t x, int32_t y, int32_t button,
                                   uint32_t modifiers);
void TAWSEventListener_OnMouseUp(const TAWSEventListener* self, int32_t x, int32_t y, int32_t button,
                                 uint32_t modifiers);
void TAWSEventListener_OnPick(const TAWSEventListener* self);
void TAWSEventListener_OnPaint(const TAWSEventListener* self, const TRect* rect, intptr_t value);

}  // namespace tova2
