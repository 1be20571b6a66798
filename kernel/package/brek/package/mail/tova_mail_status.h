// The operator mail session's status codes (0 to 28) by state word and
// sub-state: a pure table both code lines' sessions share. One library both
// lines link; it allocates nothing and names no peer.
#pragma once

#include "kernel/tova/libtova/tova_base.h"

// The codes every session tells: idle, send and receive states, failures;
// -1 for a pair without one.
int32_t TBREKMailSession_MasterStatusCode(uint32_t state, int32_t sub_state);
// The same with the receive's running, paused and failed sub-states told
// apart (the older handsets' first-line session and the second line's).
int32_t TBREKMailSession_StatusCodeOlder(uint32_t state, int32_t sub_state);
