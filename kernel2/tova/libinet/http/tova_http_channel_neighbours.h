// Stand-ins for the neighbours the HTTP channel calls that this line does not
// have yet: the response header reader of the header utilities and the
// server certificate chain of an HTTP stream.
#pragma once

#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libinet/http/tova_http_stream.h"

namespace tova2::http {

// The response header's fields into the load's core: validators (the
// Last-Modified text first, the entity tag second), expiry (Expires or
// Cache-Control max-age gives a time, no-cache and must-revalidate ask for
// validation, no-store marks the core not to be stored) and the MIME type.
// 0, or TOVA_E_NOMEM.
int32_t InetUtil_ParseResponseHeader(TContentSpec* spec, const char* header, int32_t length, int32_t setting);

// The stream's server certificate chain; nil while the SSL class gives none.
TCertList* THTTPStream_MakeCertList(THTTPStream* stream);

}  // namespace tova2::http
