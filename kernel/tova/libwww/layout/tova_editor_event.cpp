#include "tova/libwww/layout/tova_editor_event.h"

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_item.h"

tova_pix TPageEditor_LabelControl(TPageEditor* editor, TPageDepot* depot, tova_pix label)
{
    const TFixedString id = TFixedString(TPageDepot_ReadListener(depot, label).fValue);
    if (!id || !editor->fPane) return tova_pix_nil;
    const char* text = static_cast<const char*>(tova_std_handle_lock(id)) + TOVA_FIXEDSTRING_TEXT;
    const tova_pix node = TBrowserPane_GetElementById(editor->fPane, text, TFixedString_Length(id), nullptr);
    tova_std_handle_unlock(id);
    return TPageEditor_ElementOfDocNode(editor, node);
}

tova_pix TPageEditor_KeyFocusElement(TPageEditor* editor)
{
    TPageDepot* depot = editor->fPageDepot;
    TPageFocusTarget* focused = editor->fPane ? TBrowserPane_FocusedTarget(editor->fPane) : nullptr;
    const tova_pix target = focused && depot ? TPageDepot_TakenTargetPix(editor->fPane, focused) : tova_pix_nil;
    if (target && !(TPageDepot_ReadEventTarget(depot, target).fFlag & TOVA_EVENTTARGET_DETACHED))
        if (const uintptr_t element = TPageDepot_ReadEventTarget(depot, target).fLayoutElement) return tova_pix(element);
    return editor->fElementRoot;
}

tova_bool TPageEditor_SendKeyEvents(TPageEditor* editor, const TPageEvent* event, uintptr_t input)
{
    TPageDepot* depot = editor->fPageDepot;
    const int32_t type = event->fType;
    if (!depot || !depot->fEventTree || !editor->fContextRoot ||
        (type != TOVA_PAGEEVENT_KEYDOWN && type != TOVA_PAGEEVENT_KEYPRESS && type != TOVA_PAGEEVENT_KEYUP))
        return tova_false;
    const bool from_control = (event->fFlags & kPageEvent_ElementIsTarget) != 0;
    uintptr_t target = 0;
    if (from_control) {
        const tova_pix control = tova_pix(input);
        if (!TPageDepot_IsPageInput(depot, control) ||
            (TPageDepot_ReadInput(depot, control).fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED))
            return tova_false;
        const tova_pix t = TPageDepot_InputEventTarget(depot, control);
        target = t ? TPageDepot_ReadEventTarget(depot, t).fLayoutElement : 0;
    } else {
        target = uintptr_t(TPageEditor_KeyFocusElement(editor));
    }
    // A key of an option group is the browser's at once: its event cannot carry the group.
    if (!target || event->fOptionGroup) return tova_false;
    auto post = [&](int32_t id, bool last) {
        const TPageEventType* kind = TPageEventType_Of(id);
        TPageEventRecord record{};
        record.fEventType = kind;
        record.fFlags = kind->fFlags;
        record.fTarget = target;
        record.fParamHolderPix = event->fParamHolderPix;
        record.fPositions[0] = event->fKeyCode;
        record.fPositions[1] = event->fChar;
        record.fPositions[2] = event->fModifiers;
        record.fPositions[3] = event->fOptionIndex;
        // The control the key was typed in, for Enter's submission.
        record.fWords[0] = from_control ? int32_t(uint32_t(input)) : 0;
        record.fWords[1] = last ? TOVA_KEYEVENT_BROWSER_ACTS : 0;
        return TPageDepot_PostEvent(depot, &record, tova_pix_nil) == 1;
    };
    constexpr int32_t kNoKey = 0x10000;
    if (type == TOVA_PAGEEVENT_KEYPRESS && event->fKeyCode != kNoKey) (void)post(TOVA_PAGEEVENT_KEYDOWN, false);
    return post(type, true) ? tova_true : tova_false;
}

void TPageEditor_BrowserKeyAction(TPageDepot* depot, const TPageEventRecord* event)
{
    if (!(event->fWords[1] & TOVA_KEYEVENT_BROWSER_ACTS) || !depot->fPane || !event->fEventType)
        return;
    TPageEvent key{};
    key.fType = event->fEventType->fID;
    key.fKeyCode = event->fPositions[0];
    key.fChar = event->fPositions[1];
    key.fModifiers = event->fPositions[2];
    key.fOptionIndex = event->fPositions[3];
    key.fParamHolderPix = event->fParamHolderPix;
    key.fTarget = TBrowserPane_FocusedTarget(depot->fPane);
    const uintptr_t input = uintptr_t(uint32_t(event->fWords[0]));
    if (input) key.fFlags |= kPageEvent_ElementIsTarget;
    const uint32_t cancelled = TOVA_PAGEEVENT_PREVENTED | TOVA_PAGEEVENT_CANCELABLE;
    if ((event->fFlags & cancelled) == cancelled) key.fFlags |= kPageEvent_PreventedA | kPageEvent_PreventedB;
    TPageEventBag bag{depot->fPane};
    (void)TPageDepot_CallDefaultAction(&bag, &key, input, 0);
}
