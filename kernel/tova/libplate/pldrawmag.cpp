// Widget toolkit: magnified drawing of a window's plate context.
#include "tova/libplate/pldrawmag.h"

#include <cstring>

#include "tova/libplate/plpane.h"
#include "tova/libplate/plplate.h"
#include "tova/libplate/plpws.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"

namespace {

// Scales a window's logical coordinates, rectangles and fonts by the factor in its TPL, and keeps
// two linked lists there, one of registered fonts and one of recorded draw procedures. The
// conversions read the factor through one helper, so a missing factor means no scaling. A font is
// registered first, gets its scaled twin when first asked for, and loses that twin when the factor
// is set together with the fonts. Scaled fonts are made and released through the root pane, so the
// font list has to be emptied while that pane still exists.
constexpr uint32_t kMemoryFrom_MagFont = TOVA_MEMFROM_TIDE_GRAPHICS;

// A null context or a factor that is not positive counts as 256, so the divisor in TPL_ToLogical
// is always at least 1.
int32_t Factor(const TPL* pl) { return pl && pl->fMagnification > 0 ? pl->fMagnification : kPL_MagnificationUnit; }

int32_t Clamp(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Division rounded toward negative or positive infinity.
int64_t FloorDiv(int64_t a, int64_t b)
{
    // C++ division truncates toward zero, so a quotient with a remainder and operands of opposite
    // sign is one too high. For -7 / 2, q is -3 with remainder -1, and the step down gives -4.
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Negating before and after turns the floor into a ceiling: 7 / 2 becomes -FloorDiv(-7, 2) = 4.
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// Scales the two corners and derives the size from them, instead of scaling the width and height.
// Rectangles that share a logical edge thus share it after scaling too, if that edge is rounded
// the same way for both. At factor 384, x = 1 and width 2 give corners 1 and 4 when both round
// down, so the width is 3.
void ScaleCorners(const TPL* pl, TRect* rect, bool nearUp, bool farUp, bool toDevice)
{
    // The far corner is summed in 64 bits because position plus size can exceed 32 bits; scale
    // clamps it before converting.
    const int64_t x0 = rect->fX, y0 = rect->fY;
    const int64_t x1 = x0 + rect->fWidth, y1 = y0 + rect->fHeight;
    auto scale = [&](int64_t v, bool up) -> int32_t {
        return toDevice ? TPL_ToDevice(pl, Clamp(v), up) : TPL_ToLogical(pl, Clamp(v), up);
    };
    const int32_t nx0 = scale(x0, nearUp), ny0 = scale(y0, nearUp);
    const int32_t nx1 = scale(x1, farUp), ny1 = scale(y1, farUp);
    rect->fX = nx0;
    rect->fY = ny0;
    rect->fWidth = Clamp(static_cast<int64_t>(nx1) - nx0);
    rect->fHeight = Clamp(static_cast<int64_t>(ny1) - ny0);
}

// The host's font-release procedure of the root pane's device.
void ReleaseMagFont(TPL* pl, void* font)
{
    // The device is reached through the root pane, so without that pane nothing is released.
    if (!font || !pl->fRootPane)
        return;
    const TAWSInterface* host = TPWSGlobalContext_HostDisplay(pl->fGlobal, TPLPane_GetDisplay(pl->fRootPane));
    if (auto release = TAWSInterface_Slot<TPWSDisposeFontProc>(host, kAWSSlot_DisposeFont))
        release(font);
}

// The entry of a layer's list (newest first) whose key word is the key.
template <typename Entry>
Entry* FindEntry(Entry* first, void* Entry::*key, void* value)
{
    for (Entry* e = first; e; e = e->fNext)
        if (e->*key == value)
            return e;
    return nullptr;
}

void FreeEntry(TPLMagFontEntry* entry)
{
    if (entry->fName)
        tova_std_memory_free(entry->fName);
    tova_std_memory_free(entry);
}

}  // namespace

void TPL_SetMagnification(TPL* pl, int32_t numer, int32_t denom)
{
    TOVA_ASSERT(numer > 0);
    TOVA_ASSERT(denom > 0);
    TOVA_ASSERT((static_cast<int64_t>(numer) * denom) > 0);
    // Tested again apart from the assertions, so that a bad ratio can neither divide by zero nor
    // change the factor.
    if (numer <= 0 || denom <= 0)
        return;
    // Multiplying before dividing keeps the fraction: 3 / 2 gives 768 / 2 = 384, while 1 / 1000
    // gives 0 and is raised to 1.
    const int64_t factor = static_cast<int64_t>(numer) * kPL_MagnificationUnit / denom;
    pl->fMagnification = factor < 1 ? 1 : Clamp(factor);
}

int32_t TPL_Magnification(const TPL* pl) { return Factor(pl); }
int32_t TPL_MagnificationUnit(const TPL*) { return kPL_MagnificationUnit; }

// At factor 384 the value 3 gives 1152 / 256, which is 4 rounded down; adding 255 first makes it
// 5. The product of two 32-bit numbers fits in 64 bits, and the result is clamped.
int32_t TPL_ToDevice(const TPL* pl, int32_t value, tova_bool roundUp)
{
    const int64_t product = static_cast<int64_t>(value) * Factor(pl) + (roundUp ? 255 : 0);
    return Clamp(product / kPL_MagnificationUnit);
}

// Rounds by true floor or ceiling, also below zero: at factor 384, 5 becomes 3 or 4, and -5
// becomes -4 or -3.
int32_t TPL_ToLogical(const TPL* pl, int32_t value, tova_bool roundUp)
{
    const int64_t product = static_cast<int64_t>(value) * kPL_MagnificationUnit;
    return Clamp(roundUp ? CeilDiv(product, Factor(pl)) : FloorDiv(product, Factor(pl)));
}

void TPL_RectToDevice(const TPL* pl, TRect* rect)
{
    if (Factor(pl) != kPL_MagnificationUnit)
        ScaleCorners(pl, rect, false, false, true);
}

// Rounds the far corner up where TPL_RectToDevice rounds it down, so a partly covered last pixel
// is included. At factor 384, x = 1 and width 2 end at 5 instead of 4.
void TPL_RectToDeviceOuter(const TPL* pl, TRect* rect)
{
    if (Factor(pl) != kPL_MagnificationUnit)
        ScaleCorners(pl, rect, false, true, true);
}

// The near corner goes down and the far one up, so the logical result covers the whole device
// rectangle.
void TPL_RectToLogical(const TPL* pl, TRect* rect)
{
    if (Factor(pl) != kPL_MagnificationUnit)
        ScaleCorners(pl, rect, false, true, false);
}

void TPL_RectPairToDevice(const TPL* pl, TRect* outer, TRect* inner)
{
    if (Factor(pl) == kPL_MagnificationUnit)
        return;
    // Gaps in the order top, right, bottom, left; a positive one means the inner edge lies inside
    // the outer.
    auto gaps = [](const TRect* o, const TRect* i, int32_t g[4]) {
        g[0] = i->fY - o->fY;
        g[1] = (o->fX + o->fWidth) - (i->fX + i->fWidth);
        g[2] = (o->fY + o->fHeight) - (i->fY + i->fHeight);
        g[3] = i->fX - o->fX;
    };
    int32_t before[4], after[4];
    gaps(outer, inner, before);
    TPL_RectToDevice(pl, outer);
    TPL_RectToDevice(pl, inner);
    gaps(outer, inner, after);
    // Only a gap that existed before scaling and is gone after it is restored. At factor 128, an
    // outer top of 0 and an inner top of 1 both become 0, so the inner top moves to 1. Taking one
    // off the height keeps the bottom edge in place, so the bottom gap measured above still holds.
    // The size test stops the height from going below zero.
    if (before[0] > 0 && after[0] < 1 && inner->fHeight > 0) {
        ++inner->fY;
        --inner->fHeight;
    }
    if (before[1] > 0 && after[1] < 1 && inner->fWidth > 0)
        --inner->fWidth;
    if (before[2] > 0 && after[2] < 1 && inner->fHeight > 0)
        --inner->fHeight;
    if (before[3] > 0 && after[3] < 1 && inner->fWidth > 0) {
        ++inner->fX;
        --inner->fWidth;
    }
}

// ---- Magnified drawing list ----------------------------------------------------------------------------

void TPLMagDraw_Initialize(TPL* pl)
{
    pl->fMagDraws = nullptr;
    pl->fMagDrawCount = 0;
}

void TPLMagDraw_Finalize(TPL* pl)
{
    while (TPLMagDrawEntry* entry = pl->fMagDraws) {
        pl->fMagDraws = entry->fNext;
        tova_std_memory_free(entry);
    }
    pl->fMagDrawCount = 0;
}

TPLMagDrawEntry* TPLMagDraw_Find(TPL* pl, void* proc)
{
    return FindEntry(pl ? pl->fMagDraws : nullptr, &TPLMagDrawEntry::fProc, proc);
}

// The argument checks come before the lookup, so oversized arguments fail even for a procedure
// that is already recorded. A repeated procedure returns true and keeps the arguments of its first
// drawing.
tova_bool PLDrawMag_RecordDraw(TPLPlate plate, void* proc, const void* args, int32_t size)
{
    TPL* pl = plate ? TPLPlate_GetPL(plate) : nullptr;
    if (!pl || size < 0 || size > kPL_MagDrawArgBytes || (size > 0 && !args))
        return tova_false;
    if (TPLMagDraw_Find(pl, proc))
        return tova_true;
    TovaMemoryFromScope from(kMemoryFrom_MagFont);
    auto* entry = static_cast<TPLMagDrawEntry*>(tova_std_memory_alloc(int32_t(sizeof(TPLMagDrawEntry))));
    if (!entry)
        return tova_false;
    *entry = TPLMagDrawEntry{proc, size, {}, pl->fMagDraws};
    if (size > 0)
        std::memcpy(entry->fArgs, args, size_t(size));
    pl->fMagDraws = entry;
    ++pl->fMagDrawCount;
    return tova_true;
}

// ---- Magnified fonts -----------------------------------------------------------------------------------

tova_bool TPL_InitMagFonts(TPL* pl)
{
    pl->fMagFonts = nullptr;
    pl->fMagFontCount = 0;
    return tova_true;
}

void TPL_FinishMagFonts(TPL* pl)
{
    // Each removal unlinks the head, which ends the loop. The root pane must still be there if any
    // entry is realized.
    while (pl->fMagFonts)
        TPL_RemoveMagFont(pl, pl->fMagFonts);
    pl->fMagFontCount = 0;
}

TPLMagFontEntry* TPL_FindMagFont(TPL* pl, void* font)
{
    return FindEntry(pl ? pl->fMagFonts : nullptr, &TPLMagFontEntry::fFont, font);
}

// Copies the name and the style bytes but keeps the face as a bare pointer, which must stay valid
// as long as a scaled font may be made from it. Duplicates are not looked for here;
// TPL_AddMagFontOf does that.
tova_bool TPL_AddMagFont(TPL* pl, void* font, const void* face, int32_t size, const char* name, const void* style,
                         intptr_t extra)
{
    TovaMemoryFromScope from(kMemoryFrom_MagFont);
    char* copy = nullptr;
    if (name) {
        const size_t n = std::strlen(name);
        copy = static_cast<char*>(tova_std_memory_alloc(static_cast<int32_t>(n + 1)));
        if (!copy)
            return tova_false;
        std::memcpy(copy, name, n + 1);
    }
    // Zeroed memory starts the entry as unrealized, with no scaled font and an empty style when
    // none is given.
    auto* entry = static_cast<TPLMagFontEntry*>(tova_std_memory_zeroalloc(sizeof(TPLMagFontEntry)));
    if (!entry) {
        if (copy)
            tova_std_memory_free(copy);
        return tova_false;
    }
    entry->fFont = font;
    entry->fFace = face;
    entry->fSize = size;
    entry->fName = copy;
    if (style)
        std::memcpy(entry->fStyle, style, sizeof(entry->fStyle));
    entry->fExtra = extra;
    entry->fNext = pl->fMagFonts;
    pl->fMagFonts = entry;
    ++pl->fMagFontCount;
    return tova_true;
}

// Gives the scaled twin of a registered font, making it once and caching it in the entry. At
// factor 256, for an unregistered font, or when creation fails, the caller gets its own font back.
// A failure is not cached, so the next call tries again.
void* TPL_MagFont(TPL* pl, void* font)
{
    TOVA_ASSERT(pl->fRootPane);
    TPLMagFontEntry* entry = TPL_FindMagFont(pl, font);
    if (Factor(pl) == kPL_MagnificationUnit || !entry)
        return font;
    if (entry->fRealized)
        return entry->fMagFont;
    const TAWSInterface* plate = PWS_PlateInterfaceOf(pl->fRootPane);
    int32_t info[5] = {};
    if (auto getInfo = TAWSInterface_Slot<TPWSFontInfoProc>(plate, kAWSSlot_GetFontInfo))
        getInfo(PWS_PlateWord(pl->fRootPane), font, info);
    // The third word is the size if positive, else the sum of the first two: 10, 3, 0 gives 13,
    // which factor 384 turns into 19.
    const int32_t size = info[2] > 0 ? info[2] : info[0] + info[1];
    auto create = TAWSInterface_Slot<TPWSCreateFontProc>(plate, kAWSSlot_CreateFont);
    if (!create)
        return font;
    void* made = create(PWS_PlateWord(pl->fRootPane), entry->fFace, TPL_ToDevice(pl, size, tova_false), entry->fName,
                        entry->fStyle, entry->fExtra);
    if (!made)
        return font;
    entry->fMagFont = made;
    entry->fRealized = tova_true;
    return made;
}

void TPL_RemoveMagFont(TPL* pl, TPLMagFontEntry* entry)
{
    TOVA_ASSERT(pl->fRootPane || !entry || !entry->fRealized);
    TOVA_ASSERT(entry != nullptr);
    if (!entry)
        return;
    // The scaled font must go first, because the entry holding its pointer is freed below.
    if (entry->fRealized)
        ReleaseMagFont(pl, entry->fMagFont);
    // Walking the links rather than the entries lets the head be removed like any other entry.
    for (TPLMagFontEntry** link = &pl->fMagFonts; *link; link = &(*link)->fNext) {
        if (*link == entry) {
            *link = entry->fNext;
            --pl->fMagFontCount;
            break;
        }
    }
    FreeEntry(entry);
}

void TPL_UnrealizeMagFont(TPL* pl, TPLMagFontEntry* entry)
{
    TOVA_ASSERT(pl->fRootPane);
    TOVA_ASSERT(entry != nullptr);
    if (!entry || !entry->fRealized)
        return;
    ReleaseMagFont(pl, entry->fMagFont);
    entry->fMagFont = nullptr;
    entry->fRealized = tova_false;
}

// TPL_SetMagnification alone would leave cached fonts at the old size. Entries stay registered,
// and TPL_MagFont makes the new sizes on demand.
void TPL_SetMagnificationAndFonts(TPL* pl, int32_t numer, int32_t denom)
{
    TPL_SetMagnification(pl, numer, denom);
    for (TPLMagFontEntry* e = pl->fMagFonts; e; e = e->fNext)
        if (e->fRealized)
            TPL_UnrealizeMagFont(pl, e);
}

int32_t TPL_MagFontCount(TPL* pl) { return pl ? pl->fMagFontCount : 0; }

// ---- Window forms ------------------------------------------------------------------------------------------

int32_t TPL_MagnificationOf(const TPL* pl) { return Factor(pl); }
int32_t TPL_MagnificationUnitOf(const TPL*) { return kPL_MagnificationUnit; }

void TPL_PointToDevice(const TPL* pl, int32_t* ioX, int32_t* ioY)
{
    if (Factor(pl) == kPL_MagnificationUnit)
        return;
    *ioX = TPL_ToDevice(pl, *ioX, tova_false);
    *ioY = TPL_ToDevice(pl, *ioY, tova_false);
}

void TPL_RectToDeviceOf(const TPL* pl, TRect* rect) { TPL_RectToDevice(pl, rect); }

void TPL_PointToLogical(const TPL* pl, int32_t* ioX, int32_t* ioY)
{
    if (Factor(pl) == kPL_MagnificationUnit)
        return;
    *ioX = TPL_ToLogical(pl, *ioX, tova_false);
    *ioY = TPL_ToLogical(pl, *ioY, tova_false);
}

void TPL_RectToLogicalOf(const TPL* pl, TRect* rect) { TPL_RectToLogical(pl, rect); }

// Overwrites the record, so a second call looks up the scaled font and leaves it alone unless that
// font is itself registered.
void* TPL_MagFontOf(TPL* pl, void** fontRecord)
{
    *fontRecord = TPL_MagFont(pl, *fontRecord);
    return *fontRecord;
}

void TPL_RemoveMagFontOf(TPLPlate pane, void* font)
{
    TPL* pl = TPLPlate_GetPL(pane);
    if (TPLMagFontEntry* entry = pl ? TPL_FindMagFont(pl, font) : nullptr)
        TPL_RemoveMagFont(pl, entry);
}

tova_bool TPL_AddMagFontOf(TPLPlate plate, void* font, const void* face, int32_t size, const char* name,
                           const void* style, intptr_t extra)
{
    TPL* pl = TPLPlate_GetPL(plate);
    if (!pl)
        return tova_false;
    // One entry per font keeps TPL_RemoveMagFontOf, which removes a single match, from leaving
    // another behind.
    if (TPL_FindMagFont(pl, font))
        return tova_true;
    return TPL_AddMagFont(pl, font, face, size, name, style, extra);
}

// The header's extern declaration gives this const table external linkage.
const TBrowserPlateFontProcs kPL_PlateFontProcs = {
    .fRegister = TPL_AddMagFontOf,
    .fUnregister = TPL_RemoveMagFontOf,
};
