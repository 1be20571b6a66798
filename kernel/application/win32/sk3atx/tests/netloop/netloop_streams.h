// The browser's HTTP streams for the loop tests, reached through a file of
// their own: the network's declarations of the host peers and the host
// layer's own may not meet in one file.
#pragma once

#include <cstdint>

struct TBrowser;

// One of the connection time-outs (0 connect, 1 response, 2 request).
void NetLoop_SetTimeout(TBrowser* browser, int32_t kind, int32_t ms);
// How many connections the pool may hold at once (1 to 4).
void NetLoop_SetMaxConnections(TBrowser* browser, int32_t count);
// Names are asked of the name server at 127.0.0.1 on `port`.
void NetLoop_UseNameServer(TBrowser* browser, int32_t port);
