// Automation texts: length-prefixed UTF-16 strings.
//
// A text is reached by the address of its first character; the 32-bit byte
// length sits just before it and a NUL unit just after the last character.
// The null text (nullptr) differs from the empty text: an empty text is a
// real allocation of length 0. A text may hold NUL units; its length, not
// the first NUL, says where it ends. Texts are made and freed only by these
// functions, in any library of the process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace plat {

using BSTR = char16_t*;

// A new text copied from a NUL-terminated string; nullptr for nullptr or
// when memory runs out.
[[nodiscard]] BSTR BstrAlloc(const char16_t* text);
// A new text of `length` units copied from `text`, or zero-filled when
// `text` is nullptr; nullptr when memory runs out.
[[nodiscard]] BSTR BstrAllocLen(const char16_t* text, uint32_t length);
[[nodiscard]] inline BSTR BstrAlloc(std::u16string_view text)
{
    return BstrAllocLen(text.data(), static_cast<uint32_t>(text.size()));
}
// Frees a text; nothing for nullptr.
void BstrFree(BSTR text);
// Length in UTF-16 units; 0 for nullptr.
[[nodiscard]] uint32_t BstrLen(const char16_t* text);
// Length in bytes; 0 for nullptr.
[[nodiscard]] uint32_t BstrByteLen(const char16_t* text);
// The whole text, NUL units included; empty for nullptr.
[[nodiscard]] inline std::u16string_view BstrView(const char16_t* text) { return {text ? text : u"", BstrLen(text)}; }

// Owns one text (or the null text) and frees it.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text) : p_(BstrAlloc(text)) {}
    Bstr(const Bstr& other) : p_(other.p_ ? BstrAllocLen(other.p_, BstrLen(other.p_)) : nullptr) {}
    Bstr(Bstr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~Bstr() { BstrFree(p_); }
    Bstr& operator=(Bstr other) noexcept
    {
        std::swap(p_, other.p_);
        return *this;
    }

    // Takes over a text that the caller owned.
    [[nodiscard]] static Bstr adopt(BSTR p)
    {
        Bstr b;
        b.p_ = p;
        return b;
    }
    [[nodiscard]] BSTR get() const { return p_; }
    [[nodiscard]] BSTR detach() { return std::exchange(p_, nullptr); }
    [[nodiscard]] bool isNull() const { return p_ == nullptr; }
    [[nodiscard]] uint32_t length() const { return BstrLen(p_); }
    [[nodiscard]] std::u16string_view view() const { return BstrView(p_); }

private:
    BSTR p_ = nullptr;
};

}  // namespace plat
