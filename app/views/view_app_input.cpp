// The application view's input: keys and skin buttons reach the kernel's
// window as desktop keys, clicks on the application status bar reach the bar.
#include "app/shell/application.h"
#include "app/shell/bars.h"
#include "app/shell/main_frame.h"
#include "app/shell/message_boxes.h"
#include "app/shell/skin.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "platform/loop/loop.h"
#include "platform/loop/window.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// The left button is down: the key flags of a click passed on to the status bar.
constexpr plat::WParam kMkLButton = 1;

}  // namespace

bool HandsetCodeToVirtualKey(int code, uint32_t& vk)
{
    // The codes from 10 on that have a key of the desktop (13 has none).
    static constexpr struct {
        int code;
        uint32_t vk;
    } kKeys[] = {{10, ui::vk::Multiply}, {11, ui::vk::S},    {12, ui::vk::Return}, {14, ui::vk::Up},
                 {15, ui::vk::Down},     {16, ui::vk::Left}, {17, ui::vk::Right}};
    vk = ~0u;
    if (code >= 0 && code <= 9)
        vk = static_cast<uint32_t>('0' + code);
    for (const auto& key : kKeys)
        if (key.code == code)
            vk = key.vk;
    return vk != ~0u;
}

void CSK3CNTView::SendKeyToFirstChild(plat::MessageId message, uint32_t vk)
{
    // A floating browser window is no child of the view but still the
    // one that hands keys to the kernel.
    plat::WindowHandle receiver = m_BrowserWnd.GetSafeHandle();
    if (receiver == plat::kNoWindow) {
        const std::vector<plat::WindowHandle> children = plat::WindowChildrenTopFirst(GetSafeHandle());
        if (children.empty())
            return;
        receiver = children.front();
    }
    // Sent, not posted: the child has taken one key before the next is sent.
    const bool was = m_bForwardingKey;
    m_bForwardingKey = true;
    (void)plat::MessageSend(receiver, message, vk, 0);
    m_bForwardingKey = was;
}

bool CSK3CNTView::TranslateChar(uint32_t) { return true; }

bool CSK3CNTView::TranslateKeyDown(uint32_t vk)
{
    SendKeyToFirstChild(plat::msg::KeyDown, vk);
    return false;
}

bool CSK3CNTView::TranslateKeyUp(uint32_t vk)
{
    SendKeyToFirstChild(plat::msg::KeyUp, vk);
    return false;
}

bool CSK3CNTView::TranslateShortcut(const plat::Message& message)
{
    if (message.message == plat::msg::KeyDown && (message.wParam == ui::vk::V || message.wParam == ui::vk::F7) &&
        ui::KeyIsDown(ui::vk::Control)) {
        CheckKeyWord(static_cast<uint32_t>(message.wParam));
        return true;
    }
    return CSK3StdView::TranslateShortcut(message);
}

// ---- skin buttons ------------------------------------------------------------------------------

bool CSK3CNTView::OnSkinButtonDown(int x, int y)
{
    if (!CSK3StdView::OnSkinButtonDown(x, y))
        return false;
    uint32_t vk = 0;
    auto* app = dynamic_cast<CSK3CNTApp*>(ui::Application::Get());
    if (app && app->HasForeignDialogs()) {
        // The press is over before the box asks: its release, repeats and
        // long push send nothing, also while the box waits for the user.
        KillTimer(2);
        EndButtonPress();
        SK3WarningBox(this, ids::kCloseBrowserDialog);
    } else if (HandsetCodeToVirtualKey(m_Button.action, vk))
        SendKeyToFirstChild(plat::msg::KeyDown, vk);
    return true;
}

void CSK3CNTView::OnSkinButtonTick(int elapsedMs)
{
    if (!AdvanceButtonPress(elapsedMs))
        return;
    // A box for the kernel is up (the button's own key may have raised it):
    // the kernel waits inside its call and takes no repeats or long push.
    if (!m_bInputEnabled)
        return;
    CSK3StdSkin* skin = m_TerminalList.GetCurrentSkin();
    uint32_t vk = 0;
    if (m_Button.action != -1 && m_Button.longAction == -2) {
        if (m_Button.elapsed < m_Button.nextRepeat)
            return;
        m_Button.elapsed = 0;
        m_Button.nextRepeat = skin ? skin->GetSkinRepeatTime2nd() : 50;
        if (HandsetCodeToVirtualKey(m_Button.action, vk)) {
            SendKeyToFirstChild(plat::msg::KeyUp, vk);
            SendKeyToFirstChild(plat::msg::KeyDown, vk);
        } else {
            DoButtonAction(m_Button.action);
        }
        return;
    }
    const int longPush = skin ? skin->GetSkinLongPushTime() : 1000;
    if (m_Button.state == 2 || m_Button.elapsed < longPush)
        return;
    m_Button.state = 2;
    if (HandsetCodeToVirtualKey(m_Button.longAction, vk)) {
        SendKeyToFirstChild(plat::msg::KeyUp, vk);
        SendKeyToFirstChild(plat::msg::KeyDown, vk);
    } else if (GetControl().PDF_IsLoaded() != 0 || IsInputLocked()) {
        // A long press over a PDF (the viewer answers 0 while one is shown) is the viewer's own.
        DoButtonAction(m_Button.longAction);
    }
}

void CSK3CNTView::OnSkinButtonUp()
{
    KillTimer(2);
    if (m_Button.state == 0)
        return;
    uint32_t vk = 0;
    if (m_Button.action != -1 && m_Button.state == 1) {
        if (HandsetCodeToVirtualKey(m_Button.action, vk))
            SendKeyToFirstChild(plat::msg::KeyUp, vk);
        else
            DoButtonAction(m_Button.action);
    }
    EndButtonPress();
}

// ---- the application status bar ------------------------------------------------------------------

bool CSK3CNTView::PostToStatusBar(plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrame());
    CIsmStatusBar* bar = frame ? frame->GetIsmStatusBar() : nullptr;
    if (!bar || bar->GetSafeHandle() == plat::kNoWindow)
        return false;
    const plat::Rect screen = ui::WindowScreenRect(bar->GetSafeHandle());
    const plat::Rect view = ui::WindowScreenRect(GetSafeHandle());
    const int left = screen.left - view.left, top = screen.top - view.top;
    const int x = plat::LowWord(lParam), y = plat::HighWord(lParam);
    if (x < left || x >= left + screen.width() || y < top || y >= top + screen.height())
        return false;
    const auto at = static_cast<plat::LParam>((static_cast<uint32_t>(x - left) & 0xFFFF) |
                                              ((static_cast<uint32_t>(y - top) & 0xFFFF) << 16));
    (void)plat::MessagePost(bar->GetSafeHandle(), message, wParam, at);
    return true;
}

plat::LResult CSK3CNTView::OnAppLButtonDown(plat::WParam wParam, plat::LParam lParam)
{
    if (IsInputLocked() || PostToStatusBar(plat::msg::LButtonDown, kMkLButton, lParam))
        return 0;
    return OnLButtonDownMessage(wParam, lParam);
}

plat::LResult CSK3CNTView::OnAppLButtonUp(plat::WParam wParam, plat::LParam lParam)
{
    if (IsInputLocked() || PostToStatusBar(plat::msg::LButtonUp, kMkLButton, lParam))
        return 0;
    return OnLButtonUpMessage(wParam, lParam);
}

plat::LResult CSK3CNTView::OnAppMouseMove(plat::WParam wParam, plat::LParam lParam)
{
    if (IsInputLocked() || PostToStatusBar(plat::msg::MouseMove, wParam, lParam))
        return 0;
    return OnMouseMoveMessage(wParam, lParam);
}

}  // namespace sk3
