// The main program's application object: settings, language, start arguments, the document template and the first frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/shell/command_line.h"
#include "platform/sys/ipc.h"
#include "app/shell/settings.h"
#include "platform/ui/document.h"

namespace sk3 {

class CSK3StdView;

class CSK3StdApp : public plat::ui::Application {
public:
    CSK3StdApp();
    ~CSK3StdApp() override;

    // Whether another copy of the program runs; it keeps that copy's frame.
    virtual bool IsAnotherInstanceRunning();
    // Hands a text to the running copy in the registered message of that name
    // and brings that copy to the front; false when a text was given but did
    // not go (one too long for an atom).
    virtual bool SendToRunningInstance(std::string_view messageName, std::string_view text);
    // The system's default language, upper-cased English name; Japanese flag.
    virtual void SelectLanguage();
    // A close request from outside the program (a signal) arrives as a
    // thread message Close; it closes the main frame like its close box.
    // One that comes while the program starts waits until the start is done.
    bool PreTranslateMessage(const plat::Message& message) override;

    // The browser view, once it exists.
    CSK3StdView* view = nullptr;
    std::unique_ptr<CSK3CNTSettings> settings;
    uint32_t runningFrame = 0;
    std::string languageName;
    int32_t japanese = 1;
    int32_t buttonFlag = 0;
    int32_t abortFlag = 1;
    int32_t diserrFlag = 1;
    int32_t previewFlag = 0;
    // Whether this copy takes part in the hand-over: a copy that a program
    // drives for one result (a picture) neither hands over nor is handed to.
    bool singleInstance = true;

protected:
    // Start-up is done: a close request kept back meanwhile is carried out.
    void EndStartUp();

    plat::NamedMutex m_InstanceMutex;
    bool m_bStarting = true;
    bool m_bCloseRequested = false;
    // A close request has gone to the frame: a termination signal's repeats
    // of it (wParam 1) are not passed on again.
    bool m_bCloseSent = false;

    // The settings object the program runs with (tests give their own).
    [[nodiscard]] virtual std::unique_ptr<CSK3CNTSettings> MakeSettings();
    // The one view of the program (tests give their own).
    [[nodiscard]] virtual std::unique_ptr<plat::ui::View> MakeView();
};

class CSK3CNTApp : public CSK3StdApp {
public:
    bool InitInstance() override;
    int ExitInstance() override;

    void PostURLToRunningInstance(std::string_view messageName, std::string_view url, int32_t preview, int32_t mode,
                                  int32_t flashMode);
    // True when n names an entry of the Flash-mode list (n read unsigned).
    [[nodiscard]] bool IsValidFlashMode(int32_t n) const;
    [[nodiscard]] int32_t AdjustSimulationMode(int32_t mode, int32_t flashMode) const;
    // The dialogs that stand between the user and the browser: the snippet
    // card's over the main window, a box over the browser window, found by
    // their titles as the program's resources give them. They are closed
    // (destroyed when asked), or only looked for; both answer whether one
    // was there. Windows of another copy are out of this copy's reach.
    bool CloseForeignDialogs(bool destroy);
    [[nodiscard]] virtual bool HasForeignDialogs();

    // After the settings are read, before anything uses them.
    virtual void OnSettingsLoaded() {}
    // Once the view holds its handsets, before a start location is looked at
    // or the browser starts. False ends the program.
    virtual bool OnHandsetsListed() { return true; }
    // The command line's URL once the view exists, before the frame opens it:
    // `location` is what the location check made of it and `accepted` its
    // verdict (a refused one gives way to the home page). False ends the program.
    virtual bool OnStartLocation(const std::string& given, std::string& location, bool accepted);
    // The command line's URL or skin file as this copy hands it over: the
    // running copy reads it in its own folder.
    [[nodiscard]] virtual std::string HandOverLocation(const std::string& url) { return url; }
    // A copy that is not the first has handed its start values over.
    virtual void OnHandedOver() {}
    // The version dialog once the frame is up ("info" on the command line).
    virtual void ShowVersionInfo();

    int32_t simulationMode = 0;
    int32_t flashMode = -1;
    int32_t startWidth = 0;
    int32_t startHeight = 0;
    std::string fontLetter;
    // What the command line gave, for the hand-over and the view.
    CSK3CNTCommandLineInfo commandLine;
    // The hand-over's URL and skin reached the running copy (none given
    // counts too): one too long for an atom is left behind.
    bool urlHandedOver = true;
    bool skinHandedOver = true;

private:
    // Steps 13 to 19 of a copy that is not the first: the start values go to the running copy.
    void HandOver();
};

// The resource id of the single document template.
inline constexpr uint32_t IDR_MAINFRAME = 128;

}  // namespace sk3
