// A shared store and a store folder of their own for each test, so that
// parallel test processes never meet, and small makers of store files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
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

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A record item: length, tag, the data and its padding to 4 bytes.
inline Bytes Item(uint16_t tag, const Bytes& data)
{
    Bytes b;
    Put16(b, 0, static_cast<uint16_t>(data.size()));
    Put16(b, 2, tag);
    b.insert(b.end(), data.begin(), data.end());
    b.resize((b.size() + 3) / 4 * 4, 0);
    return b;
}

struct TestRecord {
    uint32_t number;
    uint32_t key;
    uint16_t length;
    std::vector<uint16_t> blocks;
    Bytes content = {};  // the record's bytes; none: they count up from its number
};

// A database payload as a writer would lay it out; unless a record brings
// its content, its bytes count up from its number so that reads show where
// they came from.
struct TestDatabase {
    uint32_t blockSize = 160;
    uint32_t blockCount = 8;
    uint32_t capacity = 4;
    std::vector<TestRecord> records;

    uint32_t chainOffset() const { return 48 + 8 * capacity; }
    uint32_t dataOffset() const { return (chainOffset() + 2 * blockCount + 3) / 4 * 4; }
    static uint8_t ByteOf(const TestRecord& r, uint32_t at) { return static_cast<uint8_t>(r.number * 50 + at); }

    // Appends a record of `content` under the next number, in blocks after
    // the last one used, and makes room for it.
    uint32_t add(const Bytes& content)
    {
        uint32_t number = 1;
        uint16_t block = 1;
        for (const TestRecord& r : records) {
            number = r.number >= number ? r.number + 1 : number;
            for (uint16_t used : r.blocks)
                block = used >= block ? static_cast<uint16_t>(used + 1) : block;
        }
        TestRecord r{number, 0, static_cast<uint16_t>(content.size()), {}, content};
        for (size_t at = 0; at == 0 || at < content.size(); at += blockSize)
            r.blocks.push_back(block++);
        records.push_back(r);
        capacity = number + 1 > capacity ? number + 1 : capacity;
        blockCount = block > blockCount ? block : blockCount;
        return number;
    }

    Bytes payload() const
    {
        Bytes b(dataOffset() + blockCount * blockSize, 0);
        std::memcpy(b.data(), "SGDB", 4);
        Put32(b, 4, 1);
        std::memcpy(b.data() + 8, "test", 5);
        Put32(b, 24, blockSize);
        Put32(b, 28, blockCount);
        Put32(b, 32, 48);
        Put32(b, 36, capacity);
        Put32(b, 40, chainOffset());
        Put32(b, 44, dataOffset());
        for (const TestRecord& r : records) {
            Put32(b, 48 + 8 * r.number, r.key);
            Put16(b, 48 + 8 * r.number + 4, r.length);
            Put16(b, 48 + 8 * r.number + 6, r.blocks.empty() ? 0 : r.blocks[0]);
            for (size_t i = 0; i < r.blocks.size(); ++i) {
                Put16(b, chainOffset() + 2 * r.blocks[i], i + 1 < r.blocks.size() ? r.blocks[i + 1] : 0xFFFF);
                for (uint32_t j = 0; j < blockSize && i * blockSize + j < r.length; ++j) {
                    const size_t at = dataOffset() + r.blocks[i] * blockSize + j;
                    if (at >= b.size())
                        b.resize(at + 1);  // a block beyond the count, for the reader to refuse
                    const auto within = static_cast<uint32_t>(i * blockSize + j);
                    b[at] = r.content.empty() ? ByteOf(r, within) : r.content[within];
                }
            }
        }
        return b;
    }
};

// A store folder, shared region and lock names of the process's own, set
// in the environment the library reads; usable beside any fixture.
class ZynTestStore {
public:
    void enter()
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
    void leave()
    {
        ZynStoreDetach();
        plat::NamedSemaphore::Unlink(lock_);
    }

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

class ZynStoreTest : public ::testing::Test, protected ZynTestStore {
protected:
    void SetUp() override { enter(); }
    void TearDown() override { leave(); }

    void CreateStore() { ASSERT_EQ(ZynStoreCreate(), 0) << std::hex << ZynGetError(); }
};

}  // namespace zyn::test
