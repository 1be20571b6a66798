// Layout editor: the page element under a view point or behind a focus target, as the host is told of it.
#include "tova/libwww/layout/tova_editor_elementinfo.h"

#include <climits>

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_depot_actions.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_map.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_draw.h"
#include "tova/libwww/layout/tova_editor_event.h"
#include "tova/libwww/layout/tova_editor_wrap.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/layout/tova_editor_tree_steps.h"
#include "tova/libwww/layout/tova_viewerpmaker.h"

namespace {

// The editor class option that has element texts take images' alternative texts.
constexpr uint32_t kClass_AltTexts = 0x40;

using editorsteps::TypeOf;

bool Holds(const TRect& rect, int32_t x, int32_t y)
{
    return x >= rect.fX && y >= rect.fY && x < rect.fX + rect.fWidth && y < rect.fY + rect.fHeight;
}

// Whether a list item's marker, which hangs outside its item's boxes, lies under the point.
bool MarkerHolds(TPageEditor* e, tova_pix element, int32_t x, int32_t y)
{
    const tova_pix box = TPageEditor_Read(e, element, &TEditorElement::fBox);
    return box && TypeOf(e, box) == TOVA_EDITOR_TYPEID_BLOCK &&
           (TPageEditor_Read(e, box, &TEditorBlock::fBlockFlag) & TOVA_EDITOR_BLOCK_HAS_MARKER) &&
           TPageEditor_MarkerImageAt(e, box, x, y);
}

// The element painted topmost at the point; a list item's marker, which
// hangs outside its item's boxes, stands for its item. The root element,
// which the search falls back to where nothing else lies, names no element
// of the page's content: pointer events there go to none.
tova_pix ElementAt(TPageEditor* e, int32_t x, int32_t y)
{
    TEditorHit hit{};
    TPageEditor_FindHitAt(e, x, y, tova_false, &hit);
    tova_pix found = hit.fItem ? TPageEditor_ItemElement(e, hit.fItem, hit.fInline) : tova_pix_nil;
    if (found == e->fElementRoot) found = tova_pix_nil;
    for (tova_pix el = TTree_FirstChild(&e->fTree, found ? found : e->fElementRoot); el;) {
        tova_pix next = tova_pix_nil;
        for (tova_pix child = el; child; child = TTree_Next(&e->fTree, child))
            if (TypeOf(e, child) == TOVA_EDITOR_TYPEID_ELEMENT && MarkerHolds(e, child, x, y)) next = child;
        if (!next) break;
        found = next;
        el = TTree_FirstChild(&e->fTree, next);
    }
    return found;
}

// The replaced item an element's inline box shows (inline frame, image, input, embed); nil none.
tova_pix ReplacedItem(TPageEditor* e, tova_pix element)
{
    const tova_pix box = element ? TPageEditor_Read(e, element, &TEditorElement::fBox) : tova_pix_nil;
    if (TypeOf(e, box) != TOVA_EDITOR_TYPEID_INLINE)
        return tova_pix_nil;
    const tova_pix content = TPageEditor_Read(e, box, &TEditorInline::fContent);
    switch (TypeOf(e, content)) {
    case TOVA_EDITOR_TYPEID_IFRAME:
    case TOVA_EDITOR_TYPEID_IMAGE:
    case TOVA_EDITOR_TYPEID_INPUT:
    case TOVA_EDITOR_TYPEID_EMBED: return content;
    default: return tova_pix_nil;
    }
}

// The placed text fragment of one of the element's own text nodes under the
// view point; nil none.
tova_pix FragmentAt(TPageEditor* e, tova_pix element, int32_t x, int32_t y)
{
    const TPageEditorTextSource* source = e->fTextSource;
    for (tova_pix node = TTree_FirstChild(&e->fTree, element); node; node = TTree_Next(&e->fTree, node)) {
        if (TypeOf(e, node) != TOVA_EDITOR_TYPEID_TEXTNODE)
            continue;
        const tova_pix text = TPageEditor_Read(e, node, &TEditorTextNode::fBox);
        int32_t ox = 0, oy = 0;
        if (TypeOf(e, text) != TOVA_EDITOR_TYPEID_TEXT || !TPageEditor_LineItemOrigin(e, text, &ox, &oy))
            continue;
        const tova_pix owner = TPageEditor_Read(e, text, &TEditorText::fInline);
        const int32_t height = source && source->fTextHeight ? source->fTextHeight(source->fUser, owner) : 0;
        for (tova_pix f = TTree_FirstChild(&e->fTree, text); f; f = TTree_Next(&e->fTree, f)) {
            if (TypeOf(e, f) != TOVA_EDITOR_TYPEID_TEXTFRAGMENT)
                continue;
            const TEditorTextFragment frag = TPageEditor_CopyOf<TEditorTextFragment>(e, f);
            if (frag.fLength <= 0 || frag.fLineY == INT_MIN)
                continue;
            const TRect r{ox + frag.fWord - e->fPageLayout->fScrollX, oy + frag.fLineY - e->fPageLayout->fScrollY,
                          frag.fWidth, height};
            if (Holds(r, x, y))
                return f;
        }
    }
    return tova_pix_nil;
}

// The view rectangle of a placed replaced item; false while it has none.
bool ReplacedViewRect(TPageEditor* e, tova_pix item, TRect* out)
{
    const TEditorReplaced r = TPageEditor_CopyOf<TEditorReplaced>(e, item);
    int32_t ox = 0, oy = 0;
    if (r.fRect.fY == INT_MIN || !e->fPageLayout || !TPageEditor_LineItemOrigin(e, item, &ox, &oy))
        return false;
    *out = TRect{ox + r.fRect.fX - e->fPageLayout->fScrollX, oy + r.fRect.fY - e->fPageLayout->fScrollY,
                 r.fRect.fWidth, r.fRect.fHeight};
    return true;
}

struct Lookup {
    TPageEditor* fEditor;
    TPageDepot* fDepot;
    TBrowserPane* fPane;
    tova_bool fSelectMode;
    tova_pix fElement;
    tova_pix fItem;
    bool fAtPoint;
    int32_t fX;  // the point: in the view, then relative to the item
    int32_t fY;
};

// Whether the taken target holds the focus of the window's focused pane
// (in pointer mode the pointer's target stands for the focused one).
bool HoldsFocus(TBrowserPane* pane, const TPageFocusTarget* target)
{
    TBrowserWindow* window = TBrowserPane_Window(pane);
    const TPageFocusState* state = TPageDepot_KeptFocusState(pane);
    if (!target || !window || !state || TBrowserWindow_FocusedPane(window) != pane)
        return false;
    return (TBrowserPane_IsPointerMode(pane) ? state->fPointer : state->fFocused) == target;
}

void SetTarget(const Lookup& l, TPageFocusTarget* target, TPageElementInfo* out)
{
    out->fTarget = target;
    if (HoldsFocus(l.fPane, target)) {
        out->fFlags |= kPageElementInfo_Focused;
        out->fFocused = 1;
    }
}

// In the image-select mode, the pointer's target of the element when its picture can be picked now.
TPageFocusTarget* PickedTarget(const Lookup& l, tova_pix inclusion)
{
    const tova_pix own = TPageEditor_Read(l.fEditor, l.fElement, &TEditorElement::fEventTarget);
    if (!l.fSelectMode || !own || !inclusion || !TPageDepot_CanSelectImage(l.fDepot, inclusion))
        return nullptr;
    return TPageDepot_TakenTargetOf(l.fPane, own, tova_true);
}

// The kind and object fields by the item's type.
void FillByItem(const Lookup& l, tova_pix item, TPageElementInfo* out)
{
    TPageEditor* e = l.fEditor;
    out->fFlags &= ~uint32_t(kPageElementInfo_KindMask);
    switch (TypeOf(e, item)) {
    case TOVA_EDITOR_TYPEID_IFRAME:
        out->fFlags |= kPageElementInfo_Frame;
        out->fObject = uintptr_t(TPageEditor_Read(e, item, &TEditorIFrame::fPageFrame));
        break;
    case TOVA_EDITOR_TYPEID_TEXTFRAGMENT: out->fFlags |= kPageElementInfo_Text; break;
    case TOVA_EDITOR_TYPEID_IMAGE: {
        out->fFlags |= kPageElementInfo_Image;
        const tova_pix page_image = TPageEditor_Read(e, item, &TEditorImage::fPageImage);
        const tova_pix inclusion = page_image && l.fDepot ? TTree_Parent(&l.fDepot->fTree, page_image) : tova_pix_nil;
        out->fObject = uintptr_t(page_image);
        out->fOwner = uintptr_t(inclusion);
        out->fContent = inclusion ? TPageDepot_InclusionContent(l.fDepot, inclusion) : nullptr;
        out->fContentWord = out->fContent ? TContent_ContentType(out->fContent) : 0;
        if (TPageFocusTarget* picked = PickedTarget(l, inclusion))
            SetTarget(l, picked, out);
        break;
    }
    case TOVA_EDITOR_TYPEID_INPUT:
        out->fFlags |= kPageElementInfo_Input;
        out->fObject = uintptr_t(TPageEditor_Read(e, item, &TEditorObject::fDepotObject));
        out->fOwner = uintptr_t(l.fElement);
        break;
    case TOVA_EDITOR_TYPEID_EMBED:
        // Plug-ins have no pointer targets of their own yet: none is picked.
        out->fFlags |= kPageElementInfo_Embed;
        out->fObject = uintptr_t(TPageEditor_Read(e, item, &TEditorObject::fDepotObject));
        break;
    default: out->fFlags |= kPageElementInfo_Box; break;
    }
}

// The first link value among the target's listeners: an anchor's URL, or the
// one a viewer's page keeps in its own listener of the link; nil none.
TFixedString ListenerLinkValue(TPageDepot* depot, tova_pix target)
{
    for (tova_pix p = TTree_FirstChild(&depot->fTree, target); p; p = TTree_Next(&depot->fTree, p)) {
        const TPageListener l = TPageDepot_ReadListener(depot, p);
        if (l.fFlags & TOVA_PAGELISTENER_REMOVED)
            continue;
        const TFixedString value = l.fEventListenerType == TOVA_PAGEEVENT_LISTENER_TYPE_SRC
                                       ? TFixedString{uint32_t(l.fValue)}
                                       : ViewerContentPageMaker_LinkURL(depot, p);
        if (value)
            return value;
    }
    return tova_handle_nil;
}

// An image with a map in use: the area target under the point (relative to
// the picture), of those placed right before the image's target.
// The area targets of an image's map are listed right before the image's
// target: the one of the area element, nil none.
tova_pix AreaTargetBefore(TPageDepot* depot, tova_pix image_target, uintptr_t area_element)
{
    for (tova_pix p = TTree_Prev(&depot->fTree, image_target); p && area_element; p = TTree_Prev(&depot->fTree, p)) {
        const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, p);
        if (t.fType != TOVA_PAGEFOCUSTARGET_TYPE_EVENTTARGET || !(t.fFlag & TOVA_EVENTTARGET_MAPAREA))
            break;
        if (t.fLayoutElement == area_element)
            return p;
    }
    return tova_pix_nil;
}

tova_pix MapAreaAt(TPageDepot* depot, tova_pix image_target, uintptr_t image_element, int32_t x, int32_t y)
{
    const TPageEventTree* tree = depot->fEventTree;
    int32_t sizes[4] = {0, 0, 0, 0};
    if (!(TPageDepot_ReadEventTarget(depot, image_target).fFlag & TOVA_EVENTTARGET_USEMAP) || !tree ||
        !tree->fImageSizes || !tree->fImageSizes(tree->fUser, image_element, sizes))
        return tova_pix_nil;
    const tova_pix hit = TPageDepot_HitMapArea(depot, TPageDepot_ImageMap(depot, image_target), x, y, sizes);
    const uintptr_t area_element = hit ? TPageDepot_ReadMapArea(depot, hit).fElement : 0;
    return AreaTargetBefore(depot, image_target, area_element);
}

// A server-side map: the URL of the image's link with the point, "?x,y"; nil none or without memory.
TFixedString IsmapURL(TPageDepot* depot, tova_pix image_target, int32_t x, int32_t y)
{
    const tova_pix ismap = TPageDepot_FindListener(depot, image_target, tova_pix_nil, TOVA_PAGEEVENT_LISTENER_TYPE_ISMAP);
    if (!ismap)
        return tova_handle_nil;
    const TPageListener record = TPageDepot_ReadListener(depot, ismap);
    TFixedString point = tova_handle_nil;
    (void)TPageDepot_IsmapURL(depot, ismap, &record, x < 0 ? 0 : x, y < 0 ? 0 : y, &point);
    return point;
}

// The link information, walking up from the element: the first element
// whose target is focusable or an area element's gives the record's target,
// and its link the link value and text.
void FillLink(const Lookup& l, TPageElementInfo* out)
{
    TPageEditor* e = l.fEditor;
    TPageDepot* depot = l.fDepot;
    const TPageEventTree* tree = depot->fEventTree;
    tova_pix link_element = tova_pix_nil;
    tova_pix owner = tova_pix_nil;  // whose listeners give the link value
    const tova_pix image_target = TypeOf(e, l.fItem) == TOVA_EDITOR_TYPEID_IMAGE
                                      ? TPageEditor_Read(e, l.fElement, &TEditorElement::fEventTarget)
                                      : tova_pix_nil;
    if (image_target && l.fAtPoint) {
        if (const tova_pix area = MapAreaAt(depot, image_target, uintptr_t(l.fElement), l.fX, l.fY)) {
            const uintptr_t area_element = TPageDepot_ReadEventTarget(depot, area).fLayoutElement;
            link_element = tova_pix(area_element);
            owner = tree && tree->fEventTarget ? tree->fEventTarget(tree->fUser, area_element) : tova_pix_nil;
            out->fFlags |= kPageElementInfo_Link;
            SetTarget(l, TPageDepot_TakenTargetOf(l.fPane, area, tova_false), out);
        }
    }
    for (tova_pix el = l.fElement; el && !link_element; el = TTree_Parent(&e->fTree, el)) {
        const tova_pix pix =
            TypeOf(e, el) == TOVA_EDITOR_TYPEID_ELEMENT ? TPageEditor_Read(e, el, &TEditorElement::fEventTarget) : tova_pix_nil;
        if (!pix)
            continue;
        const TPageEventTarget t = TPageDepot_ReadEventTarget(depot, pix);
        if (!TPageDepot_EventTargetFocusable(t) && !(t.fFlag & TOVA_EVENTTARGET_AREA_ELEMENT))
            continue;
        if (t.fFlag & (TOVA_EVENTTARGET_LINK | TOVA_EVENTTARGET_VISITED)) {
            out->fFlags |= kPageElementInfo_Link;
            link_element = el;
            owner = pix;
        }
        SetTarget(l, TPageDepot_TakenTargetOf(l.fPane, pix, tova_false), out);
        break;
    }
    if (owner)
        out->fLinkValue = ListenerLinkValue(depot, owner);
    if (!out->fTarget && image_target && l.fAtPoint) {
        if (const TFixedString point = IsmapURL(depot, image_target, l.fX, l.fY)) {
            out->fLinkValue = point;
            out->fFlags |= kPageElementInfo_LinkMade | kPageElementInfo_LinkHeld;
        }
    }
    if (!(out->fFlags & kPageElementInfo_Link))
        return;
    if (!out->fLinkValue) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
        out->fLinkValue = FixedString_NewCS("");
        if (out->fLinkValue)
            out->fFlags |= kPageElementInfo_LinkHeld;
    }
    out->fLinkText = TPageEditor_ElementText(e, link_element);
}

}  // namespace

tova_pix TPageEditor_ItemElement(TPageEditor* e, tova_pix item, tova_pix inline_item)
{
    for (tova_pix p = inline_item ? inline_item : item; p; p = TTree_Parent(&e->fTree, p)) {
        tova_pix element = tova_pix_nil;
        if (TypeOf(e, p) == TOVA_EDITOR_TYPEID_INLINE) element = TPageEditor_Read(e, p, &TEditorInline::fElement);
        else if (TypeOf(e, p) == TOVA_EDITOR_TYPEID_BLOCK) element = TPageEditor_Read(e, p, &TEditorBlock::fElement);
        if (element) return element;
    }
    return tova_pix_nil;
}

tova_pix TPageEditor_MapAreaElement(TPageEditor* editor, tova_pix element, int32_t x, int32_t y)
{
    TPageDepot* depot = editor ? editor->fPageDepot : nullptr;
    const tova_pix target =
        depot && TypeOf(editor, element) == TOVA_EDITOR_TYPEID_ELEMENT
            ? TPageEditor_Read(editor, element, &TEditorElement::fEventTarget)
            : tova_pix_nil;
    const tova_pix area = target ? MapAreaAt(depot, target, uintptr_t(element), x, y) : tova_pix_nil;
    const uintptr_t area_element = area ? TPageDepot_ReadEventTarget(depot, area).fLayoutElement : 0;
    return area_element ? tova_pix(area_element) : element;
}

tova_pix TPageEditor_FocusTargetAt(TPageEditor* editor, tova_pix element, tova_pix hit_element)
{
    TPageDepot* depot = editor ? editor->fPageDepot : nullptr;
    const auto target_of = [&](tova_pix el) {
        return TypeOf(editor, el) == TOVA_EDITOR_TYPEID_ELEMENT ? TPageEditor_Read(editor, el, &TEditorElement::fEventTarget)
                                                                 : tova_pix_nil;
    };
    if (!depot)
        return tova_pix_nil;
    // A map's area hit on its picture is the area's own target, listed before the picture's.
    const tova_pix image_target = hit_element && hit_element != element ? target_of(element) : tova_pix_nil;
    if (const tova_pix area = image_target ? AreaTargetBefore(depot, image_target, uintptr_t(hit_element)) : tova_pix_nil)
        return area;
    // A silent target runs no listener and so takes no focus from the pointer.
    constexpr uint32_t kFocusMask = TOVA_EVENTTARGET_FOCUSMASK | TOVA_EVENTTARGET_SILENT;
    for (tova_pix el = element; el && el != editor->fElementRoot; el = TTree_Parent(&editor->fTree, el)) {
        const tova_pix target = target_of(el);
        if (target && (TPageDepot_ReadEventTarget(depot, target).fFlag & kFocusMask) == TOVA_EVENTTARGET_FOCUSABLE)
            return target;
    }
    return tova_pix_nil;
}

void TPageElementInfo_Tidy(TPageElementInfo* info)
{
    if (!info)
        return;
    if (info->fLinkText)
        tova_std_vhandle_free(info->fLinkText);
    if ((info->fFlags & kPageElementInfo_LinkHeld) && info->fLinkValue)
        (void)TFixedString_Delete(info->fLinkValue);
    *info = TPageElementInfo{};
}

tova_pix TPageEditor_MarkerImageAt(TPageEditor* editor, tova_pix block, int32_t x, int32_t y)
{
    TPageEditor* e = editor;
    tova_pix marker_inline = tova_pix_nil;
    const tova_pix marker = TPageEditor_ListItemMarker(e, block, &marker_inline);
    if (TypeOf(e, marker) != TOVA_EDITOR_TYPEID_MARKER)
        return tova_pix_nil;
    const TEditorMarker m = TPageEditor_CopyOf<TEditorMarker>(e, marker);
    if (!m.fPageImage || m.fRect.fY == INT_MIN)
        return tova_pix_nil;
    tova_pix paragraph = TTree_Parent(&e->fTree, marker);
    while (paragraph && TypeOf(e, paragraph) != TOVA_EDITOR_TYPEID_PARAGRAPH)
        paragraph = TTree_Parent(&e->fTree, paragraph);
    if (!paragraph || !e->fPageLayout)
        return tova_pix_nil;
    int32_t px = 0, py = 0, dx = 0, dy = 0;
    (void)TPageEditor_ItemPosition(e, paragraph, &px, &py);
    TPageEditor_InlineOffsets(e, marker, &dx, &dy);
    const TRect rect{px + dx + m.fRect.fX - e->fPageLayout->fScrollX, py + dy + m.fRect.fY - e->fPageLayout->fScrollY,
                     m.fRect.fWidth, m.fRect.fHeight};
    return Holds(rect, x, y) ? m.fPageImage : tova_pix_nil;
}

void TPageEditor_ElementAtPoint(TPageEditor* editor, int32_t x, int32_t y, TPageElementAtPoint* out)
{
    *out = TPageElementAtPoint{tova_pix_nil, tova_pix_nil};
    if (!editor || !editor->fPageLayout || !editor->fElementRoot)
        return;
    out->fElement = ElementAt(editor, x, y);
    if (out->fElement)
        out->fDocNode = TPageEditor_Read(editor, out->fElement, &TEditorElement::fDocNode);
}

void TPageEditor_TrackPointerElement(TPageEditor* editor, int32_t x, int32_t y)
{
    TPageElementAtPoint at{};
    TPageEditor_ElementAtPoint(editor, x, y, &at);
    TPageEditor_Hover(editor, at.fElement);
}

namespace {

// The hover moving within one page: each event names the other element.
void MoveHover(TPageEditor* editor, tova_pix element)
{
    const tova_pix was = editor->fPointerElement;
    if (element == was || !editor->fPageDepot)
        return;
    // Each event may run scripts that change the page: the element left is named before either goes.
    editor->fPointerElement = element;
    const bool was_element = was && TypeOf(editor, was) == TOVA_EDITOR_TYPEID_ELEMENT;
    const bool is_element = element && TypeOf(editor, element) == TOVA_EDITOR_TYPEID_ELEMENT;
    // Each names the other as its related element. Moved while a queued
    // pointer event is prepared, both go right after it, before later events.
    TPageDepot* depot = editor->fPageDepot;
    const tova_pix before = depot->fRunningEvent ? TTree_Next(&depot->fTree, depot->fRunningEvent) : tova_pix_nil;
    auto send = [&](tova_pix target, int32_t type, tova_pix related) {
        TPageEventRecord record{};
        if (TPageEditor_InitPageEvent(&record, nullptr, type))
            (void)TPageEditor_SendPageEventAfter(editor, target, &record, related, before);
    };
    if (was_element)
        send(was, TOVA_PAGEEVENT_TYPEID_MOUSEOUT, is_element ? element : tova_pix_nil);
    if (is_element)
        send(element, TOVA_PAGEEVENT_TYPEID_MOUSEOVER, was_element ? was : tova_pix_nil);
}

}  // namespace

void TPageEditor_Hover(TPageEditor* editor, tova_pix element)
{
    if (!editor->fPageDepot)
        return;
    // Coming from another pane of the window, the element left there hears
    // its "mouseout" in its own page, naming none: it would never hear it
    // while the pointer stays out of that pane.
    TBrowserWindow* window = TBrowserPane_Window(editor->fPane);
    TBrowserPane* other = window && window->fHoverPane != editor->fPane ? window->fHoverPane : nullptr;
    if (window)
        window->fHoverPane = editor->fPane;
    if (TPageLayout* layout = other ? TBrowserPane_PageLayout(other) : nullptr)
        MoveHover(&layout->fEditor, tova_pix_nil);
    MoveHover(editor, element);
}

int32_t TPageEditor_ElementInfoAt(TPageEditor* editor, TPageFocusTarget* target, int32_t x, int32_t y,
                                  TPageElementInfo* out)
{
    if (!out)
        return 0;
    *out = TPageElementInfo{};
    TPageDepot* depot = editor ? editor->fPageDepot : nullptr;
    if (!depot || !editor->fPageLayout)
        return 0;
    // The pane's image-select mode moves its focus among the pointer's targets.
    const tova_bool select = TBrowserPane_IsSelectImageMode(editor->fPane) || TBrowserPane_IsPointerMode(editor->fPane)
                                 ? tova_true
                                 : tova_false;
    Lookup l{editor, depot, editor->fPane, select, tova_pix_nil, tova_pix_nil, target == nullptr, x, y};
    tova_pix target_pix = tova_pix_nil;
    if (target) {
        // Only a target of this page names one of its elements.
        target_pix = TPageDepot_TakenTargetPix(editor->fPane, target);
        l.fElement = target_pix ? tova_pix(TPageDepot_ReadEventTarget(depot, target_pix).fLayoutElement) : tova_pix_nil;
        if (TypeOf(editor, l.fElement) != TOVA_EDITOR_TYPEID_ELEMENT)
            return 0;
        l.fItem = ReplacedItem(editor, l.fElement);
        if (!l.fItem)
            l.fItem = TPageEditor_Read(editor, l.fElement, &TEditorElement::fBox);
        if (!l.fItem)
            l.fItem = l.fElement;  // an area's element has no box: its map image fills the kind below
    } else {
        TPageElementAtPoint at{};
        TPageEditor_ElementAtPoint(editor, x, y, &at);
        l.fElement = at.fElement;
        if (!l.fElement)
            return 0;
        TRect rect{};
        l.fItem = ReplacedItem(editor, l.fElement);
        if (l.fItem && ReplacedViewRect(editor, l.fItem, &rect)) {
            l.fX = x - rect.fX;
            l.fY = y - rect.fY;
        }
        if (!l.fItem)
            l.fItem = FragmentAt(editor, l.fElement, x, y);
        if (!l.fItem)
            l.fItem = TPageEditor_Read(editor, l.fElement, &TEditorElement::fBox);
        if (!l.fItem)
            l.fItem = l.fElement;
    }
    FillByItem(l, l.fItem, out);
    if (!out->fTarget && !l.fSelectMode)
        FillLink(l, out);
    // A map area stands for its map's image: that one's item tells the kind.
    if (target && (target->fStateFlags & TOVA_EVENTTARGET_MAPAREA)) {
        tova_pix image = TTree_Next(&depot->fTree, target_pix);
        while (image && (TPageDepot_ReadEventTarget(depot, image).fFlag & TOVA_EVENTTARGET_MAPAREA))
            image = TTree_Next(&depot->fTree, image);
        const TPageEventTarget t = image ? TPageDepot_ReadEventTarget(depot, image) : TPageEventTarget{};
        if (t.fFlag & TOVA_EVENTTARGET_USEMAP) {
            Lookup map = l;
            map.fElement = tova_pix(t.fLayoutElement);
            if (const tova_pix item = ReplacedItem(editor, map.fElement)) {
                TPageFocusTarget* const kept = out->fTarget;
                FillByItem(map, item, out);
                out->fTarget = kept;
            }
        }
    }
    return 1;
}

TString TPageEditor_ElementText(TPageEditor* editor, tova_pix element)
{
    TPageEditor* e = editor;
    if (!e || !element)
        return TString{};
    TString text{};
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TBROWSER);
        text = String_NewSS(nullptr, 0);
    }
    if (!text)
        return text;
    const bool alt_texts = e->fClass && (e->fClass->fFlags & kClass_AltTexts) && e->fPageDepot;
    const TPageEditorTextSource* source = e->fTextSource;
    const char* store = source && source->fLockText ? source->fLockText(source->fUser) : nullptr;
    bool more = true;
    for (tova_pix p = element; p && more;) {
        const int32_t type = TypeOf(e, p);
        if (type == TOVA_EDITOR_TYPEID_TEXTNODE && store) {
            const tova_pix box = TPageEditor_Read(e, p, &TEditorTextNode::fBox);
            if (TypeOf(e, box) == TOVA_EDITOR_TYPEID_TEXT) {
                const TEditorText t = TPageEditor_CopyOf<TEditorText>(e, box);
                if (t.fLength > 0)
                    more = TString_AppendSS(text, store + t.fStart, t.fLength);
            }
        } else if (type == TOVA_EDITOR_TYPEID_ELEMENT && alt_texts) {
            const tova_pix item = ReplacedItem(e, p);
            if (TypeOf(e, item) == TOVA_EDITOR_TYPEID_IMAGE) {
                const tova_pix page_image = TPageEditor_Read(e, item, &TEditorImage::fPageImage);
                const TFixedString alt = page_image ? TPageDepot_PageImageAltText(e->fPageDepot, page_image)
                                                    : tova_handle_nil;
                if (alt)
                    more = TString_AppendFS(text, alt);
            }
        }
        // Document order inside the element.
        tova_pix next = TTree_FirstChild(&e->fTree, p);
        while (!next && p && p != element) {
            next = TTree_Next(&e->fTree, p);
            if (!next)
                p = TTree_Parent(&e->fTree, p);
        }
        p = p == element && !next ? tova_pix_nil : next;
    }
    if (store && source->fUnlockText)
        source->fUnlockText(source->fUser);
    return text;
}
