// Plug-in host: what the rest of the kernel asks of the plug-in classes.
//
// A browser's registry of plug-in classes (empty unless one is registered),
// the instances a page's embeds get from them, and the plug-in streams (the page depot's plug-in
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

// The plug-in host of a browser: the tree of its plug-in classes, their
// entries and instances (tova_nsplugin_registry.h).
struct TNSPlugin {
    TTree fTree;
    tova_pix fRootPix;
    char* fUserAgent;  // the browser's user agent as the plug-ins are told it, nil before one
    TBrowser* fBrowser;
    const NPNetscapeFuncs* fBrowserFuncs;
    const void* fExtensionFuncs;
    // The instance whose timer the progress pass runs, holding its record
    // locked; an instance the timer ends lets that lock go with it.
    tova_pix fTimerInstance;
    // How this browser's handsets host their plug-ins (TOVA_NSPLUGIN_HOST_*;
    // 0 the newest handsets' way), set by the host at browser set-up.
    uint32_t fHostFlags;
};
using TNSPluginRegistry = TNSPlugin;

enum : uint32_t {
    // An event handed to an instance goes to its plug-in alone: the answer
    // is the plug-in's own (0 without an event procedure), and neither the
    // plug-in focus nor the page hears of it.
    TOVA_NSPLUGIN_HOST_EVENTS_KEPT = 0x1,
    // An instance timer's interval is always a time: INT32_MAX does not ask
    // for a timer that runs at every pass (the handsets' plug-ins never ask
    // for one).
    TOVA_NSPLUGIN_HOST_TIMED_ONLY = 0x2,
};

// One step of the host: the instances' due timers run; the milliseconds
// until the next one is due, INT32_MAX when none is armed.
int32_t TNSPlugin_Progress(TNSPlugin* plugin);

// The browser's table of classes.
TNSPluginRegistry* TBrowser_PluginRegistry(TBrowser* browser);
// Whether a whole content of the type is shown by a plug-in class.
tova_bool TNSPlugin_ShowsDocuments(TBrowser* browser, int32_t mimeTypeId);
// Hands an event to the registry instance of a page embed: 1 when it was
// delivered, 0 when the embed has none or the instance declined it.
int32_t TNSPlugin_HandleEmbedEvent(TPageDepot* depot, tova_pix embed, const TAWSEvent* event);
// A registry instance's embed window, when the host made it one, is given
// the box's size, moved to its corner in the pane and shown, drawing into
// the context; false when the
// embed's instance has no such window (it is painted on the page instead).
// The embed's box took a new size: its instance (and its window) take it
// too. A full-page instance keeps the view's, whatever its page's box.
void TNSPlugin_ResizeEmbed(TPageDepot* depot, tova_pix embed, int32_t width, int32_t height);
tova_bool TNSPlugin_ShowEmbedWindow(TPageDepot* depot, tova_pix embed, const TRect& box, void* dc);

// Stores `userData` as the registrar's word of the plug-in class registered
// for the MIME type id. 1 on success; 0 when the id
// has no name or no class is registered for it. The word is pointer-wide:
// a host may hand a class its own record.
tova_bool TBrowser_SetNSPluginClassUserData(TBrowser* browser, int32_t mimeTypeId, uintptr_t userData);
// Hands the vector-animation player's class ("application/x-shockwave-flash",
// MIME type id 45) its user data; 1, or 0 when no such class is registered.
// The class takes the word as its user value when it makes its next player
// (the first argument of its host procedures). Defined with the core's
// services (tova_services.cpp).
tova_bool TBrowser_SetFlashLiteClassUserData(TBrowser* browser, uintptr_t userData);

// Whether the depot's item is a plug-in stream.
tova_bool TNSPlugin_IsStream(TPageDepot* depot, tova_pix pix);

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

// The registry's class (its pix) for an object: an enabled class identifier
// decides first, then the type (MIME type id, -1 none: a class found for it
// that is switched off gives none), then the URL's suffix; 0 when none.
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
tova_pix TNSPlugin_NewSourceStream(TPageDepot* depot, uint32_t url, TContent* content, uint32_t embed);
// Ends every stream of the page and destroys every instance.
void TNSPlugin_DestroyAllInstances(TPageDepot* depot);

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

// The placeholder of an embed whose plug-in shows nothing (or that no plug-in
// serves): the box filled with the background colour, framed, with the
// built-in plug-in icon (0 not allowed, 1 failed, 2 nothing to show) at its
// top left; only what lies in the clip is drawn.
struct TBrowserPane;
void TNSPlugin_DrawPlaceholder(TBrowserPane* pane, void* dc, const TRect* box, const TRect* clip, uint32_t background,
                               int32_t icon);
// The same drawn by a plug-in that paints through its own fill procedure
// (each rectangle given is cut to the clip already).
using TNSPluginFillProc = void (*)(void* data, const TRect* rect, uint32_t colour);
void TNSPlugin_DrawPlaceholderWith(TNSPluginFillProc fill, void* data, const TRect* box, const TRect* clip,
                                   uint32_t background, int32_t icon);
