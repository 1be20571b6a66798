// Page depot: the class record the depots of one browser share, its image
// decoder registry, URL check and page extension.
#include <cstring>

#include "tova/libinet/tova_urlops.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_dombind.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/dom/tova_dom_timer.h"
#include "tova/libwww/dom/tova_dom_progress.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// Sets up, serves and tears down the class record that page depots consult. Initialization clears
// the record and fills in defaults; after that it holds preference words, image decoders, one
// extension and one script engine. Calls about panes, documents, attributes and wake times reach
// the extension only while it is installed and enabled, and otherwise do nothing or give a
// permissive default. The two progress functions run the script engine's due work and return how
// long the caller may wait, with INT_MAX meaning that nothing is scheduled.
bool Enabled(const TPageDepotClass* klass)
{
    return klass->fExtensionCount > 0 && klass->fExtension.fEnabled && klass->fExtension.fProcs;
}

// Which class word each preference sets.
struct ValueSlot {
    int32_t fPref;
    // A pointer to member, so one constant table serves whichever class record is passed in.
    int32_t TPageDepotClassValues::*fWord;
};
constexpr ValueSlot kValueSlots[] = {
    {1, &TPageDepotClassValues::fOption},   {53, &TPageDepotClassValues::fValueB},
    {54, &TPageDepotClassValues::fValueC},  {55, &TPageDepotClassValues::fValueD},
    {56, &TPageDepotClassValues::fValueE},  {69, &TPageDepotClassValues::fValueF},
    {73, &TPageDepotClassValues::fMode},    {89, &TPageDepotClassValues::fValueG},
    {92, &TPageDepotClassValues::fValueH},  {93, &TPageDepotClassValues::fValueI},
    {94, &TPageDepotClassValues::fValueJ},  {97, &TPageDepotClassValues::fValueK},
    {98, &TPageDepotClassValues::fValueL},  {108, &TPageDepotClassValues::fValueM},
};
constexpr int32_t kPref_DepotMode = 73;

}  // namespace

// Looks the preference up in the table and returns false for one that has no slot, leaving the
// record untouched.
tova_bool TPageDepotClass_SetPrefValue(TPageDepotClass* klass, int32_t pref, int32_t value)
{
    for (const ValueSlot& slot : kValueSlots) {
        if (slot.fPref != pref)
            continue;
        // The mode preference is reduced to a flag: 2 stores 1, while 0, 1 or 3 stores 0. The
        // other preferences are stored as given.
        klass->fValues.*slot.fWord = pref == kPref_DepotMode ? (value == 2 ? 1 : 0) : value;
        return tova_true;
    }
    return tova_false;
}

void TPageDepotClass_Initialize(TPageDepotClass* klass, void* owner, TPageDepotDictProc dict_proc)
{
    // The browser sets the content-request procedure before this call.
    const TPageDepotContentRequestProc content_request = klass->fContentRequestProc;
    // Clearing releases nothing, so the record must not own images or handles at this point.
    memset(klass, 0, sizeof(*klass));
    // The pixel map module comes first because the image module is set up on top of it.
    WWWPixelMap_Initialize(&klass->fPixelMapModule);
    WWWImage_Initialize(&klass->fImageModule, &klass->fPixelMapModule);
    for (TPageDepotDecoderEntry& entry : klass->fDecoders) entry = {TOVA_DEPOTCLASS_FREE_DECODER, nullptr};
    klass->fDictClass.fProc = dict_proc;
    klass->fOwner = owner;
    const int32_t image_values[7] = {-1, -1, 0, 0, -1, -1, -1};
    memcpy(klass->fImageValues, image_values, sizeof(image_values));
    klass->fImageDecodeBudget = INT_MAX;
    for (int32_t& width : klass->fFocusRingWidths) width = 1;
    klass->fFlag = TOVA_DEPOTCLASS_DEFAULT_OPTIONS | TOVA_DEPOTCLASS_DESCENDANT_RESTYLE;
    klass->fURLCheckProc = TPageDepot_BuiltInURLCheck;
    klass->fContentRequestProc = content_request;
}

int32_t TPageDepotClass_RegisterDecoder(TPageDepotClass* klass, int32_t mime_type, TImageDecoderClass* decoder_class)
{
    // A full table refuses the decoder and changes nothing; entries are not removed or replaced
    // here.
    if (klass->fDecoderCount >= TOVA_DEPOTCLASS_DECODERS) return 0;
    klass->fDecoders[klass->fDecoderCount++] = {mime_type, decoder_class};
    return 1;
}

// Searches in order of registration, so the first entry for a type wins: with the same type in
// slots 0 and 3, slot 0 is returned. The pointer leads into the class record itself.
const TPageDepotDecoderEntry* ImageDecoderTable_Find(const TPageDepotClass* klass, int32_t mime_type)
{
    for (int32_t i = 0; i < klass->fDecoderCount; ++i)
        if (klass->fDecoders[i].fMimeType == mime_type) return &klass->fDecoders[i];
    return nullptr;
}

void TPageDepotClass_SetURLCheck(TPageDepotClass* klass, int32_t off)
{
    // While the check is off the pointer is null, so code that calls through it must test it
    // first.
    klass->fURLCheckProc = off ? nullptr : TPageDepot_BuiltInURLCheck;
}

// Returns 1 to let the request go on and a negative value to refuse it. A page without a URL or
// not on HTTPS passes everything; on an HTTPS page, a request without a URL is refused like an
// insecure one.
int32_t TPageDepot_BuiltInURLCheck(TBrowserPane* pane, uint32_t request_url, uint32_t document_url)
{
    // An insecure sub-resource of a secure page is refused and the user told.
    if (!document_url || !TURLString_IsHTTPS(TURLString{document_url}) ||
        (request_url && TURLString_IsHTTPS(TURLString{request_url})))
        return 1;
    // Both results refuse: -2 when posting the notice returned nonzero, -1 when it returned zero.
    return TBrowser_PostErrorNotice(TBrowserPane_Browser(pane), 3, pane, 7, request_url, 0) ? -2 : -1;
}

int32_t TPageDepotClass_AddExtension(TPageDepotClass* klass, const TPageDepotExtension* extension, void* argument)
{
    // There is a single slot, so a second extension is refused even while the first is disabled.
    if (klass->fExtensionCount > 0 || !extension) return 0;
    // Set-up runs before the slot is filled; if it fails, the slot stays free for another attempt.
    if (extension->fSetUp && !extension->fSetUp(extension, argument)) return 0;
    // Only the pointer is kept, so the extension's record must outlive its use by this class.
    klass->fExtension = {extension, 1};
    klass->fExtensionCount = 1;
    return 1;
}

void TPageDepotClass_EnableExtension(TPageDepotClass* klass, const TPageDepotExtension* extension, int32_t on)
{
    // Matched by address, so a caller cannot switch an extension other than the installed one.
    // Disabling keeps the slot occupied.
    if (klass->fExtensionCount > 0 && klass->fExtension.fProcs == extension) klass->fExtension.fEnabled = on ? 1 : 0;
}

void TPageDepotClass_EndExtensions(TPageDepotClass* klass)
{
    // The enabled flag is not asked: a disabled extension was set up too and still has to be
    // ended. The slot stays filled, which lets finalization reach the extension afterwards.
    if (klass->fExtensionCount > 0 && klass->fExtension.fProcs->fEnd)
        klass->fExtension.fProcs->fEnd(klass->fExtension.fProcs);
}

void TPageDepotClass_Finalize(TPageDepotClass* klass)
{
    // The special images go before the image module that is finalized next, and their handles are
    // reset so that none is left pointing at a deleted image.
    for (TWWWImage& image : klass->fSpecialImages) {
        if (image) TWWWImage_Delete(image);
        image = tova_handle_nil;
    }
    WWWImage_Finalize(&klass->fImageModule);
    // Reverse of the set-up order: the image module was given this one, so it has to be finalized
    // first.
    WWWPixelMap_Finalize(&klass->fPixelMapModule);
    if (klass->fExtensionCount > 0 && klass->fExtension.fProcs->fFinalize)
        klass->fExtension.fProcs->fFinalize(klass->fExtension.fProcs);
    TOVA_ASSERT_MSG(klass->fActiveDecoders == 0 && klass->fActiveAnimeDecoders == 0,
                    "image decoders still running at the end of the depot class");
    for (tova_vhandle& value : klass->fNavigatorValues) {
        if (value) tova_std_vhandle_free(value);
        value = tova_vhandle{};
    }
}

int32_t TPageDepotClass_RegisterEngine(TPageDepotClass* klass, TPageScriptEngineClass* engine, TNSPlugin* plugins)
{
    // The tests run left to right, so an engine's set-up is called only once the slot is known to
    // be free. If set-up fails, nothing is registered.
    if (!klass || !engine || klass->fEngineClass || !engine->fSetUp || !engine->fSetUp(engine, plugins))
        return 0;
    klass->fEngineClass = engine;
    klass->fEngineEnabled = 1;
    return 1;
}

// Only detaches the engine, without calling into it; another one can be registered afterwards.
void TPageDepotClass_UnregisterEngine(TPageDepotClass* klass)
{
    if (!klass)
        return;
    klass->fEngineClass = nullptr;
    klass->fEngineEnabled = 0;
}

tova_bool TPageDepotClass_SetNavigatorValue(TPageDepotClass* klass, int32_t attribute, const char* text)
{
    // False here means an attribute outside 0 to 15. Attribute 3 with no enabled extension still
    // returns true although nothing is stored, while 16 returns false.
    if (attribute < 0 || attribute > 15) return tova_false;
    if (!Enabled(klass) || !klass->fExtension.fProcs->fSetNavigatorValue) return tova_true;
    return klass->fExtension.fProcs->fSetNavigatorValue(attribute, text);
}

// ---- Class-wide extension calls -------------------------------------------------------------

void TPageDepotClass_PaneGone(TPageDepotClass* klass, TBrowserPane* pane, tova_bool dropping)
{
    if (Enabled(klass) && klass->fExtension.fProcs->fPaneGone) klass->fExtension.fProcs->fPaneGone(pane, dropping);
}

void TPageDepotClass_CheckNetDoc(TPageDepotClass* klass, void* net_document, int32_t value, int32_t* out_allow)
{
    *out_allow = 1;
    // The answer is already set to allow, so it stands unless the extension overwrites it.
    if (Enabled(klass) && klass->fExtension.fProcs->fCheckNetDoc)
        klass->fExtension.fProcs->fCheckNetDoc(net_document, value, out_allow);
}

void TPageDepotClass_NetDocChanged(TPageDepotClass* klass, void* net_document, tova_pix item, void* argument)
{
    if (Enabled(klass) && klass->fExtension.fProcs->fNetDocChanged)
        klass->fExtension.fProcs->fNetDocChanged(net_document, item, argument);
}

void TPageDepotClass_OutlineWillChange(TPageDepotClass* klass, TNetDoc* document, tova_pix item, tova_pix second)
{
    // The engine has its own switch, independent of the extension's. A null class is accepted
    // here, unlike in the extension calls, which read the record at once.
    if (klass && klass->fEngineClass && klass->fEngineEnabled)
        TPageScriptEngineClass_OutlineWillChange(klass->fEngineClass, document, item, second);
}

int32_t TPageDepotClass_AllowAttribute(TPageDepotClass* klass, const void* attribute, tova_pix item)
{
    if (!Enabled(klass) || !klass->fExtension.fProcs->fAllowAttribute) return 1;
    // Any nonzero answer is brought to 1, so callers see just 0 or 1.
    return klass->fExtension.fProcs->fAllowAttribute(attribute, item) ? 1 : 0;
}

int32_t TPageDepotClass_NextWake(TPageDepotClass* klass)
{
    // INT_MAX serves as "no wake wanted" because it loses every minimum taken with a real wait.
    return Enabled(klass) && klass->fExtension.fProcs->fNextWake ? klass->fExtension.fProcs->fNextWake() : INT_MAX;
}

int32_t TPageDepotClass_NextIdleWake(TPageDepotClass* klass)
{
    return Enabled(klass) && klass->fExtension.fProcs->fNextIdleWake ? klass->fExtension.fProcs->fNextIdleWake()
                                                                     : INT_MAX;
}

namespace {

// The script timers of the registered engine's windows; nil without one.
TDOMBindClass* ScriptTimers(TPageDepotClass* klass)
{
    // The address lies inside the engine's own record, so it must not be kept past the engine's
    // unregistering.
    return klass->fEngineClass && klass->fEngineEnabled ? &klass->fEngineClass->fBind : nullptr;
}

}  // namespace

int32_t TPageDepot_Progress(TPageDepotClass* klass)
{
    if (!klass)
        return INT_MAX;
    // A due script timer's code starts; when the next is due is the idle step's to say.
    (void)TDOMBindClass_FireTimers(ScriptTimers(klass));
    return TPageDepotClass_NextWake(klass);
}

int32_t TPageDepot_SecondProgress(TPageDepotClass* klass)
{
    if (!klass)
        return INT_MAX;
    const int32_t idle = TPageDepotClass_NextIdleWake(klass);
    // The engine is tested first, since the wait is read through a pointer that is null when none
    // is registered.
    const int32_t timers = ScriptTimers(klass) ? TPageScriptEngineClass_TimerWait(klass->fEngineClass) : INT_MAX;
    // The scripts' long work (their asynchronous requests) takes its slices with the timers.
    const int32_t requests = TDOMBindClass_RunProgressEntries(ScriptTimers(klass));
    const int32_t scripts = timers < requests ? timers : requests;
    // The shortest of the three waits wins: idle 500, timers 40 and requests INT_MAX give scripts
    // 40 and a result of 40.
    return scripts < idle ? scripts : idle;
}
