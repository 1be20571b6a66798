// The viewer content of a card page.
#include "package/brek2/package/tova_cdfviewer_content.h"

namespace tova2 {

void TCDFViewerContent_InitClass(TCDFViewerContentClass* cls, TContentHub* hub, TTree* tree,
                                 TMultiContentChannel* channel)
{
    TViewerContentClass_Initialize(&cls->fBase, hub, tree, channel);
    cls->fBase.fBase.fFinalize = TCDFViewerContent_Finalize;
}

void TCDFViewerContent_FinalizeClass(TCDFViewerContentClass* cls) { UserContent_Finalize(&cls->fBase.fBase); }

TCDFViewerContent* TCDFViewerContent_New(TCDFViewerContentClass* cls)
{
    auto* self = static_cast<TCDFViewerContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TCDFViewerContent))));
    if (self && !TViewerContent_Init(&self->fBase, &cls->fBase)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    if (self)
        TCDFViewerState_Register(&self->fState, &self->fBase.fBase.fBase);
    return self;
}

void TCDFViewerContent_Finalize(TMultiContent* multi)
{
    auto* self = reinterpret_cast<TCDFViewerContent*>(multi);
    TCDFViewerContent_ClearXtvxca(&self->fState.fXtvxcaInfo, tova_false);
    TCDFViewerState_Unregister(&self->fState);
    TViewerContent_Finalize(multi);
}

}  // namespace tova2
