// The certificate-authority viewer's server check and request charsets.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "package/brek/tova_brek_http.h"
#include "package/brek/tova_cdfviewer.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends one DER element to out, with the length in its shortest form: a body of 127 bytes gets
// the length 7F, one of 200 gets 81 C8 and one of 300 gets 82 01 2C. Two length bytes are the most
// it writes, so a body must stay below 65536 bytes.
void PutItem(Bytes& out, uint8_t tag, const Bytes& body)
{
    out.push_back(tag);
    if (body.size() >= 0x100) {
        out.push_back(0x82);
        out.push_back(uint8_t(body.size() >> 8));
    } else if (body.size() >= 0x80) {
        out.push_back(0x81);
    }
    out.push_back(uint8_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// Rewrites DER with the common-name pair `from` replaced by `to` wherever a
// SEQUENCE holds exactly it, every enclosing length made anew.
Bytes Rewrite(const uint8_t* at, size_t length, const Bytes& from, const Bytes& to)
{
    Bytes out;
    for (size_t i = 0; i < length;) {
        const uint8_t tag = at[i];
        size_t size = at[i + 1], header = 2;
        // A first length byte with its top bit set only tells how many length bytes follow. 82 01
        // 2C gives n = 2, a size of 300 and a header of 4 bytes; a plain 13 is the size 19 itself
        // with a header of 2.
        if (size & 0x80) {
            const size_t n = size & 0x7F;
            size = 0;
            for (size_t k = 0; k < n; ++k)
                size = size << 8 | at[i + 2 + k];
            header += n;
        }
        const uint8_t* body = at + i + header;
        // The body must equal the pair whole. A SEQUENCE that merely contains it fails here and,
        // having the constructed bit 0x20 set, is descended into, while primitive elements are
        // copied unchanged.
        if (tag == 0x30 && Bytes(body, body + size) == from)
            PutItem(out, tag, to);
        else if (tag & 0x20)
            PutItem(out, tag, Rewrite(body, size, from, to));
        else
            PutItem(out, tag, Bytes(body, body + size));
        i += header + size;
    }
    return out;
}

// A server certificate issued under `issuerName`, the name encoded as the
// operator's authority writes it.
Bytes Certificate(const std::string& issuerName, size_t descriptionLength = 0)
{
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(EVP_RSA_gen(1024), EVP_PKEY_free);
    std::unique_ptr<X509, void (*)(X509*)> cert(X509_new(), X509_free);
    // The field counts from zero, so 2 means an X.509 version 3 certificate.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 7);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    const auto* name = reinterpret_cast<const unsigned char*>(issuerName.c_str());
    X509_NAME_add_entry_by_txt(X509_get_issuer_name(cert.get()), "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Operator"), -1, -1, 0);
    if (descriptionLength > 0) {
        const std::string description(descriptionLength, 'd');
        X509_NAME_add_entry_by_txt(X509_get_issuer_name(cert.get()), "2.5.4.13", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(description.c_str()), -1, -1, 0);
    }
    // The string type is named outright because the pattern built below looks for a
    // PrintableString, tag 0x13. With another type nothing would match and the name would stay in
    // its plain encoding.
    X509_NAME_add_entry_by_NID(X509_get_issuer_name(cert.get()), NID_commonName, V_ASN1_PRINTABLESTRING, name, -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("ca.example"), -1, -1, 0);
    X509_set_pubkey(cert.get(), key.get());
    // Signing comes before the rewrite, so the signature covers the plain encoding of the name and
    // not the bytes that are returned.
    X509_sign(cert.get(), key.get(), EVP_sha1());
    // With a null pointer i2d_X509 allocates the buffer itself, which is why it is released with
    // OPENSSL_free once copied.
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert.get(), &der);
    Bytes plain(der, der + length);
    OPENSSL_free(der);
    Bytes from = {0x06, 0x03, 0x55, 0x04, 0x03, 0x13, uint8_t(issuerName.size())};
    from.insert(from.end(), issuerName.begin(), issuerName.end());
    // The same pair with the string wrapped in a constructed context tag, A0. For eight characters
    // the value becomes A0 0A 13 08 and the name. The lengths here are single short-form bytes, so
    // an issuer name may have at most 125 characters.
    Bytes to = {0x06, 0x03, 0x55, 0x04, 0x03, 0xA0, uint8_t(issuerName.size() + 2), 0x13, uint8_t(issuerName.size())};
    to.insert(to.end(), issuerName.begin(), issuerName.end());
    return Rewrite(plain.data(), plain.size(), from, to);
}

class CDFViewerTest : public TovaTankTest {
protected:
    // Judges one certificate in a list of its own. Adding must succeed even for bytes that are no
    // certificate, so a refusal seen by the tests comes from the check and not from the list.
    uint32_t Check(const Bytes& der)
    {
        TCertList list;
        TCertList_Initialize(&list);
        EXPECT_EQ(TCertList_AddDER(&list, der.data(), int32_t(der.size()), 0), 0);
        const uint32_t result = TCDFViewer_CheckServerCert(&list);
        TCertList_Clear(&list);
        return result;
    }
};

TEST_F(CDFViewerTest, OnlyTheOperatorsAuthorityPassesTheServerCheck)
{
    ASSERT_TRUE(TCDFViewer_SetAuthorityName("OPCA0001", 8));
    EXPECT_EQ(Check(Certificate("OPCA0001")), 0u);
    EXPECT_EQ(Check(Certificate("OPCA0002")), TOVA_CERT_VERIFY_FAILED);
    EXPECT_EQ(Check(Certificate("OPCA00011")), TOVA_CERT_VERIFY_FAILED) << "nine characters";
    ASSERT_TRUE(TCDFViewer_SetAuthorityName("OPCA0002", 8));
    EXPECT_EQ(Check(Certificate("OPCA0002")), 0u) << "the name is a setting";
    EXPECT_FALSE(TCDFViewer_SetAuthorityName("OPCA", 4));
    // The name is put back because the certificates further down are issued under OPCA0001 again.
    ASSERT_TRUE(TCDFViewer_SetAuthorityName("OPCA0001", 8));

    // Outside the viewer the authority's certificates are flagged instead.
    TCertList list;
    TCertList_Initialize(&list);
    for (const char* issuer : {"OPCA0001", "OPCA0002"}) {
        const Bytes der = Certificate(issuer);
        ASSERT_EQ(TCertList_AddDER(&list, der.data(), int32_t(der.size()), 0), 0);
    }
    EXPECT_EQ(TBrekHTTP_CertificateFilter(&list), 0x40000u) << "the first certificate is judged";
    TCertList_Clear(&list);
    const Bytes other = Certificate("OPCA0002");
    ASSERT_EQ(TCertList_AddDER(&list, other.data(), int32_t(other.size()), 0), 0);
    EXPECT_EQ(TBrekHTTP_CertificateFilter(&list), 0u);
    TCertList_Clear(&list);
    // The first 40 bytes alone end inside the certificate, yet the list still takes them.
    ASSERT_EQ(TCertList_AddDER(&list, other.data(), 40, 0), 0);
    EXPECT_EQ(TBrekHTTP_CertificateFilter(&list), 0u) << "a certificate that does not decode";
    TCertList_Clear(&list);

    // Long attributes before the authority's name are stepped over.
    for (const size_t length : {200u, 300u}) {
        const Bytes der = Certificate("OPCA0001", length);
        const std::string description(length, 'd');
        // Makes sure the long attribute really is in the certificate; without it the check would
        // pass and prove nothing. 200 bytes need a length of the form 81 xx, 300 one of the form
        // 82 xx xx.
        ASSERT_NE(std::search(der.begin(), der.end(), description.begin(), description.end()), der.end());
        EXPECT_EQ(Check(der), 0u) << length;
    }

    // A name whose parts do not hold together is no authority's.
    Bytes marker(kCDFViewer_MarkerLength);
    TCDFViewer_AuthorityMarker(marker.data());
    const Bytes good = Certificate("OPCA0001");
    // The marker starts at the OID of the pair. The four bytes before it are the SET tag, the SET
    // length, the SEQUENCE tag and the SEQUENCE length, and the changes below count back from
    // there. A failed search gives good.size(), which the next line stops.
    const size_t at = size_t(std::search(good.begin(), good.end(), marker.begin(), marker.end()) - good.begin());
    ASSERT_LT(at, good.size());
    ASSERT_EQ(good[at - 4], 0x31);
    Bytes otherTag = good;
    otherTag[at - 4] = 0x32;
    EXPECT_EQ(Check(otherTag), TOVA_CERT_VERIFY_FAILED);
    Bytes overlong = good;
    // The SET holds 19 bytes (two of SEQUENCE header and 17 of pair) but now claims 127, more than
    // is left of the issuer name.
    overlong[at - 3] = 0x7F;
    EXPECT_EQ(Check(overlong), TOVA_CERT_VERIFY_FAILED);
    Bytes pairTag = good;
    pairTag[at - 2] = 0x31;
    EXPECT_EQ(Check(pairTag), TOVA_CERT_VERIFY_FAILED);

    // Well-formed DER, a SEQUENCE holding the INTEGER 0, but no certificate.
    const Bytes garbage = {0x30, 0x03, 0x02, 0x01, 0x00};
    EXPECT_EQ(Check(garbage), TOVA_CERT_VERIFY_FAILED);
    TCertList empty;
    TCertList_Initialize(&empty);
    EXPECT_EQ(TCDFViewer_CheckServerCert(&empty), TOVA_CERT_VERIFY_FAILED);
    EXPECT_EQ(TCDFViewer_CheckServerCert(nullptr), TOVA_CERT_VERIFY_FAILED);
}

TEST_F(CDFViewerTest, RequestsTakeTheCharsetOfTheSetting)
{
    // Indexed by the setting. Settings 5 to 14 give 0 just as setting 2 does, and a setting
    // outside 0 to 15 gives -1 instead of a charset.
    const int32_t expected[16] = {4, 1, 0, 9, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32};
    for (int32_t setting = 0; setting < 16; ++setting)
        EXPECT_EQ(TCDFViewer_RequestCharset(setting), expected[setting]) << setting;
    EXPECT_EQ(TCDFViewer_RequestCharset(16), -1);
    EXPECT_EQ(TCDFViewer_RequestCharset(-1), -1);
}

}  // namespace
