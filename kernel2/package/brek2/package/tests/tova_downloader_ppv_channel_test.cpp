// A 304 revalidation's response header kept with the page's content.
#include <cstdlib>
#include <string>

#include "package/brek2/package/tova_downloader_ppv_channel.h"
#include "tova/libinet/http/tova_http_stream.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;
using namespace tova2::http;

// Sets up a channel that asked whether its content was still valid and got a 304, with an older
// header already stored in the content's core.
class PPVKeepHeaderTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        fStream = static_cast<THTTPStream*>(std::calloc(1, sizeof(THTTPStream)));
        fStream->fFlags = kHTTPStream_HeaderReceived;
        // The stream only points into the fixture's string, so fHeader must not be changed or
        // destroyed while the stream is in use.
        fStream->fHeader.fData = fHeader.data();
        fStream->fHeader.fLength = int32_t(fHeader.size());
        fSpec.fCore = ContentCoreSpec_Create();
        ASSERT_NE(fSpec.fCore, nullptr);
        TContentCoreSpec_StoreHeader(fSpec.fCore, String_NewCS("HTTP/1.1 200 OK\r\nX-ETCID: old\r\n\r\n"));
        // The validating flag and the status 304 together make this a revalidated channel. One
        // test changes the status to break that.
        fChannel.fFlags = iTHTTPChannel_IsValidating;
        fChannel.fStatusCode = 304;
        fChannel.fStream = fStream;
        fChannel.fContentSpec = &fSpec;
    }
    void TearDown() override
    {
        TContentCoreSpec_Unref(fSpec.fCore);
        std::free(fStream);
        Tova2MemoryTest::TearDown();
    }
    // Copies the header out while its handle is locked, using the stored length, so the text stays
    // valid after the unlock.
    std::string Kept() const
    {
        const TString header = fSpec.fCore->fHeader;
        if (!header)
            return "(none)";
        std::string text(static_cast<const char*>(tova2::tova_std_vhandle_lock(header)), size_t(TString_Length(header)));
        tova2::tova_std_vhandle_unlock(header);
        return text;
    }
    std::string fHeader = "HTTP/1.1 304 Not Modified\r\nX-ETCID: new\r\n\r\n";
    THTTPStream* fStream = nullptr;
    TContentSpec fSpec{};
    THTTPChannel fChannel{};
};

TEST_F(PPVKeepHeaderTest, TheNewHeaderReplacesTheOneKept)
{
    TPPVDownloader_KeepNotModifiedHeader(&fChannel);
    EXPECT_EQ(Kept(), fHeader);
    EXPECT_EQ(fSpec.fError, 0);
}

// The copy is made before the old header is given up. When its allocation fails, the old header is
// still there and the error is set on the content.
TEST_F(PPVKeepHeaderTest, WithoutMemoryForTheCopyTheContentGetsTheError)
{
    TovaFailAllocationAt(1);
    TPPVDownloader_KeepNotModifiedHeader(&fChannel);
    EXPECT_TRUE(TovaAllocationFailureDelivered());
    TovaFailAllocationAt(0);
    EXPECT_EQ(fSpec.fError, TOVA_E_NOMEM);
    EXPECT_EQ(Kept(), "HTTP/1.1 200 OK\r\nX-ETCID: old\r\n\r\n");
}

// With status 200 the call is a misuse: it raises one assert and must not touch the stored header.
TEST_F(PPVKeepHeaderTest, AChannelThatWasNotRevalidatedIsReportedAndLeftAlone)
{
    fChannel.fStatusCode = 200;
    TovaExpectAsserts asserts;
    TPPVDownloader_KeepNotModifiedHeader(&fChannel);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(Kept(), "HTTP/1.1 200 OK\r\nX-ETCID: old\r\n\r\n");
}

}  // namespace
