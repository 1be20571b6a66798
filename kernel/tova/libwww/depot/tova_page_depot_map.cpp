// Page depot: the map entries of a page's MAP elements, their areas, and the
// USEMAP listener by which an image names its map.
#include "tova/libwww/depot/tova_page_depot_map.h"

#include <cstddef>
#include <climits>
#include <cstring>

#include "tova/libtova/guibase/tova_polygon.h"
#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"

namespace {

// Bytes of an area record that stand before its coordinates. TPageDepot_NewMapArea and
// TPageDepot_ReadMapArea both size their copy from it, so the two must agree on the layout.
constexpr int32_t kAreaHead = int32_t(offsetof(TPageMapArea, fCoords));

// A depot made without its page roots (as the tests make theirs) gets the
// map root on its first map.
tova_pix MapRoot(TPageDepot* depot, bool make)
{
    // Lookups pass false, so a depot without maps gets no root merely by being searched; they take
    // a nil root as an empty list. With `make` the result is still nil when memory runs out.
    if (depot->fMapEntryRoot == tova_pix_nil && make) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
        depot->fMapEntryRoot = TTree_NewZeroItem(&depot->fTree, 1);
    }
    return depot->fMapEntryRoot;
}

// Tests for a prefix. Only the letters A to Z of `text` are folded, so `word` must be given in
// lower case. The length is compared first because `text` need not end in a zero byte.
bool StartsNoCase(const char* text, int32_t length, const char* word)
{
    const int32_t n = int32_t(strlen(word));
    if (length < n)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

bool EqualNoCase(const char* text, int32_t length, const char* word)
{
    return length == int32_t(strlen(word)) && StartsNoCase(text, length, word);
}

// A coordinate no page can place is held at this bound, so the widths,
// corners and diameters made from two of them, magnified, stay in 32 bits.
constexpr int32_t kCoordLimit = int32_t(1) << 26;

int32_t ReadCoords(const char* text, int32_t length, int32_t* out, int32_t room)
{
    return TMapCoords_Read(text, length, out, room, -kCoordLimit, kCoordLimit);
}

void Swap(int32_t* a, int32_t* b)
{
    const int32_t t = *a;
    *a = *b;
    *b = t;
}

// Nil when the depot has no event tree, the tree has no lookup function, or the element is 0.
// Callers treat that as an element without a target of its own.
tova_pix TargetOfElement(TPageDepot* depot, uintptr_t element)
{
    const TPageEventTree* tree = depot->fEventTree;
    return tree && tree->fEventTarget && element ? tree->fEventTarget(tree->fUser, element) : tova_pix_nil;
}

// Drops the entry's reference to its name. The field is cleared before the reference goes, so a
// second call on the same entry finds nothing to release, as when TPageDepot_TidyMaps ran before
// the entry is removed.
void ReleaseName(TPageDepot* depot, tova_pix map)
{
    auto* entry = static_cast<TPageMapEntry*>(TTree_LockItem(&depot->fTree, map));
    const TFixedString name = entry->fName;
    entry->fName = tova_handle_nil;
    TTree_UnlockItem(&depot->fTree, map);
    if (name)
        TFixedString_AddRefCount(name, -1);
}

// An empty name and a failed allocation both come back as a nil string. Callers tell them apart by
// testing `name && length > 0 && !held`.
TFixedString NewName(const char* name, int32_t length)
{
    return name && length > 0 ? FixedString_NewSS(name, length) : TFixedString{};
}

}  // namespace

// Appends an entry as the last child of the map root, so of two maps with the same name the
// earlier one is found first. The name is made before the item, so a failure of either leaves no
// half-made entry in the tree.
tova_pix TPageDepot_NewMap(TPageDepot* depot, const char* name, int32_t length, uintptr_t element)
{
    const tova_pix root = MapRoot(depot, true);
    if (root == tova_pix_nil)
        return tova_pix_nil;
    const TFixedString held = NewName(name, length);
    if (name && length > 0 && !held)
        return tova_pix_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    const tova_pix map = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageMapEntry)));
    if (map == tova_pix_nil) {
        // No entry took the string over, so its reference is given back here.
        if (held)
            TFixedString_AddRefCount(held, -1);
        return tova_pix_nil;
    }
    TTree_WriteItem(&depot->fTree, map, TPageMapEntry{held, element});
    TTree_ChainChildAfter(&depot->fTree, root, TTree_LastChild(&depot->fTree, root), map);
    return map;
}

// Gives the element's existing entry a new name, or makes an entry when it has none. The areas
// under an existing entry stay; TPageDepot_ClearMapAreas is what empties it.
tova_pix TPageDepot_SetMap(TPageDepot* depot, const char* name, int32_t length, uintptr_t element)
{
    const tova_pix map = TPageDepot_FindMapOfElement(depot, element);
    if (map == tova_pix_nil)
        return TPageDepot_NewMap(depot, name, length, element);
    // The new name is made while the old one is still held, so running out of memory returns nil
    // and leaves the entry as it was.
    const TFixedString held = NewName(name, length);
    if (name && length > 0 && !held)
        return tova_pix_nil;
    ReleaseName(depot, map);
    TTree_WriteItem(&depot->fTree, map, TPageMapEntry{held, element});
    return map;
}

// Takes the first child until none is left, so no pointer to a removed area is followed. The entry
// keeps its name, and event targets already built from the areas are not touched, since they hang
// under the focus target root.
void TPageDepot_ClearMapAreas(TPageDepot* depot, tova_pix map)
{
    while (const tova_pix area = TTree_FirstChild(&depot->fTree, map))
        TTree_Remove(&depot->fTree, area);
}

// Brings the attributes into a fixed form the later code relies on: no coordinates for a default
// area, 3 for a circle, 4 for a rectangle, and an even count of at least 6 for a polygon. Returns
// nil when memory runs out.
tova_pix TPageDepot_NewMapArea(TPageDepot* depot, tova_pix map, uintptr_t area_element, const char* shape,
                               int32_t shape_length, const char* coords, int32_t coords_length, tova_bool has_link,
                               tova_bool no_link)
{
    TPageMapArea area{};
    area.fElement = area_element;
    area.fHasLink = has_link ? 1 : 0;
    area.fNoLink = no_link ? 1 : 0;
    int32_t values[TOVA_MAPAREA_MAX_COORDS + 1] = {};
    const int32_t read = ReadCoords(coords, coords_length, values, TOVA_MAPAREA_MAX_COORDS + 1);
    // Default and circle must match in full, while any text that begins with "poly" makes a
    // polygon. Every other text, and a missing shape, makes a rectangle.
    if (shape && EqualNoCase(shape, shape_length, "default")) {
        area.fShape = TOVA_MAPAREA_DEFAULT;
        area.fCoordsLen = 0;
    } else if (shape && EqualNoCase(shape, shape_length, "circle")) {
        area.fShape = TOVA_MAPAREA_CIRCLE;
        area.fCoordsLen = 3;
    } else if (shape && StartsNoCase(shape, shape_length, "poly")) {
        area.fShape = TOVA_MAPAREA_POLY;
        // The count is held to the size of `values`, then rounded down to whole points. Seven
        // values give 6, dropping the odd last one; four values are raised to 6 and the third
        // point is filled in below.
        const int32_t counted = read > TOVA_MAPAREA_MAX_COORDS + 1 ? TOVA_MAPAREA_MAX_COORDS + 1 : read;
        const int32_t even = counted & ~1;
        area.fCoordsLen = even < 6 ? 6 : even;
    } else {
        area.fShape = TOVA_MAPAREA_RECT;
        area.fCoordsLen = 4;
    }
    // A value left out repeats the first of its parity: x the first x, y the first y.
    const int32_t kept = read < area.fCoordsLen ? read : area.fCoordsLen;
    // A rectangle given as "10,20,30" becomes 10,20,30,20. A circle given as "10" becomes 10,0,10:
    // no y was read, so y is 0, and the radius at index 2 repeats the x. Without coordinates
    // everything is 0.
    for (int32_t i = 0; i < area.fCoordsLen; ++i) {
        const int32_t first = i & 1;
        area.fCoords[i] = i < kept ? values[i] : (first < kept ? values[first] : 0);
    }
    // Corners may be given in either order. "30,40,10,20" is stored as 10,20,30,40, so the width
    // and height AreaRect takes from them are never negative.
    if (area.fShape == TOVA_MAPAREA_RECT) {
        if (area.fCoords[0] > area.fCoords[2])
            Swap(&area.fCoords[0], &area.fCoords[2]);
        if (area.fCoords[1] > area.fCoords[3])
            Swap(&area.fCoords[1], &area.fCoords[3]);
    }
    // Only the coordinates in use are stored, so items differ in size: a rectangle takes the head
    // plus 4 values, a default area the head alone.
    const int32_t size = kAreaHead + area.fCoordsLen * int32_t(sizeof(int32_t));
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    const tova_pix pix = TTree_NewZeroItem(&depot->fTree, size);
    if (pix == tova_pix_nil)
        return tova_pix_nil;
    // The item can be shorter than TPageMapArea, so exactly `size` bytes are copied rather than
    // the whole record.
    memcpy(TTree_LockItem(&depot->fTree, pix), &area, size_t(size));
    TTree_UnlockItem(&depot->fTree, pix);
    TTree_ChainChildAfter(&depot->fTree, map, TTree_LastChild(&depot->fTree, map), pix);
    // The area's element may have no event target; the area is stored all the same, and only the
    // mark on the target is left out.
    if (const tova_pix target = TargetOfElement(depot, area_element)) {
        TPageEventTarget record = TPageDepot_ReadEventTarget(depot, target);
        record.fFlag |= TOVA_EVENTTARGET_AREA_ELEMENT;
        TPageDepot_WriteEventTarget(depot, target, record);
    }
    return pix;
}

tova_pix TPageDepot_FindMapOfElement(TPageDepot* depot, uintptr_t element)
{
    const tova_pix root = MapRoot(depot, false);
    for (tova_pix map = root ? TTree_FirstChild(&depot->fTree, root) : tova_pix_nil; map;
         map = TTree_Next(&depot->fTree, map))
        if (TPageDepot_ReadMap(depot, map).fElement == element)
            return map;
    return tova_pix_nil;
}

// Compares without regard to case and returns the first match in the order the maps were made.
// Entries without a name are passed over, so they can never be reached from an image.
tova_pix TPageDepot_FindMapByName(TPageDepot* depot, const char* name, int32_t length)
{
    const tova_pix root = MapRoot(depot, false);
    if (name == nullptr || length <= 0)
        return tova_pix_nil;
    for (tova_pix map = root ? TTree_FirstChild(&depot->fTree, root) : tova_pix_nil; map;
         map = TTree_Next(&depot->fTree, map)) {
        const TFixedString own = TPageDepot_ReadMap(depot, map).fName;
        if (own && TFixedString_IsEqualNoCaseSS(own, name, length))
            return map;
    }
    return tova_pix_nil;
}

tova_pix TPageDepot_FindMapByNameString(TPageDepot* depot, TFixedString name)
{
    if (!name)
        return tova_pix_nil;
    const int32_t length = TFixedString_Length(name);
    // The text lies inside the locked string, so the search has to finish before the unlock below.
    const char* text = static_cast<const char*>(tova_std_handle_lock(name)) + TOVA_FIXEDSTRING_TEXT;
    const tova_pix map = TPageDepot_FindMapByName(depot, text, length);
    tova_std_handle_unlock(name);
    return map;
}

TPageMapEntry TPageDepot_ReadMap(TPageDepot* depot, tova_pix map)
{
    return TTree_ReadItem<TPageMapEntry>(&depot->fTree, map);
}

TPageMapArea TPageDepot_ReadMapArea(TPageDepot* depot, tova_pix area)
{
    TPageMapArea out{};
    const auto* stored = static_cast<const TPageMapArea*>(TTree_LockItem(&depot->fTree, area));
    // The stored count decides how many bytes may be read from an item of varying size, so it is
    // checked before the copy. A count out of range is read as 0, and coordinates beyond the count
    // stay zero in the result.
    int32_t count = stored->fCoordsLen;
    if (count < 0 || count > TOVA_MAPAREA_MAX_COORDS)
        count = 0;
    memcpy(&out, stored, size_t(kAreaHead) + size_t(count) * sizeof(int32_t));
    out.fCoordsLen = count;
    TTree_UnlockItem(&depot->fTree, area);
    return out;
}

// Relies on TPageDepot_BuildMapAreas placing an image's area targets directly before the image's
// own target. With siblings A1, A2, image 1, B1, image 2, a call for image 2 removes B1 and stops
// at image 1, leaving A1 and A2 alone.
void TPageDepot_RemoveAreasBefore(TPageDepot* depot, tova_pix image_target)
{
    if (!(TPageDepot_ReadEventTarget(depot, image_target).fFlag & TOVA_EVENTTARGET_USEMAP))
        return;
    for (tova_pix before = TTree_Prev(&depot->fTree, image_target); before;) {
        const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, before);
        if (t.fType != TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET || !(t.fFlag & TOVA_EVENTTARGET_MAPAREA))
            break;
        // The neighbour is read before the removal, since the removed target can no longer lead to
        // it.
        const tova_pix next = TTree_Prev(&depot->fTree, before);
        TPageDepot_RemoveEventTarget(depot, before);
        before = next;
    }
}

// Works in two passes: image listeners first, the entries second. The listeners keep the entry's
// tree position in fValue2, which would point at a removed item if the entries went first.
void TPageDepot_RemoveMapsOf(TPageDepot* depot, uintptr_t element)
{
    const tova_pix root = MapRoot(depot, false);
    if (root == tova_pix_nil)
        return;
    // Images resolved to one of the element's entries forget it first.
    if (depot->fFocusTargetRoot)
        for (tova_pix t = TTree_FirstChild(&depot->fTree, depot->fFocusTargetRoot); t;
             t = TTree_Next(&depot->fTree, t)) {
            const tova_pix usemap = TPageDepot_FindListener(depot, t, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP);
            if (usemap == tova_pix_nil)
                continue;
            TPageListener l = TPageDepot_ReadListener(depot, usemap);
            // The parent is compared before the item is read as a map entry, so only a child of
            // the map root is ever read as one.
            if (l.fValue2 == 0 || TTree_Parent(&depot->fTree, tova_pix(l.fValue2)) != root ||
                TPageDepot_ReadMap(depot, tova_pix(l.fValue2)).fElement != element)
                continue;
            // The map's name stays in fValue, so MapOfImage searches by name again the next time
            // the image is asked. Another map of that name can then take over.
            l.fValue2 = 0;
            TTree_WriteItem(&depot->fTree, usemap, l);
            TPageDepot_RemoveAreasBefore(depot, t);
        }
    for (tova_pix map = TTree_FirstChild(&depot->fTree, root); map;) {
        const tova_pix next = TTree_Next(&depot->fTree, map);
        if (TPageDepot_ReadMap(depot, map).fElement == element) {
            ReleaseName(depot, map);
            TTree_Remove(&depot->fTree, map);
        }
        map = next;
    }
}

// Releases the names only; the entries and their areas stay in the tree, and from then on no name
// lookup finds them.
void TPageDepot_TidyMaps(TPageDepot* depot)
{
    const tova_pix root = MapRoot(depot, false);
    for (tova_pix map = root ? TTree_FirstChild(&depot->fTree, root) : tova_pix_nil; map;
         map = TTree_Next(&depot->fTree, map))
        ReleaseName(depot, map);
}

// Gives the image target its USEMAP listener, or renames the one it has, and returns the listener.
// Nil means memory ran out; an existing listener then keeps its old name.
tova_pix TPageDepot_SetUsemap(TPageDepot* depot, tova_pix target, const char* name, int32_t length)
{
    TTree* tree = &depot->fTree;
    tova_pix usemap = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP);
    if (usemap == tova_pix_nil) {
        usemap = TPageDepot_NewUsemapListener(depot, name, length);
        if (usemap == tova_pix_nil)
            return tova_pix_nil;
        TPageDepot_AddListener(depot, target, usemap);
    } else {
        const TFixedString held = NewName(name, length);
        if (name && length > 0 && !held)
            return tova_pix_nil;
        TPageListener l = TPageDepot_ReadListener(depot, usemap);
        // The listener holds its name as a bare handle id in fValue, so the reference has to be
        // dropped by hand before the id is overwritten.
        if (l.fValue)
            TFixedString_AddRefCount(TFixedString{uint32_t(l.fValue)}, -1);
        l.fValue = held.fId;
        l.fValue2 = 0;  // looked up again by the new name
        TTree_WriteItem(tree, usemap, l);
    }
    TPageEventTarget record = TPageDepot_ReadEventTarget(depot, target);
    // TPageDepot_RemoveAreasBefore does nothing for a target without the USEMAP bit, so the bit
    // must be set before any areas are built for the image.
    record.fFlag = (record.fFlag | TOVA_EVENTTARGET_USEMAP) & ~uint32_t(TOVA_EVENTTARGET_MAP_UNUSED);
    TPageDepot_WriteEventTarget(depot, target, record);
    // The map is asked before the server-side map.
    const tova_pix ismap = TPageDepot_FindListener(depot, target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP);
    // Moves the listener only when it does not already stand before the ISMAP one. It stays a
    // child of the same target.
    if (ismap != tova_pix_nil && TTree_CompareOrder(tree, usemap, TOVA_DOWN, ismap, TOVA_DOWN) != TOVA_TREE_ORDER_FIRST) {
        TTree_Unchain(tree, usemap);
        TTree_ChainChildBefore(tree, target, ismap, usemap);
    }
    return usemap;
}

// ---- Area targets and hit testing -----------------------------------------------------------

namespace {

// The area's rectangle in the image's natural units; false for a shape it
// cannot have (a polygon of an odd count or fewer than three points).
bool AreaRect(const TPageMapArea& a, TRect* out)
{
    // Each shape becomes its bounding box. A circle 50,40,10 gives x 40, y 30, width 20 and height
    // 20; a polygon 0,0,10,5,4,20 gives x 0, y 0, width 10 and height 20. A default area has no
    // box here, so TPageDepot_BuildMapAreas uses the image's rectangle for it.
    const int32_t* c = a.fCoords;
    switch (a.fShape) {
    case TOVA_MAPAREA_RECT: *out = TRect{c[0], c[1], c[2] - c[0], c[3] - c[1]}; return true;
    case TOVA_MAPAREA_CIRCLE: *out = TRect{c[0] - c[2], c[1] - c[2], 2 * c[2], 2 * c[2]}; return true;
    case TOVA_MAPAREA_POLY: {
        TOVA_ASSERT_MSG(a.fCoordsLen >= 6 && !(a.fCoordsLen & 1), "polygon area of an odd count or under 6 values");
        if (a.fCoordsLen < 6 || (a.fCoordsLen & 1)) return false;
        int32_t x1 = c[0], y1 = c[1], x2 = c[0], y2 = c[1];
        for (int32_t i = 2; i + 1 < a.fCoordsLen; i += 2) {
            x1 = c[i] < x1 ? c[i] : x1;
            x2 = c[i] > x2 ? c[i] : x2;
            y1 = c[i + 1] < y1 ? c[i + 1] : y1;
            y2 = c[i + 1] > y2 ? c[i + 1] : y2;
        }
        *out = TRect{x1, y1, x2 - x1, y2 - y1};
        return true;
    }
    default: return false;
    }
}

// The map the image's USEMAP listener names, kept in the listener once found.
tova_pix MapOfImage(TPageDepot* depot, tova_pix image_target)
{
    const tova_pix usemap =
        TPageDepot_FindListener(depot, image_target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_USEMAP);
    if (!usemap) return tova_pix_nil;
    // A map that is found is remembered in fValue2, so later calls skip the search. A miss is not
    // remembered, which lets a MAP element that comes after its image be found on a later call.
    TPageListener l = TPageDepot_ReadListener(depot, usemap);
    if (l.fValue2) return tova_pix(l.fValue2);
    const tova_pix map = l.fValue ? TPageDepot_FindMapByNameString(depot, TFixedString{uint32_t(l.fValue)}) : tova_pix_nil;
    if (map) {
        l.fValue2 = map;
        TTree_WriteItem(&depot->fTree, usemap, l);
    }
    return map;
}

// When either size is unknown (0 or less) the value passes through unscaled, which also keeps the
// division from meeting a zero.
int32_t Scaled(int32_t v, int32_t to, int32_t from) { return from > 0 && to > 0 ? WWWUtil_MulDiv(v, to, from) : v; }

}  // namespace

// Replaces the area targets of one image, so it can be run again whenever the image moves or
// changes size. `sizes` holds the natural width and height, then the displayed width and height.
// Returns 0 only when a target cannot be made; an image whose map is not found gives 1.
int32_t TPageDepot_BuildMapAreas(TPageDepot* depot, tova_pix image_target, const TRect* image_rect,
                                 const int32_t sizes[4])
{
    TPageEventTarget image = TPageDepot_ReadEventTarget(depot, image_target);
    image.fBoundRect.fX = image_rect->fX;
    image.fBoundRect.fY = image_rect->fY;
    TPageDepot_WriteEventTarget(depot, image_target, image);
    // The focus on an area follows its element into the area made again.
    TBrowserPane* pane = depot->fPane;
    TPageFocusState* state = TPageDepot_KeptFocusState(pane);
    TPageFocusTarget* held[2] = {state ? state->fFocused : nullptr, state ? state->fLastFocused : nullptr};
    uintptr_t held_element[2] = {0, 0};
    for (tova_pix before = TTree_Prev(&depot->fTree, image_target); before;) {
        const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, before);
        if (t.fType != TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET || !(t.fFlag & TOVA_EVENTTARGET_MAPAREA)) break;
        // The focus records refer to targets by tree position, which ends with the removal below.
        // The element is noted instead, as it is the same before and after the rebuild.
        for (int32_t i = 0; i < 2; ++i)
            if (held[i] && tova_pix(held[i]->fItem) == before) held_element[i] = t.fLayoutElement;
        const tova_pix prev = TTree_Prev(&depot->fTree, before);
        TPageDepot_RemoveEventTarget(depot, before);
        before = prev;
    }
    const tova_pix map = MapOfImage(depot, image_target);
    if (!map) return 1;
    const int32_t natural_w = sizes[0] > 0 ? sizes[0] : 0, natural_h = sizes[1] > 0 ? sizes[1] : 0;
    for (tova_pix p = TTree_FirstChild(&depot->fTree, map); p; p = TTree_Next(&depot->fTree, p)) {
        TPageMapArea a = TPageDepot_ReadMapArea(depot, p);
        // Outline element, tab index and fReserved are taken from the area element's own target,
        // so an area without one gets no target before the image.
        const tova_pix own = TargetOfElement(depot, a.fElement);
        if (!own) continue;
        TRect r = *image_rect;
        if (a.fShape != TOVA_MAPAREA_DEFAULT) {
            // Coordinates are magnified first and then stretched from natural to displayed size;
            // TPageDepot_HitMapArea undoes the two steps in reverse. Without magnification, x 50
            // in a picture 200 wide shown at 100 becomes 25, and with the image at x 30 the area
            // starts at 55.
            if (pane)
                for (int32_t i = 0; i < a.fCoordsLen; ++i) a.fCoords[i] = TBrowserPane_ScaleByMag(pane, a.fCoords[i]);
            if (!AreaRect(a, &r)) continue;
            r.fX = Scaled(r.fX, sizes[2], natural_w);
            r.fWidth = Scaled(r.fWidth, sizes[2], natural_w);
            r.fY = Scaled(r.fY, sizes[3], natural_h);
            r.fHeight = Scaled(r.fHeight, sizes[3], natural_h);
            // An area whose corners coincide, or which shrinks to nothing when scaled, keeps one
            // unit, so the empty test below does not drop it for that.
            if (r.fWidth == 0) r.fWidth = 1;
            if (r.fHeight == 0) r.fHeight = 1;
            TRect_Offset(&r, image_rect->fX, image_rect->fY);
        }
        if (!a.fHasLink || TRect_IsEmpty(&r)) continue;
        const TPageEventTarget own_record = TPageDepot_ReadEventTarget(depot, own);
        uint32_t flags = uint32_t(TOVA_EVENTTARGET_FOCUSABLE) | TOVA_EVENTTARGET_MAPAREA;
        if (depot->fFlag & TOVA_DEPOT_NO_FOCUS) flags |= TOVA_EVENTTARGET_NOTFOCUSABLE;
        const tova_pix area = TPageDepot_NewEventTarget(depot, a.fElement, own_record.fOutlineElement, flags);
        if (!area) return 0;
        // The new target is moved to stand directly before the image. As each area goes in at that
        // same place, they end up in map order, in the unbroken run that the removal loops walk
        // backwards.
        TTree_Unchain(&depot->fTree, area);
        TTree_ChainChildBefore(&depot->fTree, depot->fFocusTargetRoot, image_target, area);
        TPageEventTarget t = TPageDepot_ReadEventTarget(depot, area);
        t.fFlag &= ~uint32_t(TOVA_EVENTTARGET_EMPTY);
        t.fBoundRect = r;
        // The reference point is the bottom left corner of the area's rectangle.
        t.fRefX = r.fX;
        t.fRefY = r.fY + r.fHeight;
        t.fTabIndex = own_record.fTabIndex;
        t.fReserved = own_record.fReserved;
        TPageDepot_WriteEventTarget(depot, area, t);
        for (int32_t i = 0; i < 2; ++i)
            if (held_element[i] == a.fElement) {
                held[i]->fItem = uintptr_t(area);
                held_element[i] = 0;
            }
    }
    depot->fFlag |= TOVA_DEPOT_FOCUS_STALE;
    return 1;
}

tova_pix TPageDepot_ImageMap(TPageDepot* depot, tova_pix image_target)
{
    return depot && image_target ? MapOfImage(depot, image_target) : tova_pix_nil;
}

// `x` and `y` count from the picture's top-left corner as displayed, with `sizes` as in
// TPageDepot_BuildMapAreas. The point is brought back to the units of the stored coordinates: 25
// in a picture 200 wide shown at 100 is tested as 50.
tova_pix TPageDepot_HitMapArea(TPageDepot* depot, tova_pix map, int32_t x, int32_t y, const int32_t sizes[4])
{
    if (!depot || !map) return tova_pix_nil;
    // From the displayed picture to its natural units.
    if (sizes[0] > 0 && sizes[2] > 0) x = WWWUtil_MulDiv(x, sizes[0], sizes[2]);
    if (sizes[1] > 0 && sizes[3] > 0) y = WWWUtil_MulDiv(y, sizes[1], sizes[3]);
    if (depot->fPane) {
        x = TBrowserPane_UnscaleByMag(depot->fPane, x);
        y = TBrowserPane_UnscaleByMag(depot->fPane, y);
    }
    for (tova_pix p = TTree_FirstChild(&depot->fTree, map); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageMapArea a = TPageDepot_ReadMapArea(depot, p);
        const int32_t hit = TMapArea_Contains(a.fShape, a.fCoords, a.fCoordsLen, x, y);
        TOVA_ASSERT_MSG(hit >= 0, "area of an unknown shape");
        // The first area holding the point decides, so in overlapping areas the earlier one wins.
        // One marked fNoLink ends the search with nil, which cuts a hole in the areas listed after
        // it.
        if (hit > 0) return a.fNoLink ? tova_pix_nil : p;
    }
    return tova_pix_nil;
}
