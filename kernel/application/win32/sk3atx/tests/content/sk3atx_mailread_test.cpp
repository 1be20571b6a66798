// Reading a decorated-mail template: which messages are templates, the
// body with its filtered form, the decoded parts with their names, and the
// template written into a mail box.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/services/sk3atx_MailTemplate.h"
#include "package/brek/brek_mail.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string Message(const char* version, const char* type, const char* partHeaders, const char* partBody)
{
    std::string m = std::string("MIME-Version: ") + version + "\r\nContent-Type: " + type +
                    ";\r\n boundary=\"BB\"\r\nSubject: t\r\n\r\npreamble\r\n--BB\r\n"
                    "Content-Type: text/html; charset=Shift_JIS\r\n\r\n"
                    "<html><script>evil()</script><img src=\"cid:part1\"></html>\r\n--BB\r\n";
    m += partHeaders;
    m += "\r\n";
    m += partBody;
    m += "\r\n--BB--\r\nepilogue\r\n";
    return m;
}

constexpr char kImageHeaders[] =
    "Content-Type: image/gif; name=\"from-type.gif\"\r\nContent-Transfer-Encoding: base64\r\n"
    "Content-ID: <part1>\r\nContent-Disposition: inline; filename=\"a.gif\"\r\n";

class MailReadTest : public BrowserTest {
protected:
    void TearDown() override
    {
        GildnoteTemplate_FreeParts(&fTemplate);
        std::error_code ignored;
        fs::remove_all(fBox, ignored);
        BrowserTest::TearDown();
    }
    int32_t Parse(const std::string& message)
    {
        return GildnoteTemplate_Parse(&fTemplate, message.data(), static_cast<int32_t>(message.size()));
    }
    // The template saved into the test's own mail box: the folder it took.
    fs::path SaveNext()
    {
        int32_t entries = -1;
        EXPECT_EQ(GildnoteTemplate_Save(nullptr, &fTemplate, "t", fBox.c_str(), &entries), 1);
        char folder[24];
        std::snprintf(folder, sizeof folder, "template%03d", ++fSaved);
        return fBox / folder;
    }
    static std::string FileText(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    GildnoteTemplate fTemplate{};
    fs::path fBox = fs::temp_directory_path() / TempName("sk3atx_mailread_");
    int32_t fSaved = 0;
};

TEST_F(MailReadTest, OnlyMultipartRelatedVersionOneIsATemplate)
{
    struct Row {
        const char* name;
        std::string message;
        int32_t read;
    };
    const Row rows[] = {
        {"multipart/related", Message("1.0", "multipart/related", kImageHeaders, "R0lGODlh"), 1},
        {"type in capitals", Message("1.0", "Multipart/Related", kImageHeaders, "R0lGODlh"), 1},
        {"multipart/mixed", Message("1.0", "multipart/mixed", kImageHeaders, "R0lGODlh"), 0},
        {"version 1.01", Message("1.01", "multipart/related", kImageHeaders, "R0lGODlh"), 0},
        {"no header at all", "just some text without a header line", 0},
        {"multipart without boundary", "MIME-Version: 1.0\r\nContent-Type: multipart/related\r\n\r\nx", 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Parse(row.message), row.read) << row.name;
        if (row.read == 0) {
            EXPECT_EQ(fTemplate.fPartCount, 0) << row.name;
            EXPECT_EQ(fTemplate.fBody, nullptr) << row.name;
        }
        GildnoteTemplate_FreeParts(&fTemplate);
    }
}

TEST_F(MailReadTest, BodyPartsAndNames)
{
    ASSERT_EQ(Parse(Message("1.0", "multipart/related", kImageHeaders, "R0lG\r\nODlh")), 1);
    EXPECT_EQ(std::string(fTemplate.fBody, static_cast<size_t>(fTemplate.fBodyLength)),
              "<html><script>evil()</script><img src=\"cid:part1\"></html>");
    ASSERT_NE(fTemplate.fFiltered, nullptr);
    EXPECT_EQ(std::string(fTemplate.fFiltered, static_cast<size_t>(fTemplate.fFilteredLength)),
              "<html><img src=\"cid:part1\"></html>");
    ASSERT_EQ(fTemplate.fPartCount, 1);
    const TGildnotePart& part = fTemplate.fParts[0];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(part.fData), static_cast<size_t>(part.fLength)), "GIF89a");
    EXPECT_STREQ(part.fContentId, "<part1>");
    EXPECT_STREQ(part.fFileName, "a.gif") << "the disposition's name before the type's";
    // A quoted-printable part without disposition takes the type's name.
    GildnoteTemplate_FreeParts(&fTemplate);
    ASSERT_EQ(Parse(Message("1.0", "multipart/related",
                            "Content-Type: text/plain; name=n.txt\r\nContent-Transfer-Encoding: quoted-printable\r\n",
                            "a=3Db=\r\nc")),
              1);
    ASSERT_EQ(fTemplate.fPartCount, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fTemplate.fParts[0].fData),
                          static_cast<size_t>(fTemplate.fParts[0].fLength)),
              "a=bc");
    EXPECT_STREQ(fTemplate.fParts[0].fFileName, "n.txt");
}

// What was read is written into the mail box; a part name that would
// leave the box stays inside its template folder.
TEST_F(MailReadTest, ReadThenSaved)
{
    const fs::path box = fs::temp_directory_path() / TempName("sk3atx_mailread_");
    fs::remove_all(box);
    ASSERT_EQ(Parse(Message("1.0", "multipart/related", kImageHeaders, "R0lGODlh")), 1);
    int32_t entries = -1;
    ASSERT_EQ(GildnoteTemplate_Save(nullptr, &fTemplate, "first", box.c_str(), &entries), 1);
    EXPECT_EQ(entries, 0);
    std::ifstream info(box / "template001" / "MailInfo.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(info), {}),
              "body=body.html\r\nbody_img=cid:part1 a.gif\r\n");
    const char* evil = "Content-Type: image/gif\r\nContent-Disposition: inline; filename=\"../../evil.gif\"\r\n";
    ASSERT_EQ(Parse(Message("1.0", "multipart/related", evil, "x")), 1);
    EXPECT_EQ(GildnoteTemplate_Save(nullptr, &fTemplate, "second", box.c_str(), &entries), 1);
    EXPECT_TRUE(fs::exists(box / "template002" / "evil.gif")) << "the name keeps only its last part";
    EXPECT_FALSE(fs::exists(box.parent_path() / "evil.gif"));
    std::error_code ignored;
    fs::remove_all(box, ignored);
}

// A picture the message names by its content id alone is still written
// into the folder: under a name of its own, with the extension of its type,
// that no other part of the message has.
TEST_F(MailReadTest, APartWithoutAFileNameGetsOne)
{
    struct Row {
        const char* name;
        const char* headers;
        const char* savedAs;
    } rows[] = {
        {"a picture", "Content-Type: image/gif\r\nContent-ID: <part1>\r\n", "part1.gif"},
        {"a type in capitals", "Content-Type: IMAGE/PNG; x=y\r\nContent-ID: <part1>\r\n", "part1.png"},
        {"a type without extension", "Content-Type: application/octet-stream\r\nContent-ID: <part1>\r\n", "part1"},
        {"no type", "Content-ID: <part1>\r\n", "part1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Parse(Message("1.0", "multipart/related", row.headers, "R0lGODlh")), 1);
        ASSERT_EQ(fTemplate.fPartCount, 1);
        EXPECT_STREQ(fTemplate.fParts[0].fFileName, row.savedAs);
        const fs::path folder = SaveNext();
        EXPECT_EQ(FileText(folder / "MailInfo.txt"),
                  std::string("body=body.html\r\nbody_img=cid:part1 ") + row.savedAs + "\r\n");
        EXPECT_EQ(FileText(folder / row.savedAs), "R0lGODlh");
    }
    // A name another part already has is not taken.
    std::string both = Message("1.0", "multipart/related", "Content-Type: image/gif\r\nContent-ID: <p>\r\n", "R0lG");
    both.insert(both.rfind("--BB--"), "--BB\r\nContent-Type: image/gif; name=\"PART1.gif\"\r\n\r\nR0lG\r\n");
    ASSERT_EQ(Parse(both), 1);
    ASSERT_EQ(fTemplate.fPartCount, 2);
    EXPECT_STREQ(fTemplate.fParts[0].fFileName, "part2.gif");
    EXPECT_STREQ(fTemplate.fParts[1].fFileName, "PART1.gif");
    // Nor one an earlier part was given.
    both.insert(both.find("--BB\r\nContent-Type: image/gif; name"), "--BB\r\nContent-Type: image/gif\r\n\r\nR0lG\r\n");
    GildnoteTemplate_FreeParts(&fTemplate);
    ASSERT_EQ(Parse(both), 1);
    ASSERT_EQ(fTemplate.fPartCount, 3);
    EXPECT_STREQ(fTemplate.fParts[0].fFileName, "part2.gif");
    EXPECT_STREQ(fTemplate.fParts[1].fFileName, "part3.gif");
    EXPECT_STREQ(fTemplate.fParts[2].fFileName, "PART1.gif");
}

// Parts written into one folder each keep a file of their own: a second
// part of a name already there, or of the index's or the body's name, is
// written under another, so that no picture shows in another's place; a
// blank in a name, which the index would read as the name's end, becomes
// an underscore.
TEST_F(MailReadTest, EveryPartKeepsAFileOfItsOwn)
{
    struct Row {
        const char* name;
        const char* first;
        const char* second;
        const char* firstSaved;
        const char* secondSaved;
    } rows[] = {
        {"the same name", "image.gif", "image.gif", "image.gif", "part2.gif"},
        {"the same name in another case and folder", "a/x.gif", "b\\X.GIF", "x.gif", "part2.GIF"},
        {"the index's name", "MailInfo.txt", "y.gif", "part1.txt", "y.gif"},
        {"the body's name", "body.html", "BODY.TXT", "part1.html", "part2.TXT"},
        {"a name another part takes", "part2.gif", "part2.gif", "part2.gif", "part3.gif"},
        // A fresh name keeps the part's own extension when it is a plain one.
        {"an extension of one letter", "a.b", "a.b", "a.b", "part2.b"},
        {"an extension of eight", "a.abcdefgh", "a.abcdefgh", "a.abcdefgh", "part2.abcdefgh"},
        {"an extension of nine", "a.abcdefghi", "a.abcdefghi", "a.abcdefghi", "part2.gif"},
        {"an extension not plain", "a.g-f", "a.g-f", "a.g-f", "part2.gif"},
        {"an extension not plain at its start", "a.-b", "a.-b", "a.-b", "part2.gif"},
        // The index separates a part's name from what follows it by a blank.
        {"a name with blanks", "my logo.gif", "y.gif", "my_logo.gif", "y.gif"},
        {"a name with blanks like another", "a_b.gif", "a\tb.gif", "a_b.gif", "part2.gif"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string first = std::string("Content-Type: image/gif\r\nContent-ID: <one>\r\n"
                                              "Content-Disposition: inline; filename=\"") + row.first + "\"\r\n";
        std::string message = Message("1.0", "multipart/related", first.c_str(), "one");
        message.insert(message.rfind("--BB--"), std::string("--BB\r\nContent-Type: image/gif; name=\"") + row.second +
                                                   "\"\r\nContent-ID: <two>\r\n\r\ntwo\r\n");
        ASSERT_EQ(Parse(message), 1);
        ASSERT_EQ(fTemplate.fPartCount, 2);
        const fs::path folder = SaveNext();
        EXPECT_EQ(FileText(folder / "MailInfo.txt"), std::string("body=body.html\r\nbody_img=cid:one ") +
                                                         row.firstSaved + "\r\nbody_img=cid:two " + row.secondSaved +
                                                         "\r\n");
        EXPECT_EQ(FileText(folder / row.firstSaved), "one");
        EXPECT_EQ(FileText(folder / row.secondSaved), "two");
    }
}

// Letter case is ignored in names, but a double-byte character is compared
// whole: "ア.gif" (0x83 0x41) and "ヂ.gif" (0x83 0x61) differ only in a
// trail byte that reads as "A" or "a", and each keeps its own name.
TEST_F(MailReadTest, DoubleByteNamesAreNotFoldedTogether)
{
    std::string message = Message("1.0", "multipart/related",
                                  "Content-Type: image/gif; name=\"\x83\x41.gif\"\r\nContent-ID: <one>\r\n", "one");
    message.insert(message.rfind("--BB--"),
                   "--BB\r\nContent-Type: image/gif; name=\"\x83\x61.gif\"\r\nContent-ID: <two>\r\n\r\ntwo\r\n");
    ASSERT_EQ(Parse(message), 1);
    ASSERT_EQ(fTemplate.fPartCount, 2);
    EXPECT_STREQ(fTemplate.fParts[0].fFileName, "\x83\x41.gif");
    EXPECT_STREQ(fTemplate.fParts[1].fFileName, "\x83\x61.gif");
    const fs::path folder = SaveNext();
    EXPECT_EQ(FileText(folder / "\xE3\x82\xA2.gif"), "one");  // ア.gif
    EXPECT_EQ(FileText(folder / "\xE3\x83\x82.gif"), "two");  // ヂ.gif
}

// A message of more parts than are kept is still read: its first parts
// are kept, the others left, and it shows with the pictures kept.
TEST_F(MailReadTest, PartsBeyondThoseKeptAreLeft)
{
    std::string message = Message("1.0", "multipart/related", "Content-Type: image/gif\r\nContent-ID: <p0>\r\n", "0");
    for (int32_t i = 1; i < kBREKMail_MaxParts + 8; ++i)
        message.insert(message.rfind("--BB--"), "--BB\r\nContent-Type: image/gif\r\nContent-ID: <p" + std::to_string(i) +
                                                   ">\r\n\r\n" + std::to_string(i) + "\r\n");
    ASSERT_EQ(Parse(message), 1);
    ASSERT_EQ(fTemplate.fPartCount, kBREKMail_MaxParts);
    const TGildnotePart& last = fTemplate.fParts[kBREKMail_MaxParts - 1];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(last.fData), size_t(last.fLength)),
              std::to_string(kBREKMail_MaxParts - 1));
    EXPECT_EQ(FileText(SaveNext() / ("part" + std::to_string(kBREKMail_MaxParts) + ".gif")),
              std::to_string(kBREKMail_MaxParts - 1));
}

}  // namespace
