// The 304 revalidation's header kept with the content.
#include "package/brek2/package/tova_downloader_ppv_channel.h"

#include "tova/libinet/http/tova_http_stream.h"

namespace tova2 {

namespace {

using namespace http;

// Refreshes the header kept with a content after its validating request was answered 304 (Not
// Modified), by copying the stream's response header into the content's core.
constexpr int32_t kNotModified = 304;

}  // namespace

void TPPVDownloader_KeepNotModifiedHeader(http::THTTPChannel* channel)
{
    const bool revalidated = (channel->fFlags & iTHTTPChannel_IsValidating) && channel->fStatusCode == kNotModified;
    TOVA_ASSERT_MSG(revalidated,
                    "iTHTTPChannel_IsValidating(self) && self->fStatusCode == TOVA_HTTP_CODE_Not_Modified");
    TContentSpec* spec = channel->fContentSpec;
    // The condition is tested again so that the content stays untouched even where the assertion
    // does not stop the program.
    if (!revalidated || !spec || !spec->fCore || !channel->fStream)
        return;
    const char* header = THTTPStream_GetResponseHeader(channel->fStream);
    const int32_t length = THTTPStream_GetResponseHeaderLength(channel->fStream);
    const TString copy = String_NewSS(header, header ? length : 0);
    // The copy is made first; without it the store below is not reached.
    if (!copy) {
        TContentSpec_StoreError(spec, TOVA_E_NOMEM);
        return;
    }
    TContentCoreSpec_StoreHeader(spec->fCore, copy);
}

}  // namespace tova2
