// Late-bound calls: members by number (DISPID), arguments as values.
//
// The caller passes the arguments in reverse order: the last parameter at
// index 0, the first at the highest index. A property put passes its value
// as the one argument, named DISPID_PROPERTYPUT. Out parameters travel as
// by-reference values (VT_BYREF | VT_VARIANT, VT_BYREF | VT_I4) that point
// at the caller's own storage; a method's result comes back in `result`.
#pragma once

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace plat {

using DispId = int32_t;
inline constexpr DispId DISPID_UNKNOWN = -1;
inline constexpr DispId DISPID_PROPERTYPUT = -3;

inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 4;

// The system's default locale, as callers pass it.
inline constexpr uint32_t LOCALE_USER_DEFAULT = 0x0400;

struct DispParams {
    Variant* args = nullptr;  // reversed
    const DispId* namedArgs = nullptr;
    uint32_t argCount = 0;
    uint32_t namedArgCount = 0;
};

class IDispatch : public IUnknown {
public:
    // The member number of `name` (ASCII, case ignored), DISP_E_UNKNOWNNAME
    // when there is none.
    virtual HResult GetIDOfName(const char16_t* name, DispId* id) = 0;
    // Calls member `id`. `iid` must be IID_NULL. `result` may be nullptr
    // when the caller wants no result; `argError`, when not nullptr,
    // receives the index (as passed) of an argument that did not fit.
    virtual HResult Invoke(DispId id, const Guid& iid, uint32_t locale, uint16_t flags, DispParams* params,
                           Variant* result, uint32_t* argError) = 0;
};

// The common part of an events sink: a dispatch object, also handed out as
// the events interface it listens on, that members reach by number only and
// that ends with its last reference. The sink writes its own Invoke.
class EventSinkBase : public IDispatch {
public:
    explicit EventSinkBase(const Guid& events) : events_(events) {}

    HResult QueryInterface(const Guid& iid, void** out) override;
    uint32_t AddRef() override { return refs_.add(); }
    uint32_t Release() override;
    HResult GetIDOfName(const char16_t*, DispId*) override { return DISP_E_UNKNOWNNAME; }

    [[nodiscard]] uint32_t references() const { return refs_.value(); }
    // Listens on another events interface from now on.
    void listenOn(const Guid& events) { events_ = events; }

private:
    RefCount refs_;
    Guid events_;
};

// Arguments of one call, given in declared order and passed reversed. The
// list owns its values and clears them when it ends.
class DispatchArgs {
public:
    DispatchArgs() = default;
    DispatchArgs(std::initializer_list<Variant> inOrder);
    ~DispatchArgs();
    DispatchArgs(const DispatchArgs&) = delete;
    DispatchArgs& operator=(const DispatchArgs&) = delete;

    // Appends the next parameter (adopting what it owns).
    DispatchArgs& add(const Variant& v);
    [[nodiscard]] uint32_t count() const { return static_cast<uint32_t>(reversed_.size()); }
    // Parameter `i` in declared order.
    [[nodiscard]] Variant& operator[](uint32_t i) { return reversed_[reversed_.size() - 1 - i]; }

    // A method call: flags DISPATCH_METHOD, no named arguments.
    HResult invokeMethod(IDispatch* target, DispId id, Variant* result);
    HResult invokeGet(IDispatch* target, DispId id, Variant* result);
    // A property put of the one argument.
    HResult invokePut(IDispatch* target, DispId id);

private:
    std::vector<Variant> reversed_;
};

}  // namespace plat
