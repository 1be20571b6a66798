// GUI base: AWS event listeners forwarding to the browser, and event records.
#include "tova/libtova/guibase/tova_awsevent.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

namespace {

// Turns toolkit input calls into notices and hands each to the browser procedure for the
// listener's kind of target. The On... functions fill a zeroed notice, directly or through the key
// and mouse helpers, and pass it to Forward with a mask of the kinds that take such an event.
// Forward drops what the mask excludes, stamps the listener on a copy and calls through this
// shared table. The table starts out all nil, so events are dropped until procedures are
// installed. The event record initializers stand apart and only fill in a caller's structure.
TAWSBrowserNotifyProcs gBrowserProcs;

// Which kinds of target take an event (bits by listener type).
constexpr uint32_t kWindow = 1u << TOVA_AWSEVL_TYPE_WINDOW;
// Each bit is 1 shifted by the listener type, so the masks depend on the type values staying small
// and distinct: pane is type 1 and gets bit 2.
constexpr uint32_t kPane = 1u << TOVA_AWSEVL_TYPE_PANE;
constexpr uint32_t kPageInput = 1u << TOVA_AWSEVL_TYPE_PAGEINPUT;
constexpr uint32_t kEmbed = 1u << TOVA_AWSEVL_TYPE_EMBEDWINDOW;

// Delivers one notice, or drops it silently when the listener's kind is not among the takers or
// has no procedure installed. The call is direct, so the browser has handled the notice by the
// time this returns.
void Forward(const TAWSEventListener* listener, uint32_t takers, const TAWSNotice* in_notice)
{
    // The range is checked before the shift, because shifting by a negative or too large amount is
    // undefined in C++. A new listener type must raise the upper bound here as well as add a case
    // below.
    if (listener->fType < 0 || listener->fType > TOVA_AWSEVL_TYPE_EMBEDWINDOW ||
        !(takers & (1u << listener->fType)))
        return;
    // The caller's notice is const, so the listener is set on a copy. That copy lives on this
    // stack frame, and a procedure must not keep the pointer after it returns.
    TAWSNotice forwarded = *in_notice;
    forwarded.fListener = listener;
    const TAWSNotice* notice = &forwarded;
    const TAWSBrowserNotifyProcs& p = gBrowserProcs;
    switch (listener->fType) {
    case TOVA_AWSEVL_TYPE_WINDOW:
        if (p.fWindow)
            p.fWindow(listener->fBrowser, listener->fTarget, notice);
        break;
    case TOVA_AWSEVL_TYPE_PANE:
        if (p.fPane)
            p.fPane(listener->fBrowser, listener->fTarget, notice);
        break;
    case TOVA_AWSEVL_TYPE_PAGEINPUT:
        // A pick is a pick of the input whatever the listener's sub-kind.
        if (listener->fSubKind == TOVA_AWSEVL_PAGEINPUT_OPTION && notice->fEvent != kTovaAWSNoticePick) {
            // An option event with no option procedure ends here; it does not fall back to the
            // page input procedure. The same holds for option groups.
            if (p.fOption)
                p.fOption(listener->fBrowser, listener->fTarget, listener->fValue, listener->fOption, notice);
        } else if (listener->fSubKind == TOVA_AWSEVL_PAGEINPUT_OPTGROUP && notice->fEvent != kTovaAWSNoticePick) {
            if (p.fOptGroup)
                p.fOptGroup(listener->fBrowser, listener->fTarget, listener->fValue, listener->fOption, notice);
        } else if (p.fPageInput) {
            // Reached by plain inputs and by picks of any sub-kind. The option index or group is
            // not passed as an argument, but can still be read through the notice's listener.
            p.fPageInput(listener->fBrowser, listener->fTarget, listener->fValue, notice);
        }
        break;
    case TOVA_AWSEVL_TYPE_EMBEDWINDOW:
        if (p.fEmbed)
            p.fEmbed(listener->fBrowser, listener->fTarget, listener->fValue, notice);
        break;
    }
}

// Zeroes the whole notice, so fields an event does not use reach the browser as 0 or nil and not
// as stack leftovers.
TAWSNotice Notice(int32_t event)
{
    TAWSNotice n;
    memset(&n, 0, sizeof(n));
    n.fEvent = event;
    return n;
}

void KeyEvent(TAWSEventListener* listener, int32_t event, int32_t key_code, int32_t character, int32_t modifiers,
              void* user_data)
{
    TAWSNotice n = Notice(event);
    n.fKeyCode = key_code;
    n.fCharacter = character;
    n.fModifiers = modifiers;
    n.fUserData = user_data;
    // Panes are left out: a key event sent to a pane listener is dropped.
    Forward(listener, kWindow | kPageInput | kEmbed, &n);
}

void MouseEvent(TAWSEventListener* listener, int32_t event, int32_t x, int32_t y, int32_t button,
                int32_t modifiers, int32_t count, void* user_data)
{
    TAWSNotice n = Notice(event);
    n.fX = x;
    n.fY = y;
    n.fButton = button;
    n.fModifiers = modifiers;
    n.fCount = count;
    n.fUserData = user_data;
    // Windows are left out: a mouse event sent to a window listener is dropped.
    Forward(listener, kPane | kPageInput | kEmbed, &n);
}

}  // namespace

// Replaces the whole table and does not merge it, so a nil entry in the new one silences that kind
// even if an older table served it. The caller's structure need not outlive the call.
void TAWSEventListener_SetBrowserProcs(const TAWSBrowserNotifyProcs* procs)
{
    if (procs)
        gBrowserProcs = *procs;
    else
        memset(&gBrowserProcs, 0, sizeof(gBrowserProcs));
}

// ---- Event records ---------------------------------------------------------------------------
tova_bool TAWSEvent_InitKeyEvent(TAWSEvent* event, int32_t type, int32_t key_code, int32_t character,
                                 int32_t modifiers, void* user_data)
{
    // Clears the fields a key event has no use for, such as the position, button and paint
    // rectangle, so a reused record keeps nothing from its last event.
    memset(event, 0, sizeof(*event));
    event->fType = type;
    event->fModifiers = modifiers;
    event->fKeyCode = key_code;
    event->fCharacter = character;
    event->fReserved1 = -1;
    event->fReserved2 = 0;
    event->fUserData = user_data;
    return tova_true;
}

tova_bool TAWSEvent_InitMouseEvent(TAWSEvent* event, int32_t type, int32_t x, int32_t y, int32_t modifiers,
                                   int32_t button, void* user_data)
{
    // The short form is the extended one with both extra values set to 0.
    return TAWSEvent_InitMouseEventEx(event, type, x, y, modifiers, button, 0, 0, user_data);
}

tova_bool TAWSEvent_InitMouseEventEx(TAWSEvent* event, int32_t type, int32_t x, int32_t y, int32_t modifiers,
                                     int32_t button, int32_t value1, int32_t value2, void* user_data)
{
    // Key code, character and paint rectangle stay zero, since a mouse event does not set them.
    memset(event, 0, sizeof(*event));
    event->fType = type;
    event->fX = x;
    event->fY = y;
    event->fModifiers = modifiers;
    event->fReserved1 = -1;
    event->fReserved2 = 0;
    event->fButton = button;
    event->fValue1 = value1;
    event->fValue2 = value2;
    event->fUserData = user_data;
    return tova_true;
}

// ---- Listeners -------------------------------------------------------------------------------
tova_bool TAWSEmbedWindowEventListener_Initialize(TAWSEventListener* listener, tova_handle target, uintptr_t value)
{
    if (!target || !value)
        return tova_false;
    memset(listener, 0, sizeof(*listener));
    listener->fType = TOVA_AWSEVL_TYPE_EMBEDWINDOW;
    // Reads the browser pointer from the start of the target's record once, now. Later events use
    // this stored value and do not read the target again.
    listener->fBrowser = tova_std_handle_peek_pointer(target, 0);
    listener->fTarget = target;
    listener->fValue = value;
    return tova_true;
}

// Has nothing to release, as the initializer above only stores values in the caller's structure.
void TAWSEventListener_Finalize(TAWSEventListener*) {}

void TAWSEventListener_OnKeyPress(TAWSEventListener* listener, int32_t key_code, int32_t character,
                                  int32_t modifiers, void* user_data)
{
    KeyEvent(listener, TOVA_AWSEVENT_KEY_PRESS, key_code, character, modifiers, user_data);
}

void TAWSEventListener_OnKeyRelease(TAWSEventListener* listener, int32_t key_code, int32_t character,
                                    int32_t modifiers, void* user_data)
{
    KeyEvent(listener, TOVA_AWSEVENT_KEY_RELEASE, key_code, character, modifiers, user_data);
}

void TAWSEventListener_OnMouseMove(TAWSEventListener* listener, int32_t x, int32_t y, int32_t modifiers,
                                   void* user_data)
{
    // A move carries no button and no click count, so both are 0.
    MouseEvent(listener, TOVA_AWSEVENT_MOUSE_MOVE, x, y, 0, modifiers, 0, user_data);
}

void TAWSEventListener_OnMouseDrag(TAWSEventListener* listener, int32_t x, int32_t y, int32_t modifiers,
                                   void* user_data)
{
    // Sent as a move, with the drag bit as the only difference: modifiers 0x01 arrive as 0x11. The
    // browser must test that bit to tell a drag from a move, and the button is 0 here too.
    MouseEvent(listener, TOVA_AWSEVENT_MOUSE_MOVE, x, y, 0, modifiers | kTovaAWSModifierDrag, 0, user_data);
}

void TAWSEventListener_OnMouseDown(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button,
                                   int32_t modifiers, int32_t count, void* user_data)
{
    MouseEvent(listener, TOVA_AWSEVENT_MOUSE_DOWN, x, y, button, modifiers, count, user_data);
}

void TAWSEventListener_OnMouseUp(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button,
                                 int32_t modifiers, int32_t count, void* user_data)
{
    MouseEvent(listener, TOVA_AWSEVENT_MOUSE_UP, x, y, button, modifiers, count, user_data);
}

void TAWSEventListener_OnMouseType6(TAWSEventListener* listener, int32_t x, int32_t y, int32_t modifiers,
                                    int32_t value1, int32_t value2, void* user_data)
{
    // Fills the notice itself because MouseEvent has no parameters for the two values. Button and
    // count stay 0, and the takers must be kept the same as MouseEvent's.
    TAWSNotice n = Notice(TOVA_AWSEVENT_MOUSE_TYPE6);
    n.fX = x;
    n.fY = y;
    n.fModifiers = modifiers;
    n.fValue1 = value1;
    n.fValue2 = value2;
    n.fUserData = user_data;
    Forward(listener, kPane | kPageInput | kEmbed, &n);
}

void TAWSEventListener_OnMouseType7(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button,
                                    int32_t modifiers, int32_t count, void* user_data)
{
    MouseEvent(listener, TOVA_AWSEVENT_MOUSE_TYPE7, x, y, button, modifiers, count, user_data);
}

void TAWSEventListener_OnMouseDoubleClick(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button,
                                          int32_t modifiers, void* user_data)
{
    // The toolkit passes no count for a double click, so 2 is filled in.
    MouseEvent(listener, TOVA_AWSEVENT_MOUSE_DOUBLECLICK, x, y, button, modifiers, 2, user_data);
}

void TAWSEventListener_OnMouseType9(TAWSEventListener* listener, int32_t x, int32_t y, int32_t button,
                                    int32_t modifiers, int32_t count, void* user_data)
{
    MouseEvent(listener, TOVA_AWSEVENT_MOUSE_TYPE9, x, y, button, modifiers, count, user_data);
}

void TAWSEventListener_OnPick(TAWSEventListener* listener)
{
    TAWSNotice n = Notice(kTovaAWSNoticePick);
    // Only page inputs take a pick. Forward sends it to the page input procedure even when the
    // listener stands for an option or option group.
    Forward(listener, kPageInput, &n);
}

void TAWSEventListener_OnPaint(TAWSEventListener* listener, const TRect* rect, void* user_data)
{
    TAWSNotice n = Notice(TOVA_AWSEVENT_PAINT);
    // Passes the caller's rectangle by pointer, so it has to stay valid until the procedure
    // returns. Only embedded windows take paint events.
    n.fRect = rect;
    n.fUserData = user_data;
    Forward(listener, kEmbed, &n);
}
