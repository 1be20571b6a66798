// Stand-ins for the handshake steps not built yet: the SSL 2.0 client
// handshake (its steps and its alert procedure) and the SSL 3.0/TLS 1.0
// client handshake's steps of states 2 to 29. Each is the simplest form that
// keeps the connection sound: a state without its step fails.
#pragma once

#include "tova/libssl/ssl/tova_ssl.h"

namespace tova2 {

// SSL 2.0 client handshake: the alert procedure (connection, error code, result).
int32_t iTSSL2_Alert(TSSL* self, int32_t code, int32_t result);
// The step of a handshake state other than 0, 1, 30, 31, 52 and 53: -1.
int32_t iTSSL_HandshakeStep(TSSL* self);

}  // namespace tova2
