// The layout editor's part in the default actions of page events.
#pragma once

#include "tova/libtova/tova_base.h"

struct TPageEditor;
struct TPageDepot;

// The layout element of the control that a LABEL listener's label names by
// id, looked up in the pane's document; nil when no element has the id or
// it has no layout element.
tova_pix TPageEditor_LabelControl(TPageEditor* editor, TPageDepot* depot, tova_pix label);

struct TPageEvent;
struct TPageEventRecord;

// Flags of a page event made from a window event of a native control: it
// concerns the control, and names one of its options or an option group.
enum : uint32_t {
    TOVA_PAGEEVENT_WITH_OPTION = 0x20,
    TOVA_PAGEEVENT_WITH_GROUP = 0x40,
    TOVA_PAGEEVENT_FROM_CONTROL = 0x100,
};
struct TAWSEvent;
// A window system's event that a plug-in took, handed on to the browser's
// own handling (its page-event hook, when it has one) for the embedded
// item: a key press as "keydown" when it has a key code, then "keypress"
// when it has a character; a release as "keyup"; a pointer event as its
// page event at the event's own position. The page's listeners do not hear
// them.
void TPageEditor_ForwardWindowEvent(TPageEditor* editor, const TAWSEvent* window_event, uintptr_t item);
// A page event of the type (false for an unknown one) with its default
// flags and no name; made from a window event (nil none), it takes the
// event's parameter holder and control flags, and in its first position
// words a key's code, character and flags, or a pointer's window position.
tova_bool TPageEditor_InitPageEvent(TPageEventRecord* out, const TPageEvent* window_event, int32_t type_id);
// Aims the event at the layout element and posts it to the depot, naming
// the related element (nil none), before the queue entry (nil: last); 1
// queued, 0 not.
int32_t TPageEditor_SendPageEventAfter(TPageEditor* editor, tova_pix target, TPageEventRecord* event,
                                       tova_pix related, tova_pix before = tova_pix_nil);
// An event of the type, with its default flags, to the layout element of
// the depot's event target; 1 queued, 0 not (no element, no such type).
int32_t TPageEditor_SendTypedEvent(TPageEditor* editor, tova_pix event_target, int32_t type_id);
// With a target the event is posted to it; without one its default action
// runs at once.
void TPageEditor_SendOrDefault(TPageEditor* editor, tova_pix target, TPageEventRecord* event);
// A queued pointer event's dispatch begins (the depot's prepare step): its
// positions and target from what the window event hits now (the hit item
// to out_item, nil allowed), its propagation started there, then a press
// gives the window focus to the focus target there (the host hears of its
// form control, or that no control takes the keys), a release clicks where
// the depot clicks on release, and a move takes the hover and the pointer
// to what it is over. A click on the form control that holds the focus is
// the control's activation instead: the activation clicks the element.
void TPageEditor_PrepareWindowEvent(TPageEditor* editor, tova_pix* out_item, const TPageEvent* window_event,
                                    uintptr_t input, TPageEventRecord* event);

// The key the user pressed as an access key of the pane's page: the first
// focus target whose key matches, letters of either case alike (a label's
// target stands for the control it labels), gets the focus; pressed again
// while it holds the focus, its form control is activated, or an element
// without one clicked. Under the browser's access-key setting a submit,
// reset or image button is only focused. 1 when a target matched, 0 when
// none did or the page is not ready for it.
int32_t TPageEditor_AccessKey(TPageEditor* editor, int32_t key);

// The display's cursor id for the element's computed cursor keyword: 0
// "default" to 35 "zoom-out" in the display's order, 255 for "auto" and any
// keyword the display has no shape for, -1 without an element.
int32_t TPageEditor_CursorShape(TPageEditor* editor, tova_pix element);
// The pointer kinds the display is told besides the cursor id.
enum : int32_t {
    TOVA_POINTERKIND_ORDINARY = 0,
    TOVA_POINTERKIND_LINK = 2,
    TOVA_POINTERKIND_TEXT = 12,
    TOVA_POINTERKIND_CONTROL = -2,  // a native control's own
};
// The pointer kind over the hit item (nil: nothing hit) and its element:
// text over a text fragment; a link over an image input's picture or below
// a link (up to a button, whose content is its own); else ordinary.
// The older handsets' pointer shape over the hit item (nil none) and its
// element: the cursor id of "pointer" over a picture that links (an image
// input's) or below a link with a target, else that of "default"; the
// cursor style is not read.
int32_t TPageEditor_UpdateCursor(TPageEditor* editor, tova_pix element, tova_pix item);
// Whether a release of the pointer on the page is clicked by the layout (the
// depot clicks on release, or the editor class takes the older input), so
// that the host's own click, double click, wheel and menu events are not
// the page's: the older handsets' page hears of none of them.
tova_bool TPageEditor_ClicksOnRelease(TPageEditor* editor);
int32_t TPageEditor_PointerKind(TPageEditor* editor, tova_pix item, tova_pix element, tova_bool from_control);
// What a pointer event of the page hits: the item under the point and the
// element the event goes to (an image's map area under the point stands
// for the image); for an event of a native control (`input` naming its
// page input), the control's element and its box. Both nil when nothing is.
// A page event given gets the pointer's window, item, page and screen
// positions (a control's event counts from the control's corner).
struct TPageEditorHitTest {
    tova_pix fItem;
    tova_pix fElement;
    tova_pix fItemElement;  // the hit item's own element: the picture under a map area
};
void TPageEditor_HitTest(TPageEditor* editor, const TPageEvent* event, uintptr_t input, TPageEditorHitTest* out,
                         TPageEventRecord* page_event = nullptr);
// The layout element of a native control's page input, and the inline of
// its box when it has one (out_inline may be nil); nil when the page knows
// no such control or it has no element.
tova_pix TPageEditor_ControlElement(TPageEditor* editor, tova_pix input, tova_pix* out_inline);

// The pointer moved over the pane's page (or over one of its native
// controls, `input` naming it): unless the browser keeps the pointer
// unreported, the display is told the cursor and kind for what lies under it.
// The text input under the pointer is followed first (the pane becomes the
// window's text-input pane); the class's pointer procedure, when it has
// one, gives the kind in place of TPageEditor_PointerKind.
// A hit given is what the event hit (no second hit test).
void TPageEditor_UpdatePointer(TPageEditor* editor, const TPageEvent* event, uintptr_t input,
                               const TPageEditorHitTest* hit = nullptr);
// The text input the pointer or the cursor is over, with its count, the
// pointer kind to report (-2: worked out on each move) and a reference;
// this pane becomes the window's text-input pane. The clear sets count 0,
// kind -2 and no input or reference.
void TPageEditor_SetCursorPageInput(TPageEditor* editor, tova_pix input, int32_t count, int32_t pointer_kind,
                                    uint32_t reference);
void TPageEditor_ClearCursorPageInput(TPageEditor* editor);

// The element that hears the pane's keys: the element of its focused
// target, else the page's root element; nil before the page has one.
tova_pix TPageEditor_KeyFocusElement(TPageEditor* editor);
// A key of the host sent to the page's listeners: a press with a key code
// and a character is heard as "keydown" then "keypress", a release as
// "keyup". The key of a form control (the event's element flag) goes to the
// control's element, and to none while it is disabled; any other key to
// the key focus element. The default actions run once the listeners had it,
// the browser's own handling of the key among them: true when the key went
// to the page so (its last event carries TOVA_KEYEVENT_BROWSER_ACTS), false
// when the browser is to handle it at once.
tova_bool TPageEditor_SendKeyEvents(TPageEditor* editor, const TPageEvent* event, uintptr_t input);
// The word of a queued key event (fWords[1]) that has the browser handle the
// host's key after the event's default action: set on the last event of it.
inline constexpr int32_t TOVA_KEYEVENT_BROWSER_ACTS = 0x1;
// The host's key event again from its last page event, for the browser's own
// handling once the listeners had it: prevented when a listener prevented it.
void TPageEditor_BrowserKeyAction(TPageDepot* depot, const TPageEventRecord* event);

// What activating a layout element does, by its event target: a link (or a
// list option the event picked) is clicked; a form control is activated as
// the host's; a frame's element hands the window focus into the frame's
// pane (a frameset's selected frame, else its first) with the focus that
// pane had, unless that one shows nothing; a plug-in's element has the
// plug-in host take its window; anything else hears "DOMActivate". Nothing
// for an element without an event target.
void TPageEditor_Activate(TPageEditor* editor, tova_pix element, tova_pix input, const TPageEventRecord* event);
// Flags of a "change" page event: the notice of a native control whose
// value was taken (its default action is the control's own), and, in its
// first position word, that the element without a form control is to be
// clicked.
enum : uint32_t {
    TOVA_PAGEEVENT_CHANGE_NOTICE = 0x80,
    TOVA_PAGEEVENT_CHANGE_CLICKS = 0x8,
};
// The default action of a dispatched "change" no listener prevented: an
// element without a form control whose change asks for it is clicked.
void TPageEditor_ChangeDefaultAction(TPageEditor* editor, const TPageEventRecord* event);
// The default action of a dispatched "keypress" no listener prevented: an
// end-of-line key typed in a text or password input of a form activates
// the form's first enabled submit or image button.
void TPageEditor_KeyPressDefaultAction(TPageEditor* editor, const TPageEventRecord* event);

// Text selection by the pointer, at the view point over the element (nil
// none): a press begins a drag there (the selection before it goes), unless
// no_anchor says the press was handled or is a form control's, which only
// empties the selection; each move of the drag with the button held selects
// from where it began to the pointer (character boundaries nearest); the
// release ends it. 1 when the selection changed (wakes).
int32_t TPageEditor_PointerSelection(TPageEditor* editor, int32_t page_event_type, tova_pix element, int32_t x,
                                     int32_t y, int32_t modifiers, tova_bool no_anchor);
// The default action of a dispatched press, release or move: the selection
// follows the pointer (above), unless the event's state is locked (a press
// on a scroll box's bar) or the page is not laid out. A move selects only
// with the button held and no form control under the pointer.
void TPageEditor_PointerDefaultAction(TPageEditor* editor, const TPageEventRecord* event);
// The input of the nearest BUTTON element at or above the layout element
// (a button's content is its box); nil when there is none.
tova_pix TPageEditor_EnclosingButtonInput(TPageEditor* editor, tova_pix element);
// The page event types of the pointer: press, release, move, wheel, click,
// double click and context menu.
tova_bool TPageEditor_IsPointerEventType(int32_t type);
// A move of the drag to the view point over the element: a point outside
// the view scrolls it by a fifth of its size towards the point on each axis
// the point lies outside of, and the selection goes to the point. The
// press becomes a drag once the view scrolled, the pointer left the element
// pressed on or moved farther from the press than the editor class's
// distance. 1 when the selection or the view changed.
int32_t TPageEditor_DragSelect(TPageEditor* editor, tova_pix element, int32_t x, int32_t y);
