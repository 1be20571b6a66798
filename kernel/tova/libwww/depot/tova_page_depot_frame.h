// Page depot: one record per frameset, frame and inline frame of the page,
// as a tree under the frame root that mirrors the frameset nesting, and the
// list of the page's embedded objects under the embed root.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/util/tova_www_frameset.h"

struct TPageDepot;
struct TBrowserPane;

// With the class's fFramesOlder, how deep a page may hold frames that show
// it again: the page itself and one frame of it showing it once more.
inline constexpr int32_t TOVA_FRAME_REPEAT_LIMIT = 2;

enum : uint32_t {
    TOVA_PAGEFRAME_FLAG_FRAMESET = 0x1,
    TOVA_PAGEFRAME_FLAG_IFRAME = 0x2,
    TOVA_PAGEFRAME_FLAG_PANE_MADE = 0x4,
    TOVA_PAGEFRAME_FLAG_SHOWN = 0x8,
    TOVA_PAGEFRAME_FLAG_NORESIZE = 0x10,
    TOVA_PAGEFRAME_FLAG_NEW = 0x20,
    TOVA_PAGEFRAME_FLAG_FRAMEBORDER = 0x20,  // every new record has it
    TOVA_PAGEFRAME_FLAG_LOADED = 0x40,
    TOVA_PAGEFRAME_FLAG_COMPLETE = 0x80,  // the element's end has been scanned
    // A frame shown as an inline frame in its cell (frames-inline mode): its
    // pane keeps the cell's size and does not scroll.
    TOVA_PAGEFRAME_FLAG_FLATTENED = 0x100,
    TOVA_PAGEFRAME_FLAG_CONTENT_SIZED = 0x200,
    TOVA_PAGEFRAME_FLAG_GROW_WIDTH = 0x400,
    TOVA_PAGEFRAME_FLAG_SHRINK_WIDTH = 0x800,
    TOVA_PAGEFRAME_FLAG_GROW_HEIGHT = 0x1000,
    TOVA_PAGEFRAME_FLAG_SHRINK_HEIGHT = 0x2000,
    // An inline frame whose element is out of the document: its pane's
    // scripts and timers are held until the element is back.
    TOVA_PAGEFRAME_FLAG_HELD = 0x4000,
};

// Frames and framesets share one record; the frame words are unused (zero)
// in a frameset's, and the frameset part in a frame's.
struct __attribute__((packed, aligned(4))) TPageFrame {
    uint32_t fFrameFlag;
    TBrowserPane* fFramePane;  // nil before the pane is made
    tova_pix fFrameElement;    // the frame, iframe or frameset element of the document tree
    uint32_t fBorderColor;
    int32_t fFrameWidth;   // -1 until set
    int32_t fFrameHeight;  // -1 until set
    // Framesets: the rows and columns as the page gave them, the border
    // width, the scale and the border table (one entry per column, then per row).
    TFrameSetSpec fFrameSet;
    int32_t fFrameWords[2];  // frames: -1 at creation
    int32_t fFrameWord;      // frames: 0 at creation
    int32_t fGrowWidth;      // the content size an inline frame last asked for, -1 none
    int32_t fGrowHeight;
    // The CSS size the layout gave an inline frame's box (its box may be
    // larger: its own size, the view's width), -1 until laid out. Kept apart
    // from the own size above, which would otherwise stand for it next time.
    int32_t fBoxWidth;
    int32_t fBoxHeight;
    TFixedString fFrameName;
    TFixedString fFrameURL;
};

inline constexpr uint32_t TOVA_PAGEFRAME_BORDER_COLOR = 0xC0C0C0;

// Unchained records; nil when memory runs out.
tova_pix TPageDepot_NewFrameSetItem(TPageDepot* depot, tova_pix element);
tova_pix TPageDepot_NewFrameItem(TPageDepot* depot, tova_pix element);
// Under `parent` (the frame root when nil), before `before` (last when nil).
void TPageDepot_ChainFrameItem(TPageDepot* depot, tova_pix parent, tova_pix before, tova_pix item);
TPageFrame TPageDepot_ReadFrame(TPageDepot* depot, tova_pix frame);
void TPageDepot_WriteFrame(TPageDepot* depot, tova_pix frame, const TPageFrame& record);
// The records in tree order: the first for nil, nil after the last.
tova_pix TPageDepot_NextFrame(TPageDepot* depot, tova_pix frame);
// Visits every record (frame, its record read before the visit); a visit
// answering true stops the walk. A visit may rewrite the record it is given.
template <typename Visit>
void TPageDepot_EachFrame(TPageDepot* depot, Visit visit)
{
    for (tova_pix at = TPageDepot_NextFrame(depot, tova_pix_nil); at; at = TPageDepot_NextFrame(depot, at))
        if (visit(at, TPageDepot_ReadFrame(depot, at)))
            return;
}
// The frame's pane is hidden on the display and no longer counts as shown.
void TPageDepot_HideFramePane(TPageDepot* depot, tova_pix frame);
// The record of the document-tree element, nil when none.
tova_pix TPageDepot_FindFrameOfElement(TPageDepot* depot, tova_pix element);
// 0 while the editor still formats frames (`formatting_frames`) or a frame
// with a pane and an element has not loaded; else 1.
tova_bool TPageDepot_AllFramesLoaded(TPageDepot* depot, tova_bool formatting_frames);
// The frame-done receiver: the record of the frame pane (a frame of one of
// the depot's framesets, or an inline frame of its page) gets
// TOVA_PAGEFRAME_FLAG_LOADED. False when no record holds the pane (a
// record of an earlier page: nothing is marked).
tova_bool TPageDepot_FrameDone(TPageDepot* depot, const TBrowserPane* frame_pane);
// An inline frame only: gets TOVA_PAGEFRAME_FLAG_LOADED; then the page's
// load is tried (TPageDepot_SendLoadEvent's result).
int32_t TPageDepot_MarkInlineFrameLoaded(TPageDepot* depot, tova_pix frame);
// An inline frame only (and a frame without a pane: panes are deleted by
// their owner first): its texts are released and the record removed.
void TPageDepot_RemoveInlineFrame(TPageDepot* depot, tova_pix frame);
void TPageDepot_TidyFrames(TPageDepot* depot);
// The content size an inline frame's child page tells (on a started page
// that is not kept): the frame keeps the width and height it may grow or
// shrink to, and once they change its box is laid out again with them.
void TPageDepot_ReportFrameSize(TPageDepot* depot, tova_pix frame, int32_t width, int32_t height);
// The view changed size: framesets shown as tables share it again and,
// with `inline_frames`, inline frames sized by their content are formatted
// again. 0 when a frameset's layout failed (no memory).
tova_bool TPageDepot_ResizeFrames(TPageDepot* depot, tova_bool inline_frames);

// The page's embedded objects: each record holds the object's layout item
// and, once the plug-in host has made one, the plug-in instance showing it.
enum : uint32_t {
    TOVA_PAGEEMBED_FLAG_SHOWN = 0x2,  // drawn on the page since it was laid out
    TOVA_PAGEEMBED_FLAG_PENDING = 0x8000,  // its registry instance waits for the host's confirmation
};
struct TPageEmbed {
    tova_pix fLayoutItem;
    uint32_t fEmbedFlag;
    // The registry instance of the embed (an item of the plug-in host's own
    // tree), nil while none is made; the instance names the embed back.
    tova_pix fPluginPix;
};
tova_pix TPageDepot_NewEmbed(TPageDepot* depot, tova_pix layout_item);
TPageEmbed TPageDepot_ReadEmbed(TPageDepot* depot, tova_pix embed);
void TPageDepot_WriteEmbed(TPageDepot* depot, tova_pix embed, const TPageEmbed& record);
// The plug-in instance of the embed (an item of the plug-in host's tree),
// nil while none is made.
tova_pix TPageDepot_EmbedInstance(TPageDepot* depot, tova_pix embed);
tova_pix TPageDepot_EmbedLayoutItem(TPageDepot* depot, tova_pix embed);
void TPageDepot_SetEmbedLayoutItem(TPageDepot* depot, tova_pix embed, tova_pix layout_item);
void TPageDepot_RemoveEmbed(TPageDepot* depot, tova_pix embed);
