/*
 * Tests the HTML text filter and its tokenizer by comparing strings that callbacks write. The
 * filter tests run a whole text through a filter class whose output and element procedures log to
 * two globals; a test may swap further procedures into that class before it calls the shared
 * runner, then compares the logs. The tokenizer tests bind one recording callback that logs the
 * type and name of each token. The fixture clears the filter's globals before each test but the
 * runner does not, so a test that runs twice clears the one it compares again.
 */
#include <string>

#include "tova/libtova/htmlfilter/tova_html_filter.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/testing/tova2_testing.h"

using namespace tova2;

namespace {

// What the filter under test hands out, pieces joined by '|'.
std::string gOutput;
std::string gEvents;

void Append(std::string* to, const char* text, int32_t length)
{
    if (!to->empty()) *to += '|';
    to->append(text, size_t(length));
}

void Output(THTMLTextFilter*, const THTMLToken* token) { Append(&gOutput, token->fName, token->fNameLength); }

void TakeTags(THTMLTextFilter* self, const THTMLFilterElement* element, intptr_t, tova_bool entering)
{
    gEvents += std::string(entering ? "+" : "-") + element->fName + " ";
    // Marks the tag as handled; without it the filter keeps the white space after the tag, as the
    // test with no element event shows.
    self->fWhiteSpace |= TOVA_HTML_FILTER_WS_TAG_HANDLED;
}

class HTMLTextFilterTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        gOutput.clear();
        gEvents.clear();
        THTMLTextFilter_InitClass(&fClass);
        fClass.fOutputText = Output;
        fClass.fElementEvent = TakeTags;
    }

    // Runs the filter over the text to its end; the last step's answer.
    int32_t Run(const std::string& html, uint32_t flags = 0, int32_t set = TOVA_CHARSET_US_ASCII)
    {
        THTMLTextFilter* filter = fClass.fMake(&fClass);
        EXPECT_NE(filter, nullptr);
        fClass.fInitialize(filter, 7);
        filter->fFlags = flags;
        filter->fCharSet = set;
        EXPECT_TRUE(THTMLTextFilter_SetInput(filter, html.data(), int32_t(html.size()), 7));
        int32_t result = TOVA_E_WOULDBLOCK;
        // The step limit ends the run of a filter that never finishes, with TOVA_E_WOULDBLOCK as
        // the answer instead of a hang.
        for (int32_t steps = 0; result == TOVA_E_WOULDBLOCK && steps < 1000; ++steps) result = fClass.fStep(filter);
        fClass.fTidy(filter);
        fClass.fFree(filter);
        return result;
    }

    THTMLTextFilterClass fClass{};
};

TEST_F(HTMLTextFilterTest, BlockElementsDropTheWhiteSpaceThatFollowsTheirTags)
{
    // The spaces after the p start tag go, the one before the b tag stays. What lies between the p
    // end tag and the div is white space alone, so it yields no piece. The br has a start event
    // and no end event.
    EXPECT_EQ(Run("<p>  hello <b>you</b></p>\n  <div>\n world</div> x<br>\r\n y"), TOVA_E_OK);
    EXPECT_EQ(gOutput, "hello |you|world|x|y");
    EXPECT_EQ(gEvents, "+p +b -b -p +div -div +br ");
}

TEST_F(HTMLTextFilterTest, OnlyATagTheElementEventTakesChangesTheWhiteSpace)
{
    fClass.fElementEvent = nullptr;
    Run("<p>  hello</p> <unknown> x");
    EXPECT_EQ(gOutput, "  hello| | x");
}

TEST_F(HTMLTextFilterTest, EachTagTrimsByItsOwnFlag)
{
    // Spans become elements that trim after one kind of tag only.
    fClass.fRemapElement = [](THTMLTextFilter*, const THTMLFilterElement* element) -> const THTMLFilterElement* {
        static const THTMLFilterElement kAfterEnd{"q", 90, TOVA_FILTER_ELEMENT_TRIM_AFTER_END};
        static const THTMLFilterElement kAfterStart{"s", 91, TOVA_FILTER_ELEMENT_TRIM_AFTER_START};
        // The ids are those of span and i. Only " b" after the span's end tag and " c" after the i
        // start tag lose their space.
        if (element->fID == 34) return &kAfterEnd;
        if (element->fID == 32) return &kAfterStart;
        return element;
    };
    Run("<span> a</span> b<i> c</i> d");
    EXPECT_EQ(gOutput, " a|b|c| d");
}

TEST_F(HTMLTextFilterTest, RemappedAwayTagsAreNotTold)
{
    // Bold goes at the first question; paragraphs at the second, the accept test.
    static int32_t asked;
    asked = 0;
    fClass.fRemapElement = [](THTMLTextFilter*, const THTMLFilterElement* element) -> const THTMLFilterElement* {
        if (tova_ss_equal_cs(element->fName, tova_strlen(element->fName), "b")) return nullptr;
        // Each p tag is asked about twice, so an even count is the second question, and a refusal
        // there must still keep the tag from being told.
        if (element->fID == 18 && ++asked % 2 == 0) return nullptr;
        return element;
    };
    Run("<p> a <b>b</b></p> <i>c</i>");
    EXPECT_EQ(gEvents, "+i -i ");
    EXPECT_EQ(gOutput, " a |b| |c");
}

TEST_F(HTMLTextFilterTest, AStartTagsAttributesAreReadBeforeItsEvent)
{
    fClass.fElementEvent = [](THTMLTextFilter* self, const THTMLFilterElement*, intptr_t user, tova_bool entering) {
        if (entering) gEvents += std::to_string(self->fTokenizer.fAttributeCount) + "/" + std::to_string(user) + " ";
    };
    Run("<p class='a b' id=y hidden>x</p><br/>");
    // The class, the id and the valueless hidden make 3; the blank inside quotes does not split a
    // value. The end tag adds nothing, as only entering is logged.
    EXPECT_EQ(gEvents, "3/7 0/7 ");
}

TEST_F(HTMLTextFilterTest, AReplacedStartTagProcedureDecides)
{
    fClass.fStartTag = [](THTMLTextFilter*, const THTMLToken* token, const THTMLFilterElement*) {
        gEvents += std::string(token->fName, size_t(token->fNameLength)) + " ";
    };
    Run("<P class='x'> a</P>");
    // The token's name arrives as written, in capitals, while the element's name is lower case. No
    // start event follows, so nothing marks the tag as handled and the space before the text
    // stays.
    EXPECT_EQ(gEvents, "P -p ");
    EXPECT_EQ(gOutput, " a");
}

TEST_F(HTMLTextFilterTest, APreformattedStartDropsOneLineBreak)
{
    Run("<pre>\r\n\r\n  line</pre>");
    // A carriage return with its line feed counts as one break, so the second pair and the indent
    // stay.
    EXPECT_EQ(gOutput, "\r\n  line");
    gOutput.clear();
    Run("<pre>\nline</pre>");
    EXPECT_EQ(gOutput, "line");
}

TEST_F(HTMLTextFilterTest, CharacterReferencesBecomeText)
{
    struct Case {
        const char* html;
        int32_t set;
        const char* text;
    };
    // A reference the character set cannot hold, an unknown name and a number too large come out
    // as their own source text. A missing final semicolon is accepted, as in the second case.
    const Case cases[] = {
        {"a&amp;b", TOVA_CHARSET_US_ASCII, "a|&|b"},
        {"&#65;&#x42;&lt", TOVA_CHARSET_US_ASCII, "A|B|<"},
        {"&nbsp;", TOVA_CHARSET_US_ASCII, " "},
        {"&#xA0;", TOVA_CHARSET_SHIFT_JIS, " "},
        {"&#x3042;", TOVA_CHARSET_US_ASCII, "&#x3042;"},
        {"&#x3042;", TOVA_CHARSET_SHIFT_JIS, "\x82\xA0"},
        {"&#x3042;", TOVA_CHARSET_UTF_8, "\xE3\x81\x82"},
        {"&bogus; & x", TOVA_CHARSET_US_ASCII, "&bogus;| |& x"},
        {"&#99999999999;", TOVA_CHARSET_UTF_8, "&#99999999999;"},
    };
    for (const Case& c : cases) {
        gOutput.clear();
        Run(c.html, 0, c.set);
        EXPECT_EQ(gOutput, c.text) << c.html;
    }
}

TEST_F(HTMLTextFilterTest, PreformattedTextGoesLineByLineWithTagsAsText)
{
    // The tab becomes a space, and the end tag of pre is text with no event, while b is still
    // told. The empty line's break comes out joined to the text after it.
    EXPECT_EQ(Run("a\tb\r\n\r\nc</pre><b>\n", 0x08), TOVA_E_OK);
    EXPECT_EQ(gOutput, "a b\r\n|\r\nc|</pre>|\n|\r\n");
    EXPECT_EQ(gEvents, "+b ");
    // The last line is read whole, a reference at its very end too.
    gOutput.clear();
    Run("x\ny&amp", 0x08);
    EXPECT_EQ(gOutput, "x\n|y|&");
    gOutput.clear();
    Run("a\rb\r", 0x08);
    EXPECT_EQ(gOutput, "a b ");
}

TEST_F(HTMLTextFilterTest, FurtherTokensGoToTheirProcedures)
{
    fClass.fToken5 = [](THTMLTextFilter*, const THTMLToken* t) { gEvents += "5:" + std::string(t->fName, size_t(t->fNameLength)) + " "; };
    fClass.fToken6 = [](THTMLTextFilter*, const THTMLToken*) { gEvents += "6 "; };
    fClass.fToken7 = [](THTMLTextFilter*, const THTMLToken*) { gEvents += "7 "; };
    fClass.fToken8 = [](THTMLTextFilter*, const THTMLToken*) { gEvents += "8 "; };
    // Comment, doctype, processing instruction and CDATA go to 5, 6, 7 and 8 in turn; a comment
    // still open at the end of the text is told as well.
    Run("<!--c--><!DOCTYPE html><?xml x?><![CDATA[d]]>t<!-- open");
    EXPECT_EQ(gEvents, "5:c 6 7 8 5: open ");
    EXPECT_EQ(gOutput, "t");
}

TEST_F(HTMLTextFilterTest, TheOutputCanAskForTheNextTokenKind)
{
    static std::string kinds;
    kinds.clear();
    fClass.fOutputText = [](THTMLTextFilter* self, const THTMLToken*) {
        kinds += std::to_string(THTMLTextFilter_NextTokenKind(self)) + " ";
    };
    Run("a<p>b</p>c&amp;d");
    // Asked at a, a start tag follows, 0; at b an end tag, 1; at c a reference, 4; at the
    // ampersand text, 3; at d nothing more, -1.
    EXPECT_EQ(kinds, "0 1 4 3 -1 ");
}

TEST_F(HTMLTextFilterTest, StepsRunPrepareThenDoneAndAFilterWithoutInputIsDone)
{
    static std::string calls;
    calls.clear();
    fClass.fPrepare = [](THTMLTextFilter*) { calls += "prepare "; };
    fClass.fDone = [](THTMLTextFilter*) { calls += "done "; };
    fClass.fOption = [](THTMLTextFilter* self) { return self->fOptionValue * 2; };
    EXPECT_EQ(Run("x"), TOVA_E_OK);
    EXPECT_EQ(calls, "prepare done ");

    // A subclass keeps its own fields in the zeroed room after the base's.
    {
        // Dirties a block of the instance's size and frees it, so that if fMake gets the same
        // memory back, bytes it failed to clear would show.
        auto* junk = static_cast<char*>(tova2::tova_std_memory_alloc(TOVA_HTML_FILTER_INSTANCE_SIZE));
        tova_mem_fill(junk, 0x5A, TOVA_HTML_FILTER_INSTANCE_SIZE);
        tova2::tova_std_memory_free(junk);
    }
    THTMLTextFilter* filter = fClass.fMake(&fClass);
    EXPECT_EQ(filter->fClass, &fClass);
    const auto* room = reinterpret_cast<const uint8_t*>(filter);
    const std::string rest(reinterpret_cast<const char*>(room) + sizeof(THTMLTextFilter),
                           size_t(TOVA_HTML_FILTER_INSTANCE_SIZE) - sizeof(THTMLTextFilter));
    EXPECT_EQ(rest, std::string(rest.size(), '\0'));
    fClass.fInitialize(filter, 0);
    THTMLTextFilter_SetOption(filter, 21);
    EXPECT_EQ(filter->fTokenizer.fOption, 42);
    EXPECT_EQ(fClass.fStep(filter), TOVA_E_OK);
    EXPECT_TRUE(THTMLTextFilter_SetInput(filter, nullptr, 2, 0));
    EXPECT_TRUE(THTMLTextFilter_SetInput(filter, "<p>", 3, 0));
    fClass.fTidy(filter);
    fClass.fFree(filter);
}

std::string gTokens;

void Record(const THTMLToken* token)
{
    gTokens += std::to_string(token->fType) + ":" + std::string(token->fName, size_t(token->fNameLength)) + " ";
}

TEST(HTMLTokenizerTest, TokensOfAWholeText)
{
    struct Case {
        const char* text;
        const char* tokens;
    };
    // An opening bracket with no name after it is text and starts a new token, even at the very
    // end. A numeric reference with x but no digits is still a reference token, though it names no
    // character; without the x it is text.
    const Case cases[] = {
        {"a < b", "3:a  3:< b "},
        {"<1>x</>", "3:<1>x 3:</> "},
        {"<br/><a-b:c_d x=1></p >", "2:br 0:a-b:c_d 1:p "},
        {"&#x;&#;&amp", "4:#x 3:&#; 4:amp "},
        {"<!x><?y?><![CDATA[z]]><!--w-->", "6:x 7:y? 8:z 5:w "},
        {"<", "3:< "},
    };
    for (const Case& c : cases) {
        gTokens.clear();
        THTMLTokenizer tokenizer;
        THTMLTokenizer_Bind(&tokenizer, Record, nullptr);
        THTMLTokenizer_SetInput(&tokenizer, c.text, tova_strlen(c.text), tova_true);
        EXPECT_EQ(THTMLTokenizer_Run(&tokenizer, -1), TOVA_HTML_RUN_DONE);
        EXPECT_EQ(gTokens, c.tokens) << c.text;
    }
}

TEST(HTMLTokenizerTest, ATokenAtTheAvailableEndWaitsForTheRest)
{
    const char* texts[] = {"x<p>y", "x</p>y", "x<!--c-->y", "x<>y", "x&amp;y"};
    const char* tokens[] = {"3:x 0:p 3:y ", "3:x 1:p 3:y ", "3:x 5:c 3:y ", "3:x 3:<>y ", "3:x 4:amp 3:y "};
    for (int32_t i = 0; i < 5; ++i) {
        const int32_t length = tova_strlen(texts[i]);
        // Cuts the text at each place inside the markup between x and y: the last text is 7 long,
        // so available runs from 2 to 5.
        for (int32_t available = 2; available < length - 1; ++available) {
            gTokens.clear();
            THTMLTokenizer tokenizer;
            THTMLTokenizer_Bind(&tokenizer, Record, nullptr);
            THTMLTokenizer_SetInput(&tokenizer, texts[i], available, tova_false);
            THTMLTokenizer_Run(&tokenizer, -1);
            // Takes the new total length, not the number of bytes added.
            THTMLTokenizer_Extend(&tokenizer, length, tova_true);
            THTMLTokenizer_Run(&tokenizer, -1);
            EXPECT_EQ(gTokens, tokens[i]) << texts[i] << " at " << available;
        }
    }
}

TEST(HTMLTokenizerTest, ReferencesNameCharacters)
{
    struct Case {
        const char* name;
        int32_t code;
    };
    // #x10FFFF is the largest code accepted and one more gives -1; a stray letter among decimal
    // digits or an x with no digits also gives -1.
    const Case cases[] = {{"#65", 65},          {"#x41", 65},  {"#X41", 65}, {"#x10FFFF", 0x10FFFF},
                          {"#x110000", -1},     {"#1a", -1},   {"#x", -1},   {"amp", '&'},
                          {"nbsp", 160},        {"ampx", -1}};
    for (const Case& c : cases) {
        const THTMLToken token{nullptr, TOVA_HTML_TOKEN_CHAR_REF, c.name, tova_strlen(c.name), c.name, 0};
        EXPECT_EQ(THTMLTokenizer_CharRefCode(&token), c.code) << c.name;
    }
    char bytes[4];
    // The code needs three bytes in UTF-8, so room for 2 is refused and room for 3 is just enough.
    EXPECT_EQ(THTMLTokenizer_CodeToBytes(0x3042, TOVA_CHARSET_UTF_8, bytes, 2), -1);
    EXPECT_EQ(THTMLTokenizer_CodeToBytes(0x3042, TOVA_CHARSET_UTF_8, bytes, 3), 3);
    EXPECT_EQ(std::string(bytes, 3), "\xE3\x81\x82");
}

}  // namespace
