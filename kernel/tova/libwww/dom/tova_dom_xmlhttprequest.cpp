// DOM bindings: XMLHttpRequest.
#include "tova/libwww/dom/tova_dom_xmlhttprequest.h"

#include <strings.h>

#include <climits>
#include <cstring>
#include <string>

#include "script/tjs_builtin.h"
#include "script/tjs_engine.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_object.h"
#include "script/tjs_string.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_cmdmake.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_dombind.h"
#include "tova/libwww/dom/tova_dom1_node.h"
#include "tova/libwww/dom/tova_dom_access.h"
#include "tova/libwww/dom/tova_dom_class.h"
#include "tova/libwww/dom/tova_dom_detached.h"
#include "tova/libwww/dom/tova_dom_error.h"
#include "tova/libwww/dom/tova_dom_nav.h"
#include "tova/libwww/dom/tova_dom_progress.h"
#include "tova/libwww/dom/tova_dom_window.h"
#include "tova/libwww/netdoc/tova_netdoc.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_outline_write.h"

namespace {

constexpr int32_t kClassId = 21;
constexpr int32_t kInfoWord = 0;
// A program's request that bypasses the cache and leaves what the cache holds
// there, writing nothing of its own answer into it.
constexpr uint32_t kRequestFlags =
    uint32_t(TOVA_HTTPCHANNEL_REQUEST_KEEP_CACHED) | TOVA_CONTENT_BY_PROGRAM | TOVA_CONTENT_CACHEMODE_BYPASS;
constexpr uint32_t kPaneOwnRequests = 0x80000;
// A bit of the cache-mode field: over the bypass mode it makes the cache-only one.
constexpr uint32_t kOwnRequestFlag = 0x400;
constexpr uint32_t kRequestOptions = TOVA_CONTENTREQUEST_OPT_NOSHARE | TOVA_CONTENTREQUEST_OPT_XHR;
// Of the pane's first option word: its host confirms every request first.
constexpr uint32_t kPaneConfirmsRequests = 0x20;
constexpr int32_t kHandlerSliceMs = 20;

// ---- The record ----------------------------------------------------------------------------
void DropContent(TXMLHttpReqInfo* info)
{
    if (!info->fContent)
        return;
    TContent_Abort(info->fContent);
    TContent_Delete(info->fContent);
    info->fContent = nullptr;
}

bool IsConfirmationOf(const TBrowserCommand* command, uintptr_t object)
{
    return command->fType == TOVA_BROWSER_CMD_XMLHTTPREQUEST &&
           uintptr_t(command->u.fScript.fObject) == object;
}

// The host's answer is no longer wanted: its command goes, and with it the
// lock that kept the object for the answer (not while the object itself
// is finalised).
void ForgetConfirmation(TXMLHttpReqInfo* info, bool unlock)
{
    if (!info->fConfirmPending)
        return;
    info->fConfirmPending = false;
    if (TBrowser* browser = info->fPane ? TBrowserPane_Browser(info->fPane) : nullptr) {
        const TBrowserCommandMatcher matcher{6, uintptr_t(&info->fConfirmObject),
                                             reinterpret_cast<uintptr_t>(&IsConfirmationOf), 0};
        TBrowser_CommandCancel(browser, &matcher);
    }
    if (unlock && info->fEngine)
        TJSObject_AddGCLock(info->fEngine, info->fObject, -1);
}

// Back to state 0, nothing told.
void Reset(TXMLHttpReqInfo* info, bool finalizing = false)
{
    ForgetConfirmation(info, !finalizing);
    if (info->fXHRFlag & TOVA_XMLHTTPREQ_FLAG_CONTREQ_INITIALIZED) {
        TContentRequest_Tidy(&info->fRequest);
        std::memset(&info->fRequest, 0, sizeof info->fRequest);
    }
    // The document reads the content: it goes first.
    TDOMDetached_Drop(info->fBindClass, info->fDocWindow);
    info->fDocWindow = nullptr;
    DropContent(info);
    info->fXHRFlag = 0;
    info->fReadyState = TOVA_XMLHTTPREQ_READYSTATE_UNSENT;
}

void Finalize(TJSClass* engine, TJSObject obj)
{
    auto* info = reinterpret_cast<TXMLHttpReqInfo*>(TJSObject_UserWord(engine, obj, kInfoWord));
    if (!info)
        return;
    TOVA_ASSERT_MSG(!info->fPolled, "a polled request keeps its object");
    Reset(info, true);
    if (info->fBaseURL)
        TFixedString_Delete(info->fBaseURL);
    tova_std_memory_free(info);
    TJSObject_SetUserWord(engine, obj, kInfoWord, 0);
}

bool NameIs(TJSFixed name, const char* text)
{
    const TJSString s = TJSString_NewFromFixedString(name);
    if (!s)
        return false;
    const bool same = std::strcmp(TJSList_Lock(s), text) == 0;
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    return same;
}

bool Get(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out);
bool Has(TJSThread* thr, TJSObject obj, TJSFixed name);

// The response document's node object lives as long as its request, so
// that responseXML reads as one object however often it is read.
void Mark(TJSClass* engine, TJSObject obj)
{
    auto* info = reinterpret_cast<TXMLHttpReqInfo*>(TJSObject_UserWord(engine, obj, kInfoWord));
    TDOMWindowEntry* window = info ? info->fDocWindow : nullptr;
    const tova_pix root = TDOMDetached_Root(window);
    if (!root || !window->fBind)
        return;
    if (const TJSObject document = TDOMBind_FindNodeEntry(window->fBind, root, window, tova_true))
        TJSObject_Mark(engine, document);
}

const TJSClassOps kRequestClass = [] {
    TJSClassOps ops = kTJSPlainObjectClass;
    ops.fClassName = "XMLHttpRequest";
    ops.fClassId = kClassId;
    ops.fGetOwn = Get;
    ops.fHasOwn = Has;
    ops.fFinalize = Finalize;
    ops.fMarkChildren = Mark;
    return ops;
}();

TXMLHttpReqInfo* InfoOf(TJSThread* thr, const TJSValue* self)
{
    const TJSObject obj = TDOMObj_Self(self);
    TXMLHttpReqInfo* info = obj ? DOM_XMLHttpRequest_Info(thr->fClass, obj) : nullptr;
    if (!info)
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, "not an XMLHttpRequest", 0);
    return info;
}

// ---- Reports ----------------------------------------------------------------------------------
// A new thread calling the object's "onreadystatechange" with the values
// as arguments; nil when it is no function (or memory ran out).
TJSThread* HandlerThread(TXMLHttpReqInfo* info, TJSThread* thr, const TJSValue* args, int32_t argc)
{
    TJSValue handler;
    if (!TJSObject_GetCS(thr, info->fObject, "onreadystatechange", &handler))
        return nullptr;
    const TJSObject function = TJSValue_ToFunctionObject(&handler);
    TJSThread* state = function ? TJSThread_New(thr->fClass, info->fBind->fScriptContext) : nullptr;
    if (state && !(TJSThread_Start(state) && TJSThread_CallFunction(state, info->fObject, function, args, argc))) {
        TJSThread_Finalize(state);
        state = nullptr;
    }
    TJSValue_Release(&handler);
    return state;
}

// A handler ends as the page's scripts end: what it threw, or why it was
// stopped, goes to the page's error log, and the memory of one stopped for
// memory is the rest of the page's at once.
void EndHandler(TJSThread* handler)
{
    TPageDepot_ScriptDisposeThread(TDOMBind_PageScriptContext(handler), handler);
}

// ---- Polling ----------------------------------------------------------------------------------
// The content's own URL (after any redirect) against the page's site.
bool ResponseAllowed(TXMLHttpReqInfo* info, TJSThread* thr)
{
    const TURLString url = TContent_URL(info->fContent);
    if (!url)
        return false;
    bool same;
    {
        const TFixedStringNilText text(url);
        same = thr ? TDOMAccess_SameOrigin(thr, text.Text(), text.Length()) != 0 : false;
    }
    if (!same)
        tovaDebugPrintfPeer("XMLHttpRequest: the response of another site is dropped\n");
    return same;
}

// The network failed the request: the browser hears of the failed load, as
// of a page's, and the request goes back to its start untold.
void Failed(TXMLHttpReqInfo* info)
{
    TContent* content = info->fContent;
    if (TBrowser* browser = content && info->fPane ? TBrowserPane_Browser(info->fPane) : nullptr)
        (void)TBrowser_PostLoadError(browser, info->fPane, TContent_ErrorCode(content), TContent_StatusCode(content),
                                     TContent_URL(content), TContent_By(content) & 0xFFF000u, 1, tova_false);
    Reset(info);
}

bool BodyInScriptSet(TJSThread* thr, TXMLHttpReqInfo* info, std::string* out, bool* out_converted);

// The whole response goes to its document: in the script's set when it came
// in another, so that the document's texts are the script's as the page's
// are (the set it is read in is then the script's, whatever its declaration
// names).
bool StartDocument(TXMLHttpReqInfo* info, TJSThread* thr)
{
    std::string bytes;
    bool converted = false;
    if (!BodyInScriptSet(thr, info, &bytes, &converted))
        return false;
    if (!converted)
        return TDOMDetached_Start(info->fDocWindow, info->fContent);
    return TDOMDetached_StartWithText(info->fDocWindow, TContent_ContentType(info->fContent),
                                      int32_t(thr->fContext->fCharSet), bytes.data(), int32_t(bytes.size()));
}

enum class Poll { kWait, kChanged, kDone };

// One step of the response: a changed state, a wait, or done (unchanged,
// also after a failure has reset the request).
Poll PollRequest(TXMLHttpReqInfo* info, TJSThread* thr)
{
    if (!info->fContent || !TDOMBind_ScriptContext(info->fBind))
        return Poll::kDone;
    TContent* content = info->fContent;
    switch (info->fReadyState) {
    case TOVA_XMLHTTPREQ_READYSTATE_LOADED:
        if (TContent_IsError(content)) {
            Failed(info);
            return Poll::kDone;
        }
        if (TContent_StatusCode(content) >= 0 || TContent_IsComplete(content)) {
            if (!ResponseAllowed(info, thr)) {
                Reset(info);
                return Poll::kDone;
            }
            info->fReadyState = TOVA_XMLHTTPREQ_READYSTATE_RECEIVING;
            return Poll::kChanged;
        }
        return Poll::kWait;
    case TOVA_XMLHTTPREQ_READYSTATE_RECEIVING:
        if (TContent_IsError(content)) {
            Failed(info);
            return Poll::kDone;
        }
        if (!TContent_IsComplete(content))
            return Poll::kWait;
        if (!info->fDocWindow->fDocument && !StartDocument(info, thr)) {
            Reset(info);
            return Poll::kDone;
        }
        // A response that is no XML leaves the document failed, not the
        // request: its text is still the script's.
        if (TDOMDetached_Step(info->fDocWindow) == 0)
            return Poll::kWait;
        info->fReadyState = TOVA_XMLHTTPREQ_READYSTATE_COMPLETE;
        return Poll::kChanged;
    default: return Poll::kDone;
    }
}

// The request is no longer stepped: its handler ends and its object may go.
void Unpoll(TXMLHttpReqInfo* info)
{
    if (info->fHandler) {
        EndHandler(info->fHandler);
        info->fHandler = nullptr;
    }
    info->fProgress = nullptr;
    info->fPolled = false;
    TJSObject_AddGCLock(info->fBind->fScriptEngineClass, info->fObject, -1);
}

// A slice of the handler run as the page's script threads run theirs: the
// page follows each change it makes before its next statement.
bool RunHandlerSlice(TXMLHttpReqInfo* info, TJSThread* handler)
{
    TBrowser* browser = info->fPane ? TBrowserPane_Browser(info->fPane) : nullptr;
    const bool nested = browser && (browser->fBrowserFlag & TOVA_BROWSER_IN_SCRIPTPROGRESS);
    if (browser && !nested)
        browser->fBrowserFlag |= TOVA_BROWSER_IN_SCRIPTPROGRESS;
    const bool ran = TJSThread_RunSlice(handler, kHandlerSliceMs) != kTJSSlice_NoMemory;
    if (browser && !nested)
        browser->fBrowserFlag &= ~uint32_t(TOVA_BROWSER_IN_SCRIPTPROGRESS);
    // What the slice changed in the page is laid out and shown by the next
    // step; after the last slice nothing else may wake the browser for it.
    if (browser)
        browser->fBrowserFlag |= TOVA_BROWSER_RUN_AGAIN;
    return ran;
}

// ---- Reports of open and send ---------------------------------------------------------------
// The handler of a change that open or send tells runs on a thread of its
// own, a slice at each entry of the call, which waits for it meanwhile: the
// browser goes on between the slices, so that what the handler waits for
// (a dialog's answer, a request of its own) comes, and the call goes on once
// the handler is through. The handler's thread goes with the call's frame.
void DropHandler(TJSThread*, void* handler) { EndHandler(static_cast<TJSThread*>(handler)); }

// A slice of the call's running handler: true while it runs on (the call
// waits for its next entry).
bool HandlerRunsOn(TXMLHttpReqInfo* info, TJSThread* thr)
{
    auto* handler = static_cast<TJSThread*>(TJSThread_CallState(thr));
    if (handler && TJSThread_IsActive(handler) && RunHandlerSlice(info, handler) && TJSThread_IsActive(handler)) {
        TJSThread_RequestBreak(thr);
        return true;
    }
    TJSThread_SetCallState(thr, nullptr, nullptr);
    return false;
}

// The change told to the handler with the call's first two arguments: true
// while the handler runs on.
bool Report(TXMLHttpReqInfo* info, TJSThread* thr, TJSRegArray* regs)
{
    TJSValue args[2];
    const int32_t argc = TJSBuiltin_Argc(thr) < 2 ? TJSBuiltin_Argc(thr) : 2;
    for (int32_t i = 0; i < argc; ++i)
        TJSBuiltin_Arg(thr, regs, i, &args[i]);
    TJSThread* handler = HandlerThread(info, thr, args, argc);
    if (!handler)
        return false;
    handler->fServes = thr;
    TJSThread_SetCallState(thr, handler, DropHandler);
    return HandlerRunsOn(info, thr);
}

// One step of a polled request: its running handler first, then the
// response. False when the request is done with.
bool StepPolled(TXMLHttpReqInfo* info)
{
    if (TJSThread* handler = info->fHandler) {
        if (TJSThread_IsActive(handler) && RunHandlerSlice(info, handler) && TJSThread_IsActive(handler))
            return true;
        EndHandler(handler);
        info->fHandler = nullptr;
    }
    // The origin test and the handler's look-up run on a thread of the
    // request's binding.
    // Aborted or opened again (by its handler, too): the request is no longer
    // this entry's to step, nor to reset.
    if (!info->fContent)
        return false;
    if (TContent_IsError(info->fContent)) {
        Failed(info);
        return false;
    }
    TJSThread* probe = TJSThread_New(info->fBind->fScriptEngineClass, info->fBind->fScriptContext);
    if (!probe || !TJSThread_Start(probe)) {
        // Out of memory (a response that fills the memory, too) ends the request.
        if (probe)
            TJSThread_Finalize(probe);
        Reset(info);
        return false;
    }
    const Poll poll = PollRequest(info, probe);
    if (poll == Poll::kChanged)
        info->fHandler = HandlerThread(info, probe, nullptr, 0);
    TJSThread_Finalize(probe);
    return poll != Poll::kDone;
}

// The request's progress entry: a step while the request is polled; its
// end (-1 when the page's scripts stop, which also resets the request).
int32_t StepEntry(TDOMBind*, TDOMProgressEntry* entry, int32_t, int32_t* out_wait)
{
    if (!StepPolled(reinterpret_cast<TXMLHttpReqInfo*>(entry->fOwner)))
        return 0;
    *out_wait = 0;
    return TOVA_DOM_PROGRESS_WOULDBLOCK;
}

void FinishEntry(TDOMBind*, TDOMProgressEntry* entry, int32_t result)
{
    auto* info = reinterpret_cast<TXMLHttpReqInfo*>(entry->fOwner);
    if (result < 0)
        Reset(info);
    Unpoll(info);
}

// ---- Response properties --------------------------------------------------------------------
int32_t ContentStatus(const TXMLHttpReqInfo* info)
{
    return info->fContent ? TContent_StatusCode(info->fContent) : 0;
}

bool SetText(TJSThread* thr, TJSValue* out, const char* text, int32_t length)
{
    return DOM_SetStringResult(thr, out, text, length) != 0;
}

// The whole body in the script's character set; `out_converted` tells
// whether it is in another set than the content's bytes. False when memory
// ran out (the thread's memory error).
bool BodyInScriptSet(TJSThread* thr, TXMLHttpReqInfo* info, std::string* out, bool* out_converted = nullptr)
{
    TContent* content = info->fContent;
    const tova_vhandle body = content ? TContent_Content(content) : tova_vhandle_nil;
    if (out_converted)
        *out_converted = false;
    out->clear();
    if (!body)
        return true;
    const int32_t length = TContent_CurrentLength(content);
    {
        TovaLocked<const char, tova_vhandle> data(body);
        out->assign(data.get(), size_t(length > 0 ? length : 0));
    }
    // Without a set named in the answer the bytes tell, as they do for a page.
    int32_t source = TContent_HeaderCharSet(content);
    if (source <= 0) {
        const TBrowser* browser = info->fPane ? TBrowserPane_Browser(info->fPane) : nullptr;
        // The request is made as XML, but the answer's own type says how its
        // bytes read: an XML answer keeps the XML default, a text one is
        // guessed as a page is (a Shift_JIS text read as UTF-8 was unreadable).
        const int32_t asked = content->fRequestedType;
        content->fRequestedType = -1;
        source = TContentSniffer_WholeContentCharSet(
            browser && browser->fPageClasses ? &browser->fPageClasses->fSniffer : nullptr, content, -1);
        content->fRequestedType = asked;
    }
    const int32_t target = thr->fContext ? int32_t(thr->fContext->fCharSet) : -1;
    if (source <= 0 || target <= 0 || source == target || !CharSet_HasRoute(target, source))
        return true;
    TTextSlice span{out->data(), int32_t(out->size())};
    const int32_t need = CharSet_ConvertSS(nullptr, &span, target, source);
    std::string converted(size_t(need > 0 ? need : 0), '\0');
    span = {out->data(), int32_t(out->size())};
    const int32_t made = need > 0 ? CharSet_ConvertSS(converted.data(), &span, target, source) : 0;
    if (made < 0) {
        TJSThread_SetMemoryError(thr);
        return false;
    }
    converted.resize(size_t(made));
    out->swap(converted);
    if (out_converted)
        *out_converted = true;
    return true;
}

bool ResponseText(TJSThread* thr, TXMLHttpReqInfo* info, TJSValue* out)
{
    std::string bytes;
    if (info->fReadyState != TOVA_XMLHTTPREQ_READYSTATE_COMPLETE)
        return SetText(thr, out, "", 0);
    if (!BodyInScriptSet(thr, info, &bytes))
        return false;
    return SetText(thr, out, bytes.data(), int32_t(bytes.size()));
}

bool StatusText(TJSThread* thr, TXMLHttpReqInfo* info, TJSValue* out)
{
    const TString header = info->fContent ? TContent_HTTPHeader(info->fContent) : tova_vhandle_nil;
    if (!header)
        return SetText(thr, out, "", 0);
    int32_t reason = 0, reason_length = 0;
    (void)tova_inet_parse_status_line(header, nullptr, nullptr, &reason, &reason_length);
    if (reason < 0 || reason_length <= 0)
        return SetText(thr, out, "OK", 2);
    TovaLocked<const char, tova_vhandle> text(header);
    return SetText(thr, out, text.get() + reason, reason_length);
}

bool Get(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    if (TJSObject_FindProperty(thr->fClass, obj, name))
        return TJSObjObj_Get(thr, obj, name, out);
    TXMLHttpReqInfo* info = DOM_XMLHttpRequest_Info(thr->fClass, obj);
    if (!info)
        return TJSObjObj_Get(thr, obj, name, out);
    if (NameIs(name, "readyState")) {
        TJSValue_SetInt(out, info->fReadyState);
        return true;
    }
    if (NameIs(name, "status")) {
        TJSValue_SetInt(out, ContentStatus(info));
        return true;
    }
    if (NameIs(name, "statusText"))
        return StatusText(thr, info, out);
    if (NameIs(name, "responseText"))
        return ResponseText(thr, info, out);
    if (NameIs(name, "responseXML")) {
        if (info->fReadyState != TOVA_XMLHTTPREQ_READYSTATE_COMPLETE) {
            TJSValue_SetNull(out);
            return true;
        }
        return TDOMDetached_DocumentValue(info->fDocWindow, thr, out);
    }
    return TJSObjObj_Get(thr, obj, name, out);
}

bool Has(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    if (TJSObjObj_Has(thr, obj, name))
        return true;
    for (const char* own : {"readyState", "status", "statusText", "responseText", "responseXML"})
        if (NameIs(name, own))
            return true;
    return false;
}

// ---- Methods -------------------------------------------------------------------------------
int32_t Undefined(TJSThread* thr) { return TJSThread_ResultUndefined(thr) ? 0 : -1; }

int32_t Open(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TXMLHttpReqInfo* info = InfoOf(thr, self);
    if (!info)
        return -1;
    // Entered again while the handler of the open runs.
    constexpr uintptr_t kReporting = 1;
    if (TJSThread_IsResumed(thr) && TJSThread_FrameUserData(thr, 0) == kReporting)
        return HandlerRunsOn(info, thr) ? 0 : Undefined(thr);
    TDOMArgText method, url;
    if (!method.Read(thr, regs, 0, false) || !url.Read(thr, regs, 1, false))
        return TJSBuiltin_Pending(thr);
    bool async = true;
    if (TJSBuiltin_Argc(thr) >= 3) {
        TJSValue number;
        TJSBuiltin_NumberArg(thr, regs, 2, &number);
        const double d = TJSBuiltin_Double(&number);
        async = d == d && d != 0;
    }
    TDOMArgText user, password;
    // A password not given is empty, not the text of a missing value.
    const bool credentials = TJSBuiltin_Argc(thr) >= 4;
    if ((credentials && !user.Read(thr, regs, 3, false)) ||
        (TJSBuiltin_Argc(thr) >= 5 && !password.Read(thr, regs, 4, false)))
        return TJSBuiltin_Pending(thr);
    const bool post = method.fLength == 4 && strncasecmp(method.fText, "post", 4) == 0;
    Reset(info);
    const uint32_t flags = kRequestFlags | (info->fPane && (info->fPane->fPage.fFlags & kPaneOwnRequests) ? kOwnRequestFlag : 0);
    const int32_t made = TContentRequest_InitWithRelativeURL(
        &info->fRequest, info->fNetClass, flags, post ? TOVA_CONTENT_METHOD_POST : TOVA_CONTENT_METHOD_GET,
        tova_handle_nil, info->fBaseURL, url.fText, url.fLength,
        thr->fContext && thr->fContext->fCharSet > 0 ? int32_t(thr->fContext->fCharSet) : 0, nullptr);
    if (made != TOVA_E_OK) {
        std::memset(&info->fRequest, 0, sizeof info->fRequest);
        if (made == TOVA_E_NOMEM)
            TJSThread_SetMemoryError(thr);
        return made == TOVA_E_NOMEM ? -1 : Undefined(thr);
    }
    if (credentials) {
        TCredentialRecord* record = CredentialRecord_New(0, 0);
        if (record && TCredentialRecord_SetUser(record, user.fText, user.fLength, tova_true) &&
            TCredentialRecord_SetPassword(record, password.fText ? password.fText : "", password.fLength, tova_true))
            TContentRequest_SetServerAuth(&info->fRequest, record);
        else if (record)
            TCredentialRecord_Delete(record);
    }
    info->fRequest.fOption |= kRequestOptions;
    info->fRequest.fSOPURL = info->fBaseURL ? FixedString_NewFS(info->fBaseURL) : tova_handle_nil;
    info->fReadyState = TOVA_XMLHTTPREQ_READYSTATE_OPENED;
    info->fXHRFlag = TOVA_XMLHTTPREQ_FLAG_CONTREQ_INITIALIZED | (async ? uint32_t(TOVA_XMLHTTPREQ_FLAG_ASYNC) : 0u);
    // Scripts reach only their own site.
    bool reachable;
    {
        const TFixedStringNilText target(info->fRequest.fURL);
        reachable = TDOMAccess_SameOrigin(thr, target.Text(), target.Length()) != 0;
    }
    if (!reachable) {
        Reset(info);
        DOM_ThrowInhibitedError(thr);
        return -1;
    }
    if (Report(info, thr, regs)) {
        TJSThread_SetFrameUserData(thr, 0, kReporting);
        return 0;
    }
    return Undefined(thr);
}

// A byte refused in a header's name or value: controls, DEL and the
// separators. The slash is none of them, so that a bare media type passes.
bool IsSeparator(uint8_t c)
{
    return c < 32 || c == 127 || std::strchr("()<>@,;:\\\"[]?={} \t", c) != nullptr;
}

bool IsToken(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (IsSeparator(uint8_t(text[i])))
            return false;
    return true;
}

bool IsIgnoredHeader(const char* name, int32_t length)
{
    static const char* const kWords[] = {"Accept-Charset", "Accept-Encoding", "Connection", "Content-Length",
                                         "Content-Transfer-Encoding", "Date", "Expect", "Host", "Keep-Alive",
                                         "Referer", "TE", "Trailer", "Transfer-Encoding", "Upgrade", "Via",
                                         "User-Agent"};
    for (const char* word : kWords)
        if (int32_t(std::strlen(word)) == length && strncasecmp(word, name, size_t(length)) == 0)
            return true;
    return length >= 6 && strncasecmp(name, "Proxy-", 6) == 0;
}

int32_t SetRequestHeader(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TXMLHttpReqInfo* info = InfoOf(thr, self);
    if (!info)
        return -1;
    if (!(info->fXHRFlag & TOVA_XMLHTTPREQ_FLAG_CONTREQ_INITIALIZED) ||
        info->fReadyState != TOVA_XMLHTTPREQ_READYSTATE_OPENED || TJSThread_IsResumed(thr)) {
        DOM_ThrowDOMException(thr, TOVA_DOM_INVALID_STATE_ERR);
        return -1;
    }
    TDOMArgText name, value;
    if (!name.Read(thr, regs, 0, false) || !value.Read(thr, regs, 1, false))
        return TJSBuiltin_Pending(thr);
    if ((value.fLength > 0 && !IsToken(value.fText, value.fLength)) || name.fLength == 0 ||
        !IsToken(name.fText, name.fLength)) {
        DOM_ThrowDOMException(thr, TOVA_DOM_SYNTAX_ERR);
        return -1;
    }
    if (value.fLength == 0 || IsIgnoredHeader(name.fText, name.fLength))
        return Undefined(thr);
    // The host may keep headers of its own out of scripts' requests.
    if (const TDOMBindClass* klass = info->fBindClass;
        klass && klass->fHeaderFilterHook && !klass->fHeaderFilterHook(info->fBind, name.fText, name.fLength))
        return Undefined(thr);
    // A header the network layer knows goes by its id, in its own spelling.
    std::string named(name.fText, size_t(name.fLength));
    named += ':';
    const THTTPHeaderToken* known = HTTPHeader_FindToken(named.data(), int32_t(named.size()));
    const bool added = known ? TContentRequest_AddHTTPHeaderX(&info->fRequest, nullptr, known->fToken.fID, -1,
                                                              value.fText, value.fLength)
                             : TContentRequest_AddHTTPHeaderX(&info->fRequest, name.fText, 0, name.fLength,
                                                              value.fText, value.fLength);
    if (!added) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    return Undefined(thr);
}

bool HasContentType(const TContentRequest* request)
{
    if (!request->fHeaders)
        return false;
    TovaLocked<const char, tova_vhandle> text(request->fHeaders);
    TInetHeaderScan scan{{text.get(), TString_Length(request->fHeaders)}, {}, {}};
    return tova_inet_find_header_field(&scan, "Content-Type", 12) != 0;
}

// A document passed as the body goes as its markup: 1 with the text in
// `out`, 0 for an argument that is no document, -1 when memory ran out.
int32_t DocumentMarkup(TJSThread* thr, TJSRegArray* regs, std::string* out)
{
    TJSValue arg;
    TJSBuiltin_Arg(thr, regs, 0, &arg);
    const TJSObject obj = arg.fKind == JS_PRM_OBJECT ? TJSObject(arg.fWord1) : 0;
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(thr->fClass);
    if (!obj || !TDOMObj_IsValidDOMObj(thr->fClass, obj) ||
        !DOMIF_IsKindOf(klass, TDOMObj_GetInterface(thr->fClass, obj), TOVA_DOM1_IF_DOCUMENT))
        return 0;
    TNetDoc* doc = TDOMBind_DocumentOfWindow(nullptr, TDOMObj_GetWindowPix(thr->fClass, obj));
    TPageOutline* outline = doc ? &doc->fOutline : nullptr;
    const tova_pix root = outline ? TDOMObj_GetItem(thr->fClass, obj) : tova_pix_nil;
    const tova_pix first = root ? TTree_FirstChild(&outline->fTree, root) : tova_pix_nil;
    if (!first) {
        out->clear();
        return 1;
    }
    TString text = tova_vhandle_nil;
    if (TPageOutline_WriteXML(outline, first, TTree_LastChild(&outline->fTree, root), TOVA_OUTLINEWRITE_OUTER,
                              &text) != TOVA_E_OK)
        return -1;
    {
        TovaLocked<const char, tova_vhandle> bytes(text);
        out->assign(bytes.get(), size_t(TString_Length(text)));
    }
    tova_std_vhandle_free(text);
    return 1;
}

// The body as UTF-8, which the request declares.
bool SetBody(TJSThread* thr, TXMLHttpReqInfo* info, TJSRegArray* regs)
{
    std::string markup;
    const int32_t is_document = DocumentMarkup(thr, regs, &markup);
    if (is_document < 0)
        return false;
    TDOMArgText body;
    const char* text = markup.data();
    int32_t length = int32_t(markup.size());
    if (!is_document) {
        if (!body.Read(thr, regs, 0, false))
            return false;
        text = body.fText;
        length = body.fLength;
    }
    if (!HasContentType(&info->fRequest) &&
        !TContentRequest_AddHTTPHeaderX(&info->fRequest, "Content-Type", 0, 12, "text/xml", 8))
        return false;
    const int32_t source = thr->fContext ? int32_t(thr->fContext->fCharSet) : -1;
    std::string utf8(text, size_t(length));
    if (source > 0 && source != TOVA_CHARSET_UTF_8 && CharSet_HasRoute(TOVA_CHARSET_UTF_8, source)) {
        TTextSlice span{text, length};
        const int32_t need = CharSet_ConvertSS(nullptr, &span, TOVA_CHARSET_UTF_8, source);
        utf8.assign(size_t(need > 0 ? need : 0), '\0');
        span = {text, length};
        const int32_t made = need > 0 ? CharSet_ConvertSS(utf8.data(), &span, TOVA_CHARSET_UTF_8, source) : 0;
        if (made < 0)
            return false;
        utf8.resize(size_t(made));
    }
    return TContentRequest_SetPostData(&info->fRequest, TOVA_CONTENT_POST_RAW, utf8.data(), int32_t(utf8.size())) != 0;
}

// The host said yes: the request goes with the flags of the copy it saw.
void Confirmed(TBrowserJSObject* object, TContentRequest* request)
{
    auto* info = static_cast<TXMLHttpReqInfo*>(object->fUser);
    if (!info->fConfirmPending)
        return;
    info->fConfirmPending = false;
    info->fXHRFlag |= TOVA_XMLHTTPREQ_FLAG_CONFIRMED;
    info->fRequest.fFlag = request->fFlag;
    TJSObject_AddGCLock(info->fEngine, info->fObject, -1);
}

// The host said no, or its command went unanswered.
void Refused(TBrowserJSObject* object)
{
    auto* info = static_cast<TXMLHttpReqInfo*>(object->fUser);
    if (!info->fConfirmPending)
        return;
    info->fConfirmPending = false;
    Reset(info);
    TJSObject_AddGCLock(info->fEngine, info->fObject, -1);
}

// Asks the host (command 14) with a copy of the request; false without memory.
bool AskConfirmation(TXMLHttpReqInfo* info, TJSThread* thr)
{
    TBrowser* browser = TBrowserPane_Browser(info->fPane);
    TContentRequest copy{};
    if (!browser || TContentRequest_InitWithURL(&copy, info->fNetClass, info->fRequest.fFlag, info->fRequest.fMethod,
                                                tova_handle_nil, info->fRequest.fURL, info->fRequest.fURLCharSet,
                                                nullptr) != TOVA_E_OK)
        return false;
    info->fConfirmObject.fSendProc = Confirmed;
    info->fConfirmObject.fAbortProc = Refused;
    info->fConfirmObject.fUser = info;
    TRequestOrigin origin;
    TDOMBind_RequestOrigin(thr, &origin);
    // The lock first: a command the browser drops at once answers at once.
    TJSObject_AddGCLock(info->fEngine, info->fObject, 1);
    info->fConfirmPending = true;
    if (TBrowser_PostXMLHttpRequest(browser, &info->fConfirmContext, &info->fConfirmObject, info->fPane, &copy,
                                    &origin))
        return true;
    info->fConfirmPending = false;
    TJSObject_AddGCLock(info->fEngine, info->fObject, -1);
    TContentRequest_Tidy(&copy);
    return false;
}

// An asynchronous request sent (and still so after its handler): it goes on
// in a progress entry of its own.
int32_t Polled(TXMLHttpReqInfo* info, TJSThread* thr)
{
    if (!info->fPolled && info->fReadyState == TOVA_XMLHTTPREQ_READYSTATE_LOADED) {
        info->fProgress = TDOMBind_AddProgressEntry(info->fBind, StepEntry, FinishEntry, uintptr_t(info));
        if (!info->fProgress) {
            Reset(info);
            TJSThread_SetMemoryError(thr);
            return -1;
        }
        TJSObject_AddGCLock(thr->fClass, info->fObject, 1);
        info->fPolled = true;
    }
    return Undefined(thr);
}

int32_t Send(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TXMLHttpReqInfo* info = InfoOf(thr, self);
    if (!info)
        return -1;
    // Where a send goes on when it is entered again: a synchronous one polls
    // (after the handler of its last change), an asynchronous one goes on
    // after the handler of its sending.
    constexpr uintptr_t kPolling = 2;
    constexpr uintptr_t kReportingSent = 3;
    const uintptr_t step = TJSThread_IsResumed(thr) ? TJSThread_FrameUserData(thr, 0) : 0;
    if ((step == kPolling || step == kReportingSent) && HandlerRunsOn(info, thr))
        return 0;
    if (step == kReportingSent)
        return Polled(info, thr);
    if (step == kPolling) {
        switch (PollRequest(info, thr)) {
        case Poll::kWait: TJSThread_RequestBreak(thr); return 0;
        case Poll::kChanged:
            if (!Report(info, thr, regs))
                TJSThread_RequestBreak(thr);
            return 0;
        case Poll::kDone: return Undefined(thr);
        }
    }
    if (info->fReadyState != TOVA_XMLHTTPREQ_READYSTATE_OPENED) {
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, "the request is not open", 0);
        return -1;
    }
    // A pane that has its host confirm requests waits for the answer; a
    // refusal resets the request, and the next run finds it not open.
    if (info->fPane && (info->fPane->fOptionWords[0] & kPaneConfirmsRequests)) {
        if (!(info->fXHRFlag & TOVA_XMLHTTPREQ_FLAG_CONFIRM_ASKED)) {
            if (!AskConfirmation(info, thr)) {
                Reset(info);
                TJSThread_SetMemoryError(thr);
                return -1;
            }
            info->fXHRFlag |= TOVA_XMLHTTPREQ_FLAG_CONFIRM_ASKED;
        }
        if (!(info->fXHRFlag & TOVA_XMLHTTPREQ_FLAG_CONFIRMED)) {
            TJSThread_RequestBreak(thr);
            return 0;
        }
    }
    if (info->fRequest.fMethod == TOVA_CONTENT_METHOD_POST && !SetBody(thr, info, regs)) {
        if (!TJSThread_HasError(thr))
            TJSThread_SetMemoryError(thr);
        Reset(info);
        return -1;
    }
    info->fDocWindow = TDOMDetached_Make(info->fBindClass, info->fPane, info->fBind);
    if (!info->fDocWindow) {
        Reset(info);
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    TContent* content = nullptr;
    const int32_t opened = TContent_OpenRequest(info->fNetClass, &info->fRequest, &content);
    if (opened != TOVA_E_OK || !content) {
        Reset(info);
        if (opened == TOVA_E_NOMEM) {
            TJSThread_SetMemoryError(thr);
            return -1;
        }
        return Undefined(thr);
    }
    info->fContent = content;
    info->fReadyState = TOVA_XMLHTTPREQ_READYSTATE_LOADED;
    content->fRequestedType = TOVA_MIMEID_TEXT_XML;
    const bool async = (info->fXHRFlag & TOVA_XMLHTTPREQ_FLAG_ASYNC) != 0;
    TJSThread_SetFrameUserData(thr, 0, async ? kReportingSent : kPolling);
    if (Report(info, thr, regs))
        return 0;
    if (!async) {
        TJSThread_RequestBreak(thr);
        return 0;
    }
    return Polled(info, thr);
}

int32_t GetAllResponseHeaders(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TXMLHttpReqInfo* info = InfoOf(thr, self);
    if (!info)
        return -1;
    const TString header = info->fContent ? TContent_HTTPHeader(info->fContent) : tova_vhandle_nil;
    if (!header)
        return TJSThread_ResultNull(thr) ? 0 : -1;
    int32_t line = 0, line_length = 0;
    (void)tova_inet_parse_status_line(header, &line, &line_length, nullptr, nullptr);
    TovaLocked<const char, tova_vhandle> text(header);
    const int32_t length = TString_Length(header);
    int32_t from = line + line_length;
    while (from < length && (text.get()[from] == '\r' || text.get()[from] == '\n'))
        ++from;
    return TJSThread_ReturnText(thr, text.get() + from, length - from) ? 0 : -1;
}

int32_t GetResponseHeader(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    TXMLHttpReqInfo* info = InfoOf(thr, self);
    if (!info)
        return -1;
    TDOMArgText name;
    if (!name.Read(thr, regs, 0, false))
        return TJSBuiltin_Pending(thr);
    const TString header = info->fContent ? TContent_HTTPHeader(info->fContent) : tova_vhandle_nil;
    if (!header)
        return TJSThread_ResultNull(thr) ? 0 : -1;
    TovaLocked<const char, tova_vhandle> text(header);
    TInetHeaderScan scan{{text.get(), TString_Length(header)}, {}, {}};
    if (!tova_inet_find_header_field(&scan, name.fText, name.fLength))
        return TJSThread_ReturnText(thr, "", 0) ? 0 : -1;
    return TJSThread_ReturnText(thr, scan.fValue.s, scan.fValue.len) ? 0 : -1;
}

int32_t Abort(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray*)
{
    TXMLHttpReqInfo* info = InfoOf(thr, self);
    if (!info)
        return -1;
    Reset(info);
    return Undefined(thr);
}

constexpr TDOMXMLHttpRequestMethod kMethods[] = {
    {"open", Open, 5},
    {"send", Send, 1},
    {"setRequestHeader", SetRequestHeader, 2},
    {"getAllResponseHeaders", GetAllResponseHeaders, 0},
    {"getResponseHeader", GetResponseHeader, 1},
    {"abort", Abort, 0},
};

// The binding's prototype of requests, made on first use.
TJSObject Prototype(TJSThread* thr, TDOMBind* bind)
{
    if (bind->fXMLHttpRequestPrototype)
        return TJSObject(bind->fXMLHttpRequestPrototype);
    const TDOMXMLHttpRequestClass* requests = bind->fClass->fXMLHttpRequest;
    const TJSObject prototype = TDOMBind_NewPermanentObject(thr, nullptr);
    if (!prototype)
        return 0;
    for (int32_t i = 0; i < requests->fMethodCount; ++i)
        if (const TDOMXMLHttpRequestMethod& m = requests->fMethods[i];
            !TDOMBind_PutMethod(thr, prototype, m.fName, m.fRoutine, m.fLength)) {
            TJSObject_AddGCLock(thr->fClass, prototype, -1);
            return 0;
        }
    bind->fXMLHttpRequestPrototype = prototype;
    return prototype;
}

int32_t Construct(TJSThread* thr, TJSValue*, TJSObject, TJSRegArray*);

const TDOMXMLHttpRequestClass kRequests = {
    &kRequestClass, kMethods, int32_t(sizeof kMethods / sizeof kMethods[0]), {"XMLHttpRequest", Construct, 0}};

}  // namespace

void DOM_XMLHttpRequest_InstallClass(TDOMBindClass* klass)
{
    if (klass)
        klass->fXMLHttpRequest = &kRequests;
}

TJSObject DOM_XMLHttpRequest_Prototype(TJSThread* thr, TDOMBind* bind)
{
    const TJSObject prototype = bind && bind->fClass && bind->fClass->fXMLHttpRequest ? Prototype(thr, bind) : 0;
    if (!prototype)
        TJSThread_SetMemoryError(thr);
    return prototype;
}

TXMLHttpReqInfo* DOM_XMLHttpRequest_Info(TJSClass* engine, TJSObject object)
{
    const TDOMBindClass* klass = TDOMBindClass_OfEngine(engine);
    if (!object || !klass || !klass->fXMLHttpRequest ||
        TJSObject_Class(engine, object) != klass->fXMLHttpRequest->fClass)
        return nullptr;
    return reinterpret_cast<TXMLHttpReqInfo*>(TJSObject_UserWord(engine, object, kInfoWord));
}

namespace {

// `XMLHttpRequest` as a constructor: a new request object of the running binding.
int32_t Construct(TJSThread* thr, TJSValue*, TJSObject function, TJSRegArray*)
{
    TDOMBind* bind = TDOMBind_OfThread(thr);
    TBrowserPane* pane = bind ? bind->fSelfPane : nullptr;
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    if (!browser || !bind->fClass || !bind->fClass->fXMLHttpRequest) {
        DOM_ThrowDOMException(thr, 9);
        return -1;
    }
    // The constructor's "prototype" when a page made it another object.
    TJSObject prototype = 0;
    TJSValue given;
    if (function && TJSObject_GetCS(thr, function, "prototype", &given)) {
        if (given.fKind == JS_PRM_OBJECT)
            prototype = TJSObject(given.fWord1);
        TJSValue_Release(&given);
    } else if (TJSThread_HasError(thr)) {
        return -1;
    }
    if (!prototype)
        prototype = Prototype(thr, bind);
    auto* info = prototype ? static_cast<TXMLHttpReqInfo*>(tova_std_memory_zeroalloc(int32_t(sizeof(TXMLHttpReqInfo))))
                           : nullptr;
    const TJSObject obj = info ? TJSObject_NewPlain(thr, TOVA_JSGC_GEN_TEMPORARY) : 0;
    if (!obj) {
        tova_std_memory_free(info);
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    info->fNetClass = &browser->fContentClass;
    info->fPane = pane;
    info->fBind = bind;
    info->fBindClass = bind->fClass;
    info->fObject = obj;
    info->fEngine = thr->fClass;
    const TURLString page = TDOMObj_GetCurrentURL(thr->fClass, TDOMBind_GlobalObject(bind));
    info->fBaseURL = page ? FixedString_NewFS(page) : tova_handle_nil;
    TJSObject_SetClass(thr->fClass, obj, bind->fClass->fXMLHttpRequest->fClass);
    TJSObject_SetUserWord(thr->fClass, obj, kInfoWord, reinterpret_cast<uintptr_t>(info));
    TJSObject_SetPrototype(thr->fClass, obj, prototype);
    // The lock it was made with goes once the answer holds it: what holds
    // the request from then on (the script, a send in flight) keeps it.
    const bool answered = TJSThread_ResultObject(thr, obj);
    TJSObject_AddGCLock(thr->fClass, obj, -1);
    return answered ? 0 : -1;
}

}  // namespace

namespace {

// Calls of the document's parser before a text counts as unreadable.
constexpr int32_t kParseSteps = 256;

// parseFromString(text, type): the document of the text when it reads as
// one, else null. The text is all there, so it is read in this call.
int32_t ParseFromString(TJSThread* thr, TJSValue*, TJSRegArray* regs)
{
    TDOMArgText text, type;
    if (!text.Read(thr, regs, 0, false) || !type.Read(thr, regs, 1, false))
        return TJSBuiltin_Pending(thr);
    TDOMBind* bind = TDOMBind_OfThread(thr);
    TBrowserPane* pane = bind ? bind->fSelfPane : nullptr;
    TBrowser* browser = pane ? TBrowserPane_Browser(pane) : nullptr;
    if (!browser || !bind->fClass)
        return Undefined(thr);
    const int32_t mime = MIMEInfo_IDFindByX(&browser->fMIMEInfo, type.fText, type.fLength, TOVA_MIMEFIND_NAME);
    if (mime < 0 || !MIMEInfo_IDTestFlags(&browser->fMIMEInfo, mime, TOVA_MIMEFLAG_XML)) {
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, "the type is no XML type", 0);
        return -1;
    }
    TDOMWindowEntry* window =
        TDOMDetached_FromText(bind->fClass, pane, bind, mime, -1, text.fText, text.fLength);
    if (!window) {
        TJSThread_SetMemoryError(thr);
        return -1;
    }
    int32_t state = 0;
    for (int32_t step = 0; step < kParseSteps && state == 0; ++step)
        state = TDOMDetached_Step(window);
    TJSValue document;
    TJSValue_SetNull(&document);
    if (state > 0 && !TDOMDetached_DocumentValue(window, thr, &document)) {
        TDOMDetached_Drop(bind->fClass, window);
        return -1;
    }
    // The document's node object holds the entry from now on; with none the
    // entry goes.
    if (document.fKind == JS_PRM_OBJECT)
        TDOMBind_WindowEntryReference(bind->fClass, window, -1);
    else
        TDOMDetached_Drop(bind->fClass, window);
    return TJSThread_ResultValue(thr, &document) ? 0 : -1;
}

}  // namespace

int32_t DOM_Method_parseFromString(TJSThread* thr, TJSValue* self, TJSObject, TJSRegArray* regs)
{
    (void)TDOM1_MethodBegin(thr, self, "parseFromString()", 0);
    return ParseFromString(thr, self, regs);
}

