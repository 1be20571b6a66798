// Local PDF documents, their extension files and the download page over a
// stand-in viewer, in a scratch folder.
#include "application/win32/hostlayer_PDFFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "application/win32/hostlayer_PDFHost.h"
#include "platform/sys/tests/scratch_folder.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

// What the stand-in viewer holds and was asked.
struct Fake {
    std::vector<std::string> calls;
    std::map<int32_t, std::string> texts;
    int32_t size = -1;
    int32_t bookmarks = 0;
    int32_t loadResult = 0;
    int32_t saveResult = 0;
    int32_t progressing = 0;
    int32_t answer = 6;
    std::string url;
    std::string temp;
    std::vector<std::string> questions;
};
Fake* gFake = nullptr;

void Call(const std::string& text) { gFake->calls.push_back(text); }

TPDFFilesViewer MakeViewer(bool withViewer)
{
    TPDFFilesViewer v{};
    static int sViewer = 0;
    v.fViewer = withViewer ? &sViewer : nullptr;
    v.fReset = [](void*) -> tova_bool { return Call("reset"), tova_true; };
    v.fLoadExtensionFile = [](void*, const char* p) { return Call(std::string("load ") + p), gFake->loadResult; };
    v.fBookmarkCount = [](void*) { return gFake->bookmarks; };
    v.fJumpBookmark = [](void*, int32_t n) { Call("jump " + std::to_string(n)); };
    v.fDefaultView = [](void*) { Call("default"); };
    v.fSetView = [](void*, int32_t page, int32_t x, int32_t y, int32_t scale, int32_t rotation, int32_t layout) {
        char text[64];
        std::snprintf(text, sizeof text, "view %d %d %d %d %d %d", page, x, y, scale, rotation, layout);
        Call(text);
    };
    v.fClearExtensionLoaded = [](void*) { Call("clear mark"); };
    v.fOpenPartialFile = [](void*, const char* p) { Call(std::string("partial ") + p); };
    v.fOpenFile = [](void*, const char* p, int32_t value, int32_t flag) {
        Call(std::string("open ") + p + " " + std::to_string(value) + " " + std::to_string(flag));
    };
    v.fCloseDocument = [](void*) { Call("close"); };
    v.fExtensionText = [](void*, int32_t field) -> const char* {
        const auto at = gFake->texts.find(field);
        return at == gFake->texts.end() ? nullptr : at->second.c_str();
    };
    v.fSetExtensionText = [](void*, int32_t field, const char* text) -> tova_bool { return gFake->texts[field] = text, tova_true; };
    v.fExtensionSize = [](void*) { return gFake->size; };
    v.fSetExtensionSize = [](void*, int32_t size) { gFake->size = size; };
    v.fSaveExtensionFile = [](void*, const char* p) { return Call(std::string("save ") + p), gFake->saveResult; };
    v.fDocumentURL = [](void*) -> const char* { return gFake->url.empty() ? nullptr : gFake->url.c_str(); };
    v.fProgressingWindows = [](void*) { return gFake->progressing; };
    v.fClearHistory = [](void*) { Call("history cleared"); };
    v.fLoadHolderPage = [](void*) { Call("holder page"); };
    return v;
}

std::string Take(char* text)
{
    std::string kept = text ? text : "<none>";
    if (text)
        tova2::tova_std_memory_free(text);
    return kept;
}

class PDFFilesTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gFake = &fFake;
        fFolder = fScratch.native();
        fFake.temp = fFolder + "/temp";
        std::filesystem::create_directory(fFake.temp);
        fSide.fMessageBox = [](void*, const char* text, int32_t flags) {
            gFake->questions.push_back(std::string(text) + " " + std::to_string(flags));
            return gFake->answer;
        };
        fSide.fText = [](void*, int32_t number) { return number == 92 ? "Do you want to load %s?" : ""; };
        fSide.fTemporaryPath = [](void*, char* out, int32_t size) -> tova_bool {
            std::snprintf(out, size_t(size), "%s", gFake->temp.c_str());
            return tova_true;
        };
        fSide.fWakeUp = [](void*) { Call("wake up"); };
        PDFHost_SetHost(&fSide, &fCore);
        fViewer = MakeViewer(true);
        PDFFiles_Bind(&fViewer, &fState);
    }
    void TearDown() override
    {
        PDFFiles_Bind(nullptr, nullptr);
        PDFHost_SetHost(nullptr, nullptr);
        gFake = nullptr;
        Tova2MemoryTest::TearDown();
    }
    void Write(const std::string& path, const std::string& text)
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    std::string Read(const std::string& path)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return "<missing>";
        std::string text;
        char block[512];
        for (size_t n = 0; (n = std::fread(block, 1, sizeof block, file)) > 0;)
            text.append(block, n);
        std::fclose(file);
        return text;
    }
    plat::test::ScratchFolder fScratch{"k2pdffiles"};
    std::string fFolder;
    Fake fFake;
    TPDFHostSide fSide{};
    TPDFHostCore fCore{};
    TPDFFilesViewer fViewer{};
    TPDFFilesState fState{};
};

TEST(PDFFilesPaths, PathsAreCutAtTheLastSeparator)
{
    struct TRow {
        const char* text;
        const char* directory;
        const char* base;
        const char* extension;
        const char* file;
    };
    static constexpr TRow kRows[] = {
        {"C:\\dir\\a.pdf", "C:\\dir", "a", "pdf", "a.pdf"},
        {"C:\\a.pdf", "C:\\", "a", "pdf", "a.pdf"},
        {"/a.pdf", "/", "a", "pdf", "a.pdf"},
        {"x/y\\z.tar.gz", "x/y", "z.tar", "gz", "z.tar.gz"},
        {"dir.d/name", "dir.d", "name", "", "name"},
        {"C:a.pdf", "C:", "a", "pdf", "a.pdf"},
        {"plain", "", "plain", "", "plain"},
        {".pdf", "", "", "pdf", ".pdf"},
        {"", "", "", "", ""},
    };
    for (const TRow& row : kRows) {
        char out[64];
        ASSERT_TRUE(PathDirectory(row.text, out, sizeof out));
        EXPECT_STREQ(out, row.directory) << row.text;
        ASSERT_TRUE(PathBaseName(row.text, out, sizeof out));
        EXPECT_STREQ(out, row.base) << row.text;
        ASSERT_TRUE(PathExtension(row.text, out, sizeof out));
        EXPECT_STREQ(out, row.extension) << row.text;
        ASSERT_TRUE(PathFileName(row.text, out, sizeof out));
        EXPECT_STREQ(out, row.file) << row.text;
    }
    // A result fits with its NUL or not at all.
    char small[8];
    EXPECT_TRUE(PathFileName("abc.pdf", small, 8));
    EXPECT_FALSE(PathFileName("abc.pdf", small, 7));
    EXPECT_TRUE(PathBaseName("abcd", small, 5));
    EXPECT_FALSE(PathBaseName("abcd", small, 4));
    EXPECT_STREQ(StripFileScheme("FILE:///C:/a.pdf"), "C:/a.pdf");
    EXPECT_STREQ(StripFileScheme("file://host/a.pdf"), "file://host/a.pdf");
    EXPECT_STREQ(StripURLScheme("http://host/a"), "host/a");
    EXPECT_STREQ(StripURLScheme("file:///C:/a"), "C:/a");
    EXPECT_STREQ(StripURLScheme("no scheme"), "no scheme");
}

TEST_F(PDFFilesTest, TextsAreEscapedByteByByte)
{
    struct TRow {
        const char* text;
        const char* html;
        const char* url;
    };
    static constexpr TRow kRows[] = {
        {"A&B <x>", "A&amp;B &lt;x&gt;", "A&B <x>"},
        {"&amp; &lt;&gt;&quot;&nbsp;", "&amp; &lt;&gt;&quot;&amp;nbsp;", "&amp; &lt;&gt;&quot;&nbsp;"},
        {"\"q\" 50%#'", "&quot;q&quot; 50%#'", "\"q\" 50%25%23%27"},
        {"\x83<\x81\x81<", "\x83<\x81\x81&lt;", "\x83<\x81\x81<"},  // a lead byte takes the byte after it
        {"a\x83", "a\x83", "a\x83"},
        {"", "", ""},
    };
    for (const TRow& row : kRows) {
        EXPECT_EQ(Take(EscapeHTMLEntities(row.text)), row.html) << row.text;
        EXPECT_EQ(Take(EscapeDownloadURL(row.text)), row.url) << row.text;
    }
    EXPECT_EQ(IsDBCSLeadAt("\x83\x83\x83" "a", 3), 1);
    EXPECT_EQ(IsDBCSLeadAt("\x83\x83\x83" "a", 2), 0);
    EXPECT_EQ(IsDBCSLeadAt("a\x83" "b", 2), 1);
    EXPECT_EQ(IsDBCSLeadAt("a\x83", 2), 0) << "n at the length";
    EXPECT_EQ(IsDBCSLeadAt("\x83" "a", 0), 0);
    EXPECT_EQ(IsDBCSLeadAt(nullptr, 1), 0);
    Tova2FailEachAllocation([] { return Take(EscapeHTMLEntities("a<b>c&d")) != "<none>"; }, [] {});
}

TEST_F(PDFFilesTest, TheDownloadPageNamesTheExtensionFile)
{
    struct TRow {
        const char* url;
        const char* uri;
        const char* name;
        const char* data;
    };
    static constexpr TRow kRows[] = {
        {"C:\\docs\\a.pdf", "http://host/dir/a.pdf", "a.pdf", "http://host/dir/a.ddf"},
        {"C:/docs/a.pdf", "EXT:abc/x", "a.pdf", "a.ddf"},
        {"C:/docs/a.pdf", "plain", "a.pdf", "a.ddf"},
        {"C:/docs/a.pdf", nullptr, "a.pdf", "a.ddf"},
        {"C:/d/50%#1.pdf", "dir\\x.pdf", "50%#1.pdf", "dir\\50%25%231.ddf"},
        {"C:/d/<b>.pdf", "", "&lt;b&gt;.pdf", "&lt;b&gt;.ddf"},
    };
    const std::string page = fFolder + "/a.html";
    for (const TRow& row : kRows) {
        fFake.url = row.url;
        Write(page, "an older page that is longer than the new one will be, so that its end would show");
        ASSERT_EQ(WritePDFDownloadPage(&fViewer, page.c_str(), row.uri), 1) << row.url;
        const std::string name = row.name;
        EXPECT_EQ(Read(page),
                  "<HTML>\n\t<HEAD>\n\t\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\"/>\n"
                  "\t\t<TITLE>Download of " + name + "</TITLE>\n\t</HEAD>\n\t<BODY>\n"
                  "\t\t<OBJECT type=\"application/x-dd+ext\" declare id =\"ddf\" data=\"" + std::string(row.data) +
                      "\">\n\t\t</OBJECT>\n\t\t<A href=\"#ddf\">Download " + name + "</A><BR/>\n\t</BODY>\n</HTML>\n")
            << row.url;
    }
    EXPECT_EQ(WritePDFDownloadPage(&fViewer, (fFolder + "/none/a.html").c_str(), "x"), 0);
    fFake.url.clear();
    EXPECT_EQ(WritePDFDownloadPage(&fViewer, page.c_str(), "x"), 0) << "no document";
}

TEST_F(PDFFilesTest, TheExtensionFileIsSavedBesideTheDocumentOrInTheTemporaryFolder)
{
    const std::string doc = fFolder + "/a.pdf";
    struct TRow {
        std::string url;
        int32_t flags;
        int32_t saveResult;
        int32_t result;
        std::string saved;
    };
    const TRow kRows[] = {
        {"file:///" + doc, 2, 0, 0, doc.substr(0, doc.size() - 4) + ".ddf"},
        {doc, 0, 0, 0, fFake.temp + "\\a.ddf"},
        {fFolder + "/a.PDF", 2, 0, 0, fFolder + "/a.ddf"},
        {fFolder + "/a.txt", 2, 0, 27, ""},
        {"", 0, 0, 27, ""},
        {doc, 0, 5, 27, fFake.temp + "\\a.ddf"},
        {fFolder + "/" + std::string(1100, 'x') + ".pdf", 2, 0, 27, ""},
    };
    for (const TRow& row : kRows) {
        fFake.calls.clear();
        fFake.url = row.url;
        fFake.saveResult = row.saveResult;
        fState.fDataChanged = fState.fRedistChanged = tova_true;
        EXPECT_EQ(SavePDFData(row.flags), row.result) << row.url << " " << row.flags;
        const bool saved = !row.saved.empty();
        EXPECT_EQ(fFake.calls, saved ? std::vector<std::string>{"save " + row.saved} : std::vector<std::string>{})
            << row.url;
        EXPECT_EQ(fState.fDataChanged != 0, row.result != 0) << "dirty flags stay on failure";
        EXPECT_EQ(fState.fRedistChanged != 0, row.result != 0);
    }
}

TEST_F(PDFFilesTest, SavedTextsAreEscapedOnce)
{
    fFake.url = fFolder + "/a.pdf";
    fFake.bookmarks = 2;
    fFake.texts = {{kPDFExt_ObjectURI, "http://h/a?x=1&y=2"}, {kPDFExt_Name, "A&B <x>"},
                   {kPDFExt_Bookmark, "&amp; kept"}, {kPDFExt_Bookmark + 1, "\"t\""}};
    ASSERT_EQ(SavePDFData(2), 0);
    EXPECT_EQ(fFake.texts[kPDFExt_ObjectURI], "http://h/a?x=1&amp;y=2");
    EXPECT_EQ(fFake.texts[kPDFExt_Name], "A&amp;B &lt;x&gt;");
    EXPECT_EQ(fFake.texts[kPDFExt_Bookmark], "&amp; kept");
    EXPECT_EQ(fFake.texts[kPDFExt_Bookmark + 1], "&quot;t&quot;");
}

TEST_F(PDFFilesTest, WithoutMemoryNothingIsSavedAndTheFlagsStay)
{
    fFake.url = fFolder + "/a.pdf";
    fFake.bookmarks = 1;
    Tova2FailEachAllocation(
        [&] {
            fFake.calls.clear();
            fFake.texts = {{kPDFExt_ObjectURI, "http://h/a.pdf"}, {kPDFExt_Name, "A&B"}, {kPDFExt_Bookmark, "<t>"}};
            fState.fDataChanged = tova_true;
            std::remove((fFolder + "/a.html").c_str());
            return SavePDFData(2 | 4) == 0 && Read(fFolder + "/a.html") != "<missing>";
        },
        [&] {
            if (fFake.calls.empty()) {
                EXPECT_TRUE(fState.fDataChanged) << "a failed save keeps the flags";
            } else {
                EXPECT_EQ(Read(fFolder + "/a.html"), "<missing>") << "only the page is left out";
            }
        });
}

TEST_F(PDFFilesTest, SavingWithThePageFlagWritesTheDownloadPage)
{
    fFake.url = fFolder + "/a.pdf";
    fFake.texts = {{kPDFExt_ObjectURI, "http://host/dir/a.pdf"}};
    ASSERT_EQ(SavePDFData(2 | 4), 0);
    const std::string page = Read(fFolder + "/a.html");
    EXPECT_NE(page.find("data=\"http://host/dir/a.ddf\""), std::string::npos) << page;
}

TEST_F(PDFFilesTest, SavingWithTheSizeFlagWritesTheMarkerAndReopens)
{
    const std::string doc = fFolder + "/a.pdf";
    Write(doc, "%PDF-1.4\nbody\n");
    fFake.url = doc;
    fState.fRedistFlag = 1;
    ASSERT_EQ(SavePDFData(2 | 1), 0);
    EXPECT_EQ(fFake.size, 14 + 32) << "the size with the marker";
    EXPECT_EQ(Read(doc).substr(0, 32), "talvex:redistribution prohibited");
    const std::vector<std::string> expected = {
        "save " + fFolder + "/a.ddf", "close", "view 0 0 0 100 0 0", "clear mark", "open " + doc + " 92 1",
        "history cleared", "load " + fFolder + "/a.ddf", "default"};
    EXPECT_EQ(fFake.calls, expected);
}

TEST_F(PDFFilesTest, ALocalDocumentOpensWithItsExtensionFileWhenAsked)
{
    struct TRow {
        const char* path;
        bool ddf;
        int32_t bookmarks;
        int32_t loadResult;
        std::vector<std::string> calls;
    };
    const TRow kRows[] = {
        {"d/a.pdf", true, 2, 0, {"load d/a.ddf", "jump 1", "open d/a.pdf 92 1", "history cleared"}},
        {"d/a.pdf", true, 0, 0, {"load d/a.ddf", "default", "open d/a.pdf 92 1", "history cleared"}},
        {"d/a.pdf", true, 1, 0, {"load d/a.ddf", "jump 1", "open d/a.pdf 92 1", "history cleared"}},
        {".pdf", true, 0, 0, {"load .pdf.ddf", "default", "open .pdf 92 1", "history cleared"}},
        {"d/a.pdf", true, 2, 3, {"load d/a.ddf", "default", "open d/a.pdf 92 1", "history cleared"}},
        {"d/a.pAf", false, 0, 0, {"view 0 0 0 100 0 0", "clear mark", "partial d/a.pAf", "history cleared"}},
        {"d/a.PDF", false, 0, 0, {"view 0 0 0 100 0 0", "clear mark", "history cleared"}},
    };
    for (const TRow& row : kRows) {
        fFake.calls.clear();
        fFake.bookmarks = row.bookmarks;
        fFake.loadResult = row.loadResult;
        fState.fDDFLoaded = row.ddf;
        OpenLocalPDF(&fViewer, row.path);
        EXPECT_EQ(fFake.calls, row.calls) << row.path;
        EXPECT_TRUE(fState.fPDFLoaded);
    }
    std::snprintf(fState.fStoredURI, sizeof fState.fStoredURI, "%s", "old");
    fFake.texts = {{kPDFExt_ObjectURI, "uri"}, {kPDFExt_Name, "name"}};
    OpenLocalPDF(&fViewer, "d/a.pdf");
    EXPECT_STREQ(fState.fStoredURI, "old") << "a size of -1 leaves them";
    fFake.size = 7;
    OpenLocalPDF(&fViewer, "d/a.pdf");
    EXPECT_STREQ(fState.fStoredURI, "uri");
    EXPECT_STREQ(fState.fStoredName, "name");
    EXPECT_EQ(fState.fStoredSize, 7);
}

TEST_F(PDFFilesTest, ADocumentURLAsksBeforeItsExtensionFileIsLoaded)
{
    const std::string doc = fFolder + "/my doc.pdf";
    const std::string ddf = fFolder + "/my doc.ddf";
    Write(ddf, "x");
    fCore.fReportedCount = 3;
    for (const int32_t answer : {6, 7}) {
        fFake.calls.clear();
        fFake.questions.clear();
        fFake.answer = answer;
        OpenPDFFromURL(("file:///" + fFolder + "/my%20doc.pdf").c_str());
        ASSERT_EQ(fFake.questions, std::vector<std::string>{"Do you want to load " + ddf + "? 4"});
        EXPECT_EQ(fState.fDDFLoaded, answer == 6);
        ASSERT_FALSE(fFake.calls.empty());
        EXPECT_EQ(fFake.calls[0], "reset");
        EXPECT_EQ(fFake.calls[1], answer == 6 ? "load " + ddf : "view 0 0 0 100 0 0");
    }
    EXPECT_EQ(fCore.fReportedCount, 0);
    std::remove(ddf.c_str());
    fFake.questions.clear();
    OpenPDFFromURL(("file:///" + doc).c_str());
    EXPECT_TRUE(fFake.questions.empty()) << "no extension file, no question";
    EXPECT_FALSE(fState.fDDFLoaded);
    fFake.calls.clear();
    fFake.progressing = 1;
    OpenPDFFromURL(("file:///" + doc).c_str());
    EXPECT_TRUE(fFake.calls.empty()) << "nothing while a window loads";
    fFake.progressing = 0;
    TPDFFilesViewer none = MakeViewer(false);
    PDFFiles_Bind(&none, &fState);
    OpenPDFFromURL(("file:///" + doc).c_str());
    EXPECT_EQ(fFake.calls, (std::vector<std::string>{"holder page", "wake up"}));
    EXPECT_EQ(std::string(fCore.fPendingPath), doc);
    EXPECT_TRUE(fCore.fOpenRequested);
}

}  // namespace
