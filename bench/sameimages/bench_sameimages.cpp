// Loading a page of n pictures of one source against a page of n short
// texts, in a started kernel: what the depot pays for the pictures' page
// images (one made for each, the source's load told to each).
//
// BM_SameSourcePictures/<n>, counters:
//   pictures_ms  the load of the page of n `<img src="same.gif" width=16 height=16>`
//   texts_ms     the load of the page of n `<b>x</b>`
//   ratio        pictures_ms over texts_ms; the goal is that it does not grow
//                with n (when each new page image looked through every
//                earlier one, and each event started again from the first,
//                10,000 pictures took 7.5 s, a ratio of 85; now 0.4 s, 4)
//
// BM_OnePixelPictures/<n>, the same counters for `<img src="same.gif">`: a
// picture as small as its one pixel puts thousands in the view, and each
// arrival has the pane redraw one small rectangle. The goal is again a ratio
// that does not grow with n (when each added rectangle was cut piece by
// piece by every one before it, even those it missed, and the flush walked
// the region from its first rectangle again for each, 10,000 pictures took about 4 s, a ratio of 44 against 20 at
// 2,500; now 1.3 s, 16 against 14)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/bench_pair.h"
#include "bench/started_browser.h"

namespace {

constexpr double kSecondsPerPage = 120;

// A picture of one pixel, so that its load is told to every element showing it.
constexpr unsigned char kGif[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                                  ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};

std::string Written(const std::string& name, const std::string& data)
{
    const std::string path = "/tmp/bench_sameimages_" + std::to_string(getpid()) + "_" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return std::string();
    const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && written ? path : std::string();
}

std::string WritePage(bool pictures, int64_t n, const std::string& gif, bool sized = true)
{
    const std::string one = pictures ? "<img src=\"" + gif.substr(gif.rfind('/') + 1) + "\"" +
                                           (sized ? " width=16 height=16>" : ">")
                                     : "<b>x</b>";
    std::string page = "<html><body><p>";
    for (int64_t i = 0; i < n; ++i) page += one;
    page += "</p></body></html>";
    return Written(std::string(pictures ? "p" : "t") + std::to_string(n) + ".html", page);
}

void LoadAgainstTexts(benchmark::State& state, bool sized)
{
    const int64_t n = state.range(0);
    if (!StartedBrowser()) {
        state.SkipWithError("the kernel did not start");
        return;
    }
    const std::string gif = Written("same.gif", std::string(reinterpret_cast<const char*>(kGif), sizeof kGif));
    const std::string pictures = WritePage(true, n, gif, sized), texts = WritePage(false, n, gif);
    const auto load = [](const std::string& path) {
        return path.empty() ? -1 : StartedBrowserLoad("file:///C:" + path, kSecondsPerPage);
    };
    BenchPair(
        state, "pictures", [&] { return load(pictures); }, "the page of pictures did not load", "texts",
        [&] { return load(texts); }, "the page of texts did not load");
    for (const std::string& path : {gif, pictures, texts}) std::remove(path.c_str());
}
void BM_SameSourcePictures(benchmark::State& state) { LoadAgainstTexts(state, true); }
void BM_OnePixelPictures(benchmark::State& state) { LoadAgainstTexts(state, false); }
BENCHMARK(BM_SameSourcePictures)->Arg(2500)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePixelPictures)->Arg(2500)->Arg(10000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
