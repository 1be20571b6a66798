// The decorated-mail template writer: the mail-box files of a template,
// and templates whose names would leave the mail box.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/services/sk3atx_MailTemplate.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class MailTemplateTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        fBox = fs::temp_directory_path() / TempName("sk3atx_mailbox_") / "box";
        fs::remove_all(fBox.parent_path());
    }
    void TearDown() override
    {
        GildnoteTemplate_FreeParts(&fTemplate);
        std::error_code ignored;
        fs::remove_all(fBox.parent_path(), ignored);
        BrowserTest::TearDown();
    }
    void Fill(const char* cid, const char* fileName)
    {
        ASSERT_TRUE(GildnoteTemplate_SetBody(&fTemplate, "<html>hi</html>", 15));
        ASSERT_TRUE(GildnoteTemplate_AddPart(&fTemplate, "GIF8", 4, cid, 0, fileName));
        ASSERT_TRUE(GildnoteTemplate_AddPart(&fTemplate, "PNG", 3, "<b>", 1, "b.png"));
    }
    // The filled template saved as "Spring" into a mail box whose list was `list`, of two entries.
    void SaveSpring(const char* list)
    {
        fs::create_directories(fBox);
        std::ofstream(fBox / "MailList.txt") << list;
        Fill("<part1>", "a.gif");
        int32_t entries = -1;
        ASSERT_EQ(GildnoteTemplate_Save(nullptr, &fTemplate, "Spring", fBox.c_str(), &entries), 1);
        EXPECT_EQ(entries, 2);
    }
    GildnoteTemplate fTemplate{};
    fs::path fBox;
};

TEST_F(MailTemplateTest, ThirdTemplateFiles)
{
    ASSERT_NO_FATAL_FAILURE(SaveSpring("template001=one\n\ntemplate002=two\n"));
    EXPECT_EQ(fTemplate.fPartCount, 0);  // freed
    EXPECT_EQ(FileBytes(fBox / "MailList.txt"), "template001=one\n\ntemplate002=two\ntemplate003=Spring\n");
    const fs::path folder = fBox / "template003";
    EXPECT_EQ(FileBytes(folder / "MailInfo.txt"),
              "body=body.html\r\nbody_img=cid:part1 a.gif\r\nbody_img=cid:b b.png\r\n");
    EXPECT_EQ(FileBytes(folder / "body.html"), "<html>hi</html>");
    EXPECT_EQ(FileBytes(folder / "a.gif"), "GIF8");
    EXPECT_EQ(FileBytes(folder / "b.png"), "PNG");
}

// A list whose last line has no line feed still gains a line of its own.
TEST_F(MailTemplateTest, ListWithoutItsLastLineFeed)
{
    ASSERT_NO_FATAL_FAILURE(SaveSpring("template001=one\ntemplate002=two"));
    EXPECT_EQ(FileBytes(fBox / "MailList.txt"), "template001=one\ntemplate002=two\ntemplate003=Spring\n");
    EXPECT_EQ(FileBytes(fBox / "template003" / "a.gif"), "GIF8");
}

// File names are reduced to base names inside the template folder; line
// breaks in a title or content id, and names with nothing safe left, are
// refused before the list grows.
TEST_F(MailTemplateTest, NamesStayInsideTheMailBox)
{
    struct Row {
        const char* name;
        const char* title;
        const char* cid;
        const char* fileName;
        const char* savedAs;  // none: refused
    };
    const Row rows[] = {
        {"folder parts", "t", "<x>", "../../evil.gif", "evil.gif"},
        {"backslashes", "t", "<x>", "..\\..\\evil.gif", "evil.gif"},
        {"dot dot", "t", "<x>", "..", nullptr},
        {"empty name", "t", "<x>", "", nullptr},
        {"the index's name", "t", "<x>", "x/MAILINFO.TXT", nullptr},
        {"the body's name", "t", "<x>", "body.html", nullptr},
        {"line in the cid", "t", "<x>\r\nbody=evil.html", "a.gif", nullptr},
        {"line in the title", "t\ntemplate009=x", "<x>", "a.gif", nullptr},
    };
    for (const Row& row : rows) {
        fs::remove_all(fBox);
        Fill(row.cid, row.fileName);
        int32_t entries = -1;
        const int32_t result = GildnoteTemplate_Save(nullptr, &fTemplate, row.title, fBox.c_str(), &entries);
        if (!row.savedAs) {
            EXPECT_EQ(result, 0) << row.name;
            EXPECT_FALSE(fs::exists(fBox / "MailList.txt")) << row.name;
            continue;
        }
        ASSERT_EQ(result, 1) << row.name;
        EXPECT_EQ(FileBytes(fBox / "template001" / row.savedAs), "GIF8") << row.name;
        EXPECT_FALSE(fs::exists(fBox.parent_path() / row.savedAs)) << row.name;
        EXPECT_FALSE(fs::exists(fBox / row.savedAs)) << row.name;
    }
}

// A Japanese name whose character ends in the backslash's byte (0x5C) is
// one name, not a folder and a file: it is written whole, and the index
// names it whole.
TEST_F(MailTemplateTest, DoubleByteNamesAreKeptWhole)
{
    struct Row {
        const char* name;
        const char* fileName;  // CP932
        const char* onDisk;    // UTF-8
    };
    const Row rows[] = {
        {"pair inside", "\x83\x5C\x83\x74\x83\x67.gif", "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.gif"},  // ソフト.gif
        {"pair before the dot", "\x95\x5C.gif", "\xE8\xA1\xA8.gif"},                                   // 表.gif
        {"folder before it", "x/\x95\x5C.gif", "\xE8\xA1\xA8.gif"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(fBox);
        Fill("<x>", row.fileName);
        int32_t entries = -1;
        ASSERT_EQ(GildnoteTemplate_Save(nullptr, &fTemplate, "t", fBox.c_str(), &entries), 1);
        const fs::path folder = fBox / "template001";
        EXPECT_EQ(FileBytes(folder / row.onDisk), "GIF8");
        const std::string base = std::strrchr(row.fileName, '/') ? std::strrchr(row.fileName, '/') + 1 : row.fileName;
        EXPECT_EQ(FileBytes(folder / "MailInfo.txt"),
                  "body=body.html\r\nbody_img=cid:x " + base + "\r\nbody_img=cid:b b.png\r\n");
    }
}

TEST_F(MailTemplateTest, EmptyBodyFails)
{
    ASSERT_TRUE(GildnoteTemplate_AddPart(&fTemplate, "x", 1, "<a>", 0, "a.gif"));
    int32_t entries = -1;
    EXPECT_EQ(GildnoteTemplate_Save(nullptr, &fTemplate, "t", fBox.c_str(), &entries), 0);
    EXPECT_EQ(entries, 0);
    // The entry was added before the folder was written.
    EXPECT_EQ(FileBytes(fBox / "MailList.txt"), "template001=t\n");
}

}  // namespace
