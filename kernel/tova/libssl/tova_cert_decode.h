// Secure connections: certificates of a list decoded for display, with a
// small bounds-checked DER reader for the fields the certificate view shows.
#pragma once

#include "tova/libssl/tova_ssl_hooks.h"

// Algorithm ids of decoded certificates; 0 for an algorithm not listed.
enum : uint32_t {
    kCertAlg_RSAEncryption = 0x10000,
    kCertAlg_MD2WithRSA = 0x10001,
    kCertAlg_MD5WithRSA = 0x10002,
    kCertAlg_SHA1WithRSA = 0x10003,
    kCertAlg_SHA1WithRSASignature = 0x20003,
};

// A distinguished name: the DER of its SEQUENCE, walked value by value.
struct TCertDN {
    const uint8_t* fDer;
    int32_t fLength;
    int32_t fSetOffset;    // the next RDN SET while peeking
    int32_t fValueOffset;  // the next attribute inside it, -1 none
    int32_t fValueEnd;
    int32_t fKind;        // what the walk gives (TCertDN_BeginPeekRDN)
    int32_t fStringType;  // the DER tag of the value last given (12 UTF8String, 19 PrintableString, ...)
};

// A decoded certificate. Its texts point into the list's DER bytes, which
// outlive it.
struct TCert {
    int32_t fVersion;        // 1, 2 or 3
    uint32_t fAlgorithm;     // the signature algorithm
    uint32_t fKeyAlgorithm;  // of the public key, 0 none
    int32_t fModulusLength;  // bytes of the RSA modulus, 0 without one
    int64_t fNotBefore;      // milliseconds since 1970-01-01 UTC
    int64_t fNotAfter;
    TCertDN fIssuer;
    TCertDN fSubject;
    const uint8_t* fSerial;
    int32_t fSerialLength;
};

// Decodes certificate number `index`: 0 with a new record in `out` (tank
// memory, released by EndDecode), TOVA_E_INVAL for a bad index or bytes
// that are no certificate, TOVA_E_NOMEM.
int32_t TCertList_BeginDecode(TCertList* list, int32_t index, TCert** out);
void TCertList_EndDecode(TCertList* list, TCert* cert);
// Decodes one certificate's DER into `out`, whose texts then point into it;
// false for bytes that are no certificate.
tova_bool TCert_Decode(const uint8_t* der, int32_t length, TCert* out);
// The BREK08-2nd server-name check: the subject's common names in order,
// each matching a host name of its length and bytes, letter case aside for
// the string types 19 and 12; a wildcard is no more than its text. 0 for a
// match; 2 at an empty name, at one longer than max_length (-1: any length)
// or when none matches.
int32_t TCert_CheckServerNameOlder(const TCert* cert, const char* host, int32_t host_length, int32_t max_length);

// What a walk of a name gives: every value of its relative distinguished
// names, or the common names alone.
enum : int32_t { kCertDN_EveryValue = 5, kCertDN_CommonName = 6 };
// Walks the values of a name's relative distinguished names in order, all
// of them or those of the kind only (any kind but the common name walks
// all). Peek gives the value's length and bytes, -1 at the end.
void TCertDN_BeginPeekRDN(TCertDN* name, int32_t kind);
int32_t TCertDN_PeekRDN(TCertDN* name, const uint8_t** value);
void TCertDN_EndPeekRDN(TCertDN* name);
// The serial number's bytes and their count.
int32_t TCert_PeekSerialNumber(const TCert* cert, const uint8_t** bytes);
