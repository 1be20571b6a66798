// The BREK08-2nd handsets' tree (TOVA_HTML_CLASS_OLDER_TREE): html and head
// are there from the start, handlers of events those handsets lack stay
// plain attributes and xml is no data island. Each case is run on the master's class too.
#include <gtest/gtest.h>

#include "tova/libwww/netdoc/tests/htmlparse_support.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

class HTMLOlderTreeTest : public HTMLParseTest {
protected:
    std::string TreeOf(bool older, const std::string& html, bool attributes = false)
    {
        SetOlder(older);
        return Tree(html, {}, attributes);
    }
    void SetOlder(bool older)
    {
        uint32_t& flags = fPage.ParserClass()->fFlags;
        flags = older ? flags | TOVA_HTML_CLASS_OLDER_TREE : flags & ~TOVA_HTML_CLASS_OLDER_TREE;
    }
    // Whether the body's page (or the body) listens to the page event.
    bool BodyListens(int32_t event)
    {
        TPageOutline* outline = fPage.Parser()->fBase.fOutline;
        for (tova_pix target : {TPageOutline_Root(outline), TPageOutline_BodyElement(outline)})
            if (TPageDepot_FindListener(fPage.Scripts(), uint32_t(target), 7, event))
                return true;
        return false;
    }
};

TEST_F(HTMLOlderTreeTest, HtmlAndHeadComeFirstWhateverThePageBeginsWith)
{
    struct Row {
        const char* fHTML;
        const char* fMaster;
        const char* fOlder;
    } rows[] = {
        {"<!--c--><p>x", "<!--c-->,html(head,body(p(\"x\")))", "html(head(<!--c-->),body(p(\"x\")))"},
        {"<p>x", "html(head,body(p(\"x\")))", "html(head,body(p(\"x\")))"},
        {"<title>t</title>", "html(head(title(\"t\")),body)", "html(head(title(\"t\")),body)"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TreeOf(false, row.fHTML), row.fMaster) << row.fHTML;
        EXPECT_EQ(TreeOf(true, row.fHTML), row.fOlder) << row.fHTML;
    }
}

TEST_F(HTMLOlderTreeTest, ARepeatedHtmlTagAddsAttributesButKeepsTheFirstValue)
{
    const char* html = "<html lang=a><html lang=b dir=rtl><head id=h><head id=g class=c><p>x";
    const char* tree = "html[lang=a,dir=rtl](head[id=h,class=c],body(p(\"x\")))";
    EXPECT_EQ(TreeOf(false, html, true), tree);
    EXPECT_EQ(TreeOf(true, html, true), tree);
}

TEST_F(HTMLOlderTreeTest, DoubleClickContextMenuAndWheelHandlersNeverListen)
{
    const char* html = "<body onclick=a() ondblclick=b() oncontextmenu=c() onmousewheel=d() onabort=e()>x";
    for (bool older : {false, true}) {
        SetOlder(older);
        Parse(html);
        EXPECT_TRUE(BodyListens(3)) << older;
        EXPECT_EQ(BodyListens(4), !older);
        EXPECT_EQ(BodyListens(11), !older);
        EXPECT_EQ(BodyListens(10), !older);
    }
}

// An XHTML page names its html element's namespace; the html made
// beforehand takes it from the tag as a repeated html would.
TEST_F(HTMLOlderTreeTest, AnXHTMLPageGivesItsHtmlTheSameAttributes)
{
    const char* html = "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"a\">"
                       "<head><title>t</title></head><body><p>x</p></body></html>";
    HTMLParseOptions options;
    options.fType = TOVA_MIMEID_XHTML;
    SetOlder(false);
    const std::string master = Tree(html, options, true);
    SetOlder(true);
    EXPECT_EQ(Tree(html, options, true), master);
}

TEST_F(HTMLOlderTreeTest, AMetaContentLanguageIsPassedOver)
{
    const char* html = "<meta http-equiv=Content-Language content=ko><p>x";
    for (bool older : {false, true}) {
        SetOlder(older);
        // Read only while the page's character set is not yet known.
        ASSERT_TRUE(fPage.Parse(html));
        const TFixedString language = fPage.Parser()->fBase.fOutline->fContentLanguage;
        EXPECT_EQ(language == tova_handle_nil, older);
    }
}

// The older handsets have no data islands.
TEST_F(HTMLOlderTreeTest, XmlIsAnUnknownNameWhoseContentShows)
{
    const char* html = "<p>a<xml><b>data</b></xml>z";
    EXPECT_EQ(TreeOf(false, html), "html(head,body(p(\"a\",xml(\"<b>data</b>\"),\"z\")))") << "a data island";
    EXPECT_EQ(TreeOf(true, html), "html(head,body(p(\"a\",xml(b(\"data\")),\"z\")))");
}

// A script runs at its end tag, before the parse goes on: what it writes
// stands in its place, ahead of what follows, on either tree.
TEST_F(HTMLOlderTreeTest, AScriptRunsAtItsEndTag)
{
    const char* html = "<script>document.write('<i>w</i>')</script><p>x";
    for (bool older : {false, true})
        EXPECT_EQ(TreeOf(older, html), "html(head(script(\"document.write('<i>w</i>')\")),body(i(\"w\"),p(\"x\")))")
            << older;
}

}  // namespace
