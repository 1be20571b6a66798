// GUI base: AWS event listeners and event records.
//
// A listener sits between the widget toolkit, which receives input for a
// window, a pane, a form input or an embedded object, and the browser core,
// which handles it: it remembers what kind of target it serves and forwards
// each event to the browser's notification procedure for that kind. The
// browser core installs its procedures once at start; until then, and for an
// event that a kind of target does not take, events are ignored.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"

enum : int32_t {
    TOVA_AWSEVL_TYPE_WINDOW = 0,
    TOVA_AWSEVL_TYPE_PANE = 1,
    TOVA_AWSEVL_TYPE_PAGEINPUT = 2,
    TOVA_AWSEVL_TYPE_EMBEDWINDOW = 3,
};

// Page-input sub-kinds.
enum : int32_t {
    TOVA_AWSEVL_PAGEINPUT_INPUT = 0,
    TOVA_AWSEVL_PAGEINPUT_OPTION = 1,
    TOVA_AWSEVL_PAGEINPUT_OPTGROUP = 2,
};

struct TAWSEventListener {
    int32_t fType;
    void* fBrowser;      // the first word of the target's record
    tova_handle fTarget;  // window, pane, form input or embedded object
    uintptr_t fValue;     // page input: the input's item; embedded window: its instance
    int32_t fSubKind;     // page input: input, option or option group
    uintptr_t fOption;    // the option index or the option group
    void* fRecord;        // the target's record where the browser keeps it in fixed memory, else nil
};

// AWS event types.
enum : int32_t {
    TOVA_AWSEVENT_KEY_PRESS = 1,
    TOVA_AWSEVENT_KEY_RELEASE = 2,
    TOVA_AWSEVENT_MOUSE_DOWN = 3,
    TOVA_AWSEVENT_MOUSE_UP = 4,
    TOVA_AWSEVENT_MOUSE_MOVE = 5,
    TOVA_AWSEVENT_MOUSE_TYPE6 = 6,
    TOVA_AWSEVENT_MOUSE_TYPE7 = 7,
    TOVA_AWSEVENT_MOUSE_DOUBLECLICK = 8,
    TOVA_AWSEVENT_MOUSE_TYPE9 = 9,
    TOVA_AWSEVENT_PAINT = 10,
};
// Added to the modifiers of a mouse drag, which reaches the browser as a move.
inline constexpr int32_t kTovaAWSModifierDrag = 0x10;

struct TAWSEvent {
    int32_t fType;
    int32_t fX;
    int32_t fY;
    int32_t fModifiers;
    int32_t fKeyCode;
    int32_t fCharacter;
    int32_t fReserved1;  // -1
    int32_t fReserved2;  // 0
    int32_t fButton;
    int32_t fValue1;
    int32_t fValue2;
    void* fUserData;
    TRect fRect;  // paint events
};

tova_bool TAWSEvent_InitKeyEvent(TAWSEvent* event, int32_t type, int32_t key_code, int32_t character,
                                 int32_t modifiers, void* user_data);
tova_bool TAWSEvent_InitMouseEvent(TAWSEvent* event, int32_t type, int32_t x, int32_t y, int32_t modifiers,
                                   int32_t button, void* user_data);
tova_bool TAWSEvent_InitMouseEventEx(TAWSEvent* event, int32_t type, int32_t x, int32_t y, int32_t modifiers,
                                     int32_t button, int32_t value1, int32_t value2, void* user_data);

// ---- What a listener hands the browser ------------------------------------------------
// One forwarded event: the forwarder's name says which (fEvent, an AWS event
// type, or kTovaAWSNoticePick), the other fields are its arguments.
inline constexpr int32_t kTovaAWSNoticePick = 0x100;
struct TAWSNotice {
    int32_t fEvent;
    int32_t fX;
    int32_t fY;
    int32_t fButton;
    int32_t fModifiers;
    int32_t fCount;
    int32_t fValue1;
    int32_t fValue2;
    int32_t fKeyCode;
    int32_t fCharacter;
    const TRect* fRect;
    void* fUserData;
    const TAWSEventListener* fListener;  // the listener that forwards it
};

// The browser's notification procedures, one per kind of target.
struct TAWSBrowserNotifyProcs {
    void (*fWindow)(void* browser, tova_handle window, const TAWSNotice* notice);
    void (*fPane)(void* browser, tova_handle pane, const TAWSNotice* notice);
    void (*fPageInput)(void* browser, tova_handle input, uintptr_t item, const TAWSNotice* notice);
    void (*fOption)(void* browser, tova_handle input, uintptr_t item, uintptr_t index, const TAWSNotice* notice);
    void (*fOptGroup)(void* browser, tova_handle input, uintptr_t item, uintptr_t group, const TAWSNotice* notice);
    void (*fEmbed)(void* browser, tova_handle embed, uintptr_t instance, const TAWSNotice* notice);
};
// Installs the procedures (copied); nil removes them.
void TAWSEventListener_SetBrowserProcs(const TAWSBrowserNotifyProcs* procs);

// ---- Listeners -----------------------------------------------------------------------------
tova_bool TAWSEmbedWindowEventListener_Initialize(TAWSEventListener* listener, tova_handle target, uintptr_t value);
void TAWSEventListener_Finalize(TAWSEventListener* listener);

void TAWSEventListener_OnKeyPress(TAWSEventListener* listener, int32_t key_code, int32_t character,
                                  int32_t modifiers, void* user_data);
void TAWSEventListener_OnKeyRelease(TAWSEventListener* listener, int32_t key_code, int32_t character,
                                    int32_t modifiers, void* user_data);
void TAWSEventListener_OnMouseMove(TAWSEventListener* listener, int32_t x, int32_t y, int32_t modifiers,
                                   void* user_data);
void TAWSEventListener_OnMouseDrag(TAWSEventListener* listener, int32_t x, int32_t y, int32_t modifiers,
                                   void* user_data);
void TAWSEventListener_OnMouseDown(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button,
                                   int32_t modifiers, int32_t count, void* user_data);
void TAWSEventListener_OnMouseUp(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button,
                                 int32_t modifiers, int32_t count, void* user_data);
void TAWSEventListener_OnMouseType6(TAWSEventListener* listener, int32_t x, int32_t y, int32_t modifiers,
                                    int32_t value1, int32_t value2, void* user_data);
void TAWSEventListener_OnMouseType7(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button,
                                    int32_t modifiers, int32_t count, void* user_data);
void TAWSEventListener_OnMouseDoubleClick(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button,
                                          int32_t modifiers, void* user_data);
void TAWSEventListener_OnMouseType9(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button,
                                    int32_t modifiers, int32_t count, void* user_data);
void TAWSEventListener_OnPick(TAWSEventListener* listener);
void TAWSEventListener_OnPaint(TAWSEventListener* listener, const TRect* rect, void* user_data);
