// The main frame of the main program: its window style, title, size, place and close.
#include "app/shell/main_frame.h"

#include "app/shell/application.h"
#include "app/shell/main_menu.h"
#include "app/shell/settings.h"
#include "app/shell/strings.h"
#include "app/shell/work_folder.h"
#include "app/views/view.h"
#include "common/mbtext.h"
#include "platform/loop/cross_process.h"
#include "platform/loop/display.h"
#include "platform/sys/debug.h"
#include "platform/ui/ui.h"

namespace sk3 {

namespace ui = plat::ui;

namespace {

// Runs the main window: it builds the bars and menus, sizes the frame so that the view matches the
// handset's screen, answers messages from other copies and takes things down on close. The frame
// reaches the browser view through the application object and through hints sent with the
// document's UpdateAllViews. Creation enters the frame in the instance table, OnStartArguments
// later passes on the start values and shows the window, and PrepareClose leaves the table before
// the base class closes. CMainFrame adds a second status bar and the start values that travel with
// a URL.
CSK3StdView* AppView()
{
    auto* app = dynamic_cast<CSK3StdApp*>(ui::Application::Get());
    return app ? app->view : nullptr;
}

}  // namespace

// Null while there is no application or main window, and also when the main window is of another
// class.
CSK3StdMainFrame* GetMainFrame()
{
    ui::Application* app = ui::Application::Get();
    return app ? dynamic_cast<CSK3StdMainFrame*>(app->mainWindow) : nullptr;
}

const ui::MessageMap* CSK3StdMainFrame::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapMessage<CSK3StdMainFrame, &CSK3StdMainFrame::OnCreateMessage>(plat::msg::Create),
        ui::MapMessage<CSK3StdMainFrame, &CSK3StdMainFrame::OnSysCommandMessage>(plat::msg::SysCommand),
        ui::MapCommand<CSK3StdMainFrame, &CSK3StdMainFrame::OnToggleStatusBarCommand>(ID_TOGGLE_STATUSBAR),
        ui::MapCommand<CSK3StdMainFrame, &CSK3StdMainFrame::OnToggleToolBarCommand>(ID_TOGGLE_TOOLBAR),
        ui::MapUpdateCommand<CSK3StdMainFrame, &CSK3StdMainFrame::OnUpdateStatusBarCommand>(ID_TOGGLE_STATUSBAR),
        ui::MapUpdateCommand<CSK3StdMainFrame, &CSK3StdMainFrame::OnUpdateToolBarCommand>(ID_TOGGLE_TOOLBAR),
        ui::MapCommand<CSK3StdMainFrame, &CSK3StdMainFrame::OnHelpCommand>(ID_HELP),
        ui::MapCommand<CSK3StdMainFrame, &CSK3StdMainFrame::OnHideSplash>(IDC_HIDE_SPLASH),
        ui::MapMessage<CSK3StdMainFrame, &CSK3StdMainFrame::OnActivateMessage>(plat::msg::Activate),
        ui::MapCommand<CSK3StdMainFrame, &CSK3StdMainFrame::OnToggleURLBar>(ID_TOGGLE_URLBAR),
        ui::MapUpdateCommand<CSK3StdMainFrame, &CSK3StdMainFrame::OnUpdateURLBar>(ID_TOGGLE_URLBAR),
        ui::MapCommand<CSK3StdMainFrame, &CSK3StdMainFrame::OnHelpCommand>(ID_HELP_TOPICS),
        ui::MapRegisteredMessage<CSK3StdMainFrame, &CSK3StdMainFrame::OnSkinMessage>(kSkinMessage),
        ui::MapRegisteredMessage<CSK3StdMainFrame, &CSK3StdMainFrame::OnSendURLMessage>(kSendURLMessage),
        ui::MapRegisteredMessage<CSK3StdMainFrame, &CSK3StdMainFrame::OnForegroundRequest>(plat::kForegroundRequest),
    };
    static const ui::MessageMap map{ui::FrameWindow::ThisMap(), kEntries};
    return &map;
}

// Both messages also have an entry in the base map. The handlers here do the base work themselves,
// by calling the base handler or HandOverURL, so dropping those calls would lose it.
const ui::MessageMap* CMainFrame::ThisMap()
{
    static constexpr ui::MessageEntry kEntries[] = {
        ui::MapMessage<CMainFrame, &CMainFrame::OnSysCommandMessage>(plat::msg::SysCommand),
        ui::MapRegisteredMessage<CMainFrame, &CMainFrame::OnSendURLMessageWithValues>(kSendURLMessage),
    };
    static const ui::MessageMap map{CSK3StdMainFrame::ThisMap(), kEntries};
    return &map;
}

// The low 16 bits of wParam are a global atom with the skin's name. The name is used only while
// the browser is active; otherwise the request is dropped, and the result is 0 either way.
plat::LResult CSK3StdMainFrame::OnSkinMessage(plat::WParam wParam, plat::LParam)
{
    const auto atom = static_cast<plat::GlobalAtom>(wParam & 0xFFFF);
    CSK3StdView* view = AppView();
    if (atom != 0 && view && view->IsBrowserActive()) {
        std::string skin = plat::GlobalAtomName(atom);
        plat::DebugPrintf("nexasim: hand-over: skin \"%s\"\n", skin.c_str());
        if (plat::ui::Document* document = GetActiveDocument())
            document->UpdateAllViews(nullptr, kHintHandOverSkin, &skin);
    }
    // The atom was made for this message: it goes also when the message is ignored.
    plat::GlobalAtomDelete(atom);
    return 0;
}

// Passes the URL on and tells whether the browser was ready, not whether there was a URL: with
// atom 0 and an active browser it returns true, so start values sent without an address still take
// effect.
bool CSK3StdMainFrame::HandOverURL(plat::WParam wParam)
{
    const auto atom = static_cast<plat::GlobalAtom>(wParam & 0xFFFF);
    CSK3StdView* view = AppView();
    const bool ready = view && view->IsBrowserActive();
    if (ready && atom != 0) {
        std::string url = plat::GlobalAtomName(atom);
        plat::DebugPrintf("nexasim: hand-over: URL \"%s\"\n", url.c_str());
        if (plat::ui::Document* document = GetActiveDocument())
            document->UpdateAllViews(nullptr, kHintHandOverURL, &url);
    }
    // Like the skin's atom, this one is given back even when the URL was not used.
    plat::GlobalAtomDelete(atom);
    return ready;
}

plat::LResult CSK3StdMainFrame::OnSendURLMessage(plat::WParam wParam, plat::LParam)
{
    HandOverURL(wParam);
    return 0;
}

// Unpacks what MakeURLMessageParam packed; the length in the low 16 bits is not read. For
// 0x8021012C the preview bit is set, mode is 2 and flash is 1, which stands for flashMode 0. The
// URL has already gone to the views by then.
plat::LResult CMainFrame::OnSendURLMessageWithValues(plat::WParam wParam, plat::LParam lParam)
{
    if (!HandOverURL(wParam))
        return 0;
    const auto bits = static_cast<uint32_t>(lParam);
    plat::DebugPrintf("nexasim: hand-over: start values 0x%08X\n", bits);
    plat::ui::Document* document = GetActiveDocument();
    if ((bits & 0x80000000u) && document)
        document->UpdateAllViews(nullptr, kHintPreview);
    auto* app = dynamic_cast<CSK3CNTApp*>(ui::Application::Get());
    const uint32_t mode = (bits >> 20) & 0xFF, flash = (bits >> 16) & 0xF;
    // A mode of 0 means that none was sent, so the running copy keeps its own.
    if (app && mode != 0)
        app->simulationMode = static_cast<int32_t>(mode);
    // The sender added 1 so that 0 can mean "not given"; the 1 is taken off again here.
    if (app && flash != 0)
        app->flashMode = static_cast<int32_t>(flash) - 1;
    // Sent after both values are stored, so a view that reads them from the application finds the
    // new ones.
    if ((mode != 0 || flash != 0) && document)
        document->UpdateAllViews(nullptr, kHintStartValues);
    return 0;
}

plat::LResult CSK3StdMainFrame::OnForegroundRequest(plat::WParam, plat::LParam)
{
    Show(true);
    plat::WindowBringToTop(GetSafeHandle());
    return 0;
}

bool CSK3StdMainFrame::PreCreateWindow(CreateParams& params)
{
    // A caption, the system menu and the minimize box: never sized by the user.
    params.style = ui::fws::Caption | ui::fws::SysMenu | ui::fws::MinimizeBox | ui::fws::AddToTitle;
    return true;
}

plat::LResult CSK3StdMainFrame::OnCreateMessage(plat::WParam, plat::LParam)
{
    CSK3CNTSettings* settings = GetSettings();
    const auto* app = dynamic_cast<CSK3StdApp*>(ui::Application::Get());
    // The published handle serves as the registered value, which is what lets the alive query
    // check the frame itself. A copy running with singleInstance off stays out of the table, so
    // others do not find it.
    if (settings && (!app || app->singleInstance))
        m_WhoAreYou.Register(plat::GlobalWindowPublish(GetSafeHandle()), settings->GetWhoAreYouEntry(), "");
    // The main tool bar first: the tool-bar command finds it before the URL bar of the same id.
    if (!m_ToolBar.CreateBar(*this, IDR_MAIN_TOOLBAR) || !m_URLBar.CreateBar(*this, IDR_URL_TOOLBAR) ||
        !m_StatusBar.CreateBar(*this))
        return -1;
    AddControlBar(&m_ToolBar);
    AddControlBar(&m_URLBar);
    AddControlBar(&m_StatusBar);
    ui::Menu& system = GetSystemMenu();
    // Close is removed here and appended again below, which puts it under the added entry with its
    // text from the string resources.
    for (uint32_t command : {ui::sc::Size, ui::sc::Maximize, ui::sc::Close})
        system.Remove(command);
    system.Append(ui::mf::String, IDM_ACTIVEXINFO, LoadResString(ids::kSystemMenuControlInfo))
        .AppendSeparator()
        .Append(ui::mf::String, ui::sc::Close, LoadResString(ids::kSystemMenuClose));
    // The frame is as big as the handset: the main menu opens as a popup
    // (F10, a right click) instead of taking a bar's room.
    SetPopupMenu(BuildMainMenu());
    // The popup menu set above stays available when the menu bar is switched off.
    if (settings && settings->menuBarVisible == 0)
        SetMenu(nullptr);
    ShowBars();
    RestoreWindowPosition();
    return 0;
}

// The low four bits of wParam are masked off before comparing, as the system may use them for
// itself. The position is saved before the base class carries the command out, so the rectangle
// stored is that of the frame before it is minimized.
plat::LResult CSK3StdMainFrame::OnSysCommandMessage(plat::WParam wParam, plat::LParam lParam)
{
    const uint32_t command = static_cast<uint32_t>(wParam) & 0xFFF0;
    if (command == IDM_ABOUTBOX)
        PostCommand(ID_APP_ABOUT);
    else if (command == IDM_ACTIVEXINFO)
        PostCommand(IDM_ACTIVEXINFO);
    else if (command == ui::sc::Minimize || command == ui::sc::Maximize)
        SaveWindowPosition();
    return ui::FrameWindow::OnSysCommandMessage(wParam, lParam);
}

plat::LResult CMainFrame::OnSysCommandMessage(plat::WParam wParam, plat::LParam lParam)
{
    // A minimized frame leaves no browser window standing on the desktop.
    const uint32_t command = static_cast<uint32_t>(wParam) & 0xFFF0;
    // Restore shows the browser window again and minimize hides it; other commands leave it alone.
    // The handle is tested because the view can exist before its browser window does.
    if (CSK3StdView* view = AppView(); view && (command == ui::sc::Minimize || command == ui::sc::Restore))
        if (view->GetBrowserWnd().GetSafeHandle() != plat::kNoWindow)
            view->GetBrowserWnd().Show(command == ui::sc::Restore);
    return CSK3StdMainFrame::OnSysCommandMessage(wParam, lParam);
}

CMainFrame::CMainFrame() = default;

// The frame's list of bars holds a plain pointer, so the bar is taken out before the unique_ptr
// member destroys it.
CMainFrame::~CMainFrame()
{
    if (m_pIsmStatusBar)
        RemoveControlBar(m_pIsmStatusBar.get());
}

// Can be called again: an earlier bar is taken out and destroyed first. If the new one cannot be
// created, the frame is left without this bar and the result is false.
bool CMainFrame::CreateIsmStatusBar()
{
    if (m_pIsmStatusBar) {
        RemoveControlBar(m_pIsmStatusBar.get());
        m_pIsmStatusBar.reset();
    }
    auto bar = std::make_unique<CIsmStatusBar>();
    if (!bar->CreateBar(*this, 0, CIsmStatusBar::kId))
        return false;
    // The member is set once creation has succeeded, so the other methods, which test it for null,
    // never meet a half-made bar.
    m_pIsmStatusBar = std::move(bar);
    m_pIsmStatusBar->RefreshSimulateModeBar();
    m_pIsmStatusBar->RefreshFlashModeBar();
    m_pIsmStatusBar->ShowBar(true);
    AddControlBar(m_pIsmStatusBar.get());
    // The added bar takes room from the view, so the frame is sized again to give it back.
    RecalcFrameSize();
    return true;
}

// Reaches the URL bar, the dialog inside it and the second status bar if there is one; the main
// tool bar is not touched.
void CMainFrame::EnableInput(bool enable)
{
    m_URLBar.Enable(enable);
    if (CSK3StdURLDialog* dialog = m_URLBar.GetURLDialog())
        dialog->Enable(enable);
    if (m_pIsmStatusBar)
        m_pIsmStatusBar->EnableBars(enable);
}

void CMainFrame::OnStartArguments(std::string_view skin, std::string_view url)
{
    CSK3StdMainFrame::OnStartArguments(skin, url);
    // The base call has handed the start values to the views, so the boxes are refreshed after it.
    if (m_pIsmStatusBar) {
        m_pIsmStatusBar->RefreshSimulateModeBar();
        m_pIsmStatusBar->RefreshFlashModeBar();
    }
}

// The low word of wParam, the activation state, travels inside the pointer argument itself. A view
// must read it back as a number and never follow it.
plat::LResult CSK3StdMainFrame::OnActivateMessage(plat::WParam wParam, plat::LParam)
{
    CSK3StdView* view = AppView();
    if (view && view->IsBrowserActive())
        if (plat::ui::Document* document = GetActiveDocument())
            document->UpdateAllViews(nullptr, kHintActivation, reinterpret_cast<void*>(wParam & 0xFFFF));
    return 0;
}

// The framework's own command does the toggling. The setting is then read from the window, so it
// records what is really shown, and the frame is sized again because a bar came or went.
void CSK3StdMainFrame::OnToggleStatusBarCommand()
{
    Send(plat::msg::Command, ui::ID_VIEW_STATUS_BAR, 0);
    if (CSK3CNTSettings* settings = GetSettings())
        settings->statusBarVisible = plat::WindowIsShown(m_StatusBar.GetSafeHandle()) ? 1 : 0;
    RecalcFrameSize();
}

void CSK3StdMainFrame::OnToggleToolBarCommand()
{
    Send(plat::msg::Command, ui::ID_VIEW_TOOLBAR, 0);
    if (CSK3CNTSettings* settings = GetSettings())
        settings->toolBarVisible = plat::WindowIsShown(m_ToolBar.GetSafeHandle()) ? 1 : 0;
    RecalcFrameSize();
}

void CSK3StdMainFrame::OnToggleURLBar()
{
    // No framework command is sent for this bar: the new state is worked out first, then applied
    // and stored.
    const bool show = !plat::WindowIsShown(m_URLBar.GetSafeHandle());
    ShowControlBar(&m_URLBar, show);
    if (CSK3CNTSettings* settings = GetSettings())
        settings->urlBarVisible = show ? 1 : 0;
    RecalcFrameSize();
}

void CSK3StdMainFrame::OnUpdateStatusBarCommand(ui::CmdUI& cmd)
{
    cmd.SetCheck(plat::WindowIsShown(m_StatusBar.GetSafeHandle()) ? 1 : 0);
}

void CSK3StdMainFrame::OnUpdateToolBarCommand(ui::CmdUI& cmd)
{
    cmd.SetCheck(plat::WindowIsShown(m_ToolBar.GetSafeHandle()) ? 1 : 0);
}

void CSK3StdMainFrame::OnUpdateURLBar(ui::CmdUI& cmd) { cmd.SetCheck(plat::WindowIsShown(m_URLBar.GetSafeHandle()) ? 1 : 0); }

// The file name may hold placeholders, so it is expanded before it is joined to the install
// folder. Without settings there is no folder, and the result is false.
bool CSK3StdMainFrame::OnHelp()
{
    CSK3CNTSettings* settings = GetSettings();
    if (!settings)
        return false;
    const std::string file = settings->ExpandText(LoadResString(ids::kHelpFile));
    return ui::HelpDisplayTopic(mbtext::JoinPath(settings->GetInstallFolder(), file));
}

void CSK3StdMainFrame::UpdateTitle()
{
    if (CSK3CNTSettings* settings = GetSettings())
        SetText(settings->GetApplicationTitle());
}

// A missing view or one without a window counts as height 0.
int CSK3StdMainFrame::GetViewHeight()
{
    plat::ui::View* view = GetActiveView();
    return view && view->GetSafeHandle() != plat::kNoWindow ? view->GetClientRect().height() : 0;
}

// Sizes the frame from the inside out and returns the frame's height, not the view's. With a
// screen 240 wide and a view now 200 wide, dx is 40 and the right edge moves out by 40; the top
// left corner stays in place.
int CSK3StdMainFrame::RecalcFrameSize()
{
    // Until SetScreenSize has given both sizes there is nothing to fit, so earlier calls leave the
    // window as it is.
    if (m_nScreenWidth == 0 || m_nScreenHeight == 0)
        return 0;
    // The layout must be current before the view is measured, or the difference would come from
    // old bar positions.
    RecalcLayout();
    // The view fills what the bars leave of the client area, so the change
    // of the view's size is the change the window needs.
    const plat::Rect view = GetActiveView() ? GetActiveView()->GetClientRect() : plat::Rect{};
    const int dx = m_nScreenWidth - view.width();
    const int dy = m_nScreenHeight - view.height();
    plat::Rect r = GetRect();
    if (dx != 0 || dy != 0) {
        r.right += dx;
        r.bottom += dy;
        Move(r);
        RecalcLayout();
    }
    return r.height();
}

int CSK3StdMainFrame::SetScreenSize(int width, int height)
{
    m_nScreenWidth = width;
    m_nScreenHeight = height;
    // A pass measures the view that the one before left behind, so a remaining difference gets
    // corrected. Once the view fits, a further pass moves nothing.
    for (int pass = 0; pass < 3; ++pass)
        RecalcFrameSize();
    CSK3StdView* view = AppView();
    CSK3StdSkin* skin = view ? view->GetTerminalList().GetCurrentSkin() : nullptr;
    if (skin)
        m_ToolBar.SetTerminalBoxWidth(skin->GetSkinSelectSkinOnToolbar());
    // The URL bar follows the screen's width even when no skin is loaded; the two widths taken
    // from the skin are then left as they were.
    m_URLBar.LayoutURLBar(width);
    if (skin)
        m_StatusBar.SetSecondPaneWidth(skin->GetSkinMessageStatusWidth());
    return GetViewHeight();
}

void CSK3StdMainFrame::ShowBars()
{
    CSK3CNTSettings* settings = GetSettings();
    // Without settings all three bars are hidden.
    ShowControlBar(&m_ToolBar, settings && settings->toolBarVisible != 0);
    ShowControlBar(&m_URLBar, settings && settings->urlBarVisible != 0);
    ShowControlBar(&m_StatusBar, settings && settings->statusBarVisible != 0);
}

void CSK3StdMainFrame::SetURLText(std::string_view text)
{
    if (CSK3StdURLDialog* dialog = m_URLBar.GetURLDialog())
        dialog->SetURL(text);
}

std::string CSK3StdMainFrame::GetURLText() const
{
    CSK3StdURLDialog* dialog = m_URLBar.GetURLDialog();
    return dialog ? dialog->GetItemText(IDC_COMBO_URLBAR) : std::string();
}

void CSK3StdMainFrame::SetStatusText(std::string_view text)
{
    // Text may arrive before the bar is created; it is then dropped.
    if (m_StatusBar.GetSafeHandle() != plat::kNoWindow)
        m_StatusBar.SetText(text);
}

void CSK3StdMainFrame::SetStatusText2(std::string_view text)
{
    if (m_StatusBar.GetSafeHandle() != plat::kNoWindow)
        m_StatusBar.SetText2(text);
}

void CSK3StdMainFrame::SaveWindowPosition()
{
    if (CSK3CNTSettings* settings = GetSettings())
        settings->SetWinRect(GetRect());
}

void CSK3StdMainFrame::RestoreWindowPosition()
{
    CSK3CNTSettings* settings = GetSettings();
    // Holding Control while the window is created skips the saved place, a way back from one that
    // does not suit.
    if (!settings || ui::KeyIsDown(ui::vk::Control))
        return;
    CRect r = settings->GetWinRect(GetRect());
    const plat::Rect screen = plat::Display().screenRect();
    const auto outside = [](int32_t v, int32_t low, int32_t high) { return v < low || v > high; };
    // One side off the screen is enough to give the place up. On a screen 1920 wide, left -200 and
    // right 400 move to left 0 and keep the width of 600. A side exactly on the edge still counts
    // as inside.
    if (outside(r.left, 0, screen.width()) || outside(r.right, 0, screen.width()) ||
        outside(r.top, 0, screen.height()) || outside(r.bottom, 0, screen.height())) {
        // Damaged sides can lie the wrong way round or further apart than
        // 32 bits reach: such a rectangle has no size to keep, and the window
        // keeps its own (a window of no height never gets a view to size by).
        const int64_t width = int64_t{r.right} - r.left, height = int64_t{r.bottom} - r.top;
        // Width and height are judged apart, so one damaged side does not cost the other size.
        const auto fits = [](int64_t v) { return v > 0 && v <= INT32_MAX; };
        const plat::Rect own = GetRect();
        r = {0, 0, fits(width) ? static_cast<int32_t>(width) : own.width(),
             fits(height) ? static_cast<int32_t>(height) : own.height()};
    }
    Move(r);
}

// The skin goes to the views before the URL, each as a pointer to a local string, so a view that
// needs the text later must copy it.
void CSK3StdMainFrame::OnStartArguments(std::string_view skin, std::string_view url)
{
    if (plat::ui::Document* document = GetActiveDocument()) {
        std::string skinName(skin), startUrl(url);
        document->UpdateAllViews(nullptr, kHintStartSkin, &skinName);
        document->UpdateAllViews(nullptr, kHintStartURL, &startUrl);
    }
    ShowBars();
    RecalcFrameSize();
    CSK3StdView* view = AppView();
    // While the view's browser is not set up yet, the window is not shown from here. Without a
    // view there is nothing to wait for.
    if (!view || view->IsBrowserSetUp()) {
        UpdateTitle();
        Show(true);
        UpdateWindow();
    }
    CreateWorkFolder(GetWorkFolderPath());
}

plat::LResult CSK3StdMainFrame::WindowProc(plat::MessageId message, plat::WParam wParam, plat::LParam lParam)
{
    // The handle was published at creation. Withdrawn here, it no longer counts as alive to other
    // copies, even if the window goes without PrepareClose.
    if (message == plat::msg::Destroy)
        plat::GlobalWindowWithdraw(GetSafeHandle());
    return ui::FrameWindow::WindowProc(message, wParam, lParam);
}

// The table entry goes first, so that a copy starting meanwhile does not hand its page to a
// closing window. The views hear of the closing before the work folder is deleted, while their
// files are still there.
void CSK3StdMainFrame::PrepareClose()
{
    m_WhoAreYou.UnregisterAll();
    SaveWindowPosition();
    Show(false);
    if (plat::ui::Document* document = GetActiveDocument())
        document->UpdateAllViews(nullptr, kHintClosing);
    DeleteWorkFolder(GetWorkFolderPath());
}

// A refused close is not remembered: the method simply returns, and whoever asked has to ask
// again. The checks come before PrepareClose because that already hides the window and tells the
// views to close down.
void CSK3StdMainFrame::OnClose()
{
    // A modal dialog holds the window (a close can only come from outside,
    // a signal): its caller is waiting on it and would go on in a view that
    // had been taken down.
    if (!ui::WindowIsEnabled(GetSafeHandle()))
        return;
    if (CSK3StdView* view = AppView()) {
        // A close asked for while the kernel starts, or while input is
        // locked, would tear the browser down under its own call.
        if (!view->IsIdle() || view->IsInputLocked())
            return;
    }
    PrepareClose();
    ui::FrameWindow::OnClose();
}

}  // namespace sk3
