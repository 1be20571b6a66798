// The main program's application object.
#include "app/shell/application.h"

#include <strings.h>

#include "app/dialogs/folders.h"
#include "app/dialogs/progress_dialogs.h"
#include "app/shell/instance.h"
#include "app/shell/main_frame.h"
#include "platform/loop/cross_process.h"
#include "platform/sys/time.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "platform/loop/loop.h"
#include "platform/sys/thread.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"

namespace sk3 {

namespace ui = plat::ui;

// Starts the program, or passes its start arguments to a copy that is already running and ends.
// InitInstance loads the settings, works out the simulation and Flash modes from the command line,
// and then either calls HandOver or builds the frame and view and applies the start address.
// IsAnotherInstanceRunning must succeed before anything is posted, since it fills in runningFrame.
// Close requests that arrive while m_bStarting is set are remembered and sent again by EndStartUp.
CSK3StdApp::CSK3StdApp() = default;

CSK3StdApp::~CSK3StdApp()
{
    // The shared pointer is cleared first, so that nothing reaches the settings through it while
    // they are destroyed.
    SetSettingsObject(nullptr);
    settings.reset();
}

std::unique_ptr<CSK3CNTSettings> CSK3StdApp::MakeSettings() { return std::make_unique<CSK3CNTSettings>(); }

std::unique_ptr<plat::ui::View> CSK3StdApp::MakeView() { return std::make_unique<CSK3CNTView>(); }

// The mutex tells that another copy exists, but its frame is needed to post to. The search is
// repeated for up to 2 seconds, with waits of 50 ms. If no frame turns up the answer is false and
// this copy starts as if it were alone.
bool CSK3StdApp::IsAnotherInstanceRunning()
{
    if (!singleInstance)
        return false;
    if (!m_InstanceMutex.create(kSingleInstanceMutex, true) || !m_InstanceMutex.alreadyExisted())
        return false;
    CWhoAreYou search;
    CWhoAreYouEntryArray found;
    const uint32_t start = plat::TickCount();
    // The running copy is found only once its frame has registered.
    while (ElapsedTicks(start, plat::TickCount()) < 2000) {
        const std::string name = settings ? settings->GetWhoAreYouEntry() : std::string();
        if (search.FindByName(found, name) > 0) {
            runningFrame = found.GetAt(0).value;
            return true;
        }
        plat::MessageWait(50);
    }
    return false;
}

// The text travels as a global atom with its length in the message's last parameter. Empty text
// counts as handed over, and the running frame is brought to the front even when the post fails.
bool CSK3StdApp::SendToRunningInstance(std::string_view messageName, std::string_view text)
{
    bool handed = true;
    if (!text.empty()) {
        const plat::GlobalAtom atom = plat::GlobalAtomAdd(text);
        handed = atom != 0 && plat::GlobalWindowPost(runningFrame, messageName, atom, static_cast<plat::LParam>(text.size()));
        // Global atoms outlive the process that added them, so one that no message carries must be
        // deleted here. After a successful post it has to stay, because the message still refers
        // to it.
        if (atom != 0 && !handed)
            plat::GlobalAtomDelete(atom);
    }
    plat::GlobalWindowToForeground(runningFrame);
    return handed;
}

void CSK3StdApp::SelectLanguage()
{
    const std::string name = ui::LocaleLanguageName();
    // An empty name leaves the language fields as they were.
    if (name.empty())
        return;
    languageName = name;
    japanese = name == "JAPANESE" ? 1 : 0;
}

bool CSK3StdApp::PreTranslateMessage(const plat::Message& message)
{
    // Only a close sent to the thread, with no window, is handled here; one addressed to a window
    // goes on to the base class.
    if (message.window == plat::kNoWindow && message.message == plat::msg::Close) {
        // Closing while the frame and the browser are being set up would
        // tear them down under the code that builds them.
        if (m_bStarting) {
            m_bCloseRequested = true;
            return true;
        }
        // A request with wParam 1 is dropped once a close has gone to the main window; with any
        // other value it is posted again.
        if (message.wParam == 1 && m_bCloseSent)
            return true;
        if (mainWindow && mainWindow->GetSafeHandle() != plat::kNoWindow) {
            m_bCloseSent = true;
            mainWindow->Post(plat::msg::Close);
        } else {
            // Without a main window nothing would handle the close, so the message loop is ended
            // directly.
            plat::QuitPost(0);
        }
        return true;
    }
    return ui::Application::PreTranslateMessage(message);
}

void CSK3StdApp::EndStartUp()
{
    // The flag must be cleared before the close is posted again, or PreTranslateMessage would hold
    // it back a second time.
    m_bStarting = false;
    if (m_bCloseRequested)
        plat::MessagePostToThread(plat::CurrentThreadId(), plat::msg::Close, 0, 0);
}

bool CSK3CNTApp::IsValidFlashMode(int32_t n) const
{
    // The unsigned comparison also refuses negative numbers: with 3 modes, 0 to 2 pass, while -1
    // becomes 4294967295 and fails.
    return settings && static_cast<uint32_t>(n) < static_cast<uint32_t>(settings->GetFlashModeCount());
}

// Fits the simulation mode to the Flash mode, where n is the number of simulation modes. With n =
// 7, Flash 0 or 1 turns mode 0 or 9 into 7 and keeps 3; Flash 2 gives 4 whatever was asked; Flash
// 3 turns 5 into 7 and keeps 6.
int32_t CSK3CNTApp::AdjustSimulationMode(int32_t mode, int32_t flash) const
{
    const int32_t n = settings ? settings->GetSimulationModeCount() : 0;
    switch (flash) {
    case 0:
    case 1: return mode == 0 || mode > n ? n : mode;
    case 2: return 4;
    case 3: return mode >= 6 ? mode : n;
    default: return mode;
    }
}

namespace {

enum class ForeignDialogs { Find, Close, Destroy };

// One walk serves looking, closing and destroying, so the three agree on what counts as a match.
// It goes on after a match, and the result says whether a dialog was found, not whether it has
// gone.
bool WalkForeignDialogs(ForeignDialogs what)
{
    const std::string mainTitle = LoadResString(ids::kApplicationTitle);
    const std::string boxTitle = LoadResString(ids::kMessageBoxTitle);
    // Each pair is a dialog's title and its owner's title. Both forms from LoadResStringIn are
    // tried, so a match does not depend on which one is in use.
    const std::pair<std::string, std::string> pairs[] = {
        {LoadResStringIn(ids::kClipaCaption, false), mainTitle},
        {LoadResStringIn(ids::kClipaCaption, true), mainTitle},
        {boxTitle, LoadResStringIn(ids::kBrowserWindowTitle, false)},
        {boxTitle, LoadResStringIn(ids::kBrowserWindowTitle, true)},
    };
    bool found = false;
    for (const auto& [dialogTitle, ownerTitle] : pairs) {
        const plat::WindowHandle owner = plat::WindowFind("", ownerTitle);
        if (owner == plat::kNoWindow)
            continue;
        for (const plat::WindowHandle dialog : plat::WindowChildren(plat::kNoWindow)) {
            const auto* d = dynamic_cast<const ui::Dialog*>(ui::Window::FromHandle(dialog));
            // The title alone is not enough: the window must also be a Dialog owned by the window
            // just found.
            if (!d || d->OwnerHandle() != owner || plat::WindowGetText(dialog) != dialogTitle)
                continue;
            found = true;
            // Destroying bypasses the dialog's own close handling, while the sent Close lets the
            // dialog handle it before the walk goes on.
            if (what == ForeignDialogs::Destroy)
                plat::WindowDestroy(dialog);
            else if (what == ForeignDialogs::Close)
                plat::MessageSend(dialog, plat::msg::Close, 0, 0);
        }
    }
    return found;
}

}  // namespace

bool CSK3CNTApp::CloseForeignDialogs(bool destroy)
{
    return WalkForeignDialogs(destroy ? ForeignDialogs::Destroy : ForeignDialogs::Close);
}

bool CSK3CNTApp::HasForeignDialogs() { return WalkForeignDialogs(ForeignDialogs::Find); }

// Accepts any start address unchanged, even one the terminal list's check refused.
bool CSK3CNTApp::OnStartLocation(const std::string&, std::string&, bool) { return true; }

void CSK3CNTApp::PostURLToRunningInstance(std::string_view messageName, std::string_view url, int32_t preview,
                                          int32_t mode, int32_t flash)
{
    // A URL that cannot be an atom (longer than 255 bytes) still carries the start values.
    const plat::GlobalAtom atom = url.empty() ? 0 : plat::GlobalAtomAdd(url);
    const uint32_t bits = MakeURLMessageParam(url.size(), preview, mode, flash);
    const bool posted = plat::GlobalWindowPost(runningFrame, messageName, atom, static_cast<plat::LParam>(bits));
    if (!posted && atom != 0)
        plat::GlobalAtomDelete(atom);
    // The message can arrive without its address. For a 300-byte URL the atom is 0, so this is
    // false even though the modes were posted.
    urlHandedOver = url.empty() || (posted && atom != 0);
    plat::GlobalWindowToForeground(runningFrame);
}

bool CSK3CNTApp::InitInstance()
{
    RegisterStringTable();
    settings = MakeSettings();
    // Registered before loading, so that code reached from the load functions can already find the
    // settings object.
    SetSettingsObject(settings.get());
    SelectLanguage();
    commandLine = CSK3CNTCommandLineInfo();
    ParseCommandLine(commandLine);
    if (!settings)
        return false;
    if (commandLine.noInstall)
        settings->reportMissingInstallation = 0;
    settings->LoadSettings();
    // Both mode lists must be loaded before the command line's modes are checked, because the
    // checks use their counts.
    settings->LoadSimulationModes();
    settings->LoadFlashModes();
    OnSettingsLoaded();

    buttonFlag = commandLine.button;
    abortFlag = commandLine.abort;
    diserrFlag = commandLine.diserr;
    previewFlag = commandLine.preview;
    simulationMode = commandLine.simulationMode;
    // -1 is kept as it is and skips the adjustment; IsValidFlashMode would refuse it.
    if (commandLine.flashMode == -1) {
        flashMode = -1;
    } else if (IsValidFlashMode(commandLine.flashMode)) {
        flashMode = commandLine.flashMode;
        // The stored mode is filled in first because AdjustSimulationMode reads 0 as a request for
        // the last mode. With stored mode 3 and Flash 1 the result is 3, not n.
        if (simulationMode == 0)
            simulationMode = settings->GetSimulationMode();
        simulationMode = AdjustSimulationMode(simulationMode, flashMode);
    } else {
        // An invalid Flash mode is ignored: the stored one keeps its first value.
        flashMode = 0;
    }
    startWidth = commandLine.width;
    startHeight = commandLine.height;
    fontLetter = commandLine.font;
    settings->SetChangeSizeOption(0);

    // This comes after the modes and sizes are set, since HandOver sends or stores them. False
    // ends this copy without making a window.
    if (IsAnotherInstanceRunning()) {
        HandOver();
        OnHandedOver();
        return false;
    }
    // Still 0 here when no mode was given and the Flash mode was -1 or invalid.
    if (simulationMode == 0)
        simulationMode = settings->GetSimulationMode();
    // Said before anything is lost: the user may end the program and give it folders it can name.
    ReportUnnamedUserFolders();

    // The frame is made hidden and shows itself once its start arguments are applied.
    showFirstFrame = false;
    AddDocTemplate(std::make_unique<ui::DocTemplate>(
        IDR_MAINFRAME, [] { return std::make_unique<CSK3CNTDoc>(); }, [] { return std::make_unique<CMainFrame>(); },
        [this] { return MakeView(); }));
    // The shell command is forced to a new document; the start address is passed to the frame
    // separately below.
    commandLine.shellCommand = ui::CommandLineInfo::ShellCommand::FileNew;
    if (!ProcessShellCommand(commandLine))
        return false;
    if (view && !OnHandsetsListed()) {
        EndStartUp();
        return false;
    }
    std::string startUrl = commandLine.url;
    if (view) {
        view->m_bShowOnlyFirstError = diserrFlag;
        view->m_bAbortOnError = abortFlag;
        if (!startUrl.empty()) {
            const bool accepted = view->GetTerminalList().CheckLocation(startUrl);
            // OnStartLocation gets the address as given and a copy it may change, and the frame
            // receives the copy. False stops the start.
            if (!OnStartLocation(commandLine.url, startUrl, accepted)) {
                EndStartUp();
                return false;
            }
        }
    }
    if (auto* frame = dynamic_cast<CSK3StdMainFrame*>(mainWindow))
        frame->OnStartArguments(commandLine.skin, startUrl);
    if (commandLine.info)
        ShowVersionInfo();
    EndStartUp();
    return true;
}

void CSK3CNTApp::HandOver()
{
    CloseForeignDialogs(false);
    if (!fontLetter.empty()) {
        int32_t size = settings->GetDispFontSize();
        bool keptCurrent = false;
        // Clearing bit 0x20 makes an ASCII letter upper case, so 's' and 'S' both give 16. Only
        // the first letter counts, and an unknown one keeps the current size.
        switch (fontLetter[0] & ~0x20) {
        case 'S': size = 16; break;
        case 'M': size = 20; break;
        case 'L': size = 24; break;
        case 'X':
            // In simulation modes 1 to 4 the largest size is not applied: the current size is
            // stored again and the run option is left alone.
            if (simulationMode >= 1 && simulationMode <= 4)
                keptCurrent = true;
            else
                size = 30;
            break;
        default: break;
        }
        settings->SetDispFontSize(size);
        settings->SetChangeSizeOption(1);
        if (!keptCurrent)
            settings->SetExeRunOption(1);
    }
    // A size counts only when both numbers are given. 800 by 600 is stored; 1200 by 600 is out of
    // range, so the current size is written back and only the change-size option is set.
    if (startWidth >= 1 && startHeight >= 1) {
        if (startWidth >= 220 && startWidth <= 1000 && startHeight >= 240 && startHeight <= 920) {
            settings->SetDispDotSize({startWidth, startHeight});
            settings->SetExeRunOption(1);
        } else {
            settings->SetDispDotSize(settings->GetDispDotSize());
        }
        settings->SetChangeSizeOption(1);
    }
    // The running copy is sent a definite mode, so 0 is replaced before posting.
    if (simulationMode == 0)
        simulationMode = settings->GetSimulationMode();
    skinHandedOver = SendToRunningInstance(kSkinMessage, HandOverLocation(commandLine.skin));
    PostURLToRunningInstance(kSendURLMessage, HandOverLocation(commandLine.url), previewFlag, simulationMode,
                             flashMode);
}

void CSK3CNTApp::ShowVersionInfo()
{
    // At start-up the dialog has no parent: it comes before the window takes input.
    CDlgVersionInfo dialog(view, nullptr);
    // DoModal holds InitInstance until the dialog closes, so EndStartUp runs only after that.
    dialog.DoModal();
}

int CSK3CNTApp::ExitInstance() { return ui::Application::ExitInstance(); }

}  // namespace sk3
