// Browser core: the command makers, one per command the core posts to its host.
//
// A maker builds the command on its own stack, copies what the payload will
// own (a URL takes a new reference), and posts it. When a required copy or
// the post fails, the maker tidies what it built and returns 0; nothing of
// the caller's is released.
#pragma once

#include "tova/libwww/browser/tova_browser_cmd.h"

// A load request the host may allow (the window's document progress counts
// it until it is answered or cancelled). The request is moved into the
// command (the caller's is left empty, also when posting fails); its flag
// bit 0x1 says the user made it.
// The request's URL passes the virus check first: a URL the checker flags
// is still asked about (the command's virus flag set), one whose check
// failed is not (0). The origin is copied (none clears the command's).
int32_t TBrowser_PostLoadRequest(TBrowser* browser, TBrowserPane* pane, TBrowserPane* requester,
                                 TContentRequest* request, void* item, tova_pix historyEntry,
                                 const TRequestOrigin* origin);
// May an inclusion of the pane's page be loaded (code 1, the kind in the
// value word)? The request is moved into the command as for a load; the
// window's progress counts the inclusion until the command is answered or
// cancelled.
int32_t TBrowser_PostInclusionRequest(TBrowser* browser, TBrowserPane* pane, TContentRequest* request,
                                      uintptr_t inclusion, int32_t kind, int32_t extra, const TRequestOrigin* origin);
// The security state of a pane's content changed (code 24); the URL is required.
int32_t TBrowser_PostSecureState(TBrowser* browser, TBrowserPane* pane, int32_t state, TFixedString url);
// Checks a block of data of a MIME type (its whole size given) with the
// browser's content checker: the verdict as for a URL, the checker's level
// in `outLevel`; a failed check is told to the host (code 38).
int32_t TBrowser_VirusCheckData(TBrowser* browser, const void* data, int32_t length, int32_t mimeType, int32_t size,
                                TVirusCheckLog** outLog, int32_t* outLevel);
// Checks a URL with the browser's virus checker: 0 clean (also without a
// checker), above 0 something found (the log made when asked for), below 0
// the check failed, which a virus-error notice (code 38) has told the host.
int32_t TBrowser_VirusCheckURL(TBrowser* browser, const char* url, int32_t length, int32_t charset,
                               struct TVirusCheckLog** outLog);
// The URL check a load request (code 0) or a redirect (5) passes before it
// is posted: the load's URL read in the requesting pane's character set
// (set 4 without one), the redirect's new URL in set 4. Something found sets
// the command's virus flag and log; false when the check failed (the host
// has heard of it, code 38). Every other command passes.
tova_bool TBrowserCommand_CheckURLVirus(TBrowser* browser, TBrowserCommand* command);
// What the URL check of a load request (code 0) or a redirect (5) found: the
// virus flag, and the log, which taking clears so that the tidy leaves it.
int32_t TBrowserCommand_IsVirusDetected(const TBrowserCommand* command);
struct TVirusCheckLog* TBrowserCommand_TakeVirusCheckLog(TBrowserCommand* command);
// May the HTTP channel follow a redirect (status 307 keeps the method)? The
// new URL passes the virus check as a load request's does.
int32_t TBrowser_PostRedirectDialog(TBrowser* browser, void* channel, int32_t status, intptr_t channelValue,
                                    int32_t method, TFixedString currentURL, TFixedString newURL);
// May the HTTP channel send this request (code 4, POST data optional) or
// post this form again (code 6, POST data required)? The command holds a
// reference to the data, so the host can show what would be sent.
int32_t TBrowser_PostConnectDialog(TBrowser* browser, void* channel, TFixedString url, int32_t method,
                                   TPostData* post);
int32_t TBrowser_PostPostDialog(TBrowser* browser, void* channel, TFixedString url, int32_t method,
                                TPostData* post);
// Accept the server's chain (code 8) / which client certificate (code 9)?
// The command owns a copy of the list; a dropped or cancelled command
// refuses the chain or chooses none.
int32_t TBrowser_PostServerCertDialog(TBrowser* browser, TSSL* connection, int32_t value, const TCertList* list);
int32_t TBrowser_PostClientCertDialog(TBrowser* browser, TSSL* connection, const TClientCertList* list);
// A network stream reached a state the host asked to hear of.
int32_t TBrowser_PostStreamState(TBrowser* browser, uint32_t bit, TFixedString url);
// May the pane's scripts run (code 10)? The answer goes into the script
// word of the pane's depot; an unanswered one is refused.
int32_t TBrowser_PostScriptDialog(TBrowser* browser, TBrowserPane* pane);
// A pane that loads its script engine on demand asks for it this way: 1
// when the host was asked, 0 when the question could not be queued.
int32_t TBrowser_RequestScriptEngine(TBrowser* browser, TBrowserPane* pane);
// Open (or find) the target window: "_blank" and no name carry no target.
// Both carry a copy of what caused them (none: nothing known). A request,
// when given, is moved into the command (the caller's is left empty) with
// its cache entry pinned; the host's pane loads it. A window a script opens
// (kind 8) hands the new pane to the script's window binding.
struct TDOMBind;
int32_t TBrowser_PostOpenWindow(TBrowser* browser, TBrowserPane* pane, const char* target, TFixedString referrer,
                                int32_t kind, TContentRequest* request, void* item, TDOMBind* scriptWindow,
                                const TRequestOrigin* origin, TBrowserCommandCancelProc cancel,
                                const char* features = nullptr);
// The host's answer: the pane its answer word names (a root pane's handle,
// 0 none) loads the carried request when word 1 is not 0; 0 only when that
// load ran out of memory.
int32_t TBrowser_AnswerOpenWindow(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply);
int32_t TBrowser_PostCloseWindow(TBrowser* browser, TBrowserPane* asking, TBrowserWindow* window, int32_t value,
                                 const TRequestOrigin* origin);
int32_t TBrowser_PostCloseNow(TBrowser* browser, TBrowserWindow* window);
int32_t TBrowser_PostContentChanged(TBrowser* browser, TBrowserPane* pane, int32_t replaced);
int32_t TBrowser_PostDocProgress(TBrowser* browser, TBrowserWindow* window, int32_t state);
// Posted only while the browser's pane-notice switch is on; else 1 at once.
int32_t TBrowser_PostPaneNotice(TBrowser* browser, TBrowserPane* pane, int32_t notice);
// Posted only while the browser notifies progress figures; else 1 at once.
int32_t TBrowser_PostProgressInfo(TBrowser* browser, TBrowserWindow* window);
// A failed load: codes -12 to -1 reach the host as -1; the history-load word
// is set for a history load (by-flags 0xC000) of value 0 when asked for.
int32_t TBrowser_PostLoadError(TBrowser* browser, TBrowserPane* pane, int32_t code, int32_t status, TFixedString url,
                               uint32_t byFlags, int32_t value, tova_bool reportHistory);
// A user command borrows its data; on a failed post nothing is tidied.
int32_t TBrowser_PostUserCommand(TBrowser* browser, int32_t code, int32_t value, TBrowserCommandCancelProc cancel,
                                 TBrowserUserReplyProc reply, TBrowserUserTidyProc tidy,
                                 TBrowserUserMatchProc match, void* data);
// A data command owns a copy of the data; on a failed post only the copy goes.
int32_t TBrowser_PostDataCommand(TBrowser* browser, int32_t code, int32_t value, TBrowserCommandCancelProc cancel,
                                 TBrowserUserReplyProc reply, TBrowserUserTidyProc tidy,
                                 TBrowserUserMatchProc match, const void* data, int32_t size);

// The URL's text where the host layer reads it (fMessage), cut to fit.
// A new reference on a URL for a command; false when one was asked for and
// could not be had.
bool TBrowserCommand_CopyURL(TFixedString url, TFixedString* out);
// Posts the command, or tidies it and answers 0 when it cannot be posted.
int32_t TBrowserCommand_Post(TBrowser* browser, TBrowserCommand* command);
void TBrowserCommand_CopyURLText(TFixedString url, char (&text)[kBrowserCommand_TextCapacity]);
// A text where the host layer reads it (fMessage, fDefault): as much as fits,
// cut after the last whole character of its character set, NUL-terminated.
void TBrowserCommand_CopyShownText(const char* text, int32_t length, int32_t charset,
                                   char (&to)[kBrowserCommand_TextCapacity]);

// The HTTP channel's side of a dialog command (codes 4 to 7): the host's
// answer is handed to the channel; a command dropped unanswered refuses.
// Released by the command's tidy: what the payload of code 7 owns.
int32_t TBrowser_AnswerChannelDialog(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply);
void TBrowserCommand_TidyChannelDialog(TBrowserCommand* command);
// The cancel procedure of codes 4 to 7: the channel's refusal.
void TBrowserCommand_RefuseChannelDialog(TBrowserCommand* command);
// Whether the channel of a connect question (code 4) sends its form data
// again; false for any other command.
tova_bool TBrowserCommand_ConnectDialog_IsReposting(const TBrowserCommand* command);
// Codes 8 and 9: the answer goes to the secure connection; the cancel
// procedure refuses the chain or chooses no certificate.
void TBrowser_AnswerSecureDialog(TBrowserCommand* command, const TBrowserReply* reply);
void TBrowserCommand_RefuseSecureDialog(TBrowserCommand* command);

// ---- Notices and questions of the other engine parts (tova_browser_cmdnotice.cpp) --------------
// May the cookie be stored (code 3)? `cookie` is the jar that asks (a
// THTTPCookieStore; none: the browser's own), which stores the cookie when
// the host says yes. The URL and the text are required copies.
int32_t TBrowser_PostCookieDialog(TBrowser* browser, void* cookie, TFixedString url, const char* text, int32_t length);
// May the plug-in instance request the URL (code 17)? Every text given is
// copied before the command is made; one that cannot be leaves nothing.
int32_t TBrowser_PostPluginRequest(TBrowser* browser, void* bag, uintptr_t instance, uintptr_t stream,
                                   TBrowserPane* pane, int32_t mimeType, const char* requestURL, TFixedString pageURL,
                                   const char* first, const char* second);
// The host's answer to a plug-in request (17): the stream is marked allowed
// or refused in the bag of the pane's page and the instance's request runs
// again; 1 when that run is through (the bag has finished the stream), else 0.
int32_t TBrowser_AnswerPluginRequest(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply);
// A helper application started (19), finished (20), or its stream read more
// (21: posted only while the helper table wants progress, else 1 at once).
int32_t TBrowser_PostHelperStart(TBrowser* browser, int32_t value);
int32_t TBrowser_PostHelperDone(TBrowser* browser, int32_t value);
int32_t TBrowser_PostHelperProgress(TBrowser* browser, int32_t stream, int32_t received, int32_t total);
// A parse error of an XML document (code 30): its message (locked while it
// is copied), length and position.
struct TBrowserXMLErrorRecord {
    tova_vhandle fText;
    int32_t fLength;
    int32_t fLine;
    int32_t fColumn;
};
int32_t TBrowser_PostXMLError(TBrowser* browser, int32_t value, const TBrowserXMLErrorRecord* error);
// The same for a reader's fatal error: the error kind as the value, the
// exception's message and position copied. False when it cannot be posted.
struct TSAXParseException;
tova_bool TBrowser_PostParseError(TBrowser* browser, int32_t kind, const TSAXParseException* exception);
// A form control's value was checked (code 33); each text given is copied.
int32_t TBrowser_PostFormCheck(TBrowser* browser, TBrowserPane* pane, const char* stored, const char* entered);
// The host loads a URL itself (code 34). The record's references (the URLs,
// the POST data) pass to the command, which releases them (also when it
// cannot be posted).
struct TBrowserSetLocation {
    TBrowserPane* fPane;
    TFixedString fURL;
    TFixedString fURL2;
    int32_t fValue;
    TPostData* fPost;
    int32_t fOwnLoad;  // 1 when a pane defers its own load
    int32_t fValue2;
};
int32_t TBrowser_PostSetLocation(TBrowser* browser, int32_t value, const TBrowserSetLocation* record);
// A viewer's content asks to open a URL (code 35; a URL that cannot be
// copied goes as none).
int32_t TBrowser_PostViewerLink(TBrowser* browser, void* viewer, TBrowserPane* pane, TFixedString url);
void TBrowserCommand_TidyNotice(TBrowserCommand* command);
