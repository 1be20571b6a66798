// A shared store and a store folder of their own for each test, so that
// parallel test processes never meet, and small makers of store files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/generations/brek06-2nd/zyn/zyn_store.h"
#include "platform/sys/tests/scratch_folder.h"

namespace zyn::test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint16_t v)
{
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void Put32(Bytes& b, size_t at, uint32_t v)
{
    Put16(b, at, static_cast<uint16_t>(v));
    Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

inline uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// A store file: the "ZYSB" header with the payload's size, then the payload.
inline Bytes StoreFile(const Bytes& payload)
{
    Bytes file = {'Z', 'Y', 'S', 'B'};
    Put32(file, 4, 0);
    Put32(file, 8, static_cast<uint32_t>(payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

class ZynStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(runtime_.native().empty());
        ASSERT_FALSE(folder_.native().empty());
        setenv("XDG_RUNTIME_DIR", runtime_.native().c_str(), 1);
        setenv("AL_SHMID", region_.c_str(), 1);
        setenv("AL_SEMID", lock_.c_str(), 1);
        setenv("AL_ZYNFSDIR", folder_.native().c_str(), 1);
        for (const char* name : {"AL_MEMSIZE", "AL_MEMBLOCKS", "AL_ZYNFSMAX"})
            unsetenv(name);
    }
    void TearDown() override
    {
        ZynStoreDetach();
        plat::NamedSemaphore::Unlink(lock_);
    }

    void CreateStore() { ASSERT_EQ(ZynStoreCreate(), 0) << std::hex << ZynGetError(); }

    std::string path(const std::string& name) const { return folder_.native() + "/" + name; }
    void writeFile(const std::string& name, const Bytes& bytes) const
    {
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    Bytes readFile(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    plat::test::ScratchFolder runtime_{"zyn-run"};
    plat::test::ScratchFolder folder_{"zyn-fs"};
    const std::string region_ = "zyn-shm-" + std::to_string(getpid());
    const std::string lock_ = "zyn-sem-" + std::to_string(getpid());
};

}  // namespace zyn::test
