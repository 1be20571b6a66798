// Widget toolkit: the border component (the bar between frames of a frameset), the least form: its class.
#include "tova/libplate/plcompo.h"

namespace {

// Orientation and the neighbouring frames; laid out by the frameset.
struct TPLBorderRec {
    int32_t fVertical;
    int32_t fIndex;
    int32_t fDragOffset;
};

}  // namespace

tova_bool TPLBorder_RegisterClass(TPLToolkit* toolkit)
{
    const TPLClassShape shape = {static_cast<int32_t>(sizeof(TPLBorderRec)), PLATE_KIND_COMPONENT, PWS_CONTROLTYPE_NONE,
                               tova_false, tova_false};
    return TPLToolkit_MakeClass(toolkit, &shape, nullptr) != nullptr;
}
