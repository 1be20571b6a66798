// Fuzz target of a movie's metadata reader: the RDF text a movie carries,
// read into the element tree and asked every question the plug-in asks.
//
// Input: one option byte, then the text. Bits 0-1 pick where the text lands:
// alone, after a read of a known document (which the read must replace), or
// read twice. Every element id and the first indices of each are asked:
// without an RDF element every count is -1 and every answer none; with one,
// an element's value exists exactly below its count. Finishing the tree must
// leave the tank as it was.
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_peers.h"
#include "package/tova/package/libfl3/flash_metadata.h"

namespace {

alignas(16) uint8_t gArea[4 * 1024 * 1024];

constexpr char kKnown[] =
    "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
    "<rdf:Description><dc:title>known</dc:title><dc:type><rdf:Bag><rdf:li>a</rdf:li></rdf:Bag></dc:type>"
    "</rdf:Description></rdf:RDF>";
constexpr int32_t kIds = 50;

void Check(bool ok)
{
    if (!ok) abort();
}

void Ask(TFLMetadataTree* tree)
{
    const bool rdf = TFLMetadata_RDF(tree) != tova_pix_nil;
    for (int32_t id = 0; id < kIds; ++id) {
        const int32_t count = TFLMetadata_Count(tree, id);
        Check(rdf ? count >= 0 : count == -1);
        for (int32_t index = -1; index < 3; ++index) {
            char* value = TFLMetadata_Get(tree, id, index);
            // An answer may be missing for want of memory, never made up.
            if (value) {
                Check(index >= 0 && index < count);
                tova_std_memory_free(value);
            }
        }
    }
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t bits = 0;
    std::string text;
    if (!FuzzOptionByteAndBody(data, size, 65535, gArea, int32_t(sizeof gArea), &bits, &text)) return 0;
    const TTankUsage before = FuzzTankUsage();
    TFLMetadataTree tree;
    if (TFLMetadata_Initialize(&tree)) {
        if ((bits & 3) == 1) (void)TFLMetadata_Read(&tree, kKnown, int32_t(std::strlen(kKnown)));
        (void)TFLMetadata_Read(&tree, text.data(), int32_t(text.size()));
        if ((bits & 3) == 2) (void)TFLMetadata_Read(&tree, text.data(), int32_t(text.size()));
        Ask(&tree);
        TFLMetadata_Finalize(&tree);
    }
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
