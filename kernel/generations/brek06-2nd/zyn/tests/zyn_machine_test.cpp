// The signature program machine over hand-assembled programs and data held
// in memory, and its data window at the window's edges.
#include "kernel/generations/brek06-2nd/zyn/zyn_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/generations/brek06-2nd/zyn/tests/zyn_fixture.h"
#include "zyn_regex_assembler.h"

namespace {

using zyn::test::Bytes;
using zyn::test::Put16;
using zyn::test::Put32;
using zyn::test::Text;

// Instruction bytes: values are bytes, W(v) and D(v) little-endian words.
struct Code {
    // Holds the code alone, without the record header. Offset 0 here is therefore offset 0 for
    // jumps and load address, and a test can resize it to give a program spare room.
    Bytes b;
    // Each appender returns the same object, so a whole program can be written as one chained
    // expression. Values are cut to their low 8 bits, so a register number with 0x80 added goes in
    // as it stands.
    Code& operator()(std::initializer_list<unsigned> bytes)
    {
        for (unsigned v : bytes)
            b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Code& W(uint16_t v)
    {
        Put16(b, b.size(), v);
        return *this;
    }
    Code& D(uint32_t v)
    {
        Put32(b, b.size(), v);
        return *this;
    }
    // Splices in bytes built elsewhere, such as a pattern, a stored record or the code of another
    // Code object.
    Code& bytes(const Bytes& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // Appends operation 0, which ends a run with result 0. Without it a program that gets through
    // its last instruction ends with kZynMachineRanOff.
    Code& end() { return (*this)({0}); }
};

// A program record: magic, lengths A and B, header size 8.
Bytes Program(const Bytes& code, uint16_t splitB = 0)
{
    // The two lengths together cover the code: 7 bytes with splitB 3 give A = 4 and B = 3, and the
    // code follows the 8-byte header in one piece. splitB must not exceed the code's size, or A
    // wraps in its 16 bits.
    Bytes r;
    Put16(r, 0, 0x5655);
    Put16(r, 2, static_cast<uint16_t>(code.size() - splitB));
    Put16(r, 4, 8);
    Put16(r, 6, splitB);
    r.insert(r.end(), code.begin(), code.end());
    return r;
}

// Data in memory behind the window's operations; reads may come in short
// pieces, and the writes land in the bytes.
struct MemoryData {
    Bytes bytes;
    // Stays between 0 and the size of the bytes; the subtractions in ReadOp and WriteOp rely on
    // that and would wrap otherwise. Whoever replaces the bytes must set it anew.
    uint32_t position = 0;
    // attach() leaves this alone, so a test can set it first and have it govern the very first
    // window as well.
    uint32_t readPiece = 0xFFFFFFFF;  // at most this many bytes a read
    // Counts calls, not bytes, and includes reads that give nothing. Tests compare it before and
    // after an operation to see whether the window was read again.
    int reads = 0;
    // Carries this object's own address as the user pointer. A copied MemoryData would still work
    // on the original's bytes, so the fixture keeps one object and changes its contents.
    ZynDataOps ops{this, Tell, Seek, ReadOp, WriteOp};

    static MemoryData* Of(void* user) { return static_cast<MemoryData*>(user); }
    static int32_t Tell(void* user) { return static_cast<int32_t>(Of(user)->position); }
    // Whence 0 counts from the start, 1 from the current position and any other value from the
    // end. A refused seek returns -1 and leaves the position as it was.
    static int32_t Seek(void* user, int32_t offset, int whence)
    {
        MemoryData* d = Of(user);
        // The sum is made in 64 bits so that a negative offset or a large base can't wrap before
        // the range check.
        const int64_t base = whence == 0 ? 0 : whence == 1 ? d->position : static_cast<int64_t>(d->bytes.size());
        const int64_t target = base + offset;
        // The end itself is a valid target: with 10 bytes, 10 is accepted and 11 refused. A read
        // from there gives 0 bytes.
        if (target < 0 || target > static_cast<int64_t>(d->bytes.size()))
            return -1;
        d->position = static_cast<uint32_t>(target);
        return static_cast<int32_t>(target);
    }
    static int32_t ReadOp(void* user, void* buffer, uint32_t count)
    {
        MemoryData* d = Of(user);
        ++d->reads;
        // The smallest of three limits wins: with 1000 bytes, position 950 and readPiece 100, a
        // large request gets 50. A short read is reported by its count, not as an error.
        const uint32_t n = std::min({count, d->readPiece, static_cast<uint32_t>(d->bytes.size()) - d->position});
        if (n > 0)
            std::memcpy(buffer, d->bytes.data() + d->position, n);
        d->position += n;
        return static_cast<int32_t>(n);
    }
    static int32_t WriteOp(void* user, const void* buffer, uint32_t count)
    {
        MemoryData* d = Of(user);
        // Writing never makes the data longer. What doesn't fit is dropped, and the caller learns
        // of it only from the smaller count. readPiece has no effect here.
        const uint32_t n = std::min(count, static_cast<uint32_t>(d->bytes.size()) - d->position);
        if (n > 0)
            std::memcpy(d->bytes.data() + d->position, buffer, n);
        d->position += n;
        return static_cast<int32_t>(n);
    }
};

// Gives each test a fresh store and machine. Most tests build a program with Code, pass it to
// run() and then look at the registers and flags, which stay readable after the run has ended.
class ZynMachineTest : public zyn::test::ZynStoreTest {
protected:
    void SetUp() override
    {
        // The base class comes first, then the store, then the machine, whose memory is counted in
        // that store's budget; TearDown goes the other way.
        ZynStoreTest::SetUp();
        CreateStore();
        machine_ = ZynMachine_New();
        ASSERT_NE(machine_, nullptr);
    }
    void TearDown() override
    {
        // Deleting the machine has to come before the budget check, which expects 0 and so catches
        // a block that the machine, its window or its modules did not give back. The check reads
        // the store, so the base class's TearDown waits until after it.
        ZynMachine_Delete(machine_);
        EXPECT_EQ(zyn::test::Get32(ZynGlobals().store + kZynStoreBudgetOffset), 0u) << "the heap holds blocks";
        ZynStoreTest::TearDown();
    }
    void attach(const Bytes& bytes)
    {
        (void)ZynMachine_DetachData(machine_);
        // The old data must be detached before this line. A detach writes a changed window back
        // through the operations, and once the bytes are replaced those old bytes would land in
        // the new data. The detach result is dropped because at a test's first call nothing is
        // attached yet.
        data_.bytes = bytes;
        data_.position = 0;
        // A failed assertion here leaves only this helper, not the test that called it; the run
        // that follows then shows the failure in its own result.
        ASSERT_EQ(ZynMachine_AttachData(machine_, &data_.ops), 0);
    }
    int run(const Code& code, const Bytes& data = Text("data"))
    {
        // Attaching anew puts the cursor at 0 and discards what an earlier program wrote, so the
        // rows of a table don't affect each other. Attached modules and the step limit are not
        // touched.
        attach(data);
        const Bytes record = Program(code.b);
        // The data stays attached after the return, so a test can detach it and see what was
        // written back. No hook is passed.
        return ZynMachine_Run(machine_, nullptr, record.data(), static_cast<uint32_t>(record.size()));
    }
    uint32_t reg(int n) const { return machine_->r[n]; }
    uint32_t flags() const { return machine_->r[kZynRegFlags]; }

    ZynMachine* machine_ = nullptr;
    // The machine is given the address of this object's operations, so it has to stay in place
    // while attached. TearDown deletes the machine before this member goes away.
    MemoryData data_;
};

// ---- Running and ending ------------------------------------------------------------------

TEST_F(ZynMachineTest, HowARunEnds)
{
    // The jump rows sit right at the limit. Operation 4, its 4-byte offset and the final 0 make 6
    // bytes, so target 5 is the last byte and target 6 is refused. Both rows marked as not taken
    // show that a target is checked even when the condition fails. Division by zero needs no
    // setup, since r3, the divisor, starts at 0.
    const struct {
        const char* what;
        Code code;
        int rc;
    } cases[] = {
        {"a first byte of 0 ends at once", Code()({0}), 0},
        {"running off the end", Code()({29, 0x81}).D(1), kZynMachineRanOff},
        {"an empty program has nothing to fetch", Code(), kZynMachineRanOff},
        {"an instruction cut off by the segment's end", Code()({29, 0x81, 1, 2}), kZynMachineRanOff},
        {"a long instruction's pattern cut off", Code()({8, 0, 0, 0, 0, 0, 9, 'a'}), kZynMachineRanOff},
        {"pop at the initial stack pointer", Code()({48, 1, 0}), kZynMachineOutside},
        {"push then pop is fine", Code()({47, 1, 48, 2, 0}), 0},
        {"return with nothing pushed", Code()({54}), kZynMachineOutside},
        {"operation 9 is undefined", Code()({9}), kZynMachineBadInstruction},
        {"an operation above 54", Code()({55}), kZynMachineBadInstruction},
        {"register 64", Code()({29, 64, 1, 0}), kZynMachineBadOperand},
        {"a block's result register 64", Code()({51, 1, 5, 64, 0}), kZynMachineBadOperand},
        {"a block's count register 64", Code()({52, 64, 5, 1, 0}), kZynMachineBadOperand},
        {"an immediate form with bit 6", Code()({33, 0xC1, 2}).D(0)({0}), kZynMachineBadOperand},
        {"a jump past the segment", Code()({4}).D(6)({0}), kZynMachineJumpOutside},
        {"a jump to the last byte", Code()({4}).D(5)({0}), 0},
        {"a jump if past the segment, not taken", Code()({5}).W(kZynFlagZero).W(6)({0}), kZynMachineJumpOutside},
        {"a jump if to a register outside, not taken",
         Code()({29, 0x87}).D(0x09000000)({5}).W(0x2000 | kZynFlagZero)({7, 0}), kZynMachineOutside},
        {"a jump to another segment's nothing", Code()({29, 0x80}).D(0x05000000)({30, 0, 0}), kZynMachineOutside},
        {"division by zero", Code()({2, 1, 2, 3, 0}), kZynMachineDivideByZero},
        {"size selector 3", Code()({32, 3, 62, 1, 0}), kZynMachineBadSize},
        {"load address past the segment", Code()({1, 1}).D(7)({0}), kZynMachineAddressBeyond},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.code), c.rc) << c.what;
}

// Running off the end is noticed when the next instruction is fetched, not when the last one is
// decoded. The compare takes exactly the 6 bytes of its segment and still sets its flag before the
// run fails.
TEST_F(ZynMachineTest, AnInstructionEndingAtTheSegmentsEndRunsBeforeTheRunEnds)
{
    EXPECT_EQ(run(Code()({45, 0x81}).D(0)), kZynMachineRanOff);
    EXPECT_EQ(flags(), kZynFlagZero) << "the compare ran";
    EXPECT_EQ(run(Code()({29, 0x81}).D(5)), kZynMachineRanOff);
    EXPECT_EQ(reg(1), 5u) << "the move ran";
}

TEST_F(ZynMachineTest, ASourceThatGivesLessThanItsLengthIsAShortRead)
{
    // Attaching still succeeds with a window of no bytes, and the data's length is known to be 10.
    // The one-byte read is thus inside the data by length, yet gets nothing.
    data_.readPiece = 0;
    EXPECT_EQ(run(Code()({49, 1, 1, 0}), Text("0123456789")), kZynMachineShortRead);
}

TEST_F(ZynMachineTest, ALoopingProgramEndsAtTheStepLimit)
{
    // The jump goes to its own offset 0, so nothing but the limit can end the run.
    machine_->stepLimit = 5000;
    EXPECT_EQ(run(Code()({46}).W(0)), kZynMachineStepLimit);
    // The limit of 5000 is still set, but the stack has room for only 2047 words, so the calls use
    // it up first and the result names the stack access instead.
    EXPECT_EQ(run(Code()({53, 0}).W(0)), kZynMachineOutside) << "endless calls end when the stack is full";
}

TEST_F(ZynMachineTest, RunsNeedAttachedDataAndASoundRecord)
{
    // A header of 8 bytes and one byte of code. Taking one byte away leaves a complete header that
    // promises more code than there is.
    const Bytes good = Program(Code()({0}).b);
    Bytes badMagic = good;
    // The magic is stored low byte first, so index 1 is its high byte and 0x5655 turns into
    // 0x5755.
    badMagic[1] = 0x57;
    Bytes shortRecord = good;
    shortRecord.pop_back();
    // Nothing has been attached yet, as SetUp only makes the machine. The record is sound, so the
    // missing data alone explains the result.
    EXPECT_EQ(ZynMachine_Run(machine_, nullptr, good.data(), static_cast<uint32_t>(good.size())), kZynMachineNoData);
    attach(Text("x"));
    EXPECT_EQ(ZynMachine_Run(machine_, nullptr, badMagic.data(), static_cast<uint32_t>(badMagic.size())),
              kZynMachineBadMagic);
    EXPECT_EQ(ZynMachine_Run(machine_, nullptr, shortRecord.data(), static_cast<uint32_t>(shortRecord.size())),
              kZynMachineShortRecord);
    // Four bytes hold a correct magic but not the whole header, so the length has to be checked
    // again after the magic.
    EXPECT_EQ(ZynMachine_Run(machine_, nullptr, good.data(), 4), kZynMachineShortRecord);
    // The array has two bytes but the call passes length 1. Its first byte is right for the magic,
    // and the second must not be looked at.
    const Bytes oneByte = {0x55, 0x00};
    EXPECT_EQ(ZynMachine_Run(machine_, nullptr, oneByte.data(), 1), kZynMachineShortRecord) << "no room for the magic";
    // Lengths A and B are one program between them.
    const Bytes split = Program(Code()({29, 0x81}).D(7)({0}).b, 3);
    // The code is 7 bytes, divided into 4 and 3, so the division falls inside the immediate at
    // offsets 2 to 5. Reading 7 into r1 works only if the machine treats both parts as one stretch
    // of code.
    EXPECT_EQ(ZynMachine_Run(machine_, nullptr, split.data(), static_cast<uint32_t>(split.size())), 0);
    EXPECT_EQ(reg(1), 7u);
    EXPECT_EQ(machine_->segmentCount, 0u) << "the run's segments are gone";
}

TEST_F(ZynMachineTest, ARunStartsWithItsRegistersSet)
{
    // r1 = data length, r2 = stack pointer, r3 = program counter of the
    // second instruction.
    ASSERT_EQ(run(Code()({29, 1, 58, 29, 2, 62, 29, 3, 63, 0}), Text("12345")), 0);
    // Register 58 holds the length of the attached data, here the five bytes of "12345".
    EXPECT_EQ(reg(1), 5u);
    // An address keeps its segment number in the top 8 bits and the offset below. The pointer
    // starts at 8188, one word under 8192.
    EXPECT_EQ(reg(2), 0u << 24 | 8188) << "the stack is segment 0 of a machine without modules";
    // The program is segment 1, after the stack. Offset 6 is that of the instruction reading r63,
    // with two 3-byte moves before it, so the counter shows the instruction being run and not the
    // next one.
    EXPECT_EQ(reg(3), 1u << 24 | 6);
    attach(Text("z"));
    // Set from outside between two runs, so the 0 found afterwards can only come from the clearing
    // at the start of the run.
    machine_->r[5] = 9;
    const Bytes record = Program(Code()({0}).b);
    ASSERT_EQ(ZynMachine_Run(machine_, nullptr, record.data(), static_cast<uint32_t>(record.size())), 0);
    EXPECT_EQ(reg(5), 0u) << "registers are cleared at every run";
}

TEST_F(ZynMachineTest, AProgramThatStoresIntoItselfLeavesItsRecordAlone)
{
    // r5 = the address of offset 10, the byte after the store; a 9 stored
    // there is then met as an undefined instruction.
    attach(Text("x"));
    // Load address takes offsets 0 to 5 and the byte store 6 to 9, with four zeros after them: 14
    // bytes in all. The store at 10 would need 10 + 4 to be below 14, so it is refused although it
    // writes a single byte.
    const Bytes record = Program(Code()({1, 5}).D(10)({31, 0x81, 5, 9, 0, 0, 0, 0}).b);
    const Bytes before = record;
    EXPECT_EQ(ZynMachine_Run(machine_, nullptr, record.data(), static_cast<uint32_t>(record.size())),
              kZynMachineOutside)
        << "the word rule keeps a store off the last four bytes";
    // Four more zeros make the code 18 bytes long, so 10 + 4 passes. The 9 then lies exactly where
    // the next instruction is fetched, which shows that the run executes the changed bytes.
    const Bytes selfChanging = Program(Code()({1, 5}).D(10)({31, 0x81, 5, 9, 0, 0, 0, 0, 0, 0, 0, 0}).b);
    EXPECT_EQ(ZynMachine_Run(machine_, nullptr, selfChanging.data(), static_cast<uint32_t>(selfChanging.size())),
              kZynMachineBadInstruction);
    EXPECT_EQ(selfChanging, Program(Code()({1, 5}).D(10)({31, 0x81, 5, 9, 0, 0, 0, 0, 0, 0, 0, 0}).b))
        << "the run changed its own copy";
    EXPECT_EQ(record, before);
}

// ---- Arithmetic and flags ----------------------------------------------------------------

TEST_F(ZynMachineTest, ArithmeticSetsItsResultAndOnlyItsFlags)
{
    constexpr uint32_t S = kZynFlagSign, Z = kZynFlagZero, C = kZynFlagCarry, O = kZynFlagOverflow;
    // Every flag listed here is set beforehand. An operation that fails to clear one of its own
    // flags, or that touches one it doesn't own, then shows up in the comparison.
    constexpr uint32_t kStale = kZynFlagMatch | kZynFlagLast | S | Z | C | O;
    const struct {
        const char* what;
        unsigned op;
        uint32_t a, b;
        uint32_t result;
        uint32_t mask;  // the flags the operation owns
        uint32_t set;
    } cases[] = {
        {"add", 33, 2, 3, 5, S | Z | C | O, 0},
        {"add with carry and zero", 33, 0xFFFFFFFF, 1, 0, S | Z | C | O, Z | C},
        {"add that overflows", 33, 0x7FFFFFFF, 1, 0x80000000, S | Z | C | O, S | O},
        {"subtract equal", 34, 7, 7, 0, S | Z | C | O, Z},
        {"subtract with borrow", 34, 1, 2, 0xFFFFFFFF, S | Z | C | O, S | C},
        {"subtract that overflows", 34, 0x80000000, 1, 0x7FFFFFFF, S | Z | C | O, O},
        {"divide signed", 2, static_cast<uint32_t>(-7), 2, static_cast<uint32_t>(-3), S | Z, S},
        {"divide signed, the quotient that wraps", 2, 0x80000000, 0xFFFFFFFF, 0x80000000, S | Z, S},
        {"divide unsigned", 35, 0xFFFFFFF0, 16, 0x0FFFFFFF, S | Z, 0},
        {"multiply", 36, 3, 5, 15, S | Z | C, 0},
        {"multiply past 32 bits", 36, 0x10000, 0x10000, 0, S | Z | C, Z | C},
        {"and", 39, 0xF0, 0x0F, 0, S | Z, Z},
        {"or", 40, 0x80000000, 1, 0x80000001, S | Z, S},
        {"xor", 41, 0xFF, 0x0F, 0xF0, S | Z, 0},
    };
    for (const auto& c : cases) {
        // Each row runs in both encodings, and both must agree in result and flags. The register
        // form is first operand, result, second operand; the immediate form sets bit 7 on the
        // first operand and puts a 32-bit value after the result.
        for (const bool immediate : {false, true}) {
            // r1 = a, r2 = b, r59 = every flag, then the operation into r3.
            Code code;
            // The flags are an ordinary register to the move instruction, so they can be preset by
            // the program itself. Moves set no flags, which keeps the preset intact up to the
            // operation under test.
            code({29, 0x81}).D(c.a)({29, 0x82}).D(c.b)({29, 0x80 | kZynRegFlags}).D(kStale);
            if (immediate)
                code({c.op, 0x81, 3}).D(c.b);
            else
                code({c.op, 1, 3, 2});
            code({0});
            ASSERT_EQ(run(code), 0) << c.what;
            EXPECT_EQ(reg(3), c.result) << c.what << (immediate ? " (immediate)" : "");
            // For the and of 0xF0 and 0x0F the mask is sign and zero: both are taken out of the
            // stale set and zero is put back, while match, last, carry and overflow must survive.
            EXPECT_EQ(flags(), (kStale & ~c.mask) | c.set) << c.what << (immediate ? " (immediate)" : "");
        }
    }
}

TEST_F(ZynMachineTest, OneOperandShiftsAndComparisons)
{
    constexpr uint32_t S = kZynFlagSign, Z = kZynFlagZero, C = kZynFlagCarry, O = kZynFlagOverflow;
    // Flags start clear here, so each row gives the complete set. In the shift of 0x18000001 by 4,
    // bit 28 is the last one pushed out and is 1, hence carry, and bit 27 becomes the sign. A
    // count of 33 acts as 1, turning 3 into 6. Comparing 0x80000000 with 1 gives 0x7FFFFFFF, which
    // is overflow without sign.
    const struct {
        const char* what;
        Code op;  // works on r1 (5 unless set) into r3
        uint32_t r1;
        uint32_t result;
        uint32_t flags;  // starting from none
    } cases[] = {
        {"negate", Code()({6, 1, 3}), 5, static_cast<uint32_t>(-5), S},
        {"negate 0", Code()({6, 1, 3}), 0, 0, Z},
        {"increment past the top", Code()({37, 1, 3}), 0xFFFFFFFF, 0, Z | C},
        {"decrement 1", Code()({38, 1, 3}), 1, 0, Z},
        {"decrement 0", Code()({38, 1, 3}), 0, 0xFFFFFFFF, S | C},
        {"not", Code()({42, 1, 3}), 0xFFFFFFFF, 0, Z},
        {"shift left by an immediate", Code()({43, 0x81, 3, 4}), 0x18000001, 0x80000010, S | C},
        {"shift left counts modulo 32", Code()({43, 0x81, 3, 33}), 3, 6, 0},
        {"shift left by a register (r1 itself)", Code()({43, 1, 3, 1}), 2, 8, 0},
        {"shift left by 0 carries nothing", Code()({43, 0x81, 3, 0}), 0xFFFFFFFF, 0xFFFFFFFF, S},
        {"shift right is logical", Code()({44, 0x81, 3, 31}), 0x80000000, 1, 0},
        {"test sets only zero", Code()({7, 1, 1}), 0, 0, Z},
        {"test against an immediate", Code()({7, 0x81}).D(0x10), 0x10, 0, 0},
        {"compare below", Code()({45, 0x81}).D(9), 5, 0, S | C},
        {"compare equal", Code()({45, 1, 1}), 5, 0, Z},
        {"compare overflowing", Code()({45, 0x81}).D(1), 0x80000000, 0, O},
        {"move a register", Code()({29, 3, 1}), 0x1234, 0x1234, 0},
        {"load address of offset 2", Code()({1, 3}).D(2), 0, 1u << 24 | 2, 0},
    };
    for (const auto& c : cases) {
        Code code;
        // The move takes 6 bytes, so the operation itself starts at offset 6. Load address of 2
        // still gives segment 1, offset 2, because its offset counts from the start of the
        // program.
        code({29, 0x81}).D(c.r1).bytes(c.op.b)({0});
        ASSERT_EQ(run(code), 0) << c.what;
        // Compare and test write no result, so for them r3 is expected to keep the 0 it had when
        // the run began.
        EXPECT_EQ(reg(3), c.result) << c.what;
        EXPECT_EQ(flags(), c.flags) << c.what;
    }
}

// ---- Jumps, calls and the stack ----------------------------------------------------------

TEST_F(ZynMachineTest, JumpsAndCallsGoWhereTheyShould)
{
    // Each program sets r1 to 1 on the way that should be taken, 2 on the
    // other; offsets count from the program's first byte.
    const struct {
        // In the first row the jump takes offsets 0 to 4, the wrong way 5 to 10 and its end 11, so
        // the target is 12. In the conditional jump, 0x8000 inverts the condition, 0x4000 selects
        // a 4-byte offset and 0x2000 a register. The call uses the same 0x40 and 0x20 in its form
        // byte. Changing any instruction's length means recounting the targets behind it.
        const char* what;
        Code code;
    } cases[] = {
        {"jump", Code()({4}).D(12)({29, 0x81}).D(2)({0, 29, 0x81}).D(1)({0})},
        {"jump short", Code()({46}).W(10)({29, 0x81}).D(2)({0, 29, 0x81}).D(1)({0})},
        // zero is clear: a condition on zero is not met, its inversion is.
        {"jump if, not taken", Code()({5}).W(kZynFlagZero).W(12)({29, 0x81}).D(1)({0, 29, 0x81}).D(2)({0})},
        {"jump if inverted", Code()({5}).W(0x8000 | kZynFlagZero).W(12)({29, 0x81}).D(2)({0, 29, 0x81}).D(1)({0})},
        {"jump if with a long offset",
         Code()({5}).W(0xC000 | kZynFlagZero).D(14)({29, 0x81}).D(2)({0, 29, 0x81}).D(1)({0})},
        {"jump if to a register's address",
         Code()({1, 5}).D(17)({5}).W(0xA000 | kZynFlagZero)({5, 29, 0x81}).D(2)({0, 29, 0x81}).D(1)({0})},
        {"jump to a register", Code()({1, 5}).D(15)({30, 5, 29, 0x81}).D(2)({0, 29, 0x81}).D(1)({0})},
        {"move into r63 jumps", Code()({1, 5}).D(16)({29, 63, 5, 29, 0x81}).D(2)({0, 29, 0x81}).D(1)({0})},
        // call 10; r1 += 1 (from 0); end; at 10: return.
        {"call and return", Code()({53, 0}).W(10)({37, 1, 1, 0, 0, 0, 54})},
        {"call with a long offset", Code()({53, 0x40}).D(12)({37, 1, 1, 0, 0, 0, 54})},
        {"call through a register", Code()({1, 5}).D(13)({53, 0x20, 5, 37, 1, 1, 0, 54})},
    };
    for (const auto& c : cases) {
        // The result alone would not tell the two ways apart, as both end with operation 0; r1
        // does. In the call rows it goes from 0 to 1 only if the return comes back to the
        // increment just after the call.
        ASSERT_EQ(run(c.code), 0) << c.what;
        EXPECT_EQ(reg(1), 1u) << c.what;
    }
}

TEST_F(ZynMachineTest, MemoryAccessesStayInsideTheirSegment)
{
    // r5 = the program's address of offset r6; store r7 there as a word,
    // load it back into r1.
    const auto program = [](uint32_t offset, unsigned form) {
        Code code;
        // The base address and the offset are added at run time, so it is the store, not load
        // address, that has to judge the final address.
        code({1, 5}).D(0)({29, 0x86}).D(offset)({33, 5, 5, 6});  // 13 bytes
        code({29, 0x87}).D(0x11223344)({31, form, 5, 7, 32, form, 5, 1, 0});
        // The instructions take 31 bytes, so the offsets used below, 32 to 36, lie behind them and
        // no store can alter the running code. The length of 40 also fixes the limit: 35 + 4 is
        // below it, 36 + 4 is not.
        code.b.resize(40, 0);  // room to store into
        return code;
    };
    ASSERT_EQ(run(program(35, 0)), 0);
    EXPECT_EQ(reg(1), 0x11223344u) << "offset + 4 below the length";
    EXPECT_EQ(run(program(36, 0)), kZynMachineOutside) << "offset + 4 at the length";
    EXPECT_EQ(run(program(36, 1)), kZynMachineOutside) << "the rule is the word's for a byte too";
    ASSERT_EQ(run(program(32, 1)), 0);
    EXPECT_EQ(reg(1), 0x44u);
    ASSERT_EQ(run(program(32, 2)), 0);
    EXPECT_EQ(reg(1), 0x3344u);
    // Stored immediates of the three sizes over a word of ones.
    Code immediates;
    // Each store is followed by a load of the whole word, which shows the neighbouring bytes too.
    // The byte 0xAB leaves 0xFFFFFFAB, and the half-word then covers it and one more byte, giving
    // 0xFFFF1234. The immediate in the instruction is as wide as the size selected: 1, 2 or 4
    // bytes.
    immediates({1, 5}).D(50)({29, 0x81}).D(0xFFFFFFFF)({31, 0, 5, 1, 31, 0x81, 5, 0xAB, 32, 0, 5, 2});
    immediates({31, 0x82, 5}).W(0x1234)({32, 0, 5, 3, 31, 0x80, 5}).D(7)({32, 0, 5, 4, 0});
    // The instructions end before offset 50, and 50 + 4 stays below 64, as the store rule demands.
    immediates.b.resize(64, 0);
    ASSERT_EQ(run(immediates), 0);
    EXPECT_EQ(reg(2), 0xFFFFFFABu);
    EXPECT_EQ(reg(3), 0xFFFF1234u);
    EXPECT_EQ(reg(4), 7u);
}

TEST_F(ZynMachineTest, TheStackHoldsWhatIsPushed)
{
    // push r1, r2; pop r3, r4: the last pushed comes back first.
    ASSERT_EQ(run(Code()({29, 0x81}).D(10)({29, 0x82}).D(20)({47, 1, 47, 2, 48, 3, 48, 4, 0})), 0);
    EXPECT_EQ(reg(3), 20u);
    EXPECT_EQ(reg(4), 10u);
    // Two pushes and two pops cancel out, so the pointer is back at its starting value.
    EXPECT_EQ(reg(kZynRegStack), 8188u);
    // 2047 words fit below the top word, the 2048th does not.
    Code fill;
    // The loop starts at offset 6: push r2, decrement r1, and jump back to 6 while the zero flag
    // is clear. After 2047 rounds the pointer has gone from 8188 to 0. The push behind the loop is
    // the one that fails, and it leaves the pointer at 0.
    fill({29, 0x81}).D(2047)({47, 2, 38, 1, 1, 5}).W(kZynFlagZero | 0x8000).W(6)({47, 2, 0});
    EXPECT_EQ(run(fill), kZynMachineOutside);
    EXPECT_EQ(reg(kZynRegStack), 0u) << "every word but the top one was used";
}

// ---- Module images -----------------------------------------------------------------------

Bytes ModuleImage(uint32_t slot, const Bytes& code, std::vector<uint32_t> entries)
{
    // The head is 36 bytes, then come the entry offsets of 4 bytes each, then the code; two
    // entries put the code at 44. Head bytes that get no value below stay 0.
    const auto codeOffset = static_cast<uint32_t>(36 + 4 * entries.size());
    Bytes b = {'U', 'V', 'E', 'L'};
    b.resize(codeOffset, 0);
    Put32(b, 20, slot);
    Put32(b, 24, codeOffset);
    Put32(b, 28, static_cast<uint32_t>(code.size()));
    Put32(b, 32, static_cast<uint32_t>(entries.size()));
    // Entries are offsets into the module's code, not into the image. The value 0xFFFFFFFF marks
    // an entry that has no code.
    for (size_t i = 0; i < entries.size(); ++i)
        Put32(b, 36 + 4 * i, entries[i]);
    b.insert(b.end(), code.begin(), code.end());
    return b;
}

TEST_F(ZynMachineTest, AProgramCallsAModuleEntry)
{
    // Entry 1 at code offset 2: r1 = 42, return.
    const Bytes image = ModuleImage(3, Code()({0, 0, 29, 0x81}).D(42)({54}).b, {0xFFFFFFFF, 2});
    ASSERT_EQ(ZynMachine_AttachModule(machine_, image.data(), static_cast<uint32_t>(image.size())), 0);
    // The slot number inside the image decides the place, so attaching the same image twice
    // collides, and the first module has to stay usable for the calls below.
    EXPECT_EQ(ZynMachine_AttachModule(machine_, image.data(), static_cast<uint32_t>(image.size())),
              kZynMachineSlotTaken);
    // Form 0x80 of the call takes two words, the slot and then the entry index. The module has two
    // entries, so index 2 is the first one past the count, and 16 is the first slot number out of
    // range.
    const struct {
        const char* what;
        Code call;
        int rc;
    } cases[] = {
        {"entry 1", Code()({53, 0x80}).W(3).W(1)({0}), 0},
        {"an entry without code", Code()({53, 0x80}).W(3).W(0)({0}), kZynMachineBadEntry},
        {"an entry past the count", Code()({53, 0x80}).W(3).W(2)({0}), kZynMachineBadEntry},
        {"an empty slot", Code()({53, 0x80}).W(4).W(1)({0}), kZynMachineBadSlot},
        {"slot 16", Code()({53, 0x80}).W(16).W(1)({0}), kZynMachineBadSlot},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.call), c.rc) << c.what;
        // The row that succeeds runs first and leaves 42 in r1. Finding 0 after the others shows
        // both that registers are cleared for each run and that no module code ran.
        EXPECT_EQ(reg(1), c.rc == 0 ? 42u : 0u) << c.what;
    }
    EXPECT_EQ(machine_->segmentCount, 1u) << "the module keeps its segment between runs";
    EXPECT_EQ(ZynMachine_DetachModule(machine_, 3), 0);
    EXPECT_EQ(ZynMachine_DetachModule(machine_, 3), kZynMachineBadSlot);
    EXPECT_EQ(machine_->segmentCount, 0u);

    Bytes broken = image;
    // Slot 3 is empty again at this point, so the damaged first byte is the only thing left to
    // refuse.
    broken[0] = 'X';
    EXPECT_EQ(ZynMachine_AttachModule(machine_, broken.data(), static_cast<uint32_t>(broken.size())),
              kZynMachineBadModule);
    const Bytes bare = ModuleImage(7, {}, {});
    ASSERT_EQ(bare.size(), 36u);
    EXPECT_EQ(ZynMachine_AttachModule(machine_, bare.data(), 36), 0) << "a head alone is an image";
    EXPECT_EQ(ZynMachine_DetachModule(machine_, 7), 0);
    const Bytes slot16 = ModuleImage(16, {0}, {0});
    EXPECT_EQ(ZynMachine_AttachModule(machine_, slot16.data(), static_cast<uint32_t>(slot16.size())),
              kZynMachineBadSlot);
}

TEST_F(ZynMachineTest, SixteenModulesLeaveNoRoomForARun)
{
    // Holds the images while the runs below use the modules. Growing this outer vector moves its
    // elements but not the bytes they own, so pointers passed on earlier still point to the
    // images.
    std::vector<Bytes> images;
    for (uint32_t slot = 0; slot < 16; ++slot) {
        images.push_back(ModuleImage(slot, {0}, {0}));
        ASSERT_EQ(ZynMachine_AttachModule(machine_, images.back().data(), static_cast<uint32_t>(images.back().size())),
                  0);
    }
    // A run needs two segments more, one for the stack and one for the program. Sixteen modules
    // leave room for the stack but not for the program, so the stack's segment has to be released
    // on the way out. With fifteen modules both fit.
    EXPECT_EQ(run(Code()({0})), kZynMachineTooManySegments);
    EXPECT_EQ(machine_->segmentCount, 16u) << "the stack's segment went again";
    ASSERT_EQ(ZynMachine_DetachModule(machine_, 15), 0);
    EXPECT_EQ(run(Code()({0})), 0);
}

// ---- Data instructions -------------------------------------------------------------------

TEST_F(ZynMachineTest, DataReadsAndWritesMoveTheCursor)
{
    const Bytes data = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    // Register 60 is the data cursor, and a move into it seeks. Bit 7 of the form byte means
    // big-endian; the low bits select a word (0), a byte (1) or a half-word (2). The write row
    // puts AA BB over the first two bytes, so the little-endian word read back from AA BB 03 04 is
    // 0x0403BBAA.
    const struct {
        const char* what;
        Code code;  // the result in r1
        uint32_t r1;
        uint32_t cursor;
        int rc;
    } cases[] = {
        {"a word, little-endian", Code()({49, 0, 1, 0}), 0x04030201, 4, 0},
        {"a word, big-endian", Code()({49, 0x80, 1, 0}), 0x01020304, 4, 0},
        {"a byte", Code()({49, 1, 1, 49, 1, 1, 0}), 0x02, 2, 0},
        {"a half-word, big-endian, at 4", Code()({29, 0x80 | 60}).D(4)({49, 0x82, 1, 0}), 0x0506, 6, 0},
        {"a word past the end", Code()({29, 0x80 | 60}).D(3)({49, 0, 1, 0}), 0, 3, kZynMachineShortRead},
        {"size selector 3", Code()({49, 3, 1, 0}), 0, 0, kZynMachineBadSize},
        {"write a half-word, big-endian, and read it back",
         Code()({29, 0x82}).D(0xAABB)({50, 0x82, 2, 29, 0x80 | 60}).D(0)({49, 0, 1, 0}), 0x0403BBAA, 4, 0},
        {"a write past the end", Code()({29, 0x80 | 60}).D(5)({50, 2, 1, 0}), 0, 5, kZynMachineWriteFailed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.code, data), c.rc) << c.what;
        EXPECT_EQ(reg(1), c.r1) << c.what;
        // A read or write that fails for lack of data leaves the cursor where it was: with 6 bytes
        // of data and the cursor at 3, a word finds only three bytes and the cursor stays at 3.
        EXPECT_EQ(reg(kZynRegCursor), c.cursor) << c.what;
    }
}

TEST_F(ZynMachineTest, BlocksCopyBetweenDataAndMemory)
{
    // r5 = address of offset 32 in the program; read r1 = 4 bytes there,
    // count into r2; then write them back at data offset 8.
    Code code;
    // The block instruction names three registers: the count, the memory address and the place for
    // the number of bytes moved. The code ends before offset 32, and 32 + 4 stays below the 40
    // bytes it is resized to.
    code({1, 5}).D(32)({29, 0x81}).D(4)({51, 1, 5, 2});
    code({29, 0x80 | 60}).D(8)({52, 1, 5, 3, 0});
    code.b.resize(40, 0);
    ASSERT_EQ(run(code, Text("abcdefgh____")), 0);
    EXPECT_EQ(reg(2), 4u);
    EXPECT_EQ(reg(3), 4u);
    EXPECT_EQ(reg(kZynRegCursor), 12u);
    // The block written by the program has so far changed only the window. The detach is what
    // carries it to the data, so the comparison has to come after it.
    ASSERT_EQ(ZynMachine_DetachData(machine_), 0);
    EXPECT_EQ(data_.bytes, Text("abcdefghabcd")) << "the written window went back to the data";

    // A block read at the data's end reads what is left; one that would not
    // fit its segment is refused.
    Code tail;
    // The cursor is set to 10 of 12 bytes, so 2 of the 4 requested are left. Unlike the single
    // read of operation 49, a short block is no error; the program has to look at the count in r2.
    tail({1, 5}).D(32)({29, 0x81}).D(4)({29, 0x80 | 60}).D(10)({51, 1, 5, 2, 0});
    tail.b.resize(40, 0);
    ASSERT_EQ(run(tail, Text("abcdefghijkl")), 0);
    EXPECT_EQ(reg(2), 2u);
    Code tooLong;
    // Here the data has plenty, but 32 + 8 equals the segment's length of 40. Blocks follow the
    // same rule as single stores: address plus size must stay below the length.
    tooLong({1, 5}).D(32)({29, 0x81}).D(8)({51, 1, 5, 2, 0});
    tooLong.b.resize(40, 0);
    EXPECT_EQ(run(tooLong, Text("abcdefghijkl")), kZynMachineOutside);
}

TEST_F(ZynMachineTest, ABlockReadOverItsOwnInstructionStoresWhereTheInstructionSaid)
{
    // r5 = the address of the read block's byte 3 (its result register, r2);
    // the byte read there names r7 but comes too late to change the result's place.
    Code code;
    // The block instruction begins at offset 12, so its last operand, the 2, is at 15, the very
    // byte that is overwritten with 7. The operands must therefore be taken before the copy; if
    // the result register were read afterwards, the count 1 would end up in r7.
    code({1, 5}).D(15)({29, 0x81}).D(1)({51, 1, 5, 2, 0});
    ASSERT_EQ(run(code, {7}), 0);
    EXPECT_EQ(reg(2), 1u);
    EXPECT_EQ(reg(7), 0u);
}

// String search: options, limit, gap G = '*', any W = '?'.
Code Search(const std::string& pattern, unsigned options = 0, uint16_t limit = 0)
{
    Code code;
    // Option value 1 folds the data to lower case and value 2 moves the cursor to the match's end;
    // without 2 the cursor stays. A limit of 0 sets no bound. The pattern's length is stored in
    // one byte, so it can't be longer than 255.
    code({8, options}).W(limit)({'*', '?', static_cast<unsigned>(pattern.size())}).bytes(Text(pattern));
    return code;
}

TEST_F(ZynMachineTest, StringSearchWithGapsAndWildcards)
{
    // A pattern is tied to the cursor unless it begins with a gap. In "aaaab" the pattern a*aab
    // takes the first a, then fails after "aa" at offset 1, tries again at offset 2 and ends at 5.
    // The limit covers the whole match from the cursor on: "x12y" needs 4 bytes and fails with
    // limit 3, while "x1y" just fits.
    const struct {
        const char* what;
        Code code;
        std::string data;
        bool match;
        uint32_t cursor;
    } cases[] = {
        {"anchored at the cursor", Search("abc").end(), "abcd", true, 0},
        {"not found further on", Search("bcd").end(), "abcd", false, 0},
        {"a gap first searches forward", Search("*bcd", 2).end(), "abcde", true, 4},
        {"any byte", Search("a?c", 2).end(), "axcd", true, 3},
        {"a gap between parts", Search("ab*ef", 2).end(), "ab12ef", true, 6},
        {"a failed partial match restarts one byte on", Search("a*aab", 2).end(), "aaaab", true, 5},
        {"a pattern ending in a gap succeeds there", Search("ab**", 2).end(), "abcd", true, 2},
        {"the data ends first", Search("abcde").end(), "abcd", false, 0},
        {"x, gap, y with limit 3 and two bytes between", Search("x*y", 0, 3).end(), "x12y", false, 0},
        {"x, gap, y with limit 3 and one byte between", Search("x*y", 0, 3).end(), "x1y", true, 0},
        {"case counts without option 0", Search("abc").end(), "ABC", false, 0},
        {"lower case finds upper case under option 0", Search("abc", 1).end(), "ABC", true, 0},
        {"an upper-case pattern never matches under option 0", Search("ABC", 1).end(), "ABC", false, 0},
        {"the empty pattern", Search("").end(), "", true, 0},
        {"from the cursor",
         Code()({29, 0x80 | 60}).D(2).bytes(Search("cd", 2).b).end(), "abcd", true, 4},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(c.code, Text(c.data)), 0) << c.what;
        EXPECT_EQ(ZynMachine_Detected(machine_), c.match) << c.what;
        EXPECT_EQ((flags() & kZynFlagLast) != 0, c.match) << c.what;
        EXPECT_EQ(reg(kZynRegCursor), c.cursor) << c.what;
        // Option 0 works by changing a switch in the shared window. If it stayed changed, later
        // reads through the same window would be folded as well.
        EXPECT_EQ(machine_->window.caseSensitive, 1) << c.what << ": the switch is restored";
    }
}

TEST_F(ZynMachineTest, ASuccessfulTestStaysAMatchAndAFailedOneClearsOnlyTheLastBit)
{
    // The first search matches without moving the cursor, and the second fails on the same data.
    // The match flag tells that some test in the run succeeded, the last flag how the latest one
    // went.
    ASSERT_EQ(run(Search("ab").bytes(Search("zz").b).end(), Text("ab")), 0);
    EXPECT_TRUE(ZynMachine_Detected(machine_)) << "the match flag is sticky";
    EXPECT_EQ(flags() & kZynFlagLast, 0u);
    char name[65] = "x";
    // An unnamed detection gives 0 and an empty name, and no detection gives kZynMachineNoName, so
    // the result code and not the text tells them apart.
    EXPECT_EQ(ZynMachine_Name(machine_, name, sizeof name), 0);
    EXPECT_STREQ(name, "") << "a detection without a name";
    ASSERT_EQ(run(Search("zz").end(), Text("ab")), 0);
    EXPECT_EQ(ZynMachine_Name(machine_, name, sizeof name), kZynMachineNoName);
}

// Regex search: limit, options, then the stored record.
Code Regex(const Bytes& record, uint16_t options = 0, uint16_t limit = 0)
{
    Code code;
    // The record's size is written as a 16-bit word ahead of it. In the options, value 1 puts the
    // cursor at the match's start, 2 at its end, and 4 lets the cursor count as the start of a
    // line.
    code({3}).W(limit).W(options).W(static_cast<uint16_t>(record.size())).bytes(record);
    return code;
}

TEST_F(ZynMachineTest, RegexSearchFindsMatchesAcrossWindows)
{
    const Bytes xyz = ZynRegexAssembler().Chars("xyz").Record();
    const Bytes lineStart = ZynRegexAssembler().Op(ZYN_OP_CIRC).Chars("ab").Record();
    Bytes far(20000, '.');
    // The x is at 8190 and the z at 8192, so the cursor must end at 8193. A search that looked at
    // each window on its own would miss this match.
    std::memcpy(far.data() + 8190, "xyz", 3);  // across the first window's end
    // In "..xyz.." the match covers offsets 2 to 4. Its end is 5, so limit 5 still admits it and
    // limit 4 does not. When nothing is found the cursor keeps its place, 0 in the limit row and 1
    // in the line-start row.
    const struct {
        const char* what;
        Code code;
        Bytes data;
        bool match;
        uint32_t cursor;
    } cases[] = {
        {"a match in the first piece, cursor to its end", Regex(xyz, 2).end(), Text("..xyz.."), true, 5},
        {"a match start with option 0", Regex(xyz, 1).end(), Text("..xyz.."), true, 2},
        {"option 1 wins over option 0", Regex(xyz, 3).end(), Text("..xyz.."), true, 5},
        {"across the window's end", Regex(xyz, 2).end(), far, true, 8193},
        {"within the limit", Regex(xyz, 2, 5).end(), Text("..xyz.."), true, 5},
        {"beyond the limit", Regex(xyz, 2, 4).end(), Text("..xyz.."), false, 0},
        {"a line start at offset 0", Regex(lineStart).end(), Text("ab"), true, 0},
        {"no line start at the cursor", Code()({29, 0x80 | 60}).D(1).bytes(Regex(lineStart).b).end(), Text(".ab"),
         false, 1},
        {"option 2 makes the cursor a line start", Code()({29, 0x80 | 60}).D(1).bytes(Regex(lineStart, 4).b).end(),
         Text(".ab"), true, 1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(c.code, c.data), 0) << c.what;
        EXPECT_EQ(ZynMachine_Detected(machine_), c.match) << c.what;
        EXPECT_EQ(reg(kZynRegCursor), c.cursor) << c.what;
    }
    Bytes broken = xyz;
    // Damages the stored record, not the instruction around it, so the instruction decodes
    // normally and the pattern itself is what gets refused.
    broken[0] = 0;
    EXPECT_EQ(run(Regex(broken).end()), kZynMachineBadPattern);
}

TEST_F(ZynMachineTest, RegexSearchEndsOverASourceOfTinyPieces)
{
    Bytes data(1000, '.');
    std::memcpy(data.data() + 990, "xyz", 3);
    // Has to be set before attach(), which reads the first window.
    data_.readPiece = 100;  // every window holds 100 bytes
    attach(data);
    const Bytes record = Program(Regex(ZynRegexAssembler().Chars("xyz").Record(), 2).end().b);
    ASSERT_EQ(ZynMachine_Run(machine_, nullptr, record.data(), static_cast<uint32_t>(record.size())), 0);
    EXPECT_TRUE(ZynMachine_Detected(machine_));
    // The match is at 990 to 992, in the tenth piece. The search must keep moving on through
    // windows much smaller than their buffer and still report a position counted from the start of
    // the data.
    EXPECT_EQ(reg(kZynRegCursor), 993u);
}

// CRC test: case byte, k ranges, first length, expected, ranges.
Code Crc(unsigned caseByte, uint16_t first, uint32_t expected, std::vector<std::pair<uint16_t, uint16_t>> ranges = {})
{
    Code code;
    // A case byte of 1 sums the bytes as they are, and 0 folds them to lower case first. The
    // number of further ranges goes into one byte and must equal the number of pairs appended
    // below.
    code({25, caseByte, static_cast<unsigned>(ranges.size())}).W(first).D(expected);
    for (const auto& [offset, length] : ranges)
        code.W(offset).W(length);
    return code;
}

TEST_F(ZynMachineTest, TheCrcIsTheReflectedSumWithoutInversions)
{
    // Values of zlib.crc32(d, 0xFFFFFFFF) ^ 0xFFFFFFFF.
    Bytes long300(300);
    // Values run from 0 to 255 and then from 0 to 43. Summing 300 bytes takes pieces of 128, 128
    // and 44, so the sum has to be carried over from piece to piece.
    for (size_t i = 0; i < long300.size(); ++i)
        long300[i] = static_cast<uint8_t>(i);
    // Further ranges continue the same sum: "ab" and then the 3 bytes at offset 5 of "ab...xyz"
    // are summed as "abxyz". A range that begins inside the data but runs out of it is a short
    // read, while one that begins beyond the end already fails at the seek. Both end the run with
    // an error and no detection.
    const struct {
        const char* what;
        Code code;
        std::string data;
        bool match;
        int rc;
    } cases[] = {
        {"a first range", Crc(1, 12, 0x9c4f6fad).end(), "Hello, world", true, 0},
        {"a wrong value", Crc(1, 12, 0x9c4f6fae).end(), "Hello, world", false, 0},
        {"folded to lower case", Crc(0, 12, 0x847eb455).end(), "Hello, world", true, 0},
        {"a further range", Crc(1, 2, 0x21b20200, {{5, 3}}).end(), "ab...xyz", true, 0},
        {"an empty sum is 0", Crc(1, 0, 0).end(), "", true, 0},
        {"a range past the data", Crc(1, 13, 0).end(), "Hello, world", false, kZynMachineShortRead},
        {"a range that starts past the data", Crc(1, 0, 0, {{20, 1}}).end(), "Hello, world", false, kZynMachineCrcSeek},
        {"from the cursor", Code()({29, 0x80 | 60}).D(1).bytes(Crc(1, 3, 0xca6598d0).b).end(), "_abc", true, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.code, Text(c.data)), c.rc) << c.what;
        EXPECT_EQ(ZynMachine_Detected(machine_), c.match) << c.what;
    }
    // 300 bytes come in pieces of 128.
    ASSERT_EQ(run(Crc(1, 300, 0x8f88733c).end(), long300), 0);
    EXPECT_TRUE(ZynMachine_Detected(machine_));
}

TEST_F(ZynMachineTest, ANamedCrcTestStopsTheProgramWithTheFirst64BytesOfItsName)
{
    const std::string name70(70, 'n');
    Code code;
    // Laid out like the plain CRC test, followed by a length byte and the name. The sum over no
    // bytes is 0, which equals the expected 0, so the test succeeds on empty data.
    code({26, 1, 0}).W(0).D(0)({70}).bytes(Text(name70));
    code({29, 0x81}).D(5)({0});  // never reached
    ASSERT_EQ(run(code, Text("")), 0);
    EXPECT_EQ(reg(1), 0u);
    EXPECT_EQ(flags() & (kZynFlagMatch | kZynFlagNamed), kZynFlagMatch | kZynFlagNamed);
    char name[65];
    ASSERT_EQ(ZynMachine_Name(machine_, name, sizeof name), 0);
    EXPECT_EQ(std::string(name), std::string(64, 'n'));
    // A buffer of 5 takes four characters and the terminating zero. A shortened name still counts
    // as success, so the caller isn't told that it was cut.
    char small[5];
    ASSERT_EQ(ZynMachine_Name(machine_, small, sizeof small), 0);
    EXPECT_STREQ(small, "nnnn");

    // A failed one goes on past its name.
    Code failing;
    // The sum over nothing is 0, not 1, so the test fails. The two name bytes must be stepped
    // over; otherwise 'n' would be fetched as the next instruction.
    failing({26, 1, 0}).W(0).D(1)({2, 'n', 'm', 29, 0x81}).D(5)({0});
    ASSERT_EQ(run(failing, Text("")), 0);
    EXPECT_EQ(reg(1), 5u);
    EXPECT_FALSE(ZynMachine_Detected(machine_));
}

TEST_F(ZynMachineTest, TheHostHookIsAskedWithItsArgument)
{
    struct Seen {
        uint32_t argument = 0;
        int answer = 0;
    } seen;
    // A lambda without captures can serve as a plain function pointer, so its state travels
    // through the user pointer to seen. The hook keeps that address, and the answer can be changed
    // between runs.
    const ZynMachineHook hook{[](ZynMachine*, uint32_t argument, void* user) {
                                  auto* s = static_cast<Seen*>(user);
                                  s->argument = argument;
                                  return s->answer;
                              },
                              &seen};
    attach(Text("x"));
    const Bytes record = Program(Code()({10}).D(77)({0}).b);
    EXPECT_EQ(ZynMachine_Run(machine_, &hook, record.data(), static_cast<uint32_t>(record.size())), 0);
    EXPECT_EQ(seen.argument, 77u);
    // An answer of 0 lets the program go on, and -1 ends the run with an error.
    seen.answer = -1;
    EXPECT_EQ(ZynMachine_Run(machine_, &hook, record.data(), static_cast<uint32_t>(record.size())),
              kZynMachineHookRefused);
    EXPECT_EQ(ZynMachine_Run(machine_, nullptr, record.data(), static_cast<uint32_t>(record.size())), 0)
        << "without a hook the instruction does nothing";
}

// ---- The data window ---------------------------------------------------------------------

TEST_F(ZynMachineTest, TheWindowReadsAndWritesAcrossItsEdges)
{
    // Two full windows and a third of 10 bytes, so reads can cross an edge, pass over a whole
    // window and meet a partly filled one.
    Bytes data(2 * kZynWindowSize + 10);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    attach(data);
    ZynDataWindow* w = &machine_->window;
    EXPECT_EQ(w->total, data.size());
    EXPECT_EQ(w->length, kZynWindowSize);

    const struct {
        uint32_t offset;
        uint32_t count;
        uint32_t got;  // what the read gives
    } reads[] = {
        {kZynWindowSize - 2, 4, 4},                            // across the first edge
        {0, 2 * kZynWindowSize + 10, 2 * kZynWindowSize + 10},  // everything, through three windows
        {2 * kZynWindowSize + 8, 10, 2},                       // short at the end of the data
        {static_cast<uint32_t>(data.size()), 1, 0},            // at the end
        {kZynWindowSize - 1, 1, 1},                            // the first window's last byte
    };
    for (const auto& r : reads) {
        ASSERT_EQ(ZynDataWindow_Seek(w, r.offset, false), 0) << r.offset;
        Bytes got(r.count);
        // Running out of data is no failure of the read: it returns the number of bytes it got, 2
        // of 10 near the end and 0 at the end itself.
        ASSERT_EQ(ZynDataWindow_Read(w, got.data(), r.count), r.got) << r.offset;
        got.resize(r.got);
        EXPECT_EQ(got, Bytes(data.begin() + r.offset, data.begin() + r.offset + r.got)) << r.offset;
        // The position is counted in the data, not in the window, and moves on by what was read
        // rather than by what was asked for.
        EXPECT_EQ(ZynDataWindow_Position(w), r.offset + r.got) << r.offset;
    }
    EXPECT_NE(ZynDataWindow_Seek(w, static_cast<uint32_t>(data.size()) + 1, false), 0) << "past the data";

    // A write across an edge reaches the data when the window moves on and
    // when the data is detached.
    ASSERT_EQ(ZynDataWindow_Seek(w, 0, false), 0);
    ASSERT_EQ(ZynDataWindow_Seek(w, kZynWindowSize - 1, false), 0);
    const Bytes marks = {0xA1, 0xA2};
    ASSERT_EQ(ZynDataWindow_Write(w, marks.data(), 2), 2);
    // The first byte has reached the data because the window had to move on to take the second.
    // That second byte is still only in the window until the detach.
    EXPECT_EQ(data_.bytes[kZynWindowSize - 1], 0xA1) << "written back when the window moved";
    ASSERT_EQ(ZynMachine_DetachData(machine_), 0);
    EXPECT_EQ(data_.bytes[kZynWindowSize], 0xA2) << "written back at the detach";
}

TEST_F(ZynMachineTest, TheWindowMovesOnlyWhenItMust)
{
    attach(Text("0123456789"));
    ZynDataWindow* w = &machine_->window;
    // Attaching has already read the first window, so the counts below are compared with this
    // value and not with 0.
    const int reads = data_.reads;
    ASSERT_EQ(ZynDataWindow_Seek(w, 5, false), 0);
    EXPECT_EQ(data_.reads, reads) << "inside the window only the cursor moves";
    ASSERT_EQ(ZynDataWindow_Seek(w, 5, true), 0);
    EXPECT_EQ(data_.reads, reads + 1) << "forced, the window is read again";
    // A forced seek makes the target the window's first byte, so the window now covers offsets 5
    // to 9.
    EXPECT_EQ(w->start, 5u);
    ASSERT_EQ(ZynDataWindow_Seek(w, 5, true), 0);
    EXPECT_EQ(data_.reads, reads + 1) << "at its start only the cursor is reset";
    const uint8_t* bytes = nullptr;
    // A piece is a pointer into the window itself with no copy made, and taking it moves the
    // cursor. Five bytes are left after the forced seek, so the three calls give 3, 2 and 0.
    EXPECT_EQ(ZynDataWindow_Piece(w, 3, &bytes), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 3), "567");
    EXPECT_EQ(ZynDataWindow_Piece(w, 100, &bytes), 2u) << "a piece ends at the window's end";
    EXPECT_EQ(ZynDataWindow_Piece(w, 100, &bytes), 0u);
}

TEST_F(ZynMachineTest, AttachingFollowsTheSourcesPosition)
{
    data_.bytes = Text("0123456789");
    // Set by hand and attached directly, since attach() would put the position back to 0.
    data_.position = 4;
    ASSERT_EQ(ZynMachine_AttachData(machine_, &data_.ops), 0);
    EXPECT_EQ(machine_->window.start, 4u);
    EXPECT_EQ(machine_->window.total, 10u);
    EXPECT_EQ(data_.position, 10u) << "the first window was read from there";

    // A source whose seek answers otherwise is refused, as is one that cannot read.
    ZynDataOps lying = data_.ops;
    // The copy keeps the same user pointer and changes one operation. Its answer of 3 matches
    // neither the position nor the length of the data, both 10 here, yet it is not negative, so
    // the machine has to compare the value and not just its sign.
    lying.seek = [](void*, int32_t, int) { return int32_t{3}; };
    EXPECT_EQ(ZynMachine_AttachData(machine_, &lying), kZynMachineSeekMismatch);
    ZynDataOps failing = data_.ops;
    failing.read = [](void*, void*, uint32_t) { return int32_t{-1}; };
    data_.position = 0;
    EXPECT_EQ(ZynMachine_AttachData(machine_, &failing), kZynMachineReadFailed);
    // A failed attach leaves nothing attached, so a program can't be run on a window that was
    // never filled.
    EXPECT_EQ(machine_->ops, nullptr);

    // A source that claims more than it was asked for is held to the buffer.
    ZynDataOps boasting = data_.ops;
    // Writes nothing and reports 100 bytes too many. Taken at its word, it would give a window
    // length beyond the buffer, and later reads would go outside it.
    boasting.read = [](void*, void*, uint32_t count) { return static_cast<int32_t>(count + 100); };
    ASSERT_EQ(ZynMachine_AttachData(machine_, &boasting), 0);
    EXPECT_EQ(machine_->window.length, kZynWindowSize);
}

}  // namespace
