// The scan library's fuzz targets: one store and store folder for a run,
// and the store files they write.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "kernel/generations/brek06-2nd/zyn/zyn_bytes.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_store.h"

namespace zyn::fuzz {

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

inline uint32_t FreeBytes() { return ZynGet32(ZynGlobals().pool + kZynPoolFreeBytesOffset); }

// What the library's heap holds of its budget.
inline uint32_t HeapHeld() { return ZynGet32(ZynGlobals().store + kZynStoreBudgetOffset); }

inline bool WriteStoreFile(const std::string& path, const uint8_t* data, size_t size)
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

}  // namespace zyn::fuzz
