// The pane window: what it paints from its page and when, and the scroll,
// mouse and form-control messages it turns into calls on the page.
#include "application/win32/hostlayer_Display.h"

#include "tova/libcodec/tests/codec_test_support.h"

#include <string>
#include <vector>

#include "platform/loop/cursor.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"

using namespace tova2;

namespace {

// One recorded call on the page. The numbers mean what the recording procedure puts there: offsets
// for by, a position for to, and kind, packed point and modifiers for mouse.
struct Call {
    std::string fName;
    int32_t fA = 0, fB = 0, fC = 0;
    TRect fRect{};
};
std::vector<Call> gCalls;
int gPage;  // the page the panes show
tova_bool gMouseEvents = 1;
int32_t gFocusMoves = 0;  // what the focus step answers

// Makes a parent window and one 200 by 300 pane that shows gPage, with host procedures that write
// what they are asked to gCalls. The procedures capture nothing, so their record and their answers
// are globals, which SetUp has to reset for each test.
class PaneWindowTest : public CodecTest {
protected:
    void SetUp() override
    {
        CodecTest::SetUp();
        gCalls.clear();
        gMouseEvents = 1;
        gFocusMoves = 0;
        fHost.fPane.fPaint = [](void*, void* core, plat::gfx::DrawContext* dc, const TRect* r) {
            EXPECT_EQ(core, &gPage);
            // A paint of the page draws through the display's procedures.
            Display_FillRect(nullptr, dc, r, 0x0000FF);
            gCalls.push_back({"paint", 0, 0, 0, *r});
        };
        fHost.fPane.fScrollBy = [](void*, void*, int32_t dx, int32_t dy) { gCalls.push_back({"by", dx, dy}); };
        fHost.fPane.fScrollTo = [](void*, void*, int32_t x, int32_t y) { gCalls.push_back({"to", x, y}); };
        // The two numbers differ so that a thumb message shows which axis it left alone: 7 stays
        // as x when the vertical bar moves, 9 as y when the horizontal one does.
        fHost.fPane.fScrollPosition = [](void*, void*, int32_t* x, int32_t* y) {
            *x = 7;
            *y = 9;
        };
        fHost.fPane.fFocusScroll = [](void*, void*, int32_t code) {
            gCalls.push_back({"focus", code});
            return gFocusMoves;
        };
        // The point is packed into one number, x = 3 and y = 4 giving 3004, which can be read back
        // while y is between 0 and 999.
        fHost.fPane.fMouse = [](void*, void*, int32_t kind, int32_t x, int32_t y, uint32_t modifiers) {
            gCalls.push_back({"mouse", kind, x * 1000 + y, int32_t(modifiers)});
        };
        fHost.fPane.fAction = [](void*, void*, uintptr_t input) { gCalls.push_back({"action", int32_t(input)}); };
        fHost.fPane.fMouseEvents = [](void*) { return gMouseEvents; };
        // 1 stands for gPage and 2 for a pane with any other page, so a test can tell whose resize
        // came.
        fHost.fPane.fResize = [](void*, void* core) { gCalls.push_back({"resize", core == &gPage ? 1 : 2}); };
        plat::WindowClassAdd("Tova2PaneTestParent", plat::WindowDefaultProcedure);
        plat::CreateInfo info;
        info.className = "Tova2PaneTestParent";
        info.rect = {0, 0, 240, 320};
        info.visible = true;
        fParent = plat::WindowCreate(info);
        Display_Initialize(&fHost, &fProcs, &fEmbed);
        fPane = Display_CreateChildPane(fParent, 200, 300);
        ASSERT_NE(fPane, nullptr);
        Display_AttachPane(fPane, &gPage);
    }
    void TearDown() override
    {
        // A test that destroys the pane itself must clear fPane or make a new one, or it would be
        // destroyed twice here. The pane goes before the display is closed, and the parent window
        // before its class is removed.
        if (fPane)
            Display_DestroyTopPane(fPane);
        Display_Finalize();
        plat::WindowDestroy(fParent);
        plat::WindowClassRemove("Tova2PaneTestParent");
        CodecTest::TearDown();
    }
    void Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        (void)plat::MessageSend(fPane->fWindow, message, wParam, lParam);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Call& c : gCalls)
            names.push_back(c.fName);
        return names;
    }
    // Reads the parent's surface, not the pane's bitmap, so a colour found here has been shown and
    // not merely painted.
    uint32_t Shown(int32_t x, int32_t y) const { return plat::gfx::WindowSurface(fParent)->pixel(x, y); }

    TDisplayHost fHost;
    TAWSDisplayProcs fProcs{};
    TAWSEmbedInterface fEmbed{};
    plat::WindowHandle fParent = plat::kNoWindow;
    CDisplayPane* fPane = nullptr;
};

TEST_F(PaneWindowTest, ARepaintPaintsWhatWaitsFromThePageAndShowsIt)
{
    // The four numbers are left, top, width and height, so b reaches from 150,250 to 160,260 and
    // the point 155,255 looked at below lies inside it.
    const TRect a{0, 0, 10, 10}, b{150, 250, 10, 10};
    Display_Invalidate(fPane, &a);
    Display_Invalidate(fPane, &b);
    EXPECT_TRUE(gCalls.empty()) << "nothing is painted before the repaint";
    Display_RepaintNow(fPane);
    ASSERT_EQ(Names(), (std::vector<std::string>{"paint", "paint"})) << "far apart rectangles are painted apart";
    EXPECT_EQ(gCalls[0].fRect.fX, 0);
    EXPECT_EQ(gCalls[1].fRect.fY, 250);
    EXPECT_EQ(Shown(5, 5), 0x0000FFu) << "painted from the page and shown";
    EXPECT_EQ(Shown(155, 255), 0x0000FFu);
    EXPECT_EQ(Shown(100, 100), 0xFFFFFFu) << "the rest stays as it was";
    EXPECT_EQ(fPane->fDirty.fWidth, 0) << "what the page paints is not counted as drawn";
    gCalls.clear();
    Display_RepaintNow(fPane);
    EXPECT_TRUE(gCalls.empty()) << "nothing waits any more";
}

TEST_F(PaneWindowTest, AnUnbufferedPanePaintsFromItsPage)
{
    Display_DestroyTopPane(fPane);
    Display_Finalize();
    // The setting is changed between Finalize and Initialize, with no pane alive, and the new pane
    // then has no bitmap to paint into.
    fHost.fBuffered = 0;
    Display_Initialize(&fHost, &fProcs, &fEmbed);
    fPane = Display_CreateChildPane(fParent, 200, 300);
    ASSERT_NE(fPane, nullptr);
    EXPECT_EQ(fPane->fBitmap, nullptr);
    Send(plat::msg::Paint);
    EXPECT_TRUE(gCalls.empty()) << "a pane that shows no page paints nothing";
    Display_AttachPane(fPane, &gPage);
    Send(plat::msg::Paint);
    ASSERT_EQ(Names(), std::vector<std::string>{"paint"});
    EXPECT_EQ(gCalls[0].fRect.fWidth, 200);
    EXPECT_EQ(Shown(50, 50), 0x0000FFu);
}

TEST_F(PaneWindowTest, APaneThatGoesLetsGoOfTheMouse)
{
    Send(plat::msg::LButtonDown, 0, 0);
    ASSERT_EQ(plat::PointerCaptureGet(), fPane->fWindow);
    Display_DestroyTopPane(fPane);
    fPane = nullptr;
    EXPECT_EQ(plat::PointerCaptureGet(), plat::kNoWindow);
}

TEST_F(PaneWindowTest, ManyRectanglesArePaintedAsTheirUnion)
{
    // The loop runs once more than the limit. The one-pixel squares lie on a diagonal, so their
    // union starts at 0 and is limit + 1 wide: i from 0 to 4, for example, would give 5 pixels.
    for (int32_t i = 0; i <= int32_t(kPane_PendingLimit); ++i) {
        const TRect r{i, i, 1, 1};
        Display_InvalidatePaneRect(fPane, &r);
    }
    Display_PaintPending(fPane);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].fRect.fWidth, int32_t(kPane_PendingLimit) + 1);
    gCalls.clear();
    const TRect r{3, 3, 2, 2};
    Display_InvalidatePaneRect(fPane, &r);
    Display_PaintPending(fPane);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].fRect.fWidth, 2) << "kept apart again after the repaint";
}

TEST_F(PaneWindowTest, ScrollBarSteps)
{
    namespace sb = plat::ui::sb;
    struct Row {
        bool vertical;
        uint16_t code;
        std::vector<std::string> names;
        int32_t a, b;  // of the scroll call
    };
    // A page step is the pane's size less one line step: 300 - 12 = 288 down and 200 - 20 = 180
    // across. A vertical line step asks the focus procedure before it scrolls and again after, a
    // page step only after, and the horizontal bar not at all. The first answer decides whether
    // the line step scrolls, as the last part of the test shows.
    const Row rows[] = {
        {true, sb::LineDown, {"focus", "by", "focus"}, 0, 12},
        {true, sb::LineUp, {"focus", "by", "focus"}, 0, -12},
        {true, sb::PageDown, {"by", "focus"}, 0, 288},
        {true, sb::PageUp, {"by", "focus"}, 0, -288},
        {true, sb::ThumbTrack, {"to"}, 7, 40},
        {true, sb::Top, {}, 0, 0},
        {false, sb::LineDown, {"by"}, 20, 0},
        {false, sb::LineUp, {"by"}, -20, 0},
        {false, sb::PageDown, {"by"}, 180, 0},
        {false, sb::ThumbPosition, {"to"}, 40, 9},
        {false, sb::EndScroll, {}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.code) + (row.vertical ? 100 : 0));
        gCalls.clear();
        Send(row.vertical ? plat::msg::VScroll : plat::msg::HScroll, row.code | (40u << 16));
        EXPECT_EQ(Names(), row.names);
        for (const Call& c : gCalls)
            if (c.fName == "by" || c.fName == "to") {
                EXPECT_EQ(c.fA, row.a);
                EXPECT_EQ(c.fB, row.b);
            }
    }
    // A line step that moved the focus scrolls nothing.
    gFocusMoves = 1;
    gCalls.clear();
    Send(plat::msg::VScroll, sb::LineDown);
    EXPECT_EQ(Names(), std::vector<std::string>{"focus"});
}

TEST_F(PaneWindowTest, TheMouseReachesThePageWhenThePreferenceIsOn)
{
    auto at = [](int32_t x, int32_t y) { return intptr_t(x | (y << 16)); };
    Send(plat::msg::LButtonDown, 0, at(3, 4));
    EXPECT_EQ(plat::PointerCaptureGet(), fPane->fWindow) << "a press captures the mouse";
    // Both moves are sent with wParam 0, so the 0x10 in the first one's modifiers comes from the
    // capture the press took, not from the message.
    Send(plat::msg::MouseMove, 0, at(5, 6));
    Send(plat::msg::LButtonUp, 0, at(5, 6));
    EXPECT_NE(plat::PointerCaptureGet(), fPane->fWindow);
    Send(plat::msg::MouseMove, 0, at(8, 9));
    ASSERT_EQ(gCalls.size(), 4u);
    EXPECT_EQ(gCalls[0].fA, 3);
    EXPECT_EQ(gCalls[0].fB, 3004);
    EXPECT_EQ(gCalls[1].fA, 5);
    EXPECT_EQ(gCalls[1].fC, 0x10) << "a move while captured drags";
    EXPECT_EQ(gCalls[2].fA, 4);
    EXPECT_EQ(gCalls[3].fC, 0) << "a plain move";

    // A double click: the second press's release is swallowed.
    gCalls.clear();
    // Of these four messages the page gets two, kinds 3 and 4 from the first press and its
    // release. The double click gives no call, and it must be remembered so that the release after
    // it gives none either.
    Send(plat::msg::LButtonDown, 0, at(1, 1));
    Send(plat::msg::LButtonUp, 0, at(1, 1));
    Send(plat::msg::LButtonDoubleClick, 0, at(1, 1));
    Send(plat::msg::LButtonUp, 0, at(1, 1));
    ASSERT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(gCalls[0].fA, 3);
    EXPECT_EQ(gCalls[1].fA, 4);

    gMouseEvents = 0;
    gCalls.clear();
    Send(plat::msg::LButtonDown, 0, at(1, 1));
    Send(plat::msg::LButtonUp, 0, at(1, 1));
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(PaneWindowTest, FormControlNoticesBecomeActions)
{
    plat::CreateInfo info;
    info.className = "Tova2PaneTestParent";
    info.parent = fPane->fWindow;
    info.rect = {0, 0, 10, 10};
    const plat::WindowHandle control = plat::WindowCreate(info);
    const plat::WindowHandle bare = plat::WindowCreate(info);
    // The user data is what the action carries as its input. The window called bare has none, so a
    // code that counts for control gives nothing for it.
    plat::WindowSetUserData(control, 42);
    struct Row {
        plat::WindowHandle control;
        uint32_t code;
        int actions;
    };
    const Row rows[] = {{control, 0, 1}, {control, 1, 1}, {control, 256, 1}, {control, 2, 0}, {bare, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        gCalls.clear();
        // The notice code is in the high half of wParam and the control's handle in lParam.
        Send(plat::msg::Command, uintptr_t(row.code) << 16, intptr_t(row.control));
        ASSERT_EQ(int(gCalls.size()), row.actions);
        if (row.actions) {
            EXPECT_EQ(gCalls[0].fA, 42);
        }
    }
}

// Columns "100,*" and rows "50%,*" with 4-pixel borders: the first column
// coloured, the second row not to be resized.
std::vector<int32_t> FrameSchema()
{
    // Four leading words, then seven for each column and seven for each row, 32 in all. The 1 in
    // the fourth word of the last entry is what keeps the second row from being resized.
    std::vector<int32_t> words = {0, 2, 2, 4};
    words.insert(words.end(), {100, TOVA_FRAMESIZE_PIXELS, 0x123456, 0, 1, 0, 0});
    words.insert(words.end(), {1, TOVA_FRAMESIZE_RELATIVE, 0x654321, 0, 0, 0, 0});
    words.insert(words.end(), {50, TOVA_FRAMESIZE_PERCENT, 0, 0, 0, 0, 0});
    words.insert(words.end(), {1, TOVA_FRAMESIZE_RELATIVE, 0, 1, 0, 0, 0});
    return words;
}

// Splits the pane into four cells, numbered row by row: fCells[1] is right of fCells[0] and
// fCells[2] below it.
class FrameSetTest : public PaneWindowTest {
protected:
    void SetUp() override
    {
        PaneWindowTest::SetUp();
        fWords = FrameSchema();
        ASSERT_EQ(Display_CreateFramePanes(nullptr, 0, fPane, reinterpret_cast<TFrameSetSchema*>(fWords.data()),
                                           fCells),
                  4);
    }
    plat::Rect At(int i) const { return plat::WindowGetRect(fCells[i]->fWindow); }
    TFrameSetSchema* Schema() const { return reinterpret_cast<TFrameSetSchema*>(fPane->fSchema.data()); }
    // The casts cut each coordinate to 16 bits, so a negative x does not spill into the half that
    // holds y.
    static intptr_t Point(int32_t x, int32_t y) { return intptr_t(uint16_t(x) | (uint32_t(uint16_t(y)) << 16)); }
    std::vector<int32_t> fWords;
    CDisplayPane* fCells[4] = {};
};

TEST_F(FrameSetTest, CellsAndBarsTakeTheirPlaces)
{
    const plat::Rect a = At(0), b = At(1), c = At(2);
    EXPECT_EQ(a.left, 0);
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(b.left, a.right + 4) << "the border lies between the columns";
    EXPECT_EQ(c.top, a.bottom + 4);
    EXPECT_EQ(b.right, 200);
    EXPECT_EQ(c.bottom, 300);
    CFrameSplitter* v = fCells[0]->fVerticalBar;
    CFrameSplitter* h = fCells[0]->fHorizontalBar;
    ASSERT_NE(v, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(fCells[1]->fVerticalBar, nullptr) << "none after the last column";
    EXPECT_EQ(fCells[2]->fHorizontalBar, nullptr) << "none below the last row";
    // A bar belongs to the cell before it. The vertical bar is 4 longer than its cell and so
    // covers the crossing of the borders; the horizontal bar ends at the cell's right edge, so the
    // two do not overlap.
    const plat::Rect vr = plat::WindowGetRect(v->fWindow), hr = plat::WindowGetRect(h->fWindow);
    EXPECT_EQ(vr.left, a.right);
    EXPECT_EQ(vr.width(), 4);
    EXPECT_EQ(vr.height(), a.height() + 4);
    EXPECT_EQ(hr.top, a.bottom);
    EXPECT_EQ(hr.width(), a.width());
    EXPECT_TRUE(v->fEdges);
    EXPECT_EQ(v->fColor, 0x123456u) << "the colour of the column before it";
    EXPECT_FALSE(v->fFixed);
    EXPECT_FALSE(h->fEdges);
    EXPECT_EQ(h->fColor, 0xFFFFFFu);
    EXPECT_TRUE(h->fFixed) << "a neighbour may not be resized";
    // The bar draws its colour with a raised edge.
    (void)plat::MessageSend(v->fWindow, plat::msg::Paint, 0, 0);
    EXPECT_EQ(Shown(vr.left, 10), 0xC0C0C0u);
    EXPECT_EQ(Shown(vr.left + 2, 10), 0x808080u);
}

TEST_F(FrameSetTest, DraggingABarMovesBothNeighboursButNeverToNothing)
{
    CFrameSplitter* v = fCells[0]->fVerticalBar;
    const int32_t width0 = At(0).width();
    Send(plat::msg::LButtonDown, 0, 0);  // to the pane, not the bar
    gCalls.clear();
    (void)plat::MessageSend(v->fWindow, plat::msg::LButtonDown, 0, Point(1, 1));
    EXPECT_EQ(Schema()->fFixed, 1) << "the drag mark";
    (void)plat::MessageSend(v->fWindow, plat::msg::MouseMove, 0, Point(11, 1));
    // From x = 1 to x = 11 is ten pixels, which the first column gains; the second begins one
    // border after it as before.
    EXPECT_EQ(At(0).width(), width0 + 10);
    EXPECT_EQ(At(1).left, At(0).right + 4);
    EXPECT_FALSE(gCalls.empty()) << "the frames' pages are laid out again";
    const plat::Rect before = At(1);
    (void)plat::MessageSend(v->fWindow, plat::msg::MouseMove, 0, Point(500, 1));
    // A move too far is refused as a whole, not cut to the largest that fits: the column stays
    // where the last good move put it.
    EXPECT_EQ(At(1).left, before.left) << "the second column would vanish";
    (void)plat::MessageSend(v->fWindow, plat::msg::LButtonUp, 0, Point(500, 1));
    EXPECT_EQ(Schema()->fFixed, 0);
    EXPECT_NE(plat::PointerCaptureGet(), v->fWindow);

    // A fixed bar does not move.
    CFrameSplitter* h = fCells[0]->fHorizontalBar;
    const int32_t height0 = At(0).height();
    (void)plat::MessageSend(h->fWindow, plat::msg::LButtonDown, 0, Point(1, 1));
    (void)plat::MessageSend(h->fWindow, plat::msg::MouseMove, 0, Point(1, 20));
    EXPECT_EQ(At(0).height(), height0);
}

TEST_F(FrameSetTest, ACellThatGoesEndsTheFrameSet)
{
    Display_DestroyPane(fCells[3]);
    // With one cell gone the schema no longer fits, so the pane drops its cell list and schema
    // together. The three other panes live on as its children, and a later layout must cope with
    // the empty lists.
    EXPECT_TRUE(fPane->fCells.empty());
    EXPECT_TRUE(fPane->fSchema.empty());
    EXPECT_EQ(fPane->fChildren.size(), 3u);
    Display_LayoutFrames(fPane, 200, 300, 1);  // nothing left to place
}

TEST_F(FrameSetTest, LayingOutResizesThePageAndItsInlineFrames)
{
    const TRect r{5, 5, 20, 10};
    plat::WindowHandle outer = plat::kNoWindow;
    CDisplayPane* inline_pane = nullptr;
    ASSERT_EQ(Display_CreateSubWindow(nullptr, fCells[0], &r, &outer, &inline_pane), 1);
    Display_AttachPane(inline_pane, &gCalls);  // another page
    gCalls.clear();
    Display_LayoutFrames(fCells[0], 50, 50, 0);
    ASSERT_EQ(gCalls.size(), 1u) << "the cell shows no page; its inline frame does";
    EXPECT_EQ(gCalls[0].fA, 2);
    gCalls.clear();
    Display_LayoutFrames(fPane, 200, 300, 0);
    EXPECT_EQ(gCalls.front().fA, 1) << "the frame set's own page first";
    gCalls.clear();
    // The last argument 1 leaves out the resize of the pane that is laid out, but the walk still
    // goes down through the cells to the inline frame, which gives the single call.
    Display_LayoutFrames(fPane, 200, 300, 1);
    EXPECT_EQ(gCalls.size(), 1u) << "skipping the resize skips only the pane's own";
}

}  // namespace
