// Page depot: event targets and their listeners, the page's event queue and
// its dispatch along the layout tree, and the focus orders of the targets.
//
// Every element that reacts to input or script has an event target in the
// depot's focus-target tree; its listeners are its children, in the order
// they were added. A page event is queued and dispatched from the layout
// tree's element root (capturing, when the page has a capture listener) or
// from its target, runs the listeners that accept it, bubbles when its type
// does, and ends with the layout's default action. A listener may suspend
// the dispatch: the depot's step resumes it later. The layout tree is the
// layout's: the depot reaches it only through the procedures it is given.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"

// ---- Event types ------------------------------------------------------------------------------
// The type ids are the page events' own (tova_depot_event.h); here, the
// flags of a type and of an event, and the dispatch phases.
enum : uint32_t {
    TOVA_PAGEEVENT_BUBBLES = 0x1,
    TOVA_PAGEEVENT_CANCELABLE = 0x2,
    TOVA_PAGEEVENT_STOPPED = 0x4,
    TOVA_PAGEEVENT_PREVENTED = 0x8,
    // Its target left the page while it ran: no listener hears it any more.
    TOVA_PAGEEVENT_TARGET_REMOVED = 0x10,
};
enum : int32_t { TOVA_PAGEEVENT_CAPTURING = 1, TOVA_PAGEEVENT_AT_TARGET = 2, TOVA_PAGEEVENT_BUBBLING = 3 };

struct TPageEventType {
    int32_t fID;
    uint32_t fFlags;  // the default flags
};
// The type record of an id (nil outside 0 to 33) and the name scripts see.
const TPageEventType* TPageEventType_Of(int32_t id);
const char* TPageEventType_Name(int32_t id);
// The id of a name, -1 when it names no type.
int32_t TPageEventType_Find(const char* name, int32_t length);

// The word of a "mouseover" or "mouseout" event that names the element the
// pointer came from or goes to (a layout element, nil none).
inline constexpr int32_t TOVA_PAGEEVENT_WORD_RELATED = 0;
// The word of a "click" event a script sent that counts how deep in a chain
// of click handlers it was sent (0: outside one).
inline constexpr int32_t TOVA_PAGEEVENT_WORD_CLICKDEPTH = 1;

// A queued page event.
struct TOVA_DEPOT_RECORD TPageEventRecord {
    const TPageEventType* fEventType;
    TFixedString fEventTypeName;  // user events only; the queue holds a reference
    uintptr_t fTarget;            // the layout element aimed at
    uint32_t fFlags;
    uintptr_t fCurrentNode;       // 0 once dispatch is over
    tova_pix fCurrentListener;    // the last listener run at the current node
    tova_pix fLastListener;       // the current node's last listener when its turn began
    int32_t fPhase;
    tova_pix fParamHolderPix;
    int32_t fPositions[8];  // window, item, page and screen x/y pairs
    int32_t fStateLock;     // non-zero: mouse-down and mouse-up leave element state alone
    int32_t fWords[2];
    uint32_t fQueueFlags;   // 0x1 prepared, 0x4 toggled, 0x8 to 0x400 its handler pass (tova_browser_script.h)
    tova_pix fCheckedBefore;  // a click on a radio button: the one of its group checked before, nil none
    uintptr_t fScriptNode;    // the layout node whose event-handler attribute runs or runs next
    // A pointer event's button as the window system names it (1 the second
    // button, 2 the middle one, another the main one), its wheel turn and
    // its click count.
    int32_t fButton;
    int32_t fWheelDelta;
    int32_t fDetail;
    // The window event's flag word: kTovaAWSModifierDrag while a button is held.
    int32_t fModifiers;
};

// ---- Event targets --------------------------------------------------------------------------
inline constexpr int32_t TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET = 2;
enum : uint32_t {
    TOVA_EVENTTARGET_FOCUSABLE = 0x1,
    TOVA_EVENTTARGET_EMPTY = 0x2,
    TOVA_EVENTTARGET_HASBOX = 0x4,
    TOVA_EVENTTARGET_CONTROL = 0x8,       // a form control's element
    TOVA_EVENTTARGET_IMAGE = 0x10,        // the element shows an image
    TOVA_EVENTTARGET_BUTTON = 0x20,       // a button element: the box of its content
    TOVA_EVENTTARGET_FRAME = 0x200,       // an inline frame's element
    TOVA_EVENTTARGET_LINK = 0x400,
    TOVA_EVENTTARGET_VISITED = 0x800,
    TOVA_EVENTTARGET_HOVER = 0x1000,
    TOVA_EVENTTARGET_ACTIVE = 0x2000,
    TOVA_EVENTTARGET_FOCUS = 0x4000,
    TOVA_EVENTTARGET_SILENT = 0x8000,      // its listeners are not run
    TOVA_EVENTTARGET_EMBED = 0x10000,     // an embedded object's element
    TOVA_EVENTTARGET_NOTFOCUSABLE = 0x20000,
    // What the element's boxes hold, from the last bounds update.
    TOVA_EVENTTARGET_HOLDS_IMAGE = 0x80000,
    TOVA_EVENTTARGET_HOLDS_INPUT = 0x100000,
    TOVA_EVENTTARGET_HOLDS_FRAME = 0x200000,
    TOVA_EVENTTARGET_HOLDS_EMBED = 0x400000,
    TOVA_EVENTTARGET_PRESSED = 0x800000,
    TOVA_EVENTTARGET_DETACHED = 0x1000000,
    TOVA_EVENTTARGET_BLOCKBOX = 0x2000000,
    TOVA_EVENTTARGET_DOMFUNCTION = 0x8000000,
    // An image too small to hold its focus mark inside: ringed like an area.
    TOVA_EVENTTARGET_SMALLIMAGE = 0x10000000,
    TOVA_EVENTTARGET_FOCUSMASK = 0x1020003,
};
// One per focusable or pointed-at element of a page, so a page of links
// holds thousands: the elements are named by their pix, a word each on any
// build, as on the handset.
struct TOVA_DEPOT_RECORD TPageEventTarget {
    int32_t fType;  // TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET
    tova_pix fOutlineElement;
    uint32_t fFlag;
    tova_pix fLayoutElement;
    int32_t fReserved;
    int32_t fTabIndex;
    TRect fBoundRect;
    int32_t fRefX;
    int32_t fRefY;
    tova_pix fNeighbor[4];  // TOVA_EVT_PREV_ALT, NEXT_ALT, PREV, NEXT
};
static_assert(sizeof(TPageEventTarget) == 64, "an event target of 32-bit words");

tova_pix TPageDepot_NewEventTarget(TPageDepot* depot, tova_pix layout_element, tova_pix outline_element,
                                   uint32_t flags);
void TPageDepot_RemoveEventTarget(TPageDepot* depot, tova_pix target);
TPageEventTarget TPageDepot_ReadEventTarget(TPageDepot* depot, tova_pix target);
void TPageDepot_WriteEventTarget(TPageDepot* depot, tova_pix target, const TPageEventTarget& record);
tova_bool TPageDepot_EventTargetFocusable(const TPageEventTarget& target);

// ---- Listeners --------------------------------------------------------------------------------
enum : int16_t {
    TOVA_PAGEEVENT_LISTENER_TYPE_SRC = 0,
    TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP = 1,
    TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP = 2,
    TOVA_PAGEEVENT_LISTENER_TYPE_RADIO = 3,
    TOVA_PAGEEVENT_LISTENER_TYPE_CHECKBOX = 4,
    TOVA_PAGEEVENT_LISTENER_TYPE_LABEL = 5,
    TOVA_PAGEEVENT_LISTENER_TYPE_OBSERVESTATE = 6,
    TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT = 7,
    TOVA_PAGEEVENT_LISTENER_TYPE_DOM = 8,
    TOVA_PAGEEVENT_LISTENER_TYPE_CALLBACK = 9,
    TOVA_PAGEEVENT_LISTENER_TYPE_MARQUEE = 10,
};
enum : uint16_t {
    TOVA_PAGELISTENER_FOCUSABLE = 0x1,
    TOVA_PAGELISTENER_REMOVED = 0x2,
    TOVA_PAGELISTENER_COMPILED = 0x4,
    TOVA_PAGELISTENER_CAPTURE = 0x8,
    TOVA_PAGELISTENER_STOP = 0x10,
    TOVA_PAGELISTENER_PREVENT = 0x20,
    TOVA_PAGELISTENER_SUSPEND = 0x40,
    TOVA_PAGELISTENER_THREAD = 0x80,
    TOVA_PAGELISTENER_MARQUEE = 0x200,
    TOVA_PAGELISTENER_ACCEPTBITS = 0x400,
};
inline constexpr uint32_t TOVA_PAGELISTENER_ACCEPT_MASK = 0x1fe00;
inline constexpr uint32_t TOVA_PAGELISTENER_ACCEPT_ALL = 0x10000;

struct TOVA_DEPOT_RECORD TPageListener {
    int16_t fEventListenerType;
    uint16_t fFlags;
    int32_t fAcceptEventType;  // an id, or accept bits with TOVA_PAGELISTENER_ACCEPTBITS
    TFixedString fEventName;   // DOM listeners of user events
    const char* fKindName;
    uintptr_t fValue;
    uintptr_t fValue2;
};

// A callback listener's procedure: it runs with a copy of the listener whose
// flags it may set (stop, prevent, suspend); the copy's flags go back to the
// listener when it is still there.
using TPageListenerProc = void (*)(TPageDepot* depot, tova_pix listener, TPageListener* record,
                                   TPageEventRecord* event);
using TPageListenerTidyProc = void (*)(TPageDepot* depot, tova_pix listener);

void TPageDepot_AddListener(TPageDepot* depot, tova_pix target, tova_pix listener);
// Removes a listener; one removed while an event runs is never visited again.
void TPageDepot_RemoveListener(TPageDepot* depot, tova_pix listener);
tova_pix TPageDepot_FindListener(TPageDepot* depot, tova_pix target, tova_pix start, int32_t kind);
tova_pix TPageDepot_FindListenerByValue(TPageDepot* depot, tova_pix target, int32_t kind, int32_t accepted);
TPageListener TPageDepot_ReadListener(TPageDepot* depot, tova_pix listener);
tova_pix TPageDepot_NewCallbackListener(TPageDepot* depot, int32_t accepted, uint16_t flags, TPageListenerProc proc,
                                        TPageListenerTidyProc tidy, int32_t record_size);
tova_pix TPageDepot_NewObserveStateListener(TPageDepot* depot, uint32_t accept_bits, uintptr_t value);
tova_pix TPageDepot_NewDOMListener(TPageDepot* depot, int32_t type, const char* name, int32_t length,
                                   uintptr_t function, uint16_t flags);
void TPageDepot_AddAcceptEvents(TPageDepot* depot, tova_pix target, uint32_t accept_bits, uintptr_t value);
void TPageDepot_TidyListener(TPageDepot* depot, tova_pix listener);
void TPageDepot_TidyAllListeners(TPageDepot* depot);

// ---- The layout tree as dispatch sees it ---------------------------------------------------
enum : int32_t { TOVA_EVENTNODE_OTHER = 0, TOVA_EVENTNODE_ELEMENT = 1, TOVA_EVENTNODE_ROOT = 2 };
// Element state bits of a layout element.
enum : uint16_t {
    TOVA_ELEMENTSTATE_FOCUS = 0x1,
    TOVA_ELEMENTSTATE_HOVER = 0x2,
    TOVA_ELEMENTSTATE_PRESSED = 0x4,
    TOVA_ELEMENTSTATE_ACTIVE = 0x8,
};
struct TPageEventTree {
    void* fUser;
    uintptr_t (*fElementRoot)(void* user);
    uintptr_t (*fParent)(void* user, uintptr_t node);  // 0 above the top
    int32_t (*fKind)(void* user, uintptr_t node);
    tova_pix (*fEventTarget)(void* user, uintptr_t element);  // nil for none
    uint16_t (*fState)(void* user, uintptr_t element);
    void (*fSetState)(void* user, uintptr_t element, uint16_t state);
    // The layout's default action: 1 finished, another value suspends.
    int32_t (*fDefaultAction)(void* user, TPageDepot* depot, TPageEventRecord* event);
    // A queued window event's dispatch begins: its page event gets target,
    // positions and propagation start from the window event (and the
    // native control it concerns, 0 none). Nil: it reaches no listener.
    void (*fPrepare)(void* user, TPageDepot* depot, TPageEventRecord* event, const TPageEvent* window_event,
                     uintptr_t input);
    // Whether the element forms a layer of its own (a positioned box); nil:
    // none does.
    tova_bool (*fFormsLayer)(void* user, uintptr_t element);
    // Whether the element has a box whose visibility is "visible"; nil: all are.
    tova_bool (*fVisible)(void* user, uintptr_t element);
    // Where a page image of the element lies, relative to the pane's scroll
    // position (kind: inline image, background, list marker); 0 when it has
    // no box. Nil: page images have no place.
    tova_bool (*fImageRect)(void* user, uintptr_t element, int32_t kind, TRect* out_rect);
    // The pane redraws the rectangle (pane coordinates) at its next update.
    void (*fInvalidate)(void* user, const TRect* rect);
    // The element's bounds on the page, the start of its first box and what
    // its boxes hold (TOVA_BOUNDS_FOUND_*): 1 placed (an empty rectangle when
    // it shows nothing), -2 while the layout cannot tell yet.
    int32_t (*fElementBounds)(void* user, uintptr_t element, TRect* out_rect, int32_t* out_start_x,
                              int32_t* out_start_y, uint32_t* out_found);
    // The target bits of the element's own box (has a box, block, image,
    // control, frame, embed); nil: none.
    uint32_t (*fBoxFlags)(void* user, uintptr_t element);
    // The element's block box at its page position; 0 when its box is no block.
    tova_bool (*fBlockRect)(void* user, uintptr_t element, TRect* out_rect);
    // An image element's natural width and height (0 unknown) and displayed
    // width and height; 0 when the element shows no image.
    tova_bool (*fImageSizes)(void* user, uintptr_t element, int32_t out_sizes[4]);
    // A page image's picture size changed after its box was laid out: the
    // layout formats again from the box's line (mode: TOVA_RELAYOUT_*);
    // whether anything was marked. For a list-style image (kind
    // TOVA_PAGEIMAGE_LISTSTYLE) `element` is the page image, which every
    // marker of its URL shows. Nil: boxes are never laid out again.
    tova_bool (*fRelayoutImage)(void* user, uintptr_t element, int32_t kind, int32_t mode);
    // The layout element after `element` in document order (0: the first
    // one), 0 after the last. Nil: the targets' own order stands for it.
    uintptr_t (*fNextElement)(void* user, uintptr_t element);
    // The layout element of the control a LABEL listener's label names by
    // id, 0 when the page holds none. Nil: only held controls are labelled.
    uintptr_t (*fLabelControl)(void* user, TPageDepot* depot, tova_pix label);
    // The document element a layout element stands for, 0 none. Nil: only
    // the elements with an event target are known.
    uintptr_t (*fDocElement)(void* user, uintptr_t element);
};
// What an element's bounds met, as the layout reports it.
enum : uint32_t {
    TOVA_BOUNDS_FOUND_IMAGE = 0x1,
    TOVA_BOUNDS_FOUND_INPUT = 0x2,
    TOVA_BOUNDS_FOUND_FRAME = 0x4,
    TOVA_BOUNDS_FOUND_EMBED = 0x8,
    TOVA_BOUNDS_FOUND_FIXED = 0x10,
    TOVA_BOUNDS_FOUND_SMALLIMAGE = 0x80,  // an image smaller than twice the ring width
};
// The page's layout tree (nil: events reach no listener and no default action).
void TPageDepot_SetEventTree(TPageDepot* depot, const TPageEventTree* tree);
// The document element a layout node stands for: its event target's, else
// the layout's own answer (an element without a target, a plain block, is
// still one); 0 when none.
uintptr_t TPageDepot_DocElementOfNode(TPageDepot* depot, uintptr_t node);

// ---- Events -----------------------------------------------------------------------------------
// Queues a copy of the event before the entry (nil: last); dispatched at once
// when it is the head. 1 queued, 0 not started or out of memory.
int32_t TPageDepot_PostEvent(TPageDepot* depot, const TPageEventRecord* event, tova_pix before);
// Queues, last, a page event without target with a copy of the window event
// it comes from (and the native control it concerns, 0 none): the layout
// prepares it when it is dispatched. 1 queued, 0 not.
int32_t TPageDepot_PostWindowEvent(TPageDepot* depot, const TPageEventRecord* event, const TPageEvent* window_event,
                                   uintptr_t input);
// The way down from the top of the event tree to an event's target, as its
// capturing passes walk it. The way is read up from the target once and kept
// while nothing can have moved a node: reading it again at each step down
// costs a target n levels deep n*n/2 parent reads, which froze pages with a
// capturing listener. A listener that ran may have changed the tree, so its
// walk calls Forget() and the way is read again at the next step. When the
// way cannot be kept (memory), each step climbs from the target as before.
class TEventWayDown {
public:
    explicit TEventWayDown(const TPageEventTree* tree) : fTree(tree) {}
    ~TEventWayDown();
    TEventWayDown(const TEventWayDown&) = delete;
    TEventWayDown& operator=(const TEventWayDown&) = delete;
    // The node whose parent is `node` (0: above the top) on the way up from
    // `target`; `missing` when `node` is the target or not above it.
    uintptr_t ChildTowards(uintptr_t node, uintptr_t target, uintptr_t missing);
    void Forget() { fRead = false; }

private:
    uintptr_t Parent(uintptr_t node) const { return fTree && node ? fTree->fParent(fTree->fUser, node) : 0; }
    bool Read(uintptr_t target);

    const TPageEventTree* fTree;
    uintptr_t* fNodes = nullptr;  // the target first, the top last
    int32_t fCount = 0;
    int32_t fCapacity = 0;
    int32_t fAt = -1;  // where the last step down stood
    bool fRead = false;
};
// The event's propagation starts: at the element root when the page has
// capture listeners and the target is under it, else at the target.
void TPageDepot_InitPropagation(TPageDepot* depot, TPageEventRecord* event);
// A queue entry of type 29 for script threads, last in the queue and not
// dispatched yet: prepared, with 0x200 and a copy of the request origin
// when the threads come with one (nil none). Nil when the depot is not
// started or memory runs out.
tova_pix TPageDepot_NewScriptQueueEntry(TPageDepot* depot, const struct TRequestOrigin* origin);
// The request origin a script entry keeps; false (the origin cleared) when
// it keeps none.
tova_bool TPageDepot_ScriptEntryOrigin(TPageDepot* depot, tova_pix entry, struct TRequestOrigin* out_origin);
// An event of the type with its default flags aimed at the element.
int32_t TPageDepot_SendElementEvent(TPageDepot* depot, uintptr_t element, int32_t type);
// Dispatches or resumes one queued event: 1 finished, 0 suspended, -1 gone
// with the page its default action let go.
int32_t TPageDepot_RunEvent(TPageDepot* depot, tova_pix entry, int32_t* io_wake);
void TPageDepot_FreeEvent(TPageDepot* depot, tova_pix entry);
// The queue's part of the depot step: resumes the head and goes on while time
// allows; the delay until it wants to run again.
int32_t TPageDepot_StepEvents(TPageDepot* depot);
void TPageDepot_TidyEvents(TPageDepot* depot);
void TPageDepot_DropEventsUnder(TPageDepot* depot, uintptr_t element);
// The layout removes the element's subtree: events aimed into it stop.
void TPageDepot_DetachEventsUnder(TPageDepot* depot, uintptr_t element);
TPageEventRecord TPageDepot_ReadEvent(TPageDepot* depot, tova_pix entry);

// ---- Focus orders ---------------------------------------------------------------------------
// Mode bits of the focus order: document order primary, geometric key by the
// start point, both orders built.
enum : uint32_t {
    TOVA_FOCUSORDER_DOCUMENT = 0x1,
    TOVA_FOCUSORDER_BYSTART = 0x2,
    TOVA_FOCUSORDER_BOTH = 0x4,
};
// Builds the orders over the focusable targets; the four ends (primary first,
// last, alternative first, last) are stored in the depot and copied out.
void TPageDepot_BuildFocusOrders(TPageDepot* depot, uint32_t mode, tova_bool tab_index, tova_pix out_ends[4]);

// Event-target bit: the target can be reached only while its bounds meet the view.
inline constexpr uint32_t TOVA_EVENTTARGET_VIEWONLY = 0x40000;
// Whether the layout shows the target's element.
tova_bool TPageDepot_IsEventTargetVisible(TPageDepot* depot, tova_pix target);
// The next target from `from` (nil: from the end of the order the direction
// starts at) in the direction (a neighbour index) that can be shown: it runs
// listeners, is visible and has bounds, within the view when it is reachable
// only there. In view: its bounds meet the view shrunk by the margins.
tova_pix TPageDepot_NextFocusTarget(TPageDepot* depot, tova_pix from, int32_t direction, int32_t margin_x,
                                    int32_t margin_y, const TRect* view, tova_bool* out_in_view, TRect* out_bounds);
// The visible focusable target with the smallest positive tab index (the
// first of equals); with only one, only tab index 1 counts. Nil when none.
tova_pix TPageDepot_FirstTabTarget(TPageDepot* depot, const TRect* view, tova_bool* out_in_view, TRect* out_bounds,
                                   tova_bool only_one);

// Moves a focusable target's bounds and start point, and the area targets
// of an image whose map is in use with it.
void TPageDepot_OffsetTargetBounds(TPageDepot* depot, tova_pix target, int32_t dx, int32_t dy);
// After a restyle: every target's bounds from the layout as they are now,
// the orders left as they are.
void TPageDepot_UpdateFocusTargetBounds(TPageDepot* depot);

// ---- Focus rings ------------------------------------------------------------------------------
// Bounds modes: the stored rectangle, the laid-out block box where the target
// has one, the ring's rectangle (grown by the ring width).
enum : int32_t { TOVA_FOCUSBOUNDS_STORED = 0, TOVA_FOCUSBOUNDS_BOX = 1, TOVA_FOCUSBOUNDS_RING = 2 };
// The ring width of a target by its kind and flags.
int32_t TPageDepot_FocusRingWidth(TPageDepot* depot, const TPageEventTarget& target);
// The rectangle of an image's ring, which lies inside the image: moved in
// by the width on every side, never more than half the image's size.
TRect TPageDepot_RingInsideImage(TRect rect, int32_t width);
// A target's rectangle in the mode and its ring width; 0 when it has none.
tova_bool TPageDepot_FocusTargetBounds(TPageDepot* depot, const TPageEventTarget& target, TRect* out_rect,
                                       int32_t* out_width, int32_t mode);
// The same for a target of the depot's tree; 0 for nil.
tova_bool TPageDepot_FocusTargetBoundsPix(TPageDepot* depot, tova_pix target, TRect* out_rect, int32_t* out_width,
                                          int32_t mode);

// ---- Listeners that carry data for other parts of the page --------------------------------
// The creators take their own references to the strings they are given.
tova_pix TPageDepot_NewAnchorListener(TPageDepot* depot, TFixedString url, TFixedString target_name);
tova_pix TPageDepot_NewIsmapListener(TPageDepot* depot, tova_pix anchor_listener);
tova_pix TPageDepot_NewUsemapListener(TPageDepot* depot, const char* name, int32_t length);
tova_pix TPageDepot_NewRadioListener(TPageDepot* depot, tova_pix page_input);
tova_pix TPageDepot_NewCheckboxListener(TPageDepot* depot, tova_pix page_input);
tova_pix TPageDepot_NewLabelListener(TPageDepot* depot, const char* id, int32_t length);
tova_pix TPageDepot_NewMarqueeListener(TPageDepot* depot, tova_pix marquee);
// Updates the target's anchor (its old strings released) or gives it one.
tova_pix TPageDepot_SetAnchor(TPageDepot* depot, tova_pix target, TFixedString url, TFixedString target_name);
// The DOM listener of the function for the type (and name, for user events)
// in the capture phase or not; nil when none.
tova_pix TPageDepot_FindDOMListener(TPageDepot* depot, tova_pix target, int32_t type, const char* name,
                                    int32_t length, uintptr_t function, tova_bool capture);
// A script or DOM listener gets its compiled function.
void TPageDepot_SetListenerFunction(TPageDepot* depot, tova_pix listener, uintptr_t function);
// The event target that keeps the listeners scripts register on an outline
// item (the document's root for its window's): apart from the layout's
// targets, so that it is there before the element is laid out and stays
// when it is laid out anew. Made when asked for (silent to the depot's
// own walk, never focused); nil when there is none or memory runs out.
tova_pix TPageDepot_ItemEventTarget(TPageDepot* depot, uintptr_t outline_item, tova_bool make);
// Every DOM listener lets its function go (the script engine's context
// goes): it hears nothing from now on.
void TPageDepot_LetGoDOMListeners(TPageDepot* depot);
// The outline item goes: the target of the listeners scripts registered on
// it goes with them, so that no item made later in its place hears them.
void TPageDepot_ForgetItemListeners(TPageDepot* depot, uintptr_t outline_item);
// The DOM listener after `after` (nil: from the first) and up to `last`
// (nil: none) of the target that hears the event's type (and name, for
// user events) in the phase asked for and has a function; nil when none is
// left. A wheel turn is heard by the older scroll event's listeners too
// when nothing of the place hears the wheel: `place_hears_type` tells of
// the place's own handler.
tova_pix TPageDepot_NextDOMListener(TPageDepot* depot, tova_pix target, tova_pix after, tova_pix last, int32_t type,
                                    TFixedString name, tova_bool capture, tova_bool place_hears_type);

// The bounds of every focusable target from the layout, and the focus orders
// built again when any changed (or they are stale): with the depot's focus
// order mode and tab-index option.
void TPageDepot_UpdateAllBounds(TPageDepot* depot);
// One target: 1 updated, 0 not a focusable target, -2 the layout cannot tell yet.
int32_t TPageDepot_UpdateTargetBounds(TPageDepot* depot, tova_pix target);
