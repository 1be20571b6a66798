// The simplest working forms of the handshakes' steps (see the header).
#include "tova/libssl/ssl/tova_ssl_neighbours.h"

#include "tova/libssl/ssl/tova_ssl_internal.h"

namespace tova2 {

int32_t iTSSL2_Alert(TSSL* self, int32_t, int32_t result)
{
    iTSSL_RemoveSession(self);
    return result;
}

int32_t iTSSL_HandshakeStep(TSSL*) { return TOVA_E_GENERIC; }

}  // namespace tova2
