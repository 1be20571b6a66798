// Page depot: the load event of pages and frames.
#include "tova/libwww/depot/tova_depot_loadevent.h"

#include <climits>

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panequery.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/depot/tova_depot_listener.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace {

// Null when the depot, its pane or the pane's layout is absent, so callers need test only the
// result.
TPageEditor* EditorOf(TPageDepot* depot)
{
    TPageLayout* layout = depot && depot->fPane ? TBrowserPane_PageLayout(depot->fPane) : nullptr;
    return layout ? &layout->fEditor : nullptr;
}

// Reads through `depot` unchecked, so callers test it first. 0 means there is no element to aim a
// root event at.
uintptr_t ElementRoot(TPageDepot* depot)
{
    const TPageEventTree* tree = depot->fEventTree;
    return tree && tree->fElementRoot ? tree->fElementRoot(tree->fUser) : 0;
}

// The frame record of `pane` in the depot of the page holding it.
tova_pix FrameItemOf(const TBrowserPane* pane) { return pane->fPageFramePix ? pane->fPageFramePix : pane->fFramePix; }

// The record is read as a copy, so the flag counts only once written back. Its other flags
// survive, and marking twice changes nothing.
void MarkLoaded(TPageDepot* depot, tova_pix frame)
{
    TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    record.fFrameFlag |= TOVA_PAGEFRAME_FLAG_LOADED;
    TPageDepot_WriteFrame(depot, frame, record);
}

// An element without a bind passes too; the caller's search for a frame record then decides
// whether it stands for a frame.
bool IsFrameBind(int32_t bind)
{
    return bind == TOVA_EDITOR_BIND_NONE || (bind >= TOVA_EDITOR_BIND_IFRAME && bind <= TOVA_EDITOR_BIND_IFRAME + 3) ||
           bind == TOVA_EDITOR_BIND_FRAME;
}

// The frame element of `pane` as the holder's layout laid it out; nil none.
tova_pix FrameLayoutElement(TPageDepot* holder, TBrowserPane* pane)
{
    // The pane knows its frame element as a document node, while events are aimed at layout
    // elements, hence the translation.
    TPageEditor* editor = EditorOf(holder);
    return editor ? TPageEditor_ElementOfDocNode(editor, pane->fFrameElementPix) : tova_pix_nil;
}

}  // namespace

int32_t TPageDepot_SendRootEvent(TPageDepot* depot, int32_t type)
{
    const uintptr_t root = depot ? ElementRoot(depot) : 0;
    return root && TPageDepot_SendElementEvent(depot, root, type) ? 1 : 0;
}

int32_t TPageDepot_SendUnloadEvent(TPageDepot* depot)
{
    return TPageDepot_SendRootEvent(depot, TOVA_PAGEEVENT_TYPEID_UNLOAD);
}

tova_bool TPageDepot_HearsUnload(TPageDepot* depot)
{
    // The unload goes to the element root, and the handlers that hear it are
    // the document's: the body's own and the window's listeners.
    TPageScriptContext* context = depot && depot->fPane ? depot->fPane->fScriptContext : nullptr;
    TPageOutline* outline = context ? TBrowserPane_Outline(depot->fPane) : nullptr;
    const tova_pix document = outline ? TPageOutline_Root(outline) : tova_pix_nil;
    // Without an element root the unload would have no target, so the answer is no even where a
    // handler exists.
    if (!document || !ElementRoot(depot))
        return tova_false;
    if (TPageDepot_FindListener(context, uint32_t(document), TOVA_PAGEEVENT_LISTENER_TYPE_SCRIPT,
                                TOVA_PAGEEVENT_TYPEID_UNLOAD))
        return tova_true;
    // Listeners made through the DOM are children of the document's event target in the depot's
    // tree; a target without children has none to search.
    const tova_pix target = TPageDepot_ItemEventTarget(depot, document, tova_false);
    const tova_pix last = target ? TTree_LastChild(&depot->fTree, target) : tova_pix_nil;
    return last && TPageDepot_NextDOMListener(depot, target, tova_pix_nil, last, TOVA_PAGEEVENT_TYPEID_UNLOAD,
                                              tova_handle_nil, tova_false, tova_false)
               ? tova_true
               : tova_false;
}

int32_t TPageDepot_SendLoadEvent(TPageDepot* depot)
{
    if (!depot || !(depot->fFlag & TOVA_DEPOT_STARTED))
        return 0;
    // Ready: the page is done (load state) and its load has not gone yet.
    if ((depot->fFlag & (TOVA_DEPOT_LOAD_STATE | TOVA_DEPOT_LOAD_SENT)) != TOVA_DEPOT_LOAD_STATE)
        return 0;
    // Returning here leaves the sent flag clear, so the try made when a later frame finishes can
    // still succeed.
    if (!TPageDepot_AllFramesLoaded(depot, tova_false))
        return 0;
    // Tested before the flag is set: otherwise the load would count as sent with no element to
    // receive it.
    if (!ElementRoot(depot))
        return 0;
    // Set before the event goes out, so that any further try stops at the flag test above and the
    // page's load is not sent twice.
    depot->fFlag |= TOVA_DEPOT_LOAD_SENT;
    return TPageDepot_SendRootEvent(depot, TOVA_PAGEEVENT_TYPEID_LOAD);
}

void TPageDepot_FrameLoaded(TPageDepot* depot, TBrowserPane* pane)
{
    TOVA_ASSERT(depot && (depot->fFlag & TOVA_DEPOT_STARTED));
    TOVA_ASSERT(pane && FrameItemOf(pane));
    if (!depot || !(depot->fFlag & TOVA_DEPOT_STARTED) || !pane || !FrameItemOf(pane))
        return;
    MarkLoaded(depot, FrameItemOf(pane));
    (void)TPageDepot_SendLoadEvent(depot);
}

int32_t TPageDepot_LoadDefaultAction(TPageDepot* depot, const TPageEventRecord* event, int32_t* out_wake)
{
    *out_wake = INT_MAX;
    TPageEditor* editor = EditorOf(depot);
    const tova_pix target = tova_pix(event->fTarget);
    if (!editor || !target || TPageEditor_ItemTypeID(editor, target) != TOVA_EDITOR_TYPEID_ELEMENT)
        return 0;
    const int32_t bind = TPageEditor_ElementBindType(editor, target);
    if (IsFrameBind(bind)) {
        // The load of a frame's own page reached its element here.
        const tova_pix node = TPageEditor_Read(editor, target, &TEditorElement::fDocNode);
        // Frame records are found by document node, not by layout element, so the target is first
        // turned into its node.
        const tova_pix frame = node ? TPageDepot_FindFrameOfElement(depot, node) : tova_pix_nil;
        if (frame) {
            MarkLoaded(depot, frame);
            (void)TPageDepot_SendLoadEvent(depot);
        }
        // Nothing is passed up from here. If page A frames B and B frames C, C's load reaches its
        // element in B, which marks C and may send B's own load; that one arrives at B's root and
        // takes the branch below towards A.
        return 0;
    }
    if (bind != TOVA_EDITOR_BIND_ROOT && bind != TOVA_EDITOR_BIND_FRAMESET)
        return 0;
    TOVA_ASSERT_MSG(event->fTarget == ElementRoot(depot), "in_event->fTarget == TPageEditor_ElementRoot(editor)");
    TBrowserPane* pane = depot->fPane;
    TBrowserPane* parent = pane ? pane->fPage.fParent : nullptr;
    // A page with no parent pane or no frame element ends the chain: there is no page above to
    // tell.
    if (!parent || !pane->fFrameElementPix)
        return 0;
    TBrowserPane* holder = TBrowserPane_FrameHolder(pane);
    TPageDepot* above = holder ? TBrowserPane_PageDepot(holder) : nullptr;
    // `above` may be null here; both functions answer 0 for that.
    const int32_t sent = (TBrowserPane_Flags(pane) & TOVA_PANE_IFRAMEROOT) ? TPageDepot_InlineFrameLoaded(above, pane)
                                                                           : TPageDepot_FrameSetLoaded(above, pane);
    if (sent)
        *out_wake = 0;
    return 0;
}

int32_t TPageDepot_FrameSetLoaded(TPageDepot* depot, TBrowserPane* pane)
{
    if (!depot || !FrameItemOf(pane))
        return 0;
    const tova_pix element = FrameLayoutElement(depot, pane);
    TPageEditor* editor = EditorOf(depot);
    // The frame is not marked yet: the default action of this load does it when the event is
    // dispatched.
    if (element && TPageEditor_IsElementLaidOut(editor, element))
        return TPageDepot_SendElementEvent(depot, element, TOVA_PAGEEVENT_TYPEID_LOAD) ? 1 : 0;
    // With no laid-out element there is no event whose default action could mark the frame, so it
    // is marked directly.
    MarkLoaded(depot, FrameItemOf(pane));
    (void)TPageDepot_SendLoadEvent(depot);
    return 0;
}

int32_t TPageDepot_InlineFrameLoaded(TPageDepot* depot, TBrowserPane* pane)
{
    if (!depot)
        return 0;
    const tova_pix element = FrameLayoutElement(depot, pane);
    // Unlike a frameset's frame, an inline frame without a layout element leaves its record
    // unmarked here and the holder's load untried.
    if (!element)
        return 0;
    return TPageDepot_SendElementEvent(depot, element, TOVA_PAGEEVENT_TYPEID_LOAD) ? 1 : 0;
}
