// Operator browser package: its tests on panes and contents, its pane
// records, the private-key signing request and the host layer's animation
// records (slots, player memory, shared objects).
#include <cstring>

#include "package/brek/tova_browser_brek.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "package/tova/package/libfl3/flash_plugin.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/content/tova_viewercontent.h"
#include "tova/libwww/browser/tova_browser_mimebuiltin.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panequery.h"

namespace {


// The pane's list holds whole local-parameter records: the head that the
// history's copy of a pane reads (size, copy procedure) comes first.
struct TBrekPaneParam {
    TBrowserLocalParam fHead;
    int32_t fValue;
};

TBrowserPane* TopPane(TBrowserPane* pane) { return pane && pane->fWindow ? &pane->fWindow->fRootPane : pane; }

}  // namespace

// ---- Pane records ---------------------------------------------------------------------------

tova_bool TBrowser_BREK_SetPaneParam(TBrowser* browser, TBrowserPane* pane, uintptr_t id, int32_t value)
{
    if (!browser || !pane)
        return tova_false;
    if (!pane->fLocalParams && !(pane->fLocalParams = TBrowser_NewLocalParamHolder(browser)))
        return tova_false;
    TBrekPaneParam record{};
    (void)TBrowserLocalParam_Initialize(&record.fHead, id, nullptr, int32_t(sizeof(record)), nullptr);
    record.fValue = value;
    return TBrowser_SetLocalParam(browser, &record, int32_t(sizeof(record)), pane->fLocalParams) ? tova_true
                                                                                                      : tova_false;
}

int32_t TBrowser_BREK_PaneParam(TBrowser* browser, TBrowserPane* pane, uintptr_t id, int32_t fallback)
{
    if (!browser || !pane || !pane->fLocalParams)
        return fallback;
    const tova_pix item = TBrowser_FindLocalParam(browser, id, pane->fLocalParams);
    if (!item)
        return fallback;
    return TTree_ReadItem<TBrekPaneParam>(TBrowser_ItemTree(browser), item).fValue;
}

// ---- Animations -----------------------------------------------------------------------------

namespace {
// The host sets it before the browser starts; the package keeps it with
// the browser's other settings.
struct TBrekFlashSettings {
    int32_t fFlashNum = 1;
    tova_bool fFeaturesOff = 0;
};
TBrekFlashSettings gFlashSettings;
}  // namespace

void TBrowser_BREK_SetFlashNum(TBrowser*, int32_t count)
{
    if (count >= 0)
        gFlashSettings.fFlashNum = count;
}

int32_t TBrowser_BREK_FlashNum(TBrowser*) { return gFlashSettings.fFlashNum; }

void TBrowser_BREK_SetFeaturesOff(TBrowser*, tova_bool off) { gFlashSettings.fFeaturesOff = off ? 1 : 0; }

tova_bool TBrowser_BREK_FeaturesOff(TBrowser*) { return gFlashSettings.fFeaturesOff; }

tova_bool TBrowser_BREK_IsLocalPage(TBrowser* browser, TBrowserPane* pane)
{
    if (!browser || !pane)
        return tova_false;
    const TURLString url{TBrowserPane_DocURL(pane)};
    return url && TURLString_HasPrefix(url, "file:", 5) ? tova_true : tova_false;
}

int32_t TBrowser_BREK_CountPlaybacks(TBrowser* browser, TBrowserPane* skip)
{
    if (!browser)
        return 0;
    int32_t total = 0;
    for (TBrowserWindow* window = browser->fWindows; window; window = window->fBrowserNext) {
        TBrowserPane* root = &window->fRootPane;
        if (root != TopPane(skip))
            total += TBrowser_BREK_PaneParam(browser, root, kBrekParam_AnimationCount, 0);
    }
    return total;
}

tova_bool TBrowser_BREK_IsValueAccepted(const TContent* content)
{
    if (!content)
        return tova_false;
    if (TContent_ContentType(content) != TOVA_MIMEID_FLASH)
        return tova_true;
    return TContent_IsComplete(content) && TContent_CurrentLength(content) > 0 ? tova_true : tova_false;
}

tova_bool TBrowser_BREK_HasFlashRule(const TContent* content, int32_t classValue)
{
    return content && TContent_ContentType(content) == TOVA_MIMEID_FLASH && classValue >= 0 ? tova_true : tova_false;
}

tova_bool TBrowser_BREK_AcceptFlashContent(TBrowser* browser, const TContent* content, int32_t classValue)
{
    if (!TBrowser_BREK_HasFlashRule(content, classValue) || !TBrowser_BREK_IsValueAccepted(content))
        return tova_false;
    // The class value counts the page's own animations that play already.
    return classValue < TBrowser_BREK_FlashNum(browser) ? tova_true : tova_false;
}

tova_bool TBrowser_BREK_IsFocusBlocked(TBrowser*, TBrowserPane*)
{
    // The handset lets every animation take the focus.
    return tova_false;
}

tova_bool TBrowser_BREK_IsUserRequest(TBrowser* browser, TBrowserPane* pane)
{
    return TBrowser_BREK_PaneParam(browser, pane, kBrekParam_UserRequest, 0) != 0 ? tova_true : tova_false;
}

int32_t TBrowser_BREK_LoadCheck(TBrowser* browser, TBrowserPane* pane, int32_t kind)
{
    if (kind != 1 && kind != 2)
        return 0;
    return TBrowser_BREK_PaneParam(browser, TopPane(pane), kBrekParam_LoadForbidden, 0) & kind;
}

int32_t TBrowser_BREK_ContentExpectedLength(const TContent* content)
{
    if (!content)
        return -1;
    const int32_t announced = TContent_ContentLength(content);
    if (announced > 0)
        return announced;
    const int32_t counted = TContent_EntityLength(content);
    if (counted >= 0)
        return counted + TContent_CurrentLength(content);
    return -1;
}

tova_bool TBrowser_BREK_IsOperatorPane(const TContent*, TBrowserPane*)
{
    // No operator application runs in a pane of the simulator.
    return tova_false;
}

int32_t TBrowser_BREK_CacheHook(TBrowser*, int32_t on) { return on == 0 || on == 1 ? 1 : 0; }

void TBrowser_BREK_SetPaneOption(TBrowser* browser, TBrowserPane* pane, tova_bool on)
{
    (void)TBrowser_BREK_SetPaneParam(browser, pane, kBrekParam_UserRequest, on ? 1 : 0);
}

int32_t TBrowser_BREK_ApplyObjectParams(TBrowser* browser, TBrowserPane* pane, const void*)
{
    return browser && pane ? 1 : 0;
}

int32_t TBrowser_BREK_ShowVirusLog(TBrowser* browser, TBrowserPane* pane, TContent* content, TVirusCheckLog* log,
                                   const void* instance)
{
    // The host shows a log whatever read the content; the instance only
    // says that a page's plug-in did.
    constexpr int32_t kSource_Inclusion = 2;
    if (!browser || !log || !instance)
        return 0;
    return TBrowser_PostVirusCheck(browser, kSource_Inclusion, pane, content, log) ? 1 : 0;
}

// ---- Private-key signing --------------------------------------------------------------------

namespace {

struct TBrekSignRequest {
    void* fHandler;
    TBrekSignResultProc fResult;
    const void* fMatcher;
    uint8_t fIndicator[16];
    int32_t fIndicatorLength;
    uint8_t fBlock[kBrekSign_BlockLength];
};

// The host answers with the signature's bytes (word 1) and length (word 2)
// and a code; the handler hears of it in every case.
int32_t SignReplied(TBrowser*, TBrowserCommand* command, TBrowserReply* reply)
{
    const auto* request = static_cast<const TBrekSignRequest*>(command->u.fUser.fData);
    if (request && request->fResult)
        request->fResult(request->fHandler, static_cast<const uint8_t*>(reply->fWord2),
                         int32_t(reinterpret_cast<intptr_t>(reply->fWord3)), reply->fAnswer);
    return 1;
}

tova_bool SignMatches(const TBrowserCommand* command, const TBrowserCommandMatcher* matcher)
{
    const auto* request = static_cast<const TBrekSignRequest*>(command->u.fUser.fData);
    return request && request->fMatcher == static_cast<const void*>(matcher) ? tova_true : tova_false;
}

}  // namespace

tova_bool TBrowser_BREK_MakeSignBlock(const uint8_t* digestInfo, int32_t length, uint8_t out[kBrekSign_BlockLength])
{
    // 0x01, at least eight 0xFF, 0x00, then the DigestInfo.
    if (!digestInfo || length < 0 || length > kBrekSign_BlockLength - 10)
        return tova_false;
    const int32_t pad = kBrekSign_BlockLength - 2 - length;
    out[0] = 0x01;
    std::memset(out + 1, 0xFF, size_t(pad));
    out[1 + pad] = 0x00;
    std::memcpy(out + 2 + pad, digestInfo, size_t(length));
    return tova_true;
}

int32_t TBrowser_BREK_RequestPrivateKeySign(void* handler, TBrekSignResultProc result, const void* matcher,
                                            const uint8_t* dfIndicator, int32_t dfLength, const uint8_t* digestInfo,
                                            int32_t digestLength, TBrowser* browser)
{
    TBrekSignRequest request{handler, result, matcher, {}, 0, {}};
    if (!browser || dfLength < 0 || dfLength > int32_t(sizeof(request.fIndicator)) ||
        !TBrowser_BREK_MakeSignBlock(digestInfo, digestLength, request.fBlock))
        return 0;
    if (dfLength > 0)
        std::memcpy(request.fIndicator, dfIndicator, size_t(dfLength));
    request.fIndicatorLength = dfLength;
    return TBrowser_PostDataCommand(browser, kBrekCommand_PrivateKeySign, 0, nullptr, SignReplied, nullptr,
                                    SignMatches, &request, int32_t(sizeof(request))) != 0
               ? 1
               : 0;
}

// ---- The host layer's animation records ---------------------------------------------------------

namespace {

struct TBrek2GlueState {
    BREK2GlueAnimationSlot fSlots[kBrek2Glue_SlotCount];
    int32_t fPlayerMemory;
};
TBrek2GlueState gGlue;

BREK2GlueAnimationSlot* SlotOf(const void* instance)
{
    if (!instance)
        return nullptr;
    for (BREK2GlueAnimationSlot& slot : gGlue.fSlots)
        if (slot.fInstance == instance)
            return &slot;
    return nullptr;
}


void CopyKey(char (&to)[kBrek2Glue_KeyCapacity], const char* key)
{
    std::memset(to, 0, sizeof(to));
    if (key)
        std::strncpy(to, key, sizeof(to) - 1);
}

}  // namespace

int32_t BREK2Glue_SlotCount() { return kBrek2Glue_SlotCount; }

tova_bool BREK2Glue_StartSlot(const void* instance, void* pageWindow, int32_t font, const char* key)
{
    if (!instance || SlotOf(instance))
        return tova_false;
    for (BREK2GlueAnimationSlot& slot : gGlue.fSlots)
        if (!slot.fInstance) {
            slot.fInstance = instance;
            slot.fPageWindow = pageWindow;
            slot.fFont = font;
            slot.fFlag = 0;
            CopyKey(slot.fKey, key);
            return tova_true;
        }
    return tova_false;
}

void BREK2Glue_EndSlot(const void* instance)
{
    if (BREK2GlueAnimationSlot* slot = SlotOf(instance))
        *slot = BREK2GlueAnimationSlot{};
}

void* BREK2Glue_PageWindow(const void* instance)
{
    const BREK2GlueAnimationSlot* slot = SlotOf(instance);
    return slot ? slot->fPageWindow : nullptr;
}

int32_t BREK2Glue_InstanceKey(const void* instance, const char** out_key)
{
    const BREK2GlueAnimationSlot* slot = SlotOf(instance);
    if (!slot || !slot->fKey[0])
        return 0;
    *out_key = slot->fKey;
    return 1;
}

int32_t BREK2Glue_AllocPlayerMemory(const void*, int32_t size, void** out_block)
{
    *out_block = nullptr;
    if (size < 0 || size > INT32_MAX - 4)
        return -2;
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    auto* block = static_cast<uint8_t*>(tova_std_memory_alloc(size + 4));
    if (!block)
        return -2;
    std::memcpy(block, &size, 4);
    gGlue.fPlayerMemory += size;
    *out_block = block + 4;
    return 0;
}

void BREK2Glue_FreePlayerMemory(const void*, void* block)
{
    if (!block)
        return;
    auto* start = static_cast<uint8_t*>(block) - 4;
    int32_t size = 0;
    std::memcpy(&size, start, 4);
    gGlue.fPlayerMemory -= size;
    tova_std_memory_free(start);
}

int32_t BREK2Glue_PlayerMemoryTotal() { return gGlue.fPlayerMemory; }

int32_t BREK2Glue_PageKindOf(int32_t pageType, int32_t displayMode)
{
    if (pageType == TOVA_MIMEID_FLASH)
        return displayMode == kFlashDisp_MailAnimation ? 2 : 1;
    if (pageType == TOVA_MIMEID_TEXT_HTML || pageType == TOVA_MIMEID_XHTML)
        return 1;
    return pageType == TOVA_VIEWERCONTENT_ROOT_TYPE ? 3 : 4;
}

int32_t BREK2Glue_PageKind(const TFlashLitePlugin* instance)
{
    TBrowserPane* pane = instance && instance->fDepot ? instance->fDepot->fPane : nullptr;
    const TContent* page = pane ? TBrowser_PaneContent(TBrowserPane_Browser(pane), pane) : nullptr;
    const CBrowserWnd* wnd = GetBrowserWnd();
    return BREK2Glue_PageKindOf(page ? TContent_ContentType(page) : -1, wnd ? wnd->fTerminal.fFlashDispMode : 0);
}

void BREK2Glue_Reset()
{
    gGlue.fPlayerMemory = 0;
    for (BREK2GlueAnimationSlot& slot : gGlue.fSlots)
        slot = BREK2GlueAnimationSlot{};
    BREK2Glue_ForgetSharedObjects();
    gFlashSettings = TBrekFlashSettings{};
}
