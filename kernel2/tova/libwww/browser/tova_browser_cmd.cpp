// Browser commands: the record, its release and matching, the default reply,
// the continuations run by a reply, user commands and cancelling.
#include "tova/libwww/browser/tova_browser_cmd.h"

#include "tova/libinet/http/tova_http_cookie.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_history.h"

namespace tova2 {

namespace {

// The user took the cookie: it goes to the store as received, whatever the
// store's mode (which asked the user in the first place).
void StoreAcceptedCookie(TCookieStore* store, TFixedString url, TString cookie)
{
    if (store && cookie) {
        const char* text = static_cast<const char*>(tova_std_vhandle_lock(cookie));
        (void)THTTPCookieJar_ParseSetCookie(store, url, text, tova_strlen(text));
        tova_std_vhandle_unlock(cookie);
    }
    if (cookie)
        tova_std_vhandle_free(cookie);
}

void DeleteFixed(TFixedString* fixed)
{
    if (*fixed)
        TFixedString_Delete(*fixed);
    *fixed = tova_handle_nil;
}

void DeleteString(TString* string)
{
    if (*string)
        tova_std_vhandle_free(*string);
    *string = tova_vhandle_nil;
}

void ReleaseCache(TCacheEntry** entry)
{
    if (*entry)
        TCacheEntry_Release(*entry);
    *entry = nullptr;
}

void DeleteLog(TVirusCheckLog** log)
{
    if (*log)
        TVirusCheckLog_Delete(*log);
    *log = nullptr;
}

void ReleaseHistoryEntries(TBrowserCmdHistoryMove* move)
{
    if (!move->fEntries)
        return;
    for (int32_t i = 0; i < move->fCount; ++i)
        ReleaseCache(&move->fEntries[i].fCacheEntry);
    tova_std_memory_free(move->fEntries);
    move->fEntries = nullptr;
    move->fCount = 0;
}

bool IsUser(const TBrowserCommand* command)
{
    return (command->fFlags & (TOVA_BROWSER_CMDF_USER | TOVA_BROWSER_CMDF_OWNS_DATA)) != 0;
}

const TBrowserPane* PaneOfLoad(const TBrowserCommand* c, uintptr_t key)
{
    const auto* pane = reinterpret_cast<const TBrowserPane*>(key);
    return c->fLoad.fPane == pane || c->fLoad.fRequestingPane == pane ? pane : nullptr;
}

bool WindowOfPane(const TBrowserPane* pane, uintptr_t key)
{
    return pane && reinterpret_cast<uintptr_t>(TBrowserPane_Window(pane)) == key;
}

bool Is(const void* p, uintptr_t key) { return reinterpret_cast<uintptr_t>(p) == key; }

// Kinds 1 and 7 (the pane test; kind 7's second key and its history-entry
// removal are the caller's).
bool MatchesPane(const TBrowserCommand* c, uintptr_t key)
{
    switch (c->fCode) {
    case TOVA_BROWSER_CMD_LOAD:
        return PaneOfLoad(c, key) != nullptr;
    case TOVA_BROWSER_CMD_INCLUSION:
        return Is(c->fInclusion.fPane, key);
    case TOVA_BROWSER_CMD_OPEN_TARGET:
        return Is(c->fOpenTarget.fPane, key);
    case TOVA_BROWSER_CMD_DEFERRED_LOCATION:
        return Is(c->fDeferredLocation.fPane, key);
    case TOVA_BROWSER_CMD_VIEWER_REFERENCE:
        return Is(c->fViewerReference.fPane, key);
    case TOVA_BROWSER_CMD_SCRIPT_ALERT:
    case TOVA_BROWSER_CMD_SCRIPT_CONFIRM:
    case TOVA_BROWSER_CMD_SCRIPT_PROMPT:
        if (c->fFlags & TOVA_BROWSER_CMDF_NO_OWNER)
            return false;
        return !c->fScript.fPane || Is(c->fScript.fPane, key);
    case TOVA_BROWSER_CMD_CLOSE_WINDOW:
        return c->fCloseWindow.fArgument == intptr_t(key);
    case TOVA_BROWSER_CMD_PLUGIN_REQUEST:
        return Is(c->fPluginRequest.fPane, key);
    case TOVA_BROWSER_CMD_PANE_STATE:
    case TOVA_BROWSER_CMD_PANE_DOC_STATE:
        return Is(c->fPaneState.fTarget.fPane, key);
    case TOVA_BROWSER_CMD_FORMAT_MISMATCH:
        return Is(c->fFormatMismatch.fTarget.fPane, key);
    case TOVA_BROWSER_CMD_PANE_DISPLAY:
        return Is(c->fPaneDisplay.fPane, key);
    case TOVA_BROWSER_CMD_CONTENT_ERROR:
        return Is(c->fContentError.fTarget.fPane, key);
    case TOVA_BROWSER_CMD_ERROR_NOTICE:
        return Is(c->fErrorNotice.fTarget.fPane, key);
    default:
        return false;
    }
}

// Kind 7's second key: 0 for the codes bound to a pane's content, not 2 for inclusions.
bool MatchesPaneMode(const TBrowserCommand* c, uintptr_t mode)
{
    switch (c->fCode) {
    case TOVA_BROWSER_CMD_LOAD:
    case TOVA_BROWSER_CMD_PANE_STATE:
    case TOVA_BROWSER_CMD_PANE_DOC_STATE:
    case TOVA_BROWSER_CMD_PANE_DISPLAY:
    case TOVA_BROWSER_CMD_CONTENT_ERROR:
    case TOVA_BROWSER_CMD_ERROR_NOTICE:
        return mode == 0;
    case TOVA_BROWSER_CMD_INCLUSION:
        return mode != 2;
    default:
        return true;
    }
}

// Kind 7 on a history move: the pane's entry leaves the command's entry
// block instead of the command matching.
void RemoveHistoryEntry(const TBrowserCommand* c, uintptr_t key)
{
    auto* move = const_cast<TBrowserCmdHistoryMove*>(&c->fHistoryMove);
    int32_t kept = 0;
    for (int32_t i = 0; i < move->fCount; ++i) {
        TBrowserCmdHistoryEntry& entry = move->fEntries[i];
        if (uintptr_t(entry.fWord0) == key) {
            ReleaseCache(&entry.fCacheEntry);
            continue;
        }
        move->fEntries[kept++] = entry;
    }
    move->fCount = kept;
}

bool MatchesWindow(const TBrowserCommand* c, uintptr_t key)
{
    switch (c->fCode) {
    case TOVA_BROWSER_CMD_LOAD:
        return WindowOfPane(c->fLoad.fPane, key) || WindowOfPane(c->fLoad.fRequestingPane, key);
    case TOVA_BROWSER_CMD_INCLUSION:
        return WindowOfPane(c->fInclusion.fPane, key);
    case TOVA_BROWSER_CMD_OPEN_TARGET:
        return WindowOfPane(c->fOpenTarget.fPane, key);
    case TOVA_BROWSER_CMD_DEFERRED_LOCATION:
        return WindowOfPane(c->fDeferredLocation.fPane, key);
    case TOVA_BROWSER_CMD_VIEWER_REFERENCE:
        return WindowOfPane(c->fViewerReference.fPane, key);
    case TOVA_BROWSER_CMD_HISTORY_MOVE:
        return Is(c->fHistoryMove.fWindow, key);
    case TOVA_BROWSER_CMD_PANE_DISPLAY:
        return Is(c->fPaneDisplay.fWindow, key);
    case TOVA_BROWSER_CMD_MODE_DECISION:
        return Is(c->fModeDecision.fWindow, key);
    case TOVA_BROWSER_CMD_SCRIPT_ALERT:
    case TOVA_BROWSER_CMD_SCRIPT_CONFIRM:
    case TOVA_BROWSER_CMD_SCRIPT_PROMPT:
        return !c->fScript.fPane || WindowOfPane(c->fScript.fPane, key);
    case TOVA_BROWSER_CMD_CLOSE_WINDOW:
        return Is(c->fCloseWindow.fWindow, key) ||
               WindowOfPane(reinterpret_cast<const TBrowserPane*>(c->fCloseWindow.fArgument), key);
    case TOVA_BROWSER_CMD_PLUGIN_REQUEST:
        return WindowOfPane(c->fPluginRequest.fPane, key);
    case TOVA_BROWSER_CMD_WINDOW_DELETED:
    case TOVA_BROWSER_CMD_WINDOW_DOC_STATE:
        return Is(c->fWindow.fWindow, key);
    case TOVA_BROWSER_CMD_PANE_STATE:
    case TOVA_BROWSER_CMD_PANE_DOC_STATE:
        return Is(c->fPaneState.fTarget.fWindow, key);
    case TOVA_BROWSER_CMD_FORMAT_MISMATCH:
        return Is(c->fFormatMismatch.fTarget.fWindow, key);
    case TOVA_BROWSER_CMD_CONTENT_ERROR:
        return Is(c->fContentError.fTarget.fWindow, key);
    case TOVA_BROWSER_CMD_ERROR_NOTICE:
        return Is(c->fErrorNotice.fTarget.fWindow, key);
    default:
        return false;
    }
}

bool MatchesHistoryPane(const TBrowserCommand* c, uintptr_t key)
{
    switch (c->fCode) {
    case TOVA_BROWSER_CMD_LOAD:
        return (TContentRequest_By(&c->fLoad.fContentRequest) & TOVA_CONTENT_BY_HISTORY_PANE) &&
               PaneOfLoad(c, key);
    case TOVA_BROWSER_CMD_INCLUSION:
        return (TContentRequest_By(&c->fInclusion.fContentRequest) & TOVA_CONTENT_BY_HISTORY_PANE) &&
               Is(c->fInclusion.fPane, key);
    case TOVA_BROWSER_CMD_OPEN_TARGET:
        return c->fOpenTarget.fOrigin == 8 && Is(c->fOpenTarget.fPane, key);
    case TOVA_BROWSER_CMD_CLOSE_WINDOW:
        return c->fCloseWindow.fValue == 2 && c->fCloseWindow.fArgument == intptr_t(key);
    case TOVA_BROWSER_CMD_CONTENT_ERROR:
        return (c->fContentError.fBy & TOVA_CONTENT_BY_HISTORY_PANE) && Is(c->fContentError.fTarget.fPane, key);
    case TOVA_BROWSER_CMD_SCRIPT_ALERT:
    case TOVA_BROWSER_CMD_SCRIPT_CONFIRM:
    case TOVA_BROWSER_CMD_SCRIPT_PROMPT:
        return !c->fScript.fPane || Is(c->fScript.fPane, key);
    default:
        return false;
    }
}

// The kinds' own answer: 1 matched, 0 not, -1 no kind applied to the code.
int32_t MatchByKind(const TBrowserCommand* c, const TBrowserCommandFilter* f)
{
    switch (f->fKind) {
    case TOVA_BROWSER_FILTER_ALL:
        return 1;
    case TOVA_BROWSER_FILTER_PANE:
        return MatchesPane(c, f->fKey) ? 1 : -1;
    case TOVA_BROWSER_FILTER_PANE_MODE:
        if (c->fCode == TOVA_BROWSER_CMD_HISTORY_MOVE) {
            RemoveHistoryEntry(c, f->fKey);
            return 0;
        }
        return MatchesPane(c, f->fKey) && MatchesPaneMode(c, f->fKey2) ? 1 : -1;
    case TOVA_BROWSER_FILTER_WINDOW:
    case TOVA_BROWSER_FILTER_WINDOW_CANCEL:
        return MatchesWindow(c, f->fKey) ? 1 : -1;
    case TOVA_BROWSER_FILTER_HISTORY_PANE:
        return MatchesHistoryPane(c, f->fKey) ? 1 : -1;
    case TOVA_BROWSER_FILTER_STREAM:
        if (c->fCode >= TOVA_BROWSER_CMD_CONNECT && c->fCode <= TOVA_BROWSER_CMD_AUTH)
            return c->fWords[0] == f->fKey ? 1 : -1;
        return -1;
    case TOVA_BROWSER_FILTER_SSL:
        if (c->fCode == TOVA_BROWSER_CMD_SERVER_CERT || c->fCode == TOVA_BROWSER_CMD_CLIENT_CERT)
            return c->fWords[0] == f->fKey ? 1 : -1;
        return -1;
    case TOVA_BROWSER_FILTER_PREDICATE: {
        const auto predicate = reinterpret_cast<TBrowserCommandPredicate>(f->fKey2);
        return predicate && predicate(c, f->fKey) ? 1 : -1;
    }
    default:
        return 0;
    }
}

void CountLoadDown(TBrowserCommand* command)
{
    if (command->fLoad.fPane)
        TBrowserWindow_CountProgress(TBrowserPane_Window(command->fLoad.fPane), 0, -1);
}

int32_t ContinueLoad(TBrowserCommand* c, const TBrowserReply* reply)
{
    int32_t result = 1;
    if (reply->fR[0]) {
        TBrowserCmdLoad& load = c->fLoad;
        if (load.fHistoryEntry) {
            TOVA_ASSERT(TContentRequest_By(&load.fContentRequest) & TOVA_CONTENT_BY_HISTORY);
            TBrowserPane_SetPendingHistoryEntry(load.fPane, load.fHistoryEntry);
        }
        result = TBrowserPane_OpenContentRequest(load.fPane, &load.fContentRequest, load.fArgs[0], load.fArgs[1]);
        if (result < 0 && load.fHistoryEntry)
            TBrowserPane_SetPendingHistoryEntry(load.fPane, tova_pix_nil);
    }
    CountLoadDown(c);
    return result;
}

int32_t ContinueInclusion(TBrowserCommand* c, const TBrowserReply* reply)
{
    TBrowserCmdInclusion& inc = c->fInclusion;
    TBrowserWindow* window = TBrowserPane_Window(inc.fPane);
    TContent* content = nullptr;
    if (reply->fR[0]) {
        content = TBrowserPane_OpenInclusionContent(inc.fPane, &inc.fContentRequest, inc.fCacheEntry);
        if (content)
            TBrowserWindow_CountProgress(window, 1, +1);
    }
    TBrowserWindow_CountProgress(window, 1, -1);
    TBrowserPane_StoreInclusionContent(inc.fPane, inc.fInclusion, content);
    return content != nullptr;
}

// The continuation of codes 0-15 and 33.
int32_t Continue(TBrowser* browser, TBrowserCommand* c, const TBrowserReply* reply)
{
    const intptr_t r0 = reply->fR[0];
    switch (c->fCode) {
    case TOVA_BROWSER_CMD_LOAD:
        return ContinueLoad(c, reply);
    case TOVA_BROWSER_CMD_INCLUSION:
        return ContinueInclusion(c, reply);
    case TOVA_BROWSER_CMD_HISTORY_MOVE: {
        const TBrowserCmdHistoryMove& m = c->fHistoryMove;
        if (m.fHistory)
            return TBrowserHistory_MoveReply(m.fHistory, m.fSteps, m.fCount, m.fEntries, m.fArgs[0], m.fArgs[1],
                                             r0 != 0);
        return TBrowserWindow_RunHistoryTransition(m.fWindow, m.fHistory, m.fSteps, m.fEntries, m.fCount, r0);
    }
    case TOVA_BROWSER_CMD_COOKIE:
        if (r0) {
            StoreAcceptedCookie(c->fCookie.fStore, c->fCookie.fURL, c->fCookie.fCookie);
            c->fCookie.fCookie = tova_vhandle_nil;  // the store took it
        }
        return 1;
    case TOVA_BROWSER_CMD_CONNECT:
    case TOVA_BROWSER_CMD_REPOST: {
        THTTPStream* stream = c->fCode == TOVA_BROWSER_CMD_CONNECT ? c->fConnect.fStream : c->fRepost.fStream;
        if (r0)
            THTTPStream_GoOn(stream);
        else
            THTTPStream_Cancel(stream);
        return 1;
    }
    case TOVA_BROWSER_CMD_REDIRECT:
        if (r0)
            THTTPChannel_Follow(c->fRedirect.fChannel, c->fRedirect.fNewURL, int32_t(reply->fR[1]));
        else
            THTTPChannel_Cancel(c->fRedirect.fChannel);
        return 1;
    case TOVA_BROWSER_CMD_AUTH: {
        if (!r0) {
            THTTPChannel_Cancel(c->fAuth.fChannel);
            return 1;
        }
        // The host's texts stay the host's: the channel gets copies.
        TString user = tova_vhandle_nil, password = tova_vhandle_nil;
        const auto copy = [](intptr_t word, TString* out) {
            if (word)
                *out = String_NewTS(TString{uint32_t(word)});
            return !word || *out;
        };
        if (!copy(reply->fR[1], &user) || !copy(reply->fR[2], &password)) {
            DeleteString(&user);
            DeleteString(&password);
            THTTPChannel_Cancel(c->fAuth.fChannel);
            return 0;
        }
        THTTPChannel_RetryAuth(c->fAuth.fChannel, user, password, reply->fR[3], reply->fR[4]);
        return 1;
    }
    case TOVA_BROWSER_CMD_SERVER_CERT:
        TSSL_ServerCertConfirm(c->fServerCert.fConnection, c->fServerCert.fId, r0);
        return 1;
    case TOVA_BROWSER_CMD_CLIENT_CERT:
        TSSL_ClientCertSelect(c->fClientCert.fConnection, r0);
        return 1;
    case TOVA_BROWSER_CMD_SCRIPT_ALERT:
        TScriptDialog_Resume(c->fScript.fDialog, r0, tova_vhandle_nil);
        return 1;
    case TOVA_BROWSER_CMD_SCRIPT_CONFIRM:
        TScriptDialog_Resume(c->fScript.fDialog, r0, tova_vhandle_nil);
        return 0;
    case TOVA_BROWSER_CMD_SCRIPT_PROMPT: {
        TString text = tova_vhandle_nil;
        if (r0 && reply->fR[1])
            text = String_NewTS(TString{uint32_t(reply->fR[1])});
        TScriptDialog_Resume(c->fScript.fDialog, r0, text);
        return 1;
    }
    case TOVA_BROWSER_CMD_OPEN_TARGET: {
        TBrowserCmdOpenTarget& t = c->fOpenTarget;
        int32_t result = 1;
        if (reply->fR[1] && t.fHasRequest)
            result = r0 ? TBrowserPane_OpenContentRequest(reinterpret_cast<TBrowserPane*>(r0), &t.fContentRequest,
                                                          t.fArgs[0], t.fArgs[1])
                        : 0;
        if (t.fOrigin == 8 && !(browser->fRules & TOVA_BROWSER_RULE_NO_SCRIPTS))
            TDOMBinding_ResumeOpen(t.fDOMBinding, r0);
        return result;
    }
    case TOVA_BROWSER_CMD_CLOSE_WINDOW:
        if (r0 && !TBrowserWindow_RunUnload(c->fCloseWindow.fWindow))
            return TBrowser_PostWindowDeleted(browser, c->fCloseWindow.fHostWindowId, c->fCloseWindow.fWindow);
        return 1;
    case TOVA_BROWSER_CMD_PLUGIN_REQUEST:
        return TNSPlugin_StartConfirmed(c->fPluginRequest.fInstance, r0 != 0);
    case TOVA_BROWSER_CMD_VIRUS_FOUND:
        if (c->fValue == 0)
            return TBrowserPane_PageVirusAnswer(c->fVirus.fPane, r0);
        return TBrowserPane_InclusionVirusAnswer(c->fVirus.fPane, c->fVirus.fURL, r0);
    default:
        return 1;
    }
}

}  // namespace

void TBrowserCommand_Clear(TBrowserCommand* command)
{
    tova_mem_fill(command, 0, int32_t(sizeof(*command)));
    command->fCode = TOVA_BROWSER_CMD_TIDIED;
}

void TBrowserCommand_Release(TBrowserCommand* c)
{
    switch (c->fCode) {
    case TOVA_BROWSER_CMD_LOAD:
        TContentRequest_Clear(&c->fLoad.fContentRequest);
        ReleaseCache(&c->fLoad.fCacheEntry);
        DeleteLog(&c->fLoad.fVirusLog);
        break;
    case TOVA_BROWSER_CMD_INCLUSION:
        TContentRequest_Clear(&c->fInclusion.fContentRequest);
        ReleaseCache(&c->fInclusion.fCacheEntry);
        break;
    case TOVA_BROWSER_CMD_HISTORY_MOVE:
        ReleaseHistoryEntries(&c->fHistoryMove);
        ReleaseCache(&c->fHistoryMove.fCacheEntry);
        DeleteFixed(&c->fHistoryMove.fURL);
        DeleteString(&c->fHistoryMove.fTitle);
        break;
    case TOVA_BROWSER_CMD_COOKIE:
        DeleteFixed(&c->fCookie.fURL);
        DeleteString(&c->fCookie.fCookie);
        break;
    case TOVA_BROWSER_CMD_REPOST:
        DeleteFixed(&c->fRepost.fURL);
        DeleteString(&c->fRepost.fPostData);
        break;
    case TOVA_BROWSER_CMD_CONNECT:
        DeleteFixed(&c->fConnect.fHostURL);
        if (c->fConnect.fData)
            tova_std_memory_free(c->fConnect.fData);
        c->fConnect.fData = nullptr;
        break;
    case TOVA_BROWSER_CMD_REDIRECT:
        DeleteFixed(&c->fRedirect.fOldURL);
        DeleteFixed(&c->fRedirect.fNewURL);
        DeleteLog(&c->fRedirect.fVirusLog);
        break;
    case TOVA_BROWSER_CMD_AUTH:
        DeleteString(&c->fAuth.fRealm);
        DeleteString(&c->fAuth.fText2);
        DeleteFixed(&c->fAuth.fURL);
        DeleteFixed(&c->fAuth.fURL2);
        DeleteString(&c->fAuth.fUser);
        DeleteString(&c->fAuth.fPassword);
        break;
    case TOVA_BROWSER_CMD_SERVER_CERT:
        if (c->fServerCert.fCertList)
            TCertList_Delete(c->fServerCert.fCertList);
        break;
    case TOVA_BROWSER_CMD_CLIENT_CERT:
        if (c->fClientCert.fCertList)
            TClientCertList_Delete(c->fClientCert.fCertList);
        break;
    case TOVA_BROWSER_CMD_SCRIPT_ALERT:
    case TOVA_BROWSER_CMD_SCRIPT_CONFIRM:
    case TOVA_BROWSER_CMD_SCRIPT_PROMPT:
        DeleteString(&c->fScript.fMessage);
        DeleteString(&c->fScript.fDefaultText);
        break;
    case TOVA_BROWSER_CMD_OPEN_TARGET:
        DeleteFixed(&c->fOpenTarget.fTarget);
        DeleteFixed(&c->fOpenTarget.fReferrer);
        if (c->fOpenTarget.fHasRequest)
            TContentRequest_Clear(&c->fOpenTarget.fContentRequest);
        ReleaseCache(&c->fOpenTarget.fCacheEntry);
        break;
    case TOVA_BROWSER_CMD_PLUGIN_REQUEST:
        DeleteFixed(&c->fPluginRequest.fURL);
        break;
    case TOVA_BROWSER_CMD_STREAM_STATE:
        DeleteFixed(&c->fStreamState.fURL);
        break;
    case TOVA_BROWSER_CMD_PANE_STATE:
        DeleteFixed(&c->fPaneState.fURL);
        break;
    case TOVA_BROWSER_CMD_CONTENT_ERROR:
        DeleteFixed(&c->fContentError.fURL);
        break;
    case TOVA_BROWSER_CMD_ERROR_NOTICE:
        DeleteFixed(&c->fErrorNotice.fURL);
        break;
    case TOVA_BROWSER_CMD_XML_ERROR:
        if (c->fXMLError.fException)
            TSAXParseException_Finalize(c->fXMLError.fException);
        break;
    case TOVA_BROWSER_CMD_FORMAT_MISMATCH:
        DeleteString(&c->fFormatMismatch.fFormat);
        DeleteString(&c->fFormatMismatch.fEntered);
        break;
    case TOVA_BROWSER_CMD_DEFERRED_LOCATION:
        DeleteFixed(&c->fDeferredLocation.fURL);
        DeleteString(&c->fDeferredLocation.fText2);
        DeleteString(&c->fDeferredLocation.fText);
        break;
    case TOVA_BROWSER_CMD_VIEWER_REFERENCE:
        DeleteFixed(&c->fViewerReference.fURL);
        break;
    case TOVA_BROWSER_CMD_VIRUS_FOUND:
        DeleteFixed(&c->fVirus.fURL);
        break;
    case TOVA_BROWSER_CMD_VIRUS_LOG:
        DeleteLog(&c->fVirus.fLog);
        break;
    case TOVA_BROWSER_CMD_VIRUS_OUTCOME:
        DeleteFixed(&c->fVirusOutcome.fURL);
        DeleteLog(&c->fVirusOutcome.fLog);
        break;
    default:
        if (c->fCode >= TOVA_BROWSER_CMD_USER) {
            if (IsUser(c) && c->fUser.fRelease)
                c->fUser.fRelease(c);
            if ((c->fFlags & TOVA_BROWSER_CMDF_OWNS_DATA) && c->fUser.fData)
                tova_std_memory_free(c->fUser.fData);
        }
        break;
    }
    TBrowserCommand_Clear(c);
}

void TBrowserCommand_NotifyDrop(TBrowserCommand* command)
{
    if (TBrowserCommand_IsTidied(command) ||
        (command->fFlags & (TOVA_BROWSER_CMDF_CANCELLED | TOVA_BROWSER_CMDF_ANSWERING)))
        return;
    if (command->fDrop)
        command->fDrop(command);
}

tova_bool TBrowserCommand_IsMatched(const TBrowserCommand* command, const TBrowserCommandFilter* filter)
{
    const int32_t byKind = MatchByKind(command, filter);
    if (byKind >= 0)
        return byKind;
    if (filter->fKind <= TOVA_BROWSER_FILTER_WINDOW_CANCEL && IsUser(command) && command->fUser.fMatch)
        return command->fUser.fMatch(command, filter) ? 1 : 0;
    return 0;
}

tova_bool TBrowserCommandFilter_Equals(const TBrowserCommandFilter* a, const TBrowserCommandFilter* b)
{
    if (a->fKind != b->fKind || a->fKind < 0 || a->fKind > TOVA_BROWSER_FILTER_WINDOW_CANCEL)
        return 0;
    if (a->fKind == TOVA_BROWSER_FILTER_ALL)
        return 1;
    if (a->fKind == TOVA_BROWSER_FILTER_PREDICATE || a->fKind == TOVA_BROWSER_FILTER_PANE_MODE)
        return a->fKey == b->fKey && a->fKey2 == b->fKey2;
    return a->fKey == b->fKey;
}

tova_bool TBrowserCommand_ConnectDialog_IsReposting(const THTTPStream* stream)
{
    return THTTPStream_IsReposting(stream);
}

void TBrowserReply_Initialize(TBrowserReply* reply, const TBrowserCommand* command)
{
    switch (command->fCode) {
    case TOVA_BROWSER_CMD_LOAD:
    case TOVA_BROWSER_CMD_INCLUSION:
    case TOVA_BROWSER_CMD_HISTORY_MOVE:
    case TOVA_BROWSER_CMD_CLOSE_WINDOW:
        reply->fR[0] = 1;
        break;
    case TOVA_BROWSER_CMD_COOKIE:
    case TOVA_BROWSER_CMD_CONNECT:
    case TOVA_BROWSER_CMD_REPOST:
    case TOVA_BROWSER_CMD_SERVER_CERT:
    case TOVA_BROWSER_CMD_SCRIPT_CONFIRM:
    case TOVA_BROWSER_CMD_PLUGIN_REQUEST:
        reply->fR[0] = 0;
        break;
    case TOVA_BROWSER_CMD_REDIRECT:
        reply->fR[0] = 1;
        reply->fR[1] = command->fRedirect.fStatus == 307 ? command->fRedirect.fMethod : 1;
        break;
    case TOVA_BROWSER_CMD_AUTH:
        reply->fR[0] = 0;
        reply->fR[1] = 0;
        reply->fR[2] = 0;
        break;
    case TOVA_BROWSER_CMD_CLIENT_CERT:
        reply->fR[0] = -1;
        break;
    case TOVA_BROWSER_CMD_SCRIPT_PROMPT:
        reply->fR[0] = 0;
        reply->fR[1] = 0;
        break;
    case TOVA_BROWSER_CMD_OPEN_TARGET:
        reply->fR[0] = 0;
        reply->fR[1] = 1;
        break;
    default:
        break;
    }
}

tova_bool TBrowserCommandHandler_Initialize(TBrowserCommandHandler* handler, TBrowser* browser,
                                            TBrowserHandleCommandProc proc, void* parameter)
{
    TOVA_ASSERT_MSG(browser != nullptr, "in_br != tova_nil");
    TOVA_ASSERT_MSG(proc != nullptr, "in_proc != tova_nil");
    if (!browser || !proc)
        return 0;
    handler->fBrowser = browser;
    handler->fHandleCommand = proc;
    handler->fParameter = parameter;
    return 1;
}

int32_t TBrowserCommandHandler_Handle(TBrowserCommandHandler* handler, TBrowserCommand* command)
{
    TOVA_ASSERT_MSG(handler->fHandleCommand != nullptr, "self->fHandleCommand != tova_nil");
    if (!handler->fHandleCommand)
        return 0;
    TBrowserReply reply{};
    TBrowserReply_Initialize(&reply, command);
    return handler->fHandleCommand(handler, command, &reply);
}

int32_t TBrowser_ReplyToCommand(TBrowser* browser, TBrowserCommand* command, const TBrowserReply* reply)
{
    if (command->fFlags & TOVA_BROWSER_CMDF_CANCELLED) {
        TBrowserCommand_Release(command);
        return 1;
    }
    command->fFlags |= TOVA_BROWSER_CMDF_ANSWERING;
    int32_t result = 1;
    if (TBrowserCommand_IsScriptDialog(command->fCode) && (browser->fRules & TOVA_BROWSER_RULE_NO_SCRIPTS))
        result = 0;  // no script waits for the answer
    else if ((command->fCode >= TOVA_BROWSER_CMD_LOAD && command->fCode <= TOVA_BROWSER_CMD_PLUGIN_REQUEST) ||
             command->fCode == TOVA_BROWSER_CMD_VIRUS_FOUND)
        result = Continue(browser, command, reply);
    else if (command->fCode >= TOVA_BROWSER_CMD_USER && IsUser(command) && command->fUser.fReply)
        result = command->fUser.fReply(browser, command, reply);
    TBrowserCommand_Release(command);
    TBrowser_CallWakeUp(browser);
    return result;
}

tova_bool TBrowser_PostCommand(TBrowser* browser, const TBrowserCommand* command)
{
    if (!TBrowserCommandList_Post(TBrowser_CommandList(browser), command, 0))
        return 0;
    if (!TBrowser_InProgress(browser))
        TBrowser_CallWakeUp(browser);
    return 1;
}

tova_bool TBrowser_PostUserCommand(TBrowser* browser, int32_t code, int32_t value, TBrowserCommandDropProc drop,
                                   TBrowserUserReplyProc reply, TBrowserUserReleaseProc release,
                                   TBrowserUserMatchProc match, void* data)
{
    TBrowserCommand command;
    TBrowserCommand_Clear(&command);
    command.fCode = code;
    command.fValue = value;
    command.fFlags = TOVA_BROWSER_CMDF_USER;
    command.fDrop = drop;
    command.fUser = {data, reply, release, match};
    return TBrowser_PostCommand(browser, &command);
}

tova_bool TBrowser_PostUserCommandCopy(TBrowser* browser, int32_t code, int32_t value, TBrowserCommandDropProc drop,
                                       TBrowserUserReplyProc reply, TBrowserUserReleaseProc release,
                                       TBrowserUserMatchProc match, const void* block, int32_t size)
{
    if (size < 0 || (size > 0 && !block))
        return 0;
    void* copy = tova_std_memory_alloc(size > 0 ? size : 1);
    if (!copy)
        return 0;
    if (size > 0)
        tova_mem_copy(copy, block, size);
    TBrowserCommand command;
    TBrowserCommand_Clear(&command);
    command.fCode = code;
    command.fValue = value;
    command.fFlags = TOVA_BROWSER_CMDF_OWNS_DATA;
    command.fDrop = drop;
    command.fUser = {copy, reply, release, match};
    if (TBrowser_PostCommand(browser, &command))
        return 1;
    tova_std_memory_free(copy);
    return 0;
}

void TBrowser_CancelCommands(TBrowser* browser, const TBrowserCommandFilter* filter)
{
    TBrowserCommandList_Cancel(TBrowser_CommandList(browser), filter);
}

void TBrowser_CancelPaneCommands(TBrowser* browser, TBrowserPane* pane, uintptr_t second_key)
{
    const TBrowserCommandFilter filter{TOVA_BROWSER_FILTER_PANE_MODE, reinterpret_cast<uintptr_t>(pane), second_key};
    TBrowser_CancelCommands(browser, &filter);
}

void TBrowser_CancelHistoryPaneCommands(TBrowser* browser, TBrowserPane* pane)
{
    const TBrowserCommandFilter filter{TOVA_BROWSER_FILTER_HISTORY_PANE, reinterpret_cast<uintptr_t>(pane), 0};
    TBrowser_CancelCommands(browser, &filter);
}

void TBrowser_CancelWindowCommands(TBrowser* browser, TBrowserWindow* window)
{
    const TBrowserCommandFilter filter{TOVA_BROWSER_FILTER_WINDOW_CANCEL, reinterpret_cast<uintptr_t>(window), 0};
    TBrowser_CancelCommands(browser, &filter);
}

void TBrowser_CancelByStream(TBrowser* browser, const void* stream)
{
    const TBrowserCommandFilter filter{TOVA_BROWSER_FILTER_STREAM, reinterpret_cast<uintptr_t>(stream), 0};
    TBrowser_CancelCommands(browser, &filter);
}

void TBrowser_CancelBySSL(TBrowser* browser, const TSSLConnection* connection)
{
    const TBrowserCommandFilter filter{TOVA_BROWSER_FILTER_SSL, reinterpret_cast<uintptr_t>(connection), 0};
    TBrowser_CancelCommands(browser, &filter);
}

}  // namespace tova2
