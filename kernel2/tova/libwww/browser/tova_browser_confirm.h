// Request confirmation hooks: the browser's procedures in the HTTP stream
// class's slots, asked before a request goes out, when it is redirected and
// when the server wants credentials; and the steps that let a waiting
// request go on, follow or refuse a redirect, retry with credentials or fail
// once the host has answered.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libwww/browser/tova_browser_netstore_neighbours.h"

namespace tova2 {

// What a waiting request waits for (the other bits are the network's request states).
enum : uint32_t {
    THTTPREQ_STARTING = 0x2,
    THTTPREQ_CONNECTING = 0x4,
    THTTPREQ_SENDING = 0x8,
    THTTPREQ_WAIT_SEND = 0x10,
    THTTPREQ_WAIT_REDIRECT = 0x20,
    THTTPREQ_WAIT_AUTH = 0x40,
    THTTPREQ_AUTHENTICATING = 0x2000,
};
// Load flags of a history move or reload that sends a POST again.
inline constexpr uint32_t THTTPREQ_LOAD_REPOST = 0xF0000;
inline constexpr int32_t THTTPREQ_ERROR_REDIRECT_REFUSED = -180;

void THTTPStreamClass_SetSendHook(THTTPStreamClass* self, void* proc, TBrowser* browser);
void THTTPStreamClass_SetRedirectHook(THTTPStreamClass* self, void* proc, TBrowser* browser);
void THTTPStreamClass_SetAuthHook(THTTPStreamClass* self, void* proc, TBrowser* browser);
void THTTPStreamClass_SetFourthHook(THTTPStreamClass* self, void* proc, TBrowser* browser);
// At the browser's tear-down: the cache, the stream settings and the two owned strings go.
void THTTPStreamClass_Tidy(THTTPStreamClass* self);

tova_bool THTTPRequest_IsReposting(const THTTPRequest* request);
void THTTPRequest_SendGoOn(THTTPRequest* request);
void THTTPRequest_SendCancel(THTTPRequest* request);
// Follows to `new_url` (a reference is taken) with `method`; nil refuses.
void THTTPRequest_FollowRedirect(THTTPRequest* request, int32_t method, TFixedString new_url);
void THTTPRequest_RefuseRedirect(THTTPRequest* request);
// The strings pass to the stream.
void THTTPRequest_SetCredentials(THTTPRequest* request, TString user, TString password, intptr_t challenge,
                                 intptr_t realm, intptr_t value);
void THTTPRequest_CancelAuth(THTTPRequest* request);

}  // namespace tova2
