// Melody engine services: the configuration record and its queries, the
// timing sources, the driver shims, the resource kind (1), the output stage
// (7) and the message senders.
#include "sound/tonelib5zq/engine_services.h"

#include <cstring>
#include <ctime>

#include "platform/sys/time.h"
#include "sound/tonelib5zq/engine_graph.h"
#include "sound/tonelib5zq/zap_pool.h"
#include "sound/tonelib5zq/zap_register.h"

namespace {

// Holds the shared configuration record and two kind handlers that read it: one shares out slots
// and leases, the other converts output coefficients and sends them to the device. The Send_
// functions turn a call into a message number and a payload, and the handler's index switch does
// the work and gives the result. Resource slots are laid out from the configuration when the
// instance is initialised, so the counts must be filled in before that. Changing them later
// doesn't resize the slots.
EngineConfiguration configuration;

constexpr int32_t kMaxPlayers = 9;
constexpr int32_t kMaxHandlers = 4;
constexpr int32_t kMax3D = 8;

struct PlayerSlot {
    bool inUse;
    ComponentInstance* owner;
    int32_t index;
};

// `age` counts the allocations that went to other slots since this one was last taken, and stops
// at 255. `blockSize` is fixed when the instance is initialised.
struct SequencerSlot {
    bool inUse;
    ComponentInstance* owner;
    int32_t index;
    int32_t blockSize;
    uint8_t age;
};

// `type` is a property of the slot and not of its user, so it has to survive a release.
struct ThreeDSlot {
    bool inUse;
    ComponentInstance* owner;
    int32_t index;
    int32_t type;
};

struct ResourceData {
    PlayerSlot players[kMaxPlayers];
    SequencerSlot sequencers[kMaxHandlers];
    ThreeDSlot threeD[kMax3D];
    int32_t threeDCount;
    int32_t runningPlayers;
    // `time` is when the lease was last granted, and `holder` is 0 while nobody holds it.
    struct {
        uint32_t time;
        intptr_t owner;
        intptr_t holder;
    } lease;
    uint32_t leaseDefault;
    intptr_t reservation;
};

struct Preset {
    int32_t identifier;
    int32_t type;
    int16_t coefficients[32];
};

// `active` indexes `presets`. `pending` is set when a preset is chosen while `nesting` is above 0,
// and its completion is then reported later.
struct OutputStageData {
    Preset presets[3];
    int32_t active;
    int32_t nesting;
    bool pending;
    bool busy;
    uint8_t deviceCoefficients[64];
    ComponentInstance* instance;
};

// Device data: the preset identifiers and the two divisor tables. The
// emulation ignores the coefficients; the identities and the rule matter.
constexpr int32_t kPresetIds[3] = {1, 2, 3};
constexpr int16_t kDivisorsA[32] = {1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2,
                                    1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 2, 2, 2, 2};
constexpr int16_t kDivisorsB[32] = {2, 2, 2, 2, 4, 4, 4, 4, 2, 2, 2, 2, 4, 4, 4, 4,
                                    2, 2, 2, 2, 4, 4, 4, 4, 2, 2, 2, 2, 4, 4, 4, 4};

int32_t BlockSize(int32_t slot, int32_t handlers)
{
    // The first slot gets the larger block, and more handlers mean smaller blocks. Four handlers
    // give 16, 8, 8, 8; one handler gives 32, 16, 16, 16. With threeD set the sizes double.
    int32_t size = slot == 0 ? (handlers < 2 ? 32 : 16) : (handlers < 4 ? 16 : 8);
    return configuration.threeD ? size * 2 : size;
}

void ResourceInitialise(void* data, ComponentInstance*)
{
    auto& r = *static_cast<ResourceData*>(data);
    // Clears the whole record byte by byte, so its members must stay plain data without
    // constructors of their own.
    std::memset(&r, 0, sizeof r);
    // A count of 0 means not configured and falls back to the default. The handler count only
    // changes block sizes, as all four slots are set up either way.
    const int32_t handlers = EngineConfig_Count(3) ? EngineConfig_Count(3) : kMaxHandlers;
    for (int32_t i = 0; i < kMaxHandlers; ++i)
        r.sequencers[i] = SequencerSlot{false, nullptr, i, BlockSize(i, handlers), 0};
    const int32_t streams = EngineConfig_Count(4) ? EngineConfig_Count(4) : 4;
    const int32_t threeD = EngineConfig_Count(8) ? EngineConfig_Count(8) : kMax3D;
    // The smaller of the two counts wins. With nothing configured that is 4 streams against 8, so
    // 4 slots.
    r.threeDCount = streams < threeD ? streams : threeD;
    // Keeps the loops that run to threeDCount inside the array.
    if (r.threeDCount > kMax3D)
        r.threeDCount = kMax3D;
    // Slot 0 alone gets type 1, so a request for type 1 has a single candidate.
    for (int32_t i = 0; i < r.threeDCount; ++i)
        r.threeD[i] = ThreeDSlot{false, nullptr, i, i == 0 ? 1 : 0};
    r.leaseDefault = uint32_t(configuration.defaultPeriod);
}

// Takes the least-recently used free sequencer slot whose block is large
// enough; every allocation ages the other slots.
int32_t TakeSequencerSlot(ResourceData& r, int32_t size, ComponentInstance* owner)
{
    // A block of 64 exists only as a doubled 32, so the request can't be met without threeD.
    if (size == 64 && !configuration.threeD)
        return -1;
    int32_t chosen = -1;
    // The strict comparison lets the lowest index win among equal ages, so the first request after
    // initialisation that fits slot 0 gets slot 0.
    for (int32_t i = 0; i < kMaxHandlers; ++i)
        if (!r.sequencers[i].inUse && r.sequencers[i].blockSize >= size &&
            (chosen < 0 || r.sequencers[i].age > r.sequencers[chosen].age))
            chosen = i;
    if (chosen < 0)
        return -1;
    // Stopping at 255 matters: a wrap to 0 would make the longest unused slot look like the
    // newest.
    for (int32_t i = 0; i < kMaxHandlers; ++i)
        if (i != chosen && r.sequencers[i].age < 255)
            ++r.sequencers[i].age;
    r.sequencers[chosen].inUse = true;
    r.sequencers[chosen].owner = owner;
    r.sequencers[chosen].age = 0;
    return chosen;
}

// The owner's "closed" event gives its block back, so a handler that closes
// without releasing cannot keep a sequencer slot taken.
void VoiceSetOwnerClosed(void* data, intptr_t slot)
{
    // The subscription is made with flag 0, so Component_Fire passes the resource instance's data
    // here, and the user value is the slot number.
    auto& r = *static_cast<ResourceData*>(data);
    if (slot >= 0 && slot < kMaxHandlers) {
        r.sequencers[slot].inUse = false;
        r.sequencers[slot].owner = nullptr;
    }
}

ResourceData* TheResources() { return static_cast<ResourceData*>(Component_DataOfKind(1)); }

int32_t ResourceHandler(void* data, int32_t index, void* payload)
{
    auto& r = *static_cast<ResourceData*>(data);
    switch (index) {
    case 0: {
        // A null payload or a value other than 1 counts as a stop.
        const bool up = payload && *static_cast<int32_t*>(payload) == 1;
        if (up) {
            // The device is switched only at the edges. Two starts and two stops take the count
            // through 1, 2, 1, 0, and the switch goes on at the first step and off at the last.
            if (r.runningPlayers++ == 0)
                Send_DeviceSwitch(1);
        } else if (r.runningPlayers > 0 && --r.runningPlayers == 0) {
            Send_DeviceSwitch(0);
        }
        return r.runningPlayers;
    }
    case 1: {
        auto* request = static_cast<VoiceSetRequest*>(payload);
        if (!request)
            return 0;
        int32_t size = 8;
        // Rounds the channel count up to 8, 16, 32 or 64, so 20 channels ask for 32. More than 64
        // still asks for 64.
        while (size < request->channels && size < 64)
            size *= 2;
        request->slot = TakeSequencerSlot(r, size, request->owner);
        if (request->slot < 0)
            return 0;
        // The block may be larger than the request, so the caller is told the real size.
        request->blockSize = r.sequencers[request->slot].blockSize;
        if (request->owner) {
            SubscriptionPayload closed{Component_Find(1, 0), request->slot, 0, kEventClosed, 0, VoiceSetOwnerClosed};
            Component_Subscribe(request->owner, closed);
        }
        return 1;
    }
    case 2: {
        auto* request = static_cast<LeaseRequest*>(payload);
        // The caller must name the current holder, and at least `amount` must have passed since
        // the last grant. A lease granted at 1000 with an amount of 100 is refused at 1099 and
        // given at 1100.
        if (!request || r.lease.holder != request->holder || request->time - r.lease.time < request->amount)
            return 0;
        r.lease = {request->time, request->owner, request->owner};
        return 1;
    }
    case 3: {
        auto* request = static_cast<LeaseRequest*>(payload);
        if (!request || r.lease.holder != request->owner)
            return 0;
        // `time` is left alone, so the next request is still measured from the last grant and not
        // from the release.
        r.lease.holder = 0;
        return 1;
    }
    case 4:
        // 0 marks the reservation as free, so a second one is refused until index 5 drops the
        // first.
        if (r.reservation != 0 || !payload)
            return 0;
        r.reservation = *static_cast<intptr_t*>(payload);
        return 1;
    case 5: r.reservation = 0; return 1;
    case 6: return int32_t(r.reservation);
    default: return 0;
    }
}

uint32_t ResourceArena(int32_t players)
{
    const int32_t handlers = kMaxHandlers;
    const int32_t threeD = 4 < kMax3D ? 4 : kMax3D;
    // For two players this adds up to 72 + 224 + 96 + 8 + 168 = 568.
    return uint32_t(36 * players + 56 * handlers + 24 * threeD + 8 + 3 * 56);
}

void OutputInitialise(void* data, ComponentInstance* instance)
{
    auto& o = *static_cast<OutputStageData*>(data);
    std::memset(&o, 0, sizeof o);
    for (int32_t i = 0; i < 3; ++i)
        o.presets[i] = Preset{kPresetIds[i], 1, {}};
    o.instance = instance;
}

void ApplyPreset(OutputStageData& o)
{
    // The second device word picks the divisor table. Table B has twice the divisors of table A,
    // so the same preset comes out at about half the size.
    const int16_t* divisors = configuration.device.words[1] ? kDivisorsB : kDivisorsA;
    OutputStage_Convert(o.presets[o.active].coefficients, divisors, o.deviceCoefficients);
    zap_DeviceControl(2, 0, o.deviceCoefficients, int32_t(sizeof o.deviceCoefficients));
}

bool PresetAllowed(int32_t type)
{
    // Class 0 takes type 1, class 1 takes types 1 and 2, and other classes take none.
    return configuration.deviceClass == 0 ? type == 1 : configuration.deviceClass == 1 ? (type == 1 || type == 2) : false;
}

int32_t OutputHandler(void* data, int32_t index, void* payload)
{
    auto& o = *static_cast<OutputStageData*>(data);
    switch (index) {
    case 16:
        ApplyPreset(o);
        Graph_OperationDone(o.instance);
        return 1;
    case 17:
        if (o.pending) {
            // Cleared before the event fires, so a preset chosen from inside a callback can set it
            // again without losing it.
            o.pending = false;
            Component_Fire(o.instance, 20, -2);
            Graph_OperationDone(o.instance);
        }
        return 1;
    case 24: ++o.nesting; return 1;
    case 25:
        // An unmatched leave is ignored, as a negative depth would make index 80 treat every
        // choice as nested.
        if (o.nesting > 0)
            --o.nesting;
        return 1;
    case 80: {
        if (!payload)
            return 0;
        const int32_t identifier = *static_cast<int32_t*>(payload);
        for (int32_t i = 0; i < 3; ++i)
            if (o.presets[i].identifier == identifier && PresetAllowed(o.presets[i].type)) {
                o.active = i;
                // Outside any nesting the preset goes to the device at once. Inside, only `active`
                // changes: the tree is told the identifier, index 16 sends the coefficients, and
                // index 17 reports completion.
                if (o.nesting == 0) {
                    ApplyPreset(o);
                    Graph_OperationDone(o.instance);
                } else {
                    o.pending = true;
                    Component_NotifyTree(o.instance, 128, identifier);
                }
                return 1;
            }
        return 0;
    }
    default: return 0;
    }
}

// Opens without an argument or with the value 3, and refuses anything else.
int32_t OutputOpen(void*, void* argument) { return !argument || *static_cast<int32_t*>(argument) == 3 ? 1 : 0; }

constexpr KindDescriptor kResourceDescriptor = {
    .kind = 1,
    .handler = ResourceHandler,
    .dataSize = sizeof(ResourceData),
    .eventMap = "\x04\x00\x07\x00\x0B\x00  ",
    .arenaData = ResourceArena,
    .initialise = ResourceInitialise,
};

constexpr KindDescriptor kOutputDescriptor = {
    .kind = 7,
    .handler = OutputHandler,
    .dataSize = sizeof(OutputStageData),
    .eventMap = "\x0B\x00\x14\x01  ",
    .initialise = OutputInitialise,
    .open = OutputOpen,
};

void RaiseInterruptEvent(void*, int32_t eventClass, int32_t code, int32_t channel)
{
    // The class goes above the low byte of the code, so class 1 with code 2 is sent as 258.
    Component_NotifyTree(nullptr, eventClass << 8 | code, channel);
}

}  // namespace

EngineConfiguration& Engine_Configuration() { return configuration; }

void EngineConfig_Reset()
{
    // Members not set below go back to their initial values, so settings made before this call are
    // lost.
    configuration = EngineConfiguration{};
    configuration.device.state = 2;
    configuration.timeSource = 2;
    configuration.counterStep = 10;
    configuration.tickLength = 100;
    // ResourceInitialise copies this period, so a later change doesn't reach a resource instance
    // that already exists.
    configuration.defaultPeriod = 100;
    configuration.interruptsEnabled = true;
}

int32_t EngineConfig_Count(int32_t kind)
{
    for (const EngineCountEntry& entry : configuration.counts) {
        // An entry of kind 0 ends the table early, and among duplicates the first one counts. A
        // kind that isn't listed gives 0, which ResourceInitialise reads as "use the default".
        if (entry.kind == 0)
            break;
        if (entry.kind == kind)
            return entry.count;
    }
    return 0;
}

int32_t EngineConfig_Query(int32_t id, void* payload)
{
    if (id == 19)
        return configuration.device.state == 2 ? 2 : configuration.device.words[0];
    if (id == 20)
        return configuration.device.words[1];
    // For other ids the payload decides and the id isn't looked at. Types 3 to 7 read statistics 0
    // to 4, and a null payload gives 0.
    const int32_t type = payload ? *static_cast<int32_t*>(payload) : 0;
    if (type == 2)
        return configuration.threeD ? configuration.threeDSources : 0;
    if (type >= 3 && type <= 7)
        return configuration.statistics[type - 3];
    return 0;
}

uint32_t EngineServices_Now()
{
    switch (configuration.timeSource) {
    // This source moves on with each call, so even a caller that only looks at the time changes
    // what the next one sees.
    case 1: return configuration.counter += configuration.counterStep;
    case 2:
    case 3: return uint32_t(plat::TickCount()) * 10u;
    // time() counts seconds, so this gives 10000 units a second and wraps in 32 bits after about
    // five days. Callers should compare times by unsigned difference, as the lease test does.
    default: return uint32_t(std::time(nullptr)) * 10000u;
    }
}

void EngineServices_Interrupt()
{
    if (configuration.interruptsEnabled)
        zap_InterruptService(RaiseInterruptEvent, nullptr);
}

void* EngineShim_Allocate(uint32_t size) { return configuration.refuseAllocation ? nullptr : Zap_SystemAllocate(size); }

int32_t EngineShim_Read(uint32_t reg, uint8_t* value)
{
    // Without a place for the value the register isn't read at all, and the result is still 0.
    if (value)
        *value = zap_Read(reg);
    return 0;
}

int32_t EngineShim_Write(uint32_t reg, uint8_t value)
{
    zap_Write(reg, value);
    return 0;
}

int32_t EngineShim_WritePort(uint32_t reg, const uint8_t* data, uint32_t length)
{
    zap_WriteRun(reg, data, length);
    return 0;
}

int32_t EngineShim_WritePortAt(uint32_t reg, uint32_t address, const uint8_t* data, uint32_t length)
{
    // The address goes out ahead of the data, high byte first and through the same register:
    // 0x1234 is sent as 0x12, 0x34. Bits above the low sixteen are dropped.
    const uint8_t header[2] = {uint8_t(address >> 8), uint8_t(address)};
    zap_WriteRun(reg, header, 2);
    zap_WriteRun(reg, data, length);
    return 0;
}

const KindDescriptor* Resource_Descriptor() { return &kResourceDescriptor; }
const KindDescriptor* OutputStage_Descriptor() { return &kOutputDescriptor; }

void OutputStage_Convert(const int16_t* coefficients, const int16_t* divisors, uint8_t* out)
{
    for (int i = 0; i < 32; ++i) {
        // Sign-extend the 12-bit value before dividing.
        const int32_t v = int32_t(uint32_t(coefficients[i] & 0x0FFF) << 20) >> 20;
        // The division rounds toward zero, which a shift would not do for negative values: 0xFFD
        // is -3, and divided by 2 it gives -1. A divisor of 0 counts as 1.
        const int32_t c = v / (divisors[i] ? divisors[i] : 1);
        // Stored low byte first with the top four bits left clear, so -1 becomes 0xFF, 0x0F.
        out[2 * i] = uint8_t(c & 0xFF);
        out[2 * i + 1] = uint8_t((c >> 8) & 0x0F);
    }
}

int32_t Resource_Take3DSlot(int32_t type, ComponentInstance* owner)
{
    ResourceData* r = TheResources();
    if (!r)
        return -1;
    // Searches from the highest slot down and wants the exact type. -1 means there is no free slot
    // of that type or no resource instance.
    for (int32_t i = r->threeDCount - 1; i >= 0; --i)
        if (!r->threeD[i].inUse && r->threeD[i].type == type) {
            r->threeD[i].inUse = true;
            r->threeD[i].owner = owner;
            return i;
        }
    return -1;
}

void Resource_Release3DSlot(int32_t slot)
{
    ResourceData* r = TheResources();
    // An out-of-range slot, such as the -1 of a failed take, is ignored. The type is carried over
    // because Resource_Take3DSlot selects by it.
    if (r && slot >= 0 && slot < r->threeDCount)
        r->threeD[slot] = ThreeDSlot{false, nullptr, slot, r->threeD[slot].type};
}

int32_t Resource_3DSlotsInUse()
{
    const ResourceData* r = TheResources();
    int32_t used = 0;
    for (int32_t i = 0; r && i < r->threeDCount; ++i)
        used += r->threeD[i].inUse ? 1 : 0;
    return used;
}

namespace {

int32_t SendResource(int32_t index, void* payload)
{
    // Message numbers are (kind + 1) * 256 + index, so index 3 of kind 1 is 515.
    return Component_SendMessage(Component_Find(1, 0), (1 + 1) * 256 + index, payload);
}

}  // namespace

int32_t Send_RunningPlayer(bool starts)
{
    int32_t up = starts ? 1 : 0;
    return SendResource(0, &up);
}

// The handler writes the slot and block size into the caller's own request, so both can be read
// after a result of 1.
int32_t Send_TakeVoiceSet(VoiceSetRequest& request) { return SendResource(1, &request); }
int32_t Send_Lease(LeaseRequest& request) { return SendResource(2, &request); }
int32_t Send_ReleaseLease(LeaseRequest& request) { return SendResource(3, &request); }
int32_t Send_Reserve(intptr_t word) { return SendResource(4, &word); }
int32_t Send_DropReservation() { return SendResource(5, nullptr); }
int32_t Send_Reservation() { return SendResource(6, nullptr); }

int32_t Send_PlayerOperation(ComponentInstance* player, int32_t index, void* payload, SubscriptionPayload* completion)
{
    if (!player)
        return 0;
    // Subscribed before the message goes out, because a barrier with nothing to wait for completes
    // inside the send. If the subscription fails, the operation isn't started.
    if (completion && !Component_Subscribe(player, *completion))
        return 0;
    return Component_SendMessage(player, (2 + 1) * 256 + index, payload);
}

int32_t Send_3DOperation(ComponentInstance* handler, int32_t index, void* payload)
{
    return Component_SendMessage(handler, (8 + 1) * 256 + index, payload);
}

int32_t Send_DeviceSwitch(int32_t on)
{
    // Index 0 of kind 12 is message 3328. The payload points at the parameter, so it is valid only
    // until this call returns.
    return Component_SendMessage(Component_Find(12, 0), (12 + 1) * 256, &on);
}
