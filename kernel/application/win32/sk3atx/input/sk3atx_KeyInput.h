// Host layer: key input. The desktop keyboard stands in for the handset keys:
// platform virtual keys become the core's key codes and reach the page as
// events of the plate viewport's UI event table.
#pragma once

#include <cstdint>

struct CBrowserGlue;
struct TBrowserPane;
struct TBrowserWindow;

// Modifier flags of a key event.
enum : uint32_t {
    kGlueModifier_Shift = 1,
    kGlueModifier_Control = 2,
    kGlueModifier_Alt = 8,
    kGlueModifier_LeftButton = 16,
    kGlueModifier_RightButton = 32,
    kGlueModifier_MiddleButton = 64,
    kGlueModifier_Repeat = 0x80000000u,
};

// Bit 14 of the platform key flags: the key was already down (a repeat).
inline constexpr int32_t kKeyFlag_WasDown = 0x4000;

// The answer of a key-down when the browser window has nothing more to do.
inline constexpr int32_t kGlueKey_NoScroll = 0xFFFF;

// ---- Key state ------------------------------------------------------------------------
// What the platform reports as held at the time of a call: the keys whose
// down message the kernel's window took and whose up message has not come
// yet. The mouse buttons are the platform pointer's own.
void KeyState_OnKey(int32_t virtualKey, bool down);
void KeyState_Reset();
bool KeyState_IsShiftDown();

// ---- Tables -----------------------------------------------------------------------------
int32_t Glue_KeyCode(int32_t virtualKey);
int32_t Glue_AdjustKey(int32_t virtualKey);
int32_t Glue_AnimationKeyCode(int32_t virtualKey);
uint32_t Glue_Modifiers();
uint32_t Glue_KeyModifiers(int32_t keyFlags);

// ---- Key events ---------------------------------------------------------------------------
// 0xFFFF (nothing more to do), 0 (scroll the page one line up) or 1 (down).
int32_t CBrowserGlue_KeyDown(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags);
void CBrowserGlue_KeyUp(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags);
// The key model of the handsets whose host has no widget toolkit (the
// generation's fHostInputDirect; KeyDown and KeyUp go here then): the keys go
// straight to the active window's notifications. HandleKey answers as KeyDown.
int32_t CBrowserGlue_HandleKey(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags);
void CBrowserGlue_HandleKeyUp(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags);
// The host's key sink: the key goes to the active window as 0x10000 + key
// without a character (0xFFFF).
void CBrowserGlue_ForwardKey(CBrowserGlue* glue, int32_t key, bool down);
void CBrowserGlue_KeyChar(CBrowserGlue* glue, int32_t key, int32_t repeat, int32_t keyFlags);
void CBrowserGlue_PointerToFocus(CBrowserGlue* glue, TBrowserWindow* window, TBrowserPane* pane);
