// A saved session history of n entries, each a page of its own, read back
// into an empty history and cut to the class's limit as a window does.
// "us_per_entry" that grows with n means each entry read or cut walks what
// came before it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/browser/tova_browser_historysave.h"
#include "tova/libwww/browser/tova_browser_packedblock.h"

namespace {

// The writer's layout of one entry whose whole page is its own: grafted on
// the oldest entry's root (none for the oldest), one root node, no forms.
struct Entries {
    TSerializerSource fOps{};
    int32_t fCount = 0;
    int32_t fNext = 0;
};

int32_t WriteEntry(TPackedDataWriterOps* w, int32_t index)
{
    const std::string url = "http://127.0.0.1:9/page" + std::to_string(index);
    const int32_t graft = index == 0 ? -1 : 0;
    const int32_t size = int32_t(url.size());
    int32_t err = TSerializer_WriteInt(w, graft);
    if (err == TOVA_E_OK) err = TSerializer_WriteInt(w, graft);
    if (err == TOVA_E_OK) err = TSerializer_WriteBytes(w, url.data(), size);
    if (err == TOVA_E_OK) err = TSerializer_WriteBytes(w, nullptr, 0);
    if (err == TOVA_E_OK) err = TSerializer_WriteText(w, "title", 5, TOVA_CHARSET_UTF_8);
    if (err == TOVA_E_OK) err = TSerializer_WriteInt(w, 0);
    // The root node and its page.
    for (const int32_t value : {-1})
        if (err == TOVA_E_OK) err = TSerializer_WriteInt(w, value);
    if (err == TOVA_E_OK) err = TSerializer_WriteBytes(w, nullptr, 0);
    for (const int32_t value : {0, 0, 0, 0})
        if (err == TOVA_E_OK) err = TSerializer_WriteInt(w, value);
    if (err == TOVA_E_OK) err = TSerializer_WriteBool(w, tova_true);
    for (const int32_t value : {1, 0, 0, 0, 0, 0})
        if (err == TOVA_E_OK) err = TSerializer_WriteInt(w, value);
    if (err == TOVA_E_OK) err = TSerializer_WriteBytes(w, url.data(), size);
    if (err == TOVA_E_OK) err = TSerializer_WriteBytes(w, nullptr, 0);
    if (err == TOVA_E_OK) err = TSerializer_WriteBytes(w, nullptr, 0);
    for (const int32_t value : {0, 0, 0})
        if (err == TOVA_E_OK) err = TSerializer_WriteInt(w, value);
    if (err == TOVA_E_OK) err = TSerializer_WriteBytes(w, nullptr, 0);
    if (err == TOVA_E_OK) err = TSerializer_WriteInt(w, 0);
    return err;
}

std::vector<uint8_t> Block(int32_t count)
{
    Entries entries;
    entries.fCount = count;
    entries.fOps.fSource = &entries;
    entries.fOps.fGetVerInfo = [](TSerializerSource*, TSrlzVerInfo* out) -> tova_bool {
        out->fModuleName = "BrowserHistory";
        out->fMajor = TOVA_BRHISTORY_VERSION;
        return tova_true;
    };
    entries.fOps.fNextUnit = [](TSerializerSource* s, void** out) -> int32_t {
        auto* self = static_cast<Entries*>(s->fSource);
        if (self->fNext >= self->fCount)
            return TOVA_E_EOF;
        *out = reinterpret_cast<void*>(uintptr_t(++self->fNext));
        return TOVA_E_OK;
    };
    entries.fOps.fFreeUnit = [](TSerializerSource*, void*) {};
    entries.fOps.fWriteUnit = [](TSerializerSource*, void* unit, TPackedDataWriterOps* w) -> int32_t {
        return WriteEntry(w, int32_t(reinterpret_cast<uintptr_t>(unit)) - 1);
    };
    tova_vhandle handle = tova_vhandle_nil;
    int32_t length = 0;
    std::vector<uint8_t> bytes;
    if (iTBrowser_SaveBlock(&entries.fOps, &handle, &length) == TOVA_E_OK && handle) {
        const auto* at = static_cast<const uint8_t*>(tova_std_vhandle_lock(handle));
        bytes.assign(at, at + length);
        tova_std_vhandle_unlock(handle);
    }
    if (handle)
        tova_std_vhandle_free(handle);
    return bytes;
}

// Seconds to read the block into an empty history and cut it, or -1 when
// it was not read whole.
double ReadSeconds(TBrowserHistoryClass* klass, const std::vector<uint8_t>& block, int32_t count)
{
    TBrowserHistory history;
    (void)TBrowserHistory_Initialize(&history, klass, nullptr, nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    TDeserializerSink sink;
    TBrowserHistory_ReaderProcs(&history, &sink);
    const int32_t read = iTBrowser_LoadBlock(&sink, block.data(), int32_t(block.size()));
    TBrowserHistory_EndSerialization(&history);
    const int32_t length = history.fLength;
    TBrowserHistory_TrimToMax(&history);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    TBrowserHistory_Finalize(&history);
    return read == TOVA_E_OK && length == count ? took : -1;
}

// The time per entry at n entries against the time per entry of a 250-entry
// history read in the same iteration: "ratio" near 1 when a read is linear.
void BM_ReadHistory(benchmark::State& state)
{
    constexpr int32_t kSmall = 250;
    const int32_t count = int32_t(state.range(0));
    ScopedTovaTank tank;
    const std::vector<uint8_t> block = Block(count), small = Block(kSmall);
    if (block.empty() || small.empty()) {
        state.SkipWithError("no block");
        return;
    }
    TBrowserHistoryClass klass;
    BrowserHistoryClass_Initialize(&klass);
    double seconds = 0, small_seconds = 0;
    for (auto _ : state) {
        const double took = ReadSeconds(&klass, block, count), small_took = ReadSeconds(&klass, small, kSmall);
        if (took < 0 || small_took < 0) {
            state.SkipWithError("the block was not read whole");
            return;
        }
        seconds += took;
        small_seconds += small_took;
        state.SetIterationTime(took);
    }
    const double per_entry = seconds / double(state.iterations()) / count;
    const double small_per_entry = small_seconds / double(state.iterations()) / kSmall;
    state.counters["us_per_entry"] = 1e6 * per_entry;
    state.counters["ratio"] = small_per_entry > 0 ? per_entry / small_per_entry : 0;
}

BENCHMARK(BM_ReadHistory)->Arg(1000)->Arg(4000)->Arg(16000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
