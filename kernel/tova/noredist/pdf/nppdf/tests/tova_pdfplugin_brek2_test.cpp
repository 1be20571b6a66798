// The BREK08-2nd handsets' viewer events: their own numbering, no splash,
// and the key table that tries the viewer's commands out.
#include <initializer_list>
#include <string>

#include "generation.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/noredist/pdf/nppdf/tests/tova_pdfutil_test_support.h"
#include "tova/noredist/pdf/nppdf/tova_pdfplugin.h"

namespace {

// Describes a handset generation with the flag that switches the event procedure to these
// handsets' numbering. Only the event test installs it; the key tests call the key handler
// directly. Members not named here are zero.
const TKernelGeneration kBrek2 = {
    .fVersionId = 171,
    .fName = "brek2 viewer events",
    .fFileTitle = "kernel_noredist_nppdf_tests",
    .fOperatorPackageBrek2 = true,
};

// Fixture that ties the viewer to a plugin instance and offers short forms for pressing a key and
// reading the page. Pages count from zero.
class PDFBrek2EventTest : public PDFUtilTest {
protected:
    void SetUp() override
    {
        PDFUtilTest::SetUp();
        // The instance and the viewer point at each other: the event procedure is handed the
        // instance alone and reaches the viewer from it.
        npp = NPP_t{viewer, nullptr};
        viewer->fNPP = &npp;
    }
    // Lays out the window first, then opens a document of the given number of pages. A failed
    // ASSERT in here leaves this helper but not the test that called it.
    void Open(int32_t pages)
    {
        static int32_t platform = 0;
        // Static because the viewer keeps the pointer after this function has returned.
        static NPWindow window{&platform, 0, 0, 100, 100, {}, 0};
        viewer->fWindow = &window;
        TPDFUtil_LayoutComponents(viewer);
        OpenServed(viewer, Document(pages), pages);
        ASSERT_EQ(TPDFUtil_NumPages(viewer), pages);
    }
    void Key(int32_t code) { TPDFPlugin_BREK2_HandleKey(viewer, &npp, code); }
    int32_t Page() { return TDocJoin_CurrentPage(viewer->fHandle); }
    NPP_t npp{};
};

TEST_F(PDFBrek2EventTest, DigitsGoToTensOfPagesAndLettersToTheEnds)
{
    Open(40);
    // Every row leads to a page other than the one before it, so a key that did nothing would be
    // noticed. '3' means page index 30, and the last of 40 pages is 39.
    struct Case {
        int32_t fKey, fPage;
    } cases[] = {{'3', 30}, {'a', 0}, {'Z', 39}, {'A', 0}, {'1', 10}, {'z', 39}, {'0', 0}};
    for (const Case& c : cases) {
        Key(c.fKey);
        EXPECT_EQ(Page(), c.fPage) << char(c.fKey);
    }
}

TEST_F(PDFBrek2EventTest, ZoomStepsAreOneBelowTwentyAndATwentiethAbove)
{
    Open(2);
    // The step is a twentieth of the scale in whole numbers, but at least 1: 40 moves by 2, 60 by
    // 3, and 10 and 19 by 1. At 20 both rules give 1.
    struct Case {
        int32_t fScale, fKey, fResult;
    } cases[] = {{40, 'I', 42}, {40, 'O', 38}, {40, 'i', 42}, {40, 'o', 38}, {10, 'I', 11}, {10, 'o', 9},
                 {19, 'i', 20}, {20, 'I', 21}, {60, 'O', 57}};
    for (const Case& c : cases) {
        ASSERT_GE(TPDFUtil_SetScale(viewer, c.fScale), 0);
        // Makes sure the scale was taken as given; a value limited on the way in would spoil the
        // sum for the row.
        ASSERT_EQ(TPDFUtil_Scale(viewer), c.fScale);
        Key(c.fKey);
        EXPECT_EQ(TPDFUtil_Scale(viewer), c.fResult) << c.fScale << " " << char(c.fKey);
    }
}

TEST_F(PDFBrek2EventTest, CodesOutsideTheTableAndUnlistedLettersDoNothing)
{
    Open(40);
    // Away from the first and last page and at a scale that can go both ways, so that a key acting
    // by mistake shows.
    Key('3');
    ASSERT_EQ(Page(), 30);
    ASSERT_GE(TPDFUtil_SetScale(viewer, 40), 0);
    // Taken after the set-up, so its own output does not count.
    const std::string before = TovaDebugText();
    // Outside 10 to 122, lower-case forms of upper-case-only keys, and rows
    // the table leaves empty.
    for (int32_t code : std::initializer_list<int32_t>{9, 123, 'a' - 0x10000, 'I' + 256, 'e', 'g', 'k', 'q', 'x', 'y', 'V', 'v', '[', 11})
        Key(code);
    // Two of the codes above are real keys once cut to fewer bits: 'a' - 0x10000 keeps the low 16
    // bits of 'a', and 'I' + 256 the low 8 of 'I'. The range must be checked on the full value.
    EXPECT_EQ(Page(), 30);
    EXPECT_EQ(TPDFUtil_Scale(viewer), 40);
    EXPECT_EQ(TovaDebugText(), before);
    // Upper-case 'E' prints the document's size.
    Key('E');
    EXPECT_NE(TovaDebugText().find("filesize = " + std::to_string(Document(40).size())), std::string::npos);
}

TEST_F(PDFBrek2EventTest, TheModeKeyCyclesNoneTextOtherAndTheLinkKeyToggles)
{
    Open(2);
    ASSERT_EQ(viewer->fLinkMode, TOVA_PDFLINKMODE_NORMAL);
    // The cycle has three modes, so the three further presses in the body come back to the same
    // one; they also show that both cases of the letter work alike.
    for (int32_t mode : {TOVA_PDFLINKMODE_TEXT, TOVA_PDFLINKMODE_GLUE3, TOVA_PDFLINKMODE_NORMAL}) {
        Key('t');
        EXPECT_EQ(viewer->fLinkMode, mode);
        Key('T');
        Key('T');
        Key('T');
        EXPECT_EQ(viewer->fLinkMode, mode);
    }
    // Link selection is not part of the cycle and has to be set directly.
    ASSERT_EQ(TPDFUtil_SetLinkMode(viewer, TOVA_PDFLINKMODE_SELECT), 0);
    Key('T');  // any other mode goes back to none
    ASSERT_EQ(viewer->fLinkMode, TOVA_PDFLINKMODE_NORMAL);
    Key('L');
    EXPECT_EQ(viewer->fLinkMode, TOVA_PDFLINKMODE_SELECT);
    EXPECT_NE(TovaDebugText().find("visible link = 0"), std::string::npos);
    // In link selection, N and P move the selection and no longer scroll.
    Key('n');
    EXPECT_NE(TovaDebugText().find("prev = 0, next = 0"), std::string::npos);
    Key('l');
    EXPECT_EQ(viewer->fLinkMode, TOVA_PDFLINKMODE_NORMAL);
}

TEST_F(PDFBrek2EventTest, TheLayoutKeySwitchesBetweenContinuousAndSinglePages)
{
    Open(2);
    // The starting point is single pages, with neither layout bit set.
    ASSERT_EQ(viewer->fFlag & (TOVA_PDFUTIL_LAYOUT_COLUMN | TOVA_PDFUTIL_LAYOUT_FACING), 0u);
    Key('X');
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_LAYOUT_COLUMN, 0u);
    Key('X');
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_LAYOUT_COLUMN, 0u);
    // Facing pages are a third state that the key does not lead to. From there it goes to
    // continuous pages and must clear the facing bit, since the two layouts exclude each other.
    ASSERT_EQ(TPDFUtil_SetFacingLayout(viewer), 0);
    Key('X');
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_LAYOUT_COLUMN, 0u);
    EXPECT_EQ(viewer->fFlag & TOVA_PDFUTIL_LAYOUT_FACING, 0u);
    Key('x');  // upper case only
    // Still set from the press before, so a lower-case key that worked would have cleared it.
    EXPECT_NE(viewer->fFlag & TOVA_PDFUTIL_LAYOUT_COLUMN, 0u);
}

TEST_F(PDFBrek2EventTest, ScrollKeysStepAHundredAndTheTurnKeyNinetyDegrees)
{
    Open(2);
    ASSERT_GE(TPDFUtil_SetScale(viewer, 800), 0);  // a page far wider and taller than the window
    int32_t x0 = 0, y0 = 0;
    TDocJoin_SetPosition(viewer->fHandle, 300, 300);
    // The position is read back and used as the base, because the viewer may not place it exactly
    // at 300, 300. It leaves room for a step of 100 either way.
    TDocJoin_GetPosition(viewer->fHandle, &x0, &y0);
    struct Case {
        // Up and down scroll in the normal mode and not in the four others.
        int32_t fMode, fKey, fDX, fDY;
    } cases[] = {
        {TOVA_PDFLINKMODE_NORMAL, 'f', 100, 0},  {TOVA_PDFLINKMODE_NORMAL, 'B', -100, 0},
        {TOVA_PDFLINKMODE_NORMAL, 'n', 0, 100},  {TOVA_PDFLINKMODE_NORMAL, 'P', 0, -100},
        {TOVA_PDFLINKMODE_TEXT, 'n', 0, 0},      {TOVA_PDFLINKMODE_GLUE3, 'p', 0, 0},
        {TOVA_PDFLINKMODE_SELECT, 'N', 0, 0},    {TOVA_PDFLINKMODE_TRACK, 'p', 0, 0},
    };
    for (const Case& c : cases) {
        // Written straight into the field, so that entering a mode has no side effects on the
        // position.
        viewer->fLinkMode = c.fMode;
        TDocJoin_SetPosition(viewer->fHandle, x0, y0);
        Key(c.fKey);
        int32_t x = 0, y = 0;
        TDocJoin_GetPosition(viewer->fHandle, &x, &y);
        EXPECT_EQ(x - x0, c.fDX) << c.fMode << " " << char(c.fKey);
        EXPECT_EQ(y - y0, c.fDY) << c.fMode << " " << char(c.fKey);
    }
    // The loop ends in another mode, and the keys below are meant for the normal one.
    viewer->fLinkMode = TOVA_PDFLINKMODE_NORMAL;
    Key('r');
    EXPECT_EQ(TDocJoin_Rotation(viewer->fHandle), 90);
    Key('R');
    EXPECT_EQ(TDocJoin_Rotation(viewer->fHandle), 180);
    // A document held whole can be searched: the search starts.
    Key('Q');
    EXPECT_NE(TovaDebugText().find("start search"), std::string::npos);
}

TEST_F(PDFBrek2EventTest, TheInformationKeysPrintWhatTheViewerHolds)
{
    Open(40);
    Key('3');
    // Remembers where the output ends, so that the check sees what the next key prints and nothing
    // from opening the document.
    const size_t before = TovaDebugText().size();
    Key('c');
    const std::string page = TovaDebugText().substr(before);
    // rfind with position 0 can match at the very start alone, which makes it a test for a prefix.
    // The page is printed counted from zero.
    EXPECT_EQ(page.rfind("page = (30/40), height = (", 0), 0u) << page;
    // A document is open: opening the fixed file is refused, and says nothing.
    Key('K');
    EXPECT_EQ(TovaDebugText().find("OpenDocByFilename: success"), std::string::npos);
}

TEST_F(PDFBrek2EventTest, TheEventProcedureTakesKeysAndPaintsOnEventSeven)
{
    Open(40);
    // In force until the end of the test, and put in place after the document is open.
    TKernelGenerationStandIn brek2(kBrek2);
    static int32_t painted = 0;
    // The counter is static because the paint procedure cannot capture a local, and is reset here
    // because a static keeps its value if the test runs again in the same process.
    painted = 0;
    viewer->fAfterPaintProc = [](TPDFUtil*, void*, const TRect*, const TRect*) { ++painted; };
    int32_t port = 0;
    struct Case {
        // Page and paint count add up from row to row. The 'z' rows would go to page 39 if the
        // event were taken for a key press, and the second row must strip 0x10000 to find '1'.
        int32_t fType, fKey, fCharacter, fPage, fPainted;
    } cases[] = {
        {1, '3', 0, 30, 0},                  // the key field
        {1, 0xFFFF, 0x10000 + '1', 10, 0},   // the character field over 0x10000
        {2, 'z', 0, 10, 0},                  // a key release is nothing
        {TOVA_AWSEVENT_PAINT, 0, 0, 10, 0},  // the newest handsets' paint
        {7, 0, 0, 10, 1},
        {6, 'z', 0, 10, 1},
    };
    for (const Case& c : cases) {
        TAWSEvent event{};
        event.fType = c.fType;
        event.fKeyCode = c.fKey;
        event.fCharacter = c.fCharacter;
        event.fUserData = &port;
        event.fRect = TRect{0, 0, 50, 50};
        // The answer is 1 even for events that do nothing.
        EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, &event), 1);
        EXPECT_EQ(Page(), c.fPage) << c.fType;
        EXPECT_EQ(painted, c.fPainted) << c.fType;
    }
}

TEST_F(PDFBrek2EventTest, TheNewestHandsetsTakeNoKeysAndPaintOnEventTen)
{
    Open(40);
    static int32_t painted = 0;
    painted = 0;
    viewer->fAfterPaintProc = [](TPDFUtil*, void*, const TRect*, const TRect*) { ++painted; };
    int32_t port = 0;
    TAWSEvent event{};
    event.fType = 1;
    event.fKeyCode = '3';
    event.fUserData = &port;
    event.fRect = TRect{0, 0, 50, 50};
    EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, &event), 1);
    EXPECT_EQ(Page(), 0);
    event.fType = 7;
    EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, &event), 1);
    EXPECT_EQ(painted, 0);
    event.fType = TOVA_AWSEVENT_PAINT;
    EXPECT_EQ(TPDFPlugin_HandleEvent(&npp, &event), 1);
    EXPECT_EQ(painted, 1);
}

}  // namespace
