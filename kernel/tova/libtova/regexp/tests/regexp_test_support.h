// Regular-expression tests: a fixture with a node container, a tick under the test's control, helpers.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tova/libtova/regexp/tova_re_charset.h"
#include "tova/libtova/regexp/tova_re_tree.h"
#include "tova/libtova/regexp/tova_regexp.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_testing.h"

// The tick of these tests: it advances by the set step at every read.
using RegExpTestClock = TovaTestClock;

// A group that did not take part.
inline constexpr std::string_view kUnset{};

struct RegExpOutcome {
    int32_t fResult;
    int32_t fLastIndex;
    std::vector<std::string_view> fGroups;  // kUnset for a group that did not take part
};

class RegExpTest : public TovaTankTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Compiles the whole text as a pattern and sets the flags; nil on failure.
    tova_re_node Compile(std::string_view pattern, int32_t flags = 0, int32_t charset = TOVA_CHARSET_UTF_8,
                         int32_t* status = nullptr);
    static int32_t FlagsOf(std::string_view letters);
    RegExpOutcome Search(tova_re_node root, std::string_view text, int32_t last_index = 0,
                         int32_t charset = TOVA_CHARSET_UTF_8);
    RegExpOutcome MatchAt(tova_re_node root, std::string_view text, int32_t start,
                          int32_t charset = TOVA_CHARSET_UTF_8);
    // An attempt at `start` with a matching state that earlier attempts may have set up.
    RegExpOutcome Attempt(TRegExpMatcher* matcher, tova_re_node root, std::string_view text, int32_t start,
                          int32_t charset = TOVA_CHARSET_UTF_8);
    // The matcher's search from `start` to `last`: the outcome, the position it ended at in *at.
    RegExpOutcome MatcherSearch(TRegExpMatcher* matcher, tova_re_node root, std::string_view text, int32_t start,
                                int32_t last, int32_t charset, int32_t* at);
    // The compiled tree below the root, in a compact text form.
    static std::string Dump(const TRENode* node);

    TRegExpTree fTree{};
};

inline const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }
inline int32_t Length(std::string_view s) { return int32_t(s.size()); }
