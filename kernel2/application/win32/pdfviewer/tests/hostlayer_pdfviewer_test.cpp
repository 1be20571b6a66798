// The PDF commands over the real viewer on a document made here: the
// host's 1-based pages against the viewer's 0-based ones, page steps,
// zoom, rotation and layout as the viewer ends up, and the empty table
// once the viewer is forgotten.
#include "application/win32/pdfviewer/hostlayer_PDFViewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "application/win32/hostlayer_PDFCommands.h"
#include "package/brek2/package/nppdf/tests/tova_docjoin_glue_support.h"
#include "package/brek2/package/nppdf/tova_ddext.h"
#include "package/brek2/package/nppdf/tova_pdfutil_brek2.h"
#include "package/brek2/package/nppdf/tova_pdfutil_ddext.h"
#include "package/brek2/package/nppdf/tova_pdf_link.h"
#include "package/brek2/package/nppdf/tova_pdfutil_run.h"
#include "package/brek2/package/nppdf/tova_pdfutil_standin.h"
#include "package/brek2/package/nppdf/tova_pdfutil_view.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace {

using namespace tova2;

const TPDFNotice kCreated{TOVA_PDFMES_NOTIFY_CREATED, 0, 0};

// Joins one viewer to the command layer through a filled table, so that a test can send a command
// at one end and look at the viewer's own fields at the other. Tests that need pages call Open
// first; those about the host operations and notices work on the viewer without a document.
class PDFViewerHostTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        // The base class is set up first and torn down last, so everything allocated for a test
        // lies between the two.
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(TPDFUtil_StandinInit(&fUtil));
        // -1 is no page, so a 0 or more found here later shows that something preset a position.
        fUtil.fPendingPage = -1;
        fHost = TPDFCommandHost{nullptr, [](void*) -> tova_bool { return tova_true; },
                                [](void*) -> tova_bool { return tova_false; }, [](void*, int32_t, int32_t) {}};
        fFiles.fPDFLoaded = tova_true;
        fFiles.fRedistFlag = -1;
        fCore.fPDFMode = 1;
    }
    void TearDown() override
    {
        // Both pointers are borrowed from fDoc, which closes them itself below. They are cleared
        // first so that tidying the viewer cannot touch them.
        fUtil.fDoc = nullptr;
        fUtil.fScatterContent = nullptr;
        TPDFUtil_StandinTidy(&fUtil);
        fDoc.Close();
        Tova2MemoryTest::TearDown();
    }
    // Three pages of 200 x 300 points on a 100 x 100 device, single page.
    void Open()
    {
        ASSERT_TRUE(fDoc.Open(std::vector<std::string>(3, "/MediaBox[0 0 200 300]"), 100, 100, 10));
        fUtil.fDoc = fDoc.fHandle;
        fUtil.fScatterContent = fDoc.fCache;  // every byte is there
        // No layout bit set means single page.
        fUtil.fFlag = 0;
        TPDFUtil_SetDeviceSize(&fUtil, 100, 100);
        // The commands work through the table's entries, so it is filled before they are bound to
        // it.
        PDFViewer_FillTable(&fTable, &fUtil);
        fCommands.Bind(&fHost, &fTable, &fFiles, &fCore);
        ASSERT_TRUE(fCommands.IsPDFShown());
    }
    int32_t Page()
    {
        // Starts at a value that is no page, so a command that writes nothing cannot pass for a
        // right answer.
        int32_t page = -1;
        EXPECT_EQ(fCommands.GetCurrentPage(&page), kPDFCmd_OK);
        return page;
    }

    TPDFUtil fUtil{};
    GlueTestDocument fDoc;
    TPDFFilesViewer fTable{};
    TPDFCommandHost fHost{};
    TPDFFilesState fFiles{};
    TPDFHostCore fCore{};
    CPDFCommands fCommands;
};

TEST_F(PDFViewerHostTest, PagesAreOneBasedForTheHostAndZeroBasedInTheViewer)
{
    Open();
    int32_t count = 0;
    ASSERT_EQ(fCommands.GetPagesNum(&count), kPDFCmd_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fUtil), 0);
    EXPECT_EQ(Page(), 1);
    // The cases run in order on the same viewer. A refused page must leave the one before in
    // place, so after 3 has set the viewer's page 2, asking for 0 and for 4 still finds 2.
    struct Case {
        int32_t fAsked;
        bool fTaken;
        int32_t fViewerPage;
    } const cases[] = {{3, true, 2}, {0, false, 2}, {4, false, 2}, {2, true, 1}, {1, true, 0}};
    for (const Case& c : cases) {
        const int32_t r = fCommands.SetCurrentPage(c.fAsked);
        EXPECT_EQ(r == kPDFCmd_OK, c.fTaken) << c.fAsked;
        EXPECT_EQ(TPDFUtil_CurrentPage(&fUtil), c.fViewerPage) << c.fAsked;
        EXPECT_EQ(Page(), c.fViewerPage + 1) << c.fAsked;
    }
    // The last case left the viewer on page 0, so the step forward gives 1 and the step back 0
    // again.
    ASSERT_EQ(fCommands.GoNextPage(), kPDFCmd_OK);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fUtil), 1);
    ASSERT_EQ(fCommands.GoPrevPage(), kPDFCmd_OK);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fUtil), 0);
}

TEST_F(PDFViewerHostTest, ZoomRotationAndLayoutReachTheViewer)
{
    Open();
    ASSERT_EQ(fCommands.SetScale(250), kPDFCmd_OK);
    EXPECT_EQ(TPDFUtil_ScalePercent(&fUtil), 250);
    int32_t scale = 0;
    ASSERT_EQ(fCommands.GetScale(&scale), kPDFCmd_OK);
    EXPECT_EQ(scale, 250);

    // Rotate(0) turns forward by 90 degrees and Rotate(1) back by 90, so the three calls go from 0
    // to 90, to 0 and to a quarter turn back.
    ASSERT_EQ(fCommands.Rotate(0), kPDFCmd_OK);
    EXPECT_EQ(TPDFUtil_Rotation(&fUtil), 90);
    ASSERT_EQ(fCommands.Rotate(1), kPDFCmd_OK);
    ASSERT_EQ(fCommands.Rotate(1), kPDFCmd_OK);
    int32_t rotation = -1;
    ASSERT_EQ(fCommands.GetRotation(&rotation), kPDFCmd_OK);
    EXPECT_EQ(rotation, TPDFUtil_Rotation(&fUtil));
    // The viewer may hold a quarter turn back as -90 or as 270. Adding 360 before the remainder
    // gives 270 for both.
    EXPECT_EQ((rotation + 360) % 360, 270);

    // Mode 0 comes last, so it has to clear the facing bit that the case before it set. The bits
    // are compared as a whole, which also shows that facing does not keep the continuous bit.
    struct Case {
        int32_t fMode;
        uint32_t fViewerBits;
    } const cases[] = {{1, TOVA_PDFUTIL_LAYOUT_CONTINUOUS}, {2, TOVA_PDFUTIL_LAYOUT_FACING}, {0, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(fCommands.SetLayoutMode(c.fMode), kPDFCmd_OK) << c.fMode;
        EXPECT_EQ(fUtil.fFlag & (TOVA_PDFUTIL_LAYOUT_CONTINUOUS | TOVA_PDFUTIL_LAYOUT_FACING), c.fViewerBits);
        int32_t mode = -1;
        ASSERT_EQ(fCommands.GetLayoutMode(&mode), kPDFCmd_OK);
        EXPECT_EQ(mode, c.fMode);
    }
}

TEST_F(PDFViewerHostTest, MarksAreKeptInTheViewersExtensionTree)
{
    Open();
    // The pages are out of order on purpose: marks kept in the order they were added read 1, 3, 2,
    // while marks sorted by page would read 1, 2, 3.
    struct Step {
        int32_t fPage;  // 1-based, for the host
    } const steps[] = {{1}, {3}, {2}};
    for (const Step& s : steps) {
        ASSERT_EQ(fCommands.SetCurrentPage(s.fPage), kPDFCmd_OK);
        ASSERT_EQ(fCommands.AppendMark(), kPDFCmd_OK) << s.fPage;
    }
    EXPECT_EQ(TPDFUtil_BREK_MarksElementLength(&fUtil), 3);
    TDDExtMarkRecord second{};
    // The viewer's number 2 and the commands' index 1 are the same mark, the one added on page 3.
    ASSERT_EQ(TPDFUtil_BREK_MakeMarkElementInfo(&fUtil, 2, &second), 0);
    EXPECT_EQ(second.fPage, 3);
    EXPECT_EQ(second.fClass, 1);
    int32_t page = 0, x = 0, y = 0, kind = 0;
    ASSERT_EQ(fCommands.GetMarkData(1, &page, &x, &y, &kind), kPDFCmd_OK);
    EXPECT_EQ(page, 3);
    EXPECT_EQ(x, second.fX);
    EXPECT_EQ(y, second.fY);

    // Replacing index 1 keeps three marks numbered densely, the second now on page 1.
    ASSERT_EQ(fCommands.SetCurrentPage(1), kPDFCmd_OK);
    ASSERT_EQ(fCommands.ReplaceMark(1), kPDFCmd_OK);
    // Before the replacement the pages are 1, 3, 2. Index 1 now takes the current page 1, and its
    // neighbours keep their places.
    const int32_t pages[] = {1, 1, 2};
    int32_t count = 0;
    ASSERT_EQ(fCommands.GetMarksNum(&count), kPDFCmd_OK);
    ASSERT_EQ(count, 3);
    for (int32_t n = 1; n <= 3; ++n) {
        TDDExtMarkRecord m{};
        ASSERT_EQ(TPDFUtil_BREK_MakeMarkElementInfo(&fUtil, n, &m), 0) << n;
        EXPECT_EQ(m.fPage, pages[n - 1]) << n;
    }
    // After the first mark is gone, the one that was second answers to index 0.
    ASSERT_EQ(fCommands.DeleteMark(0), kPDFCmd_OK);
    EXPECT_EQ(TPDFUtil_BREK_MarksElementLength(&fUtil), 2);
    ASSERT_EQ(fCommands.GetMarkData(0, &page, &x, &y, &kind), kPDFCmd_OK);
    EXPECT_EQ(page, 1);
}

TEST_F(PDFViewerHostTest, AnEleventhMarkIsRefused)
{
    Open();
    // The view never changes, so all the marks are alike: the limit counts entries, not distinct
    // places. The refused one must not change the viewer's count.
    for (int32_t i = 0; i < kPDFCmd_MaxEntries; ++i)
        ASSERT_EQ(fCommands.AppendMark(), kPDFCmd_OK) << i;
    EXPECT_EQ(fCommands.AppendMark(), kPDFCmd_ListFull);
    EXPECT_EQ(TPDFUtil_BREK_MarksElementLength(&fUtil), kPDFCmd_MaxEntries);
}

TEST_F(PDFViewerHostTest, ScrollingMovesTheViewByTheCallersAmount)
{
    Open();
    // Continuous layout at 300 percent makes the content larger than the 100 x 100 device, which
    // leaves room to scroll both ways.
    ASSERT_EQ(fCommands.SetLayoutMode(1), kPDFCmd_OK);
    ASSERT_EQ(fCommands.SetScale(300), kPDFCmd_OK);
    // The positions carry over from case to case. Down 40 precedes up 25 and right 30 precedes
    // left 20, so the moves back end at 15 and 10 and are not cut off at the edge.
    struct Case {
        int32_t (CPDFCommands::*fScroll)(int32_t);
        int32_t fDX, fDY;
    } const cases[] = {{&CPDFCommands::ScrollDown, 0, 40},
                       {&CPDFCommands::ScrollRight, 30, 0},
                       {&CPDFCommands::ScrollUp, 0, -25},
                       {&CPDFCommands::ScrollLeft, -20, 0}};
    for (const Case& c : cases) {
        const int32_t x = fUtil.fPosX, y = fUtil.fPosY;
        // The direction lies in the method and the amount is passed without a sign: the case with
        // -25 calls ScrollUp(25) and expects fPosY to fall by 25. Exactly one of the two deltas is
        // set in each case, and the other axis must not move.
        ASSERT_EQ((fCommands.*c.fScroll)(c.fDX ? (c.fDX < 0 ? -c.fDX : c.fDX) : (c.fDY < 0 ? -c.fDY : c.fDY)),
                  kPDFCmd_OK);
        EXPECT_EQ(fUtil.fPosX - x, c.fDX);
        EXPECT_EQ(fUtil.fPosY - y, c.fDY);
    }
}

TEST_F(PDFViewerHostTest, TheChecksumIsTheViewersOverTheHostsStrings)
{
    Open();
    std::snprintf(fFiles.fStoredName, sizeof fFiles.fStoredName, "%s", "R&D.pdf");
    std::snprintf(fFiles.fStoredURI, sizeof fFiles.fStoredURI, "%s", "http://example.test/r.pdf");
    fFiles.fStoredSize = 1000;
    const TString name = String_NewCS("R&D.pdf");
    const TString uri = String_NewCS("http://example.test/r.pdf");
    // The expected sum comes from the viewer for the same three values, so this checks the way
    // through the commands and the table, not the sum's method.
    const int32_t expected = TPDFUtil_BREK_Checksum(name, uri, 1000);
    tova2::tova_std_vhandle_free(name);
    tova2::tova_std_vhandle_free(uri);
    // The table's entry answers -1 when it fails, so a negative expected value could let two
    // failures agree.
    ASSERT_GE(expected, 0);
    int32_t sum = -1;
    ASSERT_EQ(fCommands.CalcChecksum(0, &sum), kPDFCmd_OK);
    EXPECT_EQ(sum, expected);
}

TEST_F(PDFViewerHostTest, ABookmarkIsDeletedInTheViewer)
{
    Open();
    // Put straight into the viewer with a nil title, so that count and deletion are checked apart
    // from InsertBookmark.
    const TDDExtBookmarkRecord record{1, TString{}, 1, 0, 0, 100, 0, 2};
    ASSERT_EQ(TPDFUtil_BREK_AppendBookmarkElement(&fUtil, 1, &record), 0);
    ASSERT_EQ(fTable.fBookmarkCount(&fUtil), 1);
    EXPECT_TRUE(fTable.fDeleteBookmark(&fUtil, 1));
    EXPECT_EQ(fTable.fBookmarkCount(&fUtil), 0);
}

TEST_F(PDFViewerHostTest, BookmarksKeepTheirTitlesAndStayDenselyNumbered)
{
    Open();
    const char* const titles[] = {"one", "two", "three"};
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(fCommands.SetCurrentPage(i + 1), kPDFCmd_OK);
        ASSERT_EQ(fCommands.AppendBookmark(titles[i]), kPDFCmd_OK) << i;
    }
    ASSERT_EQ(TPDFUtil_BREK_BookmarksElementLength(&fUtil), 3);
    // Replacing index 1 of three: three bookmarks numbered 1 to 3, the second replaced.
    ASSERT_EQ(fCommands.SetCurrentPage(3), kPDFCmd_OK);
    // The new place is taken from the view on page 3, so bookmark 2 moves from page 2 to page 3.
    // Its title is set in a step of its own.
    ASSERT_EQ(fCommands.ReplaceBookmark(1), kPDFCmd_OK);
    ASSERT_EQ(fCommands.SetBookmarkTitle(1, "again"), kPDFCmd_OK);
    struct Want {
        const char* fTitle;
        int32_t fPage;
    } const wants[] = {{"one", 1}, {"again", 3}, {"three", 3}};
    int32_t count = 0;
    ASSERT_EQ(fCommands.GetBookmarksNum(&count), kPDFCmd_OK);
    ASSERT_EQ(count, 3);
    for (int32_t i = 0; i < 3; ++i) {
        // The question mark and the starting values of -1 below cannot come from a right answer,
        // so an output that was never written shows up.
        char title[64] = "?";
        int32_t page = 0, x = 0, y = 0, rate = 0, rotation = -1, origin = -1;
        ASSERT_EQ(fCommands.GetBookmarkData(i, title, int32_t(sizeof title), &page, &x, &y, &rate, &rotation, &origin),
                  kPDFCmd_OK)
            << i;
        EXPECT_STREQ(title, wants[i].fTitle) << i;
        EXPECT_EQ(page, wants[i].fPage) << i;
        EXPECT_EQ(origin, 0) << i;
        // The same bookmark is read from the viewer under number i + 1, which checks the commands'
        // 0-based index against the viewer's 1-based number.
        TDDExtBookmarkRecord record{};
        ASSERT_EQ(TPDFUtil_BREK_MakeBookmarkElementInfo(&fUtil, i + 1, &record), 0) << i;
        EXPECT_TRUE(TString_EqualsCS(record.fTitle, wants[i].fTitle)) << i;
        EXPECT_EQ(record.fPage, wants[i].fPage) << i;
        TDDExtBookmarkRecord_Tidy(&record);
    }
    // Fills the list from three entries up to its limit. A null title is accepted here, so the
    // refusal that follows is due to the count and not to the title.
    for (int32_t i = 3; i < kPDFCmd_MaxEntries; ++i)
        ASSERT_EQ(fCommands.AppendBookmark(nullptr), kPDFCmd_OK) << i;
    EXPECT_EQ(fCommands.AppendBookmark("eleventh"), kPDFCmd_ListFull);
}

TEST_F(PDFViewerHostTest, JumpingToABookmarkShowsItsPageScaleRotationAndPoint)
{
    Open();
    // Pages in the records are 1-based: 3 is the last page of the document and 4 lies past it. The
    // first record's origin 0 makes its point (100, 150) the centre of the view.
    const TDDExtBookmarkRecord records[] = {{1, TString{}, 3, 100, 150, 200, 90, 0},
                                            {2, TString{}, 4, 10, 10, 100, 0, 0}};
    for (const TDDExtBookmarkRecord& r : records)
        ASSERT_EQ(TPDFUtil_BREK_AppendBookmarkElement(&fUtil, r.fNumber, &r), 0);
    ASSERT_EQ(fCommands.JumpBookmark(0), kPDFCmd_OK);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fUtil), 2);
    EXPECT_EQ(TPDFUtil_ScalePercent(&fUtil), 200);
    EXPECT_EQ(TPDFUtil_Rotation(&fUtil), 90);
    int32_t page = -1, x = 0, y = 0;
    // The centre is asked of the viewer after scale and rotation were applied, so this fails if
    // the point is lost when they change the pending position.
    ASSERT_TRUE(TPDFUtil_ViewCenter(&fUtil, &page, &x, &y));
    EXPECT_EQ(page, 2);
    // One unit either way allows for rounding between page and device coordinates.
    EXPECT_NEAR(x, 100, 1);
    EXPECT_NEAR(y, 150, 1);
    // A bookmark past the last page moves nothing.
    EXPECT_EQ(fCommands.JumpBookmark(1), kPDFCmd_BadArgument);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fUtil), 2);
}

TEST_F(PDFViewerHostTest, SearchesStartInTheViewerUpToSixteenBytes)
{
    Open();
    // Set by hand, so that the results below depend on the text alone.
    fUtil.fReadyForSearch = tova_true;
    fUtil.fComplete = tova_true;
    // The first text is exactly 16 bytes and the second 17, which tests both sides of the limit;
    // the empty text is refused as well.
    struct Case {
        const char* fText;
        int32_t fResult;
    } const cases[] = {{"sixteen bytes ok", kPDFCmd_OK}, {"seventeen bytes x", kPDFCmd_NoSearch}, {"", kPDFCmd_NoSearch}};
    for (const Case& c : cases)
        EXPECT_EQ(fCommands.Search(c.fText, 0), c.fResult) << c.fText;
    // Search data not there yet: the viewer is asked for them.
    fUtil.fReadyForSearch = tova_false;
    // Missing search data is no error for the caller: the command still answers OK.
    EXPECT_EQ(fCommands.Search("abc", 0), kPDFCmd_OK);
    fCommands.ClearSearch();
}

TEST_F(PDFViewerHostTest, ABookmarkWithoutATitleReadsEmpty)
{
    Open();
    // An empty title and no title at all are both accepted, and reading does not tell them apart.
    const char* const titles[] = {"abc", "", nullptr};
    for (const char* t : titles)
        ASSERT_EQ(fCommands.AppendBookmark(t), kPDFCmd_OK);
    const char* const read[] = {"abc", "", ""};
    for (int32_t i = 0; i < 3; ++i) {
        // The question mark must be overwritten even when there is no title to copy.
        char title[64] = "?";
        int32_t page = 0, x = 0, y = 0, rate = 0, rotation = 0, origin = 0;
        ASSERT_EQ(fCommands.GetBookmarkData(i, title, int32_t(sizeof title), &page, &x, &y, &rate, &rotation, &origin),
                  kPDFCmd_OK);
        EXPECT_STREQ(title, read[i]) << i;
    }
}

TEST_F(PDFViewerHostTest, TheRedistributionMarkerIsTheDocumentsOwn)
{
    Open();
    EXPECT_EQ(fTable.fRedistributionMarker(&fUtil), 0);
    // The marker line is put in front of the same PDF bytes, so the marker is the only difference
    // between the two answers.
    const std::string marked = std::string(kTova2PDFRedistributionMarker) + "\n" + fDoc.fBytes;
    TScatterContent* store = TScatterContent_New(nullptr, nullptr);
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(FillStore(store, marked));
    fUtil.fScatterContent = store;
    EXPECT_EQ(fTable.fRedistributionMarker(&fUtil), 1);
    // The viewer gets the fixture's store back before the other is deleted, so it does not point
    // at a freed one.
    fUtil.fScatterContent = fDoc.fCache;
    TScatterContent_Delete(store);
}

TEST_F(PDFViewerHostTest, AForgottenViewerLeavesTheTableEmpty)
{
    Open();
    PDFViewer_FillTable(&fTable, nullptr);
    EXPECT_EQ(fTable.fViewer, nullptr);
    EXPECT_EQ(fTable.fPageCount, nullptr);
    EXPECT_EQ(fTable.fStartSearch, nullptr);
    // The commands are still bound to this table, so emptying it is enough for them to see that no
    // PDF is shown.
    EXPECT_FALSE(fCommands.IsPDFShown());
}

// The media rows keep each text apart: the checksum reads the name and the
// object URI at once.
TEST_F(PDFViewerHostTest, MediaTextsAndSizeReachTheExtensionData)
{
    Open();
    // The document came without an extension file, so this first call has to create the media
    // entry before it can set the name.
    ASSERT_TRUE(fTable.fSetExtensionText(&fUtil, kPDFExt_Name, "Guide"));
    ASSERT_TRUE(fTable.fSetExtensionText(&fUtil, kPDFExt_ObjectURI, "http://host/guide.pdf"));
    fTable.fSetExtensionSize(&fUtil, 4321);
    // Both pointers are fetched before either is compared. With one shared buffer the name would
    // read as the URI here.
    const char* name = fTable.fExtensionText(&fUtil, kPDFExt_Name);
    const char* uri = fTable.fExtensionText(&fUtil, kPDFExt_ObjectURI);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(uri, nullptr);
    EXPECT_STREQ(name, "Guide");
    EXPECT_STREQ(uri, "http://host/guide.pdf");
    EXPECT_EQ(fTable.fExtensionSize(&fUtil), 4321);
    char text[64] = {};
    ASSERT_EQ(fCommands.GetMediaText(kPDFExt_Name, text, sizeof text), kPDFCmd_OK);
    EXPECT_STREQ(text, "Guide");
    // No bookmark 1 yet: no title.
    EXPECT_EQ(fTable.fExtensionText(&fUtil, kPDFExt_Bookmark), nullptr);
}

TEST_F(PDFViewerHostTest, ABookmarkTitleChangesInPlaceAndNumbersStayDense)
{
    Open();
    const char* titles[] = {"one", "two", "three"};
    for (int32_t i = 0; i < 3; ++i) {
        // Page, position and rate differ from bookmark to bookmark, with rates of 100, 101 and
        // 102, so a record that lost its other values on the way shows up below.
        const TPDFBookmark b{i + 1, titles[i], i + 1, 10 * i, 20 * i, 100 + i, 0, 0};
        ASSERT_TRUE(fTable.fInsertBookmark(&fUtil, &b));
    }
    // This is bookmark 2, so 2 and 3 are taken out and appended again while 1 stays where it is.
    ASSERT_TRUE(fTable.fSetExtensionText(&fUtil, kPDFExt_Bookmark + 1, "second"));
    ASSERT_EQ(fTable.fBookmarkCount(&fUtil), 3);
    const char* expected[] = {"one", "second", "three"};
    for (int32_t n = 1; n <= 3; ++n) {
        TPDFBookmark b{};
        ASSERT_TRUE(fTable.fGetBookmark(&fUtil, n, &b)) << n;
        EXPECT_EQ(b.fNumber, n);
        EXPECT_STREQ(b.fTitle, expected[n - 1]);
        EXPECT_EQ(b.fPage, n);
        EXPECT_EQ(b.fRate, 99 + n);
    }
    EXPECT_STREQ(fTable.fExtensionText(&fUtil, kPDFExt_Bookmark + 1), "second");
    // This would be bookmark 4 of three: reading gives null and writing is refused.
    EXPECT_EQ(fTable.fExtensionText(&fUtil, kPDFExt_Bookmark + 3), nullptr);
    EXPECT_FALSE(fTable.fSetExtensionText(&fUtil, kPDFExt_Bookmark + 3, "none"));
}

TEST_F(PDFViewerHostTest, ABookmarksViewIsPresetWithItsOriginsKind)
{
    Open();
    struct Case {
        int32_t fOrigin, fKind;
    } const cases[] = {
        {TOVA_DDEXT_ORIGIN_LEFTTOP, TOVA_PDFUTIL_PENDING_LEFTTOP},
        {TOVA_DDEXT_ORIGIN_RIGHTTOP, TOVA_PDFUTIL_PENDING_RIGHTTOP},
        {TOVA_DDEXT_ORIGIN_LEFTBOTTOM, TOVA_PDFUTIL_PENDING_LEFTBOTTOM},
        {TOVA_DDEXT_ORIGIN_RIGHTBOTTOM, TOVA_PDFUTIL_PENDING_RIGHTBOTTOM},
        {TOVA_DDEXT_ORIGIN_CENTER, TOVA_PDFUTIL_PENDING_CENTER},
    };
    for (const Case& c : cases) {
        // Deleting number 1 until none is left works because the remaining bookmarks move down
        // each time.
        while (fTable.fBookmarkCount(&fUtil) > 0)
            ASSERT_TRUE(fTable.fDeleteBookmark(&fUtil, 1));
        const TPDFBookmark b{1, "b", 3, 40, 50, 150, 90, c.fOrigin};
        ASSERT_TRUE(fTable.fInsertBookmark(&fUtil, &b));
        // Set by hand so that the last check of the case can see the preset turn it off.
        fUtil.fFlag |= TOVA_PDFUTIL_LAYOUT_CONTINUOUS;
        fTable.fJumpBookmark(&fUtil, 1);
        // Page 3 of the bookmark is page 2 for the viewer.
        EXPECT_EQ(fUtil.fPendingPage, 2) << c.fOrigin;
        EXPECT_EQ(fUtil.fPendingKind, c.fKind) << c.fOrigin;
        EXPECT_EQ(fUtil.fPendingX, 40);
        EXPECT_EQ(fUtil.fPendingY, 50);
        EXPECT_EQ(TPDFUtil_ScalePercent(&fUtil), 150);
        EXPECT_EQ(TPDFUtil_Rotation(&fUtil), 90);
        EXPECT_FALSE(fUtil.fFlag & TOVA_PDFUTIL_LAYOUT_CONTINUOUS);
    }
    // A bookmark on the first page presets page 0.
    ASSERT_TRUE(fTable.fDeleteBookmark(&fUtil, 1));
    const TPDFBookmark first{1, "f", 1, 0, 0, 120, 0, TOVA_DDEXT_ORIGIN_LEFTTOP};
    ASSERT_TRUE(fTable.fInsertBookmark(&fUtil, &first));
    fTable.fJumpBookmark(&fUtil, 1);
    EXPECT_EQ(fUtil.fPendingPage, 0);
    EXPECT_EQ(TPDFUtil_ScalePercent(&fUtil), 120);
    // Moved away from 0, so that the 0 found next can only come from the default view.
    fUtil.fPendingPage = 2;
    fTable.fDefaultView(&fUtil);
    EXPECT_EQ(fUtil.fPendingPage, 0);
    EXPECT_EQ(fUtil.fPendingKind, TOVA_PDFUTIL_PENDING_OFFSET);
    EXPECT_EQ(fUtil.fPendingX, 0);
    EXPECT_EQ(fUtil.fPendingY, 0);
    EXPECT_EQ(TPDFUtil_ScalePercent(&fUtil), 100);
    EXPECT_EQ(TPDFUtil_Rotation(&fUtil), 0);
}

TEST_F(PDFViewerHostTest, TheExtensionFileIsSavedAndLoadedBack)
{
    Open();
    const TPDFBookmark b{1, "kept", 2, 5, 6, 120, 0, 0};
    ASSERT_TRUE(fTable.fInsertBookmark(&fUtil, &b));
    ASSERT_TRUE(fTable.fSetExtensionText(&fUtil, kPDFExt_Name, "kept.pdf"));
    ASSERT_TRUE(fTable.fSetExtensionText(&fUtil, kPDFExt_ObjectURI, "http://host/kept.pdf"));
    const std::string path = ::testing::TempDir() + "hostpdfviewer_saved.ddf";
    ASSERT_EQ(fTable.fSaveExtensionFile(&fUtil, path.c_str()), 0);
    // The bookmark is removed after saving, so the one found later must have come from the file.
    ASSERT_TRUE(fTable.fDeleteBookmark(&fUtil, 1));
    ASSERT_EQ(fTable.fBookmarkCount(&fUtil), 0);
    ASSERT_EQ(fTable.fLoadExtensionFile(&fUtil, path.c_str()), 0);
    std::remove(path.c_str());
    ASSERT_EQ(fTable.fBookmarkCount(&fUtil), 1);
    TPDFBookmark back{};
    ASSERT_TRUE(fTable.fGetBookmark(&fUtil, 1, &back));
    EXPECT_STREQ(back.fTitle, "kept");
    EXPECT_EQ(back.fPage, 2);
    // The path with the added ending was never written, which checks that a failed load gives a
    // non-zero code.
    EXPECT_NE(fTable.fLoadExtensionFile(&fUtil, (path + ".missing").c_str()), 0);
}

// The document's location is the store's, the redirected one first; the
// reset answers whether the viewer was made anew.
TEST_F(PDFViewerHostTest, TheDocumentsLocationAndReset)
{
    Open();
    TScatterContent* store = fUtil.fScatterContent;
    // The test writes into the store's field directly, so it keeps the first string and puts it
    // back at the end for the fixture.
    const TFixedString kept = store->fRedirectURL;
    // The host part is 12 bytes, and with 1012 letters the URL has 1024. That is one too many for
    // the buffer, while its first 1023 bytes still fit beside the NUL.
    const std::string over = "http://host/" + std::string(1012, 'a');  // 1024 bytes
    store->fRedirectURL = FixedString_NewCS("http://host/moved.pdf");
    ASSERT_NE(fTable.fDocumentURL(&fUtil), nullptr);
    EXPECT_STREQ(fTable.fDocumentURL(&fUtil), "http://host/moved.pdf");
    // Overwriting the field releases nothing, so the test drops its own reference before each
    // exchange.
    TFixedString_ChangeRefCount(store->fRedirectURL, -1);
    store->fRedirectURL = FixedString_NewCS(over.substr(0, 1023).c_str());
    ASSERT_NE(fTable.fDocumentURL(&fUtil), nullptr);
    EXPECT_EQ(std::strlen(fTable.fDocumentURL(&fUtil)), 1023u);
    TFixedString_ChangeRefCount(store->fRedirectURL, -1);
    store->fRedirectURL = FixedString_NewCS(over.c_str());
    EXPECT_EQ(fTable.fDocumentURL(&fUtil), nullptr);
    TFixedString_ChangeRefCount(store->fRedirectURL, -1);
    store->fRedirectURL = kept;
    // Without a store there is no location, and the entry must not reach through the null pointer.
    fUtil.fScatterContent = nullptr;
    EXPECT_EQ(fTable.fDocumentURL(&fUtil), nullptr);
    fUtil.fScatterContent = store;

    // This field holds the result that the viewer's restart gives; only 1 reads as true.
    fUtil.fRestartResult = 1;
    EXPECT_TRUE(fTable.fReset(&fUtil));
    fUtil.fRestartResult = 0;
    EXPECT_FALSE(fTable.fReset(&fUtil));
}

// The callback is a plain function and is passed a null user pointer, so the count has to live
// outside it. Each test that reads it sets it back to 0 first.
int32_t gOwnerCalls = 0;
void Owner(void*) { ++gOwnerCalls; }

int32_t Key(TPDFUtil* viewer, uint32_t key, bool shift = false, bool control = false)
{
    return PDFViewer_HandleKey(viewer, key, shift ? tova_true : tova_false, control ? tova_true : tova_false, Owner,
                               nullptr);
}

TEST_F(PDFViewerHostTest, PageKeysStepThroughTheDocument)
{
    Open();
    // The pages follow on from one another, starting at 0. Code 102 is pressed on the last page
    // and 100 on the first, and both must stay there; 51 with Shift goes to the last page instead
    // of zooming.
    struct Case {
        uint32_t fKey;
        bool fShift;
        int32_t fPage;
    } const cases[] = {{34, false, 1}, {54, false, 2}, {102, false, 2}, {33, false, 1}, {52, false, 0},
                       {100, false, 0}, {35, false, 2}, {36, false, 0}, {51, true, 2}};
    gOwnerCalls = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Key(&fUtil, c.fKey, c.fShift), kPDFKey_Handled) << c.fKey;
        EXPECT_EQ(TPDFUtil_CurrentPage(&fUtil), c.fPage) << c.fKey;
    }
    // The keys that could not move any further count too: they are handled, and the owner hears of
    // each.
    EXPECT_EQ(gOwnerCalls, int32_t(std::size(cases)));
}

TEST_F(PDFViewerHostTest, ZoomKeysStepByTenWithinTheirLimits)
{
    Open();
    // Codes 107 and 99 zoom in by themselves, 187 only with Shift and 51 only without it. The last
    // three cases test the limits: 25 gives 15, 19 stops at 10 and 995 stops at 999.
    struct Case {
        int32_t fFrom;
        uint32_t fKey;
        bool fShift;
        int32_t fScale;
    } const cases[] = {{100, 51, false, 110}, {100, 107, false, 110}, {100, 187, true, 110}, {100, 99, false, 110},
                       {100, 49, false, 90},  {100, 189, false, 90},  {100, 109, false, 90}, {100, 97, false, 90},
                       {25, 49, false, 15},   {19, 49, false, 10},    {995, 51, false, 999}};
    for (const Case& c : cases) {
        (void)TPDFUtil_ChangeScale(&fUtil, c.fFrom);
        // The scale is set anew for each case and checked before the key is sent, so a refused
        // starting value is not taken for a fault of the key.
        ASSERT_EQ(TPDFUtil_ScalePercent(&fUtil), c.fFrom);
        EXPECT_EQ(Key(&fUtil, c.fKey, c.fShift), kPDFKey_Handled) << c.fKey;
        EXPECT_EQ(TPDFUtil_ScalePercent(&fUtil), c.fScale) << c.fKey << " from " << c.fFrom;
    }
}

TEST_F(PDFViewerHostTest, RotationAndLayoutKeys)
{
    Open();
    // The angles add up: three turns forward through three different keys reach 270, then two
    // turns back lead to 180 and 90.
    struct Case {
        uint32_t fKey;
        bool fShift;
        int32_t fRotation;
    } const rotations[] = {{65, false, 90}, {106, false, 180}, {186, true, 270}, {191, false, 180}, {111, false, 90}};
    for (const Case& c : rotations) {
        EXPECT_EQ(Key(&fUtil, c.fKey, c.fShift), kPDFKey_Handled) << c.fKey;
        EXPECT_EQ((TPDFUtil_Rotation(&fUtil) + 360) % 360, c.fRotation) << c.fKey;
    }
    // The rotation back calls the owner once, before the jump back.
    gOwnerCalls = 0;
    EXPECT_EQ(Key(&fUtil, 191), kPDFKey_Handled);
    // PDFViewer_HandleKey has two places that call the owner for this key; the count shows that
    // only one of them runs.
    EXPECT_EQ(gOwnerCalls, 1);
    EXPECT_EQ(Key(&fUtil, 57), kPDFKey_Handled);
    EXPECT_TRUE(fUtil.fFlag & TOVA_PDFUTIL_LAYOUT_FACING);
    EXPECT_EQ(Key(&fUtil, 55), kPDFKey_Handled);
    // The single-page key must clear the facing bit set just before.
    EXPECT_FALSE(fUtil.fFlag & (TOVA_PDFUTIL_LAYOUT_FACING | TOVA_PDFUTIL_LAYOUT_CONTINUOUS));
}

TEST_F(PDFViewerHostTest, OtherKeysAndLinkModeLeaveTheViewAlone)
{
    Open();
    gOwnerCalls = 0;
    // A code that the switch does not know is ignored and does not reach the owner.
    EXPECT_EQ(Key(&fUtil, 88), kPDFKey_Ignored);
    EXPECT_EQ(Key(&fUtil, 70, false, true), kPDFKey_HostCallback);
    EXPECT_EQ(gOwnerCalls, 0);
    // The same key as above without Ctrl is not the host's and has no meaning here.
    EXPECT_EQ(Key(&fUtil, 70), kPDFKey_Ignored);
    fUtil.fLinkMode = TOVA_PDFLINK_MODE_LINK;
    // This key turns the page in the normal mode. In link mode it is ignored, and the viewer stays
    // on page 0.
    EXPECT_EQ(Key(&fUtil, 34), kPDFKey_Ignored);
    EXPECT_EQ(TPDFUtil_CurrentPage(&fUtil), 0);
    EXPECT_EQ(Key(&fUtil, 13), kPDFKey_Handled);
    EXPECT_EQ(Key(&fUtil, 40), kPDFKey_Handled);
    // Enter and Down are handled although there is no link to follow or to go on to, so the owner
    // runs for both; the ignored page key adds nothing.
    EXPECT_EQ(gOwnerCalls, 2);
}

TEST_F(PDFViewerHostTest, ArrowKeysScrollByAHundred)
{
    Open();
    const int32_t x = fUtil.fPosX, y = fUtil.fPosY;
    // The deltas are measured from the starting point, not from the case before: down gives (0,
    // 100), right (100, 100), up (100, 0), and left returns to the start.
    struct Case {
        uint32_t fKey;
        int32_t fDX, fDY;
    } const cases[] = {{40, 0, 100}, {39, 100, 100}, {38, 100, 0}, {37, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Key(&fUtil, c.fKey), kPDFKey_Handled) << c.fKey;
        EXPECT_EQ(fUtil.fPosX - x, c.fDX) << c.fKey;
        EXPECT_EQ(fUtil.fPosY - y, c.fDY) << c.fKey;
    }
}

// Facing pairs end on a page of their own: the next-page key steps there.
TEST_F(PDFViewerHostTest, TheNextPageKeyLeavesTheLastFacingPair)
{
    Open();
    ASSERT_EQ(Key(&fUtil, 57), kPDFKey_Handled);
    ASSERT_TRUE(fUtil.fFlag & TOVA_PDFUTIL_LAYOUT_FACING);
    // Holds the page before the first key as well, so three key presses give four entries.
    std::vector<int32_t> pages{TPDFUtil_CurrentPage(&fUtil)};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Key(&fUtil, 34), kPDFKey_Handled);
        pages.push_back(TPDFUtil_CurrentPage(&fUtil));
    }
    // Single page is set only for the one step, so facing must be back afterwards.
    EXPECT_TRUE(fUtil.fFlag & TOVA_PDFUTIL_LAYOUT_FACING);
    std::string seen;
    for (int32_t p : pages) seen += std::to_string(p);
    // The pair (1, 2) shows page 1; the key then steps on to page 2 alone.
    EXPECT_EQ(seen, "0122");
}

// Saving to a temporary file refuses a viewer that cannot download and names
// the file after the server's name.
TEST_F(PDFViewerHostTest, SavingAskedOfTheViewerFollowsItsAnswers)
{
    const TPDFViewerHost* ops = PDFViewer_HostOps();
    // No response has given a name yet, so the entry answers null and not an empty text.
    EXPECT_EQ(ops->fServerName(&fUtil), nullptr);
    fUtil.fBREK.fDispositionName = String_NewCS("report.pdf");
    ASSERT_TRUE(fUtil.fBREK.fDispositionName);
    EXPECT_STREQ(ops->fServerName(&fUtil), "report.pdf");
    // With this flag set the viewer refuses to be saved, so the call on the host below has to fail
    // as well.
    fUtil.fModeFlag |= TOVA_PDFUTIL_MODEFLAG_FIRSTPAGE_ONLY;
    EXPECT_FALSE(ops->fMaySave(&fUtil));
    TPDFHostSide side{};
    side.fViewerOps = ops;
    side.fMessageBox = [](void*, const char*, int32_t) { return 1; };
    PDFHost_SetHost(&side, &fCore);
    EXPECT_NE(PDFHost_SaveToTempPDF(&fUtil), 0);
    // side is a local variable, so the host is detached from it before the test returns.
    PDFHost_SetHost(nullptr, nullptr);
}

// The creation notice configures the viewer with the host's fixed set-up.
TEST_F(PDFViewerHostTest, TheCreationNoticeSetsTheViewerUp)
{
    TPDFHostSide side{};
    side.fViewerOps = PDFViewer_HostOps();
    PDFHost_SetHost(&side, &fCore);
    EXPECT_EQ(PDFHost_OnNotice(&fUtil, &kCreated), 0);
    PDFHost_SetHost(nullptr, nullptr);
    EXPECT_EQ(fCore.fViewer, &fUtil);
    // Six of the eight limits are compared; the two kept for the record are left out.
    const int32_t thresholds[] = {fUtil.fNmax, fUtil.fRmax, fUtil.fPmax, fUtil.fDmax, fUtil.fCacheLimit,
                                  fUtil.fConfirmSize};
    // Apart from the leading 0 these are 200, 700, 2048, 256 and 500 times 1024.
    const int32_t expected[] = {0, 204800, 716800, 2097152, 262144, 512000};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(thresholds[i], expected[i]) << i;
    // Compared as a whole, so that an additional option would be noticed as well.
    EXPECT_EQ(fUtil.fOption, TOVA_PDFUTIL_OPTION_RANGE | TOVA_PDFUTIL_OPTION_ABORT);
    EXPECT_EQ(fUtil.fPixelType, 1);
    EXPECT_EQ(fUtil.fMargin, 0);
    EXPECT_EQ(fUtil.fTimeSlice, 300);
    EXPECT_EQ(fUtil.fSettleDelay, 300);
    EXPECT_TRUE(fUtil.fRenderPref[0] & TOVA_PDFUTIL_RENDER_FLAG);
    EXPECT_EQ(fUtil.fRenderPref[1], 3);
    EXPECT_EQ(fUtil.fProgressMapSize, 10);
}

// The host's answers to the viewer's questions reach the viewer's answer
// operations.
TEST_F(PDFViewerHostTest, TheHostsAnswersReachTheViewer)
{
    // Static, because a lambda without captures can still use such variables and only a lambda
    // without captures converts to the plain callback type. The loop below changes both from case
    // to case.
    static const char* gGiven = nullptr;
    static int32_t gBox = 0;
    TPDFHostSide side{};
    side.fViewerOps = PDFViewer_HostOps();
    side.fPassword = [](void*, char* out, int32_t size) -> int32_t {
        // Without a password the callback answers 1, which leads to the viewer being told to give
        // up; with one it answers 0 and has filled the buffer.
        if (!gGiven)
            return 1;
        std::snprintf(out, size_t(size), "%s", gGiven);
        return 0;
    };
    side.fMessageBox = [](void*, const char*, int32_t) { return gBox; };
    PDFHost_SetHost(&side, &fCore);
    fCore.fViewer = &fUtil;
    // Each case pairs a question with the host's answer and its own check of the viewer. The two
    // cases for the large document differ only in the message box result: 6 sends the viewer on to
    // the first-page size check and 7 ends it.
    struct Case {
        int32_t fCode;
        const char* fPassword;
        int32_t fBox;
        void (*fCheck)(TPDFUtil*);
    } const cases[] = {
        {TOVA_PDFMES_REQUEST_PASSWORD, "secret", 0,
         [](TPDFUtil* u) {
             // The password is kept in a handle, so it is locked for reading and unlocked again
             // before the viewer is used further.
             ASSERT_TRUE(u->fPassword);
             EXPECT_STREQ(static_cast<const char*>(tova2::tova_std_vhandle_lock(u->fPassword)), "secret");
             tova2::tova_std_vhandle_unlock(u->fPassword);
             EXPECT_FALSE(u->fFlag & TOVA_PDFUTIL_PASSWORD_GIVEN_UP);
         }},
        {TOVA_PDFMES_REQUEST_PASSWORD_AGAIN, nullptr, 0,
         [](TPDFUtil* u) { EXPECT_TRUE(u->fFlag & TOVA_PDFUTIL_PASSWORD_GIVEN_UP); }},
        {TOVA_PDFMES_CONFIRM_LARGE, nullptr, 6,
         [](TPDFUtil* u) { EXPECT_EQ(u->fState, TOVA_PDFSTATE_CHECK_FIRSTPAGE_SIZE); }},
        {TOVA_PDFMES_CONFIRM_LARGE, nullptr, 7, [](TPDFUtil* u) { EXPECT_EQ(u->fState, TOVA_PDFSTATE_DONE); }},
        {TOVA_PDFMES_ERROR_RESPONSE, nullptr, 0,
         [](TPDFUtil* u) { EXPECT_TRUE(u->fFlag & TOVA_PDFUTIL_INHIBIT_NETWORK_CONNECTION); }},
        {TOVA_PDFMES_CONFIRM_PURGE, nullptr, 0,
         [](TPDFUtil* u) { EXPECT_TRUE(u->fFlag & TOVA_PDFUTIL_PURGE_PERMITTED); }},
    };
    for (const Case& c : cases) {
        // Flags and state start afresh, so a bit left by one case cannot satisfy the check of the
        // next.
        fUtil.fFlag = 0;
        fUtil.fState = TOVA_PDFSTATE_CHECK_CONTENT_LENGTH;
        gGiven = c.fPassword;
        gBox = c.fBox;
        const TPDFNotice notice{c.fCode, 0, 0};
        EXPECT_EQ(PDFUI_HandleCommand(&fCore, &fUtil, &notice), 0);
        // The checks run in lambdas, so the code is added to a failure message to tell which case
        // it came from.
        SCOPED_TRACE(c.fCode);
        c.fCheck(&fUtil);
    }
    PDFHost_SetHost(nullptr, nullptr);
}

// A loaded extension file presets its first bookmark's view.
TEST_F(PDFViewerHostTest, ALoadedExtensionFilePresetsItsFirstBookmark)
{
    Open();
    const TPDFBookmark b{1, "start", 3, 7, 8, 140, 0, TOVA_DDEXT_ORIGIN_LEFTTOP};
    ASSERT_TRUE(fTable.fInsertBookmark(&fUtil, &b));
    ASSERT_TRUE(fTable.fSetExtensionText(&fUtil, kPDFExt_Name, "start.pdf"));
    ASSERT_TRUE(fTable.fSetExtensionText(&fUtil, kPDFExt_ObjectURI, "http://host/start.pdf"));
    const std::string path = ::testing::TempDir() + "hostpdfviewer_start.ddf";
    ASSERT_EQ(fTable.fSaveExtensionFile(&fUtil, path.c_str()), 0);
    // The pending page is reset, so the 2 expected below has to come from the load.
    fUtil.fPendingPage = -1;
    // This is the host operation, which presets the view, and not the table's entry of the same
    // name, which only loads.
    ASSERT_EQ(PDFViewer_HostOps()->fLoadExtensionFile(&fUtil, path.c_str()), 0);
    std::remove(path.c_str());
    EXPECT_EQ(fUtil.fPendingPage, 2);
    EXPECT_EQ(fUtil.fPendingKind, TOVA_PDFUTIL_PENDING_LEFTTOP);
    EXPECT_EQ(TPDFUtil_ScalePercent(&fUtil), 140);
    // The file has just been removed, so the second load must report a failure.
    EXPECT_NE(PDFViewer_HostOps()->fLoadExtensionFile(&fUtil, path.c_str()), 0);
}

// The host keeps the table on the viewer whose creation notice came last;
// only that viewer's end notice empties it.
TEST_F(PDFViewerHostTest, TheTableFollowsTheViewerCreatedLast)
{
    TPDFHostSide side{};
    PDFHost_SetHost(&side, nullptr);
    PDFViewer_BindTable(&fTable);
    // The fixture looks after fUtil alone; this second viewer is set up and tidied by the test
    // itself.
    TPDFUtil second{};
    ASSERT_TRUE(TPDFUtil_StandinInit(&second));
    // The notices differ only in their first value: 0 announces a new viewer and 1 its end.
    const TPDFNotice created{0, 0, 0};
    const TPDFNotice ended{1, 0, 0};
    struct Step {
        TPDFUtil* viewer;
        const TPDFNotice* notice;
        void* table_viewer;  // what the table serves afterwards
    };
    // The third step is the one that matters: the older viewer ends while the table serves the
    // newer, which must stay.
    const Step steps[] = {
        {&fUtil, &created, &fUtil},
        {&second, &created, &second},
        {&fUtil, &ended, &second},  // an older viewer ending leaves the newer
        {&second, &ended, nullptr},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(PDFHost_OnNotice(step.viewer, step.notice), 0);
        EXPECT_EQ(fTable.fViewer, step.table_viewer);
        // One function entry stands for the rest: it must be there exactly when the table has a
        // viewer.
        EXPECT_EQ(fTable.fStartSearch != nullptr, step.table_viewer != nullptr);
    }
    // The table's handler is taken back first, so that no later notice reaches the fixture's
    // table.
    PDFHost_SetViewerTable(nullptr, nullptr);
    PDFHost_SetHost(nullptr, nullptr);
    TPDFUtil_StandinTidy(&second);
}

}  // namespace
