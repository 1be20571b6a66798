// Loading a kernel and resolving an export, as the control does at LoadKernel.
#include "common/kernel_abi.h"
#include "platform/sys/library.h"

#include <benchmark/benchmark.h>

static void BM_LoadKernelAndResolve(benchmark::State& state)
{
    for (auto _ : state) {
        // Being local to the loop body, each iteration loads into a fresh object, and its
        // destruction is timed too.
        plat::Library kernel;
        if (!kernel.load("nexasim_0901.dll")) {
            state.SkipWithError(kernel.error().c_str());
            break;
        }
        // The export is looked up but not called.
        benchmark::DoNotOptimize(kernel.function<TKernel_GetActiveXVersion>(kExport_GetActiveXVersion));
    }
}
BENCHMARK(BM_LoadKernelAndResolve);

static void BM_LibraryFileName(benchmark::State& state)
{
    // Nothing else uses the result, so DoNotOptimize keeps the compiler from dropping it.
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::LibraryFileName("Qto5Lib\\tonelib5.dll"));
}
BENCHMARK(BM_LibraryFileName);
