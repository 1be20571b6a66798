// The older handsets' pointer on a made page: the layout itself clicks on a
// release that ended no drag, the host's own click is not the page's, and
// the pointer is the hand over links, the arrow elsewhere.
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libwww/browser/tests/page_events_support.h"
#include "tova/libwww/layout/tova_editor_event.h"

namespace {

class PageOlderInputTest : public PageEventsTest {
protected:
    void UseOlderInput(bool on) { const_cast<TPageEditorClass*>(Editor()->fClass)->fOlderInput = on; }
    void TearDown() override
    {
        if (Editor()) UseOlderInput(false);
        PageEventsTest::TearDown();
    }
    // A press at the point, a move with the button held to the second, a
    // release there and the host's click: the clicks the element heard.
    int32_t PressMoveRelease(tova_pix heard, int32_t x, int32_t y, int32_t mx, int32_t my)
    {
        (void)TakeFocusEvents();
        TBrowser_PaneNotifyMouseDown(&fBrowser, fRoot, x, y, 1, 0, 0, 1, nullptr);
        Proceed();
        TBrowser_PaneNotifyMouseMove(&fBrowser, fRoot, mx, my, kTovaAWSModifierDrag, nullptr);
        Proceed();
        TBrowser_PaneNotifyMouseUp(&fBrowser, fRoot, mx, my, 1, 0, 0, 1, nullptr);
        TBrowser_PaneNotifyMouseClick(&fBrowser, fRoot, mx, my, 1, 0, 0, 1, nullptr);
        Proceed();
        return Clicks(heard);
    }
};

TEST_F(PageOlderInputTest, AReleaseClicksUnlessThePressBecameADrag)
{
    ASSERT_TRUE(Load("<html><body><p id=t style=\"height:80px\">Words to select</p>"
                     "<p id=u style=\"height:80px\">More words</p></body></html>"));
    Settle();
    auto* klass = const_cast<TPageEditorClass*>(Editor()->fClass);
    const int32_t kept = klass->fDistance;
    klass->fDistance = 5;
    int32_t x = 0, y = 0, ux = 0, uy = 0;
    ASSERT_TRUE(Middle("t", &x, &y));
    ASSERT_TRUE(Middle("u", &ux, &uy));
    const tova_pix t = TargetOf("t");
    ASSERT_TRUE(ListenForClicks(Depot(), t));
    ASSERT_TRUE(ListenForClicks(Depot(), TargetOf("u")));
    struct Row {
        const char* what;
        int32_t mx, my;
        int32_t older, master;  // clicks heard on t
    };
    const Row rows[] = {
        {"no move", x, y, 1, 1},
        {"a move just within the drag distance", x + 3, y + 4, 1, 1},
        {"a move just past it", x + 3, y - 5, 0, 1},
        {"onto another element", ux, uy, 0, 0},
    };
    for (const bool older : {true, false}) {
        UseOlderInput(older);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (older ? " (older)" : " (master)"));
            EXPECT_EQ(PressMoveRelease(t, x, y, row.mx, row.my), older ? row.older : row.master);
        }
    }
    klass->fDistance = kept;
}

TEST_F(PageOlderInputTest, ThePointerIsTheHandOverLinksWhateverTheCursorStyle)
{
    ASSERT_TRUE(Load("<html><body><p><a id=l href=\"next.html\" style=\"cursor:move\">a link</a></p>"
                     "<p id=plain style=\"cursor:wait\">plain text</p></body></html>"));
    Settle();
    struct Row {
        const char* id;
        int32_t older, master;  // cursor ids: 0 default, 2 pointer, 3 move, 13 wait
    };
    const Row rows[] = {{"l", 2, 3}, {"plain", 0, 13}};
    for (const bool older : {true, false}) {
        UseOlderInput(older);
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.id) + (older ? " (older)" : " (master)"));
            const int32_t shape = older ? TPageEditor_UpdateCursor(Editor(), LayoutOf(row.id), LayoutOf(row.id))
                                        : TPageEditor_CursorShape(Editor(), LayoutOf(row.id));
            EXPECT_EQ(shape, older ? row.older : row.master);
        }
    }
}

}  // namespace
