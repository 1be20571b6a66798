// The zIndex style attribute. Unlike the other style attributes it is not
// handed to the style system: the z-index lives in the stacking item of the
// box's positioning context, so a write stores it there and moves that
// stacking item among its siblings, and the descendants that inherit the
// property get the same value.
#include "tova/libwww/dom/tova_dom2_attr.h"

#include <cstdio>
#include <cstring>

#include "script/tjs_interp.h"
#include "script/tjs_string.h"
#include "tova/libwww/dom/tova_dom0_neighbours.h"
#include "tova/libwww/dom/tova_dom_values.h"
#include "tova/libwww/layout/tova_style.h"

namespace tova2 {

namespace {

// Layout type ids of the items the walk meets.
enum : uint32_t {
    // DOM2_ZIndex only starts from items of this kind, and NextElement returns no other kind, so
    // layout items in between never count as elements.
    kElementItem = 1,
    kStackingItem = 3,
    kFloatBase = 7,
    kBlock = 10,
    // This and the next value are the ends of an inclusive range: DOM2_RWAttr reports success for
    // each kind from 12 to 17 and stores nothing.
    kTableCaption = 12,
    kTableColGroup = 17,
    kInline = 19,
    kImage = 22,
};
// The low three bits of the base flags are compared as a number, not as single bits: a masked
// value of 2 matches, while 3 or 6 does not.
constexpr uint32_t kPositionMask = 0x7;
constexpr uint32_t kPositionAbsolute = 2;
constexpr int32_t kVisibilityName = 76;

uint32_t KindOf(const TDOMPageLayout* layout, tova_pix pix) { return layout->fKind(layout->fLayout, pix); }

// The stacking item of the box's positioning context; nil when the box is
// not in an absolutely positioned float base.
tova_pix PositioningContext(const TDOMPageLayout* layout, tova_pix box)
{
    // A block box counts only when its direct parent is the float base. An inline box may lie
    // deeper, so the loop climbs until it meets a base or runs out of parents.
    TTree* tree = layout->fItems;
    tova_pix base = TTree_Parent(tree, box);
    if (KindOf(layout, box) == kInline)
        while (base != tova_pix_nil && KindOf(layout, base) != kFloatBase)
            base = TTree_Parent(tree, base);
    // The nil test has to come first, because KindOf asks the layout about a real item.
    if (base == tova_pix_nil || KindOf(layout, base) != kFloatBase)
        return tova_pix_nil;
    tova_pix stacking = tova_pix_nil;
    const uint32_t flags = layout->fBaseFlags(layout->fLayout, base, &stacking);
    return (flags & kPositionMask) == kPositionAbsolute ? stacking : tova_pix_nil;
}

// Before the first sibling stacking item of a greater z-index, else last.
void Restack(const TDOMPageLayout* layout, tova_pix stacking, int32_t z)
{
    // Siblings with z-indexes 1, 5 and 9 and a new value of 5 give the order 1, 5, new, 9: an
    // equal value lands after those already there.
    TTree* tree = layout->fItems;
    const tova_pix parent = TTree_Parent(tree, stacking);
    if (parent == tova_pix_nil)
        return;
    // The item leaves the chain before the search, so it is never compared with itself or chosen
    // as its own successor. The first child is read only afterwards, since this item may have been
    // it.
    TTree_Unchain(tree, stacking);
    tova_pix before = TTree_FirstChild(tree, parent);
    for (; before != tova_pix_nil; before = TTree_Next(tree, before))
        if (KindOf(layout, before) == kStackingItem && layout->fZIndex(layout->fLayout, before) > z)
            break;
    TTree_ChainChildBefore(tree, parent, before, stacking);
}

// Returns false with `value` untouched when the string cannot be made; DOM2_RWAttr then sets the
// undefined value and the memory error. The longest text, -2147483648, needs 12 bytes with its
// terminator.
tova_bool ReadZIndex(const TDOMPageLayout* layout, tova_pix stacking, TDOMValue* value)
{
    char text[16];
    const int32_t n = std::snprintf(text, sizeof text, "%d", int(layout->fZIndex(layout->fLayout, stacking)));
    const TJSString s = TJSString_New(text, n);
    if (!s)
        return tova_false;
    TJSValue_SetString(value, s, n);
    return tova_true;
}

// The next element item after `pix` below `root` in document order; its
// children are passed over when `descend` is false.
tova_pix NextElement(const TDOMPageLayout* layout, tova_pix root, tova_pix pix, bool descend)
{
    TTree* tree = layout->fItems;
    for (;;) {
        tova_pix next = descend ? TTree_FirstChild(tree, pix) : tova_pix_nil;
        // Without a child or sibling the walk climbs one parent at a time. It stops on reaching
        // `root`, so nothing beside or above the root is visited.
        while (next == tova_pix_nil && pix != root) {
            next = TTree_Next(tree, pix);
            if (next == tova_pix_nil)
                pix = TTree_Parent(tree, pix);
        }
        if (next == tova_pix_nil)
            return tova_pix_nil;
        if (KindOf(layout, next) == kElementItem)
            return next;
        // An item that is not an element is passed over together with what lies below it.
        pix = next;
        descend = false;
    }
}

bool Reached(const TDOMPageLayout* layout)
{
    // These hooks are called later without a test, so a layout lacking one is turned away here.
    // fReadOwnStyle and fInvalidate are optional and are tested where they are used.
    return layout && layout->fItems && layout->fKind && layout->fBox && layout->fBaseFlags && layout->fZIndex &&
           layout->fSetZIndex;
}

}  // namespace

void DOM2_ToInteger(const TDOMValue* value, TDOMValue* out)
{
    // Stays 0 for a kind that is neither integer nor string, and for text without leading digits.
    int32_t result = 0;
    if (value->fKind == JS_PRM_INT) {
        result = value->fWord1;
    } else if (value->fKind == JS_PRM_STRING || value->fKind == JS_PRM_RAWSTRING) {
        const TJSString text = TJSValue_ToString(value);
        if (text) {
            const char* p = TJSList_Lock(text);
            const char* end = p + TJSList_Length(text);
            const bool negative = p < end && *p == '-';
            if (p < end && (*p == '-' || *p == '+'))
                ++p;
            // Reading ends at the first character that is not a digit: "12px" gives 12, and " 5"
            // gives 0. Once past 2147483648 the sum stops growing, so the 64 bits cannot overflow
            // however long the text is.
            int64_t magnitude = 0;
            for (; p < end && *p >= '0' && *p <= '9'; ++p)
                if (magnitude <= int64_t(INT32_MAX) + 1)
                    magnitude = magnitude * 10 + (*p - '0');
            TJSString_Unlock(text);
            TJSString_Release(text, -1);
            // Past the 32 bits the value stays at the nearest end.
            if (magnitude > int64_t(INT32_MAX) + 1)
                magnitude = int64_t(INT32_MAX) + 1;
            // The limit is one above INT32_MAX so that -2147483648 can be reached. "99999999999"
            // therefore ends as 2147483647 and "-99999999999" as -2147483648.
            const int64_t signed_value = negative ? -magnitude : magnitude;
            result = signed_value > INT32_MAX ? INT32_MAX : int32_t(signed_value);
        }
    } else {
        tovaDebugPrintfPeer("DOM2_ToInteger: Couldn't convert to integer.\n");
    }
    TJSValue_SetInt(out, result);
}

tova_bool DOM2_IsInherit(const TDOMPageLayout* layout, tova_pix item, const TDOMAttrRecord* info)
{
    // Id 0 gives the start of the static table; a record outside its 131 rows is refused before
    // its row is looked up.
    const TDOMAttrRecord* first = DOM2_LookupAttr(nullptr, 0, 0);
    if (!info || info < first || info >= first + TOVA_DOM2_ATTR_COUNT) {
        tovaDebugPrintfPeer("DOM2_IsInherit: in_info->fBase.fID is out of bound\n");
        return tova_false;
    }
    // A negative id means a shorthand, a paged media property or no row, and none of these is
    // treated as inherited.
    const int32_t name = IdConvTable_ToNameId(info);
    if (name < 0)
        return tova_false;
    TStyleTuple tuple{};
    tuple.fName = uint8_t(name);
    if (layout && layout->fReadOwnStyle && layout->fReadOwnStyle(layout->fLayout, item, &tuple))
        return tuple.fType == TOVA_STYLE_TUPLE_ENUM && tuple.fEnum == TOVA_DOM2_KEYWORD_INHERIT;
    // Reached when the element's own style has no entry for the property or cannot be read.
    return name == kVisibilityName;
}

tova_bool DOM2_RWAttr(const TDOMPageLayout* layout, tova_pix box, const TDOMAttrRecord* info, TDOMValue* value,
                      tova_bool get, TJSThread* state)
{
    tovaDebugPrintfPeer("DOM2_RWAttr(in_box_pix=%x, in_get=%d)\n", unsigned(box), int(get));
    if (box == tova_pix_nil)
        return tova_false;
    const uint32_t kind = KindOf(layout, box);
    // Success without effect lets the walk of DOM2_ZIndex go on past table parts instead of ending
    // there.
    if (kind >= kTableCaption && kind <= kTableColGroup)
        return tova_true;
    if (kind == kImage) {
        tovaDebugPrintfPeer("DOM2_RWAttr: This code is NOT checked.\n");
        // The box found for the image goes through the same checks again, so a nil answer ends in
        // false.
        return DOM2_RWAttr(layout, layout->fBox(layout->fLayout, box), info, value, get, state);
    }
    if (kind != kBlock && kind != kInline) {
        tovaDebugPrintfPeer("DOM2_RWAttr: Never come here. box_pix=%x, item->fType->fID=%d\n", unsigned(box),
                            int(kind));
        return tova_false;
    }
    // Records live in one static table, so comparing addresses is enough to tell the attribute.
    if (info != DOM2_LookupAttr("zIndex", 6, 0)) {
        tovaDebugPrintfPeer("DOM2: Unknown info\n");
        return tova_false;
    }
    tovaDebugPrintfPeer("DOM2: z-index\n");
    const tova_pix stacking = PositioningContext(layout, box);
    if (stacking == tova_pix_nil) {
        if (get)
            TJSValue_SetUndefined(value);
        return tova_false;
    }
    if (get) {
        if (ReadZIndex(layout, stacking, value))
            return tova_true;
        TJSValue_SetUndefined(value);
        TJSThread_SetMemoryError(state);
        return tova_false;
    }
    // The converted number goes into a separate value. The caller's one stays as it was, to be
    // used again for the inheriting descendants.
    TDOMValue z;
    DOM2_ToInteger(value, &z);
    // The stored number and the place in the chain change together, because Restack relies on the
    // stored z-indexes of the siblings when it looks for a place.
    layout->fSetZIndex(layout->fLayout, stacking, z.fWord1);
    Restack(layout, stacking, z.fWord1);
    return tova_true;
}

tova_bool DOM2_ZIndex(TJSThread* state, TDOMPane* pane, tova_pix item, TDOMValue* value, int32_t mode)
{
    const TDOMPageLayout* layout = pane && pane->fBrowser ? pane->fBrowser->fLayout : nullptr;
    const tova_bool get = mode == TOVA_DOM_ATTR_GET;
    // Set before the early exits, so a read that finds no layout, element or stacking item still
    // answers undefined.
    if (get)
        TJSValue_SetUndefined(value);
    if (!Reached(layout) || KindOf(layout, item) != kElementItem)
        return tova_true;
    const TDOMAttrRecord* info = DOM2_LookupAttr("zIndex", 6, 0);
    if (get) {
        // The result is dropped on purpose: a read without a positioning context is no failure of
        // the attribute.
        DOM2_RWAttr(layout, layout->fBox(layout->fLayout, item), info, value, tova_true, state);
        return tova_true;
    }
    if (!DOM2_RWAttr(layout, layout->fBox(layout->fLayout, item), info, value, tova_false, state))
        return tova_false;
    // The walk goes below a descendant only when that one inherits. An element with its own value
    // shields its whole subtree, even if elements further down say inherit.
    for (tova_pix pix = NextElement(layout, item, item, true); pix != tova_pix_nil;) {
        const bool inherits = DOM2_IsInherit(layout, pix, info);
        if (inherits && !DOM2_RWAttr(layout, layout->fBox(layout->fLayout, pix), info, value, tova_false, state))
            return tova_false;
        pix = NextElement(layout, item, pix, inherits);
    }
    // Runs once after the last box has been written, not per box. The browser pointer is known to
    // be set, since the layout was taken from it.
    if (layout->fInvalidate)
        layout->fInvalidate(layout->fLayout, pane->fBrowser->fVisibleWidth, pane->fBrowser->fVisibleHeight);
    return tova_true;
}

}  // namespace tova2
