// Network utilities: path relations, top-level labels in a list, whole-URL
// comparison.
#include <cstring>

#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// A nil string gives length 0, so the nil rows reach the call with their pointer still nil.
int32_t Len(const char* s) { return s ? static_cast<int32_t>(strlen(s)) : 0; }

TEST(InetUtilTest, PathRelations)
{
    // Nil is not the same as empty: "" stands above "/a", while nil is unrelated to it. A
    // directory and an entry directly in it count as the same ("/a/" and "/a/b"); one level deeper
    // makes ancestor or descendant. "/a" and "/ab/c" share bytes but no whole segment, so they are
    // unrelated.
    const struct {
        const char *a, *b;
        int32_t relation;
    } rows[] = {
        {nullptr, nullptr, INETUTIL_PATH_SAME},    {"/a", nullptr, INETUTIL_PATH_UNRELATED},
        {"", "", INETUTIL_PATH_SAME},              {"", "/a", INETUTIL_PATH_ANCESTOR},
        {"/a", "", INETUTIL_PATH_DESCENDANT},      {"/a/b", "/a/b", INETUTIL_PATH_SAME},
        {"/a/B", "/a/b", INETUTIL_PATH_UNRELATED}, {"/a/b/c", "/a/", INETUTIL_PATH_DESCENDANT},
        {"/a/b", "/a/", INETUTIL_PATH_SAME},       {"/a/", "/a/b/c", INETUTIL_PATH_ANCESTOR},
        {"/a/", "/a/b", INETUTIL_PATH_SAME},       {"/ab/c", "/a", INETUTIL_PATH_UNRELATED},
        {"/a", "/ab/c", INETUTIL_PATH_UNRELATED},
    };
    for (const auto& r : rows)
        EXPECT_EQ(InetUtil_ComparePaths(r.a, Len(r.a), r.b, Len(r.b)), r.relation)
            << (r.a ? r.a : "nil") << " / " << (r.b ? r.b : "nil");
}

TEST(InetUtilTest, TopLevelLabelInList)
{
    // An empty list accepts even "localhost", which has no dot; a list with entries refuses it.
    // Entries match whole, so "jp" is not found in "jpn", and empty entries between commas are
    // skipped.
    const struct {
        const char* host;
        const char* list;
        bool in;
    } rows[] = {
        {"www.abc.jp", nullptr, false}, {"www.abc.jp", "", true},      {"localhost", "", true},
        {"localhost", "jp", false},     {"www.abc.JP", "com, jp", true}, {"www.abc.jp", "com\tjpn", false},
        {"www.abc.jp", ",,jp,,", true}, {"www.abc.", "jp", false},     {"a.jp.com", "jp", false},
        {".jp", "jp", true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(InetUtil_HostSuffixInList(r.host, Len(r.host), r.list) != 0, r.in)
            << r.host << " in " << (r.list ? r.list : "nil");
}

class InetUtilURLTest : public Tova2MemoryTest {};

TEST_F(InetUtilURLTest, WholeURLsCompare)
{
    // The test owns this one reference and drops it after the loop.
    const TURLString url = FixedString_NewCS("http://www.abc.com/a?b#c");
    ASSERT_TRUE(url);
    // Each row after the first differs from the URL in one part: fragment, query, scheme, then
    // port.
    const struct {
        const char* text;
        bool same;
    } rows[] = {
        {"http://www.abc.com/a?b#c", true},
        {"http://www.abc.com/a?b", false},
        {"http://www.abc.com/a#c", false},
        {"https://www.abc.com/a?b#c", false},
        {"http://www.abc.com:81/a?b#c", false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(InetUtil_CompareURL(url, r.text, Len(r.text)) != 0, r.same) << r.text;
    (void)TFixedString_Delete(url);
}

}  // namespace
