// Browser commands: what the browser core asks of its host or tells it, the
// host's reply, and the queue the commands wait in.
//
// The core never waits for a decision. It fills a command on its stack,
// posts it and goes on; the main loop offers each fetched command to the
// command handlers, and the host answers at once or later with
// TBrowser_ReplyToCommand. The reply runs the command's continuation and
// releases the command; a command cancelled or dropped unanswered runs its
// drop procedure instead, once, which undoes what the posting side started.
//
// The record keeps the word order of the handset's 41-word command, with
// addresses as typed fields: word 0 code, 1 value, 2 flags, 3 drop procedure,
// then the parameters of the code.
#pragma once

#include <cstddef>

#include "tova/libtova/tova_base.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/browser/tova_browser_cmd_neighbours.h"

namespace tova2 {

struct TBrowser;
struct TBrowserCommand;
struct TBrowserReply;
struct TBrowserCommandFilter;

// Command codes.
enum : int32_t {
    TOVA_BROWSER_CMD_TIDIED = -1,
    TOVA_BROWSER_CMD_LOAD = 0,
    TOVA_BROWSER_CMD_INCLUSION = 1,
    TOVA_BROWSER_CMD_HISTORY_MOVE = 2,
    TOVA_BROWSER_CMD_COOKIE = 3,
    TOVA_BROWSER_CMD_CONNECT = 4,
    TOVA_BROWSER_CMD_REDIRECT = 5,
    TOVA_BROWSER_CMD_REPOST = 6,
    TOVA_BROWSER_CMD_AUTH = 7,
    TOVA_BROWSER_CMD_SERVER_CERT = 8,
    TOVA_BROWSER_CMD_CLIENT_CERT = 9,
    TOVA_BROWSER_CMD_SCRIPT_ALERT = 10,
    TOVA_BROWSER_CMD_SCRIPT_CONFIRM = 11,
    TOVA_BROWSER_CMD_SCRIPT_PROMPT = 12,
    TOVA_BROWSER_CMD_OPEN_TARGET = 13,
    TOVA_BROWSER_CMD_CLOSE_WINDOW = 14,
    TOVA_BROWSER_CMD_PLUGIN_REQUEST = 15,
    TOVA_BROWSER_CMD_HELPER_AVAIL = 16,
    TOVA_BROWSER_CMD_HELPER_COMMAND = 17,
    TOVA_BROWSER_CMD_HELPER_STREAM = 18,
    TOVA_BROWSER_CMD_WINDOW_DELETED = 19,
    TOVA_BROWSER_CMD_STREAM_STATE = 20,
    TOVA_BROWSER_CMD_PANE_STATE = 21,
    TOVA_BROWSER_CMD_PANE_DOC_STATE = 22,
    TOVA_BROWSER_CMD_WINDOW_DOC_STATE = 23,
    TOVA_BROWSER_CMD_PANE_DISPLAY = 24,
    TOVA_BROWSER_CMD_PROGRESS = 25,
    TOVA_BROWSER_CMD_CONTENT_ERROR = 26,
    TOVA_BROWSER_CMD_XML_ERROR = 27,
    TOVA_BROWSER_CMD_ERROR_NOTICE = 29,
    TOVA_BROWSER_CMD_FORMAT_MISMATCH = 30,
    TOVA_BROWSER_CMD_DEFERRED_LOCATION = 31,
    TOVA_BROWSER_CMD_VIEWER_REFERENCE = 32,
    TOVA_BROWSER_CMD_VIRUS_FOUND = 33,
    TOVA_BROWSER_CMD_VIRUS_LOG = 34,
    TOVA_BROWSER_CMD_VIRUS_OUTCOME = 35,
    TOVA_BROWSER_CMD_MODE_DECISION = 36,
    TOVA_BROWSER_CMD_USER = 100,
};

// Flags (word 2).
enum : uint32_t {
    TOVA_BROWSER_CMDF_CANCELLED = 0x1,
    TOVA_BROWSER_CMDF_OWNS_DATA = 0x2,
    TOVA_BROWSER_CMDF_USER = 0x4,
    // Being answered: a cancel from inside its continuation passes it by,
    // so that its drop procedure never runs after its reply.
    TOVA_BROWSER_CMDF_ANSWERING = 0x8,
    // Posted in a browser without scripts: a script dialog's command has no
    // owner, so no pane filter takes it.
    TOVA_BROWSER_CMDF_NO_OWNER = 0x10,
};

// Error-notice reasons (code 29, word 5).
enum : int32_t {
    TOVA_BROWSER_ERR_MEMORY_CRISIS = 0,
    TOVA_BROWSER_ERR_MEMORY_CRISIS_GUARD = 1,
    TOVA_BROWSER_ERR_ALLOCATION = 2,
    TOVA_BROWSER_ERR_NO_WINDOW = 3,
    TOVA_BROWSER_ERR_NO_PROGRESS_NOTICE = 4,
    TOVA_BROWSER_ERR_BAD_LOCATION = 5,
    TOVA_BROWSER_ERR_NO_DOCUMENT = 6,
    TOVA_BROWSER_ERR_PAGE = 7,
    TOVA_BROWSER_ERR_REQUIRED_INPUT = 9,
};

using TBrowserCommandDropProc = void (*)(TBrowserCommand* command);
using TBrowserUserReplyProc = int32_t (*)(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply);
using TBrowserUserReleaseProc = void (*)(TBrowserCommand* command);
using TBrowserUserMatchProc = tova_bool (*)(const TBrowserCommand* command, const TBrowserCommandFilter* filter);
using TBrowserCommandPredicate = tova_bool (*)(const TBrowserCommand* command, uintptr_t key);

// The pane-bound codes' first parameters.
struct TBrowserCommandTarget {
    int32_t fHostWindowId;  // the window's host window id (window word 13)
    int32_t fPaneId;
    TBrowserWindow* fWindow;
    TBrowserPane* fPane;
};

// ---- Parameters of each code (words 4-40) -------------------------------------------
struct TBrowserCmdLoad {  // 0
    TBrowserPane* fPane;
    TBrowserPane* fRequestingPane;
    TContentRequest fContentRequest;
    tova_pix fHistoryEntry;
    TCacheEntry* fCacheEntry;
    intptr_t fArgs[2];
    int32_t fVirusMark;
    TVirusCheckLog* fVirusLog;
};
struct TBrowserCmdInclusion {  // 1
    TBrowserPane* fPane;
    TContentRequest fContentRequest;
    tova_pix fInclusion;
    intptr_t fArgument;
    TCacheEntry* fCacheEntry;
    intptr_t fArgs[2];
};
struct TBrowserCmdHistoryEntry {
    intptr_t fWord0;
    TCacheEntry* fCacheEntry;
    intptr_t fWord2;
};
struct TBrowserCmdHistoryMove {  // 2
    TBrowserWindow* fWindow;
    int32_t fSteps;
    uint32_t fFlags;
    TBrowserHistory* fHistory;
    intptr_t fArgs[2];
    int32_t fCount;
    TBrowserCmdHistoryEntry* fEntries;  // engine-heap block of fCount entries
    TCacheEntry* fCacheEntry;
    TFixedString fURL;
    TString fTitle;
};
struct TBrowserCmdCookie {  // 3
    TCookieStore* fStore;
    TFixedString fURL;
    TString fCookie;
};
struct TBrowserCmdConnect {  // 4
    THTTPStream* fStream;
    TFixedString fHostURL;
    intptr_t fValue;
    void* fData;  // engine-heap copy, or none
    int32_t fLength;
};
struct TBrowserCmdRedirect {  // 5
    THTTPChannel* fChannel;
    int32_t fStatus;
    intptr_t fArgument;
    int32_t fMethod;
    TFixedString fOldURL;
    TFixedString fNewURL;
    int32_t fVirusMark;
    TVirusCheckLog* fVirusLog;
};
struct TBrowserCmdRepost {  // 6
    THTTPStream* fStream;
    TFixedString fURL;
    TString fPostData;
    int32_t fLength;
};
struct TBrowserCmdAuth {  // 7
    THTTPChannel* fChannel;
    intptr_t fArgs[2];
    TString fRealm;
    TString fText2;
    TString fUser;  // what the authentication store held, or none
    TString fPassword;
    TFixedString fURL;
    TFixedString fURL2;
    intptr_t fValue;
};
struct TBrowserCmdServerCert {  // 8
    TSSLConnection* fConnection;
    int32_t fId;
    TCertList* fCertList;
};
struct TBrowserCmdClientCert {  // 9
    TSSLConnection* fConnection;
    TClientCertList* fCertList;
};
struct TBrowserCmdScript {  // 10, 11, 12
    TScriptDialog* fDialog;
    TBrowserPane* fPane;  // or none
    TString fMessage;
    TString fDefaultText;  // 12 only
    intptr_t fArgs[2];
};
struct TBrowserCmdOpenTarget {  // 13
    TBrowserPane* fPane;
    TFixedString fTarget;  // none for "_blank"
    TFixedString fReferrer;
    int32_t fOrigin;  // 8: opened by a script
    int32_t fHasRequest;
    TContentRequest fContentRequest;
    TCacheEntry* fCacheEntry;
    intptr_t fArgs[2];
    TDOMBinding* fDOMBinding;
};
struct TBrowserCmdCloseWindow {  // 14
    int32_t fHostWindowId;
    TBrowserWindow* fWindow;
    intptr_t fArgument;  // a pane when fValue is 2
    int32_t fValue;
    const char* fText;  // the caller's: code 14 holds nothing
    const char* fText2;
};
struct TBrowserCmdPluginRequest {  // 15
    TNSPluginRegistry* fRegistry;
    TNSPluginClass* fClass;
    TNSPluginStartStandin* fInstance;
    TBrowserPane* fPane;
    int32_t fMimeId;
    TFixedString fURL;
};
struct TBrowserCmdHelper {  // 16, 17, 18
    THelperStream* fStream;
    TFixedString fMimeType;  // 18 only, not owned
    int32_t fLength;
};
struct TBrowserCmdWindow {  // 19, 23
    int32_t fHostWindowId;
    TBrowserWindow* fWindow;
    int32_t fState;
};
struct TBrowserCmdStreamState {  // 20
    intptr_t fWords[2];
    TFixedString fURL;
    int32_t fState;
};
struct TBrowserCmdPaneState {  // 21, 22
    TBrowserCommandTarget fTarget;
    TFixedString fURL;  // 21 only
    int32_t fState;
};
struct TBrowserCmdPaneDisplay {  // 24
    TBrowserWindow* fWindow;
    TBrowserPane* fPane;
    int32_t fState;
    intptr_t fPaneWords[2];
};
struct TBrowserCmdProgress {  // 25
    TBrowserWindow* fWindow;
    int32_t fProgress[9];
};
struct TBrowserCmdContentError {  // 26
    int32_t fError;
    intptr_t fValue;
    TBrowserCommandTarget fTarget;
    TFixedString fURL;
    uint32_t fBy;
    intptr_t fValue2;
    int32_t fFromHistory;
};
struct TBrowserCmdXMLError {  // 27
    TSAXParseException* fException;
};
struct TBrowserCmdErrorNotice {  // 29
    int32_t fKind;  // 0 application, 1 window, 2 or 3 pane
    int32_t fReason;
    TBrowserCommandTarget fTarget;
    TFixedString fURL;
    intptr_t fValue;
};
struct TBrowserCmdFormatMismatch {  // 30
    TBrowserCommandTarget fTarget;
    TString fFormat;
    TString fEntered;
};
struct TBrowserCmdDeferredLocation {  // 31
    TBrowserPane* fPane;
    TFixedString fURL;
    TString fText2;
    intptr_t fValue;
    TString fText;  // the block's fifth word
    intptr_t fWord5;
    int32_t fOne;
    int32_t fFlag;
};
struct TBrowserCmdViewerReference {  // 32
    TBrowserPane* fPane;
    TFixedString fURL;
};
struct TBrowserCmdVirus {  // 33, 34
    TBrowserPane* fPane;
    intptr_t fProcedure;
    TFixedString fURL;  // 33
    int32_t fLevel;     // 33
    TVirusCheckLog* fLog;  // 34
};
struct TBrowserCmdVirusOutcome {  // 35
    int32_t fOutcome;
    TBrowserPane* fPane;
    TVirusCheckLog* fLog;
    TFixedString fURL;
};
struct TBrowserCmdModeDecision {  // 36
    TBrowserWindow* fWindow;
    intptr_t fProcedure;
};
struct TBrowserCmdUser {  // 100 and above
    void* fData;
    TBrowserUserReplyProc fReply;
    TBrowserUserReleaseProc fRelease;
    TBrowserUserMatchProc fMatch;
};

inline constexpr int32_t TOVA_BROWSER_CMD_PARAM_WORDS = 37;

struct TBrowserCommand {
    int32_t fCode;
    int32_t fValue;
    uint32_t fFlags;
    TBrowserCommandDropProc fDrop;
    union {
        uintptr_t fWords[TOVA_BROWSER_CMD_PARAM_WORDS];
        TBrowserCmdLoad fLoad;
        TBrowserCmdInclusion fInclusion;
        TBrowserCmdHistoryMove fHistoryMove;
        TBrowserCmdCookie fCookie;
        TBrowserCmdConnect fConnect;
        TBrowserCmdRedirect fRedirect;
        TBrowserCmdRepost fRepost;
        TBrowserCmdAuth fAuth;
        TBrowserCmdServerCert fServerCert;
        TBrowserCmdClientCert fClientCert;
        TBrowserCmdScript fScript;
        TBrowserCmdOpenTarget fOpenTarget;
        TBrowserCmdCloseWindow fCloseWindow;
        TBrowserCmdPluginRequest fPluginRequest;
        TBrowserCmdHelper fHelper;
        TBrowserCmdWindow fWindow;
        TBrowserCmdStreamState fStreamState;
        TBrowserCmdPaneState fPaneState;
        TBrowserCmdPaneDisplay fPaneDisplay;
        TBrowserCmdProgress fProgress;
        TBrowserCmdContentError fContentError;
        TBrowserCmdXMLError fXMLError;
        TBrowserCmdErrorNotice fErrorNotice;
        TBrowserCmdFormatMismatch fFormatMismatch;
        TBrowserCmdDeferredLocation fDeferredLocation;
        TBrowserCmdViewerReference fViewerReference;
        TBrowserCmdVirus fVirus;
        TBrowserCmdVirusOutcome fVirusOutcome;
        TBrowserCmdModeDecision fModeDecision;
        TBrowserCmdUser fUser;
    };
};
static_assert(sizeof(TBrowserCommand) ==
                  offsetof(TBrowserCommand, fWords) + TOVA_BROWSER_CMD_PARAM_WORDS * sizeof(uintptr_t),
              "every code's parameters fit the words 4-40");

// The host's answer r0-r4; r1 and r2 may carry texts (code 7, 12) or a pane (code 13, r0).
struct TBrowserReply {
    intptr_t fR[5];
};

// kind, key, second key (kind 7) or predicate (kind 6, called with the key).
struct TBrowserCommandFilter {
    int32_t fKind;
    uintptr_t fKey;
    uintptr_t fKey2;
};

// Filter kinds.
enum : int32_t {
    TOVA_BROWSER_FILTER_ALL = 0,
    TOVA_BROWSER_FILTER_PANE = 1,
    TOVA_BROWSER_FILTER_WINDOW = 2,
    TOVA_BROWSER_FILTER_HISTORY_PANE = 3,
    TOVA_BROWSER_FILTER_STREAM = 4,
    TOVA_BROWSER_FILTER_SSL = 5,
    TOVA_BROWSER_FILTER_PREDICATE = 6,
    TOVA_BROWSER_FILTER_PANE_MODE = 7,
    TOVA_BROWSER_FILTER_WINDOW_CANCEL = 8,
};

struct TBrowserCommandHandler;
// -2 stop dispatching, -3 stop and sleep; other values go on.
using TBrowserHandleCommandProc = int32_t (*)(TBrowserCommandHandler* handler, TBrowserCommand* command,
                                              TBrowserReply* reply);
struct TBrowserCommandHandler {
    TBrowser* fBrowser;
    TBrowserHandleCommandProc fHandleCommand;
    void* fParameter;
};

// ---- The record ---------------------------------------------------------------------
void TBrowserCommand_Clear(TBrowserCommand* command);
inline tova_bool TBrowserCommand_IsTidied(const TBrowserCommand* command)
{
    return command->fCode == TOVA_BROWSER_CMD_TIDIED;
}
// Releases what the code's parameters own, clears the record and marks it tidied.
void TBrowserCommand_Release(TBrowserCommand* command);
// The drop procedure, unless the command is tidied or already cancelled.
void TBrowserCommand_NotifyDrop(TBrowserCommand* command);
tova_bool TBrowserCommand_IsMatched(const TBrowserCommand* command, const TBrowserCommandFilter* filter);
// Codes 10 to 12: the script engine's alert, confirm and prompt dialogs.
inline bool TBrowserCommand_IsScriptDialog(int32_t code)
{
    return code >= TOVA_BROWSER_CMD_SCRIPT_ALERT && code <= TOVA_BROWSER_CMD_SCRIPT_PROMPT;
}
tova_bool TBrowserCommandFilter_Equals(const TBrowserCommandFilter* a, const TBrowserCommandFilter* b);
// Whether the stream of a connection confirmation sends POST data again.
tova_bool TBrowserCommand_ConnectDialog_IsReposting(const THTTPStream* stream);

void TBrowserReply_Initialize(TBrowserReply* reply, const TBrowserCommand* command);

tova_bool TBrowserCommandHandler_Initialize(TBrowserCommandHandler* handler, TBrowser* browser,
                                            TBrowserHandleCommandProc proc, void* parameter);
int32_t TBrowserCommandHandler_Handle(TBrowserCommandHandler* handler, TBrowserCommand* command);

// ---- Replies and posting ------------------------------------------------------------
// Runs the continuation (or, for a cancelled command, nothing), releases the
// command and, unless it was cancelled, wakes the host.
int32_t TBrowser_ReplyToCommand(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply);
// Queues at the back; 1, or 0 when the queue refused (the record is left to the caller).
tova_bool TBrowser_PostCommand(TBrowser* browser, const TBrowserCommand* command);
tova_bool TBrowser_PostUserCommand(TBrowser* browser, int32_t code, int32_t value, TBrowserCommandDropProc drop,
                                   TBrowserUserReplyProc reply, TBrowserUserReleaseProc release,
                                   TBrowserUserMatchProc match, void* data);
tova_bool TBrowser_PostUserCommandCopy(TBrowser* browser, int32_t code, int32_t value, TBrowserCommandDropProc drop,
                                       TBrowserUserReplyProc reply, TBrowserUserReleaseProc release,
                                       TBrowserUserMatchProc match, const void* block, int32_t size);

// ---- Posting routines: 1 when queued; 0 with everything copied released --------------
// Texts are copied; URLs are interned fixed strings taken with one more reference.
tova_bool TBrowser_PostLoadRequest(TBrowser* browser, TBrowserPane* pane, TBrowserPane* requesting_pane,
                                   const TContentRequest* request, int32_t post, tova_pix history_entry,
                                   TCacheEntry* cache_entry, intptr_t argument0, intptr_t argument1);
// Copies the n entries (each cache entry with one more reference).
tova_bool TBrowser_PostHistoryMove(TBrowser* browser, TBrowserWindow* window, int32_t steps, uint32_t flags,
                                   TBrowserHistory* history, intptr_t argument0, intptr_t argument1, int32_t count,
                                   const TBrowserCmdHistoryEntry* entries, TCacheEntry* cache_entry,
                                   TFixedString url, const char* title);
tova_bool TBrowser_PostCookieConfirm(TBrowser* browser, TCookieStore* store, TFixedString url, const char* cookie);
tova_bool TBrowser_PostConnectConfirm(TBrowser* browser, THTTPStream* stream, TFixedString host_url, intptr_t value,
                                      const void* data, int32_t length);
// -2 posted (the stream waits for the reply), -6 not.
int32_t TBrowser_ConnectDialogProc(TBrowser* browser, THTTPStream* stream, TFixedString host_url, intptr_t value,
                                   const void* data, int32_t length);
tova_bool TBrowser_PostInclusionQuery(TBrowser* browser, int32_t value, TBrowserPane* pane,
                                      const TContentRequest* request, tova_pix inclusion, intptr_t argument,
                                      TCacheEntry* cache_entry, intptr_t argument0, intptr_t argument1);
tova_bool TBrowser_RedirectProc(TBrowser* browser, THTTPChannel* channel, int32_t status, intptr_t argument,
                                int32_t method, TFixedString old_url, TFixedString new_url);
tova_bool TBrowser_AuthProc(TBrowser* browser, THTTPChannel* channel, intptr_t argument0, intptr_t argument1,
                            const char* realm, const char* text2, TFixedString url, TFixedString url2,
                            intptr_t value);
tova_bool TBrowser_ServerCertProc(TBrowser* browser, TSSLConnection* connection, int32_t id, const TCertList* list);
tova_bool TBrowser_ClientCertProc(TBrowser* browser, TSSLConnection* connection, const TClientCertList* list);
// The eight-word block of code 31: pane, URL, second text, value, two words, 1, flag.
tova_bool TBrowser_PostDeferredLocation(TBrowser* browser, int32_t value, TBrowserPane* pane, TFixedString url,
                                        const char* text2, intptr_t block_value, const char* text,
                                        intptr_t word5, int32_t flag);
int32_t TBrowser_PostDialogProc(TBrowser* browser, THTTPStream* stream, TFixedString url, const char* post_data,
                                int32_t post_data_len);
tova_bool TBrowser_PostScriptAlert(TBrowser* browser, TBrowserCommandDropProc drop, TScriptDialog* dialog,
                                   TBrowserPane* pane, const char* message, intptr_t argument0, intptr_t argument1);
tova_bool TBrowser_PostScriptConfirm(TBrowser* browser, TBrowserCommandDropProc drop, TScriptDialog* dialog,
                                     TBrowserPane* pane, const char* message, intptr_t argument0, intptr_t argument1);
tova_bool TBrowser_PostScriptPrompt(TBrowser* browser, TBrowserCommandDropProc drop, TScriptDialog* dialog,
                                    TBrowserPane* pane, const char* message, const char* default_text,
                                    intptr_t argument0, intptr_t argument1);
// Codes 10-12 (default text for 12 only).
tova_bool TBrowser_PostScriptDialog(TBrowser* browser, int32_t code, TBrowserCommandDropProc drop,
                                    TScriptDialog* dialog, TBrowserPane* pane, const char* message,
                                    const char* default_text, intptr_t argument0, intptr_t argument1);
tova_bool TBrowser_PostOpenTarget(TBrowser* browser, TBrowserCommandDropProc drop, TBrowserPane* pane,
                                  const char* target, TFixedString referrer, int32_t origin, int32_t post,
                                  const TContentRequest* request, TCacheEntry* cache_entry, intptr_t argument0,
                                  intptr_t argument1, TDOMBinding* binding);
tova_bool TBrowser_PostCloseWindow(TBrowser* browser, TBrowserWindow* window, intptr_t argument, int32_t value,
                                   const char* text, const char* text2);
tova_bool TBrowser_PostPluginRequest(TBrowser* browser, TNSPluginRegistry* registry, TNSPluginClass* plugin_class,
                                     TNSPluginStartStandin* instance, TBrowserPane* pane, int32_t mime_id, TFixedString url);
tova_bool TBrowser_PostHelperTypeAvail(TBrowser* browser, THelperStream* stream);
tova_bool TBrowser_PostHelperCommand(TBrowser* browser, THelperStream* stream);
tova_bool TBrowser_PostHelperStream(TBrowser* browser, THelperStream* stream, TFixedString mime_type, int32_t length);
// Codes 16-18; code 18 only while the helper notices are on.
tova_bool TBrowser_PostHelperCommandCode(TBrowser* browser, int32_t code, THelperStream* stream,
                                         TFixedString mime_type, int32_t length);
tova_bool TBrowser_PostWindowDeleted(TBrowser* browser, int32_t host_window_id, TBrowserWindow* window);
tova_bool TBrowser_PostStreamState(TBrowser* browser, TFixedString url, int32_t state);
tova_bool TBrowser_PostPaneState(TBrowser* browser, TBrowserPane* pane, TFixedString url, int32_t state);
tova_bool TBrowser_PostPaneDocState(TBrowser* browser, TBrowserPane* pane, int32_t state);
tova_bool TBrowser_PostWindowDocState(TBrowser* browser, TBrowserWindow* window, int32_t state);
tova_bool TBrowser_PostPaneDisplay(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane, int32_t state,
                                   intptr_t pane_word0, intptr_t pane_word1);
tova_bool TBrowser_PostProgressNotice(TBrowser* browser, TBrowserWindow* window, const int32_t progress[9]);
tova_bool TBrowser_PostContentError(TBrowser* browser, int32_t error, intptr_t value, TBrowserPane* pane,
                                    TFixedString url, uint32_t by, intptr_t value2, tova_bool mark_history);
// Reasons 0 and 1 go to the front on a reserved item, the others to the back.
tova_bool TBrowser_PostLoadError(TBrowser* browser, int32_t kind, int32_t reason, TBrowserWindow* window,
                                 TBrowserPane* pane, TFixedString url, intptr_t value);
tova_bool TBrowser_PostInputFormatMismatch(TBrowser* browser, TBrowserPane* pane, const char* format,
                                           const char* entered);
tova_bool TBrowser_PostViewerReference(TBrowser* browser, int32_t value, TBrowserPane* pane, TFixedString url);
tova_bool TBrowser_PostVirusFound(TBrowser* browser, int32_t value, TBrowserPane* pane, intptr_t procedure,
                                  TFixedString url, int32_t level);
// Takes the log (deleted with the command, or at once when it cannot be posted).
tova_bool TBrowser_PostVirusLog(TBrowser* browser, int32_t value, TBrowserPane* pane, intptr_t procedure,
                                TVirusCheckLog* log);
tova_bool TBrowser_PostModeDecision(TBrowser* browser, TBrowserWindow* window, intptr_t procedure);
// The check's outcome: negative the check failed, positive a finding (its
// log to *out_log), 0 none; a non-zero outcome is also posted as code 35.
int32_t TBrowser_CheckURLForVirus(TBrowser* browser, const char* url, int32_t length, int32_t charset,
                                  TVirusCheckLog** out_log);

void TBrowser_CancelCommands(TBrowser* browser, const TBrowserCommandFilter* filter);
void TBrowser_CancelPaneCommands(TBrowser* browser, TBrowserPane* pane, uintptr_t second_key);
void TBrowser_CancelHistoryPaneCommands(TBrowser* browser, TBrowserPane* pane);
void TBrowser_CancelWindowCommands(TBrowser* browser, TBrowserWindow* window);
void TBrowser_CancelByStream(TBrowser* browser, const void* stream);
void TBrowser_CancelBySSL(TBrowser* browser, const TSSLConnection* connection);

// ---- The command queue -------------------------------------------------------------
// A fetched command's home until it is tidied.
struct TBrowserCommandHolder {
    TBrowserCommandHolder* fNext;
    TBrowserCommand fCommand;
};

// List flags.
enum : uint16_t {
    TOVA_BROWSER_CMDLIST_PURGE_PENDING = 0x1,
    TOVA_BROWSER_CMDLIST_DEFERRED_PENDING = 0x2,
};

// Post modes.
enum : uint32_t {
    TOVA_BROWSER_POST_FRONT = 0x1,
    TOVA_BROWSER_POST_RESERVED0 = 0x2,
    TOVA_BROWSER_POST_RESERVED1 = 0x4,
};

inline constexpr int32_t TOVA_BROWSER_CMDLIST_BUILTIN_HOLDERS = 3;

struct TBrowserCommandList {
    TBrowser* fBrowser;
    TTree* fArena;  // the browser's local-parameter tree
    uint16_t fFlags;
    uint16_t fLockCount;
    tova_pix fQueueRoot;     // record: int32 count of queued commands
    tova_pix fDeferredRoot;  // record: front posts made while locked
    tova_pix fFreeRoot;      // record: items kept for reuse
    tova_pix fReserved[2];
    TBrowserCommandHolder* fFirstHolder;
    TBrowserCommandHolder* fLastHolder;
    TBrowserCommandHolder fBuiltInHolders[TOVA_BROWSER_CMDLIST_BUILTIN_HOLDERS];
};

tova_bool TBrowserCommandList_Initialize(TBrowserCommandList* self, TBrowser* browser, TTree* arena);
void TBrowserCommandList_Finalize(TBrowserCommandList* self);
// The item, or nil (tidied or cancelled command, reserved item taken, no memory).
tova_pix TBrowserCommandList_Post(TBrowserCommandList* self, const TBrowserCommand* command, uint32_t mode);
void TBrowserCommandList_Cancel(TBrowserCommandList* self, const TBrowserCommandFilter* filter);

int32_t TBrowser_CommandNum(TBrowser* browser);
TBrowserCommand* TBrowser_CommandLock(TBrowser* browser, int32_t index);
tova_bool TBrowser_CommandUnlock(TBrowser* browser, int32_t index);
tova_bool TBrowser_CommandPeek(TBrowser* browser, int32_t index, TBrowserCommand* destination);
TBrowserCommand* TBrowser_CommandFetch(TBrowser* browser, int32_t index);
TBrowserCommand* TBrowser_FetchMatchedCommand(TBrowser* browser, const TBrowserCommandFilter* filter);
tova_bool TBrowser_CommandRemand(TBrowser* browser, TBrowserCommand* command);

}  // namespace tova2
