// DER decoding of certificates and the small encoders of signatures.
#include "tova/libssl/cert/tova_cert_ber.h"

#include <cstring>
#include <initializer_list>

namespace tova2 {

namespace {

// Decodes certificates, revocation lists, RSA private keys and DigestInfo blocks from DER, and
// encodes the few elements that a DigestInfo needs. Decoded values are mostly spans into the
// caller's buffer, so that buffer must outlive them; numbers, flags and time stamps are copied
// out. A Reader moves over one constructed element at a time through Expect or Took, and nested
// elements get a Reader of their own. Element decoders return the bytes taken, while the
// certificate, list and private key decoders return 0; failures are negative codes. The encoders
// return a size and write nothing when the output is null. The only shared state is constant
// tables.
constexpr int32_t kMalformed = TOVA_BER_E_MALFORMED;
// The top two bits of an identifier octet. TBER_DecodeTag strips them, so 0xA3 comes back as 0x23
// and tags are compared by number and constructed bit only.
constexpr uint32_t kClassBits = 0xC0;
constexpr uint32_t kContextClass = 0x80;

// Context-specific tags as the octet shows them.
constexpr uint8_t kContext0Constructed = 0xA0, kContext1Constructed = 0xA1, kContext3Constructed = 0xA3;
// Compared with PeekOctet, which still shows the class bits. Once these are stripped, 0x81 reads
// as 1, the same as a BOOLEAN.
constexpr uint8_t kContext1Primitive = 0x81, kContext2Primitive = 0x82;

// Used in both directions: TBER_DecodeAlgorithmIdentifier matches a SEQUENCE's content against
// fBytes, and TDER_EncodeAlgorithmIdentifier writes the same bytes out.
struct KnownAlgorithm {
    uint32_t fValue;
    // Counts the bytes in use. Shorter entries leave a zero tail in fBytes that must be neither
    // compared nor written.
    uint8_t fLength;
    uint8_t fBytes[13];  // the OID and its NULL parameter
};

// The parameter is part of the comparison, so an identifier that carries the same OID but leaves
// out the NULL matches no entry and decodes as 0.
constexpr KnownAlgorithm kAlgorithms[] = {
    {TOVA_BER_ALG_RSA, 13, {0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01, 0x05, 0x00}},
    {TOVA_BER_ALG_MD2_RSA, 13, {0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x02, 0x05, 0x00}},
    {TOVA_BER_ALG_MD5_RSA, 13, {0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x04, 0x05, 0x00}},
    {TOVA_BER_ALG_SHA1_RSA, 13, {0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x05, 0x05, 0x00}},
    {TOVA_BER_ALG_SHA1_RSA_OIW, 9, {0x06, 0x05, 0x2b, 0x0e, 0x03, 0x02, 0x1d, 0x05, 0x00}},
    {TOVA_BER_ALG_MD2, 12, {0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x02, 0x05, 0x00}},
    {TOVA_BER_ALG_MD5, 12, {0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x05, 0x05, 0x00}},
    {TOVA_BER_ALG_SHA1, 9, {0x06, 0x05, 0x2b, 0x0e, 0x03, 0x02, 0x1a, 0x05, 0x00}},
};

// An OID's content bytes.
struct KnownOID {
    uint8_t fLength;
    uint8_t fBytes[9];
};

// The length is compared first, which keeps memcmp inside both buffers and stops a shorter OID
// from matching as a prefix.
bool IsOID(const TBERSpan& oid, const KnownOID& known)
{
    return oid.fLength == known.fLength && std::memcmp(oid.fData, known.fBytes, known.fLength) == 0;
}

// X.520 attribute types 2.5.4.n by name index, and PKCS #9 emailAddress.
constexpr uint8_t kAttributeTypes[] = {6, 8, 7, 9, 10, 11, 3};
constexpr KnownOID kEmailAddress = {9, {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x09, 0x01}};

// Certificate extensions (2.5.29.n) and the PKIX qualifiers and purposes.
constexpr uint8_t kExtKeyUsage = 15, kExtPolicies = 32, kExtBasicConstraints = 19, kExtExtKeyUsage = 37,
                  kExtCRLPoints = 31, kExtSubjectAltName = 17;
constexpr KnownOID kQualifierCPS = {8, {0x2b, 0x06, 0x01, 0x05, 0x05, 0x07, 0x02, 0x01}};
constexpr KnownOID kQualifierUserNotice = {8, {0x2b, 0x06, 0x01, 0x05, 0x05, 0x07, 0x02, 0x02}};
// Pairs the last octet of a PKIX purpose OID with its bit in fExtKeyUsage; ExtKeyUsage checks the
// seven octets before it separately.
struct Purpose {
    uint8_t fLast;
    uint32_t fBit;
};
constexpr Purpose kPurposes[] = {{1, TX509_EKU_SERVER_AUTH},    {2, TX509_EKU_CLIENT_AUTH},
                                 {3, TX509_EKU_CODE_SIGNING},   {4, TX509_EKU_EMAIL_PROTECTION},
                                 {8, TX509_EKU_TIME_STAMPING},  {9, TX509_EKU_OCSP_SIGNING}};

// A cursor over the content of a constructed element.
struct Reader {
    // The cursor borrows the caller's bytes. fAt and fLeft move together, so fAt + fLeft stays at
    // the end of the element.
    const uint8_t* fAt;
    uint32_t fLeft;

    bool Empty() const { return fLeft == 0; }
    // The next element's raw first octet; 0 when none is left.
    uint8_t PeekOctet() const { return fLeft ? fAt[0] : 0; }
    // Has no bounds check: bytes must lie between 0 and fLeft, or the unsigned fLeft wraps.
    // Callers pass counts from decoders that were given this same fLeft.
    void Skip(int32_t bytes)
    {
        fAt += bytes;
        fLeft -= uint32_t(bytes);
    }
};

// The element at the cursor, whatever its tag: its whole span and content.
bool Next(Reader* r, uint32_t* out_tag, TBERSpan* out_whole, Reader* out_content)
{
    uint32_t tag = 0, content = 0;
    // TBER_DecodeHeader has already checked that the content fits in fLeft, so the spans built
    // below stay inside the buffer.
    const int32_t header = TBER_DecodeHeader(r->fAt, r->fLeft, &tag, &content);
    if (header < 0)
        return false;
    *out_tag = tag;
    *out_whole = TBERSpan{uint32_t(header) + content, r->fAt};
    *out_content = Reader{r->fAt + header, content};
    // The cursor moves last, so a bad header leaves the Reader and the outputs untouched.
    r->Skip(header + int32_t(content));
    return true;
}

// The element at the cursor with the expected tag (class bits removed).
bool Expect(Reader* r, uint32_t tag, Reader* out_content, TBERSpan* out_whole = nullptr)
{
    uint32_t found = 0;
    TBERSpan whole{};
    // Next moves the cursor even when the tag turns out to be a different one. Restoring it lets
    // callers try one tag after another and treat an element as optional, as DisplayText and
    // UserNotice do.
    Reader before = *r;
    if (!Next(r, &found, &whole, out_content) || found != tag) {
        *r = before;
        return false;
    }
    if (out_whole)
        *out_whole = whole;
    return true;
}

// A sub-decoder's answer taken at the cursor.
bool Took(Reader* r, int32_t used)
{
    // A negative answer is an error code and must not reach Skip. The cursor then stays in front
    // of the element that failed.
    if (used < 0)
        return false;
    r->Skip(used);
    return true;
}

// The content of a Reader as a span.
TBERSpan Span(const Reader& r) { return TBERSpan{r.fLeft, r.fAt}; }

int32_t Length(const TBERSpan& whole) { return int32_t(whole.fLength); }

// Reads exactly count characters without knowing the buffer's length, so the caller checks that
// first. Signs and spaces are refused; "07" gives 7. The output is written only on success.
bool Digits(const uint8_t* text, int32_t count, int32_t* out)
{
    int32_t value = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    *out = value;
    return true;
}

// month must be 1 to 12, since it indexes the table directly; DecodeUTCTime tests the month before
// it calls this.
int32_t DaysInMonth(int32_t year, int32_t month)
{
    static constexpr int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A century is a leap year only when 400 divides it, so 2000 has a 29 February. It is the one
    // century within the range of two-digit years, 1950 to 2049.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// A UTCTime of 11 to 17 characters as a time stamp in UTC.
bool DecodeUTCTime(const Reader& content, TTimeStamp* out_time)
{
    const uint8_t* t = content.fAt;
    const int32_t n = int32_t(content.fLeft);
    // The length alone selects the form: 11 is YYMMDDhhmmZ, 13 adds seconds, 15 and 17 are the
    // same two with +hhmm or -hhmm in place of the Z, and 12 has seconds but no zone. 14 and 16
    // fit none of them.
    if (n < 11 || n > 17 || n == 14 || n == 16)
        return false;
    int32_t yy = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(t, 2, &yy) || !Digits(t + 2, 2, &month) || !Digits(t + 4, 2, &day) || !Digits(t + 6, 2, &hour) ||
        !Digits(t + 8, 2, &minute))
        return false;
    // The two-digit year pivots at 50, as X.509 has it: 49 becomes 2049 and 50 becomes 1950.
    const int32_t year = yy < 50 ? 2000 + yy : 1900 + yy;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59)
        return false;
    const bool hasSeconds = n == 12 || n == 13 || n == 17;
    if (hasSeconds && (!Digits(t + 10, 2, &second) || second > 59))
        return false;
    const int32_t rest = hasSeconds ? 12 : 10;
    // Stays 0 for a Z and for the 12-character form, whose time is therefore taken as UTC.
    int32_t offsetMsec = 0;
    if (n == 11 || n == 13) {
        if (t[rest] != 'Z')
            return false;
    } else if (n == 15 || n == 17) {
        int32_t dh = 0, dm = 0;
        if ((t[rest] != '+' && t[rest] != '-') || !Digits(t + rest + 1, 2, &dh) || !Digits(t + rest + 3, 2, &dm) ||
            dh > 23 || dm > 59)
            return false;
        // Local time ahead of UTC: the differential comes off.
        offsetMsec = (dh * 60 + dm) * 60000 * (t[rest] == '+' ? -1 : 1);
    }
    TTimeFields fields{};
    fields.year = year;
    // TTimeFields counts months from 0, the text from 1.
    fields.month = month - 1;
    fields.mday = day;
    fields.hour = hour;
    fields.minute = minute;
    fields.second = second;
    tova_time_utctime(&fields, out_time);
    // The differential is under a day, so one carry below is enough. For 991231233000-0100 the
    // offset is +3600000 ms: 23:30 is 84600000, the sum 88200000 passes a full day, and the result
    // is 1800000 on the next day, 00:30 on 1 January 2000.
    out_time->msec += offsetMsec;
    if (out_time->msec < 0) {
        out_time->msec += TOVA_TIME_MSECS_PER_DAY;
        --out_time->day;
    } else if (out_time->msec >= TOVA_TIME_MSECS_PER_DAY) {
        out_time->msec -= TOVA_TIME_MSECS_PER_DAY;
        ++out_time->day;
    }
    TOVA_ASSERT_MSG(out_time->msec >= 0, "inout_time->msec >= 0");
    TOVA_ASSERT_MSG(out_time->msec < TOVA_TIME_MSECS_PER_DAY, "inout_time->msec < TOVA_TIME_MSECS_PER_DAY");
    return true;
}

// Takes UTCTime only; another time type fails here and makes the enclosing structure malformed. A
// wrong tag leaves the cursor in place, while a bad text has already been passed over.
bool ExpectTime(Reader* r, TTimeStamp* out_time)
{
    Reader content{};
    return Expect(r, TOVA_BER_TAG_UTC_TIME, &content) && DecodeUTCTime(content, out_time);
}

// A PrintableString holds letters, digits, space and & ' ( ) + , - . / : = ?
bool Printable(const TBERSpan& value)
{
    for (uint32_t i = 0; i < value.fLength; ++i) {
        const uint8_t c = value.fData[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        std::strchr(" &'()+,-./:=?", c) != nullptr;
        // The test for 0 is needed because strchr also finds the terminating zero of its string,
        // so a zero octet would otherwise count as allowed.
        if (!ok || c == 0)
            return false;
    }
    return true;
}

int32_t AttributeIndex(const TBERSpan& oid)
{
    if (oid.fLength == 3 && oid.fData[0] == 0x55 && oid.fData[1] == 0x04)
        for (int32_t i = 0; i < int32_t(sizeof kAttributeTypes); ++i)
            if (oid.fData[2] == kAttributeTypes[i])
                return i;
    return IsOID(oid, kEmailAddress) ? 7 : -1;
}

int32_t ExtensionNumber(const TBERSpan& oid) { return TBER_ExtensionNumber(oid.fData, oid.fLength); }

// ---- Extensions: each handler fills what it can; its result is not used. ---------------

void KeyUsage(Reader value, TX509Cert* cert)
{
    const uint8_t* bits = nullptr;
    uint32_t count = 0;
    if (TBER_DecodeBitString(value.fAt, value.fLeft, &bits, &count) < 0)
        return;
    // Cleared only once the bit string has decoded, so a malformed value leaves the field as it
    // was, and a second such extension replaces the first instead of adding to it.
    cert->fKeyUsage = 0;
    // DER numbers bits from the top of the octet, the mask from the bottom: 0x80 becomes 0x1
    // (digital signature) and 0x04 becomes 0x20 (certificate signing). Bits past the eighth are
    // ignored, and testing count keeps bits[0] from being read for an empty string.
    for (uint32_t i = 0; i < 8 && i < count; ++i)
        if (bits[0] & (0x80u >> i))
            cert->fKeyUsage |= 1u << i;
}

// A display text: an IA5String or a VisibleString.
bool DisplayText(Reader* r, TBERSpan* out_text)
{
    Reader content{};
    // The second attempt works because a failed Expect puts the cursor back.
    if (!Expect(r, TOVA_BER_TAG_IA5_STRING, &content) && !Expect(r, TOVA_BER_TAG_VISIBLE_STRING, &content))
        return false;
    *out_text = Span(content);
    return true;
}

bool UserNotice(Reader qualifier, TX509PolicyQualifier* out)
{
    Reader notice{};
    if (!Expect(&qualifier, TOVA_BER_TAG_SEQUENCE, &notice) || !qualifier.Empty())
        return false;
    Reader reference{};
    // The reference is optional. When present, its organization text goes to fText, and the
    // explicit text further down goes to fExplicit.
    if (Expect(&notice, TOVA_BER_TAG_SEQUENCE, &reference)) {
        Reader numbers{};
        if (!DisplayText(&reference, &out->fText) || !Expect(&reference, TOVA_BER_TAG_SEQUENCE, &numbers) ||
            !reference.Empty())
            return false;
        // The notice numbers are checked for form and sign but not stored. The loop ends because a
        // decoded INTEGER takes at least three bytes.
        while (!numbers.Empty()) {
            TBERSpan number{};
            tova_bool nonNegative = tova_false;
            if (!Took(&numbers, TBER_DecodeInteger(numbers.fAt, numbers.fLeft, &number, &nonNegative)) ||
                !nonNegative)
                return false;
        }
    }
    if (!notice.Empty() && !DisplayText(&notice, &out->fExplicit))
        return false;
    return notice.Empty();
}

void Policies(Reader value, TX509Cert* cert)
{
    Reader list{}, info{};
    if (!Expect(&value, TOVA_BER_TAG_SEQUENCE, &list) || !Expect(&list, TOVA_BER_TAG_SEQUENCE, &info))
        return;
    Reader oid{};
    if (!Expect(&info, TOVA_BER_TAG_OID, &oid))
        return;
    // Only the first policy of the list is read, so the count is 0 or 1. It is set before the
    // qualifiers, so a fault in those still leaves the policy's OID in place.
    cert->fPolicyCount = 1;
    cert->fPolicyOID = Span(oid);
    Reader qualifiers{};
    if (!Expect(&info, TOVA_BER_TAG_SEQUENCE, &qualifiers))
        return;
    // The bound protects the fixed array fQualifiers; entries beyond TX509_POLICY_QUALIFIERS are
    // dropped without an error.
    while (!qualifiers.Empty() && cert->fQualifierCount < TX509_POLICY_QUALIFIERS) {
        Reader entry{}, id{};
        if (!Expect(&qualifiers, TOVA_BER_TAG_SEQUENCE, &entry) || !Expect(&entry, TOVA_BER_TAG_OID, &id))
            return;
        TX509PolicyQualifier q{};
        if (IsOID(Span(id), kQualifierCPS)) {
            Reader cps{};
            if (!Expect(&entry, TOVA_BER_TAG_IA5_STRING, &cps) || !entry.Empty())
                return;
            q.fKind = 0;
            q.fText = Span(cps);
        } else if (IsOID(Span(id), kQualifierUserNotice)) {
            q.fKind = 1;
            if (!UserNotice(entry, &q))
                return;
        } else {
            // An unknown qualifier keeps its place in the array with kind 2 and empty texts; its
            // value is not looked at.
            q.fKind = 2;
        }
        // Appended only when complete, so a fault in a later qualifier keeps the earlier ones
        // intact.
        cert->fQualifiers[cert->fQualifierCount++] = q;
    }
}

void BasicConstraints(Reader value, TX509Cert* cert)
{
    Reader seq{};
    if (!Expect(&value, TOVA_BER_TAG_SEQUENCE, &seq))
        return;
    // Three states: 0 from the cleared certificate means no such extension, 2 means present but
    // not a CA, 1 means a CA. An empty SEQUENCE is valid and stays at 2, because the CA flag
    // defaults to false.
    cert->fBasicConstraints = 2;
    if (seq.PeekOctet() == TOVA_BER_TAG_BOOLEAN) {
        tova_bool ca = tova_false;
        if (!Took(&seq, TBER_DecodeBoolean(seq.fAt, seq.fLeft, &ca)))
            return;
        cert->fBasicConstraints = ca ? 1 : 2;
    }
    if (seq.Empty())
        return;
    TBERSpan length{};
    tova_bool nonNegative = tova_false;
    if (!Took(&seq, TBER_DecodeInteger(seq.fAt, seq.fLeft, &length, &nonNegative)) || !nonNegative)
        return;
    // Up to two content octets are taken, high octet first: 05 gives 5, and 00 80 gives 128, where
    // the leading zero only keeps the INTEGER positive.
    if (length.fLength == 1)
        cert->fPathLength = length.fData[0];
    else if (length.fLength == 2)
        cert->fPathLength = length.fData[0] << 8 | length.fData[1];
}

void ExtKeyUsage(Reader value, TX509Cert* cert)
{
    Reader seq{};
    if (!Expect(&value, TOVA_BER_TAG_SEQUENCE, &seq))
        return;
    static constexpr uint8_t kPKIXPurpose[7] = {0x2b, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03};
    while (!seq.Empty()) {
        Reader oid{};
        if (!Expect(&seq, TOVA_BER_TAG_OID, &oid))
            return;
        // Purposes outside the PKIX arc, or of another length, are passed over, and the loop goes
        // on with the next one. The length test comes first so that octet 7 exists for the
        // comparison below.
        if (oid.fLeft != 8 || std::memcmp(oid.fAt, kPKIXPurpose, 7) != 0)
            continue;
        for (const Purpose& p : kPurposes)
            if (oid.fAt[7] == p.fLast)
                cert->fExtKeyUsage |= p.fBit;
    }
}

bool CRLPoint(Reader point, TX509CRLPoint* out)
{
    // The name is optional. Without it fKind keeps the 0 of the cleared point, and only the
    // reasons may follow.
    if (point.PeekOctet() == kContext0Constructed) {
        Reader name{};
        if (!Expect(&point, TOVA_BER_TAG_CONSTRUCTED, &name))
            return false;
        const uint8_t kind = name.PeekOctet();
        Reader inner{};
        TBERSpan whole{};
        if (kind == kContext0Constructed) {
            // fullName: exactly one GeneralName.
            if (!Expect(&name, TOVA_BER_TAG_CONSTRUCTED, &inner) || !name.Empty())
                return false;
            // Kept from before Next, which strips the class bits. The low five bits are the kind
            // of general name: 0x86 gives 6, a URI.
            const uint8_t tagOctet = inner.PeekOctet();
            uint32_t tag = 0;
            Reader general{};
            if (!Next(&inner, &tag, &whole, &general) || !inner.Empty())
                return false;
            out->fKind = 1;
            out->fName = Span(general);
            out->fTagNumber = tagOctet & 0x1F;
        } else if (kind == kContext1Constructed) {
            if (!Expect(&name, TOVA_BER_TAG_CONSTRUCTED | 1, &inner) || !name.Empty())
                return false;
            // The name must fill the wrapper exactly; bytes left over after it make the point
            // malformed.
            const int32_t used = TBER_DecodeName(inner.fAt, inner.fLeft);
            if (used < 0 || uint32_t(used) != inner.fLeft)
                return false;
            out->fKind = 2;
            out->fName = TBERSpan{uint32_t(used), inner.fAt};
        } else {
            return false;
        }
    }
    if (point.PeekOctet() == kContext1Constructed) {
        Reader reasons{};
        const uint8_t* bits = nullptr;
        uint32_t count = 0;
        if (!Expect(&point, TOVA_BER_TAG_CONSTRUCTED | 1, &reasons) ||
            TBER_DecodeBitString(reasons.fAt, reasons.fLeft, &bits, &count) < 0)
            return false;
        // The same reversal of bit order as in KeyUsage: the first bit of the string becomes 0x1.
        for (uint32_t i = 0; i < 8 && i < count; ++i)
            if (bits[0] & (0x80u >> i))
                out->fReasons |= 1u << i;
    }
    // What follows (the CRL issuer) is not read.
    return true;
}

void CRLPoints(Reader value, TX509Cert* cert)
{
    Reader seq{};
    if (!Expect(&value, TOVA_BER_TAG_SEQUENCE, &seq))
        return;
    // Stops at TX509_CRL_POINTS, the size of the fixed array, and drops further points silently. A
    // malformed point ends the walk but keeps those already stored.
    while (!seq.Empty() && cert->fCRLPointCount < TX509_CRL_POINTS) {
        Reader point{};
        if (!Expect(&seq, TOVA_BER_TAG_SEQUENCE, &point))
            return;
        TX509CRLPoint decoded{};
        if (!CRLPoint(point, &decoded))
            return;
        cert->fCRLPoints[cert->fCRLPointCount++] = decoded;
    }
}

void SubjectAltName(Reader value, TX509Cert* cert)
{
    Reader names{};
    // Only the list's content is kept, undecoded, so a malformed name inside it is not noticed
    // here.
    if (Expect(&value, TOVA_BER_TAG_SEQUENCE, &names))
        cert->fSubjectAltName = Span(names);
}

bool Extensions(Reader* tbs, TX509Cert* cert)
{
    Reader wrapper{}, list{};
    if (!Expect(tbs, TOVA_BER_TAG_CONSTRUCTED | 3, &wrapper) || !Expect(&wrapper, TOVA_BER_TAG_SEQUENCE, &list) ||
        !wrapper.Empty())
        return false;
    // The span starts at the first extension, without the SEQUENCE header, so a later walk can
    // read entries from offset 0.
    cert->fExtensions = TBERSpan{list.fLeft, list.fAt};
    while (!list.Empty()) {
        Reader extension{}, oid{};
        if (!Expect(&list, TOVA_BER_TAG_SEQUENCE, &extension) || !Expect(&extension, TOVA_BER_TAG_OID, &oid))
            return false;
        // The flag may be left out, and then means not critical.
        tova_bool critical = tova_false;
        if (extension.PeekOctet() == TOVA_BER_TAG_BOOLEAN &&
            !Took(&extension, TBER_DecodeBoolean(extension.fAt, extension.fLeft, &critical)))
            return false;
        Reader value{};
        if (!Expect(&extension, TOVA_BER_TAG_OCTET_STRING, &value) || !extension.Empty())
            return false;
        // A fault in the framing of an extension fails the certificate, while one inside a handled
        // value does not. An OID outside 2.5.29 gives -1 and falls to the default case.
        switch (ExtensionNumber(Span(oid))) {
        case kExtKeyUsage: KeyUsage(value, cert); break;
        case kExtPolicies: Policies(value, cert); break;
        case kExtBasicConstraints: BasicConstraints(value, cert); break;
        case kExtExtKeyUsage: ExtKeyUsage(value, cert); break;
        case kExtCRLPoints: CRLPoints(value, cert); break;
        case kExtSubjectAltName: SubjectAltName(value, cert); break;
        default:
            // An unknown critical extension does not fail the decoding. The flag passes the
            // decision on to whoever checks the certificate.
            if (critical)
                cert->fFlags |= TX509_FLAG_UNKNOWN_CRITICAL;
            break;
        }
    }
    return true;
}

bool PublicKeyInfo(Reader* tbs, TX509Cert* cert)
{
    Reader info{};
    if (!Expect(tbs, TOVA_BER_TAG_SEQUENCE, &info))
        return false;
    uint32_t algorithm = 0;
    const uint8_t* bits = nullptr;
    uint32_t count = 0;
    if (!Took(&info, TBER_DecodeAlgorithmIdentifier(info.fAt, info.fLeft, &algorithm)))
        return false;
    const int32_t used = TBER_DecodeBitString(info.fAt, info.fLeft, &bits, &count);
    if (!Took(&info, used) || !info.Empty())
        return false;
    if (algorithm != TOVA_BER_ALG_RSA) {
        TOVA_ASSERT_MSG(false, "unsupported signature algorithm");
        return true;
    }
    // The bit string holds another DER structure, so a new Reader starts on it. The count is in
    // bits; a partial last octet would be dropped by the division.
    Reader key{bits, count / 8};
    Reader seq{};
    if (!Expect(&key, TOVA_BER_TAG_SEQUENCE, &seq) || !key.Empty())
        return false;
    TRSAInteger modulus{}, exponent{};
    // TBER_DecodeUnsigned removes leading zeros, so fLen is the true size of the number: a
    // 1024-bit modulus sent as 129 octets gives 128. A modulus or exponent of zero is refused.
    if (!Took(&seq, TBER_DecodeUnsigned(seq.fAt, seq.fLeft, &modulus.fLen, &modulus.fData)) ||
        !Took(&seq, TBER_DecodeUnsigned(seq.fAt, seq.fLeft, &exponent.fLen, &exponent.fData)) || !seq.Empty())
        return false;
    // Stored only after both numbers have decoded and nothing follows them, so the key is never
    // half filled.
    cert->fPublicKey.fModulus = modulus;
    cert->fPublicKey.fExponent = exponent;
    cert->fPublicKey.fFlags = TOVA_RSA_KEY_DECODED;
    return true;
}

bool Version(Reader* tbs, TX509Cert* cert)
{
    // The field is absent in version 1, so a missing wrapper is no error.
    cert->fVersion = 1;
    if (tbs->PeekOctet() != kContext0Constructed)
        return true;
    Reader wrapper{};
    TBERSpan value{};
    tova_bool nonNegative = tova_false;
    if (!Expect(tbs, TOVA_BER_TAG_CONSTRUCTED, &wrapper))
        return false;
    const int32_t used = TBER_DecodeInteger(wrapper.fAt, wrapper.fLeft, &value, &nonNegative);
    // The encoded number is one less than the version: A0 03 02 01 02 holds 2 and gives version 3.
    // Anything above 2, or longer than one octet, is refused.
    if (used < 0 || uint32_t(used) != wrapper.fLeft || !nonNegative || value.fLength != 1 || value.fData[0] > 2)
        return false;
    cert->fVersion = value.fData[0] + 1;
    return true;
}

// Walks a name's attributes: the first failure's code, or the bytes taken.
int32_t CheckName(const uint8_t* text, uint32_t length)
{
    Reader r{text, length};
    Reader rdns{};
    TBERSpan whole{};
    if (!Expect(&r, TOVA_BER_TAG_SEQUENCE, &rdns, &whole))
        return kMalformed;
    while (!rdns.Empty()) {
        Reader set{};
        if (!Expect(&rdns, TOVA_BER_TAG_SET, &set))
            return kMalformed;
        while (!set.Empty()) {
            TBERNameAttribute attribute{};
            const int32_t used = TBER_DecodeAttribute(set.fAt, set.fLeft, &attribute);
            // Passes the attribute's own code up instead of kMalformed, so an unsupported string
            // type can still be told apart by callers of the certificate and list decoders.
            if (used < 0)
                return used;
            set.Skip(used);
        }
    }
    // The header counts as well, so callers can use the result both as the span's length and as
    // the distance to skip. Bytes after the name are allowed; an empty SEQUENCE is a valid name.
    return Length(whole);
}

// What follows the signed part of a certificate or a list: the outer
// algorithm, which must be the signed one, and the signature, nothing after.
bool SignedTail(Reader* outer, uint32_t signed_algorithm, TBERSpan* out_signature)
{
    uint32_t algorithm = 0;
    const uint8_t* bits = nullptr;
    uint32_t count = 0;
    // signed_algorithm comes from inside the signed part, and the outer copy, which the signature
    // does not cover, has to agree with it.
    if (!Took(outer, TBER_DecodeAlgorithmIdentifier(outer->fAt, outer->fLeft, &algorithm)) ||
        algorithm != signed_algorithm)
        return false;
    if (!Took(outer, TBER_DecodeBitString(outer->fAt, outer->fLeft, &bits, &count)) || !outer->Empty())
        return false;
    *out_signature = TBERSpan{count / 8, bits};
    return true;
}

// ---- Encoding ---------------------------------------------------------------------------

const KnownAlgorithm* FindAlgorithm(uint32_t value)
{
    for (const KnownAlgorithm& known : kAlgorithms)
        if (known.fValue == value)
            return &known;
    return nullptr;
}

// Tag, length and content bytes (the content written by the caller when it
// is not given here).
int32_t EncodeElement(uint8_t tag, const uint8_t* content, uint32_t length, uint8_t* out)
{
    // Measures the length field first, because the content's position depends on it.
    const int32_t lengthOctets = TDER_EncodeLength(length, nullptr);
    if (lengthOctets < 0)
        return TOVA_BER_E_ENCODE;
    if (out) {
        out[0] = tag;
        (void)TDER_EncodeLength(length, out + 1);
        // Skipped when content is null: only the header is written and the caller fills the gap,
        // while the result still counts the whole element.
        if (content && length)
            std::memmove(out + 1 + lengthOctets, content, length);
    }
    return 1 + lengthOctets + int32_t(length);
}

}  // namespace

// ---- Elements ---------------------------------------------------------------------------

int32_t TBER_DecodeTag(const uint8_t* text, uint32_t length, uint32_t* out_tag)
{
    if (length < 1)
        return kMalformed;
    TOVA_ASSERT_MSG(text != nullptr, "in_octet != tova_nil");
    // Tag numbers of more than one octet are no part of the profile.
    if ((text[0] & 0x1F) == 0x1F)
        return kMalformed;
    *out_tag = text[0] & ~kClassBits;
    return 1;
}

int32_t TBER_DecodeLength(const uint8_t* text, uint32_t length, uint32_t* out_length)
{
    if (length < 1)
        return kMalformed;
    // Short form: a value below 0x80 stands in the first octet itself.
    if ((text[0] & 0x80) == 0) {
        *out_length = text[0];
        return 1;
    }
    const uint32_t octets = text[0] & 0x7F;
    // 0x80 is the indefinite form, which DER has not.
    if (octets == 0 || octets > 4 || length < 1 + octets)
        return kMalformed;
    uint32_t value = 0;
    // Long form, high octet first: 82 01 2C gives (1 << 8) | 0x2C = 300 and takes 3 bytes.
    for (uint32_t i = 1; i <= octets; ++i)
        value = value << 8 | text[i];
    // Lengths and byte counts are returned as int32_t, where negative values mean errors, so a
    // larger length could not be told from a failure.
    if (value > 0x7FFFFFFFu)
        return kMalformed;
    *out_length = value;
    return int32_t(1 + octets);
}

int32_t TBER_DecodeHeader(const uint8_t* text, uint32_t length, uint32_t* out_tag, uint32_t* out_content_length)
{
    uint32_t tag = 0, content = 0;
    const int32_t tagOctets = TBER_DecodeTag(text, length, &tag);
    if (tagOctets < 0)
        return kMalformed;
    const int32_t lengthOctets = TBER_DecodeLength(text + tagOctets, length - uint32_t(tagOctets), &content);
    if (lengthOctets < 0)
        return kMalformed;
    const uint32_t header = uint32_t(tagOctets + lengthOctets);
    // Written as a subtraction because header + content could wrap. header is at most length here,
    // since both parts were read from within it.
    if (content > length - header)
        return kMalformed;
    *out_tag = tag;
    *out_content_length = content;
    return int32_t(header);
}

int32_t TBER_DecodeInteger(const uint8_t* text, uint32_t length, TBERSpan* out_value, tova_bool* out_non_negative)
{
    Reader r{text, length};
    Reader content{};
    TBERSpan whole{};
    // An INTEGER needs at least one content octet, and the sign test below reads it.
    if (!Expect(&r, TOVA_BER_TAG_INTEGER, &content, &whole) || content.Empty())
        return kMalformed;
    *out_value = Span(content);
    *out_non_negative = (content.fAt[0] & 0x80) == 0 ? tova_true : tova_false;
    return Length(whole);
}

int32_t TBER_DecodeUnsigned(const uint8_t* text, uint32_t length, uint32_t* out_length, const uint8_t** out_value)
{
    TBERSpan value{};
    tova_bool nonNegative = tova_false;
    const int32_t used = TBER_DecodeInteger(text, length, &value, &nonNegative);
    if (used < 0 || !nonNegative)
        return kMalformed;
    // Removes the zero that DER puts in front of a number whose top bit is set: 00 C1 becomes C1.
    while (value.fLength > 0 && value.fData[0] == 0) {
        ++value.fData;
        --value.fLength;
    }
    // Nothing left means the value was zero, which is refused; callers can count on a first octet
    // that is not 0.
    if (value.fLength == 0)
        return kMalformed;
    *out_length = value.fLength;
    *out_value = value.fData;
    return used;
}

int32_t TBER_DecodeBitString(const uint8_t* text, uint32_t length, const uint8_t** out_bits, uint32_t* out_count)
{
    Reader r{text, length};
    Reader content{};
    TBERSpan whole{};
    if (!Expect(&r, TOVA_BER_TAG_BIT_STRING, &content, &whole) || content.Empty())
        return kMalformed;
    // The first content octet says how many low bits of the last octet are padding. With three
    // content octets and a 5 in front, 8 * 3 - 5 - 8 leaves 11 bits.
    const uint32_t unused = content.fAt[0];
    // With no octets after the count there is nothing to pad, so only 0 is valid then.
    if (unused > 7 || (content.fLeft == 1 && unused != 0))
        return kMalformed;
    *out_bits = content.fAt + 1;
    *out_count = 8 * content.fLeft - unused - 8;
    return Length(whole);
}

int32_t TBER_DecodeOctetString(const uint8_t* text, uint32_t length, TBERSpan* out_value)
{
    Reader r{text, length};
    Reader content{};
    TBERSpan whole{};
    if (!Expect(&r, TOVA_BER_TAG_OCTET_STRING, &content, &whole))
        return kMalformed;
    *out_value = Span(content);
    return Length(whole);
}

int32_t TBER_DecodeBoolean(const uint8_t* text, uint32_t length, tova_bool* out_value)
{
    Reader r{text, length};
    Reader content{};
    TBERSpan whole{};
    if (!Expect(&r, TOVA_BER_TAG_BOOLEAN, &content, &whole) || content.Empty())
        return kMalformed;
    bool any = false;
    // A nonzero octet anywhere means true, not just the 0xFF that DER prescribes.
    for (uint32_t i = 0; i < content.fLeft; ++i)
        any = any || content.fAt[i] != 0;
    *out_value = any ? tova_true : tova_false;
    return Length(whole);
}

int32_t TBER_DecodeAlgorithmIdentifier(const uint8_t* text, uint32_t length, uint32_t* out_algorithm)
{
    Reader r{text, length};
    Reader content{};
    TBERSpan whole{};
    if (!Expect(&r, TOVA_BER_TAG_SEQUENCE, &content, &whole))
        return kMalformed;
    *out_algorithm = 0;
    // An unknown algorithm leaves 0 and still succeeds with its length, so the structure around it
    // can be read on and the caller decides whether 0 is acceptable.
    for (const KnownAlgorithm& known : kAlgorithms)
        if (content.fLeft == known.fLength && std::memcmp(content.fAt, known.fBytes, known.fLength) == 0)
            *out_algorithm = known.fValue;
    return Length(whole);
}

// ---- Names ------------------------------------------------------------------------------

int32_t TBER_DecodeName(const uint8_t* text, uint32_t length) { return CheckName(text, length); }

int32_t TBER_DecodeAttribute(const uint8_t* text, uint32_t length, TBERNameAttribute* out_attribute)
{
    Reader r{text, length};
    Reader seq{}, oid{};
    TBERSpan whole{};
    if (!Expect(&r, TOVA_BER_TAG_SEQUENCE, &seq, &whole) || !Expect(&seq, TOVA_BER_TAG_OID, &oid))
        return kMalformed;
    uint32_t tag = 0;
    TBERSpan valueWhole{};
    Reader value{};
    // Next rather than Expect, because the value may be one of several string types; the switch
    // below sorts them out.
    if (!Next(&seq, &tag, &valueWhole, &value) || !seq.Empty())
        return kMalformed;
    switch (tag) {
    case TOVA_BER_TAG_UTF8_STRING:
    case TOVA_BER_TAG_PRINTABLE_STRING:
    case TOVA_BER_TAG_T61_STRING:
    case TOVA_BER_TAG_IA5_STRING:
    case TOVA_BER_TAG_UNIVERSAL_STRING:
    case TOVA_BER_TAG_BMP_STRING: break;
    default: return TOVA_BER_E_STRING_TYPE;
    }
    // Only PrintableString has its characters checked. The other types pass their bytes on
    // unchanged, and whoever reads the value has to go by the reported type.
    if (tag == TOVA_BER_TAG_PRINTABLE_STRING && !Printable(Span(value)))
        return kMalformed;
    *out_attribute = TBERNameAttribute{AttributeIndex(Span(oid)), Span(oid), tag, Span(value)};
    return Length(whole);
}

// ---- Certificates -----------------------------------------------------------------------

int32_t TBER_DecodeCertificate(const uint8_t* der, uint32_t length, TX509Cert* out_cert)
{
    TX509Cert& c = *out_cert;
    // The handlers rely on this clearing: they add bits and count up from 0, and a field they do
    // not reach means that the item is absent. A failed call leaves the certificate partly filled,
    // so it must not be used then.
    c = TX509Cert{};
    // 0 is a real limit, so a missing one needs a value of its own.
    c.fPathLength = -1;
    Reader r{der, length};
    Reader cert{}, tbs{};
    // fTBS keeps its header, since the signature is made over the entire encoded element. Bytes
    // after the certificate are refused.
    if (!Expect(&r, TOVA_BER_TAG_SEQUENCE, &cert, &c.fWhole) || !r.Empty() ||
        !Expect(&cert, TOVA_BER_TAG_SEQUENCE, &tbs, &c.fTBS))
        return kMalformed;
    if (!Version(&tbs, &c))
        return kMalformed;
    tova_bool nonNegative = tova_false;
    if (!Took(&tbs, TBER_DecodeInteger(tbs.fAt, tbs.fLeft, &c.fSerial, &nonNegative)) ||
        !Took(&tbs, TBER_DecodeAlgorithmIdentifier(tbs.fAt, tbs.fLeft, &c.fSignatureAlgorithm)))
        return kMalformed;
    const int32_t issuer = CheckName(tbs.fAt, tbs.fLeft);
    if (issuer < 0)
        return issuer;
    // The span is taken before Skip moves the cursor past the name.
    c.fIssuer = TBERSpan{uint32_t(issuer), tbs.fAt};
    tbs.Skip(issuer);
    Reader validity{};
    if (!Expect(&tbs, TOVA_BER_TAG_SEQUENCE, &validity) || !ExpectTime(&validity, &c.fNotBefore) ||
        !ExpectTime(&validity, &c.fNotAfter) || !validity.Empty())
        return kMalformed;
    const int32_t subject = CheckName(tbs.fAt, tbs.fLeft);
    if (subject < 0)
        return subject;
    c.fSubject = TBERSpan{uint32_t(subject), tbs.fAt};
    tbs.Skip(subject);
    if (!PublicKeyInfo(&tbs, &c))
        return kMalformed;
    // The unique identifiers came with version 2, the extensions with 3.
    for (const uint8_t id : {kContext1Primitive, kContext2Primitive})
        if (tbs.PeekOctet() == id) {
            uint32_t tag = 0;
            TBERSpan whole{};
            Reader skipped{};
            // The identifiers are passed over unread. The two are tried in the order 1, then 2; if
            // they come the other way round, the second is left over and fails the check for an
            // empty rest below.
            if (c.fVersion < 2 || !Next(&tbs, &tag, &whole, &skipped))
                return kMalformed;
        }
    if (tbs.PeekOctet() == kContext3Constructed && (c.fVersion != 3 || !Extensions(&tbs, &c)))
        return kMalformed;
    // Catches whatever the optional parts did not take, such as an unknown field, extensions
    // before the identifiers or a repeated element.
    if (!tbs.Empty())
        return kMalformed;
    return SignedTail(&cert, c.fSignatureAlgorithm, &c.fSignature) ? 0 : kMalformed;
}

int32_t TBER_ExtensionNumber(const uint8_t* oid, uint32_t length)
{
    // Only the three-octet form 55 1D n is recognized, so 55 1D 13 gives 19, the basic
    // constraints.
    return length == 3 && oid[0] == 0x55 && oid[1] == 0x1d ? oid[2] : -1;
}

// ---- Revocation lists -------------------------------------------------------------------

int32_t TBER_DecodeCRL(const uint8_t* der, uint32_t length, TX509CRL* out_crl)
{
    TX509CRL& l = *out_crl;
    l = TX509CRL{};
    l.fNextUpdate = TTimeStamp{};
    // Marks a list that announces no next update; real values replace it further down when the
    // field is present.
    l.fNextUpdate.day = l.fNextUpdate.msec = -1;
    Reader r{der, length};
    Reader list{}, tbs{};
    if (!Expect(&r, TOVA_BER_TAG_SEQUENCE, &list, &l.fWhole) || !r.Empty() ||
        !Expect(&list, TOVA_BER_TAG_SEQUENCE, &tbs, &l.fTBS))
        return kMalformed;
    l.fVersion = 1;
    // A list writes its version as a bare INTEGER, without the wrapper a certificate uses. Only 1,
    // meaning version 2, is valid; version 1 leaves the field out.
    if (tbs.PeekOctet() == TOVA_BER_TAG_INTEGER) {
        TBERSpan version{};
        tova_bool nonNegative = tova_false;
        if (!Took(&tbs, TBER_DecodeInteger(tbs.fAt, tbs.fLeft, &version, &nonNegative)) || version.fLength != 1 ||
            version.fData[0] != 1)
            return kMalformed;
        l.fVersion = 2;
    }
    if (!Took(&tbs, TBER_DecodeAlgorithmIdentifier(tbs.fAt, tbs.fLeft, &l.fSignatureAlgorithm)))
        return kMalformed;
    const int32_t issuer = CheckName(tbs.fAt, tbs.fLeft);
    if (issuer < 0)
        return issuer;
    l.fIssuer = TBERSpan{uint32_t(issuer), tbs.fAt};
    tbs.Skip(issuer);
    if (!ExpectTime(&tbs, &l.fThisUpdate))
        return kMalformed;
    if (tbs.PeekOctet() == TOVA_BER_TAG_UTC_TIME && !ExpectTime(&tbs, &l.fNextUpdate))
        return kMalformed;
    if (!tbs.Empty()) {
        Reader revoked{};
        if (!Expect(&tbs, TOVA_BER_TAG_SEQUENCE, &revoked))
            return kMalformed;
        l.fRevoked = Span(revoked);
        // Checks the entries once without storing them, so that TX509CRL_FindSerial can walk
        // fRevoked later. What follows the date in an entry is not read.
        while (!revoked.Empty()) {
            Reader entry{};
            TBERSpan serial{};
            tova_bool nonNegative = tova_false;
            TTimeStamp when{};
            if (!Expect(&revoked, TOVA_BER_TAG_SEQUENCE, &entry) ||
                !Took(&entry, TBER_DecodeInteger(entry.fAt, entry.fLeft, &serial, &nonNegative)) ||
                !ExpectTime(&entry, &when))
                return kMalformed;
        }
        // The list's own extensions are skipped without a look inside, and only version 2 may have
        // them.
        if (l.fVersion == 2 && tbs.PeekOctet() == kContext0Constructed) {
            uint32_t tag = 0;
            TBERSpan whole{};
            Reader skipped{};
            if (!Next(&tbs, &tag, &whole, &skipped))
                return kMalformed;
        }
        if (!tbs.Empty())
            return kMalformed;
    }
    return SignedTail(&list, l.fSignatureAlgorithm, &l.fSignature) ? 0 : kMalformed;
}

tova_bool TX509CRL_FindSerial(const TX509CRL* crl, uint32_t serial_length, const uint8_t* serial,
                              TTimeStamp* out_revoked)
{
    Reader revoked{crl->fRevoked.fData, crl->fRevoked.fLength};
    // Searches from front to back and stops at the first match. An empty list answers false at
    // once, and so does an entry that fails to decode.
    while (!revoked.Empty()) {
        Reader entry{};
        TBERSpan number{};
        tova_bool nonNegative = tova_false;
        TTimeStamp when{};
        if (!Expect(&revoked, TOVA_BER_TAG_SEQUENCE, &entry) ||
            !Took(&entry, TBER_DecodeInteger(entry.fAt, entry.fLeft, &number, &nonNegative)) ||
            !ExpectTime(&entry, &when))
            return tova_false;
        // Compares the raw content octets, so the serial passed in must keep the leading zero of
        // its encoding: 00 C1 does not match C1.
        if (number.fLength == serial_length && std::memcmp(number.fData, serial, serial_length) == 0) {
            if (out_revoked)
                *out_revoked = when;
            return tova_true;
        }
    }
    return tova_false;
}

// ---- Keys and DigestInfo ----------------------------------------------------------------

int32_t TBER_DecodeRSAPrivateKey(const uint8_t* der, uint32_t length, TRSAPrivateKey* out_key)
{
    Reader r{der, length};
    Reader seq{};
    if (!Expect(&r, TOVA_BER_TAG_SEQUENCE, &seq))
        return kMalformed;
    TBERSpan version{};
    tova_bool nonNegative = tova_false;
    if (!Took(&seq, TBER_DecodeInteger(seq.fAt, seq.fLeft, &version, &nonNegative)) || !nonNegative)
        return kMalformed;
    // The order is that of the PKCS #1 structure; changing it would still decode, but would put
    // the numbers into the wrong fields.
    TRSAInteger* fields[] = {&out_key->fModulus,   &out_key->fPublicExponent, &out_key->fPrivateExponent,
                             &out_key->fPrime1,    &out_key->fPrime2,         &out_key->fExponent1,
                             &out_key->fExponent2, &out_key->fCoefficient};
    for (TRSAInteger* field : fields)
        if (!Took(&seq, TBER_DecodeUnsigned(seq.fAt, seq.fLeft, &field->fLen, &field->fData)))
            return kMalformed;
    // Elements after the coefficient, such as further primes, are refused. On failure the fields
    // already read stay set in out_key.
    return seq.Empty() ? 0 : kMalformed;
}

int32_t TBER_DecodeDigestInfo(const uint8_t* text, uint32_t length, uint32_t* out_algorithm,
                              const uint8_t** out_digest, uint32_t* out_digest_length)
{
    Reader r{text, length};
    Reader seq{};
    TBERSpan whole{}, digest{};
    // An unknown digest is not an error here; out_algorithm is 0 then. Since the result is the
    // length of the whole element, a caller can compare it with its own length to find trailing
    // bytes.
    if (!Expect(&r, TOVA_BER_TAG_SEQUENCE, &seq, &whole) ||
        !Took(&seq, TBER_DecodeAlgorithmIdentifier(seq.fAt, seq.fLeft, out_algorithm)) ||
        !Took(&seq, TBER_DecodeOctetString(seq.fAt, seq.fLeft, &digest)) || !seq.Empty())
        return kMalformed;
    *out_digest = digest.fData;
    *out_digest_length = digest.fLength;
    return Length(whole);
}

// ---- Encoders ---------------------------------------------------------------------------

int32_t TDER_EncodeLength(uint32_t value, uint8_t* out)
{
    if (value < 0x80) {
        if (out)
            out[0] = uint8_t(value);
        return 1;
    }
    // The limit keeps the sums of element sizes well inside int32_t.
    if (value >= (1u << 28))
        return TOVA_BER_E_ENCODE;
    int32_t octets = 1;
    // Finds the fewest octets that hold the value: 200 needs one and is written 81 C8, 300 needs
    // two and is written 82 01 2C.
    while (octets < 4 && (value >> (8 * octets)) != 0)
        ++octets;
    if (out) {
        out[0] = uint8_t(0x80 | octets);
        for (int32_t i = 0; i < octets; ++i)
            out[1 + i] = uint8_t(value >> (8 * (octets - 1 - i)));
    }
    return 1 + octets;
}

int32_t TDER_EncodeAlgorithmIdentifier(uint32_t algorithm, uint8_t* out)
{
    const KnownAlgorithm* known = FindAlgorithm(algorithm);
    // Unlike decoding, where an unknown algorithm gives 0, encoding has nothing to write for it
    // and fails.
    if (!known)
        return TOVA_BER_E_ENCODE;
    return EncodeElement(TOVA_BER_TAG_SEQUENCE, known->fBytes, known->fLength, out);
}

int32_t TDER_EncodeOctetString(const uint8_t* bytes, uint32_t length, uint8_t* out)
{
    return EncodeElement(TOVA_BER_TAG_OCTET_STRING, bytes, length, out);
}

int32_t TDER_EncodeDigestInfo(uint32_t digest, const uint8_t* bytes, uint32_t length, uint8_t* out)
{
    // Both parts are measured first, because the header in front of them contains their sum. A
    // SHA-1 digest of 20 bytes gives 11 and 22, so the content is 33 and the whole 35.
    const int32_t algorithm = TDER_EncodeAlgorithmIdentifier(digest, nullptr);
    const int32_t octets = TDER_EncodeOctetString(bytes, length, nullptr);
    if (algorithm < 0 || octets < 0)
        return TOVA_BER_E_ENCODE;
    const uint32_t content = uint32_t(algorithm + octets);
    const int32_t whole = EncodeElement(TOVA_BER_TAG_SEQUENCE, nullptr, content, nullptr);
    if (whole < 0 || !out)
        return whole;
    // What remains is the size of the outer tag and length, 2 in the SHA-1 case; the parts then go
    // to offsets 2 and 13. The buffer must have room for the size that a call with a null out
    // returns.
    const int32_t header = whole - int32_t(content);
    (void)EncodeElement(TOVA_BER_TAG_SEQUENCE, nullptr, content, out);
    (void)TDER_EncodeAlgorithmIdentifier(digest, out + header);
    (void)TDER_EncodeOctetString(bytes, length, out + header + algorithm);
    return whole;
}

}  // namespace tova2
