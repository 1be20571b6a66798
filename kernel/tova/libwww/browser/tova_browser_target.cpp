// Browser windows: target names.
#include "tova/libwww/browser/tova_browser_target.h"

#include <cstring>

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

// Names panes and resolves target names to panes. A lookup first climbs from the given pane to a
// base pane, then handles the reserved names, then searches depth first below the base's parent
// frame, and last goes through each window of the ring. A null result means that no pane stands
// for the name.
constexpr uint32_t kPlainSettings = 0x2000000u;
constexpr uint32_t kHasInlineFrames = 0x20u;

// A pane without a name matches nothing, not even an empty name.
bool HasName(const TBrowserPane* pane, const char* name, int32_t length)
{
    return pane->fNameStr && TFixedString_IsEqualSS(pane->fNameStr, name, length);
}

// The first pane of the subtree (the top itself only when asked) with the name, depth first.
TBrowserPane* FindBelow(TBrowserPane* top, bool withTop, const char* name, int32_t length)
{
    if (withTop && HasName(top, name, length))
        return top;
    // A child's whole subtree is searched before its next sibling, so a deep match in the first
    // child wins over the second child itself.
    for (TBrowserPane* child = top->fFirstChild; child; child = child->fNextSibling) {
        if (TBrowserPane* found = FindBelow(child, true, name, length))
            return found;
    }
    return nullptr;
}

}  // namespace

tova_bool TBrowserPane_SetName(TBrowserPane* pane, const char* name)
{
    TFixedString made = tova_handle_nil;
    if (name) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
        // The new string is made before the old one is deleted, so a failure leaves the pane's old
        // name in place.
        made = FixedString_NewCS(name);
        if (!made)
            return tova_false;
    }
    if (pane->fNameStr)
        (void)TFixedString_Delete(pane->fNameStr);
    pane->fNameStr = made;
    return tova_true;
}

TBrowserPane* TBrowserPane_ParentFrame(TBrowserPane* pane)
{
    TBrowserPane* up = pane->fPage.fParent;
    if (!up)
        return pane;
    // A nested frameset's pane holds frames but no page: its frames belong
    // to the page of the frameset it is nested in.
    auto holdsPage = [](const TBrowserPane* p) {
        return (p->fPage.fFlags & (TOVA_PANE_FRAMESET | kHasInlineFrames)) && !(p->fPage.fFlags & TOVA_PANE_FRAMESET_NEST);
    };
    // The climb ends at the topmost pane even if that one holds no frames, so the result is never
    // null.
    while (up->fPage.fParent && !holdsPage(up))
        up = up->fPage.fParent;
    return up;
}

TBrowserPane* TBrowserWindow_FindTargetPane(TBrowserWindow* window, TBrowserPane* pane, const char* name)
{
    if (!window)
        return nullptr;
    TBrowserPane* root = &window->fRootPane;
    TBrowserPane* base = pane ? pane : root;
    // Panes with either flag do not stand for themselves as targets; the nearest ancestor without
    // them does.
    while (base->fPage.fFlags & (TOVA_PANE_FRAMESET_NEST | kPlainSettings)) {
        if (!base->fPage.fParent) {
            tovaDebugAssertFailPeer("base != tova_nil", __FILE__, __LINE__, nullptr, nullptr);
            base = pane;
            break;
        }
        base = base->fPage.fParent;
    }
    // A missing or empty name means the base pane, as "_self" does.
    if (!name || !*name)
        return base;
    TBrowserPane* parentFrame = TBrowserPane_ParentFrame(base);
    if (std::strcmp(name, "_self") == 0)
        return base;
    if (std::strcmp(name, "_top") == 0)
        return root;
    if (std::strcmp(name, "_parent") == 0)
        return parentFrame;
    if (std::strcmp(name, "_blank") == 0)
        return nullptr;
    const int32_t length = int32_t(std::strlen(name));
    // The parent frame itself is left out here; the pass over the windows below starts at each
    // root and can still find it.
    if (TBrowserPane* found = FindBelow(parentFrame, false, name, length))
        return found;
    // Then the ring of the window's class, from this window on.
    TBrowserWindow* w = window;
    do {
        if (TBrowserPane* found = FindBelow(&w->fRootPane, true, name, length))
            return found;
        w = w->fNext;
    } while (w && w != window);
    return nullptr;
}
