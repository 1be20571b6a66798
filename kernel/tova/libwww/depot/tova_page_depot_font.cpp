// Page depot: page fonts, size steps, font matching and text width.
#include "tova/libwww/depot/tova_page_depot_font.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// The pointer is for use between the lock and its UnlockFont on the same pix. The functions below
// copy out what they need and unlock before they return or call the host.
TPageFont* LockFont(TPageDepot* depot, tova_pix pix) { return static_cast<TPageFont*>(TTree_LockItem(&depot->fTree, pix)); }
void UnlockFont(TPageDepot* depot, tova_pix pix) { TTree_UnlockItem(&depot->fTree, pix); }

bool SameRequest(const TPageFontRequest& a, const TPageFontRequest& b)
{
    // The requested size counts as well as the resolved one, so a font asked for by step and one
    // asked for in pixels stay separate even when both come to the same pixel size.
    return a.fSize == b.fSize && a.fZero == b.fZero && a.fFour == b.fFour && a.fStyle == b.fStyle &&
           a.fSmallCaps == b.fSmallCaps && a.fWeight == b.fWeight;
}

bool Listed(const uint8_t* list, int32_t count, uint8_t value)
{
    for (int32_t i = 0; i < count; ++i)
        if (list[i] == value) return true;
    return false;
}

// The size, weight and style tests of a font entry.
bool Admits(const TPageFontEntry& e, const TPageFontRequest* request, int32_t pixel_size)
{
    // A minimum of 0 means no size limit at all, and the maximum is then ignored. Otherwise both
    // ends are included: 9 to 12 admits 9 and 12 but not 13.
    if (e.fMinSize != 0 && (pixel_size < e.fMinSize || pixel_size > e.fMaxSize)) return false;
    // Here a negative minimum, not 0, marks an entry open to every weight.
    if (e.fMinWeight >= 0 && (request->fWeight < e.fMinWeight || request->fWeight > e.fMaxWeight)) return false;
    // A null list sets no condition, whereas a list with a count of 0 admits nothing.
    if (e.fStyles && !Listed(e.fStyles, e.fStyleCount, request->fStyle)) return false;
    return !e.fVariants || Listed(e.fVariants, e.fVariantCount, request->fSmallCaps);
}

bool NameMatches(const TPageFontEntry& e, tova_bool exact, const char* name, int32_t length)
{
    if (exact) {
        if (!e.fFamily) return false;
        const int32_t n = int32_t(strlen(e.fFamily));
        return n == length && tova_ss_istreq_ss(e.fFamily, n, name, length);
    }
    // In the inexact pass a null name accepts every entry, while a given name accepts just the
    // entries that carry no family.
    return !name || !e.fFamily;
}

int32_t ClampToInt(int64_t v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int32_t(v)); }

// Scales a length by the pane's magnification factors in force.
int32_t Magnified(const TBrowserPane* pane, int32_t value, bool unscale)
{
    // The two flags are independent. With both set the factors apply one after the other, and with
    // neither the value comes back unchanged.
    const uint32_t flags = TBrowserPane_MagFlags(pane);
    if (flags & 1u) value = unscale ? TBrowserPane_UnscaleByMag(pane, value) : TBrowserPane_ScaleByMag(pane, value);
    if (flags & 2u)
        value = unscale ? TBrowserPane_UnscaleByTextMag(pane, value) : TBrowserPane_ScaleByTextMag(pane, value);
    return value;
}

bool FixedSizes(const TBrowserPane* pane)
{
    const TPageDepot* depot = TBrowserPane_PageDepot(pane);
    // A pane whose depot or class is absent counts as having scalable sizes.
    return depot && depot->fClass && (depot->fClass->fFlag & TOVA_DEPOTCLASS_FIXED_FONT_SIZES);
}

// The character set's own byte-length procedure, whose codec row rides as the state.
// The row answers 0 for a character the end of the text cuts off (a page
// whose load stopped mid-character, a run that ends in a stray lead byte):
// the bytes left are that one character, and the text before it keeps its width.
int32_t CodecCharLength(const uint8_t* text, int32_t length, void* state)
{
    int32_t kind = 0;
    const int32_t bytes =
        static_cast<const TCharSetCodec*>(state)->fLength(reinterpret_cast<const char*>(text), length, &kind);
    // A negative answer passes through unchanged. TPageDepot_TextWidth reads it as a number of
    // bytes to skip without width.
    return bytes == 0 ? length : bytes;
}

}  // namespace

void TPageCharScanner_Init(TPageCharScanner* scanner, const TCharSetInfo* info)
{
    // With no character set, bytes below 0x80 count as single characters. Either flag turns that
    // shortcut off, since such a byte may then be part of something longer.
    scanner->fAsciiSingle =
        !info || !(info->fFlags & (TOVA_CHARSET_FLAG_ISO2022 | TOVA_CHARSET_FLAG_NOT_ASCII_SAFE));
    scanner->fInfo = info;
    // Characters of three or more bytes (UTF-8, EUC-JP's 0x8F plane, GB 18030)
    // and every UTF-16 unit pass the two-byte class test only by this.
    const TCharSetCodec* codec = info ? CharSetCodec_IDToCodec(info->fBase.fID) : nullptr;
    scanner->fCharLength = codec && codec->fLength ? CodecCharLength : nullptr;
    // The state is set only together with the procedure that reads it. The cast fits the field's
    // type, and CodecCharLength reads the row as const again.
    scanner->fState = scanner->fCharLength ? const_cast<TCharSetCodec*>(codec) : nullptr;
}

// ---- Sizes --------------------------------------------------------------------------------------

void TPageDepot_StepToSizes(const TPageFontDatabase* database, const TBrowserPane* pane, int32_t step,
                            int32_t unused, int32_t* out_pixel_size, int32_t* out_milli_size)
{
    (void)unused;
    TOVA_ASSERT(step >= TOVA_FONT_SIZE_XXSMALL && step <= -1);
    // The clamps keep the table index in range. Step -1 reads the first size and
    // TOVA_FONT_SIZE_XXSMALL the last one used.
    if (step < TOVA_FONT_SIZE_XXSMALL) step = TOVA_FONT_SIZE_XXSMALL;
    if (step > -1) step = -1;
    const int32_t s = database ? database->fSizes[-step - 1] : 0;
    int32_t min_size, max_size;
    TBrowserPane_FontSizeLimits(pane, &min_size, &max_size);
    *out_milli_size = 0;

    // Fixed sizes bypass magnification, the limits and the floor of one pixel, so the table's
    // number is returned as it stands.
    if (FixedSizes(pane)) {
        TOVA_ASSERT(min_size == 0 && max_size == INT_MAX);
        *out_pixel_size = s;
        return;
    }
    if (TBrowserPane_MagFlags(pane)) {
        // Working in thousandths of a pixel keeps the fraction through scaling. The product is
        // formed in 64 bits and clamped, because the scaling takes an int32_t.
        const int64_t m = Magnified(pane, ClampToInt(int64_t(s) * 1000), false);
        // This rounds to the nearest pixel, halves upwards: 13500 gives 27, then 28, then 14,
        // while 13499 gives 26, then 27, then 13.
        const int64_t pixels = (2 * m / 1000 + 1) / 2;
        *out_pixel_size = pixels < 1 ? 1 : ClampToInt(pixels);
        if (min_size > 0 || max_size < INT_MAX) {
            // The limits are tested against the size cut down to whole pixels, not the rounded
            // one: 12900 counts as 12, so a minimum of 13 applies and a minimum of 12 does not. A
            // size set by a limit is whole, so the milli size stays 0.
            if (m / 1000 < min_size) {
                *out_pixel_size = min_size;
                return;
            }
            if (m / 1000 > max_size) {
                *out_pixel_size = max_size;
                return;
            }
        }
        // A positive milli size marks a fractional font, so a size of nothing becomes the smallest
        // such value. A whole size like 16000 leaves it 0, and the font is looked up by its pixels
        // instead.
        if (m <= 0)
            *out_milli_size = 1;
        else if (m % 1000 != 0)
            *out_milli_size = ClampToInt(m);
        return;
    }
    int32_t pixels = s <= 0 ? 1 : s;
    // The maximum is applied last, so it wins should the two limits ever cross.
    if (pixels < min_size) pixels = min_size;
    if (pixels > max_size) pixels = max_size;
    *out_pixel_size = pixels;
}

int32_t TPageDepot_SizeToStep(const int32_t sizes[8], const TBrowserPane* pane, int32_t size)
{
    // A negative size is a step already and is only held to the lowest one.
    if (size < 0) return size < TOVA_FONT_SIZE_XXSMALL ? TOVA_FONT_SIZE_XXSMALL : size;
    // Comparing in 256ths of a pixel keeps part of the fraction that undoing the magnification
    // leaves.
    int64_t wanted = int64_t(size) * 256;
    if (!FixedSizes(pane)) wanted = Magnified(pane, ClampToInt(wanted), true);
    bool equal = false;
    for (int32_t step = TOVA_FONT_SIZE_XXSMALL; step <= -1; ++step) {
        const int64_t step_size = int64_t(sizes[-step - 1]) * 256;
        // The table must grow from the lowest step up to -1. With 14, 18 and 24 at steps -3, -2
        // and -1, a wanted 18 is equal at -2 and returned when 24 proves larger, and 16 also gives
        // -2, the next size up. Among equal sizes the highest step wins.
        if (step_size > wanted) return equal ? step - 1 : step;
        equal = step_size == wanted;
    }
    // The largest size has no larger one after it to end the loop, so a match with it is settled
    // here. The answer 0 means that the wanted size exceeds every step.
    return equal ? -1 : 0;
}

int32_t TPageDepot_StepSize(const TPageFontDatabase* database, const TBrowserPane* pane, int32_t size)
{
    // Sizes from 0 up are pixels already and are not magnified. Zero becomes 1, as it does in
    // TPageDepot_FindOrMakeFont.
    if (size >= 0) return size == 0 ? 1 : size;
    TOVA_ASSERT(size >= TOVA_FONT_SIZE_XXSMALL);
    if (size < TOVA_FONT_SIZE_XXSMALL) size = TOVA_FONT_SIZE_XXSMALL;
    const int32_t s = database ? database->fSizes[-size - 1] : 0;
    // Unlike TPageDepot_StepToSizes, this function applies neither the pane's size limits nor
    // rounding to thousandths, and it accepts a null pane.
    if (!pane || FixedSizes(pane)) return s;
    return Magnified(pane, s, false);
}

// ---- Matching ----------------------------------------------------------------------------------

const TPageFontEntry* TPageDepot_MatchFont(const TPageFontDatabase* database, tova_bool exact, const char* name,
                                           int32_t length, const TPageFontRequest* request, int32_t pixel_size,
                                           int32_t charset)
{
    TOVA_ASSERT(!exact || name);
    if (!database || (exact && !name)) return nullptr;
    int32_t i = 0;
    while (i < database->fEntryCount && database->fEntries[i].fCharset != charset) ++i;
    // Entries of one character set must stand together in the table, because the search ends at
    // the first entry of another set. Within the run the first match wins, so table order is the
    // order of preference.
    for (; i < database->fEntryCount && database->fEntries[i].fCharset == charset; ++i) {
        const TPageFontEntry& e = database->fEntries[i];
        if (NameMatches(e, exact, name, length) && Admits(e, request, pixel_size)) return &e;
    }
    // An exact search reports its miss, so that the family list can go on to its next name.
    if (exact) return nullptr;
    // Fallbacks are tried without regard to the character set.
    for (int32_t f = 0; f < database->fFallbackCount; ++f) {
        const TPageFontEntry& e = database->fFallbacks[f];
        if (NameMatches(e, exact, name, length) && Admits(e, request, pixel_size)) return &e;
    }
    // As a last resort the first fallback is returned even though it failed the tests. An inexact
    // search therefore gives null only without a database or without fallbacks. The result points
    // into the database's own tables.
    return database->fFallbackCount > 0 ? &database->fFallbacks[0] : nullptr;
}

const TPageFontEntry* TPageDepot_MatchFamilyList(const TPageFontDatabase* database, const char* family,
                                                 int32_t family_length, const TPageFontRequest* request,
                                                 int32_t pixel_size, int32_t charset)
{
    const char* rest = family;
    // A null family counts as an empty list and goes straight to the inexact search at the end.
    int32_t left = family ? family_length : 0;
    while (left > 0) {
        const char* comma = static_cast<const char*>(memchr(rest, ',', size_t(left)));
        const int32_t n = comma ? int32_t(comma - rest) : left;
        const char* name = rest;
        int32_t length = n;
        tova_ss_trim(&name, &length);
        // Quotes are dropped only as a matching pair. The length test keeps a lone quote from
        // serving as both its own opening and closing mark.
        if (length >= 2 && (name[0] == '\'' || name[0] == '"') && name[length - 1] == name[0]) {
            ++name;
            length -= 2;
        }
        // Empty names, as between the commas of "a,,b", are skipped.
        if (length > 0) {
            const TPageFontEntry* e = TPageDepot_MatchFont(database, tova_true, name, length, request, pixel_size, charset);
            if (e) return e;
        }
        // The step takes in the comma if there was one. For "ab,c" it is 3 and then 1, which
        // brings the bytes left from 4 to 1 to 0 and ends the loop.
        rest += comma ? n + 1 : n;
        left -= comma ? n + 1 : n;
    }
    // No listed name matched, so any family that passes the size, weight and style tests will do.
    return TPageDepot_MatchFont(database, tova_false, nullptr, 0, request, pixel_size, charset);
}

// ---- Page fonts ---------------------------------------------------------------------------------

tova_pix TPageDepot_FindFont(TPageDepot* depot, TFixedString family, const TPageFontRequest* request,
                             int32_t pixel_size, int32_t milli_size, int32_t charset)
{
    (void)charset;  // fonts are shared by family, size and style alone
    if (!depot->fFontRoot) return tova_pix_nil;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fFontRoot); pix; pix = TTree_Next(&depot->fTree, pix)) {
        const TPageFont* f = LockFont(depot, pix);
        // Fractional and whole sizes are kept apart because fSize holds thousandths in one case
        // and pixels in the other. A font of 13500 is never taken for one of 14 pixels, though its
        // size rounds to that.
        const bool size_matches = milli_size > 0 ? (f->fFractional && f->fSize == milli_size)
                                                 : (!f->fFractional && f->fSize == pixel_size);
        TPageFontRequest r;
        memcpy(&r, &f->fRequest, sizeof(r));
        const bool found = size_matches && SameRequest(r, *request) && f->fFamily == family;
        // The comparison is finished before the unlock, since the record must not be read after
        // it. Unlocking ahead of the return also keeps the match from staying locked.
        UnlockFont(depot, pix);
        if (found) return pix;
    }
    return tova_pix_nil;
}

tova_pix TPageDepot_FindOrMakeFont(TPageDepot* depot, TFixedString family, const TPageFontRequest* request,
                                   int32_t milli_hint, int32_t charset)
{
    TBrowserPane* pane = depot->fPane;
    const TPageFontDatabase* database = TBrowserPane_FontDatabase(pane);
    int32_t pixel_size, milli_size;
    // A step is resolved against the pane's limits and magnification. A size in pixels is used as
    // given, along with the caller's milli size.
    if (request->fSize < 0) {
        TPageDepot_StepToSizes(database, pane, request->fSize, 0, &pixel_size, &milli_size);
    } else {
        pixel_size = request->fSize == 0 ? 1 : request->fSize;
        milli_size = milli_hint;
    }
    const tova_pix found = TPageDepot_FindFont(depot, family, request, pixel_size, milli_size, charset);
    if (found) return found;

    TPageFont record;
    memset(&record, 0, sizeof(record));
    // These two fields must follow the same rule as the size test in TPageDepot_FindFont, or the
    // next equal request would miss this font and make another.
    record.fFractional = milli_size > 0 ? 1 : 0;
    record.fSize = milli_size > 0 ? milli_size : pixel_size;
    record.fFamily = family;  // the caller's string lives as long as the page
    record.fRequest = *request;
    int16_t table[256];
    bool has_table = false;
    {
        // The family text stays pinned while the database and the host read it.
        const char* family_text = nullptr;
        int32_t family_length = 0;
        if (family) {
            family_text = static_cast<const char*>(tova_std_handle_lock(family)) + TOVA_FIXEDSTRING_TEXT;
            family_length = TFixedString_Length(family);
        }
        const TPageFontEntry* entry =
            TPageDepot_MatchFamilyList(database, family_text, family_length, request, pixel_size, charset);
        TOVA_ASSERT_MSG(entry, "the font database offers no font");
        // The database either lends a ready host font or describes one for the pane to make. A
        // lent font leaves fHostMade at 0, which keeps TPageDepot_TidyFonts from releasing it.
        if (entry && entry->fHostFont) {
            record.fFontHandle = entry->fHostFont;
            TOVA_ASSERT_MSG(entry->fMetrics, "a font entry with a host font has no metrics");
            if (entry->fMetrics) memcpy(record.fMetrics, entry->fMetrics, sizeof(record.fMetrics));
            if (entry->fWidthTable) {
                memcpy(table, entry->fWidthTable, sizeof(table));
                has_table = true;
            }
        } else if (entry) {
            record.fFontHandle =
                TBrowserPane_MakeFont(pane, entry, pixel_size, family_text, family_length, request, charset);
            // A failed make leaves a handle of 0 and no mark, so nothing is released for it later.
            record.fHostMade = record.fFontHandle ? 1 : 0;
            TBrowserPane_FontMetrics(pane, record.fFontHandle, record.fMetrics);
            has_table = TBrowserPane_FontWidthTable(pane, record.fFontHandle, charset, table);
        }
        if (family) tova_std_handle_unlock(family);
    }

    tova_pix pix;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
        pix = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageFont)));
        // Without room for the copy every width is asked of the host.
        if (pix && has_table) {
            record.fWidthTable = static_cast<int16_t*>(tova_std_memory_alloc(int32_t(sizeof(table))));
            if (record.fWidthTable) memcpy(record.fWidthTable, table, sizeof(table));
        }
    }
    // The width table is allocated only once the item exists, so on this path a font made by the
    // host is all there is to give back.
    if (!pix) {
        if (record.fHostMade) TBrowserPane_ReleaseFont(pane, record.fFontHandle);
        return tova_pix_nil;
    }
    auto* f = LockFont(depot, pix);
    // From here the tree item owns the width table and any font the host made, and
    // TPageDepot_TidyFonts gives them up.
    memcpy(f, &record, sizeof(record));
    UnlockFont(depot, pix);
    // The item is linked in after it has been filled, so a walk of the fonts never meets a blank
    // record.
    TTree_ChainChildBefore(&depot->fTree, depot->fFontRoot, tova_pix_nil, pix);
    return pix;
}

void TPageDepot_TidyFonts(TPageDepot* depot)
{
    if (!depot->fFontRoot) return;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fFontRoot); pix; pix = TTree_Next(&depot->fTree, pix)) {
        TPageFont* f = LockFont(depot, pix);
        // The handle and table are taken out and their fields cleared before anything is released.
        // A second call then finds nothing to free, and the emptied items stay in the tree.
        const uintptr_t handle = f->fHostMade ? f->fFontHandle : 0;
        int16_t* table = f->fWidthTable;
        f->fFontHandle = 0;
        f->fHostMade = 0;
        f->fWidthTable = nullptr;
        UnlockFont(depot, pix);
        // A font the database lent lives on with the database.
        if (handle) TBrowserPane_ReleaseFont(depot->fPane, handle);
        if (table) tova_std_memory_free(table);
    }
}

// ---- Text width ---------------------------------------------------------------------------------

int32_t TPageDepot_TextWidth(TPageDepot* depot, const TPageFont* font, const char* text, int32_t length,
                             int32_t charset, const TPageCharScanner* scanner)
{
    TBrowserPane* pane = depot->fPane;
    const int16_t* table = font->fWidthTable;
    // Without a table the host measures the whole run in one call, and the scanner is not used.
    if (!table) return TBrowserPane_MeasureText(pane, font->fFontHandle, text, length, charset);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const uint32_t lead = scanner->fInfo ? scanner->fInfo->fLeadClass : 0;
    const uint32_t trail = scanner->fInfo ? scanner->fInfo->fTrailClass : 0;
    auto width_of = [&](const uint8_t* at, int32_t n) -> int32_t {
        // The table is indexed by a character's first byte alone, for longer characters too. A
        // negative entry means that the host must measure this character.
        const int32_t w = table[*at];
        return w >= 0 ? w : TBrowserPane_MeasureText(pane, font->fFontHandle, reinterpret_cast<const char*>(at), n, charset);
    };
    int64_t width = 0;
    int32_t i = 0;
    // At least two bytes remain inside the loop, so reading at[1] stays within the text. For one
    // single byte followed by a two-byte character, the steps are 1 and 2, and the loop ends at 3
    // with nothing left over.
    while (length - i > 1) {
        const uint8_t* at = bytes + i;
        int32_t c;
        // The order matters: the ASCII shortcut comes first, then the two-byte class test, and the
        // codec is asked only about what neither recognised.
        if (scanner->fAsciiSingle && at[0] < 0x80)
            c = 1;
        else if (lead && CharSet_ByteIs(at[0], lead) && CharSet_ByteIs(at[1], trail))
            c = 2;
        else if (scanner->fCharLength)
            c = scanner->fCharLength(at, length - i, scanner->fState);
        else
            c = 1;
        // A length of 0 would keep the loop in place for ever. CodecCharLength never returns it
        // for the bytes passed here, as it turns 0 into the length left.
        if (c == 0) {
            TOVA_ASSERT_MSG(false, "a character of no bytes");
            return 0;
        }
        if (c < 0) {
            // For example, -3 moves on three bytes and adds no width. Should the skip pass the
            // end, the loop stops and the last-byte step below adds nothing.
            i += -c;
            continue;
        }
        // A character said to be longer than the text is cut to the bytes that remain, so the host
        // is never handed more than the run holds.
        if (c > length - i) c = length - i;
        width += width_of(at, c);
        i += c;
    }
    // A single byte left at the end is measured as one character, whatever its class.
    if (i < length) width += width_of(bytes + i, 1);
    // The sum is kept in 64 bits, so a very long run ends at INT_MAX instead of wrapping round.
    return ClampToInt(width);
}
