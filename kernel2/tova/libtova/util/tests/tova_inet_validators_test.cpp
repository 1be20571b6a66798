// Second-line header utilities: the cache validators of a response.
#include <string>
#include <vector>

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/util/tova_inet_validators.h"

namespace {

using namespace tova2;

constexpr TTimeStamp kDate{9075, 31777000};  // Sun, 06 Nov 1994 08:49:37 GMT

class Tova2ValidatorsTest : public Tova2MemoryTest {
protected:
    void TearDown() override
    {
        TContentValidators_Release(&fValidators);
        if (fHeader)
            tova2::tova_std_vhandle_free(fHeader);
        Tova2MemoryTest::TearDown();
    }

    int32_t Read(const std::string& fields, const TTimeStamp& request, int32_t default_max_age = -1)
    {
        if (fHeader)
            tova2::tova_std_vhandle_free(fHeader);
        const std::string header = "HTTP/1.1 200 OK\r\n" + fields + "\r\n";
        fHeader = String_NewSS(header.data(), int32_t(header.size()));
        EXPECT_TRUE(fHeader);
        return tova_inet_read_validators(fHeader, &request, default_max_age, &fValidators);
    }

    static std::string Text(TString s)
    {
        if (!s)
            return "(none)";
        std::string text(static_cast<const char*>(tova2::tova_std_vhandle_lock(s)));
        tova2::tova_std_vhandle_unlock(s);
        return text;
    }

    static TTimeStamp Plus(TTimeStamp t, int32_t seconds)
    {
        tova_time_add_secs(&t, seconds);
        return t;
    }

    void ExpectExpiry(const TTimeStamp& want)
    {
        EXPECT_EQ(fValidators.fExpires.day, want.day);
        EXPECT_EQ(fValidators.fExpires.msec, want.msec);
    }

    TString fHeader{};
    TContentValidators fValidators{};
};

TEST_F(Tova2ValidatorsTest, ExpiresKeepsTheServersSpanFromTheRequestTime)
{
    const TTimeStamp request = Plus(kDate, 100);  // our clock runs 100 s ahead of the server's
    ASSERT_EQ(Read("Date: Sun, 06 Nov 1994 08:49:37 GMT\r\nETag: \"v1\"\r\n"
                   "Expires: Sun, 06 Nov 1994 09:49:37 GMT\r\n",
                   request),
              TOVA_E_OK);
    EXPECT_EQ(Text(fValidators.fETag), "\"v1\"");
    EXPECT_EQ(Text(fValidators.fLastModified), "Sun, 06 Nov 1994 08:49:37 GMT");  // the Date stands in
    ExpectExpiry(Plus(request, 3600));
    EXPECT_FALSE(fValidators.fNoCache);

    // An Expires before the Date is the request time itself.
    ASSERT_EQ(Read("Date: Sun, 06 Nov 1994 08:49:37 GMT\r\nExpires: Sun, 06 Nov 1994 07:49:37 GMT\r\n", request),
              TOVA_E_OK);
    ExpectExpiry(request);
    EXPECT_EQ(Text(fValidators.fETag), "(none)");
}

TEST_F(Tova2ValidatorsTest, LastModifiedFallsBackToTheDateThenTheRequestTime)
{
    const TTimeStamp none{};
    ASSERT_EQ(Read("Last-Modified: Thu, 01 Jan 1970 00:00:00 GMT\r\nExpires: Sun, 06 Nov 1994 08:49:37 GMT\r\n", none),
              TOVA_E_OK);
    EXPECT_EQ(Text(fValidators.fLastModified), "Thu, 01 Jan 1970 00:00:00 GMT");
    ExpectExpiry(kDate);  // without a request time the stamp as given

    ASSERT_EQ(Read("Server: x\r\n", kDate, 60), TOVA_E_OK);
    EXPECT_EQ(Text(fValidators.fLastModified), "Sun, 06 Nov 1994 08:49:37 GMT");
    ExpectExpiry(Plus(kDate, 60));  // the default max-age

    ASSERT_EQ(Read("Server: x\r\n", kDate, 0), TOVA_E_OK);
    ExpectExpiry(kDate);  // a default of 0: stale at once

    ASSERT_EQ(Read("Expires: Sun, 06 Nov 1994 09:49:37 GMT\r\n", Plus(kDate, 100)), TOVA_E_OK);
    ExpectExpiry(Plus(kDate, 3600));  // without a Date no span: the stamp as given

    ASSERT_EQ(Read("Server: x\r\n", none, 60), TOVA_E_OK);
    EXPECT_EQ(Text(fValidators.fLastModified), "(none)");
    ExpectExpiry(none);
}

TEST_F(Tova2ValidatorsTest, PragmaAndCacheControl)
{
    ASSERT_EQ(Read("Pragma: No-Cache\r\nCache-Control: no-store, must-revalidate, max-age=10\r\n"
                   "Expires: Sun, 06 Nov 1994 09:49:37 GMT\r\n",
                   kDate),
              TOVA_E_OK);
    EXPECT_TRUE(fValidators.fNoCache);
    EXPECT_TRUE(fValidators.fNoStore);
    EXPECT_TRUE(fValidators.fMustRevalidate);
    ExpectExpiry(Plus(kDate, 10));  // max-age wins over Expires

    const TTimeStamp none{};
    ASSERT_EQ(Read("Date: Sun, 06 Nov 1994 08:49:37 GMT\r\nCache-Control: no-cache, max-age=5\r\n", none), TOVA_E_OK);
    EXPECT_TRUE(fValidators.fNoCache);
    EXPECT_FALSE(fValidators.fNoStore);
    ExpectExpiry(Plus(kDate, 5));  // from the Date without a request time

    ASSERT_EQ(Read("Cache-Control: max-age=5\r\n", none), TOVA_E_OK);
    ExpectExpiry(none);

    ASSERT_EQ(Read("Expires: Sun, 06 Nov 1994 09:49:37 GMT\r\nCache-Control: max-age=0\r\n", kDate), TOVA_E_OK);
    ExpectExpiry(kDate);  // max-age 0 too wins over Expires
}

TEST_F(Tova2ValidatorsTest, WithoutMemoryNothingIsKept)
{
    const std::string header = "HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nLast-Modified: x\r\n\r\n";
    fHeader = String_NewSS(header.data(), int32_t(header.size()));
    ASSERT_TRUE(fHeader);
    std::vector<void*> taken;
    for (int32_t size : {1 << 20, 65536, 4096, 1024, 256, 64, 16, 1})
        while (void* p = tova2::tova_std_memory_alloc(size))
            taken.push_back(p);
    EXPECT_EQ(tova_inet_read_validators(fHeader, &kDate, -1, &fValidators), TOVA_E_NOMEM);
    EXPECT_FALSE(fValidators.fETag);
    EXPECT_FALSE(fValidators.fLastModified);
    for (void* p : taken)
        tova2::tova_std_memory_free(p);

    TString base64 = String_NewBase64("ab", 2);
    ASSERT_TRUE(base64);
    EXPECT_EQ(Text(base64), "YWI=");
    tova2::tova_std_vhandle_free(base64);
}

TEST_F(Tova2ValidatorsTest, Base64InsertedAtTheEditorsOffset)
{
    TString s = String_NewSS("[]", 2);
    TString other = String_NewSS("abc", 3);
    ASSERT_TRUE(s && other);
    TStringEditor editor;
    TStringEditor_Open(s, &editor);
    editor.fOffset = 1;  // between the brackets
    editor.fTailLen = 1;
    ASSERT_TRUE(TStringEditor_InsertBase64(s, &editor, "ab", 2));
    ASSERT_TRUE(TStringEditor_InsertBase64TS(s, &editor, other));
    EXPECT_EQ(TStringEditor_Close(s, &editor), 2 + 4 + 4);
    EXPECT_EQ(Text(s), "[YWI=YWJj]");

    // Its own text: "[YWI=YWJj]" encoded at the end.
    TStringEditor_Open(s, &editor);
    ASSERT_TRUE(TStringEditor_InsertBase64TS(s, &editor, s));
    TStringEditor_Close(s, &editor);
    EXPECT_EQ(Text(s), "[YWI=YWJj]W1lXST1ZV0pqXQ==");

    // A text past the growth step moves the block while the source stays put.
    const std::string big(3000, 'x');
    TString large = String_NewSS(big.data(), int32_t(big.size()));
    ASSERT_TRUE(large);
    TStringEditor_Open(s, &editor);
    ASSERT_TRUE(TStringEditor_InsertBase64TS(s, &editor, large));
    EXPECT_EQ(TStringEditor_Close(s, &editor), 26 + 4000);
    EXPECT_EQ(Text(s).substr(26, 8), "eHh4eHh4");
    tova2::tova_std_vhandle_free(large);
    tova2::tova_std_vhandle_free(other);
    tova2::tova_std_vhandle_free(s);
}

}  // namespace
