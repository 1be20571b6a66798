/*
 * Exercises the XXML recogniser from single calls up to whole texts. Next runs XXMLRecogniser_Next
 * once on the front of a string and bundles its outputs in a Step, which table-driven checks
 * compare for HTML and strict XML. Tokens drives a TXXMLTokenizer over a full text, moving forward
 * by each token's length and adding a byte when more is asked for, so that one-byte feeding can be
 * compared with feeding at once. The tokenizer keeps its mode between calls, so the tokens of a
 * text have to be read in order. The parser for XML declarations is checked on its own.
 */
#include "tova/libtova/reader/tova_tokenizer_xxml.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {
namespace {

// The XML mode here carries the strict bit: malformed markup that HTML tolerates or turns into
// text comes back as an error.
constexpr uint32_t kHTML = TOVA_XXML_MODE_HTML;
constexpr uint32_t kXML = TOVA_XXML_MODE_XML | TOVA_XXML_MODE_STRICT;

std::string S(tova_slice s) { return s.s ? std::string(s.s, size_t(s.len)) : std::string(); }

struct Step {
    int32_t result;
    TXXMLToken token;
    uint32_t state;
    int32_t error;
};

// The token points into `in`, which must outlive it.
Step Next(uint32_t mode, const char* in, bool end)
{
    Step step{};
    const TXXMLInput input{in, int32_t(strlen(in)), end ? tova_true : tova_false};
    step.result = XXMLRecogniser_Next(mode, &input, &step.token, &step.state, &step.error);
    return step;
}

// Text may be handed out early up to a line break, since more text could follow: "ab\ncd\r" with
// more to come gives "ab\n", holding back "cd" and the final \r, which could be half of a \r\n.
// "abc" without a break asks for more, and "a\nb<p>" gives all of "a\nb", because the markup ends
// the run.
TEST(XXMLRecogniserTest, OneTokenAtTheFront)
{
    // One input often appears under several modes. "<a href" asks for more while input may follow;
    // at the end of input HTML turns it into text, and with TOVA_XXML_RECOVER_TAG it is error 40.
    // An unended comment likewise closes at its first > in HTML and is error 15 in XML.
    struct Case {
        uint32_t mode;
        const char* in;
        // False means that more input may follow, so a token that could still be unfinished gives
        // result 1 instead of being settled.
        bool end;
        // 0 is success, 1 a request for more input and 2 an error.
        int32_t result;
        // -1 where no token results: with results 1 and 2, and for the declaration "<!foo bar>",
        // which HTML passes over with result 0.
        int32_t kind;
        // On an error, the bytes up to where it was noticed: "</a b>" in XML stops after "</a ", 4
        // bytes, and "<a b=c>" after "<a b=", where a quote is required.
        const char* whole;
        // Compared for result 0 alone; rows with an error leave it empty.
        const char* name;
        int32_t error;
    } const cases[] = {
        // Tags.
        {kHTML, "<a href=x>rest", false, 0, TOVA_XXML_TOKEN_START_TAG, "<a href=x>", "a", 0},
        {kHTML, "<1x>", true, 0, TOVA_XXML_TOKEN_START_TAG, "<1x>", "1x", 0},
        {kHTML, "< a>", true, 0, TOVA_XXML_TOKEN_TEXT, "< a>", "< a>", 0},
        {kHTML, "<a href='x>y'>", true, 0, TOVA_XXML_TOKEN_START_TAG, "<a href='x>y'>", "a", 0},
        {kHTML, "<a$b c>", true, 0, TOVA_XXML_TOKEN_START_TAG, "<a$b c>", "", 0},
        {kHTML, "<br/>", true, 0, TOVA_XXML_TOKEN_START_TAG, "<br/>", "br", 0},
        {kXML, "<br/>", true, 0, TOVA_XXML_TOKEN_EMPTY_TAG, "<br/>", "br", 0},
        {kXML, "<a b='1' c=\"2\">", true, 0, TOVA_XXML_TOKEN_START_TAG, "<a b='1' c=\"2\">", "a", 0},
        {kXML, "</a b>", true, 2, -1, "</a ", "", 42},
        {kXML, "<a b=c>", true, 2, -1, "<a b=", "", 41},
        {kXML, "<a b>", true, 2, -1, "<a b", "", 41},
        {kXML, "<1a>", true, 2, -1, "<1a", "", 40},
        {kXML, "< a>", true, 2, -1, "<", "", 39},
        {kHTML, "<a href", false, 1, -1, "", "", 0},
        {kHTML, "<a href", true, 0, TOVA_XXML_TOKEN_TEXT, "<a href", "<a href", 0},
        {kHTML | TOVA_XXML_RECOVER_TAG, "<a href", true, 2, -1, "<a href", "", 40},
        {kXML, "<a", true, 2, -1, "<a", "", 40},
        {kHTML, "<&amp;", true, 0, TOVA_XXML_TOKEN_TEXT, "<", "<", 0},
        {kHTML, "<", false, 1, -1, "", "", 0},
        {kXML, "<", true, 2, -1, "<", "", 39},
        {kHTML, "<!foo bar>x", true, 0, -1, "<!foo bar>", "foo bar", 0},
        {kXML, "<!foo bar>x", true, 2, -1, "<!", "", 39},
        // Text: cut after its last line break while more may follow.
        {kHTML, "abc\r", false, 1, -1, "", "", 0},
        {kHTML, "ab\ncd\r", false, 0, TOVA_XXML_TOKEN_TEXT, "ab\n", "ab\n", 0},
        {kHTML, "ab\r\ncd", false, 0, TOVA_XXML_TOKEN_TEXT, "ab\r\n", "ab\r\n", 0},
        {kHTML, "ab\rcd", false, 0, TOVA_XXML_TOKEN_TEXT, "ab\r", "ab\r", 0},
        {kHTML, "ab\rc", false, 0, TOVA_XXML_TOKEN_TEXT, "ab\r", "ab\r", 0},
        {kHTML, "abc", false, 1, -1, "", "", 0},
        {kHTML, "abc", true, 0, TOVA_XXML_TOKEN_TEXT, "abc", "abc", 0},
        {kHTML, "a\nb<p>", false, 0, TOVA_XXML_TOKEN_TEXT, "a\nb", "a\nb", 0},
        // References.
        {kHTML, "&amp;x", false, 0, TOVA_XXML_TOKEN_REFERENCE, "&amp;", "amp", 0},
        {kHTML, "&amp x", false, 0, TOVA_XXML_TOKEN_REFERENCE, "&amp", "amp", 0},
        {kXML, "&amp x", false, 2, -1, "&amp", "", 68},
        {kXML, "&#60 x", false, 2, -1, "&#60", "", 66},
        {kXML, "&#x3C;", true, 0, TOVA_XXML_TOKEN_REFERENCE, "&#x3C;", "#x3C", 0},
        {kXML, "&#;", true, 2, -1, "&#;", "", 66},
        {kXML, "& x", true, 2, -1, "&", "", 67},
        {kHTML, "&#;", true, 0, TOVA_XXML_TOKEN_TEXT, "&#;", "&#;", 0},
        {kHTML | TOVA_XXML_RECOVER_REFERENCE, "&#;", true, 2, -1, "&#;", "", 66},
        {kHTML, "&amp", false, 1, -1, "", "", 0},
        {kHTML, "&", false, 1, -1, "", "", 0},
        // Processing instructions, comments, CDATA sections.
        {kXML, "<?xml version=\"1.0\"?>", true, 0, TOVA_XXML_TOKEN_PI, "<?xml version=\"1.0\"?>", "xml", 0},
        {kHTML, "<?php x?>", true, 0, TOVA_XXML_TOKEN_PI, "<?php x?>", "php", 0},
        {kXML, "<?pi a > b", true, 2, -1, "<?pi a > b", "", 16},
        {kXML, "<? x?>", true, 2, -1, "<? x?>", "", 16},
        {kHTML, "<? x?>", true, 0, TOVA_XXML_TOKEN_PI, "<? x?>", "", 0},
        // Document types with a malformed part: skipped in HTML, an error ending there in XML.
        {kHTML, "<!DOCTYPE r SYSTEM x>", true, 0, TOVA_XXML_TOKEN_DOCTYPE, "<!DOCTYPE r SYSTEM x>", "r", 0},
        {kXML, "<!DOCTYPE r junk>", true, 2, -1, "<!DOCTYPE r j", "", 28},
        {kXML, "<!DOCTYPE r SYSTEM x>", true, 2, -1, "<!DOCTYPE r S", "", 75},
        {kHTML, "<!-- a -- b -->c", true, 0, TOVA_XXML_TOKEN_COMMENT, "<!-- a -- b -->", " a -- b ", 0},
        {kHTML, "<!-->", false, 1, -1, "", "", 0},
        {kHTML, "<!-- a > b", true, 0, TOVA_XXML_TOKEN_COMMENT, "<!-- a >", " a ", 0},
        {kXML, "<!-- a > b", true, 2, -1, "<!-- a > b", "", 15},
        {kHTML, "<!-", false, 1, -1, "", "", 0},
        {kHTML, "<![CDATA[a<b]]>c", true, 0, TOVA_XXML_TOKEN_CDATA, "<![CDATA[a<b]]>", "a<b", 0},
        {kHTML, "<![CDATA[a<b", true, 0, TOVA_XXML_TOKEN_CDATA, "<![CDATA[a<b", "a<b", 0},
        {kXML, "<![CDATA[a<b", true, 2, -1, "<![CDATA[a<b", "", 21},
        {kHTML | TOVA_XXML_RECOVER_CDATA, "<![CDATA[a<b", true, 2, -1, "<![CDATA[a<b", "", 21},
        // Content modes.
        {kHTML | TOVA_XXML_MODE_RAWTEXT, "a&amp;<b>c</b>", true, 0, TOVA_XXML_TOKEN_TEXT, "a&amp;", "a&amp;", 0},
        {kHTML | TOVA_XXML_MODE_RAWTEXT, "<b>c</b>", true, 0, TOVA_XXML_TOKEN_TEXT, "<b>c", "<b>c", 0},
        {kHTML | TOVA_XXML_MODE_RAWTEXT, "<!-- x --></b>", true, 0, TOVA_XXML_TOKEN_COMMENT, "<!-- x -->", " x ", 0},
        {kHTML | TOVA_XXML_MODE_RAWTEXT, "<!-- x", true, 0, TOVA_XXML_TOKEN_TEXT, "<!-- x", "<!-- x", 0},
        {kHTML | TOVA_XXML_MODE_REPLACEABLE, "&amp;", true, 0, TOVA_XXML_TOKEN_REFERENCE, "&amp;", "amp", 0},
        {kHTML | TOVA_XXML_MODE_REPLACEABLE, "<!-- x -->", true, 0, TOVA_XXML_TOKEN_TEXT, "<!-- x -->", "<!-- x -->",
         0},
        {kHTML | TOVA_XXML_MODE_REPLACEABLE, "</a b>", true, 0, TOVA_XXML_TOKEN_END_TAG, "</a b>", "a", 0},
        {kHTML | TOVA_XXML_MODE_REPLACEABLE, "</a$>x", true, 0, TOVA_XXML_TOKEN_TEXT, "</a$>x", "</a$>x", 0},
        {kHTML | TOVA_XXML_MODE_PLAINTEXT, "</a>&amp;<b>", true, 0, TOVA_XXML_TOKEN_TEXT, "</a>&amp;<b>",
         "</a>&amp;<b>", 0},
    };
    for (const Case& c : cases) {
        const Step step = Next(c.mode, c.in, c.end);
        SCOPED_TRACE(std::string(c.in) + (c.end ? " (end)" : ""));
        ASSERT_EQ(step.result, c.result);
        if (c.result == TOVA_XXML_MORE)
            continue;
        EXPECT_EQ(step.token.fKind, c.kind);
        EXPECT_EQ(S(step.token.fWhole), c.whole);
        if (c.result == TOVA_XXML_OK) {
            EXPECT_EQ(S(step.token.fName), c.name);
        }
        EXPECT_EQ(step.error, c.error);
        EXPECT_EQ((step.state & TOVA_XXML_STATE_ERROR) != 0, c.result == TOVA_XXML_ERROR);
    }
}

TEST(XXMLRecogniserTest, TagAndDeclarationParts)
{
    // The data of a tag is everything between its name and the closing "/>", spaces included; the
    // data of the processing instruction below comes without the spaces after its target.
    Step step = Next(kXML, "<a  x='1'\ty=\"2\" />", true);
    ASSERT_EQ(step.result, TOVA_XXML_OK);
    EXPECT_EQ(S(step.token.fData), "  x='1'\ty=\"2\" ");
    EXPECT_EQ(step.token.fKind, TOVA_XXML_TOKEN_EMPTY_TAG);

    step = Next(kXML, "<?target  some data?>", true);
    EXPECT_EQ(S(step.token.fName), "target");
    EXPECT_EQ(S(step.token.fData), "some data");

    // The entity value contains "]]" in quotes. Taking those brackets for the end of the subset
    // would cut it short, so the expected subset runs on to the ] before the final >.
    const std::string doctype =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD X//EN\" 'http://x/y.dtd' [<!ENTITY a \"]]\"> <!ELEMENT b (c)>]>";
    for (uint32_t mode : {kHTML, kXML}) {
        // Named, because the token's slices point into it and are read after the call.
        const std::string text = doctype + "<p>";
        step = Next(mode, text.c_str(), true);
        ASSERT_EQ(step.result, TOVA_XXML_OK) << mode;
        EXPECT_EQ(S(step.token.fWhole), doctype);
        EXPECT_EQ(S(step.token.fName), "html");
        EXPECT_EQ(S(step.token.fPublicID), "-//W3C//DTD X//EN");
        EXPECT_EQ(S(step.token.fSystemID), "http://x/y.dtd");
        EXPECT_EQ(S(step.token.fSubset), "<!ENTITY a \"]]\"> <!ELEMENT b (c)>");
    }
    // Only a public id: lenient in HTML, error 75 in XML.
    step = Next(kHTML, "<!doctype html public \"-//x\">", true);
    EXPECT_EQ(step.result, TOVA_XXML_OK);
    EXPECT_EQ(S(step.token.fPublicID), "-//x");
    step = Next(kXML, "<!DOCTYPE html PUBLIC \"-//x\">", true);
    EXPECT_EQ(step.result, TOVA_XXML_ERROR);
    EXPECT_EQ(step.error, TOVA_XXML_ERR_EXTERNALID);
    // A malformed part is skipped in HTML, an error with the recovery bit.
    step = Next(kHTML, "<!DOCTYPE html junk SYSTEM \"s\">", true);
    EXPECT_EQ(step.result, TOVA_XXML_OK);
    EXPECT_EQ(S(step.token.fSystemID), "s");
    step = Next(kHTML | TOVA_XXML_RECOVER_DOCTYPE, "<!DOCTYPE html junk>", true);
    EXPECT_EQ(step.result, TOVA_XXML_ERROR);
    EXPECT_EQ(step.error, TOVA_XXML_ERR_DOCTYPE);
}

// Tokens of a whole text fed at once, or growing by one byte whenever the
// recogniser asks for more.
std::vector<std::string> Tokens(TXXMLTokenizer* tz, const std::string& text, bool bytewise)
{
    std::vector<std::string> out;
    size_t at = 0;
    size_t available = bytewise ? 0 : text.size();
    while (at < text.size()) {
        const bool end = available >= text.size();
        // The input begins at the current token, so `available` is an offset into the text and the
        // length is what lies between the two. For `at` 10 and `available` 13 the recogniser sees
        // 3 bytes.
        const TXXMLInput input{text.data() + at, int32_t(available - at), end ? tova_true : tova_false};
        const int32_t result = TXXMLTokenizer_Next(tz, &input);
        if (result == TOVA_XXML_MORE) {
            // Nothing could be added after the end, so a request for more there would repeat
            // without end; it is reported as a failure and the loop is left.
            EXPECT_FALSE(end);
            if (end)
                break;
            ++available;
            continue;
        }
        // A text may come in more pieces while more data may follow: pieces are joined.
        const bool is_text = tz->fToken.fKind == TOVA_XXML_TOKEN_TEXT && result == TOVA_XXML_OK;
        // The prefix "3:" marks a text entry, so text that follows another kind begins a new
        // entry.
        if (is_text && !out.empty() && out.back().rfind("3:", 0) == 0)
            out.back() += S(tz->fToken.fWhole);
        else
            out.push_back(std::to_string(tz->fToken.fKind) + ":" + S(tz->fToken.fWhole) +
                          (result == TOVA_XXML_ERROR ? "!" + std::to_string(tz->fError) : ""));
        // Errors are passed over the same way, by the length of the bytes they cover, so reading
        // goes on behind a malformed tag.
        at += size_t(tz->fToken.fWhole.len);
        if (available < at)
            available = at;
    }
    return out;
}

TEST(XXMLRecogniserTest, OneByteFeedingGivesTheSameTokens)
{
    // The texts put errors and look-alikes in the way of the splits: in the HTML a script holding
    // '</p>', a reference without semicolon and an unended tag at the very end, in the XML a bogus
    // declaration and a tag with an attribute that has no value.
    const std::string html =
        "<!DOCTYPE html><html><head><title>A &amp; B</title><script>if (a<b) x='</p>';</script></head>\r\n"
        "<body bgcolor=red><!-- c -- d -->text &copy 2007\r\nline &#169;&#x3042; <br/><p class='x>y'>"
        "<?php echo 1 ?><![CDATA[z]]>&bogus; < & <x";
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\" [<!ENTITY e \"v\">]>\n<r a='1' b=\"&lt;\">"
        "t&amp;u<e/><!-- c --><![CDATA[<x>]]><?pi d?>&#60;</r>\r\n<!bogus><bad a>";
    TXXMLRecogniserClass html_class;
    TXXMLTokenizer_Initialize(&html_class);
    TXXMLRecogniserClass xml_class;
    XXMLRecogniser_InitXML(&xml_class);
    for (const auto& [cls, text] : {std::pair{&html_class, html}, std::pair{&xml_class, xml}}) {
        TXXMLTokenizer whole;
        TXXMLTokenizer bytes;
        TXXMLTokenizer_Bind(&whole, cls);
        TXXMLTokenizer_Bind(&bytes, cls);
        whole.fTracking = bytes.fTracking = tova_true;
        const auto expected = Tokens(&whole, text, false);
        EXPECT_EQ(Tokens(&bytes, text, true), expected);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(expected.front() == "8:<!DOCTYPE html>" || expected.front() == "5:<?xml version=\"1.0\"?>")
            << expected.front();
    }
}

TEST(XXMLRecogniserTest, TrackingFollowsRawTextElements)
{
    TXXMLRecogniserClass cls;
    TXXMLTokenizer_Initialize(&cls);
    TXXMLTokenizer tz;
    TXXMLTokenizer_Bind(&tz, &cls);
    EXPECT_EQ(tz.fMode, kHTML);
    tz.fTracking = tova_true;
    // Three kinds of special content follow. In the script neither the reference nor "</p>" is
    // markup, and </script> ends it although the start tag is in capitals. In the textarea "&amp;"
    // is a reference but "<b>" is text. After <plaintext> even its own end tag is text, to the end
    // of input.
    const std::vector<std::string> expected = {
        "0:<SCRIPT>", "3:if (a<b) &amp; x='</p>';", "1:</script>",
        "0:<textarea>", "4:&amp;", "3:<b>", "1:</TEXTAREA>",
        "0:<plaintext>", "3:</plaintext><b>",
    };
    EXPECT_EQ(Tokens(&tz, "<SCRIPT>if (a<b) &amp; x='</p>';</script><textarea>&amp;<b></TEXTAREA>"
                          "<plaintext></plaintext><b>",
                     false),
              expected);

    // With tracking off the caller drives the modes: the same bytes are markup.
    TXXMLTokenizer off;
    TXXMLTokenizer_Bind(&off, &cls);
    const auto tokens = Tokens(&off, "<script><b></script>", false);
    EXPECT_EQ(tokens, (std::vector<std::string>{"0:<script>", "0:<b>", "1:</script>"}));

    // Peek leaves the tokenizer as it was.
    TXXMLToken peeked;
    const TXXMLInput input{"&amp;", 5, tova_true};
    EXPECT_EQ(XXMLRecogniser_Peek(&off, &input, &peeked), TOVA_XXML_OK);
    EXPECT_EQ(peeked.fKind, TOVA_XXML_TOKEN_REFERENCE);
    // The last token read by Tokens was the end tag </script>, and the peeked reference must not
    // have replaced it.
    EXPECT_NE(off.fToken.fKind, TOVA_XXML_TOKEN_REFERENCE);
    EXPECT_EQ(XXMLRecogniser_Next(0, &input, nullptr, nullptr, nullptr), TOVA_XXML_NOTOKEN);
}

TEST(XXMLRecogniserTest, XMLDeclarations)
{
    // The version comes first, but standalone and encoding may follow in either order. Refused are
    // a repeated encoding, an encoding name starting with a digit, a missing space between two
    // parts, a space inside the version, and an unknown name or standalone value.
    struct Case {
        const char* data;
        bool ok;
        const char* version;
        const char* encoding;
        // 1 for yes, 0 for no, -1 where the declaration does not say.
        int32_t standalone;
    } const cases[] = {
        {"version=\"1.0\"", true, "1.0", "", -1},
        {"version = '1.0' standalone='yes' encoding=\"Shift_JIS\" ", true, "1.0", "Shift_JIS", 1},
        {"version='1.0' standalone='no'", true, "1.0", "", 0},
        {"encoding='UTF-8' version='1.0'", false, "", "", -1},
        {"version='1.0' encoding='a' encoding='b'", false, "", "", -1},
        {"version='1 0'", false, "", "", -1},
        {"version='1.0' encoding='8bit'", false, "", "", -1},
        {"version='1.0' standalone='maybe'", false, "", "", -1},
        {"version='1.0'encoding='x'", false, "", "", -1},
        {"version='1.0' other='x'", false, "", "", -1},
    };
    for (const Case& c : cases) {
        tova_slice version{nullptr, 0};
        tova_slice encoding{nullptr, 0};
        // -2 is a value that no row expects, so a -1 read afterwards was written by the call.
        int32_t standalone = -2;
        EXPECT_EQ(XXMLRecogniser_ParseXMLDecl(c.data, int32_t(strlen(c.data)), &version, &encoding, &standalone) != 0,
                  c.ok)
            << c.data;
        if (!c.ok)
            continue;
        EXPECT_EQ(S(version), c.version);
        EXPECT_EQ(S(encoding), c.encoding);
        EXPECT_EQ(standalone, c.standalone);
    }
}

}  // namespace
}  // namespace tova2
