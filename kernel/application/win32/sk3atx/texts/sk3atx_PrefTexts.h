// The conversions both code lines' hosts make on the way from their
// preference blocks to their browsers: the language set and the split of
// the user agent at its serial field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The host's language-set preference as the browser's code.
constexpr int32_t LangSetToCoreCode(int32_t value)
{
    switch (value) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 3;
    case 3: return 4;
    default: return value;
    }
}

// Where a user agent splits at its first ";ser": the base part is its first
// fHead bytes followed by ")", the serial part the fSerialLength bytes from
// fSerialFrom (after the ";", up to the text's last character, not kept).
struct TUserAgentSplit {
    size_t fHead;
    size_t fSerialFrom;
    size_t fSerialLength;
};
// False when the text has no ";ser".
inline bool UserAgent_FindSerial(const char* agent, TUserAgentSplit* out)
{
    const char* marker = agent ? std::strstr(agent, ";ser") : nullptr;
    if (!marker)
        return false;
    const size_t head = static_cast<size_t>(marker - agent);
    const size_t total = std::strlen(agent);
    const size_t from = head + 1;
    *out = TUserAgentSplit{head, from, total - 1 > from ? total - 1 - from : 0};
    return true;
}

// The browser's cookie mode for the control's cookie switch (0 takes every
// cookie, 1 asks the user about each, any other value refuses them): the
// mode 1 takes, 0 confirms, 2 drops.
constexpr int32_t UseCookie_CookieMode(int32_t useCookie)
{
    return useCookie == 0 ? 1 : useCookie == 1 ? 0 : 2;
}
// Whether cookies are sent under the switch: not when they are refused.
constexpr int32_t UseCookie_SendsCookies(int32_t useCookie) { return useCookie == 0 || useCookie == 1 ? 1 : 0; }
