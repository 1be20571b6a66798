// The browser instance: set-up, tear-down, the start-up setters, local
// parameters and the memory new-handler.
#include "tova/libwww/browser/tova_browser_app.h"

#include "tova/libtova/memory/tova_memory.h"

#include <cstring>

namespace tova2 {

namespace {

tova_bool NewHandler(void* argument, int32_t requested)
{
    return TBrowser_RecoverMemory(static_cast<TBrowser*>(argument), requested);
}

void TidyRecord(TBrowser* browser, tova_pix item)
{
    auto* record = static_cast<TLocalParamRecord*>(TTree_LockItem(&browser->fTree, item));
    // Locked, the record cannot move while its procedure reads it.
    if (record->fTidy)
        record->fTidy(browser, record);
    TTree_UnlockItem(&browser->fTree, item);
}

}  // namespace

void Tova_Initialize() {}

void Tova_Finalize() {}

tova_bool TBrowserTimerImpl_Initialize(TBrowserTimerImpl* self, TBrowserSetTimerProc in_settimer,
                                       TBrowserKillTimerProc in_killtimer, void* in_data)
{
    TOVA_ASSERT_MSG(in_settimer != nullptr, "in_settimer != tova_nil");
    TOVA_ASSERT_MSG(in_killtimer != nullptr, "in_killtimer != tova_nil");
    if (!in_settimer || !in_killtimer)
        return tova_false;
    *self = TBrowserTimerImpl{in_settimer, in_killtimer, in_data};
    return tova_true;
}

tova_bool TBrowser_StandardInitialize(TBrowser* browser)
{
    std::memset(browser, 0, sizeof *browser);
    TBrowserPref_Clear(&browser->fPref);
    browser->fMemoryGuard = 0;
    if (!TTree_Init(&browser->fTree))
        return tova_false;
    browser->fTreeReady = tova_true;
    browser->fRoot = TTree_AddZeroNode(&browser->fTree, int32_t(sizeof(TLocalParamRecord)));
    if (browser->fRoot == tova_pix_nil) {
        TBrowser_StandardFinalize(browser);
        return tova_false;
    }
    TTree_SetRoot(&browser->fTree, browser->fRoot);
    browser->fLangSet = TBROWSER_LANGSET_JAPANESE;
    TContentClass_Initialize(&browser->fContentClass);
    TBrowserCommandList_Initialize(&browser->fCommands);
    browser->fVirusCheckerFactory = nullptr;
    browser->fWakeUp = nullptr;
    browser->fWakeUpData = nullptr;
    browser->fLongestStep = 0;
    browser->fReserved = 0;
    browser->fReserve = tova_std_handle_alloc(TBROWSER_RESERVE_BYTES);
    if (browser->fReserve == tova_handle_nil) {
        TBrowser_StandardFinalize(browser);
        return tova_false;
    }
    TBrowserPref_SetDefaults(&browser->fPref);
    browser->fNewHandlerSet = tova_std_memory_set_new_handler(NewHandler, browser);
    return tova_true;
}

void TBrowser_StandardFinalize(TBrowser* browser)
{
    if (browser->fNewHandlerSet)
        (void)tova_std_memory_clear_new_handler(NewHandler, browser);
    browser->fNewHandlerSet = tova_false;
    (void)TBrowser_ReleaseReserve(browser);
    TBrowserCommandList_Finalize(&browser->fCommands);
    TBrowser_DeleteAllWindows(browser);
    if (browser->fTreeReady) {
        if (browser->fRoot != tova_pix_nil)
            TBrowser_DropLocalParams(browser, browser->fRoot);
        TMemNode_Done(&browser->fTree.fBag.fNode);
        browser->fRoot = tova_pix_nil;
        browser->fTreeReady = tova_false;
    }
    TBrowserPref_Clear(&browser->fPref);
}

tova_bool TBrowser_SP_Initialize() { return tova_true; }

tova_bool TBrowser_RegisterChannel(TBrowser* browser, int32_t in_id, void* in_channel)
{
    if (in_id == -1 || !in_channel)
        return tova_false;
    return TContentClass_RegisterChannel(&browser->fContentClass, in_id, in_channel);
}

void TBrowser_UnregisterChannel(TBrowser* browser, int32_t in_id)
{
    TContentClass_UnregisterChannel(&browser->fContentClass, in_id);
}

void TBrowser_SetAWSInterfaceX(TBrowser* browser, int32_t in_index, const void* in_display, const void* in_input)
{
    TOVA_ASSERT(in_index >= 0 && in_index < TBROWSER_AWS_SLOTS);
    if (in_index < 0 || in_index >= TBROWSER_AWS_SLOTS)
        return;
    browser->fAWS[in_index] = TBrowserAWSPair{in_display, in_input};
}

void TBrowser_SetAWSInterface(TBrowser* browser, const void* in_display, const void* in_input)
{
    TBrowser_SetAWSInterfaceX(browser, 0, in_display, in_input);
}

void TBrowser_SetCharacterFallback(TBrowser* browser, TBrowserCharacterFallbackProc proc, void* data)
{
    browser->fCharacterFallback = proc;
    browser->fCharacterFallbackData = data;
}

void TBrowser_SetWakeUpCallback(TBrowser* browser, TBrowserWakeUpProc proc, void* data)
{
    browser->fWakeUp = proc;
    browser->fWakeUpData = data;
}

int32_t TBrowser_CallWakeUp(TBrowser* browser)
{
    return browser->fWakeUp ? browser->fWakeUp(browser->fWakeUpData) : 0;
}

int32_t TBrowser_SetMemoryGuard(TBrowser* browser, int32_t state)
{
    const int32_t previous = browser->fMemoryGuard;
    browser->fMemoryGuard = state;
    return previous;
}

void* TBrowser_SetVirusCheckerFactory(TBrowser* browser, void* factory)
{
    void* previous = browser->fVirusCheckerFactory;
    browser->fVirusCheckerFactory = factory;
    return previous;
}

tova_bool TBrowser_ReleaseReserve(TBrowser* browser)
{
    if (browser->fReserve == tova_handle_nil)
        return tova_false;
    tova_std_handle_free(browser->fReserve);
    browser->fReserve = tova_handle_nil;
    return tova_true;
}

tova_bool TBrowser_RecoverMemory(TBrowser* browser, int32_t in_requested)
{
    // The cache and the decoded images are the stand-ins' and hold nothing
    // to give back yet; the notice is all that is left.
    TBrowserCommand notice{};
    notice.fCode = TBROWSER_COMMAND_ERROR_NOTICE;
    TBrowserCommand_Word(&notice, 4) = 0;  // for the application
    TBrowserCommand_Word(&notice, 5) = browser->fMemoryGuard == 1 ? 1 : 0;
    TBrowserCommand_Word(&notice, 11) = in_requested;
    (void)TBrowser_PostCommandFront(browser, &notice);
    return tova_false;
}

tova_pix TBrowser_LookupLocalParam(TBrowser* browser, int32_t in_id, tova_pix in_holder)
{
    for (tova_pix item = TTree_FirstChild(&browser->fTree, in_holder); item != tova_pix_nil;
         item = TTree_Next(&browser->fTree, item)) {
        auto* record = static_cast<TLocalParamRecord*>(TTree_LockItem(&browser->fTree, item));
        const int32_t id = record->fId;
        TTree_UnlockItem(&browser->fTree, item);
        if (id == in_id)
            return item;
    }
    return tova_pix_nil;
}

tova_pix TBrowser_StoreLocalParam(TBrowser* browser, const TLocalParamRecord* in_record, int32_t in_size,
                                  tova_pix in_holder)
{
    TOVA_ASSERT(in_size >= int32_t(sizeof(TLocalParamRecord)));
    if (in_size < int32_t(sizeof(TLocalParamRecord)))
        return tova_pix_nil;
    const tova_pix old = TBrowser_LookupLocalParam(browser, in_record->fId, in_holder);
    if (old != tova_pix_nil)
        TBrowser_DropLocalParam(browser, old);
    const tova_pix item = TTree_AddNode(&browser->fTree, in_size);
    if (item == tova_pix_nil)
        return tova_pix_nil;
    std::memcpy(TTree_LockItem(&browser->fTree, item), in_record, size_t(in_size));
    TTree_UnlockItem(&browser->fTree, item);
    TTree_ChainChildBefore(&browser->fTree, in_holder, tova_pix_nil, item);
    return item;
}

void TBrowser_DropLocalParam(TBrowser* browser, tova_pix in_item)
{
    TidyRecord(browser, in_item);
    TTree_Remove(&browser->fTree, in_item);
}

void TBrowser_DropLocalParams(TBrowser* browser, tova_pix in_holder)
{
    while (tova_pix child = TTree_FirstChild(&browser->fTree, in_holder))
        TBrowser_DropLocalParam(browser, child);
}

}  // namespace tova2
