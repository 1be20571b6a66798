/*
 * Finds the pictures of a pane's page and has them loaded, runs the image-select mode, and serves
 * the pane's content, forms and next action event. A load by point climbs from the element under
 * the point through its ancestors until a box gives a picture, and a load by selection starts from
 * the target in the pane's focus state; both end in one step that asks the depot for the picture
 * and wakes the host if that worked. The parent of a page image in the depot's tree is its
 * inclusion, which decides whether the picture can be selected and leads to its data. Missing
 * panes, depots or layouts end an operation early.
 */
#include "tova/libwww/browser/tova_browser_winimage.h"

#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_input.h"
#include "tova/libwww/layout/tova_editor_append.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_elementinfo.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_editor_style.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// The style-switch bit that has the window set the focus by itself.
constexpr uint32_t kStyle_AutoSetFocus = 0x8000;

void Wake(TBrowser* browser)
{
    if (browser)
        TBrowser_WakeUpApplication(browser);
}

// The pane's depot while its page is active, else none.
TPageDepot* ActiveDepot(TBrowserPane* pane)
{
    // The two load operations come through here and so need a started depot; counting pictures and
    // fetching the selected picture's data take the depot without that test.
    TPageDepot* depot = pane ? TBrowserPane_PageDepot(pane) : nullptr;
    return depot && (depot->fFlag & TOVA_DEPOT_STARTED) ? depot : nullptr;
}

// The target the user has picked: the pointer's in the image-select mode, else the focused one.
TPageFocusTarget* PickedTarget(TBrowserPane* pane)
{
    TPageFocusState* state = TPageDepot_KeptFocusState(pane);
    if (!state)
        return nullptr;
    // Either pointer can be null although there is a state, so callers look at the target's kind
    // before they use it.
    return TBrowserPane_IsPointerMode(pane) ? state->fPointer : state->fFocused;
}

// A nil picture gives 0, so callers hand over the result of their search untested. Of the flags
// only kPaneImage_AllPlaces counts here; those that leave pictures out were applied during the
// search.
int32_t LoadPageImage(TBrowser* browser, TPageDepot* depot, tova_pix page_image, uint32_t flags)
{
    if (!page_image || !TPageDepot_LoadDeferredImage(depot, page_image, (flags & kPaneImage_AllPlaces) ? tova_true
                                                                                                       : tova_false))
        return 0;
    Wake(browser);
    return 1;
}

// ---- The picture under a point ---------------------------------------------------------------

// The background picture of a box's located style, the style let go again.
template <typename Style>
tova_pix LocatedBackImage(TPageEditor* e, tova_pix box, const Style* (*locate)(TPageEditor*, tova_pix),
                          void (*unlocate)(TPageEditor*, tova_pix))
{
    // The image is copied out while the style is located, and the style is not touched after the
    // unlocate. The result of locate is read straight away, so the inline and block cases first
    // check that their box has such a style.
    const tova_pix image = locate(e, box)->fBack.fImage;
    unlocate(e, box);
    return image;
}

// The picture an element's box gives at the point, by the kind of its box,
// unless the flags leave that kind out; nil none.
tova_pix BoxImage(TPageEditor* e, tova_pix element, int32_t x, int32_t y, uint32_t flags)
{
    const tova_pix box = TPageEditor_Read(e, element, &TEditorElement::fBox);
    const bool backgrounds = !(flags & kPaneImage_NoBackground);
    // An element without a box becomes -1 and falls to the default, which gives nil and lets the
    // climb in ImageAt go on to the parent.
    switch (box ? TPageEditor_ItemTypeID(e, box) : -1) {
    case TOVA_EDITOR_TYPEID_INLINE: {
        // An inline that holds an image answers for that image alone. With kPaneImage_NoInline it
        // gives nil and its own background is not tried; the search then moves to the ancestors.
        const tova_pix content = TPageEditor_Read(e, box, &TEditorInline::fContent);
        if (content && TPageEditor_ItemTypeID(e, content) == TOVA_EDITOR_TYPEID_IMAGE)
            return (flags & kPaneImage_NoInline) ? tova_pix_nil : TPageEditor_Read(e, content, &TEditorImage::fPageImage);
        if (!backgrounds || !TPageEditor_Read(e, box, &TEditorInline::fInlineBoxStyle))
            return tova_pix_nil;
        return LocatedBackImage(e, box, TPageEditor_LocateInlineBoxStyle, TPageEditor_UnlocateInlineBoxStyle);
    }
    case TOVA_EDITOR_TYPEID_BLOCK: {
        // The marker comes before the block's background, and it is the only case where the point
        // matters, since a block's marker covers just part of it.
        if (!(flags & kPaneImage_NoMarker))
            if (const tova_pix marker = TPageEditor_MarkerImageAt(e, box, x, y))
                return marker;
        if (!backgrounds || !TPageEditor_Read(e, box, &TEditorBlock::fExStyle))
            return tova_pix_nil;
        return LocatedBackImage(e, box, TPageEditor_LocateBlockExStyle, TPageEditor_UnlocateBlockExStyle);
    }
    case TOVA_EDITOR_TYPEID_TCELL: {
        if (!backgrounds)
            return tova_pix_nil;
        return LocatedBackImage(e, box, TPageEditor_LocateCellExStyle, TPageEditor_UnlocateCellExStyle);
    }
    case TOVA_EDITOR_TYPEID_TABLE: {
        // The table item is copied out of the editor first, as TEditorTable_Word reads from a
        // plain TEditorTable. The word is taken as unsigned before it becomes a tova_pix.
        const TEditorTable table = TPageEditor_CopyOf<TEditorTable>(e, box);
        return backgrounds ? tova_pix(uint32_t(TEditorTable_Word(&table, TOVA_EDITOR_TABLE_BGIMAGE))) : tova_pix_nil;
    }
    case TOVA_EDITOR_TYPEID_TCAPTION:
        return backgrounds ? TPageEditor_CopyOf<TEditorTCaption>(e, box).fBack.fImage : tova_pix_nil;
    default: return tova_pix_nil;
    }
}

tova_pix ImageAt(TPageLayout* layout, int32_t x, int32_t y, uint32_t flags)
{
    TPageEditor* e = &layout->fEditor;
    TPageElementAtPoint at{};
    TPageEditor_ElementAtPoint(e, x, y, &at);
    // The innermost picture wins. For a point on plain text in a cell of a table with a background
    // picture, the text and the cell give nil and the table's picture is returned. Items that are
    // not elements are passed over, but the climb goes on through their parents.
    for (tova_pix element = at.fElement; element; element = TTree_Parent(&e->fTree, element)) {
        if (TPageEditor_ItemTypeID(e, element) != TOVA_EDITOR_TYPEID_ELEMENT)
            continue;
        if (const tova_pix image = BoxImage(e, element, x, y, flags))
            return image;
    }
    // The canvas background lies behind everything, so it is the last choice, also for a point
    // that hits no element.
    return (flags & kPaneImage_NoBackground) ? tova_pix_nil : tova_pix(layout->fCanvasBackgroundImage);
}

}  // namespace

// ---- Pictures --------------------------------------------------------------------------------------

int32_t TBrowser_PaneImages(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    TPageDepot* depot = pane ? TBrowserPane_PageDepot(pane) : nullptr;
    const TPageFocusState* state = depot ? TPageDepot_KeptFocusState(pane) : nullptr;
    int32_t count = 0;
    // Without a focus state the loop does not run and the count is 0, the same answer as for a
    // page without pictures.
    for (int32_t i = 0; state && i < state->fMadeCount; ++i) {
        const TPageFocusTarget* target = &state->fMade[i];
        if (target->fHidden || TPageFocusTarget_Kind(target) != kPageFocusTargetKind_Image)
            continue;
        // Asked now: a picture may have become one to pick since its page was laid out.
        const tova_pix page_image = TPageDepot_FocusTargetPageImage(pane, target);
        // The test is made on the inclusion, the page image's parent, not on the page image
        // itself. TBrowser_PaneSelectedImageData applies the same one before it gives out data.
        if (page_image && TPageDepot_CanSelectImage(depot, TTree_Parent(&depot->fTree, page_image)))
            ++count;
    }
    return count;
}

int32_t TBrowser_PaneLoadImage(TBrowser* browser, TBrowserPane* pane, int32_t x, int32_t y, uint32_t flags)
{
    TPageDepot* depot = ActiveDepot(pane);
    TPageLayout* layout = depot ? TBrowserPane_PageLayout(pane) : nullptr;
    // ImageAt reads the layout's editor at once, so a page not yet laid out has to leave here.
    if (!layout)
        return 0;
    return LoadPageImage(browser, depot, ImageAt(layout, x, y, flags), flags);
}

int32_t TBrowser_PaneLoadSelectedImage(TBrowser* browser, TBrowserPane* pane, uint32_t flags)
{
    TPageDepot* depot = ActiveDepot(pane);
    const TPageFocusTarget* target = depot ? PickedTarget(pane) : nullptr;
    // Indexed by the target's kind, so the order must follow the kinds' numbers: kind 0 is left
    // out by kPaneImage_NoPictureTarget, kind 2 by kPaneImage_NoKeysTarget. A new kind needs an
    // entry of its own here.
    static const uint32_t kLeftOutBy[] = {kPaneImage_NoPictureTarget, kPaneImage_NoAreaTarget,
                                          kPaneImage_NoKeysTarget};
    const int32_t kind = TPageFocusTarget_Kind(target);
    // The negative kind is tested first because kind is the index into the table. When the
    // browser's fSelectedImageAnyKind is set, the leave-out flags are not consulted and a target
    // of whatever kind goes on.
    if (kind < 0 || (!(browser && browser->fSelectedImageAnyKind) && (flags & kLeftOutBy[kind])))
        return 0;
    return LoadPageImage(browser, depot, TPageDepot_FocusTargetPageImage(pane, target), flags);
}

void TBrowser_PaneSetImageSelectMode(TBrowser* browser, TBrowserPane* pane, int32_t on)
{
    (void)browser;
    TBrowserWindow* window = pane ? pane->fWindow : nullptr;
    // Both sides are made bool, so an on of 5 equals a mode that is already on. Asking for the
    // mode the pane has does nothing, which keeps a repeated call from moving the focus one target
    // further.
    if (!window || !(TBrowserPane_Flags(pane) & TOVA_PANE_STARTED) || bool(on) == bool(TBrowserPane_IsPointerMode(pane)))
        return;
    // The move information below is asked of the window and concerns its focused pane, so this
    // pane has to get the focus first.
    if (TBrowserWindow_FocusedPane(window) != pane)
        (void)TBrowserWindow_ChangeFocus(window, pane, nullptr, 0, 0, 0);
    // Switched before the move information is asked for, so that the next target is looked up with
    // the pane in its new mode.
    TBrowserPane_SetPointerMode(pane, on ? tova_true : tova_false);
    // Turning the mode on goes on to pick a target; turning it off does so only when the window
    // sets the focus by itself.
    if (!on && !(window->fSettings.fStyleFlags & kStyle_AutoSetFocus))
        return;
    TBrowserFocusMoveInfo info;
    TBrowserWindow_FocusMoveInfo(window, &info, nullptr, 0, 0);
    // If the focus did not reach this pane, or there is no next target, the mode stays switched
    // and no target is picked.
    if (TPageFocusTarget* next = info.fFocusedPane == pane ? info.fNext[TOVA_EVT_NEXT] : nullptr)
        (void)TBrowserWindow_ChangeFocus(window, pane, next, 0, 0, kChangeFocus_ScrollIntoView);
}

TContent* TBrowser_PaneSelectedImageData(TBrowser* browser, TBrowserPane* pane)
{
    (void)browser;
    // Only in the image-select mode, so PickedTarget gives the pointer's target here and not the
    // focused one.
    TPageDepot* depot = pane && TBrowserPane_IsPointerMode(pane) ? TBrowserPane_PageDepot(pane) : nullptr;
    const TPageFocusTarget* target = depot ? PickedTarget(pane) : nullptr;
    const int32_t kind = TPageFocusTarget_Kind(target);
    // A missing target fails this test too, before its page image is looked up.
    if (kind != kPageFocusTargetKind_Image && kind != kPageFocusTargetKind_Item)
        return nullptr;
    const tova_pix page_image = TPageDepot_FocusTargetPageImage(pane, target);
    const tova_pix inclusion = page_image ? TTree_Parent(&depot->fTree, page_image) : tova_pix_nil;
    if (!inclusion || !TPageDepot_CanSelectImage(depot, inclusion))
        return nullptr;
    return TPageDepot_ImageData(depot, inclusion);
}

// ---- The content and its forms ---------------------------------------------------------------------

TContentSpec* TBrowser_PaneContentInfo(TBrowser* browser, TBrowserPane* pane)
{
    const TContent* content = pane ? TBrowser_PaneContent(browser, pane) : nullptr;
    return content ? TContent_ContentSpec(content) : nullptr;
}

int32_t TBrowser_PaneMakeURLWithFragment(TBrowser* browser, TBrowserPane* pane, int32_t a, int32_t b,
                                         TURLString* out)
{
    // How the fragment is joined is the content's own; a and b ask nothing of it here.
    (void)a;
    (void)b;
    // Cleared before anything can fail, so the caller finds a nil handle after each error and
    // never an old string.
    if (out)
        *out = tova_handle_nil;
    // A null out also leaves content null, so the return of -1 below comes before the write
    // through out.
    const TContent* content = pane && out ? TBrowser_PaneContent(browser, pane) : nullptr;
    if (!content || !TContent_URL(content))
        return -1;
    *out = TContent_URLWithFragment(content);
    // A nil string after a URL was found counts as out of memory, which keeps it apart from the -1
    // for no content or no URL.
    return *out ? 0 : TOVA_E_NOMEM;
}

void TBrowser_PaneResetForm(TBrowser* browser, TBrowserPane* pane)
{
    TPageDepot* depot = pane && pane->fPageContent ? TBrowserPane_PageDepot(pane) : nullptr;
    if (!depot)
        return;
    // The first child of the form root holds the controls outside any form,
    // which no form's reset reaches.
    const tova_pix loose = depot->fFormRoot ? TTree_FirstChild(&depot->fTree, depot->fFormRoot) : tova_pix_nil;
    // With the children loose, A and B, A and B are reset and loose is passed over. The next
    // sibling is read after the reset, so resetting must leave a form in its place in the tree.
    for (tova_pix form = loose ? TTree_Next(&depot->fTree, loose) : tova_pix_nil; form;
         form = TTree_Next(&depot->fTree, form))
        TPageDepot_ResetForm(depot, form);
    // The host is woken even when the page has no form to reset.
    Wake(browser);
}

// ---- The next action event -------------------------------------------------------------------------

namespace {

// The pane's layout is given what the next action event carries, and its
// window notes the pane whose layout holds it.
template <typename Set>
void SetNextAction(TBrowserPane* pane, Set set)
{
    // The window is required along with the layout, because the pane is noted in it below.
    TPageLayout* layout = pane && pane->fWindow ? TBrowserPane_PageLayout(pane) : nullptr;
    if (!layout)
        return;
    set(layout);
    // A window notes one pane, so a later call for another pane takes its place. A call that found
    // no layout leaves the earlier note alone.
    pane->fWindow->fActionPane = pane;
}

}  // namespace

// The set step runs before SetNextAction returns, so capturing the arguments by reference holds.
// The host is not woken: this only prepares what the next event carries.
void TBrowser_PaneSetActionTarget(TBrowser* browser, TBrowserPane* pane, uintptr_t input, int32_t kind,
                                  intptr_t data)
{
    (void)browser;
    SetNextAction(pane, [&](TPageLayout* layout) { TPageLayout_SetActionTarget(layout, input, kind, data); });
}

// Value and target reach the layout through separate calls, and either one alone makes this pane
// the window's action pane.
void TBrowser_PaneSetActionValue(TBrowser* browser, TBrowserPane* pane, intptr_t value, int32_t kind, intptr_t data)
{
    (void)browser;
    SetNextAction(pane, [&](TPageLayout* layout) { TPageLayout_SetActionValue(layout, value, kind, data); });
}
