// Melody engine: notification lists. Ordered events run first in, first
// out; event 29 is timed and its records form a delta list.
#include "sound/tonelib5zq/engine.h"

namespace {

// Keeps the subscribers of an instance's events in linked lists and runs their callbacks when an
// event fires. Records come from a fixed free list, so nothing is allocated here: subscribing
// takes a record, and firing, unsubscribing or clearing gives it back. A subscription is therefore
// one-shot, and a subscriber that wants the next event must subscribe again. Notify_InitArea has
// to come first, because the other calls reach a list through the area's event map.
constexpr int32_t kMaxOrderedRun = 128;

NotificationList* ListOf(ComponentInstance* instance, int32_t event)
{
    if (!instance || event < 0 || event > 31)
        return nullptr;
    const NotificationArea& area = instance->notifications;
    if (!area.eventMap)
        return nullptr;
    // The map holds two bytes per event: the event's own number, then a list index. Nothing stops
    // two events from naming the same list, so records carry their event number as well.
    const uint8_t* entry = area.eventMap + 2 * event;
    // An entry counts only when it names its own position.
    if (entry[0] != event || entry[1] == kEventUnsupported || entry[1] >= area.listCount)
        return nullptr;
    return &area.lists[entry[1]];
}

NotificationRecord* TakeRecord(NotificationArea& area)
{
    NotificationRecord* record = area.freeRecords;
    if (!record)
        return nullptr;
    area.freeRecords = record->next;
    --area.freeCount;
    return record;
}

void GiveRecord(NotificationArea& area, NotificationRecord* record)
{
    record->next = area.freeRecords;
    area.freeRecords = record;
    ++area.freeCount;
}

bool Matches(const NotificationRecord& record, ComponentInstance* subscriber, NotifyCallback callback, intptr_t user,
             bool byUser)
{
    return record.subscriber == subscriber && record.callback == callback && (!byUser || record.user == user);
}

// Unlinks `record` (after `previous`); a timed record hands its delta on.
void Unlink(NotificationArea& area, NotificationList& list, NotificationRecord* previous, NotificationRecord* record)
{
    if (previous)
        previous->next = record->next;
    else
        list.head = record->next;
    // The successor's delta counts from the record that is leaving, so it takes that share over
    // and stays due at the same time. With deltas 5, 3, 4, removing the 3 leaves 5, 7.
    if (record->event == kEventTimed && record->next)
        record->next->count = uint16_t(record->next->count + record->count);
    GiveRecord(area, record);
}

}  // namespace

void Notify_ResetArea(NotificationArea& area, NotificationRecord* records, int32_t recordCount)
{
    // Clearing the lists also restarts their sequence counts. Subscribers still linked are dropped
    // without being called.
    for (int32_t i = 0; i < area.listCount; ++i)
        area.lists[i] = NotificationList{};
    area.freeRecords = nullptr;
    area.freeCount = 0;
    // Records are pushed from last to first, so that records[0] ends up at the head and is handed
    // out first.
    for (int32_t i = recordCount - 1; i >= 0; --i) {
        records[i] = NotificationRecord{};
        GiveRecord(area, &records[i]);
    }
}

void Notify_InitArea(NotificationArea& area, NotificationRecord* records, int32_t recordCount, NotificationList* lists,
                     int32_t listCount, const uint8_t* eventMap)
{
    area.lists = lists;
    area.listCount = listCount;
    area.eventMap = eventMap;
    Notify_ResetArea(area, records, recordCount);
}

int32_t Component_Subscribe(ComponentInstance* instance, SubscriptionPayload& payload)
{
    NotificationList* list = ListOf(instance, payload.event);
    if (!list)
        return 0;
    NotificationArea& area = instance->notifications;
    NotificationRecord* record = TakeRecord(area);
    if (!record)
        return 0;
    *record = NotificationRecord{payload.callback, payload.subscriber, payload.user, 0, payload.event, payload.flag, nullptr};
    if (payload.event != kEventTimed) {
        // The sequence value is the record's ticket. Component_Fire compares tickets to work out
        // how many records to run, and the caller gets the low eight bits back in the payload.
        record->count = list->sequence;
        payload.count = list->sequence & 0xFF;
        ++list->sequence;
        NotificationRecord** at = &list->head;
        while (*at)
            at = &(*at)->next;
        *at = record;
        return 1;
    }
    int32_t remaining = payload.count;
    NotificationRecord* previous = nullptr;
    NotificationRecord* at = list->head;
    // Walks past the records due no later than the new one, spending their deltas, so equal times
    // keep their order of arrival. With deltas 5, 3 and a new delay of 6, it passes the 5, is
    // stored with 1, and the 3 behind it becomes 2.
    while (at && at->count <= remaining) {
        remaining -= at->count;
        previous = at;
        at = at->next;
    }
    record->count = uint16_t(remaining);
    record->next = at;
    if (at)
        at->count = uint16_t(at->count - remaining);
    if (previous)
        previous->next = record;
    else
        list->head = record;
    return 1;
}

int32_t Component_Unsubscribe(ComponentInstance* instance, const SubscriptionPayload& payload)
{
    NotificationList* list = ListOf(instance, payload.event);
    if (!list)
        return 0;
    NotificationRecord* previous = nullptr;
    // Removes the first match and stops, so a duplicate subscription stays. The user value is
    // compared only when the payload's flag is 1.
    for (NotificationRecord* at = list->head; at; previous = at, at = at->next)
        if (at->event == payload.event && Matches(*at, payload.subscriber, payload.callback, payload.user, payload.flag == 1)) {
            Unlink(instance->notifications, *list, previous, at);
            return 1;
        }
    return 0;
}

namespace {

// Unlinks every record of `event` that `matches` accepts.
template <typename Match>
int32_t UnsubscribeWhere(ComponentInstance* instance, int32_t event, Match matches)
{
    NotificationList* list = ListOf(instance, event);
    if (!list)
        return 0;
    int32_t removed = 0;
    NotificationRecord* previous = nullptr;
    NotificationRecord* at = list->head;
    while (at) {
        // Read before Unlink, which reuses the record's link for the free list. `previous` stays
        // put after a removal, since the record before the gap is still the last one kept.
        NotificationRecord* next = at->next;
        if (at->event == event && matches(*at)) {
            Unlink(instance->notifications, *list, previous, at);
            ++removed;
        } else {
            previous = at;
        }
        at = next;
    }
    return removed;
}

}  // namespace

void Component_UnsubscribeAll(ComponentInstance* instance, ComponentInstance* subscriber)
{
    for (int32_t event = 0; event < 32; ++event)
        UnsubscribeWhere(instance, event, [subscriber](const NotificationRecord& r) { return r.subscriber == subscriber; });
}

int32_t Component_UnsubscribeUser(ComponentInstance* instance, int32_t event, ComponentInstance* subscriber, intptr_t user)
{
    return UnsubscribeWhere(instance, event,
                            [subscriber, user](const NotificationRecord& r) { return r.subscriber == subscriber && r.user == user; });
}

int32_t Component_IsSubscribed(ComponentInstance* instance, const SubscriptionPayload& payload)
{
    NotificationList* list = ListOf(instance, payload.event);
    if (!list)
        return 0;
    // The user value is left out of the comparison, so one query finds a callback whatever value
    // it was subscribed with.
    for (NotificationRecord* at = list->head; at; at = at->next)
        if (Matches(*at, payload.subscriber, payload.callback, 0, false))
            return 1;
    return 0;
}

int32_t Component_ClearEvent(ComponentInstance* instance, int32_t event)
{
    NotificationList* list = ListOf(instance, event);
    if (!list)
        return 0;
    while (list->head) {
        NotificationRecord* record = list->head;
        list->head = record->next;
        GiveRecord(instance->notifications, record);
    }
    return 1;
}

int32_t Component_HasSubscribers(ComponentInstance* instance, int32_t event)
{
    NotificationList* list = ListOf(instance, event);
    return list && list->head ? 1 : 0;
}

int32_t Component_Fire(ComponentInstance* instance, int32_t event, int32_t count)
{
    if (!instance || !instance->descriptor || !instance->descriptor->handler)
        return 0;
    NotificationList* list = ListOf(instance, event);
    if (!list || !list->head)
        return 0;
    int32_t runs;
    if (event != kEventTimed) {
        // -2 runs up to the newest ticket, -1 runs one record, and another value runs up to that
        // ticket. With the sequence at 7 and the head at ticket 4, -2 gives 3 runs (4, 5, 6).
        if (count == -2)
            runs = uint16_t(list->sequence - 1 - list->head->count) + 1;
        else if (count == -1)
            runs = 1;
        else
            runs = uint16_t(count - list->head->count + 1);
        // A ticket well behind the head wraps to a large number: asking for 2 with the head at 4
        // gives 65535, so nothing runs.
        if (runs > kMaxOrderedRun)
            return 0;
    } else {
        // Mark the due records: their deltas become 0.
        int32_t remaining = count;
        // `count` is the time that has passed. With deltas 2, 3, 4 and 6 elapsed, the first two
        // become 0 and the third drops to 3.
        for (NotificationRecord* at = list->head; at; at = at->next) {
            if (at->count > remaining) {
                at->count = uint16_t(at->count - remaining);
                break;
            }
            remaining -= at->count;
            at->count = 0;
        }
        runs = kMaxOrderedRun * 512;
    }
    int32_t ran = 0;
    for (; runs > 0 && list->head; --runs) {
        NotificationRecord* record = list->head;
        // The first delta that isn't 0 ends the run. A callback that subscribes again with delay 0
        // joins the due records and runs in this same call, with `runs` as the upper limit.
        if (event == kEventTimed && record->count != 0)
            break;
        // Copied out because the callback may subscribe, take this very record from the free list
        // and overwrite it.
        const NotifyCallback callback = record->callback;
        ComponentInstance* subscriber = record->subscriber;
        const intptr_t user = record->user;
        const uint8_t flag = record->flag;
        // Back on the free list before the callback runs: it may subscribe again.
        list->head = record->next;
        GiveRecord(instance->notifications, record);
        if (callback) {
            // Flag 1 hands the callback the subscriber instance itself, otherwise it gets the
            // instance's data, or null without a subscriber. Records without a callback are used
            // up but don't count as run.
            callback(flag == 1 ? static_cast<void*>(subscriber) : subscriber ? subscriber->data : nullptr, user);
            ++ran;
        }
    }
    return ran ? 1 : 0;
}
