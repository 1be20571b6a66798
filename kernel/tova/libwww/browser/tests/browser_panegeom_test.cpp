// Pane geometry and queries on a made page: scrolling through the layout,
// pending positions, what must move to show a rectangle, the page's source,
// the editor's toggles and the sizes of inline frames.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_multicontent.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_progress.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_browser_winops.h"
#include "tova/libwww/depot/tova_page_save.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_font.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// PaneSize reads this at each call, so a test can make the host pane narrower half way by
// assigning to it. It outlives a single test, which is why SetUp puts 240 back.
int32_t gPaneWidth = 240;
void PaneSize(void*, int32_t* width, int32_t* height)
{
    *width = gPaneWidth;
    *height = 320;
}
// A show or hide is noted with width -1 and a resize with shown 1 and its new width. So {0, -1} is
// a hide, and {1, 100} would be a resize to 100.
std::vector<std::pair<int32_t, int32_t>> gShown;  // (shown, width) per show and resize of a pane
void ShowPane(void*, void*, void*, int32_t show) { gShown.push_back({show, -1}); }
void ResizePane(void*, void*, int32_t width, int32_t) { gShown.push_back({1, width}); }


// Gives the base fixture's window a display with three procedures of this test: the pane's size,
// show and resize. The root pane then has a host of 240 by 320, text is measured with the test's
// own fonts, and shows and resizes land in gShown.
class PaneGeometryTest : public BrowserWithWindowTest {
protected:
    void SetUp() override
    {
        // The base comes first, because the browser, window and root pane used below are its. The
        // display is set before the host pane is attached, so that the attaching already finds the
        // display in place.
        BrowserWithWindowTest::SetUp();
        gPaneWidth = 240;
        gShown.clear();
        fFonts.Install(&fBrowser, SevenPixelFontProcs());
        TAWSInterface_Init(&fDisplay);
        fDisplay.fWords[kCoreAWS_GetPaneSize] = reinterpret_cast<void*>(PaneSize);
        fDisplay.fWords[kAWSSlot_ShowPane] = reinterpret_cast<void*>(ShowPane);
        fDisplay.fWords[kAWSSlot_ResizePane] = reinterpret_cast<void*>(ResizePane);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, &fDisplay, nullptr);
        // The fixture's own address serves as the host pane. It is only an identity here, as
        // PaneSize ignores the pointer it gets, and TearDown must name the same address to undo
        // the attachment.
        TBrowserPane_AttachHostPane(&fBrowser, fRoot, this);
    }
    // Undoes SetUp backwards: the host pane goes first, then the display, then the base. The
    // browser must not keep the address of fDisplay, which is a member of this fixture and ends
    // with it.
    void TearDown() override
    {
        TBrowserPane_ForgetHostPane(fRoot, this);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, nullptr, nullptr);
        BrowserWithWindowTest::TearDown();
    }
    // Steps the window until it reports something other than 0, at most 200 times. The result
    // tells only whether the text was accepted, so tests that need a finished layout check it
    // themselves.
    bool Load(const char* html)
    {
        const bool loaded = LoadPageText(fRoot, html);
        for (int32_t i = 0; loaded && i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
        return loaded;
    }
    // A page far taller than the view.
    bool LoadTall()
    {
        std::string html = "<html><body>";
        for (int32_t i = 0; i < 80; ++i) html += "<p>line</p>";
        return Load((html + "</body></html>").c_str());
    }
    TPageLayout* Layout() { return TBrowserPane_PageLayout(fRoot); }

    PageFonts fFonts;
    TAWSInterface fDisplay{};
};

// The view a pane scrolls in is the one its layout reported, not the host
// pane's size (which serves only before the layout reports one).
TEST_F(PaneGeometryTest, TheViewHeightAndTheScrollEndAreTheLayoutsOnceItReportsThem)
{
    EXPECT_EQ(TBrowserPane_ViewHeight(&fBrowser, fRoot), 320) << "nothing laid out: the host pane's size";
    ASSERT_TRUE(LoadTall());
    // Puts a known geometry over the one the real layout made: a view of 240 by 200 on a page of
    // 240 by 2000. The last view then begins at 2000 - 200 = 1800, where the step of 5000 must
    // stop.
    TBrowserPane_SetPageGeometry(fRoot, 240, 200, 240, 2000);
    EXPECT_EQ(TBrowserPane_ViewHeight(&fBrowser, fRoot), 200);
    EXPECT_EQ(fRoot->fScrollExtentY, 2000);
    TBrowser_PaneScrollBy(&fBrowser, fRoot, 0, 5000);
    EXPECT_EQ(fRoot->fScrollY, 1800) << "the last view of the page";
}

// The host's scroll steps come from its scroll bar and wheel: a step as big
// as the type holds ends at the page's end or start, and never wraps round
// to the other one.
TEST_F(PaneGeometryTest, AHugeScrollStepStopsAtTheEndItGoesTowards)
{
    ASSERT_TRUE(LoadTall());
    TBrowserPane_SetPageGeometry(fRoot, 240, 200, 480, 2000);
    // With a page of 2000 and a view of 200 the places run from 0 to 1800. A plain 32-bit sum of
    // 1800 and INT32_MAX would turn negative and be taken for the page's start, so the first two
    // rows demand 1800 and the last two 0.
    struct Row {
        int32_t fromY, dy, y;
    } rows[] = {{1800, INT32_MAX, 1800}, {100, INT32_MAX, 1800}, {100, INT32_MIN, 0}, {1800, INT32_MIN, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.fromY << " by " << row.dy);
        // Every row first goes to its own starting place, so no row depends on where the one
        // before it ended.
        TBrowser_PaneScrollTo(&fBrowser, fRoot, 0, row.fromY);
        TBrowser_PaneScrollBy(&fBrowser, fRoot, 0, row.dy);
        EXPECT_EQ(fRoot->fScrollY, row.y);
    }
    // The page is 480 wide and the view 240, so 100 is a real place with room on both sides. The
    // check asks only that the view did not jump back to the left, not where exactly it stopped.
    TBrowser_PaneScrollTo(&fBrowser, fRoot, 100, 0);
    TBrowser_PaneScrollBy(&fBrowser, fRoot, INT32_MAX, 0);
    EXPECT_GE(fRoot->fScrollX, 100) << "a step to the right never lands left of where it began";
}

// The host scrolls to the places of its bars and keys. One far past the page
// ends at the page's last view, as the layout's own scroll does, so that
// what is added to the view's place later (a pointer's page position) stays
// in range.
TEST_F(PaneGeometryTest, AHostScrollFarPastThePageEndsAtItsLastView)
{
    TBrowser_PaneScrollTo(&fBrowser, fRoot, 30, 500);
    EXPECT_EQ(fRoot->fScrollX, 30) << "no page size known yet: the place as asked";
    EXPECT_EQ(fRoot->fScrollY, 500);
    ASSERT_TRUE(LoadTall());
    TPageLayout* layout = Layout();
    ASSERT_NE(layout, nullptr);
    // The canvas may be no wider than the view, and then the only horizontal place is 0. The
    // vertical end needs no such floor, because the assertion below demands more than 100.
    const int32_t endX = std::max(layout->fCanvasWidth - layout->fViewWidth, 0);
    const int32_t endY = layout->fCanvasHeight - layout->fViewHeight;
    ASSERT_GT(endY, 100);
    struct Row {
        const char* name;
        int32_t x, y, wantX, wantY;
    } const rows[] = {
        {"far past both ends", INT32_MAX, INT32_MAX, endX, endY},
        {"within the page", 0, 100, 0, 100},
        {"just past the end", 0, endY + 1, 0, endY},
        {"before the start", INT32_MIN, INT32_MIN, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TBrowser_PaneScrollTo(&fBrowser, fRoot, row.x, row.y);
        EXPECT_EQ(fRoot->fScrollX, row.wantX);
        EXPECT_EQ(fRoot->fScrollY, row.wantY);
        EXPECT_EQ(layout->fScrollY, row.wantY) << "the layout shows the same view";
        // A press and a release at the view's far corner.
        TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, INT32_MAX / 2, INT32_MAX / 2, 0, 0, 1, 0, nullptr);
        // INT32_MAX / 2 plus a scroll held within the page still fits an int32. Had the first row
        // left the scroll at INT32_MAX, adding the pointer's place to it would overflow.
        TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, INT32_MAX / 2, INT32_MAX / 2, 0, 0, 1, 0, nullptr);
    }
}

TEST_F(PaneGeometryTest, ScrollingGoesThroughTheLayoutAndAPendingPositionWaitsForThePage)
{
    EXPECT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 50), 0) << "no page yet";
    ASSERT_TRUE(LoadTall());
    ASSERT_NE(Layout(), nullptr);
    ASSERT_GT(Layout()->fCanvasHeight, 1000);

    // The result tells whether the view moved: 1 for the move from 0 to 100, and 0 for the same
    // place asked again.
    EXPECT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 100), 1);
    EXPECT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 100), 0) << "already there";
    // A step counts from the present place, 100 - 30 = 70, which both the layout's origin and the
    // pane's own word must show.
    EXPECT_EQ(TBrowserPane_ScrollBy(fRoot, 0, -30), 1);
    int32_t x = -1, y = -1;
    TBrowserPane_ScrollOrigin(fRoot, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 70);
    EXPECT_EQ(fRoot->fScrollY, 70) << "the pane's own word follows its layout";
    // 70 - 500 would be -430, so the view stops at 0. The result is still 1, because the view did
    // move, though by less than was asked.
    EXPECT_EQ(TBrowserPane_ScrollBy(fRoot, 0, -500), 1);
    // Either out pointer may be null when the caller wants one coordinate only.
    TBrowserPane_ScrollOrigin(fRoot, nullptr, &y);
    EXPECT_EQ(y, 0) << "never before the start";

    // The first pending position is taken once by the positioning step; the second one stays.
    TBrowserPane_SetPendingScroll(fRoot, -1, 200, 3);
    TBrowserPane_SetPendingScroll2(fRoot, 0, 40, 1);
    // This step uses the first slot: y 200 is taken and x -1 leaves the view's x alone. Its return
    // of 1, then 0 on the next call, shows that a slot is used up by being taken.
    EXPECT_EQ(TPageLayout_KeepPosition(Layout(), tova_false), 1);
    TBrowserPane_ScrollOrigin(fRoot, &x, &y);
    EXPECT_EQ(x, 0) << "an x not given keeps the view's";
    EXPECT_EQ(y, 200);
    EXPECT_EQ(TPageLayout_KeepPosition(Layout(), tova_false), 0) << "taken once";
    // Index 0 is the first pending position and index 1 the second; the inner index 1 is y. The
    // second still holds its 40, while the first is back at -1, the mark for no place.
    EXPECT_EQ(Layout()->fPendingScroll[1][1], 40);
    EXPECT_EQ(Layout()->fPendingScroll[0][1], -1);
}

// The older handsets take a pending place their own way: a place the page,
// formatted whole, is too short for leaves the view where it is (the newest
// build goes to the page's end), and a focus waiting by its index with no
// vertical place holds the fragment's place back.
TEST_F(PaneGeometryTest, TheOlderHandsetsTakeAPendingPlaceTheirOwnWay)
{
    // The wide block makes the canvas wider than the view, so that x 50 is a place the view can
    // really hold. Without it, a kept x and an x of 0 could not be told apart.
    std::string html = "<html><body><div style=\"width:1000px\">wide</div>";
    for (int32_t i = 0; i < 80; ++i) html += "<p>line</p>";
    ASSERT_TRUE(Load((html + "<p id=\"sec\">here</p></body></html>").c_str()));
    TPageLayout* layout = Layout();
    ASSERT_NE(layout, nullptr);
    // The rows that say nothing of formatting need a page that is formatted to its end. The loop
    // clears this flag for one row alone and sets it again afterwards.
    ASSERT_TRUE(layout->fEditor.fEditorFlag & TOVA_EDITOR_FORMATAPPENDEDDONE);
    const int32_t end = layout->fCanvasHeight - layout->fViewHeight;
    ASSERT_GT(end, 400);
    ASSERT_GT(layout->fCanvasWidth - layout->fViewWidth, 100);
    // A value of -1 in fX, fY or fFocus means not given. Each case starts with the view at 50,
    // 100, so an expected y of 100 means the view stayed, and an fEndX of 50 means x was kept. A
    // place at end + 500, for example, gives end with the newest steps and 100 with the older
    // ones.
    struct Case {
        const char* fName;
        int32_t fX, fY, fFocus;
        bool fFragment;
        bool fFormatting;  // the page is still being formatted
        int32_t fNewestY, fOlderY;  // -1: the fragment's place
        int32_t fEndX;              // the same for both
    } const cases[] = {
        {"a place on the page", -1, 200, -1, false, false, 200, 200, 50},
        {"a place with its x", 0, 200, -1, false, false, 200, 200, 0},
        {"the top", -1, 0, -1, false, false, 0, 0, 50},
        {"a place at the page's end", -1, end, -1, false, false, end, end, 50},
        {"a place past the page's end", -1, end + 500, -1, false, false, end, 100, 50},
        {"a place past the end of a page still formatted", -1, end + 500, -1, false, true, 100, 100, 50},
        {"a focus by its index alone, with a fragment", -1, -1, 2, true, false, -1, 100, 50},
        {"a focus by its first index alone, with a fragment", -1, -1, 0, true, false, -1, 100, 50},
        {"a focus with a place", -1, 300, 2, true, false, 300, 300, 50},
        {"a focus with the top as its place", -1, 0, 2, false, false, 0, 0, 50},
        {"the fragment alone", -1, -1, -1, true, false, -1, -1, 50},
    };
    // The place of the paragraph named sec is not known beforehand. The first case that lands
    // there records it, and each later one, under either way of stepping, must land on the same
    // place.
    int32_t named = 0;
    for (const int32_t steps : {TOVA_PANE_STEPS_NEWEST, TOVA_PANE_STEPS_OLDER}) {
        fBrowser.fPaneSteps = steps;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.fName) + (steps ? ", older" : ", newest"));
            // The fragment is set or taken away in every case, because the content would otherwise
            // keep the one from the case before. The length 4 covers the # and the three letters.
            ASSERT_TRUE(TContent_SetFragmentSS(fRoot->fPageContent, c.fFragment ? "#sec" : nullptr,
                                               c.fFragment ? 4 : 0, TOVA_CHARSET_SHIFT_JIS));
            (void)TPageLayout_ScrollTo(layout, 50, 100, tova_false);
            // The view is moved to its starting place before this line and the fragment is looked
            // at after it. The positioning step then finds both wishes waiting and has to choose
            // between them.
            TBrowserPane_SetPendingScroll(fRoot, c.fX, c.fY, c.fFocus);
            TPageLayout_CheckFragment(layout);
            if (c.fFormatting) layout->fEditor.fEditorFlag &= ~uint32_t(TOVA_EDITOR_FORMATAPPENDEDDONE);
            (void)TPageLayout_KeepPosition(layout, tova_false);
            // Bit 0x1 stands for the first slot, and a y of 0 or more means its place was not
            // taken. This is read before the flag and the slot are put back below, which would
            // hide the answer.
            const bool waited = (layout->fPendingSet & 0x1) && layout->fPendingScroll[0][1] >= 0;
            layout->fEditor.fEditorFlag |= TOVA_EDITOR_FORMATAPPENDEDDONE;
            EXPECT_EQ(waited, c.fFormatting) << "the place waits for the page";
            const int32_t expected = steps ? c.fOlderY : c.fNewestY;
            if (expected >= 0) {
                EXPECT_EQ(layout->fScrollY, expected);
                EXPECT_EQ(layout->fScrollX, c.fEndX);
            } else {
                // The cases with a fragment start at 100 or ask for 300, so a view beyond 400 can
                // only have come from the named paragraph near the page's end.
                EXPECT_GT(layout->fScrollY, 400) << "the named place";
                if (named == 0) named = layout->fScrollY;
                EXPECT_EQ(layout->fScrollY, named);
            }
            // A place that was left waiting, as in the case still being formatted, must not be
            // taken by the next one.
            TPageLayout_ClearPendingScroll(layout);
        }
    }
    fBrowser.fPaneSteps = TOVA_PANE_STEPS_NEWEST;
}

TEST_F(PaneGeometryTest, TheVisibleAreaIsHowFarTheViewMustMoveToShowARectangle)
{
    int32_t x = -1, y = -1;
    // The call answers false but still writes both distances: they start at -1 here and come back
    // as 0.
    EXPECT_FALSE(TBrowserPane_VisibleArea(fRoot, fRoot, nullptr, &x, &y)) << "not started";
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(LoadTall());
    const int32_t viewHeight = Layout()->fViewHeight;
    ASSERT_GT(viewHeight, 0);
    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 400), 1);
    struct Row {
        const char* name;
        TRect rect;  // in the view's coordinates
        int32_t y;
    };
    // Each y is the distance to move, and negative is upwards. The row below ends at viewHeight +
    // 20 + 10, which is 30 past the view's end, so the view moves 30. A rectangle of three view
    // heights cannot fit, so its top decides: it lies at 20, and the view moves 20.
    const Row rows[] = {
        {"inside", {0, 10, 10, 10}, 0},
        {"above", {0, -50, 10, 10}, -50},
        {"below", {0, viewHeight + 20, 10, 10}, 30},
        {"taller than the view: its top", {0, 20, 10, viewHeight * 3}, 20},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A rectangle of the pane's page is given in page units.
        const TRect page{row.rect.fX, row.rect.fY + 400, row.rect.fWidth, row.rect.fHeight};
        ASSERT_TRUE(TBrowserPane_VisibleArea(fRoot, fRoot, &page, &x, &y));
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, row.y);
    }
    // With the view at 400, a rectangle at 5000 would need a long move down. The flag turns that
    // into no move, while the call still returns true, so callers can't read the state from the
    // result.
    TBrowserPane_ChangeFlags(fRoot, TOVA_PANE_WAITING_REUSE, 0);
    const TRect below{0, 5000, 10, 10};
    EXPECT_TRUE(TBrowserPane_VisibleArea(fRoot, fRoot, &below, &x, &y));
    EXPECT_EQ(y, 0) << "a pane waiting for reuse shows nothing to move to";
    TBrowserPane_ChangeFlags(fRoot, 0, TOVA_PANE_WAITING_REUSE);
}

// A form's answer that the history asks for again and the cache no longer
// holds (or whose sent data went) shows the browser's own page saying so.
TEST_F(PaneGeometryTest, AnExpiredFormAnswerShowsTheExpiredPage)
{
    // Two things must hold together for the expired page: an error of -186 or -185, and a load
    // asked for by the history. The last two rows break one condition each.
    struct Row {
        const char* name;
        int32_t error;
        uint32_t by;
        bool expired;
    } const rows[] = {
        {"no cached copy", -186, TOVA_CONTENT_BY_HISTORY, true},
        {"no data to send", -185, TOVA_CONTENT_BY_HISTORY, true},
        {"another failure", -9, TOVA_CONTENT_BY_HISTORY, false},
        {"not asked by the history", -186, 0, false},
    };
    // SourceText is called with an empty separator, so the address runs straight into the markup.
    const std::string expired = "http://example.com/form<html><body>Content is expired.</body></html>";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TFixedString url = FixedString_NewCS("http://example.com/form");
        ASSERT_TRUE(TBrowserPane_LoadString(fRoot, url, 10, tova_vhandle_nil, -1, row.by));
        (void)TFixedString_Delete(url);
        TContent* next = TBrowserPane_NextContent(fRoot);
        // The error is put on the waiting content before its writing ends. When the window's steps
        // take the content up, the load is already a failed one.
        TContentSpec_SetErrorCode(TContent_Spec(next), row.error);
        TContent_EndWrite(next);
        for (int32_t i = 0; i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
        // In each row the same content becomes the pane's page, whether or not the expired text
        // replaces its body.
        ASSERT_EQ(fRoot->fPageContent, next);
        char source[256] = {};
        (void)TBrowserPane_SourceText(fRoot, tova_true, "", source, int32_t(sizeof source));
        EXPECT_EQ(source == expired, row.expired) << source;
        // Showing the expired page takes the error off the content, and the other failures keep
        // theirs.
        EXPECT_EQ(TContent_IsError(next) == 0, row.expired);
        EXPECT_EQ(bool(TContent_ContentSpec(next)->fCoreSpec->fFlag & TOVA_CORESPEC_FLAG_NOCACHE), row.expired)
            << "the page is no answer to cache";
    }
    TakeNotices();
}

TEST_F(PaneGeometryTest, TheSourceIsTheDocumentBetweenItsURLAndSeparators)
{
    char buffer[8];
    EXPECT_EQ(TBrowserPane_SourceText(fRoot, tova_true, "|", nullptr, 0), -1) << "no page";
    const char* html = "<p>Hi</p>";
    ASSERT_TRUE(Load(html));
    // The address about:page comes from the loading helper. With its 10 characters, two separators
    // and 9 characters of markup the whole is 21 long.
    const std::string whole = std::string("about:page|") + html + "|";
    const int32_t length = TBrowserPane_SourceText(fRoot, tova_true, "|", nullptr, 0);
    EXPECT_EQ(length, int32_t(whole.size()));
    // The first call, with no buffer, only measures. The vector is made exactly that long, so no
    // terminator is expected in it.
    std::vector<char> text(static_cast<size_t>(length));
    EXPECT_EQ(TBrowserPane_SourceText(fRoot, tova_true, "|", text.data(), length), length);
    EXPECT_EQ(std::string(text.data(), text.size()), whole);
    // A short buffer takes what fits; the whole length is still told.
    EXPECT_EQ(TBrowserPane_SourceText(fRoot, tova_true, "|", buffer, int32_t(sizeof buffer)), length);
    // The 8 bytes hold about:pa and nothing after it. A caller tells a cut text by comparing the
    // returned length with its buffer's size.
    EXPECT_EQ(std::string(buffer, sizeof buffer), whole.substr(0, sizeof buffer));
    // An empty result is 0 and a pane without a page is -1, so the two can be told apart.
    EXPECT_EQ(TBrowserPane_SourceText(fRoot, tova_false, "|", nullptr, 0), 0) << "no sheets or scripts";
}

TEST_F(PaneGeometryTest, TheTogglesFlipTheirBitsAndFormatThePageAgain)
{
    EXPECT_FALSE(TBrowserPane_IsEditorMarked(fRoot));
    TBrowserPane_ToggleEditorFlag(fRoot);  // no page: nothing to flip
    ASSERT_TRUE(Load("<p>text</p>"));
    // The bits are read straight from the page's editor, since the pane offers a query for the
    // marked state only.
    TPageEditor* editor = &TBrowserPane_PageParts(fRoot)->fLayout.fEditor;
    EXPECT_FALSE(TBrowserPane_IsEditorMarked(fRoot));
    editor->fEditorFlag |= TOVA_EDITOR_STATE_MARKED;
    EXPECT_TRUE(TBrowserPane_IsEditorMarked(fRoot));

    // The loading may have left this bit set. It is cleared so that finding it after the toggle
    // shows that the toggle asked for the new formatting.
    Layout()->fFlags &= ~uint32_t(TOVA_LAYOUT_FORMAT_PENDING);
    TBrowserPane_ToggleEditorFlag(fRoot);
    EXPECT_TRUE(editor->fEditorFlag & TOVA_EDITOR_STATE_TOGGLE);
    EXPECT_TRUE(Layout()->fFlags & TOVA_LAYOUT_FORMAT_PENDING);
    TBrowserPane_ToggleEditorFlag(fRoot);
    EXPECT_FALSE(editor->fEditorFlag & TOVA_EDITOR_STATE_TOGGLE);
    TBrowserPane_ToggleStyleFlag(fRoot);
    // Compared as a whole value and not as one bit, so a toggle that touched another style bit
    // would fail here.
    EXPECT_EQ(editor->fStyleFlag, TOVA_EDITOR_STYLE_TOGGLE);

    // The page was laid out for a host pane of 240, which PaneSize still reports. The next lines
    // change only the host's answer to 200 and step nothing, so the query must ask the host again.
    EXPECT_EQ(TBrowserPane_IsWidthChanged(fRoot), 0);
    gPaneWidth = 200;
    EXPECT_EQ(TBrowserPane_IsWidthChanged(fRoot), 1) << "the host pane is narrower now";
}

TEST_F(PaneGeometryTest, AnInlineFramesSizeAndResizingComeFromItsFrameRecord)
{
    ASSERT_TRUE(Load("<p>text</p>"));
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    // No document is loaded into the frame, so the flags that make it a started inline frame are
    // set by hand.
    TBrowserPane_ChangeFlags(frame, TOVA_PANE_STARTED | TOVA_PANE_IFRAMEROOT, 0);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    int32_t width = 0, height = 0;
    TBrowserPane_IFrameSize(frame, &width, &height);
    EXPECT_EQ(width, -1) << "no record yet";

    // The record lives in the parent's depot and not in the frame's. It belongs to this frame only
    // once fFramePane names it, which the loop below does.
    const tova_pix item = TPageDepot_NewFrameItem(depot, tova_pix_nil);
    ASSERT_NE(item, tova_pix_nil);
    TPageDepot_ChainFrameItem(depot, tova_pix_nil, tova_pix_nil, item);
    struct Row {
        const char* name;
        uint32_t flags;
        int32_t width, height;
        int32_t outWidth, outHeight;
    };
    // The last row shows that only the width is left open: -2 turns into -1, while the height -3
    // comes through as it is.
    const Row rows[] = {
        {"both given", 0, 100, 50, 100, 50},
        {"none given", 0, -1, -1, -1, -1},
        {"a flattened frame keeps what the record has", TOVA_PAGEFRAME_FLAG_FLATTENED, -2, -3, -2, -3},
        {"content sized leaves the width open", TOVA_PAGEFRAME_FLAG_FLATTENED | TOVA_PAGEFRAME_FLAG_CONTENT_SIZED,
         -2, -3, -1, -3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // ReadFrame gives a copy, so a change counts only after WriteFrame. Each row replaces all
        // the flags, which keeps the bits of the row before out of it.
        TPageFrame record = TPageDepot_ReadFrame(depot, item);
        record.fFrameFlag = TOVA_PAGEFRAME_FLAG_IFRAME | row.flags;
        record.fFramePane = frame;
        record.fFrameWidth = row.width;
        record.fFrameHeight = row.height;
        TPageDepot_WriteFrame(depot, item, record);
        TBrowserPane_IFrameSize(frame, &width, &height);
        EXPECT_EQ(width, row.outWidth);
        EXPECT_EQ(height, row.outHeight);
    }

    TBrowserPane_MarkIFrameResize(frame, tova_true);
    EXPECT_TRUE(TPageDepot_ReadFrame(depot, item).fFrameFlag & TOVA_PAGEFRAME_FLAG_RESIZE);
    // While the frame is the window's selected pane its size is -1, though the record still holds
    // one.
    fWindow->fSelectedPane = frame;
    TBrowserPane_IFrameSize(frame, &width, &height);
    EXPECT_EQ(width, -1) << "the selected pane stands alone";
    TBrowserPane_MarkIFrameResize(frame, tova_false);
    // The mark set before the selection is still there, so the call asking to clear it changed
    // nothing.
    EXPECT_TRUE(TPageDepot_ReadFrame(depot, item).fFrameFlag & TOVA_PAGEFRAME_FLAG_RESIZE) << "not marked from there";
    fWindow->fSelectedPane = nullptr;

    // A marked frame whose element shows no box is hidden, and every mark goes.
    TPageFrame record = TPageDepot_ReadFrame(depot, item);
    // The root of the document's tree serves as an element that has no box. SHOWN is set as well,
    // because a frame that is not shown would need no hiding. The resize mark is still there from
    // above.
    record.fFrameElement = TTree_Root(&TBrowserPane_PageParts(fRoot)->fNetDocs.fCurrent->fOutline.fTree);
    record.fFrameFlag |= TOVA_PAGEFRAME_FLAG_SHOWN;
    TPageDepot_WriteFrame(depot, item, record);
    TBrowserPane_ResizeMarkedIFrames(fRoot, tova_pix_nil);
    const uint32_t after = TPageDepot_ReadFrame(depot, item).fFrameFlag;
    EXPECT_FALSE(after & TOVA_PAGEFRAME_FLAG_RESIZE);
    EXPECT_FALSE(after & TOVA_PAGEFRAME_FLAG_SHOWN);
    // One hide and no resize: a frame without a box is not given a size first.
    EXPECT_EQ(gShown, (std::vector<std::pair<int32_t, int32_t>>{{0, -1}}));
    TBrowserPane_ResizeMarkedIFrames(fRoot, tova_pix_nil);
    EXPECT_EQ(gShown.size(), 1u) << "the mark was cleared";
}

// An inline frame lies where its element's box lies on the parent's page,
// moved by the parent's scrolling; without an element or a box it has no place.
TEST_F(PaneGeometryTest, AnInlineFrameIsPlacedByItsElementsBoxInTheParent)
{
    // Two visible blocks allow places to be compared, the hidden one has no box, and the 60 lines
    // make the page long enough to scroll by 400.
    std::string html = "<html><body><p>one</p><p>two</p><div id=\"f\">frame</div><div id=\"g\">next</div>"
                       "<div id=\"h\" style=\"display:none\">hidden</div>";
    for (int32_t i = 0; i < 60; ++i) html += "<p>line</p>";
    ASSERT_TRUE(Load((html + "</body></html>").c_str()));
    TBrowserPane* frame = nullptr;
    ASSERT_EQ(TBrowserPane_NewFrame(fRoot, tova_true, &frame), 0);
    TBrowserPane_ChangeFlags(frame, TOVA_PANE_STARTED | TOVA_PANE_IFRAMEROOT, 0);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    const tova_pix item = TPageDepot_NewFrameItem(depot, tova_pix_nil);
    ASSERT_NE(item, tova_pix_nil);
    TPageDepot_ChainFrameItem(depot, tova_pix_nil, tova_pix_nil, item);
    // Ties the frame's record to the element with this id, or to none, and then asks for the place
    // of a rectangle that lies at 1, 2 inside the frame. The record keeps that element until the
    // next call.
    auto place = [&](const char* id, TRect* out) {
        TPageFrame record = TPageDepot_ReadFrame(depot, item);
        record.fFrameFlag = TOVA_PAGEFRAME_FLAG_IFRAME;
        record.fFramePane = frame;
        record.fFrameElement = id ? TBrowserPane_GetElementById(fRoot, id, int32_t(std::strlen(id)), nullptr)
                                  : tova_pix_nil;
        TPageDepot_WriteFrame(depot, item, record);
        *out = TRect{1, 2, 10, 10};
        return bool(TBrowserPane_PositionInParent(frame, out));
    };
    TRect f{}, g{}, scrolled{}, none{};
    ASSERT_TRUE(place("f", &f));
    ASSERT_TRUE(place("g", &g));
    EXPECT_GT(f.fY, 2) << "below the paragraphs before it";
    EXPECT_GT(g.fY, f.fY) << "the next element lies lower";
    EXPECT_EQ(g.fX, f.fX);
    (void)TBrowserPane_ScrollTo(fRoot, 0, 15);
    ASSERT_TRUE(place("f", &scrolled));
    // The parent's view moved down by 15, so the same element lies 15 higher in it.
    EXPECT_EQ(scrolled.fY, f.fY - 15);
    // A rectangle at the ends of the range stays at the end it lay towards:
    // the frame lies right of the parent's start, and below or above its
    // view as the parent scrolls.
    ASSERT_GT(f.fX, 1);
    // The record still names the element f from the last call of place. That call added 1 to the
    // frame's left edge, so the edge is f.fX - 1, which is what a rectangle at x 0 gives. At
    // scroll 400 the frame lies above the view, so adding its negative y to INT32_MIN + 1 stops at
    // INT32_MIN.
    struct Row {
        const char* name;
        int32_t scroll;
        TRect rect;
        int32_t x, y;
    } const rows[] = {
        {"below, at the end", 0, {INT32_MAX, INT32_MAX, 10, 10}, INT32_MAX, INT32_MAX},
        {"below, just inside the end", 0, {INT32_MAX - 1, INT32_MAX - 1, 10, 10}, INT32_MAX, INT32_MAX},
        {"above, at the start", 400, {INT32_MAX, INT32_MIN, 10, 10}, INT32_MAX, INT32_MIN},
        {"above, just inside the start", 400, {0, INT32_MIN + 1, 10, 10}, f.fX - 1, INT32_MIN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        (void)TBrowserPane_ScrollTo(fRoot, 0, row.scroll);
        TRect r = row.rect;
        ASSERT_TRUE(TBrowserPane_PositionInParent(frame, &r));
        EXPECT_EQ(r.fX, row.x);
        EXPECT_EQ(r.fY, row.y);
        // Only the place is moved; a rectangle pushed to the end of the range keeps its size.
        EXPECT_EQ(r.fWidth, 10);
    }
    // The hidden and the missing element come last because place changes the record that the rows
    // above depend on.
    EXPECT_FALSE(place("h", &none)) << "no box";
    EXPECT_FALSE(place(nullptr, &none)) << "no element";
}

// The selection goes out as the document's markup from the text of its first
// end to that of its last, whichever way it was made; an empty one is -5.
TEST_F(PaneGeometryTest, TheSelectionIsWrittenAsTheMarkupBetweenItsEnds)
{
    TString html = tova_vhandle_nil;
    // A pane without a page gives -1 and a page without a selection gives -5, so callers can tell
    // the two apart.
    EXPECT_EQ(TBrowserPane_SelectionHTML(fRoot, &html), -1) << "no page";
    ASSERT_TRUE(Load("<p id=\"a\" class='x'>one &amp; <b>two</b></p><p title='say \"hi\"'>three<br>four</p>"));
    TPageEditor* editor = &TBrowserPane_PageParts(fRoot)->fLayout.fEditor;
    // Holds the page's text items in the order of the document: index 0 is the text before the
    // bold word, 1 is two, 2 is three and 3 is four.
    std::vector<tova_pix> texts;
    (void)TPageEditor_WalkDown(editor, editor->fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(editor, pix) == TOVA_EDITOR_TYPEID_TEXT)
            texts.push_back(pix);
        return 0;
    });
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(TBrowserPane_SelectionHTML(fRoot, &html), -5) << "nothing selected";
    // Both ends are made the same, item and offset alike, which is an empty selection although its
    // items are set.
    editor->fSelection[0] = TPageEditorSelectionEnd{texts[0], {TOVA_DOWN, 1}};
    editor->fSelection[1] = editor->fSelection[0];
    EXPECT_EQ(TBrowserPane_SelectionHTML(fRoot, &html), -5) << "an empty selection";
    // The caller owns the string it gets: it is copied by its length while locked, then unlocked
    // and freed. Each call starts from a nil handle, so nothing is carried over from an earlier
    // one.
    auto written = [&] {
        TString out = tova_vhandle_nil;
        EXPECT_EQ(TBrowserPane_SelectionHTML(fRoot, &out), TOVA_E_OK);
        std::string text;
        if (out) {
            text.assign(static_cast<const char*>(tova_std_vhandle_lock(out)), size_t(TString_Length(out)));
            tova_std_vhandle_unlock(out);
            tova_std_vhandle_free(out);
        }
        return text;
    };
    // The ends lie inside their texts, at offsets 1 and 2, yet both texts are written whole. Tags
    // that open or close between the ends come out as they stand in the source, even without their
    // partners.
    editor->fSelection[1] = TPageEditorSelectionEnd{texts[2], {TOVA_DOWN, 2}};
    EXPECT_EQ(written(), "one &amp; <b>two</b></p><p title='say \"hi\"'>three");
    std::swap(editor->fSelection[0], editor->fSelection[1]);
    EXPECT_EQ(written(), "one &amp; <b>two</b></p><p title='say \"hi\"'>three") << "made backwards";
    // After the swap, end 0 is the one at three, and this moves end 1 from the first text to four.
    editor->fSelection[1] = TPageEditorSelectionEnd{texts[3], {TOVA_DOWN, 1}};
    EXPECT_EQ(written(), "three<br>four");
    // The string is freed whether or not the call succeeded, and only the result code says if it
    // did. A run in which an allocation fails must therefore leave nothing behind here.
    TovaFailEachAllocation([&] { TString out = tova_vhandle_nil;
                                 const int32_t result = TBrowserPane_SelectionHTML(fRoot, &out);
                                 if (out) tova_std_vhandle_free(out);
                                 return result == TOVA_E_OK; },
                           [] {});
    // The selection was put in by hand, so it is taken out by hand before the page and its items
    // go.
    editor->fSelection[0].fItem = editor->fSelection[1].fItem = tova_pix_nil;
}

TEST_F(PaneGeometryTest, AnIncludedSheetCountsInTheSourceAndInTheWindowsProgress)
{
    ASSERT_TRUE(Load("<p>Hi</p>"));
    // The page itself already counts in the window's figures. All the checks below are differences
    // from this reading.
    TBrowserProgress before{};
    TBrowserWindow_ProgressInfo(fWindow, &before);

    const TFixedString url = FixedString_NewCS("http://h/s.css");
    TContent* content = nullptr;
    // The load is left open and has no announced length, so its 3 bytes appear among the
    // unannounced ones.
    ASSERT_EQ(Content_NewForWriting(&fBrowser.fContentClass, url, 10, -1, 0, &content), TOVA_E_OK);
    ASSERT_TRUE(TContent_WriteData(content, "b{}", 3));
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    tova_pix sheet = tova_pix_nil;
    ASSERT_EQ(TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_STYLE, -1, url, content, 0, &sheet), 0);
    (void)TFixedString_Delete(url);
    ASSERT_EQ(TPageDepot_SetInclusionType(depot, sheet, TOVA_PAGEINCL_TYPE_STYLE), 1);
    TBrowserWindow_CountDocumentProgress(fWindow, 1, fRoot, content, 0x1);  // as its request does

    char text[64];
    const int32_t length = TBrowserPane_SourceText(fRoot, tova_false, "|", text, int32_t(sizeof text));
    // With tova_false only the sheets and scripts are written, each as its address and its body
    // with a separator after both: 14 + 1 + 3 + 1 = 19 characters.
    EXPECT_EQ(std::string(text, size_t(length > 0 ? length : 0)), "http://h/s.css|b{}|");
    EXPECT_GT(TBrowserPane_SourceText(fRoot, tova_true, "|", nullptr, 0), length) << "the document comes first";

    TBrowserProgress after{};
    TBrowserWindow_ProgressInfo(fWindow, &after);
    EXPECT_EQ(after.fAnnouncedCount + after.fUnannouncedCount, before.fAnnouncedCount + before.fUnannouncedCount + 1);
    EXPECT_EQ(after.fUnannouncedReceived, before.fUnannouncedReceived + 3);
    TBrowserProgress again{};
    TBrowserWindow_ProgressInfo(fWindow, &again);
    // Every reading works out the totals anew. If it added to the last one, the 3 bytes would show
    // up here as 6.
    EXPECT_EQ(again.fUnannouncedReceived, after.fUnannouncedReceived) << "counted again the next time";

    // A second inclusion of the same load counts with it, at every count.
    TContent* clone = TContent_Clone(content);
    ASSERT_NE(clone, nullptr);
    // The clone is another content object on the same spec, and sharing that spec is what makes
    // the two one load.
    ASSERT_EQ(clone->fContentSpec, content->fContentSpec);
    const TFixedString same = FixedString_NewCS("http://h/s.css");
    tova_pix second = tova_pix_nil;
    ASSERT_EQ(TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_STYLE, -1, same, clone, 0, &second), 0);
    (void)TFixedString_Delete(same);
    TBrowserWindow_CountDocumentProgress(fWindow, 1, fRoot, clone, 0x1);
    // The clone adds neither a document nor bytes, and repeated readings show that this does not
    // depend on being the first one after a change.
    for (int32_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TBrowserProgress figures{};
        TBrowserWindow_ProgressInfo(fWindow, &figures);
        EXPECT_EQ(figures.fAnnouncedCount + figures.fUnannouncedCount, after.fAnnouncedCount + after.fUnannouncedCount);
        EXPECT_EQ(figures.fUnannouncedReceived, after.fUnannouncedReceived);
    }
}

// Loads that ended are not counted over at every count: the figures must
// still follow inclusions as their loads end, are let go, or go.
TEST_F(PaneGeometryTest, TheWindowsProgressFollowsInclusionsAsTheyEndAndGo)
{
    ASSERT_TRUE(Load("<p>Hi</p>"));
    TBrowserProgress page{};
    TBrowserWindow_ProgressInfo(fWindow, &page);
    TPageDepot* depot = TBrowserPane_PageDepot(fRoot);
    // Writes a small sheet, includes it in the page and counts it in the window. The content is
    // left open and handed back through out, so the test decides when its load ends.
    auto include = [&](const char* name, const char* bytes, int32_t announced, TContent** out) {
        const TFixedString url = FixedString_NewCS(name);
        TContent* content = nullptr;
        EXPECT_EQ(Content_NewForWriting(&fBrowser.fContentClass, url, 10, -1, 0, &content), TOVA_E_OK);
        if (!content) return tova_pix_nil;
        // A known length puts the load among the announced figures, and -1 leaves it among the
        // unannounced ones.
        if (announced >= 0) content->fContentSpec->fCoreSpec->fEntityLength = announced;
        EXPECT_TRUE(TContent_WriteData(content, bytes, int32_t(std::strlen(bytes))));
        tova_pix pix = tova_pix_nil;
        EXPECT_EQ(TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_STYLE, -1, url, content, 0, &pix), 0);
        (void)TFixedString_Delete(url);
        TBrowserWindow_CountDocumentProgress(fWindow, 1, fRoot, content, 0x1);
        *out = content;
        return pix;
    };
    TContent *a = nullptr, *b = nullptr, *c = nullptr;
    const tova_pix first = include("http://h/a.css", "a{}", 10, &a);
    // A second inclusion of the first one's load, then two loads of their own.
    TContent* clone = TContent_Clone(a);
    ASSERT_NE(clone, nullptr);
    tova_pix shared = tova_pix_nil;
    const TFixedString url = FixedString_NewCS("http://h/a.css");
    ASSERT_EQ(TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_STYLE, -1, url, clone, 0, &shared), 0);
    (void)TFixedString_Delete(url);
    TBrowserWindow_CountDocumentProgress(fWindow, 1, fRoot, clone, 0x1);
    const tova_pix second = include("http://h/b.css", "b", -1, &b);
    const tova_pix third = include("http://h/c.css", "c{ }", -1, &c);
    ASSERT_TRUE(first && shared && second && third);
    // The first and the third load end here, while the second stays open to receive more bytes
    // further on.
    TContent_EndWrite(a);
    TContent_EndWrite(c);
    struct Row {
        const char* step;
        int32_t announced, announced_bytes, announced_length, unannounced, unannounced_bytes;
    };
    // Rows hold differences from the page's own figures. The depot is stepped first, so that it
    // can notice which loads have ended, and then three readings in a row must agree.
    auto check = [&](const Row& row) {
        SCOPED_TRACE(row.step);
        (void)TPageDepot_StepInclusions(depot, 1);
        for (int32_t round = 0; round < 3; ++round) {
            TBrowserProgress figures{};
            TBrowserWindow_ProgressInfo(fWindow, &figures);
            EXPECT_EQ(figures.fAnnouncedCount, page.fAnnouncedCount + row.announced) << round;
            EXPECT_EQ(figures.fAnnouncedReceived, page.fAnnouncedReceived + row.announced_bytes) << round;
            EXPECT_EQ(figures.fAnnouncedLength, page.fAnnouncedLength + row.announced_length) << round;
            EXPECT_EQ(figures.fUnannouncedCount, page.fUnannouncedCount + row.unannounced) << round;
            EXPECT_EQ(figures.fUnannouncedReceived, page.fUnannouncedReceived + row.unannounced_bytes) << round;
        }
    };
    // The first sheet and its clone are one announced load with 3 of 10 bytes. The other two are
    // unannounced, with 1 + 4 = 5 bytes.
    check({"the first and the third ended", 1, 3, 10, 2, 5});
    ASSERT_TRUE(TContent_WriteData(b, "{}", 2));
    // The two bytes just written to the open load raise 5 to 7, although the other loads have
    // already ended.
    check({"the second still coming", 1, 3, 10, 2, 7});
    TContent_EndWrite(b);
    check({"all ended", 1, 3, 10, 2, 7});
    // The inclusion is tidied while it is still in the tree and taken out afterwards. Its load
    // stays in the figures, because the first inclusion still uses it.
    TPageDepot_TidyInclusionPix(depot, shared);
    TTree_Remove(&depot->fTree, shared);
    check({"the shared inclusion gone, its load still counts", 1, 3, 10, 2, 7});
    TPageDepot_TidyInclusionPix(depot, first);
    TTree_Remove(&depot->fTree, first);
    // With its last inclusion gone the announced load leaves all three of its figures at once:
    // count, bytes and length.
    check({"the first gone", 0, 0, 0, 2, 7});
    // Here the inclusion itself stays and only its load is let go. The 4 bytes of the third sheet
    // leave the figures: 7 - 4 = 3.
    TPageDepot_ReleaseInclusionContent(depot, third);
    check({"the third's load let go", 0, 0, 0, 1, 3});
    const TFixedString own_url = FixedString_NewCS("http://h/own");
    tova_pix own = tova_pix_nil;
    ASSERT_EQ(TPageDepot_NewInclusion(depot, TOVA_PAGEINCL_TYPE_STYLE, -1, own_url, nullptr, 0, &own), 0);
    (void)TFixedString_Delete(own_url);
    // The page's own load is already part of the first reading, so including it once more must
    // leave the row as it was.
    ASSERT_TRUE(TPageDepot_TakePaneContentClone(depot, own));
    check({"the page's own load included counts once", 0, 0, 0, 1, 3});
    // Opened again, here with nothing to open it from, the second lets its old load go.
    (void)TPageDepot_OpenInclusion(depot, nullptr, second, 0);
    // The last 3 bytes go with the second sheet's old load, and the window is back at the page's
    // own figures.
    check({"the second opened again", 0, 0, 0, 0, 0});
}

// A load that two windows' pages share counts once in each window at every
// count, whichever window counted it last.
TEST_F(PaneGeometryTest, ALoadTwoWindowsShareCountsOnceInEach)
{
    ASSERT_TRUE(Load("<p>Hi</p>"));
    TBrowserWindow* other = TBrowser_WindowNewWithInherit(&fBrowser, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    TBrowserPane* other_root = TBrowser_WindowRootPane(&fBrowser, other);
    ASSERT_TRUE(LoadPageText(other_root, "<p>Ho</p>"));
    for (int32_t i = 0; i < 200 && TBrowser_WindowProgress(&fBrowser, other) == 0; ++i) {
    }
    // Each window has its own page and so its own starting figures, index 0 for this window and 1
    // for the other.
    TBrowserProgress pages[2]{};
    TBrowserWindow_ProgressInfo(fWindow, &pages[0]);
    TBrowserWindow_ProgressInfo(other, &pages[1]);
    auto include = [&](TBrowserWindow* window, TBrowserPane* pane, const char* name, TContent* content) {
        const TFixedString url = FixedString_NewCS(name);
        tova_pix pix = tova_pix_nil;
        EXPECT_EQ(TPageDepot_NewInclusion(TBrowserPane_PageDepot(pane), TOVA_PAGEINCL_TYPE_STYLE, -1, url, content, 0, &pix), 0);
        (void)TFixedString_Delete(url);
        TBrowserWindow_CountDocumentProgress(window, 1, pane, content, 0x1);
    };
    // Returns an open content, so the caller can end one load and leave the other coming.
    auto make = [&](const char* name, const char* bytes) {
        const TFixedString url = FixedString_NewCS(name);
        TContent* content = nullptr;
        EXPECT_EQ(Content_NewForWriting(&fBrowser.fContentClass, url, 10, -1, 0, &content), TOVA_E_OK);
        (void)TFixedString_Delete(url);
        if (content) {
            EXPECT_TRUE(TContent_WriteData(content, bytes, int32_t(std::strlen(bytes))));
        }
        return content;
    };
    // This window: the shared load, one still coming, the shared load again.
    TContent* shared = make("http://h/shared.css", "abcd");
    TContent* coming = make("http://h/coming.css", "x");
    ASSERT_TRUE(shared && coming);
    TContent_EndWrite(shared);
    include(fWindow, fRoot, "http://h/shared.css", shared);
    include(fWindow, fRoot, "http://h/coming.css", coming);
    // Further inclusions of the shared load go in as clones, each a content of its own on the same
    // spec.
    include(fWindow, fRoot, "http://h/shared.css", TContent_Clone(shared));
    include(other, other_root, "http://h/shared.css", TContent_Clone(shared));
    // The windows take turns at being read first: rounds 0 and 2 begin with this window, 1 and 3
    // with the other. A mark that one window's count leaves on the shared load must not hide it
    // from the other.
    for (int32_t round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const int32_t first = round % 2;  // which window counts first
        TBrowserWindow* windows[2] = {fWindow, other};
        for (int32_t k = 0; k < 2; ++k) {
            const int32_t w = (first + k) % 2;
            (void)TPageDepot_StepInclusions(TBrowserPane_PageDepot(w ? other_root : fRoot), 1);
            TBrowserProgress figures{};
            TBrowserWindow_ProgressInfo(windows[w], &figures);
            // This window has two loads, the shared one with 4 bytes and the coming one with 1, so
            // 5 bytes although the shared one is included twice. The other window has the shared
            // load alone.
            EXPECT_EQ(figures.fUnannouncedCount, pages[w].fUnannouncedCount + (w ? 1 : 2)) << w;
            EXPECT_EQ(figures.fUnannouncedReceived, pages[w].fUnannouncedReceived + (w ? 4 : 5)) << w;
        }
    }
    TBrowser_WindowDelete(&fBrowser, other);
}

TEST_F(PaneGeometryTest, AMultiPartContentOrAViewerWindowShowsItsPartsAsOne)
{
    EXPECT_EQ(TBrowserPane_ShowsMultiContent(fRoot), 0) << "no content";
    ASSERT_TRUE(Load("<p>Hi</p>"));
    TContent* content = fRoot->fPageContent;
    ASSERT_NE(content, nullptr);
    // The one multi-content serves all rows: it points at klass, so setting klass.fType in the
    // loop changes its kind.
    TMultiContentClass klass{};
    TMultiContent multi{&klass, 1, tova_pix_nil, 0, tova_pix_nil, 0};
    struct Row {
        const char* name;
        int32_t kind;  // -1: no multi-content
        uint32_t windowFlags;
        int32_t shows;
    };
    const Row rows[] = {
        {"a plain page", -1, 0, 0},
        {"a multi-part content", TOVA_MULTICONTENT_MULTIPART, 0, 1},
        {"a saved page", TOVA_MULTICONTENT_SAVEDPAGE, 0, 0},
        {"a window that defers its loads", -1, 0x8, 1},
    };
    // The made multi-content is a local of this test, so the content must get its own pointer back
    // before the test returns. The window's flags are kept for the same restoring.
    TMultiContent* const kept = content->fMultiContent;
    const uint32_t flags = fWindow->fWindowFlags;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        klass.fType = row.kind;
        content->fMultiContent = row.kind < 0 ? nullptr : &multi;
        // The row's bit is added to the window's original flags and not to those of the row
        // before, so 0x8 is on in the last row only.
        fWindow->fWindowFlags = flags | row.windowFlags;
        EXPECT_EQ(TBrowserPane_ShowsMultiContent(fRoot), row.shows);
    }
    content->fMultiContent = kept;
    fWindow->fWindowFlags = flags;
    // The class's hook, when it has one, decides alone.
    static TContent* asked = nullptr;
    // The hook is a plain function pointer, so the lambda can capture nothing and notes the
    // content it was asked about in a static.
    fBrowser.fPaneClass.fMultiContent = [](TBrowserPane*, TContent* shown) -> tova_bool {
        asked = shown;
        return tova_false;
    };
    // Without the hook this flag alone gave 1 in the last row above. A result of 0 now shows that
    // the hook's answer is used before the flag is looked at.
    fWindow->fWindowFlags = flags | 0x8;
    EXPECT_EQ(TBrowserPane_ShowsMultiContent(fRoot), 0);
    EXPECT_EQ(asked, content);
    fBrowser.fPaneClass.fMultiContent = nullptr;
    fWindow->fWindowFlags = flags;
}

TEST_F(PaneGeometryTest, TheAlternativeStringFallsBackToTheBaseStringAndGoesWithThePage)
{
    ASSERT_TRUE(Load("<p>Hi</p>"));
    const int32_t internal = TBrowserPane_Charset(fRoot, 1);
    ASSERT_GE(internal, 0) << "a loaded page has its sets";
    // Both strings are put straight into the pane's fields and not deleted by the test. EndPage
    // clears them with the page.
    const TFixedString base = FixedString_NewCS("base"), alt = FixedString_NewCS("alt");
    fRoot->fBaseString = base;
    int32_t charset = -2;
    TFixedString text = tova_handle_nil;
    // With no alternative string set, the call hands out the base string and the default image
    // value.
    EXPECT_EQ(TBrowserPane_AltString(fRoot, &text, &charset), kBrowserPane_DefaultImageValue);
    EXPECT_EQ(text, base) << "no alternative: the base";
    EXPECT_EQ(charset, internal);
    fRoot->fAltString = alt;
    fRoot->fImageValue = 7;
    // Once the alternative is there, its string and the pane's own image value are given out,
    // while BaseString still returns the base.
    EXPECT_EQ(TBrowserPane_AltString(fRoot, &text, &charset), 7);
    EXPECT_EQ(text, alt);
    EXPECT_EQ(TBrowserPane_BaseString(fRoot, &charset), base);
    TBrowserPane_EndPage(fRoot);
    EXPECT_EQ(fRoot->fBaseString, tova_handle_nil);
    EXPECT_EQ(fRoot->fAltString, tova_handle_nil);
    // The 7 set above no longer shows after the page's end: the default is back along with the
    // empty strings.
    EXPECT_EQ(TBrowserPane_AltString(fRoot, &text, &charset), kBrowserPane_DefaultImageValue);
}

}  // namespace

// The host's rectangles and moves may lie anywhere in the int32 range. On a
// scrolled page one at either end of the range stays at that end when the
// scroll is taken off or added, so that the view moves towards it, and is
// not wrapped round to the range's other end.
TEST_F(PaneGeometryTest, AHostRectangleAtTheRangesEndsMovesTheViewTowardsIt)
{
    ASSERT_TRUE(LoadTall());
    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 400), 1);
    // The view begins at 400, so a rectangle's place in it is its page place less 400. INT32_MIN -
    // 400 would wrap to a large positive number and send the view down, which the first two rows
    // rule out. In the last row the bottom edge is exactly INT32_MAX.
    struct Row {
        const char* name;
        TRect page;
        bool up;  // the view moves up to show it, else down
    } const rows[] = {
        {"at the range's start", {0, INT32_MIN, 10, 10}, true},
        {"just after the range's start", {0, INT32_MIN + 1, 10, 10}, true},
        {"at the range's end", {0, INT32_MAX - 10, 10, 10}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t x = 1, y = 0;
        ASSERT_TRUE(TBrowserPane_VisibleArea(fRoot, fRoot, &row.page, &x, &y));
        EXPECT_EQ(x, 0);
        // Only the direction is checked, as the page's length does not limit the distance asked
        // for here.
        EXPECT_EQ(y < 0, row.up) << y;
        EXPECT_NE(y, 0);
    }
}

// What a focus-move record's entry lies outside the view, for a record the
// host hands back with places at the ends of the range: the distance keeps
// its direction and stops at the range's end.
TEST_F(PaneGeometryTest, AFocusEntryAtTheRangesEndsLiesOutsideTheViewTowardsThatEnd)
{
    ASSERT_TRUE(LoadTall());
    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 400), 1);
    // The first row would be INT32_MIN - 400, which stops at INT32_MIN. In the second, place and
    // height together pass the range, so the distance is INT32_MAX. The third lies from 410 to
    // 420, just inside a view that begins at 400, and needs no move.
    struct Row {
        const char* name;
        TRect rect;
        int32_t y;
    } const rows[] = {
        {"above, at the range's start", {0, INT32_MIN, 10, 10}, INT32_MIN},
        {"below, reaching past the range's end", {0, INT32_MAX, 10, INT32_MAX}, INT32_MAX},
        {"in the view", {0, 410, 10, 10}, 0},
    };
    TBrowserFocusMoveInfo info{};
    info.fFocusedPane = fRoot;
    info.fNext[0] = reinterpret_cast<TPageFocusTarget*>(&info);  // set; only its rectangle is read
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        info.fNextRect[0] = row.rect;
        int32_t x = 1, y = 1;
        ASSERT_EQ(TBrowser_PaneFocusOffset(&fBrowser, &info, 0, &x, &y), 1);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, row.y);
    }
}

// The host asks where a focus move would go with the view moved by any
// int32; a view moved past the ends of the range holds none of the page's
// links.
TEST_F(PaneGeometryTest, AFocusMoveWithTheViewMovedPastTheRangeFindsNothingInView)
{
    std::string html = "<html><body>";
    for (int32_t i = 0; i < 60; ++i) html += "<p><a href=\"a" + std::to_string(i) + "\">link</a></p>";
    ASSERT_TRUE(Load((html + "</body></html>").c_str()));
    ASSERT_EQ(TBrowserPane_ScrollTo(fRoot, 0, 400), 1);
    (void)TBrowserWindow_ChangeFocus(fWindow, fRoot, nullptr, 0, 0, 0);
    // A link in the view.
    TPageFocusState* state = TPageDepot_FocusState(fRoot);
    ASSERT_NE(state, nullptr);
    TPageFocusTarget* shown = nullptr;
    // Takes the first link that begins 50 to 100 units below the view's top at 400. The margin
    // keeps it clear of the view's upper edge.
    for (int32_t i = 0; i < state->fMadeCount && !shown; ++i)
        if (state->fMade[i].fRect.fY >= 450 && state->fMade[i].fRect.fY < 500)
            shown = &state->fMade[i];
    ASSERT_NE(shown, nullptr);
    TBrowserFocusMoveInfo info{};
    // First asked with no move at all, where the link must be in view. This shows that the later
    // answers come from the moves and not from a badly chosen link.
    TBrowser_FocusMoveInfoByTarget(&fBrowser, fWindow, shown, &info, 0, 0);
    ASSERT_TRUE(info.fCurrentInView);
    // The view's top is at 400, so 400 + INT32_MAX passes the range and a wrapped sum would land
    // far above the page. INT32_MIN fits when added to 400, and simply puts the view far above the
    // page's start.
    const int32_t moves[][2] = {{0, INT32_MAX}, {INT32_MAX, 0}, {INT32_MAX, INT32_MAX}, {0, INT32_MIN}};
    for (const auto& move : moves) {
        SCOPED_TRACE(testing::Message() << move[0] << ", " << move[1]);
        TBrowser_FocusMoveInfoByTarget(&fBrowser, fWindow, shown, &info, move[0], move[1]);
        EXPECT_FALSE(info.fCurrentInView);
        // The same record is filled again for each move, so all four entries must be written anew
        // and come out as not reachable.
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FALSE(info.fNextReachable[i]) << i;
    }
}
