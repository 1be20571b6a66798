#include "tova/libwww/browser/tova_page_save_neighbours.h"

#include <cstring>

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_page_save_content.h"

namespace tova2 {

TContentNetworkOpener gTova2ContentNetworkOpener = nullptr;

int32_t TContentRequest_OpenNetwork(const TContentRequest* request, TContent** out)
{
    *out = nullptr;
    return gTova2ContentNetworkOpener ? gTova2ContentNetworkOpener(request, out) : TOVA_E_NOMEM;
}

int32_t HTTPStatusLine_Parse(TString header, int32_t* out_offset, int32_t* out_length)
{
    *out_offset = *out_length = 0;
    const int32_t length = header ? TString_Length(header) : 0;
    if (length < 5)
        return -1;
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(header));
    int32_t code = -1;
    if (std::memcmp(text, "HTTP/", 5) == 0) {
        int32_t end = 0;
        while (end < length && text[end] != '\r' && text[end] != '\n')
            ++end;
        int32_t at = 5;
        while (at < end && text[at] != ' ')
            ++at;
        if (at + 4 <= end && text[at + 1] >= '0' && text[at + 1] <= '9' && text[at + 2] >= '0' &&
            text[at + 2] <= '9' && text[at + 3] >= '0' && text[at + 3] <= '9') {
            code = (text[at + 1] - '0') * 100 + (text[at + 2] - '0') * 10 + (text[at + 3] - '0');
            *out_length = end;
        }
    }
    tova_std_vhandle_unlock(header);
    return code;
}

void TScanChecker_SetType(TScanChecker* checker, int32_t type)
{
    if (checker->fOps->fSetType)
        checker->fOps->fSetType(checker, type);
}

void TScanChecker_SetCharSet(TScanChecker* checker, int32_t charset)
{
    if (checker->fOps->fSetCharSet)
        checker->fOps->fSetCharSet(checker, charset);
}

int32_t TScanChecker_WriteData(TScanChecker* checker, const void* bytes, int32_t length, tova_bool final, void* arg)
{
    return checker->fOps->fWriteData ? checker->fOps->fWriteData(checker, bytes, length, final, arg) : 0;
}

void TBrowserPane_SetNextDocument(TBrowserPane* pane, TContent* content, TPageSaveContent* saved)
{
    TContent_Release(pane->fNextContent);
    if (pane->fNextSavedPage != saved)
        TPageSaveContent_Delete(pane->fNextSavedPage);
    pane->fNextContent = content;
    pane->fNextSavedPage = saved;
}

TBrowserPane* TBrowserPane_WalkNext(TBrowserPane* top, TBrowserPane* pane, int32_t* out_left)
{
    *out_left = 0;
    if (pane->fFirstChild)
        return pane->fFirstChild;
    for (;;) {
        ++*out_left;  // leaving `pane`
        if (pane == top)
            return nullptr;
        if (pane->fNext)
            return pane->fNext;
        pane = pane->fParent;
    }
}

}  // namespace tova2
