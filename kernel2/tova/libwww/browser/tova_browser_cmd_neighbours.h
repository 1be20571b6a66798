// What the browser commands need of their neighbours: the browser instance,
// windows and panes, content requests, the network's streams, channels,
// cookies and certificates, scripts, plug-ins and the virus check.
//
// None of them is built yet in this line; tova_browser_cmd_neighbours.cpp
// holds the simplest working stand-ins behind these names, to be replaced by
// the real operations as their modules land.
#pragma once

#include "tova/libssl/cert/tova_cert.h"
#include "tova/libxml/sax/tova_xmlreader.h"
#include "tova/libtova/tova_base.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libinet/content/tova_content_request.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

struct TBrowser;
struct TBrowserCommandList;
struct TBrowserWindow;
struct TBrowserPane;
struct TBrowserHistory;
struct TCacheEntry;
struct TContent;
struct TVirusCheckLog;
struct TCertList;
struct TClientCertList;
struct THTTPStream;
struct THTTPChannel;
struct TSSLConnection;
struct THTTPCookieJar;
using TCookieStore = THTTPCookieJar;  // the stream class's cookie store
struct TScriptDialog;
struct TDOMBinding;
struct THelperStream;
struct TNSPluginRegistry;
struct TNSPluginClass;
struct TNSPluginStartStandin;

// ---- Browser instance ----------------------------------------------------------------
TBrowserCommandList* TBrowser_CommandList(TBrowser* browser);
// The host's wake-up callback; its result, 0 without one.
int32_t TBrowser_CallWakeUp(TBrowser* browser);
// Whether a browser progress step is running (posts then need no wake-up).
tova_bool TBrowser_InProgress(const TBrowser* browser);
// Browser flag 0x4: progress notices are wanted.
inline constexpr uint32_t TOVA_BROWSER_FLAG_PROGRESS_NOTICES = 0x4;
uint32_t TBrowser_Flags(const TBrowser* browser);
// An integer preference (102: pane display notices; 104: the bits of the stream states to report).
int32_t TBrowser_GetPrefInt(const TBrowser* browser, int32_t id);
// The helper applications' notice switch.
tova_bool TBrowser_HelperNoticesOn(const TBrowser* browser);

// ---- Content requests (copied by value into commands) ---------------------------------
// The network's request (tova_content_request.h). The browser sets its URL,
// flags (origin bits 0x3C00, request bits 0xFFC000), URL set, method,
// fragment (with its "#"), body and extra word (non-zero: no same-document
// handling); the fragment and the body are strings of their own that the
// request owns.
inline constexpr uint32_t TOVA_CONTENT_BY_HISTORY_PANE = 0x100000;
// A copy holding its own references of everything the network's clear
// (TContentRequest_Clear) lets go of; 0 on no memory (nothing held then).
tova_bool TContentRequest_Copy(TContentRequest* destination, const TContentRequest* source);
inline uint32_t TContentRequest_By(const TContentRequest* request) { return request->fFlags; }

// One more reference.
void TCacheEntry_AddRef(TCacheEntry* entry);
void TCacheEntry_Release(TCacheEntry* entry);
void TVirusCheckLog_Delete(TVirusCheckLog* log);
// Copies of what the authentication store holds for the URL and realm (nil: nothing held).
void TBrowser_LookUpAuthentication(TBrowser* browser, TFixedString url, const char* realm, TString* out_user,
                                   TString* out_password);

// ---- Windows and panes ---------------------------------------------------------------
TBrowserWindow* TBrowserPane_Window(const TBrowserPane* pane);
int32_t TBrowserPane_Id(const TBrowserPane* pane);
// The original character set of the pane's document.
int32_t TBrowserPane_OriginalCharset(const TBrowserPane* pane);
// Window word 13.
int32_t TBrowserWindow_HostWindowId(const TBrowserWindow* window);
// Kind 0 the document, 1 an inclusion; by +1 or -1.
void TBrowserWindow_CountProgress(TBrowserWindow* window, int32_t kind, int32_t by);
void TBrowserWindow_ClearHistoryMoveMark(TBrowserWindow* window);
void TBrowserPane_SetPendingHistoryEntry(TBrowserPane* pane, tova_pix entry);
int32_t TBrowserPane_OpenContentRequest(TBrowserPane* pane, const TContentRequest* request, intptr_t argument0,
                                        intptr_t argument1);
// The inclusion's content opened after the host's reply, none when it could
// not be opened; stored in the inclusion (none: the load was refused). Both
// are the page depot's (tova_page_inclusion.cpp).
TContent* TBrowserPane_OpenInclusionContent(TBrowserPane* pane, const TContentRequest* request,
                                            TCacheEntry* cache_entry);
void TBrowserPane_StoreInclusionContent(TBrowserPane* pane, tova_pix inclusion, TContent* content);
int32_t TBrowserWindow_RunHistoryTransition(TBrowserWindow* window, TBrowserHistory* history, int32_t steps,
                                            const void* entries, int32_t count, intptr_t answer);
// Whether the root pane took the unload handling.
tova_bool TBrowserWindow_RunUnload(TBrowserWindow* window);
int32_t TBrowserPane_PageVirusAnswer(TBrowserPane* pane, intptr_t answer);
// The answer to a finding in an inclusion (the page depot's, tova_page_inclusion.cpp).
int32_t TBrowserPane_InclusionVirusAnswer(TBrowserPane* pane, TFixedString url, intptr_t answer);

// ---- Network -------------------------------------------------------------------------
void THTTPStream_GoOn(THTTPStream* stream);
void THTTPStream_Cancel(THTTPStream* stream);
tova_bool THTTPStream_IsReposting(const THTTPStream* stream);
void THTTPChannel_Follow(THTTPChannel* channel, TFixedString url, int32_t method);
void THTTPChannel_Cancel(THTTPChannel* channel);
// Takes the two strings (nil: none).
void THTTPChannel_RetryAuth(THTTPChannel* channel, TString user, TString password, intptr_t r3, intptr_t r4);
void TSSL_ServerCertConfirm(TSSLConnection* connection, int32_t id, intptr_t answer);
void TSSL_ClientCertSelect(TSSLConnection* connection, intptr_t index);

// ---- Virus check -----------------------------------------------------------------------
struct TVirusCheckerFactory;
// None when no virus checker is installed.
TVirusCheckerFactory* TBrowser_VirusCheckerFactory(TBrowser* browser);
// Writes the URL to a new URL checker of the factory: its error (negative),
// its finding (positive, with its log in *out_log) or 0.
int32_t TVirusCheckerFactory_CheckURL(TVirusCheckerFactory* factory, const char* url, int32_t length,
                                      int32_t charset, TVirusCheckLog** out_log);

// ---- Scripts and plug-ins -------------------------------------------------------------
// Takes the text (nil: none).
void TScriptDialog_Resume(TScriptDialog* dialog, intptr_t answer, TString text);
void TDOMBinding_ResumeOpen(TDOMBinding* binding, intptr_t answer);
// Sets flag 0x20 or 0x40 and starts again; 1 when the start succeeded (the flag stays).
tova_bool TNSPlugin_StartConfirmed(TNSPluginStartStandin* instance, tova_bool confirmed);

}  // namespace tova2
