// The entry of the main program nexasim: its version record, the display it wants, close on signals.
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "app/shell/application.h"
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
// of it as a thread message and closes the main frame as its close box
// would, so that the settings are saved.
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
        for (;;) {
            int received = 0;
            if (sigwait(&signals, &received) == 0)
                plat::MessagePostToThread(uiThread, plat::msg::Close, 0, 0);
        }
    }).detach();
}

}  // namespace

int main(int argc, char** argv)
{
    plat::DisplaySetDefault("sdl");
    CloseOnSignals();
    sk3::CSK3CNTApp app;
    return app.Main(argc, argv);
}
