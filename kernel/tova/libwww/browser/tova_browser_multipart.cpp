// Browser core: showing a part of a multipart or message content.
#include "tova/libwww/browser/tova_browser_multipart.h"

#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_multipart.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

constexpr int32_t kError_UnknownRelatedType = -596;

// A related content names its root by the start parameter: the part of that
// identifier, else whatever that URL is.
int32_t OpenStart(TBrowser* browser, TMultipartMIME* container, TContent* content, TContent** part)
{
    const int32_t length = int32_t(std::strlen(container->fStart));
    const uint32_t flags = content->fRequestFlag & 0xFFF000u;
    int32_t result = TMultipartMIME_OpenPartByID(container, container->fStart, length, flags, part);
    if (result != TOVA_E_NOTFOUND)
        return result;
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    const TURLString url = FixedString_NewSS(container->fStart, length);
    if (!url)
        return TOVA_E_NOMEM;
    TContentRequest request;
    result = TContentRequest_InitWithURL(&request, &browser->fContentClass, flags, TOVA_CONTENT_METHOD_GET,
                                         tova_handle_nil, url, TOVA_CHARSET_UTF_8, content);
    if (result == TOVA_E_OK) {
        result = TMultipartMIME_OpenRequest(container, &request, part);
        TContentRequest_Tidy(&request);
    }
    (void)TFixedString_Delete(url);
    return result;
}

int32_t OpenRelated(TBrowser* browser, TMultipartMIME* container, TContent* content, TContent** part)
{
    if (container->fStart[0])
        return OpenStart(browser, container, content, part);
    const uint32_t flags = content->fRequestFlag & 0xFFF000u;
    if (!container->fType[0])
        return TMultipartMIME_OpenRootPart(container, flags, part);
    const int32_t type = MIMEInfo_IDFindByX(&browser->fMIMEInfo, container->fType,
                                            int32_t(std::strlen(container->fType)), TOVA_MIMEFIND_NAME);
    if (type < 0) {
        if (TContentSpec* spec = TContent_ContentSpec(content))
            spec->fErrorCode = kError_UnknownRelatedType;
        return TOVA_E_GENERIC;
    }
    return TMultipartMIME_OpenPartOfType(container, type, flags, part);
}

}  // namespace

tova_bool TBrowser_IsMultipartType(int32_t type)
{
    return type == TOVA_MIMEID_RFC822 || type == TOVA_MIMEID_MULTIPART_MIXED ||
                   type == TOVA_MIMEID_MULTIPART_RELATED || type == TOVA_MIMEID_MULTIPART_ALTERNATIVE
               ? tova_true
               : tova_false;
}

int32_t TBrowser_MultipartHandler(TBrowser* browser, TContent* content, TBrowserPane* pane)
{
    if (!(TContent_CheckDone(content) & TOVA_CONTENT_DONE))
        return TOVA_E_WOULDBLOCK;
    // A load that ended without its whole body has no parts to show.
    if (!TContent_IsComplete(content))
        return TContent_ErrorCode(content) < 0 ? TContent_ErrorCode(content) : TOVA_E_GENERIC;
    TMultipartMIME* container = nullptr;
    int32_t result = TMultipartMIME_New(&browser->fMIMEInfo, content, &container);
    if (result != TOVA_E_OK)
        return result;
    TContent* part = nullptr;
    if (TContent_ContentType(content) == TOVA_MIMEID_MULTIPART_RELATED)
        result = OpenRelated(browser, container, content, &part);
    else
        result = TMultipartMIME_OpenRootPart(container, content->fRequestFlag & 0xFFF000u, &part);
    if (result != TOVA_E_OK) {
        TMultipartMIME_Delete(container);
        return result;
    }
    TBrowserPane_DropContainer(pane);
    pane->fContainer = container;
    TBrowserPane_SetContent(pane, part);
    pane->fContainerNext = part;
    return TOVA_E_WOULDBLOCK;
}

void TBrowserPane_DropContainer(TBrowserPane* pane)
{
    TMultipartMIME_Delete(pane->fContainer);
    if (pane->fContainerContent)
        TContent_Delete(pane->fContainerContent);
    pane->fContainer = nullptr;
    pane->fContainerContent = nullptr;
    pane->fContainerNext = nullptr;
}

int32_t TBrowserPane_OpenContainerPart(TBrowserPane* pane, TContentRequest* request, TContent** out_content)
{
    *out_content = nullptr;
    if (!pane || !pane->fContainer)
        return TOVA_E_NOTFOUND;
    return TMultipartMIME_OpenRequestPart(pane->fContainer, request, out_content);
}

void TBrowserPane_SwitchContainer(TBrowserPane* pane, TContent* next)
{
    if (!pane->fContainer)
        return;
    if (!next || next != pane->fContainerNext) {
        TBrowserPane_DropContainer(pane);
        return;
    }
    pane->fContainerNext = nullptr;
    // The container's content leaves the pane's hands but must outlive the container.
    if (!pane->fContainerContent && pane->fPageContent == pane->fContainer->fContent) {
        pane->fContainerContent = pane->fPageContent;
        pane->fPageContent = nullptr;
    }
}
