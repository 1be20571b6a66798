// DER decoding of certificates, revocation lists, RSA keys and DigestInfo,
// and the encoders a signature needs.
//
// A recursive descent with one function per ASN.1 type of the certificate
// profile; nothing is copied or allocated: every field of a result points
// into the caller's DER text, which must outlive the record. Decoders take
// the text and the bytes available and return the bytes the element takes
// (header and content), or -1 when it is malformed (wrong tag, bad length,
// trailing bytes, a value out of range) or -3 for a name value of a string
// type that is not supported.
#pragma once

#include "tova/libcrypt/tova_crypt_rsa.h"
#include "tova/libtova/tova_base.h"
#include "tova/libtova/util/tova_time.h"

namespace tova2 {

enum : int32_t {
    TOVA_BER_E_MALFORMED = -1,
    TOVA_BER_E_ENCODE = -2,         // a length the encoder cannot write
    TOVA_BER_E_STRING_TYPE = -3,    // a name value's string type is not supported
};

// Tag octets as compared: the class bits (0xC0) removed.
enum : uint32_t {
    TOVA_BER_TAG_BOOLEAN = 0x01,
    TOVA_BER_TAG_INTEGER = 0x02,
    TOVA_BER_TAG_BIT_STRING = 0x03,
    TOVA_BER_TAG_OCTET_STRING = 0x04,
    TOVA_BER_TAG_NULL = 0x05,
    TOVA_BER_TAG_OID = 0x06,
    TOVA_BER_TAG_UTF8_STRING = 0x0C,
    TOVA_BER_TAG_PRINTABLE_STRING = 0x13,
    TOVA_BER_TAG_T61_STRING = 0x14,
    TOVA_BER_TAG_IA5_STRING = 0x16,
    TOVA_BER_TAG_UTC_TIME = 0x17,
    TOVA_BER_TAG_VISIBLE_STRING = 0x1A,
    TOVA_BER_TAG_UNIVERSAL_STRING = 0x1C,
    TOVA_BER_TAG_BMP_STRING = 0x1E,
    TOVA_BER_TAG_SEQUENCE = 0x30,
    TOVA_BER_TAG_SET = 0x31,
    TOVA_BER_TAG_CONSTRUCTED = 0x20,
};

// AlgorithmIdentifier values: the low 16 bits the digest, the high 16 bits
// the signature scheme; 0 for any other (a standard OID without its NULL
// parameter included).
enum : uint32_t {
    TOVA_BER_ALG_MD2 = 1,
    TOVA_BER_ALG_MD5 = 2,
    TOVA_BER_ALG_SHA1 = 3,
    TOVA_BER_ALG_RSA = 0x10000,
    TOVA_BER_ALG_MD2_RSA = 0x10001,
    TOVA_BER_ALG_MD5_RSA = 0x10002,
    TOVA_BER_ALG_SHA1_RSA = 0x10003,
    TOVA_BER_ALG_SHA1_RSA_OIW = 0x20003,
};

// A span of the DER text.
struct TBERSpan {
    uint32_t fLength;
    const uint8_t* fData;
};

// One AttributeTypeAndValue of a name. The index: country 0, state or
// province 1, locality 2, street 3, organization 4, organizational unit 5,
// common name 6, e-mail address 7, any other -1.
struct TBERNameAttribute {
    int32_t fIndex;
    TBERSpan fOID;
    uint32_t fStringTag;  // one of the six string tags
    TBERSpan fValue;
};

inline constexpr int32_t TX509_CRL_POINTS = 4;
inline constexpr int32_t TX509_POLICY_QUALIFIERS = 4;

// A CRL distribution point: kind 0 none, 1 full name (its one GeneralName:
// content and tag number), 2 name relative to the CRL issuer (the Name's
// whole span); the reason flags, bit i = bit i of ReasonFlags.
struct TX509CRLPoint {
    int32_t fKind;
    TBERSpan fName;
    int32_t fTagNumber;
    uint32_t fReasons;
};

// A policy qualifier: kind 0 CPS pointer (fText its IA5String), 1 user
// notice (fText the organization, fExplicit the explicit text), 2 other.
struct TX509PolicyQualifier {
    int32_t fKind;
    TBERSpan fText;
    TBERSpan fExplicit;
};

enum : uint32_t { TX509_FLAG_UNKNOWN_CRITICAL = 0x1 };

// Extended key usage bits.
enum : uint32_t {
    TX509_EKU_SERVER_AUTH = 1,
    TX509_EKU_CLIENT_AUTH = 2,
    TX509_EKU_CODE_SIGNING = 4,
    TX509_EKU_EMAIL_PROTECTION = 8,
    TX509_EKU_TIME_STAMPING = 16,
    TX509_EKU_OCSP_SIGNING = 32,
};

// The decoded certificate.
struct TX509Cert {
    uint32_t fFlags;
    int32_t fVersion;  // 1, 2 or 3
    TBERSpan fSerial;  // the INTEGER's content, leading zero octets kept
    uint32_t fSignatureAlgorithm;
    TBERSpan fIssuer;  // the whole Name element
    TTimeStamp fNotBefore;
    TTimeStamp fNotAfter;
    TBERSpan fSubject;
    TRSAPublicKey fPublicKey;  // empty for a key that is not RSA
    TBERSpan fWhole;
    TBERSpan fTBS;        // the signed bytes
    TBERSpan fSignature;  // after the BIT STRING's unused-bits octet
    int32_t fBasicConstraints;  // 0 absent, 1 cA true, 2 cA false or absent
    int32_t fPathLength;        // -1: none, or not one or two octets
    uint32_t fKeyUsage;         // bits 0 to 7 of KeyUsage
    uint32_t fExtKeyUsage;      // TX509_EKU_*
    TBERSpan fSubjectAltName;   // the GeneralNames content, undecoded
    TBERSpan fExtensions;       // the Extensions SEQUENCE's content, for a walk
    int32_t fCRLPointCount;
    TX509CRLPoint fCRLPoints[TX509_CRL_POINTS];
    int32_t fPolicyCount;  // 0 or 1: the first policy only
    TBERSpan fPolicyOID;
    int32_t fQualifierCount;
    TX509PolicyQualifier fQualifiers[TX509_POLICY_QUALIFIERS];
};

// The decoded revocation list.
struct TX509CRL {
    TBERSpan fWhole;
    TBERSpan fTBS;
    TBERSpan fSignature;
    int32_t fVersion;  // 1 when absent, 2
    uint32_t fSignatureAlgorithm;
    TBERSpan fIssuer;
    TTimeStamp fThisUpdate;
    TTimeStamp fNextUpdate;  // both words -1 when absent
    TBERSpan fRevoked;       // the revokedCertificates content
};

// ---- Elements ---------------------------------------------------------------------------
// Only single-octet tags: the octet with its class bits removed.
int32_t TBER_DecodeTag(const uint8_t* text, uint32_t length, uint32_t* out_tag);
// Short form, or long form of 1 to 4 octets within a non-negative 32-bit
// value; the indefinite form is refused. The octets the length takes.
int32_t TBER_DecodeLength(const uint8_t* text, uint32_t length, uint32_t* out_length);
// Tag and content length of an element whose content fits the bytes
// available; the header's bytes.
int32_t TBER_DecodeHeader(const uint8_t* text, uint32_t length, uint32_t* out_tag, uint32_t* out_content_length);
int32_t TBER_DecodeInteger(const uint8_t* text, uint32_t length, TBERSpan* out_value, tova_bool* out_non_negative);
// INTEGER without its leading zero octets; it must be non-negative and
// hold a non-zero value.
int32_t TBER_DecodeUnsigned(const uint8_t* text, uint32_t length, uint32_t* out_length, const uint8_t** out_value);
// The bits after the unused-bits octet: count = 8 x content - that octet - 8.
int32_t TBER_DecodeBitString(const uint8_t* text, uint32_t length, const uint8_t** out_bits, uint32_t* out_count);
int32_t TBER_DecodeOctetString(const uint8_t* text, uint32_t length, TBERSpan* out_value);
// True when any content octet is not zero.
int32_t TBER_DecodeBoolean(const uint8_t* text, uint32_t length, tova_bool* out_value);
int32_t TBER_DecodeAlgorithmIdentifier(const uint8_t* text, uint32_t length, uint32_t* out_algorithm);

// ---- Names ------------------------------------------------------------------------------
// A Name: every attribute is checked, only the element's bytes answered.
int32_t TBER_DecodeName(const uint8_t* text, uint32_t length);
int32_t TBER_DecodeAttribute(const uint8_t* text, uint32_t length, TBERNameAttribute* out_attribute);

// The extension number of an OID 2.5.29.n: n, or -1 for any other.
int32_t TBER_ExtensionNumber(const uint8_t* oid, uint32_t length);

// ---- Certificates, revocation lists, keys ----------------------------------------------
// 0, or a negative code; the record may be partly filled after a failure.
int32_t TBER_DecodeCertificate(const uint8_t* der, uint32_t length, TX509Cert* out_cert);
int32_t TBER_DecodeCRL(const uint8_t* der, uint32_t length, TX509CRL* out_crl);
// True with the revocation time when an entry names the serial number.
tova_bool TX509CRL_FindSerial(const TX509CRL* crl, uint32_t serial_length, const uint8_t* serial,
                              TTimeStamp* out_revoked);
// 0, or a negative code; the integers point into `der`.
int32_t TBER_DecodeRSAPrivateKey(const uint8_t* der, uint32_t length, TRSAPrivateKey* out_key);
int32_t TBER_DecodeDigestInfo(const uint8_t* text, uint32_t length, uint32_t* out_algorithm,
                              const uint8_t** out_digest, uint32_t* out_digest_length);

// ---- Encoders ---------------------------------------------------------------------------
// Each writes to `out` when given and answers the encoded length, or -2.
// One octet below 128, else 0x81 to 0x84 and the big-endian octets; values
// of 2^28 and more cannot be written.
int32_t TDER_EncodeLength(uint32_t value, uint8_t* out);
int32_t TDER_EncodeAlgorithmIdentifier(uint32_t algorithm, uint8_t* out);
int32_t TDER_EncodeOctetString(const uint8_t* bytes, uint32_t length, uint8_t* out);
// SEQUENCE of the digest's AlgorithmIdentifier and the digest as an OCTET STRING.
int32_t TDER_EncodeDigestInfo(uint32_t digest, const uint8_t* bytes, uint32_t length, uint8_t* out);

}  // namespace tova2
