// Infinite start and end arguments of slice and splice clamp to the ends of
// the array (+Infinity to the length, -Infinity to 0) instead of reading as 0.
#include "script/tests/tjs_builtin_test_support.h"

namespace {

class ArrayInfiniteBoundsTest : public BuiltinRunTest {};

TEST_F(ArrayInfiniteBoundsTest, InfinitiesClampToTheEnds)
{
    ExpectRuns({
        {"[0, 1, 2, 3, 4].slice(Infinity, 3).length", "0"},
        {"[0, 1, 2, 3, 4].slice(0, Infinity).join()", "0,1,2,3,4"},
        {"[0, 1, 2, 3, 4].slice(-Infinity, 2).join()", "0,1"},
        {"[0, 1, 2].slice(1, -Infinity).length", "0"},
        {"var a = [0, 1, 2, 3]; a.splice(Infinity, 3).length + ':' + a.join()", "0:0,1,2,3"},
        {"var a = [0, 1, 2, 3]; a.splice(-Infinity, 1).join() + ':' + a.join()", "0:1,2,3"},
    });
}

}  // namespace
