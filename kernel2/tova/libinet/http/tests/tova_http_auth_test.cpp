// The authentication cache: which credentials go where, the two header
// values, and the saved block.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libinet/http/tova_http_auth.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace
{

using namespace tova2;
using namespace tova2::http;

// Gives each test a fresh cache with room for four entries, and helpers that store credentials,
// ask for a header value and save the cache.
class HTTPAuthCacheTest : public Tova2MemoryTest
{
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        THTTPAuthCache_Initialize(&fCache, 4);
    }
    void TearDown() override
    {
        // The cache is finalized before the base class tears down, the reverse of the set-up, so
        // its memory is returned while the base fixture is still in force.
        THTTPAuthCache_Finalize(&fCache);
        Tova2MemoryTest::TearDown();
    }
    // Stores for the server target with one fixed user and password. The two closing flags ask for
    // the user and the password to be kept, which the saving tests depend on.
    THTTPAuthInfo* Store(const char* host, int32_t port, const char* path, const char* realm,
                         int32_t scheme = TOVA_HTTP_AUTH_SCHEME_BASIC, const char* challenge = nullptr)
    {
        return THTTPAuthCache_Store(&fCache, TOVA_HTTP_AUTH_TARGET_SERVER, scheme, host, port, "Aladdin", "open sesame",
                                    path, realm, challenge, true, true);
    }
    std::string Value(int32_t target, const char* host, int32_t port, const char* path, const char* url = "http://h/")
    {
        THTTPAuthInfoId id;
        char* v = THTTPAuthCache_MakeAuthorization(&fCache, target, host, port, path, "GET", url,
                                                   int32_t(std::strlen(url)), &id);
        // No value to send becomes an empty string, so the tests can compare with "" to mean that
        // no credentials went out. The text from the cache belongs to the caller and is freed
        // here.
        std::string s = v ? v : "";
        tova2::tova_std_memory_free(v);
        return s;
    }
    std::vector<uint8_t> Save()
    {
        // The first call, without a buffer, only asks for the size; the second must then fill
        // exactly that many bytes.
        std::vector<uint8_t> block(size_t(THTTPAuthCache_Save(&fCache, nullptr, 0, nullptr)));
        EXPECT_EQ(THTTPAuthCache_Save(&fCache, block.data(), int32_t(block.size()), nullptr), int32_t(block.size()));
        return block;
    }
    THTTPAuthCache fCache;
};

TEST(HTTPAuthPath, RelationOfTwoPaths)
{
    // The relation is that of a to b. "/a/b" is a page directly in "/a/" and so counts as the same
    // place, while "/a/b/c/" is a directory below "/a/b/" and a descendant. "/a/bx" merely begins
    // with the letters of "/a/b" and is unrelated, and case matters. An empty path stands above
    // the others, whereas a null one is unrelated to "/a/".
    struct Case {
        const char *a, *b;
        int32_t relation;
    } cases[] = {
        {nullptr, nullptr, TOVA_HTTP_AUTH_PATH_SAME},
        {"/a/", nullptr, TOVA_HTTP_AUTH_PATH_UNRELATED},
        {"", "", TOVA_HTTP_AUTH_PATH_SAME},
        {"", "/a/", TOVA_HTTP_AUTH_PATH_ANCESTOR},
        {"/a/", "", TOVA_HTTP_AUTH_PATH_DESCENDANT},
        {"/a/", "/a/", TOVA_HTTP_AUTH_PATH_SAME},
        {"/a/", "/b/", TOVA_HTTP_AUTH_PATH_UNRELATED},
        {"/a/b/c/", "/a/b/", TOVA_HTTP_AUTH_PATH_DESCENDANT},
        {"/a/bx", "/a/b", TOVA_HTTP_AUTH_PATH_UNRELATED},
        {"/a/b", "/a/", TOVA_HTTP_AUTH_PATH_SAME},
        {"/a/", "/a/b/", TOVA_HTTP_AUTH_PATH_ANCESTOR},
        {"/A/b/", "/a/", TOVA_HTTP_AUTH_PATH_UNRELATED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tova_http_auth_path_relation(c.a, c.b), c.relation)
            << (c.a ? c.a : "nil") << " " << (c.b ? c.b : "nil");
    // The directory ends at the last slash before the query: "/a/b/" is 5 characters, and the
    // slash in "?x=/y" does not count. A path without a slash has no directory.
    EXPECT_EQ(tova_http_auth_directory_length("/a/b/page?x=/y", 14), 5);
    EXPECT_EQ(tova_http_auth_directory_length("page", 4), 0);
}

TEST(HTTPAuthChallenge, ReadsQuotedAndBareValues)
{
    // Names match without regard to case, but "qop = auth" is not found as "qop=" because of the
    // space before the sign. In the quoted realm neither the comma nor the escaped quote ends the
    // value, and the backslash is kept. The bare FALSE loses the spaces around it, and "domain="
    // is found with an empty value, which differs from not being found.
    const char* params = "Realm=\"a, \\\"b\" , qop = auth,auth-int, nonce=\"n1\", stale=  FALSE  , domain=";
    struct Case {
        const char* name;
        const char* value;  // nil: not found
    } cases[] = {
        {"realm=", "a, \\\"b"}, {"QOP=", nullptr}, {"nonce=", "n1"}, {"stale=", "FALSE"}, {"domain=", ""}, {"opaque=", nullptr}};
    for (const Case& c : cases) {
        const char* v;
        int32_t n;
        const bool found = tova_http_auth_read_challenge(params, int32_t(std::strlen(params)), c.name, &v, &n);
        EXPECT_EQ(found, c.value != nullptr) << c.name;
        // The value is a pointer and a length rather than a terminated string, and it is read only
        // when the search succeeded.
        if (found && c.value) {
            EXPECT_EQ(std::string(v, size_t(n)), c.value) << c.name;
        }
    }
}

TEST_F(HTTPAuthCacheTest, DigestGivesTheWorkedExampleResponse)
{
    // The client nonce is passed in because the response is a hash over it; with a random one the
    // expected text could not be fixed. The uri is the URL without scheme and host, and of the two
    // offered qop values "auth" is the one chosen.
    THTTPAuthInfo* info =
        THTTPAuthCache_Store(&fCache, TOVA_HTTP_AUTH_TARGET_SERVER, TOVA_HTTP_AUTH_SCHEME_DIGEST, "www.nowhere.org", 80,
                             "Mufasa", "Circle Of Life", "/dir/", "testrealm@host.com",
                             "realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                             "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
                             "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"",
                             false, false);
    ASSERT_NE(info, nullptr);
    const char* url = "http://www.nowhere.org/dir/index.html";
    char* v = THTTPAuthCache_DigestValueWithCnonce(info, "GET", url, int32_t(std::strlen(url)), "0a4f113b");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v, "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", "
                    "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", uri=\"/dir/index.html\", "
                    "response=\"6629fae49393a05397450978507c4ef1\", algorithm=MD5, "
                    "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\", qop=auth, "
                    "cnonce=\"0a4f113b\", nc=00000001");
    tova2::tova_std_memory_free(v);
    // The header carried count 1 and the stored count then moved on, so another request with the
    // same nonce would send 2.
    EXPECT_EQ(info->fNC, 2);

    // The server's next nonce restarts the count; without qop there is no cnonce
    // or nc.
    ASSERT_TRUE(THTTPAuthCache_UpdateNextNonce(&fCache, info, "nextnonce=\"x\"", 13));
    // The new nonce has not been used yet, so the count is back at 00000001; carrying on with 2
    // would not fit a fresh nonce.
    v = THTTPAuthCache_DigestValueWithCnonce(info, "GET", url, int32_t(std::strlen(url)), "0a4f113b");
    ASSERT_NE(v, nullptr);
    EXPECT_NE(std::strstr(v, "nonce=\"x\""), nullptr);
    EXPECT_NE(std::strstr(v, "nc=00000001"), nullptr);
    tova2::tova_std_memory_free(v);
    // The same target, scheme, host, port and realm update the entry in place, which is why info
    // can still be used below. The new challenge has neither qop nor opaque, so those parts must
    // vanish from the value.
    THTTPAuthCache_Store(&fCache, TOVA_HTTP_AUTH_TARGET_SERVER, TOVA_HTTP_AUTH_SCHEME_DIGEST, "www.nowhere.org", 80,
                         nullptr, nullptr, "/dir/", "testrealm@host.com", "nonce=\"n\"", false, false);
    // The nonce left from the update above is dropped by hand. The pointer has to be cleared too,
    // or the cache would still reach the freed text.
    tova2::tova_std_memory_free(info->fNextNonce);
    info->fNextNonce = nullptr;
    v = THTTPAuthCache_DigestValueWithCnonce(info, "GET", url, int32_t(std::strlen(url)), "c");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::strstr(v, "cnonce"), nullptr);
    // "nc=" does not occur inside "nonce=" or "cnonce=", so this search can only hit the request
    // count.
    EXPECT_EQ(std::strstr(v, "nc="), nullptr);
    EXPECT_EQ(std::strstr(v, "opaque"), nullptr);
    tova2::tova_std_memory_free(v);
}

TEST_F(HTTPAuthCacheTest, BasicValueIsBase64OfUserColonPassword)
{
    ASSERT_NE(Store("h", 80, "/a/", "r"), nullptr);
    // The encoded text is "Aladdin:open sesame", 19 characters: six groups of three and one left
    // over, which gives 28 characters ending in "==". The page "/a/x" lies in the stored directory
    // "/a/".
    EXPECT_EQ(Value(TOVA_HTTP_AUTH_TARGET_SERVER, "h", 80, "/a/x"), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
}

TEST_F(HTTPAuthCacheTest, CredentialsGoOnlyWhereTheyWereGiven)
{
    ASSERT_NE(Store("h", 80, "/a/b/", "r"), nullptr);
    // Each refused case differs from the stored place in a single respect: the parent directory,
    // the port, the case of the host, a longer host name, or the proxy in place of the server.
    // Pages in the stored directory and in those below it do get the credentials.
    struct Case {
        int32_t target;
        const char* host;
        int32_t port;
        const char* path;
        bool sent;
    } cases[] = {
        {TOVA_HTTP_AUTH_TARGET_SERVER, "h", 80, "/a/b/x", true},
        {TOVA_HTTP_AUTH_TARGET_SERVER, "h", 80, "/a/b/c/y", true},
        {TOVA_HTTP_AUTH_TARGET_SERVER, "h", 80, "/a/", false},
        {TOVA_HTTP_AUTH_TARGET_SERVER, "h", 81, "/a/b/x", false},
        {TOVA_HTTP_AUTH_TARGET_SERVER, "H", 80, "/a/b/x", false},
        {TOVA_HTTP_AUTH_TARGET_SERVER, "hh", 80, "/a/b/x", false},
        {TOVA_HTTP_AUTH_TARGET_PROXY, "h", 80, "/a/b/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!Value(c.target, c.host, c.port, c.path).empty(), c.sent) << c.host << ":" << c.port << c.path;

    // Another realm of the host is not found by this realm's name; refused
    // credentials are not sent again.
    EXPECT_EQ(THTTPAuthCache_FindUsableRealm(&fCache, TOVA_HTTP_AUTH_TARGET_SERVER, "h", 80, "other"), nullptr);
    THTTPAuthInfo* info = THTTPAuthCache_FindUsableRealm(&fCache, TOVA_HTTP_AUTH_TARGET_SERVER, "h", 80, "r");
    ASSERT_NE(info, nullptr);
    // Invalidating takes away the entry's paths, so no request leads to these credentials any
    // more. The entry itself remains, which lets the test still read info afterwards.
    THTTPAuthCache_Invalidate(&fCache, info);
    EXPECT_EQ(Value(TOVA_HTTP_AUTH_TARGET_SERVER, "h", 80, "/a/b/x"), "");
    EXPECT_EQ(info->fNodes, nullptr);
}

TEST_F(HTTPAuthCacheTest, AnAncestorPathReplacesItsDescendantsOfTheSameScheme)
{
    // Each store for the same host, port and realm returns the same entry, so the paths gather in
    // one list. "/a/" covers "/a/b/" and takes its place, while the unrelated "/c/" stays.
    // Comparing the whole vector also fixes the order and rules out a leftover "/a/b/".
    THTTPAuthInfo* info = Store("h", 80, "/a/b/", "r");
    ASSERT_EQ(Store("h", 80, "/c/", "r"), info);
    ASSERT_EQ(Store("h", 80, "/a/", "r"), info);
    ASSERT_NE(info->fNodes, nullptr);
    std::vector<std::string> paths;
    for (THTTPAuthNode* n = info->fNodes; n; n = n->fNext)
        paths.push_back(n->fPath);
    EXPECT_EQ(paths, (std::vector<std::string>{"/a/", "/c/"}));
}

TEST_F(HTTPAuthCacheTest, TheLeastRecentlyUsedHostMakesRoom)
{
    // The fixture's cache is finalized before it is set up again with a limit of one entry.
    THTTPAuthCache_Finalize(&fCache);
    THTTPAuthCache_Initialize(&fCache, 1);
    ASSERT_NE(Store("one", 80, "/", "r"), nullptr);
    ASSERT_NE(Store("two", 80, "/", "r"), nullptr);
    // Storing "two" went over the limit of one, so "one" had to go. The count alone would not show
    // which of them was dropped, hence the two look-ups.
    EXPECT_EQ(fCache.fCurEntries, 1);
    EXPECT_EQ(Value(TOVA_HTTP_AUTH_TARGET_SERVER, "one", 80, "/x"), "");
    EXPECT_NE(Value(TOVA_HTTP_AUTH_TARGET_SERVER, "two", 80, "/x"), "");
}

TEST_F(HTTPAuthCacheTest, ChangesAreTraced)
{
    std::string trace;
    // The hook is a plain function pointer, so the lambda cannot capture; the string reaches it
    // through fProcData.
    fCache.fTrace = [](void* data, const char* text) { *static_cast<std::string*>(data) += text; };
    fCache.fProcData = &trace;
    ASSERT_NE(Store("h", 80, "/a/", "r"), nullptr);
    THTTPAuthCache_Clear(&fCache);
    // The texts are searched for rather than compared whole, so other trace lines may stand around
    // them. Each reports the count before and after, 0 to 1 for the store and 1 to 0 for the
    // clear.
    EXPECT_NE(trace.find("AppendEntry\r\n\tPix = 0x00000000, Host = h, CurEntries = 0 -> 1\r\n"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("RemoveEntry\r\n\tPix = 0x00000000, Host = h, CurEntries = 1 -> 0\r\n"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("AppendNode\r\n\tPix = 0x00000000, Path = /a/\r\n"), std::string::npos) << trace;
}

TEST_F(HTTPAuthCacheTest, AnEmptyCacheSavesSixteenBytes)
{
    const std::vector<uint8_t> block = Save();
    ASSERT_EQ(block.size(), 16u);
    // A block without entries is the eight-letter mark followed by eight zero bytes.
    EXPECT_EQ(std::memcmp(block.data(), "SK30PWDB\0\0\0\0\0\0\0\0", 16), 0);
    // A buffer one byte short gets 0 rather than a partial block.
    EXPECT_EQ(THTTPAuthCache_Save(&fCache, std::vector<uint8_t>(15).data(), 15, nullptr), 0);
}

// A stand-in protection: a key block of the key's text and a byte-flipping
// coder.
int32_t KeyBlock(void*, const void* key, uint8_t* out, int32_t size)
{
    // The length is returned whether or not anything was written, so a call without a buffer can
    // ask for the size. The copy is made only if the whole text fits, and it has no terminating
    // zero.
    const int32_t n = int32_t(std::strlen(static_cast<const char*>(key)));
    if (out && size >= n)
        std::memcpy(out, key, size_t(n));
    return n;
}
int32_t Flip(void*, const void*, const uint8_t* in, int32_t n, uint8_t* out, int32_t size)
{
    // Flipping the same bits twice restores the byte ('o' is 0x6f, becomes 0x35 and turns back
    // into 0x6f), so one function can serve as both coder and decoder.
    for (int32_t i = 0; out && i < n && i < size; ++i)
        out[i] = uint8_t(in[i] ^ 0x5a);
    return n;
}

TEST_F(HTTPAuthCacheTest, SavedCredentialsLoadBackOnlyToPrefill)
{
    fCache.fKeyBlock = KeyBlock;
    // Both directions must be set to the same function, since Flip undoes itself.
    fCache.fEncode = fCache.fDecode = Flip;
    ASSERT_NE(Store("one", 80, "/", "r1"), nullptr);
    ASSERT_NE(THTTPAuthCache_Store(&fCache, TOVA_HTTP_AUTH_TARGET_PROXY, TOVA_HTTP_AUTH_SCHEME_BASIC, "px", 8080, "u",
                                   "p", nullptr, "r2", nullptr, true, false),
              nullptr);
    const int32_t need = THTTPAuthCache_Save(&fCache, nullptr, 0, "key");
    std::vector<uint8_t> block(static_cast<size_t>(need));
    ASSERT_EQ(THTTPAuthCache_Save(&fCache, block.data(), need, "key"), need);
    // The password was stored to be kept, so it has to be in the block, but its plain text must
    // not be found there.
    EXPECT_EQ(std::search(block.begin(), block.end(), "open sesame", "open sesame" + 11), block.end());

    // Flip ignores the key, so the wrong key cannot show up as garbled bytes; of the two hooks
    // only KeyBlock gives a different result for "other".
    EXPECT_EQ(THTTPAuthCache_Load(&fCache, block.data(), need, "other"), -8);
    ASSERT_EQ(THTTPAuthCache_Load(&fCache, block.data(), need, "key"), 0);
    // Loading replaces the entries instead of adding to them: the two stored above are still two,
    // not four.
    EXPECT_EQ(fCache.fCurEntries, 2);
    std::vector<uint8_t> again(static_cast<size_t>(need));
    ASSERT_EQ(THTTPAuthCache_Save(&fCache, again.data(), need, "key"), need);
    // Saving what was just loaded must give the same bytes, so nothing is lost or reordered on the
    // way through.
    EXPECT_EQ(again, block);
    // The proxy entry, stored last, stands first. It was stored with its user kept but not its
    // password, so the password comes back empty and the flags lack the one for a kept password.
    THTTPAuthInfo* info = fCache.fRoot->fInfos;
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->fUser, "u");
    EXPECT_STREQ(info->fPass, "");
    EXPECT_EQ(info->fFlags, kHTTPAuth_KeepUser | kHTTPAuth_Confirmed);
    // Loaded credentials are not sent; they only prefill the dialog, protected
    // password and all.
    EXPECT_EQ(Value(TOVA_HTTP_AUTH_TARGET_SERVER, "one", 80, "/x"), "");
    // The look-up above changed the order: the entry of "one" is now the root, and its password is
    // readable again although no value was sent. This check therefore has to come after that call.
    EXPECT_STREQ(fCache.fRoot->fInfos->fPass, "open sesame");
}

TEST_F(HTTPAuthCacheTest, WithoutProtectionNoPasswordIsSaved)
{
    ASSERT_NE(Store("one", 80, "/", "r1"), nullptr);
    // Neither a key nor protection hooks are given here, so the password is left out although
    // Store asked for it to be kept. The user name is still saved and comes back.
    std::vector<uint8_t> block = Save();
    EXPECT_EQ(std::search(block.begin(), block.end(), "open sesame", "open sesame" + 11), block.end());
    ASSERT_EQ(THTTPAuthCache_Load(&fCache, block.data(), int32_t(block.size()), nullptr), 0);
    ASSERT_NE(fCache.fRoot, nullptr);
    EXPECT_STREQ(fCache.fRoot->fInfos->fUser, "Aladdin");
    EXPECT_STREQ(fCache.fRoot->fInfos->fPass, "");
}

TEST_F(HTTPAuthCacheTest, DamagedBlocksAreRefused)
{
    ASSERT_NE(Store("one", 80, "/", "r1"), nullptr);
    const std::vector<uint8_t> good = Save();
    // Each case spoils one spot: the mark, a negative or oversized number near the start, a word
    // at an uneven offset, a block cut to 20 bytes, and a huge value in the last word. Since -1
    // selects the cut, it cannot itself be written as a bad word.
    struct Case {
        size_t at;
        int32_t word;  // -1: cut the block at `at`
    } cases[] = {{0, 0x30305453}, {8, -5},     {8, 1000}, {12, -3},
                 {12, 1000},      {19, 70000}, {20, -1},  {good.size() - 4, 0x7fffffff}};
    for (const Case& c : cases) {
        // Each case starts from an undamaged copy, so a refusal can be put down to that one
        // change.
        std::vector<uint8_t> bad = good;
        if (c.word == -1)
            bad.resize(c.at);
        else
            std::memcpy(bad.data() + c.at, &c.word, 4);
        EXPECT_EQ(THTTPAuthCache_Load(&fCache, bad.data(), int32_t(bad.size()), nullptr), -1) << c.at;
    }
    // A length of 16 would fit an empty cache's block, so it is the missing data that is refused.
    EXPECT_EQ(THTTPAuthCache_Load(&fCache, nullptr, 16, nullptr), -1);
}

TEST_F(HTTPAuthCacheTest, OutOfMemoryLeavesNoLeak)
{
    // The first lambda tells whether the store succeeded and the second states what must hold when
    // it did not: no half-made entry may be counted. The third empties the cache again.
    Tova2FailEachAllocation(
        [&] { return Store("h", 80, "/a/", "r", TOVA_HTTP_AUTH_SCHEME_DIGEST, "nonce=\"n\", qop=auth") != nullptr; },
        [&] { EXPECT_EQ(fCache.fCurEntries, 0); }, [&] { THTTPAuthCache_Clear(&fCache); });
    ASSERT_NE(Store("h", 80, "/a/", "r", TOVA_HTTP_AUTH_SCHEME_DIGEST, "nonce=\"n\", qop=auth"), nullptr);
    // New user, password and challenge for the same realm: all or nothing.
    Tova2FailEachAllocation(
        [&] {
            return THTTPAuthCache_Store(&fCache, TOVA_HTTP_AUTH_TARGET_SERVER, TOVA_HTTP_AUTH_SCHEME_DIGEST, "h", 80,
                                        "Aladdin", "open sesame", "/a/", "r", "nonce=\"n\", qop=auth", true,
                                        true) != nullptr;
        },
        [&] { EXPECT_EQ(fCache.fCurEntries, 1); });
    // Value turns a missing header into an empty string, so an empty result counts as the failed
    // attempt here.
    Tova2FailEachAllocation([&] { return !Value(TOVA_HTTP_AUTH_TARGET_SERVER, "h", 80, "/a/x").empty(); }, [] {});
    // The block is taken before the cache is cleared, so the load has an entry to rebuild; a load
    // that fails midway must leave none behind.
    const std::vector<uint8_t> block = Save();
    THTTPAuthCache_Clear(&fCache);
    Tova2FailEachAllocation(
        [&] { return THTTPAuthCache_Load(&fCache, block.data(), int32_t(block.size()), nullptr) == 0; },
        [&] { EXPECT_EQ(fCache.fCurEntries, 0); }, [&] { THTTPAuthCache_Clear(&fCache); });
}

}  // namespace

namespace {

TEST_F(HTTPAuthCacheTest, ACacheInMemoryOnlyKeepsCredentialsForTheRunAlone)
{
    // The block is made before fInMemoryOnly is set, because saving gives 0 bytes from then on.
    const std::vector<uint8_t> saved = Save();  // a block of the master's form
    int changes = 0;
    std::string trace;
    // One fProcData serves both hooks, so it points to an array: slot 0 holds the change counter
    // and slot 1 the trace string. The order in data must match these indexes.
    fCache.fChange = [](void* data) { ++static_cast<int*>(static_cast<void**>(data)[0])[0]; };
    fCache.fTrace = [](void* data, const char* text) { *static_cast<std::string*>(static_cast<void**>(data)[1]) += text; };
    void* data[2] = {&changes, &trace};
    fCache.fProcData = data;
    fCache.fInMemoryOnly = tova_true;

    THTTPAuthInfo* info = Store("h", 80, "/a/", "r", TOVA_HTTP_AUTH_SCHEME_DIGEST, "realm=\"r\", nonce=\"n1\"");
    ASSERT_NE(info, nullptr);
    EXPECT_NE(Value(TOVA_HTTP_AUTH_TARGET_SERVER, "h", 80, "/a/b"), "") << "used again in the same run";
    // The length 14 covers nextnonce="n2" with its quotes. The update has to reach the next header
    // even though nothing is to be written out.
    EXPECT_TRUE(THTTPAuthCache_UpdateNextNonce(&fCache, info, "nextnonce=\"n2\"", 14));
    EXPECT_NE(Value(TOVA_HTTP_AUTH_TARGET_SERVER, "h", 80, "/a/b").find("nonce=\"n2\""), std::string::npos);
    // Storing and the new nonce both altered the cache, yet neither the change hook nor the trace
    // hook may have been called.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(trace, "");
    EXPECT_EQ(THTTPAuthCache_Save(&fCache, nullptr, 0, nullptr), 0) << "nothing outlives the kernel";
    // The same block would load into an ordinary cache, so the refusal comes from the in-memory
    // setting and not from the data.
    EXPECT_EQ(THTTPAuthCache_Load(&fCache, saved.data(), int32_t(saved.size()), nullptr), -1);
    EXPECT_EQ(fCache.fCurEntries, 1) << "a refused block leaves the cache as it was";
}

}  // namespace
