// Framesets: descriptions, layout records and the sharing of extents.
#include "tova/libtova/util/tova_www_frameset.h"

#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/util/tova_www_util.h"

namespace {

// Turns a frameset description into a layout record and keeps that record's sizes current.
// TFrameSetSchema_New parses the two length lists of a TFrameSetSpec into one block, column
// entries before row entries, and leaves the sizes at 0. TFrameSetSchema_ToPixelSizeX then fills
// them: it shares a virtual extent according to the kinds of length and scales the result to the
// real extent. TFrameSetSchema_RepartitionX moves one border afterwards, and
// TFrameSetSchema_ToAbstractSizeX turns the virtual sizes into pixel lengths, so that the next
// sharing starts from them.
constexpr int32_t kMaxInt = 0x7FFFFFFF;

// t * part / whole rounded half up, for 0 <= part <= whole and whole > 0. Sums
// of weights may pass 32 bits; they are then brought back into range together,
// which keeps the proportion. Agrees with WWWUtil_MulDiv where that fits.
int32_t ShareOf(int64_t t, int64_t part, int64_t whole)
{
    if (whole <= 0 || t <= 0 || part <= 0)
        return 0;
    if (t > kMaxInt)
        t = kMaxInt;
    // Both numbers are halved together: part 2^31 of whole 2^32 becomes 2^29 of 2^30 after two
    // rounds. Equal numbers stay equal.
    while (whole > kMaxInt || part > kMaxInt) {
        whole >>= 1;
        part >>= 1;
    }
    if (whole == 0)
        return 0;
    // When part equals whole, WWWUtil_MulDivU gives t back exactly, so the last cumulative share
    // in the callers uses up the full amount.
    return WWWUtil_MulDivU(static_cast<int32_t>(t), static_cast<int32_t>(part), static_cast<int32_t>(whole));
}

// Shares `amount` among the entries `pick` accepts, in proportion to
// `weight` (equally when all weights are 0), into fVirtualSize.
template <typename Pick, typename Weight>
void ShareAmong(TFrameSetSchemaEntry* entries, int32_t n, int32_t amount, Pick pick, Weight weight)
{
    // A first pass adds up the weights and counts the accepted entries, because each share needs
    // the final total.
    int64_t total = 0;
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i)
        if (pick(entries[i])) {
            total += weight(entries[i]);
            ++k;
        }
    if (k == 0)
        return;
    // The running total is rounded, not each share, and an entry gets the difference from the
    // previous rounded total. The sizes therefore add up to `amount` with no pixel lost: 100 among
    // three equal weights gives totals 33, 67 and 100, thus sizes 33, 34 and 33.
    int64_t cumulative = 0;
    int32_t j = 0;
    int32_t previous = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!pick(entries[i]))
            continue;
        ++j;
        int32_t share;
        if (total > 0) {
            cumulative += weight(entries[i]);
            share = ShareOf(amount, cumulative, total);
        } else {
            share = ShareOf(amount, j, k);
        }
        entries[i].fVirtualSize = share - previous;
        previous = share;
    }
}

// Fills one direction in two stages: fVirtualSize from the lengths and `virt`, then fSize by
// scaling the virtual sizes to `real`. Both extents must already be without the borders, as Extent
// gives them.
void Share(TFrameSetSchemaEntry* entries, int32_t n, int32_t real, int32_t virt)
{
    if (n <= 0)
        return;
    auto is_pixels = [](const TFrameSetSchemaEntry& e) { return e.fKind == TOVA_FRAMESET_PIXELS; };
    auto is_percent = [](const TFrameSetSchemaEntry& e) { return e.fKind == TOVA_FRAMESET_PERCENT; };
    auto is_relative = [](const TFrameSetSchemaEntry& e) { return e.fKind == TOVA_FRAMESET_RELATIVE; };
    auto length_of = [](const TFrameSetSchemaEntry& e) -> int64_t { return e.fLength > 0 ? e.fLength : 0; };

    if (virt <= 0) {
        for (int32_t i = 0; i < n; ++i)
            entries[i].fVirtualSize = 0;
    } else {
        int64_t pixels = 0;
        int64_t percents = 0;
        bool any_relative = false;
        bool any_percent = false;
        for (int32_t i = 0; i < n; ++i) {
            TFrameSetSchemaEntry& e = entries[i];
            if (is_pixels(e)) {
                // The first pass gives pixel and percent entries what they ask for and relative
                // ones nothing. The sums decide below whether that can stand. A negative pixel
                // length counts as 0 in the sum.
                e.fVirtualSize = e.fLength;
                pixels += length_of(e);
            } else if (is_percent(e)) {
                e.fVirtualSize = WWWUtil_MulDiv(virt, e.fLength, 100);
                percents += e.fVirtualSize;
                any_percent = true;
            } else {
                e.fVirtualSize = 0;
                any_relative = true;
            }
        }
        int64_t sum = pixels + percents;
        // When the requests fill the extent exactly they stand as they are, and relative entries
        // keep 0.
        if (sum != virt) {
            // Relative entries take what is left over. With 500 to share, lengths of 100 pixels,
            // 25% and one share give 100 and 125, and the relative entry gets 275.
            if (any_relative && sum < virt) {
                ShareAmong(entries, n, static_cast<int32_t>(virt - sum), is_relative, length_of);
            } else {
                bool pixels_share = true;
                if (any_percent) {
                    // Without relative entries, or with too much asked for, percent entries give
                    // way before pixel ones. They share what the pixels leave, in proportion to
                    // their percentages: with 400 to share, 100 pixels and twice 50% become 100,
                    // 150 and 150. The same step enlarges them when too little was asked for.
                    if (pixels < virt) {
                        ShareAmong(entries, n, static_cast<int32_t>(virt - pixels), is_percent, length_of);
                        pixels_share = false;
                    } else {
                        // The pixel lengths alone fill the extent, so percent entries get nothing
                        // and the pixel entries are scaled to fit below.
                        for (int32_t i = 0; i < n; ++i)
                            if (is_percent(entries[i]))
                                entries[i].fVirtualSize = 0;
                    }
                }
                // Pixel lengths act as mere weights here and may grow or shrink: two of 100 in an
                // extent of 400 become 200 each.
                if (pixels_share)
                    ShareAmong(entries, n, virt, is_pixels, length_of);
            }
        }
    }

    if (real == virt) {
        for (int32_t i = 0; i < n; ++i)
            entries[i].fSize = entries[i].fVirtualSize;
    } else if (virt <= 0) {
        // There are no virtual sizes to scale from, so the real extent is divided equally.
        int32_t previous = 0;
        for (int32_t j = 1; j <= n; ++j) {
            int32_t share = ShareOf(real, j, n);
            entries[j - 1].fSize = share - previous;
            previous = share;
        }
    } else {
        int64_t cumulative = 0;
        int32_t previous = 0;
        for (int32_t i = 0; i < n; ++i) {
            cumulative += entries[i].fVirtualSize > 0 ? entries[i].fVirtualSize : 0;
            // Again the running total is scaled and differences are taken, so rounding errors do
            // not pile up. Virtual sizes 100 and 300 of 400, scaled to a real 200, give totals 50
            // and 200, thus sizes 50 and 150.
            int32_t scaled = ShareOf(cumulative, real, virt);
            entries[i].fSize = scaled - previous;
            previous = scaled;
        }
    }
}

// The room left for frames once the borders between them are taken off: 600 with three columns and
// a border of 6 leaves 588. Worked out in 64 bits, because a huge border times the count would
// overflow, and held between 0 and kMaxInt.
int32_t Extent(int32_t total, int32_t count, int32_t border)
{
    int64_t extent = static_cast<int64_t>(total) - static_cast<int64_t>(count > 1 ? count - 1 : 0) * border;
    if (extent < 0)
        return 0;
    return extent > kMaxInt ? kMaxInt : static_cast<int32_t>(extent);
}

// Parses one direction's lengths into `entries`; `table` holds the description's
// entries for this direction (or is nil).
void ParseDirection(TFixedString text, TFrameSetSchemaEntry* entries, int32_t count,
                    const TFrameSetSpecEntry* table, const TFrameSetSpec* spec, int32_t* values, uint8_t* kinds)
{
    // The counts are the description's; a text with fewer items leaves the rest one share each.
    for (int32_t i = 0; i < count; ++i) {
        values[i] = 1;
        kinds[i] = '*';
    }
    if (text) {
        const char* chars = static_cast<const char*>(tova_std_handle_lock(text)) + TOVA_FIXEDSTRING_TEXT;
        // The returned item count is not needed: at most `count` items are written, and surplus
        // items in the text are dropped.
        WWWUtil_ParseMultiLengthN(chars, TFixedString_Length(text), values, kinds, count);
        tova_std_handle_unlock(text);
    }
    bool scale = spec->fScaleNumerator != 0 || spec->fScaleDenominator != 0;
    TOVA_IF_THEN(scale, spec->fScaleDenominator != 0);
    for (int32_t i = 0; i < count; ++i) {
        TFrameSetSchemaEntry& e = entries[i];
        e.fLength = values[i];
        e.fKind = kinds[i] == '%' ? TOVA_FRAMESET_PERCENT : kinds[i] == '*' ? TOVA_FRAMESET_RELATIVE
                                                                            : TOVA_FRAMESET_PIXELS;
        // Only pixel lengths are scaled, since percentages and shares are already proportions: 200
        // at 3 over 2 becomes 300. A zero denominator leaves the lengths as written.
        if (scale && spec->fScaleDenominator != 0 && e.fKind == TOVA_FRAMESET_PIXELS)
            e.fLength = WWWUtil_MulDiv(e.fLength, spec->fScaleNumerator, spec->fScaleDenominator);
        if (table) {
            e.fBorderColor = table[i].fBorderColor;
            e.fNoResize = table[i].fNoResize;
            e.fFrameBorder = table[i].fFrameBorder;
        } else {
            e.fBorderColor = e.fNoResize = e.fFrameBorder = 0;
        }
        e.fVirtualSize = e.fSize = 0;
    }
}

}  // namespace

// ---- Description ---------------------------------------------------------------------------

void TFrameSetSpec_Clear(TFrameSetSpec* spec, tova_bool reset_only)
{
    // With `reset_only` the fields are zeroed without releasing anything, for a spec whose
    // contents now belong to another one or were never set. Otherwise the string counts and the
    // entry table are given up first.
    if (!reset_only) {
        if (spec->fRowsStr)
            TFixedString_AddRefCount(spec->fRowsStr, -1);
        if (spec->fColsStr)
            TFixedString_AddRefCount(spec->fColsStr, -1);
        if (spec->fEntries)
            tova_std_handle_free(spec->fEntries);
    }
    tova_memset(spec, 0, sizeof(*spec));
}

void TFrameSetSpec_Move(TFrameSetSpec* target, TFrameSetSpec* source)
{
    // Without this test a move onto itself would release the contents and then copy zeros.
    if (target == source)
        return;
    TFrameSetSpec_Clear(target, tova_false);
    *target = *source;
    // The handles now belong to `target`. Releasing them here as well would give them up twice.
    TFrameSetSpec_Clear(source, tova_true);
}

tova_bool TFrameSetSpec_Copy(TFrameSetSpec* target, const TFrameSetSpec* source)
{
    TOVA_ASSERT(source->fRowsStr && source->fColsStr);
    // Tested before `target` is touched, so a source without both strings leaves the target as it
    // was.
    if (!source->fRowsStr || !source->fColsStr)
        return tova_false;
    if (target == source)
        return tova_true;
    TFrameSetSpec_Clear(target, tova_false);
    tova_handle entries = tova_handle_nil;
    if (source->fEntries) {
        int32_t size = tova_std_handle_size(source->fEntries);
        // The source label is popped before the result is tested, so that the early return cannot
        // leave it pushed.
        tova_memory_push_from(TOVA_MEMFROM_TPAGEEDITOR);
        entries = tova_std_handle_alloc(size);
        tova_memory_pop_from();
        // `target` was cleared above and stays an empty spec when memory runs out. Its earlier
        // contents are gone.
        if (!entries)
            return tova_false;
        void* to = tova_std_handle_lock(entries);
        const void* from = tova_std_handle_lock(source->fEntries);
        tova_memcpy(to, from, size);
        tova_std_handle_unlock(source->fEntries);
        tova_std_handle_unlock(entries);
    }
    // TFrameSetSpec_Clear drops one count from each string, so the copy takes its strings through
    // FixedString_NewFS and does not share the bare handles.
    target->fRowsStr = FixedString_NewFS(source->fRowsStr);
    target->fColsStr = FixedString_NewFS(source->fColsStr);
    target->fCols = source->fCols;
    target->fRows = source->fRows;
    target->fBorder = source->fBorder;
    target->fScaleNumerator = source->fScaleNumerator;
    target->fScaleDenominator = source->fScaleDenominator;
    target->fEntries = entries;
    return tova_true;
}

// ---- Layout record -------------------------------------------------------------------------

int32_t TFrameSetSchema_SizeFor(int32_t rows, int32_t cols)
{
    if (rows < 0 || cols < 0)
        return 0;
    // 16 bytes of header and 28 for each entry: two rows and three columns take 156. Even zero
    // counts give 16, so a result of 0 can only mean refusal.
    int64_t size = 16 + 28 * (static_cast<int64_t>(rows) + cols);
    return size > kMaxInt ? 0 : static_cast<int32_t>(size);
}

int32_t TFrameSetSchema_Advance(int32_t at, int32_t size, int32_t gap)
{
    // Three 32-bit numbers cannot overflow a 64-bit sum, so clamping afterwards is enough.
    const int64_t place = int64_t(at) + size + gap;
    return place > kMaxInt ? kMaxInt : place < INT32_MIN ? INT32_MIN : int32_t(place);
}

int32_t TFrameSetSchema_StructSize(const TFrameSetSchema* schema)
{
    return TFrameSetSchema_SizeFor(schema->fRows, schema->fCols);
}

TFrameSetSchema* TFrameSetSchema_New(const TFrameSetSpec* spec)
{
    int32_t size = TFrameSetSchema_SizeFor(spec->fRows, spec->fCols);
    if (size == 0)
        return nullptr;
    // One pair of scratch arrays serves both directions in turn, so it is sized for the larger
    // count, and for at least one item.
    int32_t most = spec->fRows > spec->fCols ? spec->fRows : spec->fCols;
    if (most < 1)
        most = 1;
    if (most > kMaxInt / 4)
        return nullptr;
    auto* schema = static_cast<TFrameSetSchema*>(tova_std_memory_alloc(size));
    auto* values = static_cast<int32_t*>(tova_std_memory_alloc(most * 4));
    auto* kinds = static_cast<uint8_t*>(tova_std_memory_alloc(most));
    // Any of the three allocations may have failed, so those that succeeded are freed before
    // giving up.
    if (!schema || !values || !kinds) {
        if (schema)
            tova_std_memory_free(schema);
        if (values)
            tova_std_memory_free(values);
        if (kinds)
            tova_std_memory_free(kinds);
        return nullptr;
    }
    schema->fResizing = 0;
    schema->fCols = spec->fCols;
    schema->fRows = spec->fRows;
    schema->fBorder = spec->fBorder;
    TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema);

    const TFrameSetSpecEntry* table = nullptr;
    if (spec->fEntries) {
        // A table shorter than the counts is not read past its end.
        int32_t have = tova_std_handle_size(spec->fEntries) / static_cast<int32_t>(sizeof(TFrameSetSpecEntry));
        // The sum of the counts cannot overflow, as TFrameSetSchema_SizeFor has already bounded
        // it. With a table that is too short, `table` stays nil, it is not locked, and all border
        // fields become 0.
        if (have >= spec->fCols + spec->fRows)
            table = static_cast<const TFrameSetSpecEntry*>(tova_std_handle_lock(spec->fEntries));
    }
    ParseDirection(spec->fColsStr, entries, spec->fCols, table, spec, values, kinds);
    // Rows follow the columns in the table as well as in the record, hence the same offset of
    // fCols in both.
    ParseDirection(spec->fRowsStr, entries + spec->fCols, spec->fRows, table ? table + spec->fCols : nullptr, spec,
                   values, kinds);
    if (table)
        tova_std_handle_unlock(spec->fEntries);
    tova_std_memory_free(kinds);
    tova_std_memory_free(values);
    return schema;
}

void TFrameSetSchema_ToPixelSizeX(TFrameSetSchema* schema, int32_t width, int32_t height, int32_t virtual_width,
                                  int32_t virtual_height)
{
    // While a border is dragged the sizes stay as TFrameSetSchema_RepartitionX left them. Sharing
    // again from the lengths would undo the drag.
    if (schema->fResizing != 0)
        return;
    TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema);
    Share(entries, schema->fCols, Extent(width, schema->fCols, schema->fBorder),
          Extent(virtual_width, schema->fCols, schema->fBorder));
    Share(entries + schema->fCols, schema->fRows, Extent(height, schema->fRows, schema->fBorder),
          Extent(virtual_height, schema->fRows, schema->fBorder));
}

// Moves the border between entry `index` and the next one by `delta`, which may be negative. The
// last entry has no border after it and is refused. Nothing is changed when the answer is false.
tova_bool TFrameSetSchema_RepartitionX(TFrameSetSchema* schema, int32_t index, int32_t delta, int32_t real_extent,
                                       int32_t virtual_extent, tova_bool columns)
{
    int32_t count = columns ? schema->fCols : schema->fRows;
    if (index < 0 || index + 1 >= count)
        return tova_false;
    TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema) + (columns ? 0 : schema->fCols);
    TFrameSetSchemaEntry& first = entries[index];
    TFrameSetSchemaEntry& second = entries[index + 1];
    int64_t e = static_cast<int64_t>(first.fSize) + delta;
    int64_t f = static_cast<int64_t>(second.fSize) - delta;
    // Both frames must keep at least one pixel.
    if (e <= 0 || f <= 0 || e > kMaxInt || f > kMaxInt)
        return tova_false;
    first.fSize = static_cast<int32_t>(e);
    second.fSize = static_cast<int32_t>(f);
    if (real_extent == virtual_extent) {
        first.fVirtualSize += delta;
        second.fVirtualSize -= delta;
    } else {
        int64_t real = real_extent > 0 ? real_extent : 0;
        int64_t virt = virtual_extent > 0 ? virtual_extent : 0;
        if (virt < real)
            virt = real;
        int64_t both = static_cast<int64_t>(first.fVirtualSize) + second.fVirtualSize;
        // The first virtual size follows from the new real one, and the second takes the rest of
        // the pair's sum, so the other entries are unaffected. With real 400 and virtual 800,
        // sizes 90 and 90 moved by 10 give a first virtual size of 200, and 160 of the former 360
        // for the second.
        int64_t v1 = real == 0 ? e / 2 : e * virt / real;
        if (v1 > kMaxInt)
            v1 = kMaxInt;
        first.fVirtualSize = static_cast<int32_t>(v1);
        int64_t v2 = both - v1;
        second.fVirtualSize = static_cast<int32_t>(v2 < INT32_MIN ? INT32_MIN : v2 > kMaxInt ? kMaxInt : v2);
    }
    return tova_true;
}

void TFrameSetSchema_ToAbstractSizeX(TFrameSetSchema* schema, int32_t, int32_t, tova_bool columns)
{
    TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema) + (columns ? 0 : schema->fCols);
    int32_t count = columns ? schema->fCols : schema->fRows;
    for (int32_t i = 0; i < count; ++i) {
        // The original percentages and shares are replaced. Sharing the same virtual extent again
        // then finds a sum that already fits and reproduces these sizes.
        entries[i].fLength = entries[i].fVirtualSize;
        entries[i].fKind = TOVA_FRAMESET_PIXELS;
    }
}
