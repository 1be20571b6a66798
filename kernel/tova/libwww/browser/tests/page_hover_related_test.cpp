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
    bool operator==(const Heard&) const = default;
};
std::vector<Heard> gHeard;

void Record(TPageDepot*, tova_pix, TPageListener*, TPageEventRecord* event)
{
    gHeard.push_back({event->fTarget, event->fEventType->fID, tova_pix(uint32_t(event->fWords[TOVA_PAGEEVENT_WORD_RELATED]))});
}

class PageHoverRelatedTest : public PageEventsTest {
protected:
    void Listen(tova_pix target)
    {
        for (const int32_t type : {TOVA_PAGEEVENT_TYPEID_MOUSEOVER, TOVA_PAGEEVENT_TYPEID_MOUSEOUT}) {
            const tova_pix listener = TPageDepot_NewCallbackListener(Depot(), type, 0, Record, nullptr, 0);
            ASSERT_NE(listener, tova_pix_nil);
            TPageDepot_AddListener(Depot(), target, listener);
        }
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

}  // namespace
