// What the operator package's leaf services need of the browser core that
// the core does not give yet, in its simplest working form.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

struct TBrowser;
struct TBrowserPane;

// The core's own decision on a pane's newly arrived content: 1 when the
// pane takes it, -1 when it keeps its current content. Until the core has
// one, every content that reaches it is taken.
int32_t TBrowser_StandardPaneContentArrived(TBrowser* browser, TBrowserPane* pane);

struct TContent;

// What the page-size limit asks of neighbours not built yet, each in its
// simplest working form: whether a content is an animation of an animation
// pane being reloaded (never yet); a sub-content cut to the bytes left (its
// announced length); the pane's own document stopped where it is (its page
// stops being built).
tova_bool TBrowser_BREK2_IsReloadingAnimation(const TBrowserPane* pane, const TContent* content);
void TContent_Truncate(TContent* content, int32_t length);
void TBrowser_BREK2_StopDocument(TBrowserPane* pane);

// The document's text in the kernel's text form: a new NUL-terminated
// block (tova_std_memory_free), nil when memory runs out. Until the core
// converts between the document's set and its own, the bytes are copied.
char* WWWUtil_ConvertDocText(const char* text, int32_t length, TBrowserPane* pane, int32_t charset);

// The host's log of what the dialect filter dropped: kind 0 an unknown
// element, 1 an unknown attribute, 2 a removed attribute and its value.
void BREK2HTMLDebugDumpPeer(int32_t kind, const char* element, int32_t element_length, const char* attribute,
                            int32_t attribute_length, const char* value, int32_t value_length);

struct TBrek2ProxyDate;

// The proxy date the package's members of the browser keep; a browser the
// package is not attached to shares one record.
TBrek2ProxyDate* TBrowser_BREK2_ProxyDate(TBrowser* browser);

struct THTTPChannel;

// The raw header of the request a channel holds (nil: none kept), and
// whether a request is the pay-per-view downloader's. Until the channel
// keeps its request's header and the downloader is built: none, and never.
const char* TBrowser_BREK2_ChannelRequestHeader(const THTTPChannel* channel, int32_t* out_length);
tova_bool TBrowser_BREK2_IsPPVRequest(TBrowser* browser, TFixedString url);

// Step 17 of the set-up: TBrowser_BREK2_AttachHTTPStream on the kernel's
// HTTP stream class the browser's requests go through. The browser reaches
// the network through its stand-in stream class alone until the HTTP
// channel with its stream class is in the kernel: nothing to attach yet.
void TBrowser_BREK2_AttachBrowserStreams(TBrowser* browser);

}  // namespace tova2
