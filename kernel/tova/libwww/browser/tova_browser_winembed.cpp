// Browser core: embedded objects, plug-in and helper-application
// registrations, and page events handed to a pane's layout.
#include "tova/libwww/browser/tova_browser_winembed.h"
#include "tova/libwww/browser/tova_browser_scrollbox.h"
#include "tova/libwww/browser/tova_browser_winselect.h"

#include <cstdint>
#include <cstring>

#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_mimetable.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/browser/tova_helperapp.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

// ---- The page's editor events ----------------------------------------------------------

namespace {

// A press let go on a form control is a click on it. The handle comes from
// the host's control; the depot looks it up among its inputs before use.
void ClickInput(TBrowserPane* pane, const TPageEvent* event, uintptr_t element)
{
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    if (depot && event->fType == TOVA_PAGEEVENT_TYPEID_MOUSEUP && (event->fFlags & kPageEvent_ElementIsTarget) &&
        element <= UINT32_MAX)
        TPageDepot_ClickInput(depot, tova_pix(element));
}

// A pointer event of the page is queued with the window event it comes
// from: what it hits is found when it is dispatched, so that hit testing
// sees the layout of that moment. A control's click is its own (a release
// on it clicks it), and so is the click after a release where the depot
// clicks on release: neither is sent again. What a scroll box's bar took
// the page hears with its state locked: it neither selects nor presses
// what lies under the bar.
void QueuePointerEvent(TPageEditor* editor, const TPageEvent* event, uintptr_t element, bool on_bar)
{
    const int32_t type = event->fType;
    const bool from_control = (event->fFlags & kPageEvent_ElementIsTarget) != 0;
    if (!TPageEditor_IsPointerEventType(type))
        return;
    TPageDepot* depot = editor->fPageDepot;
    const bool clicks_on_release = TPageEditor_ClicksOnRelease(editor) != 0;
    if (type == TOVA_PAGEEVENT_TYPEID_CLICK && (from_control || clicks_on_release))
        return;
    // The older handsets' layout knows no double click, wheel or menu event.
    if (TPageEditor_OlderInput(editor) &&
        (type == TOVA_PAGEEVENT_TYPEID_DBLCLICK || type == TOVA_PAGEEVENT_TYPEID_MOUSEWHEEL ||
         type == TOVA_PAGEEVENT_TYPEID_CONTEXTMENU))
        return;
    TPageEventRecord record{};
    if (!TPageEditor_InitPageEvent(&record, event, type))
        return;
    record.fStateLock = on_bar ? 1 : 0;
    if (!depot || !depot->fEventTree || !editor->fContextRoot) {
        TPageEditor_SendOrDefault(editor, tova_pix_nil, &record);
        return;
    }
    if (type == TOVA_PAGEEVENT_TYPEID_MOUSEDOWN && editor->fClass &&
        (editor->fClass->fFlags & TOVA_EDITORCLASS_FLAG_HOVER_TRACKING)) {
        TPageEditorHitTest hit{};
        TPageEditor_HitTest(editor, event, element, &hit);
        TPageEditor_Hover(editor, hit.fElement);
    }
    (void)TPageDepot_PostWindowEvent(depot, &record, event, element);
}

}  // namespace

namespace {

// A control whose value is not the one its page recorded tells the page
// so, once: the new value becomes the recorded one.
void ControlValueTaken(TPageEditor* editor, const TPageEvent* event, uintptr_t element)
{
    TPageDepot* depot = editor->fPageDepot;
    const tova_pix input = tova_pix(element);
    if (!depot || !(event->fFlags & kPageEvent_ElementIsTarget) || element > UINT32_MAX ||
        !TPageDepot_IsPageInput(depot, input) || !TPageDepot_IsInputChanged(depot, input))
        return;
    TPageDepot_SaveInputState(depot, input);
    if (const tova_pix target = TPageDepot_InputEventTarget(depot, input))
        (void)TPageEditor_SendTypedEvent(editor, target, TOVA_PAGEEVENT_TYPEID_CHANGE);
}

}  // namespace

int32_t TPageEditor_HandleEvent(TPageEditor* editor, TPageEvent* event, uintptr_t element)
{
    TBrowserPane* pane = editor ? editor->fPane : nullptr;
    if (!pane || !event)
        return 0;
    // A pick takes up the control's value: the page hears of a change before
    // the browser's own handling.
    if (event->fType == kBrowserEvent_Pick)
        ControlValueTaken(editor, event, element);
    // While a script runs (its dialog waits for the user) the page hears no
    // pointer; its keys still go where they go.
    TBrowser* browser = TBrowserPane_Browser(pane);
    if (TPageEditor_IsPointerEventType(event->fType) && browser &&
        (browser->fBrowserFlag & TOVA_BROWSER_IN_SCRIPTPROGRESS))
        return 0;
    TPageEventBag bag{pane};
    // A press or drag on a scroll box's bar is the bar's.
    const bool on_bar = !(event->fFlags & kPageEvent_ElementIsTarget) &&
                        TBrowserPane_ScrollBoxPointer(pane, event->fType, event->fX, event->fY, event->fModifiers);
    QueuePointerEvent(editor, event, element, on_bar);
    // A key the page's listeners hear is the browser's once they had it.
    const bool key_waits = TPageEditor_SendKeyEvents(editor, event, element) != 0;
    ClickInput(pane, event, element);
    return key_waits ? 0 : TPageDepot_CallDefaultAction(&bag, event, element, 0);
}

int32_t TBrowserPane_SendPageEvent(TBrowserPane* pane, TPageEvent* event, uintptr_t element)
{
    // A pane whose page is not laid out yet still lets its page hear the event.
    TPageLayout* layout = TBrowserPane_PageLayout(pane);
    if (layout && layout->fEditor.fPane == pane)
        return TPageLayout_HandleEditorEvent(layout, event, element);
    TPageEventBag bag{pane};
    return TPageDepot_CallDefaultAction(&bag, event, element, 0);
}

// ---- Events of embedded objects --------------------------------------------------------

namespace {

bool IsBrowsersPane(TBrowser* browser, const TBrowserPane* pane)
{
    bool found = false;
    for (TBrowserWindow* window = browser->fWindows; window && !found; window = window->fBrowserNext)
        TBrowserPane_EachDown(&window->fRootPane, [&](TBrowserPane* at) {
            if (at == pane)
                found = true;
        });
    return found;
}

// The page embed the object names, nil when the pane, its page or the
// object is not one the browser knows. The object is looked up among the
// page's embeds rather than trusted: it comes from the host's windows.
tova_pix EmbedOf(TBrowser* browser, TBrowserPane* pane, uintptr_t object, TPageDepot** outDepot)
{
    if (!browser || !pane || !object || !IsBrowsersPane(browser, pane))
        return tova_pix_nil;
    TPageDepot* depot = TBrowserPane_PageDepot(pane);
    if (!depot || !depot->fEmbedRoot)
        return tova_pix_nil;
    for (tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot); embed;
         embed = TTree_Next(&depot->fTree, embed)) {
        if (uintptr_t(embed) != object)
            continue;
        *outDepot = depot;
        return embed;
    }
    return tova_pix_nil;
}

void HandOver(TBrowser* browser, TBrowserPane* pane, uintptr_t object, const TAWSEvent* event, bool wake)
{
    TPageDepot* depot = nullptr;
    const tova_pix embed = EmbedOf(browser, pane, object, &depot);
    if (!embed)
        return;
    (void)TNSPlugin_HandleEmbedEvent(depot, embed, event);
    if (wake)
        TBrowser_WakeUpApplication(browser);
}

}  // namespace

void TBrowser_EmbedNotifyKeyEvent(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t kind,
                                  int32_t keyCode, int32_t character, int32_t modifiers)
{
    if (kind != TOVA_AWSEVENT_KEY_PRESS && kind != TOVA_AWSEVENT_KEY_RELEASE)
        return;
    TAWSEvent event;
    (void)TAWSEvent_InitKeyEvent(&event, kind, keyCode, character, modifiers, nullptr);
    HandOver(browser, pane, object, &event, true);
}

void TBrowser_EmbedNotifyMouseEvent(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t kind, int32_t x,
                                    int32_t y, int32_t button, int32_t modifiers, int32_t countA, int32_t countB)
{
    if (kind < TOVA_AWSEVENT_MOUSE_DOWN || kind > TOVA_AWSEVENT_MOUSE_TYPE9)
        return;
    TAWSEvent event;
    (void)TAWSEvent_InitMouseEventEx(&event, kind, x, y, modifiers, button, countA, countB, nullptr);
    HandOver(browser, pane, object, &event, true);
}

void TBrowser_EmbedNotifyAction(TBrowser* browser, TBrowserPane* pane, uintptr_t object)
{
    // A press and a release at the object's origin, and one wake-up for the pair.
    TAWSEvent event;
    (void)TAWSEvent_InitMouseEventEx(&event, TOVA_AWSEVENT_MOUSE_DOWN, 0, 0, 0, 0, 0, 0, nullptr);
    HandOver(browser, pane, object, &event, false);
    (void)TAWSEvent_InitMouseEventEx(&event, TOVA_AWSEVENT_MOUSE_UP, 0, 0, 0, 0, 0, 0, nullptr);
    HandOver(browser, pane, object, &event, true);
}

int32_t TBrowser_EmbedContentType(TBrowser* browser, TBrowserPane* pane, uintptr_t object)
{
    TPageDepot* depot = nullptr;
    const tova_pix embed = EmbedOf(browser, pane, object, &depot);
    const tova_pix instance = embed ? TPageDepot_EmbedInstance(depot, embed) : tova_pix_nil;
    return instance ? TNSPlugin_ReadInstance(&browser->fPlugins, instance).fContentType : -1;
}

void TBrowser_EmbedNotifyKeyPress(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t keyCode,
                                  int32_t character, int32_t modifiers)
{
    TBrowser_EmbedNotifyKeyEvent(browser, pane, object, TOVA_AWSEVENT_KEY_PRESS, keyCode, character, modifiers);
}

void TBrowser_EmbedNotifyKeyRelease(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t keyCode,
                                    int32_t character, int32_t modifiers)
{
    TBrowser_EmbedNotifyKeyEvent(browser, pane, object, TOVA_AWSEVENT_KEY_RELEASE, keyCode, character, modifiers);
}

void TBrowser_EmbedNotifyMouseDown(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x, int32_t y,
                                   int32_t button, int32_t modifiers, int32_t countA, int32_t countB)
{
    TBrowser_EmbedNotifyMouseEvent(browser, pane, object, TOVA_AWSEVENT_MOUSE_DOWN, x, y, button, modifiers, countA,
                                   countB);
}

void TBrowser_EmbedNotifyMouseUp(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x, int32_t y,
                                 int32_t button, int32_t modifiers, int32_t countA, int32_t countB)
{
    TBrowser_EmbedNotifyMouseEvent(browser, pane, object, TOVA_AWSEVENT_MOUSE_UP, x, y, button, modifiers, countA,
                                   countB);
}

void TBrowser_EmbedNotifyMouseMove(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x, int32_t y,
                                   int32_t modifiers)
{
    TBrowser_EmbedNotifyMouseEvent(browser, pane, object, TOVA_AWSEVENT_MOUSE_MOVE, x, y, -1, modifiers, 0, 0);
}

void TBrowser_EmbedNotifyMouseEvent6(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x, int32_t y,
                                     int32_t modifiers, int32_t countA, int32_t countB)
{
    TBrowser_EmbedNotifyMouseEvent(browser, pane, object, TOVA_AWSEVENT_MOUSE_TYPE6, x, y, -1, modifiers, countA,
                                   countB);
}

void TBrowser_EmbedNotifyMouseClick(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x, int32_t y,
                                    int32_t button, int32_t modifiers, int32_t countA, int32_t countB)
{
    TBrowser_EmbedNotifyMouseEvent(browser, pane, object, TOVA_AWSEVENT_MOUSE_TYPE7, x, y, button, modifiers, countA,
                                   countB);
}

void TBrowser_EmbedNotifyMouseDoubleClick(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x,
                                          int32_t y, int32_t button, int32_t modifiers, int32_t countA)
{
    TBrowser_EmbedNotifyMouseEvent(browser, pane, object, TOVA_AWSEVENT_MOUSE_DOUBLECLICK, x, y, button, modifiers,
                                   countA, 2);
}

void TBrowser_EmbedNotifyMouseHold(TBrowser* browser, TBrowserPane* pane, uintptr_t object, int32_t x, int32_t y,
                                   int32_t button, int32_t modifiers, int32_t countA, int32_t countB)
{
    TBrowser_EmbedNotifyMouseEvent(browser, pane, object, TOVA_AWSEVENT_MOUSE_TYPE9, x, y, button, modifiers, countA,
                                   countB);
}

void TBrowser_EmbedNotifyPaint(TBrowser* browser, TBrowserPane* pane, uintptr_t object, const TRect* rect, void* dc)
{
    TAWSEvent event;
    (void)TAWSEvent_InitMouseEvent(&event, TOVA_AWSEVENT_PAINT, 0, 0, 0, 0, dc);
    if (rect)
        event.fRect = *rect;
    HandOver(browser, pane, object, &event, false);
}

// ---- Plug-in handlers -----------------------------------------------------------------

void TBrowser_SetPluginHandler(TBrowser* browser, int32_t mimeTypeId, int32_t flags)
{
    if (browser)
        TNSPlugin_SetMIMEHandler(TBrowser_PluginRegistry(browser), mimeTypeId, (flags & 0x1) == 0 ? tova_true : tova_false,
                                 (flags & 0x2) != 0 ? tova_true : tova_false);
}

void TBrowser_SetPluginHandlerByClassID(TBrowser* browser, const char* classId, int32_t length, int32_t flags)
{
    if (browser && classId)
        TNSPlugin_EnableClassID(TBrowser_PluginRegistry(browser), classId, length,
                                (flags & 0x1) == 0 ? tova_true : tova_false);
}

// ---- Helper-application commands ------------------------------------------------------

namespace {

constexpr int32_t kAnyType = TOVA_MIME_UNCERTAIN;

// The command module's helper entry: the host hears of its streams through commands.
struct TCommandEntry {
    THelperEntry fEntry;
    TBrowser* fBrowser;
};

// The host hears that a stream of its type started (command 19) or is complete (20);
// a command that cannot be posted ends the stream with the memory error.
int32_t HelperCmd_TypeAvailProc(THelperEntry* entry, THelperApp*, tova_pix stream)
{
    return TBrowser_PostHelperStart(reinterpret_cast<TCommandEntry*>(entry)->fBrowser, int32_t(stream))
               ? TOVA_E_OK
               : TOVA_E_NOMEM;
}

int32_t HelperCmd_ExecuteProc(THelperEntry* entry, THelperApp*, tova_pix stream)
{
    return TBrowser_PostHelperDone(reinterpret_cast<TCommandEntry*>(entry)->fBrowser, int32_t(stream))
               ? TOVA_E_OK
               : TOVA_E_NOMEM;
}

// The entry holds nothing of its own to let go.
void HelperCmd_TidyProc(THelperEntry*, THelperApp*) {}

// The slot's entry among the helper applications, made on its first
// registration and changed in place on a later one.
bool SetEntry(TBrowser* browser, TBrowserHelperCommand* slot)
{
    const TCommandEntry entry{{uint32_t(sizeof(TCommandEntry)), slot->fType, slot->fPattern,
                               slot->fTypeAvail ? HelperCmd_TypeAvailProc : nullptr, HelperCmd_ExecuteProc,
                               HelperCmd_TidyProc},
                              browser};
    THelperApp* app = &browser->fHelperApp;
    if (slot->fEntry) {
        TTree_WriteItem(app->fTree, slot->fEntry, entry);
        return true;
    }
    if (!THelperApp_Register(app, &entry.fEntry))
        return false;
    slot->fEntry = THelperApp_LastEntry(app);
    return true;
}

// A registration of the host: its entry among the helper applications, and
// its type handed to them in the MIME handler table (not for "any type").
int32_t HelperCmd_Register(TBrowser* browser, int32_t type, const char* pattern, bool typeAvail)
{
    // Any other type is reported; the registration goes on with it.
    TOVA_ASSERT_MSG(type >= 0 || type == TOVA_MIMEID_UNKNOWN || type == TOVA_MIME_UNCERTAIN,
                    "in_mimetype >= 0 || in_mimetype == TOVA_MIME_UNKNOWN || in_mimetype == TOVA_MIME_UNCERTAIN");
    if (!browser)
        return 0;
    TBrowserHelperCommand* slot = nullptr;
    for (TBrowserHelperCommand& command : browser->fHelperCommands)
        if (command.fUsed && type != kAnyType && command.fType == type)
            slot = &command;
    for (TBrowserHelperCommand& command : browser->fHelperCommands)
        if (!slot && !command.fUsed)
            slot = &command;
    if (!slot)
        return 0;
    TString copy = tova_vhandle_nil;
    if (pattern) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
        copy = String_NewCS(pattern);
        if (!copy)
            return 0;
    }
    // The type's contents go to the helper commands from now on, whatever
    // handled them before (a type the browser shows itself included).
    TMIMEHandlerTable* table = &browser->fMIMEHandlerTable;
    tova_pix previous = tova_pix_nil;
    const tova_pix helper = table->fTree ? TMIMEHandlerTable_DefaultHandler(table) : tova_pix_nil;
    const bool routed =
        table->fTree == nullptr || (helper != tova_pix_nil && TMIMEHandlerTable_Set(table, type, helper, &previous));
    const TBrowserHelperCommand old = *slot;
    *slot = TBrowserHelperCommand{tova_true, type, typeAvail ? tova_true : tova_false, copy, old.fEntry};
    if (!routed || !SetEntry(browser, slot)) {
        if (routed && table->fTree)
            (void)TMIMEHandlerTable_Set(table, type, previous, nullptr);
        if (copy)
            tova_std_vhandle_free(copy);
        *slot = old;
        return 0;
    }
    if (old.fPattern)
        tova_std_vhandle_free(old.fPattern);
    return 1;
}

}  // namespace

int32_t TBrowser_HelperAppRegisterCommandTypeAvail(TBrowser* browser, int32_t type, const char* pattern)
{
    return HelperCmd_Register(browser, type, pattern, true);
}

int32_t TBrowser_HelperAppRegisterCommand(TBrowser* browser, int32_t type, const char* pattern)
{
    return HelperCmd_Register(browser, type, pattern, false);
}

const TBrowserHelperCommand* TBrowser_HelperAppFindCommand(TBrowser* browser, int32_t type, const char* url,
                                                           int32_t length)
{
    if (!browser)
        return nullptr;
    if (url && length < 0)
        length = int32_t(std::strlen(url));
    for (const TBrowserHelperCommand& command : browser->fHelperCommands)
        if (command.fUsed && command.fType != kAnyType && command.fType == type)
            return &command;
    for (const TBrowserHelperCommand& command : browser->fHelperCommands)
        if (command.fUsed && THelperApp_SuffixesTake(command.fPattern, url, url ? length : 0))
            return &command;
    return nullptr;
}

void TBrowser_HelperAppForgetCommands(TBrowser* browser)
{
    for (TBrowserHelperCommand& command : browser->fHelperCommands) {
        if (command.fPattern)
            tova_std_vhandle_free(command.fPattern);
        command = TBrowserHelperCommand{};
    }
}
