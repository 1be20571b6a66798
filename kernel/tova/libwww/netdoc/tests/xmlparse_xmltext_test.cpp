// Foreign markup kept as text: an element hook that hands the elements of
// one namespace to the parser as markup text, as the feed parsers do with
// the HTML inside a feed; and the parser's reset for a second document.
#include <gtest/gtest.h>

#include <cstring>

#include "xmlparse_support.h"

namespace {

constexpr char kForeign[] = "urn:h";

// Elements of the foreign namespace become text; the others are made as the
// parser itself makes them.
int32_t KeepForeignAsText(TXMLContentParser* parser, tova_pix parent, const TMarkupName* name, const char* uri,
                          int32_t uri_length, const char* prefix, int32_t prefix_length, tova_pix attrs,
                          int32_t serial)
{
    if (tova_ss_streq_ss(uri, uri_length, kForeign, int32_t(sizeof(kForeign) - 1)))
        return TXMLContentParser_KeepAsText(parser, attrs);
    return TXMLContentParser_AddElement(parser, parent, name, uri, uri_length, prefix, prefix_length, attrs, serial);
}

class XMLTextTest : public TovaTankTest {};

TEST_F(XMLTextTest, ForeignElementsBecomeOneTextThatStandsOnItsOwn)
{
    const struct {
        const char* fName;
        const char* fText;
        const char* fTree;
    } cases[] = {
        {"content, comments and nested elements are kept as written; the bindings in force are declared",
         "<d xmlns:h='urn:h'><h:p a=\"1\"   b='2' >hi <h:b>x</h:b><!--c--></h:p></d>",
         "<d >\n  \"<h:p a=\"1\" b='2' xmlns:h=\"urn:h\">hi <h:b>x</h:b><!--c--></h:p>\"\n"},
        {"the element's own declarations are replaced, other attributes starting with xmlns kept",
         "<d xmlns='urn:d'><p xmlns='urn:h' xmlnsx='1'>t</p></d>",
         "<d {urn:d}>\n  \"<p xmlnsx='1' xmlns=\"urn:h\">t</p>\"\n"},
        {"an empty foreign element is its tag alone",
         "<d><h:br xmlns:h='urn:h'/><e/></d>", "<d >\n  \"<h:br xmlns:h=\"urn:h\"/>\"\n  <e >\n"},
        {"the text ends at the end tag of the same depth, not at the first of that name",
         "<d xmlns:h='urn:h'><h:p><h:p>in</h:p>out</h:p><e>after</e></d>",
         "<d >\n  \"<h:p xmlns:h=\"urn:h\"><h:p>in</h:p>out</h:p>\"\n  <e >\n    \"after\"\n"},
        {"a namespace name is written back as an attribute value, its markup characters escaped",
         "<d xmlns:q='a&amp;&quot;&lt;b' xmlns:h='urn:h'><h:p/></d>",
         "<d >\n  \"<h:p xmlns:h=\"urn:h\" xmlns:q=\"a&amp;&quot;&lt;b\"/>\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        for (const int32_t piece : {0, 1}) {
            SCOPED_TRACE(piece);
            XMLParse p;
            ASSERT_TRUE(p.Started());
            p.fClass.fMakeElement = KeepForeignAsText;
            EXPECT_EQ(p.Parse(c.fText, piece), TOVA_E_EOF);
            EXPECT_EQ(p.Dump(), c.fTree);
            EXPECT_FALSE(p.fParser.fParserFlag & TOVA_XMLCP_XMLTEXT);
        }
    }
}

TEST_F(XMLTextTest, BeginningTwiceOrOutsideATokenDoesNothing)
{
    XMLParse p;
    ASSERT_TRUE(p.Started());
    EXPECT_EQ(TXMLContentParser_BeginXMLText(&p.fParser), 0);
    EXPECT_FALSE(p.fParser.fParserFlag & TOVA_XMLCP_XMLTEXT);
    EXPECT_EQ(p.Parse("<a>x</a>"), TOVA_E_EOF);
    EXPECT_EQ(p.Dump(), "<a >\n  \"x\"\n");
}

TEST_F(XMLTextTest, AResetParserReadsTheContentAgainFromItsStart)
{
    XMLParse p;
    ASSERT_TRUE(p.Started());
    EXPECT_EQ(TXMLContentParser_Feed(&p.fParser, "<a><b/>", 7, tova_false), TOVA_E_WOULDBLOCK);
    EXPECT_EQ(p.fParser.fElementsDepth, 2);
    ASSERT_TRUE(TXMLContentParser_Reset(&p.fParser));
    EXPECT_EQ(p.fParser.fParserFlag, 0u);
    EXPECT_EQ(p.fParser.fElementsDepth, 0);
    EXPECT_EQ(p.fParser.fCurrentElement, tova_pix_nil);
    ASSERT_TRUE(TXMLContentParser_BeginDocument(&p.fParser, 20));
    EXPECT_EQ(p.Parse("</a>"), TOVA_E_EOF);
    // The reader starts over on the whole content, not where it stopped (the
    // end tag alone would be refused); emptying the tree is left to its owner,
    // so the first reading's items stay before the second's.
    EXPECT_EQ(p.Dump(), "<a >\n  <b >\n<a >\n  <b >\n");
}

}  // namespace
