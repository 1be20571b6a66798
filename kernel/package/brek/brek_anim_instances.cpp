// The animation instances of a page, as the plug-in host keeps them: which
// ones a pane tree shows, and the page each one lives on.
#include "package/brek/tova_brekanim.h"

#include "package/brek/tova_browser_brek.h"
#include "package/tova/package/libfl3/flash_glue.h"
#include "package/tova/package/libfl3/flash_host.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot.h"

#include <algorithm>

int32_t TBrekAnim_CollectInstances(TBrowser* browser, TBrowserPane* pane, TFlashLitePlugin** array)
{
    if (!browser || !pane || !array)
        return TOVA_E_INVAL;
    const TFlashLiteClass* cls = FlashHost_AnimationClass();
    const int32_t limit = std::max(0, TBrowser_BREK_FlashNum(browser));
    int32_t count = 0;
    TPaneTreeVisit_Each(pane, 1, [&](TBrowserPane* visited) {
        // The class keeps its newest record first: a page's k-th newest of n
        // is the (n-1-k)-th it made, and only the first ones fit.
        int32_t onPage = 0;
        for (const TFlashLitePlugin* at = cls ? cls->fInstances : nullptr; at; at = at->fNext)
            onPage += at->fDepot && at->fDepot->fPane == visited ? 1 : 0;
        int32_t newer = 0;
        for (TFlashLitePlugin* at = cls ? cls->fInstances : nullptr; at; at = at->fNext) {
            if (!at->fDepot || at->fDepot->fPane != visited)
                continue;
            const int32_t made = onPage - 1 - newer++;
            if (count + made < limit)
                array[count + made] = at;
        }
        count = std::min(limit, count + onPage);
    });
    return count;
}

TURLString TBrekAnim_PageURL(const TFlashLitePlugin* instance)
{
    const TBrowserPane* pane = instance && instance->fDepot ? instance->fDepot->fPane : nullptr;
    const TContentSpec* spec = pane && pane->fPageContent ? TContent_ContentSpec(pane->fPageContent) : nullptr;
    if (!spec || !spec->fURL)
        return tova_handle_nil;
    (void)TFixedString_AddRefCount(spec->fURL, 1);
    return spec->fURL;
}
