// Front end: the virtual pointer's geometry: what lies under the arrow, where a single press snaps it, and how it keeps inside the panes and scrolls them.
//
// Three coordinate spaces: window coordinates (of the window's root pane,
// in which the pane-rectangle procedure gives every pane's rectangle), pane
// coordinates (window minus the pane rectangle's origin) and a pane's page
// coordinates (pane plus its scroll position). Every search walks the pane's
// focus targets in tree order; nothing here allocates.
#pragma once

#include "tova/libsk/sk_browser_pointer.h"

struct TPageFocusTarget;

// ---- Panes and conversions ----------------------------------------------------------------------
// The window's focused pane, else its root pane.
TBrowserPane* iTVirtualPointer_CurrentPane(TBrowserWindow* window);
// The pane's rectangle in window coordinates (without a procedure: its view size at the origin).
void iTVirtualPointer_PaneRect(TVirtualPointer* pointer, TBrowserPane* pane, TRect* out);
void iTVirtualPointer_PaneScroll(TBrowserPane* pane, int32_t* outX, int32_t* outY);
void iTVirtualPointer_ToPane(TVirtualPointer* pointer, TBrowserPane* pane, int32_t* x, int32_t* y);
void iTVirtualPointer_FromPane(TVirtualPointer* pointer, TBrowserPane* pane, int32_t* x, int32_t* y);
void iTVirtualPointer_AddScroll(TBrowserPane* pane, int32_t* x, int32_t* y);
void iTVirtualPointer_SubScroll(TBrowserPane* pane, int32_t* x, int32_t* y);
void iTVirtualPointer_ToPage(TVirtualPointer* pointer, TBrowserPane* pane, int32_t* x, int32_t* y);
void iTVirtualPointer_FromPage(TVirtualPointer* pointer, TBrowserPane* pane, int32_t* x, int32_t* y);
// The page's width and height, each at least the pane's.
void iTVirtualPointer_PageExtent(TVirtualPointer* pointer, TBrowserPane* pane, int32_t* outWidth, int32_t* outHeight);
int64_t iTVirtualPointer_Distance2(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// ---- Hit testing and snapping -------------------------------------------------------------------
tova_bool iTVirtualPointer_IsClickable(TBrowserPane* pane, const TPageFocusTarget* target, TRect* outRect);
// The deepest pane under a window point, and the point made pane-relative.
tova_bool iTVirtualPointer_PaneAt(TVirtualPointer* pointer, TBrowserWindow* window, TBrowserPane** outPane,
                                  int32_t* x, int32_t* y);
tova_bool iTVirtualPointer_ClickableAt(TVirtualPointer* pointer, TBrowserWindow* window, TBrowserPane** outPane,
                                       TPageFocusTarget** outTarget, int32_t x, int32_t y);
tova_bool iTVirtualPointer_InputKindAt(TVirtualPointer* pointer, TBrowserWindow* window, int32_t x, int32_t y,
                                       int32_t* outKind);
// The cursor shape the page shows under a window point: 12 over text outside a link, else -2 (-2 in mode 1).
int32_t iTVirtualPointer_ContextShapeAt(TVirtualPointer* pointer, TBrowserWindow* window, int32_t x, int32_t y,
                                        int32_t mode);
// The search box for a page point of the current pane (the direction and whether a clickable lies under the arrow decide it).
void iTVirtualPointer_SearchBox(TVirtualPointer* pointer, TBrowserWindow* window, int32_t x, int32_t y, TRect* outBox);
// A target of the search box: its rectangle (in) narrowed to the line piece
// of a wrapped link that lies in the box, and the part of that in the box.
void iTVirtualPointer_RefineTarget(TBrowserPane* pane, const TPageFocusTarget* target, const TRect* box,
                                   TRect* inOutTarget, TRect* outHit);
// Flag bits of a search: 0x1 a target was taken, 0x2 an inner pane won, 0x4 inner panes to search.
enum : uint32_t { kVPSnap_Taken = 0x1, kVPSnap_InnerWon = 0x2, kVPSnap_InnerPanes = 0x4 };
void iTVirtualPointer_SnapSearch(TVirtualPointer* pointer, TBrowserWindow* window, TBrowserPane* pane,
                                 const TRect* box, int32_t* x, int32_t* y, uint32_t* flags);
tova_bool iTVirtualPointer_SnapInSubPanes(TVirtualPointer* pointer, TBrowserWindow* window, const TRect* box,
                                          int32_t* x, int32_t* y);
// One press: the arrow's window position moved to the chosen target, or by a plain step of `length`.
void iTVirtualPointer_SnapStep(TVirtualPointer* pointer, TBrowserWindow* window, int32_t length, int32_t* x,
                               int32_t* y);
tova_bool iTVirtualPointer_FindNearClickable(TVirtualPointer* pointer, TBrowserWindow* window,
                                             TBrowserPane** outPane, TPageFocusTarget** outTarget);

// ---- Bounds and edge scrolling ------------------------------------------------------------------
TBrowserPane* iTVirtualPointer_ReferencePane(TVirtualPointer* pointer, TBrowserWindow* window);
// How far a pane scrolls toward an edge zone and how far the arrow is pushed back.
void iTVirtualPointer_ScrollAmount(int32_t room, int32_t zone, int32_t c, int32_t* outScroll, int32_t* outCorrection);
// Edge-scrolls a pane for a point in its coordinates.
void iTVirtualPointer_EdgeScroll(TVirtualPointer* pointer, TBrowserWindow* window, TBrowserPane* pane, int32_t* x,
                                 int32_t* y);
// After a step: the arrow's window position kept inside the panes, which scroll under it.
void iTVirtualPointer_BoundAndScroll(TVirtualPointer* pointer, TBrowserWindow* window, int32_t* x, int32_t* y);
// Frame mode 2: the frame under the arrow takes the focus before a step.
void iTVirtualPointer_SelectFrameAt(TVirtualPointer* pointer, TBrowserWindow* window);
