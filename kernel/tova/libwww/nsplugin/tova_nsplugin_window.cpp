// Plug-in windows of registry instances: where an instance lies on its
// page in document and view coordinates, whether it is in view, the page
// element and box it stands for, the host's key records as a plug-in reads
// them, and the focus a plug-in asks for.
#include "tova/libwww/nsplugin/tova_nsplugin_window.h"

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_aws.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_page.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/depot/tova_depot_event.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/layout/tova_editor_bounds.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// The layout of the instance's page; nil once the pane shows another.
TPageLayout* LayoutOf(const TNSPlugin_Instance& record)
{
    // A pane can outlive the page it was showing, so a layout alone proves nothing. Comparing the
    // layout's depot with the instance's own keeps callers from measuring or focusing against a
    // page the instance does not belong to.
    TPageLayout* layout = record.fPane ? TBrowserPane_PageLayout(record.fPane) : nullptr;
    return layout && record.fPageDepot && layout->fEditor.fPageDepot == record.fPageDepot ? layout : nullptr;
}

// The comparisons are strict, so rectangles that only share an edge do not meet: with a view 600
// high, a box starting at y 600 is outside and one starting at 599 is inside.
bool Intersect(const TRect& a, const TRect& b)
{
    return a.fX < b.fX + b.fWidth && b.fX < a.fX + a.fWidth && a.fY < b.fY + b.fHeight && b.fY < a.fY + a.fHeight;
}

}  // namespace

// Goes from the embed to its layout item, from there to the inline box that holds it, and on to
// that box's element; a nil on the way ends the walk. The editor is handed out as soon as the page
// is known to be current, so it can be set although nil is returned. Callers must test the result,
// not the editor.
tova_pix TNSPlugin_InstanceElement(TNSPlugin* registry, tova_pix instance, TPageEditor** outEditor)
{
    if (outEditor)
        *outEditor = nullptr;
    // This is a copy of the record; nothing written to it would reach the registry.
    const TNSPlugin_Instance record = TNSPlugin_ReadInstance(registry, instance);
    TPageLayout* layout = instance ? LayoutOf(record) : nullptr;
    if (!layout || !record.fPageEmbedPix)
        return tova_pix_nil;
    TPageEditor* editor = &layout->fEditor;
    if (outEditor)
        *outEditor = editor;
    const tova_pix item = TPageDepot_EmbedLayoutItem(record.fPageDepot, record.fPageEmbedPix);
    const tova_pix inline_item = item ? TPageEditor_Read(editor, item, &TEditorReplaced::fInline) : tova_pix_nil;
    return inline_item ? TPageEditor_Read(editor, inline_item, &TEditorInline::fElement) : tova_pix_nil;
}

// The way back from InstanceElement: the element's box, the embed object in it, the depot's embed,
// its instance. The item type is tested before each typed read, because a read through the wrong
// item structure would pick up unrelated fields.
tova_pix TNSPlugin_InstanceOfElement(TPageEditor* editor, tova_pix element)
{
    TPageDepot* depot = editor ? editor->fPageDepot : nullptr;
    if (!depot || !element || TPageEditor_ItemTypeID(editor, element) != TOVA_EDITOR_TYPEID_ELEMENT)
        return tova_pix_nil;
    const int32_t bind = TPageEditor_ElementBindType(editor, element);
    // The four embed display types are tested as one range, so their values must stay consecutive
    // from TOVA_EDITOR_BIND_EMBED on.
    if (bind < TOVA_EDITOR_BIND_EMBED || bind > TOVA_EDITOR_BIND_EMBED + 3)
        return tova_pix_nil;
    // An embed in a block of its own stands in that block's line.
    tova_pix box = TPageEditor_ElementBoxPix(editor, element);
    if (box && TPageEditor_ItemTypeID(editor, box) == TOVA_EDITOR_TYPEID_BLOCK)
        box = TPageEditor_Read(editor, box, &TEditorBlock::fInline);
    if (!box || TPageEditor_ItemTypeID(editor, box) != TOVA_EDITOR_TYPEID_INLINE)
        return tova_pix_nil;
    const tova_pix object = TPageEditor_Read(editor, box, &TEditorInline::fContent);
    if (!object || TPageEditor_ItemTypeID(editor, object) != TOVA_EDITOR_TYPEID_EMBED)
        return tova_pix_nil;
    const tova_pix embed = TPageEditor_Read(editor, object, &TEditorObject::fDepotObject);
    return embed ? TPageDepot_EmbedInstance(depot, embed) : tova_pix_nil;
}

tova_pix TNSPlugin_InstanceBox(TNSPlugin* registry, tova_pix instance, TPageEditor** outEditor)
{
    TPageEditor* editor = nullptr;
    const tova_pix element = TNSPlugin_InstanceElement(registry, instance, &editor);
    if (outEditor)
        *outEditor = editor;
    return element && TPageEditor_ItemTypeID(editor, element) == TOVA_EDITOR_TYPEID_ELEMENT
               ? TPageEditor_ElementBoxPix(editor, element)
               : tova_pix_nil;
}

// Both outputs are cleared first, so a failure leaves an empty rectangle. The editor is handed out
// once a box is found, before the bounds are measured, and therefore stays set when the measuring
// fails or gives an empty rectangle.
tova_bool TNSPlugin_InstanceDocRect(TNSPlugin* registry, tova_pix instance, TRect* outRect, TPageEditor** outEditor)
{
    TPageEditor* editor = nullptr;
    if (outRect)
        *outRect = TRect{};
    if (outEditor)
        *outEditor = nullptr;
    if (!TNSPlugin_InstanceBox(registry, instance, &editor))
        return tova_false;
    if (outEditor)
        *outEditor = editor;
    TRect rect{};
    const tova_pix element = TNSPlugin_InstanceElement(registry, instance, nullptr);
    if (TPageEditor_ElementBoundsRect(editor, element, &rect, nullptr, nullptr, tova_true) != 1 || rect.fWidth <= 0 ||
        rect.fHeight <= 0)
        return tova_false;
    if (outRect)
        *outRect = rect;
    return tova_true;
}

// On failure outRect keeps what the caller had in it, unlike in InstanceDocRect. A box at document
// y 900 with the page scrolled by 850 comes out at 50; one scrolled past the top gets a negative
// y.
tova_bool TNSPlugin_InstanceViewRect(TNSPlugin* registry, tova_pix instance, TRect* outRect)
{
    TRect rect{};
    if (!TNSPlugin_InstanceDocRect(registry, instance, &rect, nullptr))
        return tova_false;
    // No nil test is needed: InstanceDocRect succeeds only for an instance whose layout LayoutOf
    // has just found.
    const TPageLayout* layout = LayoutOf(TNSPlugin_ReadInstance(registry, instance));
    rect.fX -= layout->fScrollX;
    rect.fY -= layout->fScrollY;
    if (outRect)
        *outRect = rect;
    return tova_true;
}

// The registry is reached through the depot's pane and its browser, so a depot without a pane
// shows nothing. The given rectangle must be in view coordinates, as it is compared with the
// scrolled one.
tova_bool TNSPlugin_VisibleRect(TPageDepot* depot, uintptr_t, tova_pix instance, const TRect* rect)
{
    TBrowser* browser = depot && depot->fPane ? TBrowserPane_Browser(depot->fPane) : nullptr;
    TRect view{};
    if (!browser || !instance || !TNSPlugin_InstanceViewRect(&browser->fPlugins, instance, &view))
        return tova_false;
    TRect within{};
    if (rect) {
        within = *rect;
    } else {
        const TPageLayout* layout = LayoutOf(TNSPlugin_ReadInstance(&browser->fPlugins, instance));
        within = TRect{0, 0, layout->fViewWidth, layout->fViewHeight};
    }
    return Intersect(view, within) ? tova_true : tova_false;
}

tova_bool TNSPlugin_StreamVisibleRect(TPageDepot* depot, uintptr_t word, tova_pix stream, const TRect* rect)
{
    // The type test has to come before the read below, which takes the item for a stream without
    // asking.
    if (!depot || !TNSPlugin_IsStream(depot, stream))
        return tova_false;
    const tova_pix instance = TTree_ReadItem<TPageInclusion_NPStream>(&depot->fTree, stream).fNPInstancePix;
    return TNSPlugin_VisibleRect(depot, word, instance, rect);
}

void TNSPlugin_TranslateKeyEvent(uintptr_t, const TPageEvent* event, int32_t* outKey, int32_t* outCharacter,
                                 int32_t* outModifiers)
{
    TPageDepot_TranslateKey(event->fType, event->fKeyCode, event->fChar, event->fModifiers, outKey, outCharacter,
                            outModifiers);
}

namespace {

// The editor of the instance's page while its pane is the window's focused one.
TPageEditor* FocusedEditorOf(const TNSPlugin_Instance& record)
{
    TPageLayout* layout = LayoutOf(record);
    TBrowserWindow* window = layout ? TBrowserPane_Window(record.fPane) : nullptr;
    return window && TBrowserWindow_FocusedPane(window) == record.fPane ? &layout->fEditor : nullptr;
}

}  // namespace

void TNSPlugin_UpdateFocus(TNSPlugin* registry, tova_pix instance, tova_bool activate)
{
    const TNSPlugin_Instance record = TNSPlugin_ReadInstance(registry, instance);
    TPageLayout* layout = instance ? LayoutOf(record) : nullptr;
    TBrowserWindow* window = layout ? TBrowserPane_Window(record.fPane) : nullptr;
    if (!activate || !window)
        return;
    TPageEditor* editor = &layout->fEditor;
    // All three must hold for the call to be a repeat. The focus words are not refreshed on this
    // path; TNSPlugin_RequestFocus hands new ones on itself while the instance has the focus.
    if (TBrowserWindow_FocusedPane(window) == record.fPane && !editor->fCursorPageInputPix &&
        editor->fFocusedPlugin.fInstance == instance)
        return;
    // The plug-in takes the keys: whatever the window focused before loses them.
    if (TBrowserWindow_FocusedPane(window) != record.fPane || TBrowserPane_FocusedTarget(record.fPane))
        (void)TBrowserWindow_ChangeFocus(window, record.fPane, nullptr, 0, 0, 0);
    // Set after the window's focus has moved, so the instance is what the editor ends up with
    // whatever that move did to the field.
    editor->fFocusedPlugin = {instance, record.fFocusItem, record.fFocusData};
}

// Works on the live instance behind ndata, not on a copy, so the words remain in the record and
// TNSPlugin_UpdateFocus can pass them on later. If another instance has the focus, it keeps both
// the focus and its own words.
void TNSPlugin_RequestFocus(NPP npp, uintptr_t focusItem, uintptr_t focusData)
{
    auto* instance = npp ? static_cast<TNSPlugin_Instance*>(npp->ndata) : nullptr;
    if (!instance)
        return;
    instance->fFocusItem = focusItem;
    instance->fFocusData = focusData;
    instance->fFlags |= TOVA_NSPI_WANTS_FOCUS;
    TPageEditor* editor = FocusedEditorOf(*instance);
    if (editor && editor->fFocusedPlugin.fInstance == instance->fNPInstancePix) {
        editor->fFocusedPlugin.fItem = focusItem;
        editor->fFocusedPlugin.fData = focusData;
    }
}

// The comparison protects another instance: dropping one that is not focused leaves the editor's
// current plug-in alone.
void TNSPlugin_DropFocus(TNSPlugin* registry, tova_pix instance)
{
    TPageLayout* layout = instance ? LayoutOf(TNSPlugin_ReadInstance(registry, instance)) : nullptr;
    if (layout && layout->fEditor.fFocusedPlugin.fInstance == instance)
        layout->fEditor.fFocusedPlugin = {};
}

namespace {

// The embed's instance of the registry, nil for none or a kernel class's.
tova_pix RegistryInstanceOf(TPageDepot* depot, tova_pix embed)
{
    return depot && embed ? TPageDepot_ReadEmbed(depot, embed).fPluginPix : tova_pix_nil;
}

}  // namespace

// An embed without an instance or without a host window still goes through here, since its shown
// flag has to be cleared in every case.
void TNSPlugin_DetachEmbedWindow(TNSPlugin* registry, tova_pix pageEmbed, TPageDepot* depot)
{
    if (!registry || !depot || !pageEmbed)
        return;
    const tova_pix instance = RegistryInstanceOf(depot, pageEmbed);
    TNSPlugin_DropFocus(registry, instance);
    const TNSPlugin_Instance record = TNSPlugin_ReadInstance(registry, instance);
    if (instance && record.fAWSEmbedWindow) {
        // The host's table may lack the procedure; the window is then left as it is and the embed
        // is still marked as not shown. The last argument, 0, asks for hiding.
        if (const auto show = TAWSEmbedInterface_Slot<TAWSEmbedShowWindowProc>(TNSPlugin_HostEmbedInterface(record),
                                                                               kAWSEmbed_ShowWindow))
            show(record.fPane, nullptr, record.fAWSEmbedWindow, 0);
    }
    // The embed is read only now because the whole record is written back: a copy taken before the
    // host's call would undo changes that call made to it.
    TPageEmbed embed = TPageDepot_ReadEmbed(depot, pageEmbed);
    embed.fEmbedFlag &= ~uint32_t(TOVA_PAGEEMBED_FLAG_SHOWN);
    TPageDepot_WriteEmbed(depot, pageEmbed, embed);
}

void TNSPlugin_HideEmbedWindowsOutOfView(TPageDepot* depot)
{
    TBrowser* browser = depot && depot->fPane ? TBrowserPane_Browser(depot->fPane) : nullptr;
    if (!browser || !depot->fEmbedRoot)
        return;
    // Detaching clears a flag and leaves the embed in the tree, so stepping on from it afterwards
    // works. The flag test also means a hidden embed is not hidden again on the next pass.
    for (tova_pix embed = TTree_FirstChild(&depot->fTree, depot->fEmbedRoot); embed;
         embed = TTree_Next(&depot->fTree, embed)) {
        const tova_pix instance = RegistryInstanceOf(depot, embed);
        if (!instance || !(TPageDepot_ReadEmbed(depot, embed).fEmbedFlag & TOVA_PAGEEMBED_FLAG_SHOWN))
            continue;
        if (!TNSPlugin_VisibleRect(depot, 0, instance, nullptr))
            TNSPlugin_DetachEmbedWindow(&browser->fPlugins, embed, depot);
    }
}

void TNSPlugin_ActivateEmbedWindow(TNSPlugin* registry, tova_pix instance)
{
    const TNSPlugin_Instance record = TNSPlugin_ReadInstance(registry, instance);
    if (!instance || !record.fAWSEmbedWindow)
        return;
    if (const auto focus = TAWSEmbedInterface_Slot<TAWSEmbedFocusWindowProc>(TNSPlugin_HostEmbedInterface(record),
                                                                             kAWSEmbed_FocusWindow))
        focus(record.fPane, record.fAWSEmbedWindow);
}
