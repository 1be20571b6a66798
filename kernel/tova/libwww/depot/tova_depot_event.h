// Page depot: focus targets with their navigation orders, and the page events that come back to the browser.
//
// The depot keeps every focusable element of a pane's page as a focus target
// linked into navigation orders, in the pane's focus record: the targets of a
// made page are taken from its depot (TPageDepot_TakeFocusTargets), and a
// page without one (a test's) may link records of its own. Every page event
// goes to the default-action hook of the browser's page editor class as it
// is: there is no script engine yet to see it first.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/browser/tova_browser.h"

// The neighbour links of a focus target, by navigation order.
enum : int32_t {
    TOVA_EVT_PREV_ALT = 0,
    TOVA_EVT_NEXT_ALT = 1,
    TOVA_EVT_PREV = 2,
    TOVA_EVT_NEXT = 3,
};

// State flags of a focus target: it takes part in navigation when the flags
// masked with the participation mask equal 1; focus moves never scroll for
// a target with the no-scroll flag.
enum : uint32_t {
    kPageFocusTarget_ParticipationMask = 0x1028003,
    kPageFocusTarget_Participates = 0x1,
    kPageFocusTarget_NoScroll = 0x40000,
};

// A page input's flags (fInputFlags): a disabled control is neither handed to the front end nor clicked;
// a read-only one takes no typing, so the pointer shows no text cursor over it.
inline constexpr uint32_t kPageInputFlag_ReadOnly = 0x08;
inline constexpr uint32_t kPageInputFlag_Disabled = 0x10;

// A page keeps one of these for every focusable element and picture: the
// words come after the addresses, the page item is a pix and the yes/no
// fields are bytes, so that none of it is padding in a 64-bit build (96
// bytes rather than 120).
struct TPageFocusTarget {
    TPageFocusTarget* fNeighbor[4];
    void* fControl;  // a page input's host control, none
    tova_pix fItem;  // the page item behind it
    uint32_t fStateFlags;
    TRect fRect;       // page coordinates
    int32_t fAnchorX;  // the left of its first box
    int32_t fAnchorY;  // the bottom of its first box
    int32_t fInputType;   // a page input's type, -1 for other targets
    uint32_t fInputFlags;  // kPageInputFlag_*
    uint32_t fValueSerial;  // a page input's edits, counted by its control
    uint32_t fSavedSerial;  // the count when its state was last recorded
    // The depot's record of a page input's form control, nil none.
    tova_pix fPageInput;
    uint8_t fHidden;  // its element is not shown
    // Of a kind other than 2: a target only the virtual pointer reaches, never the keys.
    uint8_t fPointerKind;
    // For an image input or an area: whether its image can be picked now.
    uint8_t fSelectable;
};
static_assert(sizeof(void*) != 8 || sizeof(TPageFocusTarget) == 96, "a focus target without padding");

// What a pane's depot keeps of its focus targets: the head of each order,
// the focused target and the last one focused, a target reserved for the
// pane (focus moves then only scroll), a pending one, and the selectable
// images (linked through TOVA_EVT_NEXT and TOVA_EVT_PREV) with the page
// editor's image-select mode.
struct TPageFocusState {
    TPageFocusTarget* fHead[4];
    TPageFocusTarget* fFocused;
    TPageFocusTarget* fLastFocused;
    TPageFocusTarget* fReserved;
    TPageFocusTarget* fPending;
    TPageFocusTarget* fImages;
    TPageFocusTarget* fPointer;  // the target under the virtual pointer, in pointer mode
    tova_bool fSelectImageMode;
    // The sizes the pane's layout last reported (TBrowserPane_SetPageGeometry), 0 unset.
    int32_t fViewWidth;
    int32_t fViewHeight;
    int32_t fPageWidth;
    int32_t fPageHeight;
    // The targets taken from the page depot of a made page (tank memory).
    TPageFocusTarget* fMade;
    int32_t fMadeCount;
    // Kept across a reload until the first formatting of the new page: the
    // place of the focused target among the page's targets (-1 none) and the
    // target the focus goes back to (nil none).
    int32_t fSavedIndex;
    tova_pix fTracking;
    // Restoring by source position: the saved offset in the content of the
    // focused element (-1 none), the tracking target's own offset (-1 none),
    // and whether the search for the nearest target has ended.
    int32_t fSavedSource;
    int32_t fTrackingSource;
    tova_bool fTrackingFound;
};
// The pane's record, made when first asked for; nil without memory.
TPageFocusState* TPageDepot_FocusState(TBrowserPane* pane);
// The pane's record when it has one; nil otherwise (none is made).
TPageFocusState* TPageDepot_KeptFocusState(const TBrowserPane* pane);
// The pane's record goes with the pane.
void TPageDepot_ForgetFocusState(TBrowserPane* pane);

// The focusable targets of the pane's made page, taken from its depot in the
// depot's orders, replace those taken before; the focus stays on the target
// of the same element. False without memory (the pane then has none).
struct TPageDepot;
tova_bool TPageDepot_TakeFocusTargets(TBrowserPane* pane, TPageDepot* depot);
// The page goes: no focus, order or last focus is left on its targets.
void TPageDepot_DropFocusTargets(TBrowserPane* pane);
// A page input's host control was made (or went, none): the taken targets
// of that input name it from now on, never a control that has gone.
void TPageDepot_SetTargetsControl(const TBrowserPane* pane, tova_pix input, void* control);
// The URL the link of a taken target leads to (no reference taken); nil
// when it is no link.
TFixedString TPageDepot_FocusTargetLinkURL(TBrowserPane* pane, const TPageFocusTarget* target);
// The frame name the target's link loads into, none without one.
TFixedString TPageDepot_FocusTargetLinkTarget(TBrowserPane* pane, const TPageFocusTarget* target);
// What a focus target picks: a picture (kind 0), an item reached through
// another's picture (an area, kind 1) or, for the keys, an element (kind 2);
// -1 for none.
enum : int32_t { kPageFocusTargetKind_Image = 0, kPageFocusTargetKind_Item = 1, kPageFocusTargetKind_Keys = 2 };
int32_t TPageFocusTarget_Kind(const TPageFocusTarget* target);
// The page image a target taken from the pane's page shows: a picture's own,
// an area's map picture, for a target of the keys its element's own or else
// the first inside its element; nil when there is none.
tova_pix TPageDepot_FocusTargetPageImage(TBrowserPane* pane, const TPageFocusTarget* target);
// Keeping and choosing the focus of the pane that shows the depot's page:
// the focused target's place among the page's targets (-1 none) and the
// target at a place (nil past the end); the focus after a formatting pass
// (kept, given back from before a reload, or chosen when the pane keeps the
// focus in view); the focus taken from a target the pane cannot show; and
// the first target to focus (by tab index, else the first in view).
int32_t TPageDepot_FocusTargetIndex(TPageDepot* depot);
tova_pix TPageDepot_FocusTargetAt(TPageDepot* depot, int32_t index);
void TPageDepot_RestoreFocus(TPageDepot* depot);
void TPageDepot_DropInvisibleFocus(TPageDepot* depot);
// The focus leaves a target that no longer takes it (a link that lost its
// address): neither the focused nor the last focused target is it after.
void TPageDepot_DropFocusOn(TPageDepot* depot, tova_pix target);
void TPageDepot_FocusInitial(TPageDepot* depot);
// Remembers the focused target's place for the page that replaces it.
void TPageDepot_SaveFocusIndex(TBrowserPane* pane);
// The offsets in the content of a target's document element: its own, else
// those of the nearest items around it that have one; for an area target also
// those of its map image's element. -1 where there is none; false without a
// document or target.
tova_bool TPageDepot_FocusTargetSourceRange(TPageDepot* depot, tova_pix target, int32_t* out_start, int32_t* out_end,
                                            int32_t* out_map_start, int32_t* out_map_end);
// Remembers the focused element's offset (-1 when it has no single one) for
// the page that replaces it; the new page's targets are weighed against it.
void TPageDepot_SaveSourcePosition(TBrowserPane* pane);
// Weighs a newly made target against the saved offset: the nearest target
// becomes the tracking target. Areas are not weighed.
void TPageDepot_WeighTrackingTarget(TPageDepot* depot, tova_pix target);
// The focus goes to the tracking target when it is in view; the saved offset
// is used up either way.
void TPageDepot_FocusTrackingTarget(TPageDepot* depot);
// The depot item behind a target taken from the pane's page; nil for any other.
tova_pix TPageDepot_TakenTargetPix(TBrowserPane* pane, const TPageFocusTarget* target);
// The target taken from a depot event target of the pane's page, of the
// keys' kind or of the pointer's; nil when none was taken so.
TPageFocusTarget* TPageDepot_TakenTargetOf(TBrowserPane* pane, tova_pix target, tova_bool pointer);
// The document element behind a target taken from the pane's page; nil for any other.
tova_pix TPageDepot_FocusTargetElement(TBrowserPane* pane, const TPageFocusTarget* target);
// The element a target stands for: a form control's, which its page input
// knows, or the one behind the target; nil for none.
tova_pix TPageDepot_FocusTargetOwner(TBrowserPane* pane, const TPageFocusTarget* target);
// The element leaves the page: the focus and the last focus it held go.
void TPageDepot_DropFocusOnElement(TPageDepot* depot, tova_pix element);
// A page event (focus, blur) for the element of one of the pane's taken
// targets, or for its document's root element; the element's focus state
// follows the event. False when the pane's page has no such element.
tova_bool TPageDepot_SendFocusTargetEvent(TBrowserPane* pane, const TPageFocusTarget* target, int32_t type);
tova_bool TPageDepot_SendDocumentEvent(TBrowserPane* pane, int32_t type);

// The next focus target from `from` in the direction, judged in the pane's
// view moved by (dx, dy): where the view would stand after that scroll.
tova_pix TPageDepot_NextFocusTargetInView(TPageDepot* depot, tova_pix from, int32_t direction, int32_t dx, int32_t dy,
                                          tova_bool* out_in_view, TRect* out_bounds);
// Whether the target's element is shown.
tova_bool TPageDepot_IsFocusTargetVisible(TBrowserPane* pane, const TPageFocusTarget* target);
// Whether the target is shown and meets the pane's view moved by (dx, dy);
// its rectangle in page coordinates.
tova_bool TPageDepot_IsFocusTargetInView(TBrowserPane* pane, const TPageFocusTarget* target, int32_t dx, int32_t dy,
                                         TRect* outRect);
tova_bool TPageFocusTarget_Participates(const TPageFocusTarget* target);
// A page input's state: recorded when it takes the focus, and whether it was
// edited since. Its control counts each edit.
void TPageDepot_SaveInputState(TBrowserPane* pane, TPageFocusTarget* target);
tova_bool TPageDepot_IsInputChanged(TBrowserPane* pane, const TPageFocusTarget* target);
void TPageDepot_NoteInputEdited(TPageFocusTarget* target);

// ---- Page events -------------------------------------------------------------------------------
// The ids of the page event types, each the index of the "type" name scripts
// see.
enum : int32_t {
    TOVA_PAGEEVENT_TYPEID_NONE = -1,
    TOVA_PAGEEVENT_TYPEID_DOMACTIVATE = 2,
    TOVA_PAGEEVENT_TYPEID_CLICK = 3,
    TOVA_PAGEEVENT_TYPEID_DBLCLICK = 4,
    TOVA_PAGEEVENT_TYPEID_MOUSEDOWN = 5,
    TOVA_PAGEEVENT_TYPEID_MOUSEUP = 6,
    TOVA_PAGEEVENT_TYPEID_MOUSEOVER = 7,
    TOVA_PAGEEVENT_TYPEID_MOUSEMOVE = 8,
    TOVA_PAGEEVENT_TYPEID_MOUSEOUT = 9,
    TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL = 10,
    TOVA_PAGEEVENT_TYPEID_CONTEXTMENU = 11,
    TOVA_PAGEEVENT_TYPEID_LOAD = 12,
    TOVA_PAGEEVENT_TYPEID_UNLOAD = 13,
    TOVA_PAGEEVENT_TYPEID_ERROR = 15,
    TOVA_PAGEEVENT_TYPEID_CHANGE = 17,
    TOVA_PAGEEVENT_TYPEID_SUBMIT = 18,
    TOVA_PAGEEVENT_TYPEID_RESET = 19,
    TOVA_PAGEEVENT_TYPEID_FOCUS = 20,
    TOVA_PAGEEVENT_TYPEID_BLUR = 21,
    TOVA_PAGEEVENT_TYPEID_KEYPRESS = 26,
    TOVA_PAGEEVENT_TYPEID_KEYDOWN = 27,
    TOVA_PAGEEVENT_TYPEID_KEYUP = 28,
    TOVA_PAGEEVENT_TYPEID_SCRIPT_SCHEME = 29,
    TOVA_PAGEEVENT_TYPEID_DOMMOUSESCROLL = 32,
    TOVA_PAGEEVENT_TYPEID_USER = 33,
    TOVA_PAGEEVENT_TYPES = 34,
};
// Page event flags: both of the prevented pair mean the default action is
// prevented; the element flag says the element item stands for the target.
enum : uint32_t {
    kPageEvent_PreventedA = 0x2,
    kPageEvent_PreventedB = 0x8,
    kPageEvent_ElementIsTarget = 0x100,
};

struct TPageEvent {
    int32_t fType;
    TPageFocusTarget* fTarget;  // the event target, none
    uint32_t fFlags;
    tova_pix fParamHolderPix;
    int32_t fKeyCode;
    int32_t fChar;
    int32_t fModifiers;
    int32_t fX;
    int32_t fY;
    int32_t fButton;
    int32_t fData;
    int32_t fDetail;
    // Events of a page input: the option (index, -1 none) or option group
    // (none: 0) of a select list the event is for.
    int32_t fOptionIndex;
    uintptr_t fOptionGroup;
};
// The page event type of a pointer event of the window system
// (TOVA_AWSEVENT_MOUSE_DOWN to _TYPE9), -1 for any other kind.
int32_t TPageEvent_PointerTypeOf(int32_t aws_type);
// A key as a page's scripts and plug-ins read it: a typed character
// (a keypress) is its own key code and character; another key is its code
// less the window system's base (enter is 13) and has no character. The
// modifiers stay as they came.
void TPageDepot_TranslateKey(int32_t type, int32_t key_code, int32_t character, int32_t modifiers, int32_t* out_key,
                             int32_t* out_character, int32_t* out_modifiers);

// The page's event dispatch state: the pane whose page dispatches.
struct TPageEventBag {
    TBrowserPane* fPane;
};

using TPageEventHookProc = int32_t (*)(void* user, TPageEventBag* bag, TPageEvent* event, uintptr_t element,
                                       uintptr_t embed);
// The page editor class's default-action hook of the browser (none: nil).
void TBrowser_SetPageEventHook(TBrowser* browser, TPageEventHookProc proc, void* user);
TPageEventHookProc TBrowser_PageEventHook(const TBrowser* browser, void** outUser);
// The end of a page event's dispatch: the hook's answer, 0 without a hook.
int32_t TPageDepot_CallDefaultAction(TPageEventBag* bag, TPageEvent* event, uintptr_t element, uintptr_t embed);
