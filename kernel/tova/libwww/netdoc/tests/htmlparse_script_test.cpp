// Page scripts run by the script engine while the page is parsed: what they
// write takes their place in the document, and a script that errs or never
// ends is cut without taking the page with it.
#include <gtest/gtest.h>

#include <string>

#include "htmlparse_support.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libwww/depot/tova_depot_scripthost.h"

namespace {

// Feeds pages with scripts to the parser and reads two results: the tree dump, for what a script
// wrote and where, and the page's script context, for its error count, last error text and line.
// Parse clears the page before each row, so the counts start again from zero. The last test leaves
// the parser out and steps a script's thread by hand against a test clock. A script's source
// stands in the dump too, so text that is searched for as written output must not occur in that
// form in the source.
class PageScriptTest : public HTMLParseTest {};

TEST_F(PageScriptTest, WrittenMarkupIsParsedAtTheScriptsPlace)
{
    struct Row {
        const char* fName;
        const char* fScript;
        const char* fWritten;  // the dump of what comes after the script element
    };
    const Row rows[] = {
        {"text and markup", "document.write('<b>x</b>y')", "b(\"x\"),\"y\""},
        {"all the arguments, in order", "document.write('<i>', 1 + 1, '</i>')", "i(\"2\")"},
        {"writeln ends the text with a line end", "document.writeln('<i>a</i>'); document.write('<i>b</i>')",
         "i(\"a\"),\" \",i(\"b\")"},
        {"an object argument through its toString",
         "document.write({toString: function () { return '<u>o</u>'; }})", "u(\"o\")"},
        {"a written script runs before the writing one goes on",
         "document.write('<i>1</i><scr' + 'ipt>document.write(\"<i>2</i>\")</scr' + 'ipt>'); document.write('<i>3</i>')",
         "i(\"1\"),script(\"document.write(\\\"<i>2</i>\\\")\"),i(\"2\"),i(\"3\")"},
        {"typeof document.all tests as undefined", "document.write(typeof document.all)", "\"undefined\""},
        {"a NUL in the text keeps what follows it", "document.write('<b>x\\0y</b>z')", "b(\"xy\"),\"z\""},
        {"a NUL as a whole argument keeps the arguments after it",
         "document.write('<i>a', String.fromCharCode(0), 'b</i>')", "i(\"ab\")"},
        {"an error ends the script where it stands", "document.write('<i>a</i>'); nothing(); document.write('b')",
         "i(\"a\")"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Parse(std::string("<p><script>") + row.fScript + "</script><s>end</s>");
        const std::string dump = fPage.Dump(false);
        const std::string script_end = "\"),";
        // Cuts the dump behind the first script element, whose end is the first quote, parenthesis
        // and comma after its opening. Escaping keeps the quote character, so a row's source must
        // not hold that sequence itself or the cut falls too early.
        const size_t at = dump.find(script_end, dump.find("script(")) + script_end.size();
        // The four closing parentheses belong to s, p, body and html: the paragraph was still open
        // when the markup after the script was read.
        EXPECT_EQ(dump.substr(at), std::string(row.fWritten) + ",s(\"end\"))))");
    }
}

TEST_F(PageScriptTest, AnErrorIsKeptForTheHostAndTheNextScriptRuns)
{
    Parse("<p><script>undefinedFunction();</script><script>document.write('next')</script>");
    const TPageScriptContext* scripts = fPage.Scripts();
    EXPECT_EQ(scripts->fErrors, 1);
    ASSERT_NE(scripts->fLastError, nullptr);
    EXPECT_NE(std::string(scripts->fLastError).find("ReferenceError"), std::string::npos) << scripts->fLastError;
    EXPECT_NE(fPage.Dump(false).find("\"next\""), std::string::npos);
}

TEST_F(PageScriptTest, ASyntaxErrorRunsNothingOfTheScriptAndTellsItsLine)
{
    Parse("<p><script>\ndocument.write('a');\nif (</script><i>b</i>");
    EXPECT_EQ(fPage.Scripts()->fErrors, 1);
    EXPECT_EQ(fPage.Scripts()->fLastErrorLine, 3);
    EXPECT_EQ(fPage.Dump(false).find("\"a\""), std::string::npos);
}

TEST_F(PageScriptTest, OnlyAScriptInTheEnginesLanguageRunsOrIsFetched)
{
    const struct {
        const char* fAttributes;
        bool fRuns;
    } rows[] = {
        {"", true},
        {" type=text/javascript", true},
        {" language=JavaScript1.2", true},
        {" type=text/vbscript", false},
        {" type=text/plain", false},
        {" language=VBScript", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fAttributes);
        const std::string attributes = row.fAttributes;
        // Both elements get the same attributes, so one row covers running an inline script and
        // requesting an external one.
        Parse("<p><script" + attributes + ">document.write('<b>ran</b>')</script><script" + attributes +
              " src=x.js></script>");
        EXPECT_EQ(fPage.Dump(false).find("b(\"ran\")") != std::string::npos, row.fRuns);
        int32_t inline_scripts = 0, external = 0;
        // Scripts stay on the context's list after they have run, so they can be counted once the
        // parse is over. A script in another language is expected to be missing from the list
        // altogether, not merely left unrun.
        for (const TPageScript* s = fPage.Scripts()->fScripts; s; s = s->fNext) {
            inline_scripts += (s->fState & 3u) == 1;
            external += (s->fState & 3u) == 2;
        }
        EXPECT_EQ(inline_scripts, row.fRuns ? 1 : 0);
        EXPECT_EQ(external, row.fRuns ? 1 : 0) << "its source is requested";
    }
}

TEST_F(PageScriptTest, AScriptStoppedForMemoryGivesItBackToTheRestOfThePage)
{
    struct Row {
        const char* fName;
        const char* fScript;
        int32_t fLine;  // where the stop is told: the statement that asked for the memory
    };
    const Row rows[] = {
        {"objects built inside a function",
         "\nfunction build() {\n  var a = [];\n  for (var i = 0; i < 200000; i++) a[i] = {n: i};\n}\nbuild();", 4},
        {"a text doubled by a built-in",
         "\nfunction grow() {\n  var s = 'xxxxxxxxxxxxxxxx';\n  for (;;) s = s.concat(s);\n}\ngrow();", 4},
    };
    // The page goes on after the script: elements enough to need memory of
    // their own, and a script that builds and writes.
    std::string rest = "<script>var s = []; for (var i = 0; i < 1000; i++) s[i] = {k: i};"
                       " document.write('<i>' + s.length + '</i>')</script>";
    for (int32_t i = 0; i < 300; ++i)
        rest += "<p class=c" + std::to_string(i) + ">paragraph " + std::to_string(i) + "</p>";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fName);
        Parse(std::string("<p><script>") + row.fScript + "</script>" + rest);
        const std::string dump = fPage.Dump(false);
        EXPECT_NE(dump.find("i(\"1000\")"), std::string::npos) << "the next script ran";
        EXPECT_NE(dump.find("\"paragraph 299\""), std::string::npos) << "the page was read to its end";
        const TPageScriptContext* scripts = fPage.Scripts();
        // One error in all: the stopped script counts, and the script after it must end without
        // adding its own.
        EXPECT_EQ(scripts->fErrors, 1);
        ASSERT_NE(scripts->fLastError, nullptr);
        EXPECT_NE(std::string(scripts->fLastError).find("stopped"), std::string::npos) << scripts->fLastError;
        EXPECT_EQ(scripts->fLastErrorLine, row.fLine);
    }
}

// The loop guard, not the page, ends a script that never ends; until then
// the script gives the kernel back its time at the end of every slice.
class EndlessScriptTest : public TovaTankTest {};

TEST_F(EndlessScriptTest, ALoopRunsInSlicesUntilTheGuardCutsIt)
{
    // Each read of the tick is a millisecond later, so slices end long
    // before the loop guard does.
    TovaTestClock::Set(1);
    // No page is parsed here: the context is set up directly, and the loop below does the stepping
    // that a parse would otherwise drive.
    TPageScriptContext context;
    TPageScriptContext_Initialize(&context);
    context.fSliceMs = 200;
    const char source[] = "var n = 0; for (;;) { n = n + 1; }";
    TPageThread* thread = nullptr;
    // The length leaves out the array's closing NUL, which sizeof counts.
    ASSERT_EQ(TPageDepot_QueueScriptSource(&context, source, int32_t(sizeof source - 1), 0, TOVA_CHARSET_UTF_8,
                                           nullptr, &thread),
              TOVA_E_OK);
    int32_t steps = 0;
    // The step limit keeps the test from hanging if the guard does not cut the loop; the check
    // after it then fails instead.
    while (!TPageDepot_IsPageThreadDone(&context, thread) && steps < 1000000) {
        // Starts far from 0, so the 0 expected below must have been set by the step itself.
        int32_t wake = INT32_MAX;
        TPageDepot_StepPageThread(&context, thread, &wake);
        ++steps;
        if (!TPageDepot_IsPageThreadDone(&context, thread)) {
            EXPECT_EQ(wake, 0) << "a running script asks to go on at once";
        }
    }
    EXPECT_TRUE(TPageDepot_IsPageThreadDone(&context, thread));
    // More than two steps means that the script was taken up again at least twice before it was
    // cut.
    EXPECT_GT(steps, 2) << "the loop gave its time back between slices";
    // The cut counts as a single error, however many slices the script ran for.
    EXPECT_EQ(context.fErrors, 1);
    ASSERT_NE(context.fLastError, nullptr);
    EXPECT_NE(std::string(context.fLastError).find("did not end"), std::string::npos) << context.fLastError;
    // Freeing the thread takes its context as well, so it comes before the context is finalized.
    TPageDepot_FreePageThread(&context, thread);
    TPageScriptContext_Finalize(&context);
    TovaTestClock::Set(0);
}

}  // namespace
