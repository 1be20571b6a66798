// HTML page maker: what the page keeps in step while the network document
// moves, detaches and deletes items of the document tree. The page styles of
// style and link elements follow their elements: into the page's document
// order when they join the document, among the loose styles when they leave
// it, so that only sheets in the document apply.
//
// The layout side of a change is taken down before the change is applied
// (tova_htmlpmaker_mutate.cpp): an element that leaves for good takes its
// kept layout item, which no box holds any more, with it.
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/browser/tova_browser_panelife.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_page_depot_form.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/layout/tova_editor_takedown.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

// The style of an element that may own one; nil for any other item.
tova_pix StyleOf(TPageDepot* depot, TPageOutline* outline, tova_pix item)
{
    if (TPageOutline_ItemTypeID(outline, item) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return tova_pix_nil;
    const int32_t tag = TPageOutline_HTMLToken(outline, item);
    if (tag != TOVA_HTML_TAG_STYLE && tag != TOVA_HTML_TAG_LINK)
        return tova_pix_nil;
    return TPageDepot_FindElementStyle(depot, item);
}

// The first item after `item`'s subtree in document order, nil at the end.
tova_pix AfterSubtree(TTree* tree, tova_pix item)
{
    for (tova_pix at = item; at != tova_pix_nil; at = TTree_Parent(tree, at))
        if (const tova_pix next = TTree_Next(tree, at))
            return next;
    return tova_pix_nil;
}

// `act` on the style of the item a notice names, when it has one; 0.
template <typename Act> int32_t OnStyleOf(TPageMaker* base, tova_pix item, Act act)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    TPageDepot* depot = THTMLPageMaker_Depot(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (depot == nullptr || outline == nullptr || item == tova_pix_nil)
        return 0;
    if (const tova_pix style = StyleOf(depot, outline, item))
        act(depot, style);
    return 0;
}

void ReleaseFormControl(THTMLPageMaker* self, tova_pix item)
{
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (depot == nullptr || outline == nullptr || TPageOutline_ItemTypeID(outline, item) != TOVA_OUTLINE_TYPEID_ELEMENT)
        return;
    const int32_t tag = TPageOutline_HTMLToken(outline, item);
    const bool option = tag == TOVA_HTML_TAG_OPTION || tag == TOVA_HTML_TAG_OPTGROUP;
    if (!option && tag != TOVA_HTML_TAG_BUTTON && tag != TOVA_HTML_TAG_INPUT && tag != TOVA_HTML_TAG_SELECT &&
        tag != TOVA_HTML_TAG_TEXTAREA)
        return;
    const tova_pix record = tova_pix(THTMLPageMaker_ElementWord(self, item, TOVA_HTML_WORD(uControlElement.fPageInput)));
    if (record == tova_pix_nil || !TPageDepot_IsPageInput(depot, record))
        return;
    THTMLPageMaker_SetElementWord(self, item, TOVA_HTML_WORD(uControlElement.fPageInput), 0);
    if (!option)
        TPageDepot_DestroyInputControl(depot, record);
    TPageInput input = TPageDepot_ReadInput(depot, record);
    input.fElement = tova_pix_nil;
    TPageDepot_WriteInput(depot, record, input);
}

// An inline frame that leaves for good takes its pane, with the page it
// shows, and its record with it.
void ReleaseInlineFrame(THTMLPageMaker* self, tova_pix item)
{
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (depot == nullptr || outline == nullptr || TPageOutline_ItemTypeID(outline, item) != TOVA_OUTLINE_TYPEID_ELEMENT ||
        TPageOutline_HTMLToken(outline, item) != TOVA_HTML_TAG_IFRAME)
        return;
    const tova_pix record = TPageDepot_FindFrameOfElement(depot, item);
    if (record == tova_pix_nil || !(TPageDepot_ReadFrame(depot, record).fFrameFlag & TOVA_PAGEFRAME_FLAG_IFRAME))
        return;
    if (TBrowserPane* pane = TPageDepot_ReadFrame(depot, record).fFramePane)
        TBrowserPane_Remove(pane);
    TPageFrame frame = TPageDepot_ReadFrame(depot, record);
    frame.fFramePane = nullptr;
    TPageDepot_WriteFrame(depot, record, frame);
    TPageDepot_RemoveInlineFrame(depot, record);
}

// An inline frame out of the document keeps its pane, to come back with its
// element, but the page it shows is held while no one can see it: its
// timers and scripts wait as those of a suspended pane do, and go on once
// the element is back. Only a hold made here is lifted here; a pane whose
// scripts were stopped already, or whose parent's are, stays stopped. The
// page's load waits for it no more, as for a frame whose page came.
void HoldInlineFrame(THTMLPageMaker* self, tova_pix element, bool hold)
{
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (depot == nullptr || outline == nullptr ||
        TPageOutline_ItemTypeID(outline, element) != TOVA_OUTLINE_TYPEID_ELEMENT ||
        TPageOutline_HTMLToken(outline, element) != TOVA_HTML_TAG_IFRAME)
        return;
    const tova_pix record = TPageDepot_FindFrameOfElement(depot, element);
    if (record == tova_pix_nil)
        return;
    TPageFrame frame = TPageDepot_ReadFrame(depot, record);
    if (!(frame.fFrameFlag & TOVA_PAGEFRAME_FLAG_IFRAME))
        return;
    // Out of the page it is none of the frames the page's load waits for.
    if (hold && !(frame.fFrameFlag & TOVA_PAGEFRAME_FLAG_LOADED)) {
        (void)TPageDepot_MarkInlineFrameLoaded(depot, record);
        frame = TPageDepot_ReadFrame(depot, record);
    }
    TBrowserPane* pane = frame.fFramePane;
    const bool held = (frame.fFrameFlag & TOVA_PAGEFRAME_FLAG_HELD) != 0;
    if (pane == nullptr || hold == held)
        return;
    if (hold && (pane->fPage.fFlags & TOVA_PANE_SCRIPTS_ABORTED))
        return;
    const TBrowserPane* parent = pane->fPage.fParent;
    if (!hold && parent && (parent->fPage.fFlags & TOVA_PANE_SCRIPTS_ABORTED))
        return;
    TBrowserPane_EachDown(pane, [&](TBrowserPane* at) {
        if (hold)
            at->fPage.fFlags |= TOVA_PANE_SCRIPTS_ABORTED;
        else
            at->fPage.fFlags &= ~uint32_t(TOVA_PANE_SCRIPTS_ABORTED);
    });
    frame.fFrameFlag ^= TOVA_PAGEFRAME_FLAG_HELD;
    TPageDepot_WriteFrame(depot, record, frame);
}

}  // namespace

tova_pix THTMLPageMaker_NextInDocument(TTree* tree, tova_pix at, tova_pix root)
{
    return TTree_NextInOrder(tree, at, root);
}

tova_pix THTMLPageMaker_NextPastChildren(TTree* tree, tova_pix at, tova_pix root)
{
    return TTree_NextPastChildren(tree, at, root);
}

void THTMLPageMaker_SheetTextChanging(THTMLPageMaker* self, tova_pix parent)
{
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (depot == nullptr || outline == nullptr || parent == tova_pix_nil)
        return;
    // Only a sheet in the page's order is read; the text itself is read
    // again with it, once the change is made. Whether the style element is
    // in the document is asked last: that walks to the top, and every
    // change of a deep page's tree comes here.
    const tova_pix style = StyleOf(depot, outline, parent);
    if (style != tova_pix_nil && TPageOutline_HTMLToken(outline, parent) == TOVA_HTML_TAG_STYLE &&
        TTree_Parent(&depot->fTree, style) == depot->fPageStyleRoot &&
        TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), parent))
        depot->fStyleFlag |= TOVA_DEPOT_STYLE_SHEETS_CHANGED;
}

int32_t THTMLPageMaker_ChainChildNotice(TPageMaker* base, tova_pix parent, tova_pix before, tova_pix item)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    TPageDepot* depot = THTMLPageMaker_Depot(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (depot == nullptr || outline == nullptr || item == tova_pix_nil)
        return 0;
    TTree* tree = &outline->fTree;
    THTMLPageMaker_SheetTextChanging(self, TTree_Parent(tree, item));
    THTMLPageMaker_SheetTextChanging(self, parent);
    const tova_pix root = TPageOutline_Root(outline);
    const bool joins = parent != tova_pix_nil && root != tova_pix_nil && TPageOutline_IsAncestorOf(outline, root, parent);
    auto each_style = [&](auto visit) {
        for (tova_pix at = item; at != tova_pix_nil; at = THTMLPageMaker_NextInDocument(tree, at, item))
            if (const tova_pix style = StyleOf(depot, outline, at))
                visit(style);
    };
    if (joins)
        for (tova_pix at = item; at != tova_pix_nil; at = THTMLPageMaker_NextInDocument(tree, at, item))
            if (TPageOutline_ItemTypeID(outline, at) == TOVA_OUTLINE_TYPEID_ELEMENT &&
                TPageOutline_HTMLToken(outline, at) == TOVA_HTML_TAG_STYLE)
                (void)THTMLPageMaker_AddScriptStyleElement(self, at);
    each_style([&](tova_pix style) { TPageDepot_LoosenPageStyle(depot, style); });
    for (tova_pix at = item; at != tova_pix_nil; at = THTMLPageMaker_NextInDocument(tree, at, item)) {
        HoldInlineFrame(self, at, !joins);
        if (!joins && !self->fLayout)
            TPageDepot_DropFocusOnElement(depot, at);
    }
    if (!joins)
        return 0;
    // With the subtree's styles out of the order, the first style at or after
    // the subtree's new place is the one they all go in front of, in their order.
    // It is looked for at the first style: an element appended at the end of a
    // deep nest with none climbs no nest for a place.
    bool placed = false;
    tova_pix next = tova_pix_nil;
    each_style([&](tova_pix style) {
        if (!placed) {
            const tova_pix place = before != tova_pix_nil ? before : AfterSubtree(tree, parent);
            next = place != tova_pix_nil ? TPageDepot_FindStyleAfter(depot, outline, place) : tova_pix_nil;
            placed = true;
        }
        TPageDepot_PlacePageStyle(depot, style, next);
    });
    return 0;
}

int32_t THTMLPageMaker_DetachItem(TPageMaker* base, tova_pix item)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    if (TPageOutline* outline = THTMLPageMaker_Outline(self); outline && item != tova_pix_nil)
        THTMLPageMaker_SheetTextChanging(self, TTree_Parent(&outline->fTree, item));
    // What leaves the page cannot keep the focus (document.activeElement
    // would name an element out of it, the keys act on it).
    if (TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self))
        TPageDepot_DropFocusOnElement(depot, item);
    HoldInlineFrame(self, item, true);
    return OnStyleOf(base, item, TPageDepot_LoosenPageStyle);
}

// The style outlives its element without pointing at a freed item; so does
// a form control's record, whose host control goes (an option's and an option
// group's are their select's); an inline frame's pane and record go.
int32_t THTMLPageMaker_ReleaseItem(TPageMaker* base, tova_pix item)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    ReleaseFormControl(self, item);
    ReleaseInlineFrame(self, item);
    if (TPageDepot* depot = THTMLPageMaker_Depot(self))
        TPageDepot_ForgetItemListeners(depot, uintptr_t(item));
    if (TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self))
        if (const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, item))
            TPageEditor_RemoveElementItem(editor, layout);
    return OnStyleOf(base, item, TPageDepot_DetachPageStyle);
}
