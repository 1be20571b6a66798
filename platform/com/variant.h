// Automation values: a type word and a value of the types the control uses.
//
// Layout: the 16-bit type, three reserved 16-bit words, then an 8-byte value.
// A kernel fills a caller's value directly (a type word and a text), so this
// layout is part of the boundary and must not change. A value of type VT_BSTR
// owns its text; VariantClear frees it.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

#include <cstdint>
#include <cstring>

namespace plat {

using VarType = uint16_t;
inline constexpr VarType VT_EMPTY = 0;
inline constexpr VarType VT_NULL = 1;
inline constexpr VarType VT_I2 = 2;
inline constexpr VarType VT_I4 = 3;
inline constexpr VarType VT_BSTR = 8;
inline constexpr VarType VT_DISPATCH = 9;
inline constexpr VarType VT_ERROR = 10;
inline constexpr VarType VT_BOOL = 11;
inline constexpr VarType VT_VARIANT = 12;
inline constexpr VarType VT_UNKNOWN = 13;
inline constexpr VarType VT_UI2 = 18;
inline constexpr VarType VT_UI4 = 19;
inline constexpr VarType VT_INT = 22;
inline constexpr VarType VT_UINT = 23;
inline constexpr VarType VT_BYREF = 0x4000;

using VariantBool = int16_t;
inline constexpr VariantBool VARIANT_TRUE = -1;
inline constexpr VariantBool VARIANT_FALSE = 0;

class IDispatch;

struct Variant {
    VarType vt = VT_EMPTY;
    uint16_t reserved1 = 0;
    uint16_t reserved2 = 0;
    uint16_t reserved3 = 0;
    union {
        int32_t lVal;
        uint32_t ulVal;
        int16_t iVal;
        VariantBool boolVal;
        HResult scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        Variant* pvarVal;
        int32_t* plVal;
        BSTR* pbstrVal;
        void* byref;
        int64_t llVal;
    };
    Variant() : llVal(0) {}
};
static_assert(sizeof(Variant) == 16, "type word, three reserved words, 8-byte value");
static_assert(offsetof(Variant, lVal) == 8, "the value starts at byte 8");

// Resets a value to VT_EMPTY with a zero value word, freeing the text it
// owned or releasing the interface it held.
void VariantClear(Variant& v);
// Makes `to` a copy of `from` (a new text for VT_BSTR, a new reference for
// interfaces); `to` is cleared first. E_OUTOFMEMORY leaves `to` empty.
HResult VariantCopy(Variant& to, const Variant& from);

// The low 32 bits of the value word, whatever the type says.
[[nodiscard]] inline uint32_t VariantValueWord(const Variant& v)
{
    uint32_t w = 0;
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(&v) + 8, sizeof(w));
    return w;
}

// Value makers. The text makers own what they store.
[[nodiscard]] inline Variant VariantLong(int32_t value)
{
    Variant v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}
[[nodiscard]] inline Variant VariantBoolean(bool value)
{
    Variant v;
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
// Adopts `text` (which may be the null text).
[[nodiscard]] inline Variant VariantAdoptText(BSTR text)
{
    Variant v;
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}
// A new text copied from `text`; VT_ERROR with E_OUTOFMEMORY when it cannot
// be allocated.
[[nodiscard]] Variant VariantText(std::u16string_view text);
[[nodiscard]] inline Variant VariantError(HResult code)
{
    Variant v;
    v.vt = VT_ERROR;
    v.scode = code;
    return v;
}
[[nodiscard]] inline Variant VariantRef(Variant* target)
{
    Variant v;
    v.vt = VT_BYREF | VT_VARIANT;
    v.pvarVal = target;
    return v;
}
[[nodiscard]] inline Variant VariantLongRef(int32_t* target)
{
    Variant v;
    v.vt = VT_BYREF | VT_I4;
    v.plVal = target;
    return v;
}

// A value that clears itself.
class ScopedVariant {
public:
    ScopedVariant() = default;
    explicit ScopedVariant(const Variant& adopt) : v_(adopt) {}
    ~ScopedVariant() { VariantClear(v_); }
    ScopedVariant(const ScopedVariant&) = delete;
    ScopedVariant& operator=(const ScopedVariant&) = delete;

    [[nodiscard]] Variant& get() { return v_; }
    [[nodiscard]] const Variant& get() const { return v_; }
    Variant* operator&() { return &v_; }
    Variant* operator->() { return &v_; }

private:
    Variant v_;
};

}  // namespace plat
