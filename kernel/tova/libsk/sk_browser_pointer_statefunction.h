// Front end: the virtual pointer's state machine, which turns each pointer event into the next state and an action.
//
// Every browser window and viewer window keeps a state number (0 to 92); a
// fixed table maps (state, event) to the next state and an action procedure,
// which calls back into the virtual pointer to move, click, drag or select.
// The table tells a click from a double or triple click, a long press that
// starts a drag or a selection, and the repeated moves of a held key.
#pragma once

#include "tova/libsk/sk_browser_pointer.h"

inline constexpr int32_t kVPState_Count = 93;
inline constexpr int32_t kVPState_EventCount = 19;
inline constexpr int32_t kVPState_Stay = 93;  // a table cell that keeps the state

using TVPStateAction = void (*)(TVirtualPointer* pointer, TBrowserWindow* window);

// False when the browser-level record cannot be stored (nothing stays replaced).
tova_bool VPState_Install(TBrowser* browser);
void VPState_Uninstall(TBrowser* browser);
tova_bool TBrowserWindow_VPState_InitProc(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                          void* hostWindow, void* frame, void* pane, const TBrowserWindow* parent,
                                          int32_t device);
tova_bool ViewerWindow_VPState_InitProc(TBrowserWindow* window, TBrowserWindowClass* klass, TBrowser* browser,
                                        void* hostWindow, void* frame, void* pane, const TBrowserWindow* parent,
                                        int32_t device);

// Stores the next state for (the window's state, event) in the table the
// pointer's fStateTable chooses and gives its action (none for none).
void VPState_Transition(TVirtualPointer* pointer, TBrowserWindow* window, int32_t event, TVPStateAction* outAction);
// The table cell alone: the next state (kVPState_Stay keeps it) and the action's letter ('\0' none).
tova_bool VPState_Cell(int32_t table, int32_t state, int32_t event, int32_t* outNext, char* outAction);
TVPStateAction VPState_ActionOf(char letter);

int32_t VPState_Get(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_Set(TVirtualPointer* pointer, TBrowserWindow* window, int32_t state);
void VPState_Reset(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_EnterDrag(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_EnterIdle(TVirtualPointer* pointer, TBrowserWindow* window);
// 0 free, 1 at rest, 2 drag, 3 selection, 4 drag ended by a long press.
int32_t VPState_Group(TVirtualPointer* pointer, TBrowserWindow* window);
int32_t VPState_GroupOf(int32_t state);
// The move direction flags of a state (0 for a state without a direction).
uint32_t VPState_DirectionOf(int32_t state);
void VPState_ApplyDirection(TVirtualPointer* pointer, TBrowserWindow* window);

// The actions of the table, by their letters A to S.
void VPState_ActMove(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActRepeat(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActArmLongPress(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActStop(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActPressRelease(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActClick(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActDoubleClick(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActTripleClick(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActClickDouble(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActDoubleClickOnly(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActTripleClickOnly(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActRest(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActHold(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActWaitClick(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActBeginSelect(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActEndSelect(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActEndSelectIdle(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActBeginDrag(TVirtualPointer* pointer, TBrowserWindow* window);
void VPState_ActEndDrag(TVirtualPointer* pointer, TBrowserWindow* window);
