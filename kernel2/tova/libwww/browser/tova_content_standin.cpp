// Stand-ins behind tova_content_standin.h (see there).
#include "tova/libwww/browser/tova_content_standin.h"

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

TContent* TContent_New()
{
    auto* content = static_cast<TContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TContent))));
    if (content) {
        content->fReferences = 1;
        content->fDeclaredLength = -1;
    }
    return content;
}

TContent* TContent_Create(TFixedString url, int32_t mime_type, uint32_t flags)
{
    auto* content = static_cast<TContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TContent))));
    if (!content)
        return nullptr;
    content->fReferences = 1;
    content->fOwnsFields = 1;
    content->fURL = url ? FixedString_NewFS(url) : tova_handle_nil;
    content->fFinalURL = url ? FixedString_NewFS(url) : tova_handle_nil;
    content->fFlags = flags & 0xFFFFFFFEu;
    content->fMimeType = mime_type;
    content->fContentLength = -1;
    content->fRequest.fSecurity = -1;
    content->fURLCharset = -1;
    return content;
}

void TContent_AddRef(TContent* content) { ++content->fReferences; }

void TContent_Release(TContent* content)
{
    if (!content || --content->fReferences > 0)
        return;
    if (content->fOwnsFields) {
        if (content->fURL)
            TFixedString_Delete(content->fURL);
        if (content->fFinalURL)
            TFixedString_Delete(content->fFinalURL);
        if (content->fReferrer)
            TFixedString_Delete(content->fReferrer);
        if (content->fData)
            tova_std_vhandle_free(content->fData);
        if (content->fHeader)
            tova_std_vhandle_free(content->fHeader);
    }
    tova_std_memory_free(content);
}

tova_bool TContent_CheckDone(const TContent* content) { return content && content->fDone; }

int32_t TContent_Progress(TContent* content)
{
    if (content->fProgress)
        return content->fProgress(content);
    content->fDone = 1;
    content->fTypeKnown = 1;
    return 0x7FFFFFFF;  // idle until woken
}

}  // namespace tova2
