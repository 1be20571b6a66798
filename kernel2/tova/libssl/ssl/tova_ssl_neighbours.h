// Stand-ins for the SSL 2.0 client handshake, not built yet: its steps and
// its alert procedure, in the simplest form that keeps the connection sound
// (a state without its step fails).
#pragma once

#include "tova/libssl/ssl/tova_ssl.h"

namespace tova2 {

// SSL 2.0 client handshake: the alert procedure (connection, error code, result).
int32_t iTSSL2_Alert(TSSL* self, int32_t code, int32_t result);
// The step of an SSL 2.0 handshake state (32 to 51): -1.
int32_t iTSSL_HandshakeStep(TSSL* self);

}  // namespace tova2
