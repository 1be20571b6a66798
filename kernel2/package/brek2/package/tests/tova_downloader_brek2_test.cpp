// The operator downloader: its downloads removed at the end with their
// listeners told, and a pane's operator-download mode.
#include <string>
#include <vector>

#include "package/brek2/package/tova_downloader_brek2.h"
#include "package/brek2/package/tova_downloader_state.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace {

using namespace tova2;

// One log shared by the listeners of both downloads, so that the order across downloads can be
// checked and not just the order within one.
struct Heard {
    std::vector<std::string> fEvents;
};

// The user pointer carries the log and the listener's name, giving entries such as "a1:3" or
// "b:1+other". The first check requires that the download records the event before it calls its
// listeners.
void Listen(void* user, TBrek2Download* download, int32_t event, TContent* other)
{
    auto* heard = static_cast<std::pair<Heard*, const char*>*>(user);
    EXPECT_EQ(download->fLastEvent, event);
    heard->first->fEvents.push_back(std::string(heard->second) + ":" + std::to_string(event) +
                                    (other ? "+other" : ""));
}

class Brek2DownloaderTest : public Tova2MemoryTest {};

TEST_F(Brek2DownloaderTest, FinalizingAbortsWhatIsUnderWayAndTellsEachListenerInOrder)
{
    TBrek2Downloader downloader;
    ASSERT_TRUE(TBrek2Downloader_Initialize(&downloader, nullptr));
    EXPECT_EQ(downloader.fFlags, 0u);
    // Nothing finishes this content, so it still counts as under way when the downloader is
    // finalized. The other one is finished by hand below.
    TContent* underWay = TContent_New();
    const TFixedString url = FixedString_NewCS("http://h/done");
    TContent* done = TBrowserContent_NewForURL(nullptr, url, 0, 0);
    TFixedString_Delete(url);
    ASSERT_NE(underWay, nullptr);
    ASSERT_NE(done, nullptr);
    TContent_FinishWrite(done);
    // The expected events depend on one download being open and the other done, so the test stops
    // here if that does not hold.
    ASSERT_FALSE(TContent_CheckDone(underWay));
    ASSERT_TRUE(TContent_CheckDone(done));

    Heard heard;
    // The listeners are registered with the addresses of these pairs and are called again during
    // Finalize, so the pairs must live until then.
    std::pair<Heard*, const char*> a{&heard, "a1"}, b{&heard, "a2"}, c{&heard, "b"};
    TBrek2Download* first = TBrek2Downloader_AddDownload(&downloader, underWay);
    TBrek2Download* second = TBrek2Downloader_AddDownload(&downloader, done);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(downloader.fFlags & TOVA_BREK2_DOWNLOADER_ADDED, TOVA_BREK2_DOWNLOADER_ADDED);
    ASSERT_TRUE(TBrek2Download_AddListener(first, &a, Listen));
    ASSERT_TRUE(TBrek2Download_AddListener(first, &b, Listen));
    ASSERT_TRUE(TBrek2Download_AddListener(second, &c, Listen));
    {
        // Takes the asserts raised in this block and counts them, which lets the test send an
        // invalid event without failing.
        TovaExpectAsserts asserts;
        TBrek2Download_Deliver(second, 0, nullptr);
        EXPECT_EQ(asserts.Count(), 0u) << "0 is an event";
        TBrek2Download_Deliver(second, 7, nullptr);
        EXPECT_EQ(asserts.Count(), 1u) << "7 is none";
    }
    // Drops what the two deliveries above logged, so the expected list starts with event 1.
    heard.fEvents.clear();
    TBrek2Download_Deliver(second, 1, done);
    // The downloads hold their own references.
    TContent_Release(underWay);
    TContent_Release(done);

    TBrek2Downloader_Finalize(&downloader);
    // The unfinished download first gets 3 for both listeners and then 6. The finished one gets no
    // 3, just 6. Within a download, listeners are told in the order they were added.
    const std::vector<std::string> expected = {"b:1+other", "a1:3", "a2:3", "a1:6", "a2:6", "b:6"};
    EXPECT_EQ(heard.fEvents, expected);
}

// Fails the first, second and third allocation in turn. A failed start is not followed by
// Finalize, so Initialize must itself give back what it had obtained.
TEST_F(Brek2DownloaderTest, AFailedStartKeepsNothing)
{
    for (int n = 1; n <= 3; ++n) {
        TBrek2Downloader downloader;
        TovaFailAllocationAt(n);
        const tova_bool made = TBrek2Downloader_Initialize(&downloader, nullptr);
        const bool failed = TovaAllocationFailureDelivered();
        // Zero switches the failure off. Without it, a failure not yet delivered could strike in
        // Finalize or in the checks.
        TovaFailAllocationAt(0);
        // No allocation failed, so Initialize needs fewer than n of them. It must then have
        // succeeded, and higher values would test nothing new.
        if (!failed) {
            EXPECT_TRUE(made);
            TBrek2Downloader_Finalize(&downloader);
            break;
        }
        EXPECT_FALSE(made) << n;
    }
}

// The mode is found through the page's owner, looked up by address and kind. No page, no owner, or
// an owner registered as another kind gives 0.
TEST_F(Brek2DownloaderTest, APaneAnswersTheModeOfTheDownloadContentOwningItsPage)
{
    int32_t downloadOwner = 0, ordinaryOwner = 0;
    TBrek2DownloadContentState state{};
    state.fMode = 2;
    TBrek2ContentState_Register(&state.fHead, &downloadOwner, TOVA_BREK2_DOWNLOAD_CONTENT_KIND);
    TBrek2ContentState other{};
    TBrek2ContentState_Register(&other, &ordinaryOwner, 3);
    TContent page{};
    TBrowserPane pane{};
    EXPECT_EQ(TBrowserPane_BREK2_DownloadMode(nullptr, &pane), 0);  // no page
    pane.fContent = &page;
    EXPECT_EQ(TBrowserPane_BREK2_DownloadMode(nullptr, &pane), 0);  // a page of no multi-content
    // The owner is a plain integer whose address serves as the key, so the lookup may compare the
    // pointer but must not read through it.
    page.fMultiContent = reinterpret_cast<TMultiContent*>(&ordinaryOwner);
    EXPECT_EQ(TBrowserPane_BREK2_DownloadMode(nullptr, &pane), 0);
    page.fMultiContent = reinterpret_cast<TMultiContent*>(&downloadOwner);
    EXPECT_EQ(TBrowserPane_BREK2_DownloadMode(nullptr, &pane), 2);
    EXPECT_FALSE(TBrowser_BREK2_IsDownloadModeOne(&page));
    state.fMode = 1;
    EXPECT_TRUE(TBrowser_BREK2_IsDownloadModeOne(&page));
    // The page still points to its owner, but without the registration the mode falls back to 0.
    // Both states are locals and must be unregistered before they go out of scope.
    TBrek2ContentState_Unregister(&state.fHead);
    EXPECT_EQ(TBrowserPane_BREK2_DownloadMode(nullptr, &pane), 0);
    TBrek2ContentState_Unregister(&other);
}

}  // namespace

namespace {

// A download keeps a content of its own over the caller's load, and adding
// one without memory leaves nothing behind.
TEST_F(Brek2DownloaderTest, ADownloadHoldsItsOwnContentOverTheLoad)
{
    TBrek2Downloader downloader;
    ASSERT_TRUE(TBrek2Downloader_Initialize(&downloader, nullptr));
    TContent* content = TContent_New();
    ASSERT_NE(content, nullptr);
    TBrek2Download* download = nullptr;
    // After a failed attempt the spec must be back at the one reference held by the caller's
    // content. A higher count would mean that the abandoned download still holds the load.
    Tova2FailEachAllocation(
        [&] { return (download = TBrek2Downloader_AddDownload(&downloader, content)) != nullptr; },
        [&] { EXPECT_EQ(content->fSpec->fRefCount, 1); });
    ASSERT_NE(download, nullptr);
    // The download has a different content object over the same spec, so the caller can release
    // its own while the download goes on.
    EXPECT_NE(download->fContent, content);
    EXPECT_EQ(download->fContent->fSpec, content->fSpec);
    TContent_Release(content);
    TBrek2Downloader_Finalize(&downloader);
}

}  // namespace
