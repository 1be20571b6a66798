// The library's handle, scan sessions and scans over a store that the
// system initialisation made from hand-made store files.
#include "kernel/generations/brek06-2nd/zyn/zyn_scan.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "kernel/generations/brek06-2nd/zyn/tests/zyn_fixture.h"
#include "kernel/generations/brek06-2nd/zyn/tests/zyn_records.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_index.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_sigdb.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_system.h"

namespace {

using zyn::test::Bytes;
using zyn::test::Cat;
using zyn::test::FindAndName;
using zyn::test::Name;
using zyn::test::Program;
using zyn::test::Record;
using zyn::test::TextItem;
using zyn::test::Word;
using zyn::test::Item;
using zyn::test::Put16;
using zyn::test::Put32;
using zyn::test::StoreFile;
using zyn::test::TestDatabase;
using zyn::test::Text;

// A buffer behind a data source.
struct Buffer {
    std::string data;
    int refuse = 0;  // the answer of the result callback
    std::vector<std::string> offered;

    // The source keeps a pointer to this buffer, so the buffer must stay in place while the source
    // is in use. The callbacks read the members at call time, which lets a test set `data` or
    // `refuse` after the source was built.
    ZynDataSource source(uint32_t type = ZYN_TYPE_CONTENT)
    {
        return {kZynSourceVersion,
                type,
                this,
                [](void* user) { return static_cast<int32_t>(static_cast<Buffer*>(user)->data.size()); },
                0,
                [](void* user, uint32_t offset, void* buffer, uint32_t count) {
                    const std::string& d = static_cast<Buffer*>(user)->data;
                    // A piece that runs past the end is cut: with 10 bytes of data, offset 8 and
                    // count 4 give 2 bytes, and an offset at or beyond the end gives 0.
                    const size_t n = offset < d.size() ? std::min<size_t>(count, d.size() - offset) : 0;
                    std::memcpy(buffer, d.data() + offset, n);
                    return static_cast<int32_t>(n);
                },
                nullptr,
                [](void* user, int kind, const ZynResult* r) {
                    auto* b = static_cast<Buffer*>(user);
                    // The offer is noted before the answer is given, so a refused result appears
                    // here too. Nothing empties the list between scans.
                    b->offered.push_back(std::to_string(kind) + ":" + r->detectionName);
                    return b->refuse;
                }};
    }
};

// What the heap of the library holds.
uint32_t HeapHeld() { return zyn::test::Get32(ZynGlobals().store + kZynStoreBudgetOffset); }

// A test fills `db_`, calls start() once and then scan() as often as it needs. start() turns the
// database, configuration and module image into files, has the store made from them and opens the
// handles; TearDown gives all of it back in reverse order.
class ZynScanTest : public zyn::test::ZynStoreTest {
protected:
    void SetUp() override
    {
        ZynStoreTest::SetUp();
        // Values inherited from the environment of the test run must not reach the code under
        // test.
        for (const char* name : {"ZYNMAKER", "ZYNMODEL", "ZYNSUBMODEL", "ZYNSOFTVER"})
            unsetenv(name);
        // Records built by Record() with a FindAndName() program are longer than 64 bytes, so a
        // scan has to put them together from several blocks.
        db_.blockSize = 64;
    }
    void TearDown() override
    {
        // The results go first, while the session that produced them is still open, then the
        // session and last the library. `release` is null as long as no scan has filled the list.
        if (list_.release)
            list_.release(&list_);
        if (session_) {
            EXPECT_EQ(ZynScanClose(session_), 0);
        }
        if (library_) {
            EXPECT_EQ(ZynLibraryClose(library_), 0);
        }
        // A test may call TearDown itself before the framework does, so nothing may remain that a
        // second call would free again.
        list_ = {};
        session_ = nullptr;
        library_ = nullptr;
        keeper_.close();
        ZynStoreTest::TearDown();
        // A named semaphore outlives its users until it is unlinked; the next test would otherwise
        // meet this one's lock.
        plat::NamedSemaphore::Unlink(kZynStoreLockName);
    }
    // Initialises the store from the files and opens the library and a session.
    void start(const std::string& config = "SoftVer=0\r\n", const Bytes& image = {})
    {
        // All three files must be in place before the initialisation, which builds the store from
        // them.
        writeFile("zyn.sdb", StoreFile(db_.payload()));
        writeFile("zyn.cfg", StoreFile(Text(config)));
        writeFile("zyn.xlm", StoreFile(image));
        ASSERT_EQ(ZynSystemInitialize(), 0) << std::hex << ZynGetError();
        // The store's creator keeps it, as the process that made it would.
        ASSERT_TRUE(keeper_.open(region_));
        library_ = ZynLibraryOpen();
        ASSERT_NE(library_, nullptr) << std::hex << ZynGetError();
        session_ = ZynScanOpen(library_);
        ASSERT_NE(session_, nullptr);
    }
    // Gives back the results of the scan before, so a test can scan repeatedly without releasing
    // anything itself. Afterwards `list_` holds the results of the latest scan alone.
    int scan(const std::string& data, uint32_t type = ZYN_TYPE_CONTENT)
    {
        if (list_.release)
            list_.release(&list_);
        buffer_.data = data;
        source_ = buffer_.source(type);
        return ZynScanData(session_, &source_, &list_);
    }
    std::vector<std::string> detections() const
    {
        std::vector<std::string> names;
        for (const ZynResult* r = list_.first; r; r = r->next)
            names.push_back(r->detectionName);
        return names;
    }

    TestDatabase db_;
    plat::SharedMemory keeper_;
    ZynLibrary* library_ = nullptr;
    ZynScanSession* session_ = nullptr;
    Buffer buffer_;
    ZynDataSource source_{};
    ZynResultList list_{};
};

TEST_F(ZynScanTest, AScanFindsASignatureThroughIndexPrefilterAndMachine)
{
    db_.add(Record("Evil.A", {"evil"}, FindAndName("evil", "EVIL-A")));
    db_.add(Record("Bad.B", {}, FindAndName("bad", "BAD-B")));  // a candidate of every scan
    start();

    ASSERT_EQ(scan("this is an EVIL text"), 0) << std::hex << ZynGetLastError(library_);
    ASSERT_EQ(list_.count, 1u);
    const ZynResult* r = list_.first;
    EXPECT_STREQ(r->recordName, "Evil.A");
    EXPECT_STREQ(r->detectionName, "EVIL-A");
    EXPECT_STREQ(r->firstText, "first Evil.A");
    EXPECT_STREQ(r->secondText, "second Evil.A");
    EXPECT_EQ(r->valueA, 0xA1u);
    EXPECT_EQ(r->valueB, 0x0300u);
    // This check has to come before the next scan, because `offered` goes on growing from scan to
    // scan.
    EXPECT_EQ(buffer_.offered, std::vector<std::string>{"1:EVIL-A"});

    ASSERT_EQ(scan("evil and bad"), 0);
    EXPECT_EQ(detections(), (std::vector<std::string>{"BAD-B", "EVIL-A"})) << "the newest result comes first";
    ASSERT_EQ(scan("bad, not the anchor"), 0);
    EXPECT_EQ(detections(), std::vector<std::string>{"BAD-B"});
    ASSERT_EQ(scan("harmless"), 0);
    EXPECT_EQ(list_.count, 0u);
    ASSERT_EQ(scan(""), 0) << "empty data runs the records without anchors";
    EXPECT_EQ(list_.count, 0u);
}

TEST_F(ZynScanTest, ProgramsCallTheStoredModuleImage)
{
    // Entry 0 of slot 2 names the detection.
    Bytes image = {'U', 'V', 'E', 'L'};
    // The header takes 40 bytes, with zeros wherever no field is set below. The code is appended
    // right behind it, which is why the field at 24 holds 40.
    image.resize(40, 0);
    Put32(image, 20, 2);
    Put32(image, 24, 40);
    const Bytes code = Cat({Name("MOD"), {54}});
    Put32(image, 28, static_cast<uint32_t>(code.size()));
    Put32(image, 32, 1);
    Put32(image, 36, 0);
    image = Cat({image, code});
    // The record's own program is just the calling instruction and names nothing, so the detection
    // \"MOD\" can come only from the code in the image.
    db_.add(Record("Mod.A", {"call"}, {53, 0x80, 2, 0, 0, 0, 0}));
    start("SoftVer=0\r\n", image);
    ASSERT_NE(ZynStoreSystem()->moduleImage, 0u);
    ASSERT_EQ(scan("call"), 0) << std::hex << ZynGetLastError(library_);
    EXPECT_EQ(detections(), std::vector<std::string>{"MOD"});
    EXPECT_EQ(session_->machine->segmentCount, 0u) << "the image is detached after the scan";
}

TEST_F(ZynScanTest, SwitchedOffScansFindNothing)
{
    // ScanEnable governs content and URL scans but not SMS, which has its own switch. A scan that
    // is switched off still succeeds; it merely returns an empty list.
    const struct {
        const char* config;
        uint32_t type;
        size_t found;
    } cases[] = {
        {"[default]\r\nScanEnable=0\r\n", ZYN_TYPE_CONTENT, 0},
        {"[default]\r\nScanEnable=0\r\n", ZYN_TYPE_URL, 0},
        {"[default]\r\nScanEnable=0\r\n", ZYN_TYPE_SMS, 1},
        {"[default]\r\nSmsScanEnable=0\r\n", ZYN_TYPE_SMS, 0},
        {"[default]\r\nSmsScanEnable=0\r\n", ZYN_TYPE_CONTENT, 1},
    };
    for (const auto& c : cases) {
        // The configuration is read when the store is made, so each case needs a new store. The
        // framework has already run SetUp before the first round and runs TearDown after the last,
        // hence this order.
        TearDown();
        SetUp();
        // The records are scanned for every type the case asks for.
        db_ = {};
        db_.blockSize = 64;
        Bytes record = Record("Evil.A", {"evil"}, FindAndName("evil", "EVIL-A"));
        // The types item comes first: its head takes bytes 0 to 3 and its data starts at 4, so
        // byte 5 is the scan type. Left at 1, the record would not apply to the other types, and a
        // count of 0 would say nothing about the switch.
        record[5] = static_cast<uint8_t>(c.type);
        db_.add(record);
        start(c.config);
        EXPECT_EQ(scan("evil", c.type), 0) << c.config << c.type;
        EXPECT_EQ(list_.count, c.found) << c.config << c.type;
    }
}

TEST_F(ZynScanTest, FailuresOfAScan)
{
    db_.add(Record("Evil.A", {"evil"}, FindAndName("evil", "EVIL-A")));
    start();
    EXPECT_EQ(scan("evil", 32), -1);
    EXPECT_EQ(ZynGetLastError(library_), kZynErrorScanType);

    Buffer failing;
    ZynDataSource source = failing.source();
    source.length = [](void*) { return int32_t{-1}; };
    EXPECT_EQ(ZynScanData(session_, &source, &list_), -1);
    EXPECT_EQ(ZynGetLastError(library_), kZynErrorSource);
    source = failing.source();
    // The length callback now answers 4, while the read below delivers 1 byte. A piece shorter
    // than asked for counts as a failure of the source, not as the end of the data.
    failing.data = "evil";
    source.read = [](void*, uint32_t, void*, uint32_t) { return int32_t{1}; };
    EXPECT_EQ(ZynScanData(session_, &source, &list_), -1) << "a short piece";
    EXPECT_EQ(ZynGetLastError(library_), kZynErrorSource);

    buffer_.refuse = -1;
    EXPECT_EQ(scan("evil"), -1);
    EXPECT_EQ(ZynGetLastError(library_), kZynErrorSource);
    EXPECT_EQ(list_.count, 0u) << "the refused result is not kept";

    EXPECT_EQ(ZynScanData(nullptr, &source, &list_), -1);
    // The failed call was given no session, yet its error can be read through the library handle.
    EXPECT_EQ(ZynGetLastError(library_), kZynErrorNullArgument);
    EXPECT_EQ(ZynScanOpen(nullptr), nullptr);
    EXPECT_EQ(ZynScanClose(nullptr), -1);
    EXPECT_EQ(ZynLibraryClose(nullptr), -1);
    EXPECT_EQ(ZynGetLastError(nullptr), kZynErrorNullArgument);

    // A store without an index, and the lock is free again afterwards.
    const ZynHandle index = ZynStoreSystem()->signatureIndex;
    // The handle is taken out of the shared store itself, so it must be put back before a later
    // scan can succeed.
    ZynStoreSystem()->signatureIndex = 0;
    buffer_.refuse = 0;
    EXPECT_EQ(scan("evil"), -1);
    EXPECT_EQ(ZynGetLastError(library_), kZynErrorNoIndex);
    ZynStoreSystem()->signatureIndex = index;
    EXPECT_EQ(scan("evil"), 0);
    EXPECT_EQ(list_.count, 1u);

    // A store that the initialisation left without a database.
    const ZynHandle database = ZynStoreSystem()->signatureDatabase;
    ZynStoreSystem()->signatureDatabase = 0;
    EXPECT_EQ(scan("evil"), -1);
    EXPECT_EQ(ZynGetLastError(library_), kZynErrorNotOpen);
    ZynStoreSystem()->signatureDatabase = database;
    EXPECT_EQ(scan("evil"), 0) << "the lock was given back";
}

TEST_F(ZynScanTest, AMachineErrorSkipsItsCandidateAndStaysInTheErrorWord)
{
    db_.add(Record("Broken", {"evil"}, {9}));  // an undefined instruction
    db_.add(Record("Evil.A", {"evil"}, FindAndName("evil", "EVIL-A")));
    start();
    // The scan reports success although one program failed, so a return of 0 does not mean that
    // the error word is clear.
    ASSERT_EQ(scan("evil"), 0);
    EXPECT_EQ(detections(), std::vector<std::string>{"EVIL-A"});
    EXPECT_EQ(ZynGetLastError(library_), kZynErrorMachine + 2);
}

TEST_F(ZynScanTest, The2049thCandidateFailsTheScan)
{
    db_.blockSize = 16;
    // The records share one anchor, so the data \"abcd\" makes every one of them a candidate, one
    // more than the 2048 a scan can take. They need no program, as the scan fails as a whole.
    for (int i = 0; i < 2049; ++i)
        db_.add(Cat({Item(kZynItemTypes, {1, 1}), Item(kZynItemAnchor, Text("abcd"))}));
    start();
    EXPECT_EQ(scan("abcd"), -1);
    EXPECT_EQ(ZynGetLastError(library_), kZynErrorSource);
}

TEST_F(ZynScanTest, SessionsOpenedAndClosedInAnyOrderFreeAll)
{
    db_.add(Record("Evil.A", {"evil"}, FindAndName("evil", "EVIL-A")));
    start();
    ASSERT_EQ(ZynScanClose(session_), 0);
    session_ = nullptr;
    // Measured with the library open and no session, so this is what the handle alone holds.
    const uint32_t held = HeapHeld();
    ZynScanSession* sessions[3];
    for (ZynScanSession*& s : sessions) {
        s = ZynScanOpen(library_);
        ASSERT_NE(s, nullptr);
    }
    ZynDataSource source = buffer_.source();
    buffer_.data = "evil";
    ZynResultList lists[3] = {};
    // The sessions scan and close in orders that are neither the order of opening nor its reverse,
    // so the heap has to take back blocks from the middle as well as from the ends.
    for (int i : {2, 0, 1}) {
        ASSERT_EQ(ZynScanData(sessions[i], &source, &lists[i]), 0);
        EXPECT_EQ(lists[i].count, 1u);
    }
    for (int i : {1, 2, 0}) {
        lists[i].release(&lists[i]);
        EXPECT_EQ(ZynScanClose(sessions[i]), 0);
    }
    EXPECT_EQ(HeapHeld(), held);
    ASSERT_EQ(ZynLibraryClose(library_), 0);
    library_ = nullptr;
    // Closing the library gave up its view of the store, so the store is attached again to read
    // the heap's count. It still exists because `keeper_` holds the shared memory.
    ASSERT_EQ(ZynStoreAttach(), 0);
    EXPECT_EQ(HeapHeld(), 0u) << "the handle gave back everything";
}

}  // namespace
