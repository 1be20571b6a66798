// The message queue of a thread and the loops that drive it.
//
// Every thread that creates a window (or calls QueueEnsure) has one
// queue. MessageGet and MessagePeek look, in this order, at: messages sent
// from other threads (run at once, inside the call), posted messages (first
// in, first out), the quit request, and due window timers (earliest due
// first). Everything runs on the calling thread; other threads only post,
// send, or wake.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/loop/messages.h"

namespace plat {

// ---- queue ------------------------------------------------------------

// Makes the calling thread's queue, so that thread messages can be posted to
// it before it has a window.
void QueueEnsure();

// Posts a message to the queue of the window's thread; safe from any thread
// and wakes that thread's loop. False when the handle is not a window.
bool MessagePost(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
// Posts a thread message (window kNoWindow) to a thread's queue. False when
// that thread has no queue.
bool MessagePostToThread(uint32_t threadId, MessageId message, WParam wParam, LParam lParam);

// Calls the window's procedure and returns its answer. On the owning thread
// this is a plain (re-entrant) call; from another thread the message waits
// for the owner to take it in MessageGet, MessagePeek or its own sends, and
// meanwhile the caller answers messages sent to it. 0 when the handle is not
// a window or its thread ended.
LResult MessageSend(WindowHandle window, MessageId message, WParam wParam, LParam lParam);
// MessageSend with a limit: nothing when the window is gone or the owner did
// not answer within `timeoutMs` (the message is then withdrawn if it was not
// taken yet).
std::optional<LResult> MessageSendTimeout(WindowHandle window, MessageId message, WParam wParam, LParam lParam,
                                          uint32_t timeoutMs);

// Asks the calling thread's loop to end: a Quit message with the exit code
// comes once no posted message is left (before any timer).
void QuitPost(int exitCode);

// Waits for the next message and removes it. False when it is Quit (then
// `out` holds it, the exit code in wParam).
bool MessageGet(Message& out);
// Takes the next message without waiting; false when there is none. With
// remove = false the message stays (a timer is not re-armed).
bool MessagePeek(Message& out, bool remove = true);
// Waits until a message may be there or `timeoutMs` passed (kForever: no limit).
inline constexpr uint32_t kForever = 0xFFFFFFFF;
void MessageWait(uint32_t timeoutMs = kForever);
// Hands a message to its window's procedure; 0 for thread messages and
// windows that are gone.
LResult MessageDispatch(const Message& message);

// ---- window timers --------------------------------------------------

// Arms timer `id` of a window (a non-zero id of the caller's choosing):
// every `periodMs` (0: as soon as the loop runs, then every turn) a Timer
// message with wParam = id reaches the window's procedure, until it is killed.
// Arming an existing id replaces it, counting the period from now. Only one
// Timer per timer is ever pending, however late the loop is. False when the
// handle is not a window or id is 0.
bool WindowTimerSet(WindowHandle window, uintptr_t id, uint32_t periodMs);
// Ends a timer; no Timer message comes for it afterwards. False when unknown.
bool WindowTimerKill(WindowHandle window, uintptr_t id);

// ---- loops ------------------------------------------------------------

// Called when the calling thread's loop finds its queue empty, with the
// number of calls since the last message (0 first). Returning true asks for
// another call (more idle work); false lets the loop wait. One per thread;
// setting returns the previous one (empty for none).
using IdleHandler = std::function<bool(uint32_t count)>;
IdleHandler IdleHandlerSet(IdleHandler handler);

// Gets and dispatches messages until Quit; returns its exit code.
int LoopRun();

// A loop inside a message handler (a modal dialog, a wait for an answer).
// run() dispatches messages until end() is called (from a handler or the
// condition), then returns end()'s code; the outer loop goes on afterwards.
// A Quit that arrives meanwhile ends the modal loop too: it is posted again
// for the outer loop and run() returns `quitResult`.
class ModalLoop {
public:
    explicit ModalLoop(int quitResult = -1) : quitResult_(quitResult) {}
    // With a condition: the loop also ends (code 0) once it is true; it is
    // tested before each wait and after each message. end() and the
    // condition belong to the loop's own thread.
    int run(std::function<bool()> done = {});
    void end(int code);
    [[nodiscard]] bool running() const { return running_; }
    [[nodiscard]] bool quitSeen() const { return quitSeen_; }

private:
    int quitResult_;
    int code_ = 0;
    bool ended_ = false;
    bool running_ = false;
    bool quitSeen_ = false;
};

// How a bounded run ended.
enum class RunResult {
    Idle,      // nothing was left to do now (later timers may still be armed)
    Deadline,  // the time was up
    Quit,      // a Quit was taken (its exit code in *exitCode)
};
// Dispatches until the queue is empty and the idle handler is done, the
// deadline passes, or Quit arrives. For tests and test hosts.
RunResult LoopRunUntilIdle(uint32_t maxMs, int* exitCode = nullptr);
// Dispatches (waiting for timers and posts) until `ms` passed or Quit.
RunResult LoopRunFor(uint32_t ms, int* exitCode = nullptr);

}  // namespace plat
