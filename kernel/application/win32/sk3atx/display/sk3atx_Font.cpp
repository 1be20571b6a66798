// Host layer: the font registry, the font information record, font objects and text.
#include "application/win32/sk3atx/display/sk3atx_Font.h"

#include <cstring>

#include "platform/gfx/gfx.h"
#include "platform/sys/codepage.h"
#include "platform/text/text.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/display/sk3atx_Display.h"
#include "application/win32/sk3atx/display/sk3atx_DrawingPane.h"
#include "application/win32/sk3atx/texts/sk3atx_Prefs.h"

// ---- Registry --------------------------------------------------------------------------------

// One charset's list.
struct TFontCharsetList {
    int32_t fCharset;
    // Head of the chain that runs through fNextCharset. Its order is the order of preference:
    // FontRegistry_Prefer moves a record to this end, and FontRegistry_FillEntries copies the
    // chain front to back.
    FontRecord* fFirst;
    TFontCharsetList* fNext;  // in its bucket
};

namespace {

using CharsetList = TFontCharsetList;

// The registry, the font information, the default font and the label buffers all live in this one
// area, so the functions here share state and FontRegistry_FreeIn can tear it down in one go.
TDisplayArea& Area() { return HostAreas().fDisplay; }
TFontRegistry& Registry() { return Area().fFonts; }

// Charsets 128, 134 and 136 all divide to 8 and so land in the same bucket. A bucket is therefore
// a chain of lists, and FindList has to compare the charset itself.
int32_t Bucket(int32_t charset) { return (charset / 16) % kFontRegistry_Buckets; }

// Gives nil for a charset that no record was appended for. Lists are made by Append on first use,
// so a missing list simply means no such font.
CharsetList* FindList(int32_t charset)
{
    for (CharsetList* l = Registry().fBuckets[Bucket(charset)]; l; l = l->fNext)
        if (l->fCharset == charset)
            return l;
    return nullptr;
}

// Links the record into two chains at once: the one of all records, which owns it, and the one of
// its charset. On true the registry owns the record; on false nothing was linked and it still
// belongs to the caller.
bool Append(FontRecord* record)
{
    TFontRegistry& registry = Registry();
    const int32_t charset = record->fLogFont.fCharSet;
    CharsetList* list = FindList(charset);
    if (!list) {
        list = static_cast<CharsetList*>(HostMem_Alloc(sizeof(CharsetList)));
        if (!list)
            return false;
        list->fCharset = charset;
        list->fFirst = nullptr;
        list->fNext = registry.fBuckets[Bucket(charset)];
        registry.fBuckets[Bucket(charset)] = list;
    }
    // Both links must be cleared here, because FontRegistry_AddAlias passes a bitwise copy that
    // still carries the links of its original. Left in place, they would lead from the tail back
    // into the middle of the chain.
    record->fNextAll = nullptr;
    record->fNextCharset = nullptr;
    if (registry.fAllLast)
        registry.fAllLast->fNextAll = record;
    else
        registry.fAllFirst = record;
    registry.fAllLast = record;
    // Walking the address of the link instead of the record makes an empty list no special case.
    // New records go to the end, so the order of enumeration holds until FontRegistry_Prefer
    // changes it.
    FontRecord** tail = &list->fFirst;
    while (*tail)
        tail = &(*tail)->fNextCharset;
    *tail = record;
    return true;
}

void CopyFaceName(char* destination, const char* name)
{
    // At most kFaceNameBytes - 1 bytes are copied over a zeroed field, so a longer name is cut and
    // the terminator is still there.
    std::memset(destination, 0, kFaceNameBytes);
    const size_t length = std::strlen(name);
    std::memcpy(destination, name, length < kFaceNameBytes - 1 ? length : kFaceNameBytes - 1);
}

// The record whose face is `name`, else the list's last one (the walk's end).
FontRecord* WalkTo(CharsetList* list, const char* name, FontRecord** previous)
{
    FontRecord* before = nullptr;
    FontRecord* r = list->fFirst;
    // The loop stops on the last record without comparing it, which is how a missing name yields
    // the last one. `previous` comes back nil when the result is the first record. The result is
    // nil just for an empty list, which the callers rule out beforehand.
    while (r && r->fNextCharset && std::strcmp(r->fLogFont.fFaceName, name) != 0) {
        before = r;
        r = r->fNextCharset;
    }
    if (previous)
        *previous = before;
    return r;
}

// The faces the registry puts first for each character set (Japanese,
// Traditional and Simplified Chinese, Latin) and the alias under which they
// serve monospace text; names in CP932.
constexpr const char kFaceMSGothic[] = "MS Gothic";
constexpr const char kFaceMSGothicJa[] = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック
constexpr const char kFaceMingLiU[] = "MingLiU";
constexpr const char kFaceNSimSun[] = "NSimSun";
constexpr const char kAliasMonospace[] = "monospace";

// ---- Default font ---------------------------------------------------------------------------------

plat::text::Font* DefaultFont()
{
    // A reference to the slot in the display area, so the font made on first use is kept for later
    // calls and FontRegistry_FreeIn can delete it. If making it fails, the slot stays empty and
    // the next call tries again.
    plat::text::Font*& font = Area().fDefaultFont;
    if (!font)
        font = plat::text::FontNew({.face = kFaceMSGothic, .height = 16, .charset = kWinCharset_ShiftJis});
    return font;
}

// Gives 0 without a glue, so the sizes derived from it are then 0 too. The index is not checked;
// the callers here pass 0 to 6.
int32_t PrefFontSize(int32_t index)
{
    CBrowserGlue* glue = GetBrowserGlue();
    return glue ? glue->fPrefs.fFontSize[index] : 0;
}

// ---- Pictogram colours -----------------------------------------------------------------------------
constexpr TColor R = 0xFF0000, B = 0x0000FF, O = 0xFFC800, G = 0x00FF00, M = 0xFF00FF, DR = 0x800000,
                 N = 0x000080, P = 0x800080, K = 0x000000, X = 0x000000;  // X: not a pictogram (never read)

// One colour per code of F89F-F8FC (94) and F940-F9FC (189), in code order.
constexpr TColor kPictogramColorTable[283] = {
    // F89F-F8AF
    R, B, B, B, O, R, B, B, R, O, G, B, R, O, G, B, R,
    // F8B0-F8BF
    O, G, B, M, K, B, G, K, B, O, K, M, G, O, B, K,
    // F8C0-F8CF
    G, R, B, B, R, B, R, R, M, R, G, B, M, B, K, K,
    // F8D0-F8DF
    K, G, M, O, O, R, B, K, K, K, O, B, M, K, R, O,
    // F8E0-F8EF
    K, R, K, R, O, R, R, R, K, K, O, B, K, B, R, K,
    // F8F0-F8FC
    R, K, K, O, O, O, O, K, K, O, K, K, B,
    // F940-F94F
    K, K, K, K, K, O, O, B, G, K, X, X, X, X, X, X,
    // F950-F95F
    K, K, K, X, X, K, K, K, X, X, X, K, K, K, K, K,
    // F960-F96F
    K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K,
    // F970-F97F
    K, K, K, K, K, O, O, K, K, K, R, R, R, R, R, X,
    // F980-F98F
    R, B, R, R, K, K, K, K, K, K, K, K, K, K, K, K,
    // F990-F99F
    K, R, R, R, R, M, R, B, G, B, R, R, R, M, R, O,
    // F9A0-F9AF
    O, K, R, K, R, B, B, R, M, R, R, K, K, K, K, K,
    // F9B0-F9BF
    R, O, O, B, K, R, N, B, O, DR, DR, K, R, K, G, O,
    // F9C0-F9CF
    M, K, K, G, K, G, M, B, B, R, P, M, O, R, M, M,
    // F9D0-F9DF
    N, O, B, B, R, B, K, K, K, R, G, K, O, R, B, R,
    // F9E0-F9EF
    R, K, K, G, B, B, G, R, R, O, R, G, R, M, K, R,
    // F9F0-F9FC
    DR, O, DR, DR, O, N, B, O, O, DR, O, P, P,
};
// Ties the table to the two code ranges: F8FC - F89F + 1 = 94 and F9FC - F940 + 1 = 189.
// Unassigned codes keep a slot, so a plain subtraction finds the colour.
static_assert(sizeof(kPictogramColorTable) / sizeof(kPictogramColorTable[0]) == 94 + 189);

bool IsPictogramCode(uint32_t c)
{
    if (c >= 0xF89F && c <= 0xF8FC)
        return true;
    if (c < 0xF940 || c > 0xF9FC)
        return false;
    // The gaps in the second range. They match the X entries of the colour table one for one, so a
    // change to either needs the same change in the other.
    return !((c >= 0xF94A && c <= 0xF94F) || c == 0xF953 || c == 0xF954 || (c >= 0xF958 && c <= 0xF95A) ||
             c == 0xF97F);
}

}  // namespace

// ---- Registry --------------------------------------------------------------------------------------

void FontRegistry_Enumerate()
{
    const auto faces = plat::text::EnumerateFaces();
    for (const auto& face : faces) {
        // Bitmap faces and nameless ones are left out, as are names starting with '@', which
        // Windows uses for the vertical-writing variant of a face.
        if (!face.outline || face.face.empty() || face.face[0] == '@')
            continue;
        auto* record = static_cast<FontRecord*>(HostMem_Alloc(sizeof(FontRecord)));
        if (!record)
            break;  // the fonts added so far stay
        std::memset(record, 0, sizeof(*record));
        record->fLogFont.fWeight = 400;
        record->fLogFont.fCharSet = face.charset;
        record->fLogFont.fOutPrecision = 3;
        record->fLogFont.fClipPrecision = 2;
        record->fLogFont.fQuality = 1;
        // Bit 0 marks a fixed-pitch face. Win32GUI_GetCharWidths tests it later to decide whether
        // one width serves all double-byte characters.
        record->fLogFont.fPitchAndFamily = static_cast<uint8_t>(face.fixedPitch ? 1 : 2);
        CopyFaceName(record->fLogFont.fFaceName, face.face.c_str());
        record->fFontType = kFontType_TrueType;
        // Append did not take the record, so it is freed here. As above, the fonts added before it
        // remain usable.
        if (!Append(record)) {
            HostMem_Free(record);
            break;
        }
    }
    // The preferences run before the aliases because an alias goes to the end of its list, and the
    // end is what WalkTo falls back to. The other way round, a missing face would move the alias
    // to the front. The results are ignored: a charset without fonts is left as it is.
    if (GetBrowserGlue() && GetGlueLanguage() != 0) {
        FontRegistry_Prefer(kWinCharset_Ansi, kFaceMSGothic);
        FontRegistry_Prefer(kWinCharset_ShiftJis, kFaceMSGothic);
        FontRegistry_AddAlias(kWinCharset_Ansi, kFaceMSGothic, kAliasMonospace);
        FontRegistry_AddAlias(kWinCharset_ShiftJis, kFaceMSGothic, kAliasMonospace);
    } else {
        FontRegistry_Prefer(kWinCharset_ShiftJis, kFaceMSGothicJa);
        FontRegistry_Prefer(kWinCharset_Big5, kFaceMingLiU);
        FontRegistry_Prefer(kWinCharset_Gb2312, kFaceNSimSun);
        FontRegistry_Prefer(kWinCharset_Ansi, kFaceMSGothic);
        FontRegistry_AddAlias(kWinCharset_ShiftJis, kFaceMSGothicJa, kAliasMonospace);
        FontRegistry_AddAlias(kWinCharset_Big5, kFaceMingLiU, kAliasMonospace);
        FontRegistry_AddAlias(kWinCharset_Gb2312, kFaceNSimSun, kAliasMonospace);
        FontRegistry_AddAlias(kWinCharset_Ansi, kFaceMSGothic, kAliasMonospace);
    }
}

bool FontRegistry_Prefer(int32_t charset, const char* name)
{
    CharsetList* list = FindList(charset);
    if (!list || !list->fFirst)
        return false;
    FontRecord* previous = nullptr;
    FontRecord* found = WalkTo(list, name, &previous);
    // With A, B, C and the name C, previous is B: B takes over C's link, C points to A and becomes
    // the head, giving C, A, B. A nil previous means the record is already in front. A name that
    // is not found moves the last record up, and the result is still true.
    if (previous) {
        previous->fNextCharset = found->fNextCharset;
        found->fNextCharset = list->fFirst;
        list->fFirst = found;
    }
    return true;
}

// Adds a second record that differs from the named face in its name alone, at the end of the same
// charset. When the face is missing, the list's last record is copied instead.
bool FontRegistry_AddAlias(int32_t charset, const char* name, const char* alias)
{
    CharsetList* list = FindList(charset);
    if (!list || !list->fFirst)
        return false;
    const FontRecord* found = WalkTo(list, name, nullptr);
    auto* copy = static_cast<FontRecord*>(HostMem_Alloc(sizeof(FontRecord)));
    if (!copy)
        return false;
    *copy = *found;
    CopyFaceName(copy->fLogFont.fFaceName, alias);
    return Append(copy);
}

// The caller provides room for the whole list, as many entries as FontRegistry_CharsetCount
// reports. Returns the number written, 0 for an unknown charset.
int32_t FontRegistry_FillEntries(int32_t charset, int32_t charsetId, TAWSFontEntry* destination)
{
    CharsetList* list = FindList(charset);
    int32_t n = 0;
    for (FontRecord* r = list ? list->fFirst : nullptr; r; r = r->fNextCharset, ++n) {
        TAWSFontEntry* e = &destination[n];
        std::memset(e, 0, sizeof(*e));
        e->fCharsetId = charsetId;
        // Borrowed from the record, as is fFont below: the entries must not be used once the
        // registry is freed.
        e->fFaceName = r->fLogFont.fFaceName;
        e->fWork[2] = -1;
        e->fWork[3] = -1;
        e->fFont = r;
    }
    return n;
}

const FontRecord* FontRegistry_Front(int32_t charset)
{
    const CharsetList* list = FindList(charset);
    return list ? list->fFirst : nullptr;
}

int32_t FontRegistry_CharsetCount(int32_t charset)
{
    const CharsetList* list = FindList(charset);
    int32_t n = 0;
    for (const FontRecord* r = list ? list->fFirst : nullptr; r; r = r->fNextCharset)
        ++n;
    return n;
}

void FontRegistry_Free() { FontRegistry_FreeIn(&Area()); }

// Works on the area it is given rather than the current one. Aliases are in the chain of all
// records like any other font, so this one walk frees every record; the charset chains hold the
// same records and give up just their list heads.
void FontRegistry_FreeIn(TDisplayArea* area)
{
    TFontRegistry& registry = area->fFonts;
    for (FontRecord* r = registry.fAllFirst; r;) {
        FontRecord* next = r->fNextAll;
        HostMem_Free(r);
        r = next;
    }
    for (CharsetList* bucket : registry.fBuckets)
        for (CharsetList* l = bucket; l;) {
            CharsetList* next = l->fNext;
            HostMem_Free(l);
            l = next;
        }
    // Clears the heads and buckets that still point at freed memory, so a later enumeration starts
    // from an empty registry.
    registry = TFontRegistry{};
    HostMem_Free(area->fFontInfo.fEntries);
    HostMem_Free(area->fFontInfo.fEntries2);
    area->fFontInfo = TAWSFontInfo{};
    plat::text::FontDelete(area->fDefaultFont);
    area->fDefaultFont = nullptr;
}

// ---- Font information ---------------------------------------------------------------------------------

namespace {

struct CharsetOrder {
    int32_t fCharset;
    int32_t fCharsetId;
};
// Pairs of Windows charset and kernel charset id, in the order the entries get: Japanese,
// Traditional Chinese, Simplified Chinese, Latin. Fonts of other charsets stay in the registry but
// get no entry.
constexpr CharsetOrder kEntryOrder[] = {{128, 1}, {136, 12}, {134, 9}, {0, 4}};

// Returns a block the caller owns, or nil with a count of 0 when there is no font or no memory.
TAWSFontEntry* BuildEntries(int32_t* count)
{
    int32_t all = 0;
    for (FontRecord* r = Registry().fAllFirst; r; r = r->fNextAll)
        ++all;
    *count = 0;
    if (all == 0)
        return nullptr;
    // Sized for all records, an upper bound because a record sits in one charset list and the
    // order names no charset twice. With 10 records of which 3 have other charsets, 7 entries are
    // filled and the block is then cut to 7.
    auto* entries = static_cast<TAWSFontEntry*>(HostMem_Alloc(static_cast<int32_t>(sizeof(TAWSFontEntry)) * all));
    if (!entries)
        return nullptr;
    int32_t n = 0;
    for (const CharsetOrder& o : kEntryOrder)
        n += FontRegistry_FillEntries(o.fCharset, o.fCharsetId, entries + n);
    if (n == 0) {
        HostMem_Free(entries);
        return nullptr;
    }
    // If shrinking fails the larger block is still valid and is kept.
    if (auto* shrunk = static_cast<TAWSFontEntry*>(HostMem_Realloc(entries, static_cast<int32_t>(sizeof(TAWSFontEntry)) * n)))
        entries = shrunk;
    *count = n;
    return entries;
}

}  // namespace

// Rebuilds registry and record from scratch: the fonts must be enumerated before the entries are
// built from them. The result points into the display area and is not for the caller to free.
TAWSFontInfo* TAWSFontInfo_Build()
{
    TDisplayArea& area = Area();
    TAWSFontInfo& info = area.fFontInfo;
    // A start without the end's finalisation must not keep the old registry.
    if (area.fFonts.fAllFirst || info.fEntries || info.fEntries2)
        FontRegistry_Free();
    FontRegistry_Enumerate();
    info = TAWSFontInfo{};
    info.fDefaultSize = PrefFontSize(3);
    TAWSFontInfo_Scale(1, 1);
    // Two separate blocks with the same content, each freed on its own by FontRegistry_FreeIn.
    info.fEntries = BuildEntries(&info.fEntryCount);
    info.fEntries2 = BuildEntries(&info.fEntryCount2);
    return &info;
}

int32_t FontSize_InRange(int64_t size)
{
    return size > INT32_MAX ? INT32_MAX : size < INT32_MIN ? INT32_MIN : static_cast<int32_t>(size);
}

// Starts from the preferences and not from the current sizes, so repeated zoom steps do not pile
// up rounding errors. At 3/2 a preference of 15 gives 45 / 2 = 22, the fraction being dropped.
void TAWSFontInfo_Scale(int32_t numerator, int32_t denominator)
{
    if (denominator == 0)
        return;  // a zoom step without a denominator keeps the sizes
    // The preferences run the opposite way to the record's sizes, and the first one used serves
    // twice: sizes 0 and 1 both take preference 6, size 4 takes 3 (the default size) and size 7
    // takes 0. The product is formed in 64 bits so that it cannot overflow before the division.
    constexpr int32_t kOrder[8] = {6, 6, 5, 4, 3, 2, 1, 0};
    TAWSFontInfo& info = Area().fFontInfo;
    for (int32_t i = 0; i < 8; ++i)
        info.fSizes[i] = FontSize_InRange(int64_t(PrefFontSize(kOrder[i])) * numerator / denominator);
}

// ---- Procedures ----------------------------------------------------------------------------------

plat::text::Font* Font_Platform(const CSK3Font* font)
{
    // A font object whose platform font could not be made falls back to the default font as well,
    // so text is still measured and drawn.
    if (font && font->fHandle)
        return font->fHandle;
    return DefaultFont();
}

void Font_SetPictogramFile(const char* path)
{
    if (path)
        plat::text::SetPictogramFontFile(path);
}

int32_t Win32GUI_GetDefaultLabel(int32_t kind, void* ignored, const char** text, int32_t* length)
{
    (void)ignored;
    // The texts are handed out as pointers into these buffers, so they outlive the call. Each call
    // fills both again, whatever the kind, so an earlier pointer then shows the newly read text.
    char (&buffers)[2][128] = Area().fLabelBuffers;
    for (int32_t i = 0; i < 2; ++i) {
        TKernelText caption{};
        GetGlueText(46 + i, &caption);
        const char* bytes = KernelText_Get(&caption);
        size_t n = std::strlen(bytes);
        // Cuts to 127 bytes to leave room for the terminator. The copy has to come before
        // KernelText_Free, since the bytes were obtained from the caption.
        if (n >= sizeof(buffers[i]))
            n = sizeof(buffers[i]) - 1;
        std::memcpy(buffers[i], bytes, n);
        buffers[i][n] = '\0';
        KernelText_Free(&caption);
    }
    // Kind 4 is glue text 46 and kind 5 is text 47. Any other kind returns 0 and leaves the
    // outputs untouched.
    if (kind != 4 && kind != 5)
        return 0;
    const char* buffer = buffers[kind - 4];
    if (text)
        *text = buffer;
    if (length)
        *length = static_cast<int32_t>(std::strlen(buffer));
    return 1;
}

CSK3Font* Win32GUI_CreateFont(void* ignored, const TAWSFontEntry* entry, int32_t height, void* ignored2,
                              const TAWSFontStyle* style, void* ignored3)
{
    (void)ignored;
    (void)ignored2;
    (void)ignored3;
    auto* font = static_cast<CSK3Font*>(HostMem_Alloc(sizeof(CSK3Font)));
    if (!font)
        return nullptr;
    std::memset(font, 0, sizeof(*font));
    // Copied by value, so face, charset and pitch stay with the font even after the registry is
    // freed. Without an entry they remain zero, which means charset 0 and an empty face name.
    if (entry && entry->fFont)
        font->fLogFont = entry->fFont->fLogFont;
    // Style weights count from 0 in steps of 100: 3 gives 400, 6 gives 700, and anything above 8
    // is held at 900. No style means 400.
    const int32_t weightByte = style ? (style->fWeight > 8 ? 8 : style->fWeight) : 3;
    font->fLogFont.fHeight = height;
    font->fLogFont.fWidth = 0;
    font->fLogFont.fEscapement = 0;
    font->fLogFont.fOrientation = 0;
    font->fLogFont.fWeight = (weightByte + 1) * 100;
    font->fLogFont.fItalic = static_cast<uint8_t>(style && (style->fStyle == 1 || style->fStyle == 2));
    font->fLogFont.fUnderline = 0;
    font->fLogFont.fStrikeOut = 0;
    font->fHandle = plat::text::FontNew({.face = font->fLogFont.fFaceName,
                                         .height = height,
                                         .weight = font->fLogFont.fWeight,
                                         .italic = font->fLogFont.fItalic != 0,
                                         .charset = font->fLogFont.fCharSet});
    return font;  // also when the platform refused: the handle is then empty
}

void Win32GUI_DisposeFont(CSK3Font* font)
{
    if (!font)
        return;
    HostMem_Free(font->fWidthTable);
    plat::text::FontDelete(font->fHandle);
    HostMem_Free(font);
}

void Win32GUI_GetFontMetrics(void* window, CSK3Font* font, int32_t metrics[5])
{
    (void)window;
    const plat::text::Font* f = Font_Platform(font);
    if (!f || !metrics)
        return;
    const plat::text::FontMetrics& m = f->metrics();
    // With ascent 14, descent 2 and internal leading 1 the five values are 14, 2, 16, 7 and 17.
    // Without a font or a destination nothing is written.
    metrics[0] = m.ascent;
    metrics[1] = m.descent;
    metrics[2] = m.ascent + m.descent;
    metrics[3] = m.ascent / 2;
    metrics[4] = m.ascent + m.descent + m.internalLeading;
}

namespace {
int16_t Extent(const plat::text::Font* f, const char* bytes, int32_t n)
{
    return static_cast<int16_t>(f->extentAnsi(bytes, static_cast<size_t>(n)));
}
}  // namespace

// Returns 1 when the table was filled, and 0 with the table untouched for charsets other than
// Latin and Japanese.
int32_t Win32GUI_GetCharWidths(void* window, CSK3Font* font, void* ignored, int16_t table[256])
{
    (void)window;
    (void)ignored;
    if (!font || !table)
        return 0;
    const plat::text::Font* f = Font_Platform(font);
    const int32_t charset = font->fLogFont.fCharSet;
    if (charset == kWinCharset_Ansi) {
        for (int32_t b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            table[b] = Extent(f, &c, 1);
        }
        return 1;
    }
    if (charset != kWinCharset_ShiftJis)
        return 0;
    for (int32_t b = 0; b < 256; ++b) {
        // The bytes that stand alone in CP932, among them the half-width katakana A0-DF. The rest
        // are lead bytes, whose slot holds the width of a whole two-byte character.
        if (b <= 0x80 || (b >= 0xA0 && b <= 0xDF) || b >= 0xFD) {
            const char c = static_cast<char>(b);
            table[b] = Extent(f, &c, 1);
        }
    }
    // One kanji is measured for all characters under these lead bytes, which assumes that they
    // share one width.
    const int16_t wide = Extent(f, "\x88\x9f", 2);  // 亜
    for (int32_t b = 0x85; b <= 0x9F; ++b)
        table[b] = wide;
    for (int32_t b = 0xE0; b <= 0xFC; ++b)
        table[b] = wide;
    if (font->fLogFont.fPitchAndFamily & 1) {
        for (int32_t b = 0x81; b <= 0x84; ++b)
            table[b] = wide;
        return 1;
    }
    // Leads 81 to 84 hold symbols, Latin letters, kana, Greek and Cyrillic, whose widths differ in
    // a proportional font. The marker sends the caller to Win32GUI_GetTextWidth, which reads the
    // table built below.
    for (int32_t b = 0x81; b <= 0x84; ++b)
        table[b] = kCharWidth_AskTextWidth;
    auto* widths = static_cast<int16_t*>(HostMem_Alloc(kWidthTable_Entries * static_cast<int32_t>(sizeof(int16_t))));
    if (!widths)
        return 1;  // the markers stay and the font holds no table
    std::memset(widths, 0, kWidthTable_Entries * sizeof(int16_t));
    for (int32_t lead = 0x81; lead <= 0x84; ++lead)
        for (int32_t trail = 0x40; trail <= 0xFC; ++trail) {
            if (!plat::IsAnsiTrailByte(static_cast<unsigned char>(trail)))
                continue;
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            // A row of 256 slots per lead byte, counted from trail 40. The pair 82 A0 goes to 1 *
            // 256 + 60 hex = 352; the highest slot is 3 * 256 + 188 = 956. Slots of invalid trail
            // bytes stay 0.
            widths[(lead - 0x81) * 256 + (trail - 0x40)] = Extent(f, pair, 2);
        }
    // A second call replaces the table; the one it held is freed.
    HostMem_Free(font->fWidthTable);
    // Now owned by the font; Win32GUI_DisposeFont frees it.
    font->fWidthTable = widths;
    return 1;
}

int32_t Win32GUI_GetTextWidth(void* window, CSK3Font* font, const char* text, int32_t length, int32_t charsetId)
{
    (void)window;
    if (!text || length <= 0)
        return 0;
    const auto lead = static_cast<uint8_t>(text[0]);
    // The table answers for exactly one two-byte Japanese character. Longer runs and other
    // charsets are measured by the platform font.
    if (font && font->fWidthTable && charsetId == 1 && length == 2 && lead >= 0x81 && lead <= 0x84) {
        const auto trail = static_cast<uint8_t>(text[1]);
        // Keeps the index inside the lead byte's row: a trail below 40 would reach into the row
        // before it, or in front of the table for lead 81. Such a pair is measured instead.
        if (plat::IsAnsiTrailByte(trail))
            return font->fWidthTable[(lead - 0x81) * 256 + (trail - 0x40)];
    }
    const plat::text::Font* f = Font_Platform(font);
    return f ? f->extentAnsi(text, static_cast<size_t>(length)) : 0;
}

TColor Win32GUI_PictogramColor(const char* text, int32_t length, int32_t* charLength, TColor color,
                               int32_t* isPictogram)
{
    // The outputs are set before any test, so the early returns leave them valid: by default the
    // whole length, and no pictogram.
    if (charLength)
        *charLength = length;
    if (isPictogram)
        *isPictogram = 0;
    if (!text || length < 2)
        return color;
    const auto lead = static_cast<uint8_t>(text[0]);
    const int32_t n = plat::IsAnsiLeadByte(lead) ? 2 : 1;
    if (charLength)
        *charLength = n;
    if (n == 1)
        return color;
    // Lead byte first: F8 9F becomes F89F and takes slot 0, while F9 40 becomes F940 and takes
    // slot 94, the first one after the 94 codes of the lower range.
    const uint32_t c = lead * 256u + static_cast<uint8_t>(text[1]);
    if (!IsPictogramCode(c))
        return color;
    if (isPictogram)
        *isPictogram = 1;
    return c <= 0xF8FC ? kPictogramColorTable[c - 0xF89F] : kPictogramColorTable[94 + c - 0xF940];
}

namespace {

void DrawTextAt(plat::gfx::DrawContext* dc, CSK3Font* font, const char* text, int32_t length, int32_t x, int32_t y,
                TColor color)
{
    const plat::text::Font* f = Font_Platform(font);
    if (f && text && length > 0) {
        // A colour without a top byte draws the run in one call. Any bit above the low 24 asks for
        // pictogram colours: the run is then drawn character by character, with the low 24 bits as
        // the colour of ordinary text.
        if (color < 0x01000000u) {
            f->drawAnsi(*dc, x, y, text, static_cast<size_t>(length), plat::gfx::ColorRefFromRgb(color));
        } else {
            int32_t at = x;
            const char* p = text;
            int32_t left = length;
            while (left > 0) {
                int32_t n = 1;
                const TColor c = Win32GUI_PictogramColor(p, left, &n, color & 0xFFFFFF, nullptr);
                // Guards the loop: a step of at least one byte that stays within the rest, so it
                // ends even on a lone last byte.
                if (n < 1 || n > left)
                    n = left < 2 ? left : 1;
                f->drawAnsi(*dc, at, y, p, static_cast<size_t>(n), plat::gfx::ColorRefFromRgb(c));
                // The advance is cut to a signed 16-bit value, the same narrowing that Extent
                // applies to the width tables.
                at += static_cast<int16_t>(f->extentAnsi(p, static_cast<size_t>(n)) & 0xFFFF);
                p += n;
                left -= n;
            }
        }
    }
}

}  // namespace

void Win32GUI_DrawText(void* pane, plat::gfx::DrawContext* dc, CSK3Font* font, const char* text, int32_t length,
                       int32_t charsetId, int32_t x, int32_t y, int32_t width, int32_t height, TColor color,
                       int32_t flags)
{
    (void)charsetId;
    (void)flags;
    // Width and height serve this test and the dirty rectangle below; they do not clip the text.
    if (!dc || !dc->rectVisible(Display_PlatRect(TRect{x, y, width, height})))
        return;
    DrawTextAt(dc, font, text, length, x, y, color);
    Display_AddDirty(pane, x, y, width, height);
}

// Unlike Win32GUI_DrawText, this draws without a visibility test and records no dirty rectangle.
void Win32GUI_EmbedDrawText(void*, plat::gfx::DrawContext* dc, CSK3Font* font, const char* text, int32_t length,
                            int32_t, int32_t x, int32_t y, int32_t, int32_t, TColor color)
{
    if (dc)
        DrawTextAt(dc, font, text, length, x, y, color);
}
