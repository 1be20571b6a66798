// Menus of the application framework: menu trees, popup menus tracked in a modal loop, the frame's menu bar.
//
// Items carry the system's menu flags: grey and disabled items cannot be
// chosen, checked items show a tick (a dot with RadioCheck), separators are
// lines, popup items open their sub-menu. Before a menu is shown, every
// command item's state is asked of the owner through its command routing
// (update handlers, CmdUI); an item without an update handler keeps the
// flags it has. A frame shows items that no handler would take as grey.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/framework.h"

namespace plat::ui {

namespace mf {
inline constexpr uint32_t String = 0x0000;
inline constexpr uint32_t Grayed = 0x0001;
inline constexpr uint32_t Disabled = 0x0002;
inline constexpr uint32_t Checked = 0x0008;
inline constexpr uint32_t Popup = 0x0010;
inline constexpr uint32_t RadioCheck = 0x0200;
inline constexpr uint32_t Separator = 0x0800;
inline constexpr uint32_t ByPosition = 0x0400;  // Remove/Insert: the position instead of an id
}  // namespace mf

namespace tpm {
inline constexpr uint32_t NoNotify = 0x0080;   // do not send the chosen command to the owner
inline constexpr uint32_t ReturnCmd = 0x0100;  // return the chosen command id
}  // namespace tpm

class Menu;

struct MenuItem {
    uint32_t flags = mf::String;
    uint32_t id = 0;
    std::string text;  // ANSI; "&x" marks the mnemonic, "\t" starts the accelerator text
    std::unique_ptr<Menu> popup;
};

class Menu {
public:
    Menu& Append(uint32_t flags, uint32_t id, std::string_view text);
    Menu& AppendSeparator() { return Append(mf::Separator, 0, {}); }
    Menu& AppendPopup(std::string_view text, std::unique_ptr<Menu> popup, uint32_t flags = 0);
    // Inserts before position `pos` (at the end when past it).
    void InsertAt(size_t pos, MenuItem item);
    // Removes an item by id (anywhere in the tree) or, with mf::ByPosition,
    // by its position in this menu; false when there is none.
    bool Remove(uint32_t idOrPosition, uint32_t flags = 0);

    // The first item with the id, in this menu or below; nullptr for none.
    [[nodiscard]] MenuItem* FindById(uint32_t id);
    bool Check(uint32_t id, bool checked);
    bool Enable(uint32_t id, bool enabled);
    // Checks `id` with a radio mark and clears the others of [first, last].
    bool CheckRadio(uint32_t first, uint32_t last, uint32_t id);

    [[nodiscard]] size_t Count() const { return items.size(); }
    [[nodiscard]] Menu* SubMenu(size_t pos) const { return pos < items.size() ? items[pos].popup.get() : nullptr; }

    std::vector<MenuItem> items;
};

// Fills the flags of every command item of `menu` from the owner's update
// handlers (grey when `greyUnhandled` and no target takes the command).
void UpdateMenuItems(Menu& menu, CommandTarget& owner, bool greyUnhandled);

// Shows `menu` with its top-left at the screen point and tracks it until an
// item is chosen or the menu is dismissed (a click outside it, Escape).
// Returns the chosen id with tpm::ReturnCmd (0 for none); otherwise the
// chosen command is posted to the owner (unless tpm::NoNotify) and the
// result is non-zero when one was chosen.
uint32_t TrackPopupMenu(Menu& menu, int32_t screenX, int32_t screenY, Window& owner, uint32_t flags = 0);

// What TrackPopupMenu shows, for tests: its window while a menu is tracked.
[[nodiscard]] WindowHandle TrackedPopupWindow();

// Sizes of the drawn menus.
inline constexpr int32_t kMenuItemHeight = 20;
inline constexpr int32_t kMenuSeparatorHeight = 8;
inline constexpr int32_t kMenuBarHeight = 20;

}  // namespace plat::ui
