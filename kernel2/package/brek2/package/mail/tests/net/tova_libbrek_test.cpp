// The mail package: its set-up makes the classes and the one session and
// its tear-down leaves the record zero, a failed set-up included; and the
// HTTP stream class of mail traffic gets the settings mail traffic needs.
#include "package/brek2/package/mail/tova_libbrek.h"

#include <cstring>

#include "application/win32/net/hostnet_Peers.h"
#include "package/brek2/package/mail/tova_brek_mail.h"
#include "package/brek2/package/mail/tova_brek_protocol.h"
#include "tests/tova_http_test_peers.h"

namespace {

// Takes one package record through set-up, use and tear-down on the HTTP test fixture, then checks
// the settings of a separately set up stream class. The two variables here stand in for the TCP
// layer's callback slot: the peer function below stores what it is given, and the last test reads
// both values back. No test resets them, so they hold whatever was registered last.
tova2::TTCPWakeUpProc gWakeUp = nullptr;
void* gWakeUpData = nullptr;

}  // namespace

// Swaps in the new procedure and answers the one it replaces, nullptr on the first call. The old
// argument is overwritten and not handed back.
tova2::TTCPWakeUpProc tovaTCPSetWakeUpCallbackPeer(tova2::TTCPWakeUpProc procedure, void* argument)
{
    const tova2::TTCPWakeUpProc old = gWakeUp;
    gWakeUp = procedure;
    gWakeUpData = argument;
    return old;
}

using namespace tova2;

namespace {

bool AllZero(const TBREKMailPackage& package)
{
    // Reads the record as raw bytes, padding included, so a field that no test names still counts
    // when tear-down leaves something in it.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&package);
    for (size_t i = 0; i < sizeof package; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

void Heard(void*, int32_t) {}

class BREKMailPackageTest : public HTTPStreamTest {};

TEST_F(BREKMailPackageTest, SetUpMakesTheLinkedClassesAndTheSessionAndTearDownZeroesTheRecord)
{
    TBREKMailPackage package;
    // The record above has no initializer, so the argument value-initializes it before its address
    // is passed. The calls up to Initialize all get a record that was never set up and must refuse
    // it.
    EXPECT_EQ(TBREKMailPackage_SetStateProc(&(package = TBREKMailPackage{}), Heard, nullptr), TOVA_E_GENERIC);
    EXPECT_EQ(TBREKMailPackage_SetPartProc(&package, nullptr, nullptr), TOVA_E_GENERIC);
    EXPECT_FALSE(TBREKMailPackage_NewMail(&package));
    ASSERT_TRUE(TBREKMailPackage_Initialize(&package));
    TBREKMailPackage_SetHTTPStreamClass(&package, &fClass);
    EXPECT_EQ(package.fNetStreamClass.fHTTPClass, &fClass);
    // The class records point at each other and back into the package, so a copied or moved
    // package would still point into the old one.
    EXPECT_EQ(package.fSessionClass.fProtocolClass, &package.fProtocolClass);
    EXPECT_EQ(package.fSessionClass.fNetStreamClass, &package.fNetStreamClass);
    EXPECT_EQ(package.fProtocolClass.fSessionClass, &package.fSessionClass);
    EXPECT_EQ(package.fProtocolClass.fPackage, &package);
    ASSERT_TRUE(package.fSession);
    {
        // The lock has its own block so that it ends before the session is used again below.
        TMailLock<TSessionRecord> s(package.fSession);
        EXPECT_TRUE(s->fProtocol && s->fNetStream && s->fStream && s->fWriteStream && s->fReadStream);
    }
    EXPECT_EQ(TBREKMailPackage_SetStateProc(&package, Heard, &package), TOVA_E_OK);
    EXPECT_EQ(TBREKMailPackage_SetPartProc(&package, nullptr, nullptr), TOVA_E_OK);
    const tova_handle mail = TBREKMailPackage_NewMail(&package);
    ASSERT_TRUE(mail);
    EXPECT_TRUE(TBREKMail_SetHeader(mail, 0, "k", 1, tova_true));
    EXPECT_EQ(TBREKMailSession_RequestSend(package.fSession, mail), TOVA_E_OK);
    EXPECT_EQ(TBREKMailSession_StatusCode(package.fSession), 1);
    TBREKMail_Delete(mail);
    TBREKMailPackage_Finalize(&package);
    EXPECT_TRUE(AllZero(package));
    // Finalizing an already zeroed record must do nothing, so a caller need not track whether it
    // has done so.
    TBREKMailPackage_Finalize(&package);
    EXPECT_TRUE(AllZero(package));
}

TEST_F(BREKMailPackageTest, AFailedSetUpLeavesAZeroRecordAndNothingHeld)
{
    TBREKMailPackage package{};
    // The first function reports whether set-up went through and finalizes the record itself if it
    // did; the second expects a zero record and finalizes that once more.
    Tova2FailEachAllocation(
        [&] {
            if (!TBREKMailPackage_Initialize(&package))
                return false;
            TBREKMailPackage_Finalize(&package);
            return true;
        },
        [&] {
            EXPECT_TRUE(AllZero(package));
            TBREKMailPackage_Finalize(&package);
        });
}

TEST_F(BREKMailPackageTest, TheMailHTTPClassKeepsOnlyWhatMailTrafficNeeds)
{
    EXPECT_EQ(TBREKMailPackage_SetupHTTPStreamClass(nullptr), TOVA_E_GENERIC);
    http::HTTPStream mail_class;
    ASSERT_EQ(TBREKMailPackage_SetupHTTPStreamClass(&mail_class), TOVA_E_OK);
    EXPECT_EQ(mail_class.fConnectTimeout, -1);
    EXPECT_EQ(mail_class.fReadTimeout, 120000);
    EXPECT_EQ(mail_class.fWriteTimeout, 60000);
    EXPECT_EQ(mail_class.fPool.fMaxStreams, 1);
    EXPECT_EQ(mail_class.fPool.fKeepAliveCap, 120000);
    // Of the two bits in 0x14, 0x04 must be set and 0x10 clear; the other flags are not looked at.
    EXPECT_EQ(mail_class.fFlags & 0x14u, 0x04u);
    EXPECT_EQ(mail_class.fPool.fFlags & 0x3u, 0x1u);
    EXPECT_EQ(mail_class.fDNS.fRetries, 1);
    EXPECT_TRUE(mail_class.fDefaultHeaders == nullptr || mail_class.fDefaultHeaders[0] == '\0');
    // Number n sits in word n / 32 at bit n % 32, so 47 is bit 15 of word 1. The words are
    // compared whole, so one extra bit fails the test.
    EXPECT_EQ(mail_class.fRequestMask[0], (1u << 18) | (1u << 29));
    EXPECT_EQ(mail_class.fRequestMask[1], (1u << (47 - 32)) | (1u << (51 - 32)));
    EXPECT_EQ(mail_class.fResponseMask[0], (1u << 1) | (1u << 2) | (1u << 5));
    EXPECT_EQ(mail_class.fResponseMask[1], (1u << (34 - 32)) | (1u << (47 - 32)) | (1u << (51 - 32)));
    EXPECT_EQ(gWakeUp, http::HTTPStream_WakeUpByTCP);
    // The callback's argument is the class record itself, which must therefore stay at its address
    // for as long as the callback can be called.
    EXPECT_EQ(gWakeUpData, &mail_class);
    http::HTTPStream_Finalize(&mail_class);
}

}  // namespace
