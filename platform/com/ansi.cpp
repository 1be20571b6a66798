// The system's ANSI code page and automation texts, converted with iconv.
#include "platform/com/ansi.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {

// One descriptor per thread and direction: iconv state is per descriptor.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    [[nodiscard]] bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts `in`; at every unit that does not convert, `skip` tells how
    // many input bytes to drop and `fallback` is appended to the output.
    template <typename Skip>
    std::string run(const char* in, size_t size, std::string_view fallback, Skip skip)
    {
        std::string out;
        if (!ok())
            return out;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.resize(size * 2 + 16);
        char* src = const_cast<char*>(in);
        size_t srcLeft = size;
        size_t used = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ (no such character) or EINVAL (cut at the end).
            if (out.size() - used < fallback.size())
                out.resize(out.size() * 2 + fallback.size());
            std::memcpy(out.data() + used, fallback.data(), fallback.size());
            used += fallback.size();
            const size_t n = errno == EINVAL ? srcLeft : skip(src, srcLeft);
            src += n;
            srcLeft -= n;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t cd_;
};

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
    thread_local Converter converter("UTF-16LE", "CP932");
    const char16_t fallbackUnit = kWideDefaultChar;
    char fallback[2];
    std::memcpy(fallback, &fallbackUnit, 2);
    // An unconvertible lead byte takes its trail byte with it only when the
    // pair could be one character; a lone byte goes alone.
    const std::string bytes = converter.run(ansi.data(), ansi.size(), std::string_view(fallback, 2),
                                            [](const char* p, size_t left) -> size_t {
                                                const auto b = static_cast<unsigned char>(p[0]);
                                                const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
                                                if (lead && left >= 2) {
                                                    const auto t = static_cast<unsigned char>(p[1]);
                                                    if (t >= 0x40 && t <= 0xFC && t != 0x7F)
                                                        return 2;
                                                }
                                                return 1;
                                            });
    std::u16string wide(bytes.size() / 2, u'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * 2);
    return wide;
}

std::string WideToAnsi(std::u16string_view wide)
{
    if (IsAscii(wide))
        return std::string(wide.begin(), wide.end());
    thread_local Converter converter("CP932", "UTF-16LE");
    const char fallback = kAnsiDefaultChar;
    // A character that does not convert is one unit, or two for a pair of
    // surrogates: it becomes one default character either way.
    return converter.run(reinterpret_cast<const char*>(wide.data()), wide.size() * 2, std::string_view(&fallback, 1),
                         [](const char* p, size_t left) -> size_t {
                             char16_t u = 0;
                             std::memcpy(&u, p, 2);
                             if (u >= 0xD800 && u <= 0xDBFF && left >= 4) {
                                 char16_t next = 0;
                                 std::memcpy(&next, p + 2, 2);
                                 if (next >= 0xDC00 && next <= 0xDFFF)
                                     return 4;
                             }
                             return left >= 2 ? 2 : left;
                         });
}

BSTR AnsiToBstr(const char* ansi)
{
    if (!ansi)
        return nullptr;
    return BstrAlloc(AnsiToWide(ansi));
}

std::string BstrToAnsi(const char16_t* text)
{
    if (!text)
        return {};
    std::u16string_view view = BstrView(text);
    if (const auto nul = view.find(u'\0'); nul != std::u16string_view::npos)
        view = view.substr(0, nul);
    return WideToAnsi(view);
}

}  // namespace plat
