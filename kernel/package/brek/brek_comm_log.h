// The operator glue's communication log: each page's HTTP requests and
// responses, kept in the log of the window that loads the page and handed to
// the host once the page is done.
#pragma once

#include <cstdint>

struct CBrowserGlue;
struct TBrowserWindow;
struct THTTPChannelClass;

// Watches the responses of the browser's HTTP channel class.
void BrekCommLog_Observe(CBrowserGlue* glue);
// A window's loads started (the log begins with its location) and ended
// (the log goes to the host).
void BrekCommLog_LoadStarted(CBrowserGlue* glue, TBrowserWindow* window, const char* url);
void BrekCommLog_LoadEnded(CBrowserGlue* glue, TBrowserWindow* window);

// The HTTP side, apart because the host layer's network peers and the HTTP
// module's declare the same C functions over other address types: each
// response of the class is handed on with its URL and its header text.
using TBrekResponseProc = void (*)(void* user, const char* url, int32_t urlLength, const char* header,
                                   int32_t headerLength);
void BrekCommLog_WatchResponses(THTTPChannelClass* klass, TBrekResponseProc proc, void* user);
