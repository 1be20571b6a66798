// The browser's words of a content (tova_browser_content.h).
#include "tova/libwww/browser/tova_browser_content.h"

#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libinet/content/tova_content_record.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

tova_bool TBrowserContent_GiveWords(TContent* content)
{
    if (content->fBrowserWords)
        return tova_true;
    auto* words = static_cast<TBrowserContentWords*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserContentWords))));
    if (!words)
        return tova_false;
    words->fReferences = 1;
    words->fScannedDeclared = -1;
    content->fBrowserWords = words;
    return tova_true;
}

const void* TBrowserContent_SavedPage(const TContent* content)
{
    return content && content->fSpec ? content->fSpec->fEngineOwner : nullptr;
}

void TBrowserContent_MarkSavedPage(TContent* content, const void* saved) { content->fSpec->fEngineOwner = saved; }

}  // namespace tova2
