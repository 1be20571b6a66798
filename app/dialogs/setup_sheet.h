// The Options sheet and the settings pages built so far: the browser page
// (home page, user agent, pictures), the vector-animation page, the network
// page (proxy, name servers, taking the desktop's values), the PDF page, the
// size page and the theme page. Each page edits the settings
// object's kept values only when the sheet ends with OK or Apply; a page that
// changed what the running browser was started with asks for a restart.
#pragma once

#include <string>

#include "app/dialogs/setup_pages.h"
#include "platform/ui/dialog.h"

namespace sk3 {

class CSK3StdSettings;

// Control ids of the pages.
inline constexpr uint32_t IDC_NET_USE_PROXY = 1100;
inline constexpr uint32_t IDC_NET_PROXY_HOST = 1101;
inline constexpr uint32_t IDC_NET_HTTP_PORT = 1102;
inline constexpr uint32_t IDC_NET_HTTPS_PORT = 1103;
inline constexpr uint32_t IDC_NET_NO_PROXY_FOR = 1104;
inline constexpr uint32_t IDC_NET_HTTP11 = 1105;
inline constexpr uint32_t IDC_NET_PRIMARY_DNS = 1106;
inline constexpr uint32_t IDC_NET_SECONDARY_DNS = 1107;
inline constexpr uint32_t IDC_NET_SYSTEM_PROXY = 1108;
inline constexpr uint32_t IDC_NET_SYSTEM_DNS = 1109;
inline constexpr uint32_t IDC_NET_SET_DEFAULT = 1110;
inline constexpr uint32_t IDC_BROWSER_HOME = 1201;
inline constexpr uint32_t IDC_BROWSER_DEFAULT = 1202;
inline constexpr uint32_t IDC_BROWSER_USER_AGENT = 1203;
inline constexpr uint32_t IDC_BROWSER_IMAGES = 1204;

class CPageBrowser : public plat::ui::PropertyPage {
public:
    explicit CPageBrowser(CSK3StdSettings& settings);
    [[nodiscard]] CSK3StdSettings& Settings() const { return m_settings; }
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }
    bool OnInitDialog() override;
    bool OnApply() override;

private:
    void OnDefaultSettings();
    CSK3StdSettings& m_settings;
};

class CPageSetupNetwork : public plat::ui::PropertyPage {
public:
    explicit CPageSetupNetwork(CSK3StdSettings& settings);
    static const plat::ui::MessageMap* ThisMap();
    [[nodiscard]] const plat::ui::MessageMap* GetMessageMap() const override { return ThisMap(); }
    bool OnInitDialog() override;
    // Not left over a port OK would refuse (as the number pages).
    bool OnKillActive() override;
    bool OnApply() override;

private:
    void OnSetDefault();
    // The two ports as typed; false (told to the user) when one is refused.
    bool ReadPorts(int32_t& httpPort, int32_t& httpsPort);
    CSK3StdSettings& m_settings;
};

// The modal Options sheet over the program's settings.
class CDlgSetup : public plat::ui::PropertySheet {
public:
    explicit CDlgSetup(plat::ui::Window* parent, CSK3StdSettings* settings = nullptr);
    // Set by the view when the simulation mode is below 5.
    bool m_bSimulationBelow5 = false;

private:
    CPageBrowser m_browser;
    CPageSetupNetwork m_network;
    CPageFlash m_flash;
    CPageSetupPDF m_pdf;
    CPageSize m_size;
    CPageTheme m_theme;
};

}  // namespace sk3
