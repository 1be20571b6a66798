// Block geometry: where blocks and paragraphs go after their preceding
// siblings, clearance past floats, vertical margin collapsing, automatic
// heights and the overhangs that content hangs out of its blocks, the
// placement of tables beside floats.
//
// Positions are those of the item's parent; "common" coordinates are those
// of the nearest float base (TPageEditor_OffsetInFloatBase). Every operation
// that may make an overhang record answers false when the tank has no room;
// the geometry written before stays.
#pragma once

#include <climits>

#include "tova/libwww/layout/tova_editor.h"

// Extents of TPageEditor_PropagateOverhang that mean "no reach": the left one
// also for the top, the right one also for the bottom. A left or top of 0 is
// a real reach (ink up to the parent's edge, past a paragraph's that starts
// lower), so "none" lies where no edge can be.
inline constexpr int32_t TOVA_EDITOR_REACH_NONE_LEFT = INT_MAX;
inline constexpr int32_t TOVA_EDITOR_REACH_NONE_RIGHT = -1;

tova_bool TPageEditor_PlaceBlock(TPageEditor* editor, tova_pix block);
tova_bool TPageEditor_PlaceBlockBesideFloats(TPageEditor* editor, tova_pix block);
// The width part of it: an anonymous block (a table wrapper the tree builder
// made) takes the room between floats at its top as its specified width, and
// its table that room as the bound of its automatic width.
void TPageEditor_FitAnonymousBlockBesideFloats(TPageEditor* editor, tova_pix block);
tova_bool TPageEditor_PlaceParagraph(TPageEditor* editor, tova_pix paragraph);
// The block's provisional top in its parent; true when clearance moved it
// below floats (its margin-top then added without collapsing).
tova_bool TPageEditor_BlockTopWithClearance(TPageEditor* editor, tova_pix block, tova_pix parent, int32_t clear,
                                            int32_t* out_y);
// Top mode moves the item (or its ancestor at the edge's level) to the
// collapsed position; bottom mode sets a block's height from its content.
tova_bool TPageEditor_CollapseMargins(TPageEditor* editor, tova_pix item, tova_bool bottom_mode);
// The bottom of the block's in-flow content up to `child` (nil: all of it).
int32_t TPageEditor_ContentBottom(TPageEditor* editor, tova_pix block, tova_pix child);
// Heights and overhangs from an item up to its float base; extents are in the
// item's parent's coordinates.
tova_bool TPageEditor_PropagateOverhang(TPageEditor* editor, tova_pix item, int32_t changed, int32_t left,
                                        int32_t right, int32_t margin_right, int32_t top, int32_t bottom);
// The same without height changes, through table cells and captions to their tables.
tova_bool TPageEditor_PropagateOverhangAbove(TPageEditor* editor, tova_pix item, int32_t left, int32_t right,
                                             int32_t top, int32_t bottom);
tova_bool TPageEditor_TableOverhang(TPageEditor* editor, tova_pix table);
tova_bool TPageEditor_UpdateBlockBottomOverhang(TPageEditor* editor, tova_pix block, int32_t change);
tova_bool TPageEditor_IsMarkerOnlyParagraph(TPageEditor* editor, tova_pix paragraph);
tova_bool TPageEditor_IsParagraphEmpty(TPageEditor* editor, tova_pix paragraph);
void TPageEditor_PlaceTableInWrapper(TPageEditor* editor, tova_pix wrapper);
void TPageEditor_ResetBlockPosition(TPageEditor* editor, tova_pix block);
void TPageEditor_ResetCellContentBlock(TPageEditor* editor, tova_pix block);
// The open mark's extents from its inline's style: the content's offsets
// inside the left and top edges, its size and the size with all edges.
void TPageEditor_InitInlineExtents(TPageEditor* editor, tova_pix open_mark);
// How far a block's outline reaches beyond its border box (0 without one).
int32_t TPageEditor_OutlineReach(TPageEditor* editor, tova_pix block);
