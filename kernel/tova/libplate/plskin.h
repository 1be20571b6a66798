// Widget toolkit: the skin record and the skin manager, a tree of skins keyed by control type, state, part and size.
//
// A skin is a picture a component draws itself from: a pixel map with a
// drawing type, optional nine-part cuts, a cache of pixel maps derived from
// it and a user value. The manager keeps the registered skins in a
// four-level tree (control type, state flags, part id, size range) and
// answers a look-up with the best-fitting size.
#pragma once

#include "tova/libcodec/tova_wwwpixmap.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/guibase/tova_rect.h"

enum : int32_t {
    PLATE_SKIN_TYPE_NORMAL = 0,
    PLATE_SKIN_TYPE_SEPARATE = 1,
    PLATE_SKIN_TYPE_TILE = 2,
    PLATE_SKIN_TYPE_STRETCH = 3,
    PLATE_SKIN_TYPE_CENTER = 4,
};
// Centre types of a nine-part skin.
enum : int32_t { PLATE_SKIN_CENTER_TILE = 0, PLATE_SKIN_CENTER_FILL = 1, PLATE_SKIN_CENTER_NONE = 2 };

// A skin is a handle of the tank.
struct TPLSkin;
using TPLSkinReleaseProc = void (*)(void* value);

TPLSkin* TPLSkin_New();
// Frees the separate block and the cache and runs the two release procedures.
void TPLSkin_Delete(TPLSkin* skin);
void TPLSkin_SetPixelMap(TPLSkin* skin, TWWWPixelMap* pixmap);
TWWWPixelMap* TPLSkin_GetPixelMap(const TPLSkin* skin);
void TPLSkin_GetSize(const TPLSkin* skin, int32_t* outWidth, int32_t* outHeight);
void TPLSkin_SetType(TPLSkin* skin, int32_t type);
int32_t TPLSkin_GetType(const TPLSkin* skin);
// The arguments are margins; the pixel map must be attached first. False without memory.
tova_bool TPLSkin_SetSeparate(TPLSkin* skin, int32_t left, int32_t right, int32_t top, int32_t bottom);
tova_bool TPLSkin_SetCenterType(TPLSkin* skin, int32_t centerType, uint32_t centerColor);
int32_t TPLSkin_GetCenterType(const TPLSkin* skin);
uint32_t TPLSkin_GetCenterColor(const TPLSkin* skin);
// The four cuts (left x, right x, top y, bottom y); false without a separate block.
tova_bool TPLSkin_GetCuts(const TPLSkin* skin, int32_t* outLeft, int32_t* outRight, int32_t* outTop,
                          int32_t* outBottom);
void TPLSkin_GetPartSourceRect(const TPLSkin* skin, int32_t part, TRect* out);
void TPLSkin_GetPartDestRect(const TPLSkin* skin, int32_t part, const TRect* dest, TRect* out);
void TPLSkin_SetUserData(TPLSkin* skin, void* value);
void* TPLSkin_GetUserData(const TPLSkin* skin);
void TPLSkin_SetPixelMapReleaseProc(TPLSkin* skin, TPLSkinReleaseProc proc);
void TPLSkin_SetUserDataReleaseProc(TPLSkin* skin, TPLSkinReleaseProc proc);
void TPLSkin_SetPix(TPLSkin* skin, tova_pix pix);
tova_pix TPLSkin_GetPix(const TPLSkin* skin);

void TPLSkin_Cache_SetEnabled(TPLSkin* skin, tova_bool enabled);
tova_bool TPLSkin_Cache_GetEnabled(const TPLSkin* skin);
tova_bool TPLSkin_Cache_AddPartial(TPLSkin* skin, const TRect* rect);
tova_bool TPLSkin_Cache_AddScaled(TPLSkin* skin, int32_t width, int32_t height);
// Takes a pixel map the caller made (owned by the cache once added).
tova_bool TPLSkin_Cache_AddKeyed(TPLSkin* skin, TWWWPixelMap* pixmap, int32_t key1, int32_t key2, int32_t key3);
TWWWPixelMap* TPLSkin_Cache_FindPartial(const TPLSkin* skin, const TRect* rect);
TWWWPixelMap* TPLSkin_Cache_FindScaled(const TPLSkin* skin, int32_t width, int32_t height);
TWWWPixelMap* TPLSkin_Cache_FindKeyed(const TPLSkin* skin, int32_t key1, int32_t key2, int32_t key3);
void TPLSkin_Cache_Clear(TPLSkin* skin);
int32_t TPLSkin_Cache_Count(const TPLSkin* skin);

// A pixel-map record made from fixed memory for the toolkit, and its release.
TWWWPixelMap* PLPixelMap_New();
void PLPixelMap_Delete(void* pixmap);

// ---- The skin manager --------------------------------------------------------------------------------
enum : int32_t {
    PLSKINMANAGER_CLASS_ID_ROOT = 0,
    PLSKINMANAGER_CLASS_ID_COMPO = 1,
    PLSKINMANAGER_CLASS_ID_STATE = 2,
    PLSKINMANAGER_CLASS_ID_ID = 3,
    PLSKINMANAGER_CLASS_ID_SKIN = 4,
    PLSKINMANAGER_CLASS_IDS = 5,
};
enum : int32_t {
    PLSKINMANAGER_OPERATION_REGISTERSKIN = 0,
    PLSKINMANAGER_OPERATION_UNREGISTERSKIN = 1,
    PLSKINMANAGER_OPERATION_GETSKIN = 2,
};
inline constexpr int32_t kPLSkin_StateArraySize = 119;

struct TPLSkinManager;
struct TPLSkinArg;
struct TPLSkinNodeClass;

// The four words of a tree item: word 0 the node class, then the node's data.
struct TPLSkinNode {
    TPLSkinNodeClass* fClass;
    union {
        struct {
            int32_t fControlType;
            int32_t fStateSize;
            tova_handle fStatePixArray;  // fStateSize pix words
        } fCompo;
        struct {
            int32_t fStateFlag;
        } fState;
        struct {
            int32_t fPartId;
        } fId;
        struct {
            int32_t fSmallest;
            int32_t fLargest;
            TPLSkin* fSkin;
        } fSkin;
    } u;
};

// Ten slots of a node class; a nil slot is skipped and answers no.
struct TPLSkinNodeClass {
    tova_bool (*fGet)(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg);
    tova_bool (*fRegister)(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg);
    tova_pix (*fFindChild)(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg);
    tova_bool (*fInitChild)(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg, TPLSkinNode* child);
    tova_bool (*fMatch)(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg);
    void (*fChildAdded)(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg, tova_pix child);
    tova_pix (*fQuickFind)(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg);
    void (*fChildRemoved)(TPLSkinNodeClass* cls, tova_pix self, TPLSkinArg* arg, tova_pix child);
    void (*fTidy)(TPLSkinNodeClass* cls, tova_pix self);
    void (*fFinalize)(TPLSkinNodeClass* cls, tova_pix self);
    int32_t fClassId;
    TPLSkinManager* fManager;
};

struct TPLSkinManager {
    TTree fTree;
    tova_bool fTreeInitialized;
    TPLSkinNodeClass* fClass[PLSKINMANAGER_CLASS_IDS];
};

struct TPLSkinArg {
    TPLSkinManager* fManager;
    int32_t fOperationCode;
    int32_t fControlType;
    int32_t fStateSize;
    int32_t fStateFlag;
    int32_t fPartId;
    int32_t fSizeFrom;
    int32_t fSizeTo;
    tova_pix fCurrent;
    TPLSkin* fSkin;
};

TPLSkinManager* TPLSkinManager_New();
void TPLSkinManager_Delete(TPLSkinManager* self);
tova_bool TPLSkinManager_Initialize(TPLSkinManager* self);
void TPLSkinManager_Tidy(TPLSkinManager* self);
tova_bool TPLSkinManager_Reset(TPLSkinManager* self);
tova_bool TPLSkinManager_RegisterSkin(TPLSkinManager* self, int32_t controlType, int32_t state, int32_t part,
                                      int32_t smallest, int32_t largest, TPLSkin* skin);
tova_bool TPLSkinManager_UnregisterSkin(TPLSkinManager* self, TPLSkin* skin);
TPLSkin* TPLSkinManager_GetSkin(TPLSkinManager* self, int32_t controlType, int32_t state, int32_t part,
                                int32_t size);
// The number of items in the tree (the root included), for checks.
int32_t TPLSkinManager_NodeCount(TPLSkinManager* self);
// The skins registered.
int32_t TPLSkinManager_SkinCount(TPLSkinManager* self);
