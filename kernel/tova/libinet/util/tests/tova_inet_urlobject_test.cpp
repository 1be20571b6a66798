// URL objects: set-up, parts, release and resolution, also when memory runs out.
#include <cstring>
#include <string>

#include "tova/libinet/tests/tova_url_test_support.h"
#include "tova/libinet/util/tova_inet_urlobject.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Checks URL objects from creation through reading parts to release, and the resolving of relative
// text against a base. The fixture sets up the scheme registry and then the interned strings,
// which the tests rely on for making and comparing URLs. References taken by a test are given back
// by that test.
class URLObjectTest : public URLSchemeRegistryTest<TovaTankTest> {
protected:
    void SetUp() override
    {
        URLSchemeRegistryTest::SetUp();
        FixedString_Initialize();
    }
};

TEST_F(URLObjectTest, MadeFromTextWithParts)
{
    const std::string url = "http://user@www.example.jp:8080/dir/page.html?q=1#top";
    TovaFailEachAllocation(
        [&] {
            TURLObject* object = nullptr;
            // A failed creation must leave the out pointer null, so there is nothing to release
            // before reporting false.
            if (URLString_NewFromText(&fRegistry, url.data(), int32_t(url.size()),
                                      TOVA_URLOBJECT_FLAGS_PAGE | TOVA_URLOBJECT_SECURE, &object) != TOVA_E_OK) {
                EXPECT_EQ(object, nullptr);
                return false;
            }
            EXPECT_EQ(Text(object->fURL), url);
            EXPECT_EQ(object->fFlags, uint32_t(TOVA_URLOBJECT_FLAGS_PAGE | TOVA_URLOBJECT_SECURE));
            EXPECT_EQ(object->fSchemeID, TOVA_URLSCHEME_HTTP);
            {
                // The inner scope ends the hold on the text before the object is deleted; the
                // ranges point into that text and must not be used after it.
                const TURLStringText text(object->fURL);
                auto part = [&](int32_t p) {
                    const TURLRange r = TURLObject_Part(object, text.Text(), p);
                    return std::string(r.fText, size_t(r.fLength));
                };
                EXPECT_EQ(part(TOVA_URLPART_HOST), "www.example.jp");
                // The port comes without its colon, whereas the query below keeps its "?".
                EXPECT_EQ(part(TOVA_URLPART_PORT), "8080");
                EXPECT_EQ(part(TOVA_URLPART_PATH), "/dir/page.html");
                EXPECT_EQ(part(TOVA_URLPART_QUERY), "?q=1");
            }
            TURLObject_Delete(object);
            return true;
        },
        [] {});
}

TEST_F(URLObjectTest, InitializeSetFinalize)
{
    TURLObject object;
    TURLObject_Initialize(&object);
    EXPECT_FALSE(object.fURL);
    const TURLString url = FixedString_NewCS("https://a.example/x");
    ASSERT_TRUE(url);
    ASSERT_EQ(TURLObject_SetURL(&object, &fRegistry, url, 0), TOVA_E_OK);
    EXPECT_EQ(object.fURL, url) << "the same interned text, one more reference";
    EXPECT_EQ(object.fSchemeID, TOVA_URLSCHEME_HTTPS);
    // Gives up the test's own reference, so the next check reads text that the object must be
    // keeping alive.
    TFixedString_Delete(url);
    EXPECT_EQ(Text(object.fURL), "https://a.example/x") << "the object keeps its own reference";
    TURLObject_Finalize(&object);
    EXPECT_FALSE(object.fURL);
    TURLObject_Finalize(&object);  // twice is harmless
}

TEST_F(URLObjectTest, Resolve)
{
    const TURLString base = FixedString_NewCS("http://www.example.jp/a/b/c.html");
    ASSERT_TRUE(base);
    // The rows cover a sibling that replaces the last segment, a ".." that climbs from "/a/b/" to
    // "/a/" and brings its own query, and a new authority that takes only the scheme from the
    // base.
    struct Row {
        const char* relative;
        const char* absolute;
    } rows[] = {
        {"d.html", "http://www.example.jp/a/b/d.html"},
        {"../x?y", "http://www.example.jp/a/x?y"},
        {"//other.example/", "http://other.example/"},
    };
    for (const Row& r : rows) {
        TURLString out = tova_handle_nil;
        ASSERT_EQ(URLString_ResolveURL(base, r.relative, int32_t(strlen(r.relative)), &fRegistry, &out, 0), TOVA_E_OK)
            << r.relative;
        EXPECT_EQ(Text(out), r.absolute);
        // Each resolved URL is a reference of its own and is released per row; the base serves all
        // rows and goes last.
        TFixedString_Delete(out);
    }
    TFixedString_Delete(base);
}

}  // namespace
