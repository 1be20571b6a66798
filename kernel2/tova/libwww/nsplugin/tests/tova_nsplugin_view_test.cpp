// Where instances show on a laid-out page: the rectangle of their embed box
// as the view sees it, their windows hidden when a scroll takes the box out
// of view, and the instance behind an element's box.
#include "tova/libwww/layout/tests/tova_editor_draw_fixture.h"

#include "tova/libwww/layout/tova_editor_embed.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"

namespace {

// A page with one embed box is laid out by hand and tied to an unstarted plug-in instance, and the
// tests check what the registry works out from that tie. The layout item set on the instance leads
// to its rectangle in the view, and so to redrawing it and hiding its window. The number stored in
// the embed item leads back from an element to the instance. Calls that show or hide a window are
// collected in a global list, which SetUp empties. The last test checks which browser windows
// reload when plug-ins change.
std::vector<std::pair<intptr_t, bool>> gShown;
void ShowWindow(intptr_t window, tova_bool show) { gShown.emplace_back(window, show != 0); }
// Only showing is needed: the instance is never started, so no window is made, resized or
// released.
const TNSPluginEmbedProcs kEmbed{nullptr, ShowWindow, nullptr, nullptr, nullptr};

// Adds a registry, one waiting instance and its embed box to the drawing fixture's page.
class NSPluginViewTest : public EditorDrawTest {
protected:
    void SetUp() override
    {
        EditorDrawTest::SetUp();
        gShown.clear();
        ASSERT_TRUE(TNSPlugin_Initialize(&fRegistry, &fBrowser));
        TNSPlugin_SetEmbedProcs(&kEmbed);
        // An instance without a type waits under the uncertain class.
        TNSPluginEmbedParams params{};
        params.fWidth = 40;
        params.fHeight = 30;
        // The instance must exist before the box, because the embed item stores the instance's
        // number when it is made.
        ASSERT_EQ(TNSPlugin_NewInstance(&fRegistry, fPane.get(), &params, &fInstance), TOVA_E_OK);
        fBlock = Block(fRoot, TRect{10, 100, 200, 60});
        fPara = Paragraph(fBlock, 5, 20, 190);
        fInline = NewInline(fRootInline, 0);
        fEmbed = TPageEditor_NewEmbed(E(), fPara, tova_pix_nil, fInline, uint32_t(fInstance));
        ASSERT_TRUE(fEmbed);
        Edit<TEditorEmbedItem>(fEmbed, [](TEditorEmbedItem* r) {
            r->fReplaced.fRect[0] = 7;
            r->fReplaced.fRect[1] = 3;
            r->fReplaced.fRect[2] = 40;
            r->fReplaced.fRect[3] = 30;
        });
        // The inline points at the embed item. TNSPlugin_ElementInstance gets from an element to
        // its box this way.
        Edit<TEditorInlineItem>(fInline, [&](TEditorInlineItem* r) { r->fParaItem = fEmbed; });
        // The link in the other direction, from instance to box. Without it the instance has no
        // rectangle.
        TNSPlugin_SetInstanceLayoutItem(&fRegistry, fInstance, fEmbed);
    }
    void TearDown() override
    {
        // The instance goes before its registry, and the fixture that owns the pane and layout
        // goes last.
        TNSPlugin_DestroyInstance(&fRegistry, fInstance);
        TNSPlugin_SetEmbedProcs(nullptr);
        TNSPlugin_Finalize(&fRegistry);
        EditorDrawTest::TearDown();
    }
    TRect Rect()
    {
        TRect rect;
        TNSPlugin_InstanceRect(&fRegistry, fInstance, &rect);
        return rect;
    }

    TBrowser fBrowser{};
    TNSPlugin fRegistry{};
    tova_pix fInstance = tova_pix_nil, fBlock = tova_pix_nil, fPara = tova_pix_nil, fInline = tova_pix_nil;
    tova_pix fEmbed = tova_pix_nil;
};

TEST_F(NSPluginViewTest, TheInstanceRectangleIsItsBoxInTheViewLessTheScroll)
{
    // Block at (10, 100), paragraph at (5, 20) in it, the box at (7, 3).
    const TRect at_top = Rect();
    // The offsets add up through the nesting: 10 + 5 + 7 = 22 across and 100 + 20 + 3 = 123 down.
    EXPECT_EQ(at_top.fX, 22);
    EXPECT_EQ(at_top.fY, 123);
    EXPECT_EQ(at_top.fWidth, 40);
    EXPECT_EQ(at_top.fHeight, 30);
    L().fScrollX = 4;
    L().fScrollY = 50;
    const TRect scrolled = Rect();
    // The scroll is taken off: 22 - 4 = 18 and 123 - 50 = 73.
    EXPECT_EQ(scrolled.fX, 18);
    EXPECT_EQ(scrolled.fY, 73);

    // Cleared first, so that the flag seen below can only come from the invalidation.
    fPane->fPaneFlag &= ~TOVA_PANE_NEEDS_UPDATE;
    TNSPlugin_InvalidateInstance(&fRegistry, fInstance);
    EXPECT_TRUE(fPane->fPaneFlag & TOVA_PANE_NEEDS_UPDATE);

    // Without a layout item the rectangle is empty, and invalidating the instance leaves the pane
    // alone.
    TNSPlugin_SetInstanceLayoutItem(&fRegistry, fInstance, tova_pix_nil);
    const TRect none = Rect();
    EXPECT_TRUE(TRect_IsEmpty(&none));
    fPane->fPaneFlag &= ~TOVA_PANE_NEEDS_UPDATE;
    TNSPlugin_InvalidateInstance(&fRegistry, fInstance);
    EXPECT_FALSE(fPane->fPaneFlag & TOVA_PANE_NEEDS_UPDATE) << "nothing to redraw";
}

TEST_F(NSPluginViewTest, AScrollThatTakesTheBoxOutOfViewHidesItsWindow)
{
    // Sets the flag by hand, since no real window was ever shown.
    TNSPlugin_MarkWindowShown(&fRegistry, fInstance);
    L().fScrollY = 100;  // the box still meets the view
    TNSPlugin_HideHiddenWindows(&fRegistry, fPane.get());
    EXPECT_TRUE(gShown.empty());
    EXPECT_TRUE(TNSPlugin_ReadInstance(&fRegistry, fInstance).fFlags & TOVA_NSPLUGIN_WINDOW_SHOWN);

    // The box covers rows 123 to 152, so at a scroll of 153 its lower edge lies exactly on the top
    // of the view and nothing of it is left.
    L().fScrollY = 153;  // its last row went above the view
    TNSPlugin_HideHiddenWindows(&fRegistry, fPane.get());
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_FALSE(gShown[0].second);
    EXPECT_FALSE(TNSPlugin_ReadInstance(&fRegistry, fInstance).fFlags & TOVA_NSPLUGIN_WINDOW_SHOWN);

    // Another pane's windows are not its to hide.
    TNSPlugin_MarkWindowShown(&fRegistry, fInstance);
    auto other = std::make_unique<TBrowserPane>();
    std::memset(static_cast<void*>(other.get()), 0, sizeof(TBrowserPane));
    other->fPageLayout.fPane = other.get();
    // The box is still scrolled out of view, so the window stays marked as shown only because the
    // instance belongs to a different pane.
    TNSPlugin_HideHiddenWindows(&fRegistry, other.get());
    EXPECT_TRUE(TNSPlugin_ReadInstance(&fRegistry, fInstance).fFlags & TOVA_NSPLUGIN_WINDOW_SHOWN);
}

TEST_F(NSPluginViewTest, AnElementsEmbedBoxGivesItsInstance)
{
    // Goes from the inline to its embed item and reads the instance number there. An element
    // without such a box gives nil, as does a nil element.
    EXPECT_EQ(TNSPlugin_ElementInstance(E(), fInline), fInstance);
    EXPECT_EQ(TNSPlugin_ElementInstance(E(), fBlock), tova_pix_nil) << "not an inline";
    EXPECT_EQ(TNSPlugin_ElementInstance(E(), fRootInline), tova_pix_nil) << "an inline without an embed";
    EXPECT_EQ(TNSPlugin_ElementInstance(E(), tova_pix_nil), tova_pix_nil);
}

}  // namespace

namespace {

TEST_F(NSPluginViewTest, APluginChangeReloadsOnlyTheWindowsThatShowAnInstance)
{
    // A frame-set root shows its reload by dropping its abort mark.
    auto other = std::make_unique<TBrowserPane>();
    std::memset(static_cast<void*>(other.get()), 0, sizeof(TBrowserPane));
    TBrowserWindow other_window{};
    other_window.fRootPane = other.get();
    other->fWindow = &other_window;
    // Chains two windows in the browser's list: the first one's root pane holds the instance, the
    // second one's holds none.
    fWindow.fRootPane = fPane.get();
    fWindow.fNext = &other_window;
    fBrowser.fWindows.fFirst = &fWindow;
    const uint32_t marks = TOVA_PANE_FRAMESETS | TOVA_PANE_ABORT;
    fPane->fPaneFlag |= marks;
    other->fPaneFlag |= marks;
    TNSPlugin_ReloadWindowsWithPlugins(&fRegistry, tova_false);
    EXPECT_EQ(fPane->fPaneFlag & marks, marks) << "without the flag nothing reloads";
    TNSPlugin_ReloadWindowsWithPlugins(&fRegistry, tova_true);
    // The reload drops the abort mark and leaves the frame-set mark, so the exact value tells a
    // reload from flags that were merely cleared.
    EXPECT_EQ(fPane->fPaneFlag & marks, uint32_t(TOVA_PANE_FRAMESETS));
    EXPECT_EQ(other->fPaneFlag & marks, marks) << "shows no instance";
    // The second window is a local of this test, so the browser must not reach it through the list
    // during teardown.
    fBrowser.fWindows.fFirst = nullptr;
}

}  // namespace
