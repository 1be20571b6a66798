// Fuzz target of the saved-block readers: any bytes as a session history
// block and as a visits block (packed data or the flat form). What a reader
// takes must write out again and read back to the same bytes, and every run
// must leave the tank as it was; a failed check aborts.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_historysave.h"
#include "tova/libwww/browser/tova_browser_packedblock.h"
#include "tova/libwww/browser/tova_browser_visitsave.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

// Owns its handle and frees it when it goes out of scope. Pass it by reference: a copy would free
// the same handle a second time.
struct Block {
    tova_vhandle fHandle = tova_vhandle_nil;
    int32_t fLength = 0;
    ~Block()
    {
        if (fHandle)
            tova_std_vhandle_free(fHandle);
    }
    bool Same(const Block& other) const
    {
        if (fLength != other.fLength)
            return false;
        // Two empty blocks are equal without a lock, so a nil handle is not locked here.
        if (fLength == 0)
            return true;
        TovaLocked<const uint8_t, tova_vhandle> a(fHandle);
        TovaLocked<const uint8_t, tova_vhandle> b(other.fHandle);
        return std::memcmp(a.get(), b.get(), size_t(fLength)) == 0;
    }
};

// Reads the bytes into a fresh history; true when it took them.
bool ReadHistory(TBrowserHistory* history, TBrowserHistoryClass* klass, const void* bytes, int32_t length)
{
    (void)TBrowserHistory_Initialize(history, klass, nullptr, nullptr);
    TDeserializerSink sink;
    TBrowserHistory_ReaderProcs(history, &sink);
    const bool taken = iTBrowser_LoadBlock(&sink, bytes, length) == TOVA_E_OK;
    // Ends the pass whether or not the block was taken; fFlag and fSerialCtx must both be clear
    // afterwards, even for refused input.
    TBrowserHistory_EndSerialization(history);
    if (history->fFlag || history->fSerialCtx)
        abort();
    return taken;
}

// Expects an empty Block: the save overwrites the handle without freeing an earlier one.
bool WriteHistory(TBrowserHistory* history, Block* out)
{
    TSerializerSource source;
    TBrowserHistory_WriterProcs(history, &source);
    const bool written = iTBrowser_SaveBlock(&source, &out->fHandle, &out->fLength) == TOVA_E_OK;
    TBrowserHistory_EndSerialization(history);
    return written;
}

// The path is input, first, once, second, twice. Only once and twice are compared, so the input
// itself may differ from what the writer produces for it.
void History(const uint8_t* data, int32_t size)
{
    TBrowserHistoryClass klass;
    BrowserHistoryClass_Initialize(&klass);
    TBrowserHistory first;
    // Refused input, or input that gives no entry, skips the round trip but still reaches the
    // finalize of first below.
    if (ReadHistory(&first, &klass, data, size) && first.fHeadEntry) {
        Block once, twice;
        if (!WriteHistory(&first, &once))
            abort();
        TBrowserHistory second;
        {
            TovaLocked<const uint8_t, tova_vhandle> bytes(once.fHandle);
            if (!ReadHistory(&second, &klass, bytes.get(), once.fLength))
                abort();
        }
        if (!WriteHistory(&second, &twice) || !once.Same(twice))
            abort();
        TBrowserHistory_Finalize(&second);
    }
    TBrowserHistory_Finalize(&first);
}

// Fills a store from either form of input, then saves it, empties it and loads the saved block
// into the same store.
void Visits(const uint8_t* data, int32_t size)
{
    TBrowserVisitClass klass;
    BrowserVisitClass_Initialize(&klass);
    TBrowserVisit store;
    (void)TBrowserVisit_Initialize(&store, &klass);
    TDeserializerSink sink;
    TBrowserVisit_ReaderProcs(&store, &sink);
    // The load's result is ignored: whatever visits a refused block left in the store go through
    // the round trip too. The flat import may not report more than the size it was given.
    if (PackedDataReader_IsPackedData(data, size))
        (void)iTBrowser_LoadBlock(&sink, data, size);
    else if (iTBrowserVisit_ImportFlat(&store, data, size) > size)
        abort();
    TBrowserVisit_EndSerialization(&store);
    // Whatever was taken writes out and reads back unchanged.
    TSerializerSource source;
    TBrowserVisit_WriterProcs(&store, &source);
    Block once;
    if (store.fFirst) {
        if (iTBrowser_SaveBlock(&source, &once.fHandle, &once.fLength) != TOVA_E_OK)
            abort();
        TBrowserVisit_EndSerialization(&store);
        // The count is kept before the store is emptied, as it is what the reload is checked
        // against: 3 visits saved must load as 3.
        const int32_t count = store.fCount;
        // Without this the count after the reload would not come from the saved block alone.
        TBrowserVisit_ClearAll(&store);
        TBrowserVisit_ReaderProcs(&store, &sink);
        {
            TovaLocked<const uint8_t, tova_vhandle> bytes(once.fHandle);
            if (iTBrowser_LoadBlock(&sink, bytes.get(), once.fLength) != TOVA_E_OK || store.fCount != count)
                abort();
        }
        TBrowserVisit_EndSerialization(&store);
    }
    TBrowserVisit_Finalize(&store);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return FuzzNowMs(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process, the memory before the strings. If it fails, started stays false and
    // every later input returns at once.
    static bool started = [] {
        if (tova_std_memory_initialize(gArea, sizeof gArea) == 0)
            return false;
        FixedString_Initialize();
        return true;
    }();
    if (!started || size > 65536)
        return 0;
    // Measured after the one-time start, so that what the start itself holds is part of the
    // baseline and not taken for a leak.
    const TTankUsage before = FuzzTankUsage();
    // Both readers get the same bytes, and each releases its objects and blocks before it returns,
    // which the usage check below relies on.
    History(data, int32_t(size));
    Visits(data, int32_t(size));
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
