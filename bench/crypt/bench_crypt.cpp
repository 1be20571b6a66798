// The second line's MD5 and SHA-1 cores beside the system library's digests.
//
// BM_MD5, BM_SHA1: the same 1 MB buffer hashed by the kernel's core and by
// the system library, one after the other in each iteration; the counter
// ratio is the kernel's time over the library's.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <chrono>
#include <vector>

#include "bench/bench_pair.h"
#include "tova/libtova/math/tova_md.h"

namespace {

const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> data = [] {
        std::vector<uint8_t> d(1 << 20);
        for (size_t i = 0; i < d.size(); ++i)
            d[i] = uint8_t(i * 131 + (i >> 9));
        return d;
    }();
    return data;
}

template <typename F>
double Seconds(F work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Library(const EVP_MD* md, uint8_t* out)
{
    return Seconds([&] {
        unsigned int length = 0;
        EVP_Digest(Data().data(), Data().size(), out, &length, md, nullptr);
    });
}

void BM_MD5(benchmark::State& state)
{
    uint8_t out[16];
    BenchPair(
        state, "kernel",
        [&] {
            return Seconds([&] {
                tova2::TMD5State s;
                tova2::MD5_Begin(&s);
                tova2::MD5_Update(&s, Data().data(), uint32_t(Data().size()));
                tova2::MD5_End(&s, out);
            });
        },
        "kernel MD5 failed", "library", [&] { return Library(EVP_md5(), out); }, "library MD5 failed");
}

void BM_SHA1(benchmark::State& state)
{
    uint8_t out[20];
    BenchPair(
        state, "kernel",
        [&] {
            return Seconds([&] {
                tova2::TSHA1State s;
                tova2::SHA1_Begin(&s);
                tova2::SHA1_Update(&s, Data().data(), uint32_t(Data().size()));
                tova2::SHA1_End(&s, out);
            });
        },
        "kernel SHA-1 failed", "library", [&] { return Library(EVP_sha1(), out); }, "library SHA-1 failed");
}

}  // namespace

BENCHMARK(BM_MD5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SHA1)->UseManualTime()->Unit(benchmark::kMillisecond);
