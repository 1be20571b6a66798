// Browser core: display-interface records and the event listeners of windows, panes, page inputs and embedded windows.
#include "tova/libwww/browser/tova_browser_aws.h"

#include <cstring>

#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_depot_event.h"

void TAWSInterface_Init(TAWSInterface* self) { std::memset(self, 0, sizeof(*self)); }
void TAWSEmbedInterface_Init(TAWSEmbedInterface* self) { std::memset(self, 0, sizeof(*self)); }

namespace {

void Fill(TAWSEventListener* listener, int32_t type, TBrowser* browser, void* record, uintptr_t value)
{
    std::memset(listener, 0, sizeof(*listener));
    listener->fType = type;
    listener->fBrowser = browser;
    listener->fRecord = record;
    listener->fValue = value;
}

}  // namespace

tova_bool TAWSWindowEventListener_Initialize(TAWSEventListener* listener, TBrowserWindow* window)
{
    if (!window)
        return tova_false;
    Fill(listener, TOVA_AWSEVL_TYPE_WINDOW, TBrowserWindow_Browser(window), window, 0);
    return tova_true;
}

tova_bool TAWSPaneEventListener_Initialize(TAWSEventListener* listener, TBrowserPane* pane)
{
    if (!pane)
        return tova_false;
    Fill(listener, TOVA_AWSEVL_TYPE_PANE, TBrowserPane_Browser(pane), pane, 0);
    return tova_true;
}

tova_bool TAWSPageInputEventListener_Initialize(TAWSEventListener* listener, TBrowserPane* pane, tova_pix control)
{
    if (!pane || control == tova_pix_nil)
        return tova_false;
    Fill(listener, TOVA_AWSEVL_TYPE_PAGEINPUT, TBrowserPane_Browser(pane), pane, control);
    listener->fSubKind = TOVA_AWSEVL_PAGEINPUT_INPUT;
    return tova_true;
}

void TAWSPageInputEventListener_SetOptionIndex(TAWSEventListener* listener, int32_t index)
{
    TOVA_ASSERT(listener->fType == TOVA_AWSEVL_TYPE_PAGEINPUT);
    listener->fSubKind = index < 0 ? TOVA_AWSEVL_PAGEINPUT_INPUT : TOVA_AWSEVL_PAGEINPUT_OPTION;
    listener->fOption = index < 0 ? 0 : static_cast<uintptr_t>(index);
}

void TAWSPageInputEventListener_SetOptGroup(TAWSEventListener* listener, uintptr_t group)
{
    TOVA_ASSERT(listener->fType == TOVA_AWSEVL_TYPE_PAGEINPUT);
    listener->fSubKind = group ? TOVA_AWSEVL_PAGEINPUT_OPTGROUP : TOVA_AWSEVL_PAGEINPUT_INPUT;
    listener->fOption = group;
}

tova_bool TAWSEmbedWindowEventListener_Initialize(TAWSEventListener* listener, TAWSEmbedInterface* embed,
                                                  intptr_t user)
{
    if (!embed || !user)
        return tova_false;
    Fill(listener, TOVA_AWSEVL_TYPE_EMBEDWINDOW, nullptr, embed, static_cast<uintptr_t>(user));
    return tova_true;
}

TBrowserWindow* TAWSEventListener_Window(const TAWSEventListener* listener)
{
    if (!listener || !listener->fRecord)
        return nullptr;
    switch (listener->fType) {
    case TOVA_AWSEVL_TYPE_WINDOW:
        return static_cast<TBrowserWindow*>(listener->fRecord);
    case TOVA_AWSEVL_TYPE_PANE:
    case TOVA_AWSEVL_TYPE_PAGEINPUT:
        return TBrowserPane_Window(static_cast<TBrowserPane*>(listener->fRecord));
    default:
        return nullptr;
    }
}

TBrowserPane* TAWSEventListener_Pane(const TAWSEventListener* listener)
{
    if (!listener || !listener->fRecord)
        return nullptr;
    switch (listener->fType) {
    case TOVA_AWSEVL_TYPE_WINDOW:
        return TBrowserWindow_FocusedPane(static_cast<TBrowserWindow*>(listener->fRecord));
    case TOVA_AWSEVL_TYPE_PANE:
    case TOVA_AWSEVL_TYPE_PAGEINPUT:
        return static_cast<TBrowserPane*>(listener->fRecord);
    default:
        return nullptr;
    }
}

uintptr_t TAWSEventListener_Item(const TAWSEventListener* listener)
{
    if (!listener)
        return 0;
    return listener->fType == TOVA_AWSEVL_TYPE_PAGEINPUT || listener->fType == TOVA_AWSEVL_TYPE_EMBEDWINDOW
               ? listener->fValue
               : 0;
}

// ---- The browser's side of the listeners ----------------------------------------------------

namespace {

// The listeners hand their events on through the browser's public operations.
void OnWindowNotice(void*, tova_handle, const TAWSNotice* n)
{
    TBrowserWindow* window = TAWSEventListener_Window(n->fListener);
    TBrowser_WindowNotifyKeyEvent(TBrowserWindow_Browser(window), window, n->fEvent, n->fKeyCode, n->fCharacter,
                                  n->fModifiers, n->fUserData);
}

void OnPaneNotice(void*, tova_handle, const TAWSNotice* n)
{
    TBrowserPane* pane = TAWSEventListener_Pane(n->fListener);
    TBrowser_PaneNotifyMouseEvent(TBrowserPane_Browser(pane), pane, n->fEvent, n->fX, n->fY, n->fButton,
                                  n->fModifiers, n->fValue1, n->fCount, n->fUserData);
}

// A key at an input that has the keys is its window's key: the page hears
// it at its focused element, which the input is, and what the page leaves
// of it (a focus move) is the window's to do. A pick or a pointer event is
// the input's own.
void OnPageInputNotice(void*, tova_handle, uintptr_t input, const TAWSNotice* n)
{
    TBrowserPane* pane = TAWSEventListener_Pane(n->fListener);
    TBrowser* browser = TBrowserPane_Browser(pane);
    if (n->fEvent == kTovaAWSNoticePick)
        TBrowser_PageInputNotifyPick(browser, pane, input);
    else if (n->fEvent == TOVA_AWSEVENT_KEY_PRESS || n->fEvent == TOVA_AWSEVENT_KEY_RELEASE)
        TBrowser_WindowNotifyKeyEvent(browser, TBrowserPane_Window(pane), n->fEvent, n->fKeyCode, n->fCharacter,
                                      n->fModifiers, n->fUserData);
    else
        TBrowser_PageInputNotifyMouseEvent(browser, pane, input, n->fEvent, -1, 0, n->fX, n->fY, n->fButton,
                                           n->fModifiers, n->fValue1, n->fCount, n->fUserData);
}

}  // namespace

void TBrowser_InstallListenerProcs()
{
    const TAWSBrowserNotifyProcs procs{OnWindowNotice, OnPaneNotice, OnPageInputNotice, nullptr, nullptr, nullptr};
    TAWSEventListener_SetBrowserProcs(&procs);
}

void TBrowser_RemoveListenerProcs() { TAWSEventListener_SetBrowserProcs(nullptr); }
