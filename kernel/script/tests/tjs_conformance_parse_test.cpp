// Every file of the conformance suite's third-edition tests goes through the
// parser: those whose front matter expects a parse error must be refused with
// a SyntaxError, all others must compile. The ones that do neither are listed
// below with the reason, so that any other failure (or a listed one that now
// passes) shows at once.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "script/tests/tjs_test_support.h"
#include "script/tjs_parse.h"
#include "script/tjs_symbols.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so no line-end translation takes place and the parser gets the exact
// bytes, carriage returns included, which matters for sources that test line ends and white space.
// A file that cannot be opened gives an empty string and no error.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Files that go the other way, each for a reason the engine's own rules give
// or because the test needs a later edition's syntax.
const std::map<std::string, std::string> kKnownFailures = {
    {"built-ins/Array/prototype/join/S15.4.4.5_A2_T4.js", "a method definition (later edition)"},
    {"built-ins/Array/prototype/join/S15.4.4.5_A3.1_T2.js", "a method definition (later edition)"},
    {"built-ins/Array/prototype/pop/S15.4.4.6_A2_T4.js", "a method definition (later edition)"},
    {"built-ins/Array/prototype/push/S15.4.4.7_A2_T3.js", "a method definition (later edition)"},
    {"built-ins/Array/prototype/slice/S15.4.4.10_A3_T1.js", "an arrow function (later edition)"},
    {"built-ins/Array/prototype/slice/S15.4.4.10_A3_T2.js", "an arrow function (later edition)"},
    {"built-ins/Array/prototype/unshift/S15.4.4.13_A2_T3.js", "a method definition (later edition)"},
    {"built-ins/Boolean/prototype/toString/S15.6.4.2_A2_T1.js", "an arrow function (later edition)"},
    {"built-ins/Boolean/prototype/toString/S15.6.4.2_A2_T3.js", "an arrow function (later edition)"},
    {"built-ins/Boolean/prototype/valueOf/S15.6.4.3_A2_T2.js", "an arrow function (later edition)"},
    {"built-ins/Boolean/prototype/valueOf/S15.6.4.3_A2_T4.js", "an arrow function (later edition)"},
    {"built-ins/Date/S15.9.3.1_A4_T0.js", "an arrow function (later edition)"},
    {"built-ins/Date/S15.9.3.1_A4_T1.js", "an arrow function (later edition)"},
    {"built-ins/Date/S15.9.3.1_A4_T2.js", "an arrow function (later edition)"},
    {"built-ins/Date/S15.9.3.1_A4_T3.js", "an arrow function (later edition)"},
    {"built-ins/Date/S15.9.3.1_A4_T5.js", "an arrow function (later edition)"},
    {"built-ins/Date/S15.9.3.1_A4_T6.js", "an arrow function (later edition)"},
    {"built-ins/Error/prototype/S15.11.4_A3.js", "an arrow function (later edition)"},
    {"built-ins/Error/prototype/S15.11.4_A4.js", "an arrow function (later edition)"},
    {"built-ins/Object/prototype/valueOf/S15.2.4.4_A15.js", "const (later edition)"},
    {"built-ins/RegExp/S15.10.2.13_A1_T1.js", "the core pattern compiler refuses an empty class"},
    {"built-ins/RegExp/S15.10.2.13_A1_T17.js", "the core pattern compiler refuses an empty class"},
    {"built-ins/RegExp/S15.10.2.13_A2_T1.js", "the core pattern compiler refuses an empty class"},
    {"built-ins/RegExp/S15.10.2.13_A2_T2.js", "the core pattern compiler refuses an empty class"},
    {"built-ins/RegExp/S15.10.2.13_A2_T8.js", "the core pattern compiler refuses an empty class"},
    {"built-ins/parseInt/S15.1.2.2_A2_T10.js", "let (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.10_T1.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.10_T2.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.11_T1.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.11_T2.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.11_T3.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.1_T1.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.1_T2.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.1_T3.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.2_T1.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.2_T2.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.2_T3.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.3_T2.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.3_T3.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.4_T1.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.5_T2.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.5_T3.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.6_T2.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.7_T1.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.7_T2.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.7_T3.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.8_T1.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.8_T3.js", "an accessor property (later edition)"},
    {"language/expressions/compound-assignment/S11.13.2_A5.9_T2.js", "an accessor property (later edition)"},
    {"language/expressions/division/S11.5.2_A2.2_T1.js", "a / after } starts a regular expression"},
    {"language/expressions/object/S11.1.5_A4.1.js", "a literal as a property name (later edition)"},
    {"language/expressions/postfix-decrement/S11.3.2_A5_T1.js", "an accessor property (later edition)"},
    {"language/expressions/postfix-decrement/S11.3.2_A5_T3.js", "an accessor property (later edition)"},
    {"language/expressions/postfix-increment/S11.3.1_A5_T1.js", "an accessor property (later edition)"},
    {"language/expressions/postfix-increment/S11.3.1_A5_T2.js", "an accessor property (later edition)"},
    {"language/expressions/postfix-increment/S11.3.1_A5_T3.js", "an accessor property (later edition)"},
    {"language/expressions/prefix-decrement/S11.4.5_A5_T1.js", "an accessor property (later edition)"},
    {"language/expressions/prefix-decrement/S11.4.5_A5_T3.js", "an accessor property (later edition)"},
    {"language/expressions/prefix-increment/S11.4.4_A5_T2.js", "an accessor property (later edition)"},
    {"language/expressions/prefix-increment/S11.4.4_A5_T3.js", "an accessor property (later edition)"},
    {"language/line-terminators/S7.3_A6_T3.js", "a \\u escape in a name is a name character, a space or line end too"},
    {"language/line-terminators/S7.3_A6_T4.js", "a \\u escape in a name is a name character, a space or line end too"},
    {"language/literals/numeric/S7.8.3_A6.1_T1.js", "0x without a digit is the integer 0"},
    {"language/literals/numeric/S7.8.3_A6.1_T2.js", "0x without a digit is the integer 0"},
    {"language/literals/regexp/S7.8.5_A1.2_T1.js", "an unclosed /* comment runs to the end without error"},
    {"language/literals/string/S7.8.4_A7.1_T4.js", "a short \\x or \\u escape stands for its letter"},
    {"language/literals/string/S7.8.4_A7.2_T1.js", "a short \\x or \\u escape stands for its letter"},
    {"language/literals/string/S7.8.4_A7.2_T2.js", "a short \\x or \\u escape stands for its letter"},
    {"language/literals/string/S7.8.4_A7.2_T3.js", "a short \\x or \\u escape stands for its letter"},
    {"language/literals/string/S7.8.4_A7.2_T4.js", "a short \\x or \\u escape stands for its letter"},
    {"language/literals/string/S7.8.4_A7.2_T5.js", "a short \\x or \\u escape stands for its letter"},
    {"language/statements/return/S12.9_A1_T1.js", "return; at the top level compiles"},
    {"language/statements/return/S12.9_A1_T4.js", "return; at the top level compiles"},
    {"language/statements/return/S12.9_A1_T6.js", "return; at the top level compiles"},
    {"language/white-space/S7.2_A5_T5.js", "a \\u escape in a name is a name character, a space or line end too"},
};

// Every jump of a compiled function and of its children lands inside its code.
int32_t StrayJumps(const TJSFunction* fn)
{
    // Each function is measured against its own length: the recursion below takes a new n for
    // every child, so a target that fits the parent's code is no excuse in a shorter child.
    const int32_t n = TJSFunction_CodeLength(fn);
    int32_t stray = 0;
    for (int32_t i = 0; i < n; ++i) {
        TJSCode c;
        TJSFunction_CodeAt(fn, i, &c);
        // Only these kinds carry a jump target in fWord1. For the rest the word means something
        // else or nothing, so a new instruction that jumps has to be added to this list or its
        // targets go unchecked.
        switch (c.fValue.fKind) {
        case JS_INST_J: case JS_INST_JT: case JS_INST_JF: case JS_INST_GETPROP: case JS_RSRV_CASE: case JS_OP_AND:
        case JS_OP_OR: case JS_OP_QUESTION: case JS_OP_COLON:
            // The comparison adds 1 for a target outside 0 to n - 1. With n = 10, targets 0 and 9
            // add nothing, while -1 and 10 add 1 each; a jump to just past the last instruction is
            // therefore stray too.
            stray += c.fValue.fWord1 < 0 || c.fValue.fWord1 >= n;
            break;
        default: break;
        }
    }
    // Functions nested in this one are held in fChildren and have code of their own. Recursing
    // through them covers any depth, and their counts add up, so the caller sees a single total
    // for the whole tree.
    for (int32_t i = 0; i < TJSCore_ArrayLength(fn->fChildren); ++i) {
        TJSFunction* child = nullptr;
        TJSCore_ArrayGet(fn->fChildren, i, &child);
        stray += StrayJumps(child);
    }
    return stray;
}

class ConformanceParseTest : public ScriptTest {
protected:
    // The size is 8388608 bytes. One test body puts the whole corpus through the same thread and
    // context, so the setting has to suit the entire run and not one short script.
    int32_t TankBytes() const override { return 8 * 1024 * 1024; }
};

// Each file is compiled once and sorted by two questions: does its front matter expect a parse
// error, and did the compile give a function. Files that meet their expectation leave the loop
// early with continue; the rest gather in failed, which is compared with kKnownFailures in both
// directions after the loop. Mismatches are thus reported together at the end instead of stopping
// at the first.
TEST_F(ConformanceParseTest, ParseErrorsAreRefusedAndEverythingElseCompiles)
{
    const fs::path root = fs::path(TOVA_TEST_CORPUS_DIR) / "es3-conformance" / "test";
    std::vector<fs::path> files;
    // The directory iterator throws on a path that does not exist. With this test a missing corpus
    // simply leaves files empty, which the skip below handles.
    if (fs::is_directory(root))
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path().extension() == ".js")
                files.push_back(entry.path());
    TOVA_SKIP_WITHOUT_DATA(files.empty(), root.string());
    // Directory iteration has no specified order; sorting keeps the compile order and the names
    // under each reason the same from run to run.
    std::sort(files.begin(), files.end());
    ASSERT_NE(Engine(), nullptr);
    // Set before the first compile, because the sources are handed over as raw bytes with a byte
    // count.
    fContext.fCharSet = kTJSCharSet_UTF8;

    std::map<std::string, std::vector<std::string>> failures;  // reason -> files
    int32_t negatives = 0, refused = 0, compiled = 0;
    std::set<std::string> failed;
    for (const fs::path& path : files) {
        const std::string source = ReadFile(path);
        const std::string name = fs::relative(path, root).string();
        const size_t front = source.find("/*---");
        // A file without front matter gets an empty text here and so counts as one that must
        // compile.
        const std::string matter = front == std::string::npos ? "" : source.substr(front, source.find("---*/") - front);
        // Only an error expected in the parse phase makes a file negative. One that is meant to
        // fail when run still has to compile, since nothing is run here.
        const bool negative = matter.find("phase: parse") != std::string::npos;
        TJSFunction* fn = JSParse_Compile(&fThread, source.data(), int32_t(source.size()), 1, JS_CODETYPE_GLOBAL);
        std::string message;
        // The text is copied into message while the string is locked. This has to come before the
        // error is cleared below, as do the two tests that follow.
        if (fThread.fErrorMessage) {
            message = TJSList_Lock(fThread.fErrorMessage);
            TJSString_Unlock(fThread.fErrorMessage);
        }
        // All three parts are needed: no function came back, an error is pending, and its type is
        // the syntax one. A refusal for another cause, such as memory, does not count as the
        // expected refusal.
        const bool syntax = !fn && (fThread.fFlags & kTJSThread_ErrorPending) && fThread.fErrorType == kTJSError_Syntax;
        const bool memory = TJSThread_HasMemoryError(&fThread);
        // One thread serves all files, so an error left pending here would be read as the next
        // file's.
        TJSThread_ClearError(&fThread);
        if (fn) {
            // This also covers a negative file that compiled by mistake. Being an EXPECT, it lets
            // the loop go on to the remaining files.
            EXPECT_EQ(StrayJumps(fn), 0) << name;
        }
        // Gives up the reference the compile returned. Afterwards fn is only tested for null to
        // tell whether there was a function; its contents must not be read any more, which is why
        // the jumps are checked first.
        TJSFunction_AddRef(fn, -1);
        if (negative) {
            ++negatives;
            if (syntax) {
                ++refused;
                continue;
            }
            failures[fn ? "compiled, but a parse error is expected" : "refused without a SyntaxError"].push_back(name);
        } else {
            if (fn) {
                ++compiled;
                continue;
            }
            // The reason is chosen in order: a memory error wins over any text, a refusal without
            // a message is filed as lexical, and otherwise the message's first 40 characters serve
            // as the key, so longer messages that begin alike share one group.
            failures[memory ? "memory error" : message.empty() ? "lexical error" : message.substr(0, 40)].push_back(name);
        }
        // Reached only by files that went the wrong way, as both good outcomes continue above.
        // Hence failed holds files.size() - refused - compiled names: 10 files with 3 negative, 2
        // refused and 6 compiled leave 2.
        failed.insert(name);
    }
    std::string report;
    // The map is ordered by its key, so the groups come out sorted by reason, each with its count
    // and then its files.
    for (const auto& [reason, names] : failures) {
        report += reason + " (" + std::to_string(names.size()) + "):";
        for (const std::string& n : names)
            report += "\n  " + n;
        report += "\n";
    }
    printf("conformance parse: %zu files, %d expect a parse error (%d refused), %d of the others compile\n%s",
           files.size(), negatives, refused, compiled, report.c_str());
    // Only the name is compared. A listed file that begins to fail for a different reason still
    // passes here, and the change shows only in the printed report.
    for (const std::string& name : failed)
        EXPECT_TRUE(kKnownFailures.count(name)) << name;
    // The reverse check keeps the list from going stale: an entry must be removed once its file
    // behaves as expected. An entry whose file is not in the corpus is reported here as well,
    // because it never enters failed.
    for (const auto& [name, reason] : kKnownFailures)
        EXPECT_TRUE(failed.count(name)) << name << " passes now: " << reason;
}

}  // namespace
