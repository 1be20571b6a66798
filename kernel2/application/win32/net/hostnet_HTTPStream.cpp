// Second-line host layer: the network layer's TCP wake-up procedure in its
// simplest form. No HTTP stream exists yet to wait on a socket, so there is
// nothing to resume.
#include "application/win32/net/hostnet_HTTPStream.h"

namespace tova2 {

void HTTPStream_WakeUpByTCP(void*, int32_t) {}

}  // namespace tova2
