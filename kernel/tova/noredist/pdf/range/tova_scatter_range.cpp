// Byte-range arithmetic shared by the sparse stores of both lines.
#include "tova/noredist/pdf/range/tova_scatter_range.h"

bool TScatterRange_Intersect(const TScatterRange* a, const TScatterRange* b, TScatterRange* out)
{
    const int32_t a_end = iTScatterRange_End(*a);
    const int32_t b_end = iTScatterRange_End(*b);
    if (a->off < b_end && b->off < a_end) {
        const int32_t off = a->off > b->off ? a->off : b->off;
        const int32_t end = a_end < b_end ? a_end : b_end;
        *out = TScatterRange{off, end - off};
        return true;
    }
    *out = TScatterRange{0, 0};
    return false;
}

void TScatterRange_Union(const TScatterRange* a, const TScatterRange* b, TScatterRange* out)
{
    if (a->len <= 0 || b->len <= 0) {
        *out = *b;
        return;
    }
    const int32_t off = a->off < b->off ? a->off : b->off;
    const int32_t a_end = iTScatterRange_End(*a);
    const int32_t b_end = iTScatterRange_End(*b);
    const int32_t end = a_end > b_end ? a_end : b_end;
    *out = TScatterRange{off, end - off};
}

int32_t TScatterRange_Subtract(const TScatterRange* range, const TScatterRange* cut, TScatterRange out[2])
{
    TScatterRange common{};
    if (cut->len <= 0 || !TScatterRange_Intersect(range, cut, &common)) {
        out[0] = *range;
        return 1;
    }
    int32_t count = 0;
    if (range->off < common.off) out[count++] = TScatterRange{range->off, common.off - range->off};
    const int32_t range_end = iTScatterRange_End(*range);
    const int32_t common_end = iTScatterRange_End(common);
    if (common_end < range_end) out[count++] = TScatterRange{common_end, range_end - common_end};
    return count;
}
