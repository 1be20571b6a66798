// The signature program machine: runs the small program of a signature
// record over the scanned data and tells whether it detected something.
//
// A register machine with 64 registers, up to 17 memory segments (the
// program, its stack and the code of attached module images), a stack and an
// 8192-byte window through which every data access goes, so that the data is
// never held whole. Programs come from the signature database, which is
// outside input: every fetch, memory access, jump and stack step is checked
// against its segment, and a run ends after a bounded number of steps, so a
// damaged program gives an error number, never a stray access or a hang.
#pragma once

#include <cstdint>

// Error numbers of a run and of the attach operations (negative).
enum : int {
    kZynMachineBadMagic = -1,
    kZynMachineBadInstruction = -2,
    kZynMachineRanOff = -3,
    kZynMachineShortRecord = -4,
    kZynMachineCrcSeek = -5,
    kZynMachineJumpOutside = -7,
    kZynMachineShortRead = -8,
    kZynMachineNoName = -9,
    kZynMachineBadPattern = -10,
    kZynMachineNoStack = -11,
    kZynMachineReadFailed = -12,
    kZynMachineSeekMismatch = -13,
    kZynMachineBadOperand = -14,
    kZynMachineDivideByZero = -15,
    kZynMachineBadSize = -16,
    kZynMachineWriteFailed = -17,
    kZynMachineBadSlot = -18,
    kZynMachineBadEntry = -19,
    kZynMachineBadModule = -20,
    kZynMachineHookRefused = -21,
    kZynMachineTooManySegments = -22,
    kZynMachineNoSegment = -23,
    kZynMachineOutside = -24,
    kZynMachineAddressBeyond = -25,
    kZynMachineSlotTaken = -26,
    kZynMachineNoData = -27,
    kZynMachineRegexError = -28,
    // The run took more steps than a program of a signature ever needs:
    // a looping program must not stop the scan for good.
    kZynMachineStepLimit = -29,
};

inline constexpr uint32_t kZynMachineRegisters = 64;
inline constexpr uint32_t kZynMachineSegments = 17;
inline constexpr uint32_t kZynMachineModuleSlots = 16;
inline constexpr uint32_t kZynMachineStackSize = 8192;
inline constexpr uint32_t kZynWindowSize = 8192;
inline constexpr uint32_t kZynDetectionNameSize = 64;
// Enough for a program that walks a few megabytes of data byte by byte.
inline constexpr uint32_t kZynMachineStepLimitDefault = 1u << 24;

// Register roles.
enum : uint32_t {
    kZynRegDataLength = 58,
    kZynRegFlags = 59,
    kZynRegCursor = 60,
    kZynRegStack = 62,
    kZynRegProgram = 63,
};

// Flag bits of r59.
inline constexpr uint32_t kZynFlagMatch = 0x01;
inline constexpr uint32_t kZynFlagNamed = 0x02;  // a detection name is set: the program stops
inline constexpr uint32_t kZynFlagLast = 0x04;   // the last test succeeded
inline constexpr uint32_t kZynFlagZero = 0x08;
inline constexpr uint32_t kZynFlagCarry = 0x10;
inline constexpr uint32_t kZynFlagSign = 0x20;
inline constexpr uint32_t kZynFlagOverflow = 0x40;

// The operations the data window reads the scanned data through: tell,
// seek (whence 0 start, 1 current, 2 end) and read or write at the current
// position. Each gives -1 on failure.
struct ZynDataOps {
    void* user;
    int32_t (*tell)(void* user);
    int32_t (*seek)(void* user, int32_t offset, int whence);
    int32_t (*read)(void* user, void* buffer, uint32_t count);
    int32_t (*write)(void* user, const void* buffer, uint32_t count);
};

// A buffered window over the data.
struct ZynDataWindow {
    const ZynDataOps* ops;
    int caseSensitive;  // 0: byte reads and comparisons fold A to Z to lower case
    int dirty;
    uint32_t start;     // data offset of the buffer's first byte
    uint32_t total;
    uint32_t cursor;    // within the window
    uint32_t length;    // valid bytes
    uint32_t capacity;
    uint8_t* buffer;
};

struct ZynMachineHook {
    int (*function)(struct ZynMachine* machine, uint32_t argument, void* user);
    void* user;
};

struct ZynSegment {
    uint8_t* base;
    uint8_t* last;  // the address of its last byte
    uint32_t length;
};

struct ZynMachine {
    const uint8_t* program;
    uint32_t programLength;
    const ZynDataOps* ops;
    const ZynMachineHook* hook;
    const uint8_t* modules[kZynMachineModuleSlots];
    uint32_t segmentCount;
    ZynSegment segments[kZynMachineSegments];
    uint32_t current;
    uint32_t r[kZynMachineRegisters];
    uint8_t* stack;
    uint32_t stackSize;
    ZynDataWindow window;
    char name[kZynDetectionNameSize + 1];
    uint32_t stepLimit;  // instructions a run may take
};

// A machine with no modules, segments or data, or null without memory.
[[nodiscard]] ZynMachine* ZynMachine_New();
void ZynMachine_Delete(ZynMachine* machine);

// 0, or -13 (the source does not seek as asked), -1 (no memory for the
// buffer) or -12 (the first window cannot be read).
[[nodiscard]] int ZynMachine_AttachData(ZynMachine* machine, const ZynDataOps* ops);
// Writes a changed window back; 0 or the error of the write.
int ZynMachine_DetachData(ZynMachine* machine);

// Attaches a module image of `length` bytes (checked whole) to its slot.
[[nodiscard]] int ZynMachine_AttachModule(ZynMachine* machine, const uint8_t* image, uint32_t length);
int ZynMachine_DetachModule(ZynMachine* machine, uint32_t slot);

// Runs the program of a signature record (item tag 3) over the attached
// data: 0 or an error number.
[[nodiscard]] int ZynMachine_Run(ZynMachine* machine, const ZynMachineHook* hook, const uint8_t* record,
                                 uint32_t length);
// Whether the last run detected something (the match flag).
[[nodiscard]] bool ZynMachine_Detected(const ZynMachine* machine);
// Copies the detection name (at most 64 characters, terminated; size
// includes the NUL); -9 without a detection.
[[nodiscard]] int ZynMachine_Name(const ZynMachine* machine, char* buffer, uint32_t size);

// Data window operations, over the attached operations.
[[nodiscard]] uint32_t ZynDataWindow_Position(const ZynDataWindow* window);
[[nodiscard]] int ZynDataWindow_Seek(ZynDataWindow* window, uint32_t offset, bool force);
// Bytes copied (short at the end of the data) or an error number.
[[nodiscard]] int64_t ZynDataWindow_Read(ZynDataWindow* window, uint8_t* buffer, uint32_t count);
[[nodiscard]] int64_t ZynDataWindow_Write(ZynDataWindow* window, const uint8_t* buffer, uint32_t count);
// The bytes at the cursor up to the window's end (at most `count`); the
// cursor moves past them.
[[nodiscard]] uint32_t ZynDataWindow_Piece(ZynDataWindow* window, uint32_t count, const uint8_t** bytes);
