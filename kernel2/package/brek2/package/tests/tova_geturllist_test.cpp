// The mail URL list: attribute walks, entity decoding, and which addresses
// the list takes.
#include <string>
#include <vector>

#include "package/brek2/package/tova_geturllist.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// Exercises the mail URL list from the bottom up: splitting a tag into attributes, decoding
// entities in a value, and adding the address to the list. Adding trims and decodes the text,
// resolves a relative address against the base set earlier, and refuses duplicates, schemes other
// than http and a twenty-first entry. The list does not advance its own count; the caller adds the
// returned 0 or 1, which the fixture does in its place.
std::string Text(TFixedString fixed)
{
    std::string s(size_t(TFixedString_Length(fixed)), '\0');
    tova_format_fixed_string(s.data(), fixed);
    return s;
}

class Tova2URLListTest : public Tova2MemoryTest {
protected:
    // The list is cleared before the base class finishes, so the addresses and the base it holds
    // are released by then.
    void TearDown() override
    {
        TMailURLList_Clear(&fList);
        Tova2MemoryTest::TearDown();
    }
    // Adds as the walker does: it counts what the list takes.
    int32_t Add(const std::string& url)
    {
        const int32_t added = TURLList_AddURL(&fList, nullptr, 0, url.data(), int32_t(url.size()));
        fList.fCount += added;
        return added;
    }
    int32_t SetBase(const std::string& base)
    {
        // With a base and no URL the call replaces the base. It also returns 1, but that is no new
        // entry, so fCount must stay as it is.
        return TURLList_AddURL(&fList, base.data(), int32_t(base.size()), nullptr, 0);
    }
    std::vector<std::string> Held() const
    {
        std::vector<std::string> held;
        for (int32_t i = 0; i < fList.fCount; ++i)
            held.push_back(Text(fList.fURLs[i]));
        return held;
    }
    TMailURLList fList{};
};

TEST_F(Tova2URLListTest, WalksTheAttributesOfATag)
{
    // Covers leading blanks, both kinds of quotes, a blank inside quotes, an attribute with no
    // value (a null fValue) and an unquoted value.
    const std::string tag = "  href=\"http://a/\" alt='x y' checked src=b.gif";
    TURLListAttrIterator it;
    TURLList_AttrBegin(tag.data(), int32_t(tag.size()), &it);
    std::vector<std::string> seen;
    while (TURLList_AttrNext(&it))
        seen.push_back(std::string(it.fName, size_t(it.fNameLength)) + "=" +
                       (it.fValue ? std::string(it.fValue, size_t(it.fValueLength)) : "(none)"));
    EXPECT_EQ(seen, (std::vector<std::string>{"href=http://a/", "alt=x y", "checked=(none)", "src=b.gif"}));
    TURLList_AttrBegin("   ", 3, &it);
    EXPECT_EQ(TURLList_AttrNext(&it), 0);
}

TEST_F(Tova2URLListTest, DecodesEntities)
{
    struct Row {
        std::string fText, fOut;
    };
    // Whatever is not a known entity ended by a semicolon passes through unchanged. In "&&amp;"
    // the first ampersand must not swallow the entity after it.
    const Row rows[] = {
        {"a&amp;b", "a&b"},       {"&lt;&gt;&quot;", "<>\""}, {"x&nosuch;y", "x&nosuch;y"},
        {"a&amp", "a&amp"},       {"&copy;", "\xA9"},          {"&mdash;", "&mdash;"},
        {"?p=1&q=2;x", "?p=1&q=2;x"}, {"&&amp;", "&&"},         {"", ""},
    };
    for (const Row& r : rows) {
        // One byte more than the text, filled with Z, shows where writing stops. "a&amp;b" is 7
        // bytes and decodes to 3, so bytes 3 to 6 must be zero and byte 7 still Z.
        std::string out(r.fText.size() + 1, 'Z');
        int32_t n = -1;
        ASSERT_EQ(TURLList_DecodeEntities(r.fText.data(), int32_t(r.fText.size()), out.data(), &n), 1);
        EXPECT_EQ(out.substr(0, size_t(n)), r.fOut) << r.fText;
        EXPECT_EQ(out.find_first_not_of('\0', size_t(n)), r.fText.size()) << "zero-filled: " << r.fText;
    }
    int32_t n = 0;
    char buffer[4];
    EXPECT_EQ(TURLList_DecodeEntities(nullptr, 0, buffer, &n), 0);
    EXPECT_EQ(TURLList_DecodeEntities("a", 1, nullptr, &n), 0);
}

TEST_F(Tova2URLListTest, TakesEachHTTPAddressOnce)
{
    EXPECT_EQ(Add("  http://a/x?p=1&amp;q=2 "), 1);
    EXPECT_EQ(Add("http://a/x?p=1&q=2"), 0) << "the same address";
    EXPECT_EQ(Add("HTTP://b/"), 1);
    EXPECT_EQ(Add("https://c/"), 0);
    EXPECT_EQ(Add("mailto:a@b"), 0);
    EXPECT_EQ(Add("page.html"), 0) << "relative without a base";
    ASSERT_EQ(SetBase("http://m/&amp;d/"), 1);
    EXPECT_EQ(Add("page.html"), 1);
    ASSERT_EQ(SetBase("http://n/"), 1);
    // The same relative text counts as new because the base has changed: addresses are compared
    // after they are resolved.
    EXPECT_EQ(Add("page.html"), 1);
    EXPECT_EQ(Held(), (std::vector<std::string>{"http://a/x?p=1&q=2", "HTTP://b/", "http://m/&d/page.html",
                                                "http://n/page.html"}));
    EXPECT_EQ(TURLList_AddURL(&fList, nullptr, 0, nullptr, 0), 0);
}

TEST_F(Tova2URLListTest, HoldsAtMostTwentyAddresses)
{
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Add("http://a/" + std::to_string(i)), 1);
    EXPECT_EQ(Add("http://a/20"), 0);
    EXPECT_EQ(fList.fCount, 20);
}

TEST_F(Tova2URLListTest, RunningOutOfMemoryAddsNothingAndLeaksNothing)
{
    ASSERT_EQ(SetBase("http://m/"), 1);
    // Repeats the add with one allocation after another failing; after a failure the count and the
    // old base must be untouched.
    Tova2FailEachAllocation([&] { return Add("page.html") == 1; },
                            [&] {
                                EXPECT_EQ(fList.fCount, 0);
                                EXPECT_EQ(Text(fList.fBase), "http://m/");
                            });
    Tova2FailEachAllocation([&] { return SetBase("http://other/") == 1; }, [&] {});
}

}  // namespace
