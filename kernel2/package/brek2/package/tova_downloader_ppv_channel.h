// What the pay-per-view downloader does on the network's HTTP channel: a
// page revalidated with 304 keeps the new response header, so that its
// pay-per-view values stay available. It stands on the network's channel
// and contents, which the browser core does not take yet: a library of its
// own until it does.
#pragma once

#include "tova/libinet/http/tova_http_channel.h"

namespace tova2 {

// For a validating channel answered 304: its content drops the header it
// kept and keeps a copy of the stream's new one; without memory for the
// copy the content gets error -6.
void TPPVDownloader_KeepNotModifiedHeader(http::THTTPChannel* channel);

}  // namespace tova2
