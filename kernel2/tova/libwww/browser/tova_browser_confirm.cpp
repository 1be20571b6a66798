// Request confirmation hooks and the steps of a waiting request.
#include "tova/libwww/browser/tova_browser_confirm.h"

#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {

// Like the three setters below, this replaces the whole slot, so the procedure and its browser
// change together.
void THTTPStreamClass_SetSendHook(THTTPStreamClass* self, void* proc, TBrowser* browser)
{
    self->fSendHook = THTTPHookSlot{proc, browser};
}

void THTTPStreamClass_SetRedirectHook(THTTPStreamClass* self, void* proc, TBrowser* browser)
{
    self->fRedirectHook = THTTPHookSlot{proc, browser};
}

void THTTPStreamClass_SetAuthHook(THTTPStreamClass* self, void* proc, TBrowser* browser)
{
    self->fAuthHook = THTTPHookSlot{proc, browser};
}

void THTTPStreamClass_SetFourthHook(THTTPStreamClass* self, void* proc, TBrowser* browser)
{
    self->fFourthHook = THTTPHookSlot{proc, browser};
}

void THTTPStreamClass_Tidy(THTTPStreamClass* self)
{
    HTTPCache_Finalize(self);
    HTTPStream_Finalize(self);
    // Freed strings are set to nil, so a second pass over them frees nothing.
    for (TString& owned : self->fOwned) {
        if (owned)
            tova_std_vhandle_free(owned);
        owned = tova_vhandle_nil;
    }
}

// Any one of the four repost bits is enough: load flags 0x20000 masked with 0xF0000 give 0x20000.
// A POST without data does not count.
tova_bool THTTPRequest_IsReposting(const THTTPRequest* request)
{
    return request->fMethod == THTTP_METHOD_POST && request->fPostData &&
                   (request->fLoadFlags & THTTPREQ_LOAD_REPOST) != 0
               ? tova_true
               : tova_false;
}

// Clears the one wait bit and keeps the others, so flags 0x1A become 0x0A.
void THTTPRequest_SendGoOn(THTTPRequest* request) { request->fFlags &= ~uint32_t(THTTPREQ_WAIT_SEND); }

void THTTPRequest_SendCancel(THTTPRequest* request)
{
    request->fFlags &= ~uint32_t(THTTPREQ_WAIT_SEND);
    // The error state is set before the failure step runs on the request.
    request->fErrorState = -1;
    THTTPRequest_Fail(request);
}

namespace {

// Marks the refusal without resuming the timer or closing the request; both are left to the
// callers.
void Refuse(THTTPRequest* request)
{
    if (request->fContent)
        request->fContent->fError = THTTPREQ_ERROR_REDIRECT_REFUSED;
    request->fFlags &= ~uint32_t(THTTPREQ_WAIT_REDIRECT);
    request->fErrorState = -1;
}

}  // namespace

// The method is stored even when a nil address leads to a refusal. The timer is resumed on both
// paths.
void THTTPRequest_FollowRedirect(THTTPRequest* request, int32_t method, TFixedString new_url)
{
    request->fMethod = method;
    if (request->fContent)
        request->fContent->fMethod = method;
    if (new_url) {
        request->fFlags &= ~uint32_t(THTTPREQ_WAIT_REDIRECT);
        if (request->fContent) {
            const TFixedString old = request->fContent->fURL;
            // The new reference is taken before the old one is given back, so the string survives
            // if both are the same handle.
            request->fContent->fURL = FixedString_NewFS(new_url);
            if (old)
                (void)TFixedString_Delete(old);
        }
        // Only a POST carries its data on to the new address.
        if (method != THTTP_METHOD_POST && request->fPostData) {
            tova_std_vhandle_free(request->fPostData);
            request->fPostData = tova_vhandle_nil;
            request->fPostReset = -1;
        }
        request->fFlags |= THTTPREQ_STARTING | THTTPREQ_CONNECTING;
    } else {
        Refuse(request);
    }
    THTTPStream_ResumeTimer(request->fStream);
}

void THTTPRequest_RefuseRedirect(THTTPRequest* request)
{
    Refuse(request);
    THTTPStream_ResumeTimer(request->fStream);
    // Closing comes last, after the flags, error state and timer have been dealt with.
    THTTPRequest_Close(request);
}

// Clears four bits, 0x204A in all, and leaves the error state as it is.
void THTTPRequest_CancelAuth(THTTPRequest* request)
{
    request->fFlags &= ~uint32_t(THTTPREQ_STARTING | THTTPREQ_SENDING | THTTPREQ_WAIT_AUTH | THTTPREQ_AUTHENTICATING);
    THTTPStream_ResumeTimer(request->fStream);
}

void THTTPRequest_SetCredentials(THTTPRequest* request, TString user, TString password, intptr_t challenge,
                                 intptr_t realm, intptr_t value)
{
    if (HTTPStream_SetUserPassX(request->fStream, user, password, challenge, realm, value) == TOVA_E_OK) {
        // Just the wait bit is cleared on success, so the other authentication and progress bits
        // stay set for the retry.
        request->fFlags &= ~uint32_t(THTTPREQ_WAIT_AUTH);
        THTTPStream_ResumeTimer(request->fStream);
        return;
    }
    // A refusal is a cancel, which resumes the timer itself.
    THTTPRequest_CancelAuth(request);
}

}  // namespace tova2
