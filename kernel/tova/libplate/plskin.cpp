// Widget toolkit: skins, their derived-pixel-map cache, and the skin manager's tree.
#include "tova/libplate/plskin.h"

#include <cstring>

#include "tova/libplate/plgraph.h"
#include "tova/libtova/tank/tova_memory.h"

// ---- Skin record ----------------------------------------------------------------------------------

namespace {

constexpr uint32_t kMemoryFrom_Skin = TOVA_MEMFROM_TIDE_GRAPHICS;

// The kind fixes how the four words of an entry's key are read: a partial copy uses x, y, width
// and height, a scaled one width, height and two zeros, and a keyed one the caller's three numbers
// and a zero.
enum : int32_t { kCache_Partial = 0, kCache_Scaled = 1, kCache_Keyed = 2 };

// Cuts are positions in the picture, not margin widths. A 30 by 20 picture with margins of 8 left
// and right and 5 top and bottom has its cuts at x 8 and 22 and at y 5 and 15. They are worked out
// when the cuts are set, so a later change of picture does not move them.
struct TPLSkinSeparate {
    int32_t fLeft;   // x of the left cut
    int32_t fRight;  // x of the right cut
    int32_t fTop;
    int32_t fBottom;
    int32_t fCenterType;
    uint32_t fCenterColor;
};

// An entry owns its pixel map. The entries live in one array that may move when it grows, but the
// maps are separate allocations, so a map pointer handed out by a find outlives later additions.
struct TPLSkinCacheEntry {
    TWWWPixelMap* fPixelMap;
    int32_t fKind;
    int32_t fKey[4];
};

}  // namespace

// Fixed memory: every field stays where it is for the skin's life, so a
// component may keep the skin's address while it draws.
struct TPLSkin {
    int32_t fType;
    TWWWPixelMap* fPixelMap;
    // Copied from the picture when it is set, and 0 while there is none.
    int32_t fWidth;
    int32_t fHeight;
    // Null until the first TPLSkin_SetSeparate; the part and centre functions refuse to work
    // without it.
    TPLSkinSeparate* fSeparate;
    // The skin's own node in the manager's tree, stored by SkinRegister, so that unregistering can
    // start at the leaf without searching for it.
    tova_pix fPix;
    tova_bool fCacheEnabled;
    // Number of entries in fCache; it is 0 exactly when fCache is null, which AddEntry asserts.
    int32_t fPixelMapCacheInfoArraySize;
    TPLSkinCacheEntry* fCache;
    void* fUserData;
    // Without a release procedure the skin merely drops its pointer on deletion, and the picture
    // stays with whoever made it. The same holds for the user data below.
    TPLSkinReleaseProc fPixelMapRelease;
    TPLSkinReleaseProc fUserDataRelease;
};

TWWWPixelMap* PLPixelMap_New()
{
    // The scope charges allocations made while it lives to the skin's memory category; the other
    // allocating functions here open one for the same reason.
    TovaMemoryFromScope from(kMemoryFrom_Skin);
    return static_cast<TWWWPixelMap*>(tova_std_memory_zeroalloc(sizeof(TWWWPixelMap)));
}

void PLPixelMap_Delete(void* pixmap)
{
    if (!pixmap)
        return;
    // A map from PLPixelMap_New is zero-filled, so a null fModule means it was never initialized
    // and there is nothing to finalize, just the record to free.
    auto* map = static_cast<TWWWPixelMap*>(pixmap);
    if (map->fModule)
        TWWWPixelMap_Finalize(map);
    tova_std_memory_free(map);
}

TPLSkin* TPLSkin_New()
{
    TovaMemoryFromScope from(kMemoryFrom_Skin);
    return static_cast<TPLSkin*>(tova_std_memory_zeroalloc(sizeof(TPLSkin)));
}

// Takes null. It does not touch the manager's tree, so a skin that is still registered must be
// unregistered first, or its node would keep pointing at freed memory. The manager's own teardown
// may call this directly because the nodes go with it.
void TPLSkin_Delete(TPLSkin* skin)
{
    if (!skin)
        return;
    if (skin->fSeparate)
        tova_std_memory_free(skin->fSeparate);
    // Cached maps belong to the skin whatever release procedures are set, so they go
    // unconditionally.
    if (skin->fCache)
        TPLSkin_Cache_Clear(skin);
    if (skin->fPixelMapRelease && skin->fPixelMap)
        skin->fPixelMapRelease(skin->fPixelMap);
    if (skin->fUserDataRelease && skin->fUserData)
        skin->fUserDataRelease(skin->fUserData);
    tova_std_memory_free(skin);
}

// Set the picture before the cuts: TPLSkin_SetSeparate measures the right and bottom margins from
// the size stored here. Entries already cached from an earlier picture are left as they are, so
// clear the cache when the picture changes.
void TPLSkin_SetPixelMap(TPLSkin* skin, TWWWPixelMap* pixmap)
{
    skin->fPixelMap = pixmap;
    skin->fWidth = pixmap ? pixmap->fWidth : 0;
    skin->fHeight = pixmap ? pixmap->fHeight : 0;
}

TWWWPixelMap* TPLSkin_GetPixelMap(const TPLSkin* skin) { return skin ? skin->fPixelMap : nullptr; }

void TPLSkin_GetSize(const TPLSkin* skin, int32_t* outWidth, int32_t* outHeight)
{
    if (outWidth)
        *outWidth = skin ? skin->fWidth : 0;
    if (outHeight)
        *outHeight = skin ? skin->fHeight : 0;
}

void TPLSkin_SetType(TPLSkin* skin, int32_t type) { skin->fType = type; }
int32_t TPLSkin_GetType(const TPLSkin* skin) { return skin->fType; }

// The right and bottom arguments are margins counted from the far edges, unlike left and top,
// which serve as positions directly. With a picture 30 wide, a right margin of 8 is stored as 30 -
// 8 = 22. If the record cannot be allocated, the skin's type is left unchanged.
tova_bool TPLSkin_SetSeparate(TPLSkin* skin, int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    if (!skin->fSeparate) {
        TovaMemoryFromScope from(kMemoryFrom_Skin);
        skin->fSeparate = static_cast<TPLSkinSeparate*>(tova_std_memory_zeroalloc(sizeof(TPLSkinSeparate)));
        if (!skin->fSeparate)
            return tova_false;
    }
    // The whole record is overwritten here, which also puts the centre type and colour back to 0.
    // A centre set earlier is therefore lost, and TPLSkin_SetCenterType has to be called again
    // after each change of cuts.
    skin->fType = PLATE_SKIN_TYPE_SEPARATE;
    *skin->fSeparate = TPLSkinSeparate{left, skin->fWidth - right, top, skin->fHeight - bottom, 0, 0};
    return tova_true;
}

tova_bool TPLSkin_SetCenterType(TPLSkin* skin, int32_t centerType, uint32_t centerColor)
{
    // The centre is kept in the record that TPLSkin_SetSeparate allocates, so there is nowhere to
    // store it before that call.
    if (!skin->fSeparate) {
        tovaDebugAssertFailPeer("iskin->fSeparate", __FILE__, __LINE__, nullptr,
                                "TPLSkin_SetCenterType(): this function call after TPLSkin_SetSeparate()");
        return tova_false;
    }
    skin->fSeparate->fCenterType = centerType;
    skin->fSeparate->fCenterColor = centerColor;
    return tova_true;
}

int32_t TPLSkin_GetCenterType(const TPLSkin* skin)
{
    TOVA_ASSERT(skin->fType == PLATE_SKIN_TYPE_SEPARATE);
    if (!skin->fSeparate) {
        TOVA_ASSERT(skin->fSeparate);
        // No cuts, hence no centre; -1 tells this apart from the 0 that a fresh record holds.
        return -1;
    }
    return skin->fSeparate->fCenterType;
}

uint32_t TPLSkin_GetCenterColor(const TPLSkin* skin)
{
    TOVA_ASSERT(skin->fType == PLATE_SKIN_TYPE_SEPARATE);
    if (!skin->fSeparate) {
        TOVA_ASSERT(skin->fSeparate);
        // Unlike the -1 of the centre type, this 0 cannot be told from a stored colour of 0.
        return 0;
    }
    return skin->fSeparate->fCenterColor;
}

// Gives back the stored positions, so the right and bottom values differ from the margins passed
// to TPLSkin_SetSeparate. The outputs are written only on success, and all four pointers must be
// valid.
tova_bool TPLSkin_GetCuts(const TPLSkin* skin, int32_t* outLeft, int32_t* outRight, int32_t* outTop,
                          int32_t* outBottom)
{
    if (!skin || !skin->fSeparate)
        return tova_false;
    *outLeft = skin->fSeparate->fLeft;
    *outRight = skin->fSeparate->fRight;
    *outTop = skin->fSeparate->fTop;
    *outBottom = skin->fSeparate->fBottom;
    return tova_true;
}

// Cuts the picture into a grid of nine. Parts 0 to 2 are the top row from left to right, 3 and 4
// the left and right edges, 5 to 7 the bottom row, 8 the centre and 9 the whole picture. On a
// missing record or a bad part number, the output is left untouched.
void TPLSkin_GetPartSourceRect(const TPLSkin* skin, int32_t part, TRect* out)
{
    if (!skin->fSeparate) {
        TOVA_ASSERT(skin->fSeparate);
        return;
    }
    if (part < 0 || part > 9) {
        TOVA_ASSERT(part >= 0 && part <= 9);
        return;
    }
    // Rectangles are x, y, width, height. For a 30 by 20 picture cut at x 8 and 22 and y 5 and 15,
    // rm is 8 and bm is 5, so part 4 is {22, 5, 8, 10} and the centre, part 8, is {8, 5, 14, 10}.
    const int32_t L = skin->fSeparate->fLeft, R = skin->fSeparate->fRight;
    const int32_t T = skin->fSeparate->fTop, B = skin->fSeparate->fBottom;
    const int32_t W = skin->fWidth, H = skin->fHeight, rm = W - R, bm = H - B;
    const TRect parts[10] = {
        {0, 0, L, T},     {L, 0, R - L, T},     {R, 0, rm, T},     {0, T, L, B - T}, {R, T, rm, B - T},
        {0, B, L, bm},    {L, B, R - L, bm},    {R, B, rm, bm},    {L, T, R - L, B - T}, {0, 0, W, H},
    };
    *out = parts[part];
}

// Numbers the parts as the source function does, so one index gives a matching pair of rectangles.
// Part 10 exists only here: it is the picture at its natural size, placed at the corner of the
// destination.
void TPLSkin_GetPartDestRect(const TPLSkin* skin, int32_t part, const TRect* dest, TRect* out)
{
    if (!skin->fSeparate) {
        TOVA_ASSERT(skin->fSeparate);
        return;
    }
    if (part < 0 || part > 10) {
        TOVA_ASSERT(part >= 0 && part <= 10);
        return;
    }
    // Corners keep their source size, edges stretch along one axis and the centre along both. With
    // margins of 8 and 5 and a destination of {100, 50, 200, 40}, the top edge is {108, 50, 184,
    // 5} and the centre {108, 55, 184, 30}.
    const int32_t L = skin->fSeparate->fLeft, R = skin->fSeparate->fRight;
    const int32_t T = skin->fSeparate->fTop, B = skin->fSeparate->fBottom;
    const int32_t rm = skin->fWidth - R, bm = skin->fHeight - B;
    const int32_t X = dest->fX, Y = dest->fY, DW = dest->fWidth, DH = dest->fHeight;
    const TRect parts[11] = {
        {X, Y, L, T},
        {X + L, Y, DW - L - rm, T},
        {X + DW - rm, Y, rm, T},
        {X, Y + T, L, DH - T - bm},
        {X + DW - rm, Y + T, rm, DH - T - bm},
        {X, Y + DH - bm, L, bm},
        {X + L, Y + DH - bm, DW - L - rm, bm},
        {X + DW - rm, Y + DH - bm, rm, bm},
        {X + L, Y + T, DW - L - rm, DH - T - bm},
        *dest,
        {X, Y, skin->fWidth, skin->fHeight},
    };
    *out = parts[part];
}

void TPLSkin_SetUserData(TPLSkin* skin, void* value) { skin->fUserData = value; }
void* TPLSkin_GetUserData(const TPLSkin* skin) { return skin ? skin->fUserData : nullptr; }
void TPLSkin_SetPixelMapReleaseProc(TPLSkin* skin, TPLSkinReleaseProc proc) { skin->fPixelMapRelease = proc; }
void TPLSkin_SetUserDataReleaseProc(TPLSkin* skin, TPLSkinReleaseProc proc) { skin->fUserDataRelease = proc; }
void TPLSkin_SetPix(TPLSkin* skin, tova_pix pix) { skin->fPix = pix; }
tova_pix TPLSkin_GetPix(const TPLSkin* skin) { return skin->fPix; }

// ---- Cache ------------------------------------------------------------------------------------------

void TPLSkin_Cache_SetEnabled(TPLSkin* skin, tova_bool enabled)
{
    // Turning the cache off frees every derived map, so pointers obtained from a find must not be
    // used afterwards. Turning it on, or repeating the current state, leaves the entries alone.
    if (skin->fCacheEnabled && !enabled)
        TPLSkin_Cache_Clear(skin);
    skin->fCacheEnabled = enabled ? tova_true : tova_false;
}

tova_bool TPLSkin_Cache_GetEnabled(const TPLSkin* skin) { return skin->fCacheEnabled; }

int32_t TPLSkin_Cache_Count(const TPLSkin* skin) { return skin->fPixelMapCacheInfoArraySize; }

namespace {

// Appends an entry, owning the pixel map; on failure the map is freed.
tova_bool AddEntry(TPLSkin* skin, TWWWPixelMap* map, int32_t kind, const int32_t key[4])
{
    // There is no spare capacity: each addition resizes the array to exactly n + 1 entries. Nor is
    // there a check for duplicates; a second entry with the same kind and key stays hidden behind
    // the first until the cache is cleared, so callers should look before they add.
    const int32_t n = skin->fPixelMapCacheInfoArraySize;
    TOVA_ASSERT((n == 0) == (skin->fCache == nullptr));
    TovaMemoryFromScope from(kMemoryFrom_Skin);
    void* grown = skin->fCache
                      ? tova_std_memory_realloc(skin->fCache, static_cast<int32_t>(sizeof(TPLSkinCacheEntry)) * (n + 1))
                      : tova_std_memory_alloc(sizeof(TPLSkinCacheEntry));
    if (!grown) {
        PLPixelMap_Delete(map);
        return tova_false;
    }
    // The skin's pointer changes only once the new block is known to exist, and the count rises
    // only after the entry is filled in, so a lookup never meets a half-written entry.
    skin->fCache = static_cast<TPLSkinCacheEntry*>(grown);
    TPLSkinCacheEntry& e = skin->fCache[n];
    e.fPixelMap = map;
    e.fKind = kind;
    std::memcpy(e.fKey, key, sizeof(e.fKey));
    skin->fPixelMapCacheInfoArraySize = n + 1;
    return tova_true;
}

// The kind must be compared as well as the key, because keys of different kinds can coincide: a
// copy scaled to 32 by 16 and a keyed map with the numbers 32, 16 and 0 both have the key {32, 16,
// 0, 0}. Unused key words are stored as zeros so that comparing the full array works.
TWWWPixelMap* FindEntry(const TPLSkin* skin, int32_t kind, const int32_t key[4])
{
    for (int32_t i = 0; i < skin->fPixelMapCacheInfoArraySize; ++i) {
        const TPLSkinCacheEntry& e = skin->fCache[i];
        if (e.fKind == kind && std::memcmp(e.fKey, key, sizeof(e.fKey)) == 0)
            return e.fPixelMap;
    }
    return nullptr;
}

// A new pixel map of the picture's module, of the type and size, with pixels.
TWWWPixelMap* NewDerivedMap(const TWWWPixelMap* picture, int32_t type, int32_t width, int32_t height)
{
    TWWWPixelMap* map = PLPixelMap_New();
    if (!map)
        return nullptr;
    TWWWPixelMap_Initialize(map, picture->fModule);
    TWWWPixelMap_SetType(map, type);
    TWWWPixelMap_SetSize(map, width, height);
    // Type and size have to be set before this, since they determine how much pixel memory is
    // needed.
    if (!TWWWPixelMap_AllocPixels(map)) {
        PLPixelMap_Delete(map);
        return nullptr;
    }
    return map;
}

}  // namespace

// Caches a copy of one rectangle of the picture under that rectangle. False means nothing was
// added, be it for a missing picture, an empty rectangle or a lack of memory. The rectangle's
// reach past the right and bottom edges is merely asserted, so the caller has to keep it inside
// the picture.
tova_bool TPLSkin_Cache_AddPartial(TPLSkin* skin, const TRect* rect)
{
    TOVA_ASSERT(TPLSkin_Cache_GetEnabled(skin));
    if (!skin->fPixelMap || TRect_IsEmpty(rect) || skin->fWidth <= 0 || skin->fHeight <= 0)
        return tova_false;
    TOVA_ASSERT((rect->fX + rect->fWidth) <= skin->fWidth);
    TOVA_ASSERT((rect->fY + rect->fHeight) <= skin->fHeight);
    TWWWPixelMap* map = NewDerivedMap(skin->fPixelMap, skin->fPixelMap->fPixelMapType, rect->fWidth, rect->fHeight);
    if (!map)
        return tova_false;
    TWWWPixelMap_CopyPartialToSameType(skin->fPixelMap, rect->fX, rect->fY, map);
    const int32_t key[4] = {rect->fX, rect->fY, rect->fWidth, rect->fHeight};
    return AddEntry(skin, map, kCache_Partial, key);
}

// Caches a map of the given size under its width and height. The picture's own size is refused,
// because the picture itself already serves for it; false therefore does not necessarily mean a
// failure, and the caller should then draw from the picture.
tova_bool TPLSkin_Cache_AddScaled(TPLSkin* skin, int32_t width, int32_t height)
{
    TOVA_ASSERT(TPLSkin_Cache_GetEnabled(skin));
    TOVA_ASSERT(width > 0);
    TOVA_ASSERT(height > 0);
    if (!skin->fPixelMap || width <= 0 || height <= 0 || (width == skin->fWidth && height == skin->fHeight))
        return tova_false;
    TWWWPixelMap* map =
        NewDerivedMap(skin->fPixelMap, PLPlate_GetPixelMapSameType(skin->fPixelMap), width, height);
    if (!map)
        return tova_false;
    map->fValidRows = height;
    const TRect whole = {0, 0, width, height};
    TWWWPixelMap_StretchBltToSameType(skin->fPixelMap, map, &whole, &whole);
    const int32_t key[4] = {width, height, 0, 0};
    return AddEntry(skin, map, kCache_Scaled, key);
}

// Takes over the given map, whose contents the caller has prepared; the three numbers mean
// whatever the caller wants them to mean. Once a non-null map is passed it must not be freed by
// the caller, even when false comes back, because AddEntry has then deleted it.
tova_bool TPLSkin_Cache_AddKeyed(TPLSkin* skin, TWWWPixelMap* pixmap, int32_t key1, int32_t key2, int32_t key3)
{
    TOVA_ASSERT(TPLSkin_Cache_GetEnabled(skin));
    if (!pixmap)
        return tova_false;
    if (skin->fPixelMap) {
        const int32_t type = skin->fPixelMap->fPixelMapType;
        TOVA_ASSERT(pixmap->fPixelMapType == type ||
                    pixmap->fPixelMapType == PLPlate_GetPixelMapSameType(skin->fPixelMap));
    }
    const int32_t key[4] = {key1, key2, key3, 0};
    return AddEntry(skin, pixmap, kCache_Keyed, key);
}

// The map found here, as in the two finds below, still belongs to the skin. It is good until the
// cache is cleared or disabled or the skin is deleted. Null means no entry with exactly this key.
TWWWPixelMap* TPLSkin_Cache_FindPartial(const TPLSkin* skin, const TRect* rect)
{
    const int32_t key[4] = {rect->fX, rect->fY, rect->fWidth, rect->fHeight};
    return FindEntry(skin, kCache_Partial, key);
}

TWWWPixelMap* TPLSkin_Cache_FindScaled(const TPLSkin* skin, int32_t width, int32_t height)
{
    const int32_t key[4] = {width, height, 0, 0};
    return FindEntry(skin, kCache_Scaled, key);
}

TWWWPixelMap* TPLSkin_Cache_FindKeyed(const TPLSkin* skin, int32_t key1, int32_t key2, int32_t key3)
{
    const int32_t key[4] = {key1, key2, key3, 0};
    return FindEntry(skin, kCache_Keyed, key);
}

void TPLSkin_Cache_Clear(TPLSkin* skin)
{
    for (int32_t i = 0; i < skin->fPixelMapCacheInfoArraySize; ++i)
        PLPixelMap_Delete(skin->fCache[i].fPixelMap);
    if (skin->fCache)
        tova_std_memory_free(skin->fCache);
    // Pointer and count are reset together to keep the rule AddEntry asserts. The enabled flag is
    // not touched, so the cache can be filled again straight away.
    skin->fCache = nullptr;
    skin->fPixelMapCacheInfoArraySize = 0;
}

// ---- Skin manager: node access ----------------------------------------------------------------------

namespace {

// Yields a copy of the node. Changes to it reach the tree only through WriteNode.
TPLSkinNode ReadNode(TTree* tree, tova_pix pix) { return TTree_ReadItem<TPLSkinNode>(tree, pix); }
void WriteNode(TTree* tree, tova_pix pix, const TPLSkinNode& node) { TTree_WriteItem(tree, pix, node); }

// ---- Node class procedures ------------------------------------------------------------------------------

tova_pix GenericFindChild(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg)
{
    TTree* tree = &cls->fManager->fTree;
    // A quick find that comes back empty is not final; the search goes on through the children one
    // by one.
    if (cls->fQuickFind) {
        if (tova_pix child = cls->fQuickFind(cls, self, arg))
            return child;
    }
    for (tova_pix child = TTree_FirstChild(tree, self); child; child = TTree_Next(tree, child)) {
        TPLSkinNodeClass* childClass = ReadNode(tree, child).fClass;
        if (childClass && childClass->fMatch && childClass->fMatch(childClass, child, arg)) {
            // In a control node the state array should have answered already. Reaching a match by
            // the walk while an array exists means the array and the children disagree.
            if (cls->fClassId == PLSKINMANAGER_CLASS_ID_COMPO)
                TOVA_ASSERT(ReadNode(tree, self).u.fCompo.fStatePixArray == tova_handle_nil);
            return child;
        }
    }
    return tova_pix_nil;
}

tova_bool RootMatch(TPLSkinNodeClass*, tova_pix, TPLSkinArg*)
{
    tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "the root is never matched");
    return tova_false;
}

// Makes the node for one control type, the first level below the root. Its array has one slot per
// state, zero-filled so that each starts out as nil. Without the array the child is useless, so a
// failed allocation makes RegisterAt drop it.
tova_bool RootInitChild(TPLSkinNodeClass* cls, tova_pix, TPLSkinArg* arg, TPLSkinNode* child)
{
    child->fClass = cls->fManager->fClass[PLSKINMANAGER_CLASS_ID_COMPO];
    child->u.fCompo.fControlType = arg->fControlType;
    child->u.fCompo.fStateSize = arg->fStateSize;
    TovaMemoryFromScope from(kMemoryFrom_Skin);
    child->u.fCompo.fStatePixArray =
        tova_std_handle_zeroalloc(static_cast<int32_t>(sizeof(tova_pix)) * arg->fStateSize);
    return child->u.fCompo.fStatePixArray ? tova_true : tova_false;
}

// The root goes last, when the whole tree is taken down.
void RootFinalize(TPLSkinNodeClass* cls, tova_pix self)
{
    TOVA_ASSERT(!TTree_FirstChild(&cls->fManager->fTree, self));
}

tova_bool CompoMatch(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg)
{
    return ReadNode(&cls->fManager->fTree, self).u.fCompo.fControlType == arg->fControlType;
}

tova_bool CompoInitChild(TPLSkinNodeClass* cls, tova_pix, TPLSkinArg* arg, TPLSkinNode* child)
{
    child->fClass = cls->fManager->fClass[PLSKINMANAGER_CLASS_ID_STATE];
    child->u.fState.fStateFlag = arg->fStateFlag;
    return tova_true;
}

// The state array's slot for the argument's state flags; nil when out of range.
tova_pix* StateSlot(const TPLSkinNode& node, const TPLSkinArg* arg, tova_pix* base)
{
    // The slot number is the state flag itself, so valid flags run from 0 to fStateSize - 1. The
    // pointer returned leads into the locked array and must not be used after the unlock.
    if (!(arg->fStateFlag >= 0 && arg->fStateFlag < node.u.fCompo.fStateSize)) {
        tovaDebugAssertFailPeer("in_arg->fStateFlag < self->u.fCompo.fStateSize", __FILE__, __LINE__, nullptr,
                                nullptr);
        return nullptr;
    }
    return base + arg->fStateFlag;
}

// Enters the new state node in its slot, which lets CompoQuickFind reach it without walking the
// children.
void CompoChildAdded(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg, tova_pix child)
{
    const TPLSkinNode node = ReadNode(&cls->fManager->fTree, self);
    auto* base = static_cast<tova_pix*>(tova_std_handle_lock(node.u.fCompo.fStatePixArray));
    if (!base)
        return;
    if (tova_pix* slot = StateSlot(node, arg, base))
        *slot = child;
    tova_std_handle_unlock(node.u.fCompo.fStatePixArray);
}

tova_pix CompoQuickFind(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg)
{
    const TPLSkinNode node = ReadNode(&cls->fManager->fTree, self);
    auto* base = static_cast<tova_pix*>(tova_std_handle_lock(node.u.fCompo.fStatePixArray));
    if (!base)
        return tova_pix_nil;
    tova_pix found = tova_pix_nil;
    if (tova_pix* slot = StateSlot(node, arg, base))
        found = *slot;
    tova_std_handle_unlock(node.u.fCompo.fStatePixArray);
    return found;
}

// Looks for the node by value in every slot instead of using the argument's state flag, because
// TPLSkinManager_UnregisterSkin passes 0 there whatever state the node stands for. Leaving the
// slot filled would make the quick find return a removed node.
void CompoChildRemoved(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg*, tova_pix child)
{
    const TPLSkinNode node = ReadNode(&cls->fManager->fTree, self);
    auto* base = static_cast<tova_pix*>(tova_std_handle_lock(node.u.fCompo.fStatePixArray));
    if (!base)
        return;
    for (int32_t i = 0; i < node.u.fCompo.fStateSize; ++i) {
        if (base[i] == child)
            base[i] = tova_pix_nil;
    }
    tova_std_handle_unlock(node.u.fCompo.fStatePixArray);
}

void CompoFinalize(TPLSkinNodeClass* cls, tova_pix self)
{
    const TPLSkinNode node = ReadNode(&cls->fManager->fTree, self);
    if (node.u.fCompo.fStatePixArray)
        tova_std_handle_free(node.u.fCompo.fStatePixArray);
}

tova_bool StateMatch(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg)
{
    return ReadNode(&cls->fManager->fTree, self).u.fState.fStateFlag == arg->fStateFlag;
}

tova_bool StateInitChild(TPLSkinNodeClass* cls, tova_pix, TPLSkinArg* arg, TPLSkinNode* child)
{
    child->fClass = cls->fManager->fClass[PLSKINMANAGER_CLASS_ID_ID];
    child->u.fId.fPartId = arg->fPartId;
    return tova_true;
}

tova_bool IdMatch(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg)
{
    return ReadNode(&cls->fManager->fTree, self).u.fId.fPartId == arg->fPartId;
}

// The lowest level: a skin node holds the skin and the range of sizes it is meant for, both ends
// included.
tova_bool IdInitChild(TPLSkinNodeClass* cls, tova_pix, TPLSkinArg* arg, TPLSkinNode* child)
{
    child->fClass = cls->fManager->fClass[PLSKINMANAGER_CLASS_ID_SKIN];
    child->u.fSkin.fSmallest = arg->fSizeFrom;
    child->u.fSkin.fLargest = arg->fSizeTo;
    child->u.fSkin.fSkin = arg->fSkin;
    return tova_true;
}

// How far a size lies outside a range, 0 when inside. For the range 16 to 32, size 10 gives 6,
// size 40 gives 8 and size 20 gives 0.
int32_t SizeDistance(int32_t size, int32_t smallest, int32_t largest)
{
    if (size < smallest)
        return smallest - size;
    if (size > largest)
        return size - largest;
    return 0;
}

// Picks a skin node below a part. During registration a match means the same skin is already here,
// and nil makes RegisterAt add a new node. During lookup, the first range that contains the size
// wins, and failing that the nearest range, so a part with at least one skin yields some skin for
// any size.
tova_pix IdBestFit(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg)
{
    TTree* tree = &cls->fManager->fTree;
    for (tova_pix child = TTree_FirstChild(tree, self); child; child = TTree_Next(tree, child)) {
        TPLSkinNodeClass* childClass = ReadNode(tree, child).fClass;
        if (childClass && childClass->fMatch && childClass->fMatch(childClass, child, arg))
            return child;
    }
    if (arg->fOperationCode != PLSKINMANAGER_OPERATION_GETSKIN)
        return tova_pix_nil;
    TOVA_ASSERT(arg->fSizeFrom == arg->fSizeTo);
    tova_pix best = tova_pix_nil;
    int32_t bestDistance = 0;
    for (tova_pix child = TTree_FirstChild(tree, self); child; child = TTree_Next(tree, child)) {
        const TPLSkinNode node = ReadNode(tree, child);
        const int32_t d = SizeDistance(arg->fSizeFrom, node.u.fSkin.fSmallest, node.u.fSkin.fLargest);
        // The strict comparison leaves a tie with the child met first. With ranges 0 to 10 and
        // then 20 to 30, size 14 is 4 and 6 away and takes the first; size 15 is 5 from both and
        // takes the first as well.
        if (!best || d < bestDistance) {
            best = child;
            bestDistance = d;
        }
    }
    return best;
}

tova_bool SkinGet(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg)
{
    arg->fSkin = ReadNode(&cls->fManager->fTree, self).u.fSkin.fSkin;
    return tova_true;
}

// Ends the descent of RegisterAt, being the one register procedure that any class sets.
// Registering a skin again under the same control, state and part finds its existing node and
// arrives here too, so the size range given the first time stays in force.
tova_bool SkinRegister(TPLSkinNodeClass*, tova_pix self, TPLSkinArg* arg)
{
    TPLSkin_SetPix(arg->fSkin, self);
    return tova_true;
}

// What counts as a match depends on the operation: registration asks for the same skin, whatever
// its sizes, while a lookup asks for a range that holds the wanted size, ends included.
tova_bool SkinMatch(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg)
{
    const TPLSkinNode node = ReadNode(&cls->fManager->fTree, self);
    switch (arg->fOperationCode) {
    case PLSKINMANAGER_OPERATION_REGISTERSKIN:
    case PLSKINMANAGER_OPERATION_UNREGISTERSKIN:
        return node.u.fSkin.fSkin == arg->fSkin;
    case PLSKINMANAGER_OPERATION_GETSKIN:
        return arg->fSizeFrom >= node.u.fSkin.fSmallest && node.u.fSkin.fLargest >= arg->fSizeTo;
    default:
        tovaDebugAssertFailPeer("tova_false", __FILE__, __LINE__, nullptr, "unknown skin operation");
        return tova_false;
    }
}

// Runs when the whole tree is taken down, and is what makes the manager the owner of the skins
// still registered at that time. Unregistering goes through fFinalize instead, which does nothing
// for skin nodes, so the skin survives it.
void SkinTidy(TPLSkinNodeClass* cls, tova_pix self)
{
    TPLSkin_Delete(ReadNode(&cls->fManager->fTree, self).u.fSkin.fSkin);
}

void NodeFinalizeNothing(TPLSkinNodeClass*, tova_pix) {}

// Fills the procedure table for one level of the tree, in the order root, control, state, part,
// skin. A node's find, init and child notices act on its children, whereas match is asked of the
// child's own class.
void NodeClass_Initialize(TPLSkinNodeClass* cls, int32_t id, TPLSkinManager* manager)
{
    // The memory comes from a plain allocation. Zeroing it makes each procedure that a class does
    // not set null, which is what the callers test for before calling.
    std::memset(cls, 0, sizeof(*cls));
    cls->fClassId = id;
    cls->fManager = manager;
    switch (id) {
    case PLSKINMANAGER_CLASS_ID_ROOT:
        cls->fFindChild = GenericFindChild;
        cls->fInitChild = RootInitChild;
        cls->fMatch = RootMatch;
        cls->fFinalize = RootFinalize;
        break;
    case PLSKINMANAGER_CLASS_ID_COMPO:
        cls->fFindChild = GenericFindChild;
        cls->fInitChild = CompoInitChild;
        cls->fMatch = CompoMatch;
        cls->fChildAdded = CompoChildAdded;
        cls->fQuickFind = CompoQuickFind;
        cls->fChildRemoved = CompoChildRemoved;
        cls->fFinalize = CompoFinalize;
        break;
    case PLSKINMANAGER_CLASS_ID_STATE:
        cls->fFindChild = GenericFindChild;
        cls->fInitChild = StateInitChild;
        cls->fMatch = StateMatch;
        cls->fFinalize = NodeFinalizeNothing;
        break;
    case PLSKINMANAGER_CLASS_ID_ID:
        cls->fFindChild = IdBestFit;
        cls->fInitChild = IdInitChild;
        cls->fMatch = IdMatch;
        cls->fFinalize = NodeFinalizeNothing;
        break;
    case PLSKINMANAGER_CLASS_ID_SKIN:
        cls->fGet = SkinGet;
        cls->fRegister = SkinRegister;
        cls->fFindChild = GenericFindChild;
        cls->fMatch = SkinMatch;
        cls->fTidy = SkinTidy;
        cls->fFinalize = NodeFinalizeNothing;
        break;
    default:
        TOVA_ASSERT(id >= 0 && id < PLSKINMANAGER_CLASS_IDS);
        break;
    }
}

// Removes a childless node below its parent: the parent hears of it, the
// node's class finalises it.
void RemoveLeaf(TPLSkinManager* self, tova_pix parent, tova_pix node, TPLSkinArg* arg)
{
    TTree* tree = &self->fTree;
    arg->fCurrent = node;
    // Removal from the tree comes last, since the finalizer still reads the node's item, for
    // instance to find a control's state array.
    TPLSkinNodeClass* parentClass = ReadNode(tree, parent).fClass;
    if (parentClass && parentClass->fChildRemoved)
        parentClass->fChildRemoved(parentClass, parent, arg, node);
    TPLSkinNodeClass* nodeClass = ReadNode(tree, node).fClass;
    if (nodeClass && nodeClass->fFinalize)
        nodeClass->fFinalize(nodeClass, node);
    TTree_Remove(tree, node);
}

// One step of the registration's descent; a branch it made and could not
// finish is removed again, so nothing half-made stays in the tree.
tova_bool RegisterAt(TPLSkinManager* self, tova_pix node, TPLSkinArg* arg)
{
    TOVA_ASSERT(arg->fOperationCode == PLSKINMANAGER_OPERATION_REGISTERSKIN);
    TOVA_ASSERT(self->fTreeInitialized);
    TOVA_ASSERT(node != tova_pix_nil);
    TTree* tree = &self->fTree;
    arg->fCurrent = node;
    TPLSkinNodeClass* cls = ReadNode(tree, node).fClass;
    if (!cls)
        return tova_false;
    if (cls->fRegister && cls->fRegister(cls, node, arg))
        return tova_true;
    tova_pix child = cls->fFindChild ? cls->fFindChild(cls, node, arg) : tova_pix_nil;
    if (!child) {
        TovaMemoryFromScope from(kMemoryFrom_Skin);
        child = TTree_NewZeroItem(tree, sizeof(TPLSkinNode));
        if (!child)
            return tova_false;
        TPLSkinNode data{};
        // The child is not linked to its parent yet, so undoing it takes a bare removal, without
        // telling the parent.
        if (!cls->fInitChild || !cls->fInitChild(cls, node, arg, &data)) {
            TTree_Remove(tree, child);
            return tova_false;
        }
        // The data must be in the item before it is chained, and chained before the parent hears
        // of it, so that anyone who finds the child can read its class.
        WriteNode(tree, child, data);
        TTree_ChainChildBefore(tree, node, tova_pix_nil, child);
        arg->fCurrent = child;
        if (cls->fChildAdded)
            cls->fChildAdded(cls, node, arg, child);
    }
    if (RegisterAt(self, child, arg))
        return tova_true;
    // Deeper calls have already cleared their own leaves. A child that still has children carries
    // other skins and must remain.
    if (!TTree_FirstChild(tree, child))
        RemoveLeaf(self, node, child, arg);
    return tova_false;
}

// Visits each node during teardown. A class's tidy procedure takes the place of its finalizer:
// skin nodes delete their skin, control nodes free their state array. Parents are not notified, as
// they are going too.
void TidyItem(TTree* tree, tova_pix item, void*)
{
    TPLSkinNodeClass* cls = ReadNode(tree, item).fClass;
    if (!cls)
        return;
    if (cls->fTidy)
        cls->fTidy(cls, item);
    else if (cls->fFinalize)
        cls->fFinalize(cls, item);
}

int32_t CountWalk(TTree*, tova_pix, int32_t direction, void*, void* user)
{
    // An item can be reported with more than one direction; counting the downward visit alone
    // counts it once.
    if (direction == TOVA_DOWN)
        ++*static_cast<int32_t*>(user);
    return 0;
}

struct SkinCount {
    TPLSkinNodeClass* fSkinClass;
    int32_t fCount;
};

int32_t SkinCountWalk(TTree* tree, tova_pix item, int32_t direction, void*, void* user)
{
    auto* count = static_cast<SkinCount*>(user);
    // Class records are allocated once per manager and shared by all nodes of a level, so
    // comparing the pointers is enough to recognise a skin node.
    if (direction == TOVA_DOWN && ReadNode(tree, item).fClass == count->fSkinClass)
        ++count->fCount;
    return 0;
}

}  // namespace

// ---- Skin manager -------------------------------------------------------------------------------------

TPLSkinManager* TPLSkinManager_New()
{
    TovaMemoryFromScope from(kMemoryFrom_Skin);
    auto* self = static_cast<TPLSkinManager*>(tova_std_memory_zeroalloc(sizeof(TPLSkinManager)));
    if (!self)
        return nullptr;
    // A failed initialization has already undone its own work, so just the record is left to free;
    // TPLSkinManager_Tidy expects a live tree and would be wrong here.
    if (!TPLSkinManager_Initialize(self)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    return self;
}

void TPLSkinManager_Delete(TPLSkinManager* self)
{
    if (!self)
        return;
    TPLSkinManager_Tidy(self);
    tova_std_memory_free(self);
}

tova_bool TPLSkinManager_Initialize(TPLSkinManager* self)
{
    self->fTreeInitialized = tova_false;
    // Cleared first so that the failure path can tell the records that were allocated from those
    // that were not.
    for (TPLSkinNodeClass*& cls : self->fClass)
        cls = nullptr;
    TovaMemoryFromScope from(kMemoryFrom_Skin);
    if (!TTree_Initialize(&self->fTree))
        return tova_false;
    self->fTreeInitialized = tova_true;
    for (int32_t id = 0; id < PLSKINMANAGER_CLASS_IDS; ++id) {
        self->fClass[id] = static_cast<TPLSkinNodeClass*>(tova_std_memory_alloc(sizeof(TPLSkinNodeClass)));
        if (!self->fClass[id])
            break;
        NodeClass_Initialize(self->fClass[id], id, self);
    }
    // The loop stops at the first failed allocation, so the last entry is non-null exactly when
    // all of them were made.
    tova_pix root = self->fClass[PLSKINMANAGER_CLASS_IDS - 1] ? TTree_NewZeroItem(&self->fTree, sizeof(TPLSkinNode))
                                                               : tova_pix_nil;
    if (!root) {
        for (TPLSkinNodeClass*& cls : self->fClass) {
            if (cls)
                tova_std_memory_free(cls);
            cls = nullptr;
        }
        TTree_Finalize(&self->fTree);
        self->fTreeInitialized = tova_false;
        return tova_false;
    }
    // The root needs its class before any descent, because registration and lookup both give up at
    // a node without one.
    TPLSkinNode data{};
    data.fClass = self->fClass[PLSKINMANAGER_CLASS_ID_ROOT];
    WriteNode(&self->fTree, root, data);
    TTree_SetRoot(&self->fTree, root);
    return tova_true;
}

// Deletes every skin still registered, along with the tree and the class records. The manager must
// be initialized again before further use.
void TPLSkinManager_Tidy(TPLSkinManager* self)
{
    TOVA_ASSERT(self->fTreeInitialized);
    const tova_pix root = TTree_Root(&self->fTree);
    TOVA_ASSERT(root != tova_pix_nil);
    if (self->fTreeInitialized) {
        if (root)
            TTree_TidyRemove(&self->fTree, root, TidyItem, nullptr);
        TTree_Finalize(&self->fTree);
    }
    self->fTreeInitialized = tova_false;
    // The class records have to outlive the tree, since TidyItem calls through the pointers kept
    // in the nodes.
    for (TPLSkinNodeClass*& cls : self->fClass) {
        TOVA_ASSERT(cls);
        if (cls)
            tova_std_memory_free(cls);
        cls = nullptr;
    }
}

// Empties the manager and starts it afresh. Skin pointers obtained earlier are dead afterwards,
// and on false the manager has no tree and cannot be used.
tova_bool TPLSkinManager_Reset(TPLSkinManager* self)
{
    TPLSkinManager_Tidy(self);
    return TPLSkinManager_Initialize(self);
}

// Files a skin under control type, state and part for sizes from smallest to largest. On success
// the manager will delete the skin at teardown unless it is unregistered first; on failure it
// stays with the caller.
tova_bool TPLSkinManager_RegisterSkin(TPLSkinManager* self, int32_t controlType, int32_t state, int32_t part,
                                      int32_t smallest, int32_t largest, TPLSkin* skin)
{
    const tova_pix root = TTree_Root(&self->fTree);
    TOVA_ASSERT(root != tova_pix_nil);
    if (!root || !skin)
        return tova_false;
    TPLSkinArg arg{self, PLSKINMANAGER_OPERATION_REGISTERSKIN, controlType, kPLSkin_StateArraySize, state, part,
                   smallest, largest, tova_pix_nil, skin};
    return RegisterAt(self, root, &arg);
}

// Climbs from the skin's node to the level below the root, dropping each node that has become
// childless. Removing the sole skin of a control takes away four nodes: skin, part, state and
// control. If the part has another skin, just the skin node goes. The skin itself is not deleted
// and returns to the caller's care.
tova_bool TPLSkinManager_UnregisterSkin(TPLSkinManager* self, TPLSkin* skin)
{
    TOVA_ASSERT(TPLSkin_GetPix(skin) != tova_pix_nil);
    tova_pix node = TPLSkin_GetPix(skin);
    if (!node)
        return tova_false;
    TTree* tree = &self->fTree;
    const tova_pix root = TTree_Root(tree);
    TPLSkinArg arg{self, PLSKINMANAGER_OPERATION_UNREGISTERSKIN, 0, 0, 0, 0, 0, 0, tova_pix_nil, skin};
    for (;;) {
        // Fetched before the removal, because a removed node can no longer be asked for its
        // parent.
        const tova_pix parent = TTree_Parent(tree, node);
        TOVA_ASSERT(parent != tova_pix_nil);
        if (!parent)
            return tova_false;
        if (!TTree_FirstChild(tree, node))
            RemoveLeaf(self, parent, node, &arg);
        // Tested after the node was dealt with, so the control level is still cleaned up while the
        // root stays.
        if (parent == root)
            return tova_true;
        node = parent;
    }
}

// Control type, state and part must match exactly, and a miss at any of them gives null; there is
// no fallback to another state. Only the size may be approximate. The skin remains the manager's,
// so the caller must not delete it.
TPLSkin* TPLSkinManager_GetSkin(TPLSkinManager* self, int32_t controlType, int32_t state, int32_t part, int32_t size)
{
    const tova_pix root = TTree_Root(&self->fTree);
    TOVA_ASSERT(root != tova_pix_nil);
    TOVA_ASSERT(self->fTreeInitialized);
    if (!root)
        return nullptr;
    // The wanted size is passed as both ends of the range, as IdBestFit asserts for a lookup.
    TPLSkinArg arg{self, PLSKINMANAGER_OPERATION_GETSKIN, controlType, kPLSkin_StateArraySize, state, part, size,
                   size, tova_pix_nil, nullptr};
    tova_pix node = root;
    while (node) {
        arg.fCurrent = node;
        TPLSkinNodeClass* cls = ReadNode(&self->fTree, node).fClass;
        if (!cls)
            return nullptr;
        if (cls->fGet && cls->fGet(cls, node, &arg))
            return arg.fSkin;
        node = cls->fFindChild ? cls->fFindChild(cls, node, &arg) : tova_pix_nil;
    }
    return nullptr;
}

// Counts nodes of every level including the root, so a manager without skins gives 1.
int32_t TPLSkinManager_NodeCount(TPLSkinManager* self)
{
    int32_t count = 0;
    const tova_pix root = TTree_Root(&self->fTree);
    if (root)
        (void)TTree_Walk(&self->fTree, TOVA_TREE_WALK_NODATA, root, CountWalk, &count, nullptr);
    return count;
}

int32_t TPLSkinManager_SkinCount(TPLSkinManager* self)
{
    SkinCount count{self->fClass[PLSKINMANAGER_CLASS_ID_SKIN], 0};
    const tova_pix root = TTree_Root(&self->fTree);
    if (root)
        (void)TTree_Walk(&self->fTree, TOVA_TREE_WALK_NODATA, root, SkinCountWalk, &count, nullptr);
    return count.fCount;
}
