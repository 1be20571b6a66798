// Received mail templates written as files into a mail box folder of the
// test's own and read back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "application/win32/pages/hostpages_MailBox.h"
#include "application/win32/pages/hostpages_MailTemplate.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// headers holds whole lines that end in CRLF, without the blank line that closes them, since
// Message adds that one. body goes in as it stands, so an encoded part has to be encoded by the
// caller.
struct TPartText {
    std::string headers;
    std::string body;
};

// Builds a whole multipart/related mail: the caller's top headers, an HTML root as the first part,
// then the given parts in order. headers must be empty or end in CRLF, because the Content-Type
// line is joined straight onto it.
std::string Message(const std::string& headers, const std::string& root, const std::vector<TPartText>& parts)
{
    std::string text = headers + "Content-Type: multipart/related; boundary=\"B\"\r\n\r\n--B\r\n"
                                 "Content-Type: text/html\r\n\r\n" + root + "\r\n";
    // The CRLF after a body belongs to the next boundary line and not to the data, so a body of
    // "GIF89a" is read back as 6 bytes.
    for (const TPartText& part : parts)
        text += "--B\r\n" + part.headers + "\r\n" + part.body + "\r\n";
    return text + "--B--\r\n";
}

// The valid mail that most tests start from. Its subject "hello" is also the default title of
// Save, so both show up as "hello" in the checks.
std::string Template(const std::vector<TPartText>& parts, const std::string& root = "<img src=cid:p1>")
{
    return Message("MIME-Version: 1.0\r\nSubject: hello\r\n", root, parts);
}

// The id is written as given, so the caller decides whether it has angle brackets. The name is
// always quoted, which lets rows with a space or an empty name reach the parser as one value.
TPartText Picture(const std::string& id, const std::string& name, const std::string& body = "GIF89a")
{
    return {"Content-Type: image/gif; name=\"" + name + "\"\r\nContent-ID: " + id + "\r\n", body};
}

class MailTemplateTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so everything the fixture allocates and
        // frees lies inside the base's span.
        Tova2MemoryTest::SetUp();
        // mkdtemp replaces the X's in place, so this has to be a writable array, and fDocuments
        // may be taken from it only after the call.
        char pattern[] = "/tmp/k2tmplXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDocuments = pattern;
        // The same folder is held twice: fBox is the path the test itself opens files with, and
        // fFolder is the form the mail box code reports and takes. The trailing slash matters
        // because Write and Read simply append a name.
        fBox = fDocuments + "/TVXnxHTLMSimTmp/";
        KernelHostCore_SetDocumentsFolder(fDocuments.c_str());
        ASSERT_TRUE(MailBox_Folder(fFolder, sizeof fFolder));
    }
    void TearDown() override
    {
        // Runs after each test, also where the test has already freed the template or never filled
        // it. The zeroed start value of fTemplate and the emptying by MailTemplate_Free make the
        // repeated call fine.
        MailTemplate_Free(&fTemplate);
        MailBox_Close();
        KernelHostCore_SetDocumentsFolder("");
        std::system(("rm -rf " + fDocuments).c_str());
        Tova2MemoryTest::TearDown();
    }
    // Creates or replaces a file below the box. The name may hold one subfolder, as in
    // "template001/skip.gif". Results of mkdir are ignored because the folders often exist
    // already. The box folder is made first, as even "../t.eml" resolves only through an existing
    // one.
    void Write(const std::string& name, const std::string& text)
    {
        const std::string path = fBox + name;
        ::mkdir(fBox.c_str(), 0700);
        ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0700);
        FILE* file = std::fopen(path.c_str(), "wb");
        // A fatal assertion leaves only this helper, not the calling test, which goes on and fails
        // at its later checks.
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    // Gives the whole file, or "<missing>" when it cannot be opened, so that a check can tell an
    // absent file from an empty one.
    std::string Read(const std::string& name)
    {
        FILE* file = std::fopen((fBox + name).c_str(), "rb");
        if (!file)
            return "<missing>";
        std::string text;
        char block[512];
        // Appends exactly the count that was read, so zero bytes are kept; a count of 0 ends the
        // loop.
        for (size_t n = 0; (n = std::fread(block, 1, sizeof block, file)) > 0;)
            text.append(block, n);
        std::fclose(file);
        return text;
    }
    int32_t Save(const std::string& message, const char* title = "hello")
    {
        // A failed parse gives -1, apart from the 0 of a refused save. A test that expects 0
        // therefore also shows that the mail was parsed and that the save turned it down.
        if (!ParseMailTemplate(message.data(), &fTemplate, int32_t(message.size())))
            return -1;
        return SaveMailTemplate(&fTemplate, fFolder, title, &fIndex);
    }
    std::string fDocuments;
    std::string fBox;
    char fFolder[1024] = {};
    CMailTemplate fTemplate{};
    // Zero-based position of the saved template in the list: template003 gives 2. It starts at -1,
    // which no saved template has.
    int32_t fIndex = -1;
};

TEST_F(MailTemplateTest, ATemplateIsParsedIntoItsRootAndParts)
{
    // The first part has its name in Content-Type and an id; the second has its name in
    // Content-Disposition, base64 data and no id. The missing id must come back as an empty
    // string, not as null.
    const std::string text = Template({Picture("<p1@x>", "a.gif"),
                                       {"Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
                                        "Content-Disposition: inline; filename=\"b.png\"\r\n",
                                        "aGVsbG8="}});
    ASSERT_EQ(ParseMailTemplate(text.data(), &fTemplate, int32_t(text.size())), 1);
    EXPECT_EQ(std::string(fTemplate.fRootBody, size_t(fTemplate.fRootBodyLength)), "<img src=cid:p1>");
    EXPECT_STREQ(fTemplate.fSubject, "hello");
    ASSERT_EQ(fTemplate.fPartCount, 2);
    const CMailTemplatePart& gif = fTemplate.fParts[0];
    EXPECT_EQ(std::string(reinterpret_cast<char*>(gif.fData), size_t(gif.fLength)), "GIF89a");
    EXPECT_STREQ(gif.fContentId, "<p1@x>");
    EXPECT_STREQ(gif.fFileName, "a.gif");
    const CMailTemplatePart& png = fTemplate.fParts[1];
    EXPECT_EQ(std::string(reinterpret_cast<char*>(png.fData), size_t(png.fLength)), "hello") << "decoded";
    EXPECT_STREQ(png.fFileName, "b.png");
    EXPECT_STREQ(png.fContentId, "");
    EXPECT_NE(gif.fType, png.fType);
    // Parsed into the template that is still filled from above, so the parser has to replace the
    // earlier contents. Of the 300 characters given, 256 are kept for the id and for the name.
    const std::string longer = Template({Picture(std::string(300, 'i'), std::string(300, 'n'))});
    ASSERT_EQ(ParseMailTemplate(longer.data(), &fTemplate, int32_t(longer.size())), 1);
    EXPECT_EQ(std::string(fTemplate.fParts[0].fContentId), std::string(256, 'i'));
    EXPECT_EQ(std::string(fTemplate.fParts[0].fFileName), std::string(256, 'n'));
}

TEST_F(MailTemplateTest, OnlyVersionOneRelatedMessagesAreTemplates)
{
    struct TRow {
        const char* name;
        std::string text;
        int32_t result;
    };
    // Each refused row departs from the valid mail in one respect. "1.0x" shows that the whole
    // version value counts and not just its beginning.
    const TRow kRows[] = {
        {"as it should be", Template({}), 1},
        {"case ignored", Message("Mime-Version: 1.0\r\n", "x", {}), 1},
        {"version 1.1", Message("MIME-Version: 1.1\r\n", "x", {}), 0},
        {"version 1.0 and more", Message("MIME-Version: 1.0x\r\n", "x", {}), 0},
        {"no version", Message("", "x", {}), 0},
        {"mixed", "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\nx\r\n--B--\r\n", 0},
        {"no multipart", "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\nx", 0},
    };
    for (const TRow& row : kRows) {
        EXPECT_EQ(ParseMailTemplate(row.text.data(), &fTemplate, int32_t(row.text.size())), row.result) << row.name;
        if (row.result == 0) {
            // A refusal must leave nothing behind, neither a root body nor parts.
            EXPECT_EQ(fTemplate.fRootBody, nullptr) << row.name;
            EXPECT_EQ(fTemplate.fPartCount, 0) << row.name;
        }
        MailTemplate_Free(&fTemplate);
    }
}

TEST_F(MailTemplateTest, TheNextTemplateGetsTheNextNumberAndItsFiles)
{
    // The blank line between the entries must neither count as an entry nor be lost when the list
    // is written again: two entries lead to number 003.
    Write("MailList.txt", "template001=one\r\n\r\ntemplate002=two\r\n");
    ASSERT_EQ(Save(Template({Picture("<p1@x>", "a.gif"), Picture("p2", "b.gif", "GIF87a")}), "three"), 1);
    EXPECT_EQ(fIndex, 2);
    EXPECT_EQ(Read("MailList.txt"), "template001=one\r\n\r\ntemplate002=two\r\ntemplate003=three\r\n");
    // The angle brackets are dropped in the info file, so "<p1@x>" becomes cid:p1@x, while "p2",
    // which has none, stays as it is.
    EXPECT_EQ(Read("template003/MailInfo.txt"), "body=body.html\r\nbody_img=cid:p1@x a.gif\r\nbody_img=cid:p2 b.gif\r\n");
    EXPECT_EQ(Read("template003/body.html"), "<img src=cid:p1>");
    EXPECT_EQ(Read("template003/a.gif"), "GIF89a");
    EXPECT_EQ(Read("template003/b.gif"), "GIF87a");
    EXPECT_EQ(fTemplate.fPartCount, 0) << "the parts are freed after the save";
}

TEST_F(MailTemplateTest, AListWithoutItsLastLineEndGetsTheNewLineOnItsOwn)
{
    // Without a line end after "one", a plain append would give
    // "template001=onetemplate002=hello". The save has to put a CRLF in between first.
    Write("MailList.txt", "template001=one");
    ASSERT_EQ(Save(Template({})), 1);
    EXPECT_EQ(Read("MailList.txt"), "template001=one\r\ntemplate002=hello\r\n");
    EXPECT_EQ(Read("template002/body.html"), "<img src=cid:p1>");
}

TEST_F(MailTemplateTest, AnEmptyRootBodyFailsAfterTheInfoFile)
{
    // The order of writing shows here: the list line and the body line of the info file are
    // already on disk when the empty root stops the save. The picture gets neither a body_img line
    // nor a file.
    ASSERT_EQ(Save(Template({Picture("p", "a.gif")}, "")), 0);
    EXPECT_EQ(Read("MailList.txt"), "template001=hello\r\n");
    EXPECT_EQ(Read("template001/MailInfo.txt"), "body=body.html\r\n");
    EXPECT_EQ(Read("template001/a.gif"), "<missing>");
}

TEST_F(MailTemplateTest, NamesThatWouldLeaveTheFolderAreRefusedBeforeAnyWrite)
{
    struct TRow {
        const char* id;
        const char* name;
    };
    // The first rows would leave the folder or name a drive, and two clash with files the save
    // writes itself, whatever the case. A space would split the fields of an info line, in a name
    // as well as in an id. The doubled escape leaves two backslashes in the mail, which a quoted
    // MIME value reads as one.
    static constexpr TRow kRows[] = {
        {"p", "../x"},     {"p", ".."},       {"p", "MailInfo.txt"}, {"p", "BODY.HTML"}, {"p", "sub\\\\x"},
        {"p", "c:x"},      {"p", "a b.gif"},  {"p", ""},             {"a b", "a.gif"},
    };
    for (const TRow& row : kRows) {
        // A good picture comes first, so a save that checked each part only as it wrote it would
        // already have left files. The list must still be missing afterwards, hence all parts are
        // checked before the first write.
        EXPECT_EQ(Save(Template({Picture("ok", "fine.gif"), Picture(row.id, row.name)})), 0) << row.name;
        EXPECT_EQ(Read("MailList.txt"), "<missing>") << row.name;
    }
    EXPECT_EQ(Save(Template({}), "two\r\nlines"), 0) << "a title that adds a list line";
    EXPECT_EQ(Read("MailList.txt"), "<missing>");
    EXPECT_EQ(Read("../x"), "<missing>");
}

TEST_F(MailTemplateTest, TheInfoFileIsReadIntoTheViewer)
{
    // The body is 8 bytes here, so that its length differs from those of the lines added below.
    ASSERT_EQ(Save(Template({Picture("<p1@x>", "a.gif", "GIF89a..")})), 1);
    Write("template001/skip.gif", "0123456789");
    // The first number after the file name is an offset into the 10 bytes of skip.gif: 3 leaves 7,
    // -5 still adds an entry but with length -1, and 11 lies beyond the end and adds nothing. The
    // old text is read completely before Write truncates the file.
    Write("template001/MailInfo.txt",
          std::string(Read("template001/MailInfo.txt")) + "body_img=cid:s skip.gif 3 0\r\nbody_img=cid:n skip.gif -5 0\r\n"
                                                          "body_img=cid:far skip.gif 11 0\r\nbody_img=cid:z skip.gif 3\r\n"
                                                          "no value\r\nbody_img=cid:m none.gif\r\n"
                                                          "body_img=" + std::string(261, 'L') + " skip.gif\r\n");
    // LoadMailInfo takes an index into the list held in memory, so the list has to be read first.
    ASSERT_EQ(MailBox_ReadList(), 1);
    TMailViewer* viewer = MailViewer_New();
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(LoadMailInfo(viewer, 0), 1);
    EXPECT_EQ(std::string(viewer->fBody, size_t(viewer->fBodyLength)), "<img src=cid:p1>");
    EXPECT_EQ(viewer->fBodyMIMEType, 0);
    struct TSeen {
        const char* url;
        int32_t length;
    };
    // Only the first three entries. The fourth, with the long id, is checked by itself: 261
    // letters are cut to 260.
    static constexpr TSeen kSeen[] = {{"cid:p1@x", 8}, {"cid:s", 7}, {"cid:n", -1}};
    ASSERT_EQ(viewer->fContentCount, 4) << "beyond the file, three fields or a missing file add nothing";
    EXPECT_EQ(std::string(viewer->fContents[3].fURL), std::string(260, 'L')) << "a long id is cut";
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(viewer->fContents[i].fURL, kSeen[i].url);
        EXPECT_EQ(viewer->fContents[i].fLength, kSeen[i].length) << kSeen[i].url;
        EXPECT_FALSE(viewer->fContents[i].fFinal);
    }
    // skip.gif holds only digits and still gets the type of a.gif, so the type does not come from
    // the data.
    EXPECT_EQ(viewer->fContents[0].fMIMEType, viewer->fContents[1].fMIMEType);
    EXPECT_GE(viewer->fContents[0].fMIMEType, 0) << "a picture type";
    MailViewer_Delete(viewer);
}

TEST_F(MailTemplateTest, TheBodyTypeFollowsItsExtensionAndBareLineFeedsMakeOneLine)
{
    // The key before the '=' is the folder name as it stands; it need not look like template001.
    Write("MailList.txt", "m=one\r\n");
    Write("m/b.XHTMLX", "x");
    Write("m/b.txt", "y");
    struct TRow {
        const char* info;
        int32_t result;
        const char* body;
        int32_t type;
    };
    // In the third row the bare line feeds do not end a line, so both names run into one value.
    // The load still reports 1, but the text of neither file, "x" or "y", arrives. An empty info
    // file is the case that gives 0.
    static constexpr TRow kRows[] = {
        {"body=b.XHTMLX\r\n", 1, "x", 0},
        {"body=b.txt\r\n", 1, "y", 7},
        {"body=b.txt\nbody=b.XHTMLX\n", 1, "", 0},
        {"", 0, "", 0},
    };
    ASSERT_EQ(MailBox_ReadList(), 1);
    for (const TRow& row : kRows) {
        // Only the info file changes between rows, and one read of the list is enough, because
        // each load reads the info file anew.
        Write("m/MailInfo.txt", row.info);
        TMailViewer* viewer = MailViewer_New();
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(LoadMailInfo(viewer, 0), row.result) << row.info;
        // A null body is taken as empty text, so these rows do not tell the two apart; the type is
        // checked only where there is a body.
        EXPECT_EQ(viewer->fBody ? std::string(viewer->fBody) : std::string(), row.body) << row.info;
        if (viewer->fBody) {
            EXPECT_EQ(viewer->fBodyMIMEType, row.type) << row.info;
        }
        MailViewer_Delete(viewer);
    }
    TMailViewer* viewer = MailViewer_New();
    EXPECT_EQ(LoadMailInfo(viewer, 1), 0) << "no such template";
    MailViewer_Delete(viewer);
}

TEST_F(MailTemplateTest, TempPathsAndFileReads)
{
    char* path = MakeMailTempPath("template001", "body.html");
    ASSERT_NE(path, nullptr);
    // The joined path uses a backslash after the template's key, unlike the paths the test builds.
    // The caller owns the result and frees it.
    EXPECT_EQ(std::string(path), std::string(fFolder) + "template001\\body.html");
    tova2::tova_std_memory_free(path);
    // Without a key the name follows the folder directly. The length 12 covers "MailList.txt" and
    // cuts off the "XX".
    path = MakeMailTempPathN(nullptr, "MailList.txtXX", 12);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), std::string(fFolder) + "MailList.txt");
    tova2::tova_std_memory_free(path);
    Write("f", "abc");
    char* data = nullptr;
    // The count leaves out the terminator, yet the data ends in a zero, or the string comparison
    // below would run past it.
    EXPECT_EQ(ReadMailFile((fBox + "f").c_str(), &data), 3);
    EXPECT_STREQ(data, "abc");
    tova2::tova_std_memory_free(data);
    // data still holds the freed pointer here, so the null below shows that a failed read resets
    // it and nobody frees it twice.
    EXPECT_EQ(ReadMailFile((fBox + "none").c_str(), &data), -1);
    EXPECT_EQ(data, nullptr);
}

TEST_F(MailTemplateTest, RunningOutOfMemoryLeavesNoLeak)
{
    const std::string text = Template({Picture("<p1@x>", "a.gif"), Picture("p2", "b.gif")});
    Write("MailList.txt", "template001=one\r\n");
    // A failure the parser recovers from must not show in the files.
    Tova2FailEachAllocation(
        [&] {
            // A failed attempt may already have added template002. Without this reset the next
            // attempt would save as template003, and the checks on 002 would miss it.
            Write("MailList.txt", "template001=one\r\n");
            return Save(text) == 1;
        },
        [&] {
            EXPECT_EQ(fTemplate.fPartCount, 0);
            const std::string list = Read("MailList.txt");
            // The list is written before the template's files, so a later failure may leave the
            // new line in place. What must not occur is a cut line or a lost old entry.
            EXPECT_TRUE(list == "template001=one\r\n" || list == "template001=one\r\ntemplate002=hello\r\n") << list;
        },
        [&] {
            EXPECT_EQ(Read("MailList.txt"), "template001=one\r\ntemplate002=hello\r\n");
            EXPECT_EQ(Read("template002/MailInfo.txt"), "body=body.html\r\nbody_img=cid:p1@x a.gif\r\nbody_img=cid:p2 b.gif\r\n");
            EXPECT_EQ(Read("template002/b.gif"), "GIF89a");
        });
    // The result 1 means success and is not a count: the list has two entries here. Index 1 below
    // is the template saved by the attempts above.
    ASSERT_EQ(MailBox_ReadList(), 1);
    ASSERT_EQ(MailBox_State()->fEntryCount, 2);
    Tova2FailEachAllocation(
        [&] {
            TMailViewer* viewer = MailViewer_New();
            // A line whose file cannot be read is skipped.
            const bool loaded = viewer && LoadMailInfo(viewer, 1) == 1 && viewer->fBody && viewer->fContentCount == 2;
            // Also reached when MailViewer_New failed, so the delete has to accept null.
            MailViewer_Delete(viewer);
            return loaded;
        },
        [] {});
}

}  // namespace

namespace {

using MailTemplatePageTest = MailTemplateTest;

// The alias gives these tests a suite name of their own over the same fixture.
TEST_F(MailTemplatePageTest, TheMailBoxPagesShowWhatWasWritten)
{
    // Lands beside the box folder, in the documents folder, so the mail is opened from outside the
    // box and is still removed by TearDown.
    Write("../t.eml", Template({Picture("<p1@x>", "a.gif")}));
    Write("MailList.txt", "template001=one\r\n");
    // Success is 0 here, unlike the 1 of Save and MailBox_ReadList.
    ASSERT_EQ(MailBox_OpenTemplate((fDocuments + "/t.eml").c_str(), "loc"), 0);
    const TMailBoxState* box = MailBox_State();
    ASSERT_EQ(box->fEntryCount, 2);
    EXPECT_STREQ(box->fEntries[1].fKey, "template002");
    EXPECT_STREQ(box->fEntries[1].fSubject, "hello");
    EXPECT_EQ(box->fCurrent, 1) << "the new template is shown";
    // The viewer belongs to the box state; the test only reads it and does not delete it.
    const TClipaViewer* viewer = box->fViewer;
    // Slot 2 holds the HTML body, and the picture is looked up under the same slot by its cid:
    // address, as the HTML would name it.
    ASSERT_NE(viewer->fParts[2], nullptr);
    EXPECT_EQ(std::string(viewer->fParts[2], size_t(viewer->fPartLengths[2])), "<img src=cid:p1>");
    const TClipaViewerItem* picture = ClipaViewer_FindData(viewer, 2, "cid:p1@x");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture->fData), size_t(picture->fLength)), "GIF89a");
}

}  // namespace

// ---- A local HTML mail of the first BREK05 handsets ---------------------------------------

#include "generation.h"

namespace {

const TKernelGeneration kOlderMime = {
    .fVersionId = 162,
    .fName = "BREK05-1st",
    .fFileTitle = "nexasim_0501",
    .fMimeReaderOlder = true,
    .fHostGlueOlder = true,
};

// A copy of one part in strings of its own, so that a whole list of parts can be compared at once
// and in order.
struct TSeenPart {
    std::string fContentId;
    std::string fName;  // "<none>" without a name
    std::string fData;
    int32_t fClass;
    bool operator==(const TSeenPart&) const = default;
};

std::vector<TSeenPart> SeenParts(const TMailFile& mail)
{
    std::vector<TSeenPart> seen;
    for (int32_t i = 0; i < mail.fPartCount; ++i) {
        const TMailFilePart& p = mail.fParts[i];
        seen.push_back({p.fContentId, p.fName ? p.fName : "<none>",
                        std::string(reinterpret_cast<const char*>(p.fData), size_t(p.fLength)), p.fClass});
    }
    return seen;
}

class MailFileTest : public Tova2MemoryTest {
protected:
    void TearDown() override
    {
        TMailFile_Free(&fMail);
        Tova2MemoryTest::TearDown();
    }
    TMailFile fMail{};
};

TEST_F(MailFileTest, TheImagePartsWithAContentIdFollowAnHTMLBody)
{
    // Four of the seven parts should remain. The PNG is left out in spite of its id, d.gif has no
    // id, and the HTML part is no picture. Of two Content-ID lines the first one counts.
    const std::string text = Template({
        Picture("<p1@x>", "a.gif"),
        {"Content-Type: image/png; name=c.png\r\nContent-ID: <png>\r\n", "PNG"},
        {"Content-Type: image/gif; name=d.gif\r\n", "GIF-without-id"},
        {"Content-Type: image/jpeg\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <j>\r\n", "/9j/"},
        {"Content-Type: text/html\r\nContent-ID: <h>\r\n", "<p>"},
        {"Content-Type: IMAGE/GIF\r\nContent-ID: <upper>\r\n", "G"},
        {"Content-Type: image/gif\r\nContent-ID: <one>\r\nContent-ID: <two>\r\n", "twice"},
    });
    ASSERT_EQ(TMailFile_ReadParts(&fMail, text.data(), int32_t(text.size())), 1);
    ASSERT_NE(fMail.fBody, nullptr);
    EXPECT_EQ(std::string(fMail.fBody, size_t(fMail.fBodyLength)), "<img src=cid:p1>");
    // Ids keep their angle brackets here. The base64 text "/9j/" decodes to the three bytes ff d8
    // ff, which need the explicit length 3.
    const std::vector<TSeenPart> expected = {
        {"<p1@x>", "a.gif", "GIF89a", kMailFile_GIF},
        {"<j>", "<none>", std::string("\xff\xd8\xff", 3), kMailFile_JPEG},
        // A type of the table is read back as the table writes it.
        {"<upper>", "<none>", "G", kMailFile_GIF},
        {"<one>", "<none>", "twice", kMailFile_GIF},
    };
    EXPECT_EQ(SeenParts(fMail), expected);
    // Ids and names are kept to the template's 256 bytes.
    const std::string longer = Template({Picture(std::string(300, 'i'), std::string(300, 'n'))});
    ASSERT_EQ(TMailFile_ReadParts(&fMail, longer.data(), int32_t(longer.size())), 1);
    ASSERT_EQ(fMail.fPartCount, 1);
    EXPECT_EQ(std::string(fMail.fParts[0].fContentId), std::string(256, 'i'));
    EXPECT_EQ(std::string(fMail.fParts[0].fName), std::string(256, 'n'));
}

TEST_F(MailFileTest, OnlyRelatedVersionOneMailsAreRead)
{
    struct TRow {
        const char* name;
        std::string text;
        int32_t result;
        bool body;
    };
    const TRow kRows[] = {
        {"as it should be", Template({}), 1, true},
        {"a first part that is no HTML", "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=B\r\n\r\n"
                                         "--B\r\nContent-Type: text/plain\r\n\r\nx\r\n--B--\r\n", 1, false},
        {"version 1.1", Message("MIME-Version: 1.1\r\n", "x", {}), 0, false},
        {"no version", Message("", "x", {}), 0, false},
        {"mixed", "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\nx\r\n--B--\r\n", 0,
         false},
        // The reader refuses it (a multipart without its boundary): no mail at all.
        {"unreadable", "MIME-Version: 1.0\r\nContent-Type: multipart/related\r\n\r\n--B\r\n", 0, false},
    };
    // fMail is not freed between rows. The first row leaves a body, so the null expected in the
    // second also shows that each read drops the earlier result.
    for (const TRow& row : kRows) {
        EXPECT_EQ(TMailFile_ReadParts(&fMail, row.text.data(), int32_t(row.text.size())), row.result) << row.name;
        EXPECT_EQ(fMail.fBody != nullptr, row.body) << row.name;
        EXPECT_EQ(fMail.fPartCount, 0) << row.name;
    }
    EXPECT_EQ(TMailFile_ReadParts(&fMail, nullptr, 0), 0);
}

TEST_F(MailFileTest, ARunOutOfMemoryKeepsNothing)
{
    const std::string text = Template({Picture("<p1@x>", "a.gif"), Picture("<p2>", "b.gif")});
    // Every attempt reads into the same fMail. A failed one must leave it empty, with neither the
    // body nor the first of the two pictures kept.
    Tova2FailEachAllocation([&] { return TMailFile_ReadParts(&fMail, text.data(), int32_t(text.size())) == 1; },
                            [&] {
                                EXPECT_EQ(fMail.fBody, nullptr);
                                EXPECT_EQ(fMail.fPartCount, 0);
                            },
                            [&] { EXPECT_EQ(fMail.fPartCount, 2); });
}

TEST_F(MailTemplateTest, TheOlderReadingMakesATemplateOfTheImagesWithContentIds)
{
    // A named local, so that it lasts over both parses; a temporary would be gone before the
    // first.
    TKernelGenerationStandIn older(kOlderMime);
    const std::string text = Template({Picture("<p1@x>", "a.gif"), {"Content-Type: image/png\r\n", "PNG"},
                                       {"Content-Type: image/gif; name=\"b;c.gif\"\r\nContent-ID: <b>\r\n", "G"}});
    ASSERT_EQ(ParseMailTemplate(text.data(), &fTemplate, int32_t(text.size())), 1);
    EXPECT_EQ(std::string(fTemplate.fRootBody, size_t(fTemplate.fRootBodyLength)), "<img src=cid:p1>");
    EXPECT_STREQ(fTemplate.fSubject, "hello");
    // The PNG without an id is dropped, leaving two of three parts. The reading tested at the top
    // of the file keeps such a part.
    ASSERT_EQ(fTemplate.fPartCount, 2);
    EXPECT_STREQ(fTemplate.fParts[0].fContentId, "<p1@x>");
    EXPECT_STREQ(fTemplate.fParts[0].fFileName, "a.gif");
    EXPECT_EQ(fTemplate.fParts[0].fType, kMailFile_GIF);
    // The older reader cuts the quoted name at its ';'.
    EXPECT_STREQ(fTemplate.fParts[1].fFileName, "b");
    const std::string unreadable = "MIME-Version: 1.0\r\nContent-Type: multipart/related\r\n\r\n--B\r\n";
    EXPECT_EQ(ParseMailTemplate(unreadable.data(), &fTemplate, int32_t(unreadable.size())), 0);
}

}  // namespace
