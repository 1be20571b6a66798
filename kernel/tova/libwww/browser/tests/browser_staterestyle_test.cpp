// A change of an element's hover, active or focus state reaches the page's
// styles through the depot's one state restyle, with the pseudo-class set of
// the element's new state; without the pane's style hook nothing restyles.
#include <vector>

#include "tova/libwww/browser/tests/pseudostate_support.h"
#include "tova/libwww/depot/tova_depot_actions.h"

namespace {

struct Restyle {
    tova_pix fElement;
    uint32_t fPseudo;
};

std::vector<Restyle> gRestyles;
tova_bool (*gHook)(void*, tova_pix, uint32_t) = nullptr;

tova_bool RecordRestyle(void* user, tova_pix element, uint32_t pseudo)
{
    gRestyles.push_back({element, pseudo});
    return gHook(user, element, pseudo);
}

class BrowserStateRestyleTest : public BrowserPseudoStateTest {
protected:
    TPageDepot* Depot() { return fRoot->fPage.fPageDepot; }
    void Watch()
    {
        ASSERT_NE(Depot(), nullptr);
        ASSERT_NE(Depot()->fStateRestyle, nullptr) << "the page maker installs the pane's style hook";
        gHook = Depot()->fStateRestyle;
        Depot()->fStateRestyle = RecordRestyle;
        gRestyles.clear();
    }
    void Move(int32_t x, int32_t y) { TBrowser_PaneNotifyMouseMove(&fBrowser, fRoot, x, y, 0, nullptr); }
};

TEST_F(BrowserStateRestyleTest, EachStateChangeRestylesWithItsPseudoClassSet)
{
    ASSERT_TRUE(Load("<html><head><style>a { color: #0000C0 } a:hover { color: #00A000 } "
                     "a:focus { color: #C00000 }</style></head>"
                     "<body><p><a href=\"a.html\">over</a> <a href=\"b.html\">next</a></p><p>away</p></body></html>"));
    Watch();
    const TRect r = Target(0)->fRect;
    struct Row {
        const char* name;
        std::function<void()> act;
        uint32_t pseudo;  // of the first element restyled: the one the event is at
        uint32_t colour;
    };
    const Row rows[] = {
        {"the pointer comes over the link", [&] { Move(r.fX + 2, r.fY + 2); }, 0x08, 0x00A000},
        {"the pointer leaves it", [&] { Move(200, 300); }, 0x00, 0x0000C0},
        {"the focus comes to it", [&] { Focus(0); }, 0x20, 0xC00000},
        // Both rules hold; the later one, :focus, wins the tie.
        {"the pointer comes over the focused link", [&] { Move(r.fX + 2, r.fY + 2); }, 0x28, 0xC00000},
        {"the focus goes to the next link", [&] { Focus(1); }, 0x08, 0x00A000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        gRestyles.clear();
        row.act();
        ASSERT_FALSE(gRestyles.empty());
        EXPECT_EQ(gRestyles.front().fPseudo, row.pseudo);
        for (const Restyle& restyle : gRestyles)
            EXPECT_EQ(restyle.fPseudo & ~0x38u, 0u) << "no link bits: the hook finds those";
        EXPECT_EQ(ColourOf("over"), row.colour);
    }
}

TEST_F(BrowserStateRestyleTest, WithoutTheStyleHookAStateChangesNoStyle)
{
    ASSERT_TRUE(Load("<html><head><style>a { color: #0000C0 } a:hover { color: #00A000 }</style></head>"
                     "<body><p><a href=\"a.html\">over</a></p></body></html>"));
    const TRect r = Target(0)->fRect;
    Depot()->fStateRestyle = nullptr;
    Move(r.fX + 2, r.fY + 2);
    EXPECT_EQ(ColourOf("over"), 0x0000C0u);
    EXPECT_TRUE(TPageDepot_RestyleForState(Depot(), tova_pix(1), 0x08)) << "nothing to do is no failure";
}

}  // namespace
