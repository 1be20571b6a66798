// The operator's viewer keeps the document's extension file with it: read
// and merged by file name, its marks redrawing the view, gone with the viewer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"

namespace {

std::string ExtensionFile(const std::string& extension, const std::string& after)
{
    const std::string name = "a.pdf", uri = "ext:/a.pdf";
    int32_t checksum = 10;
    for (unsigned char c : name + uri) checksum += c;
    return "<media><Name>" + name + "</Name><size>10</size><objectURI>" + uri +
           "</objectURI><type>application/pdf</type><extension><checksum>" + std::to_string(checksum) +
           "</checksum>" + extension + "</extension>" + after + "</media>";
}

class BrekViewerTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        ASSERT_TRUE(TPDFPlugin_ClassInit());
    }
    void TearDown() override
    {
        for (const std::string& path : fPaths) unlink(path.c_str());
        TPDFPlugin_ClassFin();
        TovaTankTest::TearDown();
    }
    std::string FileOf(const std::string& text)
    {
        char name[] = "/tmp/brek_ddf_XXXXXX";
        close(mkstemp(name));
        std::ofstream(name, std::ios::binary) << text;
        fPaths.push_back(name);
        return name;
    }
    std::vector<std::string> fPaths;
};

TEST_F(BrekViewerTest, TheViewerKeepsTheDocumentsExtensionFile)
{
    TPDFUtil* viewer = TPDFUtil_BREK_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    const std::string mark = "<marks><mark><number>4</number><page>2</page><x>1</x><y>1</y></mark></marks>";
    EXPECT_EQ(TPDFUtil_BREK_LoadDDExtFile(viewer, FileOf(ExtensionFile("", mark)).c_str()), 0) << "ext: read locally";
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
    ASSERT_NE(aux, nullptr);
    EXPECT_NE(aux->fFlags & TOVA_BREKPDF_LAST_POSITION_INVALID, 0u) << "no last position in the file";
    EXPECT_NE(aux->fFlags & TOVA_BREKPDF_PAINT_MARKS, 0u);
    EXPECT_EQ(TPDFUtil_BREK_MarksElementLength(viewer), 1);

    viewer->fDisplayBits = 0;
    const TDDExtMark added{0, 3, 7, 8, 1};
    EXPECT_EQ(TPDFUtil_BREK_AppendMarkElement(viewer, 2, &added), 0);
    EXPECT_NE(viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED, 0u);
    viewer->fDisplayBits = 0;
    TPDFUtil_BREK_RemoveMarkElement(viewer, 1);
    EXPECT_NE(viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED, 0u);
    TDDExtMark mark_read;
    ASSERT_EQ(TPDFUtil_BREK_MakeMarkElementInfo(viewer, 1, &mark_read), 0);
    EXPECT_EQ(mark_read.fPage, 3);

    TDDExtBookmark bookmark;
    TDDExtBookmark_Clear(&bookmark);
    bookmark.fPage = 5;
    EXPECT_EQ(TPDFUtil_BREK_AppendBookmarkElement(viewer, 1, &bookmark), 0);
    EXPECT_EQ(TPDFUtil_BREK_MergeDDExtFile(viewer, FileOf(ExtensionFile("<lastpage>3</lastpage>", mark)).c_str()), 0);
    EXPECT_EQ(TPDFUtil_BREK_MarksElementLength(viewer), 2);
    EXPECT_EQ(TPDFUtil_BREK_BookmarksElementLength(viewer), 1);
    TPDFUtil_BREK_RemoveBookmarkElement(viewer, 1);
    EXPECT_EQ(TPDFUtil_BREK_BookmarksElementLength(viewer), 0);
    // Without a document shown a last position the file did not hold well is left out.
    EXPECT_EQ(TPDFUtil_BREK_LoadDDExtFile(viewer, FileOf(ExtensionFile("<lastx>5</lastx>", "")).c_str()), 0);
    const std::string saved = FileOf("");
    ASSERT_EQ(TPDFUtil_BREK_SaveDDExtFileX(viewer, saved.c_str(), true), 0);
    std::ifstream in(saved, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("lastx"), std::string::npos) << text;
    EXPECT_NE(text.find("<complete>false</complete>"), std::string::npos) << text;
    TPDFUtil_BREK_SetPaintMark(viewer, false);
    EXPECT_EQ(aux->fFlags & TOVA_BREKPDF_PAINT_MARKS, 0u);
    TPDFUtil_Delete(viewer);  // the record and its tree go with it
}

TEST_F(BrekViewerTest, AFileIsMergedIntoTheDocumentShownEvenWithoutOneOfItsOwn)
{
    TPDFUtil* viewer = TPDFUtil_BREK_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
    ASSERT_NE(aux, nullptr);
    // A document opened by file name with no extension file: the record's
    // file is made for it first (Name, "ext:" object URI, size 1).
    ASSERT_EQ(TPDFUtil_BREK_OpenDocByFilename(viewer, "/nonexistent/a.pdf", '/', tova_true), TOVA_E_GENERIC);
    aux->fResponseFileName = String_NewCS("a.pdf");
    int32_t checksum = 1;
    for (unsigned char c : std::string("a.pdfext:a.pdf")) checksum += c;
    const std::string other = "<media><Name>a.pdf</Name><size>1</size><objectURI>ext:a.pdf</objectURI>"
                              "<type>application/pdf</type><extension><checksum>" + std::to_string(checksum) +
                              "</checksum><lastpage>2</lastpage><lastx>3</lastx><lasty>4</lasty></extension>"
                              "<marks><mark><number>1</number><page>2</page><x>1</x><y>1</y></mark></marks></media>";
    ASSERT_EQ(TPDFUtil_BREK_MergeDDExtFile(viewer, FileOf(other).c_str()), 0);
    EXPECT_EQ(TPDFUtil_BREK_MarksElementLength(viewer), 1);
    TDDExtFile media;
    TDDExtFile_Clear(&media);
    ASSERT_EQ(TPDFUtil_BREK_MakeMediaElementInfo(viewer, &media), 0);
    EXPECT_TRUE(TString_IsEqualCS(media.fObjectURI, "ext:a.pdf"));
    EXPECT_EQ(media.fChecksum, checksum);
    EXPECT_EQ(media.fLastPage, 2);
    TDDExtFile_Tidy(&media);

    // The tree-level copies, reached through the viewer: nothing twice.
    TDDExtTree second;
    ASSERT_TRUE(TDDExtTree_Initialize(&second));
    tova_bool invalid = tova_false;
    ASSERT_EQ(TDDExtTree_ParseFile(&second, other.data(), int32_t(other.size()), tova_true, &invalid), 0);
    viewer->fDisplayBits = 0;
    EXPECT_EQ(TPDFUtil_BREK2_CopyMarkFromTree(viewer, &second), 0);
    EXPECT_NE(viewer->fDisplayBits & TOVA_PDFUTIL_DISPLAY_REDRAW_REQUESTED, 0u);
    EXPECT_EQ(TPDFUtil_BREK2_CopyBookmarkFromTree(viewer, &second), 0);
    EXPECT_EQ(TPDFUtil_BREK_MarksElementLength(viewer), 1);
    TDDExtTree_Finalize(&second);
    TPDFUtil_Delete(viewer);
}

TEST_F(BrekViewerTest, OnlyAMovedOrFoundDocumentTakesItsNewAddressIntoTheFile)
{
    int32_t checksum = 10;
    for (unsigned char c : std::string("a.pdfhttp://h/a.pdf")) checksum += c;
    const std::string file = "<media><Name>a.pdf</Name><size>10</size><objectURI>http://h/a.pdf</objectURI>"
                             "<type>application/pdf</type><extension><checksum>" + std::to_string(checksum) +
                             "</checksum></extension></media>";
    struct Case {
        int32_t fStatus;
        const char* fObjectURI;
    };
    for (const Case& c : {Case{301, "http://h/b.pdf"}, Case{302, "http://h/b.pdf"}, Case{303, "http://h/a.pdf"},
                          Case{307, "http://h/a.pdf"}}) {
        TPDFUtil* viewer = TPDFUtil_BREK_New(nullptr, nullptr);
        ASSERT_NE(viewer, nullptr);
        BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
        tova_bool invalid = tova_false;
        ASSERT_EQ(TDDExtTree_ParseFile(&aux->fTree, file.data(), int32_t(file.size()), tova_false, &invalid), 0);
        TScatterContent* store = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(store, nullptr);
        store->fURL = FixedString_NewCS("http://h/a.pdf");
        store->fRedirectURL = FixedString_NewCS("http://h/b.pdf");
        store->fRedirectStatus = c.fStatus;
        viewer->fScatterContent = store;
        TDDExtFile media;
        TDDExtFile_Clear(&media);
        ASSERT_EQ(TPDFUtil_BREK_MakeMediaElementInfo(viewer, &media), 0) << c.fStatus;
        EXPECT_TRUE(TString_IsEqualCS(media.fObjectURI, c.fObjectURI)) << c.fStatus;
        TDDExtFile_Tidy(&media);
        TPDFUtil_Delete(viewer);
    }
}

TEST_F(BrekViewerTest, AViewerWithoutARecordRefusesTheOperations)
{
    TPDFUtil* viewer = TPDFUtil_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(TPDFUtil_BREK_MarksElementLength(viewer), -1);
    EXPECT_EQ(TPDFUtil_BREK_BookmarksElementLength(viewer), -1);
    TDDExtMark mark{};
    TDDExtBookmark bookmark{};
    EXPECT_EQ(TPDFUtil_BREK_AppendMarkElement(viewer, 1, &mark), -1);
    EXPECT_EQ(TPDFUtil_BREK_MakeMarkElementInfo(viewer, 1, &mark), -1);
    EXPECT_EQ(TPDFUtil_BREK_AppendBookmarkElement(viewer, 1, &bookmark), -1);
    EXPECT_EQ(TPDFUtil_BREK_MakeBookmarkElementInfo(viewer, 1, &bookmark), -1);
    EXPECT_EQ(TPDFUtil_BREK_MergeDDExtFile(viewer, "/nonexistent"), -1);
    EXPECT_EQ(TPDFUtil_BREK_LoadDDExtFile(viewer, "/nonexistent"), -1);
    TDDExtFile media;
    EXPECT_EQ(TPDFUtil_BREK_MakeMediaElementInfo(viewer, &media), -1);
    EXPECT_EQ(TPDFUtil_BREK2_CopyMarkFromTree(viewer, nullptr), -1);
    EXPECT_EQ(TPDFUtil_BREK2_CopyBookmarkFromTree(viewer, nullptr), -1);
    EXPECT_EQ(TPDFUtil_BREK_SetSelectedMarkNumber(viewer, 0), -1);
    EXPECT_EQ(TPDFUtil_BREK_SetMarkIcon(viewer, 14, "GIF89a", 6, 1), 0);
    EXPECT_NE(TovaDebugText().find("!aux:TPDFUtil_BREK_LoadDDExtFile"), std::string::npos);
    TPDFUtil_Delete(viewer);
}

}  // namespace
