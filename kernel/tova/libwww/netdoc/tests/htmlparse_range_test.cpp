// HTML range parsing and speculative parsing: fragments parsed into a partial
// root and put in place, refused range starts, and scripts passed over and
// run afterwards, with the undo when one of them writes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "htmlparse_support.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// The page maker puts a parsed fragment in place through the parser's own placement.
int32_t PlaceFragment(TPageMaker* self, tova_pix item, int32_t mode, tova_pix root, void* owner,
                      const TRequestOrigin*)
{
    auto* doc = static_cast<TNetDoc*>(self->fNetDoc);
    TContentParser* parser = TNetDoc_Parser(doc);
    return parser->fClass->fRangeParsed(parser, item, mode, root, owner, 0);
}

class HTMLRangeTest : public HTMLParseTest {
protected:
    void SetUp() override
    {
        HTMLParseTest::SetUp();
        fPage.MakerClass()->fRangeParsed = PlaceFragment;
    }
    TPageOutline* Outline() { return &Doc()->fOutline; }
    TTree* Tree() { return &Outline()->fTree; }
    // The first element of a token in document order.
    tova_pix Find(int32_t token)
    {
        for (tova_pix at = TPageOutline_Root(Outline()); at;) {
            if (at != TPageOutline_Root(Outline()) && TPageOutline_HTMLToken(Outline(), at) == token)
                return at;
            tova_pix next = TTree_FirstChild(Tree(), at);
            for (tova_pix up = at; !next && up; up = TTree_Parent(Tree(), up))
                next = TTree_Next(Tree(), up);
            at = next;
        }
        return tova_pix_nil;
    }
    int32_t Range(tova_pix item, const std::string& text, int32_t mode, uint32_t flags = 0)
    {
        return TNetDoc_ParseRange(Doc(), item, text.data(), int32_t(text.size()), mode, flags, item, nullptr);
    }
};

TEST_F(HTMLRangeTest, FragmentsGoInPlaceAsBodyContentOfTheirParent)
{
    struct Row {
        const char* fName;
        int32_t fParent;
        const char* fFragment;
        int32_t fMode;
        uint32_t fFlags;
        const char* fBody;
    };
    const char* page = "<div>d</div><table><tr><td>c</td></tr></table><textarea>t</textarea>";
    const Row rows[] = {
        {"inner HTML", TOVA_HTML_TAG_DIV, "<b>x</b>y", TOVA_NETDOC_RANGE_CHILDREN, 0,
         "body(div(b(\"x\"),\"y\"),table(tbody(tr(td(\"c\")))),textarea(\"t\"))"},
        {"outer HTML", TOVA_HTML_TAG_DIV, "<p>x</p>", TOVA_NETDOC_RANGE_ITEM, 0,
         "body(p(\"x\"),table(tbody(tr(td(\"c\")))),textarea(\"t\"))"},
        {"a cell in a row's inner HTML has no table open", TOVA_HTML_TAG_TR, "<td>x</td>",
         TOVA_NETDOC_RANGE_CHILDREN, 0, "body(div(\"d\"),table(tbody(tr(\"x\"))),textarea(\"t\"))"},
        {"rows in a row group's inner HTML have no table open", TOVA_HTML_TAG_TBODY, "<tr><td>x</td></tr>",
         TOVA_NETDOC_RANGE_CHILDREN, 0, "body(div(\"d\"),table(tbody(\"x\")),textarea(\"t\"))"},
        {"nor in a table's", TOVA_HTML_TAG_TABLE, "<tbody><tr><td>x</td></tr></tbody>", TOVA_NETDOC_RANGE_CHILDREN, 0,
         "body(div(\"d\"),table(\"x\"),textarea(\"t\"))"},
        {"a body start tag leaves the body alone", TOVA_HTML_TAG_DIV, "<body onload=go()>x",
         TOVA_NETDOC_RANGE_CHILDREN, 0, "body(div(\"x\"),table(tbody(tr(td(\"c\")))),textarea(\"t\"))"},
        {"a textarea's fragment is text", TOVA_HTML_TAG_TEXTAREA, "<b>x</b>", TOVA_NETDOC_RANGE_CHILDREN, 0,
         "body(div(\"d\"),table(tbody(tr(td(\"c\")))),textarea(\"<b>x</b>\"))"},
        {"plain text when asked", TOVA_HTML_TAG_DIV, "<b>x</b>", TOVA_NETDOC_RANGE_AFTER, TOVA_HTML_RANGE_PLAINTEXT,
         "body(div(\"d\"),\"<b>x</b>\",table(tbody(tr(td(\"c\")))),textarea(\"t\"))"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Parse(page);
        ASSERT_EQ(Range(Find(row.fParent), row.fFragment, row.fMode, row.fFlags), 0);
        EXPECT_EQ(fPage.DumpItem(TPageOutline_BodyElement(Outline())), row.fBody);
        EXPECT_FALSE(Doc()->fFlag & TOVA_NETDOC_PARTIALPARSE);
        // Nothing is left under the detached items.
        EXPECT_EQ(TTree_FirstChild(Tree(), Outline()->fUnchainRoot), tova_pix_nil);
    }
}

TEST_F(HTMLRangeTest, AFragmentsElementsEnterTheIndexWhenPlaced)
{
    Parse("<div>d</div>");
    ASSERT_EQ(Range(Find(TOVA_HTML_TAG_DIV), "<i id=n>z</i>", TOVA_NETDOC_RANGE_CHILDREN), 0);
    EXPECT_NE(TPageOutline_FindIdClassList(Outline(), &Outline()->fIdTable, "n", 1), tova_pix_nil);
}

TEST_F(HTMLRangeTest, ARangeCannotStartAtTheRootOrHtmlOrInsideAnother)
{
    Parse("<div>d</div>");
    TContentParser* parser = TNetDoc_Parser(Doc());
    const TContentParserClass* cls = parser->fClass;
    EXPECT_EQ(cls->fBeginRange(parser, TPageOutline_Root(Outline()), 0), TOVA_E_INVAL);
    EXPECT_EQ(cls->fBeginRange(parser, Find(TOVA_HTML_TAG_HTML), 0), TOVA_E_INVAL);
    ASSERT_EQ(cls->fBeginRange(parser, Find(TOVA_HTML_TAG_DIV), 0), 0);
    EXPECT_EQ(cls->fBeginRange(parser, Find(TOVA_HTML_TAG_DIV), 0), TOVA_E_WOULDBLOCK);
    tova_pix root = tova_pix_nil;
    cls->fEndRange(parser, 0, &root);
    ASSERT_NE(root, tova_pix_nil);
    TPageOutline_DeleteItem(Outline(), root);
    // The document's own state is back.
    EXPECT_EQ(TextHTMLParser_From(parser)->fPartialRoot, tova_pix_nil);
    EXPECT_FALSE(TextHTMLParser_From(parser)->fFlag & TOVA_HTML_PARSER_FLAG_PARTIAL);
}

// ---- Speculative parsing ----------------------------------------------------------------------

// A script whose text starts with "w:" writes the rest; a write that would block
// is finished at the thread's next step.
struct Writer {
    HTMLParseHarness* fPage;
    std::vector<int32_t> fResults;
    std::vector<std::string> fRuns;  // the texts of the scripts in the order they ran
};

// The text of the script that a page thread runs.
std::string ScriptSource(TNetDoc* doc, TPageThread* thread)
{
    const auto* script = static_cast<TPageScript*>(thread->fScriptThread);
    TString text = tova_vhandle_nil;
    EXPECT_EQ(TPageOutline_GetText(&doc->fOutline, script->fElement, &text, 0), 0);
    std::string source;
    if (text) {
        source.assign(static_cast<const char*>(tova_std_vhandle_lock(text)), size_t(TString_Length(text)));
        tova_std_vhandle_unlock(text);
        tova_std_vhandle_free(text);
    }
    return source;
}

void WriteStep(TPageScriptContext* context, TPageThread* thread, int32_t*)
{
    auto* writer = static_cast<Writer*>(context->fUser);
    TNetDoc* doc = writer->fPage->Doc();
    if (thread->fValue == 1) {
        writer->fResults.push_back(TNetDoc_ContinueWrite(doc, thread->fScriptThread));
        thread->fDone = tova_true;
        return;
    }
    const std::string source = ScriptSource(doc, thread);
    writer->fRuns.push_back(source);
    thread->fDone = tova_true;
    if (source.rfind("w:", 0) != 0)
        return;
    const int32_t result = TNetDoc_DocumentWrite(doc, source.data() + 2, int32_t(source.size() - 2),
                                                 doc->fOutline.fCharSet, thread->fScriptThread, tova_handle_nil);
    writer->fResults.push_back(result);
    if (result == TOVA_E_WOULDBLOCK) {
        thread->fValue = 1;
        thread->fDone = tova_false;
    }
}

// A script that takes some steps before it writes: the parser goes on reading
// what follows it meanwhile (and holds it back).
void LateWriteStep(TPageScriptContext* context, TPageThread* thread, int32_t* wake)
{
    if (thread->fSteps < 4 && thread->fValue == 0)
        return;
    WriteStep(context, thread, wake);
}

// A script that writes more than its source: seven bold tags and a text,
// whatever it holds.
void LongWriteStep(TPageScriptContext* context, TPageThread* thread, int32_t*)
{
    auto* writer = static_cast<Writer*>(context->fUser);
    TNetDoc* doc = writer->fPage->Doc();
    thread->fDone = tova_true;
    const std::string text = "<b><b><b><b><b><b><b>abc";
    writer->fResults.push_back(TNetDoc_DocumentWrite(doc, text.data(), int32_t(text.size()), doc->fOutline.fCharSet,
                                                     thread->fScriptThread, tova_handle_nil));
}

class HTMLSpeculationTest : public HTMLParseTest {
protected:
    // `wide`: the page (ASCII) comes in UTF-16, little-endian with its mark.
    std::string Tree(const std::string& html, bool speculative, size_t piece = 0,
                     TPageThreadStepProc step = WriteStep, bool wide = false)
    {
        fWriter = Writer{&fPage, {}, {}};
        HTMLParseOptions options;
        options.fCharSet = wide ? -1 : TOVA_CHARSET_UTF_8;
        std::string bytes = wide ? "\xFF\xFE" : html;
        for (const char c : wide ? html : std::string())
            bytes += std::string{c, '\0'};
        options.fSpeculative = speculative;
        options.fScriptStep = step;
        options.fScriptUser = &fWriter;
        options.fPiece = piece;
        EXPECT_TRUE(fPage.Parse(bytes, options));
        EXPECT_FALSE(fPage.Doc()->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE);
        EXPECT_EQ(fPage.Doc()->fOutline.fDOMReadableLimit, INT32_MAX);
        return fPage.Dump();
    }
    Writer fWriter;
};

// Finishing the document ends a speculative parse it was in; leaving the
// document forgets the script state, and suspending it keeps that state.
TEST_F(HTMLSpeculationTest, FinishEndsASpeculationAndOnlyLeavingForgetsTheScriptState)
{
    (void)Tree("<html><body><p>text</p></body></html>", true);
    TTextHTMLParser* parser = fPage.Parser();
    const TContentParserClass* cls = parser->fBase.fClass;
    ASSERT_NE(cls, nullptr);
    TTree* tree = &fPage.Doc()->fOutline.fTree;
    auto speculate = [&] {
        fPage.Doc()->fFlag |= TOVA_NETDOC_SPECULATIVE_PARSE;
        fPage.Doc()->fOutline.fDOMReadableLimit = 10;
        parser->fScriptStatePix = TTree_NewZeroItem(tree, int32_t(sizeof(THTMLScriptState)));
        ASSERT_NE(parser->fScriptStatePix, tova_pix_nil);
    };
    speculate();
    cls->fStop(&parser->fBase);
    EXPECT_FALSE(fPage.Doc()->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE);
    EXPECT_EQ(fPage.Doc()->fOutline.fDOMReadableLimit, INT32_MAX);
    EXPECT_EQ(parser->fScriptStatePix, tova_pix_nil);

    const tova_pix state = TTree_NewZeroItem(tree, int32_t(sizeof(THTMLScriptState)));
    parser->fScriptStatePix = state;
    cls->fSuspend(&parser->fBase);
    EXPECT_EQ(parser->fScriptStatePix, state);
    cls->fUnbind(&parser->fBase);
    EXPECT_EQ(parser->fScriptStatePix, tova_pix_nil);
    TTree_Remove(tree, state);
}

TEST_F(HTMLSpeculationTest, AWriteWhileSpeculatingWouldBlocksThenTheRestIsParsedAgain)
{
    const std::string page = "<p>a<script>w:<b>w</b></script>c<i>d</i></p>";
    const std::string plain = Tree(page, false);
    EXPECT_EQ(fWriter.fResults, std::vector<int32_t>({0}));
    const std::string speculative = Tree(page, true);
    EXPECT_EQ(fWriter.fResults, std::vector<int32_t>({TOVA_E_WOULDBLOCK, 0}));
    EXPECT_EQ(speculative, plain);
    EXPECT_EQ(plain, "html(head,body(p(\"a\",script(\"w:<b>w</b>\"),b(\"w\"),\"c\",i(\"d\"))))");
}

TEST_F(HTMLSpeculationTest, WrittenTextThatEndsInPlainTextStaysWhereTheScriptStood)
{
    const std::string page = "<p><script>w:<u>W</u>x</script>z<i>e</i></p>";
    const std::string expected = "html(head,body(p(script(\"w:<u>W</u>x\"),u(\"W\"),\"xz\",i(\"e\"))))";
    EXPECT_EQ(Tree(page, false), expected);
    EXPECT_EQ(Tree(page, true), expected);
}

// A tag that gives attributes to the html, head or body element read before a
// passed-over script, or turns its body into a frameset, waits for the
// speculation to end: an undo could not take them back, and the page must be
// the plain one whether the script's write turns the tag into text or not.
TEST_F(HTMLSpeculationTest, AttributesForElementsBeforeTheScriptWaitForItsRun)
{
    for (const char* page : {"<p><script>w:<b</script><body onload=x() bgcolor=red>a", "<p><script>w:</script><body bgcolor=red>a",
                             "<script>w:<!--</script><html lang=fr><head id=h><p>a",
                             "<span></span><script>w:<b</script><frameset rows=\"*,*\"><frame src=f></frameset>",
                             "<span></span><script>w:x</script><frameset><frame src=f></frameset>",
                             "<span></span><script>run()</script><frameset rows=\"*,*\"><frame src=f></frameset>"}) {
        SCOPED_TRACE(page);
        const std::string plain = Tree(page, false);
        const uint32_t merged = fPage.Doc()->fOutline.fFlag & TOVA_OUTLINE_BODYATTRS;
        EXPECT_EQ(Tree(page, true), plain);
        EXPECT_EQ(fPage.Doc()->fOutline.fFlag & TOVA_OUTLINE_BODYATTRS, merged);
    }
}

// A frameset read after a passed-over script in the head marks the tree as a
// frameset document; when the script's write turns it into text, the undo
// takes the mark away with it, and a frameset that stays keeps it.
TEST_F(HTMLSpeculationTest, AnUndoneFramesetLeavesNoFramesetMark)
{
    for (const char* page : {"<script>w:<b</script><frameset><frame src=f></frameset>",
                             "<script>w:</script><frameset><frame src=f></frameset>"}) {
        SCOPED_TRACE(page);
        const std::string plain = Tree(page, false);
        const uint32_t mark = fPage.Doc()->fOutline.fFlag & TOVA_OUTLINE_FRAMESET;
        EXPECT_EQ(Tree(page, true), plain);
        EXPECT_EQ(fPage.Doc()->fOutline.fFlag & TOVA_OUTLINE_FRAMESET, mark);
    }
}

// A title left open after a passed-over script is part of what the script's
// write undoes: the page read again from the script gives the plain tree,
// whether the script wrote markup, a title of its own or an unended token.
TEST_F(HTMLSpeculationTest, AWriteUndoesATitleLeftOpenAfterTheScript)
{
    for (const char* page : {"<script>w:<i>w</i></script><title>t", "<script>w:<title></script><p><title>",
                             "<script>w:<table><tr><td></script><title>", "<script>w:<!--</script><title>",
                             "<p>a<script>w:&am</script><title>b<b>c"}) {
        SCOPED_TRACE(page);
        const std::string plain = Tree(page, false);
        EXPECT_EQ(Tree(page, true), plain);
    }
}

// What a script writes comes before the content bytes the parser has taken
// but not parsed: long tokens after the script arriving in pieces, with the
// script passed over or not, give the tree of the whole page.
TEST_F(HTMLSpeculationTest, WrittenTextAndLongTokensInPiecesGiveTheWholeTree)
{
    const std::string tails[] = {"a long text that goes on and on", "<a title=\"a long title\">x</a>",
                                 "<!-- a long comment -->y"};
    for (const std::string& tail : tails) {
        SCOPED_TRACE(tail);
        const std::string page = "<p><script>w:<u>W</u>v</script>" + tail + "</p>";
        const std::string whole = Tree(page, false, 0, LateWriteStep);
        EXPECT_EQ(fWriter.fResults, std::vector<int32_t>({0}));
        for (const bool speculative : {false, true})
            for (size_t piece : {1, 2, 5}) {
                SCOPED_TRACE(piece);
                EXPECT_EQ(Tree(page, speculative, piece, LateWriteStep), whole);
            }
    }
}

// The written text's tokens have offsets of their own; the open text at the
// end of it (which the tokenizer kept how far it read) goes on in the content
// after the script, which starts at the same offset 21.
TEST_F(HTMLSpeculationTest, AWrittenTextLeftOpenGoesOnInTheContent)
{
    const std::string page = "<script>abcd</script>x<i>y</i>";
    EXPECT_EQ(Tree(page, false, 0, LongWriteStep),
              "html(head(script(\"abcd\")),body(b(b(b(b(b(b(b(\"abcx\",i(\"y\"))))))))))");
    EXPECT_EQ(fWriter.fResults, std::vector<int32_t>({0}));
}

TEST_F(HTMLSpeculationTest, PassedScriptsRunInDocumentOrderAndLeaveNoMarker)
{
    const std::string page = "<head><script>one</script></head><body><p><script>two</script></p>x";
    const std::string plain = Tree(page, false);
    EXPECT_EQ(Tree(page, true), plain);
    EXPECT_EQ(fWriter.fRuns, std::vector<std::string>({"one", "two"}));
}

// What the undo asks of the layout and the page maker, in order.
std::vector<std::string> gUndoCalls;

void RecordContextReset(TPageEditor* editor, tova_pix item)
{
    gUndoCalls.push_back(item == editor->fContextRoot ? "reset contexts from the root" : "reset contexts elsewhere");
}

int32_t RecordPageRewind(TPageMaker*, uint32_t, tova_pix, tova_bool)
{
    gUndoCalls.push_back("page maker rewind");
    return 0;
}

// The layout's format walks are reset before the page maker takes away what
// was laid out ahead of the script; a parse without undo resets nothing.
TEST_F(HTMLSpeculationTest, AnUndoResetsTheLayoutsFormatContextsBeforeThePageMakerRewinds)
{
    std::unique_ptr<uint8_t[]> space(new uint8_t[sizeof(TPageLayout)]());
    auto* layout = reinterpret_cast<TPageLayout*>(space.get());
    TPageEditorClass editor_class{};
    editor_class.fResetFormatContexts = RecordContextReset;
    layout->fEditor.fClass = &editor_class;
    layout->fEditor.fContextRoot = tova_pix(5);  // only handed on; the fake reads nothing behind it
    fPage.Pane()->fPage.fPageLayout = layout;
    const auto rewind = fPage.MakerClass()->fRewindState;
    fPage.MakerClass()->fRewindState = RecordPageRewind;
    gUndoCalls.clear();

    const std::string plain = "html(head,body(p(\"a\",script(\"w:<b>w</b>\"),b(\"w\"),\"c\",i(\"d\"))))";
    EXPECT_EQ(Tree("<p>a<script>w:<b>w</b></script>c<i>d</i></p>", true), plain);
    EXPECT_EQ(gUndoCalls, std::vector<std::string>({"reset contexts from the root", "page maker rewind"}));
    gUndoCalls.clear();
    EXPECT_EQ(Tree("<p>a<script>quiet</script>c</p>", true), "html(head,body(p(\"a\",script(\"quiet\"),\"c\")))");
    EXPECT_TRUE(gUndoCalls.empty());

    fPage.Clear();
    fPage.Pane()->fPage.fPageLayout = nullptr;
    fPage.MakerClass()->fRewindState = rewind;
}

// A writing script at every token boundary of a sample page: the speculative
// parse, undone at that point, ends with the tree of a plain parse.
TEST_F(HTMLSpeculationTest, AnUndoAtEveryTokenLeavesThePlainTree)
{
    const std::vector<std::string> tokens = {
        "<html>", "<head>", "<title>", "T", "</title>", "</head>", "<body>", "<p>", "a", "<table>", "<tr>", "<td>",
        "c", "</td>", "</tr>", "</table>", "<ul>", "<li>", "i", "<li>", "j", "</ul>", "<q>", "q", "</q>", "z"};
    const std::string script = "<script>w:<u>W</u>x</script>";
    for (size_t at = 0; at <= tokens.size(); ++at) {
        std::string page;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (i == at)
                page += script;
            page += tokens[i];
        }
        if (at == tokens.size())
            page += script;
        SCOPED_TRACE(page);
        const std::string plain = Tree(page, false);
        EXPECT_EQ(Tree(page, true), plain);
        EXPECT_EQ(Tree(page, true, 7), plain);
        // The offsets of a page read as another text than its bytes.
        EXPECT_EQ(Tree(page, true, 7, WriteStep, true), plain);
    }
}

// A script in the head that writes is undone back into the head: what it
// wrote is still head content there, as in a plain parse, although the parse
// ahead of it had reached the body (a charset declaration past the sniffer's
// window restarts the parse, the html element takes attributes).
TEST_F(HTMLSpeculationTest, AnUndoInTheHeadLeavesTheHeadOpenForWhatTheScriptWrote)
{
    const std::string padding = "<!--" + std::string(5000, '-') + "-->";
    struct Row {
        const char* fName;
        std::string fPage;
        int32_t fCharSet;
    };
    const Row rows[] = {
        {"a written charset declaration",
         padding + "<script>w:<meta http-equiv=Content-Type content=\"text/html; charset=iso-8859-1\"></script>"
                   "<p>caf\xE9</p>",
         TOVA_CHARSET_ISO_8859_1},
        {"a written html tag's attributes", "<head><script>w:<html lang=ja></script></head><p>x</p>",
         TOVA_CHARSET_UTF_8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        std::string trees[2];
        for (const bool speculative : {false, true}) {
            fWriter = Writer{&fPage, {}, {}};
            HTMLParseOptions options;
            options.fCharSet = row.fCharSet == TOVA_CHARSET_UTF_8 ? row.fCharSet : -1;
            options.fSpeculative = speculative;
            options.fScriptStep = WriteStep;
            options.fScriptUser = &fWriter;
            ASSERT_TRUE(fPage.Parse(row.fPage, options));
            EXPECT_EQ(fPage.Parser()->fBase.fCharSetState.fCharSet, row.fCharSet) << speculative;
            trees[speculative] = fPage.Dump();
        }
        EXPECT_EQ(trees[1], trees[0]);
    }
}

// ---- What the page's observers hear -------------------------------------------------------------

struct Notice {
    int32_t fEvent;
    void* fSubject;
    std::string fItem;  // the item's subtree, "nil" for none
    bool fAllReadable;  // nothing was hidden from scripts at the time
    bool fSpeculating;  // the document still ran ahead
};

struct Listening {
    HTMLParseHarness* fPage;
    std::vector<Notice> fNotices;
};

void RecordNotice(void* user, int32_t event, void* subject, uint32_t item)
{
    auto* listening = static_cast<Listening*>(user);
    const TPageOutline& outline = listening->fPage->Doc()->fOutline;
    const bool boundary = item == tova_pix_nil ||
                          (item == outline.fDOMUnreadablePix && outline.fDOMUnreadableDir == TOVA_DOWN);
    EXPECT_TRUE(boundary) << "a moved point is the tree's boundary when it is told";
    listening->fNotices.push_back({event, subject, item ? listening->fPage->DumpItem(item, false) : "nil",
                                   outline.fDOMReadableLimit == INT32_MAX,
                                   (listening->fPage->Doc()->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE) != 0});
}

// Each started script moves the point on and is told with the new boundary
// (the next sibling, or a marker comment at the end of its parent); the end
// is told once nothing is hidden any more, by the undo as by a walk that
// ends. A charset restart tells of the page's reset.
TEST_F(HTMLSpeculationTest, ObserversHearThePointMoveTheEndAndAReset)
{
    TPageObserverTable table{};
    Listening listening{&fPage, {}};
    ASSERT_TRUE(TPageObserverTable_Add(&table, RecordNotice, &listening));
    fPage.Browser()->fPageObservers = &table;

    (void)Tree("<p>a<script>one</script>b<script>w:<i>x</i></script>c</p>", true);
    ASSERT_EQ(listening.fNotices.size(), 3u);
    const std::string moves[] = {"\"b\"", "\"c\""};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listening.fNotices[i].fEvent, TOVA_PAGEOBSERVE_SPECULATION);
        EXPECT_EQ(listening.fNotices[i].fSubject, fPage.Doc());
        EXPECT_EQ(listening.fNotices[i].fItem, moves[i]);
        EXPECT_FALSE(listening.fNotices[i].fAllReadable);
        EXPECT_TRUE(listening.fNotices[i].fSpeculating);
    }
    EXPECT_EQ(listening.fNotices[2].fItem, "nil") << "the write undid the speculation";
    EXPECT_TRUE(listening.fNotices[2].fAllReadable);
    EXPECT_FALSE(listening.fNotices[2].fSpeculating);

    listening.fNotices.clear();
    (void)Tree("<p><script>one</script></p>", true);
    ASSERT_EQ(listening.fNotices.size(), 2u);
    EXPECT_EQ(listening.fNotices[0].fItem, "<!---->") << "the marker after the last child";
    EXPECT_EQ(listening.fNotices[1].fItem, "nil") << "the walk found no more scripts";

    listening.fNotices.clear();
    (void)Tree("<p>a<script>one</script>b</p>", false);
    EXPECT_TRUE(listening.fNotices.empty()) << "a plain parse has no point to tell of";

    const std::string padding = "<!--" + std::string(5000, '-') + "-->";
    HTMLParseOptions options;
    ASSERT_TRUE(fPage.Parse(padding + "<meta http-equiv=Content-Type content=\"text/html; charset=iso-8859-1\">"
                                      "<p>caf\xE9",
                            options));
    ASSERT_EQ(listening.fNotices.size(), 1u);
    EXPECT_EQ(listening.fNotices[0].fEvent, TOVA_PAGEOBSERVE_PANE_RESET);
    EXPECT_EQ(listening.fNotices[0].fSubject, fPage.Pane());
    fPage.Browser()->fPageObservers = nullptr;
}

// ---- Scripts wait for what a script asked of the host -----------------------------------------

struct Asking {
    HTMLParseHarness* fPage;
    std::vector<std::string> fRuns;
    int32_t fSlices = 0;
    int32_t fAnsweredAt = -1;    // the slice after which the host took the command
    int32_t fSecondRanAt = -1;   // the slices done when the second script ran
    int32_t fWaited = 0;         // slices the dialog has waited
    bool fWaitedWhenRun = false;
};

// A script "ask" posts a dialog for its pane, as an alert would.
void AskStep(TPageScriptContext* context, TPageThread* thread, int32_t*)
{
    auto* asking = static_cast<Asking*>(context->fUser);
    const std::string source = ScriptSource(asking->fPage->Doc(), thread);
    asking->fRuns.push_back(source);
    thread->fDone = tova_true;
    TBrowser* browser = asking->fPage->Browser();
    if (source == "ask") {
        TBrowserCommand command;
        TBrowserCommand_Initialize(&command);
        command.fType = TOVA_BROWSER_CMD_ALERT;
        command.fPane = asking->fPage->Pane();
        ASSERT_NE(TBrowserCommandQueue_Post(&browser->fCommandQueue, &command, 0), nullptr);
    } else {
        asking->fSecondRanAt = asking->fSlices;
        asking->fWaitedWhenRun = TBrowser_PaneScriptCommandWaits(browser, asking->fPage->Pane());
    }
}

// The host answers the dialog a few slices after it was posted.
void AnswerLater(void* user)
{
    auto* asking = static_cast<Asking*>(user);
    ++asking->fSlices;
    TBrowser* browser = asking->fPage->Browser();
    if (asking->fAnsweredAt >= 0 || !TBrowser_PaneScriptCommandWaits(browser, asking->fPage->Pane()))
        return;
    if (++asking->fWaited < 4)
        return;
    TBrowserCommand taken;
    ASSERT_TRUE(TBrowser_CommandTake(browser, nullptr, &taken));
    TBrowserCommand_Tidy(&taken);
    asking->fAnsweredAt = asking->fSlices;
}

// A passed-over script does not start while a command that an earlier script
// of the pane caused waits in the browser's queue: it starts once the host
// has taken the command, and the tree is the plain parse's.
TEST_F(HTMLSpeculationTest, APassedScriptWaitsForTheCommandAnEarlierOneCaused)
{
    TBrowser* browser = fPage.Browser();
    ASSERT_TRUE(TBrowserCommandQueue_Initialize(&browser->fCommandQueue, browser));
    const std::string page = "<p>a<script>ask</script>b<script>next</script>c</p>";
    Asking asking{&fPage, {}};
    HTMLParseOptions options;
    options.fCharSet = TOVA_CHARSET_UTF_8;
    options.fSpeculative = true;
    options.fScriptStep = AskStep;
    options.fScriptUser = &asking;
    options.fAfterSlice = AnswerLater;
    ASSERT_TRUE(fPage.Parse(page, options));
    EXPECT_EQ(asking.fRuns, std::vector<std::string>({"ask", "next"}));
    EXPECT_GE(asking.fAnsweredAt, 0) << "the dialog was posted and taken";
    EXPECT_GE(asking.fSecondRanAt, asking.fAnsweredAt) << "the second script waited for the host";
    EXPECT_FALSE(asking.fWaitedWhenRun);
    EXPECT_FALSE(fPage.Doc()->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE);
    EXPECT_EQ(fPage.Dump(), "html(head,body(p(\"a\",script(\"ask\"),\"b\",script(\"next\"),\"c\")))");
    fPage.Clear();
    TBrowserCommandQueue_Finalize(&browser->fCommandQueue);
}

}  // namespace
