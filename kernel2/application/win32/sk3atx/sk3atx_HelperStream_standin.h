// Stand-in for the helper applications' stream content until they are
// built: what the download to file reads of a helper stream.
#pragma once

#include "application/win32/sk3atx/traffic/sk3atx_FileDownload.h"

namespace tova2 {

struct TBrowser;

// The stream's content (type, URL, lengths, completion, HTTP status); false
// when the stream has none. The stand-in has none.
tova_bool HelperStream_Content(TBrowser* browser, THelperStream* stream, TDownloadContent* out);
const void* HelperStream_LockData(TBrowser* browser, THelperStream* stream);
void HelperStream_UnlockData(TBrowser* browser, THelperStream* stream);
// The snippet card reader's check of a downloaded card.
tova_bool HelperStream_CardPasses(TBrowser* browser, THelperStream* stream);

}  // namespace tova2
