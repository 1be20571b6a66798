// Melody engine: the timer (kind 11), with software timers in tenths of
// milliseconds fired from the engine tick, and the device (kind 12), which
// switches the tone generator between active and held in reset.
#include "sound/tonelib5zq/engine_3d.h"
#include "sound/tonelib5zq/engine_services.h"
#include "sound/tonelib5zq/zap_register.h"

namespace {

constexpr uint16_t kDelayLimit = 0xFFFE;
constexpr uint16_t kDelayOverflow = 0xFFFF;
constexpr int32_t kMessageActive = 17;
constexpr int32_t kMessageHeld = 18;
constexpr int32_t kMessageSwitchedOn = 16;

// The time base's last reading, process-wide.
uint16_t timeBase;
// Told of the device's own notices 17 and 18, not of broadcasts.
void (*deviceListener)(int32_t code);

// The clock is cut to its low 16 bits, so a reading wraps after 65536 tenths of a millisecond,
// about 6.5 seconds. Intervals must be taken as a uint16_t difference, which stays right across
// one wrap: base 65530 and reading 20 give 26.
uint16_t Reading() { return uint16_t(EngineServices_Now()); }

TimerComponent* TheTimer() { return static_cast<TimerComponent*>(Component_DataOfKind(11)); }
DeviceComponent* TheDevice() { return static_cast<DeviceComponent*>(Component_DataOfKind(12)); }

// Arms the timer with its default interval, since interval 0 makes Timer_Configure take
// defaultValue. Timer_Start uses it both as a direct call and as the callback of a timed event,
// hence the event callback's signature.
void TimerMessage0(void* data, intptr_t)
{
    if (auto* timer = static_cast<TimerComponent*>(data))
        Timer_Configure(*timer, 0);
}

void TimerInitialise(void* data, ComponentInstance* instance)
{
    auto& timer = *static_cast<TimerComponent*>(data);
    timer = TimerComponent{};
    timer.instance = instance;
    timer.defaultStep = 50;
    timer.defaultValue = 100;
    timer.lastTick = Reading();
    timeBase = timer.lastTick;
}

int32_t TimerOpen(void* data, void*)
{
    auto& timer = *static_cast<TimerComponent*>(data);
    // Running, then stopped again: the first timer starts it.
    timer.running = true;
    // Timer_Stop also sets the tick period to 0, unless timed entries are already subscribed.
    Timer_Stop(timer);
    return 1;
}

// Device_Switch broadcasts code 17 on its way to holding the chip. The subscriptions have to go
// first, because Timer_Stop does nothing while a timed entry remains.
void TimerNotify(void* data, int32_t code, int32_t)
{
    auto& timer = *static_cast<TimerComponent*>(data);
    if (code != kMessageActive)
        return;
    Component_ClearEvent(timer.instance, kEventTimed);
    Component_ClearEvent(timer.instance, 0);
    Timer_Stop(timer);
}

void DeviceInitialise(void* data, ComponentInstance* instance)
{
    auto& device = *static_cast<DeviceComponent*>(data);
    // The active flag outlives initialisation, because DeviceOpen reads it to decide whether the
    // chip must be put into reset.
    const bool active = device.active;
    device.instance = instance;
    device.active = active;
}

void DeviceNotifyInstance(int32_t code)
{
    DeviceComponent* device = TheDevice();
    if (device && device->instance && device->instance->descriptor->notify)
        device->instance->descriptor->notify(device->instance->data, code, 0);
    if (deviceListener)
        deviceListener(code);
}

int32_t DeviceOpen(void* data, void*)
{
    auto& device = *static_cast<DeviceComponent*>(data);
    if (device.active) {
        zap_HoldReset();
        DeviceNotifyInstance(kMessageHeld);
    }
    return 1;
}

// Operation 0 is the one accepted; its payload points to an int32_t, and any nonzero value
// switches the device on.
int32_t DeviceHandler(void*, int32_t index, void* payload)
{
    if (index != 0 || !payload)
        return 0;
    Device_Switch(*static_cast<int32_t*>(payload) != 0);
    return 1;
}

constexpr KindDescriptor kTimerDescriptor = {
    .kind = 11,
    .handler = [](void*, int32_t, void*) { return 0; },
    .dataSize = sizeof(TimerComponent),
    .eventMap = "\x1D\x00\x00\x01\x0B\x02  ",
    .initialise = TimerInitialise,
    .open = TimerOpen,
    .notify = TimerNotify,
};

constexpr KindDescriptor kDeviceDescriptor = {
    .kind = 12,
    .handler = DeviceHandler,
    .dataSize = sizeof(DeviceComponent),
    .eventMap = "\x13\x00\x0B\x01  ",
    .initialise = DeviceInitialise,
    .open = DeviceOpen,
};

}  // namespace

const KindDescriptor* Timer_Descriptor() { return &kTimerDescriptor; }
const KindDescriptor* Device_Descriptor() { return &kDeviceDescriptor; }

void Timer_Configure(TimerComponent& timer, int32_t interval)
{
    const EngineConfiguration& c = Engine_Configuration();
    timer.timeBased = c.interval != 0;
    // The divisor is at least 1, so an unset tick length cannot divide by zero.
    const int32_t length = c.tickLength > 0 ? c.tickLength : 1;
    const int32_t wanted = interval ? interval : int32_t(timer.defaultValue);
    // Converts tenths of milliseconds to timer counts, rounding down but to no less than one. The
    // default 100 with a tick length of 20 gives 5 counts; an interval of 5 would give 0 and
    // becomes 1.
    timer.target = uint32_t(wanted / length > 0 ? wanted / length : 1);
    timer.current = 0;
    timer.armed = true;
    if (timer.timeBased)
        timer.start = Reading();
}

void Timer_Disarm(TimerComponent& timer) { timer.armed = false; }

// Polls the timer without disarming it; the caller uses Timer_Disarm or Timer_Configure to end or
// restart the wait. In counting mode each call is itself one count, so a target of 5 is due on the
// fifth call and extra polling shortens the wait.
int32_t Timer_Due(TimerComponent& timer)
{
    if (!timer.armed)
        return 0;
    if (timer.timeBased) {
        const uint16_t elapsed = uint16_t(Reading() - timer.start);
        return elapsed >= timer.target * uint32_t(Engine_Configuration().tickLength) ? 1 : 0;
    }
    return ++timer.current >= timer.target ? 1 : 0;
}

void Timer_Start(TimerComponent& timer, int32_t period)
{
    const uint32_t p = period ? uint32_t(period) : uint32_t(Engine_Configuration().defaultPeriod);
    // With neither a period nor a configured default there is nothing to wait for, so the timer is
    // armed at once instead of through a timed event.
    if (p == 0) {
        TimerMessage0(&timer, 0);
        return;
    }
    SubscriptionPayload payload{timer.instance, 0, int32_t(p), kEventTimed, 0, TimerMessage0};
    Component_Subscribe(timer.instance, payload);
    Timer_Run(timer);
}

uint16_t Timer_Schedule(TimerComponent& timer, uint32_t delayMs, NotifyCallback callback, ComponentInstance* owner,
                        intptr_t value)
{
    uint32_t delay = delayMs * 10;
    // The next tick reports the time since timeBase, which includes time that passed before this
    // call. Adding that part keeps the full delay: 20 ms asked for 35 tenths after the base
    // becomes 200 + 35 = 235.
    if (timer.running)
        delay += uint16_t(Reading() - timeBase);
    // Entries are 16 bits wide. A delay of 7000 ms is 70000 tenths, over the limit, and is stored
    // as 0xFFFF.
    const uint16_t entry = delay > kDelayLimit ? kDelayOverflow : uint16_t(delay);
    SubscriptionPayload payload{owner, value, entry, kEventTimed, 0, callback};
    Component_Subscribe(timer.instance, payload);
    Timer_Run(timer);
    return entry;
}

void Timer_Cancel(TimerComponent& timer, ComponentInstance* owner, intptr_t value)
{
    Component_UnsubscribeUser(timer.instance, kEventTimed, owner, value);
    Timer_Stop(timer);
}

void Timer_CancelAll(TimerComponent& timer, ComponentInstance* owner, NotifyCallback callback)
{
    SubscriptionPayload payload{owner, 0, 0, kEventTimed, 0, callback};
    // Repeats until no matching entry is left, as the same owner and callback may be subscribed
    // several times.
    while (Component_Unsubscribe(timer.instance, payload))
        continue;
    Timer_Stop(timer);
}

void Timer_Tick()
{
    TimerComponent* timer = TheTimer();
    if (!timer || !timer->instance)
        return;
    const uint16_t now = Reading();
    const uint16_t elapsed = uint16_t(now - timeBase);
    // A running timer with no elapsed time takes neither branch: the base stays put and the time
    // goes on adding up until the next tick.
    if (timer->running && elapsed != 0) {
        Component_Fire(timer->instance, kEventTimed, elapsed);
        timeBase = Reading();
    } else if (!timer->running) {
        timeBase = now;
    }
    // Callbacks may have used up the last entry, so the tick ends by checking whether it is still
    // needed.
    Timer_Stop(*timer);
}

void Timer_Run(TimerComponent& timer)
{
    // A timer already running keeps its base, because pending entries are counted from it.
    if (timer.running)
        return;
    timeBase = Reading();
    Engine_Configuration().tickPeriod = 10;
    timer.running = true;
}

// A request, not a command: the tick goes on while any timed entry is subscribed, so callers can
// use this after every removal.
void Timer_Stop(TimerComponent& timer)
{
    if (Component_HasSubscribers(timer.instance, kEventTimed))
        return;
    timer.running = false;
    Engine_Configuration().tickPeriod = 0;
}

void Device_SetListener(void (*listener)(int32_t code)) { deviceListener = listener; }

bool Device_Active()
{
    const DeviceComponent* device = TheDevice();
    return device && device->active;
}

// Runs the whole sequence even when the device is already in the wanted state.
void Device_Switch(bool on)
{
    DeviceComponent* device = TheDevice();
    if (!device)
        return;
    if (on) {
        // The flag is set before the notice, so a listener that asks Device_Active gets true. The
        // broadcast of 16 comes last, once the chip and the 3D unit have been reset.
        device->active = true;
        DeviceNotifyInstance(kMessageActive);
        zap_ChipReset();
        // The reset cleared the 3D unit under any source still placed.
        ThreeD_Reinitialise();
        Component_NotifyTree(nullptr, kMessageSwitchedOn, 0);
    } else {
        // Components hear of the switch while the device still counts as active and the chip is
        // not yet held; the listener's 18 follows when both have changed.
        Component_NotifyTree(nullptr, kMessageActive, 0);
        device->active = false;
        zap_HoldReset();
        DeviceNotifyInstance(kMessageHeld);
    }
}
