// Reverse cuts: the last delimiter, by byte or by a byte outside a class.
#include "tova/libtova/string/tova_clib_split_internal.h"

namespace tova2 {

using cut::FirstLineMask;
using cut::Run;

tova_bool tova_rcut_at_char(tova_slice* cut, uint8_t byte, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_rsplit_at_char(c, byte, mode); });
}

tova_bool tova_rcut_at_not_ctype(tova_slice* cut, uint32_t mask, int32_t mode)
{
    return Run(cut, [=](TSplitCursor* c) { return ::tova_rsplit_at_not_ctype(c, FirstLineMask(mask), mode); });
}

tova_bool tova_rcut_finish(tova_slice* cut, const char* delimiter, int32_t remaining, tova_bool found, int32_t length,
                           int32_t mode)
{
    return cut::Finish(cut, delimiter, remaining, found, length, mode, ::tova_rsplit_cut);
}

}  // namespace tova2
