// Melody engine: the player kind. Every operation either reaches each child
// through a method slot or waits, as a barrier, on one event of every child;
// the barrier's completion tells the subtree and fires the player's own
// event of the same number to whoever waits on the player.
#include "sound/tonelib5zq/engine_player.h"

#include <cstring>

#include "sound/tonelib5zq/engine_services.h"

namespace {

// Fans a player operation out to the children of the node and reports back once they have
// finished. PlayerHandler picks the operation: EachChild just calls a method slot, while Barrier
// also leaves a one-shot BarrierStep subscription on a child event and lets CompleteBarrier decide
// whether a child is still outstanding. Closing works in a similar way through ChildClosed. The
// state sits in PlayerHandlerData, where `waiting` has one bit per event with an open barrier.
constexpr uint8_t kEventStopped = 7;
constexpr uint8_t kEventClearedOnClose = 4;
constexpr int32_t kCodeStopped = 32;
constexpr int32_t kCodeResumed = 24;
constexpr int32_t kCodeDone = 25;

PlayerHandlerData& Of(void* data) { return *static_cast<PlayerHandlerData*>(data); }

void EachChild(PlayerHandlerData& p, int32_t slot, void* payload)
{
    for (ComponentInstance* child = p.children; child;) {
        // A method may close the child and unlink it.
        ComponentInstance* next = child->nextSibling;
        Component_CallMethod(child, slot, payload);
        child = next;
    }
}

SubscriptionPayload Waiter(PlayerHandlerData& p, uint8_t event, NotifyCallback callback, intptr_t user)
{
    // Flag 1 makes Component_Fire pass the player instance rather than its data, which the
    // callbacks here rely on. It also makes Component_Unsubscribe compare the user value.
    return SubscriptionPayload{p.own, user, 0, event, 1, callback};
}

bool AnyChildWaitedOn(PlayerHandlerData& p, uint8_t event, NotifyCallback callback)
{
    // The user value 0 is a filler, as Component_IsSubscribed doesn't compare it. Barrier records
    // are found whatever code they carry.
    const SubscriptionPayload mine = Waiter(p, event, callback, 0);
    for (ComponentInstance* child = p.children; child; child = child->nextSibling)
        if (Component_IsSubscribed(child, mine))
            return true;
    return false;
}

// A barrier's user value: the event in the low byte, the notify code above.
intptr_t BarrierUser(uint8_t event, int32_t code) { return intptr_t(code) << 8 | event; }

void BarrierStep(void* target, intptr_t user);

void CompleteBarrier(PlayerHandlerData& p, uint8_t event, int32_t code)
{
    // The bit lets a barrier complete once, and a child counts as outstanding while its
    // BarrierStep record is still linked. Component_Fire unlinks a record before calling it, so
    // the child that is reporting no longer counts itself.
    if (!(p.waiting >> event & 1) || AnyChildWaitedOn(p, event, BarrierStep))
        return;
    // Cleared before anyone is told, so a callback that starts the same barrier again sets a fresh
    // bit that isn't wiped afterwards.
    p.waiting &= ~(1u << event);
    if (code)
        Component_NotifyTree(code == kCodeDone ? nullptr : p.own, code, 0);
    Component_Fire(p.own, event, -2);
}

void BarrierStep(void* target, intptr_t user)
{
    auto* own = static_cast<ComponentInstance*>(target);
    // Undoes BarrierUser: event 10 with code 25 travels as 6410, which splits into 6410 & 0xFF =
    // 10 and 6410 >> 8 = 25.
    CompleteBarrier(Of(own->data), uint8_t(user & 0xFF), int32_t(user >> 8));
}

// Children whose kind has no such event cannot hold the barrier up.
void Barrier(PlayerHandlerData& p, uint8_t event, int32_t slot, int32_t code, void* payload)
{
    p.waiting |= 1u << event;
    for (ComponentInstance* child = p.children; child;) {
        ComponentInstance* next = child->nextSibling;
        SubscriptionPayload waiter = Waiter(p, event, BarrierStep, BarrierUser(event, code));
        // Subscribed before the method is called, so that an event the child fires from inside the
        // method finds its record.
        Component_Subscribe(child, waiter);
        if (slot)
            Component_CallMethod(child, slot, payload);
        child = next;
    }
    // Completes at once when there are no children or none is left waiting, since no later event
    // would do it.
    CompleteBarrier(p, event, code);
}

int32_t HandlerBusy(PlayerHandlerData& p)
{
    // Too few free notification records counts as busy too, with its own answer 2, and is tested
    // before the children.
    if (p.own->notifications.freeCount < Component_KindRow(2)->reserve)
        return 2;
    // The marking pass runs over the whole list of children before the second loop reads the first
    // busy flag.
    for (ComponentInstance* child = p.children; child; child = child->nextSibling)
        Component_MarkTree(child);
    for (ComponentInstance* child = p.children; child; child = child->nextSibling)
        if (child->busy)
            return 1;
    return 0;
}

void PassThrough(void* target, intptr_t user)
{
    Component_Fire(static_cast<ComponentInstance*>(target), int32_t(user), -2);
}

// Index 10 to 12: the method slots past those the table names, each with
// a child event of its own.
struct FurtherStep {
    int32_t slot;
    uint8_t event;
};
constexpr FurtherStep kFurther[3] = {{24, 8}, {25, 9}, {15, 5}};

int32_t PlayerHandler(void* data, int32_t index, void* payload)
{
    PlayerHandlerData& p = Of(data);
    switch (index) {
    // Slot 0 means no method is called. The barrier only waits for the children's event 7.
    case 0: Barrier(p, kEventStopped, 0, kCodeStopped, payload); return 1;
    case 1:
        Component_NotifyTree(nullptr, kCodeResumed, 0);
        EachChild(p, 16, payload);
        return 1;
    case 2: Barrier(p, 10, 18, kCodeDone, payload); return 1;
    case 3: EachChild(p, 17, payload); return 1;
    case 4:
    case 5:
    // Indexes 4, 5 and 6 map to slots 19, 20 and 21.
    case 6: EachChild(p, 19 + index - 4, payload); return 1;
    case 7:
        EachChild(p, 22, payload);
        Component_Fire(p.own, 16, -2);
        return 1;
    case 8:
        for (ComponentInstance* child = p.children; child; child = child->nextSibling) {
            SubscriptionPayload relay = Waiter(p, 28, PassThrough, 28);
            // Removing the old relay first keeps a repeated call from stacking up duplicates,
            // which would fire the player's event 28 more than once.
            Component_Unsubscribe(child, relay);
            Component_Subscribe(child, relay);
        }
        return 1;
    case 9: Barrier(p, 6, 23, 0, payload); return 1;
    case 10:
    case 11:
    case 12: Barrier(p, kFurther[index - 10].event, kFurther[index - 10].slot, 0, payload); return 1;
    case 13: return Component_Handle(p.own);
    case 14: return Component_ChildBusy(p.own);
    case 15:
        for (ComponentInstance* child = p.children; child; child = child->nextSibling)
            if (child->busy)
                return 1;
        return 0;
    case 16: return HandlerBusy(p);
    case 17: p.pending = true; return 1;
    case 18: {
        const int32_t was = p.pending ? 1 : 0;
        // Reads the flag and clears it only when the payload points to a nonzero value. A null
        // payload just asks.
        if (payload && *static_cast<int32_t*>(payload) != 0)
            p.pending = false;
        return was;
    }
    case 19:
    case 20: Component_NotifyTree(p.own, index == 19 ? 48 : 49, 0); return 1;
    default: return 0;
    }
}

void PlayerSetHandle(uint16_t, void* data)
{
    PlayerHandlerData& p = Of(data);
    // `own` must survive the reset, because the other functions reach the instance through it.
    ComponentInstance* own = p.own;
    p = PlayerHandlerData{};
    p.own = own;
}

void PlayerInitialise(void* data, ComponentInstance* instance)
{
    Of(data) = PlayerHandlerData{};
    Of(data).own = instance;
}

ComponentInstance** PlayerChildren(void* data) { return &Of(data).children; }

int32_t PlayerOpen(void* data, void*)
{
    // Remembers that this player was counted as running, so FinishClose takes it off the count
    // exactly once.
    Of(data).started = true;
    Send_RunningPlayer(true);
    return 1;
}

void FinishClose(PlayerHandlerData& p)
{
    Component_NotifyTree(p.own, kCodeDone, 0);
    // Whoever still waits on this event is dropped without being called.
    Component_ClearEvent(p.own, kEventClearedOnClose);
    if (p.started) {
        p.started = false;
        Send_RunningPlayer(false);
    }
}

void ChildClosed(void* target, intptr_t)
{
    auto* own = static_cast<ComponentInstance*>(target);
    PlayerHandlerData& p = Of(own->data);
    // While PlayerClose is still looping, `closing` leaves the finish to it. Afterwards the last
    // child to go finds the list empty and completes the close from here.
    if (p.closing || p.children || own->state != kComponentClosing)
        return;
    FinishClose(p);
    Component_CloseDone(own);
}

int32_t PlayerClose(void* data)
{
    PlayerHandlerData& p = Of(data);
    p.closing = true;
    for (ComponentInstance* child = p.children; child;) {
        // Taken first, because closing may unlink the child at once.
        ComponentInstance* next = child->nextSibling;
        SubscriptionPayload closed = Waiter(p, kEventClosed, ChildClosed, 0);
        Component_Subscribe(child, closed);
        Component_Close(child);
        child = next;
    }
    p.closing = false;
    // 0 means the close is still under way: children remain, and ChildClosed will finish later. 1
    // means it finished in this call.
    if (p.children)
        return 0;
    FinishClose(p);
    return 1;
}

constexpr KindDescriptor kPlayerDescriptor = {
    .kind = 2,
    .name = "DH_PLAY",
    .handler = PlayerHandler,
    .dataSize = sizeof(PlayerHandlerData),
    .eventMap = "\x02\x00\x03\x01\x05\x02\x06\x04\x07\x05\x08\x06\x09\x07\x0A\x07\x0B\x09\x01\x0A\x04\x03\x10\x0B  ",
    .setHandle = PlayerSetHandle,
    .childList = PlayerChildren,
    .initialise = PlayerInitialise,
    .open = PlayerOpen,
    .close = PlayerClose,
};

}  // namespace

const KindDescriptor* Player_Descriptor() { return &kPlayerDescriptor; }

void Player_Name(char out[5]) { std::memcpy(out, "PLAY", 5); }
