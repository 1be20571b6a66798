// The operator gateway's settings of the kernel's HTTP stream class, and
// the body length a content's HTTP stream announced.
#include "package/brek2/package/tova_browser_brek2_http.h"

#include "application/win32/net/hostnet_Peers.h"
#include "package/brek2/package/tova_brek2_network.h"
#include "package/brek2/package/tova_browser_brek2.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libinet/http/tova_http_channel.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/browser/tova_content_standin.h"

// The socket peers belong to the host layer, which not every program has.
#pragma weak tovaTCPSetWakeUpCallbackPeer

namespace tova2 {

namespace {

constexpr int32_t kRequestHeaders[] = {3, 15, 18, 20, 21, 29, 47, 51};
constexpr int32_t kResponseHeaders[] = {0, 1, 2, 3, 5, 33, 34, 39, 47, 51, 53};

// The stream class's hook over the package's reader of CONNECT answers.
int32_t ConnectResponseHook(http::THTTPStream*, const char* header, int32_t length, void* browser)
{
    return TBrowser_BREK2_ConnectResponse(static_cast<TBrowser*>(browser), header, length);
}

}  // namespace

// ---- Stream length ----------------------------------------------------------------------

int32_t TBrowser_BREK2_StreamLength(const TContent* content)
{
    const TContentSpec* spec = content ? content->fSpec : nullptr;
    if (!spec || !spec->fChannel || !spec->fChannelState || !spec->fURL)
        return -1;
    if (!TURLString_IsHTTP(spec->fURL) && !TURLString_IsHTTPS(spec->fURL))
        return -1;
    const auto* channel = reinterpret_cast<const http::THTTPChannel*>(spec->fChannelState);
    if (channel->fSelf != channel || !channel->fStream)
        return -1;
    // The stream's length word holds an announcement only once the header came.
    if (!http::THTTPStream_IsHeaderReceived(channel->fStream))
        return -1;
    return http::THTTPStream_GetContentLength(channel->fStream);
}

// ---- HTTP stream settings -------------------------------------------------------------

tova_bool TBrowser_BREK2_SetupHTTPClass(http::HTTPStream* klass)
{
    if (!klass)
        return tova_false;
    klass->fFlags &= ~http::kHTTPClass_ProxyConnection;
    (void)http::HTTPStream_SetDefaultHeaders(klass, "", 0);  // empty: nothing to allocate
    http::THTTPHeaderMask request{}, response{};
    http::HTTPStream_FillHeaderMask(request, tova_false);
    http::HTTPStream_FillHeaderMask(response, tova_false);
    for (const int32_t token : kRequestHeaders)
        http::HTTPStream_SetHeaderMaskBit(request, token, tova_true);
    for (const int32_t token : kResponseHeaders)
        http::HTTPStream_SetHeaderMaskBit(response, token, tova_true);
    http::HTTPStream_SetHeaderMasks(klass, request, response);
    return tova_true;
}

tova_bool TBrowser_BREK2_SetupHTTPStream(http::HTTPStream* klass)
{
    if (!klass)
        return tova_false;
    // The one allocation comes first, so that failing it changes nothing.
    const TFixedString host = FixedString_NewCS(TOVA_BREK2_GATEWAY_HOST);
    if (!host)
        return tova_false;
    (void)TBrowser_BREK2_SetupHTTPClass(klass);

    klass->fMaxRequestHeader = TOVA_BREK2_MAX_REQUEST_HEADER;
    klass->fMaxRequestBody = TOVA_BREK2_MAX_POST_DATA;

    // The class takes a reference of its own; no list of hosts reached directly.
    (void)http::HTTPStream_SetProxy(klass, host, TOVA_BREK2_GATEWAY_HTTP_PORT, TOVA_BREK2_GATEWAY_HTTPS_PORT, nullptr);
    TFixedString_Delete(host);
    klass->fFlags |= http::kHTTPClass_UseProxy | http::kHTTPClass_HTTP11OverProxy;

    klass->fConnectTimeout = -1;
    klass->fReadTimeout = TOVA_BREK2_READ_TIMEOUT;
    klass->fWriteTimeout = TOVA_BREK2_WRITE_TIMEOUT;
    klass->fPool.fKeepAliveCap = TOVA_BREK2_KEEP_ALIVE_TIME;
    http::HTTPStream_SetCookieMode(klass, TOVA_BREK2_COOKIE_MODE, klass->fCookies.fHostProc,
                                   klass->fCookies.fHostArgument);
    if (&tovaTCPSetWakeUpCallbackPeer != nullptr)
        (void)tovaTCPSetWakeUpCallbackPeer(http::HTTPStream_WakeUpByTCP, klass);
    return tova_true;
}

tova_bool TBrowser_BREK2_AttachHTTPStream(TBrowser* browser, http::HTTPStream* klass)
{
    const bool older = browser && browser->fBrek2 && browser->fBrek2->fOlderRules;
    if (!browser || !(older ? TBrowser_BREK2_SetupHTTPClass(klass) : TBrowser_BREK2_SetupHTTPStream(klass)))
        return tova_false;
    http::HTTPStream_SetConnectResponseHook(klass, ConnectResponseHook, browser);
    return tova_true;
}

void TBrowser_BREK2_StopKeepAlive(http::THTTPStream* stream)
{
    if (!stream)
        return;
    stream->fFlags &= ~http::kHTTPStream_KeepAlive;
    stream->fKeepAliveTimeout = 0;
    stream->fKeepAliveMax = 0;
    if (stream->fPoolDesc >= 0)
        http::THTTPStreamPool_SetKeepAlive(&stream->fClass->fPool, stream->fPoolDesc, tova_false, 0, 0);
}

}  // namespace tova2
