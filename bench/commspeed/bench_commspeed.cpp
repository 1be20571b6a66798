// BM_SimulatedSpeed/RATE: the speed is measured on a page of a loopback
// server at RATE bit/s, the simulation is switched on, and the next load of
// a page of the same size from a fresh server is timed until it has ended.
// Counters: set_bps, measured_bps (the bytes served, answer heads included,
// times 8 over the load's seconds) and ratio (measured over set; the
// simulation aims at 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "netloop_server.h"
#include "bench/started_browser.h"
#include "platform/loop/loop.h"
#include "sk3atx_host_test.h"

namespace {

constexpr size_t kBodyBytes = 6000;

bool Reported(int slot, const char* first)
{
    for (const HostCall& call : RecordingHost::Get().calls)
        if (call.slot == slot && !call.args.empty() && call.args[0] == first)
            return true;
    return false;
}

const std::string& Answer()
{
    static const std::string answer = Response(Page("Speed", std::string(kBodyBytes, 'x')), "text/html", false);
    return answer;
}

std::unique_ptr<LoopbackServer> PageServer()
{
    return std::make_unique<LoopbackServer>([](LoopbackServer& s, int fd) {
        std::string pending;
        const std::string path = s.ReadRequest(fd, pending);
        if (path.empty() || !s.Send(fd, Answer()))
            return;
        s.Served(path);
    });
}

bool RunUntil(const std::function<bool()>& done)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
            return false;
        (void)plat::LoopRunFor(5);
    }
    return true;
}

// Measures at `rate` and switches the simulation on; false when the kernel refused or never ended.
bool Adjust(int32_t rate)
{
    std::unique_ptr<LoopbackServer> server = PageServer();
    RecordingHost::Get().Clear();
    (void)ResetCommOverload();
    if (AdjustCommOverload(server->Url().c_str(), rate) != 0)
        return false;
    if (!RunUntil([] { return Reported(14, "0") || Reported(14, "1") || Reported(14, "2"); }) || !Reported(14, "0"))
        return false;
    BrowserTest_RunUntilIdle();
    return SetCommOverloadMode(1) == 0;
}

// Seconds of the simulated load; negative when it did not end.
double SecondsToLoad()
{
    std::unique_ptr<LoopbackServer> server = PageServer();
    RecordingHost::Get().Clear();
    const auto start = std::chrono::steady_clock::now();
    SetLocation(server->Url().c_str());
    if (!RunUntil([&] { return Reported(9, "1") && !server->ServedPaths().empty(); }))
        return -1;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SetLocation("about:blank");
    BrowserTest_RunUntilIdle();
    return seconds;
}

void BM_SimulatedSpeed(benchmark::State& state)
{
    const auto rate = static_cast<int32_t>(state.range(0));
    if (!StartedBrowser()) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    if (!Adjust(rate)) {
        state.SkipWithError("the speed could not be measured");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        const double seconds = SecondsToLoad();
        if (seconds <= 0) {
            state.SkipWithError("the simulated load did not end");
            break;
        }
        total += seconds;
        state.SetIterationTime(seconds);
    }
    (void)SetCommOverloadMode(0);
    if (total <= 0)
        return;
    const double measured = 8.0 * double(Answer().size()) * double(state.iterations()) / total;
    state.counters["set_bps"] = rate;
    state.counters["measured_bps"] = measured;
    state.counters["ratio"] = measured / rate;
}
BENCHMARK(BM_SimulatedSpeed)->Arg(32000)->Arg(128000)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
