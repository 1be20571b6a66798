// Kernel exports of the generations that offer the secure-connection
// liveness query beside their other connection exports.
#pragma once

#include "common/kernel_abi.h"
#include "tova/libssl/tova_ssl.h"

// Exported under the query's own name; the asm label keeps the C++ function
// of the same name apart from the export.
SK3ATX_EXPORT int32_t KernelExport_TSSL_IsAlive(TSSL* connection) __asm__("TSSL_IsAlive");
int32_t KernelExport_TSSL_IsAlive(TSSL* connection) { return TSSL_IsAlive(connection); }
