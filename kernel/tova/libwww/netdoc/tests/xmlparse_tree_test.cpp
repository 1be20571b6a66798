// The XML content parser: the trees of well-formed documents, whole and byte
// by byte, in each encoding, and the documents it refuses.
#include <gtest/gtest.h>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libxml/sax/tests/wellformed_cases.h"
#include "xmlparse_support.h"

namespace {

// Feeds short XML documents to the content parser and checks what comes back: a printed tree for a
// document it accepts, a result code and a logged error for one it refuses. A test builds an
// XMLParse, asserts Started(), calls Parse() and then compares Dump(). Many documents are parsed
// twice, whole and in one-byte pieces, since a token cut between two pieces must not change the
// outcome. Two tests also call the feed function directly, to stop in the middle of a document or
// to go on after an error. The last one makes allocations fail during a parse.
class XMLParseTest : public TovaTankTest {};

struct TreeCase {
    const char* fName;
    const char* fText;
    const char* fTree;
};

// In a dump the namespace follows the element's name and one space, and each attribute follows a
// space of its own. An element in no namespace therefore prints as "<a >", and with an attribute
// as "<a  k=2>" with two spaces. Children are indented by two more spaces, texts stand in quotes
// and CDATA in square brackets.
const TreeCase kTrees[] = {
    {"elements in no namespace keep their names as strings", "<Feed><Item a=\"1\">x</Item></Feed>",
     "<Feed >\n  <Item  a=1>\n    \"x\"\n"},
    {"white space is collapsed and ignorable white space dropped", "<a>\n  one\n  two  \n</a>", "<a >\n  \"one two\"\n"},
    {"a reference between texts makes one text", "<a>x &amp; y</a>", "<a >\n  \"x & y\"\n"},
    {"white space collapses across a reference", "<a>x &#32; y</a>", "<a >\n  \"x y\"\n"},
    {"CDATA stays apart from the text beside it", "<a>x<![CDATA[ <y> ]]>z</a>",
     "<a >\n  \"x\"\n  [ <y> ]\n  \"z\"\n"},
    {"comments are kept, processing instructions are not", "<a><!--c--><?p d?></a>", "<a >\n  <!--c-->\n"},
    {"namespaces on elements and attributes",
     "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:e p:k=\"v\" k=\"w\"/></r>",
     "<r {urn:d}>\n  <p:e {urn:p} p:k{urn:p}=v k=w>\n"},
    {"xml:lang takes the token of the XML namespace", "<a xml:lang=\"ja\"/>",
     "<a  xml:#lang{http://www.w3.org/XML/1998/namespace}=ja>\n"},
    {"attribute values are normalised", "<a k=\"x\ty\n z\"/>", "<a  k=x y z>\n"},
    {"an attribute of an undeclared prefix keeps its qualified name", "<a p:k='1' k='2'/>", "<a  p:k=1 k=2>\n"},
    {"an attribute without a local name is dropped", "<a xmlns:p='urn:p' p:='1' k='2'/>", "<a  k=2>\n"},
    {"an undeclared prefix stays part of the name, its colon too", "<a p:='1' :k='2'/>", "<a  p:=1 :k=2>\n"},
    {"a second document type is ignored", "<!DOCTYPE a><!DOCTYPE b><a/>", "<a >\n"},
};

TEST_F(XMLParseTest, BuildsTheSameTreeWholeAndByteByByte)
{
    for (const TreeCase& c : kTrees) {
        SCOPED_TRACE(c.fName);
        XMLParse whole;
        ASSERT_TRUE(whole.Started());
        EXPECT_EQ(whole.Parse(c.fText), TOVA_E_EOF);
        EXPECT_EQ(whole.Dump(), c.fTree);
        // A fresh parser, so that nothing from the whole run can carry over into the second one.
        XMLParse bytes;
        ASSERT_TRUE(bytes.Started());
        EXPECT_EQ(bytes.Parse(c.fText, 1), TOVA_E_EOF);
        EXPECT_EQ(bytes.Dump(), c.fTree);
    }
}

TEST_F(XMLParseTest, TheWellFormedCasesGiveOneTreeHoweverTheyArrive)
{
    for (const WellFormedCase& c : kWellFormedCases) {
        SCOPED_TRACE(c.fName);
        XMLParse whole;
        ASSERT_TRUE(whole.Started());
        const int32_t result = whole.Parse(c.fText);
        // TOVA_E_EOF is the result of a complete, accepted document; any other result counts as a
        // refusal here.
        EXPECT_EQ(result == TOVA_E_EOF, c.fWellFormed);
        XMLParse bytes;
        ASSERT_TRUE(bytes.Started());
        // Compared with the first result rather than with TOVA_E_EOF, so a refused document must
        // also give the same code in both runs.
        EXPECT_EQ(bytes.Parse(c.fText, 1), result);
        // The trees of refused documents are not compared, only their results.
        if (c.fWellFormed) {
            EXPECT_EQ(bytes.Dump(), whole.Dump());
        }
    }
}

// Converts text between character sets in two calls: the first has no output buffer and gives the
// size needed, the second fills the string.
std::string Convert(const std::string& text, int32_t to, int32_t from)
{
    TTextSlice span{text.data(), int32_t(text.size())};
    const int32_t need = CharSet_ConvertSS(nullptr, &span, to, from);
    std::string out(size_t(need > 0 ? need : 0), '\0');
    // The slice is passed by address, so it is set again for the second call instead of relying on
    // what the first left in it.
    span = TTextSlice{text.data(), int32_t(text.size())};
    out.resize(size_t(CharSet_ConvertSS(out.data(), &span, to, from)));
    return out;
}

TEST_F(XMLParseTest, ReadsEachEncoding)
{
    // "日本" in an element and an attribute.
    const std::string utf8 = "<a k=\"\xE6\x97\xA5\">\xE6\x97\xA5\xE6\x9C\xAC</a>";
    // The dump expected after conversion to UTF-8, the same for every row whatever set its tree is
    // in.
    const std::string expected_utf8 = "<a  k=\xE6\x97\xA5>\n  \"\xE6\x97\xA5\xE6\x9C\xAC\"\n";
    const struct {
        const char* fName;
        std::string fBytes;
        // With -1 no set is named, and the parser has to go by the bytes themselves. The two
        // UTF-16 rows then give a tree in UTF-8, while the rows that name a Japanese set keep
        // their tree in that set.
        int32_t fCharSet;   // the content's set
        int32_t fTreeSet;   // the set the tree's texts are in
    } cases[] = {
        {"UTF-8", utf8, -1, TOVA_CHARSET_UTF_8},
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + utf8, -1, TOVA_CHARSET_UTF_8},
        {"UTF-16LE with its byte-order mark", "\xFF\xFE" + Convert(utf8, TOVA_CHARSET_UTF_16LE, TOVA_CHARSET_UTF_8), -1,
         TOVA_CHARSET_UTF_8},
        {"UTF-16BE with its byte-order mark", "\xFE\xFF" + Convert(utf8, TOVA_CHARSET_UTF_16BE, TOVA_CHARSET_UTF_8), -1,
         TOVA_CHARSET_UTF_8},
        {"Shift_JIS", Convert(utf8, TOVA_CHARSET_SHIFT_JIS, TOVA_CHARSET_UTF_8), TOVA_CHARSET_SHIFT_JIS,
         TOVA_CHARSET_SHIFT_JIS},
        {"EUC-JP", Convert(utf8, TOVA_CHARSET_EUC_JP, TOVA_CHARSET_UTF_8), TOVA_CHARSET_EUC_JP, TOVA_CHARSET_EUC_JP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fName);
        // One-byte pieces also cut through the byte-order marks and the characters of several
        // bytes, such as E6 97 A5.
        for (int32_t piece : {0, 1}) {
            XMLParse parse(c.fCharSet);
            ASSERT_TRUE(parse.Started());
            EXPECT_EQ(parse.Parse(c.fBytes, piece), TOVA_E_EOF);
            EXPECT_EQ(Convert(parse.Dump(), TOVA_CHARSET_UTF_8, c.fTreeSet), expected_utf8);
        }
    }
}

TEST_F(XMLParseTest, RefusesDocumentsThatAreNotWellFormed)
{
    const struct {
        const char* fText;
        const char* fError;
    } cases[] = {
        {"<a><b></a>", "xml/wfc-ElementTypeMatch at line 1, column 11"},
        {"<a>\n&nbsp;</a>", "xml/rule-67 at line 2, column 7"},
        {"<a k='1' k='2'/>", "xml/wfc-UniqueAttSpec at line 1, column 17"},
        {"<a>", "xml/rule-39 at line 1, column 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fText);
        for (int32_t piece : {0, 1}) {
            // Cleared for each run, or a message left by the whole parse would satisfy the search
            // after the byte-by-byte one.
            TovaClearDebugText();
            XMLParse parse;
            ASSERT_TRUE(parse.Started());
            EXPECT_EQ(parse.Parse(c.fText, piece), TOVA_E_GENERIC);
            EXPECT_TRUE(parse.fParser.fParserFlag & TOVA_XMLCP_FATAL);
            EXPECT_NE(TovaDebugText().find(c.fError), std::string::npos) << TovaDebugText();
            // Later data is refused.
            EXPECT_EQ(TXMLContentParser_Feed(&parse.fParser, "<b/>", 4, tova_true), TOVA_E_GENERIC);
        }
    }
}

TEST_F(XMLParseTest, NoBreakSpaceOfAJapaneseDocumentIsItsOwnItem)
{
    // Shift_JIS has no code for U+00A0, so the reference cannot become part of the text and splits
    // it into three items.
    XMLParse japanese(TOVA_CHARSET_SHIFT_JIS, -1, TOVA_XMLCP_ENTITY_NBSP);
    ASSERT_TRUE(japanese.Started());
    EXPECT_EQ(japanese.Parse("<a>x&nbsp;y</a>"), TOVA_E_EOF);
    EXPECT_EQ(japanese.Dump(), "<a >\n  \"x\"\n  \" \" nbsp\n  \"y\"\n");
    // Before an end tag too: it is no white space.
    XMLParse last(TOVA_CHARSET_SHIFT_JIS, -1, TOVA_XMLCP_ENTITY_NBSP);
    ASSERT_TRUE(last.Started());
    EXPECT_EQ(last.Parse("<a>x&nbsp;</a>"), TOVA_E_EOF);
    EXPECT_EQ(last.Dump(), "<a >\n  \"x\"\n  \" \" nbsp\n");
    // UTF-8 can hold the character, so the same reference joins the text as the bytes C2 A0 and
    // one item is left.
    XMLParse western(TOVA_CHARSET_UTF_8, -1, TOVA_XMLCP_ENTITY_NBSP);
    ASSERT_TRUE(western.Started());
    EXPECT_EQ(western.Parse("<a>x&nbsp;y</a>"), TOVA_E_EOF);
    EXPECT_EQ(western.Dump(), "<a >\n  \"x\xC2\xA0y\"\n");
}

TEST_F(XMLParseTest, TheOpenElementsCannotBeTakenOutDuringTheParse)
{
    XMLParse parse;
    ASSERT_TRUE(parse.Started());
    // Not the last piece: both elements are still open, and the parser asks for more data.
    EXPECT_EQ(TXMLContentParser_Feed(&parse.fParser, "<a><b>", 6, tova_false), TOVA_E_WOULDBLOCK);
    const tova_pix a = TTree_FirstChild(&parse.fOutline.fTree, TPageOutline_Root(&parse.fOutline));
    ASSERT_NE(a, tova_pix_nil);
    // Asks the parser's class whether the element may be unchained; it answers TOVA_E_INVAL while
    // the element is open.
    EXPECT_EQ(parse.fClass.fBase.fQueryUnchain(&parse.fParser.fBase, 0, a), TOVA_E_INVAL);
    EXPECT_EQ(TXMLContentParser_Feed(&parse.fParser, "</b></a>", 8, tova_true), TOVA_E_EOF);
    // The end tags have closed both elements, so the same question about the same element now gets
    // 0.
    EXPECT_EQ(parse.fClass.fBase.fQueryUnchain(&parse.fParser.fBase, 0, a), 0);
}

TEST_F(XMLParseTest, OutOfMemoryAtEveryAllocationLeavesNothingBehind)
{
    // One document with a namespace, an id, a reference, CDATA and a comment, so that failures
    // reach the allocations of many kinds of item.
    const std::string text = "<r xmlns:p='urn:p'><p:e p:k='1' id='i'>t&amp;u<![CDATA[c]]><!--x--></p:e></r>";
    const int failures = TovaFailEachAllocation(
        [&] {
            // Local to the function, so the parser is destroyed within each run, the failed ones
            // included.
            XMLParse parse;
            return parse.Started() && parse.Parse(text) == TOVA_E_EOF;
        },
        [] {});
    // A lower bound, so the test cannot pass with hardly any allocation having failed.
    EXPECT_GT(failures, 20);
    // Decoding a set of escapes piece by piece frees what it took too.
    const std::string jis = "<?xml version='1.0' encoding='ISO-2022-JP'?><a k='\x1b$B!<\x1b(B'>\x1b$B%K%e!<%9\x1b(B</a>";
    TovaFailEachAllocation(
        [&] {
            XMLParse parse;
            return parse.Started() && parse.Parse(jis, 7) == TOVA_E_EOF;
        },
        [] {});
}

}  // namespace
