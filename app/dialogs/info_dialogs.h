// The view's information dialogs: the mail information box, the handset's
// location and profile texts, and the terminal information settings.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace sk3 {

class CSK3StdSettings;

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

// A title and a text; its result is not used.
class CDlgMailInfo : public plat::ui::Dialog {
public:
    CDlgMailInfo(const std::string& title, const std::string& text, plat::ui::Window* parent);
    bool OnInitDialog() override;

private:
    std::string m_strTitle;
    std::string m_strText;
};

// One text the handset sends for the page (its location or its profile),
// kept in the settings: OK stores what was typed, Cancel nothing.
class CDlgHandsetText : public plat::ui::Dialog {
public:
    bool OnInitDialog() override;
    void OnOK() override;

protected:
    using Getter = std::string (CSK3StdSettings::*)();
    using Setter = bool (CSK3StdSettings::*)(std::string_view);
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

}  // namespace sk3
