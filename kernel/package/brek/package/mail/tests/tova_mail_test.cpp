// Mail object: header lists, recipient lists, bodies, member lists, and the
// hooks and failures of the class.
#include <cstring>
#include <string>

#include "package/brek/package/mail/tova_mail.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// These counters are global and outlive a test, so SetUp zeroes them; a test then sees only the
// hook calls its own objects caused.
int gMailInits = 0;
int gMailFinals = 0;
int gHeaderFinals = 0;
// Read at each call of the header-init hook, so a test can turn failure on after the class has
// been initialised.
bool gFailHeaderInit = false;

// The comma expression raises the counter first and then yields tova_true, so this hook cannot
// make TMail_New fail.
tova_bool CountMailInit(void*) { return ++gMailInits, tova_true; }
void CountMailFinal(void*) { ++gMailFinals; }
tova_bool MaybeFailHeaderInit(void*) { return gFailHeaderInit ? tova_false : tova_true; }
void CountHeaderFinal(void*) { ++gHeaderFinals; }

class MailTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        gMailInits = gMailFinals = gHeaderFinals = 0;
        gFailHeaderInit = false;
        // The highest type of 3 gives the class types 0 to 3. The descriptor can still be altered
        // after initialisation: two tests below change a field before they create their objects.
        klass.fDesc = TMailClassDesc{
            .fMailSize = 0,
            .fMailInit = CountMailInit,
            .fMailFinalize = CountMailFinal,
            .fHeadersSize = 0,
            .fHighestRecipientType = 3,
            .fHeadersInit = MaybeFailHeaderInit,
            .fHeadersFinalize = CountHeaderFinal,
            .fBodySize = 0,
            .fBodyInit = nullptr,
            .fBodyFinalize = nullptr,
        };
        ASSERT_TRUE(TMailClass_Initialize(&klass));
    }
    void TearDown() override
    {
        // Tests delete their own lists, mails and bodies before this point, because those objects
        // were made from the class that goes here.
        TMailClass_Finalize(&klass);
        TovaTankTest::TearDown();
    }
    // A header entry whose name and value are owned copies.
    static TMailHeader Entry(const char* name, const char* value)
    {
        // The entry is returned by value and carries its two text copies with it. Whoever receives
        // it must hand it to a list or finalise it, or the copies leak.
        TMailHeader h{};
        TMailHeader_Clear(&h);
        EXPECT_TRUE(TMIMEFragment_SetSS(&h.fName, name, int32_t(std::char_traits<char>::length(name))));
        // Every entry built here gets charset 7, which the header test reads back.
        EXPECT_TRUE(TMailHeader_SetValue(&h, value, int32_t(std::char_traits<char>::length(value)), 7));
        return h;
    }
    // Copies one text of entry n, with which as 0 for the name and 1 for the value. A missing text
    // becomes "<nil>" and returns without an unref, since no reference was taken.
    static std::string Header(TMailHeaders list, int32_t n, int32_t which)
    {
        int32_t length = -9, charset = -9;
        const char* text = TMailHeaders_RefHeader(list, n, which, 0, &length, &charset);
        if (text == nullptr) return "<nil>";
        // The string is built from the reported length, and while the reference is still held.
        std::string s(text, size_t(length));
        TMailHeaders_UnrefHeader(list, n, which, 0);
        return s;
    }
    TMailClass klass{};
};

TEST_F(MailTest, HeadersKeepOrderAndAreFoundByExactName)
{
    TMailHeaders list = TMailHeaders_New(&klass);
    ASSERT_TRUE(list);
    TMailHeader a = Entry("Subject", "hello");
    TMailHeader b = Entry("To", "x@y");
    // The result is the new entry's index, counted from 0. A successful add also takes over the
    // entry's texts, so neither a nor b is finalised in this test.
    EXPECT_EQ(TMailHeaders_AddHeader(list, &a), 0);
    EXPECT_EQ(TMailHeaders_AddHeader(list, &b), 1);
    EXPECT_EQ(Header(list, 0, 0), "Subject");
    EXPECT_EQ(Header(list, 1, 1), "x@y");

    // No text or charset in this test has the value -9, so an output that still holds it was not
    // written.
    int32_t length = -9, charset = -9;
    const char* text = TMailHeaders_RefHeader(list, 1, 1, 0, &length, &charset);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(charset, 7);
    TMailHeaders_UnrefHeader(list, 1, 1, 0);
    // Beyond the last header: nil, outputs untouched.
    length = charset = -9;
    EXPECT_EQ(TMailHeaders_RefHeader(list, 2, 1, 0, &length, &charset), nullptr);
    EXPECT_EQ(length, -9);
    EXPECT_EQ(charset, -9);

    // The second argument is the last index searched and may lie past the end: 5 on a list of two
    // still finds "To" at 1.
    EXPECT_EQ(TMailHeaders_FindHeader(list, 5, "To", 2), 1);
    EXPECT_EQ(TMailHeaders_FindHeader(list, 0, "To", 2), -1);  // limit 0: the first header only
    EXPECT_EQ(TMailHeaders_FindHeader(list, 0, "Subject", 7), 0);
    EXPECT_EQ(TMailHeaders_FindHeader(list, 5, "to", 2), -1);  // case matters
    // The whole name has to match: the 4 letters of "Subj" do not find the 7-letter "Subject".
    EXPECT_EQ(TMailHeaders_FindHeader(list, 5, "Subj", 4), -1);

    // Set: value with its charset, name with the charset kept, other slots refused.
    EXPECT_TRUE(TMailHeaders_SetHeader(list, 0, 1, "bye", 3, 9));
    EXPECT_TRUE(TMailHeaders_SetHeader(list, 0, 0, "Topic", 5, 1));
    EXPECT_EQ(Header(list, 0, 0), "Topic");
    EXPECT_EQ(Header(list, 0, 1), "bye");
    // The charset belongs to the entry, not to one of its texts. The value was set with 9 and the
    // name afterwards with 1, yet reading the name gives 9.
    TMailHeaders_RefHeader(list, 0, 0, 0, &length, &charset);
    TMailHeaders_UnrefHeader(list, 0, 0, 0);
    EXPECT_EQ(charset, 9);
    EXPECT_FALSE(TMailHeaders_SetHeader(list, 0, 2, "x", 1, 0));
    // Setting does not append: index 4 in a list of two is refused.
    EXPECT_FALSE(TMailHeaders_SetHeader(list, 4, 1, "x", 1, 0));

    // Removal moves later entries down, so "To" goes from index 1 to 0 and index 1 reads as
    // missing. Removing index 7 does nothing.
    TMailHeaders_RemoveHeader(list, 0);
    TMailHeaders_RemoveHeader(list, 7);
    EXPECT_EQ(Header(list, 0, 0), "To");
    EXPECT_EQ(Header(list, 1, 0), "<nil>");
    TMailHeaders_Delete(list);
    // The finalize hook runs once for the list, not once for each entry it held.
    EXPECT_EQ(gHeaderFinals, 1);
}

TEST_F(MailTest, HeaderFoundBySpecIdComparesRegistryAndIndex)
{
    TMailHeaders list = TMailHeaders_New(&klass);
    TMailHeader named = Entry("X-7", "text");
    TMailHeader spec{};
    TMailHeader_Clear(&spec);
    // This name is a pair of registry 6 and index 7 instead of a text, so it is set without the
    // text copy that Entry makes.
    TMIMEFragment_Set(&spec.fName, TOVA_MIMEFRAG_SPECID, TMIMEFragment_SpecIDData(6, 7), 0, tova_true);
    ASSERT_TRUE(TMailHeader_SetValue(&spec, "v", 1, 0));
    TMailHeaders_AddHeader(list, &named);
    TMailHeaders_AddHeader(list, &spec);
    // The answer is a tree position with tova_pix_nil for no match, unlike FindHeader, which gives
    // an index or -1.
    const tova_pix found = TMailHeaders_FindHeaderSpec(list, 6, 7);
    EXPECT_NE(found, tova_pix_nil);
    // Each miss alters one half of the pair, (5, 7) the registry and (6, 8) the index, so a
    // comparison of only one half would fail here.
    EXPECT_EQ(TMailHeaders_FindHeaderSpec(list, 5, 7), tova_pix_nil);
    EXPECT_EQ(TMailHeaders_FindHeaderSpec(list, 6, 8), tova_pix_nil);
    TMailHeaders_Delete(list);
}

TEST_F(MailTest, RecipientsCountPerTypeAndKeepTheirTexts)
{
    TMailHeaders list = TMailHeaders_New(&klass);
    // Indexes are counted within a type: the two of type 3 get 0 and 1, and the first of type 0
    // starts at 0 again.
    EXPECT_EQ(TMailHeaders_AddRecipient(list, 3), 0);
    EXPECT_EQ(TMailHeaders_AddRecipient(list, 3), 1);
    EXPECT_EQ(TMailHeaders_AddRecipient(list, 0), 0);
    EXPECT_EQ(TMailHeaders_RecipientCount(list, 3), 2);
    EXPECT_EQ(TMailHeaders_RecipientCount(list, 0), 1);
    EXPECT_EQ(TMailHeaders_RecipientCount(list, 2), 0);

    // After the list come the type, the recipient's index within that type, and the text slot, 0
    // or 1. The recipient must exist already, so index 5 is refused below.
    EXPECT_TRUE(TMailHeaders_SetRecipient(list, 3, 0, 0, "first", 5, 4));
    EXPECT_TRUE(TMailHeaders_SetRecipient(list, 3, 1, 0, "a@b", 3, 5));
    EXPECT_TRUE(TMailHeaders_SetRecipient(list, 3, 1, 1, "y", 1, 6));  // second text: the charset stays
    EXPECT_FALSE(TMailHeaders_SetRecipient(list, 3, 1, 2, "z", 1, 0));
    EXPECT_FALSE(TMailHeaders_SetRecipient(list, 3, 5, 0, "z", 1, 0));

    int32_t length = 0, charset = 0;
    const char* text = TMailHeaders_RefRecipient(list, 3, 1, 0, 0, &length, &charset);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, size_t(length)), "a@b");
    // Still 5, although the second text was set with 6 after the first.
    EXPECT_EQ(charset, 5);
    TMailHeaders_UnrefRecipient(list, 3, 1, 0, 0);
    text = TMailHeaders_RefRecipient(list, 3, 1, 1, 0, &length, &charset);
    EXPECT_EQ(std::string(text, size_t(length)), "y");
    TMailHeaders_UnrefRecipient(list, 3, 1, 1, 0);

    TMailHeaders_RemoveRecipient(list, 3, 0);
    EXPECT_EQ(TMailHeaders_RecipientCount(list, 3), 1);
    // With recipient 0 gone, the former recipient 1 has moved to index 0 with its texts. The
    // charset output may be null.
    text = TMailHeaders_RefRecipient(list, 3, 0, 0, 0, &length, nullptr);
    EXPECT_EQ(std::string(text, size_t(length)), "a@b");
    TMailHeaders_UnrefRecipient(list, 3, 0, 0, 0);
    TMailHeaders_RemoveRecipient(list, 3, 4);  // no 4th: nothing
    EXPECT_EQ(TMailHeaders_RecipientCount(list, 3), 1);
    EXPECT_EQ(TMailHeaders_RefRecipient(list, 3, 1, 0, 0, &length, nullptr), nullptr);
    EXPECT_EQ(TMailHeaders_RefRecipient(list, 4, 0, 0, 0, &length, nullptr), nullptr);  // above the class's types
    TMailHeaders_Delete(list);  // the leak check sees the texts go
}

TEST_F(MailTest, CallerErrorsAreReportedAndChangeNothing)
{
    TMailHeaders list = TMailHeaders_New(&klass);
    // Created before the first bad call so that the reports are caught. Saw looks for the failed
    // condition as it is spelled in the library, so rewording a condition there means changing the
    // string here.
    TovaExpectAsserts asserts;
    EXPECT_EQ(TMailHeaders_AddRecipient(list, 11), -1);
    EXPECT_TRUE(asserts.Saw("in_type >= 0 && in_type < TOVA_MAIL_RECIPIENT_TYPES"));
    // Type 11 fails the range check, while 5 passes it and is stopped later because the class ends
    // at type 3.
    EXPECT_EQ(TMailHeaders_AddRecipient(list, 5), -1);  // a type the class has no item for
    EXPECT_TRUE(asserts.Saw("type_root != tova_pix_nil"));
    EXPECT_EQ(TMailHeaders_RecipientCount(list, -1), -1);
    TMailHeaders_RemoveRecipient(list, 0, -1);
    EXPECT_TRUE(asserts.Saw("in_n >= 0"));
    TMailHeader h = Entry("A", "b");
    TMailHeaders_AddHeader(list, &h);
    // An entry was added first, so -1 is refused for being negative and not because the list is
    // empty.
    EXPECT_EQ(TMailHeaders_RefHeader(list, -1, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(TMailHeaders_RecipientCount(list, 0), 0);
    TMailHeaders_Delete(list);
}

TEST_F(MailTest, ClassWithoutRecipientTypes)
{
    // With -1 as the highest type even type 0 is out of range. The field has to change before the
    // list is created.
    klass.fDesc.fHighestRecipientType = -1;
    TMailHeaders list = TMailHeaders_New(&klass);
    ASSERT_TRUE(list);
    int32_t length = -9;
    // The loop also covers types 0 to 3, which the fixture's usual class would accept.
    for (int32_t type = 0; type < TOVA_MAIL_RECIPIENT_TYPES; ++type)
        EXPECT_EQ(TMailHeaders_RefRecipient(list, type, 0, 0, 0, &length, nullptr), nullptr);
    // Unref has to tolerate a recipient that could never be referenced.
    TMailHeaders_UnrefRecipient(list, 0, 0, 0, 0);
    EXPECT_EQ(length, -9);
    TMailHeaders_Delete(list);
}

TEST_F(MailTest, MailOwnsListAndBodyAndRunsItsHooks)
{
    TMail mail = TMail_New(&klass);
    ASSERT_TRUE(mail);
    EXPECT_EQ(gMailInits, 1);
    // A new mail starts without a header list; the caller supplies one.
    EXPECT_FALSE(TMail_Headers(mail));
    // The mail takes ownership of the list, which is why the test keeps no handle to delete.
    ASSERT_TRUE(TMail_SetHeaders(mail, TMailHeaders_New(&klass)));
    ASSERT_TRUE(TMail_SetBody(mail, TMailBody_New(&klass)));
    // Kept only to compare ids: the list behind it is deleted by the next TMail_SetHeaders.
    const TMailHeaders first = TMail_Headers(mail);
    EXPECT_TRUE(first);
    ASSERT_TRUE(TMail_SetHeaders(mail, TMailHeaders_New(&klass)));  // the first list goes
    EXPECT_EQ(gHeaderFinals, 1);
    EXPECT_NE(TMail_Headers(mail).fId, first.fId);

    // Without a body, deleting the mail deletes only the header list.
    EXPECT_TRUE(TMail_SetBody(mail, tova_handle_nil));
    EXPECT_FALSE(TMail_Body(mail));
    TMail_Delete(mail);
    EXPECT_EQ(gMailFinals, 1);
    // One finalize came from the replaced list and the second from the list deleted with the mail.
    EXPECT_EQ(gHeaderFinals, 2);
    EXPECT_FALSE(TMail_New(nullptr));
    EXPECT_FALSE(TMailHeaders_New(nullptr));
    EXPECT_FALSE(TMailBody_New(nullptr));
}

TEST_F(MailTest, FailingInitHookDeletesThroughFinalize)
{
    // A headers finalize hook must cope with a list whose init hook reported failure, as it runs
    // for that list too.
    gFailHeaderInit = true;
    EXPECT_FALSE(TMailHeaders_New(&klass));
    EXPECT_EQ(gHeaderFinals, 1);  // the list was deleted, its finalize hook ran
}

TEST_F(MailTest, BodyFlagsFollowDataAndMessage)
{
    TMailBody body = TMailBody_New(&klass);
    tova_vhandle data = tova_std_vhandle_alloc(4);
    ASSERT_TRUE(data);
    __builtin_memcpy(tova_std_vhandle_lock(data), "abcd", 4);
    tova_std_vhandle_unlock(data);
    // The body owns the handle from here on, so the test does not free it.
    EXPECT_TRUE(TMailBody_SetData(body, data, 4));
    int32_t length = 0;
    const char* bytes = TMailBody_RefData(body, &length);
    ASSERT_NE(bytes, nullptr);
    // The four bytes have no terminating zero, so the length is what bounds the string.
    EXPECT_EQ(std::string(bytes, size_t(length)), "abcd");
    TMailBody_UnrefData(body);

    MIMEData tree{};
    // The tree has to outlive the messages made in it; it is finalised last, after the body has
    // deleted its message.
    ASSERT_TRUE(MIMEData_Initialize(&tree));
    TMIMEData message = MIMEData_New(&tree);
    EXPECT_TRUE(TMailBody_SetTree(body, message));
    EXPECT_TRUE(TMailBody_SetTree(body, message));  // the same message again stays
    EXPECT_EQ(TMailBody_Tree(body).fId, message.fId);
    // Reads through the message to show it is alive. If setting the same message deleted the old
    // one first, the body would be left with a dead handle.
    EXPECT_EQ(TMIMEData_MIMETree(message), &tree);
    EXPECT_TRUE(TMailBody_Data(body, &length));  // setting a message keeps the data

    // Replacing the data frees the old handle (the leak check sees it); nil clears bit 0.
    EXPECT_TRUE(TMailBody_SetData(body, tova_std_vhandle_alloc(2), 2));
    EXPECT_TRUE(TMailBody_SetData(body, tova_vhandle_nil, 0));
    length = -9;
    EXPECT_EQ(TMailBody_RefData(body, &length), nullptr);
    EXPECT_FALSE(TMailBody_Data(body, &length));
    EXPECT_EQ(length, -9);
    // Data and message are tracked apart: clearing one leaves the other set.
    EXPECT_TRUE(TMailBody_Tree(body));
    EXPECT_TRUE(TMailBody_SetTree(body, tova_handle_nil));  // deletes the message
    EXPECT_FALSE(TMailBody_Tree(body));

    EXPECT_TRUE(TMailBody_SetTree(body, MIMEData_New(&tree)));
    TMailBody_Delete(body);  // deletes the message it owns
    MIMEData_Finalize(&tree);
}

TEST_F(MailTest, MemberListsConvertToEntriesAndBack)
{
    TMailHeaders list = TMailHeaders_New(&klass);
    TMailAddressList view{};
    ASSERT_TRUE(TMailAddressList_Initialize(&view, list));
    EXPECT_EQ(TMailAddressList_Count(&view), 0);
    // The members hang below this root item. The conversions further down pass the root along
    // instead of copying the members.
    view.fRoot = TTree_NewZeroItem(&klass.fTree.fTree, 1);
    ASSERT_TRUE(TMIMEFragment_SetSS(&view.fText, "team", 4));

    TMailAddress a{};
    TMailAddress_Initialize(&a);
    ASSERT_TRUE(TMailAddress_SetText(&a, 0, "a@b", 3, 3));
    ASSERT_TRUE(TMailAddress_SetText(&a, 1, "Ann", 3, 8));
    EXPECT_EQ(TMailAddressList_Add(&view, &a), 0);
    TMailAddress b{};
    TMailAddress_Initialize(&b);
    ASSERT_TRUE(TMailAddress_SetText(&b, 0, "c@d", 3, 0));
    EXPECT_EQ(TMailAddressList_Add(&view, &b), 1);
    EXPECT_EQ(TMailAddressList_Count(&view), 2);

    int32_t length = 0, charset = 0;
    const char* text = TMailAddressList_RefMember(&view, 0, 1, 0, &length, &charset);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, size_t(length)), "Ann");
    // The first text brought charset 3; the 8 given with the second text is ignored, as it is for
    // recipients.
    EXPECT_EQ(charset, 3);
    TMailAddressList_UnrefMember(&view, 0, 1, 0);
    // Both values of the lock argument must reach the member, and the unlock gets the same value
    // as the lock.
    for (int32_t lock = 0; lock < 2; ++lock) {
        const TMailAddress* member = TMailAddressList_LockMember(&view, 1, lock);
        ASSERT_NE(member, nullptr);
        // Items of the tree are aligned to 4 bytes only: the record is read by copy.
        TMailAddress copy;
        // The copy shares its fragments with the record in the tree, so it is only read and must
        // not be finalised.
        std::memcpy(&copy, member, sizeof copy);
        EXPECT_EQ(TMIMEFragment_Length(&copy.fFirst), 3);
        TMailAddressList_UnlockMember(&view, 1, lock);
    }
    EXPECT_EQ(TMailAddressList_LockMember(&view, 2, 1), nullptr);
    TMailAddressList_Remove(&view, 0);
    EXPECT_EQ(TMailAddressList_Count(&view), 1);

    // To an entry and back: the view keeps owning its text, the entry borrows it.
    TMailAddress carrier{};
    TMailAddress_Initialize(&carrier);
    ASSERT_TRUE(TMailAddressList_ToEntry(&view, &carrier));
    EXPECT_TRUE(TMIMEFragment_IsBorrowed(&carrier.fFirst));
    TMailAddressList back{};
    ASSERT_TRUE(TMailAddress_ToList(&carrier, &klass, &back));
    // Ownership has moved: the carrier's text is no longer marked as borrowed, while the view's
    // copy of the same fragment is not marked as borrowed either until the test does so below.
    EXPECT_FALSE(TMIMEFragment_IsBorrowed(&carrier.fFirst));
    // Both lists name the same members, so only one of them may be finalised; the test finalises
    // view and leaves back alone.
    EXPECT_EQ(back.fRoot, view.fRoot);
    text = TMailAddressList_RefText(&back, 0, &length);
    EXPECT_EQ(std::string(text, size_t(length)), "team");
    TMailAddressList_UnrefText(&back, 0);
    EXPECT_EQ(TMailAddressList_Count(&back), 1);

    // The entry now owns the text and the view the members: each goes once.
    TMailAddress_Finalize(&carrier);
    // Marks the text as not the view's own. The carrier has just released it, and without the flag
    // the view would release it a second time.
    view.fText.fWord |= TOVA_MIMEFRAG_BORROWED;
    TMailAddressList_Finalize(&view);
    TMailAddressList none{};
    // A zeroed list that was never initialised answers -1, where the initialised but empty one
    // above answered 0.
    EXPECT_EQ(TMailAddressList_Count(&none), -1);
    TMIMEFragment_Initialize(&view.fText);
    // Both conversions need a live source: the view and the carrier have each been finalised, so
    // both answer false.
    EXPECT_FALSE(TMailAddressList_ToEntry(&view, &carrier));
    EXPECT_FALSE(TMailAddress_ToList(&carrier, &klass, &back));
    TMailHeaders_Delete(list);
}

TEST_F(MailTest, OutOfMemoryLeavesNothingBehind)
{
    klass.fDesc.fMailInit = nullptr;
    // One whole life of a header list, answering false as soon as a step fails. Every way out must
    // release what was taken, because the lambda is run under failing allocations below.
    const auto run = [&] {
        TMailHeaders list = TMailHeaders_New(&klass);
        if (!list) return false;
        TMailHeader h{};
        // Cleared before the first allocation, so that h can be finalised whichever of its two
        // texts failed.
        TMailHeader_Clear(&h);
        const bool texts = TMIMEFragment_SetSS(&h.fName, "N", 1) && TMailHeader_SetValue(&h, "v", 1, 0);
        const bool added = texts && TMailHeaders_AddHeader(list, &h) == 0;
        if (!added) TMIMEHeader_Finalize(&h);  // the list did not take the texts
        const bool ok = added && TMailHeaders_AddRecipient(list, 2) == 0;
        if (ok) {
            EXPECT_EQ(TMailHeaders_RecipientCount(list, 2), 1);
        }
        TMailHeaders_Delete(list);
        return ok;
    };
    ASSERT_TRUE(run());  // the tree's pages settle before the counts are taken
    // The check after a failure is empty because nothing outlives a run that could be compared.
    TovaFailEachAllocation(run, [&] {});
}

}  // namespace
