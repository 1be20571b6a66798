// Test support of the kernel: test peers, a tank over a test area, fault injection.
//
// Link `tova_testing` (and the modules under test) into a GoogleTest program.
// It defines the peers the core calls (assertion report, debug prints, memory
// mutex), so a test program must not link the host layer's real peers.
//
//   #include "tova/libtova/testing/tova_testing.h"
//
//   class MyBagTest : public TovaTankTest {};       // tank up in SetUp, leak check in TearDown
//
//   TEST_F(MyBagTest, GrowsAndShrinks)
//   {
//       TMyBag bag;
//       ASSERT_TRUE(TMyBag_Initialize(&bag));
//       ...
//       TMyBag_Finalize(&bag);                      // TearDown fails the test if anything leaked
//   }
//
//   TEST_F(MyBagTest, NilPixIsReported)
//   {
//       TovaExpectAsserts asserts;                  // assertions now recorded, not failures
//       TMyBag_Locate(&bag, tova_pix_nil);
//       EXPECT_TRUE(asserts.Saw("Invalid pix."));
//   }
//
//   TEST_F(MyBagTest, OutOfMemoryChangesNothing)    // allocation 1, 2, 3, ... fails in turn
//   {
//       TovaFailEachAllocation(
//           [&] { return TMyBag_Append(&bag, item) == TOVA_E_OK; },
//           [&] { EXPECT_EQ(TMyBag_Count(&bag), 3); });  // after each failed run
//   }
//
//   TovaDebugText() holds what the core printed through tovaDebugPrintfPeer and
//   tovaDebugPrintfWPeer since the test began (TovaClearDebugText() empties it).
//
// With TOVA_TEST_COMPACT_EVERY_ALLOC=1 in the environment the tank compacts
// before every allocating call, so an address of an unlocked block kept across
// such a call is caught at once. CI runs the kernel tests both ways. With
// TOVA_TEST_FILL_FREED=1 a release build writes the fill bytes over freed
// memory too, as debug and sanitizer builds always do.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tova/libtova/tank/tova_memory.h"

// ---- Assertion reports -----------------------------------------------------------------
// While one of these lives, failed checks are recorded here instead of failing the
// test. Scopes nest; the innermost records.
class TovaExpectAsserts {
public:
    TovaExpectAsserts();
    ~TovaExpectAsserts();
    TovaExpectAsserts(const TovaExpectAsserts&) = delete;
    TovaExpectAsserts& operator=(const TovaExpectAsserts&) = delete;

    // Every report, each as the assertion peer formats it
    // ("file(line): expression -- assertion failed.\n\tmessage\n").
    const std::vector<std::string>& Texts() const { return fTexts; }
    size_t Count() const { return fTexts.size(); }
    // True when a report contains `part` (an expression or a message).
    bool Saw(std::string_view part) const;
    void Clear() { fTexts.clear(); }

    void Record(std::string text) { fTexts.push_back(std::move(text)); }

private:
    std::vector<std::string> fTexts;
    TovaExpectAsserts* fOuter;
};

// ---- Debug prints ----------------------------------------------------------------------
// What the core printed through both print peers, in order.
// The text a printf-like format and its arguments make, for the tests'
// stand-ins of the kernel's log procedures.
std::string TovaFormatV(const char* format, va_list args);
std::string TovaDebugText();
// The same without the memory manager's compaction notes, which it prints
// when the test switch compacts at every allocation: what the code under
// test printed itself.
std::string TovaDebugTextButCompaction();
void TovaClearDebugText();

// True when another thread could take the memory mutex now (no call left it held).
bool TovaMemoryMutexIsFree();
// Entries of the memory mutex through its peer since the process started.
uint64_t TovaMemoryMutexEntries();

// ---- Test switches ---------------------------------------------------------------------
// True when TOVA_TEST_COMPACT_EVERY_ALLOC=1 is set.
bool TovaCompactEveryAllocRequested();

// Makes the `n`th allocation attempt from now fail (n >= 1); 0 switches it off.
// Each attempt is one question to the tank's failure procedure.
void TovaFailAllocationAt(int n);
// The allocation attempts counted since the last TovaFailAllocationAt.
int TovaAllocationAttempts();
// True when the armed failure has been delivered.
bool TovaAllocationFailureDelivered();
// One allocation attempt counted against the armed failure: true when it is
// the one to fail. The test tank's failure procedure; a test kit of another
// memory manager installs it too, so that the switches above drive it.
tova_bool TovaAllocationShouldFail();

// Usage of the tank, compared for leaks.
TTankUsage TovaTankUsage();
// EXPECTs that nothing allocated is in use beyond `baseline` (same handles,
// fragments, run blocks; nothing located).
void TovaExpectSameUsage(const TTankUsage& baseline, const char* when);

// Runs `op` with allocation attempt n failing, for n = 1, 2, 3, ..., until a run
// in which no failure was delivered (that last run's result is kept).
//   op        returns true on success.
//   onFailure is called after each run where op failed; the tank's usage must be
//             as before the run (checked here) and the caller checks its data.
//   onInjectedSuccess is called after a run where op succeeded although a failure
//             was delivered (a fallback took over); it must undo what op did so
//             that the next run starts from the same state. Without it such a
//             run is a test failure.
// Returns the number of runs in which a failure was delivered.
int TovaFailEachAllocation(const std::function<bool()>& op, const std::function<void()>& onFailure,
                           const std::function<void()>& onInjectedSuccess = nullptr);
// The same over any memory manager: `usage()` takes the manager's usage before
// a run and gives back the check that EXPECTs the same usage after a failed
// one (its argument says when, for the failure messages).
using TovaUsageCheck = std::function<void(const char* when)>;
int TovaFailEachAllocationWith(const std::function<TovaUsageCheck()>& usage, const std::function<bool()>& op,
                               const std::function<void()>& onFailure,
                               const std::function<void()>& onInjectedSuccess);
// The same for an operation that replaces what a store holds, whose failed run
// may leave part of what it read in the store: after each failed run `onFailure`
// checks the answer and `clear` empties the store, which must then hold no more
// than after the first `clear` (what a run read goes with the store). Returns
// the number of runs in which a failure was delivered.
int TovaFailEachAllocationAndClear(const std::function<bool()>& op, const std::function<void()>& onFailure,
                                   const std::function<void()>& clear);

// Runs `body` on a thread with a 256 KB stack, the room a worker thread may
// have, and waits for it: work whose stack grows with its input shows there.
void RunOnSmallStack(const std::function<void()>& body);

// ---- A tank over a test area -----------------------------------------------------------
// Starts the memory tank over a static test area of `bytes` bytes (at most the
// real 10,551,296), with the test failure procedure installed and compaction on
// every allocation when the environment asks for it; the destructor checks that
// nothing is in use beyond what the tank itself made and finalizes it. The
// policy, peer procedures and notification procedure are reset to "none".
class ScopedTovaTank {
public:
    explicit ScopedTovaTank(int32_t bytes = TOVA_MEMORY_MAIN_AREA_BYTES, int32_t misalign = 0);
    ~ScopedTovaTank();
    ScopedTovaTank(const ScopedTovaTank&) = delete;
    ScopedTovaTank& operator=(const ScopedTovaTank&) = delete;

    bool Started() const { return fStarted; }
    const TTankUsage& Baseline() const { return fBaseline; }
    // The start of the test area (the bytes handed to the tank begin at Area() + misalign).
    static uint8_t* Area();
    static constexpr int32_t kAreaBytes = TOVA_MEMORY_MAIN_AREA_BYTES + 2048;

private:
    bool fStarted;
    bool fFillFreed;  // the fill switch as it was before
    TTankUsage fBaseline;
};

// A GoogleTest fixture holding a ScopedTovaTank. Override TankBytes() for a smaller tank.
class TovaTankTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual int32_t TankBytes() const { return TOVA_MEMORY_MAIN_AREA_BYTES; }

    ScopedTovaTank* fTank = nullptr;
};

// ---- Test texts ----------------------------------------------------------------------
// UTF-16 units as bytes, in big- or little-endian order, after their
// byte-order mark when `mark`.
std::string TovaUTF16Bytes(std::u16string_view units, bool big_endian, bool mark);

// ---- Outside test data ---------------------------------------------------------------
// A test whose outside data is missing skips, except under CI (CI set in the
// environment), where a wrong path must not pass unseen: there it fails.
bool TovaRunsUnderCI();
#define TOVA_SKIP_WITHOUT_DATA(missing, what)                                       \
    do {                                                                            \
        if (missing) {                                                              \
            if (TovaRunsUnderCI())                                                  \
                FAIL() << "outside test data missing under CI: " << (what);         \
            GTEST_SKIP() << "outside test data missing: " << (what);                \
        }                                                                           \
    } while (0)
