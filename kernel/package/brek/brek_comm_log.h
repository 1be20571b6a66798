// The operator glue's communication log: each page's HTTP requests and
// responses, kept in the log of the window that loads the page and handed to
// the host once the page is done.
#pragma once

#include <cstdint>

struct CBrowserGlue;
struct TBrowserWindow;
struct THTTPChannelClass;

// Watches the requests and responses of the browser's HTTP channel class.
void BrekCommLog_Observe(CBrowserGlue* glue);
// A window's loads started (the log begins with its location) and ended
// (the log goes to the host).
void BrekCommLog_LoadStarted(CBrowserGlue* glue, TBrowserWindow* window, const char* url);
void BrekCommLog_LoadEnded(CBrowserGlue* glue, TBrowserWindow* window);
// A load of the window's page failed: its log says so rather than "No error".
void BrekCommLog_LoadFailed(CBrowserGlue* glue, TBrowserWindow* window);

// The HTTP side, apart because the host layer's network peers and the HTTP
// module's declare the same C functions over other address types. Each
// request the class's channels write is handed on with its URL, its text and
// its POST body (nil without one), each response with its URL and header
// text; `requester` is who asked for the content (a core window, nil when
// unknown), to be compared only.
using TBrekRequestProc = void (*)(void* user, const void* requester, const char* url, int32_t urlLength,
                                  const char* request, int32_t requestLength, const char* body, int32_t bodyLength);
using TBrekResponseProc = void (*)(void* user, const void* requester, const char* url, int32_t urlLength,
                                   const char* header, int32_t headerLength);
void BrekCommLog_WatchChannels(THTTPChannelClass* klass, TBrekRequestProc request, TBrekResponseProc response,
                               void* user);
