// Widget toolkit: pane framesets, the least form: a pane holds its frames and marks its chrome.
//
// The frames of a frameset are children of the pane from fFrameStart on.
// Sharing the pane among them by the schema and laying out the borders
// between them belong to the framesets' own issue; until then a frameset
// pane keeps its frames where the browser core puts them.
#include <cstring>
#include <initializer_list>

#include "tova/libplate/plpane.h"
#include "tova/libtova/tank/tova_memory.h"

tova_bool TPLPane_SetFrameSet(TPLPlate self, const TFrameSetSchema*, const TPLPlate* frames, int32_t count)
{
    TPLPane_ClearFrameSet(self);
    const int32_t start = TPLPane_ChildCount(self);
    TovaMemoryFromScope from(TOVA_MEMFROM_TIDE_WND);
    const tova_handle marker = tova_std_handle_zeroalloc(1);
    if (!marker)
        return tova_false;
    for (int32_t i = 0; i < count; ++i) {
        if (!TPLPane_AddChild(self, frames[i])) {
            for (int32_t j = 0; j < i; ++j)
                TPLPane_RemoveChild(self, frames[j]);
            tova_std_handle_free(marker);
            return tova_false;
        }
        TPLPlate_SetParent(frames[i], self);
    }
    {
        TPLLockedPlate p(self);
        auto* pane = p.Ext<TPLPaneRec>();
        pane->fFrameSetSchema = marker;
        pane->fFrameStart = start;
    }
    TPLPane_UpdateVisibleRects(self);
    return tova_true;
}

void TPLPane_ClearFrameSet(TPLPlate self)
{
    tova_handle marker = tova_handle_nil;
    int32_t start = -1;
    {
        TPLLockedPlate p(self);
        auto* pane = p.Ext<TPLPaneRec>();
        if (!pane)
            return;
        marker = pane->fFrameSetSchema;
        start = pane->fFrameStart;
        pane->fFrameSetSchema = tova_handle_nil;
        pane->fFrameStart = -1;
    }
    if (start >= 0) {
        while (TPLPane_ChildCount(self) > start)
            TPLPane_RemoveChild(self, TPLPane_ChildAtIndex(self, start));
    }
    if (marker)
        tova_std_handle_free(marker);
}

void TPLPane_LayoutFrameSet(TPLPlate self, int32_t, int32_t) { TPLPane_UpdateVisibleRects(self); }

void TPLPane_PaintFrameSet(TPLPlate, void*) {}

void TPLPane_MarkChromeDirty(TPLPlate self)
{
    for (const tova_bool vertical : {tova_true, tova_false}) {
        const TPLPlate bar = TPLPane_GetScrollBar(self, vertical);
        if (bar && TPLPlate_IsShow(bar))
            TPLPlate_SetInvalid(bar, tova_true);
    }
}
