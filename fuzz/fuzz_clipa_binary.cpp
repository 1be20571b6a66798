// Fuzz target of the card's binary form: any bytes in; a form that converts
// gives exactly the length it measured, a text of a snip that reads back and
// round-trips (its IP-ID within the text form's bound), and never writes past the output. A leak, a read or write
// past a buffer or a broken text aborts.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_clipa_common.h"

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 600)
        return 0;
    // The input is copied into a buffer of its own size: a read past it is seen.
    std::vector<uint8_t> form(data, data + size);
    int32_t length = -1;
    if (ClipaBinary_ToText(form.data(), int32_t(size), nullptr, 0, &length) != 0)
        return 0;
    std::vector<char> text(size_t(length) + 1);
    int32_t again = -1;
    if (ClipaBinary_ToText(form.data(), int32_t(size), text.data(), length + 1, &again) != 0 || again != length ||
        text[size_t(length)] != 0 || int32_t(std::strlen(text.data())) > length)
        abort();
    // The conversion gives a snip that reads, unless its IP-ID is longer
    // than the text form allows (the binary form does not bound it).
    TClipaRecord* record = ClipaRecord_New(FuzzClipa_Procs());
    const int32_t read = ClipaRecord_Parse(record, text.data(), length);
    if (read == 0 && ClipaRecord_GetType(record) == kClipaType_Snip)
        FuzzClipa_CheckRoundTrip(record);
    else if (read != kClipa_IPIDLength)
        abort();
    ClipaRecord_Delete(record);
    if (FuzzClipa_LiveBuffers() != 0)
        abort();
    return 0;
}
