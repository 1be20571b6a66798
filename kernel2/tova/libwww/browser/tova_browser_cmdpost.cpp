// The browser core's posting routines: each fills a command on the stack,
// copies what it keeps and queues it; a refused post releases the copies.
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_cmd.h"

#include "kernel/generation.h"

namespace tova2 {

namespace {

// Clearing comes first because the routines below set just the fields they need and may release a
// half-filled command. The drop procedure stays null for commands that have nothing to undo or
// answer when they are dropped.
TBrowserCommand Command(int32_t code, TBrowserCommandDropProc drop = nullptr)
{
    TBrowserCommand command;
    TBrowserCommand_Clear(&command);
    command.fCode = code;
    command.fDrop = drop;
    return command;
}

// Last step of the posting routines. After a failure the copies are already released, so a caller
// just returns the result and must not release the command again.
tova_bool Finish(TBrowser* browser, TBrowserCommand* command, uint32_t mode = 0)
{
    bool posted;
    if (mode == 0) {
        posted = TBrowser_PostCommand(browser, command);
    } else {
        posted = TBrowserCommandList_Post(TBrowser_CommandList(browser), command, mode) != tova_pix_nil;
        // This path bypasses TBrowser_PostCommand, so the wake-up is made here, and is left out
        // while the browser reports that it is in progress.
        if (posted && !TBrowser_InProgress(browser))
            TBrowser_CallWakeUp(browser);
    }
    if (!posted)
        TBrowserCommand_Release(command);
    return posted;
}

// Gives the command a reference of its own, so the caller keeps its own. A nil URL gives a nil
// field.
TFixedString Ref(TFixedString url) { return url ? FixedString_NewFS(url) : tova_handle_nil; }

// False when a text was given and could not be copied.
bool CopyText(const char* text, TString* out)
{
    *out = text ? String_NewCS(text) : tova_vhandle_nil;
    return !text || *out;
}

// The pane must not be null, since its window is read through it. The ids are read now and stored
// beside the two pointers.
TBrowserCommandTarget TargetOf(TBrowserPane* pane)
{
    TBrowserWindow* window = TBrowserPane_Window(pane);
    return {TBrowserWindow_HostWindowId(window), TBrowserPane_Id(pane), window, pane};
}

// Takes back the count that TBrowser_PostLoadRequest adds to counter 0 after queuing. The window
// is found through the pane, so the pane must still exist when this runs.
void CountLoadDown(TBrowserCommand* command)
{
    TBrowserWindow_CountProgress(TBrowserPane_Window(command->fLoad.fPane), 0, -1);
}

// A dropped question gets no answer from the host, so these procedures cancel the stream or
// channel that asked it.
void CancelConnect(TBrowserCommand* command) { THTTPStream_Cancel(command->fConnect.fStream); }
void CancelRepost(TBrowserCommand* command) { THTTPStream_Cancel(command->fRepost.fStream); }
void CancelRedirect(TBrowserCommand* command) { THTTPChannel_Cancel(command->fRedirect.fChannel); }
void ClearHistoryMoveMark(TBrowserCommand* command)
{
    TBrowserWindow_ClearHistoryMoveMark(command->fHistoryMove.fWindow);
}
void CancelAuth(TBrowserCommand* command) { THTTPChannel_Cancel(command->fAuth.fChannel); }
void CountInclusionDown(TBrowserCommand* command)
{
    TBrowserWindow_CountProgress(TBrowserPane_Window(command->fInclusion.fPane), 1, -1);
}
// A dropped certificate question is still answered: the server one with 0 and the id that came
// with it, the client one with choice -1.
void RejectServerCert(TBrowserCommand* command)
{
    TSSL_ServerCertConfirm(command->fServerCert.fConnection, command->fServerCert.fId, 0);
}
void ChooseNoClientCert(TBrowserCommand* command) { TSSL_ClientCertSelect(command->fClientCert.fConnection, -1); }

// Codes 0 and 5 are checked before they are queued: -1 refused, else the mark.
int32_t CheckLoadVirus(TBrowser* browser, TFixedString url, int32_t charset, TVirusCheckLog** out_log)
{
    *out_log = nullptr;
    if (!url)
        return 0;
    // The text pointer belongs to the locked handle, so the check must be done before the unlock.
    // The unlock stands ahead of both returns, so a refused URL is unlocked too.
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(url));
    const int32_t outcome = TBrowser_CheckURLForVirus(browser, block->fText, block->fLength, charset, out_log);
    tova_std_handle_unlock(url);
    if (outcome < 0)
        return -1;
    // Positive outcomes are folded to 1, so outcome 3 gives mark 1. An outcome of -2 has already
    // left as -1.
    return outcome > 0 ? 1 : 0;
}

}  // namespace

// Asks the factory's checker and, for an outcome other than 0, queues a notice of its own beside
// whatever the caller posts. Without a factory the answer is 0 and nothing is posted. The outcome
// is returned unchanged whether or not the notice could be queued.
int32_t TBrowser_CheckURLForVirus(TBrowser* browser, const char* url, int32_t length, int32_t charset,
                                  TVirusCheckLog** out_log)
{
    if (out_log)
        *out_log = nullptr;
    TVirusCheckerFactory* factory = TBrowser_VirusCheckerFactory(browser);
    if (!factory)
        return 0;
    TVirusCheckLog* log = nullptr;
    const int32_t outcome = TVirusCheckerFactory_CheckURL(factory, url, length, charset, &log);
    // The log passes to the caller when the outcome is positive and out_log was given; otherwise
    // it is deleted here. An outcome of -1 with a log therefore leaves the caller with null and
    // nothing to free.
    if (outcome > 0 && out_log)
        *out_log = log;
    else if (log)
        TVirusCheckLog_Delete(log);
    if (outcome != 0) {
        TBrowserCommand command = Command(TOVA_BROWSER_CMD_VIRUS_OUTCOME);
        command.fVirusOutcome.fOutcome = outcome;
        command.fVirusOutcome.fURL = FixedString_NewSS(url, length);
        // The URL is copied by length, and if that copy fails the notice is skipped rather than
        // posted without an address.
        if (command.fVirusOutcome.fURL)
            Finish(browser, &command);
    }
    return outcome;
}

// Gives the load command its own copy of the request and a reference to the cache entry, then has
// the URL checked before queuing. Because of that order, a notice from TBrowser_CheckURLForVirus
// is posted ahead of the load it concerns.
tova_bool TBrowser_PostLoadRequest(TBrowser* browser, TBrowserPane* pane, TBrowserPane* requesting_pane,
                                   const TContentRequest* request, int32_t post, tova_pix history_entry,
                                   TCacheEntry* cache_entry, intptr_t argument0, intptr_t argument1)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_LOAD, CountLoadDown);
    c.fValue = post;
    TBrowserCmdLoad& load = c.fLoad;
    load.fPane = pane;
    load.fRequestingPane = requesting_pane;
    if (!TContentRequest_Copy(&load.fContentRequest, request))
        return 0;
    load.fHistoryEntry = history_entry;
    if (cache_entry)
        TCacheEntry_AddRef(cache_entry);
    load.fCacheEntry = cache_entry;
    load.fArgs[0] = argument0;
    load.fArgs[1] = argument1;
    // The charset comes from the pane that asked, not from the pane being loaded. Without a
    // requesting pane 4 is used, the same value the redirect check passes.
    const int32_t charset = requesting_pane ? TBrowserPane_OriginalCharset(requesting_pane) : 4;
    load.fVirusMark = CheckLoadVirus(browser, request->fURL, charset, &load.fVirusLog);
    if (load.fVirusMark < 0) {
        // A refusal leaves -1 in the mark, so it is set back to 0 before the release, which then
        // sees one of the normal values 0 and 1.
        load.fVirusMark = 0;
        TBrowserCommand_Release(&c);
        return 0;
    }
    if (!Finish(browser, &c))
        return 0;
    // The count goes up once the command is in the queue; CountLoadDown is the matching step down.
    TBrowserWindow_CountProgress(TBrowserPane_Window(pane), 0, +1);
    return 1;
}

// A count of 0 is valid, with or without entries. A negative count, or a positive one without
// entries, is refused before anything is copied.
tova_bool TBrowser_PostHistoryMove(TBrowser* browser, TBrowserWindow* window, int32_t steps, uint32_t flags,
                                   TBrowserHistory* history, intptr_t argument0, intptr_t argument1, int32_t count,
                                   const TBrowserCmdHistoryEntry* entries, TCacheEntry* cache_entry,
                                   TFixedString url, const char* title)
{
    if (count < 0 || (count > 0 && !entries))
        return 0;
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_HISTORY_MOVE, ClearHistoryMoveMark);
    TBrowserCmdHistoryMove& m = c.fHistoryMove;
    m.fWindow = window;
    m.fSteps = steps;
    m.fFlags = flags;
    m.fHistory = history;
    m.fArgs[0] = argument0;
    m.fArgs[1] = argument1;
    m.fURL = Ref(url);
    if (!CopyText(title, &m.fTitle)) {
        TBrowserCommand_Release(&c);
        return 0;
    }
    if (count > 0) {
        const int32_t size = count * int32_t(sizeof(TBrowserCmdHistoryEntry));
        m.fEntries = static_cast<TBrowserCmdHistoryEntry*>(tova_std_memory_alloc(size));
        if (!m.fEntries) {
            TBrowserCommand_Release(&c);
            return 0;
        }
        // The copied array shares its cache entries with the caller's array, so each non-null
        // pointer gets a reference for the copy. Of three entries with one null pointer, two
        // references are added.
        tova_mem_copy(m.fEntries, entries, size);
        // The count is set after the array exists, so the release after a failed allocation does
        // not meet a count without an array.
        m.fCount = count;
        for (int32_t i = 0; i < count; ++i)
            if (m.fEntries[i].fCacheEntry)
                TCacheEntry_AddRef(m.fEntries[i].fCacheEntry);
    }
    if (cache_entry)
        TCacheEntry_AddRef(cache_entry);
    m.fCacheEntry = cache_entry;
    return Finish(browser, &c);
}

tova_bool TBrowser_PostCookieConfirm(TBrowser* browser, TCookieStore* store, TFixedString url, const char* cookie)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_COOKIE);
    // The store is kept as a plain pointer, while the URL is referenced and the cookie text
    // copied.
    c.fCookie.fStore = store;
    c.fCookie.fURL = Ref(url);
    if (!CopyText(cookie, &c.fCookie.fCookie)) {
        TBrowserCommand_Release(&c);
        return 0;
    }
    return Finish(browser, &c);
}

tova_bool TBrowser_PostConnectConfirm(TBrowser* browser, THTTPStream* stream, TFixedString host_url, intptr_t value,
                                      const void* data, int32_t length)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_CONNECT, CancelConnect);
    c.fConnect.fStream = stream;
    c.fConnect.fHostURL = Ref(host_url);
    c.fConnect.fValue = value;
    // The block is copied so the caller's buffer need not outlive the call. Null data or a length
    // of 0 or less leaves both fields as cleared, and the command is still posted.
    if (data && length > 0) {
        c.fConnect.fData = tova_std_memory_alloc(length);
        if (!c.fConnect.fData) {
            TBrowserCommand_Release(&c);
            return 0;
        }
        tova_mem_copy(c.fConnect.fData, data, length);
        c.fConnect.fLength = length;
    }
    return Finish(browser, &c);
}

// Turns the post's result into a stream code: TOVA_E_WOULDBLOCK means the command is queued and
// the answer is still to come, and TOVA_E_NOMEM stands for a failed post.
int32_t TBrowser_ConnectDialogProc(TBrowser* browser, THTTPStream* stream, TFixedString host_url, intptr_t value,
                                   const void* data, int32_t length)
{
    return TBrowser_PostConnectConfirm(browser, stream, host_url, value, data, length) ? TOVA_E_WOULDBLOCK
                                                                                       : TOVA_E_NOMEM;
}

tova_bool TBrowser_RedirectProc(TBrowser* browser, THTTPChannel* channel, int32_t status, intptr_t argument,
                                int32_t method, TFixedString old_url, TFixedString new_url)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_REDIRECT, CancelRedirect);
    TBrowserCmdRedirect& r = c.fRedirect;
    r.fChannel = channel;
    r.fStatus = status;
    r.fArgument = argument;
    r.fMethod = method;
    r.fOldURL = Ref(old_url);
    r.fNewURL = Ref(new_url);
    // Just the new address is checked, before queuing as for a load. A refusal returns 0 and no
    // redirect command is posted.
    r.fVirusMark = CheckLoadVirus(browser, new_url, 4, &r.fVirusLog);
    if (r.fVirusMark < 0) {
        r.fVirusMark = 0;
        TBrowserCommand_Release(&c);
        return 0;
    }
    return Finish(browser, &c);
}

int32_t TBrowser_PostDialogProc(TBrowser* browser, THTTPStream* stream, TFixedString url, const char* post_data,
                                int32_t post_data_len)
{
    TOVA_ASSERT(post_data_len >= 0);
    // Where the assertion compiles to nothing, this test still turns a negative length away,
    // before the command is built.
    if (post_data_len < 0)
        return TOVA_E_NOMEM;
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_REPOST, CancelRepost);
    c.fRepost.fStream = stream;
    c.fRepost.fURL = Ref(url);
    c.fRepost.fLength = post_data_len;
    if (post_data) {
        c.fRepost.fPostData = String_NewSS(post_data, post_data_len);
        if (!c.fRepost.fPostData) {
            TBrowserCommand_Release(&c);
            return TOVA_E_NOMEM;
        }
    }
    return Finish(browser, &c) ? TOVA_E_WOULDBLOCK : TOVA_E_NOMEM;
}

// Shared body of the alert, confirm and prompt routines. The range test accepts whatever lies
// between the alert and prompt codes, so no other command's code may be placed between them.
tova_bool TBrowser_PostScriptDialog(TBrowser* browser, int32_t code, TBrowserCommandDropProc drop,
                                    TScriptDialog* dialog, TBrowserPane* pane, const char* message,
                                    const char* default_text, intptr_t argument0, intptr_t argument1)
{
    if (code < TOVA_BROWSER_CMD_SCRIPT_ALERT || code > TOVA_BROWSER_CMD_SCRIPT_PROMPT)
        return 0;
    TBrowserCommand c = Command(code, drop);
    c.fScript.fDialog = dialog;
    c.fScript.fPane = pane;
    c.fScript.fArgs[0] = argument0;
    c.fScript.fArgs[1] = argument1;
    // The default text is looked at for a prompt alone. If its copy fails, the release also gives
    // back the message copied just before.
    if (!CopyText(message, &c.fScript.fMessage) ||
        (code == TOVA_BROWSER_CMD_SCRIPT_PROMPT && !CopyText(default_text, &c.fScript.fDefaultText))) {
        TBrowserCommand_Release(&c);
        return 0;
    }
    return Finish(browser, &c);
}

tova_bool TBrowser_PostOpenTarget(TBrowser* browser, TBrowserCommandDropProc drop, TBrowserPane* pane,
                                  const char* target, TFixedString referrer, int32_t origin, int32_t post,
                                  const TContentRequest* request, TCacheEntry* cache_entry, intptr_t argument0,
                                  intptr_t argument1, TDOMBinding* binding)
{
    // The oldest handsets open no window for a target: the request is dropped.
    if (Kernel_Generation().fTargetsStayInWindow)
        return 0;
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_OPEN_TARGET, drop);
    c.fValue = post;
    TBrowserCmdOpenTarget& t = c.fOpenTarget;
    t.fPane = pane;
    t.fReferrer = Ref(referrer);
    t.fOrigin = origin;
    t.fArgs[0] = argument0;
    t.fArgs[1] = argument1;
    t.fDOMBinding = binding;
    // A null target and "_blank" both leave fTarget cleared, so the receiver cannot tell them
    // apart. A name such as "news" is copied, and a failed copy gives up the post, since an empty
    // field would read as no name.
    if (target && tova_strcmp(target, "_blank") != 0) {
        t.fTarget = FixedString_NewCS(target);
        if (!t.fTarget) {
            TBrowserCommand_Release(&c);
            return 0;
        }
    }
    // The request is optional. Without one, fHasRequest stays cleared and a cache entry passed in
    // is ignored, with no reference taken.
    if (request) {
        if (!TContentRequest_Copy(&t.fContentRequest, request)) {
            TBrowserCommand_Release(&c);
            return 0;
        }
        t.fHasRequest = 1;
        if (cache_entry)
            TCacheEntry_AddRef(cache_entry);
        t.fCacheEntry = cache_entry;
    }
    return Finish(browser, &c);
}

tova_bool TBrowser_PostCloseWindow(TBrowser* browser, TBrowserWindow* window, intptr_t argument, int32_t value,
                                   const char* text, const char* text2)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_CLOSE_WINDOW);
    TBrowserCmdCloseWindow& w = c.fCloseWindow;
    w.fHostWindowId = TBrowserWindow_HostWindowId(window);
    w.fWindow = window;
    w.fArgument = argument;
    w.fValue = value;
    // Both texts are stored as bare pointers, not copied, so they must stay valid until the
    // command has been handled.
    w.fText = text;
    w.fText2 = text2;
    return Finish(browser, &c);
}

tova_bool TBrowser_PostPluginRequest(TBrowser* browser, TNSPluginRegistry* registry, TNSPluginClass* plugin_class,
                                     TNSPluginStartStandin* instance, TBrowserPane* pane, int32_t mime_id, TFixedString url)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_PLUGIN_REQUEST);
    TBrowserCmdPluginRequest& p = c.fPluginRequest;
    // The registry, class, instance and pane are stored as bare pointers; of these arguments just
    // the URL gets a reference.
    p.fRegistry = registry;
    p.fClass = plugin_class;
    p.fInstance = instance;
    p.fPane = pane;
    p.fMimeId = mime_id;
    p.fURL = Ref(url);
    return Finish(browser, &c);
}

// Shared body of the three helper routines at the end; its range test relies on the helper codes
// standing together. The stream notice is also refused while the browser has helper notices off, a
// test the other codes skip.
tova_bool TBrowser_PostHelperCommandCode(TBrowser* browser, int32_t code, THelperStream* stream,
                                         TFixedString mime_type, int32_t length)
{
    if (code < TOVA_BROWSER_CMD_HELPER_AVAIL || code > TOVA_BROWSER_CMD_HELPER_STREAM)
        return 0;
    if (code == TOVA_BROWSER_CMD_HELPER_STREAM && !TBrowser_HelperNoticesOn(browser))
        return 0;
    TBrowserCommand c = Command(code);
    c.fHelper.fStream = stream;
    if (code == TOVA_BROWSER_CMD_HELPER_STREAM) {
        // The type handle is stored as it comes, without a reference of its own.
        c.fHelper.fMimeType = mime_type;
        c.fHelper.fLength = length;
    }
    return Finish(browser, &c);
}

// The host id is a parameter here, where the other routines read it from the window, so the window
// pointer is stored without being followed.
tova_bool TBrowser_PostWindowDeleted(TBrowser* browser, int32_t host_window_id, TBrowserWindow* window)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_WINDOW_DELETED);
    c.fWindow.fHostWindowId = host_window_id;
    c.fWindow.fWindow = window;
    return Finish(browser, &c);
}

tova_bool TBrowser_PostStreamState(TBrowser* browser, TFixedString url, int32_t state)
{
    // Preference 104 is a mask with one bit for each state: state 3 is posted if bit 1u << 3,
    // which is 8, is set. The range test must come first, because shifting a 32-bit value by 32 or
    // more, or by a negative count, is undefined.
    if (state < 0 || state > 31 || !(uint32_t(TBrowser_GetPrefInt(browser, 104)) & (1u << state)))
        return 0;
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_STREAM_STATE);
    c.fStreamState.fURL = Ref(url);
    c.fStreamState.fState = state;
    return Finish(browser, &c);
}

tova_bool TBrowser_PostPaneState(TBrowser* browser, TBrowserPane* pane, TFixedString url, int32_t state)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_PANE_STATE);
    c.fPaneState.fTarget = TargetOf(pane);
    c.fPaneState.fURL = Ref(url);
    c.fPaneState.fState = state;
    return Finish(browser, &c);
}

tova_bool TBrowser_PostPaneDocState(TBrowser* browser, TBrowserPane* pane, int32_t state)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_PANE_DOC_STATE);
    // Uses the same block as TBrowser_PostPaneState but leaves the URL cleared.
    c.fPaneState.fTarget = TargetOf(pane);
    c.fPaneState.fState = state;
    return Finish(browser, &c);
}

tova_bool TBrowser_PostWindowDocState(TBrowser* browser, TBrowserWindow* window, int32_t state)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_WINDOW_DOC_STATE);
    c.fWindow.fHostWindowId = TBrowserWindow_HostWindowId(window);
    c.fWindow.fWindow = window;
    c.fWindow.fState = state;
    return Finish(browser, &c);
}

tova_bool TBrowser_PostPaneDisplay(TBrowser* browser, TBrowserWindow* window, TBrowserPane* pane, int32_t state,
                                   intptr_t pane_word0, intptr_t pane_word1)
{
    // Preference 102 switches these commands on. At 0 the result is 0, which a caller cannot tell
    // from a failed post.
    if (!TBrowser_GetPrefInt(browser, 102))
        return 0;
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_PANE_DISPLAY);
    c.fPaneDisplay = {window, pane, state, {pane_word0, pane_word1}};
    return Finish(browser, &c);
}

tova_bool TBrowser_PostProgressNotice(TBrowser* browser, TBrowserWindow* window, const int32_t progress[9])
{
    if (!(TBrowser_Flags(browser) & TOVA_BROWSER_FLAG_PROGRESS_NOTICES))
        return 0;
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_PROGRESS);
    c.fProgress.fWindow = window;
    // The size is taken from the command's field. The parameter is just a pointer despite its [9],
    // so the caller must supply at least that many bytes.
    tova_mem_copy(c.fProgress.fProgress, progress, int32_t(sizeof(c.fProgress.fProgress)));
    return Finish(browser, &c);
}

// Codes -1 to -9 are sent as -1, so -5 becomes -1, while -10, 0 and positive codes go through
// unchanged. The pane must not be null, because TargetOf reads it.
tova_bool TBrowser_PostContentError(TBrowser* browser, int32_t error, intptr_t value, TBrowserPane* pane,
                                    TFixedString url, uint32_t by, intptr_t value2, tova_bool mark_history)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_CONTENT_ERROR);
    TBrowserCmdContentError& e = c.fContentError;
    // The host tells the general failures apart by -1 only.
    e.fError = error <= -1 && error >= -9 ? -1 : error;
    e.fValue = value;
    e.fTarget = TargetOf(pane);
    e.fURL = Ref(url);
    e.fBy = by;
    e.fValue2 = value2;
    // The flag is 1 when three things hold together: the caller asked for it, `by` has the history
    // bit, and value2 is 0.
    e.fFromHistory = mark_history && (by & TOVA_CONTENT_BY_HISTORY) && value2 == 0 ? 1 : 0;
    return Finish(browser, &c);
}

tova_bool TBrowser_PostLoadError(TBrowser* browser, int32_t kind, int32_t reason, TBrowserWindow* window,
                                 TBrowserPane* pane, TFixedString url, intptr_t value)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_ERROR_NOTICE);
    TBrowserCmdErrorNotice& n = c.fErrorNotice;
    n.fKind = kind;
    n.fReason = reason;
    // With a pane the window argument is not used, as TargetOf finds the pane's own window.
    // Without one the target is built from the window with pane id 0, so the window must then not
    // be null.
    n.fTarget = pane ? TargetOf(pane) : TBrowserCommandTarget{TBrowserWindow_HostWindowId(window), 0, window, nullptr};
    n.fURL = Ref(url);
    n.fValue = value;
    // The two memory crisis reasons carry posting flags, so Finish takes its direct list path for
    // them. They share the front flag but use different reserved flags.
    if (reason == TOVA_BROWSER_ERR_MEMORY_CRISIS)
        return Finish(browser, &c, TOVA_BROWSER_POST_FRONT | TOVA_BROWSER_POST_RESERVED0);
    if (reason == TOVA_BROWSER_ERR_MEMORY_CRISIS_GUARD)
        return Finish(browser, &c, TOVA_BROWSER_POST_FRONT | TOVA_BROWSER_POST_RESERVED1);
    return Finish(browser, &c);
}

tova_bool TBrowser_PostInputFormatMismatch(TBrowser* browser, TBrowserPane* pane, const char* format,
                                           const char* entered)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_FORMAT_MISMATCH);
    c.fFormatMismatch.fTarget = TargetOf(pane);
    if (!CopyText(format, &c.fFormatMismatch.fFormat) || !CopyText(entered, &c.fFormatMismatch.fEntered)) {
        TBrowserCommand_Release(&c);
        return 0;
    }
    return Finish(browser, &c);
}

tova_bool TBrowser_PostViewerReference(TBrowser* browser, int32_t value, TBrowserPane* pane, TFixedString url)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_VIEWER_REFERENCE);
    c.fValue = value;
    c.fViewerReference.fPane = pane;
    c.fViewerReference.fURL = Ref(url);
    return Finish(browser, &c);
}

tova_bool TBrowser_PostVirusFound(TBrowser* browser, int32_t value, TBrowserPane* pane, intptr_t procedure,
                                  TFixedString url, int32_t level)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_VIRUS_FOUND);
    c.fValue = value;
    c.fVirus.fPane = pane;
    c.fVirus.fProcedure = procedure;
    c.fVirus.fURL = Ref(url);
    c.fVirus.fLevel = level;
    return Finish(browser, &c);
}

// Shares its block with TBrowser_PostVirusFound but fills the log and leaves the URL and level
// cleared. The log is handed over by pointer, not copied.
tova_bool TBrowser_PostVirusLog(TBrowser* browser, int32_t value, TBrowserPane* pane, intptr_t procedure,
                                TVirusCheckLog* log)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_VIRUS_LOG);
    c.fValue = value;
    c.fVirus.fPane = pane;
    c.fVirus.fProcedure = procedure;
    c.fVirus.fLog = log;
    return Finish(browser, &c);
}

tova_bool TBrowser_PostModeDecision(TBrowser* browser, TBrowserWindow* window, intptr_t procedure)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_MODE_DECISION);
    c.fModeDecision.fWindow = window;
    c.fModeDecision.fProcedure = procedure;
    return Finish(browser, &c);
}

tova_bool TBrowser_PostInclusionQuery(TBrowser* browser, int32_t value, TBrowserPane* pane,
                                      const TContentRequest* request, tova_pix inclusion, intptr_t argument,
                                      TCacheEntry* cache_entry, intptr_t argument0, intptr_t argument1)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_INCLUSION, CountInclusionDown);
    c.fValue = value;
    TBrowserCmdInclusion& inc = c.fInclusion;
    inc.fPane = pane;
    if (!TContentRequest_Copy(&inc.fContentRequest, request))
        return 0;
    inc.fInclusion = inclusion;
    inc.fArgument = argument;
    if (cache_entry)
        TCacheEntry_AddRef(cache_entry);
    inc.fCacheEntry = cache_entry;
    inc.fArgs[0] = argument0;
    inc.fArgs[1] = argument1;
    if (!Finish(browser, &c))
        return 0;
    // Inclusions are counted in counter 1, apart from loads in counter 0, and again after queuing.
    // CountInclusionDown is the matching step down.
    TBrowserWindow_CountProgress(TBrowserPane_Window(pane), 1, +1);
    return 1;
}

tova_bool TBrowser_AuthProc(TBrowser* browser, THTTPChannel* channel, intptr_t argument0, intptr_t argument1,
                            const char* realm, const char* text2, TFixedString url, TFixedString url2,
                            intptr_t value)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_AUTH, CancelAuth);
    TBrowserCmdAuth& a = c.fAuth;
    a.fChannel = channel;
    a.fArgs[0] = argument0;
    a.fArgs[1] = argument1;
    a.fURL = Ref(url);
    a.fURL2 = Ref(url2);
    a.fValue = value;
    if (!CopyText(realm, &a.fRealm) || !CopyText(text2, &a.fText2)) {
        TBrowserCommand_Release(&c);
        return 0;
    }
    // The lookup comes after the copies that can fail and writes straight into the command. Its
    // result is not tested, so the command is queued with whatever user and password it left
    // there.
    TBrowser_LookUpAuthentication(browser, url, realm, &a.fUser, &a.fPassword);
    return Finish(browser, &c);
}

tova_bool TBrowser_ServerCertProc(TBrowser* browser, TSSLConnection* connection, int32_t id, const TCertList* list)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_SERVER_CERT, RejectServerCert);
    c.fServerCert.fConnection = connection;
    c.fServerCert.fId = id;
    // A null list is accepted and leaves the field cleared. If the clone fails the command holds
    // nothing that needs a release, so the return is direct; the client list below follows the
    // same rule.
    if (list && !(c.fServerCert.fCertList = TCertList_Clone(list)))
        return 0;
    return Finish(browser, &c);
}

tova_bool TBrowser_ClientCertProc(TBrowser* browser, TSSLConnection* connection, const TClientCertList* list)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_CLIENT_CERT, ChooseNoClientCert);
    c.fClientCert.fConnection = connection;
    if (list && !(c.fClientCert.fCertList = TClientCertList_Clone(list)))
        return 0;
    return Finish(browser, &c);
}

tova_bool TBrowser_PostDeferredLocation(TBrowser* browser, int32_t value, TBrowserPane* pane, TFixedString url,
                                        const char* text2, intptr_t block_value, const char* text,
                                        intptr_t word5, int32_t flag)
{
    TBrowserCommand c = Command(TOVA_BROWSER_CMD_DEFERRED_LOCATION);
    c.fValue = value;
    TBrowserCmdDeferredLocation& d = c.fDeferredLocation;
    d.fPane = pane;
    d.fURL = Ref(url);
    d.fValue = block_value;
    d.fWord5 = word5;
    // This field is 1 for every command posted here, while fFlag comes from the caller.
    d.fOne = 1;
    d.fFlag = flag;
    if (!CopyText(text2, &d.fText2) || !CopyText(text, &d.fText)) {
        TBrowserCommand_Release(&c);
        return 0;
    }
    return Finish(browser, &c);
}

tova_bool TBrowser_PostScriptAlert(TBrowser* browser, TBrowserCommandDropProc drop, TScriptDialog* dialog,
                                   TBrowserPane* pane, const char* message, intptr_t argument0, intptr_t argument1)
{
    // Null stands in for the default text, which the shared body does not read for an alert or a
    // confirm.
    return TBrowser_PostScriptDialog(browser, TOVA_BROWSER_CMD_SCRIPT_ALERT, drop, dialog, pane, message, nullptr,
                                     argument0, argument1);
}

tova_bool TBrowser_PostScriptConfirm(TBrowser* browser, TBrowserCommandDropProc drop, TScriptDialog* dialog,
                                     TBrowserPane* pane, const char* message, intptr_t argument0, intptr_t argument1)
{
    return TBrowser_PostScriptDialog(browser, TOVA_BROWSER_CMD_SCRIPT_CONFIRM, drop, dialog, pane, message, nullptr,
                                     argument0, argument1);
}

tova_bool TBrowser_PostScriptPrompt(TBrowser* browser, TBrowserCommandDropProc drop, TScriptDialog* dialog,
                                    TBrowserPane* pane, const char* message, const char* default_text,
                                    intptr_t argument0, intptr_t argument1)
{
    return TBrowser_PostScriptDialog(browser, TOVA_BROWSER_CMD_SCRIPT_PROMPT, drop, dialog, pane, message,
                                     default_text, argument0, argument1);
}

tova_bool TBrowser_PostHelperTypeAvail(TBrowser* browser, THelperStream* stream)
{
    // The nil type and zero length are ignored by the shared body for this code.
    return TBrowser_PostHelperCommandCode(browser, TOVA_BROWSER_CMD_HELPER_AVAIL, stream, tova_handle_nil, 0);
}

tova_bool TBrowser_PostHelperCommand(TBrowser* browser, THelperStream* stream)
{
    return TBrowser_PostHelperCommandCode(browser, TOVA_BROWSER_CMD_HELPER_COMMAND, stream, tova_handle_nil, 0);
}

// A result of 0 can also mean that helper notices are switched off, not just that the post failed.
tova_bool TBrowser_PostHelperStream(TBrowser* browser, THelperStream* stream, TFixedString mime_type, int32_t length)
{
    return TBrowser_PostHelperCommandCode(browser, TOVA_BROWSER_CMD_HELPER_STREAM, stream, mime_type, length);
}

}  // namespace tova2
