// Store files behind their "ZYSB" header, and file references.
#include "kernel/generations/brek06-2nd/zyn/zyn_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/generations/brek06-2nd/zyn/tests/zyn_fixture.h"
#include "platform/sys/path.h"

namespace {

using zyn::test::Bytes;
using zyn::test::Get32;
using zyn::test::StoreFile;

class ZynFileTest : public zyn::test::ZynStoreTest {
protected:
    void SetUp() override
    {
        ZynStoreTest::SetUp();
        CreateStore();
    }
    void writeStoreFile(const std::string& name, const std::string& payload) const
    {
        writeFile(name, StoreFile(Bytes(payload.begin(), payload.end())));
    }
};

TEST_F(ZynFileTest, MissingOrHeaderlessFilesDoNotOpen)
{
    struct Row {
        const char* name;
        int mode;
        uint32_t error;
        bool leavesEmptyFile;
    } rows[] = {
        {"bad mode", 4, kZynErrorFileMode, false},
        {"read needs the file", 1, kZynErrorFileOpen, false},
        {"rewrite makes it empty", 2, kZynErrorFileHeader, true},
        {"update makes it empty", 3, kZynErrorFileHeader, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::remove(path("zyn.cfg").c_str());
        EXPECT_EQ(ZynFileOpen("zyn.cfg", row.mode), nullptr);
        EXPECT_EQ(ZynGetError(), row.error);
        EXPECT_EQ(plat::FileLength(path("zyn.cfg")), row.leavesEmptyFile ? 0 : -1);
    }
    for (const Bytes& damaged : {Bytes{'Z', 'Y', 'S', 'B', 0, 0, 0}, Bytes{'Z', 'Y', 'S', 'C', 0, 0, 0, 0, 0, 0, 0, 0}}) {
        writeFile("zyn.cfg", damaged);
        EXPECT_EQ(ZynFileOpen("zyn.cfg", 1), nullptr);
        EXPECT_EQ(ZynGetError(), kZynErrorFileHeader);
    }
}

TEST_F(ZynFileTest, FolderGetsItsSeparator)
{
    writeStoreFile("zyn.cfg", "x");
    for (const std::string& folder : {folder_.native(), folder_.native() + "\\"}) {
        SCOPED_TRACE(folder);
        setenv("AL_ZYNFSDIR", folder.c_str(), 1);
        ZynFile* file = ZynFileOpen("zyn.cfg", 1);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->payloadSize, 1u);
        EXPECT_EQ(ZynFileClose(file), 0);
    }
    // The folder's text is cut to 255 characters.
    const std::string inner = folder_.native() + "/" + std::string(254 - folder_.native().size(), 'd');
    ASSERT_EQ(inner.size(), 255u);
    ASSERT_TRUE(plat::CreateFolder(inner));
    ASSERT_TRUE(plat::FileRename(path("zyn.cfg"), inner + "/zyn.cfg"));
    setenv("AL_ZYNFSDIR", (inner + "-and-more").c_str(), 1);
    ZynFile* file = ZynFileOpen("zyn.cfg", 1);
    EXPECT_NE(file, nullptr);
    ZynFileClose(file);

    // Without the setting the store is the simulator's, in its data folder.
    char path[512];
    unsetenv("AL_ZYNFSDIR");
    ASSERT_TRUE(ZynStorePath("zyn.sdb", path, sizeof path));
    EXPECT_EQ(plat::NativePath(path),
              plat::SpecialFolderPath(plat::SpecialFolder::UserData) + "/nexasim/zyn.fs/zyn.sdb");
}

TEST_F(ZynFileTest, SizeLimitsFromTheList)
{
    struct Row {
        const char* list;
        const char* name;
        int64_t limit;
    } rows[] = {
        {"zyn.cfg:100;zyn.sdb:400000", "zyn.cfg", 100},
        {"zyn.cfg:100;zyn.sdb:400000", "zyn.sdb", 400000},
        {"zyn.cfg:100;zyn.sdb:400000", "c:\\zyn.fs\\zyn.sdb", 400000},
        {"zyn.cfg:100", "zyn.xlm", -1},
        {"myzyn.cfg:5;zyn.cfg:100", "zyn.cfg", -1},
        {"zyn.cfg;zyn.cfg:100", "zyn.cfg", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.list) + " " + row.name);
        setenv("AL_ZYNFSMAX", row.list, 1);
        EXPECT_EQ(ZynFileSizeLimit(row.name), row.limit);
    }

    setenv("AL_ZYNFSMAX", "zyn.cfg:100;zyn.sdb:400000", 1);
    writeStoreFile("zyn.cfg", "");
    ZynFile* file = ZynFileOpen("zyn.cfg", 2);
    ASSERT_NE(file, nullptr);
    char data[120] = {};
    EXPECT_EQ(ZynFileWrite(file, data, 120), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorFileWrite);
    EXPECT_EQ(ZynFileWrite(file, data, 100), 100);
    EXPECT_EQ(ZynFileWrite(file, data, 1), -1);
    EXPECT_EQ(ZynFileClose(file), 0);
}

TEST_F(ZynFileTest, RewriteAndCloseLeavesAnEmptyPayload)
{
    writeStoreFile("zyn.sdb", "old contents");
    ZynFile* file = ZynFileOpen("zyn.sdb", 2);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, 12u) << "as read";
    EXPECT_EQ(file->payloadSize, 0u);
    EXPECT_EQ(ZynFileClose(file), 0);
    const Bytes bytes = readFile("zyn.sdb");
    ASSERT_EQ(bytes.size(), 24u) << "the file keeps its length";
    EXPECT_EQ(std::memcmp(bytes.data(), "ZYSB", 4), 0);
    EXPECT_NE(Get32(bytes.data() + 4), 0u) << "the time of the write";
    EXPECT_EQ(Get32(bytes.data() + 8), 0u);
}

TEST_F(ZynFileTest, SeekReadWriteTruncateWithinThePayload)
{
    writeStoreFile("zyn.cfg", "hello world");
    ZynFile* file = ZynFileOpen("zyn.cfg", 3);
    ASSERT_NE(file, nullptr);
    char buffer[32] = {};
    EXPECT_EQ(ZynFileRead(file, buffer, sizeof buffer), 11) << "cut at the payload end";
    EXPECT_STREQ(buffer, "hello world");

    struct Row {
        const char* name;
        int64_t offset;
        int whence;
        int64_t result;
        uint32_t error;
    } rows[] = {
        {"from the start", 6, 0, 6, 0},
        {"from the position", -2, 1, 4, 0},
        {"from the end", -5, 2, 6, 0},
        {"to the end", 0, 2, 11, 0},
        {"bad whence", 0, 3, -1, kZynErrorFileWhence},
        {"before the start", -1, 0, -1, kZynErrorFileSeekRange},
        {"beyond the payload", 1, 2, -1, kZynErrorFileSeekRange},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ZynSetError(0);
        EXPECT_EQ(ZynFileSeek(file, row.offset, row.whence), row.result);
        EXPECT_EQ(ZynGetError(), row.error);
    }

    ASSERT_EQ(ZynFileSeek(file, 6, 0), 6);
    EXPECT_EQ(ZynFileWrite(file, "there, you", 10), 10);
    EXPECT_EQ(file->payloadSize, 16u);
    EXPECT_EQ(ZynFileTruncate(file, 17), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorFileTruncate);
    EXPECT_EQ(ZynFileTruncate(file, 12), 0);
    EXPECT_EQ(file->position, 12);
    EXPECT_EQ(ZynFileWrite(file, "!", 1), 1) << "writes at the cut";
    EXPECT_EQ(ZynFileClose(file), 0);

    const Bytes bytes = readFile("zyn.cfg");
    EXPECT_EQ(bytes.size(), 28u) << "the platform file keeps its length";
    EXPECT_EQ(Get32(bytes.data() + 8), 13u);
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 25), "hello there,!");
}

TEST_F(ZynFileTest, ReadOnlyFilesRefuseChanges)
{
    writeStoreFile("zyn.cfg", "abc");
    ZynFile* file = ZynFileOpen("zyn.cfg", 1);
    ASSERT_NE(file, nullptr);
    ZynFile* reader = ZynFileOpen("zyn.cfg", 1);
    EXPECT_NE(reader, nullptr) << "readers share the file";
    EXPECT_EQ(ZynFileOpen("zyn.cfg", 3), nullptr) << "a writer does not";
    EXPECT_EQ(ZynFileWrite(file, "x", 1), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorFileReadOnly);
    EXPECT_EQ(ZynFileTruncate(file, 0), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorFileReadOnly);
    EXPECT_EQ(ZynFileClose(reader), 0);
    EXPECT_EQ(ZynFileClose(file), 0);
    EXPECT_EQ(readFile("zyn.cfg"), StoreFile(Bytes{'a', 'b', 'c'})) << "a reader leaves the header alone";
}

TEST_F(ZynFileTest, HeaderPromisingMoreThanTheFileHoldsReadsWhatIsThere)
{
    Bytes bytes = StoreFile(Bytes{'a', 'b', 'c', 'd', 'e'});
    zyn::test::Put32(bytes, 8, 1000);
    writeFile("zyn.cfg", bytes);
    ZynFile* file = ZynFileOpen("zyn.cfg", 1);
    ASSERT_NE(file, nullptr);
    char buffer[100];
    EXPECT_EQ(ZynFileRead(file, buffer, sizeof buffer), 5);
    EXPECT_EQ(ZynFileClose(file), 0);
}

TEST_F(ZynFileTest, ReferenceForwardsWhileOpenAndClosesAtLastRelease)
{
    writeStoreFile("zyn.cfg", "abc");
    ZynFileRef* ref = ZynFileRef_New("zyn.cfg");
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->self, ref);
    EXPECT_STREQ(ref->name(ref), "zyn.cfg");
    EXPECT_EQ(ref->spare(ref), 0u);

    char buffer[4] = {};
    struct Row {
        const char* name;
        int64_t result;
    } notOpen[] = {
        {"close", ref->close(ref)},
        {"seek", ref->seek(ref, 0, 0)},
        {"read", ref->read(ref, buffer, 1)},
        {"write", ref->write(ref, buffer, 1)},
        {"truncate", ref->truncate(ref, 0)},
    };
    for (const Row& row : notOpen) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result, -1);
    }
    EXPECT_EQ(ZynGetError(), kZynErrorRefNotOpen);

    ASSERT_EQ(ref->open(ref, 3), 0);
    EXPECT_EQ(ref->open(ref, 1), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorRefOpen);
    EXPECT_EQ(ref->read(ref, buffer, 3), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(ref->truncate(ref, 1), 0);
    EXPECT_EQ(ref->truncate(ref, 0), 0) << "the position follows the cut";

    const uint32_t held = Get32(ZynGlobals().store + kZynStoreBudgetOffset);
    ref->addRef(ref);
    ref->release(ref);
    EXPECT_EQ(Get32(ZynGlobals().store + kZynStoreBudgetOffset), held) << "still alive";
    EXPECT_EQ(ref->refCount, 1u);
    ref->release(ref);  // closes the file, which writes its header
    EXPECT_EQ(Get32(readFile("zyn.cfg").data() + 8), 0u);
    EXPECT_EQ(Get32(ZynGlobals().store + kZynStoreBudgetOffset), 0u) << "all given back";
}

// With the heap budget held down to `room` bytes, each step that finds no
// memory must give back what the steps before it took.
TEST_F(ZynFileTest, NoMemoryAtAnyStepLeavesTheBudgetAsItWas)
{
    writeStoreFile("zyn.cfg", "abc");
    for (uint32_t room = 0;; room += 4) {
        SCOPED_TRACE(room);
        ASSERT_LT(room, 1024u);
        void* held = ZynAlloc(kZynAllocBudget - room);
        ASSERT_NE(held, nullptr);
        ZynFileRef* ref = ZynFileRef_New("zyn.cfg");
        const bool opened = ref && ref->open(ref, 1) == 0;
        if (ref)
            ref->release(ref);
        ZynFree(held);
        EXPECT_EQ(Get32(ZynGlobals().store + kZynStoreBudgetOffset), 0u);
        if (opened)
            break;
        EXPECT_EQ(ZynGetError(), kZynErrorNoMemory);
    }
}

}  // namespace
