// The viewer's first page and the operator layer's extension file: where a
// document opens, a refused jump's way back, each answer checked against the
// extension file, the queries and the response's file name.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/noredist/pdf/nppdf/tests/tova_pdfutil_test_support.h"

namespace {

// An extension file of the served document with the extension children given.
std::string ServedExtensionFile(const std::string& extension, int32_t size = 10)
{
    const std::string uri = "http://h/a.pdf";
    int32_t checksum = size;
    for (unsigned char c : "a.pdf" + uri) checksum += c;
    return "<media><Name>a.pdf</Name><size>" + std::to_string(size) + "</size><objectURI>" + uri +
           "</objectURI><type>application/pdf</type><extension><checksum>" + std::to_string(checksum) +
           "</checksum>" + extension + "</extension></media>";
}

TEST_F(PDFUtilTest, TheQueriesAnswerWhatTheGlueShows)
{
    EXPECT_EQ(TPDFUtil_NumPages(viewer), -1) << "no document";
    EXPECT_EQ(TPDFUtil_TotalPageExtent(viewer), 0);
    OpenServed(viewer, Document(3));
    int32_t size[2] = {0, 0};
    TPDFUtil_PageSize(viewer, 1, 0, size);
    int32_t width = 0, height = 0;
    TDocJoin_PageSize(viewer->fHandle, 1, &width, &height);
    EXPECT_GT(size[0], 0);
    EXPECT_EQ(size[0], width);
    EXPECT_EQ(size[1], height);
    EXPECT_EQ(TPDFUtil_TotalPageExtent(viewer), 3 * width) << "the first size word of each page";
    viewer->fViewX = 7;
    viewer->fViewY = 9;
    TRect view{};
    TDocJoinRect page_rect{};
    int32_t page_width = 0, page_height = 0;
    EXPECT_EQ(TPDFUtil_ViewGeometry(viewer, &view, &page_rect, &page_width, &page_height), 1);
    EXPECT_EQ(view.fX, 7);
    EXPECT_EQ(view.fY, 9);
    EXPECT_EQ(view.fWidth, 100);
    EXPECT_EQ(view.fHeight, 100);
    int32_t device_width = 0, device_height = 0;
    TDocJoin_DevicePageSize(viewer->fHandle, &device_width, &device_height);
    EXPECT_EQ(page_width, device_width);
    EXPECT_EQ(page_height, device_height);
    int32_t ours[3] = {-1, -1, -1}, glue[3] = {-1, -1, -1};
    EXPECT_EQ(TPDFUtil_LinearizedInfo(viewer, &ours[0], &ours[1], &ours[2]),
              TDocJoin_Proto_GetPDFLinearizedInfo(viewer->fHandle, &glue[0], &glue[1], &glue[2]));
    EXPECT_TRUE(std::equal(ours, ours + 3, glue));
    EXPECT_EQ(TPDFUtil_DisplayingValidPage(viewer), 1);
}

TEST_F(PDFUtilTest, TheFirstPageStartsAtTheTopOrWhereTheLastDisplayLeftIt)
{
    OpenInWindow(viewer, TwoPageDocument());
    struct Case {
        const char* fName;
        std::string fExtension;
        uint32_t fFlags;
        int32_t fPage, fScale;
        bool fPositionWritten;
    } cases[] = {
        {"not restored: the top at 100 %", "<lastpage>2</lastpage><lastx>0</lastx><lasty>150</lasty>", 0, 0, 100,
         false},
        {"restored: the saved page", "<lastpage>2</lastpage><lastx>0</lastx><lasty>150</lasty>",
         TOVA_BREKPDF_LAST_DISPLAY_RESTORED, 1, 200, false},
        {"restored, the position invalid", "<lastpage>2</lastpage><lastx>0</lastx><lasty>150</lasty>",
         TOVA_BREKPDF_LAST_DISPLAY_RESTORED | TOVA_BREKPDF_LAST_POSITION_INVALID, 0, 200, false},
        {"restored, the page beyond the document", "<lastpage>9</lastpage><lastx>0</lastx><lasty>150</lasty>",
         TOVA_BREKPDF_LAST_DISPLAY_RESTORED, 0, 200, false},
        {"no last position: the one shown is written", "", 0, 0, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
        ASSERT_NE(aux, nullptr);
        const std::string file = ServedExtensionFile(c.fExtension);
        tova_bool position_invalid = tova_false;
        ASSERT_EQ(TDDExtTree_ParseFile(&aux->fTree, file.data(), int32_t(file.size()), tova_false, &position_invalid),
                  0);
        // The user was elsewhere, at another zoom.
        ASSERT_GE(TPDFUtil_GoToPage(viewer, 1), 0);
        ASSERT_GE(TPDFUtil_SetScale(viewer, 200), 0);
        for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
        aux->fFlags = TOVA_BREKPDF_PAINT_MARKS | c.fFlags;
        viewer->fPendingView.fFlags = 0x10000000;  // as a new document's, nothing pending
        EXPECT_EQ(TPDFUtil_BREK2_AdjustPosition(viewer), 0);
        for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
        EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), c.fPage);
        EXPECT_EQ(TDocJoin_Scale(viewer->fHandle), c.fScale);
        EXPECT_EQ(aux->fFlags & TOVA_BREKPDF_LAST_POSITION_INVALID, 0u);
        const tova_pix extension =
            TDDExtTree_FindChild(&aux->fTree, TDDExtTree_Media(&aux->fTree), TOVA_PDEELEM_EXTENSION);
        int32_t last_page = 0, last_y = 0;
        EXPECT_EQ(TDDExtTree_ChildInt(&aux->fTree, extension, TOVA_PDEELEM_LASTPAGE, &last_page), 0);
        EXPECT_EQ(TDDExtTree_ChildInt(&aux->fTree, extension, TOVA_PDEELEM_LASTY, &last_y), 0);
        if (c.fPositionWritten) {
            // The view's top-left corner: page 1 from 1, the page's top edge.
            EXPECT_EQ(last_page, 1);
            EXPECT_EQ(last_y, 200);
        } else {
            EXPECT_EQ(last_y, 150) << "a file's own position stays";
        }
    }
}

TEST_F(PDFUtilTest, APageIsShownFromTheCornerThatIsTopLeftAsItIsTurned)
{
    // Every page is cropped to (10, 20) - (200, 300), each turned as its row says.
    // A turn that is no quarter is refused and nothing is placed.
    struct Case {
        const char* fRotate;
        int32_t fResult, fX, fY;
    } cases[] = {{"", 0, 10, 300},         {"/Rotate 90", 0, 10, 20},    {"/Rotate 180", 0, 200, 20},
                 {"/Rotate 270", 0, 200, 300}, {"/Rotate -90", 0, 200, 300}, {"/Rotate 45", TOVA_E_INVAL, 0, 0}};
    const int32_t count = int32_t(sizeof cases / sizeof cases[0]);
    std::string pdf = Document(count);
    size_t at = 0;
    for (const Case& c : cases) {
        at = pdf.find("/MediaBox [0 0 200 200]", at);
        pdf.replace(at, 23, "/MediaBox [10 20 200 300] " + std::string(c.fRotate));
        at++;
    }
    // The cross-reference offsets moved with the page objects: the glue repairs them.
    OpenServed(viewer, pdf, count);
    ASSERT_EQ(TDocJoin_NumPages(viewer->fHandle), count);
    for (int32_t page = 0; page < count; page++) {
        SCOPED_TRACE(cases[page].fRotate);
        viewer->fPendingView.fPage = -1;
        viewer->fPendingView.fX = viewer->fPendingView.fY = 0;
        EXPECT_EQ(TPDFUtil_BREK2_DisplayLeftTop(viewer, page), cases[page].fResult);
        if (cases[page].fResult != 0) {
            EXPECT_EQ(viewer->fPendingView.fPage, -1);
            continue;
        }
        EXPECT_EQ(viewer->fPendingView.fPage, page);
        EXPECT_EQ(viewer->fPendingView.fPlacement, 3);
        EXPECT_EQ(viewer->fPendingView.fX, cases[page].fX);
        EXPECT_EQ(viewer->fPendingView.fY, cases[page].fY);
    }
    // A bookmark without a point shows its page so, or fails as the placement does.
    ASSERT_GT(TPDFUtil_BREK_SaveDDExtFileX(viewer, nullptr, false), 0);  // the tree describes the document
    for (int32_t page = 0; page < count; page++) {
        SCOPED_TRACE(cases[page].fRotate);
        TDDExtBookmark bookmark;
        TDDExtBookmark_Clear(&bookmark);
        bookmark.fPage = page + 1;
        bookmark.fRate = 100;
        bookmark.fOrigin = TOVA_DDEXT_ORIGIN_LEFTTOP;
        ASSERT_EQ(TPDFUtil_BREK_AppendBookmarkElement(viewer, page + 1, &bookmark), 0);
        EXPECT_EQ(TPDFUtil_BREK_GoBookmark(viewer, page + 1), cases[page].fResult);
        for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
        if (cases[page].fResult == 0) {
            EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), page);
        }
    }
}

TEST_F(PDFUtilTest, AJumpTheGlueRefusesBringsTheViewBack)
{
    OpenServed(viewer, TwoPageDocument());
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
    ASSERT_NE(aux, nullptr);
    const std::string file = ServedExtensionFile("");
    tova_bool position_invalid = tova_false;
    ASSERT_EQ(TDDExtTree_ParseFile(&aux->fTree, file.data(), int32_t(file.size()), tova_false, &position_invalid), 0);
    const TDDExtMark mark{0, 2, 30, 40, 1}, here{0, 1, 30, 40, 1};
    ASSERT_EQ(TPDFUtil_BREK_AppendMarkElement(viewer, 1, &mark), 0);
    ASSERT_EQ(TPDFUtil_BREK_AppendMarkElement(viewer, 2, &here), 0);
    TDocJoinWord refused[2] = {TOVA_PDF_SIDEEFFECT_NOTIFY_UNAUTHORIZED, 0};

    // Without the abort action a jump is not armed: a refusal is the glue's own.
    ASSERT_EQ(TPDFUtil_BREK_GoMark(viewer, 1), 0);
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_JUMP_ARMED, 0u);
    EXPECT_EQ(aux->fPendingMark, 0);
    ASSERT_GE(TPDFUtil_GoToPage(viewer, 0), 0);
    for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);

    TPDFUtil_EnableAbortAction(viewer);
    // A mark on the page shown needs nothing the glue could refuse.
    ASSERT_EQ(TPDFUtil_BREK_GoMark(viewer, 2), 0);
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_JUMP_ARMED, 0u);
    EXPECT_EQ(aux->fPendingMark, 0);

    ASSERT_EQ(TPDFUtil_BREK_GoMark(viewer, 1), 0);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_JUMP_ARMED, 0u);
    EXPECT_EQ(aux->fPendingMark, 1);
    EXPECT_EQ(aux->fSavedView.fPage, 0) << "the view shown before the jump";
    for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
    ASSERT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 1);
    messages.clear();
    TPDFUtil_SideEffectProc(viewer, refused);
    TPDFUtil_SideEffectProc(viewer, refused);
    EXPECT_EQ(messages, std::vector<int32_t>{TOVA_PDFMES_ACTION_ABORTED}) << "told once";
    EXPECT_EQ(aux->fPendingMark, 0);
    for (int32_t round = 0; round < 20; round++) TPDFUtil_Step(viewer);
    EXPECT_EQ(TDocJoin_CurrentPage(viewer->fHandle), 0);

    // A jump that is not refused is disarmed once the viewer stops.
    ASSERT_EQ(TPDFUtil_BREK_GoMark(viewer, 1), 0);
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_JUMP_ARMED, 0u);
    TPDFUtil_Abort(viewer);
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_JUMP_ARMED, 0u);
    EXPECT_EQ(aux->fPendingMark, 0);
    messages.clear();
    TPDFUtil_SideEffectProc(viewer, refused);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PDFUtilTest, EachResponseIsCheckedAgainstTheExtensionFile)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
    ASSERT_NE(aux, nullptr);
    struct Case {
        const char* fName;
        std::string fHeader;
        int32_t fSize;  // in the extension file; the store holds 1000000
        int32_t fChecked;
        int32_t fNamed;  // TPDFUtil_BREK_MakeDispositionFileName
        const char* fFileName;
        const char* fValidator;
    } cases[] = {
        {"the first names the file", "Last-Modified: Tue, 01 Dec 2026 10:00:00 GMT\r\n", 1000000, 0, 0, "doc.pdf",
         "Tue, 01 Dec 2026 10:00:00 GMT"},
        {"the same name again", "Last-Modified: Wed, 02 Dec 2026 10:00:00 GMT\r\n", 1000000, 0, 0, "doc.pdf",
         "Tue, 01 Dec 2026 10:00:00 GMT"},
        {"another name", "Content-Disposition: attachment; filename=\"other.pdf\"\r\n", 1000000, 0, -1, nullptr,
         nullptr},
        {"another size", "", 1000001, -1, -1, nullptr, nullptr},
    };
    const std::string first = ServedExtensionFile("", 1000000);
    tova_bool position_invalid = tova_false;
    ASSERT_EQ(TDDExtTree_ParseFile(&aux->fTree, first.data(), int32_t(first.size()), tova_false, &position_invalid),
              0);
    TString name = tova_vhandle_nil;
    EXPECT_EQ(TPDFUtil_BREK_MakeDispositionFileName(viewer, &name), TOVA_E_NOTFOUND);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        messages.clear();
        const tova_pix size = TDDExtTree_FindChild(&aux->fTree, TDDExtTree_Media(&aux->fTree), TOVA_PDEELEM_SIZE);
        ASSERT_EQ(TDDExtTree_SetInt(&aux->fTree, size, c.fSize), 0);
        viewer->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_RANGE;
        fScripted.fRounds = 0;
        fScripted.fStatus = 200;
        fScripted.fBody = "%PDF";
        fScripted.fHeader = c.fHeader;
        TContent* content = Open("http://pdf.test/dir/doc.pdf");
        ASSERT_NE(content, nullptr);
        RunUntilIdle();
        EXPECT_EQ(TPDFUtil_BREK2_CheckContentProc(viewer, content), c.fChecked);
        EXPECT_EQ(messages, c.fChecked == 0 ? std::vector<int32_t>{} : std::vector<int32_t>{52});
        EXPECT_EQ(TPDFUtil_BREK_MakeDispositionFileName(viewer, &name), c.fNamed);
        if (c.fFileName) {
            EXPECT_TRUE(name && TString_IsEqualCS(name, c.fFileName));
        }
        if (name) tova_std_vhandle_free(name);
        if (c.fValidator) {
            const tova_pix extension =
                TDDExtTree_FindChild(&aux->fTree, TDDExtTree_Media(&aux->fTree), TOVA_PDEELEM_EXTENSION);
            TString kept = tova_vhandle_nil;
            ASSERT_EQ(TDDExtTree_ChildText(&aux->fTree, extension, TOVA_PDEELEM_LASTMODIFIED, &kept), 0);
            EXPECT_TRUE(TString_IsEqualCS(kept, c.fValidator)) << "the first validator stays";
            tova_std_vhandle_free(kept);
        }
        TContent_Delete(content);
    }
    fScripted.fHeader.clear();
}

TEST_F(PDFUtilTest, AReopenedDocumentIsCheckedAgainstItsExtensionFile)
{
    struct Case {
        const char* fName;
        int32_t fStatus;
        int32_t fSize;  // in the extension file; the server's document is 5000 bytes
        int32_t fState;
        std::vector<int32_t> fTold;
    } cases[] = {
        {"the size the file gives", 206, 5000, TOVA_PDFSTATE_CHECK_CONTENT_LENGTH, {}},
        {"another size", 206, 6000, 0, {52}},
        // A server that sends the whole body goes on as any answer does.
        {"the whole body", 200, 5000, TOVA_PDFSTATE_DONE, {TOVA_PDFMES_ERROR_NO_RANGE}},
        {"the whole body of another size", 200, 6000, 0, {52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_EQ(TPDFUtil_Restart(viewer), 1);  // no store, a fresh record
        BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
        ASSERT_NE(aux, nullptr);
        const std::string file = ServedExtensionFile("", c.fSize);
        tova_bool position_invalid = tova_false;
        ASSERT_EQ(TDDExtTree_ParseFile(&aux->fTree, file.data(), int32_t(file.size()), tova_false, &position_invalid),
                  0);
        messages.clear();
        viewer->fState = 0;
        fScripted.fRounds = 0;
        fScripted.fStatus = c.fStatus;
        fScripted.fBody = std::string(c.fStatus == 206 ? 4096 : 5000, 'b');
        fScripted.fHeader = c.fStatus == 206 ? "Content-Range: bytes 0-4095/5000\r\n" : "Content-Length: 5000\r\n";
        const TURLString url = URL("http://pdf.test/doc.pdf");
        const int32_t opened = TPDFUtil_OpenRangeContentWith(viewer, url, &fClass, nullptr);
        TFixedString_AddRefCount(url, -1);
        ASSERT_EQ(opened, 0);
        for (int32_t round = 0; round < 20 && !TScatterContent_IsIdle(Store()); round++) {
            RunUntilIdle(1);
            TScatterContent_WriteReceivedData(Store());
        }
        EXPECT_EQ(messages, c.fTold);
        EXPECT_EQ(viewer->fState, c.fState);
        TScatterContent_StopLoading(Store());
    }
    fScripted.fHeader.clear();
}

TEST_F(PDFUtilTest, AResponsesFileNameKeepsNoPathParts)
{
    const struct {
        const char* fDisposition;
        int32_t fNamed;
        const char* fName;
    } cases[] = {
        {"../../etc/passwd", 0, "passwd"},
        {"C:\\\\Windows\\\\evil.pdf", 0, "evil.pdf"},
        {"..", TOVA_E_NOTFOUND, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fDisposition);
        ASSERT_EQ(TPDFUtil_Restart(viewer), 1);  // a fresh record knows no name
        fScripted.fRounds = 0;
        fScripted.fStatus = 200;
        fScripted.fBody = "%PDF";
        fScripted.fHeader = std::string("Content-Disposition: attachment; filename=\"") + c.fDisposition + "\"\r\n";
        // Without a file name in the address only the header can name the file.
        TContent* content = Open("http://pdf.test/");
        ASSERT_NE(content, nullptr);
        RunUntilIdle();
        EXPECT_EQ(TPDFUtil_BREK2_CheckContentProc(viewer, content), 0);
        TString name = tova_vhandle_nil;
        EXPECT_EQ(TPDFUtil_BREK_MakeDispositionFileName(viewer, &name), c.fNamed);
        if (c.fName) {
            EXPECT_TRUE(name && TString_IsEqualCS(name, c.fName));
        }
        if (name) tova_std_vhandle_free(name);
        TContent_Delete(content);
    }
    fScripted.fHeader.clear();
}

TEST_F(PDFUtilTest, AnExtensionFileStreamIsReadAndWaitsForTheHost)
{
    const auto file = [](const std::string& uri) {
        int32_t checksum = 10;
        for (unsigned char c : "a.pdf" + uri) checksum += c;
        return "<media><Name>a.pdf</Name><size>10</size><objectURI>" + uri +
               "</objectURI><type>application/pdf</type><extension><checksum>" + std::to_string(checksum) +
               "</checksum></extension></media>";
    };
    const std::string path = "/tmp/nppdf-ddf-" + std::to_string(getpid()) + ".ddf";
    struct Case {
        const char* fName;
        std::string fURL, fBody;
        int32_t fRead, fTold;
    } cases[] = {
        {"a file from a server", "http://pdf.test/a.ddf", file("http://h/a.pdf"), 0, 51},
        {"a server naming a local document", "http://pdf.test/a.ddf", file("ext:a.pdf"), -1, 52},
        {"a local file naming one", "file://" + path, file("ext:a.pdf"), 0, 51},
        {"no extension file", "http://pdf.test/a.ddf", "<html></html>", -1, 52},
    };
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(viewer, "test");
    ASSERT_NE(aux, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        fScripted.fRounds = 1;
        fScripted.fBody = c.fBody;
        if (FILE* f = fopen(path.c_str(), "wb")) {
            fwrite(c.fBody.data(), 1, c.fBody.size(), f);
            fclose(f);
        }
        TContent* content = Open(c.fURL);
        ASSERT_NE(content, nullptr);
        RunUntilIdle();
        messages.clear();
        EXPECT_EQ(TPDFUtil_BREK2_ReadDDExtContent(viewer, content), c.fRead);
        EXPECT_EQ(messages, std::vector<int32_t>{c.fTold});
        // Waiting for the host's answer; a refusal drops the file.
        EXPECT_EQ(aux->fDDFileURL != TURLString{}, c.fRead == 0);
        EXPECT_EQ(TPDFUtil_BREK_ReplyCheckDDFile(viewer, tova_false), c.fRead == 0 ? 0 : -1);
        EXPECT_EQ(TPDFUtil_BREK_ReplyCheckDDFile(viewer, tova_true), -1) << "nothing waits any more";
        TContent_Delete(content);
    }
    unlink(path.c_str());
}

}  // namespace

TEST_F(PDFUtilTest, ARecordFindsTheViewerAskingForItsURL)
{
    TNSPlugin_Instance instance{};
    NPP_t npp{viewer, &instance};
    viewer->fNPP = &npp;
    Want({{0, 4096}});
    ASSERT_EQ(TPDFUtil_RequestByteRange(viewer, 1, tova_false, &list), TOVA_E_IOSLEEP);
    const TURLString asked = URL("http://pdf.test/doc.pdf");
    const TURLString other = URL("http://pdf.test/other.pdf");
    const TURLString both[] = {other, asked};
    const struct {
        int32_t fKind;
        int32_t fCount;
        bool fFound;
    } cases[] = {
        {4, 1, false},  // one URL: the first only
        {7, 2, false},
        {8, 2, true},  // a list: each in turn
        {9, 2, true},
        {9, 1, false},
        {3, 2, false},  // kinds that name no URL
        {10, 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPDFUtil_BREK_FindViewerInstance(viewer, c.fKind, both, c.fCount), c.fFound ? &instance : nullptr)
            << c.fKind << " " << c.fCount;
    for (int32_t kind = 4; kind <= 7; kind++)
        EXPECT_EQ(TPDFUtil_BREK_FindViewerInstance(viewer, kind, &asked, 1), &instance) << kind;
    EXPECT_EQ(TPDFUtil_BREK_FindViewerInstance(viewer, 5, &asked, 0), nullptr) << "a record naming none";
    EXPECT_EQ(TPDFUtil_BREK_FindViewerInstance(viewer, 8, nullptr, 2), nullptr);
    // Only a request still open names the viewer.
    TScatterContent_StopLoading(Store());
    EXPECT_EQ(TPDFUtil_BREK_FindViewerInstance(viewer, 5, &asked, 1), nullptr);
    TFixedString_AddRefCount(asked, -1);
    TFixedString_AddRefCount(other, -1);
    viewer->fNPP = nullptr;
}
