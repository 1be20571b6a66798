// The older handsets' document changes: while the page maker is busy only
// fresh nodes appended to the page's frame go in, no change moves the frame
// itself, and a made page follows only a short list of attributes.
#include <string>

#include "tova/libwww/browser/tests/page_mutation_support.h"
#include "tova/libwww/layout/tova_pmaker.h"

namespace {

// Runs document changes against a small loaded page with one bit of the page maker class's flags
// set, and in most tests also clear, and compares the returned codes. The bit is switched after
// the page is loaded and settled, so one page can be tried both ways. Body finds the page's frame
// for the tests, and Settle lets accepted changes take effect before the markup or the next step
// relies on them. The bit lives in the class reached through fBrowser, so it stays as set until it
// is switched again.
class PageChangeOlderTest : public PageMutationTest {
protected:
    void UseOlderChanges(bool on)
    {
        // Held by reference, so that the assignment below changes the class's own flags; only the
        // one bit changes and the others keep their values.
        uint32_t& flag = fBrowser.fPageClasses->fPageMaker.fMakerFlag;
        flag = on ? flag | TOVA_HTMLPMAKER_OLDER_MUTATION : flag & ~uint32_t(TOVA_HTMLPMAKER_OLDER_MUTATION);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, and NoChangeMovesThePageFrame ends with the bit
        // set, so it is cleared here. This comes before the base teardown because the flag is
        // reached through fBrowser.
        UseOlderChanges(false);
        PageMutationTest::TearDown();
    }
    tova_pix Body()
    {
        TPageOutline* outline = Outline();
        const tova_pix root = TPageOutline_Root(outline);
        // The walk goes in document order, so an outer body is found before one nested in it. It
        // gives nil when no element has that tag.
        for (tova_pix at = root; at; at = THTMLPageMaker_NextInDocument(&outline->fTree, at, root))
            if (TagOf(at) == "body") return at;
        return tova_pix_nil;
    }
};

TEST_F(PageChangeOlderTest, WhileBusyOnlyFreshNodesAppendedToTheFrameGoIn)
{
    ASSERT_TRUE(Load("<html><body><div id=d><p id=p>text</p></div></body></html>"));
    Settle();
    struct Row {
        const char* what;
        tova_pix parent, before;
        int32_t older, master;
    };
    for (const bool older : {true, false}) {
        UseOlderChanges(older);
        // Paired with the rows below by index. A node that went in is no longer fresh, so each row
        // has its own, and each pass makes new ones.
        tova_pix nodes[5];
        for (int32_t i = 0; i < 3; ++i) nodes[i] = NewElement("b", "new");
        nodes[3] = ById("p");
        nodes[4] = NewElement("body");
        // Both replacements that offer this node are expected to fail, so it stays out of the page
        // and can serve twice.
        const tova_pix spare = NewElement("em");
        // The parser filling a fragment keeps the page maker busy.
        Doc()->fFlag |= TOVA_NETDOC_PARTIALPARSE;
        // The first and fourth rows name the same place, the end of body, and differ only in the
        // node: a fresh b gives 0 under the older rules, while p, already in the page, gives
        // TOVA_E_WOULDBLOCK.
        const Row rows[] = {
            {"appended to body", Body(), tova_pix_nil, 0, TOVA_E_WOULDBLOCK},
            {"appended to another element", ById("d"), tova_pix_nil, TOVA_E_WOULDBLOCK, TOVA_E_WOULDBLOCK},
            {"put before a node of body", Body(), ById("d"), TOVA_E_WOULDBLOCK, TOVA_E_WOULDBLOCK},
            {"a node of the page moved to the end of body", Body(), tova_pix_nil, TOVA_E_WOULDBLOCK,
             TOVA_E_WOULDBLOCK},
            {"a fresh body appended to body", Body(), tova_pix_nil, TOVA_E_INVAL, TOVA_E_WOULDBLOCK},
        };
        for (int32_t i = 0; i < 5; ++i) {
            const Row& row = rows[i];
            const tova_pix node = nodes[i];
            SCOPED_TRACE(std::string(row.what) + (older ? " (older)" : " (master)"));
            EXPECT_EQ(TNetDoc_InsertNodes(Doc(), row.parent, row.before, node, node, 0), older ? row.older : row.master);
        }
        {
            SCOPED_TRACE(older ? "replacing and removing (older)" : "replacing and removing (master)");
            // The page's frame is refused before the page maker is found busy.
            const tova_pix html = TTree_Parent(&Outline()->fTree, Body());
            EXPECT_EQ(TNetDoc_RemoveNodes(Doc(), html, Body(), Body(), 0), older ? TOVA_E_INVAL : TOVA_E_WOULDBLOCK);
            EXPECT_EQ(TNetDoc_ReplaceNodes(Doc(), html, spare, spare, Body(), 0),
                      older ? TOVA_E_INVAL : TOVA_E_WOULDBLOCK);
            // Neither d nor p belongs to the frame, so both ways get the busy answer.
            EXPECT_EQ(TNetDoc_ReplaceNodes(Doc(), ById("d"), spare, spare, ById("p"), 0), TOVA_E_WOULDBLOCK);
        }
        // The test set this bit by hand, so it must clear it before Settle, or the page maker
        // would still count as busy.
        Doc()->fFlag &= ~uint32_t(TOVA_NETDOC_PARTIALPARSE);
        Settle();
    }
    // What went in while busy is on the page once the queue is worked off.
    const std::string markup = Markup(Body());
    // The b directly before the closing tag shows that the append landed last and that the refused
    // move of p put nothing after it.
    EXPECT_NE(markup.find("<b>new</b></body>"), std::string::npos) << markup;
}

TEST_F(PageChangeOlderTest, TheSameRemakeAskedTwiceIsQueuedOnce)
{
    ASSERT_TRUE(Load("<html><body><div id=d><p id=p>text</p></div></body></html>"));
    Settle();
    for (const bool older : {true, false}) {
        SCOPED_TRACE(older ? "older" : "master");
        UseOlderChanges(older);
        THTMLPageMaker* maker = Maker(fRoot);
        ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, ById("d"), 0), 0);
        ASSERT_EQ(TPageMaker_RequestRestyle(&maker->fBase, ById("d"), 0), 0);
        TTree* queue = &maker->fMutations.fQueue;
        const tova_pix first = TTree_FirstChild(queue, TTree_Root(queue));
        // Without this check an empty queue would pass the comparison below, nil being equal to
        // nil.
        ASSERT_NE(first, tova_pix_nil);
        EXPECT_EQ(first, TTree_LastChild(queue, TTree_Root(queue)));
        // Works off the entry, so that the second pass counts only its own requests.
        Settle();
    }
}

TEST_F(PageChangeOlderTest, NoChangeMovesThePageFrame)
{
    ASSERT_TRUE(Load("<html><body><div id=d><p id=p>text</p></div></body></html>"));
    Settle();
    UseOlderChanges(true);
    const tova_pix body = NewElement("body");
    EXPECT_EQ(TNetDoc_InsertNodes(Doc(), ById("d"), tova_pix_nil, body, body, 0), TOVA_E_INVAL);
    const tova_pix holder = NewElement("div");
    const tova_pix head = NewElement("head");
    // The holder goes in first, so that head is then tried inside an element that itself came by a
    // change.
    ASSERT_EQ(TNetDoc_InsertNodes(Doc(), ById("d"), tova_pix_nil, holder, holder, 0), 0);
    Settle();
    EXPECT_EQ(TNetDoc_InsertNodes(Doc(), holder, tova_pix_nil, head, head, 0), TOVA_E_INVAL);
    // An ordinary replacement goes on.
    const tova_pix em = NewElement("em", "instead");
    EXPECT_EQ(TNetDoc_ReplaceNodes(Doc(), ById("d"), em, em, ById("p"), 0), 0);
    Settle();
    // Tried last, after accepted changes; the markup check that follows needs the body still in
    // place.
    EXPECT_EQ(TNetDoc_RemoveNodes(Doc(), TTree_Parent(&Outline()->fTree, Body()), Body(), Body(), 0), TOVA_E_INVAL);
    EXPECT_NE(Markup(Body()).find("<em>instead</em>"), std::string::npos) << Markup(Body());
}

TEST_F(PageChangeOlderTest, AMadePageFollowsAShortListOfAttributes)
{
    ASSERT_TRUE(Load("<html><body><div id=d>text <a id=a href=\"x.html\">link</a></div>"
                     "<p><input id=i name=i value=v><select name=s><option id=o>one</option></select></p>"
                     "</body></html>"));
    Settle();
    struct Row {
        const char* id;
        const char* name;
        int32_t older;
    };
    // The answer depends on the element as well as the name: href gives 0 on the link a but
    // TOVA_E_NOTSUPPORTED on the div d, and value gives 0 on i and o but not on d.
    const Row rows[] = {
        {"d", "class", 0},         {"d", "style", 0},         {"d", "onclick", 0},
        {"d", "title", TOVA_E_NOTSUPPORTED},                  {"d", "ondblclick", TOVA_E_NOTSUPPORTED},
        {"d", "onabort", TOVA_E_NOTSUPPORTED},                {"d", "href", TOVA_E_NOTSUPPORTED},
        {"a", "href", 0},          {"i", "value", 0},         {"d", "value", TOVA_E_NOTSUPPORTED},
        {"i", "type", TOVA_E_NOTSUPPORTED},                   {"d", "foo", TOVA_E_NOTSUPPORTED},
        {"d", "align", TOVA_E_NOTSUPPORTED},
        {"a", "name", 0},          {"o", "value", 0},
    };
    UseOlderChanges(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " " + row.name);
        // Taken anew for each row, since accepted rows leave their attribute on the element: d
        // already carries class, style and onclick when title is tried.
        const std::string before = Markup(ById(row.id));
        EXPECT_EQ(SetAttr(ById(row.id), row.name, "y"), row.older);
        if (row.older != 0) {
            // A refused attribute must leave no trace in the document, not just return an error.
            EXPECT_EQ(Markup(ById(row.id)), before);
        }
        Settle();
    }
    // The newest handsets follow these on a made page.
    UseOlderChanges(false);
    // Both names were refused on this same element in the rows above, so only the cleared bit
    // accounts for the 0.
    for (const char* name : {"foo", "align"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SetAttr(ById("d"), name, "z"), 0);
    }
}

}  // namespace
