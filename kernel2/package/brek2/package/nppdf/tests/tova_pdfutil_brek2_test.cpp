// The operator layer: the redistribution marker, the binding id and file
// name of the responses, and the checks against the extension file.
#include <gtest/gtest.h>

#include <string>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_content_standin.h"

#include "../tova_ddext.h"
#include "../tova_pdfutil_brek2.h"
#include "../tova_scatter_content.h"

using namespace tova2;

namespace {

// Feeds made-up responses to a viewer and reads back what it kept of them: binding id, file name,
// modification date and reported errors. Response() builds a content from a status, a header text
// and an optional length, and Check() hands it to the viewer's check proc, so the order of the
// Check() calls is the order in which the answers arrive. State gathers in the viewer's fBREK part
// and its extension tree, which the getters then report. The redistribution tests work on raw
// bytes or on a content store hung on the viewer instead.
class PDFUtilBREK2Test : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        // The base class is set up first and torn down last, so the viewer and the responses live
        // entirely inside it.
        Tova2MemoryTest::SetUp();
        fViewer = TPDFUtil_BREK_NewViewer();
        ASSERT_NE(fViewer, nullptr);
    }
    void TearDown() override
    {
        // Walks the whole array, so slots that no response filled are passed on as null. The
        // contents belong to the fixture; a test must not release them itself.
        for (TContent* c : fContents) TContent_Release(c);
        TPDFUtil_Delete(fViewer);
        Tova2MemoryTest::TearDown();
    }
    // Header lines in the text end with \r\n. A negative length leaves the content's own
    // fContentLength alone, while 0 or more overwrites it, so a test can still ask for a length of
    // 0.
    TContent* Response(int32_t status, const char* header, int32_t length = -1)
    {
        TContent* content = TBrowserContent_NewForURL(nullptr, tova_handle_nil, 0, 0);
        EXPECT_NE(content, nullptr);
        TContentSpec_StoreStatus(content->fSpec, status);
        TContentCoreSpec_StoreHeader(content->fSpec->fCore, String_NewCS(header));
        if (length >= 0) content->fSpec->fCore->fContentLength = length;
        fContents[fCount++] = content;
        return content;
    }
    void Check(int32_t status, const char* header) { TPDFUtil_BREK2_CheckContentProc(fViewer, Response(status, header)); }
    TPDFUtil* fViewer = nullptr;
    // Room for eight responses in one test; raise the size before writing a test that needs more.
    TContent* fContents[8] = {};
    int32_t fCount = 0;
};

int32_t Redistribution(const std::string& bytes, tova_bool whole, tova_bool* allowed)
{
    return TPDFUtil_BREK_CheckRedistribution(bytes.data(), int32_t(bytes.size()), whole, allowed);
}

}  // namespace

TEST(PDFRedistributionTest, OnlyTheMarkerBeforeTheHeaderCounts)
{
    struct Case {
        std::string bytes;
        tova_bool whole;
        int32_t result;
        tova_bool allowed;
    };
    const std::string head = "%PDF-1.4\n";
    // Marker and header differ in strictness: the marker matches in either case and needs no line
    // end, but "%pdf-1.4" is no header. Without a header the answer depends on the amount of data:
    // 500 or 1023 bytes ask for more, 1024 bytes are refused, and so are 500 bytes when they are
    // the whole document. A marker short of its last letter counts as ordinary leading text.
    const Case cases[] = {
        {"talvex:redistribution prohibited\r\n" + head, tova_false, 0, tova_false},
        {"TALVEX:Redistribution Prohibited\n" + head, tova_false, 0, tova_false},
        {"talvex:redistribution prohibited" + head, tova_false, 0, tova_false},
        {head + "talvex:redistribution prohibited\n", tova_false, 0, tova_true},
        {head, tova_false, 0, tova_true},
        {"talvex:redistribution prohibite\n" + head, tova_false, 0, tova_true},
        {"%PD", tova_false, TOVA_PDFBREK_E_MORE, tova_false},
        {std::string(500, 'x'), tova_false, TOVA_PDFBREK_E_MORE, tova_false},
        {std::string(500, 'x'), tova_true, TOVA_E_INVAL, tova_false},
        {std::string(1023, 'x'), tova_false, TOVA_PDFBREK_E_MORE, tova_false},
        {std::string(1024, 'x'), tova_false, TOVA_E_INVAL, tova_false},
        {"%pdf-1.4", tova_true, TOVA_E_INVAL, tova_false},
    };
    for (const Case& c : cases) {
        // Starts as neither true nor false, so the comparison below also shows that the failing
        // calls set the flag to false.
        tova_bool allowed = 7;
        EXPECT_EQ(Redistribution(c.bytes, c.whole, &allowed), c.result) << c.bytes.substr(0, 40);
        EXPECT_EQ(allowed, c.allowed) << c.bytes.substr(0, 40);
    }
}

TEST_F(PDFUtilBREK2Test, TheFlagIsReadFromTheFirstBlockOfTheStore)
{
    tova_bool allowed = tova_true;
    EXPECT_EQ(TPDFUtil_BREK_GetRedistributionFlag(fViewer, &allowed), TOVA_E_GENERIC);
    fViewer->fScatterContent = TScatterContent_New(nullptr, nullptr);
    ASSERT_NE(fViewer->fScatterContent, nullptr);
    const std::string doc = "talvex:redistribution prohibited\n%PDF-1.3\n";
    TScatterContent_SetContentLength(fViewer->fScatterContent, 5000);
    // This block starts at offset 100, so there is still nothing to read at offset 0 and the
    // result is a request for more.
    TScatterContent_AddBlock(fViewer->fScatterContent, 100, 3, "abc", tova_false);
    EXPECT_EQ(TPDFUtil_BREK_GetRedistributionFlag(fViewer, &allowed), TOVA_PDFBREK_E_MORE);
    TScatterContent_AddBlock(fViewer->fScatterContent, 0, 20, "12345678901234567890", tova_false);
    EXPECT_EQ(TPDFUtil_BREK_GetRedistributionFlag(fViewer, &allowed), TOVA_PDFBREK_E_MORE);
    // The same 20 bytes now make up the whole document. More data can't come, so the missing
    // header turns from "more" into an error.
    TScatterContent_SetContentLength(fViewer->fScatterContent, 20);
    EXPECT_EQ(TPDFUtil_BREK_GetRedistributionFlag(fViewer, &allowed), TOVA_E_INVAL);
    TScatterContent_Delete(fViewer->fScatterContent);
    fViewer->fScatterContent = TScatterContent_New(nullptr, nullptr);
    ASSERT_NE(fViewer->fScatterContent, nullptr);
    TScatterContent_AddBlock(fViewer->fScatterContent, 0, int32_t(doc.size()), doc.data(), tova_false);
    EXPECT_EQ(TPDFUtil_BREK_GetRedistributionFlag(fViewer, &allowed), TOVA_E_OK);
    EXPECT_FALSE(allowed);
    TScatterContent_Delete(fViewer->fScatterContent);
    // The test deleted the store itself, so the pointer is cleared before TearDown passes the
    // viewer to TPDFUtil_Delete.
    fViewer->fScatterContent = nullptr;
}

TEST_F(PDFUtilBREK2Test, BindingIdsOfTheResponsesMustAgree)
{
    int32_t id = 99;
    EXPECT_FALSE(TPDFUtil_BREK_GetBindID(fViewer, &id));
    // With no response seen yet the call fails and also overwrites the 99 with -1.
    EXPECT_EQ(id, -1);
    Check(500, "X-Tvx-Pdtf: 2\r\n");  // not a document answer: ignored
    // The blanks around the 3 must be skipped when the value is read.
    Check(206, "X-Tvx-Pdtf:  3 \r\n");
    EXPECT_TRUE(TPDFUtil_BREK_GetBindID(fViewer, &id));
    EXPECT_EQ(id, 3);
    Check(200, "X-Tvx-Pdtf: 3\r\n");
    EXPECT_TRUE(TPDFUtil_BREK_GetBindID(fViewer, &id));
    EXPECT_EQ(id, 3);
    Check(206, "X-Tvx-Pdtf: 5\r\n");
    EXPECT_TRUE(TPDFUtil_BREK_GetBindID(fViewer, &id));
    // 3 and then 5 disagree. The call still succeeds but gives 0, so callers must look at the id
    // as well as the return value.
    EXPECT_EQ(id, 0);
}

TEST_F(PDFUtilBREK2Test, AnIdOutsideTheRangeOrAMissingOneIsNoValidId)
{
    int32_t id = 0;
    Check(200, "X-Tvx-Pdtf: 8\r\n");
    EXPECT_FALSE(TPDFUtil_BREK_GetBindID(fViewer, &id));
    // An id out of range is still handed out; the false return alone marks it as not valid.
    EXPECT_EQ(id, 8);
    Check(200, "Content-Type: application/pdf\r\n");
    EXPECT_TRUE(TPDFUtil_BREK_GetBindID(fViewer, &id));
    // A document answer without the header disagrees with the 8 before it, which gives 0 with a
    // true return.
    EXPECT_EQ(id, 0);
    TPDFUtil* other = TPDFUtil_BREK_NewViewer();
    ASSERT_NE(other, nullptr);
    // A fresh viewer keeps the earlier answers out of the result. The letter after the digit
    // spoils the value, so it gives 0 and not 2.
    TPDFUtil_BREK2_CheckContentProc(other, Response(200, "X-Tvx-Pdtf: 2x\r\n"));
    EXPECT_TRUE(TPDFUtil_BREK_GetBindID(other, &id));
    EXPECT_EQ(id, 0);
    TPDFUtil_Delete(other);
}

TEST_F(PDFUtilBREK2Test, TwoDifferentFileNamesAreAConflict)
{
    TString name{};
    EXPECT_EQ(TPDFUtil_BREK_DispositionName(fViewer, &name), TOVA_E_NOTFOUND);
    Check(200, "Content-Disposition: attachment; filename=\"a.pdf\"\r\n");
    Check(206, "Content-Disposition: attachment; filename=\"a.pdf\"\r\n");
    ASSERT_EQ(TPDFUtil_BREK_DispositionName(fViewer, &name), TOVA_E_OK);
    EXPECT_TRUE(TString_EqualsSS(name, "a.pdf", 5));
    // The returned name belongs to the caller and has to be freed.
    tova2::tova_std_vhandle_free(name);
    Check(206, "Content-Disposition: attachment; filename=\"b.pdf\"\r\n");
    EXPECT_EQ(TPDFUtil_BREK_DispositionName(fViewer, &name), TOVA_E_GENERIC);
    // On a conflict the out value must come back empty, although the earlier call had filled it.
    EXPECT_FALSE(name);
}

TEST_F(PDFUtilBREK2Test, TheFirstLastModifiedGoesIntoTheExtensionElement)
{
    Check(200, "Last-Modified: Mon, 04 Jan 2027 10:00:00 GMT\r\n");
    Check(206, "Last-Modified: Tue, 05 Jan 2027 10:00:00 GMT\r\n");
    TDDExtTree* tree = &fViewer->fBREK.fTree;
    const tova_pix extension = TDDExtTree_ExtensionOrAdd(tree);
    const tova_pix modified = TDDExtTree_FindChild(tree, extension, TOVA_PDEELEM_LASTMODIFIED);
    ASSERT_TRUE(modified);
    // The text is handed over to the caller, who frees it below.
    TString text = TDDExtTree_ChildText(tree, modified);
    EXPECT_TRUE(TString_EqualsCS(text, "Mon, 04 Jan 2027 10:00:00 GMT"));
    tova2::tova_std_vhandle_free(text);
}

TEST_F(PDFUtilBREK2Test, AMediaSizeOtherThanTheDocumentsIsReported)
{
    TDDExtTree* tree = &fViewer->fBREK.fTree;
    const tova_pix media = TDDExtTree_MediaOrAdd(tree);
    ASSERT_EQ(TDDExtTree_AddElementNumber(tree, media, TDDExtElement_Of(TOVA_PDEELEM_SIZE), 1000), TOVA_E_OK);
    // The first answer matches the 1000 stored in the media element and stays silent; the second
    // is one byte short and raises exactly one notification.
    TPDFUtil_BREK2_CheckContentProc(fViewer, Response(200, "", 1000));
    EXPECT_EQ(fViewer->fNotifyCount, 0);
    TPDFUtil_BREK2_CheckContentProc(fViewer, Response(200, "", 999));
    EXPECT_EQ(fViewer->fLastNotify, TOVA_PDFMES_ERROR_DDF);
    EXPECT_EQ(fViewer->fNotifyCount, 1);
}

TEST_F(PDFUtilBREK2Test, OpeningByFileNameSetsTheModeAndDropsTheName)
{
    Check(200, "Content-Disposition: attachment; filename=\"a.pdf\"\r\n");
    EXPECT_EQ(TPDFUtil_BREK_OpenDocByFilename(fViewer, "C:\\x.pdf", '\\', tova_true), 0);
    // The mode is kept twice, as a flag bit and in fExtMode, and opening has to set both.
    EXPECT_TRUE(fViewer->fBREK.fFlags & TOVA_PDFBREK_FLAG_EXTMODE);
    EXPECT_TRUE(fViewer->fBREK.fExtMode);
    EXPECT_EQ(fViewer->fBREK.fSeparator, '\\');
    TString name{};
    EXPECT_EQ(TPDFUtil_BREK_DispositionName(fViewer, &name), TOVA_E_NOTFOUND);
    EXPECT_EQ(TPDFUtil_BREK_OpenDocByFilename(fViewer, "x.pdf", '/', tova_false), 0);
    EXPECT_FALSE(fViewer->fBREK.fFlags & TOVA_PDFBREK_FLAG_EXTMODE);
}

TEST_F(PDFUtilBREK2Test, ANewViewerPaintsMarksAndRestartKeepsOnlyTheIcon)
{
    EXPECT_TRUE(fViewer->fBREK.fFlags & TOVA_PDFBREK_FLAG_PAINT_MARKS);
    // The low three bits must be exactly 1, so the other two have to be clear, while higher bits
    // are not looked at.
    EXPECT_EQ(fViewer->fRenderFlags & 0x7u, 0x1u);
    Check(200, "X-Tvx-Pdtf: 3\r\nContent-Disposition: attachment; filename=\"a.pdf\"\r\n");
    // Adds a marks element so that the restart has something to remove.
    TDDExtTree_MarksOrAdd(&fViewer->fBREK.fTree);
    EXPECT_EQ(TPDFUtil_BREK2_RestartProc(fViewer), 1);
    int32_t id = 0;
    EXPECT_FALSE(TPDFUtil_BREK_GetBindID(fViewer, &id));
    EXPECT_FALSE(fViewer->fBREK.fDispositionName);
    EXPECT_FALSE(TDDExtTree_Marks(&fViewer->fBREK.fTree));
    // The proc's result follows fRestartResult: 1 above, 0 here.
    fViewer->fRestartResult = 0;
    EXPECT_EQ(TPDFUtil_BREK2_RestartProc(fViewer), 0);
}

TEST_F(PDFUtilBREK2Test, ViewerCreationWithoutMemoryLeavesNothing)
{
    Tova2FailEachAllocation([&] {
        TPDFUtil* viewer = TPDFUtil_BREK_NewViewer();
        // The viewer is null in the runs where creation failed, so the delete is also called with
        // null.
        TPDFUtil_Delete(viewer);
        return viewer != nullptr;
    }, [] {}, [] {});
}

TEST_F(PDFUtilBREK2Test, AnAcceptedExtensionFileOpensItsDocument)
{
    const std::string uri = "http://example.test/other/a%20b.pdf", name = "a.pdf";
    // The checksum is the size plus the byte values of address and name: 1000 + 3172 + 457 = 4629.
    // A viewer that counted the address with %20 decoded would get another sum.
    int32_t sum = 1000;
    for (char c : uri + name) sum += uint8_t(c);
    const std::string file = "<media><type>application/pdf</type><size>1000</size><objectURI>" + uri +
                             "</objectURI><Name>" + name + "</Name><extension><complete>false</complete><checksum>" +
                             std::to_string(sum) + "</checksum></extension></media>";
    ASSERT_EQ(TPDFUtil_BREK2_ReadDDExtBytes(fViewer, file.data(), int32_t(file.size()), nullptr, nullptr), 0);
    fViewer->fFirstStreamURL = FixedString_NewCS("http://example.test/docs/a.ddf");
    // With false the file is checked but nothing is opened; the same call with true then opens the
    // document.
    EXPECT_EQ(TPDFUtil_BREK_ReplyCheckDDFile(fViewer, tova_false), 0);
    EXPECT_FALSE(fViewer->fStopped);
    EXPECT_FALSE(fViewer->fOpenedURL);
    EXPECT_EQ(TPDFUtil_BREK_ReplyCheckDDFile(fViewer, tova_true), 0);
    ASSERT_TRUE(fViewer->fOpenedURL);
    const auto* block = static_cast<const TFixedStringBlock*>(tova2::tova_std_handle_lock(fViewer->fOpenedURL));
    // The address comes from objectURI, not from the directory of the .ddf file, and keeps its
    // %20.
    EXPECT_EQ(std::string(block->fText, size_t(block->fLength)), "http://example.test/other/a%20b.pdf");
    tova2::tova_std_handle_unlock(fViewer->fOpenedURL);
    EXPECT_NE(TovaDebugText().find("url = http://example.test/other/a%20b.pdf"), std::string::npos);
    EXPECT_EQ(fViewer->fSchedules, 1);
}
