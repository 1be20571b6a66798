// The operator glue's communication log: the HTTP channel's side.
#include "package/brek/brek_comm_log.h"

#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_postdata.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

struct Watcher {
    TBrekRequestProc fRequest;
    TBrekResponseProc fResponse;
    void* fUser;
};
Watcher gWatcher;

const void* RequesterOf(const THTTPChannel* channel)
{
    return channel->fContentSpec ? channel->fContentSpec->fRequester : nullptr;
}

void ObserveRequest(THTTPChannel* channel, void* user)
{
    const auto* watcher = static_cast<const Watcher*>(user);
    THTTPStream* stream = channel ? channel->fStream : nullptr;
    if (!watcher->fRequest || !stream || !channel->fURL)
        return;
    // A body with files is left out: the log would have to read them whole.
    TPostData* post = channel->fMethod == TOVA_CONTENT_METHOD_POST && channel->fContentSpec
                          ? channel->fContentSpec->fPostData
                          : nullptr;
    tova_vhandle body = tova_vhandle_nil;
    int32_t bodyLength = 0;
    // A form's passwords go to the log masked; the body sent keeps them.
    if (post && !(post->fType & TOVA_POSTDATA_HAS_FILES) && TPostData_MakeShownData(post, &body, &bodyLength) != 0) {
        body = tova_vhandle_nil;
        bodyLength = 0;
    }
    {
        // Locked while the log copies them: the copies allocate.
        TovaLocked<const char, TFixedString> url(channel->fURL);
        TovaLocked<const char, TString> request(stream->fRequest);
        TovaLocked<const char, tova_vhandle> data(body);
        watcher->fRequest(watcher->fUser, RequesterOf(channel), url.get() + TOVA_FIXEDSTRING_TEXT,
                          tova_std_handle_peek_int(channel->fURL, 4), request.get(),
                          request.get() ? stream->fRequestLen : 0, data.get(), data.get() ? bodyLength : 0);
    }
    if (body)
        tova_std_vhandle_free(body);
}

int32_t ObserveResponse(THTTPChannel* channel, int32_t result, void* user)
{
    const auto* watcher = static_cast<const Watcher*>(user);
    if (!watcher->fResponse || !channel || !channel->fURL || !channel->fStream)
        return result;
    // A reply without header of its own is logged by the one the page got.
    TString header = THTTPStream_GetResponseHeader(channel->fStream);
    if (!header && channel->fContentSpec && channel->fContentSpec->fCoreSpec)
        header = channel->fContentSpec->fCoreSpec->fHeader;
    TovaLocked<const char, TFixedString> url(channel->fURL);
    TovaLocked<const char, TString> text(header);
    watcher->fResponse(watcher->fUser, RequesterOf(channel), url.get() + TOVA_FIXEDSTRING_TEXT,
                       tova_std_handle_peek_int(channel->fURL, 4), text.get(), text.get() ? TString_Length(header) : 0);
    return result;
}

}  // namespace

void BrekCommLog_WatchChannels(THTTPChannelClass* klass, TBrekRequestProc request, TBrekResponseProc response,
                               void* user)
{
    if (!klass)
        return;
    gWatcher = Watcher{request, response, user};
    HTTPChannel_SetRequestProc(klass, request ? ObserveRequest : nullptr, request ? &gWatcher : nullptr);
    HTTPChannel_SetResponseProc(klass, response ? ObserveResponse : nullptr, response ? &gWatcher : nullptr);
}
