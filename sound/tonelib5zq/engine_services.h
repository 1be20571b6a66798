// Melody engine services: the configuration record, timing sources, driver
// shims, the timer, device, resource and output-stage kinds, and the
// message senders.
#pragma once

#include <cstdint>

#include "sound/tonelib5zq/engine.h"

struct EngineCountEntry {
    uint8_t kind;
    uint8_t count;
};

struct EngineConfiguration {
    uint8_t deviceClass;
    struct {
        int32_t state;  // 2 when there is no device
        int32_t words[4];
    } device;
    EngineCountEntry counts[20];  // ended by kind 0
    int32_t level;
    bool threeD;
    int32_t threeDSources;
    int32_t statistics[5];
    int32_t timeSource;      // 1 stepped counter, 2 and 3 the millisecond timer, other: time of day
    uint32_t counter;        // the stepped counter, tenths of milliseconds
    uint32_t counterStep;
    int32_t interval;        // the engine's timer interval setting (0: counting timers)
    int32_t tickLength;      // tenths of milliseconds per timer count
    int32_t defaultPeriod;   // tenths of milliseconds
    int32_t tickPeriod;      // the engine tick period in ms (0: stopped)
    bool refuseAllocation;
    bool interruptsEnabled;
};

EngineConfiguration& Engine_Configuration();
void EngineConfig_Reset();
int32_t EngineConfig_Query(int32_t id, void* payload);
int32_t EngineConfig_Count(int32_t kind);

// The current time in tenths of milliseconds by the configured source.
uint32_t EngineServices_Now();
// The engine's interrupt handler (event 19 of the device).
void EngineServices_Interrupt();
// Driver shims: each answers 0 (allocation: none when refused).
void* EngineShim_Allocate(uint32_t size);
int32_t EngineShim_Read(uint32_t reg, uint8_t* value);
int32_t EngineShim_Write(uint32_t reg, uint8_t value);
int32_t EngineShim_WritePort(uint32_t reg, const uint8_t* data, uint32_t length);
int32_t EngineShim_WritePortAt(uint32_t reg, uint32_t address, const uint8_t* data, uint32_t length);

// Timer component (kind 11).
struct TimerComponent {
    ComponentInstance* instance;
    bool running;
    bool timeBased;
    bool armed;
    uint16_t start;
    uint32_t current;
    uint32_t target;
    uint32_t period;
    uint32_t defaultStep;
    uint32_t defaultValue;
    uint16_t lastTick;
};
const KindDescriptor* Timer_Descriptor();
void Timer_Configure(TimerComponent& timer, int32_t interval);
void Timer_Disarm(TimerComponent& timer);
int32_t Timer_Due(TimerComponent& timer);
void Timer_Start(TimerComponent& timer, int32_t period);
uint16_t Timer_Schedule(TimerComponent& timer, uint32_t delayMs, NotifyCallback callback, ComponentInstance* owner,
                        intptr_t value);
// Removes the owner's entries of one value, or all its entries of one callback.
void Timer_Cancel(TimerComponent& timer, ComponentInstance* owner, intptr_t value);
void Timer_CancelAll(TimerComponent& timer, ComponentInstance* owner, NotifyCallback callback);
void Timer_Tick();
void Timer_Run(TimerComponent& timer);
void Timer_Stop(TimerComponent& timer);

// Device component (kind 12).
struct DeviceComponent {
    ComponentInstance* instance;
    bool active;
};
const KindDescriptor* Device_Descriptor();
bool Device_Active();
// The command layer's hook for the device's notices 17 (active) and 18 (held).
void Device_SetListener(void (*listener)(int32_t code));
void Device_Switch(bool on);

// Resource kind (kind 1) and output stage (kind 7).
const KindDescriptor* Resource_Descriptor();
const KindDescriptor* OutputStage_Descriptor();
void OutputStage_Convert(const int16_t* coefficients, const int16_t* divisors, uint8_t* out);

// The resource kind's 3D slots: the last free one of the type, or -1.
int32_t Resource_Take3DSlot(int32_t type, ComponentInstance* owner);
void Resource_Release3DSlot(int32_t slot);
int32_t Resource_3DSlotsInUse();

struct VoiceSetRequest {
    int32_t channels;
    ComponentInstance* owner;  // its "closed" event frees the slot
    int32_t slot;              // out
    int32_t blockSize;         // out
};

struct LeaseRequest {
    uint32_t time;
    intptr_t owner;
    intptr_t holder;
    uint32_t amount;
};

// Message senders, one per message of the resource kind, then the player
// and 3D operations. A player operation that
// completes later fires the player's own event: `completion` is subscribed
// first, so it cannot miss one that completes at once.
int32_t Send_RunningPlayer(bool starts);
int32_t Send_TakeVoiceSet(VoiceSetRequest& request);
int32_t Send_Lease(LeaseRequest& request);
int32_t Send_ReleaseLease(LeaseRequest& request);
int32_t Send_Reserve(intptr_t word);
int32_t Send_DropReservation();
int32_t Send_Reservation();
int32_t Send_PlayerOperation(ComponentInstance* player, int32_t index, void* payload, SubscriptionPayload* completion);
int32_t Send_3DOperation(ComponentInstance* handler, int32_t index, void* payload);
int32_t Send_DeviceSwitch(int32_t on);
