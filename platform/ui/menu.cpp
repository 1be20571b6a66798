// Menus of the application framework: the tree, update handling and tracked popup windows.
#include "platform/ui/menu.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/loop/display.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace plat::ui {

// ---- Menu ---------------------------------------------------------------------------------

Menu& Menu::Append(uint32_t flags, uint32_t id, std::string_view text)
{
    items.push_back(MenuItem{flags & ~mf::Popup, id, std::string(text), nullptr});
    return *this;
}

Menu& Menu::AppendPopup(std::string_view text, std::unique_ptr<Menu> popup, uint32_t flags)
{
    items.push_back(MenuItem{flags | mf::Popup, 0, std::string(text), std::move(popup)});
    return *this;
}

void Menu::InsertAt(size_t pos, MenuItem item)
{
    items.insert(items.begin() + static_cast<ptrdiff_t>(std::min(pos, items.size())), std::move(item));
}

bool Menu::Remove(uint32_t idOrPosition, uint32_t flags)
{
    if (flags & mf::ByPosition) {
        if (idOrPosition >= items.size())
            return false;
        items.erase(items.begin() + idOrPosition);
        return true;
    }
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (!(it->flags & (mf::Popup | mf::Separator)) && it->id == idOrPosition) {
            items.erase(it);
            return true;
        }
        if (it->popup && it->popup->Remove(idOrPosition, flags))
            return true;
    }
    return false;
}

MenuItem* Menu::FindById(uint32_t id)
{
    for (MenuItem& item : items) {
        if (!(item.flags & (mf::Popup | mf::Separator)) && item.id == id)
            return &item;
        if (item.popup)
            if (MenuItem* found = item.popup->FindById(id))
                return found;
    }
    return nullptr;
}

bool Menu::Check(uint32_t id, bool checked)
{
    MenuItem* item = FindById(id);
    if (!item)
        return false;
    item->flags = checked ? (item->flags | mf::Checked) : (item->flags & ~mf::Checked);
    return true;
}

bool Menu::Enable(uint32_t id, bool enabled)
{
    MenuItem* item = FindById(id);
    if (!item)
        return false;
    item->flags = enabled ? (item->flags & ~(mf::Grayed | mf::Disabled)) : (item->flags | mf::Grayed);
    return true;
}

bool Menu::CheckRadio(uint32_t first, uint32_t last, uint32_t id)
{
    bool found = false;
    for (MenuItem& item : items) {
        if ((item.flags & (mf::Popup | mf::Separator)) || item.id < first || item.id > last)
            continue;
        item.flags &= ~(mf::Checked | mf::RadioCheck);
        if (item.id == id) {
            item.flags |= mf::Checked | mf::RadioCheck;
            found = true;
        }
    }
    return found;
}

void UpdateMenuItems(Menu& menu, CommandTarget& owner, bool greyUnhandled)
{
    for (MenuItem& item : menu.items) {
        if (item.flags & (mf::Popup | mf::Separator))
            continue;
        CmdUI ui(item.id);
        ui.enabled = !(item.flags & (mf::Grayed | mf::Disabled));
        ui.checked = (item.flags & mf::Checked) ? 1 : 0;
        ui.radio = (item.flags & mf::RadioCheck) != 0;
        const bool updated = owner.OnCmdMsg(item.id, kUpdateCommandUI, &ui);
        // Without an update handler an item is usable exactly when some target takes its command.
        if (!updated && greyUnhandled)
            ui.enabled = owner.OnCmdMsg(item.id, kProbeCommand, nullptr);
        item.flags &= ~(mf::Grayed | mf::Disabled | mf::Checked | mf::RadioCheck);
        if (!ui.enabled)
            item.flags |= mf::Grayed;
        if (ui.checked)
            item.flags |= mf::Checked | (ui.radio ? mf::RadioCheck : 0);
        if (ui.text)
            item.text = *ui.text;
    }
}

// ---- Tracked popup menus ----------------------------------------------------------------

namespace {

constexpr uint32_t kBack = 0xFFFFFFFF;  // a sub-menu was left with Left or Escape
constexpr int32_t kCheckColumn = 20;
constexpr int32_t kTextGap = 24;
// A sub-menu opens after the pointer has rested this long on its row, as the
// desktop's menus do, so that a pointer passing over the rows opens none.
constexpr uint32_t kSubMenuDelayMs = 400;
constexpr uintptr_t kSubMenuTimer = 1;

WindowHandle gTracked = kNoWindow;

class PopupWindow : public Window {
public:
    PopupWindow(Menu& menu, PopupWindow* parent) : menu_(menu), parent_(parent)
    {
        background = SystemColor(SysColor::Window);
        const text::Font* font = DefaultFont();
        int32_t y = 2;
        for (const MenuItem& item : menu_.items) {
            const int32_t h = (item.flags & mf::Separator) ? kMenuSeparatorHeight : kMenuItemHeight;
            rows_.push_back({2, y, 2, y + h});
            y += h;
            const std::string text = detail::WithoutMnemonics(item.text);
            const size_t tab = text.find('\t');
            int32_t w = TextWidth(font, text.substr(0, tab));
            if (tab != std::string::npos)
                w += kTextGap + TextWidth(font, text.substr(tab + 1));
            width_ = std::max(width_, kCheckColumn + w + kTextGap);
        }
        width_ = std::max(width_, 80);
        height_ = y + 2;
        for (Rect& r : rows_)
            r.right = width_ + 2;
    }

    [[nodiscard]] int32_t Width() const { return width_ + 4; }
    [[nodiscard]] int32_t Height() const { return height_; }

    // `opener`: the menu row's window a sub-menu opens beside, none for a menu
    // opened at a point.
    uint32_t Track(int32_t x, int32_t y, const Rect* opener)
    {
        const Rect at = PlaceOnScreen(x, y, opener);
        if (!CreateWindowed({kFrameworkClass, {}, ws::Popup, 0, at, kNoWindow, 0}))
            return 0;
        const WindowHandle outerTracked = std::exchange(gTracked, GetSafeHandle());
        const WindowHandle oldCapture = CaptureSet(GetSafeHandle());
        const WindowHandle oldFocus = FocusSet(GetSafeHandle());
        Show(true);
        Invalidate();
        loop_.run([this] { return done_ || GetSafeHandle() == kNoWindow; });
        DestroyWindow();
        CaptureSet(oldCapture);
        if (oldFocus != kNoWindow && WindowExists(oldFocus))
            FocusSet(oldFocus);
        gTracked = outerTracked;
        return chosen_;
    }

    LResult WindowProc(MessageId message, WParam wParam, LParam lParam) override
    {
        switch (message) {
        case plat::msg::MouseMove:
            PointerAt(ToScreen(LowWord(lParam), HighWord(lParam)));
            return 0;
        case plat::msg::LButtonDown:
        case plat::msg::RButtonDown: {
            const int32_t x = LowWord(lParam), y = HighWord(lParam);
            if (x < 0 || y < 0 || x >= Width() || y >= Height()) {
                // A press on a menu this one opened from goes back to it, which
                // takes the release; anywhere else ends the whole menu.
                const gfx::Point at = ToScreen(x, y);
                if (AncestorHolds(at))
                    LeaveFor(at);
                else
                    Finish(0);
            }
            return 0;
        }
        case plat::msg::Timer:
            if (static_cast<uintptr_t>(wParam) == kSubMenuTimer) {
                KillTimer(kSubMenuTimer);
                if (hot_ >= 0 && (menu_.items[static_cast<size_t>(hot_)].flags & mf::Popup))
                    Choose(hot_);
            }
            return 0;
        case plat::msg::LButtonUp:
        case plat::msg::RButtonUp: {
            const int32_t item = ItemAt(LowWord(lParam), HighWord(lParam));
            if (item >= 0)
                Choose(item);
            return 0;
        }
        case plat::msg::KeyDown:
            OnKey(static_cast<uint32_t>(wParam));
            return 0;
        case msg::CaptureChanged:
            return 0;
        default:
            return Window::WindowProc(message, wParam, lParam);
        }
    }

    void OnPaint(gfx::DrawContext& dc) override
    {
        const Rect client = GetClientRect();
        gfx::FillRect(dc, client, SystemColor(SysColor::ButtonFace));
        detail::DrawRaisedEdge(dc, client, false);
        const text::Font* font = DefaultFont();
        for (size_t i = 0; i < menu_.items.size(); ++i) {
            const MenuItem& item = menu_.items[i];
            const Rect r = rows_[i];
            if (item.flags & mf::Separator) {
                const int32_t mid = (r.top + r.bottom) / 2;
                gfx::FillRect(dc, {r.left + 2, mid - 1, r.right - 2, mid}, SystemColor(SysColor::ButtonShadow));
                gfx::FillRect(dc, {r.left + 2, mid, r.right - 2, mid + 1}, SystemColor(SysColor::ButtonHighlight));
                continue;
            }
            const bool grey = (item.flags & (mf::Grayed | mf::Disabled)) != 0;
            const bool hot = static_cast<int32_t>(i) == hot_;
            if (hot)
                gfx::FillRect(dc, r, SystemColor(SysColor::Highlight));
            const gfx::ColorRef ink = grey ? SystemColor(SysColor::GrayText)
                                      : hot ? SystemColor(SysColor::HighlightText)
                                            : SystemColor(SysColor::ButtonText);
            const int32_t ty = r.top + (r.height() - TextHeight(font)) / 2;
            const std::string text = detail::WithoutMnemonics(item.text);
            const size_t tab = text.find('\t');
            TextDraw(dc, font, r.left + kCheckColumn, ty, text.substr(0, tab), ink);
            if (tab != std::string::npos) {
                const std::string accel = text.substr(tab + 1);
                TextDraw(dc, font, r.right - 8 - TextWidth(font, accel), ty, accel, ink);
            }
            const int32_t cx = r.left + kCheckColumn / 2, cy = (r.top + r.bottom) / 2;
            if ((item.flags & mf::Checked) && (item.flags & mf::RadioCheck)) {
                dc.pen = ink;
                dc.brush = ink;
                gfx::Ellipse(dc, {cx - 3, cy - 3, cx + 3, cy + 3});
            } else if (item.flags & mf::Checked) {
                dc.pen = ink;
                for (int32_t k = 0; k < 2; ++k) {
                    gfx::Line(dc, cx - 4, cy - 1 + k, cx - 1, cy + 2 + k);
                    gfx::Line(dc, cx - 1, cy + 2 + k, cx + 4, cy - 3 + k);
                }
            }
            if (item.flags & mf::Popup) {
                dc.pen = ink;
                for (int32_t k = 0; k < 4; ++k)
                    gfx::Line(dc, r.right - 10 + k, cy - 3 + k, r.right - 10 + k, cy + 4 - k);
            }
        }
    }

private:
    // A menu that would run off the screen opens the other way, as the
    // desktop's do: a menu at a point to its left or above it, a sub-menu to
    // the left of the menu it opens from and moved up to the screen's foot.
    [[nodiscard]] Rect PlaceOnScreen(int32_t x, int32_t y, const Rect* opener) const
    {
        const Rect screen = Display().screenRect();
        const int32_t w = Width(), h = Height();
        if (x + w > screen.right)
            x = opener ? opener->left - w + 2 : x - w;
        if (y + h > screen.bottom)
            y = opener ? screen.bottom - h : y - h;
        x = std::max(x, screen.left);
        y = std::max(y, screen.top);
        return {x, y, x + w, y + h};
    }

    [[nodiscard]] gfx::Point ToScreen(int32_t x, int32_t y) const
    {
        const Rect at = WindowGetRect(GetSafeHandle());
        return {at.left + x, at.top + y};
    }

    [[nodiscard]] bool Holds(gfx::Point at) const
    {
        const Rect r = WindowGetRect(GetSafeHandle());
        return at.x >= r.left && at.y >= r.top && at.x < r.right && at.y < r.bottom;
    }

    // The pointer over this menu lights its row and, resting on a sub-menu's
    // row, opens it; over a menu this one opened from, on another row than
    // the one that opened it, it closes this one and that menu takes over.
    void PointerAt(gfx::Point at)
    {
        if (Holds(at)) {
            const Rect r = WindowGetRect(GetSafeHandle());
            SetHot(ItemAt(at.x - r.left, at.y - r.top));
            if (hot_ >= 0 && Selectable(hot_) && (menu_.items[static_cast<size_t>(hot_)].flags & mf::Popup))
                SetTimer(kSubMenuTimer, kSubMenuDelayMs);
            else
                KillTimer(kSubMenuTimer);
            return;
        }
        // Over the row of the menu just above that opened this one, this one stays.
        if (AncestorHolds(at) && !(parent_->Holds(at) && parent_->ItemAtScreen(at) == parent_->hot_))
            LeaveFor(at);
    }

    [[nodiscard]] bool AncestorHolds(gfx::Point at) const
    {
        for (const PopupWindow* p = parent_; p; p = p->parent_)
            if (p->Holds(at))
                return true;
        return false;
    }

    // Closes this menu and hands the point to the one above, which passes it
    // on up until the menu under it takes it.
    void LeaveFor(gfx::Point at)
    {
        parent_->pointer_ = at;
        Finish(kBack);
    }

    [[nodiscard]] int32_t ItemAtScreen(gfx::Point at) const
    {
        const Rect r = WindowGetRect(GetSafeHandle());
        return ItemAt(at.x - r.left, at.y - r.top);
    }

    int32_t ItemAt(int32_t x, int32_t y) const
    {
        for (size_t i = 0; i < rows_.size(); ++i) {
            const Rect& r = rows_[i];
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    [[nodiscard]] bool Selectable(int32_t i) const
    {
        const MenuItem& item = menu_.items[static_cast<size_t>(i)];
        return !(item.flags & (mf::Separator | mf::Grayed | mf::Disabled));
    }

    void SetHot(int32_t item)
    {
        if (item == hot_)
            return;
        hot_ = item;
        UpdateWindow();
    }

    void OnKey(uint32_t key)
    {
        const int32_t n = static_cast<int32_t>(menu_.items.size());
        switch (key) {
        case vk::Up:
        case vk::Down: {
            const int32_t step = key == vk::Up ? -1 : 1;
            for (int32_t k = 1; k <= n; ++k) {
                const int32_t i = ((hot_ < 0 ? (step > 0 ? -1 : 0) : hot_) + step * k + n * 2) % n;
                if (!(menu_.items[static_cast<size_t>(i)].flags & mf::Separator)) {
                    SetHot(i);
                    break;
                }
            }
            break;
        }
        case vk::Return:
        case vk::Right:
            if (hot_ >= 0 && (key == vk::Return || (menu_.items[static_cast<size_t>(hot_)].flags & mf::Popup)))
                Choose(hot_);
            break;
        case vk::Escape:
        case vk::Left:
            Finish(kBack);
            break;
        default:
            break;
        }
    }

    void Choose(int32_t i);

    void Finish(uint32_t chosen)
    {
        chosen_ = chosen;
        done_ = true;
    }

    Menu& menu_;
    PopupWindow* parent_;
    std::optional<gfx::Point> pointer_;  // where the pointer left a sub-menu for this one
    std::vector<Rect> rows_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t hot_ = -1;
    bool done_ = false;
    uint32_t chosen_ = 0;
    ModalLoop loop_{0};
};

uint32_t TrackMenu(Menu& menu, int32_t x, int32_t y, CommandTarget* owner, PopupWindow* parent = nullptr)
{
    if (owner)
        UpdateMenuItems(menu, *owner, false);
    PopupWindow popup(menu, parent);
    if (!parent)
        return popup.Track(x, y, nullptr);
    const Rect opener = WindowGetRect(parent->GetSafeHandle());
    return popup.Track(x, y, &opener);
}

CommandTarget* gOwner = nullptr;  // the owner of the outermost tracked menu

void PopupWindow::Choose(int32_t i)
{
    if (!Selectable(i))
        return;
    MenuItem& item = menu_.items[static_cast<size_t>(i)];
    if (!(item.flags & mf::Popup)) {
        Finish(item.id);
        return;
    }
    if (!item.popup)
        return;
    KillTimer(kSubMenuTimer);
    const Rect at = WindowGetRect(GetSafeHandle());
    const uint32_t sub = TrackMenu(*item.popup, at.right - 2, at.top + rows_[static_cast<size_t>(i)].top, gOwner, this);
    // Left or Escape in the sub-menu, or the pointer coming back to this menu,
    // returns here; anything else ends this menu too.
    if (sub != kBack) {
        Finish(sub);
        return;
    }
    CaptureSet(GetSafeHandle());
    if (const std::optional<gfx::Point> back = std::exchange(pointer_, std::nullopt))
        PointerAt(*back);
}

}  // namespace

uint32_t TrackPopupMenu(Menu& menu, int32_t screenX, int32_t screenY, Window& owner, uint32_t flags)
{
    CommandTarget* outerOwner = std::exchange(gOwner, &owner);
    uint32_t chosen = TrackMenu(menu, screenX, screenY, &owner);
    gOwner = outerOwner;
    if (chosen == kBack)
        chosen = 0;
    if (flags & tpm::ReturnCmd)
        return chosen;
    if (chosen != 0 && !(flags & tpm::NoNotify))
        owner.PostCommand(chosen);
    return chosen != 0 ? 1 : 0;
}

WindowHandle TrackedPopupWindow() { return gTracked; }

}  // namespace plat::ui
