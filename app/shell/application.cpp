// The main program's application object.
#include "app/shell/application.h"

#include "app/shell/main_frame.h"
#include "app/shell/strings.h"
#include "app/views/view.h"
#include "platform/ui/resources.h"

namespace sk3 {

namespace ui = plat::ui;

CSK3StdApp::CSK3StdApp() = default;

CSK3StdApp::~CSK3StdApp()
{
    SetSettingsObject(nullptr);
    settings.reset();
}

void CSK3StdApp::SelectLanguage()
{
    const std::string name = ui::LocaleLanguageName();
    if (name.empty())
        return;
    languageName = name;
    japanese = name == "JAPANESE" ? 1 : 0;
}

bool CSK3StdApp::PreTranslateMessage(const plat::Message& message)
{
    if (message.window == plat::kNoWindow && message.message == plat::msg::Close) {
        if (mainWindow && mainWindow->GetSafeHandle() != plat::kNoWindow)
            mainWindow->Post(plat::msg::Close);
        else
            plat::QuitPost(0);
        return true;
    }
    return ui::Application::PreTranslateMessage(message);
}

bool CSK3CNTApp::InitInstance()
{
    RegisterStringTable();
    settings = std::make_unique<CSK3CNTSettings>();
    SetSettingsObject(settings.get());
    SelectLanguage();
    ui::CommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    settings->LoadSettings();
    settings->LoadSimulationModes();
    settings->LoadFlashModes();
    simulationMode = settings->GetSimulationMode();

    // The frame is made hidden and shows itself once its start arguments are applied.
    showFirstFrame = false;
    AddDocTemplate(std::make_unique<ui::DocTemplate>(
        IDR_MAINFRAME, [] { return std::make_unique<CSK3CNTDoc>(); }, [] { return std::make_unique<CMainFrame>(); },
        [] { return std::make_unique<CSK3CNTView>(); }));
    commandLine.shellCommand = ui::CommandLineInfo::ShellCommand::FileNew;
    if (!ProcessShellCommand(commandLine))
        return false;
    if (auto* frame = dynamic_cast<CSK3StdMainFrame*>(mainWindow))
        frame->OnStartArguments(settings->GetSkinName(), commandLine.fileName);
    return true;
}

int CSK3CNTApp::ExitInstance() { return ui::Application::ExitInstance(); }

}  // namespace sk3
