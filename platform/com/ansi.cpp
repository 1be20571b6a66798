// The system's ANSI code page and automation texts, converted through the code-page converter.
#include "platform/com/ansi.h"

#include <cstring>

#include "platform/sys/codepage.h"

namespace plat {

namespace {

// Texts are converted between code page 932, UTF-16 and UTF-8, with BSTR forms on top. Pure ASCII
// is copied unit by unit, since it has the same values in all three; other text goes through a
// converter kept per thread. Each conversion supplies a replacement and a callback that says how
// many input bytes an unconvertible spot takes up, so bad input is replaced rather than refused.
// UTF-8 reaches the code page by way of UTF-16.
bool IsAscii(const char* p, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}

bool IsAscii(std::u16string_view w)
{
    for (char16_t c : w)
        if (c >= 0x80)
            return false;
    return true;
}

}  // namespace

std::u16string AnsiToWide(std::string_view ansi)
{
    if (IsAscii(ansi.data(), ansi.size()))
        return std::u16string(ansi.begin(), ansi.end());
    // Made at the thread's first text that is not ASCII and then reused; being per thread, it
    // needs no lock.
    thread_local CodeConverter converter("UTF-16LE", "CP932");
    const char16_t fallbackUnit = kWideDefaultChar;
    char fallback[2];
    // The converter deals in bytes, so the replacement is passed as the two bytes of one UTF-16
    // unit.
    std::memcpy(fallback, &fallbackUnit, 2);
    // An unconvertible lead byte takes its trail byte with it only when the
    // pair could be one character; a lone byte goes alone.
    const std::string bytes = converter.convertWithFallback(ansi, std::string_view(fallback, 2),
                                            [](const char* p, size_t left) -> size_t {
                                                const auto b = static_cast<unsigned char>(p[0]);
                                                const bool pair = left >= 2 && IsAnsiLeadByte(b) &&
                                                                  IsAnsiTrailByte(static_cast<unsigned char>(p[1]));
                                                return pair ? 2 : 1;
                                            });
    std::u16string wide(bytes.size() / 2, u'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
    return wide;
}

std::string WideToAnsi(std::u16string_view wide)
{
    if (IsAscii(wide))
        return std::string(wide.begin(), wide.end());
    thread_local CodeConverter converter("CP932", "UTF-16LE");
    const char fallback = kAnsiDefaultChar;
    // A character that does not convert is one unit, or two for a pair of
    // surrogates: it becomes one default character either way.
    return converter.convertWithFallback(std::string_view(reinterpret_cast<const char*>(wide.data()), wide.size() * 2),
                                        std::string_view(&fallback, 1),
                         [](const char* p, size_t left) -> size_t {
                             char16_t u = 0;
                             std::memcpy(&u, p, 2);
                             // Four bytes must be left before the second unit is read. A high
                             // surrogate at the end, or one without a low surrogate after it,
                             // counts as a single unit.
                             if (u >= 0xD800 && u <= 0xDBFF && left >= 4) {
                                 char16_t next = 0;
                                 std::memcpy(&next, p + 2, 2);
                                 if (next >= 0xDC00 && next <= 0xDFFF)
                                     return 4;
                             }
                             return left >= 2 ? 2 : left;
                         });
}

std::string Utf8ToAnsiLossy(std::string_view utf8)
{
    if (IsAscii(utf8.data(), utf8.size()))
        return std::string(utf8);
    thread_local CodeConverter converter("UTF-16LE", "UTF-8");
    const char16_t fallbackUnit = u'\uFFFD';
    char fallback[2];
    std::memcpy(fallback, &fallbackUnit, 2);
    // Skipping one byte at a time gives one U+FFFD for each byte that does not convert. Code page
    // 932 has no such character, so WideToAnsi then turns each into the default character.
    const std::string bytes = converter.convertWithFallback(utf8, std::string_view(fallback, 2),
                                                            [](const char*, size_t) -> size_t { return 1; });
    std::u16string wide(bytes.size() / 2, u'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
    return WideToAnsi(wide);
}

BSTR AnsiToBstr(const char* ansi)
{
    // Null stays null, while an empty text still goes to the allocation, so the two remain
    // distinct.
    if (!ansi)
        return nullptr;
    return BstrAlloc(AnsiToWide(ansi));
}

std::string BstrToAnsi(const char16_t* text)
{
    if (!text)
        return {};
    std::u16string_view view = BstrView(text);
    // A BSTR carries its length and may hold NULs inside, but a C string ends at the first: "ab",
    // NUL, "c" gives "ab".
    if (const auto nul = view.find(u'\0'); nul != std::u16string_view::npos)
        view = view.substr(0, nul);
    return WideToAnsi(view);
}

}  // namespace plat
