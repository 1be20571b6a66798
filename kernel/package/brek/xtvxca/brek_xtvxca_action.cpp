// The x-tvxca action rule; it allocates nothing.
#include "package/brek/xtvxca/brek_xtvxca_action.h"

#include <cstring>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

void Trim(const char** text, int32_t* length)
{
    while (*length > 0 && IsBlank(**text)) {
        ++*text;
        --*length;
    }
    while (*length > 0 && IsBlank((*text)[*length - 1]))
        --*length;
}

int32_t Find(const char* text, int32_t length, char c)
{
    const void* at = text && length > 0 ? std::memchr(text, c, size_t(length)) : nullptr;
    return at ? int32_t(static_cast<const char*>(at) - text) : -1;
}

}  // namespace

bool BREKUtil_IsAcceptedXtvxcaAction(const char* value, int32_t length)
{
    constexpr int32_t kSessionIdMax = 71;
    constexpr char kName[] = "jsessionid";
    const int32_t semicolon = Find(value, length, ';');
    if (semicolon < 0)
        return true;
    const char* param = value + semicolon + 1;
    const int32_t rest = length - semicolon - 1;
    const int32_t equals = Find(param, rest, '=');
    if (equals < 0)
        return false;
    const char* name = param;
    int32_t nameLength = equals;
    Trim(&name, &nameLength);
    const char* id = param + equals + 1;
    int32_t idLength = rest - equals - 1;
    Trim(&id, &idLength);
    return nameLength == int32_t(sizeof kName - 1) && std::memcmp(name, kName, sizeof kName - 1) == 0 &&
           idLength <= kSessionIdMax;
}
