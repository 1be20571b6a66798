#include "tova/libwww/layout/tova_editor_event.h"

#include <climits>
#include <cstring>
#include <iterator>

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tova_browser_winpage.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winselect.h"
#include "tova/libwww/css/tova_style.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_editor_form.h"
#include "tova/libwww/layout/tova_editor_input.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_selection.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"

tova_pix TPageEditor_LabelControl(TPageEditor* editor, TPageDepot* depot, tova_pix label)
{
    const TFixedString id = TFixedString{uint32_t(TPageDepot_ReadListener(depot, label).fValue)};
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

tova_bool TPageEditor_InitPageEvent(TPageEventRecord* out, const TPageEvent* window_event, int32_t type_id)
{
    *out = TPageEventRecord{};
    const TPageEventType* kind = TPageEventType_Of(type_id);
    if (!kind)
        return tova_false;
    out->fEventType = kind;
    out->fFlags = kind->fFlags;
    if (!window_event)
        return tova_true;
    out->fParamHolderPix = window_event->fParamHolderPix;
    out->fModifiers = window_event->fModifiers;
    if (window_event->fFlags & kPageEvent_ElementIsTarget) {
        out->fFlags |= TOVA_PAGEEVENT_FROM_CONTROL;
        if (window_event->fOptionIndex >= 0)
            out->fFlags |= TOVA_PAGEEVENT_WITH_OPTION;
        else if (window_event->fOptionGroup)
            out->fFlags |= TOVA_PAGEEVENT_WITH_GROUP;
    }
    const bool key = type_id == TOVA_PAGEEVENT_TYPEID_KEYDOWN || type_id == TOVA_PAGEEVENT_TYPEID_KEYPRESS ||
                     type_id == TOVA_PAGEEVENT_TYPEID_KEYUP;
    out->fPositions[0] = key ? window_event->fKeyCode : window_event->fX;
    out->fPositions[1] = key ? window_event->fChar : window_event->fY;
    if (key) out->fPositions[2] = window_event->fModifiers;
    if (!key) {
        out->fButton = window_event->fButton;
        out->fWheelDelta = window_event->fData;
        out->fDetail = window_event->fDetail;
    }
    return tova_true;
}

void TPageEditor_ForwardWindowEvent(TPageEditor* editor, const TAWSEvent* window_event, uintptr_t item)
{
    TBrowserPane* pane = editor ? editor->fPane : nullptr;
    if (!pane || !window_event)
        return;
    constexpr int32_t kNoKey = 0x10000, kNoCharacter = 0xFFFF;
    TPageEvent event{};
    event.fModifiers = window_event->fModifiers;
    event.fOptionIndex = -1;
    TPageEventBag bag{pane};
    auto hand = [&](int32_t type) {
        event.fType = type;
        (void)TPageDepot_CallDefaultAction(&bag, &event, 0, item);
    };
    const int32_t kind = window_event->fType;
    if (kind == TOVA_AWSEVENT_KEY_PRESS || kind == TOVA_AWSEVENT_KEY_RELEASE) {
        event.fKeyCode = window_event->fKeyCode;
        event.fChar = window_event->fCharacter;
        if (kind == TOVA_AWSEVENT_KEY_RELEASE) {
            if (event.fKeyCode != kNoKey) hand(TOVA_PAGEEVENT_TYPEID_KEYUP);
            return;
        }
        if (event.fKeyCode != kNoKey) hand(TOVA_PAGEEVENT_TYPEID_KEYDOWN);
        if (event.fChar != kNoCharacter) hand(TOVA_PAGEEVENT_TYPEID_KEYPRESS);
        return;
    }
    const int32_t type = TPageEvent_PointerTypeOf(kind);
    TOVA_ASSERT_MSG(type >= 0, "a forwarded window event of no page event's kind");
    if (type < 0)
        return;
    event.fX = window_event->fX;
    event.fY = window_event->fY;
    event.fButton = window_event->fButton;
    event.fData = window_event->fValue1;
    event.fDetail = window_event->fValue2;
    hand(type);
}

int32_t TPageEditor_SendPageEventAfter(TPageEditor* editor, tova_pix target, TPageEventRecord* event, tova_pix related,
                                       tova_pix before)
{
    event->fTarget = uintptr_t(target);
    event->fWords[TOVA_PAGEEVENT_WORD_RELATED] = int32_t(uint32_t(related));
    return editor->fPageDepot ? TPageDepot_PostEvent(editor->fPageDepot, event, before) : 0;
}

int32_t TPageEditor_SendTypedEvent(TPageEditor* editor, tova_pix event_target, int32_t type_id)
{
    TPageDepot* depot = editor->fPageDepot;
    const uintptr_t element = depot && event_target ? TPageDepot_ReadEventTarget(depot, event_target).fLayoutElement : 0;
    TPageEventRecord event{};
    if (!element || !TPageEditor_InitPageEvent(&event, nullptr, type_id))
        return 0;
    return TPageEditor_SendPageEventAfter(editor, tova_pix(element), &event, tova_pix_nil);
}

void TPageEditor_SendOrDefault(TPageEditor* editor, tova_pix target, TPageEventRecord* event)
{
    if (target)
        (void)TPageEditor_SendPageEventAfter(editor, target, event, tova_pix_nil);
    else if (editor->fPageDepot)
        (void)TPageEditor_DefaultAction(editor, editor->fPageDepot, event);
}

tova_bool TPageEditor_SendKeyEvents(TPageEditor* editor, const TPageEvent* event, uintptr_t input)
{
    TPageDepot* depot = editor->fPageDepot;
    const int32_t type = event->fType;
    if (!depot || !depot->fEventTree || !editor->fContextRoot ||
        (type != TOVA_PAGEEVENT_TYPEID_KEYDOWN && type != TOVA_PAGEEVENT_TYPEID_KEYPRESS &&
         type != TOVA_PAGEEVENT_TYPEID_KEYUP))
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
        TPageEventRecord record{};
        (void)TPageEditor_InitPageEvent(&record, event, id);
        record.fTarget = target;
        record.fPositions[3] = event->fOptionIndex;
        // The control the key was typed in, for Enter's submission.
        record.fWords[0] = from_control ? int32_t(uint32_t(input)) : 0;
        record.fWords[1] = last ? TOVA_KEYEVENT_BROWSER_ACTS : 0;
        return TPageDepot_PostEvent(depot, &record, tova_pix_nil) == 1;
    };
    constexpr int32_t kNoKey = 0x10000;
    if (type == TOVA_PAGEEVENT_TYPEID_KEYPRESS && event->fKeyCode != kNoKey)
        (void)post(TOVA_PAGEEVENT_TYPEID_KEYDOWN, false);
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

namespace {

// The pane a frame's element shows, down through nested framesets to the
// frame chosen there.
TBrowserPane* FramePaneOf(TPageEditor* editor, tova_pix element)
{
    TPageDepot* depot = editor->fPageDepot;
    const tova_pix node = TPageEditor_Read(editor, element, &TEditorElement::fDocNode);
    const tova_pix frame = node ? TPageDepot_FindFrameOfElement(depot, node) : tova_pix_nil;
    TBrowserPane* pane = frame ? TPageDepot_ReadFrame(depot, frame).fFramePane : nullptr;
    while (pane && !pane->fPageContent && (TBrowserPane_Flags(pane) & (TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST))) {
        TBrowserPane* chosen = pane->fFirstChild;
        TBrowserPane* selected = TBrowserWindow_SelectedPane(TBrowserPane_Window(pane));
        for (TBrowserPane* child = pane->fFirstChild; child; child = child->fNextSibling)
            if (child == selected)
                chosen = child;
        if (!chosen)
            break;
        pane = chosen;
    }
    return pane;
}

void ActivateFrame(TPageEditor* editor, tova_pix element)
{
    TBrowserPane* pane = FramePaneOf(editor, element);
    TBrowserWindow* window = pane ? TBrowserPane_Window(pane) : nullptr;
    if (!window)
        return;
    // A focus the frame's view no longer shows is not handed back.
    TPageFocusTarget* focused = TBrowserPane_FocusedTarget(pane);
    if (focused && (focused->fRect.fWidth <= 0 || focused->fRect.fHeight <= 0))
        focused = nullptr;
    (void)TBrowserWindow_ChangeFocus(window, pane, focused, 0, 0, 0);
}

void ActivatePlugin(TPageEditor* editor, tova_pix element)
{
    TBrowser* browser = editor->fPane ? TBrowserPane_Browser(editor->fPane) : nullptr;
    if (const tova_pix instance = browser ? TNSPlugin_InstanceOfElement(editor, element) : tova_pix_nil)
        TNSPlugin_ActivateEmbedWindow(&browser->fPlugins, instance);
}

}  // namespace

void TPageEditor_Activate(TPageEditor* editor, tova_pix element, tova_pix, const TPageEventRecord* event)
{
    TPageDepot* depot = editor ? editor->fPageDepot : nullptr;
    const tova_pix target = depot && element ? TPageEditor_Read(editor, element, &TEditorElement::fEventTarget)
                                             : tova_pix_nil;
    if (!target)
        return;
    const uint32_t flags = TPageDepot_ReadEventTarget(depot, target).fFlag;
    // A key typed in a list control carries the option it picks: its click chooses it.
    const bool option = event && (event->fFlags & (TOVA_PAGEEVENT_WITH_OPTION | TOVA_PAGEEVENT_WITH_GROUP));
    if ((flags & (TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED)) || option)
        (void)TPageDepot_SendElementEvent(depot, element, TOVA_PAGEEVENT_TYPEID_CLICK);
    else if (flags & (TOVA_EVENTTARGET_CONTROL | TOVA_EVENTTARGET_BUTTON))
        TPageEditor_NotifyElementInput(editor, uintptr_t(target), nullptr, tova_true);
    else if (flags & TOVA_EVENTTARGET_FRAME)
        ActivateFrame(editor, element);
    else if (flags & TOVA_EVENTTARGET_EMBED)
        ActivatePlugin(editor, element);
    else
        (void)TPageDepot_SendElementEvent(depot, element, TOVA_PAGEEVENT_TYPEID_DOMACTIVATE);
}

void TPageEditor_KeyPressDefaultAction(TPageEditor* editor, const TPageEventRecord* event)
{
    TPageDepot* depot = editor ? editor->fPageDepot : nullptr;
    const uint32_t cancelled = TOVA_PAGEEVENT_PREVENTED | TOVA_PAGEEVENT_CANCELABLE;
    if (!depot || (event->fFlags & cancelled) == cancelled || !event->fTarget)
        return;
    const int32_t character = event->fPositions[1];
    if (character != '\r' && character != '\n')
        return;
    // The host's select key activates a focused link or control itself: only
    // a text field's end of line is the page's to act on.
    const tova_pix button = TPageDepot_FormSubmitInput(depot, tova_pix(uint32_t(event->fWords[0])));
    const tova_pix target = button ? TPageDepot_InputEventTarget(depot, button) : tova_pix_nil;
    if (const uintptr_t element = target ? TPageDepot_ReadEventTarget(depot, target).fLayoutElement : 0)
        TPageEditor_Activate(editor, tova_pix(element), button, nullptr);
}

namespace {

bool IsButtonInput(int32_t type)
{
    return type == TOVA_PAGEINPUT_SUBMIT || type == TOVA_PAGEINPUT_RESET || type == TOVA_PAGEINPUT_IMAGE;
}

int32_t FoldAccessKey(int32_t key)
{
    return key >= 0 && key <= 255 ? int32_t(tova_tolower(uint8_t(key))) : key;
}

// The target an access key bound to an event target moves the focus to:
// a label's is its control's.
tova_pix AccessKeyTarget(TPageDepot* depot, tova_pix target)
{
    const tova_pix label = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_LABEL);
    if (!label) return target;
    const TPageEventTree* tree = depot->fEventTree;
    const uintptr_t control = TPageDepot_LabelledElement(depot, label);
    return control && tree ? tree->fEventTarget(tree->fUser, control) : tova_pix_nil;
}

}  // namespace

int32_t TPageEditor_AccessKey(TPageEditor* editor, int32_t key)
{
    TBrowserPane* pane = editor ? editor->fPane : nullptr;
    TPageDepot* depot = editor ? editor->fPageDepot : nullptr;
    TBrowserWindow* window = pane ? TBrowserPane_Window(pane) : nullptr;
    TPageFocusState* state = depot && window && editor->fContextRoot ? TPageDepot_FocusState(pane) : nullptr;
    // Key 0 stands for "no key" in the event targets' records, so it binds nothing.
    if (!state || state->fSelectImageMode || key <= 0 || !depot->fFocusTargetRoot)
        return 0;
    const int32_t folded = FoldAccessKey(key);
    constexpr uint32_t kBarred = TOVA_EVENTTARGET_SILENT | TOVA_EVENTTARGET_NOTFOCUSABLE | TOVA_EVENTTARGET_DETACHED;
    TPageFocusTarget* found = nullptr;
    TPageFocusTarget* empty_area = nullptr;  // an area without bounds, taken when no other target has the key
    for (tova_pix p = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); p && !found;
         p = TTree_Next(&depot->fTree, p)) {
        if (FoldAccessKey(TPageDepot_ReadEventTarget(depot, p).fReserved) != folded) continue;
        const tova_pix target = AccessKeyTarget(depot, p);
        const uint32_t flags = target ? TPageDepot_ReadEventTarget(depot, target).fFlag : 0;
        if (!(flags & TOVA_EVENTTARGET_FOCUSABLE) || (flags & kBarred)) continue;
        TPageFocusTarget* taken = TPageDepot_TakenTargetOf(pane, target, tova_false);
        if (!taken || taken->fHidden) continue;
        if (!(flags & TOVA_EVENTTARGET_MAPAREA) || !(flags & TOVA_EVENTTARGET_EMPTY))
            found = taken;
        else if (!empty_area)
            empty_area = taken;
    }
    if (!found) found = empty_area;
    if (!found)
        return 0;
    constexpr int32_t kScroll = kChangeFocus_ScrollIntoView | kChangeFocus_ScrollEnclosing;
    if (window->fBrowser && window->fBrowser->fAccessKeyActivates && IsButtonInput(found->fInputType)) {
        (void)TBrowserWindow_ChangeFocus(window, pane, found, 0, 0, kScroll);
        return 1;
    }
    TBrowserPane* pane_before = TBrowserWindow_FocusedPane(window);
    const TPageFocusTarget* before = TBrowserPane_FocusedTarget(pane_before);
    // The focus events may remake the pane's targets: what was matched is
    // kept by its depot target and element, not by its record.
    const tova_pix matched = TPageDepot_TakenTargetPix(pane, found);
    const uintptr_t element = found->fItem;
    const bool has_input = found->fInputType >= 0;
    (void)TBrowserWindow_ChangeFocus(window, pane, found, 0, 0,
                                     kScroll | kChangeFocus_ActivateTextInput | kChangeFocus_ActNow);
    if (TBrowserWindow_FocusedPane(window) != pane_before || TBrowserPane_FocusedTarget(pane_before) != before)
        return 1;
    if (has_input)
        TPageEditor_NotifyElementInput(editor, element, nullptr, tova_true);
    else if (const TPageFocusTarget* again = TPageDepot_TakenTargetOf(pane, matched, tova_false))
        (void)TPageDepot_SendFocusTargetEvent(pane, again, TOVA_PAGEEVENT_TYPEID_CLICK);
    return 1;
}

// ---- The pointer ------------------------------------------------------------------------------

namespace {

// The display's cursor shapes, by their cursor ids.
constexpr const char* kCursorKeywords[] = {
    "default",  "crosshair",  "pointer",  "move",          "e-resize",      "ne-resize",   "nw-resize",
    "n-resize", "se-resize",  "sw-resize", "s-resize",     "w-resize",      "text",        "wait",
    "progress", "help",       "none",     "context-menu",  "cell",          "vertical-text", "alias",
    "copy",     "no-drop",    "not-allowed", "ew-resize",  "ns-resize",     "nesw-resize", "nwse-resize",
    "col-resize", "row-resize", "all-scroll", "hand",      "grab",          "grabbing",    "zoom-in",
    "zoom-out"};
constexpr int32_t kCursorOther = 255;

tova_pix ParentElement(TPageEditor* editor, tova_pix element)
{
    const tova_pix parent = TTree_Parent(&editor->fTree, element);
    return parent && TPageEditor_ItemTypeID(editor, parent) == TOVA_EDITOR_TYPEID_ELEMENT ? parent : tova_pix_nil;
}

}  // namespace

int32_t TPageEditor_CursorShape(TPageEditor* editor, tova_pix element)
{
    if (!element)
        return -1;
    const char* keyword = CSSKeyword_OfStyleEnum(TPageEditor_Read(editor, element, &TEditorElement::fCursor));
    for (int32_t id = 0; id < int32_t(std::size(kCursorKeywords)); ++id)
        if (std::strcmp(keyword, kCursorKeywords[id]) == 0)
            return id;
    return kCursorOther;
}

int32_t TPageEditor_UpdateCursor(TPageEditor* editor, tova_pix element, tova_pix item)
{
    constexpr int32_t kDefault = 0, kPointer = 2;
    TPageDepot* depot = editor->fPageDepot;
    if (!depot)
        return kDefault;
    if (item && TPageEditor_ItemTypeID(editor, item) == TOVA_EDITOR_TYPEID_IMAGE)
        if (const tova_pix image = TPageEditor_Read(editor, item, &TEditorImage::fPageImage))
            if (TPageDepot_ReadPageImage(depot, image).fPageImageFlag & TOVA_PAGEIMAGE_IMAGEINPUT)
                return kPointer;
    for (tova_pix el = element; el && el != editor->fElementRoot; el = ParentElement(editor, el)) {
        const tova_pix target = TPageEditor_Read(editor, el, &TEditorElement::fEventTarget);
        if (target && (TPageDepot_ReadEventTarget(depot, target).fFlag &
                       (TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED)) &&
            TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC))
            return kPointer;
    }
    return kDefault;
}

int32_t TPageEditor_PointerKind(TPageEditor* editor, tova_pix item, tova_pix element, tova_bool from_control)
{
    if (!item)
        return TOVA_POINTERKIND_ORDINARY;
    if (from_control)
        return TOVA_POINTERKIND_CONTROL;
    const int32_t type = TPageEditor_ItemTypeID(editor, item);
    if (type == TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
        return TOVA_POINTERKIND_TEXT;
    TPageDepot* depot = editor->fPageDepot;
    if (type == TOVA_EDITOR_TYPEID_IMAGE && depot)
        if (const tova_pix image = TPageEditor_Read(editor, item, &TEditorImage::fPageImage))
            if (TPageDepot_ReadPageImage(depot, image).fPageImageFlag & TOVA_PAGEIMAGE_IMAGEINPUT)
                return TOVA_POINTERKIND_LINK;
    for (tova_pix el = element; el && el != editor->fElementRoot; el = ParentElement(editor, el)) {
        const TEditorElement record = TPageEditor_CopyOf<TEditorElement>(editor, el);
        if (record.fElementFlag & (TOVA_EDITOR_ELEM_FLAG_UNVISITED | TOVA_EDITOR_ELEM_FLAG_VISITED))
            return TOVA_POINTERKIND_LINK;
        if (!record.fEventTarget || !depot)
            continue;
        const uint32_t flags = TPageDepot_ReadEventTarget(depot, record.fEventTarget).fFlag;
        if ((flags & (TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED)) &&
            TPageDepot_FindListener(depot, record.fEventTarget, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_SRC))
            return TOVA_POINTERKIND_LINK;
        if ((flags & TOVA_EVENTTARGET_BUTTON) && !(flags & TOVA_EVENTTARGET_SILENT))
            break;
    }
    return TOVA_POINTERKIND_ORDINARY;
}

void TPageEditor_SetCursorPageInput(TPageEditor* editor, tova_pix input, int32_t count, int32_t pointer_kind,
                                    uint32_t reference)
{
    editor->fCursorPageInputPix = input;
    editor->fCursorCount = count;
    editor->fCursorPosition = pointer_kind;
    editor->fCursorRef = reference;
    if (TBrowserWindow* window = editor->fPane ? TBrowserPane_Window(editor->fPane) : nullptr)
        window->fTextInputPane = editor->fPane;
}

void TPageEditor_ClearCursorPageInput(TPageEditor* editor)
{
    editor->fCursorPageInputPix = tova_pix_nil;
    editor->fCursorCount = 0;
    editor->fCursorPosition = -2;
    editor->fCursorRef = 0;
}

namespace {

TPageEditor* EditorOfPane(TBrowserPane* pane)
{
    TPageLayout* layout = pane ? TBrowserPane_PageLayout(pane) : nullptr;
    return layout ? &layout->fEditor : nullptr;
}

// The text input under the pointer moves to this pane's editor: the
// window's other text-input pane lets go of its own.
void FollowTextInput(TPageEditor* editor, tova_pix under, tova_pix control)
{
    TBrowserWindow* window = editor->fPane ? TBrowserPane_Window(editor->fPane) : nullptr;
    if (!window)
        return;
    if (window->fTextInputPane == editor->fPane && editor->fCursorPageInputPix == under && editor->fCursorCount == 0)
        return;
    if (window->fTextInputPane != editor->fPane)
        if (TPageEditor* other = EditorOfPane(window->fTextInputPane))
            TPageEditor_ClearCursorPageInput(other);
    TPageEditor_SetCursorPageInput(editor, control, 0, -2, 0);
}

}  // namespace

tova_pix TPageEditor_ControlElement(TPageEditor* editor, tova_pix input, tova_pix* out_inline)
{
    TPageDepot* depot = editor->fPageDepot;
    if (out_inline) *out_inline = tova_pix_nil;
    const tova_pix target = depot && input && TPageDepot_IsPageInput(depot, input)
                                ? TPageDepot_InputEventTarget(depot, input)
                                : tova_pix_nil;
    const tova_pix element = target ? tova_pix(TPageDepot_ReadEventTarget(depot, target).fLayoutElement) : tova_pix_nil;
    if (!element || TPageEditor_ItemTypeID(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT) return tova_pix_nil;
    const tova_pix box = TPageEditor_Read(editor, element, &TEditorElement::fBox);
    if (out_inline && box && TPageEditor_ItemTypeID(editor, box) == TOVA_EDITOR_TYPEID_INLINE) *out_inline = box;
    return element;
}

namespace {

// The page origin of a native control's box: where its inline's content is placed.
bool ControlOrigin(TPageEditor* editor, tova_pix inline_item, int32_t* out_x, int32_t* out_y)
{
    const tova_pix content = inline_item ? TPageEditor_Read(editor, inline_item, &TEditorInline::fContent) : tova_pix_nil;
    if (!content) return false;
    const TRect rect = TPageEditor_Read(editor, content, &TEditorReplaced::fRect);
    int32_t px = 0, py = 0;
    if (rect.fY == INT_MIN || !TPageEditor_LineItemOrigin(editor, content, &px, &py)) return false;
    *out_x = px + rect.fX;
    *out_y = py + rect.fY;
    return true;
}

// The window, item, page and screen pairs of a pointer event; the item
// pair counts from `item_x`, `item_y` in the view. A native control's
// event is relative to the control: the control's origin moves the others.
void FillPositions(TPageEditor* editor, const TPageEvent* event, int32_t item_x, int32_t item_y, const int32_t* origin,
                   TPageEventRecord* out)
{
    const int32_t scroll_x = editor->fPageLayout ? editor->fPageLayout->fScrollX : 0;
    const int32_t scroll_y = editor->fPageLayout ? editor->fPageLayout->fScrollY : 0;
    // The host's places are any int32: a sum past the range stays at its end.
    int32_t view_x = event->fX, view_y = event->fY;
    if (origin) {
        view_x = editorsteps::Clamp(int64_t{view_x} + origin[0] - scroll_x);
        view_y = editorsteps::Clamp(int64_t{view_y} + origin[1] - scroll_y);
    }
    int32_t screen_x = 0, screen_y = 0;
    if (!editor->fPane || !TBrowserPane_RelativePosition(editor->fPane, nullptr, 0, &screen_x, &screen_y))
        screen_x = screen_y = 0;
    int32_t* at = out->fPositions;
    at[0] = view_x;
    at[1] = view_y;
    at[2] = origin ? event->fX : editorsteps::Clamp(int64_t{event->fX} - item_x);
    at[3] = origin ? event->fY : editorsteps::Clamp(int64_t{event->fY} - item_y);
    at[4] = editorsteps::Clamp(int64_t{view_x} + scroll_x);
    at[5] = editorsteps::Clamp(int64_t{view_y} + scroll_y);
    at[6] = editorsteps::Clamp(int64_t{view_x} + screen_x);
    at[7] = editorsteps::Clamp(int64_t{view_y} + screen_y);
}

}  // namespace

void TPageEditor_HitTest(TPageEditor* editor, const TPageEvent* event, uintptr_t input, TPageEditorHitTest* out,
                         TPageEventRecord* page_event)
{
    *out = TPageEditorHitTest{};
    if (page_event) FillPositions(editor, event, 0, 0, nullptr, page_event);
    if (!editor->fPageDepot || !editor->fContextRoot)
        return;
    if (event->fFlags & kPageEvent_ElementIsTarget) {
        // The control's element stands for what was hit; a control the page does not know is none.
        tova_pix inline_item = tova_pix_nil;
        out->fElement =
            input <= UINT32_MAX ? TPageEditor_ControlElement(editor, tova_pix(input), &inline_item) : tova_pix_nil;
        out->fItem = out->fElement ? TPageEditor_Read(editor, out->fElement, &TEditorElement::fBox) : tova_pix_nil;
        out->fItemElement = out->fElement;
        int32_t origin[2] = {0, 0};
        if (page_event && ControlOrigin(editor, inline_item, &origin[0], &origin[1]))
            FillPositions(editor, event, 0, 0, origin, page_event);
        return;
    }
    TEditorHit hit{};
    TPageEditor_FindHitAt(editor, event->fX, event->fY, tova_true, &hit);
    out->fItem = hit.fItem;
    out->fElement = hit.fItem ? TPageEditor_ItemElement(editor, hit.fItem, hit.fInline) : tova_pix_nil;
    out->fItemElement = out->fElement;
    if (page_event && hit.fItem) FillPositions(editor, event, hit.fRect.fX, hit.fRect.fY, nullptr, page_event);
    // On a picture whose map is in use, the area under the point is hit.
    if (out->fElement && TPageEditor_ItemTypeID(editor, hit.fItem) == TOVA_EDITOR_TYPEID_IMAGE)
        out->fElement =
            TPageEditor_MapAreaElement(editor, out->fElement, event->fX - hit.fRect.fX, event->fY - hit.fRect.fY);
}

void TPageEditor_UpdatePointer(TPageEditor* editor, const TPageEvent* event, uintptr_t input,
                               const TPageEditorHitTest* hit_given)
{
    TBrowserPane* pane = editor->fPane;
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    TPageDepot* depot = editor->fPageDepot;
    if (!browser || !depot || !editor->fContextRoot)
        return;
    const bool from_control = (event->fFlags & kPageEvent_ElementIsTarget) != 0;
    // A control the page does not know is none.
    const tova_pix control = from_control && input <= UINT32_MAX && TPageDepot_IsPageInput(depot, tova_pix(input))
                                 ? tova_pix(input)
                                 : tova_pix_nil;
    TPageEditorHitTest hit{};
    if (hit_given)
        hit = *hit_given;
    else
        TPageEditor_HitTest(editor, event, input, &hit);
    const tova_pix item = hit.fItem, element = hit.fElement;
    const tova_pix own = element ? TPageEditor_ElementPageInput(editor, element) : tova_pix_nil;
    FollowTextInput(editor, own ? own : control, control);
    if (browser->fPointerUnreported)
        return;
    TAWSCursorRequest request{};
    const tova_bool native = from_control ? tova_true : tova_false;
    if (TPageEditor_OlderInput(editor)) {
        request.fShape = item ? TPageEditor_UpdateCursor(editor, element, item) : -1;
        request.fFallback = native ? TOVA_POINTERKIND_CONTROL
                            : request.fShape > 0 ? TOVA_POINTERKIND_LINK
                                                 : TOVA_POINTERKIND_ORDINARY;
    } else {
        request.fShape = item ? TPageEditor_CursorShape(editor, element) : -1;
        request.fFallback = editor->fCursorPosition != -2 ? editor->fCursorPosition
                            : editor->fClass && editor->fClass->fPointerProc
                                ? editor->fClass->fPointerProc(editor, item, element, native)
                                : TPageEditor_PointerKind(editor, item, element, native);
    }
    // The option the pointer is over goes as its index, its control and group as themselves.
    request.fPosition[1] = event->fOptionIndex;
    request.fControl = item && control ? TPageDepot_ReadInput(depot, control).fHostWidget : nullptr;
    request.fOptionGroup = event->fOptionGroup;
    (void)TBrowserPane_SetCursor(pane, &request);
}

void TPageEditor_ChangeDefaultAction(TPageEditor* editor, const TPageEventRecord* event)
{
    const uint32_t prevented = TOVA_PAGEEVENT_PREVENTED | TOVA_PAGEEVENT_CANCELABLE;
    const tova_pix element = tova_pix(event->fTarget);
    if ((event->fFlags & prevented) == prevented || (event->fFlags & TOVA_PAGEEVENT_CHANGE_NOTICE) || !element ||
        !(event->fPositions[0] & TOVA_PAGEEVENT_CHANGE_CLICKS))
        return;
    if (TPageEditor_ItemTypeID(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT ||
        TPageEditor_ElementPageInput(editor, element))
        return;
    (void)TPageEditor_SendTypedEvent(editor, TPageEditor_Read(editor, element, &TEditorElement::fEventTarget),
                                     TOVA_PAGEEVENT_TYPEID_CLICK);
}

// ---- Queued pointer events ------------------------------------------------------------------

tova_bool TPageEditor_IsPointerEventType(int32_t type)
{
    switch (type) {
    case TOVA_PAGEEVENT_TYPEID_CLICK:
    case TOVA_PAGEEVENT_TYPEID_DBLCLICK:
    case TOVA_PAGEEVENT_TYPEID_MOUSEDOWN:
    case TOVA_PAGEEVENT_TYPEID_MOUSEUP:
    case TOVA_PAGEEVENT_TYPEID_MOUSEMOVE:
    case TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL:
    case TOVA_PAGEEVENT_TYPEID_CONTEXTMENU: return tova_true;
    default: return tova_false;
    }
}

namespace {

// An image button clicked is pressed where the pointer is on it, which it
// sends; the keys press it at its corner.
bool ClickImageButton(TBrowserPane* pane, const TPageFocusTarget* target, const TPageEvent* event)
{
    TPageDepot* depot = target->fPageInput ? TBrowserPane_PageDepot(pane) : nullptr;
    if (!depot || !TPageDepot_IsPageInput(depot, target->fPageInput) ||
        TPageDepot_ReadInput(depot, target->fPageInput).fInputType != TOVA_PAGEINPUT_IMAGE)
        return false;
    TPageDepot_ClickInputAt(depot, target->fPageInput, event->fX - target->fRect.fX, event->fY - target->fRect.fY);
    return true;
}

// A click on the form control that holds the focus activates it as the
// keys do; the activation clicks the control's element itself, so that its
// listeners hear one click. True when the click was the control's.
bool ActivateFocusedControl(TPageEditor* editor, tova_pix focus, const TPageEvent* event)
{
    TBrowserPane* pane = editor->fPane;
    TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    const TPageFocusTarget* taken = focus && window ? TPageDepot_TakenTargetOf(pane, focus, tova_false) : nullptr;
    if (!taken || taken->fInputType < 0 || TBrowserPane_FocusedTarget(pane) != taken)
        return false;
    if (!ClickImageButton(pane, taken, event))
        (void)TBrowser_WindowActivateFocus(window->fBrowser, window);
    return true;
}

// A press gives the window focus to the focus target under it; the host
// hears of its form control, or, without a target, that no control takes the keys.
void FocusAtPress(TPageEditor* editor, tova_pix focus, const TPageEvent* event)
{
    TBrowserPane* pane = editor->fPane;
    TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    if (!window)
        return;
    if (!focus) {
        TBrowserPane_AWSFocusControl(pane, nullptr);
        return;
    }
    const uintptr_t element = TPageDepot_ReadEventTarget(editor->fPageDepot, focus).fLayoutElement;
    if (TPageFocusTarget* taken = TPageDepot_TakenTargetOf(pane, focus, tova_false))
        (void)TBrowserWindow_ChangeFocus(window, pane, taken, 0, 0, 0);
    TPageEditor_NotifyElementInput(editor, element, event, tova_false);
}

}  // namespace

tova_bool TPageEditor_ClicksOnRelease(TPageEditor* editor)
{
    const TPageDepot* depot = editor ? editor->fPageDepot : nullptr;
    const bool depot_clicks =
        depot && depot->fClass && (depot->fClass->fFlag & TOVA_DEPOT_ENABLE_AUTOMATIC_MOUSECLICK);
    return depot_clicks || TPageEditor_OlderInput(editor) ? tova_true : tova_false;
}

void TPageEditor_PrepareWindowEvent(TPageEditor* editor, tova_pix* out_item, const TPageEvent* window_event,
                                    uintptr_t input, TPageEventRecord* event)
{
    if (out_item) *out_item = tova_pix_nil;
    event->fTarget = 0;
    event->fCurrentNode = 0;
    const int32_t type = window_event->fType;
    TOVA_ASSERT_MSG(TPageEditor_IsPointerEventType(type), "a queued window event that is not the pointer's");
    TPageDepot* depot = editor->fPageDepot;
    if (!TPageEditor_IsPointerEventType(type) || !depot)
        return;
    TPageEditorHitTest hit{};
    TPageEditor_HitTest(editor, window_event, input, &hit, event);
    if (out_item) *out_item = hit.fItem;
    const bool from_control = (window_event->fFlags & kPageEvent_ElementIsTarget) != 0;
    const bool disabled = from_control && hit.fElement &&
                          (TPageDepot_ReadInput(depot, tova_pix(input)).fInputFlag & TOVA_PAGEINPUT_FLAG_DISABLED);
    tova_pix target = disabled ? tova_pix_nil : hit.fElement;
    // The older handsets' layout clicks itself, unless the press became a
    // drag (the drag ends with the release's default action, after this).
    const bool clicks_on_release = TPageEditor_OlderInput(editor)
                                       ? !(editor->fEditorFlag & TOVA_EDITOR_DRAGGED)
                                       : TPageEditor_ClicksOnRelease(editor);
    const bool tracks_hover = editor->fClass && (editor->fClass->fFlags & TOVA_EDITORCLASS_FLAG_HOVER_TRACKING);
    if (type == TOVA_PAGEEVENT_TYPEID_CLICK && !from_control &&
        ActivateFocusedControl(editor, TPageEditor_FocusTargetAt(editor, hit.fItemElement, hit.fElement),
                               window_event))
        target = tova_pix_nil;
    event->fTarget = uintptr_t(target);
    if (target)
        TPageDepot_InitPropagation(depot, event);
    switch (type) {
    case TOVA_PAGEEVENT_TYPEID_MOUSEDOWN:
        FocusAtPress(editor, TPageEditor_FocusTargetAt(editor, hit.fItemElement, hit.fElement), window_event);
        break;
    case TOVA_PAGEEVENT_TYPEID_MOUSEUP:
        if (clicks_on_release) {
            TPageEventRecord click = *event;
            click.fEventType = TPageEventType_Of(TOVA_PAGEEVENT_TYPEID_CLICK);
            constexpr uint32_t kControlFlags =
                TOVA_PAGEEVENT_FROM_CONTROL | TOVA_PAGEEVENT_WITH_OPTION | TOVA_PAGEEVENT_WITH_GROUP;
            click.fFlags = click.fEventType->fFlags | (event->fFlags & kControlFlags);
            click.fQueueFlags = 0;
            TPageEditor_SendOrDefault(editor, target, &click);
        }
        if (tracks_hover)
            TPageEditor_Hover(editor, tova_pix_nil);
        break;
    case TOVA_PAGEEVENT_TYPEID_MOUSEMOVE:
        if (hit.fElement)
            TPageEditor_Hover(editor, hit.fElement);
        TPageEditor_UpdatePointer(editor, window_event, input, &hit);
        break;
    default: break;
    }
}

// ---- Text selection by the pointer ----------------------------------------------------------

namespace {

int32_t Woken(TPageEditor* editor, int32_t result)
{
    TBrowser* browser = result && editor->fPane ? TBrowserPane_Browser(editor->fPane) : nullptr;
    if (browser)
        TBrowser_WakeUpApplication(browser);
    return result;
}

// How far a view's edge scrolls towards a point outside it on one axis.
int32_t EdgeScroll(int32_t at, int32_t start, int32_t size)
{
    return at < start ? -(size / 5) : at >= start + size ? size / 5 : 0;
}

}  // namespace

int32_t TPageEditor_PointerSelection(TPageEditor* editor, int32_t page_event_type, tova_pix element, int32_t x,
                                     int32_t y, int32_t modifiers, tova_bool no_anchor)
{
    TBrowserPane* pane = editor ? editor->fPane : nullptr;
    if (!pane)
        return 0;
    switch (page_event_type) {
    case TOVA_PAGEEVENT_TYPEID_MOUSEDOWN: {
        editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_DRAGGED);
        editor->fDragSelecting = no_anchor ? 0 : 1;
        editor->fAnchorElement = element;
        pane->fPressX = x;
        pane->fPressY = y;
        // The press clears what was selected, here and in the window's other panes.
        const bool shown = TPageEditor_IsSelected(editor) != tova_false;
        TBrowserWindow_SetSelectingPane(pane->fWindow, pane);
        if (!no_anchor)
            TPageEditor_BeginSelectionAt(editor, x, y);
        else if (shown)
            TPageEditor_ClearSelection(editor, tova_true);
        return Woken(editor, shown ? 1 : 0);
    }
    case TOVA_PAGEEVENT_TYPEID_MOUSEMOVE:
        // A move without the button down (the drag modifier) only points.
        if (!editor->fDragSelecting || !(modifiers & kTovaAWSModifierDrag))
            return 0;
        return Woken(editor, TPageEditor_DragSelect(editor, element, x, y));
    case TOVA_PAGEEVENT_TYPEID_MOUSEUP:
        editor->fDragSelecting = 0;
        editor->fEditorFlag &= ~uint32_t(TOVA_EDITOR_DRAGGED);
        editor->fAnchorElement = tova_pix_nil;
        return 0;
    default:
        return 0;
    }
}

tova_pix TPageEditor_EnclosingButtonInput(TPageEditor* editor, tova_pix element)
{
    TPageDepot* depot = editor->fPageDepot;
    for (tova_pix el = element; depot && el && el != editor->fElementRoot; el = ParentElement(editor, el)) {
        const tova_pix target = TPageEditor_Read(editor, el, &TEditorElement::fEventTarget);
        const TPageEventTarget t = target ? TPageDepot_ReadEventTarget(depot, target) : TPageEventTarget{};
        if (t.fFlag & TOVA_EVENTTARGET_BUTTON)
            return TPageDepot_BoxedElementInput(depot, t.fOutlineElement, tova_true);
    }
    return tova_pix_nil;
}

void TPageEditor_PointerDefaultAction(TPageEditor* editor, const TPageEventRecord* event)
{
    TBrowserPane* pane = editor ? editor->fPane : nullptr;
    const int32_t type = event->fEventType ? event->fEventType->fID : TOVA_PAGEEVENT_TYPEID_NONE;
    if (!pane || event->fStateLock || !editor->fContextRoot || !pane->fPageContent)
        return;
    const tova_pix element = tova_pix(event->fTarget);
    const bool own = element && TPageEditor_ItemTypeID(editor, element) == TOVA_EDITOR_TYPEID_ELEMENT;
    const bool control = (event->fFlags & TOVA_PAGEEVENT_FROM_CONTROL) ||
                         (own && (TPageEditor_ElementPageInput(editor, element) ||
                                  TPageEditor_EnclosingButtonInput(editor, element)));
    const uint32_t prevented = TOVA_PAGEEVENT_PREVENTED | TOVA_PAGEEVENT_CANCELABLE;
    const bool handled = (event->fFlags & prevented) == prevented;
    if (type == TOVA_PAGEEVENT_TYPEID_MOUSEMOVE && control)
        return;
    (void)TPageEditor_PointerSelection(editor, type, element, event->fPositions[0], event->fPositions[1],
                                       event->fModifiers, handled || control ? tova_true : tova_false);
}

int32_t TPageEditor_DragSelect(TPageEditor* editor, tova_pix element, int32_t x, int32_t y)
{
    TPageLayout* layout = editor->fPageLayout;
    if (!layout)
        return 0;
    TRect view{};
    TPageLayout_ViewRect(layout, &view);
    const int32_t dx = EdgeScroll(x, view.fX, view.fWidth);
    const int32_t dy = EdgeScroll(y, view.fY, view.fHeight);
    const bool scrolled = (dx || dy) && TPageLayout_ScrollBy(layout, dx, dy, tova_true) != 0;
    const TPageEditorSelectionEnd before = editor->fSelection[1];
    TPageEditor_ExtendSelectionTo(editor, x, y);
    const TPageEditorSelectionEnd& after = editor->fSelection[1];
    if (!(editor->fEditorFlag & TOVA_EDITOR_DRAGGED)) {
        const TBrowserPane* pane = editor->fPane;
        const int64_t mx = int64_t(x) - (pane ? pane->fPressX : 0), my = int64_t(y) - (pane ? pane->fPressY : 0);
        const int64_t distance = editor->fClass ? editor->fClass->fDistance : 0;
        if (scrolled || element != editor->fAnchorElement || mx * mx + my * my > distance * distance)
            editor->fEditorFlag |= TOVA_EDITOR_DRAGGED;
    }
    const bool same = before.fItem == after.fItem && before.fOffsets[1] == after.fOffsets[1];
    return same && !scrolled ? 0 : 1;
}
