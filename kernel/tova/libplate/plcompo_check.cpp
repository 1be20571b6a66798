// Widget toolkit: the check box and radio button component, the least form: its class, which takes the focus and forwards the pointer to the page.
#include "tova/libplate/plcompo.h"

namespace {

struct TPLCheckRec {
    uint32_t fFlags;  // 0x01 checked, 0x02 radio
};

}  // namespace

tova_bool TPLCheck_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fGetNavigationProc = TPLPlate_EnabledInputFlags;
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLCheckRec)), PLATE_KIND_COMPONENT, PWS_CONTROLTYPE_CHECK,
                               tova_false, tova_true};
    return TPLToolkit_MakeClass(toolkit, &shape, &procs) != nullptr;
}
