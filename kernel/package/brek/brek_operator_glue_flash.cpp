// Operator extensions: the host start-up of the animation plug-in, its
// host-service table, the operator class and the per-instance host records.
#include <climits>
#include <cstring>
#include <new>

#include "application/win32/sk3atx/flash/sk3atx_FlashHost.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "generation.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/package/flash3/brek_flash3.h"
#include "package/brek/tova_browser_brek.h"
#include "package/tova/package/libfl3/flash_host.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// The table lives from the browser's start to its end, one per browser.
TFlashLiteHostServices* gHostServices = nullptr;

int32_t HeapAllocate(TFlashLitePlugin* instance, int32_t size, void** out)
{
    return BREK2Glue_AllocPlayerMemory(instance, size, out);
}
void HeapFree(TFlashLitePlugin* instance, void* block) { BREK2Glue_FreePlayerMemory(instance, block); }
int32_t HeapSize(TFlashLitePlugin*) { return kFlashLite_HeapBytes; }
void FocusFrame(TFlashLitePlugin* instance, tova_bool on) { instance->fDirty = on ? 1 : instance->fDirty; }

// The BREK07-2nd build's player list: one word per animation the browser
// allows, made with the host services.
TFlashPlayerList gPlayers{};

bool MakePlayerList(int32_t words)
{
    gPlayers = TFlashPlayerList{};
    if (words > INT32_MAX / int32_t(sizeof(TFlashLitePlugin*))) return false;
    if (words > 0) {
        void* block = tova_std_memory_alloc(words * int32_t(sizeof(TFlashLitePlugin*)));
        if (!block) return false;
        std::memset(block, 0, size_t(words) * sizeof(TFlashLitePlugin*));
        gPlayers.fWords = static_cast<TFlashLitePlugin**>(block);
        gPlayers.fCount = words;
    }
    gPlayers.fMade = true;
    return true;
}

void FreePlayerList()
{
    if (gPlayers.fWords) tova_std_memory_free(gPlayers.fWords);
    gPlayers = TFlashPlayerList{};
}

bool MakeHostRecord(TFlashLitePlugin* instance)
{
    void* block = tova_std_memory_alloc(int32_t(sizeof(BREK2GlueFlashRecord)));
    if (!block) return false;
    TFlashLitePlugin_BREK_SetHostRecord(instance, new (block) BREK2GlueFlashRecord{});
    return true;
}

void FreeHostRecord(TFlashLitePlugin* instance)
{
    if (BREK2GlueFlashRecord* record = TFlashLitePlugin_BREK_HostRecord(instance)) {
        TFlashLitePlugin_BREK_SetHostRecord(instance, nullptr);
        tova_std_memory_free(record);
    }
}

// The host's own notify: the per-instance record and animation slot come
// with a new instance and go with it; a player made clears the error mark,
// and one that goes ends the sound it owns.
int32_t HostNotify(uintptr_t, TFlashLitePlugin* instance, int32_t code)
{
    if (Kernel_Generation().fFlashPlayerList) return BREK2Glue_PlayerListEvent(instance, code);
    switch (code) {
    case TOVA_FLASHLITE_NOTIFYEX_NEW: {
        if (!MakeHostRecord(instance)) return TOVA_E_NOMEM;
        (void)BREK2Glue_StartSlot(instance, GetGlueBrowserWindow(), 0, nullptr);
        return 0;
    }
    case TOVA_FLASHLITE_NOTIFYEX_PLAYER_CREATED:
        if (BREK2GlueFlashRecord* record = TFlashLitePlugin_BREK_HostRecord(instance)) record->fFatal = 0;
        return 0;
    case TOVA_FLASHLITE_NOTIFYEX_PLAYER_DESTROY:
        // Told before the player goes, while its object still names it.
        FlashLiteHost_ReleaseSound(instance->fPlayer);
        return 0;
    case TOVA_FLASHLITE_NOTIFYEX_INSTANCE_DESTROY:
        FreeHostRecord(instance);
        BREK2Glue_EndSlot(instance);
        return 0;
    default: return 0;
    }
}

}  // namespace

const TFlashPlayerList* BREK2Glue_PlayerList() { return gPlayers.fMade ? &gPlayers : nullptr; }

int32_t BREK2Glue_PlayerListEvent(TFlashLitePlugin* instance, int32_t code)
{
    switch (code) {
    case TOVA_FLASHLITE_NOTIFYEX_NEW:
        // The host record carries the device font, which the font services
        // read in this build as in the others.
        if (!MakeHostRecord(instance)) return TOVA_E_NOMEM;
        for (int32_t i = 0; i < gPlayers.fCount; ++i)
            if (!gPlayers.fWords[i]) {
                gPlayers.fWords[i] = instance;
                (void)BREK2Glue_StartSlot(instance, GetGlueBrowserWindow(), 0, nullptr);
                break;
            }
        return 0;
    case TOVA_FLASHLITE_NOTIFYEX_PLAYER_DESTROY:
        // A player that goes must not stay the sound output's owner: the
        // output's next finished buffer would reach a player that is gone.
        FlashLiteHost_ReleaseSound(instance->fPlayer);
        return 0;
    case TOVA_FLASHLITE_NOTIFYEX_INSTANCE_DESTROY:
        FreeHostRecord(instance);
        for (int32_t i = 0; i < gPlayers.fCount; ++i)
            if (gPlayers.fWords[i] == instance) {
                gPlayers.fWords[i] = nullptr;
                break;
            }
        // The handsets clear every player's record here, not only the one
        // that went.
        BREK2Glue_ClearSlots();
        return 0;
    default: return 0;
    }
}

TFlashLiteHostServices* BREK2Glue_FlashHostServices() { return gHostServices; }

tova_bool BREK2Glue_MakeFlashHostServices(TBrowser* browser)
{
    if (gHostServices) return tova_false;
    void* block = tova_std_memory_alloc(int32_t(sizeof(TFlashLiteHostServices)));
    if (!block) return tova_false;
    std::memset(block, 0, sizeof(TFlashLiteHostServices));
    auto* table = static_cast<TFlashLiteHostServices*>(block);
    table->fVersion = 1;
    table->fFirstGroup = kFlashHost_FirstGroup;
    for (const TFlashHostGroup& g : kFlashHost_Groups)
        table->fGroups[(g.fHeaderOffset - 8) / 4] = FlashLiteHost_Slot(table, g.fSlotOffset);
    FlashLiteHost_InitServices(table);

    TFlashLiteClass* cls = FlashHost_AnimationClass();
    TFlashLiteClass_BREKInitialize(cls);
    // The desktop's displays draw 32-bit pixel maps.
    cls->fHostPixelFormat = TOVA_WWWPIXMAP_ARGB32;
    cls->fHostServices = table;
    TFlashLiteClassBREKHost* host = TFlashLiteClass_BREKHost(cls);
    *host = TFlashLiteClassBREKHost{HostNotify, nullptr, nullptr, HeapAllocate, HeapFree, HeapSize, FocusFrame,
                                    {1, 1, 1, 1, 8}, 0};
    if (!TNSPlugin_RegisterBREKFlashLiteClass(TBrowser_PluginRegistry(browser), cls)) {
        TFlashLiteClass_BREKFinalize(cls);
        tova_std_memory_free(table);
        return tova_false;
    }
    gHostServices = table;
    // The melody library of the host's choice plays the movies' melodies.
    const CBrowserGlue* glue = GetBrowserGlue();
    FlashLiteHost_Initialize(glue ? glue->fSettings.fSoundLib : 0);
    // Without its store or list the build's SaveData and shared-object
    // export answer 0, the movies play on.
    if (Kernel_Generation().fFlashSaveData && !FlashLiteHost_MakeSaveDataStore())
        tovaDebugPrintfPeer("animation host: no memory for the SaveData store\n");
    if (Kernel_Generation().fFlashPlayerList && !MakePlayerList(TBrowser_BREK_FlashNum(browser)))
        tovaDebugPrintfPeer("animation host: no memory for the player list\n");
    (void)BREK2Glue_LoadSharedObjects();
    return tova_true;
}

void BREK2Glue_FreeFlashHostServices(TBrowser* browser)
{
    if (!gHostServices) return;
    TFlashLiteClass* cls = FlashHost_AnimationClass();
    TNSPlugin_UnregisterBREKFlashLiteClass(TBrowser_PluginRegistry(browser), cls);
    TFlashLiteClass_BREKFinalize(cls);
    FlashLiteHost_Finalize();
    FlashLiteHost_ResetServices();
    FlashLiteHost_DeleteAllFonts();
    FlashLiteHost_FreeSaveDataStore();
    FreePlayerList();
    tova_std_memory_free(gHostServices);
    gHostServices = nullptr;
}
