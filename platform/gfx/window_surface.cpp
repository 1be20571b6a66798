// Window surfaces: one 32-bit surface per top-level window, which a showing back end presents.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/gfx/gfx.h"
#include "platform/loop/display.h"

namespace plat::gfx {

namespace {

// Surfaces by top-level window; child windows have none of their own and draw into their
// top-level's. The mutex guards the map, not the drawing: WindowSurface hands out a plain pointer,
// which holds until WindowSurfacesPrune erases the entry.
struct SurfaceStore {
    std::mutex mutex;
    std::map<WindowHandle, std::unique_ptr<Surface>> surfaces;
};

SurfaceStore& Store()
{
    // Never destroyed: windows may draw while the process exits.
    static SurfaceStore* store = new SurfaceStore;
    return *store;
}

// Climbs to the window without a parent and adds up the left and top of each window passed,
// leaving out the top-level's own. A window at (5, 6) in a panel at (10, 20) of the top-level gets
// the offset (15, 26).
WindowHandle TopLevelOf(WindowHandle window, Point* offset)
{
    Point at{};
    WindowHandle w = window;
    for (;;) {
        const WindowHandle parent = WindowParent(w);
        if (parent == kNoWindow)
            break;
        const Rect r = WindowGetRect(w);
        at.x += r.left;
        at.y += r.top;
        w = parent;
    }
    if (offset)
        *offset = at;
    return w;
}

// A display back end that shows windows reads their pixels here.
bool PixelsOf(WindowHandle topLevel, DisplayPixels& out)
{
    SurfaceStore& store = Store();
    std::lock_guard lock(store.mutex);
    const auto it = store.surfaces.find(topLevel);
    if (it == store.surfaces.end() || !it->second)
        return false;
    const Surface& s = *it->second;
    out = {s.bits(), s.width(), s.height(), s.stride()};
    return true;
}

// The comma expression registers PixelsOf while statics are initialised; the constant exists only
// to make that call happen.
const bool kPixelSourceSet = (DisplaySetPixelSource(&PixelsOf), true);

}  // namespace

Surface* WindowSurface(WindowHandle window)
{
    if (!WindowExists(window))
        return nullptr;
    const WindowHandle top = TopLevelOf(window, nullptr);
    const Rect r = WindowGetRect(top);
    // A window of no width or height still gets a surface of at least 1 by 1.
    const int32_t width = std::max(1, r.width()), height = std::max(1, r.height());
    SurfaceStore& store = Store();
    std::lock_guard lock(store.mutex);
    auto& slot = store.surfaces[top];
    if (!slot) {
        slot = Surface::Create(width, height, 32);
        if (slot) {
            DrawContext dc(slot.get(), Point{}, slot->bounds());
            FillRect(dc, slot->bounds(), 0xFFFFFF);
        }
    } else if (slot->width() != width || slot->height() != height) {
        // The same object is kept and resized, so pointers handed out earlier still point to it.
        // The white fill above is for new surfaces only.
        slot->resize(width, height);
    }
    return slot.get();
}

// The result is in the coordinates of the top-level's surface, so a top-level itself starts at (0,
// 0) wherever it stands on the screen.
Rect WindowSurfaceRect(WindowHandle window)
{
    Point at{};
    TopLevelOf(window, &at);
    const Rect r = WindowGetRect(window);
    return {at.x, at.y, at.x + r.width(), at.y + r.height()};
}

namespace {

bool CoveredBySiblingAbove(WindowHandle window, WindowHandle parent, const Rect& area)
{
    for (const WindowHandle sibling : WindowChildrenTopFirst(parent)) {
        // The list runs from the top down, so nothing after the window itself can lie above it.
        if (sibling == window)
            return false;
        if (!WindowIsShown(sibling) || WindowIsSeeThrough(sibling))
            continue;
        const Rect over = WindowSurfaceRect(sibling);
        // One sibling must cover the whole area. Two that hide half each do not count, and the
        // window may then draw.
        if (over.left <= area.left && over.top <= area.top && over.right >= area.right && over.bottom >= area.bottom)
            return true;
    }
    return false;
}

}  // namespace

std::optional<DrawContext> WindowDrawContext(WindowHandle window)
{
    Surface* surface = WindowSurface(window);
    if (!surface)
        return std::nullopt;
    // A window shows only inside each of its ancestors, and not at all where
    // it or a parent lies wholly under a shown sibling above it (stacked
    // windows, as tabs are: the one beneath must not draw over the one on top).
    Rect area = WindowSurfaceRect(window);
    for (WindowHandle w = window, parent = WindowParent(w); parent != kNoWindow; w = parent, parent = WindowParent(w)) {
        area = Intersect(area, WindowSurfaceRect(parent));
        if (CoveredBySiblingAbove(w, parent, area)) {
            // A hidden window still gets a context, but one with an empty area; nullopt is kept
            // for a window without a surface.
            area = {};
            break;
        }
    }
    return DrawContext(surface, Point{WindowSurfaceRect(window).left, WindowSurfaceRect(window).top}, area);
}

// The caller owns what the New functions return and gives it back through the matching Delete.
Surface* SurfaceNew(const DibHeader& header) { return DibCreate(header).release(); }
void SurfaceDelete(Surface* surface) { delete surface; }
DrawContext* ContextNew() { return new DrawContext; }
DrawContext* ContextNewForWindow(WindowHandle window)
{
    auto dc = WindowDrawContext(window);
    return dc ? new DrawContext(*dc) : nullptr;
}
void ContextDelete(DrawContext* context) { delete context; }

// Also drops the surface of a window that has since gained a parent, as it now draws into another
// top-level's. Pointers to the erased surfaces must not be used afterwards.
void WindowSurfacesPrune()
{
    SurfaceStore& store = Store();
    std::lock_guard lock(store.mutex);
    for (auto it = store.surfaces.begin(); it != store.surfaces.end();) {
        if (!WindowExists(it->first) || WindowParent(it->first) != kNoWindow)
            it = store.surfaces.erase(it);
        else
            ++it;
    }
}

}  // namespace plat::gfx
