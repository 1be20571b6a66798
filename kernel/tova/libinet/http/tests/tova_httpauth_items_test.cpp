// The authentication cache's own items: where a new path node goes, which
// entries a lookup or a removal takes, the flag and record operations, and
// what the cache logs and tells its watcher.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "tova/libinet/http/tova_httpauth.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Drives the authentication cache through its C interface and compares its tree with short text
// lists, so that a row of a table can state the whole expected order. The cache is a tree of
// entries, infos and nodes, reached through pixes. The fixture gives each test a fresh cache and
// the means to fill and print it, and a test that needs a smaller limit finalizes that cache and
// initializes it again. Log text and change counts gather in two globals, which SetUp resets and
// which move only while a test has its procedures installed. The later tests write the cache to a
// block and read it back, first plainly and then through a toy codec.
std::string gLog;
int gChanges = 0;

// Formats one log call and appends it, so gLog holds all the text in the order the cache wrote it.
// The arguments arrive as a va_list because TovaFormatV takes them in that form.
void CollectLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    gLog += TovaFormatV(format, args);
    va_end(args);
}

// Ignores which cache called, since a test has only one at a time. Tests set gChanges to 0 just
// before the step they measure, or install the procedure late, so that their preparation is not
// counted.
void CountChange(THTTPAuthCache*) { ++gChanges; }

// Owns one cache and the host strings made for it. Anything a test puts in the cache through
// Entry() uses a string from fHosts, which stays valid until TearDown.
class AuthItemsTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        // Limit 0 leaves room for the fullest table here, the four entries of the removal test,
        // without an eviction. Tests about eviction initialize again with a limit of 1 or 2.
        ASSERT_TRUE(THTTPAuthCache_Initialize(&fCache, 0));
        gLog.clear();
        gChanges = 0;
    }
    void TearDown() override
    {
        // The cache goes first, while the host strings its entries were made with still exist; the
        // strings follow, and the base fixture ends last.
        THTTPAuthCache_Finalize(&fCache);
        for (TFixedString host : fHosts)
            TFixedString_Delete(host);
        TovaTankTest::TearDown();
    }
    // Makes a fixed string and records it for TearDown to delete. The caller must not delete it,
    // nor hand it to a record that is tidied on its own.
    TFixedString Host(const char* name)
    {
        fHosts.push_back(FixedString_NewCS(name));
        return fHosts.back();
    }
    // Appends without looking for an equal entry first. The new entry becomes the first one, so a
    // test appends in the reverse of the order it wants to read.
    tova_pix Entry(const char* host, int32_t port, int32_t target = TOVA_HTTP_AUTH_TARGET_SERVER)
    {
        return THTTPAuthCache_AppendEntry(&fCache, Host(host), port, target);
    }
    // Appends straight below the entry, without the flags or the node that THTTPAuthCache_Store
    // adds: the info starts with flags 0 and no children.
    tova_pix Info(tova_pix entry, const char* realm)
    {
        return THTTPAuthCache_AppendInfo(&fCache, entry, "user", "pass", realm, nullptr);
    }
    // Steps down one level whatever the item is: the root gives an entry, an entry an info, an
    // info a node. With no child the result is tova_pix_nil, which ends the loops below.
    tova_pix First(tova_pix item) { return TTree_FirstChild(&fCache.fTree, item); }
    tova_pix Next(tova_pix item) { return TTree_Next(&fCache.fTree, item); }
    tova_pix FirstEntry() { return First(fCache.fRoot); }
    THTTPAuthInfo InfoOf(tova_pix info) { return THTTPAuthCache_PeekInfo(&fCache, info); }
    // "host:port" of each entry, most recently used first.
    std::string Entries()
    {
        std::string out;
        for (tova_pix e = FirstEntry(); e; e = Next(e)) {
            const THTTPAuthEntry entry = THTTPAuthCache_PeekEntry(&fCache, e);
            // The lock must last until the text is copied into the std::string. The text starts
            // TOVA_FIXEDSTRING_TEXT bytes into the block, and its length comes from the string
            // itself rather than from a terminator.
            TovaLocked<const char, tova_handle> host(entry.fHost);
            out += (out.empty() ? "" : " ") +
                   std::string(host.get() + TOVA_FIXEDSTRING_TEXT, size_t(TFixedString_Length(entry.fHost))) + ":" +
                   std::to_string(entry.fPort);
        }
        return out;
    }
    // Lists the nodes below one info as "path=scheme", in tree order. A node without a path prints
    // as "(none)", which keeps it apart from one with an empty path.
    std::string Nodes(tova_pix info)
    {
        std::string out;
        for (tova_pix n = First(info); n; n = Next(n)) {
            const THTTPAuthNode node = THTTPAuthCache_PeekNode(&fCache, n);
            out += (out.empty() ? "" : " ") + std::string(node.fPath.s ? node.fPath.s : "(none)") + "=" +
                   std::to_string(node.fScheme);
        }
        return out;
    }
    THTTPAuthCache fCache{};
    std::vector<TFixedString> fHosts;
};

// Narrower paths stay before the paths that contain them, and a new path
// takes the place of the narrower nodes of its own scheme.
TEST_F(AuthItemsTest, ANewPathNodeGoesAfterTheNodesItContainsAndReplacesThoseOfItsScheme)
{
    struct Node {
        const char* path;
        int32_t scheme;
    };
    struct Row {
        const char* name;
        std::vector<Node> before;
        Node added;
        const char* after;
    };
    // The list before, the node added and the list after. In the seventh row /a/ of scheme 1 meets
    // /a/b/c/=0, /a/b/=1 and /z/=0: the first is narrower but of another scheme and stays, the
    // second is replaced, the third is unrelated, so /a/=1 lands between /a/b/c/ and /z/. The last
    // row shows that a node without a path goes to the front.
    const Row rows[] = {
        {"into an empty info", {}, {"/a/", 0}, "/a/=0"},
        {"before an unrelated path", {{"/x/", 0}}, {"/a/", 0}, "/a/=0 /x/=0"},
        {"after a narrower path of another scheme", {{"/a/b/", 1}}, {"/a/", 0}, "/a/b/=1 /a/=0"},
        {"in place of a narrower path of its scheme", {{"/a/b/", 0}}, {"/a/", 0}, "/a/=0"},
        {"after what stood before the node it replaced", {{"/x/", 0}, {"/a/b/", 0}}, {"/a/", 0}, "/x/=0 /a/=0"},
        {"after the last narrower path it keeps", {{"/a/b/", 1}, {"/a/c/", 0}}, {"/a/", 0}, "/a/b/=1 /a/=0"},
        {"past a replaced node, before an unrelated one", {{"/a/b/c/", 0}, {"/a/b/", 1}, {"/z/", 0}}, {"/a/", 1},
            "/a/b/c/=0 /a/=1 /z/=0"},
        {"without a path", {{"/a/", 0}}, {nullptr, 0}, "(none)=0 /a/=0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No host, port -1 and mask 3 match every entry of both targets, so each row starts from
        // an empty cache. Other tests use the same call for the same purpose.
        THTTPAuthCache_RemoveEntries(&fCache, tova_handle_nil, -1, 3);
        const tova_pix info = Info(Entry("host.com", 80), "r");
        ASSERT_NE(info, tova_pix_nil);
        // Appended from the widest down, each lands first: the list reads as given.
        for (auto n = row.before.rbegin(); n != row.before.rend(); ++n)
            ASSERT_NE(THTTPAuthCache_AppendNode(&fCache, info, n->scheme, n->path, int32_t(strlen(n->path))),
                tova_pix_nil);
        std::string given;
        for (const Node& n : row.before)
            given += (given.empty() ? "" : " ") + std::string(n.path) + "=" + std::to_string(n.scheme);
        // Proves the starting list before the step under test, so that a wrong result after it can
        // only come from the added node.
        ASSERT_EQ(Nodes(info), given);
        const tova_pix added = THTTPAuthCache_AppendNode(&fCache, info, row.added.scheme, row.added.path,
            row.added.path ? int32_t(strlen(row.added.path)) : 0);
        ASSERT_NE(added, tova_pix_nil);
        EXPECT_EQ(Nodes(info), row.after);
        // A lookup of the very path just added must reach the new node and not stop at a narrower
        // one kept before it: with /a/b/=1 /a/=0, asking for /a/ passes /a/b/, which does not
        // contain it.
        EXPECT_EQ(THTTPAuthCache_FindNode(&fCache, info, row.added.path, row.added.path ? int32_t(strlen(row.added.path)) : 0),
            added);
    }
}

// Each row starts from the order a.com:80, a.com:8080, b.com:80. A match moves to the front and
// the others keep their relative order, so finding b.com:80 gives b.com:80 a.com:80 a.com:8080; a
// miss leaves the order alone. When several entries match, the one nearest the front wins.
TEST_F(AuthItemsTest, ALookupTakesTheFirstMatchingEntryAndMakesItTheMostRecent)
{
    struct Row {
        const char* name;
        const char* host;  // nil: any host
        int32_t port;
        const char* found;  // nil: none
        const char* order_after;
    };
    const Row rows[] = {
        {"host and port", "b.com", 80, "b.com:80", "b.com:80 a.com:80 a.com:8080"},
        {"the first entry stays first", "a.com", 80, "a.com:80", "a.com:80 a.com:8080 b.com:80"},
        {"another port of the host", "a.com", 8080, "a.com:8080", "a.com:8080 a.com:80 b.com:80"},
        {"a port no entry has", "a.com", 81, nullptr, "a.com:80 a.com:8080 b.com:80"},
        {"port 65535 matches every port", "a.com", 65535, "a.com:80", "a.com:80 a.com:8080 b.com:80"},
        {"port -1 matches every port", "b.com", -1, "b.com:80", "b.com:80 a.com:80 a.com:8080"},
        {"any host on a port", nullptr, 8080, "a.com:8080", "a.com:8080 a.com:80 b.com:80"},
        {"a host with no entry", "c.com", 80, nullptr, "a.com:80 a.com:8080 b.com:80"},
        {"port 0 is a port like any other", "b.com", 0, nullptr, "a.com:80 a.com:8080 b.com:80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        THTTPAuthCache_RemoveEntries(&fCache, tova_handle_nil, -1, 3);
        ASSERT_NE(Entry("b.com", 80), tova_pix_nil);
        ASSERT_NE(Entry("a.com", 8080), tova_pix_nil);
        ASSERT_NE(Entry("a.com", 80), tova_pix_nil);
        ASSERT_EQ(Entries(), "a.com:80 a.com:8080 b.com:80");
        // The watcher is installed after the three appends and taken out right after the lookup,
        // so the count covers the lookup alone.
        THTTPAuthCache_SetLogProcs(&fCache, nullptr, CountChange);
        gChanges = 0;
        const tova_pix found =
            THTTPAuthCache_FindEntry(&fCache, row.host ? Host(row.host) : tova_handle_nil, row.port, nullptr);
        THTTPAuthCache_SetLogProcs(&fCache, nullptr, nullptr);
        EXPECT_EQ(found != tova_pix_nil, row.found != nullptr);
        if (found && row.found) {
            // Compares only the start of the list. That also lets a.com:8080 pass for a.com:80, so
            // the full order checked next is what tells the two ports apart.
            EXPECT_EQ(Entries().substr(0, strlen(row.found)), row.found);
        }
        EXPECT_EQ(Entries(), row.order_after);
        // The expected count follows from the row: 1 if its order differs from the starting one, 0
        // if not. A hit on the entry that is already first therefore must not call the watcher.
        EXPECT_EQ(gChanges, std::string(row.order_after) != "a.com:80 a.com:8080 b.com:80" ? 1 : 0)
            << "only a move is a change";
    }
}

// Matches are taken one call at a time through a position the caller keeps. A match may move to
// the front in the middle of the walk, and the walk must still neither repeat nor skip one: port
// 80 comes first, then 8080, and b.com does not show up.
TEST_F(AuthItemsTest, ALookupGoesOnFromItsPositionThroughEveryMatch)
{
    ASSERT_NE(Entry("b.com", 80), tova_pix_nil);
    ASSERT_NE(Entry("a.com", 8080), tova_pix_nil);
    ASSERT_NE(Entry("a.com", 80), tova_pix_nil);
    tova_pix position = tova_pix_nil;
    std::vector<int32_t> ports;
    const TFixedString a = Host("a.com");
    while (const tova_pix e = THTTPAuthCache_FindEntry(&fCache, a, -1, &position)) {
        ports.push_back(THTTPAuthCache_PeekEntry(&fCache, e).fPort);
        // A nil position is also how a walk begins, so calling again after the position has run
        // out would start over at the first entry.
        if (!position)
            break;
    }
    EXPECT_EQ(ports, (std::vector<int32_t>{80, 8080}));
}

// A request's own lookups never take another port's or another target's
// credentials, whatever the wide lookup would match.
TEST_F(AuthItemsTest, RequestLookupsTakeOnlyTheirExactPortAndTarget)
{
    const TFixedString host = Host("a.com");
    // The key holds host, port, path, path length and whether the target is a proxy. Only this
    // server key on port 80 is stored; the keys below differ from it in the port or in the target.
    const THTTPAuthKey server{host, 80, "/d/", 3, tova_false};
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &server, 0, "u", "p", "r", nullptr, tova_false, tova_false), tova_pix_nil);
    const THTTPAuthKey wide{host, 65535, "/d/", 3, tova_false};
    EXPECT_EQ(THTTPAuthCache_FindForURL(&fCache, &wide, nullptr), tova_pix_nil);
    TString user = tova_vhandle_nil, password = tova_vhandle_nil;
    tova_bool keep_user = tova_true, keep_password = tova_true;
    EXPECT_FALSE(THTTPAuthCache_FindUserPass(&fCache, &wide, "r", &user, &password, &keep_user, &keep_password));
    // A failed lookup must leave the caller's user handle nil, so that nothing is there to release
    // or to send.
    EXPECT_EQ(user, tova_vhandle_nil);
    const THTTPAuthKey proxy{host, 80, nullptr, 0, tova_true};
    EXPECT_EQ(THTTPAuthCache_FindRealm(&fCache, &proxy, "r"), tova_pix_nil);
    EXPECT_NE(THTTPAuthCache_FindRealm(&fCache, &server, "r"), tova_pix_nil);
    // The same port 65535 that found nothing for a request does find the entry here, which shows
    // that the refusals above come from the stricter lookups and not from an empty cache.
    EXPECT_NE(THTTPAuthCache_FindEntry(&fCache, host, 65535, nullptr), tova_pix_nil);
}

// An entry goes only if host, port and target all match. In the mask, bit 1 stands for servers and
// bit 2 for proxies, so 3 takes both and 0 takes nothing. Before each removal the order is
// a.com:80, a.com:8080, p.com:3128, b.com:80, and what is left keeps that order.
TEST_F(AuthItemsTest, RemovingEntriesTakesTheMatchingHostsPortsAndTargets)
{
    struct Row {
        const char* name;
        const char* host;
        int32_t port;
        uint32_t mask;
        const char* left;
    };
    const Row rows[] = {
        {"everything", nullptr, -1, 3, ""},
        {"servers only", nullptr, -1, 1, "p.com:3128"},
        {"proxies only", nullptr, -1, 2, "a.com:80 a.com:8080 b.com:80"},
        {"one host", "a.com", -1, 3, "p.com:3128 b.com:80"},
        {"one host and port", "a.com", 8080, 3, "a.com:80 p.com:3128 b.com:80"},
        {"a host of the wrong target", "p.com", -1, 1, "a.com:80 a.com:8080 p.com:3128 b.com:80"},
        {"no target", nullptr, -1, 0, "a.com:80 a.com:8080 p.com:3128 b.com:80"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        THTTPAuthCache_RemoveEntries(&fCache, tova_handle_nil, -1, 3);
        ASSERT_EQ(fCache.fCurEntries, 0);
        // Two of the entries get an info and two stay bare, so removal is tried both on entries
        // with something below them and on entries without.
        ASSERT_NE(Info(Entry("b.com", 80), "r"), tova_pix_nil);
        ASSERT_NE(Entry("p.com", 3128, TOVA_HTTP_AUTH_TARGET_PROXY), tova_pix_nil);
        ASSERT_NE(Info(Entry("a.com", 8080), "r"), tova_pix_nil);
        ASSERT_NE(Entry("a.com", 80), tova_pix_nil);
        THTTPAuthCache_RemoveEntries(&fCache, row.host ? Host(row.host) : tova_handle_nil, row.port, row.mask);
        EXPECT_EQ(Entries(), row.left);
        int32_t count = 0;
        for (tova_pix e = FirstEntry(); e; e = Next(e))
            ++count;
        // fCurEntries is a count kept beside the tree. Counting the tree again shows that a
        // removal lowers it once per entry, not per info or per call.
        EXPECT_EQ(fCache.fCurEntries, count);
    }
}

// Refusals come back as tova_pix_nil and must leave nothing behind, which the checks on
// fCurEntries and First() show. Ports run from 0 to 65535, targets are 0 or 1, and schemes run
// from -1 to 1. User, password and realm are required, while the challenge may be nil.
TEST_F(AuthItemsTest, AppendingRefusesWhatCannotBeAnEntryInfoOrNode)
{
    const TFixedString host = Host("a.com");
    EXPECT_EQ(THTTPAuthCache_AppendEntry(&fCache, tova_handle_nil, 80, 0), tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_AppendEntry(&fCache, host, -1, 0), tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_AppendEntry(&fCache, host, 65536, 0), tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_AppendEntry(&fCache, host, 80, 2), tova_pix_nil);
    EXPECT_EQ(fCache.fCurEntries, 0);
    // Port 65535 is valid for an entry even though a lookup with that number matches every port.
    // Only -1, the other number that matches every port, cannot be stored.
    const tova_pix entry = THTTPAuthCache_AppendEntry(&fCache, host, 65535, TOVA_HTTP_AUTH_TARGET_PROXY);
    ASSERT_NE(entry, tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_AppendInfo(&fCache, entry, nullptr, "p", "r", nullptr), tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_AppendInfo(&fCache, entry, "u", nullptr, "r", nullptr), tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_AppendInfo(&fCache, entry, "u", "p", nullptr, nullptr), tova_pix_nil);
    EXPECT_EQ(First(entry), tova_pix_nil);
    const tova_pix info = THTTPAuthCache_AppendInfo(&fCache, entry, "u", "p", "r", "c");
    ASSERT_NE(info, tova_pix_nil);
    // A new info is not usable until something marks it so, and its fNC starts at 1, not 0.
    EXPECT_EQ(InfoOf(info).fFlags, 0u);
    EXPECT_EQ(InfoOf(info).fNC, 1);
    EXPECT_STREQ(InfoOf(info).fChallenge.s, "c");
    EXPECT_EQ(THTTPAuthCache_AppendNode(&fCache, info, 2, "/", 1), tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_AppendNode(&fCache, info, -2, "/", 1), tova_pix_nil);
    EXPECT_EQ(First(info), tova_pix_nil);
    // Scheme -1 is accepted, unlike -2 and 2. The node made here is also the one First(info)
    // returns below, where it is tried as a parent for another node.
    EXPECT_NE(THTTPAuthCache_AppendNode(&fCache, info, -1, "/", 1), tova_pix_nil);
    // Each level takes only an item of the level above.
    EXPECT_EQ(THTTPAuthCache_AppendInfo(&fCache, info, "u", "p", "r", nullptr), tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_AppendInfo(&fCache, fCache.fRoot, "u", "p", "r", nullptr), tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_AppendNode(&fCache, entry, 0, "/", 1), tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_AppendNode(&fCache, First(info), 0, "/", 1), tova_pix_nil);
}

// The tree holds entries, infos and nodes on three levels below its root:
// an operation on one kind given an item of another leaves the cache alone.
TEST_F(AuthItemsTest, AnItemOfAnotherLevelIsNotTakenForTheOneAsked)
{
    const tova_pix entry = Entry("a.com", 80);
    const tova_pix info = Info(entry, "r");
    const tova_pix node = THTTPAuthCache_AppendNode(&fCache, info, 0, "/d/", 3);
    ASSERT_NE(node, tova_pix_nil);
    using Op = void (*)(THTTPAuthCache*, tova_pix);
    struct Row {
        const char* name;
        Op op;
        tova_pix item;
    };
    // Each row gives an operation a valid pix from the wrong level. Without a check of the level
    // the operation would treat one kind of record as another, or take away a whole branch, so
    // after each row all three levels must still be as they were.
    const Row rows[] = {
        {"an entry removed as a node", THTTPAuthCache_RemoveNode, entry},
        {"an info removed as a node", THTTPAuthCache_RemoveNode, info},
        {"a node removed as an info", THTTPAuthCache_RemoveInfo, node},
        {"an entry removed as an info", THTTPAuthCache_RemoveInfo, entry},
        {"an info removed as an entry", THTTPAuthCache_RemoveEntry, info},
        {"the root removed as an entry", THTTPAuthCache_RemoveEntry, fCache.fRoot},
        {"an entry invalidated as an info", THTTPAuthCache_InvalidateInfo, entry},
        {"a node marked usable as an info", THTTPAuthCache_MarkUsable, node},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.op(&fCache, row.item);
        EXPECT_EQ(Entries(), "a.com:80");
        EXPECT_EQ(fCache.fCurEntries, 1);
        EXPECT_EQ(First(entry), info);
        EXPECT_EQ(Nodes(info), "/d/=0");
        // The info was appended with flags 0, so a usable bit set by mistake would show here.
        EXPECT_EQ(InfoOf(info).fFlags, 0u);
        EXPECT_STREQ(InfoOf(info).fRealm.s, "r");
    }
    // Reading the wrong kind gives a blank record rather than the item's bytes seen as another
    // type: no realm, no host, scheme -1. Callers can tell from those values that they got
    // nothing.
    EXPECT_EQ(THTTPAuthCache_PeekInfo(&fCache, node).fRealm.s, nullptr) << "a node does not read as an info";
    EXPECT_EQ(THTTPAuthCache_PeekEntry(&fCache, info).fHost, tova_handle_nil);
    EXPECT_EQ(THTTPAuthCache_PeekNode(&fCache, entry).fScheme, -1);
    EXPECT_EQ(THTTPAuthCache_NodeScheme(&fCache, info), -1);
    EXPECT_EQ(THTTPAuthCache_MakeCredentials(&fCache, entry, node, "GET", Host("http://a.com/d/")), tova_vhandle_nil)
        << "a node goes with its own info only";
    EXPECT_EQ(THTTPAuthCache_FindNode(&fCache, entry, "/d/", 3), tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_FindInfo(&fCache, info, "r", tova_false), tova_pix_nil);
}

// The limit is 2. After a.com and b.com are appended, the lookup makes a.com the most recent, so
// appending c.com pushes out b.com although a.com is the older of the two.
TEST_F(AuthItemsTest, AFullCacheLetsItsLeastRecentlyUsedEntryGo)
{
    THTTPAuthCache_Finalize(&fCache);
    ASSERT_TRUE(THTTPAuthCache_Initialize(&fCache, 2));
    ASSERT_NE(Entry("a.com", 80), tova_pix_nil);
    ASSERT_NE(Entry("b.com", 80), tova_pix_nil);
    ASSERT_NE(THTTPAuthCache_FindEntry(&fCache, Host("a.com"), 80, nullptr), tova_pix_nil);
    ASSERT_NE(Entry("c.com", 80), tova_pix_nil);
    EXPECT_EQ(Entries(), "c.com:80 a.com:80");
    EXPECT_EQ(fCache.fCurEntries, 2);
}

// Works on records alone, outside the tree. The fixture is still needed for the string and memory
// services that SetUp starts.
TEST_F(AuthItemsTest, NodeAndEntryRecordsTakeOnlyWhatTheyCanHold)
{
    struct Row {
        int32_t scheme;
        bool taken;
    };
    const Row rows[] = {{-2, false}, {-1, true}, {0, true}, {1, true}, {2, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scheme);
        THTTPAuthNode node{};
        // Tidy with tova_true prepares a record that holds nothing yet, and with tova_false it
        // empties one that has been in use. After the first kind the scheme is -1, not the 0 of a
        // zeroed record, which would be a valid scheme.
        THTTPAuthNode_Tidy(&node, tova_true);
        EXPECT_EQ(node.fScheme, -1);
        // Starting from 0 makes a refusal visible. For scheme 2 both calls fail, the scheme stays
        // 0 and no path appears; for scheme -1 both succeed and the 0 is replaced.
        ASSERT_TRUE(THTTPAuthNode_SetScheme(&node, 0));
        EXPECT_EQ(THTTPAuthNode_SetScheme(&node, row.scheme) != 0, row.taken);
        EXPECT_EQ(node.fScheme, row.taken ? row.scheme : 0);
        EXPECT_EQ(THTTPAuthNode_Set(&node, row.scheme, "/p/", 3) != 0, row.taken);
        EXPECT_EQ(node.fPath.s != nullptr, row.taken) << "a refused scheme leaves the path too";
        THTTPAuthNode_Tidy(&node, tova_false);
        EXPECT_EQ(node.fPath.s, nullptr);
    }
    THTTPAuthNode node{};
    THTTPAuthNode_Tidy(&node, tova_true);
    ASSERT_TRUE(THTTPAuthNode_SetPath(&node, "/a/", 3));
    EXPECT_TRUE(THTTPAuthNode_SetPath(&node, nullptr, 0));
    EXPECT_STREQ(node.fPath.s, "/a/") << "no path given: unchanged";
    // Repeats the call with allocations made to fail and checks after each failure that the old
    // path is still whole. The new path must thus be allocated before the old one is given up.
    // Once the helper is through, the call has succeeded and /bb/ is in place.
    TovaFailEachAllocation([&] { return THTTPAuthNode_SetPath(&node, "/bb/", 4) == tova_true; },
                           [&] { EXPECT_STREQ(node.fPath.s, "/a/"); });
    EXPECT_STREQ(node.fPath.s, "/bb/");
    THTTPAuthNode_Tidy(&node, tova_false);

    THTTPAuthEntry entry{};
    // Made without Host(), so TearDown does not delete it: the record holds the only handle, and
    // Tidy clears it. Port and target go to -1 because 0 is valid for both.
    entry.fHost = FixedString_NewCS("a.com");
    entry.fPort = 80;
    entry.fTarget = 1;
    THTTPAuthEntry_Tidy(&entry, tova_false);
    EXPECT_EQ(entry.fHost, tova_handle_nil);
    EXPECT_EQ(entry.fPort, -1);
    EXPECT_EQ(entry.fTarget, -1);
}

// The rows fix the bits: 0x01 usable, 0x02 keep the user, 0x04 keep the password, 0x08 automatic.
// Marking usable sets 0x01 and 0x08, so 0x06 becomes 0x0F. Invalidating clears the same two, so
// 0x0F becomes 0x06 and the keep flags survive.
TEST_F(AuthItemsTest, FlagOperationsSetOnlyTheirBits)
{
    using Op = void (*)(THTTPAuthCache*, tova_pix);
    struct Row {
        const char* name;
        uint32_t before;
        Op op;
        uint32_t after;
    };
    const Row rows[] = {
        {"usable", 0x06, THTTPAuthCache_MarkUsable, 0x0F},
        {"keep the user only", 0x0F,
            [](THTTPAuthCache* c, tova_pix i) { THTTPAuthCache_SetKeepFlags(c, i, tova_true, tova_false); },
            0x0B},
        {"keep both", 0x01,
            [](THTTPAuthCache* c, tova_pix i) { THTTPAuthCache_SetKeepFlags(c, i, tova_true, tova_true); },
            0x07},
        {"automatic on", 0x02, [](THTTPAuthCache* c, tova_pix i) { THTTPAuthCache_SetAutoFlag(c, i, tova_true); },
            0x0A},
        {"automatic off", 0x0F,
            [](THTTPAuthCache* c, tova_pix i) { THTTPAuthCache_SetAutoFlag(c, i, tova_false); }, 0x07},
        {"invalidated", 0x0F, THTTPAuthCache_InvalidateInfo, 0x06},
    };
    THTTPAuthCache_SetLogProcs(&fCache, nullptr, CountChange);
    const TFixedString host = Host("a.com");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        THTTPAuthCache_RemoveEntries(&fCache, tova_handle_nil, -1, 3);
        const tova_pix info = Info(THTTPAuthCache_AppendEntry(&fCache, host, 80, 0), "r");
        ASSERT_NE(info, tova_pix_nil);
        ASSERT_NE(THTTPAuthCache_AppendNode(&fCache, info, 0, "/", 1), tova_pix_nil);
        // Writes the starting flags straight into the tree item, past the cache's own operations,
        // so a row can start from any combination and the write does not depend on the code under
        // test.
        THTTPAuthInfo record = InfoOf(info);
        record.fFlags = row.before;
        TTree_WriteItem(&fCache.fTree, info, record);
        gChanges = 0;
        row.op(&fCache, info);
        EXPECT_EQ(InfoOf(info).fFlags, row.after);
        // Only a lower bound, because an operation may tell the watcher more than once;
        // invalidating, for example, also takes the info's nodes away.
        EXPECT_GE(gChanges, 1);
        const THTTPAuthKey key{host, 80, "/", 1, tova_false};
        // Compares the cache's answers with the expected bits. The node at "/" covers the key's
        // path, so whether the URL lookup finds the info hangs on the usable bit alone.
        EXPECT_EQ(THTTPAuthCache_GetAutoFlag(&fCache, &key, "r") != 0, (row.after & TOVA_HTTP_AUTH_AUTOMATIC) != 0);
        EXPECT_EQ(THTTPAuthCache_FindForURL(&fCache, &key, nullptr) != tova_pix_nil,
            (row.after & TOVA_HTTP_AUTH_USABLE) != 0);
    }
    const THTTPAuthKey key{host, 80, "/", 1, tova_false};
    EXPECT_FALSE(THTTPAuthCache_GetAutoFlag(&fCache, &key, "another realm"));
}

// User and password are one unit: giving only one of them is refused, and a failed allocation must
// not leave a new user beside an old password.
TEST_F(AuthItemsTest, UserPasswordAndChallengeChangeTogetherOrNotAtAll)
{
    const tova_pix info = THTTPAuthCache_AppendInfo(&fCache, Entry("a.com", 80), "u", "p", "r", "c");
    ASSERT_NE(info, tova_pix_nil);
    EXPECT_FALSE(THTTPAuthCache_UpdateUserPass(&fCache, info, "only the user", nullptr));
    EXPECT_FALSE(THTTPAuthCache_UpdateUserPass(&fCache, info, nullptr, "only the password"));
    TovaFailEachAllocation([&] { return THTTPAuthCache_UpdateUserPass(&fCache, info, "user2", "pass2") == tova_true; },
                           [&] {
                               EXPECT_STREQ(InfoOf(info).fUser.s, "u");
                               EXPECT_STREQ(InfoOf(info).fPass.s, "p");
                           });
    EXPECT_STREQ(InfoOf(info).fUser.s, "user2");
    EXPECT_STREQ(InfoOf(info).fPass.s, "pass2");
    // Unlike a missing user or password, a missing challenge counts as success and changes
    // nothing, so callers may pass on whatever they got.
    EXPECT_TRUE(THTTPAuthCache_UpdateChallenge(&fCache, info, nullptr));
    EXPECT_STREQ(InfoOf(info).fChallenge.s, "c");
    TovaFailEachAllocation([&] { return THTTPAuthCache_UpdateChallenge(&fCache, info, "c2") == tova_true; },
                           [&] { EXPECT_STREQ(InfoOf(info).fChallenge.s, "c"); });
    EXPECT_STREQ(InfoOf(info).fChallenge.s, "c2");
}

// Storing again for a known realm without a user name and password leaves
// them and their keep flags, takes the new challenge and makes the realm
// usable again.
TEST_F(AuthItemsTest, StoringAChallengeAloneKeepsTheCredentialsAndTheirKeepFlags)
{
    const TFixedString host = Host("a.com");
    const THTTPAuthKey key{host, 80, "/d/", 3, tova_false};
    const tova_pix info = THTTPAuthCache_Store(&fCache, &key, 1, "u", "p", "r", "c1", tova_true, tova_true);
    ASSERT_NE(info, tova_pix_nil);
    // Brings the flags from 0x0F down to 0x06 and removes the node. The next Store then has to
    // bring back the usable and automatic bits as well as the node, while the keep flags it is
    // given, both false, must not count because no credentials come with them.
    THTTPAuthCache_InvalidateInfo(&fCache, info);
    EXPECT_EQ(THTTPAuthCache_Store(&fCache, &key, 1, nullptr, nullptr, "r", "c2", tova_false, tova_false), info);
    EXPECT_STREQ(InfoOf(info).fUser.s, "u");
    EXPECT_STREQ(InfoOf(info).fChallenge.s, "c2");
    EXPECT_EQ(InfoOf(info).fFlags, 0x0Fu);
    tova_pix node = tova_pix_nil;
    EXPECT_EQ(THTTPAuthCache_FindForURL(&fCache, &key, &node), info);
    EXPECT_EQ(node, First(info));
    // Here the credentials are new, so the flags given do count: keep the user is false and keep
    // the password is true, which gives 0x01 + 0x08 + 0x04 = 0x0D.
    EXPECT_EQ(THTTPAuthCache_Store(&fCache, &key, 1, "u2", "p2", "r", nullptr, tova_false, tova_true), info);
    EXPECT_EQ(InfoOf(info).fFlags, uint32_t(TOVA_HTTP_AUTH_USABLE | TOVA_HTTP_AUTH_AUTOMATIC | TOVA_HTTP_AUTH_KEEP_PASS))
        << "new credentials bring their own keep flags";
    EXPECT_STREQ(InfoOf(info).fChallenge.s, "c2") << "no challenge given: the last one stays";
    // A realm not yet known cannot be stored without a user and a password. The two checks after
    // it look at the entry's children: the old info is still first and has no sibling.
    EXPECT_EQ(THTTPAuthCache_Store(&fCache, &key, 1, nullptr, nullptr, "another", "c", tova_false, tova_false),
        tova_pix_nil);
    EXPECT_EQ(First(TTree_Parent(&fCache.fTree, info)), info) << "a refused new realm leaves no info";
    EXPECT_EQ(Next(info), tova_pix_nil);
}

// With a limit of 1, storing p.com evicts a.com, so one log shows both building and removal.
// Removal goes from the bottom up, node, info, entry, and is finished before the new entry is
// appended: the count falls from 1 to 0 and then rises from 0 to 1.
TEST_F(AuthItemsTest, EveryChangeIsLoggedAsItsNameAndItsItemsLine)
{
    THTTPAuthCache_Finalize(&fCache);
    ASSERT_TRUE(THTTPAuthCache_Initialize(&fCache, 1));
    THTTPAuthCache_SetLogProcs(&fCache, CollectLog, CountChange);
    const THTTPAuthKey first{Host("a.com"), 80, "/d/", 3, tova_false};
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &first, 0, "u", "p", "r", nullptr, tova_false, tova_false), tova_pix_nil);
    const THTTPAuthKey proxy{Host("p.com"), 3128, nullptr, 0, tova_true};
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &proxy, 0, "u", "p", "q", nullptr, tova_false, tova_false), tova_pix_nil);
    THTTPAuthCache_UpdateUserPass(&fCache, First(FirstEntry()), "u2", "p2");
    THTTPAuthCache_UpdateChallenge(&fCache, First(FirstEntry()), "c");
    // Pixes are not fixed values, so they are masked before the comparison. The check with the
    // formatted pix further down covers what the mask hides, for one entry.
    const std::string log = std::regex_replace(gLog, std::regex("0x[0-9a-f]{8}"), "0x*");
    EXPECT_EQ(log,
        "AppendEntry\r\n\tPix = 0x*, Host = a.com, CurEntries = 0 -> 1\r\n"
        "AppendInfo\r\n\tPix = 0x*, Realm = r\r\n"
        "AppendNode\r\n\tPix = 0x*, Path = /d/\r\n"
        "RemoveNode\r\n\tPix = 0x*, Path = /d/\r\n"
        "RemoveInfo\r\n\tPix = 0x*, Realm = r\r\n"
        "RemoveEntry\r\n\tPix = 0x*, Host = a.com, CurEntries = 1 -> 0\r\n"
        "AppendEntry\r\n\tPix = 0x*, Host = p.com, CurEntries = 0 -> 1\r\n"
        "AppendInfo\r\n\tPix = 0x*, Realm = q\r\n"
        "AppendNode\r\n\tPix = 0x*, Path = tova_nil\r\n"
        "UpdateUserPass\r\n\tPix = 0x*, Realm = q\r\n"
        "UpdateChallenge\r\n\tPix = 0x*, Realm = q\r\n");
    char pix[16];
    snprintf(pix, sizeof(pix), "0x%.8x", unsigned(FirstEntry()));
    EXPECT_NE(gLog.find(std::string(pix) + ", Host = p.com"), std::string::npos) << "an entry is named by its item";
    // The log above has 11 records; the other 4 calls are flag changes, two for each Store, which
    // reach the watcher but write no log text.
    EXPECT_EQ(gChanges, 15) << "every append, flag change, update and removal";
    const int before = gChanges;
    THTTPAuthCache_SetLogProcs(&fCache, nullptr, nullptr);
    gLog.clear();
    THTTPAuthCache_RemoveEntries(&fCache, tova_handle_nil, -1, 3);
    EXPECT_EQ(gLog, "");
    EXPECT_EQ(gChanges, before);
}

// A block read back comes without challenges, nodes or usable realms, and
// the watcher hears of the reading even when it brought nothing.
TEST_F(AuthItemsTest, ABlockReadBackIsToldToTheWatcherAndIsNotUsable)
{
    // A nil buffer of size 0 asks for the size only; the second call fills a buffer of exactly
    // that size and returns the same number. The block is taken before anything is stored, so that
    // it can later stand for an empty cache.
    const int32_t empty_size = THTTPAuthCache_Serialize(&fCache, nullptr, 0);
    std::string empty(size_t(empty_size), '\0');
    ASSERT_EQ(THTTPAuthCache_Serialize(&fCache, reinterpret_cast<uint8_t*>(empty.data()), empty_size), empty_size);
    const THTTPAuthKey key{Host("a.com"), 80, "/d/", 3, tova_false};
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &key, 1, "u", "p", "r", "c", tova_true, tova_false), tova_pix_nil);
    const int32_t size = THTTPAuthCache_Serialize(&fCache, nullptr, 0);
    std::string block(size_t(size), '\0');
    ASSERT_EQ(THTTPAuthCache_Serialize(&fCache, reinterpret_cast<uint8_t*>(block.data()), size), size);
    ASSERT_EQ(THTTPAuthCache_Deserialize(&fCache, reinterpret_cast<const uint8_t*>(block.data()), size), 0);
    ASSERT_NE(FirstEntry(), tova_pix_nil);
    const tova_pix info = First(FirstEntry());
    ASSERT_NE(info, tova_pix_nil);
    // The flags stored with the realm were 0x0B; read back they are 0x0A, without the usable bit.
    // The password was not to be kept, so it returns as an empty string and not as nil, while the
    // challenge does return as nil.
    EXPECT_EQ(InfoOf(info).fFlags, uint32_t(TOVA_HTTP_AUTH_KEEP_USER | TOVA_HTTP_AUTH_AUTOMATIC))
        << "kept, automatic, not usable";
    EXPECT_STREQ(InfoOf(info).fUser.s, "u");
    EXPECT_STREQ(InfoOf(info).fPass.s, "");
    EXPECT_EQ(InfoOf(info).fChallenge.s, nullptr);
    EXPECT_EQ(First(info), tova_pix_nil);
    const THTTPAuthKey proxy{Host("p.com"), 3128, nullptr, 0, tova_true};
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &proxy, 0, "u", "p", "q", nullptr, tova_false, tova_false), tova_pix_nil);
    ASSERT_EQ(THTTPAuthCache_Deserialize(&fCache, reinterpret_cast<const uint8_t*>(empty.data()), empty_size), 0);
    EXPECT_EQ(FirstEntry(), tova_pix_nil) << "what the cache held before, servers and proxies, is gone";
    EXPECT_EQ(fCache.fCurEntries, 0);
    // Installed only now, with the cache already empty, so that the single change counted can come
    // from nothing but the reading itself.
    THTTPAuthCache_SetLogProcs(&fCache, nullptr, CountChange);
    ASSERT_EQ(THTTPAuthCache_Deserialize(&fCache, reinterpret_cast<const uint8_t*>(empty.data()), empty_size), 0);
    EXPECT_EQ(gChanges, 1);
}

// A request keeps the node its credentials came from until its answer; by
// then another request may have made the realm go, and the node with it,
// and a node of another party may have been given its pix.
TEST_F(AuthItemsTest, ANodeThatWentNamesNoInfoEvenWhenItsPixIsGivenAgain)
{
    THTTPAuthCache_Finalize(&fCache);
    // Room for one entry only, so that storing b.com in the second row is certain to evict a.com.
    ASSERT_TRUE(THTTPAuthCache_Initialize(&fCache, 1));
    const THTTPAuthKey key{Host("a.com"), 80, "/d/", 3, tova_false};
    // Holds one way for a node to go. The functions return void, which ASSERT_NE inside a lambda
    // needs; a failure there leaves the lambda only, not the test.
    struct Row {
        const char* name;
        void (*end)(THTTPAuthCache* cache, tova_pix info, const THTTPAuthKey& other);
    };
    const Row rows[] = {
        {"its realm invalidated", [](THTTPAuthCache* c, tova_pix i, const THTTPAuthKey&) {
             THTTPAuthCache_InvalidateInfo(c, i);
         }},
        {"its entry evicted by another host", [](THTTPAuthCache* c, tova_pix, const THTTPAuthKey& other) {
             ASSERT_NE(THTTPAuthCache_Store(c, &other, 0, "u", "p", "q", nullptr, tova_false, tova_false), tova_pix_nil);
         }},
    };
    const THTTPAuthKey other{Host("b.com"), 80, "/", 1, tova_false};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const tova_pix info = THTTPAuthCache_Store(&fCache, &key, 0, "u", "p", "r", nullptr, tova_false, tova_false);
        ASSERT_NE(info, tova_pix_nil);
        tova_pix node = tova_pix_nil;
        ASSERT_EQ(THTTPAuthCache_FindForURL(&fCache, &key, &node), info);
        // A reference pairs the pix with a stamp. The pix alone would not do, since it may be
        // given to a later node; the stamp tells which of the nodes that had the pix is meant.
        const THTTPAuthNodeRef ref = THTTPAuthCache_RefOfNode(&fCache, node);
        EXPECT_EQ(THTTPAuthCache_InfoOfNode(&fCache, ref), info);
        row.end(&fCache, info, other);
        EXPECT_EQ(THTTPAuthCache_InfoOfNode(&fCache, ref), tova_pix_nil);
        THTTPAuthCache_RemoveEntries(&fCache, tova_handle_nil, -1, 3);
    }
    // The other party's node at the same pix is not the one kept.
    const tova_pix info = THTTPAuthCache_Store(&fCache, &other, 0, "u", "p", "q", nullptr, tova_false, tova_false);
    const tova_pix node = First(info);
    const THTTPAuthNodeRef now = THTTPAuthCache_RefOfNode(&fCache, node);
    EXPECT_EQ(THTTPAuthCache_InfoOfNode(&fCache, now), info);
    // Same pix, earlier stamp: this imitates a reference kept from a former node at that place,
    // without relying on the tree to hand out the pix again. It must find nothing, and so must an
    // empty reference.
    EXPECT_EQ(THTTPAuthCache_InfoOfNode(&fCache, THTTPAuthNodeRef{node, now.fStamp - 1}), tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_InfoOfNode(&fCache, THTTPAuthNodeRef{}), tova_pix_nil);
    EXPECT_EQ(THTTPAuthCache_RefOfNode(&fCache, info).fNode, tova_pix_nil) << "an info is not a node";
}

// A host's codec: its check block names it; a field is stored reversed with
// every byte flipped, so that the plain text never shows in the block.
struct ToyCodec {
    std::string fCheck;
};

// Called with a nil buffer it only tells the size, as the cache's own Serialize does. It reads the
// context without a check, so the cache must not call it when the host gave no context.
int32_t ToyCheck(void* context, uint8_t* out)
{
    const std::string& check = static_cast<ToyCodec*>(context)->fCheck;
    if (out)
        memcpy(out, check.data(), check.size());
    return int32_t(check.size());
}

// The output is as long as the input, so the size is known without writing. "ab", bytes 0x61 0x62,
// becomes 0x9D 0x9E: the last byte comes first and every bit is flipped.
int32_t ToyEncode(const char* text, int32_t length, void*, uint8_t* out)
{
    for (int32_t i = 0; out && i < length; ++i)
        out[i] = uint8_t(~uint8_t(text[length - 1 - i]));
    return length;
}

TString ToyDecode(const uint8_t* bytes, int32_t length, void*)
{
    std::string text(size_t(length), '\0');
    // Undoes both steps at once: from 0x9D 0x9E, index 0 reads the last byte and flips it back to
    // 0x61. The ~ works on an int, and the cast to char cuts the result back to one byte.
    for (int32_t i = 0; i < length; ++i)
        text[size_t(i)] = char(~bytes[length - 1 - i]);
    return String_NewSS(text.data(), length);
}

// Two entries with different keep flags go out through the codec and come back, then the same
// block is offered with the wrong codec and under failing allocations. Order survives the trip:
// b.com was stored last and is still first after the reading.
TEST_F(AuthItemsTest, ThroughTheHostsCodecABlockKeepsPasswordsAndReadsBackOnlyWithThatCodec)
{
    THTTPAuthCache_SetCodecProcs(&fCache, ToyCheck, ToyEncode, ToyDecode);
    ToyCodec codec{"toy codec 1"};
    const THTTPAuthKey key{Host("a.com"), 80, "/d/", 3, tova_false};
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &key, 0, "Mufasa", "Circle Of Life", "r", nullptr, tova_true, tova_true),
        tova_pix_nil);
    const THTTPAuthKey other{Host("b.com"), 80, "/", 1, tova_false};
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &other, 0, "u", "secret", "q", nullptr, tova_false, tova_true),
        tova_pix_nil);
    const int32_t size = THTTPAuthCache_Serialize(&fCache, nullptr, 0, &codec);
    std::string block(size_t(size), '\0');
    ASSERT_EQ(THTTPAuthCache_Serialize(&fCache, reinterpret_cast<uint8_t*>(block.data()), size, &codec), size);
    EXPECT_EQ(block.substr(12, codec.fCheck.size()), codec.fCheck) << "the check block follows its length";
    EXPECT_EQ(block.find("Circle Of Life"), std::string::npos);
    EXPECT_EQ(block.find("Mufasa"), std::string::npos);
    EXPECT_EQ(block.find("secret"), std::string::npos);
    // One byte short: 12 bytes of head and length plus the 11 of "toy codec 1" make 23, and the
    // buffer has 22. Filling it with 'x' shows that nothing was written before the size was found
    // too small.
    std::string short_block(12 + codec.fCheck.size() - 1, 'x');
    EXPECT_EQ(THTTPAuthCache_Serialize(&fCache, reinterpret_cast<uint8_t*>(short_block.data()),
                  int32_t(short_block.size()), &codec),
        0)
        << "a block without room for its head and check block gets nothing";
    EXPECT_EQ(short_block, std::string(short_block.size(), 'x'));
    // Without the codec the same cache writes no check block and no password.
    const int32_t plain_size = THTTPAuthCache_Serialize(&fCache, nullptr, 0);
    std::string plain(size_t(plain_size), '\0');
    ASSERT_EQ(THTTPAuthCache_Serialize(&fCache, reinterpret_cast<uint8_t*>(plain.data()), plain_size), plain_size);
    // Bytes 8 to 11 hold the length of the check block, so four zeros mean that there is none.
    EXPECT_EQ(plain.substr(8, 4), std::string(4, '\0'));

    // Points into the string block, which must therefore stay unchanged for the rest of the test.
    const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
    ASSERT_EQ(THTTPAuthCache_Deserialize(&fCache, bytes, size, &codec), 0);
    ASSERT_NE(FirstEntry(), tova_pix_nil);
    tova_pix info = First(FirstEntry());  // b.com, the most recent
    ASSERT_NE(info, tova_pix_nil);
    EXPECT_STREQ(InfoOf(info).fUser.s, "") << "a user name not kept comes back empty";
    EXPECT_STREQ(InfoOf(info).fPass.s, "secret");
    EXPECT_EQ(InfoOf(info).fFlags, uint32_t(TOVA_HTTP_AUTH_KEEP_PASS | TOVA_HTTP_AUTH_AUTOMATIC));
    ASSERT_NE(Next(FirstEntry()), tova_pix_nil);
    info = First(Next(FirstEntry()));
    ASSERT_NE(info, tova_pix_nil);
    EXPECT_STREQ(InfoOf(info).fUser.s, "Mufasa");
    EXPECT_STREQ(InfoOf(info).fPass.s, "Circle Of Life");
    EXPECT_EQ(InfoOf(info).fFlags,
        uint32_t(TOVA_HTTP_AUTH_KEEP_USER | TOVA_HTTP_AUTH_KEEP_PASS | TOVA_HTTP_AUTH_AUTOMATIC));

    struct Row {
        const char* name;
        void* context;
        bool procs;
    };
    ToyCodec another{"toy codec 2"};
    // Its check block begins with all 11 bytes of the right one and has one more. Comparing only
    // the stored length would accept it, so the lengths must be compared too.
    ToyCodec longer{"toy codec 10"};
    const Row rows[] = {
        {"no codec", nullptr, true},
        {"a context without procedures", &codec, false},
        {"another codec", &another, true},
        {"a codec with a longer check block", &longer, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fills the cache again before each row. Otherwise the cache would be empty from the row
        // before, and the check that a refusal empties it would prove nothing.
        ASSERT_EQ(THTTPAuthCache_Deserialize(&fCache, bytes, size, &codec), 0);
        // In the second row only the check procedure is missing while encoding and decoding stay,
        // and the block must be refused all the same.
        THTTPAuthCache_SetCodecProcs(&fCache, row.procs ? ToyCheck : nullptr, ToyEncode, ToyDecode);
        EXPECT_EQ(THTTPAuthCache_Deserialize(&fCache, bytes, size, row.context), TOVA_E_INVAL);
        EXPECT_EQ(FirstEntry(), tova_pix_nil) << "a block the codec cannot vouch for leaves the cache empty";
        THTTPAuthCache_SetCodecProcs(&fCache, ToyCheck, ToyEncode, ToyDecode);
    }
    int32_t result = 0;
    // A reading that runs out of memory must say so with TOVA_E_NOMEM and not blame the block with
    // TOVA_E_INVAL. The last procedure empties the cache between tries, and the count at the end
    // shows that allocations really did fail.
    const int failures = TovaFailEachAllocationAndClear(
        [&] { return (result = THTTPAuthCache_Deserialize(&fCache, bytes, size, &codec)) == 0; },
        [&] { EXPECT_EQ(result, TOVA_E_NOMEM); },
        [&] { THTTPAuthCache_RemoveEntries(&fCache, tova_handle_nil, -1, 3); });
    EXPECT_GT(failures, 0);
}

}  // namespace
