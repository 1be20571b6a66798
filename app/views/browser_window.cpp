// The browser window: the control's home over the skin's screen area, docked or floating.
#include "app/views/browser_window.h"

#include <algorithm>

#include "app/shell/settings.h"
#include "app/views/event_sink.h"
#include "app/views/view.h"
#include "platform/com/connection.h"
#include "platform/loop/display.h"
#include "platform/ui/document.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// Hosts the browser control in a window that is docked as a child of the view or floats on its
// own, and draws the view's browser picture in it. Create makes the window, the control and the
// event sink in that order, and DestroyBrowser takes them down in reverse. StartBrowser places the
// window before it starts the control; EndBrowser stops the control, stores the floating place and
// hides the window. m_strPositionName ties placing to storing: looking up a floating place sets it
// to the skin's name, docking clears it, and a place is stored only while it is set.
constexpr plat::Guid kEventInterfaceId = plat::MakeGuid(kSk3EventInterfaceIdText);
constexpr uint32_t kControlId = 100;

// Climbs until a window has no parent, so a window that is already at the top is its own answer.
plat::WindowHandle TopLevelOf(plat::WindowHandle window)
{
    for (plat::WindowHandle parent = plat::WindowParent(window); parent != plat::kNoWindow;
         parent = plat::WindowParent(parent))
        window = parent;
    return window;
}

}  // namespace

// Takes the first candidate that lies wholly on the screen. On a screen of 0,0 to 1920,1080, with
// a frame of 800,300 to 1100,900 and a size of 300 by 400, the place above starts at 300 - 400 =
// -100 and fails; the one to the right, 1100,300, ends at 1400,700 and is taken.
CPoint FloatingPlaceBesideFrame(const plat::Rect& frame, const CSize& size, const plat::Rect& screen)
{
    const auto fits = [&](int32_t x, int32_t y) {
        return x >= screen.left && y >= screen.top && x + size.cx <= screen.right && y + size.cy <= screen.bottom;
    };
    const CPoint places[] = {
        {frame.left, frame.top - size.cy},
        {frame.right, frame.top},
        {frame.left - size.cx, frame.top},
    };
    for (const CPoint& p : places)
        if (fits(p.x, p.y))
            return p;
    // The outer max wins over the inner min, so a window larger than the screen still has its top
    // left corner on it. On a screen of 1000 by 800, a frame of 200,100 to 900,700 and a size of
    // 300 by 400 give x = min(900, 700) = 700 and y = min(100, 400) = 100.
    return {std::max(screen.left, std::min(frame.right, screen.right - size.cx)),
            std::max(screen.top, std::min(frame.top, screen.bottom - size.cy))};
}

CSK3StdBrowserWnd::CSK3StdBrowserWnd() { background = ui::SystemColor(ui::SysColor::Window); }

CSK3StdBrowserWnd::~CSK3StdBrowserWnd() { DestroyBrowser(); }

const ui::MessageMap* CSK3StdBrowserWnd::ThisMap()
{
    // The map has no entries of its own and chains to the base; this class picks out its messages
    // in WindowProc instead.
    static const ui::MessageMap map{ui::Window::ThisMap(), {}};
    return &map;
}

bool CSK3StdBrowserWnd::Create(CSK3StdView* view)
{
    if (!view || GetSafeHandle() != plat::kNoWindow)
        return false;
    // Set before the window is made, as WindowProc and the placing methods do their work only with
    // a view.
    m_pView = view;
    ui::WindowParams params;
    params.text = "CSK3StdBrowserWnd";
    params.style = ui::ws::Child;
    params.parent = view->GetSafeHandle();
    if (!CreateWindowed(params))
        return false;
    if (!m_Control.Create("", {}, GetSafeHandle(), kControlId))
        return false;
    m_pSink = new CSK3ATXSink;  // the one reference this window holds
    // The cookie names this connection; DestroyBrowser needs it to end the same one.
    plat::ConnectionAdvise(m_Control.GetDispatch(), kEventInterfaceId, m_pSink, &m_nSinkCookie);
    return true;
}

// May run again after an earlier call, since the destructor calls it too: each step first checks
// that there is something left to take down.
void CSK3StdBrowserWnd::DestroyBrowser()
{
    if (m_bRunning)
        EndBrowser();
    if (m_pSink) {
        // The connection ends while both the control and the sink still exist, before this window
        // gives up its reference.
        if (m_Control.GetDispatch())
            plat::ConnectionUnadvise(m_Control.GetDispatch(), kEventInterfaceId, m_nSinkCookie);
        m_pSink->Release();
        m_pSink = nullptr;
    }
    // The control's window lies inside this one, so the control goes first.
    m_Control.Destroy();
    if (GetSafeHandle() != plat::kNoWindow)
        DestroyWindow();
}

// The arrangement 5 floats the window, any other value or no skin takes the docking path. Only a
// result of 0 counts as running.
long CSK3StdBrowserWnd::StartBrowser()
{
    CSK3StdSkin* skin = m_pView ? m_pView->GetTerminalList().GetCurrentSkin() : nullptr;
    if (skin && skin->GetSkinBrowserArrang() == 5)
        ShowFloating();
    else
        DockToSkin();
    const long result = m_Control.StartBrowser();
    m_bRunning = result == 0;
    // A browser that did not start leaves no empty window behind.
    if (!m_bRunning)
        Show(false);
    return result;
}

void CSK3StdBrowserWnd::EndBrowser()
{
    // Cleared first, so a paint that comes while the control ends draws no picture.
    m_bRunning = false;
    if (m_Control.GetDispatch())
        m_Control.EndBrowser();
    // Needs the window's rectangle, so it must come before DestroyBrowser destroys the window.
    SaveFloatingPosition();
    if (GetSafeHandle() != plat::kNoWindow)
        Show(false);
}

void CSK3StdBrowserWnd::DockToSkin()
{
    CSK3StdSkin* skin = m_pView ? m_pView->GetTerminalList().GetCurrentSkin() : nullptr;
    if (!skin || GetSafeHandle() == plat::kNoWindow)
        return;
    ui::WindowSetStyle(GetSafeHandle(), ui::ws::Child);
    if (GetParentHandle() != m_pView->GetSafeHandle())
        plat::WindowSetParent(GetSafeHandle(), m_pView->GetSafeHandle());
    // The area is in the view's client coordinates for this window; the control fills the window,
    // so its own rectangle starts at 0,0.
    const CRect area = skin->GetSkinBrowserArea();
    Move({area.left, area.top, area.right, area.bottom});
    Show(true);
    m_Control.Move({0, 0, area.width(), area.height()});
    m_Control.Show(true);
    Invalidate();
    // A docked window has no floating place: with the name empty, SaveFloatingPosition leaves the
    // stored one alone.
    m_strPositionName.clear();
}

void CSK3StdBrowserWnd::ShowFloating()
{
    if (!PlaceFloating(0, false))
        return;
    BringToFront();
    Invalidate();
}

bool CSK3StdBrowserWnd::PlaceFloating(int top, bool keepPlace)
{
    CSK3StdSkin* skin = m_pView ? m_pView->GetTerminalList().GetCurrentSkin() : nullptr;
    if (!skin || GetSafeHandle() == plat::kNoWindow)
        return false;
    ui::WindowSetStyle(GetSafeHandle(), ui::ws::Caption);
    plat::WindowSetParent(GetSafeHandle(), plat::kNoWindow);
    if (CSK3CNTSettings* settings = GetSettings())
        SetText(settings->GetBrowserWindowTitle());
    const bool floating = GetParentHandle() == plat::kNoWindow && IsVisible();
    const plat::Rect was = GetRect();
    const CPoint at = keepPlace && floating ? CPoint{was.left, was.top} : GetFloatingPosition();
    const CSize size = skin->GetSkinBrowserWindowSize();
    // The window grows by top and the control's area moves down by the same amount, so the control
    // keeps its size. With top 20, a size of 240 by 320 becomes 240 by 340.
    Move({at.x, at.y, at.x + size.cx, at.y + size.cy + top});
    Show(true);
    const CRect area = skin->GetSkinBrowserArea();
    m_Control.Move({area.left, area.top + top, area.right, area.bottom + top});
    m_Control.Show(true);
    return true;
}

CPoint CSK3StdBrowserWnd::GetFloatingPosition()
{
    CSK3StdSkin* skin = m_pView ? m_pView->GetTerminalList().GetCurrentSkin() : nullptr;
    CSK3CNTSettings* settings = GetSettings();
    if (!skin || !settings)
        return {0, 0};
    // Remembered even when no stored place is used, so that EndBrowser can store where the window
    // ends up under this skin.
    m_strPositionName = skin->GetSkinName();
    // Holding Control skips the stored place, and the window opens beside the frame.
    if (!ui::KeyIsDown(ui::vk::Control)) {
        const CPoint stored = settings->GetBrowserPos(m_strPositionName);
        // A negative x stands for no stored place. One that is stored but does not fit the screen
        // gives 0,0, not the place beside the frame.
        if (stored.x >= 0) {
            const plat::Rect screen = plat::Display().screenRect();
            const CSize size = skin->GetSkinBrowserWindowSize();
            // A place above the screen (a hand-edited file) would hide the caption the window is moved by.
            // Summed wide: a number near the top of the range would wrap onto the screen.
            if (stored.y >= 0 && int64_t{stored.x} + size.cx <= screen.width() &&
                int64_t{stored.y} + size.cy <= screen.height())
                return {stored.x, stored.y};
            return {0, 0};
        }
    }
    // Over the view's corner, where the stock placement puts it, the screen
    // would hide most of the keypad the skin draws; it stands beside it.
    return FloatingPlaceBesideFrame(ui::WindowScreenRect(TopLevelOf(m_pView->GetSafeHandle())),
                                    skin->GetSkinBrowserWindowSize(), plat::Display().screenRect());
}

void CSK3StdBrowserWnd::SaveFloatingPosition()
{
    if (m_strPositionName.empty() || GetSafeHandle() == plat::kNoWindow)
        return;
    if (CSK3CNTSettings* settings = GetSettings()) {
        const plat::Rect r = GetRect();
        settings->SetBrowserPos(m_strPositionName, {r.left, r.top});
    }
}

void CSK3StdBrowserWnd::RedrawScreen()
{
    // Draws at once, without waiting for a paint message; without a drawing context nothing
    // happens.
    if (auto dc = plat::gfx::WindowDrawContext(GetSafeHandle()))
        DrawScreen(*dc, GetClientRect());
}

void CSK3StdBrowserWnd::DrawScreen(plat::gfx::DrawContext& dc, const plat::Rect& rect)
{
    DrawScreenPicture(dc, rect, 0);
}

void CSK3StdBrowserWnd::DrawScreenPicture(plat::gfx::DrawContext& dc, const plat::Rect& rect, int top)
{
    if (!m_bRunning || !m_pView)
        return;
    const plat::gfx::Surface* picture = m_pView->GetTerminalList().GetBrowserPicture();
    if (!picture)
        return;
    plat::gfx::DrawContext memory;
    // The context takes a surface it may change, but here the picture is only the source of the
    // copy.
    memory.select(const_cast<plat::gfx::Surface*>(picture));
    // Only the target moves by top; the source is read at the rectangle's own corner. With
    // rect.top 0 and top 20, the picture's row 0 lands on row 20.
    plat::gfx::BitBlt(dc, rect.left, rect.top + top, rect.width(), rect.height(), memory, rect.left, rect.top);
}

void CSK3StdBrowserWnd::OnPaint(plat::gfx::DrawContext& dc)
{
    // The base paints first, as the picture has to lie over what it draws.
    ui::Window::OnPaint(dc);
    DrawScreen(dc, GetClientRect());
}

// A floating window is raised itself; a docked one comes forward with the top window that holds
// it.
void CSK3StdBrowserWnd::BringToFront()
{
    CSK3StdSkin* skin = m_pView ? m_pView->GetTerminalList().GetCurrentSkin() : nullptr;
    if (skin && skin->GetSkinBrowserArrang() == 5)
        plat::WindowBringToTop(GetSafeHandle());
    else if (m_pView)
        plat::WindowBringToTop(TopLevelOf(m_pView->GetSafeHandle()));
}

bool CSK3StdBrowserWnd::PreTranslateMessage(const plat::Message& message)
{
    return m_pView && m_pView->TranslateShortcut(message);
}

plat::LResult CSK3StdBrowserWnd::HandKeyToKernel(plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    // The kernel reads its keys in its own window, the control window's
    // shown child; the key pictures follow the kernel's feedback.
    const plat::WindowHandle control = m_Control.GetSafeHandle();
    if (control == plat::kNoWindow)
        return 0;
    // Only the first shown child gets the key, and its answer is the result; with no shown child
    // the key is dropped and the answer is 0.
    for (plat::WindowHandle child : plat::WindowChildren(control))
        if (plat::WindowIsShown(child))
            return plat::MessageSend(child, message, wParam, lParam);
    return 0;
}

plat::LResult CSK3StdBrowserWnd::WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    if (m_pView) {
        switch (message) {
        case plat::msg::KeyDown:
        case plat::msg::KeyUp:
            // Checked before the second switch, which would send the key back to the view that is
            // just forwarding it.
            if (m_pView->IsForwardingKey())
                return HandKeyToKernel(message, wParam, lParam);
            break;
        default:
            break;
        }
        switch (message) {
        case plat::msg::KeyDown:
            m_pView->SetKeyVisual(static_cast<uint32_t>(wParam), true);
            return m_pView->Send(message, wParam, lParam);
        case plat::msg::KeyUp:
            m_pView->SetKeyVisual(static_cast<uint32_t>(wParam), false);
            return m_pView->Send(message, wParam, lParam);
        case plat::msg::Char:
        case plat::msg::MouseWheel:
        case plat::msg::ContextMenu:
        case kMsgDropFiles:
            return m_pView->Send(message, wParam, lParam);
        case plat::msg::SysCommand:
            // A floating screen is a window of its own; its menus are the main frame's.
            if ((wParam & 0xFFF0) == ui::sc::KeyMenu && GetParentHandle() == plat::kNoWindow)
                return plat::MessageSend(TopLevelOf(m_pView->GetSafeHandle()), message, wParam, lParam);
            break;
        case plat::msg::KillFocus:
            // The release of a key held now goes to the window that gets the focus, so its picture
            // would stay pressed. The base still handles the message.
            m_pView->ReleaseKeyVisuals();
            break;
        default:
            break;
        }
    }
    return ui::Window::WindowProc(message, wParam, lParam);
}

}  // namespace sk3
