// Viewer contents: items with flag words, the root document item and text items.
#include <gtest/gtest.h>

#include "tova/libinet/content/tests/tova_content_test_support.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_viewercontent.h"

namespace {

// Runs a viewer content through its life: items added and replaced by URL, flag words, the root
// document, finished contents taken in, text items, and failed allocations. The fixture builds a
// channel class and a viewer class on top of the base fixture's class and store, then opens one
// viewer that the helpers and tests share. Items are named by index, so the order of the Add calls
// decides the numbers that later checks expect. Closing follows the reverse order: the viewer, its
// class, then the base.
class ViewerContentTest : public ContentTest {
protected:
    void SetUp() override
    {
        // The base goes first because the calls below hand on fMIME, fSchemes, fClass and fStore,
        // which this class does not declare itself.
        ContentTest::SetUp();
        MultiContentChannelClass_Initialize(&fChannel, &fMIME, &fSchemes);
        ViewerContentClass_Initialize(&fViewerClass, &fClass, &fStore, &fChannel);
        fViewer = ViewerContent_New(&fViewerClass);
        ASSERT_NE(fViewer, nullptr);
    }
    void TearDown() override
    {
        // The viewer was made from fViewerClass, so it is closed while that class and the base
        // fixture's store still stand.
        TViewerContent_Close(fViewer);
        ViewerContentClass_Finalize(&fViewerClass);
        ContentTest::TearDown();
    }
    // The result is the item's index: a new URL gets the next one, a URL already present gets its
    // old one back. Lengths come from strlen, so a body with a zero byte inside would be cut
    // there.
    int32_t Add(const char* url, const char* body, uint32_t flags = 0, int32_t type = 10)
    {
        return TViewerContent_AddData(fViewer, url, int32_t(strlen(url)), type, body, int32_t(strlen(body)), flags);
    }
    TContentSpec* SpecAt(int32_t index)
    {
        return TMultiContent_ItemSpec(&fViewer->fBase.fBase, TMultiContent_NthItem(&fViewer->fBase.fBase, index));
    }
    std::string Data(int32_t index)
    {
        // Starting from -2 exposes a lock that returns data without writing the length: the string
        // constructor would throw on the huge size instead of giving plausible text.
        int32_t length = -2;
        auto* data = static_cast<const char*>(
            TViewerContent_LockUnlockDataByIndex(fViewer, index, &length, nullptr, nullptr, tova_true));
        std::string text = data ? std::string(data, size_t(length)) : "<none>";
        if (data)
            (void)TViewerContent_LockUnlockDataByIndex(fViewer, index, nullptr, nullptr, nullptr, tova_false);
        return text;
    }

    TContentChannelClass fChannel;
    TViewerContentClass fViewerClass;
    TViewerContent* fViewer = nullptr;
};

TEST_F(ViewerContentTest, ItemsKeepTheirDataFlagsAndTypes)
{
    EXPECT_EQ(Add("http://v/a", "one", 0x5), 0);
    TContentSpec* first = SpecAt(0);
    // This extra reference keeps the old record alive after the item is replaced, so that its
    // count can still be read. The count in held includes it, and the viewer's release then shows
    // as held - 1.
    TContentSpec_AddRef(first);
    const int32_t held = first->fRefCount;
    EXPECT_EQ(Add("http://v/b", "two", 0, 12), 1);
    // The same URL replaces the item in place and lets go of its old content record.
    EXPECT_EQ(Add("http://v/a", "three", 0x10), 0);
    EXPECT_EQ(fViewer->fBase.fBase.fItemListLength, 2);
    EXPECT_EQ(first->fRefCount, held - 1);
    // Gives back the test's own reference, taken before the replacement.
    TContentSpec_Unref(first, tova_false);
    EXPECT_EQ(Data(0), "three");
    EXPECT_EQ(Data(1), "two");
    // With two items, index 2 is the first one past the end.
    EXPECT_EQ(Data(2), "<none>");

    EXPECT_EQ(TViewerContent_GetIndex(fViewer, "http://v/b", 10), 1);
    EXPECT_EQ(TViewerContent_GetIndex(fViewer, "HTTP://V:80/b", 13), 1) << "compared as URLs";
    EXPECT_EQ(TViewerContent_GetIndex(fViewer, "http://v/b#x", 12), -1) << "fragments count";
    EXPECT_EQ(TViewerContent_GetIndex(fViewer, "http://v/c", 10), -1);
    // The caller gets a string it has to delete, unlike the root document's URL, which the next
    // test reads without deleting.
    const TURLString url = TViewerContent_GetURL(fViewer, 1);
    EXPECT_EQ(Text(url), "http://v/b");
    (void)TFixedString_Delete(url);
    EXPECT_EQ(TViewerContent_GetURL(fViewer, 2), tova_handle_nil);
    EXPECT_EQ(TViewerContent_GetURL(fViewer, -1), tova_handle_nil);

    int32_t length = 0, type = 0;
    uint32_t flags = 0;
    const void* data = TViewerContent_LockUnlockDataByURL(fViewer, "http://v/a", 10, &length, &type, &flags, tova_true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(type, 10);
    // Replacing overwrites the flag word and does not merge it: the first 0x5 is gone, otherwise
    // this would read 0x15.
    EXPECT_EQ(flags, 0x10u);
    // Unlocking answers null even for an item that exists, so null means "not found" only when
    // locking.
    EXPECT_EQ(TViewerContent_LockUnlockDataByURL(fViewer, "http://v/a", 10, nullptr, nullptr, nullptr, tova_false),
              nullptr);
    EXPECT_EQ(TViewerContent_LockUnlockDataByURL(fViewer, "http://v/z", 10, &length, &type, &flags, tova_true),
              nullptr);

    // With tova_false the type argument is not stored: 0 is passed, and 12, given when the item
    // was added, comes back.
    EXPECT_EQ(TViewerContent_GetSetMIMEType(fViewer, 1, 0, tova_false), 12);
    EXPECT_EQ(TViewerContent_GetSetMIMEType(fViewer, 1, 14, tova_true), 14);
    EXPECT_EQ(TViewerContent_GetSetMIMEType(fViewer, 1, 0, tova_false), 14);
    EXPECT_EQ(TViewerContent_GetSetMIMEType(fViewer, 5, 14, tova_true), -1);

    // The rows build on each other, starting from the 0x10 left by the replacement. Setting 0x3
    // gives 0x13, and clearing 0x11 from that leaves 0x2. A get ignores its bits, and an index
    // outside the list answers 0.
    struct Row {
        int32_t index;
        uint32_t bits;
        int32_t operation;
        uint32_t after;
    } rows[] = {
        {0, 0x3, TOVA_VIEWERFLAG_SET, 0x13}, {0, 0x0, TOVA_VIEWERFLAG_GET, 0x13},  {0, 0x11, TOVA_VIEWERFLAG_CLEAR, 0x2},
        {0, 0xFF, TOVA_VIEWERFLAG_GET, 0x2}, {7, 0x1, TOVA_VIEWERFLAG_SET, 0x0},   {-1, 0x1, TOVA_VIEWERFLAG_SET, 0x0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TViewerContent_SetGetClearFlag(fViewer, r.index, r.bits, r.operation), r.after)
            << r.index << " " << r.operation;

    // Sizes 1 to 7 live in bits 8 to 10; others change nothing.
    struct Size {
        // A new size replaces the old one and leaves the low bits alone: 3 gives 0x300 beside the
        // 0x2 from the rows above, and going from 7 to 1 gives 0x102, not 0x702. The refused sizes
        // stand after 7 so that they have something to disturb.
        int32_t size;
        uint32_t flag;
    } sizes[] = {{3, 0x302}, {7, 0x702}, {0, 0x702}, {8, 0x702}, {-1, 0x702}, {1, 0x102}};
    for (const Size& s : sizes) {
        TViewerContent_SetFontSize(fViewer, 0, s.size);
        EXPECT_EQ(TViewerContent_SetGetClearFlag(fViewer, 0, 0, TOVA_VIEWERFLAG_GET), s.flag) << s.size;
    }
}

TEST_F(ViewerContentTest, ARequestWithoutURLOpensTheRootDocument)
{
    TContent* content = nullptr;
    // Nothing has been added and no root URL set yet, but a null request still opens a complete
    // content of the root type.
    ASSERT_EQ(TMultiContent_OpenContent(&fViewer->fBase.fBase, nullptr, tova_pix_nil, &content), TOVA_E_OK);
    EXPECT_EQ(TContent_ContentType(content), TOVA_VIEWERCONTENT_ROOT_TYPE);
    EXPECT_TRUE(TContent_IsComplete(content));
    EXPECT_EQ(Text(TContent_ContentSpec(content)->fURL), "");
    TContent_Delete(content);
    EXPECT_EQ(TViewerContent_RootDocURL(fViewer), tova_handle_nil);
    EXPECT_EQ(TViewerContent_RootDocURLCharSet(fViewer), -1);

    const TURLString root = URL("http://v/root");
    ASSERT_TRUE(TViewerContent_SetRootDocURL(fViewer, root));
    ASSERT_TRUE(TViewerContent_SetRootDocURL(fViewer, root)) << "the old reference is let go";
    (void)TFixedString_Delete(root);
    // The test has deleted its own reference by now, so this read relies on the one the viewer
    // keeps.
    EXPECT_EQ(Text(TViewerContent_RootDocURL(fViewer)), "http://v/root");
    TViewerContent_SetRootDocURLCharSet(fViewer, 17);
    EXPECT_EQ(TViewerContent_RootDocURLCharSet(fViewer), 17);

    // An item is added now so that the next null request has a choice between item 0 and the root
    // document.
    ASSERT_EQ(Add("http://v/a", "one"), 0);
    ASSERT_EQ(TMultiContent_OpenContent(&fViewer->fBase.fBase, nullptr, tova_pix_nil, &content), TOVA_E_OK);
    EXPECT_EQ(Text(TContent_ContentSpec(content)->fURL), "http://v/root") << "not the first item";
    // A page opened within the viewer content finds its items by URL.
    EXPECT_EQ(BodyWithin(content, "http://v/a"), "one");
    TContent_Delete(content);

    ASSERT_EQ(TViewerContent_OpenItem(fViewer, 0, &content), TOVA_E_OK);
    EXPECT_EQ(Body(content), "one");
    TContent_Delete(content);
    // Index 1 is one past the only item. The content pointer still holds the address deleted
    // above, so the null check proves that failure clears it.
    EXPECT_EQ(TViewerContent_OpenItem(fViewer, 1, &content), TOVA_E_NOTFOUND);
    EXPECT_EQ(content, nullptr);
}

TEST_F(ViewerContentTest, ContentsJoinAsItemsOnlyWhenComplete)
{
    EXPECT_EQ(TViewerContent_AddContent(fViewer, nullptr), -1);
    TContent* pending = Open("http://x/slow");
    ASSERT_NE(pending, nullptr);
    ASSERT_FALSE(TContent_IsComplete(pending));
    EXPECT_EQ(TViewerContent_AddContent(fViewer, pending), -1);
    TContent_Delete(pending);
    // Neither the null content nor the pending one may leave a half-made item behind.
    EXPECT_EQ(fViewer->fBase.fBase.fItemListLength, 0);

    // Complete contents come from another user content's pieces.
    TUserContentClass user_class;
    // This class lives on the stack and shares fClass, fStore and fChannel with the viewer, so it
    // has to be finalized before the test returns.
    UserContent_Initialize(&user_class, &fClass, &fStore, &fChannel);
    TUserContent* user = UserContent_New(&user_class);
    ASSERT_NE(TUserContent_AddDataX(user, "http://v/b", 10, 12, "bee", 3, tova_pix_nil), tova_pix_nil);
    ASSERT_NE(TUserContent_AddDataX(user, "http://v/a", 10, 12, "new", 3, tova_pix_nil), tova_pix_nil);
    ASSERT_EQ(Add("http://v/a", "old", 0x4), 0);
    TContent* content = nullptr;
    for (const char* url : {"http://v/b", "http://v/a"}) {
        ASSERT_EQ(TUserContent_OpenContentX(user, url, 10, tova_pix_nil, &content), TOVA_E_OK);
        const int32_t index = TViewerContent_AddContent(fViewer, content);
        // url[9] is the last character of these ten-character URLs, the only one in which they
        // differ.
        EXPECT_EQ(index, url[9] == 'b' ? 1 : 0) << url;
        EXPECT_EQ(SpecAt(index), TContent_ContentSpec(content)) << "the content's own record is shared";
        TContent_Delete(content);
    }
    EXPECT_EQ(fViewer->fBase.fBase.fItemListLength, 2);
    // Both contents were deleted in the loop, so the item lives on the viewer's own reference to
    // the record.
    EXPECT_EQ(Data(0), "new");
    EXPECT_EQ(TViewerContent_SetGetClearFlag(fViewer, 0, 0, TOVA_VIEWERFLAG_GET), 0u) << "a fresh flag word";
    TUserContent_Close(user);
    UserContent_Finalize(&user_class);
}

TEST_F(ViewerContentTest, AtMostFourTextItemsWithTheirCharSets)
{
    for (const char* url : {"http://v/0", "http://v/1", "http://v/2", "http://v/3", "http://v/4", "http://v/5"})
        (void)Add(url, "t");
    EXPECT_FALSE(TViewerContent_AppendTextItem(fViewer, 6, 1)) << "no such item";
    // Items are appended from the back, so text numbers 0 to 3 stand for items 5, 4, 3 and 2, with
    // char sets 10 to 13. Item numbers and text numbers thus cannot be mixed up unnoticed.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(TViewerContent_AppendTextItem(fViewer, 5 - i, 10 + i));
    // Item 0 exists, so this fails only because four text items are already there.
    EXPECT_FALSE(TViewerContent_AppendTextItem(fViewer, 0, 1));
    EXPECT_EQ(TViewerContent_TextDataItems(fViewer), 4);

    const int32_t numbers[][2] = {{-1, -1}, {0, 5}, {3, 2}, {4, -1}};
    for (const auto& n : numbers)
        EXPECT_EQ(TViewerContent_TextItemIndex(fViewer, n[0]), n[1]) << n[0];
    // The char set is looked up by item index, not by text number: item 4 is text number 1 and was
    // given 11.
    EXPECT_EQ(TViewerContent_GetSetCharSet(fViewer, 4, 0, tova_false), 11);
    EXPECT_EQ(TViewerContent_GetSetCharSet(fViewer, 4, 30, tova_true), 30);
    EXPECT_EQ(TViewerContent_GetSetCharSet(fViewer, 4, 0, tova_false), 30);
    EXPECT_EQ(TViewerContent_GetSetCharSet(fViewer, 0, 30, tova_true), -1) << "not a text item";
    EXPECT_EQ(TViewerContent_GetSetCharSet(fViewer, 9, 30, tova_true), -1);

    TViewerContent_ClearTextItem(fViewer);
    EXPECT_EQ(TViewerContent_TextDataItems(fViewer), 0);
    EXPECT_EQ(TViewerContent_TextItemIndex(fViewer, 0), -1);
    // Clearing drops the char sets too: item 4 answered 30 before and is now no text item.
    EXPECT_EQ(TViewerContent_GetSetCharSet(fViewer, 4, 0, tova_false), -1);
}

TEST_F(ViewerContentTest, RunningOutOfMemoryChangesNothing)
{
    TViewerContent* made = nullptr;
    TovaFailEachAllocation([&] { return (made = ViewerContent_New(&fViewerClass)) != nullptr; },
                           [&] { EXPECT_EQ(made, nullptr); });
    // Closes the viewer made by the attempt that succeeded.
    TViewerContent_Close(made);
    ASSERT_EQ(Add("http://v/a", "one", 0x4), 0);
    EXPECT_GT(TovaFailEachAllocation([&] { return Add("http://v/b", "two") == 1; },
                                     [&] { EXPECT_EQ(fViewer->fBase.fBase.fItemListLength, 1); }),
              0);
    // A replacement that fails must leave both halves of the old item, its data and its flag word,
    // as they were.
    TovaFailEachAllocation([&] { return Add("http://v/a", "three", 0x8) == 0; },
                           [&] {
                               EXPECT_EQ(Data(0), "one");
                               EXPECT_EQ(TViewerContent_SetGetClearFlag(fViewer, 0, 0, TOVA_VIEWERFLAG_GET), 0x4u);
                           });
    EXPECT_EQ(Data(0), "three");

    TUserContentClass user_class;
    UserContent_Initialize(&user_class, &fClass, &fStore, &fChannel);
    TUserContent* user = UserContent_New(&user_class);
    ASSERT_NE(TUserContent_AddDataX(user, "http://v/c", 10, 12, "sea", 3, tova_pix_nil), tova_pix_nil);
    TContent* content = nullptr;
    ASSERT_EQ(TUserContent_OpenContentX(user, "http://v/c", 10, tova_pix_nil, &content), TOVA_E_OK);
    // Taken before the attempts, so that a failed one which kept a reference to the record would
    // show up as a higher count.
    const int32_t refs = TContent_ContentSpec(content)->fRefCount;
    EXPECT_GT(TovaFailEachAllocation([&] { return TViewerContent_AddContent(fViewer, content) == 2; },
                                     [&] {
                                         EXPECT_EQ(fViewer->fBase.fBase.fItemListLength, 2);
                                         EXPECT_EQ(TContent_ContentSpec(content)->fRefCount, refs);
                                     }),
              0);
    TContent_Delete(content);
    TUserContent_Close(user);
    UserContent_Finalize(&user_class);
}

}  // namespace
