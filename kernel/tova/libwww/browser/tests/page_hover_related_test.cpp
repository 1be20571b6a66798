// The hover moving from one element to another: the element left hears
// "mouseout" naming the one entered as its related element, the one
// entered "mouseover" naming the one left; moving onto or off the page
// names none.
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"

namespace {

struct Heard {
    uintptr_t fTarget;
    int32_t fType;
    tova_pix fRelated;
    const TPageDepot* fDepot = nullptr;  // the page it was heard in; nil: not compared
    bool operator==(const Heard& other) const
    {
        return fTarget == other.fTarget && fType == other.fType && fRelated == other.fRelated &&
               (!fDepot || !other.fDepot || fDepot == other.fDepot);
    }
};
std::vector<Heard> gHeard;

void Record(TPageDepot* depot, tova_pix, TPageListener*, TPageEventRecord* event)
{
    gHeard.push_back(
        {event->fTarget, event->fEventType->fID, tova_pix(uint32_t(event->fWords[TOVA_PAGEEVENT_WORD_RELATED])), depot});
}

class PageHoverRelatedTest : public PageEventsTest {
protected:
    void Listen(tova_pix target, TPageDepot* depot = nullptr)
    {
        if (depot == nullptr) depot = Depot();
        for (const int32_t type : {TOVA_PAGEEVENT_TYPEID_MOUSEOVER, TOVA_PAGEEVENT_TYPEID_MOUSEOUT}) {
            const tova_pix listener = TPageDepot_NewCallbackListener(depot, type, 0, Record, nullptr, 0);
            ASSERT_NE(listener, tova_pix_nil);
            TPageDepot_AddListener(depot, target, listener);
        }
    }
    // A page of the paragraph a and a frame whose page holds one paragraph:
    // the frame's pane and the paragraph's element.
    void LoadFrame(TBrowserPane** out_frame, tova_pix* out_paragraph)
    {
        ASSERT_TRUE(Load("<html><body><p id=a>outside</p><iframe width=100 height=50></iframe></body></html>"));
        Settle();
        TBrowserPane* frame = fRoot->fFirstChild;
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(LoadPageText(frame, "<html><body><p>inside</p></body></html>"));
        Proceed();
        TPageLayout* layout = TBrowserPane_PageLayout(frame);
        ASSERT_NE(layout, nullptr);
        TPageEditor* inner = &layout->fEditor;
        // The frame's one paragraph is its body's first element.
        tova_pix in = tova_pix_nil;
        for (tova_pix at = inner->fElementRoot; at; at = TTree_FirstChild(&inner->fTree, at))
            if (TPageEditor_ItemTypeID(inner, at) == TOVA_EDITOR_TYPEID_ELEMENT) in = at;
        ASSERT_NE(in, tova_pix_nil);
        *out_frame = frame;
        *out_paragraph = in;
    }
};

TEST_F(PageHoverRelatedTest, EachHoverEventNamesTheOtherElement)
{
    ASSERT_TRUE(Load("<html><body><p id=a>first</p><p id=b>second</p></body></html>"));
    Settle();
    const tova_pix a = LayoutOf("a"), b = LayoutOf("b");
    Listen(TargetOf("a"));
    Listen(TargetOf("b"));
    gHeard.clear();
    TPageEditor_Hover(Editor(), a);
    TPageEditor_Hover(Editor(), a);  // no move: nothing heard
    TPageEditor_Hover(Editor(), b);
    TPageEditor_Hover(Editor(), tova_pix_nil);
    Proceed();
    constexpr int32_t kOver = TOVA_PAGEEVENT_TYPEID_MOUSEOVER, kOut = TOVA_PAGEEVENT_TYPEID_MOUSEOUT;
    const std::vector<Heard> expected = {{a, kOver, tova_pix_nil}, {a, kOut, b}, {b, kOver, a}, {b, kOut, tova_pix_nil}};
    EXPECT_EQ(gHeard, expected);
}

// The window keeps the pane the hover is in: moving into a frame, the
// element left in the page around it hears "mouseout" in its own pane,
// and the frame's element the same when the pointer comes back; neither
// names the other, which lies in another page.
TEST_F(PageHoverRelatedTest, TheElementLeftInAnotherPaneHearsItsMouseOut)
{
    TBrowserPane* frame = nullptr;
    tova_pix in = tova_pix_nil;
    ASSERT_NO_FATAL_FAILURE(LoadFrame(&frame, &in));
    TPageEditor* inner = &TBrowserPane_PageLayout(frame)->fEditor;
    TPageDepot* frame_depot = TBrowserPane_PageDepot(frame);
    ASSERT_NE(frame_depot, nullptr);
    const tova_pix a = LayoutOf("a");
    Listen(TargetOf("a"));
    const tova_pix in_target = TPageEditor_ElementEventTarget(inner, in, TPageEditor_Read(inner, in, &TEditorElement::fDocNode));
    ASSERT_NE(in_target, tova_pix_nil);
    Listen(in_target, frame_depot);
    gHeard.clear();
    TPageEditor_Hover(Editor(), a);
    TPageEditor_Hover(inner, in);
    TPageEditor_Hover(Editor(), a);
    Proceed();
    constexpr int32_t kOver = TOVA_PAGEEVENT_TYPEID_MOUSEOVER, kOut = TOVA_PAGEEVENT_TYPEID_MOUSEOUT;
    TPageDepot* outer = Depot();
    const std::vector<Heard> expected = {{a, kOver, tova_pix_nil, outer}, {a, kOut, tova_pix_nil, outer},
                                         {in, kOver, tova_pix_nil, frame_depot}, {in, kOut, tova_pix_nil, frame_depot},
                                         {a, kOver, tova_pix_nil, outer}};
    EXPECT_EQ(gHeard, expected);
}

// A frame that goes while the pointer is over it leaves the window no
// hover in it: the pane is no longer there to be told of the move.
TEST_F(PageHoverRelatedTest, AFrameThatWentHoldsTheHoverNoLonger)
{
    TBrowserPane* frame = nullptr;
    tova_pix in = tova_pix_nil;
    ASSERT_NO_FATAL_FAILURE(LoadFrame(&frame, &in));
    TPageEditor_Hover(&TBrowserPane_PageLayout(frame)->fEditor, in);
    ASSERT_EQ(fWindow->fHoverPane, frame);
    ASSERT_TRUE(Load("<html><body><p id=a>no frame now</p></body></html>"));
    Settle();
    ASSERT_EQ(fRoot->fFirstChild, nullptr);
    EXPECT_EQ(fWindow->fHoverPane, nullptr);
    Listen(TargetOf("a"));
    gHeard.clear();
    TPageEditor_Hover(Editor(), LayoutOf("a"));
    Proceed();
    const std::vector<Heard> expected = {{LayoutOf("a"), TOVA_PAGEEVENT_TYPEID_MOUSEOVER, tova_pix_nil, Depot()}};
    EXPECT_EQ(gHeard, expected);
}

}  // namespace
