// Document trees written back as XML text and read again give the same tree.
#include <gtest/gtest.h>

#include "tova/libwww/netdoc/tova_outline_write.h"
#include "tova/libxml/sax/tests/wellformed_cases.h"
#include "xmlparse_support.h"

namespace {

// Parses a document, writes its tree out as XML, parses that text again and compares the dumps of
// the two trees. Comparing dumps and not the markup leaves the writer free in its spelling, such
// as the choice of quotes, as long as the tree comes out the same. Written drives the writer from
// the root and hands its result on as a plain string.
class XMLRoundTripTest : public TovaTankTest {};

std::string Text(TString string)
{
    // Only a copy leaves this function; the handle stays with the caller, who has to free it.
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(string));
    std::string copy(text, size_t(TString_Length(string)));
    tova_std_vhandle_unlock(string);
    return copy;
}

// The document's markup as the XML writer gives it.
std::string Written(XMLParse& parse)
{
    TString out = tova_vhandle_nil;
    const tova_pix root = TPageOutline_Root(&parse.fOutline);
    EXPECT_EQ(TPageOutline_WriteXML(&parse.fOutline, root, root, 0, &out), TOVA_E_OK);
    if (!out)
        return {};
    std::string text = Text(out);
    tova_std_vhandle_free(out);
    return text;
}

// The rows cover two prefixes for one URI, a default namespace that is taken back, references and
// CDATA, and a value holding both kinds of quotes.
const char* const kDocuments[] = {
    "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:e p:k=\"v\" k=\"w\"/><e/><q:f xmlns:q=\"urn:p\"/></r>",
    "<a k='x &amp; &lt;y&gt; \"q\"' j=\"it's\">1 &lt; 2 &amp;&amp; 3 &gt; 2<![CDATA[ <raw> & ]]><!-- note --></a>",
    "<a xml:lang=\"ja\" xml:space=\"preserve\"><b xmlns=\"urn:b\"><c xmlns=\"\"/></b></a>",
    "<feed><entry id=\"1\"><title>One</title></entry><entry id=\"2\"><title>Two &amp; three</title></entry></feed>",
    "<a both='\"&apos;'/>",
    "<p:a xmlns:p='urn:a&amp;&lt;b' p:k='1'/>",
};

TEST_F(XMLRoundTripTest, WrittenDocumentsReadBackToTheSameTree)
{
    std::vector<std::string> documents(std::begin(kDocuments), std::end(kDocuments));
    // Malformed cases are left out because the first parse must reach its end.
    for (const WellFormedCase& c : kWellFormedCases)
        if (c.fWellFormed && !c.fDiffers)
            documents.push_back(c.fText);
    for (const std::string& document : documents) {
        SCOPED_TRACE(document);
        XMLParse first;
        ASSERT_TRUE(first.Started());
        // TOVA_E_EOF is the answer of a parse that got through the whole document.
        ASSERT_EQ(first.Parse(document), TOVA_E_EOF);
        const std::string written = Written(first);
        SCOPED_TRACE(written);
        XMLParse second;
        ASSERT_TRUE(second.Started());
        ASSERT_EQ(second.Parse(written), TOVA_E_EOF);
        EXPECT_EQ(second.Dump(), first.Dump());
    }
}

}  // namespace
