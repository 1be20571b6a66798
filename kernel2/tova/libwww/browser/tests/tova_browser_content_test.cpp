// The browser's words on the network's own contents.
#include <gtest/gtest.h>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_content_record.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_content.h"

namespace tova2 {
namespace {

// Follows the browser's own record on a content, fBrowserWords, from its making to its release.
// NetworkContent makes a content that has no such record yet; TBrowserContent_GiveWords then
// attaches one, while TBrowserContent_NewForURL returns a content that already has it. Duplicates
// get a record of their own but share the load, fSpec, with the first content. Each test releases
// what it made, because the base fixture counts what is left over as a leak.
class BrowserContentWordsTest : public Tova2MemoryTest {
protected:
    TContent* NetworkContent() { return Content_NewForURL(nullptr, tova_handle_nil, TOVA_MIME_TEXT_HTML, 0); }
};

TEST_F(BrowserContentWordsTest, ANetworkContentTakesWordsOnceAndLosesThemWithItsRelease)
{
    TContent* content = NetworkContent();
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->fBrowserWords, nullptr) << "the network makes none";
    ASSERT_TRUE(TBrowserContent_GiveWords(content));
    TBrowserContentWords* words = content->fBrowserWords;
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->fReferences, 1);
    EXPECT_EQ(words->fScannedDeclared, -1) << "no final scanned length yet";
    EXPECT_EQ(TBrowserContent_SavedPage(content), nullptr);
    // Set as a marker: a second call that replaced or cleared the words would lose it.
    words->fKeptFormData = tova_true;
    ASSERT_TRUE(TBrowserContent_GiveWords(content));
    EXPECT_EQ(content->fBrowserWords, words) << "words it has are kept";
    EXPECT_TRUE(content->fBrowserWords->fKeptFormData);
    TContent_Reset(content);
    EXPECT_EQ(content->fBrowserWords, words) << "a reset keeps them";
    TContent_Release(content);  // the fixture fails a leak of the words
}

TEST_F(BrowserContentWordsTest, WithoutMemoryTheContentIsLeftWithoutWords)
{
    TContent* content = NetworkContent();
    ASSERT_NE(content, nullptr);
    // The attempt reports success by its return value, and the second callback looks at the
    // content after a failure. The same content serves for each attempt, so half-made words left
    // behind would be taken for words it already has.
    Tova2FailEachAllocation([&] { return TBrowserContent_GiveWords(content) != tova_false; },
                            [&] { EXPECT_EQ(content->fBrowserWords, nullptr); });
    EXPECT_NE(content->fBrowserWords, nullptr);
    TContent_Release(content);
}

// A holder's duplicate is known by the content's stream id and, through the
// load, as an item of the same saved page; what else the browser keeps of
// the content starts afresh on it.
TEST_F(BrowserContentWordsTest, ADuplicateKeepsTheStreamIdAndTheSavedPage)
{
    TContent* content = NetworkContent();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(TBrowserContent_GiveWords(content));
    // Values unlike the fresh ones, so the checks can tell what is carried over (41) from what
    // starts again (tova_false for the form data, -1 for the security).
    content->fBrowserWords->fId = 41;
    content->fBrowserWords->fKeptFormData = tova_true;
    content->fBrowserWords->fRequest.fSecurity = 3;
    // Its address is all that matters; it serves as the identity of a saved page.
    int saved_page = 0;
    TBrowserContent_MarkSavedPage(content, &saved_page);
    TContent* copy = TBrowserContent_Duplicate(content);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->fBrowserWords, nullptr);
    EXPECT_NE(copy->fBrowserWords, content->fBrowserWords);
    // The words are separate but the load is the same object, which is how the mark reaches the
    // copy.
    EXPECT_EQ(copy->fSpec, content->fSpec);
    EXPECT_EQ(copy->fBrowserWords->fId, 41);
    EXPECT_EQ(TBrowserContent_SavedPage(copy), &saved_page);
    EXPECT_FALSE(copy->fBrowserWords->fKeptFormData);
    EXPECT_EQ(copy->fBrowserWords->fRequest.fSecurity, -1);
    EXPECT_EQ(copy->fBrowserWords->fReferences, 1);
    // The saved page going takes the mark off every content over its item.
    TBrowserContent_MarkSavedPage(content, nullptr);
    // Cleared through the first content and read through the copy, so the mark has to live with
    // the shared load and not in either record of words.
    EXPECT_EQ(TBrowserContent_SavedPage(copy), nullptr);
    TContent_Release(content);
    EXPECT_EQ(copy->fSpec->fRefCount, 1) << "the load outlives the first content";
    TContent_Release(copy);
}

// A written content the browser makes comes with its words, no security
// state yet; none at all without memory.
TEST_F(BrowserContentWordsTest, AWrittenContentComesWithItsWords)
{
    TContent* content = TBrowserContent_NewForURL(nullptr, tova_handle_nil, TOVA_MIME_TEXT_HTML, 0);
    ASSERT_NE(content, nullptr);
    ASSERT_NE(content->fBrowserWords, nullptr);
    EXPECT_EQ(content->fBrowserWords->fReferences, 1);
    EXPECT_EQ(content->fBrowserWords->fRequest.fSecurity, -1);
    EXPECT_EQ(TBrowserContent_SavedPage(content), nullptr);
    EXPECT_EQ(TBrowserContent_SavedPage(nullptr), nullptr) << "nor has no content";
    TContent_Release(content);
    Tova2FailEachAllocation(
        [&] {
            TContent* made = TBrowserContent_NewForURL(nullptr, tova_handle_nil, TOVA_MIME_TEXT_HTML, 0);
            // With no content this is false as well, so the comparison below holds for a full
            // success or a full failure and fails for a content without words.
            const bool worded = made && made->fBrowserWords;
            EXPECT_EQ(made != nullptr, worded) << "a content is never given without its words";
            // Runs after a failed attempt too, with null; a content that was made must go before
            // the next attempt. The return below just compares the pointer and does not read
            // through it.
            TContent_Release(made);
            return made != nullptr;
        },
        [] {});
}

TEST_F(BrowserContentWordsTest, ADuplicateWithoutMemoryIsNone)
{
    // Made and given its words before allocations start to fail, so the failures fall on the
    // duplication alone.
    TContent* content = NetworkContent();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(TBrowserContent_GiveWords(content));
    Tova2FailEachAllocation(
        [&] {
            TContent* copy = TBrowserContent_Duplicate(content);
            // Noted before the release, so the result does not depend on the copy afterwards.
            const bool made = copy != nullptr;
            TContent_Release(copy);
            return made;
        },
        [] {});
    TContent_Release(content);
}

}  // namespace
}  // namespace tova2
