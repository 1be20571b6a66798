// Stand-ins of the viewer windows' neighbours (see the header).
#include "tova/libwww/browser/tova_viewer_window_standin.h"

namespace tova2 {

namespace {

// Keeps one process-wide origin word and a small fixed table pairing panes with outlines. The
// browser argument is ignored, so browsers share both. A user content is not read either: the root
// pane gets a newly made content in its place. The table holds bare pointers and owns neither
// panes nor outlines.
uint32_t gContentOrigin = 0x1800;

constexpr int32_t kOutlines = 4;
struct PaneOutline {
    TBrowserPane* fPane;
    TPageOutline* fOutline;
};
PaneOutline gOutlines[kOutlines];

}  // namespace

tova_bool TBrowser_WindowReadUserContent(TBrowser*, TBrowserWindow* window, TUserContent*)
{
    TBrowserPane* root = window ? window->fRootPane : nullptr;
    TContent* content = root ? TContent_New() : nullptr;
    if (!content)
        return tova_false;
    const tova_bool set = TBrowserPane_SetNextContent(root, content);
    // Gives back the reference from TContent_New whether or not the pane took the content.
    TContent_Release(content);
    return set;
}

uint32_t TBrowser_ContentOrigin(const TBrowser*) { return gContentOrigin; }

void TBrowser_StoreContentOrigin(TBrowser*, uint32_t origin) { gContentOrigin = origin; }

TPageOutline* TBrowserPane_DocumentOutline(TBrowserPane* pane)
{
    for (const PaneOutline& entry : gOutlines)
        if (pane && entry.fPane == pane)
            return entry.fOutline;
    return nullptr;
}

void TBrowserPane_StoreDocumentOutline(TBrowserPane* pane, TPageOutline* outline)
{
    // Dropping the old entry first keeps a pane from being listed twice.
    for (PaneOutline& entry : gOutlines)
        if (entry.fPane == pane)
            entry = PaneOutline{};
    if (!outline)
        return;
    for (PaneOutline& entry : gOutlines)
        if (!entry.fPane) {
            entry = PaneOutline{pane, outline};
            return;
        }
}

}  // namespace tova2
