// Plug-in host: class queries, answered before any class can be registered.
#include "tova/libwww/nsplugin/tova_nsplugin.h"

tova_bool TBrowser_SetNSPluginClassUserData(TBrowser* browser, int32_t mimeTypeId, uint32_t userData)
{
    (void)browser;
    (void)mimeTypeId;
    (void)userData;
    return tova_false;  // no plug-in class is registered for any type
}
