// Mail composer: mails filled from ready texts or from pieces, read back
// through the mail-box parser.
#include <string>

#include "package/brek/libbrek/brek_mail_parser.h"
#include "package/brek/package/mail/tests/mail_test_util.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class MailComposeTest : public mailtest::MailTest {
protected:
    void SetUp() override
    {
        mailtest::MailTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(BREKMailUtil_InitComposition(&c), 0);
        ASSERT_EQ(BREKMailUtil_InitParsed(&parsed), 0);
    }
    void TearDown() override
    {
        BREKMailUtil_FinalizeParsed(&parsed);
        EXPECT_EQ(BREKMailUtil_FinalizeComposition(&c), 0);
        mailtest::MailTest::TearDown();
    }
    std::string Value(int32_t id) { return mailtest::Value(mail, id); }
    std::string Text() { return mailtest::Body(mail); }
    std::string PartHeader(int32_t which, int32_t index, const char* name)
    {
        char buffer[64];
        int32_t length = int32_t(sizeof buffer);
        if (BREKMailUtil_PartHeaderValue(&parsed, which, index, name, int32_t(std::char_traits<char>::length(name)),
                                         buffer, &length, tova_false) != 0)
            return "<none>";
        return std::string(buffer, size_t(length));
    }
    void Recipient(int32_t kind, const char* address)
    {
        ASSERT_EQ(BREKMailUtil_AddRecipient(&c, kind, address, int32_t(std::char_traits<char>::length(address))), 0);
    }
    // The composed mail parsed back: its body's text and kind.
    void ParsedBody(std::string* text, int32_t* kind)
    {
        ASSERT_EQ(BREKMailUtil_ParseMail(&parsed, mail), 0);
        int32_t length = 0, trailer_length = 0;
        const char* body = nullptr;
        const char* trailer = nullptr;
        ASSERT_EQ(BREKMailUtil_GetBodyText(&parsed, kind, &body, &length, &trailer, &trailer_length), 0);
        *text = std::string(body, size_t(length));
    }
    TBREKMailComposition c{};
    TBREKParsedMail parsed{};
};

TEST_F(MailComposeTest, PlainTextWithOneCopyRecipient)
{
    ASSERT_EQ(BREKMailUtil_SetBodyText(&c, "Hello", 5, 0), 0);
    BREKMailUtil_SetSubject(&c, "Subj", 4);
    Recipient(BREK_MAIL_RECIPIENT_CC, "a@x");
    MIME_RandomSeed(7);
    ASSERT_EQ(BREKMailUtil_ComposeMail(&c, mail), 0);
    MIME_RandomSeed(7);
    char boundary[BREK_MAIL_BOUNDARY_LENGTH];
    BREKMailUtil_MakeBoundary(boundary);
    const std::string b(boundary, BREK_MAIL_BOUNDARY_LENGTH);
    EXPECT_EQ(Text(), "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n--" + b +
                          "\r\nContent-Type: text/plain; charset=Shift_JIS\r\nContent-Transfer-Encoding: 8bit\r\n\r\n"
                          "Hello\r\n--" + b + "--\r\n");
    EXPECT_EQ(Value(BREK_MAIL_X_T1), "a@x");
    EXPECT_EQ(Value(BREK_MAIL_X_KEYWORDS), "T1/CC");
    EXPECT_EQ(Value(BREK_MAIL_X_S), "Subj");
    EXPECT_EQ(Value(BREK_MAIL_X_MAIL_MODE), "<none>");

    std::string text;
    int32_t kind = -1;
    ASSERT_NO_FATAL_FAILURE(ParsedBody(&text, &kind));
    EXPECT_EQ(text, "Hello");
    EXPECT_EQ(kind, BREK_MAIL_KIND_TEXT_PLAIN);
}

TEST_F(MailComposeTest, BoundariesDrawFromTheAlphabet)
{
    for (int i = 0; i < 50; ++i) {
        char boundary[BREK_MAIL_BOUNDARY_LENGTH];
        BREKMailUtil_MakeBoundary(boundary);
        for (char ch : boundary)
            EXPECT_TRUE((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) << ch;
    }
}

TEST_F(MailComposeTest, HtmlWithInlineImageIsRelatedThenAlternative)
{
    ASSERT_EQ(BREKMailUtil_SetBodyText(&c, "<p>hi</p>", 9, 1), 0);
    ASSERT_EQ(BREKMailUtil_AddInlineData(&c, BREK_MAIL_KIND_IMAGE_GIF, "GIF89a", 6), 0);
    const TBREKComposeInlineInfo info{{"cg", 2}, {"p.gif", 5}, {"<i1>", 4}};
    ASSERT_EQ(BREKMailUtil_SetInlineInfo(&c, 0, &info), 0);
    EXPECT_EQ(BREKMailUtil_SetInlineInfo(&c, 1, &info), -1);
    ASSERT_EQ(BREKMailUtil_AddExtraHeader(&c, 3, 0, "X-Extra", 7, "e", 1), 0);
    Recipient(BREK_MAIL_RECIPIENT_TO, "a@x");
    ASSERT_EQ(BREKMailUtil_ComposeMail(&c, mail), 0);

    ASSERT_EQ(BREKMailUtil_ParseMail(&parsed, mail), 0);
    EXPECT_EQ(PartHeader(0, 0, "Content-Type"), "multipart/related");
    ASSERT_EQ(BREKMailUtil_InlineCount(&parsed), 1);
    EXPECT_EQ(BREKMailUtil_AttachmentCount(&parsed), 0);
    EXPECT_EQ(PartHeader(3, 0, "Content-Id"), "<i1>");
    EXPECT_EQ(PartHeader(3, 0, "Content-Disposition"), "<none>");
    EXPECT_EQ(PartHeader(3, 0, "X-Extra"), "e");
    EXPECT_EQ(PartHeader(3, 0, "X-Cg"), "cg");
    char data[8];
    int32_t length = 8, kind = 0;
    ASSERT_EQ(BREKMailUtil_InlineData(&parsed, 0, data, &length, &kind), 0);
    EXPECT_EQ(std::string(data, size_t(length)), "GIF89a");
    EXPECT_EQ(kind, BREK_MAIL_KIND_IMAGE_GIF);
    // The alternative part sits between the top and the HTML part, before the image.
    const std::string text = Text();
    const size_t alternative = text.find("Content-Type: multipart/alternative; boundary=");
    const size_t html = text.find("Content-Type: text/html; charset=Shift_JIS");
    const size_t gif = text.find("Content-Type: image/gif; name=\"p.gif\"");
    EXPECT_NE(alternative, std::string::npos);
    EXPECT_LT(alternative, html);
    EXPECT_LT(html, gif);
    EXPECT_NE(gif, std::string::npos);
}

TEST_F(MailComposeTest, FlashBodyWithPlainTextAndSelectedHeaders)
{
    ASSERT_EQ(BREKMailUtil_SetBodyText(&c, "FWS\x09", 4, 10), 0);
    ASSERT_EQ(BREKMailUtil_SetBodyText(&c, "alt", 3, 0), 0);
    ASSERT_EQ(BREKMailUtil_SetFlashName(&c, "m.swf", 5), 0);
    EXPECT_EQ(BREKMailUtil_SetFlashName(&c, "x", -1), -1);
    ASSERT_EQ(BREKMailUtil_AddExtraHeader(&c, 1, 0, "X-On", 4, "flash", 5), 0);
    ASSERT_EQ(BREKMailUtil_AddExtraHeader(&c, 1, 1, "X-On", 4, "plain", 5), 0);
    ASSERT_EQ(BREKMailUtil_AddExtraHeader(&c, 0, 0, "X-On", 4, "top", 3), 0);
    Recipient(BREK_MAIL_RECIPIENT_TO, "a@x");
    BREKMailUtil_SetMultiFlag(&c, 1);
    ASSERT_EQ(BREKMailUtil_ComposeMail(&c, mail), 0);
    EXPECT_EQ(Value(BREK_MAIL_X_MAIL_MODE), "multi");

    std::string text;
    int32_t kind = -1;
    ASSERT_NO_FATAL_FAILURE(ParsedBody(&text, &kind));
    EXPECT_EQ(kind, BREK_MAIL_KIND_FLASH);
    EXPECT_EQ(text, "FWS\x09");
    int32_t length = 0;
    const char* name = nullptr;
    ASSERT_EQ(BREKMailUtil_FlashName(&parsed, &name, &length, &kind), 0);
    EXPECT_EQ(std::string(name, size_t(length)), "m.swf");
    EXPECT_EQ(PartHeader(1, 0, "X-On"), "flash");
    EXPECT_EQ(PartHeader(4, 0, "X-On"), "plain");
    EXPECT_EQ(PartHeader(0, 0, "X-On"), "top");
    EXPECT_EQ(PartHeader(1, 0, "X-Dcf"), "1");
}

TEST_F(MailComposeTest, OnlyFiveRecipientsReachTheHeaders)
{
    ASSERT_EQ(BREKMailUtil_SetBodyText(&c, "x", 1, 0), 0);
    const int32_t kinds[] = {1, 2, 3, 1, 2, 3};
    const char* addresses[] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i) Recipient(kinds[i], addresses[i]);
    ASSERT_EQ(BREKMailUtil_ComposeMail(&c, mail), 0);
    EXPECT_EQ(Value(BREK_MAIL_X_KEYWORDS), "T1/TO,T2/CC,T3/BC,T4/TO,T5/CC");
    EXPECT_EQ(Value(BREK_MAIL_X_T5), "e");
    EXPECT_EQ(Value(BREK_MAIL_X_T1), "a");
}

TEST_F(MailComposeTest, RawTextAndHeaderLines)
{
    const std::string raw = "Content-Type: text/plain\r\n\r\nraw body\r\n";
    const std::string lines = "x-s:  Hello there \r\nX-CFN2:Bob\nX-Unknown: v\nno colon\nX-Mail-Mode: multi\n";
    BREKMailUtil_SetRawText(&c, raw.data(), int32_t(raw.size()));
    BREKMailUtil_SetHeaderLines(&c, lines.data(), int32_t(lines.size()));
    ASSERT_EQ(BREKMailUtil_ComposeMail(&c, mail), 0);
    EXPECT_EQ(Text(), raw);
    EXPECT_EQ(Value(BREK_MAIL_X_S), "Hello there");
    EXPECT_EQ(Value(18), "Bob");
    EXPECT_EQ(Value(BREK_MAIL_X_MAIL_MODE), "<none>");  // not an operator header of raw lines
    EXPECT_EQ(Value(BREK_MAIL_X_KEYWORDS), "<none>");
}

TEST_F(MailComposeTest, FailuresLeaveTheMailAsItWas)
{
    // An attachment of no known type: nothing is written.
    ASSERT_EQ(BREKMailUtil_SetBodyText(&c, "x", 1, 0), 0);
    Recipient(BREK_MAIL_RECIPIENT_TO, "a@x");
    ASSERT_EQ(BREKMailUtil_AddAttachmentData(&c, BREK_MAIL_KIND_NONE, "d", 1), 0);
    EXPECT_EQ(BREKMailUtil_ComposeMail(&c, mail), -1);
    EXPECT_EQ(Text(), "<none>");
    EXPECT_EQ(Value(BREK_MAIL_X_T1), "<none>");
}

TEST_F(MailComposeTest, WithoutRecipientsBodyAndSubjectStayButItFails)
{
    ASSERT_EQ(BREKMailUtil_SetBodyText(&c, "x", 1, 0), 0);
    BREKMailUtil_SetSubject(&c, "S", 1);
    EXPECT_EQ(BREKMailUtil_ComposeMail(&c, mail), -1);
    EXPECT_NE(Text().find("\r\n\r\nx\r\n"), std::string::npos);
    EXPECT_EQ(Value(BREK_MAIL_X_S), "S");
    EXPECT_EQ(Value(BREK_MAIL_X_KEYWORDS), "<none>");
}

TEST_F(MailComposeTest, BodyKindFollowsTheTexts)
{
    struct Case {
        const char* name;
        int32_t first, second, expect;
    };
    const Case cases[] = {
        {"plain then html", 0, 1, 1},
        {"html then plain", 1, 0, 1},
        {"flash then html", 10, 1, 10},
        {"html then flash", 1, 10, 10},
        {"plain then other", 0, 3, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TBREKMailComposition one{};
        ASSERT_EQ(BREKMailUtil_InitComposition(&one), 0);
        EXPECT_EQ(one.fFlashName.fLength, -1);
        BREKMailUtil_SetBodyText(&one, "a", 1, k.first);
        BREKMailUtil_SetBodyText(&one, "b", 1, k.second);
        EXPECT_EQ(one.fBodyKind, k.expect);
        BREKMailUtil_FinalizeComposition(&one);
    }
    EXPECT_EQ(BREKMailUtil_SetBodyText(&c, nullptr, 0, 0), -1);
    EXPECT_EQ(BREKMailUtil_InitComposition(nullptr), -1);
    EXPECT_EQ(BREKMailUtil_SetSubject(nullptr, "s", 1), -1);
    EXPECT_EQ(BREKMailUtil_AddInlineData(nullptr, 2, "g", 1), -1);
    EXPECT_EQ(BREKMailUtil_ComposeMail(nullptr, mail), -1);
    EXPECT_EQ(BREKMailUtil_ComposeMail(&c, tova_handle_nil), -1);
}

TEST_F(MailComposeTest, AddingItemsWithoutMemoryLeavesTheListsAsTheyWere)
{
    ASSERT_EQ(BREKMailUtil_AddAttachmentData(&c, 3, "j", 1), 0);
    EXPECT_EQ(BREKMailUtil_AddAttachmentData(&c, 3, "k", 1), 1);
    TovaFailAllocationAt(1);
    EXPECT_EQ(BREKMailUtil_AddAttachmentData(&c, 3, "l", 1), TOVA_E_NOMEM);
    TovaFailAllocationAt(1);
    EXPECT_EQ(BREKMailUtil_AddRecipient(&c, 1, "a", 1), TOVA_E_NOMEM);
    TovaFailAllocationAt(1);
    EXPECT_EQ(BREKMailUtil_AddExtraHeader(&c, 0, 0, "a", 1, "b", 1), TOVA_E_NOMEM);
    TovaFailAllocationAt(0);
    EXPECT_EQ(BREKMailUtil_AddInlineData(&c, 2, "g", 1), 0);
    EXPECT_EQ(BREKMailUtil_AddAttachmentData(&c, 3, "m", 1), 2);
    EXPECT_EQ(c.fRecipients, nullptr);
    EXPECT_EQ(c.fExtraHeaders, nullptr);
}

TEST_F(MailComposeTest, ComposingWithoutMemoryWritesNothingOrEverything)
{
    ASSERT_EQ(BREKMailUtil_SetBodyText(&c, "Hello", 5, 0), 0);
    ASSERT_EQ(BREKMailUtil_AddAttachmentData(&c, 3, "jpeg", 4), 0);
    Recipient(BREK_MAIL_RECIPIENT_TO, "a@x");
    TovaExpectAsserts asserts;  // the writer reports its own running out of memory
    // Once the text is written a later failure leaves it in the mail: each
    // failed run starts again on a new mail.
    TovaFailEachAllocationAndClear([&] { return BREKMailUtil_ComposeMail(&c, mail) == 0; }, [&] {},
                                   [&] {
                                       TBREKMail_Delete(mail);
                                       mail = TMail_New(&klass);
                                   });
    EXPECT_EQ(Value(BREK_MAIL_X_KEYWORDS), "T1/TO");
    EXPECT_NE(Text().find("Content-Type: image/jpeg"), std::string::npos);
}

}  // namespace
