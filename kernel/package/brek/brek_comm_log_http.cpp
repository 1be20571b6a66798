// The operator glue's communication log: the HTTP channel's side.
#include "package/brek/brek_comm_log.h"

#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/http/tova_httpstream.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

struct Watcher {
    TBrekResponseProc fProc;
    void* fUser;
};
Watcher gWatcher;

int32_t ObserveResponse(THTTPChannel* channel, int32_t result, void* user)
{
    const auto* watcher = static_cast<const Watcher*>(user);
    if (!watcher->fProc || !channel || !channel->fURL || !channel->fStream)
        return result;
    const TString header = THTTPStream_GetResponseHeader(channel->fStream);
    // Both stay locked while the log copies them: the copies allocate.
    TovaLocked<const char, TFixedString> url(channel->fURL);
    TovaLocked<const char, TString> text(header);
    watcher->fProc(watcher->fUser, url.get() + TOVA_FIXEDSTRING_TEXT, tova_std_handle_peek_int(channel->fURL, 4),
                   text.get(), text.get() ? TString_Length(header) : 0);
    return result;
}

}  // namespace

void BrekCommLog_WatchResponses(THTTPChannelClass* klass, TBrekResponseProc proc, void* user)
{
    if (!klass)
        return;
    gWatcher = Watcher{proc, user};
    HTTPChannel_SetResponseProc(klass, proc ? ObserveResponse : nullptr, proc ? &gWatcher : nullptr);
}
