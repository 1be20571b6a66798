// Widget toolkit: the file-select component, the least form: its class (drawn with skins), its editing state and the host's file-selection hooks.
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcontext.h"

namespace {

struct TPLFileSelectRec {
    uint32_t fFlags;  // 0x01 editing
};

uint32_t Flags(TPLPlate self)
{
    TPLLockedPlate p(self);
    const auto* f = p.Ext<TPLFileSelectRec>();
    return f ? f->fFlags : 0;
}

void ActivateSelect(TPLPlate self) { TPLFileSelect_SetEditing(self, tova_true); }
void DeactivateSelect(TPLPlate self) { TPLFileSelect_SetEditing(self, tova_false); }

}  // namespace

tova_bool TPLFileSelect_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fActivateProc = ActivateSelect;
    procs.fDeactivateProc = DeactivateSelect;
    procs.fGetNavigationProc = TPLPlate_EnabledInputFlags;
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLFileSelectRec)), PLATE_KIND_COMPONENT,
                               PWS_CONTROLTYPE_NONE, tova_true, tova_true};
    TPLClass* cls = TPLToolkit_MakeClass(toolkit, &shape, &procs);
    if (!cls)
        return tova_false;
    TPLClass_SetDrawType(cls, PWS_CONTROL_DRAWTYPE_SKIN);
    return tova_true;
}

tova_bool TPLFileSelect_IsEditing(TPLPlate select) { return (Flags(select) & 0x01) != 0; }

void TPLFileSelect_SetEditing(TPLPlate select, tova_bool editing)
{
    if ((TPLFileSelect_IsEditing(select) != 0) == (editing != 0))
        return;
    if (!PLCompo_AskEditing(select, kPLHook_BeginFileSelect, kPLHook_EndFileSelect, editing))
        return;
    {
        TPLLockedPlate p(select);
        if (auto* f = p.Ext<TPLFileSelectRec>())
            f->fFlags = editing ? (f->fFlags | 0x01) : (f->fFlags & ~0x01u);
    }
    TPLPlate_NotifyEditing(select, editing);
}
