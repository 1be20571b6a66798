// Stand-in: the few DER decoders that RSA needs of the certificate decoder
// (TBER_...), in their simplest working form, until that decoder is built.
// Results: bytes the element occupies, or -1 when it is malformed.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TRSAPrivateKey;

// Tag (class bits removed) and content length of the element at `text`.
int32_t TBER_DecodeHeader(const uint8_t* text, uint32_t length, uint32_t* out_tag, uint32_t* out_content_length);
// INTEGER without its leading zero octets; non-negative and non-empty.
int32_t TBER_DecodeUnsigned(const uint8_t* text, uint32_t length, uint32_t* out_length, const uint8_t** out_value);
// The value of an AlgorithmIdentifier (0 for one not known).
int32_t TBER_DecodeAlgorithmIdentifier(const uint8_t* text, uint32_t length, uint32_t* out_algorithm);
int32_t TBER_DecodeDigestInfo(const uint8_t* text, uint32_t length, uint32_t* out_algorithm,
                              const uint8_t** out_digest, uint32_t* out_digest_length);
// 0, or a negative code; the integers point into `der`.
int32_t TBER_DecodeRSAPrivateKey(const uint8_t* der, uint32_t length, TRSAPrivateKey* out_key);

}  // namespace tova2
