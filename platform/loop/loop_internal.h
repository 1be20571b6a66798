// The loop's process-wide state, shared by the window table and the queues.
//
// One mutex guards all of it. No procedure, sink or back end is ever called
// with it held: a procedure may create, destroy, post and send freely.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/loop/loop.h"
#include "platform/loop/window.h"

namespace plat::detail {

using Clock = std::chrono::steady_clock;

struct Queue;

// A message sent from another thread, waiting for its window's owner.
struct SentItem {
    Message message;
    std::shared_ptr<Queue> sender;
    LResult result = 0;
    bool taken = false;   // the owner has started on it
    bool done = false;    // the answer is in `result`
    bool failed = false;  // the owner's thread ended first
};

struct WindowTimer {
    WindowHandle window;
    uintptr_t id;
    uint32_t periodMs;
    Clock::time_point due;
    uint64_t order;  // ties between equally due timers go to the longest waiting
};

// The message queue of one thread.
struct Queue {
    uint32_t threadId = 0;
    bool alive = true;
    std::deque<Message> posted;
    std::deque<std::shared_ptr<SentItem>> sent;
    std::vector<WindowTimer> timers;
    bool quitPending = false;
    int quitCode = 0;
    WindowHandle focus = kNoWindow;     // the thread's keyboard focus
    std::vector<WindowHandle> invalid;  // windows with one Paint pending, oldest first

    // Waking is separate from the state lock so that a waiter can block on it.
    std::mutex wakeMutex;
    std::condition_variable wakeSignal;
    bool woken = false;

    void wake();
    void waitFor(uint32_t timeoutMs);
};

struct WindowClassRecord {
    std::string name;
    WindowProcedure procedure = nullptr;
    int windows = 0;
};

struct WindowRecord {
    uint16_t generation = 0;
    bool inUse = false;
    bool destroying = false;
    uint64_t sequence = 0;  // creation order
    uint64_t zOrder = 0;    // higher is nearer the top among siblings
    WindowClassRecord* windowClass = nullptr;
    WindowProcedure procedure = nullptr;
    WindowHandle parent = kNoWindow;
    std::vector<WindowHandle> children;
    uintptr_t userData = 0;
    std::string text;
    Rect rect;
    bool visible = false;
    bool seeThrough = false;  // hides nothing beneath it (WindowSetSeeThrough)
    std::shared_ptr<Queue> queue;
    // The invalid region (client coordinates, disjoint rectangles) while a
    // Paint is pending, and the region the last delivered Paint took.
    std::vector<Rect> invalidRects;
    std::vector<Rect> paintRects;
};

// Rectangle lists of invalid regions: disjoint, so that a flush that paints
// rectangle by rectangle paints no pixel twice.
void RegionAdd(std::vector<Rect>& region, const Rect& r);
void RegionSubtract(std::vector<Rect>& region, const Rect& r);

struct State {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<WindowClassRecord>> classes;  // by lower-case name
    std::vector<std::unique_ptr<WindowRecord>> slots;                  // slot 0 is never used
    std::vector<uint16_t> freeSlots;
    std::vector<WindowHandle> topLevel;
    uint64_t nextSequence = 1;
    std::map<uint32_t, std::weak_ptr<Queue>> queues;  // by thread id
    std::map<std::string, MessageId> messageNames;    // by lower-case name
    MessageId nextMessageName = msg::RegisteredFirst;
    uint64_t nextTimerOrder = 1;
};

// The one state of the process. Never destroyed: queues of threads that end
// during process exit still reach it.
State& GlobalState();

// The calling thread's queue, made on first use.
const std::shared_ptr<Queue>& CurrentQueue();

// The record of a live window, or nullptr. State lock held.
WindowRecord* FindWindowRecord(State& state, WindowHandle window);

// Removes what the queue holds for a window that ends. State lock held.
void ForgetWindowInQueue(Queue& queue, WindowHandle window);

std::string LowerAscii(std::string_view text);

}  // namespace plat::detail
