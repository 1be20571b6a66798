// The certificate-authority viewer's checks: the server it talks to must
// hold a certificate of the operator's authority, and its requests go in the
// character set the browser's setting names.
#pragma once

#include <cstdint>

#include "tova/libssl/tova_ssl_hooks.h"

// The common name of the operator's certificate authority: eight characters
// of a PrintableString, a setting of the system. False for another length.
inline constexpr int32_t kCDFViewer_AuthorityNameLength = 8;
tova_bool TCDFViewer_SetAuthorityName(const char* name, int32_t length);
// The DER the check looks for among the leading certificate's issuer name
// components: the common-name type, then [0] around the PrintableString.
inline constexpr int32_t kCDFViewer_MarkerLength = 17;
void TCDFViewer_AuthorityMarker(uint8_t out[kCDFViewer_MarkerLength]);

// 0 when the first certificate of the list was issued under the operator's
// authority; TOVA_CERT_VERIFY_FAILED for an empty list, one that does not
// decode or any other issuer.
uint32_t TCDFViewer_CheckServerCert(TCertList* list);

// The charset id of the viewer's requests for the browser's character-set
// setting (0-15); -1 for any other.
int32_t TCDFViewer_RequestCharset(int32_t setting);
