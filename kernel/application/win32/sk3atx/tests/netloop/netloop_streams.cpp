/*
 * Writes test settings straight into the stream class inside the browser's HTTP channel, so the
 * browser and its channel must exist before a call.
 */
#include "netloop_streams.h"

#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libwww/browser/tova_browser.h"

void NetLoop_SetTimeout(TBrowser* browser, int32_t kind, int32_t ms)
{
    browser->fHTTPChannel->fStreamClass.fTimeout[kind] = ms;
}

void NetLoop_SetMaxConnections(TBrowser* browser, int32_t count)
{
    browser->fHTTPChannel->fStreamClass.fPool.fMaxStreams = count;
}

void NetLoop_UseNameServer(TBrowser* browser, int32_t port)
{
    TInetAddress loopback{};
    // The bytes between stay zero from the initialiser, giving 127.0.0.1.
    loopback.fFamily = 4;
    loopback.fBytes[0] = 127;
    loopback.fBytes[3] = 1;
    HTTPStreamClass* streams = &browser->fHTTPChannel->fStreamClass;
    HTTPStream_SetDNSServer(streams, &loopback, nullptr);
    HTTPStream_SetDNSPort(streams, port);
}
