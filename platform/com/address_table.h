// Addresses that cross an interface as 32-bit values.
//
// Where an interface of the system passes the address of a variable as a
// 32-bit integer (an event argument that the receiver writes through, a
// handle that is really a pointer), the address is registered here and the
// 32-bit id crosses instead; the receiver resolves the id back to the
// address. Ids are process-wide, never 0, and valid until released.
#pragma once

#include <cstdint>
#include <utility>

namespace plat {

// The id of `address`; 0 for nullptr (and when the table is full).
[[nodiscard]] int32_t AddressRegister(void* address);
// The address of an id, nullptr for 0 or an id that is not registered.
[[nodiscard]] void* AddressResolve(int32_t id);
template <typename T>
[[nodiscard]] T* AddressResolveAs(int32_t id)
{
    return static_cast<T*>(AddressResolve(id));
}
void AddressRelease(int32_t id);

// Registers an address for the life of a scope.
class ScopedAddress {
public:
    explicit ScopedAddress(void* address) : id_(AddressRegister(address)) {}
    ~ScopedAddress() { AddressRelease(id_); }
    ScopedAddress(const ScopedAddress&) = delete;
    ScopedAddress& operator=(const ScopedAddress&) = delete;
    [[nodiscard]] int32_t id() const { return id_; }

private:
    int32_t id_;
};

}  // namespace plat
