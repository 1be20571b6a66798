// The PDF panel's exports over a shown PDF: result codes and the panel's
// two notices (slot 37 view, slot 38 data).
#include "sk3atx_host_test.h"

#include "application/win32/sk3atx/services/sk3atx_PDF.h"
#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "application/win32/sk3atx/input/sk3atx_KeyInput.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/keys.h"
#include "package/brek/brek_focus_keys.h"
#include "package/brek/brek_pdf.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_transfer.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

class PDFTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        fViewer = TPDFViewer{};
        fViewer.fReady = 1;
        fViewer.fPageCount = 3;
        fViewer.fScale = 100;
        fViewer.fFullyLoaded = 1;
        std::strcpy(fViewer.fPath, "/docs/a.pdf");
        ShowPDFViewer(&fViewer);
    }
    void TearDown() override
    {
        OperatorGlue_SetPDFViewer(nullptr);
        (void)PDF_SetPDFMode(0);
        BrowserTest::TearDown();
    }
    size_t Notices(int slot) const { return host.Of(slot).size(); }
    TPDFViewer fViewer{};
};

// Up and left move the other way; the most negative distance up, which has
// no opposite, moves down as far as a distance goes, and no distance moves
// the viewer past the ends of its coordinates.
TEST_F(PDFTest, TheScrollExportsMoveTheViewerTheirWay)
{
    struct Row {
        int32_t (*scroll)(int32_t);
        int32_t amount;
        int32_t x, y;
        int32_t from = 0;  // where both coordinates start
    };
    const Row rows[] = {
        {PDF_ScrollDown, 7, 0, 7},
        {PDF_ScrollUp, 3, 0, -3},
        {PDF_ScrollRight, 5, 5, 0},
        {PDF_ScrollLeft, 2, -2, 0},
        {PDF_ScrollUp, INT32_MIN, 0, INT32_MAX},
        {PDF_ScrollLeft, INT32_MIN, INT32_MAX, 0},
        {PDF_ScrollDown, INT32_MAX, 1, INT32_MAX, 1},
        {PDF_ScrollLeft, INT32_MAX, INT32_MIN, -1, -1},
    };
    for (const Row& row : rows) {
        fViewer.fX = row.from;
        fViewer.fY = row.from;
        EXPECT_EQ(row.scroll(row.amount), 0) << row.amount;
        EXPECT_EQ(fViewer.fX, row.x) << row.amount;
        EXPECT_EQ(fViewer.fY, row.y) << row.amount;
    }
}

TEST_F(PDFTest, WithoutAPDFEveryServiceAnswers30)
{
    OperatorGlue_SetPDFViewer(nullptr);
    int32_t out = 7;
    EXPECT_EQ(PDF_IsLoaded(), 30);
    EXPECT_EQ(PDF_GetPagesNum(&out), 30);
    EXPECT_EQ(out, 7);
    EXPECT_EQ(PDF_GoNextPage(), 30);
    EXPECT_EQ(PDF_DeleteBookmark(0), 30);
    EXPECT_EQ(Notices(37), 1u);
    EXPECT_EQ(Notices(38), 1u);
    // The scroll-bar size is kept for the next PDF.
    EXPECT_EQ(PDF_SetScrollbarSize(12), 30);
    EXPECT_EQ(GetBrowserGlue()->fPDF.fScrollbarSize, 12);
    // Another content in the window is no PDF either.
    OperatorGlue_SetPDFViewer(&fViewer);
    TBrowserPane_SetContentType(GetGlueBrowserRootPane(), 0);
    EXPECT_EQ(PDF_IsLoaded(), 30);
}

TEST_F(PDFTest, PagesRotationLayoutAndSearch)
{
    struct Row {
        const char* name;
        int32_t (*call)();
        int32_t result;
        int slot;  // the notice expected, 0 none
    };
    const Row rows[] = {
        {"page 0", [] { return PDF_SetCurrentPage(0); }, 36, 37},
        {"page 4 of 3", [] { return PDF_SetCurrentPage(4); }, 36, 37},
        {"page 3", [] { return PDF_SetCurrentPage(3); }, 0, 37},
        {"next on the last page", [] { return PDF_GoNextPage(); }, 0, 37},
        {"rotate 2", [] { return PDF_Rotate(2); }, 36, 37},
        {"rotate 0", [] { return PDF_Rotate(0); }, 0, 37},
        {"scale state 2", [] { return PDF_SetScaleByState(2); }, 36, 37},
        {"layout 3", [] { return PDF_SetLayoutMode(3); }, 36, 37},
        {"layout 2", [] { return PDF_SetLayoutMode(2); }, 0, 37},
        {"search of 16 bytes", [] { return PDF_Search("0123456789abcdef", 0); }, 0, 37},
        {"search of 17 bytes", [] { return PDF_Search("0123456789abcdefg", 0); }, 35, 37},
        {"bad bookmark", [] { return PDF_DeleteBookmark(0); }, 33, 38},
    };
    for (const Row& row : rows) {
        host.Clear();
        EXPECT_EQ(row.call(), row.result) << row.name;
        EXPECT_EQ(Notices(37), row.slot == 37 ? 1u : 0u) << row.name;
        EXPECT_EQ(Notices(38), row.slot == 38 ? 1u : 0u) << row.name;
    }
    int32_t value = -1;
    EXPECT_EQ(PDF_GetCurrentPage(&value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(PDF_GetRotation(&value), 0);
    EXPECT_EQ(value, 90);  // rotate 2 did not rotate
    EXPECT_EQ(PDF_GetLayoutMode(&value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_STREQ(fViewer.fSearchText, "0123456789abcdef");
}

// A search the panel refuses does not run: the next search of a document
// still arriving tells the user that only the page shown is searched.
TEST_F(PDFTest, ARefusedSearchIsNotLeftRunning)
{
    fViewer.fFullyLoaded = 0;
    EXPECT_EQ(PDF_Search("0123456789abcdefg", 0), 35);
    EXPECT_EQ(fViewer.fSearching, 0);
    host.Clear();
    EXPECT_EQ(PDF_Search("needle", 0), 0);
    EXPECT_FALSE(host.Of(0).empty()) << "the box for a partial document";
    EXPECT_EQ(fViewer.fSearching, 1);
}

TEST_F(PDFTest, BookmarksUpToTen)
{
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_EQ(PDF_AppendBookmarkWithTitle(("b" + std::to_string(i)).c_str()), 0) << i;
    EXPECT_EQ(PDF_AppendBookmark(), 34);
    EXPECT_EQ(Notices(38), 11u);
    int32_t count = 0;
    EXPECT_EQ(PDF_GetBookmarksNum(&count), 0);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(PDF_DeleteBookmark(10), 33);
    EXPECT_EQ(PDF_DeleteBookmark(0), 0);
    TAbiVariant title{};
    int32_t v[6] = {};
    ASSERT_EQ(PDF_GetBookmarkData(0, &title, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 0);
    EXPECT_EQ(KernelBstr_Length(title.fBstr), 2);  // "b1"
    KernelBstr_Free(title.fBstr);
    EXPECT_EQ(v[0], 1);
    int32_t dirty = 0;
    EXPECT_EQ(PDF_IsDataDirty(&dirty), 0);
    EXPECT_EQ(dirty, 2);
    // Outside editing mode the list does not change.
    (void)PDF_SetPDFMode(0);
    EXPECT_EQ(PDF_AppendBookmark(), 31);
    EXPECT_EQ(PDF_DeleteBookmark(0), 31);
}

// The media texts change and mark the data dirty; the checksum needs a
// document file.
TEST_F(PDFTest, NoSuccessWithoutAChange)
{
    EXPECT_EQ(PDF_SetMediaTitle("new"), 0);
    EXPECT_EQ(PDF_SetObjectURI("ext:x"), 0);
    EXPECT_STREQ(fViewer.fMediaTitle, "new");
    EXPECT_STREQ(fViewer.fObjectURI, "ext:x");
    int32_t dirty = 0;
    EXPECT_EQ(PDF_IsDataDirty(&dirty), 0);
    EXPECT_EQ(dirty, 2);
    int32_t checksum = 0;
    fViewer.fPath[0] = 0;
    EXPECT_EQ(PDF_CalcChecksum(0, &checksum), 30);
    std::strcpy(fViewer.fPath, "/docs/a.pdf");
    (void)PDF_SetPDFMode(0);
    EXPECT_EQ(PDF_SetMediaTitle("new"), 31);
    EXPECT_EQ(PDF_CalcChecksum(1, &checksum), 31);
}

// Each error kind reaches the host once per document; a local load starts
// a new document; kinds past the list's room are reported every time.
TEST_F(PDFTest, ErrorKindsAreReportedOncePerDocument)
{
    CBrowserGlue* glue = GetBrowserGlue();
    struct Row {
        int32_t kind;
        bool report;
    };
    for (const Row& row : {Row{3, true}, Row{7, true}, Row{3, false}, Row{-1, true}, Row{7, false}})
        EXPECT_EQ(PDF_NoteErrorKindReported(glue, row.kind), row.report) << row.kind;
    EXPECT_TRUE(PDF_ErrorKindReported(glue, -1));
    EXPECT_FALSE(PDF_ErrorKindReported(glue, 4));

    PDFService_LoadLocal(glue, "file:///docs/none.pdf");
    EXPECT_FALSE(PDF_ErrorKindReported(glue, 3)) << "emptied by a local load";
    EXPECT_TRUE(PDF_NoteErrorKindReported(glue, 3));

    for (int32_t kind = 100; kind < 100 + kGluePDF_ReportedErrorCapacity; ++kind)
        (void)PDF_NoteErrorKindReported(glue, kind);
    EXPECT_TRUE(PDF_NoteErrorKindReported(glue, 999));
    EXPECT_TRUE(PDF_NoteErrorKindReported(glue, 999)) << "no room: never silenced";
    EXPECT_FALSE(PDF_NoteErrorKindReported(glue, 3));
    PDF_ClearReportedErrorKinds(glue);
}

// The shown viewer's search end reaches the host once the user-interface
// thread handles the queue: found 0, nothing found 1, the end reached 2;
// an abandoned search, another viewer's message and one a going viewer
// left behind reach no one.
TEST_F(PDFTest, TheShownViewersSearchEndReachesTheHostFromTheQueue)
{
    TBrowser* browser = CBrowserGlue_Browser(GetBrowserGlue());
    int shownStandIn = 0, otherStandIn = 0;
    auto* shown = reinterpret_cast<TPDFUtil*>(&shownStandIn);
    auto* other = reinterpret_cast<TPDFUtil*>(&otherStandIn);
    void* const kept = browser->fPDFViewer;
    browser->fPDFViewer = shown;
    (void)OperatorGlue_HandlePDFMessages();
    struct Row {
        int32_t glueResult;
        TPDFUtil* viewer;
        std::vector<std::string> told;
    };
    const Row rows[] = {
        {0, shown, {"0"}}, {-5, shown, {"1"}}, {-9, shown, {"2"}}, {-1, shown, {}}, {-5, other, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.glueResult);
        host.Clear();
        const TPDFUtilMessage message{TOVA_PDFMES_SEARCH_RESULT, row.glueResult, 0};
        EXPECT_EQ(OperatorGlue_PDFMessage(browser, row.viewer, &message), 0);
        EXPECT_TRUE(host.Of(36).empty()) << "not from inside the viewer's own work";
        EXPECT_EQ(OperatorGlue_HandlePDFMessages(), 1);
        std::vector<std::string> told;
        for (const auto& call : host.Of(36))
            told.push_back(call.args.at(0));
        EXPECT_EQ(told, row.told);
    }
    host.Clear();
    const TPDFUtilMessage found{TOVA_PDFMES_SEARCH_RESULT, 0, 0};
    const TPDFUtilMessage going{TOVA_PDFMES_DESTROYED, 0, 0};
    (void)OperatorGlue_PDFMessage(browser, shown, &found);
    (void)OperatorGlue_PDFMessage(browser, other, &found);
    EXPECT_EQ(OperatorGlue_PDFMessage(browser, shown, &going), 0);
    EXPECT_EQ(OperatorGlue_HandlePDFMessages(), 1) << "only the other viewer's message was left";
    EXPECT_TRUE(host.Of(36).empty());
    browser->fPDFViewer = kept;
}

// A document of three pages, each a square, read from a file whole.
std::string ThreePages()
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"};
    for (int i = 0; i < 3; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " + std::to_string(4 + 2 * i) +
                          " 0 R >>");
        const std::string stream = "0 0 1 rg 20 20 160 160 re f\n";
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t at : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", at);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The browser shows a viewer of its own: the services take it, and the
// operator glue's record is left as it was.
class LivePDFTest : public PDFTest {
protected:
    void SetUp() override
    {
        PDFTest::SetUp();
        const int fd = mkstemps(fPath, 4);
        ASSERT_GE(fd, 0);
        const std::string pdf = ThreePages();
        ASSERT_EQ(write(fd, pdf.data(), pdf.size()), static_cast<ssize_t>(pdf.size()));
        close(fd);
        ASSERT_TRUE(TPDFPlugin_ClassInit());
        fGlueUp = true;
        fLive = TPDFUtil_BREK_New(nullptr, nullptr);
        ASSERT_NE(fLive, nullptr);
        // A window of its own: what it shows is what a bookmark keeps.
        fLive->fWindow = &fWindow;
        TPDFUtil_SetDisplayFlags(fLive, 0);
        TPDFUtil_LayoutComponents(fLive);
        TDocJoin_SetDeviceSize(fLive->fHandle, 100, 100);
        ASSERT_EQ(TPDFUtil_OpenLocalFile(fLive, fPath), 0);
        for (int round = 0; round < 50 && fLive->fState != TOVA_PDFSTATE_DONE; ++round)
            (void)TPDFUtil_Step(fLive);
        ASSERT_EQ(TPDFUtil_NumPages(fLive), 3);
        fBrowser = CBrowserGlue_Browser(GetBrowserGlue());
        fKept = fBrowser->fPDFViewer;
        fBrowser->fPDFViewer = fLive;
        // The record differs from the document everywhere it is read.
        fViewer.fPageCount = 7;
        fViewer.fPage = 5;
        fViewer.fScale = 42;
    }
    void TearDown() override
    {
        if (fBrowser)
            fBrowser->fPDFViewer = fKept;
        TPDFUtil_Delete(fLive);
        if (fGlueUp)
            TPDFPlugin_ClassFin();
        unlink(fPath);
        PDFTest::TearDown();
    }
    char fPath[40] = "/tmp/sk3atx_live_XXXXXX.pdf";
    TPDFUtil* fLive = nullptr;
    TBrowser* fBrowser = nullptr;
    void* fKept = nullptr;
    bool fGlueUp = false;
    int32_t fPlatformWindow = 0;
    NPWindow fWindow{&fPlatformWindow, 0, 0, 100, 100, {}, 0};
};

// The shown viewer takes any distance, the most negative one too.
TEST_F(LivePDFTest, TheShownViewerScrollsByAnyDistance)
{
    EXPECT_EQ(PDF_GoNextPage(), 0);
    EXPECT_EQ(TPDFUtil_MostVisiblePage(fLive), 1);
    EXPECT_EQ(PDF_ScrollDown(INT32_MIN), 0);
    EXPECT_EQ(TPDFUtil_MostVisiblePage(fLive), 0) << "up as far as it goes";
    int32_t x = 0, before = 0;
    TDocJoin_GetPosition(fLive->fHandle, &before, nullptr);
    EXPECT_EQ(PDF_ScrollRight(5), 0);
    TDocJoin_GetPosition(fLive->fHandle, &x, nullptr);
    EXPECT_EQ(x, before + 5);
    EXPECT_EQ(PDF_ScrollLeft(5), 0);
    TDocJoin_GetPosition(fLive->fHandle, &x, nullptr);
    EXPECT_EQ(x, before);
    EXPECT_EQ(PDF_ScrollRight(INT32_MIN), 0);
}

TEST_F(LivePDFTest, PagesScaleRotationLayoutAndScrollBarsAreTheShownViewers)
{
    int32_t value = -1;
    EXPECT_EQ(PDF_IsLoaded(), 0);
    EXPECT_EQ(PDF_GetPagesNum(&value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(PDF_GetCurrentPage(&value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(PDF_GoNextPage(), 0);
    EXPECT_EQ(TPDFUtil_MostVisiblePage(fLive), 1);
    EXPECT_EQ(PDF_SetCurrentPage(4), 36) << "the document's count, not the record's";
    EXPECT_EQ(PDF_SetCurrentPage(3), 0);
    EXPECT_EQ(PDF_GetCurrentPage(&value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(PDF_GoPrevPage(), 0);
    EXPECT_EQ(TPDFUtil_MostVisiblePage(fLive), 1);

    EXPECT_EQ(PDF_SetScale(150), 0);
    EXPECT_EQ(TPDFUtil_Scale(fLive), 150);
    EXPECT_EQ(PDF_GetScale(&value), 0);
    EXPECT_EQ(value, 150);
    EXPECT_EQ(PDF_Rotate(0), 0);
    EXPECT_EQ(PDF_GetRotation(&value), 0);
    EXPECT_EQ(value, 90);
    EXPECT_EQ(PDF_Rotate(1), 0);
    EXPECT_EQ(PDF_Rotate(1), 0);
    EXPECT_EQ(PDF_GetRotation(&value), 0);
    EXPECT_EQ(value, 270) << "a turn back from 0 is 270, not -90";
    for (const int32_t mode : {2, 1, 0}) {
        EXPECT_EQ(PDF_SetLayoutMode(mode), 0);
        EXPECT_EQ(PDF_GetLayoutMode(&value), 0);
        EXPECT_EQ(value, mode);
    }
    EXPECT_EQ(PDF_SetScrollbarSize(13), 0);
    EXPECT_EQ(fLive->fScrollBarWidth, 13);
    EXPECT_EQ(PDF_GetScrollbarSize(&value), 0);
    EXPECT_EQ(value, 13);

    EXPECT_EQ(fViewer.fPage, 5);
    EXPECT_EQ(fViewer.fScale, 42);
    EXPECT_EQ(fViewer.fRotation, 0);
    EXPECT_EQ(fViewer.fLayoutFlags, 0u);
    EXPECT_EQ(fViewer.fScrollbarSize, 0);

    // A document held whole is searched all through without a word to the user.
    host.Clear();
    EXPECT_EQ(PDF_Search("0123456789abcdefg", 0), 35);
    EXPECT_EQ(PDF_Search("square", 0), 0);
    EXPECT_STREQ(OperatorGlue_PDFState()->fSearchText, "square");
    EXPECT_EQ(OperatorGlue_PDFState()->fSearching, 1);
    EXPECT_STREQ(fViewer.fSearchText, "");
    EXPECT_TRUE(host.Of(0).empty()) << "no box";
    EXPECT_EQ(PDF_ClearSearch(), 0);
    EXPECT_EQ(OperatorGlue_PDFState()->fSearching, 0);
    EXPECT_EQ(PDF_Search("", 0), 35) << "the viewer has no text to look for";
    EXPECT_EQ(OperatorGlue_PDFState()->fSearching, 0);

    // The media information is the shown document's extension record.
    ASSERT_EQ(PDF_SetMediaTitle("Atlas"), 0);
    ASSERT_EQ(PDF_SetObjectURI("ext:atlas.pdf"), 0);
    ASSERT_EQ(PDF_SetMediaTitle("Atlas 2"), 0);
    TAbiVariant text{};
    const auto read = [&text](int32_t (*get)(TAbiVariant*)) {
        std::string out;
        if (get(&text) != 0)
            return std::string("(none)");
        for (int32_t i = 0; i < KernelBstr_Length(text.fBstr); ++i)
            out += static_cast<char>(text.fBstr[i]);
        KernelBstr_Free(text.fBstr);
        return out;
    };
    EXPECT_EQ(read(PDF_GetMediaTitle), "Atlas 2");
    EXPECT_EQ(read(PDF_GetObjectURI), "ext:atlas.pdf");
    EXPECT_STREQ(fViewer.fMediaTitle, "");
    EXPECT_EQ(read(PDF_GetContentType), "application/pdf");

    // The link mode is the shown viewer's; a reset keeps the document.
    EXPECT_EQ(PDF_SetPDFUIMode(1), 0);
    EXPECT_EQ(fLive->fLinkMode, TOVA_PDFLINKMODE_SELECT);
    EXPECT_EQ(fViewer.fLinkMode, 0);
    EXPECT_EQ(PDF_SetPDFUIMode(0), 0);
    EXPECT_EQ(fLive->fLinkMode, TOVA_PDFLINKMODE_NORMAL);
    EXPECT_EQ(PDF_Reset(), 0);
    EXPECT_EQ(PDF_IsLoaded(), 0);

    // The menu's state follows the shown viewer alone.
    OperatorGlue_SetPDFViewer(nullptr);
    EXPECT_EQ(PDF_IsLoaded(), 0);
    TBrowserPane_SetContentType(GetGlueBrowserRootPane(), 0);
    EXPECT_EQ(PDF_IsLoaded(), 30) << "a viewer inside another content is no PDF shown";
    EXPECT_EQ(PDF_Search("square", 0), 30);
}

// The title and page of bookmark `index` ("" and 0 when it cannot be read).
std::pair<std::string, int32_t> BookmarkAt(int32_t index)
{
    TAbiVariant title{};
    int32_t v[6] = {};
    if (PDF_GetBookmarkData(index, &title, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 0)
        return {"", 0};
    std::string text;
    for (int32_t i = 0; i < KernelBstr_Length(title.fBstr); ++i)
        text += static_cast<char>(title.fBstr[i]);
    KernelBstr_Free(title.fBstr);
    return {text, v[0]};
}

// The record's lists: a deleted bookmark or mark gives its place to the
// later ones, the first page's bookmark is reached, a mark is four values,
// and an index outside a list is refused by each service that takes one.
TEST_F(PDFTest, TheRecordsListsKeepTheirOrderAndRefuseAnIndexOutsideThem)
{
    using Entry = std::pair<std::string, int32_t>;
    for (const int32_t page : {0, 1, 2}) {
        fViewer.fPage = page;
        ASSERT_EQ(PDF_AppendBookmarkWithTitle(("p" + std::to_string(page)).c_str()), 0);
        ASSERT_EQ(PDF_AppendMark(), 0);
    }
    ASSERT_EQ(PDF_DeleteBookmark(1), 0);
    ASSERT_EQ(PDF_DeleteMark(1), 0);
    EXPECT_EQ(BookmarkAt(0), (Entry{"p0", 1}));
    EXPECT_EQ(BookmarkAt(1), (Entry{"p2", 3}));
    int32_t values[5] = {-1, -1, -1, -1, -7};
    ASSERT_EQ(PDFService_MarkData(GetBrowserGlue(), 1, values), 0);
    EXPECT_EQ(values[0], 3) << "the later mark took the deleted one's place";
    EXPECT_EQ(values[4], -7) << "nothing is written past a mark's four values";
    EXPECT_EQ(PDF_JumpBookmark(0), 0);
    EXPECT_EQ(fViewer.fPage, 0);

    struct Row {
        const char* name;
        int32_t (*call)(int32_t index);
    };
    const Row rows[] = {
        {"delete bookmark", [](int32_t i) { return PDF_DeleteBookmark(i); }},
        {"replace bookmark", [](int32_t i) { return PDF_ReplaceBookmark(i); }},
        {"bookmark title", [](int32_t i) { return PDF_SetBookmarkTitle(i, "x"); }},
        {"jump to bookmark", [](int32_t i) { return PDF_JumpBookmark(i); }},
        {"bookmark data",
         [](int32_t i) {
             TAbiVariant title{};
             int32_t v[6] = {};
             return PDF_GetBookmarkData(i, &title, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
         }},
        {"delete mark", [](int32_t i) { return PDF_DeleteMark(i); }},
        {"replace mark", [](int32_t i) { return PDF_ReplaceMark(i); }},
        {"mark data",
         [](int32_t i) {
             int32_t m[4] = {};
             return PDF_GetMarkData(i, &m[0], &m[1], &m[2], &m[3]);
         }},
    };
    for (const Row& row : rows)
        for (const int32_t index : {-1, 2})
            EXPECT_EQ(row.call(index), 33) << row.name << " " << index;
    EXPECT_EQ(fViewer.fBookmarkCount, 2);
    EXPECT_EQ(fViewer.fMarkCount, 2);
}

// The shown viewer's own lists: a bookmark or mark is of the view shown
// when it is made; a replaced or renamed one keeps its place in the list.
// On a PDF page the keys go to the viewer: the browser's own viewer turns
// its pages, the operator glue's record scrolls and turns within its document.
TEST_F(PDFTest, KeysOnAPDFPageMoveTheGluesViewer)
{
    CBrowserGlue* glue = GetBrowserGlue();
    struct Row {
        int32_t key;
        int32_t x, y, page;
    };
    const Row rows[] = {
        {plat::vk::Down, 0, kPDFViewer_ScrollStep, 0},   {plat::vk::Down, 0, 2 * kPDFViewer_ScrollStep, 0},
        {plat::vk::Up, 0, kPDFViewer_ScrollStep, 0},     {plat::vk::Up, 0, 0, 0},
        {plat::vk::Up, 0, 0, 0},                         {plat::vk::Right, kPDFViewer_ScrollStep, 0, 0},
        {plat::vk::Left, 0, 0, 0},                       {plat::vk::Left, 0, 0, 0},
        {plat::vk::Next, 0, 0, 1},                       {plat::vk::Next, 0, 0, 2},
        {plat::vk::Next, 0, 0, 2},                       {plat::vk::Prior, 0, 0, 1},
        {plat::vk::Prior, 0, 0, 0},                      {plat::vk::Prior, 0, 0, 0},
    };
    int step = 0;
    for (const Row& row : rows) {
        (void)CBrowserGlue_KeyDown(glue, row.key, 1, 0);
        EXPECT_EQ(fViewer.fX, row.x) << "step " << step;
        EXPECT_EQ(fViewer.fY, row.y) << "step " << step;
        EXPECT_EQ(fViewer.fPage, row.page) << "step " << step;
        ++step;
    }
    EXPECT_EQ(OperatorGlue_PDFViewerKey(&fViewer, 'A', 1, 0), 0) << "not a viewer's key";
    fViewer.fReady = 0;
    EXPECT_EQ(OperatorGlue_PDFViewerKey(&fViewer, plat::vk::Down, 1, 0), 0);
    EXPECT_EQ(fViewer.fY, 0) << "a viewer not ready takes no key";
    EXPECT_EQ(OperatorGlue_PDFViewerKey(nullptr, plat::vk::Down, 1, 0), 0);
}

TEST_F(LivePDFTest, PageKeysTurnTheShownViewersPagesOnly)
{
    CBrowserGlue* glue = GetBrowserGlue();
    EXPECT_EQ(CBrowserGlue_KeyDown(glue, plat::vk::Next, 1, 0), kGlueKey_NoScroll);
    EXPECT_EQ(TPDFUtil_MostVisiblePage(fLive), 1);
    EXPECT_EQ(CBrowserGlue_KeyDown(glue, plat::vk::Prior, 1, 0), kGlueKey_NoScroll);
    EXPECT_EQ(CBrowserGlue_KeyDown(glue, plat::vk::Prior, 1, 0), kGlueKey_NoScroll)
        << "on the first page the key is still the viewer's";
    EXPECT_EQ(TPDFUtil_MostVisiblePage(fLive), 0);
    EXPECT_EQ(fViewer.fPage, 5) << "the glue's record is not the shown viewer";
    EXPECT_EQ(OperatorGlue_BrowserPDFViewerKey(fBrowser, plat::vk::Down), 0) << "the arrows are the record's";
    EXPECT_EQ(OperatorGlue_BrowserPDFViewerKey(nullptr, plat::vk::Next), 0);
}

TEST_F(LivePDFTest, BookmarksAndMarksAreTheShownViewersOwn)
{
    using Entry = std::pair<std::string, int32_t>;
    int32_t count = -1;
    EXPECT_EQ(PDF_GetBookmarksNum(&count), 0);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(PDF_AppendBookmarkWithTitle("first"), 0);
    ASSERT_EQ(PDF_SetCurrentPage(3), 0);
    ASSERT_EQ(PDF_AppendBookmarkWithTitle("third"), 0);
    ASSERT_EQ(PDF_SetCurrentPage(2), 0);
    ASSERT_EQ(PDF_AppendBookmarkWithTitle("extra"), 0);
    EXPECT_EQ(PDF_GetBookmarksNum(&count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(BookmarkAt(0), (Entry{"first", 1}));
    EXPECT_EQ(BookmarkAt(1), (Entry{"third", 3}));
    EXPECT_EQ(PDF_ReplaceBookmark(0), 0);
    EXPECT_EQ(BookmarkAt(0), (Entry{"first", 2})) << "the view now, the title kept";
    EXPECT_EQ(BookmarkAt(1), (Entry{"third", 3}));
    EXPECT_EQ(BookmarkAt(2), (Entry{"extra", 2}));
    EXPECT_EQ(PDF_SetBookmarkTitle(1, "last"), 0);
    EXPECT_EQ(BookmarkAt(1), (Entry{"last", 3}));
    EXPECT_EQ(BookmarkAt(2), (Entry{"extra", 2}));
    ASSERT_EQ(PDF_SetCurrentPage(1), 0);
    EXPECT_EQ(PDF_JumpBookmark(1), 0);
    EXPECT_EQ(TPDFUtil_MostVisiblePage(fLive), 2);
    EXPECT_EQ(PDF_JumpBookmark(3), 33);
    EXPECT_EQ(PDF_DeleteBookmark(3), 33);
    EXPECT_EQ(PDF_DeleteBookmark(0), 0);
    EXPECT_EQ(BookmarkAt(0), (Entry{"last", 3}));
    EXPECT_EQ(BookmarkAt(1), (Entry{"extra", 2}));
    for (int32_t i = 2; i < 10; ++i)
        ASSERT_EQ(PDF_AppendBookmark(), 0) << i;
    EXPECT_EQ(PDF_AppendBookmark(), 34);

    EXPECT_EQ(PDF_GetMarksNum(&count), 0);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(PDF_AppendMark(), 0);
    ASSERT_EQ(PDF_SetCurrentPage(2), 0);
    ASSERT_EQ(PDF_AppendMark(), 0);
    int32_t m[4] = {};
    ASSERT_EQ(PDF_GetMarkData(1, &m[0], &m[1], &m[2], &m[3]), 0);
    EXPECT_EQ(m[0], 2);
    EXPECT_EQ(PDF_ReplaceMark(0), 0);
    ASSERT_EQ(PDF_GetMarkData(0, &m[0], &m[1], &m[2], &m[3]), 0);
    EXPECT_EQ(m[0], 2);
    EXPECT_EQ(PDF_DeleteMark(2), 33);
    EXPECT_EQ(PDF_DeleteMark(0), 0);
    EXPECT_EQ(PDF_GetMarksNum(&count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(PDF_GetMarkData(1, &m[0], &m[1], &m[2], &m[3]), 33);
    for (int32_t i = 1; i < 10; ++i)
        ASSERT_EQ(PDF_AppendMark(), 0) << i;
    EXPECT_EQ(PDF_AppendMark(), 34);

    EXPECT_EQ(fViewer.fBookmarkCount, 0);
    EXPECT_EQ(fViewer.fMarkCount, 0);
    (void)PDF_SetPDFMode(0);
    EXPECT_EQ(PDF_AppendMark(), 31);
    EXPECT_EQ(PDF_SetBookmarkTitle(0, "x"), 31);
}

}  // namespace

std::string FileText(const std::string& path)
{
    std::string text;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, n);
        std::fclose(file);
    }
    return text;
}

// The extension file's checksum: the size and the byte values of two texts.
int32_t Checksum(int64_t size, const std::string& title, const std::string& uri)
{
    uint32_t sum = static_cast<uint32_t>(size);
    for (unsigned char c : title + uri)
        sum += c;
    return static_cast<int32_t>(sum);
}

// The number between the element's tags, -1 without it.
int32_t ElementNumber(const std::string& text, const std::string& name)
{
    const size_t at = text.find("<" + name + ">");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + name.size() + 2);
}

// The file services take the shown viewer's document without the host's
// record (reading a record not there crashed the properties sheet): its
// path, its marking and size, a save beside it, and a save with the marking,
// which the viewer lets its file go for and then opens it again.
TEST_F(LivePDFTest, TheFileServicesTakeTheShownViewersDocument)
{
    OperatorGlue_SetPDFViewer(nullptr);
    const std::string pdf = FileText(fPath);
    const std::string ddf = std::string(fPath, std::strlen(fPath) - 4) + ".ddf";
    const int32_t marking = int32_t(sizeof(kPDFMarking_Text) - 1);
    TAbiVariant path{};
    ASSERT_EQ(PDF_GetDocumentFilePath(&path), 0);
    EXPECT_EQ(VariantText(path), fPath);
    int32_t value = -1;
    ASSERT_EQ(PDF_GetRedistributionFlag(&value), 0);
    EXPECT_EQ(value, 1) << "the file is not marked";
    ASSERT_EQ(PDF_CalcFileSize(0, &value), 0);
    EXPECT_EQ(value, int32_t(pdf.size()));
    ASSERT_EQ(PDF_SetRedistributionFlag(0), 0);
    ASSERT_EQ(PDF_IsDataDirty(&value), 0);
    EXPECT_EQ(value, 3);
    ASSERT_EQ(PDF_CalcFileSize(1, &value), 0);
    EXPECT_EQ(value, int32_t(pdf.size()) + marking) << "the size it will have marked";
    TAbiVariant media_title{}, media_uri{};
    ASSERT_EQ(PDF_GetMediaTitle(&media_title), 0);
    ASSERT_EQ(PDF_GetObjectURI(&media_uri), 0);
    const std::string title = VariantText(media_title), uri = VariantText(media_uri);
    ASSERT_FALSE(title.empty());
    ASSERT_FALSE(uri.empty());
    ASSERT_EQ(PDF_CalcChecksum(3, &value), 0);
    EXPECT_EQ(value, Checksum(int64_t(pdf.size()) + marking, title, uri));
    ASSERT_EQ(PDF_SetCurrentPage(2), 0);
    ASSERT_EQ(PDF_AppendBookmarkWithTitle("a & b <c>"), 0);
    ASSERT_EQ(PDF_SaveData(3), 0);
    EXPECT_EQ(FileText(fPath).size(), pdf.size() + size_t(marking));
    ASSERT_EQ(PDF_GetRedistributionFlagByFileName(fPath, &value), 0);
    EXPECT_EQ(value, 0) << "the file is marked";
    const std::string saved = FileText(ddf);
    EXPECT_NE(saved.find("a &amp; b &lt;c&gt;"), std::string::npos) << saved;
    // The extension file's own checksum is the document's as it was read.
    EXPECT_EQ(ElementNumber(saved, "checksum"), Checksum(int64_t(pdf.size()), title, uri))
        << saved;
    // The viewer shows its file again, marked, with the bookmarks just saved.
    for (int round = 0; round < 50 && fLive->fState != TOVA_PDFSTATE_DONE; ++round)
        (void)TPDFUtil_Step(fLive);
    EXPECT_EQ(TPDFUtil_NumPages(fLive), 3);
    EXPECT_EQ(TPDFUtil_ContentLength(fLive), int32_t(pdf.size()) + marking);
    ASSERT_EQ(PDF_GetBookmarksNum(&value), 0);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(PDF_IsDataDirty(&value), 0);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(PDF_GetRedistributionFlag(&value), 0);
    EXPECT_EQ(value, 0) << "read from the marked file";
    // Opened again, the size saved is the marked file's, and the checksum
    // without the marking is the smaller by the marking's length.
    ASSERT_EQ(PDF_CalcChecksum(0, &value), 0);
    EXPECT_EQ(value, Checksum(int64_t(pdf.size()) + marking, title, uri));
    ASSERT_EQ(PDF_SetRedistributionFlag(1), 0);
    ASSERT_EQ(PDF_CalcChecksum(1, &value), 0);
    EXPECT_EQ(value, Checksum(int64_t(pdf.size()), title, uri));
    // A title changed since the opening counts only with flag bit 1.
    ASSERT_EQ(PDF_SetMediaTitle("other.pdf"), 0);
    ASSERT_EQ(PDF_CalcChecksum(1, &value), 0);
    EXPECT_EQ(value, Checksum(int64_t(pdf.size()), title, uri));
    ASSERT_EQ(PDF_CalcChecksum(3, &value), 0);
    EXPECT_EQ(value, Checksum(int64_t(pdf.size()), "other.pdf", uri));
    (void)PDF_SetPDFMode(0);
    EXPECT_EQ(PDF_SaveData(3), 31);
    EXPECT_EQ(PDF_CalcFileSize(1, &value), 31);
    (void)PDF_SetPDFMode(1);
    unlink(ddf.c_str());

    // A document from elsewhere has no file: its marking is read from what
    // arrived of it, and it cannot be saved. The store named the file; it
    // lets that name go before it takes the other.
    TScatterContent* const store = fLive->fScatterContent;
    TFixedString_Delete(store->fURL);
    store->fURL = TURLString{};
    TScatterContent_SetURL(store, FixedString_NewCS("http://example.test/a.pdf"));
    fLive->fModeFlag &= ~uint32_t(TOVA_PDFUTIL_MODEFLAG_FILE_CONTENT | TOVA_PDFUTIL_MODEFLAG_LOCAL_FILE);
    (void)PDF_Reset();
    EXPECT_EQ(PDF_GetDocumentFilePath(&path), 30);
    ASSERT_EQ(PDF_GetRedistributionFlag(&value), 0);
    EXPECT_EQ(value, 0) << "the bytes it holds carry the marking saved above";
    EXPECT_EQ(PDF_SaveData(0), 27);
    EXPECT_EQ(PDF_CalcChecksum(0, &value), 30);
    EXPECT_EQ(PDF_GetPagesNum(&value), 0);
    EXPECT_EQ(value, 3);
}

// A local PDF asked for by its location opens in the shown viewer in place
// of what it showed, with the extension file beside it when the user takes
// it; the checksum then is the one that file carries.
TEST_F(LivePDFTest, ALocalPDFOpensInTheShownViewerWithItsExtensionFile)
{
    OperatorGlue_SetPDFViewer(nullptr);
    const std::string ddf = std::string(fPath, std::strlen(fPath) - 4) + ".ddf";
    const std::string location = std::string("file://") + fPath;
    // Without an extension file beside it nothing is asked; opened by its
    // name, its extension file names it by "ext:".
    PDFService_LoadLocal(GetBrowserGlue(), location.c_str());
    EXPECT_TRUE(host.Of(0).empty());
    TPDFUtil_LayoutComponents(fLive);  // a restart lays out only a viewer with a host instance
    for (int round = 0; round < 50 && fLive->fState != TOVA_PDFSTATE_DONE; ++round)
        (void)TPDFUtil_Step(fLive);
    ASSERT_EQ(PDF_SetCurrentPage(3), 0);
    ASSERT_EQ(PDF_AppendBookmarkWithTitle("third"), 0);
    ASSERT_EQ(PDF_SaveData(2), 0);
    const int32_t carried = ElementNumber(FileText(ddf), "checksum");
    ASSERT_GT(carried, 0);
    for (const bool taken : {true, false}) {
        SCOPED_TRACE(taken);
        host.answers[0] = taken ? 2 : 3;  // yes, no
        PDFService_LoadLocal(GetBrowserGlue(), location.c_str());
        EXPECT_EQ(GetBrowserGlue()->fDDFLoaded, taken ? 1 : 0);
        // Taken, the first bookmark is shown once the document is; else the
        // view starts at scale 100 from the page's corner.
        EXPECT_EQ(TPDFUtil_BREK_Aux(fLive, "test")->fPendingBookmark, taken ? 1 : 0);
        EXPECT_EQ(fLive->fPendingView.fScale, taken ? 0 : 100);
        for (int round = 0; round < 50 && fLive->fState != TOVA_PDFSTATE_DONE; ++round)
            (void)TPDFUtil_Step(fLive);
        EXPECT_EQ(TPDFUtil_NumPages(fLive), 3);
        for (int round = 0; round < 20; ++round)
            (void)TPDFUtil_Step(fLive);
        EXPECT_EQ(TPDFUtil_BREK_Aux(fLive, "test")->fPendingBookmark, 0);
        EXPECT_EQ(TDocJoin_CurrentPage(fLive->fHandle), taken ? 2 : 0) << "the bookmark's page, else the first";
        int32_t value = -1;
        ASSERT_EQ(PDF_GetBookmarksNum(&value), 0);
        EXPECT_EQ(value, taken ? 1 : 0);
        ASSERT_EQ(PDF_CalcChecksum(0, &value), 0);
        // Without the file the media information is made up for a document
        // opened by its name: its object URI is "ext:" and that name.
        const std::string name = std::strrchr(fPath, '/') + 1;
        EXPECT_EQ(value, taken ? carried : Checksum(int64_t(FileText(fPath).size()), name, "ext:" + name));
    }
    unlink(ddf.c_str());
}

// An extension file the viewer read names its document: the host is asked
// where that is, with the file's path and the document's address. Left to
// the viewer the file is let go for the address; a local PDF the user chose
// opens in the viewer by its name.
TEST_F(LivePDFTest, TheHostIsAskedWhereAnExtensionFilesDocumentIs)
{
    OperatorGlue_SetPDFViewer(nullptr);
    const std::string ddf = std::string(fPath, std::strlen(fPath) - 4) + ".ddf";
    int32_t checksum = 10;
    for (unsigned char c : std::string("a.pdfhttp://h/a.pdf"))
        checksum += c;
    const std::string body = "<media><Name>a.pdf</Name><size>10</size><objectURI>http://h/a.pdf</objectURI>"
                             "<type>application/pdf</type><extension><checksum>" +
                             std::to_string(checksum) + "</checksum></extension></media>";
    std::u16string chosen(fPath, fPath + std::strlen(fPath));
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local);
        BREKPDFAux* aux = TPDFUtil_BREK_Aux(fLive, "test");
        ASSERT_NE(aux, nullptr);
        tova_bool invalid = tova_false;
        ASSERT_EQ(TDDExtTree_ParseFile(&aux->fTree, body.data(), int32_t(body.size()), tova_true, &invalid), 0);
        aux->fDDFileURL = FixedString_NewCS(("file://" + ddf).c_str());
        // A reference of the test's own: the only one left once nothing waits.
        const TURLString file_url = aux->fDDFileURL;
        TFixedString_AddRefCount(file_url, 1);
        host.Clear();
        host.answers[43] = local ? 1 : 0;
        if (local)
            host.texts[43] = chosen;
        const TPDFUtilMessage read{51, 0, 0};
        (void)OperatorGlue_PDFMessage(fBrowser, fLive, &read);
        (void)OperatorGlue_HandlePDFMessages();
        const std::vector<HostCall> asked = host.Of(43);
        ASSERT_EQ(asked.size(), 1u);
        ASSERT_EQ(asked[0].args.size(), 2u);
        EXPECT_EQ(asked[0].args[0], ddf) << "a local file is named by its path";
        EXPECT_EQ(asked[0].args[1], "&bstr=http://h/a.pdf");
        aux = TPDFUtil_BREK_Aux(fLive, "test");
        ASSERT_NE(aux, nullptr);
        EXPECT_EQ(aux->fDDFileURL, TURLString{}) << "nothing waits for the host any more";
        EXPECT_EQ((aux->fFlags & TOVA_BREKPDF_OPENED_BY_FILE_NAME) != 0, local);
        EXPECT_EQ(TFixedString_AddRefCount(file_url, 0), 1) << "the viewer and the glue let theirs go";
        TFixedString_AddRefCount(file_url, -1);
        TURLString none_file{}, none_document{};
        EXPECT_EQ(TPDFUtil_BREK_CheckedDDFile(fLive, &none_file, &none_document), -1) << "no file waits";
    }
    host.answers.erase(43);
    host.texts.erase(43);
    TPDFUtil_LayoutComponents(fLive);
    for (int round = 0; round < 50 && fLive->fState != TOVA_PDFSTATE_DONE; ++round)
        (void)TPDFUtil_Step(fLive);
    EXPECT_EQ(TPDFUtil_NumPages(fLive), 3) << "the chosen file is shown";
}

// A document from elsewhere is marked when the first 1024 bytes the viewer
// holds of it say so; until they have come it is not known, and asked again.
TEST_F(LivePDFTest, TheMarkingOfADocumentFromElsewhereIsReadFromItsStart)
{
    OperatorGlue_SetPDFViewer(nullptr);
    const int32_t marking = int32_t(sizeof(kPDFMarking_Text) - 1);
    TScatterContent* const kept = fLive->fScatterContent;
    const uint32_t modes = fLive->fModeFlag;
    fLive->fModeFlag &= ~uint32_t(TOVA_PDFUTIL_MODEFLAG_FILE_CONTENT | TOVA_PDFUTIL_MODEFLAG_LOCAL_FILE);
    struct Row {
        const char* fWhat;
        int32_t fLength;  // of the document
        int32_t fHeld;    // bytes held from its start, in one block (negative: see below)
        int32_t fMarkAt;  // -1 none
        int32_t fFlag;
        int32_t fSize;  // as it is; -1: not known (27)
    } const rows[] = {
        {"nothing held", 2000, 0, -1, 1, -1},
        {"marked start", 2000, 1024, 100, 0, 2000},
        {"plain start", 2000, 1024, -1, 1, 2000},
        {"a start not all come", 2000, 500, 100, 1, -1},
        {"a short document whole", 300, 300, 10, 0, 300},
        {"a mark past the first 1024 bytes", 2000, 1200, 1000, 1, 2000},
        {"a start in two blocks", 2000, -600, 700, 0, 2000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fWhat);
        TScatterContent* store = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(store, nullptr);
        TScatterContent_SetURL(store, FixedString_NewCS("http://example.test/a.pdf"));
        TScatterContent_SetContentLength(store, row.fLength);
        std::string bytes = "%PDF-1.4\n" + std::string(size_t(row.fLength), 'x');
        bytes.resize(size_t(row.fLength));
        if (row.fMarkAt >= 0)
            bytes.replace(size_t(row.fMarkAt), size_t(marking), kPDFMarking_Text);
        if (row.fHeld > 0) {
            ASSERT_NE(TScatterContent_AddBlock(store, 0, row.fHeld, bytes.data(), 0), tova_pix_nil);
        } else if (row.fHeld < 0) {  // in two blocks, the first of -fHeld bytes
            ASSERT_NE(TScatterContent_AddBlock(store, 0, -row.fHeld, bytes.data(), 0), tova_pix_nil);
            ASSERT_NE(TScatterContent_AddBlock(store, -row.fHeld, row.fLength + row.fHeld, bytes.data() - row.fHeld, 0),
                      tova_pix_nil);
        }
        fLive->fScatterContent = store;
        (void)PDF_Reset();
        int32_t flag = -1;
        ASSERT_EQ(PDF_GetRedistributionFlag(&flag), 0);
        EXPECT_EQ(flag, row.fFlag);
        int32_t size = -1;
        EXPECT_EQ(PDF_CalcFileSize(0, &size), row.fSize < 0 ? 27 : 0);
        if (row.fSize >= 0) {
            EXPECT_EQ(size, row.fSize);
            ASSERT_EQ(PDF_SetRedistributionFlag(row.fFlag ? 0 : 1), 0);
            ASSERT_EQ(PDF_CalcFileSize(1, &size), 0);
            EXPECT_EQ(size, row.fSize + (row.fFlag ? marking : -marking)) << "the size with the other marking";
        }
        if (row.fHeld == 500) {
            ASSERT_NE(TScatterContent_AddBlock(store, 500, 1500, bytes.data() + 500, 0), tova_pix_nil);
            ASSERT_EQ(PDF_GetRedistributionFlag(&flag), 0);
            EXPECT_EQ(flag, 0) << "asked again once all of its start has come";
        }
        fLive->fScatterContent = kept;
        TScatterContent_Delete(store);
    }
    fLive->fModeFlag = modes;
    (void)PDF_Reset();
}

// The splash the host asks for shows over the next viewer made; the
// document is the host's once the splash has gone, and it comes once.
TEST_F(LivePDFTest, TheAskedSplashShowsOverTheNextViewerForAMoment)
{
    TBrowser* browser = CBrowserGlue_Browser(GetBrowserGlue());
    const TPDFUtilMessage created{TOVA_PDFMES_CREATED, 0, 0};
    PDF_SetShowSplashMode();
    EXPECT_EQ(PDF_IsLoaded(), 30) << "asked for";
    TPDFUtil* first = TPDFUtil_BREK_New(nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(OperatorGlue_PDFMessage(browser, first, &created), 0);
    ASSERT_NE(HostAreas().fDisplay.fSplashImage, nullptr);
    EXPECT_EQ(HostAreas().fDisplay.fSplashImage->width(), 168);
    EXPECT_EQ(PDF_IsLoaded(), 30) << "while it shows";
    CBrowserWnd_OnTimer(kBrowserTimer_Splash);
    EXPECT_EQ(HostAreas().fDisplay.fSplashImage, nullptr);
    EXPECT_EQ(PDF_IsLoaded(), 0);
    TPDFUtil* second = TPDFUtil_BREK_New(nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(OperatorGlue_PDFMessage(browser, second, &created), 0);
    EXPECT_EQ(HostAreas().fDisplay.fSplashImage, nullptr) << "not asked for again";
    EXPECT_EQ(PDF_IsLoaded(), 0);
    TPDFUtil_Delete(second);
    TPDFUtil_Delete(first);
}

TEST_F(LivePDFTest, ANewViewerReadsByRangesWithinTheHostsLimits)
{
    TPDFUtil* viewer = TPDFUtil_BREK_New(nullptr, nullptr);
    ASSERT_NE(viewer, nullptr);
    const TPDFUtilMessage created{TOVA_PDFMES_CREATED, 0, 0};
    EXPECT_EQ(OperatorGlue_PDFMessage(CBrowserGlue_Browser(GetBrowserGlue()), viewer, &created), 0);
    EXPECT_NE(viewer->fDisplayFlag & TOVA_PDFUTIL_DISPLAYFLAG_RANGE, 0u);
    EXPECT_NE(viewer->fDisplayFlag & uint32_t(TOVA_PDFUTIL_DISPLAYFLAG_ABORT_ACTION), 0u);
    // nmax 0: a server that sends no parts is not read for its first page alone.
    EXPECT_EQ(viewer->fNMax, 0);
    EXPECT_EQ(viewer->fRMax, 204800);
    EXPECT_EQ(viewer->fDMax, 2097152);
    EXPECT_EQ(viewer->fSoftLimit, 512000);
    EXPECT_EQ(viewer->fTimeSlice, 300);
    EXPECT_EQ(OperatorGlue_HandlePDFMessages(), 0) << "answered at once, nothing queued";
    TPDFUtil_Delete(viewer);
}

// A document longer than the soft limit waits for the user: the host asks
// whether to download it, and the answer goes on with the opening or ends
// it. A question left over from an opening that moved on is not asked.
TEST_F(LivePDFTest, ADocumentAboveTheSoftLimitOpensWhenTheUserAgrees)
{
    const TPDFUtilMessage asked{TOVA_PDFMES_CONFIRM_LARGE_CONTENT, 0, 0};
    struct Row {
        int32_t answer;  // the host's: 2 yes, 3 no
        int32_t state;
    };
    for (const Row row : {Row{3, TOVA_PDFSTATE_DONE}, Row{2, TOVA_PDFSTATE_FIRSTPAGE_SIZE}}) {
        SCOPED_TRACE(row.answer);
        fLive->fSoftLimit = 10;
        fLive->fFlag &= ~uint32_t(TOVA_PDFUTIL_STOP_PROGRESS);
        TPDFUtil_RecordState(fLive, TOVA_PDFSTATE_CHECK_CONTENT_LENGTH);
        EXPECT_EQ(TPDFUtil_Advance(fLive), 0);
        ASSERT_NE(fLive->fFlag & TOVA_PDFUTIL_STOP_PROGRESS, 0u) << "waits for the answer";
        host.Clear();
        host.answers[0] = row.answer;
        (void)OperatorGlue_PDFMessage(fBrowser, fLive, &asked);
        (void)OperatorGlue_HandlePDFMessages();
        const std::vector<HostCall> boxes = host.Of(0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].args.at(0).find("500KB"), std::string::npos) << boxes[0].args.at(0);
        EXPECT_EQ(fLive->fState, row.state);
        EXPECT_EQ((fLive->fFlag & TOVA_PDFUTIL_STOP_PROGRESS) == 0, row.answer == 2);
    }
    TPDFUtil_RecordState(fLive, TOVA_PDFSTATE_DONE);
    host.Clear();
    (void)OperatorGlue_PDFMessage(fBrowser, fLive, &asked);
    (void)OperatorGlue_HandlePDFMessages();
    EXPECT_TRUE(host.Of(0).empty()) << "no box";
    EXPECT_EQ(fLive->fState, TOVA_PDFSTATE_DONE);
    host.answers.erase(0);
}

// A document the viewer cannot read by parts (no length, or an encoded
// body) ends its opening: the user is told, with the warning sign of a
// failure, that it cannot be shown.
TEST_F(LivePDFTest, ADocumentWithoutAUsableLengthTellsTheUser)
{
    const TPDFUtilMessage stopped{TOVA_PDFMES_ERROR_NO_LENGTH, 0, 0};
    const int32_t english = 1, japanese = 0;
    SetPrefOSLocale(&english);
    host.Clear();
    (void)OperatorGlue_PDFMessage(fBrowser, fLive, &stopped);
    (void)OperatorGlue_HandlePDFMessages();
    SetPrefOSLocale(&japanese);
    const std::vector<HostCall> boxes = host.Of(0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args.at(0), "The data is not supported.\nUnable to display.");
    EXPECT_NE(std::stoi(boxes[0].args.at(2)) & 0x200, 0) << boxes[0].args.at(2);
}

// A document the glue cannot open from parts, and a view whose data does
// not fit the memory limit even after a purge, are told to the user with
// the warning sign; the second only once a viewer, as the viewer says it on
// every pass that asks for more.
TEST_F(LivePDFTest, ADocumentThatCannotBeShownByPartsOrInMemoryTellsTheUser)
{
    const int32_t english = 1, japanese = 0;
    SetPrefOSLocale(&english);
    const auto boxesAfter = [&](int32_t code, int times) {
        host.Clear();
        const TPDFUtilMessage message{code, 0, 0};
        for (int i = 0; i < times; ++i)
            (void)OperatorGlue_PDFMessage(fBrowser, fLive, &message);
        (void)OperatorGlue_HandlePDFMessages();
        return host.Of(0);
    };
    const struct {
        int32_t code;
        const char* text;
    } rows[] = {
        {TOVA_PDFMES_CONFIRM_DOWNLOAD, "The data is not supported.\nUnable to display."},
        {TOVA_PDFMES_ERROR_MEMORY_FULL, "Unable to download.\nData exceeds maximun size."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const std::vector<HostCall> boxes = boxesAfter(row.code, 2);
        ASSERT_EQ(boxes.size(), row.code == TOVA_PDFMES_ERROR_MEMORY_FULL ? 1u : 2u);
        EXPECT_EQ(boxes[0].args.at(0), row.text);
        EXPECT_NE(std::stoi(boxes[0].args.at(2)) & 0x200, 0) << boxes[0].args.at(2);
    }
    EXPECT_TRUE(boxesAfter(TOVA_PDFMES_ERROR_MEMORY_FULL, 1).empty()) << "told once";
    // A viewer made anew (here the same one, created again) is told again.
    const TPDFUtilMessage created{TOVA_PDFMES_CREATED, 0, 0};
    ASSERT_EQ(OperatorGlue_PDFMessage(fBrowser, fLive, &created), 0);
    EXPECT_EQ(boxesAfter(TOVA_PDFMES_ERROR_MEMORY_FULL, 1).size(), 1u);
    SetPrefOSLocale(&japanese);
}

// A range the viewer asked for that failed stops it: the host hears of it
// as of any failed load, with the document's address, also when the server
// only answered with a status the viewer cannot read.
TEST_F(LivePDFTest, AFailedRangeRequestIsToldToTheHost)
{
    const char* const url = "http://example.test/a.pdf";
    TScatterContent* const kept = fLive->fScatterContent;
    TScatterContent* const store = TScatterContent_New(nullptr, nullptr);
    ASSERT_NE(store, nullptr);
    TScatterContent_SetURL(store, FixedString_NewCS(url));
    fLive->fScatterContent = store;
    struct Row {
        const char* what;
        int32_t error;
        int32_t status;
        const char* id;  // SK3ATX_INTERNAL_ERR_*
    };
    const Row rows[] = {
        {"a refused connection", -195, -1, "7"},    // HTTP_TCP_CONNECT
        {"an error answer", 0, 404, "30"},          // CONTENT_NO_CONTENT
        {"a final redirection", 0, 302, "30"},
        {"a range answer that does not fit", -1, 206, "0"},  // GENERIC
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        host.Clear();
        const TPDFUtilMessage stopped{TOVA_PDFMES_ERROR_HTTP, row.error, row.status};
        (void)OperatorGlue_PDFMessage(fBrowser, fLive, &stopped);
        (void)OperatorGlue_HandlePDFMessages();
        const std::vector<HostCall> errors = host.Of(10);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].args, (std::vector<std::string>{"0", row.id, url}));
    }
    // A window that keeps its errors to itself keeps this one too.
    static TBrowserWindow quiet{};
    quiet.fState = 1;
    quiet.fRootPane.fWindow = &quiet;
    TNSPlugin_Instance instance{};
    instance.fPane = &quiet.fRootPane;
    NPP_t npp{};
    npp.ndata = &instance;
    fLive->fNPP = &npp;
    host.Clear();
    const TPDFUtilMessage stopped{TOVA_PDFMES_ERROR_HTTP, -195, -1};
    (void)OperatorGlue_PDFMessage(fBrowser, fLive, &stopped);
    (void)OperatorGlue_HandlePDFMessages();
    fLive->fNPP = nullptr;
    fLive->fScatterContent = kept;
    TScatterContent_Delete(store);
    EXPECT_TRUE(host.Of(10).empty());
}

// A viewer whose held data passed its limit waits for the host's word on
// purging: it is allowed, and the viewer reads on.
TEST_F(LivePDFTest, AViewerPastItsMemoryLimitMayPurgeAndReadOn)
{
    fLive->fFlag = (fLive->fFlag | TOVA_PDFUTIL_STOP_PROGRESS) & ~uint32_t(TOVA_PDFUTIL_PURGE_ALLOWED);
    const TPDFUtilMessage asked{TOVA_PDFMES_CONFIRM_PURGE, 0, 0};
    host.Clear();
    (void)OperatorGlue_PDFMessage(fBrowser, fLive, &asked);
    (void)OperatorGlue_HandlePDFMessages();
    EXPECT_TRUE(host.Of(0).empty()) << "no box";
    EXPECT_EQ(fLive->fFlag & TOVA_PDFUTIL_STOP_PROGRESS, 0u);
    EXPECT_NE(fLive->fFlag & TOVA_PDFUTIL_PURGE_ALLOWED, 0u);
}
