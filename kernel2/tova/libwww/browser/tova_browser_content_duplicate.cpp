// The browser's duplicate of a content (tova_browser_content.h), apart from
// the words' own module, which the contents build on: it takes the
// contents' duplicate, whichever module gives it.
#include "tova/libwww/browser/tova_browser_content.h"

#include "tova/libinet/content/tova_content.h"

namespace tova2 {

TContent* TBrowserContent_Duplicate(const TContent* content)
{
    TContent* copy = TContent_Duplicate(content);
    if (!copy)
        return nullptr;
    if (!TBrowserContent_GiveWords(copy)) {
        TContent_Release(copy);
        return nullptr;
    }
    copy->fBrowserWords->fRequest.fSecurity = -1;
    if (content->fBrowserWords)
        copy->fBrowserWords->fId = content->fBrowserWords->fId;
    return copy;
}

}  // namespace tova2
