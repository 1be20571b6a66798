// Stand-ins for the browser parts that come later; see the header.
#include "tova/libwww/browser/tova_browser_neighbours.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_standin.h"
#include "tova/libtova/clib/tova_clib.h"

#include <cstring>
#include <initializer_list>

namespace tova2 {

void TContentClass_Initialize(TContentClass* self)
{
    std::memset(self, 0, sizeof *self);
    for (TContentChannelSlot& slot : self->fChannels)
        slot.fSchemeId = -1;
}

int32_t TContentClass_Progress(TContentClass* self, int32_t* out_active)
{
    *out_active = 0;
    return self->fProgressProc ? self->fProgressProc(self, out_active) : TBROWSER_WAIT_IDLE;
}

tova_bool TContentClass_RegisterChannel(TContentClass* self, int32_t in_id, void* in_channel)
{
    TContentChannelSlot* free_slot = nullptr;
    for (TContentChannelSlot& slot : self->fChannels) {
        if (slot.fSchemeId == in_id) {
            slot.fChannel = in_channel;
            return tova_true;
        }
        if (slot.fSchemeId == -1 && !free_slot)
            free_slot = &slot;
    }
    if (!free_slot)
        return tova_false;
    *free_slot = TContentChannelSlot{in_id, in_channel};
    return tova_true;
}

void TContentClass_UnregisterChannel(TContentClass* self, int32_t in_id)
{
    for (TContentChannelSlot& slot : self->fChannels)
        if (slot.fSchemeId == in_id)
            slot = TContentChannelSlot{-1, nullptr};
}

void* TContentClass_Channel(TContentClass* self, int32_t in_id)
{
    for (TContentChannelSlot& slot : self->fChannels)
        if (slot.fSchemeId == in_id)
            return slot.fChannel;
    return nullptr;
}

tova_bool TContentClass_SetSizeLimit(TContentClass* self, int32_t in_type, int32_t in_bytes)
{
    int32_t i = 0;
    while (i < self->fSizeLimitCount && self->fSizeLimits[i].fType != in_type)
        ++i;
    if (i == TCONTENT_SIZE_LIMIT_SLOTS)
        return tova_false;
    if (i == self->fSizeLimitCount)
        ++self->fSizeLimitCount;
    self->fSizeLimits[i] = TContentSizeLimit{in_type, in_bytes};
    return tova_true;
}

int32_t TContentClass_SizeLimit(const TContentClass* self, int32_t in_type)
{
    for (int32_t i = 0; i < self->fSizeLimitCount; ++i)
        if (self->fSizeLimits[i].fType == in_type)
            return self->fSizeLimits[i].fBytes;
    return -1;
}

TBrowserWindow* TBrowser_WindowNewWithInherit(TBrowser* browser, void* holder, uint32_t frame, uint32_t pane,
                                              TBrowserWindow* inherit)
{
    (void)inherit;
    auto* window = static_cast<TBrowserWindow*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserWindow))));
    if (!window)
        return nullptr;
    window->fHolder = holder;
    window->fFrame = frame;
    window->fPane = pane;
    window->fNext = browser->fWindows.fFirst;
    browser->fWindows.fFirst = window;
    return window;
}

void TBrowser_WindowDelete(TBrowser* browser, TBrowserWindow* window)
{
    if (window->fClass) {
        // A window of a window class: its loading, scripts and plug-ins stop first.
        TBrowserPane_StopAll(window->fRootPane, 0xE0000);
        TBrowserWindow_Delete(window);
        return;
    }
    for (TBrowserWindowRing* ring : {&browser->fWindows, &browser->fViewerWindows})
        for (TBrowserWindow** at = &ring->fFirst; *at; at = &(*at)->fNext)
            if (*at == window) {
                *at = window->fNext;
                tova_std_memory_free(window);
                return;
            }
}

void TBrowser_WindowSetProgressiveDisplayMode(TBrowser* browser, TBrowserWindow* window, int32_t mode)
{
    (void)browser;
    window->fProgressiveDisplayMode = mode;
}

void TBrowser_DeleteAllWindows(TBrowser* browser)
{
    for (TBrowserWindowRing* ring : {&browser->fWindows, &browser->fViewerWindows})
        while (ring->fFirst)
            TBrowser_WindowDelete(browser, ring->fFirst);
}

void TBrowser_NotifyActionEvent(TBrowser* browser, TBrowserWindow* window, const TBrowserActionEvent* event)
{
    (void)browser;
    TOVA_ASSERT_MSG(window != nullptr, "in_window");
    if (!window || !event)
        return;
    window->fLastAction = *event;
}

int32_t TBrowser_WindowNotifyAccessKey(TBrowser* browser, TBrowserWindow* window, int32_t key)
{
    (void)browser;
    if (window)
        window->fLastAccessKey = key;
    return 0;
}

void TBrowser_WindowAbort(TBrowser* browser, TBrowserWindow* window)
{
    if (!browser || !window)
        return;
    ++window->fAborts;
    (void)TBrowser_CallWakeUp(browser);
}

tova_bool TBrowser_IsURLAlreadyRequestedX(TBrowser* browser, int32_t check, TBrowserPane* pane, const char* url,
                                          intptr_t out[2])
{
    (void)browser;
    if (!check || !pane || !url || !pane->fContentURL ||
        !tova_ss_equal_cs(pane->fContentURL, tova_strlen(pane->fContentURL), url))
        return tova_false;
    out[0] = 0;
    out[1] = reinterpret_cast<intptr_t>(pane);
    return tova_true;
}

uint32_t THTTPChannel_RequestLoadFlags(const THTTPChannel* channel) { return channel ? channel->fLoadFlags : 0; }


}  // namespace tova2
