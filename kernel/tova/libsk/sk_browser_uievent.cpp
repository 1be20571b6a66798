// Front end: the UI event router (routes, the browser's procedures, the page-event hook and next-event parameters).
#include "tova/libsk/sk_browser_uievent.h"

#include "tova/libplate/plpws.h"
#include "tova/libsk/sk_check.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// The name is looked up by text and length together. kNaviParamLength counts its 11 characters
// without the terminating zero, so the two have to change together.
constexpr char kNaviParam[] = "_NAVI_PARAM";
constexpr int32_t kNaviParamLength = 11;
constexpr int32_t kParamMissing = -5;

// The release of a parameter reaches only the browser: its router is the
// one the browser keeps.
void ReleaseParam(TBrowser* browser, intptr_t value, void* argument)
{
    // The argument is the caller's own release procedure, put there by
    // TUIEventHandler_SetNextEventParam. It is null for a parameter that needs no release, and
    // then nothing is called. The router passed on is null once TUIEventHandler_Finalize has
    // cleared the browser's pointer.
    if (argument)
        reinterpret_cast<TUIEventParamReleaseProc>(argument)(browser ? browser->fUIEventRouter : nullptr, value);
}

bool ValidKind(int32_t kind) { return kind >= 0 && kind < kUIEvent_KindCount; }

// Builds the event for direct input. The pending holder is merely copied here; Dispatch is what
// takes it away from the router. Without a target the kind stays kUIEventTarget_None and the
// window, pane and item stay empty.
TUIEvent NewEvent(TUIEventHandler* self, const TAWSEventListener* target, int32_t kind)
{
    TUIEvent event{};
    event.fBrowser = self->fBrowser;
    event.fParamHolderPix = self->fNextEventParamHolderPix;
    event.fKind = kind;
    if (target) {
        // Counts on the listener types being numbered one below the target kinds, so that type 0
        // becomes kUIEventTarget_Window (1). Renumbering either side breaks this sum.
        event.fTargetKind = target->fType + 1;
        event.fWindow = TAWSEventListener_Window(target);
        event.fPane = TAWSEventListener_Pane(target);
        if (target->fType == TOVA_AWSEVL_TYPE_PAGEINPUT || target->fType == TOVA_AWSEVL_TYPE_EMBEDWINDOW)
            event.fItem = TAWSEventListener_Item(target);
    }
    return event;
}

// Works because the key kinds come first, as 0 to 2. A new key kind has to stay below
// kUIEvent_PointerDown.
bool IsKeyKind(int32_t kind) { return kind <= kUIEvent_KeyUp; }

// For a key, an editing focused component wins before the filter is asked, even when the event has
// no pane. In the other cases the pane and the filter decide together.
bool ToToolkit(TUIEventHandler* self, TUIEvent* event)
{
    if (IsKeyKind(event->fKind)) {
        if (TPL* pl = TBrowserWindow_PL(event->fWindow)) {
            TPWSFocusInfo focus{};
            TPWS_FocusInfo(pl, &focus);
            if (focus.fFocusedCompo && TPWS_IsEditing(focus.fFocusedCompo))
                return true;
        }
    }
    // The kind is an unchecked index here, so an event must carry a kind from 0 to 9. A null
    // filter sends the event to the browser, as a missing pane does.
    const TUIEventProc filter = self->fFilterProcs[event->fKind];
    return event->fPane && filter && filter(self, event);
}

// Answers 1 when the input is used up, which means that handle consumed it or the page prevented
// its default action, and 0 otherwise. If accept or handle is missing, neither runs.
int32_t DeliverToBrowser(TUIEventHandler* self, TUIEvent* event)
{
    const TUIEventProc accept = self->fAcceptProcs[event->fKind];
    const TUIEventProc handle = self->fHandleProcs[event->fKind];
    bool consumed = false;
    // The handle procedure's result reads the other way round from accept's: 0 means consumed. A
    // handle that returns 1 leaves the event unconsumed, and the answer then depends on
    // kUIEvent_Prevented alone.
    if (accept && handle && accept(self, event))
        consumed = handle(self, event) == 0;
    if (consumed)
        event->fFlags |= kUIEvent_Consumed;
    return consumed ? 1 : (event->fFlags & kUIEvent_Prevented) ? 1 : 0;
}

// Unpacks the event into the toolkit's argument lists. Pointer kinds carry x in fChar and the
// button in fKey, which is why the same fields appear in another order than for keys. The wheel
// has no case and answers 0.
int32_t DeliverToToolkit(TAWSEventListener* target, const TUIEvent& e)
{
    const intptr_t holder = static_cast<intptr_t>(e.fParamHolderPix);
    switch (e.fKind) {
    case kUIEvent_KeyDown:
    // Key down shares this call with key press. A dispatched key down carries kUIEvent_NoChar and
    // a key press carries kUIEvent_NoKey, which keeps them distinguishable.
    case kUIEvent_KeyPress: return TPWS_DeliverKeyPress(target, e.fKey, e.fChar, e.fModifiers, holder);
    case kUIEvent_KeyUp: return TPWS_DeliverKeyRelease(target, e.fKey, e.fChar, e.fModifiers, holder);
    case kUIEvent_PointerDown:
        return TPWS_DeliverPointerDown(target, e.fChar, e.fY, e.fKey, e.fModifiers, e.fDetail, holder);
    case kUIEvent_PointerUp:
        return TPWS_DeliverPointerUp(target, e.fChar, e.fY, e.fKey, e.fModifiers, e.fDetail, holder);
    case kUIEvent_PointerMove: return TPWS_DeliverPointerMove(target, e.fChar, e.fY, e.fModifiers, holder);
    case kUIEvent_Click: return TPWS_DeliverClick(target, e.fChar, e.fY, e.fKey, e.fModifiers, e.fDetail, holder);
    case kUIEvent_DoubleClick: return TPWS_DeliverDoubleClick(target, e.fChar, e.fY, e.fKey, e.fModifiers, holder);
    case kUIEvent_ContextMenu:
        return TPWS_DeliverContextMenu(target, e.fChar, e.fY, e.fKey, e.fModifiers, e.fDetail, holder);
    default: return 0;
    }
}

int32_t Dispatch(TUIEventHandler* self, TAWSEventListener* target, TUIEvent* event)
{
    // A pending parameter set applies to exactly one event: it is taken
    // before delivery, so that the events a handler runs meanwhile (a modal
    // dialog's loop) and the set it makes for the next event are not this one's.
    const tova_pix holder = self->fNextEventParamHolderPix;
    // The event already has its own copy of the holder from NewEvent, so clearing the field does
    // not take the parameters away from this event's handlers.
    self->fNextEventParamHolderPix = tova_pix_nil;
    const int32_t result = ToToolkit(self, event) ? DeliverToToolkit(target, *event) : DeliverToBrowser(self, event);
    // Comes after delivery because handlers look parameters up through the event. The local copy
    // is used, since the field may by now hold a set made for the next event.
    if (holder)
        TBrowser_ReleaseParamHolder(self->fBrowser, holder);
    return result;
}

int32_t DispatchKey(TUIEventHandler* self, TAWSEventListener* target, int32_t kind, int32_t key, int32_t character,
                    int32_t modifiers)
{
    TUIEvent event = NewEvent(self, target, kind);
    event.fKey = key;
    event.fChar = character;
    event.fModifiers = modifiers;
    return Dispatch(self, target, &event);
}

// The event lives in this stack frame, so a filter, accept or handle procedure must not keep the
// pointer it is given.
int32_t DispatchPointer(TUIEventHandler* self, TAWSEventListener* target, int32_t kind, int32_t x, int32_t y,
                        int32_t button, int32_t modifiers, int32_t detail)
{
    TUIEvent event = NewEvent(self, target, kind);
    event.fChar = x;
    event.fY = y;
    event.fKey = button;
    event.fModifiers = modifiers;
    event.fDetail = detail;
    return Dispatch(self, target, &event);
}

// Answers -1 for a page event type without a kind; PageEventHook tests for that before the value
// can index a procedure array.
int32_t PointerKindOf(int32_t pageType)
{
    switch (pageType) {
    case TOVA_PAGEEVENT_TYPEID_MOUSEDOWN: return kUIEvent_PointerDown;
    case TOVA_PAGEEVENT_TYPEID_MOUSEUP: return kUIEvent_PointerUp;
    case TOVA_PAGEEVENT_TYPEID_MOUSEMOVE: return kUIEvent_PointerMove;
    case TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL: return kUIEvent_Wheel;
    case TOVA_PAGEEVENT_TYPEID_CLICK: return kUIEvent_Click;
    case TOVA_PAGEEVENT_TYPEID_DBLCLICK: return kUIEvent_DoubleClick;
    case TOVA_PAGEEVENT_TYPEID_CONTEXTMENU: return kUIEvent_ContextMenu;
    default: return -1;
    }
}

// Both flags have to be set; either one alone leaves the default action in force.
bool IsPrevented(const TPageEvent* e)
{
    return (e->fFlags & kPageEvent_PreventedA) && (e->fFlags & kPageEvent_PreventedB);
}

// Rebuilds an event from a page event and gives it straight to DeliverToBrowser. ToToolkit is not
// asked, and the router's pending parameters are not touched, because the page event brings its
// own holder.
int32_t PageEventHook(void* user, TPageEventBag* bag, TPageEvent* pageEvent, uintptr_t element, uintptr_t embed)
{
    auto* self = static_cast<TUIEventHandler*>(user);
    TUIEvent event{};
    event.fBrowser = self->fBrowser;
    bool built = true;
    switch (pageEvent->fType) {
    case TOVA_PAGEEVENT_TYPEID_KEYDOWN:
        event.fKind = kUIEvent_KeyDown;
        event.fKey = pageEvent->fKeyCode;
        event.fChar = kUIEvent_NoChar;
        break;
    case TOVA_PAGEEVENT_TYPEID_KEYPRESS:
        event.fKind = kUIEvent_KeyPress;
        event.fKey = kUIEvent_NoKey;
        event.fChar = pageEvent->fChar;
        break;
    case TOVA_PAGEEVENT_TYPEID_KEYUP:
        event.fKind = kUIEvent_KeyUp;
        event.fKey = pageEvent->fKeyCode;
        event.fChar = kUIEvent_NoChar;
        break;
    default: {
        const int32_t kind = PointerKindOf(pageEvent->fType);
        built = kind >= 0;
        event.fKind = kind;
        event.fTargetKind = kUIEventTarget_Pane;
        event.fChar = pageEvent->fX;
        event.fY = pageEvent->fY;
        event.fKey = pageEvent->fButton;
        event.fData = pageEvent->fData;
        event.fDetail = pageEvent->fDetail;
        break;
    }
    }
    // A type without a kind reaches no procedure; the answer just repeats whether the page
    // prevented it.
    if (!built)
        return IsPrevented(pageEvent) ? 1 : 0;
    // Keys start out with a window target and pointer kinds with a pane target. An embedded object
    // or a page input found below replaces either.
    if (IsKeyKind(event.fKind))
        event.fTargetKind = kUIEventTarget_Window;
    event.fModifiers = pageEvent->fModifiers;
    if (IsPrevented(pageEvent))
        event.fFlags |= kUIEvent_Prevented;
    // An embedded object takes precedence over an element, and an element counts only with
    // kPageEvent_ElementIsTarget set. Failing both, the page item is noted and the target kind
    // stays a window or a pane.
    if (embed) {
        event.fTargetKind = kUIEventTarget_Embed;
        event.fItem = embed;
    } else if (element && (pageEvent->fFlags & kPageEvent_ElementIsTarget)) {
        event.fTargetKind = kUIEventTarget_PageInput;
        event.fItem = element;
    } else if (pageEvent->fTarget) {
        event.fPageItem = pageEvent->fTarget->fItem;
    }
    event.fPane = bag ? bag->fPane : nullptr;
    event.fWindow = TBrowserPane_Window(event.fPane);
    // The holder is borrowed from the page event for this call: nothing here retains or releases
    // it.
    event.fParamHolderPix = pageEvent->fParamHolderPix;
    event.fFlags |= kUIEvent_FromPage;
    return DeliverToBrowser(self, &event);
}

}  // namespace

// Wipes the router, so the accept and handle procedures start out null and the browser consumes
// nothing until TUIEventHandler_SetAcceptHandleProcs installs a pair. The hook keeps self as its
// user pointer, so the router has to stay at its address until TUIEventHandler_Finalize.
tova_bool TUIEventHandler_Initialize(TUIEventHandler* self, TBrowser* browser)
{
    *self = TUIEventHandler{};
    self->fBrowser = browser;
    TBrowser_SetPageEventHook(browser, PageEventHook, self);
    for (TUIEventProc& filter : self->fFilterProcs)
        filter = TUIEventHandler_DefaultFilter;
    if (browser)
        browser->fUIEventRouter = self;
    return tova_true;
}

void TUIEventHandler_Finalize(TUIEventHandler* self)
{
    TBrowser_SetPageEventHook(self->fBrowser, nullptr, nullptr);
    // If the browser has been given another router since, that router's pointer is left alone.
    if (self->fBrowser && self->fBrowser->fUIEventRouter == self)
        self->fBrowser->fUIEventRouter = nullptr;
}

// A null procedure is accepted and sends the kind to the browser, apart from keys for an editing
// component. A kind outside 0 to 9 is refused without a change.
tova_bool TUIEventHandler_SetFilterProc(TUIEventHandler* self, int32_t kind, TUIEventProc proc)
{
    if (!ValidKind(kind))
        return tova_false;
    self->fFilterProcs[kind] = proc;
    return tova_true;
}

// Both slots are replaced together because DeliverToBrowser needs the pair. Null for either one
// switches off the browser's handling of that kind.
tova_bool TUIEventHandler_SetAcceptHandleProcs(TUIEventHandler* self, int32_t kind, TUIEventProc accept,
                                               TUIEventProc handle)
{
    if (!ValidKind(kind))
        return tova_false;
    self->fAcceptProcs[kind] = accept;
    self->fHandleProcs[kind] = handle;
    return tova_true;
}

int32_t TUIEventHandler_KeyDown(TUIEventHandler* self, TAWSEventListener* target, int32_t key, int32_t modifiers)
{
    return DispatchKey(self, target, kUIEvent_KeyDown, key, kUIEvent_NoChar, modifiers);
}

int32_t TUIEventHandler_KeyPress(TUIEventHandler* self, TAWSEventListener* target, int32_t character,
                                 int32_t modifiers)
{
    return DispatchKey(self, target, kUIEvent_KeyPress, kUIEvent_NoKey, character, modifiers);
}

int32_t TUIEventHandler_KeyUp(TUIEventHandler* self, TAWSEventListener* target, int32_t key, int32_t modifiers)
{
    return DispatchKey(self, target, kUIEvent_KeyUp, key, kUIEvent_NoChar, modifiers);
}

int32_t TUIEventHandler_PointerDown(TUIEventHandler* self, TAWSEventListener* target, int32_t x, int32_t y,
                                    int32_t button, int32_t modifiers, int32_t detail)
{
    return DispatchPointer(self, target, kUIEvent_PointerDown, x, y, button, modifiers, detail);
}

int32_t TUIEventHandler_PointerUp(TUIEventHandler* self, TAWSEventListener* target, int32_t x, int32_t y,
                                  int32_t button, int32_t modifiers, int32_t detail)
{
    return DispatchPointer(self, target, kUIEvent_PointerUp, x, y, button, modifiers, detail);
}

int32_t TUIEventHandler_PointerMove(TUIEventHandler* self, TAWSEventListener* target, int32_t x, int32_t y,
                                    int32_t modifiers)
{
    // A move has neither a button nor a click count, hence -1 and 0.
    return DispatchPointer(self, target, kUIEvent_PointerMove, x, y, -1, modifiers, 0);
}

int32_t TUIEventHandler_Click(TUIEventHandler* self, TAWSEventListener* target, int32_t x, int32_t y,
                              int32_t button, int32_t modifiers, int32_t detail)
{
    return DispatchPointer(self, target, kUIEvent_Click, x, y, button, modifiers, detail);
}

int32_t TUIEventHandler_DoubleClick(TUIEventHandler* self, TAWSEventListener* target, int32_t x, int32_t y,
                                    int32_t button, int32_t modifiers)
{
    // The count is fixed at 2 for procedures that read fDetail; the toolkit's double click call
    // does not take a count.
    return DispatchPointer(self, target, kUIEvent_DoubleClick, x, y, button, modifiers, 2);
}

int32_t TUIEventHandler_ContextMenu(TUIEventHandler* self, TAWSEventListener* target, int32_t x, int32_t y,
                                    int32_t button, int32_t modifiers, int32_t detail)
{
    return DispatchPointer(self, target, kUIEvent_ContextMenu, x, y, button, modifiers, detail);
}

int32_t TUIEventHandler_DefaultFilter(TUIEventHandler*, TUIEvent* event)
{
    return (event->fFlags & kUIEvent_FromPage) ? 0 : 1;
}

// Takes target kinds 0 to 2 and leaves page inputs and embedded objects (3 and 4) alone.
int32_t TUIEventHandler_DefaultAccept(TUIEventHandler*, TUIEvent* event)
{
    if (event->fFlags & kUIEvent_Prevented)
        return 0;
    return event->fTargetKind <= kUIEventTarget_Pane ? 1 : 0;
}

// Unlike the default, this lets handle run for prevented events and for page inputs and embedded
// objects too.
int32_t TUIEventHandler_AcceptAlways(TUIEventHandler*, TUIEvent*) { return 1; }

// Makes the holder on the first parameter and reuses it for further names, so that several
// parameters can travel with one event.
tova_bool TUIEventHandler_SetNextEventParam(TUIEventHandler* self, const char* name, int32_t length, intptr_t value,
                                            TUIEventParamReleaseProc release)
{
    if (!self->fNextEventParamHolderPix) {
        const tova_pix holder = TBrowser_NewParamHolder(self->fBrowser);
        if (!holder)
            return tova_false;
        // This is the router's own reference. Dispatch gives it back after the next event, or
        // TUIEventHandler_DropNextEventParams does so earlier.
        TBrowser_RetainParamHolder(self->fBrowser, holder);
        self->fNextEventParamHolderPix = holder;
    }
    SK_CHECK(self->fNextEventParamHolderPix != tova_pix_nil, "self->fNextEventParamHolderPix != tova_pix_nil");
    // Removing first makes a repeated name replace its earlier value. If the add then fails, the
    // earlier value is gone as well.
    TBrowser_RemoveHolderParam(self->fBrowser, self->fNextEventParamHolderPix, name, length);
    return TBrowser_AddHolderParam(self->fBrowser, self->fNextEventParamHolderPix, name, length, value, ReleaseParam,
                                   reinterpret_cast<void*>(release)) != tova_pix_nil
               ? tova_true
               : tova_false;
}

tova_bool TUIEventHandler_SetNaviParam(TUIEventHandler* self, intptr_t value)
{
    return TUIEventHandler_SetNextEventParam(self, kNaviParam, kNaviParamLength, value, nullptr);
}

// The holder stays pending even when its last parameter is removed.
void TUIEventHandler_RemoveNextEventParam(TUIEventHandler* self, const char* name, int32_t length)
{
    if (self->fNextEventParamHolderPix)
        TBrowser_RemoveHolderParam(self->fBrowser, self->fNextEventParamHolderPix, name, length);
}

// For when the expected event will not come: the set would otherwise travel with whichever event
// is dispatched next. A second call does nothing, as the field is nil by then.
void TUIEventHandler_DropNextEventParams(TUIEventHandler* self)
{
    if (self->fNextEventParamHolderPix)
        TBrowser_ReleaseParamHolder(self->fBrowser, self->fNextEventParamHolderPix);
    self->fNextEventParamHolderPix = tova_pix_nil;
}

// A stored 0 and a missing parameter look alike here; TUIEvent_GetParam tells them apart by its
// result.
intptr_t TUIEvent_NaviParam(const TUIEvent* event)
{
    intptr_t value = 0;
    return TUIEvent_GetParam(event, kNaviParam, kNaviParamLength, &value) == 0 ? value : 0;
}

// On failure outValue is left untouched. It may be null when the caller just wants to know whether
// the name is present.
int32_t TUIEvent_GetParam(const TUIEvent* event, const char* name, int32_t length, intptr_t* outValue)
{
    if (!event->fParamHolderPix)
        return kParamMissing;
    const tova_pix entry = TBrowser_FindHolderParam(event->fBrowser, event->fParamHolderPix, name, length);
    if (!entry)
        return kParamMissing;
    if (outValue)
        *outValue = TBrowser_HolderParamValue(event->fBrowser, entry);
    return 0;
}
