// The system's ANSI code page (CP932) converted with iconv.
#include "platform/sys/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace plat {

namespace {

bool IsAscii(std::string_view text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// One conversion descriptor per thread and direction: iconv state is not
// shareable between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::optional<std::string> convert(std::string_view in)
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        std::string out(in.size() * 3 + 8, '\0');
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        size_t used = 0;
        while (true) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            const size_t r = iconv(cd_, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (r != static_cast<size_t>(-1)) {
                if (srcLeft == 0)
                    break;
                continue;
            }
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            return std::nullopt;  // EILSEQ or EINVAL: not text of the source code page
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::optional<std::string> AnsiToUtf8(std::string_view ansi)
{
    if (IsAscii(ansi))
        return std::string(ansi);
    thread_local Converter converter("UTF-8", "CP932");
    return converter.convert(ansi);
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    thread_local Converter converter("CP932", "UTF-8");
    return converter.convert(utf8);
}

std::string AnsiToUtf8Lossy(std::string_view ansi)
{
    if (auto whole = AnsiToUtf8(ansi))
        return *std::move(whole);
    // Convert character by character so that one bad byte costs one '?'.
    std::string out;
    size_t i = 0;
    while (i < ansi.size()) {
        const auto c = static_cast<unsigned char>(ansi[i]);
        const size_t n = (IsAnsiLeadByte(c) && i + 1 < ansi.size()) ? 2 : 1;
        if (auto part = AnsiToUtf8(ansi.substr(i, n)))
            out += *part;
        else
            out += '?';
        i += n;
    }
    return out;
}

}  // namespace plat
