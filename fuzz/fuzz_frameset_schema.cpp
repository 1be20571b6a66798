// Fuzz target of a frameset's sharing of its pane: the page's rows and cols
// texts in, the columns' and rows' pixel sizes out, then a border dragged.
//
// Input: a header of 16 bytes, then the cols text, a '|', and the rows text.
// Header, little-endian: width, height, virtual width, virtual height (each
// 2 bytes, signed), the border width (4 bytes, the top bit cleared), the
// scale numerator (1 byte, 0 none), the dragged border's index (1 byte) and
// the drag's distance (2 bytes, signed).
// A count that is not the texts', a size below 0, sizes that do not add up
// to what the borders leave of the pane, a drag that changes that sum or
// leaves a frame of no size, a border place that runs backwards, or a leak
// aborts. A virtual size below 0 (the pane's own one) stands for the real one.
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_peers.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libtova/util/tova_www_util.h"

namespace {

alignas(16) uint8_t gArea[2 * 1024 * 1024];

int32_t Word(const uint8_t* at) { return int16_t(uint16_t(at[0] | at[1] << 8)); }

// What the borders between `count` entries leave of `total`, as a page's pane gives it.
int64_t Room(int32_t total, int32_t count, int32_t border)
{
    const int64_t room = int64_t(total) - int64_t(count - 1) * border;
    return room < 0 ? 0 : room;
}

// The pixel sizes' sum; a size below 0 aborts, and so does a virtual one
// when `virtual_too`.
int64_t Sum(const TFrameSetSchemaEntry* entries, int32_t count, bool virtual_too)
{
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (entries[i].fSize < 0 || (virtual_too && entries[i].fVirtualSize < 0))
            abort();
        sum += entries[i].fSize;
    }
    return sum;
}

// The places of the borders after each entry never run backwards.
void CheckPlaces(const TFrameSetSchemaEntry* entries, int32_t count, int32_t border)
{
    int32_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t next = TFrameSetSchema_Advance(at, entries[i].fSize, border);
        if (next < at)
            abort();
        at = next;
    }
}

void Run(const uint8_t* data, size_t size)
{
    // A pane without a virtual size of its own shares its real one, as a pane's layout does.
    const int32_t width = Word(data), height = Word(data + 2);
    const int32_t vwidth = Word(data + 4) < 0 ? width : Word(data + 4), vheight = Word(data + 6) < 0 ? height : Word(data + 6);
    const int32_t border = int32_t((uint32_t(data[8]) | uint32_t(data[9]) << 8 | uint32_t(data[10]) << 16 |
                                    uint32_t(data[11]) << 24) & 0x7FFFFFFFu);
    const int32_t scale = data[12], index = data[13], delta = Word(data + 14);
    const char* text = reinterpret_cast<const char*>(data + 16);
    const int32_t length = int32_t(size - 16);
    const char* bar = static_cast<const char*>(memchr(text, '|', size_t(length)));
    const int32_t cols_length = bar ? int32_t(bar - text) : length;
    const char* rows = bar ? bar + 1 : text + length;
    const int32_t rows_length = bar ? length - cols_length - 1 : 0;

    TFrameSetSpec spec{};
    spec.fColsStr = cols_length > 0 ? FixedString_NewSS(text, cols_length) : FixedString_NewSS("*", 1);
    spec.fRowsStr = rows_length > 0 ? FixedString_NewSS(rows, rows_length) : FixedString_NewSS("*", 1);
    if (!spec.fColsStr || !spec.fRowsStr)
        abort();
    spec.fCols = WWWUtil_ParseMultiLength(text, cols_length, nullptr, nullptr);
    spec.fRows = WWWUtil_ParseMultiLength(rows, rows_length, nullptr, nullptr);
    if (spec.fCols < 1 || spec.fRows < 1 || spec.fCols > length + 1 || spec.fRows > length + 1)
        abort();
    spec.fBorder = border;
    if (scale) {
        spec.fScaleNumerator = scale;
        spec.fScaleDenominator = 256;
    }
    if (TFrameSetSchema* schema = TFrameSetSchema_New(&spec)) {
        if (schema->fCols != spec.fCols || schema->fRows != spec.fRows)
            abort();
        TFrameSetSchema_ToPixelSizeX(schema, width, height, vwidth, vheight);
        TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema);
        const int32_t counts[2] = {schema->fCols, schema->fRows};
        const int32_t totals[2] = {width, height}, virtuals[2] = {vwidth, vheight};
        TFrameSetSchemaEntry* parts[2] = {entries, entries + schema->fCols};
        for (int32_t axis = 0; axis < 2; ++axis) {
            const int64_t room = Room(totals[axis], counts[axis], border);
            const int64_t sum = Sum(parts[axis], counts[axis], true);
            if (sum != room)
                abort();
            CheckPlaces(parts[axis], counts[axis], border);
            const bool columns = axis == 0;
            if (TFrameSetSchema_RepartitionX(schema, index, delta, int32_t(room),
                                             int32_t(Room(virtuals[axis], counts[axis], border)),
                                             columns ? tova_true : tova_false)) {
                if (Sum(parts[axis], counts[axis], false) != sum || parts[axis][index].fSize <= 0 ||
                    parts[axis][index + 1].fSize <= 0)
                    abort();
            }
        }
        tova_std_memory_free(schema);
    }
    TFrameSetSpec_Clear(&spec, tova_false);
}

}  // namespace

extern "C" uint32_t tovaGetTickCountPeer() { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = tova_std_memory_initialize(gArea, sizeof gArea);
    if (!started || size < 16 || size > 4096)
        return 0;
    const TTankUsage before = FuzzTankUsage();
    Run(data, size);
    FuzzAbortUnlessTankUsage(before);
    return 0;
}
