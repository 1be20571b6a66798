// The cookie store: the domain rule, Set-Cookie values, the least recently
// used order within the limits, the Cookie value of a request, and the saved
// text lines.
#include <cstring>
#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_date.h"
#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Takes the byte count up to the first NUL, because the cookie calls are given text and length
// separately. The cast fits the short literals of these tests.
int32_t Len(const char* s) { return static_cast<int32_t>(strlen(s)); }

std::string Take(TString text)
{
    if (!text)
        return "<none>";
    const char* p = static_cast<const char*>(tova2::tova_std_vhandle_lock(text));
    std::string s(p);
    tova2::tova_std_vhandle_unlock(text);
    tova2::tova_std_vhandle_free(text);
    return s;
}

// Copies exactly `length` bytes and leaves the handle alive for its owner. List reads the jar's
// own entry texts with it, where freeing them as Take does would pull them out from under the jar.
std::string Text(TString text, int32_t length)
{
    const char* p = static_cast<const char*>(tova2::tova_std_vhandle_lock(text));
    std::string s(p, size_t(length));
    tova2::tova_std_vhandle_unlock(text);
    return s;
}

// Each test gets a fresh jar and a fixed clock. Set feeds a Set-Cookie value in, Cookies asks for
// the request value, and List and Saved show what the jar holds afterwards. Cookies is no mere
// look: the cookies it sends become the most recently used, so its place among the calls matters.
class CookieJarTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestDate::SetFailing(false);
        // The month counts from zero, so 4 is May: the clock stands at noon on 1 May 2009. The
        // expiry test depends on this when it moves on to 14:00 and expects an expiry of 1 May,
        // 13:00 to be over.
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
        THTTPCookieJar_Initialize(&fJar);
    }
    void TearDown() override
    {
        // The jar gives its memory back before the base class's TearDown runs, the reverse of the
        // order in SetUp.
        THTTPCookieJar_Finalize(&fJar);
        // The test clock is static state that outlasts the fixture, so its failure switch is put
        // back for the next test.
        TovaTestDate::SetFailing(false);
        Tova2MemoryTest::TearDown();
    }
    // Goes in through THTTPCookieJar_Receive, so the jar's mode and host procedure have their say
    // before anything is stored. The URL string lives for this one call.
    int32_t Set(const char* url, const char* value)
    {
        const TURLString address = FixedString_NewCS(url);
        // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and cannot stand
        // in a function that returns int32_t.
        EXPECT_TRUE(address);
        const int32_t result = THTTPCookieJar_Receive(&fJar, address, value, Len(value));
        (void)TFixedString_Delete(address);
        return result;
    }
    std::string Cookies(const char* url, tova_bool secure = tova_false)
    {
        // Starts at -1 so that a call which leaves the length unset is noticed: a nil text has to
        // come with length 0.
        int32_t length = -1;
        const TString text = THTTPCookieJar_MakeCookieString(&fJar, url, Len(url), secure, &length);
        EXPECT_EQ(text ? length : 0, length);
        return text ? Take(text) : "";
    }
    std::string Saved()
    {
        int32_t length = -1;
        const TString text = THTTPCookieJar_SaveEntries(&fJar, &length);
        // Even an empty store has to give a handle here, with length 0. Nil is left to mean that
        // the text could not be made.
        EXPECT_TRUE(text);
        const std::string s = Text(text, length);
        tova2::tova_std_vhandle_free(text);
        return s;
    }
    // Each cookie as "domain path name=value flags", least recently used first.
    std::vector<std::string> List()
    {
        std::vector<std::string> out;
        THTTPCookieEntry e;
        // The walk ends when THTTPCookieJar_Entry returns false, which it does for the nil handle
        // after the last entry. The flags print as a sum: 1 for a cookie with an expiry, 2 for a
        // secure one, 3 for both.
        for (tova_handle h = fJar.fFirst; THTTPCookieJar_Entry(h, &e); h = e.fNext)
            out.push_back(Text(e.fDomain, e.fDomainLength) + " " + Text(e.fPath, e.fPathLength) + " " +
                          Text(e.fName, e.fNameLength) + "=" + Text(e.fValue, e.fValueLength) + " " +
                          std::to_string(e.fFlags));
        return out;
    }
    THTTPCookieJar fJar{};
};

// What is enough depends on the last label and on the length of the one before it. ".abc.jp"
// passes but ".ab.jp" does not, as a short label before a country code is taken for a registry
// level like "co.uk", and ".x.ab.jp" adds the label that is then needed. The digit rows follow the
// same path: "123.45" has a three-character label before a two-character one and passes, "12.34"
// has two and two and fails.
TEST(CookieDomainTest, ValidDomainsCountTheirLabels)
{
    const struct {
        const char* domain;
        bool valid;
    } rows[] = {
        {".abc.com", true},   {"abc.com", true},     {".com", false},       {"com", false},
        {".co.uk", false},    {".abc.co.uk", true},  {"..abc.com", false},  {"a..b.com", false},
        {".abc.com.", false}, {".", false},          {"", false},           {".ab.jp", false},
        {".x.ab.jp", true},   {".abc.jp", true},     {".abc.name", false},  {".x.abc.name", true},
        {".ABC.CO.UK", true}, {".x.CO.UK", true},    {".museum", false},    {".a.museum", true},
        // An address written as a domain: this line has no rule of its own for digits.
        {"1.2.3.4", true},    {"123.45", true},      {"12.34", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(THTTPCookie_IsValidDomain(r.domain, Len(r.domain)) != 0, r.valid) << r.domain;
}

// A domain with a leading dot needs something before that dot in the host, so ".abc.com" does not
// cover "abc.com" itself. Without the dot the host may be equal or longer, but the character
// before the match has to be a dot: "pabc.com" ends in "abc.com" and still fails. Case is ignored,
// and an empty domain matches an empty host alone.
TEST(CookieDomainTest, DomainMatchTakesWholeLabels)
{
    const struct {
        const char* domain;
        const char* host;
        bool match;
    } rows[] = {
        {".abc.com", "p.abc.com", true}, {".abc.com", "abc.com", false}, {"abc.com", "abc.com", true},
        {"abc.com", "p.abc.com", true},  {"abc.com", "pabc.com", false}, {"ABC.com", "p.abc.COM", true},
        {"", "", true},                  {"", "abc.com", false},        {"p.abc.com", "abc.com", false},
        {".xyz.com", "p.abc.com", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(THTTPCookie_DomainMatch(r.domain, Len(r.domain), r.host, Len(r.host)) != 0, r.match)
            << r.domain << " / " << r.host;
}

// The directory runs up to and including the last slash of the path, and the query is cut off
// first: "/x/y?q=/z" gives "/x/", not "/x/y?q=/". The port is no part of the host, and a URL
// without a path has the directory "/".
TEST(CookieDomainTest, HostAndDirectoryOfURLs)
{
    const struct {
        const char* url;
        const char* host;
        const char* directory;
    } rows[] = {
        {"http://p.abc.com/a/b", "p.abc.com", "/a/"}, {"http://p.abc.com/a/b/", "p.abc.com", "/a/b/"},
        {"http://p.abc.com/a", "p.abc.com", "/"},     {"http://p.abc.com", "p.abc.com", "/"},
        {"http://h:8080/x/y?q=/z", "h", "/x/"},
    };
    for (const auto& r : rows) {
        // Both results carry their own length, so they are compared by it and not up to a NUL.
        THTTPCookieText host, directory;
        THTTPCookie_HostAndDirectory(r.url, Len(r.url), &host, &directory);
        EXPECT_EQ(std::string(host.fText, size_t(host.fLength)), r.host) << r.url;
        EXPECT_EQ(std::string(directory.fText, size_t(directory.fLength)), r.directory) << r.url;
    }
}

// A piece without an equals sign has an empty name and the whole piece as its value, so "secure"
// is seen as "|secure". The second equals sign in "b=c" stays in the value, and the blanks, the
// tab and the trailing \x01 are trimmed away.
TEST(CookieDomainTest, AttributesSplitAtTheFirstEquals)
{
    const char* text = " a = b=c ;secure; ; =x;\tpath=/p\x01";
    THTTPCookieCursor c;
    THTTPCookieCursor_Initialize(&c, text, Len(text));
    std::vector<std::string> seen;
    // The loop runs on the cursor's position and not on the return value. The blank piece between
    // two semicolons returns false (shown as "|!") yet moves the cursor on, and stopping there
    // would lose "=x" and the path.
    while (c.fNext < c.fEnd) {
        const bool some = THTTPCookie_NextAttribute(&c);
        seen.push_back(std::string(c.fName.fText, size_t(c.fName.fLength)) + "|" +
                       std::string(c.fValue.fText, size_t(c.fValue.fLength)) + (some ? "" : "!"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a|b=c", "|secure", "|!", "|x", "path|/p"}));
}

TEST_F(CookieJarTest, SetCookieValuesAreJudged)
{
    // The last limit, 8 bytes, counts name and value together. "name=0123456789" keeps 4 bytes of
    // name and so 4 of value, "0123". "12345678=" just fits with an empty value, and a name of 9
    // bytes is refused because names are not cut.
    THTTPCookieJar_SetLimits(&fJar, 100, 10, 8);
    const struct {
        const char* value;
        int32_t result;
        const char* stored;  // nil: nothing stored
    } rows[] = {
        {"a=1; domain=.abc.com", 0, ".abc.com /d/ a=1 0"},
        {"a=1; domain=.xyz.com", TOVA_E_INVAL, nullptr},
        {"a=1; domain=.co.uk", TOVA_E_INVAL, nullptr},
        {"a=1; Domain=abc.com; Path=/x; SECURE", 0, "abc.com /x a=1 2"},
        {"a=1; secure=no", 0, "p.abc.com /d/ a=1 2"},
        {"a=1; expires=Fri, 01 Jan 2010 00:00:00 GMT", 0, "p.abc.com /d/ a=1 1"},
        {"a=1; expires=soon", 0, "p.abc.com /d/ a=1 0"},
        {"a=1; max-age=5; comment=x", 0, "p.abc.com /d/ a=1 0"},
        {"bare", 0, "p.abc.com /d/ =bare 0"},
        {"name=0123456789", 0, "p.abc.com /d/ name=0123 0"},
        {"12345678=", 0, "p.abc.com /d/ 12345678= 0"},
        {"123456789=x", TOVA_E_INVAL, nullptr},
        {" ; a=1", TOVA_E_INVAL, nullptr},
        {"", TOVA_E_INVAL, nullptr},
    };
    for (const auto& r : rows) {
        // Emptied for each row, so that List shows what this one value did and a refused value has
        // to leave nothing.
        THTTPCookieJar_Clear(&fJar);
        EXPECT_EQ(Set("http://p.abc.com/d/e", r.value), r.result) << r.value;
        EXPECT_EQ(List(), r.stored ? std::vector<std::string>{r.stored} : std::vector<std::string>{}) << r.value;
    }
}

TEST_F(CookieJarTest, LimitsStartAsTheStreamClassSetsThemAndStayAboveZero)
{
    EXPECT_EQ(fJar.fMode, TOVA_HTTPCOOKIE_MODE_STORE);
    EXPECT_EQ(fJar.fMaxTotal, 1000);
    EXPECT_EQ(fJar.fMaxPerDomain, 10);
    EXPECT_EQ(fJar.fMaxPerCookie, 4096);
    // Each row has one zero among two usable numbers. The usable ones must not be taken either:
    // the call raises one assertion and all three limits stay as they were.
    for (const auto& limits : {std::vector<int32_t>{0, 5, 5}, {5, 0, 5}, {5, 5, 0}}) {
        TovaExpectAsserts asserts;
        THTTPCookieJar_SetLimits(&fJar, limits[0], limits[1], limits[2]);
        EXPECT_EQ(asserts.Texts().size(), 1u);
        EXPECT_EQ(fJar.fMaxTotal, 1000);
        EXPECT_EQ(fJar.fMaxPerDomain, 10);
        EXPECT_EQ(fJar.fMaxPerCookie, 4096);
    }
}

// 32767 is the largest signed 16-bit number. A path of that length is stored whole, while one byte
// more refuses the cookie instead of cutting the path. The limit of 4096 bytes per cookie does not
// come into it, as the path is not counted there.
TEST_F(CookieJarTest, TextsLongerThanARecordHoldsAreRefused)
{
    for (const size_t length : {size_t(32767), size_t(32768)}) {
        THTTPCookieJar_Clear(&fJar);
        // The slash is one of the counted bytes, hence `length - 1` letters after it.
        const std::string value = "a=1; path=/" + std::string(length - 1, 'p');
        EXPECT_EQ(Set("http://a.com/", value.c_str()), length > 32767 ? TOVA_E_INVAL : 0) << length;
        THTTPCookieEntry e;
        if (length <= 32767) {
            ASSERT_TRUE(THTTPCookieJar_Entry(fJar.fFirst, &e));
            EXPECT_EQ(e.fPathLength, 32767);
        } else {
            EXPECT_FALSE(fJar.fFirst);
        }
    }
}

TEST_F(CookieJarTest, TheModeDecidesWhoTakesTheCookie)
{
    struct Host {
        int32_t answer;
        std::string seen;
    } host{0, ""};
    // The lambda captures nothing, so that it converts to a plain function pointer. It reaches the
    // local `host` through this argument.
    fJar.fHostArgument = &host;
    fJar.fHostProc = [](THTTPCookieJar*, TURLString, const char* value, int32_t length, void* argument) {
        auto* h = static_cast<Host*>(argument);
        h->seen.assign(value, size_t(length));
        return h->answer;
    };
    fJar.fMode = TOVA_HTTPCOOKIE_MODE_HOST;
    // The host answers 0, a refusal, and that comes back as -1. Any cookie refused by the user
    // looks like this to the caller, as opposed to TOVA_E_INVAL for a value the store itself
    // rejects.
    EXPECT_EQ(Set("http://h.abc.com/", "a=1"), -1);
    host.answer = 1;
    EXPECT_EQ(Set("http://h.abc.com/", "b=2"), 0);
    EXPECT_EQ(host.seen, "b=2");
    fJar.fHostProc = nullptr;
    // In host mode without a procedure the cookie is dropped and the call still succeeds.
    EXPECT_EQ(Set("http://h.abc.com/", "c=3"), 0);
    fJar.fMode = 2;
    // A mode that is neither of the two ignores the value without judging it: ".co.uk" would be
    // TOVA_E_INVAL if the store looked at it.
    EXPECT_EQ(Set("http://h.abc.com/", "d=4; domain=.co.uk"), 0);
    EXPECT_TRUE(List().empty());
    fJar.fMode = TOVA_HTTPCOOKIE_MODE_STORE;
    EXPECT_EQ(Set("http://h.abc.com/", "e=5"), 0);
    EXPECT_EQ(List(), std::vector<std::string>{"h.abc.com / e=5 0"});
}

// c0 lies under /p/ and c1 to c9 under /q/, which makes the ten a.com may hold. The cookie of
// b.com has a count of its own and must survive.
TEST_F(CookieJarTest, AFullDomainLosesItsLeastRecentlyUsedCookie)
{
    THTTPCookieJar_SetLimits(&fJar, 100, 10, 4096);
    ASSERT_EQ(Set("http://a.com/p/", "c0=v"), 0);
    for (int i = 1; i < 10; ++i)
        ASSERT_EQ(Set("http://a.com/q/", ("c" + std::to_string(i) + "=v").c_str()), 0);
    ASSERT_EQ(Set("http://b.com/", "other=v"), 0);
    // Sending c0 alone makes c1 the domain's least recently used cookie.
    ASSERT_EQ(Cookies("http://a.com/p/x"), "c0=v");
    // The eleventh cookie of a.com pushes out c1 and not c0, which was stored earlier but has just
    // been sent. The list for /q/ therefore begins at c2.
    ASSERT_EQ(Set("http://a.com/q/", "c10=v"), 0);
    EXPECT_EQ(Cookies("http://a.com/p/x"), "c0=v");
    EXPECT_EQ(Cookies("http://a.com/q/x"), "c2=v; c3=v; c4=v; c5=v; c6=v; c7=v; c8=v; c9=v; c10=v");
    EXPECT_EQ(Cookies("http://b.com/"), "other=v");
}

TEST_F(CookieJarTest, AFullStoreLosesItsLeastRecentlyUsedCookie)
{
    THTTPCookieJar_SetLimits(&fJar, 3, 10, 4096);
    ASSERT_EQ(Set("http://a.com/", "a=1"), 0);
    ASSERT_EQ(Set("http://b.com/", "b=1"), 0);
    ASSERT_EQ(Set("http://c.com/", "c=1"), 0);
    // Sending a=1 turns the order a, b, c into b, c, a. With three places in the whole store, d=1
    // then costs b, whatever its domain.
    ASSERT_EQ(Cookies("http://a.com/"), "a=1");
    ASSERT_EQ(Set("http://d.com/", "d=1"), 0);
    EXPECT_EQ(List(), (std::vector<std::string>{"c.com / c=1 0", "a.com / a=1 0", "d.com / d=1 0"}));
}

TEST_F(CookieJarTest, ACookieReplacesTheOneWithItsDomainPathAndName)
{
    ASSERT_EQ(Set("http://a.com/", "x=1; path=/p"), 0);
    ASSERT_EQ(Set("http://a.com/", "y=1"), 0);
    // The domain is compared without regard to case, so this replaces x=1 under /p. The new cookie
    // brings its own spelling, "A.COM", and goes to the most recently used end, behind y. The same
    // name under /q is a cookie of its own.
    ASSERT_EQ(Set("http://A.COM/", "x=2; path=/p"), 0);
    ASSERT_EQ(Set("http://a.com/", "x=3; path=/q"), 0);
    EXPECT_EQ(List(), (std::vector<std::string>{"a.com / y=1 0", "A.COM /p x=2 0", "a.com /q x=3 0"}));
}

TEST_F(CookieJarTest, AnExpiryInThePastDeletesTheStoredCookie)
{
    ASSERT_EQ(Set("http://a.com/", "x=1; expires=Fri, 01 Jan 2010 00:00:00 GMT"), 0);
    ASSERT_EQ(Set("http://a.com/", "y=1"), 0);
    // An expiry already past is the way a server deletes: the stored x goes, the new value is not
    // kept, and the call still returns 0.
    ASSERT_EQ(Set("http://a.com/", "x=gone; expires=Thu, 01 Jan 2009 00:00:00 GMT"), 0);
    EXPECT_EQ(List(), std::vector<std::string>{"a.com / y=1 0"});
    // Time passes: a cookie whose expiry is reached is dropped on the next walk.
    ASSERT_EQ(Set("http://a.com/", "z=1; expires=Fri, 01 May 2009 13:00:00 GMT"), 0);
    // One hour past the expiry of z. Nothing removes it at that moment; the walk that builds the
    // Cookie value both leaves it out and drops it, which is why List is asked after Cookies.
    TovaTestDate::Set(2009, 4, 1, 14, 0, 0);
    EXPECT_EQ(Cookies("http://a.com/"), "y=1");
    EXPECT_EQ(List(), std::vector<std::string>{"a.com / y=1 0"});
}

// The last argument of both Store calls is nil, and the decision then rests on the two expiries
// alone. A new expiry earlier than the stored one counts as a deletion, and a stored cookie
// without an expiry counts as lasting longest, so giving it one deletes it. A new cookie without
// an expiry always replaces.
TEST_F(CookieJarTest, WithoutAClockAnEarlierExpiryDeletesTheStoredCookie)
{
    // What matters is their order, not the dates they stand for.
    const TTimeStamp later{14700, 0}, earlier{14600, 0};
    const struct {
        const TTimeStamp* stored;  // nil: no expiry
        const TTimeStamp* fresh;
        bool kept;
    } rows[] = {
        {nullptr, &later, false}, {&later, &earlier, false}, {&earlier, &later, true},
        {&later, nullptr, true},  {nullptr, nullptr, true},
    };
    for (const auto& r : rows) {
        THTTPCookieJar_Clear(&fJar);
        ASSERT_EQ(THTTPCookieJar_Store(&fJar, "a.com", 5, "/", 1, "x", 1, "1", 1, r.stored,
                                       r.stored ? uint32_t(TOVA_HTTPCOOKIE_VALID_EXPIRES) : 0u, nullptr),
                  0);
        ASSERT_EQ(THTTPCookieJar_Store(&fJar, "a.com", 5, "/", 1, "x", 1, "2", 1, r.fresh,
                                       r.fresh ? uint32_t(TOVA_HTTPCOOKIE_VALID_EXPIRES) : 0u, nullptr),
                  0);
        const std::vector<std::string> list = List();
        // When the new expiry counts as a deletion, both go: the old cookie is removed and the new
        // one is not put in its place.
        EXPECT_EQ(list.size(), r.kept ? 1u : 0u);
        if (r.kept) {
            EXPECT_EQ(list[0], "a.com / x=2 " + std::string(r.fresh ? "1" : "0"));
        }
    }
}

// Longer paths come first, and cookies with equal paths keep their least recently used order. For
// /a/b that is a=1 with the path "/a/", then root, root2 and dom with "/". The cookie under "/ab/"
// shows that a path matches by whole directories, and sec is held back because the request is not
// secure.
TEST_F(CookieJarTest, TheCookieValuePutsLongerPathsFirst)
{
    ASSERT_EQ(Set("http://www.abc.com/", "root=1"), 0);
    ASSERT_EQ(Set("http://www.abc.com/a/x", "a=1"), 0);
    ASSERT_EQ(Set("http://www.abc.com/", "root2=1"), 0);
    ASSERT_EQ(Set("http://www.abc.com/", "dom=1; domain=.abc.com"), 0);
    ASSERT_EQ(Set("http://www.abc.com/", "sec=1; secure"), 0);
    ASSERT_EQ(Set("http://www.abc.com/ab/x", "ab=1"), 0);
    ASSERT_EQ(Set("http://other.com/", "no=1"), 0);
    EXPECT_EQ(Cookies("http://www.abc.com/a/b"), "a=1; root=1; root2=1; dom=1");
    // The cookies just sent are now the most recently used.
    EXPECT_EQ(Cookies("https://www.abc.com/", tova_true), "sec=1; root=1; root2=1; dom=1");
    EXPECT_EQ(Cookies("http://p.abc.com/"), "dom=1");
    EXPECT_EQ(Cookies("http://nothing.net/"), "");
}

TEST_F(CookieJarTest, SavedTextHoldsThePersistentCookies)
{
    EXPECT_EQ(Saved(), "");
    ASSERT_EQ(Set("http://a.com/p/", "s=1"), 0);
    // The tab in the value is there on purpose. The value is the last field of a saved line, so it
    // may run to the line end, tabs included, and still be read back whole as "v\tw".
    ASSERT_EQ(Set("http://a.com/p/", "k=v\tw; expires=Fri, 01 Jan 2010 08:09:10 GMT; secure"), 0);
    ASSERT_EQ(Set("http://b.com/", "m=2; expires=Sat, 02 Jan 2010 00:00:00 GMT"), 0);
    const std::string text = "a.com\t/p/\t3\t01 Jan 2010 08:09:10 GMT\tk\tv\tw\n"
                             "b.com\t/\t1\t02 Jan 2010 00:00:00 GMT\tm\t2\n";
    EXPECT_EQ(Saved(), text);

    // Loading adds to what is there, so the store is emptied first. Saving again has to give the
    // same bytes, order included.
    THTTPCookieJar_Clear(&fJar);
    EXPECT_TRUE(THTTPCookieJar_LoadEntries(&fJar, text.data(), int32_t(text.size())));
    EXPECT_EQ(List(), (std::vector<std::string>{"a.com /p/ k=v\tw 3", "b.com / m=2 1"}));
    EXPECT_EQ(Saved(), text);
}

// Lines before the bad one stay loaded, so a false result still leaves one cookie. Flags of 2 are
// malformed as well: a saved cookie has an expiry, and without bit 1 the line contradicts itself.
TEST_F(CookieJarTest, LoadingStopsAtTheFirstMalformedLine)
{
    const char* good = "a.com\t/\t1\t01 Jan 2010 00:00:00 GMT\tn\tv\n";
    const struct {
        const char* second;
        tova_bool result;
        size_t loaded;
    } rows[] = {
        {"b.com\t/\t1\t01 Jan 2010 00:00:00 GMT\tn\tv\n", tova_true, 2},
        {"b.com\t/\t2\t01 Jan 2010 00:00:00 GMT\tn\tv\n", tova_false, 1},
        {"b.com\t/\tx\t01 Jan 2010 00:00:00 GMT\tn\tv\n", tova_false, 1},
        {"b.com\t/\t\t01 Jan 2010 00:00:00 GMT\tn\tv\n", tova_false, 1},
        {"b.com\t/\t1\tnot a date\tn\tv\n", tova_false, 1},
        {"b.com\t/\t1\t01 Jan 2010 00:00:00 GMT\tn\n", tova_false, 1},
        // Expired meanwhile: read, but not kept.
        {"b.com\t/\t1\t01 Jan 2009 00:00:00 GMT\tn\tv\n", tova_true, 1},
        // No LF: not read.
        {"b.com\t/\t1\t01 Jan 2010 00:00:00 GMT\tn\tv", tova_true, 1},
    };
    for (const auto& r : rows) {
        THTTPCookieJar_Clear(&fJar);
        // The closing line has no LF and so never counts. In the last row the second line has none
        // either, so it runs on into this one, and the unfinished rest is left unread with a true
        // result.
        const std::string text = std::string(good) + r.second + "c.com\t/\t1\t01 Jan 2010 00:00:00 GMT\tn\tv";
        EXPECT_EQ(THTTPCookieJar_LoadEntries(&fJar, text.data(), int32_t(text.size())), r.result) << r.second;
        EXPECT_EQ(List().size(), r.loaded) << r.second;
    }
    EXPECT_TRUE(THTTPCookieJar_LoadEntries(&fJar, "", 0));
}

TEST_F(CookieJarTest, TheAcceptanceHookMayRefuseACookie)
{
    ASSERT_EQ(Set("http://a.com/", "keep=1"), 0);
    // Called with the new cookie before the stored one is replaced: *io_matching is the entry that
    // would give way, non-nil here because keep=1 is already in the jar. Returning 0 refuses the
    // new cookie.
    fJar.fAcceptProc = [](THTTPCookieJar*, tova_handle fresh, tova_handle* io_matching, tova_handle*, tova_handle*) {
        THTTPCookieEntry e;
        EXPECT_TRUE(THTTPCookieJar_Entry(fresh, &e));
        EXPECT_TRUE(*io_matching);
        return e.fValueLength == 1 ? 1 : 0;
    };
    // Refusal by the hook is not an error to the caller: the result is 0 and keep=1 stays.
    EXPECT_EQ(Set("http://a.com/", "keep=22"), 0);
    EXPECT_EQ(List(), std::vector<std::string>{"a.com / keep=1 0"});
    EXPECT_EQ(Set("http://a.com/", "keep=3"), 0);
    EXPECT_EQ(List(), std::vector<std::string>{"a.com / keep=3 0"});
}

// Storing, building the Cookie value and saving are each run with allocations failing. A run that
// fails has to leave the jar's cookies as they were.
TEST_F(CookieJarTest, WithoutMemoryNothingChanges)
{
    ASSERT_EQ(Set("http://a.com/", "x=1"), 0);
    ASSERT_EQ(Set("http://a.com/", "y=2"), 0);
    const std::vector<std::string> before = List();
    Tova2FailEachAllocation(
        [&] {
            const TURLString url = FixedString_NewCS("http://a.com/");
            if (!url)
                return false;
            // Calls the parser directly and not through Set, whose EXPECT on the URL string would
            // report the intended allocation failure as a failed test.
            const int32_t r = THTTPCookieJar_ParseSetCookie(&fJar, url, "z=3", 3);
            (void)TFixedString_Delete(url);
            // A run that got through leaves the jar empty, so the next part stores x=1 anew.
            if (r == 0)
                THTTPCookieJar_Clear(&fJar);
            return r == 0;
        },
        [&] { EXPECT_EQ(List(), before); });
    THTTPCookieJar_Clear(&fJar);
    ASSERT_EQ(Set("http://a.com/", "x=1"), 0);
    Tova2FailEachAllocation(
        [&] {
            int32_t length = -1;
            const TString s = THTTPCookieJar_MakeCookieString(&fJar, "http://a.com/", 13, tova_false, &length);
            // "x=1" is three bytes; a nil text has to set the length to 0.
            EXPECT_EQ(length, s ? 3 : 0);
            if (s)
                tova2::tova_std_vhandle_free(s);
            return s != tova_vhandle_nil;
        },
        [&] { EXPECT_EQ(List(), std::vector<std::string>{"a.com / x=1 0"}); },
        // The editor may retry a growth that failed with a smaller one.
        [&] {});
    ASSERT_EQ(Set("http://a.com/", "k=v; expires=Fri, 01 Jan 2010 00:00:00 GMT"), 0);
    Tova2FailEachAllocation(
        [&] {
            int32_t length = -1;
            const TString s = THTTPCookieJar_SaveEntries(&fJar, &length);
            // One line of 39 bytes: "a.com", "/" and "1" with their tabs are 10, the date and its
            // tab 25, and "k", tab, "v", LF the last 4. The cookie x=1 has no expiry and is not
            // saved.
            EXPECT_EQ(length, s ? 39 : 0);
            if (s)
                tova2::tova_std_vhandle_free(s);
            return s != tova_vhandle_nil;
        },
        [&] { EXPECT_EQ(List().size(), 2u); }, [&] {});
}

}  // namespace

// One leading dot is skipped, then dots are counted: one is enough before a generic last label,
// two are needed before any other. ".abc.jp" has one and fails, ".x.abc.jp" has two and passes. An
// empty label anywhere refuses the domain, and the last label has to equal a generic name as a
// whole, so "comm" and "xcom" do not count.
TEST(CookieDomainTest, OldestHandsetsCountDotsAfterOneLeadingDot)
{
    const struct {
        const char* domain;
        bool acceptable;
    } rows[] = {
        {".abc.com", true},      {"abc.com", true},       {".com", false},         {"com", false},
        {".abc.jp", false},      {".x.abc.jp", true},     {"x.abc.jp", true},      {".co.uk", false},
        {".a..com", false},      {"..abc.com", false},    {".abc.com.", false},    {"", false},
        {".", false},            {".abc.NAME", true},     {".abc.museum", true},   {".abc.pro", true},
        {".abc.int", true},      {".abc.cc", false},      {"1.2.3.4", true},       {".a.b", false},
        {".abc.comm", false},    {"abc.xcom", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CookieDomain_IsAcceptable(r.domain, Len(r.domain)) != 0, r.acceptable) << r.domain;
    // Only the bytes the length counts: the dot after them is not the domain's.
    EXPECT_FALSE(CookieDomain_IsAcceptable("abc.jp.x", 6));
    // The mirror of the line above: a trailing dot would refuse the domain, but at 8 bytes it lies
    // outside and "a.abc.jp" has its two dots.
    EXPECT_TRUE(CookieDomain_IsAcceptable("a.abc.jp.", 8));
}

// What follows the last dot is compared as a whole and without regard to case. A text without a
// dot is its own last label, so "com" counts, while "x." has an empty one and does not.
TEST(CookieDomainTest, OldestHandsetsGenericNamesAreTheLastLabel)
{
    const struct {
        const char* domain;
        bool generic;
    } rows[] = {
        {"com", true},  {"a.b.COM", true},   {"x.net", true}, {"x.org", true},  {"x.info", true},
        {"x.biz", true}, {"x.name", true},   {"x.aero", true}, {"x.coop", true}, {"x.museum", true},
        {"x.pro", true}, {"x.gov", true},    {"x.edu", true}, {"x.mil", true},  {"x.int", true},
        {"com.jp", false}, {"x.co", false},  {"", false},     {"x.", false},    {"x.comx", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CookieDomain_IsGenericTLD(r.domain, Len(r.domain)) != 0, r.generic) << r.domain;
}

// A leading dot makes no difference for a host below the domain. "xabc.co.jp" ends in the right
// letters but not at a label boundary.
TEST(CookieDomainTest, OldestHandsetsMatchHostsOnLabelBoundaries)
{
    const struct {
        const char* domain;
        const char* host;
        bool match;
    } rows[] = {
        {".abc.co.jp", "www.abc.co.jp", true}, {"abc.co.jp", "www.abc.co.jp", true},
        {"abc.co.jp", "xabc.co.jp", false},    {"ABC.Co.JP", "www.abc.co.jp", true},
        {"", "", true},                        {"", "a.com", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(CookieDomain_Matches(r.domain, Len(r.domain), r.host, Len(r.host)) != 0, r.match)
            << r.domain << " / " << r.host;
}

// Every value goes through both rules, with the expected result picked by column. The rows where
// the columns differ are the reason for the switch; the last row names no domain and passes under
// both.
TEST_F(CookieJarTest, OldestHandsetsRefuseATwoLabelCountryDomain)
{
    const struct {
        const char* url;
        const char* value;
        int32_t master;  // the result under each rule
        int32_t oldest;
    } rows[] = {
        // Two labels under a country code: the master's table takes a long
        // second-level label, the oldest handsets want a third.
        {"http://www.abc.jp/", "a=1; domain=.abc.jp", 0, TOVA_E_INVAL},
        {"http://www.x.abc.jp/", "a=1; domain=.x.abc.jp", 0, 0},
        // "name" sites sit a level down in the master's table only.
        {"http://www.abc.name/", "a=1; domain=.abc.name", TOVA_E_INVAL, 0},
        {"http://www.abc.com/", "a=1; domain=.abc.com", 0, 0},
        {"http://www.abc.com/", "a=1; domain=.xyz.com", TOVA_E_INVAL, TOVA_E_INVAL},
        {"http://www.abc.com/", "a=1; domain=.abc..com", TOVA_E_INVAL, TOVA_E_INVAL},
        {"http://www.abc.com/", "a=1", 0, 0},
    };
    for (const int32_t rules : {TOVA_HTTPCOOKIE_DOMAINS_MASTER, TOVA_HTTPCOOKIE_DOMAINS_OLDEST})
        for (const auto& r : rows) {
            // The jar is emptied per row, so a count of one means that this very cookie was
            // stored.
            THTTPCookieJar_Clear(&fJar);
            fJar.fDomainRules = rules;
            const int32_t expected = rules == TOVA_HTTPCOOKIE_DOMAINS_OLDEST ? r.oldest : r.master;
            EXPECT_EQ(Set(r.url, r.value), expected) << rules << " " << r.value;
            EXPECT_EQ(List().size(), expected == 0 ? 1u : 0u) << rules << " " << r.value;
        }
}

TEST_F(CookieJarTest, OldestHandsetsSendADomainCookieToEachHostInIt)
{
    // The rule set stays in force for the whole test, for storing and for matching the hosts
    // below.
    fJar.fDomainRules = TOVA_HTTPCOOKIE_DOMAINS_OLDEST;
    ASSERT_EQ(Set("http://www.abc.co.jp/", "a=1; domain=.abc.co.jp; path=/"), 0);
    EXPECT_EQ(Cookies("http://mail.abc.co.jp/"), "a=1");
    EXPECT_EQ(Cookies("http://MAIL.ABC.CO.JP/"), "a=1");
    EXPECT_EQ(Cookies("http://xabc.co.jp/"), "");
}
