// Shared by the conversion tests: a case of a text converted between two sets,
// and the measure-then-write run every slice converter is checked through.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tova/libtova/i18n/tova_i18n_convert.h"

namespace i18ntest {

inline int32_t Len(const std::string& s) { return int32_t(s.size()); }

// consumed < 0: the case does not check how much input was taken.
struct ConvertCase {
    const char* name;
    std::string in;
    int32_t source, target;
    std::string out;
    int32_t consumed = -1;
};

struct Converted {
    std::string out;
    int32_t consumed;
    int32_t need;
};

using SliceConverter = int32_t (*)(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id);

// Measures with no buffer, then writes into the measured size plus margin: the
// margin is all a write longer than its measure may overrun into.
inline Converted ConvertMeasured(SliceConverter convert, const std::string& in, int32_t target, int32_t source,
                                 size_t margin)
{
    TTextSlice span = {in.data(), Len(in)};
    const int32_t need = convert(nullptr, &span, target, source);
    std::vector<char> buf(size_t(std::max(need, 0)) + margin);
    span = {in.data(), Len(in)};
    const int32_t n = convert(buf.data(), &span, target, source);
    EXPECT_LE(n, need) << "the write outgrew its measure";
    return {std::string(buf.data(), size_t(std::max(n, 0))), span.len, need};
}

// Every case through one converter: the text written and, where the case says,
// the input taken.
template <size_t N>
void ExpectConversions(SliceConverter convert, const ConvertCase (&rows)[N], size_t margin)
{
    for (const ConvertCase& r : rows) {
        const Converted c = ConvertMeasured(convert, r.in, r.target, r.source, margin);
        EXPECT_EQ(c.out, r.out) << r.name;
        if (r.consumed >= 0) {
            EXPECT_EQ(c.consumed, r.consumed) << r.name;
        }
    }
}

}  // namespace i18ntest
