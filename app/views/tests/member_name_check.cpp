// Compiled, never run, by the tests nexasim.member_names_*: a member the
// control's interface declares compiles, a misspelt one must not.
#include "common/sk3atx_interface.h"

#ifdef NX_MISSPELT
constexpr Sk3MemberName kName("PrefDisplayImages");
#else
constexpr Sk3MemberName kName("PrefDisplayImage");
#endif
static_assert(kName.fDispId >= 0);
