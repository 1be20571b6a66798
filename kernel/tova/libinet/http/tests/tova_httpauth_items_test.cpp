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

std::string gLog;
int gChanges = 0;

void CollectLog(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    gLog += line;
}

void CountChange(THTTPAuthCache*) { ++gChanges; }

class AuthItemsTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
        ASSERT_TRUE(THTTPAuthCache_Initialize(&fCache, 0));
        gLog.clear();
        gChanges = 0;
    }
    void TearDown() override
    {
        THTTPAuthCache_Finalize(&fCache);
        for (TFixedString host : fHosts)
            TFixedString_Delete(host);
        TovaTankTest::TearDown();
    }
    TFixedString Host(const char* name)
    {
        fHosts.push_back(FixedString_NewCS(name));
        return fHosts.back();
    }
    THTTPAuthEntry* Entry(const char* host, int32_t port, int32_t target = TOVA_HTTP_AUTH_TARGET_SERVER)
    {
        return THTTPAuthCache_AppendEntry(&fCache, Host(host), port, target);
    }
    THTTPAuthInfoItem* Info(THTTPAuthEntry* entry, const char* realm)
    {
        return THTTPAuthCache_AppendInfo(&fCache, entry, "user", "pass", realm, nullptr);
    }
    // "host:port" of each entry, most recently used first.
    std::string Entries()
    {
        std::string out;
        for (THTTPAuthEntry* e = fCache.fEntries; e; e = e->fNext) {
            TovaLocked<const char, tova_handle> host(e->fHost);
            out += (out.empty() ? "" : " ") +
                   std::string(host.get() + TOVA_FIXEDSTRING_TEXT, size_t(TFixedString_Length(e->fHost))) + ":" +
                   std::to_string(e->fPort);
        }
        return out;
    }
    static std::string Nodes(const THTTPAuthInfoItem* info)
    {
        std::string out;
        for (const THTTPAuthNode* n = info->fNodes; n; n = n->fNext)
            out += (out.empty() ? "" : " ") + std::string(n->fPath.s ? n->fPath.s : "(none)") + "=" +
                   std::to_string(n->fScheme);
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
        THTTPAuthCache_RemoveEntries(&fCache, tova_handle_nil, -1, 3);
        THTTPAuthInfoItem* info = Info(Entry("host.com", 80), "r");
        ASSERT_NE(info, nullptr);
        // Appended from the widest down, each lands first: the list reads as given.
        for (auto n = row.before.rbegin(); n != row.before.rend(); ++n)
            ASSERT_NE(THTTPAuthCache_AppendNode(&fCache, info, n->scheme, n->path, int32_t(strlen(n->path))), nullptr);
        std::string given;
        for (const Node& n : row.before)
            given += (given.empty() ? "" : " ") + std::string(n.path) + "=" + std::to_string(n.scheme);
        ASSERT_EQ(Nodes(info), given);
        const THTTPAuthNode* added = THTTPAuthCache_AppendNode(&fCache, info, row.added.scheme, row.added.path,
            row.added.path ? int32_t(strlen(row.added.path)) : 0);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(Nodes(info), row.after);
        EXPECT_EQ(THTTPAuthCache_FindNode(info, row.added.path, row.added.path ? int32_t(strlen(row.added.path)) : 0),
            added);
    }
}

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
        ASSERT_NE(Entry("b.com", 80), nullptr);
        ASSERT_NE(Entry("a.com", 8080), nullptr);
        ASSERT_NE(Entry("a.com", 80), nullptr);
        ASSERT_EQ(Entries(), "a.com:80 a.com:8080 b.com:80");
        THTTPAuthCache_SetLogProcs(&fCache, nullptr, CountChange);
        gChanges = 0;
        THTTPAuthEntry* found =
            THTTPAuthCache_FindEntry(&fCache, row.host ? Host(row.host) : tova_handle_nil, row.port, nullptr);
        THTTPAuthCache_SetLogProcs(&fCache, nullptr, nullptr);
        EXPECT_EQ(found != nullptr, row.found != nullptr);
        if (found && row.found) {
            EXPECT_EQ(Entries().substr(0, strlen(row.found)), row.found);
        }
        EXPECT_EQ(Entries(), row.order_after);
        EXPECT_EQ(gChanges, std::string(row.order_after) != "a.com:80 a.com:8080 b.com:80" ? 1 : 0)
            << "only a move is a change";
    }
}

TEST_F(AuthItemsTest, ALookupGoesOnFromItsPositionThroughEveryMatch)
{
    ASSERT_NE(Entry("b.com", 80), nullptr);
    ASSERT_NE(Entry("a.com", 8080), nullptr);
    ASSERT_NE(Entry("a.com", 80), nullptr);
    THTTPAuthEntry* position = nullptr;
    std::vector<int32_t> ports;
    const TFixedString a = Host("a.com");
    while (THTTPAuthEntry* e = THTTPAuthCache_FindEntry(&fCache, a, -1, &position)) {
        ports.push_back(e->fPort);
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
    const THTTPAuthKey server{host, 80, "/d/", 3, tova_false};
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &server, 0, "u", "p", "r", nullptr, tova_false, tova_false), nullptr);
    const THTTPAuthKey wide{host, 65535, "/d/", 3, tova_false};
    EXPECT_EQ(THTTPAuthCache_FindForURL(&fCache, &wide), nullptr);
    EXPECT_EQ(THTTPAuthCache_FindUserPass(&fCache, &wide, "r"), nullptr);
    const THTTPAuthKey proxy{host, 80, nullptr, 0, tova_true};
    EXPECT_EQ(THTTPAuthCache_FindRealm(&fCache, &proxy, "r"), nullptr);
    EXPECT_NE(THTTPAuthCache_FindRealm(&fCache, &server, "r"), nullptr);
    EXPECT_NE(THTTPAuthCache_FindEntry(&fCache, host, 65535, nullptr), nullptr);
}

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
        ASSERT_NE(Info(Entry("b.com", 80), "r"), nullptr);
        ASSERT_NE(Entry("p.com", 3128, TOVA_HTTP_AUTH_TARGET_PROXY), nullptr);
        ASSERT_NE(Info(Entry("a.com", 8080), "r"), nullptr);
        ASSERT_NE(Entry("a.com", 80), nullptr);
        THTTPAuthCache_RemoveEntries(&fCache, row.host ? Host(row.host) : tova_handle_nil, row.port, row.mask);
        EXPECT_EQ(Entries(), row.left);
        int32_t count = 0;
        for (THTTPAuthEntry* e = fCache.fEntries; e; e = e->fNext)
            ++count;
        EXPECT_EQ(fCache.fCurEntries, count);
    }
}

TEST_F(AuthItemsTest, AppendingRefusesWhatCannotBeAnEntryInfoOrNode)
{
    const TFixedString host = Host("a.com");
    EXPECT_EQ(THTTPAuthCache_AppendEntry(&fCache, tova_handle_nil, 80, 0), nullptr);
    EXPECT_EQ(THTTPAuthCache_AppendEntry(&fCache, host, -1, 0), nullptr);
    EXPECT_EQ(THTTPAuthCache_AppendEntry(&fCache, host, 65536, 0), nullptr);
    EXPECT_EQ(THTTPAuthCache_AppendEntry(&fCache, host, 80, 2), nullptr);
    EXPECT_EQ(fCache.fCurEntries, 0);
    THTTPAuthEntry* entry = THTTPAuthCache_AppendEntry(&fCache, host, 65535, TOVA_HTTP_AUTH_TARGET_PROXY);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(THTTPAuthCache_AppendInfo(&fCache, entry, nullptr, "p", "r", nullptr), nullptr);
    EXPECT_EQ(THTTPAuthCache_AppendInfo(&fCache, entry, "u", nullptr, "r", nullptr), nullptr);
    EXPECT_EQ(THTTPAuthCache_AppendInfo(&fCache, entry, "u", "p", nullptr, nullptr), nullptr);
    EXPECT_EQ(entry->fInfos, nullptr);
    THTTPAuthInfoItem* info = THTTPAuthCache_AppendInfo(&fCache, entry, "u", "p", "r", "c");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->fInfo.fFlags, 0u);
    EXPECT_EQ(info->fInfo.fNC, 1);
    EXPECT_STREQ(info->fInfo.fChallenge.s, "c");
    EXPECT_EQ(THTTPAuthCache_AppendNode(&fCache, info, 2, "/", 1), nullptr);
    EXPECT_EQ(THTTPAuthCache_AppendNode(&fCache, info, -2, "/", 1), nullptr);
    EXPECT_EQ(info->fNodes, nullptr);
    EXPECT_NE(THTTPAuthCache_AppendNode(&fCache, info, -1, "/", 1), nullptr);
}

TEST_F(AuthItemsTest, AFullCacheLetsItsLeastRecentlyUsedEntryGo)
{
    THTTPAuthCache_Finalize(&fCache);
    ASSERT_TRUE(THTTPAuthCache_Initialize(&fCache, 2));
    ASSERT_NE(Entry("a.com", 80), nullptr);
    ASSERT_NE(Entry("b.com", 80), nullptr);
    ASSERT_NE(THTTPAuthCache_FindEntry(&fCache, Host("a.com"), 80, nullptr), nullptr);
    ASSERT_NE(Entry("c.com", 80), nullptr);
    EXPECT_EQ(Entries(), "c.com:80 a.com:80");
    EXPECT_EQ(fCache.fCurEntries, 2);
}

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
        THTTPAuthNode_Tidy(&node, tova_true);
        EXPECT_EQ(node.fScheme, -1);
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
    TovaFailEachAllocation([&] { return THTTPAuthNode_SetPath(&node, "/bb/", 4) == tova_true; },
                           [&] { EXPECT_STREQ(node.fPath.s, "/a/"); });
    EXPECT_STREQ(node.fPath.s, "/bb/");
    THTTPAuthNode_Tidy(&node, tova_false);

    THTTPAuthEntry entry{};
    entry.fHost = FixedString_NewCS("a.com");
    entry.fPort = 80;
    entry.fTarget = 1;
    THTTPAuthEntry_Tidy(&entry, tova_false);
    EXPECT_EQ(entry.fHost, tova_handle_nil);
    EXPECT_EQ(entry.fPort, -1);
    EXPECT_EQ(entry.fTarget, -1);
}

TEST_F(AuthItemsTest, FlagOperationsSetOnlyTheirBits)
{
    using Op = void (*)(THTTPAuthCache*, THTTPAuthInfoItem*);
    struct Row {
        const char* name;
        uint32_t before;
        Op op;
        uint32_t after;
    };
    const Row rows[] = {
        {"usable", 0x06, THTTPAuthCache_MarkUsable, 0x0F},
        {"keep the user only", 0x0F,
            [](THTTPAuthCache* c, THTTPAuthInfoItem* i) { THTTPAuthCache_SetKeepFlags(c, i, tova_true, tova_false); },
            0x0B},
        {"keep both", 0x01,
            [](THTTPAuthCache* c, THTTPAuthInfoItem* i) { THTTPAuthCache_SetKeepFlags(c, i, tova_true, tova_true); },
            0x07},
        {"automatic on", 0x02, [](THTTPAuthCache* c, THTTPAuthInfoItem* i) { THTTPAuthCache_SetAutoFlag(c, i, tova_true); },
            0x0A},
        {"automatic off", 0x0F,
            [](THTTPAuthCache* c, THTTPAuthInfoItem* i) { THTTPAuthCache_SetAutoFlag(c, i, tova_false); }, 0x07},
        {"invalidated", 0x0F, THTTPAuthCache_InvalidateInfo, 0x06},
    };
    THTTPAuthCache_SetLogProcs(&fCache, nullptr, CountChange);
    const TFixedString host = Host("a.com");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        THTTPAuthCache_RemoveEntries(&fCache, tova_handle_nil, -1, 3);
        THTTPAuthInfoItem* info = Info(THTTPAuthCache_AppendEntry(&fCache, host, 80, 0), "r");
        ASSERT_NE(info, nullptr);
        ASSERT_NE(THTTPAuthCache_AppendNode(&fCache, info, 0, "/", 1), nullptr);
        info->fInfo.fFlags = row.before;
        gChanges = 0;
        row.op(&fCache, info);
        EXPECT_EQ(info->fInfo.fFlags, row.after);
        EXPECT_GE(gChanges, 1);
        const THTTPAuthKey key{host, 80, "/", 1, tova_false};
        EXPECT_EQ(THTTPAuthCache_GetAutoFlag(&fCache, &key, "r") != 0, (row.after & TOVA_HTTP_AUTH_AUTOMATIC) != 0);
        EXPECT_EQ(THTTPAuthCache_FindForURL(&fCache, &key) != nullptr, (row.after & TOVA_HTTP_AUTH_USABLE) != 0);
    }
    const THTTPAuthKey key{host, 80, "/", 1, tova_false};
    EXPECT_FALSE(THTTPAuthCache_GetAutoFlag(&fCache, &key, "another realm"));
}

TEST_F(AuthItemsTest, UserPasswordAndChallengeChangeTogetherOrNotAtAll)
{
    THTTPAuthInfoItem* info = THTTPAuthCache_AppendInfo(&fCache, Entry("a.com", 80), "u", "p", "r", "c");
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(THTTPAuthCache_UpdateUserPass(&fCache, info, "only the user", nullptr));
    EXPECT_FALSE(THTTPAuthCache_UpdateUserPass(&fCache, info, nullptr, "only the password"));
    TovaFailEachAllocation([&] { return THTTPAuthCache_UpdateUserPass(&fCache, info, "user2", "pass2") == tova_true; },
                           [&] {
                               EXPECT_STREQ(info->fInfo.fUser.s, "u");
                               EXPECT_STREQ(info->fInfo.fPass.s, "p");
                           });
    EXPECT_STREQ(info->fInfo.fUser.s, "user2");
    EXPECT_STREQ(info->fInfo.fPass.s, "pass2");
    EXPECT_TRUE(THTTPAuthCache_UpdateChallenge(&fCache, info, nullptr));
    EXPECT_STREQ(info->fInfo.fChallenge.s, "c");
    TovaFailEachAllocation([&] { return THTTPAuthCache_UpdateChallenge(&fCache, info, "c2") == tova_true; },
                           [&] { EXPECT_STREQ(info->fInfo.fChallenge.s, "c"); });
    EXPECT_STREQ(info->fInfo.fChallenge.s, "c2");
}

// Storing again for a known realm without a user name and password leaves
// them and their keep flags, takes the new challenge and makes the realm
// usable again.
TEST_F(AuthItemsTest, StoringAChallengeAloneKeepsTheCredentialsAndTheirKeepFlags)
{
    const TFixedString host = Host("a.com");
    const THTTPAuthKey key{host, 80, "/d/", 3, tova_false};
    THTTPAuthInfoItem* info = THTTPAuthCache_Store(&fCache, &key, 1, "u", "p", "r", "c1", tova_true, tova_true);
    ASSERT_NE(info, nullptr);
    THTTPAuthCache_InvalidateInfo(&fCache, info);
    EXPECT_EQ(THTTPAuthCache_Store(&fCache, &key, 1, nullptr, nullptr, "r", "c2", tova_false, tova_false), info);
    EXPECT_STREQ(info->fInfo.fUser.s, "u");
    EXPECT_STREQ(info->fInfo.fChallenge.s, "c2");
    EXPECT_EQ(info->fInfo.fFlags, 0x0Fu);
    EXPECT_EQ(THTTPAuthCache_FindForURL(&fCache, &key), info->fNodes);
    EXPECT_EQ(THTTPAuthCache_Store(&fCache, &key, 1, "u2", "p2", "r", nullptr, tova_false, tova_true), info);
    EXPECT_EQ(info->fInfo.fFlags, uint32_t(TOVA_HTTP_AUTH_USABLE | TOVA_HTTP_AUTH_AUTOMATIC | TOVA_HTTP_AUTH_KEEP_PASS))
        << "new credentials bring their own keep flags";
    EXPECT_STREQ(info->fInfo.fChallenge.s, "c2") << "no challenge given: the last one stays";
    EXPECT_EQ(THTTPAuthCache_Store(&fCache, &key, 1, nullptr, nullptr, "another", "c", tova_false, tova_false),
        nullptr);
    EXPECT_EQ(info->fEntry->fInfos, info) << "a refused new realm leaves no info";
}

TEST_F(AuthItemsTest, EveryChangeIsLoggedAsItsNameAndItsItemsLine)
{
    THTTPAuthCache_Finalize(&fCache);
    ASSERT_TRUE(THTTPAuthCache_Initialize(&fCache, 1));
    THTTPAuthCache_SetLogProcs(&fCache, CollectLog, CountChange);
    const THTTPAuthKey first{Host("a.com"), 80, "/d/", 3, tova_false};
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &first, 0, "u", "p", "r", nullptr, tova_false, tova_false), nullptr);
    const THTTPAuthKey proxy{Host("p.com"), 3128, nullptr, 0, tova_true};
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &proxy, 0, "u", "p", "q", nullptr, tova_false, tova_false), nullptr);
    THTTPAuthCache_UpdateUserPass(&fCache, fCache.fEntries->fInfos, "u2", "p2");
    THTTPAuthCache_UpdateChallenge(&fCache, fCache.fEntries->fInfos, "c");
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
    snprintf(pix, sizeof(pix), "0x%.8x", unsigned(uintptr_t(fCache.fEntries)));
    EXPECT_NE(gLog.find(std::string(pix) + ", Host = p.com"), std::string::npos) << "an entry is named by its item";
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
    const int32_t empty_size = THTTPAuthCache_Serialize(&fCache, nullptr, 0);
    std::string empty(size_t(empty_size), '\0');
    ASSERT_EQ(THTTPAuthCache_Serialize(&fCache, reinterpret_cast<uint8_t*>(empty.data()), empty_size), empty_size);
    const THTTPAuthKey key{Host("a.com"), 80, "/d/", 3, tova_false};
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &key, 1, "u", "p", "r", "c", tova_true, tova_false), nullptr);
    const int32_t size = THTTPAuthCache_Serialize(&fCache, nullptr, 0);
    std::string block(size_t(size), '\0');
    ASSERT_EQ(THTTPAuthCache_Serialize(&fCache, reinterpret_cast<uint8_t*>(block.data()), size), size);
    ASSERT_EQ(THTTPAuthCache_Deserialize(&fCache, reinterpret_cast<const uint8_t*>(block.data()), size), 0);
    ASSERT_NE(fCache.fEntries, nullptr);
    const THTTPAuthInfoItem* info = fCache.fEntries->fInfos;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->fInfo.fFlags, uint32_t(TOVA_HTTP_AUTH_KEEP_USER | TOVA_HTTP_AUTH_AUTOMATIC))
        << "kept, automatic, not usable";
    EXPECT_STREQ(info->fInfo.fUser.s, "u");
    EXPECT_STREQ(info->fInfo.fPass.s, "");
    EXPECT_EQ(info->fInfo.fChallenge.s, nullptr);
    EXPECT_EQ(info->fNodes, nullptr);
    const THTTPAuthKey proxy{Host("p.com"), 3128, nullptr, 0, tova_true};
    ASSERT_NE(THTTPAuthCache_Store(&fCache, &proxy, 0, "u", "p", "q", nullptr, tova_false, tova_false), nullptr);
    ASSERT_EQ(THTTPAuthCache_Deserialize(&fCache, reinterpret_cast<const uint8_t*>(empty.data()), empty_size), 0);
    EXPECT_EQ(fCache.fEntries, nullptr) << "what the cache held before, servers and proxies, is gone";
    EXPECT_EQ(fCache.fCurEntries, 0);
    THTTPAuthCache_SetLogProcs(&fCache, nullptr, CountChange);
    ASSERT_EQ(THTTPAuthCache_Deserialize(&fCache, reinterpret_cast<const uint8_t*>(empty.data()), empty_size), 0);
    EXPECT_EQ(gChanges, 1);
}

}  // namespace
