// Stand-ins for the browser parts that come later; see the header.
#include "tova/libwww/browser/tova_browser_neighbours.h"
#include "tova/libwww/browser/tova_browser_pane.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_standin.h"
#include "tova/libtova/clib/tova_clib.h"

#include <cstring>
#include <initializer_list>

namespace tova2 {

int32_t TContentRequest_SchemeId(const TContentRequest* request)
{
    if (!request->fURL)
        return -1;
    const int32_t length = TFixedString_Length(request->fURL);
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(request->fURL));
    int32_t i = 0;
    while (i < length && ((block->fText[i] | 0x20) >= 'a' && (block->fText[i] | 0x20) <= 'z'))
        ++i;
    const int32_t id = i > 0 && i < length && block->fText[i] == ':' ? 0 : -1;
    tova_std_handle_unlock(request->fURL);
    return id;
}

uint32_t THTTPChannel_RequestLoadFlags(const THTTPChannel* channel) { return channel ? channel->fLoadFlags : 0; }


}  // namespace tova2
