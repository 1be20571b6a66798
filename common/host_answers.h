// The host's answer of a dialog slot (0, 1, 3, 17) as the kernels use it: a
// message-box result. Both code lines map the host's answers alike.
#pragma once

#include "common/kernel_abi.h"

#include <cstdint>

// Message-box results of the dialog answers.
enum : int32_t { kIDOK = 1, kIDCANCEL = 2, kIDYES = 6, kIDNO = 7 };

// Cancel, yes and no for the host's 1, 2 and 3; OK for anything else.
constexpr int32_t MapHostAnswer(int32_t answer)
{
    switch (answer) {
    case SK3ATX_ANSWER_CANCEL:
        return kIDCANCEL;
    case SK3ATX_ANSWER_YES:
        return kIDYES;
    case SK3ATX_ANSWER_NO:
        return kIDNO;
    default:
        return kIDOK;
    }
}
