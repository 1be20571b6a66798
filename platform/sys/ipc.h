// Objects shared between processes by name: named mutexes, shared memory and
// counting semaphores.
//
// A name denotes one object for every process of this user. The object
// exists while any handle to it is open (in any process); when the last one
// closes, the name is free again and the next create makes a new object.
// Both are built on open-file-description locks in RuntimeFolder(), so a
// process that dies gives up everything it held: a mutex it owned is free
// again (the next owner is told it was abandoned), its handles no longer keep
// the object alive.
#pragma once

#include <semaphore.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

// The system's error code for "the object already existed".
inline constexpr uint32_t kErrorAlreadyExists = 183;

inline constexpr uint32_t kWaitForever = 0xFFFFFFFF;

enum class WaitResult {
    Acquired,   // the caller owns the mutex
    Abandoned,  // owned, but the previous owner ended without releasing it
    TimedOut,   // not owned: the time-out passed
    Failed,     // not owned: no mutex open, or the system refused
};

// A handle to a named mutex. Ownership belongs to a thread: the owning thread
// may wait again (each wait needs its release) through this or any other
// handle of the same name in this process. An empty name makes a mutex that
// only this handle reaches. Waiters are served in no fixed order. A thread
// that ends while it owns the mutex keeps it owned for the other threads of
// its process until the process closes its last handle (threads of one
// process are expected to release what they take).
class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Creates the mutex or opens the one that exists under `name`. With
    // `initiallyOwned`, the calling thread owns a mutex that this call
    // created; an existing one is opened without ownership. False when the
    // system refused (no runtime folder); alreadyExisted() tells the rest.
    [[nodiscard]] bool create(std::string_view name, bool initiallyOwned);
    // True when create() opened an object that existed before it.
    [[nodiscard]] bool alreadyExisted() const { return existed_; }
    // True when create() gave the calling thread ownership.
    [[nodiscard]] bool createdOwned() const { return createdOwned_; }

    // Waits until the calling thread owns the mutex or `timeoutMs` passed
    // (kWaitForever: no limit; 0: only try).
    [[nodiscard]] WaitResult wait(uint32_t timeoutMs);
    // Gives up one level of ownership. False when the caller does not own it.
    bool release();
    // Closes the handle. Ownership held by the calling thread ends with the
    // last handle of the process; the next owner sees it as abandoned.
    void close();
    [[nodiscard]] bool isOpen() const { return state_ != nullptr; }

    struct State;

private:
    std::shared_ptr<State> state_;
    bool existed_ = false;
    bool createdOwned_ = false;
};

// A block of memory shared by name, zero-filled when it is created.
class SharedMemory {
public:
    SharedMemory() = default;
    ~SharedMemory();
    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    // Creates a block of `size` bytes under `name`, or opens the existing one
    // (then the block keeps its size, and it must be at least `size`). The
    // block is mapped readable and writable. False on failure.
    [[nodiscard]] bool create(std::string_view name, size_t size);
    // Opens an existing block; false when none exists under `name`.
    [[nodiscard]] bool open(std::string_view name);
    [[nodiscard]] bool alreadyExisted() const { return existed_; }
    // Unmaps and closes; the block ends with its last handle.
    void close();

    [[nodiscard]] void* data() const { return data_; }
    [[nodiscard]] size_t size() const { return size_; }
    [[nodiscard]] bool isOpen() const { return data_ != nullptr; }

private:
    bool attach(std::string_view name, size_t size, bool mayCreate);

    int fd_ = -1;
    void* data_ = nullptr;
    size_t size_ = 0;
    bool existed_ = false;
};

// A counting semaphore shared by name between processes. Unlike the objects
// above it is the system's own and outlives its handles: it lasts until
// Unlink(), and a process that ends while it holds a count does not give the
// count back. Counts have no maximum beyond the system's. Its name is this
// user's within the runtime folder (RuntimeFolder()), as the objects above.
class NamedSemaphore {
public:
    NamedSemaphore() = default;
    ~NamedSemaphore();
    NamedSemaphore(NamedSemaphore&& other) noexcept;
    NamedSemaphore& operator=(NamedSemaphore&& other) noexcept;
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    // Creates the semaphore with `initialCount`, or opens the one that
    // exists under `name` (which keeps its count). False on failure.
    [[nodiscard]] bool create(std::string_view name, uint32_t initialCount);
    // Opens an existing semaphore; false when none exists under `name`.
    [[nodiscard]] bool open(std::string_view name);
    [[nodiscard]] bool alreadyExisted() const { return existed_; }

    // Takes one count, waiting without time limit while there is none.
    [[nodiscard]] bool wait();
    // Takes one count when there is one; false at once otherwise.
    [[nodiscard]] bool tryWait();
    // Gives one count back.
    bool release();
    void close();
    [[nodiscard]] bool isOpen() const { return sem_ != nullptr; }

    // Removes the name; handles still open keep working. True when removed.
    static bool Unlink(std::string_view name);

private:
    sem_t* sem_ = nullptr;
    bool existed_ = false;
};

}  // namespace plat
