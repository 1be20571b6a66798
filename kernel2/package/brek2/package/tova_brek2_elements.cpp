// The handset's object and input-mode rules of the page makers.
#include "package/brek2/package/tova_brek2_elements.h"

#include "package/brek2/package/tova_brek2_content.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

// Answers two questions from its arguments alone, with no shared state: whether an embedded object
// stays in the page, and which input mode a text control gets. Input it does not know gets a fixed
// answer: the object is removed, the mode is 1.
int32_t TBrowser_BREK2_DecideObject(const TBrek2ObjectFacts* facts)
{
    TOVA_ASSERT(facts != nullptr);
    if (facts == nullptr || facts->fType < 0) return TOVA_BREK2_OBJECT_REMOVED;
    const int32_t declared = facts->fDeclared ? TOVA_BREK2_OBJECT_DECLARED : TOVA_BREK2_OBJECT_KEPT;
    switch (facts->fType) {
    case TOVA_BREK2_MIME_FLASH: return declared;
    case TOVA_MIME_PDF:
        // declare has no effect on a PDF: it is kept or removed, never answered as declared.
        return facts->fPDFPage || facts->fPluginPage ? TOVA_BREK2_OBJECT_KEPT : TOVA_BREK2_OBJECT_REMOVED;
    case TOVA_BREK2_MIME_IR:
        if (facts->fDeclared) return TOVA_BREK2_OBJECT_DECLARED;
        return facts->fPluginPage ? TOVA_BREK2_OBJECT_KEPT : TOVA_BREK2_OBJECT_REMOVED;
    case TOVA_BREK2_MIME_JAM:
    case TOVA_BREK2_MIME_AVATAR:
    case TOVA_BREK2_MIME_AUDIO_3GPP:
    case TOVA_BREK2_MIME_VIDEO_3GPP:
    case TOVA_BREK2_MIME_DDEXT:
        // declare counts only together with web data; otherwise the object is treated like an
        // undeclared one.
        if (facts->fDeclared && facts->fWebData) return TOVA_BREK2_OBJECT_DECLARED;
        return facts->fPluginPage ? TOVA_BREK2_OBJECT_KEPT : TOVA_BREK2_OBJECT_REMOVED;
    default: return TOVA_BREK2_OBJECT_REMOVED;
    }
}

int32_t TBrowser_BREK2_InputMode(const char* nxstyle, int32_t nxstyle_length, const char* format,
                                 int32_t format_length)
{
    if (format != nullptr) {
        // The order must follow the mode numbers: the third entry has index 2, and 1 + 2 gives
        // mode 3.
        static constexpr const char* kFormats[] = {"*<ja:h>", "*<ja:hk>", "*<ja:en>", "*<ja:n>"};
        for (int32_t i = 0; i < 4; ++i)
            if (tova_ss_equal_ss(format, format_length, kFormats[i], tova_strlen(kFormats[i])))
                return TOVA_BREK2_INPUT_HIRAGANA + i;
        // An unknown format ends here, so nxstyle is not consulted.
        return TOVA_BREK2_INPUT_HIRAGANA;
    }
    if (nxstyle != nullptr && nxstyle_length == 1 && nxstyle[0] >= '1' && nxstyle[0] <= '4') return nxstyle[0] - '0';
    return TOVA_BREK2_INPUT_HIRAGANA;
}

}  // namespace tova2
