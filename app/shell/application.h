// The main program's application object: settings, language, the document template and the first frame.
#pragma once

#include <memory>
#include <string>

#include "app/shell/settings.h"
#include "platform/ui/document.h"

namespace sk3 {

class CSK3StdApp : public plat::ui::Application {
public:
    CSK3StdApp();
    ~CSK3StdApp() override;

    // The system's default language, upper-cased English name; Japanese flag.
    virtual void SelectLanguage();
    // A close request from outside the program (a signal) arrives as a
    // thread message Close; it closes the main frame like its close box.
    bool PreTranslateMessage(const plat::Message& message) override;

    std::unique_ptr<CSK3CNTSettings> settings;
    std::string languageName;
    int32_t japanese = 1;
    int32_t buttonFlag = 0;
    int32_t abortFlag = 1;
    int32_t diserrFlag = 1;
    int32_t previewFlag = 0;
};

class CSK3CNTApp : public CSK3StdApp {
public:
    bool InitInstance() override;
    int ExitInstance() override;

    int32_t simulationMode = 0;
    int32_t flashMode = -1;
    int32_t startWidth = 0;
    int32_t startHeight = 0;
    std::string fontLetter;
};

// The resource id of the single document template.
inline constexpr uint32_t IDR_MAINFRAME = 128;

}  // namespace sk3
