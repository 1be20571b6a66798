// Page timers on pages laid out in a window: the blink timer of a page's
// blinking text and the marquee timers that move a marquee's content, under
// a clock the test moves.
#include <climits>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/browser/tests/browser_test_support.h"
#include "tova/libwww/browser/tests/page_load_support.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_panegeom.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot_timer.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_marquee.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

struct Invalidation {
    std::vector<TRect> fRects;
    int32_t fUpdates = 0;
};
Invalidation* gInvalidation = nullptr;

void PaneSize(void*, int32_t* width, int32_t* height)
{
    *width = 240;
    *height = 320;
}
void Invalidate(void*, const TRect* rect) { gInvalidation->fRects.push_back(*rect); }
void Update(void*) { ++gInvalidation->fUpdates; }

class PageTimerTest : public BrowserWithWindowTest {
protected:
    static constexpr int32_t kBlinkShow = 6, kBlinkOff = 7, kBlinkOn = 8;
    void SetUp() override
    {
        BrowserWithWindowTest::SetUp();
        gInvalidation = &fInvalidation;
        fFonts.Install(&fBrowser, SevenPixelFontProcs());
        fDisplay[kCoreAWS_GetPaneSize] = reinterpret_cast<void*>(PaneSize);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, fDisplay);
        // The window's display, which hears what the page wants redrawn.
        TAWSInterface_Init(&fWindowDisplay);
        fWindowDisplay.fWords[kAWSSlot_InvalidateRect] = reinterpret_cast<void*>(Invalidate);
        fWindowDisplay.fWords[kAWSSlot_Update] = reinterpret_cast<void*>(Update);
        fBrowser.fAWSDisplay[0] = &fWindowDisplay;
        TBrowserPane_AttachHostPane(&fBrowser, fRoot, this);
        // The blink times the host's preferences give.
        fBrowser.fPrefs[kBlinkOff] = 800;
        fBrowser.fPrefs[kBlinkOn] = 1500;
    }
    void TearDown() override
    {
        TBrowserPane_ForgetHostPane(fRoot, this);
        TBrowser_SetAWSInterfaceX(&fBrowser, 0, static_cast<void* const*>(nullptr));
        fBrowser.fAWSDisplay[0] = nullptr;
        BrowserWithWindowTest::TearDown();
        gInvalidation = nullptr;
    }
    TPageEditor* Show(const char* html)
    {
        if (!LoadPageText(fRoot, html)) return nullptr;
        for (int32_t i = 0; i < 200 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
        }
        fEditor = fRoot->fPage.fPageLayout ? &fRoot->fPage.fPageLayout->fEditor : nullptr;
        fDepot = fEditor ? fEditor->fPageDepot : nullptr;
        // The host has shown the pane: what it invalidates is drawn.
        const TRect view{0, 0, 240, 320};
        TBrowserPane_SetViewRect(fRoot, &view);
        return fEditor;
    }
    // The time passes and the pane's steps run what came due.
    void Pass(uint32_t ms)
    {
        TovaTestClock::Advance(ms);
        for (int32_t i = 0; i < 4; ++i) (void)TPageDepot_Progress(fDepot, 0);
    }
    // The page's element items that pass the test, in page order.
    template <typename Test>
    std::vector<tova_pix> ElementsWhere(Test test)
    {
        std::vector<tova_pix> out;
        TPageEditor_WalkDown(fEditor, TTree_Root(&fEditor->fTree), [&](tova_pix pix) {
            if (TPageEditor_ItemTypeID(fEditor, pix) == TOVA_EDITOR_TYPEID_ELEMENT && test(pix)) out.push_back(pix);
            return 0;
        });
        return out;
    }
    std::vector<tova_pix> Marquees()
    {
        return ElementsWhere([&](tova_pix e) { return TPageEditor_ElementMarquee(fEditor, e) != tova_pix_nil; });
    }
    std::vector<tova_pix> Blinking()
    {
        return ElementsWhere([&](tova_pix e) {
            return TPageEditor_ElementBindType(fEditor, e) == TOVA_EDITOR_BIND_INLINE &&
                   (TPageEditor_ElementDecorationFlags(fEditor, e, 0, tova_false) & TOVA_EDITOR_TEXTDECOR_BLINK);
        });
    }
    // The event target of the link inside the marquee.
    tova_pix LinkTarget(tova_pix marquee)
    {
        const std::vector<tova_pix> links = ElementsWhere([&](tova_pix e) {
            return e != marquee && TTree_IsDescendant(&fEditor->fTree, e, marquee) &&
                   TPageEditor_Read(fEditor, e, &TEditorElement::fEventTarget) != tova_pix_nil;
        });
        return links.empty() ? tova_pix_nil : TPageEditor_Read(fEditor, links[0], &TEditorElement::fEventTarget);
    }
    TPageEditorMarqueeBox Box(tova_pix element)
    {
        TPageEditorMarqueeBox box{};
        EXPECT_TRUE(TPageEditor_MarqueeBox(fEditor, element, &box));
        return box;
    }
    TPageMarqueeTimer TimerOf(tova_pix element)
    {
        return TPageDepot_MarqueeTimer(fDepot, TPageDepot_Marquee(fDepot, TPageEditor_MarqueeRecord(fEditor, element)).fTimer);
    }

    PageFonts fFonts;
    void* fDisplay[69] = {};
    TAWSInterface fWindowDisplay{};
    Invalidation fInvalidation;
    TPageEditor* fEditor = nullptr;
    TPageDepot* fDepot = nullptr;
};

TEST_F(PageTimerTest, BlinkingTextIsHiddenAndShownInTurnAndItsRectangleRedrawnEachTime)
{
    ASSERT_NE(Show("<html><body><p>still</p><p><blink>blinking words</blink></p></body></html>"), nullptr);
    const std::vector<tova_pix> blinks = Blinking();
    ASSERT_EQ(blinks.size(), 1u);
    const tova_pix record = TPageDepot_FindTimedText(fDepot, uintptr_t(TPageEditor_CopyOf<TEditorElement>(fEditor, blinks[0]).fDocNode));
    ASSERT_NE(record, tova_pix_nil);
    const TRect bounds = TPageDepot_TimedText(fDepot, record).fBounds;
    ASSERT_FALSE(TRect_IsEmpty(&bounds));
    const tova_pix timer = TPageDepot_FindTimer(fDepot, TOVA_PAGETIMER_TYPE_BLINK);
    ASSERT_TRUE(TPageDepot_IsTimerScheduled(fDepot, timer));  // the text shows, so it blinks

    const int32_t off = 800, on = 1500;
    bool hidden = false;
    for (int32_t period = 0; period < 4; ++period) {
        SCOPED_TRACE(period);
        fInvalidation = {};
        Pass(uint32_t(hidden ? on : off) - 1);
        EXPECT_EQ(bool(fDepot->fFlag & TOVA_DEPOT_BLINK_PHASE), hidden);  // not yet
        EXPECT_TRUE(fInvalidation.fRects.empty());
        Pass(1);
        hidden = !hidden;
        EXPECT_EQ(bool(fDepot->fFlag & TOVA_DEPOT_BLINK_PHASE), hidden);
        ASSERT_EQ(fInvalidation.fRects.size(), 1u);
        EXPECT_EQ(fInvalidation.fRects[0].fX, bounds.fX);
        EXPECT_EQ(fInvalidation.fRects[0].fY, bounds.fY);
        EXPECT_EQ(fInvalidation.fRects[0].fWidth, bounds.fWidth);
        EXPECT_EQ(fInvalidation.fRects[0].fHeight, bounds.fHeight);
        EXPECT_EQ(fInvalidation.fUpdates, 1);
    }

    // Scrolled out of sight, nothing blinks and the timer stops.
    const TRect elsewhere{0, 5000, 240, 320};
    TPageDepot_StartVisibleTimers(fDepot, &elsewhere);
    EXPECT_FALSE(TPageDepot_IsTimerScheduled(fDepot, timer));
}

// A negative blink time (a host may set any value) is no time at all: that
// turn of the text comes at once, and the other time still holds.
TEST_F(PageTimerTest, ANegativeBlinkTimeIsNoTimeAtAll)
{
    struct Row {
        const char* name;
        int32_t off, on;  // preferences 7 and 8
        bool hidden;      // the text the other time keeps
    };
    const Row rows[] = {
        {"no time shown", -1, 300, true},
        {"no time hidden", 300, -2147483647 - 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetIntegerPref(&fBrowser, 7, row.off);
        SetIntegerPref(&fBrowser, 8, row.on);
        ASSERT_NE(Show("<html><body><p><blink>blinking words</blink></p></body></html>"), nullptr);
        const tova_pix timer = TPageDepot_FindTimer(fDepot, TOVA_PAGETIMER_TYPE_BLINK);
        for (int32_t turn = 0; turn < 3; ++turn) {
            SCOPED_TRACE(turn);
            Pass(299);
            ASSERT_TRUE(TPageDepot_IsTimerScheduled(fDepot, timer));
            EXPECT_EQ(bool(fDepot->fFlag & TOVA_DEPOT_BLINK_PHASE), row.hidden);
            fInvalidation = {};
            Pass(1);
            EXPECT_EQ(bool(fDepot->fFlag & TOVA_DEPOT_BLINK_PHASE), row.hidden);
            EXPECT_EQ(fInvalidation.fRects.size(), 2u) << "it turned and turned back";
        }
    }
}

// With no time in either turn the text cannot blink: it stays shown and its
// timer is not scheduled, where turning at once both ways would have every
// step of the pane run the timer again. A text hidden when both times went
// to none is shown once more and then left.
TEST_F(PageTimerTest, BlinkTimesThatAreBothNoneLeaveTheTextShown)
{
    struct Row {
        const char* name;
        int32_t off, on;  // preferences 7 and 8
        bool hidden;      // the turn the text is in when the times go to none
    };
    const Row rows[] = {
        {"both zero", 0, 0, false},
        {"both negative", -5, -2147483647 - 1, false},
        {"zero once hidden", 0, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetIntegerPref(&fBrowser, 7, 800);
        SetIntegerPref(&fBrowser, 8, 1500);
        if (!row.hidden) {
            SetIntegerPref(&fBrowser, 7, row.off);
            SetIntegerPref(&fBrowser, 8, row.on);
        }
        ASSERT_NE(Show("<html><body><p><blink>blinking words</blink></p></body></html>"), nullptr);
        const tova_pix timer = TPageDepot_FindTimer(fDepot, TOVA_PAGETIMER_TYPE_BLINK);
        if (row.hidden) {
            Pass(800);
            ASSERT_TRUE(fDepot->fFlag & TOVA_DEPOT_BLINK_PHASE);
            SetIntegerPref(&fBrowser, 7, row.off);
            SetIntegerPref(&fBrowser, 8, row.on);
            Pass(1500);
        }
        fInvalidation = {};
        for (int32_t step = 0; step < 50; ++step) Pass(0);
        EXPECT_FALSE(fDepot->fFlag & TOVA_DEPOT_BLINK_PHASE) << "the text shows";
        EXPECT_FALSE(TPageDepot_IsTimerScheduled(fDepot, timer));
        EXPECT_LE(fInvalidation.fRects.size(), 1u) << "the steps turned the text over and over";
        EXPECT_EQ(TPageDepot_RunTimers(fDepot), INT_MAX) << "the pane asks for no step";
        const TRect view{0, 0, 240, 320};
        TPageDepot_StartVisibleTimers(fDepot, &view);
        EXPECT_FALSE(TPageDepot_IsTimerScheduled(fDepot, timer)) << "showing the text starts no blinking";
    }
    SetIntegerPref(&fBrowser, 7, 800);
    SetIntegerPref(&fBrowser, 8, 1500);
}

// A pane that keeps blinking text shown (as its drawing does) stops the
// blink: the timer's turn changes nothing and it is not scheduled again.
TEST_F(PageTimerTest, APaneThatKeepsBlinkingTextShownLetsNothingBlink)
{
    ASSERT_NE(Show("<html><body><p><blink>blinking words</blink></p></body></html>"), nullptr);
    const tova_pix timer = TPageDepot_FindTimer(fDepot, TOVA_PAGETIMER_TYPE_BLINK);
    ASSERT_TRUE(TPageDepot_IsTimerScheduled(fDepot, timer));
    fRoot->fPage.fFlags2 |= TOVA_PANE_FLAGS2_NOBLINK;
    fInvalidation = {};
    Pass(800);
    EXPECT_FALSE(fDepot->fFlag & TOVA_DEPOT_BLINK_PHASE);
    EXPECT_TRUE(fInvalidation.fRects.empty());
    EXPECT_FALSE(TPageDepot_IsTimerScheduled(fDepot, timer));
    fRoot->fPage.fFlags2 &= ~uint32_t(TOVA_PANE_FLAGS2_NOBLINK);
}

TEST_F(PageTimerTest, BlinkingStopsOnceTheShowTimeRunsOutUnlessItIsEndless)
{
    struct Row {
        const char* fName;
        int32_t fShowTime;
        bool fRunsOut;
    };
    const Row rows[] = {{"a show time of 2 s", 2000, true}, {"no end", -1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        fBrowser.fPrefs[kBlinkShow] = row.fShowTime;
        ASSERT_NE(Show("<html><body><p><blink>blinking words</blink></p></body></html>"), nullptr);
        const tova_pix record = TTree_FirstChild(&fDepot->fTree, fDepot->fTimedTextRoot);
        ASSERT_NE(record, tova_pix_nil);
        for (int32_t i = 0; i < 8; ++i) Pass(1000);
        EXPECT_EQ(bool(TPageDepot_TimedText(fDepot, record).fFlags & TOVA_TIMEDTEXT_SHOWN_OUT), row.fRunsOut);
        const tova_pix blink = Blinking().at(0);
        EXPECT_EQ(bool(TPageEditor_ElementDecorationFlags(fEditor, blink, 0, tova_false) & TOVA_EDITOR_TEXTDECOR_BLINKPHASE),
                  row.fRunsOut);
    }
}

TEST_F(PageTimerTest, AMarqueeMovesByItsAmountEachDelayInItsDirectionAndTheLinksInsideGoWithIt)
{
    struct Row {
        const char* fName;
        const char* fHTML;
        int32_t fStep;  // the change of the content's x per delay
    };
    const Row rows[] = {
        {"right to left by default", "<marquee scrollamount=9 scrolldelay=70>news <a href=\"x\">link</a></marquee>", -9},
        {"left to right", "<marquee direction=right scrollamount=4 scrolldelay=70>news <a href=\"x\">link</a></marquee>", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        const std::string html = std::string("<html><body>") + row.fHTML + "</body></html>";
        ASSERT_NE(Show(html.c_str()), nullptr);
        const tova_pix marquee = Marquees().at(0);
        const tova_pix target = LinkTarget(marquee);
        ASSERT_NE(target, tova_pix_nil);
        const TPageEditorMarqueeBox box = Box(marquee);
        const TPageMarqueeTimer t = TimerOf(marquee);
        // It starts outside its box on the side it comes from.
        EXPECT_EQ(box.fX, row.fStep < 0 ? t.fScrollEnd : t.fScrollStart);
        EXPECT_EQ(t.fScrollEnd - t.fScrollStart, box.fWidth + box.fContentWidth);
        EXPECT_EQ(box.fY, box.fTop);
        for (int32_t step = 1; step <= 3; ++step) {
            SCOPED_TRACE(step);
            const int32_t target_x = TPageDepot_ReadEventTarget(fDepot, target).fBoundRect.fX;
            Pass(69);
            EXPECT_EQ(Box(marquee).fX, box.fX + (step - 1) * row.fStep);
            Pass(1);
            EXPECT_EQ(Box(marquee).fX, box.fX + step * row.fStep);
            EXPECT_EQ(TPageDepot_ReadEventTarget(fDepot, target).fBoundRect.fX, target_x + row.fStep);
        }
    }
}

// A nest of marquees is drawn with each marquee updated once, not once more
// for each marquee around it, and every one of them runs.
TEST_F(PageTimerTest, DrawingANestOfMarqueesUpdatesEachOnce)
{
    for (const int32_t depth : {1, 2, 12}) {
        SCOPED_TRACE(depth);
        std::string html = "<html><body>";
        for (int32_t i = 0; i < depth; ++i) html += "<marquee>";
        html += "news <a href=\"x\">link</a>";
        for (int32_t i = 0; i < depth; ++i) html += "</marquee>";
        ASSERT_NE(Show((html + "</body></html>").c_str()), nullptr);
        const std::vector<tova_pix> marquees = Marquees();
        ASSERT_EQ(marquees.size(), size_t(depth));
        const TRect everywhere{-100000, -100000, 200000, 200000};
        for (const TRect* rect : {static_cast<const TRect*>(nullptr), &everywhere}) {
            EXPECT_EQ(TPageDepot_DrawMarquees(fDepot, TOVA_MARQUEE_UPDATE_DRAW, rect), depth);
            for (const tova_pix marquee : marquees) {
                const TPageMarquee m = TPageDepot_Marquee(fDepot, TPageEditor_MarqueeRecord(fEditor, marquee));
                EXPECT_TRUE(TPageDepot_IsTimerScheduled(fDepot, m.fTimer));
                EXPECT_FALSE(m.fFlags & TOVA_MARQUEE_DRAWN);
            }
        }
        // A strip of the outermost marquee that none inside it meets: those
        // move with it all the same.
        const TRect outer = Box(marquees[0]).fRect;
        bool found = false;
        for (int32_t x = outer.fX; x < outer.fX + outer.fWidth && !found; ++x) {
            const TRect strip{x, outer.fY, 1, outer.fHeight};
            found = true;
            for (size_t i = 1; i < marquees.size(); ++i) {
                const TRect inner = Box(marquees[i]).fRect;
                if (TRect_IntersectRect(&strip, &inner, nullptr)) found = false;
            }
            if (found) {
                EXPECT_EQ(TPageDepot_DrawMarquees(fDepot, TOVA_MARQUEE_UPDATE_DRAW, &strip), depth);
            }
        }
        EXPECT_TRUE(found);
    }
}

// Each marquee of a nest scrolls content as wide as its widest line, those
// of the marquees inside it counted, none of those around it or beside it.
TEST_F(PageTimerTest, EachMarqueeOfANestIsAsWideAsTheWidestLineInsideIt)
{
    struct Row {
        const char* fName;
        const char* fHTML;
        std::vector<int32_t> fWidths;  // outermost first, 7 px a letter
    };
    const Row rows[] = {
        {"widest in the middle", "<marquee>aaaa<marquee>bbbbbbbbbb<marquee>cc</marquee></marquee></marquee>",
         {70, 70, 14}},
        {"widest outside", "<marquee>aaaaaaaaaaaa<marquee>bb<marquee>c</marquee></marquee></marquee>", {84, 14, 7}},
        {"after the nest", "<marquee>a<marquee>bb<marquee>c</marquee>ccc</marquee>dddddd</marquee>", {42, 21, 7}},
        {"beside", "<marquee>aaaaaaaa</marquee><marquee>a<marquee>bb</marquee></marquee><marquee>c</marquee>",
         {56, 14, 14, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        ASSERT_NE(Show((std::string("<html><body>") + row.fHTML + "</body></html>").c_str()), nullptr);
        std::vector<int32_t> widths;
        for (const tova_pix marquee : Marquees()) widths.push_back(Box(marquee).fContentWidth);
        EXPECT_EQ(widths, row.fWidths);
    }
}

// A float inside a nest of marquees is as wide as its own text: the
// marquees' measures of their content leave its own measure to it.
TEST_F(PageTimerTest, AFloatInsideANestOfMarqueesIsAsWideAsItsText)
{
    ASSERT_NE(Show("<html><body><marquee>a<marquee>b<div style=\"float:left\">cccc</div></marquee></marquee>"
                   "</body></html>"),
              nullptr);
    std::vector<int32_t> widths;
    TPageEditor_WalkDown(fEditor, fEditor->fContextRoot, [&](tova_pix pix) {
        if (TPageEditor_ItemTypeID(fEditor, pix) == TOVA_EDITOR_TYPEID_FLOATBASE &&
            (TPageEditor_Read(fEditor, pix, &TEditorFloatBase::fFlag) & TOVA_EDITOR_FLOATBASE_KINDMASK) ==
                TOVA_EDITOR_FLOATBASE_ISFLOAT)
            widths.push_back(TPageEditor_Read(fEditor, TTree_FirstChild(&fEditor->fTree, pix), &TEditorBlock::fWidth));
        return 0;
    });
    EXPECT_EQ(widths, std::vector<int32_t>{28});
}

// A marquee's redraw reaches as far as the focus rings of what it moves:
// those of the marquees nested in it too, and none of those around it.
TEST_F(PageTimerTest, ANestOfMarqueesRedrawsAsFarAsTheRingsInsideEach)
{
    struct Row {
        const char* fName;
        const char* fHTML;
        std::vector<int32_t> fInsets;  // outermost first
    };
    const Row rows[] = {
        {"no control", "<marquee>a<marquee>b<marquee>c</marquee></marquee></marquee>", {1, 1, 1}},
        {"innermost", "<marquee>a<marquee>b<marquee><input></marquee></marquee></marquee>", {5, 5, 5}},
        {"middle", "<marquee>a<marquee><input><marquee>c</marquee></marquee></marquee>", {5, 5, 1}},
        {"after the nest", "<marquee><marquee>b<marquee>c</marquee></marquee><input></marquee>", {5, 1, 1}},
        {"beside", "<marquee>a</marquee><marquee><input><marquee>c</marquee></marquee>", {1, 5, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        ASSERT_NE(Show((std::string("<html><body>") + row.fHTML + "</body></html>").c_str()), nullptr);
        // A control's ring wider than the marquees' own.
        ASSERT_NE(fDepot->fClass, nullptr);
        int32_t& control_ring = fDepot->fClass->fFocusRingWidths[2];
        const int32_t kept = control_ring;
        control_ring = 5;
        TPageDepot_RebindMarquees(fDepot);
        control_ring = kept;
        std::vector<int32_t> insets;
        for (const tova_pix marquee : Marquees()) insets.push_back(TimerOf(marquee).fInset);
        EXPECT_EQ(insets, row.fInsets);
        for (const tova_pix marquee : Marquees())
            EXPECT_EQ(TPageDepot_Marquee(fDepot, TPageEditor_MarqueeRecord(fEditor, marquee)).fFlags & TOVA_MARQUEE_INSET_FOUND, 0u);
    }
}

// A nest of marquees keeps records in step with its depth: no marquee keeps
// a list of the targets inside it, which would hold each target once for
// every marquee around it.
TEST_F(PageTimerTest, ANestOfMarqueesKeepsRecordsInStepWithItsDepth)
{
    auto records = [&](int32_t depth) {
        std::string html = "<html><body>";
        for (int32_t i = 0; i < depth; ++i) html += "<marquee><a href=\"x\">link</a>";
        for (int32_t i = 0; i < depth; ++i) html += "</marquee>";
        EXPECT_NE(Show((html + "</body></html>").c_str()), nullptr);
        EXPECT_EQ(TPageDepot_DrawMarquees(fDepot, TOVA_MARQUEE_UPDATE_DRAW, nullptr), depth);
        return int64_t(fDepot->fTree.fBag.fItems);
    };
    const int64_t none = records(0), some = records(16), twice = records(32);
    EXPECT_LE(twice - some, some - none + 8) << none << " " << some << " " << twice;
}

// The depot's marquee hears when its element's content is complete; a
// marquee made again is not, until its end comes again.
TEST_F(PageTimerTest, AMarqueeIsCompleteOnceItsElementEnds)
{
    ASSERT_NE(Show("<html><body><marquee>news</marquee></body></html>"), nullptr);
    const tova_pix marquee = Marquees().at(0);
    const tova_pix record = TPageEditor_MarqueeRecord(fEditor, marquee);
    ASSERT_NE(record, tova_pix_nil);
    EXPECT_TRUE(TPageDepot_Marquee(fDepot, record).fFlags & TOVA_MARQUEE_COMPLETE);
    const TPageMarquee m = TPageDepot_Marquee(fDepot, record);
    EXPECT_EQ(TPageDepot_RegisterMarquee(fDepot, m.fElement, m.fLayoutElement), record);
    EXPECT_FALSE(TPageDepot_Marquee(fDepot, record).fFlags & TOVA_MARQUEE_COMPLETE);
    TPageEditor_CloseMarqueeOrScroll(fEditor, marquee);
    EXPECT_TRUE(TPageDepot_Marquee(fDepot, record).fFlags & TOVA_MARQUEE_COMPLETE);
}

TEST_F(PageTimerTest, AnAlternatingMarqueeOfTwoLoopsTurnsBackOnceAndStopsAtItsFarLimit)
{
    ASSERT_NE(Show("<html><body><marquee behavior=alternate loop=2 scrollamount=50 scrolldelay=10>ab</marquee>"
                   "</body></html>"),
              nullptr);
    const tova_pix marquee = Marquees().at(0);
    const TPageMarqueeTimer t = TimerOf(marquee);
    ASSERT_LT(t.fScrollStart, t.fScrollEnd);  // narrow content bounces inside its box
    EXPECT_EQ(t.fLoopsLeft, 2);
    std::vector<int32_t> directions{t.fDirection};
    int32_t steps = 0;
    while (TPageDepot_IsTimerScheduled(fDepot, TPageDepot_Marquee(fDepot, TPageEditor_MarqueeRecord(fEditor, marquee)).fTimer) &&
           steps++ < 100) {
        Pass(10);
        if (TimerOf(marquee).fDirection != directions.back()) directions.push_back(TimerOf(marquee).fDirection);
    }
    EXPECT_EQ(directions, (std::vector<int32_t>{119, 82}));  // reversed once
    EXPECT_EQ(TimerOf(marquee).fLoopsLeft, 0);
    EXPECT_EQ(Box(marquee).fX, t.fScrollEnd);  // left to right at the end: its far limit
    Pass(1000);
    EXPECT_EQ(Box(marquee).fX, t.fScrollEnd);
}

TEST_F(PageTimerTest, AMarqueeThatStaysInsideItsBoxByItsBehaviourDoesNotMove)
{
    ASSERT_NE(Show("<html><body><marquee scrollamount=5 scrolldelay=10>ab</marquee></body></html>"), nullptr);
    const tova_pix marquee = Marquees().at(0);
    const tova_pix item = TPageEditor_ElementMarquee(fEditor, marquee);
    // Behaviour 187 with content narrower than the box: both limits at its natural place.
    TPageEditor_EditAs<TEditorMarquee>(fEditor, item, [](TEditorMarquee* m) { m->fMarquee.fWords[TOVA_EDITOR_MARQUEE_STYLE] = 187; });
    const tova_pix record = TPageEditor_MarqueeRecord(fEditor, marquee);
    TPageDepot_UnscheduleTimer(fDepot, TPageDepot_Marquee(fDepot, record).fTimer);
    TPageDepot_UpdateMarquee(fDepot, record, TOVA_MARQUEE_UPDATE_FORMAT);
    const TPageEditorMarqueeBox box = Box(marquee);
    EXPECT_EQ(TimerOf(marquee).fScrollStart, box.fLeft);
    EXPECT_EQ(TimerOf(marquee).fScrollEnd, box.fLeft);
    for (int32_t i = 0; i < 5; ++i) {
        Pass(10);
        EXPECT_EQ(Box(marquee).fX, box.fLeft);
    }
}

// A step as long as the largest amount a marquee can have takes the content
// straight to the limit it moves toward, never past it, in each direction.
TEST_F(PageTimerTest, AMarqueeOfTheLargestAmountStepsFromLimitToLimit)
{
    const char* const marquees[] = {
        "<marquee scrollamount=2147483647 scrolldelay=10>ab</marquee>",
        "<marquee direction=right scrollamount=2147483647 scrolldelay=10>ab</marquee>",
        "<marquee behavior=alternate scrollamount=2147483647 scrolldelay=10>ab</marquee>",
        "<marquee behavior=alternate direction=right scrollamount=2147483647 scrolldelay=10>ab</marquee>",
    };
    for (const char* html : marquees) {
        SCOPED_TRACE(html);
        ASSERT_NE(Show((std::string("<html><body>") + html + "</body></html>").c_str()), nullptr);
        const tova_pix marquee = Marquees().at(0);
        const TPageMarqueeTimer t = TimerOf(marquee);
        ASSERT_LE(t.fScrollStart, t.fScrollEnd);
        for (int32_t step = 0; step < 6; ++step) {
            Pass(10);
            const int32_t x = Box(marquee).fX;
            EXPECT_TRUE(x == t.fScrollStart || x == t.fScrollEnd) << "step " << step << ": " << x;
        }
    }
}

// While a host dialog answers a command the main loop runs the safe step:
// the page's timers go on (the text still blinks and is redrawn), but no
// page changes under the command, not even for a load that is due.
TEST_F(PageTimerTest, TheSafeStepRunsThePagesTimersButChangesNoPage)
{
    ASSERT_NE(Show("<html><body><p><blink>blinking words</blink></p></body></html>"), nullptr);
    fInvalidation = {};
    TovaTestClock::Advance(800);
    (void)TBrowser_AllSafeProgress(&fBrowser);
    EXPECT_TRUE(fDepot->fFlag & TOVA_DEPOT_BLINK_PHASE);
    EXPECT_EQ(fInvalidation.fRects.size(), 1u);
    EXPECT_EQ(fInvalidation.fUpdates, 1) << "the display is updated after the step";
    EXPECT_EQ(fRoot->fPaintHoldCount, 0);
    EXPECT_FALSE(fRoot->fPage.fFlags & TOVA_PANE_IN_STEP);
    EXPECT_FALSE(fBrowser.fBrowserFlag & TOVA_BROWSER_IN_PROGRESS);

    TContent* shown = fRoot->fPageContent;
    ASSERT_EQ(TBrowserPane_LoadBlank(fRoot, tova_handle_nil, 0), 1);
    TContent* due = TBrowserPane_NextContent(fRoot);
    for (int32_t i = 0; i < 4; ++i)
        (void)TBrowser_AllSafeProgress(&fBrowser);
    EXPECT_EQ(fRoot->fPageContent, shown);
    EXPECT_EQ(TBrowserPane_NextContent(fRoot), due);
    for (int32_t i = 0; i < 20 && TBrowser_WindowProgress(&fBrowser, fWindow) == 0; ++i) {
    }
    EXPECT_EQ(fRoot->fPageContent, due) << "the normal step switches";
    TakeNotices();
}

}  // namespace
