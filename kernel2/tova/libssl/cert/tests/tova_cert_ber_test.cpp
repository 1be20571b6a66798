// The DER decoder over a certificate, a CRL and a key the system's openssl
// made, and over certificates built here to show each rule.
#include "tova/libssl/cert/tova_cert_ber.h"

#include "tova/libssl/cert/tests/ber_fixtures.h"
#include "tova/libtova/testing/tova2_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tova2;

namespace {

using Bytes = std::vector<uint8_t>;

// ---- A small DER writer for the certificates the tests build -----------------------------

Bytes Tlv(uint8_t tag, const Bytes& content)
{
    // Writes the length in the shortest form: 20 octets give 0x14, 200 give 0x81 0xC8 and 1000
    // give 0x82 0x03 0xE8. Two length octets are the largest form here, so content must stay below
    // 65536 octets.
    Bytes out{tag};
    const uint32_t n = uint32_t(content.size());
    if (n < 128) {
        out.push_back(uint8_t(n));
    } else if (n < 256) {
        out.insert(out.end(), {0x81, uint8_t(n)});
    } else {
        out.insert(out.end(), {0x82, uint8_t(n >> 8), uint8_t(n)});
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// Joins encoded pieces without adding a header. An empty piece adds nothing, which is how an
// optional field of a certificate is left out.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Seq(std::initializer_list<Bytes> parts) { return Tlv(0x30, Cat(parts)); }
Bytes Set(std::initializer_list<Bytes> parts) { return Tlv(0x31, Cat(parts)); }
// Takes the identifier's content octets as already encoded, not its dotted numbers.
Bytes Oid(const Bytes& content) { return Tlv(0x06, content); }
Bytes Int(const Bytes& content) { return Tlv(0x02, content); }
Bytes Octets(const Bytes& content) { return Tlv(0x04, content); }
// A BIT STRING's content begins with an octet that tells how many low bits of the last octet are
// unused.
Bytes Bits(const Bytes& content, uint8_t unused = 0) { return Tlv(0x03, Cat({{unused}, content})); }

const Bytes kSha1RSA = Oid({0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x05});
const Bytes kRSA = Oid({0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01});
const Bytes kNull = {0x05, 0x00};

// Builds one relative name: a SET holding one SEQUENCE of type and value. The type is the last
// octet of the identifier, and the tag chooses the string type, so a test can pair any text with
// any tag.
Bytes Attribute(uint8_t type, uint8_t tag, const std::string& value)
{
    return Set({Seq({Oid({0x55, 0x04, type}), Tlv(tag, Text(value))})});
}

// The parts of a certificate, each replaceable by a test.
struct CertParts {
    // Versions are encoded from zero, so the 2 here means version 3, the one that allows
    // extensions.
    Bytes fVersion = Tlv(0xA0, Int({0x02}));
    Bytes fSerial = Int({0x0A, 0xFF});
    Bytes fAlgorithm = Seq({kSha1RSA, kNull});
    Bytes fIssuer = Seq({Attribute(6, 0x13, "JP"), Attribute(3, 0x0C, "issuer")});
    Bytes fNotBefore = Tlv(0x17, Text("270104132023Z"));
    Bytes fNotAfter = Tlv(0x17, Text("270105132023Z"));
    Bytes fSubject = Seq({Attribute(3, 0x13, "Test & Co")});
    // The zero before 0xC1 keeps the modulus positive, as an INTEGER whose top bit is set reads as
    // negative.
    Bytes fKey = Seq({Seq({kRSA, kNull}), Bits(Seq({Int({0x00, 0xC1, 0x02, 0x03}), Int({0x01, 0x00, 0x01})}))});
    Bytes fTrailer;  // unique identifiers and extensions
    // Has to match fAlgorithm, the copy inside the signed part; a test that changes one must
    // change both unless the mismatch is what it wants to show.
    Bytes fOuterAlgorithm = Seq({kSha1RSA, kNull});
    // Placed inside the outer SEQUENCE, whose length then covers it. That differs from bytes that
    // follow the whole certificate.
    Bytes fAfterSignature;

    Bytes Build() const
    {
        // The lengths are computed anew on each build, so a changed part always gives consistent
        // headers around it.
        const Bytes tbs = Seq({fVersion, fSerial, fAlgorithm, fIssuer, Seq({fNotBefore, fNotAfter}), fSubject, fKey,
                               fTrailer});
        // The signature is four fixed octets. Decoding does not verify it, so built certificates
        // can succeed without a real one.
        return Seq({tbs, fOuterAlgorithm, Bits({0xDE, 0xAD, 0xBE, 0xEF}), fAfterSignature});
    }
};

// The critical flag is written only when true, since DER leaves out a field that has its default
// value.
Bytes Extension(const Bytes& oid, const Bytes& value, bool critical = false)
{
    return critical ? Seq({Oid(oid), Tlv(0x01, {0xFF}), Octets(value)}) : Seq({Oid(oid), Octets(value)});
}
Bytes Extensions(std::initializer_list<Bytes> list) { return Tlv(0xA3, Seq(list)); }

// The decoded record holds spans that point into the input. When a test passes a temporary, only
// numbers and span lengths may be read from the record after this call, not the octets.
int32_t Decode(const Bytes& der, TX509Cert* cert)
{
    return TBER_DecodeCertificate(der.data(), uint32_t(der.size()), cert);
}

// Takes the month as 1 to 12 and lowers it by one, because the time fields count months from zero.
TTimeStamp Utc(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    TTimeFields f{};
    f.year = year;
    f.month = month - 1;
    f.mday = day;
    f.hour = hour;
    f.minute = minute;
    f.second = second;
    TTimeStamp t{};
    tova_time_utctime(&f, &t);
    return t;
}

std::string Str(const TBERSpan& span) { return std::string(reinterpret_cast<const char*>(span.fData), span.fLength); }

// Both halves must agree, as the milliseconds count within a day and repeat every day.
bool Same(const TTimeStamp& a, const TTimeStamp& b) { return a.day == b.day && a.msec == b.msec; }

// ---- The certificate, CRL and key openssl made -------------------------------------------

// The signature checks take their working memory from the manager.
class CertBerTest : public Tova2MemoryTest {};

TEST_F(CertBerTest, ACertificateOfTheProfileDecodesWithEveryExtension)
{
    TX509Cert c{};
    ASSERT_EQ(TBER_DecodeCertificate(ber_fixtures::kCertificate, sizeof ber_fixtures::kCertificate, &c), 0);
    EXPECT_EQ(c.fVersion, 3);
    EXPECT_EQ(Str(c.fSerial), "\x0A\xFF");
    EXPECT_EQ(c.fSignatureAlgorithm, TOVA_BER_ALG_SHA1_RSA);
    EXPECT_EQ(Str(c.fIssuer), Str(c.fSubject)) << "self-signed";
    // The offset is the sum of what precedes the issuer: 4 for the outer header, 4 for the inner
    // one, 5 for the version, 4 for the serial number and 15 for the algorithm.
    EXPECT_EQ(c.fIssuer.fData, ber_fixtures::kCertificate + 32) << "a span of the input";
    EXPECT_TRUE(Same(c.fNotBefore, Utc(2027, 1, 4, 13, 20, 23)));
    EXPECT_TRUE(Same(c.fNotAfter, Utc(2027, 1, 5, 13, 20, 23)));
    // The first significant octet, 0xA3, has its top bit set, so the encoding needs a zero in
    // front; the decoder drops it and leaves 64 octets.
    EXPECT_EQ(c.fPublicKey.fModulus.fLen, 64u) << "the leading zero octet removed";
    EXPECT_EQ(c.fPublicKey.fModulus.fData[0], 0xA3);
    // The length is given because the exponent contains a zero octet, where a plain C string would
    // end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.fPublicKey.fExponent.fData), c.fPublicKey.fExponent.fLen),
              std::string("\x01\x00\x01", 3));
    EXPECT_EQ(c.fWhole.fLength, uint32_t(sizeof ber_fixtures::kCertificate));
    // The signed part starts right after the 4 octets of the outer header and includes its own
    // header, since the signature covers that too.
    EXPECT_EQ(c.fTBS.fData, ber_fixtures::kCertificate + 4);
    EXPECT_EQ(c.fSignature.fLength, 64u);
    EXPECT_EQ(c.fBasicConstraints, 1);
    EXPECT_EQ(c.fPathLength, 256) << "the two octets 0x01 0x00";
    // Named bit n becomes the value 1 << n: bits 0, 5 and 6 give 0x01 + 0x20 + 0x40.
    EXPECT_EQ(c.fKeyUsage, 0x61u) << "digitalSignature, keyCertSign, cRLSign";
    EXPECT_EQ(c.fExtKeyUsage, TX509_EKU_SERVER_AUTH | TX509_EKU_EMAIL_PROTECTION | TX509_EKU_OCSP_SIGNING);
    ASSERT_EQ(c.fCRLPointCount, 1);
    EXPECT_EQ(c.fCRLPoints[0].fKind, 1);
    EXPECT_EQ(c.fCRLPoints[0].fTagNumber, 6);
    EXPECT_EQ(Str(c.fCRLPoints[0].fName), "http://crl.example/a.crl");
    // The span keeps the name's own tag and length, 0x82 and 11. The literal is split because the
    // letters after \x0B would otherwise be read as more hex digits.
    EXPECT_EQ(Str(c.fSubjectAltName), "\x82\x0B" "ber.example");
    ASSERT_EQ(c.fPolicyCount, 1);
    EXPECT_EQ(Str(c.fPolicyOID), "\x2A\x03\x04");
    ASSERT_EQ(c.fQualifierCount, 2);
    EXPECT_EQ(c.fQualifiers[0].fKind, 0);
    EXPECT_EQ(Str(c.fQualifiers[0].fText), "http://cps.example/");
    // The two kinds of qualifier fill different fields: kind 0 has its address in fText, while
    // kind 1 has the organization there and the notice in fExplicit.
    EXPECT_EQ(c.fQualifiers[1].fKind, 1);
    EXPECT_EQ(Str(c.fQualifiers[1].fText), "Org");
    EXPECT_EQ(Str(c.fQualifiers[1].fExplicit), "Hello");
    EXPECT_EQ(c.fFlags, 0u) << "the key identifier is not critical";
    // What the decoder hands the signature check is what openssl signed.
    EXPECT_TRUE(TRSAPublicKey_Verify(&c.fPublicKey, c.fSignatureAlgorithm, c.fTBS.fData, c.fTBS.fLength,
                                     c.fSignature.fData, c.fSignature.fLength));
}

TEST_F(CertBerTest, ARevocationListFindsItsSerialNumbers)
{
    TX509CRL l{};
    ASSERT_EQ(TBER_DecodeCRL(ber_fixtures::kCRL, sizeof ber_fixtures::kCRL, &l), 0);
    EXPECT_EQ(l.fVersion, 2);
    EXPECT_EQ(l.fSignatureAlgorithm, TOVA_BER_ALG_SHA1_RSA);
    EXPECT_TRUE(Same(l.fThisUpdate, Utc(2027, 1, 4, 13, 20, 28)));
    EXPECT_TRUE(Same(l.fNextUpdate, Utc(2027, 2, 3, 13, 20, 28)));
    TX509Cert c{};
    ASSERT_EQ(TBER_DecodeCertificate(ber_fixtures::kCertificate, sizeof ber_fixtures::kCertificate, &c), 0);
    // The list's issuer is the certificate's subject, so the certificate's key is the right one to
    // verify the list with.
    EXPECT_EQ(Str(l.fIssuer), Str(c.fSubject));
    EXPECT_TRUE(TRSAPublicKey_Verify(&c.fPublicKey, l.fSignatureAlgorithm, l.fTBS.fData, l.fTBS.fLength,
                                     l.fSignature.fData, l.fSignature.fLength));
    TTimeStamp revoked{};
    EXPECT_TRUE(TX509CRL_FindSerial(&l, c.fSerial.fLength, c.fSerial.fData, &revoked));
    EXPECT_TRUE(Same(revoked, Utc(2027, 1, 4, 13, 20, 28)));
    // Differs from the revoked serial number in the last octet only, and the lookup after it
    // passes just the first octet. A match needs equal length and equal content.
    const uint8_t other[] = {0x0A, 0xFE};
    EXPECT_FALSE(TX509CRL_FindSerial(&l, 2, other, &revoked));
    EXPECT_FALSE(TX509CRL_FindSerial(&l, 1, c.fSerial.fData, &revoked)) << "the same length too";
}

TEST_F(CertBerTest, TheKeyDecodesToTheCertificatesModulus)
{
    TRSAPrivateKey key{};
    ASSERT_EQ(TBER_DecodeRSAPrivateKey(ber_fixtures::kPrivateKey, sizeof ber_fixtures::kPrivateKey, &key), 0);
    TX509Cert c{};
    ASSERT_EQ(TBER_DecodeCertificate(ber_fixtures::kCertificate, sizeof ber_fixtures::kCertificate, &c), 0);
    ASSERT_EQ(key.fModulus.fLen, c.fPublicKey.fModulus.fLen);
    // The key and the certificate were made as a pair, and both decoders drop the leading zero, so
    // the moduli can be compared octet by octet.
    EXPECT_EQ(std::memcmp(key.fModulus.fData, c.fPublicKey.fModulus.fData, key.fModulus.fLen), 0);
    EXPECT_EQ(key.fPublicExponent.fLen, 3u);
    const Bytes trailing = Cat({Bytes(ber_fixtures::kPrivateKey, ber_fixtures::kPrivateKey + sizeof ber_fixtures::kPrivateKey)});
    Bytes shortKey = trailing;
    // With the last octet gone, the outer length reaches past the input and decoding must fail
    // with a negative result.
    shortKey.resize(shortKey.size() - 1);
    EXPECT_LT(TBER_DecodeRSAPrivateKey(shortKey.data(), uint32_t(shortKey.size()), &key), 0);
}

// ---- The rules, one built certificate each ----------------------------------------------

TEST_F(CertBerTest, EachRuleOfTheProfile)
{
    struct Case {
        const char* name;
        CertParts parts;
        int32_t result;
    };
    std::vector<Case> cases;
    // Starts from a valid certificate and applies one change, so a result other than 0 can only
    // come from the rule that the case names.
    auto add = [&](const char* name, int32_t result, auto change) {
        CertParts p;
        change(p);
        cases.push_back({name, p, result});
    };
    add("as built", 0, [](CertParts&) {});
    add("version 1 by absence", 0, [](CertParts& p) { p.fVersion.clear(); });
    add("version 1 with extensions", -1, [&](CertParts& p) {
        // An absent version means version 1. Extensions need version 3, so they are refused here
        // and in version 2 below.
        p.fVersion.clear();
        p.fTrailer = Extensions({Extension({0x55, 0x1d, 0x0f}, Bits({0x80}))});
    });
    add("version 2 with extensions", -1, [&](CertParts& p) {
        p.fVersion = Tlv(0xA0, Int({0x01}));
        p.fTrailer = Extensions({Extension({0x55, 0x1d, 0x0f}, Bits({0x80}))});
    });
    add("unique identifiers in version 2", 0, [](CertParts& p) {
        p.fVersion = Tlv(0xA0, Int({0x01}));
        // Unique identifiers are allowed from version 2 on. The tags 0x81 and 0x82 replace the BIT
        // STRING tag, and the leading 0x00 is still its count of unused bits.
        p.fTrailer = Cat({Tlv(0x81, {0x00, 0x01}), Tlv(0x82, {0x00, 0x02})});
    });
    add("a unique identifier in version 1", -1, [](CertParts& p) {
        p.fVersion.clear();
        p.fTrailer = Tlv(0x81, {0x00, 0x01});
    });
    add("version 4", -1, [](CertParts& p) { p.fVersion = Tlv(0xA0, Int({0x03})); });
    // A single octet 0xFF is -1 as a signed INTEGER.
    add("a negative version", -1, [](CertParts& p) { p.fVersion = Tlv(0xA0, Int({0xFF})); });
    add("an element after the signature", -1, [](CertParts& p) { p.fAfterSignature = kNull; });
    add("outer algorithm differs", -1, [](CertParts& p) { p.fOuterAlgorithm = Seq({kRSA, kNull}); });
    // The ampersand is not in the standard's PrintableString set, yet the decoder takes it; the at
    // sign is refused.
    add("an ampersand in a PrintableString", 0, [](CertParts& p) { p.fSubject = Seq({Attribute(6, 0x13, "A&B")}); });
    add("an at sign in a PrintableString", -1, [](CertParts& p) { p.fSubject = Seq({Attribute(6, 0x13, "a@b")}); });
    // An unaccepted string type has a result of its own, -3, apart from the -1 of malformed input.
    add("a VisibleString name", -3, [](CertParts& p) { p.fIssuer = Seq({Attribute(3, 0x1A, "x")}); });
    // The last two types use four and two octets for each character. Their strings contain zero
    // octets, so the lengths are passed explicitly.
    add("each of the six string types", 0, [](CertParts& p) {
        p.fSubject = Seq({Attribute(3, 0x0C, "u"), Attribute(3, 0x13, "p"), Attribute(3, 0x14, "t"),
                          Attribute(3, 0x16, "i"), Attribute(3, 0x1C, std::string("\0\0\0u", 4)),
                          Attribute(3, 0x1E, std::string("\0b", 2))});
    });
    // The time is well formed, but only UTCTime is accepted in the validity period.
    add("a GeneralizedTime", -1, [](CertParts& p) { p.fNotAfter = Tlv(0x18, Text("20270105132023Z")); });
    // The certificate decodes with result 0, an assertion reports the algorithm and the modulus
    // stays empty. A caller must therefore look at the modulus length before using the key.
    add("a key that is not RSA", 0, [&](CertParts& p) {
        p.fKey = Seq({Seq({Oid({0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01})}), Bits({0x04, 0x01})});
    });
    // The SET holds a complete attribute and then a lone 0x05, which is no complete element.
    add("a name not filling its SET", -1, [](CertParts& p) {
        p.fIssuer = Seq({Set({Seq({Oid({0x55, 0x04, 0x03}), Tlv(0x13, Text("a"))}), {0x05}})});
    });
    add("an extension with trailing bytes", -1, [&](CertParts& p) {
        p.fTrailer = Tlv(0xA3, Seq({Seq({Oid({0x55, 0x1d, 0x0f}), Octets(Bits({0x80})), kNull})}));
    });
    // The value claims 5 octets of content and has one. Success here means only that the
    // extension's frame was sound, not that its value was understood.
    add("a malformed extension value still decodes", 0, [&](CertParts& p) {
        p.fTrailer = Extensions({Extension({0x55, 0x1d, 0x13}, {0x30, 0x05, 0x01})});
    });
    add("bytes after the extensions", -1, [&](CertParts& p) {
        p.fTrailer = Cat({Extensions({Extension({0x55, 0x1d, 0x0f}, Bits({0x80}))}), kNull});
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TX509Cert cert{};
        TovaExpectAsserts asserts;
        EXPECT_EQ(Decode(c.parts.Build(), &cert), c.result);
        // The case is recognized by its text, so renaming it in the list means renaming it here as
        // well.
        const bool notRSA = std::string(c.name) == "a key that is not RSA";
        EXPECT_EQ(asserts.Saw("unsupported signature algorithm"), notRSA);
        if (notRSA) {
            EXPECT_EQ(cert.fPublicKey.fModulus.fLen, 0u) << "decoded without a key";
        }
    }
    // Bytes after the certificate, and a certificate cut short.
    Bytes der = CertParts{}.Build();
    TX509Cert cert{};
    // One octet more than the outer length accounts for is refused. Removing two then leaves the
    // certificate one octet short of its full size.
    der.push_back(0);
    EXPECT_EQ(Decode(der, &cert), -1);
    der.resize(der.size() - 2);
    EXPECT_EQ(Decode(der, &cert), -1);
}

TEST_F(CertBerTest, WhatTheExtensionsRecord)
{
    const Bytes unknownOid = {0x2b, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37};
    CertParts p;
    p.fTrailer = Extensions({
        Extension(unknownOid, kNull),
        Extension({0x55, 0x1d, 0x0f}, Bits({0xFF, 0x80}, 7)),  // nine named bits
        Extension({0x55, 0x1d, 0x13}, Seq({Int({0x01, 0x00, 0x00})})),  // a path length of three octets
        Extension({0x55, 0x1d, 0x1f},
                  Seq({Seq({Tlv(0xA0, Tlv(0xA1, Seq({Attribute(3, 0x13, "crl")}))), Tlv(0xA1, Bits({0x40}, 6))})})),
    });
    TX509Cert c{};
    ASSERT_EQ(Decode(p.Build(), &c), 0);
    EXPECT_EQ(c.fFlags, 0u) << "an unknown extension that is not critical";
    // The ninth bit comes from the second octet, 0x80 with 7 bits unused, and is not recorded.
    EXPECT_EQ(c.fKeyUsage, 0xFFu) << "bits 0 to 7 only";
    // The field has three states: 0 when the extension is absent, 1 for an authority and 2 when it
    // is present without the cA flag.
    EXPECT_EQ(c.fBasicConstraints, 2) << "cA absent";
    // A path length of one or two octets is recorded; this one has three, so -1 says that there is
    // none.
    EXPECT_EQ(c.fPathLength, -1);
    ASSERT_EQ(c.fCRLPointCount, 1);
    EXPECT_EQ(c.fCRLPoints[0].fKind, 2);
    // For a directory name the span covers the whole encoded name, its SEQUENCE header included.
    EXPECT_EQ(c.fCRLPoints[0].fName.fLength, Seq({Attribute(3, 0x13, "crl")}).size());
    // The octet 0x40 with 6 unused bits holds bits 0 and 1, of which only bit 1 is set, giving 1
    // << 1.
    EXPECT_EQ(c.fCRLPoints[0].fReasons, 0x2u) << "keyCompromise is bit 1";

    // The same extension marked critical still decodes, but sets a flag the caller has to act on.
    p.fTrailer = Extensions({Extension(unknownOid, kNull, true)});
    ASSERT_EQ(Decode(p.Build(), &c), 0);
    EXPECT_EQ(c.fFlags, TX509_FLAG_UNKNOWN_CRITICAL);
    // The record still held 2 from the decode above, so 0 shows that each decode starts from a
    // cleared record.
    EXPECT_EQ(c.fBasicConstraints, 0) << "absent";
}

TEST_F(CertBerTest, AlgorithmsWithoutTheirNullParameterAreUnknown)
{
    CertParts p;
    // Both copies change together, because a mismatch between them would fail before this rule
    // could show.
    p.fAlgorithm = p.fOuterAlgorithm = Seq({kSha1RSA});
    TX509Cert c{};
    ASSERT_EQ(Decode(p.Build(), &c), 0);
    // An unknown algorithm is reported as 0 and is not a decoding error, so callers must check for
    // 0 themselves.
    EXPECT_EQ(c.fSignatureAlgorithm, 0u);
    struct AlgorithmCase {
        Bytes der;
        uint32_t value;
    };
    for (const AlgorithmCase& a : {AlgorithmCase{Seq({kRSA, kNull}), TOVA_BER_ALG_RSA},
                                   AlgorithmCase{Seq({Oid({0x2b, 0x0e, 0x03, 0x02, 0x1d}), kNull}), TOVA_BER_ALG_SHA1_RSA_OIW},
                                   AlgorithmCase{Seq({Oid({0x2b, 0x0e, 0x03, 0x02, 0x1a}), kNull}), TOVA_BER_ALG_SHA1},
                                   AlgorithmCase{Seq({Oid({0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, 0x05}), kNull}), TOVA_BER_ALG_MD5},
                                   AlgorithmCase{Seq({Oid({0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x02}), kNull}),
                                                 TOVA_BER_ALG_MD2_RSA},
                                   AlgorithmCase{Seq({kSha1RSA, kNull, kNull}), 0}}) {
        // Starts at a value no case expects, so an expected 0 must have been stored by the
        // decoder.
        uint32_t value = 99;
        // The result is the number of octets consumed, also for an element whose algorithm is
        // unknown.
        EXPECT_EQ(TBER_DecodeAlgorithmIdentifier(a.der.data(), uint32_t(a.der.size()), &value), int32_t(a.der.size()));
        EXPECT_EQ(value, a.value);
        // Zero stands for no known algorithm, so there is nothing to encode back.
        if (a.value == 0)
            continue;
        // The longest encoding in the list takes 15 octets: 2 of header, 11 of identifier and 2 of
        // NULL.
        uint8_t out[16];
        ASSERT_EQ(TDER_EncodeAlgorithmIdentifier(a.value, out), int32_t(a.der.size()));
        EXPECT_EQ(Bytes(out, out + a.der.size()), a.der);
    }
    EXPECT_EQ(TDER_EncodeAlgorithmIdentifier(0x30000, nullptr), -2);
}

TEST_F(CertBerTest, UTCTimes)
{
    struct TimeCase {
        const char* text;
        bool ok;
        TTimeStamp when;
    };
    // Years 50 to 99 fall in the 1900s and 00 to 49 in the 2000s. An offset is subtracted to reach
    // UTC, so 00:20:23+0100 becomes 23:20:23 on the day before, and 13:20-0930 becomes 22:50. The
    // zone may be missing only when seconds are given: "270104132023" is accepted and "2701041320"
    // is not. Trailing characters, half an offset and fields out of range are refused.
    const TimeCase cases[] = {
        {"491231235959Z", true, Utc(2049, 12, 31, 23, 59, 59)},
        {"500101000000Z", true, Utc(1950, 1, 1, 0, 0, 0)},
        {"000229000000Z", true, Utc(2000, 2, 29, 0, 0, 0)},
        {"010229000000Z", false, {}},
        {"960229120000Z", true, Utc(1996, 2, 29, 12, 0, 0)},
        {"270104132023+0100", true, Utc(2027, 1, 4, 12, 20, 23)},
        {"270104002023+0100", true, Utc(2027, 1, 3, 23, 20, 23)},
        {"270104232023-0100", true, Utc(2027, 1, 5, 0, 20, 23)},
        {"2701041320Z", true, Utc(2027, 1, 4, 13, 20, 0)},
        {"2701041320-0930", true, Utc(2027, 1, 4, 22, 50, 0)},
        {"270104132023", true, Utc(2027, 1, 4, 13, 20, 23)},
        {"2701041320230", false, {}},
        {"2701041320Z0", false, {}},
        {"27010413202Z", false, {}},
        {"270104132023+01", false, {}},
        {"270104132023*0100", false, {}},
        {"270104132060Z", false, {}},
        {"271304132023Z", false, {}},
        {"270100132023Z", false, {}},
        {"270104242023Z", false, {}},
        {"270104136023Z", false, {}},
        {"270104132023+2400", false, {}},
        {"270104132023+0060", false, {}},
        {"2701041320", false, {}},
    };
    for (const TimeCase& t : cases) {
        SCOPED_TRACE(t.text);
        CertParts p;
        // Only the start time is replaced, so a refusal comes from this text alone.
        p.fNotBefore = Tlv(0x17, Text(t.text));
        TX509Cert c{};
        EXPECT_EQ(Decode(p.Build(), &c), t.ok ? 0 : -1);
        if (t.ok) {
            EXPECT_TRUE(Same(c.fNotBefore, t.when)) << c.fNotBefore.day << " " << c.fNotBefore.msec;
        }
    }
}

TEST_F(CertBerTest, HeadersAndElements)
{
    // The result is the header's size in octets, or -1.
    struct HeaderCase {
        Bytes der;
        int32_t result;
        uint32_t tag, content;
    };
    // The tag loses its top bit, so 0xA3 is reported as 0x23, with the constructed bit 0x20 kept.
    // Lengths longer than need be are accepted: 0x81 0x01 and 0x84 0x00 0x00 0x00 0x01 both mean
    // 1.
    const HeaderCase cases[] = {
        {{0x30, 0x00}, 2, 0x30, 0},
        {{0xA3, 0x01, 0x00}, 2, 0x23, 1},
        {{0x04, 0x81, 0x01, 0xAA}, 3, 0x04, 1},
        {{0x04, 0x84, 0x00, 0x00, 0x00, 0x01, 0xAA}, 6, 0x04, 1},
        {{0x04, 0x80, 0x00, 0x00}, -1, 0, 0},              // indefinite
        {{0x04, 0x85, 0, 0, 0, 0, 1, 0xAA}, -1, 0, 0},     // five length octets
        {{0x04, 0x84, 0x80, 0x00, 0x00, 0x00}, -1, 0, 0},  // beyond 31 bits
        {{0x04, 0x02, 0xAA}, -1, 0, 0},                    // content past the end
        {{0x1F, 0x01, 0x00}, -1, 0, 0},                    // a tag of more than one octet
        {{0x04}, -1, 0, 0},
        {{}, -1, 0, 0},
    };
    for (const HeaderCase& h : cases) {
        uint32_t tag = 0, content = 0;
        EXPECT_EQ(TBER_DecodeHeader(h.der.data(), uint32_t(h.der.size()), &tag, &content), h.result);
        // The tag and length are compared only after success; a failed call promises nothing about
        // them here.
        if (h.result > 0) {
            EXPECT_EQ(tag, h.tag);
            EXPECT_EQ(content, h.content);
        }
    }
    const uint8_t* bits = nullptr;
    uint32_t count = 0;
    // Two octets of bits with 6 unused leave 16 - 6 = 10.
    const Bytes bitString = {0x03, 0x03, 0x06, 0xFF, 0xC0};
    EXPECT_EQ(TBER_DecodeBitString(bitString.data(), 5, &bits, &count), 5);
    EXPECT_EQ(count, 10u);
    // Refused in turn: no octet for the unused count, an unused bit where there are no bits, and
    // an unused count above 7.
    for (const Bytes& bad : {Bytes{0x03, 0x00}, Bytes{0x03, 0x01, 0x01}, Bytes{0x03, 0x02, 0x08, 0x00}}) {
        EXPECT_EQ(TBER_DecodeBitString(bad.data(), uint32_t(bad.size()), &bits, &count), -1);
    }
    uint32_t n = 0;
    const uint8_t* value = nullptr;
    // All leading zeros are dropped, not just one: 00 00 05 yields a single octet.
    for (const auto& [der, length] : {std::pair{Int({0x00, 0x00, 0x05}), 1u}, std::pair{Int({0x7F}), 1u}}) {
        EXPECT_EQ(TBER_DecodeUnsigned(der.data(), uint32_t(der.size()), &n, &value), int32_t(der.size()));
        EXPECT_EQ(n, length);
    }
    // An unsigned value must be above zero, so a negative number, zero and empty content are each
    // refused.
    for (const Bytes& bad : {Int({0x80}), Int({0x00}), Tlv(0x02, {})}) {
        EXPECT_EQ(TBER_DecodeUnsigned(bad.data(), uint32_t(bad.size()), &n, &value), -1);
    }
    tova_bool flag = tova_false;
    // A boolean of two octets is accepted, and one nonzero octet among them makes it true.
    const Bytes boolean = {0x01, 0x02, 0x00, 0x01};
    EXPECT_EQ(TBER_DecodeBoolean(boolean.data(), 4, &flag), 4);
    EXPECT_TRUE(flag);
}

TEST_F(CertBerTest, Encoders)
{
    // Lengths below 128 take one octet. Longer ones put 0x80 plus the number of length octets
    // first, so 256 becomes 0x82 0x01 0x00.
    struct LengthCase {
        uint32_t value;
        Bytes der;
    };
    for (const LengthCase& l : {LengthCase{0, {0x00}}, LengthCase{127, {0x7F}}, LengthCase{128, {0x81, 0x80}},
                                LengthCase{256, {0x82, 0x01, 0x00}}, LengthCase{0x10000, {0x83, 0x01, 0x00, 0x00}},
                                LengthCase{(1u << 28) - 1, {0x84, 0x0F, 0xFF, 0xFF, 0xFF}}}) {
        uint8_t out[8] = {};
        ASSERT_EQ(TDER_EncodeLength(l.value, out), int32_t(l.der.size())) << l.value;
        // A null output only measures, so a caller can learn the size before providing room.
        EXPECT_EQ(TDER_EncodeLength(l.value, nullptr), int32_t(l.der.size()));
        EXPECT_EQ(Bytes(out, out + l.der.size()), l.der);
    }
    // The largest length encoded is one less than 1 << 28; from there on the result is -2.
    EXPECT_EQ(TDER_EncodeLength(1u << 28, nullptr), -2);

    const Bytes digest(20, 0x5A);
    uint8_t out[64] = {};
    const int32_t length = TDER_EncodeDigestInfo(TOVA_BER_ALG_SHA1, digest.data(), 20, out);
    // Built by the writer at the top of these tests, so the encoder is compared with an
    // independent construction. It comes to 35 octets: 2 of header, 11 of algorithm and 22 of
    // digest.
    const Bytes expected = Seq({Seq({Oid({0x2b, 0x0e, 0x03, 0x02, 0x1a}), kNull}), Octets(digest)});
    ASSERT_EQ(length, int32_t(expected.size()));
    EXPECT_EQ(Bytes(out, out + length), expected);
    EXPECT_EQ(TDER_EncodeDigestInfo(TOVA_BER_ALG_SHA1, digest.data(), 20, nullptr), length);
    EXPECT_LE(TDER_EncodeDigestInfo(TOVA_BER_ALG_MD5, digest.data(), 16, nullptr), 36);
    uint32_t algorithm = 0, got = 0;
    const uint8_t* bytes = nullptr;
    EXPECT_EQ(TBER_DecodeDigestInfo(out, uint32_t(length), &algorithm, &bytes, &got), length);
    EXPECT_EQ(algorithm, uint32_t(TOVA_BER_ALG_SHA1));
    EXPECT_EQ(Bytes(bytes, bytes + got), digest);
    // One octet less cuts into the digest, so the lengths inside no longer fit the input.
    EXPECT_EQ(TBER_DecodeDigestInfo(out, uint32_t(length) - 1, &algorithm, &bytes, &got), -1);
    EXPECT_EQ(TDER_EncodeDigestInfo(0x7777, digest.data(), 20, out), -2);
}

TEST_F(CertBerTest, NameAttributes)
{
    // The index is the attribute's place in the decoder's own order, which does not follow the
    // last octet of the identifier.
    struct AttributeCase {
        Bytes oid;
        int32_t index;
    };
    for (const AttributeCase& a : {AttributeCase{{0x55, 0x04, 0x06}, 0}, AttributeCase{{0x55, 0x04, 0x08}, 1},
                                   AttributeCase{{0x55, 0x04, 0x07}, 2}, AttributeCase{{0x55, 0x04, 0x09}, 3},
                                   AttributeCase{{0x55, 0x04, 0x0a}, 4}, AttributeCase{{0x55, 0x04, 0x0b}, 5},
                                   AttributeCase{{0x55, 0x04, 0x03}, 6},
                                   AttributeCase{{0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x09, 0x01}, 7},
                                   AttributeCase{{0x55, 0x04, 0x05}, -1}}) {
        const Bytes der = Seq({Oid(a.oid), Tlv(0x0C, Text("v"))});
        TBERNameAttribute attribute{};
        EXPECT_EQ(TBER_DecodeAttribute(der.data(), uint32_t(der.size()), &attribute), int32_t(der.size()));
        // An attribute outside the known eight gets -1 but is still decoded, with its value and
        // string tag filled in.
        EXPECT_EQ(attribute.fIndex, a.index);
        EXPECT_EQ(Str(attribute.fValue), "v");
        EXPECT_EQ(attribute.fStringTag, uint32_t(TOVA_BER_TAG_UTF8_STRING));
    }
}

}  // namespace
