// Authentication cache and credential values: RFC 2617's Digest example with
// a given client nonce, nonce counts, Basic, and which requests carry what.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tova/libinet/http/tova_httpauth.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Turns a returned credentials handle into a plain string and takes ownership of it: the handle is
// freed here, so a caller passes a fresh result straight in and must not touch it again.
std::string Text(TString s)
{
    // A nil handle becomes a text that no real credentials value equals, so the allocation failure
    // test can tell "could not be made" from a finished value.
    if (!s)
        return "(none)";
    // The inner scope ends the lock before the handle is freed below. The text is copied out
    // first, since the locked pointer is of no use after that.
    std::string out;
    {
        TovaLocked<const char, TString> t(s);
        out = t.get();
    }
    tova_std_vhandle_free(s);
    return out;
}

// Gives each test a cache with room for one host, a fixed client nonce and two host names. Tests
// that need more hosts set fMaxEntries to 0, which means no limit.
class AuthTest : public TovaTankTest {
protected:
    // The base class comes first, and the fixed strings are initialized before the two host names
    // are made from them.
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        ASSERT_TRUE(THTTPAuthCache_Initialize(&fCache, 1));
        // A constant client nonce makes the Digest response repeatable, so it can be compared with
        // a known hash. The buffer takes 32 characters and the closing zero; these 8 fit.
        fCache.fCNonceProc = [](THTTPAuthCache*, char out[33]) { strcpy(out, "0a4f113b"); };
        fHost = FixedString_NewCS("host.com");
        fOther = FixedString_NewCS("other.com");
    }
    // Undoes SetUp from the inside out: the cache goes while the host strings its keys were built
    // from still exist, and the base class goes last.
    void TearDown() override
    {
        THTTPAuthCache_Finalize(&fCache);
        TFixedString_Delete(fHost);
        TFixedString_Delete(fOther);
        TovaTankTest::TearDown();
    }
    // The key points at the caller's directory text and does not copy it, so that text must
    // outlive the key. The tests pass string literals, which do.
    THTTPAuthKey Key(TFixedString host, int32_t port, const char* directory)
    {
        return THTTPAuthKey{host, port, directory, int32_t(strlen(directory)), tova_false};
    }
    // The cache's saved block, written whole into a block of the size it asks for.
    std::string Saved()
    {
        // Serialize is called twice: with no buffer it only answers the size needed, then it must
        // fill a block of just that size and report the same number.
        const int32_t size = THTTPAuthCache_Serialize(&fCache, nullptr, 0);
        std::string block(size_t(size), '\0');
        EXPECT_EQ(THTTPAuthCache_Serialize(&fCache, reinterpret_cast<uint8_t*>(block.data()), size), size);
        return block;
    }
    // The braces zero every field before THTTPAuthCache_Initialize sees the structure.
    THTTPAuthCache fCache{};
    TFixedString fHost = tova_handle_nil;
    TFixedString fOther = tova_handle_nil;
};

// The qop list holds a comma inside its quotes, so reading the nonce and opaque values that follow
// depends on a parser that does not split quoted text.
constexpr const char* kChallenge = "realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                                   "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
                                   "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"";

// Follows one credential through three requests: the first must match the known response, the
// second reuses the nonce with a higher count, and the third uses a nonce taken from the server's
// reply and counts from 1 again.
TEST_F(AuthTest, DigestFollowsTheRFCExampleAndCountsItsNonce)
{
    const THTTPAuthKey key = Key(fHost, 80, "/dir/");
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &key, TOVA_HTTP_AUTH_TYPE_DIGEST, "Mufasa", "Circle Of Life",
                  "testrealm@host.com", kChallenge, tova_true, tova_false),
        tova_pix_nil);
    // The search gives back two nodes: the returned one holds user, password, realm and challenge,
    // and the one written to node is its child for the matching directory. MakeCredentials needs
    // both.
    tova_pix node = tova_pix_nil;
    const tova_pix found = THTTPAuthCache_FindForURL(&fCache, &key, &node);
    ASSERT_NE(found, tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_NodeScheme(&fCache, node), TOVA_HTTP_AUTH_TYPE_DIGEST);
    TFixedString url = FixedString_NewCS("http://host.com/dir/index.html");
    // The whole value is compared, so the order and quoting of the fields count too. The uri is
    // the path alone, without scheme and host, and of the offered "auth,auth-int" plain auth is
    // taken. The response depends on the nonce, client nonce and count, so this must be the first
    // value made from this nonce.
    EXPECT_EQ(Text(THTTPAuthCache_MakeCredentials(&fCache, found, node, "GET", url)),
        "Digest username=\"Mufasa\", realm=\"testrealm@host.com\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
        "uri=\"/dir/index.html\", response=\"6629fae49393a05397450978507c4ef1\", algorithm=MD5, "
        "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\", qop=auth, cnonce=\"0a4f113b\", nc=00000001");
    // Making a value is what moves the count on. The count is part of the hashed text, so the same
    // request now has to give a different response.
    const std::string second = Text(THTTPAuthCache_MakeCredentials(&fCache, found, node, "GET", url));
    EXPECT_NE(second.find("nc=00000002"), std::string::npos) << second;
    EXPECT_EQ(second.find("6629fae49393a05397450978507c4ef1"), std::string::npos);
    // As a char array, sizeof counts the closing zero, hence the 1 taken off for the length below.
    const char info[] = "qop=auth, nextnonce=\"fresh\"";
    EXPECT_EQ(THTTPAuthCache_TakeNextNonce(&fCache, found, info, int32_t(sizeof(info) - 1)), TOVA_E_OK);
    const std::string third = Text(THTTPAuthCache_MakeCredentials(&fCache, found, node, "GET", url));
    EXPECT_NE(third.find("nonce=\"fresh\""), std::string::npos) << third;
    EXPECT_NE(third.find("nc=00000001"), std::string::npos) << third;
    TFixedString_Delete(url);
}

// A new challenge brings its own nonce: a nonce taken from an earlier
// nextnonce must not outlive it, and the count starts again. The same
// challenge stored again keeps counting.
TEST_F(AuthTest, NewChallengeReplacesTheNextNonceAndItsCount)
{
    // The nonces go "first", "next", "renewed", "renewed", one value being made after each step.
    // The counts checked are 1 for the renewed nonce, then 2 when the same challenge is stored
    // again.
    const THTTPAuthKey key = Key(fHost, 80, "/dir/");
    // Only the challenge varies between calls; host, directory, realm and user stay the same, so
    // each later call updates the existing credential.
    const auto store = [&](const char* challenge) {
        return THTTPAuthCache_Store(&fCache, &key, TOVA_HTTP_AUTH_TYPE_DIGEST, "Mufasa", "Circle Of Life",
            "testrealm@host.com", challenge, tova_true, tova_false);
    };
    ASSERT_NE(store("realm=\"testrealm@host.com\", qop=\"auth\", nonce=\"first\""), tova_pix_nil);
    tova_pix node = tova_pix_nil;
    const tova_pix found = THTTPAuthCache_FindForURL(&fCache, &key, &node);
    ASSERT_NE(found, tova_pix_nil);
    TFixedString url = FixedString_NewCS("http://host.com/dir/index.html");
    // Every call uses up one count, so the bare calls below matter: without them the count would
    // still be at its start and a missing reset would go unnoticed.
    const auto sent = [&] { return Text(THTTPAuthCache_MakeCredentials(&fCache, found, node, "GET", url)); };
    (void)sent();
    const char info[] = "nextnonce=\"next\"";
    ASSERT_EQ(THTTPAuthCache_TakeNextNonce(&fCache, found, info, int32_t(sizeof(info) - 1)), TOVA_E_OK);
    (void)sent();
    const char* renewed = "realm=\"testrealm@host.com\", qop=\"auth\", nonce=\"renewed\", stale=true";
    // Storing must return the same node as before. The update is made in place, which is why found
    // and node can still be used by sent().
    ASSERT_EQ(store(renewed), found);
    std::string value = sent();
    EXPECT_NE(value.find("nonce=\"renewed\""), std::string::npos) << value;
    EXPECT_NE(value.find("nc=00000001"), std::string::npos) << value;
    // Here the nonce is unchanged, so resetting the count would send nc=00000001 twice for one
    // nonce.
    ASSERT_EQ(store(renewed), found);
    value = sent();
    EXPECT_NE(value.find("nc=00000002"), std::string::npos) << "the same nonce counts on: " << value;
    TFixedString_Delete(url);
}

// Calls the credential makers directly on a hand-filled structure, without a cached node, so the
// count and the entity hash can be given as arguments.
TEST_F(AuthTest, DigestVariantsAndBasic)
{
    THTTPAuthInfo info;
    // With tova_true the structure, so far uninitialized, is made ready for use. The texts set
    // below are literals that it does not own, so it is not tidied with tova_false at the end as
    // an allocated one is.
    THTTPAuthInfo_Tidy(&info, tova_true);
    // Each text carries its own length, counted without the closing zero. Changing a literal here
    // means changing the number beside it, such as the 30 for the first challenge.
    info.fUser = {const_cast<char*>("Mufasa"), 6};
    info.fPass = {const_cast<char*>("Circle Of Life"), 14};
    info.fRealm = {const_cast<char*>("testrealm@host.com"), 18};
    // Without qop: no cnonce and no nc.
    info.fChallenge = {const_cast<char*>("nonce=\"n1\", algorithm=MD5-SESS"), 30};
    // The algorithm is recognized in any case but written in its usual spelling: MD5-SESS comes
    // back as MD5-sess.
    const std::string plain = Text(THTTPAuth_MakeDigestCredentials(&fCache, &info, "GET", "/", 1, nullptr));
    EXPECT_NE(plain.find("algorithm=MD5-sess"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("cnonce"), std::string::npos) << plain;
    // This search cannot be misled by the nonce field, because in "nonce=" the letters "nc" are
    // followed by "e" and not by "=".
    EXPECT_EQ(plain.find("nc="), std::string::npos) << plain;
    info.fChallenge = {const_cast<char*>("qop=\"auth-int\", nonce=\"n1\""), 26};
    // The last argument is the hash of the request body. With it auth-int can be answered; the
    // same challenge with nullptr below has to fall back to a value without qop.
    EXPECT_NE(Text(THTTPAuth_MakeDigestCredentials(&fCache, &info, "POST", "/", 1, "d47674ac2c7e54972b55dccb0338e717"))
                  .find("qop=auth-int"),
        std::string::npos);
    EXPECT_EQ(Text(THTTPAuth_MakeDigestCredentials(&fCache, &info, "GET", "/", 1, nullptr)).find("qop="),
        std::string::npos)
        << "auth-int without an entity hash and no auth offered: no qop";
    info.fUser = {const_cast<char*>("Aladdin"), 7};
    info.fPass = {const_cast<char*>("open sesame"), 11};
    // Basic uses just the user and password, joined by a colon and Base64 coded; the Digest
    // challenge still set in the structure plays no part.
    EXPECT_EQ(Text(THTTPAuth_MakeBasicCredentials(&info)), "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
    const char* rest = nullptr;
    int32_t rest_length = 0;
    // Leading blanks are skipped and the scheme name matches in any case. The rest starts at the
    // first parameter, with the blank before it dropped.
    EXPECT_EQ(THTTPAuth_ParseScheme("  digest realm=\"r\"", 18, &rest, &rest_length), TOVA_HTTP_AUTH_TYPE_DIGEST);
    EXPECT_EQ(std::string(rest, size_t(rest_length)), "realm=\"r\"");
    // An unsupported scheme answers -1, and a caller that does not want the rest may pass nullptr
    // for both outputs.
    EXPECT_EQ(THTTPAuth_ParseScheme("NTLM", 4, nullptr, nullptr), -1);
}

// The steps build on one another in a single cache: a narrow path is stored, then widened, then
// invalidated, and at last its host is evicted by another one. Their order cannot be changed
// freely.
TEST_F(AuthTest, CredentialsApplyToTheirHostPortAndPathsOnly)
{
    const THTTPAuthKey dir = Key(fHost, 80, "/dir/");
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &dir, TOVA_HTTP_AUTH_TYPE_BASIC, "u", "p", "r", nullptr, tova_true,
                  tova_false),
        tova_pix_nil);
    struct Row {
        const char* name;
        THTTPAuthKey key;
        bool found;
    };
    // A credential covers its own directory and what lies below it, on the same host and port. It
    // does not reach upwards, so "/" is not covered by "/dir/".
    const Row rows[] = {
        {"same directory", Key(fHost, 80, "/dir/"), true},
        {"below it", Key(fHost, 80, "/dir/sub/"), true},
        {"beside it", Key(fHost, 80, "/other/"), false},
        {"the root above it", Key(fHost, 80, "/"), false},
        {"another port", Key(fHost, 8080, "/dir/"), false},
        {"port 65535", Key(fHost, 65535, "/dir/"), false},
        {"another host", Key(fOther, 80, "/dir/"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(THTTPAuthCache_FindForURL(&fCache, &row.key, nullptr) != tova_pix_nil, row.found);
    }
    // A wider path of the same scheme replaces the narrower node.
    const THTTPAuthKey root = Key(fHost, 80, "/");
    // Host, port, scheme and realm are those of the first store, so the wider path joins the same
    // credential and "/dir/", now covered by "/", is dropped.
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &root, TOVA_HTTP_AUTH_TYPE_BASIC, "u", "p", "r", nullptr, tova_true,
                  tova_false),
        tova_pix_nil);
    tova_pix node = tova_pix_nil;
    // Row 2 is "/other/", which was not found above; it is found now because "/" covers it. The
    // node must be the credential's first child and have no sibling.
    const tova_pix info = THTTPAuthCache_FindForURL(&fCache, &rows[2].key, &node);
    ASSERT_NE(info, tova_pix_nil);
    EXPECT_EQ(TTree_FirstChild(&fCache.fTree, info), node);
    EXPECT_EQ(TTree_Next(&fCache.fTree, node), tova_pix_nil) << "one node left";
    // A rejected credential is asked anew.
    THTTPAuthCache_InvalidateInfo(&fCache, info);
    EXPECT_EQ(THTTPAuthCache_FindForURL(&fCache, &dir, nullptr), tova_pix_nil);
    // With room for one host, the second host's credentials evict the first's.
    const THTTPAuthKey other = Key(fOther, 80, "/");
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &other, TOVA_HTTP_AUTH_TYPE_BASIC, "v", "q", "s", nullptr, tova_true,
                  tova_false),
        tova_pix_nil);
    EXPECT_EQ(fCache.fCurEntries, 1);
    // The search by URL already found nothing here once the credential was invalidated, so it
    // could not show the eviction. The lookup by realm is used instead.
    EXPECT_EQ(THTTPAuthCache_FindRealm(&fCache, &dir, "r"), tova_pix_nil);
    EXPECT_NE(THTTPAuthCache_FindForURL(&fCache, &other, nullptr), tova_pix_nil);
}

// Saves three credentials on two hosts, reads the block into a second cache and checks what
// survived. The last argument but one to Store decides whether the user name is kept: "alice" and
// "al" pass tova_true, "bob" passes tova_false.
TEST_F(AuthTest, SavedBlockKeepsUserNamesButNeverPasswords)
{
    // Two hosts are stored below, and the limit of one from SetUp would evict the first before it
    // could be saved.
    fCache.fMaxEntries = 0;
    const THTTPAuthKey a = Key(fHost, 80, "/"), b = Key(fOther, 8080, "/");
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &a, TOVA_HTTP_AUTH_TYPE_BASIC, "alice", "pa55word", "first", nullptr,
                  tova_true, tova_true),
        tova_pix_nil);
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &a, TOVA_HTTP_AUTH_TYPE_DIGEST, "al", "second-secret", "second",
                  "nonce=\"n\"", tova_true, tova_false),
        tova_pix_nil);
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &b, TOVA_HTTP_AUTH_TYPE_BASIC, "bob", "hunter2", "r", nullptr, tova_false,
                  tova_true),
        tova_pix_nil);
    const std::string block = Saved();
    const int32_t size = int32_t(block.size());
    EXPECT_EQ(block.substr(0, 8), "SK30PWDB");
    // The block is searched over its full length, so zero bytes inside it do not cut the search
    // short.
    for (const char* secret : {"pa55word", "cGE1NXdvcmQ", "second-secret", "hunter2", "bob"})
        EXPECT_EQ(block.find(secret), std::string::npos) << secret;

    THTTPAuthCache read{};
    ASSERT_TRUE(THTTPAuthCache_Initialize(&read, 0));
    ASSERT_EQ(THTTPAuthCache_Deserialize(&read, reinterpret_cast<const uint8_t*>(block.data()), size), TOVA_E_OK);
    // Both hosts come back, even the one whose only credential was not to be kept; its entry is
    // simply empty, as checked below.
    EXPECT_EQ(read.fCurEntries, 2);
    TTree* tree = &read.fTree;
    const tova_pix newest = TTree_FirstChild(tree, read.fRoot);
    ASSERT_NE(newest, tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_PeekEntry(&read, newest).fHost, fOther) << "the most recently used host first, as before";
    EXPECT_EQ(TTree_FirstChild(tree, newest), tova_pix_nil) << "nothing of bob's was kept";
    const tova_pix older = TTree_Next(tree, newest);
    ASSERT_NE(older, tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_PeekEntry(&read, older).fHost, fHost);
    const tova_pix first = TTree_FirstChild(tree, older);
    ASSERT_NE(first, tova_pix_nil);
    const THTTPAuthInfo info = THTTPAuthCache_PeekInfo(&read, first);
    // Within a host the order is also from the latest: "second" was stored after "first", so it is
    // the first child.
    EXPECT_STREQ(info.fRealm.s, "second");
    EXPECT_STREQ(info.fUser.s, "al");
    EXPECT_STREQ(info.fPass.s, "");
    EXPECT_FALSE(info.fFlags & TOVA_HTTP_AUTH_USABLE) << "to be confirmed before use";
    ASSERT_NE(TTree_Next(tree, first), tova_pix_nil);
    EXPECT_STREQ(THTTPAuthCache_PeekInfo(&read, TTree_Next(tree, first)).fUser.s, "alice");
    // The user name for this host is there, but without a password the credential is not usable,
    // and the search by URL passes over it.
    EXPECT_EQ(THTTPAuthCache_FindForURL(&read, &a, nullptr), tova_pix_nil);
    // Damaging the first byte breaks the magic. The two entries read before must still be there,
    // so the magic has to be checked before anything in the cache is changed.
    std::string bad = block;
    bad[0] = 'X';
    EXPECT_EQ(THTTPAuthCache_Deserialize(&read, reinterpret_cast<const uint8_t*>(bad.data()), size), TOVA_E_GENERIC);
    EXPECT_EQ(read.fCurEntries, 2) << "a wrong magic leaves the cache as it was";
    THTTPAuthCache_Finalize(&read);
}

// A kept user name of any length reads back whole, not cut to a buffer's size.
TEST_F(AuthTest, SavedBlockKeepsLongUserNamesWhole)
{
    const THTTPAuthKey a = Key(fHost, 80, "/");
    // The lengths lie on both sides of 512 and well past it. The saved text is longer than the
    // name: Base64 turns 512 bytes into 684 characters.
    for (const size_t length : {size_t(1), size_t(511), size_t(512), size_t(2000)}) {
        SCOPED_TRACE(length);
        const std::string user(length, 'u');
        // Each round stores under the same key and realm, so the user name is replaced and the
        // block holds one credential, not one for each round.
        ASSERT_NE(THTTPAuthCache_Store(&fCache, &a, TOVA_HTTP_AUTH_TYPE_BASIC, user.c_str(), "p", "r", nullptr,
                      tova_true, tova_false),
            tova_pix_nil);
        const std::string block = Saved();
        const int32_t size = int32_t(block.size());
        THTTPAuthCache read{};
        ASSERT_TRUE(THTTPAuthCache_Initialize(&read, 0));
        ASSERT_EQ(THTTPAuthCache_Deserialize(&read, reinterpret_cast<const uint8_t*>(block.data()), size), TOVA_E_OK);
        const tova_pix entry = TTree_FirstChild(&read.fTree, read.fRoot);
        ASSERT_NE(entry, tova_pix_nil);
        const tova_pix info = TTree_FirstChild(&read.fTree, entry);
        ASSERT_NE(info, tova_pix_nil);
        EXPECT_EQ(std::string(THTTPAuthCache_PeekInfo(&read, info).fUser.s), user);
        THTTPAuthCache_Finalize(&read);
    }
    // A field with nothing that decodes reads as an empty name, not as a lack of memory.
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &a, TOVA_HTTP_AUTH_TYPE_BASIC, "a", "p", "r", nullptr, tova_true,
                  tova_false),
        tova_pix_nil);
    std::string block = Saved();
    const int32_t size = int32_t(block.size());
    // This is how the block holds the user name "a" just stored. The replacement has the same four
    // characters in length, so everything after it stays in place and only the decoding of this
    // field changes.
    const size_t at = block.find("YQ==");
    ASSERT_NE(at, std::string::npos);
    block.replace(at, 4, "====");
    THTTPAuthCache read{};
    ASSERT_TRUE(THTTPAuthCache_Initialize(&read, 0));
    ASSERT_EQ(THTTPAuthCache_Deserialize(&read, reinterpret_cast<const uint8_t*>(block.data()), size), TOVA_E_OK);
    EXPECT_STREQ(THTTPAuthCache_PeekInfo(&read, TTree_FirstChild(&read.fTree, TTree_FirstChild(&read.fTree, read.fRoot)))
                     .fUser.s,
        "");
    THTTPAuthCache_Finalize(&read);
}

// A block with room for its head alone, or for a little more, is written
// only within its size, and what was written reads back.
TEST_F(AuthTest, SavedBlockNeverWritesPastItsSize)
{
    // Tries every size from 12 bytes up to the full block, so each possible cut inside the record
    // is covered, not just a few chosen ones.
    const THTTPAuthKey a = Key(fHost, 80, "/");
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &a, TOVA_HTTP_AUTH_TYPE_BASIC, "alice", "p", "r", nullptr, tova_true,
                  tova_false),
        tova_pix_nil);
    const int32_t whole = THTTPAuthCache_Serialize(&fCache, nullptr, 0);
    for (int32_t size = 12; size <= whole; ++size) {
        SCOPED_TRACE(size);
        // Eight marker bytes follow the space the writer is told about; if one of them changes, it
        // wrote past its size.
        std::string block(size_t(size) + 8, '#');
        const int32_t written = THTTPAuthCache_Serialize(&fCache, reinterpret_cast<uint8_t*>(block.data()), size);
        EXPECT_LE(written, size);
        EXPECT_EQ(block.substr(size_t(size)), std::string(8, '#'));
        THTTPAuthCache read{};
        ASSERT_TRUE(THTTPAuthCache_Initialize(&read, 0));
        // Reads only the bytes reported as written, not the size offered. A block cut short for
        // lack of room must therefore still be well formed.
        EXPECT_EQ(THTTPAuthCache_Deserialize(&read, reinterpret_cast<const uint8_t*>(block.data()), written), TOVA_E_OK);
        THTTPAuthCache_Finalize(&read);
    }
}

TEST_F(AuthTest, SavedBlockReadsBackInUseOrderWithinTheLimit)
{
    // Three hosts used in turn: the third is the most recent.
    fCache.fMaxEntries = 0;
    const TFixedString third = FixedString_NewCS("third.com");
    // Storing counts as use, so after the loop the order from the latest is third, fOther, fHost,
    // the reverse of this array.
    const THTTPAuthKey keys[] = {Key(fHost, 80, "/"), Key(fOther, 80, "/"), Key(third, 80, "/")};
    for (const THTTPAuthKey& key : keys)
        ASSERT_NE(THTTPAuthCache_Store(&fCache, &key, TOVA_HTTP_AUTH_TYPE_BASIC, "u", "p", "r", nullptr, tova_true,
                      tova_false),
            tova_pix_nil);
    const std::string block = Saved();
    const int32_t size = int32_t(block.size());
    struct Row {
        const char* name;
        int32_t limit;
        std::vector<TFixedString> hosts;  // from the most recently used
    };
    // Under a limit the least recently used hosts are left out on reading: with room for two,
    // fHost is missing, and with room for one, fOther as well.
    const Row rows[] = {
        {"no limit", 0, {third, fOther, fHost}},
        {"two hosts", 2, {third, fOther}},
        {"one host", 1, {third}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        THTTPAuthCache read{};
        ASSERT_TRUE(THTTPAuthCache_Initialize(&read, row.limit));
        ASSERT_EQ(THTTPAuthCache_Deserialize(&read, reinterpret_cast<const uint8_t*>(block.data()), size), TOVA_E_OK);
        std::vector<TFixedString> hosts;
        // The children of the root are the hosts, and walking them in sibling order gives the
        // order of use. The loop ends at the nil node, which tests as false.
        for (tova_pix e = TTree_FirstChild(&read.fTree, read.fRoot); e; e = TTree_Next(&read.fTree, e))
            hosts.push_back(THTTPAuthCache_PeekEntry(&read, e).fHost);
        EXPECT_EQ(hosts, row.hosts);
        EXPECT_EQ(read.fCurEntries, int32_t(row.hosts.size()));
        // A new host evicts the least recently used one, not the latest.
        if (row.limit > 0) {
            const TFixedString fresh = FixedString_NewCS("fresh.com");
            const THTTPAuthKey key = Key(fresh, 80, "/");
            ASSERT_NE(THTTPAuthCache_Store(&read, &key, TOVA_HTTP_AUTH_TYPE_BASIC, "u", "p", "r", nullptr, tova_false,
                          tova_false),
                tova_pix_nil);
            const tova_pix newest = TTree_FirstChild(&read.fTree, read.fRoot);
            EXPECT_EQ(THTTPAuthCache_PeekEntry(&read, newest).fHost, fresh);
            // With a limit of two, the new host pushes out fOther and third moves to second place.
            // With a limit of one, third itself is evicted, so there is no second entry to look
            // at.
            if (row.limit > 1) {
                EXPECT_EQ(THTTPAuthCache_PeekEntry(&read, TTree_Next(&read.fTree, newest)).fHost, third);
            }
            TFixedString_Delete(fresh);
        }
        THTTPAuthCache_Finalize(&read);
    }
    TFixedString_Delete(third);
}

// Each setter replaces its own field only; a nil text keeps it, and a copy
// that cannot be made leaves the field as it was.
TEST_F(AuthTest, InfoSettersReplaceOneFieldAndKeepItWithoutMemory)
{
    // Pairs a setter with a pointer to the member it should change, so one loop body can check all
    // four fields.
    struct Row {
        const char* name;
        tova_bool (*set)(THTTPAuthInfo*, const char*);
        TAuthText THTTPAuthInfo::*field;
    };
    const Row rows[] = {
        {"user", THTTPAuthInfo_SetUser, &THTTPAuthInfo::fUser},
        {"password", THTTPAuthInfo_SetPass, &THTTPAuthInfo::fPass},
        {"realm", THTTPAuthInfo_SetRealm, &THTTPAuthInfo::fRealm},
        {"challenge", THTTPAuthInfo_SetChallenge, &THTTPAuthInfo::fChallenge},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        THTTPAuthInfo info{};
        THTTPAuthInfo_Tidy(&info, tova_true);
        ASSERT_TRUE(THTTPAuthInfo_Set(&info, "u", "p", "r", "c"));
        // The four texts joined, "uprc", have 4 characters. Only the total length is compared at
        // the end.
        const std::string others = std::string(info.fUser.s) + info.fPass.s + info.fRealm.s + info.fChallenge.s;
        const std::string before = (info.*row.field).s;
        EXPECT_TRUE(row.set(&info, nullptr));
        EXPECT_EQ((info.*row.field).s, before);
        // The setter is run with allocations failing until it succeeds, and the old text is
        // checked after each failure. A setter that released the old text before it had the new
        // copy would fail here.
        TovaFailEachAllocation([&] { return row.set(&info, "new text") == tova_true; },
                               [&] { EXPECT_STREQ((info.*row.field).s, before.c_str()); });
        EXPECT_STREQ((info.*row.field).s, "new text");
        EXPECT_EQ((info.*row.field).len, 8);
        const std::string now = std::string(info.fUser.s) + info.fPass.s + info.fRealm.s + info.fChallenge.s;
        // One field went from 1 character to the 8 of "new text", so the total must be 4 - 1 + 8 =
        // 11. If another field had been lost or changed in length, the sum would differ.
        EXPECT_EQ(now.size(), others.size() - 1 + 8) << "the other three are untouched";
        THTTPAuthInfo_Tidy(&info, tova_false);
    }
}

// Complete enough for Digest credentials with a qop, and its realm "r" is the one the test below
// passes to Store.
constexpr const char* kQopChallenge = "realm=\"r\", qop=\"auth\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\"";

// Credentials that cannot be stored leave no node for their directory; the
// credential values are nil without memory, and a saved block read back
// without memory answers the memory error.
TEST_F(AuthTest, CredentialsThatCannotBeStoredOrMadeLeaveNothingBehind)
{
    const THTTPAuthKey key = Key(fHost, 80, "/dir/");
    TFixedString url = FixedString_NewCS("http://host.com/dir/index.html");
    for (const int32_t scheme : {TOVA_HTTP_AUTH_TYPE_BASIC, TOVA_HTTP_AUTH_TYPE_DIGEST}) {
        SCOPED_TRACE(scheme);
        // Empties the cache before each scheme, so that a credential left by the Basic round
        // cannot be found while the Digest store is failing.
        THTTPAuthCache_RemoveEntries(&fCache, tova_handle_nil, -1, 3);
        const int failures = TovaFailEachAllocation(
            [&] {
                return THTTPAuthCache_Store(&fCache, &key, scheme, "Mufasa", "Circle Of Life", "r", kQopChallenge,
                                            tova_true, tova_false) != tova_pix_nil;
            },
            [&] { EXPECT_EQ(THTTPAuthCache_FindForURL(&fCache, &key, nullptr), tova_pix_nil); });
        // Proves that the store does allocate and that failures were really tried; with a count of
        // zero the check above would never have run.
        EXPECT_GT(failures, 0);
        tova_pix node = tova_pix_nil;
        // The last run of the store had its memory, so its credential is in the cache and is used
        // for the next step.
        const tova_pix found = THTTPAuthCache_FindForURL(&fCache, &key, &node);
        ASSERT_NE(found, tova_pix_nil);
        std::string credentials;
        (void)TovaFailEachAllocation(
            [&] { return (credentials = Text(THTTPAuthCache_MakeCredentials(&fCache, found, node, "GET", url))) != "(none)"; },
            [] {});
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(credentials.rfind(scheme == TOVA_HTTP_AUTH_TYPE_BASIC ? "Basic " : "Digest ", 0), 0u) << credentials;
    }
    const int32_t size = THTTPAuthCache_Serialize(&fCache, nullptr, 0);
    ASSERT_GT(size, 0);
    std::string block(size_t(size), '\0');
    ASSERT_EQ(THTTPAuthCache_Serialize(&fCache, reinterpret_cast<uint8_t*>(block.data()), size), size);
    // Declared outside the lambdas because one sets it and the other reads it, to check that a
    // failed read gives the memory error and no other.
    int32_t result = 0;
    // A read that fails midway may leave some entries behind, so the third function empties the
    // cache before the next try. The content checked afterwards then comes from one complete read
    // of the block.
    const int failures = TovaFailEachAllocationAndClear(
        [&] {
            return (result = THTTPAuthCache_Deserialize(&fCache, reinterpret_cast<const uint8_t*>(block.data()),
                                                        size)) == 0;
        },
        [&] { EXPECT_EQ(result, TOVA_E_NOMEM); }, [&] { THTTPAuthCache_RemoveEntries(&fCache, tova_handle_nil, -1, 3); });
    EXPECT_GT(failures, 0);
    const tova_pix entry = TTree_FirstChild(&fCache.fTree, fCache.fRoot);
    ASSERT_NE(entry, tova_pix_nil);
    ASSERT_NE(TTree_FirstChild(&fCache.fTree, entry), tova_pix_nil);
    EXPECT_STREQ(THTTPAuthCache_PeekInfo(&fCache, TTree_FirstChild(&fCache.fTree, entry)).fRealm.s, "r");
    TFixedString_Delete(url);
}


}  // namespace
