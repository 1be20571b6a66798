// Widget toolkit: the style manager and the reader of style resources.
#include "tova/libplate/plstyle.h"

#include <cstring>

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libplate/plclass.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plskin.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr uint32_t kMemoryFrom_Style = TOVA_MEMFROM_TIDE_GRAPHICS;

// ---- Read head ---------------------------------------------------------------------------------
bool Fits(const TPLStyleManager* self, int32_t n)
{
    return self->fSize == -1 || static_cast<int64_t>(self->fReadHead.fOffset) + n < self->fSize;
}

void Begin(TPLStyleManager* self)
{
    TOVA_ASSERT(!self->fReadHead.fReading);
    self->fReadHead.fOffset = 0;
    self->fReadHead.fReading = tova_true;
}

void End(TPLStyleManager* self)
{
    TOVA_ASSERT(self->fReadHead.fReading);
    self->fReadHead.fReading = tova_false;
}

bool Skip(TPLStyleManager* self, int32_t n)
{
    const bool ok = Fits(self, n);
    self->fReadHead.fOffset += n;
    return ok;
}

bool ReadByte(TPLStyleManager* self, uint8_t* out)
{
    if (!Fits(self, 1))
        return false;
    *out = self->fData[self->fReadHead.fOffset];
    self->fReadHead.fOffset += 1;
    return true;
}

// Words are little-endian at any alignment.
uint32_t WordAt(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool ReadWord(TPLStyleManager* self, int32_t* out)
{
    TOVA_ASSERT_MSG(out, "out_word");
    if (!out || !Fits(self, 4))
        return false;
    *out = static_cast<int32_t>(WordAt(self->fData + self->fReadHead.fOffset));
    self->fReadHead.fOffset += 4;
    return true;
}

// ---- Pixel maps -------------------------------------------------------------------------------------
bool InResource(const TPLStyleManager* self, int64_t offset, int64_t length)
{
    return offset >= 0 && length >= 0 && offset + length <= self->fSize;
}

bool IsSourceOfNativeType1(int32_t type)
{
    return type == 1 || type == 4 || type == 5 || type == 11 || type == 14 || type == 17;
}

// The pixel map of a header at a pixel-base offset; nil when it cannot be
// made. The header, pixels, mask and palette must lie inside the resource:
// a resource can come from the host, and a picture that points outside it
// is refused rather than read (`outside` tells the caller so).
TWWWPixelMap* MakePixelMap(TPLStyleManager* self, int32_t offset, bool* outside)
{
    *outside = true;
    const int64_t at = static_cast<int64_t>(self->fPixelBase) + offset;
    if (!InResource(self, at, kPLStyle_PixelMapHeaderBytes))
        return nullptr;
    const uint8_t* h = self->fData + at;
    const int32_t type = static_cast<int32_t>(WordAt(h + 0));
    const int32_t width = static_cast<int32_t>(WordAt(h + 12));
    const int32_t height = static_cast<int32_t>(WordAt(h + 16));
    const int32_t rowBytes = static_cast<int32_t>(WordAt(h + 20));
    const int32_t maskOffset = static_cast<int32_t>(WordAt(h + 28));
    const int32_t paletteOffset = static_cast<int32_t>(WordAt(h + 32));
    const int32_t pixelOffset = static_cast<int32_t>(WordAt(h + 36));
    const int32_t maskAdjust = static_cast<int32_t>(WordAt(h + 40));
    TOVA_ASSERT_MSG(((rowBytes + TOVA_WWWPIXMAP_SCANLINEALIGN - 1) & ~(TOVA_WWWPIXMAP_SCANLINEALIGN - 1)) == rowBytes,
                    "PixelMap's row-bytes was not aligned TOVA_WWWPIXMAP_SCANLINEALIGN!");
    const int64_t pixelsAt = at + kPLStyle_PixelMapHeaderBytes + pixelOffset;
    TOVA_ASSERT(((reinterpret_cast<uintptr_t>(self->fData) + static_cast<uintptr_t>(pixelsAt)) &
                 (TOVA_WWWPIXMAP_SCANLINEALIGN - 1)) == 0);
    if (width <= 0 || height <= 0 || rowBytes <= 0 ||
        !InResource(self, pixelsAt, static_cast<int64_t>(rowBytes) * height))
        return nullptr;
    TWWWPixelMapModule* module = TPLToolkit_GetPixelMapModule(self->fToolkit);
    if (!module)
        return nullptr;
    TWWWPixelMap temporary;
    std::memset(&temporary, 0, sizeof(temporary));
    TWWWPixelMap_Initialize(&temporary, module);
    TWWWPixelMap_SetType(&temporary, type);
    TWWWPixelMap_SetSize(&temporary, width, height);
    // Every row is read whole, as long as the type makes it for this width:
    // shorter rows would take the last of them past the pixels checked above.
    // (A width whose row the record cannot describe has no row length at all.)
    const int32_t typeRowBytes = TWWWPixelMap_DataRowBytes(&temporary);
    if (typeRowBytes <= 0 || rowBytes < typeRowBytes)
        return nullptr;
    uint8_t* pixels = const_cast<uint8_t*>(self->fData + pixelsAt);
    uint8_t* mask = nullptr;
    if (maskOffset != 0) {
        const int64_t maskAt = pixelsAt + maskOffset + maskAdjust;
        if (!InResource(self, maskAt, static_cast<int64_t>(width) * height))
            return nullptr;
        mask = const_cast<uint8_t*>(self->fData + maskAt);
    }
    uint8_t* palette = nullptr;
    if (paletteOffset != 0) {
        const int64_t paletteAt = pixelsAt + paletteOffset;
        if (!InResource(self, paletteAt, 256 * 4))
            return nullptr;
        palette = const_cast<uint8_t*>(self->fData + paletteAt);
    }
    *outside = false;

    TWWWPixelMap* record = PLPixelMap_New();
    if (!record)
        return nullptr;
    temporary.fRowBytes = rowBytes;
    TWWWPixelMap_SetStaticPixels(&temporary, pixels, mask, palette);
    temporary.fValidRows = height;

    const int32_t native1 = TPLToolkit_GetNativePixelType(self->fToolkit, 1);
    const int32_t native2 = TPLToolkit_GetNativePixelType(self->fToolkit, 2);
    bool ok = true;
    if (type == native1 || type == native2) {
        // The picture is drawn straight from the resource bytes.
        *record = temporary;
    } else {
        TOVA_ASSERT(type >= 1 && type <= 30);
        const int32_t to = IsSourceOfNativeType1(type) ? native1 : native2;
        TWWWPixelMap_Initialize(record, module);
        ok = TWWWPixelMap_InitializePixelMap(record, to, width, height, &temporary) != 0;
        TWWWPixelMap_Finalize(&temporary);
    }
    if (!ok) {
        PLPixelMap_Delete(record);
        return nullptr;
    }
    return record;
}

// ---- Sections -------------------------------------------------------------------------------------------
struct SkinKey {
    int32_t fState;
    int32_t fPart;
};

bool ReadSkinEntry(TPLStyleManager* self, TPLClass* cls, const SkinKey& key)
{
    if (!Fits(self, kPLStyle_SkinEntryBytes))
        return false;
    int32_t w[9];
    for (int32_t& word : w)
        if (!ReadWord(self, &word))
            return false;
    const int32_t present = w[0], left = w[1], right = w[2], top = w[3], bottom = w[4];
    const int32_t skinType = w[5], centerType = w[6], offset = w[8];
    const uint32_t centerColor = static_cast<uint32_t>(w[7]);
    if (present == 0)
        return true;
    TOVA_ASSERT_MSG(present == 1, "have_skin == 1");

    bool outside = false;
    TWWWPixelMap* pixmap = MakePixelMap(self, offset, &outside);
    if (!pixmap && outside) {
        // A picture the resource does not hold: this skin is left out, the
        // rest of the resource is still read.
        tovaDebugAssertFailPeer("the skin's picture lies inside the resource", __FILE__, __LINE__, nullptr, nullptr);
        return true;
    }
    if (!pixmap)
        return false;
    TPLToolkit* toolkit = self->fToolkit;
    if (TPLSkin* old = TPLToolkit_GetSkin(toolkit, cls, key.fState, key.fPart, 0))
        (void)TPLToolkit_DeleteSkin(toolkit, old);
    TPLSkin* skin = TPLToolkit_RegisterSkin(toolkit, cls, key.fState, key.fPart, 0, 0, pixmap);
    if (!skin) {
        PLPixelMap_Delete(pixmap);
        return false;
    }
    TPLSkin_SetPixelMapReleaseProc(skin, PLPixelMap_Delete);
    TPLSkin_SetType(skin, skinType);
    if (skinType == PLATE_SKIN_TYPE_SEPARATE) {
        if (!TPLSkin_SetSeparate(skin, left, right, top, bottom))
            return false;
        (void)TPLSkin_SetCenterType(skin, centerType, centerColor);
    }
    return true;
}

void ApplyDrawType(TPLClass* cls, int32_t drawType)
{
    if (drawType == PWS_CONTROL_DRAWTYPE_PLAIN || drawType == PWS_CONTROL_DRAWTYPE_SKIN)
        cls->fDrawType = drawType;
    else
        tovaDebugAssertFailPeer("drawtype == 1 || drawtype == 2", __FILE__, __LINE__, nullptr, nullptr);
}

// One fixed-part step: skip reserved bytes, or read a word into a style word
// (or into the draw type, kept for the end of the section).
struct Step {
    int32_t fSkip;       // bytes to skip, when > 0
    int32_t fStyleWord;  // -1: the draw type; else the style word read
};

struct Section {
    int32_t fClassId;
    int32_t fNeeded;  // the fixed part that must lie before the end
    const Step* fSteps;
    int32_t fStepCount;
    const SkinKey* fSkins;
    int32_t fSkinCount;
};

constexpr int32_t kDrawType = -1;
constexpr Step kButtonSteps[] = {{108, 0}, {0, kDrawType}};
constexpr Step kTextSteps[] = {{88, 0}, {0, 22}, {0, 23}, {40, 0}, {0, kDrawType}};
constexpr Step kCheckSteps[] = {{96, 0}, {0, kDrawType}};
constexpr Step kListSteps[] = {{88, 0}, {0, 22}, {0, 23}, {56, 0}, {0, kDrawType}};
constexpr Step kChoiceSteps[] = {{88, 0}, {0, 22}, {104, 0}, {0, 27}, {0, 28}, {56, 0}, {0, kDrawType}};
constexpr Step kScrollSteps[] = {{12, 0}, {0, 25}, {0, 26}, {48, 0}, {0, kDrawType}};
constexpr Step kPaneSteps[] = {{0, 22}, {0, 23}};

constexpr SkinKey kButtonSkins[] = {{0, 0}, {2, 0}, {8, 0}, {1, 0}};
constexpr SkinKey kCheck0Skins[] = {{0, 0}, {2, 0}, {8, 0}, {1, 0}, {64, 0}, {66, 0}, {72, 0}, {65, 0}};
constexpr SkinKey kCheck2Skins[] = {{0, 2}, {2, 2}, {8, 2}, {1, 2}, {64, 2}, {66, 2}, {72, 2}, {65, 2}};
constexpr SkinKey kListSkins[] = {{0, 0}, {2, 0}, {4, 0}, {1, 0}, {6, 0}, {3, 0},
                                  {5, 0}, {7, 0}, {0, 1}, {2, 1}, {4, 1}, {1, 1}};
constexpr SkinKey kChoiceSkins[] = {{0, 2}, {2, 2}, {1, 2}, {6, 2}, {0, 4}, {1, 4}, {2, 4}, {8, 4}, {0, 0}, {2, 0},
                                    {4, 0}, {1, 0}, {6, 0}, {3, 0}, {5, 0}, {7, 0}, {0, 1}, {2, 1}, {8, 1}, {1, 1}};
constexpr SkinKey kScrollSkins[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8},
                                    {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}};

template <typename T, size_t N>
constexpr int32_t Count(const T (&)[N])
{
    return static_cast<int32_t>(N);
}

constexpr Section kSections[] = {
    {PLATE_CLASSID_BUTTON, 84, kButtonSteps, Count(kButtonSteps), kButtonSkins, Count(kButtonSkins)},
    {PLATE_CLASSID_TEXT, 112, kTextSteps, Count(kTextSteps), kButtonSkins, Count(kButtonSkins)},
    {PLATE_CLASSID_CHECK, 68, kCheckSteps, Count(kCheckSteps), kCheck0Skins, Count(kCheck0Skins)},
    {PLATE_CLASSID_CHECK, 68, kCheckSteps, Count(kCheckSteps), kCheck2Skins, Count(kCheck2Skins)},
    {PLATE_CLASSID_LIST, 124, kListSteps, Count(kListSteps), kListSkins, Count(kListSkins)},
    {PLATE_CLASSID_CHOICE, 204, kChoiceSteps, Count(kChoiceSteps), kChoiceSkins, Count(kChoiceSkins)},
    {PLATE_CLASSID_SCROLLBAR, 64, kScrollSteps, Count(kScrollSteps), kScrollSkins, Count(kScrollSkins)},
    {PLATE_CLASSID_PANE, 8, kPaneSteps, Count(kPaneSteps), nullptr, 0},
};

bool ReadSection(TPLStyleManager* self, const Section& section)
{
    TPLClass* cls = TPLToolkit_GetClass(self->fToolkit, section.fClassId);
    if (!cls || !Fits(self, section.fNeeded))
        return false;
    int32_t drawType = 0;
    bool haveDrawType = false;
    for (int32_t i = 0; i < section.fStepCount; ++i) {
        const Step& step = section.fSteps[i];
        if (step.fSkip > 0) {
            if (!Skip(self, step.fSkip))
                return false;
            continue;
        }
        int32_t word = 0;
        if (!ReadWord(self, &word))
            return false;
        if (step.fStyleWord == kDrawType) {
            drawType = word;
            haveDrawType = true;
        } else if (cls->fStyle) {
            cls->fStyle[step.fStyleWord] = word;
        }
    }
    for (int32_t i = 0; i < section.fSkinCount; ++i)
        if (!ReadSkinEntry(self, cls, section.fSkins[i]))
            return false;
    if (haveDrawType)
        ApplyDrawType(cls, drawType);
    return true;
}

}  // namespace

TPLStyleManager* TPLStyleManager_New(TPLToolkit* toolkit)
{
    TOVA_ASSERT_MSG(toolkit, "in_global");
    TovaMemoryFromScope from(kMemoryFrom_Style);
    auto* self = static_cast<TPLStyleManager*>(tova_std_memory_zeroalloc(sizeof(TPLStyleManager)));
    if (!self)
        return nullptr;
    self->fToolkit = toolkit;
    self->fWord = 1;
    return self;
}

void TPLStyleManager_Delete(TPLStyleManager* self)
{
    TOVA_ASSERT(self);
    if (self)
        tova_std_memory_free(self);
}

tova_bool TPLStyleManager_Attach(TPLStyleManager* self, const void* data, int32_t size)
{
    if ((reinterpret_cast<uintptr_t>(data) & 3u) != 0) {
        tovaDebugAssertFailPeer("TOVA_ADDRESSALIGN(in_style_ptr, 4)", __FILE__, __LINE__, nullptr,
                                "Resource data must be aligned word size! see .rdata segment alignment option.");
        return tova_false;
    }
    self->fData = static_cast<const uint8_t*>(data);
    self->fSize = size;
    return tova_true;
}

tova_bool TPLStyleManager_Read(TPLStyleManager* self)
{
    if (!self->fData)
        return tova_false;
    Begin(self);
    bool ok = true;
    uint8_t magic[4] = {};
    for (uint8_t& byte : magic)
        ok = ok && ReadByte(self, &byte);
    ok = ok && std::memcmp(magic, "PWSS", 4) == 0;
    int32_t version = 0;
    ok = ok && ReadWord(self, &version) && version == kPLStyle_Version;
    ok = ok && ReadWord(self, &self->fPixelBase);
    ok = ok && Skip(self, 4);
    for (const Section& section : kSections) {
        if (!ok)
            break;
        ok = ReadSection(self, section);
    }
    End(self);
    return ok ? tova_true : tova_false;
}

const void* TPLStyleManager_Detach(TPLStyleManager* self)
{
    (void)TPLToolkit_ResetSkins(self->fToolkit);
    const void* data = self->fData;
    self->fData = nullptr;
    self->fSize = 0;
    return data;
}
