// Stand-in of the certificate decoder's DER readers that RSA uses.
#include "tova/libcrypt/tova_cert_ber_standin.h"

#include <cstring>

#include "tova/libcrypt/tova_crypt_rsa.h"

namespace tova2 {

namespace {

// Reads DER elements from the front of a buffer and returns how many bytes each one took, so a
// caller steps to the next element by adding the result. Every reader goes through
// TBER_DecodeHeader, mostly by way of Expect, which also insists on one tag. Values are handed
// back as pointers into the input and nothing is copied, so the input must outlive the results.
// The readers for digest info and private keys also require the inner elements to fill their
// SEQUENCE exactly.
constexpr uint32_t kTagInteger = 0x02, kTagOctetString = 0x04, kTagSequence = 0x30;

// `fLength` counts the bytes of `fBytes` in use; shorter entries leave the rest zero. It has to
// match the initialiser, as with 2 + 9 + 2 = 13 for a 9-byte OID.
struct KnownAlgorithm {
    uint32_t fValue;
    uint8_t fLength;
    uint8_t fBytes[13];  // the OID and its NULL parameter
};

constexpr KnownAlgorithm kAlgorithms[] = {
    {0x10000, 13, {0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01, 0x05, 0x00}},
    {0x10001, 13, {0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x02, 0x05, 0x00}},
    {0x10002, 13, {0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x04, 0x05, 0x00}},
    {0x10003, 13, {0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x05, 0x05, 0x00}},
    {0x20003, 9, {0x06, 0x05, 0x2b, 0x0e, 0x03, 0x02, 0x1d, 0x05, 0x00}},
    {1, 12, {0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x02, 0x05, 0x00}},
    {2, 12, {0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x05, 0x05, 0x00}},
    {3, 9, {0x06, 0x05, 0x2b, 0x0e, 0x03, 0x02, 0x1a, 0x05, 0x00}},
};

// The element at `text` with the expected tag: header length and content length.
int32_t Expect(const uint8_t* text, uint32_t length, uint32_t tag, uint32_t* out_content)
{
    uint32_t found = 0;
    const int32_t header = TBER_DecodeHeader(text, length, &found, out_content);
    // The tag is looked at only after the header was read, because `found` means nothing on
    // failure. A well-formed element of another type is refused like a malformed one.
    if (header < 0 || found != tag)
        return -1;
    return header;
}

}  // namespace

// The mask on the tag drops the two class bits but keeps the constructed bit, which is why a
// SEQUENCE is matched as 0x30. The content length is stored only on success.
int32_t TBER_DecodeHeader(const uint8_t* text, uint32_t length, uint32_t* out_tag, uint32_t* out_content_length)
{
    if (length < 2)
        return -1;
    *out_tag = text[0] & 0x3F;
    uint32_t header = 2, content = text[1];
    if (content & 0x80) {
        const uint32_t octets = content & 0x7F;
        // Zero length octets would be the indefinite form, which DER doesn't allow. More than four
        // wouldn't fit in `content`.
        if (octets == 0 || octets > 4 || length < 2 + octets)
            return -1;
        // Builds the length with the most significant octet first: 82 01 0A gives 0x10A, or 266
        // bytes of content behind a 4-byte header.
        content = 0;
        for (uint32_t i = 0; i < octets; ++i)
            content = (content << 8) | text[2 + i];
        if (content > 0x7FFFFFFFu)
            return -1;
        header += octets;
    }
    // `length` is known to cover the header by now, so the subtraction can't go below zero.
    if (content > length - header)
        return -1;
    *out_content_length = content;
    return int32_t(header);
}

int32_t TBER_DecodeUnsigned(const uint8_t* text, uint32_t length, uint32_t* out_length, const uint8_t** out_value)
{
    uint32_t content = 0;
    const int32_t header = Expect(text, length, kTagInteger, &content);
    // The empty case is tested before the first content octet is read. A set top bit there means a
    // negative number.
    if (header < 0 || content == 0 || (text[header] & 0x80) != 0)
        return -1;
    const uint8_t* value = text + header;
    uint32_t n = content;
    // DER puts a zero octet before a value whose top bit is set. 02 02 00 80 gives a length of 1
    // and a pointer to the 80, and the call returns 4.
    while (n > 0 && *value == 0) {
        ++value;
        --n;
    }
    // Only zeros were found, so the value 0 is refused as well.
    if (n == 0)
        return -1;
    *out_length = n;
    *out_value = value;
    // Counts the whole content with the skipped zeros, so the caller lands on the next element.
    return header + int32_t(content);
}

int32_t TBER_DecodeAlgorithmIdentifier(const uint8_t* text, uint32_t length, uint32_t* out_algorithm)
{
    uint32_t content = 0;
    const int32_t header = Expect(text, length, kTagSequence, &content);
    if (header < 0)
        return -1;
    *out_algorithm = 0;
    // An algorithm that isn't in the table is no failure: the value stays 0 and the size is still
    // returned. The length is compared first, which keeps memcmp within the bytes in use.
    for (const KnownAlgorithm& known : kAlgorithms)
        if (content == known.fLength && memcmp(text + header, known.fBytes, content) == 0)
            *out_algorithm = known.fValue;
    return header + int32_t(content);
}

int32_t TBER_DecodeDigestInfo(const uint8_t* text, uint32_t length, uint32_t* out_algorithm,
                              const uint8_t** out_digest, uint32_t* out_digest_length)
{
    uint32_t content = 0;
    const int32_t header = Expect(text, length, kTagSequence, &content);
    if (header < 0)
        return -1;
    const uint8_t* p = text + header;
    // The inner readers get `content` as their limit, not `length`, so they can't run past the
    // SEQUENCE.
    const int32_t algorithm = TBER_DecodeAlgorithmIdentifier(p, content, out_algorithm);
    if (algorithm < 0)
        return -1;
    uint32_t digest = 0;
    const int32_t octets = Expect(p + algorithm, content - uint32_t(algorithm), kTagOctetString, &digest);
    // For a 9-byte identifier and a 20-byte digest this is 11 + 2 + 20 = 33, which must equal the
    // content length. Extra bytes behind the digest are refused.
    if (octets < 0 || uint32_t(algorithm + octets) + digest != content)
        return -1;
    *out_digest = p + algorithm + octets;
    *out_digest_length = digest;
    return header + int32_t(content);
}

int32_t TBER_DecodeRSAPrivateKey(const uint8_t* der, uint32_t length, TRSAPrivateKey* out_key)
{
    uint32_t content = 0;
    const int32_t header = Expect(der, length, kTagSequence, &content);
    if (header < 0)
        return -1;
    const uint8_t* p = der + header;
    uint32_t left = content;
    // The version: a non-negative INTEGER.
    uint32_t version = 0;
    // Read with Expect because TBER_DecodeUnsigned refuses 0, which is the version of an ordinary
    // two-prime key.
    const int32_t versionHeader = Expect(p, left, kTagInteger, &version);
    if (versionHeader < 0 || version == 0 || (p[versionHeader] & 0x80) != 0)
        return -1;
    p += uint32_t(versionHeader) + version;
    left -= uint32_t(versionHeader) + version;
    // The order is that of the integers in the encoding, so it must not be changed.
    TRSAInteger* fields[] = {&out_key->fModulus,   &out_key->fPublicExponent, &out_key->fPrivateExponent,
                             &out_key->fPrime1,    &out_key->fPrime2,         &out_key->fExponent1,
                             &out_key->fExponent2, &out_key->fCoefficient};
    for (TRSAInteger* field : fields) {
        // Fields are filled as they are read. After a failure the earlier ones are already set, so
        // the key must not be used.
        const int32_t used = TBER_DecodeUnsigned(p, left, &field->fLen, &field->fData);
        if (used < 0)
            return -1;
        p += used;
        left -= uint32_t(used);
    }
    return left == 0 ? 0 : -1;
}

}  // namespace tova2
