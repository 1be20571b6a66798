// Browser core: showing a part of a multipart or message content.
#include "tova/libwww/browser/tova_browser_multipart.h"

#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

constexpr int32_t kError_UnknownRelatedType = -596;
constexpr int32_t kHeaderContentType = 51;

// The start and type parameters of a multipart/related content, copied out
// of its locked header (empty when not given).
struct RelatedParams {
    char fStart[256];
    char fType[256];
};

void CopyParam(TTextSlice value, char (&to)[256])
{
    int32_t n = value.len < int32_t(sizeof(to)) - 1 ? value.len : int32_t(sizeof(to)) - 1;
    if (n < 0)
        n = 0;
    std::memcpy(to, value.s, size_t(n));
    to[n] = '\0';
}

// The Content-Type of the content's response header: the multi-content
// reads no content without one.
void ReadRelatedParams(TContent* content, RelatedParams* out)
{
    out->fStart[0] = out->fType[0] = '\0';
    TContentSpec* spec = TContent_ContentSpec(content);
    int32_t offset = 0;
    int32_t length = 0;
    if (!spec || !spec->fCoreSpec->fHeader ||
        !TContentSpec_FindHTTPHeader(spec, nullptr, kHeaderContentType, &offset, &length))
        return;
    TovaLocked<const char, TString> header(spec->fCoreSpec->fHeader);
    TInetMultipartType type{{header.get() + offset, length}, {}, {}, {}};
    if (header.get() && tova_inet_parse_multipart_type(&type)) {
        CopyParam(type.fStart, out->fStart);
        CopyParam(type.fType, out->fType);
    }
}

int32_t OpenPartByURL(TMultiContent* multi, TContent* content, TURLString url, TContent** part)
{
    return TMIMEMPContent_OpenPart(multi, content, -1, -1, url, part);
}

// A related content names its root by the start parameter: the part of
// that Content-ID (or location), else the part the container finds for
// that URL.
int32_t OpenStart(TBrowser* browser, TMultiContent* multi, TContent* content, const char* start, TContent** part)
{
    int32_t length = int32_t(std::strlen(start));
    const char* id = start;
    if (length >= 3 && id[0] == '<' && id[length - 1] == '>') {
        ++id;
        length -= 2;
    }
    // The parameter was cut to fit its buffer, so the "cid:" URL fits this one.
    char cid[4 + sizeof(RelatedParams::fStart)];
    std::memcpy(cid, "cid:", 4);
    std::memcpy(cid + 4, id, size_t(length));
    TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
    const TURLString by_id = FixedString_NewSS(cid, 4 + length);
    const TURLString by_location = FixedString_NewCS(start);
    int32_t result = TOVA_E_NOMEM;
    if (by_id && by_location) {
        if (TMIMEMPContent_FindPart(multi, by_id))
            result = OpenPartByURL(multi, content, by_id, part);
        else if (TMIMEMPContent_FindPart(multi, by_location))
            result = OpenPartByURL(multi, content, by_location, part);
        else
            result = TOVA_E_NOTFOUND;
    }
    if (result == TOVA_E_NOTFOUND) {
        TContentRequest request;
        result = TContentRequest_InitWithURL(&request, &browser->fContentClass, content->fRequestFlag & 0xFFF000u,
                                             TOVA_CONTENT_METHOD_GET, tova_handle_nil, by_location, TOVA_CHARSET_UTF_8,
                                             content);
        // The container answers the request from its own parts: a start
        // naming none of them reaches no channel of the browser.
        if (result == TOVA_E_OK) {
            result = TMultiContent_OpenContent(multi, &request, tova_pix_nil, part);
            TContentRequest_Tidy(&request);
        }
    }
    if (by_id)
        (void)TFixedString_Delete(by_id);
    if (by_location)
        (void)TFixedString_Delete(by_location);
    return result;
}

int32_t OpenRelated(TBrowser* browser, TMultiContent* multi, TContent* content, TContent** part)
{
    RelatedParams params;
    ReadRelatedParams(content, &params);
    if (params.fStart[0])
        return OpenStart(browser, multi, content, params.fStart, part);
    if (!params.fType[0])
        return TMIMEMPContent_OpenPart(multi, content, 0, -1, tova_handle_nil, part);
    const int32_t type = MIMEInfo_IDFindByX(&browser->fMIMEInfo, params.fType, int32_t(std::strlen(params.fType)),
                                            TOVA_MIMEFIND_NAME);
    if (type < 0) {
        if (TContentSpec* spec = TContent_ContentSpec(content))
            spec->fErrorCode = kError_UnknownRelatedType;
        return TOVA_E_GENERIC;
    }
    return TMIMEMPContent_OpenPart(multi, content, -1, type, tova_handle_nil, part);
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
    TMultiContent* multi = MIMEMPContent_New(&browser->fMIMEMPContentClass, content);
    if (!multi)
        return TOVA_E_NOMEM;
    TContent* part = nullptr;
    int32_t result;
    if (TMIMEMPContent_Progress(multi) == TOVA_MIMEMPCONT_STATE_FAILED)
        result = TOVA_E_GENERIC;
    else if (TContent_ContentType(content) == TOVA_MIMEID_MULTIPART_RELATED)
        result = OpenRelated(browser, multi, content, &part);
    else
        result = TMIMEMPContent_OpenPart(multi, content, 0, -1, tova_handle_nil, &part);
    // The part holds the multi-content from here on.
    TMultiContent_Delete(multi);
    if (result != TOVA_E_OK)
        return result;
    TBrowserPane_SetContent(pane, part);
    return TOVA_E_WOULDBLOCK;
}
