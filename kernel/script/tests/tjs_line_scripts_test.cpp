// The scripts both kernel lines run alike, on the first line's core.
#include "script/tests/tjs_line_scripts.h"
#include "script/tests/tjs_test_support.h"

namespace {

class FirstLineScriptsTest : public ScriptTest {};

TEST_F(FirstLineScriptsTest, RunAsOnTheSecondLine) { ExpectLineScripts(kScriptsOfBothLines); }

// What the lines' bindings set apart: the texts and the loop guard, which
// also counts a jump to the same place.
TEST_F(FirstLineScriptsTest, GiveTheFirstLinesTexts)
{
    static constexpr LineScript kTexts[] = {
        {"noSuchName", "ReferenceError: noSuchName is not defined."},
        {"1 +", "syntax: Expression is missing."},
        {"for (;;);", "memory error"},
    };
    ExpectLineScripts(kTexts);
}

}  // namespace
