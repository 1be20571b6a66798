// The page depot's focus targets, navigation chains, focus restoring and
// image maps.
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"

#include "kernel/tova/libtova/guibase/tova_polygon.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"
#include "tova/libwww/browser/tova_page_depot_items.h"
#include "tova/libwww/browser/tova_page_layout_neighbours.h"

namespace tova2 {

namespace {

constexpr uint32_t kBlockType = 10;
constexpr uint32_t kImageType = 22;
constexpr int32_t kVisible = 138;
// A box whose type is missing from this list counts as not shown, whatever its visibility;
// TPageDepot_IsFocusTargetShown is the reader.
constexpr uint32_t kShownKinds[] = {6, 19, 21, 22, 23, 24, kBlockType};

// The union of 0x8, 0x20, 0x80, 0x200 and 0x10000, the flag bits that TPageDepot_FocusFrameWidth
// switches on. A new kind needs its bit here as well as a case there, or the mask drops it.
constexpr uint32_t kKindBits = 0x102A8;
// Compared as (flags & kChained) == FOCUSABLE: the target must be focusable, must have a box and
// must not be marked unchained. Testing for a non-zero result instead would let the two excluding
// bits through.
constexpr uint32_t kChained = TOVA_EVENTTARGET_UNCHAINED | TOVA_EVENTTARGET_NO_BOX | TOVA_EVENTTARGET_FOCUSABLE;

// Class feature bits read here.
constexpr uint32_t kFeatureTabIndexOne = 0x4;
// These three bits let a class switch on the frames of FRAME_2, FRAME_3 and FRAME_4 targets;
// FRAME_1 needs no such bit.
constexpr uint32_t kFeatureFrame2 = 0x10;
constexpr uint32_t kFeatureFrame3 = 0x20;
constexpr uint32_t kFeatureFrame4 = 0x40;

// The table and its single procedures may each be missing, so callers test both before a call and
// fall back to a result of their own.
const TDepotLayoutProcs* Layout() { return gTova2DepotLayout; }

// Bit 0x1 puts document order on links 2 and 3 in place of position order, 0x2 sorts positions by
// focus point instead of by rectangle top, and 0x4 builds both orders. Without settings the word
// is 0: position order alone, on links 2 and 3.
uint32_t FocusChainWord() { return gTova2DepotSettings ? gTova2DepotSettings->fFocusChain : 0; }
bool TabOrder() { return gTova2DepotSettings && gTova2DepotSettings->fTabOrder; }

// `which` indexes the class's four focus frame widths, 0 to 3. A depot without a class gets a
// width of 1 for each of them.
int32_t FrameWidth(const TPageDepot* depot, int32_t which)
{
    return depot->fClass ? depot->fClass->fFocusFrameWidths[which] : 1;
}
uint32_t Feature(const TPageDepot* depot) { return depot->fClass ? depot->fClass->fFeature : 0; }

bool IsEventTarget(const TDepotEventTarget& t) { return t.fCommon.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET; }

// The page's event targets in the order they were made.
template <typename Proc>
void ForEachTarget(TPageDepot* depot, Proc proc)
{
    // A page that has made no target has no root yet, and the walk then ends without calling proc.
    if (!depot->fFocusTargetRoot)
        return;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); pix;) {
        // The next handle is taken before proc runs, because proc may change the tree:
        // TPageDepot_MakeAreaTargets removes and inserts siblings in front of the current target.
        // Those changes lie behind the walk, so new areas are not visited in the same pass.
        const tova_pix next = TTree_Next(&depot->fTree, pix);
        // Proc gets a copy of the record. A proc that changes it must write it back with
        // DepotItem_Write, or the change is lost.
        const TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, pix);
        // Entries of another type are skipped without ending the walk; a false result from proc
        // ends it at once.
        if (IsEventTarget(t) && !proc(pix, t))
            return;
        pix = next;
    }
}

// The pane's view in page coordinates moved by dx, dy.
TRect MovedView(TPageDepot* depot, int32_t dx, int32_t dy)
{
    TRect view;
    const TBrowserPane* pane = depot->fPane;
    // The scroll position is the view's top left corner in the page: scrolled to y 300 with dy 50,
    // the view starts at y 350. Nothing is clamped here; TPageDepot_NextTargetInView does that for
    // itself.
    TRect_SetXYWH(&view, pane->fPageLayout.fScrollX + dx, pane->fPageLayout.fScrollY + dy,
                  pane->fDisplay.fVisibleWidth, pane->fDisplay.fVisibleHeight);
    return view;
}

// A list of handles in memory of the kernel's own; none without memory.
struct Handles {
    tova_pix* fItems = nullptr;
    int32_t fCount = 0;
    // The destructor owns the memory, which covers the early return in TPageDepot_BuildFocusChains
    // when only some of the lists were allocated. Pass the struct by reference: a copy would free
    // the same block twice.
    ~Handles() { tova_std_memory_free(fItems); }
};

// A strict "before": two targets with equal keys are not before each other in either direction.
// The stable insertion in TPageDepot_BuildFocusChains depends on that.
bool ChainKeyBefore(const TDepotEventTarget& a, const TDepotEventTarget& b, bool by_focus_point)
{
    const int32_t ay = by_focus_point ? a.fFocusY : a.fBoundRect.fY;
    const int32_t by = by_focus_point ? b.fFocusY : b.fBoundRect.fY;
    // The vertical key decides first; the focus point's x breaks ties in both modes, so targets on
    // one line run from left to right.
    if (ay != by)
        return ay < by;
    return a.fFocusX < b.fFocusX;
}

// Links each handle to the next in the given order (step +1 or -1) on link d; the head.
tova_pix LinkChain(TPageDepot* depot, const Handles& order, int32_t d, bool forward)
{
    const int32_t n = order.fCount;
    for (int32_t i = 0; i < n; ++i) {
        // For handles A, B, C the forward chain is A, B, C with head A, and the backward chain is
        // C, B, A with head C. The last one's link becomes nil, which ends a walk.
        const int32_t at = forward ? i : n - 1 - i;
        const int32_t next = forward ? at + 1 : at - 1;
        // The record is read afresh for every link, since several chains are written one after
        // another into the same fLinks array; a copy kept from before would undo the links of the
        // earlier chains.
        TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, order.fItems[at]);
        t.fLinks[d] = next >= 0 && next < n ? order.fItems[next] : tova_pix_nil;
        DepotItem_Write(depot, order.fItems[at], &t);
    }
    // An empty order gives a nil head.
    return n ? order.fItems[forward ? 0 : n - 1] : tova_pix_nil;
}

// Gives the pane's focus to a target in one of two ways, depending on whether the window's focus
// is in this pane at the moment.
void FocusTarget(TPageDepot* depot, tova_pix target)
{
    TBrowserPane* pane = depot->fPane;
    // With the window's focus here, the window carries out the move itself. Otherwise only the
    // pane's own record changes, so a pane in the background remembers its target without taking
    // the focus from another.
    if (pane->fWindow && pane->fWindow->fFocusedPane == pane) {
        (void)TBrowserWindow_MoveFocusTo(pane->fWindow, pane, int32_t(target), 0, 0, 0);
        return;
    }
    const int32_t old = pane->fFocusedEventTarget;
    pane->fLastFocusedEventTarget = old;
    pane->fFocusedEventTarget = int32_t(target);
    // A pending request for the target just left is dropped, so that a later bounds update does
    // not scroll back to it.
    if (old && pane->fPageLayout.fPendingFocusTarget == old)
        pane->fPageLayout.fPendingFocusTarget = 0;
}

bool AutoFocus(const TPageDepot* depot) { return (depot->fPane->fSettings.fFlagB & TOVA_SETTINGS_AUTO_FOCUS) != 0; }

// Image sizes below 1 count as 1:1.
void ImageSizes(TPageDepot* depot, tova_pix item, int32_t shown[2], int32_t own[2])
{
    // The 1:1 defaults stand when the layout offers no procedure for the sizes.
    shown[0] = shown[1] = own[0] = own[1] = 1;
    if (Layout() && Layout()->fImageSizes)
        Layout()->fImageSizes(depot->fPane, item, shown, own);
    // Both numbers of an axis are reset together, because a ratio with one bad side has no
    // meaning. It also keeps the divisions in ScaleArea and TPageDepot_FindMapArea away from zero.
    for (int32_t i = 0; i < 2; ++i)
        if (shown[i] < 1 || own[i] < 1)
            shown[i] = own[i] = 1;
}

// value · to / from, a non-zero value never 0.
int32_t ScaleArea(int32_t value, int32_t to, int32_t from, bool keep_nonzero)
{
    // The product is formed in 64 bits, since a coordinate times an image size may pass 32 bits.
    // The division cuts towards zero: 3 scaled from 200 to 50 is 150 / 200, so 0.
    const int32_t scaled = int32_t(int64_t(value) * to / from);
    // Widths and heights ask for keep_nonzero: that 0 becomes 1, and -1 for a negative value, so a
    // thin area stays reachable in a shrunken image. Positions pass false, as 0 is a proper
    // position.
    return keep_nonzero && value != 0 && scaled == 0 ? (value < 0 ? -1 : 1) : scaled;
}

// The rectangle around an area in the map's own coordinates, before scaling. It is false for a
// default area, which has no coordinates and whose rectangle the caller supplies, and for a
// polygon of fewer than three points.
bool AreaRect(const TDepotMapArea& a, TRect* out)
{
    const int32_t* c = a.fCoords;
    switch (a.fShape) {
    // The coordinates are two corners, so 10,20,50,80 gives x 10, y 20, width 40, height 60.
    // TPageDepot_AddMapArea has ordered the corners, which keeps both sizes from being negative.
    case TOVA_MAPAREA_RECT: TRect_SetXYWH(out, c[0], c[1], c[2] - c[0], c[3] - c[1]); return true;
    // The coordinates are centre x, centre y and radius: 50,40,10 gives the square at 40,30 with
    // sides of 20.
    case TOVA_MAPAREA_CIRCLE: TRect_SetXYWH(out, c[0] - c[2], c[1] - c[2], 2 * c[2], 2 * c[2]); return true;
    case TOVA_MAPAREA_POLY: {
        TOVA_ASSERT_MSG(a.fCoordsLen % 2 == 0 && a.fCoordsLen >= 6,
                        "(TOVA_POSITIVE_MOD(area->fCoordsLen, 2) == 0) && (area->fCoordsLen >= 6)");
        if (a.fCoordsLen < 6)
            return false;
        // Both extremes start from the first point, not from 0; otherwise a polygon away from the
        // origin would stretch to include it.
        int32_t x1 = c[0], y1 = c[1], x2 = c[0], y2 = c[1];
        for (int32_t i = 2; i + 1 < a.fCoordsLen; i += 2) {
            x1 = c[i] < x1 ? c[i] : x1;
            x2 = c[i] > x2 ? c[i] : x2;
            y1 = c[i + 1] < y1 ? c[i + 1] : y1;
            y2 = c[i + 1] > y2 ? c[i + 1] : y2;
        }
        TRect_SetXYWH(out, x1, y1, x2 - x1, y2 - y1);
        return true;
    }
    default: return false;
    }
}

// Each coordinate is a short integer.
int32_t ReadCoords(const char* text, int32_t length, int32_t* out, int32_t room)
{
    // The bounds -32768 and 32767 are handed to the reader, and `room` limits how many values it
    // may store in `out`.
    return TMapCoords_Read(text, length, out, room, -32768, 32767);
}

// The number of comma-separated values of a polygon's coordinates.
int32_t CommaValues(const char* text, int32_t length)
{
    bool any = false;
    int32_t commas = 0;
    for (int32_t i = 0; text && i < length; ++i) {
        if (text[i] == ',')
            ++commas;
        else if (!TMapCoords_IsSeparator(text[i]))
            any = true;
    }
    // Values are counted by their commas, empty ones included: "1,2,3," counts 4, "5" counts 1,
    // and a text of separators without a comma counts 0. The caller adjusts the count to what a
    // polygon needs.
    return any || commas ? commas + 1 : 0;
}

// Asks the layout which event target belongs to an area's item; nil when the layout cannot tell.
tova_pix AreaTargetOwner(TPageDepot* depot, tova_pix area_item)
{
    return Layout() && Layout()->fEventTargetOf ? Layout()->fEventTargetOf(depot->fPane, area_item) : tova_pix_nil;
}

// Goes from the image's usemap listener to the map anchor of that name. The answer is kept in the
// listener's fValue2, so the search by name is done once per listener that finds its map.
tova_pix MapOfImage(TPageDepot* depot, tova_pix image_target)
{
    const tova_pix usemap =
        TPageDepot_FirstListenerOfType(depot, image_target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP);
    if (!usemap)
        return tova_pix_nil;
    TDepotListener l = TPageDepot_ReadListener(depot, usemap);
    if (l.fValue2)
        return tova_pix(l.fValue2);
    const TFixedString name{uint32_t(l.fValue1)};
    const int32_t length = name ? TFixedString_Length(name) : 0;
    // A map's name is short: it is looked for without an allocation that could fail.
    char text[256];
    // The buffer also needs room for the terminator, so 255 is the longest length looked up; a
    // longer name counts as no map.
    if (!name || length >= int32_t(sizeof text))
        return tova_pix_nil;
    tova_format_fixed_string(text, name);
    // The areas hang under the anchor's own item.
    const tova_pix found = TPageDepot_FindAnchor(depot, text, length, TOVA_DEPOT_ANCHOR_MAP);
    // Only a hit is stored. A map that comes later in the document than its image is therefore
    // still found by a later call.
    if (found) {
        l.fValue2 = intptr_t(found);
        DepotItem_Write(depot, usemap, &l);
    }
    return found;
}

}  // namespace

// ---- Focus targets ----------------------------------------------------------------------------
uintptr_t TPageDepot_TargetElement(TPageDepot* depot, tova_pix target)
{
    TDepotFocusCommon common{};
    // The type is read first through the common head that both kinds of record begin with; it
    // decides which full record may be read from the handle.
    if (!DepotItem_Read(depot, target, &common))
        return 0;
    if (common.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET)
        return TPageDepot_ReadEventTarget(depot, target).fElement;
    TDepotFocusEntry entry;
    if ((common.fType == TOVA_PAGEFOCUSTARGET_TYPE_FOCUSENTRY || common.fType == TOVA_PAGEFOCUSTARGET_TYPE_NPSTREAMENTRY) &&
        DepotItem_Read(depot, target, &entry))
        return entry.fElement;
    // A handle that cannot be read and a record of an unknown type both give 0, so callers must
    // test the result.
    return 0;
}

// The mode picks the field compared with `value`: 0 the item of a focus entry, 1 the item of a
// stream entry, 2 the element of either, 3 the embed of a stream entry. Another mode matches
// nothing. The first match in tree order wins.
tova_pix TPageDepot_FindFocusEntry(TPageDepot* depot, intptr_t value, int32_t mode)
{
    if (!depot->fFocusEntryRoot)
        return tova_pix_nil;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, depot->fFocusEntryRoot); pix;
         pix = TTree_Next(&depot->fTree, pix)) {
        TDepotFocusEntry e;
        // One unreadable entry is passed over and the search goes on behind it.
        if (!DepotItem_Read(depot, pix, &e))
            continue;
        const bool entry = e.fCommon.fType == TOVA_PAGEFOCUSTARGET_TYPE_FOCUSENTRY;
        const bool stream = e.fCommon.fType == TOVA_PAGEFOCUSTARGET_TYPE_NPSTREAMENTRY;
        if ((mode == 0 && entry && intptr_t(e.fItem) == value) || (mode == 1 && stream && intptr_t(e.fItem) == value) ||
            (mode == 2 && (entry || stream) && intptr_t(e.fElement) == value) ||
            (mode == 3 && stream && e.fEmbed == value))
            return pix;
    }
    return tova_pix_nil;
}

tova_pix TPageDepot_FocusEntryItem(TPageDepot* depot, tova_pix entry, int32_t level)
{
    TDepotFocusEntry e;
    if (!DepotItem_Read(depot, entry, &e) || e.fCommon.fType != TOVA_PAGEFOCUSTARGET_TYPE_FOCUSENTRY)
        return tova_pix_nil;
    if (level == 0)
        return e.fItem;
    // Level 0 is the entry's own item. Levels up to 3 are answered by the layout, and a higher one
    // gives nil without asking it.
    return Layout() && Layout()->fEntryItem && level <= 3 ? Layout()->fEntryItem(depot->fPane, e.fItem, level)
                                                          : tova_pix_nil;
}

int32_t TPageDepot_FocusFrameWidth(TPageDepot* depot, const TDepotEventTarget* target)
{
    switch (target->fCommon.fType) {
    case TOVA_PAGEFOCUSTARGET_TYPE_FOCUSENTRY: return FrameWidth(depot, 0);
    case TOVA_PAGEFOCUSTARGET_TYPE_NPSTREAMENTRY: return FrameWidth(depot, 1);
    default: break;
    }
    // The masked bits must equal one case exactly. An area target with flags 0x81 masks to 0x80
    // and takes width 0 of the class, while a target that carries two kind bits, such as 0x28,
    // matches no case and gets no frame.
    switch (target->fEventTargetFlag & kKindBits) {
    // Bit 0x10 lies outside the mask and is tested separately: with it a 0x8 target uses the
    // class's first width, without it the third.
    case 0x8: return FrameWidth(depot, (target->fEventTargetFlag & 0x10) ? 0 : 2);
    case 0x20:
    case 0x80: return FrameWidth(depot, 0);
    case 0x200: return FrameWidth(depot, 3);
    case 0x10000: return FrameWidth(depot, 1);
    default: return 0;
    }
}

namespace {

// The target's rectangle: a scrolling box's from the layout (false when it
// has none), else the one stored.
bool StoredRect(TPageDepot* depot, const TDepotEventTarget& target, TRect* out)
{
    *out = target.fBoundRect;
    // The stored rectangle dates from the last bounds update, which is not enough for a box that
    // scrolls on its own, so the layout is asked for that one each time.
    if (!(target.fEventTargetFlag & TOVA_EVENTTARGET_SCROLLING))
        return true;
    return Layout() && Layout()->fItemBoxRect &&
           Layout()->fItemBoxRect(depot->fPane, target.fLayoutItem,
                                  (target.fEventTargetFlag & TOVA_EVENTTARGET_WHOLE_TREE) != 0, out);
}

// The areas of the map widen the image's rectangle.
void JoinAreas(TPageDepot* depot, const TDepotEventTarget& target, TRect* rect)
{
    ForEachTarget(depot, [&](tova_pix, const TDepotEventTarget& t) {
        // Area targets are matched by layout item, which TPageDepot_MakeAreaTargets sets to the
        // area's item. Several targets may match, for instance when two images use the same map,
        // and all of them are joined.
        if ((t.fEventTargetFlag & TOVA_EVENTTARGET_AREA) && t.fLayoutItem == target.fLayoutItem)
            TRect_UnionRect(rect, &t.fBoundRect, rect);
        return true;
    });
}

// The measured rectangle in the mode's coordinates, and its frame width.
tova_bool Measured(const TPageDepot* depot, TRect rect, int32_t width, int32_t mode, TRect* out_rect,
                   int32_t* out_frame_width)
{
    // Scrolling is taken off only for pane coordinates: page y 350 with the page scrolled to 300
    // becomes 50. The other modes stay in page coordinates. This has to be the last step, as the
    // measuring before it works in page coordinates.
    if (mode == TOVA_TARGETBOUNDS_PANE)
        TRect_Offset(&rect, -depot->fPane->fPageLayout.fScrollX, -depot->fPane->fPageLayout.fScrollY);
    *out_rect = rect;
    // The frame width is optional, and callers that need only the rectangle pass nullptr. Both
    // outputs are left untouched when the bounds functions fail before they get here.
    if (out_frame_width)
        *out_frame_width = width;
    return tova_true;
}

// An image's rectangle less its padding and border, each side by at most
// half the rectangle.
void ShrinkImageRect(TPageDepot* depot, const TDepotEventTarget& target, int32_t border, TRect* rect)
{
    int32_t padding[4] = {0, 0, 0, 0};  // top, right, bottom, left
    const tova_pix image =
        Layout() && Layout()->fImageBox ? Layout()->fImageBox(depot->fPane, target.fLayoutItem, nullptr) : tova_pix_nil;
    // Without an image box or a padding procedure the padding stays 0, and the border alone is
    // taken off.
    if (image && Layout()->fImagePadding)
        Layout()->fImagePadding(depot->fPane, image, padding);
    // Padding 8 and border 1 on a rectangle 10 wide make 9, cut to 5. With both sides held to half
    // the size, opposite insets cannot cross and the width ends at 0 at the lowest; a negative sum
    // counts as 0.
    const auto side = [](int32_t pad, int32_t b, int32_t most) {
        const int32_t n = pad + b;
        return n < 0 ? 0 : (n > most ? most : n);
    };
    const int32_t half_w = rect->fWidth / 2, half_h = rect->fHeight / 2;
    TRect_InsetEdges(rect, side(padding[0], border, half_h), side(padding[1], border, half_w),
                     side(padding[2], border, half_h), side(padding[3], border, half_w));
}

// The largest frame width of a form control's frame classes (mode 2 only).
int32_t ControlFrameWidth(const TPageDepot* depot, uint32_t flags)
{
    const uint32_t feature = Feature(depot);
    int32_t width = 0;
    // Keeps the larger width, and only for a frame that is switched on. With frames 1 and 3 on and
    // widths 2, 5, 3, 1 the result is 3, since the 5 belongs to a frame that is off.
    const auto take = [&](bool on, int32_t which) {
        const int32_t w = FrameWidth(depot, which);
        if (on && w > width)
            width = w;
    };
    take((flags & TOVA_EVENTTARGET_MAP_HAS_AREAS) != 0, 0);
    take((flags & TOVA_EVENTTARGET_FRAME_2) && (feature & kFeatureFrame2), 1);
    take((flags & TOVA_EVENTTARGET_FRAME_3) && (feature & kFeatureFrame3), 2);
    take((flags & TOVA_EVENTTARGET_FRAME_4) && (feature & kFeatureFrame4), 3);
    return width;
}

// The older handsets' bounds: a form control takes the widest frame of its
// enabled classes and keeps its own rectangle, an image loses its padding
// and border in page coordinates, and every framed rectangle grows by its
// border alike.
tova_bool OlderTargetBounds(TPageDepot* depot, const TDepotEventTarget* target, TRect* out_rect,
                            int32_t* out_frame_width, int32_t mode)
{
    const uint32_t flags = target->fEventTargetFlag;
    if (!IsEventTarget(*target) || (flags & TOVA_EVENTTARGET_NO_BOX))
        return tova_false;
    TRect rect;
    if (!StoredRect(depot, *target, &rect))
        return tova_false;
    if (mode == TOVA_TARGETBOUNDS_FRAMED && (flags & TOVA_EVENTTARGET_MAP_HAS_AREAS)) {
        JoinAreas(depot, *target, &rect);
        // An empty union fails here, whereas TPageDepot_TargetBounds goes on with its ordinary
        // measuring in that case.
        if (TRect_IsEmpty(&rect))
            return tova_false;
    }
    int32_t width = 0;
    // A target with neither link flag is framed by its kind. The others keep width 0 unless the
    // framed mode asks for the widest enabled frame.
    if (!(flags & (TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED_LINK))) {
        width = TPageDepot_FocusFrameWidth(depot, target);
        if ((flags & 0x10) && mode != TOVA_TARGETBOUNDS_PANE)
            ShrinkImageRect(depot, *target, width, &rect);
    } else if (mode == TOVA_TARGETBOUNDS_FRAMED) {
        width = ControlFrameWidth(depot, flags);
    }
    if (mode == TOVA_TARGETBOUNDS_FRAMED) {
        // A negative width means that no frame can be drawn, so the framed bounds fail; the other
        // modes still report it to the caller.
        if (width < 0)
            return tova_false;
        // A negative inset grows the rectangle: with width 2, a box at 10,10 of 30 by 20 becomes
        // 8,8 of 34 by 24.
        TRect_Inset(&rect, -width, -width);
    }
    return Measured(depot, rect, width, mode, out_rect, out_frame_width);
}

}  // namespace

// Finds a target's rectangle by trying map areas, then link frames, then the frame of its kind.
// The record is passed in, so a caller may measure a copy that it has not written back. Callers
// must expect false for a target without a box.
tova_bool TPageDepot_TargetBounds(TPageDepot* depot, const TDepotEventTarget* target, TRect* out_rect,
                                  int32_t* out_frame_width, int32_t mode)
{
    if (TPageDepot_OlderRules(depot))
        return OlderTargetBounds(depot, target, out_rect, out_frame_width, mode);
    int32_t width = 0;
    TRect rect;
    const uint32_t flags = target->fEventTargetFlag;
    if (!IsEventTarget(*target) || (flags & TOVA_EVENTTARGET_NO_BOX))
        return tova_false;
    if (!StoredRect(depot, *target, &rect))
        return tova_false;
    // Set once the joined areas have given the rectangle its frame, so that neither branch below
    // adds a second one. When the joined rectangle is empty it stays false and the target is
    // measured like one without areas.
    bool done = false;
    if (mode == TOVA_TARGETBOUNDS_FRAMED && (flags & TOVA_EVENTTARGET_MAP_HAS_AREAS)) {
        JoinAreas(depot, *target, &rect);
        if (!TRect_IsEmpty(&rect)) {
            width = FrameWidth(depot, 0);
            TOVA_ASSERT_MSG(width >= 0, "w >= 0");
            TRect_Inset(&rect, -width, -width);
            done = true;
        }
    }
    if (!done && (flags & (TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED_LINK))) {
        width = 0;
        const uint32_t feature = Feature(depot);
        // The first frame class counts by its flag alone; the other three also need the class
        // feature of the same number.
        const bool framed = (flags & TOVA_EVENTTARGET_FRAME_1) ||
                            ((flags & TOVA_EVENTTARGET_FRAME_2) && (feature & kFeatureFrame2)) ||
                            ((flags & TOVA_EVENTTARGET_FRAME_3) && (feature & kFeatureFrame3)) ||
                            ((flags & TOVA_EVENTTARGET_FRAME_4) && (feature & kFeatureFrame4));
        TRect frame;
        // The layout's frame takes the place of the stored rectangle and is not grown any further,
        // so the reported width stays 0. If the layout has none, the stored rectangle is the
        // result.
        if (mode == TOVA_TARGETBOUNDS_FRAMED && framed && Layout() && Layout()->fFrameRect &&
            Layout()->fFrameRect(depot->fPane, target->fLayoutItem, &frame))
            rect = frame;
    } else if (!done) {
        width = TPageDepot_FocusFrameWidth(depot, target);
        if ((flags & 0x10) && mode != TOVA_TARGETBOUNDS_PANE) {
            // With bit 0x10 the layout measures the image's frame itself and may replace the width
            // too. The rectangle is taken over in the framed mode only; the page mode keeps the
            // stored one and still reports the layout's width.
            const tova_pix image = Layout() && Layout()->fImageBox
                                       ? Layout()->fImageBox(depot->fPane, target->fLayoutItem, nullptr)
                                       : tova_pix_nil;
            TRect frame;
            if (image) {
                TOVA_ASSERT_MSG(!Layout()->fItemTypeID || Layout()->fItemTypeID(depot->fPane, image) == kImageType,
                                "item->uObject.fType->fID == TOVA_EDITOR_TYPEID_IMAGE");
                if (Layout()->fImageFrameRect && Layout()->fImageFrameRect(depot->fPane, image, &frame, &width)) {
                    TOVA_ASSERT_MSG(width >= 0, "*out_border_width >= 0");
                    if (mode == TOVA_TARGETBOUNDS_FRAMED)
                        rect = frame;
                }
            }
        } else if (mode == TOVA_TARGETBOUNDS_FRAMED) {
            // The same rule as for the older bounds: a negative width makes the framed bounds
            // fail.
            if (width < 0)
                return tova_false;
            TRect_Inset(&rect, -width, -width);
        }
    }
    return Measured(depot, rect, width, mode, out_rect, out_frame_width);
}

tova_bool TPageDepot_TargetBoundsPix(TPageDepot* depot, tova_pix handle, TRect* out_rect, int32_t* out_frame_width,
                                     int32_t mode)
{
    TDepotFocusCommon common{};
    // A nil or unreadable handle has no bounds. The common head then decides between the stored
    // event target and a focus entry, which has no rectangle of its own in the record.
    if (!handle || !DepotItem_Read(depot, handle, &common))
        return tova_false;
    if (common.fType == TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET) {
        const TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, handle);
        return TPageDepot_TargetBounds(depot, &t, out_rect, out_frame_width, mode);
    }
    // A focus entry's rectangle is the layout's.
    TDepotFocusEntry entry;
    TRect rect;
    if ((common.fType != TOVA_PAGEFOCUSTARGET_TYPE_FOCUSENTRY && common.fType != TOVA_PAGEFOCUSTARGET_TYPE_NPSTREAMENTRY) ||
        !DepotItem_Read(depot, handle, &entry) || !Layout() || !Layout()->fFocusEntryRect ||
        !Layout()->fFocusEntryRect(depot->fPane, entry.fItem, &rect))
        return tova_false;
    // The class's first width belongs to focus entries and the second to stream entries, the same
    // choice as in TPageDepot_FocusFrameWidth.
    const int32_t width = FrameWidth(depot, common.fType == TOVA_PAGEFOCUSTARGET_TYPE_FOCUSENTRY ? 0 : 1);
    if (mode == TOVA_TARGETBOUNDS_FRAMED)
        TRect_Inset(&rect, -width, -width);
    else if (mode == TOVA_TARGETBOUNDS_PANE)
        TRect_Offset(&rect, -depot->fPane->fPageLayout.fScrollX, -depot->fPane->fPageLayout.fScrollY);
    *out_rect = rect;
    if (out_frame_width)
        *out_frame_width = width;
    return tova_true;
}

tova_bool TPageDepot_IsFocusTargetShown(TPageDepot* depot, const TDepotEventTarget* target)
{
    const TDepotLayoutProcs* layout = Layout();
    // Without these three procedures nothing can be known about the box, and the target counts as
    // not shown. Focus movement then finds no candidate at all.
    if (!layout || !layout->fElementBoxPix || !layout->fItemTypeID || !layout->fVisibility)
        return tova_false;
    // Having a rectangle is not enough: the target's item must have a box of one of the listed
    // types, and that box must be visible.
    const tova_pix box = layout->fElementBoxPix(depot->fPane, target->fLayoutItem);
    if (!box)
        return tova_false;
    const uint32_t type = layout->fItemTypeID(depot->fPane, box);
    for (const uint32_t kind : kShownKinds)
        if (type == kind)
            return layout->fVisibility(depot->fPane, box) == kVisible ? tova_true : tova_false;
    return tova_false;
}

tova_bool TPageDepot_TargetInView(TPageDepot* depot, tova_pix target, int32_t dx, int32_t dy, TRect* out_rect)
{
    const TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, target);
    TRect rect;
    if (!TPageDepot_IsFocusTargetShown(depot, &t) ||
        !TPageDepot_TargetBounds(depot, &t, &rect, nullptr, TOVA_TARGETBOUNDS_PAGE))
        return tova_false;
    // Filled before the test against the view, so a caller gets the page rectangle even when the
    // result is false because the target lies outside. It stays untouched when the target is not
    // shown or has no bounds.
    if (out_rect)
        *out_rect = rect;
    const TRect view = MovedView(depot, dx, dy);
    // A partial overlap with the moved view is enough; the target need not lie in it completely.
    return TRect_IntersectRect(&rect, &view, nullptr);
}

// ---- Rectangles after formatting ----------------------------------------------------------------
namespace {

// Steps 1, 4 and 6 of the update of one focusable target; -2 when the layout would block.
int32_t UpdateOne(TPageDepot* depot, TDepotEventTarget* t, TDepotFocusBoxInfo* info, bool clear_links)
{
    // A full update clears the links because the chains are built again afterwards. A refresh
    // keeps them, as it does not rebuild the chains.
    if (clear_links)
        for (tova_pix& link : t->fLinks)
            link = tova_pix_nil;
    *info = TDepotFocusBoxInfo{};
    // The record is reset first, so its defaults hold when the layout has no such procedure, which
    // counts as success.
    const int32_t err = Layout() && Layout()->fFocusBoxInfo
                            ? Layout()->fFocusBoxInfo(depot->fPane, t->fLayoutItem,
                                                      (t->fEventTargetFlag & TOVA_EVENTTARGET_WHOLE_TREE) != 0, info)
                            : TOVA_E_OK;
    if (err == -2) {
        // The caller has to write the record back after -2 as well, or this flag is lost and the
        // chains would still accept a target without a measured box.
        t->fEventTargetFlag |= TOVA_EVENTTARGET_NO_BOX;
        return err;
    }
    TOVA_ASSERT_MSG(err == TOVA_E_OK, "err == TOVA_E_OK");
    return TOVA_E_OK;
}

void StoreBox(TDepotEventTarget* t, const TDepotFocusBoxInfo& info)
{
    t->fBoundRect = info.fBox;
    // The smallest 32-bit integer is stored as focus x 0 rather than as a real position; kept as
    // it is, it would sort the target before everything else on its line.
    t->fFocusX = info.fFocusX == int32_t(0x80000000u) ? 0 : info.fFocusX;
    t->fFocusY = info.fFocusY;
    // Set or cleared on each update, since a box may start or stop scrolling. StoredRect reads
    // this flag to choose between the stored rectangle and the layout.
    if (info.fScrolling)
        t->fEventTargetFlag |= TOVA_EVENTTARGET_SCROLLING;
    else
        t->fEventTargetFlag &= ~uint32_t(TOVA_EVENTTARGET_SCROLLING);
}

}  // namespace

// Run after formatting: measures each focusable target, settles a pending focus, makes the map
// areas of images again and finally links the chains. The chains need the new rectangles and the
// new areas, so they come last.
void TPageDepot_UpdateTargetBounds(TPageDepot* depot)
{
    TBrowserPane* pane = depot->fPane;
    bool updated = false;
    bool blocked = false;
    ForEachTarget(depot, [&](tova_pix pix, TDepotEventTarget t) {
        // Area targets are skipped because they are made again through their image, and targets
        // that are not focusable need no box.
        if ((t.fEventTargetFlag & (TOVA_EVENTTARGET_AREA | TOVA_EVENTTARGET_FOCUSABLE)) != TOVA_EVENTTARGET_FOCUSABLE)
            return true;
        TDepotFocusBoxInfo info;
        // When the layout would block, the target's flags are saved and the walk stops. No chains
        // are built from a half measured page.
        if (UpdateOne(depot, &t, &info, true) == -2) {
            DepotItem_Write(depot, pix, &t);
            blocked = true;
            return false;
        }
        if (TRect_IsEmpty(&info.fBox))
            t.fEventTargetFlag |= TOVA_EVENTTARGET_NO_BOX;
        else
            t.fEventTargetFlag &= ~uint32_t(TOVA_EVENTTARGET_NO_BOX);
        const uint32_t kinds[] = {TOVA_EVENTTARGET_FRAME_1, TOVA_EVENTTARGET_FRAME_2, TOVA_EVENTTARGET_FRAME_3,
                                  TOVA_EVENTTARGET_FRAME_4};
        // Bit i of the layout's answer stands for frame class i + 1, so 0x5 sets FRAME_1 and
        // FRAME_3. The loop only adds flags.
        for (int32_t i = 0; i < 4; ++i)
            if (info.fFrameKinds & (1u << i))
                t.fEventTargetFlag |= kinds[i];
        TPageLayout& layout = pane->fPageLayout;
        // Applies only to the target that the pane waits for, while no offset is pending. A target
        // that lost its box ends the wait.
        if (layout.fPendingFocusOffset < 0 && layout.fPendingFocusTarget == int32_t(pix)) {
            if (t.fEventTargetFlag & TOVA_EVENTTARGET_NO_BOX) {
                layout.fPendingFocusTarget = 0;
            } else if (pane->fFocusedEventTarget) {
                TOVA_ASSERT_MSG(pane->fFocusedEventTarget == layout.fPendingFocusTarget,
                                "self->fPane->fFocusedEventTarget == self->fPane->fPageLayout.fPendingFocusTarget");
                TOVA_ASSERT_MSG(!TRect_IsEmpty(&t.fBoundRect), "!TRect_IsEmpty(&event_target->fBoundRect)");
                const TRect view = MovedView(depot, 0, 0);
                // t.fBoundRect is still the rectangle from before this update, while info.fBox is
                // the new one. The page follows the target to its new place only if the old one
                // passes the view test; otherwise the request is dropped. StoreBox must therefore
                // stay below this block.
                if (TRect_IsRectIn(&view, &t.fBoundRect)) {
                    if (Layout() && Layout()->fScrollToRect)
                        Layout()->fScrollToRect(pane, &info.fBox);
                } else {
                    layout.fPendingFocusTarget = 0;
                }
            } else if (Layout() && Layout()->fScrollToRect) {
                Layout()->fScrollToRect(pane, &info.fBox);
            }
        }
        StoreBox(&t, info);
        // Must come before TPageDepot_MakeAreaTargets, which reads the image's record from the
        // depot again and writes it back with a new position.
        DepotItem_Write(depot, pix, &t);
        TRect image_rect;
        if ((t.fEventTargetFlag & TOVA_EVENTTARGET_HAS_MAP) && Layout() && Layout()->fImageBox &&
            Layout()->fImageBox(pane, t.fLayoutItem, &image_rect))
            (void)TPageDepot_MakeAreaTargets(depot, pix, &image_rect);
        updated = true;
        return true;
    });
    // The heads are passed from 3 down to 0, the order of the function's parameters.
    if (updated && !blocked)
        TPageDepot_BuildFocusChains(depot, &depot->fFocusOrder[3], &depot->fFocusOrder[2], &depot->fFocusOrder[1],
                                    &depot->fFocusOrder[0]);
}

// Measures again without touching the chains or making areas anew, so target handles and links
// stay valid. Areas are only shifted along with their image.
void TPageDepot_RefreshTargetBounds(TPageDepot* depot)
{
    ForEachTarget(depot, [&](tova_pix pix, TDepotEventTarget t) {
        if ((t.fEventTargetFlag & (TOVA_EVENTTARGET_AREA | TOVA_EVENTTARGET_FOCUSABLE)) != TOVA_EVENTTARGET_FOCUSABLE)
            return true;
        // Kept before StoreBox overwrites it: the shift of the areas is measured from this
        // position.
        const TRect old = t.fBoundRect;
        TDepotFocusBoxInfo info;
        if (UpdateOne(depot, &t, &info, false) == -2) {
            DepotItem_Write(depot, pix, &t);
            return false;
        }
        StoreBox(&t, info);
        TRect image_rect;
        if ((t.fEventTargetFlag & TOVA_EVENTTARGET_HAS_MAP) && Layout() && Layout()->fImageBox &&
            Layout()->fImageBox(depot->fPane, t.fLayoutItem, &image_rect)) {
            // The areas move with their image.
            const int32_t dx = image_rect.fX - old.fX, dy = image_rect.fY - old.fY;
            t.fBoundRect.fX = image_rect.fX;
            t.fBoundRect.fY = image_rect.fY;
            // An image's areas are the unbroken run of siblings directly before it. The first
            // sibling that is not an area ends the run; going past it would move the areas of
            // another image.
            for (tova_pix area = TTree_Prev(&depot->fTree, pix); area; area = TTree_Prev(&depot->fTree, area)) {
                TDepotEventTarget a = TPageDepot_ReadEventTarget(depot, area);
                if (!IsEventTarget(a) || !(a.fEventTargetFlag & TOVA_EVENTTARGET_AREA))
                    break;
                TRect_Offset(&a.fBoundRect, dx, dy);
                // The focus point is in page coordinates too and must move with the rectangle, or
                // chains sorted by it would use the old place.
                a.fFocusX += dx;
                a.fFocusY += dy;
                DepotItem_Write(depot, area, &a);
            }
        }
        // Written after the map step, so that the image position set there is saved with the rest.
        DepotItem_Write(depot, pix, &t);
        return true;
    });
}

// ---- Chains ------------------------------------------------------------------------------------
void TPageDepot_BuildFocusChains(TPageDepot* depot, tova_pix* out_head3, tova_pix* out_head2, tova_pix* out_head1,
                                 tova_pix* out_head0)
{
    tova_pix* heads[4] = {out_head0, out_head1, out_head2, out_head3};
    for (tova_pix* head : heads)
        *head = tova_pix_nil;
    // A class with a procedure of its own takes over completely. The heads are already nil at that
    // point, so it starts from empty chains.
    if (depot->fClass && depot->fClass->fFocusChain) {
        depot->fClass->fFocusChain(depot, 0);
        return;
    }
    int32_t total = 0;
    ForEachTarget(depot, [&](tova_pix pix, TDepotEventTarget t) {
        // Links are cleared on every target, including those that no longer qualify; otherwise a
        // target that left the chains would still point into them.
        for (tova_pix& link : t.fLinks)
            link = tova_pix_nil;
        DepotItem_Write(depot, pix, &t);
        ++total;
        return true;
    });
    if (total == 0)
        return;
    Handles doc, pos, areas;
    doc.fItems = static_cast<tova_pix*>(tova_std_memory_alloc(total * int32_t(sizeof(tova_pix))));
    pos.fItems = static_cast<tova_pix*>(tova_std_memory_alloc(total * int32_t(sizeof(tova_pix))));
    areas.fItems = static_cast<tova_pix*>(tova_std_memory_alloc(total * int32_t(sizeof(tova_pix))));
    // Without memory the page has no chains: the heads are nil and the links are cleared, so walks
    // end at once instead of following old handles.
    if (!doc.fItems || !pos.fItems || !areas.fItems)
        return;
    // Document order, an image's areas after it.
    ForEachTarget(depot, [&](tova_pix pix, const TDepotEventTarget& t) {
        // Each list has room for `total` handles, which suffices because a target enters the
        // document order only once, directly or by way of the areas list.
        if ((t.fEventTargetFlag & kChained) != TOVA_EVENTTARGET_FOCUSABLE)
            return true;
        // Areas stand before their image in the tree, so they are held back until the next chained
        // target that is not an area has been added. Targets area1, area2, image give the order
        // image, area1, area2.
        if (t.fEventTargetFlag & TOVA_EVENTTARGET_AREA) {
            areas.fItems[areas.fCount++] = pix;
            return true;
        }
        doc.fItems[doc.fCount++] = pix;
        for (int32_t i = 0; i < areas.fCount; ++i)
            doc.fItems[doc.fCount++] = areas.fItems[i];
        areas.fCount = 0;
        return true;
    });
    // Areas still held back at the end of the walk go last, so they are not lost from the chain.
    for (int32_t i = 0; i < areas.fCount; ++i)
        doc.fItems[doc.fCount++] = areas.fItems[i];
    // Position order from the top; stable, so that equal keys keep document order.
    const bool by_focus_point = (FocusChainWord() & 0x2) != 0;
    for (int32_t i = 0; i < doc.fCount; ++i) {
        const TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, doc.fItems[i]);
        int32_t at = pos.fCount++;
        // Insertion from the end: larger keys move up one place until a key that is not larger is
        // met. Each comparison reads a record from the depot, so the cost grows with the square of
        // the number of targets.
        while (at > 0 && ChainKeyBefore(t, TPageDepot_ReadEventTarget(depot, pos.fItems[at - 1]), by_focus_point)) {
            pos.fItems[at] = pos.fItems[at - 1];
            --at;
        }
        pos.fItems[at] = doc.fItems[i];
    }
    // This has to follow the position sort, which takes its document order for equal keys from
    // `doc` before tab indexes rearrange it.
    if (TabOrder()) {
        // Targets with a positive tab index go first, by index; equal ones keep their order.
        for (int32_t i = 0; i < doc.fCount; ++i) {
            const tova_pix pix = doc.fItems[i];
            const int32_t index = TPageDepot_ReadEventTarget(depot, pix).fTabIndex;
            // Zero and negative indexes are left alone and end up behind the positive ones, in
            // document order.
            if (index <= 0)
                continue;
            int32_t at = i;
            // Moves past targets without a positive index and past larger indexes, but not past
            // equal ones. Indexes 0, 2, 1, 2 become 2, 0, 1, 2, then 1, 2, 0, 2, and finally 1, 2,
            // 2, 0.
            while (at > 0 && (TPageDepot_ReadEventTarget(depot, doc.fItems[at - 1]).fTabIndex <= 0 ||
                                  TPageDepot_ReadEventTarget(depot, doc.fItems[at - 1]).fTabIndex > index)) {
                doc.fItems[at] = doc.fItems[at - 1];
                --at;
            }
            doc.fItems[at] = pix;
        }
    }
    const uint32_t word = FocusChainWord();
    const bool document_layout = (word & 0x1) != 0;
    const bool both = (word & 0x4) != 0;
    const bool has_doc = document_layout || both;
    const bool has_pos = !document_layout || both;
    // The position chain's head is the bottom-most target: walking it goes up.
    const int32_t up = document_layout ? 0 : 2, down = up + 1;
    const int32_t back = document_layout ? 2 : 0, forth = back + 1;
    if (has_pos) {
        *heads[up] = LinkChain(depot, pos, up, false);
        *heads[down] = LinkChain(depot, pos, down, true);
    }
    if (has_doc) {
        *heads[back] = LinkChain(depot, doc, back, false);
        *heads[forth] = LinkChain(depot, doc, forth, true);
    }
}

tova_pix TPageDepot_NextTargetInView(TPageDepot* depot, tova_pix from, int32_t direction, int32_t dx, int32_t dy,
                                     tova_bool* out_in_view, TRect* out_rect)
{
    const TBrowserPane* pane = depot->fPane;
    TRect view = MovedView(depot, dx, dy);
    const int32_t max_x = pane->fPageLayout.fDocWidth - view.fWidth;
    const int32_t max_y = pane->fPageLayout.fDocHeight - view.fHeight;
    // The upper limit comes first and 0 second. With a document 1000 high and a view of 300, a top
    // of 800 becomes 700; with a document only 200 high the limit is -100, and the second step
    // brings it back to 0.
    view.fX = view.fX > max_x ? max_x : view.fX;
    view.fY = view.fY > max_y ? max_y : view.fY;
    view.fX = view.fX < 0 ? 0 : view.fX;
    view.fY = view.fY < 0 ? 0 : view.fY;
    return TPageDepot_NextTargetFrom(depot, from, direction, dx, dy, &view, out_in_view, out_rect);
}

// Follows chain d from the target after `from`, or without `from` starts at the first chained
// target that meets the view. The result may itself lie outside the view; out_in_view tells the
// caller whether to scroll or to focus.
tova_pix TPageDepot_NextTargetFrom(TPageDepot* depot, tova_pix from, int32_t d, int32_t dx, int32_t dy,
                                   const TRect* view, tova_bool* out_in_view, TRect* out_rect)
{
    if (out_in_view)
        *out_in_view = tova_false;
    if (d < 0 || d > 3)
        return tova_pix_nil;
    tova_pix pix = tova_pix_nil;
    if (from) {
        pix = TPageDepot_ReadEventTarget(depot, from).fLinks[d];
    } else {
        // This start search compares stored rectangles only. Whether the target is shown and takes
        // events is tested in the loop below, which may go on to a later one.
        for (pix = depot->fFocusOrder[d]; pix; pix = TPageDepot_ReadEventTarget(depot, pix).fLinks[d]) {
            const TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, pix);
            if (TRect_IntersectRect(&t.fBoundRect, view, nullptr))
                break;
        }
    }
    for (; pix; pix = TPageDepot_ReadEventTarget(depot, pix).fLinks[d]) {
        const TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, pix);
        // Targets that take no events or are not shown are stepped over but stay in the chain,
        // since both states can change without the chains being built again.
        if ((t.fEventTargetFlag & TOVA_EVENTTARGET_NO_EVENTS) || !TPageDepot_IsFocusTargetShown(depot, &t))
            continue;
        const tova_bool in_view = TPageDepot_TargetInView(depot, pix, dx, dy, out_rect);
        if (out_in_view)
            *out_in_view = in_view;
        return pix;
    }
    return tova_pix_nil;
}

tova_pix TPageDepot_LowestTabIndexTarget(TPageDepot* depot, tova_bool* out_in_view, TRect* out_rect,
                                         tova_bool only_one)
{
    if (out_in_view)
        *out_in_view = tova_false;
    tova_pix best = tova_pix_nil;
    int32_t lowest = 0;
    ForEachTarget(depot, [&](tova_pix pix, const TDepotEventTarget& t) {
        constexpr uint32_t kMask = kChained | TOVA_EVENTTARGET_NO_EVENTS;
        // Only positive indexes count, and the strict comparison leaves the first of several equal
        // targets in place. The test for being shown asks the layout, so it comes last.
        if ((t.fEventTargetFlag & kMask) == TOVA_EVENTTARGET_FOCUSABLE && t.fTabIndex > 0 &&
            (!best || t.fTabIndex < lowest) && TPageDepot_IsFocusTargetShown(depot, &t)) {
            best = pix;
            lowest = t.fTabIndex;
        }
        return true;
    });
    // With only_one the result is nil unless the lowest index is exactly 1; a page whose indexes
    // start at 2 has no such target.
    if (!best || (only_one && lowest != 1))
        return tova_pix_nil;
    const tova_bool in_view = TPageDepot_TargetInView(depot, best, 0, 0, out_rect);
    if (out_in_view)
        *out_in_view = in_view;
    return best;
}

void TPageDepot_InitialFocus(TPageDepot* depot)
{
    TBrowserPane* pane = depot->fPane;
    tova_pix candidate = tova_pix_nil;
    tova_bool in_view = tova_false;
    bool decided = false;
    // Tab indexes lead only when link 3 carries document order, because
    // TPageDepot_BuildFocusChains sorts that order by index and not the position order.
    if (TabOrder() && (FocusChainWord() & 0x1)) {
        const tova_pix current =
            tova_pix(pane->fFocusedEventTarget ? pane->fFocusedEventTarget : pane->fLastFocusedEventTarget);
        if (current) {
            const TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, current);
            const tova_pix next = t.fLinks[3];
            // Goes on along the tab sequence only while the current target and the next both
            // belong to it. A next target with index 0 marks the end of the sequence, and the
            // general choice below takes over.
            if (t.fTabIndex > 0 && next && TPageDepot_ReadEventTarget(depot, next).fTabIndex != 0) {
                candidate = next;
                in_view = TPageDepot_TargetInView(depot, next, 0, 0, nullptr);
                decided = true;
            }
        } else {
            candidate = TPageDepot_LowestTabIndexTarget(depot, &in_view, nullptr, tova_false);
            decided = candidate != tova_pix_nil;
        }
    }
    if (!decided) {
        // With this feature only a target of tab index 1 gets the first focus, and a page without
        // one gets none. Other classes take the first suitable target of chain 3.
        if (Feature(depot) & kFeatureTabIndexOne)
            candidate = TPageDepot_LowestTabIndexTarget(depot, &in_view, nullptr, tova_true);
        else
            candidate = TPageDepot_NextTargetInView(depot, tova_pix_nil, 3, 0, 0, &in_view, nullptr);
    }
    // A candidate outside the view is not focused, so the initial focus does not scroll the page.
    if (candidate && in_view)
        FocusTarget(depot, candidate);
}

void TPageDepot_RestoreFocus(TPageDepot* depot)
{
    TBrowserPane* pane = depot->fPane;
    TPageLayout& layout = pane->fPageLayout;
    const bool auto_focus = AutoFocus(depot);
    // With automatic focus, a focused target that is out of view gives up the focus through the
    // window first, so that the steps below can choose another.
    if (auto_focus && pane->fFocusedEventTarget &&
        !TPageDepot_TargetInView(depot, tova_pix(pane->fFocusedEventTarget), 0, 0, nullptr) && pane->fWindow)
        (void)TBrowserWindow_MoveFocusTo(pane->fWindow, pane, 0, 0, 0, 0);
    // A focus still held at this point stands, and the remembered index is of no more use.
    if (pane->fFocusedEventTarget) {
        layout.fPendingFocusIndex = -1;
        return;
    }
    // The candidates in order: the pending target, the target at the pending index, the target
    // focused last. An index survives where a handle does not, since it counts targets in the
    // order they were made.
    tova_pix candidate = tova_pix(layout.fPendingFocusTarget);
    if (!candidate && layout.fPendingFocusIndex >= 0)
        candidate = TPageDepot_TargetByIndex(depot, layout.fPendingFocusIndex);
    if (!candidate)
        candidate = tova_pix(pane->fLastFocusedEventTarget);
    if (candidate && auto_focus && !TPageDepot_TargetInView(depot, candidate, 0, 0, nullptr))
        candidate = tova_pix_nil;
    // Both pending values are used up here, whether or not a candidate was found, so a second call
    // does not restore the same position again.
    layout.fPendingFocusOffset = -1;
    layout.fPendingFocusIndex = -1;
    if (candidate)
        FocusTarget(depot, candidate);
    else if (auto_focus) {
        if (depot->fClass && depot->fClass->fInitialFocus)
            depot->fClass->fInitialFocus(depot, 0);
        else
            TPageDepot_InitialFocus(depot);
    }
}

// Brackets a target in the document. An element with a position of its own gives the same number
// twice; otherwise the bounds come from what precedes and follows it. Both stay -1 when nothing is
// known.
void TPageDepot_TargetPositions(TPageDepot* depot, tova_pix target, int32_t* out_lower, int32_t* out_upper)
{
    *out_lower = *out_upper = -1;
    if (!target)
        return;
    const uintptr_t element = TPageDepot_TargetElement(depot, target);
    TOVA_ASSERT_MSG(element != 0, "outline_pix != tova_pix_nil");
    const TDepotDocumentProcs* doc = gTova2DepotDocument;
    if (!element || !doc)
        return;
    const int32_t own = doc->fPosition ? doc->fPosition(depot->fPane, element) : -1;
    if (own >= 0) {
        *out_lower = *out_upper = own;
        return;
    }
    *out_upper = doc->fFollowing ? doc->fFollowing(depot->fPane, element) : -1;
    // With nothing behind the element, the count of the whole document is the upper bound.
    if (*out_upper < 0 && doc->fCompleteCount)
        *out_upper = doc->fCompleteCount(depot->fPane);
    *out_lower = doc->fPreceding ? doc->fPreceding(depot->fPane, element) : -1;
    // With nothing in front of the element, the lower bound is the document's start, but only if
    // an upper bound is known; a lower bound alone would look like a real position.
    if (*out_lower < 0 && *out_upper >= 0)
        *out_lower = 0;
}

// The counterpart of TPageDepot_TargetByIndex: both count event targets of every kind from 0,
// areas included, so an index holds only while the same targets are made in the same order. An
// unknown target gives -1.
int32_t TPageDepot_FocusedTargetIndex(TPageDepot* depot, int32_t target)
{
    int32_t found = -1;
    int32_t at = 0;
    ForEachTarget(depot, [&](tova_pix pix, const TDepotEventTarget&) {
        if (int32_t(pix) == target) {
            found = at;
            return false;
        }
        ++at;
        return true;
    });
    return target ? found : -1;
}

tova_pix TPageDepot_TargetByIndex(TPageDepot* depot, int32_t index)
{
    tova_pix found = tova_pix_nil;
    int32_t at = 0;
    ForEachTarget(depot, [&](tova_pix pix, const TDepotEventTarget&) {
        if (at++ == index) {
            found = pix;
            return false;
        }
        return true;
    });
    return index >= 0 ? found : tova_pix_nil;
}

// ---- Image maps ---------------------------------------------------------------------------------
TDepotMapArea TPageDepot_ReadMapArea(TPageDepot* depot, tova_pix area)
{
    // Starts zeroed, so an area that cannot be read comes back without a link and without
    // coordinates.
    TDepotMapArea record{};
    DepotItem_Read(depot, area, &record);
    return record;
}

// Turns an area's attributes into a record under the map's anchor. The coordinates are corrected
// here once, so later readers can rely on fCoordsLen values being present and on ordered rectangle
// corners.
tova_pix TPageDepot_AddMapArea(TPageDepot* depot, tova_pix map, tova_pix area_item, const char* shape,
                               int32_t shape_length, const char* coords, int32_t coords_length, tova_bool has_href,
                               tova_bool has_nohref)
{
    if (!map)
        return tova_pix_nil;
    TDepotMapArea area{};
    area.fAreaItem = area_item;
    area.fHasHref = has_href ? 1 : 0;
    area.fHasNoHref = has_nohref ? 1 : 0;
    // Shapes compare ignoring ASCII case; any that begins with "poly" is a polygon.
    if (shape && tova_ss_istreq_cs(shape, shape_length, "default")) {
        area.fShape = TOVA_MAPAREA_DEFAULT;
    } else if (shape && tova_ss_istreq_cs(shape, shape_length, "circle")) {
        area.fShape = TOVA_MAPAREA_CIRCLE;
        area.fCoordsLen = 3;
    } else if (shape && tova_ss_iprefix_cs(shape, shape_length, "poly")) {
        area.fShape = TOVA_MAPAREA_POLY;
        int32_t count = CommaValues(coords, coords_length);
        // The count is capped before it is made even, so that the coordinates form x, y pairs.
        // Seven values keep 6, and fewer than 6 are raised to 6, the smallest polygon, with the
        // missing ones filled in below.
        count = count > TOVA_MAPAREA_MAX_COORDS + 1 ? TOVA_MAPAREA_MAX_COORDS + 1 : count;
        count &= ~1;
        area.fCoordsLen = count < 6 ? 6 : count;
    } else {
        // An unknown or missing shape is a rectangle, which needs four values.
        area.fShape = TOVA_MAPAREA_RECT;
        area.fCoordsLen = 4;
    }
    int32_t values[TOVA_MAPAREA_MAX_COORDS] = {};
    const int32_t read = ReadCoords(coords, coords_length, values, TOVA_MAPAREA_MAX_COORDS);
    const int32_t kept = read < area.fCoordsLen ? read : area.fCoordsLen;
    const bool magnified = depot->fPane && (depot->fPane->fSettings.fFlagA & TOVA_SETTINGS_MAG);
    if (kept < area.fCoordsLen)
        TOVA_ASSERT_MSG(kept >= 2, "coords>=2");
    for (int32_t i = 0; i < area.fCoordsLen; ++i) {
        // A missing value repeats the first x or the first y.
        const int32_t first = i & 1;
        // The rectangle "10,20,30" has no fourth value; index 3 is odd, so it repeats the 20 and
        // the result is 10,20,30,20. With no values at all the coordinates are 0.
        const int32_t value = i < kept ? values[i] : (first < kept ? values[first] : 0);
        // Magnification is applied after the filling, so repeated values are scaled like the ones
        // they repeat.
        area.fCoords[i] = magnified ? TBrowserPane_MagScale(depot->fPane, value) : value;
    }
    if (area.fShape == TOVA_MAPAREA_RECT) {
        // Each axis is ordered by itself: 30,5,10,25 becomes 10,5,30,25. Without this AreaRect
        // would give negative widths and heights.
        for (int32_t i = 0; i < 2; ++i)
            if (area.fCoords[i] > area.fCoords[i + 2]) {
                const int32_t swap = area.fCoords[i];
                area.fCoords[i] = area.fCoords[i + 2];
                area.fCoords[i + 2] = swap;
            }
    }
    const tova_pix pix = DepotItem_Append(depot, map, &area);
    if (!pix)
        return tova_pix_nil;
    const tova_pix owner = AreaTargetOwner(depot, area_item);
    TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, owner);
    if (owner && IsEventTarget(t)) {
        // This flag makes the framed bounds of the area item's own target join the rectangles of
        // the area targets made for that item.
        t.fEventTargetFlag |= TOVA_EVENTTARGET_MAP_HAS_AREAS;
        DepotItem_Write(depot, owner, &t);
    }
    return pix;
}

// Throws away the area targets in front of an image and makes them again from its map, scaled and
// placed to image_rect. False means that memory ran out; areas made up to then stay. An image
// without a map is a success with no areas.
tova_bool TPageDepot_MakeAreaTargets(TPageDepot* depot, tova_pix image_target, const TRect* image_rect)
{
    TBrowserPane* pane = depot->fPane;
    TDepotEventTarget image = TPageDepot_ReadEventTarget(depot, image_target);
    // Only the position is replaced; the size stays as the last update stored it.
    // TPageDepot_RefreshTargetBounds measures its shift from this position.
    image.fBoundRect.fX = image_rect->fX;
    image.fBoundRect.fY = image_rect->fY;
    DepotItem_Write(depot, image_target, &image);
    int32_t shown[2], own[2];
    ImageSizes(depot, image.fLayoutItem, shown, own);
    // The focus on an area follows its item into the area made again.
    tova_pix held_item[2] = {tova_pix_nil, tova_pix_nil};
    int32_t* focus[2] = {&pane->fFocusedEventTarget, &pane->fLastFocusedEventTarget};
    for (tova_pix before = TTree_Prev(&depot->fTree, image_target); before;) {
        const TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, before);
        if (!IsEventTarget(t) || !(t.fEventTargetFlag & TOVA_EVENTTARGET_AREA))
            break;
        // Handles change when areas are made again but the layout item does not, so the item is
        // remembered for the focused and for the last focused target.
        for (int32_t i = 0; i < 2; ++i)
            if (*focus[i] == int32_t(before))
                held_item[i] = t.fLayoutItem;
        // The sibling must be read before the removal, which takes the node out of the list.
        const tova_pix prev = TTree_Prev(&depot->fTree, before);
        TTree_Remove(&depot->fTree, before);
        before = prev;
    }
    const tova_pix map = MapOfImage(depot, image_target);
    if (!map)
        return tova_true;
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, map); pix; pix = TTree_Next(&depot->fTree, pix)) {
        const TDepotMapArea a = TPageDepot_ReadMapArea(depot, pix);
        const tova_pix owner = AreaTargetOwner(depot, a.fAreaItem);
        if (!owner)
            continue;
        // The whole image is the rectangle of a default area. It is already in page coordinates,
        // so it skips both the scaling and the offset.
        TRect r = *image_rect;
        if (a.fShape != TOVA_MAPAREA_DEFAULT) {
            if (!AreaRect(a, &r))
                continue;
            // From the map's coordinates to the size shown: in an image 200 wide shown at 100, x
            // 50 becomes 25. The image's page position is added only afterwards, as it must not be
            // scaled.
            r.fX = ScaleArea(r.fX, shown[0], own[0], false);
            r.fWidth = ScaleArea(r.fWidth, shown[0], own[0], true);
            r.fY = ScaleArea(r.fY, shown[1], own[1], false);
            r.fHeight = ScaleArea(r.fHeight, shown[1], own[1], true);
            TRect_Offset(&r, image_rect->fX, image_rect->fY);
        }
        // An area without a link cannot take the focus and gets no target, though its record stays
        // in the map for TPageDepot_FindMapArea.
        if (!a.fHasHref || TRect_IsEmpty(&r))
            continue;
        const TDepotEventTarget own_target = TPageDepot_ReadEventTarget(depot, owner);
        uint32_t flags = TOVA_EVENTTARGET_AREA | TOVA_EVENTTARGET_FOCUSABLE;
        if (depot->fFlag & TOVA_DEPOT_TARGETS_UNCHAINED)
            flags |= TOVA_EVENTTARGET_UNCHAINED;
        const tova_pix area = TPageDepot_NewEventTarget(depot, a.fAreaItem, own_target.fElement, flags);
        if (!area)
            return tova_false;
        // Inserting each one directly before the image keeps the map's order and the unbroken run
        // that the refresh and the next call walk backwards.
        TTree_ChainChildBefore(&depot->fTree, depot->fFocusTargetRoot, image_target, area);
        TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, area);
        t.fBoundRect = r;
        // The focus point is the bottom left corner of the area.
        t.fFocusX = r.fX;
        t.fFocusY = r.fY + r.fHeight;
        t.fTabIndex = own_target.fTabIndex;
        t.fMap = own_target.fMap;
        DepotItem_Write(depot, area, &t);
        // A focus held by the old area of this item passes to the new one. The entry is then
        // cleared, so a second area with the same item does not take it over.
        for (int32_t i = 0; i < 2; ++i)
            if (held_item[i] && held_item[i] == a.fAreaItem) {
                *focus[i] = int32_t(area);
                held_item[i] = tova_pix_nil;
            }
    }
    return tova_true;
}

tova_pix TPageDepot_FindMapArea(TPageDepot* depot, tova_pix map, int32_t x, int32_t y, tova_pix image_target)
{
    if (!map)
        return tova_pix_nil;
    int32_t shown[2], own[2];
    ImageSizes(depot, TPageDepot_ReadEventTarget(depot, image_target).fLayoutItem, shown, own);
    // The reverse of the scaling in TPageDepot_MakeAreaTargets, for a point relative to the image:
    // x 30 in an image 200 wide shown at 100 is 60 in the map. ImageSizes keeps both divisors at 1
    // or more.
    x = int32_t(int64_t(x) * own[0] / shown[0]);
    y = int32_t(int64_t(y) * own[1] / shown[1]);
    for (tova_pix pix = TTree_FirstChild(&depot->fTree, map); pix; pix = TTree_Next(&depot->fTree, pix)) {
        const TDepotMapArea a = TPageDepot_ReadMapArea(depot, pix);
        const int32_t hit = TMapArea_Contains(a.fShape, a.fCoords, a.fCoordsLen, x, y);
        TOVA_ASSERT_MSG(hit >= 0, "tova_false");
        // The first area that contains the point decides, so order matters where areas overlap.
        // One marked as having no link ends the search with nil and hides the areas under it.
        if (hit > 0)
            return a.fHasNoHref ? tova_pix_nil : pix;
    }
    return tova_pix_nil;
}

}  // namespace tova2
