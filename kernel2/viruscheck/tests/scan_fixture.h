// A store folder of its own for each test, makers of store files, pattern
// records and configurations, and a check that the scan heap is given back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "kernel2/viruscheck/scanlib.h"
#include "platform/sys/tests/scratch_folder.h"

namespace tova2::scantest {

using Bytes = std::vector<uint8_t>;

// Low byte first, as the store's little-endian fields need; bits above the lower 16 are dropped.
inline void Put16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// An information item: length, kind, the value padded to 4 bytes.
inline Bytes Item(uint16_t kind, const Bytes& value)
{
    Bytes b;
    Put16(b, uint32_t(value.size()));
    Put16(b, kind);
    b.insert(b.end(), value.begin(), value.end());
    // The item header is 4 bytes itself, so rounding the whole item pads the value. A 2-byte value
    // makes 6 bytes, rounded to 8, while the length field still says 2.
    b.resize((b.size() + 3) / 4 * 4, 0);
    return b;
}
inline Bytes Value16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
// A signature program that names the detection.
inline Bytes Program(const std::string& detection)
{
    // The count is a single byte, so a detection text may have at most 255 characters. "worm"
    // becomes 4 and its four letters.
    Bytes b{uint8_t(detection.size())};
    b.insert(b.end(), detection.begin(), detection.end());
    return b;
}

// The last two fields have defaults, so a test can give just the three texts. The high byte of
// valueB is the severity: 0x0200 means 2.
struct Pattern {
    std::string name;
    std::string anchor;
    std::string detection;
    uint16_t valueB = 0;
    Bytes sets = {};  // none: every set
};

inline Bytes PatternRecord(const Bytes& items)
{
    Bytes b;
    // Counts the items only, not these 4 bytes.
    Put32(b, uint32_t(items.size()));
    b.insert(b.end(), items.begin(), items.end());
    return b;
}

inline Bytes Items(const Pattern& p)
{
    Bytes items;
    auto add = [&](const Bytes& item) { items.insert(items.end(), item.begin(), item.end()); };
    // An empty list must leave the item out altogether, since its absence is what puts the pattern
    // in every set. Otherwise a count byte precedes the set numbers: {2} is stored as 1, 2.
    if (!p.sets.empty()) {
        Bytes counted{uint8_t(p.sets.size())};
        counted.insert(counted.end(), p.sets.begin(), p.sets.end());
        add(Item(1, counted));
    }
    add(Item(2, Text(p.name)));
    add(Item(3, Program(p.detection)));
    add(Item(4, Text(p.anchor)));
    add(Item(5, Value16(7)));
    add(Item(6, Value16(p.valueB)));
    return items;
}

inline Bytes Database(const std::vector<Pattern>& patterns)
{
    Bytes data;
    for (const Pattern& p : patterns) {
        const Bytes record = PatternRecord(Items(p));
        data.insert(data.end(), record.begin(), record.end());
    }
    return data;
}

// A store file: magic, time stamp, data length, data.
inline Bytes StoreFile(const Bytes& data, uint32_t stamp = 1700000000u, const std::string& magic = "ZYSB")
{
    // The header is built from the arguments, so a caller can also make a file the library
    // refuses, for example with stamp 0. Three data bytes give a file of 15.
    Bytes file(magic.begin(), magic.end());
    Put32(file, stamp);
    Put32(file, uint32_t(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

template <typename Base = ::testing::Test>
class ScanStoreTestOf : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // Has to be set before a test opens the library, which looks for its store files in this
        // folder.
        setenv("AL_ZYNFSDIR", fFolder.native().c_str(), 1);
        fHeld = ScanLib_BlocksHeld();
    }
    void TearDown() override
    {
        // Lifts a limit the test may have left, which would make allocations fail in the tests
        // that follow.
        ScanLib_SetAllocationLimit(-1);
        // A derived class must release its library objects before it calls this TearDown.
        EXPECT_EQ(ScanLib_BlocksHeld(), fHeld) << "scan heap blocks leaked";
        unsetenv("AL_ZYNFSDIR");
        Base::TearDown();
    }

    void Write(const std::string& name, const Bytes& file)
    {
        // Truncates, so a second write under the same name replaces the file. The stream closes on
        // return, so the content is there for the next open.
        std::ofstream out(fFolder.native() + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    void WriteStore(const std::vector<Pattern>& patterns, const std::string& config = "[default]\nScanEnable=1\n")
    {
        Write(SCANLIB_DATABASE_FILE, StoreFile(Database(patterns)));
        Write(SCANLIB_CONFIG_FILE, StoreFile(Text(config)));
    }

    plat::test::ScratchFolder fFolder{"sk2scan"};
    int32_t fHeld = 0;
};
using ScanStoreTest = ScanStoreTestOf<>;

}  // namespace tova2::scantest
