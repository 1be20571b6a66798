// Stand-ins for what the page depot reaches of the parts not built yet: the
// style-sheet dictionary, element styles, forms, images and scripts of the
// depot, fonts and style sheets, timers and refresh, page events, plug-in
// streams, the host's windows of embedded objects, the URL comparison and
// requests of the network, and the URL checker of the virus check. Each is
// the simplest form that behaves towards the depot as its part will: nothing
// is parsed, decoded, drawn or timed, and every step is done at once.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

using TURLString = TString;  // an absolute URL as its text

struct TPageDepot;
struct TPageInclusion;
struct TContent;
struct TContentRequest;
struct TBrowserPane;
struct TScanChecker;
struct TVirusCheckerFactory;
struct TVirusCheckLog;

// ---- Style-sheet dictionary and element styles ------------------------------------------
// The depot's own forms of the two until it holds the style-sheet chain's
// dictionary and the element style store (which are built apart, named
// TCSSDict and TElementStyleStore).
struct TDepotCSSDictClass {
    intptr_t fValues[2];
    tova_bool fReady;
};
void TDepotCSSDictClass_Initialize(TDepotCSSDictClass* cls, intptr_t value1, intptr_t value2);
void TDepotCSSDictClass_Finalize(TDepotCSSDictClass* cls);
struct TDepotCSSDict {
    TDepotCSSDictClass* fClass;
    TPageDepot* fDepot;
    tova_handle fRules;  // nil none
};
tova_bool TDepotCSSDict_Setup(TDepotCSSDict* dict, TDepotCSSDictClass* cls, TPageDepot* depot);
void TDepotCSSDict_Tidy(TDepotCSSDict* dict);
tova_bool TDepotCSSDict_LinkVisited(TPageDepot* depot, TFixedString url);
struct TDepotStyleStore {
    TDepotCSSDict* fDict;
    intptr_t fValue;
    tova_handle fStyles;  // nil none
};
tova_bool TDepotStyleStore_Initialize(TDepotStyleStore* store, TDepotCSSDict* dict, intptr_t value);
void TDepotStyleStore_Tidy(TDepotStyleStore* store);

// ---- Forms, images and scripts of the depot ----------------------------------------------
tova_bool TPageDepot_FormsInitialize(TPageDepot* depot);
// Releases the strings of every form and input and destroys the inputs' host windows.
void TPageDepot_TidyForms(TPageDepot* depot);
void TPageDepot_HideFormWindowsOutside(TPageDepot* depot, const int32_t rect[4]);
tova_bool TPageDepot_ImagesInitialize(TPageDepot* depot);
void TPageDepot_ImagesTidy(TPageDepot* depot, tova_bool keep);
// The image inclusion's own fields after its base.
struct TPageImageFields {
    int32_t fMode;  // 1: matched by the content word, else by the type word
    int32_t fContentWord;
    int32_t fTypeWord;
    int32_t fImage[8];
};
tova_bool TPageDepot_DropImageInclusion(TPageDepot* depot, tova_pix handle, TPageInclusion* incl, int32_t flag,
                                        tova_bool keep);
int32_t TPageDepot_ImageLoadStep(TPageDepot* depot, tova_pix handle, TPageInclusion* incl);
int32_t TPageDepot_ImageDecodeStep(TPageDepot* depot, tova_pix handle, TPageInclusion* incl);
void TPageDepot_TidyScriptTask(TPageDepot* depot, tova_pix event);
void TPageDepot_TidyScripts(TPageDepot* depot);
// A pending browsing-mode change of the pane's window.
void TPageDepot_ApplyModeChange(TPageDepot* depot);
// What a module's activation is given of the pane's document: its tree and a further value.
void* TPageDepot_DocumentTree(TPageDepot* depot);
intptr_t TPageDepot_DocumentValue(TPageDepot* depot);
// Clears bit 0x10 of the document's flag word (a script's pending item was dropped).
void TPageDepot_ClearDocumentScriptFlag(TPageDepot* depot);

// ---- Fonts and style sheets ---------------------------------------------------------------
void TPageDepot_ReleaseFonts(TPageDepot* depot);
void TPageDepot_EndStyleSheetChain(TPageDepot* depot);

// ---- Timers, blinking, marquees, refresh ---------------------------------------------------
tova_bool TPageDepot_SetupBlinkTimer(TPageDepot* depot);
int32_t TPageDepot_RunDueTimer(TPageDepot* depot);
void TPageDepot_StartRefresh(TPageDepot* depot);

// ---- Event targets, listeners and queued events ---------------------------------------------
// A new event target under the depot's document, none without memory.
tova_pix TPageDepot_NewDocumentTarget(TPageDepot* depot);
void TPageDepot_TidyTargetListeners(TPageDepot* depot, tova_pix target);
// 1 for a page that needs no virus check: a viewer window's (window flag 0x8) or a saved page.
tova_bool TPageDepot_IsLocalPage(const TBrowserPane* pane);
// A listener of an event target of the page; type 0 ("SRC") is a link.
inline constexpr int32_t TDEPOT_LISTENER_LINK = 0;
struct TDepotListener {
    int32_t fType;
    TFixedString fURL;  // nil none
};
// Chains a listener (holding a reference of the URL) under the page's event
// targets; 0 without memory or a started depot.
tova_bool TPageDepot_AddListener(TPageDepot* depot, int32_t type, TFixedString url);
using TDepotListenerVisitProc = void (*)(const TDepotListener* listener, void* user);
// Each listener of the page's event targets, in document order.
void TPageDepot_VisitListeners(TPageDepot* depot, TDepotListenerVisitProc visit, void* user);
// A queued page event (an item under the event-queue root).
struct TPageQueuedEvent {
    int32_t fSteps;  // the dispatches it takes to finish; each lowers it by one
    int32_t fWait;   // the wait it reports while unfinished
    int32_t fDispatched;
};
// 1 when the event is finished; *wait the wait it reports otherwise.
int32_t TPageDepot_DispatchQueuedEvent(TPageDepot* depot, tova_pix event, int32_t* wait);

// ---- Focus targets ---------------------------------------------------------------------------
// The index of the focused target, -1 when none.
int32_t TPageDepot_FocusedTargetIndex(TPageDepot* depot, int32_t target);

// ---- Plug-in streams ------------------------------------------------------------------------
struct TNSPStream {
    int32_t fCounters[2];
    int32_t fReceived;
    int32_t fDeclared;  // -1 none
    tova_bool fDone;
    int32_t fSteps;
};
// The plug-in stream inclusion's own fields after its base.
struct TPageStreamFields {
    TNSPStream* fStream;  // none without a stream
    int32_t fStreamWords[4];
};
int32_t TPageDepot_StreamStep(TPageDepot* depot, tova_pix handle, TPageInclusion* incl);
void TPageDepot_TidyPluginInclusions(TPageDepot* depot, tova_bool keep);
void TPageDepot_HidePluginWindowsOutside(TPageDepot* depot, const int32_t rect[4]);

// ---- The host's windows of embedded objects ------------------------------------------------
struct TDepotDisplayProcs {
    // A window of the size at 0, 0; 0 when the host refuses.
    intptr_t (*fCreate)(TBrowserPane* pane, int32_t width, int32_t height, intptr_t* out_second);
    void (*fHide)(TBrowserPane* pane, intptr_t window);
    intptr_t (*fFocused)(TBrowserPane* pane);  // the window the host holds focused, 0 none
};
// The procedures the depot calls; none: every window is refused.
extern const TDepotDisplayProcs* gTova2DepotDisplay;

// ---- URLs and requests ------------------------------------------------------------------------
// 0 when the two URLs are equal in every component the mask names.
int32_t TURLString_CompareUS(TURLString url, TFixedString other, uint32_t mask);
tova_bool TURLString_IsHTTPS(TFixedString url);
// A request for the content again with the flags; 0 or -6.
int32_t TContentRequest_InitByContent(TContentRequest* request, const TContent* content, uint32_t flags);
// A request for the URL; 0, -6 without memory, -8 for no URL.
int32_t TContentRequest_Setup(TContentRequest* request, TFixedString url, uint32_t flags, int32_t charset);
uint32_t TContentRequest_Flags(const TContentRequest* request);
void TContentRequest_SetFlags(TContentRequest* request, uint32_t flags);

// ---- The URL checker (the scan checker of the saved pages, of kind 1) -----------------------
inline constexpr int32_t TOVA_SCANCHECKER_URL = 1;
// 0 with the checker, or a negative code.
int32_t TScanChecker_New(TVirusCheckerFactory* factory, int32_t kind, TScanChecker** out);
// 0 clean, a positive level, or a negative failure.
int32_t TScanChecker_CheckURL(TScanChecker* checker, const char* url, int32_t length, int32_t charset);
// 0 with the log, or a negative code.
int32_t TScanChecker_GetLog(TScanChecker* checker, TVirusCheckLog** out);
void TScanChecker_Delete(TScanChecker* checker);
tova_bool TBrowser_PostVirusCheckFailure(TBrowserPane* pane, int32_t code, TFixedString url);

}  // namespace tova2
