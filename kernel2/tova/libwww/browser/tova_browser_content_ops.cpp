// The browser's contents made and duplicated (tova_browser_content.h), apart
// from the words' own module, which the contents build on: they take the
// contents' operations, whichever module gives them.
#include "tova/libwww/browser/tova_browser_content.h"

#include "tova/libinet/content/tova_content.h"

namespace tova2 {

namespace {

// Gives the content the words and no security state yet; false (the content
// released) without memory.
bool Worded(TContent* content)
{
    if (!TBrowserContent_GiveWords(content)) {
        TContent_Release(content);
        return false;
    }
    content->fBrowserWords->fRequest.fSecurity = -1;
    return true;
}

}  // namespace

TContent* TBrowserContent_NewForURL(TContentHub* hub, TURLString url, int32_t mime_type, uint32_t flags)
{
    TContent* content = Content_NewForURL(hub, url, mime_type, flags);
    return content && Worded(content) ? content : nullptr;
}

TContent* TBrowserContent_Duplicate(const TContent* content)
{
    TContent* copy = TContent_Duplicate(content);
    if (!copy || !Worded(copy))
        return nullptr;
    if (content->fBrowserWords)
        copy->fBrowserWords->fId = content->fBrowserWords->fId;
    return copy;
}

}  // namespace tova2
