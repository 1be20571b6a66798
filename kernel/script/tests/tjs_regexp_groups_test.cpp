// Captures of patterns with many groups: every group that took part reports
// its text, however many groups the pattern has.
#include "script/tests/tjs_builtin_test_support.h"

namespace {

class RegExpGroupsTest : public BuiltinRunTest {};

TEST_F(RegExpGroupsTest, EveryNestedGroupReportsItsText)
{
    for (int n : {99, 100, 101, 200}) {
        const std::string source = "var p = '', n = " + std::to_string(n) +
                                   ";"
                                   "for (var i = 0; i < n; i++) p += '(';"
                                   "p += 'hello';"
                                   "for (i = 0; i < n; i++) p += ')';"
                                   "var r = new RegExp(p).exec('hello'), bad = '';"
                                   "for (i = 1; i <= n; i++) if (r[i] !== 'hello') bad += i + ' ';"
                                   "r.length + ':' + bad";
        EXPECT_EQ(Run(source), std::to_string(n + 1) + ":") << n;
    }
    // Groups past the first hundred that did not take part stay empty.
    EXPECT_EQ(Run("var p = ''; for (var i = 0; i < 120; i++) p += '(a)?'; p += 'b';"
                  "var r = new RegExp(p).exec('b'); r.length + ':' + r[110] + ':' + r[0]"),
              "121::b");
}

}  // namespace
