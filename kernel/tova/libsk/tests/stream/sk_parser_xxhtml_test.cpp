// Tests of the composer parser: elements, text and entities reaching a derived class's procedures, plain text, steps.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tova/libsk/sk_parser_xxhtml.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

// A derived class that writes what reaches it into a log: "<name a=v>" and
// "</name>" for accepted elements, text as it comes, "|" between text calls.
struct Recorder {
    std::string fLog;
    int fAtEnd = 0;
    int fBeforeInput = 0;
    bool fFailText = false;
    std::string fFailOn;  // a text that fails
    bool fRefuseB = false;
};

Recorder* RecorderOf(TComposerParser* parser) { return static_cast<Recorder*>(parser->fUser); }

std::string Name(const THTMLElementInfo* element)
{
    const char* text = nullptr;
    int32_t length = 0;
    HTMLElement_TokenName(element->fToken.fID, &text, &length);
    return std::string(text, size_t(length));
}

tova_bool Notify(TComposerParser* parser, const THTMLElementInfo* element, const TMarkupTag* attributes,
                 tova_bool is_start)
{
    Recorder* r = RecorderOf(parser);
    if (r->fRefuseB && element->fToken.fID == TOVA_HTML_TAG_B)
        return tova_false;
    r->fLog += is_start ? "<" : "</";
    r->fLog += Name(element);
    for (int32_t i = 0; i < attributes->fCount; ++i) {
        const TMarkupTagEntry& entry = attributes->fEntries[i];
        const char* name = entry.fName;
        int32_t length = entry.fNameLength;
        if (entry.fAttr->fToken.fID >= 0)
            HTMLAttr_TokenName(entry.fAttr->fToken.fID, &name, &length);
        r->fLog += " " + std::string(name, size_t(length)) + "=" +
                   (entry.fValue ? std::string(entry.fValue, size_t(entry.fValueLength)) : "-");
    }
    r->fLog += ">";
    return tova_true;
}

tova_bool TextOut(TComposerParser* parser, const TXXMLToken* token)
{
    Recorder* r = RecorderOf(parser);
    EXPECT_GT(token->fName.len, 0);
    if (r->fFailText || std::string(token->fName.s, size_t(token->fName.len)) == r->fFailOn)
        return tova_false;
    if (!r->fLog.empty() && r->fLog.back() != '>')
        r->fLog += "|";
    r->fLog.append(token->fName.s, size_t(token->fName.len));
    return tova_true;
}

void AtEnd(TComposerParser* parser) { ++RecorderOf(parser)->fAtEnd; }
void BeforeInput(TComposerParser* parser) { ++RecorderOf(parser)->fBeforeInput; }

const TxxMLSchemaEntry* Resolver(TComposerParser* parser, int32_t, int32_t)
{
    return TxxMLSchema_FindEntry(parser->fClass->fSchemaRef, nullptr, TOVA_xxML_HTML, TOVA_xxMLSCHEMA_FIND_KEY);
}

class ComposerTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        TComposerParserClass_Initialize(&fClass);
        fClass.fNotify = Notify;
        fClass.fTextOut = TextOut;
        fClass.fAtEnd = AtEnd;
        fClass.fBeforeInput = BeforeInput;
        fClass.fResolver = Resolver;
    }
    void TearDown() override
    {
        TComposerParserClass_Finalize(&fClass);
        TovaTankTest::TearDown();
    }

    TComposerParser* Make()
    {
        TComposerParser* parser = TComposerParser_New(&fClass);
        EXPECT_NE(parser, nullptr);
        EXPECT_TRUE(TComposerParser_Init(parser, &fRecorder));
        return parser;
    }
    static void Drop(TComposerParser* parser)
    {
        TComposerParser_Finish(parser);
        TComposerParser_Delete(parser);
    }
    // Steps until the end; the steps taken, or -1 when one fails.
    static int Run(TComposerParser* parser)
    {
        for (int steps = 1; steps < 10000; ++steps) {
            const int32_t answer = TComposerParser_Step(parser);
            if (answer == 0)
                return steps;
            if (answer != -2)
                return -1;
        }
        return -1;
    }
    std::string Parse(const std::string& text, int32_t charset = TOVA_CHARSET_UTF_8, uint32_t raw = 0)
    {
        fRecorder = Recorder{};
        TComposerParser* parser = Make();
        parser->fTokenizer.fFlags |= raw;
        return RunText(parser, text, charset);
    }
    // The log of the text run through the parser to its end; the parser is dropped.
    std::string RunText(TComposerParser* parser, const std::string& text, int32_t charset = TOVA_CHARSET_UTF_8)
    {
        EXPECT_TRUE(TComposerParser_SetText(parser, text.data(), int32_t(text.size()), charset));
        EXPECT_GT(Run(parser), 0) << text;
        Drop(parser);
        return fRecorder.fLog;
    }

    // A text and the log of its run.
    struct ParseCase {
        const char* fText;
        const char* fLog;
    };

    // Each text, run with the tokenizer's `raw` flags, gives its log; a failure names the text.
    void ExpectParses(std::initializer_list<ParseCase> cases, uint32_t raw = 0)
    {
        for (const ParseCase& c : cases)
            EXPECT_EQ(Parse(c.fText, TOVA_CHARSET_UTF_8, raw), c.fLog) << c.fText;
    }

    TComposerParserClass fClass;
    Recorder fRecorder;
};

TEST_F(ComposerTest, ElementsTextAndEntitiesReachTheProcedures)
{
    ExpectParses({
        {"<p class=x>Hi <b>there</b></p>", "<p class=x>Hi <b>there</b></p>"},
        {"<br/>a<img src='s.gif' alt>", "<br>a<img src=s.gif alt=->"},
        {"<foo>a</foo><x-y z=1>", "a"},  // no element record: the tags go nowhere
        {"<a data-q=1 HREF=u>", "<a data-q=1 href=u>"},
        {"<p =v / a=1>", "<p /=- a=1>"},  // a value without a name is no attribute
        {"x&nbsp;y", "x| |y"},                // the no-break space is a plain space
        {"&amp;&#65;&#x42;&eacute;", "&|A|B|\xC3\xA9"},
        {"&bogus;&amp", "&bogus;|&"},          // unknown stays; this one may go without ';'
        {"&hellip;&hellip", "\xE2\x80\xA6|&hellip"},  // this one may not
        {"&#1114112;", "\xEF\xBF\xBD"},        // beyond Unicode: the replacement character
        {"<!-- c --><?pi?><!DOCTYPE html>t", "t"},  // kinds 5, 6, 8 ignored by default
        {"a < b", "a |< b"},
    });
    // Without a charset no character can be encoded: references stay as written.
    EXPECT_EQ(Parse("&amp;&#65;&nbsp;", TOVA_CHARSET_UNKNOWN), "&amp;|&#65;| ");
}

TEST_F(ComposerTest, SchemaFlagsDropWhiteSpaceAndOneLineBreak)
{
    ASSERT_TRUE(HTMLElement_Find("pre", 3)->fFlag & TOVA_HTELEM_PARSER_SKIPNEWLINE);
    ASSERT_TRUE(HTMLElement_Find("table", 5)->fFlag & TOVA_HTELEM_PARSER_SKIPSPACE_START);
    ASSERT_TRUE(HTMLElement_Find("caption", 7)->fFlag & TOVA_HTELEM_PARSER_SKIPSPACE_END);
    ExpectParses({
        {"<pre>\r\n\r\nx</pre>", "<pre>\r\nx</pre>"},  // exactly one CR LF
        {"<pre>\n\nx", "<pre>\nx"},
        {"<pre>\rx", "<pre>x"},
        {"<pre>  x", "<pre>  x"},
        {"<pre>\n<b>y", "<pre><b>y"},  // nothing left of the text: no call
        {"<table>  \n <b> \n x", "<table><b> \n x"},  // space-only text dropped, then leading space
        {"<table> \t y", "<table>y"},
        {"<table>\x01\x1F\x7F\x0B y", "<table>y"},  // every control byte is white space
        {"<caption></caption>  z", "<caption></caption>z"},
        {"<p>  z", "<p>  z"},
    });

    // A refused element leaves the flags of the last accepted one.
    fRecorder = Recorder{};
    TComposerParser* parser = Make();
    fRecorder.fRefuseB = true;
    EXPECT_EQ(RunText(parser, "<pre><b>\nq"), "<pre>q");
}

TEST_F(ComposerTest, PlainTextGoesLineByLineWithControlsAsSpaces)
{
    ExpectParses({
        {"a\tb", "a b"},
        {"one\ntwo\n", "one|\n|two|\n|\r\n"},  // each line, then its break
        {"one\r\n\r\ntwo", "one|\r\n|\r\ntwo"},
        {"x\ry\n", "x\ry|\n|\r\n"},
        {"<b>bold</b> &amp;\x01", "<b>bold</b> &amp; "},
        {"\n\n", "\n\n\r\n"},
    }, TOVA_XXML_F_RAW_PLAINTEXT);

    // A handle of the caller's gets CR LF more only where it has the three spare bytes.
    for (const int spare : {3, 2}) {
        fRecorder = Recorder{};
        TComposerParser* parser = Make();
        parser->fTokenizer.fFlags |= TOVA_XXML_F_RAW_PLAINTEXT;
        const tova_handle h = tova_std_handle_alloc(8);
        const int32_t length = tova_std_handle_size(h) - spare;
        std::memset(tova_std_handle_lock(h), 'z', size_t(length));
        static_cast<char*>(tova_std_handle_lock(h))[length - 1] = '\n';
        tova_std_handle_unlock(h);
        tova_std_handle_unlock(h);
        ASSERT_TRUE(TComposerParser_SetTextHandle(parser, h, length, TOVA_CHARSET_UTF_8));
        EXPECT_GT(Run(parser), 0);
        const std::string line(size_t(length - 1), 'z');
        EXPECT_EQ(fRecorder.fLog, spare == 3 ? line + "|\n|\r\n" : line + "\n") << spare;
        Drop(parser);
    }

    // A text procedure failing on a held line break fails the step.
    fRecorder = Recorder{};
    fRecorder.fFailOn = "\n";
    TComposerParser* parser = Make();
    parser->fTokenizer.fFlags |= TOVA_XXML_F_RAW_PLAINTEXT;
    ASSERT_TRUE(TComposerParser_SetText(parser, "a\nb", 3, TOVA_CHARSET_UTF_8));
    EXPECT_EQ(TComposerParser_Step(parser), -1);
    EXPECT_EQ(fRecorder.fLog, "a");
    EXPECT_EQ(TComposerParser_Step(parser), TOVA_E_NOMEM);
    Drop(parser);
}

TEST_F(ComposerTest, StepsWithoutInputAfterTheEndAndInSlices)
{
    TComposerParser* parser = Make();
    EXPECT_EQ(TComposerParser_Step(parser), 0);  // a new instance is ended
    EXPECT_EQ(fRecorder.fAtEnd, 1);
    ASSERT_TRUE(TComposerParser_SetText(parser, nullptr, 5, TOVA_CHARSET_UTF_8));
    EXPECT_EQ(parser->fLength, 0);
    EXPECT_GT(Run(parser), 0);
    TComposerParser_Finish(parser);
    parser->fState = TOVA_COMPOSER_STATE_INPUT;
    EXPECT_EQ(TComposerParser_Step(parser), -1);  // no input
    EXPECT_FALSE(TComposerParser_SetTextHandle(parser, tova_handle_nil, 0, TOVA_CHARSET_UTF_8));
    const tova_handle small = tova_std_handle_alloc(4);
    EXPECT_FALSE(TComposerParser_SetTextHandle(parser, small, tova_std_handle_size(small) + 1, TOVA_CHARSET_UTF_8));
    EXPECT_TRUE(TComposerParser_SetTextHandle(parser, small, tova_std_handle_size(small), TOVA_CHARSET_UTF_8));
    EXPECT_EQ(parser->fText, small);  // the parser's now

    // One token per step: the same calls as in one go, and new text after the end.
    const std::string text = "<p>a &amp; b</p><pre>\nc";
    const std::string whole = Parse(text);
    fRecorder = Recorder{};
    TComposerParser_Finish(parser);
    ASSERT_TRUE(TComposerParser_Init(parser, &fRecorder));
    parser->fTimeSlice = 0;
    for (int round = 0; round < 2; ++round) {
        fRecorder.fLog.clear();
        const tova_handle h = tova_std_handle_alloc(int32_t(text.size()));
        std::memcpy(tova_std_handle_lock(h), text.data(), text.size());
        tova_std_handle_unlock(h);
        ASSERT_TRUE(TComposerParser_SetTextHandle(parser, h, int32_t(text.size()), TOVA_CHARSET_UTF_8));
        EXPECT_GT(Run(parser), 5);
        EXPECT_EQ(fRecorder.fLog, whole);
    }
    EXPECT_EQ(fRecorder.fBeforeInput, 2);
    EXPECT_EQ(fRecorder.fAtEnd, 2);
    EXPECT_EQ(TComposerParser_Step(parser), 0);
    EXPECT_EQ(fRecorder.fAtEnd, 3);
    // The input's own handle again, shorter: the same text, not freed.
    fRecorder.fLog.clear();
    ASSERT_TRUE(TComposerParser_SetTextHandle(parser, parser->fText, 4, TOVA_CHARSET_UTF_8));
    EXPECT_GT(Run(parser), 0);
    EXPECT_EQ(fRecorder.fLog, "<p>a");
    Drop(parser);

    // An empty class slot answers for itself.
    TComposerParserClass bare;
    TComposerParserClass_Initialize(&bare);
    bare.fCreate = nullptr;
    EXPECT_EQ(TComposerParser_New(&bare), nullptr);
    TComposerParserClass_Finalize(&bare);
}

TEST_F(ComposerTest, SelectorTakesANewResolver)
{
    static int32_t seen = 0;
    fClass.fResolver = [](TComposerParser* parser, int32_t selector, int32_t) -> const TxxMLSchemaEntry* {
        seen = selector;
        return selector == 10 ? Resolver(parser, selector, 0) : nullptr;
    };
    TComposerParser* parser = Make();
    EXPECT_EQ(seen, -1);
    EXPECT_EQ(parser->fSelector, -1);
    EXPECT_EQ(parser->fResolver, nullptr);
    TComposerParser_SetSelector(parser, 10);
    EXPECT_EQ(seen, 10);
    EXPECT_EQ(RunText(parser, "<i>x</i>"), "<i>x</i>");
}

// With a resolver the tokenizer knows the elements whose content is text:
// markup inside a style or script reaches the text procedure as written, up
// to the element's own end tag; without one nothing is an element.
TEST_F(ComposerTest, TheContentOfTextElementsIsTextAsWritten)
{
    ExpectParses({
        // (the log puts no bar after a text ending in '>')
        {"<style>p<img src='s'>q</style>r", "<style>p|<img src='s'>q</style>r"},
        {"<script>if(a<b&&c>d)</i></script><i>x</i>", "<script>if(a|<b&&c>d)|</i></script><i>x</i>"},
        {"<xmp><b>bold</b></xmp>", "<xmp><b>bold|</b></xmp>"},
        // a title's and a text area's references are still characters
        {"<title>a &amp; b<i></title><textarea>x&lt;y</textarea>", "<title>a |&| b|<i></title><textarea>x|<|y</textarea>"},
    });
    // A style left open ends with its input: the next input is markup again.
    fRecorder = Recorder{};
    TComposerParser* parser = Make();
    for (const char* text : {"<style>a<b>", "<i>x</i>"}) {
        ASSERT_TRUE(TComposerParser_SetText(parser, text, int32_t(strlen(text)), TOVA_CHARSET_UTF_8));
        EXPECT_GT(Run(parser), 0);
    }
    EXPECT_EQ(fRecorder.fLog, "<style>a|<b><i>x</i>");
    Drop(parser);
    fClass.fResolver = nullptr;
    EXPECT_EQ(Parse("<style>p<img src='s'>q</style>r"), "p|q|r");
}

TEST_F(ComposerTest, DerivedSlotsReplaceTheStandardHandling)
{
    static std::string log;
    log.clear();
    fClass.fFilter = [](TComposerParser*, const THTMLElementInfo* element) -> const THTMLElementInfo* {
        return element->fToken.fID == TOVA_HTML_TAG_SCRIPT ? nullptr : element;
    };
    fClass.fStartTag = [](TComposerParser*, const TXXMLToken* token, const THTMLElementInfo*) -> int32_t {
        log += "S" + std::string(token->fName.s, size_t(token->fName.len));
        return 0;
    };
    fClass.fEndTag = [](TComposerParser*, const TXXMLToken* token, const THTMLElementInfo*) -> int32_t {
        log += "E" + std::string(token->fName.s, size_t(token->fName.len));
        return 0;
    };
    fClass.fComment = [](TComposerParser*, const TXXMLToken*) -> int32_t { log += "C"; return 0; };
    fClass.fPI = [](TComposerParser*, const TXXMLToken*) -> int32_t { log += "P"; return 0; };
    fClass.fDoctype = [](TComposerParser*, const TXXMLToken*) -> int32_t { log += "D"; return 0; };
    fClass.fCData = [](TComposerParser*, const TXXMLToken*) -> int32_t { log += "X"; return 0; };
    EXPECT_EQ(Parse("<!DOCTYPE html><?x?><!--c--><b>t</b><script>s</script>"), "t|s");
    EXPECT_EQ(log, "DPCSbEb");
    // Plain text: an end tag is text, as written.
    EXPECT_EQ(Parse("a</b>", TOVA_CHARSET_UTF_8, TOVA_XXML_F_RAW_SCRIPT), "a|</b>");
    EXPECT_EQ(log, "DPCSbEb");
}

TEST_F(ComposerTest, AProcedureSeesTheTokenThatFollows)
{
    static std::string log;
    log.clear();
    fClass.fText = [](TComposerParser* parser, const TXXMLToken* token) -> int32_t {
        TXXMLToken next{};
        if (!TComposerParser_PeekToken(parser, &next))
            log += "[none]";
        else
            log += "[" + std::to_string(next.fBase.fType) + " " +
                   std::string(next.fBase.fWhole.s, size_t(next.fBase.fWhole.len)) + "]";
        return TComposerParser_Text(parser, token);
    };
    // Each token still comes after it was looked at; a tag cut at the end of
    // the input is no token yet.
    EXPECT_EQ(Parse("<p>a</p>b<i>c&amp;d<b"), "<p>a</p>b<i>c|&|d");
    const auto seen = [](int32_t type, const char* text) { return "[" + std::to_string(type) + " " + text + "]"; };
    EXPECT_EQ(log, seen(TOVA_XXML_TOKEN_END_TAG, "</p>") + seen(TOVA_XXML_TOKEN_START_TAG, "<i>") +
                       seen(TOVA_XXML_TOKEN_REFERENCE, "&amp;") + seen(TOVA_XXML_TOKEN_TEXT, "d") + "[none]");
    TXXMLToken next{};
    TComposerParser* parser = Make();
    EXPECT_FALSE(TComposerParser_PeekToken(parser, &next)) << "outside a step";
    Drop(parser);
}

// A procedure of the class that sets new text while a step reads the old one
// is refused: the step's text stays whole under it. Once the run has ended,
// the end procedure may set the next text.
TEST_F(ComposerTest, NewTextIsTakenOnlyOutsideAStep)
{
    static TComposerParser* current = nullptr;
    static std::vector<int> answers;
    answers.clear();
    fClass.fTextOut = [](TComposerParser* parser, const TXXMLToken* token) -> tova_bool {
        if (answers.empty())
            answers.push_back(TComposerParser_SetText(parser, "<i>z</i>", 8, TOVA_CHARSET_UTF_8));
        return TextOut(parser, token);
    };
    fClass.fAtEnd = [](TComposerParser* parser) {
        if (answers.size() == 1)
            answers.push_back(TComposerParser_SetText(current, "<u>n</u>", 8, TOVA_CHARSET_UTF_8));
        AtEnd(parser);
    };
    fRecorder = Recorder{};
    current = Make();
    const std::string text = "<p>a</p>b<b>c</b>";
    ASSERT_TRUE(TComposerParser_SetText(current, text.data(), int32_t(text.size()), TOVA_CHARSET_UTF_8));
    EXPECT_GT(Run(current), 0);
    EXPECT_EQ(fRecorder.fLog, "<p>a</p>b<b>c</b>");
    EXPECT_GT(Run(current), 0);
    EXPECT_EQ(fRecorder.fLog, "<p>a</p>b<b>c</b><u>n</u>");
    EXPECT_EQ(answers, (std::vector<int>{0, 1}));
    Drop(current);
}

// A procedure of the class that steps, initialises, finishes or deletes its
// parser while a step reads: a step or an initialisation inside the step is
// refused, and the parser is finished or deleted once the step that read is
// over, not under the reader.
TEST_F(ComposerTest, AStepFinishOrDeleteFromInsideAStepWaitsForTheStep)
{
    enum Inside { kStep, kInit, kFinish, kDelete };
    static Inside inside;
    static std::vector<int32_t> nested;
    fClass.fTextOut = [](TComposerParser* parser, const TXXMLToken* token) -> tova_bool {
        if (nested.empty()) {
            nested.push_back(inside == kStep   ? TComposerParser_Step(parser)
                             : inside == kInit ? TComposerParser_Init(parser, parser->fUser)
                                               : 0);
            if (inside == kFinish)
                TComposerParser_Finish(parser);
            if (inside == kDelete) {
                TComposerParser_Finish(parser);
                TComposerParser_Delete(parser);
            }
        }
        return TextOut(parser, token);
    };
    const struct {
        Inside fInside;
        int32_t fNested;
        const char* fLog;
    } rows[] = {
        {kStep, -1, "<p>a</p>b<b>c</b>"},
        {kInit, 0, "<p>a</p>b<b>c</b>"},
        {kFinish, 0, "<p>a</p>b<b>c</b>"},
        {kDelete, 0, "<p>a</p>b<b>c</b>"},
    };
    const std::string text = "<p>a</p>b<b>c</b>";
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.fInside));
        inside = row.fInside;
        nested.clear();
        fRecorder = Recorder{};
        TComposerParser* parser = Make();
        ASSERT_TRUE(TComposerParser_SetText(parser, text.data(), int32_t(text.size()), TOVA_CHARSET_UTF_8));
        EXPECT_EQ(TComposerParser_Step(parser), -2);
        EXPECT_EQ(nested, std::vector<int32_t>{row.fNested});
        EXPECT_EQ(fRecorder.fLog, row.fLog);
        if (row.fInside == kDelete)
            continue;  // gone with its step
        // Finished, it has no input and is at its end; stepped on, it was only ended.
        if (row.fInside == kFinish) {
            EXPECT_EQ(parser->fText, tova_handle_nil);
        }
        EXPECT_EQ(TComposerParser_Step(parser), 0);
        if (row.fInside == kFinish)
            TComposerParser_Delete(parser);
        else
            Drop(parser);
    }
}

// A before-input procedure that finishes its parser leaves the step no
// input: the step answers as one without input does, and the parser is ended.
TEST_F(ComposerTest, ABeforeInputProcedureThatFinishesItsParserLeavesNoInput)
{
    fClass.fBeforeInput = [](TComposerParser* parser) { TComposerParser_Finish(parser); };
    fRecorder = Recorder{};
    TComposerParser* parser = Make();
    ASSERT_TRUE(TComposerParser_SetText(parser, "<b>x</b>", 8, TOVA_CHARSET_UTF_8));
    EXPECT_EQ(TComposerParser_Step(parser), -1);
    EXPECT_EQ(fRecorder.fLog, "");
    EXPECT_EQ(TComposerParser_Step(parser), 0);
    EXPECT_EQ(fRecorder.fAtEnd, 1);
    TComposerParser_Delete(parser);
}

// A handle of no bytes is an input all the same: a run over nothing ends.
TEST_F(ComposerTest, AHandleOfNoBytesIsAnInputOfNothing)
{
    fRecorder = Recorder{};
    TComposerParser* parser = Make();
    const tova_handle h = tova_std_handle_alloc(4);
    ASSERT_TRUE(TComposerParser_SetTextHandle(parser, h, 0, TOVA_CHARSET_UTF_8));
    EXPECT_GT(Run(parser), 0);
    EXPECT_EQ(fRecorder.fLog, "");
    EXPECT_EQ(fRecorder.fAtEnd, 1);
    EXPECT_FALSE(TComposerParser_SetTextHandle(parser, h, -1, TOVA_CHARSET_UTF_8));
    Drop(parser);
}

TEST_F(ComposerTest, FailuresEndTheRun)
{
    // A text procedure that fails stops the run, which then keeps its answer.
    TComposerParser* parser = Make();
    fRecorder.fFailText = true;
    const std::string text = "<p>a</p>b";
    ASSERT_TRUE(TComposerParser_SetText(parser, text.data(), int32_t(text.size()), TOVA_CHARSET_UTF_8));
    EXPECT_EQ(TComposerParser_Step(parser), -1);
    EXPECT_EQ(parser->fState, TOVA_COMPOSER_STATE_FAILED);
    EXPECT_EQ(TComposerParser_Step(parser), TOVA_E_NOMEM);
    EXPECT_EQ(fRecorder.fAtEnd, 0);
    Drop(parser);

    // Out of memory anywhere, the attribute list that outgrows its fixed room
    // included: nothing leaks and nothing half-made is used.
    std::string many = "<p";
    for (int i = 0; i < 30; ++i)
        many += " d" + std::to_string(i) + "=v";
    many += ">x";
    TovaFailEachAllocation(
        [&] {
            fRecorder = Recorder{};
            TComposerParser* p = TComposerParser_New(&fClass);
            if (!p)
                return false;
            const bool ok = TComposerParser_Init(p, &fRecorder) &&
                            TComposerParser_SetText(p, many.data(), int32_t(many.size()), TOVA_CHARSET_UTF_8) &&
                            Run(p) > 0;
            if (!ok && p->fState == TOVA_COMPOSER_STATE_FAILED) {
                EXPECT_EQ(TComposerParser_Step(p), TOVA_E_NOMEM);
            }
            Drop(p);
            return ok;
        },
        [&] { EXPECT_EQ(fRecorder.fLog.find('x'), std::string::npos); });
}

}  // namespace
