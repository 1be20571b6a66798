// Widget toolkit: pane framesets: a pane that holds a frameset's frames, shares its space among them and their borders,
// and paints them.
//
// The pane keeps its own copy of the schema. Its children from fFrameStart
// on are the columns × rows frames row after row, then the columns − 1
// vertical borders, then the rows − 1 horizontal ones. The frames belong to
// the browser core (they are only listed here); the borders and the schema
// copy belong to the pane.
#include <cstring>
#include <initializer_list>

#include "tova/libplate/plcompo.h"
#include "tova/libplate/plcontext.h"
#include "tova/libplate/plpane.h"
#include "tova/libplate/plpws.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_frameset.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"

namespace {

constexpr uint32_t kMemoryFrom_Pane = TOVA_MEMFROM_TIDE_WND;

// The defaults, a nil schema and a start of -1, stand for "no frameset". The two values are read
// and written as a pair, so a reset is just storing a default FrameSetPlace.
struct FrameSetPlace {
    tova_handle fSchema = tova_handle_nil;
    int32_t fStart = -1;
};

// Copies both values out under the plate lock and lets the lock go on return, so callers can list
// children, lay out and paint without holding it. A plate without a pane record reads as having no
// frameset.
FrameSetPlace PlaceOf(TPLPlate self)
{
    TPLLockedPlate p(self);
    const auto* pane = p.Ext<TPLPaneRec>();
    return pane ? FrameSetPlace{pane->fFrameSetSchema, pane->fFrameStart} : FrameSetPlace{};
}

void SetPlace(TPLPlate self, const FrameSetPlace& place)
{
    TPLLockedPlate p(self);
    if (auto* pane = p.Ext<TPLPaneRec>()) {
        pane->fFrameSetSchema = place.fSchema;
        pane->fFrameStart = place.fStart;
    }
}

// The schema and its entries are copied as one flat block of the size the schema itself reports.
// Nil comes back both for a size of zero or less and when the allocation fails; otherwise the
// caller owns the handle and has to free it.
tova_handle TPLPane_CopySchema(const TFrameSetSchema* schema)
{
    const int32_t size = TFrameSetSchema_StructSize(schema);
    if (size <= 0)
        return tova_handle_nil;
    TovaMemoryFromScope from(kMemoryFrom_Pane);
    const tova_handle copy = tova_std_handle_alloc(size);
    if (!copy)
        return tova_handle_nil;
    std::memcpy(tova_std_handle_lock(copy), schema, size_t(size));
    tova_std_handle_unlock(copy);
    return copy;
}

// A border plate of the pane, listed as child and as chrome; nil when it
// cannot be made or listed (nothing of it stays).
TPLPlate TPLPane_NewBorder(TPLPlate self, bool vertical)
{
    TPL* pl = TPLPlate_GetPL(self);
    const TPLPlate border = pl ? TPLPlate_New(pl, PLATE_CLASSID_BORDER) : kPLPlate_Nil;
    if (!border)
        return kPLPlate_Nil;
    // Zeroed first, so the orientation is the only attribute that can be non-zero.
    TPWSControlInfo info;
    std::memset(&info, 0, sizeof(info));
    info.fVertical = vertical ? 1 : 0;
    (void)TPLPlate_SetAttributes(border, &info);
    TPLPlate_SetParent(border, self);
    TPLPlate_SetPix(border, tova_pix_nil);
    if (!TPLPane_AddChild(self, border)) {
        TPLPlate_Delete(border);
        return kPLPlate_Nil;
    }
    // The border is already a child at this point, so a failure here has to unlist it before
    // deleting it; otherwise the child list would keep a deleted plate.
    if (!TPLPane_AddChrome(self, border)) {
        TPLPane_RemoveChild(self, border);
        TPLPlate_Delete(border);
        return kPLPlate_Nil;
    }
    return border;
}

// Takes the pane's children from `start` on out again: frames are only
// unlisted, borders also destroyed.
void TPLPane_DeleteChrome(TPLPlate self, int32_t start)
{
    // Removes at the same index each time because the list closes up behind it: with start 2 and
    // five children, index 2 is taken out three times. Everything from start on goes, and a
    // negative start does nothing.
    while (start >= 0 && TPLPane_ChildCount(self) > start) {
        const TPLPlate child = TPLPane_ChildAtIndex(self, start);
        TPLPane_RemoveChild(self, child);
        // The class decides ownership: a border was made by TPLPane_NewBorder and is destroyed
        // here, while a frame fails the test and lives on. The test has to come before the delete,
        // since it reads the plate.
        if (TPLPlate_IsClassId(child, PLATE_CLASSID_BORDER)) {
            TPLPane_RemoveChrome(self, child);
            TPLPlate_Delete(child);
        }
    }
}

void TPLPane_SetBorderAttributes(TPLPlate border, uint32_t color, bool frameBorder, bool noResize, int32_t index)
{
    TPWSAttribute attribute{PWS_ATTR_BORDER_COLOR, {intptr_t(color)}};
    (void)TPLPlate_SetProperty(border, &attribute);
    attribute = TPWSAttribute{PWS_ATTR_BORDER_FRAMEBORDER, {frameBorder ? 1 : 0}};
    (void)TPLPlate_SetProperty(border, &attribute);
    attribute = TPWSAttribute{PWS_ATTR_BORDER_NORESIZE, {noResize ? 1 : 0}};
    (void)TPLPlate_SetProperty(border, &attribute);
    TPLBorder_SetIndex(border, index);
}

// Places the borders of one axis: each after its entry's pixel size, across the pane.
void PlaceBorders(TPLPlate self, const TFrameSetSchema* schema, int32_t first, bool vertical)
{
    // The entries are one array, columns first and then rows, so the row entries begin at index
    // fCols.
    const TFrameSetSchemaEntry* entries =
        TFrameSetSchema_Entries(const_cast<TFrameSetSchema*>(schema)) + (vertical ? 0 : schema->fCols);
    const int32_t count = vertical ? schema->fCols : schema->fRows;
    TRect bounds;
    TPLPlate_GetBounds(self, &bounds);
    // Border positions are pane-local and so start at 0, unlike the frames, which are placed in
    // root coordinates. Columns of 100, 90 and 100 with a border of 5 put the two vertical borders
    // at 100 and 195.
    int32_t at = 0;
    for (int32_t i = 0; i + 1 < count; ++i) {
        at = TFrameSetSchema_Advance(at, entries[i].fSize, 0);
        if (schema->fBorder <= 0)
            continue;
        const TPLPlate border = TPLPane_ChildAtIndex(self, first + i);
        TOVA_ASSERT_MSG(border, "pix");
        if (!border)
            continue;
        const TRect place = vertical ? TRect{at, 0, schema->fBorder, bounds.fHeight}
                                     : TRect{0, at, bounds.fWidth, schema->fBorder};
        TPLPlate_SetBounds(border, &place);
        // A border lies between entries i and i + 1. It takes its colour from the first, but a
        // frame border or a resize ban asked for by either neighbour is enough to set it.
        TPLPane_SetBorderAttributes(border, uint32_t(entries[i].fBorderColor),
                                    entries[i].fFrameBorder || entries[i + 1].fFrameBorder,
                                    entries[i].fNoResize || entries[i + 1].fNoResize, i);
        TPLPlate_Show(border, tova_true);
        TPLPane_AddInvalRect(self, PLATE_INVAL_PLATE, border, &place);
        at = TFrameSetSchema_Advance(at, 0, schema->fBorder);
    }
}

}  // namespace

tova_bool TPLPane_SetFrameSet(TPLPlate self, const TFrameSetSchema* schema, const TPLPlate* frames, int32_t count)
{
    if (!schema)
        return tova_false;
    // The old frameset goes first, so a failure further down leaves the pane with none. It also
    // frees the pane's stored schema, so the schema passed in must not be that copy.
    TPLPane_ClearFrameSet(self);
    const tova_handle copy = TPLPane_CopySchema(schema);
    if (!copy)
        return tova_false;
    const int32_t start = TPLPane_ChildCount(self);
    bool ok = true;
    const int32_t cells = schema->fCols * schema->fRows;
    for (int32_t i = 0; i < cells && ok; ++i) {
        // A frame array shorter than the grid counts as a missing frame: a 2 × 2 schema with count
        // 3 fails at i = 3. Frames beyond the grid are ignored.
        const TPLPlate frame = i < count ? frames[i] : kPLPlate_Nil;
        TOVA_ASSERT_MSG(!frame || (TPLPlate_IsClassId(frame, PLATE_CLASSID_PANE) && !TPLPlate_IsNative(frame)),
                        "a frame is a pane of the toolkit without a window of its own");
        if (!frame) {
            ok = false;
            break;
        }
        ok = TPLPane_AddChild(self, frame) != tova_pix_nil;
        if (ok) {
            TPLPlate_SetParent(frame, self);
            TPLPlate_Show(frame, tova_true);
        }
    }
    // Vertical borders must be listed before horizontal ones, because the layout finds them by
    // index. For 3 columns and 2 rows the frames take start to start + 5, the vertical borders
    // start + 6 and start + 7, the horizontal one start + 8.
    for (const bool vertical : {true, false}) {
        const int32_t borders = (vertical ? schema->fCols : schema->fRows) - 1;
        for (int32_t i = 0; i < borders && ok; ++i)
            ok = TPLPane_NewBorder(self, vertical) != kPLPlate_Nil;
    }
    // The place is not stored in the pane yet, so TPLPane_ClearFrameSet could not find these
    // children or the copy; both are undone here from the local values.
    if (!ok) {
        TPLPane_DeleteChrome(self, start);
        tova_std_handle_free(copy);
        return tova_false;
    }
    SetPlace(self, FrameSetPlace{copy, start});
    TPLPane_UpdateVisibleRects(self);
    return tova_true;
}

void TPLPane_ClearFrameSet(TPLPlate self)
{
    const FrameSetPlace place = PlaceOf(self);
    if (place.fStart >= 0)
        TPLPane_DeleteChrome(self, place.fStart);
    if (place.fSchema)
        tova_std_handle_free(place.fSchema);
    // Resetting the pair keeps a second call from freeing the same handle again or removing
    // children listed later.
    SetPlace(self, FrameSetPlace{});
}

// Works down the tree: each frame is given its bounds and then laid out by the same function, so
// nested framesets finish, including their update, before the outer pane's own update. A pane
// other than the root first passes its new size to the browser, or is cleared when it has neither
// page content nor a frameset.
void TPLPane_LayoutFrameSet(TPLPlate self, int32_t width, int32_t height)
{
    auto* browserPane = static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(self));
    if (!TPLPane_IsRoot(self)) {
        if (browserPane && (browserPane->fPageContent || TPLPane_IsFrameSet(self)))
            TBrowser_PaneResize(TBrowserPane_Browser(browserPane), browserPane);
        else
            TPLPane_Clear(self);
    }
    const FrameSetPlace place = PlaceOf(self);
    if (place.fSchema) {
        // The schema stays where it is while the frames are laid out in turn.
        auto* schema = static_cast<TFrameSetSchema*>(tova_std_handle_lock(place.fSchema));
        int32_t vw = -1, vh = -1;
        PWS_GetVirtualSize(self, &vw, &vh);
        if (vw < 0)
            vw = width;
        if (vh < 0)
            vh = height;
        // Has to run before the borders and frames are placed, since both read the pixel sizes
        // from the entries of this locked copy.
        TFrameSetSchema_ToPixelSizeX(schema, width, height, vw, vh);
        const int32_t cells = schema->fCols * schema->fRows;
        PlaceBorders(self, schema, place.fStart + cells, true);
        PlaceBorders(self, schema, place.fStart + cells + schema->fCols - 1, false);
        const TFrameSetSchemaEntry* entries = TFrameSetSchema_Entries(schema);
        TRect bounds;
        TPLPlate_GetBounds(self, &bounds);
        // Frames are placed from the pane's own origin, in root coordinates. With the pane at x =
        // 50, columns of 100 and 195 and a border of 5, the frames start at 50 and 155.
        int32_t y = bounds.fY;
        for (int32_t row = 0, k = 0; row < schema->fRows; ++row) {
            const TFrameSetSchemaEntry& r = entries[schema->fCols + row];
            int32_t x = bounds.fX;
            for (int32_t col = 0; col < schema->fCols; ++col, ++k) {
                const TFrameSetSchemaEntry& c = entries[col];
                const TPLPlate frame = TPLPane_ChildAtIndex(self, place.fStart + k);
                TOVA_ASSERT_MSG(frame, "pix");
                auto* framePane = frame ? static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(frame)) : nullptr;
                // A frame whose pane waits to be taken up again keeps its place.
                const bool waiting = framePane && framePane->fWindow && (framePane->fPage.fFlags & TOVA_PANE_WAITING_REUSE);
                if (frame && !waiting) {
                    const TRect at{x, y, c.fSize, r.fSize};
                    // The bounds and virtual size must be set before the recursive call, which
                    // reads both to place the frame's own frames.
                    TPLPlate_SetBounds(frame, &at);
                    TPLPane_UpdateVisibleRects(frame);
                    TPLPane_SetVirtualSize(frame, c.fVirtualSize, r.fVirtualSize);
                    TPLPane_LayoutFrameSet(frame, c.fSize, r.fSize);
                }
                // Advances for a skipped frame too, so the frames after it still land in their own
                // columns.
                x = TFrameSetSchema_Advance(x, c.fSize, schema->fBorder);
            }
            y = TFrameSetSchema_Advance(y, r.fSize, schema->fBorder);
        }
        tova_std_handle_unlock(place.fSchema);
    } else if (TPLPane_IsFrameSet(self)) {
        TPLPane_Clear(self);
    }
    TPLPane_Update(self);
}

void TPLPane_PaintFrameSet(TPLPlate self, void* dc, const TRect* rect)
{
    PWS_FillRect(self, dc, rect, 0xFFFFFF);
    auto* browserPane = static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(self));
    const FrameSetPlace place = PlaceOf(self);
    if (!place.fSchema && browserPane && (TBrowserPane_Flags(browserPane) & (TOVA_PANE_FRAMESET | TOVA_PANE_FRAMESET_NEST)))
        return;
    if (!place.fSchema)
        return;
    // Marks the borders under the rectangle first, so that the TPLPane_DrawChrome call at the end
    // finds them due for drawing over the freshly painted frames.
    TPLPane_MarkChromeDirty(self, rect);
    // Frame bounds are in root coordinates, so the rectangle is converted before intersecting.
    // With the pane at x = 50, a span of 0 to 200 becomes 50 to 250; a frame at 155 overlaps it
    // from 155 to 250, which is 0 to 95 in that frame.
    TRect root = *rect;
    TPLPane_RectToParent(self, &root);
    int32_t cells = 0;
    {
        // Locked only to read the grid size, so the schema is not held while the browser paints.
        const auto* schema = static_cast<const TFrameSetSchema*>(tova_std_handle_lock(place.fSchema));
        cells = schema->fCols * schema->fRows;
        tova_std_handle_unlock(place.fSchema);
    }
    for (int32_t k = 0; k < cells; ++k) {
        const TPLPlate frame = TPLPane_ChildAtIndex(self, place.fStart + k);
        TRect bounds, overlap;
        if (!frame)
            continue;
        TPLPlate_GetBounds(frame, &bounds);
        if (!TRect_IntersectRect(&bounds, &root, &overlap))
            continue;
        TPLPane_RectToLocal(frame, &overlap);
        auto* framePane = static_cast<TBrowserPane*>(TPLPane_GetBrowserPane(frame));
        TRect part;
        // A frame with its own schema paints itself recursively, its borders included. Any other
        // is painted by the browser, and only when it has a browser pane and part of the overlap
        // is drawable.
        if (PlaceOf(frame).fSchema)
            TPLPane_PaintFrameSet(frame, dc, &overlap);
        else if (framePane && TPLPane_GetDrawableRect(frame, &overlap, &part))
            TBrowser_PanePaint(TBrowserPane_Browser(framePane), framePane, dc, &part);
    }
    TPLPane_DrawChrome(self, dc);
}

void TPLPane_MarkChromeDirty(TPLPlate self, const TRect* rect)
{
    TRect area;
    if (!TPLPane_GetVisiblePart(self, &area))
        return;
    const FrameSetPlace place = PlaceOf(self);
    // Without a frameset the loop starts at the child count and so runs zero times, leaving only
    // the scroll bars to mark.
    for (int32_t i = place.fStart < 0 ? TPLPane_ChildCount(self) : place.fStart; i < TPLPane_ChildCount(self); ++i) {
        const TPLPlate chrome = TPLPane_ChildAtIndex(self, i);
        if (!TPLPlate_IsClassId(chrome, PLATE_CLASSID_BORDER) || !TPLPlate_IsShow(chrome))
            continue;
        TRect bounds, dirty;
        TPLPlate_GetBounds(chrome, &bounds);
        if (!TRect_IntersectRect(&bounds, &area, &dirty) || !TRect_IntersectRect(&dirty, rect, &dirty))
            continue;
        // The border's bounds, the visible part and the rectangle are all pane-local; only the
        // final overlap is converted before it is recorded on the border.
        TPLPane_RectToParent(self, &dirty);
        TPLPlate_AddInvalRect(chrome, &dirty);
        TPLPlate_SetInvalid(chrome, tova_true);
    }
    // Shown scroll bars are marked whole, whether or not the rectangle touches them.
    for (const tova_bool vertical : {tova_true, tova_false}) {
        const TPLPlate bar = TPLPane_GetScrollBar(self, vertical);
        if (bar && TPLPlate_IsShow(bar))
            TPLPlate_SetInvalid(bar, tova_true);
    }
}
