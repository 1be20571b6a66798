// The viewer's text calls over a real document with text: the search and
// its result notice, the selection between two pane points, the texts in a
// character set, and the link-mode calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/testing/tova2_testing.h"

#include "../tova_docjoin_search.h"
#include "../tova_pdf_link.h"
#include "../tova_pdfutil_range.h"
#include "../tova_pdfutil_text.h"
#include "../tova_pdfutil_view.h"
#include "tova_docjoin_glue_support.h"

namespace tova2 {
namespace {

// A content stream showing the line at (10, 100) in 12-point Helvetica.
std::string Line(const std::string& text)
{
    const std::string content = "BT /F1 12 Tf 10 100 Td (" + text + ") Tj ET";
    return "<</Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream";
}

const char* const kTexts[] = {"Hello world", "find abc here", "nothing"};

class PDFUtilTextTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        TovaTestClock::Set(0);
        std::vector<std::string> pages, objects;
        for (size_t i = 0; i < std::size(kTexts); ++i) {
            pages.push_back("/MediaBox[0 0 200 200]/Contents " + std::to_string(std::size(kTexts) + 3 + i) +
                            " 0 R/Resources<</Font<</F1<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>>>>>");
            objects.push_back(Line(kTexts[i]));
        }
        ASSERT_TRUE(fDoc.Open(pages, 200, 600, 0, objects));
        ASSERT_TRUE(TPDFUtil_StandinInit(&fViewer));
        fViewer.fDoc = fDoc.fHandle;
        fViewer.fScatterContent = fDoc.fCache;
        fViewer.fFlag = TOVA_PDFUTIL_LAYOUT_CONTINUOUS;
        fViewer.fEmbedRect = TRect{0, 0, 200, 600};
        TPDFUtil_SetDeviceSize(&fViewer, 200, 600);
    }
    void TearDown() override
    {
        fViewer.fDoc = nullptr;
        fViewer.fScatterContent = nullptr;
        TPDFUtil_StandinTidy(&fViewer);
        fDoc.Close();
        Tova2MemoryTest::TearDown();
    }
    void MissingBytes()
    {
        fEmpty = TScatterContent_New(nullptr, nullptr);
        ASSERT_NE(fEmpty, nullptr);
        TScatterContent_SetContentLength(fEmpty, TScatterContent_ContentLength(fDoc.fCache));
        fViewer.fScatterContent = fEmpty;
        fViewer.fModeFlag |= TOVA_PDFUTIL_MODEFLAG_RANGE;
    }
    void AllBytes()
    {
        fViewer.fModeFlag &= ~TOVA_PDFUTIL_MODEFLAG_RANGE;
        fViewer.fScatterContent = fDoc.fCache;
        TScatterContent_Delete(fEmpty);
        fEmpty = nullptr;
    }
    // Steps the search to its end; the notice's result.
    int32_t RunSearch()
    {
        for (int32_t i = 0; i < 1000 && (fViewer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH); ++i) {
            int32_t next = 1;
            (void)TPDFUtil_SearchStep(&fViewer, &next);
        }
        EXPECT_EQ(fViewer.fLastNotify, TOVA_PDFMES_NOTIFY_SEARCH_RESULT);
        return fViewer.fNotifyArgument1;
    }
    std::string Selected()
    {
        TString text{};
        int32_t used = -9;
        if (TPDFUtil_SelectedText(&fViewer, TOVA_CHARSET_US_ASCII, &text, &used) != TOVA_E_OK) return "<none>";
        EXPECT_EQ(used, TOVA_CHARSET_US_ASCII);
        const std::string out(static_cast<const char*>(tova2::tova_std_vhandle_lock(text)));
        tova2::tova_std_vhandle_unlock(text);
        tova2::tova_std_vhandle_free(text);
        return out;
    }
    TPDFUtil fViewer{};
    GlueTestDocument fDoc;
    TScatterContent* fEmpty = nullptr;
};

TEST_F(PDFUtilTextTest, ASearchRunsToItsNoticeAndSelectsTheHit)
{
    struct Case {
        const char* fText;
        int32_t fLength, fCharSet;
        int32_t fStart, fNotice;
        const char* fSelected;
    } const cases[] = {
        {"abc", 3, TOVA_CHARSET_US_ASCII, 0, 0, "abc"},
        // UTF-16LE given: the glue gets three units, not six.
        {"a\0b\0c\0", 6, TOVA_CHARSET_UTF_16LE, 0, 0, "abc"},
        {"f\xC3\xAEnd", 5, TOVA_CHARSET_UTF_8, 0, TOVA_E_EOF, "<none>"},
        {"abc", 0, TOVA_CHARSET_US_ASCII, TOVA_E_INVAL, 0, "<none>"},
        {"abc", -1, TOVA_CHARSET_US_ASCII, TOVA_E_INVAL, 0, "<none>"},
    };
    for (const Case& c : cases) {
        TPDFUtil_ClearSelection(&fViewer);
        fViewer.fLastNotify = 0;
        fViewer.fNotifyArgument1 = 0;
        const int32_t schedules = fViewer.fSchedules;
        EXPECT_EQ(TPDFUtil_StartSearch(&fViewer, c.fText, c.fLength, c.fCharSet, 0), c.fStart) << c.fText;
        EXPECT_FALSE(fViewer.fFlag & TOVA_PDFUTIL_IN_GLUE_CALL);
        if (c.fStart != 0) {
            EXPECT_EQ(fViewer.fSchedules, schedules);
            EXPECT_FALSE(fViewer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH);
            continue;
        }
        EXPECT_EQ(fViewer.fSchedules, schedules + 1);
        EXPECT_EQ(RunSearch(), c.fNotice) << c.fText;
        EXPECT_EQ(Selected(), c.fSelected) << c.fText;
    }
    // The hit's marks go with the next drawing.
    ASSERT_EQ(TPDFUtil_StartSearch(&fViewer, "abc", 3, TOVA_CHARSET_US_ASCII, 0), 0);
    ASSERT_EQ(RunSearch(), 0);
    int32_t schedules = fViewer.fSchedules;
    TPDFUtil_ClearSearch(&fViewer);
    EXPECT_EQ(fViewer.fSchedules, schedules + 1);
    TPDFUtil_ClearSelection(&fViewer);
    schedules = fViewer.fSchedules;
    TPDFUtil_ClearSearch(&fViewer);  // nothing selected: nothing to clear
    EXPECT_EQ(fViewer.fSchedules, schedules);
    // Without a search a step does nothing.
    int32_t next = 1;
    EXPECT_EQ(TPDFUtil_SearchStep(&fViewer, &next), 0);
    EXPECT_EQ(next, 1);
}

TEST_F(PDFUtilTextTest, ASearchOfTheLaidOutPagesWaitsForTheirBytes)
{
    // Fetched by ranges into a store that holds none of the bytes yet.
    MissingBytes();
    const int32_t schedules = fViewer.fSchedules;
    EXPECT_EQ(TPDFUtil_StartSearch(&fViewer, "abc", 3, TOVA_CHARSET_US_ASCII, TOVA_PDFUTIL_SEARCH_LAID_OUT),
              TOVA_E_GENERIC);
    EXPECT_FALSE(fViewer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH);
    EXPECT_EQ(fViewer.fSchedules, schedules);
    // The whole document is searched without waiting.
    EXPECT_EQ(TPDFUtil_StartSearch(&fViewer, "abc", 3, TOVA_CHARSET_US_ASCII, 0), 0);
    TPDFUtil_AbortSearch(&fViewer);
    AllBytes();
    // All bytes there: only pages 1 and 2 are searched.
    fDoc.fHandle->fStartPage = 1;
    EXPECT_EQ(TPDFUtil_StartSearch(&fViewer, "Hello", 5, TOVA_CHARSET_US_ASCII, TOVA_PDFUTIL_SEARCH_LAID_OUT), 0);
    EXPECT_EQ(RunSearch(), TOVA_E_EOF);
}

TEST_F(PDFUtilTextTest, ASearchOutOfTimeGoesOnAtTheNextStep)
{
    fViewer.fTimeSlice = 0;
    ASSERT_EQ(TPDFUtil_StartSearch(&fViewer, "nothing", 7, TOVA_CHARSET_US_ASCII, 0), 0);
    int32_t next = 1;
    EXPECT_EQ(TPDFUtil_SearchStep(&fViewer, &next), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(next, 0);
    EXPECT_TRUE(fViewer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH);
    EXPECT_EQ(fViewer.fLastNotify, 0);
    fViewer.fTimeSlice = 300;
    EXPECT_EQ(RunSearch(), 0);
    EXPECT_EQ(Selected(), "nothing");
}

TEST_F(PDFUtilTextTest, CancellingTellsTheHostAndAbortingDoesNot)
{
    TPDFUtil_CancelSearch(&fViewer);  // none runs
    EXPECT_EQ(fViewer.fLastNotify, 0);
    ASSERT_EQ(TPDFUtil_StartSearch(&fViewer, "abc", 3, TOVA_CHARSET_US_ASCII, 0), 0);
    TPDFUtil_CancelSearch(&fViewer);
    EXPECT_EQ(fViewer.fLastNotify, TOVA_PDFMES_NOTIFY_SEARCH_RESULT);
    EXPECT_EQ(fViewer.fNotifyArgument1, -1);
    EXPECT_FALSE(fViewer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH);
    fViewer.fLastNotify = 0;
    ASSERT_EQ(TPDFUtil_StartSearch(&fViewer, "abc", 3, TOVA_CHARSET_US_ASCII, 0), 0);
    TPDFUtil_AbortSearch(&fViewer);
    EXPECT_EQ(fViewer.fLastNotify, 0);
    EXPECT_FALSE(fViewer.fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH);
    int32_t next = 1;
    EXPECT_EQ(TPDFUtil_SearchStep(&fViewer, &next), 0);
}

TEST_F(PDFUtilTextTest, ASelectionSpansFromItsAnchorToThePoint)
{
    // The line of page 1 lies at page y 100, layout y 200 + 100 - 100.
    EXPECT_EQ(TPDFUtil_SelectTo(&fViewer, 150, 296), TOVA_E_GENERIC);  // no anchor
    EXPECT_FALSE(TPDFUtil_HasSelection(&fViewer));
    EXPECT_EQ(TPDFUtil_SelectStart(&fViewer, 12, 296), 0);
    EXPECT_TRUE(TPDFUtil_HasSelection(&fViewer));
    EXPECT_EQ(fViewer.fSelPage, 1);
    const int32_t schedules = fViewer.fSchedules;
    EXPECT_EQ(TPDFUtil_SelectTo(&fViewer, 300, 296), TOVA_E_NOTFOUND);  // outside the window
    EXPECT_EQ(TPDFUtil_SelectTo(&fViewer, 150, 296), 0);
    EXPECT_EQ(fViewer.fSchedules, schedules + 1);
    EXPECT_EQ(Selected().rfind("find abc", 0), 0u) << Selected();
    // Ending keeps the glue's selection; clearing drops it.
    EXPECT_EQ(TPDFUtil_EndSelection(&fViewer), 0);
    EXPECT_FALSE(TPDFUtil_HasSelection(&fViewer));
    EXPECT_NE(Selected(), "<none>");
    TPDFUtil_ClearSelection(&fViewer);
    EXPECT_EQ(Selected(), "<none>");
    TString text{};
    int32_t used = 0;
    EXPECT_EQ(TPDFUtil_SelectedText(&fViewer, TOVA_CHARSET_US_ASCII, &text, &used), TOVA_E_NOTFOUND);
    // Without the page's bytes no selection starts.
    MissingBytes();
    EXPECT_EQ(TPDFUtil_SelectStart(&fViewer, 12, 296), TOVA_E_GENERIC);
    EXPECT_FALSE(TPDFUtil_HasSelection(&fViewer));
    AllBytes();
}

TEST_F(PDFUtilTextTest, InformationStringsAskTheGlueWithoutByteRequests)
{
    TString text{};
    int32_t used = -9;
    EXPECT_EQ(TPDFUtil_DocInfoString(&fViewer, "Title", TOVA_CHARSET_UTF_8, &text, &used), TOVA_E_NOTFOUND);
    EXPECT_FALSE(fViewer.fFlag & TOVA_PDFUTIL_IN_GLUE_CALL);
    EXPECT_EQ(used, -9);
    // A glue without an open document has no selected text.
    TDocJoin* bare = DocJoin_New();
    ASSERT_NE(bare, nullptr);
    fViewer.fDoc = bare;
    EXPECT_EQ(TPDFUtil_SelectedText(&fViewer, TOVA_CHARSET_UTF_8, &text, &used), TOVA_E_GENERIC);
    TDocJoin_Delete(bare);
    fViewer.fDoc = nullptr;
    EXPECT_EQ(TPDFUtil_DocInfoString(&fViewer, "Title", TOVA_CHARSET_UTF_8, &text, &used), TOVA_E_GENERIC);
    EXPECT_EQ(TPDFUtil_SelectedText(&fViewer, TOVA_CHARSET_UTF_8, &text, &used), TOVA_E_GENERIC);
}

TEST_F(PDFUtilTextTest, LinkModeCallsSetTheModeAndAnswerWithoutLinks)
{
    EXPECT_EQ(TPDFUtil_LinkModeOn(&fViewer), 0);
    EXPECT_TRUE(TPDFUtil_IsLinkMode(&fViewer));
    EXPECT_FALSE(TPDFUtil_HasLinkAtFocus(&fViewer));
    EXPECT_EQ(TPDFUtil_FollowSelectedLink(&fViewer), TOVA_E_GENERIC);
    tova_bool previous = 9, next = 9;
    TPDFUtil_LinkMoveLimits(&fViewer, &previous, &next);
    EXPECT_FALSE(previous);
    EXPECT_FALSE(next);
    TPDFUtil_MoveLinkSelection(&fViewer, TOVA_PDFLINK_PREVIOUS);
    EXPECT_FALSE(TPDFUtil_HasLinkAtFocus(&fViewer));
    EXPECT_EQ(TPDFUtil_SelectLinkAt(&fViewer, 10, 10), TOVA_E_NOTFOUND);
    EXPECT_EQ(TPDFUtil_LinkModeNavigate(&fViewer), 0);
    EXPECT_EQ(fViewer.fLinkMode, TOVA_PDFLINK_MODE_TEXT);
    EXPECT_FALSE(TPDFUtil_IsLinkMode(&fViewer));
    EXPECT_EQ(TPDFUtil_LinkModeOff(&fViewer), 0);
    EXPECT_EQ(fViewer.fLinkMode, TOVA_PDFLINK_MODE_PAN);
    TPDFUtil_LinkModeOn(&fViewer);
    const int32_t schedules = fViewer.fSchedules;
    TPDFUtil_PresetLinkModeOff(&fViewer);
    EXPECT_EQ(fViewer.fLinkMode, TOVA_PDFLINK_MODE_PAN);
    EXPECT_EQ(fViewer.fSchedules, schedules);
}

}  // namespace
}  // namespace tova2
