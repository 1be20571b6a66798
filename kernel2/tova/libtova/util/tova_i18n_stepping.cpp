// The least form of the i18n module's character walk: every byte is one
// character of the 7-bit decoder (kind 0 for 80-FF, 1 for the controls and
// 7F, 2 for 20-7E), whatever the set. That is exact for the single-byte sets
// and for the multi-byte sets whose non-ASCII bytes all lie in 80-FF; the
// i18n module replaces the inside with the decoders of each set.
#include "tova/libtova/util/tova_i18n_stepping.h"

namespace tova2 {

void TCharSetText_Initialize(TCharSetText* text, const char* data, int32_t length, int32_t id)
{
    text->fData = data;
    text->fLength = length > 0 ? length : 0;
    text->fCharCount = -1;
    text->fCharSetId = id;
}

int32_t CharSet_ForEachChar(TCharSetText* text, TCharSetVisitor* visitor, tova_bool)
{
    int32_t at = 0;
    while (at < text->fLength) {
        const uint8_t b = uint8_t(text->fData[at]);
        TI18NChar ch{};
        ch.fCharSet = text->fCharSetId;
        ch.fKind = b >= 0x80 ? TOVA_CHARKIND_OTHER : (b < 0x20 || b == 0x7F) ? TOVA_CHARKIND_CONTROL : TOVA_CHARKIND_ASCII;
        ch.fBytes = 1;
        ch.fData[0] = b;
        ++at;
        ++visitor->fChars;
        if (visitor->fMode == 1) {
            if (visitor->fProc && visitor->fProc(&ch, visitor->fBuffer) != 0)
                break;
        } else {
            if (visitor->fProc)
                visitor->fProc(&ch, visitor->fBuffer);
            if (visitor->fBuffer)
                static_cast<uint8_t*>(visitor->fBuffer)[visitor->fBytes] = b;
            ++visitor->fBytes;
        }
    }
    return at;
}

}  // namespace tova2
