// Content image information, the wrapper page feed, element name keys and
// the network-document pool of the second-line kernel.
#include "tova/libtova/util/tova_www_feed.h"

#include <string>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/util/tests/tova_www_test_text.h"
#include "tova/libtova/token/tova_token_tables.h"
#include "tova/libtova/util/tova_content_imageinfo.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace tova2 {
namespace {

class WWWFeed2Test : public Tova2MemoryTest {
protected:
    // Reads the count from the block behind the handle. The address holds while the handle is
    // locked, so the count is copied out before the unlock.
    static int32_t RefCount(TFixedString fixed)
    {
        const int32_t count = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(fixed))->fRefCount;
        tova2::tova_std_handle_unlock(fixed);
        return count;
    }
};

TEST_F(WWWFeed2Test, ImageInfoStartsUnfilledAndTidiesOnlyWhatItOwns)
{
    TContentImageInfo* info = TContentImageInfo_New();
    ASSERT_NE(info, nullptr);
    // -2 marks a record nobody has filled. Tidy must accept it with null handles and leave the
    // mark in place.
    EXPECT_EQ(info->fKind, -2);
    EXPECT_FALSE(info->fName || info->fData || info->fValues[0] || info->fValues[1]);
    TContentImageInfo_Tidy(info);  // nothing owned yet
    EXPECT_EQ(info->fKind, -2);

    // The hook's filled record is copied as bytes into the content's record,
    // which then owns the name and the data.
    TContentImageInfo filled;
    EXPECT_EQ(TContentImageInfo_Initialize(&filled), 1);
    TFixedString name = FixedString_NewCS("image/png");
    // Keeps the text alive after the record gives up its own hold, so the count can still be read
    // then.
    TFixedString held = FixedString_NewFS(name);  // a second holder of the same text
    filled.fKind = 3;
    filled.fName = name;
    filled.fData = tova2::tova_std_handle_alloc(16);
    filled.fValues[0] = 120;
    filled.fValues[1] = 80;
    // A byte copy does not raise the count: it stays 2, for name and held, though two records now
    // carry the handle. One of them alone may release it.
    tova2::tova_mem_copy(info, &filled, int32_t(sizeof(filled)));
    EXPECT_EQ(RefCount(held), 2);

    // Deleting gives back the name and the data, taking the count from 2 to 1. From here the
    // handles in filled point at things it no longer holds, so the test reads just its plain
    // values.
    TContentImageInfo_Delete(info);  // the owning copy; the caller's copy is only read
    EXPECT_EQ(RefCount(held), 1);
    EXPECT_EQ(filled.fValues[0], 120);
    TFixedString_ChangeRefCount(held, -1);

    TContentImageKey* key = TContentImageKey_New();
    ASSERT_NE(key, nullptr);
    key->fValue = 7;
    TContentImageKey_Delete(key);
}

TEST_F(WWWFeed2Test, WrapperPageIsFedUntilParsed)
{
    const std::string page = "<img src='http://h/a.png'>";
    // Each digit of answers is one call's result: 0 for more to come, 1 for parsed, 3 for failed.
    // The page has 26 bytes, so a budget of 10 takes 10, 10 and 6 bytes and gives "001"; a budget
    // of 0 sets no limit.
    const struct {
        int32_t budget;
        tova_bool fail;
        std::string answers;
    } cases[] = {
        {0, tova_false, "1"},         // the byte parser takes it in one call
        {10, tova_false, "001"},      // ten bytes a call
        {0, tova_true, "3"},          // the byte parser fails
    };
    for (const auto& c : cases) {
        THTMLParser parser{};
        parser.fWrapperText = String_NewSS(page.data(), int32_t(page.size()));
        parser.fFeedBudget = c.budget;
        parser.fFailFeed = c.fail;
        std::string answers;
        // Ten calls are more than any case needs. The bound keeps the test from hanging if the
        // parser does not reach its end.
        for (int32_t i = 0; i < 10 && !parser.fEnded; ++i)
            answers += std::to_string(THTMLParser_FeedWrapperPage(&parser));
        EXPECT_EQ(answers, c.answers) << c.budget;
        EXPECT_TRUE(parser.fEnded);
        // After a failure the amount parsed and the document text are left unchecked; the end mark
        // and the cleanup must hold in either case.
        if (!c.fail) {
            EXPECT_EQ(parser.fWrapperParsed, int32_t(page.size()));
            EXPECT_EQ(TextOf(parser.fDocumentText), page);
        }
        THTMLParser_DestroyWrapperPage(&parser);
        EXPECT_FALSE(parser.fWrapperText);
        EXPECT_TRUE(parser.fDestroyed);
    }

    // A page of no bytes is parsed at once.
    THTMLParser empty{};
    empty.fWrapperText = String_NewSS("", 0);
    EXPECT_EQ(THTMLParser_FeedWrapperPage(&empty), TOVA_WRAPPER_DONE);
    THTMLParser_DestroyWrapperPage(&empty);
}

TEST_F(WWWFeed2Test, ElementNameKeysFindTheirEntries)
{
    const TToken* table = HTMLElement_LookupName("table", 5);
    ASSERT_NE(table, nullptr);
    // A name that is not found gives this fixed entry instead of null, so the comparisons below
    // are by address.
    const TToken* unknown = &cTova_UnknownElement.fToken;
    EXPECT_EQ(std::string(unknown->fName), ">UNKNOWN<");
    EXPECT_EQ(unknown->fID, -1);
    EXPECT_EQ(unknown->fLength, 9);
    EXPECT_EQ(cTova_UnknownElement.fGroup, 3);
    EXPECT_EQ(cTova_UnknownElement.fFlags, 0);

    TFixedString capitals = FixedString_NewCS("TABLE");
    TFixedString nonsense = FixedString_NewCS("nosuchelement");
    const TXXMLLanguage text_kind{nullptr, TOVA_XXML_LANG_TEXT};
    const TXXMLLanguage entry_kind{nullptr, TOVA_XXML_LANG_TABLE};
    const TXXMLLanguage plain_kind{nullptr, 0x1};
    const TToken* div = HTMLElement_LookupName("div", 3);
    // The language's kind decides how the key's number is read: as the handle of a text, which is
    // looked up without regard to case, or as the address of the entry itself. With the plain kind
    // the number is not used, so even the handle of "TABLE" gives the unknown entry.
    const struct {
        TAttrName key;
        const TToken* expected;
    } cases[] = {
        {{&text_kind, capitals.fId}, table},
        {{&text_kind, nonsense.fId}, unknown},
        {{&text_kind, 0}, unknown},  // the text cannot be read
        {{&entry_kind, reinterpret_cast<uintptr_t>(div)}, div},
        {{&plain_kind, capitals.fId}, unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HTMLElement_InfoOfNameKey(&c.key), c.expected);
    // The keys carry the bare handle numbers and hold no reference, so the texts are released
    // after the last lookup.
    TFixedString_ChangeRefCount(capitals, -1);
    TFixedString_ChangeRefCount(nonsense, -1);
}

TEST_F(WWWFeed2Test, PoolGivesItsDocumentsBeforeAllocating)
{
    TNetDoc items[4];
    for (TNetDoc& doc : items)
        doc.fFlag = 0xFF;
    const TBrowserLoopLimit limit{250};
    TNetDocPool pool{};
    TNetDocPool_Initialize(&pool, items, 4, &limit, 11, 22);
    EXPECT_EQ(pool.fCount, 4);
    EXPECT_EQ(pool.fItems, items);
    EXPECT_EQ(pool.fReferences[0], 11);
    EXPECT_EQ(pool.fReferences[1], 22);
    for (const TNetDoc& doc : items)
        EXPECT_EQ(doc.fFlag, 0u);

    TNetDoc outside[2];
    outside[1].fFlag = 0xFF;
    TNetDocPool small{};
    // The pool is told of one document out of two; the second stands guard behind its end.
    TNetDocPool_Initialize(&small, outside, 1, &limit, 0, 0);
    EXPECT_EQ(outside[1].fFlag, 0xFFu);  // only the pool's own documents are marked

    TNetDoc* taken[5];
    // Free documents are handed out from the front of the array, each marked as used and given the
    // loop time of the limit the pool was started with.
    for (int32_t i = 0; i < 4; ++i) {
        taken[i] = TNetDoc_Allocate(&pool);
        EXPECT_EQ(taken[i], &items[i]);
        EXPECT_EQ(taken[i]->fFlag, TOVA_NETDOC_USED);
        EXPECT_EQ(taken[i]->fLoopTime, 250);
    }
    // With all four taken the pool still delivers, from the heap. The extra flag is what lets
    // Release tell such a document from one of the array.
    taken[4] = TNetDoc_Allocate(&pool);
    ASSERT_NE(taken[4], nullptr);
    EXPECT_EQ(taken[4]->fFlag, TOVA_NETDOC_USED | TOVA_NETDOC_HEAP);

    // Releasing a document of the array clears its flag and makes it available again; its memory
    // stays with the array, so reading the flag afterwards is valid. The heap document must not be
    // read once released.
    TNetDoc_Release(taken[1]);
    EXPECT_EQ(items[1].fFlag, 0u);
    EXPECT_EQ(TNetDoc_Allocate(&pool), &items[1]);  // the lowest-placed free one
    TNetDoc_Release(taken[4]);           // freed: the fixture sees it given back
}

}  // namespace
}  // namespace tova2
