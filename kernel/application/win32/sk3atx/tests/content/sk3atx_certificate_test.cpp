// The certificate view of a secure page: handles of the server's list and
// of a decoded certificate, and the eight field texts from its DER bytes.
#include "sk3atx_host_test.h"

#include "tova/libssl/tova_cert_decode.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentloadcore.h"

#include <string>
#include <vector>

namespace {

// A self-signed certificate: version 3, serial 01 AB, SHA-1 with RSA, a
// 1024-bit key, subject and issuer C=JP, O=Org, CN=host.test, valid from
// 2026-12-19 06:44:50 to 2027-01-18 06:44:50 UTC.
constexpr char kCertificateHex[] =
    "3082022830820191a003020102020201ab300d06092a864886f70d0101050500302f310b3009060355040613024a5031"
    "0c300a060355040a0c034f72673112301006035504030c09686f73742e74657374301e170d3236313231393036343435"
    "305a170d3237303131383036343435305a302f310b3009060355040613024a50310c300a060355040a0c034f72673112"
    "301006035504030c09686f73742e7465737430819f300d06092a864886f70d010101050003818d0030818902818100c9"
    "1396461b1cd245e6d7761a3cf39115979b0b4e3201f8c1ade1c918d12490bf1790a0349fc971a3b3db5b50df221b00dc"
    "798eddd4888eae9e6f754b4d03fbb570294d547a4d4073ff2182abb47cd72f7b711e54e71f220149465079514b9c806b"
    "2a63a1fe4289372131a31432e54f06176b2127843499183067d9653a7cf06d0203010001a3533051301d0603551d0e04"
    "160414c53a9ec1b896686b637286d12e1d502d0c7bc68b301f0603551d23041830168014c53a9ec1b896686b637286d1"
    "2e1d502d0c7bc68b300f0603551d130101ff040530030101ff300d06092a864886f70d01010505000381810078932c20"
    "5c1fa894886543113f165f8d5d482640b8148b6413dbe8022d4f55d2a073907c4b25992b98c8434bed5ed11ac2d8687f"
    "3302c0dc53b33644cbd751ac5048832c1cb1fd435c1e4e8aab47294e8e4833da87a30a14585f1fee258cbe52d2f87b79"
    "62e7feda98ef16718f9458bb631759ace93f716af79ec42bda5885c1";

std::vector<uint8_t> Bytes(const char* hex)
{
    std::vector<uint8_t> bytes;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    return bytes;
}

// A field with no text shows as "(none)", apart from an empty one.
std::string Text(const TAbiVariant& v) { return v.fVt == TABI_VT_BSTR ? VariantText(v) : "(none)"; }

class CertificateTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        fDer = Bytes(kCertificateHex);
        fDescriptor = TCertDescriptor{0, 0, 7, "test", fDer.data(), static_cast<int32_t>(fDer.size()), 0, 0};
        TCertList_Initialize(&fList);
        ASSERT_EQ(TCertList_ImportCert(&fList, &fDescriptor, 1), 0);
        // The page's content as the network leaves it after a handshake:
        // its core record holds the server's list.
        TBrowserPane_SetContentType(GetGlueBrowserRootPane(), 0);
        fCore.fServerCertList = &fList;
        fSpec.fCoreSpec = &fCore;
        Content()->fContentSpec = &fSpec;
    }
    void TearDown() override
    {
        Content()->fContentSpec = nullptr;
        BrowserTest::TearDown();
    }
    static TContent* Content() { return TBrowser_PaneContent(GetGlueBrowser(), GetGlueBrowserRootPane()); }
    TContentCoreSpec fCore{};
    TContentSpec fSpec{};
    std::vector<uint8_t> fDer;
    TCertDescriptor fDescriptor{};
    TCertList fList{};
};

TEST_F(CertificateTest, TheServerListAndItsCertificate)
{
    int32_t list = 0;
    ASSERT_EQ(GetCertHandle(0, 0, &list), 0);
    ASSERT_NE(list, 0);
    int32_t count = 0;
    EXPECT_EQ(GetCertAuthenticationPathNumber(list, &count), 0);
    EXPECT_EQ(count, 1);
    TAbiVariant name{};
    ASSERT_EQ(GetCertAuthenticationName(list, 0, &name), 0);
    EXPECT_EQ(Text(name), "JP Org host.test ");
    int32_t cert = 0;
    ASSERT_EQ(GetCertHandle(1, 0, &cert), 0);
    ASSERT_NE(cert, 0);
    EXPECT_EQ(GetCertFieldNumber(cert, &count), 0);
    EXPECT_EQ(count, 8);
    GetBrowserGlue()->fLanguage = 1;  // English
    struct Row {
        int32_t field;
        const char* name;
        const char* value;
    };
    const Row rows[] = {
        {0, "RSA Publid Key Length", "1024 Bits"},
        {1, "Validity End", "2027.01.18 06:44:50 (UTC)"},
        {2, "Validity Start", "2026.12.19 06:44:50 (UTC)"},
        {3, "Subject", "JP Org host.test "},
        {4, "Issuer", "JP Org host.test "},
        {5, "Public Key Algorithm", "SHA-1 with RSA Encryption"},
        {6, "Serial Number", "01 AB "},
        {7, "Version", "V3"},
        {8, "", ""},
    };
    for (const Row& row : rows) {
        TAbiVariant n{}, v{};
        ASSERT_EQ(GetCertFieldInfo(cert, row.field, &n, &v), 0) << row.field;
        EXPECT_EQ(Text(n), row.name) << row.field;
        EXPECT_EQ(Text(v), row.value) << row.field;
    }
}

// The certificates screen asks for the page's list and reads its fields
// from that handle: they are the server's own certificate's, the first of
// the list, never an empty screen.
TEST_F(CertificateTest, AListHandleReadsTheServersCertificate)
{
    int32_t list = 0, cert = 0, count = 0;
    ASSERT_EQ(GetCertHandle(0, 0, &list), 0);
    ASSERT_EQ(GetCertHandle(1, 0, &cert), 0);
    EXPECT_EQ(GetCertFieldNumber(list, &count), 0);
    EXPECT_EQ(count, 8);
    for (int32_t field = 0; field <= 8; ++field) {
        TAbiVariant listName{}, listValue{}, certName{}, certValue{};
        ASSERT_EQ(GetCertFieldInfo(list, field, &listName, &listValue), 0) << field;
        ASSERT_EQ(GetCertFieldInfo(cert, field, &certName, &certValue), 0) << field;
        EXPECT_EQ(Text(listName), Text(certName)) << field;
        EXPECT_EQ(Text(listValue), Text(certValue)) << field;
    }
    // Reading fields, by either handle, neither keeps nor lets go of the
    // decoded certificates the handles hold.
    TTankUsage before{};
    tova_std_memory_debug_usage(&before);
    for (const int32_t handle : {list, cert, list}) {
        TAbiVariant n{}, v{};
        ASSERT_EQ(GetCertFieldInfo(handle, 3, &n, &v), 0);
        (void)Text(n);
        (void)Text(v);
        TTankUsage now{};
        tova_std_memory_debug_usage(&now);
        EXPECT_EQ(now.fFragments, before.fFragments) << handle;
        EXPECT_EQ(now.fRunBlocks, before.fRunBlocks) << handle;
    }
    // An emptied page list leaves the handle's own copy readable.
    TCertList_Clear(&fList);
    fCore.fServerCertList = nullptr;
    TAbiVariant n{}, v{};
    ASSERT_EQ(GetCertFieldInfo(list, 6, &n, &v), 0);
    (void)Text(n);  // reading a text frees it
    EXPECT_EQ(Text(v), "01 AB ");
}

// The host gives no handle back; viewing the certificate again and again
// keeps working, and the newest handles stay good.
TEST_F(CertificateTest, RepeatedViewsKeepGettingHandles)
{
    for (int32_t view = 0; view < 100; ++view) {
        int32_t list = 0, cert = 0, count = 0;
        ASSERT_EQ(GetCertHandle(0, 0, &list), 0);
        ASSERT_EQ(GetCertHandle(1, 0, &cert), 0);
        ASSERT_NE(list, 0) << view;
        ASSERT_NE(cert, 0) << view;
        EXPECT_EQ(GetCertAuthenticationPathNumber(list, &count), 0) << view;
        TAbiVariant n{}, v{};
        ASSERT_EQ(GetCertFieldInfo(cert, 6, &n, &v), 0) << view;
        (void)Text(n);  // reading a text frees it
        EXPECT_EQ(Text(v), "01 AB ") << view;
    }
}

// The page's list goes with its content when the page is left; a handle
// the host still holds reads the certificate it was given.
TEST_F(CertificateTest, AHandleOutlivesThePagesList)
{
    int32_t list = 0, cert = 0, count = 0;
    ASSERT_EQ(GetCertHandle(0, 0, &list), 0);
    ASSERT_EQ(GetCertHandle(1, 0, &cert), 0);
    TCertList_Clear(&fList);
    fCore.fServerCertList = nullptr;
    EXPECT_EQ(GetCertAuthenticationPathNumber(list, &count), 0);
    EXPECT_EQ(count, 1);
    TAbiVariant n{}, v{};
    ASSERT_EQ(GetCertFieldInfo(cert, 6, &n, &v), 0);
    (void)Text(n);  // reading a text frees it
    EXPECT_EQ(Text(v), "01 AB ");
}

TEST_F(CertificateTest, RefusalsAndMissingLists)
{
    int32_t handle = 77;
    EXPECT_EQ(GetCertHandle(2, 0, &handle), 12);
    EXPECT_EQ(handle, 77) << "nothing written for another kind";
    EXPECT_EQ(GetCertHandle(1, 5, &handle), 0);
    EXPECT_EQ(handle, 0) << "no certificate 5";
    int32_t count = 0;
    TAbiVariant n{}, v{};
    EXPECT_EQ(GetCertAuthenticationPathNumber(12345, &count), 16);
    EXPECT_EQ(GetCertFieldNumber(12345, &count), 16);
    EXPECT_EQ(GetCertFieldInfo(12345, 0, &n, &v), 16);
    EXPECT_EQ(GetCertNumber(0, &count), 12);
    // A page without a server list gives no handle.
    fCore.fServerCertList = nullptr;
    handle = 77;
    EXPECT_EQ(GetCertHandle(0, 0, &handle), 0);
    EXPECT_EQ(handle, 0);
}

// Bytes that are no certificate are refused whole, wherever they stop.
TEST(CertificateDecoding, TruncatedBytesAreRefused)
{
    std::vector<uint8_t> der = Bytes(kCertificateHex);
    for (size_t cut : {size_t{0}, size_t{1}, size_t{4}, size_t{40}, der.size() / 2, der.size() - 300}) {
        TCertDescriptor d{0, 0, 7, "cut", der.data(), static_cast<int32_t>(cut), 0, 0};
        TCertList list;
        TCertList_Initialize(&list);
        list.fCerts[0] = &d;
        list.fCount = 1;
        TCert* cert = nullptr;
        EXPECT_EQ(TCertList_BeginDecode(&list, 0, &cert), TOVA_E_INVAL) << cut;
        EXPECT_EQ(cert, nullptr);
    }
}

}  // namespace
