// Stand-in: no helper stream carries a content yet, so a download that
// comes ends at its next step with state 1.
#include "application/win32/sk3atx/sk3atx_HelperStream_standin.h"

namespace tova2 {

tova_bool HelperStream_Content(TBrowser*, THelperStream*, TDownloadContent*) { return tova_false; }
const void* HelperStream_LockData(TBrowser*, THelperStream*) { return nullptr; }
void HelperStream_UnlockData(TBrowser*, THelperStream*) {}

tova_bool TBrowser_HelperAppRegisterCommandTypeAvail(TBrowser*, int32_t, void*) { return tova_true; }

// The preference's default value.
int32_t HostPref_FontSize4() { return 20; }

}  // namespace tova2
