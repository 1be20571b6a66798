// Frame layout: the panes of a frameset page's frames, the sharing of each frameset's space among them, and the
// loading of each frame's document.
//
// The page's frame records (the depot's frame tree, in document order) say
// what is wanted; the browser core makes the panes and the display shares the
// space. The whole browser holds few panes: a frame that cannot get one is
// refused (the host hears of it) and so are the frames after it in its
// frameset, whose cells stay empty.
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libwww/css/tova_style.h"

struct TPageEditor;

// What the pane's option words say of frames: the second word's screen-fit
// lines, which also let a frame that does not scroll grow, and the words of
// the two inline-frame display settings (0 none, 1 or 2).
inline constexpr uint32_t TOVA_PANE_OPT1_FRAMES_INLINE = 0x400;
inline constexpr uint32_t TOVA_PANE_OPT1_SCREEN_FIT = 0x800;
inline constexpr int32_t TOVA_PANE_IFRAME_SETTING_WORD = 7;
inline constexpr int32_t TOVA_PANE_FRAME_SETTING_WORD = 9;

struct TBrowserPane;
struct TFrameSetSchema;

// Whether the pane shows framesets inline: each frameset a table whose
// cells hold its frames, each frame an inline frame in its cell.
tova_bool TPageEditor_FramesInline(const TBrowserPane* pane);
// The frameset's table in frames-inline mode: a column element per column,
// then a row element per row with a cell element per column, each cell
// sized by the frameset's sharing of its space (the view for the outermost,
// the cell that holds it for a nested one) and bordered by the frameset's
// border width. 0 without memory.
tova_bool TPageEditor_BuildFrameSetTable(TPageEditor* editor, tova_pix element, tova_pix record,
                                         tova_pix parent_element);
// The view changed size: each frameset's cells take their new share of it,
// only those whose size changed restyled and formatted again. The
// outermost framesets first, as a nested one shares its cell. 0 without memory.
tova_bool TPageEditor_ResizeFrameSetTable(TPageEditor* editor, tova_pix record, tova_pix parent_record);
tova_bool TPageEditor_ResizeFrameSets(TPageEditor* editor);
// The TCELL item that holds a cell element's box, nil without one.
tova_pix TPageEditor_FrameCellItem(TPageEditor* editor, tova_pix cell_element);
// At the frameset's end its table's cells and rows are closed: nothing more goes into them.
void TPageEditor_CloseFrameSetTable(TPageEditor* editor, tova_pix element);
// The cell element of the frameset element's table that holds the record:
// the n-th child record is in row n div columns, column n mod columns; nil
// past the cells.
tova_pix TPageEditor_FrameSetCellElement(TPageEditor* editor, tova_pix frameset_element, tova_pix record);
// An inline frame: its pane made once (sized by its style) and its page
// asked for, then the IFRAME item in the box its style gives; a frame
// that gets no box has its pane hidden. 0 without memory.
tova_bool TPageEditor_AppendInlineFrame(TPageEditor* editor, tova_pix parent, const TElementStyleRef* style,
                                       tova_pix record, tova_pix* io_element);
// The same with the frame's page given by `load` (true, or false without
// memory) once its pane is made, in place of the page its URL names: a
// frame the browser shows its own content in, sized as the newest handsets
// size one on every build.
using TPageEditorFrameLoad = tova_bool (*)(TPageEditor* editor, tova_pix record, void* user);
tova_bool TPageEditor_AppendInlineFrameWith(TPageEditor* editor, tova_pix parent, const TElementStyleRef* style,
                                           tova_pix record, TPageEditorFrameLoad load, void* user,
                                           tova_pix* io_element);
// A frame with a pane takes the focus (the keys then go to its page),
// unless the depot keeps the focus off the page's objects; its element's
// target hears the focus events either way.
void TPageEditor_BindFrameTarget(TPageEditor* editor, tova_pix element, tova_pix layout, tova_pix record);
// A frame (a pane of its own, an inline frame in its cell) or a nested
// frameset (a table in its cell) of a frameset shown as a table; a record
// past the cells is not shown (1). 0 without memory.
tova_bool TPageEditor_AppendFlattenedFrame(TPageEditor* editor, tova_pix frameset_element,
                                           const TElementStyleRef* style, tova_pix record, tova_pix* io_element);
tova_bool TPageEditor_AppendFlattenedFrameSet(TPageEditor* editor, tova_pix frameset_element,
                                              const TElementStyleRef* style, tova_pix record, tova_pix* io_element);
// The frameset's schema shared out over its space: the cell of the parent
// frameset element's table that holds it, or the view without a parent.
// Nil without memory; free it with tova_std_memory_free.
TFrameSetSchema* TPageEditor_NewFrameSetSchema(TPageEditor* editor, tova_pix record, tova_pix parent_element);

// The outermost frameset of a page whose frames divide the pane: its element
// under the page's root element (made with the root block when missing,
// styled by root_style) and a FRAMESET item for its record as the root
// block's last child, which is the element's box (bind type 43). 0 without memory.
tova_bool TPageEditor_AppendRootFrameSet(TPageEditor* editor, tova_pix record, const TElementStyleRef* root_style,
                                         const TElementStyleRef* style, tova_pix* io_element);
// A nested frameset's or a frame's element under its parent element; only
// under a frameset shown as one (bind type 43) it gets a FRAMESET (43) or
// FRAME (44) item for its record under the parent's. 0 without memory.
tova_bool TPageEditor_AppendFrameSet(TPageEditor* editor, tova_pix parent, const TElementStyleRef* style,
                                     tova_pix record, tova_pix* io_element);
tova_bool TPageEditor_AppendFrame(TPageEditor* editor, tova_pix parent, const TElementStyleRef* style,
                                  tova_pix record, tova_pix* io_element);
// The record of the page's outermost FRAMESET item, nil on a page without one.
tova_pix TPageEditor_RootFrameSetRecord(TPageEditor* editor);

// Binds panes to the records of the page's outermost frameset, shares each
// frameset's space and loads each frame. 1, or 0 when memory ran out.
tova_bool TPageEditor_BindFramePanes(TPageEditor* editor);
// Loads the record's document into its pane (a blank page when it has no URL
// or its URL cannot be loaded); 1, or 0 when memory ran out.
tova_bool TPageEditor_LoadFramePane(TPageEditor* editor, tova_pix record);
// The same for a source a script gave the frame: the record's URL, never
// the page the history kept for the frame.
tova_bool TPageEditor_LoadFrameSource(TPageEditor* editor, tova_pix record);
// Whether the record gets a pane: its parent has one, and it is among the
// first rows times columns frames of its parent, after frames that all have one.
tova_bool TPageEditor_FrameWantsPane(TPageEditor* editor, tova_pix record);
// Fills the frameset record's border table from its children: colour and
// frame border of the i-th child for column i mod columns and row i div
// columns, noresize from a frame with noresize. 0 without a record.
tova_bool TPageEditor_CollectFrameBorders(TPageEditor* editor, tova_pix record);
