// The tick peer as the decoder tests' host gives it: a clock that stands still.
#include <cstdint>

extern "C" uint32_t tovaGetTickCountPeer() { return 5000; }
