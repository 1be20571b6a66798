// Multi-byte integers and well-known public identifiers of the binary XML format.
#include "kernel/tova/libtova/wbxml/tova_wbxml_codes.h"

namespace {

// The position in this table is the number: index i answers to number i + 2, so inserting or
// reordering entries would change what the later numbers mean.
constexpr const char* kPublicIDs[] = {
    "-//WAPFORUM//DTD WML 1.0//EN",     "-//WAPFORUM//DTD WTA 1.0//EN",     "-//WAPFORUM//DTD WML 1.1//EN",
    "-//WAPFORUM//DTD SI 1.0//EN",      "-//WAPFORUM//DTD SL 1.0//EN",      "-//WAPFORUM//DTD CO 1.0//EN",
    "-//WAPFORUM//DTD CHANNEL 1.1//EN", "-//WAPFORUM//DTD WML 1.2//EN",     "-//WAPFORUM//DTD WML 1.3//EN",
    "-//WAPFORUM//DTD PROV 1.0//EN",    "-//WAPFORUM//DTD WTA-WML 1.2//EN", "-//WAPFORUM//DTD EMN 1.0//EN",
    "-//OMA//DTD DRMREL 1.0//EN",
};
constexpr uint32_t kFirstKnownPublicID = 2;

}  // namespace

bool tova_mbuint32_decode(const uint8_t** io_at, int32_t* io_length, uint32_t* out_value)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < *io_length; ++i) {
        const uint8_t b = (*io_at)[i];
        // Each byte adds seven bits, the highest group first: 0x81 0x20 gives 1, then (1 << 7) |
        // 0x20 = 160.
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            *io_at += i + 1;
            *io_length -= i + 1;
            *out_value = value;
            return true;
        }
    }
    return false;
}

const char* WBXML_KnownPublicID(uint32_t number)
{
    // For 0 and 1 the unsigned subtraction wraps, which the lower bound below also turns away.
    // Number 2 gives index 0, 14 the last entry, and 15 nil.
    const uint32_t index = number - kFirstKnownPublicID;
    return number >= kFirstKnownPublicID && index < sizeof(kPublicIDs) / sizeof(kPublicIDs[0]) ? kPublicIDs[index]
                                                                                            : nullptr;
}
