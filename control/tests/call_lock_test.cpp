// The call lock: one kernel call at a time across processes, not re-entrant, 5 after the deadline.
#include "control/kernel_dll.h"
#include "control/tests/control_fixture.h"
#include "platform/sys/ipc.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace sk3atx {
namespace {

using namespace test;

// Has to be the name the control uses for the kernel the fixture loads; with another name the
// holders below would take an unrelated lock and no call would be kept waiting.
constexpr char kLockName[] = "SK3ActiveXDllMutexKey_fake_kernel_172";

// Another process that holds the call lock until told to let go.
class LockHolder {
public:
    // The ready pipe carries one byte from child to parent, release_ one byte back. A positive
    // holdMs ends the hold by time; 0 keeps it until the destructor writes. A failed pipe leaves
    // held_ false, and so the tests' ASSERT on held() stops them.
    explicit LockHolder(int holdMs)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            plat::NamedMutex lock;
            const bool held = lock.create(kLockName, true) && lock.createdOwned();
            const char c = held ? 'h' : 'x';
            (void)!write(ready[1], &c, 1);
            if (holdMs > 0) {
                usleep(static_cast<useconds_t>(holdMs) * 1000);
            } else {
                char stop;
                (void)!read(release_[0], &stop, 1);
            }
            lock.release();
            lock.close();
            // Leaves without exit handlers or destructors, so the forked copy of the test program
            // does not run its parent's clean-up or flush its buffers twice.
            _exit(0);
        }
        char c = 0;
        // Blocks until the child has reported, so the lock is already held when the constructor
        // returns.
        held_ = read(ready[0], &c, 1) == 1 && c == 'h';
        close(ready[0]);
        close(ready[1]);
    }
    ~LockHolder()
    {
        if (pid_ > 0) {
            // Written before waitpid, which would otherwise never return for a holder with holdMs
            // 0. A timed holder ignores the byte.
            const char c = 's';
            (void)!write(release_[1], &c, 1);
            waitpid(pid_, nullptr, 0);
        }
        close(release_[0]);
        close(release_[1]);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    [[nodiscard]] bool held() const { return held_; }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

using CallLock = test::ControlTest;

TEST_F(CallLock, AnotherProcessHoldingItMakesTheCallFailWithFiveAfterTheDeadline)
{
    LoadAndStart();
    plat::SetTickSource(nullptr);  // the real clock: the wait is the real one
    LockHolder holder(0);
    ASSERT_TRUE(holder.held());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Call(control, "SetLocation", {Text(u"http://a/")}), SK3ATX_ERROR_DLL_MUTEX);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(FakeKernel().Count("SetLocation"), 0) << "the kernel is not called";
    EXPECT_GE(waited, std::chrono::milliseconds(2500));
    EXPECT_LT(waited, std::chrono::seconds(30));
    EXPECT_EQ(LastError(), SK3ATX_ERROR_DLL_MUTEX);
}

// Looks 1 to 999 give tick 0 and look 1000 gives 1, so code that waits for a tick change shows up
// as a large count.
uint32_t g_looks = 0;
// A tick that moves on only at every thousandth look.
uint32_t SlowTick() { return ++g_looks / 1000; }

TEST_F(CallLock, AFreeLockIsTakenWithoutWaitingForTheTick)
{
    LoadAndStart();
    g_looks = 0;
    plat::SetTickSource(&SlowTick);
    EXPECT_EQ(Call(control, "ReloadContents"), SK3ATX_S_OK);
    EXPECT_EQ(FakeKernel().Count("ReloadContents"), 1);
    EXPECT_LT(g_looks, 10u) << "the tick was watched until it moved on";
}

TEST_F(CallLock, AHolderThatLetsGoInTimeLetsTheCallThrough)
{
    LoadAndStart();
    plat::SetTickSource(nullptr);
    // 300 ms is well inside the deadline, which the first test shows to be at least 2500 ms.
    LockHolder holder(300);
    ASSERT_TRUE(holder.held());
    EXPECT_EQ(Call(control, "ReloadContents"), SK3ATX_S_OK);
    EXPECT_EQ(FakeKernel().Count("ReloadContents"), 1);
}

TEST_F(CallLock, IsNotReEntrantFromAnEventHandler)
{
    LoadAndStart();
    // Starts at -1, so the check for the lock error also fails if the handler never ran.
    int32_t inner = -1;
    FakeKernel().handlers["SetLocation"] = [&](FakeKernelCall& call) {
        // During the forwarded call the kernel raises an event whose handler
        // calls the control again.
        FakeKernel().procs.NotifyCurrentURL(FakeKernel().user, call.args[0].text.c_str());
        plat::Variant back, forward;
        inner = Call(control, "GetHistoryCount", {plat::VariantRef(&back), plat::VariantRef(&forward)});
        return 0;
    };
    EXPECT_EQ(Call(control, "SetLocation", {Text(u"http://a/")}), SK3ATX_S_OK);
    EXPECT_EQ(inner, SK3ATX_ERROR_DLL_MUTEX);
    EXPECT_EQ(FakeKernel().Count("GetHistoryCount"), 0);
    // The event raised inside the call does reach the sink; the refused inner call adds none.
    ASSERT_EQ(sink->events.size(), 1u);
    EXPECT_EQ(sink->events[0].dispid, 7);
}

TEST_F(CallLock, HeldElsewhereInTheProcessEveryFamilyReportsItsFailure)
{
    LoadAndStart();
    Put(control, "PrefHeapSize", Long(1234));
    ASSERT_EQ(LastError(), SK3ATX_S_OK);

    // The same name opened in this process still shuts the control out, so the lock does not count
    // as owned by the whole process.
    plat::NamedMutex other;  // another control's call in progress
    ASSERT_TRUE(other.create(kLockName, true) && other.createdOwned());
    Put(control, "PrefHeapSize", Long(99));
    EXPECT_EQ(LastError(), SK3ATX_ERROR_DLL_MUTEX);
    EXPECT_EQ(Get(control, "PrefHeapSize").lVal, 1234) << "the cache keeps the value the kernel took";

    EXPECT_EQ(Call(control, "JumpHistory", {Long(-1)}), SK3ATX_ERROR_DLL_MUTEX);
    EXPECT_EQ(Call(control, "StartBrowser"), SK3ATX_ERROR_BROWSER_BOOT_FAILED);

    sink->events.clear();
    EXPECT_EQ(Call(control, "NXHTMLExt_EndFlashInputText", {Text(u"abc"), Long(3)}), SK3ATX_ERROR_DLL_MUTEX);
    ASSERT_EQ(sink->events.size(), 1u) << "the input-ended event is fired all the same";
    EXPECT_EQ(sink->events[0].dispid, 25);
    EXPECT_EQ(sink->events[0].args[0].value, -1);
    other.release();
    other.close();

    EXPECT_EQ(Call(control, "JumpHistory", {Long(-1)}), SK3ATX_S_OK);
    // A count of 1 after two calls shows that the refused one did not reach the kernel.
    EXPECT_EQ(FakeKernel().Count("JumpHistory"), 1);
}

}  // namespace
}  // namespace sk3atx
