// Host layer: what the network area keeps during one run of the core (the
// peers that also build alone keep theirs in their own files).
#pragma once

#include <cstdint>

struct TCert;
struct TCertList;

// The certificate handles the host holds: a list, or one certificate of it.
inline constexpr int32_t kNetArea_CertHandles = 32;
struct TCertHandle {
    int32_t fId;  // 0: free
    TCertList* fList;
    TCert* fCert;  // none for a list handle
};

struct TNetArea {
    TCertHandle fCertHandles[kNetArea_CertHandles] = {};
    int32_t fNextCertHandle = 1;
};
