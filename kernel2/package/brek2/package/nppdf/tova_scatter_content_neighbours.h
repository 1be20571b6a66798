// What the sparse content cache asks of the network's contents, requests and
// the browser window's progress, in one place: the content records are the
// browser's content stand-in until the network's own are folded in, and no
// request path that carries extra header lines is linked into the kernels
// yet. The opener and the progress count are procedures that the viewer (or
// a test) sets; the defaults refuse to open and count nothing.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;
struct TContent;

struct TScatterContentNet {
    // Sets up a request for the browser (flags 0x40200800, method 1, no
    // referer, character set 0, no post data) with the "Range:" value (nil
    // none) and the "If-Unmodified-Since:" value (nil none; failing to add it
    // is ignored) and opens a content for it; 0, or a negative code.
    int32_t (*fOpen)(TBrowser* browser, TFixedString url, const char* range, TString validator, TContent** out);
    // Counts the content in (+1) or out (-1) of the document progress of the
    // pane's browser window.
    void (*fProgress)(TBrowserPane* pane, TContent* content, int32_t delta);
    // Stops a transfer that is still running (nothing for a done content).
    void (*fAbort)(TContent* content);
    // A second content over the same response, nil without memory.
    TContent* (*fDuplicate)(TContent* content);
    void (*fRelease)(TContent* content);
};

// The procedures in force; never nil.
extern const TScatterContentNet* gTova2ScatterContentNet;
extern const TScatterContentNet kTova2ScatterContentNetDefault;

// What the cache reads of a response.
int32_t TScatterNet_StatusCode(const TContent* content);  // -1 without a status line
tova_bool TScatterNet_IsDone(const TContent* content);
tova_bool TScatterNet_HasNetworkError(const TContent* content);
// State bits: 1 done, 8 body data has begun; low three bits 1: finished normally.
uint32_t TScatterNet_State(const TContent* content);
int32_t TScatterNet_CurrentLength(const TContent* content);
int32_t TScatterNet_ContentLength(const TContent* content);  // announced, -1 none
tova_vhandle TScatterNet_Data(const TContent* content);      // nil without a body
tova_bool TScatterNet_IsRedirected(const TContent* content);
TFixedString TScatterNet_FinalURL(const TContent* content);

}  // namespace tova2
