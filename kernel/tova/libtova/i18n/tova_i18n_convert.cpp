// Conversion between character sets: routing to the copy or the language set's converter.
#include "tova/libtova/i18n/tova_i18n_convert.h"

#include <cstring>

#include "tova/libtova/i18n/tova_i18n_japanese.h"

int32_t CharSet_ConvertSS(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id)
{
    if (span == nullptr) return 0;
    if (span->s == nullptr || span->len < 0) span->len = 0;
    if (target_id == source_id) return CharSet_CopyValid(buffer, span, target_id);
    const int32_t langset = CharSetInfo_GetLangSet(source_id);
    if (langset >= 0 && langset == CharSetInfo_GetLangSet(target_id)) {
        switch (langset) {
        case TOVA_I18N_LANGSET_WESTERN: return CharSet_CopyValid(buffer, span, target_id);
        case TOVA_I18N_LANGSET_JAPANESE: return Japanese_ConvertSS(buffer, span, target_id, source_id);
        case 3:
        case 4:
            if (buffer != nullptr) std::memcpy(buffer, span->s, size_t(span->len));
            return span->len;
        default: break;
        }
    }
    span->len = 0;
    return 0;
}
