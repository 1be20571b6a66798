// The names both kernel lines' card-page viewers post for an x-tvxca
// element's result codes, as the value of the form field "HTMLERR".
#pragma once

#include <cstdint>

// The name of a code 1-19. A host may answer with any number, so a code
// outside the table reads as "$Other_failure".
const char* BREKUtil_XtvxcaResultName(int32_t code);
