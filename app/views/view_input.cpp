// The browser view's input: desktop keys, the wheel and skin buttons become handset keys and commands.
#include <cstdlib>

#include "app/shell/main_frame.h"
#include "app/shell/message_boxes.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "platform/loop/cursor.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// The cursor shown over a skin button.
constexpr plat::CursorId kButtonCursor = 138;

}  // namespace

// ---- handset keys ------------------------------------------------------------------------------

long CSK3StdView::SendHandsetKey(int code)
{
    if (!IsBrowserRunning() || !m_bInputEnabled)
        return 0;
    return GetControl().SendButtonAction(code);
}

bool CSK3StdView::TranslateChar(uint32_t ch)
{
    int code = -1;
    if (ch >= '0' && ch <= '9')
        code = static_cast<int>(ch - '0');
    else if (ch >= 'a' && ch <= 'z')
        code = static_cast<int>(ch) + 159;
    else if (ch >= 'A' && ch <= 'Z')
        code = static_cast<int>(ch - 'A' + 'a') + 159;
    else if (ch == '\r')
        code = 12;
    else if (ch == 27)
        code = 13;
    else if (ch == '#')
        code = 11;
    else if (ch == '*')
        code = 10;
    if (code < 0)
        return false;
    SendHandsetKey(code);
    return true;
}

bool CSK3StdView::TranslateKeyDown(uint32_t vk)
{
    int code = -1;
    switch (vk) {
    case ui::vk::Up: code = 14; break;
    case ui::vk::Down: code = 15; break;
    case ui::vk::Left: code = 16; break;
    case ui::vk::Right: code = 17; break;
    case ui::vk::Prior: code = 18; break;
    case ui::vk::Next: code = 19; break;
    default:
        if (vk >= ui::vk::F1 && vk <= ui::vk::F12)
            code = static_cast<int>(vk - ui::vk::F1) + 20;
        break;
    }
    if (code < 0)
        return false;
    SendHandsetKey(code);
    return true;
}

bool CSK3StdView::TranslateKeyUp(uint32_t) { return false; }

bool CSK3StdView::TranslateWheel(uint32_t, short delta)
{
    const int steps = delta / 120;
    const uint32_t vk = steps > 0 ? ui::vk::Up : ui::vk::Down;
    for (int i = 0; i < std::abs(steps); ++i) {
        Send(plat::msg::KeyDown, vk, 0);
        Send(plat::msg::KeyUp, vk, 0);
    }
    return true;
}

bool CSK3StdView::TranslateShortcut(const plat::Message& message)
{
    if (message.message != plat::msg::KeyDown || message.wParam != ui::vk::Back || m_bInputLocked)
        return false;
    // A text field keeps its Backspace.
    if (plat::WindowClassOf(message.window) == ui::kEditClass)
        return false;
    if (!IsBrowserUsable() || !m_bCanGoBack)
        return false;
    OnHistoryBack();
    return true;
}

void CSK3StdView::CheckKeyWord(uint32_t vk)
{
    if (m_bInKeyDown)
        return;
    const bool letter = vk == 76 || vk == 83 || vk == 86 || vk == 108 || vk == 115 || vk == 118;
    if (letter && ui::KeyIsDown(ui::vk::Control))
        m_strCtrlLetters += static_cast<char>(vk);
    std::string lower = m_strCtrlLetters;
    for (char& c : lower)
        c = static_cast<char>(c | 0x20);
    if (lower == "lvsv") {
        m_strCtrlLetters.clear();
        // The SSL log starts once, with the log window open on it.
        if (IsBrowserActive() && HasLogWindow() && !m_bSSLLogStarted) {
            if (m_pLogWindow->IsVisible())
                m_pLogWindow->SendCommand(plat::ui::IDCANCEL);
            m_pLogWindow->SendCommand(IDC_LOG_CLEAR);
            GetControl().NXHTMLExt_StartSSLLogMode(1);
            m_bSSLLogStarted = true;
            PostCommand(ID_LOG_SCREEN);
            m_pLogWindow->RefreshLogList();
            if (GetControl().GetSafeHandle() != plat::kNoWindow)
                ui::FocusSet(GetControl().GetSafeHandle());
        }
    }
    if (m_strCtrlLetters.size() > 3)
        m_strCtrlLetters.erase(0, 1);
}

// ---- keyboard messages ----------------------------------------------------------------------------

plat::LResult CSK3StdView::OnKeyDownMessage(plat::WParam wParam, plat::LParam)
{
    if (m_bInputLocked)
        return 0;
    const auto vk = static_cast<uint32_t>(wParam);
    m_bErrorsSuppressed = false;
    SetKeyVisual(vk, true);
    CheckKeyWord(vk);
    m_bInKeyDown = true;
    const bool handled = TranslateKeyDown(vk);
    m_bInKeyDown = false;
    return handled ? 0 : Default();
}

plat::LResult CSK3StdView::OnKeyUpMessage(plat::WParam wParam, plat::LParam)
{
    if (m_bInputLocked)
        return 0;
    const auto vk = static_cast<uint32_t>(wParam);
    SetKeyVisual(vk, false);
    return TranslateKeyUp(vk) ? 0 : Default();
}

plat::LResult CSK3StdView::OnCharMessage(plat::WParam wParam, plat::LParam)
{
    if (m_bInputLocked)
        return 0;
    m_bErrorsSuppressed = false;
    return TranslateChar(static_cast<uint32_t>(wParam)) ? 0 : Default();
}

plat::LResult CSK3StdView::OnMouseWheelMessage(plat::WParam wParam, plat::LParam)
{
    if (m_bInputLocked || !IsBrowserUsable())
        return Default();
    return TranslateWheel(static_cast<uint32_t>(wParam & 0xFFFF), plat::HighWord(wParam)) ? 0 : Default();
}

// ---- skin buttons ------------------------------------------------------------------------------

plat::LResult CSK3StdView::OnLButtonDownMessage(plat::WParam, plat::LParam lParam)
{
    if (m_bInputLocked)
        return 0;
    if (OnSkinButtonDown(plat::LowWord(lParam), plat::HighWord(lParam))) {
        m_bErrorsSuppressed = false;
        return 0;
    }
    return Default();
}

plat::LResult CSK3StdView::OnLButtonUpMessage(plat::WParam, plat::LParam)
{
    if (m_bInputLocked)
        return 0;
    OnSkinButtonUp();
    return Default();
}

plat::LResult CSK3StdView::OnMouseMoveMessage(plat::WParam, plat::LParam lParam)
{
    if (m_bInputLocked)
        return 0;
    OnSkinMouseMove(plat::LowWord(lParam), plat::HighWord(lParam));
    plat::CursorSet(m_bOverButton ? kButtonCursor : plat::kCursorArrow);
    return Default();
}

void CSK3StdView::RedrawSkin(const CRect& rect)
{
    if (auto dc = plat::gfx::WindowDrawContext(GetSafeHandle()))
        DrawSkin(*dc, rect.left, rect.top, rect.right, rect.bottom);
}

bool CSK3StdView::OnSkinButtonDown(int x, int y)
{
    CRect rect;
    if (m_TerminalList.ToggleScroll(x, y, rect)) {
        RedrawSkin(rect);
        return false;
    }
    int32_t action = -1, longAction = -1;
    if (!m_TerminalList.HitTestButton(x, y, action, longAction, rect))
        return false;
    m_Button = {};
    m_Button.state = 1;
    m_Button.action = action;
    m_Button.longAction = longAction;
    m_Button.repeat = longAction == -2;
    m_Button.rect = rect;
    m_Button.elapsed = 0;
    CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin();
    m_Button.nextRepeat = skin ? skin->GetSkinRepeatTime1st() : 500;
    ui::CaptureSet(GetSafeHandle());
    m_TerminalList.RefreshPictures();
    RedrawSkin(rect);
    SetTimer(2, kButtonTick);
    return true;
}

bool CSK3StdView::AdvanceButtonPress(int elapsedMs)
{
    // A capture lost to another window ends the press as a release would.
    if (ui::CaptureGet() != GetSafeHandle()) {
        OnSkinButtonUp();
        return false;
    }
    if (m_Button.state == 0)
        return false;
    m_Button.elapsed += elapsedMs;
    return true;
}

void CSK3StdView::OnSkinButtonTick(int elapsedMs)
{
    if (!AdvanceButtonPress(elapsedMs))
        return;
    CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin();
    if (m_Button.action == -1 || m_Button.longAction != -2) {
        const int longPush = skin ? skin->GetSkinLongPushTime() : 1000;
        if (m_Button.state != 2 && m_Button.elapsed >= longPush) {
            m_Button.state = 2;
            DoButtonAction(m_Button.longAction);
        }
    } else if (m_Button.elapsed >= m_Button.nextRepeat) {
        m_Button.elapsed = 0;
        m_Button.nextRepeat = skin ? skin->GetSkinRepeatTime2nd() : 50;
        DoButtonAction(m_Button.action);
    }
}

void CSK3StdView::OnSkinButtonUp()
{
    KillTimer(2);
    if (m_Button.state == 0)
        return;
    if (m_Button.action != -1 && m_Button.state == 1)
        DoButtonAction(m_Button.action);
    EndButtonPress();
}

void CSK3StdView::EndButtonPress()
{
    m_Button.state = 0;
    m_TerminalList.ClearPressed();
    m_TerminalList.RefreshPictures();
    if (ui::CaptureGet() == GetSafeHandle())
        ui::CaptureRelease();
    RedrawSkin(m_Button.rect);
}

void CSK3StdView::OnSkinMouseMove(int x, int y) { m_bOverButton = m_TerminalList.HitTestAny(x, y); }

void CSK3StdView::DoButtonAction(int code)
{
    // A command may open a dialog whose loop runs the button timer and takes
    // the release: the held button must not act again under it, else each
    // tick would open one more dialog inside the last.
    if (m_bInButtonAction)
        return;
    m_bInButtonAction = true;
    DoCommandAction(code);
    SendHandsetKey(m_Button.action);
    m_bInButtonAction = false;
}

int CSK3StdView::DoCommandAction(int code)
{
    static constexpr uint32_t kCommands[] = {
        ui::ID_APP_EXIT, ID_LOG_SCREEN, ID_WINDOW_SIZE, ID_STOP, ID_RELOAD, ID_HOME, ID_JUMP_URL, ID_HISTORY_BACK,
        ID_HISTORY_FORWARD, ID_HISTORY, ID_ADD_BOOKMARK, ID_BOOKMARKS, 32773, 32774, 32775, 32776, 32777, 32778,
        32779, 32780, 0, 0, 0, 0, 0, ID_OVERLOAD, ID_COMM_SPEED, 0, IDC_COMBO_TELEPHONE, 0, IDC_ABORT_LOADING,
        ID_SCREEN_SHOTS, ID_SCREEN_SHOT,
    };
    if (code < 100000 || code > 100032)
        return 0;
    const uint32_t command = kCommands[code - 100000];
    // The view's own handler, not the routing: the command acts on this view.
    // The terminal box's entry answers its selection change, not a command.
    const int32_t notification = command == IDC_COMBO_TELEPHONE ? ui::cbn::SelChange : 0;
    if (command != 0)
        DispatchCommand(command, notification, nullptr);
    return 0;
}

// ---- the timers of buttons and the pointer -----------------------------------------------------------

void CSK3StdView::OnHoverTimer()
{
    const plat::CursorPoint at = plat::CursorPosition();
    const plat::Rect view = ui::WindowScreenRect(GetSafeHandle());
    CRect rect;
    if (m_TerminalList.TrackScrollHover(at.x - view.left, at.y - view.top, rect))
        RedrawSkin(rect);
}

}  // namespace sk3
