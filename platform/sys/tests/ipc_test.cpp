// Named mutexes and shared memory between processes.
//
// The other process is this test program again, started with
// PLAT_IPC_HELPER set: it runs one helper command and exits before any test.
// It reports on fd 3 and waits for a byte (or the end) on fd 4.
#include "platform/sys/ipc.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/sys/tests/scratch_folder.h"
#include "platform/sys/thread.h"

// Handed to posix_spawn, so a helper inherits whatever setenv has put in the environment by then:
// its command and the runtime folder.
extern char** environ;

namespace {

void Report(char c) { (void)!write(3, &c, 1); }
void AwaitGo()
{
    char c;
    (void)!read(4, &c, 1);
}

// Helper commands: "hold NAME" owns the mutex until told to go on, then
// releases it; "open NAME" keeps a handle without owning; "shm NAME" creates
// a block, writes a text into it and keeps it open; "sem NAME" takes a count
// of an existing semaphore until told to go on, then gives it back.
int RunHelper(const std::string& command)
{
    // Split at the first space, so a name may hold spaces: "shm instance table" gives the verb
    // "shm" and the name "instance table".
    const auto space = command.find(' ');
    const std::string verb = command.substr(0, space);
    const std::string name = command.substr(space + 1);
    if (verb == "hold") {
        plat::NamedMutex mutex;
        // Ending without a report makes the parent's next() return 0, so a failed set-up shows
        // there.
        if (!mutex.create(name, false))
            return 2;
        const plat::WaitResult r = mutex.wait(plat::kWaitForever);
        Report(r == plat::WaitResult::Acquired ? 'A' : r == plat::WaitResult::Abandoned ? 'B' : 'F');
        AwaitGo();
        mutex.release();
        // Reported only after the release, so a parent that has read 'R' can count on the mutex
        // being free.
        Report('R');
        return 0;
    }
    if (verb == "open") {
        plat::NamedMutex mutex;
        if (!mutex.create(name, true))
            return 2;
        Report(mutex.alreadyExisted() ? 'E' : 'N');
        AwaitGo();
        return 0;
    }
    if (verb == "shm") {
        plat::SharedMemory block;
        if (!block.create(name, 4096))
            return 2;
        // Written before the report, so the text is in place once the parent has read it. It takes
        // 16 bytes with its terminator, 100 to 115 of the 4096.
        std::strcpy(static_cast<char*>(block.data()) + 100, "from the helper");
        Report(block.alreadyExisted() ? 'E' : 'N');
        AwaitGo();
        return 0;
    }
    if (verb == "sem") {
        plat::NamedSemaphore semaphore;
        // This is open(), not create(): the test must have made the semaphore first.
        if (!semaphore.open(name) || !semaphore.wait())
            return 2;
        Report('T');
        AwaitGo();
        semaphore.release();
        Report('R');
        return 0;
    }
    return 3;
}

const bool gIsHelper = [] {
    // RunHelper has returned by the time _exit runs, so its local handles are already destroyed;
    // _exit then skips the static destructors and exit handlers of a program that has not reached
    // main.
    if (const char* command = getenv("PLAT_IPC_HELPER"))
        _exit(RunHelper(command));
    return false;
}();

// One helper process and the two pipes to it.
class Helper {
public:
    explicit Helper(const std::string& command)
    {
        int toParent[2], toChild[2];
        // Close-on-exec leaves the helper only the copies dup2 makes on 3 and 4. Were it to
        // inherit the write end of its own go pipe, closing the parent's end would never end its
        // read.
        if (pipe2(toParent, O_CLOEXEC) != 0 || pipe2(toChild, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toParent[1], 3);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 4);
        // The variable is set only around the spawn, so that no other process started from this
        // test turns into a helper.
        setenv("PLAT_IPC_HELPER", command.c_str(), 1);
        char self[] = "/proc/self/exe";
        char* argv[] = {self, nullptr};
        if (posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        unsetenv("PLAT_IPC_HELPER");
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its copy of the helper's write end, or next() would block instead
        // of seeing the end of the pipe when a helper dies.
        close(toParent[1]);
        close(toChild[0]);
        fromChild_ = toParent[0];
        toChild_ = toChild[1];
    }
    ~Helper()
    {
        // Closing before waiting is what lets a helper still in AwaitGo end; the other way round
        // both processes would wait for each other.
        if (toChild_ >= 0)
            close(toChild_);
        if (pid_ > 0)
            finish();
        if (fromChild_ >= 0)
            close(fromChild_);
    }

    // The helper's next report, or 0 when it ended without one.
    char next()
    {
        char c = 0;
        return read(fromChild_, &c, 1) == 1 ? c : 0;
    }
    void go() { (void)!write(toChild_, "g", 1); }
    void kill() { ::kill(pid_, SIGKILL); }
    // Reaps the helper and clears pid_, so the destructor does not wait a second time. On return
    // the process is gone, and with it the handles it held.
    int finish()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int fromChild_ = -1;
    int toChild_ = -1;
};

// Each test process gets a runtime folder of its own, which the helpers it
// starts inherit, so parallel test processes never share a name.
class IpcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(runtime_.native().empty());
        // The variable has to be in place before the test opens an object or starts a helper,
        // since both find the folder through it.
        setenv("XDG_RUNTIME_DIR", runtime_.native().c_str(), 1);
    }
    plat::test::ScratchFolder runtime_{"plat-ipc"};
};

using Clock = std::chrono::steady_clock;

TEST_F(IpcTest, MutexHeldByAnotherProcessTimesOutThenIsTaken)
{
    Helper helper("hold SK3ActiveXDllMutexKey_nexasim_0101");
    // Waiting for 'A' makes sure the helper owns the mutex before this process looks.
    ASSERT_EQ(helper.next(), 'A');

    plat::NamedMutex mutex;
    ASSERT_TRUE(mutex.create("SK3ActiveXDllMutexKey_nexasim_0101", true));
    EXPECT_TRUE(mutex.alreadyExisted());
    EXPECT_FALSE(mutex.createdOwned()) << "an existing mutex is opened without ownership";
    EXPECT_FALSE(mutex.release()) << "not the owner";

    const auto start = Clock::now();
    EXPECT_EQ(mutex.wait(300), plat::WaitResult::TimedOut);
    // The check asks for 250 of the 300 ms, leaving room for timer rounding.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_EQ(mutex.wait(0), plat::WaitResult::TimedOut);

    helper.go();
    EXPECT_EQ(helper.next(), 'R');
    EXPECT_EQ(mutex.wait(10000), plat::WaitResult::Acquired);
    EXPECT_TRUE(mutex.release());
}

TEST_F(IpcTest, OwnerThatDiesLeavesTheMutexAbandonedNotTaken)
{
    Helper helper("hold held-by-the-dead");
    ASSERT_EQ(helper.next(), 'A');
    helper.kill();
    helper.finish();

    plat::NamedMutex mutex;
    ASSERT_TRUE(mutex.create("held-by-the-dead", false));
    EXPECT_FALSE(mutex.alreadyExisted()) << "the dead holder's handle no longer keeps it";
    EXPECT_EQ(mutex.wait(10000), plat::WaitResult::Acquired) << "a new object, not the dead one's";
    // The next helper waits for this same mutex without a limit, so keeping it here would hang the
    // test.
    mutex.release();

    // A holder that dies while another handle stays open: that is abandonment.
    Helper second("hold held-by-the-dead");
    ASSERT_EQ(second.next(), 'A');
    second.kill();
    second.finish();
    // An abandoned mutex is still handed to the waiter, so the release that follows succeeds.
    EXPECT_EQ(mutex.wait(10000), plat::WaitResult::Abandoned);
    EXPECT_TRUE(mutex.release());
    EXPECT_EQ(mutex.wait(0), plat::WaitResult::Acquired) << "abandonment is told once";
    mutex.release();
}

TEST_F(IpcTest, MutexExistsWhileAnyHandleIsOpen)
{
    {
        plat::NamedMutex first;
        ASSERT_TRUE(first.create("SK3PagescopeWideUseContainer", true));
        EXPECT_FALSE(first.alreadyExisted());
        EXPECT_TRUE(first.createdOwned());

        Helper helper("open SK3PagescopeWideUseContainer");
        EXPECT_EQ(helper.next(), 'E') << "another process sees it exist";

        plat::NamedMutex second;
        ASSERT_TRUE(second.create("SK3PagescopeWideUseContainer", true));
        EXPECT_TRUE(second.alreadyExisted());
        // The creation already gave this thread one level, so this wait makes two and both handles
        // have to release.
        EXPECT_EQ(second.wait(0), plat::WaitResult::Acquired) << "the owning thread re-enters through any handle";
        EXPECT_TRUE(second.release());
        EXPECT_TRUE(first.release());
        helper.go();
    }
    Helper after("open SK3PagescopeWideUseContainer");
    EXPECT_EQ(after.next(), 'N') << "gone with the last handle";
}

TEST_F(IpcTest, OwnershipBelongsToAThread)
{
    plat::NamedMutex mutex;
    ASSERT_TRUE(mutex.create("per-thread", false));
    ASSERT_EQ(mutex.wait(0), plat::WaitResult::Acquired);
    ASSERT_EQ(mutex.wait(0), plat::WaitResult::Acquired) << "the owner re-enters";

    // The starting values are ones the first checks do not accept, so a thread whose create()
    // failed is noticed.
    plat::WaitResult other = plat::WaitResult::Failed;
    bool otherReleased = true;
    plat::Thread thread;
    ASSERT_TRUE(thread.start([&] {
        plat::NamedMutex own;
        if (own.create("per-thread", false)) {
            other = own.wait(50);
            otherReleased = own.release();
        }
    }));
    thread.join();
    EXPECT_EQ(other, plat::WaitResult::TimedOut);
    EXPECT_FALSE(otherReleased);

    EXPECT_TRUE(mutex.release());
    ASSERT_TRUE(thread.start([&] {
        plat::NamedMutex own;
        if (own.create("per-thread", false))
            other = own.wait(50);
    }));
    thread.join();
    EXPECT_EQ(other, plat::WaitResult::TimedOut) << "one release of two levels keeps it owned";

    // This gives back the second of the two levels, so the release after it has nothing left and
    // fails.
    EXPECT_TRUE(mutex.release());
    EXPECT_FALSE(mutex.release());
    ASSERT_TRUE(thread.start([&] {
        plat::NamedMutex own;
        if (own.create("per-thread", false)) {
            other = own.wait(5000);
            own.release();
        }
    }));
    thread.join();
    EXPECT_EQ(other, plat::WaitResult::Acquired);
}

TEST_F(IpcTest, SharedMemoryIsSharedAndNewBlocksAreZero)
{
    constexpr const char* kName = "instance table";
    plat::SharedMemory missing;
    EXPECT_FALSE(missing.open(kName));

    Helper helper(std::string("shm ") + kName);
    ASSERT_EQ(helper.next(), 'N');
    plat::SharedMemory block;
    ASSERT_TRUE(block.create(kName, 1024));
    EXPECT_TRUE(block.alreadyExisted());
    EXPECT_EQ(block.size(), 4096u) << "an existing block keeps its size";
    EXPECT_STREQ(static_cast<const char*>(block.data()) + 100, "from the helper");
    static_cast<char*>(block.data())[0] = 'x';

    plat::SharedMemory again;
    ASSERT_TRUE(again.open(kName));
    EXPECT_EQ(static_cast<const char*>(again.data())[0], 'x');
    plat::SharedMemory tooBig;
    // Asking for less than the block has, 1024 of 4096, opens it; asking for more, 8192, is
    // refused.
    EXPECT_FALSE(tooBig.create(kName, 8192));

    helper.go();
    // Three handles keep the block: the helper's, block and again. Waiting here makes sure the
    // first is gone, or the open() below could still succeed.
    helper.finish();
    block.close();
    again.close();
    EXPECT_FALSE(again.open(kName)) << "gone with its last handle";

    // 6152 is no multiple of 4096, so size() has to report the size asked for, not one rounded up
    // to pages.
    ASSERT_TRUE(block.create(kName, 6152));
    EXPECT_FALSE(block.alreadyExisted());
    ASSERT_EQ(block.size(), 6152u);
    const auto* bytes = static_cast<const unsigned char*>(block.data());
    size_t nonZero = 0;
    for (size_t i = 0; i < block.size(); ++i)
        nonZero += bytes[i] != 0;
    EXPECT_EQ(nonZero, 0u) << "a new block starts zero-filled";
}

// The system's semaphores are machine-wide, so each test names its own after
// its process and removes it when done.
class SemaphoreTest : public ::testing::Test {
protected:
    // The result is ignored, because a test may have removed the name itself.
    void TearDown() override { plat::NamedSemaphore::Unlink(name_); }
    const std::string name_ = "plat-sem-" + std::to_string(getpid());
};

TEST_F(SemaphoreTest, CountTakenInAnotherProcessIsMissedUntilGivenBack)
{
    plat::NamedSemaphore semaphore;
    ASSERT_TRUE(semaphore.create(name_, 1));
    EXPECT_FALSE(semaphore.alreadyExisted());

    Helper helper("sem " + name_);
    ASSERT_EQ(helper.next(), 'T');
    EXPECT_FALSE(semaphore.tryWait()) << "the helper holds the only count";
    helper.go();
    EXPECT_EQ(helper.next(), 'R');
    EXPECT_TRUE(semaphore.tryWait());
    EXPECT_TRUE(semaphore.release());
}

// A semaphore is named within its runtime folder, as the other named
// objects are: a process of another folder (another session, another test
// run) does not meet it.
TEST_F(SemaphoreTest, AnotherRuntimeFolderHasSemaphoresOfItsOwn)
{
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    // setenv may invalidate the pointer getenv gave, so the text is copied now; later given is
    // only tested for null.
    const std::string before = given ? given : "";
    plat::test::ScratchFolder one{"plat-sem-a"}, two{"plat-sem-b"};
    setenv("XDG_RUNTIME_DIR", one.native().c_str(), 1);
    plat::NamedSemaphore semaphore;
    ASSERT_TRUE(semaphore.create(name_, 1));
    setenv("XDG_RUNTIME_DIR", two.native().c_str(), 1);
    plat::NamedSemaphore other;
    EXPECT_FALSE(other.open(name_)) << "one of another folder";
    ASSERT_TRUE(other.create(name_, 0));
    EXPECT_FALSE(other.alreadyExisted());
    EXPECT_FALSE(other.tryWait()) << "its own count, not the other folder's";
    // Unlink looks in the folder the variable names at the time, so each semaphore is removed
    // while its own folder is set.
    plat::NamedSemaphore::Unlink(name_);
    setenv("XDG_RUNTIME_DIR", one.native().c_str(), 1);
    EXPECT_TRUE(semaphore.tryWait());
    plat::NamedSemaphore again;
    EXPECT_TRUE(again.open(name_)) << "the first folder's is still there";
    plat::NamedSemaphore::Unlink(name_);
    if (given)
        setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(SemaphoreTest, CreateOpensAnExistingOneWithItsCountAndOpenNeedsOne)
{
    plat::NamedSemaphore missing;
    EXPECT_FALSE(missing.open(name_));
    EXPECT_FALSE(missing.wait()) << "nothing open";

    plat::NamedSemaphore first;
    ASSERT_TRUE(first.create(name_, 0));
    EXPECT_FALSE(first.tryWait());
    // Each release adds one, so the count goes from 0 to 2, which the handle opened below then
    // takes.
    EXPECT_TRUE(first.release());
    EXPECT_TRUE(first.release());

    plat::NamedSemaphore second;
    ASSERT_TRUE(second.create(name_, 5));
    EXPECT_TRUE(second.alreadyExisted());
    EXPECT_TRUE(second.wait());
    EXPECT_TRUE(second.tryWait());
    EXPECT_FALSE(second.tryWait()) << "the two counts given, not the 5 asked of a new one";

    // Names that differ only in characters the system's names cannot hold
    // are still two objects.
    plat::NamedSemaphore dotted, comma;
    ASSERT_TRUE(dotted.create(name_ + ".x", 0));
    // If both names led to one semaphore, this create() would find it existing.
    ASSERT_TRUE(comma.create(name_ + ",x", 1));
    EXPECT_FALSE(comma.alreadyExisted());
    EXPECT_FALSE(dotted.tryWait());
    plat::NamedSemaphore::Unlink(name_ + ".x");
    plat::NamedSemaphore::Unlink(name_ + ",x");

    // Unlink removes only the name. The count is 0 here, so first's release raises it to 1 and
    // second takes that one, while a new open() finds nothing.
    EXPECT_TRUE(plat::NamedSemaphore::Unlink(name_));
    EXPECT_TRUE(first.release()) << "an open handle outlives the name";
    EXPECT_TRUE(second.tryWait());
    EXPECT_FALSE(missing.open(name_));
}

}  // namespace
