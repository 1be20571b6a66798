// The browser's words on the network's own contents.
#include <gtest/gtest.h>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_content_record.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_content.h"

namespace tova2 {
namespace {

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
    EXPECT_EQ(words->fMulti, nullptr);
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
    Tova2FailEachAllocation([&] { return TBrowserContent_GiveWords(content) != tova_false; },
                            [&] { EXPECT_EQ(content->fBrowserWords, nullptr); });
    EXPECT_NE(content->fBrowserWords, nullptr);
    TContent_Release(content);
}

}  // namespace
}  // namespace tova2
