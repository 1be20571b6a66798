// Tests of the handle streams: pipes, memory views, growable memory, file streams over drive-letter paths, the pump.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "tova/libsk/sk_stream.h"
#include "tova/libtova/testing/tova_test_clock.h"
#include "tova/libtova/testing/tova_test_tcp.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// ---- File procedures over the platform layer (kernel paths such as "/C|/tmp/x") ----------

// Temporaries, renames and removals stay in the test folders: a stream that
// took a device such as the full disk below for a file to write anew must
// neither litter its folder nor replace it.
bool InTestFolder(const char* name) { return std::strncmp(name, "/C|/tmp/sk_stream_", 18) == 0; }

int32_t PlatOpen(TStreamFile*, const char* name, uint32_t flags)
{
    if (!InTestFolder(name) && std::strstr(name, kStreamFile_TemporarySuffix))
        return -1;
    const bool write = flags & TOVA_STREAMFILE_WRITE;
    const plat::FileAccess access = write ? ((flags & TOVA_STREAMFILE_READ) ? plat::FileAccess::ReadWrite
                                                                            : plat::FileAccess::Write)
                                          : plat::FileAccess::Read;
    return plat::FileOpen(name, access, write ? plat::FileCreation::OpenAlways : plat::FileCreation::OpenExisting);
}
void PlatClose(TStreamFile* f) { plat::FileClose(f->fDescriptor); }
int32_t PlatRead(TStreamFile* f, void* b, int32_t n) { return int32_t(plat::FileRead(f->fDescriptor, b, size_t(n))); }
int32_t PlatWrite(TStreamFile* f, const void* d, int32_t n)
{
    return int32_t(plat::FileWrite(f->fDescriptor, d, size_t(n)));
}
int32_t PlatSeek(TStreamFile* f, int32_t off, int32_t whence)
{
    const plat::SeekOrigin o = whence == 1 ? plat::SeekOrigin::Current
                               : whence == 2 ? plat::SeekOrigin::End
                                             : plat::SeekOrigin::Begin;
    return int32_t(plat::FileSeek(f->fDescriptor, off, o));
}

int32_t PlatRename(TStreamFile*, const char* from, const char* to)
{
    return InTestFolder(from) && InTestFolder(to) && plat::FileRename(from, to) ? 0 : -1;
}
int32_t PlatDelete(TStreamFile*, const char* name) { return InTestFolder(name) && plat::FileDelete(name) ? 0 : -1; }
// A disk with room for as many bytes as the record's user value says.
int32_t RoomWrite(TStreamFile* f, const void* d, int32_t n)
{
    if (f->fUser < n)
        return -1;
    f->fUser -= n;
    return PlatWrite(f, d, n);
}

constexpr TStreamFileProcs kPlatProcs = {PlatOpen, PlatClose, PlatRead, PlatWrite, PlatSeek, PlatRename, PlatDelete};
constexpr TStreamFileProcs kRoomProcs = {PlatOpen, PlatClose, PlatRead, RoomWrite, PlatSeek, PlatRename, PlatDelete};
constexpr uint32_t kWriteAnew = TOVA_STREAMFILE_WRITE | uint32_t(TOVA_FILE_MODE_CREATE | TOVA_FILE_MODE_TRUNCATE);

class StreamTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        PipeStreamClass_Initialize(&fPipeClass);
        MemoryStreamClass_Initialize(&fViewClass);
        GrowMemoryStreamClass_Initialize(&fGrowClass);
        FileStreamClass_Initialize(&fFileClass);
        char dir[] = "/tmp/sk_stream_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        fDir = dir;
    }
    void TearDown() override
    {
        for (const std::string& name : fMade)
            unlink(name.c_str());
        rmdir(fDir.c_str());
        TovaTankTest::TearDown();
    }
    // The kernel path of a file in the test folder, and its native name.
    std::string KernelPath(const std::string& name)
    {
        fMade.push_back(fDir + "/" + name);
        return "/C|" + fDir + "/" + name;
    }
    std::string Native(const std::string& name) { return fDir + "/" + name; }
    std::vector<std::string> Folder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(fDir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    THStream OpenFile(const std::string& name, uint32_t flags, const TStreamFileProcs* procs = &kPlatProcs,
                      intptr_t user = 0)
    {
        const THStream h = THStream_NewEmbeddedFileStream(&fFileClass, procs, user);
        EXPECT_TRUE(h);
        EXPECT_TRUE(THStream_OpenEmbeddedFile(h, KernelPath(name).c_str(), flags));
        return h;
    }

    TStreamClass fPipeClass, fViewClass, fGrowClass, fFileClass;
    std::string fDir;
    std::vector<std::string> fMade;
};

// A seek of the read side (side 1) or the write side (0) and what it must
// answer, with the position it must leave.
struct SeekRow {
    const char* name;
    int32_t side, offset, whence, result, position;
};

template <size_t N>
void ExpectSeeks(THStream h, const SeekRow (&rows)[N])
{
    for (const SeekRow& r : rows) {
        SCOPED_TRACE(r.name);
        int32_t at = -1;
        const int32_t code = r.side ? THStream_SeekRead(h, r.offset, r.whence, &at)
                                    : THStream_SeekWrite(h, r.offset, r.whence, &at);
        EXPECT_EQ(code, r.result);
        EXPECT_EQ(at, r.position);
    }
}

std::string Bytes(int32_t n)
{
    std::string s(size_t(n), '\0');
    for (int32_t i = 0; i < n; ++i)
        s[size_t(i)] = char('a' + i % 23);
    return s;
}

// ---- Pipe --------------------------------------------------------------------------------

TEST_F(StreamTest, PipeHoldsOneByteLessThanItsBufferAndResetsWhenEmptied)
{
    const THStream h = THStream_NewPipe(&fPipeClass, 100);
    ASSERT_TRUE(h);
    EXPECT_EQ(THStream_Flags(h), 0x77u);
    const std::string data = Bytes(120);
    int32_t n = -1;
    EXPECT_EQ(THStream_Write(h, data.data(), 120, tova_false, &n), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(n, 99);
    EXPECT_EQ(THStream_Available(h), 99);

    char out[200];
    EXPECT_EQ(THStream_Read(h, out, 40, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(n, 40);
    EXPECT_EQ(std::string(out, 40), data.substr(0, 40));
    EXPECT_EQ(THStream_Read(h, out, 100, &n), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(n, 59);
    EXPECT_EQ(std::string(out, 59), data.substr(40, 59));
    EXPECT_EQ(THStream_ReadOffset(h), 99);

    // Emptied: the whole capacity is free at once, at the buffer's start.
    void* address = nullptr;
    int32_t length = 0;
    tova_bool complete = tova_true;
    EXPECT_EQ(THStream_LockWriteBuffer(h, &address, &length, &complete), TOVA_STREAM_E_OK);
    EXPECT_EQ(length, 99);
    EXPECT_FALSE(complete);
    THStream_UnlockWriteBuffer(h, tova_false, 0, 0);

    // The last piece completes the pipe; later writes take nothing.
    EXPECT_EQ(THStream_Write(h, "xyz", 3, tova_true, &n), TOVA_STREAM_E_OK);
    EXPECT_TRUE(THStream_IsComplete(h));
    EXPECT_EQ(THStream_Write(h, "q", 1, tova_false, &n), TOVA_STREAM_E_END);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(THStream_WriteOffset(h), 102);
    THStream_Delete(h);
}

TEST_F(StreamTest, PipeCompactsForAWriteThatDoesNotFitAndForAWriteLockBelowAQuarter)
{
    const THStream h = THStream_NewPipe(&fPipeClass, 100);
    ASSERT_TRUE(h);
    const std::string data = Bytes(90);
    int32_t n = 0;
    THStream_Write(h, data.data(), 90, tova_false, &n);
    char out[90];
    THStream_Read(h, out, 10, &n);

    // 9 free at the end, below the quarter (25): the lock moves the 80 bytes to the start.
    void* address = nullptr;
    int32_t length = 0;
    EXPECT_EQ(THStream_LockWriteBuffer(h, &address, &length, nullptr), TOVA_STREAM_E_OK);
    EXPECT_EQ(length, 19);
    std::memcpy(address, "0123456789", 10);
    THStream_UnlockWriteBuffer(h, tova_true, 0, 10);
    int32_t at = 0;
    EXPECT_EQ(THStream_SeekWrite(h, 10, 1, &at), TOVA_STREAM_E_OK);
    EXPECT_EQ(at, 100);

    // A read lock shows the data in place; a seek consumes it.
    tova_bool complete = tova_true;
    EXPECT_EQ(THStream_LockReadBuffer(h, &address, &length, &complete), TOVA_STREAM_E_OK);
    EXPECT_EQ(length, 90);
    EXPECT_EQ(std::string(static_cast<char*>(address), 80), data.substr(10));
    EXPECT_EQ(std::string(static_cast<char*>(address) + 80, 10), "0123456789");
    THStream_UnlockReadBuffer(h);

    // A write that does not fit after the data compacts before measuring.
    EXPECT_EQ(THStream_SeekRead(h, 85, 1, &at), TOVA_STREAM_E_OK);
    EXPECT_EQ(THStream_Write(h, data.data(), 90, tova_false, &n), TOVA_STREAM_E_OK);  // 94 free once compacted
    EXPECT_EQ(n, 90);
    EXPECT_EQ(THStream_Available(h), 95);
    THStream_Delete(h);
}

TEST_F(StreamTest, PipeSeekCases)
{
    const THStream h = THStream_NewPipe(&fPipeClass, 16);
    ASSERT_TRUE(h);
    int32_t n = 0;
    THStream_Write(h, "abcd", 4, tova_false, &n);
    const SeekRow rows[] = {
        {"read side by 0", 1, 0, 1, TOVA_STREAM_E_OK, 0},
        {"read side from the start", 1, 2, 0, TOVA_STREAM_E_NOTSUPPORTED, 0},
        {"read side from the end", 1, 2, 2, TOVA_STREAM_E_NOTSUPPORTED, 0},
        {"read side backwards", 1, -1, 1, TOVA_STREAM_E_NOTSUPPORTED, 0},
        {"read side by 10 with 4 buffered", 1, 10, 1, TOVA_STREAM_E_PARTIAL, 4},
        {"write side by 5", 0, 5, 1, TOVA_STREAM_E_OK, 9},
        {"write side past the capacity", 0, 20, 1, TOVA_STREAM_E_PARTIAL, 19},
    };
    ExpectSeeks(h, rows);
    TovaClearDebugText();
    int32_t at = 0;
    EXPECT_EQ(THStream_SeekRead(h, 1, 3, &at), TOVA_STREAM_E_FAILED);
    EXPECT_NE(TovaDebugText().find("THStream_Seek : illegal type 3"), std::string::npos);
    EXPECT_EQ(THStream_SetReadBufferSize(h, 10), TOVA_STREAM_E_NOTSUPPORTED);
    THStream_Delete(h);
}

TEST_F(StreamTest, APipeWhoseBufferIsReleasedHoldsNothing)
{
    const THStream h = THStream_NewPipe(&fPipeClass, 16);
    ASSERT_TRUE(h);
    int32_t n = 0;
    THStream_Write(h, "abcd", 4, tova_false, &n);
    THStream_PipeRelease(h);
    // The bytes went with the buffer: nothing is read, committed or counted.
    char out[8];
    n = -1;
    EXPECT_EQ(THStream_Read(h, out, 4, &n), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(THStream_Available(h), 0);
    int32_t at = 0;
    EXPECT_EQ(THStream_SeekWrite(h, 3, 1, &at), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(THStream_Available(h), 0);
    EXPECT_EQ(THStream_Write(h, "x", 1, tova_false, &n), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(n, 0);
    // A new buffer makes it a pipe again.
    ASSERT_TRUE(THStream_PipeAllocate(h, 16));
    EXPECT_EQ(THStream_Write(h, "xyz", 3, tova_false, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(THStream_Read(h, out, 8, &n), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(std::string(out, size_t(n)), "xyz");
    THStream_Delete(h);
}

TEST_F(StreamTest, PipeOutOfMemoryGivesNil)
{
    THStream h = tova_handle_nil;
    TovaFailEachAllocation([&] { return bool(h = THStream_NewPipe(&fPipeClass, 64)); }, [] {});
    THStream_Delete(h);
}

// ---- Memory view and growable memory -------------------------------------------------------

TEST_F(StreamTest, MemoryViewReadsSomeoneElsesMemory)
{
    const THStream h = THStream_New(&fViewClass, sizeof(TMemoryStream), TMemoryStream_Initialize);
    ASSERT_TRUE(h);
    char out[16];
    int32_t n = -1;
    THStream_AttachMemory(h, "", 0, 0);
    EXPECT_EQ(THStream_Read(h, out, 5, &n), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(n, 0);

    const char text[] = "0123456789";
    THStream_AttachMemory(h, text, 10, 8);
    EXPECT_TRUE(THStream_IsComplete(h));
    EXPECT_EQ(THStream_Available(h), 8);
    EXPECT_EQ(THStream_Read(h, out, 3, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(std::string(out, 3), "012");
    void* address = nullptr;
    int32_t length = 0;
    EXPECT_EQ(THStream_LockReadBuffer(h, &address, &length, nullptr), TOVA_STREAM_E_OK);
    EXPECT_EQ(address, text + 3);
    EXPECT_EQ(length, 5);
    THStream_UnlockReadBuffer(h);
    EXPECT_EQ(THStream_LockWriteBuffer(h, &address, &length, nullptr), TOVA_STREAM_E_NOTSUPPORTED);
    EXPECT_EQ(THStream_Write(h, "x", 1, tova_false, &n), TOVA_STREAM_E_NOTSUPPORTED);
    int32_t at = 0;
    EXPECT_EQ(THStream_SeekRead(h, 2, 1, &at), TOVA_STREAM_E_OK);
    EXPECT_EQ(at, 5);
    EXPECT_EQ(THStream_SeekRead(h, 9, 1, &at), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(at, 8);
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(THStream_SeekRead(h, 0, 0, &at), TOVA_STREAM_E_FAILED);
        EXPECT_EQ(THStream_SeekRead(h, -1, 1, &at), TOVA_STREAM_E_PARTIAL);
        EXPECT_EQ(at, 8);
        EXPECT_EQ(asserts.Count(), 2u);
        THStream_AttachMemory(h, text, 4, 6);
        EXPECT_TRUE(asserts.Saw("in_wpos <= in_buflen"));
        EXPECT_EQ(THStream_Available(h), 4);
    }
    // A negative length is no data, not a length that reads backwards.
    THStream_AttachMemory(h, text, 10, -3);
    EXPECT_EQ(THStream_Available(h), 0);
    EXPECT_EQ(THStream_LockReadBuffer(h, &address, &length, nullptr), TOVA_STREAM_E_OK);
    EXPECT_EQ(length, 0);
    THStream_UnlockReadBuffer(h);
    THStream_Delete(h);
}

TEST_F(StreamTest, GrowableMemoryGrowsInWholeStepsAndClampsSeeks)
{
    const THStream h = THStream_New(&fGrowClass, sizeof(TGrowMemoryStream), TGrowMemoryStream_Initialize);
    ASSERT_TRUE(h);
    const std::string data = Bytes(600);
    int32_t n = 0;
    EXPECT_EQ(THStream_Write(h, data.data(), 600, tova_false, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(n, 600);
    // Two steps of 504 were asked for; the capacity is what the tank then gave.
    TStream* s = THStream_Lock(h);
    const auto* g = reinterpret_cast<const TGrowMemoryStream*>(s);
    const int32_t capacity = g->fCapacity;
    EXPECT_EQ(capacity, tova_std_vhandle_size(g->fBuffer));
    THStream_Unlock(h);
    EXPECT_GE(capacity, 1008);
    EXPECT_LT(capacity, 1512);

    const SeekRow rows[] = {
        {"read from the start", 1, 100, 0, TOVA_STREAM_E_OK, 100},
        {"read onwards", 1, 50, 1, TOVA_STREAM_E_OK, 150},
        {"read from the written end", 1, -10, 2, TOVA_STREAM_E_OK, 590},
        {"read past the written end", 1, 20, 1, TOVA_STREAM_E_PARTIAL, 600},
        {"read before the start", 1, -1, 0, TOVA_STREAM_E_FAILED, 600},
        {"write past the capacity", 0, 2000, 0, TOVA_STREAM_E_PARTIAL, capacity},
        {"write back", 0, 600 - capacity, 1, TOVA_STREAM_E_OK, 600},
        {"write before the start", 0, -700, 2, TOVA_STREAM_E_FAILED, 600},
    };
    ExpectSeeks(h, rows);
    char out[8];
    THStream_SeekRead(h, 5, 0, nullptr);
    EXPECT_EQ(THStream_Read(h, out, 8, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(std::string(out, 8), data.substr(5, 8));
    EXPECT_EQ(THStream_SetReadBufferSize(h, 10), TOVA_STREAM_E_NOTSUPPORTED);
    EXPECT_EQ(THStream_Write(h, "", 0, tova_true, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(THStream_Write(h, "x", 1, tova_false, &n), TOVA_STREAM_E_END);
    THStream_Delete(h);

    // A grow step no block can hold is no reason to wrap: nothing is had, and
    // a step that fits works again.
    const THStream huge = THStream_New(&fGrowClass, sizeof(TGrowMemoryStream), TGrowMemoryStream_Initialize);
    ASSERT_TRUE(huge);
    EXPECT_EQ(THStream_SetWriteBufferSize(huge, INT32_MAX), TOVA_STREAM_E_OK);
    void* address = nullptr;
    int32_t length = -1;
    EXPECT_EQ(THStream_LockWriteBuffer(huge, &address, &length, nullptr), TOVA_STREAM_E_NOMEM);
    EXPECT_EQ(THStream_Write(huge, data.data(), 10, tova_false, &n), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(THStream_SetWriteBufferSize(huge, kGrowMemoryStream_Step), TOVA_STREAM_E_OK);
    EXPECT_EQ(THStream_Write(huge, data.data(), 10, tova_false, &n), TOVA_STREAM_E_OK);
    THStream_Delete(huge);

    // Offsets handed to an attach that lie outside the block are brought into
    // it: nothing is read or lent from beyond its end.
    struct Attach {
        const char* name;
        int32_t readOff, writeOff, available;
    } attaches[] = {
        {"offsets inside", 2, 6, 4},
        {"write offset past the block", 0, 1000, 1000},
        {"read offset past the write offset", 12, 4, 0},
        {"negative offsets", -5, -1, 0},
    };
    for (const Attach& a : attaches) {
        SCOPED_TRACE(a.name);
        const THStream h3 = THStream_New(&fGrowClass, sizeof(TGrowMemoryStream), TGrowMemoryStream_Initialize);
        ASSERT_TRUE(h3);
        const tova_vhandle block = tova_std_vhandle_alloc(16);
        ASSERT_TRUE(block);
        const int32_t size = tova_std_vhandle_size(block);
        TovaExpectAsserts asserts;
        EXPECT_TRUE(THStream_AttachGrowMemory(h3, block, a.readOff, a.writeOff, tova_true));
        EXPECT_EQ(asserts.Count() == 0, a.readOff >= 0 && a.readOff <= a.writeOff && a.writeOff <= size);
        const int32_t available = std::min(a.available, size);
        EXPECT_EQ(THStream_Available(h3), available);
        void* lent = nullptr;
        EXPECT_EQ(THStream_LockReadBuffer(h3, &lent, &length, nullptr), TOVA_STREAM_E_OK);
        EXPECT_EQ(length, available);
        THStream_UnlockReadBuffer(h3);
        EXPECT_LE(THStream_WriteOffset(h3), size);
        EXPECT_GE(THStream_ReadOffset(h3), 0);
        THStream_Delete(h3);
    }

    // A block already there grows by whole steps too, keeping what it held.
    const THStream more = THStream_New(&fGrowClass, sizeof(TGrowMemoryStream), TGrowMemoryStream_Initialize);
    ASSERT_TRUE(more);
    EXPECT_EQ(THStream_Write(more, data.data(), 300, tova_false, &n), TOVA_STREAM_E_OK);
    const int32_t before = reinterpret_cast<const TGrowMemoryStream*>(THStream_Lock(more))->fCapacity;
    THStream_Unlock(more);
    EXPECT_EQ(THStream_Write(more, data.data() + 300, 300, tova_false, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(n, 300);
    const auto* grown = reinterpret_cast<const TGrowMemoryStream*>(THStream_Lock(more));
    EXPECT_GE(grown->fCapacity, before + 504);
    EXPECT_EQ(grown->fCapacity, tova_std_vhandle_size(grown->fBuffer));
    THStream_Unlock(more);
    char back[600];
    EXPECT_EQ(THStream_Read(more, back, 600, &n), TOVA_STREAM_E_OK);
    EXPECT_TRUE(std::string(back, 600) == data);
    THStream_Delete(more);

    // One byte over a step still gets a whole second step.
    const THStream g2 = THStream_New(&fGrowClass, sizeof(TGrowMemoryStream), TGrowMemoryStream_Initialize);
    ASSERT_TRUE(g2);
    EXPECT_EQ(THStream_Write(g2, data.data(), 505, tova_true, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(n, 505);
    EXPECT_TRUE(THStream_IsComplete(g2));
    THStream_Delete(g2);
}

// ---- Socket stream ---------------------------------------------------------------------------

// A write lock on a full growable stream that cannot grow answers 1 and
// lends nothing: its caller, as the mail code does, unlocks only after 0 or
// 2, and the stream's block must still be free to grow and to go.
TEST_F(StreamTest, AGrowableStreamThatCannotGrowLendsNothing)
{
    const THStream h = THStream_New(&fGrowClass, sizeof(TGrowMemoryStream), TGrowMemoryStream_Initialize);
    ASSERT_TRUE(h);
    int32_t n = 0;
    const std::string first = Bytes(600);
    ASSERT_EQ(THStream_Write(h, first.data(), 600, tova_false, &n), TOVA_STREAM_E_OK);
    TStream* s = THStream_Lock(h);
    const int32_t capacity = reinterpret_cast<const TGrowMemoryStream*>(s)->fCapacity;
    THStream_Unlock(h);
    const std::string rest(size_t(capacity - 600), 'r');
    ASSERT_EQ(THStream_Write(h, rest.data(), int32_t(rest.size()), tova_false, &n), TOVA_STREAM_E_OK);
    // A step past the largest block: no growth is to be had.
    ASSERT_EQ(THStream_SetWriteBufferSize(h, INT32_MAX), TOVA_STREAM_E_OK);
    void* address = nullptr;
    int32_t room = -1;
    tova_bool complete = tova_false;
    EXPECT_EQ(THStream_LockWriteBuffer(h, &address, &room, &complete), TOVA_STREAM_E_NOMEM);
    EXPECT_EQ(room, 0);
    // With a step that fits again the stream grows and lends its new room.
    ASSERT_EQ(THStream_SetWriteBufferSize(h, kGrowMemoryStream_Step), TOVA_STREAM_E_OK);
    ASSERT_EQ(THStream_Write(h, "x", 1, tova_false, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(THStream_LockWriteBuffer(h, &address, &room, &complete), TOVA_STREAM_E_OK);
    EXPECT_GT(room, 0);
    THStream_UnlockWriteBuffer(h, tova_false, 0, 0);
    THStream_Delete(h);
}

TEST_F(StreamTest, SocketStreamMapsThePeersAnswers)
{
    TStreamClass cls;
    TCPStreamClass_Initialize(&cls);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fcntl(pair[0], F_SETFL, O_NONBLOCK);
    const THStream h = THStream_New(&cls, sizeof(TTCPStream), TTCPStream_Initialize);
    ASSERT_TRUE(h);
    TTCPStream_Attach(reinterpret_cast<TTCPStream*>(THStream_Lock(h)), pair[0], tova_false);
    THStream_Unlock(h);
    EXPECT_EQ(THStream_Flags(h) & 0x3u, 0x3u);
    char out[8];
    int32_t n = -1;
    EXPECT_EQ(THStream_Read(h, out, 8, &n), TOVA_STREAM_E_SLEEPING);  // nothing there yet
    EXPECT_EQ(THStream_Write(h, "ping", 4, tova_false, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(n, 4);
    ASSERT_EQ(read(pair[1], out, 8), 4);
    ASSERT_EQ(write(pair[1], "pong", 4), 4);
    EXPECT_EQ(THStream_Read(h, out, 8, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(std::string(out, size_t(n)), "pong");
    close(pair[1]);
    EXPECT_EQ(THStream_Read(h, out, 8, &n), TOVA_STREAM_E_END);
    EXPECT_EQ(THStream_Available(h), TOVA_STREAM_E_NOTSUPPORTED);
    close(pair[0]);
    // A descriptor that no longer works fails the stream for both directions.
    EXPECT_EQ(THStream_Read(h, out, 8, &n), TOVA_STREAM_E_FAILED);
    EXPECT_EQ(THStream_Flags(h) & 0x3u, 0u);
    THStream_Delete(h);

    // An opened socket is the stream's own and closes with it.
    const int before = TovaTestTCP::OpenSockets();
    const THStream own = THStream_New(&cls, sizeof(TTCPStream), TTCPStream_Initialize);
    ASSERT_TRUE(TTCPStream_Open(reinterpret_cast<TTCPStream*>(THStream_Lock(own)), nullptr));
    THStream_Unlock(own);
    EXPECT_EQ(TovaTestTCP::OpenSockets(), before + 1);
    THStream_Delete(own);
    EXPECT_EQ(TovaTestTCP::OpenSockets(), before);
    {
        TovaExpectAsserts asserts;
        TTCPStream bare;
        TTCPStream_Initialize(&bare, &cls);
        TTCPStream_Attach(&bare, -1, tova_false);
        EXPECT_TRUE(asserts.Saw("in_desc != -1"));
        EXPECT_EQ(bare.fBase.fFlags, 0u);
    }
}

// ---- File streams ----------------------------------------------------------------------------

TEST_F(StreamTest, FileStreamWritesAndReadsThroughDriveLetterPaths)
{
    const std::string data = Bytes(10000);
    {
        const THStream w = OpenFile("ten.bin", TOVA_STREAMFILE_WRITE);
        EXPECT_EQ(THStream_Flags(w) & 0x3u, 0x2u);
        int32_t n = 0;
        EXPECT_EQ(THStream_Write(w, data.data(), 6000, tova_false, &n), TOVA_STREAM_E_OK);
        // A lent write buffer is zeroed and committed at the write offset plus its offset.
        void* address = nullptr;
        int32_t length = 0;
        tova_bool complete = tova_true;
        EXPECT_EQ(THStream_LockWriteBuffer(w, &address, &length, &complete), TOVA_STREAM_E_OK);
        EXPECT_EQ(length, 4096);
        EXPECT_FALSE(complete);
        EXPECT_EQ(static_cast<uint8_t*>(address)[4095], 0);
        EXPECT_EQ(THStream_Write(w, "x", 1, tova_false, &n), TOVA_STREAM_E_PARTIAL);
        std::memcpy(address, data.data() + 6000, 4000);
        EXPECT_EQ(THStream_UnlockWriteBuffer(w, tova_true, 0, 4000), TOVA_STREAM_E_OK);
        EXPECT_EQ(THStream_WriteOffset(w), 6000);
        // A whole buffer may be committed; a range past it is refused.
        EXPECT_EQ(THStream_LockWriteBuffer(w, &address, &length, &complete), TOVA_STREAM_E_OK);
        EXPECT_EQ(static_cast<uint8_t*>(address)[0], 0);  // zeroed again
        std::memcpy(address, data.data() + 6000, 4000);
        EXPECT_EQ(THStream_UnlockWriteBuffer(w, tova_true, length - 3999, 4000), TOVA_STREAM_E_FAILED);
        EXPECT_EQ(THStream_LockWriteBuffer(w, &address, &length, &complete), TOVA_STREAM_E_OK);
        int32_t at = 0;
        EXPECT_EQ(THStream_SeekWrite(w, 6000 - (length - 4000), 0, &at), TOVA_STREAM_E_OK);
        EXPECT_EQ(at, 6000 - (length - 4000));
        std::memcpy(static_cast<uint8_t*>(address) + length - 4000, data.data() + 6000, 4000);
        EXPECT_EQ(THStream_UnlockWriteBuffer(w, tova_true, length - 4000, 4000), TOVA_STREAM_E_OK);
        THStream_Delete(w);
    }
    EXPECT_TRUE(plat::ReadWholeFile(Native("ten.bin")).value_or("") == data);

    const THStream r = OpenFile("ten.bin", TOVA_STREAMFILE_READ);
    EXPECT_EQ(THStream_Available(r), 10000);
    int32_t at = 0;
    EXPECT_EQ(THStream_SeekRead(r, 8000, 0, &at), TOVA_STREAM_E_OK);
    void* address = nullptr;
    int32_t length = 0;
    tova_bool complete = tova_false;
    EXPECT_EQ(THStream_LockReadBuffer(r, &address, &length, &complete), TOVA_STREAM_E_OK);
    EXPECT_EQ(length, 2000);
    EXPECT_TRUE(complete);
    EXPECT_EQ(std::string(static_cast<char*>(address), 2000), data.substr(8000));
    char out[4096];
    int32_t n = 0;
    EXPECT_EQ(THStream_Read(r, out, 10, &n), TOVA_STREAM_E_PARTIAL);  // the buffer is lent out
    EXPECT_EQ(THStream_UnlockReadBuffer(r), TOVA_STREAM_E_OK);
    EXPECT_EQ(THStream_ReadOffset(r), 8000);

    struct Row {
        const char* name;
        int32_t offset, whence, result, position;
    } rows[] = {
        {"back from the current offset", -3000, 1, TOVA_STREAM_E_OK, 5000},
        {"from the end", -100, 2, TOVA_STREAM_E_OK, 9900},
        {"from the start", 0, 0, TOVA_STREAM_E_OK, 0},
        {"before the start", -1, 0, TOVA_STREAM_E_FAILED, 0},
        {"unknown whence", 0, 7, TOVA_STREAM_E_FAILED, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        at = -1;
        EXPECT_EQ(THStream_SeekRead(r, row.offset, row.whence, &at), row.result);
        EXPECT_EQ(THStream_ReadOffset(r), row.position);
    }
    EXPECT_EQ(THStream_SeekWrite(r, 0, 0, &at), TOVA_STREAM_E_NOTSUPPORTED);
    EXPECT_EQ(THStream_Write(r, "x", 1, tova_false, &n), TOVA_STREAM_E_NOTSUPPORTED);

    // An empty file lends an empty, complete buffer; a read of nothing is no end.
    ASSERT_TRUE(plat::WriteWholeFile(Native("empty.bin"), ""));
    const THStream e = OpenFile("empty.bin", TOVA_STREAMFILE_READ);
    complete = tova_false;
    EXPECT_EQ(THStream_LockReadBuffer(e, &address, &length, &complete), TOVA_STREAM_E_OK);
    EXPECT_EQ(length, 0);
    EXPECT_TRUE(complete);
    THStream_UnlockReadBuffer(e);
    EXPECT_EQ(THStream_Read(e, out, 0, &n), TOVA_STREAM_E_OK);
    THStream_Delete(e);

    THStream_SeekRead(r, 9990, 0, nullptr);
    EXPECT_EQ(THStream_Read(r, out, 4096, &n), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(THStream_Read(r, out, 4096, &n), TOVA_STREAM_E_END);
    EXPECT_EQ(THStream_ReadOffset(r), 10000);
    THStream_Delete(r);
}

TEST_F(StreamTest, MissingFileAndFullDiskAreFailures)
{
    const tova_handle pair = FileStreamPair_New(&fFileClass, &kPlatProcs);
    ASSERT_TRUE(pair);
    const std::string missing = KernelPath("missing.bin");
    EXPECT_FALSE(FileStreamPair_Open(pair, missing.data(), int32_t(missing.size()), TOVA_STREAMFILE_READ));
    char out[4];
    int32_t n = 0;
    EXPECT_EQ(THStream_Read(FileStreamPair_Stream(pair), out, 4, &n), TOVA_STREAM_E_NOTSUPPORTED);
    EXPECT_FALSE(plat::FileExists(Native("missing.bin")));

    // The name need not be terminated: the pair copies the given length.
    const std::string full = "/C|/dev/fullXYZ";
    ASSERT_TRUE(FileStreamPair_Open(pair, full.data(), 12, TOVA_STREAMFILE_WRITE));
    const std::string data = Bytes(100);
    EXPECT_EQ(THStream_Write(FileStreamPair_Stream(pair), data.data(), 100, tova_false, &n), TOVA_STREAM_E_FAILED);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(THStream_WriteOffset(FileStreamPair_Stream(pair)), 0);
    FileStreamPair_Close(pair);
    // A closed record answers every transfer with a failure.
    EXPECT_EQ(THStream_Write(FileStreamPair_Stream(pair), data.data(), 1, tova_false, &n), TOVA_STREAM_E_FAILED);
    FileStreamPair_Delete(pair);
}

TEST_F(StreamTest, AFileWrittenAnewIsReplacedOnlyByAWholeWrite)
{
    const std::string data = Bytes(10000);
    ASSERT_TRUE(plat::WriteWholeFile(Native("source.bin"), data));
    ASSERT_TRUE(plat::WriteWholeFile(Native("kept.bin"), "the old contents"));
    const auto copy = [&](const std::string& name, uint32_t flags, intptr_t room) {
        const THStream source = OpenFile("source.bin", TOVA_STREAMFILE_READ);
        const THStream target = OpenFile(name, flags, &kRoomProcs, room);
        TStreamCopier copier;
        EXPECT_TRUE(TStreamCopier_Initialize(&copier));
        EXPECT_TRUE(TStreamPump_SetSource(&copier.fPump, source));
        EXPECT_TRUE(TStreamCopier_SetDestination(&copier, target));
        const int32_t result = TStreamPump_Run(&copier.fPump, -1);
        TStreamCopier_Finalize(&copier);
        // Until the close the old file is there as it was.
        EXPECT_EQ(plat::ReadWholeFile(Native(name)).value_or(""), name == "kept.bin" ? "the old contents" : "");
        THStream_Delete(target);
        THStream_Delete(source);
        return result;
    };
    // The disk fills after the first buffer: the old file stays, and the temporary goes.
    EXPECT_EQ(copy("kept.bin", kWriteAnew, 5000), TOVA_STREAM_E_FAILED);
    EXPECT_EQ(plat::ReadWholeFile(Native("kept.bin")), "the old contents");
    EXPECT_EQ(Folder(), (std::vector<std::string>{"kept.bin", "source.bin"}));
    // A new file that fails is not made at all.
    EXPECT_EQ(copy("new.bin", kWriteAnew, 100), TOVA_STREAM_E_FAILED);
    EXPECT_EQ(Folder(), (std::vector<std::string>{"kept.bin", "source.bin"}));
    // With room the whole copy takes the old file's place.
    EXPECT_EQ(copy("kept.bin", kWriteAnew, 20000), TOVA_STREAM_E_END);
    EXPECT_EQ(plat::ReadWholeFile(Native("kept.bin")), data);
    EXPECT_EQ(Folder(), (std::vector<std::string>{"kept.bin", "source.bin"}));

    // Written in place, a failed write keeps what went before it.
    ASSERT_TRUE(plat::WriteWholeFile(Native("kept.bin"), "the old contents"));
    const THStream inPlace = OpenFile("kept.bin", TOVA_STREAMFILE_READ | TOVA_STREAMFILE_WRITE, &kRoomProcs, 4);
    int32_t n = 0;
    EXPECT_EQ(THStream_Write(inPlace, "THE ", 4, tova_false, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(THStream_Write(inPlace, "NEW", 3, tova_false, &n), TOVA_STREAM_E_FAILED);
    THStream_Delete(inPlace);
    EXPECT_EQ(plat::ReadWholeFile(Native("kept.bin")), "THE old contents");

    // A temporary that cannot be put in place is removed, and a stale one does not stop a write.
    ASSERT_TRUE(plat::WriteWholeFile(Native("kept.bin") + kStreamFile_TemporarySuffix, "stale stale stale"));
    const auto failRename = [](TStreamFile*, const char*, const char*) -> int32_t { return -1; };
    const TStreamFileProcs noRename = {PlatOpen, PlatClose, PlatRead, PlatWrite, PlatSeek, failRename, PlatDelete};
    const THStream stuck = OpenFile("kept.bin", kWriteAnew, &noRename);
    EXPECT_EQ(THStream_Write(stuck, "x", 1, tova_false, &n), TOVA_STREAM_E_OK);
    THStream_Delete(stuck);
    EXPECT_EQ(plat::ReadWholeFile(Native("kept.bin")), "THE old contents");
    EXPECT_EQ(Folder(), (std::vector<std::string>{"kept.bin", "source.bin"}));

    // The kernel's own peers (native paths here) when the slots are empty.
    static constexpr TStreamFileProcs kPeers = {};
    const THStream peers = THStream_NewEmbeddedFileStream(&fFileClass, &kPeers, 0);
    ASSERT_TRUE(THStream_OpenEmbeddedFile(peers, Native("kept.bin").c_str(), kWriteAnew));
    EXPECT_EQ(THStream_Write(peers, "peer", 4, tova_false, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(Folder(), (std::vector<std::string>{"kept.bin", std::string("kept.bin") + kStreamFile_TemporarySuffix,
                                                  "source.bin"}));
    THStream_Delete(peers);
    EXPECT_EQ(plat::ReadWholeFile(Native("kept.bin")), "peer");

    // A write of no bytes is no failure.
    TStreamFile record;
    TStreamFile_Initialize(&record, &kPlatProcs, 0);
    ASSERT_NE(TStreamFile_Open(&record, KernelPath("kept.bin").c_str(), kWriteAnew), -1);
    EXPECT_EQ(TStreamFile_Write(&record, "", 0), 0);
    EXPECT_EQ(TStreamFile_Write(&record, "empty", 5), 5);
    TStreamFile_Close(&record);
    EXPECT_EQ(plat::ReadWholeFile(Native("kept.bin")), "empty");

    // No temporary can be made (a missing folder), or memory runs out: no
    // stream, and nothing left behind.
    const THStream nowhere = THStream_NewEmbeddedFileStream(&fFileClass, &kPlatProcs, 0);
    EXPECT_FALSE(THStream_OpenEmbeddedFile(nowhere, KernelPath("missing/file.bin").c_str(), kWriteAnew));
    THStream_Delete(nowhere);
    TovaFailEachAllocation(
        [&] {
            const THStream h = THStream_NewEmbeddedFileStream(&fFileClass, &kPlatProcs, 0);
            if (!h)
                return false;
            const bool opened = THStream_OpenEmbeddedFile(h, KernelPath("kept.bin").c_str(), kWriteAnew);
            THStream_Delete(h);
            return opened;
        },
        [&] {
            EXPECT_EQ(plat::ReadWholeFile(Native("kept.bin")), "empty");
            EXPECT_EQ(Folder(), (std::vector<std::string>{"kept.bin", "source.bin"}));
        });
}

// A read or write of a negative length moves nothing and reaches no file
// procedure with it: one that takes its length as a size would run past the
// caller's buffer.
TEST_F(StreamTest, ANegativeLengthReachesNoFileProcedure)
{
    static int32_t least = 0;
    least = 0;
    const TStreamFileProcs watched = {
        PlatOpen, PlatClose,
        [](TStreamFile* f, void* b, int32_t n) -> int32_t {
            least = std::min(least, n);
            return n < 0 ? -1 : PlatRead(f, b, n);
        },
        [](TStreamFile* f, const void* d, int32_t n) -> int32_t {
            least = std::min(least, n);
            return n < 0 ? -1 : PlatWrite(f, d, n);
        },
        PlatSeek, PlatRename, PlatDelete};
    ASSERT_TRUE(plat::WriteWholeFile(Native("negative.bin"), "0123456789"));
    const THStream s = OpenFile("negative.bin", TOVA_STREAMFILE_READ | TOVA_STREAMFILE_WRITE, &watched);
    char out[4] = {};
    for (const int32_t length : {-1, -4096, INT32_MIN}) {
        SCOPED_TRACE(length);
        int32_t n = 99;
        EXPECT_EQ(THStream_Read(s, out, length, &n), TOVA_STREAM_E_OK);
        EXPECT_EQ(n, 0);
        n = 99;
        EXPECT_EQ(THStream_Write(s, "x", length, tova_false, &n), TOVA_STREAM_E_OK);
        EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(least, 0);
    EXPECT_EQ(THStream_ReadOffset(s), 0);
    EXPECT_EQ(THStream_WriteOffset(s), 0);
    int32_t n = 0;
    EXPECT_EQ(THStream_Read(s, out, 4, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(std::string(out, 4), "0123");
    THStream_Delete(s);
}

TEST_F(StreamTest, FileRecordSkipsSeeksToWhereItIs)
{
    int seeks = 0;
    static int* counter;
    counter = &seeks;
    static constexpr TStreamFileProcs procs = {
        [](TStreamFile*, const char*, uint32_t) { return 7; }, nullptr,
        [](TStreamFile*, void*, int32_t) { return -1; }, nullptr,
        [](TStreamFile*, int32_t off, int32_t) { ++*counter; return off; }};
    TStreamFile file;
    TStreamFile_Initialize(&file, &procs, 0);
    EXPECT_EQ(TStreamFile_Seek(&file, 0, 0), -1);  // closed
    EXPECT_EQ(TStreamFile_Read(&file, nullptr, 1), -1);
    EXPECT_EQ(TStreamFile_Open(&file, "x", 1), 7);
    EXPECT_EQ(TStreamFile_Seek(&file, 0, 0), 0);
    EXPECT_EQ(TStreamFile_Seek(&file, 0, 1), 0);
    EXPECT_EQ(seeks, 0);
    EXPECT_EQ(TStreamFile_Seek(&file, 12, 0), 12);
    EXPECT_EQ(TStreamFile_Seek(&file, 12, 0), 12);
    EXPECT_EQ(seeks, 1);
    EXPECT_EQ(file.fPosition, 12);
    file.fDescriptor = -1;  // 7 is not a real descriptor: forget it rather than close it
}

// A disk that takes half of each write and then fails it, as the platform's
// write does when the disk fills part way: the file has moved on.
int32_t HalfWrite(TStreamFile* f, const void* d, int32_t n)
{
    PlatWrite(f, d, n / 2);
    return -1;
}

TEST_F(StreamTest, AFailedTransferLeavesNoStalePositionBehind)
{
    // The next transfer at the same offset must seek again: the failed one
    // may have moved the file, and a skipped seek would write or read elsewhere.
    const TStreamFileProcs halfWrite = {PlatOpen, PlatClose, PlatRead, HalfWrite, PlatSeek, PlatRename, PlatDelete};
    ASSERT_TRUE(plat::WriteWholeFile(Native("inplace.bin"), "0123456789"));
    TStreamFile record;
    TStreamFile_Initialize(&record, &halfWrite, 0);
    ASSERT_NE(TStreamFile_Open(&record, KernelPath("inplace.bin").c_str(), TOVA_STREAMFILE_READ | TOVA_STREAMFILE_WRITE),
              -1);
    EXPECT_EQ(TStreamFile_Write(&record, "ABCD", 4), -1);
    char got[4] = {};
    EXPECT_EQ(TStreamFile_Seek(&record, 0, 0), 0);
    EXPECT_EQ(TStreamFile_Read(&record, got, 4), 4);
    EXPECT_EQ(std::string(got, 4), "AB23");
    record.fProcs = &kPlatProcs;  // room again
    EXPECT_EQ(TStreamFile_Seek(&record, 0, 0), 0);
    EXPECT_EQ(TStreamFile_Write(&record, "ABCD", 4), 4);
    TStreamFile_Close(&record);
    EXPECT_EQ(plat::ReadWholeFile(Native("inplace.bin")), "ABCD456789");

    // Through a stream: a write that failed is tried again at its own offset.
    ASSERT_TRUE(plat::WriteWholeFile(Native("inplace.bin"), "0123456789"));
    const THStream s = OpenFile("inplace.bin", TOVA_STREAMFILE_READ | TOVA_STREAMFILE_WRITE, &halfWrite);
    int32_t n = 0;
    EXPECT_EQ(THStream_Write(s, "WXYZ", 4, tova_false, &n), TOVA_STREAM_E_FAILED);
    char out[10] = {};
    EXPECT_EQ(THStream_Read(s, out, 10, &n), TOVA_STREAM_E_OK);
    EXPECT_EQ(std::string(out, 10), "WX23456789");
    TFileStream* f = reinterpret_cast<TFileStream*>(THStream_Lock(s));
    f->fEmbedded.fProcs = &kPlatProcs;
    THStream_Unlock(s);
    EXPECT_EQ(THStream_Write(s, "WXYZ", 4, tova_false, &n), TOVA_STREAM_E_OK);
    THStream_Delete(s);
    EXPECT_EQ(plat::ReadWholeFile(Native("inplace.bin")), "WXYZ456789");
}

TEST_F(StreamTest, FileOffsetsStopAtTheLargestOffsetAStreamCanHold)
{
    // A file that takes and gives whatever is asked: the stream's own offsets
    // are what is tried here, not a disk that large.
    static constexpr TStreamFileProcs procs = {
        [](TStreamFile*, const char*, uint32_t) { return 7; }, [](TStreamFile*) {},
        [](TStreamFile*, void*, int32_t n) { return n; }, [](TStreamFile*, const void*, int32_t n) { return n; },
        [](TStreamFile*, int32_t off, int32_t whence) { return whence == 2 ? INT32_MAX : off; }};
    const THStream h = THStream_NewEmbeddedFileStream(&fFileClass, &procs, 0);
    ASSERT_TRUE(THStream_OpenEmbeddedFile(h, "big", TOVA_STREAMFILE_READ | TOVA_STREAMFILE_WRITE));
    static char bytes[8192];
    struct Row {
        const char* name;
        bool read;        // read side, else write side
        int32_t start;    // the side's offset before
        int32_t length;   // bytes asked for
        int32_t result, count, after;
    } rows[] = {
        {"a write up to the limit", false, INT32_MAX - 5, 5, TOVA_STREAM_E_OK, 5, INT32_MAX},
        {"a write across the limit", false, INT32_MAX - 5, 10, TOVA_STREAM_E_PARTIAL, 5, INT32_MAX},
        {"a write at the limit", false, INT32_MAX, 1, TOVA_STREAM_E_FAILED, 0, INT32_MAX},
        {"a read across the limit", true, INT32_MAX - 3, 10, TOVA_STREAM_E_PARTIAL, 3, INT32_MAX},
        {"a read at the limit", true, INT32_MAX, 10, TOVA_STREAM_E_END, 0, INT32_MAX},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t at = 0, n = -1;
        ASSERT_EQ(row.read ? THStream_SeekRead(h, row.start, 0, &at) : THStream_SeekWrite(h, row.start, 0, &at),
                  TOVA_STREAM_E_OK);
        EXPECT_EQ(row.read ? THStream_Read(h, bytes, row.length, &n)
                           : THStream_Write(h, bytes, row.length, tova_false, &n),
                  row.result);
        EXPECT_EQ(n, row.count);
        EXPECT_EQ(row.read ? THStream_ReadOffset(h) : THStream_WriteOffset(h), row.after);
    }

    // Relative seeks reach either end but not past it, which leaves the offset.
    int32_t at = 0;
    THStream_SeekRead(h, 10, 0, &at);
    EXPECT_EQ(THStream_SeekRead(h, INT32_MAX, 1, &at), TOVA_STREAM_E_FAILED);
    EXPECT_EQ(THStream_SeekRead(h, -11, 1, &at), TOVA_STREAM_E_FAILED);
    EXPECT_EQ(THStream_ReadOffset(h), 10);
    EXPECT_EQ(THStream_SeekRead(h, -10, 1, &at), TOVA_STREAM_E_OK);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(THStream_SeekRead(h, INT32_MAX, 1, &at), TOVA_STREAM_E_OK);
    EXPECT_EQ(at, INT32_MAX);

    // A lent buffer is committed only where every byte of it has an offset.
    void* address = nullptr;
    int32_t length = 0;
    THStream_SeekWrite(h, INT32_MAX - 100, 0, &at);
    ASSERT_EQ(THStream_LockWriteBuffer(h, &address, &length, nullptr), TOVA_STREAM_E_OK);
    EXPECT_EQ(THStream_UnlockWriteBuffer(h, tova_true, 50, 51), TOVA_STREAM_E_FAILED);
    ASSERT_EQ(THStream_LockWriteBuffer(h, &address, &length, nullptr), TOVA_STREAM_E_OK);
    EXPECT_EQ(THStream_UnlockWriteBuffer(h, tova_true, 50, 50), TOVA_STREAM_E_OK);
    // A read lock near the limit lends only the bytes up to it, the last of the file.
    THStream_SeekRead(h, INT32_MAX - 100, 0, &at);
    tova_bool complete = tova_false;
    ASSERT_EQ(THStream_LockReadBuffer(h, &address, &length, &complete), TOVA_STREAM_E_OK);
    EXPECT_EQ(length, 100);
    EXPECT_TRUE(complete);
    THStream_UnlockReadBuffer(h);
    THStream_Delete(h);

    // A record used on its own keeps no position it cannot hold.
    TStreamFile record;
    TStreamFile_Initialize(&record, &procs, 0);
    ASSERT_EQ(TStreamFile_Open(&record, "big", TOVA_STREAMFILE_WRITE), 7);
    EXPECT_EQ(TStreamFile_Seek(&record, INT32_MAX - 1, 0), INT32_MAX - 1);
    EXPECT_EQ(TStreamFile_Write(&record, bytes, 10), 10);
    EXPECT_EQ(record.fPosition, -1);
    TStreamFile_Close(&record);
}

// ---- Stream buffer ---------------------------------------------------------------------------

TEST_F(StreamTest, StreamBufferLendsEachSideOnce)
{
    TStreamBuffer buffer;
    TStreamBuffer_Initialize(&buffer);
    void* address = nullptr;
    EXPECT_EQ(TStreamBuffer_Lock(&buffer, TOVA_STREAM_READ_SIDE, &address), TOVA_STREAM_E_NOTSUPPORTED);
    EXPECT_TRUE(TStreamBuffer_Reserve(&buffer, 100, TOVA_STREAM_READ_SIDE));
    const int32_t first = TStreamBuffer_Size(&buffer, TOVA_STREAM_READ_SIDE);
    EXPECT_GE(first, 100);
    EXPECT_TRUE(TStreamBuffer_Reserve(&buffer, 50, TOVA_STREAM_READ_SIDE));
    EXPECT_EQ(TStreamBuffer_Size(&buffer, TOVA_STREAM_READ_SIDE), first);
    EXPECT_TRUE(TStreamBuffer_Reserve(&buffer, 3000, TOVA_STREAM_READ_SIDE));
    EXPECT_GE(TStreamBuffer_Size(&buffer, TOVA_STREAM_READ_SIDE), 3000);
    EXPECT_EQ(TStreamBuffer_Size(&buffer, TOVA_STREAM_WRITE_SIDE), 0);
    EXPECT_EQ(TStreamBuffer_Address(&buffer, TOVA_STREAM_READ_SIDE, &address), TOVA_STREAM_E_NOTSUPPORTED);
    EXPECT_EQ(TStreamBuffer_Lock(&buffer, TOVA_STREAM_READ_SIDE, &address), TOVA_STREAM_E_OK);
    void* again = nullptr;
    EXPECT_EQ(TStreamBuffer_Lock(&buffer, TOVA_STREAM_READ_SIDE, &again), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(TStreamBuffer_Address(&buffer, TOVA_STREAM_READ_SIDE, &again), TOVA_STREAM_E_OK);
    EXPECT_EQ(again, address);
    EXPECT_TRUE(TStreamBuffer_IsReadBufferLocked(&buffer));
    EXPECT_FALSE(TStreamBuffer_IsWriteBufferLocked(&buffer));
    {
        TovaExpectAsserts asserts;
        TStreamBuffer_Finalize(&buffer);
        EXPECT_TRUE(asserts.Saw("!TStreamBuffer_IsReadBufferLocked(self)"));
    }
}

// ---- Pump and copier -------------------------------------------------------------------------

struct Collector {
    std::string fData;
    int32_t fTake = -1;  // bytes to take per call, -1 for all
    int32_t fCalls = 0;
    bool fSawEnd = false;
    int32_t fAnswer = TOVA_STREAM_E_OK;
    std::vector<int32_t> fBudgets;
};

int32_t Collect(TStreamSink* sink, const void* data, int32_t length, tova_bool atEnd, int32_t budget, int32_t* out)
{
    auto* c = static_cast<Collector*>(sink->fOwner);
    ++c->fCalls;
    c->fBudgets.push_back(budget);
    const int32_t take = c->fTake < 0 ? length : std::min(length, c->fTake);
    c->fData.append(static_cast<const char*>(data), size_t(take));
    c->fSawEnd = c->fSawEnd || atEnd;
    *out = take;
    return c->fAnswer;
}

TEST_F(StreamTest, PumpRunsUntilItsTimeLimitWhileTheSinkTakesNothing)
{
    const THStream pipe = THStream_NewPipe(&fPipeClass, 32);
    int32_t n = 0;
    THStream_Write(pipe, "hello", 5, tova_false, &n);
    TStreamPump pump;
    TStreamPump_Initialize(&pump);
    ASSERT_TRUE(TStreamPump_SetSource(&pump, pipe));
    Collector c;
    c.fTake = 0;
    TStreamSink sink;
    TStreamSink_Initialize(&sink, Collect, &c);
    EXPECT_EQ(TStreamPump_Connect(&pump, &sink), nullptr);
    TovaTestClock::Set(10);
    EXPECT_EQ(TStreamPump_Run(&pump, 100), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(pump.fState, 0u);
    EXPECT_GE(c.fCalls, 4);
    EXPECT_EQ(c.fBudgets.front(), 90);
    EXPECT_GE(c.fBudgets.back(), 0);
    EXPECT_EQ(THStream_Available(pipe), 5);
    // A limit of 0 is reached at once: one piece, and the turn goes back.
    const int32_t before = c.fCalls;
    EXPECT_EQ(TStreamPump_Run(&pump, 0), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(c.fCalls, before + 1);
    EXPECT_EQ(c.fBudgets.back(), 0);
    // So is a limit that the clock (10 ms a read) reaches just as the first piece is done.
    EXPECT_EQ(TStreamPump_Run(&pump, 20), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(c.fCalls, before + 2);
    EXPECT_EQ(c.fBudgets.back(), 10);

    // Direct from the pipe's memory: what the sink takes is consumed.
    c.fTake = 2;
    c.fAnswer = TOVA_STREAM_E_PARTIAL;
    EXPECT_EQ(TStreamPump_Run(&pump, -1), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(c.fBudgets.back(), -1);
    EXPECT_EQ(c.fData, "he");
    EXPECT_EQ(THStream_Available(pipe), 3);
    EXPECT_EQ(pump.fState, 0u);

    // A sink's failure fails the pump for good.
    c.fAnswer = TOVA_STREAM_E_FAILED;
    EXPECT_EQ(TStreamPump_Run(&pump, -1), TOVA_STREAM_E_FAILED);
    c.fAnswer = TOVA_STREAM_E_OK;
    const int32_t calls = c.fCalls;
    EXPECT_EQ(TStreamPump_Run(&pump, -1), TOVA_STREAM_E_FAILED);
    EXPECT_EQ(c.fCalls, calls);
    TovaTestClock::Set(0);
    TStreamPump_Finalize(&pump);
    EXPECT_EQ(sink.fPump, nullptr);
    THStream_Delete(pipe);
}

TEST_F(StreamTest, PumpOverAFileEndsAndThenAnswersEndAtOnce)
{
    const std::string data = Bytes(9000);
    ASSERT_TRUE(plat::WriteWholeFile(Native("nine.bin"), data));
    const THStream file = OpenFile("nine.bin", TOVA_STREAMFILE_READ);
    TStreamPump pump;
    TStreamPump_Initialize(&pump);
    EXPECT_FALSE(TStreamPump_SetSource(&pump, tova_handle_nil));
    EXPECT_EQ(TStreamPump_Run(&pump, -1), TOVA_STREAM_E_FAILED);  // no source
    TStreamPump_Finalize(&pump);
    TStreamPump_Initialize(&pump);
    ASSERT_TRUE(TStreamPump_SetSource(&pump, file));
    Collector c;
    c.fTake = 1000;  // leaves bytes pending in the pump's own buffer
    TStreamSink sink;
    TStreamSink_Initialize(&sink, Collect, &c);
    TStreamPump_Connect(&pump, &sink);
    EXPECT_EQ(TStreamPump_Run(&pump, -1), TOVA_STREAM_E_END);
    EXPECT_EQ(pump.fState, uint32_t(TOVA_STREAMPUMP_ENDED));
    EXPECT_TRUE(c.fData == data) << c.fData.size();
    EXPECT_TRUE(c.fSawEnd);
    const int32_t calls = c.fCalls;
    EXPECT_EQ(TStreamPump_Run(&pump, -1), TOVA_STREAM_E_END);
    EXPECT_EQ(c.fCalls, calls);

    // Another sink replaces the first, which is cut loose.
    TStreamSink other;
    TStreamSink_Initialize(&other, Collect, &c);
    EXPECT_EQ(TStreamPump_Connect(&pump, &other), &sink);
    EXPECT_EQ(sink.fPump, nullptr);
    TStreamSink_Disconnect(&other);
    EXPECT_EQ(pump.fSink, nullptr);
    TStreamPump_Finalize(&pump);
    THStream_Delete(file);
}

// A sink that finalises its own pump (its owner going away at what it was
// given) is told off, and the run touches nothing the pump has let go.
TEST_F(StreamTest, ASinkFinalisingItsPumpLeavesTheRunNothingToTouch)
{
    ASSERT_TRUE(plat::WriteWholeFile(Native("ten.bin"), Bytes(10)));
    const THStream file = OpenFile("ten.bin", TOVA_STREAMFILE_READ);
    TStreamPump pump;
    TStreamPump_Initialize(&pump);
    ASSERT_TRUE(TStreamPump_SetSource(&pump, file));
    TStreamSink sink;
    TStreamSink_Initialize(
        &sink,
        [](TStreamSink* self, const void*, int32_t length, tova_bool, int32_t, int32_t* consumed) -> int32_t {
            TStreamPump_Finalize(static_cast<TStreamPump*>(self->fOwner));
            *consumed = length / 2;  // and leaves some, which the pump would keep
            return TOVA_STREAM_E_PARTIAL;
        },
        &pump);
    TStreamPump_Connect(&pump, &sink);
    {
        TovaExpectAsserts asserts;
        EXPECT_EQ(TStreamPump_Run(&pump, -1), TOVA_STREAM_E_PARTIAL);
        EXPECT_TRUE(asserts.Saw("!TStreamBuffer_IsReadBufferLocked(self)"));
    }
    EXPECT_EQ(pump.fPending, 0);
    EXPECT_EQ(TStreamBuffer_Size(&pump.fBuffer, TOVA_STREAM_READ_SIDE), 0);
    TStreamPump_Finalize(&pump);
    THStream_Delete(file);
}

// A sink that gives its pump another source while it reads the first (a
// consumer chaining its parts): what it took is taken from the stream it was
// shown, and the next source gives every byte it holds.
TEST_F(StreamTest, ASinkSwitchingThePumpsSourceTakesOnlyFromTheOneItWasShown)
{
    const THStream first = THStream_NewPipe(&fPipeClass, 32);
    const THStream second = THStream_NewPipe(&fPipeClass, 32);
    int32_t n = 0;
    THStream_Write(first, "abcdef", 6, tova_false, &n);
    THStream_Write(second, "UVWXYZ", 6, tova_false, &n);
    struct Switcher {
        TStreamPump fPump;
        THStream fNext;
        std::string fSeen;
    } s;
    TStreamPump_Initialize(&s.fPump);
    s.fNext = second;
    ASSERT_TRUE(TStreamPump_SetSource(&s.fPump, first));
    TStreamSink sink;
    TStreamSink_Initialize(
        &sink,
        [](TStreamSink* self, const void* data, int32_t length, tova_bool, int32_t, int32_t* consumed) -> int32_t {
            auto* owner = static_cast<Switcher*>(self->fOwner);
            *consumed = std::min(length, 3);
            owner->fSeen.append(static_cast<const char*>(data), size_t(*consumed));
            if (owner->fNext) {
                EXPECT_TRUE(TStreamPump_SetSource(&owner->fPump, owner->fNext));
                owner->fNext = tova_handle_nil;
            }
            return TOVA_STREAM_E_PARTIAL;
        },
        &s);
    TStreamPump_Connect(&s.fPump, &sink);
    EXPECT_EQ(TStreamPump_Run(&s.fPump, -1), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(s.fSeen, "abc");
    EXPECT_EQ(THStream_Available(first), 3);
    EXPECT_EQ(THStream_Available(second), 6);
    EXPECT_EQ(TStreamPump_Run(&s.fPump, -1), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(s.fSeen, "abcUVW");
    // The first was let go: a write lock can move its bytes to the start again.
    void* address = nullptr;
    int32_t room = 0;
    tova_bool complete = tova_false;
    EXPECT_EQ(THStream_LockWriteBuffer(first, &address, &room, &complete), TOVA_STREAM_E_OK);
    THStream_UnlockWriteBuffer(first, tova_false, 0, 0);
    TStreamPump_Finalize(&s.fPump);
    THStream_Delete(first);
    THStream_Delete(second);
}

// A sink that runs its own pump again while it is being fed gets the turn
// back at once (2): the inner run would hand it the same bytes again, and
// the outer one would then consume bytes nobody was shown.
TEST_F(StreamTest, APumpRunFromInsideItsOwnSinkGivesTheTurnBack)
{
    const THStream pipe = THStream_NewPipe(&fPipeClass, 32);
    int32_t n = 0;
    THStream_Write(pipe, "abcdef", 6, tova_false, &n);
    struct Again {
        TStreamPump fPump;
        std::string fSeen;
        std::vector<int32_t> fInner;
        bool fEntered = false;
    } a;
    TStreamPump_Initialize(&a.fPump);
    ASSERT_TRUE(TStreamPump_SetSource(&a.fPump, pipe));
    TStreamSink sink;
    TStreamSink_Initialize(
        &sink,
        [](TStreamSink* self, const void* data, int32_t length, tova_bool, int32_t, int32_t* consumed) -> int32_t {
            auto* owner = static_cast<Again*>(self->fOwner);
            if (!owner->fEntered) {
                owner->fEntered = true;
                owner->fInner.push_back(TStreamPump_Run(&owner->fPump, -1));
            }
            *consumed = std::min(length, 3);
            owner->fSeen.append(static_cast<const char*>(data), size_t(*consumed));
            return TOVA_STREAM_E_PARTIAL;
        },
        &a);
    TStreamPump_Connect(&a.fPump, &sink);
    EXPECT_EQ(TStreamPump_Run(&a.fPump, -1), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(a.fInner, std::vector<int32_t>{TOVA_STREAM_E_PARTIAL});
    EXPECT_EQ(a.fSeen, "abc");
    EXPECT_EQ(THStream_Available(pipe), 3);
    EXPECT_EQ(TStreamPump_Run(&a.fPump, -1), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(a.fSeen, "abcdef");
    EXPECT_EQ(a.fPump.fState, 0u);
    TStreamPump_Finalize(&a.fPump);
    THStream_Delete(pipe);
}

TEST_F(StreamTest, APumpOverAnEmptyFileTellsItsSinkTheEnd)
{
    // The sink's answer to the empty last piece is the run's, as for any piece.
    ASSERT_TRUE(plat::WriteWholeFile(Native("empty.bin"), ""));
    const struct {
        int32_t answer, result;
    } rows[] = {{TOVA_STREAM_E_OK, TOVA_STREAM_E_END}, {TOVA_STREAM_E_FAILED, TOVA_STREAM_E_FAILED}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        const THStream file = OpenFile("empty.bin", TOVA_STREAMFILE_READ);
        TStreamPump pump;
        TStreamPump_Initialize(&pump);
        ASSERT_TRUE(TStreamPump_SetSource(&pump, file));
        Collector c;
        c.fAnswer = row.answer;
        TStreamSink sink;
        TStreamSink_Initialize(&sink, Collect, &c);
        TStreamPump_Connect(&pump, &sink);
        EXPECT_EQ(TStreamPump_Run(&pump, -1), row.result);
        EXPECT_TRUE(c.fSawEnd);
        EXPECT_EQ(c.fData, "");
        TStreamPump_Finalize(&pump);
        THStream_Delete(file);
    }
}

// A pump kept going past the end of one source tells the sink the end of
// the next one too, empty as it may be: whether the next is given between
// runs (the sink answered 2 at the end) or by the sink at that end.
TEST_F(StreamTest, ThePumpTellsTheEndOfEachSourceItIsGiven)
{
    ASSERT_TRUE(plat::WriteWholeFile(Native("part1.bin"), "0123456789"));
    ASSERT_TRUE(plat::WriteWholeFile(Native("part2.bin"), ""));
    struct Chain {
        TStreamPump fPump;
        THStream fNext = tova_handle_nil;  // given by the sink at the first end
        Collector fSeen;
    };
    for (const bool by_sink : {false, true}) {
        SCOPED_TRACE(by_sink);
        const THStream first = OpenFile("part1.bin", TOVA_STREAMFILE_READ);
        const THStream second = OpenFile("part2.bin", TOVA_STREAMFILE_READ);
        Chain chain;
        TStreamPump_Initialize(&chain.fPump);
        ASSERT_TRUE(TStreamPump_SetSource(&chain.fPump, first));
        chain.fNext = by_sink ? second : tova_handle_nil;
        chain.fSeen.fAnswer = by_sink ? TOVA_STREAM_E_OK : TOVA_STREAM_E_PARTIAL;
        TStreamSink sink;
        TStreamSink_Initialize(
            &sink,
            [](TStreamSink* self, const void* data, int32_t length, tova_bool atEnd, int32_t budget,
               int32_t* out) -> int32_t {
                auto* owner = static_cast<Chain*>(self->fOwner);
                TStreamSink inner = *self;
                inner.fOwner = &owner->fSeen;
                const int32_t answer = Collect(&inner, data, length, atEnd, budget, out);
                if (atEnd && owner->fNext) {
                    EXPECT_TRUE(TStreamPump_SetSource(&owner->fPump, owner->fNext));
                    owner->fNext = tova_handle_nil;
                    owner->fSeen.fSawEnd = false;
                }
                return answer;
            },
            &chain);
        TStreamPump_Connect(&chain.fPump, &sink);
        if (!by_sink) {
            EXPECT_EQ(TStreamPump_Run(&chain.fPump, -1), TOVA_STREAM_E_PARTIAL);
            EXPECT_TRUE(chain.fSeen.fSawEnd);
            ASSERT_TRUE(TStreamPump_SetSource(&chain.fPump, second));
            chain.fSeen.fSawEnd = false;
            chain.fSeen.fAnswer = TOVA_STREAM_E_OK;
        }
        EXPECT_EQ(TStreamPump_Run(&chain.fPump, -1), TOVA_STREAM_E_END);
        EXPECT_TRUE(chain.fSeen.fSawEnd);
        EXPECT_EQ(chain.fSeen.fData, "0123456789");
        TStreamPump_Finalize(&chain.fPump);
        THStream_Delete(first);
        THStream_Delete(second);
    }
}

TEST_F(StreamTest, CopierCopiesAFileIntoAnotherAndStopsOnAFullDisk)
{
    const std::string data = Bytes(12345);
    ASSERT_TRUE(plat::WriteWholeFile(Native("source.bin"), data));
    const THStream source = OpenFile("source.bin", TOVA_STREAMFILE_READ);
    const THStream target = OpenFile("target.bin", TOVA_STREAMFILE_WRITE);
    TStreamCopier copier;
    ASSERT_TRUE(TStreamCopier_Initialize(&copier));
    EXPECT_EQ(TStreamPump_Run(&copier.fPump, -1), TOVA_STREAM_E_FAILED);  // no source yet
    TStreamCopier_Finalize(&copier);

    ASSERT_TRUE(TStreamCopier_Initialize(&copier));
    ASSERT_TRUE(TStreamPump_SetSource(&copier.fPump, source));
    EXPECT_FALSE(TStreamCopier_SetDestination(&copier, source));  // not writable
    EXPECT_EQ(TStreamPump_Run(&copier.fPump, -1), TOVA_STREAM_E_FAILED);  // no destination
    TStreamCopier_Finalize(&copier);

    THStream_SeekRead(source, 0, 0, nullptr);  // the failed run read the first buffer
    ASSERT_TRUE(TStreamCopier_Initialize(&copier));
    ASSERT_TRUE(TStreamPump_SetSource(&copier.fPump, source));
    ASSERT_TRUE(TStreamCopier_SetDestination(&copier, target));
    EXPECT_EQ(TStreamPump_Run(&copier.fPump, -1), TOVA_STREAM_E_END);
    TStreamCopier_Finalize(&copier);
    THStream_Delete(target);
    EXPECT_TRUE(plat::ReadWholeFile(Native("target.bin")).value_or("") == data);

    const THStream full = THStream_NewEmbeddedFileStream(&fFileClass, &kPlatProcs, 0);
    ASSERT_TRUE(THStream_OpenEmbeddedFile(full, "/C|/dev/full", TOVA_STREAMFILE_WRITE));
    THStream_SeekRead(source, 0, 0, nullptr);
    ASSERT_TRUE(TStreamCopier_Initialize(&copier));
    ASSERT_TRUE(TStreamPump_SetSource(&copier.fPump, source));
    ASSERT_TRUE(TStreamCopier_SetDestination(&copier, full));
    EXPECT_EQ(TStreamPump_Run(&copier.fPump, -1), TOVA_STREAM_E_FAILED);
    EXPECT_EQ(copier.fPump.fState, uint32_t(TOVA_STREAMPUMP_FAILED));
    TStreamCopier_Finalize(&copier);
    THStream_Delete(full);
    THStream_Delete(source);
}

// A copier whose destination is its own source would feed itself for ever,
// its writes moving the bytes it is copying from: it fails and leaves the
// stream as it was, whichever of the two was set last.
TEST_F(StreamTest, ACopierIntoItsOwnSourceFailsAndLeavesItWhole)
{
    for (const bool destination_first : {false, true}) {
        SCOPED_TRACE(destination_first);
        const THStream pipe = THStream_NewPipe(&fPipeClass, 32);
        int32_t n = 0;
        THStream_Write(pipe, "hello", 5, tova_false, &n);
        TStreamCopier copier;
        ASSERT_TRUE(TStreamCopier_Initialize(&copier));
        if (destination_first) {
            EXPECT_TRUE(TStreamCopier_SetDestination(&copier, pipe));
            ASSERT_TRUE(TStreamPump_SetSource(&copier.fPump, pipe));
        } else {
            ASSERT_TRUE(TStreamPump_SetSource(&copier.fPump, pipe));
            EXPECT_TRUE(TStreamCopier_SetDestination(&copier, pipe));
        }
        EXPECT_EQ(TStreamPump_Run(&copier.fPump, -1), TOVA_STREAM_E_FAILED);
        char out[8] = {};
        EXPECT_EQ(THStream_Read(pipe, out, 8, &n), TOVA_STREAM_E_PARTIAL);
        EXPECT_EQ(std::string(out, size_t(n)), "hello");
        TStreamCopier_Finalize(&copier);
        THStream_Delete(pipe);
    }
}

TEST_F(StreamTest, CopierReturnsWhenItsSourceHasNothingYet)
{
    // A pipe whose writer is not done: once what is there is copied, a run
    // without a time limit gives the turn back (2) instead of spinning on
    // empty pieces, and a later run finishes the copy.
    const THStream source = THStream_NewPipe(&fPipeClass, 64);
    const THStream target = THStream_NewPipe(&fPipeClass, 64);
    ASSERT_TRUE(source && target);
    int32_t n = 0;
    THStream_Write(source, "first ", 6, tova_false, &n);
    TStreamCopier copier;
    ASSERT_TRUE(TStreamCopier_Initialize(&copier));
    ASSERT_TRUE(TStreamPump_SetSource(&copier.fPump, source));
    ASSERT_TRUE(TStreamCopier_SetDestination(&copier, target));
    EXPECT_EQ(TStreamPump_Run(&copier.fPump, -1), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(copier.fPump.fState, 0u);
    EXPECT_EQ(THStream_Available(target), 6);
    THStream_Write(source, "second", 6, tova_true, &n);
    EXPECT_EQ(TStreamPump_Run(&copier.fPump, -1), TOVA_STREAM_E_END);
    TStreamCopier_Finalize(&copier);
    char out[16];
    EXPECT_EQ(THStream_Read(target, out, 16, &n), TOVA_STREAM_E_PARTIAL);
    EXPECT_EQ(std::string(out, size_t(n)), "first second");
    EXPECT_TRUE(THStream_IsComplete(target));
    THStream_Delete(target);
    THStream_Delete(source);
}

TEST_F(StreamTest, CopierEndsOnceTheLastPieceIsWrittenWhateverTheDestination)
{
    // Sources the pump reads in place: their end shows only in the lock's
    // complete flag, so the copier has to say when the last piece went out.
    enum Source { kView, kPipe, kGrow, kFile };
    struct Row {
        const char* name;
        Source source;
        std::string data;
        bool toFile;
    } rows[] = {
        {"a memory view into a file", kView, Bytes(5000), true},
        {"a completed pipe into a file", kPipe, Bytes(300), true},
        {"a growable stream into a file", kGrow, Bytes(700), true},
        {"an empty growable stream into a file", kGrow, "", true},
        {"a memory view into a pipe", kView, Bytes(300), false},
        {"an empty growable stream into a pipe", kGrow, "", false},
        {"a file into a pipe", kFile, Bytes(5000), false},
        {"an empty file into a pipe", kFile, "", false},
    };
    TovaTestClock::Set(10);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const int32_t size = int32_t(row.data.size());
        THStream source = tova_handle_nil;
        int32_t n = 0;
        if (row.source == kView) {
            source = THStream_New(&fViewClass, sizeof(TMemoryStream), TMemoryStream_Initialize);
            THStream_AttachMemory(source, row.data.data(), size, size);
        } else if (row.source == kPipe) {
            source = THStream_NewPipe(&fPipeClass, 1024);
            THStream_Write(source, row.data.data(), size, tova_true, &n);
        } else if (row.source == kGrow) {
            source = THStream_New(&fGrowClass, sizeof(TGrowMemoryStream), TGrowMemoryStream_Initialize);
            THStream_Write(source, row.data.data(), size, tova_true, &n);
        } else {
            ASSERT_TRUE(plat::WriteWholeFile(Native("source.bin"), row.data));
            source = OpenFile("source.bin", TOVA_STREAMFILE_READ);
        }
        ASSERT_TRUE(source);
        const THStream target = row.toFile ? OpenFile("copy.bin", kWriteAnew) : THStream_NewPipe(&fPipeClass, 8192);
        TStreamCopier copier;
        ASSERT_TRUE(TStreamCopier_Initialize(&copier));
        ASSERT_TRUE(TStreamPump_SetSource(&copier.fPump, source));
        ASSERT_TRUE(TStreamCopier_SetDestination(&copier, target));
        EXPECT_EQ(TStreamPump_Run(&copier.fPump, 1000), TOVA_STREAM_E_END);
        TStreamCopier_Finalize(&copier);
        if (row.toFile) {
            THStream_Delete(target);
            EXPECT_TRUE(plat::ReadWholeFile(Native("copy.bin")).value_or("-") == row.data);
        } else {
            EXPECT_TRUE(THStream_IsComplete(target));
            std::string copied(row.data.size() + 1, '\0');
            THStream_Read(target, copied.data(), int32_t(copied.size()), &n);
            EXPECT_EQ(copied.substr(0, size_t(n)), row.data);
            THStream_Delete(target);
        }
        THStream_Delete(source);
    }
    TovaTestClock::Set(0);
}

}  // namespace
