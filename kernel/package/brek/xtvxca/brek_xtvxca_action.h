// The rule both kernel lines' card-page viewers hold an x-tvxca element's
// action to: it carries at most a short session id.
#pragma once

#include <cstdint>

// A value without ";" is taken as it stands; else the text after the first
// ";" must be "jsessionid", "=" and a value of at most 71 bytes (blanks
// around the name and the value ignored).
bool BREKUtil_IsAcceptedXtvxcaAction(const char* value, int32_t length);
