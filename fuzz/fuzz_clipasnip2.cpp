// Fuzz target of the second line's snippet cards: any bytes as a card's
// text record. A record read must write back a text that reads again to the
// same fields, and its two pages must be made; the host's allocator must
// hold nothing once the record is gone.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "package/brek2/package/tova_clipasnip.h"
#include "tova/libtova/memory/tova_memory.h"

using namespace tova2;

namespace {

// The kernel's memory for the link scan.
alignas(4096) uint8_t gArea[tova2::TOVA_MEMORY_AREA_BYTES + tova2::TOVA_MEMORY_BSIZE];
int gHeld = 0;
void* Allocate(int32_t size)
{
    ++gHeld;
    return std::malloc(size_t(size > 0 ? size : 1));
}
void Free(void* block)
{
    --gHeld;
    std::free(block);
}
int32_t Style(const char*, int32_t, TClipaSnipStyle*) { return 0; }

bool SameField(TClipaSnip* a, TClipaSnip* b, int32_t field)
{
    const char *x = nullptr, *y = nullptr;
    const int32_t n = ClipaSnip_GetField(a, &x, field);
    const int32_t m = ClipaSnip_GetField(b, &y, field);
    return n == m && (n <= 0 || std::memcmp(x, y, size_t(n)) == 0);
}

}  // namespace

// A fixed tick, so that a run repeats.
extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = tova_std_memory_initialize(gArea, int32_t(sizeof gArea)) != 0;
    if (!started)
        return 0;
    TClipaSnipOps ops;
    if (!ClipaSnipOps_Initialize(&ops, Allocate, Free) || !ClipaSnipOps_SetCategoryProc(&ops, Style))
        abort();
    TClipaSnip* snip = ClipaSnip_New(&ops);
    TClipaSnip* again = ClipaSnip_New(&ops);
    const int32_t length = int32_t(size > 4096 ? 4096 : size);
    if (ClipaSnip_Parse(snip, reinterpret_cast<const char*>(data), length) == 0) {
        const char* text = nullptr;
        const int32_t n = ClipaSnip_ToText(snip, &text);
        if (n <= 0 || ClipaSnip_Parse(again, text, n) != 0)
            abort();
        for (int32_t field : {TOVA_CLIPA_FIELD_VERSION, TOVA_CLIPA_FIELD_URL, TOVA_CLIPA_FIELD_DATA1,
                              TOVA_CLIPA_FIELD_DATA2, TOVA_CLIPA_FIELD_DATA3, TOVA_CLIPA_FIELD_CAT})
            if (!SameField(snip, again, field))
                abort();
        const char *header = nullptr, *body = nullptr;
        int32_t headerLength = 0, bodyLength = 0;
        if (ClipaSnip_ToHTML(snip, &header, &headerLength, &body, &bodyLength) != 0 || !header || !body ||
            int32_t(std::strlen(header)) != headerLength || int32_t(std::strlen(body)) != bodyLength)
            abort();
    }
    ClipaSnip_Delete(snip);
    ClipaSnip_Delete(again);
    if (gHeld != 0)
        abort();
    return 0;
}
