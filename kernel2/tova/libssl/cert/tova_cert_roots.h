// The seven built-in root certificates: looked up in the system's trust
// store (a file of PEM certificates the host hands in) by the subject fields that name them,
// as the first line does, and imported into the built-in store.
#pragma once

#include "tova/libssl/cert/tova_cert.h"

namespace tova2 {

// Where the system keeps its trust store, for the host to read.
inline constexpr const char* TOVA_CERT_SYSTEM_ROOTS_FILE = "/etc/ssl/certs/ca-certificates.crt";

// Imports, with replacement, each built-in root found in the trust store's
// text (PEM certificates, which the host reads from the file) into the
// browser list's built-in store (kind 0, flags 7, its label); the DER stays
// in the kernel's own storage for the store. The count imported.
int32_t TCertList_ImportBuiltInRoots(TCertList* list, const char* pem, int32_t length);

// True when every "KEY=value" part of the pattern (O, OU, CN, C) equals an
// attribute of the Name.
tova_bool TCertDN_MatchesPattern(const uint8_t* name, uint32_t length, const char* pattern);

}  // namespace tova2
