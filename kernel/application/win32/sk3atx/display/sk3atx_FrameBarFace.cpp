/*
 * Paints a bar directly into a window through a context made for this one call: a full fill of the
 * client area first, then up to four one-pixel lines over it.
 */
#include "application/win32/sk3atx/display/sk3atx_FrameBarFace.h"

#include "platform/gfx/gfx.h"
#include "platform/loop/window.h"

namespace {

// GDI's colour form 0x02BBGGRR of an entry colour.
uint32_t Gdi(uint32_t rgb) { return 0x02000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

}  // namespace

void FrameBarFace_Paint(plat::WindowHandle window, bool vertical, uint32_t rgb, bool edges)
{
    plat::gfx::DrawContext* dc = plat::gfx::ContextNewForWindow(window);
    if (!dc)
        return;
    const plat::Rect c = plat::WindowClientRect(window);
    const int32_t w = c.width(), h = c.height();
    plat::gfx::FillRect(*dc, {0, 0, w, h}, Gdi(rgb));
    if (edges) {
        const uint32_t lines[4] = {0x02C0C0C0, 0x02FFFFFF, 0x02808080, 0x02000000};
        const int32_t extent = vertical ? w : h;
        const int32_t at[4] = {0, 1, extent - 2, extent - 1};
        for (int32_t i = 0; i < 4; ++i) {
            // A thin bar keeps the lines that fit: with extent 1 the positions are 0, 1, -1 and 0,
            // so only the first and last are drawn, and black ends on top.
            if (at[i] < 0 || at[i] >= extent)
                continue;
            const plat::Rect line = vertical ? plat::Rect{at[i], 0, at[i] + 1, h} : plat::Rect{0, at[i], w, at[i] + 1};
            plat::gfx::FillRect(*dc, line, lines[i]);
        }
    }
    plat::gfx::ContextDelete(dc);
}
