// Second-line host layer: what the peers' callers use of the network layer
// (HTTPStream_WakeUpByTCP, the HTTP stream layer's TCP wake-up procedure),
// until that layer is built.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

// Resumes the stream waiting on `socket`. The host restores it with
// tovaTCPSetWakeUpCallbackPeer(HTTPStream_WakeUpByTCP, argument).
void HTTPStream_WakeUpByTCP(void* argument, int32_t socket);

}  // namespace tova2
