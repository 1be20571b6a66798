// Plug-in host: what the rest of the kernel asks of the plug-in classes.
//
// A browser's registry of plug-in classes (empty unless one is registered),
// the instances a page's
// embeds get from them, and the plug-in streams (the page depot's plug-in
// inclusions) that feed those instances. With no class for a type, an embed
// or a page of that type shows nothing, and every question answers so.
#pragma once

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tova_base.h"
#include "tova/libwww/nsplugin/tova_nsplugin_registry.h"

struct TTree;
struct TBrowser;
struct TPageDepot;
struct TContent;
struct TPluginParams;
struct TAWSEvent;

// A plug-in class: the type it shows and what it is handed. Nil procedures
// take nothing (an instance is still made; no data is written to it).
struct TNSPluginClass {
    int32_t fMIMEType;  // MIME type id
    uint32_t fData[2];  // the class data record; the second word is the host's
    void* fUser;
    // A new instance for an embed, with the embed's parameters (nil for none);
    // false makes the instance dead: it gets no data.
    tova_bool (*fNewProc)(TNSPluginClass* cls, TPageDepot* depot, tova_pix instance, const TPluginParams* params);
    // The next bytes of a stream; answers how many it took (negative ends
    // the stream as failed).
    int32_t (*fWriteProc)(TNSPluginClass* cls, TPageDepot* depot, tova_pix instance, tova_pix stream,
                          const char* data, int32_t length);
    // The stream ended: reason 0 done, 1 failed, 2 refused or broken off.
    void (*fEndStreamProc)(TNSPluginClass* cls, TPageDepot* depot, tova_pix instance, tova_pix stream,
                           int32_t reason);
    // An input or paint event for an instance (a paint carries its
    // rectangle and, as user data, the drawing context to draw into);
    // nonzero when the instance took it. Nil: every event is taken as it is.
    int32_t (*fEventProc)(TNSPluginClass* cls, TPageDepot* depot, tova_pix instance, const TAWSEvent* event);
    // The class identifiers an object may name the class by, "|"-separated,
    // compared without ASCII case (nil: none).
    const char* fClassIDs;
    // Optional: milliseconds until the class wants the browser's next step
    // (its timers, its own streams), INT32_MAX when it waits for nothing.
    // Asked twice a step: pass 0 before the windows advance, 1 after them.
    int32_t (*fProgressProc)(TNSPluginClass* cls, int32_t pass);
    // Optional: the instance goes with its page; what the class keeps for it
    // (the instance's data) is its to free.
    void (*fDestroyProc)(TNSPluginClass* cls, TPageDepot* depot, tova_pix instance);
};

// The plug-in host of a browser: the tree of its plug-in classes, their
// entries and instances (tova_nsplugin_registry.h).
struct TNSPlugin {
    TTree fTree;
    tova_pix fRootPix;
    char* fUserAgent;  // the browser's user agent as the plug-ins are told it, nil before one
    TBrowser* fBrowser;
    const NPNetscapeFuncs* fBrowserFuncs;
    const void* fExtensionFuncs;
};
using TNSPluginRegistry = TNSPlugin;

// One step of the host, before the browser's windows advance (Progress) and
// after them (SecondProgress): the smallest wait its classes ask for,
// INT32_MAX when none asks for one.
int32_t TNSPlugin_Progress(TNSPlugin* plugin);
int32_t TNSPlugin_SecondProgress(TNSPlugin* plugin);

// A kernel class with its own procedures goes into the tree under the name
// of its MIME type id. False when it is registered already or memory runs
// out; unregistering gives the type's documents back to the handler the
// class displaced.
tova_bool TNSPlugin_RegisterClass(TNSPluginRegistry* registry, TNSPluginClass* cls);
void TNSPlugin_UnregisterClass(TNSPluginRegistry* registry, TNSPluginClass* cls);
tova_bool TNSPlugin_HoldsClass(TNSPluginRegistry* registry, const TNSPluginClass* cls);
// The kernel class a registry class stands for, nil for a class of its own.
TNSPluginClass* TNSPlugin_KernelClass(TNSPluginRegistry* registry, tova_pix classPix);
// The browser's table of classes.
TNSPluginRegistry* TBrowser_PluginRegistry(TBrowser* browser);
// Whether a whole content of the type is shown by a plug-in class.
tova_bool TNSPlugin_ShowsDocuments(TBrowser* browser, int32_t mimeTypeId);
// Hands an event to a live instance of the depot's page: 1 when it was
// delivered, 0 when the instance declined it or cannot take it (a mouse
// press for an instance whose embed is not laid out on the page).
int32_t TNSPlugin_HandleEvent(TPageDepot* depot, tova_pix instance, const TAWSEvent* event);
// The same for the instance of a page embed, of a kernel class or of the
// registry's: 0 when the embed has none that takes it.
int32_t TNSPlugin_HandleEmbedEvent(TPageDepot* depot, tova_pix embed, const TAWSEvent* event);
// A registry instance's embed window, when the host made it one, is moved to
// (x, y) of the pane and shown, drawing into the context; false when the
// embed's instance has no such window (it is painted on the page instead).
tova_bool TNSPlugin_ShowEmbedWindow(TPageDepot* depot, tova_pix embed, int32_t x, int32_t y, void* dc);

// Stores `userData` in the second word of the class data record of the
// plug-in class registered for the MIME type id. 1 on success; 0 when the id
// has no name or no class is registered for it.
tova_bool TBrowser_SetNSPluginClassUserData(TBrowser* browser, int32_t mimeTypeId, uint32_t userData);

// The plug-in bag of a pane's page: its instances (items of the page
// depot's bag, one per embed that a class shows) and its streams (the
// depot's plug-in inclusions). A browser command about a stream carries
// the bag, so that its answer finds the page it was asked for.
struct TNSPluginBag {
    TPageDepot* fDepot;
    int32_t fInstances;
};

// Stream words of a plug-in inclusion (TPageInclusion_NPStream::fWords).
enum : int32_t {
    TOVA_NPSTREAM_WORD_FLAGS = 0,
    TOVA_NPSTREAM_WORD_INSTANCE = 1,
    TOVA_NPSTREAM_WORD_EMBED = 2,
    TOVA_NPSTREAM_WORD_DELIVERED = 3,
    TOVA_NPSTREAM_WORD_REASON = 4,
};
enum : uint32_t {
    TOVA_NPSTREAM_SOURCE = 0x01,    // the embed's own data
    TOVA_NPSTREAM_ASKING = 0x08,    // waits for the host's answer to the plug-in's request
    TOVA_NPSTREAM_ALLOWED = 0x10,
    TOVA_NPSTREAM_REFUSED = 0x20,
    TOVA_NPSTREAM_ENDED = 0x100,
};
enum : int32_t { TOVA_NPSTREAM_DONE = 0, TOVA_NPSTREAM_FAILED = 1, TOVA_NPSTREAM_BROKEN = 2 };
// Whether the depot's item is a plug-in stream, and one of its words (0 when it is not).
tova_bool TNSPlugin_IsStream(TPageDepot* depot, tova_pix pix);
uint32_t TNSPlugin_StreamWord(TPageDepot* depot, tova_pix pix, int32_t which);

// The stream started on an inclusion's content, 0 when none starts.
uintptr_t TNSPlugin_StartStream(TPageDepot* depot, uint32_t inclusion, TContent* content);
// What the host answered about a plug-in inclusion it was asked about: with
// a content, that it arrived; without one, that it was refused (answer 0) or
// failed, which ends the stream for its instance.
void TNSPlugin_InclusionAnswered(TPageDepot* depot, uint32_t inclusion, TContent* content, int32_t answer);
// Milliseconds until the stream wants its next step, INT32_MAX when idle.
int32_t TNSPlugin_StreamStep(TPageDepot* depot, uint32_t inclusion);
tova_bool TNSPlugin_StreamFinished(TPageDepot* depot, uint32_t inclusion);
void TNSPlugin_DropStreams(TPageDepot* depot, int32_t keep);
void TNSPlugin_ReleasePageEmbeds(TPageDepot* depot, int32_t mode);
// The embed's own data stream, nil when it has none.
tova_pix TNSPlugin_FindSourceStream(TPageDepot* depot, tova_pix embed);

// The plug-in class (a TNSPluginClass*) for an object: an enabled class
// identifier decides first, then the type (MIME type id, -1 none: a class
// found for it that is switched off gives none), then the URL's extension;
// 0 when none.
uintptr_t TNSPlugin_FindClass(TBrowser* browser, int32_t mimeTypeId, const char* classId, int32_t classIdLength,
                              const char* url, int32_t urlLength);
// Opens the plug-in stream inclusion of an embed for the URL text; answers
// TOVA_E_INVAL (-8) when no plug-in takes it or the URL is the page's own
// (a page would embed itself for ever; a full-page plug-in's page may), so
// that the embed is laid out without one, and -6 without memory. With
// plug-ins off for the pane nothing is asked for (TOVA_E_OK, no stream).
int32_t TNSPlugin_LoadEmbedSource(TPageDepot* depot, uint32_t baseURL, const char* text, int32_t length,
                                  int32_t mimeTypeId, uint32_t embed, uint32_t* outInclusion);
// A plug-in stream inclusion for a content that exists already (the content
// is the inclusion's from then on); nil without memory.
tova_pix TNSPlugin_NewStreamInclusion(TPageDepot* depot, uint32_t url, TContent* content, uint32_t embed);
// Ends every stream of the page and destroys every instance.
void TNSPlugin_DestroyAllInstances(TPageDepot* depot);

// A plug-in's request for a URL: a stream item for the instance that waits
// until the host allows or refuses it (browser command 17). 0 with the
// stream; -6 without memory; -8 for a URL that cannot be made.
int32_t TNSPlugin_RequestURL(TPageDepot* depot, tova_pix instance, const char* url, tova_pix* outStream);
// The host's answer marks the stream allowed (0x10) or refused (0x20).
void TNSPlugin_MarkStream(TNSPluginBag* bag, tova_pix stream, uint32_t bits);
// Runs the instance's request for the URL again now the stream is marked:
// an allowed one is fetched into the stream. 0 when the request is through
// (fetched, or refused), else why not.
int32_t TNSPlugin_RunRequest(TNSPluginBag* bag, tova_pix instance, const char* url, tova_pix stream);
// The request of the stream is through: a refused stream ends for its instance.
void TNSPlugin_FinishStream(TNSPluginBag* bag, tova_pix stream);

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
    // The size the instance is made at: the layout sets it from the element's style.
    int32_t fWidth;
    int32_t fHeight;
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

// Hands an embed's parameters to the plug-in class that shows it (its type,
// class id or source, else the type of the embed's own stream): the embed
// gets its instance. TOVA_E_OK when a plug-in took them (or had them
// already), TOVA_E_NOMEM when memory ran out, another error when no plug-in
// could be made; the caller frees the block in every case.
int32_t TNSPlugin_SetEmbedParams(TPageDepot* depot, uint32_t embed, const TPluginParams* params);

// A plug-in instance as its store (the item bag of the page it shows in)
// keeps it: the size it was last given, its class and embed.
struct TNSPluginInstance {
    int32_t fWidth;
    int32_t fHeight;
    TNSPluginClass* fClass;
    tova_pix fEmbed;
    uint32_t fFlags;  // TOVA_NSPLUGIN_DEAD
    void* fData;      // the class's own record of the instance
};
enum : uint32_t { TOVA_NSPLUGIN_DEAD = 0x400 };
// The placeholder of an embed whose plug-in shows nothing (or that no plug-in
// serves): the box filled with the background colour, framed, with the
// built-in plug-in icon (0 not allowed, 1 failed, 2 nothing to show) at its
// top left; only what lies in the clip is drawn.
struct TBrowserPane;
void TNSPlugin_DrawPlaceholder(TBrowserPane* pane, void* dc, const TRect* box, const TRect* clip, uint32_t background,
                               int32_t icon);
// The instance takes the size (its window with it, once instances have windows).
void TNSPlugin_ResizeInstance(TTree* store, tova_pix instance, int32_t width, int32_t height);
