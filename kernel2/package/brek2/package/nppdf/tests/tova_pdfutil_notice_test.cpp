// The viewer's notices reach the host registered for its browser, whose
// answers steer the viewer; scheduling wakes that browser's main loop.
#include <gtest/gtest.h>

#include <vector>

#include "tova/libtova/testing/tova2_testing.h"
#include "tova/libwww/browser/tova_browser_app.h"

#include "../tova_pdfutil_notice.h"
#include "../tova_pdfutil_run.h"
#include "../tova_pdfutil_standin.h"

using namespace tova2;

namespace {

// Holds the notice by value: Hear is given only a pointer, and the tests read the record after the
// sending call has returned.
struct THeard {
    void* fViewer;
    TPDFNotice fNotice;
};
std::vector<THeard> gHeard;
// What Hear answers to every notice until a test changes it; SetUp puts it back to 0, the answer
// that asks for nothing special.
int32_t gAnswer = 0;
std::vector<TBrowser*> gWoken;

int32_t Hear(void* viewer, const TPDFNotice* notice)
{
    gHeard.push_back(THeard{viewer, *notice});
    return gAnswer;
}
void Wake(TBrowser* browser) { gWoken.push_back(browser); }

class PDFNoticeTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        // The procedures are plain functions and can only record into globals, so what an earlier
        // test left there has to go first.
        gHeard.clear();
        gWoken.clear();
        gAnswer = 0;
        fViewer = TPDFUtil_New();
        ASSERT_NE(fViewer, nullptr);
        // The registration on the next line is keyed by this same address; that is how a notice
        // sent by the viewer finds Hear.
        fViewer->fBrowser = &fBrowser;
        PDFViewerPackage_SetHostProcs(&fBrowser, Wake, Hear);
    }
    void TearDown() override
    {
        // Registrations outlive a test, while both browsers are members of the fixture and go with
        // it. Both are ended here, whether or not the test registered fOther, so that no entry
        // keeps the address of a dead browser.
        PDFViewerPackage_SetHostProcs(&fBrowser, nullptr, nullptr);
        PDFViewerPackage_SetHostProcs(&fOther, nullptr, nullptr);
        TPDFUtil_Delete(fViewer);
        Tova2MemoryTest::TearDown();
    }
    TBrowser fBrowser{};
    TBrowser fOther{};
    TPDFUtil* fViewer = nullptr;
};

}  // namespace

TEST_F(PDFNoticeTest, EveryFormOfNoticeReachesTheHostWithItsWords)
{
    struct TCase {
        void (*fSend)(TPDFUtil*);
        TPDFNotice fExpected;
    };
    // The expected codes are written as numbers, not as the constants sent, so a renumbered
    // constant fails here. The -3 shows that a first word below zero arrives with its sign.
    const TCase cases[] = {
        {[](TPDFUtil* v) { (void)TPDFUtil_NotifyCode(v, TOVA_PDFMES_NOTIFY_CREATED); }, {0, 0, 0}},
        {[](TPDFUtil* v) { TPDFUtil_Notify(v, TOVA_PDFMES_NOTIFY_FIRST_DRAWN); }, {17, 0, 0}},
        {[](TPDFUtil* v) { (void)TPDFUtil_NotifyRecord(v, TOVA_PDFMES_ERROR_RESPONSE, 5, 404); }, {13, 5, 404}},
        {[](TPDFUtil* v) { TPDFUtil_NotifyProgress(v, TOVA_PDFMES_DOWNLOAD_PROGRESS, -3, 40); }, {19, -3, 40}},
    };
    for (const TCase& c : cases) {
        // Emptied for each case, so that a size of 1 below means this one call sent exactly one
        // notice.
        gHeard.clear();
        c.fSend(fViewer);
        ASSERT_EQ(gHeard.size(), 1u) << c.fExpected.fCode;
        EXPECT_EQ(gHeard[0].fViewer, fViewer);
        EXPECT_EQ(gHeard[0].fNotice.fCode, c.fExpected.fCode);
        EXPECT_EQ(gHeard[0].fNotice.fWord1, c.fExpected.fWord1);
        EXPECT_EQ(gHeard[0].fNotice.fWord2, c.fExpected.fWord2);
    }
}

TEST_F(PDFNoticeTest, TheHostsAnswerIsTheNoticesAnswer)
{
    gAnswer = 7;
    EXPECT_EQ(TPDFUtil_NotifyCode(fViewer, TOVA_PDFMES_NOTIFY_CREATED), 7);
    EXPECT_EQ(TPDFUtil_NotifyRecord(fViewer, TOVA_PDFMES_NOTIFY_READY_FOR_INFO, 0, 0), 7);
    // A nonzero answer to a password request gives the password up.
    TPDFUtil_HandleOpenError(fViewer, -15);
    ASSERT_EQ(gHeard.back().fNotice.fCode, TOVA_PDFMES_REQUEST_PASSWORD);
    EXPECT_TRUE(fViewer->fFlag & TOVA_PDFUTIL_PASSWORD_GIVEN_UP);
    // The given-up flag from the first half is still set; without clearing the flags the check
    // below would see it and fail.
    gAnswer = 0;
    fViewer->fFlag = 0;
    TPDFUtil_HandleOpenError(fViewer, -17);
    ASSERT_EQ(gHeard.back().fNotice.fCode, TOVA_PDFMES_REQUEST_PASSWORD_AGAIN);
    EXPECT_FALSE(fViewer->fFlag & TOVA_PDFUTIL_PASSWORD_GIVEN_UP);
    EXPECT_TRUE(fViewer->fFlag & TOVA_PDFUTIL_STOP_PROGRESS);
}

TEST_F(PDFNoticeTest, OnlyTheViewersOwnBrowserHearsIt)
{
    // Only fBrowser is registered at this point, so a notice or wake-up handed to the wrong
    // registration would show in the two lists.
    fViewer->fBrowser = &fOther;
    (void)TPDFUtil_NotifyRecord(fViewer, TOVA_PDFMES_ERROR_DOCUMENT, 0, 0);
    TPDFUtil_Schedule(fViewer);
    EXPECT_TRUE(gHeard.empty());
    EXPECT_TRUE(gWoken.empty());

    PDFViewerPackage_SetHostProcs(&fOther, Wake, Hear);
    TPDFUtil_Schedule(fViewer);
    ASSERT_EQ(gWoken.size(), 1u);
    EXPECT_EQ(gWoken[0], &fOther);
    // The first browser's registration stays as it was.
    EXPECT_EQ(PDFViewerPackage_NoticeProc(&fBrowser), &Hear);

    // An ended registration is heard no more.
    PDFViewerPackage_SetHostProcs(&fOther, nullptr, nullptr);
    (void)TPDFUtil_NotifyRecord(fViewer, TOVA_PDFMES_ERROR_DOCUMENT, 0, 0);
    // While fOther was registered the viewer only scheduled and sent no notice, so the list is
    // still empty unless the ended registration is used.
    EXPECT_TRUE(gHeard.empty());
    EXPECT_EQ(PDFViewerPackage_WakeUpProc(&fOther), nullptr);
}

TEST_F(PDFNoticeTest, SchedulingWakesTheBrowser)
{
    TPDFUtil_Schedule(fViewer);
    TPDFUtil_Schedule(fViewer);
    // Two schedulings give two wake-ups; they are not merged into one.
    EXPECT_EQ(gWoken, (std::vector<TBrowser*>{&fBrowser, &fBrowser}));
}

// A host may register either procedure alone; an ended registration frees
// its place for another browser without taking a live one's.
TEST_F(PDFNoticeTest, RegistrationsEndAndMakeRoom)
{
    // SetUp has already registered fBrowser, so the first three of these fill the remaining places
    // and the fourth can only take the one that others[2] gives up.
    TBrowser others[4]{};
    PDFViewerPackage_SetHostProcs(&others[0], nullptr, Hear);
    EXPECT_EQ(PDFViewerPackage_NoticeProc(&others[0]), &Hear);
    EXPECT_EQ(PDFViewerPackage_WakeUpProc(&others[0]), nullptr);
    PDFViewerPackage_SetHostProcs(&others[1], Wake, nullptr);
    EXPECT_EQ(PDFViewerPackage_WakeUpProc(&others[1]), &Wake);
    PDFViewerPackage_SetHostProcs(&others[2], Wake, Hear);
    // Every place is taken now; ending one gives it to the next browser.
    PDFViewerPackage_SetHostProcs(&others[2], nullptr, nullptr);
    PDFViewerPackage_SetHostProcs(&others[3], Wake, Hear);
    EXPECT_EQ(PDFViewerPackage_NoticeProc(&fBrowser), &Hear);
    EXPECT_EQ(PDFViewerPackage_NoticeProc(&others[0]), &Hear);
    EXPECT_EQ(PDFViewerPackage_WakeUpProc(&others[1]), &Wake);
    EXPECT_EQ(PDFViewerPackage_NoticeProc(&others[2]), nullptr);
    EXPECT_EQ(PDFViewerPackage_NoticeProc(&others[3]), &Hear);
    // These browsers live on this test's stack and TearDown does not know them, so their
    // registrations must end before the function returns.
    for (TBrowser& b : others) PDFViewerPackage_SetHostProcs(&b, nullptr, nullptr);
}
