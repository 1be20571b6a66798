// Fuzz target of the scan library's signature database reader: any bytes as
// the payload of "zyn.sdb", loaded into the store's pool, walked, every
// record selected and read whole, and its items walked.
//
// Input: the payload (the store file's own header is made for it). A load
// that fails must leave the pool as it was; a database that loads gives its
// pool block back and must leave the pool as it was too; a read must never
// give more than the record holds. Else the target aborts. A crash, a
// sanitizer report or a hang is a finding too.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "kernel/generations/brek06-2nd/zyn/zyn_sigdb.h"

namespace {

// One store and store folder for the whole run, gone again at its end.
struct FuzzStore {
    std::string folder;
    std::string lock;
    bool made = false;

    FuzzStore()
    {
        char pattern[] = "/tmp/fuzz-zyn-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        const std::string id = "fuzz-zyn-" + std::to_string(getpid());
        lock = id + "-lock";
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        setenv("AL_SHMID", id.c_str(), 1);
        setenv("AL_SEMID", lock.c_str(), 1);
        setenv("AL_ZYNFSDIR", folder.c_str(), 1);
        made = ZynStoreCreate() == 0;
    }
    ~FuzzStore()
    {
        ZynStoreDetach();
        plat::NamedSemaphore::Unlink(lock);
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
};

uint32_t FreeBytes()
{
    const uint8_t* p = ZynGlobals().pool + kZynPoolFreeBytesOffset;
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

bool WriteStoreFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const uint8_t header[12] = {'Z', 'Y', 'S', 'B', 0, 0, 0, 0, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    ok = ok && (size == 0 || std::fwrite(data, 1, size, file) == size);
    return std::fclose(file) == 0 && ok;
}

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
