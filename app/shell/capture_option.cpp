// The program's unattended picture.
#include "app/shell/capture_option.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "app/shell/bars.h"
#include "app/shell/command_line.h"
#include "app/shell/debug_log.h"
#include "app/shell/main_frame.h"
#include "app/dialogs/window_dialogs.h"
#include "app/views/view.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/cursor.h"
#include "platform/loop/loop.h"
#include "platform/sys/codepage.h"
#include "platform/sys/time.h"
#include "platform/loop/loop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

namespace sk3 {

namespace {

constexpr uintptr_t kCaptureTimer = 0x4E58;
// Often enough that the picture follows the settling within a few
// milliseconds, not a tenth of a second later.
constexpr uint32_t kCheckPeriodMs = 20;
// How long the program stays idle with the page done before the picture is
// taken: fifteen of the kernel's 10-ms rounds, time for a load the page
// starts once it is done (a picture, a frame) to show as loading again.
constexpr uint32_t kSettleMs = 150;

// The pixels of a top-level window as its surface holds them.
bool Blit(plat::gfx::DrawContext& to, int32_t y, plat::WindowHandle window)
{
    plat::gfx::Surface* surface = plat::gfx::WindowSurface(window);
    if (!surface)
        return false;
    const plat::Rect r = plat::gfx::WindowSurfaceRect(window);
    const plat::gfx::DrawContext from(surface, {}, surface->bounds());
    plat::gfx::BitBlt(to, 0, y, r.width(), r.height(), from, r.left, r.top);
    return true;
}

// The arrow the system shows for the virtual pointer, its tip at the top left:
// 'X' outline, '.' fill.
constexpr const char* kArrow[] = {
    "X",           "XX",          "X.X",         "X..X",        "X...X",       "X....X",      "X.....X",
    "X......X",    "X.......X",   "X........X",  "X.....XXXXX", "X..X..X",     "X.X X..X",    "XX  X..X",
    "X    X..X",   "     X..X",   "      X..X",  "      XXX",
};

// The system's cursor is no window: a capture of the virtual pointer draws
// it where the pointer put it, as a desktop shows it over the screen.
void DrawPointerCursor(plat::gfx::DrawContext& dc, const plat::Rect& screen, const plat::Rect& main, int32_t mainTop)
{
    if (!plat::CursorIsShown())
        return;
    const plat::CursorPoint at = plat::CursorPosition();
    const auto inside = [&](const plat::Rect& r) {
        return at.x >= r.left && at.x < r.right && at.y >= r.top && at.y < r.bottom;
    };
    int32_t x = 0, y = 0;
    if (inside(screen)) {
        x = at.x - screen.left;
        y = at.y - screen.top;
    } else if (inside(main)) {
        x = at.x - main.left;
        y = at.y - main.top + mainTop;
    } else {
        return;
    }
    for (int32_t row = 0; row < int32_t(std::size(kArrow)); ++row)
        for (int32_t column = 0; kArrow[row][column] != 0; ++column) {
            const char c = kArrow[row][column];
            if (c == ' ')
                continue;
            const plat::Rect dot{x + column, y + row, x + column + 1, y + row + 1};
            plat::gfx::FillRect(dc, dot, c == 'X' ? 0x000000 : 0xFFFFFF);
        }
}

// The main window, with a floating screen window stacked above it.
std::unique_ptr<plat::gfx::Surface> ComposeHandset(plat::ui::Window& frame, CSK3StdView* view)
{
    const plat::WindowHandle main = frame.GetSafeHandle();
    plat::WindowHandle screen = plat::kNoWindow;
    if (view) {
        const plat::WindowHandle browser = view->GetBrowserWnd().GetSafeHandle();
        if (browser != plat::kNoWindow && plat::WindowParent(browser) == plat::kNoWindow && plat::WindowIsVisible(browser))
            screen = browser;
    }
    const plat::Rect m = plat::WindowGetRect(main);
    const plat::Rect s = screen != plat::kNoWindow ? plat::WindowGetRect(screen) : plat::Rect{};
    const int32_t width = std::max(m.width(), s.width());
    auto picture = plat::gfx::Surface::Create(width, m.height() + s.height(), 32);
    if (!picture)
        return nullptr;
    plat::gfx::DrawContext dc(picture.get(), {}, picture->bounds());
    plat::gfx::FillRect(dc, picture->bounds(), 0xFFFFFF);
    if (screen != plat::kNoWindow && !Blit(dc, 0, screen))
        return nullptr;
    if (!Blit(dc, s.height(), main))
        return nullptr;
    if (const auto* cnt = dynamic_cast<const CSK3CNTView*>(view); cnt && cnt->IsVirtualPointer())
        DrawPointerCursor(dc, s, m, s.height());
    return picture;
}

// A press and release of the current skin's first button of the action, at its middle.
bool PressButton(CSK3StdView& view, int action)
{
    CSK3StdSkin* skin = view.GetTerminalList().GetCurrentSkin();
    for (int32_t i = 0; skin && i < skin->GetButtonCount(); ++i) {
        const CSK3StdSkinButton& b = skin->Buttons()[i];
        if (b.action != action || b.ranges.GetSize() == 0)
            continue;
        const CRect r = b.ranges.GetAt(0);
        if (!view.OnSkinButtonDown((r.left + r.right) / 2, (r.top + r.bottom) / 2))
            return false;
        view.OnSkinButtonUp();
        return true;
    }
    // A handset without the button still has the key (the page keys, the
    // function keys), as the keyboard sends it; the kernel's answer to a key
    // is no sign that it arrived.
    constexpr int kFirstKeyAction = 14;  // the arrows, then the page keys, then F1-F12
    constexpr int kLastKeyAction = 31;
    if (action < kFirstKeyAction || action > kLastKeyAction)
        return false;
    (void)view.SendHandsetKey(action);
    return true;
}

// What the user would read after the presses: the address and the history, newest first.
void Report(plat::ui::Window& frame, CSK3StdView* view)
{
    if (auto* main = dynamic_cast<CSK3StdMainFrame*>(&frame))
        if (CSK3StdURLDialog* box = main->GetURLBar().GetURLDialog())
            std::printf("nexasim: URL bar: %s\n", plat::AnsiToUtf8Lossy(box->GetURL()).c_str());
    int back = 0, forward = 0;
    if (view && view->GetHistoryCounts(back, forward))
        for (int offset = forward; offset >= -back; --offset) {
            std::string url, title;
            if (view->GetHistoryEntry(offset, url, title))
                std::printf("nexasim: history %d: %s\n", offset, plat::AnsiToUtf8Lossy(url).c_str());
        }
    std::fflush(stdout);
}

bool ParseActions(const std::string& text, std::vector<int>& actions)
{
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find(',', at), text.size());
        int action = 0;
        const auto [stop, ec] = std::from_chars(text.data() + at, text.data() + end, action);
        if (ec != std::errc() || stop != text.data() + end)
            return false;
        actions.push_back(action);
        at = end + 1;
    }
    return !actions.empty();
}

}  // namespace

bool TakeCaptureOption(std::vector<std::string>& arguments, CaptureOption& option, std::string& error)
{
    std::vector<std::string> kept;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (i > 0 && (a == "--help" || a == "-h")) {
            option.help = true;
            continue;
        }
        if (i > 0 && a == "--verbose") {
            option.verbose = true;
            continue;
        }
        if (i > 0 && a == "--pointer") {
            option.pointer = true;
            continue;
        }
        if (a != "--capture" && a != "--capture-timeout" && a != "--handset" && a != "--press" &&
            a != "--find") {
            if (i > 0 && a.starts_with("--")) {
                error = "unknown option " + a;
                return false;
            }
            if (i > 0 && plat::ui::CommandLineInfo::IsFlag(a) &&
                !CSK3CNTCommandLineInfo::IsKnownOption(std::string_view(a).substr(1)))
                option.unknownSwitches.push_back(a);
            kept.push_back(a);
            continue;
        }
        if (i + 1 >= arguments.size()) {
            error = a + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        // An empty file or handset name is as good as none, and a run
        // without a picture would wait for a display instead.
        if (value.empty() && (a == "--capture" || a == "--handset")) {
            error = a + (a == "--capture" ? " needs a file name" : " needs the name of an installed handset");
            return false;
        }
        if (a == "--capture") {
            option.path = value;
            continue;
        }
        if (a == "--handset") {
            option.handset = value;
            continue;
        }
        if (a == "--find") {
            option.finds.push_back(value);
            continue;
        }
        if (a == "--press") {
            option.presses.clear();
            if (!ParseActions(value, option.presses)) {
                error = "--press takes button actions, numbers separated by commas";
                return false;
            }
            continue;
        }
        uint32_t ms = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
        if (ec != std::errc() || end != value.data() + value.size() || ms == 0) {
            error = "--capture-timeout takes a number of milliseconds above 0";
            return false;
        }
        option.timeoutMs = ms;
    }
    arguments = std::move(kept);
    return true;
}

std::string UsageText()
{
    return "usage: nexasim [options] [URL | FILE]\n"
           "Shows a page on a simulated handset. FILE is a path to a local page; URL begins with\n"
           "http:, https: or file:. Without either the handset's home page opens.\n"
           "\n"
           "  --handset NAME          start with this installed handset (NX401 ... NX901; the newest\n"
           "                          one on a first run) and keep it as the one in use\n"
           "  --capture FILE.png      no window: once the page is done, write the handset with its\n"
           "                          screen to FILE.png and end (exit code 1 when anything failed);\n"
           "                          a dialog the page opens is named on standard error and its\n"
           "                          OK button pressed\n"
           "  --capture-timeout MS    how long --capture waits for the page (default 15000)\n"
           "  --press ACTIONS         with --capture: press the handset's buttons of these actions\n"
           "                          (numbers separated by commas) once the page is done; an\n"
           "                          action without a button is sent as the keyboard sends its key\n"
           "  --find TEXT             with --capture: once the page is done and pressed, search the\n"
           "                          shown PDF for TEXT in the \"Search PDF\" dialog; each further\n"
           "                          --find is the dialog's next \"Find Next\"\n"
           "  --pointer               with --press: switch the handset's virtual pointer on first, so\n"
           "                          that the arrows move it and the select button clicks where it is\n"
           "                          (simulation mode 8 on, /mode:8)\n"
           "  --verbose               also write the debug output of the program and the browser\n"
           "                          to the terminal (it always goes to the log file)\n"
           "  -h, --help              print this text and end\n"
           "  /url:URL /skin:FILE     the page; a handset skin key file or skin archive to open\n"
           "  /mode:N /flmode:N       simulation mode (1-8) and vector-animation display mode\n"
           "  /size:W:H /font:S|M|L|X screen size in dots and font size for this start\n"
           "  /button /info /preview  show the buttons' ranges; the version box; preview start\n"
           "  /abort:0|1 /diserr:0|1  stop a page on an error; show only its first error box\n"
           "  /noinstall /nosplash    do not report a missing installation; accepted, no effect\n"
           "\n"
           "A second copy without --capture hands its page and handset to the running one and ends.\n"
           "\n"
           "Environment:\n"
           "  NEXASIM_DISPLAY=sdl|headless   a real window (default) or one in memory only\n"
           "  NEXASIM_CLASS_REGISTRY=FILE    the control-class registry (default\n"
           "                                 $XDG_CONFIG_HOME/nexasim/classes.reg)\n"
           "  NEXASIM_PICTOGRAM_FONT=FILE    a pictogram font in place of the installed one\n"
           "  LANG                           ja* gives the Japanese user interface\n"
           "\n"
           "Settings: $XDG_CONFIG_HOME/nexasim/registry/ (default ~/.config). Bookmarks and display\n"
           "templates: $XDG_CONFIG_HOME/QarTalvex/KobiVersions/. Log: " +
           DebugLogPath() + "\n";
}

namespace {

std::optional<int> AnswerOnTerminal(const plat::ui::MessageBoxRequest& r)
{
    std::string text = plat::AnsiToUtf8Lossy(r.text);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::fprintf(stderr, "nexasim: box: %s\n", text.c_str());
    return static_cast<int>(plat::ui::MessageBoxDefaultButton(r.style));
}

}  // namespace

bool BoxSaysSomethingFailed(uint32_t style)
{
    const uint32_t icon = style & plat::ui::mb::IconMask;
    return icon == plat::ui::mb::IconStop || icon == plat::ui::mb::IconExclamation;
}

namespace {

// A modal dialog of a run without a user: its texts go to the terminal and
// its OK button is pressed, as Enter would press it (a prompt keeps the text
// it shows). A prompt that comes straight back as it was had its answer
// refused (a password that is wrong): the same answer again would only ask
// for ever, so it is cancelled: true then.
bool PressOkOnTerminal(plat::ui::Dialog& dialog)
{
    static std::string lastPrompt;
    std::string shown = dialog.Template().caption;
    bool prompt = false;
    for (const plat::ui::DialogControl& control : dialog.Template().controls) {
        if (control.className == plat::ui::kStaticClass) {
            shown += ": " + control.text;
        } else if (control.className == plat::ui::kEditClass) {
            shown += " [" + dialog.GetItemText(control.id) + "]";
            prompt = true;
        }
    }
    const bool again = prompt && shown == lastPrompt;
    lastPrompt = prompt && !again ? shown : std::string();
    std::string text = plat::AnsiToUtf8Lossy(shown);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::fprintf(stderr, "nexasim: dialog%s: %s\n", again ? " asked again, cancelled" : "", text.c_str());
    (void)plat::MessagePost(dialog.GetSafeHandle(), plat::msg::Command, again ? plat::ui::IDCANCEL : plat::ui::IDOK, 0);
    return again;
}

}  // namespace

void AnswerMessageBoxesOnTerminal()
{
    plat::ui::MessageBoxSetHook(AnswerOnTerminal);
    plat::ui::DialogSetShownHook([](plat::ui::Dialog& dialog) { (void)PressOkOnTerminal(dialog); });
}

CCaptureRun::CCaptureRun(CaptureOption option) : m_Option(std::move(option))
{
    m_nStart = plat::TickCount();
    m_Watch = std::thread([this] { Watch(); });
    // A warning or an error (a page the browser refused, a kernel that did
    // not start) means the picture is not of the page as asked.
    plat::ui::MessageBoxSetHook([this](const plat::ui::MessageBoxRequest& r) {
        if (BoxSaysSomethingFailed(r.style))
            m_bWarned = true;
        return AnswerOnTerminal(r);
    });
    // A prompt cancelled leaves the page without what it asked for.
    plat::ui::DialogSetShownHook([this](plat::ui::Dialog& dialog) {
        if (PressOkOnTerminal(dialog))
            m_bWarned = true;
    });
}

CCaptureRun::~CCaptureRun()
{
    StopWatch();
    plat::ui::MessageBoxSetHook(nullptr);
    plat::ui::DialogSetShownHook(nullptr);
}

void CCaptureRun::Watch()
{
    const auto limit = std::chrono::milliseconds(uint64_t(m_Option.timeoutMs) + m_Option.heldGraceMs);
    std::unique_lock lock(m_WatchMutex);
    if (m_WatchWake.wait_for(lock, limit, [this] { return m_bWatchEnded; }))
        return;
    // The loop is inside one step of the browser: nothing can be drawn or
    // written from here, and waiting on would never end.
    std::fprintf(stderr,
                 "nexasim: --capture: the page held the browser for more than %u ms without a pause; no picture "
                 "was written\n",
                 m_Option.timeoutMs + m_Option.heldGraceMs);
    std::fflush(stderr);
    std::_Exit(1);
}

void CCaptureRun::StopWatch()
{
    {
        std::lock_guard lock(m_WatchMutex);
        m_bWatchEnded = true;
    }
    m_WatchWake.notify_all();
    if (m_Watch.joinable())
        m_Watch.join();
}

void CCaptureRun::Start(plat::ui::Window& frame) { frame.SetTimer(kCaptureTimer, kCheckPeriodMs); }

void CCaptureRun::OnMessage(const plat::Message& message, plat::ui::Window& frame)
{
    if (message.message == plat::msg::Timer && message.wParam == kCaptureTimer &&
        message.window == frame.GetSafeHandle())
        OnIdle(frame);
}

void CCaptureRun::OnIdle(plat::ui::Window& frame)
{
    if (m_bDone || frame.GetSafeHandle() == plat::kNoWindow)
        return;
    const uint32_t now = plat::TickCount();
    CSK3StdView* view = GetBrowserView();
    // A PDF whose viewer reads its document by ranges shows its first page
    // after loads with pauses between them: it is done once a page shows.
    auto* shown = dynamic_cast<CSK3CNTView*>(view);
    // One that cannot be opened stays without a page: its warning box ends it.
    const bool pageDone = view && view->IsStartFinished() && !view->IsLoading() && frame.IsVisible() &&
                          !(shown && shown->IsPDFOpening() && !m_bWarned);
    if (!pageDone) {
        m_bSettling = false;
    } else if (!m_bSettling) {
        m_bSettling = true;
        m_nSettleFrom = now;
    }
    const bool settled = m_bSettling && now - m_nSettleFrom >= kSettleMs;
    const bool timedOut = now - m_nStart >= m_Option.timeoutMs;
    if (!settled && !timedOut)
        return;
    if (settled && !timedOut && m_Option.pointer && !m_bPointerAsked) {
        m_bPointerAsked = true;
        view->SendCommand(ID_VIRTUAL_POINTER);
        auto* cnt = dynamic_cast<CSK3CNTView*>(view);
        if (!cnt || !cnt->IsVirtualPointer()) {
            std::fprintf(stderr, "nexasim: --pointer: this handset has no virtual pointer; it needs simulation mode 8 "
                                 "(/mode:8)\n");
            m_bFailed = true;
        }
        m_bSettling = false;
        return;
    }
    if (settled && !timedOut && m_nPressed < m_Option.presses.size()) {
        const int action = m_Option.presses[m_nPressed++];
        if (!PressButton(*view, action))
            std::fprintf(stderr, "nexasim: --press: the handset has no button of action %d\n", action);
        m_bSettling = false;  // the next step waits for the page to settle again
        return;
    }
    CSK3CNTView* cnt = shown;
    if (settled && !timedOut && !m_Option.finds.empty() && !m_bFindAsked) {
        m_bFindAsked = true;
        m_bSettling = false;
        if (!cnt) {
            std::fprintf(stderr, "nexasim: --find: this view has no PDF search\n");
            m_bFailed = true;
            return;
        }
        // The dialog is modal: the finds are typed into it from the idle
        // calls of its own loop, and this returns once it is closed.
        plat::IdleHandler outer = plat::IdleHandlerSet([this, &frame](uint32_t) {
            OnIdle(frame);
            return false;
        });
        cnt->SendCommand(ID_PDF_SEARCH);
        (void)plat::IdleHandlerSet(std::move(outer));
        if (m_nFound < m_Option.finds.size()) {
            std::fprintf(stderr, "nexasim: --find: the search dialog closed after %zu of %zu searches\n", m_nFound,
                         m_Option.finds.size());
            m_bFailed = true;
        }
        m_bSettling = false;
        return;
    }
    if (CDlgSearchPDF* search = cnt ? cnt->GetSearchDialog() : nullptr; search && m_bFindAsked) {
        if (!settled || timedOut) {
            if (timedOut)
                plat::MessageSend(search->GetItem(plat::ui::IDCANCEL), plat::ui::msg::BmClick, 0, 0);
            return;
        }
        m_bSettling = false;
        if (m_nFound < m_Option.finds.size()) {
            const std::string& text = m_Option.finds[m_nFound++];
            search->SetItemText(IDC_PDF_SEARCH_TEXT, text);
            plat::MessageSend(search->GetItem(plat::ui::IDOK), plat::ui::msg::BmClick, 0, 0);
            // The viewer answers an accepted search later, through the dialog.
            if (!search->IsSearching()) {
                std::fprintf(stderr, "nexasim: --find: no PDF is shown, or it refused to search for \"%s\"\n",
                             text.c_str());
                m_bFailed = true;
            }
        } else {
            plat::MessageSend(search->GetItem(plat::ui::IDCANCEL), plat::ui::msg::BmClick, 0, 0);
        }
        return;
    }
    if (!m_Option.presses.empty())
        Report(frame, view);
    if (view && view->IsStartFailed()) {
        const CSK3StdSkin* skin = view->GetTerminalList().GetCurrentSkin();
        std::fprintf(stderr, "nexasim: the browser of handset %s (%s) cannot start; choose another with --handset\n",
                     skin ? skin->GetSkinName().c_str() : "?", skin ? skin->GetKernelName().c_str() : "?");
        m_bFailed = true;
    } else if (view && view->WasPageCutAtSizeLimit()) {
        std::fprintf(stderr,
                     "nexasim: the page is larger than the handset's page-size limit and was cut there "
                     "(Size of this page is not supported.): %s\n",
                     plat::AnsiToUtf8Lossy(view->GetCurrentURL()).c_str());
        m_bFailed = true;
    } else if (m_bWarned || (view && view->GetBrowserErrorCount() > 0)) {
        // Its box has said what went wrong, and in place of a page that
        // failed the browser shows its own page saying why: no line of ours
        // says again that the page could not be loaded.
        m_bFailed = true;
    } else if (view && view->GetLogStore().HasContentLoadError()) {
        // The log's line stands for a load that failed and for a page the
        // handset's memory held only in part, drawn as far as it was laid out.
        std::fprintf(stderr, "nexasim: the page could not be loaded whole (Content load error.): %s\n",
                     plat::AnsiToUtf8Lossy(view->GetCurrentURL()).c_str());
        m_bFailed = true;
    }
    // A picture of a page that had not come whole is not the page as asked.
    if (timedOut && !settled) {
        std::fprintf(stderr, "nexasim: --capture: the page was not done after %u ms; the window is written as it is\n",
                     m_Option.timeoutMs);
        m_bFailed = true;
    }
    m_bDone = true;
    StopWatch();
    // The picture is of the windows as they paint themselves now.
    frame.UpdateWindow();
    if (view && plat::WindowParent(view->GetBrowserWnd().GetSafeHandle()) == plat::kNoWindow)
        view->GetBrowserWnd().UpdateWindow();
    std::string error;
    const std::unique_ptr<plat::gfx::Surface> picture = ComposeHandset(frame, view);
    if (!picture) {
        std::fprintf(stderr, "nexasim: --capture: the window has no picture\n");
    } else if (!plat::gfx::WritePng(*picture, picture->bounds(), m_Option.path, &error)) {
        std::fprintf(stderr, "nexasim: --capture: cannot write %s: %s\n", m_Option.path.c_str(), error.c_str());
    } else {
        m_bWritten = true;
    }
    frame.KillTimer(kCaptureTimer);
    frame.Post(plat::msg::Close);
}

}  // namespace sk3
