#include "tova/libwww/browser/tova_browser_selection.h"
#include "tova/libwww/browser/tova_browser_display.h"

#include "tova/libwww/browser/tova_browser_standin.h"

namespace tova2 {

namespace {

tova_bool IsEmpty(int32_t start, int32_t end) { return start < 0 || start == end; }

// The position under a corner: the layout's alternative when the point hits no text.
int32_t CornerPosition(TPageLayout* layout, int32_t x, int32_t y)
{
    if (!layout->fHitTest)
        return -1;
    int32_t alternative = -1;
    const int32_t position = layout->fHitTest(layout, x, y, &alternative);
    return position >= 0 ? position : alternative;
}

}  // namespace

int32_t TPageLayout_SetSelection(TPageLayout* layout, TPageSelection range, tova_bool repaint)
{
    layout->fState &= ~TPAGELAYOUT_STATE_EXTENDING;
    if (IsEmpty(layout->fSelStart, layout->fSelEnd) && IsEmpty(range.fStart, range.fEnd))
        return 0;
    if (layout->fSelStart == range.fStart && layout->fSelEnd == range.fEnd)
        return 0;
    layout->fSelStart = range.fStart;
    layout->fSelEnd = range.fEnd;
    // The page's drawing and search read the pair off the layout tree.
    layout->fEditor.fSelectAnchor = range.fStart;
    layout->fEditor.fSelectFocus = range.fEnd;
    layout->fEditor.fEditorFlag &= ~TOVA_EDITOR_FLAG_FOUND;
    if (!repaint || !layout->fPane)
        return 0;
    TBrowserPane* pane = layout->fPane;
    TRect visible;
    TBrowserPane_VisibleRect(pane, &visible);
    TBrowserPane_InvalidateVisible(pane, &visible);
    return TBrowserPane_RepaintNow(pane);
}

int32_t TPageLayout_ClearSelection(TPageLayout* layout, tova_bool repaint)
{
    return TPageLayout_SetSelection(layout, TPageSelection{-1, layout->fSelEnd}, repaint);
}

int32_t TPageLayout_SelectAll(TPageLayout* layout, tova_bool repaint)
{
    if (!layout->fHasDocument)
        return 0;
    return TPageLayout_SetSelection(layout, TPageSelection{0, layout->fTextLength}, repaint);
}

int32_t TPageLayout_SelectByRect(TPageLayout* layout, const TRect* rect, tova_bool repaint)
{
    if (layout->fPane && layout->fPane->fWindow)
        TBrowserWindow_SetSelectionPane(layout->fPane->fWindow, layout->fPane);
    const int32_t start = CornerPosition(layout, rect->fX, rect->fY);
    if (start < 0)
        return 0;
    const int32_t end = CornerPosition(layout, rect->fX + rect->fWidth, rect->fY + rect->fHeight);
    if (end < 0)
        return 0;
    return TPageLayout_SetSelection(layout, TPageSelection{start, end}, repaint);
}

}  // namespace tova2
