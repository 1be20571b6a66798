// Multi-contents and user contents: items and pending loads, the item
// channel, the placeholder, revivers, and contents opened from inside.
#include <string>

#include "content_hub_test_support.h"
#include "tova/libinet/content/tova_multicontent.h"

namespace {

using namespace content_test;

class MultiContentTest : public ContentHubTest {
protected:
    void SetUp() override
    {
        ContentHubTest::SetUp();
        TMultiContentChannel_Init(&fChannel, 0, 0);
        UserContent_Initialize(&fUserClass, &fHub, &fTree, &fChannel);
        TMultiContentClass_Init(&fPlainClass, &fHub, &fTree, &fChannel);
    }
    tova_pix Add(TUserContent* user, const std::string& url, int32_t type, const std::string& data,
                 tova_pix replace = tova_pix_nil)
    {
        return TUserContent_AddDataX(user, url.data(), int32_t(url.size()), type, data.data(), int32_t(data.size()),
                                     replace);
    }
    // A plain multi-content, freed by its last release.
    TMultiContent* NewPlain()
    {
        auto* multi = static_cast<TMultiContent*>(tova2::tova_std_memory_alloc(int32_t(sizeof(TMultiContent))));
        if (multi && !TMultiContent_Init(multi, &fPlainClass)) {
            tova2::tova_std_memory_free(multi);
            return nullptr;
        }
        return multi;
    }

    TMultiContentChannel fChannel;
    TMultiContentClass fUserClass;
    TMultiContentClass fPlainClass;
};

TEST_F(MultiContentTest, AUserContentOpensItsItemsByURLAndRefusesOthers)
{
    TUserContent* user = UserContent_New(&fUserClass);
    ASSERT_NE(user, nullptr);
    const tova_pix page = Add(user, "http://u/page", TOVA_MIME_TEXT_HTML, "<p>hi");
    const tova_pix image = Add(user, "http://u/a.gif", TOVA_MIME_IMAGE_GIF, "GIF89a");
    ASSERT_TRUE(page && image);
    EXPECT_EQ(TUserContent_ListLength(user), 2);
    EXPECT_EQ(TMultiContent_ItemIndex(&user->fBase, image), 1);
    EXPECT_EQ(TMultiContent_ItemAt(&user->fBase, 0), page);
    EXPECT_EQ(TUserContent_FindItemByURL(user, "http://u/a.gif", 14), image);
    EXPECT_EQ(TUserContent_FindItemByURL(user, "http://u/b.gif", 14), tova_pix_nil);

    TContent* content = nullptr;
    ASSERT_EQ(TUserContent_OpenContentX(user, "http://u/page", 13, tova_pix_nil, &content), TOVA_E_OK);
    EXPECT_TRUE(TContent_CheckDone(content));
    EXPECT_EQ(TContent_ContentType(content), TOVA_MIME_TEXT_HTML);
    EXPECT_EQ(Body(content->fSpec), "<p>hi");
    EXPECT_EQ(content->fSpec->fSource, TOVA_SPEC_SOURCE_ENGINE);
    EXPECT_EQ(content->fMultiContent, &user->fBase);
    EXPECT_EQ(user->fBase.fRefCount, 2);
    TContent_Release(content);

    EXPECT_EQ(TUserContent_OpenContentX(user, "http://u/none", 13, tova_pix_nil, &content), TOVA_E_NOTFOUND);
    EXPECT_EQ(content, nullptr);
    ASSERT_EQ(TUserContent_OpenContentX(user, nullptr, 0, tova_pix_nil, &content), TOVA_E_OK);
    EXPECT_EQ(content->fSpec, TMultiContent_ItemSpec(&user->fBase, page)) << "without URL: the first item";
    TContent_Release(content);
    TUserContent_SetRootItem(user, image);
    ASSERT_EQ(TMultiContent_OpenItemContent(&user->fBase, nullptr, tova_pix_nil, &content), TOVA_E_OK);
    EXPECT_EQ(content->fSpec, TMultiContent_ItemSpec(&user->fBase, image)) << "the root item";
    TContent_Release(content);

    const TURLString url = TUserContent_GetURL(user, image);
    EXPECT_EQ(Text(url), "http://u/a.gif");
    TFixedString_Delete(url);
    EXPECT_EQ(TUserContent_GetURL(user, tova_pix_nil), tova_handle_nil);
    EXPECT_EQ(TUserContent_GetSetContentType(user, image, TOVA_MIME_IMAGE_PNG, tova_true), TOVA_MIME_IMAGE_PNG);
    EXPECT_EQ(TUserContent_GetSetContentType(user, image, 0, tova_false), TOVA_MIME_IMAGE_PNG);
    EXPECT_EQ(TUserContent_GetSetContentType(user, tova_pix_nil, 0, tova_false), -1);
    TUserContent_Close(user);
}

TEST_F(MultiContentTest, ReplacingAnItemKeepsItsPlaceWithTheNewData)
{
    TUserContent* user = UserContent_New(&fUserClass);
    ASSERT_NE(user, nullptr);
    const tova_pix first = Add(user, "http://u/1", TOVA_MIME_TEXT_PLAIN, "one");
    ASSERT_TRUE(Add(user, "http://u/2", TOVA_MIME_TEXT_PLAIN, "two"));
    TContent* held = nullptr;
    ASSERT_EQ(TUserContent_OpenContentX(user, nullptr, 0, first, &held), TOVA_E_OK);
    EXPECT_EQ(Add(user, "http://u/1", TOVA_MIME_TEXT_HTML, "<b>1", first), first);
    EXPECT_EQ(TUserContent_ListLength(user), 2);
    EXPECT_EQ(TMultiContent_ItemIndex(&user->fBase, first), 0);
    EXPECT_EQ(Body(TMultiContent_ItemSpec(&user->fBase, first)), "<b>1");
    EXPECT_EQ(Body(held->fSpec), "one") << "a content of the old data keeps it";
    TContent_Release(held);
    TUserContent_Close(user);
}

TEST_F(MultiContentTest, PendingLoadsAreKeptByURLAndSharedWithNoOtherRequest)
{
    TMultiContent* multi = NewPlain();
    ASSERT_NE(multi, nullptr);
    TContentRequest request;
    Request(&request, "http://p/late");
    ASSERT_TRUE(TContentRequest_AddHTTPHeaderX(&request, "X-A", 3, "1", 1));
    TContentSpec* spec = nullptr;
    ASSERT_EQ(TMultiContent_FindOrCreateSpec(multi, &request, &spec), TOVA_E_OK);
    EXPECT_EQ(multi->fPendingCount, 1);
    EXPECT_EQ(request.fExtraHeaders, tova_vhandle_nil) << "its extra header lines are dropped";
    EXPECT_EQ(spec->fChannel, &fChannel.fProcs);
    EXPECT_EQ(spec->fSource, TOVA_SPEC_SOURCE_ENGINE);
    EXPECT_TRUE(spec->fListed);
    tova_bool shareable = tova_true;
    uint32_t mode = 0;
    EXPECT_EQ(TContentHub_FindSpec(&fHub, &request, &shareable, &mode), nullptr) << "out of the hub's hash";
    TContentSpec* again = nullptr;
    ASSERT_EQ(TMultiContent_FindOrCreateSpec(multi, &request, &again), TOVA_E_OK);
    EXPECT_EQ(again, spec) << "the pending load of the URL";
    EXPECT_EQ(multi->fPendingCount, 1);
    EXPECT_EQ(spec->fRefCount, 3);
    TContentRequest_Clear(&request);

    TContentSpec* placeholder = nullptr;
    ASSERT_EQ(TMultiContent_FindOrCreateSpec(multi, nullptr, &placeholder), TOVA_E_OK);
    EXPECT_EQ(placeholder->fCore->fMIMEType, TOVA_MIME_PLACEHOLDER);
    EXPECT_EQ(TMultiContent_Placeholder(multi), TTree_FirstChild(&fTree, multi->fPending)) << "first, and kept";
    EXPECT_EQ(multi->fPendingCount, 2);
    for (TContentSpec* held : {spec, again, placeholder})
        TContentSpec_ChangeRefCount(held, -1, tova_false);
    TMultiContent_Release(multi);
    EXPECT_EQ(fHub.fFirst, nullptr) << "the items' loads went with them";
}

TEST_F(MultiContentTest, TheItemChannelAsksTheClassHowItsLoadsGoOn)
{
    static int32_t answer;
    fPlainClass.fItemProgress = [](TMultiContent*, TContentSpec*) { return answer; };
    TMultiContent* multi = NewPlain();
    ASSERT_NE(multi, nullptr);
    const struct {
        int32_t answer;
        bool done;
        int32_t progress;
    } cases[] = {
        {TOVA_MULTICONTENT_NOT_HANDLED, false, 0},
        {0, false, 0},
        {0, true, TOVA_CHANNEL_FINISHED},
        {-300, false, TOVA_CHANNEL_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        answer = c.answer;
        TContentSpec* spec = nullptr;
        ASSERT_EQ(TMultiContent_NewItemSpec(multi, nullptr, &spec), TOVA_E_OK);
        if (c.done)
            spec->fFlags |= TOVA_SPEC_DONE;
        int32_t sleep = -1;
        EXPECT_EQ(spec->fChannel->fProgress(spec->fChannelState, spec, &sleep), c.progress);
        if (c.progress == TOVA_CHANNEL_FAILED) {
            EXPECT_EQ(spec->fError, -300);
            EXPECT_TRUE(spec->fFlags & TOVA_SPEC_ERROR);
        }
        TContentSpec_ChangeRefCount(spec, -1, tova_false);
    }
    TMultiContent_Release(multi);
}

TEST_F(MultiContentTest, ReviversAreMadeByTheClassesTableAndFinalizedAtTheirLastRelease)
{
    TMultiContent* multi = NewPlain();
    ASSERT_NE(multi, nullptr);
    TMultiContentReviver* reviver = nullptr;
    EXPECT_EQ(TMultiContent_MakeReviver(multi, &reviver), TOVA_E_INVAL) << "no reviver table";
    static int32_t finalized;
    finalized = 0;
    TMultiContentReviverTable table{&fPlainClass, nullptr, nullptr, nullptr,
                                    [](TMultiContentReviver*) { ++finalized; }};
    fPlainClass.fRevivers = &table;
    EXPECT_EQ(TMultiContent_MakeReviver(multi, &reviver), TOVA_E_INVAL) << "no make procedure";
    table.fMake = [](TMultiContent*, TMultiContentReviver** out) {
        auto* made = static_cast<TMultiContentReviver*>(tova2::tova_std_memory_alloc(int32_t(sizeof **out)));
        if (!made)
            return int32_t(TOVA_E_NOMEM);
        *made = TMultiContentReviver{nullptr, 1};
        *out = made;
        return int32_t(TOVA_E_OK);
    };
    ASSERT_EQ(TMultiContent_MakeReviver(multi, &reviver), TOVA_E_OK);
    reviver->fTable = &table;
    TMultiContentReviver_AddRef(reviver);
    TMultiContentReviver_Release(reviver);
    EXPECT_EQ(finalized, 0);
    TMultiContentReviver_Release(reviver);
    EXPECT_EQ(finalized, 1);
    TMultiContent_Release(multi);
}

TEST_F(MultiContentTest, AddingDataWithoutMemoryLeavesNothingBehind)
{
    TUserContent* user = UserContent_New(&fUserClass);
    ASSERT_NE(user, nullptr);
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      const tova_pix item = Add(user, "http://u/x", TOVA_MIME_TEXT_PLAIN, "data");
                      if (item)
                          TMultiContent_DeleteItem(&user->fBase, item);
                      return item != tova_pix_nil;
                  },
                  [&] { EXPECT_EQ(TUserContent_ListLength(user), 0); }, [] {}),
              1);
    TUserContent_Close(user);
}

TEST_F(MultiContentTest, OpeningAPendingRequestWithoutMemoryLeavesNothingBehind)
{
    TContentRequest request;
    Request(&request, "http://p/part");
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      TMultiContent* multi = NewPlain();
                      if (!multi)
                          return false;
                      TContent* content = nullptr;
                      const int32_t opened = TMultiContent_OpenItemContent(multi, &request, tova_pix_nil, &content);
                      if (opened == TOVA_E_OK) {
                          EXPECT_EQ(content->fMultiContent, multi);
                          EXPECT_EQ(content->fSpec->fRefCount, 2) << "the pending item's and the content's";
                      } else {
                          EXPECT_EQ(opened, TOVA_E_NOMEM);
                      }
                      TContent_Release(content);
                      TMultiContent_Release(multi);
                      return opened == TOVA_E_OK;
                  },
                  [] {}, [] {}),
              3);
    TContentRequest_Clear(&request);
    EXPECT_GT(Tova2FailEachAllocation(
                  [&] {
                      TUserContent* user = UserContent_New(&fUserClass);
                      TUserContent_Close(user);
                      return user != nullptr;
                  },
                  [] {}, [] {}),
              0);
}

TEST_F(MultiContentTest, DeletingTheRootItemClearsItsSlot)
{
    TUserContent* user = UserContent_New(&fUserClass);
    ASSERT_NE(user, nullptr);
    const tova_pix first = Add(user, "http://u/1", TOVA_MIME_TEXT_PLAIN, "one");
    const tova_pix root = Add(user, "http://u/2", TOVA_MIME_TEXT_PLAIN, "two");
    TUserContent_SetRootItem(user, root);
    TMultiContent_DeleteItem(&user->fBase, root);
    EXPECT_EQ(user->fRootItem, tova_pix_nil);
    EXPECT_EQ(TUserContent_ListLength(user), 1);
    TContent* content = nullptr;
    ASSERT_EQ(TUserContent_OpenContentX(user, nullptr, 0, tova_pix_nil, &content), TOVA_E_OK);
    EXPECT_EQ(content->fSpec, TMultiContent_ItemSpec(&user->fBase, first));
    TContent_Release(content);
    TUserContent_Close(user);
}

}  // namespace
