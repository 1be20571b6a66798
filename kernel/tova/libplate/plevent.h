// Widget toolkit: plate events (records, constructors, dispatch, listener queries) and the cursor component.
//
// A plate event names a target plate and carries six words whose use depends
// on its kind; coordinates are the target's own. Dispatch calls the target
// class's event procedure and, when the event was handled, repaints the
// target's pane at once (not for enter and leave).
#pragma once

#include "tova/libplate/plplate.h"

void TPLEvent_InitKey(TPLEvent* e, TPLPlate target, int32_t key, int32_t character, int32_t modifiers,
                      intptr_t data);
void TPLEvent_InitKeyRelease(TPLEvent* e, TPLPlate target, int32_t key, int32_t character, int32_t modifiers,
                             intptr_t data);
void TPLEvent_InitMouseMove(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t data1, intptr_t data2);
void TPLEvent_InitMouseDrag(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t word, intptr_t data);
// x, y, the three pointer words of the host event (0, modifiers and buttons, count), host data.
void TPLEvent_InitMouseDown(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t w1, intptr_t w2,
                            intptr_t w3, intptr_t data);
void TPLEvent_InitMouseUp(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t w1, intptr_t w2,
                          intptr_t w3, intptr_t data);
void TPLEvent_InitHostKind6(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t w1, intptr_t data1,
                            intptr_t w2, intptr_t data2);
void TPLEvent_InitEnter(TPLEvent* e, TPLPlate target);
void TPLEvent_InitLeave(TPLEvent* e, TPLPlate target);
void TPLEvent_InitHostKind8(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t w1, intptr_t w2,
                            intptr_t data);
void TPLEvent_InitHostKind9(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t w1, intptr_t data1,
                            intptr_t w2, intptr_t data2);
void TPLEvent_InitHostKind7(TPLEvent* e, TPLPlate target, int32_t x, int32_t y, intptr_t w1, intptr_t w2,
                            intptr_t w3, intptr_t data);
void TPLEvent_InitValue(TPLEvent* e, TPLPlate target, intptr_t value);
void TPLEvent_InitRect(TPLEvent* e, TPLPlate target, intptr_t value, const TRect* rect);
void TPLEvent_Copy(TPLEvent* destination, const TPLEvent* source);
tova_bool TPLEvent_Dispatch(TPLEvent* e);
void TPLEvent_Send(TPLEvent* e, TPLPlate plate);

// Queries on an input listener (kinds 0 to 3).
TPL* TPLEvent_GetLayer(const TAWSEventListener* listener);
TPLPlate TPLEvent_GetFocusedComponent(const TAWSEventListener* listener);
TPLPlate TPLEvent_GetFocusedPane(const TAWSEventListener* listener);
TPLPlate TPLEvent_GetCapturing(const TAWSEventListener* listener);
TPLPlate TPLEvent_HitTest(const TAWSEventListener* listener, int32_t x, int32_t y);

// ---- Cursor --------------------------------------------------------------------------------------------
inline constexpr int32_t kPLCursor_NoCursor = 16;
tova_bool TPLCursor_RegisterClass(TPLToolkit* toolkit);
void TPLCursor_SetShape(TPLPlate cursor, int32_t shape);
int32_t TPLCursor_GetShape(TPLPlate cursor);
tova_bool TPLCursor_GetHotSpot(TPLPlate cursor, int32_t* outX, int32_t* outY);
