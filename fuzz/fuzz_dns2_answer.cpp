// Fuzz target of the second line's DNS client reading an answer: whatever a
// name server (or anyone who reaches the client's socket) sends, cut to the
// 512 bytes the client keeps.
//
// Input: one option byte (its low four bits: the number of addresses asked
// for, 0 to 15), then the message, which lies in a heap block of exactly its
// size so that a read past it is seen. A result outside the reader's
// answers, more addresses than asked for, or an address of another kind
// than 4 or 6 aborts.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tova/libinet/resolver/tova_dns_answer.h"

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 513)
        return 0;
    const int32_t max = data[0] & 0x0F;
    const auto length = static_cast<int32_t>(size - 1);
    std::unique_ptr<uint8_t[]> message(new uint8_t[size - 1 ? size - 1 : 1]);
    std::memcpy(message.get(), data + 1, size - 1);
    TTCPPeerAddress addresses[15];
    std::memset(addresses, 0xA5, sizeof addresses);
    const int32_t found = tova2::TDNS_ReadAnswer(message.get(), length, addresses, max);
    if (found > max || found == 0 || (found < 0 && found != TOVA_E_GENERIC && found != TOVA_E_NOTFOUND))
        std::abort();
    for (int32_t i = 0; i < found; ++i)
        if (addresses[i].fKind != 4 && addresses[i].fKind != 6)
            std::abort();
    return 0;
}
