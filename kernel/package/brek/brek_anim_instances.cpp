// The animation instances of a page, as the plug-in host keeps them: which
// ones a pane tree shows, and the page each one lives on.
#include "package/brek/tova_brekanim.h"

#include "package/brek/tova_browser_brek.h"
#include "package/tova/package/libfl3/flash_glue.h"
#include "package/tova/package/libfl3/flash_host.h"
#include "package/tova/package/libfl3/flash_plugin.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/depot/tova_page_depot.h"

#include <algorithm>
#include <iterator>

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

namespace {

struct TBrekAnimActivation {
    TBrekAnimClassData fClass{};
    TBrekAnimProc fProc = nullptr;
    void* fUser = nullptr;
};
TBrekAnimActivation gActivation;

// The page flag that holds the page's animations back.
constexpr uint32_t kAnimPane_Held = 0x8;

}  // namespace

TBrekAnimClassData* TBrekAnim_ClassData(TBrowser*) { return &gActivation.fClass; }

void TBrekAnim_SetProc(TBrowser*, TBrekAnimProc proc, void* user)
{
    gActivation.fProc = proc;
    gActivation.fUser = user;
}

int32_t TBrekAnim_SetClassSettings(TBrowser* browser, const int32_t settings[5])
{
    if (!browser || !settings)
        return 0;
    std::copy_n(settings, std::size(gActivation.fClass.fSettings), gActivation.fClass.fSettings);
    return 1;
}

void TBrekAnim_Deactivate(TFlashLitePlugin* instance)
{
    if (!instance)
        return;
    instance->fStarted = tova_true;
    instance->fActive = tova_false;
}

int32_t TBrekAnim_Activate(TBrowser* browser, TBrowserPane* pane)
{
    if (!browser || !pane || pane->fUnloadPending > 0 || (pane->fPage.fFlags & kAnimPane_Held))
        return TOVA_E_GENERIC;
    const int32_t limit = std::max(0, TBrowser_BREK_FlashNum(browser));
    const size_t room = size_t(limit > 0 ? limit : 1);
    // One block: the instances found, what the glue reads of each, and the
    // order the decision takes them in.
    void* block = tova_std_memory_zeroalloc(int32_t(room * (2 * sizeof(void*) + sizeof(TBrekAnimInstance))));
    auto* views = static_cast<TBrekAnimInstance*>(block);
    auto* found = reinterpret_cast<TFlashLitePlugin**>(views + room);
    auto* order = reinterpret_cast<TBrekAnimInstance**>(found + room);
    int32_t result = TOVA_E_GENERIC;
    const int32_t count = block ? TBrekAnim_CollectInstances(browser, pane, found) : 0;
    // The decision is made on what the glue reads of each instance, then
    // handed to the plug-in's records; a chosen instance is started by its player.
    for (int32_t i = 0; i < count; ++i) {
        const TFlashLitePlugin* at = found[i];
        views[i].fPlayerState = at->fPlayerState & 0xF;
        views[i].fActive = at->fActive;
        views[i].fStarted = at->fStarted;
        views[i].fDeferredStart = at->fDeferredStart;
        views[i].fKind = at->fKind;
        order[i] = &views[i];
    }
    if (count > 0)
        result = TBrekAnim_ActivateCollected(&gActivation.fClass, order, count, nullptr, nullptr);
    for (int32_t i = 0; i < count; ++i) {
        TFlashLitePlugin* at = found[i];
        at->fActive = views[i].fActive;
        if (views[i].fPlayerState == kAnimState_Playing && (at->fPlayerState & 0xF) != kAnimState_Playing) {
            at->fDeferredStart = views[i].fDeferredStart;
            at->fStarted = views[i].fStarted;
            int32_t before = 0;
            (void)TFlashLitePlugin_Play(at, &before);
        }
    }
    if (block)
        tova_std_memory_free(block);
    if (gActivation.fProc)
        gActivation.fProc(gActivation.fUser);
    return result;
}
