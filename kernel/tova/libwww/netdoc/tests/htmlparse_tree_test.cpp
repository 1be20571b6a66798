// Network document tree operations on parsed pages: moving runs with their
// notices and index entries, the checks of script changes, new items,
// attributes and text edits.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "htmlparse_support.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Parses small pages through the HTML fixture, edits the resulting tree with the TNetDoc calls,
// and compares a text dump of the body, the id index and the notices with what the edit should
// give. SetUp routes three page maker operations to the document's content parser, so script
// changes pass through its checks. Parse hooks up the recorder after the parse, so fEvents holds
// what a test's own edits send. Items are mostly reached by position through Child. A derived
// fixture adds a layout and a depot to the pane for event targets and takes them down again before
// the base does.
constexpr int32_t kOrigin = 0;

// A page maker that validates and edits as the real one does, through the
// parser's own fallbacks, so that the script changes run end to end.
int32_t ForwardInserted(TPageMaker* self, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                        int32_t origin)
{
    auto* doc = static_cast<TNetDoc*>(self->fNetDoc);
    TContentParser* parser = TNetDoc_Parser(doc);
    // The parser's result goes back unchanged, so a refusal there becomes the error code that
    // TNetDoc_InsertNodes gives its caller.
    return parser->fClass->fNodesInserted(parser, parent, before, first, last, origin);
}

int32_t ForwardRemoved(TPageMaker* self, tova_pix parent, tova_pix first, tova_pix last, int32_t origin)
{
    auto* doc = static_cast<TNetDoc*>(self->fNetDoc);
    TContentParser* parser = TNetDoc_Parser(doc);
    // A removal has no reference item. The run first to last is named by its parent alone, and a
    // refusal, as for the body under html, comes back as the result.
    return parser->fClass->fNodesRemoved(parser, parent, first, last, origin);
}

int32_t ForwardReplaced(TPageMaker* self, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                        int32_t origin)
{
    auto* doc = static_cast<TNetDoc*>(self->fNetDoc);
    TContentParser* parser = TNetDoc_Parser(doc);
    // The old item follows the run here, whereas an insertion passes its reference before the run.
    // Swapping the two orders would still compile, since the items are of one type.
    return parser->fClass->fNodesReplaced(parser, parent, first, last, old_item, origin);
}

// One recorded notice. Tests compare these by index, so the order in the vector is the order in
// which the notices arrived.
struct Event {
    int32_t fCode;
    tova_pix fItem;
};

tova_bool Record(void* pool, TNetDoc*, int32_t event, tova_pix item)
{
    // The pool is the fEvents vector that Parse installs together with this procedure. The cast is
    // unchecked, so the two have to be set as a pair.
    static_cast<std::vector<Event>*>(pool)->push_back({event, item});
    return tova_true;
}

class NetDocTreeTest : public HTMLParseTest {
protected:
    void SetUp() override
    {
        // The base comes first, and its class table is then changed in place. A test may clear a
        // slot afterwards, because this runs again before the next test.
        HTMLParseTest::SetUp();
        TPageMakerClass* maker = fPage.MakerClass();
        maker->fNodesInserted = ForwardInserted;
        maker->fNodesRemoved = ForwardRemoved;
        maker->fNodesReplaced = ForwardReplaced;
    }
    void Parse(const std::string& html)
    {
        HTMLParseTest::Parse(html);
        // A fatal assertion in the base Parse leaves that function alone and not its caller, so
        // the failure has to be asked for here before Doc() is used.
        if (HasFatalFailure())
            return;
        Doc()->fMetainfoPool = &fEvents;
        Doc()->fMetainfoProc = Record;
    }
    TPageOutline* Outline() { return &Doc()->fOutline; }
    TTree* Tree() { return &Outline()->fTree; }
    tova_pix Body() { return TPageOutline_BodyElement(Outline()); }
    // Counts from zero: Child(div, 1) takes one step from the first child. Running past the last
    // child ends the loop and gives nil, so a wrong index shows up as a nil item and not as a
    // neighbour.
    tova_pix Child(tova_pix parent, int32_t n)
    {
        tova_pix at = TTree_FirstChild(Tree(), parent);
        while (at && n-- > 0)
            at = TTree_Next(Tree(), at);
        return at;
    }
    std::string BodyDump() { return fPage.DumpItem(Body()); }
    // Asks the id index and not the tree, so it tells whether index entries follow an item in and
    // out of the document.
    bool HasId(const char* id)
    {
        return TPageOutline_FindIdClassList(Outline(), &Outline()->fIdTable, id, int32_t(strlen(id))) != tova_pix_nil;
    }
    // The new element hangs under fUnchainRoot, outside the body, until a test places it. The
    // expectation is not fatal, so after a failure the caller goes on with nil.
    tova_pix NewElement(const char* name)
    {
        tova_pix made = tova_pix_nil;
        EXPECT_EQ(TNetDoc_CreateElement(Doc(), name, int32_t(strlen(name)), 0, &made), 0);
        return made;
    }
    std::vector<Event> fEvents;
};

TEST_F(NetDocTreeTest, MovingARunOutAndBackSendsRemovalsChildrenFirstThenInsertionsParentsFirst)
{
    Parse("<div id=a><b id=b>x</b></div><p>y</p>");
    const tova_pix div = Child(Body(), 0);
    const tova_pix b = Child(div, 0);
    const tova_pix text = Child(b, 0);
    // Items under this root are kept but are not part of the document, so a move to it takes the
    // run out without deleting it.
    const tova_pix kept = Outline()->fUnchainRoot;
    ASSERT_TRUE(HasId("a") && HasId("b"));

    ASSERT_EQ(TNetDoc_MoveNodes(Doc(), kept, tova_pix_nil, div, div), 0);
    const int32_t removed = TOVA_NETDOC_NTFY_REMOVED;
    // The innermost item is reported first: the text, then b, then div. A listener therefore hears
    // of a child's removal before that of the parent that held it.
    const std::vector<std::pair<int32_t, tova_pix>> out = {{TOVA_NETDOC_NTFY_CHARDATA | removed, text},
                                                           {TOVA_NETDOC_NTFY_ELEMENT | removed, b},
                                                           {TOVA_NETDOC_NTFY_ELEMENT | removed, div}};
    // Fatal, because the loop indexes both vectors by the same counter and a short event list
    // would be read past its end.
    ASSERT_EQ(fEvents.size(), out.size());
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(fEvents[i].fCode, out[i].first) << i;
        EXPECT_EQ(fEvents[i].fItem, out[i].second) << i;
    }
    // Moving div takes out its own id and also that of b below it, though b was not named in the
    // call.
    EXPECT_FALSE(HasId("a"));
    EXPECT_FALSE(HasId("b"));
    EXPECT_EQ(BodyDump(), "body(p(\"y\"))");

    // The second move is compared from index 0 again, so the three removals have to go first.
    fEvents.clear();
    // A nil reference places the run at the end, so div comes back behind p and not in its old
    // place before it.
    ASSERT_EQ(TNetDoc_MoveNodes(Doc(), Body(), tova_pix_nil, div, div), 0);
    const int32_t inserted = TOVA_NETDOC_NTFY_INSERTED;
    const std::vector<tova_pix> in = {div, b, text};
    ASSERT_EQ(fEvents.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // The mask cuts the code down to its notice type, so this loop checks the type and the
        // item but not the remaining bits. The removals above were compared as whole codes.
        EXPECT_EQ(fEvents[i].fCode & TOVA_NETDOC_NTFY_TYPE_MASK, inserted) << i;
        EXPECT_EQ(fEvents[i].fItem, in[i]) << i;
    }
    EXPECT_TRUE(HasId("a") && HasId("b"));
    EXPECT_EQ(BodyDump(), "body(p(\"y\"),div[id=a](b[id=b](\"x\")))");
}

// Where no page maker lays the document out, a run inserted beside or in an
// item goes to the HTML parser's own hook, which places it as the mode does.
TEST_F(NetDocTreeTest, PlacingByModeCoversEveryMode)
{
    // One mode with the body it should give. fByHook marks the modes that are also tried through
    // the parser's own adjacent hook.
    struct Row {
        const char* fName;
        int32_t fMode;
        const char* fBody;
        bool fByHook;
    };
    // The page starts as body(div(b,u),p) and i is inserted relative to div. The children mode
    // drops b and u, the item mode drops div itself, and the four hook modes keep everything and
    // differ just in where i lands. Mode 9 gives the same body as the children mode.
    const Row rows[] = {
        {"children", TOVA_NETDOC_RANGE_CHILDREN, "body(div(i),p)", false},
        {"the item", TOVA_NETDOC_RANGE_ITEM, "body(i,p)", false},
        {"before", TOVA_NETDOC_RANGE_BEFORE, "body(i,div(b,u),p)", true},
        {"first child", TOVA_NETDOC_RANGE_FIRST_CHILD, "body(div(i,b,u),p)", true},
        {"last child", TOVA_NETDOC_RANGE_LAST_CHILD, "body(div(b,u,i),p)", true},
        {"after", TOVA_NETDOC_RANGE_AFTER, "body(div(b,u),i,p)", true},
        {"another mode counts as children", 9, "body(div(i),p)", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        // Parsed anew for each row, because the insertion before it has changed the tree and its
        // items no longer stand where Child expects them.
        Parse("<div><b></b><u></u></div><p></p>");
        const tova_pix i = NewElement("i");
        ASSERT_EQ(TNetDoc_InsertByMode(Doc(), Child(Body(), 0), row.fMode, i, i), 0);
        EXPECT_EQ(BodyDump(), row.fBody);
        // The modes that replace something are tried through TNetDoc_InsertByMode alone.
        if (!row.fByHook)
            continue;
        SCOPED_TRACE("through the parser's adjacent hook");
        // The first half has already put its i into the page, so the hook needs a fresh one to
        // give the same expected body.
        Parse("<div><b></b><u></u></div><p></p>");
        const tova_pix hooked = NewElement("i");
        TContentParser* parser = TNetDoc_Parser(Doc());
        ASSERT_NE(parser->fClass->fAdjacentInserted, nullptr);
        // Called straight from the class table, past TNetDoc_InsertByMode, to show that the hook
        // by itself places the run by the mode it is given.
        EXPECT_EQ(parser->fClass->fAdjacentInserted(parser, Child(Body(), 0), row.fMode, hooked, hooked, kOrigin), 0);
        EXPECT_EQ(BodyDump(), row.fBody);
    }
}

TEST_F(NetDocTreeTest, ScriptChangesAreCheckedBeforeTheTreeChanges)
{
    Parse("<div><span>s</span><img></div><p>p</p>");
    const tova_pix div = Child(Body(), 0);
    const tova_pix span = Child(div, 0);
    const tova_pix img = Child(div, 1);
    const tova_pix p = Child(Body(), 1);
    // Kept to show that the refused calls below change nothing, not even part of the way.
    const std::string before = BodyDump();
    // An ancestor of the parent, a text parent, a reference that is not a child.
    EXPECT_EQ(TNetDoc_InsertNodes(Doc(), span, tova_pix_nil, div, div, kOrigin), TOVA_E_INVAL);
    EXPECT_EQ(TNetDoc_InsertNodes(Doc(), Child(span, 0), tova_pix_nil, p, p, kOrigin), TOVA_E_INVAL);
    // span is a child of div, so it cannot serve as the reference for an insertion into the body.
    EXPECT_EQ(TNetDoc_InsertNodes(Doc(), Body(), span, p, p, kOrigin), TOVA_E_INVAL);
    // The parent that is named has to be the run's real parent. An ancestor further up does not
    // count.
    EXPECT_EQ(TNetDoc_RemoveNodes(Doc(), Body(), span, span, kOrigin), TOVA_E_INVAL);
    // Here the run is fine and the old item is the wrong one: span hangs under div and not under
    // the body.
    EXPECT_EQ(TNetDoc_ReplaceNodes(Doc(), Body(), p, p, span, kOrigin), TOVA_E_INVAL);
    // The parser refuses to unchain the body, the head and html.
    const tova_pix html = TPageOutline_HTMLElement(Outline());
    EXPECT_EQ(TNetDoc_RemoveNodes(Doc(), html, Body(), Body(), kOrigin), TOVA_E_INVAL);
    // p lies inside the body, so this call would also put an ancestor under its own descendant.
    EXPECT_EQ(TNetDoc_InsertNodes(Doc(), p, tova_pix_nil, Body(), Body(), kOrigin), TOVA_E_INVAL);
    EXPECT_EQ(BodyDump(), before);

    // img still hangs in div and is moved, not copied: the page becomes
    // body(div(span("s")),p("p",img)).
    EXPECT_EQ(TNetDoc_InsertNodes(Doc(), p, tova_pix_nil, img, img, kOrigin), 0);
    // p leaves the body and takes the place of span, with the img it has just been given. That
    // leaves div as the body's one child.
    EXPECT_EQ(TNetDoc_ReplaceNodes(Doc(), div, p, p, span, kOrigin), 0);
    EXPECT_EQ(BodyDump(), "body(div(p(\"p\",img)))");
    EXPECT_EQ(TNetDoc_RemoveNodes(Doc(), Body(), div, div, kOrigin), 0);
    EXPECT_EQ(BodyDump(), "body");
}

TEST_F(NetDocTreeTest, WithoutAPageMakerOperationAChangeIsAnError)
{
    Parse("<p>x</p>");
    // Cleared after the parse, so the page itself is built as usual and just the insertion below
    // meets the empty slot.
    fPage.MakerClass()->fNodesInserted = nullptr;
    const tova_pix p = Child(Body(), 0);
    const tova_pix i = NewElement("i");
    // The arguments would pass the checks, so the result is the general error and not
    // TOVA_E_INVAL.
    EXPECT_EQ(TNetDoc_InsertNodes(Doc(), p, tova_pix_nil, i, i, kOrigin), TOVA_E_GENERIC);
}

TEST_F(NetDocTreeTest, ElementNamesMustStartWithALetterColonUnderscoreOrAHighByte)
{
    Parse("<p>x</p>");
    struct Row {
        const char* fName;
        int32_t fResult;
    };
    // A digit, a hyphen and an empty name are refused. The last name starts with the byte 0x82,
    // which counts as a valid start though it is no ASCII letter.
    const Row rows[] = {{"1x", TOVA_E_INVAL}, {"-a", TOVA_E_INVAL}, {"", TOVA_E_INVAL}, {"_a", 0},
                        {":a", 0},            {"div", 0},           {"\x82\xa0", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        tova_pix made = tova_pix_nil;
        EXPECT_EQ(TNetDoc_CreateElement(Doc(), row.fName, int32_t(strlen(row.fName)), 0, &made), row.fResult);
        // An accepted name gives an item under the kept root. A refused one must leave the out
        // item nil, so a caller cannot pick up a half-made element.
        if (row.fResult == 0)
            EXPECT_EQ(TTree_Parent(Tree(), made), Outline()->fUnchainRoot);
        else
            EXPECT_EQ(made, tova_pix_nil);
    }
}

TEST_F(NetDocTreeTest, ARemovedElementIsPrunedAtTheNextStepUnlessStillHeld)
{
    Parse("<p>x</p><u>y</u>");
    const tova_pix p = Child(Body(), 0);
    ASSERT_EQ(TNetDoc_RemoveNodes(Doc(), Body(), p, p, kOrigin), 0);
    // Removal does not free the item at once. It hangs under fDeleteRoot, where code that still
    // has its number can read it until the next prune.
    EXPECT_EQ(TTree_Parent(Tree(), p), Outline()->fDeleteRoot);
    TNetDoc_PruneDetached(Doc());
    // The check goes through the root and not through p, because after the prune p no longer
    // stands for an item that may be read.
    EXPECT_EQ(TTree_FirstChild(Tree(), Outline()->fDeleteRoot), tova_pix_nil);
}

TEST_F(NetDocTreeTest, IdAttributesEnterTheIndexOnlyInTheDocument)
{
    Parse("<p>x</p>");
    const tova_pix p = Child(Body(), 0);
    // Created but not placed, so it is an element outside the document. The same call then sets an
    // id on it as on p, and the index must take just the one on p.
    const tova_pix loose = NewElement("div");
    ASSERT_EQ(TNetDoc_SetAttribute(Doc(), p, nullptr, 0, nullptr, 0, "id", 2, "in", 2, kOrigin), 0);
    ASSERT_EQ(TNetDoc_SetAttribute(Doc(), loose, nullptr, 0, nullptr, 0, "id", 2, "out", 3, kOrigin), 0);
    EXPECT_TRUE(HasId("in"));
    EXPECT_FALSE(HasId("out"));
    // A new value takes the old one's place in the index.
    ASSERT_EQ(TNetDoc_SetAttribute(Doc(), p, nullptr, 0, nullptr, 0, "id", 2, "again", 5, kOrigin), 0);
    EXPECT_FALSE(HasId("in"));
    EXPECT_TRUE(HasId("again"));
    EXPECT_EQ(BodyDump(), "body(p[id=again](\"x\"))");
    ASSERT_EQ(fEvents.back().fCode, TOVA_NETDOC_EVENT_ATTR_SET);

    // Emptied so that the counts below belong to the two removals and not to the attributes set
    // before.
    fEvents.clear();
    // p has no title. Removing an absent attribute succeeds and sends no notice, so a listener
    // hears just of real changes.
    EXPECT_EQ(TNetDoc_RemoveAttribute(Doc(), p, nullptr, 0, "title", 5, kOrigin), 0);
    EXPECT_TRUE(fEvents.empty());
    EXPECT_EQ(TNetDoc_RemoveAttribute(Doc(), p, nullptr, 0, "id", 2, kOrigin), 0);
    EXPECT_FALSE(HasId("again"));
    ASSERT_EQ(fEvents.size(), 1u);
    EXPECT_EQ(fEvents[0].fCode, TOVA_NETDOC_EVENT_ATTR_REMOVED);
    EXPECT_EQ(BodyDump(), "body(p(\"x\"))");
}

// Every handset generation: a removed attribute's entry stays in its list,
// empty, so the list never shrinks; the element no longer counts it.
TEST_F(NetDocTreeTest, ARemovedAttributeLeavesAnEmptyEntry)
{
    Parse("<p id=i title=t lang=l>x</p>");
    const tova_pix p = Child(Body(), 0);
    // Adds up fCount over the element's attribute lists. Each further list hangs as the first
    // child of the one before, so the walk goes down and not sideways. The lock is held just while
    // the count is read.
    auto entries = [&] {
        int32_t count = 0;
        for (tova_pix list = TPageOutline_AttrListPix(Outline(), p); list != tova_pix_nil;
             list = TTree_FirstChild(Tree(), list)) {
            count += static_cast<TOutlineAttrList*>(TTree_LockItem(Tree(), list))->fCount;
            TTree_UnlockItem(Tree(), list);
        }
        return count;
    };
    const int32_t before = entries();
    ASSERT_EQ(TNetDoc_RemoveAttribute(Doc(), p, nullptr, 0, "title", 5, kOrigin), 0);
    EXPECT_EQ(entries(), before);
    // Of id, title and lang two are left, while the sum of the list entries is the same as before.
    // Code that wants the number of attributes has to ask for this count and not add up fCount.
    EXPECT_EQ(TPageOutline_AttributeCount(Outline(), p), 2);
    EXPECT_EQ(BodyDump(), "body(p[id=i,lang=l](\"x\"))");
}

TEST_F(NetDocTreeTest, NormalizeMergesOneRunPerCall)
{
    Parse("<div>x</div>");
    const tova_pix div = Child(Body(), 0);
    const tova_pix b = NewElement("b");
    // The null stands for the place of the b element, which splits the texts into two runs that
    // must not be merged across it.
    const char* texts[] = {"a", "b", "c", nullptr, "d", "e"};
    for (const char* text : texts) {
        const tova_pix item = text ? TNetDoc_CreateText(Doc(), text, 1, 0) : b;
        // A nil reference appends, so the items land behind the x in the order of the array.
        ASSERT_EQ(TNetDoc_MoveNodes(Doc(), div, tova_pix_nil, item, item), 0);
    }
    EXPECT_EQ(BodyDump(), "body(div(\"x\",\"a\",\"b\",\"c\",b,\"d\",\"e\"))");
    // The result says that a run was merged and that the caller should call again. This call joins
    // x, a, b and c into one text and leaves d and e alone.
    EXPECT_EQ(TNetDoc_NormalizeText(Doc(), div, kOrigin), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(BodyDump(), "body(div(\"xabc\",b,\"d\",\"e\"))");
    // This merges the last run, yet the result is still TOVA_E_WOULDBLOCK. The zero comes from a
    // further call that finds nothing to merge, so a caller has to loop until it gets it.
    EXPECT_EQ(TNetDoc_NormalizeText(Doc(), div, kOrigin), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(BodyDump(), "body(div(\"xabc\",b,\"de\"))");
    EXPECT_EQ(TNetDoc_NormalizeText(Doc(), div, kOrigin), 0);
}

TEST_F(NetDocTreeTest, SplittingAndAppendingTexts)
{
    // The UTF-8 text is kept in Shift_JIS, the archetype of the Japanese language set.
    Parse("<p>a\xe3\x81\x82z</p><u>tail </u>");
    const tova_pix text = Child(Child(Body(), 0), 0);
    tova_pix rest = tova_pix_nil;
    // The text has three characters, so position 4 lies past its end and is refused. Position 3
    // would be the end itself.
    EXPECT_EQ(TNetDoc_SplitText(Doc(), text, 4, &rest, kOrigin), TOVA_E_INVAL);
    // The position counts characters, not bytes: 2 cuts behind the kana, which is byte 3 of the
    // stored text, and so does not tear its two bytes apart.
    ASSERT_EQ(TNetDoc_SplitText(Doc(), text, 2, &rest, kOrigin), 0);
    EXPECT_EQ(fPage.DumpItem(Child(Body(), 0)), "p(\"a\x82\xA0\",\"z\")");
    // At the end: the item stays and an empty text follows it.
    ASSERT_EQ(TNetDoc_SplitText(Doc(), rest, 1, &rest, kOrigin), 0);
    EXPECT_EQ(fPage.DumpItem(Child(Body(), 0)), "p(\"a\x82\xA0\",\"z\",\"\")");

    // Appended text loses its leading spaces after a text that ends in one.
    const tova_pix tail = TNetDoc_CreateText(Doc(), "end ", 4, 0);
    // "end " already ends in a space, so the two spaces before "more" go and a single one is left
    // between the words.
    ASSERT_EQ(TNetDoc_AppendText(Doc(), tail, "  more", 6, 0), 0);
    EXPECT_EQ(fPage.DumpItem(tail), "\"end more\"");
    // The text now ends in a letter and the last argument is 1. Both leading spaces stay.
    ASSERT_EQ(TNetDoc_AppendText(Doc(), tail, "  kept", 6, 1), 0);
    EXPECT_EQ(fPage.DumpItem(tail), "\"end more  kept\"");
}

TEST_F(NetDocTreeTest, CharacterOffsetsBecomeByteOffsets)
{
    // Counted in Shift_JIS, in which the tree keeps the UTF-8 text: the kana takes two bytes.
    Parse("<p>a\xe3\x81\x82z</p>");
    const tova_pix text = Child(Child(Body(), 0), 0);
    struct Row {
        int32_t fStart, fCount, fResult, fOffset, fBytes;
    };
    // The stored bytes are a at 0, the kana at 1 and 2, and z at 3. Start 1 with count 9 is cut to
    // the end and gives 3 bytes from offset 1. Start 3 is the end and is allowed, giving offset 4
    // and no bytes. Start 4 is past it and is refused.
    const Row rows[] = {{0, 1, 0, 0, 1},  {1, 1, 0, 1, 2},  {1, 9, 0, 1, 3},           {2, 1, 0, 3, 1},
                        {3, 0, 0, 4, 0},  {4, 0, TOVA_E_INVAL, -1, -1}, {-1, 1, TOVA_E_INVAL, -1, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fStart * 100 + row.fCount);
        // These start at 0, so the -1 expected for a refused range shows that the call writes both
        // values on failure too.
        int32_t offset = 0, bytes = 0;
        EXPECT_EQ(TNetDoc_TextRangeBytes(Doc(), text, row.fStart, row.fCount, &offset, &bytes), row.fResult);
        EXPECT_EQ(offset, row.fOffset);
        EXPECT_EQ(bytes, row.fBytes);
    }
}

TEST_F(NetDocTreeTest, ImportCopiesASubtreeUnderTheKeptItems)
{
    Parse("<div id=s><b>x</b><i>y</i></div>");
    const tova_pix div = Child(Body(), 0);
    tova_pix copy = tova_pix_nil;
    // Source and target may be the same document. With tova_true the children come along.
    ASSERT_EQ(TNetDoc_ImportNode(Doc(), Doc(), div, tova_true, &copy), 0);
    EXPECT_EQ(TTree_Parent(Tree(), copy), Outline()->fUnchainRoot);
    EXPECT_EQ(fPage.DumpItem(copy), "div[id=s](b(\"x\"),i(\"y\"))");
    // Without the deep flag the element is copied with its attributes but without b and i.
    ASSERT_EQ(TNetDoc_ImportNode(Doc(), Doc(), div, tova_false, &copy), 0);
    EXPECT_EQ(fPage.DumpItem(copy), "div[id=s]");
}

// A deep copy that runs out of memory half way gives back all it had made,
// the items under its top with their names, attributes and texts too.
TEST_F(NetDocTreeTest, AnImportOutOfMemoryGivesBackEveryItemItMade)
{
    // The page mixes nested elements, attributes at several levels, texts and a comment, so a
    // failure can strike while quite different items are half made.
    Parse("<div id=s title=t><b class=c>x</b><i lang=en>y<u>z</u></i>w<!--c--></div>");
    const tova_pix div = Child(Body(), 0);
    tova_pix copy = tova_pix_nil;
    // A first copy, given back, leaves the stores grown to what a copy takes.
    ASSERT_EQ(TNetDoc_ImportNode(Doc(), Doc(), div, tova_true, &copy), 0);
    TPageOutline_DeleteSubtree(Outline(), copy);
    // The attempt counts as done when the import gives 0. The last function deletes a copy that
    // was made.
    TovaFailEachAllocation([&] { return TNetDoc_ImportNode(Doc(), Doc(), div, tova_true, &copy) == 0; }, nullptr,
                           [&] { TPageOutline_DeleteSubtree(Outline(), copy); });
    // The copy that is left in the end must be whole, down to the u inside i and the comment.
    EXPECT_EQ(fPage.DumpItem(copy), "div[id=s,title=t](b[class=c](\"x\"),i[lang=en](\"y\",u(\"z\")),\"w\",<!--c-->)");
}


// Event targets live in the pane's depot and hang off the layout items of the
// elements; the pane here has a layout tree and a depot with only its tree
// (the parser's tests link the depot's least forms, so the target records
// are checked through the layout items that hold them).
class NetDocEventTargetTest : public NetDocTreeTest {
protected:
    void TearDown() override
    {
        // The layout goes before the depot and both before the base. The pane's pointers are
        // cleared because the memory behind them belongs to this fixture. The checks let a test
        // end here before it has made either one.
        if (fLayout) {
            TPageEditor_Finalize(&fLayout->fEditor);
            TPageEditor_Destruct(&fLayout->fEditor);
            fPage.Pane()->fPage.fPageLayout = nullptr;
        }
        if (fDepot) {
            TTree_Finalize(&fDepot->fTree);
            fPage.Pane()->fPage.fPageDepot = nullptr;
        }
        NetDocTreeTest::TearDown();
    }
    // With started_depot false the depot has a tree but no root for focus targets, which is how a
    // test makes the creation of a target fail.
    void GiveThePaneALayout(bool started_depot)
    {
        // The parentheses zero the bytes, so fields that are not set below read as zero. Of the
        // depot just the tree is started, and of the layout just the editor.
        fDepotSpace.reset(new uint8_t[sizeof(TPageDepot)]());
        fDepot = reinterpret_cast<TPageDepot*>(fDepotSpace.get());
        ASSERT_TRUE(TTree_Initialize(&fDepot->fTree));
        if (started_depot)
            fDepot->fFocusTargetRoot = TTree_NewZeroItem(&fDepot->fTree, 1);
        fLayoutSpace.reset(new uint8_t[sizeof(TPageLayout)]());
        fLayout = reinterpret_cast<TPageLayout*>(fLayoutSpace.get());
        TPageEditor_InitClass(&fEditorClass);
        fPage.Pane()->fPage.fPageDepot = fDepot;
        fPage.Pane()->fPage.fPageLayout = fLayout;
        TPageEditor_Construct(&fLayout->fEditor, &fEditorClass, fPage.Pane());
        ASSERT_TRUE(TPageEditor_Initialize(&fLayout->fEditor));
    }
    TPageEditor* Editor() { return &fLayout->fEditor; }
    // Gives nil until the element has a layout item, which asking for an event target can make as
    // well as laying the element out.
    tova_pix LayoutItemOf(tova_pix element)
    {
        return TTree_ReadItem<TOutlineItem>(Tree(), element).uElement.fEditorElement;
    }
    // These own the memory. fDepot and fLayout are views into it, and it is freed with the fixture
    // object, after TearDown has finished with them.
    std::unique_ptr<uint8_t[]> fDepotSpace, fLayoutSpace;
    TPageDepot* fDepot = nullptr;
    TPageLayout* fLayout = nullptr;
    TPageEditorClass fEditorClass{};
};

TEST_F(NetDocEventTargetTest, AnElementGetsOneTargetThatStaysWhenItIsLaidOut)
{
    Parse("<div>x</div>");
    const tova_pix div = Child(Body(), 0);
    TPageScriptContext* context = nullptr;
    tova_pix target = tova_pix_nil;
    // Without a layout there is nothing to aim at, and that is no failure.
    EXPECT_TRUE(TNetDoc_EventTarget(Doc(), div, &context, &target));
    EXPECT_EQ(target, tova_pix_nil);

    GiveThePaneALayout(true);
    // A made-up address that is compared and not read through. The test sets the pane's field back
    // to null at its end.
    auto dummy_context = reinterpret_cast<TPageScriptContext*>(uintptr_t(0x1000));
    fPage.Pane()->fScriptContext = dummy_context;
    // Looking makes nothing: the element stays without a layout item.
    EXPECT_TRUE(TNetDoc_FindEventTarget(Doc(), div, &context, &target));
    // The context is filled in even though no target was found, so a caller must judge by the
    // target and not by the context.
    EXPECT_EQ(context, dummy_context);
    EXPECT_EQ(target, tova_pix_nil);
    EXPECT_EQ(LayoutItemOf(div), tova_pix_nil);

    ASSERT_TRUE(TNetDoc_EventTarget(Doc(), div, &context, &target));
    ASSERT_NE(target, tova_pix_nil);
    // Making the target also gave div a layout item, which was nil a few lines above. That item
    // holds the target, while the target's own record hangs in the depot's tree.
    const tova_pix record = LayoutItemOf(div);
    ASSERT_NE(record, tova_pix_nil);
    EXPECT_EQ(TPageEditor_FindElementEventTarget(Editor(), record), target);
    EXPECT_EQ(TTree_Parent(&fDepot->fTree, target), fDepot->fFocusTargetRoot);

    tova_pix again = tova_pix_nil;
    // Asking again, by either call, gives the first target back and makes no second one.
    EXPECT_TRUE(TNetDoc_EventTarget(Doc(), div, &context, &again));
    EXPECT_EQ(again, target);
    EXPECT_TRUE(TNetDoc_FindEventTarget(Doc(), div, &context, &again));
    EXPECT_EQ(again, target);

    // The page maker places the item it finds in the element, target and all.
    tova_pix placed = record;
    // The root item has to exist first, since fElementRoot is the parent in the next call.
    ASSERT_TRUE(TPageEditor_NewRootElementItem(Editor(), nullptr));
    // placed goes in with the item made for the target and must come out the same. A new item in
    // its place would cut div off from the target it already has.
    ASSERT_TRUE(TPageEditor_NewElementItem(Editor(), Editor()->fElementRoot, tova_pix_nil, nullptr, nullptr, &placed));
    EXPECT_EQ(placed, record);
    EXPECT_EQ(TPageEditor_FindElementEventTarget(Editor(), record), target);

    // Texts have none; the outline's root has the layout root's.
    const tova_pix text = TTree_FirstChild(Tree(), div);
    EXPECT_TRUE(TNetDoc_EventTarget(Doc(), text, &context, &again));
    // The call still returns true here: for a text, having no target is an answer and not a
    // failure.
    EXPECT_EQ(again, tova_pix_nil);
    EXPECT_TRUE(TNetDoc_EventTarget(Doc(), TTree_Root(Tree()), &context, &again));
    ASSERT_NE(again, tova_pix_nil);
    EXPECT_EQ(TPageEditor_FindElementEventTarget(Editor(), Editor()->fElementRoot), again);
    fPage.Pane()->fScriptContext = nullptr;
}

TEST_F(NetDocEventTargetTest, ATargetThatCannotBeMadeIsAFailure)
{
    Parse("<p>x</p>");
    GiveThePaneALayout(false);
    TPageScriptContext* context = nullptr;
    tova_pix target = tova_pix_nil;
    // False sets this apart from the cases above, where nil came with true because there was
    // nothing to aim at. Here a target was due and could not be made.
    EXPECT_FALSE(TNetDoc_EventTarget(Doc(), Child(Body(), 0), &context, &target));
    EXPECT_EQ(target, tova_pix_nil);
}

}  // namespace
