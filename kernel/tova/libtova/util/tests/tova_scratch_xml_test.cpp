// Scratch XML documents read with the SAX reader: elements become nodes by
// their qualified names, and a document that is not well formed is refused.
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/netdoc/tova_netdoc_scratch.h"
#include "tova/libxml/tova_xml_parser.h"

namespace {

// Feeds short XML texts to the scratch parser and compares the resulting node tree, written as a
// string, with the expected one. Each case also checks the final step state and that the end was
// counted only for a finished document.
class ScratchXMLTest : public TovaTankTest {};

// Writes the nodes below `node`, not `node` itself: siblings are separated by spaces and children
// follow in brackets, so a holding b and p:c, which holds d, reads "a(b p:c(d))".
std::string Tree(TNetDocNode* node)
{
    std::string out;
    for (TNetDocNode* n = node->fFirstChild; n; n = n->fNext) {
        const char* text = static_cast<const char*>(tova_std_handle_lock(n->fName)) + TOVA_FIXEDSTRING_TEXT;
        out += std::string(text, size_t(TFixedString_Length(n->fName)));
        tova_std_handle_unlock(n->fName);
        if (n->fFirstChild)
            out += "(" + Tree(n) + ")";
        if (n->fNext)
            out += " ";
    }
    return out;
}

TEST_F(ScratchXMLTest, ElementsBecomeNodes)
{
    const struct {
        const char* fText;
        int32_t fStepState;  // 1 finished, 3 failed
        // For a refused text this is what was built before the error: "<a/><b/>" leaves only a.
        const char* fTree;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><dummy></dummy>", 1, "dummy"},
        {"<a x='1'><b/><p:c xmlns:p='urn:p'>t<!-- > --><d/></p:c></a>", 1, "a(b p:c(d))"},
        {"<a><![CDATA[<b>]]></a>", 1, "a"},
        {"<a><b></a>", 3, "a(b)"},
        {"<a>&bad;</a>", 3, "a"},
        {"<a/><b/>", 3, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fText);
        TScratchXMLParser parser;
        TScratchXMLParser_Initialize(&parser, nullptr);
        TScratchNetDoc* doc = TScratchNetDoc_New(&parser, c.fText, int32_t(std::char_traits<char>::length(c.fText)));
        ASSERT_NE(doc, nullptr);
        TScratchNetDoc_Parse(doc);
        EXPECT_EQ(doc->fStepState, c.fStepState);
        EXPECT_EQ(Tree(doc->fTop), c.fTree);
        EXPECT_EQ(doc->fEndCount, c.fStepState == 1 ? 1 : 0);
        // The document goes before the parser it was created with.
        TScratchNetDoc_Delete(doc);
        TScratchXMLParser_Finalize(&parser);
    }
}

}  // namespace
