// The operator's pictographs between Shift_JIS and their code points.
#include "package/brekutil/brekutil_pictograph.h"

#include "tova/libtova/i18n/tova_i18n_unicode.h"

int32_t BREKPictograph_FromUnicode(int32_t code, uint8_t* out, int32_t mode)
{
    if (mode != kPictographMode_ShiftJIS || !out)
        return -1;
    const int32_t sjis = Pictogram_UnicodeToSJIS(code);
    if (sjis < 0)
        return -1;
    out[0] = uint8_t(sjis >> 8);
    out[1] = uint8_t(sjis);
    return 2;
}

int32_t BREKPictograph_ToUnicode(const uint8_t* bytes, int32_t count, int32_t mode)
{
    if (mode != kPictographMode_ShiftJIS || !bytes || count < 2)
        return -1;
    return Pictogram_SJISToUnicode((int32_t(bytes[0]) << 8) | bytes[1]);
}
