// An element that leaves the document keeps its layout item and event
// target for the scripts that hold them, but the target is detached: its
// clicks reach no listener while it is out, the layout tree forgets it as
// the element under the pointer, and it loses its hover and press states.
// Put back, it takes events again.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_editor_mutation.h"

namespace {

class PageChangeDetachTest : public PageEventsTest {
protected:
    uint32_t TargetFlags(tova_pix target) { return TPageDepot_ReadEventTarget(Depot(), target).fFlag; }
    uint16_t ElementFlags(tova_pix layout) { return TPageEditor_Read(Editor(), layout, &TEditorElement::fElementFlag); }
};

TEST_F(PageChangeDetachTest, ARemovedElementIsDetachedAndTakesEventsWhenPutBack)
{
    ASSERT_TRUE(Load("<html><body><div id=box><p id=a>press here</p></div><p>after</p></body></html>"));
    Settle();
    const tova_pix layout = LayoutOf("a");
    const tova_pix target = TargetOf("a");
    ASSERT_NE(target, tova_pix_nil);
    ASSERT_TRUE(ListenForClicks(Depot(), target));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("a", &x, &y));
    TPageEditor_TrackPointerElement(Editor(), x, y);
    ASSERT_EQ(Editor()->fPointerElement, layout);
    TPageEditor_EditAs<TEditorElement>(Editor(), layout, [](TEditorElement* el) { el->fElementFlag |= 0x6; });
    (void)TakeFocusEvents();
    (void)TPageDepot_SendElementEvent(Depot(), uintptr_t(layout), kClick);
    ASSERT_EQ(Clicks(target), 1) << "an event sent to it in the document reaches its listener";

    // Worked off at once, before the step that prunes what no script holds.
    const tova_pix a = ById("a");
    const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
    ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), ById("box"), a, a, 0), 0);
    ASSERT_EQ(THTMLPageMaker_WorkOffChanges(Maker(fRoot)), 0);
    EXPECT_NE(Maker(fRoot)->fInPlaceChanges, in_place);
    EXPECT_EQ(THTMLPageMaker_LayoutItemOf(Maker(fRoot), a), layout) << "the scripts' element keeps its item";
    EXPECT_NE(TargetFlags(target) & TOVA_EVENTTARGET_DETACHED, 0u);
    EXPECT_EQ(Editor()->fPointerElement, tova_pix_nil);
    EXPECT_EQ(ElementFlags(layout) & 0xF, 0) << "no hover or press state stays";
    // An event aimed at it stops there, before any listener.
    (void)TPageDepot_SendElementEvent(Depot(), uintptr_t(layout), kClick);
    EXPECT_EQ(Clicks(target), 0);

    ASSERT_EQ(TNetDoc_InsertNodes(Doc(), ById("box"), tova_pix_nil, a, a, 0), 0);
    Settle();
    EXPECT_EQ(TargetFlags(target) & TOVA_EVENTTARGET_DETACHED, 0u);
    ASSERT_TRUE(Middle("a", &x, &y));
    Click(x, y);
    EXPECT_EQ(Clicks(target), 1);
}

// Made again in place (its style changed), an element is never left detached.
TEST_F(PageChangeDetachTest, AnElementMadeAgainInPlaceStillTakesClicks)
{
    ASSERT_TRUE(Load("<html><body><p id=a>press here</p><p>after</p></body></html>"));
    Settle();
    const tova_pix target = TargetOf("a");
    ASSERT_TRUE(ListenForClicks(Depot(), target));
    const uint32_t in_place = Maker(fRoot)->fInPlaceChanges;
    ASSERT_EQ(SetAttr(ById("a"), "style", "float:left"), 0);
    Settle();
    EXPECT_NE(Maker(fRoot)->fInPlaceChanges, in_place);
    (void)TakeFocusEvents();
    int32_t x = 0, y = 0;
    ASSERT_TRUE(Middle("a", &x, &y));
    Click(x, y);
    EXPECT_EQ(Clicks(target), 1);
}

}  // namespace
