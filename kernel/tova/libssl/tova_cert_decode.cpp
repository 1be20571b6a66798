// Secure connections: certificate decoding for display.
#include "tova/libssl/tova_cert_decode.h"

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstring>

namespace {

// One DER element: tag, and where its contents lie.
struct TDerItem {
    // The raw DER tag byte, compared whole against constants such as kSequence.
    uint8_t fTag;
    // Points into the buffer being read. Nothing is copied, so an item is usable only while that
    // buffer lives.
    const uint8_t* fBody;
    int32_t fLength;
};

// The reader over a run of bytes; every read checks the bounds.
struct TDerReader {
    // Next unread byte; it moves forward together with fLeft, so the two always describe the same
    // remaining run.
    const uint8_t* fAt;
    int32_t fLeft;
};

// Reads one element and steps over it, contents included. On failure neither the reader nor the
// item is changed.
bool DerRead(TDerReader* r, TDerItem* item)
{
    if (r->fLeft < 2)
        return false;
    const uint8_t tag = r->fAt[0];
    int32_t length = r->fAt[1];
    int32_t header = 2;
    // Long form: the low seven bits count the length bytes that follow. For 30 82 01 0A, count is
    // 2, length becomes 0x010A = 266 and header becomes 4. A count of 0, the indefinite form, is
    // refused.
    if (length & 0x80) {
        const int32_t count = length & 0x7F;
        // Lengths beyond 24 bits are no certificate of this system.
        if (count == 0 || count > 3 || r->fLeft < 2 + count)
            return false;
        length = 0;
        for (int32_t i = 0; i < count; ++i)
            length = length << 8 | r->fAt[2 + i];
        header += count;
    }
    // The header is known to fit by now, so the subtraction cannot go negative. Comparing this way
    // round also avoids adding to a length taken from the input.
    if (length > r->fLeft - header)
        return false;
    *item = TDerItem{tag, r->fAt + header, length};
    r->fAt += header + length;
    r->fLeft -= header + length;
    return true;
}

// On a tag mismatch the reader has already moved past the element and the item is filled, so a
// caller cannot retry the same element with another tag. Optional elements have to be checked by
// peeking first, as Decode does for the version.
bool DerExpect(TDerReader* r, uint8_t tag, TDerItem* item) { return DerRead(r, item) && item->fTag == tag; }

TDerReader Inside(const TDerItem& item) { return TDerReader{item.fBody, item.fLength}; }

constexpr uint8_t kSequence = 0x30;
constexpr uint8_t kSet = 0x31;
constexpr uint8_t kInteger = 0x02;
constexpr uint8_t kBitString = 0x03;
constexpr uint8_t kOid = 0x06;
constexpr uint8_t kUTCTime = 0x17;
constexpr uint8_t kGeneralizedTime = 0x18;
constexpr uint8_t kVersionTag = 0xA0;

struct TAlgorithmRow {
    // Contents of the OID without tag and length. Shorter OIDs leave zeros at the end, so fLength
    // decides how many bytes count.
    uint8_t fOid[9];
    int32_t fLength;
    uint32_t fId;
};
constexpr TAlgorithmRow kAlgorithms[] = {
    {{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01}, 9, kCertAlg_RSAEncryption},
    {{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x02}, 9, kCertAlg_MD2WithRSA},
    {{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x04}, 9, kCertAlg_MD5WithRSA},
    {{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x05}, 9, kCertAlg_SHA1WithRSA},
    {{0x2B, 0x0E, 0x03, 0x02, 0x1D}, 5, kCertAlg_SHA1WithRSASignature},
};

// The id of an AlgorithmIdentifier; false when it is not one.
bool ReadAlgorithm(TDerReader* r, uint32_t* id)
{
    // An unknown OID still succeeds, with id 0; only a malformed structure fails. Parameters after
    // the OID are ignored, and the caller's reader is already past the whole sequence.
    TDerItem seq{}, oid{};
    if (!DerExpect(r, kSequence, &seq))
        return false;
    TDerReader in = Inside(seq);
    if (!DerExpect(&in, kOid, &oid))
        return false;
    *id = 0;
    for (const TAlgorithmRow& row : kAlgorithms) {
        // The length is compared first, which keeps memcmp within the element's contents.
        if (oid.fLength == row.fLength && std::memcmp(oid.fBody, row.fOid, static_cast<size_t>(row.fLength)) == 0)
            *id = row.fId;
    }
    return true;
}

// Days since 1970-01-01 in the Gregorian calendar, negative before it. The year is counted from
// March, so a leap day falls at its end.
int64_t DaysFromCivil(int32_t year, int32_t month, int32_t day)
{
    year -= month <= 2 ? 1 : 0;
    const int32_t era = (year >= 0 ? year : year - 399) / 400;
    const int32_t yoe = year - era * 400;
    // Day within the March-based year. For 1970-01-01 the year becomes 1969, era 4, yoe 369, doy
    // 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
    const int32_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

bool Digits(const uint8_t* at, int32_t count, int32_t* value)
{
    *value = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (at[i] < '0' || at[i] > '9')
            return false;
        *value = *value * 10 + (at[i] - '0');
    }
    return true;
}

// UTCTime "YYMMDDHHMMSSZ" (years 50 to 99 are 19xx) or GeneralizedTime
// "YYYYMMDDHHMMSSZ", as milliseconds since 1970.
bool ReadTime(TDerReader* r, int64_t* msec)
{
    TDerItem item{};
    if (!DerRead(r, &item))
        return false;
    int32_t yearDigits = item.fTag == kUTCTime ? 2 : item.fTag == kGeneralizedTime ? 4 : 0;
    // The length check comes before the last byte is read, so an empty element is never indexed.
    // It also covers every digit read below.
    if (yearDigits == 0 || item.fLength < yearDigits + 10 || item.fBody[item.fLength - 1] != 'Z')
        return false;
    const uint8_t* at = item.fBody;
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(at, yearDigits, &year) || !Digits(at + yearDigits, 2, &month) ||
        !Digits(at + yearDigits + 2, 2, &day) || !Digits(at + yearDigits + 4, 2, &hour) ||
        !Digits(at + yearDigits + 6, 2, &minute) || !Digits(at + yearDigits + 8, 2, &second))
        return false;
    if (yearDigits == 2)
        year += year < 50 ? 2000 : 1900;
    // Second 60 is let through for leap seconds and simply counts into the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return false;
    *msec = ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60000LL + second * 1000LL;
    return true;
}

// Checks only the outer sequence and keeps a pointer to its contents. The sets inside are parsed
// later, by TCertDN_PeekRDN.
bool ReadName(TDerReader* r, TCertDN* name)
{
    TDerItem seq{};
    if (!DerExpect(r, kSequence, &seq))
        return false;
    *name = TCertDN{seq.fBody, seq.fLength, 0, -1, 0};
    return true;
}

// The public key: its algorithm and, for RSA, the modulus length without
// the sign byte.
bool ReadPublicKey(TDerReader* r, TCert* cert)
{
    TDerItem spki{}, bits{};
    if (!DerExpect(r, kSequence, &spki))
        return false;
    TDerReader in = Inside(spki);
    if (!ReadAlgorithm(&in, &cert->fKeyAlgorithm) || !DerExpect(&in, kBitString, &bits))
        return false;
    // Other key types are accepted, with fModulusLength left as the caller set it.
    if (cert->fKeyAlgorithm != kCertAlg_RSAEncryption || bits.fLength < 1)
        return true;
    // The first content byte of a BIT STRING is its count of unused bits; the key itself starts
    // after it.
    TDerReader key{bits.fBody + 1, bits.fLength - 1};
    TDerItem seq{}, modulus{};
    if (!DerExpect(&key, kSequence, &seq))
        return true;
    TDerReader parts = Inside(seq);
    if (DerExpect(&parts, kInteger, &modulus)) {
        int32_t length = modulus.fLength;
        const uint8_t* at = modulus.fBody;
        // A 257-byte integer with a leading zero gives 256. One byte is always kept, and an empty
        // integer is never read.
        while (length > 1 && *at == 0) {
            ++at;
            --length;
        }
        cert->fModulusLength = length;
    }
    return true;
}

// Walks the fields in their fixed order, each read leaving the reader at the next. The signature
// is not read, so success means only that the fields parsed. Names and serial point into der.
bool Decode(const uint8_t* der, int32_t length, TCert* cert)
{
    TDerReader whole{der, length};
    TDerItem certificate{}, tbs{}, item{};
    if (!DerExpect(&whole, kSequence, &certificate))
        return false;
    TDerReader outer = Inside(certificate);
    if (!DerExpect(&outer, kSequence, &tbs))
        return false;
    TDerReader in = Inside(tbs);
    cert->fVersion = 1;
    // The version is optional, so its tag is peeked at without consuming anything; when absent,
    // the version stays 1. Encoded values 0 to 2 become 1 to 3.
    if (in.fLeft > 0 && in.fAt[0] == kVersionTag) {
        TDerItem tagged{}, number{};
        if (!DerRead(&in, &tagged))
            return false;
        TDerReader v = Inside(tagged);
        if (!DerExpect(&v, kInteger, &number) || number.fLength != 1 || number.fBody[0] > 2)
            return false;
        cert->fVersion = number.fBody[0] + 1;
    }
    if (!DerExpect(&in, kInteger, &item))
        return false;
    cert->fSerial = item.fBody;
    cert->fSerialLength = item.fLength;
    TDerItem validity{};
    if (!ReadAlgorithm(&in, &cert->fAlgorithm) || !ReadName(&in, &cert->fIssuer) ||
        !DerExpect(&in, kSequence, &validity))
        return false;
    TDerReader times = Inside(validity);
    // The order of these calls matters: both times come from inside validity, while the outer
    // reader already stands at the subject, followed by the key.
    return ReadTime(&times, &cert->fNotBefore) && ReadTime(&times, &cert->fNotAfter) &&
           ReadName(&in, &cert->fSubject) && ReadPublicKey(&in, cert);
}

// Whether a walk of the kind gives a value of the attribute type.
bool Wanted(int32_t kind, const TDerItem& type)
{
    static constexpr uint8_t kCommonName[] = {0x55, 0x04, 0x03};  // 2.5.4.3
    return kind != kCertDN_CommonName ||
           (type.fLength == int32_t(sizeof(kCommonName)) && std::memcmp(type.fBody, kCommonName, sizeof(kCommonName)) == 0);
}

}  // namespace

int32_t TCertList_BeginDecode(TCertList* list, int32_t index, TCert** out)
{
    *out = nullptr;
    if (!list || index < 0 || index >= list->fCount)
        return TOVA_E_INVAL;
    const TCertDescriptor* descriptor = list->fCerts[index];
    // Decoding into a local first means a malformed certificate allocates nothing. On success the
    // caller owns the copy and returns it through TCertList_EndDecode, but its pointers still
    // refer to the descriptor's DER bytes.
    TCert decoded{};
    if (!Decode(descriptor->fDer, descriptor->fDerLength, &decoded))
        return TOVA_E_INVAL;
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    auto* cert = static_cast<TCert*>(tova_std_memory_alloc(sizeof(TCert)));
    if (!cert)
        return TOVA_E_NOMEM;
    *cert = decoded;
    *out = cert;
    return TOVA_E_OK;
}

void TCertList_EndDecode(TCertList* list, TCert* cert)
{
    (void)list;
    if (cert)
        tova_std_memory_free(cert);
}

// Unlike TCertList_BeginDecode, this fills the caller's struct directly, so after a failure it may
// hold the fields read before the error.
tova_bool TCert_Decode(const uint8_t* der, int32_t length, TCert* out)
{
    *out = TCert{};
    return der && length > 0 && Decode(der, length, out) ? tova_true : tova_false;
}

int32_t TCert_CheckServerNameOlder(const TCert* cert, const char* host, int32_t host_length, int32_t max_length)
{
    // The walk keeps its position in the name, so a copy is used to leave the const certificate
    // untouched.
    TCertDN name = cert->fSubject;
    TCertDN_BeginPeekRDN(&name, kCertDN_CommonName);
    int32_t result = 2;
    const uint8_t* value = nullptr;
    for (int32_t length; (length = TCertDN_PeekRDN(&name, &value)) >= 0;) {
        // An empty or overlong common name ends the search with result 2, even if a later one
        // would match. A negative max_length turns the limit off.
        if (length == 0 || (max_length >= 0 && length > max_length))
            break;
        if (length != host_length)
            continue;
        const char* text = reinterpret_cast<const char*>(value);
        // The string's tag picks the comparison: these two go through tova_ss_istreq_ss, all
        // others must match byte for byte. Lengths are already equal here.
        const bool folded = name.fStringType == 19 || name.fStringType == 12;
        if (folded ? tova_ss_istreq_ss(text, length, host, host_length) != 0
                   : std::memcmp(text, host, size_t(length)) == 0) {
            result = 0;
            break;
        }
    }
    TCertDN_EndPeekRDN(&name);
    return result;
}

// Must come before the first peek; it also restarts a walk from the first set.
void TCertDN_BeginPeekRDN(TCertDN* name, int32_t kind)
{
    name->fSetOffset = 0;
    name->fValueOffset = -1;
    name->fValueEnd = 0;
    name->fKind = kind;
    name->fStringType = 0;
}

// Returns the next wanted value's length, or -1 at the end and on malformed data alike. Zero is a
// valid length, so callers must test for negative.
int32_t TCertDN_PeekRDN(TCertDN* name, const uint8_t** value)
{
    for (;;) {
        if (name->fValueOffset >= 0 && name->fValueOffset < name->fValueEnd) {
            // AttributeTypeAndValue ::= SEQUENCE { type OID, value ANY }
            TDerReader at{name->fDer + name->fValueOffset, name->fValueEnd - name->fValueOffset};
            TDerItem pair{}, type{}, text{};
            if (!DerExpect(&at, kSequence, &pair))
                return -1;
            // Moves on before the filter is applied, so a pair that is not wanted is skipped
            // rather than read again.
            name->fValueOffset = static_cast<int32_t>(at.fAt - name->fDer);
            TDerReader in = Inside(pair);
            if (DerExpect(&in, kOid, &type) && DerRead(&in, &text) && Wanted(name->fKind, type)) {
                name->fStringType = text.fTag;
                *value = text.fBody;
                return text.fLength;
            }
            continue;
        }
        if (name->fSetOffset >= name->fLength)
            return -1;
        TDerReader at{name->fDer + name->fSetOffset, name->fLength - name->fSetOffset};
        TDerItem set{};
        if (!DerExpect(&at, kSet, &set))
            return -1;
        // Opens the next set. With a set at offset 0, a 2-byte header and 11 content bytes,
        // fSetOffset becomes 13, fValueOffset 2 and fValueEnd 13. An empty set has equal value
        // offsets, so the loop goes straight on to the following one.
        name->fSetOffset = static_cast<int32_t>(at.fAt - name->fDer);
        name->fValueOffset = static_cast<int32_t>(set.fBody - name->fDer);
        name->fValueEnd = name->fValueOffset + set.fLength;
    }
}

void TCertDN_EndPeekRDN(TCertDN* name)
{
    // Closes only the current set; fSetOffset stays, so a new walk needs TCertDN_BeginPeekRDN.
    name->fValueOffset = -1;
}

int32_t TCert_PeekSerialNumber(const TCert* cert, const uint8_t** bytes)
{
    *bytes = cert->fSerial;
    // The bytes are the integer's contents as encoded, including any leading zero, and stay owned
    // by the DER buffer.
    return cert->fSerialLength;
}
