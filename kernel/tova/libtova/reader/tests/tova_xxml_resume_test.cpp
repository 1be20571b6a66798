// Markup tokenizer on long tokens cut anywhere: the tokenizer goes on where its
// loops stopped for the open token, so every cut must give the tokens of the
// whole text, and an owner's forget must make it read the token anew.
#include <gtest/gtest.h>

#include <string>

#include "reader_test_support.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"

namespace {

std::string Times(const std::string& piece, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

struct LongTokenRow {
    const char* fName;
    Markup fMode;
    std::string fInput;
    bool fMostlyPassed = false;  // one long token whose pieces are passed over, after a short tag
};

void PrintTo(const LongTokenRow& row, std::ostream* os) { *os << row.fName; }

const LongTokenRow kLongTokenRows[] = {
    {"TextOfLines", Markup::Html, "<p>" + Times("ab cd\nef\r\ngh\rij ", 4) + "</p>"},
    {"TextOneLine", Markup::Html, "<p>" + Times("words of a line ", 6) + "&amp;x"},
    {"TextCrAtEveryCut", Markup::Html, "a" + Times("\r\r\n\n", 5) + "b"},
    {"TextEndingInQuotes", Markup::Html, "<p>" + Times("say \"x\"\n", 3) + "\"y\""},
    {"AttributeValue", Markup::Html, "<a href=\"" + Times("x/y?z=1&w=2 ", 5) + "\" title='t' b=c d>x</a>"},
    {"AttributeValueLong", Markup::Html, "<a href=\"" + Times("x/y?z=1&w=2 ", 10) + "\">x</a>", true},
    {"AttributeValueXml", Markup::Xml, "<a href=\"" + Times("x/y?z=1&amp;w ", 4) + "\" t='u'/>"},
    {"AttributesMany", Markup::Html, "<div" + Times(" a1=\"1\" a2='2' a3=3 a4", 5) + ">x</div>"},
    {"AttributesSpaced", Markup::Html, "<a  b  =  \"c\"   d  =  e   f  / >x"},
    {"UnquotedValueAtTheEnd", Markup::Html, "<a b=" + Times("cdef", 6)},
    {"LostQuoteAtTheEnd", Markup::Html, "<a b=\"cd ef>text " + Times("gh ", 4)},
    {"TagName", Markup::Html, "<" + Times("abcdefghij", 5) + " a=b>" + "</" + Times("abcdefghij", 5) + ">"},
    {"TagNameBadByteXml", Markup::Xml, "<" + Times("abcde", 6) + "%x>"},
    {"Comment", Markup::Html, "<!--" + Times(" a -- b - > c\n", 4) + "-->z"},
    {"CommentXml", Markup::Xml, "<!--" + Times(" a - b -\n", 4) + "-->"},
    {"CommentUnterminated", Markup::Html, "<!--" + Times(" a > b ", 4)},
    {"Script", Markup::Html, "<script>" + Times("if (a<b && c>d) { x = '</p>'; } <!-- c -->\n", 3) + "</script>z"},
    // "a < b" and "&&" in a script go on as text: the pieces of such a run are passed over.
    {"ScriptLessThanAndAmpersands", Markup::Html, "<script>" + Times("a < b && c ", 8) + "</script>z", true},
    {"PlaintextAmpersands", Markup::Html, "<plaintext>" + Times("a && b < c ", 6), true},
    {"TextLoneLessThan", Markup::Html, "<p>" + Times("x < y ", 12) + "</p>", true},
    // A text's first byte is enough to know what ends it.
    {"ShortTextsAndTags", Markup::Html, Times("<b>www</b>&amp;", 4)},
    // A title's or a textarea's '&' starts a reference, which a ';' ends.
    // Raw text that reads a comment's opening as text stops where text does.
    {"TextareaCommentIsText", Markup::Html, "<textarea>x <!-- " + Times("a &amp; b\n", 4) + "</textarea>"},
    {"TextareaReference", Markup::Html, "<textarea>&" + Times("abcdefghij", 4) + ";x</textarea>"},
    {"Style", Markup::Html, "<style>" + Times("p > b { color: red }\n", 4) + "</STYLE>"},
    {"Textarea", Markup::Html, "<textarea>" + Times("a &amp; <b> c\n", 4) + "</textarea>"},
    {"CDATAXml", Markup::Xml, "<r><![CDATA[" + Times("a ]] b ]> c\n", 3) + "]]></r>"},
    {"PIHtml", Markup::Html, "<?target " + Times("data ? more ", 4) + "?>x"},
    {"PIXml", Markup::Xml, "<?target " + Times("data ? > more ", 4) + "?>"},
    {"DoctypeXml", Markup::Xml,
     "<!DOCTYPE root PUBLIC '" + Times("-//p//", 4) + "' \"" + Times("s.dtd", 4) + "\" [<!ELEMENT r ANY> [x [y]] ]>"},
    {"DoctypeHtml", Markup::Html, "<!doctype html junk public \"" + Times("-//A//B ", 4) + "\" '" + Times("s", 9) + "'>x"},
    {"EntityReference", Markup::Xml, "&" + Times("abcdefghij", 4) + ";x"},
    {"NumberReference", Markup::Html, "&#" + Times("1234567890", 2) + ";&#x" + Times("abcdef", 3) + " x"},
};

class LongTokenTable : public ::testing::TestWithParam<LongTokenRow> {};

// Every cut of the text in two, and pieces of a few sizes.
TEST_P(LongTokenTable, EveryCutGivesTheWholeTokens)
{
    const LongTokenRow& row = GetParam();
    TokenizeOptions options;
    options.fMode = row.fMode;
    ExpectFeedsAgree(row.fInput, options);
    for (size_t chunk : {2, 3, 7}) {
        SCOPED_TRACE("pieces of " + std::to_string(chunk));
        options.fChunk = chunk;
        options.fFirstPiece = 0;
        ExpectFeedAgrees(row.fInput, options);
    }
    for (size_t cut = 1; cut < row.fInput.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        options.fFirstPiece = cut;
        options.fChunk = 0;
        if (!ExpectFeedAgrees(row.fInput, options))
            return;  // one clear report is enough
        options.fChunk = 1;
        if (!ExpectFeedAgrees(row.fInput, options))
            return;
    }
}

// Pieces the tokenizer says cannot end the open token or change its scan are
// never read on their own: the tokens are still the whole text's, and a long
// text, value or comment has such pieces.
TEST_P(LongTokenTable, PassingOverPiecesThatLeaveTheTokenOpenGivesTheWholeTokens)
{
    const LongTokenRow& row = GetParam();
    TokenizeOptions options;
    options.fMode = row.fMode;
    options.fPassOver = true;
    for (size_t chunk : {1, 2, 5}) {
        SCOPED_TRACE("pieces of " + std::to_string(chunk));
        options.fChunk = chunk;
        ExpectFeedAgrees(row.fInput, options);
    }
    const std::string name = row.fName;
    if (name == "TextOneLine" || name == "AttributeValue" || name == "Comment" || name == "Script") {
        options.fChunk = 1;
        EXPECT_GT(Tokenize(row.fInput, options).fPassed, 0);
    }
    if (row.fMostlyPassed) {
        options.fChunk = 1;
        EXPECT_GT(size_t(Tokenize(row.fInput, options).fPassed), row.fInput.size() / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Markup, LongTokenTable, ::testing::ValuesIn(kLongTokenRows),
                         [](const auto& row_info) { return std::string(row_info.param.fName); });

// ---- Other bytes at the same offset -------------------------------------------------------------
struct OtherBytesRow {
    const char* fName;
    const char* fFirst;  // fed without the end flag: the token stays open
    const char* fThen;   // at the same stream offset, with the end flag
    bool fForget;
    const char* fToken;
};

void PrintTo(const OtherBytesRow& row, std::ostream* os) { *os << row.fName; }

const OtherBytesRow kOtherBytesRows[] = {
    // The value's quote was looked for up to the old bytes' end; after the
    // forget it is found in the new ones.
    {"ForgetReadsTheValueAgain", "<a title=\"one two three four", "<a title=\"x>y\">more and more bytes", true,
     "start(a,  title=\"x>y\")"},
    // Without the forget the bytes already read are taken on trust: the quote
    // is looked for only after them (none comes, and the end flag is set).
    {"WithoutForgetReadBytesAreNotReadAgain", "<a title=\"one two three four", "<a title=\"x>y\">more and more bytes",
     false, "start(a,  title=\"x)"},
    {"ForgetReadsTheTextAgain", "one two three", "one<b> and more bytes", true, "text\"one\""},
    // Fewer bytes than the tokenizer has read are never the same bytes.
    {"FewerBytesAreReadAnew", "<a title=\"one two", "<a t=\"x\">", false, "start(a,  t=\"x\")"},
};

class OtherBytesTable : public ::testing::TestWithParam<OtherBytesRow> {};

TEST_P(OtherBytesTable, TheNewBytesGiveTheToken)
{
    const OtherBytesRow& row = GetParam();
    TXXMLTokenizerClass cls;
    HTMLTokenizer_Initialize(&cls);
    TXXMLTokenizer tz{};
    ASSERT_TRUE(TTokenizer_Init(&tz.fBase, &cls.fBase));
    const std::string first = row.fFirst;
    const std::string then = row.fThen;
    TReaderInput input;
    TReaderInput_Initialize(&input, first.data(), int32_t(first.size()), -1, tova_false);
    input.fBaseOffset = 40;
    EXPECT_EQ(TTokenizer_NextToken(&tz.fBase, &input), TOVA_TKNZ_E_TOOSHORT);
    TReaderInput_Finalize(&input);
    if (row.fForget)
        XXMLTokenizer_Forget(&tz);
    TReaderInput_Initialize(&input, then.data(), int32_t(then.size()), -1, tova_true);
    input.fBaseOffset = 40;
    const int32_t result = TTokenizer_NextToken(&tz.fBase, &input);
    EXPECT_EQ(result, TOVA_TKNZ_E_OK);
    EXPECT_EQ(DumpToken(tz.fToken, result, tz.fError), row.fToken);
    TReaderInput_Finalize(&input);
    TTokenizer_Tidy(&tz.fBase);
    HTMLTokenizer_Finalize(&cls);
}

INSTANTIATE_TEST_SUITE_P(Markup, OtherBytesTable, ::testing::ValuesIn(kOtherBytesRows),
                         [](const auto& row_info) { return std::string(row_info.param.fName); });

}  // namespace
