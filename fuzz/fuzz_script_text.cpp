// Fuzz target of the script engine's text coders, which a page's script feeds
// with any bytes: escape and unescape, the URI encoder and decoder, the
// message formatter, character codes and spaces.
//
// Input: one byte of options (bits 0-1 the text's character set: UTF-8,
// Shift_JIS, EUC-JP, Latin-1), then the text. The coders must stay inside the
// text, write only what their forms allow (escape and encode plain ASCII with
// well-formed escapes), copy a text without "%" unchanged when they decode
// it, and leave the tank as they found it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_peers.h"
#include "script/tjs_number.h"
#include "script/tjs_string.h"
#include "script/tjs_util.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

alignas(16) uint8_t gArea[2 * 1024 * 1024];

[[noreturn]] void Fail(const char* what)
{
    fprintf(stderr, "%s\n", what);
    abort();
}

// The string's `length` bytes, and the string released; nil gives nothing.
std::string Take(TJSString s, int32_t length)
{
    if (!s)
        return {};
    // The text runs to its terminator: at least to its first NUL, and a NUL after it.
    if (length < TJSList_Length(s))
        Fail("a coder's length inside its string's text");
    const char* bytes = TJSList_Lock(s);
    if (bytes[length] != 0)
        Fail("a coder's length short of its string's end");
    std::string text(bytes, size_t(length));
    TJSString_Unlock(s);
    TJSString_Release(s, -1);
    return text;
}

bool IsHex(char c) { return JSUtil_DigitValue(uint8_t(c)) < 16; }

// Plain ASCII where every "%" starts two hexadecimal digits, or (when `wide`)
// "u" and four.
bool WellEscaped(const std::string& s, bool wide)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (uint8_t(s[i]) >= 0x80 || uint8_t(s[i]) < 0x20)
            return false;
        if (s[i] != '%')
            continue;
        const size_t digits = wide && i + 1 < s.size() && s[i + 1] == 'u' ? 4 : 2;
        const size_t first = digits == 4 ? i + 2 : i + 1;
        if (first + digits > s.size())
            return false;
        for (size_t j = first; j < first + digits; ++j)
            if (!IsHex(s[j]))
                return false;
        i = first + digits - 1;
    }
    return true;
}

bool KeepLetters(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool ReserveSlash(uint8_t c) { return c == '/' || c == '?' || c == '#'; }

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096 || !FuzzStartTankAndStrings(gArea, int32_t(sizeof gArea)))
        return 0;
    const int32_t sets[] = {kTJSCharSet_UTF8, kTJSCharSet_ShiftJIS, kTJSCharSet_EUCJP, TOVA_CHARSET_ISO_8859_1};
    const int32_t charset = sets[data[0] & 3];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const char* p = text.data();
    const int32_t n = int32_t(text.size());
    const bool has_percent = text.find('%') != std::string::npos;

    const TTankUsage before = FuzzTankUsage();
    {
        int32_t length = -1;
        const TJSString escaped = JSUtil_Escape(p, n, charset, &length);
        if (!escaped)
            return 0;
        if (!WellEscaped(Take(escaped, length), true))
            Fail("escape wrote more than ASCII escapes");

        const TJSString unescaped_string = JSUtil_Unescape(p, n, charset, &length);
        const std::string unescaped = Take(unescaped_string, length);
        if (!has_percent && unescaped != text)
            Fail("unescape changed a text without escapes");

        TJSString out = 0;
        int32_t r = JSUtil_EncodeURI(p, n, charset, KeepLetters, &out, &length);
        if (r != kJSUtil_URIOk && r != kJSUtil_URIMalformed && r != kJSUtil_URINoMemory)
            Fail("the encoder gave an unknown result");
        if ((r == kJSUtil_URIOk) != (out != 0))
            Fail("the encoder's result and its string disagree");
        const std::string encoded = Take(out, length);
        if (!WellEscaped(encoded, false))
            Fail("the encoder wrote more than ASCII escapes");

        r = JSUtil_DecodeURI(p, n, charset, ReserveSlash, &out, &length);
        if (r != kJSUtil_URIOk && r != kJSUtil_URIMalformed && r != kJSUtil_URINoMemory)
            Fail("the decoder gave an unknown result");
        if ((r == kJSUtil_URIOk) != (out != 0))
            Fail("the decoder's result and its string disagree");
        const std::string decoded = Take(out, length);
        if (!has_percent && r == kJSUtil_URIOk && decoded != text)
            Fail("the decoder changed a text without escapes");
        if (!has_percent && r != kJSUtil_URIOk)
            Fail("the decoder refused a text without escapes");

        // What the encoder wrote decodes whole.
        if (!encoded.empty()) {
            r = JSUtil_DecodeURI(encoded.data(), int32_t(encoded.size()), kTJSCharSet_UTF8, ReserveSlash, &out,
                                 &length);
            Take(out, length);
            if (r == kJSUtil_URIMalformed)
                Fail("the decoder refused what the encoder wrote");
        }
    }

    uint32_t code = 0;
    const int32_t code_length = JSUtil_CharCode(p, n, charset, &code);
    if (code_length < 0 || code_length > 2 || code_length > n || (n > 0 && code_length == 0))
        Fail("a character code outside the text");
    const int32_t space = JSUtil_IsSpace(p, n, charset);
    if (space < 0 || space > n)
        Fail("a space outside the text");

    // The text as a format; its one directive takes a text, or nothing for a name.
    const std::string format(text.c_str());
    const size_t directive = format.find('%');
    const bool name = directive != std::string::npos && format.c_str()[directive + 1] == 'F';
    const uintptr_t argument = name ? 0 : uintptr_t("arg");
    const int32_t needed = JSUtil_FormatMessage(nullptr, 0, format.c_str(), argument);
    for (const int32_t room : {1, 8, 64, 512}) {
        char buffer[512 + 1];
        buffer[room] = '\x7f';
        const int32_t written = JSUtil_FormatMessage(buffer, room, format.c_str(), argument);
        if (written < 0 || written >= room || buffer[room] != '\x7f')
            Fail("the formatter wrote past its buffer");
        if (int32_t(strlen(buffer)) != written && written != 0)
            Fail("the formatter's text and length disagree");
        if (written > needed)
            Fail("the formatter wrote more than it measured");
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
