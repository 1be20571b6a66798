// The viewer content of an operator card page: a viewer content that also
// keeps what the page's x-tvxca element said. It stands on the network's
// multi-contents, which the browser core does not take yet: a library of
// its own until it does.
#pragma once

#include "package/brek2/package/tova_cdfviewer_state.h"
#include "tova/libwww/browser/tova_viewer_content.h"

namespace tova2 {

struct TCDFViewerContent {
    TViewerContent fBase;
    TCDFViewerState fState;  // registered while the content lives
};

struct TCDFViewerContentClass {
    TViewerContentClass fBase;
};

// The class over the browser's content parts: its hub and the tree and
// channel of its multi-contents.
void TCDFViewerContent_InitClass(TCDFViewerContentClass* cls, TContentHub* hub, TTree* tree,
                                 TMultiContentChannel* channel);
void TCDFViewerContent_FinalizeClass(TCDFViewerContentClass* cls);
// One reference (TUserContent_Close releases it); nil without memory.
[[nodiscard]] TCDFViewerContent* TCDFViewerContent_New(TCDFViewerContentClass* cls);
void TCDFViewerContent_Finalize(TMultiContent* multi);

inline TString TCDFViewerContent_XtvxcaAction(const TCDFViewerContent* self)
{
    return self->fState.fXtvxcaInfo.fAction;
}
inline TString TCDFViewerContent_XtvxcaPKIMethods(const TCDFViewerContent* self)
{
    return self->fState.fXtvxcaInfo.fPKIMethods;
}

}  // namespace tova2
