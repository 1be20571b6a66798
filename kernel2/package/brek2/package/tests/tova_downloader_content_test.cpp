// The download user content: which requests it answers, from its items or
// by a new load, and what it frees with itself.
#include <string>

#include "content_hub_test_support.h"
#include "package/brek2/package/tova_downloader_content.h"

namespace {

using namespace content_test;

class DownloadContentTest : public ContentHubTest {
protected:
    // The base class goes first because the hub and the tree are handed to the download class
    // here. TearDown runs the other way round, finalizing the class while both still exist.
    void SetUp() override
    {
        ContentHubTest::SetUp();
        TMultiContentChannel_Init(&fChannel, 0, 0);
        TBrek2DownloadContent_Initialize(&fClass, &fHub, &fTree, &fChannel);
    }
    void TearDown() override
    {
        TBrek2DownloadContent_FinalizeWrap(&fClass);
        ContentHubTest::TearDown();
    }
    // The answer for a request of the URL and flags (nil URL: no request),
    // with "+load" when a load came with it.
    std::string Answer(TBrek2DownloadContent* content, const char* url, uint32_t flags)
    {
        TContentSpec* spec = nullptr;
        int32_t answer;
        if (url) {
            TContentRequest request;
            Request(&request, url, flags);
            answer = TBrek2DownloadContent_ContentFor(&content->fBase.fBase, &request, &spec);
            TContentRequest_Clear(&request);
        } else {
            answer = TBrek2DownloadContent_ContentFor(&content->fBase.fBase, nullptr, &spec);
        }
        std::string text = std::to_string(answer);
        // A load comes back with a reference that belongs to the caller. It is dropped once noted,
        // or each served case would leave a load behind.
        if (spec) {
            text += "+load";
            TContentSpec_ChangeRefCount(spec, -1, tova_false);
        }
        return text;
    }
    TMultiContentChannel fChannel;
    TBrek2DownloadContentClass fClass;
};

// An answer of 0 comes with a load, -5 refuses a request that is not for this content, and -1
// means that nothing could be loaded. A mode-one request is served only in mode 1 and only from
// held items, while an ordinary download request may also start a new load unless flag 0x2 limits
// it to the items.
TEST_F(DownloadContentTest, OnlyItsOwnRequestsAreServedFromItsItemsOrTheNetwork)
{
    const uint32_t own = TOVA_BREK2_REQUEST_DOWNLOAD, one = TOVA_BREK2_REQUEST_MODE_ONE;
    const struct {
        const char* fName;
        int32_t fMode;
        uint8_t fFlags;
        const char* fURL;
        uint32_t fRequestFlags;
        const char* fAnswer;
    } cases[] = {
        {"a request not marked as a download", 2, 0, "http://h/held", 0, "-5"},
        {"mode-one request in mode 2, before any lookup", 2, 0, "http://h/held", own | one, "-5"},
        {"a held item", 2, 0, "http://h/held", own, "0+load"},
        {"a mode-one request for a held item in mode 1", 1, 0, "http://h/held", own | one, "0+load"},
        {"a mode-one request in mode 1 not held", 1, 0, "http://h/new", own | one, "-5"},
        {"only its items answer", 2, 0x2, "http://h/new", own, "-5"},
        {"a new load over the network", 2, 0, "http://h/new", own, "0+load"},
        {"a URL no channel serves", 2, 0, "https://h/new", own, "-1"},
        {"no request and no item", 2, 0, nullptr, 0, "-1"},
    };
    for (const auto& c : cases) {
        // Each case gets a content of its own, so that no item or load from an earlier case can
        // answer a later one.
        TBrek2DownloadContent* content = TBrek2DownloadContent_New(&fClass, c.fMode);
        ASSERT_NE(content, nullptr);
        content->fState.fFlags = c.fFlags;
        // The case without a request also needs a content without items, as it expects -1 for
        // having nothing to give. The 13 below is the length of the held URL without its
        // terminator.
        if (c.fURL) {
            ASSERT_NE(TUserContent_AddDataX(&content->fBase, "http://h/held", 13, TOVA_MIME_TEXT_PLAIN, "<p>", 3,
                                            tova_pix_nil),
                      tova_pix_nil);
        }
        EXPECT_EQ(Answer(content, c.fURL, c.fRequestFlags), c.fAnswer) << c.fName;
        // Answering a request must leave the mode as it was given to New.
        EXPECT_EQ(TBrek2DownloadContent_Mode(&content->fBase.fBase), c.fMode);
        TUserContent_Close(&content->fBase);
    }
}

// Follows one content from New, which registers its state under its address, to Close, which
// removes the registration and frees the extra object.
TEST_F(DownloadContentTest, ItIsKnownByItsAddressWhileItLivesAndFreesItsExtraObject)
{
    TBrek2DownloadContent* content = TBrek2DownloadContent_New(&fClass, 2);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(fClass.fBase.fKind, TOVA_BREK2_DOWNLOAD_CONTENT_KIND);
    const void* address = &content->fBase.fBase;
    EXPECT_EQ(TBrek2ContentState_Of(address, TOVA_BREK2_DOWNLOAD_CONTENT_KIND), &content->fState.fHead);
    // Starts out as a non-null pointer, so that finding null after the refused call proves that
    // fAccept cleared it.
    void* out = &out;
    EXPECT_EQ(fClass.fAccept(content, &out), TOVA_E_INVAL);
    EXPECT_EQ(out, nullptr);
    // Flag 0x1 is what fAccept asks for: the same call is refused without it and succeeds with it.
    content->fState.fFlags = 0x1;
    EXPECT_EQ(fClass.fAccept(content, &out), TOVA_E_OK);
    // The content owns this block and releases it in Close, so it has to come from the library's
    // allocator.
    content->fExtra = tova2::tova_std_memory_alloc(16);
    TUserContent_Close(&content->fBase);  // the fixture finds no leak
    // The address is now just a key and is not read through. Were the entry still there, a later
    // object at the same address could be taken for a download.
    EXPECT_EQ(TBrek2ContentState_Of(address, TOVA_BREK2_DOWNLOAD_CONTENT_KIND), nullptr);
}

}  // namespace
