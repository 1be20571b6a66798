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

// The key the user pressed as an access key of the pane's page: the first
// focus target whose key matches, letters of either case alike (a label's
// target stands for the control it labels), gets the focus; pressed again
// while it holds the focus, the element is activated. 1 when a target
// matched, 0 when none did or the page is not ready for it.
int32_t TPageEditor_AccessKey(TPageEditor* editor, int32_t key);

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
