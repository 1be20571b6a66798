// Fuzz target of the download-descriptor reader: a text read into a tree,
// and a descriptor that reads written out and read again.
//
// Input: one option byte (bit 0: the ext: scheme allowed), then the text. A
// descriptor that reads must read again from its own written form; from then
// on writing and reading change nothing. (The first written form may still
// differ: white space that the reader skips beside tags can come to stand
// beside a tag once a broken element between was dropped.) Every run must
// leave the tank as it was; a failed check aborts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_peers.h"
#include "tova/libxml/ddf/tova_ddfreader.h"

namespace {

alignas(16) uint8_t gArea[8 * 1024 * 1024];

int32_t Append(void* user, const void* data, int32_t length, int32_t* out_written)
{
    static_cast<std::string*>(user)->append(static_cast<const char*>(data), size_t(length));
    *out_written = length;
    return 0;
}

// The read's result, and the written descriptor when it read.
int32_t ReadAndWrite(const std::string& text, bool allow_ext, std::string* out_written)
{
    TDDFTree tree;
    if (!TDDFTree_Initialize(&tree))
        return TOVA_E_NOMEM;
    const int32_t result = TDDFTree_ReadDescriptor(&tree, text.data(), int32_t(text.size()), allow_ext);
    if (result == TOVA_E_OK && TDDFTree_Write(&tree, Append, out_written) != TOVA_E_OK)
        abort();
    TDDFTree_Finalize(&tree);
    return result;
}

}  // namespace

// A fixed tick: the reader's time limit is never reached.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t bits = 0;
    std::string text;
    if (!FuzzOptionByteAndBody(data, size, 1 << 20, gArea, int32_t(sizeof gArea), &bits, &text))
        return 0;
    const bool allow_ext = bits & 1;
    const TTankUsage before = FuzzTankUsage();
    {
        std::string written;
        const int32_t result = ReadAndWrite(text, allow_ext, &written);
        if (result != TOVA_E_OK && result != -1 && result != TOVA_E_NOMEM)
            abort();
        if (result == TOVA_E_OK) {
            std::string again, third;
            if (ReadAndWrite(written, allow_ext, &again) != TOVA_E_OK ||
                ReadAndWrite(again, allow_ext, &third) != TOVA_E_OK || third != again) {
                fprintf(stderr, "written:\n%s\nread again:\n%s\nand again:\n%s\n", written.c_str(), again.c_str(),
                        third.c_str());
                abort();
            }
        }
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
