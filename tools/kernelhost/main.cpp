// kernelhost: loads a kernel (directly, for now) and reports what it does.
//
//   kernelhost KERNEL [--id N] [--direct] [--url URL] [--run-ms N]
//              [--until-slot K] [--keys CODES] [--size WxH]
//              [--capture FILE.png] [--pref NAME=VALUE]...
//
// Every line it prints is one fact a test can match: "version N" after
// loading, "result NAME CODE" for each call that returns a code.
#include "common/kernel_abi.h"
#include "platform/sys/library.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Options {
    std::string kernel;
    std::optional<int32_t> id;
    bool direct = false;
    std::string url;
    int runMs = 0;
    std::optional<int> untilSlot;
    std::string keys;
    std::string size;
    std::string capture;
    std::vector<std::string> prefs;
};

int Usage(const char* why)
{
    std::fprintf(stderr,
                 "kernelhost: %s\n"
                 "usage: kernelhost KERNEL [--id N] [--direct] [--url URL] [--run-ms N] [--until-slot K]\n"
                 "                  [--keys CODES] [--size WxH] [--capture FILE.png] [--pref NAME=VALUE]...\n",
                 why);
    return 2;
}

bool ParseInt(std::string_view text, int& out)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Returns an error text, or empty when the command line is good.
std::string Parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        int n = 0;
        if (a == "--direct") {
            o.direct = true;
        } else if (a == "--id") {
            if (!value(v) || !ParseInt(v, n))
                return "--id takes a number";
            o.id = n;
        } else if (a == "--url") {
            if (!value(o.url))
                return "--url takes a URL";
        } else if (a == "--run-ms") {
            if (!value(v) || !ParseInt(v, n) || n < 0)
                return "--run-ms takes a number of milliseconds";
            o.runMs = n;
        } else if (a == "--until-slot") {
            if (!value(v) || !ParseInt(v, n) || n < 0 || n >= kCallbackSlotCount)
                return "--until-slot takes a slot number from 0 to 47";
            o.untilSlot = n;
        } else if (a == "--keys") {
            if (!value(o.keys))
                return "--keys takes key codes";
        } else if (a == "--size") {
            if (!value(o.size))
                return "--size takes WxH";
        } else if (a == "--capture") {
            if (!value(o.capture))
                return "--capture takes a file name";
        } else if (a == "--pref") {
            if (!value(v) || v.find('=') == std::string::npos)
                return "--pref takes NAME=VALUE";
            o.prefs.push_back(v);
        } else if (!a.empty() && a[0] == '-') {
            return "unknown option " + std::string(a);
        } else if (o.kernel.empty()) {
            o.kernel = a;
        } else {
            return "more than one kernel named";
        }
    }
    if (o.kernel.empty())
        return "no kernel named";
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (auto why = Parse(argc, argv, options); !why.empty())
        return Usage(why.c_str());
    if (!options.direct) {
        std::fprintf(stderr, "kernelhost: only --direct is available in this build\n");
        return 2;
    }

    plat::Library kernel;
    if (!kernel.load(options.kernel)) {
        std::fprintf(stderr, "kernelhost: cannot load %s: %s\n", options.kernel.c_str(), kernel.error().c_str());
        return 1;
    }
    auto getVersion = kernel.function<TKernel_GetActiveXVersion>(kExport_GetActiveXVersion);
    if (!getVersion) {
        std::fprintf(stderr, "kernelhost: %s has no %s\n", kernel.path().c_str(), kExport_GetActiveXVersion);
        return 1;
    }
    const int32_t version = getVersion();
    std::printf("version %d\n", version);
    std::fflush(stdout);
    if (options.id && *options.id != version) {
        std::fprintf(stderr, "kernelhost: %s is version %d, not %d\n", kernel.path().c_str(), version, *options.id);
        return 1;
    }
    return 0;
}
