// Memory tank against the C library heap on the same mix of allocations.
//
// The mix is what the kernel asks for: mostly small fragments, some block
// runs, relocatable handles that are locked to be touched, vhandles that
// grow and shrink, and frees in random order. One op list is generated once
// and replayed by both allocators.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"

namespace {

enum class Kind : uint8_t { Fixed, Handle, VHandle };
enum class Act : uint8_t { Alloc, Free, Resize, Touch };

// What both replays switch on: the act and the kind at once, so that each
// side takes one branch per op to reach its call. A tank call depends on
// the kind, a malloc call does not; a replay that chose the act and then the
// kind would give the tank a second, unpredictable branch that malloc's
// replay never takes.
enum class Code : uint8_t {
    AllocFixed, AllocHandle, AllocVHandle,
    FreeFixed, FreeHandle, FreeVHandle,
    ResizeVHandle,
    TouchFixed, TouchHandle, TouchVHandle,
};

struct Op {
    Act act;
    Kind kind;
    Code code;
    uint32_t slot;  // the object the op acts on
    int32_t size;
};

constexpr Op MakeOp(Act act, Kind kind, uint32_t slot, int32_t size)
{
    const uint8_t k = uint8_t(kind);
    const uint8_t code = act == Act::Alloc    ? k
                         : act == Act::Free   ? uint8_t(3 + k)
                         : act == Act::Resize ? uint8_t(Code::ResizeVHandle)
                                              : uint8_t(7 + k);
    return Op{act, kind, Code(code), slot, size};
}
static_assert(MakeOp(Act::Touch, Kind::VHandle, 0, 0).code == Code::TouchVHandle);
static_assert(MakeOp(Act::Free, Kind::Handle, 0, 0).code == Code::FreeHandle);

constexpr uint32_t kSlots = 2048;
constexpr size_t kOps = 200000;

uint32_t gSeed = 20090101;
uint32_t Next(uint32_t n)
{
    gSeed = gSeed * 1103515245u + 12345u;
    return (gSeed >> 8) % n;
}

int32_t PickSize()
{
    uint32_t r = Next(100);
    if (r < 60)
        return int32_t(8 + Next(192));  // small fragments
    if (r < 85)
        return int32_t(200 + Next(305));  // large fragments, up to 504
    return int32_t(505 + Next(16 * 1024));  // block runs
}

const std::vector<Op>& Ops()
{
    static std::vector<Op> ops = [] {
        std::vector<Op> list;
        std::vector<bool> used(kSlots, false);
        std::vector<Kind> kinds(kSlots, Kind::Fixed);
        list.reserve(kOps);
        while (list.size() < kOps) {
            uint32_t slot = Next(kSlots);
            uint32_t r = Next(100);
            if (!used[slot]) {
                uint32_t k = Next(10);
                Kind kind = k < 4 ? Kind::Fixed : k < 8 ? Kind::Handle : Kind::VHandle;
                list.push_back(MakeOp(Act::Alloc, kind, slot, PickSize()));
                used[slot] = true;
                kinds[slot] = kind;
            } else if (r < 55) {
                list.push_back(MakeOp(Act::Free, kinds[slot], slot, 0));
                used[slot] = false;
            } else if (r < 75 && kinds[slot] == Kind::VHandle) {
                list.push_back(MakeOp(Act::Resize, Kind::VHandle, slot, PickSize()));
            } else {
                list.push_back(MakeOp(Act::Touch, kinds[slot], slot, 0));
            }
        }
        for (uint32_t slot = 0; slot < kSlots; ++slot)
            if (used[slot])
                list.push_back(MakeOp(Act::Free, kinds[slot], slot, 0));
        return list;
    }();
    return ops;
}

// The test tank with the host's settings: the tests' allocation-failure hook,
// which the host never installs, is taken off.
struct HostTank {
    ScopedTovaTank fTank;
    HostTank() { tova_std_memory_debug_set_fail_proc(nullptr); }
};

// A slot holds one object, as the malloc side's pointer does: both replays
// keep the same 8 bytes of bookkeeping per slot.
union TankObject {
    void* fixed;
    uint32_t id;
};
static_assert(sizeof(TankObject) == sizeof(void*));

void ReplayOnTank(const std::vector<Op>& ops, std::vector<TankObject>& objects)
{
    for (const Op& op : ops) {
        TankObject& o = objects[op.slot];
        switch (op.code) {
        case Code::AllocFixed: o.fixed = tova_std_memory_alloc(op.size); break;
        case Code::AllocHandle: o.id = tova_std_handle_alloc(op.size).fId; break;
        case Code::AllocVHandle: o.id = tova_std_vhandle_alloc(op.size).fId; break;
        case Code::FreeFixed: tova_std_memory_free(o.fixed); break;
        case Code::FreeHandle: tova_std_handle_free(tova_handle{o.id}); break;
        case Code::FreeVHandle: tova_std_vhandle_free(tova_vhandle{o.id}); break;
        case Code::ResizeVHandle:
            benchmark::DoNotOptimize(tova_std_vhandle_realloc(tova_vhandle{o.id}, op.size));
            break;
        case Code::TouchFixed: static_cast<volatile uint8_t*>(o.fixed)[0] = 1; break;
        case Code::TouchHandle:
            static_cast<volatile uint8_t*>(tova_std_handle_lock(tova_handle{o.id}))[0] = 1;
            tova_std_handle_unlock(tova_handle{o.id});
            break;
        case Code::TouchVHandle:
            static_cast<volatile uint8_t*>(tova_std_vhandle_lock(tova_vhandle{o.id}))[0] = 1;
            tova_std_vhandle_unlock(tova_vhandle{o.id});
            break;
        }
    }
}

void ReplayOnMalloc(const std::vector<Op>& ops, std::vector<void*>& objects)
{
    for (const Op& op : ops) {
        void*& p = objects[op.slot];
        switch (op.code) {
        case Code::AllocFixed:
        case Code::AllocHandle:
        case Code::AllocVHandle: p = std::malloc(size_t(op.size)); break;
        case Code::FreeFixed:
        case Code::FreeHandle:
        case Code::FreeVHandle: std::free(p); break;
        case Code::ResizeVHandle: p = std::realloc(p, size_t(op.size)); break;
        case Code::TouchFixed:
        case Code::TouchHandle:
        case Code::TouchVHandle: static_cast<volatile uint8_t*>(p)[0] = 1; break;
        }
        benchmark::DoNotOptimize(p);
    }
}

void BM_Tank(benchmark::State& state)
{
    HostTank tank;
    const std::vector<Op>& ops = Ops();
    std::vector<TankObject> objects(kSlots);
    for (auto _ : state)
        ReplayOnTank(ops, objects);
    state.counters["ops"] = benchmark::Counter(double(ops.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Malloc(benchmark::State& state)
{
    const std::vector<Op>& ops = Ops();
    std::vector<void*> objects(kSlots);
    for (auto _ : state)
        ReplayOnMalloc(ops, objects);
    state.counters["ops"] = benchmark::Counter(double(ops.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// Both on the same op list in pairs of replays, the one that goes first
// alternating, so that the machine's load falls on both alike. "ratio" is
// the median over the pairs of the tank's speed over malloc's (0.75 is the
// target): one pair that a scheduler hiccup hit does not move it, as it
// moves the total ("ratio_total", kept with the spread for comparison).
void BM_Ratio(benchmark::State& state)
{
    HostTank tank;
    const std::vector<Op>& ops = Ops();
    std::vector<TankObject> tankObjects(kSlots);
    std::vector<void*> mallocObjects(kSlots);
    std::vector<double> ratios;
    ratios.reserve(size_t(state.max_iterations));
    std::chrono::nanoseconds tankTime{0};
    std::chrono::nanoseconds mallocTime{0};
    for (auto _ : state) {
        const bool tankFirst = ratios.size() % 2 == 0;
        std::chrono::nanoseconds t{0};
        std::chrono::nanoseconds m{0};
        for (int turn = 0; turn < 2; ++turn) {
            const auto t0 = std::chrono::steady_clock::now();
            if ((turn == 0) == tankFirst)
                ReplayOnTank(ops, tankObjects);
            else
                ReplayOnMalloc(ops, mallocObjects);
            const auto elapsed = std::chrono::steady_clock::now() - t0;
            ((turn == 0) == tankFirst ? t : m) += elapsed;
        }
        tankTime += t;
        mallocTime += m;
        ratios.push_back(std::chrono::duration<double>(m).count() / std::chrono::duration<double>(t).count());
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    state.counters["pairs"] = double(n);
    state.counters["ratio"] = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_max"] = ratios.back();
    state.counters["ratio_total"] = std::chrono::duration<double>(mallocTime).count() /
                                    std::chrono::duration<double>(tankTime).count();
}

// The same with a second thread alive, as in the host, where neither the
// tank's mutex nor malloc can rely on the process having one thread. Runs
// last: once a thread was started the process never counts as single again.
void BM_RatioWithASecondThread(benchmark::State& state)
{
    std::atomic<bool> done{false};
    std::thread idle([&] {
        while (!done.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    BM_Ratio(state);
    done = true;
    idle.join();
}

BENCHMARK(BM_Tank)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Malloc)->Unit(benchmark::kMillisecond);
// An odd, fixed number of pairs, so that the median is one pair's ratio.
BENCHMARK(BM_Ratio)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatioWithASecondThread)->Iterations(31)->Unit(benchmark::kMillisecond);

}  // namespace
