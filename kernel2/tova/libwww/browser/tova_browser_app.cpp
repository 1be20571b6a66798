// The browser instance: set-up, tear-down, the start-up setters, local
// parameters and the memory new-handler.
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_confirm.h"
#include "tova/libwww/browser/tova_browser_null_aws.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_fixed_string.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "tova/libwww/browser/tova_pane_localparam.h"

namespace tova2 {

namespace {

// The placeholders the layout draws for an image not shown (a crossed
// box) and for one still to come (an empty box), 16 by 16 pixels.
constexpr uint8_t kPlaceholderNotShown[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x10, 0x00, 0x10, 0x00, 0x81, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x80, 0x80,
    0x80, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
    0x00, 0x00, 0x10, 0x00, 0x10, 0x00, 0x40, 0x08, 0x4A, 0x00, 0x03, 0x08, 0x1C, 0x48, 0xB0, 0xA0, 0x40, 0x00,
    0x08, 0x13, 0x0A, 0x10, 0x90, 0x30, 0xE1, 0x41, 0x84, 0x0C, 0x1B, 0x02, 0x88, 0x08, 0xE0, 0xA1, 0xC4, 0x8B,
    0x15, 0x03, 0x60, 0xC4, 0x68, 0x11, 0xA2, 0xC7, 0x86, 0x1D, 0x29, 0x4E, 0x04, 0xA9, 0x71, 0xA3, 0xC4, 0x8E,
    0x26, 0x33, 0xA6, 0x24, 0xD9, 0x50, 0xA4, 0x48, 0x94, 0x13, 0x45, 0x22, 0x44, 0x19, 0x51, 0xA6, 0x45, 0x99,
    0x23, 0x67, 0x96, 0x5C, 0x99, 0xD1, 0xA0, 0x4F, 0x81, 0x01, 0x01, 0x00, 0x3B
};
constexpr uint8_t kPlaceholderPending[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x10, 0x00, 0x10, 0x00, 0x81, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x80, 0x80,
    0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
    0x00, 0x00, 0x10, 0x00, 0x10, 0x00, 0x40, 0x08, 0x38, 0x00, 0x03, 0x08, 0x1C, 0x48, 0xB0, 0xA0, 0x40, 0x00,
    0x08, 0x13, 0x2A, 0x54, 0x78, 0x70, 0xA1, 0x43, 0x84, 0x0D, 0x1F, 0x2E, 0x8C, 0x28, 0x31, 0x21, 0xC5, 0x8A,
    0x00, 0x2E, 0x56, 0xD4, 0x28, 0x91, 0xE3, 0x43, 0x8F, 0x0E, 0x41, 0x4E, 0x0C, 0x80, 0x91, 0x21, 0xC9, 0x92,
    0x10, 0x4F, 0xA2, 0x14, 0x69, 0xD2, 0xA0, 0x4B, 0x81, 0x01, 0x01, 0x00, 0x3B
};

// Whole-buffer decoding ends in a few calls; a decoder that asks on and on
// for data it has been given is given up.
constexpr int32_t kMaxDecodeCalls = 1000;

// Adapts the heap's callback to TBrowser_RecoverMemory. The argument is the browser given at
// registration, and TBrowser_StandardFinalize clears the handler with the same pair of procedure
// and browser.
tova_bool NewHandler(void* argument, int32_t requested)
{
    return TBrowser_RecoverMemory(static_cast<TBrowser*>(argument), requested);
}

// Where addresses take 8 bytes the slack is 8 - 4 = 4; where they take 4 it is 0 and items need no
// extra room.
constexpr int32_t kRecordSlack = TBROWSER_LOCALPARAM_SLACK;
// A negative slack would make every item smaller than the record copied into it.
static_assert(kRecordSlack >= 0);

// Takes the address a lock returned, so the result may be used only until the item is unlocked.
TLocalParamRecord* RecordIn(void* item) { return TBrowser_LocalParamIn(item); }

// Runs the record's own clean-up but leaves the item in the tree; TBrowser_DropLocalParam removes
// it afterwards. A record without fTidy has nothing to clean up.
void TidyRecord(TBrowser* browser, tova_pix item)
{
    TLocalParamRecord* record = RecordIn(TTree_LockItem(&browser->fLocalParams, item));
    // Locked, the record cannot move while its procedure reads it.
    if (record->fTidy)
        record->fTidy(browser, record);
    TTree_UnlockItem(&browser->fLocalParams, item);
}

}  // namespace

// The MIME code's random generator is the operator layer's and not built
// yet; the fixed strings of an earlier run lived in the area the memory
// manager started afresh.
void Tova_Initialize() { (void)TFixedString_ResetTable(); }

void Tova_Finalize() {}

// Both procedures are required, while in_data is stored unchecked and may be null. The record is
// written in one assignment after the checks, so a refusal never leaves it half filled.
tova_bool TBrowserTimerImpl_Initialize(TBrowserTimerImpl* self, TBrowserSetTimerProc in_settimer,
                                       TBrowserKillTimerProc in_killtimer, void* in_data)
{
    TOVA_ASSERT_MSG(in_settimer != nullptr, "in_settimer != tova_nil");
    TOVA_ASSERT_MSG(in_killtimer != nullptr, "in_killtimer != tova_nil");
    // Repeats the asserted conditions, so that a missing procedure is refused even where an
    // assertion does not stop the run.
    if (!in_settimer || !in_killtimer)
        return tova_false;
    *self = TBrowserTimerImpl{in_settimer, in_killtimer, in_data};
    return tova_true;
}

// Builds the parts in order of dependence and sets a ready flag as a part succeeds. Any failure
// after the local-parameter tree exists goes through TBrowser_StandardFinalize, which reads those
// flags to see what to take down. A new step that can fail needs the same: its own mark of
// success, and a matching branch in the tear-down.
tova_bool TBrowser_StandardInitialize(TBrowser* browser)
{
    // Clears every ready flag before the first step, because the tear-down may run after any later
    // one. The old contents are overwritten without being released, so a browser already set up
    // must be finalized before it comes here again.
    std::memset(browser, 0, sizeof *browser);
    TBrowserPref_Clear(&browser->fPref);
    browser->fMemoryGuard = 0;
    if (!TTree_Init(&browser->fLocalParams))
        return tova_false;
    // The plain return above is enough only because nothing has been built by then; from here on a
    // failure must finalize.
    browser->fTreeReady = tova_true;
    // The root is the top holder of local parameters. With 8-byte addresses the record head takes
    // 32 bytes, so the node is given 36 and the head still fits when the item starts 4 bytes off
    // an 8-byte bound.
    browser->fRoot = TTree_AddZeroNode(&browser->fLocalParams, int32_t(sizeof(TLocalParamRecord)) + kRecordSlack);
    if (browser->fRoot == tova_pix_nil) {
        TBrowser_StandardFinalize(browser);
        return tova_false;
    }
    TTree_SetRoot(&browser->fLocalParams, browser->fRoot);
    browser->fLangSet = TBROWSER_LANGSET_JAPANESE;
    // The registry is built over this tree and the hub over the registry, so the three must
    // succeed in this order; the short-circuit below stops at the first that fails.
    browser->fMIMETreeReady = TTree_Init(&browser->fMIMETree);
    if (!browser->fMIMETreeReady || !MIMEInfo_Init(&browser->fMIMEInfo, &browser->fMIMETree) ||
        !ContentHub_Init(&browser->fContentHub, nullptr, browser, &browser->fMIMEInfo, &browser->fSchemes)) {
        TBrowser_StandardFinalize(browser);
        return tova_false;
    }
    browser->fContentHubReady = tova_true;
    // Registered while the preferences leave local files on.
    FileChannel_InitDefault(&browser->fPrefTargets.fFileChannel, 0, 0);
    // Installed now, asked only once the host switches the dialogs on.
    browser->fHTTP.fRedirect = TBrowser_RedirectProc;
    browser->fHTTP.fAuth = TBrowser_AuthProc;
    THTTPStreamClass_Initialize(&browser->fPrefTargets.fStreams);
    // The stream class takes its hooks as untyped addresses, so the compiler cannot check them: a
    // changed signature of the procedure has to be matched by hand where the hook is called.
    THTTPStreamClass_SetRedirectHook(&browser->fPrefTargets.fStreams, reinterpret_cast<void*>(TBrowser_RedirectProc),
                                     browser);
    THTTPStreamClass_SetAuthHook(&browser->fPrefTargets.fStreams, reinterpret_cast<void*>(TBrowser_AuthProc), browser);
    if (!SSL_Initialize(&browser->fSSL, tovaGetTickCountPeer())) {
        TBrowser_StandardFinalize(browser);
        return tova_false;
    }
    browser->fSSLReady = tova_true;
    // The stream class now holds an address inside this very record, so a browser must not be
    // copied or moved once it is set up.
    browser->fPrefTargets.fStreams.fSSL = &browser->fSSL;
    // The inner call fills in the class defaults first and hands the class on to the visits made
    // from it.
    if (!TBrowserVisit_Initialize(&browser->fVisits, TBrowserVisitClass_SetDefaults(&browser->fVisitClass))) {
        TBrowser_StandardFinalize(browser);
        return tova_false;
    }
    browser->fVisitsReady = tova_true;
    TBrowser_SetAWSInterfaceX(browser, TBROWSER_AWS_NULL_SLOT, TBrowser_NullDisplayProcs(), TBrowser_NullEmbedInterface());
    // The command list is given the local-parameter tree, so that tree has to exist by now and has
    // to outlast the list.
    if (!TBrowserCommandList_Initialize(&browser->fCommandList, browser, &browser->fLocalParams)) {
        TBrowser_StandardFinalize(browser);
        return tova_false;
    }
    browser->fCommandListReady = tova_true;
    browser->fVirusCheckerFactory = nullptr;
    browser->fWakeUp = nullptr;
    browser->fWakeUpData = nullptr;
    browser->fLongestStep = 0;
    browser->fReserved = 0;
    TPageDepotClass_Initialize(&browser->fDepotClass, 128, 0, 0);
    browser->fDepotClassReady = tova_true;
    TPageEditorPref_Initialize(&browser->fEditorPref);
    if (!TDepotJS_NewBrowserClass(browser)) {
        TBrowser_StandardFinalize(browser);
        return tova_false;
    }
    // All four decoders are initialized before the first is registered, so a failed registration
    // leaves none of them unprepared for the finalizers.
    GIFDecoder_Initialize(&browser->fGIF);
    IJGJPEGDecoder_Initialize(&browser->fJPEG);
    LIBPNGDecoder_Initialize(&browser->fPNG);
    BMPDecoder_Initialize(&browser->fBMP);
    // Registers each decoder under its MIME id, the key by which TBrowser_SetImage finds it again.
    // One refusal fails the whole start.
    for (const auto& [mime, cls] :
         {std::pair{TBROWSER_MIME_GIF, &browser->fGIF}, std::pair{TBROWSER_MIME_JPEG, &browser->fJPEG},
          std::pair{TBROWSER_MIME_PNG, &browser->fPNG}, std::pair{TBROWSER_MIME_BMP, &browser->fBMP}})
        if (!TPageDepotClass_AddDecoder(&browser->fDepotClass, mime, cls)) {
            TBrowser_StandardFinalize(browser);
            return tova_false;
        }
    TBrowserWindow_SetDefaults(&browser->fWindowDefaults);
    if (!TBrowser_InitializeWindowClasses(browser)) {
        TBrowser_StandardFinalize(browser);
        return tova_false;
    }
    // Held only to be given back later through TBrowser_ReleaseReserve; a start that cannot get
    // the block counts as failed.
    browser->fReserve = tova_std_handle_alloc(TBROWSER_RESERVE_BYTES);
    if (browser->fReserve == tova_handle_nil) {
        TBrowser_StandardFinalize(browser);
        return tova_false;
    }
    TBrowser_SetDefaultPref(browser);
    // Installed last, so a shortage during set-up simply fails its step and TBrowser_RecoverMemory
    // is not called on a half-built browser. The result is only remembered: the start succeeds
    // even when the handler was not taken.
    browser->fNewHandlerSet = tova_std_memory_set_new_handler(NewHandler, browser);
    return tova_true;
}

// Also serves as the clean-up of a failed start, so it must cope with parts that were never made.
// Users go before what they use: windows before the decoders and the hub, the hub before the MIME
// registry, the registry before its tree, the stream class before the SSL library.
void TBrowser_StandardFinalize(TBrowser* browser)
{
    // Goes first, so that a shortage during the tear-down no longer posts a notice through parts
    // that are being taken away.
    if (browser->fNewHandlerSet)
        (void)tova_std_memory_clear_new_handler(NewHandler, browser);
    browser->fNewHandlerSet = tova_false;
    (void)TBrowser_ReleaseReserve(browser);
    if (browser->fWorkBuffer)
        tova_std_handle_free(browser->fWorkBuffer);
    browser->fWorkBuffer = tova_handle_nil;
    TBrowser_FinalizeWindowClasses(browser);
    TBrowser_FreeLocalParamItems(browser);
    if (browser->fCommandListReady)
        TBrowserCommandList_Finalize(&browser->fCommandList);
    browser->fCommandListReady = tova_false;
    TBrowser_DeleteAllWindows(browser);
    if (browser->fDepotClassReady) {
        BMPDecoder_Finalize(&browser->fBMP);
        LIBPNGDecoder_Finalize(&browser->fPNG);
        IJGJPEGDecoder_Finalize(&browser->fJPEG);
        GIFDecoder_Finalize(&browser->fGIF);
        TPageDepotClass_Finalize(&browser->fDepotClass);
        TDepotJS_DeleteBrowserClass(browser);
        browser->fDepotClassReady = tova_false;
    }
    // The windows and their contents are gone: no load is left in the hub.
    if (browser->fContentHubReady)
        ContentHub_Finalize(&browser->fContentHub);
    browser->fContentHubReady = tova_false;
    // fRoot stands in for a ready flag here. It covers the start that failed between MIMEInfo_Init
    // and ContentHub_Init, where the registry exists but fContentHubReady is still clear.
    if (browser->fMIMEInfo.fRoot)
        MIMEInfo_Finalize(&browser->fMIMEInfo);
    if (browser->fMIMETreeReady)
        TMemNode_Done(&browser->fMIMETree.fBag.fNode);
    browser->fMIMETreeReady = tova_false;
    if (browser->fTreeReady) {
        // The root's records are tidied one by one before the memory goes, because TMemNode_Done
        // is given only the memory node and has no browser to hand to an fTidy. The windows, the
        // command list and the hub are already finalized, so the fTidy of a record kept under the
        // root must not use them.
        if (browser->fRoot != tova_pix_nil)
            TBrowser_DropLocalParams(browser, browser->fRoot);
        TMemNode_Done(&browser->fLocalParams.fBag.fNode);
        browser->fRoot = tova_pix_nil;
        browser->fTreeReady = tova_false;
    }
    if (browser->fVisitsReady)
        TBrowserVisit_Finalize(&browser->fVisits);
    browser->fVisitsReady = tova_false;
    // The streams are tidied while the SSL library still works; their pointer to it is then
    // cleared before the library ends.
    THTTPStreamClass_Tidy(&browser->fPrefTargets.fStreams);
    browser->fPrefTargets.fStreams.fSSL = nullptr;
    if (browser->fSSLReady)
        SSL_Finalize(&browser->fSSL);
    browser->fSSLReady = tova_false;
    TBrowserPref_Clear(&browser->fPref);
}

tova_bool TBrowser_SP_Initialize() { return tova_true; }

TBrowserCommandList* TBrowser_CommandList(TBrowser* browser) { return &browser->fCommandList; }

tova_bool TBrowser_InProgress(const TBrowser* browser)
{
    // Tests the one bit and gives back a plain truth value: flags of 0x5 give 1, flags of 0x4 give
    // 0.
    return (browser->fFlags & TBROWSER_FLAG_IN_PROGRESS) ? tova_true : tova_false;
}

uint32_t TBrowser_Flags(const TBrowser* browser) { return browser->fFlags; }

int32_t TBrowser_GetPrefInt(const TBrowser* browser, int32_t id)
{
    // An id out of range reads as 0, which a caller cannot tell from a preference whose value is
    // 0.
    return id >= 0 && id < TBROWSER_PREF_COUNT ? browser->fPref.fValue[id] : 0;
}

tova_bool TBrowser_HelperNoticesOn(const TBrowser* browser) { return browser->fHelperNotices; }

TVirusCheckerFactory* TBrowser_VirusCheckerFactory(TBrowser* browser) { return browser->fVirusCheckerFactory; }

tova_bool TBrowser_RegisterChannel(TBrowser* browser, int32_t in_id, void* in_channel)
{
    // The id -1 is refused along with a null channel. The cast below is unchecked, so in_channel
    // must really point to a TContentChannel.
    if (in_id == -1 || !in_channel)
        return tova_false;
    return TContentHub_RegisterChannel(browser->fContentHub.fSlots, in_id, static_cast<TContentChannel*>(in_channel));
}

void TBrowser_UnregisterChannel(TBrowser* browser, int32_t in_id)
{
    TContentHub_UnregisterChannel(browser->fContentHub.fSlots, in_id);
}

// Keeps only the two addresses, so both tables must live as long as the slot may use them. With
// three slots the indices 0 to 2 are valid; any other leaves the browser unchanged.
void TBrowser_SetAWSInterfaceX(TBrowser* browser, int32_t in_index, const void* in_display, const void* in_input)
{
    TOVA_ASSERT(in_index >= 0 && in_index < TBROWSER_AWS_SLOTS);
    if (in_index < 0 || in_index >= TBROWSER_AWS_SLOTS)
        return;
    browser->fAWS[in_index].fDisplay = in_display;
    browser->fAWS[in_index].fInput = in_input;
}

// Sets only fWindowDisplay, so its order relative to TBrowser_SetAWSInterfaceX on the same slot
// does not matter.
void TBrowser_SetWindowDisplayInterface(TBrowser* browser, int32_t in_index, const TBrowserDisplayInterface* in_display)
{
    TOVA_ASSERT(in_index >= 0 && in_index < TBROWSER_AWS_SLOTS);
    if (in_index >= 0 && in_index < TBROWSER_AWS_SLOTS)
        browser->fAWS[in_index].fWindowDisplay = in_display;
}

void TBrowser_SetContentSizeLimit(TBrowser* browser, int32_t in_type, int32_t in_bytes)
{
    (void)TContentHub_SetSizeLimit(&browser->fContentHub, in_type, in_bytes);
}

int32_t TBrowser_ContentSizeLimit(const TBrowser* browser, int32_t in_type)
{
    const TContentHub& hub = browser->fContentHub;
    for (int32_t i = 0; i < hub.fSizeLimitCount; ++i)
        if (hub.fSizeLimits[i].fMIMEType == in_type)
            return hub.fSizeLimits[i].fLength;
    // Compare with -1 to see whether a limit exists, since a stored limit of 0 is returned as 0.
    return -1;
}

void TBrowser_SetAWSInterface(TBrowser* browser, const void* in_display, const void* in_input)
{
    TBrowser_SetAWSInterfaceX(browser, 0, in_display, in_input);
}

TBrowser* TBrowser_EnableRedirectDialog(TBrowser* browser)
{
    browser->fHTTP.fRedirectDialog = 1;
    return browser;
}

TBrowser* TBrowser_EnableAuthDialog(TBrowser* browser)
{
    browser->fHTTP.fAuthDialog = 1;
    return browser;
}

// The two share the send-confirmation slot: the later call wins.
TBrowser* TBrowser_EnableConnectDialog(TBrowser* browser)
{
    browser->fHTTP.fConnect = TBrowser_ConnectDialogProc;
    // Keeps the channel hooks in step with the single send hook set below: after the connect
    // dialog and then the post dialog are enabled, only fPost is left.
    browser->fHTTP.fPost = nullptr;
    THTTPStreamClass_SetSendHook(&browser->fPrefTargets.fStreams, reinterpret_cast<void*>(TBrowser_ConnectDialogProc),
                                 browser);
    return browser;
}

TBrowser* TBrowser_EnablePostDialog(TBrowser* browser)
{
    browser->fHTTP.fPost = TBrowser_PostDialogProc;
    browser->fHTTP.fConnect = nullptr;
    THTTPStreamClass_SetSendHook(&browser->fPrefTargets.fStreams, reinterpret_cast<void*>(TBrowser_PostDialogProc),
                                 browser);
    return browser;
}

TBrowser* TBrowser_EnableServerCertConfirmDialog(TBrowser* browser)
{
    browser->fHTTP.fServerCert = TBrowser_ServerCertProc;
    return browser;
}

TBrowser* TBrowser_EnableClientCertSelectDialog(TBrowser* browser)
{
    browser->fHTTP.fClientCert = TBrowser_ClientCertProc;
    return browser;
}

// Decodes the whole picture into a new image and touches the slot only when that has succeeded.
// The decoder is looked up by MIME id among those registered by TBrowser_StandardInitialize, so
// the browser must be set up first.
tova_bool TBrowser_SetImage(TBrowser* browser, int32_t index, int32_t mime_id, const uint8_t* bytes, int32_t length)
{
    if (index < 0 || index >= TPAGEDEPOT_IMAGES)
        return tova_false;
    const TPageDepotDecoder* found = TPageDepotClass_FindDecoder(&browser->fDepotClass, mime_id);
    const TImageDecoderClass* cls = found ? found->fClass : nullptr;
    if (!cls)
        return tova_false;
    const tova_handle decoder = ImageDecoder_New(cls);
    if (decoder == tova_handle_nil)
        return tova_false;
    tova_handle image = WWWImage_New(&browser->fDepotClass.fImageSettings);
    bool made = image != tova_handle_nil;
    if (made) {
        int32_t result = 0;
        // Each call is offered the same full buffer, with its length both as what is there and as
        // the total. The loop runs until the decoder reports its end, or stops after 1000 calls
        // without one.
        for (int32_t calls = 0; !(result & TOVA_DECODER_ENDED) && calls < kMaxDecodeCalls; ++calls)
            result = TImageDecoder_Progress(decoder, image, bytes, length, length, -1, -1);
        // Within the failure mask only the end bit may be set. A decoder given up by the call
        // limit lacks that bit, and one that ended with an error has others besides, so both count
        // as failed; the image is then not optimized.
        made = (result & TOVA_DECODER_FAILED) == TOVA_DECODER_ENDED && TWWWImage_Optimize(image);
    }
    // The decoder is no longer needed whatever the outcome, so it is deleted once here, ahead of
    // the failure return.
    TImageDecoder_Delete(decoder);
    if (!made) {
        // The image is nil when WWWImage_New itself failed, and then there is nothing to delete.
        if (image != tova_handle_nil)
            TWWWImage_Delete(image);
        return tova_false;
    }
    tova_handle& slot = browser->fDepotClass.fImages[index];
    // The old image is destroyed at once, so a handle read from fImages before this call must not
    // be used after it.
    if (slot != tova_handle_nil)
        TWWWImage_Delete(slot);
    slot = image;
    return tova_true;
}

tova_bool TBrowser_SetDefaultImage(TBrowser* browser)
{
    // Both images are tried even when the first fails, so a result of 0 can still leave one
    // placeholder in place.
    const tova_bool first = TBrowser_SetImage(browser, 0, TBROWSER_MIME_GIF, kPlaceholderNotShown,
                                              int32_t(sizeof kPlaceholderNotShown));
    const tova_bool second = TBrowser_SetImage(browser, 1, TBROWSER_MIME_GIF, kPlaceholderPending,
                                               int32_t(sizeof kPlaceholderPending));
    return first && second ? tova_true : tova_false;
}

void TBrowser_SetNativePixelMapType(TBrowser* browser, int32_t in_org_type, int32_t in_native_type)
{
    WWWImage_SetNativePixelMapType(&browser->fDepotClass.fImageSettings, in_org_type, in_native_type);
}

void TBrowser_SetCharacterFallback(TBrowser* browser, TBrowserCharacterFallbackProc proc)
{
    browser->fCharacterFallback = proc;
}

// The data is handed back as it is on every wake-up and must stay valid while the callback is set.
// A null procedure switches the callback off.
void TBrowser_SetWakeUpCallback(TBrowser* browser, TBrowserWakeUpProc proc, void* data)
{
    browser->fWakeUp = proc;
    browser->fWakeUpData = data;
}

int32_t TBrowser_CallWakeUp(TBrowser* browser)
{
    // A result of 0 can mean either that no callback is set or that the callback itself returned
    // 0.
    return browser->fWakeUp ? browser->fWakeUp(browser->fWakeUpData) : 0;
}

int32_t TBrowser_SetTempBufferFlag(TBrowser* browser, int32_t value)
{
    const int32_t previous = browser->fTempBufferFlag;
    browser->fTempBufferFlag = value;
    return previous;
}

int32_t TBrowser_SetMemoryGuard(TBrowser* browser, int32_t state)
{
    // Returned so that a caller can put the earlier state back when its own guarded stretch ends.
    const int32_t previous = browser->fMemoryGuard;
    browser->fMemoryGuard = state;
    return previous;
}

// Only the pointer is swapped, and the tear-down does not delete a factory either: the old and the
// new one both remain the caller's to release.
TVirusCheckerFactory* TBrowser_SetVirusCheckerFactory(TBrowser* browser, TVirusCheckerFactory* factory)
{
    TVirusCheckerFactory* previous = browser->fVirusCheckerFactory;
    browser->fVirusCheckerFactory = factory;
    return previous;
}

tova_bool TBrowser_ReleaseReserve(TBrowser* browser)
{
    if (browser->fReserve == tova_handle_nil)
        return tova_false;
    tova_std_handle_free(browser->fReserve);
    // Clearing the handle makes a second call return 0 instead of freeing the block twice.
    // TBrowser_StandardFinalize relies on this when the reserve was already given back during the
    // run.
    browser->fReserve = tova_handle_nil;
    return tova_true;
}

// Frees nothing and always answers 0, so the allocation that called it fails. It runs inside that
// allocation, so code added here that allocates can meet the same shortage. A memory guard of 1
// selects item 1 of the notice, any other state item 0.
tova_bool TBrowser_RecoverMemory(TBrowser* browser, int32_t in_requested)
{
    // The cache and the decoded images are the stand-ins' and hold nothing
    // to give back yet; the notice is all that is left.
    // For the application, on the reserved item of the guard's reason.
    (void)TBrowser_PostLoadError(browser, 0, browser->fMemoryGuard == 1 ? 1 : 0, nullptr, nullptr,
                                 tova_handle_nil, in_requested);
    return tova_false;
}

TLocalParamRecord* TBrowser_LocalParamIn(void* locked_item)
{
    const auto at = reinterpret_cast<uintptr_t>(locked_item);
    const uintptr_t align = alignof(TLocalParamRecord);
    // Rounds up to the next multiple of the alignment, a power of two. With an alignment of 8,
    // 0x1004 + 7 = 0x100B is masked to 0x1008, while 0x1008 stays where it is.
    return reinterpret_cast<TLocalParamRecord*>((at + align - 1) & ~(align - 1));
}

// Searches the holder's direct children only and returns the first match. The item comes back
// unlocked, so the caller must lock it to read the record.
tova_pix TBrowser_LookupLocalParam(TBrowser* browser, int32_t in_id, tova_pix in_holder)
{
    for (tova_pix item = TTree_FirstChild(&browser->fLocalParams, in_holder); item != tova_pix_nil;
         item = TTree_Next(&browser->fLocalParams, item)) {
        // The id is copied out under the lock, because the record's address is not to be relied on
        // after the unlock.
        const int32_t id = RecordIn(TTree_LockItem(&browser->fLocalParams, item))->fId;
        TTree_UnlockItem(&browser->fLocalParams, item);
        if (id == in_id)
            return item;
    }
    return tova_pix_nil;
}

// in_size counts the head and the payload together: with a 32-byte head and 12 bytes of payload it
// is 44. The bytes are copied as they are, so the payload must bear that. On a nil result the
// fTidy of in_record has not run, and whatever it refers to is still the caller's.
tova_pix TBrowser_StoreLocalParam(TBrowser* browser, const TLocalParamRecord* in_record, int32_t in_size,
                                  tova_pix in_holder)
{
    TOVA_ASSERT(in_size >= int32_t(sizeof(TLocalParamRecord)));
    if (in_size < int32_t(sizeof(TLocalParamRecord)))
        return tova_pix_nil;
    // The old record is tidied and removed before the new item is made. So in_record must not
    // point into the stored record it replaces, and when memory then runs out the id is left with
    // no record.
    const tova_pix old = TBrowser_LookupLocalParam(browser, in_record->fId, in_holder);
    if (old != tova_pix_nil)
        TBrowser_DropLocalParam(browser, old);
    const tova_pix item = TTree_AddNode(&browser->fLocalParams, in_size + kRecordSlack);
    if (item == tova_pix_nil)
        return tova_pix_nil;
    std::memcpy(RecordIn(TTree_LockItem(&browser->fLocalParams, item)), in_record, size_t(in_size));
    TTree_UnlockItem(&browser->fLocalParams, item);
    // Chained only after it is filled, so a look-up never meets an item without its id.
    TTree_ChainChildBefore(&browser->fLocalParams, in_holder, tova_pix_nil, item);
    return item;
}

// The item is gone afterwards, and any copy of its tova_pix held elsewhere must not be used again.
void TBrowser_DropLocalParam(TBrowser* browser, tova_pix in_item)
{
    TidyRecord(browser, in_item);
    TTree_Remove(&browser->fLocalParams, in_item);
}

void TBrowser_DropLocalParams(TBrowser* browser, tova_pix in_holder)
{
    // Asks for the first child anew each round, because the item just removed can no longer lead
    // to its neighbour. A record that an fTidy adds to the same holder is dropped as well.
    while (tova_pix child = TTree_FirstChild(&browser->fLocalParams, in_holder))
        TBrowser_DropLocalParam(browser, child);
}

tova_pix TBrowser_AddLocalParamNode(TBrowser* browser, tova_pix in_parent)
{
    TTree* tree = &browser->fLocalParams;
    const tova_pix node = TTree_AddZeroNode(tree, int32_t(sizeof(TLocalParamRecord)));
    if (node != tova_pix_nil)
        TTree_ChainChildBefore(tree, in_parent, tova_pix_nil, node);
    return node;
}

void TBrowser_RemoveLocalParamNode(TBrowser* browser, tova_pix in_holder)
{
    // A nil holder is accepted, so a caller may pass on the result of a failed
    // TBrowser_AddLocalParamNode.
    if (in_holder == tova_pix_nil)
        return;
    // The records go first, while the holder is still in the tree, so that each one's fTidy runs.
    TBrowser_DropLocalParams(browser, in_holder);
    TTree_Remove(&browser->fLocalParams, in_holder);
}

}  // namespace tova2
