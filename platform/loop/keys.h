// Virtual keys: the numbers key messages carry, with their system values.
//
// The one list of them: the display back ends make them, the controls, the
// host layer and the operator package read them.
#pragma once

#include <cstdint>

namespace plat::vk {
inline constexpr uint32_t Cancel = 0x03;
inline constexpr uint32_t Back = 0x08;
inline constexpr uint32_t Tab = 0x09;
inline constexpr uint32_t Clear = 0x0C;
inline constexpr uint32_t Return = 0x0D;
inline constexpr uint32_t Shift = 0x10;
inline constexpr uint32_t Control = 0x11;
inline constexpr uint32_t Menu = 0x12;  // either Alt key
inline constexpr uint32_t Pause = 0x13;
inline constexpr uint32_t Capital = 0x14;
inline constexpr uint32_t Escape = 0x1B;
inline constexpr uint32_t Space = 0x20;
inline constexpr uint32_t Prior = 0x21;
inline constexpr uint32_t Next = 0x22;
inline constexpr uint32_t End = 0x23;
inline constexpr uint32_t Home = 0x24;
inline constexpr uint32_t Left = 0x25;
inline constexpr uint32_t Up = 0x26;
inline constexpr uint32_t Right = 0x27;
inline constexpr uint32_t Down = 0x28;
inline constexpr uint32_t Select = 0x29;
inline constexpr uint32_t Print = 0x2A;
inline constexpr uint32_t Execute = 0x2B;
inline constexpr uint32_t Snapshot = 0x2C;
inline constexpr uint32_t Insert = 0x2D;
inline constexpr uint32_t Delete = 0x2E;
inline constexpr uint32_t Help = 0x2F;
// The digit keys of the main block are their characters '0' to '9'; the
// letter keys are their capitals 'A' to 'Z'.
inline constexpr uint32_t Digit0 = 0x30;
inline constexpr uint32_t Digit1 = 0x31;
inline constexpr uint32_t Digit2 = 0x32;
inline constexpr uint32_t Digit3 = 0x33;
inline constexpr uint32_t Digit4 = 0x34;
inline constexpr uint32_t Digit5 = 0x35;
inline constexpr uint32_t Digit6 = 0x36;
inline constexpr uint32_t Digit7 = 0x37;
inline constexpr uint32_t Digit8 = 0x38;
inline constexpr uint32_t Digit9 = 0x39;
inline constexpr uint32_t A = 0x41;
inline constexpr uint32_t C = 0x43;
inline constexpr uint32_t D = 0x44;
inline constexpr uint32_t F = 0x46;
inline constexpr uint32_t S = 0x53;
inline constexpr uint32_t V = 0x56;
inline constexpr uint32_t Z = 0x5A;
inline constexpr uint32_t Numpad0 = 0x60;
inline constexpr uint32_t Numpad1 = 0x61;
inline constexpr uint32_t Numpad9 = 0x69;
inline constexpr uint32_t Multiply = 0x6A;
inline constexpr uint32_t Add = 0x6B;
inline constexpr uint32_t Subtract = 0x6D;
inline constexpr uint32_t Decimal = 0x6E;
inline constexpr uint32_t Divide = 0x6F;
inline constexpr uint32_t F1 = 0x70;
inline constexpr uint32_t F4 = 0x73;
inline constexpr uint32_t F6 = 0x75;
inline constexpr uint32_t F7 = 0x76;
inline constexpr uint32_t F10 = 0x79;
inline constexpr uint32_t F12 = 0x7B;
inline constexpr uint32_t NumLock = 0x90;
inline constexpr uint32_t Scroll = 0x91;
inline constexpr uint32_t LeftShift = 0xA0;
inline constexpr uint32_t RightShift = 0xA1;
inline constexpr uint32_t LeftControl = 0xA2;
inline constexpr uint32_t RightControl = 0xA3;
inline constexpr uint32_t LeftMenu = 0xA4;
inline constexpr uint32_t RightMenu = 0xA5;
inline constexpr uint32_t Oem1 = 0xBA;  // ";:" on a US keyboard, ":*" on a Japanese one
inline constexpr uint32_t OemPlus = 0xBB;
inline constexpr uint32_t OemComma = 0xBC;
inline constexpr uint32_t OemMinus = 0xBD;
inline constexpr uint32_t OemPeriod = 0xBE;
inline constexpr uint32_t Oem2 = 0xBF;
inline constexpr uint32_t Oem3 = 0xC0;
inline constexpr uint32_t Oem4 = 0xDB;
inline constexpr uint32_t Oem5 = 0xDC;
inline constexpr uint32_t Oem6 = 0xDD;
inline constexpr uint32_t Oem7 = 0xDE;
}  // namespace plat::vk
