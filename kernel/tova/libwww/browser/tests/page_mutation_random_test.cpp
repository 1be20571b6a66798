// Random document changes on the sample pages: whatever a run of changes
// does to a made page, the page's layout ends as a fresh make of the
// changed document lays it out. The run is short by default; the
// environment variable TOVA_MUTATION_CHANGES asks for more changes,
// TOVA_MUTATION_PAGES (names, comma-separated) for some pages only and
// TOVA_MUTATION_SEED for another sequence, so that long runs can be split.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tests/page_mutation_support.h"
#include "tova/libwww/browser/tests/sample_page_support.h"

namespace {

// The sample pages in plain ASCII without frames (their panes are other pages).
const char* const kPages[] = {"blocklink", "bodytext", "clip",     "colours",  "drawing",  "float",      "floatmid",
                              "headings",  "imagelink", "imagemap", "links",    "lists",    "long",       "pictures",
                              "relative",  "served",   "styles",   "table",    "tableflow", "tablestyles",
                              "relblocks", "scrollbox", "tablefold"};

// The pages a run goes through: all, or those the environment names.
std::vector<std::string> PagesOfRun()
{
    std::vector<std::string> pages;
    const char* asked = getenv("TOVA_MUTATION_PAGES");
    if (asked == nullptr || *asked == '\0') {
        for (const char* page : kPages) pages.push_back(page);
        return pages;
    }
    std::stringstream names(asked);
    std::string name;
    while (std::getline(names, name, ','))
        if (!name.empty()) pages.push_back(name);
    return pages;
}

uint32_t SeedOfRun(uint32_t seed)
{
    const char* asked = getenv("TOVA_MUTATION_SEED");
    return asked && *asked ? uint32_t(strtoul(asked, nullptr, 0)) : seed;
}

class Random {
public:
    explicit Random(uint32_t seed) : fState(seed ? seed : 1) {}
    uint32_t Next()
    {
        fState ^= fState << 13;
        fState ^= fState >> 17;
        fState ^= fState << 5;
        return fState;
    }
    int32_t Below(int32_t n) { return n > 0 ? int32_t(Next() % uint32_t(n)) : 0; }

private:
    uint32_t fState;
};

bool IsOneOf(const std::string& tag, std::initializer_list<const char*> tags)
{
    for (const char* t : tags)
        if (tag == t) return true;
    return false;
}

// Tags a change may take, move or put things into without the parser
// building another tree from the markup.
bool Block(const std::string& tag) { return IsOneOf(tag, {"div", "p", "h1", "h2", "h3", "ul", "ol", "li", "table", "center", "blockquote"}); }
bool Inline(const std::string& tag) { return IsOneOf(tag, {"span", "b", "i", "em", "strong", "a", "font", "img", "br", "small", "big"}); }
bool TakesBlocks(const std::string& tag) { return IsOneOf(tag, {"body", "div", "li", "td", "center", "blockquote"}); }
bool TakesInlines(const std::string& tag)
{
    return TakesBlocks(tag) || IsOneOf(tag, {"p", "span", "b", "i", "em", "strong", "font", "h1", "h2", "h3", "small", "big"});
}

class PageMutationRandomTest : public PageMutationTest {
protected:
    // The elements and texts of the body in document order.
    std::vector<tova_pix> BodyNodes()
    {
        std::vector<tova_pix> nodes;
        TPageOutline* outline = Outline();
        const tova_pix body = TPageOutline_BodyElement(outline);
        for (tova_pix at = body ? TTree_FirstChild(&outline->fTree, body) : tova_pix_nil; at;
             at = THTMLPageMaker_NextInDocument(&outline->fTree, at, body))
            nodes.push_back(at);
        return nodes;
    }
    bool IsText(tova_pix item) { return TPageOutline_ItemTypeID(Outline(), item) == TOVA_OUTLINE_TYPEID_TEXT; }
    tova_pix Parent(tova_pix item) { return TTree_Parent(&Outline()->fTree, item); }
    // A child of the parent to go before, nil for the end.
    tova_pix SomeChild(Random* random, tova_pix parent)
    {
        std::vector<tova_pix> children;
        for (tova_pix c = TTree_FirstChild(&Outline()->fTree, parent); c; c = TTree_Next(&Outline()->fTree, c))
            children.push_back(c);
        const int32_t pick = random->Below(int32_t(children.size()) + 1);
        return pick < int32_t(children.size()) ? children[size_t(pick)] : tova_pix_nil;
    }
    // Whether the item is a list item or lies in one.
    bool InListItem(tova_pix at)
    {
        for (; at; at = Parent(at))
            if (TagOf(at) == "li") return true;
        return false;
    }
    // A container that takes the node (a block or an inline) and is not inside
    // it; a list item goes nowhere inside a list item, which markup cannot
    // write (read again, the inner item closes the outer one).
    tova_pix SomeContainer(Random* random, tova_pix node, bool block)
    {
        std::vector<tova_pix> places;
        TPageOutline* outline = Outline();
        places.push_back(TPageOutline_BodyElement(outline));
        const bool item = node != tova_pix_nil && TagOf(node) == "li";
        for (const tova_pix at : BodyNodes()) {
            const std::string tag = TagOf(at);
            if ((block ? TakesBlocks(tag) : TakesInlines(tag)) && !(item && InListItem(at)) &&
                (node == tova_pix_nil || !TPageOutline_IsAncestorOf(outline, node, at)))
                places.push_back(at);
        }
        return places[size_t(random->Below(int32_t(places.size())))];
    }
    // One change: 0 when it was made or refused for a reason the change itself has, else the failure.
    int32_t Change(Random* random)
    {
        const std::vector<tova_pix> nodes = BodyNodes();
        if (nodes.empty()) return 0;
        const tova_pix node = nodes[size_t(random->Below(int32_t(nodes.size())))];
        const std::string tag = TagOf(node);
        const tova_pix parent = Parent(node);
        static const char* const kWords[] = {"one", "two words", "a few more words that wrap", "x"};
        static const char* const kStyles[] = {"color:red", "margin-left:8px", "display:none", "width:50px",
                                              "float:left", "", "position:relative;left:4px", "font-size:20px"};
        const int32_t kind = random->Below(8);
        switch (kind) {
        case 0:  // remove
            if (!IsText(node) && !Block(tag) && !Inline(tag)) return 0;
            return TNetDoc_RemoveNodes(Doc(), parent, node, node, 0);
        case 1: {  // insert a new element
            if (random->Below(4) == 0) {  // an item of a list
                std::vector<tova_pix> lists;
                for (const tova_pix at : nodes)
                    if (TagOf(at) == "ol" || TagOf(at) == "ul") lists.push_back(at);
                if (lists.empty()) return 0;
                const tova_pix list = lists[size_t(random->Below(int32_t(lists.size())))];
                const tova_pix item = NewElement("li", kWords[random->Below(4)]);
                return TNetDoc_InsertNodes(Doc(), list, SomeChild(random, list), item, item, 0);
            }
            const bool block = random->Below(2) == 0;
            const tova_pix made = NewElement(block ? "div" : "span", kWords[random->Below(4)]);
            const tova_pix into = SomeContainer(random, tova_pix_nil, block);
            return TNetDoc_InsertNodes(Doc(), into, SomeChild(random, into), made, made, 0);
        }
        case 2: {  // move
            if (IsText(node) || (!Block(tag) && !Inline(tag))) return 0;
            const tova_pix into = SomeContainer(random, node, Block(tag));
            const tova_pix before = SomeChild(random, into);
            if (before == node) return 0;
            return TNetDoc_InsertNodes(Doc(), into, before, node, node, 0);
        }
        case 3: {  // text data
            if (!IsText(node) || !TakesInlines(TagOf(parent))) return 0;
            const char* text = kWords[random->Below(4)];
            return TNetDoc_SetText(Doc(), node, text, int32_t(strlen(text)), 0);
        }
        case 4: {  // style
            if (IsText(node)) return 0;
            const char* style = kStyles[random->Below(8)];
            return SetAttr(node, "style", style);
        }
        case 5:  // class
            if (IsText(node)) return 0;
            return SetAttr(node, "class", random->Below(2) ? "red" : "wide");
        case 6: {  // markup parsed into a container, for its children or after it
            if (IsText(node) || !TakesBlocks(tag) || tag == "body") return 0;
            static const char* const kMarkup[] = {"<span>new</span> text", "<b>x</b>", "", "plain words here"};
            const char* markup = kMarkup[random->Below(4)];
            const int32_t mode = random->Below(2) ? TOVA_NETDOC_RANGE_CHILDREN : TOVA_NETDOC_RANGE_LAST_CHILD;
            const int32_t parsed =
                TNetDoc_ParseRange(Doc(), node, markup, int32_t(strlen(markup)), mode, 0, tova_pix_nil, nullptr);
            return parsed == TOVA_E_WOULDBLOCK ? 0 : parsed;
        }
        default:  // link and picture sources, pictures' texts, tables' frames and cells' spans
            if (tag == "a") return SetAttr(node, "href", random->Below(2) ? "one.html" : "two.html");
            if (tag == "img" && random->Below(2))
                return SetAttr(node, "alt", random->Below(2) ? "a picture" : "a much longer text for it");
            if (tag == "img") return SetAttr(node, "src", random->Below(2) ? "one.gif" : "two.gif");
            if (tag == "table") return SetAttr(node, random->Below(2) ? "border" : "rules", random->Below(2) ? "2" : "cols");
            if (tag == "td" || tag == "th") return SetAttr(node, "colspan", random->Below(2) ? "1" : "2");
            return 0;
        }
    }
    // A layout that does not tell how the text of a paragraph is split into
    // text nodes: a change may leave two texts where markup makes one.
    std::string Shape(TBrowserPane* pane)
    {
        std::istringstream lines(Dump(pane));
        std::string out, line, text;
        // Nor whether a blank text stands beside a block: a change may leave
        // two blank texts where markup makes one, which collapses away.
        auto flush = [&] {
            const bool blank = std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) <= 0x20; });
            if (blank) {
                text.clear();
                return;
            }
            std::string collapsed;
            for (const char c : text)
                if (!(c == ' ' && (collapsed.empty() || collapsed.back() == ' '))) collapsed += c;
            out += "  text '" + collapsed + "'\n";
            text.clear();
        };
        while (std::getline(lines, line)) {
            const size_t start = line.find_first_not_of(' ');
            const std::string item = line.substr(start);
            if (item.rfind("TEXTNODE", 0) == 0 || (item.rfind("TEXT", 0) == 0 && item.rfind("TEXTFRAGMENT", 0) != 0))
                continue;
            if (item.rfind("TEXTFRAGMENT", 0) == 0) {
                const size_t open = item.find('\''), close = item.rfind('\'');
                const std::string piece = item.substr(open + 1, close - open - 1);
                // A text of blanks alone after a blank shows as nothing (no
                // width), where markup joining it to the text before drops it.
                const bool unseen = item.compare(item.size() - 3, 3, " w0") == 0 &&
                                    std::all_of(piece.begin(), piece.end(), [](char c) { return uint8_t(c) <= 0x20; });
                if (!unseen) text += piece;
                continue;
            }
            flush();
            out += line + "\n";
        }
        flush();
        return out;
    }
};

TEST_F(PageMutationRandomTest, RandomChangesEndInTheLayoutOfAFreshMake)
{
    const char* asked = getenv("TOVA_MUTATION_CHANGES");
    const int32_t total = asked ? atoi(asked) : 60;
    const std::vector<std::string> pages = PagesOfRun();
    ASSERT_FALSE(pages.empty()) << "TOVA_MUTATION_PAGES names no page";
    const int32_t per_page = total / int32_t(pages.size()) + 1;
    Random random(SeedOfRun(0x5eed));
    int32_t made = 0;
    for (const std::string& page : pages) {
        if (made >= total) break;
        SCOPED_TRACE(page);
        const std::string html = ReadTestPage(page + ".html");
        ASSERT_FALSE(html.empty());
        ASSERT_TRUE(Load(html));
        Settle();
        for (int32_t i = 0; i < per_page && made < total; ++i, ++made) {
            const int32_t answer = Change(&random);
            // A change the document refuses (a node that cannot go there) changes nothing.
            ASSERT_TRUE(answer == 0 || answer == TOVA_E_INVAL) << answer;
            Settle();
        }
        // Making the layout again gives back all the old one held: two makes in a row hold as much.
        int32_t items[2] = {};
        for (int32_t& held : items) {
            ASSERT_EQ(TPageMaker_RequestRestyle(&Maker(fRoot)->fBase, tova_pix_nil, 0), 0);
            ASSERT_EQ(THTMLPageMaker_WorkOffChanges(Maker(fRoot)), 0);
            Settle();
            held = Editor()->fTree.fBag.fItems;
        }
        EXPECT_EQ(items[0], items[1]);
        const std::string markup = Markup(TPageOutline_Root(Outline()));
        EXPECT_EQ(Shape(fRoot), [&] {
            (void)FreshDump(markup);
            return Shape(fFresh);
        }()) << markup;
    }
    EXPECT_EQ(made, total);
}

}  // namespace

namespace {

// Each change alone, compared box for box with the page made again from
// scratch from the same document right after it (a fresh make from markup
// may split the texts otherwise): whatever path a change took (made in
// place, its range taken down and made again and the rest of the page kept;
// re-wrapped or re-formatted where it stands; the page made again), it must
// leave the layout a whole make gives.
// Texts outside the body (beside the html element, or in it around the head
// and body) get no box; whether a make gives them a node item depends on
// where its walk starts, which is no layout.
std::string WithoutRootTexts(const std::string& dump)
{
    std::istringstream lines(dump);
    std::string out, line;
    while (std::getline(lines, line))
        if (line != "  TEXTNODE" && line != "    TEXTNODE") out += line + "\n";
    return out;
}

TEST_F(PageMutationRandomTest, EachChangeLaysThePageOutAsAWholeMake)
{
    const char* asked = getenv("TOVA_MUTATION_CHANGES");
    const int32_t total = asked ? atoi(asked) : 120;
    const std::vector<std::string> pages = PagesOfRun();
    ASSERT_FALSE(pages.empty()) << "TOVA_MUTATION_PAGES names no page";
    const int32_t per_page = total / int32_t(pages.size()) + 1;
    Random random(SeedOfRun(0xc0ffee));
    int32_t made = 0, in_place = 0;
    for (const std::string& page : pages) {
        if (made >= total) break;
        SCOPED_TRACE(page);
        ASSERT_TRUE(Load(ReadTestPage(page + ".html")));
        Settle();
        for (int32_t i = 0; i < per_page && made < total; ++i, ++made) {
            const uint32_t before = Maker(fRoot)->fInPlaceChanges;
            const int32_t answer = Change(&random);
            ASSERT_TRUE(answer == 0 || answer == TOVA_E_INVAL) << answer;
            Settle();
            if (Maker(fRoot)->fInPlaceChanges != before) ++in_place;
            const std::string changed_layout = WithoutRootTexts(Dump(fRoot));
            ASSERT_EQ(TPageMaker_RequestRestyle(&Maker(fRoot)->fBase, tova_pix_nil, 0), 0);
            ASSERT_EQ(THTMLPageMaker_WorkOffChanges(Maker(fRoot)), 0);
            Settle();
            ASSERT_EQ(changed_layout, WithoutRootTexts(Dump(fRoot))) << "change " << made << "\n" << Markup(TPageOutline_Root(Outline()));
        }
    }
    // A long run on one page wears it down to few nodes: the share holds for the pages together.
    if (pages.size() == std::size(kPages)) {
        EXPECT_GT(in_place, total / 8) << "the sample pages' changes take the in-place path";
    }
}

}  // namespace

namespace {

// Tables and their parts take any node a script puts into them: what they
// cannot hold goes into rows and cells the layout tree makes (a fresh make
// of such a tree from markup would build another one). Random insertions,
// removals and moves in and around tables, each compared box for box with
// the whole page made again from the same document.
TEST_F(PageMutationRandomTest, ChangesInAndAroundTablesLayThePageOutAsAWholeMake)
{
    const std::string page =
        "<html><body><div id=k>kept</div><table border=1><caption>cap</caption><tbody><tr><td>a <b>b</b></td>"
        "<td>c</td></tr><tr><td>d</td></tr></tbody><tbody></tbody><tr><td><ul><li>one<li>two</ul></td></tr></table>"
        "<p>after <span>span</span> text</p><div style=\"float:left;width:40px\">fl</div><ol><li>x<li>y</ol>"
        "<table><tr><td style=\"float:right\">floated</td></tr></table></body></html>";
    Random random(SeedOfRun(0x7ab1e));
    for (int32_t run = 0; run < 40; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(Load(page));
        Settle();
        for (int32_t step = 0; step < 25; ++step) {
            const std::vector<tova_pix> nodes = BodyNodes();
            if (nodes.size() < 2) break;
            const tova_pix a = nodes[size_t(random.Below(int32_t(nodes.size())))];
            const tova_pix b = nodes[size_t(random.Below(int32_t(nodes.size())))];
            int32_t answer = 0;
            switch (random.Below(5)) {
            case 0: {
                const tova_pix text = TNetDoc_CreateText(Doc(), "word", 4, 0);
                answer = TNetDoc_InsertNodes(Doc(), a, tova_pix_nil, text, text, 0);
                break;
            }
            case 1: {
                const tova_pix element = NewElement(random.Below(2) ? "span" : "div", "new");
                answer = TNetDoc_InsertNodes(Doc(), a, tova_pix_nil, element, element, 0);
                break;
            }
            case 2: answer = TNetDoc_RemoveNodes(Doc(), Parent(a), a, a, 0); break;
            case 3: answer = TNetDoc_InsertNodes(Doc(), b, tova_pix_nil, a, a, 0); break;
            default: answer = TNetDoc_InsertNodes(Doc(), Parent(b), b, a, a, 0); break;
            }
            // A node that cannot go there (into a text, its own subtree) changes nothing.
            if (answer != 0) continue;
            Settle();
            const std::string layout = Dump(fRoot);
            ASSERT_EQ(layout, WholeRemakeDump()) << "step " << step << "\n" << Markup(TPageOutline_Root(Outline()));
        }
    }
}

}  // namespace
