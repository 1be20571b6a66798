// Browser data: saved cookies and authentication load back the same; each
// cache and store the browser clears is empty afterwards; bad input is refused.
#include <string>

#include "tova/libinet/http/tova_httpauth.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libinet/http/tova_l1cache.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tova_browser_data.h"

namespace {

// The first `length` bytes of a string handed over, the string freed; empty for none.
std::string TakeBytes(TString text, int32_t length)
{
    std::string out;
    if (text) {
        {
            TovaLocked<const char, TString> t(text);
            out.assign(t.get(), size_t(length));
        }
        tova_std_vhandle_free(text);
    }
    return out;
}

class BrowserDataTest : public BrowserWithWindowTest {
protected:
    HTTPStreamClass* Streams() { return &fBrowser.fHTTPChannel->fStreamClass; }
    std::string SaveCookies()
    {
        int32_t length = -1;
        TString saved = TBrowser_SaveCookieEntries(&fBrowser, &length);
        return TakeBytes(saved, length);
    }
    std::string Sent(const char* url)
    {
        int32_t length = 0;
        TString s = THTTPCookieStore_MakeCookiesString(&Streams()->fCookieStore, url, int32_t(strlen(url)),
                                                       tova_false, &length);
        return TakeBytes(s, length);
    }
    void SetCookie(const char* url, const std::string& value)
    {
        ASSERT_EQ(HTTPStream_SetCookieSS(Streams(), url, int32_t(strlen(url)), value.data(), int32_t(value.size())),
                  0);
    }
};

TEST_F(BrowserDataTest, SavedCookiesLoadBackAsTheSameEntries)
{
    ASSERT_NE(fBrowser.fHTTPChannel, nullptr);
    AcceptCookies(&fBrowser);
    SetCookie("http://a.test/p/q", "kept=yes; expires=Tue, 05-Jan-2037 11:03:44 GMT");
    SetCookie("http://b.test/", "two=2; path=/x; expires=Wed, 06-Jan-2037 00:00:00 GMT");
    const std::string saved = SaveCookies();
    ASSERT_NE(saved, "");
    EXPECT_EQ(Sent("http://b.test/x/y"), "two=2");

    TBrowser_ClearCookieEntries(&fBrowser);
    EXPECT_EQ(Sent("http://b.test/x/y"), "");
    EXPECT_EQ(SaveCookies(), "");

    EXPECT_TRUE(TBrowser_LoadCookieEntries(&fBrowser, saved.data(), int32_t(saved.size())));
    EXPECT_EQ(SaveCookies(), saved);
    EXPECT_EQ(Sent("http://a.test/p/z"), "kept=yes");
    EXPECT_FALSE(TBrowser_LoadCookieEntries(&fBrowser, nullptr, 4));
    EXPECT_FALSE(TBrowser_LoadCookieEntries(&fBrowser, "a.test\t/\tno tabs\n", 17));
}

TEST_F(BrowserDataTest, AuthenticationIsFoundSavedAndCleared)
{
    TFixedString url = FixedString_NewCS("http://a.test/private/");
    ASSERT_TRUE(HTTPStream_SetUserPassX(Streams(), 0, tova_false, nullptr, "Area", "ann", "secret", url,
                                        tova_handle_nil, 0, tova_true, tova_true));
    TAuthText user{}, password{}, realm{};
    ASSERT_EQ(TBrowser_MakeHTTPAuthInfo(&fBrowser, "http://a.test/private/page", "Area", &user, &password, &realm),
              1);
    EXPECT_STREQ(user.s, "ann");
    EXPECT_STREQ(password.s, "secret");
    EXPECT_STREQ(realm.s, "Area");
    for (TAuthText* t : {&user, &password, &realm})
        tova_std_memory_free(t->s);
    // Only the user is wanted: the rest stays with the record and goes with it.
    TAuthText only{};
    EXPECT_EQ(TBrowser_MakeHTTPAuthInfo(&fBrowser, "http://a.test/private/page", nullptr, &only, nullptr, nullptr), 1);
    tova_std_memory_free(only.s);
    EXPECT_EQ(TBrowser_MakeHTTPAuthInfo(&fBrowser, nullptr, nullptr, &only, nullptr, nullptr), 0);

    const int32_t size = TBrowser_SerializeAuthInfo(&fBrowser, nullptr, 0);
    ASSERT_GT(size, 0);
    std::string block(size_t(size), '\0');
    EXPECT_EQ(TBrowser_SerializeAuthInfo(&fBrowser, reinterpret_cast<uint8_t*>(block.data()), size), size);
    EXPECT_EQ(block.find("secret"), std::string::npos) << "a password is never saved";

    TBrowser_ClearAuthCache(&fBrowser);
    EXPECT_EQ(TBrowser_MakeHTTPAuthInfo(&fBrowser, "http://a.test/private/page", "Area", &only, nullptr, nullptr), 0);
    EXPECT_EQ(TBrowser_DeserializeAuthInfo(&fBrowser, reinterpret_cast<const uint8_t*>(block.data()), size), 0);
    EXPECT_EQ(TBrowser_SerializeAuthInfo(&fBrowser, nullptr, 0), size);
    EXPECT_EQ(TBrowser_DeserializeAuthInfo(&fBrowser, reinterpret_cast<const uint8_t*>(block.data()), size / 2), -1);
    (void)TFixedString_Delete(url);
}

TEST_F(BrowserDataTest, CachesAndConnectionsAreEmptied)
{
    TInetAddress address{4, {127, 0, 0, 1}};
    TFixedString name = FixedString_NewCS("host.test");
    ASSERT_EQ(iTDNSCache_Add(Streams(), name, &address, 60), TOVA_E_OK);
    TBrowser_ClearDNSCache(&fBrowser);
    TInetAddress out{};
    EXPECT_EQ(iTDNSCache_Lookup(Streams(), name, &out), TOVA_E_NOTFOUND);
    (void)TFixedString_Delete(name);
    TBrowser_CloseAllKeepAlive(&fBrowser);

    int32_t l1[3] = {4, 1000, 500};
    int32_t l2[3] = {-1, -1, -1};
    THTTPCache_SetLimitSize(&fBrowser.fHTTPChannel->fCache, &l1[0], &l1[1], &l1[2], &l2[0], &l2[1], &l2[2]);
    TFixedString url = FixedString_NewCS("http://a.test/");
    const THTTPCacheKey key{url, 1, nullptr, -1};
    TContentCoreSpec* spec = ContentCoreSpec_New();
    ASSERT_NE(spec, nullptr);
    tova_vhandle block = tova_std_vhandle_alloc(4);
    TContentCoreSpec_SetContent(spec, block);
    spec->fCurrentLength = 3;
    spec->fContentType = 3;
    ASSERT_TRUE(THTTPL1Cache_Write(&fBrowser.fHTTPChannel->fCache.fL1, &key, spec));
    TContentCoreSpec_Unref(spec);
    int32_t entries = -1, entry_limit = -1, size = -1, total_limit = -1, content_limit = -1;
    TBrowser_L1CacheInfo(&fBrowser, &entries, nullptr, &size, nullptr, nullptr);
    EXPECT_EQ(entries, 1);
    EXPECT_GT(size, 0);
    EXPECT_EQ(TBrowser_ClearL1Cache(&fBrowser), 1);
    EXPECT_EQ(TBrowser_ClearL1Cache(&fBrowser), 0) << "nothing left to remove";
    (void)TFixedString_Delete(url);
    TBrowser_L1CacheInfo(&fBrowser, &entries, &entry_limit, &size, &total_limit, &content_limit);
    EXPECT_EQ(entries, 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(entry_limit, 4);
    EXPECT_EQ(total_limit, 1000);
    EXPECT_EQ(content_limit, 500);
    TBrowser_L2CacheInfo(&fBrowser, nullptr, &entry_limit, nullptr, nullptr, nullptr);
    EXPECT_EQ(entry_limit, l2[0]);

    TCertList* list = nullptr;
    EXPECT_EQ(TBrowser_OpenCertDB(&fBrowser, nullptr), -1);
    EXPECT_EQ(TBrowser_OpenCertDB(&fBrowser, &list), 0);
    TBrowser_CloseCertDB(&fBrowser, list);
}

TEST(BrowserDataWithoutChannel, EveryOperationAnswersNothing)
{
    TBrowser browser{};
    int32_t entries = -1;
    EXPECT_EQ(TBrowser_ClearL1Cache(&browser), 0);
    EXPECT_EQ(TBrowser_ClearL2Cache(&browser), 0);
    EXPECT_EQ(TBrowser_ChangeL2CacheDir(&browser, "x", 1), 0);
    TBrowser_L1CacheInfo(&browser, &entries, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(entries, 0);
    TBrowser_ClearDNSCache(&browser);
    TBrowser_CloseAllKeepAlive(&browser);
    TBrowser_ClearCookieEntries(&browser);
    TBrowser_ClearAuthCache(&browser);
    int32_t length = -1;
    EXPECT_EQ(TBrowser_SaveCookieEntries(&browser, &length), tova_vhandle_nil);
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(TBrowser_LoadCookieEntries(&browser, "", 0));
    EXPECT_EQ(TBrowser_SerializeAuthInfo(&browser, nullptr, 0), 0);
    EXPECT_EQ(TBrowser_DeserializeAuthInfo(&browser, nullptr, 0), -1);
    EXPECT_EQ(TBrowser_RegisterSSLSessionDB(&browser, nullptr, 0), 0);
}

}  // namespace
