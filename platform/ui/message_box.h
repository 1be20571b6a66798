// Message boxes: a text, an icon and the buttons that the system's message-box styles name.
//
// MessageBox shows a modal dialog over the owner's top-level window and
// returns the id of the button chosen (IDOK, IDCANCEL, IDYES, IDNO, ...);
// Escape and the close box give IDCANCEL where there is a Cancel button
// (IDOK for a lone OK, IDNO for Yes/No). A hook, when set, answers instead
// of the user: tests and unattended runs see every box that would be shown.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/messages.h"

namespace plat::ui {

namespace mb {
inline constexpr uint32_t OK = 0x00;
inline constexpr uint32_t OKCancel = 0x01;
inline constexpr uint32_t AbortRetryIgnore = 0x02;
inline constexpr uint32_t YesNoCancel = 0x03;
inline constexpr uint32_t YesNo = 0x04;
inline constexpr uint32_t RetryCancel = 0x05;
inline constexpr uint32_t TypeMask = 0x0F;
inline constexpr uint32_t IconStop = 0x10;
inline constexpr uint32_t IconQuestion = 0x20;
inline constexpr uint32_t IconExclamation = 0x30;
inline constexpr uint32_t IconInformation = 0x40;
inline constexpr uint32_t IconMask = 0xF0;
inline constexpr uint32_t DefButton2 = 0x100;
inline constexpr uint32_t DefButton3 = 0x200;
inline constexpr uint32_t DefMask = 0xF00;
}  // namespace mb

struct MessageBoxRequest {
    WindowHandle owner = kNoWindow;
    std::string text;     // ANSI
    std::string caption;  // ANSI
    uint32_t style = 0;
};

// Shows the box and returns the chosen button's id.
int MessageBox(WindowHandle owner, std::string_view text, std::string_view caption, uint32_t style);

// Answers boxes without showing them while set (an empty answer shows the
// box after all); returns the previous hook.
using MessageBoxHook = std::function<std::optional<int>(const MessageBoxRequest&)>;
MessageBoxHook MessageBoxSetHook(MessageBoxHook hook);

// The sound a box of that icon (mb::IconInformation, ...) makes, for a
// result the user hears instead of reads. This build opens no sound device,
// so without a hook it is silent; a hook, when set, hears every beep.
void MessageBeep(uint32_t type);
using MessageBeepHook = std::function<void(uint32_t type)>;
MessageBeepHook MessageBeepSetHook(MessageBeepHook hook);

// The button ids of a style, in the order they stand, and the default one.
[[nodiscard]] std::vector<uint32_t> MessageBoxButtons(uint32_t style);
[[nodiscard]] uint32_t MessageBoxDefaultButton(uint32_t style);

}  // namespace plat::ui
