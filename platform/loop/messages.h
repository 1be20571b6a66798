// Window messages: their shape and the numbers the system relies on.
#pragma once

#include <cstdint>

namespace plat {

// A window: a 32-bit id from the window table, 0 for none. Never a pointer.
using WindowHandle = uint32_t;
inline constexpr WindowHandle kNoWindow = 0;

using MessageId = uint32_t;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// One message as the queue holds it.
struct Message {
    WindowHandle window = kNoWindow;  // kNoWindow for a thread message
    MessageId message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;  // TickCount() when it was posted (or generated)
};

// Message numbers with their system values.
namespace msg {
inline constexpr MessageId Null = 0x0000;
inline constexpr MessageId Create = 0x0001;   // lParam: const CreateInfo*; -1 from the procedure refuses
inline constexpr MessageId Destroy = 0x0002;  // the window still has its children
inline constexpr MessageId Move = 0x0003;     // lParam: x | y << 16 of the new position
inline constexpr MessageId Size = 0x0005;     // lParam: width | height << 16
inline constexpr MessageId Activate = 0x0006;
inline constexpr MessageId SetFocus = 0x0007;
inline constexpr MessageId KillFocus = 0x0008;
inline constexpr MessageId Enable = 0x000A;
inline constexpr MessageId SetText = 0x000C;
inline constexpr MessageId Paint = 0x000F;
inline constexpr MessageId Close = 0x0010;  // the default procedure destroys the window
inline constexpr MessageId Quit = 0x0012;   // wParam: exit code; never sent to a window
inline constexpr MessageId EraseBackground = 0x0014;
inline constexpr MessageId Show = 0x0018;  // wParam: 1 shown, 0 hidden
inline constexpr MessageId ContextMenu = 0x007B;  // wParam: the window clicked; lParam: screen x | y << 16
inline constexpr MessageId NcCreate = 0x0081;
inline constexpr MessageId NcDestroy = 0x0082;   // last message; children are gone
inline constexpr MessageId NcCalcSize = 0x0083;
inline constexpr MessageId KeyDown = 0x0100;
inline constexpr MessageId KeyUp = 0x0101;
inline constexpr MessageId Char = 0x0102;
inline constexpr MessageId SysKeyDown = 0x0104;
inline constexpr MessageId SysKeyUp = 0x0105;
inline constexpr MessageId Command = 0x0111;
inline constexpr MessageId SysCommand = 0x0112;
inline constexpr MessageId Timer = 0x0113;  // wParam: timer id
inline constexpr MessageId HScroll = 0x0114;
inline constexpr MessageId VScroll = 0x0115;
inline constexpr MessageId MouseMove = 0x0200;
inline constexpr MessageId LButtonDown = 0x0201;
inline constexpr MessageId LButtonUp = 0x0202;
inline constexpr MessageId LButtonDoubleClick = 0x0203;
inline constexpr MessageId RButtonDown = 0x0204;
inline constexpr MessageId RButtonUp = 0x0205;
inline constexpr MessageId MButtonDown = 0x0207;
inline constexpr MessageId MButtonUp = 0x0208;
inline constexpr MessageId MouseWheel = 0x020A;
inline constexpr MessageId WaveOutDone = 0x03BD;  // a wave-out buffer has played
inline constexpr MessageId User = 0x0400;
inline constexpr MessageId SocketNotify = 0x054D;  // User + 0x14D: socket readiness
inline constexpr MessageId App = 0x8000;
inline constexpr MessageId RegisteredFirst = 0xC000;  // registered names live here
inline constexpr MessageId RegisteredLast = 0xFFFF;
}  // namespace msg

// Packing of two 16-bit halves into a parameter, as Move and Size carry them.
constexpr LParam MakeLParam(int32_t low, int32_t high)
{
    return static_cast<LParam>(static_cast<uint32_t>(low & 0xFFFF) | (static_cast<uint32_t>(high & 0xFFFF) << 16));
}
constexpr int16_t LowWord(uintptr_t value) { return static_cast<int16_t>(value & 0xFFFF); }
constexpr int16_t HighWord(uintptr_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

}  // namespace plat
