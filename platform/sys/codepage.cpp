// The system's ANSI code page (CP932) converted with iconv.
#include "platform/sys/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace plat {

namespace {

// Converts text between CP932 and UTF-8 through iconv, skipping iconv for text with no byte of
// 0x80 or above, which both directions return unchanged. One loop, run(), serves the strict and
// the fallback conversion; a null skip procedure selects the strict one. The free functions keep a
// converter per thread and direction, because a descriptor carries state from call to call. The
// lossy form tries the whole text first and goes piece by piece only when that fails.
bool IsAscii(std::string_view text)
{
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// iconv_open reports failure with this value, not with null, so the destructor and run() compare
// against it.
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

}  // namespace

CodeConverter::CodeConverter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}

CodeConverter::~CodeConverter()
{
    if (cd_ != kNoDescriptor)
        iconv_close(static_cast<iconv_t>(cd_));
}

std::optional<std::string> CodeConverter::convert(std::string_view in) { return run(in, {}, nullptr); }

std::string CodeConverter::convertWithFallback(std::string_view in, std::string_view fallback, SkipProc skip)
{
    return run(in, fallback, skip).value_or(std::string());
}

std::optional<std::string> CodeConverter::run(std::string_view in, std::string_view fallback, SkipProc skip)
{
    if (cd_ == kNoDescriptor)
        return std::nullopt;
    const auto cd = static_cast<iconv_t>(cd_);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    // Only a first guess: 10 input bytes start with 46 of output, and E2BIG below doubles the
    // buffer when that is too small.
    std::string out(in.size() * 3 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (true) {
        // Worked out anew on each pass, since a resize may have moved the buffer; only the offset
        // `used` stays valid.
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        // With the input used up, one more call ends any shift state.
        const size_t r = iconv(cd, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1)) {
            if (srcLeft == 0)
                break;
            continue;
        }
        // iconv has already moved src past what it converted, so the retry goes on from there and
        // repeats nothing.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ (no such character) or EINVAL (cut at the end).
        if (!skip)
            return std::nullopt;
        if (out.size() - used < fallback.size())
            out.resize(out.size() * 2 + fallback.size());
        fallback.copy(out.data() + used, fallback.size());
        used += fallback.size();
        // A cut unit takes all that is left; the next pass then has no input and ends the loop.
        // Otherwise skip must return 1 to srcLeft: 0 would meet the same unit for ever, and more
        // would wrap srcLeft.
        const size_t n = errno == EINVAL ? srcLeft : skip(src, srcLeft);
        src += n;
        srcLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

std::optional<std::string> AnsiToUtf8(std::string_view ansi)
{
    if (IsAscii(ansi))
        return std::string(ansi);
    thread_local CodeConverter converter("UTF-8", "CP932");
    return converter.convert(ansi);
}

std::optional<std::string> Utf8ToAnsi(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    thread_local CodeConverter converter("CP932", "UTF-8");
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
        // The bytes 82 A0 82 are taken as a pair and then a single byte; the last lead has no
        // partner, fails alone and becomes one '?'.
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
