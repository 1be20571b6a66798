// Widget toolkit: the text component, the least form: its class, its editing state and the host's editing hooks.
#include <cstring>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcontext.h"

namespace {

struct TPLTextRec {
    uint32_t fTextFlags;
};

uint32_t Flags(TPLPlate self)
{
    TPLLockedPlate p(self);
    const auto* t = p.Ext<TPLTextRec>();
    return t ? t->fTextFlags : 0;
}

void PutFlags(TPLPlate self, uint32_t set, uint32_t clear)
{
    TPLLockedPlate p(self);
    if (auto* t = p.Ext<TPLTextRec>())
        t->fTextFlags = (t->fTextFlags & ~clear) | set;
}

tova_bool TextCreate(TPLPlate self)
{
    PutFlags(self, 0x20, 0);
    return tova_true;
}

void TextActivate(TPLPlate self) { TPLText_SetEditing(self, tova_true); }
void TextDeactivate(TPLPlate self) { TPLText_SetEditing(self, tova_false); }
int32_t TextCursor(TPLPlate, int32_t, int32_t) { return 12; }

int32_t TextApply(TPLPlate self, const TPWSControlDesc* info)
{
    PutFlags(self, info->fReadOnly ? PLTEXT_FLAG_READONLY : 0, info->fReadOnly ? 0 : PLTEXT_FLAG_READONLY);
    return 1;
}

}  // namespace

tova_bool PLCompo_AskEditing(TPLPlate plate, int32_t beginHook, int32_t endHook, tova_bool entering)
{
    TPLToolkit* toolkit = TPLPlate_GetGlobalContext(plate);
    const int32_t hook = entering ? beginHook : endHook;
    auto proc = TPLToolkit_HookProc<TPLEditHook>(toolkit, hook);
    if (!proc)
        return entering ? tova_false : tova_true;
    return proc(plate, TPLToolkit_HookUser(toolkit, hook)) != 0;
}

tova_bool TPLText_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fCreateProc = TextCreate;
    procs.fActivateProc = TextActivate;
    procs.fDeactivateProc = TextDeactivate;
    procs.fGetNavigationProc = TPLPlate_EnabledInputFlags;
    procs.fCursorProc = TextCursor;
    procs.fApplyInfoProc = TextApply;
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLTextRec)), PLATE_KIND_COMPONENT, PWS_CONTROLTYPE_TEXT,
                               tova_true, tova_true};
    return TPLToolkit_MakeClass(toolkit, &shape, &procs) != nullptr;
}

tova_bool TPLText_IsEditing(TPLPlate text) { return (Flags(text) & PLTEXT_FLAG_EDITING) != 0; }

void TPLText_SetEditing(TPLPlate text, tova_bool editing)
{
    const uint32_t flags = Flags(text);
    const bool now = flags & PLTEXT_FLAG_EDITING;
    if (editing == now || (editing && (flags & PLTEXT_FLAG_READONLY)))
        return;
    if (!PLCompo_AskEditing(text, kPLHook_BeginEdit, kPLHook_EndEdit, editing))
        return;
    PutFlags(text, editing ? PLTEXT_FLAG_EDITING : 0, editing ? 0 : PLTEXT_FLAG_EDITING);
    TPLPlate_NotifyEditing(text, editing);
}
