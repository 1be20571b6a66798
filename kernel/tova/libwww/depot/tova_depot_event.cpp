// Page depot: the page events' default action through the browser's hook (least form).
#include "tova/libwww/depot/tova_depot_event.h"

#include "tova/libwww/browser/tova_browser_pane.h"

// ---- Page events ---------------------------------------------------------------------------------

void TBrowser_SetPageEventHook(TBrowser* browser, TPageEventHookProc proc, void* user)
{
    if (!browser)
        return;
    browser->fPageEventHook = proc;
    browser->fPageEventHookUser = user;
}

TPageEventHookProc TBrowser_PageEventHook(const TBrowser* browser, void** outUser)
{
    if (outUser)
        *outUser = browser ? browser->fPageEventHookUser : nullptr;
    return browser ? browser->fPageEventHook : nullptr;
}

int32_t TPageDepot_CallDefaultAction(TPageEventBag* bag, TPageEvent* event, uintptr_t element, uintptr_t embed)
{
    TBrowser* browser = bag ? TBrowserPane_Browser(bag->fPane) : nullptr;
    void* user = nullptr;
    TPageEventHookProc hook = TBrowser_PageEventHook(browser, &user);
    return hook ? hook(user, bag, event, element, embed) : 0;
}
