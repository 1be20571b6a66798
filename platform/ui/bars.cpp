// Control bars of a frame: menu bar, tool bar and status bar.
#include "platform/ui/bars.h"

#include <algorithm>
#include <utility>

#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace plat::ui {

using detail::WithoutMnemonics;

// Places the bar at its edge over the full client width, without regard to other bars there. A bar
// 20 high at the bottom of a 600-pixel client area spans 580 to 600. CalcHeight is the derived
// bar's, so whatever it depends on, such as a tool bar's image height, has to be set before this
// call to count here.
bool ControlBar::CreateBar(WindowHandle frame, uint32_t id, Dock dock, bool visible)
{
    dock_ = dock;
    const Rect r = WindowClientRect(frame);
    const int32_t h = CalcHeight(r.width());
    const Rect at = dock == Dock::Top ? Rect{0, 0, r.width(), h} : Rect{0, r.bottom - h, r.width(), r.bottom};
    return CreateWindowed({kFrameworkClass, {}, ws::Child | (visible ? ws::Visible : 0u), 0, at, frame, id});
}

// ---- MenuBar ------------------------------------------------------------------------------

bool MenuBar::Create(WindowHandle frame, Menu* menu)
{
    // Set before the window is made, so that a paint during creation already finds the menu. The
    // bar keeps only the pointer, so the menu must stay alive until SetMenu replaces it.
    menu_ = menu;
    return CreateBar(frame, 0, Dock::Top, true);
}

void MenuBar::SetMenu(Menu* menu)
{
    menu_ = menu;
    Invalidate();
}

// Painting, hit testing and popup placement all take their positions from here, so they agree.
// Each item is its text plus 8 pixels on either side: texts 30 and 40 wide give 2 to 48 and 48 to
// 104. Without a menu, or with an index past its end, the result is an empty rectangle.
Rect MenuBar::GetItemRect(size_t index) const
{
    int32_t x = 2;
    const text::Font* font = DefaultFont();
    for (size_t i = 0; menu_ && i < menu_->items.size(); ++i) {
        const int32_t w = TextWidth(font, WithoutMnemonics(menu_->items[i].text)) + 16;
        if (i == index)
            return {x, 1, x + w, kMenuBarHeight - 1};
        x += w;
    }
    return {};
}

void MenuBar::OpenItem(size_t index)
{
    if (!menu_ || index >= menu_->items.size())
        return;
    MenuItem& item = menu_->items[index];
    Window* frame = GetParent();
    if (!frame)
        return;
    // An item without a popup acts like a button: it posts its command unless it is greyed,
    // disabled or a separator.
    if (!(item.flags & mf::Popup) || !item.popup) {
        // A command on the bar itself.
        if (!(item.flags & (mf::Grayed | mf::Disabled | mf::Separator)))
            frame->PostCommand(item.id);
        return;
    }
    const Rect at = GetItemRect(index);
    const Rect screen = WindowScreenRect(GetSafeHandle());
    // OnPaint picks the highlighted item by open_, so it is set before the popup is tracked and
    // put back to -1 afterwards.
    open_ = static_cast<int32_t>(index);
    UpdateWindow();
    // Item states are refreshed right before showing, so that the popup opens with the frame's
    // current ones.
    UpdateMenuItems(*item.popup, *frame, true);
    // The item's rectangle is in bar coordinates and the popup wants screen ones. The lower left
    // corner of the item becomes the popup's origin.
    TrackPopupMenu(*item.popup, screen.left + at.left, screen.top + at.bottom, *frame);
    open_ = -1;
    // The bar's window may be gone once the popup closes, so the handle is asked for again.
    if (GetSafeHandle() != kNoWindow)
        UpdateWindow();
}

LResult MenuBar::WindowProc(MessageId message, WParam wParam, LParam lParam)
{
    if (message == plat::msg::LButtonDown && menu_) {
        const int32_t x = LowWord(lParam), y = HighWord(lParam);
        for (size_t i = 0; i < menu_->items.size(); ++i) {
            const Rect r = GetItemRect(i);
            // Right and bottom edges are exclusive, so a click on the border shared by two items
            // opens only the right one.
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                OpenItem(i);
                break;
            }
        }
        // With a menu set, a click that hits no item is consumed as well and does not reach the
        // base class.
        return 0;
    }
    return ControlBar::WindowProc(message, wParam, lParam);
}

void MenuBar::OnPaint(gfx::DrawContext& dc)
{
    const Rect client = GetClientRect();
    gfx::FillRect(dc, client, SystemColor(SysColor::ButtonFace));
    const text::Font* font = DefaultFont();
    for (size_t i = 0; menu_ && i < menu_->items.size(); ++i) {
        const Rect r = GetItemRect(i);
        const bool grey = (menu_->items[i].flags & (mf::Grayed | mf::Disabled)) != 0;
        if (static_cast<int32_t>(i) == open_)
            gfx::FillRect(dc, r, SystemColor(SysColor::Highlight));
        // Grey wins over the highlight: an open item that is greyed keeps its grey text on the
        // highlighted background.
        const gfx::ColorRef ink = grey                                   ? SystemColor(SysColor::GrayText)
                                  : static_cast<int32_t>(i) == open_ ? SystemColor(SysColor::HighlightText)
                                                                      : SystemColor(SysColor::ButtonText);
        TextDraw(dc, font, r.left + 8, r.top + (r.height() - TextHeight(font)) / 2,
                 WithoutMnemonics(menu_->items[i].text), ink);
    }
}

// ---- ToolBar ------------------------------------------------------------------------------

bool ToolBar::Create(WindowHandle frame, uint32_t id, Dock dock) { return CreateBar(frame, id, dock, true); }

// Rebuilds the list, so enabled, checked and hidden states and styles set earlier are lost.
// Separators use up no picture: ids 10, 0, 11 get images 0, none and 1.
void ToolBar::SetButtons(const std::vector<uint32_t>& ids)
{
    buttons_.clear();
    int32_t image = 0;
    for (uint32_t id : ids) {
        ToolButton b;
        b.id = id;
        if (id == 0)
            b.style = tbs::Separator;
        else
            b.image = image++;
        buttons_.push_back(b);
    }
    Invalidate();
}

void ToolBar::SetBitmap(std::shared_ptr<const gfx::Surface> strip, int32_t imageWidth, int32_t imageHeight)
{
    strip_ = std::move(strip);
    // Sizes below 1 are raised to 1, which keeps button rectangles from collapsing. The size also
    // feeds CalcHeight, but only a repaint is asked for here, not a new layout.
    imageWidth_ = std::max(1, imageWidth);
    imageHeight_ = std::max(1, imageHeight);
    Invalidate();
}

void ToolBar::SetIndent(int32_t indent)
{
    indent_ = std::max(0, indent);
    Invalidate();
}

void ToolBar::SetButtonStyle(size_t index, uint32_t style)
{
    if (index < buttons_.size())
        buttons_[index].style = style;
}

// Walks the buttons from the left, as widths differ: a hidden one takes 0 pixels, so those after
// it close up, a separator 8, the others ButtonWidth(). With 16-pixel images and no indent, a
// button, a separator and a button span 2 to 25, 25 to 33 and 33 to 56.
Rect ToolBar::GetItemRect(size_t index) const
{
    int32_t x = indent_ + 2;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const ToolButton& b = buttons_[i];
        const int32_t w = b.hidden ? 0 : (b.style & tbs::Separator) ? 8 : ButtonWidth();
        if (i == index)
            return {x, 3, x + w, 3 + ButtonHeight()};
        x += w;
    }
    return {};
}

// Gives -1 for separators and free room. A hidden button has no width and is never hit, but a
// disabled one is returned, so the caller checks `enabled`.
int32_t ToolBar::ButtonAt(int32_t x, int32_t y) const
{
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const Rect r = GetItemRect(i);
        if (!(buttons_[i].style & tbs::Separator) && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void ToolBar::OnUpdateCmdUI(CommandTarget& target)
{
    bool changed = false;
    for (ToolButton& b : buttons_) {
        if (b.style & tbs::Separator)
            continue;
        CmdUI ui(b.id);
        ui.enabled = b.enabled;
        ui.checked = b.checked ? 1 : 0;
        // The target's update handler comes first and may change both states in `ui`. If none
        // takes the message, the button is enabled exactly when the probe finds a taker for the
        // command itself.
        if (!target.OnCmdMsg(b.id, kUpdateCommandUI, &ui))
            ui.enabled = target.OnCmdMsg(b.id, kProbeCommand, nullptr);
        // Any nonzero check value counts as checked. The bar repaints only on a real change, since
        // this runs again and again before idle.
        if (ui.enabled != b.enabled || (ui.checked != 0) != b.checked) {
            b.enabled = ui.enabled;
            b.checked = ui.checked != 0;
            changed = true;
        }
    }
    if (changed)
        Invalidate();
}

LResult ToolBar::WindowProc(MessageId message, WParam wParam, LParam lParam)
{
    switch (message) {
    case plat::msg::LButtonDown: {
        const int32_t i = ButtonAt(LowWord(lParam), HighWord(lParam));
        if (i >= 0 && buttons_[static_cast<size_t>(i)].enabled) {
            // The button is only armed here; the command waits for the release. The capture brings
            // that release to the bar even when the pointer has left it.
            pressed_ = i;
            CaptureSet(GetSafeHandle());
            UpdateWindow();
        }
        return 0;
    }
    case plat::msg::LButtonUp: {
        if (pressed_ < 0)
            return 0;
        // Disarmed before the repaint, so that the button is drawn raised again. The local copy
        // still names it for the comparison below.
        const int32_t i = std::exchange(pressed_, -1);
        if (CaptureGet() == GetSafeHandle())
            CaptureRelease();
        UpdateWindow();
        // The command goes out only if the release is over the button that was pressed, so sliding
        // off it before letting go cancels the click.
        if (ButtonAt(LowWord(lParam), HighWord(lParam)) == i)
            if (Window* frame = GetParent())
                frame->PostCommand(buttons_[static_cast<size_t>(i)].id);
        return 0;
    }
    default:
        return ControlBar::WindowProc(message, wParam, lParam);
    }
}

void ToolBar::OnPaint(gfx::DrawContext& dc)
{
    const Rect client = GetClientRect();
    gfx::FillRect(dc, client, SystemColor(SysColor::ButtonFace));
    gfx::FillRect(dc, {0, client.bottom - 1, client.right, client.bottom}, SystemColor(SysColor::ButtonShadow));
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const ToolButton& b = buttons_[i];
        if (b.hidden)
            continue;
        const Rect r = GetItemRect(i);
        if (b.style & tbs::Separator) {
            // A groove from two one-pixel lines that meet at the middle: for a separator from 25
            // to 33, shadow in column 28 and highlight in column 29.
            const int32_t mid = (r.left + r.right) / 2;
            gfx::FillRect(dc, {mid - 1, r.top + 1, mid, r.bottom - 1}, SystemColor(SysColor::ButtonShadow));
            gfx::FillRect(dc, {mid, r.top + 1, mid + 1, r.bottom - 1}, SystemColor(SysColor::ButtonHighlight));
            continue;
        }
        // A checked button looks the same as one held down: sunken edge and picture moved by one
        // pixel right and down.
        const bool down = static_cast<int32_t>(i) == pressed_ || b.checked;
        if (down)
            detail::DrawSunkenEdge(dc, r);
        if (!strip_ || b.image < 0)
            continue;
        const int32_t shift = down ? 1 : 0;
        // Centres the picture: a 16-pixel image in a 23-pixel button starts 3 pixels in, or 4 when
        // down.
        const int32_t x0 = r.left + (r.width() - imageWidth_) / 2 + shift;
        const int32_t y0 = r.top + (r.height() - imageHeight_) / 2 + shift;
        const gfx::Rgb face = gfx::RgbFromColorRef(SystemColor(SysColor::ButtonFace));
        for (int32_t y = 0; y < imageHeight_; ++y) {
            for (int32_t x = 0; x < imageWidth_; ++x) {
                // Pictures lie side by side, so image 2 of width 16 starts at column 32 of the
                // strip.
                gfx::Rgb p = strip_->pixel(b.image * imageWidth_ + x, y);
                if (p == 0xC0C0C0)  // the strip's background colour shows the bar's face
                    continue;
                if (!b.enabled) {
                    // A greyed button: its picture half-way to the face colour.
                    const auto mix = [&](int s) { return ((((p >> s) & 0xFF) + ((face >> s) & 0xFF)) / 2) << s; };
                    p = mix(16) | mix(8) | mix(0);
                }
                dc.plot(x0 + x, y0 + y, p);
            }
        }
    }
}

// ---- StatusBar ------------------------------------------------------------------------

bool StatusBar::Create(WindowHandle frame, uint32_t id, Dock dock) { return CreateBar(frame, id, dock, true); }

void StatusBar::SetPanes(std::vector<StatusPane> panes)
{
    panes_ = std::move(panes);
    Invalidate();
}

void StatusBar::SetPaneInfo(size_t index, uint32_t id, uint32_t style, int32_t width)
{
    if (index >= panes_.size())
        return;
    panes_[index].id = id;
    panes_[index].style = style;
    panes_[index].width = width;
    Invalidate();
}

void StatusBar::SetPaneText(size_t index, std::string_view text)
{
    if (index >= panes_.size())
        return;
    // The text is stored even while the bar is hidden or has no window; InvalidatePane then draws
    // nothing and the next paint shows it.
    panes_[index].text = std::string(text);
    InvalidatePane(index);
}

std::string StatusBar::GetPaneText(size_t index) const { return index < panes_.size() ? panes_[index].text : ""; }

// Stretch panes ignore their width and share what the fixed ones leave, less 2 pixels at each end
// and 2 after each fixed pane. In a client area 300 wide, a stretch pane followed by panes of 50
// and 60 gets 182 pixels: 2 to 184, then 186 to 236 and 238 to 298.
Rect StatusBar::GetItemRect(size_t index) const
{
    const Rect client = GetClientRect();
    int32_t fixed = 0;
    int32_t stretchers = 0;
    for (const StatusPane& p : panes_) {
        if (p.style & sbps::Stretch)
            ++stretchers;
        else
            fixed += p.width + 2;
    }
    // Held at 0, so that a frame narrower than its fixed panes gives stretch panes no width
    // instead of a negative one.
    const int32_t spare = std::max(0, client.width() - 4 - fixed);
    int32_t x = 2;
    for (size_t i = 0; i < panes_.size(); ++i) {
        const StatusPane& p = panes_[i];
        const int32_t w = (p.style & sbps::Stretch) ? spare / std::max(1, stretchers) : p.width;
        if (i == index)
            return {x, 2, x + w, client.bottom - 1};
        x += w + 2;
    }
    return {};
}

// Draws at once through a context of its own instead of waiting for a paint message. `index` must
// name an existing pane, as it is not checked here.
void StatusBar::InvalidatePane(size_t index)
{
    if (GetSafeHandle() == kNoWindow || !IsVisible())
        return;
    if (auto dc = gfx::WindowDrawContext(GetSafeHandle())) {
        // Panes repaint alone, so that a mark blinking in one does not redraw the others.
        const Rect r = GetItemRect(index);
        gfx::FillRect(*dc, r, SystemColor(SysColor::ButtonFace));
        if (!(panes_[index].style & sbps::NoBorders))
            detail::DrawSunkenEdge(*dc, r);
        // Set after the edge is drawn: long text or an owner's drawing is cut off inside the edge
        // and cannot paint over it or the next pane.
        dc->intersectClip({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
        if (panes_[index].style & sbps::OwnerDraw)
            DrawPane(*dc, index, r);
        else
            TextDraw(*dc, DefaultFont(), r.left + 3, r.top + (r.height() - TextHeight(DefaultFont())) / 2,
                     panes_[index].text, SystemColor(SysColor::ButtonText));
    }
}

// Does nothing by default, so an owner-drawn pane shows just its face and edge until a derived bar
// overrides this.
void StatusBar::DrawPane(gfx::DrawContext&, size_t, const Rect&) {}

void StatusBar::OnPaint(gfx::DrawContext& dc)
{
    // The background comes first because the panes are drawn over it. Each pane then opens its own
    // context, so the clip of one does not limit the next.
    gfx::FillRect(dc, GetClientRect(), SystemColor(SysColor::ButtonFace));
    for (size_t i = 0; i < panes_.size(); ++i)
        InvalidatePane(i);
}

}  // namespace plat::ui
