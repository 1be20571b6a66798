// Two ways of doing the same work, timed one after the other in each
// iteration of a benchmark with manual time: the counters <first>_ms and
// <second>_ms (the mean of each) and ratio (the first's time over the
// second's). Each way answers its seconds, or a negative number when it
// failed, which ends the benchmark with that way's failure text.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

template <typename First, typename Second>
void BenchPair(benchmark::State& state, const std::string& first_name, First first, const char* first_failed,
               const std::string& second_name, Second second, const char* second_failed)
{
    double firsts = 0, seconds = 0;
    for (auto _ : state) {
        const double a = first(), b = second();
        if (a < 0 || b < 0) {
            state.SkipWithError(a < 0 ? first_failed : second_failed);
            return;
        }
        firsts += a;
        seconds += b;
        state.SetIterationTime(a + b);
    }
    state.counters[first_name + "_ms"] = 1000 * firsts / double(state.iterations());
    state.counters[second_name + "_ms"] = 1000 * seconds / double(state.iterations());
    state.counters["ratio"] = seconds > 0 ? firsts / seconds : 0;
}
