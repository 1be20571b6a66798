// Plug-in host: events for the instances of a page's embeds.
//
// Kept apart from the class table, which the core library's services also
// read without the page machinery.
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

int32_t TNSPlugin_HandleEmbedEvent(TPageDepot* depot, tova_pix embed, const TAWSEvent* event)
{
    if (!depot || !embed || !event)
        return 0;
    const TPageEmbed record = TPageDepot_ReadEmbed(depot, embed);
    TBrowser* browser = depot->fPane ? TBrowserPane_Browser(depot->fPane) : nullptr;
    return browser && record.fPluginPix ? TNSPlugin_HandleEvent(&browser->fPlugins, record.fPluginPix, event) : 0;
}

void TNSPlugin_ResizeEmbed(TPageDepot* depot, tova_pix embed, int32_t width, int32_t height)
{
    TBrowser* browser = depot && depot->fPane ? TBrowserPane_Browser(depot->fPane) : nullptr;
    const TPageEmbed record = browser && embed ? TPageDepot_ReadEmbed(depot, embed) : TPageEmbed{};
    if (!record.fPluginPix || (depot->fFlag & TOVA_DEPOT_FULLPAGE_PLUGIN))
        return;
    const TNSPlugin_Instance instance = TNSPlugin_ReadInstance(&browser->fPlugins, record.fPluginPix);
    if (instance.fWidth != width || instance.fHeight != height)
        TNSPlugin_SetInstanceSize(&browser->fPlugins, record.fPluginPix, width, height);
}

tova_bool TNSPlugin_ShowEmbedWindow(TPageDepot* depot, tova_pix embed, const TRect& box, void* dc)
{
    TBrowser* browser = depot && depot->fPane ? TBrowserPane_Browser(depot->fPane) : nullptr;
    const TPageEmbed record = browser && embed ? TPageDepot_ReadEmbed(depot, embed) : TPageEmbed{};
    if (!record.fPluginPix)
        return tova_false;
    const TNSPlugin_Instance instance = TNSPlugin_ReadInstance(&browser->fPlugins, record.fPluginPix);
    const TAWSEmbedInterface* host = TNSPlugin_HostEmbedInterface(instance);
    const auto move = TAWSEmbedInterface_Slot<TAWSEmbedMoveWindowProc>(host, kAWSEmbed_MoveWindow);
    const auto show = TAWSEmbedInterface_Slot<TAWSEmbedShowWindowProc>(host, kAWSEmbed_ShowWindow);
    if (!instance.fAWSEmbedWindow || !show)
        return tova_false;
    // A box a script or a new layout resized: its window and the plug-in
    // take the new size, or the movie stays at its old one inside it.
    TNSPlugin_ResizeEmbed(depot, embed, box.fWidth, box.fHeight);
    if (move)
        move(instance.fPane, instance.fAWSEmbedWindow, box.fX, box.fY);
    show(instance.fPane, dc, instance.fAWSEmbedWindow, 1);
    return tova_true;
}
