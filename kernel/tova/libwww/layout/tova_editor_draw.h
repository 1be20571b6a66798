// Layout drawing: painting the formatted layout tree of a pane through the pane's display operations.
//
// One pass paints the canvas, then the root formatting context with its
// nested contexts in stacking order, the focused target's ring, then the
// display's after-draw hook.
// Inside a stacking context the order is: the root block's own box, child
// contexts below it, the boxes of the other blocks, float layers, the
// paragraphs with their lines, inline-block layers, child contexts above it.
// Each context painted carries its state in a draw cookie on the stack; the
// lines and text (tova_editor_draw_text.cpp) and the boxes
// (tova_editor_draw_box.cpp) read and move it.
//
// Items are copied out of the tree for the step that reads them: drawing
// calls the display, which may call back into the kernel, so no item stays
// pinned across a display call.
#pragma once

#include <climits>
#include <cstring>

#include "tova/libtova/guibase/tova_rect.h"
#include "tova/libwww/layout/tova_editor.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/layout/tova_editor_item.h"

// ---- Draw cookie -------------------------------------------------------------------------------
enum : uint32_t {
    TOVA_EDITORDRAW_FLAG_CLIPSAVED = 0x1,
    TOVA_EDITORDRAW_FLAG_PASS_CONTEXTBOX = 0x2,
    TOVA_EDITORDRAW_FLAG_PASS_BLOCKBOX = 0x4,
    TOVA_EDITORDRAW_FLAG_PASS_CONTENT = 0x8,
    TOVA_EDITORDRAW_FLAG_SELDIRTY = 0x10,
    TOVA_EDITORDRAW_FLAG_SELSTARTHERE = 0x20,
    TOVA_EDITORDRAW_FLAG_SELENDHERE = 0x40,
    TOVA_EDITORDRAW_FLAG_INSELECTION = 0x80,
    TOVA_EDITORDRAW_FLAG_SELECTIONDONE = 0x100,
    TOVA_EDITORDRAW_FLAG_DRAW_OUTLINE = 0x200,
};

// A pane that holds frames (TOVA_PANE_FRAMESET, TOVA_PANE_FRAMESET_NEST) draws no layout tree.
// The pane's second flag word: blinking text stays shown.
enum : uint32_t { TOVA_PANE_FLAGS2_NOBLINK = 0x2000 };
// The editor's focus mode in which the pointer's target is the focused one.
enum : uint32_t { TOVA_EDITOR_POINTERFOCUS = 0x4 };

// A selection position: an item, a direction (TOVA_DOWN before an element's
// subtree, TOVA_UP after it) and a byte offset into the page's text for a
// TEXT item. The editor's selection ends keep the direction in fOffsets[0]
// and the offset in fOffsets[1].
struct TEditorDrawPos {
    tova_pix fPix;
    int32_t fDirection;
    int32_t fOffset;
};

// One saved pane clip of the clip stack and the block that pushed it.
struct TEditorDrawClip {
    TRect fRect;
    tova_pix fBlock;
};

struct TEditorDrawCookie {
    void* fDrawHandle;
    const char* fTextBuf;  // the page's text, pinned for the context
    int32_t fCharSet;
    tova_pix fParaPix;
    TEditorParagraph fPara;
    tova_pix fBlockInline;  // the inline of the paragraph's block
    tova_pix fLinePix;
    TEditorLineRecord fLine;
    tova_pix fLineItemPix;
    tova_pix fInlinePix;
    TEditorInline fInline;
    int32_t fOriginX, fOriginY;  // drawing coordinates of the current item's parent
    int32_t fParaX, fParaY;
    TRect fItemRect;
    TEditorDrawClip* fClipStack;  // fixed memory, nil until the first push; the top is the last
    int32_t fClipCount, fClipCapacity;
    int32_t fLineOverhang[4];  // left, right, top, bottom
    uint32_t fDrawFlag;
    TRect fSavedClip;
    tova_pix fSelStartPix;
    int32_t fSelStartOffset;
    tova_pix fSelEndPix;
    int32_t fSelEndOffset;
    TEditorDrawPos fSelStart, fSelEnd;
    tova_pix fBoxPassBlock;
    tova_pix fStartBlock;
    tova_bool fHasOutline;
    tova_pix fInlineContext;  // nil: the normal flow
    tova_pix fItemContext;
};

// ---- Hit search -----------------------------------------------------------------------------------
// What the search looks for: any item hit (replaced items, text fragments,
// inline pieces, blocks' content), or a block (or marquee) only.
enum : int32_t { TOVA_EDITOR_FIND_TYPE_ITEM = 0, TOVA_EDITOR_FIND_TYPE_BLOCK = 1 };
// The item painted topmost at the view point, its rectangle in out_rect; the
// root element's box (with its content box) when nothing lies over it; nil
// without a root context.
tova_pix TPageEditor_FindItemAt(TPageEditor* editor, int32_t x, int32_t y, TRect* out_rect);
// The same with the inline a line item found belongs to (nil for a block).
struct TEditorHit {
    tova_pix fItem;
    TRect fRect;
    tova_pix fInline;
};
void TPageEditor_FindHitAt(TPageEditor* editor, int32_t x, int32_t y, tova_bool with_rect, TEditorHit* out);

// ---- Line search: what the text position at a point is read from --------------------------------
// What a search of the lines found at a view point.
struct TEditorLineHit {
    int32_t fKind;        // the type hit: a line item's, LINE, PARAGRAPH or BLOCK; -1 nothing
    TRect fHitRect;       // the hit item's, in view coordinates
    tova_pix fHitItem;    // the line item hit
    tova_pix fHitInline;  // its inline (a fragment's: its text's)
    tova_pix fHitLine;    // the hit item's line, or the line hit between its items
    int32_t fLineX;       // the origin x of that line's paragraph
    tova_pix fNearLine;   // a line in whose height band the point lies, nearest sideways
    TRect fNearLineRect;
    int32_t fNearLineDistance;
    int32_t fNearLineParaX;  // the origin x of the near line's paragraph
    tova_pix fHitParagraph;
    tova_pix fHitBlock;
    tova_pix fNearestAbove;  // a block, fragment or line lying wholly above the point, nearest
    int32_t fNearestDistance;
};
// Fills the record from a CONTEXT or FLOATCONTEXT and its child contexts;
// true when a block (with or without an item or line in it) was found.
tova_bool TPageEditor_FindLineAt(TPageEditor* editor, tova_pix context, int32_t x, int32_t y, TEditorLineHit* io_hit);
// In the hit line, the item whose horizontal extent holds x (kind and item filled); false for none.
tova_bool TPageEditor_FindInLineColumn(TPageEditor* editor, int32_t x, TEditorLineHit* io_hit);
// Across plus down from the rectangle to the point; 0 inside.
int32_t TPageEditor_RectDistance(const TRect* rect, int32_t x, int32_t y);
// The first or last position of a line: the first (last) replaced item or
// line break, at 0, or text fragment, at its start (end). The item is nil
// for a line without one.
void TPageEditor_LineEndPosition(TPageEditor* editor, tova_pix line, tova_bool last, tova_pix* out_item,
                                 int32_t* out_offset);
// For a point inside a line but over none of its items: the end of the
// last item that starts left of x, else the line's first position.
void TPageEditor_LinePositionLeftOf(TPageEditor* editor, tova_pix line, int32_t line_x, int32_t x,
                                    tova_pix* out_item, int32_t* out_offset);

// ---- Stacking and geometry rules shared by painting and the hit search --------------------------
namespace tova_editor_draw {
bool IsContext(int32_t type);
int32_t StackingLevel(TPageEditor* e, tova_pix context);
bool IsFloatLayer(TPageEditor* e, tova_pix context);
uint32_t FloatBaseKind(TPageEditor* e, tova_pix base);
bool IsInlineBlockLayer(TPageEditor* e, tova_pix layer);
// A float whose mark the line wrapper has not placed yet: it has no place to
// be painted at, so none to be found at.
bool UnplacedFloat(TPageEditor* e, tova_pix base);
// What a context of `type` stands on: its float base (a context, a float
// layer) or its block (a block or inline context, the latter itself the
// inline context); `known` false for an item of no context type.
struct ContextParts {
    tova_pix base = tova_pix_nil, block = tova_pix_nil, inline_context = tova_pix_nil;
    bool known = true;
};
ContextParts PartsOf(TPageEditor* e, int32_t type, tova_pix context);
bool IsNormalFlow(TPageEditor* e, tova_pix base);
void OwnOffsets(TPageEditor* e, tova_pix pix, int32_t* out_x, int32_t* out_y);
void RelativeOffsets(TPageEditor* e, tova_pix block, const TEditorBlock* b, int32_t* out_x, int32_t* out_y);
void BlockOffsets(TPageEditor* e, tova_pix block, const TEditorBlock* b, int32_t* out_x, int32_t* out_y);
TEditorBlockExStyle BlockEx(TPageEditor* e, tova_pix block);
TRect PaddingBox(TPageEditor* e, tova_pix block, TRect r);
bool HasCSSClip(const TEditorBlock* b);
// Marquees and scroll boxes clip their content; other blocks by their
// overflow value, which the older handsets do not clip by.
bool ClipsOverflow(const TPageEditor* e, const TEditorBlock* b);
}  // namespace tova_editor_draw

// ---- Helpers of the drawing modules --------------------------------------------------------------
// A place on the page from a place and an offset, kept inside 32 bits: a box
// laid out at the largest place (huge margins and spacing stack up to it)
// stays there, below the view, instead of wrapping round to the top.
inline int32_t TPageEditor_DrawPlace(int32_t at, int32_t offset)
{
    const int64_t place = int64_t(at) + offset;
    return place > INT_MAX ? INT_MAX : place < -INT_MAX ? -INT_MAX : int32_t(place);
}
// A rectangle moved by an offset, its place kept inside 32 bits the same way.
inline TRect TPageEditor_DrawMoved(TRect r, int32_t dx, int32_t dy)
{
    r.fX = TPageEditor_DrawPlace(r.fX, dx);
    r.fY = TPageEditor_DrawPlace(r.fY, dy);
    return r;
}
// Blinking text in the hidden phase of the page's blink timer, unless its
// blinking time is over or (when the pane may) the pane keeps it shown.
bool TPageEditor_DrawBlinkHidden(TPageEditor* editor, uint32_t decor, bool pane_may_suppress);
inline int32_t TPageEditor_DrawTypeOf(TPageEditor* editor, tova_pix pix)
{
    return pix ? TPageEditor_ItemTypeID(editor, pix) : -1;
}
// Reports a broken invariant of drawing with its text; drawing goes on.
inline void TPageEditor_DrawReport(bool condition, const char* text, const char* file, int line)
{
    if (!condition) tovaDebugAssertFailPeer(text, file, line, nullptr, nullptr);
}
// A copy of a style record of an item (the kind's default without one), read under one pin.
template <typename Record>
Record TPageEditor_DrawStyleOf(TPageEditor* editor, tova_pix pix, const Record* (*locate)(TPageEditor*, tova_pix),
                               void (*unlocate)(TPageEditor*, tova_pix))
{
    Record copy;
    memcpy(&copy, locate(editor, pix), sizeof(copy));
    unlocate(editor, pix);
    return copy;
}

// ---- Drawing a pane ------------------------------------------------------------------------------
// Paints the rectangle (nil: the whole view) in a drawing handle of its own;
// 0 when no handle could be had, else what the display answers at the end.
int32_t TPageEditor_Draw(TPageEditor* editor, const TRect* rect);
// The whole view painted again after formatting, where the host's paint, which
// first gives the place the pane's own colour, does not run: a page of no
// background of its own (a transparent canvas) gets that colour first, so that
// nothing of what stood there before (a text a script changed) stays.
int32_t TPageEditor_DrawAfresh(TPageEditor* editor);
// Paints into a handle the caller holds open.
void TPageEditor_DrawRect(TPageEditor* editor, void* handle, const TRect* rect);
void TPageEditor_DrawCanvas(TPageEditor* editor, void* handle, const TRect* rect);
// Where the canvas places its background image (view coordinates) and the
// image's style; false when the page has no such image.
tova_bool TPageEditor_CanvasBackground(TPageEditor* editor, TRect* out_area, TEditorBackgroundStyle* out_back);
void TPageEditor_DrawAfterHook(TPageEditor* editor, void* handle, const TRect* rect);
// The ring of the focused target of a pane that has the window's focus, where
// the target's kind asks for one (a link's text carries its own mark).
void TPageEditor_DrawFocusTargetMark(TPageEditor* editor, void* handle);
// The depot item of the target the pane's focus mark belongs to; nil none.
tova_pix TPageEditor_FocusMarkTarget(TPageEditor* editor);
// One formatting context and its child contexts.
void TPageEditor_DrawContext(TPageEditor* editor, tova_pix context, void* handle, const TRect* rect);

// ---- The cookie of a context ---------------------------------------------------------------------
[[nodiscard]] tova_bool TPageEditor_BeginDrawCookie(TPageEditor* editor, tova_pix start, void* handle,
                                                    tova_bool with_ancestors, tova_pix inline_context,
                                                    TEditorDrawCookie* cookie);
// The cookie's origin for a block or inline context as a pass would set it, without clips or selection.
[[nodiscard]] tova_bool TPageEditor_ChainOrigin(TPageEditor* editor, tova_pix start, tova_pix inline_context,
                                                TEditorDrawCookie* cookie);
struct TEditorKnownPlace;
// The same, the position of the chain's top climbing no further than `known` (may be nil).
[[nodiscard]] tova_bool TPageEditor_ChainOriginFrom(TPageEditor* editor, tova_pix start, tova_pix inline_context,
                                                    const TEditorKnownPlace* known, TEditorDrawCookie* cookie);
void TPageEditor_EndDrawCookie(TPageEditor* editor, TEditorDrawCookie* cookie);
void TPageEditor_InitDrawSelection(TPageEditor* editor, tova_pix start, TEditorDrawCookie* cookie);
// True when ancestor blocks clip the item; the rectangle is in page coordinates.
tova_bool TPageEditor_AncestorClipRect(TPageEditor* editor, tova_pix pix, TRect* out_rect);
// What TPageEditor_AncestorClipRect answers for a float base, with its page
// position: a search over a nest carries an outer one's down.
struct TEditorKnownClip {
    tova_pix fPix;
    int32_t fX, fY;
    tova_bool fClipped;
    TRect fRect;
    const TEditorKnownClip* fAlso;  // another answer the climb may meet first, or nil
};
// TPageEditor_AncestorClipRect climbing no further than `known` (may be nil).
tova_bool TPageEditor_AncestorClipRectFrom(TPageEditor* editor, tova_pix pix, const TEditorKnownClip* known,
                                           TRect* out_rect);
// Narrows (or, initialising, sets) a rectangle in the block's own coordinates to its CSS clip.
void TPageEditor_ApplyBlockClip(TRect* io_rect, const TEditorBlock* block, const TEditorBlockExStyle* style,
                                tova_bool initialise);

// ---- Walks ---------------------------------------------------------------------------------------
// True when the cell has been placed (its rows are laid out up to it).
tova_bool TPageEditor_CellPlaced(TPageEditor* editor, tova_pix cell);
// A cell not placed yet ends its table body for painting, unless it never
// will be: one the grid had no column for is skipped alone.
tova_bool TPageEditor_CellEndsBody(TPageEditor* editor, tova_pix cell);
// After a cell not yet placed (its later rows are not laid out either): the
// walk goes on as if it had just left the cell's table body, with the
// origin taken back by the offsets of what lies between.
void TPageEditor_LeaveTableBody(TPageEditor* editor, TTreeTraverse* walk, tova_pix cell, int32_t* io_x,
                                int32_t* io_y);
void TPageEditor_DrawBlockTree(TPageEditor* editor, tova_pix block, const TRect* rect, TEditorDrawCookie* cookie);
void TPageEditor_DrawInlineContext(TPageEditor* editor, tova_pix block, tova_pix inline_context, const TRect* rect,
                                   TEditorDrawCookie* cookie);
// Whether what an inline context paints misses the rectangle, its block's
// content standing at the drawing origin given.
tova_bool TPageEditor_InlineContextMisses(TPageEditor* editor, tova_pix inline_context, int32_t origin_x,
                                          int32_t origin_y, const TRect* rect);
tova_bool TPageEditor_PushClip(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix block, TRect* out_clip);
tova_pix TPageEditor_TopClipBlock(TPageEditor* editor, TEditorDrawCookie* cookie, TRect* out_rect);
void TPageEditor_PopClip(TPageEditor* editor, TEditorDrawCookie* cookie);

// ---- Selection positions -------------------------------------------------------------------------
// Whether a lies after b in the page; positions of two trees are reported and answer false.
tova_bool TPageEditor_DrawPosAfter(TPageEditor* editor, const TEditorDrawPos* a, const TEditorDrawPos* b);

// ---- Lines, text and decorations (tova_editor_draw_text.cpp) --------------------------------------
void TPageEditor_DrawParagraph(TPageEditor* editor, const TRect* rect, TEditorDrawCookie* cookie);
// What of its paragraph an inline context paints: its lines from the first to
// the last (counted from 0), from its first item on the first line to its
// last item on the last.
struct TEditorContextLines {
    tova_pix fParagraph;
    int32_t fFirstLine, fLastLine;
    tova_pix fFirstItem, fLastItem;  // nil: from the line's start, to its end
};
// The paragraph's lines that hold what the inline context `lines` (may be nil)
// paints, in the paragraph it names; the lines whose boxes miss `within` (nil:
// none) are passed over.
void TPageEditor_DrawParagraphWithin(TPageEditor* editor, const TRect* rect, const TRect* within,
                                     const TEditorContextLines* lines, TEditorDrawCookie* cookie);
void TPageEditor_DrawLine(TPageEditor* editor, const TRect* rect, TEditorDrawCookie* cookie);
// The rectangle of a line item in its paragraph (fItemRect) and the inline it is painted for
// (fInlinePix); false for items that paint nothing and for those of another inline context.
tova_bool TPageEditor_LineItemGeometry(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix item);
// How far a paragraph's lines paint beyond their boxes: left, right, top and bottom.
void TPageEditor_ParagraphLineHangs(TPageEditor* editor, tova_pix paragraph, int32_t out_hangs[4]);
// Each inline context that the flow items from `first` to `last` (nil: to the
// flow's end) can be painted in, once for every item that names it.
void TPageEditor_VisitItemContexts(TPageEditor* editor, tova_pix first, tova_pix last, void (*visit)(void*, tova_pix),
                                   void* user);
void TPageEditor_DrawLineItem(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix item, const TRect* rect);
void TPageEditor_SyncSelectionState(TPageEditor* editor, tova_pix fragment, TEditorDrawCookie* cookie);
void TPageEditor_DrawTextFragment(TPageEditor* editor, TEditorDrawCookie* cookie, const char* text, int32_t length);
// How thick a text line (underline, overline, line-through) is drawn over a text of that height.
int32_t TPageEditor_TextLineThickness(int32_t height);
void TPageEditor_DrawSelectedText(TPageEditor* editor, TEditorDrawCookie* cookie, const char* text, int32_t length,
                                  uint32_t text_color);
// Text too close in luminance to its backdrop becomes black or white (the pane's minimum contrast).
uint32_t TPageEditor_AdjustTextContrast(TPageEditor* editor, uint32_t color, uint32_t backdrop);
void TPageEditor_DrawLineOutlines(TPageEditor* editor, const TRect* rect, TEditorDrawCookie* cookie);
void TPageEditor_DrawOpenInline(TPageEditor* editor, TEditorDrawCookie* cookie);
void TPageEditor_DrawInlineBGMark(TPageEditor* editor, TEditorDrawCookie* cookie);
void TPageEditor_DrawInlinePiece(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* outer,
                                 const TRect* inner, tova_bool first_piece);
void TPageEditor_DrawInlinePieceGaps(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* outer,
                                     const TRect* inner, tova_pix first_gap, tova_bool first_piece);
void TPageEditor_DrawMarker(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* rect);
void TPageEditor_DrawMarkerGlyph(TPageEditor* editor, TEditorDrawCookie* cookie);
// The host font of an inline's text (the page's default font without one).
void* TPageEditor_DrawFont(TPageEditor* editor, tova_pix inline_item);

// ---- Boxes (tova_editor_draw_box.cpp) --------------------------------------------------------------
// A block paints its background colour, background image and border; tables,
// outlines and replaced items other than images paint nothing yet.
void TPageEditor_DrawBlockBox(TPageEditor* editor, const TRect* rect, tova_pix block, TEditorDrawCookie* cookie);
void TPageEditor_DrawTableBoxes(TPageEditor* editor, const TRect* rect, tova_pix table, TEditorDrawCookie* cookie);
// The six steps of a table's boxes, each at the cookie's origin: the
// table's at its parent's, a caption's and a cell's at the table's drawn box.
void TPageEditor_DrawTableBackground(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix table);
void TPageEditor_DrawCaptionBackground(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix caption);
void TPageEditor_DrawCellBackground(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix cell);
void TPageEditor_DrawTableBorder(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix table);
void TPageEditor_DrawCaptionBorder(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix caption);
void TPageEditor_DrawCellBorder(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix cell);
void TPageEditor_DrawOutline(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* rect, int32_t width,
                             uint32_t color, int32_t style, int32_t offset);
void TPageEditor_DrawTableOutline(TPageEditor* editor, tova_pix table, TEditorDrawCookie* cookie);
void TPageEditor_DrawCaptionOutline(TPageEditor* editor, tova_pix caption, TEditorDrawCookie* cookie);
void TPageEditor_DrawCellOutline(TPageEditor* editor, tova_pix cell, TEditorDrawCookie* cookie);
void TPageEditor_DrawImage(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* rect);
// The focus mark around the current replaced item when its inline is the
// focused (or marked) one, in the depot class's width for its kind.
void TPageEditor_DrawItemFocusMark(TPageEditor* editor, TEditorDrawCookie* cookie, const TRect* rect);
// The rectangle of an image's focus mark: the image's box less its inline's
// border widths, inset by the mark's width (a positive one) but never by
// more than half the rectangle's width or height.
void TPageEditor_ImageFocusRect(TPageEditor* editor, tova_pix image, int32_t width, TRect* io_rect);
// A list marker's image into the marker's rectangle, through the depot: 0
// drawn, -2 still loading, TOVA_E_NOTFOUND when it has nothing to show.
int32_t TPageEditor_DrawMarkerImage(TPageEditor* editor, TEditorDrawCookie* cookie, tova_pix page_image,
                                    const TRect* rect);
void TPageEditor_DrawInput(TPageEditor* editor, TEditorDrawCookie* cookie);
void TPageEditor_DrawInlineFrame(TPageEditor* editor, TEditorDrawCookie* cookie);
void TPageEditor_DrawEmbed(TPageEditor* editor, TEditorDrawCookie* cookie);
// Paints the part `paint` of a box with the background's image, placed and
// repeated within the positioning area `box` (nothing without an image).
void TPageEditor_DrawBackgroundImage(TPageEditor* editor, void* handle, const TRect* paint, const TRect* box,
                                     const TEditorBackgroundStyle* back);
// The same through the caller's drawing context (its procedures and clip),
// for who draws a page's background somewhere else than into the pane.
struct TPageDrawContext;
// A placed, visible cell's border box and padding box (page coordinates) and
// its background, as the table paints them; false for another item.
tova_bool TPageEditor_CellBackground(TPageEditor* editor, tova_pix cell, TRect* out_box, TRect* out_inner,
                                     TEditorBackgroundStyle* out_back);
void TPageEditor_DrawBackgroundImageIn(TPageEditor* editor, TPageDrawContext* context, const TRect* paint,
                                       const TRect* box, const TEditorBackgroundStyle* back);
