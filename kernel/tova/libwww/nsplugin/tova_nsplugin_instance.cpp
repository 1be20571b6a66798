// Plug-in instances: creation for an embed, the host's confirmation, the
// start with `newp` and an embed window, destruction, the lock view and the
// iterator the browser exports.
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

#include <climits>
#include <cstring>
#include <initializer_list>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"

namespace {

TTree* Tree(TNSPlugin* registry) { return &registry->fTree; }

TNSPlugin_Instance Read(TNSPlugin* registry, tova_pix instance)
{
    return TTree_ReadItem<TNSPlugin_Instance>(Tree(registry), instance);
}
void Write(TNSPlugin* registry, tova_pix instance, const TNSPlugin_Instance& record)
{
    TTree_WriteItem(Tree(registry), instance, record);
}

void SetFlags(TNSPlugin* registry, tova_pix instance, uint32_t set, uint32_t clear = 0)
{
    TNSPlugin_Instance record = Read(registry, instance);
    record.fFlags = (record.fFlags & ~clear) | set;
    Write(registry, instance, record);
}

bool IsListOf(const TNSPlugin_Class& cls, tova_pix pix) { return pix == cls.fMIMEListPix || pix == cls.fClassIDListPix; }

// The instances of a class: its children past its entry lists.
tova_pix NextInstance(TNSPlugin* registry, tova_pix classPix, tova_pix after)
{
    const TNSPlugin_Class cls = TNSPlugin_ReadClass(registry, classPix);
    tova_pix pix = after ? TTree_Next(Tree(registry), after) : TTree_FirstChild(Tree(registry), classPix);
    while (pix && IsListOf(cls, pix))
        pix = TTree_Next(Tree(registry), pix);
    return pix;
}

bool IsInstanceOf(TNSPlugin* registry, tova_pix classPix, tova_pix instance)
{
    for (tova_pix pix = NextInstance(registry, classPix, 0); instance && pix; pix = NextInstance(registry, classPix, pix))
        if (pix == instance)
            return true;
    return false;
}

// A side below 0 (a page's negative width) is none: the window record
// carries sides unsigned, where it would be some four billion pixels.
int32_t Side(int32_t side) { return side < 0 ? 0 : side; }

int32_t CountInstances(TNSPlugin* registry, tova_pix classPix)
{
    int32_t count = 0;
    for (tova_pix pix = NextInstance(registry, classPix, 0); pix; pix = NextInstance(registry, classPix, pix))
        ++count;
    return count;
}

void ReleaseOwned(TNSPlugin* registry, tova_pix item)
{
    const TNSPlugin_OwnedItem owned = TTree_ReadItem<TNSPlugin_OwnedItem>(Tree(registry), item);
    if (owned.fRelease)
        owned.fRelease(registry, item);
    else
        TTree_Remove(Tree(registry), item);
}

void FreeRecordParts(TNSPlugin* registry, const TNSPlugin_Instance& record)
{
    if (record.fNDCObject)
        ReleaseOwned(registry, record.fNDCObject);
    if (record.fOwnedListPix) {
        while (const tova_pix child = TTree_FirstChild(Tree(registry), record.fOwnedListPix)) {
            TTree_Unchain(Tree(registry), child);
            ReleaseOwned(registry, child);
        }
        TTree_Remove(Tree(registry), record.fOwnedListPix);
    }
    for (void* block : {static_cast<void*>(record.fNPInstance), static_cast<void*>(record.fWindow),
                        static_cast<void*>(record.fAttributeBuffer), static_cast<void*>(record.fAttributeNames),
                        static_cast<void*>(record.fAttributeValues)})
        if (block)
            tova_std_memory_free(block);
}

TPageDepot* DepotOf(const TNSPlugin_Instance& record) { return record.fPageDepot; }

// The page embed names its registry instance, and the instance its embed.
void LinkPageEmbed(const TNSPlugin_Instance& record, tova_pix instance)
{
    TPageDepot* depot = DepotOf(record);
    if (!depot || !record.fPageEmbedPix)
        return;
    TPageEmbed embed = TPageDepot_ReadEmbed(depot, record.fPageEmbedPix);
    embed.fPluginPix = instance;
    TPageDepot_WriteEmbed(depot, record.fPageEmbedPix, embed);
}

void SetEmbedFlag(const TNSPlugin_Instance& record, uint32_t set, uint32_t clear)
{
    TPageDepot* depot = DepotOf(record);
    if (!depot || !record.fPageEmbedPix)
        return;
    TPageEmbed embed = TPageDepot_ReadEmbed(depot, record.fPageEmbedPix);
    embed.fEmbedFlag = (embed.fEmbedFlag & ~clear) | set;
    TPageDepot_WriteEmbed(depot, record.fPageEmbedPix, embed);
}

tova_pix SourceStreamOf(const TNSPlugin_Instance& record)
{
    TPageDepot* depot = DepotOf(record);
    return depot && record.fPageEmbedPix ? TNSPlugin_FindSourceStream(depot, record.fPageEmbedPix) : tova_pix_nil;
}

// A freed instance leaves nothing that names it: its embed and the streams
// that fed it forget it (its pix may be reused).
void Detach(const TNSPlugin_Instance& record, tova_pix instance)
{
    TPageDepot* depot = DepotOf(record);
    if (!depot)
        return;
    if (record.fPageEmbedPix && TPageDepot_ReadEmbed(depot, record.fPageEmbedPix).fPluginPix == instance)
        LinkPageEmbed(record, tova_pix_nil);
    if (!depot->fInclusionRoot)
        return;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix;
         pix = TTree_Next(&depot->fTree, pix))
        if (TNSPlugin_IsStream(depot, pix) &&
            TTree_ReadItem<TPageInclusion_NPStream>(&depot->fTree, pix).fNPInstancePix == instance)
            TNSPlugin_OrphanStream(depot, pix);
}

bool FullPage(const TNSPlugin_Instance& record)
{
    return record.fPageDepot && (record.fPageDepot->fFlag & TOVA_DEPOT_FULLPAGE_PLUGIN);
}

// Visits the depot's plug-in streams of the embed; the visit may remove the one it is given.
template <typename Visit>
void EachEmbedStream(TPageDepot* depot, tova_pix pageEmbed, Visit visit)
{
    if (!depot || !depot->fInclusionRoot)
        return;
    tova_pix next = tova_pix_nil;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fInclusionRoot); pix; pix = next) {
        next = TTree_Next(&depot->fTree, pix);
        if (TNSPlugin_IsStream(depot, pix) &&
            TTree_ReadItem<TPageInclusion_NPStream>(&depot->fTree, pix).fPageEmbedPix == pageEmbed)
            visit(pix);
    }
}

namespace {

int32_t MIMETypeIDOf(TNSPlugin* registry, tova_pix mimeEntry)
{
    if (!mimeEntry || !registry->fBrowser)
        return -2;
    const TNSPlugin_MIMEEntry entry = TNSPlugin_ReadMIMEEntry(registry, mimeEntry);
    TovaLocked<char, TFixedString> type(entry.fMIMEType);
    return MIMEInfo_IDFindByX(&registry->fBrowser->fMIMEInfo, type.get() + TOVA_FIXEDSTRING_TEXT,
                              TFixedString_Length(entry.fMIMEType), TOVA_MIMEFIND_NAME);
}

// The first type known for the instance stays its type.
void KeepContentType(TNSPlugin_Instance* record, int32_t type)
{
    if (record->fContentType <= 0 && type > 0)
        record->fContentType = type;
}

}  // namespace

tova_bool TNSPlugin_StartInstance(TNSPlugin* registry, tova_pix classPix, tova_pix instance)
{
    TNSPlugin_LockView view{};
    if (!TNSPlugin_LockInstance(registry, instance, tova_pix_nil, &view))
        return tova_false;
    TNSPlugin_Class* cls = view.fClass;
    TNSPlugin_Instance* record = view.fInstance;
    if (cls->fFlags & TOVA_NSPLUGINCLASS_STREAMCONTENT)
        record->fFlags |= TOVA_NSPI_STREAMCONTENT;
    const bool only = CountInstances(registry, classPix) == 1;
    bool started = !only || !cls->fClassInitProc || cls->fClassInitProc(registry, classPix, cls);
    const tova_pix first = started ? TNSPlugin_FirstMIMEEntry(registry, classPix) : tova_pix_nil;
    if (started && !first) {
        tovaDebugPrintfPeer("[Trace] %s:%d\n", __FILE__, __LINE__);
        started = false;
    }
    if (started) {
        KeepContentType(record, MIMETypeIDOf(registry, first));
        const TNSPlugin_MIMEEntry entry = TNSPlugin_ReadMIMEEntry(registry, first);
        TovaLocked<char, TFixedString> type(entry.fMIMEType);
        record->fFlags |= TOVA_NSPI_NEWP_CALLED;
        view.fNPP->pdata = nullptr;
        const NPError made = cls->fNPPFuncs.newp
                                 ? cls->fNPPFuncs.newp(type.get() + TOVA_FIXEDSTRING_TEXT, view.fNPP,
                                                       FullPage(*record) ? NP_FULL : NP_EMBED,
                                                       record->fAttributeCount, record->fAttributeNames,
                                                       record->fAttributeValues, nullptr)
                                 : NPError(NPERR_INVALID_FUNCTABLE_ERROR);
        started = made == NPERR_NO_ERROR;
    }
    if (!started && only && first && cls->fClassFinProc)
        cls->fClassFinProc(registry, classPix, cls);
    if (!started)
        record->fFlags |= TOVA_NSPI_DEAD | TOVA_NSPI_REFUSED;
    const auto create = TAWSEmbedInterface_Slot<TAWSEmbedCreateWindowProc>(TNSPlugin_HostEmbedInterface(*record),
                                                                           kAWSEmbed_CreateWindow);
    if (started && !record->fHidden && create) {
        const bool windowed = (record->fFlags & TOVA_NSPI_WINDOWED) ||
                              (!(record->fFlags & TOVA_NSPI_WINDOWLESS) && cls->fDLLName);
        TAWSEmbedWindowParams params{FullPage(*record) ? 1 : 0, windowed ? 1 : 0, nullptr};
        // The window's notices name the page embed, which the browser finds
        // among its page's embeds before it trusts it.
        record->fAWSEmbedWindow = create(record->fPane, record->fWidth, record->fHeight, record->fPane->fHostPane,
                                         uintptr_t(record->fPageEmbedPix), &params);
        if (record->fAWSEmbedWindow) {
            *record->fWindow = NPWindow{params.fNativeHandle, 0, 0, uint32_t(record->fWidth),
                                        uint32_t(record->fHeight), {}, 0};
            if (cls->fNPPFuncs.setwindow)
                (void)cls->fNPPFuncs.setwindow(view.fNPP, record->fWindow);
        } else if (registry->fBrowser && record->fPane) {
            // The plug-in runs on without a window; the user is told.
            (void)TBrowser_PostErrorNotice(registry->fBrowser, 2, record->fPane, 3, 0, 0);
        }
    }
    TNSPlugin_UnlockInstance(registry, instance, tova_pix_nil, &view);
    return started ? tova_true : tova_false;
}


// The URL of the embed's own data, nil while it has none.
TFixedString SourceURLOf(const TNSPlugin_Instance& record)
{
    TPageDepot* depot = record.fPageDepot;
    const tova_pix stream = depot ? TNSPlugin_FindSourceStream(depot, record.fPageEmbedPix) : tova_pix_nil;
    return stream ? TTree_ReadItem<TPageInclusion>(&depot->fTree, stream).fURL : TFixedString{tova_handle_nil};
}

bool AskHost(TNSPlugin* registry, tova_pix classPix, tova_pix mimeEntry, const char* classId, tova_pix instance)
{
    const TNSPlugin_Class cls = TNSPlugin_ReadClass(registry, classPix);
    const TNSPlugin_Instance record = Read(registry, instance);
    if (!registry->fBrowser)
        return false;
    TovaLocked<char, TString> name(cls.fName);
    TovaLocked<char, TString> description(cls.fDescription);
    return TBrowser_PostPluginRequest(registry->fBrowser, registry, uintptr_t(instance), uintptr_t(classPix),
                                      record.fPane, MIMETypeIDOf(registry, mimeEntry), classId ? classId : "",
                                      SourceURLOf(record), name.get(), description.get()) != 0;
}

// The host's question whether the instance may start is taken back.
void CancelQuestion(TNSPlugin* registry, tova_pix instance)
{
    struct Key {
        TNSPlugin* fRegistry;
        tova_pix fInstance;
    } key{registry, instance};
    const auto asks = [](const TBrowserCommand* command, uintptr_t argument) -> tova_bool {
        const auto* k = reinterpret_cast<const Key*>(argument);
        return command->fType == TOVA_BROWSER_CMD_PLUGINREQUEST && command->u.fNotice.fRecord == k->fRegistry &&
                       tova_pix(command->u.fNotice.fItems[0]) == k->fInstance
                   ? tova_true
                   : tova_false;
    };
    constexpr int32_t kByPredicate = 6;
    const TBrowserCommandMatcher matcher{kByPredicate, reinterpret_cast<uintptr_t>(&key),
                                         reinterpret_cast<uintptr_t>(+asks), 0};
    TBrowser_CommandCancel(registry->fBrowser, &matcher);
}

}  // namespace

const TAWSEmbedInterface* TNSPlugin_HostEmbedInterface(const TNSPlugin_Instance& record)
{
    return record.fPane ? TBrowserWindow_EmbedInterface(TBrowserPane_Window(record.fPane)) : nullptr;
}

TNSPlugin_Instance TNSPlugin_ReadInstance(TNSPlugin* registry, tova_pix instance)
{
    return registry && instance ? Read(registry, instance) : TNSPlugin_Instance{};
}

tova_pix TNSPlugin_InstanceClass(TNSPlugin* registry, tova_pix instance)
{
    return registry && instance ? TTree_Parent(Tree(registry), instance) : tova_pix_nil;
}

int32_t TNSPlugin_NewInstance(TNSPlugin* registry, TBrowserPane* pane, tova_pix pageEmbed,
                              TNSPlugin_EmbedDescription* embed, tova_pix* outInstance)
{
    if (outInstance)
        *outInstance = tova_pix_nil;
    if (!registry || !registry->fRootPix || !embed)
        return TOVA_E_INVAL;
    TNSPlugin_Instance record{};
    tova_pix instance = tova_pix_nil;
    {
        TovaMemoryFromScope from(TOVA_NSPLUGIN_MEMORY_BROWSER);
        record.fWindow = static_cast<NPWindow*>(tova_std_memory_zeroalloc(int32_t(sizeof(NPWindow))));
        record.fNPInstance = static_cast<NPP>(tova_std_memory_zeroalloc(int32_t(sizeof(NPP_t))));
        record.fOwnedListPix = TTree_NewZeroItem(Tree(registry), int32_t(sizeof(uint32_t)));
        if (record.fWindow && record.fNPInstance && record.fOwnedListPix)
            instance = TTree_NewZeroItem(Tree(registry), int32_t(sizeof(TNSPlugin_Instance)));
    }
    if (!instance) {
        FreeRecordParts(registry, record);
        return TOVA_E_NOMEM;
    }
    record.fNSPlugin = registry;
    record.fPane = pane;
    record.fNPInstancePix = instance;
    record.fHidden = embed->fHidden ? 1 : 0;
    record.fWidth = Side(embed->fWidth);
    record.fHeight = Side(embed->fHeight);
    record.fAttributeBuffer = embed->fAttributeBuffer;
    record.fAttributeCount = embed->fAttributeCount;
    record.fAttributeNames = embed->fAttributeNames;
    record.fAttributeValues = embed->fAttributeValues;
    record.fPageEmbedPix = pageEmbed;
    record.fPageDepot = TBrowserPane_PageDepot(pane);
    embed->fAttributeBuffer = nullptr;
    embed->fAttributeNames = embed->fAttributeValues = nullptr;
    embed->fAttributeCount = 0;
    Write(registry, instance, record);
    TTree_ChainChildBefore(Tree(registry), TNSPlugin_UncertainClass(registry), tova_pix_nil, instance);
    LinkPageEmbed(record, instance);
    tova_pix entry = tova_pix_nil;
    const tova_pix cls = TNSPlugin_FindClass(registry, embed->fMIMEType, embed->fMIMETypeLength, embed->fClassID,
                                             embed->fClassIDLength, embed->fURL, embed->fURLLength, &entry);
    if (cls) {
        // Found by its class identifier: the host is told which one, as a text of its own.
        TString classId{};
        if (!entry) {
            classId = String_NewSS(embed->fClassID, embed->fClassIDLength < 0 && embed->fClassID
                                                        ? int32_t(std::strlen(embed->fClassID))
                                                        : embed->fClassIDLength);
            if (!classId) {
                TNSPlugin_FreeInstance(registry, instance);
                return TOVA_E_NOMEM;
            }
        }
        int32_t attached;
        {
            TovaLocked<const char, TString> text(classId);
            attached = TNSPlugin_AttachInstance(registry, cls, entry, text.get(), instance);
        }
        if (classId)
            tova_std_vhandle_free(classId);
        if (attached != TOVA_E_OK && attached != TOVA_E_WOULDBLOCK) {
            TNSPlugin_FreeInstance(registry, instance);
            return attached;
        }
    } else {
        // No class yet: the type of the embed's own data picks one; with no
        // data to come the instance can never start.
        TPageDepot* depot = DepotOf(record);
        const tova_pix source = SourceStreamOf(record);
        const uint32_t ended = source ? TTree_ReadItem<TPageInclusion_NPStream>(&depot->fTree, source).fFlags
                                      : 0;
        if (source)
            TNSPlugin_BindStream(depot, source, instance);
        if (!source || (ended & (TOVA_NPSTREAMINC_ENDED_NETWORK | TOVA_NPSTREAMINC_ENDED_BREAK)))
            SetFlags(registry, instance, TOVA_NSPI_DEAD);
    }
    if (outInstance)
        *outInstance = instance;
    return TOVA_E_OK;
}

int32_t TNSPlugin_AttachInstance(TNSPlugin* registry, tova_pix classPix, tova_pix mimeEntry, const char* classId,
                                 tova_pix instance)
{
    if (!registry || !instance)
        return TOVA_E_INVAL;
    uint32_t flags = Read(registry, instance).fFlags;
    if (flags & TOVA_NSPI_DEAD)
        return TOVA_E_INVAL;
    if (mimeEntry) {
        TNSPlugin_Instance record = Read(registry, instance);
        KeepContentType(&record, MIMETypeIDOf(registry, mimeEntry));
        Write(registry, instance, record);
    }
    if (!(flags & TOVA_NSPI_ASKED)) {
        flags |= AskHost(registry, classPix, mimeEntry, classId, instance) ? TOVA_NSPI_ASKED
                                                                          : TOVA_NSPI_ASKED | TOVA_NSPI_REFUSED;
        SetFlags(registry, instance, flags);
        if (!(flags & TOVA_NSPI_REFUSED))
            SetEmbedFlag(Read(registry, instance), TOVA_PAGEEMBED_FLAG_PENDING, 0);
    }
    if (flags & TOVA_NSPI_REFUSED) {
        SetFlags(registry, instance, TOVA_NSPI_DEAD);
        return TOVA_E_INVAL;
    }
    if (!(flags & TOVA_NSPI_GRANTED))
        return TOVA_E_WOULDBLOCK;
    const TNSPlugin_Instance record = Read(registry, instance);
    if (!record.fPageEmbedPix) {
        SetFlags(registry, instance, TOVA_NSPI_DEAD);
        return TOVA_E_GENERIC;
    }
    SetEmbedFlag(record, 0, TOVA_PAGEEMBED_FLAG_PENDING);
    TTree_ChainChildBefore(Tree(registry), classPix, tova_pix_nil, instance);
    if (TNSPlugin_StartInstance(registry, classPix, instance)) {
        if (const tova_pix source = SourceStreamOf(record))
            TNSPlugin_BindStream(DepotOf(record), source, instance);
        return TOVA_E_OK;
    }
    TTree_ChainChildBefore(Tree(registry), TNSPlugin_UncertainClass(registry), tova_pix_nil, instance);
    return TOVA_E_GENERIC;
}

void TNSPlugin_SetInstanceFlags(TNSPlugin* registry, tova_pix instance, uint32_t bits)
{
    if (registry && instance)
        SetFlags(registry, instance, bits);
}

void TNSPlugin_FreeInstance(TNSPlugin* registry, tova_pix instance)
{
    if (!registry || !instance)
        return;
    const TNSPlugin_Instance record = Read(registry, instance);
    // An answer still to come would name a pix that a later item may take.
    if ((record.fFlags & TOVA_NSPI_ASKED) && !(record.fFlags & (TOVA_NSPI_GRANTED | TOVA_NSPI_REFUSED)))
        CancelQuestion(registry, instance);
    // The editor's focus would name a pix that a later item may take.
    TNSPlugin_DropFocus(registry, instance);
    Detach(record, instance);
    FreeRecordParts(registry, record);
    if (registry->fTimerInstance == instance) {
        registry->fTimerInstance = tova_pix_nil;
        TTree_UnlockItem(Tree(registry), instance);
    }
    TTree_Remove(Tree(registry), instance);
}

void TNSPlugin_DestroyInstance(TNSPlugin* registry, tova_pix instance)
{
    const tova_pix classPix = TNSPlugin_InstanceClass(registry, instance);
    if (!classPix || classPix == TNSPlugin_UncertainClass(registry)) {
        TNSPlugin_FreeInstance(registry, instance);
        return;
    }
    TNSPlugin_LockView view{};
    NPSavedData* saved = nullptr;
    if (TNSPlugin_LockInstance(registry, instance, tova_pix_nil, &view)) {
        if (view.fClass->fNPPFuncs.destroy)
            (void)view.fClass->fNPPFuncs.destroy(view.fNPP, &saved);
        view.fInstance->fFlags |= TOVA_NSPI_DEAD;
        const auto destroy = TAWSEmbedInterface_Slot<TAWSEmbedDestroyWindowProc>(
            TNSPlugin_HostEmbedInterface(*view.fInstance), kAWSEmbed_DestroyWindow);
        if (view.fInstance->fAWSEmbedWindow && destroy)
            destroy(view.fInstance->fAWSEmbedWindow);
        view.fInstance->fAWSEmbedWindow = nullptr;
        TNSPlugin_UnlockInstance(registry, instance, tova_pix_nil, &view);
    }
    TNSPlugin_FreeInstance(registry, instance);
    // Saved data comes from the plug-ins' own allocations.
    if (saved) {
        if (saved->buf)
            tova_std_memory_free(saved->buf);
        tova_std_memory_free(saved);
    }
    if (CountInstances(registry, classPix) == 0) {
        TNSPlugin_Class cls = TNSPlugin_ReadClass(registry, classPix);
        if (cls.fClassFinProc) {
            auto* locked = static_cast<TNSPlugin_Class*>(TTree_LockItem(Tree(registry), classPix));
            cls.fClassFinProc(registry, classPix, locked);
            TTree_UnlockItem(Tree(registry), classPix);
        }
    }
}

namespace {

// Destroys every instance of every class that the test picks.
template <typename Picks>
void DestroyInstancesWhere(TNSPlugin* registry, Picks picks)
{
    for (tova_pix cls = TTree_FirstChild(Tree(registry), registry->fRootPix); cls; cls = TTree_Next(Tree(registry), cls))
        for (tova_pix pix = NextInstance(registry, cls, 0); pix;) {
            const tova_pix next = NextInstance(registry, cls, pix);
            if (picks(Read(registry, pix)))
                TNSPlugin_DestroyInstance(registry, pix);
            pix = next;
        }
}

}  // namespace

void TNSPlugin_DestroyPaneInstances(TNSPlugin* registry, TBrowserPane* pane)
{
    if (!registry || !registry->fRootPix)
        return;
    DestroyInstancesWhere(registry, [&](const TNSPlugin_Instance& instance) { return instance.fPane == pane; });
}

void TNSPlugin_DestroyDepotInstances(TNSPlugin* registry, TPageDepot* depot)
{
    if (!registry || !registry->fRootPix || !depot)
        return;
    DestroyInstancesWhere(registry, [&](const TNSPlugin_Instance& instance) { return instance.fPageDepot == depot; });
}

void TNSPlugin_DestroyEmbed(TNSPlugin* registry, TBrowserPane* pane, tova_pix pageEmbed)
{
    if (!registry || !registry->fRootPix || !pageEmbed)
        return;
    TPageDepot* depot = pane ? TBrowserPane_PageDepot(pane) : nullptr;
    // The plug-in hears its streams end before it goes; the records go after it.
    EachEmbedStream(depot, pageEmbed, [&](tova_pix stream) { (void)TNSPlugin_EndStream(depot, stream); });
    for (tova_pix cls = TTree_FirstChild(Tree(registry), registry->fRootPix); cls; cls = TTree_Next(Tree(registry), cls))
        for (tova_pix pix = NextInstance(registry, cls, 0); pix;) {
            const tova_pix next = NextInstance(registry, cls, pix);
            const TNSPlugin_Instance record = Read(registry, pix);
            if (record.fPane == pane && record.fPageEmbedPix == pageEmbed)
                TNSPlugin_DestroyInstance(registry, pix);
            pix = next;
        }
    EachEmbedStream(depot, pageEmbed, [&](tova_pix stream) {
        TNSPlugin_BindStream(depot, stream, tova_pix_nil);
        TNSPlugin_TidyStream(depot, stream, 0);
    });
}

void TNSPlugin_InvalidateInstance(TNSPlugin* registry, tova_pix instance)
{
    const TNSPlugin_Instance record = TNSPlugin_ReadInstance(registry, instance);
    if (!record.fPane)
        return;
    // Until an instance knows its place in the view, the whole view is drawn again.
    TRect rect{};
    if (TNSPlugin_InstanceViewRect(registry, instance, &rect))
        TBrowserPane_InvalidateRect(record.fPane, &rect);
    else
        TBrowserPane_InvalidateRect(record.fPane, &record.fPane->fViewRect);
}

namespace {

template <typename Visit>
void EachInstance(TNSPlugin* registry, Visit visit)
{
    for (tova_pix cls = TNSPlugin_FirstClass(registry); cls; cls = TTree_Next(Tree(registry), cls))
        for (tova_pix pix = NextInstance(registry, cls, 0); pix; pix = NextInstance(registry, cls, pix))
            if (!visit(pix))
                return;
}

}  // namespace

void TNSPlugin_SetInstanceSize(TNSPlugin* registry, tova_pix instance, int32_t width, int32_t height)
{
    if (!registry || !instance)
        return;
    width = Side(width);
    height = Side(height);
    TNSPlugin_Instance record = Read(registry, instance);
    record.fWidth = width;
    record.fHeight = height;
    Write(registry, instance, record);
    const tova_pix classPix = TNSPlugin_InstanceClass(registry, instance);
    if (!record.fAWSEmbedWindow || !(record.fFlags & TOVA_NSPI_NEWP_CALLED) || (record.fFlags & TOVA_NSPI_DEAD) ||
        !classPix || classPix == TNSPlugin_UncertainClass(registry))
        return;
    const auto resize = TAWSEmbedInterface_Slot<TAWSEmbedResizeWindowProc>(TNSPlugin_HostEmbedInterface(record),
                                                                           kAWSEmbed_ResizeWindow);
    if (resize)
        resize(record.fPane, record.fAWSEmbedWindow, width, height);
    TNSPlugin_LockView view{};
    if (TNSPlugin_LockInstance(registry, instance, tova_pix_nil, &view)) {
        view.fInstance->fWindow->width = uint32_t(width);
        view.fInstance->fWindow->height = uint32_t(height);
        if (view.fClass->fNPPFuncs.setwindow)
            (void)view.fClass->fNPPFuncs.setwindow(view.fNPP, view.fInstance->fWindow);
        TNSPlugin_UnlockInstance(registry, instance, tova_pix_nil, &view);
    }
}

void TNSPlugin_InstanceSize(TNSPlugin* registry, tova_pix instance, int32_t* outWidth, int32_t* outHeight)
{
    const TNSPlugin_Instance record = TNSPlugin_ReadInstance(registry, instance);
    *outWidth = record.fWidth;
    *outHeight = record.fHeight;
}

int32_t TNSPlugin_HandleEvent(TNSPlugin* registry, tova_pix instance, const TAWSEvent* event)
{
    const tova_pix classPix = TNSPlugin_InstanceClass(registry, instance);
    if (!event || !classPix || classPix == TNSPlugin_UncertainClass(registry))
        return 0;
    const TNSPlugin_Instance record = Read(registry, instance);
    if (record.fFlags & TOVA_NSPI_DEAD)
        return 0;
    if (event->fType == TOVA_AWSEVENT_MOUSE_DOWN) {
        // A press lands on what the page shows: an embed not laid out has no place to be pressed.
        if (!TNSPlugin_InstanceElement(registry, instance, nullptr))
            return 0;
        TBrowserWindow* window = record.fPane ? TBrowserPane_Window(record.fPane) : nullptr;
        if (window && TBrowserWindow_FocusedPane(window) != record.fPane)
            (void)TBrowserWindow_ChangeFocus(window, record.fPane, TBrowserPane_FocusedTarget(record.fPane), 0, 0, 0);
    }
    TNSPlugin_LockView view{};
    if (!TNSPlugin_LockInstance(registry, instance, tova_pix_nil, &view))
        return 0;
    const auto proc = view.fClass->fNPPFuncs.event;
    const bool kept = registry->fHostFlags & TOVA_NSPLUGIN_HOST_EVENTS_KEPT;
    const int16_t taken = proc ? proc(view.fNPP, const_cast<TAWSEvent*>(event)) : kept ? 0 : 1;
    TNSPlugin_UnlockInstance(registry, instance, tova_pix_nil, &view);
    if (kept)
        return taken;
    if (!taken)
        return 0;
    if (proc)
        TNSPlugin_UpdateFocus(registry, instance, event->fType == TOVA_AWSEVENT_MOUSE_MOVE ? tova_true : tova_false);
    // What the plug-in took the browser's own handling hears of too (a key
    // that moves the focus out of it); its drawing is its own.
    if (event->fType != TOVA_AWSEVENT_PAINT) {
        TPageEditor* editor = nullptr;
        (void)TNSPlugin_InstanceElement(registry, instance, &editor);
        if (editor)
            TPageEditor_ForwardWindowEvent(editor, event, uintptr_t(instance));
    }
    return 1;
}

void TNSPlugin_ProgressInstances(TNSPlugin* registry)
{
    if (!registry || !registry->fRootPix)
        return;
    const uint32_t now = tovaGetTickCountPeer();
    for (tova_pix cls = TNSPlugin_FirstClass(registry); cls; cls = TTree_Next(Tree(registry), cls))
        for (tova_pix pix = NextInstance(registry, cls, 0); pix;) {
            // A timer may end the instance it runs for, or the next one (a
            // page script its frame runs drops embeds): the pass goes on only
            // from what still stands.
            const tova_pix next = NextInstance(registry, cls, pix);
            const TNSPlugin_Instance record = Read(registry, pix);
            const bool due = record.fTimerProc && ((record.fFlags & TOVA_NSPI_TIMER_EVERY_PASS) ||
                                                   int32_t(record.fTimerDue - now) <= 0);
            TNSPlugin_LockView view{};
            if (due && TNSPlugin_LockInstance(registry, pix, tova_pix_nil, &view)) {
                registry->fTimerInstance = pix;
                record.fTimerProc(view.fNPP);
                const bool ended = registry->fTimerInstance != pix;
                registry->fTimerInstance = tova_pix_nil;
                if (ended) {
                    // Its record went with it: only the class is still locked.
                    TTree_UnlockItem(Tree(registry), cls);
                    pix = IsInstanceOf(registry, cls, next) ? next : tova_pix_nil;
                    continue;
                }
                if (!(view.fInstance->fFlags & TOVA_NSPI_TIMER_EVERY_PASS))
                    view.fInstance->fTimerDue = now + uint32_t(view.fInstance->fTimerInterval);
                TNSPlugin_UnlockInstance(registry, pix, tova_pix_nil, &view);
            }
            const tova_pix following = NextInstance(registry, cls, pix);
            if (Read(registry, pix).fFlags & TOVA_NSPI_TIDY) {
                TNSPlugin_Instance tidied = Read(registry, pix);
                for (tova_pix item = tidied.fOwnedListPix ? TTree_FirstChild(Tree(registry), tidied.fOwnedListPix)
                                                          : tova_pix_nil;
                     item;) {
                    const tova_pix after = TTree_Next(Tree(registry), item);
                    if (TTree_ReadItem<TNSPlugin_OwnedItem>(Tree(registry), item).fFlags & 1u) {
                        TTree_Unchain(Tree(registry), item);
                        ReleaseOwned(registry, item);
                    }
                    item = after;
                }
                tidied = Read(registry, pix);
                tidied.fFlags &= ~uint32_t(TOVA_NSPI_TIDY);
                Write(registry, pix, tidied);
            }
            pix = following;
        }
}

int32_t TNSPlugin_NextWakeTime(TNSPlugin* registry)
{
    int32_t wait = INT32_MAX;
    if (!registry || !registry->fRootPix)
        return wait;
    const uint32_t now = tovaGetTickCountPeer();
    EachInstance(registry, [&](tova_pix pix) {
        const TNSPlugin_Instance record = Read(registry, pix);
        // A timer of every pass runs with the passes the browser makes anyway.
        if (record.fTimerProc && !(record.fFlags & TOVA_NSPI_TIMER_EVERY_PASS)) {
            const int32_t left = int32_t(record.fTimerDue - now);
            wait = left <= 0 ? 0 : left < wait ? left : wait;
        }
        return true;
    });
    return wait;
}

void TNSPlugin_RefreshPlugins(TNSPlugin* registry, tova_bool reload)
{
    if (!reload || !registry || !registry->fRootPix || !registry->fBrowser)
        return;
    // Each window once, however many instances it shows: the first of them reloads it.
    EachInstance(registry, [&](tova_pix pix) {
        TBrowserWindow* window = TBrowserPane_Window(Read(registry, pix).fPane);
        bool first = window != nullptr;
        EachInstance(registry, [&](tova_pix earlier) {
            if (earlier == pix)
                return false;
            first = first && TBrowserPane_Window(Read(registry, earlier).fPane) != window;
            return first;
        });
        if (first)
            (void)TBrowser_WindowReload(registry->fBrowser, window, 0);
        return true;
    });
}

void* TNSPlugin_InstanceEmbedWindow(TNSPlugin* registry, tova_pix instance)
{
    return registry && instance ? Read(registry, instance).fAWSEmbedWindow : nullptr;
}

void TNSPlugin_SetPageEmbed(TNSPlugin* registry, tova_pix instance, tova_pix pageEmbed)
{
    if (!registry || !instance)
        return;
    TNSPlugin_Instance record = Read(registry, instance);
    record.fPageEmbedPix = pageEmbed;
    Write(registry, instance, record);
}

tova_bool TNSPlugin_LockInstance(TNSPlugin* registry, tova_pix instance, tova_pix stream, TNSPlugin_LockView* view)
{
    const tova_pix classPix = TNSPlugin_InstanceClass(registry, instance);
    TOVA_ASSERT(classPix && classPix != TNSPlugin_UncertainClass(registry));
    if (!view || !classPix || classPix == TNSPlugin_UncertainClass(registry))
        return tova_false;
    view->fClass = static_cast<TNSPlugin_Class*>(TTree_LockItem(Tree(registry), classPix));
    view->fInstance = static_cast<TNSPlugin_Instance*>(TTree_LockItem(Tree(registry), instance));
    view->fNPP = view->fInstance->fNPInstance;
    view->fNPP->ndata = view->fInstance;
    // A stream's NPStream carries its own copy of the URL, valid as long as it.
    TPageDepot* depot = view->fInstance->fPageDepot;
    view->fStream = view->fNPStream =
        stream && TNSPlugin_IsStream(depot, stream)
            ? static_cast<NPStream*>(TTree_ReadItem<TPageInclusion_NPStream>(&depot->fTree, stream).fNPStream)
            : nullptr;
    return tova_true;
}

void TNSPlugin_UnlockInstance(TNSPlugin* registry, tova_pix instance, tova_pix, TNSPlugin_LockView* view)
{
    if (!view || !view->fInstance)
        return;
    TTree_UnlockItem(Tree(registry), instance);
    TTree_UnlockItem(Tree(registry), TNSPlugin_InstanceClass(registry, instance));
    *view = TNSPlugin_LockView{};
}

namespace {

int32_t CallValue(TNSPlugin* registry, tova_pix instance, int32_t variable, void* value, bool set)
{
    TNSPlugin_LockView view{};
    if (!TNSPlugin_LockInstance(registry, instance, tova_pix_nil, &view))
        return TOVA_E_NOTFOUND;
    auto proc = set ? view.fClass->fNPPFuncs.setvalue : view.fClass->fNPPFuncs.getvalue;
    const int32_t result = !proc ? TOVA_E_NOTFOUND : proc(view.fNPP, variable, value) == 0 ? TOVA_E_OK : TOVA_E_GENERIC;
    TNSPlugin_UnlockInstance(registry, instance, tova_pix_nil, &view);
    return result;
}

}  // namespace

int32_t TNSPlugin_GetValue(TNSPlugin* registry, tova_pix instance, int32_t variable, void* value)
{
    return CallValue(registry, instance, variable, value, false);
}

int32_t TNSPlugin_SetValue(TNSPlugin* registry, tova_pix instance, int32_t variable, void* value)
{
    return CallValue(registry, instance, variable, value, true);
}

tova_bool TBrowser_InitNSPluginIterator(TBrowser* browser, TBrowserPane* pane, int32_t mimeTypeId,
                                        TNSPluginIterator* outIterator)
{
    const char* type = browser && mimeTypeId != -1 ? MIMEInfo_IDToCS(&browser->fMIMEInfo, mimeTypeId) : nullptr;
    const tova_pix cls =
        type ? TNSPlugin_FindClass(&browser->fPlugins, type, -1, nullptr, 0, nullptr, 0, nullptr) : tova_pix_nil;
    if (!cls || !outIterator)
        return tova_false;
    *outIterator = TNSPluginIterator{&browser->fPlugins, cls, tova_pix_nil, tova_true, pane};
    return tova_true;
}

tova_bool TNSPluginIterator_Next(TNSPluginIterator* iterator)
{
    if (!iterator || (!iterator->fFirst && !iterator->fInstancePix))
        return tova_false;
    tova_pix pix = iterator->fFirst ? tova_pix_nil : iterator->fInstancePix;
    iterator->fFirst = tova_false;
    do
        pix = NextInstance(iterator->fRegistry, iterator->fClassPix, pix);
    while (pix && Read(iterator->fRegistry, pix).fPane != iterator->fPane);
    iterator->fInstancePix = pix;
    return pix ? tova_true : tova_false;
}

NPP TNSPluginIterator_NPP(TNSPluginIterator* iterator)
{
    return iterator && iterator->fInstancePix ? Read(iterator->fRegistry, iterator->fInstancePix).fNPInstance
                                              : nullptr;
}
