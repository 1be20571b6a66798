// The operator's public domain names: which Domain attributes a cookie may carry once they are added.
#include <cstring>
#include <string>

#include "package/brek/brek_domain_names.h"
#include "tova/libinet/http/tova_httpchannel.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/testing/tova_test_date.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser.h"

namespace {

// Checks the operator's domain names on a freshly started browser, at two levels. The first test
// asks the domain table directly whether a name may be a cookie's Domain attribute. The second
// sends Set-Cookie values through the cookie store and looks at the Cookie header a sibling host
// would get. Both work on the browser's own stream class, so the names have to be added before
// either the table or the store is asked.
class BrekDomainNamesTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
        FixedString_Initialize();
        ASSERT_TRUE(TBrowser_StandardInitialize(&fBrowser));
    }
    void TearDown() override
    {
        TBrowser_StandardFinalize(&fBrowser);
        TovaTankTest::TearDown();
    }
    HTTPStreamClass* Streams() { return &fBrowser.fHTTPChannel->fStreamClass; }
    // The Cookie header a request for the URL gets, "" for none.
    std::string Sent(const std::string& url)
    {
        int32_t length = 0;
        TString s = THTTPCookieStore_MakeCookiesString(&Streams()->fCookieStore, url.data(), int32_t(url.size()),
                                                       tova_false, &length);
        // A null handle becomes the empty string, so callers can search the result without a check
        // of their own.
        if (!s)
            return "";
        std::string out;
        {
            // The inner block ends the lock's life before the handle is freed below; the text is
            // copied by the reported length.
            TovaLocked<const char, TString> text(s);
            out.assign(text.get(), size_t(length));
        }
        tova_std_vhandle_free(s);
        return out;
    }
    TBrowser fBrowser{};
};

TEST_F(BrekDomainNamesTest, CookiesWidenToRegisteredDomainsButNeverToPublicOnes)
{
    ASSERT_EQ(BrekOperator_AddPublicDomainNames(&fBrowser), 0);
    struct Row {
        const char* domain;
        bool mayCarry;
    };
    // Depth alone does not decide: shibuya.tokyo.jp is refused while metro.tokyo.jp, just as deep,
    // may carry a cookie, and one label more, shop.shibuya.tokyo.jp, is accepted. The last row
    // holds the lookup to ignoring case.
    const Row rows[] = {
        {"example.co.jp", true},      {"co.jp", false},          {"or.jp", false},
        {"jp", false},                {"example.com", true},     {"example.net", true},
        {"example.mobi", true},       {"example.de", false},     {"tokyo.jp", false},
        {"shibuya.tokyo.jp", false},  {"shop.shibuya.tokyo.jp", true}, {"metro.tokyo.jp", true},
        {"pref.osaka.jp", true},      {"kita.osaka.jp", false},  {"yokohama.jp", false},
        {"naka.yokohama.jp", false},  {"city.yokohama.jp", true}, {"city.kyoto.jp", true},
        {"Example.CO.JP", true},
    };
    PublicDomainTable* table = &Streams()->fDomainTable;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.domain);
        EXPECT_EQ(PublicDomainTable_IsCookieDomain(table, row.domain, int32_t(strlen(row.domain))),
                  row.mayCarry ? 1 : 0);
    }
    // Shows only that a repeated call still answers 0; the table's size is not compared.
    EXPECT_EQ(BrekOperator_AddPublicDomainNames(&fBrowser), 0) << "a second start adds nothing twice";
}

TEST_F(BrekDomainNamesTest, ADomainCookieReachesTheSiblingHosts)
{
    ASSERT_EQ(BrekOperator_AddPublicDomainNames(&fBrowser), 0);
    THTTPCookieStore* store = &Streams()->fCookieStore;
    store->fCookieMode = TOVA_HTTP_COOKIE_MODE_ACCEPT;
    struct Row {
        const char* name;
        const char* url;
        const char* value;
        const char* sibling;  // a host of the domain other than the one that set it
        bool shared;
    };
    const Row rows[] = {
        {"a domain under com", "http://www.example.com/", "a=1; domain=.example.com", "http://img.example.com/",
         true},
        {"a domain under co.jp", "http://www.example.co.jp/", "b=2; domain=.example.co.jp",
         "http://img.example.co.jp/", true},
        {"the public co.jp itself", "http://www.other.co.jp/", "c=3; domain=.co.jp", "http://www.third.co.jp/",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        (void)THTTPCookieStore_HandleSetCookie(store, row.url, int32_t(strlen(row.url)), row.value,
                                               int32_t(strlen(row.value)));
        // Takes the text before the first semicolon, "a=1" from "a=1; domain=.example.com", so
        // each row's value needs a semicolon. The names a, b and c differ because the rows share
        // one store.
        const std::string pair(row.value, strchr(row.value, ';'));
        EXPECT_EQ(Sent(row.sibling).find(pair) != std::string::npos, row.shared) << Sent(row.sibling);
    }
}

}  // namespace
