// Fuzz target of the scan library's signature program machine: a program
// from the input run over data from the input.
//
// Input: one byte of choices (bit 0: the bytes that follow are the code,
// wrapped in a sound program header, else the whole program record; bit 1:
// a module image is attached whose entry 0 returns at once; bit 2: a host
// hook that refuses odd arguments), a little-endian 16-bit length, that many
// bytes of program, then the data. Program and data are copies of their
// exact lengths, so a read past either is caught. A result other than 0 or
// one of the machine's error numbers, segments left behind, a heap block
// left over, or a data window that lost its place aborts; a crash, a
// sanitizer report or a hang (the step limit is lowered) is a finding too.
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_zyn_common.h"
#include "kernel/generations/brek06-2nd/zyn/zyn_machine.h"

namespace {

using zyn::fuzz::FuzzStore;
using zyn::fuzz::HeapHeld;

struct Data {
    uint8_t* bytes;
    uint32_t size;
    uint32_t position;
};

Data* Of(void* user) { return static_cast<Data*>(user); }

int32_t Tell(void* user) { return static_cast<int32_t>(Of(user)->position); }

int32_t Seek(void* user, int32_t offset, int whence)
{
    Data* d = Of(user);
    const int64_t base = whence == 0 ? 0 : whence == 1 ? d->position : d->size;
    const int64_t target = base + offset;
    if (target < 0 || target > d->size)
        return -1;
    d->position = static_cast<uint32_t>(target);
    return static_cast<int32_t>(target);
}

int32_t Read(void* user, void* buffer, uint32_t count)
{
    Data* d = Of(user);
    const uint32_t n = count < d->size - d->position ? count : d->size - d->position;
    std::memcpy(buffer, d->bytes + d->position, n);
    d->position += n;
    return static_cast<int32_t>(n);
}

int32_t Write(void* user, const void* buffer, uint32_t count)
{
    Data* d = Of(user);
    const uint32_t n = count < d->size - d->position ? count : d->size - d->position;
    std::memcpy(d->bytes + d->position, buffer, n);
    d->position += n;
    return static_cast<int32_t>(n);
}

int Hook(ZynMachine*, uint32_t argument, void*) { return (argument & 1) ? -1 : 0; }

// Slot 5, entry 0 at code offset 0: return.
constexpr uint8_t kImage[41] = {'U', 'V', 'E', 'L', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                5,   0,   0,   0,   40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 54};

bool KnownResult(int rc)
{
    return rc == 0 || (rc <= kZynMachineBadMagic && rc >= kZynMachineStepLimit && rc != -6);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    static FuzzStore store;
    if (!store.made)
        return 0;
    FuzzInput in{input, size};
    const uint8_t choices = in.Byte();
    int32_t programLength = 0;
    const uint8_t* program = in.Bytes(in.Word(), &programLength);
    int32_t dataLength = 0;
    const uint8_t* rest = in.Bytes(static_cast<int32_t>(size), &dataLength);

    const uint32_t heap = HeapHeld();
    const uint32_t head = (choices & 1) ? 8 : 0;
    const size_t recordLength = head + static_cast<size_t>(programLength);
    auto* record = new uint8_t[recordLength > 0 ? recordLength : 1];
    if (head) {
        const uint8_t header[8] = {0x55, 0x56, static_cast<uint8_t>(programLength),
                                   static_cast<uint8_t>(programLength >> 8), 8, 0, 0, 0};
        std::memcpy(record, header, sizeof header);
    }
    std::memcpy(record + head, program, static_cast<size_t>(programLength));
    Data data{new uint8_t[dataLength > 0 ? dataLength : 1], static_cast<uint32_t>(dataLength), 0};
    std::memcpy(data.bytes, rest, static_cast<size_t>(dataLength));
    const ZynDataOps ops{&data, Tell, Seek, Read, Write};
    const ZynMachineHook hook{Hook, nullptr};

    ZynMachine* machine = ZynMachine_New();
    if (!machine)
        abort();
    machine->stepLimit = 1u << 14;
    uint32_t modules = 0;
    if (choices & 2) {
        if (ZynMachine_AttachModule(machine, kImage, sizeof kImage) != 0)
            abort();
        modules = 1;
    }
    if (ZynMachine_AttachData(machine, &ops) != 0)
        abort();
    const ZynMachineHook* useHook = (choices & 4) ? &hook : nullptr;
    const int rc = ZynMachine_Run(machine, useHook, record, static_cast<uint32_t>(recordLength));
    if (!KnownResult(rc) || machine->segmentCount != modules)
        abort();
    const ZynDataWindow& w = machine->window;
    if (w.length > w.capacity || w.cursor > w.length || w.caseSensitive != 1)
        abort();
    char name[kZynDetectionNameSize + 1];
    if (ZynMachine_Detected(machine) ? ZynMachine_Name(machine, name, sizeof name) != 0 ||
                                           std::strlen(name) > kZynDetectionNameSize
                                     : ZynMachine_Name(machine, name, sizeof name) != kZynMachineNoName)
        abort();
    (void)ZynMachine_DetachData(machine);
    if (modules && ZynMachine_DetachModule(machine, 5) != 0)
        abort();
    ZynMachine_Delete(machine);
    if (HeapHeld() != heap)
        abort();
    delete[] record;
    delete[] data.bytes;
    return 0;
}
