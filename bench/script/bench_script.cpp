// Script workloads of our own (workloads/*.js: loops and arithmetic, string
// building and splitting, regular expressions over Japanese text, property
// access, calls and closures, sorting, dates) in the engine and in two peer
// engines, each in a fresh instance per run. Rows "duktape/<w>" and
// "mujs/<w>" time a peer and the engine on the same workload: their ratio
// counter is the peer's time over the engine's, so 1.0 or more means the
// engine is at least as fast. Rows "peers/<w>" time the two peers against
// each other (Duktape's time over MuJS's). Every run's completion value must
// equal the first peer's, or the row ends with "results differ".
//
// The engine reads its sources in Shift_JIS (the workloads are UTF-8 files,
// converted once); the peers read UTF-8.
#include <benchmark/benchmark.h>
#include <duktape.h>
#include <iconv.h>
#include <mujs.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_pair.h"
#include "bench_script_engine.h"
#include "script/tjs_core.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Workload {
    std::string fName;
    std::string fUTF8;
    std::string fShiftJIS;
    std::string fExpected;  // the first peer's completion value
    std::string fEngineFailure;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string ToShiftJIS(const std::string& utf8)
{
    iconv_t cd = iconv_open("SHIFT_JIS", "UTF-8");
    if (cd == iconv_t(-1))
        return std::string();
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size(), out_left = out.size();
    char* at = out.data();
    const size_t r = iconv(cd, &in, &in_left, &at, &out_left);
    iconv_close(cd);
    if (r == size_t(-1))
        return std::string();
    out.resize(out.size() - out_left);
    return out;
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A failed check of a completion value ends the row with this text.
const char kDiffer[] = "results differ";

double RunDuktape(const Workload& w, std::string* result)
{
    const Clock::time_point start = Clock::now();
    duk_context* ctx = duk_create_heap_default();
    if (!ctx)
        return -1;
    const bool ok = duk_peval_lstring(ctx, w.fUTF8.data(), w.fUTF8.size()) == 0;
    *result = duk_safe_to_string(ctx, -1);
    duk_destroy_heap(ctx);
    const double seconds = Seconds(start);
    return ok ? seconds : -1;
}

double RunMuJS(const Workload& w, std::string* result)
{
    const Clock::time_point start = Clock::now();
    js_State* J = js_newstate(nullptr, nullptr, 0);
    if (!J)
        return -1;
    bool ok = js_ploadstring(J, w.fName.c_str(), w.fUTF8.c_str()) == 0;
    if (ok) {
        js_pushundefined(J);
        ok = js_pcall(J, 0) == 0;
    }
    *result = js_tostring(J, -1);
    js_freestate(J);
    const double seconds = Seconds(start);
    return ok ? seconds : -1;
}

double RunEngine(const Workload& w, std::string* result)
{
    return EngineRunScript(w.fShiftJIS, kTJSCharSet_ShiftJIS, result);
}

// A run whose completion value is checked against the workload's.
template <typename Run>
double Checked(Workload* w, Run run, std::string* failure)
{
    std::string result;
    const double seconds = run(*w, &result);
    if (seconds < 0) {
        *failure = result;
        return -1;
    }
    if (w->fExpected.empty())
        w->fExpected = result;
    if (result != w->fExpected) {
        *failure = std::string(kDiffer) + ": " + result + " against " + w->fExpected;
        return -1;
    }
    return seconds;
}

std::vector<Workload>& Workloads()
{
    static std::vector<Workload> workloads;
    return workloads;
}

void Register()
{
    // The peers format dates in the process's zone; the engine's test date peer is UTC.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string dir = std::string(NX_SOURCE_DIR) + "/bench/script/workloads";
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".js") == 0)
            names.push_back(name.substr(0, name.size() - 3));
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    std::vector<Workload>& workloads = Workloads();
    workloads.reserve(names.size());
    for (const std::string& name : names) {
        Workload w;
        w.fName = name;
        w.fUTF8 = ReadFile(dir + "/" + name + ".js");
        w.fShiftJIS = ToShiftJIS(w.fUTF8);
        workloads.push_back(w);
    }
    for (Workload& w : workloads) {
        Workload* pw = &w;
        // The engine's sort is an insertion sort (it calls the comparator about n^2/4 times), so
        // one engine run of "sorting" takes tens of seconds: that row runs once, the others five
        // times, so that the whole benchmark ends within ten minutes.
        const int runs = w.fName == "sorting" ? 1 : 5;
        benchmark::RegisterBenchmark(("peers/" + w.fName).c_str(), [pw](benchmark::State& state) {
            std::string a, b;
            BenchPair(
                state, "duktape", [&] { return Checked(pw, RunDuktape, &a); }, kDiffer, "mujs",
                [&] { return Checked(pw, RunMuJS, &b); }, kDiffer);
            if (!a.empty() || !b.empty())
                state.SetLabel(a + b);
        })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs);
        for (const char* peer : {"duktape", "mujs"}) {
            const bool duk = peer[0] == 'd';
            benchmark::RegisterBenchmark((std::string(peer) + "/" + w.fName).c_str(), [pw, duk, peer](benchmark::State& state) {
                std::string failure;
                // A first pair of runs fixes the expected value and tells why the engine cannot run it.
                if (Checked(pw, duk ? RunDuktape : RunMuJS, &failure) < 0 || Checked(pw, RunEngine, &failure) < 0) {
                    pw->fEngineFailure = failure;
                    state.SkipWithError(pw->fEngineFailure.c_str());
                    return;
                }
                BenchPair(
                    state, peer, [&] { return Checked(pw, duk ? RunDuktape : RunMuJS, &failure); }, kDiffer,
                    "engine", [&] { return Checked(pw, RunEngine, &failure); }, kDiffer);
            })->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs);
        }
    }
}

const int kRegistered = (Register(), 0);

}  // namespace
