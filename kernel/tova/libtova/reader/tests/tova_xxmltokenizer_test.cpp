// Markup tokenizer: tokens of both dialects, resumable scans and the direct scanners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader_test_support.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"

namespace {

// One input and the token dumps it must give in one dialect. A dump shows the kind of token and
// its bytes or parts, so a row fixes both the kind and the exact place of each cut. The same input
// often stands in two rows, once for each dialect: "<br/>" is start(br) in HTML and empty(br) in
// XML.
struct TokenRow {
    const char* fName;
    Markup fMode;
    const char* fInput;
    // The dumps in order, separated by spaces. An error token shows as err, its code and the bytes
    // it covers, so err68"&amp" followed by text" x" means that scanning went on right after those
    // bytes.
    const char* fTokens;
    // With detection on, the content of a script is text up to an end tag that matches it in any
    // letter case. With it off, "<script>&amp;<b></script>" gives a reference and a start tag
    // between the script tags.
    bool fRawDetect = true;
};

// Googletest finds this function by overload and prints the row's name with a failure. Without it
// the struct would be shown as raw bytes.
void PrintTo(const TokenRow& row, std::ostream* os) { *os << row.fName; }

// The dialects differ most on broken input. "a < b <1 <" in HTML gives four texts, "a ", "< b ",
// "<1 " and "<", because a text ends before each '<' and a '<' that opens nothing begins a new
// text. "<1" in XML is error 40 on "<" and then the text "1". An open comment "<!-- a > b" ends at
// its first '>' in HTML, leaving " b" as text, while XML reports all of it as error 15.
const TokenRow kTokenRows[] = {
    {"BrSlashHtml", Markup::Html, "<br/>", "start(br)"},
    {"BrSlashXml", Markup::Xml, "<br/>", "empty(br)"},
    {"EmptyWithAttrXml", Markup::Xml, "<a b='1'/>", "empty(a,  b='1')"},
    {"AmpNoSemicolonHtml", Markup::Html, "&amp x", "ref(amp) text\" x\""},
    {"AmpNoSemicolonXml", Markup::Xml, "&amp x", "err68\"&amp\" text\" x\""},
    {"AmpSemicolon", Markup::Xml, "&amp;&#60;&#x3c;", "ref(amp) ref(#60) ref(#x3c)"},
    {"HashSemicolonXml", Markup::Xml, "&#;", "err66\"&#;\""},
    {"HashSemicolonHtml", Markup::Html, "&#;", "text\"&#;\""},
    {"AmpAloneXml", Markup::Xml, "a & b", "text\"a \" err67\"&\" text\" b\""},
    {"AmpSemicolonAloneXml", Markup::Xml, "&;", "err67\"&;\""},
    {"PublicOnlyHtml", Markup::Html, "<!DOCTYPE html PUBLIC \"-//A//B\">",
     "doctype(html, -//A//B, -, -)"},
    {"PublicOnlyXml", Markup::Xml, "<!DOCTYPE html PUBLIC \"-//A//B\">",
     "err75\"<!DOCTYPE html PUBLIC \"-//A//B\"\" text\">\""},
    {"DoctypeFullXml", Markup::Xml, "<!DOCTYPE r PUBLIC 'p' \"s\" [<!ELEMENT r ANY>]>",
     "doctype(r, p, s, <!ELEMENT r ANY>)"},
    {"DoctypeSystemXml", Markup::Xml, "<!DOCTYPE r SYSTEM 'r.dtd'>", "doctype(r, -, r.dtd, -)"},
    {"DoctypeLowerCaseXml", Markup::Xml, "<!DOCTYPE r system 'r'>", "err28\"<!DOCTYPE r \" text\"system 'r'>\""},
    {"DoctypeJunkHtml", Markup::Html, "<!doctype html junk system \"s\">", "doctype(html, -, s, -)"},
    {"DoctypeSystemWithoutLiteralHtml", Markup::Html, "<!DOCTYPE html SYSTEM>words <b>x</b>",
     "doctype(html, -, -, -) text\"words \" start(b) text\"x\" end(b)"},
    {"DoctypePublicWithoutLiteralHtml", Markup::Html, "<!DOCTYPE html PUBLIC >x", "doctype(html, -, -, -) text\"x\""},
    {"ScriptRawText", Markup::Html, "<script>if (a<b) x='</p>'; &amp; <!-- c --></SCRIPT>z",
     "start(script) text\"if (a\" text\"<b) x='\" text\"</p>\" text\"'; &amp; \" comment( c ) end(SCRIPT) "
     "text\"z\""},
    {"StyleStartTagIsText", Markup::Html, "<style><b>x</style>", "start(style) text\"<b>x\" end(style)"},
    {"TextareaKeepsReferences", Markup::Html, "<textarea>&amp;<b><!--c--></TextArea>",
     "start(textarea) ref(amp) text\"<b>\" text\"<!--c-->\" end(TextArea)"},
    {"PlaintextNeverEnds", Markup::Html, "<plaintext>a</plaintext>&amp;<b>",
     "start(plaintext) text\"a</plaintext>&amp;<b>\""},
    {"NoRawDetection", Markup::Html, "<script>&amp;<b></script>", "start(script) ref(amp) start(b) end(script)",
     false},
    {"UnterminatedCommentHtml", Markup::Html, "<!-- a > b", "comment( a ) text\" b\""},
    {"UnterminatedCommentInScript", Markup::Html, "<script><!-- a > b", "start(script) text\"<!-- a > b\""},
    {"UnterminatedCommentXml", Markup::Xml, "<!-- a > b", "err15\"<!-- a > b\""},
    {"LessThanAsTextHtml", Markup::Html, "a < b <1 <", "text\"a \" text\"< b \" text\"<1 \" text\"<\""},
    {"LessThanDigitXml", Markup::Xml, "<1", "err40\"<\" text\"1\""},
    {"LessThanAloneXml", Markup::Xml, "<", "err39\"<\""},
    {"PiStrict", Markup::Xml, "<?xml version=\"1.0\"?><r>a</r>", "pi(xml, version=\"1.0\") start(r) text\"a\" end(r)"},
    {"PiLenientEndsAtGt", Markup::Html, "<?php a > b?>", "pi(php, a ) text\" b?>\""},
    {"PiUnterminatedXml", Markup::Xml, "<?pi a", "err16\"<?pi a\""},
    {"Cdata", Markup::Xml, "<![CDATA[a<b]]>", "cdata(a<b)"},
    {"CdataUnterminatedHtml", Markup::Html, "<![cdata[ab", "cdata(ab)"},
    {"CdataUnterminatedXml", Markup::Xml, "<![CDATA[ab", "err21\"<![CDATA[ab\""},
    {"AttributesHtml", Markup::Html, "<a href=\"x>\" b=c d>", "start(a,  href=\"x>\" b=c d)"},
    {"UnquotedAttributeXml", Markup::Xml, "<a b=c>", "err41\"<a b=c\" text\">\""},
    {"EndTagAttributesXml", Markup::Xml, "</a b>", "err42\"</a \" text\"b>\""},
    {"EndTagSlashXml", Markup::Xml, "</a/>", "err42\"</a\" text\"/>\""},
    {"BadNameHtml", Markup::Html, "<a(b>x", "start() text\"x\""},
    {"BadNameXml", Markup::Xml, "<a(b>", "err40\"<a(b\" text\">\""},
    {"DeclarationHtml", Markup::Html, "<!ELEMENT x>a", "decl\"<!ELEMENT x>\" text\"a\""},
    {"DeclarationXmlSkipsRest", Markup::Xml, "<!ELEMENT x>a", "err39\"!ELEMENT x>a\""},
    {"UnterminatedTagHtml", Markup::Html, "<a href='x", "text\"<a href='x\""},
    {"UnclosedQuoteAtEndHtml", Markup::Html, "<a b='x c>", "start(a,  b='x c)"},
    {"LineBreaksKeptInText", Markup::Html, "a\r\nb\rc\n", "text\"a\\r\\nb\\rc\\n\""},
};

class TokenTable : public ::testing::TestWithParam<TokenRow> {};

// The written dumps are checked before the feeds are compared. Agreement between feeds alone would
// also hold for a tokenizer that is wrong in the same way each time, so the check against the row
// is what fixes the meaning.
TEST_P(TokenTable, TokensAndFeeds)
{
    const TokenRow& row = GetParam();
    TokenizeOptions options;
    options.fMode = row.fMode;
    options.fRawDetect = row.fRawDetect;
    const TokenizeOutcome out = Tokenize(row.fInput, options);
    // A run that stalls could still have delivered the right tokens up to that point, so the end
    // of the run is checked apart from the tokens.
    EXPECT_FALSE(out.fStalled);
    EXPECT_EQ(out.fLastResult, TOVA_READER_DONE);
    EXPECT_EQ(Joined(out.fTokens), row.fTokens);
    ExpectFeedsAgree(row.fInput, options);
}

// The generator makes each row's name part of the test name, so names must be unique in the table
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Markup, TokenTable, ::testing::ValuesIn(kTokenRows),
                         [](const auto& row_info) { return std::string(row_info.param.fName); });

// ---- One scan on data that may go on -------------------------------------------------------
struct FirstTokenRow {
    const char* fName;
    Markup fMode;
    const char* fInput;
    // False says that more data may follow, so a token whose end is not certain yet must be
    // answered with "too short" instead of a guess. "< b" waits when this is false and is a text
    // when it is true.
    bool fEOF;
    // A waiting row expects TOVA_TKNZ_E_TOOSHORT and leaves the dump empty, since there is no
    // finished token to compare.
    int32_t fResult;
    const char* fToken;  // the dump when the result is 0 or 2
};

void PrintTo(const FirstTokenRow& row, std::ostream* os) { *os << row.fName; }

// Open text is handed out only up to its last sure line break. "ab\ncd\r\nef" gives "ab\ncd" and
// keeps the break and "ef" back. In "ab\ncd\r" the last CR may be half of a CR LF pair, so the cut
// falls at the earlier LF and gives "ab". "\nab" would give an empty text and therefore waits. "&1
// and more" is an error at once, because no later byte can make "&1" a reference.
const FirstTokenRow kFirstTokenRows[] = {
    {"TagWaitsForGt", Markup::Html, "<a href=x", false, TOVA_TKNZ_E_TOOSHORT, ""},
    {"TextWithoutBreakWaits", Markup::Html, "abc", false, TOVA_TKNZ_E_TOOSHORT, ""},
    {"TextUpToLastBreak", Markup::Html, "ab\ncd\r\nef", false, TOVA_TKNZ_E_OK, "text\"ab\\ncd\""},
    {"TrailingCrDoesNotCount", Markup::Html, "ab\ncd\r", false, TOVA_TKNZ_E_OK, "text\"ab\""},
    {"BreakAtStartWaits", Markup::Html, "\nab", false, TOVA_TKNZ_E_TOOSHORT, ""},
    {"LessThanSpaceWaitsAsText", Markup::Html, "< b", false, TOVA_TKNZ_E_TOOSHORT, ""},
    {"LessThanSpaceAtEnd", Markup::Html, "< b", true, TOVA_TKNZ_E_OK, "text\"< b\""},
    {"ReferenceMayGoOn", Markup::Xml, "&am", false, TOVA_TKNZ_E_TOOSHORT, ""},
    {"NumberSignMayGoOn", Markup::Xml, "&#x", false, TOVA_TKNZ_E_TOOSHORT, ""},
    {"LoneLessThan", Markup::Xml, "<", false, TOVA_TKNZ_E_TOOSHORT, ""},
    {"ShortDeclaration", Markup::Html, "<!DOCTYP", false, TOVA_TKNZ_E_TOOSHORT, ""},
    {"CommentNeedsEnd", Markup::Html, "<!-- a >", false, TOVA_TKNZ_E_TOOSHORT, ""},
    {"LiteralNeedsQuote", Markup::Xml, "<!DOCTYPE a SYSTEM 'x", false, TOVA_TKNZ_E_TOOSHORT, ""},
    {"MalformedSeenEarly", Markup::Xml, "&1 and more", false, TOVA_TKNZ_E_INVAL, "err67\"&\""},
};

class FirstTokenTable : public ::testing::TestWithParam<FirstTokenRow> {};

// Calls the tokenizer directly, without a reader, so the result code of a single scan can be seen.
TEST_P(FirstTokenTable, OneScan)
{
    const FirstTokenRow& row = GetParam();
    TXXMLTokenizerClass cls;
    if (row.fMode == Markup::Html)
        HTMLTokenizer_Initialize(&cls);
    else
        XMLTokenizer_Initialize(&cls);
    TXXMLTokenizer tz{};
    ASSERT_TRUE(TTokenizer_Init(&tz.fBase, &cls.fBase));
    TReaderInput input;
    // The string has to outlive the scan, as the input is set up on its bytes.
    const std::string text = row.fInput;
    TReaderInput_Initialize(&input, text.data(), int32_t(text.size()), -1, row.fEOF);
    // The number given to the reset must come back as the character set of the token, which is
    // checked below.
    TTokenizer_Reset(&tz.fBase, 17);
    const int32_t result = TTokenizer_NextToken(&tz.fBase, &input);
    EXPECT_EQ(result, row.fResult);
    // After "too short" the token is not looked at. Only a good token or an error token has a
    // dump.
    if (result == TOVA_TKNZ_E_OK || result == TOVA_TKNZ_E_INVAL) {
        EXPECT_EQ(DumpToken(tz.fToken, result, tz.fError), row.fToken);
        EXPECT_EQ(tz.fToken.fBase.fCharSet, 17);
    }
    // This runs for waiting rows too: running out of data must not set the status bit, only a
    // malformed construct may.
    EXPECT_EQ((tz.fFlags & TOVA_XXML_F_STATUS) != 0, result == TOVA_TKNZ_E_INVAL);
}

INSTANTIATE_TEST_SUITE_P(Markup, FirstTokenTable, ::testing::ValuesIn(kFirstTokenRows),
                         [](const auto& row_info) { return std::string(row_info.param.fName); });

// Checks what the two class setups put into a tokenizer: the scan function, the object size and
// the starting flags.
TEST(XXMLTokenizer, ClassesAndModes)
{
    TXXMLTokenizerClass xml, html;
    XMLTokenizer_Initialize(&xml);
    HTMLTokenizer_Initialize(&html);
    // The size may be larger than the struct but not smaller, or an object made from the class
    // would not hold the tokenizer's fields.
    EXPECT_GE(xml.fBase.fObjectSize, int32_t(sizeof(TXXMLTokenizer)));
    EXPECT_GE(html.fBase.fObjectSize, int32_t(sizeof(TXXMLTokenizer)));
    EXPECT_EQ(xml.fBase.fNextToken, XXMLTokenizer_NextToken);
    EXPECT_EQ(html.fBase.fNextToken, HTMLTokenizer_NextToken);

    // Set after the class setup and before the tokenizer's own, which joins these default flags
    // with the strict and error flags of the XML class.
    xml.fDefaultFlags = TOVA_XXML_F_ERR_PI;
    TXXMLTokenizer tz{};
    ASSERT_TRUE(TTokenizer_Init(&tz.fBase, &xml.fBase));
    EXPECT_EQ(tz.fFlags, TOVA_XXML_F_ERR_PI | TOVA_XXML_F_STRICT | TOVA_XXML_F_ERRORS);
    TXXMLTokenizer th{};
    // A value set before the tokenizer's setup is lost: it reads 0 afterwards. A caller who wants
    // raw text detection has to turn it on after TTokenizer_Init.
    th.fRawDetect = 5;
    ASSERT_TRUE(TTokenizer_Init(&th.fBase, &html.fBase));
    EXPECT_EQ(th.fFlags, TOVA_XXML_F_HTML);
    EXPECT_EQ(th.fRawDetect, 0);
    EXPECT_EQ(th.fRawName, nullptr);
    XMLTokenizer_Finalize(&xml);
    HTMLTokenizer_Finalize(&html);
}

// The status bit follows the last malformed construct: set for an error token,
// cleared when the construct was read as text. A look-ahead changes nothing.
TEST(XXMLTokenizer, StatusBitAndLookAhead)
{
    TXXMLTokenizerClass cls;
    XMLTokenizer_Initialize(&cls);
    TXXMLTokenizer tz{};
    ASSERT_TRUE(TTokenizer_Init(&tz.fBase, &cls.fBase));
    // The first two bytes are a reference without a name, which strict mode refuses. The tag after
    // them shows whether a scan has moved on.
    const std::string text = "&;<a>";
    TReaderInput input;
    TReaderInput_Initialize(&input, text.data(), int32_t(text.size()), -1, tova_true);

    TXXMLToken ahead;
    // The look-ahead writes to the caller's own token and reports the error there, with its 2
    // bytes. The tokenizer's flags and error code stay as they were, and the input is not moved,
    // since the next call finds the same "&;".
    EXPECT_EQ(XXMLTokenizer_Tokenize(&tz.fBase, &input, &ahead), TOVA_TKNZ_E_INVAL);
    EXPECT_EQ(ahead.fBase.fType, TOVA_XXML_TOKEN_ERROR);
    EXPECT_EQ(ahead.fBase.fWhole.len, 2);
    EXPECT_EQ(tz.fFlags & TOVA_XXML_F_STATUS, 0u);
    EXPECT_EQ(tz.fError, 0);

    // The same bytes again, now through the call that records its outcome in the tokenizer: status
    // bit and error code are both set.
    EXPECT_EQ(TTokenizer_NextToken(&tz.fBase, &input), TOVA_TKNZ_E_INVAL);
    EXPECT_NE(tz.fFlags & TOVA_XXML_F_STATUS, 0u);
    EXPECT_EQ(tz.fError, TOVA_XXML_ERR_REFERENCE);

    // The same bytes in a lenient mode read as text and clear the bit.
    tz.fFlags &= ~uint32_t(TOVA_XXML_F_ERRORS);
    // A text here also shows that the previous call did not consume "&;". Had it done so, this
    // scan would begin at "<a>" and give a start tag.
    EXPECT_EQ(TTokenizer_NextToken(&tz.fBase, &input), TOVA_TKNZ_E_OK);
    EXPECT_EQ(tz.fToken.fBase.fType, TOVA_XXML_TOKEN_TEXT);
    EXPECT_EQ(tz.fFlags & TOVA_XXML_F_STATUS, 0u);
}

// A page of markup that never closes (no '>' after it) reads as text; every
// '<' starts a construct that runs out at the end, and each is found out
// without scanning the rest of the page for it again.
TEST(XXMLTokenizer, UnclosedMarkupToTheEndReadsAsTextOnce)
{
    // No unit contains a '>', so nothing in the page can close. The size makes repeated scans
    // show: with "<!--" there are 250,000 openings, and reading on to the end from each would take
    // about 125 thousand million byte steps.
    const char* units[] = {"<!--", "<a ", "<a b='", "<!DOCTYPE ", "<!x ", "</a "};
    for (const char* unit : units) {
        SCOPED_TRACE(unit);
        std::string page;
        while (page.size() < 1000000)
            page += unit;
        const TokenizeOutcome out = Tokenize(page, TokenizeOptions{});
        EXPECT_EQ(out.fLastResult, TOVA_READER_DONE);
        // The wholes put together must be the page, so no byte is lost or given twice. A plain
        // truth check is used because an equality check would print both megabyte strings on
        // failure.
        EXPECT_TRUE(out.fWholes == page);
        for (const std::string& token : out.fTokens)
            if (token.rfind("text", 0) != 0) {
                // Only the start of the first wrong token is reported, as a token may be very long
                // and many more could follow it.
                ADD_FAILURE() << token.substr(0, 40);
                break;
            }
    }
    // Inside a script, comment openings are its text alike.
    std::string script = "<script>";
    // The first token here is the script's start tag, so the check that all tokens are text is not
    // repeated. Only the end of the run and the complete bytes are compared.
    while (script.size() < 1000000)
        script += "<!--";
    const TokenizeOutcome out = Tokenize(script, TokenizeOptions{});
    EXPECT_EQ(out.fLastResult, TOVA_READER_DONE);
    EXPECT_TRUE(out.fWholes == script);
}

// ---- Direct scanners ---------------------------------------------------------------------------
struct AttributeRow {
    const char* fName;
    const char* fText;
    bool fEOF;
    uint32_t fFlags;
    // 0 is a complete attribute, 1 means the data ran out before its end was certain, and 2 means
    // the strict rules refuse it.
    int32_t fResult;
    const char* fAttrName;
    // A null pointer and an empty string differ: "checked >" has no value, while "a=>" has an
    // empty one.
    const char* fValue;  // nullptr: no value
    // What the cursor still holds after the scan. White space after a complete attribute is
    // skipped, but a '/' or '>' is left for the caller.
    const char* fRest;
};

void PrintTo(const AttributeRow& row, std::ostream* os) { *os << row.fName; }

// An unclosed quote depends on the end flag. "a='x y" with more data to come gives result 1 and
// the value so far, "x y". At the end of the data "a='x y>" is read again as if unquoted: the
// value stops at the space and is "x", and "y>" is left over. In the strict rows a refused
// attribute still has its name filled in, and its value if there was one.
const AttributeRow kAttributeRows[] = {
    {"Quoted", " a = \"x y\"  b", true, TOVA_XXML_F_HTML, 0, "a", "x y", "b"},
    {"Unquoted", "a=x>", true, TOVA_XXML_F_HTML, 0, "a", "x", ">"},
    {"NoValue", "checked >", true, TOVA_XXML_F_HTML, 0, "checked", nullptr, ">"},
    {"SlashGivenBack", "a/>", true, TOVA_XXML_F_HTML, 0, "a", nullptr, "/>"},
    {"EmptyValueAtGt", "a=>", true, TOVA_XXML_F_HTML, 0, "a", "", ">"},
    {"UnclosedQuoteWaits", "a='x y", false, TOVA_XXML_F_HTML, 1, "a", "x y", ""},
    {"UnclosedQuoteAtEnd", "a='x y>", true, TOVA_XXML_F_HTML, 0, "a", "x", "y>"},
    {"NameRunsOut", "abc", false, TOVA_XXML_F_HTML, 1, "abc", nullptr, ""},
    {"StrictQuoted", "a='1' ", true, 0x6, 0, "a", "1", ""},
    {"StrictUnquoted", "a=1 ", true, 0x6, 2, "a", "1", ""},
    {"StrictNoValue", "a b", true, 0x6, 2, "a", nullptr, "b"},
};

class AttributeTable : public ::testing::TestWithParam<AttributeRow> {};

TEST_P(AttributeTable, ScanAttribute)
{
    const AttributeRow& row = GetParam();
    const std::string text = row.fText;
    // The cursor starts on the whole text, while name and value start as null so that a missing
    // value can be told from an empty one.
    TXXMLAttrScan scan{{text.data(), int32_t(text.size())}, {nullptr, 0}, {nullptr, 0}};
    uint32_t status = 0;
    int32_t error = 0;
    EXPECT_EQ(XXMLTokenizer_ScanAttribute(&scan, row.fEOF, row.fFlags, &status, &error), row.fResult);
    EXPECT_EQ(std::string(scan.fName.s, size_t(scan.fName.len)), row.fAttrName);
    if (row.fValue)
        EXPECT_EQ(std::string(scan.fValue.s, size_t(scan.fValue.len)), row.fValue);
    else
        EXPECT_EQ(scan.fValue.s, nullptr);
    EXPECT_EQ(std::string(scan.fCursor.s, size_t(scan.fCursor.len)), row.fRest);
    // Status and error code are written only for a refusal. Running out of data leaves both at 0.
    EXPECT_EQ(status, row.fResult == 2 ? uint32_t(TOVA_XXML_F_STATUS) : 0u);
    EXPECT_EQ(error, row.fResult == 2 ? TOVA_XXML_ERR_ATTRIBUTE : 0);
}

INSTANTIATE_TEST_SUITE_P(Markup, AttributeTable, ::testing::ValuesIn(kAttributeRows),
                         [](const auto& row_info) { return std::string(row_info.param.fName); });

// The skipped part takes in the white space on both sides of the '=', so the rest begins directly
// at the value.
TEST(XXMLTokenizer, SkipEquals)
{
    const std::string text = " \t= x";
    TSplitCursor scan{{text.data(), int32_t(text.size())}, {nullptr, 0}};
    EXPECT_TRUE(XXMLTokenizer_SkipEquals(&scan));
    EXPECT_EQ(std::string(scan.fToken.s, size_t(scan.fToken.len)), " \t= ");
    EXPECT_EQ(std::string(scan.fRest.s, size_t(scan.fRest.len)), "x");
    // With no '=' ahead the call fails and the rest keeps its one byte, so a caller can try
    // something else at the same place.
    EXPECT_FALSE(XXMLTokenizer_SkipEquals(&scan));
    EXPECT_EQ(scan.fRest.len, 1);
}

struct XMLDeclRow {
    const char* fName;
    const char* fText;
    // Strict compares names and the standalone value by exact case. Lenient accepts
    // "Standalone='No'" and gives 0.
    bool fStrict;
    bool fResult;
    // Not compared when the row expects a refusal, so it is left empty there.
    const char* fVersion;
    const char* fEncoding;  // nullptr: not given
    // 1 for yes, 0 for no and -1 when the declaration does not give it.
    int32_t fStandalone;
};

void PrintTo(const XMLDeclRow& row, std::ostream* os) { *os << row.fName; }

// The text is only the part after the target name. Even strict mode takes standalone before
// encoding, but it wants white space between the parts, so "version='1.0'encoding='a'" is refused,
// as is a part given twice.
const XMLDeclRow kXMLDeclRows[] = {
    {"VersionAndEncoding", "version=\"1.0\" encoding='Shift_JIS'", true, true, "1.0", "Shift_JIS", -1},
    {"AllThreeAnyOrder", "version = '1.1' standalone='yes' encoding=\"utf-8\" ", true, true, "1.1", "utf-8", 1},
    {"VersionOnly", "version='1.0'", true, true, "1.0", nullptr, -1},
    {"RepeatedEncoding", "version='1.0' encoding='a' encoding='b'", true, false, "", nullptr, -1},
    {"SpaceInVersion", "version='1 0'", true, false, "", nullptr, -1},
    {"NoSeparator", "version='1.0'encoding='a'", true, false, "", nullptr, -1},
    {"EncodingStartsWithDigit", "version='1.0' encoding='8bit'", true, false, "", nullptr, -1},
    {"MismatchedQuotes", "version='1.0\"", true, false, "", nullptr, -1},
    {"CaseStrict", "VERSION='1.0' standalone='No'", true, false, "", nullptr, -1},
    {"CaseLenient", "VERSION='1.0' Standalone='No'", false, true, "1.0", nullptr, 0},
    {"UnknownPseudoAttribute", "version='1.0' other='x'", true, false, "", nullptr, -1},
};

class XMLDeclTable : public ::testing::TestWithParam<XMLDeclRow> {};

TEST_P(XMLDeclTable, ScanXMLDecl)
{
    const XMLDeclRow& row = GetParam();
    const std::string text = row.fText;
    TTextSlice version{nullptr, 0}, encoding{nullptr, 0};
    // A value that no row expects. A scan that left it untouched would fail the comparison, so
    // "not given" has to be written as -1.
    int32_t standalone = -7;
    const bool ok = XXMLTokenizer_ScanXMLDecl(text.data(), int32_t(text.size()), row.fStrict, &version, &encoding,
                                              &standalone) != 0;
    // Stops the test on a mismatch, so the slices are not read after an unexpected refusal.
    ASSERT_EQ(ok, row.fResult);
    if (!ok)
        return;
    EXPECT_EQ(std::string(version.s, size_t(version.len)), row.fVersion);
    if (row.fEncoding)
        EXPECT_EQ(std::string(encoding.s, size_t(encoding.len)), row.fEncoding);
    else
        EXPECT_EQ(encoding.s, nullptr);
    EXPECT_EQ(standalone, row.fStandalone);
}

INSTANTIATE_TEST_SUITE_P(Markup, XMLDeclTable, ::testing::ValuesIn(kXMLDeclRows),
                         [](const auto& row_info) { return std::string(row_info.param.fName); });

struct ReferenceRow {
    const char* fName;
    // The reference without its '&' and ';'.
    const char* fText;
    // Exact asks for the entity name in its own case: "LT" is refused when exact, while "APOS" is
    // accepted when not.
    bool fExact;
    bool fResult;
    // Compared after a refusal as well: an unknown name gives 0, and "#12a" gives the 12 read
    // before the bad digit.
    uint32_t fValue;
};

void PrintTo(const ReferenceRow& row, std::ostream* os) { *os << row.fName; }

// "#X3c" is 3 * 16 + 12 = 60, the same character as "#60". Numbers too large for the range stop at
// 0x7FFFFFFF instead of wrapping round to some other character. An empty text and a lone "#"
// succeed with the value 0, so success alone does not tell a caller that there is a character to
// use.
const ReferenceRow kReferenceRows[] = {
    {"Amp", "amp", true, true, '&'},
    {"AposInexact", "APOS", false, true, '\''},
    {"UpperCaseExact", "LT", true, false, 0},
    {"OtherEntity", "nbsp", false, false, 0},
    {"Decimal", "#60", true, true, 60},
    {"Hex", "#X3c", true, true, 0x3C},
    {"AboveBmpKeptWhole", "#x1F600", true, true, 0x1F600},
    {"Empty", "", true, true, 0},
    {"NumberSignAlone", "#", true, true, 0},
    {"TrailingJunk", "#12a", true, false, 12},
    {"HugeNumberSaturates", "#99999999999999", true, true, 0x7FFFFFFF},
    {"HugeHexSaturates", "#xFFFFFFFFFF", true, true, 0x7FFFFFFF},
};

class ReferenceTable : public ::testing::TestWithParam<ReferenceRow> {};

TEST_P(ReferenceTable, ResolveReference)
{
    const ReferenceRow& row = GetParam();
    const std::string text = row.fText;
    // No row expects this number, so it shows up if the call returns without writing a value.
    uint32_t value = 12345;
    EXPECT_EQ(XXMLTokenizer_ResolveReference(text.data(), int32_t(text.size()), row.fExact, &value) != 0, row.fResult);
    EXPECT_EQ(value, row.fValue);
}

INSTANTIATE_TEST_SUITE_P(Markup, ReferenceTable, ::testing::ValuesIn(kReferenceRows),
                         [](const auto& row_info) { return std::string(row_info.param.fName); });

}  // namespace
