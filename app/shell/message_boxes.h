// The main program's message boxes: every box carries the settings' message-box title.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/framework.h"

namespace sk3 {

// Sent to the main window before any box, so that a splash window never hides it.
inline constexpr uint32_t IDC_HIDE_SPLASH = 32807;

// The caption of every box: the settings' message-box title, or "SK3 Viewer"
// while there is no settings object.
[[nodiscard]] std::string SK3MessageBoxTitle();

// Each shows a modal box owned by `owner` (none for nullptr) and returns the
// button chosen. A number names a text of the string table.
int SK3MessageBox(plat::ui::Window* owner, uint32_t textId, uint32_t style);
int SK3MessageBox(plat::ui::Window* owner, std::string_view text, uint32_t style);
int SK3QuestionBox(plat::ui::Window* owner, uint32_t textId);
int SK3QuestionBox(plat::ui::Window* owner, std::string_view text);
int SK3QuestionBoxDefNo(plat::ui::Window* owner, uint32_t textId);
int SK3WarningBox(plat::ui::Window* owner, uint32_t textId);
int SK3WarningBox(plat::ui::Window* owner, std::string_view text);
int SK3InfoBox(plat::ui::Window* owner, uint32_t textId);
int SK3InfoBox(plat::ui::Window* owner, std::string_view text);
int SK3CaptionBox(plat::ui::Window* owner, std::string_view text, std::string_view caption, uint32_t style);
int SK3CaptionBox(plat::ui::Window* owner, uint32_t textId, uint32_t captionId, uint32_t style);

}  // namespace sk3
