// Mail data: received mail sorted into bodies, inline and other parts with
// its recipient roles; mail to send built byte for byte; nothing left held
// when memory runs out.
#include "package/brek2/package/tova_brek_mail_parser.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "package/brek2/package/mail/tova_token_brekmail.h"
#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libtova/token/tova_random.h"

namespace tova2 {
namespace {

// Fixture for reading mail. Mails made through NewMail are owned by fMails, so a test uses a
// handle and leaves the deleting to TearDown. The static helpers turn the parsed lists and the
// mail's bytes into short strings, so that a table of cases can state a whole result as one
// literal.
class BrekMailDataTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TBREKMailClass_Initialize(&fClass));
    }
    // Runs in the reverse order of SetUp: first the mails, then the class they were created from,
    // then the base fixture. Finalizing fClass earlier would leave mails whose class is already
    // gone.
    void TearDown() override
    {
        for (tova_handle m : fMails)
            TMail_Delete(m);
        TBREKMailClass_Finalize(&fClass);
        Tova2MemoryTest::TearDown();
    }
    // Records the handle for TearDown, so a caller must not delete it itself, or it would be
    // deleted twice. A test that needs a shorter life for its mail calls TMail_New directly, as
    // the memory test for building does.
    tova_handle NewMail()
    {
        const tova_handle mail = TMail_New(&fClass);
        EXPECT_TRUE(mail);
        fMails.push_back(mail);
        return mail;
    }
    // A received mail: its MIME text and operator headers.
    tova_handle Received(const std::string& text, const std::vector<std::pair<int32_t, std::string>>& headers = {})
    {
        const tova_handle mail = NewMail();
        // The bytes have to be written between lock and unlock, and the handle goes to the mail
        // unlocked. The size counts the text alone, with no terminating zero. The helper does not
        // free the handle after handing it to TBREKMail_SetBody.
        const tova_vhandle data = tova2::tova_std_vhandle_alloc(int32_t(text.size()));
        std::memcpy(tova2::tova_std_vhandle_lock(data), text.data(), text.size());
        tova2::tova_std_vhandle_unlock(data);
        TBREKMail_SetBody(mail, data, int32_t(text.size()));
        for (const auto& [id, value] : headers)
            EXPECT_TRUE(TBREKMail_SetHeader(mail, id, value.data(), int32_t(value.size()), tova_true));
        return mail;
    }
    // Copies the bytes out while the reference is held and then gives it back, so the result
    // outlives the mail. "(none)" stands for a null pointer, which keeps a mail that has no body
    // apart from one whose body is empty.
    static std::string Body(tova_handle mail)
    {
        int32_t n = 0;
        const char* bytes = TBREKMail_RefBody(mail, 0, &n);
        if (!bytes)
            return "(none)";
        std::string text(bytes, size_t(n));
        TBREKMail_UnrefBody(mail, 0);
        return text;
    }
    // Same pairing of reference and release as in Body. Telling "(none)" from "" matters here: in
    // the raw text test a line "X-D:" sets an empty header, while "X-F" without a colon sets none.
    static std::string Header(tova_handle mail, int32_t id)
    {
        int32_t n = 0;
        const char* bytes = TBREKMail_RefHeader(mail, id, 0, &n);
        if (!bytes)
            return "(none)";
        std::string text(bytes, size_t(n));
        TBREKMail_UnrefHeader(mail, id, 0);
        return text;
    }
    // Writes each record as header number, slash, role name and a space, so expected strings end
    // in a space. Role 1 prints as TO, 2 as CC, 3 as BC and 4 as UN; fRole indexes kRoles directly
    // and must stay within 0 to 4.
    static std::string Roles(const TBrekMailData& data)
    {
        std::string text;
        static const char* const kRoles[] = {"", "TO", "CC", "BC", "UN"};
        for (const TBrekMailAddressRole* r = data.fAddressRoles; r; r = r->fNext)
            text += std::to_string(r->fHeaderID) + "/" + kRoles[r->fRole] + " ";
        return text;
    }
    // Class and part index of each record of a list.
    static std::string Parts(const TBrekMailPart* list)
    {
        // An expected "0@2 1@3 " reads as a class 0 record (text/plain) at part index 2, then a
        // class 1 record (text/html) at index 3. List order is part of what is compared, and an
        // empty list gives "".
        std::string text;
        for (const TBrekMailPart* p = list; p; p = p->fNext)
            text += std::to_string(p->fClass) + "@" + std::to_string(p->fPartIndex) + " ";
        return text;
    }
    // Adds the top headers and the closing delimiter; the parts must bring their own opening
    // "--bb" lines, as Part makes them. The multipart container itself takes index 0, so the first
    // part inside it has index 1, whereas a mail that is one single part has its text at index 0.
    static std::string Mixed(const std::string& parts)
    {
        return "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"bb\"\r\n\r\n" + parts + "--bb--\r\n";
    }
    // Each header passed in must end with its own CRLF, because the CRLF added after them is the
    // blank line that ends the header block. The CRLF after the body belongs to the next delimiter
    // and is not part of the parsed body.
    static std::string Part(const std::string& headers, const std::string& body)
    {
        return "--bb\r\n" + headers + "\r\n" + body + "\r\n";
    }

    // Every mail of a test is created from this class, so it has to stay initialized until the
    // last of them is deleted.
    TMailClass fClass{};
    std::vector<tova_handle> fMails;
};

// Shows which list a part lands in. An image goes to the inline list if it has a Content-Id and to
// the others if not; sound with a Content-Id still goes to the others. In the nested case both
// containers use up an index: mixed is 0, alternative 1, plain 2, html 3, so the jpeg is 4.
TEST_F(BrekMailDataTest, PartsAreSortedIntoBodiesInlineAndOtherParts)
{
    struct Case {
        const char* name;
        std::string text;
        // Class of the first body part. The mail without a Content-Type has no body part at all;
        // it expects 14 here and its single part in the other list with that same class.
        int32_t first_class;
        const char* bodies;
        const char* inlines;
        const char* others;
        // Part index of the text/x-mvload part, with 0 for none. Of two such parts after an html
        // body the first counts, hence 2 and not 3, and neither shows up in the lists. After a
        // plain body the part is neither indexed nor listed.
        int32_t mvload;
    } cases[] = {
        {"one plain text", "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nhello\r\n", 0, "0@0 ", "", "", 0},
        {"no content type", "MIME-Version: 1.0\r\nSubject: x\r\n\r\nhello\r\n", 14, "", "", "14@0 ", 0},
        {"html with a cid image",
         Mixed(Part("Content-Type: text/html\r\n", "<img src=cid:a>") +
               Part("Content-Type: image/gif\r\nContent-Id: <a>\r\n", "GIF")),
         1, "1@1 ", "2@2 ", "", 0},
        {"the same image without Content-Id",
         Mixed(Part("Content-Type: text/html\r\n", "x") + Part("Content-Type: IMAGE/GIF\r\n", "GIF")), 1, "1@1 ", "",
         "2@2 ", 0},
        {"sound with Content-Id stays an other part",
         Mixed(Part("Content-Type: text/plain\r\n", "x") + Part("Content-Type: audio/mid\r\nContent-Id: <s>\r\n", "M")),
         0, "0@1 ", "", "4@2 ", 0},
        {"nested alternative, then an attachment",
         Mixed("--bb\r\nContent-Type: multipart/alternative; boundary=\"cc\"\r\n\r\n"
               "--cc\r\nContent-Type: text/plain\r\n\r\nplain\r\n--cc\r\nContent-Type: text/html\r\n\r\nhtml\r\n"
               "--cc--\r\n\r\n" +
               Part("Content-Type: image/jpeg\r\n", "JPG")),
         0, "0@2 1@3 ", "", "3@4 ", 0},
        {"mvload after an html body",
         Mixed(Part("Content-Type: text/html\r\n", "h") + Part("Content-Type: text/x-mvload\r\n", "M1") +
               Part("Content-Type: text/x-mvload\r\n", "M2")),
         1, "1@1 ", "", "", 2},
        {"mvload after a plain body is dropped",
         Mixed(Part("Content-Type: text/plain\r\n", "p") + Part("Content-Type: text/x-mvload\r\n", "M1")), 0, "0@1 ",
         "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBrekMailData data{};
        TBrekMailData_Initialize(&data);
        // The mail stays in fMails until TearDown and so outlives the parsed data, which is
        // finalized at the end of each turn.
        ASSERT_EQ(TBrekMailData_Parse(&data, Received(c.text)), 0);
        EXPECT_EQ(data.fFirstBodyClass, c.first_class);
        EXPECT_EQ(Parts(data.fBodyParts), c.bodies);
        EXPECT_EQ(Parts(data.fInlineParts), c.inlines);
        EXPECT_EQ(Parts(data.fOtherParts), c.others);
        EXPECT_EQ(data.fMvloadIndex, c.mvload);
        TBrekMailData_Finalize(&data);
    }
}

// Two kinds of bad entry behave differently. An unknown source digit, role or source name discards
// the whole list, even entries already read: "CF1/TO CF5/TO" gives the default "-2/UN 12/UN". A C
// source of another kind, or one whose header is absent, just stops the reading and keeps what
// came before: "CF1/TO CF2/CC CF1/BC" without header 13 gives "12/TO ".
TEST_F(BrekMailDataTest, TheRoleListIsReadOrMadeFromTheHeadersPresent)
{
    struct Case {
        const char* name;
        // Header number and value. Number 0 carries the role list; the others are the sources it
        // names, such as 12 for CF1 and 17 for CN2. Source FR0 appears as -2 and needs no header.
        // The default list follows the header numbers, not the order of setting: 19 set before 13
        // still comes out as 13, 19.
        std::vector<std::pair<int32_t, std::string>> headers;
        const char* roles;
    } cases[] = {
        {"default from CF1 and CFN1", {{12, "a@x"}, {16, "n"}}, "-2/UN 12/UN 16/UN "},
        {"default in its order", {{19, "n4"}, {13, "c2"}}, "-2/UN 13/UN 19/UN "},
        {"read with blanks, tabs and commas", {{0, " FR0/TO,CF1/CC\tCN2/BC "}, {12, "a"}, {17, "b"}},
         "-2/TO 12/CC 17/BC "},
        {"another source digit falls back", {{0, "CF1/TO CF5/TO"}, {12, "a"}}, "-2/UN 12/UN "},
        {"another role falls back", {{0, "CF1/XX"}, {12, "a"}}, "-2/UN 12/UN "},
        {"UN is only for the default", {{0, "FR0/UN"}}, "-2/UN "},
        {"another three-letter source falls back", {{0, "FR0/TO ZZ1/TO"}, {12, "a"}}, "-2/UN 12/UN "},
        {"a C source of another kind ends the list", {{0, "FR0/TO CX1/TO CF1/CC"}, {12, "a"}}, "-2/TO "},
        {"a source without its header ends the list", {{0, "CF1/TO CF2/CC CF1/BC"}, {12, "a"}}, "12/TO "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBrekMailData data{};
        TBrekMailData_Initialize(&data);
        // The MIME text is the same in each case, so a difference in roles can come from the
        // headers alone.
        ASSERT_EQ(TBrekMailData_Parse(&data, Received("MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nx\r\n", c.headers)), 0);
        EXPECT_EQ(Roles(data), c.roles);
        TBrekMailData_Finalize(&data);
    }
}

// Scope 0 reads the top headers and scope 1 the first body part; scopes 4, 3 and 2 pick entry n of
// the body, inline and other lists. So scope 4 with n 1 reaches the html part, n 2 is past the end
// and gives -1, as does the unknown scope 5.
TEST_F(BrekMailDataTest, HeadersAreFoundInTheirScopeIgnoringCase)
{
    const std::string text =
        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"bb\"\r\nX-Top:  top value \r\n\r\n" +
        Part("Content-Type: text/plain\r\nX-Body: first\r\n", "p") +
        Part("Content-Type: text/html\r\nX-Body: second\r\n", "h") +
        Part("Content-Type: image/gif\r\nContent-Id: <g>\r\nX-Cg: 1\r\n", "G") +
        Part("Content-Type: image/jpeg\r\nX-Receive: yes\r\n", "J") + "--bb--\r\n";
    TBrekMailData data{};
    TBrekMailData_Initialize(&data);
    ASSERT_EQ(TBrekMailData_Parse(&data, Received(text)), 0);
    struct Case {
        int32_t scope, n;
        const char* name;
        // Whether blanks around the value are removed: "X-Top:  top value " comes back as "top
        // value". The one space after the colon is left out even without it, as "first" shows.
        bool strip;
        int32_t result;
        std::string value;
    } cases[] = {
        {0, 0, "x-top", true, 0, "top value"},
        {1, 0, "x-body", false, 0, "first"},   {4, 1, "X-Body", false, 0, "second"},
        {4, 2, "X-Body", false, -1, ""},       {3, 0, "x-cg", false, 0, "1"},
        {2, 0, "X-Receive", false, 0, "yes"},  {2, 0, "X-Cg", false, -1, ""},
        {5, 0, "X-Top", false, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[32] = {};
        // Goes in as the room in the buffer and comes back as the length of the value, so it is
        // set afresh for each case.
        int32_t length = int32_t(sizeof buffer);
        ASSERT_EQ(TBrekMailData_Header(&data, c.scope, c.n, c.name, int32_t(std::strlen(c.name)), buffer, &length,
                                       c.strip),
                  c.result);
        if (c.result == 0) {
            EXPECT_EQ(std::string(buffer, size_t(length)), c.value);
        }
    }
    // A short buffer takes what fits and learns the whole length.
    char small[4] = {};
    int32_t length = 4;
    // The value "top value" has 9 bytes and the buffer 4. The call still returns 0, fills all 4
    // bytes with "top " and reports 9. A caller detects truncation by comparing the length with
    // its buffer size, not by the result. No terminator is written within those 4 bytes, so the
    // text must be read by count.
    ASSERT_EQ(TBrekMailData_Header(&data, 0, 0, "X-Top", 5, small, &length, tova_true), 0);
    EXPECT_EQ(length, 9);
    EXPECT_EQ(std::string(small, 4), "top ");
    TBrekMailData_Finalize(&data);
}

// The marker has to be a complete line, "--B:S" or "--B:A", ended by CRLF or a bare LF. The second
// text begins with the marker line itself, and the first keeps the line end before it. In a mail
// with an mvload part, that part's content is the second text.
TEST_F(BrekMailDataTest, TheBodySplitsAtItsMarkerLineOrTakesTheMvloadPart)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t result;
        std::string body;
        std::string second;
    } cases[] = {
        {"marker S", "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nhello\r\n--B:S\r\nmore\r\nlines\r\n", 0, "hello\r\n",
         "--B:S\r\nmore\r\nlines\r\n"},
        {"marker A at the start", "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n--B:A\nrest\r\n", 0, "", "--B:A\nrest\r\n"},
        {"a longer line is no marker", "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nx\r\n--B:SS\r\ny\r\n", 0, "x\r\n--B:SS\r\ny\r\n", ""},
        {"another letter is no marker", "MIME-Version: 1.0\r\nContent-Type: text/plain\r\n\r\nx\r\n--B:Q\r\ny\r\n", 0, "x\r\n--B:Q\r\ny\r\n", ""},
        {"mvload part",
         Mixed(Part("Content-Type: text/html\r\n", "<p>h</p>") + Part("Content-Type: text/x-mvload\r\n", "MV")), 0,
         "<p>h</p>", "MV"},
        {"no body", Mixed(Part("Content-Type: image/gif\r\n", "G")), -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBrekMailData data{};
        TBrekMailData_Initialize(&data);
        ASSERT_EQ(TBrekMailData_Parse(&data, Received(c.text)), 0);
        int32_t cls = -1, n = 0, m = 0;
        const char* text = nullptr;
        const char* second = nullptr;
        ASSERT_EQ(TBrekMailData_Bodies(&data, &cls, &text, &n, &second, &m), c.result);
        EXPECT_EQ(std::string(text, size_t(n)), c.body);
        // The second text may be null when there is none, and std::string must not be built from
        // that, so null is read as empty. Both texts are compared before the data is finalized,
        // and the test frees neither.
        EXPECT_EQ(second ? std::string(second, size_t(m)) : std::string(), c.second);
        TBrekMailData_Finalize(&data);
    }
}

// Covers an inline part in base64 and one without a transfer encoding, whose bytes come through
// unchanged. The base64 text is split over two lines: the line break is skipped, and the 16
// characters give 16 / 4 * 3 = 12 bytes.
TEST_F(BrekMailDataTest, InlinePartsGiveTheirDecodedBytesAndInfo)
{
    const std::string text =
        Mixed(Part("Content-Type: text/html\r\n", "<img src=cid:one>") +
              Part("Content-Type: image/gif; name=\"a.gif\"\r\nContent-Transfer-Encoding: base64\r\n"
                   "Content-Id: <one>\r\nX-Cg: 7\r\n",
                   "SGVsbG8s\r\nIHdvcmxk") +
              Part("Content-Type: image/jpeg\r\nContent-Id: <two>\r\n", "raw bytes"));
    TBrekMailData data{};
    TBrekMailData_Initialize(&data);
    ASSERT_EQ(TBrekMailData_Parse(&data, Received(text)), 0);
    ASSERT_EQ(TBrekMailData_InlineCount(&data), 2);

    char buffer[64] = {};
    int32_t length = int32_t(sizeof buffer), cls = -1;
    ASSERT_EQ(TBrekMailData_InlineBytes(&data, 0, buffer, &length, &cls), 0);
    EXPECT_EQ(std::string(buffer, size_t(length)), "Hello, world");
    EXPECT_EQ(cls, TOVA_BREKMAILDATA_CLASS_GIF);
    char small[5] = {};
    // The previous call left the full length, 12, in this variable. Without the reset the next
    // call would be told there is room for 12 bytes in a buffer of 5.
    length = 5;
    ASSERT_EQ(TBrekMailData_InlineBytes(&data, 0, small, &length, &cls), 0);
    EXPECT_EQ(length, 12);
    EXPECT_EQ(std::string(small, 5), "Hello");
    // Deliberately less than the 64 bytes the buffer has, to show that the given length sets the
    // limit: 4 bytes are copied and 9 is reported.
    length = 4;
    ASSERT_EQ(TBrekMailData_InlineBytes(&data, 1, buffer, &length, &cls), 0);
    EXPECT_EQ(length, 9);
    EXPECT_EQ(std::string(buffer, 4), "raw ");
    EXPECT_EQ(cls, TOVA_BREKMAILDATA_CLASS_JPEG);
    // Indexes count from 0, so with two inline parts 2 is the first one past the end.
    EXPECT_EQ(TBrekMailData_InlineBytes(&data, 2, buffer, &length, &cls), -1);

    char cg[8], name[8], id[3];
    // Three pairs of buffer and room, for the X-Cg value, the name from the Content-Type and the
    // Content-Id. As with the bytes, each length comes back as the full one: "<one>" keeps its
    // angle brackets and counts 5, while only "<on" fits in the 3 bytes.
    TBrekMailInlineInfo info{cg, 8, name, 8, id, 3};
    ASSERT_EQ(TBrekMailData_InlineInfo(&data, 0, &info), 0);
    EXPECT_EQ(std::string(cg, size_t(info.fCgLength)), "7");
    EXPECT_EQ(std::string(name, size_t(info.fNameLength)), "a.gif");
    EXPECT_EQ(info.fContentIDLength, 5);
    EXPECT_EQ(std::string(id, 3), "<on");
    // Has to be filled in again, since the first call replaced the room with lengths; the
    // Content-Id field now says 5 for a buffer of 3.
    info = {cg, 8, name, 8, id, 3};
    ASSERT_EQ(TBrekMailData_InlineInfo(&data, 1, &info), 0);
    // A missing X-Cg or name is no error: the call returns 0 and the length is 0.
    EXPECT_EQ(info.fCgLength, 0);
    EXPECT_EQ(info.fNameLength, 0);
    EXPECT_EQ(info.fContentIDLength, 5);
    EXPECT_EQ(TBrekMailData_InlineInfo(&data, 2, &info), -1);
    TBrekMailData_Finalize(&data);
}

// The limit counts the parts inside the container, not the container itself: with 1 the plain text
// at index 1 is still read, and with 2 the gif as well. 0 reads none and still succeeds, and -1
// sets no limit.
TEST_F(BrekMailDataTest, AtMostTheGivenNumberOfPartsIsRead)
{
    const tova_handle mail =
        Received(Mixed(Part("Content-Type: text/plain\r\n", "p") + Part("Content-Type: image/gif\r\n", "G") +
                       Part("Content-Type: image/jpeg\r\nContent-Id: <j>\r\n", "J")));
    const struct {
        int32_t max_parts;
        const char* bodies;
        const char* others;
        const char* inlines;
    } cases[] = {{0, "", "", ""}, {1, "0@1 ", "", ""}, {2, "0@1 ", "2@2 ", ""}, {-1, "0@1 ", "2@2 ", "3@3 "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max_parts);
        TBrekMailData data{};
        TBrekMailData_Initialize(&data);
        // Set after TBrekMailData_Initialize and before the parse, which is the call the limit
        // applies to.
        data.fMaxParts = c.max_parts;
        ASSERT_EQ(TBrekMailData_Parse(&data, mail), 0);
        EXPECT_EQ(Parts(data.fBodyParts), c.bodies);
        EXPECT_EQ(Parts(data.fOtherParts), c.others);
        EXPECT_EQ(Parts(data.fInlineParts), c.inlines);
        TBrekMailData_Finalize(&data);
    }
}

// A mail whose body was never set and a nil handle both give -1. The data must stay usable after
// that: reading bodies or headers answers -1, and it can still be finalized.
TEST_F(BrekMailDataTest, AMailWithoutBytesIsRefused)
{
    TBrekMailData data{};
    TBrekMailData_Initialize(&data);
    EXPECT_EQ(TBrekMailData_Parse(&data, NewMail()), -1);
    EXPECT_EQ(TBrekMailData_Parse(&data, tova_handle_nil), -1);
    int32_t cls = 0, n = 0, m = 0;
    const char *text = nullptr, *second = nullptr;
    EXPECT_EQ(TBrekMailData_Bodies(&data, &cls, &text, &n, &second, &m), -1);
    char buffer[4];
    int32_t length = 4;
    EXPECT_EQ(TBrekMailData_Header(&data, 0, 0, "X", 1, buffer, &length, tova_false), -1);
    TBrekMailData_Finalize(&data);
}

// The mail is made outside the callback, so the allocations made inside it belong to reading
// alone. It has one inline image, one other part and a recipient header, so each of those lists
// needs at least one record.
TEST_F(BrekMailDataTest, ParsingWithoutMemoryLeavesNothingHeld)
{
    const tova_handle mail = Received(
        Mixed(Part("Content-Type: text/html\r\n", "h") + Part("Content-Type: image/gif\r\nContent-Id: <a>\r\n", "G") +
              Part("Content-Type: image/jpeg\r\n", "J")),
        {{12, "a"}});
    Tova2FailEachAllocation(
        [&] {
            TBrekMailData data{};
            TBrekMailData_Initialize(&data);
            const int32_t result = TBrekMailData_Parse(&data, mail);
            // A zero result is not enough: a list left empty by a failed allocation must not count
            // as success. The lists are looked at before TBrekMailData_Finalize, which runs
            // whether the parse worked or not.
            const bool ok = result == 0 && data.fInlineParts && data.fOtherParts && data.fAddressRoles;
            TBrekMailData_Finalize(&data);
            return ok;
        },
        [] {});
}

// ---- Building ----------------------------------------------------------------------

class BrekMailSendTest : public BrekMailDataTest {
protected:
    void SetUp() override
    {
        BrekMailDataTest::SetUp();
        TBrekMailSend_Initialize(&fSend);
    }
    void TearDown() override
    {
        TBrekMailSend_Tidy(&fSend);
        BrekMailDataTest::TearDown();
    }
    // Appends a zeroed item at the tail, so parts, recipients and headers are written in the order
    // they were added. Walking the address of each link makes an empty list no special case. The
    // zeroed fNext ends the list; T must have that field and be valid when all zero.
    template <typename T>
    static T* Add(T** list)
    {
        auto* item = static_cast<T*>(tova2::tova_std_memory_zeroalloc(int32_t(sizeof(T))));
        while (*list)
            list = &(*list)->fNext;
        *list = item;
        return item;
    }
    // Borrows the text without copying it, so the characters must live until the build is done.
    // The tests pass literals.
    static TBrekMailPair P(const char* text) { return {text, int32_t(std::strlen(text))}; }
    // The boundaries the build draws after seeding with `seed`.
    static std::vector<std::string> Boundaries(int32_t seed, int count)
    {
        // The 62 characters must stand in the same order as the build uses them, because each draw
        // is an index into this string and eight draws make one boundary.
        static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        tova_random_seed(seed);
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i) {
            std::string b;
            for (int j = 0; j < 8; ++j)
                b += kChars[tova_random_under(62)];
            list.push_back(b);
        }
        // Seeds again so that the build draws the same values from the start. Nothing between this
        // call and TBrekMailSend_Build may draw from tova_random, or the expected boundaries no
        // longer match.
        tova_random_seed(seed);
        return list;
    }

    TBrekMailSend fSend{};
};

// Fixes the whole layout: multipart/related on the outside, in it a multipart/alternative with the
// plain and html texts, then the inline image, then the attachment. The outer boundary is drawn
// first, so b[0] is the outer and b[1] the inner one.
TEST_F(BrekMailSendTest, AnHtmlMailWithAnInlinePartIsWrittenByteForByte)
{
    fSend.fKind = TOVA_BREKMAILSEND_KIND_HTML;
    TBrekMailSend_SetPair(&fSend.fPlain, "plain", 5);
    fSend.fHTML = P("<img src=\"cid:i1\">");
    fSend.fSubject = P("subj");
    TBrekMailSendPart* image = Add(&fSend.fInlineParts);
    image->fType = TOVA_BREKMAILSEND_TYPE_GIF;
    image->fBytes = P("Hello");
    image->fName = P("a.gif");
    // The key of an inline part is written as its Content-Id, that of an attachment as X-Receive.
    // The attachment below has no name, and its Content-Type then carries no name parameter.
    image->fKey = P("<i1>");
    image->fCg = P("1");
    TBrekMailSendPart* file = Add(&fSend.fAttachments);
    file->fType = TOVA_BREKMAILSEND_TYPE_AUDIO_3GPP;
    file->fBytes = P("abc");
    file->fKey = P("r");
    // The first number picks where the header goes: 0 the top, 1 a body text, 3 the inline part.
    // The second number, when 1, picks the html text over the plain one. Assigning the whole
    // struct also sets fNext to null, which is right only while the item is the last in its list.
    TBrekMailExtraHeader* extra = Add(&fSend.fExtraHeaders);
    *extra = {nullptr, 3, 0, P("X-Extra"), P("e")};
    extra = Add(&fSend.fExtraHeaders);
    *extra = {nullptr, 1, 1, P("X-Html"), P("h")};
    extra = Add(&fSend.fExtraHeaders);
    *extra = {nullptr, 0, 0, P("X-Top"), P("t")};

    const std::vector<std::string> b = Boundaries(7, 2);
    const tova_handle mail = NewMail();
    ASSERT_EQ(TBrekMailSend_Build(&fSend, mail), 0);
    // Each base64 text ends with its own CRLF and is followed by the one before the delimiter,
    // hence the empty line. "Hello" has 5 bytes and needs 8 characters with one "=", while "abc"
    // fills 4 exactly.
    EXPECT_EQ(Body(mail),
              "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"" + b[0] +
                  "\"\r\nX-Top: t\r\n\r\n"
                  "--" + b[0] + "\r\nContent-Type: multipart/alternative; boundary=\"" + b[1] + "\"\r\n\r\n"
                  "--" + b[1] + "\r\nContent-Type: text/plain; charset=Shift_JIS\r\n"
                  "Content-Transfer-Encoding: 8bit\r\n\r\nplain\r\n"
                  "--" + b[1] + "\r\nContent-Type: text/html; charset=Shift_JIS\r\n"
                  "Content-Transfer-Encoding: 8bit\r\nX-Html: h\r\n\r\n<img src=\"cid:i1\">\r\n"
                  "--" + b[1] + "--\r\n\r\n"
                  "--" + b[0] + "\r\nContent-Type: image/gif; name=\"a.gif\"\r\n"
                  "Content-Transfer-Encoding: base64\r\nContent-Id: <i1>\r\nX-Cg: 1\r\nX-Extra: e\r\n\r\nSGVsbG8=\r\n\r\n"
                  "--" + b[0] + "\r\nContent-Type: audio/3gpp\r\nContent-Transfer-Encoding: base64\r\n"
                  "X-Receive: r\r\n\r\nYWJj\r\n\r\n"
                  "--" + b[0] + "--\r\n");
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_S), "subj");
    // No recipients were added, so the keywords header is not set at all, rather than set empty.
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS), "(none)");

    // And it reads back into its parts.
    TBrekMailData data{};
    TBrekMailData_Initialize(&data);
    ASSERT_EQ(TBrekMailData_Parse(&data, mail), 0);
    // The two containers take indexes 0 and 1, so the texts are 2 and 3, the image 4 and the
    // attachment 5.
    EXPECT_EQ(Parts(data.fBodyParts), "0@2 1@3 ");
    EXPECT_EQ(Parts(data.fInlineParts), "2@4 ");
    EXPECT_EQ(Parts(data.fOtherParts), "5@5 ");
    char buffer[8];
    int32_t length = 8, cls = 0;
    ASSERT_EQ(TBrekMailData_InlineBytes(&data, 0, buffer, &length, &cls), 0);
    EXPECT_EQ(std::string(buffer, size_t(length)), "Hello");
    TBrekMailData_Finalize(&data);
}

// With fKind left at zero the mail is multipart/mixed with a plain text and needs a single
// boundary. The extra header meant for the html text is left out, since there is no such part.
TEST_F(BrekMailSendTest, APlainMailIsMixedAndRecipientsGetTheirHeaders)
{
    fSend.fPlain = P("body");
    const char* const addresses[] = {"a", "b", "c", "d", "e", "f"};
    // Six recipients for five headers: the sixth is dropped and the build still succeeds. Role 9
    // has no name, so the fourth entry reads "T4/" with nothing after the slash, but its address
    // is kept.
    const int32_t roles[] = {1, 2, 3, 9, 1, 2};
    for (int i = 0; i < 6; ++i) {
        TBrekMailRecipient* r = Add(&fSend.fRecipients);
        r->fRole = roles[i];
        r->fAddress = P(addresses[i]);
    }
    *Add(&fSend.fExtraHeaders) = {nullptr, 1, 0, P("Y"), P("1")};
    *Add(&fSend.fExtraHeaders) = {nullptr, 1, 1, P("Z"), P("html only")};
    const std::vector<std::string> b = Boundaries(3, 1);
    const tova_handle mail = NewMail();
    ASSERT_EQ(TBrekMailSend_Build(&fSend, mail), 0);
    EXPECT_EQ(Body(mail), "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + b[0] + "\"\r\n\r\n--" +
                              b[0] +
                              "\r\nContent-Type: text/plain; charset=Shift_JIS\r\nContent-Transfer-Encoding: "
                              "8bit\r\nY: 1\r\n\r\nbody\r\n--" +
                              b[0] + "--\r\n");
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS), "T1/TO,T2/CC,T3/BC,T4/,T5/TO");
    // Relies on the five recipient tokens having consecutive values from TOVA_BREKMAIL_TOKEN_T1.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_T1 + i), addresses[i]);
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_S), "(none)");
}

// With raw text given, the body is taken as it is, without MIME headers or boundaries, and the
// mail headers come from fHeaderText.
TEST_F(BrekMailSendTest, ARawTextKeepsItsBytesAndSetsTheNamedHeaders)
{
    fSend.fRaw = P("ready\r\nmade");
    // Lines may end in LF or CRLF, names match in any case, and blanks around the value are cut.
    // Lines with an unknown name, or with no colon, are skipped. "X-T1 : no" sets nothing because
    // the blank before the colon spoils the name.
    fSend.fHeaderText = P("X-S: the subject \nx-cfn2:\tname\r\nX-Other: no\nX-CF:  no\nnot a header\nX-T1 : no\nX-D:\nX-F");
    const tova_handle mail = NewMail();
    ASSERT_EQ(TBrekMailSend_Build(&fSend, mail), 0);
    EXPECT_EQ(Body(mail), "ready\r\nmade");
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_S), "the subject");
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_CFN1 + 1), "name");
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_T1), "(none)");
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_D), "");
    EXPECT_EQ(Header(mail, TOVA_BREKMAIL_TOKEN_F), "(none)");
}

// The plain text alone would build, so the failure comes from the attachment's type. The mail must
// be left without a body, not with the part written so far.
TEST_F(BrekMailSendTest, AnUnknownPartTypeFailsTheBuild)
{
    fSend.fPlain = P("body");
    TBrekMailSendPart* file = Add(&fSend.fAttachments);
    file->fType = 8;
    file->fBytes = P("x");
    const tova_handle mail = NewMail();
    EXPECT_EQ(TBrekMailSend_Build(&fSend, mail), -1);
    EXPECT_EQ(Body(mail), "(none)");
}

TEST_F(BrekMailSendTest, BuildingWithoutMemoryLeavesNothingHeld)
{
    fSend.fKind = TOVA_BREKMAILSEND_KIND_HTML;
    fSend.fHTML = P("<p>x</p>");
    fSend.fSubject = P("s");
    TBrekMailSendPart* image = Add(&fSend.fInlineParts);
    image->fType = TOVA_BREKMAILSEND_TYPE_JPEG;
    image->fBytes = P("JPEG");
    image->fKey = P("<k>");
    TBrekMailRecipient* r = Add(&fSend.fRecipients);
    r->fRole = 1;
    r->fAddress = P("to");
    // A build that gets round a failed allocation (a stream that compacts)
    // must still write the whole mail.
    std::string built;
    const auto build = [&] {
        // Seeded inside the callback so that each attempt draws the same boundaries; otherwise two
        // complete builds would differ in their text.
        tova_random_seed(5);
        // Made directly and not through NewMail, because creation may fail here without that being
        // a test error, and because each attempt has to give up its mail before it ends.
        const tova_handle mail = TMail_New(&fClass);
        const bool ok = mail && TBrekMailSend_Build(&fSend, mail) == 0;
        // Body and recipient list are copied before the mail is deleted. A failed attempt clears
        // the string, so text from an earlier one cannot pass for its result.
        built = ok ? Body(mail) + "|" + Header(mail, TOVA_BREKMAIL_TOKEN_KEYWORDS) : "";
        if (mail)
            TMail_Delete(mail);
        return ok;
    };
    ASSERT_TRUE(build());
    const std::string expected = built;
    // Guards the reference itself: if the first build had lost its html text, comparing later
    // builds with it would prove nothing.
    EXPECT_NE(expected.find("<p>x</p>"), std::string::npos);
    Tova2FailEachAllocation(build, [] {}, [&] { EXPECT_EQ(built, expected); });
}

}  // namespace
}  // namespace tova2
