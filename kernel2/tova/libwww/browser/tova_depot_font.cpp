// The page depot's fonts: choice from the font table, making once per style,
// measuring through the width tables.
#include "tova/libwww/browser/tova_depot_font.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_items.h"

namespace tova2 {

namespace {

// Chooses, makes and measures the fonts of a page depot, keeping each as a child node of the
// depot's font root, found again by family handle and style. TPageDepot_GetFont returns an
// existing node or picks a definition from the font table, then borrows that definition's ready
// font or has the host make one. TPageDepot_FontTextWidth adds up text from the node's width table
// and turns to the host where the table has no answer. Host calls go through the procedures
// Fonts() returns at that moment, so the set must stay the same from a font's making until
// TPageDepot_TidyFonts releases it.
constexpr int32_t kWidthBytes = TOVA_FONT_WIDTHS * int32_t(sizeof(int16_t));

// ---- The pane's display interface ----------------------------------------------------------

uintptr_t DisplayCreate(TBrowserPane* pane, const TPageFontDef*, int32_t size, const char* family, int32_t,
                        const TElementFontStyle* style, int32_t charset)
{
    // The host's style record is its one slant word.
    const int32_t slant = style->fStyle;
    // The charset travels as an integer inside the pointer-sized last argument. The style argument
    // points at the local above, so it is good only during this call.
    return reinterpret_cast<uintptr_t>(TBrowserPane_CreateFont(pane, nullptr, size, const_cast<char*>(family),
                                                               reinterpret_cast<const TDisplayFontStyle*>(&slant),
                                                               reinterpret_cast<void*>(intptr_t(charset))));
}

void DisplayMetrics(TBrowserPane* pane, uintptr_t font, int32_t out[4])
{
    // The host fills its four metric words: ascent, descent, height, half ascent.
    TBrowserPane_FontMetrics(pane, reinterpret_cast<CSK3Font*>(font), reinterpret_cast<TDisplayFontMetrics*>(out));
}

tova_bool DisplayWidths(TBrowserPane* pane, uintptr_t font, int16_t out[TOVA_FONT_WIDTHS])
{
    int32_t widths[TOVA_FONT_WIDTHS];
    // With no widths the output is left unset; the caller then keeps no table and text is measured
    // by the host instead.
    if (!TBrowserPane_TextExtentFit(pane, reinterpret_cast<CSK3Font*>(font), nullptr, widths))
        return tova_false;
    // Widths are clamped, not truncated, to 16 bits: 40000 becomes 32767, where a plain cast would
    // turn it negative. The sign has to survive because a negative width means that the host must
    // measure.
    for (int32_t i = 0; i < TOVA_FONT_WIDTHS; ++i)
        out[i] = int16_t(widths[i] < INT16_MIN ? INT16_MIN : widths[i] > INT16_MAX ? INT16_MAX : widths[i]);
    return tova_true;
}

int32_t DisplayMeasure(TBrowserPane* pane, uintptr_t font, const char* text, int32_t length, int32_t)
{
    return TBrowserPane_TextExtent(pane, reinterpret_cast<CSK3Font*>(font), text, length, length);
}

void DisplayRelease(TBrowserPane* pane, uintptr_t font) { TBrowserPane_ReleaseFont(pane, reinterpret_cast<CSK3Font*>(font)); }

constexpr TDepotFontProcs kDisplayFonts = {DisplayCreate, DisplayMetrics, DisplayWidths, DisplayMeasure,
                                           DisplayRelease};

const TDepotFontProcs& Fonts() { return gTova2DepotFonts ? *gTova2DepotFonts : kDisplayFonts; }

bool SameStyle(const TElementFontStyle& a, const TElementFontStyle& b)
{
    return a.fFontSize == b.fFontSize && a.fZero == b.fZero && a.fFour == b.fFour && a.fStyle == b.fStyle &&
           a.fZero2 == b.fZero2 && a.fWeight == b.fWeight;
}

bool NamesEqual(const char* a, const char* b, int32_t length)
{
    // The second name is a slice of a longer list with no terminator of its own, so the lengths
    // are compared first; that also keeps the compare inside the first name. The match is
    // case-sensitive.
    return int32_t(tova_strlen(a)) == length && tova_mem_compare(a, b, length) == 0;
}

bool Listed(const TPageFontDef& def, uint8_t key)
{
    // A definition without a list takes any style.
    if (!def.fList)
        return true;
    for (int32_t i = 0; i < def.fListLength; ++i)
        if (def.fList[i] == key)
            return true;
    return false;
}

bool Candidate(const TPageFontDef& def, tova_bool exact, const char* name, int32_t length, int32_t size,
               const TElementFontStyle* style)
{
    // An exact match needs a definition that names this very family. Otherwise a missing name on
    // either side is accepted, and only two differing names rule the definition out.
    const bool named = exact ? def.fFamily && NamesEqual(def.fFamily, name, length)
                             : !name || !def.fFamily || NamesEqual(def.fFamily, name, length);
    if (!named)
        return false;
    // A minimum of 0 means no size limit, and the maximum is then ignored. Both ends are
    // inclusive: with 10 to 12, size 12 passes and 13 does not.
    if (def.fMinSize != 0 && (size < def.fMinSize || size > def.fMaxSize))
        return false;
    // A negative minimum stands for any weight; otherwise both ends are inclusive.
    if (def.fMinRange >= 0 && (style->fWeight < def.fMinRange || style->fWeight > def.fMaxRange))
        return false;
    return Listed(def, style->fStyle);
}

// The family list's text, locked while the font is chosen and made.
struct FamilyText {
    TFixedString fHandle;
    const char* fText = nullptr;
    int32_t fLength = 0;
    explicit FamilyText(TFixedString family) : fHandle(family)
    {
        // No family leaves a nil text of length 0, which TPageDepot_ChooseFontDef takes as an
        // empty list. The destructor tests the same handle, so locks and unlocks stay paired.
        if (!family)
            return;
        const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(family));
        fText = block->fText;
        fLength = block->fLength;
    }
    ~FamilyText()
    {
        if (fHandle)
            tova_std_handle_unlock(fHandle);
    }
    // A copy would unlock the same handle a second time.
    FamilyText(const FamilyText&) = delete;
    FamilyText& operator=(const FamilyText&) = delete;
};

// A width-table copy in the depot's category, nil when none can be had.
int16_t* NewWidths()
{
    const TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    return static_cast<int16_t*>(tova_std_memory_alloc(kWidthBytes));
}

}  // namespace

// While this is nil, the pane's display procedures are used.
const TDepotFontProcs* gTova2DepotFonts = nullptr;

// Positive sizes are taken as pixels and are not magnified here. Negative ones are keywords looked
// up in the table: -1 reads fSizes[0] and -3 reads fSizes[2]. The result is never 0.
int32_t TPageDepot_FontPixelSize(const TPageFontTable* table, const TBrowserPane* pane, int32_t font_size)
{
    int32_t size = font_size;
    if (size < 0) {
        TOVA_ASSERT_MSG(size >= TOVA_FONT_SIZE_XXSMALL, "in_font_style->fFontSize >= TOVA_FONT_SIZE_XXSMALL");
        // Clamping bounds the index into fSizes even where the assertion does not stop the
        // program.
        if (size < TOVA_FONT_SIZE_XXSMALL)
            size = TOVA_FONT_SIZE_XXSMALL;
        size = table ? table->fSizes[-size - 1] : 0;
        if (pane) {
            // The two scales are applied in turn, so with both flags set the text scale works on
            // the already magnified size.
            if (pane->fSettings.fFlagA & TOVA_SETTINGS_MAG)
                size = TBrowserPane_MagScale(pane, size);
            if (pane->fSettings.fFlagA & TOVA_SETTINGS_TEXT_MAG)
                size = TBrowserPane_TextMagScale(pane, size);
        }
    }
    // A nil table gives size 0 for a keyword, and so does a size of 0 passed in; both become 1.
    return size == 0 ? 1 : size;
}

const TPageFontDef* TPageDepot_MatchFontDef(const TPageFontTable* table, const TBrowserPane* pane, tova_bool exact,
                                            const char* family, int32_t length, const TElementFontStyle* style,
                                            int32_t charset)
{
    TOVA_ASSERT_MSG(!exact || family != nullptr, "TOVA_IF_THEN(in_exact_match_family, in_family != tova_nil)");
    if (!table || (exact && !family))
        return nullptr;
    const int32_t size = TPageDepot_FontPixelSize(table, pane, style->fFontSize);
    // The definitions of one charset must lie next to each other in the table: the first loop
    // finds where the run starts, and the second stops at the first entry of another set.
    int32_t i = 0;
    while (i < table->fDefCount && table->fDefs[i].fCharSet != charset)
        ++i;
    for (; i < table->fDefCount && table->fDefs[i].fCharSet == charset; ++i)
        if (Candidate(table->fDefs[i], exact, family, length, size, style))
            return &table->fDefs[i];
    // An exact search ends here so that the caller can try the next family in its list before any
    // fallback is considered.
    if (exact)
        return nullptr;
    // Fallbacks are tested for name, size, weight and style, but not for charset.
    for (int32_t f = 0; f < table->fFallbackCount; ++f)
        if (Candidate(table->fFallbacks[f], exact, family, length, size, style))
            return &table->fFallbacks[f];
    // When nothing fits, the first fallback is used regardless. The result is nil only if the
    // table has none, and TPageDepot_GetFont copes with that.
    return table->fFallbackCount > 0 ? &table->fFallbacks[0] : nullptr;
}

const TPageFontDef* TPageDepot_ChooseFontDef(const TPageFontTable* table, const TBrowserPane* pane,
                                             const char* family, int32_t family_length,
                                             const TElementFontStyle* style, int32_t charset)
{
    // Walks the comma-separated names in order of preference. For "Mono,Serif" of length 10 it
    // tries 0 to 4, goes on at 5, tries 5 to 10, and ends with the position at 11.
    for (int32_t at = 0; family && at < family_length;) {
        int32_t end = at;
        while (end < family_length && family[end] != ',')
            ++end;
        const char* name = family + at;
        int32_t length = end - at;
        DepotText_StripQuoted(&name, &length);
        // Names that are empty after stripping, as between two commas, are skipped.
        if (length > 0)
            if (const TPageFontDef* def = TPageDepot_MatchFontDef(table, pane, tova_true, name, length, style, charset))
                return def;
        at = end + 1;
    }
    // No listed family fits, so any definition of the charset with a suitable size, weight and
    // style will do, and then the fallbacks.
    return TPageDepot_MatchFontDef(table, pane, tova_false, nullptr, 0, style, charset);
}

tova_pix TPageDepot_FindFont(TPageDepot* depot, TFixedString family, const TElementFontStyle* style)
{
    if (!depot->fFontRoot)
        return tova_pix_nil;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fFontRoot); pix; pix = TTree_Next(&depot->fTree, pix)) {
        TPageFont font{};
        // Families are compared by handle, not by text, so equal names under different handles get
        // separate nodes. The charset is not part of the key.
        if (DepotItem_Read(depot, pix, &font) && font.fFamily == family && SameStyle(font.fStyle, *style))
            return pix;
    }
    return tova_pix_nil;
}

tova_bool TPageDepot_ReadFont(TPageDepot* depot, tova_pix font, TPageFont* out)
{
    return DepotItem_Read(depot, font, out);
}

tova_pix TPageDepot_GetFont(TPageDepot* depot, TFixedString family, const TElementFontStyle* style, int32_t charset)
{
    if (const tova_pix found = TPageDepot_FindFont(depot, family, style))
        return found;
    // Without a root there is no parent to chain a node under, so nothing is made.
    if (!depot->fFontRoot)
        return tova_pix_nil;
    const TPageFontTable* table = TPageDepot_FontTable(depot);
    const FamilyText text(family);
    const TPageFontDef* def = TPageDepot_ChooseFontDef(table, depot->fPane, text.fText, text.fLength, style, charset);
    // The node is allocated before the font, so running out of memory here leaves no host font
    // behind to release.
    const tova_pix pix = TTree_AddZeroNode(&depot->fTree, int32_t(sizeof(TPageFont)));
    if (!pix)
        return tova_pix_nil;
    TPageFont font{};
    font.fFamily = family;
    font.fStyle = *style;
    // The definition's own font is borrowed: fHostMade stays false and TPageDepot_TidyFonts will
    // not release it.
    if (def && def->fFont) {
        font.fFont = def->fFont;
        tova_mem_copy(font.fMetrics, def->fMetrics, int32_t(sizeof font.fMetrics));
        // The width table is copied because tidying frees every node's table. If the copy cannot
        // be had, the font still works and its text is measured by the host.
        if (def->fWidths && (font.fWidths = NewWidths()) != nullptr)
            tova_mem_copy(font.fWidths, def->fWidths, kWidthBytes);
    } else {
        const int32_t size = TPageDepot_FontPixelSize(table, depot->fPane, style->fFontSize);
        const TDepotFontProcs& host = Fonts();
        // The definition may be nil here, or be one without a ready font, so the size is worked
        // out and the whole family text goes along with it.
        font.fFont = host.fCreate(depot->fPane, def, size, text.fText, text.fLength, style, charset);
        font.fHostMade = tova_true;
        host.fMetrics(depot->fPane, font.fFont, font.fMetrics);
        // The widths land on the stack first, so depot memory is taken only when the host has some
        // to give.
        int16_t widths[TOVA_FONT_WIDTHS];
        if (host.fWidths(depot->fPane, font.fFont, widths) && (font.fWidths = NewWidths()) != nullptr)
            tova_mem_copy(font.fWidths, widths, kWidthBytes);
    }
    DepotItem_Write(depot, pix, &font);
    // The node is chained last, so a walk over the root's children meets it only after its record
    // is written.
    TTree_ChainChildBefore(&depot->fTree, depot->fFontRoot, tova_pix_nil, pix);
    return pix;
}

int32_t TPageDepot_FontTextWidth(TPageDepot* depot, tova_pix font_pix, const char* text, int32_t length,
                                 int32_t charset, const TPageMultiByteRule* rule)
{
    TPageFont font{};
    if (!TPageDepot_ReadFont(depot, font_pix, &font) || length <= 0)
        return 0;
    const TDepotFontProcs& host = Fonts();
    // Without a table the host measures the whole run in one call.
    if (!font.fWidths)
        return host.fMeasure(depot->fPane, font.fFont, text, length, charset);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    auto width_of = [&](int32_t at, int32_t n) -> int64_t {
        // The first byte alone picks the width, also for a unit of several bytes. A negative entry
        // sends the unit to the host: with 7 for 'a' and -1 for a lead byte, 'a' plus one two-byte
        // character gives 7 plus the host's width of those two bytes.
        const int32_t w = font.fWidths[bytes[at]];
        return w >= 0 ? w : host.fMeasure(depot->fPane, font.fFont, text + at, n, charset);
    };
    int64_t sum = 0;
    int32_t i = 0;
    // The mask test reads the byte after the current one, so the loop needs two bytes left; a last
    // single byte is added after it.
    while (length - i >= 2) {
        int32_t unit = 1;
        // Where only high bytes can lead, a byte below 0x80 stays a unit of one without asking the
        // masks or the length procedure.
        if (rule && (!rule->fHighLeadOnly || bytes[i] >= 0x80)) {
            const uint32_t* masks = rule->fMasks;
            // The masks settle two-byte characters first; the length procedure is asked only about
            // pairs they do not accept.
            if (masks && (CharSet_ByteClass(bytes[i]) & masks[0]) && (CharSet_ByteClass(bytes[i + 1]) & masks[1])) {
                unit = 2;
            } else if (rule->fCharLength) {
                unit = rule->fCharLength(bytes + i, length - i, rule->fState);
                if (unit == 0) {
                    TOVA_ASSERT_MSG(false, "tova_false");
                    return 0;
                }
                // A negative length skips that many bytes without adding width: -3 at position 4
                // goes on at 7. Should this pass the end of the text, both the loop and the
                // last-byte step stop.
                if (unit < 0) {
                    i += -unit;
                    continue;
                }
                // A character cut off by the end of the text is measured over the bytes present: a
                // length of 3 with 2 left becomes 2.
                if (unit > length - i)
                    unit = length - i;
            }
        }
        sum += width_of(i, unit);
        i += unit;
    }
    if (i < length)
        sum += width_of(i, 1);
    // The 64-bit sum keeps long text from wrapping, and the result is capped at the largest 32-bit
    // value.
    return sum > INT32_MAX ? INT32_MAX : int32_t(sum);
}

namespace {

int32_t CodecCharLength(const uint8_t* text, int32_t length, void* state)
{
    int32_t kind = 0;
    // The state is the codec that TPageDepot_CharSetRule stored. The kind it reports is dropped,
    // as only the length counts here.
    return static_cast<const TCharSetCodec*>(state)->fLength(reinterpret_cast<const char*>(text), length, &kind);
}

}  // namespace

void TPageDepot_CharSetRule(int32_t charset, TPageMultiByteRule* out_rule)
{
    const TCharSetInfo* info = CharSetInfo_IDToInfo(charset);
    const TCharSetCodec* codec = CharSet_IDToCodec(charset);
    *out_rule = TPageMultiByteRule{};
    // In a set that is not ASCII-transparent a low byte may also begin a longer character, so each
    // byte then has to go through the rule.
    out_rule->fHighLeadOnly = (info->fFlags & TOVA_CHARSET_FLAG_NOT_ASCII_TRANSPARENT) ? tova_false : tova_true;
    out_rule->fMasks = info->fMasks;
    // A set of one byte a character needs no length procedure.
    if (info->fFixedWidth != 1 && codec->fLength) {
        out_rule->fCharLength = CodecCharLength;
        // The cast only fits the codec into the rule's untyped state; CodecCharLength reads it as
        // const again.
        out_rule->fState = const_cast<TCharSetCodec*>(codec);
    }
}

void TPageDepot_TidyFonts(TPageDepot* depot)
{
    if (!depot->fFontRoot)
        return;
    const TDepotFontProcs& host = Fonts();
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fFontRoot); pix; pix = TTree_Next(&depot->fTree, pix)) {
        TPageFont font{};
        if (!DepotItem_Read(depot, pix, &font))
            continue;
        // Borrowed fonts belong to their definitions, so only host-made ones are released. The
        // pane is passed along, so this has to run while the depot's pane is still usable.
        if (font.fHostMade && font.fFont)
            host.fRelease(depot->fPane, font.fFont);
        if (font.fWidths)
            tova_std_memory_free(font.fWidths);
        // Writing the cleared fields back makes a second tidy harmless, as it finds nothing to
        // release or free. The emptied nodes stay in the tree and TPageDepot_FindFont still
        // matches them, so this belongs at the end of the depot's use.
        font.fWidths = nullptr;
        font.fFont = 0;
        DepotItem_Write(depot, pix, &font);
    }
}

}  // namespace tova2
