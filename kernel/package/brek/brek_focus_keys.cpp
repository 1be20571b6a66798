// Operator glue: PDF viewer keys and focus notices.
#include "package/brek/brek_focus_keys.h"
#include "package/brek/brek_operator_glue.h"

#include "platform/loop/keys.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"

namespace {

// Turns key codes into changes of PDF viewer state, and records the last pane that a focus notice
// named. One key handler edits the scroll offset and page number of a viewer directly, the other
// asks the browser's plug-in to turn the page. Both return 1 for a key they used and 0 for one
// left to the caller. The notices live in the state of the glue that OperatorGlue_Get returns.
int32_t Clamp0(int32_t v) { return v < 0 ? 0 : v; }

}  // namespace

int32_t OperatorGlue_PDFViewerKey(TPDFViewer* viewer, int32_t key, int32_t repeat, int32_t keyFlags)
{
    (void)repeat;
    (void)keyFlags;
    if (!viewer || !viewer->fReady)
        return 0;
    switch (key) {
    case plat::vk::Up: viewer->fY = Clamp0(viewer->fY - kPDFViewer_ScrollStep); return 1;
    case plat::vk::Down: viewer->fY += kPDFViewer_ScrollStep; return 1;
    case plat::vk::Left: viewer->fX = Clamp0(viewer->fX - kPDFViewer_ScrollStep); return 1;
    case plat::vk::Right: viewer->fX += kPDFViewer_ScrollStep; return 1;
    case plat::vk::Prior:
        if (viewer->fPage > 0)
            --viewer->fPage;
        return 1;
    case plat::vk::Next:
        // Pages count from 0: of three pages the last is 2, and there the key changes nothing but
        // is still reported as used.
        if (viewer->fPage + 1 < viewer->fPageCount)
            ++viewer->fPage;
        return 1;
    default: return 0;
    }
}

int32_t OperatorGlue_BrowserPDFViewerKey(TBrowser* browser, int32_t key)
{
    auto* viewer = browser ? static_cast<TPDFUtil*>(browser->fPDFViewer) : nullptr;
    if (!viewer)
        return 0;
    // On the first or last page the key is still the viewer's: the page
    // below it must not scroll instead.
    switch (key) {
    case plat::vk::Prior: (void)TPDFUtil_GoPage(viewer, -1); return 1;
    case plat::vk::Next: (void)TPDFUtil_GoPage(viewer, 1); return 1;
    default: return 0;
    }
}

void OperatorGlue_NotifyFocusPane(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    COperatorState& state = OperatorGlue_Get()->fState;
    state.fFocusPane = pane;
    // A repeated notice for the same pane counts too.
    ++state.fFocusNotices;
}

TBrowserPane* OperatorGlue_LastFocusPane() { return OperatorGlue_Get()->fState.fFocusPane; }
int32_t OperatorGlue_FocusNoticeCount() { return OperatorGlue_Get()->fState.fFocusNotices; }
