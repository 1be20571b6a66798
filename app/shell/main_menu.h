// The main window's menu: the program's commands by topic, opened as a popup.
#pragma once

#include <memory>

#include "platform/ui/menu.h"

namespace sk3 {

// The main menu in the interface language: File, Browser, Encoding, Tools and Help.
[[nodiscard]] std::unique_ptr<plat::ui::Menu> BuildMainMenu();

}  // namespace sk3
