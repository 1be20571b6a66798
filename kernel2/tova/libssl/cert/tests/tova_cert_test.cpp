// Certificate lists, names and chain checks over a chain the system's
// openssl made, and the certificate database over its two stores.
#include "tova/libssl/cert/tova_cert.h"
#include "tova/libssl/cert/tova_cert_db.h"
#include "tova/libssl/cert/tova_cert_roots.h"

#include "tova/libssl/cert/tests/cert_fixtures.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/testing/tova2_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tova2;
using namespace cert_fixtures;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds one DER element as tag, a single length byte, then the content. That byte is the short
// form, so content must stay under 128 bytes. For example Tlv(0x06, {0x55, 0x04, 3}) gives 06 03
// 55 04 03, the identifier 2.5.4.3.
Bytes Tlv(uint8_t tag, const Bytes& content)
{
    Bytes out{tag, uint8_t(content.size())};
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// A Name of one RDN per attribute: {attribute type 2.5.4.n, string tag, text}.
struct Attr {
    // Last arc of the identifier: 3 is common name, 6 country, 10 organization, 11 organizational
    // unit.
    uint8_t fType;
    uint8_t fTag;
    std::string fText;
};
// Nests each attribute as SEQUENCE { SET { SEQUENCE { type, string } } } and keeps the given
// order. An empty list gives 30 00, a valid Name without attributes. The finished name also has to
// fit the one-byte length of Tlv.
Bytes Name(std::initializer_list<Attr> attrs)
{
    Bytes rdns;
    for (const Attr& a : attrs) {
        // The lambda joins type and string first, because Tlv needs the whole content to write its
        // length. The bytes 0x55 0x04 are 2.5.4: the first two arcs share one byte, 2 * 40 + 5 =
        // 0x55.
        const Bytes atv = Tlv(0x30, [&] {
            Bytes b = Tlv(0x06, {0x55, 0x04, a.fType});
            const Bytes v = Tlv(a.fTag, Bytes(a.fText.begin(), a.fText.end()));
            b.insert(b.end(), v.begin(), v.end());
            return b;
        }());
        const Bytes set = Tlv(0x31, atv);
        rdns.insert(rdns.end(), set.begin(), set.end());
    }
    return Tlv(0x30, rdns);
}

// Turns a calendar date into a timestamp. Callers give the month as 1 to 12, while the field
// counts from 0, so June goes in as 5.
TTimeStamp Utc(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0, int32_t second = 0)
{
    TTimeFields f{};
    f.year = year, f.month = month - 1, f.mday = day, f.hour = hour, f.minute = minute, f.second = second;
    TTimeStamp t{};
    tova_time_utctime(&f, &t);
    return t;
}

// A fixed moment inside the validity of the fixture certificates, so that results do not depend on
// the clock of the machine. It has static storage because checks keep a pointer to it.
const TTimeStamp kNow = Utc(2028, 6, 1);

// Holds the three fixture certificates and builds lists and check parameters from them. The tests
// of this fixture delete what they build themselves.
class CertListTest : public Tova2MemoryTest {
protected:
    // Adds the certificates in the given order, so the position in the braces is the index used
    // later. The caller owns the list. A failed add is only recorded, since gtest's ASSERT macros
    // cannot return from a function with a result; the list would then be shorter than expected.
    TCertList* Chain(std::initializer_list<Bytes> ders, int32_t type = TOVA_CERTLIST_TYPE_SERVER)
    {
        TCertList* list = CertList_New(type);
        for (const Bytes& d : ders)
            EXPECT_GE(TCertList_AddDER(list, d.data(), int32_t(d.size()), 0), 0);
        return list;
    }
    // Check parameters for a server chain. Time and host are stored as pointers and must outlive
    // the check. A null host has length 0 and leads to no name mismatch. Tests wanting a name
    // limit, other mask bits or a database view set those fields on the returned value.
    TCertCheck ServerCheck(const char* host, const TTimeStamp* time = &kNow)
    {
        return TCertCheck{TOVA_CERTLIST_TYPE_SERVER, TOVA_CERT_CHECK_SERVER_DEFAULT, time, host,
                          host ? int32_t(std::strlen(host)) : 0, -1, nullptr};
    }
    // Held as vectors so that tests can copy, alter and measure them. The root issued the
    // intermediate, and the intermediate issued the leaf, so a proper list runs leaf,
    // intermediate, root.
    const Bytes fRoot{std::begin(kRoot), std::end(kRoot)};
    const Bytes fInter{std::begin(kInter), std::end(kInter)};
    const Bytes fLeaf{std::begin(kLeaf), std::end(kLeaf)};
};

// Each case gets a fresh list and names the status expected for every item. The return value of
// the verification must be the union of those item results.
TEST_F(CertListTest, ChainMadeByOpensslVerifiesAndBrokenChainsGetTheirBits)
{
    Bytes badSignature = fLeaf;
    // The signature is the last field of a certificate, so flipping one bit near the end leaves
    // the DER readable and spoils only the signature. It is done on a copy, as the other cases
    // need the leaf intact.
    badSignature[badSignature.size() - 5] ^= 0x01;
    // 56 seconds before the leaf becomes valid. Together with the next value it pins the lower
    // bound from both sides.
    const TTimeStamp early = Utc(2027, 1, 4, 13, 37, 0);
    const TTimeStamp start = Utc(2027, 1, 4, 13, 37, 56);  // the server certificate's first second
    struct Case {
        const char* fName;
        std::vector<Bytes> fChain;
        const char* fHost;
        const TTimeStamp* fTime;
        // One status per list item. A fault between two certificates is charged to the lower one:
        // in "not the issuer" the leaf at 0 gets 0x40000000 and the root at 1 gets 0. A missing
        // time gives the same 0x4 as a time that is too early.
        std::vector<uint32_t> fResults;
    } cases[] = {
        {"whole", {fLeaf, fInter, fRoot}, "www.example.COM", &kNow, {0, 0, 0}},
        {"validity starts inclusive", {fLeaf, fInter, fRoot}, "www.example.com", &start, {0, 0, 0}},
        {"bad signature", {badSignature, fInter, fRoot}, "www.example.com", &kNow, {0x8000000, 0, 0}},
        {"not the issuer", {fLeaf, fRoot}, "www.example.com", &kNow, {0x40000000, 0}},
        {"host name", {fLeaf, fInter, fRoot}, "example.com", &kNow, {0x2, 0, 0}},
        {"too early", {fLeaf, fInter}, "www.example.com", &early, {0x4, 0x4}},
        {"no time", {fLeaf}, "www.example.com", nullptr, {0x4}},
        {"CA as end entity", {fInter, fRoot}, nullptr, &kNow, {0x20000, 0}},
        {"CA as server", {fRoot}, nullptr, &kNow, {0x20000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        TCertList* list = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
        for (const Bytes& d : c.fChain)
            ASSERT_GE(TCertList_AddDER(list, d.data(), int32_t(d.size()), 0), 0);
        const TCertCheck check = ServerCheck(c.fHost, c.fTime);
        // Bits shared by several items count once: "too early" has 0x4 twice and the union is
        // still 0x4.
        uint32_t all = 0;
        for (uint32_t r : c.fResults)
            all |= r;
        EXPECT_EQ(TCertList_Verify(list, &check), all);
        for (size_t i = 0; i < c.fResults.size(); ++i)
            EXPECT_EQ(TCertList_Result(list, int32_t(i)), c.fResults[i]) << "item " << i;
        TCertList_Delete(list);
    }
}

// Calls the single checks directly on decoded certificates and edits the decoded fields to isolate
// one rule at a time. The edits add up, so the order of the steps matters.
TEST_F(CertListTest, IssuerChecksFollowDepthVersionAndMask)
{
    // Deliberately not in chain order. The depth and the issuer are passed as arguments below, so
    // the position in the list plays no part.
    TCertList* list = Chain({fInter, fLeaf, fRoot});
    TCert* inter = nullptr;
    TCert* leaf = nullptr;
    TCert* root = nullptr;
    ASSERT_EQ(TCertList_BeginDecode(list, 0, &inter), 0u);
    ASSERT_EQ(TCertList_BeginDecode(list, 1, &leaf), 0u);
    ASSERT_EQ(TCertList_BeginDecode(list, 2, &root), 0u);
    const TCertCheck check = ServerCheck(nullptr);
    TCertCheck exempt = check;
    // Differs from check in this one bit, so any difference between paired calls comes from the
    // exemption.
    exempt.fMask |= TOVA_CERT_CHECK_SELF_ISSUED_EXEMPT;
    // The intermediate allows no CA below it: it may sit at depth 1, not 2.
    EXPECT_EQ(TCert_Check(inter, 1, &check), 0u);
    // Depth counts from the end entity at 0. At depth 2 another CA stands between this certificate
    // and the end entity.
    EXPECT_EQ(TCert_Check(inter, 2, &check), uint32_t(TOVA_CERT_STATUS_BASIC_CONSTRAINTS));
    // A server certificate as an issuer: not a CA and no keyCertSign.
    EXPECT_EQ(TCert_Check(leaf, 1, &check), uint32_t(TOVA_CERT_STATUS_BASIC_CONSTRAINTS | TOVA_CERT_STATUS_KEY_USAGE));
    // Only the version changes, and the certificate that has just failed with two bits now passes
    // with none. This has to follow the v3 check above.
    leaf->fVersion = 1;
    EXPECT_EQ(TCert_Check(leaf, 1, &check), 0u) << "the extension checks are for v3 only";
    // With the CA flag cleared, the two checks below differ only in the basic constraints bit; the
    // key usage bit is expected from both.
    root->fCA = 0;
    root->fKeyUsage = TOVA_KEYUSAGE_KEY_CERT_SIGN;
    EXPECT_EQ(TCert_Check(root, 1, &exempt), uint32_t(TOVA_CERT_STATUS_KEY_USAGE)) << "self-issued skips the CA test";
    EXPECT_EQ(TCert_Check(root, 1, &check), uint32_t(TOVA_CERT_STATUS_BASIC_CONSTRAINTS | TOVA_CERT_STATUS_KEY_USAGE));
    // The fields changed above are still in force, which is why the key usage bit appears beside
    // the new one.
    root->fDecoderFlags = TX509_FLAG_UNKNOWN_CRITICAL;
    EXPECT_EQ(TCert_Check(root, 1, &exempt), uint32_t(TOVA_CERT_STATUS_KEY_USAGE | TOVA_CERT_STATUS_UNKNOWN_CRITICAL));
    // Signatures: the loop test and an unsupported algorithm.
    EXPECT_EQ(TCert_CheckSignature(inter, root, 0), 0u);
    // A root is its own issuer, and the loop test must not take that for a loop.
    EXPECT_EQ(TCert_CheckSignature(root, root, TOVA_CERT_CHECK_LOOP), 0u);
    // Without an issuer the result is also 0, so 0 alone does not tell a caller that a signature
    // was compared.
    EXPECT_EQ(TCert_CheckSignature(inter, nullptr, 0), 0u);
    // A plain struct copy that may share data with root. It is used only while root is still open
    // and is never passed to TCertList_EndDecode itself.
    TCert swapped = *root;
    // Now root issued inter and this copy claims inter as its own issuer, a loop of two. With the
    // loop bit set that shows up as an issuer name status.
    swapped.fIssuer = inter->fSubject;
    EXPECT_EQ(TCert_CheckSignature(inter, &swapped, TOVA_CERT_CHECK_LOOP),
              uint32_t(TOVA_CERT_STATUS_ISSUER_NAME));
    // Left to the end, because no signature made by the issuer can be checked on this certificate
    // afterwards. The status names the algorithm, not a bad signature.
    inter->fSignatureAlgorithm = 0;
    EXPECT_EQ(TCert_CheckSignature(inter, root, 0), uint32_t(TOVA_CERT_STATUS_ALGORITHM));
    // Every successful TCertList_BeginDecode is paired with an end call before the list goes away.
    TCertList_EndDecode(list, inter);
    TCertList_EndDecode(list, leaf);
    TCertList_EndDecode(list, root);
    TCertList_Delete(list);
}

TEST_F(CertListTest, UndecodableCertificateEndsTheWalkButOthersStillDecode)
{
    // Well-formed DER, a SEQUENCE holding the INTEGER 0, but no certificate. Adding it succeeds
    // and the error appears only when it is decoded.
    const Bytes junk{0x30, 0x03, 0x02, 0x01, 0x00};
    TCertList* list = Chain({fLeaf, junk, fRoot});
    const TCertCheck check = ServerCheck("www.example.com");
    EXPECT_EQ(TCertList_Verify(list, &check), uint32_t(TOVA_CERT_STATUS_DECODE));
    TCert* cert = nullptr;
    // A failed decode leaves the pointer null, so there is nothing to close for this index.
    EXPECT_EQ(TCertList_BeginDecode(list, 1, &cert), uint32_t(TOVA_CERT_STATUS_DECODE));
    EXPECT_EQ(cert, nullptr);
    // Items decode independently of each other: the bad one at 1 does not block the one at 2.
    ASSERT_EQ(TCertList_BeginDecode(list, 2, &cert), 0u);
    EXPECT_TRUE(TCert_SelfIssued(cert));
    TCertList_EndDecode(list, cert);
    TCertList_Delete(list);
}

TEST_F(CertListTest, HostNameIgnoresCaseOnlyForPrintableString)
{
    // The same text runs under both string types, so only the tag can explain a different result.
    for (const uint8_t tag : {uint8_t(TOVA_BER_TAG_PRINTABLE_STRING), uint8_t(TOVA_BER_TAG_UTF8_STRING)}) {
        const Bytes subject = Name({{3, tag, "WWW.Example.com"}});
        // Built by hand with no version set, so the checks that apply only to v3 extensions stay
        // out of the way. Subject and validity are all that is tested.
        TCert cert{};
        // The range has to contain kNow, or the 0x4 time status would mix into the results.
        cert.fNotBefore = Utc(2000, 1, 1), cert.fNotAfter = Utc(2040, 1, 1);
        TCertDN_Set(&cert.fSubject, subject.data(), uint32_t(subject.size()));
        const TCertCheck check = ServerCheck("www.example.com");
        EXPECT_EQ(TCert_Check(&cert, 0, &check), tag == TOVA_BER_TAG_PRINTABLE_STRING ? 0u : 0x2u);
        // A name longer than the limit ends the walk with a mismatch.
        TCertCheck limited = ServerCheck("WWW.Example.com");
        // The host is spelled exactly as in the certificate, so only the limit can cause the
        // mismatch: the name has 15 characters and 10 are allowed.
        limited.fNameLimit = 10;
        EXPECT_EQ(TCert_Check(&cert, 0, &limited), 0x2u);
        // An asterisk in the requested host is an ordinary character and does not match "WWW".
        TCertCheck wildcard = ServerCheck("*.Example.com");
        EXPECT_EQ(TCert_Check(&cert, 0, &wildcard), 0x2u);
    }
}

TEST(CertDNTest, NamesCompareByWordsIgnoringCaseOnlyInPrintableString)
{
    constexpr uint8_t P = TOVA_BER_TAG_PRINTABLE_STRING, U = TOVA_BER_TAG_UTF8_STRING;
    struct Case {
        // In PrintableString, "Test  Root" and " test root " both reduce to the words test and
        // root and are equal. "TestRoot" is one word and differs. The same text under another tag
        // or attribute type is unequal too. "Test" against "Test Root" appears in both directions,
        // so that neither side may end the comparison early.
        Bytes fA, fB;
        bool fEqual;
    } cases[] = {
        {Name({{6, P, "JP"}, {10, P, "Test  Root"}}), Name({{6, P, "jp"}, {10, P, " test root "}}), true},
        {Name({{6, U, "JP"}, {10, U, "Test  Root"}}), Name({{6, U, "jp"}, {10, U, " test root "}}), false},
        {Name({{10, P, "Test Root"}}), Name({{10, P, "TestRoot"}}), false},
        {Name({{10, P, "Test Root"}}), Name({{10, P, "Test Roots"}}), false},
        {Name({{10, P, "Test"}}), Name({{10, U, "Test"}}), false},
        {Name({{10, P, "Test"}}), Name({{11, P, "Test"}}), false},
        {Name({{10, P, "Test"}}), Name({{10, P, "Test"}, {3, P, "x"}}), false},
        {Name({}), Name({}), true},
        {Name({{10, U, "Test Root"}}), Name({{10, U, "Test Root"}}), true},
        {Name({{10, P, "Test"}}), Name({{10, P, "Test Root"}}), false},
        {Name({{10, P, "Test Root"}}), Name({{10, P, "Test"}}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(TCertDN_Equal(c.fA.data(), uint32_t(c.fA.size()), c.fB.data(), uint32_t(c.fB.size()))),
                  c.fEqual);
}

// A walk is a begin call, peeks until -1, then an end call. The walk state lives in the TCertDN
// itself.
TEST(CertDNTest, WalkFiltersAttributesAndStopsOnMalformedNames)
{
    // The two common names are separated by another attribute, so the filter has to skip entries
    // and carry on after its first hit.
    Bytes name = Name({{6, TOVA_BER_TAG_PRINTABLE_STRING, "JP"},
                       {3, TOVA_BER_TAG_UTF8_STRING, "one"},
                       {10, TOVA_BER_TAG_PRINTABLE_STRING, "Org"},
                       {3, TOVA_BER_TAG_IA5_STRING, "two"}});
    TCertDN dn{};
    TCertDN_Set(&dn, name.data(), uint32_t(name.size()));
    ASSERT_TRUE(TCertDN_BeginPeekRDN(&dn, TOVA_CERTDN_COMMON_NAME));
    const uint8_t* v = nullptr;
    // The result is the length of the value. The text has no terminator to rely on, hence the
    // explicit length 3 when the string is built.
    ASSERT_EQ(TCertDN_PeekRDN(&dn, &v), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v), 3), "one");
    // Each peek also records the string tag of the value it returned; it changes to IA5String with
    // the second name.
    EXPECT_EQ(dn.fStringType, uint32_t(TOVA_BER_TAG_UTF8_STRING));
    ASSERT_EQ(TCertDN_PeekRDN(&dn, &v), 3);
    EXPECT_EQ(dn.fStringType, uint32_t(TOVA_BER_TAG_IA5_STRING));
    EXPECT_EQ(TCertDN_PeekRDN(&dn, &v), -1);
    TCertDN_EndPeekRDN(&dn);
    // Ending the walk clears the filter back to -1.
    EXPECT_EQ(dn.fFilter, -1);
    ASSERT_TRUE(TCertDN_BeginPeekRDN(&dn, TOVA_CERTDN_ANY));
    int n = 0;
    while (TCertDN_PeekRDN(&dn, &v) >= 0)
        ++n;
    EXPECT_EQ(n, 4);
    // An RDN whose length runs past the name.
    name[3] = 0x7F;
    // Byte 3 is the length of the first SET. It now claims 127 bytes where the whole name holds 55
    // (13 + 3 * 14). The outer header is still right, so the begin call succeeds and the first
    // peek fails.
    TCertDN_Set(&dn, name.data(), uint32_t(name.size()));
    ASSERT_TRUE(TCertDN_BeginPeekRDN(&dn, TOVA_CERTDN_ANY));
    EXPECT_EQ(TCertDN_PeekRDN(&dn, &v), -1);
    // The header claims 16 bytes where 55 follow. This is caught by the begin call already.
    name[1] = 0x10;  // outer length wrong
    TCertDN_Set(&dn, name.data(), uint32_t(name.size()));
    EXPECT_FALSE(TCertDN_BeginPeekRDN(&dn, TOVA_CERTDN_ANY));
}

TEST_F(CertListTest, ExtensionWalkFindsByIdAndAll)
{
    TCertList* list = Chain({fLeaf});
    TCert* cert = nullptr;
    ASSERT_EQ(TCertList_BeginDecode(list, 0, &cert), 0u);
    // Holds the position of the walk outside the certificate, unlike the name walk.
    TCertExtensionCookie cookie{};
    const uint8_t* value = nullptr;
    TCert_BeginPeekExtension(cert, &cookie, 15);  // key usage
    // The value starts inside the extension's OCTET STRING. Four bytes are a BIT STRING: tag 03,
    // length 2, the count of unused bits and one byte of usage bits.
    ASSERT_EQ(TCert_PeekExtension(cert, &cookie, &value), 4);
    EXPECT_EQ(value[0], 0x03);
    // The extension occurs once, so the filtered walk is over after one hit.
    EXPECT_EQ(TCert_PeekExtension(cert, &cookie, &value), -1);
    // Beginning again on the same cookie restarts from the first extension.
    TCert_BeginPeekExtension(cert, &cookie, TOVA_CERTDN_ANY);
    int n = 0;
    while (TCert_PeekExtension(cert, &cookie, &value) >= 0)
        ++n;
    EXPECT_EQ(n, 5);  // basic constraints, key usage, extended key usage, two key identifiers
    TCert_EndPeekExtension(cert, &cookie);
    // A cookie that was ended yields nothing more until the next begin call.
    EXPECT_EQ(cookie.fId, -1);
    EXPECT_EQ(TCert_PeekExtension(cert, &cookie, &value), -1);
    TCertList_EndDecode(list, cert);
    TCertList_Delete(list);
}

TEST_F(CertListTest, SerializedListRoundTripsAndRefusesAMissingMarker)
{
    TCertList* list = Chain({fLeaf, fInter});
    // A recognisable result on the second item, to show that results are stored and land on the
    // right index again.
    TCertList_SetResult(list, 1, 0x40000);
    int32_t size = 0;
    tova_handle h{};
    ASSERT_EQ(TCertList_Serialize(list, &h, &size), 0);
    // A 4-byte head, 24 bytes of bookkeeping for the two certificates, then their DER.
    EXPECT_EQ(size, int32_t(4 + 24 + fLeaf.size() + fInter.size()));
    // A copy of the stored form, so the handle can be freed at once and single bytes altered
    // below.
    Bytes bytes(static_cast<size_t>(size));
    std::memcpy(bytes.data(), tova2::tova_std_handle_lock(h), bytes.size());
    tova2::tova_std_handle_unlock(h);
    tova2::tova_std_handle_free(h);
    // The flag words start at offset 4, low byte first, one word per certificate. The marker sits
    // in the high nibbles of bytes 2 and 3 of each word.
    EXPECT_EQ(bytes[4 + 3], 0xF0);
    EXPECT_EQ(bytes[4 + 2] & 0xF0, 0xF0);

    TCertList* back = CertList_New(TOVA_CERTLIST_TYPE_SERVER);
    ASSERT_TRUE(TCertList_Deserialize(back, bytes.data(), size));
    ASSERT_EQ(TCertList_Length(back), 2);
    // The marker does not survive reading: the item carries just the handle flag.
    EXPECT_EQ(TCertList_Flag(back, 1), uint32_t(TOVA_CERTLIST_FLAG_HANDLE));
    EXPECT_EQ(TCertList_Result(back, 1), 0x40000u);
    TCert* cert = nullptr;
    ASSERT_EQ(TCertList_BeginDecode(back, 1, &cert), 0u);
    // A correct length for the second item shows that the reader stepped over the first one
    // properly.
    EXPECT_EQ(cert->fDERLen, fInter.size());
    TCertList_EndDecode(back, cert);
    TCertList* refused = CertList_New(TOVA_CERTLIST_TYPE_CLIENT);
    EXPECT_FALSE(TCertList_Deserialize(refused, bytes.data(), size - 1)) << "short";
    // Offset 11 is the top byte of the second flag word. The marker bits in offset 10 remain, so
    // the data is still accepted.
    bytes[4 + 3 + 4] = 0;
    EXPECT_TRUE(TCertList_Deserialize(refused, bytes.data(), size)) << "some of the marker bits are enough";
    TCertList_Delete(refused);
    // The previous call succeeded and filled the list, so a new one is needed for the length check
    // after the refusal.
    refused = CertList_New(TOVA_CERTLIST_TYPE_CLIENT);
    bytes[4 + 2 + 4] = 0;  // the second flag word without any marker bit
    EXPECT_FALSE(TCertList_Deserialize(refused, bytes.data(), size));
    // The first certificate was still marked correctly, yet nothing of it stays in the list:
    // reading takes all items or none.
    EXPECT_EQ(TCertList_Length(refused), 0);
    TCertList_Delete(refused);
    TCertList_Delete(back);
    TCertList_Delete(list);
}

TEST_F(CertListTest, CloneCopiesTheDerAndRefusesBrowserLists)
{
    TCertList* list = Chain({fLeaf, fInter}, TOVA_CERTLIST_TYPE_CLIENT);
    TCertList* copy = TCertList_Clone(list);
    // Deleted before the copy is read, so a copy that merely shared the DER would be caught.
    TCertList_Delete(list);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TCertList_Type(copy), TOVA_CERTLIST_TYPE_CLIENT);
    TCert* cert = nullptr;
    ASSERT_EQ(TCertList_BeginDecode(copy, 1, &cert), 0u);
    EXPECT_EQ(std::memcmp(cert->fDER, fInter.data(), fInter.size()), 0);
    TCertList_EndDecode(copy, cert);
    TCertList_Delete(copy);
    TCertList* browser = CertList_New(TOVA_CERTLIST_TYPE_BROWSER);
    EXPECT_EQ(TCertList_Clone(browser), nullptr);
    tova_handle stored{};
    int32_t size = 0;
    EXPECT_EQ(TCertList_Serialize(browser, &stored, &size), -1) << "a browser list has no stored form";
    // Placed just before the two calls that report an assert, so the count of 2 belongs to them.
    TovaExpectAsserts asserts;
    EXPECT_EQ(CertList_New(4), nullptr);
    EXPECT_EQ(TCertList_Flag(browser, 0), 0u) << "index out of range";
    EXPECT_EQ(asserts.Count(), 2u);
    TCertList_Delete(browser);
}

// The chains go into the client list without being deleted separately; deleting the client list is
// the only clean-up.
TEST_F(CertListTest, ClientListsVerifyEachChain)
{
    TClientCertList* clients = ClientCertList_New();
    ASSERT_EQ(TClientCertList_Add(clients, 0, Chain({fLeaf, fInter}, TOVA_CERTLIST_TYPE_CLIENT)), 0);
    ASSERT_EQ(TClientCertList_Add(clients, 0, Chain({fLeaf, fRoot}, TOVA_CERTLIST_TYPE_CLIENT)), 1);
    TClientCertList_Verify(clients, TOVA_CERTLIST_TYPE_CLIENT, &kNow, nullptr);
    EXPECT_EQ(TClientCertList_VerificationResults(clients, 0), 0u);
    // The second chain leaves out the intermediate, so the root does not fit as issuer of the
    // leaf. The first chain is not affected.
    EXPECT_EQ(TClientCertList_VerificationResults(clients, 1), 0x40000000u);
    TClientCertList* copy = TClientCertList_Clone(clients);
    // The copy must hold its own chains, as the originals are gone from here on.
    TClientCertList_Delete(clients);
    ASSERT_EQ(TClientCertList_Length(copy), 2);
    EXPECT_EQ(TCertList_Length(TClientCertList_CertPath(copy, 1)), 2);
    // Replaces the two-item path at index 1 and leaves the number of paths alone.
    TClientCertList_SetCertPath(copy, 1, Chain({fRoot}, TOVA_CERTLIST_TYPE_CLIENT));
    EXPECT_EQ(TCertList_Length(TClientCertList_CertPath(copy, 1)), 1);
    TClientCertList_Delete(copy);
}

// ---- The database ------------------------------------------------------------------------

class CertDBTest : public CertListTest {
protected:
    // Stores are set up first, then registered with the base, and only then is the view opened.
    // Slot 0 is the ROM store with room for 16 items, slot 1 the RAM store with room for 32; some
    // tests rely on these numbers.
    void SetUp() override
    {
        CertListTest::SetUp();
        ASSERT_TRUE(TRomCertStore_Initialize(&fRom, 16));
        ASSERT_TRUE(TRamCertStore_Initialize(&fRam, 32));
        TCertBase_Initialize(&fBase);
        ASSERT_EQ(TCertBase_RegisterStore(&fBase, 0, &fRom.fStore), 0);
        ASSERT_EQ(TCertBase_RegisterStore(&fBase, 1, &fRam.fStore), 0);
        TCertBaseView_Initialize(&fView, &fBase);
        ASSERT_EQ(TCertBaseView_Open(&fView, TOVA_CERTDB_ACCESS_READ | TOVA_CERTDB_ACCESS_WRITE), 0);
    }
    // Runs in reverse: the view goes first because it works on the stores, and the stores before
    // the base fixture.
    void TearDown() override
    {
        TCertBaseView_Close(&fView);
        TCertBaseView_Tidy(&fView);
        TRomCertStore_Tidy(&fRom);
        TRamCertStore_Tidy(&fRam);
        CertListTest::TearDown();
    }
    // Points at der instead of copying it, so der must live until the import returns. No private
    // key is set; a test that needs one fills it in afterwards.
    TCertImportInfo Info(const Bytes& der, int32_t store, int32_t kind = TOVA_CERT_KIND_ROOT, uint32_t flags = 7)
    {
        return TCertImportInfo{store, kind, flags, "label", der.data(), int32_t(der.size()), nullptr, 0};
    }
    // Imports through the view and leaves the outputs in fId, fStore and fExisting, where the next
    // import overwrites them.
    int32_t Import(const Bytes& der, int32_t store, tova_bool replace, int32_t kind = TOVA_CERT_KIND_ROOT)
    {
        const TCertImportInfo info = Info(der, store, kind);
        // Reset to a value no test expects, so an output left over from an earlier import cannot
        // satisfy a check.
        fId = fStore = fExisting = -9;
        return TCertBaseView_Import(&fView, &info, replace, &fId, &fStore, &fExisting);
    }
    TRomCertStore fRom{};
    TRamCertStore fRam{};
    TCertBase fBase{};
    TCertBaseView fView{};
    // An index means something only together with its store, since each store counts its own
    // slots.
    int32_t fId = -1, fStore = -1, fExisting = -1;
};

TEST_F(CertDBTest, ImportTwiceGivesPresentAndReplaceMovesBetweenStores)
{
    ASSERT_EQ(Import(fRoot, TOVA_CERT_STORE_TYPE_ROM, tova_false), 0);
    EXPECT_EQ(fStore, TOVA_CERT_STORE_TYPE_ROM);
    const int32_t first = fId;
    // The request names the RAM store, but the certificate is found in either store. Nothing is
    // written, and the outputs tell where the existing item is.
    EXPECT_EQ(Import(fRoot, TOVA_CERT_STORE_TYPE_RAM, tova_false), TOVA_CERTDB_E_PRESENT);
    EXPECT_EQ(fStore, TOVA_CERT_STORE_TYPE_ROM);
    EXPECT_EQ(fExisting, first);
    EXPECT_EQ(Import(fRoot, TOVA_CERT_STORE_TYPE_ROM, tova_true), 0) << "updated in place";
    EXPECT_EQ(fId, first);
    // The same call that updated in place now names the other store, so the item is moved, not
    // doubled.
    ASSERT_EQ(Import(fRoot, TOVA_CERT_STORE_TYPE_RAM, tova_true), 0);
    EXPECT_EQ(fStore, TOVA_CERT_STORE_TYPE_RAM);
    EXPECT_EQ(fRom.fCurrentItems, 0) << "moved out of the built-in store";
    EXPECT_EQ(fRam.fCurrentItems, 1);
    TCertStoreItem item{};
    ASSERT_EQ(TCertBaseView_GetItem(&fView, TOVA_CERT_STORE_TYPE_RAM, fId, &item), 0);
    EXPECT_NE(item.fData, fRoot.data()) << "the memory store keeps its own copy";
    EXPECT_EQ(item.fStoreType, TOVA_CERT_STORE_TYPE_RAM);
    EXPECT_EQ(std::string(item.fLabel, size_t(item.fLabelLen)), "label");
    // An item obtained from the view is handed back with the same store and index.
    TCertBaseView_ReleaseItem(&fView, TOVA_CERT_STORE_TYPE_RAM, fId, &item);
}

TEST_F(CertDBTest, FullStoreBadDerAndBadKeyAreRefused)
{
    // Room for one item, so the second import meets a full store.
    TRomCertStore small{};
    ASSERT_TRUE(TRomCertStore_Initialize(&small, 1));
    // The view is closed while the store in slot 0 is exchanged, and opened again afterwards.
    TCertBaseView_Close(&fView);
    ASSERT_EQ(TCertBase_RegisterStore(&fBase, 0, &small.fStore), 0);
    ASSERT_EQ(TCertBaseView_Open(&fView, 3), 0);
    EXPECT_EQ(Import(fRoot, TOVA_CERT_STORE_TYPE_ROM, tova_false), 0);
    EXPECT_EQ(Import(fInter, TOVA_CERT_STORE_TYPE_ROM, tova_false), TOVA_CERTDB_E_FULL);
    // An empty SEQUENCE: valid DER without the fields of a certificate.
    EXPECT_EQ(Import(Bytes{0x30, 0x00}, TOVA_CERT_STORE_TYPE_RAM, tova_false), TOVA_CERTDB_E_DECODE);
    // A good certificate offered as a revocation list. The data has to decode as the kind it is
    // declared to be.
    EXPECT_EQ(Import(fLeaf, TOVA_CERT_STORE_TYPE_RAM, tova_false, TOVA_CERT_KIND_CRL), TOVA_CERTDB_E_DECODE);
    TCertImportInfo info = Info(fLeaf, TOVA_CERT_STORE_TYPE_RAM, TOVA_CERT_KIND_CLIENT, 8);
    // The first 20 bytes of a certificate, which are no private key. The whole import is refused,
    // and the item count stays at 0.
    info.fPrivateKey = fLeaf.data(), info.fPrivateKeyLen = 20;
    EXPECT_EQ(TCertBaseView_Import(&fView, &info, tova_false, &fId, &fStore, &fExisting), -1);
    EXPECT_EQ(fRam.fCurrentItems, 0);
    const Bytes key(std::begin(kLeafKey), std::end(kLeafKey));
    info.fPrivateKey = key.data(), info.fPrivateKeyLen = int32_t(key.size());
    EXPECT_EQ(TCertBaseView_Import(&fView, &info, tova_false, &fId, &fStore, &fExisting), 0);
    // The small store is a local variable, so the view must let go of it before it is tidied. fRom
    // then returns to slot 0, so TearDown finds the state SetUp made.
    TCertBaseView_Close(&fView);
    TRomCertStore_Tidy(&small);
    ASSERT_EQ(TCertBase_RegisterStore(&fBase, 0, &fRom.fStore), 0);
    ASSERT_EQ(TCertBaseView_Open(&fView, 3), 0);
}

TEST_F(CertDBTest, ReadOnlyViewCannotWriteAndOpenTwiceFails)
{
    // SetUp has opened the view already; a second open is refused and does not nest.
    EXPECT_EQ(TCertBaseView_Open(&fView, 1), -1);
    TCertBaseView_Close(&fView);
    ASSERT_EQ(TCertBaseView_Open(&fView, TOVA_CERTDB_ACCESS_READ), 0);
    TovaExpectAsserts asserts;
    EXPECT_EQ(Import(fRoot, TOVA_CERT_STORE_TYPE_RAM, tova_false), -1);
    EXPECT_TRUE(asserts.Saw("tova_false")) << "the store reports the write without write access";
    TCertStoreItem item{};
    // The RAM store has 32 slots, so 0 to 31 are valid and 32 is the first index outside.
    EXPECT_EQ(TCertBaseView_GetItem(&fView, TOVA_CERT_STORE_TYPE_RAM, 32, &item), -1);
    EXPECT_TRUE(asserts.Saw("in_index < self->fMaxItems"));
}

TEST_F(CertDBTest, CompleteChainAddsTheTrustedRootAndRevocationIsFound)
{
    ASSERT_EQ(Import(fRoot, TOVA_CERT_STORE_TYPE_ROM, tova_false), 0);
    TCertList* list = Chain({fLeaf, fInter});
    TCertCheck check = ServerCheck("www.example.com");
    EXPECT_EQ(TCertBaseView_CompleteChain(&fView, list, &check), 0u);
    ASSERT_EQ(TCertList_Length(list), 3);
    // Repeating the call changes nothing, because the last certificate is now the root added
    // before.
    EXPECT_EQ(TCertBaseView_CompleteChain(&fView, list, &check), 0u);
    EXPECT_EQ(TCertList_Length(list), 3) << "a self-issued last certificate gets nothing appended";
    TCertList_Delete(list);

    // Not enabled for server chains; outside its validity.
    TCertImportInfo info = Info(fRoot, TOVA_CERT_STORE_TYPE_ROM, TOVA_CERT_KIND_ROOT, TOVA_CERT_TRUST_OTHER);
    // Imports the same root with replacement, which changes its trust flags in place. The next
    // chain therefore finds the root but may not use it for servers.
    ASSERT_EQ(TCertBaseView_Import(&fView, &info, tova_true, &fId, &fStore, &fExisting), 0);
    list = Chain({fLeaf, fInter});
    EXPECT_EQ(TCertBaseView_CompleteChain(&fView, list, &check), uint32_t(TOVA_CERT_STATUS_NOT_ENABLED));
    TCertList_Delete(list);
    list = Chain({fInter}, TOVA_CERTLIST_TYPE_CLIENT);
    const TTimeStamp late = Utc(2047, 1, 1);
    check.fTime = &late;
    // Only the low four bits are compared; other status bits the chain may collect are left open.
    EXPECT_EQ(TCertBaseView_CompleteChain(&fView, list, &check) & 0xF, 0x4u | 0x8u);
    TCertList_Delete(list);

    list = Chain({fLeaf, fInter, fRoot});
    // Built anew, because the old value still points at the late time.
    check = ServerCheck("www.example.com");
    check.fMask |= TOVA_CERT_CHECK_REVOCATION;
    // Revocation lists are looked up through the view, so the mask bit needs it.
    check.fView = &fView;
    EXPECT_EQ(TCertList_Verify(list, &check), uint32_t(TOVA_CERT_STATUS_NO_CRL));
    const Bytes crl(std::begin(kInterCRL), std::end(kInterCRL));
    ASSERT_EQ(Import(crl, TOVA_CERT_STORE_TYPE_RAM, tova_false, TOVA_CERT_KIND_CRL), 0);
    // The imported list comes from the intermediate and covers the leaf, which is revoked. No list
    // from the root exists, so NO_CRL remains in the union. The next check shows that it does not
    // come from the leaf.
    EXPECT_EQ(TCertList_Verify(list, &check), uint32_t(TOVA_CERT_STATUS_REVOKED | TOVA_CERT_STATUS_NO_CRL));
    EXPECT_EQ(TCertList_Result(list, 0), uint32_t(TOVA_CERT_STATUS_REVOKED));
    TCertList_Delete(list);
}

// Works on the database through a list tied to the view. Imports and removals on the list change
// the stores, and an index stays with its certificate.
TEST_F(CertDBTest, BrowserListImportsRemovesAndReusesSlots)
{
    TCertList* list = nullptr;
    ASSERT_EQ(TCertBaseView_MakeList(&fView, 0xF, tova_true, &list), 0);
    EXPECT_EQ(TCertList_Length(list), 0);
    TCertImportInfo root = Info(fRoot, TOVA_CERT_STORE_TYPE_ROM);
    TCertImportInfo inter = Info(fInter, TOVA_CERT_STORE_TYPE_RAM, TOVA_CERT_KIND_CA, 3);
    // The result is the index in the list, which is separate from the slot in the store; a
    // certificate already present gives -3 instead.
    ASSERT_EQ(TCertList_ImportCert(list, &root, tova_false), 0);
    ASSERT_EQ(TCertList_ImportCert(list, &inter, tova_false), 1);
    EXPECT_EQ(TCertList_ImportCert(list, &root, tova_false), -3);
    EXPECT_EQ(TCertList_CertType(list, 1), uint32_t(TOVA_CERT_KIND_CA));
    EXPECT_EQ(TCertList_RecFlag(list, 1), 3u);
    // The last argument selects the bits to change and the one before gives their new values:
    // flags 3 become (3 & ~6) | 4 = 5.
    TCertList_SetRecFlag(list, 1, 4, 6);
    EXPECT_EQ(TCertList_RecFlag(list, 1), 5u);
    const TCertFindDN subject{int32_t(fInter.size()), nullptr};
    (void)subject;
    // The search key is the complete DER, despite the variable's name. The first field is a mask
    // of the kinds to consider.
    const TCertFindInfo byLabel{0xF, TOVA_CERTFIND_DER, {fInter.data()}, int32_t(fInter.size())};
    EXPECT_EQ(TCertList_Find(list, &byLabel), 1);
    TCert* cert = nullptr;
    ASSERT_EQ(TCertList_BeginDecode(list, 1, &cert), 0u);
    EXPECT_EQ(cert->fDERLen, fInter.size());
    TCertList_EndDecode(list, cert);
    // Moving the root into the memory store keeps its index.
    root.fStoreType = TOVA_CERT_STORE_TYPE_RAM;
    EXPECT_EQ(TCertList_ImportCert(list, &root, tova_true), 0);
    EXPECT_EQ(fRom.fCurrentItems, 0);
    EXPECT_EQ(TCertList_Remove(list, 0), 1);
    // The slot stays in the list marked as removed, so the intermediate keeps index 1.
    EXPECT_EQ(TCertList_Flag(list, 0), uint32_t(TOVA_CERTLIST_FLAG_REMOVED));
    EXPECT_EQ(TCertList_BeginDecode(list, 0, &cert), uint32_t(TOVA_CERT_STATUS_DECODE));
    TCertImportInfo leaf = Info(fLeaf, TOVA_CERT_STORE_TYPE_RAM, TOVA_CERT_KIND_OTHER, 0);
    EXPECT_EQ(TCertList_ImportCert(list, &leaf, tova_false), 0) << "the free slot reused";
    EXPECT_EQ(TCertList_Length(list), 2);
    TCertList_Delete(list);
}

TEST_F(CertDBTest, MakeChainWalksToTheRootAndClientListsKeepLoneCertificates)
{
    ASSERT_EQ(Import(fRoot, TOVA_CERT_STORE_TYPE_ROM, tova_false), 0);
    ASSERT_EQ(Import(fInter, TOVA_CERT_STORE_TYPE_RAM, tova_false, TOVA_CERT_KIND_CA), 0);
    // Has to be the last import, since fId is the starting point of the chain below.
    ASSERT_EQ(Import(fLeaf, TOVA_CERT_STORE_TYPE_RAM, tova_false, TOVA_CERT_KIND_CLIENT), 0);
    TCertList* chain = nullptr;
    ASSERT_EQ(TCertBaseView_MakeChain(&fView, TOVA_CERTLIST_TYPE_SERVER, 0x10, TOVA_CERT_STORE_TYPE_RAM, fId,
                                      tova_false, &chain),
              0);
    ASSERT_EQ(TCertList_Length(chain), 3);
    // The root was imported with flags 7, which do not include 0x10. That appears as a status on
    // the root, while the call itself succeeds with a full chain.
    EXPECT_EQ(TCertList_Result(chain, 2), uint32_t(TOVA_CERT_STATUS_NOT_ENABLED));
    TCertList_Delete(chain);
    TClientCertList* clients = nullptr;
    ASSERT_EQ(TCertBaseView_MakeClientCertList(&fView, &clients), 0);
    // Only the leaf was imported with the client kind, so there is one path; its issuers are
    // filled in behind it.
    ASSERT_EQ(TClientCertList_Length(clients), 1);
    EXPECT_EQ(TCertList_Length(TClientCertList_CertPath(clients, 0)), 3);
    TClientCertList_Delete(clients);
    // Without its issuers the client certificate still makes a chain of one.
    ASSERT_EQ(TCertBaseView_DeleteItem(&fView, TOVA_CERT_STORE_TYPE_RAM, 0), 0);
    ASSERT_EQ(TCertBaseView_MakeClientCertList(&fView, &clients), 0);
    ASSERT_EQ(TClientCertList_Length(clients), 1);
    EXPECT_EQ(TCertList_Length(TClientCertList_CertPath(clients, 0)), 1);
    TClientCertList_Delete(clients);
}

TEST_F(CertDBTest, ChainFromASelfIssuedCAEndsAtItself)
{
    // Not a root, so the walk goes on to the issuer, which is itself.
    ASSERT_EQ(Import(fRoot, TOVA_CERT_STORE_TYPE_RAM, tova_false, TOVA_CERT_KIND_CA), 0);
    TCertList* chain = nullptr;
    ASSERT_EQ(TCertBaseView_MakeChain(&fView, TOVA_CERTLIST_TYPE_SERVER, 0, TOVA_CERT_STORE_TYPE_RAM, fId, tova_true,
                                      &chain),
              0);
    // The walk has to notice that it has arrived at the same certificate, or it would append it
    // again and again.
    EXPECT_EQ(TCertList_Length(chain), 1);
    EXPECT_EQ(TCertList_Manager(chain), &fView);
    // The chain refers to the view, so it is deleted before TearDown closes that view.
    TCertList_Delete(chain);
}

TEST_F(CertDBTest, MatchByItemFollowsKindMaskAndKeyType)
{
    // Filled in by hand; matching needs only the item and no store.
    TCertStoreItem item{};
    item.fKind = TOVA_CERT_KIND_CA;
    item.fLabel = "My CA";
    item.fLabelLen = 5;
    item.fData = fRoot.data();
    item.fDataLen = int32_t(fRoot.size());
    // The kind is tested first as a bit in the mask: a CA answers to 0x2, and 0x1D is the low five
    // bits without it. Labels must agree in full and in case, so "My C" and "my ca" both fail. DER
    // keys must agree in length as well, as the entry one byte short shows.
    const struct {
        TCertFindInfo fInfo;
        bool fMatch;
    } cases[] = {
        {{0x2, TOVA_CERTFIND_ANY, {nullptr}, 0}, true},
        {{0x1D, TOVA_CERTFIND_ANY, {nullptr}, 0}, false},
        {{0x2, TOVA_CERTFIND_LABEL, {"My CA"}, 0}, true},
        {{0x2, TOVA_CERTFIND_LABEL, {"My C"}, 0}, false},
        {{0x2, TOVA_CERTFIND_LABEL, {"my ca"}, 0}, false},
        {{0x2, TOVA_CERTFIND_DER, {fRoot.data()}, int32_t(fRoot.size())}, true},
        {{0x2, TOVA_CERTFIND_DER2, {fRoot.data()}, int32_t(fRoot.size()) - 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bool(TCertFindInfo_MatchByItem(&c.fInfo, &item)), c.fMatch) << c.fInfo.fKeyType;
    TovaExpectAsserts asserts;
    // The mask fits the item, so the unknown key type 8 is what gets reported and refused.
    const TCertFindInfo unknown{0x2, 8, {nullptr}, 0};
    EXPECT_FALSE(TCertFindInfo_MatchByItem(&unknown, &item));
    EXPECT_TRUE(asserts.Saw("tova_false"));
}

TEST_F(CertDBTest, FindByKindListsRootsBuiltInStoreFirst)
{
    // Imported before the root on purpose: the list must follow the order of the stores, not of
    // the imports.
    ASSERT_EQ(Import(fInter, TOVA_CERT_STORE_TYPE_RAM, tova_false, TOVA_CERT_KIND_ROOT), 0);
    ASSERT_EQ(Import(fRoot, TOVA_CERT_STORE_TYPE_ROM, tova_false), 0);
    ASSERT_EQ(Import(fLeaf, TOVA_CERT_STORE_TYPE_RAM, tova_false, TOVA_CERT_KIND_OTHER), 0);
    TCertList* list = nullptr;
    // Mask 1 selects the root kind alone, which leaves out the leaf.
    ASSERT_EQ(TCertBaseView_MakeList(&fView, 1, tova_false, &list), 0);
    ASSERT_EQ(TCertList_Length(list), 2);
    TCert* cert = nullptr;
    ASSERT_EQ(TCertList_BeginDecode(list, 0, &cert), 0u);
    // The length is enough to tell the root from the intermediate.
    EXPECT_EQ(cert->fDERLen, fRoot.size());
    TCertList_EndDecode(list, cert);
    TCertList_Delete(list);
}

// ---- Built-in roots ----------------------------------------------------------------------

// A trust store's text: a certificate that names no built-in root, then one
// made here under the subject of the 2048-bit root.
const char kTrustStore[] =
    "# comment\r\n"
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBoDCCAUqgAwIBAgIBATANBgkqhkiG9w0BAQUFADA4MQswCQYDVQQGEwJKUDES\n"
    "MBAGA1UEChMJVGVzdCBSb290MRUwEwYDVQQDEwxUZXN0IFJvb3QgQ0EwHhcNMjcw\n"
    "MTA0MTMzNzU2WhcNNDYxMjMwMTMzNzU2WjA4MQswCQYDVQQGEwJKUDESMBAGA1UE\n"
    "ChMJVGVzdCBSb290MRUwEwYDVQQDEwxUZXN0IFJvb3QgQ0EwXDANBgkqhkiG9w0B\n"
    "AQEFAANLADBIAkEAt+Td1KGuFNt6B6aK3lYMYg+/CyUJIXzeM2ANWsIQlxKozVGj\n"
    "3cMZClgDrCY8r5qR65nc+B0HYPdkeJmZB4mWMQIDAQABoz8wPTAPBgNVHRMBAf8E\n"
    "BTADAQH/MAsGA1UdDwQEAwIBBjAdBgNVHQ4EFgQUMGbcvRo9pzwsC8Sic3++cDRO\n"
    "s8QwDQYJKoZIhvcNAQEFBQADQQAPHDMtnolJ4VJhrfe9lWRvvXwRTbuP4ZlFLZwO\n"
    "q3X2LZVqRiGAPPyZnfVeE7NmjB5SIaacppm3Se/mwrGoiT1H\n"
    "-----END CERTIFICATE-----\n"
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBnjCCAUgCAQkwDQYJKoZIhvcNAQEFBQAwWjEUMBIGA1UEChMLRW50cnVzdC5u\n"
    "ZXQxDTALBgNVBAsTBFRlc3QxMzAxBgNVBAMTKkVudHJ1c3QubmV0IENlcnRpZmlj\n"
    "YXRpb24gQXV0aG9yaXR5ICgyMDQ4KTAeFw0yNzAxMDQxMzUyMDNaFw00NjEyMzAx\n"
    "MzUyMDNaMFoxFDASBgNVBAoTC0VudHJ1c3QubmV0MQ0wCwYDVQQLEwRUZXN0MTMw\n"
    "MQYDVQQDEypFbnRydXN0Lm5ldCBDZXJ0aWZpY2F0aW9uIEF1dGhvcml0eSAoMjA0\n"
    "OCkwXDANBgkqhkiG9w0BAQEFAANLADBIAkEAt+Td1KGuFNt6B6aK3lYMYg+/CyUJ\n"
    "IXzeM2ANWsIQlxKozVGj3cMZClgDrCY8r5qR65nc+B0HYPdkeJmZB4mWMQIDAQAB\n"
    "MA0GCSqGSIb3DQEBBQUAA0EAUe+1Oe7JCu4O62V2Q9SGkaMOndWOKhyOI9FSo/o5\n"
    "uB0208sYzrz/1hH5JZZ8Hr7bBdH0NHE6nZ2qLHKKfxGflQ==\n"
    "-----END CERTIFICATE-----\n";

TEST_F(CertDBTest, BuiltInRootsAreFoundInTheTrustStoreByTheirSubjects)
{
    TCertList* list = nullptr;
    ASSERT_EQ(TCertBaseView_MakeList(&fView, 0xF, tova_true, &list), 0);
    for (int start = 0; start < 2; ++start)  // at every start, with replacement
        EXPECT_EQ(TCertList_ImportBuiltInRoots(list, kTrustStore, int32_t(sizeof kTrustStore - 1)), 1);
    // The second pass replaced the entry of the first; it did not add another.
    ASSERT_EQ(TCertList_Length(list), 1);
    EXPECT_EQ(fRom.fCurrentItems, 1);
    TCertStoreItem item{};
    ASSERT_EQ(TCertBaseView_GetItem(&fView, TOVA_CERT_STORE_TYPE_ROM, 0, &item), 0);
    // The text supplies only the certificate. Label, kind and flags are not in it and come from
    // the built-in entry whose subject matched.
    EXPECT_EQ(std::string(item.fLabel, size_t(item.fLabelLen)), "Entrust.net CA (2048)");
    EXPECT_EQ(item.fKind, TOVA_CERT_KIND_ROOT);
    EXPECT_EQ(item.fFlags, 7u);
    TCertBaseView_ReleaseItem(&fView, TOVA_CERT_STORE_TYPE_ROM, 0, &item);
    EXPECT_EQ(TCertList_ImportBuiltInRoots(list, kTrustStore, 40), 0) << "cut inside the first certificate";
    TCertList_Delete(list);
}

TEST(CertDNTest, PatternPartsEachNeedAnEqualAttribute)
{
    constexpr uint8_t P = TOVA_BER_TAG_PRINTABLE_STRING;
    // Two organizational units, so a part may have to look past the first attribute of its type:
    // "OU=Unit B" matches only the second.
    const Bytes name = Name({{6, P, "JP"}, {10, P, "Org"}, {11, P, "Unit A"}, {11, P, "Unit B"}, {3, P, "Host"}});
    // Parts are separated by "|" and may come in any order. Values compare exactly, even in
    // PrintableString, so "O=org" fails where TCertDN_Equal would ignore case. A part without "="
    // matches nothing, while an empty part after a final "|" is ignored.
    const struct {
        const char* fPattern;
        bool fMatch;
    } cases[] = {
        {"O=Org", true},       {"O=Org|OU=Unit B", true}, {"C=JP|CN=Host|OU=Unit A", true},
        {"O=org", false},      {"O=Org|OU=Unit", false},  {"L=Org", false},
        {"O", false},          {"CN=Host|", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bool(TCertDN_MatchesPattern(name.data(), uint32_t(name.size()), c.fPattern)), c.fMatch)
            << c.fPattern;
}

}  // namespace
