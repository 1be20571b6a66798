// Players: the caller-visible state of one playback slot, its properties and
// the waits for the slot's status, over the command layer.
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/sys/sync.h"
#include "platform/sys/thread.h"
#include "sound/tonelib5zq/tl_audio3d.h"
#include "sound/tonelib5zq/tl_media.h"
#include "sound/tonelib5zq/tl_objects.h"
#include "sound/tonelib5zq/tl_player.h"
#include "sound/tonelib5zq/tl_service.h"
#include "sound/tonelib5zq/zap_lock.h"
#include "sound/tonelib5zq/zap_slots.h"

namespace {

// The size word a creation block must carry. The last field read from it is the float at 164,
// which ends at byte 168.
constexpr int32_t kBlockSize = 168;
constexpr int32_t kRecordSize = 12;
constexpr int32_t kPollMs = 5;
constexpr int32_t kEmptyPlayMs = 10;
// A wait that has seen no change for this long gives up: the slot will not
// reach the status (a stuck engine, or a state the caller could not know).
constexpr int32_t kWaitLimitMs = 5000;

enum : int32_t {
    kCodeParameter = 1,
    kCodeCondition = 2,
    kCode3D = 3,
    kCodeMedia = 4,
    kCodeOther = 15,
    kCodeCreate = 16,
};

enum : int32_t { kStateNoData = 1, kStateReady = 2, kStatePlaying = 3, kStateEnded = 4, kStateReleased = -1 };

enum : int32_t {
    kCallbackStarted = 1,
    kCallbackEnded = 3,
    kCallbackSync = 4,
    kCallbackPaused = 5,
    kCallbackRepeat = 7,
};

// What callers see of a slot, kept outside the player because EngineHandler knows only the slot
// number. The fields it shares with callers are atomic, since it writes them without taking the
// player's lock. A record outlives its player, so SetUpSlot resets it for the next one.
struct ShadowRecord {
    std::atomic<int32_t> engineStatus;
    std::atomic<int32_t> playerState;
    std::atomic<TlEventCallback> callback;
    int32_t reserved1;
    std::atomic<intptr_t> user;
    int32_t reserved2;
    int32_t reserved3;
    std::atomic<int32_t> keyShiftPending;
    std::atomic<int32_t> keyShift;
};

// Entries 1 to 9 belong to the slots. Entry 0 stands in for a player that has no slot, so Shadow
// can always return a record.
ShadowRecord shadows[10];
std::atomic<int32_t> latestSlot{0};
std::atomic<int32_t> lastVolume{100};
// The output settings of the first player that was set up. The service is started with these even
// when a later player is the one that finds it not running.
ZapOutputParameters firstOutput;
bool haveFirstOutput;

int32_t Load32(const void* block, int32_t offset)
{
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(block) + offset, 4);
    return v;
}

float LoadFloat(const void* block, int32_t offset)
{
    float v;
    std::memcpy(&v, static_cast<const uint8_t*>(block) + offset, 4);
    return v;
}

}  // namespace

struct TlPlayer {
    uint8_t slot = 0;
    uint8_t node = 0;
    // Points into the bound media's own buffer. Nothing is copied here, so the media must stay
    // alive while the player may still hand this data to its slot.
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    ZapDataDescriptor descriptor{};
    bool emptyMedia = false;
    // Set when a media is bound and cleared by Player_Play once the slot has the data. Playing the
    // same media again therefore skips the clear and the load.
    bool dataPending = false;
    int32_t property1 = 1;
    int32_t property2 = 0;
    int32_t keyShift = 0;
    int32_t volume = 100;
    int32_t tempo = 100;
    int32_t loopCount = 1;
    ZapPlayParameters play{0, 1, -1, 1, 0};
    TlAudio3D* audio3d = nullptr;
    bool routing3D = false;
    bool started = false;
    int32_t playMarker = 0;
    const char* errorText = "";
    ZapOutputParameters output{};
    plat::CriticalSection lock;
    // Calls of this player in progress on the thread that holds its lock,
    // and a free that a callback asked for inside one of them.
    int32_t calls = 0;
    bool freeWanted = false;
    // Waiting in the list the service thread's rounds release (under its lock).
    bool releaseLater = false;
};

namespace {

ShadowRecord& Shadow(const TlPlayer* p) { return shadows[p->slot < 10 ? p->slot : 0]; }

// Records the error text and returns the matching result code, so a failing call can end with a
// single return.
int32_t Fail(TlPlayer* p, int32_t code)
{
    Tl_SetErrorText(&p->errorText, code);
    return Tl_PlayerResult(code);
}

int32_t SlotStatus(const TlPlayer* p, int32_t* status)
{
    return ZapApiCall([&] { return zap_Status(p->slot, status); });
}

// Polls the slot status (one locked call each time) until `wanted` answers
// true; false when the status cannot be read or does not come.
template <class Wanted>
bool WaitStatus(const TlPlayer* p, Wanted wanted)
{
    // The time is counted in sleeps, not read from a clock. With 5 ms steps and a limit of 5000
    // the status is read up to 1001 times with 1000 sleeps between, and the last read still counts
    // before the wait gives up.
    for (int32_t waited = 0;; waited += kPollMs) {
        int32_t status = 0;
        if (SlotStatus(p, &status) != 0)
            return false;
        if (wanted(status))
            return true;
        if (waited >= kWaitLimitMs)
            return false;
        plat::SleepMs(kPollMs);
    }
}

// Like WaitStatus, but tests the engine status that EngineHandler stores in the shadow record. A
// failed status read does not end this wait; only the wanted value or the time limit does.
template <class Wanted>
bool WaitEngine(const TlPlayer* p, Wanted wanted)
{
    for (int32_t waited = 0;; waited += kPollMs) {
        int32_t status = 0;
        (void)SlotStatus(p, &status);
        if (wanted(Shadow(p).engineStatus.load()))
            return true;
        if (waited >= kWaitLimitMs)
            return false;
        plat::SleepMs(kPollMs);
    }
}

// Callbacks being told on this thread: a player freed inside one cannot be
// released there, as its slot is in the middle of the step that told it.
thread_local int32_t telling = 0;

// Players freed inside a callback outside their own calls, or while another
// thread was in one of their calls, released by the service thread's rounds.
plat::CriticalSection laterLock;
// Guarded by laterLock, as is the releaseLater flag of each player in it.
std::vector<TlPlayer*> releaseLater;

// Loads the callback once, so a Player_Free that clears it on another thread cannot slip in
// between the test and the call. The telling count is raised around the call; ReleaseOnceFree
// reads it to know that it runs inside a callback.
void Callback(int32_t slot, int32_t code)
{
    ShadowRecord& r = shadows[slot];
    if (TlEventCallback callback = r.callback.load()) {
        ++telling;
        callback(code, r.user.load());
        --telling;
    }
}

// The command layer's notifications for the players' slots.
void EngineHandler(int32_t slot, int32_t number, int32_t)
{
    if (slot < 1 || slot > 9)
        return;
    ShadowRecord& r = shadows[slot];
    // ServiceRound looks at this slot alone. A key shift pending on another slot stays pending
    // until a notification makes that slot the latest.
    latestSlot = slot;
    // The engine statuses set here are what the waits look for: ClearForRouting waits for 6
    // (number 64), Release for 4 (number 65), and Player_Detach3D for 2 or 5 (numbers 35 and 48).
    // Each case stores its states before it tells the callback, so a callback that asks for the
    // player's state gets the new one.
    switch (number) {
    case 4: r.engineStatus = 0; break;
    case 16: r.engineStatus = 7; r.playerState = kStateReady; break;
    case 17: r.engineStatus = -1; r.playerState = kStateNoData; break;
    case 32: r.engineStatus = 1; r.playerState = kStatePlaying; Callback(slot, kCallbackStarted); break;
    case 33: r.engineStatus = 8; Callback(slot, kCallbackRepeat); break;
    case 34: r.playerState = kStateEnded; break;
    case 35: r.engineStatus = 2; r.playerState = kStateEnded; Callback(slot, kCallbackEnded); break;
    case 48: r.engineStatus = 5; r.playerState = kStateReady; Callback(slot, kCallbackPaused); break;
    case 49: r.playerState = kStateReady; break;
    case 64: r.engineStatus = 6; r.playerState = kStateNoData; break;
    case 65: r.engineStatus = 4; r.playerState = kStateReleased; break;
    case 80: Callback(slot, kCallbackSync); break;
    default: break;
    }
}

void Release(TlPlayer* p);

// Hands the player to the service thread's rounds, once.
void ReleaseLater(TlPlayer* p)
{
    plat::CriticalSectionLock hold(laterLock);
    if (!p->releaseLater)
        releaseLater.push_back(p);
    // Stays set until the player is deleted, so a second free neither queues the player again nor
    // releases it directly.
    p->releaseLater = true;
}

// A player another thread is still in a call of waits for a later round:
// the call may be waiting for what this thread's rounds do.
void ReleaseLaterAll()
{
    // The list is swapped out so that the releases run without laterLock. A release can wait for
    // seconds, and a Player_Free on another thread needs that lock to queue its own player.
    std::vector<TlPlayer*> players;
    {
        plat::CriticalSectionLock hold(laterLock);
        players.swap(releaseLater);
    }
    std::vector<TlPlayer*> busy;
    for (TlPlayer* p : players) {
        if (!p->lock.tryEnter()) {
            busy.push_back(p);
            continue;
        }
        // Marks the player as freed before its release starts. A Player_Free that comes from a
        // callback during the release then finds the mark and does not begin a second one.
        p->freeWanted = true;
        p->lock.leave();
        Release(p);
    }
    // Busy players go back behind any queued in the meantime and are tried again next round.
    plat::CriticalSectionLock hold(laterLock);
    releaseLater.insert(releaseLater.end(), busy.begin(), busy.end());
}

// Re-applies a key shift set while the slot was not yet playing.
void ServiceRound()
{
    // Comes before the early returns, so freed players are released even when no slot has reported
    // anything or no key shift is pending.
    ReleaseLaterAll();
    const int32_t slot = latestSlot.load();
    if (slot < 1 || slot > 9)
        return;
    ShadowRecord& r = shadows[slot];
    // Engine status 1 is stored by notification 32, the start of playing. Until then the flag
    // stays set, and the shift is sent in the first round that finds this slot both latest and
    // playing.
    if (r.engineStatus.load() != 1 || !r.keyShiftPending.load())
        return;
    const int32_t shift = r.keyShift.load();
    (void)ZapApiCall([&] { return zap_KeyShift(slot, shift); });
    // Cleared whatever the call returned, so one setting is re-applied once.
    r.keyShiftPending = 0;
}

// Gets a slot and an output node and binds the two, all within one ZapApiCall. On false the player
// may hold a slot, or a slot and a node; the caller must pass it to Release, which gives back what
// is there.
bool SetUpSlot(TlPlayer* p)
{
    return ZapApiCall([&] {
        uint8_t slot = 0;
        if (zap_Allocate(&slot) != 0)
            return false;
        // Stored at once, so that Release can return the slot if a later step fails.
        p->slot = slot;
        // The record still holds what the slot's previous player left, its callback included.
        ShadowRecord& r = shadows[slot];
        r.engineStatus = 0;
        r.playerState = kStateNoData;
        r.callback = nullptr;
        r.user = 0;
        r.reserved1 = r.reserved2 = 0;
        r.keyShiftPending = 0;
        return zap_OutputProcessing(1) == 0 && zap_SlotMode(slot, 1, 0) == 0 && zap_CreateOutputNode(&p->node) == 0 &&
               zap_BindNode(slot, p->node) == 0;
    });
}

// Clears the slot when it holds data (status 3 to 6) and waits for the
// clearing to end; false when a status read or the clear fails.
bool ClearForRouting(TlPlayer* p)
{
    int32_t status = 0;
    if (SlotStatus(p, &status) != 0)
        return false;
    // A slot outside 3 to 6 holds nothing to clear. Waiting here would run into the time limit, as
    // no notification 64 would come for a clear that was not asked for.
    if (status < 3 || status > 6)
        return true;
    if (ZapApiCall([&] { return zap_Clear(p->slot); }) != 0)
        return false;
    return WaitEngine(p, [](int32_t s) { return s == 6; });
}

// Gives back the player's resources and deletes it, so the pointer is dead afterwards. Each step
// needs the one before: the slot is cleared before its node is disconnected from the 3D node, and
// the output node is deleted only after the slot using it has been released. A player without a
// slot, as after a failed allocation, skips all of that.
void Release(TlPlayer* p)
{
    if (p->slot) {
        bool released = true;
        if (p->audio3d && Tl_Audio3DNode(p->audio3d)) {
            released = ClearForRouting(p);
            if (released)
                (void)ZapApiCall([&] { return zap_Disconnect(p->node, Tl_Audio3DNode(p->audio3d), -1); });
        }
        // The 3D object must not keep a pointer to a player that is about to be deleted.
        if (p->audio3d)
            Tl_Audio3DSetPlayer(p->audio3d, nullptr);
        p->audio3d = nullptr;
        if (released && ZapApiCall([&] { return zap_Release(p->slot); }) == 0) {
            (void)WaitEngine(p, [](int32_t s) { return s == 4; });
            if (p->node)
                (void)ZapApiCall([&] { return zap_DeleteOutputNode(p->node); });
        }
    }
    {
        plat::CriticalSectionLock hold(p->lock);
        if (Tl_ServiceRunning())
            p->playMarker = -2;
    }
    delete p;
}

// Decides where the release runs. A player already queued belongs to the service thread, so
// nothing is done here. Outside callbacks it is released on the spot; inside one it is queued,
// because its slot is still in the step that told the callback.
void ReleaseOnceFree(TlPlayer* p)
{
    {
        plat::CriticalSectionLock hold(laterLock);
        if (p->releaseLater)
            return;
    }
    if (telling == 0)
        Release(p);
    else
        ReleaseLater(p);
}

// One call of a player under its lock. A callback inside the call may free
// the player; the call still has it in hand, so it goes when the call ends.
class PlayerCall {
public:
    // The lock is entered again by nested calls on the same thread, and the count tells them
    // apart. Player_Play raises it to 1 and its inner Player_Stop to 2; when the stop returns it
    // is 1 again, so a free wanted meanwhile waits for the end of Player_Play.
    explicit PlayerCall(TlPlayer* p) : p_(p)
    {
        p_->lock.enter();
        ++p_->calls;
    }
    ~PlayerCall()
    {
        // Decided while the lock is held, since calls and freeWanted are guarded by it. The
        // release itself comes after the lock is left, because it deletes the player and the lock
        // with it.
        const bool release = --p_->calls == 0 && p_->freeWanted;
        p_->lock.leave();
        if (release)
            ReleaseOnceFree(p_);
    }
    PlayerCall(const PlayerCall&) = delete;
    PlayerCall& operator=(const PlayerCall&) = delete;

private:
    TlPlayer* p_;
};

// Only a slot at status 5 is stopped; in any other status, or when the status cannot be read, the
// call still succeeds. The wait for status 6 is best effort, and its time limit is not reported as
// an error.
int32_t StopLocked(TlPlayer* p)
{
    int32_t status = 0;
    if (SlotStatus(p, &status) == 0 && status == 5) {
        if (ZapApiCall([&] { return zap_Stop(p->slot); }) != 0)
            return Fail(p, kCodeCondition);
        (void)WaitStatus(p, [](int32_t s) { return s == 6; });
    }
    if (Tl_ServiceRunning())
        p->playMarker = -2;
    return 0;
}

int32_t SendPlayParameters(TlPlayer* p)
{
    return ZapApiCall([&] { return zap_SetPlayParameters(p->slot, p->play); });
}

}  // namespace

// Returns null for a missing block, a size word other than 168 or an index outside -1 to 8. The
// output settings are copied out of the block, so the caller need not keep it.
TlHandle Player_Create(const void* parameters, int32_t index)
{
    if (!parameters || Load32(parameters, 0) != kBlockSize || index < -1 || index > 8)
        return nullptr;
    auto* p = new TlPlayer;
    p->output = ZapOutputParameters{Load32(parameters, 16), Load32(parameters, 20), Load32(parameters, 156),
                                    LoadFloat(parameters, 160), LoadFloat(parameters, 164)};
    // Installed before the slot is set up, so that notifications raised from then on reach the
    // shadow record.
    zap_SetEngineHandler(EngineHandler);
    bool made;
    {
        plat::CriticalSectionLock hold(p->lock);
        made = SetUpSlot(p);
    }
    if (!made) {
        Tl_SetErrorText(&p->errorText, kCodeCreate);
        Release(p);
        return nullptr;
    }
    if (!haveFirstOutput) {
        firstOutput = p->output;
        haveFirstOutput = true;
    }
    if (!Tl_ServiceRunning()) {
        // Set before the start, so the service's first round already has its work.
        Tl_ServiceSetRoundWork(ServiceRound);
        (void)Tl_ServiceStart(firstOutput);
    }
    return p;
}

int32_t Player_Free(TlHandle handle)
{
    if (!handle)
        return -2;
    auto* p = static_cast<TlPlayer*>(handle);
    // A freed player tells its caller nothing more.
    Shadow(p).callback = nullptr;
    // Succeeds at once when this thread is itself inside a call of the player, as when a callback
    // raised by Player_Play frees it. The calls count tells that case from an idle player.
    if (!p->lock.tryEnter()) {
        // Another thread is in a call of the player: waiting for it here could
        // hold up what that call waits for (a callback on the engine's thread).
        ReleaseLater(p);
        return 0;
    }
    const bool freed = p->freeWanted;
    p->freeWanted = true;
    // Calls in progress are this thread's own: the last one releases it.
    const bool inCall = p->calls > 0;
    p->lock.leave();
    // When calls are in progress the outermost PlayerCall releases the player as it ends. A second
    // free of a player already marked does nothing more.
    if (!freed && !inCall)
        ReleaseOnceFree(p);
    return 0;
}

int32_t Player_SetProperty(TlHandle handle, int32_t type, int32_t value)
{
    if (!handle)
        return -2;
    auto* p = static_cast<TlPlayer*>(handle);
    const PlayerCall call(p);
    // While playing, types 1, 2 and 6 are ignored: they return 0 and keep the old value. Types 3,
    // 4 and 5 take effect during playing too.
    const bool playing = Shadow(p).playerState.load() == kStatePlaying;
    switch (type) {
    case 1:
        if (playing)
            return 0;
        if (value < 1 || value > 10)
            return Fail(p, kCodeOther);
        p->property1 = value;
        return 0;
    case 2:
        if (playing)
            return 0;
        if (value != 0 && value != 1)
            return Fail(p, kCodeOther);
        p->property2 = value;
        return 0;
    case 3: {
        // Out-of-range shifts are clamped, not refused: 15 becomes 12, and Player_GetProperty then
        // reports 12.
        const int32_t shift = value < -12 ? -12 : value > 12 ? 12 : value;
        if (ZapApiCall([&] { return zap_KeyShift(p->slot, shift); }) != 0)
            return Fail(p, kCodeOther);
        p->keyShift = shift;
        Shadow(p).keyShift = shift;
        // Set after the shift is stored, because ServiceRound tests this flag first and then reads
        // the shift.
        Shadow(p).keyShiftPending = 1;
        return 0;
    }
    case 4:
        // The slot reads the value's low byte only: 356 would play at 100
        // and 257 at 1 while the player kept what it was given.
        if (value < 0 || value > 100 || ZapApiCall([&] { return zap_Volume(p->slot, value); }) != 0)
            return Fail(p, kCodeOther);
        p->volume = value;
        lastVolume = value;
        return 0;
    case 5: {
        // The slot takes the tempo as 10000 / percent: 200 gives 50, 25 gives 400, and 300 gives
        // 33 by integer division. Clamping to 25 to 400 first also keeps a value of 0 out of the
        // divisor. The player keeps the clamped percentage, not the quotient.
        const int32_t percent = value < 25 ? 25 : value > 400 ? 400 : value;
        if (ZapApiCall([&] { return zap_Tempo(p->slot, 10000 / percent); }) != 0)
            return Fail(p, kCodeOther);
        p->tempo = percent;
        return 0;
    }
    case 6:
        if (playing)
            return 0;
        if (value < -1)
            return Fail(p, kCodeOther);
        // The slot's count is one above the property: -1 is sent as 0, 0 as 1 and 1 as 2.
        p->play.repeatCount = uint16_t(value + 1);
        if (SendPlayParameters(p) != 0)
            return Fail(p, kCodeOther);
        p->loopCount = value;
        return 0;
    default: return Fail(p, kCodeParameter);
    }
}

int32_t Player_GetProperty(TlHandle handle, int32_t type, int32_t* out)
{
    if (!handle)
        return -2;
    auto* p = static_cast<TlPlayer*>(handle);
    const PlayerCall call(p);
    if (!out)
        return Fail(p, kCodeParameter);
    // Listed in the order of the property types, so type 1 is index 0; the range check below must
    // come before the lookup.
    const int32_t values[] = {p->property1, p->property2, p->keyShift, p->volume, p->tempo, p->loopCount};
    if (type < 1 || type > 6)
        return Fail(p, kCodeParameter);
    *out = values[type - 1];
    return 0;
}

// Only notes the media's data; the slot gets it at the next Player_Play. A null media is an error
// that also takes the player out of the ready state, so Player_Play refuses until another media is
// set.
int32_t Player_SetMediaResource(TlHandle handle, TlHandle media)
{
    if (!handle)
        return -2;
    auto* p = static_cast<TlPlayer*>(handle);
    if (Shadow(p).playerState.load() == kStatePlaying)
        return Fail(p, kCodeCondition);
    const PlayerCall call(p);
    if (!media) {
        Shadow(p).playerState = kStateNoData;
        p->dataPending = false;
        return Fail(p, kCodeMedia);
    }
    const TlMediaView view = Tl_MediaView(static_cast<TlMedia*>(media));
    p->emptyMedia = view.empty;
    // An empty buffer media leaves the earlier pointer and length alone. Player_Play tests
    // emptyMedia before it would use them.
    if (!view.empty) {
        p->data = view.data;
        p->length = view.length;
    }
    Shadow(p).playerState = kStateReady;
    p->dataPending = true;
    return 0;
}

int32_t Player_Play(TlHandle handle)
{
    if (!handle)
        return -2;
    auto* p = static_cast<TlPlayer*>(handle);
    // Only the ready state may play. A player whose melody has ended must go through Player_Seek
    // first, for example to position 0.
    if (Shadow(p).playerState.load() != kStateReady)
        return Fail(p, kCodeCondition);
    // Held across the stop too: a callback the stop raises may free the player.
    const PlayerCall call(p);
    if (const int32_t stopped = Player_Stop(p); stopped != 0)
        return stopped;
    if (p->dataPending && !p->emptyMedia) {
        int32_t status = 0;
        if (SlotStatus(p, &status) != 0 || status == 5)
            return Fail(p, kCodeOther);
        if (status >= 3 && status <= 6 && status != 5 && ZapApiCall([&] { return zap_Clear(p->slot); }) != 0)
            return Fail(p, kCodeOther);
        // New data is handed over only when the slot has reached status 1, because the clear asked
        // for above need not have finished when its call returns.
        if (!WaitStatus(p, [](int32_t s) { return s == 1; }))
            return Fail(p, kCodeOther);
        // Kept in the player and not on the stack, so the address given to the slot stays valid
        // after this call returns.
        p->descriptor = ZapDataDescriptor{p->data, p->length};
        if (ZapApiCall([&] { return zap_SetData(p->slot, &p->descriptor, 0); }) != 0)
            return Fail(p, kCodeOther);
    }
    p->dataPending = false;
    p->playMarker = -1;
    // An empty media never starts the slot. The states and both callbacks, started and ended, are
    // produced here on the caller's thread with 10 ms between them, so a caller that waits for the
    // end still gets it.
    if (p->emptyMedia) {
        ShadowRecord& r = Shadow(p);
        r.playerState = kStatePlaying;
        Callback(p->slot, kCallbackStarted);
        plat::SleepMs(kEmptyPlayMs);
        r.playerState = kStateEnded;
        Callback(p->slot, kCallbackEnded);
        return 0;
    }
    // Read afresh, as the data handed over above has changed the slot's status.
    int32_t status = 0;
    if (SlotStatus(p, &status) != 0 || status == 1 || status == 5 || status == 7 || status == 8)
        return Fail(p, kCodeOther);
    if (ZapApiCall([&] { return zap_Play(p->slot); }) != 0)
        return Fail(p, kCodeOther);
    // Returns success only once the slot reports status 5, so a caller can rely on playing having
    // begun.
    if (!WaitStatus(p, [](int32_t s) { return s == 5; }))
        return Fail(p, kCodeOther);
    p->started = true;
    return 0;
}

int32_t Player_Stop(TlHandle handle)
{
    if (!handle)
        return -2;
    auto* p = static_cast<TlPlayer*>(handle);
    const PlayerCall call(p);
    return StopLocked(p);
}

int32_t Player_Seek(TlHandle handle, int32_t position)
{
    if (!handle)
        return -2;
    auto* p = static_cast<TlPlayer*>(handle);
    const int32_t state = Shadow(p).playerState.load();
    if (state != kStateReady && state != kStateEnded)
        return Fail(p, kCodeCondition);
    const PlayerCall call(p);
    if (!p->emptyMedia) {
        // The ended state is stored with notification 34 or 35, and the slot's own status may lag
        // behind it. Waiting for 4 keeps the new start position from reaching a slot that is still
        // finishing.
        if (state == kStateEnded && !WaitStatus(p, [](int32_t s) { return s == 4; }))
            return Fail(p, kCodeOther);
        if (!WaitStatus(p, [](int32_t s) { return s != 5 && s != 7; }))
            return Fail(p, kCodeOther);
        // The position is one of the play parameters, which are sent as a whole. It therefore
        // stays in force, and a later change of the loop count sends it again.
        p->play.startMs = uint32_t(position);
        if (SendPlayParameters(p) != 0)
            return Fail(p, kCodeParameter);
        (void)ZapApiCall([&] { return zap_Prepare(p->slot); });
    }
    p->started = false;
    // This is what allows Player_Play after an ended melody.
    Shadow(p).playerState = kStateReady;
    return 0;
}

// Gives 0 for a failure as well as for the start of the melody; on a failure with a valid handle
// the error text is set.
int32_t Player_GetCurrentTime(TlHandle handle)
{
    if (!handle)
        return 0;
    auto* p = static_cast<TlPlayer*>(handle);
    const int32_t state = Shadow(p).playerState.load();
    if (state != kStateReady && state != kStatePlaying && state != kStateEnded) {
        Tl_SetErrorText(&p->errorText, kCodeCondition);
        return 0;
    }
    const PlayerCall call(p);
    uint32_t position = 0;
    if (ZapApiCall([&] { return zap_CurrentTime(p->slot, &position); }) != 0) {
        Tl_SetErrorText(&p->errorText, kCodeCondition);
        return 0;
    }
    return int32_t(position);
}

int32_t Player_GetState(TlHandle handle) { return handle ? Shadow(static_cast<TlPlayer*>(handle)).playerState.load() : 0; }

const char* Player_GetErrorText(TlHandle handle) { return handle ? static_cast<TlPlayer*>(handle)->errorText : nullptr; }

int32_t Player_SetEventCallback(TlHandle handle, const void* record)
{
    if (!handle)
        return -2;
    auto* p = static_cast<TlPlayer*>(handle);
    if (record && Load32(record, 0) != kRecordSize)
        return Fail(p, kCodeParameter);
    const PlayerCall call(p);
    if (!record) {
        Shadow(p).callback = nullptr;
        return 0;
    }
    TlEventCallback callback;
    intptr_t user;
    // The callback pointer is read at byte 8 and the user value right behind it. Copying by bytes
    // puts no demand on the record's alignment.
    std::memcpy(&callback, static_cast<const uint8_t*>(record) + sizeof(int64_t), sizeof callback);
    std::memcpy(&user, static_cast<const uint8_t*>(record) + sizeof(int64_t) + sizeof callback, sizeof user);
    Shadow(p).callback = callback;
    Shadow(p).user = user;
    return 0;
}

int32_t Player_SetSyncEvent(TlHandle handle, const void* record)
{
    if (!handle)
        return -2;
    auto* p = static_cast<TlPlayer*>(handle);
    if (!record || Load32(record, 0) != kRecordSize)
        return Fail(p, kCodeParameter);
    const PlayerCall call(p);
    // Takes property 2 as it is now; changing that property later does not alter an entry already
    // sent.
    const uint8_t entry[4] = {uint8_t(p->property2), 0, uint8_t(Load32(record, 4)), uint8_t(Load32(record, 8))};
    // The full 32-bit values are checked, not the bytes cut from them above: 256 would pass as 0
    // otherwise.
    if (Load32(record, 4) < 0 || Load32(record, 4) > 15 || Load32(record, 8) < 0 || Load32(record, 8) > 127)
        return Fail(p, kCodeOther);
    if (ZapApiCall([&] { return zap_SyncSource(p->slot, entry); }) != 0)
        return Fail(p, kCodeOther);
    return 0;
}

int32_t Player_Attach3D(TlHandle handle, TlHandle audio3d)
{
    if (!handle)
        return -2;
    auto* p = static_cast<TlPlayer*>(handle);
    if (!audio3d)
        return Fail(p, kCode3D);
    const PlayerCall call(p);
    // The object attached before must forget this player first, so that two objects do not both
    // point at it.
    if (p->audio3d)
        Tl_Audio3DSetPlayer(p->audio3d, nullptr);
    p->audio3d = static_cast<TlAudio3D*>(audio3d);
    Tl_Audio3DSetPlayer(p->audio3d, p);
    // The slot is already set up for 3D output from an earlier attach, so enabling the object is
    // enough and the slot is not cleared again.
    if (p->routing3D) {
        Tl_Audio3DEnableStored(p->audio3d);
        return 0;
    }
    const uint8_t node = Tl_Audio3DNode(p->audio3d);
    // An object without a node is linked but not routed yet, which counts as success.
    if (!node)
        return 0;
    if (ZapApiCall([&] { return zap_OutputProcessing(1); }) != 0)
        return Fail(p, kCodeOther);
    if (!ClearForRouting(p))
        return -1;
    (void)ZapApiCall([&] { return zap_Connect(p->node, node, -1); });
    const int32_t kind = Tl_Audio3DKind(p->audio3d);
    // Kind 1 gives the slot the object's source count; any other kind uses the fixed pair 0, 1.
    // routing3D becomes true only if the slot accepts the mode.
    const int32_t mode = ZapApiCall(
        [&] { return kind == 1 ? zap_SlotMode(p->slot, 1, Tl_Audio3DSources(p->audio3d)) : zap_SlotMode(p->slot, 0, 1); });
    if (mode == 0)
        p->routing3D = true;
    return 0;
}

int32_t Player_Detach3D(TlHandle handle)
{
    if (!handle)
        return -2;
    auto* p = static_cast<TlPlayer*>(handle);
    const PlayerCall call(p);
    // Lets a playing melody run on until it ends (2) or pauses (5), for at most the wait limit,
    // and goes on either way. The player keeps its link to the 3D object; only the routing mark is
    // dropped, so the next attach sets the slot up again.
    if (p->audio3d && Tl_Audio3DNode(p->audio3d) && Shadow(p).playerState.load() == kStatePlaying)
        (void)WaitEngine(p, [](int32_t s) { return s == 2 || s == 5; });
    p->routing3D = false;
    return 0;
}

int32_t Tl_PlayerState(const TlPlayer* player) { return player ? Shadow(player).playerState.load() : 0; }

void Tl_PlayerSetState(TlPlayer* player, int32_t state)
{
    if (player)
        Shadow(player).playerState = state;
}

uint8_t Tl_PlayerSlot(const TlPlayer* player) { return player ? player->slot : 0; }

bool Tl_PlayerRouting3D(const TlPlayer* player) { return player && player->routing3D; }

// After this Release finds no 3D object, so it neither clears the slot for routing nor disconnects
// the nodes. The lock keeps the two fields changing together for calls on other threads.
void Tl_PlayerForget3D(TlPlayer* player)
{
    if (!player)
        return;
    plat::CriticalSectionLock hold(player->lock);
    player->audio3d = nullptr;
    player->routing3D = false;
}

// False for a null player, for a status that cannot be read and for one that does not come within
// the wait limit.
bool Tl_PlayerWaitSlotStatus(const TlPlayer* player, int32_t status)
{
    return player && WaitStatus(player, [status](int32_t s) { return s == status; });
}
