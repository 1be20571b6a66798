// Stand-ins for what the download to file reads of a helper stream (until
// the helper applications are built) and hands a saved file to.
#pragma once

#include "application/win32/sk3atx/traffic/sk3atx_FileDownload.h"

namespace tova2 {

struct TBrowser;

// The stream's content (type, URL, lengths, completion, HTTP status); false
// when the stream has none. The stand-in has none.
tova_bool HelperStream_Content(TBrowser* browser, THelperStream* stream, TDownloadContent* out);
const void* HelperStream_LockData(TBrowser* browser, THelperStream* stream);
void HelperStream_UnlockData(TBrowser* browser, THelperStream* stream);

// TBrowser_HelperAppRegisterCommandTypeAvail (browser, type, 0): the type's
// contents come to the host as helper streams. The stand-in takes each.
tova_bool TBrowser_HelperAppRegisterCommandTypeAvail(TBrowser* browser, int32_t type, void* argument);

// The SetPrefFontSize4 value, until the preferences are here.
int32_t HostPref_FontSize4();

}  // namespace tova2
