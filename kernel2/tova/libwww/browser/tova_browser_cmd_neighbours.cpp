// Stand-ins behind tova_browser_cmd_neighbours.h (see there).
#include "tova/libwww/browser/tova_browser_cmd_neighbours.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {

// Gives the browser commands something minimal to call on windows, panes, streams, channels,
// certificates and dialogs. Many of the functions do no more than count the call and store the
// answer in fields of the object passed in, where it can be read back afterwards. Two do more when
// the object has a class: document progress and opening a request are then passed on to the
// window's or pane's own code. Copying a content request is real work, with duplicated strings and
// a rollback. Functions that are handed a TString own it and free it, whether or not the object
// exists.
int32_t TVirusCheckerFactory_CheckURL(TVirusCheckerFactory* factory, const char* url, int32_t length,
                                      int32_t charset, TVirusCheckLog** out_log)
{
    // The character set is recorded before the search, so it is kept for a URL without a finding
    // too.
    factory->fLastCharset = charset;
    *out_log = nullptr;
    // The URL is measured by the length passed in; only the needle has to be null-terminated.
    const int32_t n = int32_t(tova_strlen(factory->fNeedle));
    // The bound keeps the comparison inside the URL: with a length of 10 and a needle of 3, the
    // last start is 7. A needle longer than the URL never enters the loop, and the result is 0.
    for (int32_t i = 0; i + n <= length; ++i)
        if (tova_mem_compare(url + i, factory->fNeedle, n) == 0)
            return factory->fOutcome;
    return 0;
}

// Plain fields come over with the struct assignment, while owned ones are duplicated one by one,
// so that both requests can be cleared independently.
tova_bool TContentRequest_Copy(TContentRequest* destination, const TContentRequest* source)
{
    *destination = *source;
    // After the assignment these handles still belong to the source. They are emptied before the
    // first duplication, so that a clear after a failure lets go only of what this copy made.
    destination->fURL = destination->fReferer = tova_handle_nil;
    destination->fFragment = destination->fBody = destination->fExtraHeaders = tova_vhandle_nil;
    destination->fOrigin = nullptr;
    // A nil source string counts as success and leaves the destination nil; only a failed
    // duplication gives false.
    const auto copy_string = [](TString from, TString* to) { return !from || (*to = String_NewTS(from)); };
    const auto copy_url = [](TURLString from, TURLString* to) { return !from || (*to = FixedString_NewFS(from)); };
    // The chain stops at the first failure, with the later fields still nil.
    if (copy_url(source->fURL, &destination->fURL) && copy_url(source->fReferer, &destination->fReferer) &&
        copy_string(source->fFragment, &destination->fFragment) && copy_string(source->fBody, &destination->fBody) &&
        copy_string(source->fExtraHeaders, &destination->fExtraHeaders) &&
        (!source->fOrigin || (destination->fOrigin = TContent_Duplicate(source->fOrigin))))
        return 1;
    TContentRequest_Clear(destination);
    return 0;
}

void TCacheEntry_AddRef(TCacheEntry* entry) { ++entry->fReferences; }
// Only the count changes; reaching zero deletes nothing here.
void TCacheEntry_Release(TCacheEntry* entry) { --entry->fReferences; }
void TVirusCheckLog_Delete(TVirusCheckLog*) {}
void TBrowser_LookUpAuthentication(TBrowser*, TFixedString, const char*, TString* out_user, TString* out_password)
{
    *out_user = tova_vhandle_nil;
    *out_password = tova_vhandle_nil;
}

TBrowserWindow* TBrowserPane_Window(const TBrowserPane* pane) { return pane ? pane->fWindow : nullptr; }
int32_t TBrowserPane_Id(const TBrowserPane* pane) { return pane ? pane->fId : 0; }
int32_t TBrowserPane_OriginalCharset(const TBrowserPane* pane) { return pane->fCharset; }
int32_t TBrowserWindow_HostWindowId(const TBrowserWindow* window) { return window ? window->fHostWindowId : 0; }

void TBrowserWindow_CountProgress(TBrowserWindow* window, int32_t kind, int32_t by)
{
    // The kind is used as an array index, so anything but 0 and 1 is ignored.
    if (window && (kind == 0 || kind == 1))
        window->fProgress[kind] += by;
    // A window of a window class keeps its documents in its progress accounting.
    if (window && window->fClass && kind == 0 && by != 0)
        TBrowserWindow_AddDocProgress(window, by, nullptr, nullptr, 0);
}

void TBrowserWindow_ClearHistoryMoveMark(TBrowserWindow* window)
{
    if (window)
        window->fHistoryMoveMark = 0;
}

void TBrowserPane_SetPendingHistoryEntry(TBrowserPane* pane, tova_pix entry)
{
    if (pane)
        pane->fRestoringEntry = entry;
}

int32_t TBrowserPane_OpenContentRequest(TBrowserPane* pane, const TContentRequest* request, intptr_t, intptr_t)
{
    // Without a pane there is nowhere to count the call, so it ends with an error code.
    if (!pane)
        return TOVA_E_INVAL;
    // A pane of a pane class opens the request itself.
    if (pane->fClass)
        return TBrowserPane_OpenContentRequest(pane, request);
    // A pane without a class does not open anything: it counts the request and returns the result
    // preset in the pane.
    ++pane->fOpened;
    return pane->fOpenResult;
}


int32_t TBrowserWindow_RunHistoryTransition(TBrowserWindow* window, TBrowserHistory*, int32_t, const void*, int32_t,
                                            intptr_t answer)
{
    if (window) {
        ++window->fHistoryMoves;
        window->fHistoryAnswer = answer;
    }
    return 1;
}

tova_bool TBrowserWindow_RunUnload(TBrowserWindow* window)
{
    // Without a window the answer is 0, the same as when no root pane took the unload.
    if (!window)
        return 0;
    ++window->fUnloadRuns;
    return window->fUnloadAnswer;
}

int32_t TBrowserPane_PageVirusAnswer(TBrowserPane*, intptr_t) { return 1; }

void THTTPStream_GoOn(THTTPStream* stream)
{
    if (stream)
        ++stream->fGoOn;
}
void THTTPStream_Cancel(THTTPStream* stream)
{
    if (stream)
        ++stream->fCancelled;
}
tova_bool THTTPStream_IsReposting(const THTTPStream* stream) { return stream && stream->fReposting; }
void THTTPChannel_Follow(THTTPChannel* channel, TFixedString, int32_t method)
{
    if (channel) {
        ++channel->fFollowed;
        channel->fMethod = method;
    }
}
void THTTPChannel_Cancel(THTTPChannel* channel)
{
    if (channel)
        ++channel->fCancelled;
}
void THTTPChannel_RetryAuth(THTTPChannel* channel, TString user, TString password, intptr_t, intptr_t)
{
    if (channel) {
        ++channel->fRetried;
        // Only whether a string arrived is recorded, because the strings themselves are freed
        // below.
        channel->fGotUser = user ? 1 : 0;
        channel->fGotPassword = password ? 1 : 0;
    }
    // This stands outside the channel test because the strings are taken over even when the
    // channel is null; otherwise they would leak.
    if (user)
        tova_std_vhandle_free(user);
    if (password)
        tova_std_vhandle_free(password);
}
void TSSL_ServerCertConfirm(TSSLConnection* connection, int32_t, intptr_t answer)
{
    if (connection) {
        ++connection->fAnswers;
        connection->fAnswer = answer;
    }
}
// The chosen index goes through the same fields as a confirmation, so it ends up in fAnswer and
// counts in fAnswers.
void TSSL_ClientCertSelect(TSSLConnection* connection, intptr_t index) { TSSL_ServerCertConfirm(connection, 0, index); }
void TScriptDialog_Resume(TScriptDialog* dialog, intptr_t answer, TString text)
{
    if (dialog) {
        ++dialog->fResumed;
        dialog->fAnswer = answer;
        dialog->fGotText = text ? 1 : 0;
    }
    // The text is owned here even without a dialog, so it is freed on both paths.
    if (text)
        tova_std_vhandle_free(text);
}
void TDOMBinding_ResumeOpen(TDOMBinding* binding, intptr_t answer)
{
    if (binding) {
        ++binding->fResumed;
        binding->fAnswer = answer;
    }
}
tova_bool TNSPlugin_StartConfirmed(TNSPluginStartStandin* instance, tova_bool confirmed)
{
    if (instance) {
        ++instance->fStarts;
        instance->fConfirmed = confirmed;
    }
    // The start is reported as successful in either case, even for a null instance or a refused
    // confirmation.
    return 1;
}

}  // namespace tova2
