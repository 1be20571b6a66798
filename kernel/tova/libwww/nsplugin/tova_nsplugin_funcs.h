// The functions a plug-in calls the browser through: the published table
// and this host's extension table (NPN_GetValue variable 101). Each finds
// its instance through the NPP's `ndata`.
#pragma once

#include "tova/libwww/nsplugin/tova_npapi.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

struct TNSPlugin_ExtensionFuncs {
    uint16_t size;
    uint16_t version;
    char* (*documentURLText)(NPP instance);
    char* (*baseURLText)(NPP instance);
    char* (*prefText142)(NPP instance);
    char* (*prefText129)(NPP instance);
    uint8_t (*prefByte166)(NPP instance);
    int32_t (*prefValue140)(NPP instance);
    int32_t (*prefValue141)(NPP instance);
    uint8_t (*prefByte163)(NPP instance);
    const void* (*embedInterface)(NPP instance);
    void* (*lockStreamData)(NPP instance, NPStream* stream, int32_t* outLength);
    void (*unlockStreamData)(NPP instance, NPStream* stream);
    void (*setTimer)(NPP instance, int32_t interval, void (*proc)(NPP instance));
    void (*clearTimer)(NPP instance);
    uintptr_t (*classData)(NPP instance);
    uintptr_t (*findFont)(NPP instance, const char* faces, const void* spec, uint32_t style);
};

const NPNetscapeFuncs* TNSPlugin_BrowserFuncs();
const TNSPlugin_ExtensionFuncs* TNSPlugin_ExtensionTable();

void TNPNFunc_SetTimer(NPP instance, int32_t interval, void (*proc)(NPP instance));
void TNPNFunc_ClearTimer(NPP instance);
uintptr_t TNPNFunc_ClassData(NPP instance);
