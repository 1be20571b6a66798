// The application framework's single-document architecture.
#include "platform/ui/document.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/loop/display.h"
#include "platform/sys/codepage.h"
#include "platform/sys/path.h"
#include "platform/ui/ui.h"

namespace plat::ui {

namespace {
// Not owned. The newest Application sets it in its constructor, and the destructor clears it only
// while it still points at the object going away.
Application* gApplication = nullptr;
}

// ---- CommandLineInfo ----------------------------------------------------------------------

void CommandLineInfo::ParseParam(std::string_view param, bool isFlag, bool)
{
    // The first plain argument becomes the file name; later ones are ignored once fileName is
    // filled. Flags fall through, so a derived class has to handle its own.
    if (!isFlag && fileName.empty()) {
        fileName = std::string(param);
        shellCommand = ShellCommand::FileOpen;
    }
}

// ---- DocTemplate ------------------------------------------------------------------------------

DocTemplate::DocTemplate(uint32_t resourceId, DocumentFactory document, FrameFactory frame, ViewFactory view)
    : resourceId_(resourceId), makeDocument_(std::move(document)), makeFrame_(std::move(frame)),
      makeView_(std::move(view))
{
}

// The order matters because ~View detaches through AttachDocument(nullptr), which erases the view
// from the document's list; the document must still exist then.
DocTemplate::~DocTemplate()
{
    // The frame (and its view) go before the document they show.
    frame_.reset();
    document_.reset();
}

Document* DocTemplate::OpenDocumentFile(const char*, bool makeVisible)
{
    if (document_)
        return document_.get();
    // The document is declared before the frame, so on an early return the locals unwind in
    // reverse: frame and view first, then the document that the view points to.
    auto document = makeDocument_();
    auto frame = makeFrame_();
    if (!document || !frame)
        return nullptr;
    // A template without a view factory gives a frame with no view; LoadFrame accepts that.
    if (!frame->LoadFrame({}, makeView_ ? makeView_() : nullptr, document.get()))
        return nullptr;
    if (!document->OnNewDocument()) {
        // mainWindow has not been set to this frame yet, so its Destroy handling does not take it
        // for the main window and posts no Quit.
        frame->DestroyWindow();
        return nullptr;
    }
    document_ = std::move(document);
    frame_ = std::move(frame);
    // The first frame to open becomes the main window; frames of further templates leave it alone.
    // OnDestroyMessage relies on this to decide when the program ends.
    if (Application* app = Application::Get(); app && !app->mainWindow)
        app->mainWindow = frame_.get();
    // Runs after the members and mainWindow are set, so a view's OnInitialUpdate can already reach
    // the document, the frame and the application.
    frame_->InitialUpdateFrame(makeVisible);
    return document_.get();
}

// ---- Application ------------------------------------------------------------------------------

Application::Application() { gApplication = this; }

Application::~Application()
{
    // Templates go while gApplication is still set: ~FrameWindow looks up the application to clear
    // mainWindow.
    templates_.clear();
    if (gApplication == this)
        gApplication = nullptr;
}

Application* Application::Get() { return gApplication; }

int Application::Main(int argc, char** argv)
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A failed link read or conversion leaves the program path empty and does not stop the start.
    programPath_ = ec ? std::string() : SystemPathFromNative(self.string()).value_or("");
    arguments_.clear();
    // Starts at 1 to leave out the program name. An argument that cannot be converted is kept as
    // it came, so positions and count stay the same.
    for (int i = 1; i < argc; ++i)
        arguments_.push_back(Utf8ToAnsi(argv[i]).value_or(argv[i]));
    QueueEnsure();
    // ExitInstance runs even when InitInstance refuses, so an override must cope with a start that
    // was only partly done.
    if (InitInstance())
        Run();
    return ExitInstance();
}

int Application::Run()
{
    // idleCount numbers the OnIdle calls since the last message; idleDone records that OnIdle
    // asked for no more. With an OnIdle that returns true twice, the calls get 0, 1 and 2, the
    // queue is looked at between them, and then the loop waits.
    uint32_t idleCount = 0;
    bool idleDone = false;
    for (;;) {
        Message m;
        if (MessagePeek(m, true)) {
            if (m.message == plat::msg::Quit) {
                exitCode_ = static_cast<int>(m.wParam);
                return exitCode_;
            }
            // A message claimed by PreTranslateMessage is not dispatched, but it still restarts
            // the idle count below.
            if (!PreTranslateMessage(m))
                MessageDispatch(m);
            idleCount = 0;
            idleDone = false;
            continue;
        }
        if (!idleDone) {
            if (!OnIdle(idleCount++))
                idleDone = true;
            // Goes round again instead of waiting, so a message posted by the idle work is taken
            // first.
            continue;
        }
        MessageWait();
    }
}

bool Application::OnIdle(uint32_t count)
{
    // Only the first idle call after a message refreshes the bars; further calls in the same quiet
    // spell would find nothing new to show.
    if (count == 0 && mainWindow && mainWindow->GetSafeHandle() != kNoWindow)
        mainWindow->OnIdleUpdateCmdUI();
    return false;
}

bool Application::PreTranslateMessage(const Message& message)
{
    // Goes from the target window up through its parents and stops at the first that claims the
    // message. Handles without a Window object are passed over, but their parents are still asked.
    for (WindowHandle w = message.window; w != kNoWindow; w = WindowParent(w))
        if (Window* object = Window::FromHandle(w); object && object->PreTranslateMessage(message))
            return true;
    return false;
}

void Application::PumpWaitingMessages()
{
    Message m;
    // Looks without removing, so that a Quit stays queued for Run, which needs it to end and to
    // read the exit code. Any other message is then removed by the second peek. No idle work runs
    // here.
    while (MessagePeek(m, false)) {
        if (m.message == plat::msg::Quit)
            return;  // left for the loop
        MessagePeek(m, true);
        if (!PreTranslateMessage(m))
            MessageDispatch(m);
    }
}

bool CommandLineInfo::IsFlag(std::string_view param)
{
    if (param.empty() || (param.front() != '/' && param.front() != '-'))
        return false;
    // A leading '-' is enough: "-a/b.c" is an option, since the path test below concerns '/'
    // alone.
    if (param.front() == '-')
        return true;
    // On this system a path from the root also begins with '/': option names
    // are words, so a name holding a '/' or a '.' ("/page.html") is a path.
    const std::string_view name = param.substr(1, param.find(':') - 1);
    // The name ends before the first ':', so a path in the value does no harm: "/p:/x.html" has
    // the name "p" and is an option. "/home/a.html" has no ':', so the name is the whole rest,
    // "home/a.html", and the argument is a path.
    return name.find_first_of("/.") == std::string_view::npos;
}

void Application::ParseCommandLine(CommandLineInfo& info) const
{
    for (size_t i = 0; i < arguments_.size(); ++i) {
        std::string_view param = arguments_[i];
        const bool isFlag = CommandLineInfo::IsFlag(param);
        // One character is removed, so "--x" reaches ParseParam as "-x". A plain argument keeps
        // its leading '/'.
        if (isFlag)
            param.remove_prefix(1);
        info.ParseParam(param, isFlag, i + 1 == arguments_.size());
    }
}

bool Application::ProcessShellCommand(CommandLineInfo& info)
{
    switch (info.shellCommand) {
    // Having nothing to open counts as success, unlike having no template.
    case CommandLineInfo::ShellCommand::Nothing:
        return true;
    case CommandLineInfo::ShellCommand::FileNew:
    case CommandLineInfo::ShellCommand::FileOpen:
        if (templates_.empty())
            return false;
        return templates_.front()->OpenDocumentFile(
                   info.shellCommand == CommandLineInfo::ShellCommand::FileOpen ? info.fileName.c_str() : nullptr,
                   showFirstFrame) != nullptr;
    }
    return false;
}

void Application::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate)
{
    templates_.push_back(std::move(docTemplate));
}

DocTemplate* Application::GetDocTemplate(size_t index) const
{
    return index < templates_.size() ? templates_[index].get() : nullptr;
}

// ---- Document -------------------------------------------------------------------------------

bool Document::OnNewDocument()
{
    // The view is already attached when OpenDocumentFile calls this, but it has not had its
    // initial update. Returning false from an override makes the template drop document and frame.
    modified_ = false;
    return true;
}

void Document::UpdateAllViews(View* sender, intptr_t hint, void* object)
{
    // A view may go away in its own update; walk a copy.
    const std::vector<View*> views = views_;
    // The live list is searched before each call because ~View removes itself from it; a view gone
    // since the copy is compared as a pointer and not called. A view attached during the walk is
    // not told.
    for (View* view : views)
        if (view != sender && std::find(views_.begin(), views_.end(), view) != views_.end())
            view->OnUpdate(sender, hint, object);
}

// ---- View -----------------------------------------------------------------------------------

View::~View() { AttachDocument(nullptr); }

const MessageMap* View::ThisMap()
{
    static const MessageMap map{Window::ThisMap(), {}};
    return &map;
}

void View::AttachDocument(Document* document)
{
    // Leaving the old document first keeps a view listed once: attaching the same document again
    // just moves it to the end. Null detaches.
    if (document_)
        std::erase(document_->views_, this);
    document_ = document;
    if (document_)
        document_->views_.push_back(this);
}

void View::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void View::OnUpdate(View*, intptr_t, void*) { Invalidate(); }

bool View::OnCmdMsg(uint32_t id, int32_t code, CmdUI* ui)
{
    if (DispatchCommand(id, code, ui))
        return true;
    return document_ && document_->OnCmdMsg(id, code, ui);
}

FrameWindow* View::GetParentFrame() const
{
    // The search starts at the parent, not the view. dynamic_cast of a null object gives null, so
    // windows without an object are skipped.
    for (WindowHandle w = GetParentHandle(); w != kNoWindow; w = WindowParent(w))
        if (auto* frame = dynamic_cast<FrameWindow*>(Window::FromHandle(w)))
            return frame;
    return nullptr;
}

// ---- FrameWindow ----------------------------------------------------------------------------

FrameWindow::FrameWindow() = default;

FrameWindow::~FrameWindow()
{
    // The view's window goes with the frame's; the view object after it.
    if (GetSafeHandle() != kNoWindow)
        DestroyWindow();
    // Cleared after the window is destroyed, so that OnDestroyMessage can still recognise the main
    // window. Left set, the pointer would dangle and OnIdle would use it.
    if (Application* app = Application::Get(); app && app->mainWindow == this)
        app->mainWindow = nullptr;
}

const MessageMap* FrameWindow::ThisMap()
{
    static constexpr MessageEntry kEntries[] = {
        MapMessage<FrameWindow, &FrameWindow::OnSizeMessage>(plat::msg::Size),
        MapMessage<FrameWindow, &FrameWindow::OnCloseMessage>(plat::msg::Close),
        MapMessage<FrameWindow, &FrameWindow::OnSysCommandMessage>(plat::msg::SysCommand),
        MapMessage<FrameWindow, &FrameWindow::OnContextMenuMessage>(plat::msg::ContextMenu),
        MapMessage<FrameWindow, &FrameWindow::OnDestroyMessage>(plat::msg::Destroy),
        MapCommand<FrameWindow, &FrameWindow::OnToggleToolBar>(ID_VIEW_TOOLBAR),
        MapCommand<FrameWindow, &FrameWindow::OnToggleStatusBar>(ID_VIEW_STATUS_BAR),
        MapUpdateCommand<FrameWindow, &FrameWindow::OnUpdateToolBar>(ID_VIEW_TOOLBAR),
        MapUpdateCommand<FrameWindow, &FrameWindow::OnUpdateStatusBar>(ID_VIEW_STATUS_BAR),
    };
    static const MessageMap map{Window::ThisMap(), kEntries};
    return &map;
}

bool FrameWindow::PreCreateWindow(CreateParams&) { return true; }

bool FrameWindow::LoadFrame(std::string_view title, std::unique_ptr<View> view, Document* document)
{
    CreateParams params;
    params.title = std::string(title);
    if (!PreCreateWindow(params))
        return false;
    if (!CreateWindowed({kFrameworkClass, params.title, params.style, 0, params.rect, kNoWindow, 0}))
        return false;
    // The view comes after the frame's Create handling (where a derived
    // frame makes its bars); the layout then gives it the rest.
    if (view) {
        // Owned and attached before its window is made, so the view's own Create handling can
        // already call GetDocument.
        view_ = std::move(view);
        view_->AttachDocument(document);
        if (!view_->CreateWindowed({kFrameworkClass, {}, ws::Child | ws::Visible, 0, GetClientRect(),
                                    GetSafeHandle(), AFX_IDW_PANE_FIRST})) {
            // The window is destroyed here, but the view object stays in view_ until the frame
            // object goes.
            DestroyWindow();
            return false;
        }
    }
    RecalcLayout();
    return true;
}

Document* FrameWindow::GetActiveDocument() const { return view_ ? view_->GetDocument() : nullptr; }

void FrameWindow::SetMenu(std::unique_ptr<Menu> menu)
{
    menu_ = std::move(menu);
    if (!menu_) {
        if (menuBar_) {
            menuBar_->DestroyWindow();
            menuBar_.reset();
        }
    } else if (menuBar_) {
        // The bar is given a plain pointer while menu_ keeps ownership, so an existing bar is
        // handed the new menu instead of being made again.
        menuBar_->SetMenu(menu_.get());
    } else if (GetSafeHandle() != kNoWindow) {
        // A bar needs the frame's window as its parent; before that exists the menu is just kept.
        // If Create fails the bar is dropped, but GetMainMenu still finds the menu.
        menuBar_ = std::make_unique<MenuBar>();
        if (!menuBar_->Create(GetSafeHandle(), menu_.get()))
            menuBar_.reset();
    }
    RecalcLayout();
}

void FrameWindow::AddControlBar(ControlBar* bar)
{
    // Null and duplicates are not added. The list does not own its bars: a bar must be removed
    // with RemoveControlBar before it is deleted, or the next layout uses a dead pointer.
    if (bar && std::find(bars_.begin(), bars_.end(), bar) == bars_.end())
        bars_.push_back(bar);
    RecalcLayout();
}

void FrameWindow::RemoveControlBar(ControlBar* bar)
{
    std::erase(bars_, bar);
    RecalcLayout();
}

ControlBar* FrameWindow::GetControlBar(uint32_t id) const
{
    // Hidden bars are found too, which the toggle commands need to show them again.
    for (ControlBar* bar : bars_)
        if (bar->GetSafeHandle() != kNoWindow && bar->GetDlgCtrlID() == id)
            return bar;
    return nullptr;
}

void FrameWindow::ShowControlBar(ControlBar* bar, bool show)
{
    if (!bar || bar->GetSafeHandle() == kNoWindow)
        return;
    // The layout skips hidden bars, so the show state must change before RecalcLayout gives the
    // space away or takes it back.
    WindowShow(bar->GetSafeHandle(), show);
    RecalcLayout();
}

namespace {
// Whether a bar is shown itself, whatever its frame is.
bool Shown(const Window& w) { return WindowIsShown(w.GetSafeHandle()); }
}  // namespace

// Bars take strips from the top and bottom edges inwards and the view gets what is left. In a
// client area 480 high without a menu bar, a top bar of 30 gets 0 to 30, a bottom bar of 20 gets
// 460 to 480, and the view gets 30 to 460.
void FrameWindow::RecalcLayout()
{
    if (GetSafeHandle() == kNoWindow)
        return;
    const Rect client = GetClientRect();
    int32_t top = 0, bottom = client.bottom;
    // A part that moves leaves its old place and takes a new one, both drawn
    // by no one else: the frame is drawn again, its parts over it.
    bool moved = false;
    const auto place = [&](Window& part, const Rect& r) {
        const Rect was = part.GetRect();
        if (was.left != r.left || was.top != r.top || was.right != r.right || was.bottom != r.bottom) {
            part.Move(r);
            moved = true;
        }
    };
    if (menuBar_ && menuBar_->GetSafeHandle() != kNoWindow) {
        place(*menuBar_, {0, 0, client.right, kMenuBarHeight});
        top = kMenuBarHeight;
    }
    for (ControlBar* bar : bars_) {
        // Tests the bar's own state because the frame is still hidden when LoadFrame lays it out;
        // going by real visibility would leave out every bar.
        if (bar->GetSafeHandle() == kNoWindow || !Shown(*bar))
            continue;
        const int32_t h = bar->CalcHeight(client.right);
        if (bar->GetDock() == ControlBar::Dock::Top) {
            place(*bar, {0, top, client.right, top + h});
            top += h;
        } else {
            place(*bar, {0, bottom - h, client.right, bottom});
            bottom -= h;
        }
    }
    // In a very small frame the bars can overlap: with top at 50 and bottom at 40, max makes the
    // view 0 high instead of giving it a negative height.
    if (view_ && view_->GetSafeHandle() != kNoWindow)
        place(*view_, {0, top, client.right, std::max(top, bottom)});
    if (moved)
        Invalidate();
}

void FrameWindow::InitialUpdateFrame(bool makeVisible)
{
    // The view is updated before the frame is shown, so it is up to date at its first drawing.
    if (view_)
        view_->OnInitialUpdate();
    if (makeVisible) {
        Show(true);
        Invalidate();
    }
}

bool FrameWindow::OnCmdMsg(uint32_t id, int32_t code, CmdUI* ui)
{
    // The view passes the command on to its document, so a frame without a view does not reach the
    // document at all.
    if (view_ && view_->OnCmdMsg(id, code, ui))
        return true;
    if (DispatchCommand(id, code, ui))
        return true;
    Application* app = Application::Get();
    return app && app->OnCmdMsg(id, code, ui);
}

bool FrameWindow::PreTranslateMessage(const Message&) { return false; }

void FrameWindow::OnIdleUpdateCmdUI()
{
    for (ControlBar* bar : bars_)
        if (bar->GetSafeHandle() != kNoWindow)
            bar->OnUpdateCmdUI(*this);
}

// Reached from the Close message and from the system menu's Close alike, so an override that asks
// the user first covers both.
void FrameWindow::OnClose() { DestroyWindow(); }

Menu& FrameWindow::GetSystemMenu()
{
    // Made at the first request and then kept, so changes a frame makes through the returned
    // reference last.
    if (!systemMenu_) {
        systemMenu_ = std::make_unique<Menu>();
        systemMenu_->Append(mf::String, sc::Restore, "&Restore")
            .Append(mf::String, sc::Move, "&Move")
            .Append(mf::String, sc::Size, "&Size")
            .Append(mf::String, sc::Minimize, "Mi&nimize")
            .Append(mf::String, sc::Maximize, "Ma&ximize")
            .AppendSeparator()
            .Append(mf::String, sc::Close, "&Close\tAlt+F4");
    }
    return *systemMenu_;
}

LResult FrameWindow::OnSysCommandMessage(WParam wParam, LParam lParam)
{
    // The low four bits are not part of the command: 0xF063 becomes 0xF060, which is Close.
    const uint32_t command = static_cast<uint32_t>(wParam) & 0xFFF0;
    if (command == sc::Close)
        OnClose();
    if (command == sc::KeyMenu) {
        const Rect at = WindowScreenRect(GetSafeHandle());
        if (lParam != ' ') {
            TrackMainMenu(at.left, at.top);
        } else if (const uint32_t chosen = TrackPopupMenu(GetSystemMenu(), at.left, at.top, *this, tpm::ReturnCmd)) {
            // ReturnCmd hands back the chosen item, 0 for none. Sending it as a new SysCommand
            // takes a chosen Close through the same path as any other.
            Send(plat::msg::SysCommand, chosen, 0);
        }
    }
    return 0;
}

LResult FrameWindow::OnContextMenuMessage(WParam, LParam lParam)
{
    // lParam packs the screen point, x in the low word and y in the high: 0x00C80064 is x 100, y
    // 200.
    TrackMainMenu(LowWord(static_cast<uintptr_t>(lParam)), HighWord(static_cast<uintptr_t>(lParam)));
    return 0;
}

bool FrameWindow::TrackMainMenu(int32_t screenX, int32_t screenY)
{
    Menu* menu = GetMainMenu();
    if (!menu)
        return false;
    // The result says that there was a menu to show, not that an item was chosen.
    TrackPopupMenu(*menu, screenX, screenY, *this);
    return true;
}

namespace {
// A static inside the function is made at first use, so setting a hook does not depend on the
// order in which globals are initialised.
HelpHook& TheHelpHook()
{
    static HelpHook hook;
    return hook;
}
}  // namespace

// Returns the previous hook so the caller can put it back; an empty hook restores the viewer.
HelpHook HelpSetHook(HelpHook hook) { return std::exchange(TheHelpHook(), std::move(hook)); }

bool HelpDisplayTopic(std::string_view path)
{
    const std::string file(path);
    // The hook gets the path as passed in, before any conversion or check that the file exists.
    if (TheHelpHook())
        return TheHelpHook()(file);
    const std::optional<std::string> native = NativePath(file);
    // Only a desktop that the user sees has somewhere to show the file.
    if (!native || access(native->c_str(), R_OK) != 0 || Display().name() != "sdl")
        return false;
    // The desktop's opener shows the file; the path is one argument, never a shell's text.
    char opener[] = "xdg-open";
    // posix_spawnp takes pointers to non-const char, so the arguments are writable local copies.
    std::string argument = *native;
    char* argv[] = {opener, argument.data(), nullptr};
    pid_t child = 0;
    // Returns an error number, 0 for success. Success means that the opener was started, not that
    // it managed to show the file.
    if (posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) != 0)
        return false;
    // Someone must wait for the child or it stays as a zombie; a detached thread does so without
    // holding up the message loop. The pid is captured by value because this function returns
    // first.
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return true;
}

LResult FrameWindow::OnSizeMessage(WParam, LParam)
{
    RecalcLayout();
    return 0;
}

LResult FrameWindow::OnCloseMessage(WParam, LParam)
{
    OnClose();
    return 0;
}

// Quit is posted with 0, which Run later stores as the exit code. Other frames can close without
// ending the loop.
LResult FrameWindow::OnDestroyMessage(WParam, LParam)
{
    // The program ends with its main window.
    if (Application* app = Application::Get(); app && app->mainWindow == this)
        QuitPost(0);
    return 0;
}

void FrameWindow::OnToggleToolBar()
{
    if (ControlBar* bar = GetControlBar(ID_VIEW_TOOLBAR))
        ShowControlBar(bar, !Shown(*bar));
}

void FrameWindow::OnToggleStatusBar()
{
    if (ControlBar* bar = GetControlBar(ID_VIEW_STATUS_BAR))
        ShowControlBar(bar, !Shown(*bar));
}

void FrameWindow::OnUpdateToolBar(CmdUI& ui)
{
    // Without a toolbar the command is disabled and unchecked; the null test comes before Shown,
    // which needs a bar.
    ControlBar* bar = GetControlBar(ID_VIEW_TOOLBAR);
    ui.Enable(bar != nullptr);
    ui.SetCheck(bar && Shown(*bar) ? 1 : 0);
}

void FrameWindow::OnUpdateStatusBar(CmdUI& ui)
{
    ControlBar* bar = GetControlBar(ID_VIEW_STATUS_BAR);
    ui.Enable(bar != nullptr);
    ui.SetCheck(bar && Shown(*bar) ? 1 : 0);
}

}  // namespace plat::ui
