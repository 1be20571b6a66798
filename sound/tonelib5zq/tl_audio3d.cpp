// 3D audio objects: a 3D node of the sound-node graph, sources drawn from a
// process-wide pool of seven and positions in cartesian or polar form.
#include <cmath>
#include <cstring>

#include "platform/sys/sync.h"
#include "sound/tonelib5zq/tl_audio3d.h"
#include "sound/tonelib5zq/tl_objects.h"
#include "sound/tonelib5zq/tl_player.h"
#include "sound/tonelib5zq/zap_lock.h"
#include "sound/tonelib5zq/zap_slots.h"

namespace {

// Pairs each 3D object with a node of the sound graph and passes enable records and positions to
// that node through ZapApiCall. Enabling draws sources from the shared pool, and disabling or
// freeing the object gives them back. A caller's position record is converted to the node's
// fixed-point form on its way down, while node events come back up through a callback table
// indexed by node id. Each object has its own lock, the pool is changed under the library lock,
// and the callback table is changed inside ZapApiCall.
constexpr int32_t kPoolSources = 7;
constexpr int32_t kRecordSize = 12;
constexpr int32_t kSetRecordSize = 52;
constexpr int32_t kGetRecordSize = 32;
constexpr double kDegree = 3.1415926535 / 180;

// These are row numbers of the result table, not what a caller sees. In the 3D column, 1 becomes
// -3, 3 becomes -10 and the other four become -14. The -2 for a null handle is returned directly,
// without the table.
enum : int32_t { kCodeParameter = 1, kCodeCondition = 2, kCodeUnsupported = 3, kCodeSources = 4, kCodeReturn = 5, kCodeOther = 15 };

// Free sources plus those held by all enabled objects make seven. Change it only between
// Tl_EnterLock and Tl_LeaveLock.
int32_t freeSources = kPoolSources;

// The 3D nodes' events reach the callbacks by node id.
using Audio3DCallback = void (*)(int32_t code, intptr_t user);
struct NodeCallback {
    Audio3DCallback callback;
    intptr_t user;
};
// Node ids are kept in a uint8_t, so 256 entries cover every id.
NodeCallback nodeCallbacks[256];
int32_t lastStatus = -1;
constexpr int32_t kCallbackCode = 1;

// The leading type word tells the records apart, 0 here and 5 for a position; both go through the
// same zap_Get3D and zap_Set3D, so it must be set before either call.
struct EnableRecord {
    int32_t type;  // 0
    int32_t enabled;
};

// 28 bytes, as the node keeps it.
struct NodePosition {
    int32_t type;  // 5
    int32_t mode;
    int16_t x, y, z;
    int32_t value;
    int16_t values[3];
    int16_t extra;
};

// Two words take 8 bytes, x to z 6, padding 2, value 4, values 6 and extra 2. Reordering the
// members can move the padding and break the layout the node reads.
static_assert(sizeof(NodePosition) == 28);

// Mode 0 of a caller's record, where every other mode starts.
constexpr NodePosition kCentre{5, 1, 0, 0, 0, 1, {0, 0, 0}, 0};

// Drops the fraction towards zero. With the factor 100 applied by PositionOf, a coordinate has to
// stay within about 327 either way to fit 16 bits.
int16_t Truncate16(double v) { return int16_t(int32_t(v)); }

// A caller's record opens with its size word; no record has none.
int32_t SizeWord(const void* record)
{
    int32_t size = 0;
    if (record)
        std::memcpy(&size, record, 4);
    return size;
}

}  // namespace

// One object behind a TlHandle, owned by its creator until Audio3D_Free. Node 0 stands for no
// node, sources is nonzero only while enabled is set, and player is a link back that the object
// does not own.
struct TlAudio3D {
    uint8_t node = 0;
    intptr_t user = 0;
    void* callback = nullptr;
    bool enabled = false;
    int32_t kind = 2;
    int32_t sources = 0;
    TlPlayer* player = nullptr;
    int32_t records[6] = {};
    plat::CriticalSection lock;
};

namespace {

bool PlayerPlaying(const TlAudio3D* a) { return a->player && Tl_PlayerState(a->player) == 3; }

// Any failure of the command layer becomes code 3, which a caller sees as -10.
int32_t SendPosition(TlAudio3D* a, NodePosition position)
{
    return ZapApiCall([&] { return zap_Set3D(a->node, &position); }) != 0 ? kCodeUnsupported : 0;
}

// Back to the centre, where the object takes positions.
void Centre(TlAudio3D* a)
{
    // The same two cases in which Audio3D_SetPosition answers 0 without sending anything.
    if ((a->player && !Tl_PlayerRouting3D(a->player)) || a->kind == 1)
        return;
    (void)SendPosition(a, kCentre);
}

// Reads mode at byte 4, form at 8, three doubles at 16 and extra at 40, so the record must be
// non-null and at least 44 bytes long; neither is checked here. The copies by memcpy spare the
// caller any alignment.
NodePosition PositionOf(const uint8_t* record)
{
    int32_t mode, form, extra;
    double v[3];
    std::memcpy(&mode, record + 4, 4);
    std::memcpy(&form, record + 8, 4);
    std::memcpy(v, record + 16, sizeof v);
    std::memcpy(&extra, record + 40, 4);
    NodePosition p = kCentre;
    if (mode == 0)
        return p;
    // Mode 2 cuts to whole units before scaling: 1.75 becomes 100 there and 175 in mode 1.
    const bool whole = mode == 2;
    const auto cut = [whole](double x) { return whole ? std::trunc(x) : x; };
    if (form != 0) {
        p.x = Truncate16(cut(v[0]) * 100);
        p.y = Truncate16(cut(v[1]) * 100);
        p.z = Truncate16(cut(v[2]) * 100);
    } else {
        // Polar form: two angles in degrees, then the distance. The first angle turns around the y
        // axis starting from z, the second lifts towards y. Angles 90 and 0 at distance 2 give x
        // 200, y 0 and z 0.
        const double a = v[0] * kDegree, b = v[1] * kDegree, c = v[2];
        p.x = Truncate16(cut(std::sin(a) * c * std::cos(b)) * 100);
        p.y = Truncate16(cut(c * std::sin(b)) * 100);
        p.z = Truncate16(cut(c * std::cos(b) * std::cos(a)) * 100);
    }
    if (whole)
        p.extra = int16_t(extra);
    return p;
}

}  // namespace

TlHandle Audio3D_Create()
{
    auto* a = new TlAudio3D;
    if (ZapApiCall([&] { return zap_CreateNode(0, &a->node); }) != 0) {
        delete a;
        return nullptr;
    }
    return a;
}

// The object's own lock is deleted with it, so no other call on this handle may be running or
// follow.
int32_t Audio3D_Free(TlHandle handle)
{
    if (!handle)
        return -2;
    auto* a = static_cast<TlAudio3D*>(handle);
    if (a->node) {
        // The id goes back to the graph; a later node must not reach this
        // object's callback.
        (void)ZapApiCall([&] {
            // Shares one ZapApiCall with the deletion, so that no event can arrive between the
            // two.
            nodeCallbacks[a->node] = NodeCallback{};
            return zap_DeleteNode(a->node);
        });
    }
    // A player still holding the object (a detached one keeps it) lets go.
    Tl_PlayerForget3D(a->player);
    // An enabled object's sources go back to the pool with it.
    Tl_EnterLock();
    // A disabled object holds 0 sources, so this adds nothing for it.
    freeSources += a->sources;
    Tl_LeaveLock();
    delete a;
    return 0;
}

int32_t Audio3D_Enable(TlHandle handle, int32_t kind, int32_t count)
{
    if (!handle)
        return -2;
    auto* a = static_cast<TlAudio3D*>(handle);
    if (a->enabled)
        return Tl_Audio3DResult(kCodeCondition);
    if (kind != 1 && kind != 2)
        return Tl_Audio3DResult(kCodeParameter);
    // The object's lock is taken before the library lock, here and in Audio3D_Disable; the
    // opposite order could deadlock.
    plat::CriticalSectionLock hold(a->lock);
    // The test and the withdrawal share one hold, so two objects cannot take the same sources.
    // With 7 free, a count of 3 leaves 4, and a following request for 5 fails with code 4.
    Tl_EnterLock();
    int32_t code = 0;
    if (PlayerPlaying(a))
        code = kCodeCondition;
    else if (count < 0 || freeSources < count)
        code = kCodeSources;
    if (code == 0) {
        a->enabled = true;
        a->kind = kind;
        a->sources = count;
        std::memset(a->records, 0, sizeof a->records);
        freeSources -= count;
    }
    Tl_LeaveLock();
    if (code != 0)
        return Tl_Audio3DResult(code);
    EnableRecord record{0, 0};
    // The node is asked first, and the enable record is sent only if the query fails or reports it
    // off.
    if (ZapApiCall([&] { return zap_Get3D(a->node, &record); }) != 0 || !record.enabled) {
        record = EnableRecord{0, 1};
        if (ZapApiCall([&] { return zap_Set3D(a->node, &record); }) != 0)
            return Tl_Audio3DResult(kCodeOther);
    }
    return 0;
}

int32_t Audio3D_Disable(TlHandle handle)
{
    if (!handle)
        return -2;
    auto* a = static_cast<TlAudio3D*>(handle);
    if (!a->enabled)
        return 0;
    plat::CriticalSectionLock hold(a->lock);
    if (PlayerPlaying(a))
        return Tl_Audio3DResult(kCodeCondition);
    // Done while the node is still enabled, before the slot is cleared and the node switched off.
    Centre(a);
    if (a->player) {
        const uint8_t slot = Tl_PlayerSlot(a->player);
        int32_t status = 0;
        // A slot with a status above 1 is cleared and waited for until it is back at 1; only then
        // is the player's state set to 2.
        if (ZapApiCall([&] { return zap_Status(slot, &status); }) == 0 && status > 1) {
            if (ZapApiCall([&] { return zap_Clear(slot); }) != 0)
                return Tl_Audio3DResult(kCodeOther);
            (void)Tl_PlayerWaitSlotStatus(a->player, 1);
            Tl_PlayerSetState(a->player, 2);
        }
    }
    EnableRecord record{0, 0};
    (void)ZapApiCall([&] { return zap_Get3D(a->node, &record); });
    if (!record.enabled)
        return 0;
    record = EnableRecord{0, 0};
    if (ZapApiCall([&] { return zap_Set3D(a->node, &record); }) != 0)
        return Tl_Audio3DResult(kCodeOther);
    Tl_EnterLock();
    int32_t code = kCodeReturn;
    // Guards the pool's total: 3 held and 4 free make 7 and pass, while a larger sum changes
    // nothing and gives code 5.
    if (a->sources + freeSources <= kPoolSources) {
        freeSources += a->sources;
        a->sources = 0;
        a->enabled = false;
        code = 0;
    }
    Tl_LeaveLock();
    return Tl_Audio3DResult(code);
}

// Has no success result: -14 while the player is playing, otherwise -3.
int32_t Audio3D_Reserved(TlHandle handle, int32_t, int32_t)
{
    if (!handle)
        return -2;
    auto* a = static_cast<TlAudio3D*>(handle);
    return Tl_Audio3DResult(PlayerPlaying(a) ? kCodeCondition : kCodeParameter);
}

int32_t Audio3D_SetCallback(TlHandle handle, const void* record)
{
    if (!handle)
        return -2;
    auto* a = static_cast<TlAudio3D*>(handle);
    if (record && SizeWord(record) != kRecordSize)
        return Tl_Audio3DResult(kCodeParameter);
    plat::CriticalSectionLock hold(a->lock);
    if (!record) {
        a->callback = nullptr;
        a->user = 0;
    } else {
        // The callback starts at byte 8 and the user value follows one pointer later, at byte 16
        // with 8-byte pointers. The size word of 12 is therefore a fixed tag, not the record's
        // length. A null record removes the callback.
        std::memcpy(&a->callback, static_cast<const uint8_t*>(record) + 8, sizeof a->callback);
        std::memcpy(&a->user, static_cast<const uint8_t*>(record) + 8 + sizeof a->callback, sizeof a->user);
    }
    // The event handler reads the table under the command-layer mutex.
    if (a->node)
        ZapApiCall([&] { nodeCallbacks[a->node] = NodeCallback{reinterpret_cast<Audio3DCallback>(a->callback), a->user}; });
    return 0;
}

int32_t Audio3D_SetPosition(TlHandle handle, const void* record)
{
    if (!handle)
        return -2;
    auto* a = static_cast<TlAudio3D*>(handle);
    if (!record || SizeWord(record) != kSetRecordSize)
        return Tl_Audio3DResult(kCodeParameter);
    int32_t mode;
    std::memcpy(&mode, static_cast<const uint8_t*>(record) + 4, 4);
    // Tested before the enabled check, so an object whose player does not route 3D accepts a
    // position with 0 even when disabled, and its mode is not examined.
    if (a->player && !Tl_PlayerRouting3D(a->player))
        return 0;
    if (!a->enabled)
        return Tl_Audio3DResult(kCodeCondition);
    if (a->kind == 1)
        return 0;
    if (mode < 0 || mode > 2)
        return Tl_Audio3DResult(kCodeUnsupported);
    plat::CriticalSectionLock hold(a->lock);
    return Tl_Audio3DResult(SendPosition(a, PositionOf(static_cast<const uint8_t*>(record))));
}

int32_t Audio3D_GetPosition(TlHandle handle, void* record)
{
    if (!handle)
        return -2;
    auto* a = static_cast<TlAudio3D*>(handle);
    if (!record || SizeWord(record) != kGetRecordSize)
        return Tl_Audio3DResult(kCodeParameter);
    if (!a->enabled)
        return Tl_Audio3DResult(kCodeCondition);
    plat::CriticalSectionLock hold(a->lock);
    // Type 5 asks the node for its position record.
    NodePosition position{5, 0, 0, 0, 0, 0, {0, 0, 0}, 0};
    if (ZapApiCall([&] { return zap_Get3D(a->node, &position); }) != 0)
        return Tl_Audio3DResult(kCodeCondition);
    int32_t form;
    double v[3];
    if (position.mode) {
        form = 1;
        v[0] = position.x, v[1] = position.y, v[2] = position.z;
    } else {
        form = 0;
        // Same order as a caller's polar record, with the two angles first. The last value is read
        // as unsigned, 0 to 65535.
        v[0] = position.y, v[1] = position.z, v[2] = uint16_t(position.x);
    }
    // Form at byte 4 and doubles from byte 8 fill the 32 bytes; in the record for setting, the
    // doubles start at 16.
    std::memcpy(static_cast<uint8_t*>(record) + 4, &form, 4);
    std::memcpy(static_cast<uint8_t*>(record) + 8, v, sizeof v);
    return 0;
}

int32_t Audio3D_GetUsedSources() { return kPoolSources - freeSources; }
int32_t Audio3D_GetFreeSources() { return freeSources; }
int32_t Audio3D_IsEnabled(TlHandle handle) { return handle ? static_cast<TlAudio3D*>(handle)->enabled : 0; }

// Tl_Attach registers this as the node event handler. Types 0, 1 and 3 only update the last
// status; 5 to 8 all reach the node's callback with the same code 1, so it cannot tell them apart.
void Audio3D_NodeEvent(int32_t type, int32_t node)
{
    switch (type) {
    case 0: lastStatus = 208; break;
    case 1: lastStatus = 209; break;
    case 3: lastStatus = 210; break;
    case 5:
    case 6:
    case 7:
    case 8:
        if (node >= 0 && node < 256 && nodeCallbacks[node].callback)
            nodeCallbacks[node].callback(kCallbackCode, nodeCallbacks[node].user);
        break;
    default: break;
    }
}

int32_t Audio3D_LastStatus() { return lastStatus; }

uint8_t Tl_Audio3DNode(const TlAudio3D* a) { return a ? a->node : 0; }
int32_t Tl_Audio3DKind(const TlAudio3D* a) { return a ? a->kind : 0; }
int32_t Tl_Audio3DSources(const TlAudio3D* a) { return a ? a->sources : 0; }
void Tl_Audio3DSetPlayer(TlAudio3D* a, TlPlayer* player)
{
    if (a)
        a->player = player;
}
// A disabled object has 0 sources, so this enables it without drawing from the pool, using its
// last kind, or 2 if it was never enabled.
void Tl_Audio3DEnableStored(TlAudio3D* a)
{
    if (a && !a->enabled)
        (void)Audio3D_Enable(a, a->kind, a->sources);
}

// Converts without an object or node, and checks neither null nor the size word, so the caller
// must pass a complete record.
Tl3DPosition Tl_Audio3DPositionOf(const void* record)
{
    const NodePosition p = PositionOf(static_cast<const uint8_t*>(record));
    return Tl3DPosition{p.x, p.y, p.z, p.extra};
}
