// Plug-in host: what the rest of the kernel asks of the plug-in classes.
//
// The plug-in host itself is not built yet: no plug-in class can be
// registered, so every question about a class answers "none".
#pragma once

#include "tova/libtova/tova_base.h"

struct TTree;

struct TBrowser;

// Stores `userData` in the second word of the class data record of the
// plug-in class registered for the MIME type id. 1 on success; 0 when the id
// has no name or no class is registered for it.
tova_bool TBrowser_SetNSPluginClassUserData(TBrowser* browser, int32_t mimeTypeId, uint32_t userData);

// Plug-in streams of a page's inclusions and the page's embeds. No plug-in
// runs yet, so no stream ever starts: a stream step is idle, a stream counts
// as finished, and a page has no embeds to release.
struct TPageDepot;
struct TContent;
// The stream started on an inclusion's content, 0 when none starts.
uintptr_t TNSPlugin_StartStream(TPageDepot* depot, uint32_t inclusion, TContent* content);
// Milliseconds until the stream wants its next step, INT32_MAX when idle.
int32_t TNSPlugin_StreamStep(TPageDepot* depot, uint32_t inclusion);
tova_bool TNSPlugin_StreamFinished(TPageDepot* depot, uint32_t inclusion);
void TNSPlugin_DropStreams(TPageDepot* depot, int32_t keep);
void TNSPlugin_ReleasePageEmbeds(TPageDepot* depot, int32_t mode);

// The plug-in class for a type (MIME type id, -1 none), a class id or the
// URL's extension; 0 when none, which is every answer while no class can
// be registered.
uintptr_t TNSPlugin_FindClass(TBrowser* browser, int32_t mimeTypeId, const char* classId, int32_t classIdLength,
                              const char* url, int32_t urlLength);
// Opens the plug-in stream inclusion of an embed for the URL text; answers
// TOVA_E_INVAL (-8) when no plug-in takes it, so that the embed is laid
// out without one.
int32_t TNSPlugin_OpenEmbedStream(TPageDepot* depot, uint32_t baseURL, const char* text, int32_t length,
                                  int32_t mimeTypeId, uint32_t embed, uint32_t* outInclusion);

// What an embed, object or applet tells its plug-in: the attributes of the
// element in document order, then (objects and applets with param elements)
// a "PARAM" separator without value and one entry per param element. Names and
// values are NUL-terminated in `fText`, character references decoded; the
// source, type and class id point at entry values (or at constant texts), nil
// when absent. The block is built by the page maker and owned by whoever built
// it: the layout and the plug-in host only read it while they are handed it.
struct TPluginParams {
    const char* fSource;
    int32_t fSourceLength;
    const char* fType;
    int32_t fTypeLength;
    const char* fClassID;
    int32_t fClassIDLength;
    tova_bool fHidden;
    uint32_t fReserved[2];
    char* fText;
    int32_t fTextBytes;
    int32_t fCount;
    char** fValues;
    char** fNames;
    tova_bool fHasParamElements;
    // What the filling pass may write: the counting pass's totals.
    int32_t fTextCapacity;
    int32_t fEntryCapacity;
};

// Hands an embed's parameters to the plug-in class that shows it. Answers
// whether a plug-in took them; none can while no class can be registered, so
// the caller frees the block as it always does.
tova_bool TNSPlugin_SetEmbedParams(TPageDepot* depot, uint32_t embed, const TPluginParams* params);

// A plug-in instance as its store (the item bag of the page it shows in)
// keeps it: the size it was last given. Nothing makes one while no class can
// be registered.
struct TNSPluginInstance {
    int32_t fWidth;
    int32_t fHeight;
};
// The instance takes the size (its window with it, once instances have windows).
void TNSPlugin_ResizeInstance(TTree* store, tova_pix instance, int32_t width, int32_t height);
