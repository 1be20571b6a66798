// Layout tree building: the queries between elements, boxes and formatting
// contexts; the insertion primitives that make and link every formatting
// item; element items, box kinds and the root and body boxes; and the
// insertion points with the anonymous table objects they generate.
//
// Primitives return the new item (nil when the tank has no room; items made
// before in the same call stay unlinked in the bag until the page goes).
// Queries pin items only for one test.
#pragma once

#include "tova/libwww/layout/tova_editor_item.h"

// ---- Containing contexts, blocks and offsets ---------------------------------------------------
tova_pix TPageEditor_FindContainerBlock(TPageEditor* editor, tova_pix element, tova_pix* out_inline);
// Drops what container walks learnt: an element bound again, moved, or whose
// box left the tree may end its run elsewhere. Also gives the memory back.
void TPageEditor_ForgetContainerRuns(TPageEditor* editor);
// TPageEditor_SelfOrAncestorOfType(inline, BLOCK) for an INLINE, kept for
// the chain of inlines it walks up while the page is made.
tova_pix TPageEditor_BlockAboveInline(TPageEditor* editor, tova_pix inline_item);
// Before an element is bound to a box.
void TPageEditor_ElementBoxChanges(TPageEditor* editor, tova_pix element);
// An element's box becomes a block, or an element goes: the block elements found above others may change.
void TPageEditor_ForgetBlockElements(TPageEditor* editor);
tova_pix TPageEditor_BlockElementAncestor(TPageEditor* editor, tova_pix element);
tova_pix TPageEditor_EnclosingElementOfBlock(TPageEditor* editor, tova_pix item);
tova_pix TPageEditor_ListItemMarker(TPageEditor* editor, tova_pix block, tova_pix* out_marker_inline);
tova_pix TPageEditor_BlockContextOf(TPageEditor* editor, tova_pix block);
tova_pix TPageEditor_ContextOfItem(TPageEditor* editor, tova_pix item);
tova_pix TPageEditor_StackingContextOf(TPageEditor* editor, tova_pix item);
tova_pix TPageEditor_ParagraphStackingContext(TPageEditor* editor, tova_pix paragraph, tova_pix* out_containing);
tova_pix TPageEditor_ElementContext(TPageEditor* editor, tova_pix element, int32_t bind_type, int32_t* out_skip);
void TPageEditor_InlineOffsets(TPageEditor* editor, tova_pix item, int32_t* out_dx, int32_t* out_dy);
// A position moved by the offsets of the relative inlines the item lies in;
// offsets that would take it past what a position holds stop at the edge.
void TPageEditor_MoveByInlines(TPageEditor* editor, tova_pix item, int32_t* io_x, int32_t* io_y);
void TPageEditor_OffsetByInlines(TPageEditor* editor, tova_pix item, TRect* rect);
// Where a relative inline's context lies in its block, before the inline offsets:
// the lines that hold what it paints, or its paragraph before they are wrapped.
TRect TPageEditor_InlineContextArea(TPageEditor* editor, tova_pix inline_context);
// The paragraph that holds a relative inline's content; nil when none does.
tova_pix TPageEditor_InlineContextParagraph(TPageEditor* editor, tova_pix inline_context);
// Records the areas of the inline contexts painted in a paragraph's lines.
void TPageEditor_RecordInlineAreas(TPageEditor* editor, tova_pix paragraph);

// ---- Insertion primitives ------------------------------------------------------------------------
// "before" is the sibling the item goes before; nil appends it last.
tova_pix TPageEditor_NewContext(TPageEditor* editor, tova_pix parent, int32_t z_index, int32_t z_kind,
                                tova_pix element, tova_bool append);
tova_pix TPageEditor_NewFloatContext(TPageEditor* editor, tova_pix parent, int32_t z_index, int32_t z_kind,
                                     tova_pix element, tova_bool append);
tova_pix TPageEditor_NewBlockContext(TPageEditor* editor, tova_pix parent, int32_t z_index, int32_t z_kind,
                                     tova_pix element, tova_bool append, tova_pix block);
tova_pix TPageEditor_NewInlineContext(TPageEditor* editor, tova_pix parent, int32_t z_index, int32_t z_kind,
                                      tova_pix element, tova_bool append, tova_pix block, tova_pix inline_item);
// Links a context among the children of its parent context in painting order.
void TPageEditor_ChainContext(TPageEditor* editor, tova_pix parent, tova_pix context, tova_bool append);

tova_pix TPageEditor_NewFloatBase(TPageEditor* editor, tova_pix parent, uint32_t kind);
tova_pix TPageEditor_NewCellFloatBase(TPageEditor* editor, tova_pix cell);
tova_pix TPageEditor_NewBlockFloatBase(TPageEditor* editor, tova_pix block, tova_pix before, uint32_t kind);
tova_pix TPageEditor_NewBlock(TPageEditor* editor, tova_pix parent, tova_pix before, int32_t block_type);
tova_pix TPageEditor_NewAnonymousBlock(TPageEditor* editor, tova_pix parent, tova_pix before, int32_t block_type);
tova_pix TPageEditor_NewTable(TPageEditor* editor, tova_pix block, tova_pix before, uint32_t variant);
tova_pix TPageEditor_NewAnonymousTableBox(TPageEditor* editor, tova_pix parent, tova_pix before, tova_pix* out_table);
tova_pix TPageEditor_NewTableCaption(TPageEditor* editor, tova_pix table, tova_pix before);
tova_pix TPageEditor_NewTableBody(TPageEditor* editor, tova_pix table, tova_pix before, uint32_t variant);
tova_pix TPageEditor_NewTableRow(TPageEditor* editor, tova_pix body, tova_pix before, uint32_t variant);
tova_pix TPageEditor_NewTableCell(TPageEditor* editor, tova_pix row, tova_pix before, uint32_t variant);
tova_pix TPageEditor_NewAnonymousTableCell(TPageEditor* editor, tova_pix row, tova_pix before, tova_pix* out_block);
tova_pix TPageEditor_NewColumnGroup(TPageEditor* editor, tova_pix table, tova_pix before,
                                    const TEditorColumnRecord* templ, uint32_t variant);
tova_pix TPageEditor_NewColumn(TPageEditor* editor, tova_pix group, tova_pix before, const TEditorColumnRecord* templ);
tova_pix TPageEditor_NewParagraph(TPageEditor* editor, tova_pix block, tova_pix before);
tova_pix TPageEditor_NewInline(TPageEditor* editor, tova_pix parent_inline, tova_pix before);
tova_pix TPageEditor_NewRelativeInline(TPageEditor* editor, tova_pix parent_inline, tova_pix before);
tova_pix TPageEditor_NewText(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                             int32_t start, int32_t length);
tova_pix TPageEditor_NewTextVariant1(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                     int32_t start, int32_t length);
tova_pix TPageEditor_NewTextVariant2(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                     int32_t start, int32_t length);
tova_pix TPageEditor_NewLineBreak(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                  int32_t clear);
tova_pix TPageEditor_NewOpenInline(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item);
tova_pix TPageEditor_NewCloseInline(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item);
tova_pix TPageEditor_NewInlineBlockMark(TPageEditor* editor, tova_pix paragraph, tova_pix before);
tova_pix TPageEditor_NewMarker(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                               int32_t ordinal, tova_pix page_image);
tova_pix TPageEditor_NewImageItem(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                  tova_pix page_image);
tova_pix TPageEditor_NewInputItem(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                  tova_pix page_input);
tova_pix TPageEditor_NewEmbedItem(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                  tova_pix page_embed);
tova_pix TPageEditor_NewIFrameItem(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                   tova_pix page_frame);
tova_pix TPageEditor_NewFloatMark(TPageEditor* editor, tova_pix parent, tova_pix before, int32_t side);
tova_pix TPageEditor_NewAbsoluteMark(TPageEditor* editor, tova_pix parent, tova_pix before);
tova_pix TPageEditor_NewMarquee(TPageEditor* editor, tova_pix parent, tova_pix before,
                                const TEditorMarqueeRecord* marquee);
tova_pix TPageEditor_NewScroll(TPageEditor* editor, tova_pix block, tova_pix before);

void TPageEditor_BindElementBlock(TPageEditor* editor, tova_pix element, int32_t bind_type, tova_pix block,
                                  tova_pix inline_item);
void TPageEditor_BindElementInline(TPageEditor* editor, tova_pix element, int32_t bind_type, tova_pix inline_item);
// New characters of a text: its fragments move by delta, and the smallest line
// position among them (INT_MAX when none) lowers io_y.
void TPageEditor_SetTextRange(TPageEditor* editor, tova_pix text, int32_t start, int32_t length, int32_t delta,
                              int32_t* io_y);

// ---- Element items, box kinds, root and body boxes -------------------------------------------------
tova_bool TPageEditor_NewElementItem(TPageEditor* editor, tova_pix parent, tova_pix before,
                                     const TElementStyleRef* specified, const TElementStyleRef* computed,
                                     tova_pix* io_element);
tova_bool TPageEditor_NewGeneratedElementItem(TPageEditor* editor, tova_pix parent, tova_pix before,
                                              const TElementStyleRef* specified, const TElementStyleRef* computed,
                                              int32_t pseudo_id, tova_pix* io_element);
tova_bool TPageEditor_NewTextNodeItem(TPageEditor* editor, tova_pix parent, tova_pix before, tova_pix* io_item);
tova_bool TPageEditor_NewRootElementItem(TPageEditor* editor, const TElementStyleRef* root_style);
// An element item that no box holds yet, for a document element that scripts
// reach before the page maker lays it out: placing the element later passes it
// in (io_element), so that its event target stays. Nil without memory.
tova_pix TPageEditor_NewStyleExItem(TPageEditor* editor, tova_pix doc_element);
// The event target of an element item in the pane's depot, made when it has
// none (nil without memory or a started depot); the find form makes nothing.
// Made or found, the target is refreshed from the element's box.
tova_pix TPageEditor_ElementEventTarget(TPageEditor* editor, tova_pix element, tova_pix doc_element);
// The element's event target, when it has one, learns whether the element
// has a box of its own and whether that is a block; a detached target is in
// the document again (it takes events, its bounds unknown until found).
void TPageEditor_RefreshEventTarget(TPageEditor* editor, tova_pix element);
tova_pix TPageEditor_FindElementEventTarget(TPageEditor* editor, tova_pix element);
// Both of them behind the class's event-target procedure.
tova_pix TPageEditor_EventTargetOf(TPageEditor* editor, tova_pix* io_element, tova_pix doc_element, tova_bool make);
tova_pix TPageEditor_AppendRootElement(TPageEditor* editor, const TElementStyleRef* root_style);
tova_bool TPageEditor_AppendBodyElement(TPageEditor* editor, const TElementStyleRef* root_style,
                                        const TElementStyleRef* body_style, tova_pix* io_body);
int32_t TPageEditor_ElementBoxKind(TPageEditor* editor, tova_pix element);
tova_bool TPageEditor_RegisterBlinkTimer(TPageEditor* editor, tova_pix element);
// The page depot's marquee for the element bound to a marquee's inner
// block; the MARQUEE refers to it and the element's event target toggles it.
// False without memory.
tova_bool TPageEditor_RegisterMarquee(TPageEditor* editor, tova_pix element, tova_pix doc_element);
void TPageEditor_SetCanvasBackground(TPageEditor* editor, tova_pix block);

// ---- Insertion points and anonymous table objects ------------------------------------------------
// Where the caller wants the box: the container (the block-level item of the
// element's parent box) and the sibling it goes before, nil at the end.
struct TPageEditorInsertRef {
    tova_pix fContainer;
    tova_pix fBefore;
};

// The result of every step: the parent, the item after which the box goes
// and the one before which it goes (nil at the end).
struct TPageEditorInsertPoint {
    tova_pix fParent;
    tova_pix fPrevious;
    tova_pix fBefore;
};

int32_t TPageEditor_TablePartInsertPoint(TPageEditor* editor, tova_pix element, const TPageEditorInsertRef* ref,
                                         tova_pix* out_parent, tova_pix* out_before);
int32_t TPageEditor_RowInsertPoint(TPageEditor* editor, tova_pix element, const TPageEditorInsertRef* ref,
                                   tova_pix* out_parent, tova_pix* out_before);
int32_t TPageEditor_CellInsertPoint(TPageEditor* editor, tova_pix element, const TPageEditorInsertRef* ref,
                                    tova_pix* out_parent, tova_pix* out_before);
int32_t TPageEditor_ColumnInsertPoint(TPageEditor* editor, tova_pix element, const TPageEditorInsertRef* ref,
                                      tova_pix* out_parent, tova_pix* out_before);
int32_t TPageEditor_BlockInsertPoint(TPageEditor* editor, tova_pix element, const TPageEditorInsertRef* ref,
                                     tova_pix* out_parent, tova_pix* out_before);
tova_bool TPageEditor_InlineInsertPoint(TPageEditor* editor, tova_pix element, const TPageEditorInsertRef* ref,
                                        tova_pix* out_paragraph, tova_pix* out_inline, tova_pix* out_spare,
                                        tova_pix* out_before);
// The same for content of `parent_element` itself (a list item's marker, a
// block image's inline).
tova_bool TPageEditor_InlineInsertPointIn(TPageEditor* editor, tova_pix parent_element,
                                          const TPageEditorInsertRef* ref, tova_pix* out_paragraph,
                                          tova_pix* out_inline, tova_pix* out_spare, tova_pix* out_before);

// The steps, each from the current point to the next; 0 or TOVA_E_NOMEM.
int32_t TPageEditor_EnsureTableIn(TPageEditor* editor, TPageEditorInsertPoint* io_point);
int32_t TPageEditor_EnsureBodyIn(TPageEditor* editor, TPageEditorInsertPoint* io_point);
int32_t TPageEditor_EnsureRowIn(TPageEditor* editor, TPageEditorInsertPoint* io_point);
int32_t TPageEditor_EnsureCellIn(TPageEditor* editor, TPageEditorInsertPoint* io_point);
int32_t TPageEditor_EnsureColumnGroupIn(TPageEditor* editor, TPageEditorInsertPoint* io_point);
int32_t TPageEditor_SplitAnonymousBody(TPageEditor* editor, TPageEditorInsertPoint* io_point);
int32_t TPageEditor_SplitAnonymousRow(TPageEditor* editor, TPageEditorInsertPoint* io_point);
int32_t TPageEditor_SplitAnonymousCell(TPageEditor* editor, TPageEditorInsertPoint* io_point);
int32_t TPageEditor_SplitAnonymousColumnGroup(TPageEditor* editor, TPageEditorInsertPoint* io_point);
int32_t TPageEditor_SplitAnonymousTableBox(TPageEditor* editor, TPageEditorInsertPoint* io_point);
int32_t TPageEditor_SplitParagraphAt(TPageEditor* editor, TPageEditorInsertPoint* io_point);
tova_pix TPageEditor_SplitParagraph(TPageEditor* editor, tova_pix paragraph, tova_pix first_moved);
tova_bool TPageEditor_HasAncestorTypeBelow(TPageEditor* editor, tova_pix container, tova_pix item, int32_t type);

void TPageEditor_MoveTableChildren(TPageEditor* editor, tova_pix source, tova_pix source_before, tova_pix target,
                                   tova_pix target_before);
void TPageEditor_MoveBodyChildren(TPageEditor* editor, tova_pix source, tova_pix source_before, tova_pix target,
                                  tova_pix target_before);
void TPageEditor_MoveRowChildren(TPageEditor* editor, tova_pix source, tova_pix source_before, tova_pix target,
                                 tova_pix target_before);
void TPageEditor_MoveBlockChildren(TPageEditor* editor, tova_pix source, tova_pix source_before, tova_pix target,
                                   tova_pix target_before);
void TPageEditor_MoveColumnGroupChildren(TPageEditor* editor, tova_pix source, tova_pix source_before,
                                         tova_pix target, tova_pix target_before);

// ---- Tree building: the boxes of elements and text nodes ------------------------------------------
// Every entry point answers true on success (also when the element gets no
// box) and false when an item cannot be made or a style cannot be computed.

// The list-item parameters of the page maker: the start number is the ninth word.
struct TPageEditorListItemParams {
    int32_t fWords[8];
    int32_t fStartNumber;
};
// Table parameters: the two words the table page maker keeps in the TABLE.
struct TPageEditorTableParams {
    int32_t fWords[2];
};
// Cell parameters: spans and the nowrap-with-fixed-width flag.
struct TPageEditorCellParams {
    int32_t fRowSpan;
    int32_t fColSpan;
    int32_t fFlag;
};
// Caption parameters: a non-zero first word places the caption in the parent's table.
struct TPageEditorCaptionParams {
    int32_t fPlaceInTable;
};
// The nine optional members of the box parameters, in this order.
struct TPageEditorBoxParams {
    const TPageEditorTableParams* fTable;
    const void* fRowGroup;
    const void* fRow;
    const TPageEditorCellParams* fCell;
    const TPageEditorCaptionParams* fCaption;
    const TEditorColumnRecord* fColumnGroup;
    const TEditorColumnRecord* fColumn;
    const TPageEditorListItemParams* fListItem;
    const TEditorMarqueeRecord* fMarquee;
};

tova_bool TPageEditor_AppendElementBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element);
tova_bool TPageEditor_AppendElementBoxEx(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                         tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element,
                                         const TPageEditorBoxParams* params);
tova_bool TPageEditor_AppendListItemBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element,
                                        int32_t start_number);
tova_bool TPageEditor_AppendTableBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element,
                                     const TPageEditorTableParams* table);
tova_bool TPageEditor_AppendCaptionBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element,
                                       const TPageEditorCaptionParams* caption);
tova_bool TPageEditor_AppendRowGroupBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element,
                                        const void* row_group);
tova_bool TPageEditor_AppendRowBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                   tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element,
                                   const void* row);
tova_bool TPageEditor_AppendCellBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                    tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element,
                                    const TPageEditorCellParams* cell);
tova_bool TPageEditor_AppendColumnGroupBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                           tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element,
                                           const TEditorColumnRecord* group);
tova_bool TPageEditor_AppendColumnBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                      tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element,
                                      const TEditorColumnRecord* column);
// A generated element (pseudo id 7 after, 8 before) of the box its style's
// display gives, with the parameters of that box: the parts a frameset
// shown as a table makes for itself.
tova_bool TPageEditor_AppendGeneratedPartBox(TPageEditor* editor, tova_pix parent, const TElementStyleRef* declared,
                                             int32_t pseudo_id, const TPageEditorBoxParams* params, tova_pix* io_element);
// Pseudo-element ids: 7 after, 8 before.
tova_bool TPageEditor_AppendGeneratedBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                         const TElementStyleRef* declared, int32_t pseudo_id, tova_pix* io_element);
tova_bool TPageEditor_AppendReplacedBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        const TElementStyleRef* declared, tova_pix page_image, tova_pix* io_element);
tova_bool TPageEditor_AppendLineBreak(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                      const TElementStyleRef* declared, tova_pix* io_element);
// The EMBED item of an embed, object or applet element (`page_embed` its
// depot embed record; its item out, nil when it got none) and the IFRAME
// item of an inline frame (`page_frame` its depot frame record). Both are
// atomic inlines; what an inline frame holds gets no boxes.
//
// An object's plug-in is known only once its parameters are read, at its
// end: its element item is made at its start, its box for that item then,
// with the parameters its plug-in's instance is made from (nil: none made).
tova_bool TPageEditor_AppendEmbedElement(TPageEditor* editor, tova_pix parent, const TElementStyleRef* declared,
                                         tova_pix* io_element);
tova_bool TPageEditor_AppendEmbedBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     tova_pix element, tova_pix page_embed, const struct TPluginParams* params,
                                     tova_pix* out_item);
// Its forms: the EMBED item as an atomic inline of the element (box its box
// type), or in a block of its own of the bind (22 floated, 23 positioned, 24
// in the flow). The item is made and chained in its paragraph by
// TPageEditor_SetEmbedItem.
tova_bool TPageEditor_AppendEmbedInline(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix page_embed, tova_pix element, int32_t box, tova_pix* out_item);
tova_bool TPageEditor_AppendEmbedBlock(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix page_embed, tova_pix element, int32_t box, int32_t bind,
                                       tova_pix* out_item);
tova_pix TPageEditor_SetEmbedItem(TPageEditor* editor, tova_pix paragraph, tova_pix before, tova_pix inline_item,
                                  tova_pix page_embed);
// A BUTTON element's box, whose content is laid out inside it: an inline
// block where its display is inline, else the box its display gives.
tova_bool TPageEditor_AppendButton(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                   tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element);
// The INPUT item of a form control, an atomic inline bound to its page
// input (its item out, nil when it got none).
tova_bool TPageEditor_AppendInputBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     const TElementStyleRef* declared, tova_pix page_input, tova_pix* io_element,
                                     tova_pix* out_item);
// An inline frame's element: an atomic inline (bind IFRAME) or, for a
// floated, positioned or block box type, a block of its own.
tova_bool TPageEditor_AppendInlineFrameBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     const TElementStyleRef* declared, tova_pix page_frame, tova_pix* io_element);
// The two forms: the IFRAME item as an atomic inline of the element (box
// its box type), or in the block of the bind (floated, positioned or in the flow).
tova_bool TPageEditor_AppendInlineFrameInline(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                              tova_pix page_frame, tova_pix* io_element, int32_t box);
tova_bool TPageEditor_AppendInlineFrameBlock(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                             tova_pix page_frame, tova_pix element, int32_t box, int32_t bind);
tova_bool TPageEditor_AppendInlineBlockBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                           tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element);
tova_bool TPageEditor_AppendForcedBlockBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                           tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element);
tova_bool TPageEditor_AppendForcedInlineBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                            tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element);
tova_bool TPageEditor_AppendFormElementBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                           tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element);
tova_bool TPageEditor_AppendScrollingBlockBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                              tova_pix doc_node, const TElementStyleRef* declared,
                                              tova_pix* io_element);
tova_bool TPageEditor_AppendMarqueeBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix doc_node, const TElementStyleRef* declared,
                                       const TEditorMarqueeRecord* marquee, tova_pix* io_element);
tova_bool TPageEditor_AppendElementOnly(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix doc_node, const TElementStyleRef* declared, tova_pix* io_element);
tova_bool TPageEditor_AppendTextNodeBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        int32_t start, int32_t length, tova_pix* io_text_node);
tova_bool TPageEditor_AppendTextNodeBoxVariant1(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                                int32_t start, int32_t length, tova_pix* io_text_node);
tova_bool TPageEditor_AppendTextNodeBoxVariant2(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                                int32_t start, int32_t length, tova_pix* io_text_node);
// At the element's end tag.
tova_bool TPageEditor_CloseElementBox(TPageEditor* editor, const TPageEditorInsertRef* ref, tova_pix element);
// After content was added to an element whose end was passed: its box's
// paragraphs, and those of the boxes made for it without elements of their
// own (anonymous rows and cells of a table part), are closed, as they were
// once the end was passed.
void TPageEditor_CloseBoxAgain(TPageEditor* editor, tova_pix element);

// Building blocks (also of the frame, embedded-object and form layouts).
tova_bool TPageEditor_ChildrenHaveNoBox(TPageEditor* editor, tova_pix element);
void TPageEditor_ReadZIndex(TPageEditor* editor, tova_pix element, int32_t* out_z_index, int32_t* out_z_kind);
tova_pix TPageEditor_AppendFlowBlock(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     tova_pix element, int32_t box_type, int32_t bind_type);
tova_pix TPageEditor_AppendFloatBlock(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                      tova_pix element, int32_t box_type, int32_t bind_type);
tova_pix TPageEditor_AppendPositionedBlock(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                           tova_pix element, int32_t box_type, int32_t bind_type);
tova_pix TPageEditor_AppendInlineBlock(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix element, int32_t box_type, int32_t bind_type);
tova_bool TPageEditor_MakeRelativeBlockContext(TPageEditor* editor, tova_pix element, tova_pix block,
                                               const TPageEditorInsertRef* ref);
tova_bool TPageEditor_MakeRelativeInlineContext(TPageEditor* editor, tova_pix element, tova_pix paragraph,
                                                tova_pix inline_item, const TPageEditorInsertRef* ref);
tova_bool TPageEditor_AppendBlockBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     tova_pix element, int32_t box_type);
tova_bool TPageEditor_AppendFloatBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     tova_pix element, int32_t box_type);
tova_bool TPageEditor_AppendPositionedBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                          tova_pix element, int32_t box_type);
tova_bool TPageEditor_AppendInlineBlockBoxOf(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                             tova_pix element, int32_t box_type);
tova_bool TPageEditor_AppendInlineBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                      tova_pix element, int32_t box_type);
tova_bool TPageEditor_AppendInlineImage(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix element, tova_pix page_image, int32_t box_type);
tova_bool TPageEditor_AppendBlockImage(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix element, tova_pix page_image, int32_t box_type, int32_t bind_type);
tova_bool TPageEditor_AppendMarquee(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                    tova_pix element, tova_pix doc_node, const TEditorMarqueeRecord* marquee,
                                    int32_t box_type);
tova_bool TPageEditor_AppendPositionedMarquee(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                              tova_pix element, tova_pix doc_node,
                                              const TEditorMarqueeRecord* marquee, int32_t box_type);
tova_bool TPageEditor_AppendScrollBox(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                      tova_pix element, int32_t box_type);
// Edge sizes of the marks around an inline's content (called by line wrapping).
void TPageEditor_SetOpenInlineEdges(TPageEditor* editor, tova_pix open_mark);
void TPageEditor_SetCloseInlineEdges(TPageEditor* editor, tova_pix close_mark);

// ---- Table boxes -----------------------------------------------------------------------------------
tova_bool TPageEditor_AppendTable(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                  tova_pix element, int32_t box_type, const TPageEditorTableParams* params);
tova_bool TPageEditor_AppendInlineTable(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix element, int32_t box_type, const TPageEditorTableParams* params);
tova_bool TPageEditor_AppendFloatTable(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                       tova_pix element, int32_t box_type, const TPageEditorTableParams* params);
tova_bool TPageEditor_AppendPositionedTable(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                            tova_pix element, int32_t box_type, const TPageEditorTableParams* params);
tova_pix TPageEditor_AppendTableWrapper(TPageEditor* editor, tova_pix parent_block, tova_pix before, tova_pix element,
                                        int32_t bind_type, const TPageEditorTableParams* params);
// The older handsets keep the parts right under a table in key order:
// captions, column groups, then head, body and foot row groups; `item`, just
// linked under `table`, moves back past the siblings of a greater key (parts
// of one key keep their order).
void TPageEditor_ChainByKey(TPageEditor* editor, tova_pix table, tova_pix item);
tova_bool TPageEditor_AppendCaption(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                    tova_pix element, const TPageEditorCaptionParams* params);
tova_bool TPageEditor_AppendRowGroup(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                     tova_pix element, int32_t box_type);
tova_bool TPageEditor_AppendRow(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref, tova_pix element);
tova_bool TPageEditor_AppendCell(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                 tova_pix element, int32_t box_type, const TPageEditorCellParams* params);
tova_bool TPageEditor_AppendColumnGroup(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                        tova_pix element, const TEditorColumnRecord* group);
tova_bool TPageEditor_AppendColumn(TPageEditor* editor, tova_pix parent, const TPageEditorInsertRef* ref,
                                   tova_pix element, const TEditorColumnRecord* column);

// ---- List markers ----------------------------------------------------------------------------------
inline constexpr int32_t TOVA_EDITOR_MARKER_TEXT_SIZE = 16;  // the longest marker text and its full stop fit

tova_bool TPageEditor_AppendListMarker(TPageEditor* editor, tova_pix parent, tova_pix element, int32_t start_number);
// True when the number changed.
tova_bool TPageEditor_SetMarkerOrdinal(TPageEditor* editor, tova_pix element, int32_t number);
// The number text and its full stop (before it for right-to-left) into a
// buffer of TOVA_EDITOR_MARKER_TEXT_SIZE; the length in characters.
void TPageEditor_MarkerText(TPageEditor* editor, int32_t list_style_type, int32_t number, int32_t direction,
                            char* out_text, int32_t* out_length);
// The size a list marker shows at: its list-style image's once the picture
// tells its size (true), else the glyph's, a square of half the text's
// height, or its number's text in the marker inline's font; 0 by 0 for a
// marker of type `none`. Text is measured through the source.
struct TPageEditorTextSource;
tova_bool TPageEditor_MarkerSize(TPageEditor* editor, tova_pix marker, const TPageEditorTextSource* source,
                                 int32_t* out_width, int32_t* out_height);
// The list-style image's shown size; false while its picture has not told it, or failed.
tova_bool TPageEditor_MarkerImageSize(TPageEditor* editor, tova_pix page_image, int32_t* out_width,
                                      int32_t* out_height);
// Number writers: the length in characters; a nil buffer only measures.
int32_t TPageEditor_LowerAlphaText(char* buffer, int32_t number);
int32_t TPageEditor_UpperAlphaText(char* buffer, int32_t number);
int32_t TPageEditor_LowerRomanText(char* buffer, int32_t number);
int32_t TPageEditor_UpperRomanText(char* buffer, int32_t number);
