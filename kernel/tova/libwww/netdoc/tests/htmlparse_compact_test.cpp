// Compact HTML parser: the trees pages get in the compact browsing modes,
// and the texts images stand as.
#include <gtest/gtest.h>

#include <string>

#include "htmlparse_support.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libwww/netdoc/tova_tinyhtml_parser.h"

namespace {

class HTMLCompactTest : public HTMLParseTest {
protected:
    // The body of the markup parsed in the mode (attributes dumped where asked).
    std::string CompactBody(int32_t mode, const std::string& html, bool attributes = false,
                            HTMLParseOptions options = {})
    {
        TinyHTMLParser_Install(fPage.ParserClass());
        fPage.Pane()->fBrowsingMode = mode;
        return Tree(html, options, attributes);
    }
};

TEST_F(HTMLCompactTest, TableRowsBecomeBlocksAndCellsSpansInDocumentOrder)
{
    const char* table = "<table><tr><td>a</td><th>b</th></tr><tr><td>c</td><td>d</td></tr></table>";
    for (int32_t mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(CompactBody(mode, table), Body("div(span(\"a\"),span(\"b\")),div(span(\"c\"),span(\"d\"))"));
    }
    // A span closes nothing, so a cell left open holds what follows it, in order.
    EXPECT_EQ(CompactBody(1, "<table><tr><td>a<td>b<tr><td>c</table>"),
              Body("div(span(\"a\",span(\"b\",div(span(\"c\")))))"));
}

TEST_F(HTMLCompactTest, WithoutTablesOnlyTheCellsTextRemains)
{
    HTMLParseOptions options;
    options.fOptionWords[2] = TOVA_PANE_OPT2_TABLES_OFF;
    EXPECT_EQ(CompactBody(1, "<table><tr><td>a</td><td>b</td></tr></table>", false, options), Body("\"ab\""));
}

TEST_F(HTMLCompactTest, ElementsOutsideCompactMarkupAreLeftOut)
{
    EXPECT_EQ(CompactBody(1, "<p>a<span>b</span><em>c</em><marquee>d</marquee>e</p>"), Body("p(\"abcde\")"));
    // Text that only looks like such a tag stays in a script.
    EXPECT_EQ(CompactBody(1, "<script>x='</em>'</script>"), "html(head(script(\"x='</em>'\")),body)");
}

TEST_F(HTMLCompactTest, AttributesOutsideCompactMarkupAreDropped)
{
    EXPECT_EQ(CompactBody(3, "<p class=c id=i align=center onclick=f()>x<font color=red size=2>y</font></p>", true),
              Body("p[id=i](\"x\",font[size=2](\"y\"))"));
}

TEST_F(HTMLCompactTest, ImagesStandAsTextInModesOneAndTwoAndStayInModeThree)
{
    struct Row {
        const char* fName;
        int32_t fMode;
        const char* fHTML;
        const char* fBody;
    } rows[] = {
        {"alt text", 1, "<p>x<img src=l.gif alt=Logo>y</p>", "p(\"x Logo y\")"},
        {"alt text, mode 2", 2, "<p>x<img src=l.gif alt=Logo>y</p>", "p(\"x Logo y\")"},
        {"a 30-byte alt", 1, "<p>x<img alt=abcdefghijklmnopqrstuvwxyz0123>y</p>",
         "p(\"x abcdefghijklmnopqrstuvwxyz... y\")"},
        {"no alt in a link", 1, "<a href=h><img src=/img/banner.gif></a>", "a(\"[banner]\")"},
        {"an empty alt in a link", 1, "<a href=h><img alt=\"\" src=/img/banner.gif></a>", "a(\"[banner]\")"},
        {"a file name without extension", 1, "<a href=h><img src=/img/banner?x=a.b></a>", "a(\"[banner]\")"},
        {"no alt outside links", 1, "<p>x<img src=/img/banner.gif>y</p>", "p(\"x y\")"},
        {"image is an img too", 1, "<p>x<image alt=I>y</p>", "p(\"x I y\")"},
        {"mode 3 keeps images", 3, "<p>x<img alt=Logo>y</p>", "p(\"x\",img,\"y\")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        EXPECT_EQ(CompactBody(row.fMode, row.fHTML), Body(row.fBody));
    }
}

TEST_F(HTMLCompactTest, AnImageButtonIsASubmitButtonLabelledWithItsAlt)
{
    const char* button = "<form><input type=image src=go.gif alt=Go value=v></form>";
    EXPECT_EQ(CompactBody(1, button, true), Body("form(input[type=submit,src=go.gif,alt=Go,value=Go],_end-form)"));
    EXPECT_EQ(CompactBody(2, "<form><input type=IMAGE src=go.gif></form>", true),
              Body("form(input[type=submit,src=go.gif],_end-form)"));
    EXPECT_EQ(CompactBody(1, "<form><input type=image alt=\"\" value=v></form>", true),
              Body("form(input[type=submit,alt=,value=v],_end-form)"));
    EXPECT_EQ(CompactBody(3, button, true), Body("form(input[type=image,src=go.gif,alt=Go,value=v],_end-form)"));
}

// An alt or file name over the limit is cut before the character that would
// cross it: a cut inside a character would leave a broken one before the dots.
TEST(HTMLCompactImageText, ALongTextIsCutAtACharacterBoundaryWithinTheLimit)
{
    char out[2 * TOVA_TINYHTML_TEXT_LIMIT + 8];
    // 25 ASCII bytes and a three-byte character: byte 26 is inside it.
    const std::string alt = std::string(25, 'a') + "\xE3\x81\x82" + "b";
    int32_t length = TinyHTMLParser_ImageText(alt.data(), int32_t(alt.size()), nullptr, 0, false,
                                              TOVA_CHARSET_UTF_8, out);
    EXPECT_EQ(std::string(out, size_t(length)), " " + std::string(25, 'a') + "... ");
    const std::string src = "/d/" + std::string(30, 'n') + ".gif?q=1";
    length = TinyHTMLParser_ImageText(nullptr, 0, src.data(), int32_t(src.size()), true, TOVA_CHARSET_UTF_8, out);
    EXPECT_EQ(std::string(out, size_t(length)), "[" + std::string(26, 'n') + "...]");
}

}  // namespace
