// Messages between the processes of one user.
#include "platform/loop/cross_process.h"

#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/sys/ipc.h"
#include "platform/sys/path.h"

namespace plat {

namespace {

// ---- shared tables --------------------------------------------------------------------------------

constexpr size_t kWindowSlots = 1024;
// Slot i has the id base + i + 1, so ids run from 0x40000001 to 0x40000400 and 0 is left to mean
// no window.
constexpr GlobalWindow kWindowIdBase = 0x40000000;

// A slot with pid 0 is free. `local` is the window's handle in the process that published it and
// means nothing in another one.
struct WindowSlot {
    uint32_t pid;
    uint32_t local;
};

constexpr size_t kAtomSlots = 512;
constexpr size_t kAtomMax = 255;
// An atom is this base plus its slot's index, 0xC000 to 0xC1FF for the 512 slots.
constexpr GlobalAtom kAtomBase = 0xC000;

// A slot with no references is free. `length` counts bytes without the closing zero, for which
// `text` has one byte more than kAtomMax.
struct AtomSlot {
    uint32_t refs;
    uint16_t length;
    char text[kAtomMax + 1];
};

// A table in shared memory with the named mutex that guards it; opened once per process.
template <typename Slot, size_t Count>
class SharedTable {
public:
    // Keeps the pointers, not copies, so the names must outlive the table. The memory and the lock
    // are opened by the first With.
    SharedTable(const char* memoryName, const char* lockName) : memoryName_(memoryName), lockName_(lockName) {}

    // Runs `body` on the slots with the table locked; false when the table cannot be had.
    template <typename Body>
    bool With(Body&& body)
    {
        // Keeps this process's threads apart while the members are opened and used; the named lock
        // does the same between processes. `body` must not call With on the same table, because
        // this mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> local(mutex_);
        if (!memory_.isOpen() && !memory_.create(memoryName_, sizeof(Slot) * Count))
            return false;
        if (!lock_.isOpen() && !lock_.create(lockName_, false))
            return false;
        const WaitResult w = lock_.wait(kWaitForever);
        // Abandoned means that a holder ended without releasing the lock. The lock is ours all the
        // same, and the table is used as it was left.
        if (w != WaitResult::Acquired && w != WaitResult::Abandoned)
            return false;
        body(static_cast<Slot*>(memory_.data()));
        lock_.release();
        return true;
    }

private:
    const char* memoryName_;
    const char* lockName_;
    std::mutex mutex_;
    SharedMemory memory_;
    NamedMutex lock_;
};

// The tables stay open until the process ends: closing them in static
// destruction would reach the named-object bookkeeping after it is gone.
SharedTable<WindowSlot, kWindowSlots>& Windows()
{
    static auto* table = new SharedTable<WindowSlot, kWindowSlots>("NexasimGlobalWindows", "NexasimGlobalWindowsLock");
    return *table;
}

SharedTable<AtomSlot, kAtomSlots>& Atoms()
{
    static auto* table = new SharedTable<AtomSlot, kAtomSlots>("NexasimGlobalAtoms", "NexasimGlobalAtomsLock");
    return *table;
}

// Signal 0 sends nothing and only asks whether the process exists. EPERM means that it exists but
// belongs to someone else. Pid 0 is ruled out first, since kill would take it as the caller's own
// process group.
bool ProcessRuns(uint32_t pid) { return pid != 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

std::optional<WindowSlot> Lookup(GlobalWindow id)
{
    if (id <= kWindowIdBase || id > kWindowIdBase + kWindowSlots)
        return std::nullopt;
    // The slot is copied out under the lock, so callers can use it freely, but its window may be
    // withdrawn in the meantime.
    std::optional<WindowSlot> found;
    Windows().With([&](WindowSlot* slots) {
        const WindowSlot& s = slots[id - kWindowIdBase - 1];
        if (s.pid != 0)
            found = s;
    });
    return found;
}

// ---- the endpoint of this process ------------------------------------------------------------------

enum class Kind : uint32_t { Post = 1, Send = 2, Reply = 3 };

// Sent as raw bytes, so both processes must be built with the same layout. `request` ties a reply
// to its send, and `result` matters only in a reply.
struct Packet {
    Kind kind;
    uint32_t local;
    uint32_t request;
    uint32_t timeoutMs;
    uint64_t wParam;
    int64_t lParam;
    int64_t result;
    char name[128];
};

// The path follows from the pid alone, so a sender can reach a process knowing nothing but its
// window slot.
std::string EndpointPath(uint32_t pid) { return RuntimeFolder() + "/msg-" + std::to_string(pid); }

bool FillAddress(sockaddr_un& address, const std::string& path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // A path that just fills the array is refused too, which keeps the last byte of the cleared
    // field as the closing zero.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

// One datagram socket per process, both for sending and receiving. Receive runs on its own thread
// and passes packets to Handle, which posts, answers a send from a further thread, or files a
// reply and wakes the Call waiting for it. `mutex_` guards the opening and `replies_`; it is not
// held while sending or while a window handles a message.
class Endpoint {
public:
    static Endpoint& Get()
    {
        static Endpoint* endpoint = new Endpoint;  // lives as long as the process
        return *endpoint;
    }

    bool Open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (socket_ >= 0)
            return true;
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        // With SO_PASSCRED the kernel adds the sender's credentials to each datagram. Receive
        // drops packets without them, so the option is set before bind makes the socket reachable.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
        const std::string path = EndpointPath(static_cast<uint32_t>(getpid()));
        ::unlink(path.c_str());  // left by an ended process that had this id
        sockaddr_un address;
        if (!FillAddress(address, path) || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return false;
        }
        // Set before the thread starts, because Receive reads it without the lock.
        socket_ = fd;
        path_ = path;
        std::atexit([] { ::unlink(EndpointPath(static_cast<uint32_t>(getpid())).c_str()); });
        std::thread([this] { Receive(); }).detach();
        return true;
    }

    // True means that the datagram was handed over whole, not that the other process has acted on
    // it.
    bool Deliver(uint32_t pid, const Packet& packet)
    {
        if (!Open())
            return false;
        sockaddr_un address;
        if (!FillAddress(address, EndpointPath(pid)))
            return false;
        return ::sendto(socket_, &packet, sizeof packet, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
                        sizeof address) == static_cast<ssize_t>(sizeof packet);
    }

    std::optional<LResult> Call(uint32_t pid, Packet packet, uint32_t timeoutMs)
    {
        packet.kind = Kind::Send;
        packet.request = ++nextRequest_;
        packet.timeoutMs = timeoutMs;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The empty entry has to exist before the packet goes out: Handle drops a reply whose
            // request it cannot find, and a quick one could arrive before the wait begins.
            replies_[packet.request].reset();
        }
        std::optional<LResult> answer;
        if (Deliver(pid, packet)) {
            std::unique_lock<std::mutex> lock(mutex_);
            // A reply wakes all waiting callers, so each checks for its own request number. When
            // the time runs out the entry is still empty, and so is the answer.
            replied_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return replies_[packet.request].has_value(); });
            answer = replies_[packet.request];
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // From here on a late reply finds no entry and is ignored.
        replies_.erase(packet.request);
        return answer;
    }

private:
    void Receive()
    {
        for (;;) {
            Packet packet;
            iovec part{&packet, sizeof packet};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
            msghdr message{};
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(socket_, &message, 0);
            if (n < 0) {
                // A signal only interrupts the wait; any other error ends the receiving thread.
                if (errno == EINTR)
                    continue;
                return;
            }
            const ucred* sender = nullptr;
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS)
                    sender = reinterpret_cast<const ucred*>(CMSG_DATA(c));
            // Only the user's own processes may post into this one.
            if (n != static_cast<ssize_t>(sizeof packet) || !sender || sender->uid != getuid())
                continue;
            // The sender may have filled all 128 bytes, and the name is read as a C string from
            // here on.
            packet.name[sizeof packet.name - 1] = '\0';
            // The pid comes from the kernel's credentials, not from the packet, so an answer goes
            // to the process that really sent it.
            Handle(packet, static_cast<uint32_t>(sender->pid));
        }
    }

    void Handle(const Packet& packet, uint32_t senderPid)
    {
        if (packet.kind == Kind::Reply) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (auto it = replies_.find(packet.request); it != replies_.end()) {
                it->second = packet.result;
                replied_.notify_all();
            }
            return;
        }
        // Messages travel by name and get their number in the receiving process. If that yields 0
        // the packet is dropped, and a waiting sender runs into its timeout.
        const MessageId id = MessageNameRegister(packet.name);
        if (id == 0)
            return;
        if (packet.kind == Kind::Post) {
            MessagePost(packet.local, id, static_cast<WParam>(packet.wParam), static_cast<LParam>(packet.lParam));
            return;
        }
        // A send is answered off this thread, so that a slow window does not
        // hold up the datagrams behind it.
        std::thread([this, packet, senderPid, id] {
            // The thread works on its own copy of the packet, since Receive goes on to the next
            // one. `this` stays valid because the endpoint is never destroyed.
            const std::optional<LResult> r = MessageSendTimeout(
                packet.local, id, static_cast<WParam>(packet.wParam), static_cast<LParam>(packet.lParam),
                packet.timeoutMs);
            // No reply is sent for a failed send; the caller learns of it when its own wait ends.
            if (!r)
                return;
            // Copying the packet keeps its request number, by which the sender finds the waiting
            // entry.
            Packet reply = packet;
            reply.kind = Kind::Reply;
            reply.result = static_cast<int64_t>(*r);
            Deliver(senderPid, reply);
        }).detach();
    }

    std::mutex mutex_;
    std::condition_variable replied_;
    // By request number: an entry without a value is still waiting, and one with a value has been
    // answered.
    std::map<uint32_t, std::optional<LResult>> replies_;
    std::atomic<uint32_t> nextRequest_{0};
    int socket_ = -1;
    std::string path_;
};

bool FillName(Packet& packet, std::string_view name)
{
    // At most 127 bytes fit beside the closing zero. A longer name is refused, not cut, since a
    // cut one would name another message.
    if (name.empty() || name.size() >= sizeof packet.name)
        return false;
    std::memcpy(packet.name, name.data(), name.size());
    packet.name[name.size()] = '\0';
    return true;
}

}  // namespace

// ---- windows ---------------------------------------------------------------------------------------

GlobalWindow GlobalWindowPublish(WindowHandle window)
{
    // The endpoint is opened before the slot is filled, so that whoever finds the id can already
    // send to it.
    if (!WindowExists(window) || !Endpoint::Get().Open())
        return 0;
    const auto self = static_cast<uint32_t>(getpid());
    GlobalWindow id = 0;
    Windows().With([&](WindowSlot* slots) {
        // kWindowSlots stands for "none found". The search goes on past a free slot because the
        // window may already be published further on, and then it keeps its id.
        size_t free = kWindowSlots;
        for (size_t i = 0; i < kWindowSlots; ++i) {
            if (slots[i].pid == self && slots[i].local == window) {
                id = kWindowIdBase + static_cast<GlobalWindow>(i) + 1;
                return;
            }
            // Slots of ended processes are taken over, so an old id can come to name another
            // window.
            if (free == kWindowSlots && (slots[i].pid == 0 || !ProcessRuns(slots[i].pid)))
                free = i;
        }
        if (free < kWindowSlots) {
            slots[free] = {self, window};
            id = kWindowIdBase + static_cast<GlobalWindow>(free) + 1;
        }
    });
    return id;
}

// Clearing the slot sets its pid to 0, which frees it. A window that was never published is left
// without effect.
void GlobalWindowWithdraw(WindowHandle window)
{
    const auto self = static_cast<uint32_t>(getpid());
    Windows().With([&](WindowSlot* slots) {
        for (size_t i = 0; i < kWindowSlots; ++i)
            if (slots[i].pid == self && slots[i].local == window)
                slots[i] = {};
    });
}

WindowHandle GlobalWindowLocal(GlobalWindow id)
{
    const auto slot = Lookup(id);
    // An id that belongs to another process gives kNoWindow, because its handle could match an
    // unrelated window here.
    return slot && slot->pid == static_cast<uint32_t>(getpid()) ? slot->local : kNoWindow;
}

bool GlobalWindowAlive(GlobalWindow id)
{
    const auto slot = Lookup(id);
    if (!slot)
        return false;
    if (slot->pid == static_cast<uint32_t>(getpid()))
        return WindowExists(slot->local);
    // For another process only the process itself is checked, so a window destroyed there without
    // being withdrawn still counts as alive.
    return ProcessRuns(slot->pid);
}

bool GlobalWindowPost(GlobalWindow id, std::string_view name, WParam wParam, LParam lParam)
{
    const auto slot = Lookup(id);
    Packet packet{};
    if (!slot || !FillName(packet, name))
        return false;
    // A window of this process is reached directly, without the socket. The name has passed
    // FillName by then, so the same length limit holds on both ways.
    if (slot->pid == static_cast<uint32_t>(getpid()))
        return MessagePost(slot->local, MessageNameRegister(name), wParam, lParam);
    packet.kind = Kind::Post;
    packet.local = slot->local;
    packet.wParam = static_cast<uint64_t>(wParam);
    packet.lParam = static_cast<int64_t>(lParam);
    return Endpoint::Get().Deliver(slot->pid, packet);
}

// An empty result covers an unknown id, an unusable name, a failed delivery and a timeout alike;
// the caller cannot tell them apart.
std::optional<LResult> GlobalWindowSend(GlobalWindow id, std::string_view name, WParam wParam, LParam lParam,
                                        uint32_t timeoutMs)
{
    const auto slot = Lookup(id);
    Packet packet{};
    if (!slot || !FillName(packet, name))
        return std::nullopt;
    if (slot->pid == static_cast<uint32_t>(getpid()))
        return MessageSendTimeout(slot->local, MessageNameRegister(name), wParam, lParam, timeoutMs);
    packet.local = slot->local;
    packet.wParam = static_cast<uint64_t>(wParam);
    packet.lParam = static_cast<int64_t>(lParam);
    // Call fills in the kind and the request number. The timeout is used twice, by the receiver
    // for its window and here for the whole round trip.
    return Endpoint::Get().Call(slot->pid, packet, timeoutMs);
}

bool GlobalWindowToForeground(GlobalWindow id) { return GlobalWindowPost(id, kForegroundRequest, 0, 0); }

// ---- atoms -----------------------------------------------------------------------------------------

GlobalAtom GlobalAtomAdd(std::string_view text)
{
    if (text.empty() || text.size() > kAtomMax)
        return 0;
    GlobalAtom atom = 0;
    Atoms().With([&](AtomSlot* slots) {
        size_t free = kAtomSlots;
        for (size_t i = 0; i < kAtomSlots; ++i) {
            AtomSlot& s = slots[i];
            // Case is ignored, so "Abc" and "ABC" share one atom, which keeps the spelling it was
            // first added with. The lengths are compared first, since otherwise "Ab" would match
            // the start of "Abc".
            if (s.refs != 0 && s.length == text.size() && strncasecmp(s.text, text.data(), text.size()) == 0) {
                ++s.refs;
                atom = static_cast<GlobalAtom>(kAtomBase + i);
                return;
            }
            // The first free slot is only noted, because a match further on must win; otherwise
            // one text could get two atoms.
            if (s.refs == 0 && free == kAtomSlots)
                free = i;
        }
        // With all 512 slots in use the atom stays 0, the same answer as for a text that is empty
        // or too long.
        if (free == kAtomSlots)
            return;
        AtomSlot& s = slots[free];
        s.refs = 1;
        s.length = static_cast<uint16_t>(text.size());
        std::memcpy(s.text, text.data(), text.size());
        s.text[text.size()] = '\0';
        atom = static_cast<GlobalAtom>(kAtomBase + free);
    });
    return atom;
}

std::string GlobalAtomName(GlobalAtom atom)
{
    std::string name;
    if (atom < kAtomBase || atom >= kAtomBase + kAtomSlots)
        return name;
    Atoms().With([&](AtomSlot* slots) {
        const AtomSlot& s = slots[atom - kAtomBase];
        // An atom that is out of range or already freed gives an empty name, which no live atom
        // can have.
        if (s.refs != 0)
            name.assign(s.text, s.length);
    });
    return name;
}

void GlobalAtomDelete(GlobalAtom atom)
{
    if (atom < kAtomBase || atom >= kAtomBase + kAtomSlots)
        return;
    Atoms().With([&](AtomSlot* slots) {
        AtomSlot& s = slots[atom - kAtomBase];
        // Two adds of a text need two deletes before its slot is free, and the number may then go
        // to another text. The test for 0 comes first so that the unsigned count cannot wrap
        // around.
        if (s.refs != 0 && --s.refs == 0)
            s = {};
    });
}

}  // namespace plat
