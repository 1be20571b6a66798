// The page depot's event targets and their listeners: everything on a page
// that reacts to the user or to scripts, in the order it was made, each
// with the listeners that say what it does.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_page_depot.h"

namespace tova2 {

enum : int32_t {
    TOVA_PAGEFOCUSTARGET_TYPE_FOCUSENTRY = 0,
    TOVA_PAGEFOCUSTARGET_TYPE_NPSTREAMENTRY = 1,
    TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET = 2,
};

// fEventTargetFlag
enum : uint32_t {
    TOVA_EVENTTARGET_FOCUSABLE = 0x1,
    TOVA_EVENTTARGET_NO_BOX = 0x2,
    TOVA_EVENTTARGET_WHOLE_TREE = 0x4,
    TOVA_PAGEEVENT_TARGET_BUTTON = 0x20,
    TOVA_EVENTTARGET_HAS_MAP = 0x40,
    TOVA_EVENTTARGET_AREA = 0x80,
    TOVA_EVENTTARGET_MAP_HAS_AREAS = 0x100,
    TOVA_EVENTTARGET_LINK = 0x400,
    TOVA_EVENTTARGET_VISITED_LINK = 0x800,
    TOVA_EVENTTARGET_HOVER = 0x1000,
    TOVA_EVENTTARGET_ACTIVATED = 0x2000,
    TOVA_EVENTTARGET_FOCUSED = 0x4000,
    TOVA_EVENTTARGET_NO_EVENTS = 0x8000,
    TOVA_EVENTTARGET_UNCHAINED = 0x20000,
    TOVA_EVENTTARGET_SCROLLING = 0x40000,
    TOVA_EVENTTARGET_PRESSED = 0x800000,
};

struct TDepotFocusCommon {
    int32_t fType;
};
// An event target (type 2); its listeners are its children.
struct TDepotEventTarget {
    TDepotFocusCommon fCommon;
    uintptr_t fElement;  // the document-tree element
    uint32_t fEventTargetFlag;
    tova_pix fLayoutItem;
    tova_pix fMap;  // an area target's map anchor, else none
    int32_t fTabIndex;
    TRect fBoundRect;  // page coordinates
    int32_t fFocusX, fFocusY;
    tova_pix fLinks[4];  // the next target of each navigation chain
};

enum : uint16_t {
    TOVA_PAGEEVENT_LISTENER_TYPE_SRC = 0,
    TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP = 1,
    TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP = 2,
    TOVA_PAGEEVENT_LISTENER_TYPE_RADIO = 3,
    TOVA_PAGEEVENT_LISTENER_TYPE_CHECKBOX = 4,
    TOVA_PAGEEVENT_LISTENER_TYPE_LABEL = 5,
    TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE = 6,
    TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT = 7,
    TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK = 8,
    TOVA_PAGEEVENT_LISTENER_TYPE_MARQUEE = 9,
};
// Listener flags.
enum : uint16_t {
    TOVA_LISTENER_FOCUSABLE = 0x1,
    TOVA_LISTENER_INACTIVE = 0x2,
    TOVA_LISTENER_COMPILED = 0x4,
    TOVA_LISTENER_CAPTURE = 0x8,
    TOVA_LISTENER_STOP = 0x10,
    TOVA_LISTENER_PREVENT = 0x20,
    TOVA_LISTENER_SUSPENDED = 0x40,
    TOVA_LISTENER_LEFT_TASK = 0x80,
};

struct TDepotListener;
// A callback listener's procedures.
using TDepotListenerProc = void (*)(TPageDepot* depot, tova_pix handle, TDepotListener* listener, void* event);
using TDepotListenerReleaseProc = void (*)(TPageDepot* depot, tova_pix handle, TDepotListener* listener);

struct TDepotListener {
    uint16_t fEventListenerType;
    uint16_t fListenerFlag;
    uint32_t fAccepted;  // bit n accepts event type n
    const char* fName;
    intptr_t fValue1;
    intptr_t fValue2;
};

// The document's own target, apart from the page's lists (a rebuild keeps it); none without memory.
tova_pix TPageDepot_NewDocumentTarget(TPageDepot* depot);

// ---- Page events ------------------------------------------------------------------------------
enum : int32_t {
    TOVA_PAGEEVENT_ACTIVATE = 2,
    TOVA_PAGEEVENT_CLICK = 3,
    TOVA_PAGEEVENT_MOUSEDOWN = 4,
    TOVA_PAGEEVENT_MOUSEUP = 5,
    TOVA_PAGEEVENT_MOUSEOVER = 6,
    TOVA_PAGEEVENT_MOUSEOUT = 8,
    TOVA_PAGEEVENT_CHANGE = 14,
    TOVA_PAGEEVENT_FOCUS = 17,
    TOVA_PAGEEVENT_BLUR = 18,
    TOVA_PAGEEVENT_SCRIPTTASK = 26,
};
enum : uint32_t {
    TOVA_PAGEEVENT_FLAG_BUBBLES = 0x1,
    TOVA_PAGEEVENT_FLAG_STOPPED = 0x4,
    TOVA_PAGEEVENT_FLAG_PREVENTED = 0x8,
};
enum : int32_t {
    TOVA_PAGEEVENT_PHASE_CAPTURE = 1,
    TOVA_PAGEEVENT_PHASE_TARGET = 2,
    TOVA_PAGEEVENT_PHASE_BUBBLE = 3,
};
// The event type's record: its id first.
struct TPageEventType {
    int32_t fId;
    const char* fName;
};
// What the layout's event code fills and the depot copies into its queue.
struct TPageDepotEvent {
    const TPageEventType* fType;
    tova_pix fTargetItem;
    uint32_t fFlags;
    tova_pix fCurrentItem;
    tova_pix fCurrentListener;  // where the dispatch goes on
    int32_t fPhase;
    intptr_t fData[6];  // a mouse event's x and y relative to the target item are words 2 and 3
};

// 1 queued (and dispatched when it is the only one), 0 without a started depot or memory.
tova_bool TPageDepot_QueueEvent(TPageDepot* depot, const TPageDepotEvent* event);
// 1 when the event is finished, another value when it goes on in a later step.
int32_t TPageDepot_DispatchEvent(TPageDepot* depot, tova_pix queued, TPageDepotEvent* event, int32_t* out_wait);
void TPageDepot_DispatchToListener(TPageDepot* depot, tova_pix event_target, tova_pix handle, TDepotListener* listener,
                                   tova_pix queued, TPageDepotEvent* event);
// The state word of a target's flags, for the style rules of pseudo-classes.
uint32_t TPageDepot_TargetStateWord(uint32_t target_flags);
tova_pix TPageDepot_NewEventTarget(TPageDepot* depot, tova_pix layout_item, uintptr_t element, uint32_t flags);
void TPageDepot_ChainEventTarget(TPageDepot* depot, tova_pix event_target, tova_pix listener);
TDepotEventTarget TPageDepot_ReadEventTarget(TPageDepot* depot, tova_pix target);
void TPageDepot_WriteEventTarget(TPageDepot* depot, tova_pix target, const TDepotEventTarget* record);
TDepotListener TPageDepot_ReadListener(TPageDepot* depot, tova_pix listener);

tova_pix TPageDepot_NewLinkListener(TPageDepot* depot, TFixedString url, TFixedString target);
tova_pix TPageDepot_NewIsmapListener(TPageDepot* depot, TFixedString url, TFixedString target);
tova_pix TPageDepot_NewUsemapListener(TPageDepot* depot, const char* name, int32_t length);
tova_pix TPageDepot_NewRadioListener(TPageDepot* depot, intptr_t input);
tova_pix TPageDepot_NewCheckboxListener(TPageDepot* depot, intptr_t input);
// No name when length < 1.
tova_pix TPageDepot_NewLabelListener(TPageDepot* depot, const char* name, int32_t length);
tova_pix TPageDepot_NewObserveStateListener(TPageDepot* depot, uint32_t accepted, uint32_t state_mask);
// size: the record a caller wants for its own data after the listener's fields.
tova_pix TPageDepot_NewCallbackListener(TPageDepot* depot, uint32_t accepted, uint16_t flags, TDepotListenerProc proc,
                                        TDepotListenerReleaseProc release, int32_t size);
tova_pix TPageDepot_NewMarqueeListener(TPageDepot* depot, tova_pix marquee_item);
// A script listener over a span of the document's text (none outside it, or
// without memory).
tova_pix TPageDepot_MakeScriptListener(TPageDepot* depot, uint32_t accepted, int32_t offset, int32_t length,
                                       uint16_t flags);
// The compiled handler in the place of a script listener's text.
void TPageDepot_SetScriptListenerProc(TPageDepot* depot, tova_pix listener, void* procedure);

// The first active listener of the type after `from` (none: from the first).
tova_pix TPageDepot_FirstListenerOfType(TPageDepot* depot, tova_pix event_target, tova_pix from, uint16_t type);
tova_pix TPageDepot_FindListenerByMask(TPageDepot* depot, tova_pix event_target, uint16_t type, uint32_t mask);
tova_pix TPageDepot_EventTargetOfElement(TPageDepot* depot, uintptr_t element);

void TPageDepot_TidyListener(TPageDepot* depot, tova_pix handle, TDepotListener* listener);
// Every listener of the document target and of every event target.
void TPageDepot_TidyTargetListeners(TPageDepot* depot);

// ---- Document queries -------------------------------------------------------------------------
struct TOutlineNodeList;
// The first element whose "id" attribute is the text (none), with its text
// as a new string in *out_text when asked.
tova_pix TPageDepot_ElementById(TBrowserPane* pane, const char* id, int32_t length, TString* out_text);
// The texts under the element in document order as a new string; nil when memory runs out.
tova_bool TPageDepot_ElementText(TBrowserPane* pane, tova_pix element, TString* out_string);
// The elements that carry the attribute; none on failure.
TOutlineNodeList* TPageDepot_ElementsWithAttribute(TBrowserPane* pane, const char* name, int32_t length);
// 1 when the element has the attribute, its value converted by the mode in
// *out_text (nil for an attribute without a value); 0 without a document or attribute.
tova_bool TPageDepot_AttributeText(TBrowserPane* pane, tova_pix element, const char* name, int32_t length,
                                   int32_t mode, TString* out_text);

// A focusable target with a box moves its rectangle and focus point; a
// target with a map moves the area targets before it too.
void TPageDepot_MoveTarget(TPageDepot* depot, tova_pix target, int32_t dx, int32_t dy);

}  // namespace tova2
