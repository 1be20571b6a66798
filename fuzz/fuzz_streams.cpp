// Fuzz target of the handle streams: a pipe, a growable memory stream and a
// memory view worked by any sequence of writes, reads, buffer locks and seeks
// of any length, then copied through the pump.
//
// Input: one option byte (the pipe's size, 1-256), then operations of one
// byte (the kind, and the stream for bit 7) and one 16-bit signed length
// (little endian). Each stream is checked against a plain model of the bytes
// it holds: what comes out must be what went in, in order, and the offsets,
// the available count and the complete flag must agree with the model; a
// copier must carry a view's bytes whole into a growable stream. The tank
// must be left as it was. Else the target aborts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_peers.h"
#include "tova/libsk/sk_hstream.h"
#include "tova/libsk/sk_stream.h"

namespace {

alignas(16) uint8_t gArea[2 * 1024 * 1024];

[[noreturn]] void Fail(const char* why)
{
    fprintf(stderr, "%s\n", why);
    abort();
}

void Expect(bool ok, const char* why)
{
    if (!ok)
        Fail(why);
}

// The bytes a stream holds for its reader, and what it has been told.
struct Model {
    std::string fHeld;
    int64_t fRead = 0, fWritten = 0;
    bool fComplete = false;
};

// A byte pattern no two nearby positions share, so a misplaced byte shows.
std::string Pattern(int64_t from, int32_t length)
{
    std::string s(size_t(length), '\0');
    for (int32_t i = 0; i < length; ++i)
        s[size_t(i)] = char((from + i) * 131 % 251);
    return s;
}

void CheckState(THStream h, const Model& m, int32_t available)
{
    Expect(THStream_ReadOffset(h) == m.fRead, "read offset");
    Expect(THStream_WriteOffset(h) == m.fWritten, "write offset");
    Expect(available == int32_t(m.fHeld.size()), "available");
    Expect((THStream_IsComplete(h) != 0) == m.fComplete, "complete flag");
}

void Write(THStream h, Model& m, int32_t length, bool last, int32_t room)
{
    const int32_t n = length;
    const std::string data = Pattern(m.fWritten, n);
    int32_t count = -1;
    const int32_t r = THStream_Write(h, data.data(), length, last, &count);
    if (m.fComplete) {
        Expect(r == TOVA_STREAM_E_END && count == 0, "a write after the last piece");
        return;
    }
    const int32_t taken = n < room ? n : room;
    Expect(count == taken, "bytes a write took");
    Expect(r == (taken == n ? TOVA_STREAM_E_OK : TOVA_STREAM_E_PARTIAL), "write result");
    m.fHeld += data.substr(0, size_t(taken));
    m.fWritten += taken;
    if (last && taken == length)
        m.fComplete = true;
}

void Read(THStream h, Model& m, int32_t length)
{
    std::string out(size_t(length > 0 ? length : 0) + 1, '\0');
    int32_t count = -1;
    const int32_t r = THStream_Read(h, out.data(), length, &count);
    const int32_t held = int32_t(m.fHeld.size());
    const int32_t want = length <= 0 ? 0 : length < held ? length : held;
    Expect(count == want, "bytes a read gave");
    if (length >= 0)
        Expect(r == (want == length ? TOVA_STREAM_E_OK : TOVA_STREAM_E_PARTIAL), "read result");
    Expect(out.compare(0, size_t(count), m.fHeld, 0, size_t(count)) == 0, "bytes read are not those written");
    m.fHeld.erase(0, size_t(count));
    m.fRead += count;
}

// A read lock shows what is held; a forward seek by `skip` consumes it.
void LockAndSkip(THStream h, Model& m, int32_t skip)
{
    void* address = nullptr;
    int32_t length = -1;
    tova_bool complete = tova_false;
    Expect(THStream_LockReadBuffer(h, &address, &length, &complete) == TOVA_STREAM_E_OK, "read lock");
    Expect(length == int32_t(m.fHeld.size()), "a read lock's length");
    Expect(length == 0 || std::memcmp(address, m.fHeld.data(), size_t(length)) == 0, "a read lock's bytes");
    THStream_UnlockReadBuffer(h);
    int32_t position = -1;
    const int32_t r = THStream_SeekRead(h, skip, 1, &position);
    const int32_t n = skip < length ? skip : length;
    Expect(r == (n == skip ? TOVA_STREAM_E_OK : TOVA_STREAM_E_PARTIAL), "read seek result");
    m.fHeld.erase(0, size_t(n));
    m.fRead += n;
    Expect(position == m.fRead, "read seek position");
}

// A pipe's write lock: fill part of the room lent, commit it by a seek.
void PipeLockAndCommit(THStream h, Model& m, int32_t fill, int32_t capacity)
{
    void* address = nullptr;
    int32_t room = -1;
    tova_bool complete = tova_false;
    const int32_t r = THStream_LockWriteBuffer(h, &address, &room, &complete);
    Expect(r == TOVA_STREAM_E_OK || (r == TOVA_STREAM_E_PARTIAL && room == 0), "write lock");
    Expect(room >= 0 && room + int32_t(m.fHeld.size()) <= capacity, "a write lock's room");
    const int32_t n = fill < 0 ? 0 : fill < room ? fill : room;
    const std::string data = Pattern(m.fWritten, n);
    if (n > 0)
        std::memcpy(address, data.data(), size_t(n));
    THStream_UnlockWriteBuffer(h, tova_true, 0, n);
    int32_t position = -1;
    Expect(THStream_SeekWrite(h, n, 1, &position) == TOVA_STREAM_E_OK, "write seek");
    m.fHeld += data;
    m.fWritten += n;
    // What the lock showed of the held bytes is still there.
    void* held = nullptr;
    int32_t length = 0;
    THStream_LockReadBuffer(h, &held, &length, &complete);
    Expect(length == int32_t(m.fHeld.size()) && (length == 0 || std::memcmp(held, m.fHeld.data(), size_t(length)) == 0),
           "bytes held after a write lock");
    THStream_UnlockReadBuffer(h);
}

// A view of `bytes` copied through a copier's pump into a growable stream.
void Copy(const TStreamClass* viewClass, const TStreamClass* growClass, const std::string& bytes, int32_t limit)
{
    const THStream view = THStream_New(const_cast<TStreamClass*>(viewClass), sizeof(TMemoryStream), TMemoryStream_Initialize);
    const THStream grow = THStream_New(const_cast<TStreamClass*>(growClass), sizeof(TGrowMemoryStream),
                                       TGrowMemoryStream_Initialize);
    if (!view || !grow)
        Fail("no streams");
    THStream_AttachMemory(view, bytes.data(), int32_t(bytes.size()), int32_t(bytes.size()));
    TStreamCopier copier;
    Expect(TStreamCopier_Initialize(&copier) && TStreamPump_SetSource(&copier.fPump, view) &&
               TStreamCopier_SetDestination(&copier, grow),
           "copier set-up");
    int32_t r = TOVA_STREAM_E_PARTIAL;
    for (int turns = 0; r == TOVA_STREAM_E_PARTIAL && turns < 1000; ++turns)
        r = TStreamPump_Run(&copier.fPump, limit);
    Expect(r == TOVA_STREAM_E_END, "a copy of a view ends");
    std::string out(bytes.size() + 1, '\0');
    int32_t count = 0;
    THStream_Read(grow, out.data(), int32_t(out.size()), &count);
    Expect(count == int32_t(bytes.size()) && out.compare(0, bytes.size(), bytes) == 0, "the copy is not the view");
    Expect(THStream_IsComplete(grow), "the copy is not complete");
    TStreamCopier_Finalize(&copier);
    THStream_Delete(grow);
    THStream_Delete(view);
}

}  // namespace

// No socket is opened here.
extern "C" int32_t tovaTCPOpenPeer() { return -1; }
extern "C" int32_t tovaTCPReadPeer(int32_t, void*, int32_t) { return -1; }
extern "C" int32_t tovaTCPWritePeer(int32_t, const void*, int32_t) { return -1; }
extern "C" int32_t tovaTCPClosePeer(int32_t) { return 0; }

// A clock that moves a step at each look, so a limit comes after a fixed amount of work.
extern "C" uint32_t tovaGetTickCountPeer()
{
    static uint32_t now = 0;
    return now += 3;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = tova_std_memory_initialize(gArea, sizeof gArea);
    if (size < 1 || size > 3 * 400 + 1 || !started)
        return 0;
    const TTankUsage before = FuzzTankUsage();
    {
        TStreamClass pipeClass, viewClass, growClass;
        PipeStreamClass_Initialize(&pipeClass);
        MemoryStreamClass_Initialize(&viewClass);
        GrowMemoryStreamClass_Initialize(&growClass);
        const int32_t pipeSize = 1 + data[0];
        const THStream pipe = THStream_NewPipe(&pipeClass, pipeSize);
        const THStream grow = THStream_New(&growClass, sizeof(TGrowMemoryStream), TGrowMemoryStream_Initialize);
        if (!pipe || !grow)
            Fail("no streams");
        Model pm, gm;
        std::string copied;
        for (size_t at = 1; at + 3 <= size; at += 3) {
            const uint8_t op = data[at];
            const int32_t raw = int16_t(uint16_t(data[at + 1] | data[at + 2] << 8));
            // Writes and skips go forward only (a growable stream's read side may
            // also seek back, which the model does not follow); reads take any length.
            const int32_t forward = raw < 0 ? -(raw + 1) : raw;
            const bool onGrow = op & 0x80;
            const THStream h = onGrow ? grow : pipe;
            Model& m = onGrow ? gm : pm;
            switch (op & 0x7) {
            case 0:
            case 1: {
                // The growable stream's writes stay well within the tank.
                const int32_t length = onGrow ? forward % 2048 : forward;
                const int32_t room = onGrow ? 0x7FFFFFFF : pipeSize - 1 - int32_t(m.fHeld.size());
                Write(h, m, length, (op & 0x7) == 1 && (op & 0x40), room);
                copied += Pattern(int64_t(copied.size()), length % 97);
                break;
            }
            case 2: Read(h, m, raw); break;
            case 3: LockAndSkip(h, m, forward); break;
            case 4:
                if (!onGrow)
                    PipeLockAndCommit(h, m, forward, pipeSize - 1);
                break;
            case 5: {
                // A whence no stream knows, or one this side does not move by, moves nothing.
                int32_t position = -1;
                const int32_t whence = onGrow ? 3 + (raw & 1) * 4 : (raw & 1) ? 3 : 0;
                Expect(THStream_SeekRead(h, raw, whence, &position) != TOVA_STREAM_E_OK, "a seek no stream knows");
                break;
            }
            case 6:
                if (!onGrow) {
                    THStream_PipeReset(h);
                    pm = Model{};
                }
                break;
            default: Copy(&viewClass, &growClass, copied, raw < 0 ? -1 : raw % 50); break;
            }
            CheckState(h, m, THStream_Available(h));
        }
        THStream_Delete(grow);
        THStream_Delete(pipe);
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
