// BM_Pictures: a page of 200 pictures from a server on the loopback, loaded
// in a started kernel through the host's loop until the load has ended and
// every picture was served; first with every answer kept alive, then with
// every answer closing its connection, one after the other in the same run.
// Counters: keepalive_ms, close_ms and ratio (kept-alive over closing; the
// bar is 1.5 at most). Each load has a server of its own, so that no picture
// comes from the cache of an earlier one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/bench_pair.h"
#include "netloop_server.h"
#include "bench/started_browser.h"
#include "platform/loop/loop.h"
#include "sk3atx_host_test.h"

namespace {

constexpr int kPictures = 200;

bool Ended()
{
    for (const HostCall& call : RecordingHost::Get().calls)
        if (call.slot == 9 && !call.args.empty() && call.args[0] == "1")
            return true;
    return false;
}

std::unique_ptr<LoopbackServer> PictureServer(bool keep)
{
    return std::make_unique<LoopbackServer>([keep](LoopbackServer& s, int fd) {
        std::string pending;
        for (;;) {
            const std::string path = s.ReadRequest(fd, pending);
            if (path.empty())
                return;
            std::string body;
            for (int i = 0; path == "/" && i < kPictures; ++i)
                body += "<img src=\"/p" + std::to_string(i) + ".gif\">";
            const std::string answer =
                path == "/" ? Response(Page("Pictures", body), "text/html", keep) : Response(kPicture, "image/gif", keep);
            if (!s.Send(fd, answer))
                return;
            s.Served(path);
            if (!keep)
                return;
        }
    });
}

// Seconds until the page and all its pictures came; negative when they did not within 60 s.
double SecondsToLoad(bool keep)
{
    std::unique_ptr<LoopbackServer> server = PictureServer(keep);
    RecordingHost::Get().Clear();
    const auto start = std::chrono::steady_clock::now();
    SetLocation(server->Url().c_str());
    const auto done = [&] { return Ended() && server->ServedPaths().size() >= size_t(kPictures) + 1; };
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
            return -1;
        (void)plat::LoopRunFor(5);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SetLocation("about:blank");  // the next load's connections are its own
    BrowserTest_RunUntilIdle();
    return seconds;
}

void BM_Pictures(benchmark::State& state)
{
    if (!StartedBrowser()) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    BenchPair(state, "keepalive", [] { return SecondsToLoad(true); }, "the kept-alive load did not end", "close",
              [] { return SecondsToLoad(false); }, "the closing load did not end");
}
BENCHMARK(BM_Pictures)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
