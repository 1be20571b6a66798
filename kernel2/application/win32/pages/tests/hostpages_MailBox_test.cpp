// The mail list and message pages over files in a mail box folder of the
// test's own, the stand-in viewer and the stand-in mail unpacking.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "application/win32/pages/hostpages_MailBox.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// The texts alone, since these tests look neither at the flags nor at the caption. SetUp empties
// the list.
std::vector<std::string> gBoxes;
int32_t RecordBox(void*, const char* text, const char*, int32_t)
{
    gBoxes.push_back(text);
    return 1;
}

// A decorated-mail template with the subject and a body of its own.
std::string RelatedTemplate(const std::string& subject)
{
    return "MIME-Version: 1.0\r\nSubject: " + subject +
           "\r\nContent-Type: multipart/related; boundary=B\r\n\r\n--B\r\nContent-Type: text/html\r\n\r\nbody\r\n--B--\r\n";
}

std::string Part(const TClipaViewer* viewer, int32_t part)
{
    // A part never set and a part set to nothing both read as an empty string, so tests can check
    // that a part is blank without caring which it is.
    return viewer->fParts[part] ? std::string(viewer->fParts[part], size_t(viewer->fPartLengths[part])) : std::string();
}

// Gives each test a documents folder with an empty mail box in it, recorded message boxes and a
// viewer. Message pages are drawn into the fixture's viewer, while opening a template uses one
// kept in MailBox_State.
class MailBoxTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        char pattern[] = "/tmp/k2mailXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDocuments = pattern;
        // The box has a fixed name below the documents folder. The slash at the end lets Write and
        // Read simply append a name.
        fBox = fDocuments + "/TVXnxHTLMSimTmp/";
        ::mkdir(fBox.c_str(), 0700);
        KernelHostCore_SetDocumentsFolder(fDocuments.c_str());
        // Static, because only its address is passed on and the table is used long after SetUp has
        // returned.
        static const TKernelHostWndServices services{nullptr, RecordBox, nullptr};
        KernelHostWnd_SetServices(&services);
        gBoxes.clear();
        fViewer = ClipaViewer_New();
        ASSERT_NE(fViewer, nullptr);
    }
    void TearDown() override
    {
        ClipaViewer_Delete(fViewer);
        MailBox_Close();
        *MailBox_State() = TMailBoxState{};
        // The cleared state would say 0, which is the index of the first entry. The value -1
        // stands for no message chosen. Closing comes before the clearing, because the state holds
        // the viewer pointer that closing needs.
        MailBox_State()->fCurrent = -1;
        KernelHostWnd_SetServices(nullptr);
        KernelHostCore_SetDocumentsFolder("");
        std::system(("rm -rf " + fDocuments).c_str());
        Tova2MemoryTest::TearDown();
    }
    void Write(const std::string& name, const std::string& text)
    {
        // Names are relative to the box, so "../t.eml" lands beside it in the documents folder.
        // Only the last folder of the path is made, and one that exists already is left as it is,
        // so a name may go one new level deep.
        const std::string path = fBox + name;
        const size_t slash = path.rfind('/');
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    std::string Read(const std::string& name)
    {
        // A file that is not there reads as an empty string. The loop tests the pointer before
        // each read, and the close is skipped for the same reason.
        FILE* file = std::fopen((fBox + name).c_str(), "rb");
        std::string text;
        char block[256];
        for (size_t n = 0; file && (n = std::fread(block, 1, sizeof block, file)) > 0;)
            text.append(block, n);
        if (file)
            std::fclose(file);
        return text;
    }
    // One message "m" whose info file is the text given.
    int32_t ShowMessage(const std::string& info)
    {
        // Both files are written anew on each call and the list is read again, so a test can show
        // several messages in a row without clearing the box.
        Write("MailList.txt", "m=subject\r\n");
        Write("m/MailInfo.txt", info);
        EXPECT_EQ(MailBox_ReadList(), 1);
        char folder[1024];
        EXPECT_TRUE(MailBox_Folder(folder, sizeof folder));
        // The message is entry 0 of the list. The third argument picks the kind of page: 0 for a
        // list entry, 3 for the signature and 4 for the preamble.
        return MailBox_ShowMessage(fViewer, 0, 0, folder);
    }
    std::string fDocuments;
    std::string fBox;
    TClipaViewer* fViewer = nullptr;
};

TEST_F(MailBoxTest, TheListPageNumbersAndLinksEveryEntry)
{
    std::string list;
    for (int i = 1; i <= 10; ++i)
        list += "key" + std::to_string(i) + "=subject " + std::to_string(i) + "\r\n";
    // Lines without an equals sign or without a key are dropped and use up no number, so the first
    // entry is key1. A key with an empty subject is kept, which makes 10 + 1 = 11 entries.
    Write("MailList.txt", "no equals sign\r\n=no key\r\n" + list + "empty=\r\n");
    ASSERT_EQ(MailBox_ReadList(), 1);
    ASSERT_EQ(MailBox_State()->fEntryCount, 11);
    EXPECT_STREQ(MailBox_State()->fEntries[0].fKey, "key1");
    MailBox_ShowList(fViewer);
    EXPECT_EQ(Part(fViewer, 0),
              "<html><head><title></title></head><body>HTML\xD2\xB0\xD9<br>\x8E\xF3\x90M\xD2\xAF\xBE\xB0\xBC\xDE"
              "\x88\xEA\x97\x97</body></html>");
    // The body part holds no page here, but its kind is still set. Kind 7 is plain text and 0 is
    // HTML, as the message tests show.
    EXPECT_EQ(fViewer->fPartKinds[2], 7);
    const std::string page = Part(fViewer, 1);
    // The printed number starts at 001 while the link counts from 0, so 001 goes with nxmail:0 and
    // 010 with nxmail:9. A search from the end limited to position 0 finds the text only at the
    // very start.
    EXPECT_EQ(page.rfind("<html><head><title></title></head><body><hr><pre>001.<a href=\"nxmail:0\">subject 1</a>\n", 0), 0u);
    EXPECT_NE(page.find("\n010.<a href=\"nxmail:9\">subject 10</a>\n"), std::string::npos);
    EXPECT_NE(page.find("\n011.<a href=\"nxmail:10\">\x81\x69\x96\xB3\x91\xE8\x81\x6A</a>\n"), std::string::npos)
        << "an empty subject is untitled";
    const std::string end =
        "</a>\n</pre><hr><center>[<a href=\"mailmenu:0\">\xD2\xB0\xD9\xD2\xC6\xAD\xB0\x82\xC9\x96\xDF\x82\xE9</a>]"
        "</center></body></html>";
    // Stops the test when the page is shorter than its expected end. The subtraction below would
    // wrap around, and substr would throw.
    ASSERT_GT(page.size(), end.size());
    EXPECT_EQ(page.substr(page.size() - end.size()), end);
}

TEST_F(MailBoxTest, AMissingListFileShowsNothing)
{
    // The box folder exists here and only the list file is absent. That gives result 0 and no
    // entries.
    EXPECT_EQ(MailBox_ReadList(), 0);
    EXPECT_EQ(MailBox_State()->fEntryCount, 0);
}

TEST_F(MailBoxTest, TheMessagePageTakesItsPartsAndPictures)
{
    Write("m/head.htm", "<h>head</h>");
    Write("m/body.HTML", "<b>body</b>");
    Write("m/foot.htm", "<f>foot</f>");
    // Sixteen bytes, the size against which the counts in the info lines below are measured.
    Write("m/a.gif", "GIF89a0123456789");
    Write("m/b.png", "PNG");
    Write("m/c.bmp", "BM");
    Write("m/d.jpg", "JPEG");
    Write("m/i.gif", "ICON");
    // Keys are read without regard to case, and a line without an equals sign is passed over. A
    // picture line gives an id, a file name and either no counts or two. With 16 bytes, a first
    // count of 10 leaves 6, and 0 leaves all 16. A count of 17 is more than the file has, so the
    // picture is dropped, as is one with a single count. A count of -1 reaches the viewer as
    // length -1.
    ASSERT_EQ(ShowMessage("header=head.htm\r\nBODY=body.HTML\r\nfooter=foot.htm\r\nno line\r\n"
                          "header_img=h1 b.png\r\nfooter_img=f1 c.bmp\r\nheader_icon=hi i.gif\r\nfooter_icon=fi d.jpg\r\n"
                          "body_img=cut a.gif 10 0\r\nbody_img=open a.gif -1 0\r\nbody_img=whole a.gif 0 0\r\n"
                          "body_img=short a.gif 3\r\nbody_img=plain a.gif\r\nbody_img=beyond a.gif 17 0\r\n"),
              1);
    EXPECT_EQ(MailBox_State()->fCurrent, 0);
    EXPECT_EQ(Part(fViewer, 0), "<h>head</h>");
    EXPECT_EQ(Part(fViewer, 2), "<b>body</b>");
    EXPECT_EQ(fViewer->fPartKinds[2], 0) << "HTML in capitals is HTML";
    EXPECT_EQ(Part(fViewer, 1), "<f>foot</f>");
    struct TRow {
        int32_t part;
        const char* id;
        int32_t kind;
        // The marker is -2 because -1 is a real length, the one the "open" picture is added with.
        int32_t length;  // -2: not added
        int32_t icon;
    };
    // The kind follows the file's extension: 1 for gif, 2 for jpg, 3 for png and 5 for bmp. The
    // last column tells pictures from an icon line, which are flagged 1, from the others.
    static constexpr TRow kRows[] = {
        {0, "h1", 3, 3, 0},     {1, "f1", 5, 2, 0},      {0, "hi", 1, 4, 1},     {1, "fi", 2, 4, 1},
        {2, "cut", 1, 6, 0},    {2, "open", 1, -1, 0},   {2, "whole", 1, 16, 0}, {2, "short", 0, -2, 0},
        {2, "plain", 1, 16, 0}, {2, "beyond", 0, -2, 0},
    };
    for (const TRow& row : kRows) {
        const TClipaViewerItem* item = ClipaViewer_FindData(fViewer, row.part, row.id);
        if (row.length == -2) {
            EXPECT_EQ(item, nullptr) << row.id;
            continue;
        }
        ASSERT_NE(item, nullptr) << row.id;
        EXPECT_EQ(item->fKind, row.kind) << row.id;
        EXPECT_EQ(item->fLength, row.length) << row.id;
        EXPECT_EQ(item->fIcon, row.icon) << row.id;
    }
}

TEST_F(MailBoxTest, APictureIdWithoutCountsIsCutTo260Characters)
{
    Write("m/a.gif", "GIF");
    // Forty characters more than are kept, so looking up the full id must fail and looking up its
    // first 260 characters must succeed.
    const std::string id(300, 'i');
    ASSERT_EQ(ShowMessage("body_img=" + id + " a.gif\r\n"), 1);
    EXPECT_EQ(ClipaViewer_FindData(fViewer, 2, id.c_str()), nullptr);
    EXPECT_NE(ClipaViewer_FindData(fViewer, 2, id.substr(0, 260).c_str()), nullptr);
}

TEST_F(MailBoxTest, TheBodyKindFollowsItsExtension)
{
    struct TRow {
        const char* name;
        int32_t kind;
    };
    // Only the text after the last dot decides, in either letter case: b.x.htm is HTML and
    // b.htm.txt is not. A name without any dot is plain text.
    static constexpr TRow kRows[] = {{"b.htm", 0},  {"b.html", 0}, {"b.XHTML", 0}, {"b.xhtm", 0},
                                     {"b.txt", 7},  {"b", 7},      {"b.x.htm", 0}, {"b.htm.txt", 7}};
    for (const TRow& row : kRows) {
        Write(std::string("m/") + row.name, "text");
        // The viewer is the same in every round, so showing a message must replace both the body
        // and the kind left by the round before.
        ASSERT_EQ(ShowMessage(std::string("body=") + row.name + "\r\n"), 1) << row.name;
        EXPECT_EQ(Part(fViewer, 2), "text") << row.name;
        EXPECT_EQ(fViewer->fPartKinds[2], row.kind) << row.name;
    }
}

TEST_F(MailBoxTest, InfoFileNamesStayInsideTheMessageFolder)
{
    struct TRow {
        const char* name;
        bool inside;
    };
    // The rule allows only a bare file name. Either kind of slash is refused, so sub/x.txt fails
    // even though it lies below the message folder. The second name holds the byte 5C, a backslash
    // on its own, but here it is the second half of a double-byte character.
    static constexpr TRow kRows[] = {{"body.txt", true},       {"\x95\x5C.txt", true}, {"..", false},
                                     {".", false},             {"../m2/secret.txt", false}, {"..\\m2\\secret.txt", false},
                                     {"/etc/hostname", false}, {"C:\\secret.txt", false}, {"sub/x.txt", false},
                                     {"", false}};
    for (const TRow& row : kRows)
        EXPECT_EQ(MailBox_NameStaysInside(row.name, int32_t(std::strlen(row.name))), row.inside) << row.name;
    // The other message's file and a file of the box itself stay unread.
    Write("m2/secret.txt", "secret");
    // These files really exist, so an empty part below means that the name was refused and not
    // that the file was missing.
    Write("secret.txt", "secret");
    Write("m/\xE8\xA1\xA8.txt", "own");  // the file system's name of CP932 95 5C
    // A refused name costs only its own line. The message is still shown with the body it may
    // read, so the result stays 1.
    ASSERT_EQ(ShowMessage("header=../m2/secret.txt\r\nfooter=..\\secret.txt\r\nbody=\x95\x5C.txt\r\n"
                          "body_img=p ../secret.txt\r\n"),
              1);
    EXPECT_EQ(Part(fViewer, 0), "");
    EXPECT_EQ(Part(fViewer, 1), "");
    EXPECT_EQ(Part(fViewer, 2), "own") << "a trail byte 0x5C is no separator";
    EXPECT_EQ(ClipaViewer_FindData(fViewer, 2, "p"), nullptr);
}

TEST_F(MailBoxTest, EntryKeysThatLeaveTheBoxAreNotShown)
{
    // An entry's key serves as the name of its folder, so a key of two dots would lead out of the
    // box. The entry is listed all the same and is refused only when it is to be shown.
    Write("MailList.txt", "..=up\r\n");
    Write("MailInfo.txt", "body=MailList.txt\r\n");
    ASSERT_EQ(MailBox_ReadList(), 1);
    char folder[1024];
    ASSERT_TRUE(MailBox_Folder(folder, sizeof folder));
    EXPECT_EQ(MailBox_ShowMessage(fViewer, 0, 0, folder), 0);
}

TEST_F(MailBoxTest, ShowFallsBackToTheList)
{
    Write("MailList.txt", "m=one\r\nempty=two\r\n");
    Write("m/MailInfo.txt", "body=b.txt\r\n");
    Write("m/b.txt", "message");
    Write("empty/MailInfo.txt", "");
    ASSERT_EQ(MailBox_ReadList(), 1);
    // Shows a real message first, so that the body holds text. The empty body expected in the rows
    // below then proves that the list page clears it.
    MailBox_Show(fViewer, 0);
    EXPECT_EQ(Part(fViewer, 2), "message");
    struct TRow {
        const char* name;
        int32_t index;
    };
    // An index past the entries, a negative one and an entry whose info file is empty all end at
    // the list. With two entries the valid indexes are 0 and 1, so 2 is the first one beyond.
    static constexpr TRow kRows[] = {{"list index", 10000}, {"empty info file", 1}, {"no such entry", 2}, {"negative", -1}};
    for (const TRow& row : kRows) {
        MailBox_Show(fViewer, row.index);
        EXPECT_NE(Part(fViewer, 1).find("nxmail:1\">two</a>"), std::string::npos) << row.name;
        EXPECT_EQ(Part(fViewer, 2), "") << row.name;
    }
}

TEST_F(MailBoxTest, SignatureAndPreambleLieInTheBoxItself)
{
    Write("SignatureDataInfo.txt", "body=sig.txt\r\n");
    Write("PreambleDataInfo.txt", "body=pre.htm\r\n");
    Write("sig.txt", "signature");
    Write("pre.htm", "preamble");
    char folder[1024];
    ASSERT_TRUE(MailBox_Folder(folder, sizeof folder));
    // No list has been read and index 99 names no entry, which shows that kinds 3 and 4 do not use
    // the index. Their info files and the files these name lie in the box folder itself.
    ASSERT_EQ(MailBox_ShowMessage(fViewer, 99, 3, folder), 1);
    EXPECT_EQ(Part(fViewer, 2), "signature");
    ASSERT_EQ(MailBox_ShowMessage(fViewer, 99, 4, folder), 1);
    EXPECT_EQ(Part(fViewer, 2), "preamble");
    EXPECT_EQ(fViewer->fPartKinds[2], 0);
}

TEST_F(MailBoxTest, PreviewModeReadsTheEditorsFiles)
{
    Write("m/head.htm", "head");
    Write("m/MailEditorPreview.htm", "preview html");
    Write("m/MailEditorPreview.txt", "preview text");
    // The body named here does not exist and the header does, yet the header stays out and the
    // body comes from the editor's own file. In preview neither line has an effect on the page.
    Write("m/MailInfo.tmp", "header=head.htm\r\nbody=other.htm\r\n");
    struct TRow {
        int32_t format;
        const char* body;
    };
    // The format picks the file: 0 reads the .htm and 7 the .txt. Any other value, such as 5,
    // leaves the body empty while the message still counts as shown.
    static constexpr TRow kRows[] = {{0, "preview html"}, {7, "preview text"}, {5, ""}};
    for (const TRow& row : kRows) {
        MailBox_State()->fPreview = tova_true;
        MailBox_State()->fPreviewFormat = row.format;
        ASSERT_EQ(ShowMessage("body=none.htm\r\n"), 1) << "MailInfo.txt is not read";
        EXPECT_EQ(Part(fViewer, 0), "") << "no header in preview";
        EXPECT_EQ(Part(fViewer, 2), row.body) << row.format;
        // Without a body there is no kind to compare, so the row for format 5 stops at the empty
        // text.
        if (row.body[0]) {
            EXPECT_EQ(fViewer->fPartKinds[2], row.format);
        }
    }
}

TEST_F(MailBoxTest, TemplatesAreCheckedForSizeAndShown)
{
    // Makes a template of exactly the given size by filling a padding header, so the file size and
    // the body size can be varied apart. The size must be at least that of the head and tail
    // together, as the difference is unsigned.
    auto make = [](size_t size, size_t body, const std::string& subject = "s") {
        std::string head = "MIME-Version: 1.0\r\nSubject: " + subject +
                           "\r\nContent-Type: multipart/related; boundary=B\r\nX-Pad: ";
        std::string tail = "\r\n\r\n--B\r\nContent-Type: text/html\r\n\r\n" + std::string(body, 'b') + "\r\n--B--\r\n";
        return head + std::string(size - head.size() - tail.size(), 'p') + tail;
    };
    struct TRow {
        const char* name;
        std::string text;
        int32_t result;
        const char* message;
    };
    // A file may have 20480 bytes but not 20481. The content counts as twice the body, so 5000
    // characters reach 10000 and pass, and 5001 make 10002 and fail. Those two files have 12000
    // bytes, well under the first limit, so only the content can decide.
    const TRow kRows[] = {
        {"20480 bytes", make(20480, 10), 0, "Loaded the Gildnote template."},
        {"20481 bytes", make(20481, 10), -1, "Exceeds the maximum size."},
        {"content of 10000", make(12000, 5000), 0, "Loaded the Gildnote template."},
        {"content of 10002", make(12000, 5001), -1, "Exceeds the maximum content size."},
        {"no mail", "hello", -1, "Could not load the Gildnote template."},
    };
    // A file that cannot be read fails without a message, unlike one that is read and refused.
    EXPECT_EQ(MailBox_OpenTemplate((fDocuments + "/none.eml").c_str(), "loc"), -1) << "an unreadable file";
    EXPECT_TRUE(gBoxes.empty());
    for (const TRow& row : kRows) {
        Write("../t.eml", row.text);
        gBoxes.clear();
        KernelHostCore_PageReportAddText("");
        EXPECT_EQ(MailBox_OpenTemplate((fDocuments + "/t.eml").c_str(), "http://mail/t"), row.result) << row.name;
        const bool shown = row.result == 0;
        EXPECT_EQ(MailBox_State()->fShown, shown) << row.name;
        // Success is told through the page report and refusal through a message box, so each
        // branch also makes sure that the other way was not used or not needed.
        if (shown) {
            EXPECT_TRUE(gBoxes.empty()) << row.name;
            EXPECT_STREQ(KernelHostCore_PageReportText(), row.message);
            EXPECT_STREQ(KernelHostWnd_CurrentURL(), "http://mail/t");
            EXPECT_STREQ(MailBox_State()->fViewer->fRootURL, "http:///");
            EXPECT_TRUE(MailBox_State()->fViewer->fImages);
        } else {
            ASSERT_EQ(gBoxes.size(), 1u) << row.name;
            EXPECT_EQ(gBoxes[0], row.message);
        }
        // Closed after refusals too, so that a template shown by one row cannot make the next one
        // look shown.
        MailBox_Close();
    }
}

TEST_F(MailBoxTest, ATemplateOpenedWithoutMemoryShowsNothing)
{
    // Stored beside the box and not in it, so that emptying the box in each round leaves the
    // template in place.
    Write("../t.eml", RelatedTemplate("s"));
    int32_t result = 0;
    Tova2FailEachAllocation(
        [&] {
            // Each round starts with an empty box. The list is expected to hold the single line
            // for template001, which an entry left from an earlier round would spoil. The star is
            // expanded by the shell that system starts.
            std::system(("rm -rf " + fBox + "*").c_str());
            result = MailBox_OpenTemplate((fDocuments + "/t.eml").c_str(), "loc");
            MailBox_Close();
            // Tells the helper whether this round succeeded, which decides which of the checks
            // below applies to it.
            return result == 0;
        },
        [&] {
            EXPECT_EQ(result, -1);
            EXPECT_FALSE(MailBox_State()->fShown);
        },
        // The template is stored; a message page that cannot be read in
        // full gives way to the list page.
        [&] { EXPECT_EQ(Read("MailList.txt"), "template001=s\r\n"); });
}

TEST_F(MailBoxTest, ATemplateLargerThanMemoryIsRefusedForItsSize)
{
    // Sparse: no disk is used for its nine megabytes.
    const std::string path = fDocuments + "/huge.eml";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Lengthens the empty file to 9 * 1048576 = 9437184 bytes without writing any data.
    ASSERT_EQ(ftruncate(fileno(file), 9 << 20), 0);
    std::fclose(file);
    EXPECT_EQ(MailBox_OpenTemplate(path.c_str(), "loc"), -1);
    ASSERT_EQ(gBoxes.size(), 1u);
    // The size message must appear. A silent -1 would mean that the file was treated as one that
    // cannot be read.
    EXPECT_EQ(gBoxes[0], "Exceeds the maximum size.");
}

TEST_F(MailBoxTest, TemplateSubjectsAreCutToTwentyBytes)
{
    struct TRow {
        std::string subject;
        std::string kept;
    };
    // The limit counts bytes but does not cut a character in half. After 18 letters a two-byte
    // character fits exactly, 18 + 2 = 20. After 19 it would reach 21, so it is dropped whole and
    // 19 bytes remain. An empty subject is stored as the untitled text.
    const TRow kRows[] = {
        {std::string(30, 's'), std::string(20, 's')},
        {std::string(18, 's') + "\x88\xEA" "t", std::string(18, 's') + "\x88\xEA"},
        {std::string(19, 's') + "\x88\xEA", std::string(19, 's')},
        {"", "\x96\xB3\x91\xE8"},
    };
    for (const TRow& row : kRows) {
        // Empties the box so that the template just opened is the only entry, and entry 0 is the
        // one to look at.
        std::system(("rm -rf " + fBox + "*").c_str());
        Write("../t.eml", RelatedTemplate(row.subject));
        ASSERT_EQ(MailBox_OpenTemplate((fDocuments + "/t.eml").c_str(), "loc"), 0) << row.subject;
        ASSERT_EQ(MailBox_State()->fEntryCount, 1);
        EXPECT_EQ(std::string(MailBox_State()->fEntries[0].fSubject), row.kept);
        MailBox_Close();
    }
}

TEST_F(MailBoxTest, CutsSplitAtTheDelimiter)
{
    struct TRow {
        const char* text;
        const char* delimiter;
        int32_t mode;
        bool exact;
        const char* token;
        const char* rest;
    };
    // Mode 1 drops the delimiter, mode 2 leaves it on the token and mode 0 leaves it at the front
    // of the rest. Without an exact match letter case is ignored, so "x" already cuts at the "X".
    // When the delimiter is not found, the whole text is the token and nothing remains.
    static constexpr TRow kRows[] = {
        {"key=value", "=", 1, true, "key", "value"},     {"key=value", "=", 2, true, "key=", "value"},
        {"key=value", "=", 0, true, "key", "=value"},    {"aXbxc", "x", 1, true, "aXb", "c"},
        {"aXbxc", "x", 1, false, "a", "bxc"},            {"no delimiter", "=", 1, true, "no delimiter", ""},
        {"a\r\nb\r\n", "\r\n", 1, true, "a", "b\r\n"},
    };
    for (const TRow& row : kRows) {
        TMailCursor cursor{row.text, int32_t(std::strlen(row.text))};
        // The cursor is changed in place to what follows the cut, so repeated calls walk through a
        // text piece by piece.
        const TMailCursor token = MailBox_CutAtText(&cursor, row.delimiter, row.mode, row.exact);
        EXPECT_EQ(std::string(token.fText, size_t(token.fLength)), row.token) << row.text << row.mode;
        EXPECT_EQ(std::string(cursor.fText, size_t(cursor.fLength)), row.rest) << row.text << row.mode;
    }
    struct TLastRow {
        const char* text;
        int32_t mode;
        const char* head;
        const char* tail;
    };
    // The modes do not mean the same as in MailBox_CutAtText. Here 3 drops the delimiter, 1 keeps
    // it on the head and 0 leaves it on the tail. The cut is at the last dot, so a.b.gif splits
    // into a.b and gif.
    static constexpr TLastRow kLast[] = {{"a.b.gif", 3, "a.b", "gif"},
                                         {"a.b.gif", 1, "a.b.", "gif"},
                                         {"a.b.gif", 0, "a.b", ".gif"},
                                         {"none", 3, "none", ""}};
    for (const TLastRow& row : kLast) {
        TMailCursor cursor{row.text, int32_t(std::strlen(row.text))};
        const TMailCursor head = MailBox_CutAtLastChar(&cursor, '.', row.mode);
        EXPECT_EQ(std::string(head.fText, size_t(head.fLength)), row.head) << row.mode;
        EXPECT_EQ(std::string(cursor.fText, size_t(cursor.fLength)), row.tail) << row.mode;
    }
    // Positions count from 0: "Header_" takes up 0 to 6, so the match starts at 7. The result -1
    // stands for not found, and also for a search text longer than the text itself and for a null
    // text, whatever length is given with it.
    EXPECT_EQ(MailBox_FindNoCase("Header_IMG=x", 12, "img", 3), 7);
    EXPECT_EQ(MailBox_FindCharNoCase("abC", 3, 'c'), 2);
    EXPECT_EQ(MailBox_FindLastCharNoCase("a.b.c", 5, '.'), 3);
    EXPECT_EQ(MailBox_FindNoCase("abc", 3, "abcd", 4), -1);
    EXPECT_EQ(MailBox_FindLastCharNoCase(nullptr, 3, '.'), -1);
}

}  // namespace
