// Splitting back to front: the last delimiter by byte, class mask or predicate.
#include "tova/libtova/clib/tova_clib_split_internal.h"

using namespace tova_split;

namespace {

template <typename Accept>
tova_bool RSplitAt(TSplitCursor* cursor, int32_t mode, Accept accept)
{
    const int32_t at = FindLast(cursor->fRest, accept);
    if (at < 0)
        return tova_rsplit_cut(cursor, 0, tova_false, 0, mode);
    return tova_rsplit_cut(cursor, at, tova_true, 1, mode);
}

}  // namespace

tova_bool tova_rsplit_cut(TSplitCursor* cursor, int32_t at, tova_bool found, int32_t length, int32_t mode)
{
    const TTextSlice text = cursor->fRest;
    if (!found)
        length = 0;
    int32_t headEnd;
    int32_t tailStart;
    switch (mode) {
    case TOVA_SPLIT_DROP:
        headEnd = at;
        tailStart = at + length;
        break;
    case TOVA_SPLIT_WITH_TOKEN:
        headEnd = at;
        tailStart = at;
        break;
    case TOVA_SPLIT_WITH_REST:
        headEnd = at + length;
        tailStart = at + length;
        break;
    default:
        TOVA_ASSERT_MSG(tova_false, "bad cut mode");
        headEnd = 0;
        tailStart = at;
        break;
    }
    cursor->fRest = {text.s, headEnd};
    cursor->fToken = {text.s + tailStart, text.len - tailStart};
    return found;
}

tova_bool tova_rsplit_at_char(TSplitCursor* cursor, uint8_t byte, int32_t mode)
{
    return RSplitAt(cursor, mode, [byte](uint8_t c) { return c == byte; });
}

tova_bool tova_rsplit_at_ichar(TSplitCursor* cursor, uint8_t byte, int32_t mode)
{
    const uint8_t wanted = tova_tolower_table[byte];
    return RSplitAt(cursor, mode, [wanted](uint8_t c) { return tova_tolower_table[c] == wanted; });
}

tova_bool tova_rsplit_at_ctype(TSplitCursor* cursor, uint32_t mask, int32_t mode)
{
    return RSplitAt(cursor, mode, [mask](uint8_t c) { return (tova_ctype_table[c] & mask) != 0; });
}

tova_bool tova_rsplit_at_not_ctype(TSplitCursor* cursor, uint32_t mask, int32_t mode)
{
    return RSplitAt(cursor, mode, [mask](uint8_t c) { return (tova_ctype_table[c] & mask) == 0; });
}

tova_bool tova_rsplit_at_fn(TSplitCursor* cursor, tova_split_fn predicate, int32_t mode)
{
    return RSplitAt(cursor, mode, [predicate](uint8_t c) { return predicate(c) != 0; });
}

tova_bool tova_rsplit_at_not_fn(TSplitCursor* cursor, tova_split_fn predicate, int32_t mode)
{
    return RSplitAt(cursor, mode, [predicate](uint8_t c) { return predicate(c) == 0; });
}
