// Component objects: result codes, interface identifiers, the reference-counted base interface.
//
// An object hands out interfaces by identifier (QueryInterface) and lives as
// long as someone holds a reference. Every interface returned through an out
// pointer carries one reference that the receiver must release.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/sys/hex.h"

namespace plat {

// ---- Result codes ----------------------------------------------------------

using HResult = int32_t;

[[nodiscard]] constexpr bool Succeeded(HResult hr) { return hr >= 0; }
[[nodiscard]] constexpr bool Failed(HResult hr) { return hr < 0; }

inline constexpr HResult S_OK = 0;
inline constexpr HResult S_FALSE = 1;
inline constexpr HResult E_NOTIMPL = static_cast<HResult>(0x80004001);
inline constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002);
inline constexpr HResult E_POINTER = static_cast<HResult>(0x80004003);
inline constexpr HResult E_FAIL = static_cast<HResult>(0x80004005);
inline constexpr HResult E_UNEXPECTED = static_cast<HResult>(0x8000FFFF);
inline constexpr HResult E_ACCESSDENIED = static_cast<HResult>(0x80070005);
inline constexpr HResult E_OUTOFMEMORY = static_cast<HResult>(0x8007000E);
inline constexpr HResult E_INVALIDARG = static_cast<HResult>(0x80070057);
inline constexpr HResult CLASS_E_NOAGGREGATION = static_cast<HResult>(0x80040110);
inline constexpr HResult CLASS_E_CLASSNOTAVAILABLE = static_cast<HResult>(0x80040111);
inline constexpr HResult REGDB_E_CLASSNOTREG = static_cast<HResult>(0x80040154);
inline constexpr HResult CO_E_DLLNOTFOUND = static_cast<HResult>(0x8004F009);
inline constexpr HResult CO_E_ERRORINDLL = static_cast<HResult>(0x800401F9);
inline constexpr HResult DISP_E_UNKNOWNINTERFACE = static_cast<HResult>(0x80020001);
inline constexpr HResult DISP_E_MEMBERNOTFOUND = static_cast<HResult>(0x80020003);
inline constexpr HResult DISP_E_PARAMNOTFOUND = static_cast<HResult>(0x80020004);
inline constexpr HResult DISP_E_TYPEMISMATCH = static_cast<HResult>(0x80020005);
inline constexpr HResult DISP_E_UNKNOWNNAME = static_cast<HResult>(0x80020006);
inline constexpr HResult DISP_E_BADPARAMCOUNT = static_cast<HResult>(0x8002000E);
inline constexpr HResult CONNECT_E_NOCONNECTION = static_cast<HResult>(0x80040200);
inline constexpr HResult CONNECT_E_CANNOTCONNECT = static_cast<HResult>(0x80040202);

// ---- Identifiers -----------------------------------------------------------

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
    friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

namespace detail {
// Not constexpr: reaching it in a constant expression stops the compilation.
inline void BadIdentifierLiteral() {}
}  // namespace detail

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, hex digits
// of either case). Nothing for any other text.
[[nodiscard]] constexpr std::optional<Guid> ParseGuid(std::string_view text)
{
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}')
            return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36)
        return std::nullopt;
    uint8_t bytes[16] = {};
    int n = 0;
    for (size_t i = 0; i < text.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int hi = HexDigitValue(text[i]);
        const int lo = HexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[n++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    Guid g;
    g.data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    g.data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    g.data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.data4[i] = bytes[8 + i];
    return g;
}

// A Guid from a literal that must parse; a bad literal does not compile
// where it is used in a constant expression.
[[nodiscard]] constexpr Guid MakeGuid(std::string_view text)
{
    const auto g = ParseGuid(text);
    if (!g) {
        detail::BadIdentifierLiteral();
        return Guid{};
    }
    return *g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hex digits.
[[nodiscard]] std::string FormatGuid(const Guid& guid);

inline constexpr Guid IID_NULL{};
// This layer's own interface identifiers.
inline constexpr Guid IID_IUnknown = MakeGuid("{AA2E5500-2236-4118-B91E-B3E7560E63DF}");
inline constexpr Guid IID_IDispatch = MakeGuid("{1F167611-2466-4992-BA30-12F08F214F98}");
inline constexpr Guid IID_IConnectionPointContainer = MakeGuid("{58173474-624B-4DA8-A956-CD31F350C754}");
inline constexpr Guid IID_IConnectionPoint = MakeGuid("{E2F15B48-A4BA-4CE3-8591-D22878059E8A}");
inline constexpr Guid IID_IClassFactory = MakeGuid("{25BCB889-01DA-468F-8732-E15102239937}");
inline constexpr Guid IID_IWindowedControl = MakeGuid("{2D3882BA-8B3D-4421-A685-19AE9E3CB51F}");

// ---- The base interface ----------------------------------------------------

class IUnknown {
public:
    // Stores the interface `iid` of this object, with a reference, in *out;
    // E_NOINTERFACE (and *out = nullptr) when the object has no such face.
    virtual HResult QueryInterface(const Guid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    // Drops one reference; the object ends with its last one.
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// A reference count for an object's own AddRef and Release.
class RefCount {
public:
    uint32_t add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
    // The count after the drop; the caller deletes the object at 0.
    uint32_t drop() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    [[nodiscard]] uint32_t value() const { return count_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint32_t> count_{1};
};

// Holds one reference to an interface.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference to `p`.
    explicit ComPtr(T* p) : p_(p)
    {
        if (p_)
            p_->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~ComPtr() { reset(); }
    ComPtr& operator=(const ComPtr& other)
    {
        ComPtr(other).swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        ComPtr(std::move(other)).swap(*this);
        return *this;
    }

    // Adopts a reference that the caller already owns.
    [[nodiscard]] static ComPtr adopt(T* p)
    {
        ComPtr c;
        c.p_ = p;
        return c;
    }

    void reset()
    {
        if (T* p = std::exchange(p_, nullptr))
            p->Release();
    }
    // Gives up the reference to the caller.
    [[nodiscard]] T* detach() { return std::exchange(p_, nullptr); }
    // For out parameters: releases what is held and returns the slot.
    [[nodiscard]] T** put()
    {
        reset();
        return &p_;
    }
    [[nodiscard]] void** putVoid() { return reinterpret_cast<void**>(put()); }

    [[nodiscard]] T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

    // Asks the held object for another interface.
    template <typename U>
    [[nodiscard]] ComPtr<U> as(const Guid& iid) const
    {
        ComPtr<U> out;
        if (p_)
            p_->QueryInterface(iid, out.putVoid());
        return out;
    }

private:
    T* p_ = nullptr;
};

}  // namespace plat
