// Frameset lengths and the sharing of a pane among its frames.
#include "tova/libtova/util/tova_www_frameset.h"

#include "tova/libtova/clib/tova_clib.h"

#include "kernel/generation.h"

namespace tova2 {

// ---- Lengths ---------------------------------------------------------------------------

void TFrameSetLengths_Reset(TFrameSetLengths* lengths, tova_bool keep)
{
    // With keep set the references are just forgotten, because another record has taken them over.
    // Releasing them here would pull them from under that record.
    if (!keep) {
        if (lengths->fRows)
            TFixedString_ChangeRefCount(lengths->fRows, -1);
        if (lengths->fCols)
            TFixedString_ChangeRefCount(lengths->fCols, -1);
        if (lengths->fLengths)
            tova_std_handle_free(lengths->fLengths);
    }
    tova_mem_fill(lengths, 0, sizeof(*lengths));
}

void TFrameSetLengths_Move(TFrameSetLengths* target, TFrameSetLengths* source)
{
    // Without this test a move onto itself would free its own texts and lengths before copying
    // them.
    if (target == source)
        return;
    TFrameSetLengths_Reset(target, tova_false);
    *target = *source;
    // The target holds the handles now, so the source is cleared without releasing anything.
    TFrameSetLengths_Reset(source, tova_true);
}

// Splits the text at separators and classes each piece by the character after its number.
// "100,20%,*" stores 100 pixels, 20 percent and one relative share, and returns 3. The caller can
// run it with nil arrays first to learn the size both arrays need.
int32_t WWWUtil_ParseFrameLengths(const char* text, int32_t length, int32_t* out_values, int32_t* out_kinds)
{
    auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    int32_t count = 0;
    auto store = [&](int32_t value, int32_t kind) {
        if (out_values) {
            out_values[count] = value;
            out_kinds[count] = kind;
        }
        ++count;
    };
    // A nil text or a negative length makes the range empty, so the loop does not run.
    const char* end = text ? text + (length > 0 ? length : 0) : nullptr;
    for (const char* p = text; p < end;) {
        if (separator(*p)) {
            ++p;
            continue;
        }
        const char* rest;
        int32_t rest_length;
        const int32_t value = tova_ss_parse_ushort(p, int32_t(end - p), &rest, &rest_length);
        const bool digits = rest != p;
        const char next = rest < end ? *rest : 0;
        if (next == '%')
            store(value, TOVA_FRAMELEN_PERCENT);
        else if (next == '*')
            store(value == 0 ? 1 : value, TOVA_FRAMELEN_RELATIVE);
        else if (!digits && (next == 0 || separator(next)))
            store(1, TOVA_FRAMELEN_RELATIVE);
        else
            store(value, TOVA_FRAMELEN_PIXELS);
        // What follows the number is passed over up to the next separator, so "12px" is a single
        // entry of 12 pixels.
        p = rest;
        while (p < end && !separator(*p))
            ++p;
    }
    // Even an empty text stores one entry, so the arrays need room for at least one.
    if (count == 0)
        store(1, TOVA_FRAMELEN_RELATIVE);
    return count;
}

// ---- Layout ----------------------------------------------------------------------------

int32_t TFrameSetSchema_StructSize(const TFrameSetSchema* schema)
{
    // The header's 16 bytes plus 28 for each entry: two horizontal entries and one vertical make 3
    // * 28 + 16 = 100.
    return (schema->fHorizontalCount + schema->fVerticalCount) * int32_t(sizeof(TFrameSetSchemaEntry)) +
           int32_t(sizeof(TFrameSetSchema));
}

namespace {

constexpr int64_t kMaxInt = 0x7FFFFFFF;

// Sizes are worked out in 64 bits, so products of two 32-bit values do not overflow. This brings
// them back to the field's range.
int32_t Clamp(int64_t value)
{
    return value > kMaxInt ? int32_t(kMaxInt) : value < -kMaxInt - 1 ? int32_t(-kMaxInt - 1) : int32_t(value);
}

// Shares `amount` among the entries of `kind`, each amount x own length /
// total (equally when all lengths are 0), truncated; what truncation leaves
// goes to the last one.
void ShareAmong(TFrameSetSchemaEntry* entries, int32_t n, int32_t kind, int64_t amount)
{
    int64_t total = 0;
    int32_t taking = 0;
    int32_t last = -1;
    for (int32_t i = 0; i < n; ++i)
        if (entries[i].fKind == kind) {
            total += entries[i].fLength > 0 ? entries[i].fLength : 0;
            ++taking;
            last = i;
        }
    // SizeGroup picks a kind that is present in the group. The early return also keeps last from
    // being used as index -1.
    TOVA_ASSERT_MSG(taking > 0, "in_num > 0");
    if (taking == 0)
        return;
    int64_t given = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (entries[i].fKind != kind)
            continue;
        const int64_t weight = entries[i].fLength > 0 ? entries[i].fLength : 0;
        // An amount of 100 over three lengths of 1 gives 33 each, and the remaining 1 makes the
        // last entry 34.
        const int64_t share = total > 0 ? amount * weight / total : amount / taking;
        entries[i].fLayoutSize = Clamp(share);
        given += share;
    }
    entries[last].fLayoutSize = Clamp(entries[last].fLayoutSize + (amount - given));
}

// Sizes one row or column of frames in two steps: first layout sizes that fill the layout area,
// then screen sizes scaled down from them. Both areas lose the gaps between frames first.
void SizeGroup(TFrameSetSchemaEntry* entries, int32_t n, int32_t spacing, int32_t screen, int32_t layout,
               const char* empty_screen)
{
    if (n <= 0)
        return;
    const int64_t gaps = int64_t(spacing) * (n - 1);
    const int64_t s = int64_t(screen) - gaps;
    // The layout area is never taken smaller than the screen, so l is at least s.
    const int64_t l = int64_t(layout > screen ? layout : screen) - gaps;
    // No room is left after the gaps. Stopping here also keeps l from being a zero divisor further
    // down.
    if (l <= 0) {
        TOVA_ASSERT_MSG(s <= 0, empty_screen);
        for (int32_t i = 0; i < n; ++i)
            entries[i].fLayoutSize = entries[i].fScreenSize = 0;
        return;
    }
    int64_t total = 0;
    int64_t pixels = 0;
    bool relative = false;
    bool percent = false;
    for (int32_t i = 0; i < n; ++i) {
        TFrameSetSchemaEntry& e = entries[i];
        if (e.fKind == TOVA_FRAMESIZE_PIXELS) {
            e.fLayoutSize = e.fLength;
            pixels += e.fLength;
        } else if (e.fKind == TOVA_FRAMESIZE_PERCENT) {
            e.fLayoutSize = Clamp(l * e.fLength / 100);
            percent = true;
        } else {
            // Relative entries count as 0 until the others are summed, because they share what is
            // left.
            e.fLayoutSize = 0;
            relative = true;
        }
        total += e.fLayoutSize;
    }
    // The sizes miss the area, and one kind absorbs the difference. In an area of 400, entries of
    // 100 pixels, 25%, 1* and 3* first sum to 200, so the relative ones get 50 and 150. When
    // nothing relative can fill up, percentages give way before pixel lengths: 100 pixels, 50% and
    // 50% sum to 500, so the percentages share 300 and get 150 each.
    if (total != l) {
        if (relative && total < l) {
            ShareAmong(entries, n, TOVA_FRAMESIZE_RELATIVE, l - total);
        } else if (!percent) {
            ShareAmong(entries, n, TOVA_FRAMESIZE_PIXELS, l);
        } else if (pixels >= l) {
            // The pixel lengths alone fill the area, so the percentages vanish and the pixel
            // lengths are scaled to fit.
            for (int32_t i = 0; i < n; ++i)
                if (entries[i].fKind == TOVA_FRAMESIZE_PERCENT)
                    entries[i].fLayoutSize = 0;
            ShareAmong(entries, n, TOVA_FRAMESIZE_PIXELS, l);
        } else {
            ShareAmong(entries, n, TOVA_FRAMESIZE_PERCENT, l - pixels);
        }
    }
    if (s == l) {
        for (int32_t i = 0; i < n; ++i)
            entries[i].fScreenSize = entries[i].fLayoutSize;
        return;
    }
    int64_t given = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Layout sizes 100, 150 and 150 of 400, on a screen of 300, become 75, 112 and 112.
        const int64_t size = s > 0 ? s * entries[i].fLayoutSize / l : 0;
        entries[i].fScreenSize = Clamp(size);
        given += size;
    }
    // Truncation lost 1 of the 300 in that example, so the last entry becomes 113 and the group
    // fills the screen.
    if (s > 0)
        entries[n - 1].fScreenSize = Clamp(entries[n - 1].fScreenSize + (s - given));
}

}  // namespace

void TFrameSetSchema_ToPixelSizeX(TFrameSetSchema* schema, int32_t screen_width, int32_t screen_height,
                                  int32_t layout_width, int32_t layout_height)
{
    if (schema->fFixed)
        return;
    if (Kernel_Generation().fFrameSetOneSize) {
        // Its handsets lay a frame set out in the view alone: no larger
        // virtual size to scale down from.
        layout_width = screen_width;
        layout_height = screen_height;
    }
    TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema);
    SizeGroup(entries, schema->fHorizontalCount, schema->fSpacing, screen_width, layout_width, "in_width <= 0");
    SizeGroup(entries + schema->fHorizontalCount, schema->fVerticalCount, schema->fSpacing, screen_height,
              layout_height, "in_height <= 0");
}

// Freezes the layout sizes as lengths, so TFrameSetSchema_ToPixelSizeX must have filled them
// before. A later sizing for another area then scales them in proportion, whatever kinds they had.
void TFrameSetSchema_ToAbstractSizeX(TFrameSetSchema* schema, int32_t, int32_t, tova_bool horizontal)
{
    TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema) + (horizontal ? 0 : schema->fHorizontalCount);
    const int32_t count = horizontal ? schema->fHorizontalCount : schema->fVerticalCount;
    for (int32_t i = 0; i < count; ++i) {
        entries[i].fLength = entries[i].fLayoutSize;
        entries[i].fKind = TOVA_FRAMESIZE_PIXELS;
    }
}

// Changes just the two size columns, not fLength or fKind. Unless TFrameSetSchema_ToAbstractSizeX
// stores the result as lengths, the next TFrameSetSchema_ToPixelSizeX computes the old division
// again.
tova_bool TFrameSetSchema_RepartitionX(TFrameSetSchema* schema, int32_t index, int32_t delta, int32_t screen_size,
                                       int32_t layout_size, tova_bool horizontal)
{
    const int32_t count = horizontal ? schema->fHorizontalCount : schema->fVerticalCount;
    if (index < 0 || index + 1 >= count)
        return tova_false;
    TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema) + (horizontal ? 0 : schema->fHorizontalCount);
    TFrameSetSchemaEntry& a = entries[index];
    TFrameSetSchemaEntry& b = entries[index + 1];
    const int64_t new_a = int64_t(a.fScreenSize) + delta;
    const int64_t new_b = int64_t(b.fScreenSize) - delta;
    // Both new sizes are checked before either is stored, so a refusal changes nothing.
    if (new_a <= 0 || new_b <= 0 || new_a > kMaxInt || new_b > kMaxInt)
        return tova_false;
    a.fScreenSize = int32_t(new_a);
    b.fScreenSize = int32_t(new_b);
    if (screen_size == layout_size) {
        a.fLayoutSize = Clamp(int64_t(a.fLayoutSize) + delta);
        b.fLayoutSize = Clamp(int64_t(b.fLayoutSize) - delta);
    } else {
        // The pair keeps its joint layout size, so the other frames do not move. With a screen of
        // 300 and a layout of 600, a frame dragged from 100 to 120 gets 120 * 600 / 300 = 240, and
        // its neighbour the rest of the pair.
        const int64_t pair = int64_t(a.fLayoutSize) + b.fLayoutSize;
        const int64_t wider = layout_size > screen_size ? layout_size : screen_size;
        const int64_t layout_a = screen_size > 0 ? new_a * wider / screen_size : new_a / 2;
        a.fLayoutSize = Clamp(layout_a);
        b.fLayoutSize = Clamp(pair - layout_a);
    }
    return tova_true;
}

}  // namespace tova2
