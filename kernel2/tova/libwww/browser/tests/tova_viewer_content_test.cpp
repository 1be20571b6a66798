// Viewer contents: the root document, data items replaced in their place,
// text items, flag words and font sizes, the items' bytes, contents added
// and opened, and the class's lookup.
#include <string>

#include "content_hub_test_support.h"
#include "tova/libwww/browser/tova_viewer_content.h"

namespace {

using namespace content_test;

// Each test gets a fresh class, channel and viewer content on top of the hub that ContentHubTest
// sets up. Tests put items in through Add or AddContent and read them back by index through Bytes
// and URLOf, so the index one call returns is the key for the next. Index 0 is the root document,
// present from the start, which is why the first item a test adds is expected at 1.
class ViewerContentTest : public ContentHubTest {
protected:
    void SetUp() override
    {
        // The base must be set up first, because the class is initialised with the addresses of
        // fHub and fTree.
        ContentHubTest::SetUp();
        TMultiContentChannel_Init(&fChannel, 0, 0);
        TViewerContentClass_Initialize(&fClass, &fHub, &fTree, &fChannel);
        fViewer = ViewerContent_New(&fClass);
        ASSERT_NE(fViewer, nullptr);
    }
    void TearDown() override
    {
        // The viewer is closed while the hub and tree its class refers to are still there; the
        // base takes them down afterwards.
        TUserContent_Close(&fViewer->fBase);
        ContentHubTest::TearDown();
    }
    // Returns the item's index, or a negative value when adding failed. Both lengths are passed
    // explicitly, so the end of the data does not depend on a terminating zero.
    int32_t Add(const std::string& url, const std::string& data, uint32_t flags = 0,
                int32_t type = TOVA_MIME_TEXT_PLAIN)
    {
        return TViewerContent_AddData(fViewer, url.data(), int32_t(url.size()), type, data.data(),
                                      int32_t(data.size()), flags);
    }
    // GetURL hands over a handle that the caller has to delete, so the text is copied out first. A
    // nil handle, as for an index outside the list, reads as "(none)" and is not deleted.
    std::string URLOf(int32_t index)
    {
        const TURLString url = TViewerContent_GetURL(fViewer, index);
        const std::string text = Text(url);
        if (url)
            TFixedString_Delete(url);
        return text;
    }
    // One function both locks and unlocks, chosen by its tova_true or tova_false argument. A null
    // result means nothing was locked, so that path returns without unlocking. An item without
    // bytes gives "" and a missing one "(none)", which keeps the two cases apart.
    std::string Bytes(int32_t index)
    {
        int32_t length = 0;
        const char* bytes =
            TViewerContent_LockUnlockDataByIndex(fViewer, index, nullptr, nullptr, nullptr, tova_true, &length);
        if (!bytes)
            return "(none)";
        // The copy uses the reported length and has to be made before the unlock, after which the
        // pointer may no longer be used.
        std::string text(bytes, size_t(length));
        TViewerContent_LockUnlockDataByIndex(fViewer, index, nullptr, nullptr, nullptr, tova_false);
        return text;
    }

    // The class is given this channel's address, so the channel has to live as long as the class
    // does.
    TMultiContentChannel fChannel;
    TViewerContentClass fClass;
    TViewerContent* fViewer = nullptr;
};

TEST_F(ViewerContentTest, ANewViewerContentHoldsOnlyItsEmptyRootDocument)
{
    EXPECT_EQ(fClass.fBase.fKind, TOVA_MULTICONTENT_KIND_VIEWER);
    EXPECT_EQ(TUserContent_ListLength(&fViewer->fBase), 1);
    EXPECT_EQ(TViewerContent_GetSetMIMEType(fViewer, 0, 0, tova_false), TOVA_VIEWERCONTENT_ROOT_MIME);
    EXPECT_EQ(TViewerContent_RootDocURL(fViewer), tova_handle_nil);
    // -1 means that no character set has been stored for the root.
    EXPECT_EQ(TViewerContent_RootDocURLCharSet(fViewer), -1);
    EXPECT_EQ(TViewerContent_TextDataItems(fViewer), 0);
    EXPECT_EQ(Bytes(0), "");

    // A lookup without a request yields the root item's own spec, the same pointer and not a copy.
    TContentSpec* spec = nullptr;
    ASSERT_EQ(TViewerContent_LookupForRequest(&fViewer->fBase.fBase, nullptr, &spec), TOVA_E_OK);
    EXPECT_EQ(spec, TMultiContent_ItemSpec(&fViewer->fBase.fBase, fViewer->fBase.fRootItem));
    // The lookup returns a counted reference, and the caller drops it with -1.
    TContentSpec_ChangeRefCount(spec, -1, tova_false);
}

TEST_F(ViewerContentTest, TheRootURLNamesTheRootItemAndTheLookupFindsItemsByRequestURL)
{
    const TURLString root = URL("http://v/root");
    EXPECT_TRUE(TViewerContent_SetRootDocURL(fViewer, root));
    // The caller's handle is deleted before the URL is read back, so the viewer content has to
    // hold on to the URL by itself.
    TFixedString_Delete(root);
    EXPECT_EQ(Text(TViewerContent_RootDocURL(fViewer)), "http://v/root");
    EXPECT_EQ(URLOf(0), "http://v/root");
    TViewerContent_SetRootDocURLCharSet(fViewer, 17);
    EXPECT_EQ(TViewerContent_RootDocURLCharSet(fViewer), 17);
    const int32_t image = Add("http://v/a.gif", "GIF89a", 0, TOVA_MIME_IMAGE_GIF);
    EXPECT_EQ(image, 1);

    TContentRequest request{};
    Request(&request, "http://v/a.gif");
    // The spec comes back with a reference that is dropped below, and the request is cleared
    // before it is filled again for the next URL.
    TContentSpec* spec = nullptr;
    ASSERT_EQ(TViewerContent_LookupForRequest(&fViewer->fBase.fBase, &request, &spec), TOVA_E_OK);
    EXPECT_EQ(Body(spec), "GIF89a");
    TContentSpec_ChangeRefCount(spec, -1, tova_false);
    TContentRequest_Clear(&request);
    Request(&request, "http://v/none.gif");
    EXPECT_EQ(TViewerContent_LookupForRequest(&fViewer->fBase.fBase, &request, &spec), TOVA_E_NOTFOUND);
    // spec still held the image's pointer from the lookup before, so this shows that a failed
    // lookup overwrites it with null.
    EXPECT_EQ(spec, nullptr);
    TContentRequest_Clear(&request);

    // A request opened inside the viewer content reaches the root by its URL.
    Request(&request, "http://v/root");
    TContent* content = nullptr;
    ASSERT_EQ(TMultiContent_OpenItemContent(&fViewer->fBase.fBase, &request, tova_pix_nil, &content), TOVA_E_OK);
    EXPECT_EQ(TContent_ContentType(content), TOVA_VIEWERCONTENT_ROOT_MIME);
    TContent_Release(content);
    TContentRequest_Clear(&request);
}

TEST_F(ViewerContentTest, AddingDataUnderAKnownURLReplacesThatItemAndKeepsItsIndex)
{
    EXPECT_EQ(Add("http://v/a", "one", 0x10), 1);
    EXPECT_EQ(Add("http://v/b", "two"), 2);
    // The new flags replace the old word instead of being merged into it: 0x10 followed by 0x4
    // reads back as 0x4, not 0x14. The type is replaced as well, while item 2 keeps its place.
    EXPECT_EQ(Add("http://v/a", "three", 0x4, TOVA_MIME_TEXT_HTML), 1);
    EXPECT_EQ(TUserContent_ListLength(&fViewer->fBase), 3);
    EXPECT_EQ(Bytes(1), "three");
    EXPECT_EQ(TViewerContent_SetGetClearFlag(fViewer, 1, 0, TOVA_VIEWERCONTENT_FLAG_READ), 0x4u);
    EXPECT_EQ(TViewerContent_GetSetMIMEType(fViewer, 1, 0, tova_false), TOVA_MIME_TEXT_HTML);
    EXPECT_EQ(URLOf(2), "http://v/b");
    // With three items the valid indexes are 0 to 2, so both 3 and -1 have no URL.
    EXPECT_EQ(URLOf(3), "(none)");
    EXPECT_EQ(URLOf(-1), "(none)");

    EXPECT_EQ(TViewerContent_GetIndex(fViewer, "http://v/b", 10), 2);
    EXPECT_EQ(TViewerContent_GetIndex(fViewer, "http://v/c", 10), -1);
    // The length decides what is compared: a known URL with length 0 finds nothing, and a negative
    // length is refused in the same way.
    EXPECT_EQ(TViewerContent_GetIndex(fViewer, "http://v/b", 0), -1);
    EXPECT_EQ(TViewerContent_GetIndex(fViewer, "", -3), -1);
}

TEST_F(ViewerContentTest, FlagWordsAreSetClearedAndReadAndFontSizesKeepToOneToSeven)
{
    const int32_t item = Add("http://v/t", "text", 0x81);
    // Each call returns the word as it stands afterwards: 0x81 with 0x8 set is 0x89, and clearing
    // 0x81 leaves 0x8. A read ignores its mask, so 0xFF changes nothing, and a missing item reads
    // as 0.
    EXPECT_EQ(TViewerContent_SetGetClearFlag(fViewer, item, 0x8, TOVA_VIEWERCONTENT_FLAG_SET), 0x89u);
    EXPECT_EQ(TViewerContent_SetGetClearFlag(fViewer, item, 0x81, TOVA_VIEWERCONTENT_FLAG_CLEAR), 0x8u);
    EXPECT_EQ(TViewerContent_SetGetClearFlag(fViewer, item, 0xFF, TOVA_VIEWERCONTENT_FLAG_READ), 0x8u);
    EXPECT_EQ(TViewerContent_SetGetClearFlag(fViewer, 9, 0x8, TOVA_VIEWERCONTENT_FLAG_SET), 0u);

    struct Case {
        int32_t size;
        uint32_t flags;
    };
    // The size sits above the low eight bits, so 3 beside the remaining 0x8 gives 0x308. Sizes 0,
    // 8 and -1 are ignored and the word stays. The cases share one item and depend on their order:
    // going from 7 to 1 gives 0x108, which shows that the old size is cleared first.
    const Case cases[] = {{3, 0x308}, {0, 0x308}, {8, 0x308}, {-1, 0x308}, {7, 0x708}, {1, 0x108}};
    for (const Case& c : cases) {
        TViewerContent_SetFontSize(fViewer, item, c.size);
        EXPECT_EQ(TViewerContent_SetGetClearFlag(fViewer, item, 0, TOVA_VIEWERCONTENT_FLAG_READ), c.flags)
            << "size " << c.size;
    }
    TViewerContent_SetFontSize(fViewer, 9, 3);  // no such item: nothing happens
    EXPECT_EQ(TViewerContent_GetSetMIMEType(fViewer, 9, 0, tova_false), -1);
    EXPECT_EQ(TViewerContent_GetSetMIMEType(fViewer, item, TOVA_MIME_TEXT_HTML, tova_true), TOVA_MIME_TEXT_HTML);
}

TEST_F(ViewerContentTest, TextItemsNameDataItemsWithTheirCharacterSetsAndHoldFourAtMost)
{
    const int32_t a = Add("http://v/a", "a");
    const int32_t b = Add("http://v/b", "b");
    EXPECT_FALSE(TViewerContent_AppendTextItem(fViewer, 7, 1)) << "no data item of that index";
    EXPECT_FALSE(TViewerContent_AppendTextItem(fViewer, -1, 1));
    // b is appended before a so that list position and data index differ: position 0 names data
    // item 2 and position 1 names data item 1.
    EXPECT_TRUE(TViewerContent_AppendTextItem(fViewer, b, 5));
    EXPECT_TRUE(TViewerContent_AppendTextItem(fViewer, a, 6));
    EXPECT_EQ(TViewerContent_TextDataItems(fViewer), 2);
    EXPECT_EQ(TViewerContent_TextItemDataIndex(fViewer, 0), b);
    EXPECT_EQ(TViewerContent_TextItemDataIndex(fViewer, 1), a);
    EXPECT_EQ(TViewerContent_TextItemDataIndex(fViewer, 2), -1);
    EXPECT_EQ(TViewerContent_TextItemDataIndex(fViewer, -1), -1);

    // The character set is addressed by data index, not by list position, and a set returns the
    // new value.
    EXPECT_EQ(TViewerContent_GetSetCharSet(fViewer, a, 0, tova_false), 6);
    EXPECT_EQ(TViewerContent_GetSetCharSet(fViewer, a, 9, tova_true), 9);
    EXPECT_EQ(TViewerContent_GetSetCharSet(fViewer, b, 0, tova_false), 5);
    EXPECT_EQ(TViewerContent_GetSetCharSet(fViewer, 0, 3, tova_true), -1) << "the root is no text item";

    // One data item may be listed twice, and the root is accepted too once it is appended. The
    // list is then b, a, a, root, which fills all four places.
    EXPECT_TRUE(TViewerContent_AppendTextItem(fViewer, a, 1));
    EXPECT_TRUE(TViewerContent_AppendTextItem(fViewer, 0, 1));
    EXPECT_FALSE(TViewerContent_AppendTextItem(fViewer, b, 1)) << "the list is full";
    EXPECT_EQ(TViewerContent_TextDataItems(fViewer), 4);
    // Clearing empties only the list of text items. The data items stay, so a can be appended
    // again below.
    TViewerContent_ClearTextItem(fViewer);
    EXPECT_EQ(TViewerContent_TextDataItems(fViewer), 0);
    EXPECT_EQ(TViewerContent_TextItemDataIndex(fViewer, 0), -1) << "a cleared entry names nothing";
    EXPECT_EQ(TViewerContent_GetSetCharSet(fViewer, a, 0, tova_false), -1);
    EXPECT_TRUE(TViewerContent_AppendTextItem(fViewer, a, 2));
}

TEST_F(ViewerContentTest, AnItemsBytesAreLockedWithItsURLTypeAndFlags)
{
    const int32_t item = Add("http://v/p", "payload", 0x300, TOVA_MIME_TEXT_HTML);
    TURLString url = tova_handle_nil;
    int32_t type = 0, length = 0;
    uint32_t flags = 0;
    const char* bytes = TViewerContent_LockUnlockDataByURL(fViewer, "http://v/p", 10, &url, &type, &flags,
                                                           tova_true, &length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, size_t(length)), "payload");
    EXPECT_EQ(Text(url), "http://v/p");
    EXPECT_EQ(type, TOVA_MIME_TEXT_HTML);
    EXPECT_EQ(flags, 0x300u);
    // A lock taken by URL is released here through the item's index. The unlocking call returns
    // null, so null is no sign of failure there.
    EXPECT_EQ(TViewerContent_LockUnlockDataByIndex(fViewer, item, nullptr, nullptr, nullptr, tova_false), nullptr);

    // Reset so that the checks below show a failed lock leaves no URL behind, whether the URL or
    // the index is unknown.
    url = tova_handle_nil;
    EXPECT_EQ(TViewerContent_LockUnlockDataByURL(fViewer, "http://v/q", 10, &url, &type, &flags, tova_true),
              nullptr);
    EXPECT_EQ(url, tova_handle_nil);
    EXPECT_EQ(TViewerContent_LockUnlockDataByIndex(fViewer, 5, &url, &type, &flags, tova_true), nullptr);
    EXPECT_EQ(url, tova_handle_nil);
}

TEST_F(ViewerContentTest, OnlyADoneContentIsAddedAndItReplacesTheItemOfItsURL)
{
    EXPECT_EQ(TViewerContent_AddContent(fViewer, nullptr), -1);
    // The content for this URL is still unfinished after RunHub, and an unfinished content is
    // refused with -1 just as a null one is.
    fHTTP.fWaitURL = "http://n/slow";
    TContent* slow = Open("http://n/slow");
    ASSERT_NE(slow, nullptr);
    RunHub();
    EXPECT_EQ(TViewerContent_AddContent(fViewer, slow), -1);
    TContent_Release(slow);

    fHTTP.fBody = "fetched";
    TContent* page = Open("http://n/page");
    ASSERT_NE(page, nullptr);
    RunHub();
    ASSERT_TRUE(TContent_CheckDone(page));
    // Takes index 1, so that the fetched page gets an index of its own, 2, and the later
    // replacements can be seen to stay there.
    EXPECT_EQ(Add("http://v/x", "x"), 1);
    EXPECT_EQ(TViewerContent_AddContent(fViewer, page), 2);
    EXPECT_EQ(Bytes(2), "fetched");
    EXPECT_EQ(Add("http://n/page", "own", 0x8), 2) << "data under its URL takes its place";
    EXPECT_EQ(Bytes(2), "own");
    // Adding the content again replaces the data item in turn: the index stays 2, but the flag 0x8
    // given with "own" is gone and the word reads 0.
    EXPECT_EQ(TViewerContent_AddContent(fViewer, page), 2);
    EXPECT_EQ(TViewerContent_SetGetClearFlag(fViewer, 2, 0, TOVA_VIEWERCONTENT_FLAG_READ), 0u);
    EXPECT_EQ(Bytes(2), "fetched");
    TContent_Release(page);
    EXPECT_EQ(Bytes(2), "fetched") << "the item keeps its own reference";

}

TEST_F(ViewerContentTest, AnItemOpensAsAContentOfTheViewerContent)
{
    const int32_t item = Add("http://v/o", "opened");
    TContent* content = nullptr;
    EXPECT_EQ(TViewerContent_OpenItem(fViewer, 9, &content), TOVA_E_NOTFOUND);
    EXPECT_EQ(content, nullptr);
    ASSERT_EQ(TViewerContent_OpenItem(fViewer, item, &content), TOVA_E_OK);
    EXPECT_EQ(Body(content->fSpec), "opened");
    // The opened content points back to the viewer content it came from, so it is released before
    // TearDown closes the viewer.
    EXPECT_EQ(content->fMultiContent, &fViewer->fBase.fBase);
    TContent_Release(content);
}

TEST_F(ViewerContentTest, ATextItemOfAReplacedItemStaysAndOneOfARemovedItemGoes)
{
    const int32_t a = Add("http://v/a", "a");
    ASSERT_TRUE(TViewerContent_AppendTextItem(fViewer, a, 4));
    // Replacing keeps the index, so the text item that names it remains valid. Deleting the item
    // has to take the text item along, or the list would name an index that is gone.
    EXPECT_EQ(Add("http://v/a", "again"), a);
    EXPECT_EQ(TViewerContent_TextItemDataIndex(fViewer, 0), a);
    TMultiContent_DeleteItem(&fViewer->fBase.fBase, TMultiContent_ItemAt(&fViewer->fBase.fBase, a));
    EXPECT_EQ(TViewerContent_TextDataItems(fViewer), 0);
}

TEST_F(ViewerContentTest, AllocationFailuresLeaveNothingBehind)
{
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      TViewerContent* viewer = ViewerContent_New(&fClass);
                      // A failed creation returns null, and null is then passed on as it is
                      // instead of taking the address of a member through it.
                      TUserContent_Close(viewer ? &viewer->fBase : nullptr);
                      return viewer != nullptr;
                  },
                  [] {}, [] {}),
              0);
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      const int32_t added = Add("http://v/f", "bytes", 0x2);
                      // A successful add is undone at once, so the list holds just the root after
                      // success and failure alike and one check serves both.
                      if (added >= 0)
                          TMultiContent_DeleteItem(&fViewer->fBase.fBase,
                                                   TMultiContent_ItemAt(&fViewer->fBase.fBase, added));
                      return added >= 0;
                  },
                  [&] { EXPECT_EQ(TUserContent_ListLength(&fViewer->fBase), 1); }, [] {}),
              0);
    ASSERT_EQ(Add("http://v/f", "bytes", 0x2), 1);
    // A failed replacement keeps the old item whole: its bytes go with its flags.
    EXPECT_GT(Tova2FailEachAllocation([&] { return Add("http://v/f", "other bytes", 0x4) == 1; },
                                      [&] {
                                          EXPECT_EQ(TUserContent_ListLength(&fViewer->fBase), 2);
                                          const uint32_t flags = TViewerContent_SetGetClearFlag(
                                              fViewer, 1, 0, TOVA_VIEWERCONTENT_FLAG_READ);
                                          // Flags and bytes are compared as a pair: 0x2 must go
                                          // with "bytes" and any other word with "other bytes".
                                          // Either state passes, but a half-finished replacement,
                                          // such as new flags over old bytes, does not.
                                          EXPECT_EQ(Bytes(1), flags == 0x2 ? "bytes" : "other bytes");
                                      },
                                      [] {}),
              0);
    EXPECT_EQ(Bytes(1), "other bytes");
}

}  // namespace
