// Plug-in host: class queries, answered before any class can be registered.
#include "tova/libwww/nsplugin/tova_nsplugin.h"

#include "tova/libtova/coll/tova_coll_tree.h"

tova_bool TBrowser_SetNSPluginClassUserData(TBrowser* browser, int32_t mimeTypeId, uint32_t userData)
{
    (void)browser;
    (void)mimeTypeId;
    (void)userData;
    return tova_false;  // no plug-in class is registered for any type
}

uintptr_t TNSPlugin_StartStream(TPageDepot* depot, uint32_t inclusion, TContent* content)
{
    (void)depot;
    (void)inclusion;
    (void)content;
    return 0;
}

int32_t TNSPlugin_StreamStep(TPageDepot* depot, uint32_t inclusion)
{
    (void)depot;
    (void)inclusion;
    return INT32_MAX;
}

tova_bool TNSPlugin_StreamFinished(TPageDepot* depot, uint32_t inclusion)
{
    (void)depot;
    (void)inclusion;
    return tova_true;
}

void TNSPlugin_DropStreams(TPageDepot* depot, int32_t keep)
{
    (void)depot;
    (void)keep;
}

void TNSPlugin_ReleasePageEmbeds(TPageDepot* depot, int32_t mode)
{
    (void)depot;
    (void)mode;
}

uintptr_t TNSPlugin_FindClass(TBrowser* browser, int32_t mimeTypeId, const char* classId, int32_t classIdLength,
                              const char* url, int32_t urlLength)
{
    (void)browser, (void)mimeTypeId, (void)classId, (void)classIdLength, (void)url, (void)urlLength;
    return 0;
}

int32_t TNSPlugin_OpenEmbedStream(TPageDepot* depot, uint32_t baseURL, const char* text, int32_t length,
                                  int32_t mimeTypeId, uint32_t embed, uint32_t* outInclusion)
{
    (void)depot, (void)baseURL, (void)text, (void)length, (void)mimeTypeId, (void)embed;
    if (outInclusion) *outInclusion = 0;
    return TOVA_E_INVAL;
}

tova_bool TNSPlugin_SetEmbedParams(TPageDepot* depot, uint32_t embed, const TPluginParams* params)
{
    (void)depot, (void)embed, (void)params;
    return tova_false;
}

void TNSPlugin_ResizeInstance(TTree* store, tova_pix instance, int32_t width, int32_t height)
{
    if (!store || !instance)
        return;
    TNSPluginInstance record = TTree_ReadItem<TNSPluginInstance>(store, instance);
    record.fWidth = width;
    record.fHeight = height;
    TTree_WriteItem(store, instance, record);
}
