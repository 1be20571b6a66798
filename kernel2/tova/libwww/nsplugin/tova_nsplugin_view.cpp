// Where plug-in instances show: the rectangles of their embed boxes, their
// windows hidden when a scroll takes the boxes out of view, the instance of
// an element's box, and the windows reloaded for a plug-in change.
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"

#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"
#include "tova/libwww/nsplugin/tova_nsplugin_neighbours.h"

namespace tova2 {

namespace {

template <typename Record>
Record ReadLayoutItem(TPageEditor* editor, tova_pix pix)
{
    return TNSPlugin_Read<Record>(&editor->fTree, pix);
}

}  // namespace

// Gives the box in pane coordinates. The parent's page position is added to the embed's own offset
// and the scroll is taken off: a parent at (100, 900), an embed rectangle of 5, 10, 200, 150 and a
// vertical scroll of 800 give 105, 110, 200, 150. An instance without pane or layout item yields
// the empty rectangle set at the start.
void TNSPlugin_InstanceRect(TNSPlugin* registry, tova_pix instance, TRect* out_rect)
{
    *out_rect = TRect{0, 0, 0, 0};
    const TNSPluginInstance record = TNSPlugin_ReadInstance(registry, instance);
    if (!record.fPane || !record.fLayoutItem)
        return;
    TPageLayout* layout = &record.fPane->fPageLayout;
    TPageEditor* editor = &layout->fEditor;
    const TEditorEmbedItem embed = ReadLayoutItem<TEditorEmbedItem>(editor, record.fLayoutItem);
    int32_t x = 0, y = 0;
    (void)TPageEditor_ItemPagePosition(editor, TTree_Parent(&editor->fTree, record.fLayoutItem), &x, &y);
    const int32_t* r = embed.fReplaced.fRect;
    *out_rect = TRect{x + r[0] - layout->fScrollX, y + r[1] - layout->fScrollY, r[2], r[3]};
}

void TNSPlugin_InvalidateInstance(TNSPlugin* registry, tova_pix instance)
{
    TRect rect;
    TNSPlugin_InstanceRect(registry, instance, &rect);
    const TBrowserPane* pane = TNSPlugin_ReadInstance(registry, instance).fPane;
    if (pane && !TRect_IsEmpty(&rect))
        TBrowserPane_InvalidateVisible(const_cast<TBrowserPane*>(pane), &rect);
}

// Only hides and never shows a window again. Instances of other panes and windows not marked as
// shown are skipped.
void TNSPlugin_HideHiddenWindows(TNSPlugin* registry, TBrowserPane* pane)
{
    TRect visible;
    TBrowserPane_VisibleRect(pane, &visible);
    TNSPlugin_ForEachInstance(registry, [&](tova_pix pix, const TNSPluginInstance& record) {
        if (record.fPane != pane || !(record.fFlags & TOVA_NSPLUGIN_WINDOW_SHOWN))
            return;
        TRect rect, common;
        TNSPlugin_InstanceRect(registry, pix, &rect);
        // An instance that has lost its layout item has an empty rectangle here, the same as one
        // with no pane.
        if (!TRect_IntersectRect(&rect, &visible, &common))
            TNSPlugin_HideWindow(registry, pix);
    });
}

// Follows the element's inline box to its paragraph item and, if that is an embed, to the instance
// stored in it. A nil box, or another item type at either stage, gives nil; the type is checked
// before each read because the read itself takes the record type on trust.
tova_pix TNSPlugin_ElementInstance(TPageEditor* editor, tova_pix element_box)
{
    if (!element_box || TPageEditor_ItemTypeID(editor, element_box) != TOVA_EDITOR_TYPEID_INLINE)
        return tova_pix_nil;
    const tova_pix item = ReadLayoutItem<TEditorInlineItem>(editor, element_box).fParaItem;
    if (!item || TPageEditor_ItemTypeID(editor, item) != TOVA_EDITOR_TYPEID_EMBED)
        return tova_pix_nil;
    return tova_pix(ReadLayoutItem<TEditorEmbedItem>(editor, item).fPageEmbed);
}

void TNSPlugin_ReloadWindowsWithPlugins(TNSPlugin* registry, tova_bool flag)
{
    if (!flag || !registry->fBrowser)
        return;
    // A reload ends the instances of its window; the ring stays.
    TBrowserWindow* next = nullptr;
    for (TBrowserWindow* window = registry->fBrowser->fWindows.fFirst; window; window = next) {
        // Taken before the reload, so the walk does not depend on the window afterwards.
        next = window->fNext;
        // The instances are searched to the end before anything is reloaded. Reloading from inside
        // the callback would end instances while they are being walked.
        bool shows = false;
        TNSPlugin_ForEachInstance(registry, [&](tova_pix, const TNSPluginInstance& record) {
            shows = shows || (record.fPane && record.fPane->fWindow == window);
        });
        if (shows)
            (void)TBrowser_WindowReload(registry->fBrowser, window, 0);
    }
}

}  // namespace tova2
