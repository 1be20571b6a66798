// A style sheet of many rules read into a fresh dictionary: rules that all
// repeat one selector, rules that alternate between two, and rules of as many
// selectors. "ns/rule" stays flat over the sizes while a rule is entered
// without going over the rules before it; the dictionary's store itself grows
// by pages, which shows at the largest size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/css/tova_cssparser.h"

namespace {

enum Kind { kOneSelector, kTwoSelectors, kDistinct };
constexpr const char* kKindNames[] = {"one selector", "two selectors", "distinct selectors"};

std::string Sheet(Kind kind, int32_t rules)
{
    std::string s;
    for (int32_t i = 0; i < rules; ++i) {
        switch (kind) {
        case kOneSelector: s += "p"; break;
        case kTwoSelectors: s += i % 2 ? "p.b" : "p.a"; break;
        case kDistinct: s += "p.c" + std::to_string(i); break;
        }
        s += "{color:red}";
    }
    return s;
}

void BM_SheetGrowth(benchmark::State& state)
{
    const Kind kind = Kind(state.range(0));
    const int32_t rules = int32_t(state.range(1));
    const std::string text = Sheet(kind, rules);
    ScopedTovaTank tank;
    FixedString_Initialize();
    TCSSParserClass klass;
    TCSSParserClass_InitializeForDepot(&klass, nullptr);
    TCSSParserOwner owner{};
    owner.fMediaTypes = 1u << 7;
    owner.fMediaGroups = CSSMedia_GroupsOfTypes(owner.fMediaTypes);
    state.SetLabel(kKindNames[kind]);
    double seconds = 0;
    for (auto _ : state) {
        TCSSParser parser;
        owner.fOwnParser = &parser;
        if (!TCSSParser_Initialize(&parser, &klass, &owner)) {
            state.SkipWithError("no parser");
            return;
        }
        TCSSParser_SelectLeniency(&parser, tova_false);
        TCSSSheetSource sheet{};
        sheet.fText = text.data();
        sheet.fLength = int32_t(text.size());
        sheet.fCharset = TOVA_CHARSET_US_ASCII;
        const auto start = std::chrono::steady_clock::now();
        TCSSParser_ParseDocumentSheet(&parser, &sheet);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        TCSSParser_Finalize(&parser);
        seconds += s;
        state.SetIterationTime(s);
    }
    state.counters["ns/rule"] = 1e9 * seconds / double(state.iterations()) / double(rules);
}

void GrowthRows(benchmark::internal::Benchmark* b)
{
    for (int32_t kind = kOneSelector; kind <= kDistinct; ++kind)
        for (int32_t rules : {2000, 8000, 32000}) b->Args({kind, rules});
    b->Unit(benchmark::kMillisecond)->UseManualTime();
}

}  // namespace

BENCHMARK(BM_SheetGrowth)->Apply(GrowthRows);
