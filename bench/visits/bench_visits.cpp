// The visited-link store with expiry on, as a page's links are looked up:
// every lookup first drops expired records from the oldest end, a read-back
// store restores each record at that end, a full store trims there. The
// time per record at n records against a 250-record store in the same
// iteration: "ratio" near 1 when each step is constant, growing with n when
// each walks the store.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_visit.h"

namespace {

constexpr int32_t kSmall = 250;

struct URLs {
    explicit URLs(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            const std::string text = "http://127.0.0.1:9/page" + std::to_string(i);
            fURLs.push_back(FixedString_NewSS(text.data(), int32_t(text.size())));
        }
    }
    ~URLs()
    {
        for (TFixedString url : fURLs)
            (void)TFixedString_Delete(url);
    }
    std::vector<TFixedString> fURLs;
};

enum class Step { kLookup, kRestore, kTrim };

// Seconds of the step over a store of the URLs, or -1 when the store did not
// hold what it should.
double Seconds(Step step, const URLs& urls)
{
    const int32_t count = int32_t(urls.fURLs.size());
    TBrowserVisitClass klass;
    BrowserVisitClass_Initialize(&klass);
    klass.fMaxRecords = count;
    klass.fDaysToExpire = 30;
    TBrowserVisit store;
    (void)TBrowserVisit_Initialize(&store, &klass);
    TTime now{};
    (void)tova_time_now(&now);
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = true;
    for (TFixedString url : urls.fURLs)
        ok &= iTBrowserVisit_Restore(&store, url, tova_vhandle_nil, -1, &now, 0) == TOVA_E_OK;
    auto t1 = std::chrono::steady_clock::now();
    if (step == Step::kLookup) {
        t1 = std::chrono::steady_clock::now();
        for (TFixedString url : urls.fURLs)
            ok &= TBrowserVisit_Find(&store, url) != nullptr;
    } else if (step == Step::kTrim) {
        t1 = std::chrono::steady_clock::now();
        klass.fMaxRecords = 0;
        TBrowserVisit_TrimToMax(&store);
        ok &= store.fCount == 0;
    }
    const auto t2 = std::chrono::steady_clock::now();
    ok &= step == Step::kTrim || store.fCount == count;
    TBrowserVisit_Finalize(&store);
    const auto took = step == Step::kRestore ? t1 - t0 : t2 - t1;
    return ok ? std::chrono::duration<double>(took).count() : -1;
}

void BM_Visits(benchmark::State& state, Step step)
{
    ScopedTovaTank tank;
    FixedString_Initialize();
    {
        const URLs large(int32_t(state.range(0))), small(kSmall);
        double seconds = 0, small_seconds = 0;
        for (auto _ : state) {
            const double took = Seconds(step, large), small_took = Seconds(step, small);
            if (took < 0 || small_took < 0) {
                state.SkipWithError("the store did not hold what it should");
                break;
            }
            seconds += took;
            small_seconds += small_took;
            state.SetIterationTime(took + small_took);
        }
        const double per_record = seconds / double(state.iterations()) / double(large.fURLs.size());
        const double small_per_record = small_seconds / double(state.iterations()) / kSmall;
        state.counters["us_per_record"] = 1e6 * per_record;
        state.counters["ratio"] = small_per_record > 0 ? per_record / small_per_record : 0;
    }
    FixedString_Finalize();
}

BENCHMARK_CAPTURE(BM_Visits, lookup, Step::kLookup)->Arg(2500)->Arg(10000)->UseManualTime();
BENCHMARK_CAPTURE(BM_Visits, restore, Step::kRestore)->Arg(2500)->Arg(10000)->UseManualTime();
BENCHMARK_CAPTURE(BM_Visits, trim, Step::kTrim)->Arg(2500)->Arg(10000)->UseManualTime();

}  // namespace
