// The system initialisation over a store folder, and the module image check.
#include "kernel/generations/brek06-2nd/zyn/zyn_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "kernel/generations/brek06-2nd/zyn/tests/zyn_fixture.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_config.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_index.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_module.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_sigdb.h"

namespace {

using zyn::test::Bytes;
using zyn::test::Item;
using zyn::test::Put32;
using zyn::test::StoreFile;
using zyn::test::Text;
using zyn::test::TestDatabase;

// A module image for slot `slot` with code of `codeLength` bytes after
// `entries` entry points that all point to the code's start.
Bytes ModuleImage(uint32_t slot = 0, uint32_t entries = 1, uint32_t codeLength = 8)
{
    const uint32_t codeOffset = 36 + 4 * entries;
    Bytes b = {'U', 'V', 'E', 'L'};
    b.resize(codeOffset + codeLength, 0);
    Put32(b, 20, slot);
    Put32(b, 24, codeOffset);
    Put32(b, 28, codeLength);
    Put32(b, 32, entries);
    for (uint32_t i = 0; i < entries; ++i)
        Put32(b, 36 + 4 * i, 0);
    return b;
}

TEST(ZynModuleImage, TheCheckKeepsEveryOffsetInsideTheImage)
{
    const auto changed = [](uint32_t at, uint32_t value, Bytes b = ModuleImage()) {
        Put32(b, at, value);
        return b;
    };
    Bytes shortImage = ModuleImage();
    shortImage.resize(35);
    Bytes badMagic = ModuleImage();
    badMagic[3] = 'M';
    const struct {
        Bytes image;
        int result;
    } cases[] = {
        {ModuleImage(), 0},
        {ModuleImage(15, 0, 0), 0},
        {changed(36, 0xFFFFFFFF), 0},
        {changed(36, 8), 0},
        {shortImage, kZynModuleInvalid},
        {badMagic, kZynModuleInvalid},
        {ModuleImage(16), kZynModuleInvalid},
        {changed(28, 9), kZynModuleInvalid},                      // the code runs past the end
        {changed(24, 36), kZynModuleInvalid},                     // the code overlaps the entries
        {changed(32, 0x40000000), kZynModuleInvalid},             // the entries run past the end
        {changed(36, 9), kZynModuleInvalid},                      // an entry past the end
        {changed(40, 13, ModuleImage(0, 2)), kZynModuleInvalid},  // the second entry past the end
        {changed(40, 0x7FFFFFFF), 0},                             // code, not an entry
        {changed(24, 0xFFFFFFF0, changed(28, 0x20)), kZynModuleInvalid},  // offset and length wrap
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ZynModuleImage_Check(cases[i].image.data(), static_cast<uint32_t>(cases[i].image.size())),
                  cases[i].result)
            << i;
}

class ZynSystemTest : public zyn::test::ZynStoreTest {
protected:
    void SetUp() override
    {
        ZynStoreTest::SetUp();
        for (const char* name : {"ZYNMAKER", "ZYNMODEL", "ZYNSUBMODEL", "ZYNSOFTVER"})
            unsetenv(name);
        // The store's files exist with their headers, as the library needs.
        for (const char* name : {"zyn.sdb", "zyn.cfg", "zyn.xlm"})
            writeFile(name, StoreFile({}));
    }
    void TearDown() override
    {
        ZynStoreTest::TearDown();
        plat::NamedSemaphore::Unlink(kZynStoreLockName);
    }
    std::string payloadText(const std::string& name) const
    {
        // The payload ends where the header says; the file may go on.
        const Bytes file = readFile(name);
        if (file.size() < 12)
            return "";
        return std::string(file.begin() + 12, file.begin() + 12 + zyn::test::Get32(file.data() + 8));
    }
    std::string key(const char* name) const
    {
        const char* value = nullptr;
        return ZynConfig_Get(ZynStoreSystem()->configuration, "default", name, &value) == 0 ? value : "<none>";
    }
    // The records the stored database holds.
    uint32_t records() const
    {
        const ZynHandle db = ZynStoreSystem()->signatureDatabase;
        ZynFileRef* ref = ZynFileRef_New("zyn.sdb");
        uint32_t count = 0;
        if (ZynSigDB_BindFile(db, ref) == 0 && ZynSigDB_Open(db, kZynSigDBRead) == 0) {
            ZynSigDBEntry entry;
            for (int more = ZynSigDB_First(db, &entry); more; more = ZynSigDB_Next(db, &entry))
                ++count;
            ZynSigDB_Close(db);
        }
        (void)ZynSigDB_BindFile(db, nullptr);
        ref->release(ref);
        return count;
    }
    void writeDatabaseWithARecord()
    {
        TestDatabase db;
        Bytes record = Item(kZynItemTypes, {1, 1});
        const Bytes anchor = Item(kZynItemAnchor, Text("abcd"));
        record.insert(record.end(), anchor.begin(), anchor.end());
        db.add(record);
        writeFile("zyn.sdb", StoreFile(db.payload()));
    }
};

TEST_F(ZynSystemTest, AFolderOfEmptyFilesGetsAnEmptyDatabaseAndTheDefaults)
{
    ASSERT_EQ(ZynSystemInitialize(), 0) << std::hex << ZynGetError();
    const ZynSystemRecord* system = ZynStoreSystem();
    ASSERT_NE(system, nullptr);
    EXPECT_NE(system->signatureDatabase, 0u);
    EXPECT_NE(system->signatureIndex, 0u);
    EXPECT_EQ(system->moduleImage, 0u);
    const ZynSigDBLayout* layout = ZynSigDB_Layout(system->signatureDatabase);
    EXPECT_EQ(layout->blockCount, 1805u);
    EXPECT_EQ(layout->blockSize, 160u);
    EXPECT_EQ(layout->capacity, 1800u);
    EXPECT_EQ(zyn::test::Get32(ZynGlobals().store + kZynStoreBudgetOffset), 0u) << "nothing stays on the heap";
    EXPECT_EQ(records(), 0u);
    EXPECT_EQ(key("NeedReset"), "2");
    EXPECT_EQ(key("ScanEnable"), "1");
    EXPECT_EQ(payloadText("zyn.cfg").rfind("[default]\r\nNeedReset=2\r\nMaker=qel\r\nModel=win32\r\n", 0), 0u)
        << payloadText("zyn.cfg");
    const auto* config = static_cast<const ZynConfig*>(ZynPoolPointer(system->configuration));
    ZynFileRef* bound = nullptr;
    std::memcpy(&bound, config->boundRef, sizeof bound);
    EXPECT_EQ(bound, nullptr) << "the file is bound only while it is used";
}

TEST_F(ZynSystemTest, AStoreKeepsItsDatabaseAndImageUnlessATransactionWasOpen)
{
    for (const char* transaction : {"0", "1"}) {
        writeDatabaseWithARecord();
        writeFile("zyn.xlm", StoreFile(ModuleImage()));
        writeFile("zyn.cfg", StoreFile(Text(std::string("SoftVer=0\r\nInTransaction=") + transaction + "\r\n")));
        ASSERT_EQ(ZynSystemInitialize(), 0) << std::hex << ZynGetError();
        const bool open = transaction[0] == '1';
        EXPECT_EQ(records(), open ? 0u : 1u) << transaction;
        EXPECT_EQ(ZynStoreSystem()->moduleImage != 0, !open) << transaction;
        EXPECT_EQ(zyn::test::Get32(readFile("zyn.xlm").data() + 8), open ? 0u : ModuleImage().size()) << transaction;
        EXPECT_EQ(key("NeedReset"), open ? "2" : "<none>") << transaction;
        EXPECT_EQ(key("InTransaction"), "0") << transaction;
        ZynStoreDetach();
    }
}

TEST_F(ZynSystemTest, TheIndexIsBuiltFromTheStoredDatabase)
{
    writeDatabaseWithARecord();
    ASSERT_EQ(ZynSystemInitialize(), 0) << std::hex << ZynGetError();
    const auto* index = static_cast<const ZynSigIndex*>(ZynPoolPointer(ZynStoreSystem()->signatureIndex));
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->database, ZynStoreSystem()->signatureDatabase);
    EXPECT_NE(index->table[1], 0u);
}

TEST_F(ZynSystemTest, ABrokenConfigurationGivesWayToTheDefaults)
{
    writeFile("zyn.cfg", StoreFile(Text("[default]\r\nScanEnable=0\r\nbroken\r\n")));
    ASSERT_EQ(ZynSystemInitialize(), 0) << std::hex << ZynGetError();
    EXPECT_EQ(key("ScanEnable"), "1");
    EXPECT_EQ(payloadText("zyn.cfg").find("broken"), std::string::npos);
}

TEST_F(ZynSystemTest, AStoredSwitchReachesTheScanner)
{
    writeFile("zyn.cfg", StoreFile(Text("ScanEnable = 0\r\n")));
    ASSERT_EQ(ZynSystemInitialize(), 0) << std::hex << ZynGetError();
    EXPECT_FALSE(ZynConfig_ScanEnabled(ZynStoreSystem()->configuration, 1));
    EXPECT_TRUE(ZynConfig_ScanEnabled(ZynStoreSystem()->configuration, 8));
}

TEST_F(ZynSystemTest, AnInvalidModuleImageIsDiscarded)
{
    uint32_t freeAfter[2] = {};
    for (const uint32_t codeLength : {8u, 4000u}) {
        Bytes image = ModuleImage(0, 1, codeLength);
        image[0] = 'X';
        writeFile("zyn.xlm", StoreFile(image));
        writeFile("zyn.cfg", StoreFile(Text("SoftVer=0\r\n")));
        writeDatabaseWithARecord();
        ASSERT_EQ(ZynSystemInitialize(), 0) << std::hex << ZynGetError();
        EXPECT_EQ(ZynStoreSystem()->moduleImage, 0u);
        EXPECT_EQ(key("NeedReset"), "2");
        freeAfter[codeLength == 8 ? 0 : 1] = zyn::test::Get32(ZynGlobals().pool + kZynPoolFreeBytesOffset);
        ZynStoreDetach();
    }
    EXPECT_EQ(freeAfter[0], freeAfter[1]) << "the image's block went back to the pool";
}

TEST_F(ZynSystemTest, AStoreThatCannotBeMadeFailsTheInitialisation)
{
    setenv("AL_MEMSIZE", "1", 1);
    EXPECT_EQ(ZynSystemInitialize(), -1);
    EXPECT_EQ(ZynStoreSystem(), nullptr);
}

TEST_F(ZynSystemTest, ADatabaseThatCannotBeMadeFailsTheInitialisation)
{
    ASSERT_EQ(std::remove(path("zyn.sdb").c_str()), 0);
    ASSERT_EQ(mkdir(path("zyn.sdb").c_str(), 0700), 0);
    EXPECT_EQ(ZynSystemInitialize(), -1);
    ASSERT_NE(ZynStoreSystem(), nullptr) << "the store stays";
    const auto* config = static_cast<const ZynConfig*>(ZynPoolPointer(ZynStoreSystem()->configuration));
    ASSERT_NE(config, nullptr);
    ZynFileRef* bound = nullptr;
    std::memcpy(&bound, config->boundRef, sizeof bound);
    EXPECT_EQ(bound, nullptr) << "no file object of the failed initialisation stays bound";
}

}  // namespace
