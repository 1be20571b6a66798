// Operator package: when operator content is whole, and what becomes of a
// content arriving in a pane, by the rules of the generation's handsets.
#include <cstring>

#include "generation.h"
#include "package/brek/tova_browser_brek.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_winimage.h"

namespace {

uint32_t LittleWord(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool EndsWith(const char* bytes, int32_t length, const char* tail, int32_t tailLength)
{
    return length >= tailLength && std::memcmp(bytes + length - tailLength, tail, size_t(tailLength)) == 0;
}

}  // namespace

tova_bool TBrowser_BREK_IsImageStructureComplete(int32_t type, const char* bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return tova_false;
    switch (type) {
    case TOVA_MIMEID_GIF:
    case kBrekMIME_Image:
        return length >= 7 && bytes[length - 1] == 0x3B ? tova_true : tova_false;
    case TOVA_MIMEID_JPEG: return length >= 4 && EndsWith(bytes, length, "\xFF\xD9", 2) ? tova_true : tova_false;
    // The end chunk has no data: its length word, its name and its check word.
    case TOVA_MIMEID_PNG:
        return length >= 20 && std::memcmp(bytes + length - 12, "\0\0\0\0IEND", 8) == 0 ? tova_true : tova_false;
    case TOVA_MIMEID_BMP:
        return length >= 6 && bytes[0] == 'B' && bytes[1] == 'M' && LittleWord(bytes + 2) == uint32_t(length)
                   ? tova_true
                   : tova_false;
    // A compressed movie's header gives its size unpacked: no measure of the bytes.
    case TOVA_MIMEID_FLASH:
        return length >= 8 && std::memcmp(bytes, "FWS", 3) == 0 && LittleWord(bytes + 4) == uint32_t(length)
                   ? tova_true
                   : tova_false;
    default: return tova_false;
    }
}

tova_bool TBrowser_BREK2_IsContentComplete(const TContent* content)
{
    if (!content || !content->fContentSpec)
        return tova_false;
    const int32_t announced = TContent_ContentLength(content);
    if (announced >= 0 && TContent_CurrentLength(content) == announced)
        return tova_true;
    const int32_t type = TContent_ContentType(content);
    const bool picture = type == TOVA_MIMEID_GIF || type == TOVA_MIMEID_JPEG;
    if (!picture && Kernel_Generation().fContentCompleteRule == kContentComplete_ImagesOnly)
        return tova_false;
    const TContentBody body(content);
    return TBrowser_BREK_IsImageStructureComplete(type, body.Bytes(), body.Length());
}

int32_t TBrowser_BREK_PaneArrival(TBrowserPane* pane, TContent* content, TBrowserPaneDispatchProc dispatch)
{
    if (Kernel_Generation().fPaneArrivalRule == kPaneArrival_Brek081)
        return TBrowser_BREK_PaneArrival_Brek081(pane, content, dispatch);
    return dispatch(pane) ? 1 : 0;
}

int32_t TBrowser_BREK_PaneArrival_Brek081(TBrowserPane* pane, TContent* content, TBrowserPaneDispatchProc dispatch)
{
    constexpr int32_t kMultipartByteRanges = 28;
    constexpr int32_t kOperatorType10027 = 10027;
    TBrowser* browser = TBrowserPane_Browser(pane);
    if (!browser || !content)
        return -1;
    int32_t type = TContent_ContentType(content);
    if (type == kMultipartByteRanges) {
        TContent_SetContentType(content, TOVA_MIMEID_TEXT_PLAIN, tova_true);
        type = TOVA_MIMEID_TEXT_PLAIN;
    }
    const int32_t status = TContent_StatusCode(content);
    const bool done = TContent_CheckDone(content) != 0;
    const bool errorStatus = status >= 0 && status != 200;
    const bool empty = TContent_CurrentLength(content) <= 0;
    if (done && errorStatus && empty) {
        if (!(TContent_By(content) & TOVA_CONTENT_BY_HISTORY))
            return -1;
        if (TContentSpec* spec = TContent_ContentSpec(content); spec && spec->fErrorCode == TOVA_CONTENT_E_EMPTYSTATUS)
            TContentSpec_SetErrorCode(spec, 0);
    }
    switch (status) {
    case 100:
    case 301:
    case 302:
    case 401: return -1;
    case 205: TBrowser_PaneResetForm(browser, pane); return -1;
    default: break;
    }
    // A related multipart stays the core's to show: the handsets re-typed it
    // by the operator's multipart sniffing, which this package does not have
    // (without it every such page would read as text).
    switch (type) {
    case kBrekMIME_AppDescriptor:
    case kBrekMIME_AppData:
    case kBrekMIME_UCFPackage:
    case kOperatorType10027:
        // An error page served under the type: what its bytes are decides.
        if (done && errorStatus && !empty && browser->fContentClass.fSniffer) {
            TContent_SetContentType(content, TOVA_MIMEID_UNKNOWN, tova_false);
            browser->fContentClass.fSniffer->fSniff(browser->fContentClass.fSniffer, content);
        }
        break;
    default: break;
    }
    return dispatch(pane) ? 1 : 0;
}

