/*
 * Reads and changes plain browser-side records on behalf of scripts: a window's history and status
 * texts, pane names and scroll offsets, and the host's plug-in lists. Commands go through the
 * window's table of function pointers; a missing window, table or entry answers false, except that
 * a load falls back to the pane's own navigation. The plug-in calls build on one another: the
 * count and the entry lookup do the nil and range tests, and the MIME-type calls treat the
 * per-plug-in arrays as one long list.
 */
#include "tova/libwww/dom/tova_dom0_neighbours.h"

#include <cstring>

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

tova_bool TDOMBrowserHistory_PeekRelative(const TDOMBrowserHistory* history, int32_t offset, const char** out_url)
{
    if (!history)
        return tova_false;
    // Both operands are 32-bit, so the sum is made in 64 bits: a huge offset then fails the range
    // test instead of wrapping round. With fCurrent 2 of 3 entries, offset -2 gives entry 0 and
    // offset 1 gives 3, which is refused.
    const int64_t at = int64_t(history->fCurrent) + offset;
    if (at < 0 || at >= history->fCount)
        return tova_false;
    if (out_url)
        *out_url = history->fURLs[at];
    return tova_true;
}

void TDOMBrowserWindow_Finalize(TDOMBrowserWindow* window)
{
    // Both texts are the window's own blocks; clearing each pointer after the free lets this run
    // twice without a double free.
    for (char** text : {&window->fStatus, &window->fDefaultStatus}) {
        if (*text)
            tova_std_memory_free(*text);
        *text = nullptr;
    }
}

void TDOMPaneBrowser_Finalize(TDOMPaneBrowser* pane)
{
    // Gives back the one reference the pane holds; the nil after it keeps a second call from
    // dropping it again.
    if (pane->fWindowName)
        TFixedString_ChangeRefCount(pane->fWindowName, -1);
    pane->fWindowName = tova_handle_nil;
}

int32_t TPluginHost_PluginCount(const TPluginHostList* list)
{
    return list ? list->fCount : 0;
}

const TPluginHostPlugin* TPluginHost_PluginAt(const TPluginHostList* list, int32_t plugin)
{
    return list && plugin >= 0 && plugin < list->fCount ? &list->fPlugins[plugin] : nullptr;
}

int32_t TPluginHost_MimeTypeCountOf(const TPluginHostList* list, int32_t plugin)
{
    const TPluginHostPlugin* entry = TPluginHost_PluginAt(list, plugin);
    return entry ? entry->fMimeTypeCount : 0;
}

int32_t TPluginHost_MimeTypeCount(const TPluginHostList* list)
{
    int32_t count = 0;
    for (int32_t i = 0; i < TPluginHost_PluginCount(list); ++i)
        count += TPluginHost_MimeTypeCountOf(list, i);
    return count;
}

// Walks the plug-ins and takes each one's count off index until the rest falls inside one. With
// counts 2, 0 and 3, index 3 becomes 1, stays 1 past the empty plug-in, and lands on entry 1 of
// plug-in 2. A negative index never enters the loop, and *out_plugin is written only on success.
const TPluginHostMimeType* TPluginHost_MimeTypeAt(const TPluginHostList* list, int32_t index, int32_t* out_plugin)
{
    for (int32_t i = 0; index >= 0 && i < TPluginHost_PluginCount(list); ++i) {
        const TPluginHostPlugin* plugin = TPluginHost_PluginAt(list, i);
        if (index < plugin->fMimeTypeCount) {
            if (out_plugin)
                *out_plugin = i;
            return &plugin->fMimeTypes[index];
        }
        index -= plugin->fMimeTypeCount;
    }
    return nullptr;
}

int32_t TPluginHost_PluginOfMimeType(const TPluginHostList* list, int32_t mime_type)
{
    int32_t plugin = -1;
    const TPluginHostMimeType* entry = TPluginHost_MimeTypeAt(list, mime_type, &plugin);
    return entry && !(entry->fFlags & TOVA_PLUGINHOST_MIME_NO_PLUGIN) ? plugin : -1;
}

void TPlugins_Refresh(TPluginHostList* list, tova_bool reload)
{
    if (list) {
        ++list->fRefreshes;
        list->fLastReload = reload;
    }
}

}  // namespace tova2

namespace tova2 {

namespace {
const TDOMBrowserCommands* CommandsOf(const TDOMBrowserWindow* window)
{
    return window ? window->fCommands : nullptr;
}
}  // namespace

tova_bool TBrowser_CommandDialog(TDOMBrowserWindow* window, TDOMBind* bind, int32_t kind, const char* message,
                                 const char* default_text, int32_t origin, uint32_t mask)
{
    const TDOMBrowserCommands* c = CommandsOf(window);
    return c && c->fDialog && c->fDialog(c->fHost, window, bind, kind, message, default_text, origin, mask);
}

tova_bool TBrowser_CommandOpenWindow(TDOMBrowserWindow* window, TDOMPane* pane, const char* name,
                                     const char* features, int32_t kind, const char* url, TDOMBind* bind,
                                     int32_t origin, uint32_t mask)
{
    const TDOMBrowserCommands* c = CommandsOf(window);
    return c && c->fOpenWindow && c->fOpenWindow(c->fHost, window, pane, name, features, kind, url, bind, origin, mask);
}

tova_bool TBrowser_CommandClose(TDOMBrowserWindow* window, TDOMPane* pane, int32_t mode, int32_t origin,
                                uint32_t mask)
{
    const TDOMBrowserCommands* c = CommandsOf(window);
    return c && c->fClose && c->fClose(c->fHost, window, pane, mode, origin, mask);
}

tova_bool TBrowser_CommandLoad(TDOMBrowserWindow* window, TDOMPane* pane, TDOMPane* calling, const char* url,
                               uint32_t flags, const char* referrer, int32_t origin, uint32_t mask)
{
    const TDOMBrowserCommands* c = CommandsOf(window);
    if (c && c->fLoad)
        return c->fLoad(c->fHost, window, pane, calling, url, flags, referrer, origin, mask);
    // This path runs without a window or its fLoad. It measures url itself, so url must not be nil
    // here; flags, referrer, origin and mask are not passed on.
    if (!pane || !pane->fNavigate)
        return tova_false;
    pane->fNavigate(pane, url, int32_t(std::strlen(url)));
    return tova_true;
}

tova_bool TBrowserPane_LoadInPlace(TDOMBrowserWindow* window, TDOMPane* pane, const char* url, uint32_t flags,
                                    const char* referrer)
{
    const TDOMBrowserCommands* c = CommandsOf(window);
    return c && c->fLoadInPlace && c->fLoadInPlace(c->fHost, pane, url, flags, referrer);
}

tova_bool TBrowser_CommandHistory(TDOMBrowserWindow* window, int32_t move, int32_t mode, int32_t origin,
                                  uint32_t mask)
{
    const TDOMBrowserCommands* c = CommandsOf(window);
    return c && c->fHistory && c->fHistory(c->fHost, window->fHistory, move, mode, origin, mask);
}

TDOMPane* TBrowser_PaneByName(TDOMBrowserWindow* window, const char* name, int32_t length)
{
    // Depth first over the window's panes.
    TDOMPane* stack[32];
    int32_t depth = 0;
    if (window && window->fRootPane)
        stack[depth++] = window->fRootPane;
    while (depth > 0) {
        // Popping from the end visits the last child pushed first, so of two sibling panes with
        // the same name the later one is found before the earlier one.
        TDOMPane* pane = stack[--depth];
        const TDOMPaneBrowser* b = pane->fBrowser;
        if (b && b->fWindowName && TFixedString_EqualsSS(b->fWindowName, name, length))
            return pane;
        for (TDOMPane* child = pane->fFirstChild; child && depth < 32; child = child->fNextSibling)
            stack[depth++] = child;
    }
    return nullptr;
}

void TDOMPane_ScrollTo(TDOMPane* pane, int32_t x, int32_t y)
{
    pane->fScrollX = x;
    pane->fScrollY = y;
}

void TDOMPane_ScrollBy(TDOMPane* pane, int32_t dx, int32_t dy)
{
    pane->fScrollX += dx;
    pane->fScrollY += dy;
}

}  // namespace tova2
