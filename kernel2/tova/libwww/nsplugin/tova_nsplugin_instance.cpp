// Plug-in instances: creation under the uncertain class, the start through
// the host's consent, NPP_New with the embed window, resizing, events, the
// one timer per instance and destruction with the plug-in's saved data.
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

#include <algorithm>

#include "tova/libtova/util/tova_mimeinfo.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_focus.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"
#include "tova/libwww/helper/tova_helper_app.h"
#include "tova/libwww/nsplugin/tova_nsplugin_dom.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"

namespace tova2 {

namespace {

// The depot's page is a wrapper of a single content: its plug-in shows it whole.
constexpr uint32_t kDepotWrapsContent = 0x40;

TTree* Tree(TNSPlugin* registry) { return &registry->fTree; }

TNSPluginInstance Read(TNSPlugin* registry, tova_pix pix) { return TNSPlugin_Read<TNSPluginInstance>(Tree(registry), pix); }
void Write(TNSPlugin* registry, const TNSPluginInstance& record) { TNSPlugin_Write(Tree(registry), record.fSelf, record); }

// The class record whole (with the package's own words) on the stack, so
// that its procedures get an aligned record; what they change goes back.
struct ClassCopy {
    TNSPlugin* fRegistry;
    tova_pix fPix;
    alignas(8) unsigned char fBytes[TOVA_VARBAG_MAX_HOLDER];
    uint32_t fSize;
    ClassCopy(TNSPlugin* registry, tova_pix pix) : fRegistry(registry), fPix(pix)
    {
        const TNSPlugin_Class head = TNSPlugin_ReadClass(registry, pix);
        fSize = head.fSize;
        std::memcpy(fBytes, TTree_LockItem(Tree(registry), pix), fSize);
        TTree_UnlockItem(Tree(registry), pix);
    }
    TNSPlugin_Class* Class() { return reinterpret_cast<TNSPlugin_Class*>(fBytes); }
    void Store()
    {
        std::memcpy(TTree_LockItem(Tree(fRegistry), fPix), fBytes, fSize);
        TTree_UnlockItem(Tree(fRegistry), fPix);
    }
};

tova_bool CallInit(TNSPlugin* registry, tova_pix class_pix)
{
    ClassCopy copy(registry, class_pix);
    const tova_bool ok = copy.Class()->fClassInitProc ? copy.Class()->fClassInitProc(registry, class_pix, copy.Class())
                                                      : tova_true;
    copy.Store();
    return ok;
}

void CallFin(TNSPlugin* registry, tova_pix class_pix)
{
    ClassCopy copy(registry, class_pix);
    if (copy.Class()->fClassFinProc)
        copy.Class()->fClassFinProc(registry, class_pix, copy.Class());
    copy.Store();
}

// Instances hang under their class node; the MIME entry list is a child too.
int32_t CountInstances(TNSPlugin* registry, tova_pix class_pix)
{
    const tova_pix list = TNSPlugin_ReadClass(registry, class_pix).fMIMEEntries;
    int32_t n = 0;
    for (tova_pix c = TTree_FirstChild(Tree(registry), class_pix); c; c = TTree_Next(Tree(registry), c))
        n += c != list;
    return n;
}

void MoveUnder(TNSPlugin* registry, tova_pix instance, tova_pix class_pix)
{
    TTree_Unchain(Tree(registry), instance);
    TTree_ChainChildAfter(Tree(registry), class_pix, TTree_LastChild(Tree(registry), class_pix), instance);
}

bool Uncertain(TNSPlugin* registry, tova_pix instance)
{
    return TTree_Parent(Tree(registry), instance) == registry->fUncertainPix;
}

NPP NPPOf(const TNSPluginInstance& record) { return &record.fNPP->fNPP; }

// The suffix of the source's path into the buffer; nil when it has none
// (or one too long to name a plug-in's type).
const char* SuffixOf(const char* source, char (&buffer)[16])
{
    const char* dot = nullptr;
    const char* end = source;
    for (; end && *end && *end != '?' && *end != '#'; ++end)
        if (*end == '.')
            dot = end;
        else if (*end == '/')
            dot = nullptr;
    if (!dot || end - dot - 1 <= 0 || end - dot - 1 >= int32_t(sizeof buffer))
        return nullptr;
    std::memcpy(buffer, dot + 1, size_t(end - dot - 1));
    buffer[end - dot - 1] = 0;
    return buffer;
}

// 1 with the plug-in running (with or without window), 0 when it failed.
int32_t Instantiate(TNSPlugin* registry, tova_pix instance)
{
    TNSPluginInstance record = Read(registry, instance);
    const TNSPlugin_Class cls = TNSPlugin_ReadClass(registry, record.fClassPix);
    if (cls.fClassFlags & TOVA_NSPLUGINCLASS_STREAMCONTENT)
        record.fFlags |= TOVA_NSPLUGIN_STREAM_CONTENTS;
    Write(registry, record);
    if (CountInstances(registry, record.fClassPix) == 1 && !CallInit(registry, record.fClassPix))
        return 0;
    const TNSPlugin_MIMEEntry entry = TNSPlugin_ReadEntry(registry, record.fEntryPix);
    const TFixedStringBlock* type =
        entry.fMIMEType ? static_cast<const TFixedStringBlock*>(tova_std_handle_lock(entry.fMIMEType)) : nullptr;
    const uint16_t mode = record.fPane && (record.fPane->fPageDepot.fFlag & kDepotWrapsContent) ? NP_FULL : NP_EMBED;
    record.fNPP->fNPP.ndata = record.fNPP;
    const NPError error = cls.fNPPFuncs.newp ? cls.fNPPFuncs.newp(const_cast<char*>(type ? type->fText : ""),
                                                                  NPPOf(record), mode, record.fParamCount,
                                                                  record.fParamNames, record.fParamValues, nullptr)
                                             : NPError(NPERR_GENERIC_ERROR);
    if (type)
        tova_std_handle_unlock(entry.fMIMEType);
    if (error != NPERR_NO_ERROR) {
        if (CountInstances(registry, record.fClassPix) == 1)
            CallFin(registry, record.fClassPix);
        return 0;
    }
    record = Read(registry, instance);  // NPN_SetValue may have chosen the drawing mode
    if (record.fHidden)
        return 1;
    const TNSPluginEmbedProcs* procs = TNSPlugin_PaneEmbedProcs(record.fPane);
    const uint32_t drawing = record.fFlags & TOVA_NSPLUGIN_DRAW_MODE_MASK;
    TNSPluginEmbedExchange exchange{drawing == 2 || (drawing == 0 && cls.fDLLName) ? 1 : 0, 0};
    const intptr_t window =
        procs && procs->fMakeWindow && record.fPane
            ? procs->fMakeWindow(intptr_t(record.fPane->fWindowHandle), intptr_t(record.fPane->fPaneHandle),
                                 record.fWidth, record.fHeight, instance, &exchange)
            : 0;
    if (!window) {
        if (record.fPane)
            TBrowser_PostLoadError(record.fPane->fBrowser, 0, 2, record.fPane->fWindow, nullptr, TFixedString{}, 3);
        return 1;
    }
    record.fEmbedWindow = window;
    *record.fNPWindow = NPWindow{};
    record.fNPWindow->window = reinterpret_cast<void*>(exchange.fWindowValue);
    record.fNPWindow->width = uint32_t(record.fWidth);
    record.fNPWindow->height = uint32_t(record.fHeight);
    Write(registry, record);
    if (cls.fNPPFuncs.setwindow)
        cls.fNPPFuncs.setwindow(NPPOf(record), record.fNPWindow);
    return 1;
}

void FreeParams(const TNSPluginInstance& record)
{
    if (record.fParamBuffer) {
        tova_std_handle_unlock(record.fParamBuffer);
        tova_std_handle_free(record.fParamBuffer);
    }
    if (record.fParamNames)
        tova_std_memory_free(record.fParamNames);
    if (record.fParamValues)
        tova_std_memory_free(record.fParamValues);
}

}  // namespace

int32_t TNSPlugin_NewInstance(TNSPlugin* registry, TBrowserPane* pane, TNSPluginEmbedParams* params,
                              tova_pix* out_instance)
{
    *out_instance = tova_pix_nil;
    if (!registry->fUncertainPix)
        return TOVA_E_INVAL;
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_BROWSER);
    const tova_pix pix = TTree_AddZeroNode(Tree(registry), int32_t(sizeof(TNSPluginInstance)));
    auto* npp = pix ? static_cast<TNSPluginNPP*>(tova_std_memory_zeroalloc(int32_t(sizeof(TNSPluginNPP)))) : nullptr;
    auto* window = npp ? static_cast<NPWindow*>(tova_std_memory_zeroalloc(int32_t(sizeof(NPWindow)))) : nullptr;
    if (!window) {
        if (npp)
            tova_std_memory_free(npp);
        if (pix)
            TTree_Remove(Tree(registry), pix);
        return TOVA_E_NOMEM;
    }
    npp->fRegistry = registry;
    npp->fInstance = pix;
    npp->fNPP.ndata = npp;
    TNSPluginInstance record{};
    record.fNPP = npp;
    record.fRegistry = registry;
    record.fPane = pane;
    record.fSelf = pix;
    record.fNPWindow = window;
    record.fParamBuffer = params->fBuffer;
    record.fParamCount = params->fCount;
    record.fParamNames = params->fNames;
    record.fParamValues = params->fValues;
    params->fBuffer = tova_handle{};
    params->fCount = 0;
    params->fNames = nullptr;
    params->fValues = nullptr;
    record.fHidden = params->fHidden;
    record.fWidth = params->fWidth;
    record.fHeight = params->fHeight;
    tova_pix entry = tova_pix_nil;
    char suffix[16];
    record.fClassPix = TNSPlugin_LookupClass(
        registry, params->fType, params->fType ? nullptr : SuffixOf(params->fSource, suffix), &entry);
    record.fEntryPix = record.fClassPix ? entry : tova_pix_nil;
    TNSPlugin_Write(Tree(registry), pix, record);
    TTree_ChainChildAfter(Tree(registry), registry->fUncertainPix,
                          TTree_LastChild(Tree(registry), registry->fUncertainPix), pix);
    if (record.fClassPix) {
        const int32_t result = TNSPlugin_StartInstance(registry, pix);
        if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK) {
            TNSPlugin_DestroyInstance(registry, pix);
            return result;
        }
    }
    *out_instance = pix;
    return TOVA_E_OK;
}

int32_t TNSPlugin_StartInstance(TNSPlugin* registry, tova_pix instance)
{
    TNSPluginInstance record = Read(registry, instance);
    if (!record.fClassPix)
        return TOVA_E_WOULDBLOCK;
    if (!(record.fFlags & TOVA_NSPLUGIN_START_REQUESTED)) {
        const TNSPlugin_MIMEEntry entry = TNSPlugin_ReadEntry(registry, record.fEntryPix);
        TContentHandlerTable* table = registry->fBrowser ? registry->fBrowser->fHandlerTable : nullptr;
        int32_t mime_id = -1;
        if (table && table->fMIMETable && entry.fMIMEType) {
            const auto* type = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(entry.fMIMEType));
            mime_id = MIMEInfo_IDFindByX(table->fMIMETable, type->fText, type->fLength, TOVA_MIMEINFO_BY_TYPE);
            tova_std_handle_unlock(entry.fMIMEType);
        }
        const tova_bool posted = TNSPlugin_PostStartRequest(registry, record.fClassPix, instance, record.fPane, mime_id);
        record = Read(registry, instance);  // the host may have answered at once
        record.fFlags |= posted ? TOVA_NSPLUGIN_START_REQUESTED
                                : TOVA_NSPLUGIN_START_REQUESTED | TOVA_NSPLUGIN_START_REFUSED;
        Write(registry, record);
    }
    if (record.fFlags & TOVA_NSPLUGIN_START_REFUSED)
        return TOVA_E_INVAL;
    if (!(record.fFlags & TOVA_NSPLUGIN_START_CONFIRMED))
        return TOVA_E_WOULDBLOCK;
    if (!Uncertain(registry, instance))
        return TOVA_E_OK;
    MoveUnder(registry, instance, record.fClassPix);
    if (!Instantiate(registry, instance)) {
        MoveUnder(registry, instance, registry->fUncertainPix);
        return TOVA_E_GENERIC;
    }
    return TOVA_E_OK;
}

int32_t TNSPlugin_StartWithType(TNSPlugin* registry, tova_pix instance, const char* mime_type)
{
    TNSPluginInstance record = Read(registry, instance);
    if (!record.fClassPix) {
        tova_pix entry = tova_pix_nil;
        record.fClassPix = TNSPlugin_LookupClass(registry, mime_type, nullptr, &entry);
        if (!record.fClassPix)
            return TOVA_E_NOTFOUND;
        record.fEntryPix = entry;
        Write(registry, record);
    }
    return TNSPlugin_StartInstance(registry, instance);
}

void TNSPlugin_DestroyInstance(TNSPlugin* registry, tova_pix instance)
{
    if (!instance)
        return;
    const TNSPluginInstance record = Read(registry, instance);
    const tova_pix class_pix = TTree_Parent(Tree(registry), instance);
    const bool uncertain = class_pix == registry->fUncertainPix;
    NPSavedData* saved = nullptr;
    if (!uncertain) {
        const TNSPlugin_Class cls = TNSPlugin_ReadClass(registry, class_pix);
        if (cls.fNPPFuncs.destroy) {
            record.fNPP->fNPP.ndata = record.fNPP;
            cls.fNPPFuncs.destroy(NPPOf(record), &saved);
        }
        if (record.fEmbedWindow)
            if (const TNSPluginEmbedProcs* procs = TNSPlugin_PaneEmbedProcs(record.fPane); procs && procs->fReleaseWindow)
                procs->fReleaseWindow(record.fEmbedWindow);
    }
    tova_std_memory_free(record.fNPP);
    tova_std_memory_free(record.fNPWindow);
    FreeParams(record);
    TNSPluginDOM_ReleaseDescriptor(registry, Read(registry, instance).fScriptObject);
    TNSPluginDOM_ReleaseObjects(registry, instance, tova_true);
    TTree_Remove(Tree(registry), instance);
    if (saved) {
        TNSPlugin_MemFree(saved->buf);
        TNSPlugin_MemFree(saved);
    }
    if (!uncertain && CountInstances(registry, class_pix) == 0)
        CallFin(registry, class_pix);
}

TNSPluginInstance TNSPlugin_ReadInstance(TNSPlugin* registry, tova_pix instance) { return Read(registry, instance); }

tova_pix TNSPlugin_InstanceOfNPP(NPP npp, TNSPlugin** out_registry)
{
    const auto* block = npp ? static_cast<const TNSPluginNPP*>(npp->ndata) : nullptr;
    if (out_registry)
        *out_registry = block ? block->fRegistry : nullptr;
    return block ? block->fInstance : tova_pix_nil;
}

void TNSPlugin_SetInstanceLayoutItem(TNSPlugin* registry, tova_pix instance, tova_pix item)
{
    TNSPluginInstance record = Read(registry, instance);
    record.fLayoutItem = item;
    Write(registry, record);
}

tova_pix TNSPlugin_InstanceLayoutItem(TNSPlugin* registry, tova_pix instance)
{
    return instance ? Read(registry, instance).fLayoutItem : tova_pix_nil;
}

intptr_t TNSPlugin_InstanceWindow(TNSPlugin* registry, tova_pix instance)
{
    return instance ? Read(registry, instance).fEmbedWindow : 0;
}

void TNSPlugin_MarkWindowShown(TNSPlugin* registry, tova_pix instance)
{
    TNSPlugin_SetInstanceFlags(registry, instance, TOVA_NSPLUGIN_WINDOW_SHOWN);
}

void TNSPlugin_SetInstanceFlags(TNSPlugin* registry, tova_pix instance, uint32_t bits)
{
    TNSPluginInstance record = Read(registry, instance);
    record.fFlags |= bits;
    Write(registry, record);
}

void TNSPlugin_ResizeInstance(TNSPlugin* registry, tova_pix instance, int32_t width, int32_t height)
{
    TNSPluginInstance record = Read(registry, instance);
    record.fWidth = width;
    record.fHeight = height;
    Write(registry, record);
    if (Uncertain(registry, instance) || !record.fEmbedWindow)
        return;
    if (const TNSPluginEmbedProcs* procs = TNSPlugin_PaneEmbedProcs(record.fPane); procs && procs->fResizeWindow)
        procs->fResizeWindow(record.fEmbedWindow, width, height);
    record.fNPWindow->width = uint32_t(width);
    record.fNPWindow->height = uint32_t(height);
    const TNSPlugin_Class cls = TNSPlugin_ReadClass(registry, TTree_Parent(Tree(registry), instance));
    if (cls.fNPPFuncs.setwindow)
        cls.fNPPFuncs.setwindow(NPPOf(record), record.fNPWindow);
}

void TNSPlugin_HideWindow(TNSPlugin* registry, tova_pix instance)
{
    TNSPluginInstance record = Read(registry, instance);
    if (!(record.fFlags & TOVA_NSPLUGIN_WINDOW_SHOWN))
        return;
    if (const TNSPluginEmbedProcs* procs = TNSPlugin_PaneEmbedProcs(record.fPane); procs && procs->fShowWindow)
        procs->fShowWindow(record.fEmbedWindow, tova_false);
    record.fFlags &= ~TOVA_NSPLUGIN_WINDOW_SHOWN;
    Write(registry, record);
}

void TNSPlugin_DetachWindow(TNSPlugin* registry, tova_pix instance)
{
    const TNSPluginInstance record = Read(registry, instance);
    if (!record.fEmbedWindow)
        return;
    if (const TNSPluginEmbedProcs* procs = TNSPlugin_PaneEmbedProcs(record.fPane); procs && procs->fDetachWindow)
        procs->fDetachWindow(record.fEmbedWindow);
}

int16_t TNSPlugin_HandleEvent(TNSPlugin* registry, tova_pix instance, TNSPluginEvent* event)
{
    if (!instance || Uncertain(registry, instance))
        return 0;
    const TNSPluginInstance record = Read(registry, instance);
    // An activation first brings the window's focus to the instance.
    if (event->fKind == TOVA_NSPLUGIN_EVENT_ACTIVATE && record.fPane && record.fPane->fWindow) {
        const tova_pix target = TPageDepot_FindFocusEntry(&record.fPane->fPageDepot, intptr_t(instance), 3);
        if (target)
            (void)TBrowserWindow_MoveFocusTo(record.fPane->fWindow, record.fPane, int32_t(target), 0, 0, 0);
    }
    const TNSPlugin_Class cls = TNSPlugin_ReadClass(registry, TTree_Parent(Tree(registry), instance));
    return cls.fNPPFuncs.event ? cls.fNPPFuncs.event(NPPOf(record), event) : int16_t(0);
}

int32_t TNSPlugin_TimerStep(TNSPlugin* registry)
{
    int32_t wait = TOVA_NSPLUGIN_WAIT_IDLE;
    TNSPlugin_ForEachInstance(registry, [&](tova_pix i, TNSPluginInstance record) {
        if (record.fTimerProc) {
            const uint32_t now = tovaGetTickCountPeer();
            if (int32_t(record.fTimerDue - now) < 1) {
                record.fTimerDue = now + uint32_t(record.fTimerInterval);
                Write(registry, record);
                record.fNPP->fNPP.ndata = record.fNPP;
                record.fTimerProc(NPPOf(record));
                record = Read(registry, i);
            }
            if (record.fTimerProc) {
                const int32_t left = int32_t(record.fTimerDue - tovaGetTickCountPeer());
                wait = std::min(wait, std::max(left, 0));
            }
        }
        if (record.fFlags & TOVA_NSPLUGIN_RELEASE_OBJECTS) {
            TNSPluginDOM_ReleaseObjects(registry, i, tova_false);
            record = Read(registry, i);
            record.fFlags &= ~TOVA_NSPLUGIN_RELEASE_OBJECTS;
            Write(registry, record);
        }
    });
    return wait;
}

uint32_t TNPNFunc_SetTimer(NPP npp, int32_t interval, TNSPluginTimerProc proc)
{
    TNSPlugin* registry = nullptr;
    const tova_pix instance = TNSPlugin_InstanceOfNPP(npp, &registry);
    if (!instance)
        return 0;
    TNSPluginInstance record = Read(registry, instance);
    record.fTimerProc = proc;
    record.fTimerInterval = interval;
    record.fTimerDue = tovaGetTickCountPeer() + uint32_t(interval);
    Write(registry, record);
    return record.fTimerDue;
}

void TNPNFunc_ClearTimer(NPP npp)
{
    TNSPlugin* registry = nullptr;
    const tova_pix instance = TNSPlugin_InstanceOfNPP(npp, &registry);
    if (!instance)
        return;
    TNSPluginInstance record = Read(registry, instance);
    record.fTimerProc = nullptr;
    Write(registry, record);
}

void TNSPlugin_AbortPane(TNSPlugin* registry, TBrowserPane* pane, int32_t)
{
    TNSPlugin_ForEachInstance(registry, [&](tova_pix i, const TNSPluginInstance& record) {
        if (record.fPane == pane)
            TNSPlugin_DestroyInstance(registry, i);
    });
}

}  // namespace tova2
