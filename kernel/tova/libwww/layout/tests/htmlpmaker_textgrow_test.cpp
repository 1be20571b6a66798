// Characters the parser adds to a text already laid out: the lines before
// the one that grew keep their items, that line and the ones after it are
// wrapped again, and the result is the paragraph wrapped whole.
#include <climits>
#include <string>
#include <vector>

#include "tova/libwww/layout/tests/htmlpmaker_editor_support.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_pmaker.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// Formats a page, grows or replaces one of its texts through the document, and formats again. The
// edit is made while the page maker sits on the pane, and it leaves the changed paragraph in the
// editor's fRewrap until the next format takes it up. Lines gives the line items themselves, to
// see which ones were kept, and Shape gives their geometry and text. The tests that wrap again end
// by unwrapping the paragraph, formatting once more and comparing shapes, so a partial wrap must
// look just like a whole one.
class TextGrowTest : public HTMLPageMakerEditorTest {
protected:
    tova_pix Paragraph()
    {
        tova_pix found = tova_pix_nil;
        TPageEditor_WalkDown(&fEditor, fEditor.fContextRoot, [&](tova_pix pix) {
            // Testing found first keeps the first paragraph in walk order, even if the walk goes
            // on after the callback has returned 1.
            if (found || TPageEditor_ItemTypeID(&fEditor, pix) != TOVA_EDITOR_TYPEID_PARAGRAPH) return 0;
            found = pix;
            return 1;
        });
        return found;
    }
    std::vector<tova_pix> Lines(tova_pix paragraph)
    {
        std::vector<tova_pix> out;
        // Lines hang under the paragraph's line root in order. The tests compare these items and
        // not their contents, so a line rebuilt as another item counts as changed even when it
        // looks the same.
        for (tova_pix l = TTree_FirstChild(&fEditor.fTree, Get<TEditorParagraph>(paragraph).fLineRoot); l;
             l = TTree_Next(&fEditor.fTree, l))
            out.push_back(l);
        return out;
    }
    // Each line as its place and its text, one line a row.
    std::string Shape(tova_pix paragraph)
    {
        std::string out;
        // The fragments hold offsets into the outline's content, so base is used only between this
        // lock and the unlock below, with no return in between.
        const char* base = TPageOutline_LockContent(Outline());
        for (const tova_pix l : Lines(paragraph)) {
            const TEditorLineRecord r = Get<TEditorLine>(l).fLine;
            // A line at 0,16 of size 80x14 with the fragments "alpha " and "beta" becomes 0,16
            // 80x14 'alpha |beta|'. The bar after each fragment makes the split into fragments
            // part of the comparison.
            out += std::to_string(r.fX) + "," + std::to_string(r.fY) + " " + std::to_string(r.fWidth) + "x" +
                   std::to_string(r.fHeight) + " '";
            // Items other than text are passed over without a mark, so an inline box shows only
            // through the line's size and the way the text is split.
            for (tova_pix at = r.fFirst; at; at = TPageEditor_NextFlowItem(&fEditor, at)) {
                if (TPageEditor_ItemTypeID(&fEditor, at) == TOVA_EDITOR_TYPEID_TEXTFRAGMENT) {
                    const TEditorTextFragment f = Get<TEditorTextFragment>(at);
                    out += std::string(base + f.fStart, size_t(f.fLength)) + "|";
                }
                // Tested after the item was handled, because fLast still belongs to the line;
                // without the stop the walk would run on past the line's last item.
                if (at == r.fLast) break;
            }
            out += "'\n";
        }
        TPageOutline_UnlockContent(Outline());
        return out;
    }
};

TEST_F(TextGrowTest, AGrownTextWrapsAgainFromItsChangedLine)
{
    ASSERT_EQ(Make("<p>alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu</p>"), 1);
    ASSERT_TRUE(FormatWithFixedText());
    const tova_pix paragraph = Paragraph();
    ASSERT_NE(paragraph, tova_pix_nil);
    const std::vector<tova_pix> before = Lines(paragraph);
    // Three lines at least, so that more than one line stands before the last one, where the text
    // grows.
    ASSERT_GE(before.size(), 3u) << Shape(paragraph);
    // Read before the append, since the last line's item is expected to be gone afterwards.
    const int32_t last_y = Get<TEditorLine>(before.back()).fLine.fY;

    const tova_pix text = TTree_FirstChild(&Outline()->fTree, Nth("p"));
    // The maker is on the pane for the append alone and is taken off before the next format.
    fPage.Pane()->fPageMaker = &fMaker.fBase;
    const std::string more = " xi omicron pi rho sigma tau upsilon";
    ASSERT_EQ(TNetDoc_AppendText(fPage.Doc(), text, more.data(), int32_t(more.size()), 0), TOVA_E_OK);
    fPage.Pane()->fPageMaker = nullptr;
    // The paragraph must no longer count as wrapped, though it still has lines; otherwise the next
    // format could take it as done.
    EXPECT_FALSE(Get<TEditorParagraph>(paragraph).fParaFlag & TOVA_EDITOR_PARA_WRAPPED);
    // The paragraph is one text, so it grows on its last line, and every line but that one is
    // expected to stay.
    std::vector<tova_pix> kept(before.begin(), before.end() - 1);
    EXPECT_EQ(Lines(paragraph), kept) << "the lines before the one that grew stay";
    int32_t x = 0, y = 0;
    (void)TPageEditor_ItemPosition(&fEditor, paragraph, &x, &y);
    const TEditorContext context = Get<TEditorContext>(fEditor.fContextRoot);
    // A line's place is relative to its paragraph, the dirty start to the page. With the paragraph
    // at 10 and its last line at 32, formatting starts again at 42.
    EXPECT_EQ(context.fFormatCtx.fDirtyFromY, y + last_y) << "the page is formatted again from that line";

    ASSERT_TRUE(FormatWithFixedText());
    const std::vector<tova_pix> after = Lines(paragraph);
    // Stops the test if there are too few lines, as std::equal below reads as many items from
    // after as kept holds.
    ASSERT_GT(after.size(), before.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), after.begin()));
    const std::string grown = Shape(paragraph);
    EXPECT_NE(grown.find("upsilon"), std::string::npos) << grown;
    // Wrapped whole, the paragraph has the same lines.
    TPageEditor_UnwrapParagraph(&fEditor, paragraph);
    // INT_MIN is below any line's place, so nothing of the paragraph is left out of the dirty part
    // and the next format starts from no lines at all.
    TPageEditor_MarkDirty(&fEditor, paragraph, INT_MIN);
    ASSERT_TRUE(FormatWithFixedText());
    // Compared by shape and not by item, since the lines were made anew.
    EXPECT_EQ(Shape(paragraph), grown);
}

// One paragraph at a time keeps its lines: a second one that grows before
// the first was wrapped again is wrapped whole, and both come out as whole.
TEST_F(TextGrowTest, ASecondParagraphThatGrowsMeanwhileIsWrappedWhole)
{
    ASSERT_EQ(Make("<div><p>alpha beta gamma delta</p><p>epsilon zeta eta theta</p></div>"), 1);
    ASSERT_TRUE(FormatWithFixedText());
    TTree* tree = &Outline()->fTree;
    const tova_pix first_text = TTree_FirstChild(tree, Nth("p", 0));
    const tova_pix second_text = TTree_FirstChild(tree, Nth("p", 1));
    // Paragraph() would give only the first of the two, so each is reached from its own text: word
    // 0 of the text's element is its text node, whose box is a child of the paragraph.
    const tova_pix first = TTree_Parent(&fEditor.fTree, Get<TEditorTextNode>(tova_pix(THTMLPageMaker_ElementWord(
                                                             &fMaker, first_text, 0))).fBox);
    const tova_pix second = TTree_Parent(&fEditor.fTree, Get<TEditorTextNode>(tova_pix(THTMLPageMaker_ElementWord(
                                                              &fMaker, second_text, 0))).fBox);
    ASSERT_NE(first, second);
    fPage.Pane()->fPageMaker = &fMaker.fBase;
    ASSERT_EQ(TNetDoc_AppendText(fPage.Doc(), first_text, " iota kappa", 11, 0), TOVA_E_OK);
    // The editor has a single fRewrap record, and the first append takes it.
    EXPECT_EQ(fEditor.fRewrap.fParagraph, first);
    ASSERT_EQ(TNetDoc_AppendText(fPage.Doc(), second_text, " lambda mu", 10, 0), TOVA_E_OK);
    fPage.Pane()->fPageMaker = nullptr;
    // The second append must not take the record over, or the first paragraph's kept lines would
    // have no place to go on from.
    EXPECT_EQ(fEditor.fRewrap.fParagraph, first) << "the first paragraph's lines wait for its wrap";
    ASSERT_TRUE(FormatWithFixedText());
    // The separator keeps the two apart, so a line that moved from one paragraph to the other
    // would change the string.
    const std::string shapes = Shape(first) + "--\n" + Shape(second);
    EXPECT_NE(shapes.find("kappa"), std::string::npos) << shapes;
    EXPECT_NE(shapes.find("lambda"), std::string::npos) << shapes;
    // Both are unwrapped before the one format that follows, so neither can lean on kept lines.
    for (const tova_pix p : {first, second}) {
        TPageEditor_UnwrapParagraph(&fEditor, p);
        TPageEditor_MarkDirty(&fEditor, p, INT_MIN);
    }
    ASSERT_TRUE(FormatWithFixedText());
    EXPECT_EQ(Shape(first) + "--\n" + Shape(second), shapes);
}

// A script's new text for a text node: the lines before the one the text
// begins on stay, the rest is wrapped again as it would be whole.
TEST_F(TextGrowTest, AReplacedTextWrapsAgainFromTheLineItBeginsOn)
{
    ASSERT_EQ(Make("<p>alpha <b>beta</b> gamma<br>delta epsilon zeta</p>"), 1);
    ASSERT_TRUE(FormatWithFixedText());
    const tova_pix paragraph = Paragraph();
    const std::vector<tova_pix> before = Lines(paragraph);
    TTree* tree = &Outline()->fTree;
    // The text after the br is the last child, and the br makes it begin on a line of its own, so
    // there are earlier lines to keep.
    const tova_pix text = TTree_LastChild(tree, Nth("p"));
    ASSERT_EQ(TPageOutline_ItemTypeID(Outline(), text), TOVA_OUTLINE_TYPEID_TEXT);
    fPage.Pane()->fPageMaker = &fMaker.fBase;
    const std::string now = "iota kappa lambda mu";
    ASSERT_EQ(TNetDoc_SetText(fPage.Doc(), text, now.data(), int32_t(now.size()), 0), TOVA_E_OK);
    fPage.Pane()->fPageMaker = nullptr;
    EXPECT_EQ(fEditor.fRewrap.fParagraph, paragraph) << Shape(paragraph);
    ASSERT_TRUE(FormatWithFixedText());
    const std::vector<tova_pix> after = Lines(paragraph);
    ASSERT_GE(after.size(), 3u);
    EXPECT_EQ(after.front(), before.front()) << "the first lines stay";
    const std::string replaced = Shape(paragraph);
    EXPECT_NE(replaced.find("lambda"), std::string::npos) << replaced;
    // The old text must be gone from the lines altogether, not just followed by the new one.
    EXPECT_EQ(replaced.find("epsilon"), std::string::npos) << replaced;
    TPageEditor_UnwrapParagraph(&fEditor, paragraph);
    TPageEditor_MarkDirty(&fEditor, paragraph, INT_MIN);
    ASSERT_TRUE(FormatWithFixedText());
    EXPECT_EQ(Shape(paragraph), replaced);
}

// Where the changed line or those after it hold more than text, or the text
// grew in the first line, the paragraph is wrapped whole; the lines are the
// same either way.
class TextGrowWholeTest : public TextGrowTest {
protected:
    // kept tells whether the append should leave the paragraph in fRewrap, that is, whether
    // earlier lines can be reused. The final shape must be the same for both values.
    void Grow(const char* page, bool kept)
    {
        ASSERT_EQ(Make(page), 1);
        ASSERT_TRUE(FormatWithFixedText());
        const tova_pix paragraph = Paragraph();
        // The last text of the paragraph grows.
        tova_pix text = tova_pix_nil;
        TTree* tree = &Outline()->fTree;
        // Goes back over the direct children only, so a text inside a b element is not picked: in
        // "<b>x</b>y" it is y that grows.
        for (tova_pix at = TTree_LastChild(tree, Nth("p")); at && !text; at = TTree_Prev(tree, at))
            if (TPageOutline_ItemTypeID(Outline(), at) == TOVA_OUTLINE_TYPEID_TEXT) text = at;
        ASSERT_NE(text, tova_pix_nil);
        fPage.Pane()->fPageMaker = &fMaker.fBase;
        ASSERT_EQ(TNetDoc_AppendText(fPage.Doc(), text, " nu xi omicron pi rho", 21, 0), TOVA_E_OK);
        fPage.Pane()->fPageMaker = nullptr;
        // Read before the next format, which clears the record.
        EXPECT_EQ(fEditor.fRewrap.fParagraph == paragraph, kept) << Shape(paragraph);
        ASSERT_TRUE(FormatWithFixedText());
        EXPECT_EQ(fEditor.fRewrap.fParagraph, tova_pix_nil) << "a wrap takes the changed line up once";
        const std::string grown = Shape(paragraph);
        TPageEditor_UnwrapParagraph(&fEditor, paragraph);
        TPageEditor_MarkDirty(&fEditor, paragraph, INT_MIN);
        ASSERT_TRUE(FormatWithFixedText());
        EXPECT_EQ(Shape(paragraph), grown);
    }
};

// The only line is the one that grows, so there is no line before it to keep.
TEST_F(TextGrowWholeTest, ATextOnItsParagraphsOneLine) { Grow("<p>alpha</p>", false); }

// The b box stands on the line where y grows, and a changed line holding more than text is wrapped
// whole.
TEST_F(TextGrowWholeTest, AnInlineBoxOnTheChangedLine) { Grow("<p>alpha beta gamma <b>x</b>y</p>", false); }

TEST_F(TextGrowWholeTest, ATextAfterAnInlineBoxThatEndedOnAnEarlierLine)
{
    // The box is over before the last line, so from the changed line on there is only text and the
    // earlier lines can stay.
    Grow("<p><b>alpha beta gamma delta epsilon zeta eta</b> theta iota kappa lambda mu nu xi omicron</p>", true);
}

}  // namespace
