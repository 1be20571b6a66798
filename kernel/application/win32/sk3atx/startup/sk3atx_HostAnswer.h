// The host's dialog answers as message-box results, as both kernel lines
// read them: 1 Cancel, 2 Yes, 3 No, anything else OK.
#pragma once

#include <cstdint>

// Message-box results of the dialog answers.
enum : int32_t { kIDOK = 1, kIDCANCEL = 2, kIDYES = 6, kIDNO = 7 };

// The host's answer turned into a message-box result.
inline int32_t MapHostAnswer(int32_t answer)
{
    switch (answer) {
    case 1:
        return kIDCANCEL;
    case 2:
        return kIDYES;
    case 3:
        return kIDNO;
    default:
        return kIDOK;
    }
}
