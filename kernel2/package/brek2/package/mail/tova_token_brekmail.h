// The operator's mail header names ("X-" and a short name) by id: the ids
// name a mail's operator header values, the names are written by the mail
// wire format and found again in received data.
#pragma once

#include "tova/libtova/token/tova_token.h"

namespace tova2 {

enum : int32_t {
    TOVA_BREKMAIL_TOKEN_KEYWORDS = 0,
    TOVA_BREKMAIL_TOKEN_S = 1,
    TOVA_BREKMAIL_TOKEN_D = 2,
    TOVA_BREKMAIL_TOKEN_F = 3,
    TOVA_BREKMAIL_TOKEN_FN = 4,
    TOVA_BREKMAIL_TOKEN_AID = 5,
    TOVA_BREKMAIL_TOKEN_BID = 6,
    TOVA_BREKMAIL_TOKEN_CID = 7,
    TOVA_BREKMAIL_TOKEN_DID = 8,
    TOVA_BREKMAIL_TOKEN_EID = 9,
    TOVA_BREKMAIL_TOKEN_CPD = 10,
    TOVA_BREKMAIL_TOKEN_DPD = 11,
    TOVA_BREKMAIL_TOKEN_CF1 = 12,   // to CF4, 15
    TOVA_BREKMAIL_TOKEN_CFN1 = 16,  // to CFN4, 19
    TOVA_BREKMAIL_TOKEN_T1 = 20,    // to T5, 24
    TOVA_BREKMAIL_TOKEN_COUNT = 25,
};

// The entry (its name without "X-") of a whole header name such as
// "X-CFN2", ASCII case ignored; nil for any other name.
const TToken* TBREKMailToken_Find(const char* name, int32_t length);
// The entry of an id 0 to 24, nil for others.
const TToken* TBREKMailToken_ByID(int32_t id);

}  // namespace tova2
