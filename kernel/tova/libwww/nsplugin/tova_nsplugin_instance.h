// Plug-in instances of the registry's classes: one running copy of a class
// for one embedded object, made under the uncertain class, confirmed by the
// host (browser command 17), started with `newp` and an embed window, and
// ended with its page.
#pragma once

#include "tova/libwww/nsplugin/tova_nsplugin_registry.h"

struct TAWSEmbedInterface;

struct TBrowserPane;
struct TPageDepot;
struct TAWSEvent;

enum : uint32_t {
    TOVA_NSPI_WINDOWLESS = 0x1,
    TOVA_NSPI_WINDOWED = 0x2,
    TOVA_NSPI_TIDY = 0x4,
    TOVA_NSPI_ASKED = 0x8,
    TOVA_NSPI_GRANTED = 0x10,
    TOVA_NSPI_REFUSED = 0x20,
    TOVA_NSPI_STREAMCONTENT = 0x40,
    TOVA_NSPI_TIMER_EVERY_PASS = 0x80,
    TOVA_NSPI_WANTS_FOCUS = 0x100,
    TOVA_NSPI_NEWP_CALLED = 0x200,
    TOVA_NSPI_DEAD = 0x400,
};

struct TOVA_NSPLUGIN_RECORD TNSPlugin_Instance {
    NPP fNPInstance;
    uint32_t fFlags;  // TOVA_NSPI_*
    void* fAWSEmbedWindow;
    TNSPlugin* fNSPlugin;
    TBrowserPane* fPane;
    tova_pix fNPInstancePix;
    void (*fTimerProc)(NPP instance);
    int32_t fTimerInterval;
    uint32_t fTimerDue;
    NPWindow* fWindow;
    char* fAttributeBuffer;
    int16_t fAttributeCount;
    char** fAttributeNames;
    char** fAttributeValues;
    int32_t fHidden;
    int32_t fWidth;
    int32_t fHeight;
    tova_pix fPageEmbedPix;
    tova_pix fNDCObject;
    tova_pix fOwnedListPix;
    uintptr_t fFocusItem;
    uintptr_t fFocusData;
    // The depot of the page the embed is on: the pane's depot changes before
    // the page's instances end, and the embed and streams are that page's.
    TPageDepot* fPageDepot;
    // The MIME type id of what the instance shows (0 while not known): the
    // type its class was found by, else the class's first, which `newp` is
    // told. The host's plug-in window takes its key and mouse rules from it.
    int32_t fContentType;
};

// What the layout hands over for an embedded element; the attribute buffer
// and both arrays become the instance's (they are cleared here).
struct TNSPlugin_EmbedDescription {
    const char* fURL;
    int32_t fURLLength;
    const char* fMIMEType;
    int32_t fMIMETypeLength;
    const char* fClassID;
    int32_t fClassIDLength;
    tova_bool fHidden;
    int32_t fWidth;
    int32_t fHeight;
    char* fAttributeBuffer;  // memory of the tank
    int16_t fAttributeCount;
    char** fAttributeValues;
    char** fAttributeNames;
    void* fEmbedWindow;  // out
};

// Owned items (the scriptable object, the owned list's children) begin so.
struct TOVA_NSPLUGIN_RECORD TNSPlugin_OwnedItem {
    uint32_t fFlags;  // bit 0 finished
    void (*fRelease)(TNSPlugin* registry, tova_pix item);
};

// The embed-interface record of the instance's window (the host's procedures
// for its window), nil without a pane.
const TAWSEmbedInterface* TNSPlugin_HostEmbedInterface(const TNSPlugin_Instance& record);

// Held while the host calls a plug-in: the records stay put and the NPP
// knows its instance.
struct TNSPlugin_LockView {
    TNSPlugin_Class* fClass;
    TNSPlugin_Instance* fInstance;
    NPStream* fStream;
    NPP fNPP;
    NPStream* fNPStream;
};

int32_t TNSPlugin_NewInstance(TNSPlugin* registry, TBrowserPane* pane, tova_pix pageEmbed,
                              TNSPlugin_EmbedDescription* embed, tova_pix* outInstance);
int32_t TNSPlugin_AttachInstance(TNSPlugin* registry, tova_pix classPix, tova_pix mimeEntry, const char* classId,
                                 tova_pix instance);
void TNSPlugin_SetInstanceFlags(TNSPlugin* registry, tova_pix instance, uint32_t bits);
void TNSPlugin_DestroyInstance(TNSPlugin* registry, tova_pix instance);
void TNSPlugin_FreeInstance(TNSPlugin* registry, tova_pix instance);
void* TNSPlugin_InstanceEmbedWindow(TNSPlugin* registry, tova_pix instance);
void TNSPlugin_SetPageEmbed(TNSPlugin* registry, tova_pix instance, tova_pix pageEmbed);
// Ends every instance shown in the pane: started ones through `destroy`,
// the ones still under the uncertain class without a plug-in call.
void TNSPlugin_DestroyPaneInstances(TNSPlugin* registry, TBrowserPane* pane);
// Ends every instance of the depot's page (when the depot lets its page go).
void TNSPlugin_DestroyDepotInstances(TNSPlugin* registry, TPageDepot* depot);
// Ends the instance of one embed of the pane's page.
void TNSPlugin_DestroyEmbed(TNSPlugin* registry, TBrowserPane* pane, tova_pix pageEmbed);
// The instance's area is drawn again.
void TNSPlugin_InvalidateInstance(TNSPlugin* registry, tova_pix instance);
// Stores the size; a started instance's embed window is resized through the
// host and the plug-in told with `setwindow`.
void TNSPlugin_SetInstanceSize(TNSPlugin* registry, tova_pix instance, int32_t width, int32_t height);
// The stored size, 0 and 0 for nil.
void TNSPlugin_InstanceSize(TNSPlugin* registry, tova_pix instance, int32_t* outWidth, int32_t* outHeight);
// Hands a started instance a host event: 1 when delivered (a class without
// an `event` procedure takes every one), 0 when declined, when the instance
// is dead, or for a press on an embed that is not laid out. With
// TOVA_NSPLUGIN_HOST_EVENTS_KEPT the plug-in's own answer (0 without a
// procedure), the event passed on to nothing else.
int32_t TNSPlugin_HandleEvent(TNSPlugin* registry, tova_pix instance, const TAWSEvent* event);
// Runs the instances' due timers (the NPP pointed at its instance first)
// and releases the finished owned items of instances marked for it.
void TNSPlugin_ProgressInstances(TNSPlugin* registry);
// Milliseconds until the next instance timer is due: 0 when one is, INT32_MAX
// when none is armed (timers of every pass do not count).
int32_t TNSPlugin_NextWakeTime(TNSPlugin* registry);
// With reload set, every window that shows an instance loads its page again, once.
void TNSPlugin_RefreshPlugins(TNSPlugin* registry, tova_bool reload);
tova_bool TNSPlugin_LockInstance(TNSPlugin* registry, tova_pix instance, tova_pix stream, TNSPlugin_LockView* view);
void TNSPlugin_UnlockInstance(TNSPlugin* registry, tova_pix instance, tova_pix stream, TNSPlugin_LockView* view);
int32_t TNSPlugin_GetValue(TNSPlugin* registry, tova_pix instance, int32_t variable, void* value);
int32_t TNSPlugin_SetValue(TNSPlugin* registry, tova_pix instance, int32_t variable, void* value);
TNSPlugin_Instance TNSPlugin_ReadInstance(TNSPlugin* registry, tova_pix instance);
// The class an instance hangs under (the uncertain class while it waits).
tova_pix TNSPlugin_InstanceClass(TNSPlugin* registry, tova_pix instance);

struct TNSPluginIterator {
    TNSPlugin* fRegistry;
    tova_pix fClassPix;
    tova_pix fInstancePix;
    tova_bool fFirst;
    TBrowserPane* fPane;
};
tova_bool TBrowser_InitNSPluginIterator(TBrowser* browser, TBrowserPane* pane, int32_t mimeTypeId,
                                        TNSPluginIterator* outIterator);
tova_bool TNSPluginIterator_Next(TNSPluginIterator* iterator);
NPP TNSPluginIterator_NPP(TNSPluginIterator* iterator);
