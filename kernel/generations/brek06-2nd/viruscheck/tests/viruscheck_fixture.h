// A store made from hand-made store files, the kernel's tank and the
// adapter's trace lines (in UTF-8) for the virus-check tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kernel/generations/brek06-2nd/viruscheck/zyn_adapter.h"
#include "kernel/generations/brek06-2nd/zyn/tests/zyn_fixture.h"
#include "kernel/generations/brek06-2nd/zyn/tests/zyn_records.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_system.h"
#include "platform/sys/codepage.h"
#include "platform/sys/debug.h"
#include "tova/libtova/testing/tova_testing.h"

namespace zyn::test {

// A record found by `word` in data of the scan type, at level byte L.
inline Bytes Signature(const std::string& word, const std::string& name, uint32_t level, uint8_t type = 1)
{
    Bytes record = Record("Rec." + name, {word}, FindAndName(word, name), level << 8);
    record[5] = type;  // the record's scan type
    return record;
}

// A store made from the test's signatures, as the handset's set-up makes
// it before the kernel opens the library.
class VirusStore : public ZynTestStore {
public:
    void open()
    {
        enter();
        for (const char* name : {"ZYNMAKER", "ZYNMODEL", "ZYNSUBMODEL", "ZYNSOFTVER"})
            unsetenv(name);
        db_.blockSize = 64;
    }
    void close()
    {
        keeper_.close();
        leave();
        plat::NamedSemaphore::Unlink(kZynStoreLockName);
    }
    void makeStore()
    {
        writeFile("zyn.sdb", StoreFile(db_.payload()));
        writeFile("zyn.cfg", StoreFile(Text("SoftVer=0\r\n")));
        writeFile("zyn.xlm", StoreFile({}));
        ASSERT_EQ(ZynAdapter_SystemInitialize(), 1) << std::hex << ZynGetError();
        // The store's creator keeps it, as the process that made it would.
        ASSERT_TRUE(keeper_.open(region_));
    }

    TestDatabase db_;
    plat::SharedMemory keeper_;
};

// The store, the kernel's tank and the adapter's trace lines.
class VirusCheckTest : public ::testing::Test, protected VirusStore {
protected:
    void SetUp() override
    {
        VirusStore::open();
        previous_ = plat::SetDebugSink([this](std::string_view text) {
            traces_.push_back(plat::AnsiToUtf8(text).value_or("(not Shift_JIS)"));
        });
    }
    void TearDown() override
    {
        (void)plat::SetDebugSink(previous_);
        VirusStore::close();
    }
    std::vector<std::string> takeTraces() { return std::exchange(traces_, {}); }

    ScopedTovaTank tank_;
    std::vector<std::string> traces_;
    plat::DebugSink previous_;
};

}  // namespace zyn::test
