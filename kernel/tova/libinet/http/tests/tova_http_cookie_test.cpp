// Cookie store and public domain-name table: what is stored from Set-Cookie
// values, what each request is sent, eviction, and the saved text lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tova/libinet/http/tova_http_cookie.h"
#include "tova/libtova/testing/tova_test_date.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Drives the cookie store through its C calls and checks the result codes, the entries held and
// the texts it sends and saves. The fixture fixes the clock, fills a small public-domain table and
// builds a fresh store on it for each CookieTest case. Set feeds in one Set-Cookie value, Sent and
// Saved copy the store's answers into plain strings, and Count and Find read the entry list
// itself. That list runs from the least recently used cookie at the head to the latest at the
// tail, and the expected texts depend on this order.
class CookieTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        // With the clock held in 2009, an expiry in 2004 is past while those in 2010, 2020 and
        // 2037 are still ahead, whatever the day the tests run.
        TovaTestDate::Set(2009, 4, 1, 12, 0, 0);
        // The table comes first because the store is given its address; TearDown finalizes the two
        // in the opposite order.
        ASSERT_TRUE(PublicDomainTable_Initialize(&fTable));
        for (const char* name : {"co.jp", "ne.jp", "or.jp"})
            ASSERT_EQ(PublicDomainTable_Add(&fTable, name, int32_t(strlen(name)), TOVA_PUBLICDOMAIN_EXACT), 0);
        // The wildcard makes names directly under tokyo.jp public, and the exception takes
        // metro.tokyo.jp out again. So x.tokyo.jp is refused as a cookie domain, while
        // metro.tokyo.jp and a.metro.tokyo.jp are accepted.
        ASSERT_EQ(PublicDomainTable_Add(&fTable, "tokyo.jp", 8, TOVA_PUBLICDOMAIN_WILDCARD), 0);
        ASSERT_EQ(PublicDomainTable_Add(&fTable, "metro.tokyo.jp", 14, TOVA_PUBLICDOMAIN_EXCEPTION), 0);
        for (const char* name : {"jp", "com", "net", "org"})
            ASSERT_EQ(PublicDomainTable_Add(&fTable, name, int32_t(strlen(name)), TOVA_PUBLICDOMAIN_TOPLEVEL), 0);
        // Limits of 1000 cookies in all, 20 for one domain and 4096 characters for one cookie, in
        // the order SetLimits takes them too.
        ASSERT_TRUE(THTTPCookieStore_Initialize(&fStore, 1000, 20, 4096, &fTable));
        fStore.fCookieMode = TOVA_HTTP_COOKIE_MODE_ACCEPT;
    }
    void TearDown() override
    {
        THTTPCookieStore_Finalize(&fStore);
        PublicDomainTable_Finalize(&fTable);
        TovaTankTest::TearDown();
    }
    int32_t Set(const std::string& url, const std::string& value)
    {
        return THTTPCookieStore_HandleSetCookie(&fStore, url.data(), int32_t(url.size()), value.data(),
            int32_t(value.size()));
    }
    // Not a pure query: sending counts as use and moves the cookies sent to the tail, which
    // changes later eviction and the order of later answers. A null handle becomes "(none)", which
    // means no matching cookie here and failed memory in the tests that make allocations fail.
    std::string Sent(const std::string& url, bool secure = false)
    {
        int32_t length = 0;
        TString s = THTTPCookieStore_MakeCookiesString(&fStore, url.data(), int32_t(url.size()), secure, &length);
        if (!s)
            return "(none)";
        std::string out;
        {
            // The inner block ends the lock before the handle is freed; the text is taken by its
            // length.
            TovaLocked<const char, TString> text(s);
            out.assign(text.get(), size_t(length));
        }
        tova_std_vhandle_free(s);
        return out;
    }
    // The saved lines of the store.
    std::string Saved()
    {
        int32_t length = 0;
        // For use while memory lasts: the test with failing allocations calls SaveEntries itself
        // so that it can look for a null handle.
        TString saved = THTTPCookieStore_SaveEntries(&fStore, &length);
        std::string text;
        {
            TovaLocked<const char, TString> t(saved);
            text.assign(t.get(), size_t(length));
        }
        tova_std_vhandle_free(saved);
        return text;
    }
    // Walks the list without touching its order, so it can stand between two steps of an eviction
    // test.
    int Count() const
    {
        int n = 0;
        for (const THTTPCookieEntry* e = fStore.fHead; e; e = e->fNext)
            ++n;
        return n;
    }
    // Compares names only and returns the first match from the head, so a test with the same name
    // under several domains reads fHead instead. The pointer belongs to the store and is good only
    // while the entry stays in the list.
    const THTTPCookieEntry* Find(const std::string& name) const
    {
        for (const THTTPCookieEntry* e = fStore.fHead; e; e = e->fNext)
            if (name == e->fName)
                return e;
        return nullptr;
    }

    PublicDomainTable fTable{};
    THTTPCookieStore fStore{};
};

TEST_F(CookieTest, PublicDomainsCannotCarryCookies)
{
    struct Row {
        const char* domain;
        int32_t expect;
    };
    // A 1 means that the domain may carry cookies. com is a listed top level and de is not, which
    // is why example.com passes and example.de fails. Letter case makes no difference, and an
    // empty label, as in a..b.jp, is refused.
    const Row rows[] = {{"example.co.jp", 1}, {"co.jp", 0},        {".co.jp", 0},           {"jp", 0},
                        {"example.de", 0},    {"example.com", 1},  {"Example.CO.JP", 1},    {"x.tokyo.jp", 0},
                        {"tokyo.jp", 0},      {"metro.tokyo.jp", 1}, {"a.metro.tokyo.jp", 1}, {"a..b.jp", 0},
                        {"..a.jp", 0},        {"", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.domain);
        EXPECT_EQ(PublicDomainTable_IsCookieDomain(&fTable, row.domain, int32_t(strlen(row.domain))), row.expect);
    }
    // The public test itself, which the script bindings ask as well: 1 public, 0 not.
    struct Public {
        const char* domain;
        const char* top;
        int32_t expect;
    };
    // Not simply the opposite of the rows above: a bare jp is not public here, yet it cannot carry
    // a cookie there either. The empty name counts as public.
    const Public publics[] = {{"example.de", "de", 1}, {"co.jp", "jp", 1},          {"x.tokyo.jp", "jp", 1},
                              {"tokyo.jp", "jp", 1},   {"metro.tokyo.jp", "jp", 0}, {"example.com", "com", 0},
                              {"jp", "jp", 0},         {"", "", 1}};
    for (const Public& row : publics) {
        SCOPED_TRACE(row.domain);
        EXPECT_EQ(PublicDomainTable_IsPublic(&fTable, row.domain, int32_t(strlen(row.domain)), row.top,
                      int32_t(strlen(row.top))),
            row.expect);
    }
    EXPECT_EQ(PublicDomainTable_Add(&fTable, "co.jp", 5, TOVA_PUBLICDOMAIN_EXACT), 0) << "a duplicate is kept once";
    EXPECT_EQ(PublicDomainTable_Add(&fTable, "x.jp", 4, 4), TOVA_E_INVAL);
}

TEST_F(CookieTest, WhatIsStoredFromASetCookieValue)
{
    // Rows that expect nothing stored end after the nil cookie; the fields left out are zero and
    // are not read.
    struct Row {
        const char* name;
        std::string url;
        std::string value;
        const char* cookie;  // name to look up, nil: nothing stored
        const char* expect_value;
        const char* domain;
        const char* path;
        uint32_t flags;
    };
    // Flags of 0 on a row with an Expires mean that the date was not taken and the cookie is kept
    // without one. A value without an equals sign is stored under the empty name, hence the lookup
    // of "". The default path runs up to the last slash of the URL's path, so /y/z gives /y/. In
    // the last row ad.com does end the text bad.com, but not at a dot, so it is no parent domain.
    const Row rows[] = {
        {"a 0x80 byte", "http://h.com/", "a=1\x80", nullptr},
        {"a control byte", "http://h.com/", "a=1\x01", nullptr},
        {"another scheme", "ftp://h.com/", "a=1", nullptr},
        {"Max-Age is ignored", "http://h.com/", "a=1; max-age=0", "a", "1", "h.com", "/", 0},
        {"the 29-character Expires", "http://h.com/", "a=1; Expires=Fri, 31-Dec-2037 23:59:59 GMT", "a", "1", "h.com",
         "/", TOVA_HTTPCOOKIE_VALID_EXPIRES},
        {"Expires with the weekday written out", "http://h.com/", "a=1; expires=Friday, 31-Dec-2037 23:59:59 GMT", "a",
         "1", "h.com", "/", 0},
        {"no equals sign", "http://h.com/", "abc", "", "abc", "h.com", "/", 0},
        {"blanks around name and value", "http://h.com/", " n = v ; path=/", "n", "v", "h.com", "/",
         TOVA_HTTPCOOKIE_PATH},
        {"version-0 Path is not compared", "http://h.com/y/z", "p=1; path=/x", "p", "1", "h.com", "/x",
         TOVA_HTTPCOOKIE_PATH},
        {"default path", "http://h.com/y/z", "q=1", "q", "1", "h.com", "/y/", 0},
        {"Domain above the host", "http://w.example.com/", "d=1; domain=.example.com; secure", "d", "1",
         ".example.com", "/", TOVA_HTTPCOOKIE_DOMAIN | TOVA_HTTPCOOKIE_SECURE},
        {"Domain of another site", "http://w.example.com/", "e=1; domain=example.org", nullptr},
        {"Domain of a public name", "http://w.example.co.jp/", "f=1; domain=.co.jp", nullptr},
        {"Domain equal to the host", "http://w.example.de/", "g=1; domain=w.example.de", "g", "1", "w.example.de",
         "/", TOVA_HTTPCOOKIE_DOMAIN},
        {"Domain ending the host without a label", "http://bad.com/", "h=1; domain=ad.com", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Find and Count look at the whole list, so an entry left by the row before would upset
        // both.
        THTTPCookieStore_ClearEntries(&fStore);
        // The answer is 0 for a dropped cookie as well; only the list tells the two cases apart.
        EXPECT_EQ(Set(row.url, row.value), 0);
        const THTTPCookieEntry* e = row.cookie ? Find(row.cookie) : nullptr;
        if (!row.cookie) {
            EXPECT_EQ(Count(), 0);
            continue;
        }
        // Has to be an ASSERT, as the next lines read through the pointer.
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->fValue, row.expect_value);
        EXPECT_STREQ(e->fDomain, row.domain);
        EXPECT_STREQ(e->fPath, row.path);
        EXPECT_EQ(e->fFlag, row.flags);
    }
}

TEST_F(CookieTest, CookiesGoOnlyToTheirDomainsAndPaths)
{
    // The paths differ in length and the cookies are stored in another order than they are sent,
    // so that sorting by path shows.
    Set("http://w.example.com/a/b/c", "short=1; path=/a");
    Set("http://w.example.com/a/b/c", "long=2; path=/a/b");
    Set("http://w.example.com/", "wide=3; domain=.example.com");
    Set("http://w.example.com/", "safe=4; secure");
    // The longest path goes first: /a/b, then /a, then the / of wide. safe is held back because
    // this request is not secure.
    EXPECT_EQ(Sent("http://w.example.com/a/b/x"), "long=2; short=1; wide=3");
    // Both have the path /, so list order decides. The request before moved long, short and wide
    // to the tail, which left safe ahead of wide.
    EXPECT_EQ(Sent("https://w.example.com/", true), "safe=4; wide=3") << "equal paths in the order of use";
    EXPECT_EQ(Sent("http://other.example.com/a/b"), "wide=3");
    EXPECT_EQ(Sent("http://w.example.com/ab"), "wide=3") << "/a does not take /ab";
    // A domain has to match the end of the host, starting at a label. Here .example.com sits in
    // the middle of the host, and in the next check ample.com is only the end of the word example.
    EXPECT_EQ(Sent("http://xw.example.com.evil.test/a/b"), "(none)");
    EXPECT_EQ(Sent("http://ample.com/"), "(none)");
    EXPECT_EQ(fStore.fTail, Find("wide")) << "sending counts as use";
}

TEST_F(CookieTest, LimitsEvictTheLeastRecentlyUsed)
{
    // 21 cookies of one domain against the limit of 20.
    for (int i = 1; i <= 21; ++i)
        Set("http://d.com/", "c" + std::to_string(i) + "=v");
    EXPECT_EQ(Count(), 20);
    EXPECT_EQ(Find("c1"), nullptr) << "the 21st cookie of a domain evicts its least recently used";
    EXPECT_NE(Find("c2"), nullptr);

    THTTPCookieStore_ClearEntries(&fStore);
    // Now 3 cookies in all and 16 characters for one. Four hosts with one cookie each stay far
    // below the limit for a domain, so only the overall limit can evict.
    THTTPCookieStore_SetLimits(&fStore, 3, 20, 16);
    for (const char* host : {"a.com", "b.com", "c.com", "d.com"})
        Set(std::string("http://") + host + "/", std::string("n=") + host);
    EXPECT_EQ(Count(), 3);
    EXPECT_STREQ(fStore.fHead->fValue, "b.com") << "the overall least recently used went";
    // The value alone has 20 characters against the limit of 16. The call answers 0 all the same,
    // and the stored n=b.com keeps its value and its place.
    EXPECT_EQ(Set("http://b.com/", "n=" + std::string(20, 'x')), 0);
    EXPECT_STREQ(fStore.fHead->fValue, "b.com") << "an overlong cookie leaves its twin untouched";
    EXPECT_EQ(Set("http://b.com/", "n=gone; expires=Thu, 01-Jan-2004 00:00:00 GMT"), 0);
    EXPECT_EQ(Count(), 2) << "an expired twin deletes the stored cookie";
    // Name and value are counted: n with c.com and n with d.com make 6 characters each.
    EXPECT_EQ(fStore.fTotalCookiesLen, 12);
    // A lower total evicts at once. One cookie of 6 characters just fits the new total, so one of
    // the two stays.
    THTTPCookieStore_SetMaxTotalLen(&fStore, 6);
    EXPECT_EQ(Count(), 1);
    THTTPCookieStore_SetMaxTotalLen(&fStore, 0);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Set("http://b.com/", "n=1"), 0);
    EXPECT_EQ(Count(), 0) << "a total length of 0 holds no cookie";
}

// The entry procedure hears of every cookie as it comes and goes (replaced,
// deleted by an expired twin, evicted, cleared) and reads it through a pin.
TEST_F(CookieTest, TheEntryProcedureHearsOfEachCookieAddedAndRemoved)
{
    // Passed as the user pointer, since the procedure captures nothing and needs both the store,
    // to lock the entry, and the log.
    struct Heard {
        THTTPCookieStore* fStore;
        std::string fLog;
    } heard{&fStore, ""};
    THTTPCookieStore_SetEntryProc(&fStore, [](THTTPCookieEntry* entry, int32_t removed, void* user) {
        auto* h = static_cast<Heard*>(user);
        const THTTPCookieEntry* e = THTTPCookieStore_LockEntry(h->fStore, entry);
        h->fLog += std::string(removed ? "-" : "+") + e->fName + "=" + e->fValue + " ";
        THTTPCookieStore_UnlockEntry(h->fStore, entry);
    }, &heard);
    // Two cookies in all, so that the third host below forces an eviction.
    THTTPCookieStore_SetLimits(&fStore, 2, 20, 4096);
    Set("http://h.com/", "a=1");
    Set("http://h.com/", "a=2");
    Set("http://h.com/", "a=x; expires=Thu, 01-Jan-2004 00:00:00 GMT");
    Set("http://h.com/", "b=1");
    Set("http://g.com/", "c=1");
    Set("http://f.com/", "d=1");
    THTTPCookieStore_ClearEntries(&fStore);
    // Replacing a=1 is heard as its removal and then the arrival of a=2. The expired twin gives
    // only the removal of a=2, as it is not stored itself. b and c fill the two places, so b is
    // removed before d is added, and clearing then goes from the head: c, d.
    EXPECT_EQ(heard.fLog, "+a=1 -a=1 +a=2 -a=2 +b=1 +c=1 -b=1 +d=1 -c=1 -d=1 ");
    // heard ends with this function, but the store lives on until TearDown, so the pointer to it
    // is taken back first.
    THTTPCookieStore_SetEntryProc(&fStore, nullptr, nullptr);
}

// The store hook may veto a cookie or choose what storing it evicts; a
// handler of parsed cookies replaces the store's own checks and storing.
TEST_F(CookieTest, TheStoreHookAndTheCookieHandlerStandInForTheStoresSteps)
{
    // Static, so that a hook without captures can read them. They keep their values between runs,
    // which is why veto is set again before the first cookie.
    static bool veto;
    static std::string spare;  // the name of the entry the hook has evicted instead
    fStore.fStoreHook = [](THTTPCookieStore* store, THTTPCookieEntry*, THTTPCookieEntry**,
                           THTTPCookieEntry**, THTTPCookieEntry** io_oldest_of_domain) -> tova_bool {
        if (veto)
            return tova_false;
        // The store passes in the entry it means to evict for the domain, and the hook swaps it
        // only if there is one. With spare naming no stored entry the store's own choice stands.
        for (THTTPCookieEntry* e = store->fHead; e; e = e->fNext)
            if (*io_oldest_of_domain && spare == e->fName)
                *io_oldest_of_domain = e;
        return tova_true;
    };
    // Two cookies for one domain, so that the third one, c, needs an eviction.
    THTTPCookieStore_SetLimits(&fStore, 1000, 2, 4096);
    veto = false;
    Set("http://h.com/", "a=1");
    veto = true;
    Set("http://h.com/", "a=2");
    Set("http://h.com/", "b=1");
    // Without the veto this expired twin would delete the stored a.
    Set("http://h.com/", "a=x; expires=Thu, 01-Jan-2004 00:00:00 GMT");
    EXPECT_EQ(Sent("http://h.com/"), "a=1") << "a vetoed cookie replaces, adds and deletes nothing";
    veto = false;
    Set("http://h.com/", "b=1");
    // a is the older entry here: the check above sent it, and b was stored after that. Left to
    // itself the store would evict a for c.
    spare = "b";
    Set("http://h.com/", "c=1");
    EXPECT_EQ(Sent("http://h.com/"), "a=1; c=1") << "the domain's entry the hook named is evicted";
    fStore.fStoreHook = nullptr;

    struct Handled {
        std::string fCookies;
        bool fTimed = false;
        int32_t fAnswer = TOVA_E_OK;
    } handled;
    // Reaches the handler as its user pointer, so the answer can be changed between calls without
    // setting the handler again.
    fStore.fHandleUser = &handled;
    fStore.fHandleReceivedCookieProc = [](THTTPCookieStore*, THTTPCookie* cookie, const TTime* now,
                                          void* user) -> int32_t {
        auto* h = static_cast<Handled*>(user);
        // Name and value are pieces with a length, so they are copied by that length and not as
        // terminated strings.
        h->fCookies += std::string(cookie->fName.s, size_t(cookie->fName.len)) + "=" +
                       std::string(cookie->fValue.s, size_t(cookie->fValue.len)) + " ";
        h->fTimed = now != nullptr;
        return h->fAnswer;
    };
    THTTPCookieStore_ClearEntries(&fStore);
    EXPECT_EQ(Set("http://h.com/", "d=4; path=/x"), TOVA_E_OK);
    // Of the two failures only the lack of memory reaches the caller; TOVA_E_INVAL from the
    // handler turns into TOVA_E_OK.
    handled.fAnswer = TOVA_E_NOMEM;
    EXPECT_EQ(Set("http://h.com/", "e=5"), TOVA_E_NOMEM);
    handled.fAnswer = TOVA_E_INVAL;
    EXPECT_EQ(Set("http://h.com/", "f=6"), TOVA_E_OK) << "a refused cookie is dropped without a word";
    EXPECT_EQ(handled.fCookies, "d=4 e=5 f=6 ");
    EXPECT_TRUE(handled.fTimed);
    EXPECT_EQ(Count(), 0) << "the handler stores what it wants itself";
    fStore.fHandleReceivedCookieProc = nullptr;
}

TEST_F(CookieTest, SavedLinesLoadBackAndKeepTheirTail)
{
    // No Path attribute, so the cookie gets the default path /p/ and its flags lack the path bit.
    Set("http://h.com/p/q", "kept=yes; expires=Tue, 05-Jan-2010 11:03:44 GMT");
    Set("http://h.com/", "paths=1; path=/x; expires=Wed, 06-Jan-2010 00:00:00 GMT");
    Set("http://h.com/", "session=1");
    const std::string text = Saved();
    // The fields are domain, path, flags, expiry, name and value. The flags read 1 with an expiry
    // alone and 9 when a Path was given as well. session has no expiry and is left out.
    EXPECT_EQ(text, "h.com\t/p/\t1\t05 Jan 2010 11:03:44 GMT\tkept\tyes\n"
                    "h.com\t/x\t9\t06 Jan 2010 00:00:00 GMT\tpaths\t1\n");

    THTTPCookieStore_ClearEntries(&fStore);
    // Adds a line whose value holds a TAB, and a line cut off in its date with no line end. The
    // value is the last field, so the second TAB stays part of it: a, TAB, b.
    const std::string with_tab = text + "h.com\t/\t1\t06 Jan 2010 00:00:00 GMT\ttab\ta\tb\nh.com\t/\t1\t06 Jan 2010";
    // The cut-off line does not count as an error; the load still answers true.
    EXPECT_TRUE(THTTPCookieStore_LoadEntries(&fStore, with_tab.data(), int32_t(with_tab.size())));
    EXPECT_EQ(Count(), 3) << "the last line without its end is not read";
    EXPECT_STREQ(Find("kept")->fPath, "/p/");
    EXPECT_STREQ(Find("tab")->fValue, "a\tb");
    // /x is longer than /, so paths goes before tab; kept belongs to /p/ and does not match.
    EXPECT_EQ(Sent("http://h.com/x"), "paths=1; tab=a\tb");
    EXPECT_FALSE(THTTPCookieStore_LoadEntries(&fStore, "h.com\t/\tno tabs\n", 16));
    const std::string injected = "h.com\t/\t1\t06 Jan 2010 00:00:00 GMT\tx\t1\rX-Injected: 1\n";
    EXPECT_FALSE(THTTPCookieStore_LoadEntries(&fStore, injected.data(), int32_t(injected.size())));
    EXPECT_EQ(Find("x"), nullptr) << "a line end in a saved value is refused";

    // KeepTail moves both of these, so each call below works on what the one before left.
    const char* p = text.data();
    int32_t n = int32_t(text.size());
    EXPECT_FALSE(HTTPCookie_KeepTail(-1, &p, &n));
    EXPECT_FALSE(HTTPCookie_KeepTail(int32_t(text.size()), &p, &n)) << "a text that fits is not cut";
    // One byte too many costs the whole first line, not one byte: the cut falls at a line start,
    // so what is kept can still be loaded.
    EXPECT_TRUE(HTTPCookie_KeepTail(int32_t(text.size()) - 1, &p, &n));
    EXPECT_EQ(std::string(p, size_t(n)), "h.com\t/x\t9\t06 Jan 2010 00:00:00 GMT\tpaths\t1\n");
    // A limit of 0 leaves nothing, unlike the -1 above, which cuts nothing.
    EXPECT_TRUE(HTTPCookie_KeepTail(0, &p, &n));
    EXPECT_EQ(n, 0);
}

// A saved line is cut at its TABs: a cookie whose domain, path or name
// holds one would read back as another cookie, so it is kept for this run only.
TEST_F(CookieTest, ATabOutsideTheValueNeverReadsBackAsAnotherCookie)
{
    struct Row {
        const char* name;
        std::string url;
        std::string value;
    };
    const Row rows[] = {
        {"name", "http://h.com/", "a\tb=1; expires=Fri, 31-Dec-2037 23:59:59 GMT"},
        {"path", "http://h.com/", "c=1; path=/x\ty; expires=Fri, 31-Dec-2037 23:59:59 GMT"},
        {"domain", "http://h\t.com/", "d=1; expires=Fri, 31-Dec-2037 23:59:59 GMT"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        THTTPCookieStore_ClearEntries(&fStore);
        // An ordinary cookie beside the odd one shows that saving skips a single entry and does
        // not give up.
        Set("http://h.com/", "plain=1; expires=Fri, 31-Dec-2037 23:59:59 GMT");
        Set(row.url, row.value);
        // Both are stored: a TAB is no reason to refuse a cookie, only to leave it out of the
        // saved text.
        ASSERT_EQ(Count(), 2);
        // The date is written anew from the stored time, with blanks for the dashes and without
        // the weekday.
        EXPECT_EQ(Saved(), "h.com\t/\t1\t31 Dec 2037 23:59:59 GMT\tplain\t1\n");
    }
}

TEST_F(CookieTest, EditedLinesNeverSpoilTheNextLoad)
{
    // Lines as a hand-edited cookie file may hold them: each good line
    // survives a bad one beside it, and whatever is saved loads back.
    struct Row {
        const char* name;
        std::string line;
        bool loads;
        const char* saved;  // the expiry as saved again, nullptr: not kept
    };
    // A year past 9999 does not make a line bad. The expiry is brought down to the last second of
    // 9999, so the line loads and is saved with that date; no date, or too few fields, loses the
    // line.
    const Row rows[] = {
        {"the last year that can be written", "h.com\t/\t1\t31 Dec 9999 23:59:59 GMT\ta\t1\n", true,
         "31 Dec 9999 23:59:59 GMT"},
        {"a year past 9999", "h.com\t/\t1\t01 Jan 10000 00:00:00 GMT\ta\t1\n", true, "31 Dec 9999 23:59:59 GMT"},
        {"a year far past 9999", "h.com\t/\t1\t01 Jan 99999 12:00:00 GMT\ta\t1\n", true,
         "31 Dec 9999 23:59:59 GMT"},
        {"no date", "h.com\t/\t1\tsoon\ta\t1\n", false, nullptr},
        {"too few fields", "h.com\t/\t1\n", false, nullptr},
    };
    // One good line on each side, so that a reader stopping at the bad line would miss after, and
    // one undoing the load would miss before.
    const std::string before = "b.com\t/\t1\t05 Jan 2010 11:03:44 GMT\tbefore\t1\n";
    const std::string after = "c.com\t/\t1\t05 Jan 2010 11:03:44 GMT\tafter\t1\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        THTTPCookieStore_ClearEntries(&fStore);
        const std::string text = before + row.line + after;
        // One bad line makes the whole load answer false although its neighbours are stored, so
        // false does not mean an empty store.
        EXPECT_EQ(THTTPCookieStore_LoadEntries(&fStore, text.data(), int32_t(text.size())), row.loads ? tova_true : tova_false);
        EXPECT_NE(Find("before"), nullptr);
        EXPECT_NE(Find("after"), nullptr) << "a bad line loses only itself";
        EXPECT_EQ(Find("a") != nullptr, row.saved != nullptr);
        const std::string again = Saved();
        if (row.saved) {
            EXPECT_NE(again.find(std::string("\t") + row.saved + "\ta\t1\n"), std::string::npos) << again;
        }
        // Emptied again so that the count below comes from the saved text alone: before and after,
        // and a where it was kept.
        THTTPCookieStore_ClearEntries(&fStore);
        EXPECT_TRUE(THTTPCookieStore_LoadEntries(&fStore, again.data(), int32_t(again.size()))) << again;
        EXPECT_EQ(Count(), row.saved ? 3 : 2) << again;
    }
}

// The BREK08-2nd handsets' rules, beside the master's on the same values:
// any scheme and any bytes, any Expires date the date parser reads, and a
// Domain judged by its labels, not by the public-suffix lists.
TEST_F(CookieTest, TheOlderRulesBesideTheMasters)
{
    // One value, two verdicts. -1 cannot be mistaken for flags, as 0 already stands for a cookie
    // stored without a flag.
    struct Row {
        const char* name;
        const char* url;
        const char* value;
        int master;  // -1 not stored, else the stored cookie's flags
        int older;
    };
    const int kDomain = TOVA_HTTPCOOKIE_DOMAIN;
    // Under jp the older rule looks at the label before it: with two letters a third label is
    // needed, so ab.jp is refused, even as the host itself, while x.ab.jp and example.jp pass. The
    // master asks the fixture's table, where jp is a top level and uk does not appear. An Expires
    // that cannot be read still leaves a stored cookie, with flags 0, under both rules.
    const Row rows[] = {
        {"a file: URL", "file:///C:/p.html", "a=1", -1, 0},
        {"a 0x80 byte", "http://h.com/", "a=1\x80", -1, 0},
        {"a control byte", "http://h.com/", "a=1\x01", -1, 0},
        {"Expires with a day name and two-digit year", "http://h.com/", "a=1; expires=Friday, 31-Dec-25 23:59:59 GMT",
         0, TOVA_HTTPCOOKIE_VALID_EXPIRES},
        {"an unreadable Expires", "http://h.com/", "a=1; expires=soon", 0, 0},
        {"two labels under com, capitals", "http://w.example.com/", "a=1; domain=.Example.COM", kDomain, kDomain},
        {"two labels under uk", "http://w.co.uk/", "a=1; domain=.co.uk", -1, -1},
        {"three labels under uk", "http://w.site.co.uk/", "a=1; domain=.site.co.uk", -1, kDomain},
        {"two labels under jp, two letters first", "http://w.ab.jp/", "a=1; domain=.ab.jp", kDomain, -1},
        {"the same as the host", "http://ab.jp/", "a=1; domain=ab.jp", kDomain, -1},
        {"three labels under jp, two letters between", "http://w.x.ab.jp/", "a=1; domain=x.ab.jp", kDomain, kDomain},
        {"two labels under jp, seven letters first", "http://w.example.jp/", "a=1; domain=.example.jp", kDomain,
         kDomain},
        {"a trailing dot", "http://w.example.com./", "a=1; domain=example.com.", -1, -1},
    };
    for (const Row& row : rows) {
        for (const bool older : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (older ? " (older)" : " (master)"));
            THTTPCookieStore_ClearEntries(&fStore);
            // Only this one bit changes; the other options stay as the store set them up, so a
            // difference between the two runs comes from the rules.
            fStore.fOptions = older ? (fStore.fOptions | TOVA_HTTPCOOKIE_OPT_OLDER)
                                    : (fStore.fOptions & ~uint32_t(TOVA_HTTPCOOKIE_OPT_OLDER));
            EXPECT_EQ(Set(row.url, row.value), 0);
            const THTTPCookieEntry* e = Find("a");
            const int expected = older ? row.older : row.master;
            EXPECT_EQ(e ? int(e->fFlag) : -1, expected);
        }
    }
}

// Cookies with a version attribute: the older handsets count a Domain's
// labels here too, and never waive its leading dot.
TEST_F(CookieTest, VersionedCookiesUnderTheOlderRules)
{
    struct Row {
        const char* url;
        const char* value;
        uint32_t options;  // besides the version being read
        int master;        // -1 not stored, else the stored cookie's flags
        int older;
    };
    // Both flags are expected: the Domain attribute was taken, and the version was read from the
    // value.
    const int kStored = TOVA_HTTPCOOKIE_DOMAIN | TOVA_HTTPCOOKIE_VERSION1;
    // The last row sets the option that waives the leading dot. The master then takes example.com
    // without one, but the older rules still refuse it.
    const Row rows[] = {
        {"http://w.example.com/", "a=1; version=1; domain=.example.com", 0, kStored, kStored},
        {"http://w.site.co.uk/", "a=1; version=1; domain=.site.co.uk", 0, -1, kStored},
        {"http://w.ab.jp/", "a=1; version=1; domain=.ab.jp", 0, kStored, -1},
        {"http://w.example.com/", "a=1; version=1; domain=example.com", TOVA_HTTPCOOKIE_OPT_V1_NO_DOT, kStored, -1},
    };
    // With the NO_VERSION bit cleared, version=1 takes effect. Taken once before the loop, so that
    // one row's options do not carry over to the next.
    const uint32_t base = fStore.fOptions & ~uint32_t(TOVA_HTTPCOOKIE_OPT_NO_VERSION);
    for (const Row& row : rows) {
        for (const bool older : {false, true}) {
            SCOPED_TRACE(std::string(row.value) + (older ? " (older)" : " (master)"));
            THTTPCookieStore_ClearEntries(&fStore);
            fStore.fOptions = base | row.options | (older ? uint32_t(TOVA_HTTPCOOKIE_OPT_OLDER) : 0u);
            EXPECT_EQ(Set(row.url, row.value), 0);
            const THTTPCookieEntry* e = Find("a");
            EXPECT_EQ(e ? int(e->fFlag) : -1, older ? row.older : row.master);
        }
    }
}

// The option that sends every cookie to the host's procedure is the
// master's: the older handsets ask only in the ask mode.
TEST_F(CookieTest, OnlyTheAskModeAsksTheHostOnTheOlderHandsets)
{
    // Refuses whatever it is asked about, so a cookie that gets stored shows that the procedure
    // was not asked.
    fStore.fReceiveProc = [](THTTPCookieStore*, const char*, const char*, int32_t, void*) -> tova_bool {
        return tova_false;
    };
    fStore.fOptions |= TOVA_HTTPCOOKIE_OPT_ALL_TO_PROC;
    // The mode is still ACCEPT, so it is the option that leads to the procedure; its refusal comes
    // back as TOVA_E_GENERIC.
    EXPECT_EQ(Set("http://h.com/", "a=1"), TOVA_E_GENERIC);
    EXPECT_EQ(Count(), 0);
    fStore.fOptions |= TOVA_HTTPCOOKIE_OPT_OLDER;
    // The same cookie, option and procedure as before, now stored unasked because the older rules
    // pass over the option.
    EXPECT_EQ(Set("http://h.com/", "a=1"), 0);
    EXPECT_EQ(Count(), 1);
    fStore.fCookieMode = TOVA_HTTP_COOKIE_MODE_CONFIRM;
    EXPECT_EQ(Set("http://h.com/", "b=1"), TOVA_E_GENERIC);
    // Unlike a refusal by the procedure, this answers 0, so the unchanged count is what shows that
    // c was dropped.
    fStore.fCookieMode = 2;
    EXPECT_EQ(Set("http://h.com/", "c=1"), 0);
    EXPECT_EQ(Count(), 1) << "another mode ignores the cookie";
}

TEST(CookieDomainLabels, TheOlderRuleCountsTheLabelsTheTopLevelAsksFor)
{
    // One leading dot is passed over, but a second one, an empty label inside or a trailing dot
    // fails. com and museum need two labels, uk and name three. Under jp the length of the label
    // before it decides: ab.jp fails and abc.jp passes. Of the number rows only the one with four
    // parts is taken.
    struct Row {
        const char* domain;
        bool taken;
    } rows[] = {
        {"example.com", true}, {"EXAMPLE.Com", true}, {".example.com", true}, {"..example.com", false},
        {"a..com", false},     {"example.com.", false}, {"com", false},        {"", false},
        {"co.uk", false},      {"site.co.uk", true},   {"ab.jp", false},       {"x.ab.jp", true},
        {"example.jp", true},  {"abc.jp", true},       {"1.2.3.4", true},      {"2.3.4", false},
        {"10.4", false},       {"example.museum", true}, {"site.name", false}, {"my.site.name", true},
    };
    // Works on the text of the domain alone, so this test needs neither the fixture's table nor
    // its store.
    for (const Row& r : rows)
        EXPECT_EQ(HTTPCookie_IsOlderDomain(r.domain, int32_t(strlen(r.domain))) != 0, r.taken) << r.domain;
}

TEST_F(CookieTest, ConfirmModeAsksTheBrowser)
{
    fStore.fCookieMode = TOVA_HTTP_COOKIE_MODE_CONFIRM;
    static int asked;
    // Set apart from the declaration, because a static's initializer runs only once, even if the
    // test is repeated in one process.
    asked = 0;
    fStore.fReceiveProc = [](THTTPCookieStore*, const char*, const char*, int32_t, void*) -> tova_bool {
        ++asked;
        return tova_false;
    };
    EXPECT_EQ(Set("http://h.com/", "a=1"), TOVA_E_GENERIC);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Count(), 0) << "stored only once the user accepts";
}

// A new cookie and one that replaces a stored one's value: a failure stores
// neither and keeps the old value.
TEST_F(CookieTest, ACookieThatCannotBeStoredLeavesTheStoreAsItWas)
{
    ASSERT_EQ(Set("http://www.a.com/", "old=1; path=/"), 0);
    // The rows build on each other: the first adds id beside old, the second gives old a new
    // value, so the count stays at 2. The replaced cookie moves to the tail, which is why id comes
    // first in the last text.
    struct Row {
        const char* name;
        const char* value;
        int count;
        const char* sent;
    } rows[] = {
        {"new", "id=7; domain=a.com; path=/", 2, "old=1; id=7"},
        {"replacing", "old=2; path=/", 2, "id=7; old=2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int before = Count();
        // Taken before the failing attempts. The text shows names, values and order, so it would
        // reveal a half-made replacement that the count cannot.
        const std::string sent = Sent("http://www.a.com/");
        // Declared outside so that the check after a failed attempt can see which code Set gave.
        int32_t result = 0;
        const int failures = TovaFailEachAllocation(
            [&] { return (result = Set("http://www.a.com/", row.value)) == 0; },
            [&] {
                EXPECT_EQ(result, TOVA_E_NOMEM);
                EXPECT_EQ(Count(), before);
                EXPECT_EQ(Sent("http://www.a.com/"), sent);
            });
        // Zero failures would mean that no allocation was made to fail and the checks above never
        // ran.
        EXPECT_GT(failures, 0);
        EXPECT_EQ(Count(), row.count);
        EXPECT_EQ(Sent("http://www.a.com/"), row.sent);
    }
}

// The Cookie header and the saved lines are nil without memory; saved lines
// read back without memory answer false, and the cookies of the lines read
// before go with the store.
TEST_F(CookieTest, TheSentAndSavedTextsAndTheirReadingLeakNothingWithoutMemory)
{
    // Both cookies need an expiry, since one without it is left out of the saved lines that the
    // second half of the test reads back.
    ASSERT_EQ(Set("http://www.a.com/", "one=1; path=/; expires=Wed, 01 Jan 2020 00:00:00 GMT"), 0);
    ASSERT_EQ(Set("http://www.a.com/", "two=2; path=/; expires=Wed, 01 Jan 2020 00:00:00 GMT"), 0);
    // Two stored cookies match this URL, so "(none)" can only mean that memory failed, and the
    // attempt counts as failed.
    std::string sent;
    (void)TovaFailEachAllocation([&] { return (sent = Sent("http://www.a.com/")) != "(none)"; }, [] {});
    EXPECT_EQ(sent, "one=1; two=2");
    std::string saved;
    (void)TovaFailEachAllocation(
        [&] {
            // A null handle is the sign of failure here, and it is tested before the lock and the
            // free.
            int32_t length = 0;
            const TString text = THTTPCookieStore_SaveEntries(&fStore, &length);
            if (!text)
                return false;
            {
                TovaLocked<const char, TString> bytes(text);
                saved.assign(bytes.get(), size_t(length));
            }
            tova_std_vhandle_free(text);
            return true;
        },
        [] {});
    ASSERT_NE(saved, "(none)");
    const int failures = TovaFailEachAllocationAndClear(
        [&] { return THTTPCookieStore_LoadEntries(&fStore, saved.data(), int32_t(saved.size())) != tova_false; },
        [&] { EXPECT_LT(Count(), 2); }, [&] { THTTPCookieStore_ClearEntries(&fStore); });
    EXPECT_GT(failures, 0);
    // After the attempt that succeeds, both cookies are back in the order in which they were
    // saved.
    EXPECT_EQ(Sent("http://www.a.com/"), "one=1; two=2");
}


}  // namespace
