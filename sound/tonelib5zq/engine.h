// Melody engine: component kinds, instances, messages and notification
// lists.
#pragma once

#include <cstdint>

struct ComponentInstance;

// A subscription's callback: the subscriber's data area (or, with flag 1,
// the subscriber itself) and the user value.
using NotifyCallback = void (*)(void* target, intptr_t user);

struct NotificationRecord {
    NotifyCallback callback;
    ComponentInstance* subscriber;
    intptr_t user;
    uint16_t count;  // sequence number, or the remaining delta of a timed event
    uint8_t event;
    uint8_t flag;
    NotificationRecord* next;
};

struct NotificationList {
    NotificationRecord* head;
    uint16_t sequence;
};

struct NotificationArea {
    int32_t freeCount;
    int32_t listCount;
    NotificationList* lists;
    NotificationRecord* freeRecords;
    const uint8_t* eventMap;  // 32 entries {event, list}
};

struct SubscriptionPayload {
    ComponentInstance* subscriber;
    intptr_t user;
    int32_t count;
    uint8_t event;
    uint8_t flag;
    NotifyCallback callback;
};

inline constexpr uint8_t kEventUnsupported = 0x20;
inline constexpr uint8_t kEventTimed = 29;
inline constexpr uint8_t kEventClosed = 11;
inline constexpr uint8_t kEventInterrupt = 19;

using ComponentMethod = int32_t (*)(void* data, void* payload);

struct KindDescriptor {
    int32_t kind;                                                   // 0
    const char* name;                                               // 1
    int32_t (*handler)(void* data, int32_t index, void* payload);   // 2
    uint32_t dataSize;                                              // 3
    void (*listCount)(int32_t* lists, int32_t* records);            // 4
    const char* eventMap;                                           // 5: pairs {event, list}, ended by "  "
    uint32_t (*arenaData)(int32_t players);                         // 6
    uint32_t (*arenaExtra)(int32_t players);                        // 7
    void (*setHandle)(uint16_t handle, void* data);                 // 8
    ComponentInstance** (*childList)(void* data);                   // 9: the list head
    void (*initialise)(void* data, ComponentInstance* instance);    // 10
    int32_t (*open)(void* data, void* argument);                    // 11
    void* slot12;                                                   // 12
    int32_t (*close)(void* data);                                   // 13
    void (*notify)(void* data, int32_t code, int32_t value);        // 14
    ComponentMethod methods[11];                                    // 15-25
    void* slot26;                                                   // 26
    int32_t (*busy)(void* data);                                    // 27
    void (*mark)(void* data);                                       // 28
};

enum ComponentState : uint8_t { kComponentFree = 0, kComponentOpen = 1, kComponentClosing = 2, kComponentClosed = 3 };

struct GlobalIndexEntry {
    ComponentInstance* parent;
    ComponentInstance* instance;
    uint8_t kind;  // 255 when empty
};

struct ComponentInstance {
    uint8_t state;
    uint8_t kind;
    uint16_t handle;
    uint16_t globalIndex;
    NotificationArea notifications;
    const KindDescriptor* descriptor;
    uint8_t busy;
    void* data;
    GlobalIndexEntry* tag;
    ComponentInstance* parent;
    ComponentInstance* firstChild;  // for kinds that keep no child list of their own
    ComponentInstance* nextSibling;
};

struct SoundComponentKind {
    uint8_t kind;
    const char* name;
    uint8_t parentKind;
    int32_t instances;  // -1: one per player
    int32_t notificationRecords;
    int32_t reserve;
};

inline constexpr int32_t kEngineKinds = 18;
inline constexpr int32_t kEngineGlobalInstances = 100;
extern const SoundComponentKind SoundComponentKinds[kEngineKinds];
// The table's row of a kind number (the table is not in kind order); none
// for a number that names no kind.
const SoundComponentKind* Component_KindRow(int32_t kind);

// The descriptor of a kind (every kind has one).
const KindDescriptor* Engine_Descriptor(int32_t kind);
// Test hosts put a kind of their own in place of a built one (null gives it
// back); pools read descriptors when the engine starts.
void Engine_OverrideDescriptor(int32_t kind, const KindDescriptor* descriptor);

int32_t Engine_Start(int32_t players, int32_t state);
uint32_t Engine_EstimateMemory(int32_t players);
int32_t Engine_OpenRoots();
void Engine_Reset();
// Frees the arena: the engine is unstarted again.
void Engine_Stop();
bool Engine_Started();

int32_t Component_Open(ComponentInstance* parent, int32_t kind, void* argument, ComponentInstance** out);
int32_t Component_Close(ComponentInstance* instance);
void Component_CloseDone(ComponentInstance* instance);
ComponentInstance* Component_Find(int32_t kind, int32_t n);
ComponentInstance* Component_FindOpen(int32_t kind, int32_t n);
ComponentInstance* Component_ByHandle(uint16_t handle);
uint16_t Component_Handle(const ComponentInstance* instance);
void* Component_DataOfKind(int32_t kind);
int32_t Component_InstanceCount(int32_t kind);
const GlobalIndexEntry& Component_GlobalEntry(int32_t index);
int32_t Component_SendMessage(ComponentInstance* instance, int32_t id, void* payload);
void Component_NotifyTree(ComponentInstance* subtree, int32_t code, int32_t value);
int32_t Component_FireEvent(int32_t event, ComponentInstance* instance, int32_t count);
// A method slot (15..25) of the instance's kind; 0 when it has none.
int32_t Component_CallMethod(ComponentInstance* instance, int32_t slot, void* payload);
// Where an instance's child list starts: the kind's own list (descriptor
// slot 9) or the header's.
ComponentInstance** Component_Children(ComponentInstance* instance);
// Busy query over an instance's children; mark over a tree.
int32_t Component_ChildBusy(ComponentInstance* instance);
void Component_MarkTree(ComponentInstance* instance);

// Notification lists.
void Notify_InitArea(NotificationArea& area, NotificationRecord* records, int32_t recordCount, NotificationList* lists,
                     int32_t listCount, const uint8_t* eventMap);
void Notify_ResetArea(NotificationArea& area, NotificationRecord* records, int32_t recordCount);
int32_t Component_Subscribe(ComponentInstance* instance, SubscriptionPayload& payload);
int32_t Component_Unsubscribe(ComponentInstance* instance, const SubscriptionPayload& payload);
void Component_UnsubscribeAll(ComponentInstance* instance, ComponentInstance* subscriber);
// Every record of an event with that subscriber and user value; the count removed.
int32_t Component_UnsubscribeUser(ComponentInstance* instance, int32_t event, ComponentInstance* subscriber, intptr_t user);
int32_t Component_IsSubscribed(ComponentInstance* instance, const SubscriptionPayload& payload);
int32_t Component_ClearEvent(ComponentInstance* instance, int32_t event);
int32_t Component_HasSubscribers(ComponentInstance* instance, int32_t event);
int32_t Component_Fire(ComponentInstance* instance, int32_t event, int32_t count);
