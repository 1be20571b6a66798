// Stand-ins of the browser core's procedures the operator package wraps.
#include "package/brek2/package/tova_brek2_neighbours.h"

#include "package/brek2/package/tova_brek2_network.h"
#include "package/brek2/package/tova_browser_brek2.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

int32_t TBrowser_StandardPaneContentArrived(TBrowser* browser, TBrowserPane* pane)
{
    return browser != nullptr && pane != nullptr ? 1 : -1;
}

tova_bool TBrowser_BREK2_IsReloadingAnimation(const TBrowserPane* pane, const TContent* content)
{
    (void)pane, (void)content;
    return tova_false;
}

void TContent_Truncate(TContent* content, int32_t length)
{
    if (content != nullptr && content->fSpec != nullptr) content->fSpec->fCore->fContentLength = length;
}

void TBrowser_BREK2_StopDocument(TBrowserPane* pane)
{
    if (pane != nullptr) TBrowserPane_StopAll(pane, TOVA_PANE_STOP_BUILD);
}

char* WWWUtil_ConvertDocText(const char* text, int32_t length, TBrowserPane* pane, int32_t charset)
{
    (void)pane, (void)charset;
    if (length < 0 || (text == nullptr && length > 0)) return nullptr;
    char* block = static_cast<char*>(tova_std_memory_alloc(length + 1));
    if (block == nullptr) return nullptr;
    if (length > 0) tova_mem_copy(block, text, length);
    block[length] = 0;
    return block;
}

void BREK2HTMLDebugDumpPeer(int32_t kind, const char* element, int32_t element_length, const char* attribute,
                            int32_t attribute_length, const char* value, int32_t value_length)
{
    tovaDebugPrintfPeer("nxHTML %d: <%.*s %.*s=\"%.*s\">\n", int(kind), int(element != nullptr ? element_length : 0),
                        element != nullptr ? element : "", int(attribute != nullptr ? attribute_length : 0),
                        attribute != nullptr ? attribute : "", int(value != nullptr ? value_length : 0),
                        value != nullptr ? value : "");
}

TBrek2ProxyDate* TBrowser_BREK2_ProxyDate(TBrowser* browser)
{
    static TBrek2ProxyDate sProxyDate{};
    if (browser == nullptr) return nullptr;
    return browser->fBrek2 != nullptr ? &browser->fBrek2->fProxyDate : &sProxyDate;
}

const char* TBrowser_BREK2_ChannelRequestHeader(const THTTPChannel*, int32_t* out_length)
{
    if (out_length != nullptr) *out_length = 0;
    return nullptr;
}

tova_bool TBrowser_BREK2_IsPPVRequest(TBrowser*, TFixedString) { return tova_false; }

void TBrowser_BREK2_AttachBrowserStreams(TBrowser*) {}

}  // namespace tova2
