// Plug-in instances: one per embedded object of a page, made by the layout
// when it makes an embed box, started once the host agreed, shown in an
// embed window of the host, driven by events and a timer of their own and
// destroyed with their page.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace tova2 {

enum : uint32_t {
    TOVA_NSPLUGIN_DRAW_MODE_MASK = 0x3,  // 1 or 2, as the plug-in chose it; 0 nothing chosen
    TOVA_NSPLUGIN_WINDOW_SHOWN = 0x4,
    TOVA_NSPLUGIN_RELEASE_OBJECTS = 0x8,
    TOVA_NSPLUGIN_START_REQUESTED = 0x10,
    TOVA_NSPLUGIN_START_CONFIRMED = 0x20,
    TOVA_NSPLUGIN_START_REFUSED = 0x40,
    TOVA_NSPLUGIN_STREAM_CONTENTS = 0x80,
};

inline constexpr int32_t TOVA_NSPLUGIN_WAIT_IDLE = 0x7fffffff;

using TNSPluginTimerProc = void (*)(NPP npp);

// The NPP handed to the plug-in, at a fixed address: its browser word leads
// back to the registry and the instance.
struct TNSPluginNPP {
    NPP_t fNPP;
    TNSPlugin* fRegistry;
    tova_pix fInstance;
};

// The embed parameter block the page maker hands over: the names and values
// point into the buffer, which stays locked while they do. The instance takes
// buffer and arrays over.
struct TNSPluginEmbedParams {
    tova_handle fBuffer;
    int16_t fCount;
    char** fNames;   // tova_std_memory blocks
    char** fValues;
    tova_bool fHidden;
    int32_t fWidth;
    int32_t fHeight;
    const char* fType;    // nil: none given
    const char* fSource;  // nil: none given
    intptr_t fWindow;     // the instance's host window once it is made, 0 none
};

struct TNSPluginInstance {
    TNSPluginNPP* fNPP;
    uint32_t fFlags;
    intptr_t fEmbedWindow;  // 0 until made
    uint32_t fReserved;
    TNSPlugin* fRegistry;
    TBrowserPane* fPane;
    tova_pix fSelf;
    TNSPluginTimerProc fTimerProc;
    int32_t fTimerInterval;
    uint32_t fTimerDue;
    NPWindow* fNPWindow;
    tova_handle fParamBuffer;
    int16_t fParamCount;
    char** fParamNames;
    char** fParamValues;
    tova_bool fHidden;
    int32_t fWidth;
    int32_t fHeight;
    tova_pix fLayoutItem;
    tova_pix fScriptObject;
    tova_pix fScriptObjects;
    tova_pix fClassPix;  // the class found for it, nil while the type is open
    tova_pix fEntryPix;  // the MIME entry that found it
};

// A host event for the plug-in; kind 3 is an activation.
struct TNSPluginEvent {
    int32_t fKind;
    int32_t fValues[4];
    void* fContext;
};
inline constexpr int32_t TOVA_NSPLUGIN_EVENT_ACTIVATE = 3;

int32_t TNSPlugin_NewInstance(TNSPlugin* registry, TBrowserPane* pane, TNSPluginEmbedParams* params,
                              tova_pix* out_instance);
// Goes on with a start the host answered: 0 started, -2 still waiting, -8
// refused, -1 the plug-in failed.
int32_t TNSPlugin_StartInstance(TNSPlugin* registry, tova_pix instance);
// Finds the class of an instance that waited for its content's type and
// starts it: TOVA_E_NOTFOUND when no class serves the type.
int32_t TNSPlugin_StartWithType(TNSPlugin* registry, tova_pix instance, const char* mime_type);
void TNSPlugin_DestroyInstance(TNSPlugin* registry, tova_pix instance);

TNSPluginInstance TNSPlugin_ReadInstance(TNSPlugin* registry, tova_pix instance);
// The instance behind an NPP, nil for one the host did not make.
tova_pix TNSPlugin_InstanceOfNPP(NPP npp, TNSPlugin** out_registry);

void TNSPlugin_SetInstanceLayoutItem(TNSPlugin* registry, tova_pix instance, tova_pix item);
tova_pix TNSPlugin_InstanceLayoutItem(TNSPlugin* registry, tova_pix instance);
intptr_t TNSPlugin_InstanceWindow(TNSPlugin* registry, tova_pix instance);
void TNSPlugin_MarkWindowShown(TNSPlugin* registry, tova_pix instance);
void TNSPlugin_SetInstanceFlags(TNSPlugin* registry, tova_pix instance, uint32_t bits);
void TNSPlugin_ResizeInstance(TNSPlugin* registry, tova_pix instance, int32_t width, int32_t height);
void TNSPlugin_HideWindow(TNSPlugin* registry, tova_pix instance);
void TNSPlugin_DetachWindow(TNSPlugin* registry, tova_pix instance);
int16_t TNSPlugin_HandleEvent(TNSPlugin* registry, tova_pix instance, TNSPluginEvent* event);

// Milliseconds to the next due timer, TOVA_NSPLUGIN_WAIT_IDLE when none is armed.
int32_t TNSPlugin_TimerStep(TNSPlugin* registry);
uint32_t TNPNFunc_SetTimer(NPP npp, int32_t interval, TNSPluginTimerProc proc);
void TNPNFunc_ClearTimer(NPP npp);

// Destroys every instance the pane shows.
void TNSPlugin_AbortPane(TNSPlugin* registry, TBrowserPane* pane, int32_t mode);

// Visits every instance of every class, the uncertain ones first, as
// visit(instance, record); the visit may destroy the instance it is given.
template <typename Visit>
void TNSPlugin_ForEachInstance(TNSPlugin* registry, Visit visit)
{
    if (!registry->fRootPix)
        return;
    for (tova_pix c = registry->fUncertainPix; c; c = TTree_Next(&registry->fTree, c)) {
        const tova_pix list = TNSPlugin_ReadClass(registry, c).fMIMEEntries;
        for (tova_pix i = TTree_FirstChild(&registry->fTree, c); i;) {
            const tova_pix next = TTree_Next(&registry->fTree, i);
            if (i != list)
                visit(i, TNSPlugin_ReadInstance(registry, i));
            i = next;
        }
    }
}

// ---- Where instances show -------------------------------------------------------------------
struct TPageEditor;
// The embed box's rectangle in view coordinates: its place in the page less
// the layout's scroll; empty without a layout item.
void TNSPlugin_InstanceRect(TNSPlugin* registry, tova_pix instance, TRect* out_rect);
// The pane redraws the instance's rectangle where it is visible.
void TNSPlugin_InvalidateInstance(TNSPlugin* registry, tova_pix instance);
// After a scroll: every shown embed window of the pane whose box left the
// visible rectangle is hidden.
void TNSPlugin_HideHiddenWindows(TNSPlugin* registry, TBrowserPane* pane);
// The instance of an element's embed box (an inline around an EMBED item),
// nil for any other box.
tova_pix TNSPlugin_ElementInstance(TPageEditor* editor, tova_pix element_box);
// With `flag`: every browser window that shows a plug-in instance loads its
// page again.
void TNSPlugin_ReloadWindowsWithPlugins(TNSPlugin* registry, tova_bool flag);

}  // namespace tova2
