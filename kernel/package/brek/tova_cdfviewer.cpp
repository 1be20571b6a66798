// The certificate-authority viewer: its server check, the charset of its requests
// and the content of its pages.
#include "package/brek/tova_cdfviewer.h"

#include <cstring>

#include "package/brek/tova_xtvxca.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libssl/tova_cert_decode.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_app.h"

namespace {

// The authority's name as the system is set up; the host may set another.
char gAuthorityName[kCDFViewer_AuthorityNameLength] = {'O', 'P', 'C', 'A', '0', '0', '0', '1'};

// The length of the DER item at `at` (tag, length and body), -1 when it
// does not fit the bytes left; only short and one- or two-byte lengths.
int32_t ItemLength(const uint8_t* at, int32_t left, int32_t* out_header)
{
    if (left < 2)
        return -1;
    int32_t length = at[1];
    int32_t header = 2;
    if (length == 0x81 || length == 0x82) {
        const int32_t bytes = length - 0x80;
        if (left < 2 + bytes)
            return -1;
        length = bytes == 1 ? at[2] : (at[2] << 8) | at[3];
        header += bytes;
    } else if (length > 0x80) {
        return -1;
    }
    *out_header = header;
    return header + length <= left ? header + length : -1;
}

// Whether one attribute of the name is exactly the marker.
bool NameHoldsMarker(const TCertDN& name, const uint8_t* marker)
{
    constexpr uint8_t kSet = 0x31, kSequence = 0x30;
    for (int32_t at = 0; at < name.fLength;) {
        int32_t header = 0;
        const int32_t set = ItemLength(name.fDer + at, name.fLength - at, &header);
        if (set < 0 || name.fDer[at] != kSet)
            return false;
        for (int32_t in = at + header; in < at + set;) {
            int32_t inner = 0;
            const int32_t pair = ItemLength(name.fDer + in, at + set - in, &inner);
            if (pair < 0 || name.fDer[in] != kSequence)
                return false;
            if (pair - inner == kCDFViewer_MarkerLength &&
                std::memcmp(name.fDer + in + inner, marker, kCDFViewer_MarkerLength) == 0)
                return true;
            in += pair;
        }
        at += set;
    }
    return false;
}

constexpr int32_t kCharsets[16] = {4, 1, 0, 9, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32};

}  // namespace

tova_bool TCDFViewer_SetAuthorityName(const char* name, int32_t length)
{
    if (!name || length != kCDFViewer_AuthorityNameLength)
        return tova_false;
    std::memcpy(gAuthorityName, name, sizeof(gAuthorityName));
    return tova_true;
}

void TCDFViewer_AuthorityMarker(uint8_t out[kCDFViewer_MarkerLength])
{
    constexpr uint8_t kHead[] = {0x06, 0x03, 0x55, 0x04, 0x03, 0xA0, 0x0A, 0x13, 0x08};
    std::memcpy(out, kHead, sizeof(kHead));
    std::memcpy(out + sizeof(kHead), gAuthorityName, sizeof(gAuthorityName));
}

int32_t TCDFViewer_IssuedByAuthority(TCertList* list)
{
    TCert* cert = nullptr;
    if (!list || TCertList_Length(list) == 0 || TCertList_BeginDecode(list, 0, &cert) != TOVA_E_OK)
        return -1;
    uint8_t marker[kCDFViewer_MarkerLength];
    TCDFViewer_AuthorityMarker(marker);
    const bool operatorIssued = NameHoldsMarker(cert->fIssuer, marker);
    TCertList_EndDecode(list, cert);
    return operatorIssued ? 1 : 0;
}

uint32_t TCDFViewer_CheckServerCert(TCertList* list)
{
    return TCDFViewer_IssuedByAuthority(list) == 1 ? 0u : uint32_t(TOVA_CERT_VERIFY_FAILED);
}

int32_t TCDFViewer_RequestCharset(int32_t setting)
{
    return setting >= 0 && setting < 16 ? kCharsets[setting] : -1;
}

// ---- The content of the viewer's pages ---------------------------------------------------------

namespace {

void TidyCDFViewerContent(TMultiContent* multi)
{
    auto* content = reinterpret_cast<TCDFViewerContent*>(multi);
    TCDFViewerContent_ClearXtvxca(content);
    TCertList_Delete(content->fCertList);
    content->fCertList = nullptr;
    TViewerContent_Tidy(&content->fBase);
}

// The root document stands for the page shown: its chain makes the pages of
// that server secure.
int32_t CDFViewerRootInfo(TMultiContent* multi, TMultiContentRootInfo* out_info)
{
    auto* content = reinterpret_cast<TCDFViewerContent*>(multi);
    out_info->fURL = TViewerContent_RootDocURL(&content->fBase);
    out_info->fCertList = content->fCertList;
    return TOVA_E_OK;
}

}  // namespace

void TCDFViewerContentClass_Initialize(TCDFViewerContentClass* klass, TBrowser* browser)
{
    ViewerContentClass_Initialize(&klass->fBase, &browser->fContentClass, TBrowser_ItemTree(browser),
                                  &browser->fMultiContentChannel);
    klass->fBase.fBase.fBase.fTidyProc = TidyCDFViewerContent;
    klass->fBase.fBase.fBase.fRootInfoProc = CDFViewerRootInfo;
}

void TCDFViewerContentClass_Finalize(TCDFViewerContentClass* klass) { ViewerContentClass_Finalize(&klass->fBase); }

TCDFViewerContent* TCDFViewerContent_New(TCDFViewerContentClass* klass)
{
    auto* content = static_cast<TCDFViewerContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TCDFViewerContent))));
    if (!content)
        return nullptr;
    if (!TViewerContent_Initialize(&content->fBase, &content->fBase, &klass->fBase)) {
        tova_std_memory_free(content);
        return nullptr;
    }
    content->fItemIndex = -1;
    return content;
}
