// Widget toolkit: the push-button component, the least form: its class, which takes the focus and forwards the pointer to the page.
#include "tova/libplate/plcompo.h"

namespace {

struct TPLButtonRec {
    uint32_t fFlags;  // 0x01 pressed
};

}  // namespace

tova_bool TPLButton_RegisterClass(TPLToolkit* toolkit)
{
    TPLClassProcs procs;
    TPLClassProcs_Clear(&procs);
    procs.fGetNavigationProc = TPLPlate_EnabledInputFlags;
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLButtonRec)), PLATE_KIND_COMPONENT,
                               PWS_CONTROLTYPE_BUTTON, tova_false, tova_true};
    return TPLToolkit_MakeClass(toolkit, &shape, &procs) != nullptr;
}
