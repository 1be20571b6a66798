// Addresses that cross an interface as 32-bit values: the id table.
#include "platform/com/address_table.h"

#include <mutex>
#include <unordered_map>

namespace plat {

namespace {

struct Table {
    std::mutex mutex;
    std::unordered_map<int32_t, void*> byId;
    int32_t next = 1;
};

Table& TheTable()
{
    static Table* table = new Table;
    return *table;
}

}  // namespace

int32_t AddressRegister(void* address)
{
    if (!address)
        return 0;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    if (t.byId.size() >= 0x7FFFFFFE)
        return 0;
    // Ids are handed out in turn and skip the ones still in use, so a stale
    // id is not soon given to a new address.
    while (t.byId.count(t.next) || t.next <= 0)
        t.next = t.next <= 0 || t.next == INT32_MAX ? 1 : t.next + 1;
    const int32_t id = t.next;
    t.next = id == INT32_MAX ? 1 : id + 1;
    t.byId.emplace(id, address);
    return id;
}

void* AddressResolve(int32_t id)
{
    if (id == 0)
        return nullptr;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.byId.find(id);
    return it == t.byId.end() ? nullptr : it->second;
}

void AddressRelease(int32_t id)
{
    if (id == 0)
        return;
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    t.byId.erase(id);
}

}  // namespace plat
