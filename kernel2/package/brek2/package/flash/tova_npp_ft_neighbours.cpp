// Stand-ins of the plug-in host's and the browser's services the FlashTiny
// plug-in needs before they are built.
#include "package/brek2/package/flash/tova_npp_ft_neighbours.h"

#include <cstring>

#include "package/brek2/package/flash/tova_npp_ft.h"

namespace tova2 {

namespace {
// Passes the plug-in's URL requests to one procedure shared by all instances, and answers its
// other questions with constants or, for the status, from the stream's header text. Until
// TNPNFunc_SetRequestProc has set a procedure, both kinds of request fail with the generic error.
TNPNFunc_RequestProc gRequest = nullptr;
}

void TNPNFunc_SetRequestProc(TNPNFunc_RequestProc proc) { gRequest = proc; }

NPError TNPNFunc_GetURL(NPP npp, const char* url, const char* target)
{
    // A length of 0 with null data tells the procedure there is no body.
    return gRequest ? gRequest(npp, url, target, 0, nullptr) : NPError(NPERR_GENERIC_ERROR);
}

NPError NPN_PostURL(NPP npp, const char* url, const char* target, uint32_t length, const char* data, NPBool)
{
    tovaDebugPrintfPeer("NPN_PostURL url = %s, target = %s", url ? url : "", target ? target : "");
    return gRequest ? gRequest(npp, url, target, length, data) : NPError(NPERR_GENERIC_ERROR);
}

void TNPNFunc_CloseNPStream(NPP, NPStream*, NPError) {}

int32_t TNPNFunc_StreamStatus(NPP, const NPStream* stream)
{
    const char* h = stream ? stream->headers : nullptr;
    if (!h || std::strncmp(h, "HTTP/", 5) != 0) return 0;
    const char* space = std::strchr(h, ' ');
    int32_t status = 0;
    // "HTTP/1.1 404 Not Found" gives 404; without a space the scan starts at a letter and gives 0.
    // The bound stops a long run of digits before it could overflow.
    for (const char* p = space ? space + 1 : h; p && *p >= '0' && *p <= '9' && status < 1000; ++p)
        status = status * 10 + (*p - '0');
    return status;
}

int32_t TNPNFunc_StreamContentType(NPP, const NPStream*) { return kFlashTiny_SWFContentType; }

tova_bool TContent_HasErrorStatus(const TContent*) { return tova_false; }

tova_bool TPageDepot_RefusesPlugins(const TPageDepot*) { return tova_false; }

const TWWWPixelMap* TBrowserPane_IconImage(TBrowserPane*, int32_t) { return nullptr; }

}  // namespace tova2
