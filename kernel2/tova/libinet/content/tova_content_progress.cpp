// A content's progress step, beside the loads: the browser's contents step
// through it too, whichever module holds their other operations.
#include "tova/libinet/content/tova_content.h"

namespace tova2 {

int32_t TContent_Progress(TContent* content, int32_t* out_sleep)
{
    if (TContent_CheckDone(content)) {
        *out_sleep = TOVA_CONTENT_NO_TIMER;
        return TOVA_CHANNEL_FINISHED;
    }
    return TContentSpec_Progress(content->fSpec, out_sleep);
}

}  // namespace tova2
