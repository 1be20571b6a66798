// The XML writer over parsed documents: values escaped so that the text is
// well formed, and namespace declarations where the prefixes in force differ.
#include <gtest/gtest.h>

#include "tova/libwww/netdoc/tova_outline_write.h"
#include "xmlparse_support.h"

namespace {

// Parses a document, writes its tree back as XML and compares the text with the one expected. Most
// checks go through TPageOutline_WriteXML, which hands back a string handle that the test locks to
// read, then unlocks and frees. One test parses the written text again and compares the two trees.
// The last calls the writer's smaller functions one by one, appending to a string that the test
// itself creates and opens with a cookie.
class XMLWriteTest : public TovaTankTest {};

TEST_F(XMLWriteTest, WritesParsedDocuments)
{
    // A value goes in double quotes unless it contains one; then single quotes serve, as for q.
    // With both kinds inside, as in b, the double quotes stay outside and the inner one becomes
    // &quot;. In a value "<" and "&" are escaped, but ">" is left as it is.
    const struct {
        const char* fName;
        const char* fText;
        const char* fWritten;
    } cases[] = {
        {"text escaped, values escaped by their quotes", "<a k='&lt;&amp;&gt;' q='\"' b='&apos;\"'>1&lt;2</a>",
         "<a k=\"&lt;&amp;>\" q='\"' b=\"'&quot;\">1&lt;2</a>"},
        {"a prefix declared once while open, again on a sibling",
         "<r><p:a xmlns:p='urn:p'><p:b/></p:a><p:c xmlns:p='urn:p'/></r>",
         "<r><p:a xmlns:p=\"urn:p\"><p:b /></p:a><p:c xmlns:p=\"urn:p\" /></r>"},
        {"a prefix bound again inside is declared again",
         "<p:a xmlns:p='u1'><p:b xmlns:p='u2'><p:c xmlns:p='u1'/></p:b></p:a>",
         "<p:a xmlns:p=\"u1\"><p:b xmlns:p=\"u2\"><p:c xmlns:p=\"u1\" /></p:b></p:a>"},
        {"no namespace inside a default one is undeclared", "<a xmlns='urn:a'><b xmlns=''/></a>",
         "<a xmlns=\"urn:a\"><b xmlns=\"\" /></a>"},
        {"the xml prefix needs no declaration", "<a xml:lang='ja'/>", "<a xml:lang=\"ja\" />"},
        {"CDATA and comments as they were", "<a><![CDATA[<x>]]><!--c--></a>", "<a><![CDATA[<x>]]><!--c--></a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        XMLParse parse;
        ASSERT_TRUE(parse.Started());
        ASSERT_EQ(parse.Parse(c.fText), TOVA_E_EOF);
        TString out = tova_vhandle_nil;
        // The root is passed twice, and the outline's root itself leaves no markup in the result.
        const tova_pix root = TPageOutline_Root(&parse.fOutline);
        ASSERT_EQ(TPageOutline_WriteXML(&parse.fOutline, root, root, 0, &out), TOVA_E_OK);
        const char* text = static_cast<const char*>(tova_std_vhandle_lock(out));
        // The length comes from the string, and the copy is made while the handle is locked.
        EXPECT_EQ(std::string(text, size_t(TString_Length(out))), c.fWritten);
        tova_std_vhandle_unlock(out);
        tova_std_vhandle_free(out);
    }
}

TEST_F(XMLWriteTest, NoBreakSpaceAndSoftHyphenItemsAreWrittenAsReferences)
{
    // Both flags are needed, as the document below uses both names without declaring them.
    const uint32_t entities = TOVA_XMLCP_ENTITY_NBSP | TOVA_XMLCP_ENTITY_SHY;
    XMLParse parse(TOVA_CHARSET_SHIFT_JIS, -1, entities);
    ASSERT_TRUE(parse.Started());
    ASSERT_EQ(parse.Parse("<a>x&nbsp;y&shy;z</a>"), TOVA_E_EOF);
    TString out = tova_vhandle_nil;
    const tova_pix root = TPageOutline_Root(&parse.fOutline);
    ASSERT_EQ(TPageOutline_WriteXML(&parse.fOutline, root, root, 0, &out), TOVA_E_OK);
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(out));
    const std::string written(text, size_t(TString_Length(out)));
    tova_std_vhandle_unlock(out);
    tova_std_vhandle_free(out);
    // Written as numbers, 160 for the no-break space and 173 for the soft hyphen, because XML
    // itself defines neither the name nbsp nor shy.
    EXPECT_EQ(written, "<a>x&#160;y&#173;z</a>");
    // The same set and flags as before, so that the numeric references can become the same
    // separate items as the named ones did.
    XMLParse again(TOVA_CHARSET_SHIFT_JIS, -1, entities);
    ASSERT_TRUE(again.Started());
    ASSERT_EQ(again.Parse(written), TOVA_E_EOF);
    EXPECT_EQ(again.Dump(), parse.Dump());
}

TEST_F(XMLWriteTest, ThePiecesWriteOnTheCallersString)
{
    XMLParse parse;
    ASSERT_TRUE(parse.Started());
    ASSERT_EQ(parse.Parse("<p k='v' e=''>x&lt;y</p>"), TOVA_E_EOF);
    const tova_pix p = TTree_FirstChild(&parse.fOutline.fTree, TPageOutline_Root(&parse.fOutline));
    const tova_pix text = TTree_FirstChild(&parse.fOutline.fTree, p);
    // An empty string to start from; the pieces below are appended to it in the order of the
    // calls.
    TString out = String_NewSS(nullptr, 0);
    ASSERT_TRUE(out);
    TStringCookie cookie;
    // The cookie stays open across the writing calls and is closed before the string is locked and
    // read.
    TStringCookie_Open(out, &cookie);
    // TOVA_DOWN writes the start tag with its attributes, TOVA_UP further down the end tag.
    EXPECT_TRUE(iTPageOutline_WriteHTMLTag(&parse.fOutline, p, out, &cookie, TOVA_DOWN, tova_true, tova_false));
    // The last argument chooses raw text: false writes "x&lt;y", true in the next call writes
    // "x<y".
    EXPECT_TRUE(iTPageOutline_WriteItemText(&parse.fOutline, text, out, &cookie, tova_false));
    EXPECT_TRUE(iTPageOutline_WriteItemText(&parse.fOutline, text, out, &cookie, tova_true));
    // In text ">" is escaped too, giving "&amp;&gt;", unlike in the attribute values of the first
    // test.
    EXPECT_TRUE(iTPageOutline_WriteEscaped(&parse.fOutline, "&>", 2, out, &cookie, tova_false));
    EXPECT_TRUE(iTPageOutline_WriteHTMLTag(&parse.fOutline, p, out, &cookie, TOVA_UP, tova_true, tova_false));
    // The attributes alone, each with a space before it; the empty value of e is still written, as
    // e="".
    EXPECT_TRUE(iTPageOutline_WriteHTMLAttrs(&parse.fOutline, TPageOutline_AttrListPix(&parse.fOutline, p), out,
                                             &cookie));
    // A text is no processing instruction.
    EXPECT_FALSE(iTPageOutline_WriteXMLPI(&parse.fOutline, text, out, &cookie, 0));
    TStringCookie_Close(out, &cookie);
    const char* written = static_cast<const char*>(tova_std_vhandle_lock(out));
    // The pieces joined in call order: start tag, escaped text, raw text, the two escaped
    // characters, end tag, attributes. The refused processing instruction has added nothing.
    EXPECT_EQ(std::string(written, size_t(TString_Length(out))), "<p k=\"v\" e=\"\">x&lt;yx<y&amp;&gt;</p> k=\"v\" e=\"\"");
    tova_std_vhandle_unlock(out);
    tova_std_vhandle_free(out);
}

}  // namespace
