// The message queue of a thread and the loops that drive it.
#include "platform/loop/loop.h"

#include <algorithm>
#include <utility>

#include "platform/loop/display.h"
#include "platform/loop/loop_internal.h"
#include "platform/sys/thread.h"
#include "platform/sys/time.h"

namespace plat {

using namespace detail;

namespace detail {

// The shared state behind every thread's queue. The first call builds it, and the language makes
// that safe when threads race. Its mutex guards the window records, the thread table and the
// contents of the queues; the woken flag has its own wakeMutex.
State& GlobalState()
{
    static State* state = new State;  // see the declaration: never destroyed
    return *state;
}

// Ends the owner's wait, or its next one if it is not waiting yet, because the flag stays set
// until waitFor() clears it. Callers add their work to the queue first and release the state lock
// before they call this.
void Queue::wake()
{
    {
        // Set under the mutex, so that a waiter cannot test the flag, miss the change and then
        // sleep through the notification.
        std::lock_guard lock(wakeMutex);
        woken = true;
    }
    wakeSignal.notify_all();
    if (threadId == DisplayThreadId())
        Display().wake();
}

// Returns on a wake or when the time is up, without saying which. A return does not promise a
// message, so callers look at the queue again.
void Queue::waitFor(uint32_t timeoutMs)
{
    std::unique_lock lock(wakeMutex);
    if (threadId == DisplayThreadId()) {
        // The display thread waits in its back end, which wake() also ends.
        if (!woken) {
            // The lock must be off during the back end's wait: wake() takes it before it reaches
            // Display().wake(), so a held lock would block the very call that ends the wait.
            lock.unlock();
            Display().waitEvents(timeoutMs);
            lock.lock();
        }
    } else if (timeoutMs == kForever) {
        wakeSignal.wait(lock, [this] { return woken; });
    } else {
        wakeSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return woken; });
    }
    // Several wakes collapse into one here. No work is lost, since it was queued before its wake
    // and the caller now looks at the queue again.
    woken = false;
}

namespace {

// Ends the queue with its thread: messages sent to it fail, and windows of
// the thread can no longer receive anything.
struct QueueHolder {
    // The thread's own reference. Window records and senders hold others, so the Queue can outlive
    // its thread; `alive` tells them that nobody serves it any more.
    std::shared_ptr<Queue> queue;
    ~QueueHolder()
    {
        if (!queue)
            return;
        // Collected under the lock and woken after it, so that no wake runs with the state lock
        // held.
        std::vector<std::shared_ptr<Queue>> senders;
        {
            State& state = GlobalState();
            std::lock_guard lock(state.mutex);
            // Cleared under the same lock that SendToOtherThread() holds to test it and add its
            // item. An item is therefore either refused there or failed in the loop below, and no
            // sender is left waiting.
            queue->alive = false;
            for (auto& item : queue->sent) {
                item->done = true;
                item->failed = true;
                senders.push_back(item->sender);
            }
            queue->sent.clear();
            queue->posted.clear();
            queue->timers.clear();
            state.queues.erase(queue->threadId);
        }
        for (auto& sender : senders)
            sender->wake();
    }
};

}  // namespace

// Makes and registers the calling thread's queue on first use. The reference points into
// thread-local storage, so it must not be kept beyond the thread or handed to another one.
const std::shared_ptr<Queue>& CurrentQueue()
{
    thread_local QueueHolder holder;
    if (!holder.queue) {
        auto queue = std::make_shared<Queue>();
        // Filled in before the queue enters the table, where other threads can find it.
        queue->threadId = CurrentThreadId();
        State& state = GlobalState();
        std::lock_guard lock(state.mutex);
        state.queues[queue->threadId] = queue;
        holder.queue = std::move(queue);
    }
    return holder.queue;
}

// Removes what is queued for a window. It takes no lock itself, so the caller must hold the state
// lock. Messages in `sent` stay: AnswerSentMessages() finds no record for them and fails them,
// which releases their senders.
void ForgetWindowInQueue(Queue& queue, WindowHandle window)
{
    auto& posted = queue.posted;
    posted.erase(std::remove_if(posted.begin(), posted.end(), [window](const Message& m) { return m.window == window; }),
                 posted.end());
    auto& timers = queue.timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [window](const WindowTimer& t) { return t.window == window; }),
                 timers.end());
    std::erase(queue.invalid, window);
    if (queue.focus == window)
        queue.focus = kNoWindow;
}

}  // namespace detail

namespace {

uint32_t MillisecondsUntil(Clock::time_point when, Clock::time_point now)
{
    if (when <= now)
        return 0;
    // Rounded up: 0.4 ms left gives 1, not 0. Rounding down would end waits just before the due
    // time and make the loop spin until it came.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    // A very distant time is capped at 0xFFFFFFFE, since kForever itself would mean a wait without
    // limit.
    return ms >= static_cast<long long>(kForever) ? kForever - 1 : static_cast<uint32_t>(ms);
}

// The due timer that goes first, or nullptr. State lock held.
WindowTimer* FirstDueTimer(Queue& queue, Clock::time_point now)
{
    // Of two timers due at the same instant, the one with the lower order number wins. The pointer
    // leads into queue.timers and holds only while the lock is held and the list is unchanged.
    WindowTimer* first = nullptr;
    for (auto& timer : queue.timers)
        if (timer.due <= now && (!first || timer.due < first->due || (timer.due == first->due && timer.order < first->order)))
            first = &timer;
    return first;
}

// Time until something may be ready: 0 when something is. State lock held.
uint32_t TimeUntilReady(Queue& queue, Clock::time_point now)
{
    if (!queue.sent.empty() || !queue.posted.empty() || queue.quitPending || !queue.invalid.empty())
        return 0;
    // With no timer armed this stays kForever, and only a wake ends the wait.
    uint32_t wait = kForever;
    for (const auto& timer : queue.timers)
        wait = std::min(wait, MillisecondsUntil(timer.due, now));
    return wait;
}

// Answers the messages that other threads sent to this one. Each procedure
// runs with the lock released; a sender that gave up meanwhile just finds
// its answer discarded.
void AnswerSentMessages(Queue& queue)
{
    State& state = GlobalState();
    std::unique_lock lock(state.mutex);
    // Tested again under the lock each round, as more may arrive while a procedure runs.
    while (!queue.sent.empty()) {
        std::shared_ptr<SentItem> item = std::move(queue.sent.front());
        // Removed before the procedure runs, because that procedure may itself send or peek and so
        // enter this function again; the item must not run twice.
        queue.sent.pop_front();
        // From here on a sender whose deadline passes no longer withdraws the item. The shared
        // pointer keeps it valid for the answer even after that sender has returned.
        item->taken = true;
        WindowRecord* record = FindWindowRecord(state, item->message.window);
        // Copied while locked, since the record may be gone by the time the procedure returns.
        WindowProcedure procedure = record ? record->procedure : nullptr;
        lock.unlock();
        const Message& m = item->message;
        const LResult result = procedure ? procedure(m.window, m.message, m.wParam, m.lParam) : 0;
        lock.lock();
        item->result = result;
        item->done = true;
        // A missing window counts as failed, so the sender gets nothing rather than an answer of
        // 0.
        item->failed = procedure == nullptr;
        std::shared_ptr<Queue> sender = item->sender;
        lock.unlock();
        sender->wake();
        lock.lock();
    }
}

std::optional<LResult> SendToOtherThread(const std::shared_ptr<Queue>& target, const Message& message,
                                         std::optional<Clock::time_point> deadline)
{
    // Creates a queue for a sender that had none: it is needed for the wake when the answer comes
    // and for messages sent here meanwhile.
    const std::shared_ptr<Queue>& me = CurrentQueue();
    auto item = std::make_shared<SentItem>();
    item->message = message;
    item->sender = me;
    State& state = GlobalState();
    {
        std::lock_guard lock(state.mutex);
        if (!target->alive)
            return std::nullopt;
        target->sent.push_back(item);
    }
    target->wake();
    while (true) {
        bool incoming;
        {
            std::lock_guard lock(state.mutex);
            // Tested before the deadline, so an answer that is already there counts even when the
            // time is up.
            if (item->done)
                return item->failed ? std::nullopt : std::optional<LResult>(item->result);
            if (deadline && Clock::now() >= *deadline) {
                // A taken item is no longer in the list; its procedure runs to the end and nobody
                // reads the result.
                if (!item->taken)
                    std::erase(target->sent, item);
                return std::nullopt;
            }
            // A message that arrives after this look is not missed: its wake sets the flag, and
            // waitFor() returns at once.
            incoming = !me->sent.empty();
        }
        // While waiting, answer what is sent to us, or two threads sending
        // to each other would wait for ever.
        if (incoming)
            AnswerSentMessages(*me);
        else
            me->waitFor(deadline ? MillisecondsUntil(*deadline, Clock::now()) : kForever);
    }
}

std::optional<LResult> Send(WindowHandle window, MessageId message, WParam wParam, LParam lParam,
                            std::optional<Clock::time_point> deadline)
{
    State& state = GlobalState();
    WindowProcedure procedure;
    std::shared_ptr<Queue> owner;
    {
        std::lock_guard lock(state.mutex);
        WindowRecord* record = FindWindowRecord(state, window);
        if (!record)
            return std::nullopt;
        procedure = record->procedure;
        owner = record->queue;
    }
    // On the owner's thread the procedure runs directly, ahead of posted messages, and the
    // deadline has no effect. The state lock is already released, so the procedure may post, send
    // or set timers.
    if (owner->threadId == CurrentThreadId())
        return procedure(window, message, wParam, lParam);
    return SendToOtherThread(owner, Message{window, message, wParam, lParam, TickCount()}, deadline);
}

void Wake(const std::shared_ptr<Queue>& queue)
{
    if (queue)
        queue->wake();
}

thread_local IdleHandler tIdleHandler;

// Stopped: the stop condition held. Idle: nothing left to do, reported only when the caller asked
// for it. Deadline: time up. Quit: a Quit was taken out of the queue.
enum class Outcome { Stopped, Idle, Deadline, Quit };

// The one loop behind all the others.
Outcome RunLoop(const std::function<bool()>& stop, std::optional<Clock::time_point> deadline, bool returnWhenIdle,
                int& quitCode)
{
    const std::shared_ptr<Queue> queue = CurrentQueue();
    uint32_t idleCount = 0;
    bool idleDone = false;
    while (true) {
        // Tested before each message, so once a handler ends a modal loop, the messages still
        // queued are left for the outer loop.
        if (stop && stop())
            return Outcome::Stopped;
        // Tested every round, so a steady stream of messages cannot hold the loop past its limit.
        // A handler that is running is not interrupted.
        if (deadline && Clock::now() >= *deadline)
            return Outcome::Deadline;
        Message message;
        if (MessagePeek(message, true)) {
            // Already removed from the queue at this point. A nested loop has to post it again, as
            // ModalLoop::run() does.
            if (message.message == msg::Quit) {
                quitCode = static_cast<int>(message.wParam);
                return Outcome::Quit;
            }
            MessageDispatch(message);
            idleCount = 0;
            idleDone = false;
            continue;
        }
        if (!idleDone) {
            // The handler may replace itself; call a copy.
            IdleHandler handler = tIdleHandler;
            // A handler that answers true, true, false is called with 0, 1 and 2, then rests until
            // a message has been dispatched, after which the count starts at 0 again.
            if (!handler || !handler(idleCount++))
                idleDone = true;
            continue;  // idle work may have posted something
        }
        // Reached only when the queue was found empty again after the idle work finished. Armed
        // timers that are not yet due do not prevent it.
        if (returnWhenIdle)
            return Outcome::Idle;
        uint32_t timeout;
        {
            State& state = GlobalState();
            std::lock_guard lock(state.mutex);
            const auto now = Clock::now();
            timeout = TimeUntilReady(*queue, now);
            if (deadline)
                timeout = std::min(timeout, MillisecondsUntil(*deadline, now));
        }
        // At 0 something is ready already, and the next round takes it without sleeping.
        if (timeout > 0)
            queue->waitFor(timeout);
    }
}

std::optional<Clock::time_point> DeadlineAfter(uint32_t ms)
{
    if (ms == kForever)
        return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(ms);
}

}  // namespace

void QueueEnsure() { CurrentQueue(); }

bool MessagePost(WindowHandle window, MessageId message, WParam wParam, LParam lParam)
{
    State& state = GlobalState();
    std::shared_ptr<Queue> owner;
    {
        std::lock_guard lock(state.mutex);
        WindowRecord* record = FindWindowRecord(state, window);
        if (!record || !record->queue->alive)
            return false;
        owner = record->queue;
        // Added under the same lock as the alive test, so the message cannot land in a queue whose
        // thread has just ended.
        owner->posted.push_back(Message{window, message, wParam, lParam, TickCount()});
    }
    Wake(owner);
    return true;
}

bool MessagePostToThread(uint32_t threadId, MessageId message, WParam wParam, LParam lParam)
{
    State& state = GlobalState();
    std::shared_ptr<Queue> owner;
    {
        std::lock_guard lock(state.mutex);
        auto found = state.queues.find(threadId);
        if (found == state.queues.end())
            return false;
        // The table does not keep queues alive. This reference does, until the wake below is done.
        owner = found->second.lock();
        if (!owner || !owner->alive)
            return false;
        owner->posted.push_back(Message{kNoWindow, message, wParam, lParam, TickCount()});
    }
    Wake(owner);
    return true;
}

LResult MessageSend(WindowHandle window, MessageId message, WParam wParam, LParam lParam)
{
    // An answer of 0 and a failed send look the same here; MessageSendTimeout() tells them apart.
    return Send(window, message, wParam, lParam, std::nullopt).value_or(0);
}

std::optional<LResult> MessageSendTimeout(WindowHandle window, MessageId message, WParam wParam, LParam lParam,
                                          uint32_t timeoutMs)
{
    return Send(window, message, wParam, lParam, DeadlineAfter(timeoutMs));
}

// Sets a flag rather than queuing a message, so of several calls before the Quit is taken the last
// exit code wins. No wake is needed, since the caller is the loop's own thread.
void QuitPost(int exitCode)
{
    const std::shared_ptr<Queue>& queue = CurrentQueue();
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    queue->quitPending = true;
    queue->quitCode = exitCode;
}

bool MessagePeek(Message& out, bool remove)
{
    const std::shared_ptr<Queue>& queue = CurrentQueue();
    if (queue->threadId == DisplayThreadId())
        Display().pumpEvents();
    // Runs with the state lock off, and also when remove is false: even a mere look can run window
    // procedures.
    AnswerSentMessages(*queue);
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    if (!queue->posted.empty()) {
        out = queue->posted.front();
        if (remove)
            queue->posted.pop_front();
        return true;
    }
    if (queue->quitPending) {
        out = Message{kNoWindow, msg::Quit, static_cast<WParam>(queue->quitCode), 0, TickCount()};
        if (remove)
            queue->quitPending = false;
        return true;
    }
    // Paint only once nothing else is queued, so that a burst of changes
    // costs one repaint; before timers, so that animation cannot starve it.
    if (!queue->invalid.empty()) {
        out = Message{queue->invalid.front(), msg::Paint, 0, 0, TickCount()};
        if (remove) {
            // The Paint takes the region with it: what is invalidated while
            // it paints queues the next one.
            if (WindowRecord* record = FindWindowRecord(state, out.window))
                record->paintRects = std::move(record->invalidRects);
            queue->invalid.erase(queue->invalid.begin());
        }
        return true;
    }
    const auto now = Clock::now();
    // Timer messages are made here on demand and never stored, so a late loop cannot pile them up.
    if (WindowTimer* timer = FirstDueTimer(*queue, now)) {
        out = Message{timer->window, msg::Timer, static_cast<WParam>(timer->id), 0, TickCount()};
        if (remove) {
            // Counted from now, not from when it was due: a late loop gets
            // one Timer, not a burst.
            timer->due = now + std::chrono::milliseconds(timer->periodMs);
            // A new number puts it behind other timers due at the same instant, so that timers
            // with period 0 take turns.
            timer->order = state.nextTimerOrder++;
        }
        return true;
    }
    return false;
}

bool MessageGet(Message& out)
{
    const std::shared_ptr<Queue> queue = CurrentQueue();
    // A loop, because a wait may end with nothing to take, for instance when the message was
    // withdrawn or the timer killed.
    while (!MessagePeek(out, true)) {
        uint32_t timeout;
        {
            State& state = GlobalState();
            std::lock_guard lock(state.mutex);
            timeout = TimeUntilReady(*queue, Clock::now());
        }
        if (timeout > 0)
            queue->waitFor(timeout);
    }
    return out.message != msg::Quit;
}

// Takes nothing and runs no procedure itself; sent messages stay until the caller peeks. It may
// return early on an old wake.
void MessageWait(uint32_t timeoutMs)
{
    const std::shared_ptr<Queue> queue = CurrentQueue();
    uint32_t timeout;
    {
        State& state = GlobalState();
        std::lock_guard lock(state.mutex);
        timeout = std::min(timeoutMs, TimeUntilReady(*queue, Clock::now()));
    }
    if (timeout > 0)
        queue->waitFor(timeout);
}

LResult MessageDispatch(const Message& message)
{
    if (message.window == kNoWindow || message.message == msg::Quit)
        return 0;
    WindowProcedure procedure;
    {
        State& state = GlobalState();
        std::lock_guard lock(state.mutex);
        WindowRecord* record = FindWindowRecord(state, message.window);
        if (!record)
            return 0;
        // Copied so that the call below runs without the lock, which handlers need for posting or
        // setting timers.
        procedure = record->procedure;
    }
    return procedure(message.window, message.message, message.wParam, message.lParam);
}

bool WindowTimerSet(WindowHandle window, uintptr_t id, uint32_t periodMs)
{
    if (id == 0)
        return false;
    State& state = GlobalState();
    std::shared_ptr<Queue> owner;
    {
        std::lock_guard lock(state.mutex);
        WindowRecord* record = FindWindowRecord(state, window);
        // A window being destroyed gets no new timers.
        if (!record || record->destroying)
            return false;
        owner = record->queue;
        const WindowTimer armed{window, id, periodMs, Clock::now() + std::chrono::milliseconds(periodMs),
                                state.nextTimerOrder++};
        auto& timers = owner->timers;
        auto found = std::find_if(timers.begin(), timers.end(),
                                  [&](const WindowTimer& t) { return t.window == window && t.id == id; });
        // Replaced in place with a new due time and order, so one window never has two timers with
        // the same id.
        if (found != timers.end())
            *found = armed;
        else
            timers.push_back(armed);
    }
    Wake(owner);  // a waiting loop recomputes its time-out
    return true;
}

bool WindowTimerKill(WindowHandle window, uintptr_t id)
{
    State& state = GlobalState();
    std::lock_guard lock(state.mutex);
    WindowRecord* record = FindWindowRecord(state, window);
    if (!record)
        return false;
    auto& timers = record->queue->timers;
    auto found = std::find_if(timers.begin(), timers.end(),
                              [&](const WindowTimer& t) { return t.window == window && t.id == id; });
    if (found == timers.end())
        return false;
    // No Timer message is left to clear from `posted`. A loop already sleeping until this timer
    // may still wake at the old time, find nothing and wait again.
    timers.erase(found);
    return true;
}

// Needs no lock, as the handler is thread-local. It can be called from within the idle handler,
// since RunLoop() runs a copy.
IdleHandler IdleHandlerSet(IdleHandler handler) { return std::exchange(tIdleHandler, std::move(handler)); }

int LoopRun()
{
    int code = 0;
    RunLoop({}, std::nullopt, false, code);
    return code;
}

int ModalLoop::run(std::function<bool()> done)
{
    // Reset so that the object can be run again. An end() called before run() is therefore
    // forgotten.
    ended_ = false;
    quitSeen_ = false;
    code_ = 0;
    running_ = true;
    int quitCode = 0;
    // Once end() was called the condition is not evaluated any more.
    const Outcome outcome = RunLoop([&] { return ended_ || (done && done()); }, std::nullopt, false, quitCode);
    running_ = false;
    if (outcome == Outcome::Quit) {
        // The outer loop must see the Quit as well.
        quitSeen_ = true;
        QuitPost(quitCode);
        return quitResult_;
    }
    // When the condition ended the loop without a call to end(), the code is 0.
    return ended_ ? code_ : 0;
}

// Only notes the request: the loop sees it when the current handler returns. Called from a loop
// nested deeper, it takes effect after that inner loop has returned. A second call before then
// replaces the code.
void ModalLoop::end(int code)
{
    code_ = code;
    ended_ = true;
}

RunResult LoopRunUntilIdle(uint32_t maxMs, int* exitCode)
{
    int code = 0;
    const Outcome outcome = RunLoop({}, DeadlineAfter(maxMs), true, code);
    // Written for a Quit only; otherwise the caller's variable keeps its value. The Quit is used
    // up and not posted again.
    if (outcome == Outcome::Quit && exitCode)
        *exitCode = code;
    return outcome == Outcome::Quit ? RunResult::Quit : outcome == Outcome::Idle ? RunResult::Idle : RunResult::Deadline;
}

RunResult LoopRunFor(uint32_t ms, int* exitCode)
{
    int code = 0;
    const Outcome outcome = RunLoop({}, DeadlineAfter(ms), false, code);
    if (outcome == Outcome::Quit && exitCode)
        *exitCode = code;
    // Without a stop condition or a return on idle, only Quit and Deadline are possible. With
    // kForever there is no deadline, and only Quit ends the run.
    return outcome == Outcome::Quit ? RunResult::Quit : RunResult::Deadline;
}

}  // namespace plat
