// Widget toolkit: the choice component (drop-down select), the least form: its class, its drop-down list and opening and closing it.
#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcontext.h"

namespace {

struct TPLChoiceRec {
    uint32_t fFlags;  // 0x01 the list is open (the editing state)
    int32_t fCharset;
    TPLPlate fDropDownList;
};

TPLChoiceRec Read(TPLPlate self)
{
    TPLLockedPlate p(self);
    const auto* c = TPLPlate_IsClassId(self, PLATE_CLASSID_CHOICE) ? p.Ext<TPLChoiceRec>() : nullptr;
    return c ? *c : TPLChoiceRec{};
}

void PutOpen(TPLPlate self, tova_bool open)
{
    TPLLockedPlate p(self);
    if (auto* c = p.Ext<TPLChoiceRec>())
        c->fFlags = open ? (c->fFlags | 0x01) : (c->fFlags & ~0x01u);
}

tova_bool ChoiceCreate(TPLPlate self)
{
    const TPLPlate list = TPLPlate_New(TPLPlate_GetPL(self), PLATE_CLASSID_LIST);
    if (!list)
        return tova_false;
    TPLList_Common_SetDropDownList(list, tova_true);
    TPLList_Common_SetOwnerChoice(list, self);
    TPLPlate_SetLayer(list, 2);
    TPLLockedPlate p(self);
    auto* c = p.Ext<TPLChoiceRec>();
    c->fCharset = -1;
    c->fDropDownList = list;
    return tova_true;
}

void ChoiceTidy(TPLPlate self)
{
    const TPLPlate list = Read(self).fDropDownList;
    if (!list)
        return;
    TPL* pl = TPLPlate_GetPL(self);
    if (pl && pl->fDropDownList == list)
        pl->fDropDownList = kPLPlate_Nil;
    if (pl && pl->fPointedCompo == list)
        pl->fPointedCompo = kPLPlate_Nil;
    TPLPlate_Delete(list);
}

void ChoiceDeactivate(TPLPlate self) { TPLChoice_CloseList(self, 0); }

}  // namespace

tova_bool TPLChoice_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = ChoiceCreate;
    procs.fTidyProc = ChoiceTidy;
    procs.fDeactivateProc = ChoiceDeactivate;
    procs.fGetNavigationProc = TPLPlate_EnabledInputFlags;
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLChoiceRec)), PLATE_KIND_COMPONENT,
                               PWS_CONTROLTYPE_CHOICE, tova_true, tova_true};
    return TPLToolkit_MakeClass(toolkit, &shape, &procs) != nullptr;
}

tova_bool TPLChoice_IsEditing(TPLPlate choice) { return (Read(choice).fFlags & 0x01) != 0; }
TPLPlate TPLChoice_GetDropDownList(TPLPlate choice) { return Read(choice).fDropDownList; }

void TPLChoice_SetEditing(TPLPlate choice, tova_bool editing)
{
    if (!editing) {
        TPLChoice_CloseList(choice, 0);
        return;
    }
    const TPLPlate list = Read(choice).fDropDownList;
    TPL* pl = TPLPlate_GetPL(choice);
    if (!list || !pl || TPLChoice_IsEditing(choice))
        return;
    TPL_CloseDropDown(pl);
    PutOpen(choice, tova_true);
    TPL_SetDropDownList(pl, list);
    TPLList_Common_SetEditing(list, tova_true);
    TPLPlate_Show(list, tova_true);
    TPLPlate_NotifyEditing(choice, tova_true);
}

void TPLChoice_CloseList(TPLPlate choice, int32_t)
{
    if (!TPLChoice_IsEditing(choice))
        return;
    const TPLPlate list = Read(choice).fDropDownList;
    TPL* pl = TPLPlate_GetPL(choice);
    PutOpen(choice, tova_false);
    if (list) {
        TPLList_Common_SetEditing(list, tova_false);
        if (pl && pl->fDropDownList == list)
            pl->fDropDownList = kPLPlate_Nil;
        TPLPlate_Show(list, tova_false);
    }
    TPLPlate_NotifyEditing(choice, tova_false);
}
