// Widget toolkit: the class record, the class registry of the toolkit, its skin pass-throughs and style operations.
//
// A class is a record of class data and 31 procedures, made once at toolkit
// set-up and numbered by registration order. A component fills a zeroed
// override table with the procedures it needs; only the non-nil words
// replace the defaults.
#pragma once

#include "tova/libplate/pltypes.h"

struct TPLSkin;
struct TPLSkinManager;
struct TPLStyleManager;
struct TWWWPixelMapModule;

// ---- Procedure slots ------------------------------------------------------------------
using TPLCreateProc = tova_bool (*)(TPLPlate self);
using TPLTidyProc = void (*)(TPLPlate self);
using TPLDrawProc = void (*)(TPLPlate self, void* dc, TPLPlate pane);
using TPLShowProc = void (*)(TPLPlate self, tova_bool shown);
using TPLFocusProc = tova_bool (*)(TPLPlate self);
using TPLPlainProc = void (*)(TPLPlate self);
using TPLMoveProc = void (*)(TPLPlate self, int32_t x, int32_t y);
using TPLSetDisabledProc = void (*)(TPLPlate self, tova_bool disabled);
using TPLGetNavigationProc = int32_t (*)(TPLPlate self);
using TPLCursorProc = int32_t (*)(TPLPlate self, int32_t x, int32_t y);
using TPLApplyInfoProc = int32_t (*)(TPLPlate self, const TPWSControlDesc* info);
using TPLGetInfoProc = void (*)(TPLPlate self, TPWSControlDesc* info);
using TPLAttributeProc = tova_bool (*)(TPLPlate self, TPWSAttribute* attribute);
using TPLEventProc = tova_bool (*)(TPLPlate self, TPLEvent* event);

// Laid out like the slots 0 to 30; an override table is a caller-local one.
struct TPLClassProcs {
    TPLCreateProc fCreateProc;             // 0
    TPLTidyProc fTidyProc;                 // 1
    TPLDrawProc fDrawProc;                 // 2
    TPLShowProc fShowProc;                 // 3
    TPLFocusProc fFocusProc;               // 4
    TPLFocusProc fBlurProc;                // 5
    TPLPlainProc fActivateProc;            // 6
    TPLPlainProc fDeactivateProc;          // 7 (end editing)
    TPLMoveProc fMoveProc;                 // 8
    TPLMoveProc fResizeProc;               // 9
    TPLSetDisabledProc fSetDisabledProc;   // 10
    TPLGetNavigationProc fGetNavigationProc;  // 11
    TPLCursorProc fCursorProc;             // 12
    TPLApplyInfoProc fApplyInfoProc;       // 13
    TPLGetInfoProc fGetInfoProc;           // 14
    TPLAttributeProc fSetAttributeProc;    // 15
    TPLAttributeProc fGetAttributeProc;    // 16
    TPLEventProc fEventProc[PLATE_EVENT_NUM];  // 17 + kind
};
static_assert(sizeof(TPLClassProcs) == 31 * sizeof(void*));

inline constexpr int32_t kPLClass_StyleBytes = 260;
inline constexpr int32_t kPLClass_StyleWords = kPLClass_StyleBytes / 4;

struct TPLClass {
    int32_t fClassId;
    int32_t fClassFlag;
    int32_t fContextSize;
    int32_t fKind;
    int32_t fControlType;
    int32_t fDrawType;
    int32_t* fStyle;  // kPLClass_StyleWords words, fixed memory, owned
    TPLClassProcs fProcs;
};

// ---- Classes ---------------------------------------------------------------------------
// A zeroed class record from fixed memory; nil when the tank is exhausted.
TPLClass* TPLClass_New();
void TPLClass_Delete(TPLClass* self);
// Allocates the style block and installs the default procedures; TOVA_E_OK or TOVA_E_NOMEM.
int32_t TPLClass_Initialize(TPLClass* self, int32_t flag, int32_t contextSize);
void TPLClass_Tidy(TPLClass* self);
void TPLClass_SetKind(TPLClass* self, int32_t kind);
void TPLClass_SetControlType(TPLClass* self, int32_t type);
TPLClass* TPLClass_SetDrawType(TPLClass* self, int32_t type);
int32_t TPLClass_GetDrawType(const TPLClass* self);
int32_t* TPLClass_GetStyle(const TPLClass* self);
tova_bool TPLClass_IsPaneKind(const TPLClass* self);
tova_bool TPLClass_IsComponentKind(const TPLClass* self);
// Non-nil words of the table replace the class's procedures.
void TPLClass_SetProcs(TPLClass* self, const TPLClassProcs* overrides);
void TPLClassProcs_Clear(TPLClassProcs* table);
// The plate base's forwarders: key press and release (slots 17, 18); pointer
// move, drag, down, up and host kind 6 (19 to 23), double click, hold and
// click (26 to 28).
void TPLClassProcs_SetKeyForwarders(TPLClassProcs* table);
void TPLClassProcs_SetPointerForwarders(TPLClassProcs* table);

// Runs a component's registration: new class, initialise, kind, control
// type, register, procedures; false (and nothing registered) on no memory.
struct TPLClassShape {
    int32_t fContextSize;
    int32_t fKind;
    int32_t fControlType;  // PWS_CONTROLTYPE_NONE keeps the default
    tova_bool fKeyForwarders;
    tova_bool fPointerForwarders;
};
TPLClass* TPLToolkit_MakeClass(TPLToolkit* toolkit, const TPLClassShape* shape, const TPLClassProcs* overrides);
// The same, then the component's built-in style written into the class.
tova_bool PLCompo_MakeStyledClass(TPLToolkit* toolkit, const TPLClassShape* shape, const TPLClassProcs* overrides,
                                  void (*setDefaultStyle)(TPLClass* cls));

// ---- Registry ------------------------------------------------------------------------------
tova_bool TPLClassRegistry_Initialize(TPLToolkit* toolkit);
void TPLClassRegistry_Tidy(TPLToolkit* toolkit);
void TPLToolkit_RegisterClass(TPLToolkit* toolkit, TPLClass* cls);
// The class of an id, nil outside the registered ones.
TPLClass* TPLToolkit_GetClass(const TPLToolkit* toolkit, int32_t id);
void TPLToolkit_SetClassDrawType(TPLToolkit* toolkit, TPLClass* cls, int32_t type);

// ---- Skins -----------------------------------------------------------------------------------
// Registers a new skin with the pixel map under the class's control type;
// nil (and the pixel map still the caller's) when that fails.
TPLSkin* TPLToolkit_RegisterSkin(TPLToolkit* toolkit, const TPLClass* cls, int32_t state, int32_t part,
                                 int32_t smallest, int32_t largest, TWWWPixelMap* pixmap);
tova_bool TPLToolkit_SetSkinSeparate(TPLToolkit* toolkit, TPLSkin* skin, int32_t left, int32_t right, int32_t top,
                                     int32_t bottom);
TPLSkin* TPLToolkit_GetSkin(TPLToolkit* toolkit, const TPLClass* cls, int32_t state, int32_t part, int32_t size);
tova_bool TPLToolkit_UnregisterSkin(TPLToolkit* toolkit, TPLSkin* skin);
tova_bool TPLToolkit_DeleteSkin(TPLToolkit* toolkit, TPLSkin* skin);
tova_bool TPLToolkit_ResetSkins(TPLToolkit* toolkit);

// ---- Styles ----------------------------------------------------------------------------------
tova_bool TPLToolkit_SetStyle(TPLToolkit* toolkit, const void* data, int32_t size);
const void* TPLToolkit_ResetStyle(TPLToolkit* toolkit);
void TPLToolkit_SetDefaultStyleInUse(TPLToolkit* toolkit, tova_bool inUse);
tova_bool TPLToolkit_IsDefaultStyleInUse(const TPLToolkit* toolkit);
// The built-in resource and its size (192,604 bytes).
void TPLStyle_GetDefault(const void** outData, int32_t* outSize);

// ---- Shared kernel data ---------------------------------------------------------------------
TWWWPixelMapModule* TPLToolkit_GetPixelMapModule(const TPLToolkit* toolkit);
int32_t TPLToolkit_GetNativePixelType(const TPLToolkit* toolkit, int32_t type);
