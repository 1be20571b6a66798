// Operator mail: headers by operator id, the body, and the keyword list.
#include <string>

#include "package/brek/package/mail/tests/mail_test_util.h"
#include "package/brek/package/mail/tova_brek_mail.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Exercises one operator mail through its header, body and keyword calls. The fixture's mail
// starts empty in each test, and the helpers write a header, read it back as a string, or list the
// header ids in their stored order. Keywords are one header whose value is a comma-separated list
// of field/kind pairs; the tests reach it both as plain text and through a cookie that is opened,
// appended to and closed. The last test repeats the creating and setting calls while allocations
// fail.
class BrekMailTest : public mailtest::MailTest {
protected:
    bool Set(int32_t id, const std::string& value, bool replace)
    {
        return TBREKMail_SetHeader(mail, id, value.data(), int32_t(value.size()), replace);
    }
    std::string Value(int32_t id) { return mailtest::Value(mail, id); }
    // The header ids of the mail in order, read from the registry ids of their names.
    std::string Order()
    {
        std::string out;
        // The class's tree is searched from this mail's own root, which is copied out so that the
        // record is locked only for the read.
        const TMailHeaders list = TMail_Headers(mail);
        const auto* r = static_cast<TMailHeadersRecord*>(tova_std_handle_lock(list));
        const tova_pix root = r->fHeadersRoot;
        tova_std_handle_unlock(list);
        TTree* tree = &klass.fTree.fTree;
        for (tova_pix h = TTree_FirstChild(tree, root); h; h = TTree_Next(tree, h)) {
            const TMailHeader entry = TTree_ReadItem<TMailHeader>(tree, h);
            EXPECT_EQ(TMIMEFragment_Type(&entry.fName), TOVA_MIMEFRAG_SPECID);
            EXPECT_TRUE(TMIMEFragment_IsBorrowed(&entry.fName));
            // The low sixteen bits of the name's data are the header id; the rest is masked off
            // before printing.
            out += (out.empty() ? "" : ",") + std::to_string(entry.fName.fData & 0xFFFF);
        }
        return out;
    }
    // Replacing lets a loop set one value after another on the same mail. A failed assertion here
    // leaves only this helper, and the calling test runs on.
    void SetKeywords(const std::string& value) { ASSERT_TRUE(Set(BREK_MAIL_X_KEYWORDS, value, true)); }
};

TEST_F(BrekMailTest, HeaderNamesRoundTripThroughTheTable)
{
    int32_t length = 0;
    EXPECT_EQ(std::string(BREKMail_HeaderName(0, &length)), "X-Keywords");
    EXPECT_EQ(std::string(BREKMail_HeaderName(52, &length)), "X-Sub-Char");
    // Ids run from 0 to 52, so 53 is the first without a name.
    EXPECT_EQ(BREKMail_HeaderName(53, &length), nullptr);
    for (int32_t id = 0; id < BREK_MAIL_HEADER_COUNT; ++id) {
        const char* name = BREKMail_HeaderName(id, &length);
        EXPECT_EQ(BREKMail_FindHeaderID(name, length), id) << name;
    }
    // Names are found whatever their case. An unknown or empty name gives -1, which cannot be
    // confused with id 0, a valid header.
    EXPECT_EQ(BREKMail_FindHeaderID("x-agent-wfcor", 13), 51);
    EXPECT_EQ(BREKMail_FindHeaderID("X-T6", 4), -1);
    EXPECT_EQ(BREKMail_FindHeaderID("", 0), -1);
    // The names are the system's own and resolve through no MIME registry.
    EXPECT_EQ(TMIMESpecID_String(BREK_MAIL_HEADER_REGISTRY, 7, &length), nullptr);
}

TEST_F(BrekMailTest, SetHeaderKeepsOrReplacesAndMovesToTheEnd)
{
    EXPECT_TRUE(Set(7, "first", false));
    EXPECT_TRUE(Set(1, "subject", false));
    // Without replace a header already present wins: the call fails, and both value and order
    // stay. With replace the header goes to the end, turning 7,1 into 1,7.
    EXPECT_FALSE(Set(7, "second", false));
    EXPECT_EQ(Value(7), "first");
    EXPECT_EQ(Order(), "7,1");
    EXPECT_TRUE(Set(7, "second", true));
    EXPECT_EQ(Value(7), "second");
    EXPECT_EQ(Order(), "1,7");
    EXPECT_EQ(Value(3), "<none>");
}

TEST_F(BrekMailTest, OperatorMailHasNoRecipientLists)
{
    // The header list and the body exist from the start, so the null results below come from the
    // missing recipients and not from a missing list.
    const TMailHeaders list = TMail_Headers(mail);
    ASSERT_TRUE(list);
    ASSERT_TRUE(TMail_Body(mail));
    int32_t length = -9;
    for (int32_t type = 0; type < TOVA_MAIL_RECIPIENT_TYPES; ++type)
        EXPECT_EQ(TMailHeaders_RefRecipient(list, type, 0, 0, 0, &length, nullptr), nullptr);
}

TEST_F(BrekMailTest, BodyBytesAreOwnedAndReferenced)
{
    int32_t length = -9;
    EXPECT_EQ(TBREKMail_RefBody(mail, 1, &length), nullptr);
    // The block is filled under its lock and unlocked before it goes to the mail. The test does
    // not free it after that, as the mail owns it.
    tova_vhandle data = tova_std_vhandle_alloc(3);
    __builtin_memcpy(tova_std_vhandle_lock(data), "abc", 3);
    tova_std_vhandle_unlock(data);
    EXPECT_TRUE(TBREKMail_SetBody(mail, data, 3));
    const char* bytes = TBREKMail_RefBody(mail, 1, &length);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes, size_t(length)), "abc");
    TBREKMail_UnrefBody(mail, 1);
}

TEST_F(BrekMailTest, KeywordItemsAreCountedAndParsed)
{
    struct Case {
        const char* name;
        const char* value;
        int32_t count;
        int32_t n;
        bool ok;
        int32_t field;
        int32_t kind;
    };
    // The outputs start at -7, so -7 in a row means the call left them alone, as for an item
    // number out of range. An item that exists but has no slash fails with both set to -1. An
    // unknown field or kind still succeeds, with -1 for the field or 255 for the kind. A trailing
    // comma counts as one more, empty item, while an empty value counts as none.
    const Case cases[] = {
        {"first item", "X-T1/TO,FR0/CC", 2, 1, true, 21, 102},
        {"second item", "X-T1/TO,FR0/CC", 2, 2, true, 101, 103},
        {"beyond the last", "X-T1/TO,FR0/CC", 2, 3, false, -7, -7},
        {"below one", "X-T1/TO", 1, 0, false, -7, -7},
        {"unknown field", "X-T9/TO", 1, 1, true, -1, 102},
        {"unknown kind", "X-T1/XX", 1, 1, true, 21, 255},
        {"no slash", "FR0", 1, 1, false, -1, -1},
        {"case and blanks", " x-cf2/ bc", 1, 1, true, 14, 104},
        {"empty value", "", 0, 1, false, -7, -7},
        {"empty last item", "FR0/TO,", 2, 2, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetKeywords(c.value);
        EXPECT_EQ(TBREKMail_KeywordCount(mail), c.count);
        int32_t field = -7, kind = -7;
        EXPECT_EQ(bool(TBREKMail_GetKeyword(mail, c.n, &field, &kind)), c.ok);
        EXPECT_EQ(field, c.field);
        EXPECT_EQ(kind, c.kind);
    }
}

TEST_F(BrekMailTest, KeywordCountStopsAtOneHundred)
{
    std::string value;
    // The text holds 120 items, but number 101 is refused just as if it were not there.
    for (int i = 0; i < 120; ++i) value += i ? ",FR0/TO" : "FR0/TO";
    SetKeywords(value);
    EXPECT_EQ(TBREKMail_KeywordCount(mail), 100);
    int32_t field = 0, kind = 0;
    EXPECT_TRUE(TBREKMail_GetKeyword(mail, 100, &field, &kind));
    EXPECT_FALSE(TBREKMail_GetKeyword(mail, 101, &field, &kind));
}

TEST_F(BrekMailTest, KeywordsWrittenThroughTheCookieReadBack)
{
    EXPECT_EQ(TBREKMail_KeywordCount(mail), 0);
    ASSERT_TRUE(Set(1, "subject", false));
    // An old value is put in first so that opening the keywords has something to empty.
    ASSERT_TRUE(Set(BREK_MAIL_X_KEYWORDS, "old", false));
    TStringCookie cookie{};
    ASSERT_TRUE(TBREKMail_OpenKeywords(mail, &cookie));
    EXPECT_TRUE(TBREKMail_AppendKeyword(mail, &cookie, 21, 102));
    EXPECT_TRUE(TBREKMail_AppendKeyword(mail, &cookie, 101, 104));
    EXPECT_TRUE(TBREKMail_AppendKeyword(mail, &cookie, 13, 103));
    // Closing gives the length of the written value: 7 for the first item, 7 for the second with
    // its comma and 9 for the third make 23.
    EXPECT_EQ(TBREKMail_CloseKeywords(mail, &cookie), 23);
    EXPECT_EQ(Value(BREK_MAIL_X_KEYWORDS), "X-T1/TO,FR0/BC,X-CF1/CC");
    EXPECT_EQ(Order(), "1,0");  // emptied and moved to the end
    int32_t field = 0, kind = 0;
    ASSERT_TRUE(TBREKMail_GetKeyword(mail, 3, &field, &kind));
    EXPECT_EQ(field, 13);
    EXPECT_EQ(kind, 103);
}

TEST_F(BrekMailTest, UnexpectedKeywordIdsAreLoggedAndRefused)
{
    TStringCookie cookie{};
    ASSERT_TRUE(TBREKMail_OpenKeywords(mail, &cookie));
    {
        TovaExpectAsserts asserts;
        TovaClearDebugText();
        // The field is tested before anything is written, so 12 and 26 leave no trace in the
        // value. With 25 the field is good and "X-T5/" is already written when kind 105 is
        // refused. That makes the five characters found at the close, with no comma before them.
        EXPECT_FALSE(TBREKMail_AppendKeyword(mail, &cookie, 12, 102));
        EXPECT_NE(TovaDebugText().find("ugh!: unexpected id. 12"), std::string::npos);
        EXPECT_FALSE(TBREKMail_AppendKeyword(mail, &cookie, 26, 102));
        EXPECT_FALSE(TBREKMail_AppendKeyword(mail, &cookie, 25, 105));
        EXPECT_NE(TovaDebugText().find("ugh!: unexpected id. 105"), std::string::npos);
        EXPECT_EQ(asserts.Count(), 3u);
    }
    // What came before the bad kind stays written.
    EXPECT_EQ(TBREKMail_CloseKeywords(mail, &cookie), 5);
    EXPECT_EQ(Value(BREK_MAIL_X_KEYWORDS), "X-T5/");
}

TEST_F(BrekMailTest, CloseWithoutKeywordsHeaderGivesZero)
{
    TStringCookie cookie{};
    // The mail has no keywords header and the cookie was never opened: closing quietly gives 0,
    // while appending asserts once and fails.
    EXPECT_EQ(TBREKMail_CloseKeywords(mail, &cookie), 0);
    TovaExpectAsserts asserts;
    EXPECT_FALSE(TBREKMail_AppendKeyword(mail, &cookie, 21, 102));
    EXPECT_EQ(asserts.Count(), 1u);
}

TEST_F(BrekMailTest, OutOfMemoryAddsNothing)
{
    ASSERT_TRUE(Set(2, "warm", true));  // the tree's pages settle first
    // After a failed try the mail must still lack the header. As replace is off, a half-added
    // header would also make the following try fail.
    TovaFailEachAllocation([&] { return Set(3, "sender", false); },
                           [&] { EXPECT_EQ(Value(3), "<none>"); });
    EXPECT_EQ(Value(3), "sender");
    TovaFailEachAllocation(
        [&] {
            // A mail that does get made is deleted at once, leaving only the fixture's own mail in
            // the class.
            TMail other = TMail_New(&klass);
            if (!other) return false;
            TBREKMail_Delete(other);
            return true;
        },
        [&] {});
}

}  // namespace
