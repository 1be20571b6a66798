// Operator multi-contents and error pages: making, copying and opening the
// pages, and what the class answers for requests within one.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "generation.h"
#include "package/brek/brek_multicontent.h"
#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libwww/browser/tova_browser_pkgutil.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_page_depot.h"

struct CBrowserWnd;
// The operator checks read the host's window for a movie's display mode;
// these tests run the content layer without the host.
CBrowserWnd* GetBrowserWnd() { return nullptr; }

namespace {

// Names no image itself, so an image found in a page made from it can only have come from the
// arguments of the make call.
constexpr char kPage[] = "<title>E</title><p>failed";
// Both the address an image is stored under and the one later asked for, so a lookup has to match
// it. It is 16 characters long, the length written out in one of the calls with a bad size.
constexpr char kImageURL[] = "http://own/e.gif";

class MultiContentTest : public ContentTest {
protected:
    void SetUp() override
    {
        ContentTest::SetUp();
        // The base fixture must be up first, since the schemes, MIME table, store and content
        // class passed here are its members.
        MultiContentChannelClass_Initialize(&fChannel, &fMIME, &fSchemes);
        TBK2MultiContentClass_Initialize(&fMultiClass, &fClass, &fStore, &fChannel);
        TBK2ErrorPages_Initialize(&fPages, &fMultiClass);
    }
    void TearDown() override
    {
        // Teardown runs backwards: the table goes while the class its pages were made with still
        // stands, and the class goes before the base fixture's store and content class.
        TBK2ErrorPages_Finalize(&fPages);
        TBK2MultiContentClass_Finalize(&fMultiClass);
        ContentTest::TearDown();
    }
    int32_t MakePage(int32_t index, const char* image_url)
    {
        static constexpr char kGIF[] = "GIF89a";
        // With a null image URL the six image bytes are still passed, so the row without an image
        // shows that bytes alone do not make an item.
        return TBK2ErrorPages_Make(&fPages, &fMultiClass, index, kPage, int32_t(strlen(kPage)), image_url,
                                   image_url ? int32_t(strlen(image_url)) : 0, kGIF, 6, 14);
    }
    // A content of the scripted channel that failed.
    TContent* Failed(const std::string& url)
    {
        // The script must be set before the open that uses it. The caller owns the returned
        // content and must test it for null, because a refused open is passed on as it is.
        fScripted.fStatus = 500;
        TContent* content = Open(url, TOVA_CONTENT_METHOD_GET, TOVA_CONTENT_BY_LOCATION);
        if (content)
            RunUntilIdle();
        // The code is set once the loop is idle, on the spec the content ended up with.
        if (content)
            TContentSpec_SetErrorCode(content->fContentSpec, -196);
        return content;
    }
    // The content request record the class's open hook gives for the URL with the flags.
    int32_t OpenWithin(TBK2MultiContent* multi, const char* url, uint32_t flags, TContentSpec** out)
    {
        // Asks the hook directly, without a browser in between. On TOVA_E_OK the caller holds a
        // reference to the spec in out and must drop it.
        TContentRequest request;
        const TURLString text = URL(url);
        *out = nullptr;
        if (TContentRequest_InitWithURL(&request, &fClass, flags, TOVA_CONTENT_METHOD_GET, tova_handle_nil, text, 0,
                                        nullptr) != TOVA_E_OK) {
            TFixedString_Delete(text);
            // Reports that the request could not even be set up; the hook was not asked and out
            // stays null.
            return -100;
        }
        // The request is used after this, so the helper counts on it keeping its own hold on the
        // address.
        TFixedString_Delete(text);
        const int32_t result = multi->fBase.fBase.fClass->fOpenProc(&multi->fBase.fBase, &request, out);
        TContentRequest_Tidy(&request);
        return result;
    }

    TContentChannelClass fChannel;
    TBK2MultiContentClass fMultiClass;
    TBK2ErrorPages fPages;
};

TEST_F(MultiContentTest, MakeKeepsAnImageOnlyUnderAURLOfMoreThanFourCharacters)
{
    struct Row {
        const char* name;
        const char* image_url;
        int32_t items;
    };
    // "a.gi" sits exactly on the limit and is dropped, leaving the page as the one item. The
    // 16-character address is kept, giving two: page and image.
    const Row rows[] = {{"no image", nullptr, 1}, {"four characters", "a.gi", 1}, {"a real URL", kImageURL, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row makes page 1 again, so each call replaces the page before it, and the pointer
        // has to be read from the table anew each time.
        ASSERT_EQ(MakePage(1, row.image_url), TOVA_E_OK);
        ASSERT_TRUE(TBK2ErrorPages_Has(&fPages, 1));
        TBK2MultiContent* page = fPages.fErrorPageContent[1];
        EXPECT_EQ(TUserContent_ListLength(&page->fBase), row.items);
        TContentSpec* root = TMultiContent_ItemSpec(&page->fBase.fBase, page->fBase.fRootItem);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(Text(root->fURL), "http://");
        EXPECT_EQ(root->fCoreSpec->fContentType, TOVA_MIMEID_TEXT_HTML);
    }
    // A negative length is refused in each of the three places: page text, image address and image
    // bytes. The other arguments are valid, and index 2 must still be empty afterwards.
    EXPECT_EQ(TBK2ErrorPages_Make(&fPages, &fMultiClass, 2, kPage, -1, nullptr, 0, nullptr, 0, 0), TOVA_E_INVAL);
    EXPECT_EQ(TBK2ErrorPages_Make(&fPages, &fMultiClass, 2, kPage, 3, kImageURL, -1, nullptr, 0, 0), TOVA_E_INVAL);
    EXPECT_EQ(TBK2ErrorPages_Make(&fPages, &fMultiClass, 2, kPage, 3, kImageURL, 16, "x", -1, 0), TOVA_E_INVAL);
    EXPECT_FALSE(TBK2ErrorPages_Has(&fPages, 2));
    // One past the last index and one before the first: both are turned down with 0.
    EXPECT_EQ(TBK2ErrorPages_Set(&fPages, 4, nullptr), 0);
    EXPECT_EQ(TBK2ErrorPages_Set(&fPages, -1, nullptr), 0);
    EXPECT_FALSE(TBK2ErrorPages_Has(&fPages, 4));
}

TEST_F(MultiContentTest, AnOpenedPageStandsUnderTheFailedAddress)
{
    ASSERT_EQ(MakePage(1, kImageURL), TOVA_E_OK);
    TContent* failed = Failed("http://gone.test/page");
    ASSERT_NE(failed, nullptr);
    ASSERT_TRUE(TContent_IsError(failed));
    // The two words differ and are not zero, so a copy that dropped or swapped them would show
    // below.
    const TBK2ErrorPageInfo info{nullptr, 1, {7, 8}};
    TContent* opened = nullptr;
    ASSERT_EQ(TBK2ErrorPages_Open(&fPages, &info, failed, &opened), TOVA_E_OK);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Text(TContent_URL(opened)), "http://gone.test/page") << "not the page's own http://";
    EXPECT_EQ(Body(opened), kPage);
    EXPECT_TRUE(TContent_IsComplete(opened));
    EXPECT_FALSE(TContent_IsError(opened));
    EXPECT_EQ(TBK2MultiContent_KindOfContent(opened), kBK2MultiContent_ErrorPage);
    EXPECT_EQ(TBK2MultiContent_KindOfContent(failed), 0);
    EXPECT_EQ(TBK2MultiContent_KindOfContent(nullptr), 0);
    // A plug-in shown on that page asks the same of the page's content.
    auto pane = std::make_unique<TBrowserPane>();
    auto depot = std::make_unique<TPageDepot>();
    // The lookup goes from depot to pane to page content. The checks that follow cut that chain
    // one link at a time, and a missing pane or depot must answer 0 like an ordinary page.
    depot->fPane = pane.get();
    pane->fPageContent = opened;
    EXPECT_EQ(TBK2MultiContent_KindOfPluginPage(nullptr, depot.get(), tova_pix(1)), kBK2MultiContent_ErrorPage);
    pane->fPageContent = failed;
    EXPECT_EQ(TBK2MultiContent_KindOfPluginPage(nullptr, depot.get(), tova_pix(1)), 0);
    depot->fPane = nullptr;
    EXPECT_EQ(TBK2MultiContent_KindOfPluginPage(nullptr, depot.get(), tova_pix(1)), 0);
    EXPECT_EQ(TBK2MultiContent_KindOfPluginPage(nullptr, nullptr, tova_pix(1)), 0);
    // The opened page keeps its own copy: the table's page is not touched.
    TBK2MultiContent* page = fPages.fErrorPageContent[1];
    EXPECT_EQ(Text(TMultiContent_ItemSpec(&page->fBase.fBase, page->fBase.fRootItem)->fURL), "http://");
    // The cast holds because this content was opened from an error page, so its multi-content is
    // of this class.
    auto* multi = reinterpret_cast<TBK2MultiContent*>(opened->fMultiContent);
    const auto* kept = static_cast<const TBK2ErrorPageInfo*>(TBK2MultiContent_Data(multi));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->fIndex, 1);
    EXPECT_EQ(kept->fWords[0], 7);
    EXPECT_EQ(kept->fWords[1], 8);
    EXPECT_EQ(TUserContent_ListLength(&multi->fBase), 2) << "the image came along";

    // Its image is served from the page, marked as an error page's; what the
    // page names and does not hold fails at once, never fetched.
    TContentSpec* spec = nullptr;
    ASSERT_EQ(OpenWithin(multi, kImageURL, TOVA_CONTENT_BY_INCLUSION, &spec), TOVA_E_OK);
    EXPECT_NE(spec->fCoreSpec->fFlag & 0x200u, 0u);
    TContentSpec_Unref(spec, tova_false);
    // Counted before asking for the absent image; an equal count afterwards proves that the
    // channel was not opened. The failure arrives as TOVA_E_OK with a spec already marked as an
    // error, which still has to be released.
    const int32_t opens = fScripted.fOpens;
    ASSERT_EQ(OpenWithin(multi, "http://own/absent.gif", TOVA_CONTENT_BY_INCLUSION, &spec), TOVA_E_OK);
    EXPECT_TRUE(spec->fFlag & TOVA_CONTENTSPEC_FLAG_ERROR);
    EXPECT_NE(spec->fCoreSpec->fFlag & 0x200u, 0u);
    TContentSpec_Unref(spec, tova_false);
    EXPECT_EQ(fScripted.fOpens, opens);
    // An address with an unknown scheme gets an error result instead of a failed spec, so there is
    // nothing to release.
    EXPECT_EQ(OpenWithin(multi, "nosuch://x/y", TOVA_CONTENT_BY_INCLUSION, &spec), TOVA_E_GENERIC);
    // A link followed from the page goes to the network.
    EXPECT_EQ(OpenWithin(multi, kImageURL, TOVA_CONTENT_BY_LOCATION, &spec), TOVA_E_NOTFOUND);
    // The page does hold this image and served it above, so the refusal comes from the added flag,
    // not from a missing item.
    EXPECT_EQ(OpenWithin(multi, kImageURL, TOVA_CONTENT_BY_INCLUSION | 0x80000, &spec), TOVA_E_NOTFOUND);
    TContent_Delete(opened);
    TContent_Delete(failed);
}

TEST_F(MultiContentTest, AnEmptyPageOpensAndAnAssembledPageKeepsItsOwnRequests)
{
    // Page 0 is made empty at start: it opens as an empty document.
    ASSERT_EQ(TBK2ErrorPages_Make(&fPages, &fMultiClass, 0, "", 0, nullptr, 0, nullptr, 0, 0), TOVA_E_OK);
    TContent* failed = Failed("http://gone.test/");
    ASSERT_NE(failed, nullptr);
    // Index 0 can be opened from the table even though the class's query hook refuses an error
    // page whose record says 0.
    const TBK2ErrorPageInfo info{nullptr, 0, {0, 0}};
    TContent* opened = nullptr;
    ASSERT_EQ(TBK2ErrorPages_Open(&fPages, &info, failed, &opened), TOVA_E_OK);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Body(opened), "");
    TContent_Delete(opened);
    TContent_Delete(failed);

    // An assembled page answers what it lacks from the network unless the
    // request wants only what the page holds.
    TBK2MultiContent* multi = TBK2MultiContent_New(&fMultiClass, kBK2MultiContent_Assembled);
    ASSERT_NE(multi, nullptr);
    TContentSpec* spec = nullptr;
    // With the 0x80000 flag the hook answers not found and hands out no spec. Without it, the next
    // call gets TOVA_E_OK and a spec already marked failed.
    EXPECT_EQ(OpenWithin(multi, "http://own/x.gif", TOVA_CONTENT_BY_INCLUSION | 0x80000, &spec), TOVA_E_NOTFOUND);
    ASSERT_EQ(OpenWithin(multi, "http://own/x.gif", TOVA_CONTENT_BY_INCLUSION, &spec), TOVA_E_OK);
    EXPECT_TRUE(spec->fFlag & TOVA_CONTENTSPEC_FLAG_ERROR);
    EXPECT_EQ(spec->fCoreSpec->fFlag & 0x200u, 0u) << "only an error page marks its loads";
    TContentSpec_Unref(spec, tova_false);
    TBK2MultiContent_Close(multi);
    // Object parameters go with their multi-content: the tank's leak check sees them freed.
    TBK2MultiContent* params = TBK2MultiContent_New(&fMultiClass, kBK2MultiContent_Params);
    ASSERT_NE(params, nullptr);
    TBK2MultiContent_SetData(params, tova_std_memory_zeroalloc(int32_t(sizeof(TObjectParams))));
    // Unlike the assembled kind, a parameters multi-content declines a plain inclusion instead of
    // handing back a failed spec.
    EXPECT_EQ(OpenWithin(params, "http://own/x.gif", TOVA_CONTENT_BY_INCLUSION, &spec), TOVA_E_NOTFOUND);
    TBK2MultiContent_Close(params);
}

TEST_F(MultiContentTest, OpenRefusesWhatItCannotServe)
{
    TContent* failed = Failed("http://gone.test/");
    ASSERT_NE(failed, nullptr);
    // A marker that is compared but never followed. Starting from null could not tell an untouched
    // result from one that was cleared.
    TContent* opened = reinterpret_cast<TContent*>(0x1);
    TBK2ErrorPageInfo info{nullptr, 2, {0, 0}};
    EXPECT_EQ(TBK2ErrorPages_Open(&fPages, &info, failed, &opened), TOVA_E_NOTFOUND) << "no page 2";
    EXPECT_EQ(opened, reinterpret_cast<TContent*>(0x1)) << "nothing changed";
    EXPECT_FALSE(TBK2ErrorPages_Has(&fPages, 2));
    // An index outside 0 to 3 is an invalid argument, while an empty slot within the range, such
    // as 2 above, is not found.
    for (const int32_t index : {-1, 4}) {
        info.fIndex = index;
        EXPECT_EQ(TBK2ErrorPages_Open(&fPages, &info, failed, &opened), TOVA_E_INVAL) << index;
    }
    // Back to an index in range, since a bad one would give the same error. Index 2 with good
    // arguments answers not found, so the invalid result here must come from the null argument.
    info.fIndex = 2;
    EXPECT_EQ(TBK2ErrorPages_Open(&fPages, &info, nullptr, &opened), TOVA_E_INVAL);
    EXPECT_EQ(TBK2ErrorPages_Open(&fPages, nullptr, failed, &opened), TOVA_E_INVAL);
    EXPECT_EQ(TBK2ErrorPages_Open(&fPages, &info, failed, nullptr), TOVA_E_INVAL);
    TContent_Delete(failed);
}

// The brek2 handsets take an error page of index 1 only.
const TKernelGeneration kBrek2{.fVersionId = 171, .fName = "brek2 multi-contents",
                               .fFileTitle = "kernel_brek_multicontent_tests", .fOperatorPackageBrek2 = true};

TEST_F(MultiContentTest, CheckAcceptsOnlyParametersAndErrorPagesOneToThree)
{
    struct Row {
        int32_t kind;
        int32_t index;  // -2: no info record
        int32_t result;
        int32_t brek2;
    };
    // The two columns differ only for error pages 2 and 3. The last row is an error page without a
    // record, which must be refused and not read through null.
    const Row rows[] = {{kBK2MultiContent_Params, -2, TOVA_E_OK, TOVA_E_OK},
                        {kBK2MultiContent_Assembled, -2, TOVA_E_INVAL, TOVA_E_INVAL},
                        {kBK2MultiContent_ErrorPage, 0, TOVA_E_INVAL, TOVA_E_INVAL},
                        {kBK2MultiContent_ErrorPage, 1, TOVA_E_OK, TOVA_E_OK},
                        {kBK2MultiContent_ErrorPage, 2, TOVA_E_OK, TOVA_E_INVAL},
                        {kBK2MultiContent_ErrorPage, 3, TOVA_E_OK, TOVA_E_INVAL},
                        {kBK2MultiContent_ErrorPage, 4, TOVA_E_INVAL, TOVA_E_INVAL},
                        {kBK2MultiContent_ErrorPage, -2, TOVA_E_INVAL, TOVA_E_INVAL}};
    for (const bool brek2 : {false, true}) {
        std::unique_ptr<TKernelGenerationStandIn> standIn;
        if (brek2) standIn = std::make_unique<TKernelGenerationStandIn>(kBrek2);
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << "kind " << row.kind << " index " << row.index << " brek2 " << brek2);
            TBK2MultiContent* multi = TBK2MultiContent_New(&fMultiClass, row.kind);
            ASSERT_NE(multi, nullptr);
            EXPECT_EQ(TBK2MultiContent_Kind(multi), row.kind);
            if (row.index != -2) {
                auto* info =
                    static_cast<TBK2ErrorPageInfo*>(tova_std_memory_alloc(int32_t(sizeof(TBK2ErrorPageInfo))));
                *info = TBK2ErrorPageInfo{nullptr, row.index, {0, 0}};
                // The multi-content takes the record over, which is why it comes from the kernel
                // allocator and is not freed here.
                TBK2MultiContent_SetData(multi, info);
            }
            // No items were added, so the answer rests on kind, record and generation, not on what
            // the multi-content holds.
            EXPECT_EQ(multi->fBase.fBase.fClass->fQueryProc(&multi->fBase.fBase, nullptr),
                      brek2 ? row.brek2 : row.result);
            TBK2MultiContent_Close(multi);
        }
    }
}

TEST_F(MultiContentTest, Brek2LeavesAnErrorPagesContentsUnmarked)
{
    // Declared first so that making, opening and every request run as brek2. Page 1 is used
    // because it is the one index accepted there.
    TKernelGenerationStandIn brek2(kBrek2);
    // Its image and what it lacks are served as on the newest handsets, unmarked.
    ASSERT_EQ(MakePage(1, kImageURL), TOVA_E_OK);
    TContent* failed = Failed("http://gone.test/page");
    ASSERT_NE(failed, nullptr);
    const TBK2ErrorPageInfo info{nullptr, 1, {7, 8}};
    TContent* opened = nullptr;
    ASSERT_EQ(TBK2ErrorPages_Open(&fPages, &info, failed, &opened), TOVA_E_OK);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Body(opened), kPage);
    auto* multi = reinterpret_cast<TBK2MultiContent*>(opened->fMultiContent);
    // One address the page holds and one it lacks; on the default generation both come back with
    // the 0x200 mark.
    for (const char* url : {kImageURL, "http://own/absent.gif"}) {
        TContentSpec* spec = nullptr;
        ASSERT_EQ(OpenWithin(multi, url, TOVA_CONTENT_BY_INCLUSION, &spec), TOVA_E_OK) << url;
        EXPECT_EQ(spec->fCoreSpec->fFlag & 0x200u, 0u) << url;
        TContentSpec_Unref(spec, tova_false);
    }
    TContent_Delete(opened);
    TContent_Delete(failed);
}

TEST_F(MultiContentTest, TakeContentWantsACompleteOneAndReusesItsItem)
{
    TBK2MultiContent* multi = TBK2MultiContent_New(&fMultiClass, kBK2MultiContent_Assembled);
    ASSERT_NE(multi, nullptr);
    // Spreads the load over several rounds, so the content is still incomplete when it is first
    // offered.
    fScripted.fRounds = 5;
    fScripted.fBody = "body";
    TContent* loading = Open("http://own/a.html");
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(TBK2MultiContent_TakeContent(multi, loading), TOVA_E_GENERIC);
    EXPECT_EQ(TUserContent_ListLength(&multi->fBase), 0);
    RunUntilIdle();
    ASSERT_TRUE(TContent_IsComplete(loading));
    // 17 is the length of the address. Adding under the same address again returns item 1 again,
    // which sets up the item that the content must then take over.
    ASSERT_EQ(TBK2MultiContent_AddData(multi, "http://own/a.html", 17, 10, "old", 3), 1);
    EXPECT_EQ(TBK2MultiContent_AddData(multi, "http://own/a.html", 17, 10, "older", 5), 1) << "the same item";
    ASSERT_EQ(TBK2MultiContent_TakeContent(multi, loading), TOVA_E_OK);
    EXPECT_EQ(TUserContent_ListLength(&multi->fBase), 1);
    const tova_pix item = TMultiContent_NthItem(&multi->fBase.fBase, 0);
    // The very same spec, not a copy, now stands in the item that held the added data.
    EXPECT_EQ(TMultiContent_ItemSpec(&multi->fBase.fBase, item), loading->fContentSpec);
    ASSERT_EQ(TBK2MultiContent_TakeContent(multi, loading), TOVA_E_OK) << "taking it twice holds it once";
    TContent_Delete(loading);
    TBK2MultiContent_Close(multi);
}

}  // namespace

// This program is none of the kernel builds: the master's ways, the brek2
// ones through a stand-in.
const TKernelGeneration gKernel_Generation = {
    .fVersionId = 0,
    .fName = "operator multi-content test",
    .fFileTitle = "kernel_brek_multicontent_tests",
};
