// Fuzz target of the scan library's signature database reader: any bytes as
// the payload of "zyn.sdb", loaded into the store's pool, walked, every
// record selected and read whole, and its items walked; then the signature
// index built over it and a prefilter fed with the input and iterated.
//
// Input: the payload (the store file's own header is made for it). A load
// that fails must leave the pool as it was; a database that loads gives its
// pool block back and must leave the pool as it was too; a read must never
// give more than the record holds; the index and the prefilter must give
// back what they took. Else the target aborts. A crash, a
// sanitizer report or a hang is a finding too.

#include <cstdint>

#include "fuzz/fuzz_zyn_common.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_index.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_sigdb.h"

namespace {

using zyn::fuzz::FreeBytes;
using zyn::fuzz::FuzzStore;
using zyn::fuzz::HeapHeld;
using zyn::fuzz::WriteStoreFile;

// Selects and reads every record the walk yields, and walks its items.
void ReadEveryRecord(ZynHandle db)
{
    static uint8_t record[0x10000];
    ZynSigDBEntry entry;
    for (int more = ZynSigDB_First(db, &entry); more; more = ZynSigDB_Next(db, &entry)) {
        if (ZynSigDB_Select(db, entry.number) != 0)
            continue;
        const int64_t read = ZynSigDB_Read(db, 0, record, sizeof record);
        if (read > static_cast<int64_t>(entry.length))
            abort();
        if (read < 0)
            continue;
        ZynRecordItem item;
        for (bool item_more = ZynRecordItem_Begin(record, static_cast<uint32_t>(read), &item); item_more;
             item_more = ZynRecordItem_Next(record, static_cast<uint32_t>(read), &item)) {
            if (item.data + item.length > record + read)
                abort();
        }
    }
}

// Builds the index and runs a prefilter of every type the input's first
// byte names over the input.
void IndexAndPrefilter(ZynHandle db, const uint8_t* data, size_t size)
{
    const ZynHandle index = ZynSigIndex_Build(db);
    if (index == 0)
        return;
    const uint32_t heap = HeapHeld();
    ZynPrefilter* prefilter = ZynPrefilter_New(index, size > 0 ? data[0] % 33 : 1);
    if (prefilter && ZynPrefilter_Feed(prefilter, data, static_cast<uint32_t>(size)) == 0) {
        const uint8_t* record = nullptr;
        uint32_t length = 0;
        uint32_t number = 0;
        for (int more = ZynPrefilter_First(prefilter, &record, &length, &number); more;
             more = ZynPrefilter_Next(prefilter, &record, &length, &number)) {
            // The whole record must be there for the sanitizer to see.
            const volatile uint8_t* bytes = record;
            for (uint32_t i = 0; i < length; ++i)
                (void)bytes[i];
        }
    }
    ZynPrefilter_Delete(prefilter);
    if (HeapHeld() != heap)
        abort();
    ZynSigIndex_Free(index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzStore store;
    if (!store.made || size > (1u << 20) || !WriteStoreFile(store.folder + "/zyn.sdb", data, size))
        return 0;
    ZynFileRef* ref = ZynFileRef_New("zyn.sdb");
    if (!ref)
        abort();
    const uint32_t before = FreeBytes();
    const ZynHandle db = ZynSigDB_Load(ref);
    if (db != 0) {
        if (ZynSigDB_BindFile(db, ref) != 0)
            abort();
        if (ZynSigDB_Open(db, kZynSigDBRead) == 0) {
            ReadEveryRecord(db);
            IndexAndPrefilter(db, data, size);
            ZynSigDB_Close(db);
        }
        if (ZynPoolFree(db) != 0)
            abort();
    }
    if (FreeBytes() != before)
        abort();
    ref->release(ref);
    return 0;
}
