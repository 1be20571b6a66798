// The signature program machine and its data window.
#include "zyn_machine.h"

#include <array>
#include <cstring>

#include "regex/zyn_regex.h"
#include "zyn_bytes.h"
#include "zyn_module.h"
#include "zyn_store.h"

namespace {

// Interprets small bytecode programs that test and change data seen through a buffered window.
// Data must be attached before a run, and modules add code segments that programs can call. A run
// copies the program behind a fresh stack, registers both as segments and lets Execute fetch
// operation codes and call their handlers through a table. Each handler checks its bytes and
// operands, does its work and either moves the program counter on or returns an error that ends
// the run. Addresses carry a segment index in the top 8 bits and an offset in the low 24, and
// registers and flags outlive the run so that the result can be asked for.
constexpr uint16_t kProgramMagic = 0x5655;
constexpr uint32_t kProgramHeadSize = 8;
constexpr uint32_t kOffsetMask = 0xFFFFFF;
constexpr uint32_t kSegmentLimit = 1u << 24;  // an offset must stay out of the index bits
constexpr uint32_t kNoEntry = 0xFFFFFFFF;
constexpr uint32_t kCrcPiece = 128;
constexpr uint32_t kRegexOverlap = 256;
constexpr int32_t kRegexSlots = 48;

// ---- Data window -------------------------------------------------------------------------

uint8_t Fold(uint8_t byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte + 32) : byte; }

// Writes a changed window back where it came from.
int WriteBack(ZynDataWindow* w)
{
    // The window must go back before its buffer is reused or freed. The dirty mark is cleared only
    // after a complete write, so a failed one leaves the window marked. A source without a write
    // operation fails here and not when the window is changed.
    if (!w->dirty)
        return 0;
    const ZynDataOps* ops = w->ops;
    if (ops->seek(ops->user, static_cast<int32_t>(w->start), 0) != static_cast<int32_t>(w->start))
        return kZynMachineSeekMismatch;
    const auto length = static_cast<int32_t>(w->length);
    if (length > 0 && (!ops->write || ops->write(ops->user, w->buffer, w->length) != length))
        return kZynMachineWriteFailed;
    w->dirty = 0;
    return 0;
}

int Load(ZynDataWindow* w, uint32_t offset)
{
    // Changed bytes go back first, since the read below overwrites the buffer. If that fails, the
    // window stays where it was.
    if (const int e = WriteBack(w); e != 0)
        return e;
    const ZynDataOps* ops = w->ops;
    if (offset > INT32_MAX || ops->seek(ops->user, static_cast<int32_t>(offset), 0) != static_cast<int32_t>(offset))
        return kZynMachineSeekMismatch;
    const int32_t n = ops->read(ops->user, w->buffer, w->capacity);
    if (n < 0)
        return kZynMachineReadFailed;
    w->start = offset;
    w->cursor = 0;
    // A source that answers more than it was asked for is held to the buffer.
    w->length = static_cast<uint32_t>(n) < w->capacity ? static_cast<uint32_t>(n) : w->capacity;
    return 0;
}

// Moves to the window after the current one: 1, 0 at the end of the data, or an error.
int Advance(ZynDataWindow* w)
{
    // Added in 64 bits so that a window near the top of the 32-bit range cannot wrap to a low
    // offset. An empty window counts as the end, as stepping by its length would never move.
    const uint64_t next = static_cast<uint64_t>(w->start) + w->length;
    if (w->length == 0 || next >= w->total)
        return 0;
    if (const int e = Load(w, static_cast<uint32_t>(next)); e != 0)
        return e;
    return w->length > 0 ? 1 : 0;
}

// Copies through as many windows as it takes, in either direction.
int64_t Transfer(ZynDataWindow* w, uint8_t* bytes, uint32_t count, bool write)
{
    // With 4 bytes left in the window and 10 wanted, 4 are copied, the next window is loaded and
    // the other 6 follow. The end of the data gives a short count, while an error replaces the
    // count even if bytes were already moved. Writes replace bytes inside the window and never
    // lengthen the data.
    uint32_t done = 0;
    while (done < count) {
        if (w->cursor >= w->length) {
            const int moved = Advance(w);
            if (moved < 0)
                return moved;
            if (moved == 0)
                break;
        }
        const uint32_t left = w->length - w->cursor;
        const uint32_t n = count - done < left ? count - done : left;
        uint8_t* at = w->buffer + w->cursor;
        if (write) {
            std::memcpy(at, bytes + done, n);
            w->dirty = 1;
        } else if (w->caseSensitive) {
            // Letter case is folded on the way out only; the buffer keeps the original bytes, so a
            // later write-back does not change them.
            std::memcpy(bytes + done, at, n);
        } else {
            for (uint32_t i = 0; i < n; ++i)
                bytes[done + i] = Fold(at[i]);
        }
        w->cursor += n;
        done += n;
    }
    return done;
}

// ---- Segments and addresses --------------------------------------------------------------

int AddSegment(ZynMachine* m, uint8_t* base, uint32_t length, uint32_t* index)
{
    // The length must stay below 1 << 24 so that each offset fits the low 24 bits of an address.
    // The segment's number is its position in the array.
    if (m->segmentCount >= kZynMachineSegments || length >= kSegmentLimit)
        return kZynMachineTooManySegments;
    m->segments[m->segmentCount] = {base, length > 0 ? base + length - 1 : base, length};
    *index = m->segmentCount++;
    return 0;
}

int RemoveSegment(ZynMachine* m, const uint8_t* base)
{
    for (uint32_t i = 0; i < m->segmentCount; ++i) {
        if (m->segments[i].base != base)
            continue;
        // Closing the gap lowers the number of each later segment, so an address that names one of
        // them no longer fits after a removal.
        for (uint32_t j = i + 1; j < m->segmentCount; ++j)
            m->segments[j - 1] = m->segments[j];
        --m->segmentCount;
        return 0;
    }
    return kZynMachineNoSegment;
}

bool ValidTarget(const ZynMachine* m, uint32_t address)
{
    // Address 0x02000010 means segment 2, offset 16. It is valid if there are at least 3 segments
    // and the third is longer than 16 bytes.
    const uint32_t index = address >> 24;
    return index < m->segmentCount && (address & kOffsetMask) < m->segments[index].length;
}

// The bytes of a memory access of `count` bytes (4 for the word, half-word
// and byte accesses), or null outside every segment.
uint8_t* Memory(ZynMachine* m, uint32_t address, uint32_t count)
{
    const uint32_t index = address >> 24;
    if (index >= m->segmentCount)
        return nullptr;
    const uint32_t offset = address & kOffsetMask;
    // The end of the access must stay below the segment's length: in a segment of 16 bytes, 4
    // bytes at offset 11 pass and at offset 12 do not. The sum is made in 64 bits because a block
    // count comes from a register and may be huge.
    if (static_cast<uint64_t>(offset) + count >= m->segments[index].length)
        return nullptr;
    return m->segments[index].base + offset;
}

uint32_t LoadValue(const uint8_t* p, uint32_t size)
{
    return size == 4 ? ZynGet32(p) : size == 2 ? ZynGet16(p) : p[0];
}

void StoreValue(uint8_t* p, uint32_t size, uint32_t value)
{
    if (size == 4)
        ZynPut32(p, value);
    else if (size == 2)
        ZynPut16(p, static_cast<uint16_t>(value));
    else
        p[0] = static_cast<uint8_t>(value);
}

// Size selectors 0, 1 and 2 name 4, 1 and 2 bytes.
uint32_t SizeOf(uint32_t selector) { return selector == 0 ? 4 : selector <= 2 ? selector : 0; }

// ---- Instructions ------------------------------------------------------------------------

// The instruction being run: its bytes, those left in the segment from its
// start, and where it jumps or goes on.
struct Instruction {
    ZynMachine* m;
    const uint8_t* bytes;
    uint32_t available;

    uint32_t& reg(uint32_t n) const { return m->r[n]; }
    uint32_t& flags() const { return m->r[kZynRegFlags]; }
    const ZynSegment& segment() const { return m->segments[m->current]; }
    // Whether the instruction's `length` bytes lie inside the segment.
    bool fits(uint32_t length) const { return length <= available; }

    // Replaces just the bits in the mask and leaves the others, so the match flags survive
    // arithmetic.
    void setFlags(uint32_t mask, uint32_t values) const { flags() = (flags() & ~mask) | (values & mask); }
    // Sign follows bit 31 of the result, and zero is passed in by the caller. Flags named in
    // `extra` are cleared unless `extraValues` sets them; those not named keep their old state.
    void signZero(uint32_t extra, uint32_t extraValues, uint32_t result, bool zero) const
    {
        setFlags(kZynFlagSign | kZynFlagZero | extra,
                 (result & 0x80000000u ? kZynFlagSign : 0) | (zero ? kZynFlagZero : 0) | extraValues);
    }
    // With `fits` checked and segments shorter than 1 << 24, stepping over an instruction cannot
    // carry into the segment bits of the address.
    void next(uint32_t length) const { reg(kZynRegProgram) += length; }

    // The one way for a handler to enter another segment: the counter and m->current change
    // together, because Execute picks the segment by m->current and takes only the offset from the
    // counter.
    int jump(uint32_t address) const
    {
        if (!ValidTarget(m, address))
            return kZynMachineOutside;
        reg(kZynRegProgram) = address;
        m->current = address >> 24;
        return 0;
    }
    // Takes a plain offset in the running segment. The bound is tested before the segment number
    // is merged in, so a large offset cannot spill into those bits.
    int jumpWithin(uint32_t offset) const
    {
        if (offset >= segment().length)
            return kZynMachineJumpOutside;
        return jump(m->current << 24 | offset);
    }
    // A result into register d; into r63 it is a jump.
    int set(uint32_t d, uint32_t value, uint32_t length) const
    {
        if (d >= kZynMachineRegisters)
            return kZynMachineBadOperand;
        // A jump replaces the step to the next instruction, so `length` goes unused here.
        if (d == kZynRegProgram)
            return jump(value);
        reg(d) = value;
        next(length);
        return 0;
    }
};

bool IsRegister(uint32_t byte) { return byte < kZynMachineRegisters; }

struct Operands {
    uint32_t a;
    uint32_t b;
    uint32_t d;
    uint32_t length;
};

// Byte 1 the first operand's register (bit 7: the second is the immediate
// of bytes 3 to 6), byte 2 the destination, byte 3 the second's register.
int TwoOperands(const Instruction& in, Operands* o)
{
    // Operand values are copied out before anything is written, so the destination may be one of
    // the sources. The register form is 4 bytes long and the immediate form 7.
    if (!in.fits(4))
        return kZynMachineRanOff;
    const uint32_t s = in.bytes[1];
    o->d = in.bytes[2];
    if (s & 0x80) {
        // With bit 6 refused, s & 0x7F is at most 63.
        if (s & 0x40)
            return kZynMachineBadOperand;
        if (!in.fits(7))
            return kZynMachineRanOff;
        o->a = in.reg(s & 0x7F);
        o->b = ZynGet32(in.bytes + 3);
        o->length = 7;
    } else {
        if (!IsRegister(s) || !IsRegister(in.bytes[3]))
            return kZynMachineBadOperand;
        o->a = in.reg(s);
        o->b = in.reg(in.bytes[3]);
        o->length = 4;
    }
    return IsRegister(o->d) ? 0 : kZynMachineBadOperand;
}

int OneOperand(const Instruction& in, uint32_t* value, uint32_t* d)
{
    if (!in.fits(3))
        return kZynMachineRanOff;
    if (!IsRegister(in.bytes[1]) || !IsRegister(in.bytes[2]))
        return kZynMachineBadOperand;
    *value = in.reg(in.bytes[1]);
    *d = in.bytes[2];
    return 0;
}

// Byte 1 register a; bit 7: b is the immediate of bytes 2 to 5, else byte 2 names it.
int RegisterAndOperand(const Instruction& in, uint32_t* a, uint32_t* b, uint32_t* length)
{
    // The two forms take 3 and 6 bytes. The output values are to be used only when 0 is returned.
    if (!in.fits(3))
        return kZynMachineRanOff;
    const uint32_t first = in.bytes[1];
    if (first & 0x80) {
        if (!in.fits(6))
            return kZynMachineRanOff;
        *b = ZynGet32(in.bytes + 2);
        *length = 6;
    } else {
        if (!IsRegister(in.bytes[2]))
            return kZynMachineBadOperand;
        *b = in.reg(in.bytes[2]);
        *length = 3;
    }
    if (!IsRegister(first & 0x7F))
        return kZynMachineBadOperand;
    *a = in.reg(first & 0x7F);
    return 0;
}

// Subtraction's flags, which compare shares.
void SubtractFlags(const Instruction& in, uint32_t a, uint32_t b, uint32_t result)
{
    // Signed overflow means that the operands differ in sign and the result has the sign of b:
    // 0x80000000 - 1 gives 0x7FFFFFFF and sets it. Carry stands for a borrow, so 3 against 5 sets
    // carry and sign but not overflow.
    const bool overflow = ((a ^ b) & ~(result ^ b)) & 0x80000000u;
    in.signZero(kZynFlagCarry | kZynFlagOverflow, (a < b ? kZynFlagCarry : 0) | (overflow ? kZynFlagOverflow : 0),
                result, a == b);
}

using Operation = int (*)(const Instruction& in);

// Op is the operation's number in kOperations and selects the branch at compile time. Flags are
// written before the result, so a result aimed at the flags register replaces them. Division and
// the bit operations touch sign and zero only.
template <int Op>
int Arithmetic(const Instruction& in)
{
    Operands o{};
    if (const int e = TwoOperands(in, &o); e != 0)
        return e;
    const uint32_t a = o.a;
    const uint32_t b = o.b;
    uint32_t result = 0;
    if constexpr (Op == 2 || Op == 35) {
        // Tested ahead of both divisions, since dividing by zero is undefined in C++; the program
        // ends with an error instead.
        if (b == 0)
            return kZynMachineDivideByZero;
        if constexpr (Op == 2) {
            const auto sa = static_cast<int32_t>(a);
            const auto sb = static_cast<int32_t>(b);
            // The one quotient that does not fit wraps, as the handset's division does.
            result = sa == INT32_MIN && sb == -1 ? a : static_cast<uint32_t>(sa / sb);
        } else {
            result = a / b;
        }
        in.signZero(0, 0, result, result == 0);
    } else if constexpr (Op == 33) {
        result = a + b;
        // Overflow needs operands of equal sign and a result of the other: 0x7FFFFFFF + 1 sets it
        // without carry, while 0xFFFFFFFF + 1 wraps to 0 and sets carry without overflow.
        const bool overflow = (~(a ^ b) & (a ^ result)) & 0x80000000u;
        in.signZero(kZynFlagCarry | kZynFlagOverflow,
                    (result < b ? kZynFlagCarry : 0) | (overflow ? kZynFlagOverflow : 0), result, result == 0);
    } else if constexpr (Op == 34) {
        result = a - b;
        SubtractFlags(in, a, b, result);
    } else if constexpr (Op == 36) {
        result = a * b;
        in.signZero(kZynFlagCarry, result < a || result < b ? kZynFlagCarry : 0, result, result == 0);
    } else {
        result = Op == 39 ? a & b : Op == 40 ? (a | b) : a ^ b;
        in.signZero(0, 0, result, result == 0);
    }
    return in.set(o.d, result, o.length);
}

// Shares the decoding of the one-operand instructions: 6 negates, 37 adds one, 38 subtracts one,
// and the remaining branch inverts the bits. Only 37 and 38 touch carry, which marks the wrap
// between 0xFFFFFFFF and 0.
template <int Op>
int Unary(const Instruction& in)
{
    uint32_t v = 0;
    uint32_t d = 0;
    if (const int e = OneOperand(in, &v, &d); e != 0)
        return e;
    uint32_t result = 0;
    if constexpr (Op == 6) {
        result = 0u - v;
        in.signZero(0, 0, result, v == 0);
    } else if constexpr (Op == 37) {
        result = v + 1;
        in.signZero(kZynFlagCarry, v == 0xFFFFFFFFu ? kZynFlagCarry : 0, result, result == 0);
    } else if constexpr (Op == 38) {
        result = v - 1;
        in.signZero(kZynFlagCarry, v == 0 ? kZynFlagCarry : 0, result, v == 1);
    } else {
        result = ~v;
        in.signZero(0, 0, result, v == 0xFFFFFFFFu);
    }
    return in.set(d, result, 3);
}

// Bit 7 of byte 1 makes byte 3 the count itself instead of a register. The destination is checked
// last, by set().
template <bool Left>
int Shift(const Instruction& in)
{
    if (!in.fits(4))
        return kZynMachineRanOff;
    const uint32_t s = in.bytes[1];
    if ((s & 0x40) || (!(s & 0x80) && !IsRegister(in.bytes[3])))
        return kZynMachineBadOperand;
    const uint32_t v = in.reg(s & 0x7F);
    // Only the low 5 bits count, so a shift by 32 leaves the value unchanged. This also keeps the
    // C++ shift below the width of the type, beyond which it is undefined.
    const uint32_t count = ((s & 0x80) ? in.bytes[3] : in.reg(in.bytes[3])) & 31;
    if constexpr (Left) {
        const uint32_t result = v << count;
        // Carry tells whether any set bit was pushed out, not just the last one: 0x10000001 << 4
        // gives 0x10 with carry. A count of 0 must skip the test, as it would shift by 32.
        const bool carry = count != 0 && (v >> (32 - count)) != 0;
        in.signZero(kZynFlagCarry, carry ? kZynFlagCarry : 0, result, result == 0);
        return in.set(in.bytes[2], result, 4);
    } else {
        const uint32_t result = v >> count;
        in.signZero(0, 0, result, result == 0);
        return in.set(in.bytes[2], result, 4);
    }
}

int LoadAddress(const Instruction& in)
{
    if (!in.fits(6))
        return kZynMachineRanOff;
    // The instruction carries a bare offset, and the running segment's number is added here, so
    // the same code works whichever number its segment was given.
    const uint32_t offset = ZynGet32(in.bytes + 2);
    if (offset >= in.segment().length)
        return kZynMachineAddressBeyond;
    return in.set(in.bytes[1], in.m->current << 24 | offset, 6);
}

int Jump(const Instruction& in)
{
    if (!in.fits(5))
        return kZynMachineRanOff;
    return in.jumpWithin(ZynGet32(in.bytes + 1));
}

int JumpShort(const Instruction& in)
{
    if (!in.fits(3))
        return kZynMachineRanOff;
    return in.jumpWithin(ZynGet16(in.bytes + 1));
}

int JumpIf(const Instruction& in)
{
    if (!in.fits(4))
        return kZynMachineRanOff;
    const uint32_t condition = ZynGet16(in.bytes + 1);
    // The low 13 bits select flags, and any one of them set is enough; bit 15 reverses the
    // outcome. With no flag selected and bit 15 set, the jump is always taken.
    const bool taken = ((condition & 0x1FFF & in.flags()) != 0) != ((condition & 0x8000) != 0);
    // The target is checked whether the jump is taken or not.
    uint32_t target = 0;
    uint32_t length = 4;
    if (condition & 0x2000) {
        if (!IsRegister(in.bytes[3]))
            return kZynMachineBadOperand;
        target = in.reg(in.bytes[3]);
        if (!ValidTarget(in.m, target))
            return kZynMachineOutside;
    } else {
        // The offset form is 5 bytes with a 16-bit offset, or 7 bytes with a 32-bit one when bit
        // 14 is set.
        length = (condition & 0x4000) ? 7 : 5;
        if (!in.fits(length))
            return kZynMachineRanOff;
        const uint32_t offset = length == 7 ? ZynGet32(in.bytes + 3) : ZynGet16(in.bytes + 3);
        if (offset >= in.segment().length)
            return kZynMachineJumpOutside;
        target = in.m->current << 24 | offset;
    }
    if (!taken) {
        in.next(length);
        return 0;
    }
    return in.jump(target);
}

int JumpToRegister(const Instruction& in)
{
    if (!in.fits(2))
        return kZynMachineRanOff;
    if (!IsRegister(in.bytes[1]))
        return kZynMachineBadOperand;
    return in.jump(in.reg(in.bytes[1]));
}

int Test(const Instruction& in)
{
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t length = 0;
    if (const int e = RegisterAndOperand(in, &a, &b, &length); e != 0)
        return e;
    // Only the zero flag changes; sign, carry and overflow keep what an earlier instruction left.
    in.setFlags(kZynFlagZero, (a & b) == 0 ? kZynFlagZero : 0);
    in.next(length);
    return 0;
}

int Compare(const Instruction& in)
{
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t length = 0;
    if (const int e = RegisterAndOperand(in, &a, &b, &length); e != 0)
        return e;
    // The difference is used for the flags and then dropped, so comparing and subtracting set the
    // same flags.
    SubtractFlags(in, a, b, a - b);
    in.next(length);
    return 0;
}

int Move(const Instruction& in)
{
    if (!in.fits(3))
        return kZynMachineRanOff;
    const uint32_t d = in.bytes[1];
    if (d & 0x80) {
        if (d & 0x40)
            return kZynMachineBadOperand;
        if (!in.fits(6))
            return kZynMachineRanOff;
        return in.set(d & 0x7F, ZynGet32(in.bytes + 2), 6);
    }
    if (!IsRegister(in.bytes[2]))
        return kZynMachineBadOperand;
    // Without bit 7 the destination can still be a number above the last register; set() refuses
    // it.
    return in.set(d, in.reg(in.bytes[2]), 3);
}

int Store(const Instruction& in)
{
    if (!in.fits(4))
        return kZynMachineRanOff;
    const uint32_t form = in.bytes[1];
    if (!IsRegister(in.bytes[2]))
        return kZynMachineBadOperand;
    uint32_t size = SizeOf(form & 0x7F);
    uint32_t value = 0;
    uint32_t length = 4;
    if (size == 0)
        return kZynMachineBadSize;
    if (form & 0x80) {
        // An immediate takes just as many bytes as it stores, so the instruction is 4, 5 or 7
        // bytes long for sizes 1, 2 and 4.
        length = 3 + size;
        if (!in.fits(length))
            return kZynMachineRanOff;
        value = LoadValue(in.bytes + 3, size);
    } else {
        if (!IsRegister(in.bytes[3]))
            return kZynMachineBadOperand;
        value = in.reg(in.bytes[3]);
    }
    // Four bytes must be available whatever the size, so a byte cannot be stored in the last few
    // bytes of a segment.
    uint8_t* at = Memory(in.m, in.reg(in.bytes[2]), 4);
    if (!at)
        return kZynMachineOutside;
    StoreValue(at, size, value);
    in.next(length);
    return 0;
}

int LoadFromMemory(const Instruction& in)
{
    if (!in.fits(4))
        return kZynMachineRanOff;
    const uint32_t size = SizeOf(in.bytes[1]);
    if (size == 0)
        return kZynMachineBadSize;
    if (!IsRegister(in.bytes[2]))
        return kZynMachineBadOperand;
    const uint8_t* at = Memory(in.m, in.reg(in.bytes[2]), 4);
    if (!at)
        return kZynMachineOutside;
    // Bytes and half-words arrive zero-extended, so 0xFF loads as 255. Flags are not touched.
    return in.set(in.bytes[3], LoadValue(at, size), 4);
}

int Push(const Instruction& in)
{
    if (!in.fits(2))
        return kZynMachineRanOff;
    if (!IsRegister(in.bytes[1]))
        return kZynMachineBadOperand;
    // At offset 0 the subtraction borrows from the segment number and gives offset 0xFFFFFC, where
    // a 4-byte access is refused in any segment, since none is long enough.
    uint8_t* at = Memory(in.m, in.reg(kZynRegStack) - 4, 4);
    if (!at)
        return kZynMachineOutside;
    // Stored before the pointer moves, so pushing the stack register itself saves its old value.
    ZynPut32(at, in.reg(in.bytes[1]));
    in.reg(kZynRegStack) -= 4;
    in.next(2);
    return 0;
}

// The word at the stack pointer, taken off the stack.
int PopWord(const Instruction& in, uint32_t* value)
{
    // On a fresh stack the pointer stands 4 bytes below the end, and Memory refuses an access that
    // reaches the end. Popping more than was pushed is therefore an error, which also stops a
    // return without a call.
    const uint8_t* at = Memory(in.m, in.reg(kZynRegStack), 4);
    if (!at)
        return kZynMachineOutside;
    *value = ZynGet32(at);
    in.reg(kZynRegStack) += 4;
    return 0;
}

int Pop(const Instruction& in)
{
    if (!in.fits(2))
        return kZynMachineRanOff;
    if (!IsRegister(in.bytes[1]))
        return kZynMachineBadOperand;
    uint32_t value = 0;
    if (const int e = PopWord(in, &value); e != 0)
        return e;
    // The stack pointer has already moved, so popping into the stack register leaves the popped
    // word there, and popping into the program counter jumps to it.
    return in.set(in.bytes[1], value, 2);
}

int Return(const Instruction& in)
{
    uint32_t value = 0;
    if (const int e = PopWord(in, &value); e != 0)
        return e;
    return in.jump(value);
}

int Call(const Instruction& in)
{
    ZynMachine* m = in.m;
    if (!in.fits(2))
        return kZynMachineRanOff;
    // Room for the return address is checked first, and the target is settled before anything is
    // stored, so a refused call leaves the stack as it was.
    if (!Memory(m, in.reg(kZynRegStack) - 4, 4))
        return kZynMachineOutside;
    const uint32_t form = in.bytes[1];
    const uint32_t pc = in.reg(kZynRegProgram);
    uint32_t target = 0;
    uint32_t length = 0;
    if (form & 0x80) {
        length = 6;
        if (!in.fits(length))
            return kZynMachineRanOff;
        const uint32_t slot = ZynGet16(in.bytes + 2);
        const uint32_t entry = ZynGet16(in.bytes + 4);
        const uint8_t* image = slot < kZynMachineModuleSlots ? m->modules[slot] : nullptr;
        if (!image)
            return kZynMachineBadSlot;
        // The image was checked whole when it was attached.
        const uint32_t codeLength = ZynGet32(image + 28);
        // The table of entry offsets starts at byte 36 of the image, with its length at byte 32:
        // entry 2 is read from image + 44. A number beyond the table becomes kNoEntry and is
        // refused.
        const uint32_t at = entry < ZynGet32(image + 32) ? ZynGet32(image + 36 + 4 * entry) : kNoEntry;
        if (at == kNoEntry || at >= codeLength)
            return kZynMachineBadEntry;
        const uint8_t* code = image + ZynGet32(image + 24);
        uint32_t index = 0;
        // The segment is looked up by its base because its number can fall when another segment is
        // removed; the image itself holds no segment number.
        while (index < m->segmentCount && m->segments[index].base != code)
            ++index;
        if (index == m->segmentCount)
            return kZynMachineOutside;
        target = index << 24 | at;
    } else if (form & 0x20) {
        length = 3;
        if (!in.fits(length))
            return kZynMachineRanOff;
        if (!IsRegister(in.bytes[2]))
            return kZynMachineBadOperand;
        target = in.reg(in.bytes[2]);
        if (!ValidTarget(m, target))
            return kZynMachineOutside;
    } else {
        length = (form & 0x40) ? 6 : 4;
        if (!in.fits(length))
            return kZynMachineRanOff;
        const uint32_t offset = length == 6 ? ZynGet32(in.bytes + 2) : ZynGet16(in.bytes + 2);
        if (offset >= in.segment().length)
            return kZynMachineJumpOutside;
        target = m->current << 24 | offset;
    }
    // The return address keeps its segment bits, so a return from module code finds its way back
    // to the calling segment.
    ZynPut32(Memory(m, in.reg(kZynRegStack) - 4, 4), pc + length);
    in.reg(kZynRegStack) -= 4;
    return in.jump(target);
}

int HostHook(const Instruction& in)
{
    if (!in.fits(5))
        return kZynMachineRanOff;
    const ZynMachineHook* hook = in.m->hook;
    // Without a hook the instruction does nothing and the program goes on. A negative answer from
    // the hook ends the run.
    if (hook && hook->function && hook->function(in.m, ZynGet32(in.bytes + 1), hook->user) < 0)
        return kZynMachineHookRefused;
    in.next(5);
    return 0;
}

// ---- Data instructions -------------------------------------------------------------------

struct DataForm {
    uint32_t size;
    bool bigEndian;
};

int DataFormOf(uint32_t form, DataForm* out)
{
    // Bit 7 selects big-endian order, and the bits below it are a size selector as in SizeOf.
    out->size = SizeOf(form & 0x7F);
    out->bigEndian = (form & 0x80) != 0;
    return out->size == 0 ? kZynMachineBadSize : 0;
}

int ReadData(const Instruction& in)
{
    if (!in.fits(3))
        return kZynMachineRanOff;
    DataForm form{};
    if (const int e = DataFormOf(in.bytes[1], &form); e != 0)
        return e;
    ZynDataWindow* w = &in.m->window;
    // The cursor register decides where data is read, not the window's own cursor, which is moved
    // to match before each access.
    const uint32_t cursor = in.reg(kZynRegCursor);
    if (static_cast<uint64_t>(cursor) + form.size > w->total)
        return kZynMachineShortRead;
    if (const int e = ZynDataWindow_Seek(w, cursor, false); e != 0)
        return e;
    uint8_t bytes[4] = {};
    const int64_t n = ZynDataWindow_Read(w, bytes, form.size);
    if (n < 0)
        return static_cast<int>(n);
    if (n < form.size)
        return kZynMachineShortRead;
    uint32_t value = 0;
    for (uint32_t i = 0; i < form.size; ++i) {
        // Picks the most significant byte first: bytes 12 34 (hex) give 0x1234 in big-endian form
        // and 0x3412 in little-endian form.
        const uint32_t byte = bytes[form.bigEndian ? i : form.size - 1 - i];
        value = value << 8 | byte;
    }
    // Moved before the result is set, so a read into the cursor register ends with the value read
    // and not with the new position.
    in.reg(kZynRegCursor) = cursor + form.size;
    return in.set(in.bytes[2], value, 3);
}

int WriteData(const Instruction& in)
{
    if (!in.fits(3))
        return kZynMachineRanOff;
    DataForm form{};
    if (const int e = DataFormOf(in.bytes[1], &form); e != 0)
        return e;
    if (!IsRegister(in.bytes[2]))
        return kZynMachineBadOperand;
    ZynDataWindow* w = &in.m->window;
    const uint32_t cursor = in.reg(kZynRegCursor);
    // A write must lie wholly inside the existing data, so programs can change data but not extend
    // it. The change stays in the window until another one is loaded or the data is detached.
    if (static_cast<uint64_t>(cursor) + form.size > w->total)
        return kZynMachineWriteFailed;
    const uint32_t value = in.reg(in.bytes[2]);
    uint8_t bytes[4] = {};
    for (uint32_t i = 0; i < form.size; ++i)
        bytes[form.bigEndian ? form.size - 1 - i : i] = static_cast<uint8_t>(value >> (8 * i));
    if (const int e = ZynDataWindow_Seek(w, cursor, false); e != 0)
        return e;
    const int64_t n = ZynDataWindow_Write(w, bytes, form.size);
    if (n < 0)
        return static_cast<int>(n);
    if (n < form.size)
        return kZynMachineWriteFailed;
    in.reg(kZynRegCursor) = cursor + form.size;
    in.next(3);
    return 0;
}

// Copies between segment memory and the data, into the data when Write is true. At the end of the
// data fewer bytes are moved, and the result register tells how many.
template <bool Write>
int Block(const Instruction& in)
{
    if (!in.fits(4))
        return kZynMachineRanOff;
    // The operands are taken first: the block read may land on the
    // instruction's own bytes.
    const uint32_t countRegister = in.bytes[1];
    const uint32_t addressRegister = in.bytes[2];
    const uint32_t resultRegister = in.bytes[3];
    if (!IsRegister(countRegister) || !IsRegister(addressRegister) || !IsRegister(resultRegister))
        return kZynMachineBadOperand;
    const uint32_t count = in.reg(countRegister);
    uint8_t* memory = Memory(in.m, in.reg(addressRegister), count);
    if (!memory)
        return kZynMachineOutside;
    // Window errors are reduced to one code for each direction, unlike in the single-value
    // instructions, which pass the window's own error on.
    constexpr int failed = Write ? kZynMachineWriteFailed : kZynMachineReadFailed;
    ZynDataWindow* w = &in.m->window;
    const uint32_t cursor = in.reg(kZynRegCursor);
    if (cursor > w->total || ZynDataWindow_Seek(w, cursor, false) != 0)
        return failed;
    const int64_t n = Write ? ZynDataWindow_Write(w, memory, count) : ZynDataWindow_Read(w, memory, count);
    if (n < 0)
        return failed;
    const auto done = static_cast<uint32_t>(n);
    in.reg(kZynRegCursor) = cursor + done;
    // The count is stored as it is: into r63 it is a program counter that
    // the run's check after the instruction holds to the segment.
    in.reg(resultRegister) = done;
    in.next(4);
    return 0;
}

// Walks a run of pattern bytes without gaps at `at`: 1 matched, 0 not
// there, -1 the data (or the limit) ends first, or an error below -1.
int MatchRun(ZynDataWindow* w, const uint8_t* pattern, uint32_t count, uint8_t any, uint64_t at, uint64_t end)
{
    // Goes byte by byte through the window, so a run may cross from one window into the next.
    // `any` matches each byte value. When the window folds case, the pattern must hold lower-case
    // letters, as it is compared unfolded.
    for (uint32_t k = 0; k < count; ++k, ++at) {
        if (at >= end)
            return -1;
        if (const int e = ZynDataWindow_Seek(w, static_cast<uint32_t>(at), false); e != 0)
            return e;
        uint8_t byte = 0;
        const int64_t n = ZynDataWindow_Read(w, &byte, 1);
        if (n < 0)
            return static_cast<int>(n);
        if (n == 0)
            return -1;
        if (pattern[k] != any && pattern[k] != byte)
            return 0;
    }
    return 1;
}

// 1 with the end of the match, 0 without, or an error.
int SearchPattern(ZynDataWindow* w, const uint8_t* pattern, uint32_t n, uint8_t gap, uint8_t any, uint64_t start,
                  uint64_t end, uint64_t* matchEnd)
{
    uint64_t pos = start;
    uint32_t i = 0;
    while (i < n) {
        // Only the first run can lack a gap in front of it, and it then has to match right at the
        // start; later runs may begin anywhere after the previous one.
        const bool gapped = pattern[i] == gap;
        while (i < n && pattern[i] == gap)
            ++i;
        // A gap at the end of the pattern adds nothing to the match, and an empty pattern matches
        // at the start with no length.
        if (i == n)
            break;
        uint32_t j = i;
        while (j < n && pattern[j] != gap)
            ++j;
        const uint32_t runLength = j - i;
        // For the pattern ab, gap, cd over "abxxcd", ab matches at 0, cd is tried at 2 and 3 and
        // matches at 4, and the end is 6. Taking the earliest place leaves the most data for the
        // runs that follow.
        for (uint64_t at = pos;; ++at) {
            const int found = MatchRun(w, pattern + i, runLength, any, at, end);
            if (found == 1) {
                pos = at + runLength;
                break;
            }
            if (found < -1)
                return found;
            // If the data ended inside the run, a later start would have even less room, so
            // sliding on is pointless.
            if (found == -1 || !gapped)
                return 0;
        }
        i = j;
    }
    *matchEnd = pos;
    return 1;
}

int StringSearch(const Instruction& in)
{
    if (!in.fits(7))
        return kZynMachineRanOff;
    const uint32_t options = in.bytes[1];
    const uint32_t limit = ZynGet16(in.bytes + 2);
    const uint32_t n = in.bytes[6];
    if (!in.fits(7 + n))
        return kZynMachineRanOff;
    ZynDataWindow* w = &in.m->window;
    const uint64_t start = in.reg(kZynRegCursor);
    uint64_t end = w->total;
    // A limit of 0 means no limit. Start and limit are added in 64 bits, so a cursor near the
    // 32-bit top does not wrap.
    if (limit != 0 && start + limit < end)
        end = start + limit;
    const int caseSensitive = w->caseSensitive;
    // Folding is done by the window, so its setting is borrowed for the search and restored before
    // the result is looked at, on errors too.
    w->caseSensitive = (options & 1) ? 0 : 1;
    uint64_t matchEnd = 0;
    const int found = SearchPattern(w, in.bytes + 7, n, in.bytes[4], in.bytes[5], start, end, &matchEnd);
    w->caseSensitive = caseSensitive;
    if (found < 0)
        return found;
    if (found) {
        // The match flag is only ever set by the search instructions and so remembers any hit of
        // the run, while the last flag follows the newest test and is what a conditional jump can
        // use.
        in.flags() |= kZynFlagMatch | kZynFlagLast;
        if (options & 2)
            in.reg(kZynRegCursor) = static_cast<uint32_t>(matchEnd);
    } else {
        in.flags() &= ~kZynFlagLast;
    }
    in.next(7 + n);
    return 0;
}

// 1 with a match and its offsets, 0 without, or an error.
int SearchRegex(ZynDataWindow* w, const ZynRegex* pattern, uint32_t options, uint32_t cursor, uint32_t limit,
                uint32_t* matchStart, uint32_t* matchEnd)
{
    const uint32_t remaining = cursor < w->total ? w->total - cursor : 0;
    const uint64_t end = static_cast<uint64_t>(cursor) + (limit != 0 && limit < remaining ? limit : remaining);
    uint64_t b = cursor;
    for (;;) {
        // Forced, so that the window is loaded to begin at b and the piece is as long as the
        // buffer allows. Otherwise a piece near a window's end could be a few bytes.
        if (const int e = ZynDataWindow_Seek(w, static_cast<uint32_t>(b), true); e != 0)
            return e;
        const uint8_t* bytes = nullptr;
        const uint32_t n = ZynDataWindow_Piece(w, static_cast<uint32_t>(end - b), &bytes);
        const uint64_t pieceEnd = b + n;
        uint32_t searchOptions = ZYN_REGEX_NOTEMPTY;
        // A piece that starts in the middle of the data must not let a line-start anchor match at
        // its first byte. Option bit 2 accepts the cursor as a beginning.
        if (!(b == 0 || ((options & 4) && b == cursor)))
            searchOptions |= ZYN_REGEX_NOTBOL;
        // The same holds for the end: only the end of the data counts, or the search limit when
        // option bit 3 is set.
        if (!(pieceEnd == w->total || ((options & 8) && pieceEnd == end)))
            searchOptions |= ZYN_REGEX_NOTEOL;
        int32_t slots[kRegexSlots];
        const int32_t rc =
            ZynRegexExec(pattern, nullptr, bytes, static_cast<int32_t>(n), 0, searchOptions, slots, kRegexSlots);
        if (rc > 0) {
            *matchStart = static_cast<uint32_t>(b + slots[0]);
            *matchEnd = static_cast<uint32_t>(b + slots[1]);
            return 1;
        }
        if (rc < ZYN_REGEX_NOMATCH)
            return kZynMachineRegexError;
        if (pieceEnd >= end)
            return 0;
        // The next piece overlaps this one so that a match across its end is
        // found; a piece too short to overlap still moves on by a byte.
        b = pieceEnd > b + kRegexOverlap ? pieceEnd - kRegexOverlap : b + 1;
    }
}

int RegexSearch(const Instruction& in)
{
    if (!in.fits(7))
        return kZynMachineRanOff;
    const uint32_t limit = ZynGet16(in.bytes + 1);
    const uint32_t options = ZynGet16(in.bytes + 3);
    const uint32_t n = ZynGet16(in.bytes + 5);
    if (!in.fits(7 + n))
        return kZynMachineRanOff;
    ZynRegex* pattern = ZynRegexLoad(in.bytes + 7, n, nullptr);
    if (!pattern)
        return kZynMachineBadPattern;
    uint32_t matchStart = 0;
    uint32_t matchEnd = 0;
    // The compiled pattern is loaded for each execution of the instruction and freed right after
    // the search, ahead of the error return, so no path keeps it.
    const int found =
        SearchRegex(&in.m->window, pattern, options, in.reg(kZynRegCursor), limit, &matchStart, &matchEnd);
    ZynFree(pattern);
    if (found < 0)
        return found;
    if (found) {
        in.flags() |= kZynFlagMatch | kZynFlagLast;
        // Bit 1 puts the cursor behind the match and wins over bit 0, which puts it at the start.
        // With neither, the cursor stays.
        if (options & 2)
            in.reg(kZynRegCursor) = matchEnd;
        else if (options & 1)
            in.reg(kZynRegCursor) = matchStart;
    } else {
        in.flags() &= ~kZynFlagLast;
    }
    in.next(7 + n);
    return 0;
}

// Builds the table of the reflected CRC-32 at compile time, eight shifts for each index. For 128,
// seven shifts bring the bit down to 1 and the eighth gives 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// The sum runs on through `crc`, so several ranges are summed as if they were one piece. Data that
// ends inside a range is an error and not a mismatch.
int SumRange(ZynDataWindow* w, uint64_t offset, uint32_t length, bool fold, uint32_t* crc)
{
    if (offset > UINT32_MAX || ZynDataWindow_Seek(w, static_cast<uint32_t>(offset), false) != 0)
        return kZynMachineCrcSeek;
    uint8_t piece[kCrcPiece];
    while (length > 0) {
        const uint32_t want = length < kCrcPiece ? length : kCrcPiece;
        if (ZynDataWindow_Read(w, piece, want) != want)
            return kZynMachineShortRead;
        for (uint32_t i = 0; i < want; ++i) {
            const uint8_t byte = fold ? Fold(piece[i]) : piece[i];
            *crc = kCrcTable[(*crc ^ byte) & 0xFF] ^ (*crc >> 8);
        }
        length -= want;
    }
    return 0;
}

template <bool Named>
int CrcTest(const Instruction& in)
{
    if (!in.fits(9))
        return kZynMachineRanOff;
    const bool fold = in.bytes[1] == 0;
    const uint32_t ranges = in.bytes[2];
    // Nine fixed bytes and four for each further range: with 2 ranges the name's length byte is at
    // 17, and a name of 5 makes the instruction 23 bytes long.
    uint32_t length = 9 + 4 * ranges;
    if (!in.fits(length + (Named ? 1 : 0)))
        return kZynMachineRanOff;
    const uint32_t nameLength = Named ? in.bytes[length] : 0;
    const uint8_t* name = in.bytes + length + 1;
    if (Named) {
        length += 1 + nameLength;
        if (!in.fits(length))
            return kZynMachineRanOff;
    }
    ZynDataWindow* w = &in.m->window;
    const uint64_t cursor = in.reg(kZynRegCursor);
    // Starts at 0 and is compared without a final inversion, so the expected value differs from
    // the common CRC-32, which starts with all ones and inverts the result.
    uint32_t crc = 0;
    int e = SumRange(w, cursor, ZynGet16(in.bytes + 3), fold, &crc);
    for (uint32_t i = 0; e == 0 && i < ranges; ++i) {
        const uint8_t* range = in.bytes + 9 + 4 * i;
        // Each range holds a 16-bit distance from the cursor and a 16-bit length. The cursor
        // itself does not move in this instruction.
        e = SumRange(w, cursor + ZynGet16(range), ZynGet16(range + 2), fold, &crc);
    }
    if (e != 0)
        return e;
    if (crc == ZynGet32(in.bytes + 5)) {
        in.flags() |= kZynFlagMatch | kZynFlagLast;
        if (Named) {
            const uint32_t kept = nameLength < kZynDetectionNameSize ? nameLength : kZynDetectionNameSize;
            std::memcpy(in.m->name, name, kept);
            // The name is cut to kZynDetectionNameSize characters, and the array needs one more
            // byte for this zero.
            in.m->name[kept] = 0;
            // This flag ends the loop in Execute, so the first name found is the one reported.
            in.flags() |= kZynFlagNamed;
        }
    } else {
        in.flags() &= ~kZynFlagLast;
    }
    in.next(length);
    return 0;
}

// The instruction set, by operation code; the gaps have no instruction.
constexpr std::array<Operation, 55> kOperations = [] {
    // Unset entries stay null, and Execute refuses them. The number given to a template must equal
    // its index here, because the template chooses its operation by it. Operation 0 is absent
    // since it ends the program before the table is used.
    std::array<Operation, 55> ops{};
    ops[1] = LoadAddress;
    ops[2] = Arithmetic<2>;
    ops[3] = RegexSearch;
    ops[4] = Jump;
    ops[5] = JumpIf;
    ops[6] = Unary<6>;
    ops[7] = Test;
    ops[8] = StringSearch;
    ops[10] = HostHook;
    ops[25] = CrcTest<false>;
    ops[26] = CrcTest<true>;
    ops[29] = Move;
    ops[30] = JumpToRegister;
    ops[31] = Store;
    ops[32] = LoadFromMemory;
    ops[33] = Arithmetic<33>;
    ops[34] = Arithmetic<34>;
    ops[35] = Arithmetic<35>;
    ops[36] = Arithmetic<36>;
    ops[37] = Unary<37>;
    ops[38] = Unary<38>;
    ops[39] = Arithmetic<39>;
    ops[40] = Arithmetic<40>;
    ops[41] = Arithmetic<41>;
    ops[42] = Unary<42>;
    ops[43] = Shift<true>;
    ops[44] = Shift<false>;
    ops[45] = Compare;
    ops[46] = JumpShort;
    ops[47] = Push;
    ops[48] = Pop;
    ops[49] = ReadData;
    ops[50] = WriteData;
    ops[51] = Block<false>;
    ops[52] = Block<true>;
    ops[53] = Call;
    ops[54] = Return;
    return ops;
}();

// Runs the program until it ends, names a detection or fails.
int Execute(ZynMachine* m)
{
    for (uint32_t steps = 0; !(m->r[kZynRegFlags] & kZynFlagNamed); ++steps) {
        // The counter is checked before every fetch, the first one included:
        // an empty program has no byte to fetch.
        const ZynSegment& segment = m->segments[m->current];
        const uint32_t offset = m->r[kZynRegProgram] & kOffsetMask;
        if (offset >= segment.length)
            return kZynMachineRanOff;
        // Bounds programs that loop forever: at most stepLimit instructions are run.
        if (steps >= m->stepLimit)
            return kZynMachineStepLimit;
        // The offset is below the length, so at least one byte is there and the operation code can
        // be read without a check; handlers test `fits` before reading further.
        const Instruction in{m, segment.base + offset, segment.length - offset};
        const uint8_t op = in.bytes[0];
        if (op == 0)
            return 0;
        if (op >= kOperations.size() || !kOperations[op])
            return kZynMachineBadInstruction;
        // A handler that returns 0 must have set the counter for the next instruction, as nothing
        // here advances it.
        if (const int e = kOperations[op](in); e != 0)
            return e;
    }
    return 0;
}

}  // namespace

// ---- Data window -------------------------------------------------------------------------

uint32_t ZynDataWindow_Position(const ZynDataWindow* window) { return window->start + window->cursor; }

int ZynDataWindow_Seek(ZynDataWindow* w, uint32_t offset, bool force)
{
    // Inside the loaded window only the cursor moves: with start 4096 and length 4096, offset 5000
    // gives cursor 904. `force` skips this so that the window begins at the offset.
    if (!force && offset >= w->start && offset - w->start < w->length) {
        w->cursor = offset - w->start;
        return 0;
    }
    // Reached for an empty window or a forced seek; the window already begins at this offset, so
    // nothing is read again.
    if (offset == w->start) {
        w->cursor = 0;
        return 0;
    }
    return Load(w, offset);
}

int64_t ZynDataWindow_Read(ZynDataWindow* window, uint8_t* buffer, uint32_t count)
{
    return Transfer(window, buffer, count, false);
}

int64_t ZynDataWindow_Write(ZynDataWindow* window, const uint8_t* buffer, uint32_t count)
{
    // Writing only copies out of the buffer.
    return Transfer(window, const_cast<uint8_t*>(buffer), count, true);
}

uint32_t ZynDataWindow_Piece(ZynDataWindow* w, uint32_t count, const uint8_t** bytes)
{
    // Lends a pointer into the buffer without copying or folding, good until the next window is
    // loaded. The piece is cut at the window's end, so the caller has to work with the returned
    // length.
    const uint32_t left = w->cursor < w->length ? w->length - w->cursor : 0;
    const uint32_t n = count < left ? count : left;
    *bytes = w->buffer + w->cursor;
    w->cursor += n;
    return n;
}

// ---- Machine -----------------------------------------------------------------------------

ZynMachine* ZynMachine_New()
{
    auto* m = static_cast<ZynMachine*>(ZynAlloc(sizeof(ZynMachine)));
    if (!m)
        return nullptr;
    std::memset(m, 0, sizeof *m);
    m->stepLimit = kZynMachineStepLimitDefault;
    return m;
}

void ZynMachine_Delete(ZynMachine* m)
{
    if (!m)
        return;
    // Only frees. Changes still held in the window reach the source through ZynMachine_DetachData,
    // which has to come first if they matter.
    ZynFree(m->window.buffer);
    ZynFree(m);
}

int ZynMachine_AttachData(ZynMachine* m, const ZynDataOps* ops)
{
    if (!m || !ops || !ops->tell || !ops->seek || !ops->read)
        return kZynMachineNoData;
    (void)ZynMachine_DetachData(m);
    const int32_t position = ops->tell(ops->user);
    // The size is found by seeking to the end, and the source is then put back where it stood, as
    // the first window is read from that position.
    const int32_t total = ops->seek(ops->user, 0, 2);
    if (position < 0 || total < 0 || ops->seek(ops->user, position, 0) != position)
        return kZynMachineSeekMismatch;
    auto* buffer = static_cast<uint8_t*>(ZynAlloc(kZynWindowSize));
    if (!buffer)
        return -1;
    m->window = {ops, 1, 0, static_cast<uint32_t>(position), static_cast<uint32_t>(total), 0, 0, kZynWindowSize,
                 buffer};
    const int32_t n = ops->read(ops->user, buffer, kZynWindowSize);
    if (n < 0) {
        // Freed and cleared together, so that deleting the machine does not free the buffer a
        // second time.
        ZynFree(buffer);
        m->window = {};
        return kZynMachineReadFailed;
    }
    m->window.length = static_cast<uint32_t>(n) < kZynWindowSize ? static_cast<uint32_t>(n) : kZynWindowSize;
    // Set last: until then the machine counts as having no data, and a failed attach leaves it
    // that way. The operations are kept by pointer and must live until the data is detached.
    m->ops = ops;
    return 0;
}

int ZynMachine_DetachData(ZynMachine* m)
{
    if (!m || !m->ops)
        return 0;
    // The error of the write-back is returned, but the buffer is released either way, so changes
    // that could not be written are gone.
    const int e = WriteBack(&m->window);
    ZynFree(m->window.buffer);
    m->window = {};
    m->ops = nullptr;
    return e;
}

int ZynMachine_AttachModule(ZynMachine* m, const uint8_t* image, uint32_t length)
{
    // The slot number at byte 20 is read before the image check, so the length test has to come
    // first.
    if (!m || !image || length < 36)
        return kZynMachineBadModule;
    const uint32_t slot = ZynGet32(image + 20);
    if (slot >= kZynMachineModuleSlots)
        return kZynMachineBadSlot;
    if (ZynModuleImage_Check(image, length) != 0 || ZynGet32(image + 28) >= kSegmentLimit)
        return kZynMachineBadModule;
    if (m->modules[slot])
        return kZynMachineSlotTaken;
    uint32_t index = 0;
    // Code is only run and read through its segment.
    auto* code = const_cast<uint8_t*>(image + ZynGet32(image + 24));
    if (const int e = AddSegment(m, code, ZynGet32(image + 28), &index); e != 0)
        return e;
    // Recorded only once the segment exists, so a failed attach leaves the slot free. The image is
    // not copied and must stay in place until it is detached.
    m->modules[slot] = image;
    return 0;
}

int ZynMachine_DetachModule(ZynMachine* m, uint32_t slot)
{
    if (!m || slot >= kZynMachineModuleSlots || !m->modules[slot])
        return kZynMachineBadSlot;
    const uint8_t* image = m->modules[slot];
    // The segment is found through the image's own header, so the image must still be readable
    // now.
    const int e = RemoveSegment(m, image + ZynGet32(image + 24));
    m->modules[slot] = nullptr;
    return e;
}

int ZynMachine_Run(ZynMachine* m, const ZynMachineHook* hook, const uint8_t* record, uint32_t length)
{
    if (!m || !m->ops)
        return kZynMachineNoData;
    m->hook = hook;
    if (const int e = ZynDataWindow_Seek(&m->window, 0, false); e != 0)
        return e;
    if (!record || length < 2)
        return kZynMachineShortRecord;
    if (ZynGet16(record) != kProgramMagic)
        return kZynMachineBadMagic;
    if (length < kProgramHeadSize)
        return kZynMachineShortRecord;
    // The head holds the program's offset at byte 4 and two lengths at bytes 2 and 6 that are
    // added: offset 8 with lengths 100 and 20 needs a record of at least 128 bytes.
    const uint32_t head = ZynGet16(record + 4);
    const uint32_t size = ZynGet16(record + 2) + static_cast<uint32_t>(ZynGet16(record + 6));
    if (static_cast<uint64_t>(head) + size > length)
        return kZynMachineShortRecord;

    // The program runs from its own copy behind the stack: a program may
    // store into its own segment, and the record it came from is the
    // database's.
    auto* stack = static_cast<uint8_t*>(ZynAlloc(kZynMachineStackSize + size));
    if (!stack)
        return kZynMachineNoStack;
    uint8_t* program = stack + kZynMachineStackSize;
    std::memcpy(program, record + head, size);
    uint32_t stackIndex = 0;
    uint32_t programIndex = 0;
    int result = AddSegment(m, stack, kZynMachineStackSize, &stackIndex);
    // If the second segment finds no room, the first is taken out again, so that no segment points
    // into the freed block.
    if (result == 0 && (result = AddSegment(m, program, size, &programIndex)) != 0)
        (void)RemoveSegment(m, stack);
    if (result != 0) {
        ZynFree(stack);
        return result;
    }
    m->program = program;
    m->programLength = size;
    m->stack = stack;
    m->stackSize = kZynMachineStackSize;
    // Results of the previous run are wiped here and not at the end of a run, which is why they
    // can be asked for after Run returns.
    std::memset(m->r, 0, sizeof m->r);
    std::memset(m->name, 0, sizeof m->name);
    m->r[kZynRegStack] = stackIndex << 24 | (kZynMachineStackSize - 4);
    m->r[kZynRegProgram] = programIndex << 24;
    m->current = programIndex;
    m->r[kZynRegDataLength] = m->window.total;

    result = Execute(m);

    (void)RemoveSegment(m, program);
    (void)RemoveSegment(m, stack);
    // Both segments are gone before the block is freed, and the modules keep their numbers because
    // they were attached ahead of these two.
    ZynFree(stack);
    m->stack = nullptr;
    m->program = nullptr;
    m->programLength = 0;
    return result;
}

// Looks at the flags the last run left, whatever that run returned, so a match found before an
// error still counts.
bool ZynMachine_Detected(const ZynMachine* m) { return m && (m->r[kZynRegFlags] & kZynFlagMatch); }

// A detection without a name gives 0 and an empty string, since the name is cleared at the start
// of a run.
int ZynMachine_Name(const ZynMachine* m, char* buffer, uint32_t size)
{
    if (!ZynMachine_Detected(m))
        return kZynMachineNoName;
    if (!buffer || size == 0)
        return 0;
    uint32_t n = 0;
    // Keeps one byte for the closing zero: a buffer of 8 receives at most 7 characters of a longer
    // name, and a buffer of 1 only the zero.
    while (n + 1 < size && n < kZynDetectionNameSize && m->name[n])
        ++n;
    std::memcpy(buffer, m->name, n);
    buffer[n] = 0;
    return 0;
}
