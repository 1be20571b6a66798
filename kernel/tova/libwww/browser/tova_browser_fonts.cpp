// Browser core: the page fonts taken from the display interface.
#include "tova/libwww/browser/tova_browser_fonts.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_page_depot_font.h"

namespace {

// Turns the display record's font table and procedure slots into the font database and procedure
// set that the browser's pages use. TBrowser_UseDisplayFonts builds one TBrowserDisplayFonts and
// hands it out as the user word, which the callbacks cast back to reach the display's slots. The
// display record and its table are borrowed, so both must stay valid until
// TBrowser_ReleaseDisplayFonts. The step sizes are a copy, which TBrowser_RefreshDisplayFontSizes
// brings up to date.
constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

// The display record's words that carry the fonts.
enum : int32_t {
    kDisplay_FontInfo = 7,
    kDisplay_CreateFont = 9,
    kDisplay_DisposeFont = 10,
    kDisplay_FontMetrics = 11,
    kDisplay_CharWidths = 12,
    kDisplay_TextWidth = 13,
};

// The font table as the display record lays it out.
struct TDisplayFontEntry {
    int32_t fCharsetId;
    const char* fFaceName;
    int32_t fWork[4];
    uint8_t fWorkBytes[36];
    void* fFont;
};
// Read straight from the display's memory, so field order and widths must match what the display
// lays out.
struct TDisplayFontTable {
    int32_t fReserved;
    int32_t fDefaultSize;
    int32_t fSizes[8];
    TDisplayFontEntry* fEntries;
    int32_t fEntryCount;
    TDisplayFontEntry* fEntries2;
    int32_t fEntryCount2;
};
struct TDisplayFontStyle {
    uint8_t fWeight;  // 0 to 8: (weight + 1) × 100
    uint8_t fStyle;   // 1 or 2 italic
};

using CreateFontProc = void* (*)(void*, const TDisplayFontEntry* entry, int32_t height, void*,
                                 const TDisplayFontStyle* style, void*);
using DisposeFontProc = void (*)(void* font);
using FontMetricsProc = void (*)(void* window, void* font, int32_t metrics[5]);
using CharWidthsProc = int32_t (*)(void* window, void* font, void*, int16_t table[256]);
using TextWidthProc = int32_t (*)(void* window, void* font, const char* text, int32_t length, int32_t charset);

}  // namespace

struct TBrowserDisplayFonts {
    TBrowserFontProcs fProcs;
    TPageFontDatabase fDatabase;
    TPageFontEntry* fEntries;  // one per display entry, in its order
    const TDisplayFontTable* fTable;
    void* const* fDisplay;
};

namespace {

TBrowserDisplayFonts* FontsOf(void* user) { return static_cast<TBrowserDisplayFonts*>(user); }

// Reads the slot at each call and does not test it. Callers check for null, except where
// TBrowser_UseDisplayFonts has already required the slot.
template <typename F>
F Word(const TBrowserDisplayFonts* fonts, int32_t word)
{
    return reinterpret_cast<F>(fonts->fDisplay[word]);
}

// The database entries run parallel to the display's, so the position of `entry` in fEntries picks
// the display entry to create from. An index outside the table gives 0, no font.
uintptr_t MakeFont(void* user, const TPageFontEntry* entry, int32_t pixel_size, const char*, int32_t,
                   const TStyleFontKey* request, int32_t)
{
    TBrowserDisplayFonts* fonts = FontsOf(user);
    const ptrdiff_t index = entry - fonts->fEntries;
    if (index < 0 || index >= fonts->fTable->fEntryCount)
        return 0;
    // Without a request the font is upright at weight 3, which is (3 + 1) × 100 = 400.
    TDisplayFontStyle style{3, 0};
    if (request) {
        // A weight above 8 is held at 8, that is 900; a style other than 1 or 2 becomes 0.
        style.fWeight = request->fWeight > 8 ? 8 : request->fWeight;
        style.fStyle = request->fStyle == 1 || request->fStyle == 2 ? request->fStyle : 0;
    }
    auto create = Word<CreateFontProc>(fonts, kDisplay_CreateFont);
    return reinterpret_cast<uintptr_t>(
        create(nullptr, &fonts->fTable->fEntries[index], pixel_size, nullptr, &style, nullptr));
}

void ReleaseFont(void* user, uintptr_t font)
{
    if (auto dispose = Word<DisposeFontProc>(FontsOf(user), kDisplay_DisposeFont))
        dispose(reinterpret_cast<void*>(font));
}

void Metrics(void* user, uintptr_t font, int32_t out[5])
{
    // Without the slot `out` keeps whatever the caller put there.
    if (auto metrics = Word<FontMetricsProc>(FontsOf(user), kDisplay_FontMetrics))
        metrics(nullptr, reinterpret_cast<void*>(font), out);
}

tova_bool WidthTable(void* user, uintptr_t font, int32_t, int16_t out[256])
{
    auto widths = Word<CharWidthsProc>(FontsOf(user), kDisplay_CharWidths);
    return widths && widths(nullptr, reinterpret_cast<void*>(font), nullptr, out) ? tova_true : tova_false;
}

int32_t Measure(void* user, uintptr_t font, const char* text, int32_t length, int32_t charset)
{
    auto width = Word<TextWidthProc>(FontsOf(user), kDisplay_TextWidth);
    return width ? width(nullptr, reinterpret_cast<void*>(font), text, length, charset) : 0;
}

}  // namespace

tova_bool TBrowser_UseDisplayFonts(TBrowser* browser, void* const* display)
{
    // True here means only that memory did not run out; the browser may still have no display
    // fonts.
    if (!browser || !display || !display[kDisplay_FontInfo] || !display[kDisplay_CreateFont] ||
        !display[kDisplay_TextWidth])
        return tova_true;
    const auto* table = static_cast<const TDisplayFontTable*>(display[kDisplay_FontInfo]);
    if (table->fEntryCount <= 0 || !table->fEntries)
        return tova_true;
    TBrowserDisplayFonts* fonts = browser->fDisplayFonts;
    // Only the pointers are compared, so sizes changed inside the same table need
    // TBrowser_RefreshDisplayFontSizes.
    if (fonts && fonts->fTable == table && fonts->fDisplay == display)
        return tova_true;
    if (browser->fFontProcs && (!fonts || browser->fFontProcs != &fonts->fProcs))
        return tova_true;  // fonts of the host's own stay
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    auto* made = static_cast<TBrowserDisplayFonts*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserDisplayFonts))));
    auto* entries = made ? static_cast<TPageFontEntry*>(
                               tova_std_memory_zeroalloc(int32_t(sizeof(TPageFontEntry)) * table->fEntryCount))
                         : nullptr;
    // Covers a failure of either allocation. Nothing of the browser has been touched yet, so its
    // present fonts go on working.
    if (!entries) {
        if (made)
            tova_std_memory_free(made);
        return tova_false;
    }
    for (int32_t i = 0; i < table->fEntryCount; ++i) {
        const TDisplayFontEntry& from_entry = table->fEntries[i];
        // The face name is the display's own pointer, not a copy.
        entries[i] = {from_entry.fCharsetId, from_entry.fFaceName, 0, 0, -1, -1, nullptr, 0, nullptr, 0, 0, nullptr,
                      nullptr};
    }
    made->fEntries = entries;
    made->fTable = table;
    made->fDisplay = display;
    made->fDatabase.fEntries = entries;
    made->fDatabase.fEntryCount = table->fEntryCount;
    // Any face serves when no family of the page matches.
    made->fDatabase.fFallbacks = entries;
    made->fDatabase.fFallbackCount = table->fEntryCount;
    std::memcpy(made->fDatabase.fSizes, table->fSizes, sizeof(made->fDatabase.fSizes));
    // The procedures point into `made` itself, so the record must stay at this address while they
    // are set.
    made->fProcs = {&made->fDatabase, MakeFont, ReleaseFont, Metrics, WidthTable, Measure, made};
    // Must come before the assignment below: it frees whatever fDisplayFonts holds and would
    // otherwise free the new record.
    TBrowser_ReleaseDisplayFonts(browser);
    browser->fDisplayFonts = made;
    TBrowser_SetFontProcs(browser, &made->fProcs);
    return tova_true;
}

void TBrowser_RefreshDisplayFontSizes(TBrowser* browser)
{
    if (TBrowserDisplayFonts* fonts = browser ? browser->fDisplayFonts : nullptr)
        std::memcpy(fonts->fDatabase.fSizes, fonts->fTable->fSizes, sizeof(fonts->fDatabase.fSizes));
}

void TBrowser_ReleaseDisplayFonts(TBrowser* browser)
{
    TBrowserDisplayFonts* fonts = browser ? browser->fDisplayFonts : nullptr;
    if (!fonts)
        return;
    // The procedures live inside the record, so the browser must let go of them before it is
    // freed. Procedures set by someone else stay.
    if (browser->fFontProcs == &fonts->fProcs)
        TBrowser_SetFontProcs(browser, nullptr);
    tova_std_memory_free(fonts->fEntries);
    tova_std_memory_free(fonts);
    // A later call then finds nothing to free.
    browser->fDisplayFonts = nullptr;
}
