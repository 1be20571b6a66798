// The entry of the main program nexasim: its version record, the display it wants, close on signals.
#include <pthread.h>
#include <signal.h>

#include <thread>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/application.h"
#include "app/shell/capture_option.h"
#include "app/shell/debug_log.h"
#include "app/shell/skin.h"
#include "app/shell/start_location.h"
#include "app/shell/terminal_list.h"
#include "app/views/view.h"
#include "common/version_record.h"
#include "platform/loop/display.h"
#include "platform/loop/loop.h"
#include "platform/sys/thread.h"

namespace {

constexpr TNxVersionString kStrings[] = {
    {"CompanyName", "QarTalvex"},
    {"FileDescription", "Nexa HTML Simulator II"},
    {"InternalName", "nexasim"},
    {"LegalCopyright", "QarTalvex"},
    {"OriginalFilename", "nexasim.exe"},
    {"ProductName", "Nexa HTML Simulator II"},
};
constexpr TNxVersionDescription kVersion = {
    {2, 0, 1, 0}, {2, 0, 0, 0}, true, 0x0411, 932, kStrings, 6,
};
NX_VERSION_RECORD(kVersion);

// A termination signal is a close request: the user interface thread hears
// of it as a thread message (repeated until it is heard) and closes the main
// frame as its close box would, so that the settings are saved. A program
// that cannot close (a box of the real window waits for the user) still ends
// a little later, and at once on a second signal.
void CloseOnSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    plat::QueueEnsure();
    const uint32_t uiThread = plat::CurrentThreadId();
    std::thread([signals, uiThread] {
        int received = 0;
        while (sigwait(&signals, &received) != 0) {
        }
        plat::MessagePostToThread(uiThread, plat::msg::Close, 0, 0);
        // A nested message loop (a box, a hand-over being answered) may drop
        // a thread message, so the request is repeated until the program
        // ends, a second signal comes or the grace is over.
        const timespec step{0, 250'000'000};
        for (int waited = 0; waited < 20; ++waited) {
            siginfo_t info{};
            if (sigtimedwait(&signals, &info, &step) > 0)
                break;
            plat::MessagePostToThread(uiThread, plat::msg::Close, 1, 0);
        }
        std::_Exit(128 + received);
    }).detach();
}

// The longest text a hand-over carries to the running copy.
constexpr size_t kLongestHandedAddress = 255;

// The program, with the unattended picture when it was asked for.
class CNexaSimApp : public sk3::CSK3CNTApp {
public:
    explicit CNexaSimApp(const sk3::CaptureOption& capture) : handset_(capture.handset)
    {
        for (const std::string& ignored : capture.unknownSwitches)
            std::fprintf(stderr, "nexasim: %s is not an option; it is ignored (nexasim --help lists the options)\n",
                         ignored.c_str());
        if (!capture.path.empty()) {
            // The picture would not be of the start that was asked for.
            failed_ = !capture.unknownSwitches.empty();
            capture_ = std::make_unique<sk3::CCaptureRun>(capture);
            // A picture is of this copy's own window, whatever else runs.
            singleInstance = false;
        }
    }
    bool InitInstance() override
    {
        const bool ok = sk3::CSK3CNTApp::InitInstance();
        if (ok && capture_ && mainWindow)
            capture_->Start(*mainWindow);
        return ok;
    }
    void OnSettingsLoaded() override
    {
        // As choosing the handset in the tool bar would: it stays the one in use.
        if (!handset_.empty()) {
            keptHandset_ = settings->skinName;
            settings->skinName = handset_;
        }
    }
    bool OnHandsetsListed() override
    {
        const sk3::CSK3CNTTerminalList& list = view->GetTerminalList();
        // Without installed handsets the missing installation is reported as it is.
        if (handset_.empty() || list.HasNoTerminals())
            return true;
        std::string installed;
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            const std::string& name = list.GetTerminal(i)->GetSkinName();
            if (name == handset_)
                return true;
            installed += (i ? ", " : "") + name;
        }
        std::fprintf(stderr, "nexasim: no handset named %s is installed; choose one of %s with --handset\n",
                     handset_.c_str(), installed.c_str());
        // The one in use stays what it was: a next start without --handset opens it.
        settings->skinName = keptHandset_;
        failed_ = true;
        return false;
    }
    std::string HandOverLocation(const std::string& url) override
    {
        // A page or skin file named from this copy's folder, as a shell user names a file.
        std::string path = sk3::AbsoluteFilePath(url);
        return path.empty() ? url : path;
    }
    void OnHandedOver() override
    {
        // What was left behind is said for each, so that the user knows what to do in the running copy.
        const auto left = [this](const std::string& given, const char* what, const char* remedy) {
            const size_t length = HandOverLocation(given).size();
            if (length > kLongestHandedAddress)
                std::fprintf(stderr, "nexasim: another copy is running; the %s is too long to hand over (%zu bytes, "
                                     "at most %zu); %s\n",
                             what, length, kLongestHandedAddress, remedy);
            else
                std::fprintf(stderr, "nexasim: another copy is running but did not take the %s; %s\n", what, remedy);
        };
        if (!skinHandedOver)
            left(commandLine.skin, "skin file's name", "name the file by a shorter path");
        if (!urlHandedOver)
            left(commandLine.url, "address", "type it into that copy's URL bar");
        // No message carries a handset's name: the running copy keeps its own.
        if (!handset_.empty())
            std::fprintf(stderr,
                         "nexasim: another copy is running but did not take the handset %s; choose it in the handset "
                         "box of that copy's tool bar (Tools > Tool Bar)\n",
                         handset_.c_str());
        else if (skinHandedOver && urlHandedOver)
            std::fprintf(stderr, "nexasim: another copy is running; it shows the page and handset of this command\n");
    }
    bool OnStartLocation(const std::string& given, std::string& location, bool accepted) override
    {
        sk3::CSK3StdSkin* skin = view ? view->GetTerminalList().GetCurrentSkin() : nullptr;
        if (!accepted && view) {
            // A page named from the current folder, as a shell user names a file.
            if (std::string path = sk3::AbsoluteFilePath(given); !path.empty()) {
                location = path;
                accepted = view->GetTerminalList().CheckLocation(location);
            }
        }
        const std::string problem =
            sk3::StartLocationProblem(given, location, accepted, skin ? skin->GetPrefSchemes() : std::string());
        if (problem.empty())
            return true;
        if (capture_) {
            std::fprintf(stderr, "nexasim: %s\n", problem.c_str());
            failed_ = true;
            return false;
        }
        std::fprintf(stderr, "nexasim: %s%s\n", problem.c_str(), accepted ? "" : "; the home page is shown instead");
        return true;
    }
    bool PreTranslateMessage(const plat::Message& message) override
    {
        if (capture_ && mainWindow)
            capture_->OnMessage(message, *mainWindow);
        return sk3::CSK3CNTApp::PreTranslateMessage(message);
    }
    bool OnIdle(uint32_t count) override
    {
        const bool more = sk3::CSK3CNTApp::OnIdle(count);
        if (capture_ && mainWindow)
            capture_->OnIdle(*mainWindow);
        return more;
    }
    int ExitInstance() override
    {
        const int code = sk3::CSK3CNTApp::ExitInstance();
        return failed_ || (capture_ && !capture_->Succeeded()) ? 1 : code;
    }

private:
    std::string handset_;
    std::string keptHandset_;
    std::unique_ptr<sk3::CCaptureRun> capture_;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv, argv + argc);
    sk3::CaptureOption capture;
    std::string error;
    if (!sk3::TakeCaptureOption(arguments, capture, error)) {
        std::fprintf(stderr, "nexasim: %s (nexasim --help lists the options)\n", error.c_str());
        return 2;
    }
    if (capture.help) {
        std::fputs(sk3::UsageText().c_str(), stdout);
        return 0;
    }
    sk3::StartDebugLog(capture.verbose);
    // A picture is taken of the window in memory unless a display was asked for.
    plat::DisplaySetDefault(capture.path.empty() ? "sdl" : "headless");
    // A window in memory that nobody asked for shows nothing and waits for a
    // close that never comes.
    const char* asked = std::getenv("NEXASIM_DISPLAY");
    if (capture.path.empty() && !(asked && *asked) && plat::Display().name() == "headless") {
        std::fprintf(stderr, "nexasim: no display to show the window on (DISPLAY is not set, or its server cannot be "
                             "reached); take a picture with --capture FILE.png, or run it without a window with "
                             "NEXASIM_DISPLAY=headless\n");
        return 1;
    }
    // Without a screen nobody can answer a box: its default answers, and the terminal hears what it said.
    if (plat::Display().name() == "headless")
        sk3::AnswerMessageBoxesOnTerminal();
    CloseOnSignals();
    std::vector<char*> args;
    for (std::string& a : arguments)
        args.push_back(a.data());
    args.push_back(nullptr);
    CNexaSimApp app(capture);
    return app.Main(static_cast<int>(arguments.size()), args.data());
}
