// A page's click script on a check box or radio button is chained behind
// the box's own listener, so that the script reads the state the click gave.
#include <string>
#include <vector>

#include "tova/libwww/browser/tests/served_page_support.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/layout/tova_htmlpmaker_items.h"

namespace {

class FormClickScriptTest : public ServedPageTest {
protected:
    // The target of the first focus target that holds a listener of the kind.
    tova_pix TargetWith(int32_t kind)
    {
        TPageDepot* depot = Depot();
        for (int32_t i = 0;; ++i) {
            const tova_pix target = TPageDepot_FocusTargetAt(depot, i);
            if (!target) return tova_pix_nil;
            if (TPageDepot_FindListener(depot, target, tova_pix_nil, kind)) return target;
        }
    }
    // A listener of kind 7 (the page's script) for the event, put first on the target.
    tova_pix PutScriptFirst(tova_pix target, int32_t event)
    {
        TPageDepot* depot = Depot();
        const tova_pix script = TPageDepot_NewDOMListener(depot, event, nullptr, 0, 0, 0);
        if (!script) return tova_pix_nil;
        auto* r = static_cast<TPageListener*>(TTree_LockItem(&depot->fTree, script));
        r->fEventListenerType = TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT;
        TTree_UnlockItem(&depot->fTree, script);
        TTree_ChainChildBefore(&depot->fTree, target, TTree_FirstChild(&depot->fTree, target), script);
        return script;
    }
    std::vector<tova_pix> Listeners(tova_pix target)
    {
        std::vector<tova_pix> out;
        TPageDepot* depot = Depot();
        for (tova_pix p = TTree_FirstChild(&depot->fTree, target); p; p = TTree_Next(&depot->fTree, p))
            out.push_back(p);
        return out;
    }
};

// On a shown check box and radio button: a click script put before the box's
// own listener ends up last, the others keeping their order; a script of
// another event stays where it was; a click script already last, or a
// target without one, is left as it is.
TEST_F(FormClickScriptTest, AClickScriptAlreadyOnABoxIsChainedBehindItsOwnListener)
{
    TovaTestPageServer server(TovaTestPageServer::Pages{
        {"/f", "<html><body><form><input type=checkbox name=c><input type=radio name=r></form></body></html>"}});
    ASSERT_TRUE(Show(server, "/f"));
    TPageDepot* depot = Depot();
    for (const int32_t kind : {TOVA_PAGEEVENT_LISTENER_TYPE_CHECKBOX, TOVA_PAGEEVENT_LISTENER_TYPE_RADIO}) {
        SCOPED_TRACE(kind);
        const tova_pix target = TargetWith(kind);
        ASSERT_NE(target, tova_pix_nil);
        const std::vector<tova_pix> own = Listeners(target);
        ASSERT_FALSE(own.empty());
        EXPECT_EQ(TPageDepot_FindListener(depot, target, tova_pix_nil, kind), own.front()) << "the box's own first";

        THTMLPageMaker_ChainClickScriptLast(depot, target);
        EXPECT_EQ(Listeners(target), own) << "no script: nothing moves";

        const tova_pix other = PutScriptFirst(target, TOVA_PAGEEVENT_TYPEID_CLICK + 1);
        const tova_pix click = PutScriptFirst(target, TOVA_PAGEEVENT_TYPEID_CLICK);
        ASSERT_TRUE(other && click);
        THTMLPageMaker_ChainClickScriptLast(depot, target);
        std::vector<tova_pix> expected{other};
        expected.insert(expected.end(), own.begin(), own.end());
        expected.push_back(click);
        EXPECT_EQ(Listeners(target), expected);

        THTMLPageMaker_ChainClickScriptLast(depot, target);
        EXPECT_EQ(Listeners(target), expected) << "already last";
        TPageDepot_RemoveListener(depot, click);
        TPageDepot_RemoveListener(depot, other);
    }
}

}  // namespace
