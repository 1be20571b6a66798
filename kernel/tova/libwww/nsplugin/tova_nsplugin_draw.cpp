// Plug-in host: the placeholder an embed shows in place of what its plug-in
// cannot show (or when no plug-in serves its type).
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

namespace {

constexpr int32_t kIconSide = 16;
constexpr int32_t kIconInset = 5;

struct Painter {
    TNSPluginFillProc fFill;
    void* fData;
    const TRect& fClip;
    void operator()(TRect rect, uint32_t colour) const
    {
        const TRect& clip = fClip;
        const int32_t left = rect.fX > clip.fX ? rect.fX : clip.fX;
        const int32_t top = rect.fY > clip.fY ? rect.fY : clip.fY;
        const int32_t right =
            rect.fX + rect.fWidth < clip.fX + clip.fWidth ? rect.fX + rect.fWidth : clip.fX + clip.fWidth;
        const int32_t bottom =
            rect.fY + rect.fHeight < clip.fY + clip.fHeight ? rect.fY + rect.fHeight : clip.fY + clip.fHeight;
        if (right <= left || bottom <= top) return;
        rect = TRect{left, top, right - left, bottom - top};
        fFill(fData, &rect, colour);
    }
};

struct PaneTarget {
    TBrowserPane* fPane;
    void* fDC;
};

void PaneFill(void* data, const TRect* rect, uint32_t colour)
{
    const auto* target = static_cast<const PaneTarget*>(data);
    TBrowserPane_FillRect(target->fPane, target->fDC, rect, colour);
}

// The built-in plug-in icons: a grey tile marked by what went wrong, drawn
// `side` pixels wide (each of the 16 cells of a row as wide as it falls).
void DrawIcon(const Painter& fill, int32_t x, int32_t y, int32_t icon, int32_t side)
{
    const auto cell = [&](int32_t left, int32_t top, int32_t width, int32_t height, uint32_t colour) {
        const auto at = [side](int32_t v) { return v * side / kIconSide; };
        fill(TRect{x + at(left), y + at(top), at(left + width) - at(left), at(top + height) - at(top)}, colour);
    };
    cell(0, 0, kIconSide, kIconSide, 0x404040);
    cell(1, 1, kIconSide - 2, kIconSide - 2, 0xE0E0E0);
    switch (icon) {
    case 1:  // failed: a red cross
        for (int32_t i = 3; i < kIconSide - 3; ++i) {
            cell(i, i, 1, 1, 0xC00000);
            cell(kIconSide - 1 - i, i, 1, 1, 0xC00000);
        }
        break;
    case 2:  // nothing to show: a blue square
        cell(5, 5, 6, 6, 0x2040C0);
        break;
    default:  // not allowed here: a red bar
        cell(3, 7, kIconSide - 6, 2, 0xC00000);
        break;
    }
}

void DrawPlaceholder(const Painter& fill, const TRect& b, const TRect& clip, uint32_t background, int32_t icon,
                     int32_t side)
{
    fill(b, background & 0xFFFFFF);
    fill(TRect{b.fX, b.fY, b.fWidth, 1}, 0x808080);
    fill(TRect{b.fX, b.fY, 1, b.fHeight}, 0x808080);
    fill(TRect{b.fX + 1, b.fY + b.fHeight - 1, b.fWidth - 1, 1}, 0xC0C0C0);
    fill(TRect{b.fX + b.fWidth - 1, b.fY + 1, 1, b.fHeight - 1}, 0xC0C0C0);
    // An icon wholly above what is repainted is left as it is.
    if (b.fY + kIconInset + side > clip.fY)
        DrawIcon(fill, b.fX + kIconInset, b.fY + kIconInset, icon < 0 || icon > 2 ? 0 : icon, side);
}

}  // namespace

void TNSPlugin_DrawPlaceholderWith(TNSPluginFillProc fill_proc, void* data, const TRect* box, const TRect* clip,
                                   uint32_t background, int32_t icon)
{
    if (!fill_proc || !box || !clip || box->fWidth <= 0 || box->fHeight <= 0) return;
    DrawPlaceholder(Painter{fill_proc, data, *clip}, *box, *clip, background, icon, kIconSide);
}

void TNSPlugin_DrawPlaceholder(TBrowserPane* pane, void* dc, const TRect* box, const TRect* clip, uint32_t background,
                               int32_t icon)
{
    if (!pane || !box || !clip || box->fWidth <= 0 || box->fHeight <= 0) return;
    PaneTarget target{pane, dc};
    // The icon follows the pane's display magnification.
    const int32_t side = TBrowserPane_ScaleByMag(pane, kIconSide);
    DrawPlaceholder(Painter{PaneFill, &target, *clip}, *box, *clip, background, icon, side > 0 ? side : kIconSide);
}
