// Page depot: the frame records and the embed list of a page.
#include "tova/libwww/depot/tova_page_depot_frame.h"
#include "tova/libwww/depot/tova_depot_image.h"

#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_loadevent.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_format.h"
#include "tova/libwww/layout/tova_editor_frame.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_layout.h"

namespace {

// A depot made without its page roots (as the tests make theirs) gets the
// root on its first record.
tova_pix Root(TPageDepot* depot, tova_pix TPageDepot::*root)
{
    if (depot->*root == tova_pix_nil) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
        depot->*root = TTree_NewZeroItem(&depot->fTree, 1);
    }
    return depot->*root;
}

tova_pix NewFrameRecord(TPageDepot* depot, tova_pix element, bool frameset)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    const tova_pix item = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageFrame)));
    if (!item)
        return tova_pix_nil;
    TPageFrame record{};
    record.fFrameFlag = TOVA_PAGEFRAME_FLAG_NEW | (frameset ? TOVA_PAGEFRAME_FLAG_FRAMESET : 0u);
    record.fFrameElement = element;
    record.fBorderColor = TOVA_PAGEFRAME_BORDER_COLOR;
    record.fFrameWidth = -1;
    record.fFrameHeight = -1;
    if (!frameset) {
        record.fFrameWords[0] = -1;
        record.fFrameWords[1] = -1;
        record.fGrowWidth = -1;
        record.fGrowHeight = -1;
        record.fBoxWidth = -1;
        record.fBoxHeight = -1;
    }
    TTree_WriteItem(&depot->fTree, item, record);
    return item;
}

void ReleaseTexts(TPageDepot* depot, tova_pix frame)
{
    TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    TFrameSetSpec_Clear(&record.fFrameSet, tova_false);
    if (record.fFrameName)
        TFixedString_AddRefCount(record.fFrameName, -1);
    if (record.fFrameURL)
        TFixedString_AddRefCount(record.fFrameURL, -1);
    record.fFrameName = tova_handle_nil;
    record.fFrameURL = tova_handle_nil;
    TTree_WriteItem(&depot->fTree, frame, record);
}

// The next record in tree order below `root`.
tova_pix NextInTree(TPageDepot* depot, tova_pix root, tova_pix item)
{
    TTree* tree = &depot->fTree;
    if (const tova_pix child = TTree_FirstChild(tree, item))
        return child;
    for (tova_pix at = item; at && at != root; at = TTree_Parent(tree, at))
        if (const tova_pix next = TTree_Next(tree, at))
            return next;
    return tova_pix_nil;
}

}  // namespace

tova_pix TPageDepot_NewFrameSetItem(TPageDepot* depot, tova_pix element)
{
    return NewFrameRecord(depot, element, true);
}

tova_pix TPageDepot_NewFrameItem(TPageDepot* depot, tova_pix element)
{
    return NewFrameRecord(depot, element, false);
}

void TPageDepot_ChainFrameItem(TPageDepot* depot, tova_pix parent, tova_pix before, tova_pix item)
{
    const tova_pix under = parent ? parent : Root(depot, &TPageDepot::fFrameRoot);
    if (!under)
        return;
    if (before)
        TTree_ChainChildBefore(&depot->fTree, under, before, item);
    else
        TTree_ChainChildAfter(&depot->fTree, under, TTree_LastChild(&depot->fTree, under), item);
}

TPageFrame TPageDepot_ReadFrame(TPageDepot* depot, tova_pix frame)
{
    return TTree_ReadItem<TPageFrame>(&depot->fTree, frame);
}

void TPageDepot_WriteFrame(TPageDepot* depot, tova_pix frame, const TPageFrame& record)
{
    TTree_WriteItem(&depot->fTree, frame, record);
}

tova_pix TPageDepot_NextFrame(TPageDepot* depot, tova_pix frame)
{
    const tova_pix root = depot->fFrameRoot;
    if (!root)
        return tova_pix_nil;
    return frame ? NextInTree(depot, root, frame) : TTree_FirstChild(&depot->fTree, root);
}

void TPageDepot_HideFramePane(TPageDepot* depot, tova_pix frame)
{
    TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    if (!record.fFramePane)
        return;
    TBrowserPane_AWSShowPane(record.fFramePane, nullptr, tova_false);
    record.fFrameFlag &= ~TOVA_PAGEFRAME_FLAG_SHOWN;
    TPageDepot_WriteFrame(depot, frame, record);
}

tova_pix TPageDepot_FindFrameOfElement(TPageDepot* depot, tova_pix element)
{
    tova_pix found = tova_pix_nil;
    TPageDepot_EachFrame(depot, [&](tova_pix at, const TPageFrame& record) {
        found = record.fFrameElement == element ? at : tova_pix_nil;
        return found != tova_pix_nil;
    });
    return found;
}

tova_bool TPageDepot_AllFramesLoaded(TPageDepot* depot, tova_bool formatting_frames)
{
    if (formatting_frames)
        return tova_false;
    const tova_pix root = depot->fFrameRoot;
    for (tova_pix at = root ? TTree_FirstChild(&depot->fTree, root) : tova_pix_nil; at;
         at = NextInTree(depot, root, at)) {
        const TPageFrame f = TPageDepot_ReadFrame(depot, at);
        if (f.fFramePane && f.fFrameElement && !(f.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMESET) &&
            !(f.fFrameFlag & TOVA_PAGEFRAME_FLAG_LOADED))
            return tova_false;
    }
    return tova_true;
}

tova_bool TPageDepot_FrameDone(TPageDepot* depot, const TBrowserPane* frame_pane)
{
    const tova_pix root = depot->fFrameRoot;
    for (tova_pix at = root ? TTree_FirstChild(&depot->fTree, root) : tova_pix_nil; frame_pane && at;
         at = NextInTree(depot, root, at)) {
        TPageFrame f = TPageDepot_ReadFrame(depot, at);
        if (f.fFramePane != frame_pane || (f.fFrameFlag & TOVA_PAGEFRAME_FLAG_FRAMESET))
            continue;
        f.fFrameFlag |= TOVA_PAGEFRAME_FLAG_LOADED;
        TPageDepot_WriteFrame(depot, at, f);
        return tova_true;
    }
    return tova_false;
}

int32_t TPageDepot_MarkInlineFrameLoaded(TPageDepot* depot, tova_pix frame)
{
    TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    TOVA_ASSERT_MSG(record.fFrameFlag & TOVA_PAGEFRAME_FLAG_IFRAME, "not an inline frame");
    record.fFrameFlag |= TOVA_PAGEFRAME_FLAG_LOADED;
    TPageDepot_WriteFrame(depot, frame, record);
    // The page may have waited only for this frame.
    return TPageDepot_SendLoadEvent(depot);
}

void TPageDepot_RemoveInlineFrame(TPageDepot* depot, tova_pix frame)
{
    const TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    TOVA_ASSERT_MSG(record.fFrameFlag & TOVA_PAGEFRAME_FLAG_IFRAME, "not an inline frame");
    TOVA_ASSERT_MSG(!record.fFramePane, "the inline frame's pane must be deleted first");
    ReleaseTexts(depot, frame);
    TTree_Remove(&depot->fTree, frame);
}

namespace {

TPageEditor* FrameEditor(TPageDepot* depot)
{
    TPageLayout* layout = depot->fPane ? TBrowserPane_PageLayout(depot->fPane) : nullptr;
    return layout ? &layout->fEditor : nullptr;
}

// A size the child page asks for counts only where the frame may move that
// way from its own size; -1 where it may not.
int32_t GrowTo(int32_t asked, int32_t own, uint32_t flags, uint32_t grow, uint32_t shrink)
{
    if ((asked > own && (flags & grow)) || (asked < own && (flags & shrink)))
        return asked;
    return -1;
}

}  // namespace

void TPageDepot_ReportFrameSize(TPageDepot* depot, tova_pix frame, int32_t width, int32_t height)
{
    if (!depot || !frame || !(depot->fFlag & TOVA_DEPOT_STARTED) || (depot->fFlag & TOVA_DEPOT_KEPT))
        return;
    TPageEditor* editor = FrameEditor(depot);
    TPageFrame record = TPageDepot_ReadFrame(depot, frame);
    const tova_pix element =
        editor && record.fFrameElement ? TPageEditor_ElementOfDocNode(editor, record.fFrameElement) : tova_pix_nil;
    if (!element || !TPageEditor_ElementBoxPix(editor, element))
        return;
    const uint32_t flags = record.fFrameFlag;
    const int32_t w = GrowTo(width, record.fFrameWidth, flags, TOVA_PAGEFRAME_FLAG_GROW_WIDTH,
                             TOVA_PAGEFRAME_FLAG_SHRINK_WIDTH);
    const int32_t h = GrowTo(height, record.fFrameHeight, flags, TOVA_PAGEFRAME_FLAG_GROW_HEIGHT,
                             TOVA_PAGEFRAME_FLAG_SHRINK_HEIGHT);
    // The same size told again formats nothing.
    if (w == record.fGrowWidth && h == record.fGrowHeight)
        return;
    record.fGrowWidth = w;
    record.fGrowHeight = h;
    TPageDepot_WriteFrame(depot, frame, record);
    // The frame's box is sized as it is formatted: its context is formatted
    // again, the box taking the new size.
    (void)TPageEditor_InvalidateElementContext(editor, element);
}

tova_bool TPageDepot_ResizeFrames(TPageDepot* depot, tova_bool inline_frames)
{
    TPageEditor* editor = depot ? FrameEditor(depot) : nullptr;
    if (!editor)
        return tova_true;
    if (!TPageEditor_ResizeFrameSets(editor))
        return tova_false;
    if (!inline_frames)
        return tova_true;
    // A frame sized by its content is measured against the new view.
    TPageDepot_EachFrame(depot, [&](tova_pix, const TPageFrame& record) {
        if ((record.fFrameFlag & TOVA_PAGEFRAME_FLAG_CONTENT_SIZED) && record.fFrameElement)
            if (const tova_pix element = TPageEditor_ElementOfDocNode(editor, record.fFrameElement))
                (void)TPageEditor_InvalidateElementContext(editor, element);
        return false;
    });
    return tova_true;
}

void TPageDepot_TidyFrames(TPageDepot* depot)
{
    const tova_pix root = depot->fFrameRoot;
    for (tova_pix at = root ? TTree_FirstChild(&depot->fTree, root) : tova_pix_nil; at;
         at = NextInTree(depot, root, at))
        ReleaseTexts(depot, at);
}

tova_pix TPageDepot_NewEmbed(TPageDepot* depot, tova_pix layout_item)
{
    const tova_pix root = Root(depot, &TPageDepot::fEmbedRoot);
    if (!root)
        return tova_pix_nil;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEDEPOT);
    const tova_pix embed = TTree_NewZeroItem(&depot->fTree, int32_t(sizeof(TPageEmbed)));
    if (!embed)
        return tova_pix_nil;
    TTree_WriteItem(&depot->fTree, embed, TPageEmbed{layout_item, 0, tova_pix_nil});
    TTree_ChainChildAfter(&depot->fTree, root, TTree_LastChild(&depot->fTree, root), embed);
    return embed;
}

TPageEmbed TPageDepot_ReadEmbed(TPageDepot* depot, tova_pix embed)
{
    return TTree_ReadItem<TPageEmbed>(&depot->fTree, embed);
}

void TPageDepot_WriteEmbed(TPageDepot* depot, tova_pix embed, const TPageEmbed& record)
{
    TTree_WriteItem(&depot->fTree, embed, record);
}

tova_pix TPageDepot_EmbedInstance(TPageDepot* depot, tova_pix embed)
{
    return TPageDepot_ReadEmbed(depot, embed).fPluginPix;
}

tova_pix TPageDepot_EmbedLayoutItem(TPageDepot* depot, tova_pix embed)
{
    return TPageDepot_ReadEmbed(depot, embed).fLayoutItem;
}

void TPageDepot_SetEmbedLayoutItem(TPageDepot* depot, tova_pix embed, tova_pix layout_item)
{
    TPageEmbed record = TPageDepot_ReadEmbed(depot, embed);
    record.fLayoutItem = layout_item;
    TPageDepot_WriteEmbed(depot, embed, record);
}

void TPageDepot_RemoveEmbed(TPageDepot* depot, tova_pix embed)
{
    // The entry that finds the embed goes with it.
    if (const tova_pix entry = TPageDepot_FindImageEntry(depot, embed, TOVA_PAGEIMAGEENTRY_FIND_PLUGIN))
        TPageDepot_RemoveImageEntry(depot, entry);
    TTree_Remove(&depot->fTree, embed);
}
