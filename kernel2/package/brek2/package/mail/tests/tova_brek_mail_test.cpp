// Mail objects: operator header values set once or replaced, listed in the
// order they were last set, the one body taken over and given back, slots
// of a class that has them, and nothing left when memory runs out.
#include "package/brek2/package/mail/tova_brek_mail.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "package/brek2/package/mail/tova_token_brekmail.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova_brek_mail_test_support.h"

namespace tova2 {
namespace {

// Works on mails through the TBREKMail calls and also looks beneath them, into the header record
// and the tree in the class's arena. The fixture's one class serves the mails made from it, so a
// test deletes its mail before TearDown finalizes the class. Header records are copied out under a
// short lock; the tree positions in the copy stay usable afterwards because they are looked up in
// the arena and do not point into the locked block.
class BREKMailTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBREKMailClass_Initialize(&fClass));
    }
    void TearDown() override
    {
        TBREKMailClass_Finalize(&fClass);
        Tova2MemoryTest::TearDown();
    }
    std::string Header(tova_handle mail, int32_t id) { return MailHeaderText(mail, id); }
    // The ids of the mail's header list in order.
    std::vector<int32_t> Order(tova_handle mail)
    {
        TMailHeadersRecord headers{};
        const tova_handle block = TMail_Read(mail).fHeaders;
        std::memcpy(&headers, tova2::tova_std_handle_lock(block), sizeof headers);
        tova2::tova_std_handle_unlock(block);
        std::vector<int32_t> ids;
        TTree* tree = &fClass.fArena.fTree;
        // A nil position ends the list, so a mail without headers gives an empty vector.
        for (tova_pix h = TTree_FirstChild(tree, headers.fList); h; h = TTree_Next(tree, h)) {
            int32_t registry = 0, index = 0;
            EXPECT_TRUE(TMIMETree_GetHeaderToken(&fClass.fArena, h, 0, &registry, &index));
            // Ids are indexes within one registry, so the bare numbers can be compared only if all
            // of them come from this one.
            EXPECT_EQ(registry, TOVA_MIMEREG_BREKMAIL);
            ids.push_back(index);
        }
        return ids;
    }
    // The block holds the characters without a closing zero, so the length must be passed on
    // separately. The handle is the caller's until TBREKMail_SetBody takes it over.
    static tova_vhandle Bytes(const char* text)
    {
        const int32_t n = int32_t(std::strlen(text));
        const tova_vhandle data = tova2::tova_std_vhandle_alloc(n);
        std::memcpy(tova2::tova_std_vhandle_lock(data), text, size_t(n));
        tova2::tova_std_vhandle_unlock(data);
        return data;
    }

    TMailClass fClass{};
};

TEST_F(BREKMailTest, AHeaderIsKeptOnceUnlessReplacedAndMovesToTheEndWhenReplaced)
{
    const tova_handle mail = TMail_New(&fClass);
    ASSERT_TRUE(mail);
    // A missing header reads as "(none)" and one set to no bytes as "", so the checks below can
    // tell the two apart.
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS), "(none)");
    ASSERT_TRUE(TBREKMail_SetHeader(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS, "kw", 2, tova_false));
    ASSERT_TRUE(TBREKMail_SetHeader(mail, TOVA_BREKMAIL_TOKEN_S, "subject", 7, tova_false));
    ASSERT_TRUE(TBREKMail_SetHeader(mail, TOVA_BREKMAIL_TOKEN_T1, "", 0, tova_false));
    // Without the replace flag an existing header wins: the call answers false, and both the value
    // and its place in the list stay as they were.
    EXPECT_FALSE(TBREKMail_SetHeader(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS, "other", 5, tova_false));
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS), "kw");
    EXPECT_EQ(Order(mail), (std::vector<int32_t>{0, 1, 20}));
    ASSERT_TRUE(TBREKMail_SetHeader(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS, "other", 5, tova_true));
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS), "other");
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_T1), "");
    // Replacing header 0 takes it from the front and puts it at the end, so {0, 1, 20} becomes {1,
    // 20, 0}.
    EXPECT_EQ(Order(mail), (std::vector<int32_t>{1, 20, 0}));
    TBREKMail_UnrefHeader(mail, TOVA_BREKMAIL_TOKEN_CID, 0);  // none: nothing to give back
    const char* bytes = TBREKMail_RefHeader(mail, TOVA_BREKMAIL_TOKEN_S, 0, nullptr);  // no length asked
    ASSERT_TRUE(bytes);
    // No length was asked for, so the string is built from the known 7 bytes and does not count on
    // a closing zero.
    EXPECT_EQ(std::string(bytes, 7), "subject");
    TBREKMail_UnrefHeader(mail, TOVA_BREKMAIL_TOKEN_S, 0);
    EXPECT_EQ(TBREKMail_RefHeader(mail, TOVA_BREKMAIL_TOKEN_CID, 0, nullptr), nullptr);
    TBREKMail_Delete(mail);
}

TEST_F(BREKMailTest, TheBodyIsTakenOverAndAnsweredForEveryIndex)
{
    const tova_handle mail = TMail_New(&fClass);
    ASSERT_TRUE(mail);
    int32_t length = -1;
    EXPECT_EQ(TBREKMail_RefBody(mail, 0, &length), nullptr);
    // Without a body the length is set to 0, not left at the -1 it came in with.
    EXPECT_EQ(length, 0);
    TBREKMail_UnrefBody(mail, 0);
    ASSERT_TRUE(TBREKMail_SetBody(mail, Bytes("first"), 5));
    ASSERT_TRUE(TBREKMail_SetBody(mail, Bytes("second"), 6));  // the first handle is freed
    for (int32_t index : {0, 1}) {
        const char* bytes = TBREKMail_RefBody(mail, index, &length);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(std::string(bytes, size_t(length)), "second");
        TBREKMail_UnrefBody(mail, index);
    }
    // A nil handle with length 0 clears the body, and the mail then answers as it did before the
    // first TBREKMail_SetBody.
    ASSERT_TRUE(TBREKMail_SetBody(mail, tova_vhandle_nil, 0));
    EXPECT_EQ(TBREKMail_RefBody(mail, 0, &length), nullptr);
    TBREKMail_Delete(mail);
}

TEST_F(BREKMailTest, AClassWithSlotsMakesThemAndGivesThemBack)
{
    TMailClass slotted{};
    // Only the template is taken from the fixture's class; the slot number has to be in it before
    // TMailClass_Initialize, which sets up an arena separate from the fixture's.
    slotted.fTemplate = fClass.fTemplate;
    slotted.fTemplate.fHeaderSlots = 2;
    ASSERT_TRUE(TMailClass_Initialize(&slotted));
    const tova_handle headers = TMailHeaders_New(&slotted);
    ASSERT_TRUE(headers);
    TMailHeadersRecord record{};
    std::memcpy(&record, tova2::tova_std_handle_lock(headers), sizeof record);
    tova2::tova_std_handle_unlock(headers);
    ASSERT_TRUE(record.fSlots);
    int32_t slots = 0;
    for (tova_pix s = TTree_FirstChild(&slotted.fArena.fTree, record.fSlots); s;
         s = TTree_Next(&slotted.fArena.fTree, s))
        ++slots;
    // A template value of 2 gives three slots here, so the value is not the count itself.
    EXPECT_EQ(slots, 3);
    // Slots are not headers: id 0 is not found although the slots exist.
    EXPECT_EQ(TMailHeaders_FindByID(headers, TOVA_MIMEREG_BREKMAIL, 0), tova_pix_nil);
    // The headers go before the class, since their tree nodes live in its arena.
    TMailHeaders_Delete(headers);
    TMailClass_Finalize(&slotted);
}

TEST_F(BREKMailTest, OutOfMemoryLeavesNoHalfMadeMailOrHeader)
{
    Tova2FailEachAllocation(
        [&] {
            const tova_handle mail = TMail_New(&fClass);
            if (!mail)
                return false;
            const bool set = TBREKMail_SetHeader(mail, TOVA_BREKMAIL_TOKEN_S, "subject", 7, tova_true) != 0;
            if (set)
                EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_S), "subject");
            else
                EXPECT_TRUE(Order(mail).empty()) << "a header without its value is never listed";
            // The mail is deleted whether or not the header was set, so a failed
            // TBREKMail_SetHeader must leave a mail that can still be deleted normally.
            TBREKMail_Delete(mail);
            return set;
        },
        [] {});
}

}  // namespace
}  // namespace tova2
