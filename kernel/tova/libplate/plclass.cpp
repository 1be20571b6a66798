// Widget toolkit: class records, their default procedures, the registry and the skin and style pass-throughs.
#include "tova/libplate/plclass.h"

#include <cstring>

#include "tova/libplate/plcontext.h"
#include "tova/libplate/plplate.h"
#include "tova/libplate/plskin.h"
#include "tova/libplate/plstyle.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

constexpr uint32_t kMemoryFrom_Class = TOVA_MEMFROM_TIDE_WND;

// ---- Default procedures -----------------------------------------------------------------------
tova_bool DefaultCreate(TPLPlate) { return tova_true; }
void DefaultTidy(TPLPlate) {}
void DefaultDraw(TPLPlate, void*, TPLPlate) {}
void DefaultShow(TPLPlate self, tova_bool shown) { TPLPlate_SetShowFlag(self, shown); }
tova_bool DefaultFocus(TPLPlate) { return tova_false; }
void DefaultPlain(TPLPlate) {}

void DefaultMove(TPLPlate self, int32_t x, int32_t y)
{
    TPLLockedPlate p(self);
    if (!p)
        return;
    const int32_t dx = x - p->fBounds.fX, dy = y - p->fBounds.fY;
    p->fBounds.fX = x;
    p->fBounds.fY = y;
    p->fContentRect.fX += dx;
    p->fContentRect.fY += dy;
}

void DefaultResize(TPLPlate self, int32_t width, int32_t height) { TPLPlate_SetSize(self, width, height); }

void DefaultSetDisabled(TPLPlate self, tova_bool disabled) { TPLPlate_SetDisabledFlag(self, disabled); }
int32_t DefaultNavigation(TPLPlate) { return 0; }
int32_t DefaultCursor(TPLPlate, int32_t, int32_t) { return 0; }
int32_t DefaultApplyInfo(TPLPlate, const TPWSControlDesc*) { return 0; }
void DefaultGetInfo(TPLPlate, TPWSControlDesc*) {}
tova_bool DefaultAttribute(TPLPlate, TPWSAttribute*) { return tova_false; }
tova_bool DefaultEvent(TPLPlate, TPLEvent*) { return tova_false; }

constexpr TPLClassProcs MakeDefaultProcs()
{
    TPLClassProcs p{};
    p.fCreateProc = DefaultCreate;
    p.fTidyProc = DefaultTidy;
    p.fDrawProc = DefaultDraw;
    p.fShowProc = DefaultShow;
    p.fFocusProc = DefaultFocus;
    p.fBlurProc = DefaultFocus;
    p.fActivateProc = DefaultPlain;
    p.fDeactivateProc = DefaultPlain;
    p.fMoveProc = DefaultMove;
    p.fResizeProc = DefaultResize;
    p.fSetDisabledProc = DefaultSetDisabled;
    p.fGetNavigationProc = DefaultNavigation;
    p.fCursorProc = DefaultCursor;
    p.fApplyInfoProc = DefaultApplyInfo;
    p.fGetInfoProc = DefaultGetInfo;
    p.fSetAttributeProc = DefaultAttribute;
    p.fGetAttributeProc = DefaultAttribute;
    for (TPLEventProc& e : p.fEventProc)
        e = DefaultEvent;
    return p;
}
constexpr TPLClassProcs kDefaultProcs = MakeDefaultProcs();

// The tables are read as the words of the 31 slots; nil words keep what is there.
void MergeProcs(TPLClassProcs* to, const TPLClassProcs* from)
{
    auto* t = reinterpret_cast<void**>(to);
    auto* f = reinterpret_cast<void* const*>(from);
    for (size_t i = 0; i < sizeof(TPLClassProcs) / sizeof(void*); ++i) {
        if (f[i])
            t[i] = f[i];
    }
}

}  // namespace

// ---- Classes ------------------------------------------------------------------------------------

TPLClass* TPLClass_New()
{
    TovaMemoryFromScope from(kMemoryFrom_Class);
    return static_cast<TPLClass*>(tova_std_memory_zeroalloc(sizeof(TPLClass)));
}

void TPLClass_Delete(TPLClass* self)
{
    if (self)
        tova_std_memory_free(self);
}

int32_t TPLClass_Initialize(TPLClass* self, int32_t flag, int32_t contextSize)
{
    TovaMemoryFromScope from(kMemoryFrom_Class);
    self->fStyle = static_cast<int32_t*>(tova_std_memory_zeroalloc(kPLClass_StyleBytes));
    if (!self->fStyle)
        return TOVA_E_NOMEM;
    self->fClassFlag = flag;
    self->fContextSize = contextSize;
    self->fControlType = PWS_CONTROLTYPE_NONE;
    self->fDrawType = PWS_CONTROL_DRAWTYPE_PLAIN;
    self->fProcs = kDefaultProcs;
    return TOVA_E_OK;
}

void TPLClass_Tidy(TPLClass* self)
{
    if (self->fStyle)
        tova_std_memory_free(self->fStyle);
    self->fStyle = nullptr;
}

void TPLClass_SetKind(TPLClass* self, int32_t kind) { self->fKind = kind; }
void TPLClass_SetControlType(TPLClass* self, int32_t type) { self->fControlType = type; }

TPLClass* TPLClass_SetDrawType(TPLClass* self, int32_t type)
{
    self->fDrawType = type;
    return self;
}

int32_t TPLClass_GetDrawType(const TPLClass* self) { return self->fDrawType; }
int32_t* TPLClass_GetStyle(const TPLClass* self) { return self->fStyle; }
tova_bool TPLClass_IsPaneKind(const TPLClass* self) { return self->fKind == PLATE_KIND_PANE; }
tova_bool TPLClass_IsComponentKind(const TPLClass* self) { return self->fKind == PLATE_KIND_COMPONENT; }

void TPLClass_SetProcs(TPLClass* self, const TPLClassProcs* overrides) { MergeProcs(&self->fProcs, overrides); }

void TPLClassProcs_Clear(TPLClassProcs* table) { std::memset(table, 0, sizeof(*table)); }

void TPLClassProcs_SetKeyForwarders(TPLClassProcs* table)
{
    table->fEventProc[PLATE_EVENT_KEYPRESS] = TPLPlate_ForwardKeyPress;
    table->fEventProc[PLATE_EVENT_KEYRELEASE] = TPLPlate_ForwardKeyRelease;
}

void TPLClassProcs_SetPointerForwarders(TPLClassProcs* table)
{
    table->fEventProc[PLATE_EVENT_MOUSEMOVE] = TPLPlate_ForwardMouseMove;
    table->fEventProc[PLATE_EVENT_MOUSEDRAG] = TPLPlate_ForwardMouseDrag;
    table->fEventProc[PLATE_EVENT_MOUSEDOWN] = TPLPlate_ForwardMouseDown;
    table->fEventProc[PLATE_EVENT_MOUSEUP] = TPLPlate_ForwardMouseUp;
    table->fEventProc[PLATE_EVENT_HOSTKIND6] = TPLPlate_ForwardWheel;
    table->fEventProc[PLATE_EVENT_HOSTKIND8] = TPLPlate_ForwardDoubleClick;
    table->fEventProc[PLATE_EVENT_HOSTKIND9] = TPLPlate_ForwardContextMenu;
    table->fEventProc[PLATE_EVENT_HOSTKIND7] = TPLPlate_ForwardClick;
}

TPLClass* TPLToolkit_MakeClass(TPLToolkit* toolkit, const TPLClassShape* shape, const TPLClassProcs* overrides)
{
    TPLClass* cls = TPLClass_New();
    if (!cls)
        return nullptr;
    if (TPLClass_Initialize(cls, 0, shape->fContextSize) != TOVA_E_OK) {
        TPLClass_Delete(cls);
        return nullptr;
    }
    TPLClass_SetKind(cls, shape->fKind);
    if (shape->fControlType != PWS_CONTROLTYPE_NONE)
        TPLClass_SetControlType(cls, shape->fControlType);
    TPLToolkit_RegisterClass(toolkit, cls);
    TPLClassProcs table;
    TPLClassProcs_Clear(&table);
    if (shape->fKeyForwarders)
        TPLClassProcs_SetKeyForwarders(&table);
    if (shape->fPointerForwarders)
        TPLClassProcs_SetPointerForwarders(&table);
    // The component's own procedures come after the forwarders.
    if (overrides)
        MergeProcs(&table, overrides);
    TPLClass_SetProcs(cls, &table);
    return cls;
}

tova_bool PLCompo_MakeStyledClass(TPLToolkit* toolkit, const TPLClassShape* shape, const TPLClassProcs* overrides,
                                  void (*setDefaultStyle)(TPLClass* cls))
{
    TPLClass* cls = TPLToolkit_MakeClass(toolkit, shape, overrides);
    if (!cls)
        return tova_false;
    setDefaultStyle(cls);
    return tova_true;
}

// ---- Registry --------------------------------------------------------------------------------------

tova_bool TPLClassRegistry_Initialize(TPLToolkit* toolkit)
{
    toolkit->fStyleManager = nullptr;
    toolkit->fSkinManager = nullptr;
    toolkit->fDefaultStyleInUse = tova_false;
    toolkit->fClassNum = 0;
    for (TPLClass*& cls : toolkit->fClassTable)
        cls = nullptr;

    TPLClass* first = TPLClass_New();
    TPLClass* second = first ? TPLClass_New() : nullptr;
    TPLSkinManager* skins = second ? TPLSkinManager_New() : nullptr;
    TPLStyleManager* styles = skins ? TPLStyleManager_New(toolkit) : nullptr;
    bool ok = styles != nullptr;
    ok = ok && TPLClass_Initialize(first, 0, 0) == TOVA_E_OK;
    ok = ok && TPLClass_Initialize(second, 1, 0) == TOVA_E_OK;
    if (!ok) {
        if (styles)
            TPLStyleManager_Delete(styles);
        if (skins)
            TPLSkinManager_Delete(skins);
        if (second) {
            TPLClass_Tidy(second);
            TPLClass_Delete(second);
        }
        if (first) {
            TPLClass_Tidy(first);
            TPLClass_Delete(first);
        }
        return tova_false;
    }
    toolkit->fSkinManager = skins;
    toolkit->fStyleManager = styles;
    // The class with flag 1 becomes class 0.
    TPLToolkit_RegisterClass(toolkit, second);
    TPLToolkit_RegisterClass(toolkit, first);
    return tova_true;
}

void TPLClassRegistry_Tidy(TPLToolkit* toolkit)
{
    for (TPLClass*& cls : toolkit->fClassTable) {
        if (!cls)
            continue;
        TPLClass_Tidy(cls);
        TPLClass_Delete(cls);
        cls = nullptr;
    }
    toolkit->fClassNum = 0;
    if (toolkit->fSkinManager)
        TPLSkinManager_Delete(toolkit->fSkinManager);
    toolkit->fSkinManager = nullptr;
    if (toolkit->fStyleManager)
        TPLStyleManager_Delete(toolkit->fStyleManager);
    toolkit->fStyleManager = nullptr;
}

void TPLToolkit_RegisterClass(TPLToolkit* toolkit, TPLClass* cls)
{
    TOVA_ASSERT(toolkit->fClassNum < PLATE_CLASS_NUM_MAX);
    if (toolkit->fClassNum >= PLATE_CLASS_NUM_MAX)
        return;
    cls->fClassId = toolkit->fClassNum;
    toolkit->fClassTable[toolkit->fClassNum] = cls;
    ++toolkit->fClassNum;
}

TPLClass* TPLToolkit_GetClass(const TPLToolkit* toolkit, int32_t id)
{
    return toolkit && id >= 0 && id < toolkit->fClassNum ? toolkit->fClassTable[id] : nullptr;
}

void TPLToolkit_SetClassDrawType(TPLToolkit*, TPLClass* cls, int32_t type) { cls->fDrawType = type; }

// ---- Skins -----------------------------------------------------------------------------------------

TPLSkin* TPLToolkit_RegisterSkin(TPLToolkit* toolkit, const TPLClass* cls, int32_t state, int32_t part,
                                 int32_t smallest, int32_t largest, TWWWPixelMap* pixmap)
{
    TPLSkin* skin = TPLSkin_New();
    if (!skin)
        return nullptr;
    if (!TPLSkinManager_RegisterSkin(toolkit->fSkinManager, cls->fControlType, state, part, smallest, largest,
                                     skin)) {
        TPLSkin_Delete(skin);
        return nullptr;
    }
    TPLSkin_SetPixelMap(skin, pixmap);
    return skin;
}

tova_bool TPLToolkit_SetSkinSeparate(TPLToolkit*, TPLSkin* skin, int32_t left, int32_t right, int32_t top,
                                     int32_t bottom)
{
    return TPLSkin_SetSeparate(skin, left, right, top, bottom);
}

TPLSkin* TPLToolkit_GetSkin(TPLToolkit* toolkit, const TPLClass* cls, int32_t state, int32_t part, int32_t size)
{
    if (!toolkit || !toolkit->fSkinManager || !cls)
        return nullptr;
    return TPLSkinManager_GetSkin(toolkit->fSkinManager, cls->fControlType, state, part, size);
}

tova_bool TPLToolkit_UnregisterSkin(TPLToolkit* toolkit, TPLSkin* skin)
{
    return TPLSkinManager_UnregisterSkin(toolkit->fSkinManager, skin);
}

tova_bool TPLToolkit_DeleteSkin(TPLToolkit* toolkit, TPLSkin* skin)
{
    if (!TPLToolkit_UnregisterSkin(toolkit, skin))
        return tova_false;
    TPLSkin_Delete(skin);
    return tova_true;
}

tova_bool TPLToolkit_ResetSkins(TPLToolkit* toolkit) { return TPLSkinManager_Reset(toolkit->fSkinManager); }

// ---- Styles ----------------------------------------------------------------------------------------

tova_bool TPLToolkit_SetStyle(TPLToolkit* toolkit, const void* data, int32_t size)
{
    TOVA_ASSERT_MSG(data, "in_style_ptr");
    TOVA_ASSERT_MSG(size > 0, "in_style_binary_size > 0");
    if (!data || size <= 0)
        return tova_false;
    if (!TPLStyleManager_Attach(toolkit->fStyleManager, data, size))
        return tova_false;
    return TPLStyleManager_Read(toolkit->fStyleManager);
}

const void* TPLToolkit_ResetStyle(TPLToolkit* toolkit)
{
    TOVA_ASSERT(toolkit->fStyleManager);
    if (!toolkit->fStyleManager)
        return nullptr;
    return TPLStyleManager_Detach(toolkit->fStyleManager);
}

void TPLToolkit_SetDefaultStyleInUse(TPLToolkit* toolkit, tova_bool inUse) { toolkit->fDefaultStyleInUse = inUse; }
tova_bool TPLToolkit_IsDefaultStyleInUse(const TPLToolkit* toolkit) { return toolkit->fDefaultStyleInUse; }

// ---- Shared kernel data -------------------------------------------------------------------------------

TWWWPixelMapModule* TPLToolkit_GetPixelMapModule(const TPLToolkit* toolkit)
{
    return toolkit ? TBrowser_PixelMapModule(toolkit->fBrowser) : nullptr;
}

int32_t TPLToolkit_GetNativePixelType(const TPLToolkit* toolkit, int32_t type)
{
    return TBrowser_NativePixelMapType(toolkit ? toolkit->fBrowser : nullptr, type);
}
