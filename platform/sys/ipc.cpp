// Objects shared between processes by name: named mutexes and shared memory.
//
// Each named object is one file in the runtime folder, and its state lives in
// open-file-description locks on single bytes of that file:
//   - byte 0, write-locked by the process whose thread owns a mutex;
//   - byte 1, read-locked by every process that has the object open: the
//     object exists while anyone holds it;
//   - byte 2, write-locked for the moment that a process joins an object,
//     so that "did it exist?" and the set-up of a new object are one step.
// Such locks belong to the open file, not to a process and not to a thread:
// two opens in one process exclude each other as two processes do, and the
// kernel drops them all when a process dies. Byte 8 of a mutex file is the
// "held" mark, 1 while an owner holds it; an owner that finds it set took
// over from one that ended without releasing.
#include "platform/sys/ipc.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/sys/path.h"

namespace plat {

namespace {

constexpr off_t kOwnerByte = 0;
constexpr off_t kPresenceByte = 1;
constexpr off_t kGuardByte = 2;
constexpr off_t kHeldMark = 8;

// Names may hold any byte; the system's names get letters, digits, '-' and
// '_', the rest as %XX.
std::string EscapedName(std::string_view name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            escaped += static_cast<char>(c);
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        }
    }
    return escaped;
}

std::string ObjectFile(std::string_view kind, std::string_view name)
{
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return {};
    return folder + "/" + std::string(kind) + "-" + EscapedName(name);
}

int OpenObjectFile(const std::string& file, bool mayCreate)
{
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (mayCreate ? O_CREAT : 0);
    int fd;
    do {
        fd = ::open(file.c_str(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Places (or with F_UNLCK removes) a lock on one byte. Without `wait`, false
// at once when another open file holds a conflicting lock.
bool LockByte(int fd, short type, off_t byte, bool wait)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// Joins the object behind `fd`: takes the guard and a presence lock. Returns
// whether another open file was present (the object existed), with the guard
// still held so that the caller can set up a new object before anyone else
// sees it; nothing on failure (nothing is then held).
std::optional<bool> JoinObject(int fd)
{
    if (!LockByte(fd, F_WRLCK, kGuardByte, true))
        return std::nullopt;
    // With the guard held nobody else is between these steps, so a refused
    // write lock means readers: other holders of the object.
    const bool alone = LockByte(fd, F_WRLCK, kPresenceByte, false);
    if (!LockByte(fd, F_RDLCK, kPresenceByte, false)) {  // converts our own write lock
        LockByte(fd, F_UNLCK, kGuardByte, false);
        return std::nullopt;
    }
    return !alone;
}

// The object of that kind and name opened and joined: its descriptor, with the
// guard held, and whether it existed; nothing on failure (nothing is open).
struct JoinedObject {
    int fd;
    bool existed;
};
std::optional<JoinedObject> OpenAndJoin(std::string_view kind, std::string_view name, bool mayCreate)
{
    const std::string file = ObjectFile(kind, name);
    if (file.empty())
        return std::nullopt;
    const int fd = OpenObjectFile(file, mayCreate);
    if (fd < 0)
        return std::nullopt;
    const auto existed = JoinObject(fd);
    if (!existed) {
        ::close(fd);
        return std::nullopt;
    }
    return JoinedObject{fd, *existed};
}

void LeaveGuard(int fd) { LockByte(fd, F_UNLCK, kGuardByte, false); }

void WriteHeldMark(int fd, bool held)
{
    const char mark = held ? 1 : 0;
    while (pwrite(fd, &mark, 1, kHeldMark) < 0 && errno == EINTR) {
    }
}

bool ReadHeldMark(int fd)
{
    char mark = 0;
    ssize_t n;
    do {
        n = pread(fd, &mark, 1, kHeldMark);
    } while (n < 0 && errno == EINTR);
    return n == 1 && mark == 1;
}

using Clock = std::chrono::steady_clock;

std::optional<Clock::time_point> DeadlineAfter(uint32_t timeoutMs)
{
    if (timeoutMs == kWaitForever)
        return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

}  // namespace

// ---- named mutex ------------------------------------------------------

// What all handles of one name in this process share. Thread ownership is
// kept here; the byte-0 lock stands for it towards other processes.
struct NamedMutex::State {
    std::string name;  // empty: a mutex of one handle
    int fd = -1;
    int handles = 0;  // under RegistryMutex()

    std::mutex mutex;
    std::condition_variable freed;
    bool claimed = false;  // a thread owns it or is taking it from other processes
    std::thread::id owner;
    uint32_t depth = 0;  // levels of ownership of `owner`; 0 while still taking it

    // Gives the mutex up within this process and wakes one waiting thread;
    // `mutex` held.
    void unclaim()
    {
        claimed = false;
        owner = {};
        freed.notify_one();
    }
};

namespace {

std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::shared_ptr<NamedMutex::State>, std::less<>>& Registry()
{
    static std::map<std::string, std::shared_ptr<NamedMutex::State>, std::less<>> registry;
    return registry;
}

}  // namespace

NamedMutex::~NamedMutex() { close(); }

NamedMutex::NamedMutex(NamedMutex&& other) noexcept
    : state_(std::move(other.state_)), existed_(other.existed_), createdOwned_(other.createdOwned_)
{
}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept
{
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
        existed_ = other.existed_;
        createdOwned_ = other.createdOwned_;
    }
    return *this;
}

bool NamedMutex::create(std::string_view name, bool initiallyOwned)
{
    close();
    existed_ = false;
    createdOwned_ = false;
    auto claim = [initiallyOwned](State& state) {
        if (initiallyOwned) {
            state.claimed = true;
            state.owner = std::this_thread::get_id();
            state.depth = 1;
        }
        return initiallyOwned;
    };
    if (name.empty()) {
        state_ = std::make_shared<State>();
        state_->handles = 1;
        createdOwned_ = claim(*state_);
        return true;
    }

    std::lock_guard registryLock(RegistryMutex());
    auto& registry = Registry();
    if (auto found = registry.find(name); found != registry.end()) {
        state_ = found->second;
        ++state_->handles;
        existed_ = true;
        return true;
    }
    const auto joined = OpenAndJoin("mutex", name, true);
    if (!joined)
        return false;
    const int fd = joined->fd;
    const bool existed = joined->existed;
    auto state = std::make_shared<State>();
    state->name = std::string(name);
    state->fd = fd;
    state->handles = 1;
    if (!existed) {
        // A new object: whatever mark a dead owner of an earlier one left is
        // not ours to report.
        WriteHeldMark(fd, false);
        // Nobody else has the object open, so nobody can own it.
        if (initiallyOwned && LockByte(fd, F_WRLCK, kOwnerByte, false)) {
            WriteHeldMark(fd, true);
            createdOwned_ = claim(*state);
        }
    }
    LeaveGuard(fd);
    existed_ = existed;
    registry.emplace(state->name, state);
    state_ = std::move(state);
    return true;
}

WaitResult NamedMutex::wait(uint32_t timeoutMs)
{
    if (!state_)
        return WaitResult::Failed;
    State& state = *state_;
    const auto deadline = DeadlineAfter(timeoutMs);
    const auto me = std::this_thread::get_id();

    std::unique_lock lock(state.mutex);
    if (state.claimed && state.owner == me && state.depth > 0) {
        ++state.depth;
        return WaitResult::Acquired;
    }
    // First among the threads of this process...
    auto free = [&] { return !state.claimed; };
    if (deadline) {
        if (!state.freed.wait_until(lock, *deadline, free))
            return WaitResult::TimedOut;
    } else {
        state.freed.wait(lock, free);
    }
    state.claimed = true;
    state.owner = me;
    state.depth = 0;
    if (state.fd < 0) {
        state.depth = 1;
        return WaitResult::Acquired;
    }
    lock.unlock();

    // ...then among the processes. The lock has no waiting form with a time
    // limit, so it is tried in short, growing steps.
    auto step = std::chrono::microseconds(200);
    WaitResult result = WaitResult::TimedOut;
    while (true) {
        if (LockByte(state.fd, F_WRLCK, kOwnerByte, false)) {
            result = ReadHeldMark(state.fd) ? WaitResult::Abandoned : WaitResult::Acquired;
            WriteHeldMark(state.fd, true);
            break;
        }
        if (errno != EAGAIN && errno != EACCES) {
            result = WaitResult::Failed;
            break;
        }
        auto now = Clock::now();
        if (deadline && now >= *deadline)
            break;
        auto pause = std::chrono::duration_cast<Clock::duration>(step);
        if (deadline)
            pause = std::min(pause, *deadline - now);
        std::this_thread::sleep_for(pause);
        step = std::min(step * 2, std::chrono::microseconds(4000));
    }

    lock.lock();
    if (result == WaitResult::Acquired || result == WaitResult::Abandoned)
        state.depth = 1;
    else
        state.unclaim();
    return result;
}

bool NamedMutex::release()
{
    if (!state_)
        return false;
    State& state = *state_;
    std::lock_guard lock(state.mutex);
    if (!state.claimed || state.owner != std::this_thread::get_id() || state.depth == 0)
        return false;
    if (--state.depth == 0) {
        if (state.fd >= 0) {
            WriteHeldMark(state.fd, false);
            LockByte(state.fd, F_UNLCK, kOwnerByte, false);
        }
        state.unclaim();
    }
    return true;
}

void NamedMutex::close()
{
    if (!state_)
        return;
    std::lock_guard registryLock(RegistryMutex());
    if (--state_->handles == 0) {
        if (!state_->name.empty())
            Registry().erase(state_->name);
        // Closing drops the presence lock and, if a thread still owns the
        // mutex, the owner lock with the held mark left set: the next owner
        // learns that it was abandoned.
        if (state_->fd >= 0)
            ::close(std::exchange(state_->fd, -1));
    }
    state_.reset();
}

// ---- shared memory ----------------------------------------------------

SharedMemory::~SharedMemory() { close(); }

SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      existed_(other.existed_)
{
}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        existed_ = other.existed_;
    }
    return *this;
}

bool SharedMemory::create(std::string_view name, size_t size) { return attach(name, size, true); }

bool SharedMemory::open(std::string_view name) { return attach(name, 0, false); }

bool SharedMemory::attach(std::string_view name, size_t size, bool mayCreate)
{
    close();
    existed_ = false;
    if (name.empty() || (mayCreate && size == 0))
        return false;
    const auto joined = OpenAndJoin("shm", name, mayCreate);
    if (!joined)
        return false;
    const int fd = joined->fd;
    const bool existed = joined->existed;
    bool ok = true;
    size_t mapped = size;
    if (existed) {
        struct stat info {};
        ok = fstat(fd, &info) == 0 && info.st_size > 0 && static_cast<size_t>(info.st_size) >= size;
        mapped = ok ? static_cast<size_t>(info.st_size) : 0;
    } else if (mayCreate) {
        // A new block: what an earlier one left in the file is not its content.
        ok = ftruncate(fd, 0) == 0 && ftruncate(fd, static_cast<off_t>(size)) == 0;
    } else {
        ok = false;  // the file outlived its last holder: there is no block
    }
    void* data = MAP_FAILED;
    if (ok)
        data = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    LeaveGuard(fd);
    if (data == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    data_ = data;
    size_ = mapped;
    existed_ = existed;
    return true;
}

void SharedMemory::close()
{
    if (data_)
        munmap(std::exchange(data_, nullptr), size_);
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    size_ = 0;
}

// ---- semaphores -------------------------------------------------------

namespace {

// The system's semaphore names are one flat space for every user of the
// machine, so the user's id keeps two users' objects of one name apart, and
// the runtime folder's name, where the other named objects live, keeps two
// sessions' (or two test runs') apart as their folders do.
std::string SemaphoreName(std::string_view name)
{
    uint64_t folder = 1469598103934665603ull;  // FNV-1a over the folder's path
    for (unsigned char c : RuntimeFolder()) {
        folder ^= c;
        folder *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(folder));
    return "/nexasim-" + std::to_string(getuid()) + "-" + hex + "-" + EscapedName(name);
}

}  // namespace

NamedSemaphore::~NamedSemaphore() { close(); }

NamedSemaphore::NamedSemaphore(NamedSemaphore&& other) noexcept
    : sem_(std::exchange(other.sem_, nullptr)), existed_(other.existed_)
{
}

NamedSemaphore& NamedSemaphore::operator=(NamedSemaphore&& other) noexcept
{
    if (this != &other) {
        close();
        sem_ = std::exchange(other.sem_, nullptr);
        existed_ = other.existed_;
    }
    return *this;
}

bool NamedSemaphore::create(std::string_view name, uint32_t initialCount)
{
    close();
    existed_ = false;
    if (name.empty())
        return false;
    const std::string systemName = SemaphoreName(name);
    sem_t* sem = sem_open(systemName.c_str(), O_CREAT | O_EXCL, 0600, initialCount);
    if (sem == SEM_FAILED && errno == EEXIST) {
        sem = sem_open(systemName.c_str(), 0);
        existed_ = sem != SEM_FAILED;
    }
    if (sem == SEM_FAILED)
        return false;
    sem_ = sem;
    return true;
}

bool NamedSemaphore::open(std::string_view name)
{
    close();
    existed_ = false;
    if (name.empty())
        return false;
    sem_t* sem = sem_open(SemaphoreName(name).c_str(), 0);
    if (sem == SEM_FAILED)
        return false;
    sem_ = sem;
    existed_ = true;
    return true;
}

bool NamedSemaphore::wait()
{
    if (!sem_)
        return false;
    while (sem_wait(sem_) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool NamedSemaphore::tryWait()
{
    if (!sem_)
        return false;
    while (sem_trywait(sem_) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool NamedSemaphore::release() { return sem_ && sem_post(sem_) == 0; }

void NamedSemaphore::close()
{
    if (sem_)
        sem_close(std::exchange(sem_, nullptr));
}

bool NamedSemaphore::Unlink(std::string_view name)
{
    return !name.empty() && sem_unlink(SemaphoreName(name).c_str()) == 0;
}

}  // namespace plat
