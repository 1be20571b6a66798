// The layout's side of page events and focus targets. Records are copied
// out of the tree: events may run scripts that change it.
#include "tova/libwww/layout/tova_editor_event.h"

#include <climits>

#include "tova/libwww/browser/tova_page_depot.h"
#include "tova/libwww/browser/tova_page_depot_event.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"
#include "tova/libwww/layout/tova_editor_draw_private.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_layout.h"

namespace tova2 {

namespace {

// Answers where elements lie and which of them takes an event. Bounds are gathered by walking an
// element's subtree, finding the item that stands for each node and uniting the page rectangles in
// a TEditorBoundsCollector; a result of -2 means something has no place yet and ends the walk.
// Hits go the other way, from a drawn item back to its element and on to a depot event target.
// Item rectangles are kept relative to the parent item, so they are moved to page coordinates
// before they are compared or united. INT_MIN as an item's y marks one not laid out.
tova_pix InlineElement(TPageEditor* self, tova_pix in_inline)
{
    return in_inline ? TEditorDraw_Read<TEditorInlineItem>(self, in_inline).fElement : tova_pix_nil;
}

bool IsReplaced(uint32_t type)
{
    return type == TOVA_EDITOR_TYPEID_IMAGE || type == TOVA_EDITOR_TYPEID_INPUT || type == TOVA_EDITOR_TYPEID_EMBED ||
           type == TOVA_EDITOR_TYPEID_IFRAME;
}

// The replaced words every replaced item begins with.
TEditorReplacedWords ReplacedWords(TPageEditor* self, tova_pix in_item)
{
    // The item is read through the IFRAME record whatever its type, so this may be called just for
    // the four types IsReplaced accepts.
    return TEditorDraw_Read<TEditorIFrameItem>(self, in_item).fReplaced;
}

int32_t ClampScroll(int32_t at, int32_t delta, int32_t page, int32_t view)
{
    // The sums are made in 64 bits so that a large delta cannot overflow. With page 1500, view
    // 600, at 900 and delta 200, the last place is 900 and 1100 is cut to 900.
    const int64_t last = int64_t(page) - view;
    int64_t place = int64_t(at) + delta;
    if (place > last)
        place = last;
    // The lower bound is tested last: a page of 400 in a view of 600 has a last place of -200, and
    // this brings it back to 0.
    if (place < 0)
        place = 0;
    return int32_t(place);
}

TEditorInlineStyle InlineStyleOf(TPageEditor* self, tova_pix in_inline)
{
    // Without an inline the zeroed style stands, so margins and baseline count as 0.
    TEditorInlineStyle style{};
    if (in_inline)
        TPageEditor_CopyStyleEx(self, TEditorDraw_Read<TEditorInlineItem>(self, in_inline).fStyle, &style,
                                TOVA_EDITOR_STYLEEX_INLINE);
    return style;
}

// Indexes into the depot class's fFocusFrameWidths, one for each kind of replaced item.
constexpr int32_t kOutlineImage = 0, kOutlinePlugin = 1, kOutlineControl = 2, kOutlineIFrame = 3;

// The page place of what the parent holds at (0, 0); a fixed float base on
// the way marks the collector.
void PagePlace(TPageEditor* self, tova_pix in_item, TEditorBoundsCollector* inout, TRect* inout_rect)
{
    // The coordinates go in as a place within the parent and come out as a place on the page, so
    // the rectangle's own x and y are kept and added to.
    if (TPageEditor_ItemPagePosition(self, TTree_Parent(&self->fTree, in_item), &inout_rect->fX, &inout_rect->fY))
        inout->fFlag |= TOVA_EDITOR_BOUNDS_FIXED;
}

void Collect(TEditorBoundsCollector* inout, const TRect& rect, int32_t baseline_top)
{
    // Empty rectangles leave no trace, not even in fFirstX or fMinTop.
    if (rect.fWidth <= 0 || rect.fHeight <= 0)
        return;
    // The first rectangle in tree order sets fFirstX and later ones leave it alone. From (10, 20,
    // 30, 10) and then (5, 40, 50, 10) come a first x of 10 and a union of (5, 20, 50, 30).
    if (inout->fFirstX == INT_MIN)
        inout->fFirstX = rect.fX;
    if (baseline_top < inout->fMinTop)
        inout->fMinTop = baseline_top;
    // The first rectangle is copied, not united with the empty one at (0, 0) that the collector
    // starts from.
    if (TRect_IsEmpty(&inout->fRect))
        inout->fRect = rect;
    else
        TRect_UnionRect(&inout->fRect, &rect, &inout->fRect);
}

int32_t CollectReplaced(TPageEditor* self, tova_pix in_item, uint32_t type, TEditorBoundsCollector* inout)
{
    const TEditorReplacedWords words = ReplacedWords(self, in_item);
    // Not laid out: the -2 goes up through TPageEditor_CollectElementBounds and makes
    // TPageEditor_ElementBounds answer 0.
    if (words.fRect[1] == INT_MIN)
        return -2;
    int32_t kind = kOutlineImage;
    uint32_t met = TOVA_EDITOR_BOUNDS_IMAGE;
    switch (type) {
    case TOVA_EDITOR_TYPEID_INPUT: kind = kOutlineControl, met = TOVA_EDITOR_BOUNDS_CONTROL; break;
    case TOVA_EDITOR_TYPEID_IFRAME: kind = kOutlineIFrame, met = TOVA_EDITOR_BOUNDS_IFRAME; break;
    case TOVA_EDITOR_TYPEID_EMBED: kind = kOutlinePlugin, met = TOVA_EDITOR_BOUNDS_PLUGIN; break;
    default: break;
    }
    // Noted before the size is tested, so an object with no content area still leaves its kind in
    // the flags.
    inout->fFlag |= met;
    if (words.fContentWidth == 0 || words.fContentHeight == 0)
        return 0;
    const TEditorInlineStyle style = InlineStyleOf(self, words.fInline);
    TRect rect{words.fRect[0], words.fRect[1], words.fRect[2], words.fRect[3]};
    const int32_t* m = style.fMargin;
    // The stored rectangle includes the margins; the bounds leave them out.
    TRect_InsetEdges(&rect, m[0], m[1], m[2], m[3]);
    // In outlined mode the focus frame counts as part of the item. A negative width is taken as 0,
    // and a frame of 2 turns a control of 100 by 40 into 104 by 44.
    if (inout->fFlag & TOVA_EDITOR_BOUNDS_OUTLINED) {
        const TPageDepot* depot = self->fPageDepot;
        int32_t width = depot && depot->fClass ? depot->fClass->fFocusFrameWidths[kind] : 0;
        if (width < 0)
            width = 0;
        if (type == TOVA_EDITOR_TYPEID_IMAGE) {
            // TPageEditor_ImageFocusRect changes the rectangle it is given, so it works on a copy
            // and only its outline comes back into rect.
            TRect focus = rect;
            TPageEditor_ImageFocusRect(self, in_item, width, &focus, &rect);
        } else {
            TRect_Inset(&rect, -width, -width);
        }
    }
    // Taken from the item's full rectangle, before margins and frame, and still relative to the
    // parent; the page offset is added when it is collected.
    const int32_t top = words.fRect[1] + style.fBaseline;
    // Starting from (0, 0) leaves the bare page offset of the parent here, which serves both the
    // rectangle and the baseline top.
    TRect place{0, 0, 0, 0};
    PagePlace(self, in_item, inout, &place);
    TRect_Offset(&rect, place.fX, place.fY);
    Collect(inout, rect, TEditorDraw_Place(top, place.fY));
    return 0;
}

}  // namespace

uint32_t TPageEditor_ElementFocusTarget(TPageEditor* self, tova_pix in_element, const TEditorFocusInfo* in_document)
{
    const auto element = TEditorDraw_Read<TEditorElementItem>(self, in_element);
    // A target made earlier is handed out again, so an element gets one target however often it is
    // asked for. Without a depot the answer is 0.
    if (element.fEventTarget != 0 || !self->fPageDepot)
        return uint32_t(element.fEventTarget);
    // A marquee, or an inline around a paragraph item, is measured as a
    // whole tree; every other element by its own boxes. Only an inline has a
    // paragraph item: another box's word at that place means something else.
    bool whole = element.fBindType == 33;
    if (!whole && element.fBox && TPageEditor_ItemTypeID(self, element.fBox) == TOVA_EDITOR_TYPEID_INLINE)
        whole = TEditorDraw_Read<TEditorInlineItem>(self, element.fBox).fParaItem != tova_pix_nil;
    const uint32_t flags = uint32_t(TOVA_EVENTTARGET_NO_BOX) | (whole ? uint32_t(TOVA_EVENTTARGET_WHOLE_TREE) : 0u);
    const tova_pix target = TPageDepot_NewEventTarget(self->fPageDepot, in_element,
                                                      reinterpret_cast<uintptr_t>(in_document), flags);
    // Nothing is stored on failure, so the next call tries again.
    if (!target)
        return 0;
    // The record is locked just for this store, after the depot call, and a single field is
    // written; the copy read above is not written back.
    auto* record = static_cast<TEditorElementItem*>(TTree_LockItem(&self->fTree, in_element));
    record->fEventTarget = int32_t(target);
    TTree_UnlockItem(&self->fTree, in_element);
    return target;
}

tova_pix TPageEditor_BoundsItem(TPageEditor* self, tova_pix in_pix)
{
    TTree* tree = &self->fTree;
    const uint32_t type = TPageEditor_ItemTypeID(self, in_pix);
    if (type == TOVA_EDITOR_TYPEID_TEXTNODE)
        return TEditorDraw_Read<TEditorTextNodeItem>(self, in_pix).fBox;
    if (type != TOVA_EDITOR_TYPEID_ELEMENT)
        return tova_pix_nil;
    const auto element = TEditorDraw_Read<TEditorElementItem>(self, in_pix);
    if (!element.fBox)
        return tova_pix_nil;
    const char* const block_check = "box_item->uObject.fType->fID == TOVA_EDITOR_TYPEID_BLOCK";
    if (element.fBindType == 33) {
        // A marquee's fBox lies three levels below the block that stands for it on the page.
        const tova_pix block = TTree_Parent(tree, TTree_Parent(tree, TTree_Parent(tree, element.fBox)));
        TOVA_ASSERT_MSG(TPageEditor_ItemTypeID(self, block) == TOVA_EDITOR_TYPEID_BLOCK, block_check);
        return block;
    }
    const uint32_t box_type = TPageEditor_ItemTypeID(self, element.fBox);
    // A block without bit 0x08 gives nil: the element adds no rectangle itself, while the walk
    // still measures its descendants.
    if (box_type == TOVA_EDITOR_TYPEID_BLOCK)
        return (TEditorDraw_ReadBlock(self, element.fBox).fBlockFlag & 0x08) ? element.fBox : tova_pix_nil;
    if (box_type != TOVA_EDITOR_TYPEID_INLINE)
        return tova_pix_nil;
    // Nil for an inline that holds no paragraph item, such as one around plain text; its text
    // nodes are then measured one by one.
    const tova_pix item = TEditorDraw_Read<TEditorInlineItem>(self, element.fBox).fParaItem;
    if (item)
        TOVA_ASSERT_MSG(TPageEditor_ItemTypeID(self, TTree_Parent(tree, item)) == TOVA_EDITOR_TYPEID_PARAGRAPH,
                        "box_item->uObject.fType->fID == TOVA_EDITOR_TYPEID_PARAGRAPH");
    return item;
}

int32_t TPageEditor_CollectTextBounds(TPageEditor* self, tova_pix in_text, TEditorBoundsCollector* inout)
{
    TTree* tree = &self->fTree;
    TRect rect{0, 0, 0, 0};
    int32_t first_x = INT_MIN;
    for (tova_pix f = TTree_FirstChild(tree, in_text); f; f = TTree_Next(tree, f)) {
        if (TPageEditor_ItemTypeID(self, f) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
            continue;
        const auto fragment = TEditorDraw_Read<TEditorFragmentItem>(self, f);
        // Tested before the size, so even an empty fragment without a place makes the whole text
        // count as not laid out.
        if (fragment.fY == INT_MIN)
            return -2;
        if (fragment.fLength <= 0 || fragment.fWidth < 1 || fragment.fHeight < 1)
            continue;
        const TRect piece{fragment.fX, fragment.fY, fragment.fWidth, fragment.fHeight};
        // The first fragment's x is kept apart from the union's left edge. Text that starts at x
        // 200 and wraps to x 0 has a union starting at 0 but a first x of 200.
        if (first_x == INT_MIN) {
            first_x = fragment.fX;
            rect = piece;
        } else {
            TRect_UnionRect(&rect, &piece, &rect);
        }
    }
    // Text with no visible fragment adds nothing and is no failure.
    if (first_x == INT_MIN)
        return 0;
    // Fragments lie in their paragraph, the TEXT's parent.
    TRect place{0, 0, 0, 0};
    PagePlace(self, in_text, inout, &place);
    TRect_Offset(&rect, place.fX, place.fY);
    const int32_t first = TEditorDraw_Place(first_x, place.fX);
    // Collect would record the union's left edge as the first x. Remembering the value from before
    // shows whether this text was the first to set it, and if so the first fragment's x replaces
    // it below.
    const int32_t kept = inout->fFirstX;
    const TEditorInlineStyle style = InlineStyleOf(self, TEditorDraw_Read<TEditorTextItem>(self, in_text).fInline);
    Collect(inout, rect, TEditorDraw_Place(rect.fY, style.fBaseline));
    if (kept == INT_MIN && inout->fFirstX != INT_MIN)
        inout->fFirstX = first;
    return 0;
}

int32_t TPageEditor_CollectItemBounds(TPageEditor* self, tova_pix in_item, TEditorBoundsCollector* inout)
{
    const uint32_t type = TPageEditor_ItemTypeID(self, in_item);
    switch (type) {
    case TOVA_EDITOR_TYPEID_BLOCK: {
        const TEditorBlockItem block = TEditorDraw_ReadBlock(self, in_item);
        // Made at (0, 0), the border box is relative to the block's parent; PagePlace then adds
        // the page offset to it.
        TRect rect = TEditorDraw_BorderBox(block, 0, 0);
        PagePlace(self, in_item, inout, &rect);
        Collect(inout, rect, TEditorDraw_Place(rect.fY, InlineStyleOf(self, block.fInline).fBaseline));
        return 0;
    }
    case TOVA_EDITOR_TYPEID_TEXT:
        return TPageEditor_CollectTextBounds(self, in_item, inout);
    case TOVA_EDITOR_TYPEID_IMAGE:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_EMBED:
    case TOVA_EDITOR_TYPEID_IFRAME:
        return CollectReplaced(self, in_item, type, inout);
    // Other kinds of item have no bounds to add and do not stop the walk.
    default:
        return 0;
    }
}

int32_t TPageEditor_CollectElementBounds(TPageEditor* self, tova_pix in_element, tova_bool in_self,
                                         TEditorBoundsCollector* inout)
{
    TTree* tree = &self->fTree;
    TTreeTraverse walk{in_element, TOVA_DOWN, 0};
    // The walk meets nodes on the way down and again on the way up, and it is over when it comes
    // back up to the element it began at.
    while (!(walk.fVisited && walk.fPix == in_element && walk.fDirection == TOVA_UP)) {
        tova_pix pix = tova_pix_nil;
        int32_t direction = TOVA_DOWN;
        TTreeTraverse_Next(&walk, tree, &pix, &direction);
        if (!pix)
            break;
        // Nodes are measured on the way down so that each counts once. Without in_self the
        // element's own box is left out, but its descendants still count.
        if (direction != TOVA_DOWN || (pix == in_element && !in_self))
            continue;
        const uint32_t type = TPageEditor_ItemTypeID(self, pix);
        if (type != TOVA_EDITOR_TYPEID_ELEMENT && type != TOVA_EDITOR_TYPEID_TEXTNODE)
            continue;
        const tova_pix item = TPageEditor_BoundsItem(self, pix);
        if (!item)
            continue;
        if (TPageEditor_CollectItemBounds(self, item, inout) == -2)
            return -2;
        if (TPageEditor_ItemTypeID(self, item) == TOVA_EDITOR_TYPEID_BLOCK) {
            TEditorDrawBlockParts parts;
            const TEditorBlockItem block = TEditorDraw_ReadBlock(self, item);
            TEditorDraw_BlockParts(self, block, &parts);
            // The block's own box has been collected by now; what lies inside it is skipped when
            // its overflow is not visible.
            if (block.fExStyle && parts.fEx.fOverflow != TOVA_STYLE_ENUM_VISIBLE)
                TTreeTraverse_SkipSubtree(&walk);  // clipped content does not count
        }
    }
    return 0;
}

tova_bool TPageEditor_ElementBounds(TPageEditor* self, tova_pix in_element, TRect* out_rect, int32_t* out_first_x,
                                    int32_t* out_min_top, tova_bool* out_fixed, tova_bool in_self)
{
    TEditorBoundsCollector collector;
    TPageEditor_ResetBounds(&collector, TOVA_EDITOR_BOUNDS_PLAIN);
    const bool laid_out = TPageEditor_CollectElementBounds(self, in_element, in_self, &collector) != -2;
    // A walk that broke off may have united some boxes already, so the rectangle is emptied. An
    // element with nothing to show is different: the result is 1, with an empty rectangle, INT_MIN
    // as first x and INT_MAX as least top.
    if (!laid_out)
        TRect_SetXYWH(&collector.fRect, 0, 0, 0, 0);
    if (out_rect)
        *out_rect = collector.fRect;
    if (out_first_x)
        *out_first_x = collector.fFirstX;
    if (out_min_top)
        *out_min_top = collector.fMinTop;
    if (out_fixed)
        *out_fixed = (collector.fFlag & TOVA_EDITOR_BOUNDS_FIXED) != 0;
    return laid_out;
}

// The coordinates and the flag play no part: the item hit decides alone.
tova_pix TPageEditor_HitTargetElement(TPageEditor* self, tova_pix in_hit, int32_t, int32_t, tova_bool)
{
    TTree* tree = &self->fTree;
    switch (TPageEditor_ItemTypeID(self, in_hit)) {
    case TOVA_EDITOR_TYPEID_IFRAME:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_EMBED:
    case TOVA_EDITOR_TYPEID_IMAGE:
        return InlineElement(self, ReplacedWords(self, in_hit).fInline);
    case TOVA_EDITOR_TYPEID_BLOCK:
        return TEditorDraw_ReadBlock(self, in_hit).fElement;
    // A fragment has no inline of its own; its parent, the TEXT, leads to the inline and so to the
    // element.
    case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: {
        const tova_pix parent = TTree_Parent(tree, in_hit);
        TOVA_ASSERT_MSG(parent != tova_pix_nil, "parent_pix != tova_pix_nil");
        if (!parent)
            return tova_pix_nil;
        return InlineElement(self, TEditorDraw_Read<TEditorTextItem>(self, parent).fInline);
    }
    case TOVA_EDITOR_TYPEID_MARQUEE:
        // The marquee item names no element here; the block that is its parent does.
        return TEditorDraw_ReadBlock(self, TTree_Parent(tree, in_hit)).fElement;
    default:
        TOVA_ASSERT_MSG(false, "tova_false");
        return tova_pix_nil;
    }
}

namespace {

// The bits of a target's flags that must read "focusable" alone for it to
// take an activation: no box, no events and unchained ones cannot.
constexpr uint32_t kActivationMask = 0x28003;

tova_pix OwnTarget(TPageEditor* self, tova_pix in_element)
{
    // Text nodes and other items carry no event target, and reading them as an ELEMENT record
    // would give a meaningless word.
    if (TPageEditor_ItemTypeID(self, in_element) != TOVA_EDITOR_TYPEID_ELEMENT)
        return tova_pix_nil;
    return tova_pix(TEditorDraw_Read<TEditorElementItem>(self, in_element).fEventTarget);
}

// An area's target among those made for the image's map, which stand just
// before the image's own target.
tova_pix AreaTarget(TPageEditor* self, tova_pix in_image, tova_pix in_area)
{
    // Used without a test: TPageEditor_FindActivationTarget has already turned away an editor
    // without a depot.
    TPageDepot* depot = self->fPageDepot;
    const tova_pix image = OwnTarget(self, in_image);
    if (!image)
        return tova_pix_nil;
    for (tova_pix p = TTree_Prev(&depot->fTree, image); p; p = TTree_Prev(&depot->fTree, p)) {
        const TDepotEventTarget t = TPageDepot_ReadEventTarget(depot, p);
        // The area targets stand in one unbroken run before the image's target, so the first entry
        // of another kind ends the search. The type is tested first, as the flags belong to event
        // targets.
        if (t.fCommon.fType != TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET || !(t.fEventTargetFlag & TOVA_EVENTTARGET_AREA))
            break;
        if (t.fLayoutItem == in_area)
            return p;
    }
    return tova_pix_nil;
}

}  // namespace

tova_pix TPageEditor_FindActivationTarget(TPageEditor* self, tova_pix in_resolved, tova_pix in_box, int32_t x,
                                          int32_t y)
{
    if (in_box == tova_pix_nil || !self->fPageDepot)
        return tova_pix_nil;
    const tova_pix plain = TPageEditor_HitTargetElement(self, in_box, x, y, tova_false);
    // When the element resolved for the hit is not the one that owns the box, it may be an area of
    // an image map. If no area target matches, as when it is some other element, the search goes
    // on below.
    if (in_resolved != plain && plain != tova_pix_nil) {
        if (const tova_pix area = AreaTarget(self, plain, in_resolved))
            return area;
    }
    if (in_resolved == tova_pix_nil)
        return tova_pix_nil;
    const bool from_area = (self->fRules & TOVA_EDITOR_RULE_AREA_ACTIVATION) != 0;
    TTree* tree = &self->fTree;
    // The climb starts at the resolved element when the rule asks for it or the box has no
    // element, otherwise at the box's element. It stops short of the tree's root, which is not
    // asked for a target.
    for (tova_pix e = from_area || plain == tova_pix_nil ? in_resolved : plain;
         e != tova_pix_nil && e != tree->fRootPix; e = TTree_Parent(tree, e)) {
        const tova_pix target = OwnTarget(self, e);
        // Comparing the masked flags for equality asks for two things at once: the focusable bit
        // is set and the other bits of the mask are clear.
        if (target &&
            (TPageDepot_ReadEventTarget(self->fPageDepot, target).fEventTargetFlag & kActivationMask) ==
                TOVA_EVENTTARGET_FOCUSABLE)
            return target;
    }
    return tova_pix_nil;
}

void TPageEditor_ResetBounds(TEditorBoundsCollector* self, uint32_t in_mode)
{
    TOVA_ASSERT_MSG(in_mode != 0, "self->fFlag != TOVA_FLAG_NONE");
    // The mode comes first in the flags; the kinds of item met and the fixed mark are added to it
    // during the walk.
    self->fFlag = in_mode;
    // INT_MIN stands for no x yet, and INT_MAX lets the first top that is collected win.
    self->fFirstX = INT_MIN;
    self->fMinTop = INT_MAX;
    TRect_SetXYWH(&self->fRect, 0, 0, 0, 0);
}

void TPageEditor_ImageFocusRect(TPageEditor* self, tova_pix in_image, int32_t in_width, TRect* inout_rect,
                                TRect* out_outline)
{
    TEditorInlineStyle style{};
    TPageEditor_CopyStyleEx(self, TEditorDraw_Read<TEditorInlineItem>(self, ReplacedWords(self, in_image).fInline).fStyle,
                            &style, TOVA_EDITOR_STYLEEX_INLINE);
    const int32_t* b = style.fBorderWidth;
    // Takes the border off; the caller has to take the margins off first, as CollectReplaced does.
    TRect_InsetEdges(inout_rect, b[0], b[1], b[2], b[3]);
    if (in_width > 0) {
        // The inset is held to half of each side so that a small image does not turn inside out.
        // For 6 by 20 and a width of 5 it is 3 and 5, which leaves 0 by 10.
        const int32_t dx = inout_rect->fWidth / 2 < in_width ? inout_rect->fWidth / 2 : in_width;
        const int32_t dy = inout_rect->fHeight / 2 < in_width ? inout_rect->fHeight / 2 : in_width;
        TRect_Inset(inout_rect, dx, dy);
    }
    if (out_outline) {
        *out_outline = *inout_rect;
        // Grown by the full width even where the inset was cut short: 0 by 10 becomes 10 by 20,
        // wider than the image. For 100 by 50 and a width of 2 the outline is 100 by 50 again.
        TRect_Inset(out_outline, -in_width, -in_width);
    }
}

tova_bool TPageEditor_IsRectInScrolledView(TPageEditor* self, const TRect* in_rect, int32_t dx, int32_t dy)
{
    const TPageLayout* layout = self->fPageLayout;
    if (!layout)
        return 0;
    const int32_t width = TPageLayout_VisibleWidth(layout);
    const int32_t height = TPageLayout_VisibleHeight(layout);
    // The view as it would be after scrolling by dx and dy, held to the page's limits, so in_rect
    // has to be in page coordinates.
    const TRect view{ClampScroll(layout->fScrollX, dx, layout->fDocWidth, width),
                     ClampScroll(layout->fScrollY, dy, layout->fDocHeight, height), width, height};
    return TEditorDraw_Meets(view, *in_rect);
}

tova_bool TPageEditor_ObjectBounds(TPageEditor* self, tova_pix in_item, TRect* out_rect)
{
    const uint32_t type = TPageEditor_ItemTypeID(self, in_item);
    TOVA_ASSERT_MSG(IsReplaced(type),
                    "item->uObject.fType->fID == TOVA_EDITOR_TYPEID_IMAGE || item->uObject.fType->fID == "
                    "TOVA_EDITOR_TYPEID_INPUT || item->uObject.fType->fID == TOVA_EDITOR_TYPEID_EMBED || "
                    "item->uObject.fType->fID == TOVA_EDITOR_TYPEID_IFRAME");
    // Emptied before the checks, so a caller that gets 0 also gets an empty rectangle.
    TRect_SetXYWH(out_rect, 0, 0, 0, 0);
    if (!IsReplaced(type))
        return 0;
    const TEditorReplacedWords words = ReplacedWords(self, in_item);
    if (words.fRect[1] == INT_MIN)
        return 0;
    // The whole stored rectangle, margins included, unlike the bounds CollectReplaced gathers.
    TRect_SetXYWH(out_rect, words.fRect[0], words.fRect[1], words.fRect[2], words.fRect[3]);
    (void)TPageEditor_ItemPagePosition(self, TTree_Parent(&self->fTree, in_item), &out_rect->fX, &out_rect->fY);
    return 1;
}

tova_bool TPageEditor_IsObjectInRect(TPageEditor* self, tova_pix in_inline, const TRect* in_rect)
{
    const auto inline_item = TEditorDraw_Read<TEditorInlineItem>(self, in_inline);
    const tova_pix object = inline_item.fParaItem;
    // An inline without an object, or one around some other item, does not meet the rectangle.
    if (!object || !IsReplaced(TPageEditor_ItemTypeID(self, object)))
        return 0;
    TEditorInlineBoxStyle box{};
    // Visible is the starting value, so an inline without a box style counts as shown; a box
    // style, when there is one, replaces it.
    box.fVisibility = TOVA_STYLE_ENUM_VISIBLE;
    if (inline_item.fBoxStyle)
        TPageEditor_CopyStyleEx(self, inline_item.fBoxStyle, &box, TOVA_EDITOR_STYLEEX_INLINEBOX);
    if (box.fVisibility != TOVA_STYLE_ENUM_VISIBLE)
        return 0;
    const TEditorReplacedWords words = ReplacedWords(self, object);
    if (words.fRect[1] == INT_MIN)
        return 0;
    // Only the content area is compared: the left and top edges are added to the item's corner, so
    // a rectangle that touches nothing but the border does not count.
    TRect content{words.fRect[0] + words.fEdgeLeft, words.fRect[1] + words.fEdgeTop, words.fContentWidth,
                  words.fContentHeight};
    (void)TPageEditor_ItemPagePosition(self, TTree_Parent(&self->fTree, object), &content.fX, &content.fY);
    return TEditorDraw_Meets(content, *in_rect);
}

// ---- View rectangles ------------------------------------------------------------------------

namespace {

constexpr uint32_t kBlockTypeRoot = 0x40;
constexpr int32_t kBindCell = 18, kBindMarquee = 33;

// Where the rectangle of an item's box lies on the page, before the scroll.
bool BoxPageRect(TPageEditor* self, tova_pix in_box, TRect* out_rect)
{
    TTree* tree = &self->fTree;
    switch (TPageEditor_ItemTypeID(self, in_box)) {
    case TOVA_EDITOR_TYPEID_BLOCK: {
        const TEditorBlockItem block = TEditorDraw_ReadBlock(self, in_box);
        TEditorDrawBlockParts parts;
        TEditorDraw_BlockParts(self, block, &parts);
        // From (0, 0) this gives the page place of the parent, and the border box is then made at
        // that place.
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPagePosition(self, TTree_Parent(tree, in_box), &x, &y);
        *out_rect = TEditorDraw_BorderBox(block, x, y);
        // The block's relative shift is not in its stored place, so it is added here, before the
        // rectangle grows by the overflow.
        TRect_Offset(out_rect, parts.fRelX, parts.fRelY);
        TEditorDraw_GrowByOverflow(parts, out_rect);
        return true;
    }
    case TOVA_EDITOR_TYPEID_TCELL: {
        const auto cell = TEditorDraw_Read<TEditorCellItem>(self, in_box);
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPagePosition(self, TTree_Parent(tree, in_box), &x, &y);
        *out_rect = TRect{TEditorDraw_Place(x, cell.fX), TEditorDraw_Place(y, cell.fY), cell.fWidth, cell.fHeight};
        return true;
    }
    case TOVA_EDITOR_TYPEID_INLINE: {
        const tova_pix item = TEditorDraw_Read<TEditorInlineItem>(self, in_box).fParaItem;
        // An inline without a paragraph item has no single rectangle, and the caller's empty one
        // is kept.
        if (!item)
            return false;
        const tova_pix paragraph = TTree_Parent(tree, item);
        const uint32_t type = TPageEditor_ItemTypeID(self, item);
        // These have a rectangle of their own, relative to the paragraph.
        if (type == TOVA_EDITOR_TYPEID_IFRAME || type == TOVA_EDITOR_TYPEID_IMAGE || type == TOVA_EDITOR_TYPEID_INPUT) {
            const TEditorReplacedWords words = ReplacedWords(self, item);
            int32_t x = 0, y = 0;
            (void)TPageEditor_ItemPagePosition(self, paragraph, &x, &y);
            *out_rect = TRect{TEditorDraw_Place(x, words.fRect[0]), TEditorDraw_Place(y, words.fRect[1]), words.fRect[2],
                              words.fRect[3]};
            return true;
        }
        // An inline opened in the line has no rectangle of its own either, so the whole paragraph
        // stands for it, placed within the paragraph's parent.
        if (type != TOVA_EDITOR_TYPEID_OPENINLINE)
            return false;
        const auto para = TEditorDraw_Read<TEditorParagraphItem>(self, paragraph);
        const tova_pix block_pix = TTree_Parent(tree, paragraph);
        int32_t x = 0, y = 0;
        (void)TPageEditor_ItemPagePosition(self, block_pix, &x, &y);
        *out_rect = TRect{TEditorDraw_Place(x, para.fX), TEditorDraw_Place(y, para.fY), para.fWidth, para.fHeight};
        // The overflow is known for a BLOCK; under any other parent the paragraph's rectangle
        // stays as it is.
        if (TPageEditor_ItemTypeID(self, block_pix) == TOVA_EDITOR_TYPEID_BLOCK) {
            TEditorDrawBlockParts parts;
            TEditorDraw_BlockParts(self, TEditorDraw_ReadBlock(self, block_pix), &parts);
            TEditorDraw_GrowByOverflow(parts, out_rect);
        }
        return true;
    }
    default: return false;
    }
}

}  // namespace

void TPageEditor_ElementViewRect(TPageEditor* self, tova_pix in_element, TRect* out_rect)
{
    *out_rect = TRect{0, 0, 0, 0};
    // The rectangle was emptied above, so each early return leaves an empty one.
    if (TPageEditor_ItemTypeID(self, in_element) != TOVA_EDITOR_TYPEID_ELEMENT) {
        TOVA_ASSERT_MSG(tova_false, "element->fType->fID == TOVA_EDITOR_TYPEID_ELEMENT");
        return;
    }
    TTree* tree = &self->fTree;
    const auto element = TEditorDraw_Read<TEditorElementItem>(self, in_element);
    tova_pix box = element.fBox;
    if (!box)
        return;
    // A cell or a marquee is bound to an inner box; two or three levels up is the item whose
    // rectangle stands for the element.
    if (element.fBindType == kBindCell)
        box = TTree_Parent(tree, TTree_Parent(tree, box));
    else if (element.fBindType == kBindMarquee)
        box = TTree_Parent(tree, TTree_Parent(tree, TTree_Parent(tree, box)));
    const TPageLayout* layout = self->fPageLayout;
    // The root block is answered with the view itself at (0, 0), so neither the scroll nor a focus
    // frame is applied to it.
    if (TPageEditor_ItemTypeID(self, box) == TOVA_EDITOR_TYPEID_BLOCK &&
        TEditorDraw_ReadBlock(self, box).fBlockType == kBlockTypeRoot) {
        *out_rect = TRect{0, 0, layout ? layout->fViewWidth : 0, layout ? layout->fViewHeight : 0};
        return;
    }
    if (!BoxPageRect(self, box, out_rect))
        return;
    // From page to view: a box at page y 500 with the page scrolled by 300 lies at 200.
    if (layout)
        TRect_Offset(out_rect, -layout->fScrollX, -layout->fScrollY);
    // An element with an event target includes its focus frame, so the rectangle grows by the
    // frame's width on each side.
    if (element.fEventTarget && self->fPageDepot) {
        const TDepotEventTarget target = TPageDepot_ReadEventTarget(self->fPageDepot, tova_pix(element.fEventTarget));
        const int32_t width = TPageDepot_FocusFrameWidth(self->fPageDepot, &target);
        if (width > 0)
            TRect_Inset(out_rect, -width, -width);
    }
}

}  // namespace tova2
