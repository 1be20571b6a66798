// Control bars of a frame: the menu bar, tool bars with bitmap buttons and status bars with panes.
//
// A bar is a child window of its frame that docks at the top or the bottom;
// the frame lays the bars out in the order they were made (the menu bar
// first) and gives the view what is left. Buttons and menu items send
// Command (id, code 0) to the frame; before idle the frame asks each
// button's state of its command routing (CmdUI), greying buttons whose
// command nobody takes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/ui/framework.h"
#include "platform/ui/menu.h"

namespace plat::ui {

class ControlBar : public Window {
public:
    enum class Dock { Top, Bottom };

    // The height the bar takes at a frame width.
    [[nodiscard]] virtual int32_t CalcHeight(int32_t frameWidth) const = 0;
    // Refreshes buttons and panes from the target's update handlers.
    virtual void OnUpdateCmdUI(CommandTarget& target) { (void)target; }
    [[nodiscard]] Dock GetDock() const { return dock_; }

protected:
    // Creates the bar as a child of the frame window with the given id.
    bool CreateBar(WindowHandle frame, uint32_t id, Dock dock, bool visible);

private:
    Dock dock_ = Dock::Top;
};

// The frame's menu bar over a menu that the frame owns.
class MenuBar : public ControlBar {
public:
    bool Create(WindowHandle frame, Menu* menu);
    void SetMenu(Menu* menu);
    [[nodiscard]] Menu* GetMenu() const { return menu_; }
    [[nodiscard]] int32_t CalcHeight(int32_t) const override { return kMenuBarHeight; }
    // The rectangle of top-level item `index` in bar coordinates.
    [[nodiscard]] Rect GetItemRect(size_t index) const;
    // Opens the popup of top-level item `index` below it.
    void OpenItem(size_t index);

    LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;
    void OnPaint(gfx::DrawContext& dc) override;

private:
    Menu* menu_ = nullptr;
    int32_t open_ = -1;
};

namespace tbs {
inline constexpr uint32_t Button = 0x00;
inline constexpr uint32_t Separator = 0x01;
inline constexpr uint32_t Check = 0x02;
}  // namespace tbs

struct ToolButton {
    uint32_t id = 0;
    int32_t image = -1;  // index into the bitmap strip
    uint32_t style = tbs::Button;
    bool enabled = true;
    bool checked = false;
    bool hidden = false;
};

class ToolBar : public ControlBar {
public:
    bool Create(WindowHandle frame, uint32_t id = ID_VIEW_TOOLBAR, Dock dock = Dock::Top);
    // The buttons in order; id 0 makes a separator. Images are numbered in order.
    void SetButtons(const std::vector<uint32_t>& ids);
    // The strip of button pictures, `imageWidth` wide each, side by side.
    void SetBitmap(std::shared_ptr<const gfx::Surface> strip, int32_t imageWidth, int32_t imageHeight);
    // Pixels of free room before the first button (where a bar's own control sits).
    void SetIndent(int32_t indent);
    [[nodiscard]] int32_t GetIndent() const { return indent_; }
    [[nodiscard]] size_t GetCount() const { return buttons_.size(); }
    [[nodiscard]] const ToolButton& GetButton(size_t index) const { return buttons_.at(index); }
    void SetButtonStyle(size_t index, uint32_t style);
    [[nodiscard]] Rect GetItemRect(size_t index) const;
    [[nodiscard]] int32_t ButtonWidth() const { return imageWidth_ + 7; }
    [[nodiscard]] int32_t ButtonHeight() const { return imageHeight_ + 7; }

    [[nodiscard]] int32_t CalcHeight(int32_t) const override { return ButtonHeight() + 6; }
    void OnUpdateCmdUI(CommandTarget& target) override;
    LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override;
    void OnPaint(gfx::DrawContext& dc) override;

private:
    [[nodiscard]] int32_t ButtonAt(int32_t x, int32_t y) const;

    std::vector<ToolButton> buttons_;
    std::shared_ptr<const gfx::Surface> strip_;
    int32_t imageWidth_ = 16;
    int32_t imageHeight_ = 15;
    int32_t indent_ = 0;
    int32_t pressed_ = -1;
};

namespace sbps {
inline constexpr uint32_t Normal = 0x0000;
inline constexpr uint32_t NoBorders = 0x0100;
inline constexpr uint32_t Stretch = 0x0800;
inline constexpr uint32_t OwnerDraw = 0x1000;
}  // namespace sbps

struct StatusPane {
    uint32_t id = 0;
    uint32_t style = sbps::Normal;
    int32_t width = 0;
    std::string text;
};

class StatusBar : public ControlBar {
public:
    bool Create(WindowHandle frame, uint32_t id = ID_VIEW_STATUS_BAR, Dock dock = Dock::Bottom);
    void SetPanes(std::vector<StatusPane> panes);
    [[nodiscard]] size_t GetCount() const { return panes_.size(); }
    void SetPaneInfo(size_t index, uint32_t id, uint32_t style, int32_t width);
    void SetPaneText(size_t index, std::string_view text);
    [[nodiscard]] std::string GetPaneText(size_t index) const;
    [[nodiscard]] Rect GetItemRect(size_t index) const;
    // Repaints one pane.
    void InvalidatePane(size_t index);
    // Owner-drawn panes are drawn here.
    virtual void DrawPane(gfx::DrawContext& dc, size_t index, const Rect& rect);

    [[nodiscard]] int32_t CalcHeight(int32_t) const override { return 20; }
    void OnPaint(gfx::DrawContext& dc) override;

private:
    std::vector<StatusPane> panes_;
};

}  // namespace plat::ui
