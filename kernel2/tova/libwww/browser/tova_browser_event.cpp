#include "tova/libwww/browser/tova_browser_event.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace tova2 {

namespace {

void Clear(TAWSEvent* event, int32_t kind)
{
    *event = TAWSEvent{};
    event->fKind = kind;
    event->fOption = -1;
    event->fGroup = nullptr;
}

}  // namespace

int32_t TAWSEvent_InitKeyEvent(TAWSEvent* event, int32_t kind, int32_t key, int32_t character, uint32_t modifiers)
{
    Clear(event, kind);
    event->fKey = key;
    event->fChar = character;
    event->fModifiers = modifiers;
    return 1;
}

int32_t TAWSEvent_InitMouseEvent(TAWSEvent* event, int32_t kind, int32_t x, int32_t y, uint32_t modifiers,
                                 int32_t button)
{
    Clear(event, kind);
    event->fX = x;
    event->fY = y;
    event->fModifiers = modifiers;
    event->fButton = button;
    return 1;
}

// ---- Event listeners --------------------------------------------------------------------

namespace {

void Reset(TAWSEventListener* self, int32_t type, TBrowser* browser)
{
    *self = TAWSEventListener{};
    self->uBase.fType = type;
    self->fBrowser = browser;
    self->fOptionIndex = -1;
}

bool IsPageInput(const TAWSEventListener* self)
{
    TOVA_ASSERT_MSG(self->uBase.fType == TOVA_AWSEVL_TYPE_PAGEINPUT,
                    "self->uBase.fType == TOVA_AWSEVL_TYPE_PAGEINPUT");
    return self->uBase.fType == TOVA_AWSEVL_TYPE_PAGEINPUT;
}

// What a key event does for each kind: the window's, the input's in its
// option mode, the embedded object's; a pane takes none.
using TWindowKeyProc = int32_t (*)(TBrowser*, TBrowserWindow*, int32_t, int32_t, uint32_t);
using TInputKeyProc = int32_t (*)(TBrowser*, TBrowserPane*, void*, int32_t, int32_t, uint32_t);
using TOptionKeyProc = int32_t (*)(TBrowser*, TBrowserPane*, void*, int32_t, int32_t, int32_t, uint32_t);
using TGroupKeyProc = int32_t (*)(TBrowser*, TBrowserPane*, void*, void*, int32_t, int32_t, uint32_t);
using TEmbedKeyProc = void (*)(TBrowser*, TBrowserPane*, void*, int32_t, int32_t, uint32_t);
struct TKeyRoute {
    TWindowKeyProc fWindow;
    TInputKeyProc fInput;
    TOptionKeyProc fOption;
    TGroupKeyProc fGroup;
    TEmbedKeyProc fEmbed;
};
constexpr TKeyRoute kPress{TBrowser_WindowNotifyKeyPress, TBrowser_PageInputNotifyKeyPress,
                           TBrowser_OptionNotifyKeyPress, TBrowser_OptGroupNotifyKeyPress,
                           TBrowser_EmbedNotifyKeyPress};
constexpr TKeyRoute kRelease{TBrowser_WindowNotifyKeyRelease, TBrowser_PageInputNotifyKeyRelease,
                             TBrowser_OptionNotifyKeyRelease, TBrowser_OptGroupNotifyKeyRelease,
                             TBrowser_EmbedNotifyKeyRelease};

// A form input's event goes to the input, its option or its option group.
template <typename Route, typename... Values>
void ToInput(const TAWSEventListener* self, const Route& route, Values... values)
{
    TBrowser* b = self->fBrowser;
    if (self->fOptionMode == TOVA_AWSEVL_OPTION_INDEX)
        (void)route.fOption(b, self->fPane, self->fObject, self->fOptionIndex, values...);
    else if (self->fOptionMode == TOVA_AWSEVL_OPTION_GROUP)
        (void)route.fGroup(b, self->fPane, self->fObject, self->fOptGroup, values...);
    else
        (void)route.fInput(b, self->fPane, self->fObject, values...);
}

void RouteKey(const TAWSEventListener* self, const TKeyRoute& route, int32_t key, int32_t character,
              uint32_t modifiers)
{
    const int32_t type = self->uBase.fType;
    if (type == TOVA_AWSEVL_TYPE_WINDOW)
        (void)route.fWindow(self->fBrowser, self->fWindow, key, character, modifiers);
    else if (type == TOVA_AWSEVL_TYPE_PAGEINPUT)
        ToInput(self, route, key, character, modifiers);
    else if (type == TOVA_AWSEVL_TYPE_EMBED)
        route.fEmbed(self->fBrowser, self->fPane, self->fObject, key, character, modifiers);
}

// The same for mouse events; a window takes none. Moves carry no button.
using TPaneMouseProc = void (*)(TBrowser*, TBrowserPane*, int32_t, int32_t, int32_t, uint32_t);
using TInputMouseProc = int32_t (*)(TBrowser*, TBrowserPane*, void*, int32_t, int32_t, int32_t, uint32_t);
using TOptionMouseProc = int32_t (*)(TBrowser*, TBrowserPane*, void*, int32_t, int32_t, int32_t, int32_t, uint32_t);
using TGroupMouseProc = int32_t (*)(TBrowser*, TBrowserPane*, void*, void*, int32_t, int32_t, int32_t, uint32_t);
using TEmbedMouseProc = void (*)(TBrowser*, TBrowserPane*, void*, int32_t, int32_t, int32_t, uint32_t);
struct TMouseRoute {
    TPaneMouseProc fPane;
    TInputMouseProc fInput;
    TOptionMouseProc fOption;
    TGroupMouseProc fGroup;
    TEmbedMouseProc fEmbed;
};
constexpr TMouseRoute kDown{TBrowser_PaneNotifyMouseDown, TBrowser_PageInputNotifyMouseDown,
                            TBrowser_OptionNotifyMouseDown, TBrowser_OptGroupNotifyMouseDown,
                            TBrowser_EmbedNotifyMouseDown};
constexpr TMouseRoute kUp{TBrowser_PaneNotifyMouseUp, TBrowser_PageInputNotifyMouseUp,
                          TBrowser_OptionNotifyMouseUp, TBrowser_OptGroupNotifyMouseUp,
                          TBrowser_EmbedNotifyMouseUp};
constexpr TMouseRoute kMove{
    [](TBrowser* b, TBrowserPane* p, int32_t x, int32_t y, int32_t, uint32_t m) {
        TBrowser_PaneNotifyMouseMove(b, p, x, y, m);
    },
    [](TBrowser* b, TBrowserPane* p, void* in, int32_t x, int32_t y, int32_t, uint32_t m) {
        return TBrowser_PageInputNotifyMouseMove(b, p, in, x, y, m);
    },
    [](TBrowser* b, TBrowserPane* p, void* in, int32_t o, int32_t x, int32_t y, int32_t, uint32_t m) {
        return TBrowser_OptionNotifyMouseMove(b, p, in, o, x, y, m);
    },
    [](TBrowser* b, TBrowserPane* p, void* in, void* g, int32_t x, int32_t y, int32_t, uint32_t m) {
        return TBrowser_OptGroupNotifyMouseMove(b, p, in, g, x, y, m);
    },
    [](TBrowser* b, TBrowserPane* p, void* o, int32_t x, int32_t y, int32_t, uint32_t m) {
        TBrowser_EmbedNotifyMouseMove(b, p, o, x, y, m);
    }};

void RouteMouse(const TAWSEventListener* self, const TMouseRoute& route, int32_t x, int32_t y, int32_t button,
                uint32_t modifiers)
{
    const int32_t type = self->uBase.fType;
    if (type == TOVA_AWSEVL_TYPE_PANE)
        route.fPane(self->fBrowser, self->fPane, x, y, button, modifiers);
    else if (type == TOVA_AWSEVL_TYPE_PAGEINPUT)
        ToInput(self, route, x, y, button, modifiers);
    else if (type == TOVA_AWSEVL_TYPE_EMBED)
        route.fEmbed(self->fBrowser, self->fPane, self->fObject, x, y, button, modifiers);
}

}  // namespace

int32_t TAWSWindowEventListener_Initialize(TAWSEventListener* self, TBrowserWindow* window)
{
    if (!window)
        return 0;
    Reset(self, TOVA_AWSEVL_TYPE_WINDOW, window->fBrowser);
    self->fWindow = window;
    return 1;
}

int32_t TAWSPaneEventListener_Initialize(TAWSEventListener* self, TBrowserPane* pane)
{
    if (!pane)
        return 0;
    Reset(self, TOVA_AWSEVL_TYPE_PANE, pane->fClass ? pane->fClass->fBrowser : pane->fBrowser);
    self->fPane = pane;
    return 1;
}

int32_t TAWSPageInputEventListener_Initialize(TAWSEventListener* self, TBrowserPane* pane, void* input)
{
    if (!pane || !input)
        return 0;
    (void)TAWSPaneEventListener_Initialize(self, pane);
    self->uBase.fType = TOVA_AWSEVL_TYPE_PAGEINPUT;
    self->fObject = input;
    self->fOptionMode = TOVA_AWSEVL_OPTION_NONE;
    return 1;
}

int32_t TAWSEmbedWindowEventListener_Initialize(TAWSEventListener* self, TBrowserPane* pane, void* object)
{
    if (!pane || !object)
        return 0;
    (void)TAWSPaneEventListener_Initialize(self, pane);
    self->uBase.fType = TOVA_AWSEVL_TYPE_EMBED;
    self->fObject = object;
    return 1;
}

int32_t TAWSPageInputEventListener_SetOptionIndex(TAWSEventListener* self, int32_t index)
{
    if (!IsPageInput(self))
        return index;
    self->fOptionMode = index < 0 ? TOVA_AWSEVL_OPTION_NONE : TOVA_AWSEVL_OPTION_INDEX;
    self->fOptionIndex = index;
    return index;
}

void TAWSPageInputEventListener_SetOptGroup(TAWSEventListener* self, void* group)
{
    if (!IsPageInput(self))
        return;
    self->fOptionMode = group ? TOVA_AWSEVL_OPTION_GROUP : TOVA_AWSEVL_OPTION_NONE;
    self->fOptGroup = group;
}

void TAWSEventListener_OnKeyPress(const TAWSEventListener* self, int32_t key, int32_t character, uint32_t modifiers)
{
    RouteKey(self, kPress, key, character, modifiers);
}

void TAWSEventListener_OnKeyRelease(const TAWSEventListener* self, int32_t key, int32_t character, uint32_t modifiers)
{
    RouteKey(self, kRelease, key, character, modifiers);
}

void TAWSEventListener_OnMouseMove(const TAWSEventListener* self, int32_t x, int32_t y, uint32_t modifiers)
{
    RouteMouse(self, kMove, x, y, TAWS_BUTTON_NONE, modifiers);
}

void TAWSEventListener_OnMouseDrag(const TAWSEventListener* self, int32_t x, int32_t y, uint32_t modifiers)
{
    RouteMouse(self, kMove, x, y, TAWS_BUTTON_NONE, modifiers | TAWS_MODIFIER_DRAG);
}

void TAWSEventListener_OnMouseDown(const TAWSEventListener* self, int32_t x, int32_t y, int32_t button,
                                   uint32_t modifiers)
{
    RouteMouse(self, kDown, x, y, button, modifiers);
}

void TAWSEventListener_OnMouseUp(const TAWSEventListener* self, int32_t x, int32_t y, int32_t button,
                                 uint32_t modifiers)
{
    RouteMouse(self, kUp, x, y, button, modifiers);
}

void TAWSEventListener_OnPick(const TAWSEventListener* self)
{
    if (self->uBase.fType == TOVA_AWSEVL_TYPE_PAGEINPUT)
        (void)TBrowser_PageInputNotifyPick(self->fBrowser, self->fPane, self->fObject);
}

void TAWSEventListener_OnPaint(const TAWSEventListener* self, const TRect* rect, intptr_t value)
{
    if (self->uBase.fType == TOVA_AWSEVL_TYPE_EMBED)
        TBrowser_EmbedNotifyPaint(self->fBrowser, self->fPane, self->fObject, rect, value);
}

}  // namespace tova2
