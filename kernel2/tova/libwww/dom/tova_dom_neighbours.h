// What the DOM binding takes from neighbours not built yet, in their
// simplest working form, each under its owner's names:
//  - the page's script side in the depot (a pane's document, URL, frames,
//    listener store and running event dispatch);
//  - the element descriptors of the outline (an element's interface);
//  - the attribute and method tables of the level-2 module's stand-in
//    rows where its own are not there yet;
#pragma once

#include "tova/libwww/dom/tova_dom1_attr.h"
#include "tova/libwww/dom/tova_dom_bind.h"
#include "tova/libwww/dom/tova_dom_engine.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

// ---- The page's script side ----------------------------------------------------------------
// A listener of the page: a script function that one event type runs on one
// outline item (nil: the page level).
enum : uint16_t {
    TOVA_DOM_LISTENER_SCRIPT_FUNCTION = 0x1,
    TOVA_DOM_LISTENER_CAPTURE = 0x8,
};
// The item of the listeners the page keeps for itself while its event tree
// has no page-level target yet (that target's listeners have item nil).
inline constexpr tova_pix TOVA_DOM_PAGE_OWN_LISTENERS = tova_pix(0xFFFFFFFFu);
struct TDOMPageListener {
    tova_pix fItem;
    int32_t fEventId;
    uint16_t fFlags;
    TJSObject fFunction;  // holds one collector lock while set
    TDOMPageListener* fNext;
};
// A running event dispatch: bit 4 stops propagation, bit 8 cancels the default action.
enum : uint32_t {
    TOVA_DOM_DISPATCH_STOP = 0x4,
    TOVA_DOM_DISPATCH_PREVENT = 0x8,
};
struct TDOMDispatch {
    TJSThread* fState;
    TJSObject fEvent;
    uint32_t fFlags;
    TDOMDispatch* fOuter;
};

// Pane flags the frame walks read.
enum : uint32_t {
    TOVA_DOM_PANE_SKIPPED = 0x8,
    TOVA_DOM_PANE_CLOSED_SUBTREE = 0x4,
    TOVA_DOM_PANE_NO_LAYOUT = 0x200,        // the page flag that suppresses layout
    TOVA_DOM_PANE_HIDDEN_URL = 0x400000,    // the content flag of pages whose URL is not shown
};

// ---- Page inputs (the depot's form controls) ------------------------------------------------------
enum : int32_t {
    TOVA_PAGEINPUT_TEXT = 0,
    TOVA_PAGEINPUT_PASSWORD = 1,
    TOVA_PAGEINPUT_CHECKBOX = 2,
    TOVA_PAGEINPUT_RADIO = 3,
    TOVA_PAGEINPUT_SUBMIT = 4,
    TOVA_PAGEINPUT_TEXTAREA = 6,
    TOVA_PAGEINPUT_FILE = 10,
    TOVA_PAGEINPUT_SELECT = 11,
    TOVA_PAGEINPUT_OPTION = 12,
};
// Write modes of the page input layer.
enum : int32_t {
    TOVA_PAGEINPUT_MODE_DEFAULT = 2,
    TOVA_PAGEINPUT_MODE_CURRENT = 5,
    TOVA_PAGEINPUT_MODE_CURRENT_SETTING = 13,
};
inline constexpr int32_t TOVA_PAGEINPUT_TEXT_MAX = 64;
struct TDOMPageInput {
    int32_t fType;
    tova_pix fItem;
    char fText[TOVA_PAGEINPUT_TEXT_MAX];     // current text
    char fDefault[TOVA_PAGEINPUT_TEXT_MAX];  // default text
    tova_bool fChecked, fDefaultChecked;     // checkbox and radio; option: selected
    TDOMPageInput* fNextOption;              // select: its first option; option: the next
    int32_t fLastMode;                       // the mode of the last write
    int32_t fChanges;                        // how often the select was reported as changed
    uint32_t fStates;                        // bit n: control state n (7 disabled, 8 option disabled, 10 read-only)
    int32_t fMaxLength;                      // state 11
    int32_t fTextSelections;                 // state 12: how often its text was selected
};
// Control states.
enum : int32_t {
    TOVA_PAGEINPUT_STATE_DISABLED = 7,
    TOVA_PAGEINPUT_STATE_OPTION_DISABLED = 8,
    TOVA_PAGEINPUT_STATE_READONLY = 10,
    TOVA_PAGEINPUT_STATE_MAXLENGTH = 11,
    TOVA_PAGEINPUT_STATE_SELECT = 12,
};
enum : int32_t {
    TOVA_PAGEFORM_METHOD_GET = 1,
    TOVA_PAGEFORM_METHOD_POST = 3,
};
// The depot's form record.
struct TDOMPageForm {
    tova_pix fItem;
    char fAction[TOVA_PAGEINPUT_TEXT_MAX];
    char fTarget[TOVA_PAGEINPUT_TEXT_MAX];
    int32_t fMethod;
};

struct TDOMPageEvent;
struct TDOMPane {
    TPageOutline* fOutline;  // the document, nil until there is one
    const char* fURL;        // nil: none
    const char* fBase;       // nil: the URL
    const char* fName;
    const char* fFragment;  // the separately kept fragment text, nil when none
    uint32_t fFlags;
    TDOMBind* fBind;  // the page's own binding, nil when none
    TDOMPane* fFirstChild;
    TDOMPane* fNextSibling;
    TDOMPageListener* fListeners;
    tova_bool fHasPageTarget;  // the page's event tree has its page-level target
    TDOMDispatch* fDispatch;  // the innermost running dispatch, nil when none
    int32_t fScrollX, fScrollY;
    tova_bool fHasScriptEngine;
    // The host's key translation: key code, character code, modifier bits.
    void (*fKeyCode)(const TDOMPageEvent* event, int32_t* key, int32_t* character, uint32_t* modifiers);
    // The page input of a form-control item, nil when not made yet.
    TDOMPageInput* (*fInputOf)(TDOMPane* pane, tova_pix item);
    TDOMPageForm* (*fFormOf)(TDOMPane* pane, tova_pix item);
    tova_bool fTextareaSetting;  // the page's setting that writes type-6 controls in mode 13
    // Where a script's new URL for the pane goes (the navigation is the browser's).
    void (*fNavigate)(TDOMPane* pane, const char* url, int32_t length);
    struct TDOMPaneBrowser* fBrowser;  // the browser pane's fields (tova_dom0_neighbours.h), nil: none
    struct TPageEditor* fEditor;       // the page's layout tree, nil: none
};

// Selects the radio: the others of its name in its form are cleared.
void TDOMPageInput_SelectRadio(TDOMPane* pane, TDOMPageInput* radio);

// The listener of the item and event id; nil when none (make: a new one, nil without memory).
TDOMPageListener* TDOMPane_FindListener(TDOMPane* pane, tova_pix item, int32_t event_id, tova_bool make);
// A new listener at the end of the store (it runs after the others); nil without memory.
TDOMPageListener* TDOMPane_AddListener(TDOMPane* pane, tova_pix item, int32_t event_id, uint16_t flags);
// Unlocks every listener's function and frees the store.
void TDOMPane_ReleaseListeners(TDOMPane* pane, TJSClass* engine);
// Runs the listeners of the event in capture order from the document root
// down to the target's parent, then the target's, then in bubble order back
// up while the event bubbles, each with the event object as argument and its
// item's object as this; a listener that stops propagation ends the walk
// after its item. Answers the dispatch flags.
uint32_t TDOMPane_DispatchEvent(TDOMPane* pane, TDOMBind* bind, TJSObject event, int32_t event_id, tova_bool bubbles,
                                tova_pix target);

// ---- Element descriptors -----------------------------------------------------------------------
// The interface of an element (Element for a name no table knows).
int32_t TDOMNeighbour_ElementInterface(TPageOutline* outline, tova_pix item);

// ---- Interface modules -------------------------------------------------------------------------
const TDOMMethodRecord* DOM2_LookupMethod(const char* name, int32_t length, int32_t id);
extern const TDOMIfModule kDOM0_Module;
extern const TDOMIfModule kDOM2_Module;

}  // namespace tova2
