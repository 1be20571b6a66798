// Widget toolkit: the list component, the least form: its class, its editing and drop-down flags and its owner choice.
#include "tova/libplate/plcompo.h"

namespace {

struct TPLListRec {
    uint32_t fFlags;
    TPLPlate fOwnerChoice;
    TPLPlate fScrollBar;  // none in the least form
};

TPLListRec Read(TPLPlate self)
{
    TPLLockedPlate p(self);
    const auto* l = TPLPlate_IsClassId(self, PLATE_CLASSID_LIST) ? p.Ext<TPLListRec>() : nullptr;
    return l ? *l : TPLListRec{};
}

void PutFlag(TPLPlate self, uint32_t flag, tova_bool on)
{
    TPLLockedPlate p(self);
    if (auto* l = p.Ext<TPLListRec>())
        l->fFlags = on ? (l->fFlags | flag) : (l->fFlags & ~flag);
}

}  // namespace

tova_bool TPLList_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fGetNavigationProc = TPLPlate_EnabledInputFlags;
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLListRec)), PLATE_KIND_COMPONENT, PWS_CONTROLTYPE_LIST,
                               tova_true, tova_true};
    return TPLToolkit_MakeClass(toolkit, &shape, &procs) != nullptr;
}

tova_bool TPLList_Common_IsEditing(TPLPlate list) { return (Read(list).fFlags & PLLIST_FLAG_EDITING) != 0; }
void TPLList_Common_SetEditing(TPLPlate list, tova_bool editing) { PutFlag(list, PLLIST_FLAG_EDITING, editing); }
tova_bool TPLList_Common_IsDropDownList(TPLPlate list) { return (Read(list).fFlags & PLLIST_FLAG_DROPDOWN) != 0; }
void TPLList_Common_SetDropDownList(TPLPlate list, tova_bool dropDown) { PutFlag(list, PLLIST_FLAG_DROPDOWN, dropDown); }
TPLPlate TPLList_Common_GetOwnerChoice(TPLPlate list) { return Read(list).fOwnerChoice; }

void TPLList_Common_SetOwnerChoice(TPLPlate list, TPLPlate choice)
{
    TPLLockedPlate p(list);
    if (auto* l = p.Ext<TPLListRec>())
        l->fOwnerChoice = choice;
}

TPLPlate TPLList_Common_GetScrollBar(TPLPlate list) { return Read(list).fScrollBar; }
