// Positioned boxes made again after a change take their places in paint
// order among the contexts that stayed, as a fresh make places them, and
// finding a place costs no comparison with every sibling.
#include <string>

#include "tova/libwww/browser/tests/page_mutation_support.h"

namespace {

class PageChangeContextOrderTest : public PageMutationTest {
public:
    // The context tree of the pane: each context as the id of its element
    // (or its type for one without) and its z-index, children in brackets.
    std::string Contexts(TBrowserPane* pane)
    {
        TPageEditor* e = EditorOf(pane);
        if (e == nullptr || e->fContextRoot == tova_pix_nil) return "<none>";
        std::string out;
        DumpContext(pane, e, e->fContextRoot, &out);
        return out;
    }
    void DumpContext(TBrowserPane* pane, TPageEditor* e, tova_pix context, std::string* out)
    {
        const int32_t type = TPageEditor_ItemTypeID(e, context);
        if (type == TOVA_EDITOR_TYPEID_FLOATBASE) {
            *out += "base ";
            return;
        }
        const TEditorContextHead h = TPageEditor_CopyOf<TEditorContextHead>(e, context);
        std::string name = TPageEditor_ItemType(e, context)->fName;
        if (h.fElement) {
            const tova_pix node = TPageEditor_Read(e, h.fElement, &TEditorElement::fDocNode);
            TPageOutline* outline = &Doc(pane)->fOutline;
            int32_t offset = 0, length = 0;
            if (node && TPageOutline_GetAttribute(outline, node, "id", 2, -1, &offset, &length) && offset >= 0) {
                name.assign(TPageOutline_LockContent(outline) + offset, size_t(length));
                TPageOutline_UnlockContent(outline);
            }
        }
        *out += name + (h.fZKind == TOVA_EDITOR_ZKIND_AUTO ? "" : "(" + std::to_string(h.fZIndex) + ")");
        if (TTree_FirstChild(&e->fTree, context)) {
            *out += "[";
            for (tova_pix c = TTree_FirstChild(&e->fTree, context); c; c = TTree_Next(&e->fTree, c))
                DumpContext(pane, e, c, out);
            *out += "]";
        }
        *out += " ";
    }
    // The shown page's contexts are those of its document made from scratch.
    void ExpectTheContextsOfAFreshMake()
    {
        const std::string changed = Contexts(fRoot);
        const std::string markup = Markup(TPageOutline_Root(Outline()));
        ASSERT_TRUE(LoadPageText(fFresh, markup.c_str()));
        Settle(fFreshWindow, fFresh);
        EXPECT_EQ(changed, Contexts(fFresh));
    }
    int32_t MoveBefore(const char* id, const char* before)
    {
        const tova_pix x = ById(id);
        const tova_pix b = before ? ById(before) : tova_pix_nil;
        const tova_pix parent = b ? TTree_Parent(&Outline()->fTree, b) : TTree_Parent(&Outline()->fTree, x);
        return TNetDoc_InsertNodes(Doc(), parent, b, x, x, 0);
    }
};

TEST_F(PageChangeContextOrderTest, MovedBoxesTakeThePaintOrderOfAFreshMake)
{
    // Boxes below, level with and above the flow, floats among them; each
    // case moves the box m, whose own boxes go with it.
    const std::string page =
        "<div id=n1 style=\"position:relative;z-index:-2\">n1</div>"
        "<div id=n2 style=\"position:relative;z-index:-1\">n2</div>"
        "<div id=f1 style=\"float:left\">f1</div>"
        "<div id=a1 style=\"position:relative\">a1</div>"
        "<div id=z0 style=\"position:relative;z-index:0\">z0</div>"
        "<div id=p1 style=\"position:relative;z-index:1\">p1</div>"
        "<div id=m style=\"position:relative\">"
        "<div id=mn style=\"position:relative;z-index:-1\">mn</div>"
        "<div id=mf style=\"float:right\">mf</div>"
        "<div id=ma style=\"position:relative\">ma</div>"
        "<div id=mp style=\"position:relative;z-index:1\">mp</div></div>"
        "<div id=f2 style=\"float:left\">f2</div>"
        "<div id=a2 style=\"position:relative\">a2</div>"
        "<div id=p2 style=\"position:relative;z-index:1\">p2</div>";
    struct Case {
        const char* fName;
        const char* fBefore;  // nil: to the end of the body
    };
    const Case cases[] = {
        {"to the start", "n1"}, {"among the floats", "a1"}, {"among the boxes of no z-index", "z0"},
        {"among the boxes above the flow", "f2"}, {"to the end", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        ASSERT_TRUE(Load("<html><body>" + page + "</body></html>"));
        Settle();
        ASSERT_EQ(MoveBefore("m", c.fBefore), 0);
        Settle();
        ExpectTheContextsOfAFreshMake();
    }
}

// Boxes made again in document order go after their equals: each finds its
// place with a comparison or two, not one with every sibling (which, with
// the nesting's depth for each, froze the view on a deep page).
TEST_F(PageChangeContextOrderTest, ManyBoxesAreMadeAgainWithoutComparingEverySibling)
{
    const int32_t count = 300;
    struct Case {
        const char* fName;
        const char* fBox;
        bool fNested;
    };
    const Case cases[] = {
        {"nested, no z-index", "<div style=\"position:relative\">", true},
        {"nested floats", "<div style=\"float:left\">", true},
        {"side by side, no z-index", "<div style=\"position:relative\">", false},
        {"side by side, below the flow", "<div style=\"position:relative;z-index:-1\">", false},
        {"side by side, level with the flow", "<div style=\"position:relative;z-index:0\">", false},
        {"side by side, above the flow", "<div style=\"position:relative;z-index:2\">", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fName);
        std::string boxes;
        for (int32_t i = 0; i < count; ++i) boxes += c.fNested ? std::string(c.fBox) : c.fBox + std::string("x</div>");
        if (c.fNested)
            for (int32_t i = 0; i < count; ++i) boxes += "</div>";
        ASSERT_TRUE(Load("<html><body><div id=x>" + boxes + "</div><p id=after>after</p></body></html>"));
        Settle();
        EditorOf(fRoot)->fContextOrderCompares = 0;
        ASSERT_EQ(MoveBefore("x", nullptr), 0);
        Settle();
        EXPECT_LE(EditorOf(fRoot)->fContextOrderCompares, uint32_t(2 * count));
        ExpectTheContextsOfAFreshMake();
    }
}

}  // namespace
