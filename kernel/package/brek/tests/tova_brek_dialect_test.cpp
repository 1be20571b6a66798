// The dialect's parser procedures on the HTML parser: a mail is read
// without what would run, and every other page is parsed as the core does.
#include "sk3atx_host_test.h"

#include <memory>
#include <string>

#include "htmlparse_support.h"
#include "package/brek/tova_browser_brek.h"

namespace {

// Two documents on the started kernel's tank: one parsed with the
// dialect's procedures, one with the core's own.
class BrekDialectTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        fDialect = std::make_unique<HTMLParseHarness>();
        fCore = std::make_unique<HTMLParseHarness>();
        THTMLParserClass* cls = fDialect->ParserClass();
        TBrowser_BREK_SetUpParser(cls);
        ASSERT_TRUE(TBrowser_BREK_RegisterSchemaEntries(const_cast<TxxMLSchema*>(cls->fBase.fSchema)));
    }
    void TearDown() override
    {
        fDialect.reset();
        fCore.reset();
        BrowserTest::TearDown();
    }
    std::string Tree(HTMLParseHarness* page, const std::string& html, int32_t type, size_t piece = 0)
    {
        HTMLParseOptions options;
        options.fType = type;
        options.fCharSet = TOVA_CHARSET_UTF_8;
        options.fPiece = piece;
        EXPECT_TRUE(page->Parse(html, options)) << html;
        return page->Dump(false);
    }
    std::unique_ptr<HTMLParseHarness> fDialect;
    std::unique_ptr<HTMLParseHarness> fCore;
};

TEST_F(BrekDialectTest, AMailsScriptShowsNothingOfItsText)
{
    const struct {
        const char* html;
        const char* kept;  // the same mail without its script
    } rows[] = {
        {"<p>a<script>alert(\"x\")</script>b</p>", "<p>ab</p>"},
        {"<p>a<SCRIPT>if (a<b && c) document.write('<b>x</b>');</SCRIPT>b</p>", "<p>ab</p>"},
        {"<p>a<script>var s = '</p>';</script>b</p>", "<p>ab</p>"},
        {"<p>a<script></script>b<i>c</i></p>", "<p>ab<i>c</i></p>"},
        {"<p>a<iframe src=\"x.html\"></iframe><object data=\"m.swf\">alt</object>b</p>", "<p>aaltb</p>"},
        // The handsets' pages hide a script's text in a comment.
        {"<p>a<script><!--\nalert(\"x\");\n//--></script>b</p>", "<p>ab</p>"},
        {"<p>a<script>x<!--</script>-->y</script>b<!-- c --></p>", "<p>ab<!-- c --></p>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.html);
        for (const int32_t type : {int32_t(kBrekMIME_MailHTMLPart), int32_t(kBrekMIME_HTMLMail)}) {
            SCOPED_TRACE(type);
            EXPECT_EQ(Tree(fDialect.get(), row.html, type), Tree(fCore.get(), row.kept, type));
            EXPECT_EQ(Tree(fDialect.get(), row.html, type, 3), Tree(fCore.get(), row.kept, type)) << "arriving in pieces";
        }
    }
}

// The handsets that write mail parts know no CDATA sections: a mail part's
// stays out, whole or arriving in pieces; a mail template and a page keep
// theirs as the core does.
TEST_F(BrekDialectTest, OnlyAMailPartLeavesItsCDATAOut)
{
    const char* html = "<p>a<![CDATA[x<b>y</b>]]>b</p>";
    const struct {
        int32_t type;
        const char* same;  // the core's tree of this text for the type
    } rows[] = {
        {kBrekMIME_MailHTMLPart, "<p>ab</p>"},
        {kBrekMIME_HTMLMail, html},
        {10, html},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(Tree(fDialect.get(), html, row.type), Tree(fCore.get(), row.same, row.type));
        EXPECT_EQ(Tree(fDialect.get(), html, row.type, 3), Tree(fCore.get(), row.same, row.type)) << "arriving in pieces";
    }
}

TEST_F(BrekDialectTest, APagesTreeIsTheCoresOwn)
{
    const char* pages[] = {
        "<p>a<script>var s = '<b>x</b>';</script>b</p>",
        "<p>a<foo>b</foo><blink>c</blink><marquee>d</marquee></p>",
        "<table><tr><td>a<iframe src=\"x\">b</iframe></td></tr></table><![CDATA[c]]>",
        "<pre>\nx</pre><textarea>\n<b>y</b></textarea><title>t</title>",
        "<p>a<script><!--\nx();\n//--></script>b<!-- c --></p>",
    };
    for (const char* html : pages) {
        SCOPED_TRACE(html);
        EXPECT_EQ(Tree(fDialect.get(), html, 10), Tree(fCore.get(), html, 10));
        EXPECT_EQ(Tree(fDialect.get(), html, 10, 2), Tree(fCore.get(), html, 10, 2));
    }
}

}  // namespace
