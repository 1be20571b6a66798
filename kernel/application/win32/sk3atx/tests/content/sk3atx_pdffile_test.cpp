// PDF documents as files: the redistribution marking and version read by
// file name, the extension file saved beside the PDF or in the temporary
// folder and read again, the local load, the page step of the continuous
// layout and the link mode.
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/services/sk3atx_PDF.h"
#include "package/brek/brek_pdf.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr char kPDF[] = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj << /Type /Pages /Count 2 >> endobj\n"
                        "2 0 obj << /Type /Page >> endobj\n3 0 obj << /Type /Page >> endobj\n%%EOF\n";

class PDFFileTest : public FolderBrowserTest {
protected:
    PDFFileTest() : FolderBrowserTest("sk3atx_pdffile_") {}
    void SetUp() override
    {
        FolderBrowserTest::SetUp();
        fPath = (fDir / "doc.pdf").string();
        std::ofstream(fPath, std::ios::binary) << kPDF;
        *OperatorGlue_PDFState() = TOperatorPDFState{};
        fViewer = TPDFViewer{};
        ASSERT_EQ(TPDFUtil_BREK_OpenDocByFilename(&fViewer, fPath.c_str(), '\\', 1), 0);
        ShowPDFViewer(&fViewer);
    }
    void TearDown() override
    {
        OperatorGlue_SetPDFViewer(nullptr);
        *OperatorGlue_PDFState() = TOperatorPDFState{};
        (void)PDF_SetPDFMode(0);
        FolderBrowserTest::TearDown();
    }
    std::string fPath;
    TPDFViewer fViewer{};
};

TEST_F(PDFFileTest, MarkingAndVersionByFileName)
{
    const std::string empty = (fDir / "empty.pdf").string();
    std::ofstream(empty, std::ios::binary).flush();
    const std::string text = (fDir / "text.txt").string();
    std::ofstream(text, std::ios::binary) << "no header here";
    const std::string missing = (fDir / "none.pdf").string();
    const std::string bare = (fDir / "bare.pdf").string();
    std::ofstream(bare, std::ios::binary) << "%PDF-\n%%EOF\n";
    struct Row {
        const char* name;
        const std::string* path;
        int32_t flagResult;
        int32_t flag;
        int32_t versionResult;
        const char* version;
    };
    const Row rows[] = {
        {"unmarked PDF", &fPath, 0, 1, 0, "1.4"},
        {"empty file", &empty, 37, -1, 37, ""},
        {"no PDF header", &text, 0, 1, 37, ""},
        {"missing file", &missing, 27, -1, 27, ""},
        {"header without a version", &bare, 0, 1, 0, ""},
    };
    for (const Row& row : rows) {
        int32_t flag = -1;
        EXPECT_EQ(PDF_GetRedistributionFlagByFileName(row.path->c_str(), &flag), row.flagResult) << row.name;
        EXPECT_EQ(flag, row.flag) << row.name;
        TAbiVariant version{};
        EXPECT_EQ(PDF_GetPDFVersionByFileName(row.path->c_str(), &version), row.versionResult) << row.name;
        EXPECT_EQ(VariantText(version), row.versionResult == 0 ? row.version : "") << row.name;
    }
    // Marking adds exactly the marking text, inside the comment line, and
    // removing it gives the file back.
    const std::string before = FileBytes(fPath);
    EXPECT_EQ(PDF_SetRedistributionFlagByFileName(fPath.c_str(), 0), 0);
    const std::string marked = FileBytes(fPath);
    EXPECT_EQ(marked.size(), before.size() + std::strlen(kPDFMarking_Text));
    EXPECT_EQ(marked.rfind("%PDF-1.4\n%talvex:redistribution prohibited", 0), 0u);
    int32_t flag = -1;
    EXPECT_EQ(PDF_GetRedistributionFlagByFileName(fPath.c_str(), &flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(PDF_SetRedistributionFlagByFileName(fPath.c_str(), 1), 0);
    EXPECT_EQ(FileBytes(fPath), before);
    EXPECT_EQ(PDF_SetRedistributionFlagByFileName(missing.c_str(), 1), 27);
}

// The marking counts only within the file's first 1024 bytes: a header
// line that runs past them must not take it beyond them and call that done.
TEST_F(PDFFileTest, MarkingStaysWhereItIsRead)
{
    constexpr size_t kNotWritten = std::string::npos;
    struct Row {
        const char* name;
        std::string bytes;
        size_t markedAt;  // where the marking lands
    };
    const Row rows[] = {
        {"header line past the window", "%PDF-1.4 " + std::string(1100, ' ') + "\n%%EOF\n", 8},
        {"second line past the window", "%PDF-1.4" + std::string(1010, ' ') + "\n%\xE2\xE3\n%%EOF\n", 8},
        {"second line where it just fits", "%PDF-1.4" + std::string(982, ' ') + "\n%\xE2\xE3\n%%EOF\n", 992},
        {"header where it just fits", std::string(984, ' ') + "%PDF-1.4 " + std::string(200, ' '), 992},
        {"header too far in", std::string(985, ' ') + "%PDF-1.4 " + std::string(200, ' '), kNotWritten},
        {"versionless header past the window", "%PDF- " + std::string(1100, ' '), 5},
    };
    for (const Row& row : rows) {
        const std::string path = (fDir / "long.pdf").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << row.bytes;
        EXPECT_EQ(PDF_SetRedistributionFlagByFileName(path.c_str(), 0), row.markedAt == kNotWritten ? 27 : 0)
            << row.name;
        EXPECT_EQ(FileBytes(path).find(kPDFMarking_Text), row.markedAt) << row.name;
        int32_t flag = -1;
        EXPECT_EQ(PDF_GetRedistributionFlagByFileName(path.c_str(), &flag), 0) << row.name;
        EXPECT_EQ(flag, row.markedAt == kNotWritten ? 1 : 0) << row.name;
        TAbiVariant version{};
        EXPECT_EQ(PDF_GetPDFVersionByFileName(path.c_str(), &version), 0) << row.name;
        EXPECT_EQ(VariantText(version), row.bytes.find("%PDF-1.4") == kNotWritten ? "" : "1.4") << row.name;
        EXPECT_EQ(PDF_SetRedistributionFlagByFileName(path.c_str(), 1), 0) << row.name;
        EXPECT_EQ(FileBytes(path), row.bytes) << row.name;
    }
}

TEST_F(PDFFileTest, FileSizeWithTheCurrentMarking)
{
    (void)PDFService_OpenWithExtensionFile(GetBrowserGlue(), fPath.c_str());
    const int32_t plain = static_cast<int32_t>(std::strlen(kPDF));
    int32_t size = 0;
    EXPECT_EQ(PDF_CalcFileSize(0, &size), 0);
    EXPECT_EQ(size, plain) << "the size saved at opening";
    EXPECT_EQ(PDF_SetRedistributionFlag(0), 0);
    EXPECT_EQ(PDF_CalcFileSize(1, &size), 0);
    EXPECT_EQ(size, plain + static_cast<int32_t>(std::strlen(kPDFMarking_Text)));
    (void)PDF_SetPDFMode(0);
    EXPECT_EQ(PDF_CalcFileSize(1, &size), 31);
}

TEST_F(PDFFileTest, SavedBesideThePDFAndReadAgain)
{
    ASSERT_EQ(PDF_AppendBookmarkWithTitle("a&b<c"), 0);
    ASSERT_EQ(PDF_AppendBookmarkWithTitle("&amp;kept"), 0);
    ASSERT_EQ(PDF_SetCurrentPage(2), 0);
    ASSERT_EQ(PDF_AppendBookmarkWithTitle("second"), 0);
    ASSERT_EQ(PDF_SetObjectURI("http://docs.test/pdf/doc.pdf"), 0);
    ASSERT_EQ(PDF_SaveData(2 | 4), 0);
    const std::string ddf = FileBytes(fDir / "doc.ddf");
    EXPECT_NE(ddf.find("title=\"a&amp;b&lt;c\""), std::string::npos) << ddf;
    EXPECT_NE(ddf.find("title=\"&amp;kept\""), std::string::npos) << ddf;
    int32_t dirty = -1;
    EXPECT_EQ(PDF_IsDataDirty(&dirty), 0);
    EXPECT_EQ(dirty, 0);
    const std::string page = FileBytes(fDir / "doc.html");
    EXPECT_NE(page.find("<TITLE>Download of doc.pdf</TITLE>"), std::string::npos) << page;
    EXPECT_NE(page.find("data=\"http://docs.test/pdf/doc.ddf\""), std::string::npos) << page;
    // Opened again with the extension file accepted: the bookmarks come
    // back and the view jumps to the first one.
    GetBrowserGlue()->fDDFLoaded = 1;
    ASSERT_EQ(PDFService_OpenWithExtensionFile(GetBrowserGlue(), fPath.c_str()), 0);
    EXPECT_EQ(fViewer.fBookmarkCount, 3);
    EXPECT_STREQ(fViewer.fBookmarks[2].fTitle, "second");
    EXPECT_EQ(fViewer.fPage, 0);
    EXPECT_STREQ(fViewer.fObjectURI, "http://docs.test/pdf/doc.pdf");
}

// An object URI from a hostile extension file cannot end the download page's
// attribute: its quote and brackets are escaped, its folder kept.
TEST_F(PDFFileTest, TheDownloadPageEscapesAnObjectURIsMarkup)
{
    ASSERT_EQ(PDF_SetObjectURI("http://docs.test/a\"><script>x()</script>/doc.pdf"), 0);
    ASSERT_EQ(PDF_SaveData(2 | 4), 0);
    const std::string page = FileBytes(fDir / "doc.html");
    EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
    EXPECT_NE(page.find("data=\"http://docs.test/a%22%3E%3Cscript%3Ex()%3C/script%3E/doc.ddf\""), std::string::npos)
        << page;
}

// The download page names the PDF by its whole file name: a CP932 pair whose
// trail byte is 0x5C is a character, not a folder mark, and markup characters
// in the name are text of the page, not markup.
TEST_F(PDFFileTest, TheDownloadPageNamesThePDFByItsWholeEscapedName)
{
    struct Row {
        const char* native;  // the name on this machine's file system (UTF-8)
        const char* name;    // the same name as the system's path text (CP932)
        const char* shown;   // the name as the page's text
        const char* data;    // the extension file's reference
    };
    const Row rows[] = {
        {"\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.pdf", "\x83\x5C\x83\x74\x83\x67.pdf",
         "\x83\x5C\x83\x74\x83\x67.pdf", "http://docs.test/pdf/\x83\x5C\x83\x74\x83\x67.ddf"},
        {"a<b>&c.pdf", "a<b>&c.pdf", "a&lt;b&gt;&amp;c.pdf", "http://docs.test/pdf/a%3Cb%3E&amp;c.ddf"},
        // A name that looks like an entity is still a name: every "&" escaped.
        {"a&amp;b.pdf", "a&amp;b.pdf", "a&amp;amp;b.pdf", "http://docs.test/pdf/a&amp;amp;b.ddf"},
    };
    ASSERT_EQ(PDF_SetObjectURI("http://docs.test/pdf/doc.pdf"), 0);
    for (const Row& row : rows) {
        const fs::path pdf = fDir / row.native;
        std::ofstream(pdf, std::ios::binary) << kPDF;
        std::strcpy(fViewer.fPath, (fDir.string() + "/" + row.name).c_str());
        ASSERT_EQ(PDF_SaveData(2 | 4), 0) << row.name;
        EXPECT_TRUE(fs::exists(fs::path(pdf).replace_extension(".ddf"))) << row.name;
        const std::string page = FileBytes(fs::path(pdf).replace_extension(".html"));
        EXPECT_NE(page.find(std::string("<TITLE>Download of ") + row.shown + "</TITLE>"), std::string::npos) << page;
        EXPECT_NE(page.find(std::string("<A href=\"#ddf\">Download ") + row.shown + "</A>"), std::string::npos)
            << page;
        EXPECT_NE(page.find(std::string("data=\"") + row.data + "\""), std::string::npos) << page;
    }
    // A name whose extension is such a pair: the page takes the extension's place.
    const std::string temp = fDir.string();
    host.texts[42] = std::u16string(temp.begin(), temp.end());
    std::ofstream(fDir / "x.\xE3\x82\xBD", std::ios::binary) << kPDF;
    std::strcpy(fViewer.fPath, (temp + "/x.\x83\x5C").c_str());
    ASSERT_EQ(PDF_SaveData(4), 0);
    EXPECT_TRUE(fs::exists(fDir / "x.html"));
    EXPECT_TRUE(fs::exists(fDir / "x.ddf"));
}

// What the shown page's outline holds: an element's attributes and its text.
// The outline keeps an attribute's references as written; a value is read
// here as the kernel reads it before use, decoded in the page's own set.
class ShownOutline {
public:
    ShownOutline(TPageOutline* outline, int32_t charset) : fOutline(outline), fCharSet(charset) {}
    // The first element of the name (in capitals) in document order, or nil.
    tova_pix Find(const std::string& name, tova_pix from = tova_pix_nil) const
    {
        TTree* tree = &fOutline->fTree;
        if (!from)
            from = TPageOutline_Root(fOutline);
        for (tova_pix child = TTree_FirstChild(tree, from); child; child = TTree_Next(tree, child)) {
            if (Name(child) == name)
                return child;
            if (const tova_pix below = Find(name, child))
                return below;
        }
        return tova_pix_nil;
    }
    // The attributes as NAME=VALUE, in their order, "|" between them.
    std::string Attributes(tova_pix element) const
    {
        std::string list;
        TOutlineAttrIter iter;
        if (!element || !TOutlineAttrIter_Begin(&iter, fOutline, TPageOutline_AttrListPix(fOutline, element)))
            return list;
        TOutlineAttr* entry = nullptr;
        const char* value = nullptr;
        int32_t length = 0;
        while (TOutlineAttrIter_Next(&iter, &entry, &value, &length)) {
            const char* name = nullptr;
            int32_t nameLength = 0;
            if (!TMarkupName_LockString(&entry->fName, TOVA_MARKUPNAME_ATTR, &name, &nameLength))
                continue;
            list += (list.empty() ? "" : "|") + Upper(std::string(name, size_t(nameLength)));
            TMarkupName_UnlockString(&entry->fName, TOVA_MARKUPNAME_ATTR);
            if (value)
                list += "=" + Decoded(value, length);
        }
        TOutlineAttrIter_End(&iter);
        return list;
    }
    // The texts below the element, joined.
    std::string Text(tova_pix element) const
    {
        std::string text;
        TTree* tree = &fOutline->fTree;
        for (tova_pix child = element ? TTree_FirstChild(tree, element) : tova_pix_nil; child;
             child = TTree_Next(tree, child)) {
            if (TPageOutline_ItemTypeID(fOutline, child) == TOVA_OUTLINE_TYPEID_TEXT) {
                int32_t offset = 0;
                int32_t length = 0;
                TPageOutline_TextRange(fOutline, child, &offset, &length);
                text.append(TPageOutline_LockContent(fOutline) + offset, size_t(length));
                TPageOutline_UnlockContent(fOutline);
            } else {
                text += Text(child);
            }
        }
        return text;
    }

private:
    std::string Decoded(const char* value, int32_t length) const
    {
        if (length <= 0)
            return {};
        const TFixedString decoded = WWWUtil_DecodeToFixedString(value, length, nullptr, fCharSet, fCharSet, -1);
        if (!decoded)
            return "(undecodable:" + std::string(value, size_t(length)) + ")";
        std::string out;
        {
            const TFixedStringText text(decoded);
            out.assign(text.Text(), size_t(text.Length()));
        }
        TFixedString_AddRefCount(decoded, -1);
        return out;
    }
    static std::string Upper(std::string text)
    {
        for (char& c : text)
            c = c >= 'a' && c <= 'z' ? char(c - 32) : c;
        return text;
    }
    std::string Name(tova_pix item) const
    {
        const int32_t type = TPageOutline_ItemTypeID(fOutline, item);
        if (type != TOVA_OUTLINE_TYPEID_ELEMENT && type != TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT)
            return {};
        const auto* data = static_cast<const TOutlineItem*>(TTree_LockItem(&fOutline->fTree, item));
        const TMarkupName name = data->uSimpleElement.fName;
        TTree_UnlockItem(&fOutline->fTree, item);
        const char* text = nullptr;
        int32_t length = 0;
        if (!TMarkupName_LockString(&name, TOVA_MARKUPNAME_ELEMENT, &text, &length))
            return {};
        std::string out(text, size_t(length));
        TMarkupName_UnlockString(&name, TOVA_MARKUPNAME_ELEMENT);
        return Upper(out);
    }
    TPageOutline* fOutline;
    int32_t fCharSet;
};

// The written download page read back by the browser itself: its title and
// link text are the PDF's name as it is, whatever markup characters or
// double-byte characters it holds, the link names the declared object, and
// the object's data is the extension file's reference with only the escapes
// a URL keeps.
TEST_F(PDFFileTest, TheDownloadPageReadsBackAsItsNameAndReference)
{
    struct Row {
        const char* native;  // the PDF's name on this machine's file system (UTF-8)
        const char* name;    // the same name as the system's path text and the page's (CP932)
        const char* data;    // the extension file's reference, as the page's object holds it
    };
    const Row rows[] = {
        {"\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88.pdf", "\x83\x5C\x83\x74\x83\x67.pdf",
         "http://docs.test/pdf/\x83\x5C\x83\x74\x83\x67.ddf"},
        {"a<b>&c.pdf", "a<b>&c.pdf", "http://docs.test/pdf/a%3Cb%3E&c.ddf"},
        {"say \"hi\".pdf", "say \"hi\".pdf", "http://docs.test/pdf/say %22hi%22.ddf"},
        {"a&amp;b&lt;.pdf", "a&amp;b&lt;.pdf", "http://docs.test/pdf/a&amp;b&lt;.ddf"},
        {"\xE6\x97\xA5\xE6\x9C\xAC&<\">.pdf", "\x93\xFA\x96\x7B&<\">.pdf",
         "http://docs.test/pdf/\x93\xFA\x96\x7B&%3C%22%3E.ddf"},
    };
    ASSERT_EQ(PDF_SetObjectURI("http://docs.test/pdf/doc.pdf"), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path pdf = fDir / row.native;
        std::ofstream(pdf, std::ios::binary) << kPDF;
        // The page loaded for the row before took the viewer's place.
        ShowPDFViewer(&fViewer);
        std::strcpy(fViewer.fPath, (fDir.string() + "/" + row.name).c_str());
        ASSERT_EQ(PDF_SaveData(2 | 4), 0);
        // The page under a plain name, so that its address says nothing of the row.
        const std::string page = FileBytes(fs::path(pdf).replace_extension(".html"));
        ASSERT_FALSE(page.empty());
        std::ofstream(fDir / "shown.html", std::ios::binary) << page;
        host.Clear();
        SetLocation(("file://" + (fDir / "shown.html").string()).c_str());
        for (int round = 0; round < 20 && !host.HeardLoadEnd(); ++round)
            BrowserTest_RunUntilIdle();
        ASSERT_TRUE(host.HeardLoadEnd());
        TBrowserPageParts* parts = TBrowserPane_PageParts(GetGlueBrowserRootPane());
        ASSERT_TRUE(parts && parts->fNetDocs.fCurrent);
        // The page says it is Shift_JIS, the kernel's own set.
        const ShownOutline shown(&parts->fNetDocs.fFirst.fOutline, TOVA_CHARSET_SHIFT_JIS);
        EXPECT_EQ(shown.Text(shown.Find("TITLE")), std::string("Download of ") + row.name);
        const tova_pix link = shown.Find("A");
        EXPECT_EQ(shown.Attributes(link), "HREF=#ddf");
        EXPECT_EQ(shown.Text(link), std::string("Download ") + row.name);
        EXPECT_EQ(shown.Attributes(shown.Find("OBJECT")),
                  std::string("TYPE=application/x-dd+ext|DECLARE|ID=ddf|DATA=") + row.data);
        EXPECT_EQ(shown.Find("SCRIPT"), tova_pix_nil);
    }
}

// A title whose escaped form does not fit its field is cut, never saved raw:
// its quotes could not then end the attribute and forge the page.
TEST_F(PDFFileTest, ATitleTooLongToEscapeIsCutNotSavedRaw)
{
    const std::string title = "x\" page=\"9\" " + std::string(60, '&');
    ASSERT_EQ(PDF_AppendBookmarkWithTitle(title.c_str()), 0);
    ASSERT_EQ(PDF_SaveData(2), 0);
    const std::string ddf = FileBytes(fDir / "doc.ddf");
    // As many ampersands as fit whole in the field, and no more.
    std::string saved = "title=\"x&quot; page=&quot;9&quot; ";
    for (int i = 0; i < 45; ++i)
        saved += "&amp;";
    EXPECT_NE(ddf.find(saved + "\""), std::string::npos) << ddf;
    GetBrowserGlue()->fDDFLoaded = 1;
    ASSERT_EQ(PDFService_OpenWithExtensionFile(GetBrowserGlue(), fPath.c_str()), 0);
    ASSERT_EQ(fViewer.fBookmarkCount, 1);
    EXPECT_EQ(fViewer.fBookmarks[0].fPage, 0);
}

// Media texts with quotes, markup and line breaks cannot end their attribute
// or line in the extension file, and read back as they were.
// The record's document takes the marking with a save of flag bit 0 (the
// record reads no file), and a file that cannot take it fails the save.
TEST_F(PDFFileTest, ASaveWithTheMarkingWritesItIntoTheFile)
{
    const std::string temp = fDir.string();
    host.texts[42] = std::u16string(temp.begin(), temp.end());  // the extension file goes to the temporary folder
    ASSERT_EQ(PDF_SetRedistributionFlag(0), 0);
    ASSERT_EQ(PDF_SaveData(1), 0);
    int32_t flag = -1;
    ASSERT_EQ(PDF_GetRedistributionFlagByFileName(fPath.c_str(), &flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(fs::exists(fDir / "doc.ddf"));
    fs::remove(fDir / "doc.ddf");
    std::strcpy(fViewer.fPath, (fDir / "none.pdf").string().c_str());
    EXPECT_EQ(PDF_SaveData(1), 27);
    EXPECT_FALSE(fs::exists(fDir / "none.ddf")) << "nothing saved";
}

TEST_F(PDFFileTest, MediaTextsAreEscapedInTheExtensionFile)
{
    const char* title = "a \"quoted\" <b>&\r\n page=\"9\"";
    ASSERT_EQ(PDF_SetMediaTitle(title), 0);
    ASSERT_EQ(PDF_SaveData(2), 0);
    const std::string ddf = FileBytes(fDir / "doc.ddf");
    EXPECT_NE(ddf.find("title=\"a &quot;quoted&quot; &lt;b&gt;&amp;&#13;&#10; page=&quot;9&quot;\""), std::string::npos)
        << ddf;
    std::snprintf(fViewer.fMediaTitle, sizeof fViewer.fMediaTitle, "%s", "changed");
    GetBrowserGlue()->fDDFLoaded = 1;
    ASSERT_EQ(PDFService_OpenWithExtensionFile(GetBrowserGlue(), fPath.c_str()), 0);
    EXPECT_STREQ(fViewer.fMediaTitle, title);
}

TEST_F(PDFFileTest, WhereTheExtensionFileGoes)
{
    const std::string upper = (fDir / "DOC.PDF").string();
    std::ofstream(upper, std::ios::binary) << kPDF;
    const std::string other = (fDir / "doc.pdx").string();
    std::ofstream(other, std::ios::binary) << kPDF;
    const std::string temp = fDir.string();
    host.texts[42] = std::u16string(temp.begin(), temp.end());
    struct Row {
        const char* name;
        const std::string* path;
        int32_t flags;
        int32_t result;
        const char* written;  // the extension file expected, in the folder
    };
    const Row rows[] = {
        {"beside an upper-case .PDF", &upper, 2, 0, "DOC.ddf"},
        {"beside another ending", &other, 2, 27, nullptr},
        {"in the temporary folder", &other, 0, 0, "doc.ddf"},
    };
    for (const Row& row : rows) {
        std::strcpy(fViewer.fPath, row.path->c_str());
        fs::remove(fDir / "DOC.ddf");
        fs::remove(fDir / "doc.ddf");
        EXPECT_EQ(PDF_SaveData(row.flags), row.result) << row.name;
        if (row.written) {
            EXPECT_TRUE(fs::exists(fDir / row.written)) << row.name;
        }
    }
    (void)PDF_SetPDFMode(0);
    EXPECT_EQ(PDF_SaveData(2), 31);
}

TEST_F(PDFFileTest, ALocalPDFAsksForItsExtensionFile)
{
    ASSERT_EQ(PDF_AppendBookmarkWithTitle("one"), 0);
    ASSERT_EQ(PDF_SaveData(2), 0);
    fViewer = TPDFViewer{};
    fViewer.fReady = 1;
    host.answers[0] = 2;  // yes
    const std::string url = "file:///C:" + fPath;
    SetLocation(url.c_str());
    ASSERT_EQ(host.Of(0).size(), 1u);
    EXPECT_EQ(host.Of(0)[0].args.at(2), "4");
    EXPECT_EQ(GetBrowserGlue()->fDDFLoaded, 1);
    EXPECT_EQ(fViewer.fBookmarkCount, 1);
    EXPECT_EQ(fViewer.fPageCount, 2);
    EXPECT_EQ(PDF_IsLoaded(), 0);
    // Without a viewer the document waits for a blank page.
    OperatorGlue_SetPDFViewer(nullptr);
    host.answers[0] = 3;  // no
    SetLocation(url.c_str());
    EXPECT_EQ(GetBrowserGlue()->fDDFLoaded, 0);
    EXPECT_EQ(OperatorGlue_PDFState()->fOpenAfterBlank, 1);
    EXPECT_EQ(std::string(OperatorGlue_PDFState()->fOpenPath), "C:" + fPath);
}

// Whatever the continuous view does with a step, a step that leaves the
// page where it was is taken again in the single-page layout.
TEST_F(PDFFileTest, ContinuousStepsReachTheNextPage)
{
    struct Row {
        const char* name;
        int32_t from;  // 1 first
        int32_t step;
        int32_t pageHeight;
        int32_t viewHeight;
        int32_t page;  // 0 first, after the step
    };
    const Row rows[] = {
        {"page taller than the view", 1, 1, 1000, 300, 1},
        {"pages that fit the view", 1, 1, 0, 0, 1},
        {"back from the second page", 2, -1, 0, 0, 0},
        {"on from the last page", 2, 1, 0, 0, 1},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(PDF_SetCurrentPage(row.from), 0);
        ASSERT_EQ(PDF_SetLayoutMode(2), 0);
        fViewer.fPageHeight = row.pageHeight;
        fViewer.fViewHeight = row.viewHeight;
        host.Clear();
        EXPECT_EQ(row.step > 0 ? PDF_GoNextPage() : PDF_GoPrevPage(), 0) << row.name;
        EXPECT_EQ(fViewer.fPage, row.page) << row.name;
        EXPECT_EQ(host.Of(37).size(), 1u) << row.name;
        int32_t mode = -1;
        EXPECT_EQ(PDF_GetLayoutMode(&mode), 0);
        EXPECT_EQ(mode, 2) << row.name << ": the layout stays continuous";
    }
}

TEST_F(PDFFileTest, LinkModeAndSplash)
{
    struct Row {
        int32_t given;
        int32_t stored;
    };
    for (const Row& row : {Row{1, 1}, Row{2, 2}, Row{7, 0}, Row{0, 0}}) {
        EXPECT_EQ(PDF_SetPDFUIMode(row.given), 0) << row.given;
        EXPECT_EQ(GetBrowserGlue()->fPDF.fUIMode, row.stored) << row.given;
        EXPECT_EQ(fViewer.fLinkMode, row.stored) << row.given;
    }
    PDF_SetShowSplashMode();
    EXPECT_EQ(PDF_IsLoaded(), 30) << "no PDF is shown behind the splash screen";
    EXPECT_EQ(PDF_SetPDFUIMode(1), 0);
    EXPECT_EQ(fViewer.fLinkMode, 0) << "the view is not told";
}

TEST(PDFTitles, EscapedForXML)
{
    struct Row {
        const char* title;
        const char* escaped;
    };
    const Row rows[] = {
        {"a&b", "a&amp;b"},
        {"x<y>z", "x&lt;y&gt;z"},
        {"say \"hi\"", "say &quot;hi&quot;"},
        {"&amp;&lt;&gt;&quot;", "&amp;&lt;&gt;&quot;"},
        {"&ampx", "&amp;ampx"},
        {"\x83\x5C&", "\x83\x5C&amp;"},   // a double-byte character stays whole
        {"\x83<", "\x83&lt;"},           // a lead byte without trail byte escapes what follows
        {"\x83<a", "\x83&lt;a"},
    };
    char out[64];
    for (const Row& row : rows) {
        ASSERT_TRUE(PDF_EscapeTitle(row.title, out, sizeof out)) << row.title;
        EXPECT_STREQ(out, row.escaped) << row.title;
    }
    EXPECT_FALSE(PDF_EscapeTitle("&&&&", out, 8)) << "no room";
    EXPECT_FALSE(PDF_EscapeTitle("&", out, 5)) << "no room for the end";
    EXPECT_TRUE(PDF_EscapeTitle("&", out, 6));
}

}  // namespace

// A local document's file path: a drive path after the third slash, and on
// this platform also an absolute path, which keeps its slash.
TEST(PDFLocalPath, DrivePathsAndAbsolutePaths)
{
    const struct {
        const char* location;
        const char* path;
    } rows[] = {
        {"file:///C:/docs/a.pdf", "C:/docs/a.pdf"},
        {"file:///c|/docs/a.pdf", "c|/docs/a.pdf"},
        {"file:///tmp/a.pdf", "/tmp/a.pdf"},
        {"file://C:/a.pdf", "C:/a.pdf"},
        {"file:", ""},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(PDF_LocalPath(row.location), row.path) << row.location;
}
