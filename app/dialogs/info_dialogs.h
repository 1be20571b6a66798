// The view's information dialogs: the mail information box, the handset's
// location and profile texts, and the terminal information settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/gfx.h"
#include "platform/ui/dialog.h"

namespace sk3 {

class CSK3StdSettings;
class CSK3ATXCtrl_NXHTML;

inline constexpr uint32_t IDC_MAIL_TITLE = 1050;
inline constexpr uint32_t IDC_MAIL_TEXT = 1051;
inline constexpr uint32_t IDC_HANDSET_TEXT = 1052;
inline constexpr uint32_t IDC_TERM_USE = 1060;
inline constexpr uint32_t IDC_TERM_BATTERY = 1061;
inline constexpr uint32_t IDC_TERM_BATTERY_MAX = 1062;
inline constexpr uint32_t IDC_TERM_SIGNAL = 1063;
inline constexpr uint32_t IDC_TERM_SIGNAL_MAX = 1064;
inline constexpr uint32_t IDC_TERM_VOLUME = 1065;
inline constexpr uint32_t IDC_TERM_VOLUME_MAX = 1066;
inline constexpr uint32_t IDC_TERM_POWER_BATTERY = 1067;
inline constexpr uint32_t IDC_TERM_JAPANESE = 1068;
inline constexpr uint32_t IDC_TERM_CLOCK_OWN = 1069;
inline constexpr uint32_t IDC_CAPTURE_SETTINGS = 1070;
inline constexpr uint32_t IDC_CAPTURE_PRINT = 1071;
inline constexpr uint32_t IDC_CAPTURE_COPY_WHOLE = 1072;
inline constexpr uint32_t IDC_CAPTURE_COPY_SCREEN = 1073;
// The snippet card's fields, in the order the dialog shows them.
inline constexpr uint32_t IDC_CLIPA_FIRST = 1080;
inline constexpr size_t kClipaFieldCount = 11;

// A title and a text; its result is not used.
class CDlgMailInfo : public plat::ui::Dialog {
public:
    CDlgMailInfo(const std::string& title, const std::string& text, plat::ui::Window* parent);
    bool OnInitDialog() override;

private:
    std::string m_strTitle;
    std::string m_strText;
};

// The loaded snippet card's fields as the kernel gives them, read-only;
// a field the kernel does not give stays empty. Its result is not used.
class CDlgClipaInfo : public plat::ui::Dialog {
public:
    CDlgClipaInfo(CSK3ATXCtrl_NXHTML& control, plat::ui::Window* parent);
    bool OnInitDialog() override;

private:
    CSK3ATXCtrl_NXHTML& m_control;
};

// One text the handset sends for the page (its location or its profile),
// kept in the settings: OK stores what was typed, Cancel nothing.
class CDlgHandsetText : public plat::ui::Dialog {
public:
    bool OnInitDialog() override;
    void OnOK() override;

protected:
    using Getter = std::string (*)(CSK3StdSettings&);
    using Setter = bool (*)(CSK3StdSettings&, std::string_view);
    CDlgHandsetText(uint32_t resourceId, uint32_t captionId, uint32_t promptId, Getter get, Setter set,
                    plat::ui::Window* parent, CSK3StdSettings* settings);

private:
    CSK3StdSettings& m_settings;
    Getter m_get;
    Setter m_set;
};

// "GpsLocationData".
class CDlgGpsLocation : public CDlgHandsetText {
public:
    explicit CDlgGpsLocation(plat::ui::Window* parent, CSK3StdSettings* settings = nullptr);
};

// "MyProfileData".
class CDlgMyProfile : public CDlgHandsetText {
public:
    explicit CDlgMyProfile(plat::ui::Window* parent, CSK3StdSettings* settings = nullptr);
};

// Modeless: the handset's battery, signal and volume, power, language and
// clock. The view shows and hides it; Reload brings the kept values back;
// OK stores the edited ones and hides it, Cancel only hides it.
class CDlgTerminalInfo : public plat::ui::Dialog {
public:
    explicit CDlgTerminalInfo(plat::ui::Window* parent, CSK3StdSettings* settings = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    void Reload();

private:
    CSK3StdSettings& m_settings;
};

// Screen Capture: takes pictures of the browser window itself and hands
// them to the view through `request` (request, mode, picture): 0 edits the
// picture settings; 1 offers a picture with mode 1 (print) or 2 (copy) --
// the view takes it by moving it out, and an answer of 0 leaves it to the
// dialog, which drops it; 2 has the view process what it took. A picture
// that cannot be taken is told to the user.
class CDlgCapture : public plat::ui::Dialog {
public:
    using Picture = std::unique_ptr<plat::gfx::Surface>;
    using Request = std::function<int(int request, int mode, Picture& picture)>;
    static constexpr int kRequestSettings = 0;
    static constexpr int kRequestBegin = 1;
    static constexpr int kRequestProcess = 2;
    static constexpr int kModePrint = 1;
    static constexpr int kModeCopy = 2;

    CDlgCapture(plat::ui::Window* browserWindow, Request request);
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }

private:
    void OnSettings();
    void OnPrint();
    void OnCopyWhole();
    void OnCopyScreen();
    // The pixels of a window as its surface holds them; none when it has none.
    [[nodiscard]] static Picture Grab(plat::WindowHandle window);
    void Hand(int mode, plat::WindowHandle window);
    plat::ui::Window* m_pBrowserWindow;
    Request m_request;
};

}  // namespace sk3
