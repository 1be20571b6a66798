// Second-line host layer: the mail viewer stand-in.
#include "application/win32/pages/hostpages_MailViewer_standin.h"

#include "application/win32/pages/hostpages_Text.h"
#include "tova/libtova/memory/tova_memory.h"

#include <cstring>

namespace tova2 {

namespace {

void Free(void* block)
{
    if (block)
        tova_std_memory_free(block);
}

}  // namespace

TMailViewer* MailViewer_New()
{
    return static_cast<TMailViewer*>(tova_std_memory_zeroalloc(static_cast<int32_t>(sizeof(TMailViewer))));
}

// Each content's URL and data go before the array that holds their pointers. The struct is cleared
// last, so a second reset or a new fill starts from null pointers and zero counts.
void MailViewer_Reset(TMailViewer* viewer)
{
    if (!viewer)
        return;
    for (int32_t i = 0; i < viewer->fContentCount; ++i) {
        Free(viewer->fContents[i].fURL);
        Free(viewer->fContents[i].fData);
    }
    Free(viewer->fContents);
    Free(viewer->fBody);
    *viewer = TMailViewer{};
}

void MailViewer_Delete(TMailViewer* viewer)
{
    MailViewer_Reset(viewer);
    Free(viewer);
}

// Needs a viewer, unlike the reset. The copy is made before the old body is freed, so a failed
// copy leaves the old body, length and type as they were.
tova_bool MailViewer_SetBodyPart(TMailViewer* viewer, int32_t mimeType, const void* data, int32_t length)
{
    char* copy = PageText_Copy(static_cast<const char*>(data), length);
    if (!copy)
        return tova_false;
    Free(viewer->fBody);
    viewer->fBody = copy;
    viewer->fBodyLength = length;
    viewer->fBodyMIMEType = mimeType;
    return tova_true;
}

tova_bool MailViewer_AddContent(TMailViewer* viewer, const char* url, int32_t mimeType, const void* data,
                                int32_t size, int32_t length, tova_bool final)
{
    if (viewer->fContentCount == viewer->fContentCapacity) {
        const int32_t capacity = viewer->fContentCapacity ? viewer->fContentCapacity * 2 : 4;
        auto* contents = static_cast<TMailViewerContent*>(
            tova_std_memory_zeroalloc(capacity * static_cast<int32_t>(sizeof(TMailViewerContent))));
        if (!contents)
            return tova_false;
        // A bytewise move: the new array takes over the URL and data pointers, which is why only
        // the old array is freed and not the blocks it points to.
        if (viewer->fContentCount > 0)
            std::memcpy(contents, viewer->fContents, static_cast<size_t>(viewer->fContentCount) * sizeof *contents);
        Free(viewer->fContents);
        viewer->fContents = contents;
        viewer->fContentCapacity = capacity;
    }
    char* key = PageText_Copy(url, static_cast<int32_t>(std::strlen(url)));
    char* bytes = key ? PageText_Copy(static_cast<const char*>(data), size) : nullptr;
    // `bytes` is also null when the key could not be copied, so one test covers both. The count
    // has not moved yet, so after a failure the viewer still lists just its earlier contents; an
    // array already grown is kept.
    if (!bytes) {
        Free(key);
        return tova_false;
    }
    viewer->fContents[viewer->fContentCount++] =
        TMailViewerContent{key, mimeType, reinterpret_cast<uint8_t*>(bytes), length, final};
    return tova_true;
}

}  // namespace tova2
