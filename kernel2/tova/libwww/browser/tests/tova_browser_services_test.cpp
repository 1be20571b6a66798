// The browser's stored-data services: the buffer procedures of the packed
// form, the calls that forward to the network layer, credentials and history.
#include "tova/libwww/browser/tova_browser_services.h"
#include "tova/libwww/browser/tova_browser_pref_neighbours.h"

#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tests/browser_store_test_support.h"
#include "tova/libssl/cert/tests/cert_fixtures.h"

using namespace tova2;

namespace {

// Each test gets a started browser with the default preferences applied, and with it an SSL class,
// a cookie store and a credential store of its own. The tests call the browser's functions and
// then look at the stream class in fPrefTargets, where these calls end up.
class BrowserServicesTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        // The browser is started inside the base's set-up and finalized before the base's
        // teardown.
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
    }
    void TearDown() override
    {
        TBrowser_StandardFinalize(&fBrowser);
        Tova2MemoryTest::TearDown();
    }
    TBrowser fBrowser{};
};

// Without a buffer the whole length counts as written; with one, what fits
// is copied and a buffer with no room left answers -6.
TEST_F(BrowserServicesTest, TheBufferProceduresCountCopyAndRunOut)
{
    int32_t written = -1;
    // No memory at all: such a buffer only measures. Callers use this to learn the size before
    // they allocate, as the credentials test does with a null buffer.
    TBrowserPackedBuffer counting{nullptr, 0, 0};
    EXPECT_EQ(TBrowser_PackedWriteProc(&counting, "abcdef", 6, &written), TOVA_E_OK);
    EXPECT_EQ(written, 6);

    char out[4] = {};
    TBrowserPackedBuffer room{reinterpret_cast<uint8_t*>(out), 4, 0};
    EXPECT_EQ(TBrowser_PackedWriteProc(&room, "ab", 2, &written), TOVA_E_OK);
    {
        TovaExpectAsserts asserts;
        // Two of the four bytes are taken, so only "cd" fits. The short write still answers OK; a
        // caller has to compare the written count to notice it.
        EXPECT_EQ(TBrowser_PackedWriteProc(&room, "cdef", 4, &written), TOVA_E_OK);
        EXPECT_EQ(written, 2);
        // Now the buffer is full, and a write that can place nothing is an error.
        EXPECT_EQ(TBrowser_PackedWriteProc(&room, "ef", 2, &written), TOVA_E_NOMEM);
        EXPECT_TRUE(asserts.Saw("buf->len >= in_buf_len"));
    }
    EXPECT_EQ(std::string(out, 4), "abcd");

    // One byte more than is read, left at 0 to end the string.
    char in[5] = {};
    TBrowserPackedBuffer input{reinterpret_cast<uint8_t*>(out), 4, 0};
    int32_t read = -1;
    EXPECT_EQ(TBrowser_PackedReadProc(&input, in, 3, &read), TOVA_E_OK);
    EXPECT_EQ(read, 3);
    // One byte is left of the three asked for: a short read is OK, and the end is reported only by
    // the next call, which finds nothing.
    EXPECT_EQ(TBrowser_PackedReadProc(&input, in + 3, 3, &read), TOVA_E_OK);
    EXPECT_EQ(read, 1);
    EXPECT_EQ(TBrowser_PackedReadProc(&input, in, 3, &read), TOVA_E_EOF);
    EXPECT_EQ(std::string(in), "abcd");
}

TEST_F(BrowserServicesTest, CertificateDatabaseNeedsItsOutArgumentAndAnSSLClass)
{
    TCertList* list = nullptr;
    // Kept so that the browser can get its own class back at the end of the test.
    TSSLClass* own = TBrowser_SSLClass(&fBrowser);
    EXPECT_EQ(own, &fBrowser.fSSL) << "the browser's start made one";
    // TBrowser_SSLClass goes by this pointer, so clearing it is enough to make the browser look as
    // if it had no SSL class.
    fBrowser.fPrefTargets.fStreams.fSSL = nullptr;
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(TBrowser_OpenCertDB(&fBrowser, &list), -1) << "no SSL class";
        EXPECT_TRUE(asserts.Saw("TBrowser_SSLClass(self) != tova_nil"));
    }
    TSSLClass ssl{};
    ASSERT_TRUE(SSL_Initialize(&ssl, 1));
    // From here on the calls work on the local class, whose stores and session cache the test can
    // inspect directly.
    fBrowser.fPrefTargets.fStreams.fSSL = &ssl;
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(TBrowser_OpenCertDB(&fBrowser, nullptr), -1);
        EXPECT_TRUE(asserts.Saw("out_list != tova_nil"));
    }
    // A certificate imported through the list stays in the database for the next list.
    const uint8_t* der = cert_fixtures::kRoot;
    ASSERT_EQ(TBrowser_OpenCertDB(&fBrowser, &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(TCertList_Length(list), 0);
    const TCertImportInfo info{TOVA_CERT_STORE_TYPE_RAM, TOVA_CERT_KIND_ROOT, 7, "root", der, int32_t(sizeof cert_fixtures::kRoot), nullptr, 0};
    EXPECT_EQ(TCertList_ImportCert(list, &info, tova_false), 0);
    TCertList* second = nullptr;
    // Only one list may be open at a time. The refused call leaves its out argument alone, and the
    // first list has to be closed before the next can be opened.
    EXPECT_EQ(TBrowser_OpenCertDB(&fBrowser, &second), -1) << "the view is open";
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(TBrowser_CloseCertDB(&fBrowser, list), 0);
    ASSERT_EQ(TBrowser_OpenCertDB(&fBrowser, &list), 0);
    EXPECT_EQ(TCertList_Length(list), 1);
    EXPECT_EQ(TBrowser_CloseCertDB(&fBrowser, list), 0);
    TCertStore store{ssl.fRamStore.fStore};
    EXPECT_EQ(TBrowser_RegisterCertStore(&fBrowser, &store), 0);
    // The class keeps the address of the store, not a copy, so the store has to live as long as it
    // is registered.
    EXPECT_EQ(ssl.fCertBase.fStores[TOVA_CERT_STORE_TYPE_EXT], &store);
    store.fProcs.fUpdate = nullptr;
    EXPECT_EQ(TBrowser_RegisterCertStore(&fBrowser, &store), -1) << "a procedure missing";
    TSSLSessionRecord record{};
    const TSSLSessionKey key{"a.example", 443};
    // Puts one session in first, so that the count of 0 after the clearing means something.
    ASSERT_EQ(TSSLSessionCache_Store(&ssl.fSessionCache, &key, &record), 0);
    EXPECT_EQ(TBrowser_ClearSSLSessionCache(&fBrowser), 0);
    EXPECT_EQ(ssl.fSessionCache.fCount, 0);
    // The browser gets its own class back before the local one is finalized; otherwise TearDown
    // would find a pointer to a dead local.
    fBrowser.fPrefTargets.fStreams.fSSL = own;
    SSL_Finalize(&ssl);
}

TEST_F(BrowserServicesTest, ChangingTheCacheFolderChangesNothing)
{
    THTTPStreamClass& http = fBrowser.fPrefTargets.fStreams;
    // A count other than 0, so that a folder change which also emptied the cache would show.
    // ClearL2Cache below does set it to 0.
    http.fL2Entries = 7;
    const THTTPStreamClass before = http;
    EXPECT_EQ(TBrowser_ChangeL2CacheDir(&fBrowser, "/elsewhere", 1), 0);
    EXPECT_EQ(std::memcmp(&before, &http, sizeof before), 0);
    EXPECT_EQ(TBrowser_ClearL2Cache(&fBrowser), 0);
    EXPECT_EQ(http.fL2Entries, 0);
}

// The entry's strings come out as copies of the caller's; a realm that
// differs or a missing URL finds nothing. The store survives its stored form.
TEST_F(BrowserServicesTest, CredentialsAreHandedOutAndKept)
{
    THTTPStreamClass& http = fBrowser.fPrefTargets.fStreams;
    ASSERT_EQ(HTTPStream_AddAuthInfo(&http, "http://host/private/", "Staff", "ann", "secret"), 0);
    TString user = tova_vhandle_nil, pass = tova_vhandle_nil, realm = tova_vhandle_nil;
    // Without a URL there is nothing to look up, and the answer is null.
    EXPECT_EQ(TBrowser_MakeHTTPAuthInfo(&fBrowser, nullptr, nullptr, &user, &pass, &realm), nullptr);
    EXPECT_EQ(TBrowser_MakeHTTPAuthInfo(&fBrowser, "http://host/private/a", "Guests", &user, &pass, &realm), nullptr);
    // No realm is asked for here, so it is the path alone that fails to match.
    EXPECT_EQ(TBrowser_MakeHTTPAuthInfo(&fBrowser, "http://host/public/", nullptr, &user, &pass, &realm), nullptr);
    // The entry was stored for /private/ and answers for /private/a below it.
    ASSERT_NE(TBrowser_MakeHTTPAuthInfo(&fBrowser, "http://host/private/a", "Staff", &user, &pass, &realm), nullptr);
    EXPECT_EQ(StoreText(user) + "/" + StoreText(pass) + "/" + StoreText(realm), "ann/secret/Staff");
    // The three strings are copies that belong to the caller, who frees them.
    for (TString s : {user, pass, realm})
        tova2::tova_std_vhandle_free(s);

    // The first call has no buffer and returns the size; the second must fill exactly that many
    // bytes.
    std::vector<uint8_t> stored(size_t(TBrowser_SerializeAuthInfo(&fBrowser, nullptr, 0)));
    ASSERT_EQ(TBrowser_SerializeAuthInfo(&fBrowser, stored.data(), int32_t(stored.size())), int32_t(stored.size()));
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 8), "SK30PWDB");
    EXPECT_EQ(TBrowser_ClearAuthCache(&fBrowser), 0);
    // The out arguments may be null when the caller only wants to know whether an entry exists,
    // and a null realm matches whatever realm was stored.
    EXPECT_EQ(TBrowser_MakeHTTPAuthInfo(&fBrowser, "http://host/private/a", nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // Returns the number of bytes read, which for whole data is all of them.
    EXPECT_EQ(TBrowser_DeserializeAuthInfo(&fBrowser, stored.data(), int32_t(stored.size()), 0),
              int32_t(stored.size()));
    EXPECT_NE(TBrowser_MakeHTTPAuthInfo(&fBrowser, "http://host/private/a", nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

TEST_F(BrowserServicesTest, CookieEntriesGoOutAndComeBack)
{
    int32_t length = -1;
    // An empty store gives no handle and a length of 0, so a caller must check the handle before
    // using the text.
    EXPECT_EQ(TBrowser_SaveCookieEntries(&fBrowser, &length), tova_vhandle_nil);
    EXPECT_EQ(length, 0);
    const std::string line = "a.com\t/\t1\t01 Jan 2030 00:00:00 GMT\ta\t1\n";
    EXPECT_EQ(TBrowser_LoadCookieEntries(&fBrowser, line.data(), int32_t(line.size())), 0);
    const TString saved = TBrowser_SaveCookieEntries(&fBrowser, &length);
    // What is saved equals what was loaded, byte for byte, so saving and loading can be repeated
    // without the text drifting.
    EXPECT_EQ(StoreText(saved), line);
    EXPECT_EQ(length, int32_t(line.size()));
    tova2::tova_std_vhandle_free(saved);
    EXPECT_EQ(TBrowser_LoadCookieEntries(&fBrowser, "a=1; b=2\n", 9), -1) << "not a saved line";
    EXPECT_EQ(TBrowser_ClearCookieEntries(&fBrowser), 0);
    EXPECT_EQ(TBrowser_SaveCookieEntries(&fBrowser, &length), tova_vhandle_nil);
}

// A cookie the stream class takes is what the browser saves for the host.
TEST_F(BrowserServicesTest, ReceivedCookiesAreSaved)
{
    THTTPStreamClass* streams = TBrowser_HTTPStreamClass(&fBrowser);
    // The default mode asks the host about each cookie; accepting has to be switched on for the
    // cookie to be stored directly.
    HTTPStream_SetCookieMode(streams, THTTPSTREAM_COOKIE_ACCEPT, nullptr, nullptr);
    EXPECT_EQ(HTTPStream_ReceiveCookie(streams, "http://www.a.com/d/x", "k=v; expires=Tue, 01 Jan 2030 00:00:00 GMT"),
              THTTPSTREAM_COOKIE_STORED);
    EXPECT_EQ(HTTPStream_ReceiveCookie(streams, "http://www.a.com/", "k=v; domain=.co.uk"), THTTPSTREAM_COOKIE_DROPPED);
    int32_t length = -1;
    const TString saved = TBrowser_SaveCookieEntries(&fBrowser, &length);
    // The cookie named no path, so it gets the folder of the URL: /d/x becomes /d/. The second
    // cookie leaves no trace.
    EXPECT_EQ(StoreText(saved), "www.a.com\t/d/\t1\t01 Jan 2030 00:00:00 GMT\tk\tv\n");
    if (saved)
        tova2::tova_std_vhandle_free(saved);
}

// A history read from data cut short returns 0; a whole one the bytes read.
TEST_F(BrowserServicesTest, HistoryReadsWholeDataOnly)
{
    TBrowserWindow* window = StoreWindowWithAPage(&fBrowser);
    ASSERT_NE(window, nullptr);
    const int32_t size = TBrowser_WindowSerializeHistory(&fBrowser, window, nullptr, 0);
    ASSERT_GT(size, 16);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    ASSERT_EQ(TBrowser_WindowSerializeHistory(&fBrowser, window, bytes.data(), size), size);
    EXPECT_EQ(TBrowser_WindowDeserializeHistory(&fBrowser, window, bytes.data(), size), size);
    // One cut lacks just the last byte, the other ends early in the data.
    for (const int32_t cut : {size - 1, 20}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(TBrowser_WindowDeserializeHistory(&fBrowser, window, bytes.data(), cut), 0);
        // A failed read has to clear the flag again, or the window's history would stay blocked
        // for later reads.
        EXPECT_EQ(window->fHistory.fFlag, 0u) << "the history is not left busy";
    }
    THistoryDeserializerProcs procs;
    TBrowserHistory_DeserializerProcs(&window->fHistory, &procs);
    TBrowserDeserializerOps ops{};
    ops.fSink = procs.fSink;
    // Does nothing, as the data is refused before any unit is read.
    ops.fEndUnits = [](void*) {};
    TovaExpectAsserts asserts;
    // The length claims data but the buffer is null; the call answers 0 and raises the assertion
    // checked next.
    EXPECT_EQ(TBrowser_DeserializeWith(&fBrowser, &ops, nullptr, size), 0) << "no data is no input";
    EXPECT_TRUE(asserts.Saw("PackedDataReader_IsPackedData(in_buf, in_buf_len)"));
    // The window belongs to this browser, so it goes before TearDown finalizes the browser.
    TBrowserWindow_Delete(window);
}

}  // namespace
