// Mail-box parser: stored operator mails read into body, parts and recipients.
#include <string>
#include <utility>
#include <vector>

#include "package/brek/libbrek/brek_mail_parser.h"
#include "package/brek/package/mail/tests/mail_test_util.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class MailParserTest : public mailtest::MailTest {
protected:
    void SetUp() override
    {
        mailtest::MailTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(BREKMailUtil_InitParsed(&parsed), 0);
    }
    void TearDown() override
    {
        EXPECT_EQ(BREKMailUtil_FinalizeParsed(&parsed), 0);
        mailtest::MailTest::TearDown();
    }
    void Header(int32_t id, const std::string& value)
    {
        ASSERT_TRUE(TBREKMail_SetHeader(mail, id, value.data(), int32_t(value.size()), tova_true));
    }
    int32_t Parse(const std::string& text)
    {
        tova_vhandle data = tova_std_vhandle_alloc(int32_t(text.size()));
        __builtin_memcpy(tova_std_vhandle_lock(data), text.data(), text.size());
        tova_std_vhandle_unlock(data);
        EXPECT_TRUE(TBREKMail_SetBody(mail, data, int32_t(text.size())));
        return BREKMailUtil_ParseMail(&parsed, mail);
    }
    std::pair<std::string, std::string> Body(int32_t* out_kind = nullptr)
    {
        int32_t kind = -1, length = 0, trailer_length = 0;
        const char* text = nullptr;
        const char* trailer = nullptr;
        EXPECT_EQ(BREKMailUtil_GetBodyText(&parsed, &kind, &text, &length, &trailer, &trailer_length), 0);
        if (out_kind) *out_kind = kind;
        return {std::string(text ? text : "", size_t(length)), std::string(trailer ? trailer : "", size_t(trailer_length))};
    }
    // Kind, name flag and text of each recipient ("-" for the sender).
    std::string Recipients()
    {
        std::string out;
        for (int32_t i = 0;; ++i) {
            char buffer[64];
            int32_t kind = 0, length = int32_t(sizeof buffer), flag = 0;
            if (BREKMailUtil_Recipient(&parsed, i, &kind, buffer, &length, &flag) != 0) break;
            out += (out.empty() ? "" : " ") + std::to_string(kind) + (flag ? "n:" : ":") +
                   (length < 0 ? std::string("-") : std::string(buffer, size_t(length)));
        }
        return out;
    }
    TBREKParsedMail parsed{};
};

const std::string kMixed =
    "Content-Type: multipart/mixed; boundary=\"BB\"\r\n\r\n"
    "--BB\r\nContent-Type: text/plain\r\n\r\nHello\r\n"
    "--BB\r\nContent-Type: image/jpeg; name=\"a.jpg\"\r\nContent-Transfer-Encoding: base64\r\n"
    "X-Cg: cg1\r\n\r\nQUJD\r\nREVG\r\n"
    "--BB\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"d.pdf\"\r\n\r\nPDF\r\n"
    "--BB--\r\n";

TEST_F(MailParserTest, SingleTextPartIsTheBody)
{
    ASSERT_EQ(Parse("Content-Type: text/plain\r\n\r\nJust text\r\n"), 0);
    int32_t kind = -1;
    EXPECT_EQ(Body(&kind).first, "Just text\r\n");
    EXPECT_EQ(kind, BREK_MAIL_KIND_TEXT_PLAIN);
    EXPECT_EQ(BREKMailUtil_AttachmentCount(&parsed), 0);
    const char* text = nullptr;
    int32_t length = 0;
    EXPECT_EQ(BREKMailUtil_TextPart(&parsed, 0, &text, &length), 0);
    EXPECT_EQ(BREKMailUtil_TextPart(&parsed, 1, &text, &length), -1);
    EXPECT_EQ(BREKMailUtil_MainText(&parsed, &kind, &text, &length), 0);
    EXPECT_EQ(std::string(text, size_t(length)), "Just text\r\n");
    EXPECT_EQ(BREKMailUtil_FlashName(&parsed, &text, &length, &kind), -1);
}

TEST_F(MailParserTest, MixedPartsBecomeAttachmentsWithTheirInfo)
{
    ASSERT_EQ(Parse(kMixed), 0);
    EXPECT_EQ(Body().first, "Hello");
    ASSERT_EQ(BREKMailUtil_AttachmentCount(&parsed), 2);
    EXPECT_EQ(BREKMailUtil_InlineCount(&parsed), 0);

    // The length alone, then the decoded bytes into a buffer too small for them.
    int32_t length = 0, kind = -1;
    EXPECT_EQ(BREKMailUtil_AttachmentData(&parsed, 0, nullptr, &length, &kind), 0);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(kind, BREK_MAIL_KIND_IMAGE_JPEG);
    char buffer[8] = {};
    length = 4;
    EXPECT_EQ(BREKMailUtil_AttachmentData(&parsed, 0, buffer, &length, &kind), 0);
    EXPECT_EQ(std::string(buffer), "ABCD");
    EXPECT_EQ(length, 6);
    length = 2;
    EXPECT_EQ(BREKMailUtil_AttachmentData(&parsed, 1, buffer, &length, &kind), 0);
    EXPECT_EQ(std::string(buffer, 2), "PD");
    EXPECT_EQ(length, 3);
    EXPECT_EQ(kind, 14);
    EXPECT_EQ(BREKMailUtil_AttachmentData(&parsed, 2, buffer, &length, &kind), -1);

    char cg[8], name[8], receive[8], id[8], ref[8], type[8];
    TBREKMailAttachmentInfo info{{cg, 8}, {name, 8}, {receive, 8}, {id, 8}, {ref, 8}, {type, 8}};
    ASSERT_EQ(BREKMailUtil_AttachmentInfo(&parsed, 0, &info), 0);
    EXPECT_EQ(std::string(cg, size_t(info.fCg.fLength)), "cg1");
    EXPECT_EQ(std::string(name, size_t(info.fName.fLength)), "a.jpg");
    EXPECT_EQ(info.fReceive.fLength, 0);
    EXPECT_EQ(info.fAttType.fLength, 0);
    TBREKMailAttachmentInfo second{{cg, 8}, {name, 8}, {receive, 8}, {id, 8}, {ref, 8}, {type, 8}};
    ASSERT_EQ(BREKMailUtil_AttachmentInfo(&parsed, 1, &second), 0);
    EXPECT_EQ(std::string(name, size_t(second.fName.fLength)), "d.pdf");  // from the disposition
    EXPECT_EQ(second.fCg.fLength, 0);

    length = 8;
    EXPECT_EQ(BREKMailUtil_PartHeaderValue(&parsed, 2, 0, "x-cg", 4, buffer, &length, tova_false), 0);
    EXPECT_EQ(std::string(buffer, size_t(length)), "cg1");
    EXPECT_EQ(BREKMailUtil_PartHeaderValue(&parsed, 2, 0, "X-None", 6, buffer, &length, tova_false), -1);
    EXPECT_EQ(BREKMailUtil_PartHeaderValue(&parsed, 3, 0, "X-Cg", 4, buffer, &length, tova_false), -1);
    length = 32;
    char top[32];
    EXPECT_EQ(BREKMailUtil_PartHeaderValue(&parsed, 0, 0, "Content-Type", 12, top, &length, tova_false), 0);
    EXPECT_EQ(std::string(top, size_t(length)), "multipart/mixed");
}

TEST_F(MailParserTest, PartLimitStopsTheWalk)
{
    parsed.fPartLimit = 1;
    ASSERT_EQ(Parse(kMixed), 0);
    EXPECT_EQ(Body().first, "Hello");
    EXPECT_EQ(BREKMailUtil_AttachmentCount(&parsed), 0);
}

TEST_F(MailParserTest, RelatedImageWithContentIdIsInline)
{
    ASSERT_EQ(Parse("Content-Type: multipart/related; boundary=\"R\"\r\n\r\n"
                    "--R\r\nContent-Type: text/html\r\n\r\n<p>x</p>\r\n"
                    "--R\r\nContent-Type: image/gif\r\nContent-Id: <g1>\r\n\r\nGIF\r\n"
                    "--R--\r\n"),
              0);
    int32_t kind = -1;
    EXPECT_EQ(Body(&kind).first, "<p>x</p>");
    EXPECT_EQ(kind, BREK_MAIL_KIND_TEXT_HTML);
    EXPECT_EQ(BREKMailUtil_AttachmentCount(&parsed), 0);
    ASSERT_EQ(BREKMailUtil_InlineCount(&parsed), 1);
    char cg[8], name[8], id[8];
    TBREKMailInlineInfo info{{cg, 8}, {name, 8}, {id, 8}};
    ASSERT_EQ(BREKMailUtil_InlineInfo(&parsed, 0, &info), 0);
    EXPECT_EQ(std::string(id, size_t(info.fContentId.fLength)), "<g1>");
    EXPECT_EQ(info.fName.fLength, 0);
    int32_t length = 0;
    EXPECT_EQ(BREKMailUtil_InlineData(&parsed, 0, nullptr, &length, &kind), 0);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(kind, BREK_MAIL_KIND_IMAGE_GIF);
}

TEST_F(MailParserTest, OnlyTheFirstMarkedFlashIsTheBody)
{
    const std::string flash = "Content-Type: application/x-shockwave-flash; name=\"m.swf\"\r\n"
                              "Content-Transfer-Encoding: base64\r\nX-Dcf: 1\r\n";
    ASSERT_EQ(Parse("Content-Type: multipart/mixed; boundary=\"F\"\r\n\r\n"
                    "--F\r\n" + flash + "\r\nRldT\r\n"
                    "--F\r\n" + flash + "Content-Id: <f2>\r\n\r\nRldT\r\n"
                    "--F--\r\n"),
              0);
    int32_t kind = -1;
    EXPECT_EQ(Body(&kind).first, "FWS");
    EXPECT_EQ(kind, BREK_MAIL_KIND_FLASH);
    EXPECT_EQ(Body(&kind).first, "FWS");  // asked again: the earlier decoded text goes
    EXPECT_EQ(BREKMailUtil_InlineCount(&parsed), 1);
    EXPECT_EQ(BREKMailUtil_AttachmentCount(&parsed), 0);
    const char* name = nullptr;
    int32_t length = 0;
    ASSERT_EQ(BREKMailUtil_FlashName(&parsed, &name, &length, &kind), 0);
    EXPECT_EQ(std::string(name, size_t(length)), "m.swf");
    char value[8];
    length = 8;
    ASSERT_EQ(BREKMailUtil_PartHeaderValue(&parsed, 1, 0, "X-Dcf", 5, value, &length, tova_false), 0);
    EXPECT_EQ(std::string(value, size_t(length)), "1");
    EXPECT_EQ(BREKMailUtil_InlineInfo(&parsed, 0, nullptr), -1);
    EXPECT_EQ(BREKMailUtil_InlineData(nullptr, 0, nullptr, &length, &kind), -1);
}

TEST_F(MailParserTest, MailWithoutTextHasNoBodyHeaders)
{
    ASSERT_EQ(Parse("Content-Type: image/gif\r\n\r\nGIF\r\n"), 0);
    char value[8];
    int32_t length = 8;
    EXPECT_EQ(BREKMailUtil_PartHeaderValue(&parsed, 1, 0, "Content-Type", 12, value, &length, tova_false), -1);
    EXPECT_EQ(BREKMailUtil_AttachmentCount(&parsed), 1);
}

TEST_F(MailParserTest, TrailerLineSplitsAPlainBody)
{
    struct Case {
        const char* name;
        const char* body;
        const char* text;
        const char* trailer;
    };
    const Case cases[] = {
        {"marker M", "Hi\r\n--B:M\r\nrest\r\n", "Hi\r\n", "--B:M\r\nrest\r\n"},
        {"marker A last without line end", "Hi\r\n--B:A", "Hi\r\n", "--B:A"},
        {"one character more", "Hi\r\n--B:MX\r\n", "Hi\r\n--B:MX\r\n", ""},
        {"other letter", "Hi\r\n--B:Q\r\n", "Hi\r\n--B:Q\r\n", ""},
        {"bare line feeds", "Hi\n--B:P\nx\n", "Hi\n", "--B:P\nx\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BREKMailUtil_FinalizeParsed(&parsed), 0);
        ASSERT_EQ(BREKMailUtil_InitParsed(&parsed), 0);
        ASSERT_EQ(Parse(std::string("Content-Type: text/plain\r\n\r\n") + c.body), 0);
        const auto [text, trailer] = Body();
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(trailer, c.trailer);
    }
}

TEST_F(MailParserTest, RecipientsComeFromKeywordsOrTheDefault)
{
    struct Case {
        const char* name;
        const char* keywords;  // nil: no header
        const char* expect;
    };
    const Case cases[] = {
        {"no keywords", nullptr, "4:- 4:a@x 4n:Bob"},
        {"blank keywords", "  ", "4:- 4:a@x 4n:Bob"},
        {"listed", "FR0/TO, CF1/CC\tCN2/BC", "1:- 2:a@x 3n:Bob"},
        {"bad kind abandons the list", "CF1/TO,CN2/XX", "4:- 4:a@x 4n:Bob"},
        {"UN only in the default", "CF1/UN", "4:- 4:a@x 4n:Bob"},
        {"bad digit abandons the list", "CF5/TO", "4:- 4:a@x 4n:Bob"},
        {"item without separator is skipped", "FR0 CF1/TO", "1:a@x"},
        {"missing header stops the reading", "CF1/TO,CF3/CC,FR0/TO", "1:a@x"},
    };
    Header(BREK_MAIL_X_CF1, "a@x");
    Header(18, "Bob");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BREKMailUtil_FinalizeParsed(&parsed), 0);
        ASSERT_EQ(BREKMailUtil_InitParsed(&parsed), 0);
        if (c.keywords) Header(BREK_MAIL_X_KEYWORDS, c.keywords);
        ASSERT_EQ(Parse("Content-Type: text/plain\r\n\r\nx\r\n"), 0);
        EXPECT_EQ(Recipients(), c.expect);
    }
}

TEST_F(MailParserTest, DefaultKeywordTextFitsItsBuffer)
{
    for (int16_t id = 13; id <= 20; ++id) Header(id, "v");
    char text[BREK_MAIL_DEFAULT_KEYWORDS_SIZE];
    EXPECT_EQ(BREKMailUtil_DefaultKeywords(mail, text), 62);
    EXPECT_EQ(std::string(text), "FR0/UN,CF1/UN,CN1/UN,CF2/UN,CN2/UN,CF3/UN,CN3/UN,CF4/UN,CN4/UN");
}

TEST_F(MailParserTest, OperatorHeaderTexts)
{
    Header(BREK_MAIL_X_D, "  2009 ");
    Header(BREK_MAIL_X_S, " subj ");
    Header(BREK_MAIL_X_F, " me@x ");
    ASSERT_EQ(Parse("Content-Type: text/plain\r\n\r\nx\r\n"), 0);
    char buffer[16];
    int32_t length = 16, flag = -1;
    EXPECT_EQ(BREKMailUtil_HeaderXD(&parsed, buffer, &length), 0);
    EXPECT_EQ(std::string(buffer, size_t(length)), "2009");
    length = 16;
    EXPECT_EQ(BREKMailUtil_HeaderXS(&parsed, buffer, &length), 0);
    EXPECT_EQ(std::string(buffer, size_t(length)), " subj ");
    length = 16;
    EXPECT_EQ(BREKMailUtil_Sender(&parsed, buffer, &length, &flag), 0);
    EXPECT_EQ(std::string(buffer, size_t(length)), "me@x");
    EXPECT_EQ(flag, 0);
    Header(BREK_MAIL_X_FN, "Me");
    length = 16;
    EXPECT_EQ(BREKMailUtil_Sender(&parsed, buffer, &length, &flag), 0);
    EXPECT_EQ(std::string(buffer, size_t(length)), "Me");
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(BREKMailUtil_HeaderText(&parsed, 30, buffer, &length, tova_false), -1);
}

TEST_F(MailParserTest, FreewordPartsAndMissingArguments)
{
    ASSERT_EQ(Parse("Content-Type: multipart/mixed; boundary=\"W\"\r\n\r\n"
                    "--W\r\nContent-Type: text/plain\r\n\r\nmain\r\n"
                    "--W\r\nContent-Type: text/plain\r\nX-Agent-Freeword: 1\r\n\r\nfree\r\n"
                    "--W--\r\n"),
              0);
    char buffer[8];
    int32_t length = 2;
    EXPECT_EQ(BREKMailUtil_FreewordPart(&parsed, 0, buffer, &length), 0);
    EXPECT_EQ(std::string(buffer, 2), "fr");
    EXPECT_EQ(length, 4);
    EXPECT_EQ(BREKMailUtil_FreewordPart(&parsed, 1, buffer, &length), -1);
    const char* text = nullptr;
    EXPECT_EQ(BREKMailUtil_TextPart(&parsed, 1, &text, &length), 0);
    EXPECT_EQ(std::string(text, size_t(length)), "free");
    int32_t kind = 0;
    EXPECT_EQ(BREKMailUtil_GetBodyText(&parsed, &kind, &text, &length, nullptr, &length), -1);
    EXPECT_EQ(BREKMailUtil_ParseMail(nullptr, mail), -1);
    EXPECT_EQ(BREKMailUtil_InitParsed(nullptr), -1);
    EXPECT_EQ(BREKMailUtil_FinalizeParsed(nullptr), -1);
}

TEST_F(MailParserTest, OutOfMemoryLeavesNothingBehind)
{
    Header(BREK_MAIL_X_CF1, "a@x");
    ASSERT_EQ(Parse(kMixed), 0);  // the body settles first
    BREKMailUtil_FinalizeParsed(&parsed);
    const auto run = [&] {
        if (BREKMailUtil_InitParsed(&parsed) != 0) return false;
        const bool ok = BREKMailUtil_ParseMail(&parsed, mail) == 0 && BREKMailUtil_AttachmentCount(&parsed) == 2 &&
                        Recipients() == "4:- 4:a@x";
        BREKMailUtil_FinalizeParsed(&parsed);
        return ok;
    };
    ASSERT_TRUE(run());
    TovaExpectAsserts asserts;  // the MIME parser reports its own running out of memory
    // A run may still succeed where the parser falls back; each run undoes itself.
    TovaFailEachAllocation(run, [&] {}, [&] {});
    ASSERT_EQ(BREKMailUtil_InitParsed(&parsed), 0);
}

TEST_F(MailParserTest, MailWithoutBodyFails)
{
    EXPECT_EQ(BREKMailUtil_ParseMail(&parsed, mail), -1);
}

}  // namespace
